// Start-up and shutdown of the VM, the builtin modules, linking, instances and the operations on
// exported definitions.
#include "modules/vm/module_link.h"
#include "modules/vm/bytecode.h"
#include "modules/vm/foreign_handlers.h"
#include "modules/vm/module_execute.h"
#include "modules/vm/module_file.h"
#include "modules/vm/module_runtime_internal.h"
#include "modules/vm/runtime_errors.h"

#include "foundation/io/handler_value.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Head of the builtin records, latest registration first; null until the first one is registered.
XoScriptBuiltinModuleInfo* s_builtins = nullptr;
// The library made from an address inside the running program. It stays null when start-up could
// not create it, so users have to allow for that.
XoCustomValueRef s_program_library = nullptr;
// Borrowed: setting it takes no reference, so whoever sets it must replace it before that module
// is destroyed.
XoScriptModule* s_current = nullptr;
XoScriptWidgetBeforeCallback s_widget_before = nullptr;
XoScriptWidgetAfterCallback s_widget_after = nullptr;

// The last builtin record's `next` is this marker, so that every registered record has a next
// word that is not zero.
XoScriptBuiltinModuleInfo s_end_of_builtins{};

// An unchecked cast, so the caller must have compared the definition's kind with T beforehand, or
// know it from a lookup by kind.
template <typename T> T* As(XoScriptDefinition* definition) {
    return reinterpret_cast<T*>(definition);
}
template <typename T> const T* As(const XoScriptDefinition* definition) {
    return reinterpret_cast<const T*>(definition);
}

// Messages name their parts in %{...}, so a caller passes only what its text mentions and leaves
// the rest null. The "not found" text, for example, uses name, dependency and definition, but not
// expected or actual.
bool LinkFailure(const char* message, const XoScriptModule* module, XoNameRef dependency,
                 XoNameRef definition = nullptr, const char* expected = nullptr,
                 const char* actual = nullptr) {
    // Keys and values alternate here; the closing null stands where the next key would be and ends
    // the list.
    return XoErrorThrowGenericWithMessage(XoSTR(message), "name", module->name, "dependency", dependency,
                                          "definition", definition, "expected",
                                          expected != nullptr ? XoSTR(expected) : nullptr, "actual",
                                          actual != nullptr ? XoSTR(actual) : nullptr, nullptr);
}

// Follows an external definition to what its import was resolved to.
const XoScriptDefinition* Resolve(const XoScriptModule* module, const XoScriptDefinition* definition,
                                  const XoScriptModule** r_module = nullptr) {
    // One step is enough. LinkDependency stores the result of this function, so an import already
    // points to the final definition: if A imports from B what B imports from C, A's entry names
    // C's definition and C as the owner.
    if (definition->kind == kXoScriptDefinitionKindExternal) {
        const XoScriptImportedDefinition& import =
            module->imported_definitions[As<XoScriptExternalDefinition>(definition)->index];
        if (r_module != nullptr) *r_module = import.resolved_module;
        // Null as long as the import has not been linked, so callers that may run on a broken
        // module check for it.
        return import.resolved_definition;
    }
    if (r_module != nullptr) *r_module = module;
    return definition;
}

// Handles one dependency completely: find the module, make it usable, resolve the imports that
// come from it, and take an instance. The later steps need the earlier ones, and the first failure
// leaves the rest undone.
bool LinkDependency(XoScriptModule* module, uint32_t index) {
    XoScriptDependency& dependency = module->dependencies[index];
    XoScriptModule* target = nullptr;
    if (!XoScriptLookupModule(dependency.name, target))
        return LinkFailure("%{name} not usable - dependent module not found %{dependency}", module,
                           dependency.name);
    if (XoScriptIsModuleAWidget(target))
        return LinkFailure("%{name} not usable - depends on widget module %{dependency}", module,
                           dependency.name);
    // Recurses into the target's own dependencies. This must come before the imports are resolved,
    // since a re-exported definition can be followed only when the target's imports are resolved,
    // and an instance is created only for a usable module.
    if (!XoScriptEnsureModuleUsable(target)) return false;
    for (uint32_t i = 0; i < module->imported_definition_count; ++i) {
        XoScriptImportedDefinition& import = module->imported_definitions[i];
        // The module has one import list for all its dependencies, so each call picks the entries
        // that carry its index.
        if (import.module != index) continue;
        XoScriptDefinition* found = nullptr;
        // Kind 0 accepts whatever is exported under the name. A wrong kind then gets the message
        // that names both kinds, instead of being reported as not found.
        if (!XoScriptLookupExportedDefinition(target, import.name, 0, found))
            return LinkFailure("%{name} not usable - %{dependency}.%{definition} not found", module,
                               dependency.name, import.name);
        const XoScriptModule* owner = target;
        const XoScriptDefinition* resolved = Resolve(target, found, &owner);
        uint32_t kind = resolved->kind;
        // An import declared as a handler may turn out to be a foreign handler. The reverse is
        // refused, as is any other difference of kind.
        bool fits = kind == import.kind || (import.kind == kXoScriptDefinitionKindHandler &&
                                            kind == kXoScriptDefinitionKindForeignHandler);
        if (!fits)
            return LinkFailure(
                "%{name} not usable - %{dependency}.%{definition} expected to be %{expected}, but is "
                "%{actual}",
                module, dependency.name, import.name, XoScriptDefinitionKindName(import.kind),
                XoScriptDefinitionKindName(kind));
        import.resolved_module = const_cast<XoScriptModule*>(owner);
        import.resolved_definition = const_cast<XoScriptDefinition*>(resolved);
    }
    // An instance from an earlier attempt that failed at a later step is kept, so a retry does not
    // take a second reference. Widgets were refused above, so this is the target's shared
    // instance.
    if (dependency.instance == nullptr) {
        XoScriptInstance* instance = nullptr;
        if (!XoScriptCreateModuleInstance(target, instance)) return false;
        dependency.instance = instance;
    }
    return true;
}

// The exported name of definition `index`, or null.
XoNameRef ExportedNameOf(const XoScriptModule* module, uint32_t index) {
    // If a definition is exported under several names, the first entry decides the name its type
    // gets.
    for (uint32_t i = 0; i < module->exported_definition_count; ++i)
        if (module->exported_definitions[i].index == index) return module->exported_definitions[i].name;
    return nullptr;
}

// Types of these three sorts are wrapped in an alias by BuildDefinedType instead of being bound to
// a named type.
bool IsAliasNamedOrOptional(XoTypeInfoRef type) {
    return XoTypeInfoIsAlias(type) || XoTypeInfoIsNamed(type) || XoTypeInfoIsOptional(type);
}

