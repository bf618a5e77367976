// The printer of the engine as scripts see it: every print setting (paper, orientation,
// margins, scales, copies, page ranges, card layout, output), the job's open, close, cancel and
// reset, and the global properties over them. This engine runs without a display that can
// print, so its printer is the null printer: it selects no device (its name is empty and any
// other name is an "unknown printer"), reports no features, and every job it starts fails with
// "printing failed".
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/property_table.h"

#include <cstdint>

class XoExecContext;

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
