// Extensions loaded from scripts, their handlers on the message path, and the conversions
// between script values and module types.
#include "modules/vm/extensions.h"
#include "modules/vm/foreign_handlers.h"
#include "modules/vm/module_execute.h"
#include "modules/vm/module_file.h"

#include "exec/library_engine.h"
#include "exec/library_mapping.h"
#include "foundation/io/foreign_value.h"
#include "foundation/io/system_files.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "runtime/library_loading.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

#include <cmath>
#include <vector>

namespace {

struct LoadedExtension {
    LoadedExtension* next;
    XoNameRef name;
    XoStringRef resource_path; // null: none given
    XoScriptModule* module;
    XoScriptInstance* instance; // libraries only
};

LoadedExtension* s_extensions = nullptr;
bool s_table_stale = true;
// Handler name (caseless) -> the extension answering it, as a foreign pointer value.
XoArrayRef s_handlers = nullptr;

void FreeExtension(LoadedExtension* extension) {
    XoScriptReleaseInstance(extension->instance);
    XoScriptReleaseModule(extension->module);
    XoValueRelease(extension->name);
    XoValueRelease(extension->resource_path);
    XoMemoryDelete(extension);
}

// The pending error's message, or the fallback; the error is cleared.
void ResultFromError(XoExecContext& context, const char* fallback) {
    XoErrorRef error = XoErrorPeek();
    if (error != nullptr) {
        XoAutoRef<XoString> message(XoValueRetainAs(XoErrorGetMessage(error)));
        XoErrorReset();
        context.setResult(message.get());
        return;
    }
    context.setResultCString(fallback);
}

bool NameBeginsWith(XoNameRef name, XoNameRef prefix) {
    XoStringRef text = XoNameGetString(name);
    XoStringRef start = XoNameGetString(prefix);
    uint32_t length = XoStringGetLength(start);
    return XoStringGetLength(text) > length + 1 &&
           XoStringBeginsWith(text, start, kXoStringOptionsCaseless, nullptr) &&
           XoStringGetCharAtIndex(text, length) == u'.';
}

bool RebuildHandlerTable() {
    XoAutoRef<XoArray> table;
    if (!XoArrayCreateMutable(table.out())) return false;
    for (LoadedExtension* extension = s_extensions; extension != nullptr; extension = extension->next) {
        if (!XoScriptIsModuleALibrary(extension->module)) continue;
        const XoScriptModule* module = extension->module;
        for (uint32_t i = 0; i < module->exported_definition_count; ++i) {
            const XoScriptExportedDefinition& entry = module->exported_definitions[i];
            if (entry.index >= module->definition_count ||
                module->definitions[entry.index]->kind != kXoScriptDefinitionKindHandler)
                continue;
            XoValueRef existing = nullptr;
            if (XoArrayFetchValue(table.get(), false, entry.name, existing)) continue;
            XoAutoRef<XoForeignValue> pointer;
            if (!XoForeignValueCreate(kXoPointerTypeInfo, &extension, pointer.out()) ||
                !XoArrayStoreValue(table.get(), false, entry.name, pointer.get()))
                return false;
        }
    }
    XoValueRelease(s_handlers);
    s_handlers = table.take();
    s_table_stale = false;
    return true;
}

// Reads the parameter's value as a value (the empty string without one).
bool ParameterValue(XoExecContext& context, XoParameter* parameter, XoValueRef& r_value) {
    XoExecValue value = XoExecValueMakeNull();
    if (!parameter->evalTyped(context, value)) return false;
    return XoExecValueToValue(context, value.type, value.payload, r_value);
}

} // namespace

bool XoExtensionsInitialize() {
    s_extensions = nullptr;
    s_table_stale = true;
    XoValueRelease(s_handlers);
    s_handlers = nullptr;
    XoScriptSetLoadLibraryCallback(XoExtensionResolveLibrary);
    return true;
}

void XoExtensionsFinalize() {
    while (s_extensions != nullptr) {
        LoadedExtension* extension = s_extensions;
        s_extensions = extension->next;
        FreeExtension(extension);
    }
    XoValueRelease(s_handlers);
    s_handlers = nullptr;
    s_table_stale = true;
    XoScriptSetLoadLibraryCallback(nullptr);
}

