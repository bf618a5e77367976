// The button's menus: finding the stack a menu names, freeing it, opening and closing, picks
// and menuHistory, the label of option menus and combo boxes, tabs, and the formatted sizes.
#include "controls/button_internal.h"
#include "controls/menu_text.h"

#include "fields/field.h"
#include "fields/field_key_bindings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "images/image.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "platform/windows/system_interface.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/parse/property_ids.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool IsNotHandled(uint32_t status) {
    return status == kXoMessageStatusNotHandled || status == kXoMessageStatusPassed;
}

// The rectangle of a control in global coordinates (its stack's window origin plus its own).
XoRectangle GlobalRect(XoButton* button) {
    XoRectangle rect = button->getRect();
    if (XoStack* stack = XoStack::From(button->getOwningStack()); stack != nullptr) {
        rect.x = int16_t(rect.x + stack->getRect().x);
        rect.y = int16_t(rect.y + stack->getRect().y);
    }
    return rect;
}

// The item buttons of a menu stack's card in line order.
std::vector<XoButton*> ItemsOf(XoStack* menu) {
    std::vector<XoButton*> items;
    XoCard* card = menu != nullptr ? menu->getCurrentCard() : nullptr;
    if (card == nullptr) return items;
    uint32_t count = 0;
    card->count(kXoObjectTypeButton, kXoCardPartAll, nullptr, count, false);
    for (uint32_t i = 1; i <= count; i++)
        if (XoButton* item =
                XoButton::From(card->findByNumber(int32_t(i), kXoObjectTypeButton, kXoCardPartAll)))
            items.push_back(item);
    return items;
}

// What a pick of the item reports: its name when the menu's picks use names, else its label.
XoStringRef PickTextOf(XoButton* item) {
    if (item->getPickUsesName() && item->getName() != nullptr && !XoNameIsEmpty(item->getName()))
        return XoNameGetString(item->getName());
    return item->getEffectiveLabel();
}

} // namespace

bool XoButton::findMenu(bool rebuild) {
    if (m_menu.isValid()) return true;
    m_menu.clear();
    if (!XoNameIsEmpty(m_menu_name)) {
        XoStack* own = XoStack::From(getOwningStack());
        if (XoStack* menu = own != nullptr ? own->findStackByName(m_menu_name) : nullptr; menu != nullptr) {
            m_menu.assign(menu);
            // Its picks come back to the button that uses it.
            XoButtonMenuSetOwner(menu, this);
        }
        return m_menu.isValid();
    }
    if (XoStringIsEmpty(m_text) || !isMenuStyle()) return false;
    if (isTabbed()) {
        setTabsFromText();
        return false;
    }
    if (!rebuild || m_menu_item_kind != kXoButtonItemNone) return false;
    if (XoButtonUsesListMenu(this))
        XoButtonBuildListMenu(this);
    else
        XoButtonBuildMenu(this);
    return m_menu.isValid();
}

void XoButton::freeMenu(bool force) {
    if (!m_menu.isValid()) {
        m_menu.clear();
        return;
    }
    if (hasState(kXoButtonStateMenuOpen)) return;
    XoStack* menu = XoStack::From(m_menu.get());
    if (!XoNameIsEmpty(m_menu_name)) {
        XoButtonAcceleratorsOfMenu(this, false);
        m_menu.clear();
        return;
    }
    if (XoStringIsEmpty(m_text) && !force) return;
    XoButtonAcceleratorRemove(this, nullptr, nullptr);
    m_menu.clear();
    XoButtonMenuDestroy(menu);
    // The button's own accelerator stays.
    if (m_open_count != 0) installAccelerator(getOwningStack());
}

