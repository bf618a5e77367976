// Opening a stack in a window mode: the mode is decided and recorded, a dialog or sheet is
// centred on the rectangle it opens against, the stack joins the open-stack list, its current
// card opens and takes the stack's content area, and the open messages run in their two passes
// with the stop rule (a failing handler ends the open while the card of the messages is still
// current; a handler that goes elsewhere only cuts its pass short). On a screen the window is
// made between the passes, and a modal stack or sheet runs a nested main loop until it closes
// (without a window nothing could close it, so a headless engine opens it and goes on).
#include "stacks/stack.h"

#include "exec/engine_do.h"
#include "foundation/values/name.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/stack_list.h"

#include <algorithm>

namespace {

enum class Pass { Stopped, Failed, Done };

int16_t Clamp16(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, -32768, 32767));
}

// One pass of open messages to the stack's current card C: the stack message, the backgrounds
// with their groups, the card message, the other groups. After each step the pass ends when
// it failed or C is no longer current.
Pass OpenPass(XoStack* stack, XoCard* card, bool pre_open) {
    XoObjectHandle self(stack);
    struct Still {
        const XoObjectHandle* stack;
        const XoCard* card;
        bool holds() const {
            XoStack* alive = XoStack::From(stack->get());
            return alive != nullptr && alive->getCurrentCard() == card;
        }
    } still{&self, card};
    XoCardSendGuard guard{[](const void* data) { return static_cast<const Still*>(data)->holds(); }, &still};
    auto failed = [&] { return still.holds() ? Pass::Failed : Pass::Stopped; };
    if (card->sendMessage(XoNAME(pre_open ? "preOpenStack" : "openStack"), nullptr) ==
            kXoMessageStatusError ||
        !still.holds())
        return failed();
    if (!card->sendOpenBackgrounds(pre_open, nullptr, &guard) || !still.holds()) return failed();
    if (card->sendMessage(XoNAME(pre_open ? "preOpenCard" : "openCard"), nullptr) == kXoMessageStatusError ||
        !still.holds())
        return failed();
    if (!card->sendOpenControls(pre_open, &guard) || !still.holds()) return failed();
    return Pass::Done;
}

} // namespace

bool XoStackPlaceForMode(uint32_t mode, const XoRectangle& r, bool has_owner, uint32_t position,
                         int16_t menu_item_offset, const XoRectangle* working_area, XoRectangle& x_rect) {
    const int32_t cx = r.x + int32_t(r.width) / 2, cy = r.y + int32_t(r.height) / 2;
    switch (mode) {
    case 5:
    case 15:
        if (r.width == 0 || r.height == 0) return false;
        x_rect.x = Clamp16(r.x + (int32_t(r.width) - x_rect.width) / 2);
        x_rect.y = Clamp16(r.y + (int32_t(r.height) - x_rect.height) / 2);
        return true;
    case 6:
        // A sheet hangs from the top of its parent, centred across it.
        if (r.width == 0 || r.height == 0) return false;
        x_rect.x = Clamp16(r.x + (int32_t(r.width) - x_rect.width) / 2);
        x_rect.y = r.y;
        return true;
    case 7:
    case 11:
    case 14: {
        XoRectangle area = working_area != nullptr ? *working_area : XoRectangle{};
        bool known = working_area != nullptr;
        x_rect.x = r.x;
        int32_t below = r.y + int32_t(r.height);
        int32_t area_bottom = area.y + int32_t(area.height);
        if (known && below + int32_t(x_rect.height) > area_bottom - 8 &&
            r.y - int32_t(x_rect.height) >= area.y + 8)
            x_rect.y = Clamp16(r.y - int32_t(x_rect.height));
        else
            x_rect.y = Clamp16(below);
        return true;
    }
    case 8: {
        if (position == 1) {
            x_rect = r;
            return true;
        }
        if (XoStack* mouse = XoStack::From(Xomousestack.get()); mouse != nullptr) {
            x_rect.x = Clamp16(mouse->getRect().x + int32_t(Xomouseloc.x));
            x_rect.y = Clamp16(mouse->getRect().y + int32_t(Xomouseloc.y));
            return true;
        }
        XoPoint at{};
        uint32_t buttons = 0;
        if (Xoscreen == nullptr || !Xoscreen->queryMouse(at, buttons)) return false;
        x_rect.x = at.x;
        x_rect.y = at.y;
        return true;
    }
    case 9:
        if (Xolookandfeel == kXoLookAndFeelWindows95)
            return XoStackPlaceForMode(7, r, has_owner, position, menu_item_offset, working_area, x_rect);
        x_rect.x = Clamp16(cx - int32_t(x_rect.width) / 2);
        x_rect.y = Clamp16(r.y + int32_t(r.height) / 2 - menu_item_offset);
        return true;
    case 10:
        x_rect.x = Clamp16(r.x + int32_t(r.width) - 4);
        x_rect.y = Clamp16(r.y - 4);
        return true;
    case 13:
        // A drawer slides out of a side of its owner, cut to the owner's length along that side.
        if (!has_owner) return false;
        switch (position) {
        case 5:
            x_rect.x = Clamp16(r.x + int32_t(r.width) + 18);
            x_rect.height = std::min(x_rect.height, r.height);
            x_rect.y = Clamp16(cy - int32_t(x_rect.height) / 2);
            break;
        case 7:
            x_rect.width = std::min(x_rect.width, r.width);
            x_rect.y = Clamp16(r.y - 25 - int32_t(x_rect.height));
            x_rect.x = Clamp16(cx - int32_t(x_rect.width) / 2);
            break;
        case 8:
            x_rect.width = std::min(x_rect.width, r.width);
            x_rect.y = Clamp16(r.y + int32_t(r.height) + 25);
            x_rect.x = Clamp16(cx - int32_t(x_rect.width) / 2);
            break;
        default:
            x_rect.x = Clamp16(r.x - 18 - int32_t(x_rect.width));
            x_rect.height = std::min(x_rect.height, r.height);
            x_rect.y = Clamp16(cy - int32_t(x_rect.height) / 2);
            break;
        }
        return true;
    default:
        return false;
    }
}