bool XoExtensionListLoaded(XoProperListRef& r_names) {
    XoAutoRef<XoProperList> names;
    if (!XoProperListCreateMutable(names.out())) return false;
    for (LoadedExtension* extension = s_extensions; extension != nullptr; extension = extension->next)
        if (!XoProperListPushElementOntoBack(names.get(), extension->name)) return false;
    return XoProperListCopy(names.get(), r_names);
}

// --- the statements --------------------------------------------------------------------------

void XoEngineExecLoadExtensionFromData(XoExecContext& context, XoDataRef data, XoStringRef resource_path) {
    if (!XoSecureModeCanLoadExtensions()) {
        context.setResultCString("no permission to load module");
        return;
    }
    XoScriptModule** modules = nullptr;
    uint32_t count = 0;
    if (!XoScriptCreateModulesFromData(data, modules, count)) {
        XoScriptReleaseModuleArray(modules, count);
        ResultFromError(context, "failed to load module");
        return;
    }
    XoScriptModule* main = modules[0];
    for (uint32_t i = 1; i < count; ++i)
        if (!NameBeginsWith(modules[i]->name, main->name)) {
            XoAutoRef<XoString> message;
            if (XoErrorIsPending() ||
                !XoStringFormat(message.out(),
                                "failed to load modules: support modules' names did not begin with '%@'",
                                main->name))
                ResultFromError(context, "failed to load module");
            else
                context.setResult(message.get());
            XoScriptReleaseModuleArray(modules, count);
            return;
        }
    XoScriptInstance* instance = nullptr;
    if (!XoScriptEnsureModuleUsable(main)) {
        XoScriptReleaseModuleArray(modules, count);
        ResultFromError(context, "module is not usable");
        return;
    }
    if (XoScriptIsModuleALibrary(main) && !XoScriptCreateModuleInstance(main, instance)) {
        XoScriptReleaseModuleArray(modules, count);
        XoErrorReset();
        context.setResultCString("could not instantiate module");
        return;
    }
    LoadedExtension* extension = nullptr;
    if (!XoMemoryNewTyped(1, extension)) {
        XoScriptReleaseInstance(instance);
        XoScriptReleaseModuleArray(modules, count);
        context.failOutOfMemory();
        return;
    }
    extension->name = XoValueRetainAs(main->name);
    extension->module = XoScriptRetainModule(main);
    extension->instance = instance;
    if (resource_path != nullptr) {
        XoStringRef resolved = nullptr;
        if (XoSystemResolvePath(resource_path, resolved))
            extension->resource_path = resolved;
        else
            XoErrorReset();
    }
    extension->next = s_extensions;
    s_extensions = extension;
    s_table_stale = true;
    // Support modules nothing depends on go with the array.
    XoScriptReleaseModuleArray(modules, count);
}

void XoEngineExecLoadExtensionFromFile(XoExecContext& context, XoStringRef path, XoStringRef resource_path) {
    context.clearResult();
    if (!XoSecureModeCanAccessDisk()) {
        context.setResultCString("can't open file");
        return;
    }
    XoAutoRef<XoString> resolved;
    XoAutoRef<XoData> data;
    if (!XoSystemResolvePath(path, resolved.out())) {
        XoErrorReset();
        context.setResultCString("can't open file");
        return;
    }
    if (!XoSFileGetContents(resolved.get(), data.out())) {
        XoErrorReset();
        context.setResultCString("error reading file");
        return;
    }
    XoEngineExecLoadExtensionFromData(context, data.get(), resource_path);
}

void XoEngineExecUnloadExtension(XoExecContext& context, XoStringRef name) {
    for (LoadedExtension** link = &s_extensions; *link != nullptr; link = &(*link)->next) {
        LoadedExtension* extension = *link;
        if (!XoStringIsEqualTo(XoNameGetString(extension->name), name, kXoStringOptionsCaseless)) continue;
        uint32_t expected = extension->instance != nullptr ? 2 : 1;
        if (XoScriptGetModuleRetainCount(extension->module) != expected) {
            context.setResultCString("module in use");
            return;
        }
        *link = extension->next;
        s_table_stale = true;
        FreeExtension(extension);
        return;
    }
    context.setResultCString("module not loaded");
}

