// The text style helpers and the text attributes of styled text, over the style word's bits and
// its keyword parse and format (objects/object_value_types.h).
#include "rendering/text_style.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"

#include <cmath>
#include <iterator>
#include <string>
#include <strings.h>

namespace {

// References keep the array type, which std::size needs in the setters below. An entry's index is
// the nibble value stored in the style word.
constexpr auto& kWeightNames = kXoTextStyleWeightNames;
constexpr auto& kWidthNames = kXoTextStyleWidthNames;
// Indexed by XoTextStyleId, so the order must follow the enum. Slot 0 stands for no style.
constexpr const char* kIdNames[] = {"",    "bold",      "condensed", "expanded",  "italic", "oblique",
                                    "box", "threedbox", "underline", "strikeout", "link"};
// Also indexed by id. The zeros belong to no style and to bold, condensed and expanded, which are
// nibble values rather than single bits and have their own cases in the switches.
constexpr uint16_t kIdBits[] = {0, 0, 0, 0, 0x100, 0x200, 0x400, 0x800, 0x1000, 0x2000, 0x4000};

bool Is(XoStringRef text, const char* word) {
    return XoStringIsEqualToCString(text, word, kXoStringOptionsNormalizedCaseless);
}

// The index of the keyword in the table, -1 when none.
int FindName(XoStringRef text, const char* const* names, size_t count) {
    // The index found is the value to store: "ExtraBold" is found at 8, which turns 0x55 into
    // 0x58.
    for (size_t i = 0; i < count; ++i)
        if (Is(text, names[i])) return int(i);
    return -1;
}

// A nibble can reach 15 but the names are used up to 9. Weight 0xC therefore reads entry 0,
// "undefined".
const char* NibbleName(uint16_t nibble, const char* const* names) {
    return nibble <= 9 ? names[nibble] : names[0];
}

// On success the caller owns the new string; on failure r_value is untouched.
bool MakeText(const std::string& text, XoValueRef& r_value) {
    XoStringRef string = nullptr;
    if (!XoStringCreateWithNativeChars(text.data(), uint32_t(text.size()), string)) return false;
    r_value = string;
    return true;
}

// A 16-bit number of the text, rounded at the decimal point; false when it is none.
bool SixteenBits(XoStringRef text, uint16_t& r_value) {
    XoNumberRef number = nullptr;
    if (!XoNumberParse(text, number)) return false;
    double value = XoNumberFetchAsReal(number);
    // Released before the range checks, so that no return below has to do it.
    XoValueRelease(number);
    // Needed for NaN, which would pass both comparisons below and reach the cast.
    if (!std::isfinite(value)) return false;
    // Halves go up: 14.5 gives 15 and -0.5 gives 0, while 65535.5 gives 65536 and is refused.
    double rounded = std::floor(value + 0.5);
    if (rounded < 0 || rounded > 0xFFFF) return false;
    r_value = uint16_t(rounded);
    return true;
}

} // namespace

const char* XoTextStyleGetWeightName(uint16_t style) {
    return NibbleName(XoTextStyleGetWeight(style), kWeightNames);
}

// The name of entry 0 is accepted too, so "undefined" stores weight 0. An unknown name leaves
// r_style alone.
bool XoTextStyleSetWeightByName(uint16_t& r_style, XoStringRef name) {
    int weight = FindName(name, kWeightNames, std::size(kWeightNames));
    if (weight < 0) return false;
    r_style = XoTextStyleSetWeight(r_style, uint16_t(weight));
    return true;
}

uint16_t XoTextStyleGetExpand(uint16_t style) {
    return XoTextStyleGetWidth(style);
}

const char* XoTextStyleGetExpandName(uint16_t style) {
    return NibbleName(XoTextStyleGetWidth(style), kWidthNames);
}

bool XoTextStyleSetExpandByName(uint16_t& r_style, XoStringRef name) {
    int width = FindName(name, kWidthNames, std::size(kWidthNames));
    if (width < 0) return false;
    r_style = XoTextStyleSetWidth(r_style, uint16_t(width));
    return true;
}

