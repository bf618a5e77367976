// The group class: construction and copies, the children and their management, opening and
// closing, deletion, the lookups of cards and chunk references, and the group's record in stack
// files. Geometry and scrolling are in group_geometry.cpp, event routing in group_events.cpp,
// the property rows in group_properties.cpp.
#include "stacks/group.h"

#include "controls/button.h"
#include "controls/colour_palette.h"
#include "controls/eps.h"
#include "controls/graphic.h"
#include "controls/magnify.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/geometry.h"
#include "images/image.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "platform/windows/io_handle.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/group_records.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <initializer_list>
#include <new>
#include <vector>

namespace {

// From this stack file version on the label is written and read as UTF-8; saveObject() and
// loadObject() must make the same choice, or the bytes after the label are read out of step.
constexpr uint32_t kVersionUTF8 = 7000;
// Files of exactly this version get the border and opaque correction at the group's end byte in
// readChildren().
constexpr uint32_t kVersionFirst = 1000;

// Each child, bottom first; `each` may stop the walk by answering false.
template <typename Each> bool EachChild(XoControl* first, Each each) {
    // The controls form a ring, so the end of the walk is the return to the first one, not a null
    // link. That control must therefore still be in the ring when the walk comes round. A null
    // first is an empty list and counts as a completed walk.
    XoControl* child = first;
    if (child == nullptr) return true;
    do {
        // The successor is read before the callback runs, so the walk does not depend on the links
        // of a child the callback has changed.
        XoControl* next = XoGroup::Next(child);
        if (!each(child)) return false;
        child = next;
    } while (child != first);
    return true;
}

// The first child answer that is not null.
template <typename Ask> XoControl* FirstAnswer(XoControl* first, Ask ask) {
    // A found control makes the callback answer false, which ends the walk, so with several
    // matches the lowest layer wins. The result stays null when no child answers.
    XoControl* found = nullptr;
    EachChild(first, [&](XoControl* child) {
        found = ask(child);
        return found == nullptr;
    });
    return found;
}

// The stack is found through the object's owners, so the answer changes with setParent(). It can
// be null, and callers that need the stack test for that.
XoStack* StackOf(XoObject* object) {
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

} // namespace

// m_label holds a reference of its own even when empty, so the destructor and setLabelValue() can
// release it without a null test.
XoGroup::XoGroup() : m_label(XoValueRetainAs(kXoEmptyString)) {
    m_flags = kXoGroupFlagsNew;
}

XoGroup::XoGroup(const XoGroup& source, bool keep_ids)
    : XoControl(source), m_hscroll(source.m_hscroll), m_vscroll(source.m_vscroll),
      m_scrollbar_width(source.m_scrollbar_width), m_label(XoValueRetainAs(source.m_label)),
      m_bounding_rect(source.m_bounding_rect),
      m_options(uint8_t(source.m_options & kXoGroupOptionClipsToRect)) {
    // Children are copied bottom first and appended one by one, which gives the copy the same
    // layer order as the source.
    EachChild(source.m_children, [&](XoControl* child) {
        XoControl* copy = nullptr;
        // Nested groups go through this constructor and not through clone(), because clone()
        // passes false for keep_ids and the ids further down would be lost.
        if (XoGroup* nested = From(child); nested != nullptr)
            copy = new (std::nothrow) XoGroup(*nested, keep_ids);
        else
            copy = child->clone(false, kXoControlPlaceKeep, false);
        // A child that could not be copied is left out, and the walk goes on with the next one.
        if (copy == nullptr) return true;
        if (keep_ids) copy->setIdValue(child->getId());
        copy->setParent(this);
        copy->unlink();
        copy->appendTo(m_children);
        return true;
    });
    // The own scrollbars are held outside the child ring, so the walk above does not copy them.
    for (XoControl* bar : {source.m_vscrollbar, source.m_hscrollbar}) {
        if (bar == nullptr) continue;
        XoControl* copy = bar->clone(false, kXoControlPlaceKeep, false);
        if (copy != nullptr) adoptScrollbar(copy, bar == source.m_vscrollbar);
    }
    // Adopting a vertical scrollbar overwrites the width with the bar's own, so the source's value
    // is put back last.
    m_scrollbar_width = source.m_scrollbar_width;
}

XoGroup::~XoGroup() {
    // An open group is closed as many times as it was opened, while its children and scrollbars
    // still exist to be closed along with it.
    while (m_open_count != 0)
        close();
    while (m_children != nullptr) {
        XoControl* child = m_children;
        // Each child leaves the ring before it is deleted. This moves m_children on to the next
        // child and finally makes it null, which ends the loop.
        child->removeFrom(m_children);
        delete child;
    }
    // The scrollbars are not in the child ring and are owned separately; deleting a null one does
    // nothing.
    delete m_vscrollbar;
    delete m_hscrollbar;
    m_mouse_focused.clear();
    XoValueRelease(m_label);
}

uint32_t XoGroup::getTypeCode() const {
    return kXoObjectTypeGroup;
}

const char* XoGroup::getTypeName() const {
    return "group";
}

XoGroup* XoGroup::From(XoObject* object) {
    // Only groups have the group's type code: the cast is asked only then.
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeGroup) return nullptr;
    return dynamic_cast<XoGroup*>(object);
}

