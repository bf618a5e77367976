// Weak references to objects. Every object owns one shared proxy record {reference count,
// object pointer}; handles hold a counted reference to the record, never to the object, and the
// object empties the pointer when it is deleted, so a handle reads empty from then on and no
// holder ever follows it to freed memory. The record itself is freed with its last reference.
#pragma once

#include "foundation/values/memory.h"

#include <cstddef>
#include <cstdint>
#include <new>

class XoObject;

class XoObjectProxy : public XoEngineAllocated {
  public:
    // {1, object}: the object's own reference.
    explicit XoObjectProxy(XoObject* object) : m_references(1), m_object(object) {}
    XoObjectProxy(const XoObjectProxy&) = delete;
    // Every object makes one: they come from the small-block heap (the base) as the objects do.
    XoObjectProxy& operator=(const XoObjectProxy&) = delete;

    void retain() { m_references++; }
    // Drops one reference; the record is freed at zero.
    void release() {
        if (--m_references == 0) delete this;
    }
    // Called by the dying object: empties the pointer and drops the object's own reference
    // (nothing when already cleared).
    void clear();
    XoObject* get() const { return m_object; }
    bool isValid() const { return m_object != nullptr; }
    uint32_t getReferenceCount() const { return m_references; }

  private:
    // Freed only by the last release.
    ~XoObjectProxy() = default;
    uint32_t m_references;
    XoObject* m_object;
};

// A weak handle: one counted reference to an object's proxy, or none.
class XoObjectHandle {
  public:
    XoObjectHandle() = default;
    explicit XoObjectHandle(XoObject* object) { assign(object); }
    // A handle on the proxy an object hands out (XoObject::getProxy): the hot paths' form.
    explicit XoObjectHandle(XoObjectProxy* proxy) : m_proxy(proxy) {
        if (m_proxy != nullptr) m_proxy->retain();
    }
    XoObjectHandle(const XoObjectHandle& other) : m_proxy(other.m_proxy) {
        if (m_proxy != nullptr) m_proxy->retain();
    }
    XoObjectHandle(XoObjectHandle&& other) noexcept : m_proxy(other.m_proxy) { other.m_proxy = nullptr; }
    XoObjectHandle& operator=(const XoObjectHandle& other);
    XoObjectHandle& operator=(XoObjectHandle&& other) noexcept;
    ~XoObjectHandle() {
        if (m_proxy != nullptr) m_proxy->release();
    }

    // Points the handle at the object's proxy (none for null). Assigning the object the handle
    // already refers to changes no counts.
    void assign(XoObject* object);
    void clear();
    // A proxy is held and its object is alive.
    bool isValid() const { return m_proxy != nullptr && m_proxy->isValid(); }
    // The object, or null when there is none or it has been deleted.
    XoObject* get() const { return m_proxy != nullptr ? m_proxy->get() : nullptr; }
    // Whether the handle refers to this object (false once it is gone).
    bool refersTo(const XoObject* object) const { return object != nullptr && get() == object; }
    XoObjectProxy* getProxy() const { return m_proxy; }

  private:
    XoObjectProxy* m_proxy = nullptr;
};

// An object with the id of the card it is looked at on (0 for none).
struct XoObjectPtr {
    XoObject* object;
    uint32_t part;
};

// A weak handle with a part id. Xotarget is one of these.
class XoObjectPartRef {
  public:
    XoObjectPartRef() = default;
    XoObjectPartRef(XoObject* object, uint32_t part) : m_object(object), m_part(part) {}
    XoObjectPartRef(const XoObjectPartRef& other) = default;
    XoObjectPartRef& operator=(const XoObjectPartRef& other) = default;
    // Takes the other's proxy (leaving it empty) and copies its part.
    XoObjectPartRef(XoObjectPartRef&& other) noexcept;
    XoObjectPartRef& operator=(XoObjectPartRef&& other) noexcept;

    void assign(XoObject* object, uint32_t part) {
        m_object.assign(object);
        m_part = part;
    }
    void clear() {
        m_object.clear();
        m_part = 0;
    }
    // {object, part}, or {null, 0} once the object is gone.
    XoObjectPtr get() const;
    XoObject* getObject() const { return m_object.get(); }
    bool isValid() const { return m_object.isValid(); }
    const XoObjectHandle& getHandle() const { return m_object; }

    friend void XoObjectPartRefSwap(XoObjectPartRef& a, XoObjectPartRef& b);

  private:
    XoObjectHandle m_object;
    uint32_t m_part = 0;
};

// Exchanges two part references (the target is saved and restored this way around sends).
void XoObjectPartRefSwap(XoObjectPartRef& a, XoObjectPartRef& b);
