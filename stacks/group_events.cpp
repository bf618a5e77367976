// The group's event routing: keyboard traversal among its children (tab groups cycle with the
// arrow keys), keys to the child with the focus, and mouse events to the child under the mouse
// or the one that took the press; the radio behaviour that keeps one radio-style button of a
// family hilited.
#include "stacks/group.h"

#include "exec/interface_settings.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <initializer_list>
#include <vector>

namespace {

// Passes keyboard focus, keys and mouse events from a group to one of its children. The child with
// the key focus and the child under the mouse are tracked separately; a third record,
// m_focus_on_entry, names the child to focus when the group itself gets the focus. A mouse move
// chooses the mouse child, and presses, releases and drags then go to that child, so a move has to
// come first. Children may run handlers that delete objects, so the key, press and release paths
// hold handles and test them before touching members again.
XoCard* CardOf(XoGroup* group) {
    return XoCard::From(group->getOwningCard());
}

// An object without a stack counts as being in the browse tool.
uint32_t ToolOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    XoStack* real = XoStack::From(stack.get());
    return real != nullptr ? real->getTool(object) : uint32_t(kXoToolBrowse);
}

} // namespace

uint16_t XoGroup::getTransientMargin() const {
    return 0;
}

// Keyboard traversal.

void XoGroup::focusIn() {
    if (hasState(kXoObjectStateFocused)) return;
    // Without a child to enter, the traversal finds one (and only records it); nothing found,
    // the card moves the focus on.
    if (m_focus_on_entry == nullptr && !focusNext()) {
        if (XoCard* card = CardOf(this); card != nullptr) card->focusNext();
        return;
    }
    // A traversal that settled on m_pending_focus has set m_key_focused directly, so there is
    // nothing left to enter.
    if (m_focus_on_entry == nullptr || m_key_focused != nullptr) return;
    // The record and the state are set before the child is told, so code run by its focusIn
    // already sees the group as focused.
    m_key_focused = m_focus_on_entry;
    setState(true, kXoObjectStateFocused);
    m_key_focused->focusIn();
}

// Records the path down to a control, one step in each group. For a control in group B inside this
// group, B records the control and this group records B; a later focusIn then follows that trail.
// Groups that already have the focus keep their record, and the climb ends at the first parent
// that is not a group.
void XoGroup::aimFocusAt(XoObject* control) {
    for (XoObject* child = control; child != nullptr && child != this; child = child->getParent()) {
        XoGroup* group = XoGroup::From(child->getParent());
        if (group == nullptr) return;
        if (!group->hasState(kXoObjectStateFocused)) group->m_focus_on_entry = static_cast<XoControl*>(child);
    }
}

bool XoGroup::moveKeyFocusTo(XoControl* child) {
    // Without a focused child the group is not focused yet: the child takes the focus when the
    // group gets it.
    if (m_key_focused == nullptr) {
        m_focus_on_entry = child;
        return true;
    }
    if (child == m_key_focused) {
        // A child that gave up the focus when the walk passed it takes it again.
        if (!child->hasState(kXoObjectStateFocused)) {
            setState(true, kXoObjectStateFocused);
            child->focusIn();
        }
        return true;
    }
    XoControl* old = m_key_focused;
    // Cleared before the old child is told, so that a focus set by its focusOut can be recognised.
    // The new child takes over only if the record is still empty afterwards.
    m_key_focused = nullptr;
    old->focusOut();
    if (m_key_focused == nullptr) {
        m_key_focused = child;
        child->focusIn();
        setState(true, kXoObjectStateFocused);
    }
    return true;
}

bool XoGroup::focusNext() {
    return focusNextFrom(false);
}