bool XoButton::openMenu(bool grab) {
    if (m_open_count == 0 || !findMenu(true)) return false;
    // A stack named as the menu of several buttons answers the one that opened it.
    if (!XoNameIsEmpty(m_menu_name))
        if (XoStack* named = XoStack::From(m_menu.get()); named != nullptr) XoButtonMenuSetOwner(named, this);
    setState(true, kXoButtonStateArmed | kXoButtonStateMenuOpen);
    updateIcon();
    if (!Xobuttonmenuowner.isValid()) Xobuttonmenuowner.assign(this);
    m_menu_depth = ++Xobuttonmenudepth;
    Xobuttonmenuopenpoint = getMousePosition();
    // The menu takes every press, release, move and key: the pointer and the keyboard are grabbed
    // for the window of the stack it belongs to, and the dispatcher hands the input to the
    // button. A cascade that follows the pointer lives under its top menu's grab.
    if (grab && !(hasFlag(kXoButtonFlagAutoArm) && m_menu_mode == kXoButtonMenuCascade)) {
        XoStack* belongs = m_menu_mode == kXoButtonMenuPopup ? XoStack::From(Xodefaultstack.get())
                                                             : XoStack::From(getOwningStack());
        if (belongs == nullptr) belongs = XoStack::From(getOwningStack());
        if (Xoscreen != nullptr && belongs != nullptr) Xoscreen->grabPointer(belongs);
        if (Xodispatcher != nullptr) Xodispatcher->setMenuObject(this);
    }
    if (XoStack* menu = XoStack::From(m_menu.get()); menu != nullptr) {
        // The menu opens against the button's rectangle on the screen (the stack places it by its
        // mode and keeps it on the working area); a popup opens at the pointer.
        XoRectangle reference = GlobalRect(this);
        uint32_t position = 0;
        switch (m_menu_mode) {
        case kXoButtonMenuPopup: {
            XoStack* own = XoStack::From(getOwningStack());
            XoPoint mouse = getMousePosition();
            reference = {int16_t((own != nullptr ? own->getRect().x : 0) + mouse.x),
                         int16_t((own != nullptr ? own->getRect().y : 0) + mouse.y), menu->getRect().width,
                         menu->getRect().height};
            position = 1;
            break;
        }
        case kXoButtonMenuOption: {
            if (XoButtonUsesListMenu(this)) break;
            // The current item lies over the part of the button right of its label.
            reference.x = int16_t(reference.x + m_label_width);
            reference.width = uint16_t(std::max<int32_t>(0, reference.width - m_label_width));
            menu->setMenuItemOffset(m_menu_history, int16_t(reference.height / 2));
            XoRectangle rect = menu->getRect();
            if (rect.width < reference.width) {
                rect.width = reference.width;
                menu->setRectAndGeometry(rect);
            }
            for (XoButton* item : ItemsOf(menu)) {
                XoRectangle r = item->getRect();
                r.width = uint16_t(std::max<int32_t>(r.width, rect.width - 2 * r.x));
                item->setRectAndGeometry(r);
            }
            break;
        }
        default:
            break;
        }
        if (XoCard* card = menu->getCurrentCard(); card != nullptr)
            card->setSize(menu->getRect().width, menu->getRect().height);
        uint32_t mode =
            m_menu_mode >= kXoButtonMenuPulldown ? uint32_t(m_menu_mode) : uint32_t(kXoButtonMenuPulldown);
        XoObjectHandle self(this);
        menu->openRect(reference, mode, nullptr, position, 0);
        if (!self.isValid()) return false;
        if (XoButtonUsesListMenu(this)) {
            XoButtonShowListMenuHistory(this);
        } else if (m_menu_mode == kXoButtonMenuOption) {
            std::vector<XoButton*> items = ItemsOf(menu);
            for (uint32_t i = 0; i < items.size(); i++)
                items[i]->setArmedShown(i + 1 == m_menu_history);
        } else if ((Xobuttonstate & 7) == 0) {
            // Opened without a mouse button down (by a key or a click): the keyboard starts at
            // the first item.
            moveMenuFocus(1);
        }
    }
    redraw();
    return true;
}

void XoButton::closeMenu(bool unfocus_menu, bool disarm) {
    // A stack popped up as this button's menu ("go ... as popup", "popup stack") is the object's.
    if (hasState(kXoObjectStateMenuPopped)) XoObject::closeMenu(unfocus_menu, disarm);
    if (!hasState(kXoButtonStateMenuOpen)) return;
    if (!(hasFlag(kXoButtonFlagAutoArm) && m_menu_mode == kXoButtonMenuCascade)) {
        if (Xoscreen != nullptr) Xoscreen->releasePointer();
        if (Xodispatcher != nullptr && Xodispatcher->getMenuObject() == this) Xodispatcher->clearMenuObject();
    }
    if (disarm) {
        setState(false, kXoButtonStateArmed);
        m_mouse_within = 0;
        updateIcon();
    }
    redraw();
    if (XoStack* menu = XoStack::From(m_menu.get()); menu != nullptr) {
        for (XoButton* item : ItemsOf(menu)) {
            if (item->hasState(kXoButtonStateMenuOpen)) item->closeMenu(unfocus_menu, disarm);
            item->setArmedShown(false);
        }
        if (menu->isOpen()) menu->close();
    }
    setState(false, kXoButtonStateMenuOpen | kXoButtonStateClickMode);
    if (Xobuttonmenudepth > 0) Xobuttonmenudepth--;
}

