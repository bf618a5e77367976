// The engine's printer: its settings with their defaults, the job state machine of open, close,
// cancel and reset, the text forms of the output and page-range types, and the printing
// properties. The printer is the null printer of a display without a user interface (see
// printer_settings.h); the settings are still kept and answered as on any printer.
#include "exec/printer_settings.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <cmath>
#include <cstring>

namespace {

// An inclusive range of page numbers.
struct PageRange {
    int32_t from;
    int32_t to;
};

// The record of "Printing.PrinterPageRange": 0 all, -1 current, -2 selection, n > 0 ranges.
struct PageRanges {
    int32_t count;
    PageRange* ranges;
};

// The record of "Printer.PrintDeviceOutput": 0 preview, 1 device, 2 file (with its path), 4
// system.
struct DeviceOutput {
    int32_t kind;
    XoStringRef path;
};

enum JobStatus : int32_t { kJobOk = 0, kJobCancelled = 1, kJobError = 2 };

struct PrinterSettings {
    bool dirty = true;
    DeviceOutput output = {1, nullptr};
    XoStringRef command = nullptr;
    XoStringRef font_table = nullptr;
    XoRectangle page_rect = {0, 0, 612, 792};
    uint32_t features = 0;
    int32_t paper_width = 612;
    int32_t paper_height = 792;
    int32_t orientation = 0;
    int32_t margins[4] = {72, 72, 72, 72};
    double paper_scale = 1.0;
    int32_t copies = 1;
    bool collate = false;
    XoStringRef title = nullptr;
    int32_t duplex = 0;
    bool colors = true;
    PageRanges ranges = {0, nullptr};
    bool card_borders = false;
    int32_t gutters[2] = {36, 36};
    double scale = 1.0;
    bool rows_first = true;
};

struct PrintJob {
    int32_t open_count = 0;
    int32_t status = kJobOk;
    int32_t page_number = 0;
};

PrinterSettings s_printer;
PrintJob s_job;

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void Replace(XoStringRef& x_slot, XoStringRef value) {
    XoStringRef kept = value != nullptr ? XoValueRetainAs(value) : nullptr;
    XoValueRelease(x_slot);
    x_slot = kept;
}

void ClearSettings() {
    XoValueRelease(s_printer.output.path);
    XoValueRelease(s_printer.command);
    XoValueRelease(s_printer.font_table);
    XoValueRelease(s_printer.title);
    XoMemoryDeallocate(s_printer.ranges.ranges);
    s_printer = PrinterSettings{};
}

// The job's state as the result: empty, "Cancel" or the error text.
void ReportJobStatus(XoExecContext& context) {
    if (s_job.status == kJobOk)
        context.clearResult();
    else if (s_job.status == kJobCancelled)
        context.setResultCString("Cancel");
    else
        context.setResultCString("printing failed");
}

void AnswerString(XoExecContext& context, XoStringRef stored, XoStringRef& r_value) {
    if (!XoStringCopy(stored != nullptr ? stored : kXoEmptyString, r_value)) Fail(context);
}

// An empty text stores none.
void StoreString(XoStringRef& x_slot, XoStringRef value) {
    Replace(x_slot, XoStringIsEmpty(value) ? nullptr : value);
}

// Changing a setting the device must learn marks the printer for resynchronisation.
template <typename T> void SetDirty(T& x_setting, T value) {
    if (x_setting != value) s_printer.dirty = true;
    x_setting = value;
}

// Adds the range, keeping the list sorted and merging ranges that overlap or touch.
bool IncludeRange(PageRanges& x_list, PageRange range) {
    PageRange* grown = nullptr;
    if (!XoMemoryReallocateTyped(x_list.ranges, static_cast<size_t>(x_list.count) + 1, grown)) return false;
    x_list.ranges = grown;
    int32_t at = 0;
    while (at < x_list.count && x_list.ranges[at].from < range.from)
        at++;
    std::memmove(x_list.ranges + at + 1, x_list.ranges + at, sizeof(PageRange) * (x_list.count - at));
    x_list.ranges[at] = range;
    x_list.count++;
    int32_t kept = 0;
    for (int32_t i = 1; i < x_list.count; i++) {
        PageRange& last = x_list.ranges[kept];
        const PageRange& next = x_list.ranges[i];
        if (static_cast<int64_t>(next.from) <= static_cast<int64_t>(last.to) + 1) {
            if (next.to > last.to) last.to = next.to;
        } else {
            x_list.ranges[++kept] = next;
        }
    }
    x_list.count = kept + 1;
    return true;
}

bool RaisePrinterValue(XoExecContext& context, XoStringRef text) {
    context.raiseError(kXoExecErrorPrinterValue, text);
    return false;
}

// "preview" and "device" (caselessly), or "file:" and a path; anything else is error 438.
bool ParseOutput(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& output = *static_cast<DeviceOutput*>(r_storage);
    if (XoStringIsEqualToCString(text, "preview", kXoStringOptionsCaseless)) {
        output = {0, nullptr};
        return true;
    }
    if (XoStringIsEqualToCString(text, "device", kXoStringOptionsCaseless)) {
        output = {1, nullptr};
        return true;
    }
    uint32_t colon = 0;
    if (!XoStringFirstIndexOfChar(text, ':', 0, kXoStringOptionsExact, colon))
        return RaisePrinterValue(context, text);
    XoAutoRef<XoString> head, path;
    if (!XoStringDivideAtIndex(text, colon, head.out(), path.out())) {
        Fail(context);
        return false;
    }
    if (!XoStringIsEqualToCString(head.get(), "file", kXoStringOptionsCaseless))
        return RaisePrinterValue(context, text);
    output = {2, path.take()};
    return true;
}

bool FormatOutput(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& output = *static_cast<const DeviceOutput*>(storage);
    bool made = false;
    switch (output.kind) {
    case 0:
        made = XoStringCreateWithCString("preview", r_text);
        break;
    case 1:
        made = XoStringCreateWithCString("device", r_text);
        break;
    case 2:
        made = XoStringFormat(r_text, "file:%@", output.path != nullptr ? output.path : kXoEmptyString);
        break;
    case 4:
        made = XoStringCreateWithCString("system", r_text);
        break;
    default:
        break;
    }
    if (!made) Fail(context);
    return made;
}

void FreeOutput(XoExecContext&, void* x_storage) {
    auto& output = *static_cast<DeviceOutput*>(x_storage);
    XoValueRelease(output.path);
    output.path = nullptr;
}

// One item of a page list: "n" or "n-m" (a minus sign in front belongs to the number).
bool ParseRangeItem(XoExecContext& context, XoStringRef item, PageRange& r_range) {
    uint32_t dash = 0;
    bool has_dash =
        XoStringGetLength(item) > 1 && XoStringFirstIndexOfChar(item, '-', 1, kXoStringOptionsExact, dash);
    if (!has_dash) {
        int32_t page = 0;
        if (!context.convertToInteger(item, page)) return false;
        r_range = {page, page};
        return true;
    }
    XoAutoRef<XoString> first, last;
    if (!XoStringDivideAtIndex(item, dash, first.out(), last.out())) return false;
    int32_t from = 0, to = 0;
    if (!context.convertToInteger(first.get(), from) || !context.convertToInteger(last.get(), to))
        return false;
    r_range = from <= to ? PageRange{from, to} : PageRange{to, from};
    return true;
}

// "all" (or empty), "current", "selection" (caselessly), or pages and ranges joined by ",".
bool ParseRanges(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& ranges = *static_cast<PageRanges*>(r_storage);
    ranges = {0, nullptr};
    if (XoStringIsEmpty(text) || XoStringIsEqualToCString(text, "all", kXoStringOptionsCaseless)) return true;
    if (XoStringIsEqualToCString(text, "current", kXoStringOptionsCaseless)) {
        ranges.count = -1;
        return true;
    }
    if (XoStringIsEqualToCString(text, "selection", kXoStringOptionsCaseless)) {
        ranges.count = -2;
        return true;
    }
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (start <= length) {
        uint32_t comma = length;
        XoStringFirstIndexOfChar(text, ',', start, kXoStringOptionsExact, comma);
        XoAutoRef<XoString> item;
        PageRange range{};
        bool parsed = XoStringCopySubstring(text, XoRange{start, comma - start}, item.out()) &&
                      ParseRangeItem(context, item.get(), range);
        if (!parsed || !IncludeRange(ranges, range)) {
            XoMemoryDeallocate(ranges.ranges);
            ranges = {0, nullptr};
            if (!parsed) return RaisePrinterValue(context, text);
            Fail(context);
            return false;
        }
        start = comma + 1;
    }
    return true;
}

bool FormatRanges(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& ranges = *static_cast<const PageRanges*>(storage);
    const char* word = ranges.count == -2 ? "selection" : ranges.count == -1 ? "current" : "all";
    if (ranges.count <= 0) {
        if (!XoStringCreateWithCString(word, r_text)) Fail(context);
        return !context.hasError();
    }
    XoAutoRef<XoString> text;
    bool made = XoStringCreateMutable(0, text.out());
    for (int32_t i = 0; made && i < ranges.count; i++) {
        const PageRange& range = ranges.ranges[i];
        const char* separator = i == 0 ? "" : ",";
        made = range.from == range.to
                   ? XoStringAppendFormat(text.get(), "%s%d", separator, range.from)
                   : XoStringAppendFormat(text.get(), "%s%d-%d", separator, range.from, range.to);
    }
    if (!made) {
        Fail(context);
        return false;
    }
    r_text = text.take();
    return true;
}

void FreeRanges(XoExecContext&, void* x_storage) {
    auto& ranges = *static_cast<PageRanges*>(x_storage);
    XoMemoryDeallocate(ranges.ranges);
    ranges = {0, nullptr};
}

constexpr XoPropertySetRow kFeatureRows[] = {{"collate", 0}, {"copies", 1}, {"color", 2}, {"duplex", 3}};
constexpr XoPropertyEnumRow kOrientationRows[] = {{"portrait", 0, false},
                                                  {"reverse portrait", 1, false},
                                                  {"landscape", 2, false},
                                                  {"reverse landscape", 3, false}};
constexpr XoPropertyEnumRow kDuplexRows[] = {
    {"none", 0, false}, {"short edge", 1, false}, {"long edge", 2, false}};

} // namespace