const char* XoTextStyleGetSlantCode(uint16_t style) {
    // Italic is tested first because both slant bits can be set at once.
    if ((style & kXoTextStyleItalic) != 0) return "i";
    return (style & kXoTextStyleOblique) != 0 ? "o" : "r";
}

const char* XoTextStyleGetSlantName(uint16_t style) {
    if ((style & kXoTextStyleItalic) != 0) return "italic";
    return (style & kXoTextStyleOblique) != 0 ? "oblique" : "";
}

bool XoTextStyleSetSlantByName(uint16_t& r_style, XoStringRef name) {
    if (Is(name, "oblique")) {
        // Adds the bit without clearing the other slant; there is no word that clears either.
        r_style |= kXoTextStyleOblique;
        return true;
    }
    if (Is(name, "italic")) {
        r_style |= kXoTextStyleItalic;
        return true;
    }
    return false;
}

bool XoTextStyleParse(XoExecContext& context, XoStringRef word, XoTextStyleId& r_id) {
    // An alias kept out of kIdNames, so XoTextStyleToName gives "link" for it.
    if (Is(word, "group")) {
        r_id = kXoTextStyleIdLink;
        return true;
    }
    // Starts at bold to pass over the empty name in slot 0, which would otherwise match an empty
    // word.
    for (uint32_t id = kXoTextStyleIdBold; id <= kXoTextStyleIdLink; ++id)
        if (Is(word, kIdNames[id])) {
            r_id = XoTextStyleId(id);
            return true;
        }
    // r_id keeps its old value on this path.
    context.raiseError(kXoExecErrorTextStyleWord, word);
    return false;
}

const char* XoTextStyleToName(XoTextStyleId id) {
    return id <= kXoTextStyleIdLink ? kIdNames[id] : "";
}

// Switching off does not bring back an earlier value: bold off makes the weight medium whatever it
// was, so 0x58 becomes 0x55. Condensed and expanded share the width nibble, so setting one
// replaces the other, and clearing either gives normal width.
uint16_t XoTextStyleSet(uint16_t style, XoTextStyleId id, bool on) {
    switch (id) {
    case kXoTextStyleIdBold:
        return XoTextStyleSetWeight(style, on ? kXoTextStyleWeightBold : kXoTextStyleWeightMedium);
    case kXoTextStyleIdCondensed:
        return XoTextStyleSetWidth(style, on ? kXoTextStyleWidthCondensed : kXoTextStyleWidthNormal);
    case kXoTextStyleIdExpanded:
        return XoTextStyleSetWidth(style, on ? kXoTextStyleWidthExpanded : kXoTextStyleWidthNormal);
    default:
        // Keeps an id past the table from indexing kIdBits. No style passes, but its mask of 0
        // changes nothing.
        if (id > kXoTextStyleIdLink) return style;
        return uint16_t(on ? style | kIdBits[id] : style & ~kIdBits[id]);
    }
}

bool XoTextStyleIsSet(uint16_t style, XoTextStyleId id) {
    switch (id) {
    case kXoTextStyleIdBold:
        // An exact match, not a threshold: extra bold (8) does not count as bold (7).
        return XoTextStyleGetWeight(style) == kXoTextStyleWeightBold;
    case kXoTextStyleIdCondensed:
        return XoTextStyleGetWidth(style) == kXoTextStyleWidthCondensed;
    case kXoTextStyleIdExpanded:
        return XoTextStyleGetWidth(style) == kXoTextStyleWidthExpanded;
    default:
        // The range tests must stand before the table lookup, which they guard.
        return id >= kXoTextStyleIdItalic && id <= kXoTextStyleIdLink && (style & kIdBits[id]) != 0;
    }
}

