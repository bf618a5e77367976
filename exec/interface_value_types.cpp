// The interface value types: the named colour, backdrop and stack-file version records with
// their text forms, the interface enumerations and the tab-stop conversion.
#include "exec/interface_value_types.h"

#include "foundation/text/string.h"
#include "runtime/colour_parsing.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

#include <charconv>
#include <cstdio>
#include <string_view>

namespace {

// Both outcomes that return true leave the record owning its name reference, which NamedColorFree
// later releases; on failure the record is not written at all.
bool ParseNamedColor(XoExecContext& context, XoStringRef text, XoInterfaceNamedColor& r_record) {
    if (XoStringIsEmpty(text)) {
        // Empty text is kept as a name, not as null, so FormatNamedColor gives the empty text back
        // instead of the black channels stored beside it.
        r_record = {XoValueRetainAs(text), {0, 0, 0}};
        return true;
    }
    XoColor colour;
    XoStringRef name = nullptr;
    if (XoColourParseString(text, colour, &name) != 1) {
        context.raiseError(kXoExecErrorColourParse, text);
        return false;
    }
    // The reference handed out through name moves into the record without another retain.
    r_record = {name, colour};
    return true;
}

// The name wins over the channels, so a colour set by name reads back as that name. The caller
// receives its own reference in both cases.
bool FormatNamedColor(const XoInterfaceNamedColor& record, XoStringRef& r_text) {
    if (record.name != nullptr) {
        r_text = XoValueRetainAs(record.name);
        return true;
    }
    return XoColorFormatRGB(record.colour, r_text);
}

bool NamedColorParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    return ParseNamedColor(context, text, *static_cast<XoInterfaceNamedColor*>(r_storage));
}

// FormatNamedColor has no context, so its failure is turned into an error status here.
bool NamedColorFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    if (FormatNamedColor(*static_cast<const XoInterfaceNamedColor*>(storage), r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

void NamedColorFree(XoExecContext&, void* x_storage) {
    auto& record = *static_cast<XoInterfaceNamedColor*>(x_storage);
    XoValueRelease(record.name);
    // Clearing the pointer keeps a later free of the same record from releasing the name twice.
    record.name = nullptr;
}

// A whole non-negative integer.
bool ReadPatternNumber(XoStringRef text, uint32_t& r_number) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
    if (chars == nullptr || length == 0) return false;
    std::from_chars_result read = std::from_chars(chars, chars + length, r_number);
    // The whole text must be consumed: "12" is a number, while "255,0,0" stops at the comma and is
    // refused. A sign, a leading space or a value too large for 32 bits is refused as well.
    return read.ec == std::errc() && read.ptr == chars + length;
}

// Numbers 1 to 164 are shifted to 137 to 300 when stored; larger numbers are stored as given.
constexpr uint32_t kBuiltInPatternOffset = 136;
constexpr uint32_t kBuiltInPatternLast = 164;

bool BackdropParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& record = *static_cast<XoInterfaceBackdrop*>(r_storage);
    // The storage is overwritten without releasing anything, so a name held there must be freed
    // beforehand. Starting from kind 0 also means that each early return, and a failed colour
    // parse, leaves a valid "none" record.
    record = {};
    if (XoStringIsEmpty(text) || XoStringIsEqualToCString(text, "none", kXoStringOptionsNormalizedCaseless))
        return true;
    uint32_t number = 0;
    // Numbers are tried before colours; text that is not a plain number falls through to the
    // colour parser.
    if (ReadPatternNumber(text, number)) {
        // Zero means no backdrop, the same as empty text or "none".
        if (number == 0) return true;
        record.kind = kXoBackdropPattern;
        record.pattern = number <= kBuiltInPatternLast ? number + kBuiltInPatternOffset : number;
        return true;
    }
    if (!ParseNamedColor(context, text, record.colour)) return false;
    // The kind is set only once the colour has parsed, because BackdropFree relies on it to decide
    // whether there is a name to release.
    record.kind = kXoBackdropColour;
    return true;
}

