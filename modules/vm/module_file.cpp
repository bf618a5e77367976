// Reading and writing module files through the foundation's pickle tables, the loaded-module
// list, and the reference counting of module objects.
#include "modules/vm/module_file.h"
#include "modules/vm/module_runtime_internal.h"

#include "foundation/io/pickle.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"

#include <cstddef>

namespace {

// --- the pickle tables ---------------------------------------------------------------------

#define XO_FIELD(kind, type, field)                                                                          \
    {                                                                                                        \
        kind, #field, offsetof(type, field), 0, {                                                            \
            nullptr                                                                                          \
        }                                                                                                    \
    }
// The pointer and its count member are described together, so a count such as value_count gets no
// entry of its own in a table; listing it separately would describe it twice.
#define XO_ARRAY(kind, type, field, count)                                                                   \
    {                                                                                                        \
        kind, #field, offsetof(type, field), offsetof(type, count), {                                        \
            nullptr                                                                                          \
        }                                                                                                    \
    }
// XoPickleInfo carries a size and a table pointer but no number of entries, so this entry is the
// sole mark of where a table stops. A table without it would be read past its end.
#define XO_END                                                                                               \
    {                                                                                                        \
        kXoPickleFieldKindEnd, nullptr, 0, 0, {                                                              \
            nullptr                                                                                          \
        }                                                                                                    \
    }

// The initializer leaves the trailing table pointer null, so the variant table is assigned by name
// afterwards. The macros above can't do this, which is why such arrays go through a function.
XoPickleField VariantField(const char* name, size_t offset, size_t count_offset,
                           const XoPickleVariant* variant) {
    XoPickleField field{kXoPickleFieldKindVariantArray, name, offset, count_offset, {nullptr}};
    field.variant = variant;
    return field;
}

// Counterpart of VariantField for arrays whose elements share one layout. The element info
// supplies both the size of an element and its field table.
XoPickleField RecordField(const char* name, size_t offset, size_t count_offset, const XoPickleInfo* info) {
    XoPickleField field{kXoPickleFieldKindRecordArray, name, offset, count_offset, {nullptr}};
    field.element = info;
    return field;
}

// The dependency's instance pointer is left out on purpose of the format: it exists only at run
// time, and LinkDependency fills it.
const XoPickleField kDependencyFields[] = {
    XO_FIELD(kXoPickleFieldKindName, XoScriptDependency, name),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptDependency, version),
    XO_END,
};
const XoPickleInfo kDependencyInfo = {sizeof(XoScriptDependency), kDependencyFields};

// The index is zero-based into the module's definitions. Code that follows it compares it with
// definition_count first, because nothing in this table limits its range.
const XoPickleField kExportedFields[] = {
    XO_FIELD(kXoPickleFieldKindName, XoScriptExportedDefinition, name),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptExportedDefinition, index),
    XO_END,
};
const XoPickleInfo kExportedInfo = {sizeof(XoScriptExportedDefinition), kExportedFields};

// Here module is an index into the dependencies of the importing module, and kind is what the
// importer expects to find. The resolved module and definition are run-time members that linking
// sets.
const XoPickleField kImportedFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptImportedDefinition, module),
    XO_FIELD(kXoPickleFieldKindEnum, XoScriptImportedDefinition, kind),
    XO_FIELD(kXoPickleFieldKindName, XoScriptImportedDefinition, name),
    XO_END,
};
const XoPickleInfo kImportedInfo = {sizeof(XoScriptImportedDefinition), kImportedFields};

const XoPickleField kPositionFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptPosition, address),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptPosition, file),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptPosition, line),
    XO_END,
};
const XoPickleInfo kPositionInfo = {sizeof(XoScriptPosition), kPositionFields};

// Types.
const XoPickleField kDefinedTypeFields[] = {XO_FIELD(kXoPickleFieldKindUInt32, XoScriptDefinedType, index),
                                            XO_END};
