// The sixteen named error types of the module VM (domain "runtime"), made at VM start-up, and
// the raising of each with its information keys. Every raise leaves the error pending and
// answers false.
#pragma once

#include "modules/vm/module_record.h"

enum XoScriptRuntimeError : uint32_t {
    kXoScriptErrorVariableUsedBeforeAssigned,
    kXoScriptErrorReturnValueType,
    kXoScriptErrorVariableValueType,
    kXoScriptErrorArgumentValueType,
    kXoScriptErrorNotABooleanValue,
    kXoScriptErrorNotAStringValue,
    kXoScriptErrorWrongNumberOfArguments,
    kXoScriptErrorForeignHandlerBinding,
    kXoScriptErrorPolymorphicHandlerBinding,
    kXoScriptErrorNoMatchingHandler,
    kXoScriptErrorCannotSetReadOnlyProperty,
    kXoScriptErrorPropertyUsedBeforeAssigned,
    kXoScriptErrorPropertyValueType,
    kXoScriptErrorNotAHandlerValue,
    kXoScriptErrorHandlerNotFound,
    kXoScriptErrorPropertyNotFound,
    kXoScriptRuntimeErrorCount,
};

bool XoScriptRuntimeErrorsCreate();
void XoScriptRuntimeErrorsRelease();
// The type of the error (null before start-up).
XoTypeInfoRef XoScriptRuntimeErrorType(XoScriptRuntimeError error);

// The name of definition `index` of the module (the empty name when it carries none).
XoNameRef XoScriptDefinitionName(const XoScriptModule* module, uint32_t index);
uint32_t XoScriptDefinitionIndex(const XoScriptModule* module, const XoScriptDefinition* definition);

// The raising sites. `handler` is a handler or foreign handler definition of `module`.
bool XoScriptThrowVariableUsedBeforeAssigned(const XoScriptModule* module, const XoScriptDefinition* handler,
                                             XoNameRef variable);
bool XoScriptThrowModuleVariableUsedBeforeAssigned(const XoScriptModule* module, XoNameRef variable);
bool XoScriptThrowReturnValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                  XoTypeInfoRef type, XoValueRef value);
bool XoScriptThrowVariableValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                    XoNameRef variable, XoTypeInfoRef type, XoValueRef value);
bool XoScriptThrowModuleVariableValueType(const XoScriptModule* module, XoNameRef variable,
                                          XoTypeInfoRef type, XoValueRef value);
bool XoScriptThrowArgumentValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                    XoNameRef parameter, XoTypeInfoRef type, XoValueRef value);
bool XoScriptThrowNotABooleanValue(XoValueRef value);
bool XoScriptThrowNotAStringValue(XoValueRef value);
bool XoScriptThrowWrongNumberOfArguments(const XoScriptModule* module, const XoScriptDefinition* handler);
bool XoScriptThrowForeignHandlerBinding(const XoScriptModule* module, const XoScriptDefinition* handler);
bool XoScriptThrowNoMatchingHandler(XoStringRef handlers, XoStringRef types);
bool XoScriptThrowCannotSetReadOnlyProperty(const XoScriptModule* module, XoNameRef property);
bool XoScriptThrowPropertyUsedBeforeAssigned(const XoScriptModule* module, XoNameRef property);
bool XoScriptThrowPropertyValueType(const XoScriptModule* module, XoNameRef property, XoTypeInfoRef type,
                                    XoValueRef value);
bool XoScriptThrowNotAHandlerValue(XoValueRef value);
bool XoScriptThrowHandlerNotFound(const XoScriptModule* module, XoNameRef handler);
bool XoScriptThrowPropertyNotFound(const XoScriptModule* module, XoNameRef property);
