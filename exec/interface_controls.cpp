// The commands that make, copy and arrange controls: create of a control from its kind's
// template, clone and copy of controls, group and ungroup, place and remove of groups on cards,
// and relayer. Only the group has a class in this build: creating a control of another kind
// stays the not-built error.
#include "exec/library_interface_exec.h"

#include "controls/button.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Relayer tells the relations apart with these values. Relation 0 does nothing there, and a value
// that is neither 0 nor one of these three places the control directly above the target.
constexpr uint32_t kRelationBefore = 1;
constexpr uint32_t kRelationFront = 3;
constexpr uint32_t kRelationBack = 4;

// A stack answers for itself; another object is asked for the stack that holds it. Null in gives
// null out, so callers can pass an unchecked object and test just the result.
XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return nullptr;
    if (XoStack* stack = XoStack::From(object); stack != nullptr) return stack;
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The control's open count follows its new owner's.
void MatchOpenCount(XoObject* control, XoObject* owner) {
    // Without an owner the count goes down to 0. The loops go one step at a time so that each
    // open() or close() does its own work: a control at 0 that joins an owner at 2 is opened
    // twice.
    uint32_t wanted = owner != nullptr ? owner->getOpenCount() : 0;
    while (control->getOpenCount() < wanted)
        control->open();
    while (control->getOpenCount() > wanted)
        control->close();
}

// The group that ungroup empties is kept for the next group command (most recent first).
std::vector<XoObjectHandle>& UngroupedGroups() {
    // One list for the whole program. It holds handles, so a group deleted elsewhere leaves a dead
    // entry, which TakeUngroupedGroup skips.
    static std::vector<XoObjectHandle> groups;
    return groups;
}

// An entry leaves the list before it is looked at, so a group is handed out once and dead entries
// are dropped on the way. Null means that the list is used up.
XoGroup* TakeUngroupedGroup() {
    auto& groups = UngroupedGroups();
    while (!groups.empty()) {
        XoObject* group = groups.back().get();
        groups.pop_back();
        if (XoGroup* real = XoGroup::From(group); real != nullptr) return real;
    }
    return nullptr;
}

} // namespace

// Creating.

// The type of "create menu": a button made as a menu.
constexpr uint32_t kXoInterfaceCreateMenu = 51;

