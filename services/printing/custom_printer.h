// Printing to a PDF file: the printer that open printing to pdf makes for one job, and the
// print device that drives the print library (graphics/print_library.h) with the document, its
// pages, anchors, links and bookmarks. The CUPS printer prints through the same device into a
// file it then hands to the print server.
#pragma once

#include "foundation/values/value.h"
#include "services/printing/printer.h"

#include <string>
#include <vector>

class XoPrintLibrary;

// Makes the printer of a destination word ("pdf", caseless) writing to the file (a native
// path), with the options array or none; it takes the page, margin and layout settings of the
// active printer. False for any other word or when the library cannot be made.
bool XoCustomPrinterOpen(XoNameRef destination, XoStringRef path, XoArrayRef options, XoPrinter*& r_printer);

// A device over the library writing the document to `path` for the printer's settings; its
// options as key and value texts. The result code of the start; on 0 the device is given out.
int32_t XoCustomPrintDeviceStart(XoPrintLibrary* library, XoPrinter& printer, const std::string& title,
                                 const std::string& path, const std::vector<std::string>& option_keys,
                                 const std::vector<std::string>& option_values, XoPrinterDevice*& r_device);
// Ends the document (the device is deleted); the result code.
int32_t XoCustomPrintDeviceFinish(XoPrinterDevice* device);