// The item under a point of the button's stack, looked for in the open menus of the chain from
// the deepest up; null when the point lies outside them all. With `over_menu` it says whether
// the point lies over any of the menus.
XoButton* XoButton::itemAt(XoPoint point, bool& r_over_menu) {
    r_over_menu = false;
    XoStack* menu = XoStack::From(m_menu.get());
    if (menu == nullptr || !hasState(kXoButtonStateMenuOpen)) return nullptr;
    std::vector<XoButton*> items = ItemsOf(menu);
    for (XoButton* item : items)
        if (item->hasState(kXoButtonStateMenuOpen)) {
            // A point in this button's stack, seen from the cascade item's stack.
            XoStack* own = XoStack::From(getOwningStack());
            XoPoint global = {int16_t(point.x + (own != nullptr ? own->getRect().x : 0)),
                              int16_t(point.y + (own != nullptr ? own->getRect().y : 0))};
            XoPoint inner = {int16_t(global.x - menu->getRect().x), int16_t(global.y - menu->getRect().y)};
            if (XoButton* deeper = item->itemAt(inner, r_over_menu); deeper != nullptr || r_over_menu)
                return deeper;
        }
    XoStack* own = XoStack::From(getOwningStack());
    int32_t gx = point.x + (own != nullptr ? own->getRect().x : 0);
    int32_t gy = point.y + (own != nullptr ? own->getRect().y : 0);
    XoRectangle area = menu->getRect();
    if (gx < area.x || gy < area.y || gx >= area.x + area.width || gy >= area.y + area.height) return nullptr;
    r_over_menu = true;
    XoPoint local = {int16_t(gx - area.x), int16_t(gy - area.y)};
    for (XoButton* item : items) {
        XoRectangle r = item->getRect();
        if (local.x >= r.x && local.y >= r.y && local.x < r.x + r.width && local.y < r.y + r.height)
            return item;
    }
    return nullptr;
}

// The item the pointer is over shows armed; a cascade item opens its submenu.
void XoButton::trackMenu(XoPoint point) {
    if (XoButtonUsesListMenu(this)) {
        XoButtonTrackListMenu(this, point);
        return;
    }
    bool over = false;
    XoButton* under = itemAt(point, over);
    XoStack* menu = XoStack::From(m_menu.get());
    if (menu == nullptr) return;
    // On the arrows of a menu taller than the screen it scrolls, and no item is under the pointer.
    XoStack* own = XoStack::From(getOwningStack());
    XoPoint local = {int16_t(point.x + (own != nullptr ? own->getRect().x : 0) - menu->getRect().x),
                     int16_t(point.y + (own != nullptr ? own->getRect().y : 0) - menu->getRect().y)};
    if (menu->trackMenuScroll(local.x, local.y) && under != nullptr && under->getOwningStack() == menu)
        under = nullptr;
    for (XoButton* item : ItemsOf(menu)) {
        bool chain = item == under || (item->hasState(kXoButtonStateMenuOpen) && under != nullptr &&
                                       XoButtonMenuOwnerOf(under->getOwningStack()) != this);
        if (item->hasState(kXoButtonStateMenuOpen)) {
            if (!chain)
                item->closeMenu(false, true);
            else
                item->trackMenu(local); // in the stack of the cascade item: this menu's
        }
        bool armed = item == under && item->getMenuItemKind() != kXoButtonItemSeparator &&
                     !item->hasFlag(kXoObjectFlagDisabled);
        item->setArmedShown(armed);
        if (armed && item->isMenuStyle() && item->getMenuMode() == kXoButtonMenuCascade &&
            !item->hasState(kXoButtonStateMenuOpen))
            item->openMenu(false);
    }
}

// The keyboard inside open menus.

namespace {

// Every button of a menu but a separator is an item (a stack named as a menu holds plain buttons).
bool Choosable(XoButton* item) {
    return item->getMenuItemKind() != kXoButtonItemSeparator && !item->hasFlag(kXoObjectFlagDisabled) &&
           item->hasFlag(kXoObjectFlagVisible);
}

bool IsCascadeItem(XoButton* item) {
    return item->isMenuStyle() && item->getMenuMode() == kXoButtonMenuCascade;
}

uint32_t Lower(uint32_t c) {
    return c >= 'A' && c <= 'Z' ? c + 32 : c;
}

} // namespace

