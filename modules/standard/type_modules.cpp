// The native handlers of the type, type conversion, foreign and Java modules, and the three
// NUL-terminated string types of the foreign module.
#include "modules/standard/standard_modules.h"
#include "modules/standard/standard_support.h"

#include "foundation/io/foreign_value.h"
#include "foundation/io/java_bridge.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/list.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"

#include <cstring>

XoTypeInfoRef kXoJavaCouldNotConvertStringToJStringErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotConvertJStringToStringErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotConvertDataToJByteArrayErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotConvertJByteArrayToDataErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotGetObjectClassNameErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotCreateJObjectErrorTypeInfo = nullptr;

namespace {

// --- the NUL-terminated string types ---------------------------------------------------------

enum class ZKind { Native, Wide, Utf8 };

XoTypeInfoRef s_zstring_types[3] = {nullptr, nullptr, nullptr};
XoTypeInfoRef s_null_in_zstring_error = nullptr;

const uint8_t kPointerLayout[] = {kXoForeignLayoutCodePointer};

template <ZKind Kind> using Unit = std::conditional_t<Kind == ZKind::Wide, XoUnichar, char>;

template <ZKind Kind> size_t UnitCount(const void* buffer) {
    const Unit<Kind>* units = static_cast<const Unit<Kind>*>(buffer);
    size_t count = 0;
    while (units[count] != 0)
        ++count;
    return count;
}

void* BufferOf(const void* contents) {
    return *static_cast<void* const*>(contents);
}

bool ZInitialize(void* contents) {
    *static_cast<void**>(contents) = nullptr;
    return true;
}

void ZFinalize(void* contents) {
    XoMemoryDeallocate(BufferOf(contents));
    *static_cast<void**>(contents) = nullptr;
}

bool ZDefined(const void* contents) {
    return BufferOf(contents) != nullptr;
}

bool ZMove(const XoForeignTypeDescriptor*, void* source, void* target) {
    *static_cast<void**>(target) = BufferOf(source);
    return true;
}

template <ZKind Kind> bool ZCopy(const XoForeignTypeDescriptor*, const void* source, void* target) {
    void* buffer = BufferOf(source);
    void* copy = nullptr;
    if (buffer != nullptr &&
        !XoMemoryAllocateCopy(buffer, (UnitCount<Kind>(buffer) + 1) * sizeof(Unit<Kind>), copy))
        return false;
    *static_cast<void**>(target) = copy;
    return true;
}

template <ZKind Kind>
bool ZEqual(const XoForeignTypeDescriptor*, const void* a, const void* b, bool& r_equal) {
    void* left = BufferOf(a);
    void* right = BufferOf(b);
    if (left == nullptr || right == nullptr) {
        r_equal = left == right;
        return true;
    }
    size_t count = UnitCount<Kind>(left);
    r_equal = count == UnitCount<Kind>(right) && std::memcmp(left, right, count * sizeof(Unit<Kind>)) == 0;
    return true;
}

template <ZKind Kind> bool ZHash(const XoForeignTypeDescriptor*, const void* contents, uint32_t& r_hash) {
    void* buffer = BufferOf(contents);
    r_hash = buffer == nullptr ? 0 : XoHashBytes(buffer, UnitCount<Kind>(buffer) * sizeof(Unit<Kind>));
    return true;
}

template <ZKind Kind>
bool ZImport(const XoForeignTypeDescriptor*, void* contents, bool release, XoValueRef& r_value) {
    void* buffer = BufferOf(contents);
    XoStringRef string = nullptr;
    bool ok = false;
    if constexpr (Kind == ZKind::Native)
        ok = XoStringCreateWithCString(static_cast<const char*>(buffer), string);
    else if constexpr (Kind == ZKind::Wide)
        ok = XoStringCreateWithWString(static_cast<const XoUnichar*>(buffer), string);
    else
        ok = XoStringCreateWithBytes(static_cast<const uint8_t*>(buffer), uint32_t(UnitCount<Kind>(buffer)),
                                     kXoStringEncodingUTF8, false, string);
    if (!ok) return false;
    if (release) ZFinalize(contents);
    r_value = string;
    return true;
}

template <ZKind Kind>
bool ZExport(const XoForeignTypeDescriptor*, XoValueRef value, bool release, void* contents) {
    if (XoValueGetTypeCode(value) != kXoValueTypeCodeString) return false;
    XoStringRef string = static_cast<XoStringRef>(value);
    uint32_t at = 0;
    if (XoStringFirstIndexOfChar(string, 0, 0, kXoStringOptionsExact, at))
        return XoErrorCreateAndThrow(s_null_in_zstring_error, nullptr);
    bool ok = false;
    void* buffer = nullptr;
    if constexpr (Kind == ZKind::Native) {
        char* chars = nullptr;
        ok = XoStringConvertToCString(string, chars);
        buffer = chars;
    } else if constexpr (Kind == ZKind::Wide) {
        XoUnichar* units = nullptr;
        ok = XoStringConvertToWString(string, units);
        buffer = units;
    } else {
        char* bytes = nullptr;
        ok = XoStringConvertToUTF8String(string, bytes);
        buffer = bytes;
    }
    if (!ok) return false;
    *static_cast<void**>(contents) = buffer;
    if (release) XoValueRelease(value);
    return true;
}

template <ZKind Kind> XoForeignTypeDescriptor MakeDescriptor() {
    XoForeignTypeDescriptor descriptor{};
    descriptor.size = sizeof(void*);
    descriptor.base = kXoNullTypeInfo;
    descriptor.layout = kPointerLayout;
    descriptor.layout_size = sizeof kPointerLayout;
    descriptor.initialize = ZInitialize;
    descriptor.finalize = ZFinalize;
    descriptor.defined = ZDefined;
    descriptor.move = ZMove;
    descriptor.copy = ZCopy<Kind>;
    descriptor.equal = ZEqual<Kind>;
    descriptor.hash = ZHash<Kind>;
    descriptor.import_value = ZImport<Kind>;
    descriptor.export_value = ZExport<Kind>;
    return descriptor;
}

XoForeignTypeDescriptor s_zstring_descriptors[3];

// --- helpers ---------------------------------------------------------------------------------

bool IsEmptyValue(XoValueRef value) {
    switch (value == nullptr ? kXoValueTypeCodeNull : XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeName:
        return XoNameIsEmpty(static_cast<XoNameRef>(value));
    case kXoValueTypeCodeArray:
        return XoArrayIsEmpty(static_cast<XoArrayRef>(value));
    case kXoValueTypeCodeString:
        return XoStringIsEmpty(static_cast<XoStringRef>(value));
    case kXoValueTypeCodeData:
        return XoDataIsEmpty(static_cast<XoDataRef>(value));
    case kXoValueTypeCodeProperList:
        return XoProperListIsEmpty(static_cast<XoProperListRef>(value));
    default:
        return false;
    }
}

bool IsOfType(XoValueRef value, XoValueTypeCode code) {
    return value != nullptr && value != kXoNull && XoValueGetTypeCode(value) == code;
}

bool IsNothing(XoValueRef value) {
    return value == nullptr || value == kXoNull;
}

bool MakeErrorType(const char* id, const char* domain, const char* message, XoTypeInfoRef& r_type) {
    return XoNamedErrorTypeInfoCreate(XoNAME(id), XoNAME(domain), XoSTR(message), r_type);
}

bool EnsureJava() {
    return XoJavaVMInitialize() || XoStandardFail("could not initialize java");
}

bool ThrowJava(XoTypeInfoRef type) {
    return XoErrorCreateAndThrow(type, nullptr);
}

} // namespace

