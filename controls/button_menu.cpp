// The button's menus: finding the stack a menu names, freeing it, opening and closing, picks
// and menuHistory, the label of option menus and combo boxes, tabs, and the formatted sizes.
#include "controls/button_internal.h"
#include "controls/menu_text.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "runtime/display.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsNotHandled(uint32_t status) {
    return status == kXoMessageStatusNotHandled || status == kXoMessageStatusPassed;
}

} // namespace

bool XoButton::findMenu(bool rebuild) {
    (void)rebuild;
    if (!XoNameIsEmpty(m_menu_name) && m_menu.get() == nullptr) {
        XoStack* own = XoStack::From(getOwningStack());
        if (XoStack* menu = own != nullptr ? own->findStackByName(m_menu_name) : nullptr; menu != nullptr)
            m_menu.assign(menu);
    } else if (!XoStringIsEmpty(m_text) && isMenuStyle() && isTabbed()) {
        setTabsFromText();
    }
    return m_menu.isValid();
}

void XoButton::freeMenu(bool force) {
    (void)force;
    if (!m_menu.isValid() || hasState(kXoButtonStateMenuOpen)) {
        if (!m_menu.isValid()) m_menu.clear();
        return;
    }
    if (!XoNameIsEmpty(m_menu_name)) XoButtonAcceleratorsOfMenu(this, false);
    m_menu.clear();
}

bool XoButton::hasLiveMenu() const {
    XoObject* menu = m_menu.get();
    return menu != nullptr && menu->getOpenCount() != 0;
}

bool XoButton::openMenu(bool grab) {
    (void)grab;
    if (m_open_count == 0 || !findMenu(true)) return false;
    setState(true, kXoButtonStateArmed | kXoButtonStateMenuOpen);
    updateIcon();
    if (!Xobuttonmenuowner.isValid()) Xobuttonmenuowner.assign(this);
    m_menu_depth = ++Xobuttonmenudepth;
    Xobuttonmenuopenpoint = getMousePosition();
    redraw();
    return true;
}

void XoButton::closeMenu(bool unfocus_menu, bool disarm) {
    (void)unfocus_menu;
    if (!hasState(kXoButtonStateMenuOpen)) return;
    if (disarm) {
        setState(false, kXoButtonStateArmed);
        m_mouse_within = 0;
        updateIcon();
    }
    redraw();
    setState(false, kXoButtonStateMenuOpen | kXoButtonStateClickMode);
    if (Xobuttonmenudepth > 0) Xobuttonmenudepth--;
}

uint32_t XoButton::sendPick(XoStringRef picked, XoStringRef previous) {
    if (m_pick_handler != nullptr && m_pick_handler(this, picked, previous)) return kXoMessageStatusHandled;
    if (previous != nullptr) return sendMessageWithTwoValues(XoNAME("menuPick"), picked, previous);
    return sendMessageWithValue(XoNAME("menuPick"), picked);
}

void XoButton::menuPicked(XoStringRef picked) {
    XoObjectHandle self(this);
    uint32_t status = sendPick(picked, nullptr);
    if (self.isValid() && IsNotHandled(status))
        sendMessageWithInteger(XoNAME("mouseUp"), m_menu_mouse_button);
}

void XoButton::storeMenuHistory(uint16_t number) {
    if (m_menu_history == number) return;
    m_menu_history = number;
    signalObjectListeners(kXoPropertyIdMenuhistory);
}

