// The printing properties over the active printer (services/printing/printer.h), the job's
// open, close, cancel and reset, and the text forms of the output and page-range types.
#include "exec/printer_settings.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "services/printing/printer.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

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

XoPrinter& Printer() {
    return *XoPrinterGetActive();
}

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void AnswerText(XoExecContext& context, const std::string& text, XoStringRef& r_value) {
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                 static_cast<uint32_t>(text.size()), kXoStringEncodingUTF8, false, r_value))
        Fail(context);
}

// An empty text stores none.
void StoreText(XoStringRef value, std::string& r_text, bool& r_has) {
    r_has = !XoStringIsEmpty(value);
    r_text = r_has ? XoPrintingUtf8(value) : std::string();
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

void XoPrintingExecOpenPrinting(XoExecContext& context) {
    if (!context.ensurePrintingAllowed()) return;
    Printer().openJob(context);
}

// Close, cancel and reset: a pdf job's printer then gives way to the platform printer.
void XoPrintingExecClosePrinting(XoExecContext& context) {
    Printer().closeJob(context);
    if (!Printer().isJobOpen() && XoPrinterGetActive() != XoPrinterGetPlatform()) XoPrinterSetActive(nullptr);
}

void XoPrintingExecCancelPrinting(XoExecContext& context) {
    Printer().cancelJob(context);
    if (!Printer().isJobOpen() && XoPrinterGetActive() != XoPrinterGetPlatform()) XoPrinterSetActive(nullptr);
}

void XoPrintingExecResetPrinting(XoExecContext& context) {
    Printer().resetJob(context);
    if (XoPrinterGetActive() != XoPrinterGetPlatform()) XoPrinterSetActive(nullptr);
}

void XoPrintingGetAvailablePrinters(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerText(context, XoPrinterListAvailable(), r_value);
}

void XoPrintingGetCardBorders(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Printer().card_borders;
}
void XoPrintingSetCardBorders(XoExecContext&, XoNameRef, bool value) {
    Printer().card_borders = value;
}

void XoPrintingGetCollate(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Printer().collate;
}
void XoPrintingSetCollate(XoExecContext&, XoNameRef, bool value) {
    Printer().setCollate(value);
}

void XoPrintingGetColors(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Printer().colors;
}
void XoPrintingSetColors(XoExecContext&, XoNameRef, bool value) {
    Printer().colors = value;
}

void XoPrintingGetCommand(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerText(context, Printer().command, r_value);
}
void XoPrintingSetCommand(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreText(value, Printer().command, Printer().has_command);
}

void XoPrintingGetCopies(XoExecContext&, XoNameRef, int16_t& r_value) {
    r_value = static_cast<int16_t>(Printer().copies);
}
void XoPrintingSetCopies(XoExecContext&, XoNameRef, int16_t value) {
    Printer().setCopies(value);
}

void XoPrintingGetDuplex(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Printer().duplex;
}
void XoPrintingSetDuplex(XoExecContext&, XoNameRef, int32_t value) {
    Printer().setDuplex(value);
}

void XoPrintingGetFeatures(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = Printer().features();
}

void XoPrintingGetPrinterName(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerText(context, Printer().deviceName(), r_value);
}
void XoPrintingSetPrinterName(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (!Printer().setDeviceName(value)) context.setResultCString("unknown printer");
}

void XoPrintingGetOutput(XoExecContext& context, XoNameRef, void* r_output) {
    auto& output = *static_cast<DeviceOutput*>(r_output);
    output.kind = Printer().outputKind();
    output.path = nullptr;
    if (const std::string* path = Printer().outputPath()) AnswerText(context, *path, output.path);
}
void XoPrintingSetOutput(XoExecContext&, XoNameRef, const void* value) {
    const auto& output = *static_cast<const DeviceOutput*>(value);
    std::string path = XoPrintingUtf8(output.path);
    Printer().setOutput(output.kind, output.path != nullptr ? &path : nullptr);
}

void XoPrintingGetPrinterSettings(XoExecContext& context, XoNameRef, XoDataRef& r_value) {
    std::vector<uint8_t> bytes = Printer().settingsData();
    if (!XoDataCreateWithBytes(bytes.data(), static_cast<uint32_t>(bytes.size()), r_value)) Fail(context);
}
void XoPrintingSetPrinterSettings(XoExecContext& context, XoNameRef, XoDataRef value) {
    if (!Printer().setDeviceSettings(value)) context.setResultCString("unknown printer");
}

void XoPrintingGetFontTable(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerText(context, Printer().font_table, r_value);
}
void XoPrintingSetFontTable(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreText(value, Printer().font_table, Printer().has_font_table);
}

void XoPrintingGetGutters(XoExecContext&, XoNameRef, XoPropertyWidePoint& r_value) {
    r_value = {Printer().gutters[0], Printer().gutters[1]};
}
void XoPrintingSetGutters(XoExecContext&, XoNameRef, XoPropertyWidePoint value) {
    Printer().gutters[0] = value.x;
    Printer().gutters[1] = value.y;
}

void XoPrintingGetMargins(XoExecContext&, XoNameRef, XoPropertyShortQuad& r_value) {
    for (int i = 0; i < 4; i++)
        r_value.values[i] = static_cast<int16_t>(Printer().margins[i]);
}
void XoPrintingSetMargins(XoExecContext&, XoNameRef, XoPropertyShortQuad value) {
    for (int i = 0; i < 4; i++)
        Printer().margins[i] = value.values[i];
}

// Only while a job is open.
void XoPrintingGetPageNumber(XoExecContext&, XoNameRef, uint32_t*& r_value) {
    if (!Printer().isJobOpen() || Printer().pageNumber() == -1)
        r_value = nullptr;
    else
        *r_value = static_cast<uint32_t>(Printer().pageNumber());
}

void XoPrintingGetPaperOrientation(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Printer().orientation;
}
void XoPrintingSetPaperOrientation(XoExecContext&, XoNameRef, int32_t value) {
    Printer().setOrientation(value);
}

void XoPrintingGetPaperRect(XoExecContext&, XoNameRef, XoRectangle& r_value) {
    r_value = Printer().paperRect();
}

void XoPrintingGetPaperScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = Printer().paper_scale;
}
void XoPrintingSetPaperScale(XoExecContext&, XoNameRef, double value) {
    Printer().setPaperScale(value);
}