// --- script messages -------------------------------------------------------------------------

uint32_t XoExtensionHandleMessage(XoNameRef message, XoParameter* parameters) {
    if (s_extensions == nullptr) return kXoExecStatusNotHandled;
    if (s_table_stale && !RebuildHandlerTable()) {
        XoErrorReset();
        return kXoExecStatusNotHandled;
    }
    XoValueRef found = nullptr;
    if (s_handlers == nullptr || !XoArrayFetchValue(s_handlers, false, message, found))
        return kXoExecStatusNotHandled;
    LoadedExtension* extension =
        *static_cast<LoadedExtension**>(XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(found)));
    XoTypeInfoRef type = nullptr;
    if (!XoScriptGetModuleHandlerType(extension->module, message, type)) return kXoExecStatusNotHandled;
    XoExecContext context;
    uint32_t count = XoHandlerTypeInfoGetParameterCount(type);
    std::vector<XoValueRef> arguments(count, nullptr);
    std::vector<XoParameter*> sources(count, nullptr);
    auto release = [&arguments]() {
        for (XoValueRef argument : arguments)
            XoValueRelease(argument);
    };
    XoParameter* parameter = parameters;
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        if (parameter == nullptr) {
            context.raiseError(kXoExecErrorExtensionTooFewArguments, nullptr);
            ok = false;
            break;
        }
        sources[i] = parameter;
        XoHandlerTypeFieldMode mode = XoHandlerTypeInfoGetParameterMode(type, i);
        if (mode == kXoHandlerTypeFieldModeOut) {
            arguments[i] = XoValueRetain(kXoNull);
        } else {
            XoAutoRef<XoValueHeader> value;
            if (!ParameterValue(context, parameter, value.out()) ||
                !XoExtensionConvertFromScriptType(context, value.get(),
                                                  XoHandlerTypeInfoGetParameterType(type, i), arguments[i])) {
                XoErrorReset();
                context.raiseError(kXoExecErrorExtensionArgumentConversion, nullptr);
                ok = false;
            }
        }
        parameter = parameter->next;
    }
    if (ok && parameter != nullptr) {
        context.raiseError(kXoExecErrorExtensionTooManyArguments, nullptr);
        ok = false;
    }
    if (!ok) {
        release();
        return kXoExecStatusError;
    }
    XoValueRef result = nullptr;
    if (!XoScriptCallInstanceHandler(extension->instance, message, arguments.data(), count, &result)) {
        release();
        if (!context.hasError()) XoExtensionCatchError(context);
        return kXoExecStatusError;
    }
    for (uint32_t i = 0; ok && i < count; ++i) {
        if (XoHandlerTypeInfoGetParameterMode(type, i) == kXoHandlerTypeFieldModeIn) continue;
        XoContainer* container = sources[i]->getContainer();
        if (container != nullptr) {
            ok = XoExtensionConvertToScriptType(context, arguments[i]) &&
                 container->putValue(context, arguments[i], 0);
        } else {
            sources[i]->setValue(arguments[i]);
        }
    }
    if (ok) ok = XoExtensionConvertToScriptType(context, result) && context.setResult(result);
    XoValueRelease(result);
    release();
    if (!ok) {
        if (!context.hasError()) XoExtensionCatchError(context);
        return kXoExecStatusError;
    }
    return kXoExecStatusNormal;
}

void XoExtensionCatchError(XoExecContext& context) {
    XoErrorRef error = nullptr;
    if (!XoErrorCatch(error)) return;
    uint32_t depth = XoErrorGetDepth(error);
    for (uint32_t level = 0; level < depth; ++level) {
        if (level == 0) {
            context.raiseError(kXoExecErrorModuleErrorDomain, XoErrorGetDomain(error));
            context.raiseError(kXoExecErrorModuleErrorMessage, XoErrorGetMessage(error));
        }
        context.raiseError(kXoExecErrorModuleErrorTarget, XoErrorGetTargetAtLevel(error, level));
        context.raiseErrorWithNumber(kXoExecErrorModuleErrorRow,
                                     uint32_t(XoErrorGetRowAtLevel(error, level)));
        context.raiseErrorWithNumber(kXoExecErrorModuleErrorColumn,
                                     uint32_t(XoErrorGetColumnAtLevel(error, level)));
    }
    XoValueRelease(error);
    context.status = kXoExecStatusError;
}