const XoPropertySetType kXoPrinterFeaturesType = {"Printing.PrinterFeatures", 4, kFeatureRows};
const XoPropertyEnumType kXoPrinterOrientationType = {"Printing.PrinterOrientation", 4, kOrientationRows};
const XoPropertyEnumType kXoPrintJobDuplexType = {"Printing.PrintJobDuplex", 3, kDuplexRows};
const XoPropertyCustomType kXoPrintDeviceOutputType = {"Printer.PrintDeviceOutput", sizeof(DeviceOutput),
                                                       ParseOutput, FormatOutput, FreeOutput};
const XoPropertyCustomType kXoPrinterPageRangeType = {"Printing.PrinterPageRange", sizeof(PageRanges),
                                                      ParseRanges, FormatRanges, FreeRanges};

// The null printer starts no job: the first open fails it, and later commands of the job do
// nothing until the last close reports the failure.
void XoPrintingExecOpenPrinting(XoExecContext& context) {
    if (!context.ensurePrintingAllowed()) return;
    if (s_job.open_count == 0) {
        if (s_job.status == kJobOk) s_job.status = kJobError;
        s_job.page_number = 1;
    }
    s_job.open_count++;
    ReportJobStatus(context);
}

void XoPrintingExecClosePrinting(XoExecContext& context) {
    if (s_job.open_count == 0) return;
    if (--s_job.open_count > 0) return ReportJobStatus(context);
    ReportJobStatus(context);
    s_job = PrintJob{};
}