bool BackdropFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& record = *static_cast<const XoInterfaceBackdrop*>(storage);
    bool made = false;
    switch (record.kind) {
    case kXoBackdropColour:
        made = FormatNamedColor(record.colour, r_text);
        break;
    case kXoBackdropPattern: {
        uint32_t id = record.pattern;
        // Undoes the shift made in parsing: a stored 141 is written as 5, while 1000 is written
        // unchanged.
        if (id >= kBuiltInPatternOffset && id <= kBuiltInPatternOffset + kBuiltInPatternLast)
            id -= kBuiltInPatternOffset;
        made = XoStringFormat(r_text, "%u", id);
        break;
    }
    // An unknown kind also reads as "none".
    default:
        made = XoStringCreateWithCString("none", r_text);
        break;
    }
    if (!made) context.status = kXoExecStatusError;
    return made;
}

void BackdropFree(XoExecContext&, void* x_storage) {
    auto& record = *static_cast<XoInterfaceBackdrop*>(x_storage);
    // Only the colour kind owns a reference; a pattern is a plain number.
    if (record.kind == kXoBackdropColour) {
        XoValueRelease(record.colour.name);
        record.colour.name = nullptr;
    }
}

constexpr uint32_t kStackFileVersionFirst = 2400;
constexpr uint32_t kStackFileVersionLast = 8100;

bool StackFileVersionParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    int major = 0;
    int minor = 0;
    int patch = 0;
    const char* chars = XoStringGetCString(text);
    int read = chars != nullptr ? std::sscanf(chars, "%d.%d.%d", &major, &minor, &patch) : 0;
    // "6.7.5" becomes 6000 + 700 + 50 = 6750. The sum is made in 64 bits so that a large major
    // number cannot overflow before the range check, which also makes the later narrowing
    // lossless.
    long long version = static_cast<long long>(major) * 1000 + static_cast<long long>(minor) * 100 +
                        static_cast<long long>(read >= 3 ? patch : 0) * 10;
    // Major and minor are both required, so "7" alone is an error; the patch may be left out.
    if (read < 2 || version < kStackFileVersionFirst || version > kStackFileVersionLast) {
        context.raiseError(kXoExecErrorStackFileVersion, text);
        return false;
    }
    static_cast<XoInterfaceStackFileVersion*>(r_storage)->version = static_cast<uint32_t>(version);
    return true;
}

bool StackFileVersionFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    uint32_t version = static_cast<const XoInterfaceStackFileVersion*>(storage)->version;
    // The patch appears only when it is not zero: 6750 gives "6.7.5" and 7000 gives "7.0".
    bool made = version % 100 != 0 ? XoStringFormat(r_text, "%u.%u.%u", version / 1000,
                                                    (version % 1000) / 100, (version % 100) / 10)
                                   : XoStringFormat(r_text, "%u.%u", version / 1000, (version % 1000) / 100);
    if (!made) context.status = kXoExecStatusError;
    return made;
}

// The record holds only a number, so there is nothing to release.
void StackFileVersionFree(XoExecContext&, void*) {}

constexpr XoPropertyEnumRow kLookAndFeelRows[] = {
    {"Appearance Manager", 1, false}, {"Motif", 2, false}, {"Macintosh", 4, false}, {"Windows 95", 5, false}};
constexpr XoPropertyEnumRow kPaintCompressionRows[] = {
    {"png", 7, false}, {"jpeg", 5, false}, {"gif", 4, false}, {"rle", 6, false}};
constexpr XoPropertyEnumRow kProcessTypeRows[] = {{"background", 0, false}, {"foreground", 1, false}};
constexpr XoPropertyEnumRow kSelectionModeRows[] = {{"surround", 0, false}, {"intersect", 1, false}};
constexpr XoPropertyEnumRow kSystemAppearanceRows[] = {{"light", 0, false}, {"dark", 1, false}};

} // namespace

