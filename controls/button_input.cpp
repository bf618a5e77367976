// The button's input: the keyboard focus and the transient margin, keys with and without an open
// menu, and the mouse (press, release, move, leave, double clicks) with the hilite each changes
// and the messages each sends.
#include "controls/button_internal.h"

#include "fields/field.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <cstdlib>

namespace {

bool IsMacLook() {
    return Xolookandfeel == kXoLookAndFeelMacintosh;
}

bool IsMotifLook() {
    return Xolookandfeel == kXoLookAndFeelMotif;
}

// A button without an owning stack counts as being under the browse tool, so input handling still
// has a tool to go by.
uint32_t ToolOf(XoButton* button) {
    XoStack* stack = XoStack::From(button->getOwningStack());
    return stack != nullptr ? stack->getTool(button) : uint32_t(kXoToolBrowse);
}

// The right and bottom edges are outside: with x 10 and width 20, points 10 to 29 are in and 30 is
// not. An empty rectangle contains no point.
bool Inside(const XoRectangle& rect, XoPoint point) {
    return point.x >= rect.x && point.y >= rect.y && point.x < rect.x + rect.width &&
           point.y < rect.y + rect.height;
}

// Mouse buttons count from 1 and bits from 0, so button 3 tests the mask 4. The range check comes
// first because a shift by a negative count or by 32 and more is undefined; 0 and numbers past 32
// read as not held.
bool MouseButtonDown(uint16_t button) {
    return button >= 1 && button <= 32 && (Xobuttonstate & (1u << (button - 1))) != 0;
}

bool IsCheckOrRadio(const XoButton* button) {
    return button->getShape() == kXoButtonShapeCheckbox || button->getShape() == kXoButtonShapeRadio;
}

} // namespace

// Focus.

void XoButton::focusIn() {
    // Under the Macintosh look a button takes the keyboard only if it is shown as default, arms
    // itself or has an entry field. focusNext applies the same test, so the two must change
    // together.
    if (IsMacLook() && !hasState(kXoButtonStateShownDefault) && !hasFlag(kXoButtonFlagAutoArm) &&
        !XoButtonHasEntryField(this))
        return;
    // A button that already has the focus stops here, so a repeated call neither moves the default
    // look again nor sends a second message.
    if (!hasFlag(kXoObjectFlagTraversalOn) || hasState(kXoObjectStateFocused)) return;
    setState(true, kXoButtonStateArmed | kXoObjectStateFocused);
    updateIcon();
    if (m_entry_field != nullptr) m_entry_field->focusIn();
    // The default look follows the focus, but only on a card that already has a default button.
    // The old holder gives the look up before this button is recorded, and when the holder is this
    // button only its state is set.
    if (getShape() == kXoButtonShapeStandard && hasFlag(kXoObjectFlagShowBorder)) {
        XoCard* card = XoCard::From(getOwningCard());
        if (card != nullptr && card->getDefaultButton() != nullptr) {
            if (XoButton* old = XoButton::From(card->getDefaultButton()); old != nullptr && old != this)
                old->setShownAsDefault(false);
            card->setDefaultButton(this);
            setState(true, kXoButtonStateShownDefault);
        }
    }
    if (!isTabbed()) redraw();
    // Sent last, so that a handler sees the finished focus state and no member is touched after
    // script has run.
    sendMessage(XoNAME("focusIn"), nullptr);
}

// Only answers whether the button would accept the focus; focusIn does the taking. A hidden,
// disabled or already focused button declines, so the search can go on to another object.
bool XoButton::focusNext() {
    if (IsMacLook() && !hasState(kXoButtonStateShownDefault) && !hasFlag(kXoButtonFlagAutoArm) &&
        !XoButtonHasEntryField(this))
        return false;
    if (!isVisible(false)) return false;
    return hasFlag(kXoObjectFlagTraversalOn) && !hasState(kXoObjectStateFocused) &&
           !hasFlag(kXoObjectFlagDisabled);
}

// The button is a single stop in the focus order, so the direction of travel makes no difference.
bool XoButton::focusPrevious() {
    return focusNext();
}

