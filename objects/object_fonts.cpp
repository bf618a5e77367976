// The font attributes of an object: its own font name, size and style (each present or not),
// its text height, and the effective attributes inherited from the owners with the engine's
// defaults at the end.
#include "objects/object.h"

#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/object_value_types.h"

#include <new>

namespace {

// Stores an object's own font name, size and style in one block allocated by the first setter
// call, with a bit in m_font_flags for each value that is set. A set bit implies that the block
// exists, and the block is freed with the last bit. Effective values are found by recursion: the
// owner chain fills in the results first, then each object on the way back lays its own set values
// over them. Text height is derived from the effective size, the theme comes from a separate walk
// up the owners, and alignment only moves the object's rectangle.
constexpr uint8_t kFontBits = kXoFontFlagTextFont | kXoFontFlagTextStyle | kXoFontFlagTextSize;
constexpr uint16_t kDefaultTextSize = 14;

// The attribute bits of getFontAttributes: 1 font, 2 style, 4 size (the font-flag bits).
constexpr uint32_t kMaskFont = kXoFontFlagTextFont;
constexpr uint32_t kMaskStyle = kXoFontFlagTextStyle;
constexpr uint32_t kMaskSize = kXoFontFlagTextSize;

} // namespace

// The name is handed out without a retain, so a caller that keeps it past the next font change
// must retain it.
XoNameRef XoObject::getOwnTextFont() const {
    return (m_font_flags & kXoFontFlagTextFont) != 0 && m_font_attributes != nullptr
               ? m_font_attributes->textFont
               : nullptr;
}

// 0 means not set; the setter treats size 0 as removal, so the two cannot be confused.
uint16_t XoObject::getOwnTextSize() const {
    return (m_font_flags & kXoFontFlagTextSize) != 0 && m_font_attributes != nullptr
               ? m_font_attributes->textSize
               : 0;
}

uint16_t XoObject::getOwnTextStyle() const {
    return (m_font_flags & kXoFontFlagTextStyle) != 0 && m_font_attributes != nullptr
               ? m_font_attributes->textStyle
               : 0;
}

bool XoObject::hasFontAttributes() const {
    return (m_font_flags & kFontBits) != 0;
}

void XoObject::freeFontAttributes() {
    if (m_font_attributes != nullptr) {
        XoValueRelease(m_font_attributes->textFont);
        delete m_font_attributes;
        m_font_attributes = nullptr;
    }
    // The bits are cleared even when there was no block, and the other flag bits are kept.
    m_font_flags &= static_cast<uint8_t>(~kFontBits);
}

// Changes only the attributes named in the mask. An empty name, size 0 or style 0 unsets its
// attribute, so the object inherits it again. Returns false only when the block cannot be
// allocated, with nothing changed.
bool XoObject::setFontAttributes(uint32_t mask, XoNameRef name, uint16_t size, uint16_t style) {
    if (m_font_attributes == nullptr) {
        m_font_attributes = new (std::nothrow) XoObjectFontAttributes{nullptr, 0, 0};
        if (m_font_attributes == nullptr) return false;
    }
    auto change = [&](uint8_t bit, bool present) {
        m_font_flags = static_cast<uint8_t>(present ? m_font_flags | bit : m_font_flags & ~bit);
    };
    if ((mask & kMaskFont) != 0) {
        bool present = name != nullptr && !XoNameIsEmpty(name);
        // The new name is retained before the old one is released, so passing the name already
        // held cannot free it in between.
        XoNameRef held = present ? XoValueRetainAs(name) : nullptr;
        XoValueRelease(m_font_attributes->textFont);
        m_font_attributes->textFont = held;
        change(kXoFontFlagTextFont, present);
    }
    if ((mask & kMaskSize) != 0) {
        m_font_attributes->textSize = size;
        change(kXoFontFlagTextSize, size != 0);
    }
    if ((mask & kMaskStyle) != 0) {
        m_font_attributes->textStyle = style;
        change(kXoFontFlagTextStyle, style != 0);
    }
    // Unsetting the last attribute, or a call that sets nothing on an object without fonts, must
    // not leave an empty block behind.
    if (!hasFontAttributes()) freeFontAttributes();
    return true;
}