// The index of a defined type leads into the module's definitions, not into its types.
// BuildDefinedType follows it from there to a type entry or to an import.
const XoPickleInfo kDefinedTypeInfo = {sizeof(XoScriptDefinedType), kDefinedTypeFields};
const XoPickleField kForeignTypeFields[] = {XO_FIELD(kXoPickleFieldKindString, XoScriptForeignType, binding),
                                            XO_END};
// Only the binding text is stored; it is turned into a type info when the types are built.
const XoPickleInfo kForeignTypeInfo = {sizeof(XoScriptForeignType), kForeignTypeFields};
const XoPickleField kOptionalTypeFields[] = {XO_FIELD(kXoPickleFieldKindUInt32, XoScriptOptionalType, type),
                                             XO_END};
// The type index must be lower than the position of the optional entry itself, which BuildTypes
// checks before it reads the base.
const XoPickleInfo kOptionalTypeInfo = {sizeof(XoScriptOptionalType), kOptionalTypeFields};

const XoPickleField kParameterFields[] = {
    XO_FIELD(kXoPickleFieldKindEnum, XoScriptHandlerTypeParameter, mode),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptHandlerTypeParameter, type),
    XO_END,
};
const XoPickleInfo kParameterInfo = {sizeof(XoScriptHandlerTypeParameter), kParameterFields};
// The names have a count of their own, separate from the parameters. A type may therefore carry
// fewer names than parameters, and readers compare with parameter_name_count before they take a
// name.
const XoPickleField kHandlerTypeFields[] = {
    RecordField("parameters", offsetof(XoScriptHandlerType, parameters),
                offsetof(XoScriptHandlerType, parameter_count), &kParameterInfo),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptHandlerType, return_type),
    XO_ARRAY(kXoPickleFieldKindNameArray, XoScriptHandlerType, parameter_names, parameter_name_count),
    XO_END,
};
const XoPickleInfo kHandlerTypeInfo = {sizeof(XoScriptHandlerType), kHandlerTypeFields};

const XoPickleField kRecordFieldFields[] = {
    XO_FIELD(kXoPickleFieldKindName, XoScriptRecordTypeField, name),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptRecordTypeField, type),
    XO_END,
};
const XoPickleInfo kRecordFieldInfo = {sizeof(XoScriptRecordTypeField), kRecordFieldFields};
const XoPickleField kRecordTypeFields[] = {
    RecordField("fields", offsetof(XoScriptRecordType, fields), offsetof(XoScriptRecordType, field_count),
                &kRecordFieldInfo),
    XO_END,
};
const XoPickleInfo kRecordTypeInfo = {sizeof(XoScriptRecordType), kRecordTypeFields};

// Handler and foreign handler types share one layout and differ only in kind, so both rows point
// to the same info. The last row ends the list, which has no stored length.
const XoPickleVariantCase kTypeCases[] = {
    {kXoScriptTypeKindDefined, &kDefinedTypeInfo},
    {kXoScriptTypeKindForeign, &kForeignTypeInfo},
    {kXoScriptTypeKindOptional, &kOptionalTypeInfo},
    {kXoScriptTypeKindHandler, &kHandlerTypeInfo},
    {kXoScriptTypeKindRecord, &kRecordTypeInfo},
    {kXoScriptTypeKindForeignHandler, &kHandlerTypeInfo},
    {kXoPickleVariantCaseEnd, nullptr},
};
// The kind is found through this offset and not through the tables of the single cases, none of
// which lists it. The typeinfo member is missing from them too, since BuildTypes creates it at
// link time.
const XoPickleVariant kTypeVariant = {offsetof(XoScriptType, kind), kTypeCases};