bool XoGroup::focusNextFrom(bool from_start) {
    // A focused tab group is a single stop for traversal and refuses to move inside itself. The
    // arrow keys get past this test by clearing the focused state first.
    if ((hasState(kXoObjectStateFocused) && hasFlag(kXoGroupFlagTabGroupBehavior)) ||
        !hasFlag(kXoObjectFlagTraversalOn) || !hasFlag(kXoObjectFlagVisible))
        return false;
    // While a key or a mouse release is being passed to a child, traversal settles on that child
    // instead of walking.
    if (m_pending_focus != nullptr) {
        m_key_focused = m_pending_focus;
        return true;
    }
    if (m_children == nullptr) return false;
    // The walk begins with the focused child itself, not the one after it, so a nested group can
    // first move within itself. It does not wrap: with children A, B, C and the focus on B, it
    // asks B and C and then stops.
    XoControl* start = m_key_focused != nullptr && !from_start ? m_key_focused : m_children;
    XoControl* child = start;
    do {
        if (child->focusNext()) return moveKeyFocusTo(child);
        child = Next(child);
    } while (child != m_children);
    if (!hasState(kXoObjectStateFocused) || m_key_focused == nullptr) return false;
    XoControl* old = m_key_focused;
    // No child accepted, so the focused one gives up the focus and false lets the caller look
    // elsewhere. If its focusOut put the focus on another child, that choice stands and the result
    // is true.
    m_key_focused = nullptr;
    old->focusOut();
    if (m_key_focused == nullptr) {
        m_key_focused = old;
        return false;
    }
    return true;
}

bool XoGroup::focusPrevious() {
    return focusPreviousFrom(false);
}

bool XoGroup::focusPreviousFrom(bool from_end) {
    if ((hasState(kXoObjectStateFocused) && hasFlag(kXoGroupFlagTabGroupBehavior)) ||
        !hasFlag(kXoObjectFlagTraversalOn) || !hasFlag(kXoObjectFlagVisible) || m_children == nullptr)
        return false;
    // The ring is circular, so the one before the first child is the last. The walk goes back from
    // there, or from the focused child, and ends after asking the first.
    XoControl* last = static_cast<XoControl*>(m_children->previous());
    XoControl* child = m_key_focused != nullptr && !from_end ? m_key_focused : last;
    for (;;) {
        if (child->focusPrevious()) return moveKeyFocusTo(child);
        if (child == m_children) break;
        child = static_cast<XoControl*>(child->previous());
    }
    return false;
}

void XoGroup::focusOut() {
    XoControl* old = m_key_focused;
    if (old != nullptr) {
        m_key_focused = nullptr;
        old->focusOut();
        // The child's focusOut may have moved the focus to another child of this group; the group
        // then stays focused.
        if (m_key_focused != nullptr) return;
    }
    setState(false, kXoObjectStateFocused);
    // Remembers the child that had the focus, so the group returns to it the next time it is
    // entered.
    if (old != nullptr) m_focus_on_entry = old;
}

// Passes a key on with the child pinned as m_pending_focus, so a traversal started by its handler
// ends at that child. If the group is gone afterwards, no member may be touched, not even to clear
// the pin.
bool XoGroup::routeKeyToChild(XoControl* child, XoStringRef text, uint32_t key) {
    m_pending_focus = child;
    XoObjectHandle self(this);
    XoObjectHandle alive(child);
    bool taken = child->handleKeyDown(text, key);
    if (!self.isValid()) return taken;
    if (taken && alive.isValid()) radioBehavior(0, child);
    m_pending_focus = nullptr;
    return taken;
}