void XoButton::setMenuHistory(uint16_t number) {
    if (XoStringIsEmpty(m_text)) {
        storeMenuHistory(1);
        return;
    }
    if (m_menu_mode == kXoButtonMenuPulldown || m_menu_mode == kXoButtonMenuPopup ||
        m_menu_mode == kXoButtonMenuCascade) {
        XoMenuHistoryFinder finder(number);
        XoMenuParse(m_text, finder, m_menu_mode);
        storeMenuHistory(uint16_t(std::max<uint32_t>(1, finder.getCount())));
        XoAutoRef<XoString> path;
        if (XoMenuStringOf(finder.getPath(), path.out())) {
            XoObjectHandle self(this);
            sendPick(path.get(), nullptr);
            if (!self.isValid()) return;
        }
        syncLabel();
        return;
    }
    XoStringRef* lines = nullptr;
    uint32_t count = 0;
    if (!XoMenuTextLines(m_text, lines, count)) return;
    uint16_t before = m_menu_history;
    uint16_t wanted = uint16_t(std::clamp<uint32_t>(number, 1, std::max<uint32_t>(count, 1)));
    storeMenuHistory(wanted);
    bool changed = before != wanted;
    XoObjectHandle self(this);
    if (XoNameIsEmpty(m_menu_name) && changed &&
        !(hasState(kXoObjectStatePressed) && (Xobuttonstate & 1) != 0) && count != 0) {
        XoStringRef previous = before >= 1 && before <= count ? lines[before - 1] : kXoEmptyString;
        sendPick(lines[wanted - 1], previous);
    }
    XoMenuTextLinesFree(lines, count);
    if (!self.isValid()) return;
    syncLabel();
    if (isTabbed() && m_open_count != 0) setTabsFromText();
    if (changed) redraw();
}

bool XoButton::syncLabel() {
    if (isTabbed()) {
        if (m_open_count != 0) setTabsFromText();
        return false;
    }
    if (m_menu_mode != kXoButtonMenuOption && m_menu_mode != kXoButtonMenuComboBox) return false;
    if (XoStringIsEmpty(m_text)) {
        bool had = !XoStringIsEmpty(m_label);
        XoValueRelease(m_label);
        m_label = XoValueRetainAs(kXoEmptyString);
        setFlag(false, kXoButtonFlagHasLabel);
        return had;
    }
    uint32_t offset = 0, length = 0;
    getCurrentItemRange(offset, length);
    XoAutoRef<XoString> item;
    uint32_t lines = 1;
    for (uint32_t i = 0, n = XoStringGetLength(m_text); i < n; i++)
        if (XoStringGetCharAtIndex(m_text, i) == u'\n') lines++;
    if (m_menu_history < 1 || m_menu_history > lines) {
        m_menu_history = 1;
        item.reset(XoValueRetainAs(kXoEmptyString));
    } else if (!XoStringCopySubstring(m_text, XoRangeMake(offset, length), item.out())) {
        return false;
    }
    bool changed =
        !hasFlag(kXoButtonFlagHasLabel) ||
        !XoStringIsEqualTo(m_label != nullptr ? m_label : kXoEmptyString, item.get(), kXoStringOptionsExact);
    XoValueRelease(m_label);
    m_label = item.take();
    setFlag(true, kXoButtonFlagHasLabel);
    return changed;
}

// Activation of a button with a menu by a key.

void XoButtonActivateMenu(XoButton* button, uint32_t key) {
    XoStack* menu = XoStack::From(button->getMenu());
    XoCard* card = menu != nullptr ? menu->getCurrentCard() : nullptr;
    XoButton* found = nullptr;
    if (card != nullptr) {
        uint32_t count = 0;
        card->count(kXoObjectTypeButton, kXoCardPartAll, nullptr, count, false);
        uint32_t folded = key >= 'A' && key <= 'Z' ? key + 32 : key;
        for (uint32_t i = 1; i <= count && found == nullptr; i++) {
            XoButton* item =
                XoButton::From(card->findByNumber(int32_t(i), kXoObjectTypeButton, kXoCardPartAll));
            if (item != nullptr && item->getAccelKey() == folded &&
                item->getAccelMods() == (Xomodifierstate & 7))
                found = item;
        }
    }
    if (found == nullptr) {
        if ((Xomodifierstate & kXoEventModifierAlt) != 0)
            button->sendMessageWithInteger(XoNAME("mouseDown"), button->getMenuMouseButton());
        return;
    }
    if (found->hasFlag(kXoObjectFlagDisabled)) return;
    XoStringRef text = found->getPickUsesName() && found->getName() != nullptr
                           ? XoNameGetString(found->getName())
                           : found->getEffectiveLabel();
    button->sendPick(text, nullptr);
}

void XoButtonCloseAllMenus() {
    XoButton* owner = XoButton::From(Xobuttonmenuowner.get());
    if (owner != nullptr) owner->closeMenu(true, true);
    Xobuttonmenuowner.clear();
}

// Tabs.