// The size and the three functions must belong to the same struct, since the functions cast the
// untyped storage to it unchecked.
const XoPropertyCustomType kXoInterfaceNamedColorType = {
    "Interface.NamedColor", sizeof(XoInterfaceNamedColor), NamedColorParse, NamedColorFormat, NamedColorFree};
const XoPropertyCustomType kXoInterfaceBackdropType = {"Interface.Backdrop", sizeof(XoInterfaceBackdrop),
                                                       BackdropParse, BackdropFormat, BackdropFree};
const XoPropertyCustomType kXoInterfaceStackFileVersionType = {
    "Interface.StackFileVersion", sizeof(XoInterfaceStackFileVersion), StackFileVersionParse,
    StackFileVersionFormat, StackFileVersionFree};

// The number before each row table is its length, written by hand; adding or removing a row means
// changing it too.
const XoPropertyEnumType kXoInterfaceLookAndFeelType = {"Interface.LookAndFeel", 4, kLookAndFeelRows};
const XoPropertyEnumType kXoInterfacePaintCompressionType = {"Interface.PaintCompression", 4,
                                                             kPaintCompressionRows};
const XoPropertyEnumType kXoInterfaceProcessTypeType = {"Interface.ProcessType", 2, kProcessTypeRows};
const XoPropertyEnumType kXoInterfaceSelectionModeType = {"Interface.SelectionMode", 2, kSelectionModeRows};
const XoPropertyEnumType kXoInterfaceSystemAppearanceType = {"Interface.SystemAppearance", 2,
                                                             kSystemAppearanceRows};

bool XoInterfaceNamedColorIsEqual(const XoInterfaceNamedColor& left, const XoInterfaceNamedColor& right) {
    if (left.name != nullptr && right.name != nullptr)
        return XoStringIsEqualTo(left.name, right.name, kXoStringOptionsNormalizedCaseless);
    // A name never equals a numeric colour, even with the same channels. An empty name counts as a
    // name, so the record made from empty text differs from an unnamed black.
    if (left.name != nullptr || right.name != nullptr) return false;
    return left.colour.red == right.colour.red && left.colour.green == right.colour.green &&
           left.colour.blue == right.colour.blue;
}

void XoInterfaceNamedColorAssign(const XoInterfaceNamedColor& record, XoColor& x_colour,
                                 XoStringRef& x_name) {
    // The new name is retained before the old one is released, because both may be the same string
    // and the release could drop its last reference.
    XoStringRef name = record.name != nullptr ? XoValueRetainAs(record.name) : nullptr;
    XoValueRelease(x_name);
    x_name = name;
    x_colour = record.colour;
}

// The returned record owns a reference to its name, which the caller has to release.
XoInterfaceNamedColor XoInterfaceNamedColorMake(const XoColor& colour, XoStringRef name) {
    return {name != nullptr ? XoValueRetainAs(name) : nullptr, colour};
}

bool XoInterfaceConvertTabStops(XoExecContext& context, std::span<const uint32_t> values, bool widths,
                                std::vector<uint16_t>& r_stops) {
    // Stops are gathered in a local list, so an error midway leaves the caller's list untouched.
    // An empty input succeeds and empties it.
    std::vector<uint16_t> stops;
    stops.reserve(values.size());
    uint16_t previous = 0;
    for (uint32_t value : values) {
        if (value > 65535) {
            context.raiseErrorWithNumber(kXoExecErrorPropertyRange, value);
            return false;
        }
        // The comparison is with the computed stop, not the previous input. Without widths, 100,
        // 50, 200 gives 100, 150, 200: 50 is below 100 and is added, 200 is not below 150 and
        // stands. With widths the same values give 100, 150, 350. A value equal to the previous
        // stop is kept as it is, repeating that stop.
        uint16_t stop = widths || value < previous ? static_cast<uint16_t>(previous + value)
                                                   : static_cast<uint16_t>(value);
        stops.push_back(stop);
        previous = stop;
    }
    r_stops = std::move(stops);
    return true;
}
