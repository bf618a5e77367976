// The value types of the object properties and their text forms.
#include "objects/object_value_types.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cmath>
#include <iterator>
#include <strings.h>

// Converts object property values between their stored form and script text, and holds the name
// tables of the enumerated properties. A custom type ties a name to a parse and a format function
// that share one storage layout behind a void pointer; on failure they return false and leave the
// error on the context. A text style packs a weight, a width and flag bits into 16 bits, and the
// same helpers serve whole comma lists and single words. The weight and width tables are indexed
// by the packed value, so the order of their names is part of the format.
const char* const kXoTextStyleWeightNames[10] = {"undefined", "ultralight", "extralight", "light",
                                                 "semilight", "medium",     "demibold",   "bold",
                                                 "extrabold", "ultrabold"};
const char* const kXoTextStyleWidthNames[10] = {
    "undefined", "ultracondensed", "extracondensed", "condensed",     "semicondensed",
    "normal",    "semiexpanded",   "expanded",       "extraexpanded", "ultraexpanded"};

namespace {

constexpr auto& kWeightNames = kXoTextStyleWeightNames;
constexpr auto& kWidthNames = kXoTextStyleWidthNames;

bool SameWord(std::string_view text, const char* word) {
    std::string_view other(word);
    // The lengths are compared first because strncasecmp looks at no more than the given count:
    // without that test "bo" would match "bold". It also means the view needs no terminating zero.
    return text.size() == other.size() && strncasecmp(text.data(), word, text.size()) == 0;
}

// The nibble value of a name in the table (1 to 9; "undefined" is never accepted as input).
int FindNibbleName(std::string_view item, const char* const* names, size_t count) {
    for (size_t i = 1; i < count; i++)
        if (SameWord(item, names[i])) return static_cast<int>(i);
    // No match is -1, so callers can tell it from every table position.
    return -1;
}

const char* NibbleName(uint16_t value, const char* const* names, size_t count) {
    // Keeps the index inside the table: a value of 12 reads as "undefined".
    return value < count ? names[value] : names[0];
}

// The single flag bit of a style word; 0 when the word is none of them.
uint16_t FlagOfWord(std::string_view word) {
    static constexpr struct {
        const char* word;
        uint16_t bit;
    } kFlags[] = {{"italic", kXoTextStyleItalic},
                  {"oblique", kXoTextStyleOblique},
                  {"box", kXoTextStyleBox},
                  {"threedbox", kXoTextStyleThreeDBox},
                  {"underline", kXoTextStyleUnderline},
                  {"strikeout", kXoTextStyleStrikeout},
                  {"group", kXoTextStyleLink},
                  {"link", kXoTextStyleLink}};
    for (const auto& flag : kFlags)
        if (SameWord(word, flag.word)) return flag.bit;
    return 0;
}

// The native text of a string; false only when memory runs out.
bool NativeText(XoStringRef text, std::string_view& r_view) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
    if (chars == nullptr) return false;
    // The view borrows the string's characters and must not outlive the string.
    r_view = std::string_view(chars, length);
    return true;
}

bool MakeString(XoExecContext& context, const std::string& text, XoStringRef& r_text) {
    if (XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The custom types here store plain numbers that own nothing, so there is nothing to release.
void FreeNothing(XoExecContext&, void*) {}

// Layer.

bool LayerParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    uint32_t& layer = *static_cast<uint32_t*>(r_storage);
    if (XoStringIsEqualToCString(text, "top", kXoStringOptionsCaseless)) {
        layer = kXoLayerTop;
        return true;
    }
    if (XoStringIsEqualToCString(text, "bottom", kXoStringOptionsCaseless)) {
        layer = kXoLayerBottom;
        return true;
    }
    int32_t number = 0;
    if (!XoTypeConvertStringToLongInteger(text, number)) {
        context.raiseError(kXoExecErrorLayerValue, text);
        return false;
    }
    layer = static_cast<uint32_t>(number);
    return true;
}

bool LayerFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    // Prints the storage as signed, so the bits 0xFFFFFFFD come out as -3.
    if (XoStringFormat(r_text, "%d", *static_cast<const int32_t*>(storage))) return true;
    context.status = kXoExecStatusError;
    return false;
}

// Text style.

bool TextStyleParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    std::string_view view;
    if (!NativeText(text, view)) {
        context.status = kXoExecStatusError;
        return false;
    }
    std::string bad;
    // The storage is written only when the whole list is good, so a bad word leaves the former
    // value in place.
    if (XoTextStyleParse(view, *static_cast<uint16_t*>(r_storage), bad)) return true;
    XoAutoRef<XoString> hint;
    // If no string can be made for the bad word, the error is still raised, with the empty string
    // as its hint.
    if (!XoStringCreateWithNativeChars(bad.data(), static_cast<uint32_t>(bad.size()), hint.out()))
        hint.reset(XoValueRetainAs(kXoEmptyString));
    context.raiseError(kXoExecErrorTextStyleWord, hint.get());
    return false;
}

