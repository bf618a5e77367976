// The owner defaults.
#include "fields/paragraph_owner.h"

#include "foundation/values/name.h"
#include "rendering/engine_fonts.h"

#include <cmath>

// Answers a paragraph's questions for text that has no field: constant values for the attributes,
// no paragraphs and no inline images. Tab stops are worked out through virtual calls instead:
// getTabStops asks getSpaceWidth, which asks getTextFont and getDeviceTransform, so an owner that
// overrides only the font gets matching tab stops as well. One shared instance serves as the
// default owner.
XoParagraphOwner::~XoParagraphOwner() = default;

void XoParagraphOwner::getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const {
    r_name = XoNAME("Helvetica");
    r_size = 14;
    r_style = 0x55;
}

XoFont* XoParagraphOwner::getTextFont() const {
    return nullptr;
}

uint32_t XoParagraphOwner::getTextAlign() const {
    return 0;
}

int16_t XoParagraphOwner::getFirstIndent() const {
    return 0;
}

void XoParagraphOwner::getTabStops(const uint16_t*& r_stops, uint16_t& r_count) const {
    float space = getSpaceWidth();
    // Eight spaces rounded to the nearest unit: a space of 3.9 gives 31.2, stored as 31. The value
    // lives in the owner, so a pointer lent earlier shows the new value after a later call.
    m_default_tab_stop = space > 0 ? uint16_t(std::lround(space * 8)) : 64;
    r_stops = &m_default_tab_stop;
    r_count = 1;
}

void XoParagraphOwner::getTabAligns(const int32_t*& r_aligns, uint16_t& r_count) const {
    r_aligns = nullptr;
    r_count = 0;
}

bool XoParagraphOwner::getHGrid() const {
    return false;
}

bool XoParagraphOwner::getVGrid() const {
    return false;
}

bool XoParagraphOwner::getDontWrap() const {
    return false;
}

int32_t XoParagraphOwner::getLeftMargin() const {
    return 8;
}

XoColor XoParagraphOwner::getBorderColor() const {
    return XoColor{0, 0, 0};
}

float XoParagraphOwner::getSpaceWidth() const {
    XoFont* font = getTextFont();
    if (font == nullptr) return 0;
    return XoFontMeasureTextFloat(font, XoSTR(" "), getDeviceTransform());
}

int32_t XoParagraphOwner::getLayoutWidth() const {
    return 32767;
}

int32_t XoParagraphOwner::getTextDirection() const {
    return -1;
}

bool XoParagraphOwner::hasFixedLineHeight() const {
    return false;
}

XoParagraph* XoParagraphOwner::getParagraphs() const {
    return nullptr;
}

XoGAffineTransform XoParagraphOwner::getDeviceTransform() const {
    return XoGAffineTransformMakeIdentity();
}

XoObject* XoParagraphOwner::openInlineImage(XoStringRef) {
    return nullptr;
}

void XoParagraphOwner::closeInlineImage(XoObject*) {}

void XoParagraphOwner::getInlineImageSize(XoObject*, int32_t& r_width, int32_t& r_height) const {
    r_width = 0;
    r_height = 0;
}

XoParagraphOwner& XoParagraphOwnerDefault() {
    // Built on the first call and shared by all callers, along with its tab stop field.
    static XoParagraphOwner owner;
    return owner;
}
