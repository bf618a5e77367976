// Foreign handlers: binding strings, binding to C functions (libffi), builtin shims and the
// program's own exported functions, foreign calls, and the foreign types of module type tables.
#pragma once

#include "modules/vm/module_link.h"

#include "foundation/io/stream.h"

enum XoScriptBindingLanguage : uint8_t {
    kXoScriptBindingLanguageUnknown = 0,
    kXoScriptBindingLanguageC = 1,
    kXoScriptBindingLanguageBuiltin = 2,
    kXoScriptBindingLanguageObjC = 3,
    kXoScriptBindingLanguageJava = 4,
};

struct XoScriptParsedBinding {
    uint8_t language;
    uint8_t thread_affinity; // 0 any, 1 the user-interface thread
    // C: the calling convention index; Objective-C: 1 for a class method; Java: the call kind.
    uint32_t convention;
    XoStringRef library;   // C, Objective-C (may be empty); Java: the class
    XoStringRef function;  // C function, Objective-C class, Java method name
    XoStringRef method;    // Objective-C method, Java member prefix
    XoStringRef arguments; // Java: the argument signature
    XoStringRef returns;   // Java: the return signature
};

// Parses a binding string; fails with the parse's message ("unknown calling convention", "no
// function specified in binding string", "unknown thread affinity specified in binding string").
// An unknown language parses (to kXoScriptBindingLanguageUnknown).
bool XoScriptParseForeignBinding(XoStringRef binding, XoScriptParsedBinding& r_binding);
void XoScriptReleaseParsedBinding(XoScriptParsedBinding& binding);

// Binds the foreign handler of the instance's module. With r_available given (a lazy binding),
// a function that cannot be found answers false there instead of failing.
bool XoScriptBindForeignHandler(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
                                bool* r_available);
void XoScriptUnbindForeignHandler(XoScriptForeignHandlerDefinition* definition);

// Calls the foreign handler with the argument values (null for an out parameter's); on success
// r_result holds the result and r_outs[i] the value each out or in-out argument came back with
// (null for in arguments), every one a new reference.
bool XoScriptCallForeignHandler(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
                                XoValueRef* arguments, uint32_t argument_count, XoValueRef& r_result,
                                XoValueRef* r_outs);

// The type info a foreign type entry of the module names.
bool XoScriptResolveForeignType(const XoScriptModule* module, XoStringRef binding, XoTypeInfoRef& r_type);

// The host's resolver of library names (null: load by path).
using XoScriptLoadLibraryCallback = bool (*)(XoScriptModule* module, XoStringRef name,
                                             XoCustomValueRef& r_library);
void XoScriptSetLoadLibraryCallback(XoScriptLoadLibraryCallback callback);
bool XoScriptLoadForeignLibrary(XoScriptModule* module, XoStringRef name, XoCustomValueRef& r_library);
