// The Objective-C bridge on a host without an Objective-C runtime: the object type and the
// three id types exist so that modules naming them load and bind; every object holds a null id
// and delegates cannot be made.
#pragma once

#include "foundation/values/value.h"

// The custom type "com.tarvish.objc.ObjcObject" (one id per value) and the foreign types
// "com.tarvish.objc.Id", "com.tarvish.objc.RetainedId" and "com.tarvish.objc.AutoreleasedId".
extern XoTypeInfoRef kXoObjcObjectTypeInfo;
extern XoTypeInfoRef kXoObjcIdTypeInfo;
extern XoTypeInfoRef kXoObjcRetainedIdTypeInfo;
extern XoTypeInfoRef kXoObjcAutoreleasedIdTypeInfo;

XoTypeInfoRef XoObjcObjectTypeInfo();
XoTypeInfoRef XoObjcIdTypeInfo();
XoTypeInfoRef XoObjcRetainedIdTypeInfo();
XoTypeInfoRef XoObjcAutoreleasedIdTypeInfo();

// New object values with a null id: the id passed is not kept. False only when memory runs out.
bool XoObjcObjectCreateWithId(void* id, XoCustomValueRef& r_value);
bool XoObjcObjectCreateWithRetainedId(void* id, XoCustomValueRef& r_value);
bool XoObjcObjectCreateWithAutoreleasedId(void* id, XoCustomValueRef& r_value);
// The stored id (null); the retained and autoreleased forms are null.
void* XoObjcObjectGetId(XoCustomValueRef value);
void* XoObjcObjectGetRetainedId(XoCustomValueRef value);
void* XoObjcObjectGetAutoreleasedId(XoCustomValueRef value);

// Delegates need the runtime: these always fail.
bool XoObjcCreateDelegate(XoStringRef protocol, XoArrayRef handlers, XoCustomValueRef& r_delegate);
bool XoObjcCreateDelegateWithContext(XoStringRef protocol, XoArrayRef handlers, XoValueRef context,
                                     XoCustomValueRef& r_delegate);
bool XoObjcCreateInformalDelegate(XoProperListRef protocols, XoArrayRef handlers,
                                  XoCustomValueRef& r_delegate);
bool XoObjcCreateInformalDelegateWithContext(XoProperListRef protocols, XoArrayRef handlers,
                                             XoValueRef context, XoCustomValueRef& r_delegate);

// A new object value with a null id standing for an action proxy; null when memory runs out.
XoCustomValueRef XoObjcObjectCreateActionProxy(XoHandlerRef handler, XoValueRef context);
// The selector an action proxy answers to: none without the runtime.
void* XoObjcObjectGetActionProxySelector();