// The type info of entry `index`; entries only refer to entries before them. False without a
// message of its own for a reference that breaks that rule or names the wrong kind.
bool BuildDefinedType(XoScriptModule* module, uint32_t entry, const XoScriptDefinedType* type,
                      XoTypeInfoRef& r_type) {
    if (type->index >= module->definition_count) return false;
    const XoScriptDefinition* definition = module->definitions[type->index];
    if (definition->kind == kXoScriptDefinitionKindExternal) {
        // Types are built before the bytecode is validated, so the import index is checked here;
        // Resolve uses it without a check.
        if (As<XoScriptExternalDefinition>(definition)->index >= module->imported_definition_count)
            return false;
        const XoScriptModule* owner = nullptr;
        const XoScriptDefinition* resolved = Resolve(module, definition, &owner);
        if (resolved == nullptr || resolved->kind != kXoScriptDefinitionKindType) return false;
        // The owning module was made usable before this one's types are built, so the type info
        // normally exists already. The null test covers an owner whose entry has none.
        XoTypeInfoRef target = owner->types[As<XoScriptTypeDefinition>(resolved)->type]->typeinfo;
        if (target == nullptr) return false;
        r_type = XoValueRetainAs(target);
        return true;
    }
    if (definition->kind != kXoScriptDefinitionKindType) return false;
    uint32_t target_index = As<XoScriptTypeDefinition>(definition)->type;
    // Entry 3 may refer to types 0 to 2 only. Later entries have no type info yet, and the rule
    // also keeps a type from being defined through itself.
    if (target_index >= entry) return false;
    XoTypeInfoRef target = module->types[target_index]->typeinfo;
    XoNameRef exported = ExportedNameOf(module, type->index);
    // A type that isn't exported has no public name, so it becomes a plain alias of its target.
    if (exported == nullptr) return XoAliasTypeInfoCreate(XoNAME(""), target, r_type);
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> name;
    // The public name joins module and export with a dot: a module shapes that exports Point gives
    // "shapes.Point".
    if (!XoStringFormat(text.out(), "%@.%@", module->name, exported) || !XoNameCreate(text.get(), name.out()))
        return false;
    if (IsAliasNamedOrOptional(target)) return XoAliasTypeInfoCreate(name.get(), target, r_type);
    XoAutoRef<XoTypeInfo> named;
    if (!XoNamedTypeInfoCreate(name.get(), named.out())) return false;
    // The named type info may come back already bound, for instance when these types are built a
    // second time. A binding to the same target is kept; a binding to another one is removed
    // first, so that the bind below can be made.
    if (XoNamedTypeInfoIsBound(named.get()) && XoNamedTypeInfoGetBoundTypeInfo(named.get()) != target)
        XoNamedTypeInfoUnbind(named.get());
    if (!XoNamedTypeInfoIsBound(named.get()) && !XoNamedTypeInfoBind(named.get(), target)) return false;
    r_type = named.take();
    return true;
}

// Builds the type info for both handler kinds. The parameter array is temporary and borrows the
// type infos of earlier entries, so only the array itself is freed at the end.
bool BuildHandlerType(XoScriptModule* module, uint32_t entry, const XoScriptHandlerType* type,
                      XoTypeInfoRef& r_type) {
    if (type->return_type >= entry) return false;
    XoHandlerTypeFieldInfo* parameters = nullptr;
    // Without parameters nothing is allocated and the pointer stays null, with a count of 0 beside
    // it.
    if (type->parameter_count > 0 && !XoMemoryNewTyped(type->parameter_count, parameters)) return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < type->parameter_count; ++i) {
        // The index must be checked before the next line uses it: later entries have no type info
        // yet, and larger values lie outside the array.
        ok = type->parameters[i].type < entry;
        if (!ok) break;
        parameters[i].type = module->types[type->parameters[i].type]->typeinfo;
        uint32_t mode = type->parameters[i].mode;
        // A mode beyond the last known one is taken as an in parameter rather than refused.
        parameters[i].mode = mode <= kXoHandlerTypeFieldModeVariadic ? XoHandlerTypeFieldMode(mode)
                                                                     : kXoHandlerTypeFieldModeIn;
    }
    // Runs even when the loop has failed, but the index was compared with entry at the top, so it
    // is in range.
    XoTypeInfoRef return_type = module->types[type->return_type]->typeinfo;
    ok = ok && (type->kind == kXoScriptTypeKindHandler
                    ? XoHandlerTypeInfoCreate(parameters, int32_t(type->parameter_count), return_type, r_type)
                    : XoForeignHandlerTypeInfoCreate(parameters, int32_t(type->parameter_count), return_type,
                                                     r_type));
    XoMemoryDelete(parameters);
    return ok;
}

// Works like BuildHandlerType, with field names added. As each field type must come before the
// record's own entry, a record can't contain itself directly.
bool BuildRecordType(XoScriptModule* module, uint32_t entry, const XoScriptRecordType* type,
                     XoTypeInfoRef& r_type) {
    XoRecordTypeFieldInfo* fields = nullptr;
    if (type->field_count > 0 && !XoMemoryNewTyped(type->field_count, fields)) return false;
    bool ok = true;
    for (uint32_t i = 0; ok && i < type->field_count; ++i) {
        ok = type->fields[i].type < entry;
        if (!ok) break;
        fields[i].name = type->fields[i].name;
        fields[i].type = module->types[type->fields[i].type]->typeinfo;
    }
    ok = ok && XoRecordTypeInfoCreate(fields, int32_t(type->field_count), r_type);
    XoMemoryDelete(fields);
    return ok;
}

// Goes through the entries in order and stores each result at once, because the entries that
// follow look up their parts by index. This is what the "lower index" checks in the helpers depend
// on.
bool BuildTypes(XoScriptModule* module) {
    for (uint32_t i = 0; i < module->type_count; ++i) {
        XoScriptType* type = module->types[i];
        XoTypeInfoRef built = nullptr;
        bool ok = false;
        switch (type->kind) {
        case kXoScriptTypeKindDefined:
            ok = BuildDefinedType(module, i, reinterpret_cast<XoScriptDefinedType*>(type), built);
            break;
        case kXoScriptTypeKindForeign:
            ok = XoScriptResolveForeignType(module, reinterpret_cast<XoScriptForeignType*>(type)->binding,
                                            built);
            break;
        case kXoScriptTypeKindOptional: {
            uint32_t base = reinterpret_cast<XoScriptOptionalType*>(type)->type;
            ok = base < i && XoOptionalTypeInfoCreate(module->types[base]->typeinfo, built);
            break;
        }
        case kXoScriptTypeKindRecord:
            ok = BuildRecordType(module, i, reinterpret_cast<XoScriptRecordType*>(type), built);
            break;
        // Handler and foreign handler types both arrive here, as the other four kinds that can be
        // read from a file have cases above. BuildHandlerType looks at the kind again to choose
        // between them.
        default:
            ok = BuildHandlerType(module, i, reinterpret_cast<XoScriptHandlerType*>(type), built);
            break;
        }
        // The entries built so far keep their type infos; a retry or XoScriptModuleReleaseRuntime
        // releases them.
        if (!ok) return false;
        // Null on the first attempt. After a link that failed later on, it holds the type info of
        // that attempt, which is replaced here.
        XoValueRelease(type->typeinfo);
        type->typeinfo = built;
    }
    return true;
}

