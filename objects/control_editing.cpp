// The edit tools on a control: a press under the pointer tool selects it and, while the mouse is
// held, moves the selection or resizes the control by the handle under the mouse (snapped to the
// grid); the release sends what was done. Moves, resizes and deletions are recorded in the undo
// list and undone here.
#include "objects/control.h"

#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_drawing.h"
#include "objects/selected_list.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

namespace {

// The window mode of a stack open as an editable top-level window.
constexpr uint32_t kEditableTopLevel = 1;

// Kept from the press that starts a resize to its release.
XoPoint s_drag_offset = {0, 0};
// Height over width of the control at the press, read by the Shift branch of resizeByHandle. A
// control 200 wide and 100 high gives 0.5. A zero width gives 1, as there is nothing to divide by.
double s_aspect_ratio = 1;

// A control without an owning stack counts as being under the browse tool, so the pointer tool
// branches below are not taken for it.
uint32_t ToolOf(XoControl* control) {
    XoStack* stack = XoStack::From(control->getOwningStack());
    return stack != nullptr ? stack->getTool(control) : uint32_t(kXoToolBrowse);
}

int32_t Snap(int32_t value) {
    return XoGridSnap(value, Xogrid, Xogridsize);
}

// The duplicate modifier: Alt alone under the Macintosh look, else Control alone.
bool DuplicateHeld() {
    // Other modifier bits are masked out first, so they do not spoil the test. The comparison is
    // for equality, so Shift together with the duplicate key does not count as duplicating.
    uint32_t mods = Xomodifierstate & (kXoEventModifierShift | kXoEventModifierControl | kXoEventModifierAlt);
    return mods == (Xolookandfeel == kXoLookAndFeelMacintosh ? kXoEventModifierAlt : kXoEventModifierControl);
}

// These are bits of m_state, not a separate code: editMouseDown ORs them into the state, and
// editMouseUp and resizeByHandle read them back through kXoControlStateResizeMask. They have to
// stay inside that mask and clear of the other state bits. A corner handle sets two of them, a
// side handle one.
constexpr uint32_t kLeft = 0x100, kRight = 0x200, kTop = 0x400, kBottom = 0x800;

} // namespace

// Pressing and releasing.

bool XoControl::handleMouseDown(uint16_t button) {
    // With its menu popped the control takes the ordinary object path, even under the pointer
    // tool. handleMouseUp makes the same test.
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseDown(button);
    if (button != 1 || ToolOf(this) != kXoToolPointer) return XoObject::handleMouseDown(button);
    // Marks the press as one that began here. handleMouseUp finishes an edit only when it finds
    // this bit, so a release whose press went elsewhere falls through to XoObject. It is set
    // before editMouseDown because that call sends messages, after which the control may be gone.
    setState(true, kXoObjectStatePressed);
    editMouseDown(true);
    return true;
}

bool XoControl::handleMouseUp(uint16_t button, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseUp(button, release);
    if (button != 1 || ToolOf(this) != kXoToolPointer || !hasState(kXoObjectStatePressed))
        return XoObject::handleMouseUp(button, release);
    // Cleared before editMouseUp for the same reason: the messages sent there may delete the
    // control, and no member is touched afterwards.
    setState(false, kXoObjectStatePressed);
    editMouseUp(true, release);
    return true;
}

