// Blocks: the styled runs of a paragraph. A block covers a range of its paragraph's text (UTF-16
// code-unit indices) and carries the character attributes of that range (font name, size and
// style, text and background colours, baseline shift, link text, inline image source, metadata)
// with the transient state of an open run (its resolved font and image, its cached width). The
// block record of stack files (kinds 13 and 27) is read and written here; so is the exchange
// record of styled-text export and import.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "objects/dl_list.h"
#include "rendering/engine_fonts.h"
#include "stacks/object_stream.h"

#include <cstdint>

class XoObject;
class XoObjectVisitor;
class XoParagraph;
class XoSegment;

enum : uint32_t {
    kXoBlockHasFont = 0x00000008,
    kXoBlockHasTextColor = 0x00004000,
    kXoBlockHasMetadata = 0x00008000,
    kXoBlockHasShift = 0x00010000,
    kXoBlockHasBackgroundColor = 0x00020000,
    kXoBlockLegacyTextColorName = 0x00040000,
    kXoBlockLegacyHasTab = 0x00080000,
    kXoBlockLegacyBackgroundColorName = 0x00100000,
    kXoBlockHasLink = 0x00200000,
    kXoBlockHasImage = 0x00400000,
    kXoBlockFlagged = 0x00800000,
    kXoBlockHasFontName = 0x01000000,
    kXoBlockHasTextSize = 0x02000000,
    kXoBlockHasTextStyle = 0x04000000,
    kXoBlockLinkPressed = 0x08000000,
    kXoBlockVisited = 0x10000000,
    kXoBlockUnicode = 0x20000000,

    kXoBlockFontBits = kXoBlockHasFontName | kXoBlockHasTextSize | kXoBlockHasTextStyle,
    // The bits whose attribute needs the attribute record.
    kXoBlockAttributeBits = kXoBlockHasTextColor | kXoBlockHasMetadata | kXoBlockHasShift |
                            kXoBlockHasBackgroundColor | kXoBlockHasLink | kXoBlockHasImage |
                            kXoBlockFontBits,
    // The bits compared by sameAttributesAs, with and without the marks.
    kXoBlockCompareBitsIgnoringMarks = 0x2723C000,
    kXoBlockCompareBits = 0x3FA3C000,
};

// The attributes that need storage (all zero when made).
struct XoBlockAttributes {
    XoColor* textColor = nullptr;
    XoColor* backgroundColor = nullptr;
    XoStringRef linkText = nullptr;    // interned
    XoStringRef imageSource = nullptr; // interned: an image id in decimal or an image name
    XoStringRef metadata = nullptr;    // interned
    XoObject* image = nullptr;         // the resolved image while the run is open
    int16_t imageX = 0;
    int16_t imageY = 0;
    XoNameRef fontName = nullptr;
    uint16_t textSize = 0;
    uint16_t textStyle = 0;
    int16_t textShift = 0;
};

// The exchange record of styled-text export and import. Strings and the name are not owned.
struct XoBlockStyle {
    enum : uint8_t {
        kTextColor = 0x01,
        kBackgroundColor = 0x02,
        kLinkText = 0x04,
        kImageSource = 0x08,
        kMetadata = 0x10,
        kFontName = 0x20,
        kTextStyle = 0x40,
        kTextSize = 0x80,
    };
    enum : uint8_t { kTextShift = 0x01 };
    uint8_t has = 0;
    uint8_t hasMore = 0;
    uint32_t textColor = 0; // 0xFFRRGGBB
    uint32_t backgroundColor = 0;
    XoStringRef linkText = nullptr;
    XoStringRef imageSource = nullptr;
    XoStringRef metadata = nullptr;
    XoNameRef fontName = nullptr;
    uint16_t textStyle = 0;
    uint16_t textSize = 0;
    int16_t textShift = 0;
};

// A font triple (the name lent).
struct XoBlockFont {
    XoNameRef name = nullptr;
    uint16_t size = 0;
    uint16_t style = 0;
};

class XoBlock : public XoDLList {
  public:
    XoBlock();
    // Same paragraph, flags, range and level; a copy of the attributes (without image or font).
    XoBlock(const XoBlock& source);
    XoBlock& operator=(const XoBlock&) = delete;
    ~XoBlock() override;

    XoBlock* next() const { return static_cast<XoBlock*>(XoDLList::next()); }
    XoBlock* previous() const { return static_cast<XoBlock*>(XoDLList::previous()); }

    XoParagraph* getParagraph() const { return m_paragraph; }
    void setParagraph(XoParagraph* paragraph) { m_paragraph = paragraph; }
    uint32_t getFlags() const { return m_flags; }
    const XoBlockAttributes* getAttributes() const { return m_attributes; }

    int32_t getIndex() const { return m_index; }
    int32_t getSize() const { return m_size; }
    int32_t getEnd() const { return m_index + m_size; }
    void getRange(int32_t& r_index, int32_t& r_size) const {
        r_index = m_index;
        r_size = m_size;
    }
    // Sets the range and clears the width cache; an image run made empty loses its attributes.
    void setRange(int32_t index, int32_t size);
    // Adds to both; a size change clears the width cache (with the same rule for image runs).
    void moveRange(int32_t delta_index, int32_t delta_size);
    // A copy holding [at, end) is linked after this run, which keeps [index, at). False (and no
    // change) when memory runs out.
    bool split(int32_t at, XoBlock*& r_after);