// The embedded bytes have the same form as a module file, header included, and go through the same
// reader, so a builtin also joins the loaded list. The record keeps the single reference until
// XoScriptModulesFinalize.
bool CallbackLoadBuiltin(XoScriptBuiltinModuleInfo* info) {
    XoStreamRef stream = nullptr;
    if (!XoMemoryInputStreamCreate(info->bytes, info->size, stream)) return false;
    XoScriptModule* module = nullptr;
    bool ok = XoScriptReadModule(stream, module);
    XoValueRelease(stream);
    if (!ok) return false;
    // The hooks and shims must be in place before the module is linked, because
    // XoScriptEnsureModuleUsable calls initialize.
    module->initialize = info->initialize;
    module->finalize = info->finalize;
    module->shims = info->shims;
    module->shim_count = info->shim_count;
    info->module = module;
    return true;
}

// What a handler value needs to run: the definition and the instance to run it on. The instance is
// borrowed and set to null when it is destroyed, so each callback that uses it tests it first.
struct HandlerContext {
    XoScriptInstance* instance;
    const XoScriptDefinition* definition;
};

// Runs when the last reference is gone. The module is released at the very end, because the
// instance's reference may be the last one and the definitions live in the module.
void DestroyInstance(XoScriptInstance* instance) {
    for (uint32_t i = 0; i < instance->slot_count; ++i)
        XoValueRelease(instance->slots[i]);
    XoMemoryDelete(instance->slots);
    for (uint32_t i = 0; i < instance->handler_count; ++i) {
        // A handler value that outlives its instance no longer reaches it.
        XoHandlerRef handler = instance->handlers[i].handler;
        static_cast<HandlerContext*>(XoHandlerGetContext(handler))->instance = nullptr;
        XoValueRelease(handler);
    }
    XoMemoryDelete(instance->handlers);
    // Saved because the instance is deleted before the module is released.
    XoScriptModule* module = instance->module;
    // Shared instances are borrowed by the module, so the pointer has to be cleared here. The next
    // XoScriptCreateModuleInstance then builds a new one instead of retaining freed memory.
    if (module->shared_instance == instance) module->shared_instance = nullptr;
    XoMemoryDelete(instance);
    XoScriptReleaseModule(module);
}

// --- handler values ------------------------------------------------------------------------

void HandlerRelease(void* context) {
    // The cache that owns the value lives in the instance, which takes no reference for it.
    (void)context;
}

// Entry for calls made through a handler value. It starts a separate run of the interpreter for
// module handlers; a foreign handler has no bytecode to run, so it raises an error instead.
bool HandlerInvoke(void* context, XoValueRef* arguments, uint32_t argument_count, XoValueRef& r_result) {
    HandlerContext* handler = static_cast<HandlerContext*>(context);
    if (handler->instance == nullptr) return XoErrorThrowGeneric(XoSTR("handler's module instance is gone"));
    if (handler->definition->kind != kXoScriptDefinitionKindHandler)
        return XoErrorThrowGeneric(XoSTR("out-of-frame indirect foreign handler calls not yet supported"));
    return XoScriptExecuteHandler(handler->instance, handler->definition, arguments, argument_count,
                                  &r_result);
}

bool HandlerDescribe(void* context, XoStringRef& r_description) {
    HandlerContext* handler = static_cast<HandlerContext*>(context);
    // A value that has outlived its instance can't reach the module for a name, so it gets this
    // general text. Otherwise the result looks like "shapes.draw()".
    if (handler->instance == nullptr) return XoStringCopy(XoSTR("<handler>"), r_description);
    const XoScriptModule* module = handler->instance->module;
    return XoStringFormat(
        r_description, "%@.%@()", module->name,
        XoScriptDefinitionName(module, XoScriptDefinitionIndex(module, handler->definition)));
}

// The address of this table also serves as a mark: XoScriptHandlerValueIsModuleHandler recognises
// our handler values by it, so there must be just one such table.
const XoHandlerCallbacks kHandlerCallbacks = {sizeof(HandlerContext), HandlerRelease, HandlerInvoke,
                                              HandlerDescribe};

// --- interface text ------------------------------------------------------------------------

class InterfaceWriter {
  public:
    // Both pointers are borrowed and have to outlive the writer.
    InterfaceWriter(const XoScriptModule* module, XoStreamRef stream) : m_module(module), m_stream(stream) {}

    // Writes top to bottom and stops at the first line that fails, so a failed run can leave part
    // of the text in the stream. The dependency on __builtin__ gets no use line.
    bool run() {
        const XoScriptModule* module = m_module;
        if (!line(0, "import module %@", module->name)) return false;
        for (uint32_t i = 0; i < module->dependency_count; ++i)
            if (!XoNameIsEqualToCaseless(module->dependencies[i].name, XoNAME("__builtin__")) &&
                !line(1, "use %@", module->dependencies[i].name))
                return false;
        for (uint32_t i = 0; i < module->exported_definition_count; ++i)
            if (!exported(module->exported_definitions[i])) return false;
        return line(0, "end module");
    }

