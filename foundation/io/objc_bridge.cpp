// The Objective-C bridge without an Objective-C runtime.
#include "foundation/io/objc_bridge.h"
#include "foundation/io/custom_value.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <cstring>

XoTypeInfoRef kXoObjcObjectTypeInfo = nullptr;
XoTypeInfoRef kXoObjcIdTypeInfo = nullptr;
XoTypeInfoRef kXoObjcRetainedIdTypeInfo = nullptr;
XoTypeInfoRef kXoObjcAutoreleasedIdTypeInfo = nullptr;

namespace {

// --- object values ---------------------------------------------------------------------------

void* IdOf(XoValueRef value) {
    return *static_cast<void**>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(value)));
}

bool CopyObject(XoValueRef value, bool release, XoValueRef& r_copy) {
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

bool EqualObjects(XoValueRef a, XoValueRef b) {
    return IdOf(a) == IdOf(b);
}
uint32_t HashObject(XoValueRef value) {
    return XoHashPointer(IdOf(value));
}

bool DescribeObject(XoValueRef value, XoStringRef& r_description) {
    return XoStringFormat(r_description, "<objc object %p>", IdOf(value));
}

constexpr XoCustomTypeCallbacks kObjectCallbacks = {
    .flags = 0,
    .destroy = nullptr,
    .copy = CopyObject,
    .equal = EqualObjects,
    .hash = HashObject,
    .describe = DescribeObject,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
};

// Without a runtime every object holds the null id.
bool CreateObject(XoCustomValueRef& r_value) {
    return XoValueCreateCustom(kXoObjcObjectTypeInfo, sizeof(void*), r_value);
}

// --- the id types ----------------------------------------------------------------------------

// The id is a pointer of this host's width.
constexpr uint8_t kPointerLayout[] = {12};

bool CopyId(const XoForeignTypeDescriptor*, const void* source, void* target) {
    std::memcpy(target, source, sizeof(void*));
    return true;
}
bool MoveId(const XoForeignTypeDescriptor* descriptor, void* source, void* target) {
    return CopyId(descriptor, source, target);
}
bool EqualIds(const XoForeignTypeDescriptor*, const void*, const void*, bool& r_equal) {
    r_equal = true;
    return true;
}
bool HashId(const XoForeignTypeDescriptor*, const void* contents, uint32_t& r_hash) {
    r_hash = XoHashPointer(*static_cast<void* const*>(contents));
    return true;
}
void FinalizeNothing(void*) {}

bool ImportId(const XoForeignTypeDescriptor*, void*, bool, XoValueRef& r_value) {
    XoCustomValueRef object = nullptr;
    if (!CreateObject(object)) return false;
    r_value = object;
    return true;
}

// An Id stores the object's id; the retained and autoreleased forms give up nothing.
template <bool kKeepsId>
bool ExportId(const XoForeignTypeDescriptor*, XoValueRef value, bool release, void* contents) {
    void* id = nullptr;
    if (kKeepsId && XoValueGetTypeCode(value) == kXoValueTypeCodeCustom) id = IdOf(value);
    *static_cast<void**>(contents) = id;
    if (release) XoValueRelease(value);
    return true;
}

template <const char* kFormat>
bool DescribeId(const XoForeignTypeDescriptor*, const void* contents, XoStringRef& r_description) {
    return XoStringFormat(r_description, kFormat, *static_cast<void* const*>(contents));
}

constexpr char kIdFormat[] = "<objc id %p>";
constexpr char kRetainedIdFormat[] = "<objc retained id %p>";
constexpr char kAutoreleasedIdFormat[] = "<objc autoreleased id %p>";

struct IdTypeRow {
    XoTypeInfoRef* constant;
    const char* name;
    decltype(XoForeignTypeDescriptor::export_value) export_value;
    decltype(XoForeignTypeDescriptor::describe) describe;
};

const IdTypeRow kIdTypes[] = {
    {&kXoObjcIdTypeInfo, "com.tarvish.objc.Id", ExportId<true>, DescribeId<kIdFormat>},
    {&kXoObjcRetainedIdTypeInfo, "com.tarvish.objc.RetainedId", ExportId<false>,
     DescribeId<kRetainedIdFormat>},
    {&kXoObjcAutoreleasedIdTypeInfo, "com.tarvish.objc.AutoreleasedId", ExportId<false>,
     DescribeId<kAutoreleasedIdFormat>},
};

bool CreateIdType(const IdTypeRow& row) {
    XoForeignTypeDescriptor descriptor = {
        .size = sizeof(void*),
        .base = kXoNullTypeInfo,
        .bridge = kXoObjcObjectTypeInfo,
        .layout = kPointerLayout,
        .layout_size = 1,
        .initialize = nullptr,
        .finalize = FinalizeNothing,
        .defined = nullptr,
        .move = MoveId,
        .copy = CopyId,
        .equal = EqualIds,
        .hash = HashId,
        .import_value = ImportId,
        .export_value = row.export_value,
        .describe = row.describe,
        .promoted_type = kXoNullTypeInfo,
        .promote = nullptr,
    };
    XoAutoRef<XoName> name;
    return XoNameCreateWithNativeChars(row.name, uint32_t(std::strlen(row.name)), name.out()) &&
           XoNamedForeignTypeInfoCreate(name.get(), &descriptor, *row.constant);
}

} // namespace

