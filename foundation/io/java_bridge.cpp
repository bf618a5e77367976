// The Java bridge without a Java virtual machine: types, errors and the binding check.
#include "foundation/io/java_bridge.h"
#include "foundation/io/custom_value.h"
#include "foundation/io/foreign_value.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/units.h"
#include "foundation/values/value_record.h"

#include <cstring>

// These type constants are null until XoJavaBridgeInitialize fills them, and become null again in
// XoJavaBridgeFinalize. Code that creates Java objects or throws the errors below needs the bridge
// initialized first.
XoTypeInfoRef kXoJavaObjectTypeInfo = nullptr;
XoTypeInfoRef kXoJavaNativeMethodIdErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaNativeMethodCallErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaBindingStringSignatureErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaCouldNotInitialiseJREErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaJRENotSupportedErrorTypeInfo = nullptr;
XoTypeInfoRef kXoJavaInterfaceCallbackSignatureErrorTypeInfo = nullptr;

namespace {

// Records only that a start was requested; no virtual machine stands behind it. It affects how
// objects are described and whether Unavailable throws.
bool g_vm_initialized = false;

// --- Java object values ----------------------------------------------------------------------

void* ReferenceOf(XoValueRef value) {
    // The payload of a Java object value is a single pointer, written by XoJavaObjectCreate.
    return *static_cast<void**>(XoCustomValueGetPayloadPtr(static_cast<XoCustomValueRef>(value)));
}

// A copy is the same value. With release set, the caller's reference simply becomes the copy's;
// otherwise a new reference is taken, so the caller keeps its own.
bool CopyJavaObject(XoValueRef value, bool release, XoValueRef& r_copy) {
    r_copy = release ? value : XoValueRetain(value);
    return true;
}

// Compares the pointers, not the objects behind them: two values are equal when they were created
// around the same address.
bool EqualJavaObjects(XoValueRef a, XoValueRef b) {
    return ReferenceOf(a) == ReferenceOf(b);
}

uint32_t HashJavaObject(XoValueRef value) {
    void* reference = ReferenceOf(value);
    // Hashes the bytes of the pointer itself, which keeps the hash consistent with the equality
    // above.
    return XoHashBytes(&reference, sizeof reference);
}

// Nothing can be said of an object before the virtual machine counts as started.
bool DescribeJavaObject(XoValueRef, XoStringRef& r_description) {
    if (!g_vm_initialized) return false;
    // The text is the same for each object: "<java: not supported>".
    return XoStringFormat(r_description, "<java: %s>", "not supported");
}

// There is no destroy callback, so this table does nothing with the held pointer when a value is
// destroyed.
constexpr XoCustomTypeCallbacks kJavaObjectCallbacks = {
    .flags = 0,
    .destroy = nullptr,
    .copy = CopyJavaObject,
    .equal = EqualJavaObjects,
    .hash = HashJavaObject,
    .describe = DescribeJavaObject,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
};

// Holds the address of the type constant, so that initialization can store the created type
// through the row and finalization can clear it.
struct ErrorRow {
    XoTypeInfoRef* constant;
    const char* name;
    const char* message;
};

const ErrorRow kErrorTypes[] = {
    {&kXoJavaNativeMethodIdErrorTypeInfo, "tarvish.java.NativeMethodIdError",
     "JNI exception thrown when getting native method id"},
    {&kXoJavaNativeMethodCallErrorTypeInfo, "tarvish.java.NativeMethodCallError",
     "JNI exception thrown when calling native method"},
    {&kXoJavaBindingStringSignatureErrorTypeInfo, "tarvish.java.BindingStringSignatureError",
     "Java binding string does not match foreign handler signature or signature not supported"},
    {&kXoJavaCouldNotInitialiseJREErrorTypeInfo, "tarvish.java.CouldNotInitialiseJREError",
     "Could not initialise Java Runtime Environment"},
    {&kXoJavaJRENotSupportedErrorTypeInfo, "tarvish.java.JRENotSupported",
     "Java Runtime Environment no supported with current configuration"},
    {&kXoJavaInterfaceCallbackSignatureErrorTypeInfo, "tarvish.java.InterfaceCallbackSignatureError",
     "Handler for interface callback does not match callback signature"},
};

// What an operation that needs the virtual machine answers on this host.
bool Unavailable() {
    // The answer is false either way; the flag only decides whether the unsupported error is
    // thrown. Callers pass the false on and leave their output parameters unwritten.
    if (!g_vm_initialized) return XoErrorCreateAndThrow(kXoJavaJRENotSupportedErrorTypeInfo, nullptr);
    return false;
}

// --- signatures ------------------------------------------------------------------------------

enum JniCode : uint8_t {
    // Doubles as the failure answer of the lookups below, so callers must test for it before
    // comparing two codes.
    kJniNone = 0,
    kJniVoid = 1,
    kJniBoolean = 2,
    kJniByte = 3,
    kJniChar = 4,
    kJniShort = 5,
    kJniInt = 6,
    kJniLong = 7,
    kJniFloat = 8,
    kJniDouble = 9,
    kJniArray = 10,
    kJniObject = 11,
};

struct LetterCode {
    char letter;
    JniCode code;
};

constexpr LetterCode kJniLetters[] = {
    {'V', kJniVoid},   {'Z', kJniBoolean}, {'B', kJniByte},   {'C', kJniChar},
    {'S', kJniShort},  {'I', kJniInt},     {'J', kJniLong},   {'F', kJniFloat},
    {'D', kJniDouble}, {'[', kJniArray},   {'L', kJniObject},
};

// Letters are matched case-sensitively, and one outside the table gives kJniNone.
JniCode CodeOfLetter(XoUnichar letter) {
    for (const LetterCode& row : kJniLetters)
        if (XoUnichar(row.letter) == letter) return row.code;
    return kJniNone;
}

// Stores the address of the constant, so each lookup reads its value at that moment rather than
// the one it had when the table was set up.
struct TypeCode {
    XoTypeInfoRef* type;
    JniCode code;
};

// No row yields kJniChar or kJniArray. A "C" in a signature therefore matches no handler type, and
// "[" matches only through the exception in CodesMatch.
const TypeCode kTypeCodes[] = {
    {&kXoSInt8TypeInfo, kJniByte},    {&kXoSInt16TypeInfo, kJniShort}, {&kXoSInt32TypeInfo, kJniInt},
    {&kXoSInt64TypeInfo, kJniLong},   {&kXoBoolTypeInfo, kJniBoolean}, {&kXoFloatTypeInfo, kJniFloat},
    {&kXoDoubleTypeInfo, kJniDouble}, {&kXoNullTypeInfo, kJniVoid},
};

JniCode LookupCode(XoTypeInfoRef type) {
    XoResolvedTypeInfo resolved;
    // A failed resolution is not the end: the type is still compared directly with the constants
    // and then tested against the Java object type.
    XoTypeInfoRef named = XoTypeInfoResolve(type, resolved) ? resolved.named_type : nullptr;
    // The null test on named keeps an unresolved type from matching a constant that is itself
    // null.
    for (const TypeCode& row : kTypeCodes)
        if (type == *row.type || (named != nullptr && named == *row.type)) return row.code;
    return XoTypeInfoConforms(type, kXoJavaObjectTypeInfo) ? kJniObject : kJniNone;
}

// The JNI code a handler type's parameter or return type stands for; kJniNone for none. A
// type that cannot be resolved has no code, and its resolution error is not the answer.
JniCode CodeOfType(XoTypeInfoRef type) {
    // Comparing the pending error before and after tells a new error from one that was already
    // there. Resetting without the comparison would also discard an error the caller still has to
    // see.
    XoErrorRef pending = XoErrorPeek();
    JniCode code = LookupCode(type);
    if (XoErrorPeek() != pending) XoErrorReset();
    return code;
}

// The order of the arguments matters. A signature array is accepted where the handler type has a
// Java object, so "[I" fits such a parameter, but the reverse is not allowed.
bool CodesMatch(JniCode signature, JniCode type) {
    return signature == type || (signature == kJniArray && type == kJniObject);
}

// The code of the signature type at the cursor, which moves past it: any number of "[", then
// one letter; an "L" type runs through the next ";".
JniCode NextSignatureType(XoStringRef signature, uint32_t end, uint32_t& x_cursor) {
    uint32_t cursor = x_cursor;
    if (cursor >= end) return kJniNone;
    // Taken before the brackets are skipped, so "[I" and "[[I" both answer kJniArray. The element
    // type is checked for being a known letter but not reported.
    JniCode first = CodeOfLetter(XoStringGetCharAtIndex(signature, cursor));
    while (cursor < end && XoStringGetCharAtIndex(signature, cursor) == '[')
        ++cursor;
    if (cursor >= end) return kJniNone;
    JniCode letter = CodeOfLetter(XoStringGetCharAtIndex(signature, cursor));
    if (letter == kJniNone || letter == kJniArray) return kJniNone;
    ++cursor;
    if (letter == kJniObject) {
        // For "Ljava/lang/String;I" the scan stops at the semicolon at index 17, and the cursor
        // ends at 18, on the "I". A name without a semicolon before the end is an error.
        while (cursor < end && XoStringGetCharAtIndex(signature, cursor) != ';')
            ++cursor;
        if (cursor >= end) return kJniNone;
        ++cursor;
    }
    // The caller's cursor moves only on success; each failing return above leaves it where it was.
    x_cursor = cursor;
    return first;
}

bool SignatureMatches(XoTypeInfoRef handler_type, XoStringRef parameters, XoStringRef return_signature,
                      XoJavaCallType call_type) {
    XoTypeInfoRef type = handler_type;
    // Unwraps one level of naming, and only when the name is bound; whatever remains must be a
    // handler type to pass the next test.
    if (XoTypeInfoIsNamed(type) && XoNamedTypeInfoIsBound(type)) type = XoNamedTypeInfoGetBoundTypeInfo(type);
    if (!XoTypeInfoIsHandler(type) || XoHandlerTypeInfoIsVariadic(type)) return false;
    // Interface calls are accepted on the handler type alone; neither signature string is looked
    // at.
    if (call_type == kXoJavaCallTypeInterface) return true;
    // Instance calls take the object as their first parameter, outside the signature.
    bool has_instance = call_type == kXoJavaCallTypeInstance || call_type == kXoJavaCallTypeNonVirtual ||
                        call_type == kXoJavaCallTypeGetter || call_type == kXoJavaCallTypeSetter;
    uint32_t count = XoHandlerTypeInfoGetParameterCount(type);
    // The parameter signature without its parentheses.
    uint32_t length = XoStringGetLength(parameters);
    // For "(I[J)" the length is 5, so cursor is 1 and end is 4, leaving "I[J". The guards keep end
    // from wrapping below zero for an empty string, and an empty range makes the first read answer
    // kJniNone.
    uint32_t cursor = length > 0 ? 1 : 0, end = length > 1 ? length - 1 : 0;
    // For an instance call, a handler taking an object and an integer matches "(I)": parameter 0
    // is skipped and parameter 1 is compared with "I".
    for (uint32_t i = has_instance ? 1 : 0; i < count; ++i) {
        JniCode signature = NextSignatureType(parameters, end, cursor);
        JniCode parameter = CodeOfType(XoHandlerTypeInfoGetParameterType(type, i));
        // Both kJniNone tests are needed, since CodesMatch would treat two failed lookups as
        // equal. A signature with too few types also ends here.
        if (signature == kJniNone || parameter == kJniNone || !CodesMatch(signature, parameter)) return false;
    }
    JniCode result = CodeOfType(XoHandlerTypeInfoGetReturnType(type));
    if (result == kJniNone) return false;
    switch (call_type) {
    case kXoJavaCallTypeConstructor:
        // Constructors and setters are judged by the handler's return type alone, without reading
        // return_signature.
        return result == kJniObject;
    case kXoJavaCallTypeSetter:
    case kXoJavaCallTypeStaticSetter:
        return result == kJniVoid;
    default:
        // The length test guards the read of the first character. That character is enough: "[B"
        // counts as an array and so fits a handler returning a Java object.
        return XoStringGetLength(return_signature) > 0 &&
               CodesMatch(CodeOfLetter(XoStringGetCharAtIndex(return_signature, 0)), result);
    }
}

} // namespace