  private:
    // Formats one line, at most two values, and writes it as UTF-8 with a newline. Each output
    // line passes through here, so indentation is decided in this one place.
    bool line(uint32_t level, const char* format, XoValueRef first = nullptr, XoValueRef second = nullptr) {
        XoAutoRef<XoString> text;
        if (!XoStringFormat(text.out(), format, first, second)) return false;
        // Two spaces for each level: 0 is the module line, 1 an export, and a record field at
        // level 2 gets four spaces.
        std::string out(size_t(level) * 2, ' ');
        char* utf8 = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToUTF8(text.get(), utf8, count)) return false;
        out.append(utf8, count);
        // The converted text has been copied into out, so the buffer is freed before the write and
        // does not depend on its outcome.
        XoMemoryDeleteArray(utf8);
        out += '\n';
        return XoStreamWrite(m_stream, out.data(), uint32_t(out.size()));
    }

    // A type as it reads in an interface.
    bool typeText(uint32_t index, XoStringRef& r_text) {
        const XoScriptModule* module = m_module;
        // A type index outside the table is written as "nothing" and isn't an error.
        if (index >= module->type_count) return XoStringCopy(XoSTR("nothing"), r_text);
        const XoScriptType* type = module->types[index];
        switch (type->kind) {
        case kXoScriptTypeKindDefined: {
            uint32_t definition = reinterpret_cast<const XoScriptDefinedType*>(type)->index;
            // A defined type is written by the name of its definition and is not followed further.
            // A definition that reports its name as "undefined" reads "nothing".
            XoNameRef name = XoScriptDefinitionName(module, definition);
            if (XoNameIsEqualToCaseless(name, XoNAME("undefined")))
                return XoStringCopy(XoSTR("nothing"), r_text);
            return XoStringCopy(XoNameGetString(name), r_text);
        }
        case kXoScriptTypeKindOptional: {
            XoAutoRef<XoString> base;
            // Follows the base type recursively. For a module that has passed BuildTypes this
            // ends, as each base has a lower index than the optional type around it.
            return typeText(reinterpret_cast<const XoScriptOptionalType*>(type)->type, base.out()) &&
                   XoStringFormat(r_text, "optional %@", base.get());
        }
        case kXoScriptTypeKindHandler:
        case kXoScriptTypeKindForeignHandler:
            return signature(reinterpret_cast<const XoScriptHandlerType*>(type), r_text);
        // Record and foreign types have no short form when used inside another type, so they read
        // "nothing" here; exported() writes them out in full under their names.
        default:
            return XoStringCopy(XoSTR("nothing"), r_text);
        }
    }

    // Produces text such as "(in pCount as Integer, out rName as String) returns nothing". The
    // caller puts the handler's name directly in front, so the text starts with the bracket. It
    // calls typeText for each part, which can lead back here for a handler type used as a
    // parameter.
    bool signature(const XoScriptHandlerType* type, XoStringRef& r_text) {
        static const char* const kModes[] = {"in", "out", "inout"};
        XoAutoRef<XoString> text;
        if (!XoStringCreateMutable(0, text.out()) || !XoStringAppendNativeChar(text.get(), '(')) return false;
        for (uint32_t i = 0; i < type->parameter_count; ++i) {
            XoAutoRef<XoString> parameter_type;
            // There may be fewer names than parameters; the remaining ones are written with an
            // empty name.
            XoNameRef name = i < type->parameter_name_count ? type->parameter_names[i] : XoNAME("");
            // Modes 0, 1 and 2 have words of their own. Anything larger is written as "in".
            uint32_t mode = type->parameters[i].mode;
            if (!typeText(type->parameters[i].type, parameter_type.out()) ||
                (i > 0 && !XoStringAppendFormat(text.get(), ", ")) ||
                !XoStringAppendFormat(text.get(), "%s %@ as %@", mode < 3 ? kModes[mode] : "in", name,
                                      parameter_type.get()))
                return false;
        }
        XoAutoRef<XoString> returned;
        // The range test has to come first because IsNothing indexes the types directly.
        if (type->return_type < m_module->type_count && IsNothing(type->return_type)) {
            if (!XoStringAppendFormat(text.get(), ") returns nothing")) return false;
        } else if (!typeText(type->return_type, returned.out()) ||
                   !XoStringAppendFormat(text.get(), ") returns %@", returned.get())) {
            return false;
        }
        return XoStringCopy(text.get(), r_text);
    }

    // Needs the type info from BuildTypes. Before linking it is null, the answer is false, and
    // signature falls back to typeText.
    bool IsNothing(uint32_t index) {
        const XoScriptType* type = m_module->types[index];
        return type->typeinfo != nullptr && type->typeinfo == kXoNullTypeInfo;
    }

    // Writes the lines for one export. True also covers exports that write nothing, so run() goes
    // on to the next; false ends the whole text.
    bool exported(const XoScriptExportedDefinition& entry) {
        const XoScriptModule* module = m_module;
        // An export that points outside the definitions is passed over without a line.
        if (entry.index >= module->definition_count) return true;
        const XoScriptDefinition* definition = module->definitions[entry.index];
        XoAutoRef<XoString> text;
        switch (definition->kind) {
        case kXoScriptDefinitionKindType: {
            uint32_t index = As<XoScriptTypeDefinition>(definition)->type;
            const XoScriptType* type = index < module->type_count ? module->types[index] : nullptr;
            if (type == nullptr) return true;
            // The form depends on what the name stands for: foreign, handler and record types are
            // written as declarations, and the rest as "type X is Y".
            switch (type->kind) {
            case kXoScriptTypeKindForeign:
                return line(1, "foreign type %@", entry.name);
            case kXoScriptTypeKindHandler:
            case kXoScriptTypeKindForeignHandler:
                return signature(reinterpret_cast<const XoScriptHandlerType*>(type), text.out()) &&
                       line(1,
                            type->kind == kXoScriptTypeKindHandler ? "handler type %@%@"
                                                                   : "foreign handler type %@%@",
                            entry.name, text.get());
            case kXoScriptTypeKindRecord: {
                const XoScriptRecordType* record = reinterpret_cast<const XoScriptRecordType*>(type);
                if (!line(1, "record type %@", entry.name)) return false;
                // The fields follow in stored order, one level deeper, and "end type" closes the
                // block back at the level of the export.
                for (uint32_t i = 0; i < record->field_count; ++i) {
                    XoAutoRef<XoString> field;
                    if (!typeText(record->fields[i].type, field.out()) ||
                        !line(2, "%@ as %@", record->fields[i].name, field.get()))
                        return false;
                }
                return line(1, "end type");
            }
            default:
                return typeText(index, text.out()) && line(1, "type %@ is %@", entry.name, text.get());
            }
        }
        case kXoScriptDefinitionKindConstant:
            // Only the name of a constant appears, not its value.
            return line(1, "constant %@", entry.name);
        case kXoScriptDefinitionKindVariable:
            return typeText(As<XoScriptVariableDefinition>(definition)->type, text.out()) &&
                   line(1, "variable %@ as %@", entry.name, text.get());
        case kXoScriptDefinitionKindHandler: {
            const XoScriptHandlerDefinition* handler = As<XoScriptHandlerDefinition>(definition);
            // The index is tested before the entry is cast to a handler type. One that is out of
            // range ends the writing with false.
            return handler->type < module->type_count &&
                   signature(reinterpret_cast<const XoScriptHandlerType*>(module->types[handler->type]),
                             text.out()) &&
                   line(1,
                        (handler->attributes & kXoScriptHandlerAttributeUnsafe) != 0 ? "unsafe handler %@%@"
                                                                                     : "handler %@%@",
                        entry.name, text.get());
        }
        case kXoScriptDefinitionKindForeignHandler: {
            const XoScriptForeignHandlerDefinition* handler =
                As<XoScriptForeignHandlerDefinition>(definition);
            return handler->type < module->type_count &&
                   signature(reinterpret_cast<const XoScriptHandlerType*>(module->types[handler->type]),
                             text.out()) &&
                   line(1, "foreign handler %@%@", entry.name, text.get());
        }
        // Properties, events, syntax, definition groups and re-exported imports leave no trace in
        // the text.
        default:
            return true;
        }
    }

    const XoScriptModule* m_module;
    XoStreamRef m_stream;
};

} // namespace