void XoButton::focusOut() {
    // This comes before the focus test, so an open cascade menu closes even if the button itself
    // does not hold the focus.
    if (isMenuStyle() && m_menu_mode == kXoButtonMenuCascade && hasState(kXoButtonStateMenuOpen))
        closeMenu(true, true);
    if (!hasState(kXoObjectStateFocused)) return;
    // Must run before the armed state is cleared below, since it tests that state. With an open
    // menu the press is kept, because the menu's own release handling ends it.
    if (hasFlag(kXoButtonFlagAutoArm) && hasState(kXoButtonStateArmed) && !hasState(kXoButtonStateMenuOpen))
        setState(false, kXoObjectStatePressed);
    setState(false, kXoButtonStateArmed | kXoObjectStateFocused);
    updateIcon();
    if (m_entry_field != nullptr) {
        m_entry_field->focusOut();
        m_entry_field->clearSelection();
    }
    // A button that looked default only because it had the focus loses that look here; one with
    // the default flag keeps it.
    if (!isTabbed() && hasState(kXoButtonStateShownDefault) && !hasFlag(kXoButtonFlagDefault)) {
        setState(false, kXoButtonStateShownDefault);
        redraw();
    } else {
        redraw();
    }
    sendMessage(XoNAME("focusOut"), nullptr);
}

// Adds up the space needed outside the button's normal border. The default look takes 1 under
// Windows 95 and 4 elsewhere, and Motif adds the focus border on top, so a focused default button
// there gets 4 plus kXoControlFocusBorderWidth. A button with neither state gets 0.
uint16_t XoButton::getTransientMargin() const {
    uint16_t margin = 0;
    if (hasState(kXoButtonStateShownDefault)) margin = Xolookandfeel == kXoLookAndFeelWindows95 ? 1 : 4;
    if (IsMotifLook() && hasState(kXoObjectStateFocused) &&
        (hasFlag(kXoObjectFlagShowBorder) || !hasFlag(kXoButtonFlagAutoArm)) &&
        (m_extra_flags & kXoExtraFlagFocusBorderHidden) == 0 && !isTabbed())
        margin = uint16_t(margin + kXoControlFocusBorderWidth);
    return margin;
}

// Keys.

bool XoButton::handleKeyDown(XoStringRef text, uint32_t key) {
    // Calls below may run script that deletes the button, so the handle is checked before members
    // are used again. When the button is gone the key is reported as handled, which keeps the
    // caller from going on with it.
    XoObjectHandle self(this);
    if (hasState(kXoButtonStateMenuOpen)) {
        if (XoObject::handleKeyDown(text, key)) return true;
        if (!self.isValid()) return true;
        return handleMenuKey(key);
    }
    // With the menu closed an entry field gets every key, so the opening and activation rules
    // below apply only to buttons without one.
    if (m_entry_field != nullptr) return m_entry_field->handleKeyDown(text, key);
    if (XoObject::handleKeyDown(text, key)) return true;
    if (!self.isValid()) return true;
    bool has_menu = m_menu.isValid();
    if (has_menu && hasState(kXoObjectStateFocused)) {
        // Cascade and option menus open on Space, Return, Right or keypad Enter; the other modes
        // open on Down alone, which leaves Space and Return to activate the button.
        bool opens =
            (m_menu_mode == kXoButtonMenuCascade || m_menu_mode == kXoButtonMenuOption)
                ? (key == ' ' || key == kXoKeyReturn || key == kXoKeyRight || key == kXoKeyKeypadEnter)
                : key == kXoKeyDown;
        if (opens) {
            openMenu(true);
            return true;
        }
    }
    // Tested after the menu keys, so Alt with an opening key still opens the menu, while Alt with
    // Space or Return does not activate the button.
    if ((Xomodifierstate & kXoEventModifierAlt) != 0) return false;
    bool returns = key == kXoKeyReturn || key == kXoKeyKeypadEnter;
    // Space activates whatever the button's state, but Return and keypad Enter also have to pass
    // the state test, so they do not set off just any button.
    if (key == ' ' || (returns && hasState(kXoButtonStateShownDefault | kXoButtonStateArmed))) {
        activate(key);
        return true;
    }
    return false;
}

bool XoButton::handleKeyUp(XoStringRef text, uint32_t key) {
    // Follows the same routing as handleKeyDown, so the field gets the release of a key it was
    // given, and an open menu keeps the field out of it.
    if (m_entry_field != nullptr && !hasState(kXoButtonStateMenuOpen))
        return m_entry_field->handleKeyUp(text, key);
    return XoObject::handleKeyUp(text, key);
}

// The mouse.