// Runs in a fixed order: the mouseDown message, the focus, the handle test, the selection, then
// the start of a resize or a move. Messages and selection changes can destroy the control, so the
// handle is asked again before members are used after them. With track false it stops once the
// selection is settled, with no undo record and no move started.
void XoControl::editMouseDown(bool track) {
    XoObjectHandle self(this);
    uint32_t status = sendMessageWithInteger(XoNAME("mouseDown"), 1);
    // A handler that took mouseDown replaces the built-in edit. The exception is when Xoexitall is
    // set: the edit then goes on, and the flag is reset on the next line.
    if (!self.isValid() || (status == kXoMessageStatusHandled && !Xoexitall)) return;
    Xoexitall = false;
    if (XoCard* card = XoCard::From(getOwningCard()); card != nullptr) card->setKeyFocus(nullptr);
    focusOut();
    if (!self.isValid() || Xoselected == nullptr) return;
    // Also stores the distance from the mouse to the dragged edges in s_drag_offset, which
    // resizeByHandle needs later. The answer is 0 for a press on the body or on a control whose
    // location is locked, and the press then becomes a move.
    uint32_t handles = hitHandle(m_mouse_x, m_mouse_y);
    m_state |= handles;
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    if (hasState(kXoObjectStateSelected)) {
        // Shift on the body of a selected control takes it out of the selection and ends the
        // press. Shift on a handle must not do so, since there it asks for a resize that keeps the
        // shape.
        if (shift && handles == 0) {
            Xoselected->remove(this, true);
            return;
        }
        Xoselected->bringToFront(this);
    } else if (shift) {
        Xoselected->add(this, true);
    } else {
        Xoselected->replace(this);
    }
    if (!self.isValid()) return;
    // The button may have gone up while the messages above ran. No drag is started then, and the
    // handle bits set above are dropped, as otherwise a later event would find a resize in
    // progress. The selection made by the press stays.
    if ((Xobuttonstate & 1) == 0) {
        m_state &=
            ~(kXoControlStateCreatedByDrag | kXoControlStateMovingSelection | kXoControlStateResizeMask);
        return;
    }
    if (!track) return;
    if (handles != 0) {
        // The earlier undo steps go, so this resize is the step that can be undone. The record
        // holds the rectangle from before the first move. If it cannot be allocated, the resize
        // still goes ahead, without an undo step.
        Xoundolist->clear();
        if (auto* record = new (std::nothrow) XoUndoRecord()) {
            record->kind = kXoUndoRectangle;
            record->data.rect = m_rect;
            Xoundolist->add(this, record);
        }
        s_aspect_ratio = m_rect.width != 0 ? double(m_rect.height) / m_rect.width : 1;
    } else {
        // Moves go through the selected list, so the whole selection follows the mouse and not
        // just this control. The duplicate key is read once, here at the press.
        m_state |= kXoControlStateMovingSelection;
        Xoselected->startMove(m_mouse_x, m_mouse_y, DuplicateHeld());
    }
}

// Copies the drag bits into locals, clears them, and only then sends messages, so a handler that
// runs during the release finds no drag in progress. A move takes precedence over the other two,
// and a control made by dragging sends its new message in place of resizeControl.
void XoControl::editMouseUp(bool send, bool release) {
    bool moving = hasState(kXoControlStateMovingSelection);
    bool created = hasState(kXoControlStateCreatedByDrag);
    bool resized = (m_state & kXoControlStateResizeMask) != 0;
    m_state &= ~(kXoControlStateCreatedByDrag | kXoControlStateMovingSelection | kXoControlStateResizeMask);
    XoObjectHandle self(this);
    if (!moving) {
        if (created)
            sendNewMessage();
        else if (resized)
            sendMessage(XoNAME("resizeControl"), nullptr);
    } else if (Xoselected != nullptr && Xoselected->recordMove()) {
        sendMessage(XoNAME("moveControl"), nullptr);
    }
    // The messages above may have deleted the control, so neither the redraw nor the last message
    // may touch it unchecked.
    if (!self.isValid()) return;
    redrawIfOpen();
    // With send false the edit is ended and reported, but no mouse message follows. The release
    // flag picks only the name of the message.
    if (send) sendMessageWithInteger(XoNAME(release ? "mouseRelease" : "mouseUp"), 1);
}

// Handles and resizing.