// --- releasing ---------------------------------------------------------------------------------

void XoScriptModuleReleaseRuntime(XoScriptModule* module) {
    // The finalize hook runs first, while the module's types, libraries and dependency instances
    // still exist.
    if (module->finalize != nullptr) module->finalize();
    for (uint32_t i = 0; i < module->dependency_count; ++i) {
        XoScriptInstance* instance = module->dependencies[i].instance;
        // Cleared before the release. That release can destroy the other module's instance and the
        // module itself, and by then this one must no longer point to it.
        module->dependencies[i].instance = nullptr;
        XoScriptReleaseInstance(instance);
    }
    // The type infos are released here because the pickle tables don't know them; freeing the
    // record would lose these references.
    for (uint32_t i = 0; i < module->type_count; ++i) {
        XoValueRelease(module->types[i]->typeinfo);
        module->types[i]->typeinfo = nullptr;
    }
    // Foreign handlers are unbound before the libraries are released, so that no binding remains
    // to something a library provided.
    for (uint32_t i = 0; i < module->definition_count; ++i)
        if (module->definitions[i]->kind == kXoScriptDefinitionKindForeignHandler)
            XoScriptUnbindForeignHandler(As<XoScriptForeignHandlerDefinition>(module->definitions[i]));
    XoValueRelease(module->libraries);
    module->libraries = nullptr;
}

// --- the builtin registry and start-up -------------------------------------------------------

void XoScriptRegisterBuiltinModule(XoScriptBuiltinModuleInfo* info) {
    // A next pointer that is set means the record is already in the list, so registering twice
    // does nothing. Registering A and then B gives B, A, marker; without the marker A's next would
    // be null and A could be added again.
    if (info->next != nullptr) return;
    info->next = s_builtins != nullptr ? s_builtins : &s_end_of_builtins;
    s_builtins = info;
}

bool XoScriptForEachBuiltinModule(bool (*callback)(void* context, XoScriptModule* module), void* context) {
    // Stops at the marker, which is not a real builtin. The null test covers the time before the
    // first registration. Records whose module is not loaded are skipped.
    for (XoScriptBuiltinModuleInfo* info = s_builtins; info != nullptr && info != &s_end_of_builtins;
         info = info->next)
        if (info->module != nullptr && !callback(context, info->module)) return false;
    return true;
}

bool XoScriptModulesInitialize() {
    XoScriptBuiltinModulesRegister();
    // The address of this function identifies the running program. Start-up goes on without the
    // library if it can't be made.
    if (!XoSLibraryCreateWithAddress(reinterpret_cast<const void*>(&XoScriptModulesInitialize),
                                     s_program_library))
        s_program_library = nullptr;
    // Every builtin is read before the first one is linked. A builtin may depend on another that
    // comes later in the list, and LinkDependency finds only modules that are already loaded.
    for (XoScriptBuiltinModuleInfo* info = s_builtins; info != nullptr && info != &s_end_of_builtins;
         info = info->next)
        if (!CallbackLoadBuiltin(info)) return false;
    if (!XoScriptRuntimeErrorsCreate()) return false;
    for (XoScriptBuiltinModuleInfo* info = s_builtins; info != nullptr && info != &s_end_of_builtins;
         info = info->next)
        if (!XoScriptEnsureModuleUsable(info->module)) XoErrorReset();
    XoScriptSetLoadLibraryCallback(nullptr);
    return true;
}

void XoScriptModulesFinalize() {
    for (XoScriptBuiltinModuleInfo* info = s_builtins; info != nullptr && info != &s_end_of_builtins;
         info = info->next) {
        XoScriptModule* module = info->module;
        // Cleared first, so the record no longer offers a module that may be gone. A builtin still
        // held by an instance survives this release until that reference ends. The records stay in
        // the list.
        info->module = nullptr;
        XoScriptReleaseModule(module);
    }
    XoScriptRuntimeErrorsRelease();
    XoValueRelease(s_program_library);
    s_program_library = nullptr;
}

// --- linking ---------------------------------------------------------------------------------

bool XoScriptEnsureModuleUsable(XoScriptModule* module) {
    // Linking happens once; later calls return here at no cost, so callers may ask whenever they
    // need a usable module.
    if ((module->flags & kXoScriptModuleFlagUsable) != 0) return true;
    // If A uses B and B uses A, linking A reaches B, which asks for A again while A's flag is
    // still set. Without this test the two would call each other without end.
    if ((module->flags & kXoScriptModuleFlagBeingMadeUsable) != 0)
        return XoErrorThrowGeneric(XoSTR("cyclic module dependency"));
    module->flags |= kXoScriptModuleFlagBeingMadeUsable;
    bool ok = true;
    for (uint32_t i = 0; ok && i < module->dependency_count; ++i)
        ok = LinkDependency(module, i);
    // Imports of dependency indices the module does not have stay unresolved: refuse them.
    for (uint32_t i = 0; ok && i < module->imported_definition_count; ++i)
        ok = module->imported_definitions[i].resolved_definition != nullptr ||
             LinkFailure("%{name} not usable - %{dependency}.%{definition} not found", module, XoNAME(""),
                         module->imported_definitions[i].name);
    // Runs after the dependencies are ready and before the types are built. If a later step fails,
    // the module isn't marked usable and a retry calls the hook again, so it has to stand repeated
    // calls.
    if (ok && module->initialize != nullptr) ok = module->initialize();
    // Validation comes last, when imports are resolved and type infos exist.
    ok = ok && BuildTypes(module) && XoScriptValidateModuleBytecode(module);
    // Cleared on failure as well, or the next attempt would report a cycle that isn't there. The
    // cast brings the inverted flag, widened to int, back to the width of the flags.
    module->flags &= uint8_t(~kXoScriptModuleFlagBeingMadeUsable);
    if (ok) module->flags |= kXoScriptModuleFlagUsable;
    return ok;
}