bool XoButton::handleMouseDown(uint16_t which) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseDown(which);
    XoObjectHandle self(this);
    // An item of a built menu reached directly (its menu's window took the press).
    if (m_menu_item_kind != kXoButtonItemNone) {
        // Only the press is recorded. handleMouseUp needs this state to pick the item, so a
        // release without a press here picks nothing.
        setState(true, kXoObjectStatePressed);
        return true;
    }
    // An auto-arm button usually arrives here already pressed, because handleMouseMove sets that
    // state when the pointer enters. It still owes the message, while the hilite and focus steps
    // below are passed over.
    if (hasState(kXoObjectStatePressed)) {
        updateIcon();
        redrawUnlessIconOnly();
        if (hasFlag(kXoButtonFlagAutoArm)) sendMessageWithInteger(XoNAME("mouseDown"), which);
        return false;
    }
    setState(true, kXoObjectStatePressed);
    // A menu mouse button of 0 accepts any button. The list menu is offered the press first;
    // otherwise the press is treated as a move, so the item under the pointer is tracked at once.
    if (hasState(kXoButtonStateMenuOpen) && (m_menu_mouse_button == 0 || m_menu_mouse_button == which)) {
        if (!m_menu.isValid()) return false;
        if (XoButtonUsesListMenu(this) && XoButtonListMenuPress(this, which, getMousePosition())) return true;
        return handleMouseMove(m_mouse_x, m_mouse_y);
    }
    uint32_t tool = ToolOf(this);
    // A press inside the combo box's entry field is the field's; the field takes the keys.
    if (m_entry_field != nullptr && tool == kXoToolBrowse && which == 1 &&
        Inside(m_entry_field->getRect(), getMousePosition())) {
        // This mark makes handleMouseUp give the matching release to the field, wherever the
        // pointer is by then.
        setState(true, kXoButtonStatePressOwned);
        XoObjectHandle field(m_entry_field);
        // The field is told the position before the press, so that it acts on the current point.
        // Its handle is checked in between because the move may destroy it.
        m_entry_field->handleMouseMove(m_mouse_x, m_mouse_y);
        if (field.isValid()) m_entry_field->handleMouseDown(which);
        if (self.isValid() && hasFlag(kXoObjectFlagTraversalOn) && !hasState(kXoObjectStateFocused))
            if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->setKeyFocus(this);
        return true;
    }
    // A menu name, a built menu or a menu style each make this a menu button. Other mouse buttons
    // and tools drop through to the plain handling below.
    bool menu_button = !XoNameIsEmpty(m_menu_name) || m_menu.isValid() || isMenuStyle();
    if (menu_button && (m_menu_mouse_button == 0 || m_menu_mouse_button == which) &&
        (tool == kXoToolBrowse || tool == kXoToolHelp)) {
        // Script runs before the menu is looked up, so whatever the handler does to the button has
        // taken effect when findMenu is called.
        sendMessageWithInteger(XoNAME("mouseDown"), which);
        if (!self.isValid()) return true;
        if (isTabbed()) {
            if (XoStringIsEmpty(m_text)) return true;
            uint16_t tab = hitTab(int16_t(m_rect.x + 2));
            Xobuttonpressedtab = tab;
            if (IsMacLook()) {
                redraw();
                return true;
            }
            XoStringRef chosen = getTab(tab);
            // Tabs count from 0 and the menu history from 1, so pressing tab 2 compares 3 with the
            // history. The current tab is not picked again, nor is a label that starts with a
            // parenthesis; the length test keeps an empty label from being indexed.
            if (chosen != nullptr && tab + 1u != m_menu_history &&
                (XoStringGetLength(chosen) == 0 || XoStringGetCharAtIndex(chosen, 0) != u'(')) {
                // Both labels are retained before the history changes, so they stay valid through
                // the store and the message. If there was no previous tab, the empty string stands
                // in for it.
                XoAutoRef<XoString> previous;
                XoStringRef before = getTab(m_menu_history - 1u);
                previous.reset(XoValueRetainAs(before != nullptr ? before : kXoEmptyString));
                XoAutoRef<XoString> picked(XoValueRetainAs(chosen));
                storeMenuHistory(uint16_t(tab + 1));
                redraw();
                sendPick(picked.get(), previous.get());
            }
            return true;
        }
        // The time is kept in milliseconds and only when the menu really opened; handleMouseUp
        // measures the length of the opening click from it.
        if (findMenu(true) && openMenu(true)) Xobuttonmenuopentime = XoSystemGetCurrentTime() * 1000.0;
        return true;
    }
    if (which != 1) {
        sendMessageWithInteger(XoNAME("mouseDown"), which);
        return true;
    }
    if (tool == kXoToolBrowse) {
        if (hasFlag(kXoButtonFlagAutoHilite) || m_family != 0) {
            // Outside Motif, a check box or radio button without an icon shows only a pressed look
            // during the press. Its hilite stays as it was until handleMouseUp settles it.
            if (!IsMotifLook() && !hasFlag(kXoButtonFlagShowIcon) && IsCheckOrRadio(this)) {
                Xobuttonpressedinside = true;
                // A radio button that is already on starts as not pressed inside, so a release
                // with no move in between settles nothing.
                if (getShape() == kXoButtonShapeRadio && hasState(kXoObjectStateHilited))
                    Xobuttonpressedinside = false;
                updateIcon();
                redraw();
            } else {
                // Other buttons toggle at once, and Xobuttonpressedinside keeps the hilite to show
                // while the pointer is inside. A button that was off stores true: handleMouseMove
                // then shows it on inside and off outside.
                bool hilite = !hasState(kXoObjectStateHilited);
                Xobuttonpressedinside = hilite;
                setHilite(0, hilite ? 1 : 0);
                updateIcon();
                redrawUnlessIconOnly();
            }
        }
        if ((!IsMacLook() || XoButtonHasEntryField(this)) && hasFlag(kXoObjectFlagTraversalOn) &&
            !hasState(kXoObjectStateFocused)) {
            // Taking the focus comes before the message, so a mouseDown handler already finds the
            // button focused. The focus change can itself run script, hence the check that
            // follows.
            if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->setKeyFocus(this);
            if (!self.isValid()) return true;
        }
        sendMessageWithInteger(XoNAME("mouseDown"), 1);
        return true;
    }
    if (tool == kXoToolPointer) {
        editMouseDown(true);
        return true;
    }
    return tool == kXoToolHelp;
}