bool XoJavaVMInitialize() {
    // Starting the virtual machine is a step that succeeds on this host.
    g_vm_initialized = true;
    return true;
}

void XoJavaVMFinalize() {
    g_vm_initialized = false;
}

bool XoJavaCreateJavaObjectTypeInfo() {
    // Keeps a second call from replacing the type that existing object values were created with.
    if (kXoJavaObjectTypeInfo != nullptr) return true;
    XoAutoRef<XoName> name;
    // The name is passed with its length, so changing the text means changing the 27 as well.
    return XoNameCreateWithNativeChars("com.tarvish.java.JavaObject", 27, name.out()) &&
           XoNamedCustomTypeInfoCreate(name.get(), kXoNullTypeInfo, &kJavaObjectCallbacks,
                                       kXoJavaObjectTypeInfo);
}

XoTypeInfoRef XoJavaGetObjectTypeInfo() {
    return kXoJavaObjectTypeInfo;
}

// The value holds just the pointer; no reference is taken on the object behind it. The type must
// exist already, and r_value is written only on success.
bool XoJavaObjectCreate(void* object, XoCustomValueRef& r_value) {
    XoCustomValueRef value = nullptr;
    if (!XoValueCreateCustom(kXoJavaObjectTypeInfo, sizeof(void*), value)) return false;
    *static_cast<void**>(XoCustomValueGetPayloadPtr(value)) = object;
    r_value = value;
    return true;
}