void XoPrintingGetPaperSize(XoExecContext&, XoNameRef, XoPropertyWidePoint& r_value) {
    r_value = {Printer().paper_width, Printer().paper_height};
}
void XoPrintingSetPaperSize(XoExecContext&, XoNameRef, XoPropertyWidePoint value) {
    Printer().setPaperSize(value.x, value.y);
}

void XoPrintingGetPageRanges(XoExecContext& context, XoNameRef, void* r_ranges) {
    auto& ranges = *static_cast<PageRanges*>(r_ranges);
    int32_t count = Printer().pageRangeCount();
    ranges = {count, nullptr};
    if (count <= 0) return;
    if (!XoMemoryAllocateTyped(static_cast<size_t>(count), ranges.ranges)) {
        ranges.count = 0;
        return Fail(context);
    }
    for (int32_t i = 0; i < count; i++)
        ranges.ranges[i] = {Printer().pageRanges()[i].from, Printer().pageRanges()[i].to};
}
void XoPrintingSetPageRanges(XoExecContext&, XoNameRef, const void* value) {
    const auto& ranges = *static_cast<const PageRanges*>(value);
    std::vector<XoPageRange> copy;
    for (int32_t i = 0; i < ranges.count; i++)
        copy.push_back({ranges.ranges[i].from, ranges.ranges[i].to});
    Printer().setPageRanges(ranges.count, copy.data());
}

void XoPrintingGetPageRect(XoExecContext&, XoNameRef, XoRectangle& r_value) {
    r_value = Printer().pageRect();
}

void XoPrintingGetRotated(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Printer().orientation == 2 || Printer().orientation == 3;
}
void XoPrintingSetRotated(XoExecContext&, XoNameRef, bool value) {
    Printer().setOrientation(value ? 2 : 0);
}

void XoPrintingGetRowsFirst(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Printer().rows_first;
}
void XoPrintingSetRowsFirst(XoExecContext&, XoNameRef, bool value) {
    Printer().rows_first = value;
}

void XoPrintingGetScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = Printer().printScale();
}
// Negative scales are ignored.
void XoPrintingSetScale(XoExecContext&, XoNameRef, double value) {
    Printer().setPrintScale(value);
}

void XoPrintingGetTitle(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    AnswerText(context, Printer().title, r_value);
}
void XoPrintingSetTitle(XoExecContext&, XoNameRef, XoStringRef value) {
    StoreText(value, Printer().title, Printer().has_title);
}