// Parses one property into its own field of r_values. A value that is refused raises a script
// error with the text as its hint; a failure to make or read a string sets the context's status
// instead.
bool XoTextAttributeParse(XoExecContext& context, uint32_t property, XoStringRef text,
                          XoTextAttributes& r_values) {
    switch (property) {
    case kXoPropertyIdTextalign: {
        uint32_t align;
        if (XoStringIsEmpty(text) || Is(text, "left"))
            align = 0;
        else if (Is(text, "center"))
            align = 0x200;
        else if (Is(text, "right"))
            align = 0x400;
        else if (Is(text, "justify"))
            align = 0x600;
        else {
            context.raiseError(kXoExecErrorTextAlignValue, text);
            return false;
        }
        // Replaces just the alignment bits: "center" turns 0x9601 into 0x9201.
        r_values.flags = (r_values.flags & ~kXoTextAlignMask) | align;
        return true;
    }
    case kXoPropertyIdTextfont: {
        uint32_t length = XoStringGetLength(text), comma = 0;
        // Drops everything up to the first comma. For "12,Courier New" the comma is at 2, so the
        // 11 characters from 3 on are the family. Later commas stay in it.
        while (comma < length && XoStringGetCharAtIndex(text, comma) != u',')
            ++comma;
        XoStringRef family = nullptr;
        bool ok = comma < length ? XoStringCopySubstring(text, {comma + 1, length - comma - 1}, family)
                                 : XoStringCopy(text, family);
        XoNameRef name = nullptr;
        // The short circuit skips the name when the copy failed and there is no family to make it
        // from.
        if (!ok || !XoNameCreateAndRelease(family, name)) {
            context.status = kXoExecStatusError;
            return false;
        }
        // The old font goes only once the new name exists, so a failure above keeps it. The field
        // must therefore be initialised before the call.
        XoValueRelease(r_values.font);
        r_values.font = name;
        return true;
    }
    case kXoPropertyIdTextheight:
        if (SixteenBits(text, r_values.height)) return true;
        context.raiseError(kXoExecErrorTextHeightValue, text);
        return false;
    case kXoPropertyIdTextsize:
        // Empty text means size 0; the height has no such case.
        if (XoStringIsEmpty(text)) {
            r_values.size = 0;
            return true;
        }
        if (SixteenBits(text, r_values.size)) return true;
        context.raiseError(kXoExecErrorTextSizeValue, text);
        return false;
    case kXoPropertyIdTextstyle: {
        uint32_t length = 0;
        const char* native = XoStringGetNativeCharPtrAndLength(text, length);
        if (native == nullptr) {
            context.status = kXoExecStatusError;
            return false;
        }
        std::string bad;
        // This overload takes the whole list and the length, so the characters need no terminator.
        if (XoTextStyleParse(std::string_view(native, length), r_values.style, bad)) return true;
        // The hint is the full text, as in "bold,heavy", not the one word that was refused.
        context.raiseError(kXoExecErrorTextStyleWord, text);
        return false;
    }
    default:
        // Other properties count as success, so the result does not tell a caller that something
        // was stored.
        return true;
    }
}

bool XoTextAttributeFormat(uint32_t property, const XoTextAttributes& values, XoValueRef& r_value) {
    switch (property) {
    case kXoPropertyIdTextalign: {
        static constexpr const char* kAligns[] = {"left", "center", "right", "justify"};
        // Shifting by 9 maps 0, 0x200, 0x400 and 0x600 to 0 to 3, so the names must keep the order
        // of the values in the parse.
        return MakeText(kAligns[(values.flags & kXoTextAlignMask) >> 9], r_value);
    }
    case kXoPropertyIdTextfont:
        // Retained so that the caller can release the result in the same way as the newly made
        // strings and numbers.
        r_value = XoValueRetain(values.font != nullptr ? XoNameGetString(values.font) : kXoEmptyString);
        return true;
    case kXoPropertyIdTextheight:
    case kXoPropertyIdTextsize: {
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithInteger(property == kXoPropertyIdTextheight ? values.height : values.size,
                                       number))
            return false;
        r_value = number;
        return true;
    }
    case kXoPropertyIdTextstyle:
        return MakeText(XoTextStyleFormat(values.style), r_value);
    default:
        // Success with a null value: callers must test for null before they use it.
        r_value = nullptr;
        return true;
    }
}

XoRange XoRangeMakeFromStartEnd(uint32_t start, uint32_t end) {
    // Without this, 3 - 7 would wrap to 4294967292 in unsigned arithmetic. The end is exclusive,
    // so 3 to 7 has length 4.
    if (end < start) return {end, 0};
    return {start, end - start};
}