// Only reads the flag; it does not try to link as XoScriptEnsureModuleUsable does.
bool XoScriptIsModuleUsable(const XoScriptModule* module) {
    return (module->flags & kXoScriptModuleFlagUsable) != 0;
}

// --- instances -------------------------------------------------------------------------------

bool XoScriptCreateModuleInstance(XoScriptModule* module, XoScriptInstance*& r_instance) {
    // Returns false without raising an error, so the caller has to make the module usable first.
    if (!XoScriptIsModuleUsable(module)) return false;
    // Modules other than widgets have one instance, shared by all that use them, so they see the
    // same variables. Each widget instance gets slots of its own.
    if (!XoScriptIsModuleAWidget(module) && module->shared_instance != nullptr) {
        r_instance = XoScriptRetainInstance(module->shared_instance);
        return true;
    }
    XoScriptInstance* instance = nullptr;
    if (!XoMemoryNewTyped(1, instance)) return false;
    // A module without variables has no slot array, and the pointer stays null.
    if (module->slot_count > 0 && !XoMemoryNewTyped(module->slot_count, instance->slots)) {
        XoMemoryDelete(instance);
        return false;
    }
    instance->references = 1;
    instance->object_kind = kXoScriptObjectKindInstance;
    // Keeps the module alive as long as the instance; DestroyInstance gives this reference back.
    instance->module = XoScriptRetainModule(module);
    instance->slot_count = module->slot_count;
    for (uint32_t i = 0; i < module->definition_count; ++i) {
        if (module->definitions[i]->kind != kXoScriptDefinitionKindVariable) continue;
        const XoScriptVariableDefinition* variable = As<XoScriptVariableDefinition>(module->definitions[i]);
        XoValueRef initial = XoTypeInfoGetDefault(module->types[variable->type]->typeinfo);
        // A type without a default leaves the slot null, which marks the variable as unassigned.
        // XoScriptGetInstanceProperty turns that into its "used before assigned" error.
        if (initial != nullptr) instance->slots[variable->slot_index] = XoValueRetain(initial);
    }
    // Stored without a reference. A counted one would form a circle, with the instance holding the
    // module and the module holding the instance, and neither would be destroyed.
    if (!XoScriptIsModuleAWidget(module)) module->shared_instance = instance;
    r_instance = instance;
    return true;
}

XoScriptInstance* XoScriptRetainInstance(XoScriptInstance* instance) {
    ++instance->references;
    return instance;
}

// Null is allowed, which lets XoScriptModuleReleaseRuntime pass on dependencies that never got an
// instance.
void XoScriptReleaseInstance(XoScriptInstance* instance) {
    if (instance == nullptr || --instance->references != 0) return;
    DestroyInstance(instance);
}

XoScriptModule* XoScriptGetInstanceModule(XoScriptInstance* instance) {
    return instance->module;
}

// The host pointer is only stored. Destroying the instance does not free it, so its owner looks
// after it.
void XoScriptSetInstanceHostPtr(XoScriptInstance* instance, void* host) {
    instance->host = host;
}

void* XoScriptGetInstanceHostPtr(XoScriptInstance* instance) {
    return instance->host;
}

XoNameRef XoScriptGetModuleName(const XoScriptModule* module) {
    return module->name;
}

bool XoScriptIsModuleALibrary(const XoScriptModule* module) {
    return module->module_kind == kXoScriptModuleKindLibrary;
}

bool XoScriptIsModuleAWidget(const XoScriptModule* module) {
    return module->module_kind == kXoScriptModuleKindWidget;
}

// --- exported definitions --------------------------------------------------------------------

bool XoScriptListExportedDefinitions(const XoScriptModule* module, uint32_t kind, XoProperListRef& r_names) {
    // Filled as a mutable list and handed over as a copy. The reference frees the working list on
    // each way out, including a failed push.
    XoAutoRef<XoProperList> names;
    if (!XoProperListCreateMutable(names.out())) return false;
    for (uint32_t i = 0; i < module->exported_definition_count; ++i) {
        const XoScriptExportedDefinition& entry = module->exported_definitions[i];
        // Kind 0 lists all names without looking at the definitions. With a kind, an entry has to
        // point to an existing definition before its kind can be compared, and others are skipped.
        if (kind != 0 &&
            (entry.index >= module->definition_count || module->definitions[entry.index]->kind != kind))
            continue;
        if (!XoProperListPushElementOntoBack(names.get(), entry.name)) return false;
    }
    return XoProperListCopy(names.get(), r_names);
}

// Lists each dependency in stored order, including __builtin__, which the interface text leaves
// out.
bool XoScriptListModuleDependencies(const XoScriptModule* module, XoProperListRef& r_names) {
    XoAutoRef<XoProperList> names;
    if (!XoProperListCreateMutable(names.out())) return false;
    for (uint32_t i = 0; i < module->dependency_count; ++i)
        if (!XoProperListPushElementOntoBack(names.get(), module->dependencies[i].name)) return false;
    return XoProperListCopy(names.get(), r_names);
}

// The definition is lent and returned as it stands in this module: a re-exported import comes back
// as its external definition. Callers that need the real one resolve it, as LinkDependency does.
bool XoScriptLookupExportedDefinition(const XoScriptModule* module, XoNameRef name, uint32_t kind,
                                      XoScriptDefinition*& r_definition) {
    for (uint32_t i = 0; i < module->exported_definition_count; ++i) {
        const XoScriptExportedDefinition& entry = module->exported_definitions[i];
        if (entry.index >= module->definition_count || !XoNameIsEqualToCaseless(entry.name, name)) continue;
        XoScriptDefinition* definition = module->definitions[entry.index];
        // The kind is tested inside the loop, so when a name is exported more than once, an entry
        // of another kind does not hide the one asked for.
        if (kind != 0 && definition->kind != kind) continue;
        r_definition = definition;
        return true;
    }
    return false;
}

bool XoScriptLookupExportedConstant(const XoScriptModule* module, XoNameRef name,
                                    XoScriptDefinition*& r_definition) {
    return XoScriptLookupExportedDefinition(module, name, kXoScriptDefinitionKindConstant, r_definition);
}

// Matches module handlers only. An exported foreign handler has a different kind and is reported
// as not found.
bool XoScriptLookupExportedHandler(const XoScriptModule* module, XoNameRef name,
                                   XoScriptDefinition*& r_definition) {
    return XoScriptLookupExportedDefinition(module, name, kXoScriptDefinitionKindHandler, r_definition);
}