// --- foreign ---------------------------------------------------------------------------------

XoTypeInfoRef XoNativeCStringTypeInfo() {
    return s_zstring_types[0];
}
XoTypeInfoRef XoWStringTypeInfo() {
    return s_zstring_types[1];
}
XoTypeInfoRef XoUTF8StringTypeInfo() {
    return s_zstring_types[2];
}

bool XoStandardForeignInitialize() {
    const char* const names[] = {"com.tarvish.foreign.NativeCString", "com.tarvish.foreign.WString",
                                 "com.tarvish.foreign.UTF8String"};
    s_zstring_descriptors[0] = MakeDescriptor<ZKind::Native>();
    s_zstring_descriptors[1] = MakeDescriptor<ZKind::Wide>();
    s_zstring_descriptors[2] = MakeDescriptor<ZKind::Utf8>();
    for (int i = 0; i < 3; ++i) {
        s_zstring_descriptors[i].bridge = kXoStringTypeInfo;
        if (!XoNamedForeignTypeInfoCreate(XoNAME(names[i]), &s_zstring_descriptors[i], s_zstring_types[i]))
            return false;
    }
    return MakeErrorType("com.tarvish.foreign.NullInZStringError", "foreign",
                         "cannot export char U+0000 in nul-terminated string buffer",
                         s_null_in_zstring_error);
}