void XoStackFitMenu(uint32_t mode, const XoRectangle& r, const XoRectangle& w, XoRectangle& x_rect) {
    const int32_t left_before = x_rect.x;
    const int32_t w_top = w.y, w_bottom = w.y + int32_t(w.height), w_left = w.x,
                  w_right = w.x + int32_t(w.width);
    int32_t top = std::max<int32_t>(x_rect.y, w_top + 8);
    int32_t height = x_rect.height;
    bool overflowed = false;
    if (top + height > w_bottom - 8) {
        overflowed = true;
        if (height > int32_t(w.height) - 16) {
            top = w_top + 8;
            height = std::max<int32_t>(0, int32_t(w.height) - 16);
        } else {
            top = w_bottom - 8 - height;
        }
    }
    int32_t left = std::max<int32_t>(x_rect.x, w_left + 8);
    if (left + int32_t(x_rect.width) > w_right - 8) left = w_right - 8 - int32_t(x_rect.width);
    if (overflowed && mode != 8) {
        const bool upper = r.y < w_top + int32_t(w.height) / 2;
        const int32_t r_bottom = r.y + int32_t(r.height);
        if (upper) {
            if (top < r_bottom) {
                height -= r_bottom - top;
                top = r_bottom;
            }
        } else {
            top = r.y - height;
            if (top < w_top + 8) {
                height -= w_top + 8 - top;
                top = w_top + 8;
            }
        }
    }
    if (mode == 10) {
        if (left != left_before) left = r.x + 4 - int32_t(x_rect.width);
        if (overflowed) top = r.y < w_top + int32_t(w.height) / 2 ? r.y - 2 : top + int32_t(r.height) + 2;
    }
    x_rect.x = Clamp16(left);
    x_rect.y = Clamp16(top);
    x_rect.height = uint16_t(std::clamp<int32_t>(height, 0, 65535));
}

XoRectangle XoStackConstrainToBounds(const XoRectangle& rect, const XoRectangle& bounds, bool has_title) {
    const int32_t left = bounds.x, right = bounds.x + int32_t(bounds.width);
    const int32_t top = bounds.y + (has_title ? 16 : 0), bottom = bounds.y + int32_t(bounds.height);
    int32_t x = rect.x, y = rect.y;
    if (x + int32_t(rect.width) > right) x = right - int32_t(rect.width);
    if (x < left) x = left;
    if (y + int32_t(rect.height) > bottom) y = bottom - int32_t(rect.height);
    if (y < top) y = top;
    return {Clamp16(x), Clamp16(y), rect.width, rect.height};
}

