// The value types of the object properties: the layer, text style, shadow and tri-state records
// that pass between scripts and the accessors as custom types read from and written as text,
// the text-style word itself, and the enumerations the base rows name (text alignment, encoding,
// theme, control type, script status and the ink names).
#pragma once

#include "objects/property_table.h"

#include <cstdint>
#include <string>
#include <string_view>

// The text-style word: bits 0-3 the weight, 4-7 the width, then the flag bits. 0x55 (medium
// weight, normal width, no flag) is plain; 0 means no style at all.
enum : uint16_t {
    kXoTextStyleWeightMask = 0x000F,
    kXoTextStyleWidthMask = 0x00F0,
    kXoTextStyleItalic = 0x0100,
    kXoTextStyleOblique = 0x0200,
    kXoTextStyleBox = 0x0400,
    kXoTextStyleThreeDBox = 0x0800,
    kXoTextStyleUnderline = 0x1000,
    kXoTextStyleStrikeout = 0x2000,
    kXoTextStyleLink = 0x4000,
    kXoTextStylePlain = 0x0055,
    kXoTextStyleNone = 0,
};
inline constexpr uint16_t kXoTextStyleWeightMedium = 5;
inline constexpr uint16_t kXoTextStyleWeightBold = 7;
inline constexpr uint16_t kXoTextStyleWidthNormal = 5;
inline constexpr uint16_t kXoTextStyleWidthCondensed = 3;
inline constexpr uint16_t kXoTextStyleWidthExpanded = 7;

// Weight and width names by nibble value; 0 (and any value above 9) is "undefined".
extern const char* const kXoTextStyleWeightNames[10];
extern const char* const kXoTextStyleWidthNames[10];

constexpr uint16_t XoTextStyleGetWeight(uint16_t style) {
    return style & kXoTextStyleWeightMask;
}
constexpr uint16_t XoTextStyleGetWidth(uint16_t style) {
    return static_cast<uint16_t>((style & kXoTextStyleWidthMask) >> 4);
}
constexpr uint16_t XoTextStyleSetWeight(uint16_t style, uint16_t weight) {
    return static_cast<uint16_t>((style & ~kXoTextStyleWeightMask) | (weight & 0xF));
}
constexpr uint16_t XoTextStyleSetWidth(uint16_t style, uint16_t width) {
    return static_cast<uint16_t>((style & ~kXoTextStyleWidthMask) | ((width & 0xF) << 4));
}

// Reads a text style: items between commas, leading spaces skipped, each a weight or width name
// or a style word, compared caselessly. The empty text gives 0. On an unknown item, answers
// false with r_bad holding it (nothing written to r_style).
bool XoTextStyleParse(std::string_view text, uint16_t& r_style, std::string& r_bad);
// "plain" for 0x55, empty for 0, else the weight when not medium, italic (or oblique), box,
// threedbox, underline, strikeout, link and the width when not normal, joined by commas.
std::string XoTextStyleFormat(uint16_t style);
// One style word of the keyed textStyle property ("bold", "condensed", "expanded", "italic",
// "oblique", "box", "threedbox", "underline", "strikeout", "group" or "link"): whether the word
// holds of the style, and the style with the word set or cleared. False for any other word.
bool XoTextStyleTestWord(std::string_view word, uint16_t style, bool& r_holds);
bool XoTextStyleChangeWord(std::string_view word, uint16_t style, bool set, uint16_t& r_style);

// The shadow property's record: a flag given as a boolean, or an offset given as a number.
struct XoObjectShadow {
    bool isBoolean;
    int16_t value; // the flag (0 or 1) when isBoolean, else the offset
};
// The layer (a number; "top" 32767, "bottom" 1) and the tri-state (0 false, 1 true, 2 mixed).
inline constexpr uint32_t kXoLayerTop = 32767;
inline constexpr uint32_t kXoLayerBottom = 1;
inline constexpr uint32_t kXoTriStateMixed = 2;

extern const XoPropertyCustomType kXoObjectLayerType;     // "Interface.Layer", u32
extern const XoPropertyCustomType kXoObjectTextStyleType; // "Interface.TextStyle", u16
extern const XoPropertyCustomType kXoObjectShadowType;    // "Interface.Shadow", XoObjectShadow
extern const XoPropertyCustomType kXoObjectTriStateType;  // "Interface.TriState", u32

extern const XoPropertyEnumType kXoObjectTextAlignType;    // "Interface.TextAlign"
extern const XoPropertyEnumType kXoObjectEncodingType;     // "Interface.Encoding"
extern const XoPropertyEnumType kXoObjectThemeType;        // "Interface.Theme"
extern const XoPropertyEnumType kXoObjectControlTypeType;  // "Interface.ControlType"
extern const XoPropertyEnumType kXoObjectScriptStatusType; // "Interface.ScriptStatus"
extern const XoPropertyEnumType kXoObjectInkNamesType;     // "Interface.InkNames"
