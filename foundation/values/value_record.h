// What every kind's implementation needs of the value core: record allocation, the flag
// layout, the per-kind operation table the generic layer dispatches through, and an RAII
// holder for references. Not for use outside the foundation.
#pragma once

#include "foundation/values/memory.h"
#include "foundation/values/value.h"

#include <cstring>
#include <utility>

inline constexpr uint32_t kXoValueTypeCodeShift = 28;
inline constexpr uint32_t kXoValueFlagInterned = 1u << 27;
inline constexpr uint32_t kXoValueKindFlagsMask = (1u << 24) - 1;

inline XoValueTypeCode XoValueTypeCodeOf(const XoValueHeader* value) {
    return static_cast<XoValueTypeCode>(value->flags >> kXoValueTypeCodeShift);
}

// The operations of one kind. Each kind's unit registers its table at start-up
// (XoValueRegisterKind); a kind without a table has no values yet. Absent entries take the
// generic defaults: no finaliser, copy = the value itself, equality = never (distinct
// records), hash = the record's address, description = none (fails without an error).
struct XoValueKindOperations {
    // Releases what the record owns; the record itself is freed by the core.
    void (*finalize)(XoValueRef value);
    // An immutable copy. With `release` set the caller's reference is taken over.
    bool (*copy)(XoValueRef value, bool release, XoValueRef& r_copy);
    // Called only for two distinct, non-unique records of this kind.
    bool (*equal)(XoValueRef a, XoValueRef b);
    uint32_t (*hash)(XoValueRef value);
    bool (*describe)(XoValueRef value, XoStringRef& r_description);
    // The type info a value of this kind reports (XoValueGetTypeInfo), or null for the
    // builtin type info of its code.
    XoTypeInfoRef (*type_info)(XoValueRef value);
    // Mutability as the generic layer sees it (custom values only); null means immutable.
    bool (*is_mutable)(XoValueRef value);
    bool (*mutable_copy)(XoValueRef value, bool release, XoValueRef& r_copy);
    // Whether the value is unique by identity beyond the interned bit (custom values).
    bool (*is_unique)(XoValueRef value);
};

void XoValueRegisterKind(XoValueTypeCode code, const XoValueKindOperations* operations);

// A zero-filled record with reference count 1 and flags = code << 28.
bool XoValueAllocate(XoValueTypeCode code, size_t record_size, XoValueRef& r_value);
// A record followed in the same block by `extra` bytes for the kind's own use (not zeroed;
// they start at r_value + 1). Inline, so that a record type's known size clears it without a call.
inline bool XoValueAllocateSized(XoValueTypeCode code, size_t record_size, size_t extra,
                                 XoValueRef& r_value) {
    void* block = nullptr;
    if (!XoMemoryAllocate(record_size + extra, block)) return false;
    std::memset(block, 0, record_size);
    auto* value = static_cast<XoValueRef>(block);
    value->references = 1;
    value->flags = uint32_t(code) << kXoValueTypeCodeShift;
    r_value = value;
    return true;
}
// The same for a record type.
template <typename T> inline bool XoValueAllocateTypedSized(XoValueTypeCode code, size_t extra, T*& r_value) {
    XoValueRef value = nullptr;
    if (!XoValueAllocateSized(code, sizeof(T), extra, value)) return false;
    r_value = static_cast<T*>(value);
    return true;
}
template <typename T> inline bool XoValueAllocateTyped(XoValueTypeCode code, T*& r_value) {
    return XoValueAllocateTypedSized(code, 0, r_value);
}
void XoValueDestroy(XoValueRef value);
bool XoValueCopyByKind(XoValueRef value, bool release, XoValueRef& r_copy);

// The builtin type info each small kind reports; set by the type-information unit.
void XoValueSetBuiltinTypeInfo(XoValueTypeCode code, XoTypeInfoRef type_info);

// Retains on copy, releases on destruction; take() hands the reference out. An aid for
// writing leak-free failure paths, not a second interface.
template <typename T> class XoAutoRef {
  public:
    XoAutoRef() = default;
    // Adopts a reference the caller already owns.
    explicit XoAutoRef(T* adopted) : m_value(adopted) {}
    XoAutoRef(const XoAutoRef& other) : m_value(other.m_value) {
        if (m_value) XoValueRetain(m_value);
    }
    XoAutoRef(XoAutoRef&& other) noexcept : m_value(std::exchange(other.m_value, nullptr)) {}
    XoAutoRef& operator=(XoAutoRef other) noexcept {
        std::swap(m_value, other.m_value);
        return *this;
    }
    ~XoAutoRef() { XoValueRelease(m_value); }

    T* get() const { return m_value; }
    T* operator->() const { return m_value; }
    explicit operator bool() const { return m_value != nullptr; }
    // The out-parameter slot; any held value is released first.
    T*& out() {
        XoValueRelease(m_value);
        m_value = nullptr;
        return m_value;
    }
    T* take() { return std::exchange(m_value, nullptr); }
    void reset(T* adopted = nullptr) {
        XoValueRelease(m_value);
        m_value = adopted;
    }

  private:
    T* m_value = nullptr;
};
