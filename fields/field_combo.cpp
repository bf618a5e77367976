// Fields made for buttons: the entry field of a combo box (an editable one-line field inside the
// button, showing the button's text) and the list of a popup menu (a locked, scrolling list
// field whose lines are the menu's items and whose line under the pointer is hilited).
#include "fields/field.h"

#include "objects/object_drawing.h"
#include "rendering/engine_fonts.h"

namespace {

constexpr uint32_t kWindowFlags = kXoObjectFlagShowBorder | kXoObjectFlagOpaque | kXoObjectFlagThreeD |
                                  kXoObjectFlagVisible | kXoObjectFlagTraversalOn;

} // namespace

bool XoField::makeComboEntry(XoObject* button, XoStringRef text) {
    if (button == nullptr) return false;
    setParent(button);
    setIdValue(button->getId());
    setNameValue(button->getName());
    m_border_width = 0;
    if (Xolookandfeel == kXoLookAndFeelWindows95) {
        XoNameRef name = nullptr;
        uint16_t size = 0, style = 0;
        button->getFontAttributes(name, size, style);
        float ascent = 0;
        XoFont* font = nullptr;
        if (XoFontCreate(name, XoFontStyleFromTextStyle(style), size, font)) {
            ascent = XoFontGetAscent(font);
            XoFontRelease(font);
        }
        m_top_margin = ascent < 11 ? 9 : 5;
        m_left_margin = 4;
    } else {
        m_top_margin = 6;
    }
    m_flags = kWindowFlags | kXoFieldFlagAutoTab | kXoFieldFlagDontWrap | kXoFieldFlagFixedLineHeight |
              kXoFieldFlagSharedText;
    return setText(0, text, false);
}

bool XoField::makeMenuList(XoStringRef text, uint16_t text_height, bool scrollbar) {
    m_flags = kWindowFlags | kXoFieldFlagDontWrap | kXoFieldFlagFixedLineHeight | kXoFieldFlagLockText |
              kXoFieldFlagSharedText | kXoFieldFlagListBehavior | kXoFieldFlagAutoArm;
    XoObject::m_text_height = text_height;
    m_top_margin = m_bottom_margin = 6;
    m_border_width = 0;
    m_popup_menu = true;
    if (scrollbar) setShowScrollbar(false, true);
    return setText(0, text, false);
}
