// The printer of the engine as scripts see it: every print setting (paper, orientation,
// margins, scales, copies, page ranges, card layout, output), the job's open, close, cancel and
// reset, the print commands, and the global properties over them. The printer is the active one
// of services/printing/printer.h: the CUPS printer (without a print server it selects no printer
// and every job to it ends with "printing failed"), or the PDF printer while a job opened with
// open printing to pdf runs.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/property_table.h"

#include <cstdint>

class XoExecContext;
class XoObject;

// The value types of the printing properties.
extern const XoPropertySetType kXoPrinterFeaturesType;      // "Printing.PrinterFeatures"
extern const XoPropertyEnumType kXoPrinterOrientationType;  // "Printing.PrinterOrientation"
extern const XoPropertyEnumType kXoPrintJobDuplexType;      // "Printing.PrintJobDuplex"
extern const XoPropertyCustomType kXoPrintDeviceOutputType; // "Printer.PrintDeviceOutput"
extern const XoPropertyCustomType kXoPrinterPageRangeType;  // "Printing.PrinterPageRange"

// Job control: open (after the printing permission check, error 684), close, cancel and reset
// (which also gives every setting its default). Each ends by reporting the job's state in the
// result: empty, "Cancel" or "printing failed".
void XoPrintingExecOpenPrinting(XoExecContext& context);
void XoPrintingExecClosePrinting(XoExecContext& context);
void XoPrintingExecCancelPrinting(XoExecContext& context);
void XoPrintingExecResetPrinting(XoExecContext& context);

// The print commands (services/printing/printing_commands.cpp). Points and rectangles are in
// card coordinates; a from-to region is (from, to - from).
void XoPrintingExecPrintAllCards(XoExecContext& context, XoObject* stack, bool marked, const XoPoint* from,
                                 const XoPoint* to);
void XoPrintingExecPrintCard(XoExecContext& context, XoObject* card, const XoPoint* from, const XoPoint* to);
void XoPrintingExecPrintCardIntoRect(XoExecContext& context, XoObject* card, XoRectangle into,
                                     const XoPoint* from, const XoPoint* to);
void XoPrintingExecPrintCards(XoExecContext& context, int32_t count, const XoPoint* from, const XoPoint* to);
void XoPrintingExecPrintBreak(XoExecContext& context);
void XoPrintingExecPrintAnchor(XoExecContext& context, XoStringRef name, XoPoint at);
// Link types: 0 unspecified, 1 anchor, 2 url.
void XoPrintingExecPrintLink(XoExecContext& context, uint32_t type, XoStringRef target, XoRectangle area);
void XoPrintingExecPrintBookmark(XoExecContext& context, bool unicode, XoStringRef title, uint32_t level,
                                 const XoPoint* at, bool closed);
// open printing to pdf: the PDF printer becomes active (error 709 for another destination).
void XoPrintingExecOpenPrintingToDestination(XoExecContext& context, XoNameRef destination, XoStringRef path,
                                             XoArrayRef options);
// The engine's print dialog first; a cancelled dialog sets the result to "Cancel" and opens
// nothing.
void XoPrintingExecOpenPrintingWithDialog(XoExecContext& context, bool sheet);

// The property accessors.
void XoPrintingGetAvailablePrinters(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoPrintingGetCardBorders(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPrintingSetCardBorders(XoExecContext& context, XoNameRef key, bool value);
void XoPrintingGetCollate(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPrintingSetCollate(XoExecContext& context, XoNameRef key, bool value);
void XoPrintingGetColors(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPrintingSetColors(XoExecContext& context, XoNameRef key, bool value);
void XoPrintingGetCommand(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoPrintingSetCommand(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoPrintingGetCopies(XoExecContext& context, XoNameRef key, int16_t& r_value);
void XoPrintingSetCopies(XoExecContext& context, XoNameRef key, int16_t value);
void XoPrintingGetDuplex(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoPrintingSetDuplex(XoExecContext& context, XoNameRef key, int32_t value);
void XoPrintingGetFeatures(XoExecContext& context, XoNameRef key, uint32_t& r_value);
void XoPrintingGetPrinterName(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoPrintingSetPrinterName(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoPrintingGetOutput(XoExecContext& context, XoNameRef key, void* r_output);
void XoPrintingSetOutput(XoExecContext& context, XoNameRef key, const void* output);
void XoPrintingGetPrinterSettings(XoExecContext& context, XoNameRef key, XoDataRef& r_value);
void XoPrintingSetPrinterSettings(XoExecContext& context, XoNameRef key, XoDataRef value);
void XoPrintingGetFontTable(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoPrintingSetFontTable(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoPrintingGetGutters(XoExecContext& context, XoNameRef key, XoPropertyWidePoint& r_value);
void XoPrintingSetGutters(XoExecContext& context, XoNameRef key, XoPropertyWidePoint value);
void XoPrintingGetMargins(XoExecContext& context, XoNameRef key, XoPropertyShortQuad& r_value);
void XoPrintingSetMargins(XoExecContext& context, XoNameRef key, XoPropertyShortQuad value);
void XoPrintingGetPageNumber(XoExecContext& context, XoNameRef key, uint32_t*& r_value);
void XoPrintingGetPaperOrientation(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoPrintingSetPaperOrientation(XoExecContext& context, XoNameRef key, int32_t value);
void XoPrintingGetPaperRect(XoExecContext& context, XoNameRef key, XoRectangle& r_value);
void XoPrintingGetPaperScale(XoExecContext& context, XoNameRef key, double& r_value);
void XoPrintingSetPaperScale(XoExecContext& context, XoNameRef key, double value);
void XoPrintingGetPaperSize(XoExecContext& context, XoNameRef key, XoPropertyWidePoint& r_value);
void XoPrintingSetPaperSize(XoExecContext& context, XoNameRef key, XoPropertyWidePoint value);
void XoPrintingGetPageRanges(XoExecContext& context, XoNameRef key, void* r_ranges);
void XoPrintingSetPageRanges(XoExecContext& context, XoNameRef key, const void* ranges);
void XoPrintingGetPageRect(XoExecContext& context, XoNameRef key, XoRectangle& r_value);
void XoPrintingGetRotated(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPrintingSetRotated(XoExecContext& context, XoNameRef key, bool value);
void XoPrintingGetRowsFirst(XoExecContext& context, XoNameRef key, bool& r_value);
void XoPrintingSetRowsFirst(XoExecContext& context, XoNameRef key, bool value);
void XoPrintingGetScale(XoExecContext& context, XoNameRef key, double& r_value);
void XoPrintingSetScale(XoExecContext& context, XoNameRef key, double value);
void XoPrintingGetTitle(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoPrintingSetTitle(XoExecContext& context, XoNameRef key, XoStringRef value);
