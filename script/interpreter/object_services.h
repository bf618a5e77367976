// What the script language calls in the object model: the object base class with the virtual
// operations it uses, weak object handles and their shared proxy records, behaviour locals, the
// deleted-object pool's lock and the root dispatcher's font getters. The object model's classes
// derive from these; until an operation is built it fails with the not-built execution error
// (or, without a context, the unimplemented error), never with a silent success.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/exec_value.h"

#include <cstdint>

class XoExecContext;
class XoObject;
class XoParameter;
class XoScriptHandler;
class XoVariable;
struct XoObjectPropertyTable; // a class's property rows, chained to its parent class's
struct XoStackWindow;         // the window record of a stack
struct XoBehaviorRecord;      // a using object's record of a behaviour and its locals

// The shared record through which weak handles reach an object; the object clears it when it
// is deleted.
class XoObjectProxy {
  public:
    // The object, or null once it has been deleted.
    static XoObject* get(XoObjectProxy* proxy);
    static bool isValid(XoObjectProxy* proxy);
    static void retain(XoObjectProxy* proxy);
    // Drops one reference; the record is freed at zero.
    static void release(XoObjectProxy* proxy);
};

// A weak handle: it holds the object's proxy record, not the object.
struct XoObjectHandle {
    XoObjectProxy* proxy = nullptr;
    // Points the handle at the object (retaining its proxy, releasing the previous one).
    void assign(XoObject* object);
};

class XoObject {
  public:
    virtual ~XoObject();

    // The object type code (41 stack, 43 audio clip, 44 video clip, 46 card, 48 group, 50
    // button, 54 image, 60 field ...).
    virtual uint32_t getTypeCode() const;
    // False, with error 348 raised, when the property does not exist or is write-only.
    virtual bool getProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                             bool effective, XoExecValue& r_value);
    // False, with error 361 raised, when it does not exist or is read-only.
    virtual bool setProperty(XoExecContext& context, uint32_t part, uint32_t property_id, XoNameRef index,
                             bool effective, const XoExecValue& value);
    virtual const XoObjectPropertyTable* getPropertyTable() const;
    virtual bool getCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                   XoProperListRef path, XoValueRef& r_value);
    virtual bool setCustomProperty(XoExecContext& context, XoNameRef set_name, XoNameRef property_name,
                                   XoProperListRef path, XoValueRef value);
    // The name of the current custom property set (the empty name when none); lent.
    virtual XoNameRef getCurrentPropertySetName();
    // The card of the object's stack with that id, or its current card for id 0; null when none.
    virtual XoObject* getCard(uint32_t card_id);
    virtual void getStack(XoObjectHandle& r_stack);
    // The window record of the object's stack, or null while the stack is closed.
    virtual XoStackWindow* getStackWindow();
    // The object's name in the form the property gives (224: the long id).
    virtual bool getNamePropertyOfWhole(uint32_t property_code, XoStringRef& r_name);
    // Sends the message along the object's message path; answers the execution status (1
    // handled, 8 passed, 10 not handled, 0 error ...).
    virtual uint32_t sendMessage(XoNameRef message, XoParameter* parameters, uint32_t flags);
    // Runs a handler of this object's script with the parameters; answers the execution status.
    virtual uint32_t execHandler(XoScriptHandler* handler, XoParameter* parameters);
    // Marks the object as changed for object listeners.
    virtual void signalObjectListeners(uint32_t property_id);

    static bool GetLongId(XoObject* object, XoExecContext& context, uint32_t part, XoStringRef& r_id);
};

class XoControl : public XoObject {
  public:
    // The number of children of the type (the group itself included for types 48 and 49).
    virtual bool countUntil(uint32_t chunk_type, XoControl* stop_at, uint16_t& r_count);
};

class XoParentScript; // a behaviour: its object is the behaviour object

class XoParentScriptUse {
  public:
    virtual ~XoParentScriptUse();
    virtual XoParentScript* getParentScript();
};

// Behaviour locals: every using object's own copies of a behaviour script's script locals.
void XoBehaviorLocalsDiscard(XoObject* behavior);
// The using object's copy of script local `index`, made on first use; never fails once built.
XoVariable* XoBehaviorLocalsGet(XoBehaviorRecord* record, uint32_t index);
// After the behaviour's script is compiled again: rebuilds the copies in the new order.
void XoBehaviorLocalsRemap(XoObject* behavior, const int32_t* index_map, uint32_t old_count,
                           const XoValueRef* initial_values, uint32_t new_count);

// Objects deleted while the pool is locked are only queued.
class XoDeletedObjectPool {
  public:
    static void lock() { s_lock_count++; }
    static void unlock() { s_lock_count--; }
    static int32_t getLockCount() { return s_lock_count; }

  private:
    static inline int32_t s_lock_count = 0;
};

// The root dispatcher's getters of textFont ("Helvetica") and textSize (14).
class XoDispatch {
  public:
    static void GetTextFont(XoExecContext& context, XoStringRef& r_font);
    static void GetTextSize(XoExecContext& context, uint32_t& r_size);
};

// A zero-filled byte array of the memory primitives; false when memory runs out.
bool XoMemoryNewByteArray(uint32_t count, uint8_t*& r_bytes);
