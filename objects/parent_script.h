// An object's use of a behavior: the object whose script serves as its behavior (parent
// script). The behavior chain of a message walks the uses: this object's behavior, then that
// object's own behavior, and so on. The use refers to the behavior object weakly, so a deleted
// behavior ends the chain instead of being reached. (The behavior registry, which finds
// behavior objects by reference and keeps the behaviors' script locals per using object,
// builds on this record.)
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"

#include <cstdint>
#include <vector>

class XoVariable;

class XoParentScriptUse {
  public:
    XoParentScriptUse(XoObject* user, XoObject* behavior);
    // A use known only by reference, as a stack file stores it: the behavior object's id (0 for
    // a stack) and its stack's name. It serves no message until it is resolved (setParentObject).
    XoParentScriptUse(XoObject* user, uint32_t object_id, XoNameRef stack_name);
    XoParentScriptUse(const XoParentScriptUse&) = delete;
    XoParentScriptUse& operator=(const XoParentScriptUse&) = delete;
    virtual ~XoParentScriptUse();

    // The object that uses the behavior (lent).
    XoObject* getUser() const { return m_user; }
    // The behavior object, or null once it is gone.
    XoObject* getParentObject() const { return m_behavior.get(); }
    // Binding another object clears the blocked mark.
    void setParentObject(XoObject* behavior) {
        if (behavior != m_behavior.get()) m_blocked = false;
        m_behavior.assign(behavior);
    }
    // Set when a resolution found no object for the reference: later resolutions skip the use
    // until it is unblocked (more stacks may have been loaded) or bound.
    bool isBlocked() const { return m_blocked; }
    void markBlocked() { m_blocked = true; }
    void unblock() { m_blocked = false; }
    // The next use of the chain: the behavior object's own behavior use, or null.
    XoParentScriptUse* getNext() const;
    // The reference as stored: the id and stack name given, or those of the behavior object
    // while it lives (the stack name lent; null when there is none).
    uint32_t getObjectId() const;
    XoNameRef getStackName() const;
    // The using object's copy of the behavior script's script local of the index: the copies
    // are made on first use from the declarations (with their declared values) and made again
    // once the behavior's script was parsed again or another object became the behavior; null
    // while the behavior is unresolved or has no such local.
    XoVariable* getVariable(uint32_t index);
    // Frees the copies (they are made again on next use).
    void freeVariables();
    // The using object's own use for a later link of its chain (this use for the first link),
    // made on first call: the object keeps its own copies of the script locals of every
    // behavior along the chain, not those of the behavior object's use. The link itself when
    // memory runs out.
    XoParentScriptUse* linkFor(XoParentScriptUse* link);

  private:
    XoObject* m_user;
    XoObjectHandle m_behavior;
    uint32_t m_object_id = 0;
    XoNameRef m_stack_name = nullptr;
    bool m_blocked = false;
    // The copies of the behavior's script locals, the behavior and the parse generation of its
    // script they were made from.
    std::vector<XoVariable*> m_variables;
    const XoObject* m_variables_of = nullptr;
    uint32_t m_variables_generation = 0;
    // The uses of the later links of the chain for the same object, owned.
    std::vector<XoParentScriptUse*> m_links;
};
