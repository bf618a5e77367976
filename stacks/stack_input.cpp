// What the stack adds to input beside routing: the cursor of its window (the tool's, the busy
// cursor, the script's), the menu bar, its mnemonic buttons, and the keys its current card left
// (the editing keys, Return's default button, card navigation by the arrow keys, the
// control-key commands and the mnemonics).
#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/stack.h"

#include <cctype>

namespace {

// The look and feel under which control keys are no editing commands.
constexpr uint16_t kLookAndFeelMotif = 2;

uint32_t LowerKey(uint32_t key) {
    return key < 128 ? static_cast<uint32_t>(std::tolower(static_cast<int>(key))) : key;
}

// The tools that make controls or paint show the cross-hair.
bool IsCreationOrPaintTool(uint32_t tool) {
    switch (tool) {
    case 4:  // button
    case 5:  // curve
    case 8:  // field
    case 9:  // graphic
    case 11: // image
    case 12: // lasso
    case 13: // line
    case 14: // oval
    case 17: // polygon
    case 18: // rectangle
    case 19: // regular polygon
    case 20: // rounded rectangle
    case 21: // scrollbar
    case 22: // player
    case 24: // select
    case 26: // text
        return true;
    default:
        return false;
    }
}

} // namespace

// Cursors.

uint32_t XoStack::getToolCursor() const {
    uint32_t tool = Xocurrenttool;
    if (tool != kXoToolHelp) {
        if (getMode() != 1)
            tool = kXoToolBrowse;
        else if (tool == kXoToolPointer && !isSelectable(false))
            tool = kXoToolBrowse;
    }
    switch (tool) {
    case kXoToolPointer:
        return kXoCursorArrow;
    case 2:
        return kXoCursorBrush;
    case 25:
        return kXoCursorSpray;
    case 7:
        return kXoCursorEraser;
    case 3:
        return kXoCursorBucket;
    case 15:
        return kXoCursorPencil;
    case 6:
        return kXoCursorDropper;
    case kXoToolHelp:
        return kXoCursorHelp;
    default:
        break;
    }
    if (IsCreationOrPaintTool(tool)) return kXoCursorPlus;
    if (Xofieldcursorcount > 0) return kXoCursorIBeam;
    if (Xodefaultcursor != kXoCursorUnset) return Xodefaultcursor;
    return kXoCursorBrowse;
}

void XoStack::setCursor(uint32_t cursor, bool force) {
    if (m_window == nullptr) return;
    uint32_t shown = Xobusycursor                         ? uint32_t(kXoCursorWatch)
                     : Xooverridecursor != kXoCursorUnset ? Xooverridecursor
                                                          : cursor;
    if (shown == m_cursor && !force) return;
    m_cursor = shown;
    if (Xoscreen != nullptr) Xoscreen->showCursor(this, shown);
}

void XoStack::resetCursor(bool force) {
    setCursor(getToolCursor(), force);
}

void XoStack::raiseFieldCursor() {
    if (!isOpen()) return;
    Xofieldcursorcount++;
    resetCursor(true);
}

void XoStack::lowerFieldCursor() {
    if (!isOpen()) return;
    if (Xofieldcursorcount > 0) Xofieldcursorcount--;
    resetCursor(true);
}

void XoStack::forgetStandardCursor() {
    if (m_cursor < kXoCursorStandardCount) m_cursor = kXoCursorUnset;
}

// The menu bar in use: the group the stack's menubar names, unless its menus are being edited in
// an editing mode or a tool other than browse acts on it while a default menu bar is set; the
// screen then updates its menu bar.
void XoStack::updateMenubar() {
    if (!isOpen() || !hasState(kXoObjectStateFocused) || Xolockmenus) return;
    uint32_t mode = getMode();
    bool none = XoNameIsEmpty(m_menubar) || (hasState(kXoStackStateEditMenus) && mode < 7 && mode != 4) ||
                (Xodefaultmenubar.isValid() && getTool(this) != kXoToolBrowse);
    XoObject* group = none ? nullptr : findControlByName(kXoObjectTypeGroup, m_menubar);
    if (group != nullptr)
        Xocurrentmenubar.assign(group);
    else
        Xocurrentmenubar.clear();
    if (Xoscreen != nullptr) Xoscreen->updateMenubar(false);
}

// Mnemonics.

void XoStack::addMnemonic(XoObject* button, uint32_t key) {
    m_mnemonics.emplace_back(LowerKey(key), XoObjectHandle(button));
}

void XoStack::removeMnemonic(XoObject* button) {
    for (auto entry = m_mnemonics.begin(); entry != m_mnemonics.end(); ++entry)
        if (entry->second.refersTo(button)) {
            m_mnemonics.erase(entry);
            return;
        }
}