XoButton* XoButton::getMenuFocus() const {
    if (!hasState(kXoButtonStateMenuOpen)) return nullptr;
    for (XoButton* item : ItemsOf(XoStack::From(m_menu.get())))
        if (item->hasState(kXoButtonStateArmed) && item->getMenuItemKind() != kXoButtonItemSeparator)
            return item;
    return nullptr;
}

XoButton* XoButton::getDeepestMenu() {
    XoButton* owner = this;
    for (uint32_t depth = 0; depth < 32; depth++) {
        XoButton* next = nullptr;
        for (XoButton* item : ItemsOf(XoStack::From(owner->m_menu.get())))
            if (item->hasState(kXoButtonStateMenuOpen)) next = item;
        if (next == nullptr) break;
        owner = next;
    }
    return owner;
}

XoButton* XoButton::moveMenuFocus(int32_t step) {
    std::vector<XoButton*> items = ItemsOf(XoStack::From(m_menu.get()));
    auto count = int32_t(items.size());
    int32_t current = -1;
    for (int32_t i = 0; i < count; i++)
        if (items[size_t(i)]->hasState(kXoButtonStateArmed)) current = i;
    XoButton* found = nullptr;
    for (int32_t n = 1; n <= count && found == nullptr; n++) {
        int32_t i =
            current < 0 ? (step > 0 ? n - 1 : count - n) : ((current + step * n) % count + count) % count;
        if (Choosable(items[size_t(i)])) found = items[size_t(i)];
    }
    if (found == nullptr) return nullptr;
    for (XoButton* item : items) {
        if (item != found && item->hasState(kXoButtonStateMenuOpen)) item->closeMenu(false, true);
        item->setArmedShown(item == found);
    }
    return found;
}

XoButton* XoButton::neighbourPulldown(int32_t step) {
    std::vector<XoButton*> bar;
    XoButtonForEachSibling(this, [&](XoButton* other) {
        if (other == this || (other->isMenuStyle() && other->getMenuMode() == kXoButtonMenuPulldown &&
                              other->getMenuMouseButton() == m_menu_mouse_button && other->isVisible(false) &&
                              !other->hasFlag(kXoObjectFlagDisabled)))
            bar.push_back(other);
    });
    // The walk goes from the top layer down: the bar runs the other way.
    std::reverse(bar.begin(), bar.end());
    auto count = int32_t(bar.size());
    for (int32_t i = 0; i < count; i++)
        if (bar[size_t(i)] == this)
            return count > 1 ? bar[size_t(((i + step) % count + count) % count)] : nullptr;
    return nullptr;
}