bool XoGroup::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onGroup(this);
}

bool XoGroup::visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    // Passes only the ring of children to the visitor; the own scrollbars are not part of it.
    return EachChild(m_children, [&](XoControl* child) { return child->visit(flags, part, visitor); });
}

// Counts direct children only: a nested group counts as one, whatever it contains.
// countChildrenOfType() is the count that goes down into nested groups.
uint32_t XoGroup::countChildren() const {
    uint32_t count = 0;
    EachChild(m_children, [&](XoControl*) {
        count++;
        return true;
    });
    return count;
}

void XoGroup::setLabelValue(XoStringRef label) {
    // The new label is retained before the old one is released, so passing the group's current
    // label does not free it in between. Null is stored as the empty string, which keeps m_label
    // non-null.
    XoStringRef held = XoValueRetainAs(label != nullptr ? label : kXoEmptyString);
    XoValueRelease(m_label);
    m_label = held;
}

// After a stack is read: every group of its control ring that is not on exactly one card is
// shared. The placements are counted with one sorted table and binary search.
void XoGroupMarkShared(XoStack* stack) {
    XoObject* ring = stack->getControls();
    XoCard* cards = stack->getCards();
    if (ring == nullptr || cards == nullptr) return;
    struct Placement {
        uint32_t id;
        uint32_t count;
        XoGroup* group;
    };
    // For example, unshared groups 12, 5 and 9 are sorted to 5, 9, 12. If the cards name 9, 12 and
    // 9, the counts become 0, 2 and 1, so groups 5 and 9 become shared and 12 stays as it is.
    std::vector<Placement> table;
    XoObject* control = ring;
    do {
        // Groups already marked shared need no count, and the flag is only ever set here, never
        // taken away.
        if (XoGroup* group = XoGroup::From(control); group != nullptr && !group->hasFlag(kXoGroupFlagShared))
            table.push_back(Placement{group->getId(), 0, group});
        control = static_cast<XoObject*>(control->next());
    } while (control != ring);
    if (table.empty()) return;
    std::sort(table.begin(), table.end(), [](const Placement& a, const Placement& b) { return a.id < b.id; });
    XoCard* card = cards;
    do {
        if (XoObjectReference* first = card->getLayers(); first != nullptr) {
            XoObjectReference* entry = first;
            do {
                auto at = std::lower_bound(table.begin(), table.end(), entry->getId(),
                                           [](const Placement& p, uint32_t id) { return p.id < id; });
                // lower_bound gives the first id not below the one sought, so equality must still
                // be tested: layer entries also name controls that are not in the table.
                if (at != table.end() && at->id == entry->getId()) at->count++;
                entry = entry->nextEntry();
            } while (entry != first);
        }
        card = card->nextCard();
    } while (card != cards);
    for (const Placement& placement : table)
        if (placement.count != 1) placement.group->setFlag(true, kXoGroupFlagShared);
}

// Opening and closing.

void XoGroup::open() {
    // Read before the base class counts this opening, since afterwards the count is no longer
    // zero.
    bool first = m_open_count == 0;
    XoControl::open();
    EachChild(m_children, [](XoControl* child) {
        child->open();
        return true;
    });
    if (m_vscrollbar != nullptr) {
        m_vscrollbar->open();
        // The vertical scrollbar decides the common scrollbar width. The horizontal one gives its
        // height only when there is no vertical one.
        m_scrollbar_width = m_vscrollbar->getRect().width;
    }
    if (m_hscrollbar != nullptr) {
        m_hscrollbar->open();
        if (m_vscrollbar == nullptr) m_scrollbar_width = m_hscrollbar->getRect().height;
    }
    // A group that is opened again while open keeps its focus, its mouse grab and its computed
    // bounds.
    if (first) {
        m_mouse_grabbed = 0;
        m_key_focused = m_focus_on_entry = m_pending_focus = nullptr;
        m_mouse_focused.clear();
        // The bounds are computed after the children have been opened, and the scrollbars are set
        // after that.
        computeBounds(false);
        resetScrollbars();
    }
}

void XoGroup::close() {
    // Closing a closed group does nothing, so the count cannot fall below zero.
    if (m_open_count == 0) return;
    EachChild(m_children, [](XoControl* child) {
        child->close();
        return true;
    });
    if (m_vscrollbar != nullptr) m_vscrollbar->close();
    if (m_hscrollbar != nullptr) m_hscrollbar->close();
    XoControl::close();
}

// Children.

void XoGroup::setControls(XoControl* first) {
    // The previous list is simply replaced: its controls are neither unlinked nor deleted here. A
    // null ring leaves the group empty.
    XoRingsChanged();
    m_children = first;
    m_children_rect_valid = false;
    EachChild(m_children, [this](XoControl* child) {
        child->setParent(this);
        child->resetLayerAttributes();
        return true;
    });
}