void XoStandardForeignFinalize() {
    for (XoTypeInfoRef& type : s_zstring_types) {
        XoValueRelease(type);
        type = nullptr;
    }
    XoValueRelease(s_null_in_zstring_error);
    s_null_in_zstring_error = nullptr;
}

// --- type ------------------------------------------------------------------------------------

void XoTypeEvalIsEmpty(XoValueRef target, bool& r_value) {
    r_value = IsEmptyValue(target);
}
void XoTypeEvalIsNotEmpty(XoValueRef target, bool& r_value) {
    r_value = !IsEmptyValue(target);
}
void XoTypeEvalIsDefined(XoValueRef target, bool& r_value) {
    r_value = !IsNothing(target);
}
void XoTypeEvalIsNotDefined(XoValueRef target, bool& r_value) {
    r_value = IsNothing(target);
}
void XoTypeEvalIsABoolean(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeBoolean);
}
void XoTypeEvalIsANumber(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeNumber);
}
void XoTypeEvalIsAString(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeString);
}
void XoTypeEvalIsAData(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeData);
}
void XoTypeEvalIsAnArray(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeArray);
}
void XoTypeEvalIsAList(XoValueRef target, bool& r_value) {
    r_value = IsOfType(target, kXoValueTypeCodeProperList);
}
void XoNothingEvalIsEqualToNothing(XoValueRef left, XoValueRef, bool& r_value) {
    r_value = IsNothing(left);
}
void XoNothingEvalIsNothingEqualTo(XoValueRef, XoValueRef right, bool& r_value) {
    r_value = IsNothing(right);
}
void XoNothingEvalIsNotEqualToNothing(XoValueRef left, XoValueRef, bool& r_value) {
    r_value = !IsNothing(left);
}
void XoNothingEvalIsNothingNotEqualTo(XoValueRef, XoValueRef right, bool& r_value) {
    r_value = !IsNothing(right);
}
void XoNothingEvalIsNothingEqualToNothing(XoValueRef, XoValueRef, bool& r_value) {
    r_value = true;
}
void XoNothingEvalIsNothingNotEqualToNothing(XoValueRef, XoValueRef, bool& r_value) {
    r_value = false;
}

// --- type conversion -------------------------------------------------------------------------

XoProperListRef XoTypeConvertExecSplitStringByDelimiter(XoStringRef target, XoStringRef delimiter) {
    XoProperListRef pieces = nullptr;
    if (XoStringIsEmpty(target)) return static_cast<XoProperListRef>(XoValueRetain(kXoEmptyProperList));
    return XoStringSplitByDelimiter(target, delimiter, kXoStringOptionsExact, pieces) ? pieces : nullptr;
}

XoStringRef XoTypeConvertExecCombineListWithDelimiter(XoProperListRef target, XoStringRef delimiter) {
    XoListRef list = nullptr;
    if (!XoListCreateMutableWithDelimiterString(delimiter, list)) return nullptr;
    uint32_t count = XoProperListGetLength(target);
    for (uint32_t i = 0; i < count; ++i) {
        XoValueRef element = XoProperListFetchElementAtIndex(target, i);
        if (XoValueGetTypeCode(element) != kXoValueTypeCodeString) {
            XoValueRelease(list);
            XoStandardFail("cannot combine list with non-string elements");
            return nullptr;
        }
        if (!XoListAppend(list, element)) {
            XoValueRelease(list);
            return nullptr;
        }
    }
    XoStringRef string = nullptr;
    return XoListCopyAsStringAndRelease(list, string) ? string : nullptr;
}

// --- java ------------------------------------------------------------------------------------

XoTypeInfoRef XoJavaObjectTypeInfo() {
    return kXoJavaObjectTypeInfo;
}