bool XoButton::handleMouseUp(uint16_t which, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseUp(which, release);
    XoObjectHandle self(this);
    if (m_menu_item_kind != kXoButtonItemNone) {
        // The button at the top of the menu chain picks the item released over.
        bool was_pressed = hasState(kXoObjectStatePressed);
        // The pressed state was read just before, because the pick below depends on it.
        setState(false, kXoObjectStatePressed);
        // Climbs from the item's menu to the button that owns it, and on while that owner is
        // itself a menu item. For an item in a submenu this passes the parent item and ends at the
        // button outside the menus; a missing owner above ends the climb at the last one found.
        XoButton* top = XoButtonMenuOwnerOf(getOwningStack());
        while (top != nullptr && top->getMenuItemKind() != kXoButtonItemNone) {
            XoButton* above = XoButtonMenuOwnerOf(top->getOwningStack());
            if (above == nullptr) break;
            top = above;
        }
        if (top != nullptr && was_pressed && !release && Inside(m_rect, getMousePosition()))
            top->pickItem(this);
        return true;
    }
    bool menu_open = hasState(kXoButtonStateMenuOpen);
    if (hasState(kXoButtonStatePressOwned) && !menu_open) {
        // The release of a press that went to the entry field.
        setState(false, kXoButtonStatePressOwned | kXoObjectStatePressed);
        if (m_entry_field != nullptr) {
            // The field gets the final position before the release. Both the button and its field
            // are checked again afterwards, since the move may remove either.
            m_entry_field->handleMouseMove(m_mouse_x, m_mouse_y);
            if (self.isValid() && m_entry_field != nullptr) m_entry_field->handleMouseUp(which, release);
        }
        return true;
    }
    // Besides plain buttons, this takes the release of a different mouse button while the menu is
    // open: with a menu tied to button 1, releasing button 3 is handled here and leaves the menu
    // alone.
    if (!menu_open || (m_menu_mouse_button != 0 && which != m_menu_mouse_button)) {
        bool pressed_or_armed = hasState(kXoObjectStatePressed) || hasState(kXoButtonStateArmed);
        // A release with no press or arming behind it only clears an automatic hilite. While a
        // pick is in progress the mouseUp message is sent as well, by the next branch.
        if (!pressed_or_armed && !Xobuttonpickinprogress) {
            if (hasFlag(kXoButtonFlagAutoHilite)) {
                setHilite(0, 0);
                updateIcon();
                redraw();
            }
            return false;
        }
        if (!pressed_or_armed) {
            if (hasFlag(kXoButtonFlagAutoHilite)) {
                setHilite(0, 0);
                updateIcon();
                redraw();
            }
            sendMessageWithInteger(XoNAME("mouseUp"), which);
            return false;
        }
        bool inside = Inside(m_rect, getMousePosition());
        // Unpressed when no other button is held (a button past the 32 the state holds, which a
        // script's click may name, has no bit of its own).
        uint32_t others = which >= 1 && which <= 32 ? Xobuttonstate & ~(1u << (which - 1)) : Xobuttonstate;
        // Releasing button 1 while button 3 is held leaves the mask 4, so the button stays pressed
        // for now. Number 0 always ends the press.
        if (which == 0 || others == 0) {
            setState(false, kXoObjectStatePressed);
            updateIcon();
            redrawUnlessIconOnly();
        }
        if (hasState(kXoObjectStateDragging)) {
            // The end of a drag undoes the hilite the press made: if the press turned it on, it
            // goes back to off. The script gets mouseRelease rather than mouseUp, so the drag does
            // not count as a click.
            if (hasFlag(kXoButtonFlagAutoHilite)) applyShownHilite(Xobuttonpressedinside ? 0 : 1);
            setState(false, kXoObjectStateDragging);
            sendMessageWithInteger(XoNAME("mouseRelease"), which);
            return true;
        }
        uint32_t tool = ToolOf(this);
        if (which == 1) {
            if (tool == kXoToolBrowse) {
                // Picks out the boxes whose hilite was left unchanged during the press and has to
                // be decided now.
                bool check_only = IsCheckOrRadio(this) && hasFlag(kXoButtonFlagAutoHilite) &&
                                  !hasFlag(kXoButtonFlagAutoArm) && !hasFlag(kXoButtonFlagShowIcon);
                bool hilited = hasState(kXoObjectStateHilited);
                bool settled = false;
                // These buttons changed their hilite during the press, so a check box that is now
                // on simply keeps it, and an ordinary button goes back to off. An auto-arm check
                // box was never toggled by handleMouseDown, so it flips here.
                if (IsMotifLook() || !check_only) {
                    bool armed = hasState(kXoButtonStateArmed);
                    if ((hilited && (hasFlag(kXoButtonFlagAutoHilite) || m_family != 0)) ||
                        (armed && hasFlag(kXoButtonFlagAutoArm))) {
                        if (getShape() == kXoButtonShapeCheckbox) {
                            if (armed && hasFlag(kXoButtonFlagAutoArm) && hasFlag(kXoButtonFlagAutoHilite))
                                hilited = !hilited;
                        } else if (getShape() == kXoButtonShapeRadio) {
                            if (hasFlag(kXoButtonFlagAutoHilite) && hasFlag(kXoButtonFlagAutoArm))
                                hilited = armed;
                        } else {
                            hilited = false;
                        }
                        setState(false, kXoButtonStateArmed);
                        settled = true;
                    }
                } else if (inside && Xobuttonpressedinside) {
                    // Counts only if the pointer is still inside. A check box flips, so on becomes
                    // off; a radio button always ends on.
                    hilited = getShape() == kXoButtonShapeCheckbox ? !hilited : true;
                    settled = true;
                }
                if (settled) {
                    setHilite(0, hilited ? 1 : 0);
                    // Only a button that ends up on affects its group and family; one that goes
                    // off leaves them as they are.
                    if (hilited) {
                        if (getShape() == kXoButtonShapeRadio) tellGroupOfHilite(0);
                        unhiliteFamily();
                    }
                    updateIcon();
                    redraw();
                }
                Xobuttonpressedinside = false;
                // Only a release inside that is not forced counts as a click, marking the button
                // visited and sending mouseUp. The state is settled before either message, so
                // script sees the final hilite.
                if (release || !inside) {
                    sendMessageWithInteger(XoNAME("mouseRelease"), 1);
                } else {
                    setState(true, kXoButtonStateVisited);
                    updateIcon();
                    sendMessageWithInteger(XoNAME("mouseUp"), 1);
                }
            } else if (tool == kXoToolPointer) {
                editMouseUp(true, release);
            } else if (tool == kXoToolHelp) {
                sendMessage(XoNAME("help"), nullptr);
            } else {
                return false;
            }
        } else if (inside && !release) {
            setState(true, kXoButtonStateVisited);
            sendMessageWithInteger(XoNAME("mouseUp"), which);
        } else {
            sendMessageWithInteger(XoNAME("mouseRelease"), which);
        }
        if (!self.isValid()) return true;
        // focusIn arms a button too, and that ends with the click. An auto-arm button stays armed
        // until handleMouseMove or handleMouseLeave finds the pointer gone.
        if (hasState(kXoButtonStateArmed) && !hasFlag(kXoButtonFlagAutoArm)) {
            setState(false, kXoButtonStateArmed);
            redraw();
        }
        if (!hasFlag(kXoButtonFlagAutoArm)) setState(false, kXoObjectStatePressed);
        return true;
    }
    // The menu is open and this is its mouse button.
    setState(false, kXoObjectStatePressed);
    if (hasState(kXoButtonStatePressOwned)) {
        // The release of a press on the list's scrollbar.
        XoButtonListMenuRelease(this, which);
        return true;
    }
    if (m_menu.isValid()) {
        double now = XoSystemGetCurrentTime() * 1000.0;
        bool inside = Inside(m_rect, getMousePosition());
        // Tells the click that opens the menu from a press held to choose: opened at 1000 ms, a
        // release at 1200 leaves the menu open, while one at 1300 goes on to the pick.
        if ((m_menu_mode == kXoButtonMenuOption || m_menu_mode == kXoButtonMenuComboBox) &&
            now - Xobuttonmenuopentime < 250)
            return true;
        // The first release on the button itself turns on click mode and keeps the menu open; the
        // next one closes it and counts as a click on the button.
        if (m_menu_mode == kXoButtonMenuPulldown && inside) {
            if (hasState(kXoButtonStateClickMode)) {
                closeMenu(true, true);
                setState(true, kXoButtonStateVisited);
                sendMessageWithInteger(XoNAME("mouseUp"), which);
            } else {
                // A click leaves the menu open for the keyboard, from its first item.
                setState(true, kXoButtonStateClickMode);
                if (getMenuFocus() == nullptr) moveMenuFocus(1);
            }
            return true;
        }
        // A popup ignores a release close to where it opened. Opened at (100, 100), a release at
        // (103, 98) keeps it up, but at (104, 100) the release goes on to choose.
        if (m_menu_mode == kXoButtonMenuPopup) {
            XoPoint now_at = getMousePosition();
            if (std::abs(now_at.x - Xobuttonmenuopenpoint.x) < 4 &&
                std::abs(now_at.y - Xobuttonmenuopenpoint.y) < 4)
                return true;
        }
        if (XoButtonUsesListMenu(this)) {
            // A list menu: a line released over is picked; outside the menu it closes.
            int32_t line = XoButtonListLineAt(this, getMousePosition());
            // A positive line is picked and a negative one closes the menu; 0 does neither.
            if (line > 0) {
                XoButtonPickListLine(this, uint32_t(line));
            } else if (line < 0) {
                uint32_t status = sendMessageWithInteger(XoNAME("mouseRelease"), which);
                (void)status;
                if (self.isValid()) closeMenu(true, true);
            }
            if (!self.isValid()) return true;
            // Cleared only while it still names this button, so an owner set by script in the
            // meantime is kept.
            if (Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
            redraw();
            return true;
        }
        bool over_menu = false;
        Xobuttonpickinprogress = true;
        XoButton* item = itemAt(getMousePosition(), over_menu);
        Xobuttonpickinprogress = false;
        // A release on the arrows of a scrolling menu picks nothing.
        if (XoStack* level = item != nullptr ? XoStack::From(item->getOwningStack()) : nullptr;
            level != nullptr && level->getMenuScrollState() != 0)
            item = nullptr;
        if (hasState(kXoButtonStateCascadePicked)) {
            closeMenu(true, true);
        } else if (item != nullptr && item->getMenuItemKind() != kXoButtonItemSeparator &&
                   !item->hasFlag(kXoObjectFlagDisabled) &&
                   !(item->isMenuStyle() && item->getMenuMode() == kXoButtonMenuCascade)) {
            // An enabled item that is neither a separator nor a cascade is picked. A release on
            // one of those others matches no branch, so it neither picks nor closes.
            pickItem(item);
        } else if (item == nullptr) {
            uint32_t status = sendMessageWithInteger(XoNAME("mouseRelease"), which);
            if (!self.isValid()) return true;
            bool handled = status != kXoMessageStatusNotHandled && status != kXoMessageStatusPassed;
            // Off the menu it always closes. Over the menu but on no item, it closes only if a
            // script handled mouseRelease, so an unhandled release there leaves it open.
            if (!over_menu || handled) closeMenu(true, true);
        }
        if (!self.isValid()) return true;
    }
    setState(false, kXoButtonStateCascadePicked);
    if (Xobuttonmenuowner.get() == this) Xobuttonmenuowner.clear();
    redraw();
    // The built menu is given up only when the open count is 0; otherwise it is kept.
    if (m_open_count == 0) freeMenu(true);
    return true;
}

bool XoButton::handleMouseMove(int16_t x, int16_t y) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseMove(x, y);
    if (hasState(kXoButtonStateMenuOpen)) {
        m_mouse_x = x;
        m_mouse_y = y;
        XoObjectHandle self(this);
        // Over another pulldown of the card (outside this button and its menus) that one takes
        // the menu over.
        if (m_menu_mode == kXoButtonMenuPulldown && !Inside(m_rect, {x, y})) {
            bool over_menu = false;
            // Called only to learn whether the point lies over the menus; the item it returns is
            // not needed.
            itemAt({x, y}, over_menu);
            XoButton* other = nullptr;
            // The first sibling that fits wins. It must be a visible, enabled pulldown under the
            // pointer that uses the same mouse button, and findMenu is called last so that menus
            // are looked up only for a real candidate.
            if (!over_menu)
                XoButtonForEachSibling(this, [&](XoButton* sibling) {
                    if (other == nullptr && sibling != this && sibling->isMenuStyle() &&
                        sibling->getMenuMode() == kXoButtonMenuPulldown &&
                        sibling->getMenuMouseButton() == m_menu_mouse_button && sibling->isVisible(false) &&
                        !sibling->hasFlag(kXoObjectFlagDisabled) && Inside(sibling->getRect(), {x, y}) &&
                        sibling->findMenu(true))
                        other = sibling;
                });
            if (other != nullptr) {
                // The new owner gets the pointer position before the switch, because it has not
                // seen this move itself.
                other->setMousePosition(x, y);
                switchMenuTo(other);
                return true;
            }
        }
        if (hasState(kXoButtonStatePressOwned)) {
            // A press on the list's scrollbar drags it.
            XoButtonListMenuPressMove(this, {x, y});
            return true;
        }
        // Drag scrolling of a list menu has first claim on the move; item tracking runs only when
        // it does not take it.
        if (!XoButtonUsesListMenu(this) || !XoButtonListMenuDragScroll(this, {x, y})) trackMenu({x, y});
        if (self.isValid()) sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
        return true;
    }
    if (m_menu_item_kind != kXoButtonItemNone) {
        // An item of a built menu under the pointer in its menu's window.
        m_mouse_x = x;
        m_mouse_y = y;
        bool inside = Inside(m_rect, {x, y});
        if (m_menu_item_kind == kXoButtonItemMenu && !hasFlag(kXoObjectFlagDisabled)) setArmedShown(inside);
        return inside;
    }
    uint32_t tool = ToolOf(this);
    if (!hasFlag(kXoObjectFlagVisible)) {
        XoStack* stack = XoStack::From(getOwningStack());
        if (stack == nullptr || !stack->getShowInvisibles()) return false;
    }
    // Only the browse tool is turned away by a disabled button, so the other tools can still work
    // on it.
    if (tool == kXoToolBrowse && hasFlag(kXoObjectFlagDisabled)) return false;
    XoObjectHandle self(this);
    bool inside = Inside(m_rect, {x, y});
    if (tool == kXoToolBrowse || tool == kXoToolHelp) {
        // Stored before the field is asked, since handleMouseDown and handleMouseUp pass this
        // position on to the field.
        m_mouse_x = x;
        m_mouse_y = y;
        // The entry field follows the pointer over it and while it selects.
        if (m_entry_field != nullptr && m_entry_field->handleMouseMove(x, y)) return true;
        if (!self.isValid()) return true;
    }
    if (hasFlag(kXoButtonFlagAutoArm)) {
        // For an auto-arm button, entering works as a press and also takes the key focus; leaving
        // drops the armed, pressed and focused states together. While armed it consumes the move,
        // so the hilite tracking further down is not reached.
        if (inside && !hasState(kXoButtonStateArmed)) {
            setState(true, kXoButtonStateArmed | kXoObjectStatePressed);
            if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->setKeyFocus(this);
            if (!self.isValid()) return true;
            updateIcon();
            redraw();
        } else if (!inside && hasState(kXoButtonStateArmed)) {
            setState(false, kXoButtonStateArmed | kXoObjectStatePressed | kXoObjectStateFocused);
            m_mouse_within = 0;
            updateIcon();
            redraw();
            return false;
        }
        if (hasState(kXoButtonStateArmed)) {
            sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
            return true;
        }
    }
    if (MouseButtonDown(1) && hasState(kXoObjectStatePressed) && !hasState(kXoObjectStateSelected) &&
        hasFlag(kXoButtonFlagAutoHilite) && !isTabbed()) {
        if (IsMotifLook() || hasFlag(kXoButtonFlagShowIcon) || !IsCheckOrRadio(this)) {
            // Inside shows what the press chose and outside its opposite. If the press turned the
            // hilite off, the stored value is false, so dragging out brings the hilite back.
            bool want = inside ? Xobuttonpressedinside : !Xobuttonpressedinside;
            bool shown = hasState(kXoObjectStateHilited);
            // A radio button follows the pointer only when the press turned it on. Comparing with
            // the shown state avoids a redraw on every move.
            if (shown != want && (getShape() != kXoButtonShapeRadio || Xobuttonpressedinside)) {
                setHilite(0, want ? 1 : 0);
                updateIcon();
                redrawUnlessIconOnly();
            }
        } else if (Xobuttonpressedinside != inside) {
            // Check boxes and radio buttons record only whether the pointer is inside;
            // handleMouseUp reads this to decide the hilite.
            Xobuttonpressedinside = inside;
            redraw();
        }
    } else if (inside && m_mouse_within == 0 && (getIconId(kXoButtonIconHover) != 0 || isTabbed())) {
        // The hover look is set once on entry, since later moves find m_mouse_within already 1.
        // handleMouseLeave resets it.
        m_mouse_within = 1;
        updateIcon();
        redraw();
    }
    return XoControl::handleMouseMove(x, y);
}

