// The text style word's helpers beyond its bits (objects/object_value_types.h): the weight,
// width and slant by name, the style ids that test or change one property of a word, and the
// parse and format of the five text attributes of styled text (textAlign, textFont,
// textHeight, textSize, textStyle).
#pragma once

#include "foundation/values/name.h"
#include "objects/object_value_types.h"
#include "script/interpreter/exec_context.h"

#include <cstdint>

// One property of a style word.
enum XoTextStyleId : uint32_t {
    kXoTextStyleIdNone = 0,
    kXoTextStyleIdBold = 1,
    kXoTextStyleIdCondensed = 2,
    kXoTextStyleIdExpanded = 3,
    kXoTextStyleIdItalic = 4,
    kXoTextStyleIdOblique = 5,
    kXoTextStyleIdBox = 6,
    kXoTextStyleIdThreeDBox = 7,
    kXoTextStyleIdUnderline = 8,
    kXoTextStyleIdStrikeout = 9,
    kXoTextStyleIdLink = 10,
};

// The weight (bits 0-3) and width (bits 4-7) keywords ("undefined" for a nibble above 9), and
// setting them by keyword (compared caselessly; a word not in the table answers false and leaves
// the style alone).
const char* XoTextStyleGetWeightName(uint16_t style);
bool XoTextStyleSetWeightByName(uint16_t& r_style, XoStringRef name);
uint16_t XoTextStyleGetExpand(uint16_t style);
const char* XoTextStyleGetExpandName(uint16_t style);
bool XoTextStyleSetExpandByName(uint16_t& r_style, XoStringRef name);
// "i" italic, else "o" oblique, else "r"; "italic", "oblique" or "".
const char* XoTextStyleGetSlantCode(uint16_t style);
const char* XoTextStyleGetSlantName(uint16_t style);
// "italic" sets 0x100, "oblique" 0x200; anything else answers false.
bool XoTextStyleSetSlantByName(uint16_t& r_style, XoStringRef name);

// The id of a style keyword ("group" and "link" both 10), compared caselessly; any other word
// raises execution error 346 with the word as hint and answers false.
bool XoTextStyleParse(XoExecContext& context, XoStringRef word, XoTextStyleId& r_id);
// The keyword of an id ("link" for 10), "" for any other.
const char* XoTextStyleToName(XoTextStyleId id);
// Bold sets the weight to bold or medium, condensed and expanded the width to theirs or normal,
// the others their bits.
uint16_t XoTextStyleSet(uint16_t style, XoTextStyleId id, bool on);
bool XoTextStyleIsSet(uint16_t style, XoTextStyleId id);

// The values the text attributes read and write: the flags word (the alignment in bits 0x600),
// the font name (retained by the holder), the height, the size and the style word.
struct XoTextAttributes {
    uint32_t flags = 0;
    XoNameRef font = nullptr;
    uint16_t height = 0;
    uint16_t size = 0;
    uint16_t style = 0;
};
inline constexpr uint32_t kXoTextAlignMask = 0x600;

// Reads the text of the attribute (property id 297 textAlign, 298 textFont, 299 textHeight, 300
// textSize, 661 textStyle) into the values; a bad text raises its execution error (342, 363,
// 362, 346) with the text as hint and answers false. Other ids answer true and do nothing. The
// font name read replaces the one held (the old one released).
bool XoTextAttributeParse(XoExecContext& context, uint32_t property, XoStringRef text,
                          XoTextAttributes& r_values);
// The attribute's value as text (textAlign and textStyle keywords, textFont the name, textHeight
// and textSize numbers); null for other ids. False only when memory runs out.
bool XoTextAttributeFormat(uint32_t property, const XoTextAttributes& values, XoValueRef& r_value);

// The range between two offsets ((end, 0) when end is before start).
XoRange XoRangeMakeFromStartEnd(uint32_t start, uint32_t end);