void XoPrintingExecCancelPrinting(XoExecContext& context) {
    if (s_job.open_count == 0) return;
    if (s_job.status == kJobOk) s_job.status = kJobCancelled;
    ReportJobStatus(context);
}

void XoPrintingExecResetPrinting(XoExecContext& context) {
    if (s_job.open_count > 0 && s_job.status == kJobOk) s_job.status = kJobCancelled;
    s_job = PrintJob{};
    ClearSettings();
    ReportJobStatus(context);
}

// A display without a user interface knows no printers.
void XoPrintingGetAvailablePrinters(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerString(context, nullptr, r_value);
}

void XoPrintingGetCardBorders(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_printer.card_borders;
}
void XoPrintingSetCardBorders(XoExecContext&, XoNameRef, bool value) {
    s_printer.card_borders = value;
}

void XoPrintingGetCollate(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_printer.collate;
}
void XoPrintingSetCollate(XoExecContext&, XoNameRef, bool value) {
    SetDirty(s_printer.collate, value);
}

void XoPrintingGetColors(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_printer.colors;
}
void XoPrintingSetColors(XoExecContext&, XoNameRef, bool value) {
    s_printer.colors = value;
}

void XoPrintingGetCommand(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerString(context, s_printer.command, r_value);
}
void XoPrintingSetCommand(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreString(s_printer.command, value);
}