void XoButton::switchMenuTo(XoButton* other) {
    XoObjectHandle held(other);
    bool pressed = (Xobuttonstate & 7) != 0;
    closeMenu(true, true);
    if (Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
    if (!held.isValid()) return;
    XoRedrawLockScreen();
    if (pressed) other->setState(true, kXoObjectStatePressed);
    other->sendMessageWithInteger(XoNAME("mouseDown"), other->getMenuMouseButton());
    XoRedrawUnlockScreen();
    if (held.isValid() && other->findMenu(true) && other->openMenu(true))
        Xobuttonmenuopentime = XoSystemGetCurrentTime() * 1000.0;
}

bool XoButton::handleMenuKey(uint32_t key) {
    XoObjectHandle self(this);
    // The wheel of a list menu is its list field's.
    if (key >= kXoKeyWheelDown && key <= kXoKeyWheelLeft && XoButtonUsesListMenu(this)) {
        if (XoField* list = XoButtonMenuList(this); list != nullptr) list->handleKeyDown(kXoEmptyString, key);
        return true;
    }
    if (XoButtonUsesListMenu(this) && XoButtonListMenuKey(this, key)) {
        if (self.isValid() && Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
        return true;
    }
    XoButton* deepest = getDeepestMenu();
    XoButton* focus = deepest->getMenuFocus();
    // A cascade item with the focus opens its submenu, whose first item takes the focus.
    auto enter = [](XoButton* item) {
        if (!IsCascadeItem(item) || !item->findMenu(true)) return false;
        if (!item->hasState(kXoButtonStateMenuOpen)) item->openMenu(false);
        if (item->getMenuFocus() == nullptr) item->moveMenuFocus(1);
        return true;
    };
    auto finish = [&]() {
        if (!self.isValid()) return;
        setState(false, kXoButtonStateCascadePicked);
        if (Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
    };
    switch (key) {
    case ' ':
    case kXoKeyReturn:
    case kXoKeyKeypadEnter:
        if (focus != nullptr && enter(focus)) return true;
        if (focus != nullptr && Choosable(focus)) {
            pickItem(focus);
        } else {
            closeMenu(true, true);
            if (self.isValid()) sendMessageWithInteger(XoNAME("mouseRelease"), m_menu_mouse_button);
        }
        finish();
        return true;
    case kXoKeyEscape:
        closeMenu(true, true);
        finish();
        return true;
    case kXoKeyUp:
    case kXoKeyDown:
        // The item the keyboard moves to comes into view in a menu taller than the screen.
        if (XoButton* moved = deepest->moveMenuFocus(key == kXoKeyDown ? 1 : -1); moved != nullptr)
            if (XoStack* level = XoStack::From(deepest->getMenu()); level != nullptr)
                level->keepMenuItemVisible(moved);
        return true;
    case kXoKeyWheelDown:
    case kXoKeyWheelUp:
    case kXoKeyWheelRight:
    case kXoKeyWheelLeft:
        // The wheel scrolls the deepest menu; the item now under the pointer follows it.
        if (XoStack* level = XoStack::From(deepest->getMenu());
            level != nullptr && level->scrollMenuByWheel(key) && self.isValid())
            trackMenu(getMousePosition());
        return true;
    case kXoKeyRight:
    case kXoKeyLeft:
    case kXoKeyTab:
        // The open menus take the key first: into a cascade, or out of one.
        if (key == kXoKeyRight && focus != nullptr && enter(focus)) return true;
        if (key == kXoKeyLeft && deepest != this) {
            deepest->closeMenu(true, false);
            return true;
        }
        if (m_menu_mode == kXoButtonMenuCascade) {
            closeMenu(true, key != kXoKeyLeft);
            return key == kXoKeyLeft;
        }
        if (m_menu_mode == kXoButtonMenuPulldown) {
            if (XoButton* other = neighbourPulldown(key == kXoKeyLeft ? -1 : 1); other != nullptr)
                switchMenuTo(other);
            return true;
        }
        return false;
    default:
        break;
    }
    // The items' mnemonics in the deepest open menu.
    if (key != 0 && key <= 0xFFFF)
        for (XoButton* item : ItemsOf(XoStack::From(deepest->getMenu()))) {
            uint8_t mnemonic = item->getMnemonic();
            XoStringRef label = item->getEffectiveLabel();
            if (mnemonic == 0 || !Choosable(item) || XoStringGetLength(label) < mnemonic ||
                Lower(XoStringGetCharAtIndex(label, mnemonic - 1u)) != Lower(key))
                continue;
            if (IsCascadeItem(item)) {
                for (XoButton* other : ItemsOf(XoStack::From(deepest->getMenu())))
                    other->setArmedShown(other == item);
                enter(item);
                return true;
            }
            pickItem(item);
            finish();
            return true;
        }
    // With Alt another menu button's mnemonic takes the menu over.
    if ((Xomodifierstate & kXoEventModifierAlt) != 0 && key != 0 && key <= 0xFFFF) {
        XoStack* own = XoStack::From(getOwningStack());
        XoButton* other = XoButton::From(own != nullptr ? own->findMnemonic(key) : nullptr);
        if (other != nullptr && other != this && other->isVisible(false) &&
            !other->hasFlag(kXoObjectFlagDisabled) && other->findMenu(true))
            switchMenuTo(other);
    }
    return true;
}

namespace {

// The number of the item in its menu (1-based, separators counted).
uint16_t ItemNumber(XoButton* item) {
    std::vector<XoButton*> items = ItemsOf(XoStack::From(item->getOwningStack()));
    for (uint32_t i = 0; i < items.size(); i++)
        if (items[i] == item) return uint16_t(i + 1);
    return 0;
}

} // namespace

// A pick of an item: the menu closes, an option menu takes the item as its label, and the pick
// goes to the button at the top of the chain with the path of the cascades it passed.
void XoButton::pickItem(XoButton* item) {
    if (item == nullptr || item->hasFlag(kXoObjectFlagDisabled) ||
        item->getMenuItemKind() == kXoButtonItemSeparator)
        return;
    XoObjectHandle self(this);
    XoAutoRef<XoString> picked(XoValueRetainAs(PickTextOf(item)));
    XoButton* receiver = XoButtonMenuOwnerOf(item->getOwningStack());
    if (receiver == nullptr) return;
    if (receiver == this) storeMenuHistory(ItemNumber(item));
    closeMenu(true, true);
    if (!self.isValid()) return;
    // A button of a stack named as the menu hears the release as a click first.
    if (item->getMenuItemKind() == kXoButtonItemNone) {
        XoObjectHandle held(item);
        item->sendMessageWithInteger(XoNAME("mouseUp"), 1);
        if (!self.isValid() || !held.isValid()) return;
    }
    if (receiver == this && (m_menu_mode == kXoButtonMenuOption || m_menu_mode == kXoButtonMenuComboBox)) {
        setLabel(item->getEffectiveLabel());
        redraw();
    }
    receiver->menuPicked(picked.get());
}

uint32_t XoButton::sendPick(XoStringRef picked, XoStringRef previous) {
    if (m_pick_handler != nullptr && m_pick_handler(this, picked, previous)) return kXoMessageStatusHandled;
    if (previous != nullptr) return sendMessageWithTwoValues(XoNAME("menuPick"), picked, previous);
    return sendMessageWithValue(XoNAME("menuPick"), picked);
}

void XoButton::menuPicked(XoStringRef picked) {
    XoObjectHandle self(this);
    if (XoStringIsEmpty(m_text) && XoNameIsEmpty(m_menu_name) && m_menu_item_kind == kXoButtonItemMenu) {
        // A cascade item of a built menu: the path grows by each cascade up to the top button.
        XoAutoRef<XoString> path(XoValueRetainAs(picked));
        XoButton* top = this;
        while (top != nullptr && top->m_menu_item_kind == kXoButtonItemMenu &&
               top->getMenuMode() == kXoButtonMenuCascade && XoStringIsEmpty(top->m_text)) {
            XoAutoRef<XoString> longer;
            if (!XoStringFormat(longer.out(), "%@|%@", PickTextOf(top), path.get())) return;
            path.reset(longer.take());
            XoButton* above = XoButtonMenuOwnerOf(top->getOwningStack());
            if (above == nullptr) break;
            above->setState(true, kXoButtonStateCascadePicked);
            top = above;
        }
        if (top == nullptr || top == this) return;
        if (top->m_pick_handler != nullptr && top->m_pick_handler(top, path.get(), nullptr)) return;
        top->closeMenu(true, true);
        if (Xoscreen != nullptr) Xoscreen->addMessage(top, XoNAME("menuPick"), path.get(), nullptr);
        return;
    }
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
        XoButtonShowInEntryField(this, kXoEmptyString);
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
    XoButtonShowInEntryField(this, m_label);
    return changed;
}

void XoButton::setMenuValue(XoObject* menu) {
    if (menu == nullptr)
        m_menu.clear();
    else
        m_menu.assign(menu);
}

void XoButton::setArmedShown(bool armed) {
    if (changeState(armed, kXoButtonStateArmed)) redraw();
}

void XoButton::setPickUsesName(bool flag) {
    m_pick_uses_name = flag;
    if (!XoNameIsEmpty(m_menu_name)) return;
    for (XoButton* item : ItemsOf(XoStack::From(m_menu.get()))) {
        item->setPickUsesNameValue(flag);
        if (item->getMenu() != nullptr) item->setPickUsesName(flag);
    }
}

// Activation of a button with a menu by a key.

void XoButtonActivateMenu(XoButton* button, uint32_t key) {
    // The item of the key in the menu or its cascades ("Recent|One").
    XoStack* menu = XoStack::From(button->getMenu());
    XoAutoRef<XoString> path;
    bool disabled = false;
    uint32_t folded = key >= 'A' && key <= 'Z' ? key + 32 : key;
    uint32_t modifiers = Xomodifierstate;
    Xomodifierstate &= 7;
    bool found = menu != nullptr && menu->findMenuItemByAccelerator(folded, path.out(), disabled) &&
                 !XoStringIsEmpty(path.get());
    Xomodifierstate = modifiers;
    if (!found) {
        // With Alt (a mnemonic) the menu opens.
        if ((Xomodifierstate & kXoEventModifierAlt) == 0) return;
        XoObjectHandle held(button);
        button->sendMessageWithInteger(XoNAME("mouseDown"), button->getMenuMouseButton());
        if (held.isValid() && !button->hasState(kXoButtonStateMenuOpen) && button->openMenu(true))
            Xobuttonmenuopentime = XoSystemGetCurrentTime() * 1000.0;
        return;
    }
    if (!disabled) button->sendPick(path.get(), nullptr);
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
