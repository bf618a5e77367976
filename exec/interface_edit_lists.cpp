// The commands over the engine's selection and undo lists: selecting objects and nothing, the
// selected objects' long ids, deleting, grouping and ungrouping the selection and undoing the
// last recorded operation.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "objects/control.h"
#include "objects/object.h"
#include "objects/selected_list.h"
#include "objects/undo_list.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <vector>

// Works on the shared selection list, Xoselected, and on Xoundolist, both global pointers that are
// tested for null before use. Most commands pass their work on to those lists, while selecting and
// grouping also check the objects first, so that a refusal leaves the old selection alone.
// Grouping copies the selection, empties it, moves the controls into a new group and selects that
// group. Failures reach the script through the context, as a raised error or as a bare error
// status.
void XoInterfaceExecSelectEmpty(XoExecContext&) {
    if (Xoselected != nullptr) Xoselected->clear(true);
}

void XoInterfaceExecSelectObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count) {
    if (Xoselected == nullptr) return;
    // Only open objects (on an open card), or objects without an id, may be selected.
    for (uint32_t i = 0; i < count; i++) {
        XoObject* object = objects[i].object;
        // An open count of 0 is refused only when the id is not 0. The whole array is checked
        // before anything is cleared.
        if (object->getOpenCount() == 0 && object->getId() != 0) {
            context.raiseError(kXoExecErrorSelectNotOpen, nullptr);
            return;
        }
    }
    // With a count of 0 the check loop passes and this still clears, leaving nothing selected.
    Xoselected->clear(false);
    for (uint32_t i = 0; i < count; i++)
        Xoselected->add(objects[i].object, true);
}

void XoInterfaceEvalSelectedObject(XoExecContext& context, XoStringRef& r_string) {
    // A missing list counts as a failure here, whereas selecting or undoing without one just
    // returns.
    if (Xoselected == nullptr || !Xoselected->getLongIds(r_string)) context.status = kXoExecStatusError;
}

void XoInterfaceExecDelete(XoExecContext& context) {
    // Field text and image pixels come with those controls; here the selected objects go.
    if ((Xoselected == nullptr || !Xoselected->deleteSelection()) && !Xoexecerrors.isEmpty())
        context.status = kXoExecStatusError;
}

void XoInterfaceExecUndo(XoExecContext&) {
    if (Xoundolist != nullptr) Xoundolist->undo();
}

void XoInterfaceExecGroupSelection(XoExecContext& context) {
    // Both are emptied before the first return, so no earlier value remains when no group is made.
    context.setResult(kXoEmptyString);
    // "it" names the new group, or nothing when no group was made.
    context.setIt(kXoEmptyString);
    if (Xoselected == nullptr) return;
    XoObject* first = Xoselected->getFirst();
    if (first == nullptr || XoControl::From(first) == nullptr) return;
    XoObject* owner = first->getParent();
    for (XoObject* object : Xoselected->getObjects()) {
        if (object->getTypeCode() == kXoObjectTypeGroup && object->hasFlag(kXoGroupFlagShared))
            return context.raiseError(kXoExecErrorGroupShared, nullptr);
        // All objects must share the first one's parent. These checks run before any control is
        // detached.
        if (object->getParent() != owner) return context.raiseError(kXoExecErrorGroupCards, nullptr);
    }
    XoCard* card = XoCard::From(owner);
    XoGroup* parent_group = XoGroup::From(owner);
    if (card == nullptr && parent_group == nullptr)
        return context.raiseError(kXoExecErrorGroupCards, nullptr);
    Xoselected->sortByLayer();
    // A copy is needed because the list is cleared before the loop below uses the objects.
    std::vector<XoObject*> objects = Xoselected->getObjects();
    // Must be read while the object is still on the card. The 0 for a group owner is not used
    // later.
    uint32_t layer = card != nullptr ? XoCardGetLayerOf(card, objects.front()) : 0;
    XoStack* stack = XoStack::From(XoControl::From(first)->getOwningStack());
    Xoselected->clear(false);
    XoControl* ring = nullptr;
    for (XoObject* object : objects) {
        XoControl* control = XoControl::From(object);
        if (card != nullptr) {
            card->removeControl(control, true);
            if (stack != nullptr) stack->removeControl(control);
            control->unlink();
        } else {
            parent_group->removeControl(control, true);
        }
        control->appendTo(ring);
    }
    XoGroup* group = XoInterfaceMakeGroupObject();
    if (group == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // The handle shows whether the group still exists after makeGroup and after it is selected;
    // the raw pointer could not.
    XoObjectHandle made(group);
    group->makeGroup(ring, owner);
    if (!made.isValid()) return;
    if (card != nullptr) XoCardSetLayerOf(card, group, layer);
    Xoselected->add(group, true);
    if (made.isValid()) XoInterfaceSetItToLongId(context, group);
}

void XoInterfaceExecUngroupSelection(XoExecContext& context) {
    if (!Xotopstack.isValid() || Xoselected == nullptr) return;
    XoObject* first = Xoselected->getFirst();
    // Only the first selected object is looked at; an empty selection raises the same error as a
    // non-group.
    if (first == nullptr || first->getTypeCode() != kXoObjectTypeGroup)
        return context.raiseError(kXoExecErrorUngroupNotGroup, nullptr);
    XoInterfaceExecUngroupObject(context, first);
}