void XoJavaStringFromJString(XoCustomValueRef object, XoStringRef& r_string) {
    if (!EnsureJava()) return;
    if (!XoJavaConvertJStringToStringRef(XoJavaObjectGetObject(object), r_string) && !XoErrorIsPending())
        ThrowJava(kXoJavaCouldNotConvertJStringToStringErrorTypeInfo);
}
void XoJavaStringToJString(XoStringRef string, XoCustomValueRef& r_object) {
    if (!EnsureJava()) return;
    void* jstring = nullptr;
    if (!XoJavaConvertStringRefToJString(string, jstring)) {
        if (!XoErrorIsPending()) ThrowJava(kXoJavaCouldNotConvertStringToJStringErrorTypeInfo);
        return;
    }
    XoJavaObjectCreate(jstring, r_object);
}
void XoJavaDataFromJByteArray(XoCustomValueRef object, XoDataRef& r_data) {
    if (!EnsureJava()) return;
    if (!XoJavaConvertJByteArrayToDataRef(XoJavaObjectGetObject(object), r_data) && !XoErrorIsPending())
        ThrowJava(kXoJavaCouldNotConvertJByteArrayToDataErrorTypeInfo);
}
void XoJavaDataToJByteArray(XoDataRef data, XoCustomValueRef& r_object) {
    if (!EnsureJava()) return;
    void* array = nullptr;
    if (!XoJavaConvertDataRefToJByteArray(data, array)) {
        if (!XoErrorIsPending()) ThrowJava(kXoJavaCouldNotConvertDataToJByteArrayErrorTypeInfo);
        return;
    }
    XoJavaObjectCreate(array, r_object);
}
void XoJavaGetClassName(XoCustomValueRef object, XoStringRef& r_name) {
    if (!EnsureJava()) return;
    if (!XoJavaGetJObjectClassName(XoJavaObjectGetObject(object), r_name) && !XoErrorIsPending())
        ThrowJava(kXoJavaCouldNotGetObjectClassNameErrorTypeInfo);
}
void XoJavaUnwrapJObject(XoCustomValueRef object, void*& r_pointer) {
    r_pointer = XoJavaObjectGetObject(object);
}
void XoJavaWrapJObject(void* pointer, XoCustomValueRef& r_object) {
    if (!XoJavaObjectCreate(pointer, r_object)) {
        XoErrorReset();
        ThrowJava(kXoJavaCouldNotCreateJObjectErrorTypeInfo);
    }
}

bool XoStandardJavaInitialize() {
    return MakeErrorType("com.tarvish.java.ConvertFromStringError", "java",
                         "Could not convert String to Java string",
                         kXoJavaCouldNotConvertStringToJStringErrorTypeInfo) &&
           MakeErrorType("com.tarvish.java.ConvertToStringError", "java",
                         "Could not convert Java string to String",
                         kXoJavaCouldNotConvertJStringToStringErrorTypeInfo) &&
           MakeErrorType("com.tarvish.java.ConvertFromDataError", "java",
                         "Could not convert Data to Java byte array",
                         kXoJavaCouldNotConvertDataToJByteArrayErrorTypeInfo) &&
           MakeErrorType("com.tarvish.java.ConvertToDataError", "java",
                         "Could not convert Java byte array to Data",
                         kXoJavaCouldNotConvertJByteArrayToDataErrorTypeInfo) &&
           MakeErrorType("com.tarvish.java.FetchJavaClassNameError", "java",
                         "Could not get Java object class name",
                         kXoJavaCouldNotGetObjectClassNameErrorTypeInfo) &&
           MakeErrorType("com.tarvish.java.CreateJObjectError", "java",
                         "Could not create JObject from Pointer",
                         kXoJavaCouldNotCreateJObjectErrorTypeInfo) &&
           XoJavaCreateJavaObjectTypeInfo();
}

void XoStandardJavaFinalize() {
    for (XoTypeInfoRef* type :
         {&kXoJavaCouldNotConvertStringToJStringErrorTypeInfo,
          &kXoJavaCouldNotConvertJStringToStringErrorTypeInfo,
          &kXoJavaCouldNotConvertDataToJByteArrayErrorTypeInfo,
          &kXoJavaCouldNotConvertJByteArrayToDataErrorTypeInfo,
          &kXoJavaCouldNotGetObjectClassNameErrorTypeInfo, &kXoJavaCouldNotCreateJObjectErrorTypeInfo}) {
        XoValueRelease(*type);
        *type = nullptr;
    }
}