uint32_t XoStack::getStyleMode() const {
    uint32_t style = getFlags() & kXoStackFlagStyleMask;
    return style == 0 ? 1 : style + 2;
}

bool XoStack::openRect(const XoRectangle& reference, uint32_t mode, XoStack* owner, uint32_t position,
                       uint32_t alignment) {
    // 1-2.
    if (hasState(kXoStackStateOpening | kXoStackStateClosing | kXoStackStateBeingDeleted)) return true;
    if (Xotodestroy != nullptr) Xotodestroy->remove(this);
    // 3. Mode 0 (go home asks for it) opens as mode 16 does: a stack cannot be opened closed.
    if (mode == 16 || mode == 0) mode = isOpen() ? m_mode : getStyleMode();
    if (mode == 1 && getCantModify()) mode = 2;
    // 4. An open stack in the same mode is only brought to the front; any other is closed first
    // with messages locked.
    bool saved_lock_messages = Xolockmessages;
    bool locked_messages = false;
    if (isOpen()) {
        if (mode == m_mode && owner == nullptr) {
            // An iconified window is restored; under a locked screen the update waits; else the
            // window comes to the front and, unless it is a palette or a menu, takes the focus.
            const bool was_iconified = isIconified();
            if (was_iconified && m_window != nullptr && Xoscreen != nullptr) {
                XoObjectHandle held(this);
                Xoscreen->setStackWindowIconic(this, false);
                uniconify();
                if (!held.isValid()) return true;
            }
            setIconified(false);
            if (Xostacks != nullptr) {
                Xostacks->remove(this);
                Xostacks->add(this);
            }
            if (!was_iconified && !XoRedrawIsScreenLocked() && m_window != nullptr && Xoscreen != nullptr) {
                Xoscreen->raiseStackWindow(this, false);
                if (mode < 7 && mode != 4 && isVisible(false) && !hasState(kXoObjectStateFocused) &&
                    !hasState(kXoStackStateClosing))
                    Xoscreen->setStackKeyFocus(this);
            }
            if (hasFlag(kXoStackFlagDynamicPaths))
                if (XoCard* dynamic = XoCard::From(Xodynamiccard.get());
                    dynamic != nullptr && dynamic->getParent() == this)
                    m_current_card = dynamic;
            return true;
        }
        Xolockmessages = true;
        locked_messages = true;
        close();
    }
    // 6.
    m_window_position = position;
    m_mode = mode;
    m_window_alignment = alignment;
    if (owner != nullptr) m_owner_stack.assign(owner);
    // 8. A stack with substacks counts the open over its substack hold.
    if (m_substacks != nullptr) {
        holdSubstackOpen(false);
        m_open_count++;
    } else {
        XoObject::open();
    }
    // 9. Top-level modes make the stack the static default stack; the others are placed
    // against the reference rectangle by their mode.
    if (mode == 1 || mode == 2) Xostaticdefaultstack.assign(this);
    // Menus are placed against the rectangle of their button (or of the target the menu
    // commands name).
    XoRectangle working_area{};
    bool has_area = Xoscreen != nullptr && Xoscreen->getScreenRectangle(true, working_area) &&
                    working_area.width != 0 && working_area.height != 0;
    if (XoRectangle placed = getRect();
        XoStackPlaceForMode(mode, reference, owner != nullptr, m_window_position, m_menu_item_offset,
                            has_area ? &working_area : nullptr, placed))
        placeRect(placed);
    // 10.
    if (!ensureCard()) return false;
    if (m_current_card == nullptr) m_current_card = m_cards;
    // 11.
    XoRedrawLockScreen();
    if (Xostacks != nullptr) {
        Xostacks->remove(this);
        Xostacks->add(this);
    }
    m_current_card->open();
    sizeCard(m_current_card);
    // 12. Modes above 2 open with the per-message state lowered.
    XoMessageLocks saved_locks{};
    bool lowered = mode > 2 && Xoscreen != nullptr;
    if (lowered) {
        saved_locks = XoMessageLocksSave(*Xoscreen);
        XoMessageLocksLower(Xoscreen);
    }
    // Menus are fitted to the working area (step 17); a menu cut to it scrolls.
    const bool fitted =
        (mode == 7 || mode == 8 || mode == 10 || (mode == 9 && Xolookandfeel != kXoLookAndFeelWindows95)) &&
        has_area;
    if (fitted) m_stack_bits = uint8_t(m_stack_bits | kXoStackBitsScrollingMenu);
    const uint16_t natural_height = getRect().height;
    // 13. A window the script or the user has not placed is kept on the screen.
    if (Xoscreen != nullptr && !hasFlag(kXoStackFlagFormatForPrinting) &&
        !hasState(kXoStackStatePositionSet)) {
        bool titled = !hasFlag(kXoStackFlagDecorations) || (m_decorations & kXoStackDecorationTitle) != 0;
        XoRectangle constrained = getRect();
        Xoscreen->constrainToScreen(constrained, titled, mode, hasFlag(kXoStackFlagResizable));
        if (constrained.x != getRect().x || constrained.y != getRect().y) placeRect(constrained);
    }
    XoObjectHandle self(this);
    auto restore = [&] {
        if (lowered && Xoscreen != nullptr) XoMessageLocksRestore(saved_locks, *Xoscreen);
        if (locked_messages) Xolockmessages = saved_lock_messages;
    };
    // 14-15. The first pass.
    setState(true, kXoStackStateOpening);
    if (hasFlag(kXoStackFlagDynamicPaths))
        if (XoCard* dynamic = XoCard::From(Xodynamiccard.get());
            dynamic != nullptr && dynamic->getParent() == this)
            m_current_card = dynamic;
    XoCard* card = m_current_card;
    if (OpenPass(this, card, true) == Pass::Failed) {
        if (self.isValid()) {
            setState(false, kXoStackStateOpening);
            setState(false, kXoObjectStateFocused);
        }
        XoRedrawUnlockScreen();
        // The stack stays open: its window shows it as the failed pass left it.
        if (self.isValid() && isOpen()) realizeWindow();
        restore();
        return false;
    }
    // 17. Menus are kept on the working area; one cut to it keeps its natural height.
    if (fitted && self.isValid()) {
        if ((m_stack_bits & kXoStackBitsScrollingMenu) != 0 && m_menu_height == 0)
            m_menu_height = natural_height;
        XoRectangle rect = getRect();
        XoStackFitMenu(mode, reference, working_area, rect);
        if (rect.x != getRect().x || rect.y != getRect().y || rect.width != getRect().width ||
            rect.height != getRect().height) {
            placeRect(rect);
            if (m_current_card != nullptr) sizeCard(m_current_card);
        }
        if (isMenuShortened()) m_min_height = m_max_height = getRect().height;
    }
    // 18-19.
    XoRedrawUnlockScreen();
    if (!self.isValid()) {
        restore();
        return true;
    }
    if (m_current_card == card && (mode == 1 || mode == 2)) Xorecentcards.add(card);
    // 20. On a screen the stack is shown in its window now.
    realizeWindow();
    // 21-22. The second pass, to the card current now.
    Pass second = m_current_card != nullptr ? OpenPass(this, m_current_card, false) : Pass::Done;
    if (self.isValid()) setState(false, kXoStackStateOpening);
    // 23. A modal stack or sheet holds its opener here until it closes (without a window, while
    // pending messages may still close it).
    bool interrupted = false;
    if (second != Pass::Failed && self.isValid() && (mode == 5 || mode == 6) && XoModeRunsModalLoop())
        interrupted = !runModalLoop();
    restore();
    return second != Pass::Failed && !interrupted;
}

bool XoStack::runModalLoop() {
    XoObjectHandle self(this);
    bool interrupted = false;
    while (self.isValid() && isOpen() && (m_mode == 5 || m_mode == 6) && !Xoquit && Xoscreen != nullptr) {
        // Without a window only a pending message can close the stack: with none left it stays
        // open and the opener goes on.
        if (!hasWindow() && Xoscreen->getPendingCount() == 0) break;
        // The updates the loop's handlers asked for, then up to ten seconds of events.
        XoRedrawUpdateScreen();
        if (Xoscreen->waitFor(10, true, true) && !Xoquit) {
            interrupted = true;
            break;
        }
    }
    if (!self.isValid()) return !interrupted;
    if (interrupted) {
        Xoexecerrors.addValue(kXoExecErrorWaitAborted, 0, 0, nullptr);
        close();
        if (self.isValid()) checkDestroy();
        return false;
    }
    if (!isOpen()) m_mode = 0;
    return true;
}