uint32_t XoControl::handleAt(int16_t x, int16_t y, XoPoint* r_offset) const {
    // A locked control offers no handles, so it cannot be resized with the mouse.
    if (hasFlag(kXoObjectFlagLockLocation)) return 0;
    XoRectangle handles[8];
    // The code below relies on the order of the eight rectangles: 0 to 2 are the top row from left
    // to right, 3 and 4 the left and right sides, 5 to 7 the bottom row. A change of order in
    // GetHandleRects would turn the wrong edges into the dragged ones.
    GetHandleRects(m_rect, handles);
    // Tried from the last to the first, each grown by a pixel on every side.
    for (int i = 7; i >= 0; i--) {
        XoRectangle h = handles[i];
        // The grown range is half open. A handle at x 10 with width 6 takes x from 9 to 16.
        if (x < h.x - 1 || y < h.y - 1 || x >= h.x + h.width + 1 || y >= h.y + h.height + 1) continue;
        uint32_t bits = 0;
        XoPoint offset = {0, 0};
        // Turns the index into a place in a three by three grid whose centre is unused. Index 4
        // gives row 1 and column 2, so only the right edge moves; index 5 gives row 2 and column
        // 0, so the bottom and left edges move.
        int row = i < 3 ? 0 : i < 5 ? 1 : 2;
        int column = i < 3 ? i : i < 5 ? (i == 3 ? 0 : 2) : i - 5;
        if (row == 0) {
            bits |= kTop;
            // Offsets are measured inwards from the edge, so the edge keeps its distance from the
            // mouse and does not jump to it. With the right edge at 300 and a press at 297 the
            // offset is 3, and a mouse at 317 puts the edge at 320 before snapping.
            offset.y = int16_t(y - m_rect.y);
        } else if (row == 2) {
            bits |= kBottom;
            offset.y = int16_t(m_rect.y + m_rect.height - y);
        }
        if (column == 0) {
            bits |= kLeft;
            offset.x = int16_t(x - m_rect.x);
        } else if (column == 2) {
            bits |= kRight;
            offset.x = int16_t(m_rect.x + m_rect.width - x);
        }
        // Written on a hit only. After a miss the caller's offset keeps its earlier value.
        if (r_offset != nullptr) *r_offset = offset;
        return bits;
    }
    return 0;
}

uint32_t XoControl::hitHandle(int16_t x, int16_t y) {
    return handleAt(x, y, &s_drag_offset);
}

