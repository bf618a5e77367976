// Behavior uses.
#include "objects/parent_script.h"

#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"

#include <cstddef>
#include <new>

XoParentScriptUse::XoParentScriptUse(XoObject* user, XoObject* behavior)
    : m_user(user), m_behavior(behavior) {}

XoParentScriptUse::XoParentScriptUse(XoObject* user, uint32_t object_id, XoNameRef stack_name)
    : m_user(user), m_object_id(object_id), m_stack_name(XoValueRetainAs(stack_name)) {}

XoParentScriptUse::~XoParentScriptUse() {
    for (XoParentScriptUse* link : m_links)
        delete link;
    freeVariables();
    XoValueRelease(m_stack_name);
}

void XoParentScriptUse::freeVariables() {
    for (XoVariable* variable : m_variables)
        delete variable;
    m_variables.clear();
    m_variables_of = nullptr;
    m_variables_generation = 0;
}

XoVariable* XoParentScriptUse::getVariable(uint32_t index) {
    XoObject* behavior = m_behavior.get();
    XoHandlerList* list = behavior != nullptr ? behavior->getHandlerList() : nullptr;
    if (list == nullptr) return nullptr;
    if (m_variables_of != behavior || m_variables_generation != list->getGeneration() ||
        m_variables.size() != list->getScriptLocalCount()) {
        freeVariables();
        uint32_t count = list->getScriptLocalCount();
        try {
            m_variables.reserve(count);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        for (uint32_t i = 0; i < count; i++) {
            XoVariable* variable = XoVariable::Create(list->getScriptLocalName(i));
            if (variable == nullptr) {
                freeVariables();
                return nullptr;
            }
            if (XoValueRef initial = list->getScriptLocalInitial(i); initial != nullptr)
                variable->setValue(initial);
            m_variables.push_back(variable);
        }
        m_variables_of = behavior;
        m_variables_generation = list->getGeneration();
    }
    return index < m_variables.size() ? m_variables[index] : nullptr;
}

XoParentScriptUse* XoParentScriptUse::linkFor(XoParentScriptUse* link) {
    XoObject* behavior = link->getParentObject();
    if (link == this || behavior == nullptr) return link;
    // Links whose behavior object went away are dropped as they are met.
    for (size_t i = 0; i < m_links.size();) {
        XoObject* linked = m_links[i]->getParentObject();
        if (linked == behavior) return m_links[i];
        if (linked == nullptr) {
            delete m_links[i];
            m_links.erase(m_links.begin() + std::ptrdiff_t(i));
            continue;
        }
        i++;
    }
    auto* own = new (std::nothrow) XoParentScriptUse(m_user, behavior);
    if (own == nullptr) return link;
    try {
        m_links.push_back(own);
    } catch (const std::bad_alloc&) {
        delete own;
        return link;
    }
    return own;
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