// Definitions.
const XoPickleField kExternalFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptExternalDefinition, index), XO_END};
// This index selects an entry of imported_definitions; Resolve uses it to get from the external
// definition to the real one.
const XoPickleInfo kExternalInfo = {sizeof(XoScriptExternalDefinition), kExternalFields};
const XoPickleField kTypeDefinitionFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptTypeDefinition, type), XO_END};
const XoPickleInfo kTypeDefinitionInfo = {sizeof(XoScriptTypeDefinition), kTypeDefinitionFields};
const XoPickleField kConstantFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptConstantDefinition, value), XO_END};
// The value is an index into the module's values array, not the constant itself.
const XoPickleInfo kConstantInfo = {sizeof(XoScriptConstantDefinition), kConstantFields};
// Only the type is stored. The slot_index that instances use to find the variable's value is not
// part of the record and has to be assigned before an instance is created.
const XoPickleField kVariableFields[] = {XO_FIELD(kXoPickleFieldKindUInt32, XoScriptVariableDefinition, type),
                                         XO_END};
const XoPickleInfo kVariableInfo = {sizeof(XoScriptVariableDefinition), kVariableFields};
// The type index leads to an entry of the types array that has to be a handler type, because users
// cast it to XoScriptHandlerType without looking at its kind. Local names are counted apart from
// local types, like parameter names.
const XoPickleField kHandlerFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptHandlerDefinition, type),
    XO_ARRAY(kXoPickleFieldKindUInt32Array, XoScriptHandlerDefinition, local_types, local_type_count),
    XO_ARRAY(kXoPickleFieldKindNameArray, XoScriptHandlerDefinition, local_names, local_name_count),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptHandlerDefinition, start_address),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptHandlerDefinition, finish_address),
    XO_FIELD(kXoPickleFieldKindEnum, XoScriptHandlerDefinition, attributes),
    XO_END,
};
const XoPickleInfo kHandlerInfo = {sizeof(XoScriptHandlerDefinition), kHandlerFields};
const XoPickleField kForeignHandlerFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptForeignHandlerDefinition, type),
    XO_FIELD(kXoPickleFieldKindString, XoScriptForeignHandlerDefinition, binding),
    XO_END,
};
const XoPickleInfo kForeignHandlerInfo = {sizeof(XoScriptForeignHandlerDefinition), kForeignHandlerFields};
// Both members hold a definition index plus one, and 0 means there is no such accessor. A getter
// of 1 is definitions[0], and a getter of 4 is definitions[3].
const XoPickleField kPropertyFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptPropertyDefinition, getter),
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptPropertyDefinition, setter),
    XO_END,
};
const XoPickleInfo kPropertyInfo = {sizeof(XoScriptPropertyDefinition), kPropertyFields};
const XoPickleField kEventFields[] = {XO_FIELD(kXoPickleFieldKindUInt32, XoScriptEventDefinition, type),
                                      XO_END};
const XoPickleInfo kEventInfo = {sizeof(XoScriptEventDefinition), kEventFields};
const XoPickleField kSyntaxMethodFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptSyntaxMethod, handler),
    XO_ARRAY(kXoPickleFieldKindUInt32Array, XoScriptSyntaxMethod, arguments, argument_count),
    XO_END,
};
const XoPickleInfo kSyntaxMethodInfo = {sizeof(XoScriptSyntaxMethod), kSyntaxMethodFields};
// Two levels of arrays: each method is a record that has its own counted argument array.
const XoPickleField kSyntaxFields[] = {
    XO_FIELD(kXoPickleFieldKindUInt32, XoScriptSyntaxDefinition, variable_count),
    RecordField("methods", offsetof(XoScriptSyntaxDefinition, methods),
                offsetof(XoScriptSyntaxDefinition, method_count), &kSyntaxMethodInfo),
    XO_END,
};
const XoPickleInfo kSyntaxInfo = {sizeof(XoScriptSyntaxDefinition), kSyntaxFields};
const XoPickleField kGroupFields[] = {
    XO_ARRAY(kXoPickleFieldKindUInt32Array, XoScriptDefinitionGroupDefinition, handlers, handler_count),
    XO_END,
};
const XoPickleInfo kGroupInfo = {sizeof(XoScriptDefinitionGroupDefinition), kGroupFields};

