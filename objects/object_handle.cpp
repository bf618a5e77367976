// Proxies, weak handles and part references.
#include "objects/object_handle.h"

#include "foundation/values/memory.h"
#include "objects/dl_list.h"
#include "objects/object.h"

#include <new>
#include <utility>

// Keeps the reference counts right as handles are pointed, moved and emptied, and cuts a record
// off from its object. Each handle that holds a proxy accounts for one count, and moves pass that
// count on instead of changing it. Once the object has cleared its proxy, the remaining handles
// read null and the last of them frees the record.
void XoObjectProxy::clear() {
    if (m_object == nullptr) return;
    // What was found by walks may name the object.
    XoRingsChanged();
    // Emptied before the release, which may free this record; no member may be touched after it.
    m_object = nullptr;
    release();
}

XoObjectHandle& XoObjectHandle::operator=(const XoObjectHandle& other) {
    if (other.m_proxy == m_proxy) return *this;
    if (other.m_proxy != nullptr) other.m_proxy->retain();
    if (m_proxy != nullptr) m_proxy->release();
    m_proxy = other.m_proxy;
    return *this;
}

// Compares addresses, not proxies: when two handles share a proxy, one count is dropped and the
// other's is taken over.
XoObjectHandle& XoObjectHandle::operator=(XoObjectHandle&& other) noexcept {
    if (this == &other) return *this;
    if (m_proxy != nullptr) m_proxy->release();
    m_proxy = other.m_proxy;
    other.m_proxy = nullptr;
    return *this;
}

void XoObjectHandle::assign(XoObject* object) {
    XoObjectProxy* proxy = object != nullptr ? object->getProxy() : nullptr;
    if (proxy == m_proxy) return;
    if (proxy != nullptr) proxy->retain();
    if (m_proxy != nullptr) m_proxy->release();
    m_proxy = proxy;
}

void XoObjectHandle::clear() {
    if (m_proxy != nullptr) m_proxy->release();
    m_proxy = nullptr;
}

XoObjectPartRef::XoObjectPartRef(XoObjectPartRef&& other) noexcept
    : m_object(std::move(other.m_object)), m_part(other.m_part) {}

XoObjectPartRef& XoObjectPartRef::operator=(XoObjectPartRef&& other) noexcept {
    m_object = std::move(other.m_object);
    m_part = other.m_part;
    return *this;
}

// The stored part is left as it is, but reads as 0 once the object is gone.
XoObjectPtr XoObjectPartRef::get() const {
    XoObject* object = m_object.get();
    return object != nullptr ? XoObjectPtr{object, m_part} : XoObjectPtr{nullptr, 0};
}

// The swap works by moves, so no count changes and neither record can be freed midway.
void XoObjectPartRefSwap(XoObjectPartRef& a, XoObjectPartRef& b) {
    std::swap(a.m_object, b.m_object);
    std::swap(a.m_part, b.m_part);
}
