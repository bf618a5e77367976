// Behavior uses.
#include "objects/parent_script.h"

#include "objects/object.h"

XoParentScriptUse::XoParentScriptUse(XoObject* user, XoObject* behavior)
    : m_user(user), m_behavior(behavior) {}

XoParentScriptUse::~XoParentScriptUse() = default;

XoParentScriptUse* XoParentScriptUse::getNext() const {
    XoObject* behavior = m_behavior.get();
    return behavior != nullptr ? behavior->getBehaviorUse() : nullptr;
}