// A new definition kind needs a row here to be read and written, and also a name in
// XoScriptDefinitionKindName, which otherwise reports it as "unknown".
const XoPickleVariantCase kDefinitionCases[] = {
    {kXoScriptDefinitionKindExternal, &kExternalInfo},
    {kXoScriptDefinitionKindType, &kTypeDefinitionInfo},
    {kXoScriptDefinitionKindConstant, &kConstantInfo},
    {kXoScriptDefinitionKindVariable, &kVariableInfo},
    {kXoScriptDefinitionKindHandler, &kHandlerInfo},
    {kXoScriptDefinitionKindForeignHandler, &kForeignHandlerInfo},
    {kXoScriptDefinitionKindProperty, &kPropertyInfo},
    {kXoScriptDefinitionKindEvent, &kEventInfo},
    {kXoScriptDefinitionKindSyntax, &kSyntaxInfo},
    {kXoScriptDefinitionKindDefinitionGroup, &kGroupInfo},
    {kXoPickleVariantCaseEnd, nullptr},
};
const XoPickleVariant kDefinitionVariant = {offsetof(XoScriptDefinition, kind), kDefinitionCases};

// The module record, read into the module object itself.
const XoPickleField kModuleFields[] = {
    XO_FIELD(kXoPickleFieldKindEnum, XoScriptModule, module_kind),
    XO_FIELD(kXoPickleFieldKindName, XoScriptModule, name),
    RecordField("dependencies", offsetof(XoScriptModule, dependencies),
                offsetof(XoScriptModule, dependency_count), &kDependencyInfo),
    XO_ARRAY(kXoPickleFieldKindValueArray, XoScriptModule, values, value_count),
    VariantField("types", offsetof(XoScriptModule, types), offsetof(XoScriptModule, type_count),
                 &kTypeVariant),
    RecordField("exported_definitions", offsetof(XoScriptModule, exported_definitions),
                offsetof(XoScriptModule, exported_definition_count), &kExportedInfo),
    RecordField("imported_definitions", offsetof(XoScriptModule, imported_definitions),
                offsetof(XoScriptModule, imported_definition_count), &kImportedInfo),
    VariantField("definitions", offsetof(XoScriptModule, definitions),
                 offsetof(XoScriptModule, definition_count), &kDefinitionVariant),
    XO_ARRAY(kXoPickleFieldKindBytes, XoScriptModule, bytecode, bytecode_size),
    XO_ARRAY(kXoPickleFieldKindNameArray, XoScriptModule, definition_names, definition_name_count),
    XO_ARRAY(kXoPickleFieldKindNameArray, XoScriptModule, source_files, source_file_count),
    RecordField("positions", offsetof(XoScriptModule, positions), offsetof(XoScriptModule, position_count),
                &kPositionInfo),
    XO_END,
};
// The size covers the whole module object, although the table names only the stored part of it.
// Members outside the table, such as references, flags and next_loaded, keep what
// XoScriptCreateEmptyModule gave them.
const XoPickleInfo kModuleInfo = {sizeof(XoScriptModule), kModuleFields};

#undef XO_FIELD
#undef XO_ARRAY
#undef XO_END

// --- the loaded-module list ------------------------------------------------------------------

XoScriptModule* s_loaded = nullptr;

// Walks the links rather than the modules, so removing the head and removing a later module are
// the same assignment. A module that was never listed, such as one from XoScriptReadModuleRecord,
// is not found and nothing changes.
void Unlink(XoScriptModule* module) {
    for (XoScriptModule** link = &s_loaded; *link != nullptr; link = &(*link)->next_loaded)
        if (*link == module) {
            *link = module->next_loaded;
            module->next_loaded = nullptr;
            return;
        }
}

// Hands on the result of the raise, so that a caller can raise and leave in one return statement.
bool Fail(const char* message) {
    return XoErrorThrowGeneric(XoSTR(message));
}