// Ownership of the whole ring passes to the caller. The controls still name this group as their
// parent until the caller gives them another.
XoControl* XoGroup::takeControls() {
    XoRingsChanged();
    XoControl* first = m_children;
    m_children = nullptr;
    m_children_rect_valid = false;
    // These references name controls the group no longer owns, so none of them may outlive the
    // handover.
    m_key_focused = m_focus_on_entry = m_pending_focus = nullptr;
    m_mouse_focused.clear();
    return first;
}

void XoGroup::appendControl(XoControl* control) {
    addChild(control, nullptr);
}

bool XoGroup::isChild(const XoObject* object) const {
    // Membership is told from the parent pointer without walking the ring, so the parent must be
    // kept in step with the links whenever a child is added or removed. A group with an empty list
    // has no child, whatever a control's parent says.
    return object != nullptr && object->getParent() == this && m_children != nullptr;
}

// A control that is not a child is ignored. The removed control is not deleted: it passes to the
// caller, with the stack as its parent.
void XoGroup::removeControl(XoControl* control, bool clear_focus) {
    if (!isChild(control)) return;
    control->removeFrom(m_children);
    m_children_rect_valid = false;
    if (m_open_count != 0) {
        // Undoes the openings that came from this group, but never closes the control more often
        // than it is open. With the group open twice and the control once, it is closed once.
        for (uint32_t i = 0; i < m_open_count && control->getOpenCount() != 0; i++)
            control->close();
    }
    // An open group drops its focus references even when the caller did not ask for it, since they
    // would go on naming a control that has left.
    if (clear_focus || m_open_count != 0) clearFocusOf(control);
    control->setParent(StackOf(this));
    computeBounds(false);
}

void XoGroup::linkChild(XoControl* control, XoObject* before) {
    // With children A, B, C and a new X: before null gives A, B, C, X; before A gives X, A, B, C;
    // before C gives A, B, X, C. A `before` that is not a child is treated like null.
    if (before == nullptr || before == control || !isChild(before))
        control->appendTo(m_children);
    else if (before == m_children)
        control->insertAsFirst(m_children);
    else
        control->insertBefore(static_cast<XoControl*>(before));
}

void XoGroup::relayerChild(XoObject* child, XoObject* before) {
    auto* control = static_cast<XoControl*>(child);
    if (!isChild(control) || child == before) return;
    // The child directly above, or null for the top child, so that it can be compared with
    // `before`, where null also means the top.
    XoControl* above = Next(control) == m_children ? nullptr : Next(control);
    // The child is already where it should go. With A, B, C this holds for moving B before C and
    // for moving C to the top, and nothing is relinked or announced.
    if (above == before) return;
    control->removeFrom(m_children);
    linkChild(control, before);
    // The order of the children leaves the rectangle they occupy as it was: no bounds to
    // recompute.
    control->layerChanged();
}

void XoGroup::removeChild(XoObject* child) {
    removeControl(static_cast<XoControl*>(child), true);
}

void XoGroup::addChild(XoObject* child, XoObject* before) {
    auto* control = static_cast<XoControl*>(child);
    // The control leaves the ring it is in before it is linked into this one.
    control->unlink();
    linkChild(control, before);
    control->setParent(this);
    // A known union only has to grow by the new rectangle, which saves walking all the children.
    // An invisible child does not count towards it, and an unknown union stays unknown.
    if (m_children_rect_valid && control->hasFlag(kXoObjectFlagVisible))
        m_children_rect = XoRectangleUnion(m_children_rect, control->getRect());
    // Brings the control up to the group's open count, so that the group's later closings balance.
    // In a group opened twice, a closed control is opened twice.
    while (control->getOpenCount() < m_open_count)
        control->open();
    control->resetLayerAttributes();
    computeBounds(false);
    control->layerChanged();
}

void XoGroup::clearFocusOf(XoObject* child) {
    // Climbs from the child's owner outwards. For a focused field in group B in group A on a card,
    // B drops the field, A drops B, and the card is then asked to drop A.
    XoGroup* group = this;
    XoObject* target = child;
    while (group != nullptr) {
        if (group->m_mouse_focused.refersTo(target)) {
            group->m_mouse_focused.clear();
            group->m_mouse_grabbed = 0;
        }
        if (group->m_focus_on_entry == target) group->m_focus_on_entry = nullptr;
        if (group->m_pending_focus == target) group->m_pending_focus = nullptr;
        // The mouse, entry and pending references of this level are already cleared by now. When
        // the key focus lies elsewhere, the groups further out do not hold it through this child,
        // so the climb ends.
        if (group->m_key_focused != target) return;
        group->m_key_focused = nullptr;
        group->setState(false, kXoObjectStateFocused);
        XoObject* parent = group->getParent();
        // A card keeps the focus of its own layers, so it finishes the work for the outermost
        // group.
        if (XoCard* card = XoCard::From(parent); card != nullptr) {
            card->clearFocusOf(group);
            return;
        }
        target = group;
        group = From(parent);
    }
}