bool TextStyleFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    return MakeString(context, XoTextStyleFormat(*static_cast<const uint16_t*>(storage)), r_text);
}

// Shadow and tri-state.

bool ShadowParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    auto& shadow = *static_cast<XoObjectShadow*>(r_storage);
    bool flag = false;
    // Booleans are tried before numbers, and the isBoolean mark records which form was given, as
    // SetShadow acts differently on the two.
    if (XoTypeConvertStringToBool(text, flag)) {
        shadow = {true, static_cast<int16_t>(flag ? 1 : 0)};
        return true;
    }
    double number = 0;
    if (XoTypeConvertStringToReal(text, number, false)) {
        // Rounds to the nearest whole number with halves away from zero, so 2.5 becomes 3 and -2.5
        // becomes -3.
        double rounded = std::round(number);
        // The range is tested on the double because converting a value that does not fit is
        // undefined. 40000 fails here, and so does a NaN, since its comparisons are false; both go
        // on to the error.
        if (rounded >= INT16_MIN && rounded <= INT16_MAX) {
            shadow = {false, static_cast<int16_t>(rounded)};
            return true;
        }
    }
    context.raiseError(kXoExecErrorShadowValue, text);
    return false;
}

bool ShadowFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    const auto& shadow = *static_cast<const XoObjectShadow*>(storage);
    // Keeps the form that was parsed: {true, 1} is written as "true", but {false, 1} as "1".
    bool made = shadow.isBoolean ? XoStringCreateWithCString(shadow.value != 0 ? "true" : "false", r_text)
                                 : XoStringFormat(r_text, "%d", shadow.value);
    if (!made) context.status = kXoExecStatusError;
    return made;
}

bool TriStateParse(XoExecContext& context, XoStringRef text, void* r_storage) {
    uint32_t& state = *static_cast<uint32_t*>(r_storage);
    bool flag = false;
    if (XoStringIsEqualToCString(text, "mixed", kXoStringOptionsCaseless)) {
        state = kXoTriStateMixed;
        return true;
    }
    if (XoTypeConvertStringToBool(text, flag)) {
        // Stores plain 1 or 0 beside the separate mixed value.
        state = flag ? 1 : 0;
        return true;
    }
    context.raiseError(kXoExecErrorShadowValue, text);
    return false;
}