void XoStandardTypeShimsInstall(XoScriptShim* shims) {
    const XoScriptShim foreign[] = {
        XoStandardShim<&XoForeignUInt8TypeInfo>,
        XoStandardShim<&XoForeignSInt8TypeInfo>,
        XoStandardShim<&XoForeignUInt16TypeInfo>,
        XoStandardShim<&XoForeignSInt16TypeInfo>,
        XoStandardShim<&XoForeignUInt32TypeInfo>,
        XoStandardShim<&XoForeignSInt32TypeInfo>,
        XoStandardShim<&XoForeignUInt64TypeInfo>,
        XoStandardShim<&XoForeignSInt64TypeInfo>,
        XoStandardShim<&XoForeignUIntSizeTypeInfo>,
        XoStandardShim<&XoForeignSIntSizeTypeInfo>,
        XoStandardShim<&XoForeignUIntPtrTypeInfo>,
        XoStandardShim<&XoForeignSIntPtrTypeInfo>,
        XoStandardShim<&XoForeignNaturalUIntTypeInfo>,
        XoStandardShim<&XoForeignNaturalSIntTypeInfo>,
        XoStandardShim<&XoForeignNaturalFloatTypeInfo>,
        XoStandardShim<&XoForeignCBoolTypeInfo>,
        XoStandardShim<&XoForeignCCharTypeInfo>,
        XoStandardShim<&XoForeignCUCharTypeInfo>,
        XoStandardShim<&XoForeignCSCharTypeInfo>,
        XoStandardShim<&XoForeignCUShortTypeInfo>,
        XoStandardShim<&XoForeignCSShortTypeInfo>,
        XoStandardShim<&XoForeignCUIntTypeInfo>,
        XoStandardShim<&XoForeignCSIntTypeInfo>,
        XoStandardShim<&XoForeignCULongTypeInfo>,
        XoStandardShim<&XoForeignCSLongTypeInfo>,
        XoStandardShim<&XoForeignCULongLongTypeInfo>,
        XoStandardShim<&XoForeignCSLongLongTypeInfo>,
        XoStandardShim<&XoNativeCStringTypeInfo>,
        XoStandardShim<&XoWStringTypeInfo>,
        XoStandardShim<&XoUTF8StringTypeInfo>,
    };
    XoStandardShimsCopy(shims, 624, foreign);
    const XoScriptShim java[] = {
        XoStandardShim<&XoJavaObjectTypeInfo>,   XoStandardShim<&XoJavaStringFromJString>,
        XoStandardShim<&XoJavaStringToJString>,  XoStandardShim<&XoJavaDataFromJByteArray>,
        XoStandardShim<&XoJavaDataToJByteArray>, XoStandardShim<&XoJavaGetClassName>,
        XoStandardShim<&XoJavaUnwrapJObject>,    XoStandardShim<&XoJavaWrapJObject>,
    };
    XoStandardShimsCopy(shims, 654, java);
    const XoScriptShim type[] = {
        XoStandardShim<&XoTypeEvalIsEmpty>,
        XoStandardShim<&XoTypeEvalIsNotEmpty>,
        XoStandardShim<&XoTypeEvalIsDefined>,
        XoStandardShim<&XoTypeEvalIsNotDefined>,
        XoStandardShim<&XoTypeEvalIsABoolean>,
        XoStandardShim<&XoTypeEvalIsANumber>,
        XoStandardShim<&XoTypeEvalIsAString>,
        XoStandardShim<&XoTypeEvalIsAData>,
        XoStandardShim<&XoTypeEvalIsAnArray>,
        XoStandardShim<&XoTypeEvalIsAList>,
        XoStandardShim<&XoNothingEvalIsEqualToNothing>,
        XoStandardShim<&XoNothingEvalIsNothingEqualTo>,
        XoStandardShim<&XoNothingEvalIsNotEqualToNothing>,
        XoStandardShim<&XoNothingEvalIsNothingNotEqualTo>,
        XoStandardShim<&XoNothingEvalIsNothingEqualToNothing>,
        XoStandardShim<&XoNothingEvalIsNothingNotEqualToNothing>,
        XoStandardShim<&XoTypeConvertExecSplitStringByDelimiter>,
        XoStandardShim<&XoTypeConvertExecCombineListWithDelimiter>,
    };
    XoStandardShimsCopy(shims, 796, type);
}