void XoButton::clearTabs() {
    if (m_tabs != nullptr) XoMenuTextLinesFree(m_tabs, m_tab_count);
    m_tabs = nullptr;
    m_tab_count = 0;
}

void XoButton::setTabsFromText() {
    clearTabs();
    XoMenuTextLines(m_text, m_tabs, m_tab_count);
}

uint16_t XoButton::getTabWidth(uint32_t index) const {
    XoStringRef tab = getTab(index);
    if (tab == nullptr) return 0;
    XoButtonFont font(this);
    uint32_t length = XoStringGetLength(tab);
    uint32_t start = length > 0 && XoStringGetCharAtIndex(tab, 0) == u'(' ? 1 : 0;
    int32_t width = font.widthOf(tab, start, length - start);
    if (Xolookandfeel == kXoLookAndFeelMacintosh)
        width += int32_t(2.0 * (font.ascent() + 10) / 3.0) + 7;
    else
        width += 12;
    return uint16_t(std::clamp<int32_t>(width, 0, 0xFFFF));
}

uint16_t XoButton::getTabsWidth() const {
    uint32_t total = 0;
    for (uint32_t i = 0; i < m_tab_count; i++)
        total += getTabWidth(i);
    return uint16_t(std::min<uint32_t>(total, 0xFFFF));
}

uint16_t XoButton::hitTab(int16_t start_x) const {
    XoPoint mouse = getMousePosition();
    if (mouse.x < m_rect.x || mouse.y < m_rect.y || mouse.x >= m_rect.x + m_rect.width ||
        mouse.y >= m_rect.y + m_rect.height)
        return 0xFFFF;
    int32_t right = start_x;
    for (uint32_t i = 0; i < m_tab_count; i++) {
        right += getTabWidth(i);
        if (right > mouse.x) return uint16_t(i);
    }
    return uint16_t(m_tab_count);
}

// The formatted sizes.

int16_t XoButton::getFormattedWidth() {
    if (m_open_count == 0) return 0;
    int32_t width = 0;
    if (isTabbed()) {
        width = getTabsWidth();
    } else {
        XoStringRef label = getEffectiveLabel();
        if (!XoStringIsEmpty(label)) {
            XoButtonFont font(this);
            uint32_t length = XoStringGetLength(label), start = 0;
            int32_t widest = 0;
            for (uint32_t i = 0; i <= length; i++) {
                if (i < length && XoStringGetCharAtIndex(label, i) != u'\n') continue;
                widest = std::max(widest, font.widthOf(label, start, i - start));
                start = i + 1;
            }
            width = widest + m_left_margin + m_right_margin;
        }
        if (hasFlag(kXoButtonFlagShowIcon) && m_icons != nullptr) {
            updateIcon();
            if (XoImage* icon = getShownIcon(); icon != nullptr)
                width = std::max<int32_t>(width, icon->getRect().width);
        } else if (getShape() == kXoButtonShapeCheckbox || getShape() == kXoButtonShapeRadio) {
            width += kXoButtonMarkWidth + m_left_margin;
        }
        if (isMenuStyle() && m_menu_mode == kXoButtonMenuOption) width += kXoButtonOptionArrowWidth * 3 / 2;
        if (isMenuStyle() && m_menu_mode == kXoButtonMenuCascade) width += m_rect.height;
    }
    return int16_t(std::clamp<int32_t>(width, INT16_MIN, INT16_MAX));
}

int16_t XoButton::getFormattedHeight() {
    if (m_open_count == 0) return 0;
    XoButtonFont font(this);
    int32_t height = int32_t(double(font.ascent()) + double(font.descent()) + m_top_margin + m_bottom_margin);
    if (hasFlag(kXoButtonFlagShowIcon) && m_icons != nullptr) {
        updateIcon();
        if (XoImage* icon = getShownIcon(); icon != nullptr)
            height = std::max<int32_t>(height, icon->getRect().height);
    } else if (getShape() == kXoButtonShapeCheckbox || getShape() == kXoButtonShapeRadio) {
        height = std::max<int32_t>(height, kXoButtonMarkWidth);
    } else if (isTabbed()) {
        height += 8;
    }
    return int16_t(std::clamp<int32_t>(height, INT16_MIN, INT16_MAX));
}
