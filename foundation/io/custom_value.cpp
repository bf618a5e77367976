// Custom values and the value-layer operations that dispatch to their type's callbacks.
#include "foundation/io/custom_value.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/value_record.h"

#include <cstddef>

namespace {

// Gives values of run-time defined types their behaviour. A custom value is a record holding its
// retained type, followed by a payload at a fixed aligned offset. The value core calls the
// operations in kCustomOperations, and these look up the callbacks through the value's type on
// each call, falling back to a default where a callback is absent. XoValueCreateCustom registers
// that table before it allocates, so the kind is known before its first value exists.
struct CustomRecord : XoCustomValue {
    XoTypeInfoRef type;
};

// The payload starts at the first suitably aligned offset after the record's words.
constexpr size_t kPayloadOffset = (sizeof(CustomRecord) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);

CustomRecord* RecordOf(XoValueRef value) {
    return static_cast<CustomRecord*>(static_cast<XoCustomValueRef>(value));
}

// An all-absent table for a type whose table cannot be found.
constexpr XoCustomTypeCallbacks kNoCallbacks = {};

// A type without a table yields the all-absent one, so callers test only the single callback they
// need, never the table; its zero flags also make such a value not unique.
const XoCustomTypeCallbacks& CallbacksOf(XoValueRef value) {
    const XoCustomTypeCallbacks* callbacks = XoCustomTypeInfoGetCallbacks(RecordOf(value)->type);
    return callbacks != nullptr ? *callbacks : kNoCallbacks;
}

// The type must outlive the destroy callback, because the callback is found through it; releasing
// the type first could free the table that is about to be read.
void FinalizeCustom(XoValueRef value) {
    CustomRecord* record = RecordOf(value);
    if (auto destroy = CallbacksOf(value).destroy) destroy(value);
    XoValueRelease(record->type);
    record->type = nullptr;
}

bool IsMutableCustom(XoValueRef value) {
    auto is_mutable = CallbacksOf(value).is_mutable;
    return is_mutable != nullptr && is_mutable(value);
}

// With release set, the caller's own reference becomes the copy, so nothing is retained; otherwise
// the copy is a second reference to the same value.
bool CopyCustom(XoValueRef value, bool release, XoValueRef& r_copy) {
    if (auto copy = CallbacksOf(value).copy) return copy(value, release, r_copy);
    // Without a copy callback only an immutable value can stand for its copy.
    if (IsMutableCustom(value)) return false;
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

bool MutableCopyCustom(XoValueRef value, bool release, XoValueRef& r_copy) {
    auto mutable_copy = CallbacksOf(value).mutable_copy;
    return mutable_copy != nullptr && mutable_copy(value, release, r_copy);
}

// Only values of the very same type are compared; identity has been tested already.
bool EqualCustom(XoValueRef a, XoValueRef b) {
    if (RecordOf(a)->type != RecordOf(b)->type) return false;
    auto equal = CallbacksOf(a).equal;
    return equal != nullptr && equal(a, b);
}

// Without an equal callback two distinct values never compare equal, so hashing the address agrees
// with equality.
uint32_t HashCustom(XoValueRef value) {
    if (auto hash = CallbacksOf(value).hash) return hash(value);
    return XoHashPointer(value);
}

bool DescribeCustom(XoValueRef value, XoStringRef& r_description) {
    if (auto describe = CallbacksOf(value).describe) return describe(value, r_description);
    return XoStringFormat(r_description, "<custom: %p>", static_cast<void*>(value));
}

XoTypeInfoRef TypeInfoOfCustom(XoValueRef value) {
    return RecordOf(value)->type;
}

bool IsUniqueCustom(XoValueRef value) {
    return (CallbacksOf(value).flags & kXoCustomTypeFlagUnique) != 0;
}

const XoValueKindOperations kCustomOperations = {
    .finalize = FinalizeCustom,
    .copy = CopyCustom,
    .equal = EqualCustom,
    .hash = HashCustom,
    .describe = DescribeCustom,
    .type_info = TypeInfoOfCustom,
    .is_mutable = IsMutableCustom,
    .mutable_copy = MutableCopyCustom,
    .is_unique = IsUniqueCustom,
};

} // namespace

void XoCustomValueRegisterKind() {
    XoValueRegisterKind(kXoValueTypeCodeCustom, &kCustomOperations);
}

bool XoValueCreateCustom(XoTypeInfoRef type, size_t payload_size, XoCustomValueRef& r_value) {
    XoCustomValueRegisterKind();
    XoValueRef value = nullptr;
    if (!XoValueAllocate(kXoValueTypeCodeCustom, kPayloadOffset + payload_size, value)) return false;
    RecordOf(value)->type = XoValueRetainAs(type);
    r_value = static_cast<XoCustomValueRef>(value);
    return true;
}

// Must use the same offset that XoValueCreateCustom adds to the allocation. With a 24-byte record
// and an alignment of 16, the offset is (24 + 15) / 16 * 16 = 32.
void* XoCustomValueGetPayloadPtr(XoCustomValueRef value) {
    return reinterpret_cast<char*>(value) + kPayloadOffset;
}

XoTypeInfoRef XoCustomValueGetTypeInfo(XoCustomValueRef value) {
    return RecordOf(value)->type;
}