// The new control is a clone of the shared template for its kind. The template is given the wanted
// parent and visibility for the length of the clone and is put back afterwards.
void XoInterfaceExecCreateControl(XoExecContext& context, XoStringRef name, uint32_t type,
                                  XoObject* container, bool invisible) {
    // Without a container the default stack receives the control. A locked stack is refused before
    // the template is touched.
    XoStack* stack = StackOf(container != nullptr ? container : Xodefaultstack.get());
    if (stack == nullptr) return context.raiseError(kXoExecErrorNoStack, nullptr);
    if (stack->getCantModify()) return context.raiseError(kXoExecErrorCreateCantModify, nullptr);
    XoTemplateKind kind;
    // Two types can share a template: a background is made as a group and a menu as a button,
    // which gets its menu flags after the clone.
    switch (type) {
    case kXoObjectTypeGroup:
    case kXoObjectTypeBackground:
        kind = kXoTemplateGroup;
        break;
    case kXoObjectTypeScrollbar:
        kind = kXoTemplateScrollbar;
        break;
    case kXoObjectTypeButton:
    case kXoInterfaceCreateMenu:
        kind = kXoTemplateButton;
        break;
    case kXoObjectTypeImage:
        kind = kXoTemplateImage;
        break;
    case kXoObjectTypeField:
        kind = kXoTemplateField;
        break;
    case kXoObjectTypeGraphic:
        kind = kXoTemplateGraphic;
        break;
    default:
        return context.raiseNotBuilt("XoInterfaceExecCreateControl");
    }
    auto* templ = XoControl::From(XoTemplateObjectGet(kind));
    if (templ == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // A control needs a card or another container as its parent, so a missing container, or a
    // stack, is replaced by the current card of the stack.
    XoObject* parent = container;
    if (parent == nullptr || XoStack::From(parent) != nullptr)
        parent = stack->findCard(kXoCardPositionThis, nullptr);
    if (parent == nullptr) return context.raiseError(kXoExecErrorNoCard, nullptr);
    // The template serves later creations too, so its visible flag is remembered here and restored
    // before the copy is tested. A failed clone therefore leaves it unchanged as well.
    bool was_visible = templ->hasFlag(kXoObjectFlagVisible);
    if (invisible) templ->setFlag(false, kXoObjectFlagVisible);
    templ->setParent(parent);
    XoControl* copy = templ->clone(true, kXoControlPlaceScript, invisible);
    templ->setParent(nullptr);
    templ->setFlag(was_visible, kXoObjectFlagVisible);
    if (copy == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    XoObjectHandle made(copy);
    // A menu is a button with the flags of a created menu.
    if (type == kXoInterfaceCreateMenu)
        if (XoButton* button = XoButton::From(copy); button != nullptr) button->setCreatedMenuFlags();
    // The result "it" is set just when naming succeeded and the copy still exists afterwards; the
    // handle made above tells whether it does.
    if (XoInterfaceSetNameOf(context, copy, name) && made.isValid()) XoInterfaceSetItToLongId(context, copy);
}

// Cloning and copying.

void XoInterfaceCloneControl(XoExecContext& context, XoObject* object, XoStringRef name, bool invisible) {
    // An object that is not a control, or one without a stack, is refused before the lock is
    // checked.
    XoControl* control = XoControl::From(object);
    XoStack* stack = StackOf(object);
    if (control == nullptr || stack == nullptr) return context.raiseError(kXoExecErrorCloneRefused, nullptr);
    if (stack->getCantModify()) return context.raiseError(kXoExecErrorCloneCantModify, nullptr);
    // While the stack is editing a group, a group without a parent cannot be cloned.
    if (stack->isEditingGroup() && XoGroup::From(object) != nullptr && object->getParent() == nullptr)
        return context.raiseError(kXoExecErrorCloneRefused, nullptr);
    // Kept so that making and naming the copy does not leave another stack as the default.
    XoObjectHandle saved_default = Xodefaultstack;
    XoControl* copy = control->clone(true, kXoControlPlacePaste, invisible);
    if (copy == nullptr) {
        // A control class that cannot copy itself yet.
        if (context.status != kXoExecStatusError) context.raiseNotBuilt("cloning controls");
        return;
    }
    XoObjectHandle made(copy);
    if (XoInterfaceSetNameOf(context, copy, name) && made.isValid()) XoInterfaceSetItToLongId(context, copy);
    // The old default comes back if it was empty to begin with or is still alive. If its stack has
    // gone in the meantime, the present default stays.
    if (saved_default.getProxy() == nullptr || saved_default.isValid()) Xodefaultstack = saved_default;
}

// clone() is not told an owner, so the control itself is parented to the destination while it runs
// and then returned to its own parent. The caller gets null on failure, with the error already
// set.
XoControl* XoInterfaceCopyControlTo(XoExecContext& context, XoControl* control, XoObject* destination) {
    XoObject* owner = destination;
    if (XoStack* stack = XoStack::From(destination); stack != nullptr)
        owner = stack->findCard(kXoCardPositionThis, nullptr);
    if (owner == nullptr) {
        context.raiseError(kXoExecErrorCopyDestination, nullptr);
        return nullptr;
    }
    XoObjectHandle saved_parent(control->getParent());
    control->setParent(owner);
    XoControl* copy = control->clone(true, kXoControlPlaceKeep, false);
    // A parent that was null is restored as null. A parent that no longer exists is not put back,
    // since the control would then point to a deleted object.
    if (saved_parent.isValid() || saved_parent.getProxy() == nullptr) control->setParent(saved_parent.get());
    // An error raised during the clone is more exact, so the general one is raised just when there
    // is none.
    if (copy == nullptr && context.status != kXoExecStatusError) context.raiseNotBuilt("copying controls");
    return copy;
}

// Grouping.

XoGroup* XoInterfaceMakeGroupObject() {
    // A group emptied by ungroup is used again before a new one is cloned from the template. The
    // result is null when neither way yields a group.
    if (XoGroup* group = TakeUngroupedGroup(); group != nullptr) return group;
    auto* templ = XoGroup::From(XoTemplateObjectGet(kXoTemplateGroup));
    return templ != nullptr ? XoGroup::From(templ->clone(false, kXoControlPlaceKeep, false)) : nullptr;
}

// Works in two passes: the first checks all the objects, and the second moves them. An object that
// cannot be grouped thus stops the command before a card has changed.
void XoInterfaceExecGroupControls(XoExecContext& context, const XoObjectPtr* objects, uint32_t count) {
    XoCard* card = nullptr;
    std::vector<XoControl*> controls;
    for (uint32_t i = 0; i < count; i++) {
        XoControl* control = XoControl::From(objects[i].object);
        XoCard* its_card = control != nullptr ? XoCard::From(control->getParent()) : nullptr;
        if (its_card == nullptr) return context.raiseError(kXoExecErrorGroupNotOnCard, nullptr);
        if (control->getTypeCode() == kXoObjectTypeGroup && control->hasFlag(kXoGroupFlagShared))
            return context.raiseError(kXoExecErrorGroupShared, nullptr);
        if (card != nullptr && its_card != card) return context.raiseError(kXoExecErrorGroupCards, nullptr);
        card = its_card;
        // An object named twice is taken once; otherwise it would be removed from the card and
        // linked into the ring a second time.
        if (std::find(controls.begin(), controls.end(), control) == controls.end())
            controls.push_back(control);
    }
    // Reached with no card just when the list was empty. Stopping here also guarantees that the
    // layered list has a first entry below.
    if (card == nullptr) return;
    XoStack* stack = StackOf(card);
    // The controls keep their layer order inside the group, which takes the lowest one's layer.
    std::vector<std::pair<uint32_t, XoControl*>> layered;
    // Controls given at layers 7, 3 and 5 are sorted to 3, 5, 7, and the group goes to layer 3.
    // Layers are read now because they are lost once the controls leave the card.
    for (XoControl* control : controls)
        layered.emplace_back(XoCardGetLayerOf(card, control), control);
    std::sort(layered.begin(), layered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    uint32_t layer = layered.front().first;
    XoControl* ring = nullptr;
    for (auto& [unused, control] : layered) {
        // Each control leaves the card, then the stack's list and its old neighbours, before it
        // joins the new ring, so that it is not linked in two places at once.
        card->removeControl(control, true);
        if (stack != nullptr) stack->removeControl(control);
        control->unlink();
        control->appendTo(ring);
    }
    XoGroup* group = XoInterfaceMakeGroupObject();
    if (group == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // Guards against the group going away while it is made; then neither its layer nor "it" is
    // set.
    XoObjectHandle made(group);
    group->makeGroup(ring, card);
    if (!made.isValid()) return;
    // The layer found earlier still fits, because the controls that were removed all lay at or
    // above it and those below have not moved.
    XoCardSetLayerOf(card, group, layer);
    XoInterfaceSetItToLongId(context, group);
}

void XoInterfaceExecUngroupObject(XoExecContext& context, XoObject* object) {
    XoGroup* group = XoGroup::From(object);
    if (group == nullptr) return context.raiseError(kXoExecErrorUngroupNotGroup, nullptr);
    // The parent must be a card, so a group nested in another group is not ungrouped and ends with
    // the error status.
    XoStack* stack = StackOf(group);
    XoCard* card = XoCard::From(group->getParent());
    if (stack == nullptr || card == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // The children are detached before the group leaves the card. If the card does not let the
    // group go, they are handed back, so the group is whole again.
    XoControl* children = group->takeControls();
    if (!card->removeControl(group, true)) {
        group->setControls(children);
        context.status = kXoExecStatusError;
        return;
    }
    // A group shown on several cards leaves every one of them (while it can still be found by its
    // id): its controls become this card's own, and no other card may go on naming a group that
    // is no longer in the stack (or show it again once a later group reuses it).
    if (XoCard* first = stack->getRealCards(); first != nullptr) {
        // The cards form a ring, so the walk ends on returning to the first. The group's own card
        // is skipped, as it was dealt with above.
        XoCard* other = first;
        do {
            if (other != card) other->removeControl(group, true);
            other = other->nextCard();
        } while (other != first);
    }
    // The children are listed first because the loop below takes them out of the ring, which would
    // spoil a walk along it.
    std::vector<XoControl*> list;
    if (XoControl* child = children; child != nullptr) do {
            list.push_back(child);
            child = XoGroup::Next(child);
        } while (child != children);
    const std::vector<XoObject*> former(list.begin(), list.end());
    for (XoControl* child : list) {
        // The child's own cache entry goes before the check, which looks for a different object
        // with the same id.
        child->removeFrom(children);
        stack->uncacheObject(child);
        if (XoObject* other = stack->findControlById(child->getTypeCode(), child->getId(), true);
            other != nullptr && other != child) {
            std::fprintf(stderr, "ERROR: found duplicate id %d\n", int(child->getId()));
            // None of the former children's ids either: those after this one are not back yet.
            child->setIdValue(stack->newIdBesides(former));
        }
        // Closed down to 0 while the group is still its parent, so that the child does not bring
        // an open count from the group to the card.
        while (child->getOpenCount() != 0)
            child->close();
        child->setParent(card);
        // A child of the card is listed in both the stack and the card, just as the group command
        // removes it from both.
        stack->appendControl(child);
        card->addControl(child);
    }
    // Out of the stack, the group leaves its id cache as well: no lookup by its id may find it.
    stack->uncacheObject(group);
    stack->removeControl(group);
    // The group is not deleted: it gets the stack as its parent and waits in the list for
    // XoInterfaceMakeGroupObject or XoInterfaceDropUngroupedGroups.
    group->setParent(stack);
    UngroupedGroups().emplace_back(group);
}

// Deletes the groups still waiting for reuse. One taken by a later group command has already left
// the list and is not touched. A dead handle gives null, on which delete does nothing.
void XoInterfaceDropUngroupedGroups() {
    auto& groups = UngroupedGroups();
    for (XoObjectHandle& kept : groups)
        delete kept.get();
    groups.clear();
}

// Editing a group in place.

void XoInterfaceExecStartEditingGroup(XoExecContext& context, XoObject* object) {
    XoGroup* group = XoGroup::From(object);
    XoStack* stack = StackOf(object);
    if (group == nullptr || stack == nullptr) return context.raiseError(kXoExecErrorStartKind, nullptr);
    // A locked stack refuses to start editing, while the two commands that stop editing do not
    // test the lock.
    if (stack->getCantModify()) return context.raiseError(kXoExecErrorStartEditingCantModify, nullptr);
    stack->startEditingGroup(group);
}

void XoInterfaceExecStopEditingDefaultStack(XoExecContext&) {
    // Without a default stack there is nothing to stop, and that is not an error.
    if (XoStack* stack = XoStack::From(Xodefaultstack.get()); stack != nullptr) stack->stopEditingGroup();
}

// The object just leads to its stack, which stops editing whichever group it has open; that need
// not be the group given.
void XoInterfaceExecStopEditingGroup(XoExecContext& context, XoObject* object) {
    XoStack* stack = StackOf(object);
    if (XoGroup::From(object) == nullptr || stack == nullptr)
        return context.raiseError(kXoExecErrorStopNotGroup, nullptr);
    stack->stopEditingGroup();
}

// Groups on cards.

void XoInterfaceExecPlaceGroupOnCard(XoExecContext& context, XoObject* object, XoObject* card_object) {
    XoGroup* group = XoGroup::From(object);
    XoCard* card = XoCard::From(card_object);
    if (group == nullptr) return context.raiseError(kXoExecErrorPlaceNotGroup, nullptr);
    if (card == nullptr) return context.raiseError(kXoExecErrorPlaceNotCard, nullptr);
    // The group must belong directly to a card or a stack. One nested in another group is refused.
    XoObject* parent = group->getParent();
    if (parent == nullptr ||
        (parent->getTypeCode() != kXoObjectTypeCard && parent->getTypeCode() != kXoObjectTypeStack))
        return context.raiseError(kXoExecErrorPlaceNotGroup, nullptr);
    // The card must be in the group's own stack and must not name the group already, or the group
    // would appear on it twice.
    if (StackOf(card) != StackOf(group) || card->hasObjectId(group->getId()))
        return context.raiseError(kXoExecErrorPlaceOnCardAlready, nullptr);
    // The flag is cleared just on the first placing, so a group already shared keeps its setting.
    // The test has to come before the shared flag is set in the next step.
    if (!group->hasFlag(kXoGroupFlagShared)) group->setFlag(false, kXoGroupFlagNoBackgroundBehavior);
    group->setFlag(true, kXoGroupFlagShared);
    // A closed card names the group without taking it from the card that shows it.
    XoObjectHandle keep(parent);
    // Adding may change the group's parent, so a closed card has the old parent put back
    // afterwards, if it is still alive.
    card->addControl(group);
    if (card->getOpenCount() == 0 && keep.isValid()) group->setParent(keep.get());
}

void XoInterfaceExecRemoveGroupFromCard(XoExecContext& context, XoObject* object, uint32_t,
                                        XoObject* card_object) {
    XoGroup* group = XoGroup::From(object);
    XoCard* card = XoCard::From(card_object);
    if (group == nullptr) return context.raiseError(kXoExecErrorRemoveNotGroup, nullptr);
    if (card == nullptr) return context.raiseError(kXoExecErrorRemoveCard, nullptr);
    // A nested group belongs to its outer group and not to the card, so it cannot be removed from
    // the card by itself.
    if (XoGroup::From(group->getParent()) != nullptr)
        return context.raiseError(kXoExecErrorGroupNestedBackground, nullptr);
    // The card lets go of the group, but the group is not deleted or taken from the stack's list
    // here. Marked as shared, it can be placed on a card again.
    card->removeControl(group, true);
    group->setFlag(true, kXoGroupFlagShared);
}

// Relayering.

namespace {

// The object above `object` in its owner's layer order, or null at the top.
XoObject* ObjectAbove(XoObject* object) {
    // Siblings are kept in two ways: as a ring of controls inside a group, and as a ring of
    // references on a card. Both close on themselves, so a next entry equal to the first means the
    // top. In A, B, C the object above A is B, and above C is null.
    XoObject* owner = object->getParent();
    if (XoGroup* group = XoGroup::From(owner); group != nullptr) {
        auto* control = static_cast<XoControl*>(object);
        XoControl* next = XoGroup::Next(control);
        return next == group->getFirstChild() ? nullptr : next;
    }
    if (XoCard* card = XoCard::From(owner); card != nullptr) {
        XoObjectReference* entry = card->findObjectReference(object);
        if (entry == nullptr || entry->nextEntry() == card->getLayers()) return nullptr;
        return entry->nextEntry()->resolve();
    }
    return nullptr;
}

// Turns each relation into an owner and the sibling the control must lie below, called before; a
// null before means the top. The move itself is then the same for all relations.
void Relayer(XoExecContext& context, uint32_t relation, XoObject* control, uint32_t part, XoObject* target) {
    if (relation == 0) return;
    // The comparison relies on the order of the type codes: controls start at the group, and
    // stacks and cards come earlier.
    if (control == nullptr || control->getTypeCode() < kXoObjectTypeGroup)
        return context.raiseError(kXoExecErrorRelayerNotControl, nullptr);
    XoCard* card = XoCard::From(control->getCard(part));
    if (target == nullptr) return context.raiseError(kXoExecErrorRelayerTarget, nullptr);
    uint32_t target_type = target->getTypeCode();
    // Front and back name a container, a card or a group; the other relations name a sibling,
    // which must be a control.
    bool to_end = relation == kRelationFront || relation == kRelationBack;
    if (to_end && target_type != kXoObjectTypeCard && target_type != kXoObjectTypeGroup)
        return context.raiseError(kXoExecErrorRelayerContainer, nullptr);
    if (!to_end && target_type < kXoObjectTypeGroup)
        return context.raiseError(kXoExecErrorRelayerNotSibling, nullptr);
    // Control and target must be on the same card. A card as target stands for itself, while a
    // control is asked for the card that owns it.
    XoObject* target_card =
        target_type == kXoObjectTypeCard ? target : XoControl::From(target)->getOwningCard();
    if (StackOf(target) != StackOf(control) || card == nullptr || target_card != card)
        return context.raiseError(kXoExecErrorRelayerOtherCard, nullptr);
    XoObject* owner = nullptr;
    XoObject* before = nullptr;
    if (!to_end) {
        // Among A, B, C, "before B" gives B, "after B" gives C, and "after C" gives null, which is
        // the top.
        owner = target->getParent();
        before = relation == kRelationBefore ? target : ObjectAbove(target);
    } else {
        owner = target;
        // For the front, before stays null. For the back it is the lowest child, or null again if
        // the container is empty.
        if (relation == kRelationBack) {
            if (XoGroup* group = XoGroup::From(target); group != nullptr)
                before = group->getFirstChild();
            else if (XoObjectReference* first = card->getLayers(); first != nullptr)
                before = first->resolve();
        }
    }
    // A control cannot be placed below itself, so the next one up is used. Moving B after A in A,
    // B, C first gives B, then C, and B stays where it is.
    if (before == control) before = ObjectAbove(control);
    // Climbs from the new owner through its enclosing groups. Meeting the control on the way means
    // that the group would end up inside itself, and the chain of parents would become a loop.
    for (XoObject* up = owner; up != nullptr && up->getTypeCode() == kXoObjectTypeGroup; up = up->getParent())
        if (up == control) return context.raiseError(kXoExecErrorRelayerIntoItself, nullptr);
    XoObject* old_owner = control->getParent();
    // Within one owner just the order changes, so the open count and the focus are left alone.
    if (owner == old_owner) {
        owner->relayerChild(control, before);
        control->signalObjectListeners(kXoPropertyIdLayer);
        return;
    }
    // Taking the focus away can change or delete objects, so handles are made first and the whole
    // move is checked again afterwards. The sibling must also still have the same owner.
    XoObjectHandle alive_control(control), alive_old(old_owner), alive_new(owner), alive_before(before);
    XoObject* focused = card->getKeyFocusedControl();
    XoObjectHandle alive_focused(focused);
    if (focused != nullptr && card->hasState(kXoObjectStateFocused)) focused->focusOut();
    if (!alive_control.isValid() || !alive_old.isValid() || !alive_new.isValid() ||
        (before != nullptr && (!alive_before.isValid() || before->getParent() != owner)))
        return context.raiseError(kXoExecErrorRelayerGone, nullptr);
    // The control leaves the old owner before it joins the new one, and its open count is matched
    // after that, when its parent is already right.
    old_owner->removeChild(control);
    owner->addChild(control, before);
    MatchOpenCount(control, owner);
    control->signalObjectListeners(kXoPropertyIdLayer);
    // The focus returns after the move, and just if the focused object survived and the card
    // itself still has the focus.
    if (alive_focused.isValid() && focused != nullptr && card->hasState(kXoObjectStateFocused))
        card->setKeyFocus(focused);
}

} // namespace

void XoInterfaceExecRelayerToLayer(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part, uint32_t layer) {
    // A null control, a control without a card and a layer with nothing on it all end in the same
    // target error.
    XoCard* card = control != nullptr ? XoCard::From(control->getCard(part)) : nullptr;
    XoObject* target = card != nullptr ? card->getControlAtLayer(int32_t(layer)) : nullptr;
    if (target == nullptr) return context.raiseError(kXoExecErrorRelayerTarget, nullptr);
    Relayer(context, relation, control, part, target);
}

void XoInterfaceExecRelayerToObject(XoExecContext& context, uint32_t relation, XoObject* control,
                                    uint32_t part, XoObjectPtr target) {
    Relayer(context, relation, control, part, target.object);
}

// The owner is the target, which suits front and back. With a card as owner, the sibling relations
// are refused by Relayer. A null control gives a null target, but Relayer tests the control first
// and reports that.
void XoInterfaceExecRelayerToOwner(XoExecContext& context, uint32_t relation, XoObject* control,
                                   uint32_t part) {
    Relayer(context, relation, control, part, control != nullptr ? control->getParent() : nullptr);
}
