// What a paragraph asks of the field (or the styled-text carrier) that owns it: the font
// attributes and the text font its runs start from, the field-wide values its unset paragraph
// attributes fall back to, and the inline images of its runs. Every answer has the default of a
// text with no field, so a paragraph without an owner (or an owner that overrides nothing) works.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoObject;
class XoParagraph;
struct XoFont;

class XoParagraphOwner {
  public:
    XoParagraphOwner() = default;
    XoParagraphOwner(const XoParagraphOwner&) = default;
    XoParagraphOwner& operator=(const XoParagraphOwner&) = default;
    virtual ~XoParagraphOwner();

    // The owner's effective font (name lent): Helvetica, 14, plain (0x55) by default.
    virtual void getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const;
    // The owner's text font while it is open (lent), else null.
    virtual XoFont* getTextFont() const;

    // Field-wide values of the paragraph attributes.
    virtual uint32_t getTextAlign() const; // 0 left, 1 center, 2 right, 3 justify
    virtual int16_t getFirstIndent() const;
    // The tab stops (lent): by default one stop at 8 spaces of the text font, 64 when closed.
    virtual void getTabStops(const uint16_t*& r_stops, uint16_t& r_count) const;
    // The tab alignments (lent; 0 left, 1 center, 2 right): none by default.
    virtual void getTabAligns(const int32_t*& r_aligns, uint16_t& r_count) const;
    virtual bool getHGrid() const;
    virtual bool getVGrid() const;
    virtual bool getDontWrap() const;
    virtual int32_t getLeftMargin() const;
    virtual XoColor getBorderColor() const;
    // The width of one space in the text font (0 when closed).
    virtual float getSpaceWidth() const;
    // What line layout reads of the field: the width lines wrap in (the text area less the
    // margins; wide enough by default never to wrap), the text direction (0 left to right, 1
    // right to left, -1 from the text), whether line heights are fixed, and the field's first
    // paragraph (null: each paragraph stands alone).
    virtual int32_t getLayoutWidth() const;
    virtual int32_t getTextDirection() const;
    virtual bool hasFixedLineHeight() const;
    virtual XoParagraph* getParagraphs() const;
    // The transform text is measured under (the stack's device transform): the identity by default.
    virtual XoGAffineTransform getDeviceTransform() const;

    // The image control an inline image source names (an id in decimal or a name), opened and
    // registered as used by the owner; null when none.
    virtual XoObject* openInlineImage(XoStringRef source);
    virtual void closeInlineImage(XoObject* image);
    // The image's width and height in pixels.
    virtual void getInlineImageSize(XoObject* image, int32_t& r_width, int32_t& r_height) const;

  protected:
    mutable uint16_t m_default_tab_stop = 64;
};

// The owner of paragraphs that have none.
XoParagraphOwner& XoParagraphOwnerDefault();