void* XoJavaObjectGetObject(XoCustomValueRef value) {
    return ReferenceOf(value);
}

// Turns a mismatch of any kind into the one binding signature error, so the caller cannot tell
// which part failed.
bool XoJavaCheckSignature(XoTypeInfoRef handler_type, XoStringRef parameter_signature,
                          XoStringRef return_signature, XoJavaCallType call_type) {
    if (SignatureMatches(handler_type, parameter_signature, return_signature, call_type)) return true;
    return XoErrorCreateAndThrow(kXoJavaBindingStringSignatureErrorTypeInfo, nullptr);
}

bool XoJavaCallJNIMethod(XoStringRef, void*, XoJavaCallType, void*, void**, uint32_t) {
    return Unavailable();
}

void* XoJavaGetMethodId(XoStringRef, XoStringRef, XoStringRef, XoStringRef, XoJavaCallType) {
    // The boolean answer has no use here, as failure is reported by the null pointer; the call is
    // made for the error it may throw.
    Unavailable();
    return nullptr;
}

bool XoJavaGetJObjectClassName(void*, XoStringRef&) {
    return Unavailable();
}
bool XoJavaConvertJStringToStringRef(void*, XoStringRef&) {
    return Unavailable();
}
bool XoJavaConvertStringRefToJString(XoStringRef, void*&) {
    return Unavailable();
}
bool XoJavaConvertJByteArrayToDataRef(void*, XoDataRef&) {
    return Unavailable();
}
bool XoJavaConvertDataRefToJByteArray(XoDataRef, void*&) {
    return Unavailable();
}

