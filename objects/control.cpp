// The control base class: construction and copying, the counted open and close, focus, the
// keys and mouse tracking every control shares, selection, deletion with its messages, the place
// of a new control on its card or group, and the lookups and hit tests of cards and groups.
#include "objects/control.h"

#include "controls/tooltip.h"
#include "fields/field.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/object_geometry.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "objects/selected_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <cstdio>

// Carries a control through its life: attachNew places it and gives it ids, open and close count
// its uses, and del sends its delete messages, detaches it and passes on to the base class. Mouse
// moves arrive at handleMouseMove, which calls mouseEnter when the mouse comes over a control, and
// handleTimer then repeats the "within" messages. The tracking methods share this one handle,
// which names the control the mouse is over. Handlers run in the middle of many of these methods
// and can delete the control, hence the local handles tested after a message.
XoObjectHandle Xomousecontrol;

namespace {

constexpr uint32_t kTypeMenu = 51;
// The state bits a first open keeps: embedded, the two below it, selected and keep-layer.
constexpr uint32_t kStateKeptOnOpen = 0x1 | 0x2 | kXoObjectStateSelected | kXoControlStateKeepLayer;
// deselect clears these together, so a move or resize under way ends with the selection it belongs
// to.
constexpr uint32_t kStateEditBits = kXoControlStateCreatedByDrag | uint32_t(kXoObjectStateSelected) |
                                    kXoControlStateMovingSelection | kXoControlStateResizeMask;

// Edges are half open and an empty rectangle overlaps nothing. With x 10 and width 5 a rectangle
// covers 10 to 14, so a 1 by 1 probe at 14 hits and one at 15 misses, because 15 < 15 is false.
bool Overlaps(const XoRectangle& a, const XoRectangle& b) {
    return a.width != 0 && a.height != 0 && b.width != 0 && b.height != 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// Null when the object is in no stack; callers test for it.
XoStack* StackOfObject(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The tool that acts on the object (browse without a stack).
uint32_t ToolFor(XoObject* object) {
    XoStack* stack = StackOfObject(object);
    return stack != nullptr ? stack->getTool(object) : uint32_t(kXoToolBrowse);
}

// Points every child's owner at its container, all the way down.
class OwnerVisitor : public XoObjectVisitor {
  public:
    explicit OwnerVisitor(XoObject* container) : m_container(container) {}
    bool onObject(XoObject* child) override {
        child->ensureProxy();
        child->setParent(m_container);
        // The visit made by setOwnerOfChildren covers one level, so each control below starts a
        // visit of its own with itself as the container. A single recursive visit would make the
        // outermost container the owner of the whole tree.
        if (XoControl* control = XoControl::From(child); control != nullptr) control->setOwnerOfChildren();
        return true;
    }

  private:
    XoObject* m_container;
};

// Gives every object of a tree that has no id the next id of the stack, none of the ids the
// tree has already (it is not in the stack yet).
class IdVisitor : public XoObjectVisitor {
  public:
    IdVisitor(XoStack* stack, XoObject* tree) : m_stack(stack), m_tree(tree) {}
    bool onObject(XoObject* object) override {
        // Zero means no id yet. An object that already has one keeps it.
        if (object->getId() == 0) object->setIdValue(m_stack->newIdBesides({&m_tree, 1}));
        return true;
    }

  private:
    XoStack* m_stack;
    XoObject* m_tree;
};

} // namespace

XoControl::XoControl() {
    // The corner -1, -1 stands for "no place given": attachNew centres a control that still has it
    // when the kind is kXoControlPlaceScript.
    m_rect = XoRectangle{-1, -1, uint16_t(16 * kXoControlDefaultSizeUnit),
                         uint16_t(4 * kXoControlDefaultSizeUnit)};
    resetLayerAttributes();
}

XoControl::XoControl(const XoControl& source)
    : XoObject(source), m_left_margin(source.m_left_margin), m_right_margin(source.m_right_margin),
      m_top_margin(source.m_top_margin), m_bottom_margin(source.m_bottom_margin),
      m_layer_clip_rect(source.m_layer_clip_rect), m_layer_mode(source.m_layer_mode),
      m_layer_clip_set(source.m_layer_clip_set) {
    // The focus stays with the source. A copy that kept the bit would send "focusOut" without ever
    // having had "focusIn".
    m_state &= ~kXoObjectStateFocused;
    resetLayerAttributes();
}

XoControl::~XoControl() {
    // Keeps later mouse tracking from treating a destroyed control as the one to leave.
    if (Xomousecontrol.refersTo(this)) Xomousecontrol.clear();
}

XoControl* XoControl::From(XoObject* object) {
    return dynamic_cast<XoControl*>(object);
}

bool XoControl::isOfType(uint32_t type) const {
    uint32_t code = getTypeCode();
    // Relies on the order of the type codes: every code from the group's upward counts as a
    // control, so a new control type needs a code in that range to be found by such a search.
    if (type == kXoObjectTypeAnyControl) return code >= kXoObjectTypeGroup;
    // A search for menus is answered by every button, whatever its style.
    if (type == kTypeMenu) return code == kXoObjectTypeButton;
    return code == type;
}

void XoControl::resetLayerAttributes() {
    m_computed_layer_mode = 0;
    m_computed_layer_flags = 0;
    m_layer_id = 0;
    // Zeroed attributes are not valid ones; this flag marks them as needing to be worked out
    // again.
    m_layer_attributes_changed = true;
}

bool XoControl::hasDefaultMargins() const {
    return m_left_margin == kXoControlDefaultMargin && m_right_margin == kXoControlDefaultMargin &&
           m_top_margin == kXoControlDefaultMargin && m_bottom_margin == kXoControlDefaultMargin;
}

// Only stores the values; the caller asks for the redraw. Note the order, both horizontal margins
// before the vertical ones.
void XoControl::setMarginValues(int16_t left, int16_t right, int16_t top, int16_t bottom) {
    m_left_margin = left;
    m_right_margin = right;
    m_top_margin = top;
    m_bottom_margin = bottom;
}

bool XoControl::getLayerClip(XoRectangle& r_clip) const {
    // Without a clip the caller's rectangle is left untouched, so it must look at the return value
    // first.
    if (!m_layer_clip_set) return false;
    r_clip = m_layer_clip_rect;
    return true;
}

// Null takes the clip away. The return value says whether anything changed, so setting the same
// rectangle twice gives true and then false.
bool XoControl::setLayerClip(const XoRectangle* clip) {
    if (clip == nullptr) {
        bool was_set = m_layer_clip_set;
        m_layer_clip_set = false;
        return was_set;
    }
    // The flag is tested first because the old rectangle stays stored after a clip is removed:
    // setting that same rectangle again is still a change.
    bool changed = !m_layer_clip_set || clip->x != m_layer_clip_rect.x || clip->y != m_layer_clip_rect.y ||
                   clip->width != m_layer_clip_rect.width || clip->height != m_layer_clip_rect.height;
    m_layer_clip_rect = *clip;
    m_layer_clip_set = true;
    return changed;
}

uint32_t XoControl::getActingTool() {
    return ToolFor(this);
}

void XoControl::redrawIfOpen() {
    XoRedrawControl(this);
}

// Life.

void XoControl::open() {
    // Only the first of nested opens resets anything, and the count has to be read before the base
    // class's open. With keep-layer set, both the layer attributes and all the state bits survive.
    if (m_open_count == 0 && !hasState(kXoControlStateKeepLayer)) {
        resetLayerAttributes();
        m_state &= kStateKeptOnOpen;
    }
    XoObject::open();
}

void XoControl::close() {
    // A count of 1 means this is the last close. The handle is dropped without a "mouseLeave",
    // unlike in mouseLeaveNow.
    if (m_open_count == 1 && Xomousecontrol.refersTo(this)) Xomousecontrol.clear();
    XoObject::close();
}

// Keyboard.

void XoControl::focusIn() {
    if (!hasFlag(kXoObjectFlagTraversalOn)) return;
    // The state is set before the message, so a handler already finds the control focused.
    setState(true, kXoObjectStateFocused);
    sendMessage(XoNAME("focusIn"), nullptr);
}

void XoControl::focusOut() {
    // Makes the call harmless for a control without the focus, which lets select call it
    // unconditionally.
    if (!hasState(kXoObjectStateFocused)) return;
    setState(false, kXoObjectStateFocused);
    sendMessage(XoNAME("focusOut"), nullptr);
}

bool XoControl::handleKeyDown(XoStringRef text, uint32_t key) {
    XoObjectHandle self(this);
    if (XoObject::handleKeyDown(text, key)) return true;
    // The control is gone, so the key is reported as taken and nothing further is done with it.
    if (!self.isValid()) return true;
    // Space, Return and the keypad's Enter act as a click with button 1 and send "mouseUp". Any
    // other key is reported as not taken.
    if (key != ' ' && key != kXoKeyReturn && key != kXoKeyKeypadEnter) return false;
    sendMessageWithInteger(XoNAME("mouseUp"), 1);
    return true;
}

uint16_t XoControl::getTransientMargin() const {
    // Only the Motif look draws a focus border outside the control; this engine draws its own
    // look without it.
    return 0;
}

// Mouse tracking.

void XoControl::mouseEnter() {
    XoObject* previous = Xomousecontrol.get();
    // The control being left gets its message before this one gets "mouseEnter" or "dragEnter".
    // When the handle already names this control, no leave is sent.
    if (previous != nullptr && previous != this) mouseLeaveNow();
    XoObjectHandle self(this);
    if (Xodispatcher != nullptr && Xodispatcher->isDragging()) {
        // A drag comes over the control: it may take the drop; a field whose text can change
        // shows a drop caret for text.
        Xodragaction = kXoDragActionNone;
        // Set before "dragEnter" goes out, so the handler already finds this control as the
        // destination and starts from no action.
        Xodragdest.assign(this);
        uint32_t status = sendMessage(XoNAME("dragEnter"), nullptr);
        if (!self.isValid()) return;
        if (status != kXoMessageStatusHandled)
            if (XoField* field = XoField::From(this); field != nullptr) field->beginDropCaret();
    } else {
        sendMessage(XoNAME("mouseEnter"), nullptr);
    }
    if (!self.isValid()) return;
    // "mouseWithin" comes from "idle" messages while the mouse stays over the control.
    if ((getScriptFlags() & kXoScriptFlagIdle) == 0 && Xoscreen != nullptr &&
        hasHandler(XoNAME("mouseWithin")))
        Xoscreen->delayMessage(this, XoNAME("idle"), Xoidlerate);
    if (ToolFor(this) == kXoToolBrowse)
        if (XoTooltip* tip = XoTooltipGet(); tip != nullptr) tip->setTip(m_tooltip);
    // Recorded last, so a control deleted by its own enter message never becomes the tracked one.
    Xomousecontrol.assign(this);
}

// Acts on the tracked control, not on this one: mouseEnter calls it on the new control to take
// leave of the previous one.
void XoControl::mouseLeaveNow() {
    XoObject* control = Xomousecontrol.get();
    // Cleared before any message, so a handler that leads back here finds nothing to leave and no
    // second leave message is sent.
    Xomousecontrol.clear();
    if (control != nullptr && Xodispatcher != nullptr && Xodispatcher->isDragging()) {
        if (XoField* field = XoField::From(control); field != nullptr && field->showsDropCaret()) {
            field->endDropCaret();
            XoObjectHandle stack;
            field->getStack(stack);
            if (XoStack* owner = XoStack::From(stack.get())) owner->resetCursor(false);
        }
        control->sendMessage(XoNAME("dragLeave"), nullptr);
        // Reset after "dragLeave", so the handler still sees the drag's destination, and whatever
        // action it chose does not outlast the control.
        Xodragaction = kXoDragActionNone;
        Xodragdest.clear();
        return;
    }
    if (control != nullptr) control->sendMessage(XoNAME("mouseLeave"), nullptr);
}

// Returns whether the control takes the move. The order of tests matters: an open menu goes to the
// base class, hidden and disabled controls drop out, and edit drags are served before ordinary
// tracking.
bool XoControl::handleMouseMove(int16_t x, int16_t y) {
    if (hasState(kXoObjectStateMenuPopped)) return XoObject::handleMouseMove(x, y);
    // Invisible objects are never shown in this engine (no showInvisibles setting).
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    uint32_t tool = ToolFor(this);
    // Disabled only counts for the browse tool; with the edit tools a disabled control can still
    // be moved and resized.
    if (hasFlag(kXoObjectFlagDisabled) && tool == kXoToolBrowse) return false;
    // The edit tools at work: the selection follows the mouse, or the dragged edges do.
    if (hasState(kXoControlStateMovingSelection) || (m_state & kXoControlStateResizeMask) != 0) {
        XoObjectHandle self(this);
        if (hasState(kXoControlStateMovingSelection)) {
            m_mouse_x = x;
            m_mouse_y = y;
            if (Xoselected != nullptr) Xoselected->moveTo(x, y);
        } else {
            resizeByHandle(x, y);
        }
        if (self.isValid()) sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
        // An edit drag takes every move, even with the mouse outside the control's rectangle.
        return true;
    }
    // A move to where the control last saw the mouse (the release's, or a hover resync) sends
    // no "mouseMove".
    bool moved = x != m_mouse_x || y != m_mouse_y;
    // Stored before any message is sent: handleTimer tests this point to decide whether the mouse
    // is still within.
    m_mouse_x = x;
    m_mouse_y = y;
    // A selected control is also under the mouse on its handles.
    bool under = hitTest(XoRectangle{x, y, 1, 1}) ||
                 (hasState(kXoObjectStateSelected) && XoRectContainsPoint(getEffectiveRect(), x, y) &&
                  handleAt(x, y, nullptr) != 0);
    // A pressed control goes on receiving moves when the mouse is outside it, until the button
    // state is cleared.
    bool pressed = hasState(kXoObjectStatePressed);
    if (under || pressed) {
        XoObjectHandle self(this);
        // Only the browse tool enters a control; under the other tools no enter messages are sent
        // and the tracked control stays as it was.
        if (under && tool == kXoToolBrowse && !Xomousecontrol.refersTo(this)) {
            mouseEnter();
            if (!self.isValid()) return true;
            // Entering counts as a move even at unchanged coordinates, so "mouseEnter" is followed
            // by a move message.
            moved = true;
        }
        // The pointer tool never makes a control the tracked one, so it is let through by name.
        if (moved && (Xomousecontrol.refersTo(this) || tool == kXoToolPointer)) {
            sendMessageWithTwoIntegers(moveMessage(), x, y);
            if (!self.isValid()) return true;
        }
    }
    // Browse, help and pointer take a move over any control that got this far. With another tool,
    // an unpressed control must also be selected.
    switch (tool) {
    case kXoToolBrowse:
    case kXoToolHelp:
    case kXoToolPointer:
        return pressed || under;
    default:
        return pressed || (under && hasState(kXoObjectStateSelected));
    }
}

void XoControl::handleMouseLeave() {
    if (Xomousecontrol.refersTo(this)) {
        if (hasState(kXoObjectStatePressed)) {
            XoObjectHandle self(this);
            handleMouseMove(m_mouse_x, m_mouse_y);
            if (!self.isValid()) return;
            // Cleared before "mouseRelease", so the handler no longer sees a pressed or dragging
            // control.
            setState(false, kXoObjectStatePressed | kXoObjectStateDragging);
            sendMessageWithInteger(XoNAME("mouseRelease"), 1);
            if (!self.isValid()) return;
        } else {
            mouseLeaveNow();
        }
    }
    // Puts the remembered point just outside the control. For a corner at 10, 20 it becomes 9, 19,
    // which the plain hit test misses since 10 < 9 + 1 is false, so a later move back onto the
    // control differs from it and counts as a move.
    m_mouse_x = int16_t(m_rect.x - 1);
    m_mouse_y = int16_t(m_rect.y - 1);
}

XoNameRef XoControl::moveMessage() {
    // Either sign of a drag is enough: a drag source is set, or the dispatcher is already
    // dragging.
    bool dragging = Xodragsource.isValid() || (Xodispatcher != nullptr && Xodispatcher->isDragging());
    return dragging ? XoNAME("dragMove") : XoNAME("mouseMove");
}

void XoControl::handleTimer(XoNameRef message, XoParameter* parameters) {
    if (!XoStringIsEqualToCString(XoNameGetString(message), "idle", kXoStringOptionsCaseless))
        return XoObject::handleTimer(message, parameters);
    // Returning without a new delayed message ends the repetition, so a closed control or a change
    // of tool stops it here.
    if (m_open_count == 0 || ToolFor(this) != kXoToolBrowse) return;
    XoObjectHandle self(this);
    bool sent = false;
    // An error stops the repetition; it is reported as every pending message's is.
    bool failed = false;
    // Gives false once the control is gone. The conditions below then return at once, before
    // another member is touched.
    auto send = [&](const char* name) {
        uint32_t status = sendMessage(XoNAME(name), nullptr);
        sent = true;
        failed = failed || status == kXoMessageStatusError;
        return self.isValid();
    };
    if (hitTest(XoRectangle{m_mouse_x, m_mouse_y, 1, 1}) && hasHandler(XoNAME("mouseWithin")) &&
        !send("mouseWithin"))
        return;
    if (hasState(kXoObjectStatePressed) && hasHandler(XoNAME("mouseStillDown")) && !send("mouseStillDown"))
        return;
    // A script with this flag gets the "idle" message itself, after the two mouse messages.
    // mouseEnter starts no timer for such a script.
    if ((getScriptFlags() & kXoScriptFlagIdle) != 0) {
        uint32_t status = sendMessage(message, parameters, true, true, false);
        if (!self.isValid()) return;
        sent = true;
        failed = failed || status == kXoMessageStatusError;
    }
    // The next round is asked for only if this one sent something. When the mouse has left, the
    // button is up and the script has no idle flag, nothing is sent and the chain ends by itself;
    // mouseEnter can start it anew.
    if (sent && !failed && Xoscreen != nullptr) Xoscreen->delayMessage(this, XoNAME("idle"), Xoidlerate);
}

bool XoControl::handleDoubleDown(uint16_t button) {
    // Other buttons send their message under every tool; button 1 is left to the caller unless the
    // tool is browse or pointer.
    if (button != 1) {
        sendMessageWithInteger(XoNAME("mouseDoubleDown"), button);
        return true;
    }
    uint32_t tool = ToolFor(this);
    if (tool != kXoToolBrowse && tool != kXoToolPointer) return false;
    sendMessageWithInteger(XoNAME("mouseDoubleDown"), 1);
    return true;
}

bool XoControl::handleDoubleUp(uint16_t button) {
    if (button != 1) {
        sendMessageWithInteger(XoNAME("mouseDoubleUp"), button);
        return true;
    }
    uint32_t tool = ToolFor(this);
    if (tool != kXoToolBrowse && tool != kXoToolPointer) return false;
    // With the pointer tool the second release ends any edit under way, before the message is
    // sent.
    if (tool != kXoToolBrowse)
        m_state &=
            ~(kXoControlStateCreatedByDrag | kXoControlStateMovingSelection | kXoControlStateResizeMask);
    sendMessageWithInteger(XoNAME("mouseDoubleUp"), 1);
    return true;
}

// Geometry.

void XoControl::setRect(const XoRectangle& rect) {
    // The area it leaves and the area it takes are redrawn.
    XoRedrawControl(this);
    XoObject::setRect(rect);
    // Comes after the new rectangle is stored, because the group works out its bounds from its
    // children.
    updateOwningGroup(false);
    XoRedrawControl(this);
}

bool XoControl::updateOwningGroup(bool dragging) {
    XoGroup* group = XoGroup::From(getParent());
    // A group's own scrollbar is placed from the group's rectangle, never the other way round:
    // it is no child, and its moves would make the group lay it out again without end.
    if (group == nullptr || hasState(kXoObjectStateEmbedded)) return false;
    // Done even when the group's updates are locked, so the next computation cannot use a stale
    // rectangle.
    group->forgetChildrenRect();
    if ((group->getOptions() & kXoGroupOptionLockUpdates) != 0) return false;
    return group->computeBounds(dragging);
}

void XoControl::SetVisible(XoExecContext& context, uint32_t part, bool visible) {
    bool was = hasFlag(kXoObjectFlagVisible);
    XoObject::SetVisible(context, part, visible);
    // Compares the flag itself rather than the argument, so showing a control that is already
    // visible costs no layout or redraw.
    if (was != hasFlag(kXoObjectFlagVisible)) {
        updateOwningGroup(false);
        XoRedrawControl(this);
    }
}

// Selection.

void XoControl::select() {
    setState(true, kXoObjectStateSelected);
    // A selected control gives up the keyboard focus, with its "focusOut" message if it had it.
    focusOut();
}

void XoControl::deselect() {
    if (!hasState(kXoObjectStateSelected)) return;
    m_state &= ~kStateEditBits;
}

// Deletion.

bool XoControl::sendDeleteMessages() {
    XoObjectHandle self(this);
    static const struct {
        uint32_t type;
        const char* message;
    } kMessages[] = {
        {kXoObjectTypeGroup, "deleteGroup"},
        {kXoObjectTypeButton, "deleteButton"},
        {kXoObjectTypeScrollbar, "deleteScrollbar"},
        {kXoObjectTypePlayer, "deletePlayer"},
        {kXoObjectTypeImage, "deleteImage"},
        {kXoObjectTypeGraphic, "deleteGraphic"},
        {kXoObjectTypeEps, "deleteEPS"},
        {kXoObjectTypeWidget, "deleteWidget"},
        {kXoObjectTypeField, "deleteField"},
    };
    uint32_t type = getTypeCode();
    for (const auto& row : kMessages) {
        if (row.type != type) continue;
        sendMessage(XoNAME(row.message), nullptr);
        if (self.isValid() && type == kXoObjectTypeGroup) sendMessage(XoNAME("deleteBackground"), nullptr);
        break;
    }
    return self.isValid();
}

bool XoControl::del(bool check_cant_delete) {
    // Refusal comes before any message, so a protected control's script hears nothing of the
    // attempt.
    if (!isDeletable(check_cant_delete)) return false;
    if (!sendDeleteMessages()) return false;
    // A handler may have made the control undeletable meanwhile (or moved it).
    if (getParent() == nullptr) return false;
    if (hasState(kXoObjectStateSelected)) deselect();
    if (Xodragdest.refersTo(this)) {
        Xodragdest.clear();
        Xodropfield.clear();
    }
    if (Xodragsource.refersTo(this)) Xodragsource.clear();
    XoObject* owner = getParent();
    // Looked up while the control still has its place, since the card's case needs the stack after
    // the card has let go.
    XoStack* stack = StackOfObject(this);
    switch (owner->getTypeCode()) {
    case kXoObjectTypeStack:
        removeReferences();
        static_cast<XoStack*>(owner)->removeControl(this);
        break;
    case kXoObjectTypeCard:
        // The card can refuse. The references are therefore removed only after it agrees, and a
        // refusal leaves them and the stack's list alone.
        if (!static_cast<XoCard*>(owner)->removeControl(this, true)) return false;
        removeReferences();
        if (stack != nullptr) stack->removeControl(this);
        break;
    default:
        owner->removeChild(this);
        removeReferences();
        break;
    }
    return XoObject::del(check_cant_delete);
}

// Placing new controls.

XoObject* XoControl::getOwningCard() const {
    // Climbs through groups only. A control in a group within a group on a card gives that card; a
    // group owned directly by a stack gives null.
    for (XoObject* owner = getParent(); owner != nullptr; owner = owner->getParent()) {
        uint32_t type = owner->getTypeCode();
        if (type == kXoObjectTypeCard) return owner;
        if (type != kXoObjectTypeGroup) return nullptr;
    }
    return nullptr;
}

XoObject* XoControl::getOwningStack() const {
    return StackOfObject(const_cast<XoControl*>(this));
}

// Without attach the copy comes back unplaced, for the caller to attach. With it, null can also
// mean that a handler run by attachNew deleted the copy.
XoControl* XoControl::attachClone(XoControl* copy, bool attach, uint32_t placement, bool invisible) {
    if (copy == nullptr || !attach) return copy;
    XoObjectHandle alive(copy);
    copy->attachNew(placement, invisible);
    return alive.isValid() ? copy : nullptr;
}

void XoControl::attachNew(uint32_t kind, bool invisible) {
    XoStack* stack = StackOfObject(this);
    XoObject* owner = getParent();
    XoCard* card = XoCard::From(getOwningCard());
    // A control not on a card, such as one owned by the stack, goes to the stack's current card.
    if (card == nullptr && stack != nullptr) card = stack->getCurrentCard();
    if (kind == kXoControlPlaceScript && m_rect.x == -1 && m_rect.y == -1 && card != nullptr) {
        XoRectangle area = stack != nullptr ? stack->getRect() : card->getRect();
        // Only the area's size counts, as positions are relative to its corner. A control of 100
        // by 40 in an area of 400 by 300 lands at 150, 130.
        m_rect.x = int16_t((area.width - m_rect.width) / 2);
        m_rect.y = int16_t((area.height - m_rect.height) / 2);
    } else if (kind == kXoControlPlacePaste) {
        // Shifts the pasted control so that it does not lie exactly over its original.
        m_rect.x = int16_t(m_rect.x + kXoControlPasteOffset);
        m_rect.y = int16_t(m_rect.y + kXoControlPasteOffset);
    }
    if (stack != nullptr) {
        XoObject* const tree = this;
        // The control takes its own id first and its descendants follow; each new id is checked
        // against the whole tree, so a child's existing id is not given out twice.
        if (m_id == 0) m_id = stack->newIdBesides({&tree, 1});
        IdVisitor ids(stack, this);
        visitChildren(kXoVisitRecursive, 0, &ids);
        // A new control is usually named next by its id.
        stack->cacheObject(this);
    }
    if (invisible) setFlag(false, kXoObjectFlagVisible);
    // A group keeps its own children. Otherwise the control is added to the stack's list before
    // the card takes it up.
    if (owner != nullptr && owner->getTypeCode() == kXoObjectTypeGroup) {
        owner->addChild(this, nullptr);
    } else if (card != nullptr) {
        if (stack != nullptr) stack->appendControl(this);
        card->addControl(this);
    }
    XoRedrawControl(this);
    // Must stay last: the handler may delete the control, and nothing here touches it afterwards.
    sendNewMessage();
}

void XoControl::sendNewMessage() {
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> message;
    XoObjectHandle self(this);
    // The message name is "new" followed by the type name. If memory runs out while it is built,
    // the message is skipped and the control stays.
    if (XoStringFormat(text.out(), "new%s", getTypeName()) && XoNameCreate(text.get(), message.out()))
        sendMessage(message.get(), nullptr);
    // Groups send a second message, matching the pair sent on deletion.
    if (self.isValid() && getTypeCode() == kXoObjectTypeGroup) sendMessage(XoNAME("newBackground"), nullptr);
}

void XoControl::setOwnerOfChildren() {
    OwnerVisitor visitor(this);
    visitChildren(0, 0, &visitor);
}

// The control's own operations.

void XoControl::draw(XoContext*, const XoRectangle&, bool, bool) {}

bool XoControl::isSelf(XoObject* object) {
    return object == this;
}

// The base class makes no copy: it logs the id and returns null, which attachClone passes through.
XoControl* XoControl::clone(bool, uint32_t, bool) {
    std::fprintf(stderr, "Control: ERROR tried to clone control id %d\n", int(m_id));
    return nullptr;
}

XoControl* XoControl::findByNumber(uint32_t type, uint32_t& x_counter) {
    if (!isOfType(type)) return nullptr;
    // The counter is the number of matches still to skip, shared by the controls searched in turn.
    // Starting at 2, the first two matches lower it to 0 and the third is returned. The hit itself
    // wraps the unsigned counter, so it has no use afterwards.
    if (x_counter-- == 0) return this;
    return nullptr;
}

XoControl* XoControl::findByName(uint32_t type, XoNameRef name) {
    return isOfType(type) && hasName(name) ? this : nullptr;
}

XoControl* XoControl::findById(uint32_t type, uint32_t id, bool also_alt_id) {
    if (!isOfType(type)) return nullptr;
    // An alternate id of 0 means none, so a search for 0 cannot match through it.
    return id == m_id || (also_alt_id && m_alt_id != 0 && id == m_alt_id) ? this : nullptr;
}

bool XoControl::countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) {
    // Counts before comparing, so a stop object of the wanted type is included: for the third
    // button in order the count ends at 3. True tells the caller to end the walk.
    if (isOfType(type)) x_counter++;
    return stop == this;
}

void XoControl::listInLayerOrder(std::vector<XoObject*>& x_list) {
    x_list.push_back(this);
}

// The whole rectangle counts as the control's area, and a hidden control is never hit.
bool XoControl::hitTest(const XoRectangle& rect) {
    return hasFlag(kXoObjectFlagVisible) && Overlaps(rect, m_rect);
}

// From here to scrollbarDeleted are the answers of a control without accelerators, card data or
// scrollbars: they change nothing, and the lookup of card data gives null.
void XoControl::installAccelerator(XoObject*) {}
void XoControl::removeAccelerator(XoObject*) {}
XoCardData* XoControl::getCardData(uint32_t, bool) {
    return nullptr;
}
void XoControl::takeCardData(XoCardData*, uint32_t) {}
void XoControl::maintainCardData() {}
void XoControl::removeCardData(uint32_t) {}
bool XoControl::hscroll(int32_t, bool) {
    return true;
}
bool XoControl::vscroll(int32_t, bool) {
    return true;
}
void XoControl::readScrollbars() {}
void XoControl::resetScrollbars() {}
void XoControl::setScrollbars(bool) {}
void XoControl::flipHorizontal() {}
void XoControl::flipVertical() {}
void XoControl::scrollbarDeleted(XoObject*) {}

XoControl* XoControl::findAt(int16_t x, int16_t y) {
    if (!hasFlag(kXoObjectFlagVisible)) return nullptr;
    // The same rule as in handleMouseMove: a disabled control is passed over when browsing but can
    // be found with the edit tools.
    if (hasFlag(kXoObjectFlagDisabled) && ToolFor(this) == kXoToolBrowse) return nullptr;
    return hitTest(XoRectangle{x, y, 1, 1}) ? this : nullptr;
}

bool XoControl::isRadioStyle() const {
    return false;
}

bool XoControl::getHiliteOnCard(uint32_t) {
    return false;
}

void XoControl::setHiliteOnCard(uint32_t, bool) {}

XoRectangle XoControl::getEffectiveRect() const {
    int32_t margin = getTransientMargin();
    // The margin is added on all four sides, so the size grows by twice its value: with a margin
    // of 3, a width of 10 becomes 16 and the corner moves by -3. With the margin of 0 given above,
    // this is the plain rectangle.
    return XoRectangle{int16_t(m_rect.x - margin), int16_t(m_rect.y - margin),
                       uint16_t(m_rect.width + 2 * margin), uint16_t(m_rect.height + 2 * margin)};
}

// Setters that change how the control is drawn.

void XoControl::SetShowBorder(XoExecContext& context, bool show) {
    XoObject::SetShowBorder(context, show);
    // A change of look can make the stored layer attributes wrong, so they are marked for
    // recomputing, here and in the four setters that follow.
    m_layer_attributes_changed = true;
}

void XoControl::SetShowFocusBorder(XoExecContext& context, bool show) {
    XoObject::SetShowFocusBorder(context, show);
    m_layer_attributes_changed = true;
}

void XoControl::SetOpaque(XoExecContext& context, bool opaque) {
    XoObject::SetOpaque(context, opaque);
    m_layer_attributes_changed = true;
}

void XoControl::SetShadow(XoExecContext& context, bool is_boolean, int16_t value) {
    XoObject::SetShadow(context, is_boolean, value);
    m_layer_attributes_changed = true;
}

void XoControl::SetInk(XoExecContext& context, int32_t ink) {
    XoObject::SetInk(context, ink);
    m_layer_attributes_changed = true;
}

void XoControl::SetLeftMargin(XoExecContext&, int16_t margin) {
    // Margins ask for a redraw but leave the layer attributes as they are, in contrast to the
    // setters above.
    m_left_margin = margin;
    redrawIfOpen();
}

void XoControl::SetRightMargin(XoExecContext&, int16_t margin) {
    m_right_margin = margin;
    redrawIfOpen();
}

void XoControl::SetTopMargin(XoExecContext&, int16_t margin) {
    m_top_margin = margin;
    redrawIfOpen();
}

void XoControl::SetBottomMargin(XoExecContext&, int16_t margin) {
    m_bottom_margin = margin;
    redrawIfOpen();
}

void XoControl::SetMargins(XoExecContext&, const XoMargins& margins) {
    // A zero in four means one value for all sides. Otherwise the values come as left, top, right,
    // bottom and are reordered for setMarginValues: 1, 2, 3, 4 gives left 1, right 3, top 2 and
    // bottom 4.
    if (margins.four == 0)
        setMarginValues(margins.values[0], margins.values[0], margins.values[0], margins.values[0]);
    else
        setMarginValues(margins.values[0], margins.values[2], margins.values[1], margins.values[3]);
    redrawIfOpen();
}