// Works from the present m_rect at each call, so successive moves build on each other; only the
// offset and the aspect ratio come from the press. The edges are computed in 32 bits and narrowed
// to the rectangle's 16-bit fields at the very end.
void XoControl::resizeByHandle(int16_t x, int16_t y) {
    int32_t left = m_rect.x, top = m_rect.y;
    int32_t right = left + m_rect.width, bottom = top + m_rect.height;
    // The edges as they were before this call, needed for the crossing test in step 3 and the
    // mirroring in step 4, after the working copies have changed.
    const int32_t old_left = left, old_top = top, old_right = right, old_bottom = bottom;
    uint32_t bits = m_state & kXoControlStateResizeMask;
    // 1. The dragged edges follow the mouse, snapped, never past the opposite edge.
    if ((bits & kLeft) != 0) left = std::min(Snap(x - s_drag_offset.x), right);
    if ((bits & kRight) != 0) right = std::max(Snap(x + s_drag_offset.x), left);
    if ((bits & kTop) != 0) top = std::min(Snap(y - s_drag_offset.y), bottom);
    if ((bits & kBottom) != 0) bottom = std::max(Snap(y + s_drag_offset.y), top);
    // 2. Shift keeps the shape of the press, Alt makes a square.
    int32_t width = right - left, height = bottom - top;
    // The zero test protects the division on the next line. Whichever side is too long for the
    // ratio is cut, so the result never exceeds the dragged size. With a ratio of 0.5, a drag to
    // 200 by 160 becomes 200 by 100, and a drag to 200 by 60 becomes 120 by 60.
    if ((Xomodifierstate & kXoEventModifierShift) != 0 && width != 0) {
        if (s_aspect_ratio < double(height) / width) {
            height = int32_t(width * s_aspect_ratio);
            // The edge being dragged gives way and the opposite one stays. Without a top handle it
            // is the bottom edge that moves.
            if ((bits & kTop) != 0)
                top = bottom - height;
            else
                bottom = top + height;
        } else if (s_aspect_ratio != 0) {
            // Reached only with a ratio other than 0: a control that was flat at the press has
            // ratio 0, which cannot be divided by.
            width = int32_t(height / s_aspect_ratio);
            if ((bits & kLeft) != 0)
                left = right - width;
            else
                right = left + width;
        }
    } else if ((Xomodifierstate & kXoEventModifierAlt) != 0) {
        // The longer side is cut to the shorter: 120 by 80 becomes 80 by 80, with the edge
        // opposite the drag staying in place.
        if (width > height) {
            if ((bits & kLeft) != 0)
                left = right - height;
            else
                right = left + height;
        } else if (height > width) {
            if ((bits & kTop) != 0)
                top = bottom - width;
            else
                bottom = top + width;
        }
    }
    // 3. Crossing the opposite edge turns the drag round.
    m_mouse_x = x;
    m_mouse_y = y;
    // Step 1 stops the edge at the opposite one, so the control cannot turn inside out. Once the
    // mouse itself is beyond that edge, the handle bit is exchanged and the contents are flipped,
    // and the next move drags the other edge. The local bits keep the old handle, so step 4 still
    // mirrors the edge moved in this call.
    if ((bits & kLeft) != 0 && x > old_right) {
        m_state = (m_state & ~kLeft) | kRight;
        flipHorizontal();
    } else if ((bits & kRight) != 0 && x < old_left) {
        m_state = (m_state & ~kRight) | kLeft;
        flipHorizontal();
    }
    if ((bits & kTop) != 0 && y > old_bottom) {
        m_state = (m_state & ~kTop) | kBottom;
        flipVertical();
    } else if ((bits & kBottom) != 0 && y < old_top) {
        m_state = (m_state & ~kBottom) | kTop;
        flipVertical();
    }
    // 4. Centred: the opposite edge moves the other way by as much.
    if (Xocentered) {
        // Moving the left edge from 100 to 90 takes the right edge from 200 to 210, so the middle
        // stays where it was.
        if ((bits & kLeft) != 0) right = old_right + (old_left - left);
        if ((bits & kRight) != 0) left = old_left - (right - old_right);
        if ((bits & kTop) != 0) bottom = old_bottom + (old_top - top);
        if ((bits & kBottom) != 0) top = old_top - (bottom - old_bottom);
        // Mirroring can push the opposite edge past the dragged one. With edges at 100 and 200, a
        // left edge dragged to 180 would mirror the right one to 120; it is held at 180, giving
        // width 0 and not a negative one.
        right = std::max(right, left);
        bottom = std::max(bottom, top);
    }
    // 5.
    setRect(XoRectangle{int16_t(std::clamp<int32_t>(left, -32768, 32767)),
                        int16_t(std::clamp<int32_t>(top, -32768, 32767)),
                        uint16_t(std::clamp<int32_t>(right - left, 0, 65535)),
                        uint16_t(std::clamp<int32_t>(bottom - top, 0, 65535))});
}

// Undo.

void XoControl::undo(XoUndoRecord* record) {
    // Each kind leaves its record describing the reverse step, so calling undo again with the same
    // record redoes the change.
    switch (record->kind) {
    case kXoUndoMove:
        if (!hasFlag(kXoObjectFlagLockLocation)) {
            XoRectangle moved = m_rect;
            // With a recorded offset of 10, -5 a control at 110, 45 goes back to 100, 50, and the
            // record then holds -10, 5. For a locked control neither the place nor the record
            // changes.
            moved.x = int16_t(moved.x - record->data.offset.dx);
            moved.y = int16_t(moved.y - record->data.offset.dy);
            setRect(moved);
            record->data.offset = {int16_t(-record->data.offset.dx), int16_t(-record->data.offset.dy)};
        }
        break;
    case kXoUndoRectangle: {
        XoRectangle before = record->data.rect;
        // The present rectangle is stored before setRect replaces it; the other way round the redo
        // would have nothing to return to.
        record->data.rect = m_rect;
        setRect(before);
        break;
    }
    case kXoUndoDelete:
        // The kind changes only on success, so after a failure the record still describes the step
        // that has yet to be done. Both delete cases return without the group update at the end.
        if (restoreDeleted(record->data.layer)) record->kind = kXoUndoDeleteUndone;
        return;
    case kXoUndoDeleteUndone:
        if (del(false)) record->kind = kXoUndoDelete;
        return;
    default:
        setRect(m_rect);
        break;
    }
    updateOwningGroup(false);
}