void XoButton::handleMouseLeave() {
    XoObjectHandle self(this);
    if (m_entry_field != nullptr) m_entry_field->handleMouseLeave();
    if (hasFlag(kXoButtonFlagAutoArm)) {
        setState(false, kXoButtonStateArmed);
        m_mouse_within = 0;
        updateIcon();
        redraw();
    } else if (m_mouse_within != 0) {
        m_mouse_within = 0;
        Xobuttonhoveredtab = 0xFFFF;
        updateIcon();
        redrawUnlessIconOnly();
    }
    // A press dragged off the button loses its automatic hilite, with a redraw only if setHilite
    // reports true.
    if (hasState(kXoObjectStatePressed) && hasFlag(kXoButtonFlagAutoHilite)) {
        if (setHilite(0, 0)) redraw();
    }
    // With this cleared, a later release cannot settle a check box unless the pointer has come
    // back in first.
    Xobuttonpressedinside = false;
    XoControl::handleMouseLeave();
}

bool XoButton::handleDoubleDown(uint16_t which) {
    if (m_entry_field != nullptr && ToolOf(this) == kXoToolBrowse &&
        Inside(m_entry_field->getRect(), getMousePosition())) {
        // Marks the press as the field's, so that handleDoubleUp sends the matching release there.
        setState(true, kXoButtonStatePressOwned);
        return m_entry_field->handleDoubleDown(which);
    }
    return XoControl::handleDoubleDown(which);
}

bool XoButton::handleDoubleUp(uint16_t which) {
    // Goes by the mark and not by the pointer position, so the field gets its release even after
    // the pointer has left it. The mark is cleared before the call because the field may run
    // script.
    if (m_entry_field != nullptr && hasState(kXoButtonStatePressOwned)) {
        setState(false, kXoButtonStatePressOwned);
        return m_entry_field->handleDoubleUp(which);
    }
    return XoControl::handleDoubleUp(which);
}