bool XoGroup::handleKeyDown(XoStringRef text, uint32_t key) {
    // A child that was only recorded for entry becomes the key child as soon as a key arrives.
    if (m_key_focused == nullptr) m_key_focused = m_focus_on_entry;
    XoControl* child = m_key_focused;
    if (child == nullptr) return false;
    // Without the tab group behaviour the child gets every key, Tab and arrows included.
    if (!hasFlag(kXoGroupFlagTabGroupBehavior)) return child->handleKeyDown(text, key);
    XoCard* card = CardOf(this);
    switch (key) {
    case kXoKeyTab:
        // Tab leaves the group as a whole: the card moves the focus on, backward with Shift. The
        // key counts as taken even without a card.
        if (card != nullptr) {
            if ((Xomodifierstate & kXoEventModifierShift) != 0)
                card->focusPrevious();
            else
                card->focusNext();
        }
        return true;
    case kXoKeyLeft:
    case kXoKeyUp:
        // focusPrevious refuses a focused tab group, so the state is lifted for the length of the
        // walk.
        setState(false, kXoObjectStateFocused);
        if (!focusPrevious()) {
            // No earlier child accepted. With the record dropped, the second walk starts from the
            // last child, which makes the arrows cycle.
            m_key_focused = nullptr;
            focusPrevious();
        }
        setState(true, kXoObjectStateFocused);
        return true;
    case kXoKeyRight:
    case kXoKeyDown:
        setState(false, kXoObjectStateFocused);
        if (!focusNext()) {
            XoControl* old = m_key_focused;
            // The same wrap going forward: from C in A, B, C the second walk starts at A. As no
            // child is focused then, the walk only records its find in m_focus_on_entry, and the
            // lines after it make that the key child and focus it.
            m_key_focused = nullptr;
            if (old != nullptr) old->focusOut();
            focusNext();
            if (m_key_focused == nullptr) m_key_focused = m_focus_on_entry;
            if (m_key_focused != nullptr && m_key_focused != old) m_key_focused->focusIn();
        }
        setState(true, kXoObjectStateFocused);
        return true;
    default:
        return routeKeyToChild(child, text, key);
    }
}

bool XoGroup::handleKeyUp(XoStringRef text, uint32_t key) {
    return m_key_focused != nullptr && m_key_focused->handleKeyUp(text, key);
}

// The mouse.

namespace {

// The handle pass over one child: a nested group's selected children, else the child itself when
// it is selected with a handle under the point (it then gets the move).
bool TakesByHandle(XoControl* child, int16_t x, int16_t y) {
    // A nested group is asked first, so a handle of a selected control inside it wins over the
    // nested group's own handles.
    if (XoGroup* nested = XoGroup::From(child); nested != nullptr && nested->findMouseFocus(x, y, true))
        return true;
    if (!child->hasState(kXoObjectStateSelected) || child->handleAt(x, y, nullptr) == 0) return false;
    child->handleMouseMove(x, y);
    return true;
}

// In the pointer tool a press is the group's own (it moves or resizes as one control) unless a
// child is under the mouse and both the engine and the group let grouped controls be selected.
bool HandledAsOne(const XoGroup* group, const XoControl* child) {
    return child == nullptr || !Xoselectgroupedcontrols || group->hasFlag(kXoGroupFlagGroupedNotSelectable);
}

} // namespace

// Offers the point from the last child back to the first, which is topmost first, as drawing runs
// the other way. The first child to accept becomes the mouse child; the one before it is told to
// leave only then.
bool XoGroup::findMouseFocus(int16_t x, int16_t y, bool editing) {
    XoControl* previous = getMouseFocusedChild();
    if (m_children == nullptr) return false;
    XoControl* child = static_cast<XoControl*>(m_children->previous());
    for (;;) {
        XoObjectHandle alive(child);
        if (editing ? TakesByHandle(child, x, y) : child->handleMouseMove(x, y)) {
            if (previous != nullptr && previous != child) previous->handleMouseLeave();
            m_mouse_focused.assign(child);
            return true;
        }
        // A child deleted by its own handler can no longer lead to its neighbour, so the walk ends
        // here.
        if (!alive.isValid()) return false;
        if (!editing && child == previous) {
            // The old mouse child refused the point. The record is cleared before it is told to
            // leave, and previous is set to null so that it is not told twice.
            m_mouse_focused.clear();
            previous->handleMouseLeave();
            previous = nullptr;
        }
        if (child == m_children) break;
        child = static_cast<XoControl*>(child->previous());
    }
    return false;
}