// Puts a deleted control back under the parent it still points to, then selects and redraws it.
// The checks for a stack, a proxy and a card come before the control is attached anywhere, so a
// false answer means it was not inserted.
bool XoControl::restoreDeleted(uint16_t layer) {
    XoObject* owner = getParent();
    XoStack* stack = XoStack::From(getOwningStack());
    if (stack == nullptr || !ensureProxy()) return false;
    // In a group the control is appended and the recorded layer is not used; the layer matters
    // only for a control directly on a card.
    if (XoGroup* group = XoGroup::From(owner); group != nullptr) {
        group->appendControl(this);
    } else {
        XoCard* card = XoCard::From(owner);
        // When the former parent is not a card, or is a card that does not belong to this stack,
        // the stack's current card takes the control.
        if (card == nullptr || card->getParent() != stack) card = stack->getCurrentCard();
        if (card == nullptr) return false;
        stack->appendControl(this);
        setOwnerOfChildren();
        card->addControl(this);
        // Layer 0 means none was recorded, and the control stays where addControl put it.
        if (layer != 0) XoCardSetLayerOf(card, this, layer);
    }
    if (Xoselected != nullptr) {
        // The selection is changed with messages locked, and the earlier lock state is put back
        // rather than simply cleared, since the caller may have locked them itself. One
        // selectedObjectChanged is then handed to the display.
        bool locked = Xolockmessages;
        Xolockmessages = true;
        Xoselected->add(this, false);
        Xolockmessages = locked;
    }
    if (Xoscreen != nullptr) Xoscreen->addMessage(this, XoNAME("selectedObjectChanged"), nullptr, nullptr);
    redrawIfOpen();
    return true;
}

// Pasting.

void XoControl::paste() {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    // Pasting needs the default stack to be open for editing; in other modes, or without a card,
    // the call ends with nothing changed.
    if (stack == nullptr || stack->getMode() != kEditableTopLevel) return;
    XoCard* card = stack->getCurrentCard();
    if (card == nullptr) return;
    setParent(card);
    XoRectangle area = card->getRect();
    int32_t centre_x = m_rect.x + m_rect.width / 2;
    int32_t centre_y = m_rect.y + m_rect.height / 2;
    // Only the control's centre is tested, so a control that partly overhangs the card keeps its
    // place. On a card of 400 by 300 at 0, 0, a control of 100 by 50 at 380, 10 has its centre at
    // x 430, so it is moved to 150, 125.
    if (centre_x < area.x || centre_y < area.y || centre_x >= area.x + area.width ||
        centre_y >= area.y + area.height) {
        XoRectangle centred = m_rect;
        centred.x = int16_t(area.x + (int32_t(area.width) - m_rect.width) / 2);
        centred.y = int16_t(area.y + (int32_t(area.height) - m_rect.height) / 2);
        setRect(centred);
    }
    // The id the control came with is dropped before attachNew, so that it is not attached under
    // the id of the control it was copied from.
    m_id = 0;
    XoObjectHandle alive(this);
    attachNew(kXoControlPlaceKeep, false);
    // Attaching can destroy the control, so the handle is tested before its members. The selection
    // changes only under the pointer tool and only if the control is open.
    if (!alive.isValid() || stack->getTool(this) != kXoToolPointer || m_open_count == 0) return;
    if (Xoselected != nullptr) {
        Xoselected->clear(false);
        Xoselected->add(this, false);
    }
    redrawIfOpen();
}
