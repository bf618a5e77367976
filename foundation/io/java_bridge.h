// The Java bridge on a host without a Java virtual machine: the Java object type and the error
// types exist, Java binding signatures are checked exactly, and every operation that would need
// the virtual machine fails in a defined way.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The custom type "com.tarvish.java.JavaObject": one object reference per value.
extern XoTypeInfoRef kXoJavaObjectTypeInfo;

// Error types of the domain "java".
extern XoTypeInfoRef kXoJavaNativeMethodIdErrorTypeInfo;
extern XoTypeInfoRef kXoJavaNativeMethodCallErrorTypeInfo;
extern XoTypeInfoRef kXoJavaBindingStringSignatureErrorTypeInfo;
extern XoTypeInfoRef kXoJavaCouldNotInitialiseJREErrorTypeInfo;
extern XoTypeInfoRef kXoJavaJRENotSupportedErrorTypeInfo;
extern XoTypeInfoRef kXoJavaInterfaceCallbackSignatureErrorTypeInfo;

// How a Java binding calls: derived by the module runtime from the binding's words.
enum XoJavaCallType : uint32_t {
    kXoJavaCallTypeInstance = 0,
    kXoJavaCallTypeStatic = 1,
    kXoJavaCallTypeNonVirtual = 2,
    kXoJavaCallTypeConstructor = 3,
    kXoJavaCallTypeInterface = 4,
    kXoJavaCallTypeGetter = 5,
    kXoJavaCallTypeSetter = 6,
    kXoJavaCallTypeStaticGetter = 7,
    kXoJavaCallTypeStaticSetter = 8,
};

// Marks the virtual machine initialised (the start step succeeds on this host).
bool XoJavaVMInitialize();
// Marks it stopped again.
void XoJavaVMFinalize();

bool XoJavaCreateJavaObjectTypeInfo();
XoTypeInfoRef XoJavaGetObjectTypeInfo();
// A Java object value holding the reference (null stays null).
bool XoJavaObjectCreate(void* object, XoCustomValueRef& r_value);
void* XoJavaObjectGetObject(XoCustomValueRef value);

// Whether the foreign handler type matches the JNI parameter signature ("(...)") and return
// signature for the call type; otherwise raises the binding-string signature error.
bool XoJavaCheckSignature(XoTypeInfoRef handler_type, XoStringRef parameter_signature,
                          XoStringRef return_signature, XoJavaCallType call_type);

// The JNI operations. Before XoJavaVMInitialize each raises the JRE-not-supported error; after
// it each fails without an error. XoJavaGetMethodId gives null.
bool XoJavaCallJNIMethod(XoStringRef class_name, void* method_id, XoJavaCallType call_type,
                         void* r_return_value, void** arguments, uint32_t argument_count);
void* XoJavaGetMethodId(XoStringRef class_name, XoStringRef method_name, XoStringRef arguments,
                        XoStringRef return_type, XoJavaCallType call_type);
bool XoJavaGetJObjectClassName(void* object, XoStringRef& r_name);
bool XoJavaConvertJStringToStringRef(void* jstring, XoStringRef& r_string);
bool XoJavaConvertStringRefToJString(XoStringRef string, void*& r_jstring);
bool XoJavaConvertJByteArrayToDataRef(void* byte_array, XoDataRef& r_data);
bool XoJavaConvertDataRefToJByteArray(XoDataRef data, void*& r_byte_array);