XoControl* XoGroup::getMouseFocusedChild() const {
    return static_cast<XoControl*>(m_mouse_focused.get());
}

// Also drops the pressed and dragging states, because they belong to the mouse action that ends
// here.
void XoGroup::clearMouseFocus() {
    m_mouse_grabbed = 0;
    m_mouse_focused.clear();
    setState(false, kXoObjectStatePressed | kXoObjectStateDragging);
}

void XoGroup::makeGroup(XoControl* controls, XoObject* parent) {
    // The stack is looked up through the parent, so the old one must be read before the parent is
    // replaced.
    XoStack* old_stack = StackOf(this);
    setParent(parent);
    XoStack* new_stack = StackOf(this);
    // A group kept for reuse takes a new id in another stack, or when an object of its stack has
    // its id by now.
    if (new_stack != nullptr && m_id != 0) {
        // The lookup can return this very group, in which case the id is not a clash and is kept.
        // Another stack needs no lookup, since the id is given up there in any case.
        XoObject* holder = new_stack == old_stack ? new_stack->findCardOrControlById(m_id) : nullptr;
        if (new_stack != old_stack || (holder != nullptr && holder != this)) {
            // The id cache files objects by their ids: the group leaves it under the old one.
            if (old_stack != nullptr) old_stack->uncacheObject(this);
            // Zero stands for no id, as it does in assignIds().
            m_id = 0;
        }
    }
    setControls(controls);
    computeBounds(false);
    // Attached last, when the group already has its children and its bounds.
    attachNew(kXoControlPlaceKeep, false);
}

void XoGroup::assignIds() {
    XoStack* stack = StackOf(this);
    if (stack == nullptr) return;
    EachChild(m_children, [stack](XoControl* child) {
        if (child->getId() == 0) child->setIdValue(stack->newId());
        // Nested groups are entered even when they have an id themselves, because controls inside
        // them may lack one. The group on which this is called does not get an id here.
        if (XoGroup* nested = From(child); nested != nullptr) nested->assignIds();
        return true;
    });
}

bool XoGroup::sendOpenControl(bool pre_open) {
    return EachChild(m_children, [pre_open](XoControl* child) {
        XoGroup* nested = From(child);
        if (nested == nullptr) return true;
        // The handler is script and may delete the nested group, so the handle is tested before
        // the group is used again.
        XoObjectHandle alive(nested);
        uint8_t flag = pre_open ? kXoScriptFlagPreOpenControl : kXoScriptFlagOpenControl;
        // The outer group hears the message before the groups inside it; sendCloseControl() works
        // the other way round. With B inside A, opening goes A, B and closing goes B, A. The group
        // on which this is called is not sent the message itself.
        if (nested->sendIfScriptHandles(flag, XoNAME(pre_open ? "preOpenControl" : "openControl")) ==
            kXoMessageStatusError)
            return false;
        return alive.isValid() && nested->sendOpenControl(pre_open);
    });
}

bool XoGroup::sendCloseControl() {
    return EachChild(m_children, [](XoControl* child) {
        XoGroup* nested = From(child);
        if (nested == nullptr) return true;
        XoObjectHandle alive(nested);
        // The inner groups' handlers may have deleted this group, so the handle is tested before
        // its own message is sent. A false answer also ends the walk over the remaining siblings.
        if (!nested->sendCloseControl() || !alive.isValid()) return false;
        return nested->sendIfScriptHandles(kXoScriptFlagCloseControl, XoNAME("closeControl")) !=
               kXoMessageStatusError;
    });
}

// Deletion.

bool XoGroup::isDeletable(bool check_cant_delete) {
    // The missing owner and the running handler count even when check_cant_delete is false; only
    // the flag can be waived.
    if (getParent() == nullptr || m_script_depth != 0 ||
        (check_cant_delete && hasFlag(kXoGroupFlagCantDelete))) {
        XoAutoRef<XoString> name;
        // The error is reported even when the long name cannot be built, with an empty name in its
        // place.
        if (!getNameProperty(kXoObjectNameLongName, 0, name.out()))
            name.reset(XoValueRetainAs(kXoEmptyString));
        Xoexecerrors.addValue(kXoExecErrorObjectNotDeletable, 0, 0, name.get());
        return false;
    }
    return EachChild(m_children,
                     [check_cant_delete](XoControl* child) { return child->isDeletable(check_cant_delete); });
}

bool XoGroup::del(bool check_cant_delete) {
    // The whole tree is asked before anything changes, so one child that cannot be deleted leaves
    // the group and all its contents untouched.
    if (!isDeletable(check_cant_delete)) return false;
    return XoControl::del(check_cant_delete);
}

void XoGroup::removeReferences() {
    EachChild(m_children, [](XoControl* child) {
        child->removeReferences();
        return true;
    });
    XoControl::removeReferences();
}

void XoGroup::scheduleDelete(bool keep) {
    XoControl::scheduleDelete(keep);
    EachChild(m_children, [](XoControl* child) {
        // The children are passed true whatever the group was given: they go with the group's
        // destructor, and queueing them as well would delete them twice.
        child->scheduleDelete(true);
        return true;
    });
}