    // Whether two runs draw identically and may merge (marks compared unless ignored).
    bool sameAttributesAs(const XoBlock& other, bool ignore_marks) const;
    bool visit(uint32_t style, uint32_t part, XoObjectVisitor& visitor);

    // 8100 when the stored (byte) index or size would not fit in 16 bits; 7000 when a string
    // would not fit the legacy 16-bit count; else 2400.
    uint32_t getMinimumStackFileVersion() const;

    // Fonts and images.
    void open(XoFont* field_font);
    uint32_t close();
    bool isOpen() const { return m_open_count > 0; }
    XoFont* getFont() const { return m_font; }
    // After the field's font changed: whether the run's font is now another.
    bool updateFont(XoFont* field_font);

    // Attribute access.
    bool getFontName(XoNameRef& r_name) const;
    bool getTextSize(uint16_t& r_size) const;
    bool getTextStyle(uint16_t& r_style) const;
    bool getShift(int16_t& r_shift) const;
    bool getTextColor(XoColor& r_colour) const;
    bool getBackgroundColor(XoColor& r_colour) const;
    // Null colour clears the attribute.
    bool setTextColor(const XoColor* colour);
    bool setBackgroundColor(const XoColor* colour);
    bool setShift(int16_t shift);
    // Null or empty clears; otherwise interned.
    bool setFontName(XoNameRef name);
    bool setTextSize(uint16_t size); // 0 clears
    bool setTextStyle(uint16_t style);
    void clearTextStyle();
    bool setLinkText(XoStringRef text);
    bool setImageSource(XoStringRef source);
    bool setMetadata(XoStringRef metadata);
    XoStringRef getLinkText() const;
    XoStringRef getImageSource() const;
    // The empty string when absent.
    XoStringRef getMetadata() const;
    bool hasImage() const { return (m_flags & kXoBlockHasImage) != 0; }
    // Whether an inline image is resolved (the run then measures as the image).
    XoObject* getImage() const { return m_attributes != nullptr ? m_attributes->image : nullptr; }
    void setLinkPressed(bool pressed);
    void setVisited(bool visited);
    void setFlagged(bool flagged);
    bool isShowingImage(XoObject* image, bool forget);
    void clearStrings();
    void clearAttributes();
    // The font the run is saved with: the run's own values over `inherited` (or, when null, over
    // the owning field's font attributes).
    XoBlockFont getEffectiveFont(const XoBlockFont* inherited) const;

    void exportStyle(XoBlockStyle& r_style) const;
    bool importStyle(const XoBlockStyle& style);

    // Measuring (only while open).
    float measure(int32_t start, int32_t length) const;
    float getWidth(bool recording);
    void clearWidth() { m_width = 0; }
    float getAscent() const;
    float getDescent() const;
    float getLeading() const;
    // Position inside the run's segment, set by line layout.
    float getX() const { return m_x; }
    void setX(float x) { m_x = x; }
    uint8_t getLevel() const { return m_level; }
    void setLevel(uint8_t level) { m_level = level; }
    uint16_t getVisualIndex() const { return m_visual_index; }
    void setVisualIndex(uint16_t index) { m_visual_index = index; }
    // The right edge of the run's tab segment when it ends a segment with a tab: set by line
    // layout (negative: the run does not end a segment after a tab).
    void setSegmentWidth(float width) { m_segment_width = width; }
    // The tab segment holding the run while its paragraph is laid out.
    XoSegment* getSegment() const { return m_segment; }
    void setSegment(XoSegment* segment) { m_segment = segment; }
    float getXOfIndex(int32_t index) const;
    int32_t getIndexAtX(float x, bool snap_to_chunk, bool last_of_line, bool towards_end) const;

    // Stack files: the record after its kind byte (kind 27 when `has_attributes`), and the
    // whole record with its kind byte. The range is stored as read; the paragraph maps it.
    uint32_t load(XoObjectInputStream& stream, uint32_t version, bool has_attributes);
    uint32_t save(XoObjectOutputStream& stream, uint32_t version) const;
    // The unicode bit a record of the version stores.
    bool storesUnicode(uint32_t version) const;
    // Adds the run's effective font to the stack file's font table (before a save).
    void addFontToTable(uint32_t version) const;

  private:
    bool ensureAttributes();
    void freeAttributesIfEmpty();
    bool setString(XoStringRef XoBlockAttributes::*member, uint32_t bit, XoStringRef value);
    bool setColour(XoColor* XoBlockAttributes::*member, uint32_t bit, const XoColor* colour);
    void resolveFont(XoFont* field_font);
    void openImage();
    void closeImage();
    void imageRangeRule();
    uint32_t storedFlags(uint32_t version) const;

    XoParagraph* m_paragraph = nullptr;
    uint32_t m_flags = kXoBlockUnicode;
    XoBlockAttributes* m_attributes = nullptr;
    int32_t m_index = 0;
    int32_t m_size = 0;
    float m_width = 0;
    float m_x = 0;
    float m_segment_width = -1;
    uint16_t m_open_count = 0;
    uint16_t m_visual_index = 0;
    uint8_t m_level = 0;
    XoFont* m_font = nullptr;
    XoSegment* m_segment = nullptr;
};