// --- the Java bridge unit --------------------------------------------------------------------

bool XoJavaBridgeInitialize() {
    g_vm_initialized = false;
    // Creates the object type before the error types. It is also what CodeOfType tests parameters
    // against, so signature checks depend on it.
    if (!XoJavaCreateJavaObjectTypeInfo()) return false;
    XoAutoRef<XoName> domain;
    if (!XoNameCreateWithNativeChars("java", 4, domain.out())) return false;
    // The local name and message references are dropped at the end of each round. A failure stops
    // the loop at once, with the types from earlier rows still in their constants.
    for (const ErrorRow& row : kErrorTypes) {
        XoAutoRef<XoName> name;
        XoAutoRef<XoString> message;
        if (!XoNameCreateWithNativeChars(row.name, uint32_t(std::strlen(row.name)), name.out()) ||
            !XoStringCreateWithCString(row.message, message.out()) ||
            !XoNamedErrorTypeInfoCreate(name.get(), domain.get(), message.get(), *row.constant))
            return false;
    }
    return true;
}

// Each constant is cleared after its release so that no stale pointer remains. For the object type
// this also matters to a later initialization, which skips creation when the constant is not null.
void XoJavaBridgeFinalize() {
    for (const ErrorRow& row : kErrorTypes) {
        XoValueRelease(*row.constant);
        *row.constant = nullptr;
    }
    XoValueRelease(kXoJavaObjectTypeInfo);
    kXoJavaObjectTypeInfo = nullptr;
    g_vm_initialized = false;
}