XoObject* XoStack::findMnemonic(uint32_t key) const {
    uint32_t lower = LowerKey(key);
    for (const auto& [entry_key, button] : m_mnemonics)
        if (entry_key == lower && button.isValid()) return button.get();
    return nullptr;
}

bool XoStack::activateMnemonic(uint32_t key) {
    uint32_t lower = LowerKey(key);
    for (const auto& [entry_key, button] : m_mnemonics) {
        XoObject* object = button.get();
        if (entry_key != lower || object == nullptr || !object->isVisible(true) ||
            object->hasFlag(kXoObjectFlagDisabled))
            continue;
        if (Xobuttonactivatehook == nullptr) return false;
        XoObjectHandle held(object);
        Xobuttonactivatehook(object, key);
        return true;
    }
    return false;
}

// The stack's own keys.

bool XoStack::handleStackKey(uint32_t key) {
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    bool control = (Xomodifierstate & kXoEventModifierControl) != 0;
    bool alt = (Xomodifierstate & kXoEventModifierAlt) != 0;
    // Paste asks the dispatcher; the other editing commands need a selection or an image being
    // edited, which only the editing tools make.
    auto paste = [this]() {
        Xodefaultstack.assign(this);
        XoObject* pasted = nullptr;
        if (Xodispatcher != nullptr) Xodispatcher->paste(pasted, false);
        return true;
    };
    switch (key) {
    case kXoKeyBackspace:
    case kXoKeyDelete:
        return true;
    case kXoKeyInsert:
        if (shift) return paste();
        return true;
    case kXoKeyPaste:
        return paste();
    case kXoKeyCopy:
    case kXoKeyCut:
    case kXoKeyUndo:
        return true;
    case kXoKeyReturn:
    case kXoKeyKeypadEnter:
        if (!control && !alt && m_current_card != nullptr) {
            if (XoObject* button = m_current_card->getDefaultButton();
                button != nullptr && Xobuttonactivatehook != nullptr) {
                Xobuttonactivatehook(button, key);
                return true;
            }
        }
        break;
    case kXoKeyLeft:
    case kXoKeyRight:
    case kXoKeyUp:
    case kXoKeyDown: {
        // In a menu, or while navigationArrows is off, the arrows are not handled and reach no
        // mnemonic.
        if (getMode() >= 7 || !Xonavigationarrows) return false;
        if (key == kXoKeyUp) {
            if (control)
                Xorecentcards.goToMarker(true);
            else
                Xorecentcards.goRelative(-1);
            return true;
        }
        if (key == kXoKeyDown) {
            if (control)
                Xorecentcards.goToMarker(false);
            else
                Xorecentcards.goRelative(1);
            return true;
        }
        uint32_t position = key == kXoKeyLeft ? (control ? kXoCardPositionFirst : kXoCardPositionPrevious)
                                              : (control ? kXoCardPositionLast : kXoCardPositionNext);
        if (XoCard* card = findCard(position, nullptr); card != nullptr && card != m_current_card)
            setCard(card, true, false);
        return true;
    }
    default:
        break;
    }
    if (Xolookandfeel != kLookAndFeelMotif && control) {
        switch (key) {
        case 'V':
        case 'v':
            return paste();
        case 'C':
        case 'c':
        case 'X':
        case 'x':
        case 'Z':
        case 'z':
            return true;
        default:
            break;
        }
    }
    return activateMnemonic(key);
}

// Keyboard focus.

void XoStack::setKeyFocus(XoObject* control) {
    if (!isOpen()) return;
    if (Xoactivefield.isValid() && control != nullptr && !Xoactivefield.refersTo(control)) {
        // The field with the text focus gives it up first.
        XoObject* field = Xoactivefield.get();
        XoObjectHandle field_stack;
        field->getStack(field_stack);
        if (field_stack.refersTo(this)) {
            if (m_current_card != nullptr) m_current_card->focusOut();
        } else if (XoStack* other = XoStack::From(field_stack.get());
                   other != nullptr && other->hasState(kXoObjectStateFocused)) {
            other->focusOut();
        }
        if (Xoactivefield.isValid()) {
            if (m_current_card != nullptr) m_current_card->focusIn();
            return;
        }
    }
    if (m_window != nullptr && isVisible(false) && !hasState(kXoObjectStateFocused) &&
        !hasState(kXoStackStateClosing) && Xoscreen != nullptr)
        Xoscreen->setStackKeyFocus(this);
    if (control != nullptr && m_current_card != nullptr) m_current_card->setKeyFocus(control);
}