bool XoGroup::handleMouseMove(int16_t x, int16_t y) {
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    uint32_t tool = ToolOf(this);
    // Disabled blocks the mouse only in the browse tool; the other tools can still reach the
    // group.
    if (hasFlag(kXoObjectFlagDisabled) && tool == kXoToolBrowse) return false;
    if (hasState(kXoControlStateMovingSelection | uint32_t(kXoObjectStateDragging)))
        return XoControl::handleMouseMove(x, y);
    setMousePosition(x, y);
    if (tool != kXoToolBrowse && tool != kXoToolHelp && tool != kXoToolPointer)
        return XoControl::handleMouseMove(x, y);
    if (scrollbarMouseMove(x, y, m_hscrollbar, m_vscrollbar)) return true;
    // After a press the child keeps getting moves even when the mouse is outside the group. The
    // grab ends with the first move it refuses.
    if (m_mouse_grabbed != 0) {
        if (XoControl* child = getMouseFocusedChild(); child != nullptr && child->handleMouseMove(x, y))
            return true;
    }
    m_mouse_grabbed = 0;
    XoRectangle point = {x, y, 1, 1};
    // The base test is called on purpose: the group's own hitTest also wants a child or scrollbar
    // under the point and would fail in the gaps between children.
    if (!XoControl::hitTest(point)) {
        if (XoControl* child = getMouseFocusedChild(); child != nullptr) {
            m_mouse_focused.clear();
            child->handleMouseLeave();
        }
        return false;
    }
    // A selected group claims the move even where no child does.
    return findMouseFocus(x, y, false) || hasState(kXoObjectStateSelected);
}

void XoGroup::handleMouseLeave() {
    m_mouse_grabbed = 0;
    // Only one side hears of it: the mouse child if there is one, else the group itself through
    // the mouseLeave message.
    if (XoControl* child = getMouseFocusedChild(); child != nullptr) {
        m_mouse_focused.clear();
        setState(false, kXoObjectStateDragging);
        child->handleMouseLeave();
    } else {
        sendMessage(XoNAME("mouseLeave"), nullptr);
    }
    setState(false,
             uint32_t(kXoObjectStatePressed) | kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab);
}

bool XoGroup::handleDragStart() {
    // A drag needs a press that a child took; one that grabbed a scrollbar does not start it.
    if (m_mouse_grabbed == 0 || hasState(kXoControlStateHScrollbarGrab | kXoControlStateVScrollbarGrab) ||
        ToolOf(this) != kXoToolBrowse)
        return false;
    if (XoControl* child = getMouseFocusedChild(); child != nullptr) return child->handleDragStart();
    return XoControl::handleDragStart();
}

bool XoGroup::handleMouseDown(uint16_t button) {
    XoControl* child = getMouseFocusedChild();
    if (ToolOf(this) == kXoToolPointer && HandledAsOne(this, child)) {
        if (button == 1) {
            // A second press before the release is refused.
            if (hasState(kXoObjectStatePressed)) return false;
            setState(true, kXoObjectStatePressed);
            // The group is selected, moved or resized as one control.
            editMouseDown(true);
            return true;
        }
        sendMessageWithInteger(XoNAME("mouseDown"), button);
        return true;
    }
    if (scrollbarMouseDown(button, m_hscrollbar, m_vscrollbar)) return true;
    if (child == nullptr) return false;
    setState(true, kXoObjectStatePressed);
    // The grab is in place before the child's handler runs. A refusal takes it back, but only if
    // the group survived the call.
    m_mouse_grabbed = 1;
    XoObjectHandle self(this);
    if (child->handleMouseDown(button)) return true;
    if (self.isValid()) {
        setState(false, kXoObjectStatePressed);
        m_mouse_grabbed = 0;
    }
    return false;
}

