// Behavior uses.
#include "objects/parent_script.h"

#include "foundation/values/value_record.h"
#include "objects/object.h"

XoParentScriptUse::XoParentScriptUse(XoObject* user, XoObject* behavior)
    : m_user(user), m_behavior(behavior) {}

XoParentScriptUse::XoParentScriptUse(XoObject* user, uint32_t object_id, XoNameRef stack_name)
    : m_user(user), m_object_id(object_id), m_stack_name(XoValueRetainAs(stack_name)) {}

XoParentScriptUse::~XoParentScriptUse() {
    XoValueRelease(m_stack_name);
}

XoParentScriptUse* XoParentScriptUse::getNext() const {
    XoObject* behavior = m_behavior.get();
    return behavior != nullptr ? behavior->getBehaviorUse() : nullptr;
}

uint32_t XoParentScriptUse::getObjectId() const {
    XoObject* behavior = m_behavior.get();
    if (behavior == nullptr) return m_object_id;
    return behavior->getTypeCode() == kXoObjectTypeStack ? 0 : behavior->getId();
}

XoNameRef XoParentScriptUse::getStackName() const {
    XoObject* behavior = m_behavior.get();
    if (behavior == nullptr) return m_stack_name;
    XoObjectHandle stack;
    behavior->getStack(stack);
    return stack.get() != nullptr ? stack.get()->getName() : m_stack_name;
}