bool XoGroup::resolveParentScript() {
    bool resolved = XoControl::resolveParentScript();
    EachChild(m_children, [&](XoControl* child) {
        // A failure is remembered but does not stop the walk, so the remaining children still get
        // their parent scripts resolved.
        if (!child->resolveParentScript()) resolved = false;
        return true;
    });
    return resolved;
}

void XoGroup::textLayoutChanged() {
    EachChild(m_children, [](XoControl* child) {
        child->textLayoutChanged();
        return true;
    });
}

bool XoGroup::recomputeFont(XoFont* parent_font, bool force) {
    bool changed = false;
    // The children take their font from m_font, so they are asked only when the group's own font
    // was recomputed with a change or by force.
    if (XoControl::recomputeFont(parent_font, force)) {
        EachChild(m_children, [&](XoControl* child) {
            if (child->recomputeFont(m_font, force)) changed = true;
            return true;
        });
    }
    return changed ||
           (hasFlag(kXoGroupFlagShowName) && (!XoNameIsEmpty(m_name) || !XoStringIsEmpty(m_label)));
}

void XoGroup::installAccelerator(XoObject* stack) {
    EachChild(m_children, [stack](XoControl* child) {
        child->installAccelerator(stack);
        return true;
    });
}

void XoGroup::removeAccelerator(XoObject* stack) {
    EachChild(m_children, [stack](XoControl* child) {
        child->removeAccelerator(stack);
        return true;
    });
}

void XoGroup::maintainCardData() {
    EachChild(m_children, [](XoControl* child) {
        child->maintainCardData();
        return true;
    });
}

void XoGroup::removeCardData(uint32_t card_id) {
    EachChild(m_children, [card_id](XoControl* child) {
        child->removeCardData(card_id);
        return true;
    });
}

// Copies.

XoControl* XoGroup::clone(bool attach, uint32_t placement, bool invisible) {
    return cloneKeepingIds(attach, placement, false, invisible);
}

XoGroup* XoGroup::cloneKeepingIds(bool attach, uint32_t placement, bool keep_ids, bool invisible) {
    auto* copy = static_cast<XoGroup*>(
        attachClone(new (std::nothrow) XoGroup(*this, keep_ids), attach, placement, invisible));
    if (copy == nullptr) return nullptr;
    if (attach) {
        XoObjectHandle alive(copy);
        XoStack* stack = StackOf(this);
        // The message goes to the stack's current card, so without a stack or a current card the
        // copy is made silently.
        if (XoCard* card = stack != nullptr ? stack->getCurrentCard() : nullptr; card != nullptr)
            card->sendMessage(XoNAME("newBackground"), nullptr);
        // A handler of the message may have deleted the copy; the caller then gets null instead of
        // a dangling pointer.
        if (!alive.isValid()) return nullptr;
    }
    return copy;
}

// Lookups.

bool XoGroup::isSelf(XoObject* object) {
    // Asks the children, not the group itself, and changes state with either answer: a match
    // becomes the child to focus on entry, while no match makes the group give up its focus.
    XoControl* found = nullptr;
    EachChild(m_children, [&](XoControl* child) {
        if (!child->isSelf(object)) return true;
        found = child;
        return false;
    });
    if (found != nullptr) {
        m_focus_on_entry = found;
        return true;
    }
    focusOut();
    return false;
}

XoControl* XoGroup::findByNumber(uint32_t type, uint32_t& x_counter) {
    if (type == kXoObjectTypeGroup || type == kXoObjectTypeAnyControl) {
        // The counter is the number of matches still to skip and is shared by reference through
        // the whole search, each group counting before its children. Looking for group index 1 in
        // A, which holds B: A lowers it to 0, and B then finds 0 and is returned.
        if (x_counter == 0) return this;
        x_counter--;
    }
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findByNumber(type, x_counter); });
}

XoControl* XoGroup::findByName(uint32_t type, XoNameRef name) {
    // The group is compared before its children, so an outer group wins over a control of the same
    // name inside it.
    if ((type == kXoObjectTypeGroup || type == kXoObjectTypeAnyControl) && hasName(name)) return this;
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findByName(type, name); });
}

XoControl* XoGroup::findById(uint32_t type, uint32_t id, bool also_alt_id) {
    if ((type == kXoObjectTypeGroup || type == kXoObjectTypeAnyControl) &&
        (id == m_id || (also_alt_id && m_alt_id != 0 && id == m_alt_id)))
        return this;
    // The children answer only with the alternate id or for images.
    if (!also_alt_id && type != kXoObjectTypeImage) return nullptr;
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findById(type, id, also_alt_id); });
}

XoControl* XoGroup::findDeep(uint32_t type, uint32_t id) {
    XoControl* found = nullptr;
    EachChild(m_children, [&](XoControl* child) {
        // Unlike findById() this goes down into nested groups for every type, compares only the
        // proper id and never answers with the group it is called on. A nested group is tested
        // itself before its contents are searched.
        if (child->getId() == id && child->isOfType(type))
            found = child;
        else if (XoGroup* nested = From(child); nested != nullptr)
            found = nested->findDeep(type, id);
        return found == nullptr;
    });
    return found;
}