bool XoGroup::handleMouseUp(uint16_t button, bool release) {
    XoControl* child = getMouseFocusedChild();
    if (ToolOf(this) == kXoToolPointer && HandledAsOne(this, child)) {
        if (button == 1) {
            // A release without a press recorded here is not the group's.
            if (!hasState(kXoObjectStatePressed)) return false;
            setState(false, kXoObjectStatePressed);
            editMouseUp(true, release);
            return true;
        }
        sendMessageWithInteger(XoNAME(release ? "mouseRelease" : "mouseUp"), button);
        return true;
    }
    if (scrollbarMouseUp(button, m_hscrollbar, m_vscrollbar)) return true;
    setState(false, kXoObjectStatePressed);
    // Pins the child for the release as routeKeyToChild does for a key, so each later path on
    // which the group survives has to clear it.
    m_pending_focus = child;
    bool radio = ToolOf(this) != kXoToolPointer;
    XoObjectHandle self(this);
    XoObjectHandle alive(child);
    // Before the release the pressed button counts (its press under the mouse); after it, its
    // hilite.
    if (radio && button == 1 && child != nullptr) radioBehavior(0, child);
    if (!self.isValid()) return true;
    m_mouse_grabbed = 0;
    // With no child, or one deleted by the radio step, the release still counts as taken.
    if (child == nullptr || !alive.isValid()) {
        m_pending_focus = nullptr;
        return true;
    }
    bool taken = child->handleMouseUp(button, release);
    if (!self.isValid()) return taken;
    m_pending_focus = nullptr;
    if (!taken) return false;
    if (radio && alive.isValid()) radioBehavior(0, child);
    return true;
}

// Radio families.

void XoGroup::radioBehavior(uint32_t card_id, XoControl* control) {
    // Only a radio-style direct child can switch the others off, and passing isChild also means
    // that the ring walked below is not empty.
    if (!hasFlag(kXoGroupFlagRadioBehavior) || control == nullptr || !control->isRadioStyle() ||
        !isChild(control))
        return;
    const XoRectangle& r = control->getRect();
    // The right and bottom edges are outside: x 10 with width 20 covers 10 to 29.
    bool pressed_inside = control->hasState(kXoObjectStatePressed) && m_mouse_x >= r.x && m_mouse_y >= r.y &&
                          m_mouse_x < r.x + r.width && m_mouse_y < r.y + r.height;
    // A control that is neither hilited nor pressed under the mouse must not clear the others, or
    // the family could end with none hilited.
    if (!control->getHiliteOnCard(card_id) && !pressed_inside) return;
    // A button whose hilite changes may run a handler that changes the children: walk a copy.
    std::vector<XoObjectHandle> others;
    XoControl* child = m_children;
    do {
        if (child != control && child->getTypeCode() == kXoObjectTypeButton && child->isRadioStyle())
            others.emplace_back(child);
        child = Next(child);
    } while (child != m_children);
    for (XoObjectHandle& other : others) {
        XoControl* button = XoControl::From(other.get());
        // An earlier handler may have deleted this button or moved it to another parent, so both
        // are tested again just before the change.
        if (button != nullptr && button->getParent() == this && button->getHiliteOnCard(card_id))
            button->setHiliteOnCard(card_id, false);
    }
}

// Numbers count buttons only, starting at 1: for a button, a field and a hilited button the result
// is the last one with number 2. None found gives null and 0.
XoControl* XoGroup::getHilitedButton(uint32_t card_id, int16_t* r_number) const {
    XoControl* pressed = m_mouse_grabbed != 0 ? getMouseFocusedChild() : nullptr;
    int16_t number = 0;
    if (m_children != nullptr) {
        XoControl* child = m_children;
        do {
            if (child->getTypeCode() == kXoObjectTypeButton) {
                number++;
                // While the mouse is grabbed, the child holding the press is passed over even if
                // hilited, but it has already been counted.
                if (child != pressed && child->getHiliteOnCard(card_id)) {
                    if (r_number != nullptr) *r_number = number;
                    return child;
                }
            }
            child = Next(child);
        } while (child != m_children);
    }
    if (r_number != nullptr) *r_number = 0;
    return nullptr;
}

