// Chunk types, ordinals and object types: the codes of the chunk rows (singular and plural) of
// the factor table. Object types are below 61, text types run from 61 to 71; chunk expressions
// hold them in their elements and object resolution dispatches on them.
#pragma once

#include <cstdint>

enum XoChunkOrdinal : uint32_t {
    kXoChunkOrdinalRecent = 9,    // "recent"
    kXoChunkOrdinalCurrent = 10,  // "current", "this"
    kXoChunkOrdinalFirst = 11,    // "first"
    kXoChunkOrdinalSecond = 12,   // "second"
    kXoChunkOrdinalThird = 13,    // "third"
    kXoChunkOrdinalFourth = 14,   // "fourth"
    kXoChunkOrdinalFifth = 15,    // "fifth"
    kXoChunkOrdinalSixth = 16,    // "sixth"
    kXoChunkOrdinalSeventh = 17,  // "seventh"
    kXoChunkOrdinalEighth = 18,   // "eighth"
    kXoChunkOrdinalNinth = 19,    // "ninth"
    kXoChunkOrdinalTenth = 20,    // "tenth"
    kXoChunkOrdinalLast = 21,     // "last"
    kXoChunkOrdinalNext = 22,     // "next"
    kXoChunkOrdinalPrevious = 23, // "prev", "previous"
    kXoChunkOrdinalMiddle = 24,   // "mid", "middle"
    kXoChunkOrdinalAny = 25,      // "any"
};

enum XoChunkType : uint32_t {
    kXoChunkTypeUrl = 30,          // "url"
    kXoChunkTypeUrlHeader = 31,    // "urlheader"
    kXoChunkTypeAlias = 32,        // "alias"
    kXoChunkTypeDocument = 33,     // "document"
    kXoChunkTypeStack = 41,        // "stack", "window", "wd", "project", "proj"
    kXoChunkTypeAudioClip = 43,    // "audioclip", "ac"
    kXoChunkTypeVideoClip = 44,    // "videoclip", "vc"
    kXoChunkTypeBackground = 45,   // "background", "bkgnd", "bg"
    kXoChunkTypeCard = 46,         // "card", "cd"
    kXoChunkTypeMarked = 47,       // "marked": marked cards (plural only)
    kXoChunkTypeGroup = 48,        // "group", "grp"
    kXoChunkTypeControl = 49,      // "control", "part"; plural also "layers"
    kXoChunkTypeButton = 50,       // "button", "btn"
    kXoChunkTypeMenu = 51,         // "menu"
    kXoChunkTypeScrollbar = 52,    // "scrollbar", "sb"
    kXoChunkTypePlayer = 53,       // "player"
    kXoChunkTypeImage = 54,        // "image", "img"
    kXoChunkTypeGraphic = 55,      // "graphic", "grc"
    kXoChunkTypeEps = 56,          // "eps"
    kXoChunkTypeMagnifier = 57,    // "magnifier"
    kXoChunkTypeColorPalette = 58, // "colorpalette"
    kXoChunkTypeWidget = 59,       // "widget"
    kXoChunkTypeField = 60,        // "field", "fld"
    kXoChunkTypeLine = 61,         // "line", "menuitem"
    kXoChunkTypeParagraph = 62,    // "paragraph"
    kXoChunkTypeSentence = 63,     // "sentence"
    kXoChunkTypeItem = 64,         // "item"
    kXoChunkTypeWord = 65,         // "word", "segment"
    kXoChunkTypeTrueWord = 66,     // "trueword"
    kXoChunkTypeToken = 67,        // "token"
    kXoChunkTypeChar = 68,         // "char", "character"
    kXoChunkTypeCodePoint = 69,    // "codepoint"
    kXoChunkTypeCodeUnit = 70,     // "codeunit"
    kXoChunkTypeByte = 71,         // "byte"
    kXoChunkTypeElement = 72,      // "element"
};

inline constexpr uint32_t kXoChunkTypeFirstText = kXoChunkTypeLine;
inline constexpr uint32_t kXoChunkTypeLastText = kXoChunkTypeByte;
