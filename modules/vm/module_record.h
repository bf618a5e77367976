// The module record: what a module file holds (the fields in file order, the variants of types
// and definitions) and what the runtime keeps beside them. The module language's VM, its
// assembler and its tests share this layout; the pickle tables that read and write it are in
// module_file.cpp.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

struct XoScriptInstance;
struct XoScriptModule;

// Module-VM objects start with a reference count and one of these kinds.
enum XoScriptObjectKind : uint32_t {
    kXoScriptObjectKindModule = 2,
    kXoScriptObjectKindInstance = 3,
};

// Only libraries and widgets differ; every other kind number is a plain module.
enum XoScriptModuleKind : uint32_t {
    kXoScriptModuleKindModule = 0,
    kXoScriptModuleKindLibrary = 2,
    kXoScriptModuleKindWidget = 3,
};

enum XoScriptTypeKind : uint32_t {
    kXoScriptTypeKindDefined = 0,
    kXoScriptTypeKindForeign = 1,
    kXoScriptTypeKindOptional = 2,
    kXoScriptTypeKindHandler = 3,
    kXoScriptTypeKindRecord = 4,
    kXoScriptTypeKindForeignHandler = 5,
};

enum XoScriptDefinitionKind : uint32_t {
    kXoScriptDefinitionKindUnknown = 0,
    kXoScriptDefinitionKindExternal = 1,
    kXoScriptDefinitionKindType = 2,
    kXoScriptDefinitionKindConstant = 3,
    kXoScriptDefinitionKindVariable = 4,
    kXoScriptDefinitionKindHandler = 5,
    kXoScriptDefinitionKindForeignHandler = 6,
    kXoScriptDefinitionKindProperty = 7,
    kXoScriptDefinitionKindEvent = 8,
    kXoScriptDefinitionKindSyntax = 9,
    kXoScriptDefinitionKindDefinitionGroup = 10,
};

// The word of a kind in messages ("unknown" for numbers without one).
const char* XoScriptDefinitionKindName(uint32_t kind);

enum XoScriptHandlerAttribute : uint32_t {
    kXoScriptHandlerAttributeUnsafe = 1,
};

struct XoScriptDependency {
    XoNameRef name;
    uint32_t version;
    // The dependency's shared instance once linked (one reference).
    XoScriptInstance* instance;
};

struct XoScriptExportedDefinition {
    XoNameRef name;
    uint32_t index;
};

struct XoScriptImportedDefinition {
    uint32_t module; // dependency index
    uint32_t kind;   // expected definition kind
    XoNameRef name;
    // Filled by linking.
    XoScriptModule* resolved_module;
    struct XoScriptDefinition* resolved_definition;
};

struct XoScriptPosition {
    uint32_t address;
    uint32_t file;
    uint32_t line;
};

// --- types: every variant begins with the kind and the type info resolved at link time --------

struct XoScriptType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
};

struct XoScriptDefinedType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
    uint32_t index;
};

struct XoScriptForeignType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
    XoStringRef binding;
};

struct XoScriptOptionalType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
    uint32_t type;
};

struct XoScriptHandlerTypeParameter {
    uint32_t mode;
    uint32_t type;
};

// Handler and foreign handler types share this shape.
struct XoScriptHandlerType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
    XoScriptHandlerTypeParameter* parameters;
    uint32_t parameter_count;
    uint32_t return_type;
    XoNameRef* parameter_names;
    uint32_t parameter_name_count;
};

struct XoScriptRecordTypeField {
    XoNameRef name;
    uint32_t type;
};

struct XoScriptRecordType {
    uint32_t kind;
    XoTypeInfoRef typeinfo;
    XoScriptRecordTypeField* fields;
    uint32_t field_count;
};

// --- definitions: every variant begins with its kind ------------------------------------------

struct XoScriptDefinition {
    uint32_t kind;
};

struct XoScriptExternalDefinition {
    uint32_t kind;
    uint32_t index; // into imported_definitions
};

struct XoScriptTypeDefinition {
    uint32_t kind;
    uint32_t type;
};

struct XoScriptConstantDefinition {
    uint32_t kind;
    uint32_t value;
};

struct XoScriptVariableDefinition {
    uint32_t kind;
    uint32_t type;
    uint32_t slot_index; // assigned by validation
};

struct XoScriptHandlerDefinition {
    uint32_t kind;
    uint32_t type;
    uint32_t* local_types;
    uint32_t local_type_count;
    XoNameRef* local_names;
    uint32_t local_name_count;
    uint32_t start_address;
    uint32_t finish_address;
    uint32_t attributes;
    uint32_t register_count; // assigned by validation
};

enum XoScriptBindingKind : uint8_t {
    kXoScriptBindingKindNone = 0,
    kXoScriptBindingKindC = 1,
    kXoScriptBindingKindShim = 2,
    kXoScriptBindingKindObjC = 3,
    kXoScriptBindingKindJava = 4,
};

struct XoScriptForeignHandlerDefinition {
    uint32_t kind;
    uint32_t type;
    XoStringRef binding;
    // The binding state, filled when the handler is first bound.
    uint8_t binding_kind;
    uint8_t thread_affinity;
    void* function;
    void* layout; // the libffi call interface (kept by the handler type info)
};

struct XoScriptPropertyDefinition {
    uint32_t kind;
    uint32_t getter; // definition index plus one, 0 none
    uint32_t setter;
};

struct XoScriptEventDefinition {
    uint32_t kind;
    uint32_t type;
};

struct XoScriptSyntaxMethod {
    uint32_t handler;
    uint32_t* arguments;
    uint32_t argument_count;
};

struct XoScriptSyntaxDefinition {
    uint32_t kind;
    uint32_t variable_count;
    XoScriptSyntaxMethod* methods;
    uint32_t method_count;
};

struct XoScriptDefinitionGroupDefinition {
    uint32_t kind;
    uint32_t* handlers;
    uint32_t handler_count;
};

// --- the module ---------------------------------------------------------------------------------

enum XoScriptModuleFlag : uint8_t {
    kXoScriptModuleFlagUsable = 1,
    kXoScriptModuleFlagBeingMadeUsable = 2,
};

// A builtin module's native function table entry: (result storage, argument storage pointers).
using XoScriptShim = void (*)(void* result, void** arguments);

struct XoScriptModule {
    uint32_t references;
    uint32_t object_kind;
    // The pickled fields, in file order.
    uint32_t module_kind;
    XoNameRef name;
    XoScriptDependency* dependencies;
    uint32_t dependency_count;
    XoValueRef* values;
    uint32_t value_count;
    XoScriptType** types;
    uint32_t type_count;
    XoScriptExportedDefinition* exported_definitions;
    uint32_t exported_definition_count;
    XoScriptImportedDefinition* imported_definitions;
    uint32_t imported_definition_count;
    XoScriptDefinition** definitions;
    uint32_t definition_count;
    uint8_t* bytecode;
    uint32_t bytecode_size;
    XoNameRef* definition_names;
    uint32_t definition_name_count;
    XoNameRef* source_files;
    uint32_t source_file_count;
    XoScriptPosition* positions;
    uint32_t position_count;
    // The runtime's part.
    uint8_t flags;
    uint32_t slot_count;
    XoScriptInstance* shared_instance; // not retained
    XoScriptModule* next_loaded;
    bool (*initialize)();
    void (*finalize)();
    const XoScriptShim* shims;
    uint32_t shim_count;
    XoArrayRef libraries; // foreign libraries by name
};