bool TriStateFormat(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    uint32_t state = *static_cast<const uint32_t*>(storage);
    // Mixed is tested first, since any other value that is not zero reads as "true".
    const char* word = state == kXoTriStateMixed ? "mixed" : state != 0 ? "true" : "false";
    if (XoStringCreateWithCString(word, r_text)) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The values are the alignment bits themselves, as they sit in the object's flags, so the
// accessors move them without translating. "left" and the empty name both stand for 0.
constexpr XoPropertyEnumRow kTextAlignRows[] = {
    {"left", 0, false},     {"", 0, false},           {"center", 512, false},
    {"right", 1024, false}, {"justify", 1536, false},
};
constexpr XoPropertyEnumRow kEncodingRows[] = {{"native", 0, true}, {"unicode", 1, true}};
// getThemeState compares the effective theme with the 2 of "legacy", so that value cannot change
// here alone.
constexpr XoPropertyEnumRow kThemeRows[] = {{"", 0, false}, {"native", 1, false}, {"legacy", 2, false}};
// A row's position is not its value: "richtext" is at index 21 but has value 16. The number has to
// be taken from the row.
constexpr XoPropertyEnumRow kControlTypeRows[] = {
    {"", 0, false},
    {"button", 1, false},
    {"checkbox", 2, false},
    {"radiobutton", 3, false},
    {"tabbutton", 4, false},
    {"tabpane", 5, false},
    {"label", 6, false},
    {"inputfield", 7, false},
    {"list", 8, false},
    {"menu", 9, false},
    {"menuitem", 10, false},
    {"optionmenu", 11, false},
    {"pulldownmenu", 12, false},
    {"combobox", 13, false},
    {"popupmenu", 14, false},
    {"progressbar", 15, false},
    {"scrollbar", 17, false},
    {"slider", 18, false},
    {"spinarrows", 19, false},
    {"window", 21, false},
    {"messagebox", 22, false},
    {"richtext", 16, false},
    {"tooltip", 20, false},
};
// GetScriptStatus returns these values as bare numbers, so the two must be changed together.
constexpr XoPropertyEnumRow kScriptStatusRows[] = {
    {"compiled", 0, false}, {"uncompiled", 1, false}, {"warning", 2, false}, {"error", 3, false}};

// A name's position is the ink number: "srcCopy" is 3 and "blendClear" is 26. Putting a name in
// the middle would shift the meaning of the inks after it.
constexpr const char* kInkNames[] = {
    "clear",
    "srcAnd",
    "srcAndReverse",
    "srcCopy",
    "notSrcAnd",
    "noop",
    "srcXor",
    "srcOr",
    "notSrcAndReverse",
    "notSrcXor",
    "reverse",
    "srcOrReverse",
    "notSrcCopy",
    "notSrcOr",
    "notSrcOrReverse",
    "set",
    "srcBic",
    "notSrcBic",
    "blend",
    "addpin",
    "addOver",
    "subPin",
    "transparent",
    "addMax",
    "subOver",
    "adMin",
    "blendClear",
    "blendSrc",
    "blendDst",
    "blendSrcOver",
    "blendDstOver",
    "blendSrcIn",
    "blendDstIn",
    "blendSrcOut",
    "blendDstOut",
    "blendSrcAtop",
    "blendDstAtop",
    "blendXor",
    "blendPlus",
    "blendMultiply",
    "blendScreen",
    "blendOverlay",
    "blendDarken",
    "blendLighten",
    "blendDodge",
    "blendBurn",
    "blendHardLight",
    "blendSoftLight",
    "blendDifference",
    "blendExclusion",
};
// Catches a name that is added or dropped, but not two that change places.
static_assert(std::size(kInkNames) == 50);

// The ink rows, values 0 to 49 in name order.
struct InkRows {
    XoPropertyEnumRow rows[std::size(kInkNames)];
    // Fills the rows at compile time from the name list, so that no number has to be written by
    // hand. The empty initializer for rows is there because, before C++20, a constexpr constructor
    // must initialize every member.
    constexpr InkRows() : rows() {
        for (size_t i = 0; i < std::size(kInkNames); i++)
            rows[i] = {kInkNames[i], static_cast<int32_t>(i), false};
    }
};
constexpr InkRows kInkRows;

// The row count is taken from the array type, so it cannot drift from the table. The result refers
// to the rows without copying them, so they must live as long as the type; the tables here are
// static.
template <size_t N>
constexpr XoPropertyEnumType MakeEnum(const char* name, const XoPropertyEnumRow (&rows)[N]) {
    return {name, static_cast<uint32_t>(N), rows};
}

} // namespace