// The module object, or false: the header is checked first.
bool ReadHeaderAndRecord(XoStreamRef stream, XoScriptModule*& r_module) {
    uint8_t header[4];
    if (!XoStreamRead(stream, header, 4)) {
        // An error the stream has already raised says more than the general message, so it is kept
        // and the general one is used only when none is pending.
        if (!XoErrorIsPending()) Fail("error reading module");
        return false;
    }
    if (header[0] != 'T' || header[1] != 'v') return Fail("not a module");
    // Both version bytes must match exactly: 2,0 is accepted, while 2,1 and 3,0 are refused before
    // any of the record is read.
    if (header[2] != 2 || header[3] != 0) return Fail("module format not supported");
    XoScriptModule* module = nullptr;
    if (!XoScriptCreateEmptyModule(module)) return false;
    if (!XoPickleRead(stream, &kModuleInfo, module)) {
        XoMemoryDelete(module);
        if (!XoErrorIsPending()) Fail("error reading module");
        return false;
    }
    // The out parameter is written on success only, so a caller's pointer keeps its old value on
    // each failure above.
    r_module = module;
    return true;
}

} // namespace

// Used for the expected and actual kinds in link messages. Index 5 and index 6 both read
// "handler", so such a message does not tell the two apart. There are eleven names, so a kind of
// 11 or more gives "unknown".
const char* XoScriptDefinitionKindName(uint32_t kind) {
    static const char* const kNames[] = {"unknown", "external", "type",  "constant", "variable", "handler",
                                         "handler", "property", "event", "syntax",   "group"};
    return kind < sizeof(kNames) / sizeof(kNames[0]) ? kNames[kind] : "unknown";
}

// Just the reference count and the object kind are set here. That every other field starts empty
// depends on the memory XoMemoryNew returns, and the list link and the flags are relied on to
// start that way.
bool XoScriptCreateEmptyModule(XoScriptModule*& r_module) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoScriptModule), block)) return false;
    XoScriptModule* module = static_cast<XoScriptModule*>(block);
    module->references = 1;
    module->object_kind = kXoScriptObjectKindModule;
    r_module = module;
    return true;
}

// The module does not enter the loaded list, so lookups by name can't find it and its name may
// equal that of a loaded module.
bool XoScriptReadModuleRecord(XoStreamRef stream, XoScriptModule*& r_module) {
    return ReadHeaderAndRecord(stream, r_module);
}

bool XoScriptReadModule(XoStreamRef stream, XoScriptModule*& r_module) {
    XoScriptModule* module = nullptr;
    if (!ReadHeaderAndRecord(stream, module)) return false;
    XoScriptModule* existing = nullptr;
    // The name is known only after the record has been read, so the duplicate check has to come
    // this late. It ignores case: with "Shapes" loaded, a module named "shapes" is refused.
    if (XoScriptLookupModule(module->name, existing)) {
        // The new module was neither linked nor listed, so freeing its fields and then its block
        // is enough.
        XoScriptReleaseModuleRecord(module);
        XoMemoryDelete(module);
        return Fail("module already loaded");
    }
    // New modules go to the front, so walking the list meets the latest one first. The list takes
    // no reference of its own: the one reference belongs to the caller, and the module leaves the
    // list when its last reference goes.
    module->next_loaded = s_loaded;
    s_loaded = module;
    r_module = module;
    return true;
}

// Reading comes before the check for remaining bytes, so at least one module is required and an
// empty stream is a failure, not an empty result.
bool XoScriptCreateModulesFromStream(XoStreamRef stream, XoScriptModule**& r_modules, uint32_t& r_count) {
    r_modules = nullptr;
    r_count = 0;
    for (;;) {
        XoScriptModule* module = nullptr;
        if (!XoScriptReadModule(stream, module)) return false;
        // The array is grown through copies, and r_modules and r_count change only after that has
        // worked. They therefore describe a valid array at each return. With two modules read, the
        // array grows to three and the new one goes to index 2.
        void* array = r_modules;
        uint32_t count = r_count;
        if (!XoMemoryResizeArray(count + 1, sizeof(XoScriptModule*), array, count)) {
            // This module is not in the array yet, so the caller could not release it. The earlier
            // ones are left for the caller.
            XoScriptReleaseModule(module);
            return false;
        }
        r_modules = static_cast<XoScriptModule**>(array);
        r_modules[r_count++] = module;
        uint32_t available = 0;
        // A failure at this point leaves the module just read in the array, already counted.
        if (!XoStreamGetAvailableForRead(stream, available)) return false;
        if (available == 0) return true;
    }
}