void XoPrintingGetCopies(XoExecContext&, XoNameRef, int16_t& r_value) {
    r_value = static_cast<int16_t>(s_printer.copies);
}
void XoPrintingSetCopies(XoExecContext&, XoNameRef, int16_t value) {
    SetDirty(s_printer.copies, static_cast<int32_t>(value));
}

void XoPrintingGetDuplex(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = s_printer.duplex;
}
void XoPrintingSetDuplex(XoExecContext&, XoNameRef, int32_t value) {
    SetDirty(s_printer.duplex, value);
}

// The null printer has no device to synchronise with: the features stay as they are.
void XoPrintingGetFeatures(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = s_printer.features;
}

void XoPrintingGetPrinterName(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerString(context, nullptr, r_value);
}
// No printer can be selected by name.
void XoPrintingSetPrinterName(XoExecContext& context, XoNameRef, XoStringRef) {
    context.setResultCString("unknown printer");
}

void XoPrintingGetOutput(XoExecContext&, XoNameRef, void* r_output) {
    auto& output = *static_cast<DeviceOutput*>(r_output);
    output.kind = s_printer.output.kind;
    output.path = s_printer.output.path != nullptr ? XoValueRetainAs(s_printer.output.path) : nullptr;
}
void XoPrintingSetOutput(XoExecContext&, XoNameRef, const void* value) {
    const auto& output = *static_cast<const DeviceOutput*>(value);
    s_printer.output.kind = output.kind;
    Replace(s_printer.output.path, output.path);
}

// The null printer's settings data is empty; empty data selects the default printer (which
// changes nothing here), and other data is refused.
void XoPrintingGetPrinterSettings(XoExecContext& context, XoNameRef, XoDataRef& r_value) {
    if (!XoDataCreateWithBytes(nullptr, 0, r_value)) Fail(context);
}
void XoPrintingSetPrinterSettings(XoExecContext& context, XoNameRef, XoDataRef value) {
    if (XoDataGetLength(value) != 0) context.setResultCString("unknown printer");
}

void XoPrintingGetFontTable(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerString(context, s_printer.font_table, r_value);
}
void XoPrintingSetFontTable(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreString(s_printer.font_table, value);
}

void XoPrintingGetGutters(XoExecContext&, XoNameRef, XoPropertyWidePoint& r_value) {
    r_value = {s_printer.gutters[0], s_printer.gutters[1]};
}
void XoPrintingSetGutters(XoExecContext&, XoNameRef, XoPropertyWidePoint value) {
    s_printer.gutters[0] = value.x;
    s_printer.gutters[1] = value.y;
}

void XoPrintingGetMargins(XoExecContext&, XoNameRef, XoPropertyShortQuad& r_value) {
    for (int i = 0; i < 4; i++)
        r_value.values[i] = s_printer.margins[i];
}
void XoPrintingSetMargins(XoExecContext&, XoNameRef, XoPropertyShortQuad value) {
    for (int i = 0; i < 4; i++)
        s_printer.margins[i] = value.values[i];
}