// --- conversions -----------------------------------------------------------------------------

namespace {

bool CannotConvert() {
    return XoErrorThrowGeneric(XoSTR("cannot convert value"));
}

// The value's text, when it has one.
bool TextOf(XoExecContext& context, XoValueRef value, XoStringRef& r_text) {
    XoExecValuePayload payload;
    payload.value = XoValueRetain(value);
    XoExecValue typed{payload, XoValueGetTypeCode(value) == kXoValueTypeCodeNull ? kXoExecValueTypeNull
                                                                                 : kXoExecValueTypeValue};
    if (!XoExecValueConvertInPlace(context, typed, kXoExecValueTypeString)) {
        XoExecValueRelease(typed);
        return false;
    }
    r_text = typed.payload.string;
    return true;
}

// Names become their strings, through arrays too.
bool NamesToStrings(XoValueRef value, XoValueRef& r_value) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeName) {
        r_value = XoValueRetain(XoNameGetString(static_cast<XoNameRef>(value)));
        return true;
    }
    if (XoValueGetTypeCode(value) != kXoValueTypeCodeArray) {
        r_value = XoValueRetain(value);
        return true;
    }
    XoAutoRef<XoArray> copy;
    if (!XoArrayMutableCopy(static_cast<XoArrayRef>(value), copy.out())) return false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(static_cast<XoArrayRef>(value), position, key, element)) {
        XoAutoRef<XoValueHeader> converted;
        if (!NamesToStrings(element, converted.out()) ||
            !XoArrayStoreValue(copy.get(), true, key, converted.get()))
            return false;
    }
    XoArrayRef frozen = nullptr;
    if (!XoArrayCopy(copy.get(), frozen)) return false;
    r_value = frozen;
    return true;
}

} // namespace