XoTypeInfoRef XoObjcObjectTypeInfo() {
    return kXoObjcObjectTypeInfo;
}
XoTypeInfoRef XoObjcIdTypeInfo() {
    return kXoObjcIdTypeInfo;
}
XoTypeInfoRef XoObjcRetainedIdTypeInfo() {
    return kXoObjcRetainedIdTypeInfo;
}
XoTypeInfoRef XoObjcAutoreleasedIdTypeInfo() {
    return kXoObjcAutoreleasedIdTypeInfo;
}

bool XoObjcObjectCreateWithId(void*, XoCustomValueRef& r_value) {
    return CreateObject(r_value);
}
bool XoObjcObjectCreateWithRetainedId(void*, XoCustomValueRef& r_value) {
    return CreateObject(r_value);
}
bool XoObjcObjectCreateWithAutoreleasedId(void*, XoCustomValueRef& r_value) {
    return CreateObject(r_value);
}

void* XoObjcObjectGetId(XoCustomValueRef value) {
    return IdOf(value);
}
void* XoObjcObjectGetRetainedId(XoCustomValueRef) {
    return nullptr;
}
void* XoObjcObjectGetAutoreleasedId(XoCustomValueRef) {
    return nullptr;
}

bool XoObjcCreateDelegate(XoStringRef, XoArrayRef, XoCustomValueRef&) {
    return false;
}
bool XoObjcCreateDelegateWithContext(XoStringRef, XoArrayRef, XoValueRef, XoCustomValueRef&) {
    return false;
}
bool XoObjcCreateInformalDelegate(XoProperListRef, XoArrayRef, XoCustomValueRef&) {
    return false;
}
bool XoObjcCreateInformalDelegateWithContext(XoProperListRef, XoArrayRef, XoValueRef, XoCustomValueRef&) {
    return false;
}

XoCustomValueRef XoObjcObjectCreateActionProxy(XoHandlerRef, XoValueRef) {
    XoCustomValueRef object = nullptr;
    return CreateObject(object) ? object : nullptr;
}

void* XoObjcObjectGetActionProxySelector() {
    return nullptr;
}

// --- the Objective-C bridge unit -------------------------------------------------------------

bool XoObjcBridgeInitialize() {
    XoAutoRef<XoName> name;
    if (!XoNameCreateWithNativeChars("com.tarvish.objc.ObjcObject", 27, name.out()) ||
        !XoNamedCustomTypeInfoCreate(name.get(), kXoNullTypeInfo, &kObjectCallbacks, kXoObjcObjectTypeInfo))
        return false;
    for (const IdTypeRow& row : kIdTypes)
        if (!CreateIdType(row)) return false;
    return true;
}

void XoObjcBridgeFinalize() {
    for (const IdTypeRow& row : kIdTypes) {
        XoValueRelease(*row.constant);
        *row.constant = nullptr;
    }
    XoValueRelease(kXoObjcObjectTypeInfo);
    kXoObjcObjectTypeInfo = nullptr;
}