bool XoScriptLookupExportedProperty(const XoScriptModule* module, XoNameRef name,
                                    XoScriptDefinition*& r_definition) {
    return XoScriptLookupExportedDefinition(module, name, kXoScriptDefinitionKindProperty, r_definition);
}

bool XoScriptLookupExportedEvent(const XoScriptModule* module, XoNameRef name,
                                 XoScriptDefinition*& r_definition) {
    return XoScriptLookupExportedDefinition(module, name, kXoScriptDefinitionKindEvent, r_definition);
}

// Asks for a usable module because the type info does not exist before linking. The type is lent,
// with no reference added.
bool XoScriptGetModuleHandlerType(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_type) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptIsModuleUsable(module) || !XoScriptLookupExportedHandler(module, name, definition))
        return false;
    r_type = module->types[As<XoScriptHandlerDefinition>(definition)->type]->typeinfo;
    return true;
}

namespace {

// The type a property accessor reads or writes: a variable's type, a getter's return type or a
// setter's first parameter type.
XoTypeInfoRef AccessorType(const XoScriptModule* module, uint32_t accessor, bool setter) {
    // Accessors count from one: 0 means there is none, and 4 stands for definitions[3]. The upper
    // limit is therefore definition_count itself.
    if (accessor == 0 || accessor > module->definition_count) return nullptr;
    const XoScriptDefinition* definition = module->definitions[accessor - 1];
    if (definition->kind == kXoScriptDefinitionKindVariable)
        return module->types[As<XoScriptVariableDefinition>(definition)->type]->typeinfo;
    if (definition->kind != kXoScriptDefinitionKindHandler) return nullptr;
    XoTypeInfoRef type = module->types[As<XoScriptHandlerDefinition>(definition)->type]->typeinfo;
    if (!setter) return XoHandlerTypeInfoGetReturnType(type);
    // A setter without parameters has no type to offer, so the answer is null and the caller must
    // be ready for it.
    return XoHandlerTypeInfoGetParameterCount(type) > 0 ? XoHandlerTypeInfoGetParameterType(type, 0)
                                                        : nullptr;
}

} // namespace

// True means only that the property exists. Either type can be null, such as r_setter for a
// property that can't be set.
bool XoScriptGetModulePropertyTypes(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_getter,
                                    XoTypeInfoRef& r_setter) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptIsModuleUsable(module) || !XoScriptLookupExportedProperty(module, name, definition))
        return false;
    const XoScriptPropertyDefinition* property = As<XoScriptPropertyDefinition>(definition);
    r_getter = AccessorType(module, property->getter, false);
    r_setter = AccessorType(module, property->setter, true);
    return true;
}

bool XoScriptGetModuleEventType(const XoScriptModule* module, XoNameRef name, XoTypeInfoRef& r_type) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptIsModuleUsable(module) || !XoScriptLookupExportedEvent(module, name, definition))
        return false;
    r_type = module->types[As<XoScriptEventDefinition>(definition)->type]->typeinfo;
    return true;
}

bool XoScriptGetModuleHandlerParameterNames(const XoScriptModule* module, XoNameRef name,
                                            XoProperListRef& r_names) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptIsModuleUsable(module) || !XoScriptLookupExportedHandler(module, name, definition))
        return false;
    // The names are in the module's type record and not in the type info, hence the cast of the
    // record itself.
    const XoScriptHandlerType* type = reinterpret_cast<const XoScriptHandlerType*>(
        module->types[As<XoScriptHandlerDefinition>(definition)->type]);
    XoAutoRef<XoProperList> names;
    if (!XoProperListCreateMutable(names.out())) return false;
    // Gives one name per parameter, with empty ones for those that have none, so positions in the
    // list match the parameter positions.
    for (uint32_t i = 0; i < XoScriptHandlerTypeParameterCount(type); ++i)
        if (!XoProperListPushElementOntoBack(
                names.get(), i < type->parameter_name_count ? type->parameter_names[i] : XoNAME("")))
            return false;
    return XoProperListCopy(names.get(), r_names);
}

bool XoScriptGetModuleConstantValue(const XoScriptModule* module, XoNameRef name, XoValueRef& r_value) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptIsModuleUsable(module) || !XoScriptLookupExportedConstant(module, name, definition))
        return false;
    // Unlike the type queries above, this adds a reference, which the caller has to release.
    r_value = XoValueRetain(module->values[As<XoScriptConstantDefinition>(definition)->value]);
    return true;
}

// --- properties and calls by name ------------------------------------------------------------

bool XoScriptGetInstanceProperty(XoScriptInstance* instance, XoNameRef name, XoValueRef& r_value) {
    XoScriptModule* module = instance->module;
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptLookupExportedProperty(module, name, definition))
        return XoScriptThrowPropertyNotFound(module, name);
    uint32_t getter = As<XoScriptPropertyDefinition>(definition)->getter;
    if (getter == 0 || getter > module->definition_count)
        return XoScriptThrowCannotSetReadOnlyProperty(module, name);
    const XoScriptDefinition* accessor = module->definitions[getter - 1];
    if (accessor->kind == kXoScriptDefinitionKindVariable) {
        // The value is read straight from the slot, without running a handler. Both this way and
        // the handler call below leave the caller with a reference to release.
        XoValueRef value = instance->slots[As<XoScriptVariableDefinition>(accessor)->slot_index];
        if (value == nullptr) return XoScriptThrowPropertyUsedBeforeAssigned(module, name);
        r_value = XoValueRetain(value);
        return true;
    }
    return XoScriptExecuteHandler(instance, accessor, nullptr, 0, &r_value);
}