bool XoGroup::countUntil(uint32_t type, XoObject* stop, uint32_t& x_counter) {
    if (type == kXoObjectTypeCard) {
        XoStack* stack = StackOf(this);
        if (stack == nullptr) return true;
        // The filter limits the stack's count to cards of this background. It is state on the
        // stack, so it is cleared straight after the count, or later counts would be limited too.
        stack->setBackgroundFilter(this);
        x_counter += stack->countPassingCards(stop);
        stack->clearBackgroundFilter();
        return true;
    }
    // Counted before the test for `stop`, so the counter ends as the number of `stop` starting
    // from 1. With B inside A, counting groups until B gives A 1 and B 2, and the answer true
    // tells the callers to stop.
    if (type == kXoObjectTypeGroup || type == kXoObjectTypeAnyControl) x_counter++;
    if (stop == this) return true;
    bool reached = false;
    EachChild(m_children, [&](XoControl* child) {
        reached = child->countUntil(type, stop, x_counter);
        return !reached;
    });
    return reached;
}

void XoGroup::listInLayerOrder(std::vector<XoObject*>& x_list) {
    // The group comes before its contents, and the list is added to, not cleared.
    x_list.push_back(this);
    EachChild(m_children, [&](XoControl* child) {
        child->listInLayerOrder(x_list);
        return true;
    });
}

uint32_t XoGroup::countChildrenOfType(uint32_t type) {
    uint32_t count = 0;
    EachChild(m_children, [&](XoControl* child) {
        // With no control to stop at, each child is counted to its end; the group itself is not
        // included.
        child->countUntil(type, nullptr, count);
        return true;
    });
    return count;
}

XoControl* XoGroup::findChildByOrdinal(uint32_t type, uint32_t position) {
    uint32_t index = 0;
    // The count is passed as a callable, so the helper decides whether the walk over the children
    // is needed. The index it yields starts from 0, as findByNumber() expects.
    if (!XoCardPositionIndex(
            position, [&] { return countChildrenOfType(type); }, index))
        return nullptr;
    // One index is counted down across all the children, in the same order as
    // countChildrenOfType() counts them.
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findByNumber(type, index); });
}

XoControl* XoGroup::findChildById(uint32_t type, uint32_t id) {
    // The stack's id cache knows most controls: one inside this group answers at once.
    if (XoStack* stack = StackOf(this); stack != nullptr) {
        XoControl* cached = XoControl::From(stack->findCachedObject(id));
        if (cached != nullptr && cached->isOfType(type))
            for (XoObject* up = cached->getParent(); up != nullptr; up = up->getParent()) {
                // The cached control counts only if this group is among its owners. The climb
                // passes through groups alone and gives up at the first owner of another kind.
                if (up == this) return cached;
                if (up->getTypeCode() != kXoObjectTypeGroup) break;
            }
    }
    // Reached when the cache has no such control, one of another type or one outside this group.
    // This search also accepts alternate ids.
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findById(type, id, true); });
}

XoControl* XoGroup::findChildByName(uint32_t type, XoStringRef name_or_number) {
    int16_t number = 0;
    // Text that reads as a number is only ever a position, so a control whose name is "3" is not
    // found by that name here. "3" becomes index 2, while "0" and negative numbers find nothing.
    if (XoStringToShortRounded(name_or_number, number)) {
        if (number <= 0) return nullptr;
        uint32_t index = uint32_t(number - 1);
        return FirstAnswer(m_children, [&](XoControl* child) { return child->findByNumber(type, index); });
    }
    XoAutoRef<XoName> name;
    if (!XoNameCreate(name_or_number, name.out())) return nullptr;
    return FirstAnswer(m_children, [&](XoControl* child) { return child->findByName(type, name.get()); });
}

// The record.

uint32_t XoGroup::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    return saveObject(stream, part, force_extended, version);
}

uint32_t XoGroup::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    // The bit is carried by the tag's kind alone, with no data after it; loadExtended() reads it
    // back from the lowest bit.
    XO_IO_TRY(stream.writeTag((m_options & kXoGroupOptionClipsToRect) != 0 ? 1 : 0, 0));
    return XoObject::saveExtended(stream, part, version);
}

