// The card's input routing: keyboard focus among its layers, keys to the focused control, mouse
// moves to the control under the mouse (the one that took a press keeps the moves until the
// release), presses, releases and double clicks, and the card's own messages when no control
// takes an event. Tools other than browse act only in a stack opened for editing.
#include "controls/tooltip.h"
#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/selected_list.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "stacks/card.h"
#include "stacks/card_creation.h"
#include "stacks/group.h"
#include "stacks/stack.h"

namespace {

bool PointInRect(const XoRectangle& rect, int16_t x, int16_t y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

bool ButtonIsDown(uint16_t button) {
    return button >= 1 && button <= 32 && (Xobuttonstate & (1u << (button - 1))) != 0;
}

// The control is the layer's control or lies inside it through groups.
bool IsInside(const XoObject* layer_control, const XoObject* control) {
    for (const XoObject* object = control; object != nullptr; object = object->getParent())
        if (object == layer_control) return true;
    return false;
}

bool IsDragging() {
    return Xodispatcher != nullptr && Xodispatcher->isDragging();
}

// While a handler of the press waited and the button came up, the release is delivered inside
// the press with messages locked, so that no "mouseUp" is sent for it.
class MessagesLocked {
  public:
    MessagesLocked() : m_saved(Xolockmessages) { Xolockmessages = true; }
    ~MessagesLocked() { Xolockmessages = m_saved; }
    MessagesLocked(const MessagesLocked&) = delete;
    MessagesLocked& operator=(const MessagesLocked&) = delete;

  private:
    bool m_saved;
};

// "mouseStillDown" runs from "idle" messages while the button is held.
void ScheduleStillDown(XoObject* object) {
    if (Xoscreen != nullptr && object->hasHandler(XoNAME("mouseStillDown")))
        Xoscreen->delayMessage(object, XoNAME("idle"), Xoidlerate);
}

// The rubber band of the pointer tool: engine-wide, as only one press runs at a time.
XoPoint s_band_origin = {0, 0};
XoRectangle s_band_rect = {0, 0, 0, 0};
bool s_selection_started = false;

XoRectangle Spanning(XoPoint a, int16_t x, int16_t y) {
    int16_t left = a.x < x ? a.x : x;
    int16_t top = a.y < y ? a.y : y;
    int32_t right = a.x < x ? x : a.x;
    int32_t bottom = a.y < y ? y : a.y;
    return {left, top, static_cast<uint16_t>(right - left + 1), static_cast<uint16_t>(bottom - top + 1)};
}

bool Overlap(const XoRectangle& a, const XoRectangle& b) {
    return a.x < b.x + int32_t(b.width) && b.x < a.x + int32_t(a.width) && a.y < b.y + int32_t(b.height) &&
           b.y < a.y + int32_t(a.height);
}

bool Encloses(const XoRectangle& outer, const XoRectangle& inner) {
    return inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + int32_t(inner.width) <= outer.x + int32_t(outer.width) &&
           inner.y + int32_t(inner.height) <= outer.y + int32_t(outer.height);
}

XoRectangle Clipped(const XoRectangle& rect, const XoRectangle& clip) {
    int32_t left = rect.x > clip.x ? rect.x : clip.x;
    int32_t top = rect.y > clip.y ? rect.y : clip.y;
    int32_t right = rect.x + int32_t(rect.width) < clip.x + int32_t(clip.width)
                        ? rect.x + int32_t(rect.width)
                        : clip.x + int32_t(clip.width);
    int32_t bottom = rect.y + int32_t(rect.height) < clip.y + int32_t(clip.height)
                         ? rect.y + int32_t(rect.height)
                         : clip.y + int32_t(clip.height);
    if (right <= left || bottom <= top) return {0, 0, 0, 0};
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

XoRectangle Union(const XoRectangle& a, const XoRectangle& b) {
    if (a.width == 0 || a.height == 0) return b;
    int32_t left = a.x < b.x ? a.x : b.x;
    int32_t top = a.y < b.y ? a.y : b.y;
    int32_t right =
        a.x + int32_t(a.width) > b.x + int32_t(b.width) ? a.x + int32_t(a.width) : b.x + int32_t(b.width);
    int32_t bottom =
        a.y + int32_t(a.height) > b.y + int32_t(b.height) ? a.y + int32_t(a.height) : b.y + int32_t(b.height);
    return {int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// Whether the rubber band takes the control: its own hit test of the rectangle ("intersect",
// and a plain overlap for a control without width or height), or lying wholly inside it.
bool BandTakes(XoObject* object, const XoRectangle& band) {
    if (band.width == 0 || band.height == 0) return false;
    XoRectangle rect = object->getRect();
    if (Xoselectionmode == 0) return Encloses(band, rect);
    XoControl* control = XoControl::From(object);
    bool hit = control != nullptr && control->hitTest(band);
    if (!hit && (rect.width == 0 || rect.height == 0)) hit = Overlap(band, rect);
    return hit;
}

bool NameIs(XoNameRef name, const char* text) {
    return XoStringIsEqualToCString(XoNameGetString(name), text, kXoStringOptionsCaseless);
}

} // namespace

uint32_t XoCard::tool() const {
    XoStack* stack = XoStack::From(stackObject());
    return stack != nullptr ? stack->getTool(this) : kXoToolBrowse;
}

uint32_t XoCard::sendMoveMessage(int16_t x, int16_t y) {
    if (m_move_repeats && !IsDragging()) return kXoMessageStatusNotHandled;
    return sendMessageWithTwoIntegers(XoNAME(IsDragging() ? "dragMove" : "mouseMove"), x, y);
}

// The button as its text ("1", "2", ...).
uint32_t XoCard::sendButtonMessage(const char* message, uint16_t button) {
    XoAutoRef<XoString> text;
    if (!XoStringFormat(text.out(), "%u", static_cast<unsigned>(button))) return kXoMessageStatusError;
    return sendMessageWithValue(XoNAME(message), text.get());
}

// Keyboard focus.

void XoCard::gainFocus(XoObjectReference* entry) {
    setState(true, kXoObjectStateFocused);
    if (XoObject* control = entry->getControl()) control->focusIn();
}

void XoCard::loseFocus(XoObjectReference* entry) {
    setState(false, kXoObjectStateFocused);
    if (XoObject* control = entry->getControl()) control->focusOut();
}

void XoCard::focusIn() {
    if (m_old_key_focused != nullptr && m_key_focused == nullptr) {
        m_key_focused = m_old_key_focused;
        gainFocus(m_key_focused);
    }
    if (m_key_focused == nullptr) focusWalk(true, true);
}

void XoCard::focusOut() {
    if (m_key_focused != nullptr) {
        XoObjectReference* entry = m_key_focused;
        m_old_key_focused = entry;
        m_key_focused = nullptr;
        loseFocus(entry);
        return;
    }
    sendMessage(XoNAME("focusOut"), nullptr);
    m_old_key_focused = nullptr;
}

bool XoCard::focusNext() {
    return focusWalk(true, false);
}

bool XoCard::focusPrevious() {
    return focusWalk(false, false);
}

bool XoCard::focusWalk(bool forward, bool from_end) {
    if (m_open_count == 0) return false;
    if (m_layers == nullptr) {
        m_key_focused = nullptr;
        m_old_key_focused = nullptr;
        return false;
    }
    XoObjectReference* start = m_key_focused;
    if (start == nullptr || from_end) start = forward ? m_layers : m_layers->previousEntry();
    m_default_button = nullptr;
    XoObjectReference* entry = start;
    XoObjectReference* found = nullptr;
    do {
        XoObject* control = entry->getControl();
        if (control != nullptr && (forward ? control->focusNext() : control->focusPrevious())) {
            found = entry;
            break;
        }
        entry = forward ? entry->nextEntry() : entry->previousEntry();
    } while (m_layers != nullptr && entry != start);
    if (found != nullptr) {
        if (found != m_key_focused) {
            XoObjectReference* old = m_key_focused;
            m_old_key_focused = old;
            m_key_focused = nullptr;
            if (old != nullptr) {
                loseFocus(old);
                // The focus-out handling took that control off the card.
                if (m_old_key_focused == nullptr) return false;
            }
            if (m_key_focused == nullptr) m_key_focused = found;
        }
        gainFocus(m_key_focused);
        return true;
    }
    if (m_key_focused != nullptr) {
        // The focused layer again, from its start: a group wraps to its first (last) child.
        XoObject* control = m_key_focused->getControl();
        XoGroup* group = XoGroup::From(control);
        bool taken = group != nullptr
                         ? (forward ? group->focusNextFrom(true) : group->focusPreviousFrom(true))
                         : control != nullptr && (forward ? control->focusNext() : control->focusPrevious());
        if (taken) return true;
    }
    sendMessage(XoNAME("focusIn"), nullptr);
    return true;
}

void XoCard::setKeyFocus(XoObject* control) {
    if (m_layers == nullptr) return;
    // A control inside a group that has the focus already keeps it.
    if (m_key_focused != nullptr && m_key_focused->getControl() != control &&
        (control == nullptr || getKeyFocusedControl() != control)) {
        XoObjectReference* entry = m_key_focused;
        m_key_focused = nullptr;
        loseFocus(entry);
    }
    if (m_key_focused != nullptr || m_layers == nullptr) return;
    m_default_button = nullptr;
    XoObjectReference* entry = m_layers;
    do {
        XoObject* layer_control = entry->getControl();
        if (layer_control != nullptr && IsInside(layer_control, control)) {
            // The groups on the way take the focus to that control, not to the child they
            // would give it to on entry.
            if (XoGroup* group = XoGroup::From(layer_control); group != nullptr && group != control)
                group->aimFocusAt(control);
            m_key_focused = entry;
            gainFocus(entry);
            return;
        }
        entry = entry->nextEntry();
    } while (m_layers != nullptr && entry != m_layers);
}

// Keys.

bool XoCard::handleKeyDown(XoStringRef text, uint32_t key) {
    if (XoTooltip* tip = XoTooltipFind(); tip != nullptr) tip->hideTip();
    if (m_key_focused != nullptr && tool() == kXoToolBrowse)
        if (XoObject* control = m_key_focused->getControl()) return control->handleKeyDown(text, key);
    return XoObject::handleKeyDown(text, key);
}

bool XoCard::handleKeyUp(XoStringRef text, uint32_t key) {
    if (m_key_focused != nullptr && tool() == kXoToolBrowse)
        if (XoObject* control = m_key_focused->getControl()) return control->handleKeyUp(text, key);
    return XoObject::handleKeyUp(text, key);
}

// Mouse moves.

bool XoCard::handleMouseMove(int16_t x, int16_t y) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseMove(x, y);
    m_move_repeats = m_last_move.x == x && m_last_move.y == y;
    m_last_move = {x, y};
    // A control being dragged out with a creation tool takes the moves.
    if (m_mouse_grabbed != 0 && XoCardCreationMove(this, x, y)) return true;
    if (m_mouse_grabbed == 0)
        if (XoTooltip* tip = XoTooltipGet(); tip != nullptr) tip->updatePosition(x, y, this);
    setState(m_mouse_grabbed != 0 || PointInRect(m_rect, x, y), kXoCardStateMouseWithin);
    if (m_layers == nullptr) {
        sendMoveMessage(x, y);
        m_mouse_focused = nullptr;
        return false;
    }
    if (m_mouse_focused != nullptr) {
        XoObject* control = m_mouse_focused->getControl();
        if (m_mouse_grabbed != 0 && control != nullptr) {
            if (control->handleMouseMove(x, y)) return true;
            // Declined: it is given the move once more before the grab ends.
            control->handleMouseMove(x, y);
        }
        m_mouse_grabbed = 0;
    } else if (m_mouse_grabbed != 0) {
        // A press on the card itself: the rubber band of the pointer tool follows the mouse.
        if (hasState(kXoCardStateRubberBand)) {
            XoRectangle old_band = s_band_rect;
            XoRectangle new_band = Spanning(s_band_origin, x, y);
            XoRedrawLockScreen();
            s_band_rect = new_band;
            Xorubberband = new_band;
            XoRectangle changed{0, 0, 0, 0};
            if (XoObjectReference* entry = m_layers) do {
                    if (XoObject* control = entry->getControl())
                        selectInRect(control, old_band, new_band, changed);
                    entry = entry->nextEntry();
                } while (m_layers != nullptr && entry != m_layers);
            XoRedrawUnlockScreen();
            layerDirtyRect(old_band);
            layerDirtyRect(new_band);
        }
        sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
        return true;
    }
    if (findMouseFocus(x, y, true) || findMouseFocus(x, y, false)) return true;
    if (XoTooltip* tip = XoTooltipFind(); tip != nullptr) tip->clearTip();
    sendMoveMessage(x, y);
    return false;
}

bool XoCard::findMouseFocus(int16_t x, int16_t y, bool handles_only) {
    if (m_layers == nullptr) return false;
    XoObjectReference* found = nullptr;
    if (handles_only) {
        // A selected control with a selection handle under the point, from the top layer down.
        XoObjectReference* top = m_layers->previousEntry();
        XoObjectReference* entry = top;
        do {
            XoControl* control = XoControl::From(entry->getControl());
            // A group whose selected children have a handle under the point takes the mouse at
            // once: the press then reaches the child through the group.
            if (XoGroup* group = XoGroup::From(control);
                group != nullptr && group->findMouseFocus(x, y, true)) {
                XoObjectReference* old = m_mouse_focused;
                m_mouse_focused = entry;
                if (old != nullptr && old != entry)
                    if (XoObject* left = old->getControl()) left->handleMouseLeave();
                return true;
            }
            if (control != nullptr && control->hasState(kXoObjectStateSelected) &&
                control->handleAt(x, y, nullptr) != 0) {
                control->handleMouseMove(x, y);
                found = entry;
                break;
            }
            entry = entry->previousEntry();
        } while (m_layers != nullptr && entry != top);
        if (found == nullptr) return false;
    }
    bool restart = found == nullptr;
    while (restart && found == nullptr && m_layers != nullptr) {
        restart = false;
        XoObjectReference* top = m_layers->previousEntry();
        XoObjectReference* entry = top;
        do {
            XoObject* control = entry->getControl();
            if (control != nullptr && control->handleMouseMove(x, y)) {
                found = entry;
                break;
            }
            if (entry == m_mouse_focused) {
                // The control under the mouse until now declines: it is left, and the walk
                // starts again from the top.
                m_mouse_focused = nullptr;
                if (control != nullptr) control->handleMouseLeave();
                restart = true;
                break;
            }
            entry = entry->previousEntry();
        } while (m_layers != nullptr && entry != top);
    }
    if (found == nullptr) return false;
    XoObjectReference* old = m_mouse_focused;
    m_mouse_focused = found;
    if (old != nullptr && old != found)
        if (XoObject* left = old->getControl()) left->handleMouseLeave();
    XoObject* control = found->getControl();
    if (old == found || control == nullptr || control->getTypeCode() == kXoObjectTypeGroup) return true;
    if (control->getTypeCode() == kXoObjectTypeWidget && !IsDragging()) return true;
    // The control entered is given the move once more (a control whose own move made it the
    // mouse control has had its enter and its move).
    if (!Xomousecontrol.refersTo(control)) control->handleMouseMove(x, y);
    return true;
}

bool XoCard::moveMouseFocusTo(XoObject* control) {
    XoObjectReference* entry = findObjectReference(control);
    if (entry == nullptr) {
        handleMouseLeave();
        return true;
    }
    if (entry != m_mouse_focused) {
        handleMouseLeave();
        m_mouse_focused = entry;
    }
    control->handleMouseMove(Xomouseloc.x, Xomouseloc.y);
    return true;
}

void XoCard::handleMouseLeave() {
    setState(false, kXoCardStateMouseWithin);
    m_last_move = {INT16_MIN, INT16_MIN};
    if (XoTooltip* tip = XoTooltipFind(); tip != nullptr) tip->clearTip();
    if (m_mouse_focused != nullptr && m_mouse_grabbed == 0) {
        XoObject* control = m_mouse_focused->getControl();
        m_mouse_focused = nullptr;
        if (control != nullptr) control->handleMouseLeave();
        return;
    }
    sendMessage(XoNAME(IsDragging() ? "dragLeave" : "mouseLeave"), nullptr);
}

bool XoCard::handleDragStart() {
    if (m_mouse_grabbed == 0 || tool() != kXoToolBrowse) return false;
    if (m_mouse_focused != nullptr) {
        XoObject* control = m_mouse_focused->getControl();
        return control != nullptr && control->handleDragStart();
    }
    sendMessage(XoNAME("dragStart"), nullptr);
    Xodragsource.assign(this);
    return true;
}

// Presses and releases.

bool XoCard::handleMouseDown(uint16_t button) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseDown(button);
    m_mouse_grabbed = 1;
    uint32_t current_tool = tool();
    if (m_mouse_focused != nullptr) {
        if (XoObject* inner = getMouseFocusedControl()) ScheduleStillDown(inner);
        XoObjectHandle control(m_mouse_focused->getControl());
        if ((control.get() == nullptr || !control.get()->handleMouseDown(button)) &&
            current_tool == kXoToolBrowse)
            sendButtonMessage("mouseDown", 1);
        if (ButtonIsDown(button)) return true;
        MessagesLocked locked;
        if (!handleMouseUp(button, false) && control.get() != nullptr)
            control.get()->handleMouseUp(button, false);
        return true;
    }
    ScheduleStillDown(this);
    if (button == 2 || button == 3) {
        sendMessageWithInteger(XoNAME("mouseDown"), button);
        return false;
    }
    if (button != 1) return true;
    switch (current_tool) {
    case kXoToolBrowse:
        // A click on the card itself takes the focus from its controls.
        focusOut();
        sendButtonMessage("mouseDown", 1);
        if (!ButtonIsDown(1)) {
            MessagesLocked locked;
            handleMouseUp(1, false);
        }
        return true;
    case kXoToolPointer: {
        XoObjectHandle self(this);
        if (sendButtonMessage("mouseDown", 1) == kXoMessageStatusHandled && !Xoexitall) return true;
        Xoexitall = false;
        if (!self.isValid()) return true;
        // The rubber band starts at the press; without Shift the selection starts empty.
        if ((Xomodifierstate & kXoEventModifierShift) == 0 && Xoselected != nullptr) Xoselected->clear(true);
        setState(true, kXoCardStateRubberBand);
        s_band_origin = Xomouseloc;
        s_band_rect = {Xomouseloc.x, Xomouseloc.y, 1, 1};
        Xorubberband = s_band_rect;
        s_selection_started = false;
        return true;
    }
    case kXoToolHelp:
        return true;
    case 6: { // the dropper picks the screen colour under the mouse
        XoColor colour{};
        if (Xoscreen != nullptr) Xoscreen->pickScreenColor(stackObject(), Xomouseloc.x, Xomouseloc.y, colour);
        sendMessage(XoNAME("colorChanged"), nullptr);
        return true;
    }
    case 7:  // eraser
    case 12: // lasso
    case 23: // browser
    case kXoToolSelect:
        return false;
    default:
        // The creation tools make a control from its template (the paint tools paint into
        // images, which this build does not edit); the press is handled also when none could
        // be made.
        XoCardCreationDown(this, current_tool, Xomouseloc.x, Xomouseloc.y);
        return true;
    }
}

bool XoCard::handleMouseUp(uint16_t button, bool release) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseUp(button, release);
    if (button == 1 && XoCardCreationUp(this, Xomouseloc.x, Xomouseloc.y)) {
        m_mouse_grabbed = 0;
        return true;
    }
    if (m_mouse_focused != nullptr) {
        m_mouse_grabbed = 0;
        XoObject* control = m_mouse_focused->getControl();
        return control != nullptr && control->handleMouseUp(button, release);
    }
    if (!hasState(kXoCardStateMouseWithin) && !hasState(kXoCardStateRubberBand)) {
        m_mouse_grabbed = 0;
        return false;
    }
    const char* message = release ? "mouseRelease" : "mouseUp";
    if (button == 2 || button == 3) {
        m_mouse_grabbed = 0;
        sendButtonMessage(message, button);
        return true;
    }
    if (button == 1) {
        if (hasState(kXoCardStateRubberBand)) {
            setState(false, kXoCardStateRubberBand);
            layerDirtyRect(s_band_rect);
            s_band_rect = {0, 0, 0, 0};
            Xorubberband = s_band_rect;
            if (s_selection_started) {
                s_selection_started = false;
                XoObjectHandle self(this);
                sendMessage(XoNAME("objectSelectionEnded"), nullptr);
                if (!self.isValid()) return true;
            }
        }
        uint32_t current_tool = tool();
        if (current_tool == kXoToolBrowse || current_tool == kXoToolPointer) {
            m_mouse_grabbed = 0;
            sendButtonMessage(message, 1);
        }
    }
    m_mouse_grabbed = 0;
    return true;
}

bool XoCard::handleDoubleDown(uint16_t button) {
    uint32_t current_tool = tool();
    if (m_mouse_focused != nullptr) {
        m_mouse_grabbed = 1;
        XoObjectHandle control(m_mouse_focused->getControl());
        if ((control.get() == nullptr || !control.get()->handleDoubleDown(button)) &&
            current_tool == kXoToolBrowse)
            sendButtonMessage("mouseDoubleDown", 1);
        if (!ButtonIsDown(button)) {
            MessagesLocked locked;
            if (!handleDoubleUp(button) && control.get() != nullptr) control.get()->handleDoubleUp(button);
        }
        return true;
    }
    if (button == 1 && (current_tool == kXoToolBrowse || current_tool == kXoToolPointer))
        sendButtonMessage("mouseDoubleDown", 1);
    else if (button == 2 || button == 3)
        sendMessageWithInteger(XoNAME("mouseDoubleDown"), button);
    return true;
}

bool XoCard::handleDoubleUp(uint16_t button) {
    // A polygon being drawn with the graphic tool ends at a double click.
    if (button == 1 && XoCardCreationDoubleUp(this, Xomouseloc.x, Xomouseloc.y)) {
        m_mouse_grabbed = 0;
        return true;
    }
    if (m_mouse_focused != nullptr) {
        m_mouse_grabbed = 0;
        XoObject* control = m_mouse_focused->getControl();
        return control != nullptr && control->handleDoubleUp(button);
    }
    uint32_t current_tool = tool();
    if (button == 1 && (current_tool == kXoToolBrowse || current_tool == kXoToolPointer))
        sendButtonMessage("mouseDoubleUp", 1);
    else if (button == 2 || button == 3)
        sendMessageWithInteger(XoNAME("mouseDoubleUp"), button);
    return true;
}

// The rubber band's selection.

void XoCard::selectInRect(XoObject* object, const XoRectangle& old_rect, const XoRectangle& new_rect,
                          XoRectangle& x_changed) {
    bool is_group = object->getTypeCode() == kXoObjectTypeGroup;
    if (!object->isSelectable(false) && !(is_group && Xoselectgroupedcontrols)) return;
    if (is_group && Xoselectgroupedcontrols) {
        XoGroup* group = static_cast<XoGroup*>(object);
        XoControl* first = group->getFirstChild();
        if (first == nullptr || !group->isVisible(false)) return;
        XoRectangle bounds = group->getRect();
        XoRectangle old_clip = Clipped(old_rect, bounds);
        XoRectangle new_clip = Clipped(new_rect, bounds);
        XoControl* child = first;
        do {
            if (Overlap(child->getRect(), bounds)) selectInRect(child, old_clip, new_clip, x_changed);
            child = static_cast<XoControl*>(child->next());
        } while (child != first);
        return;
    }
    bool was_in = BandTakes(object, old_rect);
    bool is_in = BandTakes(object, new_rect);
    if (was_in == is_in) return;
    // Through the selection list, so that the selected objects and what acts on them (delete,
    // copy, group) see what the band took.
    if (Xoselected == nullptr) return;
    if (is_in)
        Xoselected->add(object, true);
    else
        Xoselected->remove(object, true);
    x_changed = Union(x_changed, object->getRect());
    if (!s_selection_started) {
        s_selection_started = true;
        sendMessage(XoNAME("objectSelectionStarted"), nullptr);
    }
}

// Idle: "mouseStillDown" while a press on the card itself is held, and the card's own "idle".

void XoCard::handleTimer(XoNameRef message, XoParameter* parameters) {
    if (!NameIs(message, "idle")) return XoObject::handleTimer(message, parameters);
    if (m_open_count == 0) return;
    XoObjectHandle self(this);
    bool again = false;
    bool browse = tool() == kXoToolBrowse;
    if (m_mouse_focused == nullptr && Xobuttonstate != 0 && browse) {
        // An error stops the repetition; it is reported as every pending message's is.
        uint32_t status = sendMessage(XoNAME("mouseStillDown"), nullptr);
        if (!self.isValid()) return;
        again = status != kXoMessageStatusError;
    }
    if ((getScriptFlags() & kXoScriptFlagIdle) != 0 && browse) {
        uint32_t status = sendMessage(message, parameters, true, true, false);
        if (!self.isValid()) return;
        again = again || status != kXoMessageStatusError;
    }
    if (again && Xoscreen != nullptr) Xoscreen->delayMessage(this, XoNAME("idle"), Xoidlerate);
}