bool XoScriptSetInstanceProperty(XoScriptInstance* instance, XoNameRef name, XoValueRef value) {
    XoScriptModule* module = instance->module;
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptLookupExportedProperty(module, name, definition))
        return XoScriptThrowPropertyNotFound(module, name);
    uint32_t setter = As<XoScriptPropertyDefinition>(definition)->setter;
    if (setter == 0 || setter > module->definition_count)
        return XoScriptThrowCannotSetReadOnlyProperty(module, name);
    // Checked before the accessor is touched, so a value of the wrong type changes nothing. A null
    // type means there is nothing to check against.
    XoTypeInfoRef type = AccessorType(module, setter, true);
    if (type != nullptr && !XoTypeInfoConforms(XoValueGetTypeInfo(value), type)) {
        // The check itself can raise an error. That one is reported, not a type mismatch on top of
        // it.
        if (XoErrorIsPending()) return false;
        return XoScriptThrowPropertyValueType(module, name, type, value);
    }
    const XoScriptDefinition* accessor = module->definitions[setter - 1];
    if (accessor->kind == kXoScriptDefinitionKindVariable) {
        XoValueRef& slot = instance->slots[As<XoScriptVariableDefinition>(accessor)->slot_index];
        // Retaining comes before releasing because the new value may be the one already in the
        // slot; the other order could destroy it in between.
        XoValueRetain(value);
        XoValueRelease(slot);
        slot = value;
        return true;
    }
    // XoScriptExecuteHandler may replace an in-out argument and release the old value. The array
    // therefore owns a reference of its own, and afterwards the array element is released, not the
    // value parameter.
    XoValueRef arguments[1] = {XoValueRetain(value)};
    XoValueRef result = nullptr;
    bool ok = XoScriptExecuteHandler(instance, accessor, arguments, 1, &result);
    XoValueRelease(arguments[0]);
    XoValueRelease(result);
    return ok;
}

// Only exported handlers can be called by name; a missing one is an error here, unlike in
// XoScriptTryInstanceHandler.
bool XoScriptCallInstanceHandler(XoScriptInstance* instance, XoNameRef name, XoValueRef* arguments,
                                 uint32_t argument_count, XoValueRef* r_result) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptLookupExportedHandler(instance->module, name, definition))
        return XoScriptThrowHandlerNotFound(instance->module, name);
    return XoScriptExecuteHandler(instance, definition, arguments, argument_count, r_result);
}

bool XoScriptTryInstanceHandler(XoScriptInstance* instance, XoNameRef name, XoValueRef* arguments,
                                uint32_t argument_count, XoValueRef* r_result) {
    XoScriptDefinition* definition = nullptr;
    if (!XoScriptLookupExportedHandler(instance->module, name, definition)) {
        // A missing handler counts as success with a null result, so true does not prove that
        // anything ran. An error raised by a handler that does exist is still returned as false.
        if (r_result != nullptr) *r_result = XoValueRetain(kXoNull);
        return true;
    }
    return XoScriptExecuteHandler(instance, definition, arguments, argument_count, r_result);
}

// --- handler values --------------------------------------------------------------------------

bool XoScriptFetchHandlerValue(XoScriptInstance* instance, const XoScriptDefinition* definition,
                               XoHandlerRef& r_handler) {
    // The instance's handler values are kept sorted by definition address, so a binary search
    // finds either the entry or the place to insert it. Fetching the same definition twice gives
    // the same value.
    XoScriptHandlerCacheEntry* begin = instance->handlers;
    XoScriptHandlerCacheEntry* end = begin + instance->handler_count;
    XoScriptHandlerCacheEntry* at =
        std::lower_bound(begin, end, definition, [](const XoScriptHandlerCacheEntry& entry, const void* key) {
            // std::less orders pointers into unrelated blocks consistently, which the plain <
            // operator does not promise.
            return std::less<const void*>()(entry.definition, key);
        });
    if (at != end && at->definition == definition) {
        // Lent: the cache keeps its reference, and a caller that wants to hold the value longer
        // must retain it.
        r_handler = at->handler;
        return true;
    }
    // Kept as a number because growing the array may move it, which would leave the pointer from
    // the search invalid.
    size_t index = size_t(at - begin);
    // The definition has to be a handler or a foreign handler, since any other kind would be cast
    // to the wrong type here.
    uint32_t type_index = definition->kind == kXoScriptDefinitionKindHandler
                              ? As<XoScriptHandlerDefinition>(definition)->type
                              : As<XoScriptForeignHandlerDefinition>(definition)->type;
    HandlerContext context{instance, definition};
    XoHandlerRef handler = nullptr;
    if (!XoHandlerCreate(instance->module->types[type_index]->typeinfo, &kHandlerCallbacks, &context,
                         handler))
        return false;
    void* grown = instance->handlers;
    uint32_t count = instance->handler_count;
    if (!XoMemoryResizeArray(count + 1, sizeof(XoScriptHandlerCacheEntry), grown, count)) {
        // The value is not in the cache yet, so nobody else would release it. The old array and
        // its count are unchanged.
        XoValueRelease(handler);
        return false;
    }
    instance->handlers = static_cast<XoScriptHandlerCacheEntry*>(grown);
    // Opens the gap from the back so that no entry is overwritten before it has moved. With three
    // entries and index 1, entries 2 and 1 go to 3 and 2, and the new one takes place 1.
    std::move_backward(instance->handlers + index, instance->handlers + instance->handler_count,
                       instance->handlers + instance->handler_count + 1);
    instance->handlers[index] = {definition, handler};
    ++instance->handler_count;
    r_handler = handler;
    return true;
}

bool XoScriptHandlerValueIsModuleHandler(XoHandlerRef handler, XoScriptInstance*& r_instance,
                                         const XoScriptDefinition*& r_definition) {
    // Handler values from elsewhere use other callbacks, and their context must not be read as a
    // HandlerContext. This test has to come first.
    if (XoHandlerGetCallbacks(handler) != &kHandlerCallbacks) return false;
    HandlerContext* context = static_cast<HandlerContext*>(XoHandlerGetContext(handler));
    // A value whose instance has been destroyed counts as not a module handler, so callers don't
    // receive a null instance.
    if (context->instance == nullptr) return false;
    r_instance = context->instance;
    r_definition = context->definition;
    return true;
}

// --- current module and widget callbacks -----------------------------------------------------

XoScriptModule* XoScriptGetCurrentModule() {
    return s_current;
}

// Stores the pointer only. Code that changes it for a while has to remember the old module and set
// it again.
void XoScriptSetCurrentModule(XoScriptModule* module) {
    s_current = module;
}

// The two are replaced together, so a before callback is not paired with the after callback of an
// earlier caller.
void XoScriptSetWidgetContextCallbacks(XoScriptWidgetBeforeCallback before,
                                       XoScriptWidgetAfterCallback after) {
    s_widget_before = before;
    s_widget_after = after;
}

XoScriptWidgetBeforeCallback XoScriptGetWidgetBeforeCallback() {
    return s_widget_before;
}

XoScriptWidgetAfterCallback XoScriptGetWidgetAfterCallback() {
    return s_widget_after;
}

// Link the module first where possible: without type infos, return types can't be recognised as
// nothing by IsNothing and are written through typeText.
bool XoScriptWriteModuleInterface(const XoScriptModule* module, XoStreamRef stream) {
    return InterfaceWriter(module, stream).run();
}
