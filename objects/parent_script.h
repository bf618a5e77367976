// An object's use of a behavior: the object whose script serves as its behavior (parent
// script). The behavior chain of a message walks the uses: this object's behavior, then that
// object's own behavior, and so on. The use refers to the behavior object weakly, so a deleted
// behavior ends the chain instead of being reached. (The behavior registry, which finds
// behavior objects by reference and keeps the behaviors' script locals per using object,
// builds on this record.)
#pragma once

#include "objects/object_handle.h"

class XoParentScriptUse {
  public:
    XoParentScriptUse(XoObject* user, XoObject* behavior);
    XoParentScriptUse(const XoParentScriptUse&) = delete;
    XoParentScriptUse& operator=(const XoParentScriptUse&) = delete;
    virtual ~XoParentScriptUse();

    // The object that uses the behavior (lent).
    XoObject* getUser() const { return m_user; }
    // The behavior object, or null once it is gone.
    XoObject* getParentObject() const { return m_behavior.get(); }
    void setParentObject(XoObject* behavior) { m_behavior.assign(behavior); }
    // The next use of the chain: the behavior object's own behavior use, or null.
    XoParentScriptUse* getNext() const;

  private:
    XoObject* m_user;
    XoObjectHandle m_behavior;
};