// Only while a job is open.
void XoPrintingGetPageNumber(XoExecContext&, XoNameRef, uint32_t*& r_value) {
    if (s_job.open_count == 0 || s_job.page_number == -1)
        r_value = nullptr;
    else
        *r_value = static_cast<uint32_t>(s_job.page_number);
}

void XoPrintingGetPaperOrientation(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = s_printer.orientation;
}
void XoPrintingSetPaperOrientation(XoExecContext&, XoNameRef, int32_t value) {
    SetDirty(s_printer.orientation, value);
}

// The paper in card points: its size divided by the paper scale, turned for landscape.
void XoPrintingGetPaperRect(XoExecContext&, XoNameRef, XoRectangle& r_value) {
    bool landscape = s_printer.orientation == 2 || s_printer.orientation == 3;
    double width = landscape ? s_printer.paper_height : s_printer.paper_width;
    double height = landscape ? s_printer.paper_width : s_printer.paper_height;
    r_value = {0, 0, static_cast<uint16_t>(std::ceil(width / s_printer.paper_scale)),
               static_cast<uint16_t>(std::ceil(height / s_printer.paper_scale))};
}

void XoPrintingGetPaperScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = s_printer.paper_scale;
}
void XoPrintingSetPaperScale(XoExecContext&, XoNameRef, double value) {
    SetDirty(s_printer.paper_scale, value);
}

void XoPrintingGetPaperSize(XoExecContext&, XoNameRef, XoPropertyWidePoint& r_value) {
    r_value = {s_printer.paper_width, s_printer.paper_height};
}
void XoPrintingSetPaperSize(XoExecContext&, XoNameRef, XoPropertyWidePoint value) {
    SetDirty(s_printer.paper_width, value.x);
    SetDirty(s_printer.paper_height, value.y);
}

void XoPrintingGetPageRanges(XoExecContext& context, XoNameRef, void* r_ranges) {
    auto& ranges = *static_cast<PageRanges*>(r_ranges);
    ranges = {s_printer.ranges.count, nullptr};
    if (s_printer.ranges.count <= 0) return;
    if (!XoMemoryAllocateTyped(static_cast<size_t>(s_printer.ranges.count), ranges.ranges)) {
        ranges.count = 0;
        return Fail(context);
    }
    std::memcpy(ranges.ranges, s_printer.ranges.ranges, sizeof(PageRange) * s_printer.ranges.count);
}
void XoPrintingSetPageRanges(XoExecContext& context, XoNameRef, const void* value) {
    const auto& ranges = *static_cast<const PageRanges*>(value);
    PageRange* copy = nullptr;
    if (ranges.count > 0) {
        if (!XoMemoryAllocateTyped(static_cast<size_t>(ranges.count), copy)) return Fail(context);
        std::memcpy(copy, ranges.ranges, sizeof(PageRange) * ranges.count);
    }
    XoMemoryDeallocate(s_printer.ranges.ranges);
    s_printer.ranges = {ranges.count, copy};
}

void XoPrintingGetPageRect(XoExecContext&, XoNameRef, XoRectangle& r_value) {
    r_value = s_printer.page_rect;
}

void XoPrintingGetRotated(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_printer.orientation == 2 || s_printer.orientation == 3;
}
void XoPrintingSetRotated(XoExecContext&, XoNameRef, bool value) {
    SetDirty(s_printer.orientation, value ? 2 : 0);
}

void XoPrintingGetRowsFirst(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_printer.rows_first;
}
void XoPrintingSetRowsFirst(XoExecContext&, XoNameRef, bool value) {
    s_printer.rows_first = value;
}

void XoPrintingGetScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = s_printer.scale;
}
// Negative scales are ignored.
void XoPrintingSetScale(XoExecContext&, XoNameRef, double value) {
    if (value >= 0) s_printer.scale = value;
}

void XoPrintingGetTitle(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerString(context, s_printer.title, r_value);
}
void XoPrintingSetTitle(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreString(s_printer.title, value);
}