// Applies the words from left to right, starting from plain, so later words win:
// "bold,plain,italic" ends as plain with italic. Empty text is the separate value for no style,
// not plain. On a bad word r_style is untouched and r_bad receives that word without its leading
// spaces.
bool XoTextStyleParse(std::string_view text, uint16_t& r_style, std::string& r_bad) {
    if (text.empty()) {
        r_style = kXoTextStyleNone;
        return true;
    }
    uint16_t style = kXoTextStylePlain;
    size_t start = 0;
    while (true) {
        // For "bold, italic" the first comma is at 4, so the first item is "bold" and the next
        // starts at 5 as " italic". A comma at the end leaves an empty last item, which matches no
        // word and fails the parse.
        size_t comma = text.find(',', start);
        std::string_view item =
            text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        // Only spaces are skipped: a tab before a word leaves no style word.
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        int weight = FindNibbleName(item, kWeightNames, std::size(kWeightNames));
        // Widths are looked up only when the word is no weight, so at most one of the two numbers
        // is above zero.
        int width = weight < 0 ? FindNibbleName(item, kWidthNames, std::size(kWidthNames)) : -1;
        if (weight > 0) {
            style = XoTextStyleSetWeight(style, static_cast<uint16_t>(weight));
        } else if (width > 0) {
            style = XoTextStyleSetWidth(style, static_cast<uint16_t>(width));
        } else if (SameWord(item, "plain") || SameWord(item, "mixed")) {
            // Drops all that the earlier words built up, not just their flags.
            style = kXoTextStylePlain;
        } else if (SameWord(item, "box")) {
            // The two box styles exclude each other here: the one named later clears the other.
            style = static_cast<uint16_t>((style | kXoTextStyleBox) & ~kXoTextStyleThreeDBox);
        } else if (SameWord(item, "threedbox")) {
            style = static_cast<uint16_t>((style | kXoTextStyleThreeDBox) & ~kXoTextStyleBox);
        } else if (uint16_t flag = FlagOfWord(item); flag != 0) {
            style |= flag;
        } else {
            r_bad.assign(item);
            return false;
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    r_style = style;
    return true;
}

// Medium weight and normal width are left out as the defaults, and the rest comes in a fixed order
// with the width last: "condensed,italic,bold" is written back as "bold,italic,condensed". Other
// values that are not defaults are named, including "undefined", which the parser does not take
// back.
std::string XoTextStyleFormat(uint16_t style) {
    if (style == kXoTextStylePlain) return "plain";
    if (style == kXoTextStyleNone) return "";
    std::string text;
    auto add = [&](const char* word) {
        if (!text.empty()) text += ',';
        text += word;
    };
    uint16_t weight = XoTextStyleGetWeight(style);
    uint16_t width = XoTextStyleGetWidth(style);
    if (weight != kXoTextStyleWeightMedium) add(NibbleName(weight, kWeightNames, std::size(kWeightNames)));
    // A style with both bits set is written as italic alone.
    if ((style & kXoTextStyleItalic) != 0)
        add("italic");
    else if ((style & kXoTextStyleOblique) != 0)
        add("oblique");
    if ((style & kXoTextStyleBox) != 0) add("box");
    if ((style & kXoTextStyleThreeDBox) != 0) add("threedbox");
    if ((style & kXoTextStyleUnderline) != 0) add("underline");
    if ((style & kXoTextStyleStrikeout) != 0) add("strikeout");
    if ((style & kXoTextStyleLink) != 0) add("link");
    if (width != kXoTextStyleWidthNormal) add(NibbleName(width, kWidthNames, std::size(kWidthNames)));
    return text;
}

// "bold" asks for that exact weight, so an extrabold style does not hold it. The words known here
// are bold, condensed, expanded and the flag words; for any other word the result is false and
// r_holds is not written.
bool XoTextStyleTestWord(std::string_view word, uint16_t style, bool& r_holds) {
    if (SameWord(word, "bold")) {
        r_holds = XoTextStyleGetWeight(style) == kXoTextStyleWeightBold;
    } else if (SameWord(word, "condensed")) {
        r_holds = XoTextStyleGetWidth(style) == kXoTextStyleWidthCondensed;
    } else if (SameWord(word, "expanded")) {
        r_holds = XoTextStyleGetWidth(style) == kXoTextStyleWidthExpanded;
    } else if (uint16_t flag = FlagOfWord(word); flag != 0) {
        r_holds = (style & flag) != 0;
    } else {
        return false;
    }
    return true;
}

// Taking a weight or width word away goes back to medium or normal whatever was there before, so
// removing "bold" from an ultrabold style gives medium. It must accept the same words as
// XoTextStyleTestWord, because SetTextStyleWord checks with that one and ignores the result here.
bool XoTextStyleChangeWord(std::string_view word, uint16_t style, bool set, uint16_t& r_style) {
    if (SameWord(word, "bold")) {
        r_style = XoTextStyleSetWeight(style, set ? kXoTextStyleWeightBold : kXoTextStyleWeightMedium);
    } else if (SameWord(word, "condensed")) {
        r_style = XoTextStyleSetWidth(style, set ? kXoTextStyleWidthCondensed : kXoTextStyleWidthNormal);
    } else if (SameWord(word, "expanded")) {
        r_style = XoTextStyleSetWidth(style, set ? kXoTextStyleWidthExpanded : kXoTextStyleWidthNormal);
    } else if (uint16_t flag = FlagOfWord(word); flag != 0) {
        r_style = static_cast<uint16_t>(set ? style | flag : style & ~flag);
    } else {
        return false;
    }
    return true;
}

const XoPropertyCustomType kXoObjectLayerType = {"Interface.Layer", 4, LayerParse, LayerFormat, FreeNothing};
// The 2 matches the uint16_t that the parser, the formatter and the textStyle accessors share; the
// other three types hold four bytes.
const XoPropertyCustomType kXoObjectTextStyleType = {"Interface.TextStyle", 2, TextStyleParse,
                                                     TextStyleFormat, FreeNothing};
const XoPropertyCustomType kXoObjectShadowType = {"Interface.Shadow", 4, ShadowParse, ShadowFormat,
                                                  FreeNothing};
const XoPropertyCustomType kXoObjectTriStateType = {"Interface.TriState", 4, TriStateParse, TriStateFormat,
                                                    FreeNothing};

const XoPropertyEnumType kXoObjectTextAlignType = MakeEnum("Interface.TextAlign", kTextAlignRows);
const XoPropertyEnumType kXoObjectEncodingType = MakeEnum("Interface.Encoding", kEncodingRows);
const XoPropertyEnumType kXoObjectThemeType = MakeEnum("Interface.Theme", kThemeRows);
const XoPropertyEnumType kXoObjectControlTypeType = MakeEnum("Interface.ControlType", kControlTypeRows);
const XoPropertyEnumType kXoObjectScriptStatusType = MakeEnum("Interface.ScriptStatus", kScriptStatusRows);
// Takes the rows from the static kInkRows object, which keeps them alive for the whole run.
const XoPropertyEnumType kXoObjectInkNamesType = MakeEnum("Interface.InkNames", kInkRows.rows);