bool XoExtensionConvertFromScriptType(XoExecContext& context, XoValueRef value, XoTypeInfoRef type,
                                      XoValueRef& r_value) {
    XoResolvedTypeInfo resolved;
    if (!XoTypeInfoResolve(type, resolved)) return false;
    XoTypeInfoRef named = resolved.named_type;
    XoValueTypeCode code = XoValueGetTypeCode(value);
    auto empty_text = [&](XoStringRef text) { return XoStringIsEmpty(text) && resolved.is_optional; };
    if (named == kXoAnyTypeInfo) return NamesToStrings(value, r_value);
    if (named == kXoBooleanTypeInfo) {
        if (code == kXoValueTypeCodeBoolean) return (r_value = XoValueRetain(value)), true;
        XoAutoRef<XoString> text;
        if (!TextOf(context, value, text.out())) return CannotConvert();
        if (empty_text(text.get())) return (r_value = XoValueRetain(kXoNull)), true;
        if (XoStringIsEqualToCString(text.get(), "true", kXoStringOptionsCaseless))
            return (r_value = XoValueRetain(kXoTrue)), true;
        if (XoStringIsEqualToCString(text.get(), "false", kXoStringOptionsCaseless))
            return (r_value = XoValueRetain(kXoFalse)), true;
        return CannotConvert();
    }
    if (named == kXoNumberTypeInfo) {
        if (code == kXoValueTypeCodeNumber) return (r_value = XoValueRetain(value)), true;
        XoAutoRef<XoString> text;
        if (!TextOf(context, value, text.out())) return CannotConvert();
        if (empty_text(text.get())) return (r_value = XoValueRetain(kXoNull)), true;
        XoExecValuePayload payload;
        payload.string = XoValueRetainAs(text.get());
        XoExecValue typed{payload, kXoExecValueTypeString};
        if (!XoExecValueConvertInPlace(context, typed, kXoExecValueTypeReal)) {
            XoExecValueRelease(typed);
            XoErrorReset();
            context.status = kXoExecStatusNormal;
            return CannotConvert();
        }
        XoNumberRef number = nullptr;
        if (!XoNumberCreateWithReal(typed.payload.real, number)) return false;
        r_value = number;
        return true;
    }
    if (named == kXoStringTypeInfo) {
        if (code == kXoValueTypeCodeString) return (r_value = XoValueRetain(value)), true;
        if (code == kXoValueTypeCodeArray || code == kXoValueTypeCodeNull)
            return (r_value = XoValueRetain(kXoEmptyString)), true;
        XoStringRef text = nullptr;
        if (!TextOf(context, value, text)) return CannotConvert();
        r_value = text;
        return true;
    }
    if (named == kXoDataTypeInfo) {
        if (code == kXoValueTypeCodeData) return (r_value = XoValueRetain(value)), true;
        XoAutoRef<XoString> text;
        XoDataRef data = nullptr;
        if (!TextOf(context, value, text.out()) ||
            !XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(XoStringGetCString(text.get())),
                                   XoStringGetLength(text.get()), data))
            return CannotConvert();
        r_value = data;
        return true;
    }
    if (named == kXoArrayTypeInfo) {
        if (code == kXoValueTypeCodeArray) return NamesToStrings(value, r_value);
        return (r_value = XoValueRetain(kXoEmptyArray)), true;
    }
    if (named == kXoProperListTypeInfo) {
        if (code == kXoValueTypeCodeProperList) return (r_value = XoValueRetain(value)), true;
        if (code != kXoValueTypeCodeArray) {
            XoAutoRef<XoString> text;
            if (!TextOf(context, value, text.out()) || !XoStringIsEmpty(text.get())) return CannotConvert();
            return (r_value = XoValueRetain(kXoEmptyProperList)), true;
        }
        XoProperListRef list = nullptr;
        if (!XoArrayConvertToProperList(static_cast<XoArrayRef>(value), list)) return CannotConvert();
        r_value = list;
        return true;
    }
    if (XoTypeInfoGetKind(resolved.type) == kXoTypeInfoKindForeign) {
        if (XoValueGetTypeInfo(value) == type) return (r_value = XoValueRetain(value)), true;
        const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
        if (descriptor->bridge == nullptr || descriptor->bridge == kXoNullTypeInfo) return CannotConvert();
        XoAutoRef<XoValueHeader> bridged;
        XoForeignValueRef exported = nullptr;
        if (!XoExtensionConvertFromScriptType(context, value, descriptor->bridge, bridged.out()) ||
            !XoForeignValueExport(named != nullptr ? named : resolved.type, bridged.get(), exported))
            return XoErrorIsPending() ? false : CannotConvert();
        r_value = exported;
        return true;
    }
    return CannotConvert();
}

