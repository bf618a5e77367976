// The module VM's start-up and shutdown, the builtin modules, linking (making a module usable),
// instances, and the operations on a module's exported definitions: lookups, properties and
// calls by name.
#pragma once

#include "modules/vm/module_record.h"

#include "foundation/io/stream.h"

// A builtin module: one static record each, registered before the VM starts.
struct XoScriptBuiltinModuleInfo {
    XoScriptBuiltinModuleInfo* next;
    XoScriptModule* module;
    const uint8_t* bytes;
    uint32_t size;
    bool (*initialize)();
    void (*finalize)();
    const XoScriptShim* shims;
    uint32_t shim_count;
};

// An instance: a module's variables and the handler values made from its definitions.
struct XoScriptHandlerCacheEntry {
    const XoScriptDefinition* definition;
    XoHandlerRef handler;
};

struct XoScriptInstance {
    uint32_t references;
    uint32_t object_kind;
    XoScriptModule* module; // one reference
    XoValueRef* slots;      // null: not assigned
    uint32_t slot_count;
    XoScriptHandlerCacheEntry* handlers; // sorted by definition address
    uint32_t handler_count;
    void* host;
};

// A record whose next word is already set counts as registered.
void XoScriptRegisterBuiltinModule(XoScriptBuiltinModuleInfo* info);
bool XoScriptForEachBuiltinModule(bool (*callback)(void* context, XoScriptModule* module), void* context);

// Reads and links every builtin module and makes the runtime error types; shutdown releases them.
bool XoScriptModulesInitialize();
void XoScriptModulesFinalize();

bool XoScriptEnsureModuleUsable(XoScriptModule* module);
bool XoScriptIsModuleUsable(const XoScriptModule* module);

// False without an error for a module that is not usable. Libraries and plain modules share
// one instance; a widget module gets a new one each time.
bool XoScriptCreateModuleInstance(XoScriptModule* module, XoScriptInstance*& r_instance);
XoScriptInstance* XoScriptRetainInstance(XoScriptInstance* instance);
void XoScriptReleaseInstance(XoScriptInstance* instance);
XoScriptModule* XoScriptGetInstanceModule(XoScriptInstance* instance);
void XoScriptSetInstanceHostPtr(XoScriptInstance* instance, void* host);
void* XoScriptGetInstanceHostPtr(XoScriptInstance* instance);

XoNameRef XoScriptGetModuleName(const XoScriptModule* module);
bool XoScriptIsModuleALibrary(const XoScriptModule* module);
bool XoScriptIsModuleAWidget(const XoScriptModule* module);

// The exported names whose definition has the kind (0: all), in export order.
bool XoScriptListExportedDefinitions(const XoScriptModule* module, uint32_t kind, XoProperListRef& r_names);
bool XoScriptListModuleDependencies(const XoScriptModule* module, XoProperListRef& r_names);

// Exported definitions by name, ignoring case, of one kind (0: any); externals are not followed.
bool XoScriptLookupExportedDefinition(const XoScriptModule* module, XoNameRef name, uint32_t kind,
                                      XoScriptDefinition*& r_definition);
bool XoScriptLookupExportedConstant(const XoScriptModule* module, XoNameRef name,
                                    XoScriptDefinition*& r_definition);
bool XoScriptLookupExportedHandler(const XoScriptModule* module, XoNameRef name,
                                   XoScriptDefinition*& r_definition);
bool XoScriptLookupExportedProperty(const XoScriptModule* module, XoNameRef name,
                                    XoScriptDefinition*& r_definition);
bool XoScriptLookupExportedEvent(const XoScriptModule* module, XoNameRef name,
                                 XoScriptDefinition*& r_definition);

// Each false without an error when the module is not usable or the name is not exported so.
bool XoScriptGetModuleHandlerType(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_type);
bool XoScriptGetModulePropertyTypes(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_getter,
                                    XoTypeInfoRef& r_setter);
bool XoScriptGetModuleEventType(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_type);
bool XoScriptGetModuleHandlerParameterNames(const XoScriptModule* module, XoNameRef name,
                                            XoProperListRef& r_names);
bool XoScriptGetModuleConstantValue(const XoScriptModule* module, XoNameRef name, XoValueRef& r_value);

bool XoScriptGetInstanceProperty(XoScriptInstance* instance, XoNameRef property, XoValueRef& r_value);
bool XoScriptSetInstanceProperty(XoScriptInstance* instance, XoNameRef property, XoValueRef value);
bool XoScriptCallInstanceHandler(XoScriptInstance* instance, XoNameRef handler, XoValueRef* arguments,
                                 uint32_t argument_count, XoValueRef* r_result);
bool XoScriptTryInstanceHandler(XoScriptInstance* instance, XoNameRef handler, XoValueRef* arguments,
                                uint32_t argument_count, XoValueRef* r_result);

// The handler value of a handler or foreign handler definition in the instance, made once and
// kept by the instance (lent).
bool XoScriptFetchHandlerValue(XoScriptInstance* instance, const XoScriptDefinition* definition,
                               XoHandlerRef& r_handler);
// Whether the handler value was made by the VM, and its instance and definition.
bool XoScriptHandlerValueIsModuleHandler(XoHandlerRef handler, XoScriptInstance*& r_instance,
                                         const XoScriptDefinition*& r_definition);

// The module whose code is running (null outside the VM).
XoScriptModule* XoScriptGetCurrentModule();
void XoScriptSetCurrentModule(XoScriptModule* module);

// Called around every run of a widget module's code: `before` answers a value handed to `after`.
using XoScriptWidgetBeforeCallback = void* (*)(XoScriptInstance* instance, void* host);
using XoScriptWidgetAfterCallback = void (*)(XoScriptInstance* instance, void* host, void* state);
void XoScriptSetWidgetContextCallbacks(XoScriptWidgetBeforeCallback before,
                                       XoScriptWidgetAfterCallback after);
XoScriptWidgetBeforeCallback XoScriptGetWidgetBeforeCallback();
XoScriptWidgetAfterCallback XoScriptGetWidgetAfterCallback();

// The interface text of the module's exports.
bool XoScriptWriteModuleInterface(const XoScriptModule* module, XoStreamRef stream);