// Fills all three results and returns the bits that this object or an owner consulted on the way
// sets; a bit left at 0 means that value is the engine's default.
uint32_t XoObject::getFontAttributes(XoNameRef& r_name, uint16_t& r_size, uint16_t& r_style) const {
    uint32_t own = m_font_flags & kFontBits;
    // With all three set there is nothing to inherit, so the owners are not asked.
    if (own == kFontBits) {
        r_name = m_font_attributes->textFont;
        r_size = m_font_attributes->textSize;
        r_style = m_font_attributes->textStyle;
        return own;
    }
    uint32_t mask = 0;
    const XoObject* owner = getParent();
    // An object without an owner inherits from the default stack, unless it is the root. The test
    // against this below stops the default stack from asking itself forever.
    if (owner == nullptr && !isRoot()) owner = Xodefaultstack.get();
    if (!isRoot() && owner != nullptr && owner != this) {
        mask = owner->getFontAttributes(r_name, r_size, r_style);
    } else {
        // No native theme font on this platform: the engine's defaults.
        r_name = XoNAME("Helvetica");
        r_size = kDefaultTextSize;
        r_style = kXoTextStylePlain;
    }
    // Own values go on last so that they win. With an owner giving size 18 and a style, an object
    // that sets only size 24 ends with 24 and the owner's style.
    if ((own & kMaskFont) != 0) r_name = m_font_attributes->textFont;
    if ((own & kMaskSize) != 0) r_size = m_font_attributes->textSize;
    if ((own & kMaskStyle) != 0) r_style = m_font_attributes->textStyle;
    return mask | own;
}

uint16_t XoObject::getEffectiveTextSize() const {
    XoNameRef name = nullptr;
    uint16_t size = 0;
    uint16_t style = 0;
    getFontAttributes(name, size, style);
    return size;
}

uint16_t XoObject::getEffectiveTextStyle() const {
    XoNameRef name = nullptr;
    uint16_t size = 0;
    uint16_t style = 0;
    getFontAttributes(name, size, style);
    return style;
}

// An own height wins; an owner's height is not consulted. Otherwise it is four thirds of the
// effective size, rounded down: size 14 gives 56 / 3 = 18.
uint16_t XoObject::getEffectiveTextHeight() const {
    if (m_text_height != 0) return m_text_height;
    return static_cast<uint16_t>(uint32_t{getEffectiveTextSize()} * 4 / 3);
}

// The nearest non-zero theme up the owners, else 1. Unlike the fonts, this walk does not turn to
// the default stack.
uint32_t XoObject::getEffectiveTheme() const {
    for (const XoObject* object = this; object != nullptr; object = object->getParent())
        if (object->m_theme != 0) return object->m_theme;
    return 1;
}

// Moves the object against another rectangle without resizing it. Modes 1 to 5 place it left of
// the target, on its left edge, centred, on its right edge or right of it; 6 to 10 do the same
// from top to bottom. Other values leave that axis alone. For width 40 against x 100 and width
// 100, modes 1 to 5 give x 60, 100, 130, 160 and 200.
void XoObject::alignRect(const XoRectangle& to, uint32_t horizontal_mode, uint32_t vertical_mode) {
    XoRectangle rect = m_rect;
    int32_t width = rect.width;
    int32_t height = rect.height;
    switch (horizontal_mode) {
    case 1:
        rect.x = static_cast<int16_t>(to.x - width);
        break;
    case 2:
        rect.x = to.x;
        break;
    case 3:
        rect.x = static_cast<int16_t>(to.x - (width - to.width) / 2);
        break;
    case 4:
        rect.x = static_cast<int16_t>(to.x + to.width - width);
        break;
    case 5:
        rect.x = static_cast<int16_t>(to.x + to.width);
        break;
    default:
        break;
    }
    switch (vertical_mode) {
    case 6:
        rect.y = static_cast<int16_t>(to.y - height);
        break;
    case 7:
        rect.y = to.y;
        break;
    case 8:
        rect.y = static_cast<int16_t>(to.y - (height - to.height) / 2);
        break;
    case 9:
        rect.y = static_cast<int16_t>(to.y + to.height - height);
        break;
    case 10:
        rect.y = static_cast<int16_t>(to.y + to.height);
        break;
    default:
        break;
    }
    setRectAndGeometry(rect);
}