bool XoExtensionConvertToScriptType(XoExecContext& context, XoValueRef& x_value) {
    XoValueRef value = x_value;
    switch (XoValueGetTypeCode(value)) {
    case kXoValueTypeCodeNull:
    case kXoValueTypeCodeBoolean:
    case kXoValueTypeCodeNumber:
    case kXoValueTypeCodeName:
    case kXoValueTypeCodeString:
    case kXoValueTypeCodeData:
        return true;
    case kXoValueTypeCodeArray: {
        XoAutoRef<XoArray> copy;
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        while (XoArrayIterate(static_cast<XoArrayRef>(value), position, key, element)) {
            XoValueRef converted = XoValueRetain(element);
            if (!XoExtensionConvertToScriptType(context, converted)) {
                XoValueRelease(converted);
                return false;
            }
            if (converted != element) {
                if (!copy && !XoArrayMutableCopy(static_cast<XoArrayRef>(value), copy.out())) return false;
                if (!XoArrayStoreValue(copy.get(), true, key, converted)) return false;
            }
            XoValueRelease(converted);
        }
        if (!copy) return true;
        XoArrayRef frozen = nullptr;
        if (!XoArrayCopy(copy.get(), frozen)) return false;
        XoValueRelease(x_value);
        x_value = frozen;
        return true;
    }
    case kXoValueTypeCodeProperList: {
        XoProperListRef list = static_cast<XoProperListRef>(value);
        XoAutoRef<XoArray> array;
        if (!XoArrayCreateMutable(array.out())) return false;
        for (uint32_t i = 0; i < XoProperListGetLength(list); ++i) {
            XoValueRef element = XoValueRetain(XoProperListFetchElementAtIndex(list, i));
            XoAutoRef<XoName> key;
            bool ok = XoExtensionConvertToScriptType(context, element) &&
                      XoNameCreateWithIndex(int32_t(i + 1), key.out()) &&
                      XoArrayStoreValue(array.get(), false, key.get(), element);
            XoValueRelease(element);
            if (!ok) return false;
        }
        XoArrayRef frozen = nullptr;
        if (!XoArrayCopy(array.get(), frozen)) return false;
        XoValueRelease(x_value);
        x_value = frozen;
        return true;
    }
    case kXoValueTypeCodeForeignValue: {
        XoResolvedTypeInfo resolved;
        if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), resolved)) return false;
        const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
        XoValueRef bridge = nullptr;
        if (descriptor->bridge == nullptr || descriptor->bridge == kXoNullTypeInfo ||
            descriptor->import_value == nullptr ||
            !descriptor->import_value(descriptor,
                                      XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)),
                                      false, bridge))
            return XoErrorThrowGeneric(XoSTR("unrepresentable value"));
        XoValueRelease(x_value);
        x_value = bridge;
        return XoExtensionConvertToScriptType(context, x_value);
    }
    default:
        return XoErrorThrowGeneric(XoSTR("unrepresentable value"));
    }
}

// --- resources and libraries -----------------------------------------------------------------

bool XoExtensionGetResourcePath(const XoScriptModule* module, XoStringRef& r_path) {
    for (LoadedExtension* extension = s_extensions; extension != nullptr; extension = extension->next) {
        if (extension->module != module) continue;
        r_path =
            XoValueRetainAs(extension->resource_path != nullptr ? extension->resource_path : kXoEmptyString);
        return true;
    }
    return false;
}

bool XoExtensionResolveResourceFile(XoStringRef relative, XoStringRef& r_path) {
    XoScriptModule* module = XoScriptGetCurrentModule();
    XoAutoRef<XoString> folder;
    if (module == nullptr || !XoExtensionGetResourcePath(module, folder.out())) return false;
    uint32_t skip = 0;
    while (skip < XoStringGetLength(relative) && XoStringGetCharAtIndex(relative, skip) == u'/')
        ++skip;
    XoAutoRef<XoString> tail;
    if (!XoStringCopySubstring(relative, XoRange{skip, XoStringGetLength(relative) - skip}, tail.out()))
        return false;
    if (XoStringIsEmpty(folder.get())) return XoStringCopy(relative, r_path);
    if (XoStringIsEmpty(relative)) return XoStringCopy(folder.get(), r_path);
    return XoStringFormat(r_path, "%@/%@", folder.get(), tail.get());
}

bool XoExtensionResolveLibrary(XoScriptModule* module, XoStringRef name, XoCustomValueRef& r_library) {
    XoAutoRef<XoString> qualified;
    XoAutoRef<XoName> key;
    XoAutoRef<XoString> path;
    if (!XoStringFormat(qualified.out(), "%@/%@", module->name, name) ||
        !XoNameCreate(qualified.get(), key.out()))
        return false;
    XoStringRef mapped = XoLibraryMappingCopyPath(key.get());
    if (mapped != nullptr) {
        XoValueRelease(mapped);
        if (!XoStringFormat(path.out(), "./%@", qualified.get())) return false;
    } else {
        XoAutoRef<XoName> plain;
        if (!XoNameCreate(name, plain.out())) return false;
        mapped = XoLibraryMappingCopyPath(plain.get());
        if (mapped != nullptr) {
            XoValueRelease(mapped);
            if (!XoStringFormat(path.out(), "./%@", name)) return false;
        } else {
            path.reset(XoValueRetainAs(name));
        }
    }
    XoCustomValueRef library = XoLibraryLoad(path.get());
    if (library == nullptr) return false;
    r_library = library;
    return true;
}
