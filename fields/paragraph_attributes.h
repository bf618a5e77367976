// Paragraph attributes: the layout attributes a paragraph may carry of its own (alignment, list
// style and depth, indents, spacing, tab stops and alignments, background and border, grid
// lines, wrapping, padding, visibility, metadata, an explicit list number). An attribute is set
// or unset; an unset one takes its effective value from the owning field or a fixed default
// (the getters of XoParagraph). Also the exchange record of styled-text export and import, and
// the list labels of numbered paragraphs.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Set bits (bits 0-19 of the flags word).
enum : uint32_t {
    kXoParagraphHasTextAlign = 0x00001,
    kXoParagraphHasListStyle = 0x00002, // with the list depth
    kXoParagraphHasFirstIndent = 0x00004,
    kXoParagraphHasLeftIndent = 0x00008,
    kXoParagraphHasRightIndent = 0x00010,
    kXoParagraphHasSpaceAbove = 0x00020,
    kXoParagraphHasSpaceBelow = 0x00040,
    kXoParagraphHasTabStops = 0x00080,
    kXoParagraphHasBackgroundColor = 0x00100,
    kXoParagraphHasBorderWidth = 0x00200,
    kXoParagraphHasListIndent = 0x00400,
    kXoParagraphHasHGrid = 0x00800,
    kXoParagraphHasVGrid = 0x01000,
    kXoParagraphHasBorderColor = 0x02000,
    kXoParagraphHasDontWrap = 0x04000,
    kXoParagraphHasPadding = 0x08000,
    kXoParagraphHasHidden = 0x10000,
    kXoParagraphHasMetadata = 0x20000,
    kXoParagraphHasListIndex = 0x40000,
    kXoParagraphHasTabAlign = 0x80000,
    kXoParagraphSetBits = 0xFFFFF,
};

// Grid flag bits.
enum : uint8_t {
    kXoParagraphGridV = 0x01,
    kXoParagraphGridH = 0x02,
    kXoParagraphGridDontWrap = 0x04,
    kXoParagraphGridHidden = 0x08,
};

// List styles.
enum XoListStyle : uint32_t {
    kXoListStyleNone = 0,
    kXoListStyleDisc = 1,
    kXoListStyleCircle = 2,
    kXoListStyleSquare = 3,
    kXoListStyleDecimal = 4,
    kXoListStyleLowerLatin = 5,
    kXoListStyleUpperLatin = 6,
    kXoListStyleLowerRoman = 7,
    kXoListStyleUpperRoman = 8,
    kXoListStyleSkip = 9,
};

struct XoParagraphAttributes {
    uint32_t flags = 0; // set bits; bits 20-21 text align, 22-25 list style, 26-29 depth - 1
    uint8_t gridFlags = 0;
    uint8_t borderWidth = 0;
    uint8_t padding = 0;
    int16_t indent = 0; // the first indent or the list indent, whichever is set
    int16_t leftIndent = 0;
    int16_t rightIndent = 0;
    int16_t spaceAbove = 0;
    int16_t spaceBelow = 0;
    uint16_t tabCount = 0;
    uint16_t* tabs = nullptr; // owned
    uint16_t listIndex = 0;
    uint32_t backgroundColor = 0; // 0xFFRRGGBB
    uint32_t borderColor = 0;
    XoStringRef metadata = nullptr; // interned
    uint16_t tabAlignCount = 0;
    int32_t* tabAligns = nullptr; // owned: 0 left, 1 center, 2 right

    XoParagraphAttributes() = default;
    XoParagraphAttributes(const XoParagraphAttributes&) = delete;
    XoParagraphAttributes& operator=(const XoParagraphAttributes&) = delete;
    ~XoParagraphAttributes();

    uint32_t textAlign() const { return (flags >> 20) & 3; }
    uint32_t listStyle() const { return (flags >> 22) & 15; }
    uint32_t listDepth() const { return (flags >> 26) & 15; } // depth - 1
    void setTextAlign(uint32_t align) { flags = (flags & ~(3u << 20)) | ((align & 3) << 20); }
    void setListStyle(uint32_t style) { flags = (flags & ~(15u << 22)) | ((style & 15) << 22); }
    void setListDepth(uint32_t depth) { flags = (flags & ~(15u << 26)) | ((depth & 15) << 26); }
    // Replaces the tab stops or alignments by copies (none for a count of 0).
    bool setTabs(const uint16_t* stops, uint16_t count);
    bool setTabAligns(const int32_t* aligns, uint16_t count);
    // A deep copy; null when memory runs out.
    XoParagraphAttributes* copy() const;
};

// The exchange record of styled-text export and import. Arrays and strings are not owned.
struct XoParagraphStyle {
    enum : uint8_t {
        kTextAlign = 0x01,
        kListStyle = 0x02,
        kFirstIndent = 0x04,
        kLeftIndent = 0x08,
        kRightIndent = 0x10,
        kSpaceAbove = 0x20,
        kSpaceBelow = 0x40,
        kTabStops = 0x80,
    };
    enum : uint8_t {
        kTabAlign = 0x01,
        kBackgroundColor = 0x02,
        kBorderWidth = 0x04,
        kListIndent = 0x08,
        kHGrid = 0x10,
        kVGrid = 0x20,
        kBorderColor = 0x40,
        kDontWrap = 0x80,
    };
    enum : uint8_t {
        kPadding = 0x01,
        kMetadata = 0x02,
        kListIndex = 0x04,
    };
    uint8_t has = 0;
    uint8_t hasMore = 0;
    uint8_t hasMore2 = 0;
    uint16_t packed = 0; // text align bits 0-1, list style bits 2-5, depth - 1 bits 6-9
    uint8_t gridFlags = 0;
    uint8_t borderWidth = 0;
    uint8_t padding = 0;
    int16_t listIndent = 0; // a positive magnitude
    int16_t firstIndent = 0;
    int16_t leftIndent = 0;
    int16_t rightIndent = 0;
    int16_t spaceAbove = 0;
    int16_t spaceBelow = 0;
    uint16_t tabCount = 0;
    const uint16_t* tabs = nullptr;
    uint16_t tabAlignCount = 0;
    const int32_t* tabAligns = nullptr;
    uint32_t backgroundColor = 0;
    uint32_t borderColor = 0;
    XoStringRef metadata = nullptr;
    uint16_t listIndex = 0;
};

// The bullet of a list style: 0x95 (the native bullet) without `unicode`; with it U+2022 for
// disc, U+25E6 for circle and U+25AA for every other style.
XoUnichar listBulletChar(uint32_t style, bool unicode);
// The label of a numbered item ("3.", "c.", "iii."); the empty string for other styles.
bool formatListLabel(uint32_t style, uint32_t number, XoStringRef& r_label);