// The results are reset inside XoScriptCreateModulesFromStream. If the memory stream can't be
// created they are not touched, so callers should pass in null and 0.
bool XoScriptCreateModulesFromData(XoDataRef data, XoScriptModule**& r_modules, uint32_t& r_count) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), stream)) return false;
    bool ok = XoScriptCreateModulesFromStream(stream, r_modules, r_count);
    XoValueRelease(stream);
    return ok;
}

// Bytes that follow the first module are ignored, without an error.
bool XoScriptCreateModuleFromData(XoDataRef data, XoScriptModule*& r_module) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryInputStreamCreate(XoDataGetBytePtr(data), XoDataGetLength(data), stream)) return false;
    bool ok = XoScriptReadModule(stream, r_module);
    XoValueRelease(stream);
    return ok;
}

// Gives up one reference for each entry, so a module that is retained elsewhere outlives the
// array.
void XoScriptReleaseModuleArray(XoScriptModule** modules, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        XoScriptReleaseModule(modules[i]);
    XoMemoryDeleteArray(modules);
}

// What this writes cannot be read back by XoScriptReadModule, which insists on the four header
// bytes first.
bool XoScriptWriteModule(XoStreamRef stream, const XoScriptModule* module) {
    return XoPickleWrite(stream, &kModuleInfo, module);
}

// The bytes must stay equal to those ReadHeaderAndRecord tests. If writing them fails, the record
// is not attempted.
bool XoScriptWriteModuleFile(XoStreamRef stream, const XoScriptModule* module) {
    static const uint8_t kHeader[4] = {'T', 'v', 2, 0};
    return XoStreamWrite(stream, kHeader, 4) && XoScriptWriteModule(stream, module);
}

// Frees the arrays that hold the types, definitions and dependencies, but not the run-time values
// stored in them. Those have to be released before, as XoScriptReleaseModule does.
void XoScriptReleaseModuleRecord(XoScriptModule* module) {
    XoPickleRelease(&kModuleInfo, module);
}

XoScriptModule* XoScriptRetainModule(XoScriptModule* module) {
    ++module->references;
    return module;
}

void XoScriptReleaseModule(XoScriptModule* module) {
    if (module == nullptr) return;
    if (--module->references != 0) return;
    // The order matters. Releasing the run-time part walks the dependencies, types and
    // definitions, which the record release frees. Unlinking comes before the block is deleted, or
    // the loaded list would keep a pointer to freed memory.
    XoScriptModuleReleaseRuntime(module);
    Unlink(module);
    XoScriptReleaseModuleRecord(module);
    XoMemoryDelete(module);
}

uint32_t XoScriptGetModuleRetainCount(const XoScriptModule* module) {
    return module->references;
}

// Adds no reference and leaves r_module alone when there is no match. Since XoScriptReadModule
// refuses a name that is already listed, an older module is not hidden behind a newer one.
bool XoScriptLookupModule(XoNameRef name, XoScriptModule*& r_module) {
    for (XoScriptModule* module = s_loaded; module != nullptr; module = module->next_loaded)
        if (XoNameIsEqualToCaseless(module->name, name)) {
            r_module = module;
            return true;
        }
    return false;
}

// The head is the module loaded last, or null when none is loaded. Callers go on through
// next_loaded and hold no reference while they do.
XoScriptModule* XoScriptFirstLoadedModule() {
    return s_loaded;
}
