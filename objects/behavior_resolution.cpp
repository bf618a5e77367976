// Resolving a behavior known by reference (as a stack file stores it) to its object.
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/object.h"
#include "objects/parent_script.h"
#include "stacks/stack.h"

bool XoObject::resolveParentScript() {
    // A record bound to a live object keeps it: a search by name could only find another stack
    // of the same name.
    XoParentScriptUse* use = m_behavior;
    if (use == nullptr || use->isBlocked()) return true;
    // A bound record's chain is made on along the behaviors as messages reach them.
    if (use->getParentObject() != nullptr) return true;
    XoNameRef stack_name = use->getStackName();
    XoObject* found = nullptr;
    if (stack_name != nullptr && !XoNameIsEmpty(stack_name)) {
        XoObjectHandle own;
        getStack(own);
        XoStack* from = XoStack::From(own.get());
        XoStack* stack = from != nullptr           ? from->findStackByName(stack_name)
                         : Xodispatcher != nullptr ? Xodispatcher->findStackByName(stack_name)
                                                   : nullptr;
        uint32_t id = use->getObjectId();
        found = stack == nullptr || id == 0 ? stack : stack->findControlById(kXoObjectTypeButton, id, true);
    }
    // A record that stays unbound makes no further search until it is unblocked.
    if (found == nullptr || found == this) {
        use->markBlocked();
        return true;
    }
    // The new binding resolves the behavior's own behavior in turn, then this use's chain; a
    // chain that loops (as a file can store it) ends at the first record already bound.
    use->setParentObject(found);
    if (!found->resolveParentScript()) return false;
    return use->resolveChain();
}