uint32_t XoGroup::saveObject(XoObjectOutputStream& stream, uint32_t part, bool force_extended,
                             uint32_t version) {
    // Settled before the base record is written, because the flags stored there tell loadObject()
    // whether the margins follow.
    setFlag(!hasDefaultMargins(), kXoGroupFlagMarginsStored);
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordGroup, stream));
    bool clips = (m_options & kXoGroupOptionClipsToRect) != 0;
    // The clipping bit is kept in the extended block, so a clipping group needs that block even
    // when the caller does not force it.
    XO_IO_TRY(XoObject::save(stream, part, force_extended || clips, version));
    if (hasFlag(kXoGroupFlagLabelStored)) {
        if (version >= kVersionUTF8)
            XO_IO_TRY(XoIOWriteStringRef(m_label, stream, true));
        else
            XO_IO_TRY(XoIOWriteLegacyStringRef(m_label, stream, (m_font_flags & kXoFontFlagUnicode) != 0, 2));
    }
    if (hasFlag(kXoGroupFlagMarginsStored)) {
        XO_IO_TRY(XoIOWriteInt16(m_left_margin, stream));
        XO_IO_TRY(XoIOWriteInt16(m_right_margin, stream));
        XO_IO_TRY(XoIOWriteInt16(m_top_margin, stream));
        XO_IO_TRY(XoIOWriteInt16(m_bottom_margin, stream));
    }
    // Nested groups add their scroll to that of the groups around them: 40 outside and 10 inside
    // make 50. The earlier offset is kept so that what follows this group is not shifted by its
    // scroll.
    XoPoint saved_offset = Xosaveoffset;
    Xosaveoffset.x = int16_t(Xosaveoffset.x + m_hscroll);
    Xosaveoffset.y = int16_t(Xosaveoffset.y + m_vscroll);
    if (hasFlag(kXoGroupFlagBoundingRectLocked)) {
        // The bounding rectangle is stored unscrolled like the children: with a vertical offset of
        // 40, a top edge now at 60 is written as 100.
        XO_IO_TRY(XoIOWriteInt16(int16_t(m_bounding_rect.x + Xosaveoffset.x), stream));
        XO_IO_TRY(XoIOWriteInt16(int16_t(m_bounding_rect.y + Xosaveoffset.y), stream));
        XO_IO_TRY(XoIOWriteUInt16(m_bounding_rect.width, stream));
        XO_IO_TRY(XoIOWriteUInt16(m_bounding_rect.height, stream));
    }
    XO_IO_TRY(savePropertySets(stream, version));
    // The vertical bar must be written before the horizontal one, and both before the children,
    // because readChildren() tells them apart only by their order.
    if (m_vscrollbar != nullptr) XO_IO_TRY(m_vscrollbar->save(stream, part, force_extended, version));
    if (m_hscrollbar != nullptr) XO_IO_TRY(m_hscrollbar->save(stream, part, force_extended, version));
    bool written = EachChild(m_children, [&](XoControl* child) {
        return child->save(stream, part, force_extended, version) == kXoIOStatusOk;
    });
    if (!written) return kXoIOStatusError;
    Xosaveoffset = saved_offset;
    // The end byte closes the list of children. Without it the records after the group would be
    // read as more of its children.
    return XoIOWriteUInt8(kXoStackFileRecordGroupEnd, stream);
}

uint32_t XoGroup::load(XoObjectInputStream& stream, uint32_t version) {
    return loadObject(stream, version);
}

uint32_t XoGroup::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    // An empty extended block has no tag, and the clipping option keeps its value.
    if (length == 0) return kXoIOStatusOk;
    uint32_t type = 0, record_length = 0, header = 0;
    XO_IO_TRY(stream.readTag(type, record_length, header));
    stream.mark();
    setOption((type & 1) != 0, kXoGroupOptionClipsToRect);
    XO_IO_TRY(stream.skipToRecordEnd(record_length));
    // Added in 64 bits, so that a large length from the file cannot wrap round and pass the test
    // below.
    uint64_t used = uint64_t(header) + record_length;
    if (used > length) return kXoIOStatusError;
    // The base class gets what is left of the block: with a length of 20, a header of 4 and an
    // empty record, that is 16.
    return XoObject::loadExtended(stream, version, uint32_t(length - used));
}

uint32_t XoGroup::loadObject(XoObjectInputStream& stream, uint32_t version) {
    // Must come first: the flags it restores tell which of the optional parts below are in the
    // file.
    XO_IO_TRY(XoObject::load(stream, version));
    // A background starts out as shared. XoGroupMarkShared() can later add the flag to other
    // groups, and readChildren() removes it again from nested ones.
    if (!hasFlag(kXoGroupFlagNoBackgroundBehavior)) setFlag(true, kXoGroupFlagShared);
    if (hasFlag(kXoGroupFlagLabelStored)) {
        // Has to be settled before the label is read, because the legacy form is decoded according
        // to this flag.
        if ((m_font_flags & kXoFontFlagUnicodeInherited) != 0) m_font_flags |= kXoFontFlagUnicode;
        XoAutoRef<XoString> label;
        if (version >= kVersionUTF8)
            XO_IO_TRY(XoIOReadStringRef(label.out(), stream, true));
        else
            XO_IO_TRY(
                XoIOReadLegacyStringRef(label.out(), stream, (m_font_flags & kXoFontFlagUnicode) != 0, 2));
        setLabelValue(label.get());
    }
    if (hasFlag(kXoGroupFlagMarginsStored)) {
        XO_IO_TRY(XoIOReadInt16(m_left_margin, stream));
        XO_IO_TRY(XoIOReadInt16(m_right_margin, stream));
        XO_IO_TRY(XoIOReadInt16(m_top_margin, stream));
        XO_IO_TRY(XoIOReadInt16(m_bottom_margin, stream));
        // The flag stands for margins that differ from the default, the same rule saveObject()
        // applies.
        if (hasDefaultMargins()) setFlag(false, kXoGroupFlagMarginsStored);
    }
    if (hasFlag(kXoGroupFlagBoundingRectLocked)) {
        XO_IO_TRY(XoIOReadInt16(m_bounding_rect.x, stream));
        XO_IO_TRY(XoIOReadInt16(m_bounding_rect.y, stream));
        XO_IO_TRY(XoIOReadUInt16(m_bounding_rect.width, stream));
        XO_IO_TRY(XoIOReadUInt16(m_bounding_rect.height, stream));
    }
    XO_IO_TRY(loadPropertySets(stream, version));
    return readChildren(stream, version);
}