bool XoGroup::handleDoubleDown(uint16_t button) {
    if (scrollbarDoubleDown(button, m_hscrollbar, m_vscrollbar)) return true;
    XoControl* child = getMouseFocusedChild();
    if (child == nullptr) return false;
    setState(true, kXoObjectStatePressed);
    // The second press of a double click grabs the child just like a single one and is undone the
    // same way on refusal.
    m_mouse_grabbed = 1;
    XoObjectHandle self(this);
    if (child->handleDoubleDown(button)) return true;
    if (self.isValid()) {
        setState(false, kXoObjectStatePressed);
        m_mouse_grabbed = 0;
    }
    return false;
}

bool XoGroup::handleDoubleUp(uint16_t button) {
    if (scrollbarDoubleUp(button, m_hscrollbar, m_vscrollbar)) return true;
    // Cleared before the child is called, so nothing of the group is touched after a handler that
    // might delete it.
    setState(false, kXoObjectStatePressed);
    m_mouse_grabbed = 0;
    XoControl* child = getMouseFocusedChild();
    return child == nullptr || child->handleDoubleUp(button);
}

// Hit tests.

bool XoGroup::hitTest(const XoRectangle& rect) {
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    if (!XoControl::hitTest(rect)) return false;
    for (XoControl* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr && bar->hitTest(rect)) return true;
    // An empty group has no child to hit, so it answers to its whole rectangle, but not in the
    // browse tool.
    if (m_children == nullptr) return ToolOf(this) != kXoToolBrowse;
    XoControl* child = m_children;
    do {
        if (child->hitTest(rect)) return true;
        child = Next(child);
    } while (child != m_children);
    // A point between the children misses the group, even though it lies inside its rectangle.
    return false;
}

XoControl* XoGroup::findAt(int16_t x, int16_t y) {
    if (!hasFlag(kXoObjectFlagVisible)) return nullptr;
    if (hasFlag(kXoObjectFlagDisabled) && ToolOf(this) == kXoToolBrowse) return nullptr;
    if (x < m_rect.x || y < m_rect.y || x >= m_rect.x + m_rect.width || y >= m_rect.y + m_rect.height)
        return nullptr;
    if (m_children != nullptr) {
        // Topmost child first, so the control found is the one seen at that point.
        XoControl* child = static_cast<XoControl*>(m_children->previous());
        for (;;) {
            if (XoControl* found = child->findAt(x, y); found != nullptr) return found;
            if (child == m_children) break;
            child = static_cast<XoControl*>(child->previous());
        }
    }
    // Where no child is found, an opaque group answers for itself; otherwise null tells the caller
    // that nothing was found here.
    return hasFlag(kXoObjectFlagOpaque) ? this : nullptr;
}

// Enabling reaches every child.

void XoGroup::SetDisabled(XoExecContext& context, uint32_t part, bool disabled) {
    // Read before the base call, which may change the flag. If nothing changes, the children are
    // left alone, so one disabled by itself stays so.
    bool changed = hasFlag(kXoObjectFlagDisabled) != disabled;
    XoControl::SetDisabled(context, part, disabled);
    if (!changed) return;
    for (XoControl* bar : {m_hscrollbar, m_vscrollbar})
        if (bar != nullptr) {
            // The scrollbars are set by flag alone and take on the group's 3D and opaque look at
            // the same time.
            bar->setFlag(hasFlag(kXoObjectFlagThreeD), kXoObjectFlagThreeD);
            bar->setFlag(hasFlag(kXoObjectFlagOpaque), kXoObjectFlagOpaque);
            bar->setFlag(disabled, kXoObjectFlagDisabled);
        }
    XoControl* child = m_children;
    if (child != nullptr) do {
            // Nested groups pass the change further down. Enabling the group also enables children
            // that had been disabled one by one before.
            child->SetDisabled(context, part, disabled);
            child = Next(child);
        } while (child != m_children);
}

void XoGroup::SetEnabled(XoExecContext& context, uint32_t part, bool enabled) {
    SetDisabled(context, part, !enabled);
}