uint32_t XoGroup::readChildren(XoObjectInputStream& stream, uint32_t version) {
    for (;;) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        switch (kind) {
        case kXoStackFileRecordGroup: {
            auto* nested = new (std::nothrow) XoGroup();
            if (nested == nullptr) return kXoIOStatusError;
            nested->setParent(this);
            // The nested group reads its own children up to its own end byte, so the next byte
            // read here belongs to this group again.
            if (uint32_t status = nested->loadObject(stream, version); status != kXoIOStatusOk) {
                // The nested group is not linked into the ring yet, so nobody else would delete
                // it; its destructor also deletes the children it had already read.
                delete nested;
                return status;
            }
            // A group inside a group is never a background.
            nested->setFlag(false, kXoGroupFlagShared);
            // Recorded in the flags as well, so that a later save and load does not turn the
            // nested group into a background.
            nested->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
            nested->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordScrollbar: {
            uint32_t status = kXoIOStatusOk;
            XoScrollbar* bar = XoReadControlRecord<XoScrollbar>(this, stream, version, status);
            if (bar == nullptr) return status;
            // With both flags set, the first scrollbar record becomes the vertical bar, the second
            // the horizontal one and a third an ordinary child. With only the horizontal flag, the
            // first record becomes the horizontal bar.
            if (hasFlag(kXoGroupFlagVScrollbar) && m_vscrollbar == nullptr)
                adoptScrollbar(bar, true);
            else if (hasFlag(kXoGroupFlagHScrollbar) && m_hscrollbar == nullptr)
                adoptScrollbar(bar, false);
            else
                bar->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordImage: {
            uint32_t status = kXoIOStatusOk;
            XoImage* image = XoReadControlRecord<XoImage>(this, stream, version, status);
            if (image == nullptr) return status;
            // Records come bottom first, so appending each control at the top restores the saved
            // layer order.
            image->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordField: {
            uint32_t status = kXoIOStatusOk;
            XoField* field = XoReadControlRecord<XoField>(this, stream, version, status);
            if (field == nullptr) return status;
            field->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordButton: {
            uint32_t status = kXoIOStatusOk;
            XoButton* button = XoReadControlRecord<XoButton>(this, stream, version, status);
            if (button == nullptr) return status;
            button->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordMagnify: {
            uint32_t status = kXoIOStatusOk;
            XoMagnify* magnifier = XoReadControlRecord<XoMagnify>(this, stream, version, status);
            if (magnifier == nullptr) return status;
            magnifier->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordEps: {
            uint32_t status = kXoIOStatusOk;
            XoEPS* eps = XoReadControlRecord<XoEPS>(this, stream, version, status);
            if (eps == nullptr) return status;
            eps->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordColors: {
            uint32_t status = kXoIOStatusOk;
            XoColourPalette* palette = XoReadControlRecord<XoColourPalette>(this, stream, version, status);
            if (palette == nullptr) return status;
            palette->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordGraphic: {
            uint32_t status = kXoIOStatusOk;
            XoGraphic* graphic = XoGraphic::Read(stream, version, this, status);
            if (graphic == nullptr) return status;
            graphic->appendTo(m_children);
            break;
        }
        case kXoStackFileRecordGroupEnd:
            // In such a file a group whose rectangle is exactly the one its children occupy loses
            // its border and its opaque background.
            if (version == kVersionFirst) {
                XoRectangle children = computeChildrenRect();
                if (children.x == m_rect.x && children.y == m_rect.y && children.width == m_rect.width &&
                    children.height == m_rect.height)
                    setFlag(false, kXoObjectFlagShowBorder | kXoObjectFlagOpaque);
            }
            return kXoIOStatusOk;
        default:
            if (XoStackFileRecordIsObject(kind)) {
                // Buttons, fields, scrollbars and the other controls come with their classes; a
                // group holding one is refused rather than read without it.
                XoStackFileSetReadError(kXoStackFileErrorUnsupportedObjects);
                return kXoIOStatusError;
            }
            // The byte does not start an object, so it is put back for the caller to read, and the
            // list of children ends here as it does at an end byte.
            return stream.unreadByte();
        }
    }
}
