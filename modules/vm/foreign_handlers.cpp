// Binding strings, binding foreign handlers, foreign calls through libffi or a builtin shim,
// and foreign types resolved at link time.
#include "modules/vm/foreign_handlers.h"
#include "modules/vm/bytecode.h"
#include "modules/vm/program_exports.h"
#include "modules/vm/runtime_errors.h"

#include "foundation/io/foreign_value.h"
#include "foundation/io/handler_value.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_layout.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ffi.h>
#include <string>
#include <string_view>

namespace {

XoScriptLoadLibraryCallback s_load_library = nullptr;

bool Fail(const char* reason) {
    return XoErrorThrowGeneric(XoSTR(reason));
}

std::string TextOf(XoStringRef string) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (string == nullptr || !XoStringConvertToUTF8(string, bytes, count)) return {};
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

bool MakeString(std::string_view text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

bool EqualCaseless(std::string_view a, const char* b) {
    size_t length = std::strlen(b);
    if (a.size() != length) return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Splits at the first separator; a split whose remainder is empty counts as no split (the text
// before the separator stays, without it).
bool Split(std::string_view text, char separator, std::string_view& r_before, std::string_view& r_after) {
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return false;
    r_before = text.substr(0, at);
    r_after = text.substr(at + 1);
    if (r_after.empty()) return false;
    return true;
}

std::string_view WithoutTrailing(std::string_view text, char separator) {
    if (!text.empty() && text.find(separator) == text.size() - 1) return text.substr(0, text.size() - 1);
    return text;
}

bool ParseAffinity(std::string_view text, uint8_t& r_affinity) {
    if (text.empty()) {
        r_affinity = 0;
        return true;
    }
    if (EqualCaseless(text, "ui")) {
        r_affinity = 1;
        return true;
    }
    return Fail("unknown thread affinity specified in binding string");
}

const char* const kConventions[] = {"default",  "sysv",  "stdcall", "thiscall",
                                    "fastcall", "cdecl", "pascal",  "register"};

bool ParseC(std::string_view text, XoScriptParsedBinding& r_binding) {
    std::string_view library;
    std::string_view rest = text;
    std::string_view before;
    std::string_view after;
    if (Split(text, '>', before, after)) {
        library = before;
        rest = after;
    } else {
        rest = WithoutTrailing(text, '>');
        if (text.find('>') != std::string_view::npos) {
            library = rest;
            rest = {};
        }
    }
    std::string_view function;
    std::string_view convention;
    std::string_view affinity;
    size_t bang = rest.find('!');
    std::string_view tail = rest;
    bool has_convention = false;
    if (bang != std::string_view::npos && bang > 0) {
        function = rest.substr(0, bang);
        tail = rest.substr(bang + 1);
        has_convention = true;
    } else if (bang == 0) {
        tail = rest.substr(1);
    }
    size_t question = tail.find('?');
    std::string_view up_to = question == std::string_view::npos ? tail : tail.substr(0, question);
    affinity = question == std::string_view::npos ? std::string_view() : tail.substr(question + 1);
    if (has_convention)
        convention = up_to;
    else
        function = up_to;
    uint32_t index = 5;
    if (has_convention && !convention.empty()) {
        index = 8;
        for (uint32_t i = 0; i < 8; ++i)
            if (EqualCaseless(convention, kConventions[i])) index = i == 0 ? 5 : i;
        if (index == 8) return Fail("unknown calling convention");
    }
    if (function.empty()) return Fail("no function specified in binding string");
    if (!ParseAffinity(affinity, r_binding.thread_affinity)) return false;
    r_binding.convention = index;
    return MakeString(library, r_binding.library) && MakeString(function, r_binding.function);
}

bool ParseObjC(std::string_view text, XoScriptParsedBinding& r_binding) {
    std::string_view library;
    std::string_view rest = text;
    std::string_view before;
    std::string_view after;
    if (Split(text, '>', before, after)) {
        library = before;
        rest = after;
    }
    size_t question = rest.find('?');
    std::string_view affinity =
        question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    rest = rest.substr(0, question);
    size_t dot = rest.find('.');
    std::string_view class_name = rest.substr(0, dot);
    std::string_view method = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
    r_binding.convention = 0;
    if (!method.empty() && (method[0] == '+' || method[0] == '-')) {
        r_binding.convention = method[0] == '+' ? 1 : 0;
        method.remove_prefix(1);
    }
    if (method.empty()) return Fail("no function specified in binding string");
    if (!ParseAffinity(affinity, r_binding.thread_affinity)) return false;
    return MakeString(library, r_binding.library) && MakeString(class_name, r_binding.function) &&
           MakeString(method, r_binding.method);
}

bool ParseJava(std::string_view text, XoScriptParsedBinding& r_binding) {
    std::string_view class_name;
    std::string_view rest = text;
    std::string_view before;
    std::string_view after;
    if (Split(text, '>', before, after)) {
        class_name = before;
        rest = after;
    }
    size_t question = rest.find('?');
    std::string_view affinity =
        question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);
    rest = rest.substr(0, question);
    size_t bang = rest.find('!');
    std::string_view call_type = bang == std::string_view::npos ? std::string_view() : rest.substr(bang + 1);
    rest = rest.substr(0, bang);
    std::string_view prefix;
    size_t dot = rest.find('.');
    size_t open = rest.find('(');
    if (dot != std::string_view::npos && (open == std::string_view::npos || dot < open)) {
        prefix = rest.substr(0, dot);
        rest = rest.substr(dot + 1);
        open = rest.find('(');
    }
    std::string_view name = rest;
    std::string_view arguments;
    std::string_view returns;
    if (open != std::string_view::npos) {
        size_t close = rest.find(')', open);
        name = rest.substr(0, open);
        arguments =
            rest.substr(open, close == std::string_view::npos ? std::string_view::npos : close - open + 1);
        returns = close == std::string_view::npos ? std::string_view() : rest.substr(close + 1);
    }
    uint32_t kind = 0;
    bool plain_call = call_type.empty() || EqualCaseless(call_type, "instance");
    if ((prefix == "get" || prefix == "set") && !plain_call && !EqualCaseless(call_type, "static"))
        return Fail("unknown calling convention");
    if (name == "new")
        kind = 3;
    else if (name == "interface")
        kind = 4;
    else if (prefix == "get")
        kind = EqualCaseless(call_type, "static") ? 7 : 5;
    else if (prefix == "set")
        kind = EqualCaseless(call_type, "static") ? 8 : 6;
    else if (call_type.empty() || EqualCaseless(call_type, "instance"))
        kind = 0;
    else if (EqualCaseless(call_type, "static"))
        kind = 1;
    else if (EqualCaseless(call_type, "nonvirtual"))
        kind = 2;
    else
        return Fail("unknown calling convention");
    if (!ParseAffinity(affinity, r_binding.thread_affinity)) return false;
    r_binding.convention = kind;
    return MakeString(class_name, r_binding.library) && MakeString(name, r_binding.function) &&
           MakeString(prefix, r_binding.method) && MakeString(arguments, r_binding.arguments) &&
           MakeString(returns, r_binding.returns);
}

// A decimal integer binding names shim n of a module that has a shim table.
bool ShimIndex(const XoScriptModule* module, const std::string& text, uint32_t& r_index) {
    if (module->shims == nullptr || text.empty() || text.size() > 9) return false;
    uint32_t index = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        index = index * 10 + uint32_t(c - '0');
    }
    r_index = index;
    return true;
}

// The ABI code of the foundation's layouts for a convention index.
uint32_t LayoutAbiCode(uint32_t convention) {
    switch (convention) {
    case 2:
        return 1; // stdcall
    case 3:
        return 2; // thiscall
    case 4:
        return 3; // fastcall
    case 6:
        return 5; // pascal
    case 7:
        return 6; // register
    default:
        return 0; // default, sysv, cdecl
    }
}

XoTypeInfoRef ForeignHandlerTypeInfo(const XoScriptModule* module,
                                     const XoScriptForeignHandlerDefinition* definition) {
    return module->types[definition->type]->typeinfo;
}

// --- the argument arena of one call -----------------------------------------------------------

constexpr uint32_t kArenaSize = 4096;
constexpr uint32_t kMaxSlots = 32;

struct Slot {
    void* pass; // what the native function receives: the storage or a cell holding its address
    void* storage;
    void (*finalize)(void* contents); // foreign finaliser
    bool releases_value;              // value references are released
    bool owned;                       // the arena still finalises it
    ffi_type* type;
};

class Arena {
  public:
    ~Arena() {
        for (uint32_t i = 0; i < m_count; ++i)
            finalize(m_slots[i]);
        finalize(m_result);
    }

    bool carve(size_t size, size_t alignment, void*& r_storage) {
        if (alignment == 0) alignment = 1;
        if (alignment > 16) alignment = 16;
        size_t at = (m_used + alignment - 1) & ~(alignment - 1);
        if (at + size > kArenaSize) return XoErrorThrowOutOfMemory();
        m_used = at + size;
        r_storage = m_bytes + at;
        std::memset(r_storage, 0, size);
        return true;
    }

    bool addSlot(Slot*& r_slot) {
        if (m_count >= kMaxSlots) return XoErrorThrowOutOfMemory();
        r_slot = &m_slots[m_count++];
        *r_slot = Slot{};
        return true;
    }

    Slot* slots() { return m_slots; }
    uint32_t count() const { return m_count; }
    Slot& result() { return m_result; }

  private:
    static void finalize(Slot& slot) {
        if (!slot.owned) return;
        slot.owned = false;
        if (slot.finalize != nullptr) slot.finalize(slot.storage);
        if (slot.releases_value) XoValueRelease(*static_cast<XoValueRef*>(slot.storage));
    }

    alignas(16) uint8_t m_bytes[kArenaSize];
    size_t m_used = 0;
    Slot m_slots[kMaxSlots];
    uint32_t m_count = 0;
    Slot m_result{};
};

struct StorageShape {
    size_t size;
    const XoForeignTypeDescriptor* descriptor; // foreign types only
    bool function_pointer;                     // a foreign handler type
    ffi_type* type;
};

bool ShapeOf(XoTypeInfoRef type, const XoResolvedTypeInfo& resolved, StorageShape& r_shape) {
    r_shape = StorageShape{sizeof(void*), nullptr, false, &ffi_type_pointer};
    if (XoTypeInfoGetKind(resolved.type) == kXoTypeInfoKindForeign) {
        r_shape.descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
        r_shape.size = r_shape.descriptor->size;
        r_shape.type = XoForeignTypeInfoGetLayoutType(resolved.type);
        if (r_shape.type == nullptr) return XoErrorThrowGeneric(XoSTR("unexpected libffi failure"));
    } else if (XoTypeInfoIsHandler(resolved.type) && XoHandlerTypeInfoIsForeign(resolved.type)) {
        r_shape.function_pointer = true;
    }
    (void)type;
    return true;
}

// Fills native storage of the target type from the value.
bool ExportInto(XoTypeInfoRef type, const XoResolvedTypeInfo& target, const StorageShape& shape,
                XoValueRef value, Slot& slot) {
    if (shape.descriptor != nullptr) {
        const XoForeignTypeDescriptor* descriptor = shape.descriptor;
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue) {
            XoResolvedTypeInfo source;
            if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), source)) return false;
            const void* contents = XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value));
            const XoForeignTypeDescriptor* from = XoForeignTypeInfoGetDescriptor(source.type);
            if (from == descriptor || std::memcmp(from, descriptor, sizeof(XoForeignTypeDescriptor)) == 0) {
                if (descriptor->copy != nullptr
                        ? !descriptor->copy(descriptor, contents, slot.storage)
                        : (std::memcpy(slot.storage, contents, descriptor->size), false))
                    return false;
            } else {
                XoAutoRef<XoValueHeader> bridge;
                if (from->import_value == nullptr ||
                    !from->import_value(from, const_cast<void*>(contents), false, bridge.out()) ||
                    descriptor->export_value == nullptr ||
                    !descriptor->export_value(descriptor, bridge.get(), false, slot.storage))
                    return XoErrorIsPending() ? false : XoErrorThrowGeneric(XoSTR("cannot convert value"));
            }
        } else if (value == kXoNull) {
            if (descriptor->initialize != nullptr && !descriptor->initialize(slot.storage)) return false;
        } else if (descriptor->export_value == nullptr ||
                   !descriptor->export_value(descriptor, value, false, slot.storage)) {
            return XoErrorIsPending() ? false : XoErrorThrowGeneric(XoSTR("cannot convert value"));
        }
        slot.finalize = descriptor->finalize;
        slot.owned = true;
        return true;
    }
    if (shape.function_pointer) {
        void* function = nullptr;
        if (value != kXoNull && !XoHandlerGetFunctionPtr(static_cast<XoHandlerRef>(value), function))
            return false;
        *static_cast<void**>(slot.storage) = function;
        return true;
    }
    XoValueRef stored = value;
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue) {
        XoResolvedTypeInfo source;
        if (!XoTypeInfoResolve(XoValueGetTypeInfo(value), source)) return false;
        const XoForeignTypeDescriptor* from = XoForeignTypeInfoGetDescriptor(source.type);
        bool keep =
            from->bridge == nullptr || from->bridge == kXoNullTypeInfo || XoValueGetTypeInfo(value) == type;
        XoValueRef bridge = nullptr;
        if (!keep) {
            if (from->import_value == nullptr ||
                !from->import_value(from, XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)),
                                    false, bridge))
                return XoErrorIsPending() ? false : XoErrorThrowGeneric(XoSTR("cannot convert value"));
            *static_cast<XoValueRef*>(slot.storage) = bridge;
            slot.releases_value = true;
            slot.owned = true;
            return true;
        }
    }
    (void)target;
    *static_cast<XoValueRef*>(slot.storage) = stored == kXoNull ? nullptr : XoValueRetain(stored);
    slot.releases_value = true;
    slot.owned = true;
    return true;
}

// The value native storage of the type stands for; the storage's contents pass to the value.
bool ImportFrom(XoTypeInfoRef type, const StorageShape& shape, Slot& slot, XoValueRef& r_value) {
    if (shape.descriptor != nullptr) {
        const XoForeignTypeDescriptor* descriptor = shape.descriptor;
        if (descriptor->defined != nullptr && !descriptor->defined(slot.storage)) {
            r_value = XoValueRetain(kXoNull);
            return true;
        }
        // A foreign value keeps a named or foreign type, never an alias.
        XoResolvedTypeInfo resolved;
        if (!XoTypeInfoResolve(type, resolved)) return false;
        XoForeignValueRef value = nullptr;
        if (!XoForeignValueCreateAndRelease(
                resolved.named_type != nullptr ? resolved.named_type : resolved.type, slot.storage, value))
            return false;
        slot.owned = false;
        r_value = value;
        return true;
    }
    if (shape.function_pointer) {
        r_value = XoValueRetain(kXoNull);
        return true;
    }
    XoValueRef stored = *static_cast<XoValueRef*>(slot.storage);
    slot.owned = false;
    r_value = stored != nullptr ? stored : XoValueRetain(kXoNull);
    return true;
}

bool ResolveLibrary(XoScriptModule* module, XoStringRef name, XoCustomValueRef& r_library) {
    if (module->libraries != nullptr) {
        XoValueRef cached = nullptr;
        XoAutoRef<XoName> key;
        if (!XoNameCreate(name, key.out())) return false;
        if (XoArrayFetchValue(module->libraries, true, key.get(), cached)) {
            r_library = static_cast<XoCustomValueRef>(cached);
            return true;
        }
    }
    XoAutoRef<XoCustomValue> library;
    if (s_load_library != nullptr) {
        if (!s_load_library(module, name, library.out())) return false;
    } else if (!XoSLibraryCreateWithPath(name, library.out())) {
        return false;
    }
    if (module->libraries == nullptr && !XoArrayCreateMutable(module->libraries)) return false;
    XoAutoRef<XoName> key;
    if (!XoNameCreate(name, key.out()) ||
        !XoArrayStoreValue(module->libraries, true, key.get(), library.get()))
        return false;
    r_library = library.get();
    return true;
}

bool BindC(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
           const XoScriptParsedBinding& binding, bool* r_available) {
    XoScriptModule* module = instance->module;
    void* function = nullptr;
    if (XoStringIsEmpty(binding.library)) {
        std::string name = TextOf(binding.function);
        function = XoScriptLookupProgramExport(name.data(), name.size());
    } else {
        XoCustomValueRef library = nullptr;
        if (!ResolveLibrary(module, binding.library, library)) {
            if (r_available != nullptr) {
                XoErrorReset();
                *r_available = false;
                return true;
            }
            XoErrorReset();
            return Fail("unable to load foreign library");
        }
        function = XoSLibraryLookupSymbol(library, binding.function);
    }
    if (function == nullptr) {
        if (r_available != nullptr) {
            *r_available = false;
            return true;
        }
        return XoScriptThrowForeignHandlerBinding(module, reinterpret_cast<XoScriptDefinition*>(definition));
    }
    ffi_abi abi = FFI_DEFAULT_ABI;
    ffi_cif* layout = nullptr;
    if (!XoHandlerAbiToLayoutAbi(LayoutAbiCode(binding.convention), abi) ||
        !XoHandlerTypeInfoGetLayoutType(ForeignHandlerTypeInfo(module, definition), abi, layout))
        return false;
    definition->function = function;
    definition->layout = layout;
    definition->binding_kind = kXoScriptBindingKindC;
    definition->thread_affinity = binding.thread_affinity;
    return true;
}

} // namespace

bool XoScriptParseForeignBinding(XoStringRef binding, XoScriptParsedBinding& r_binding) {
    std::string text = TextOf(binding);
    XoScriptParsedBinding parsed{};
    bool ok = true;
    if (text == "<builtin>") {
        parsed.language = kXoScriptBindingLanguageBuiltin;
    } else {
        std::string_view rest = text;
        std::string_view language;
        std::string_view before;
        std::string_view after;
        if (Split(rest, ':', before, after)) {
            language = before;
            rest = after;
        } else {
            rest = WithoutTrailing(rest, ':');
        }
        if (language.empty() || language == "c") {
            parsed.language = kXoScriptBindingLanguageC;
            ok = ParseC(rest, parsed);
        } else if (language == "objc") {
            parsed.language = kXoScriptBindingLanguageObjC;
            ok = ParseObjC(rest, parsed);
        } else if (language == "java") {
            parsed.language = kXoScriptBindingLanguageJava;
            ok = ParseJava(rest, parsed);
        } else {
            parsed.language = kXoScriptBindingLanguageUnknown;
        }
    }
    if (!ok) {
        XoScriptReleaseParsedBinding(parsed);
        return false;
    }
    r_binding = parsed;
    return true;
}

void XoScriptReleaseParsedBinding(XoScriptParsedBinding& binding) {
    for (XoStringRef* string :
         {&binding.library, &binding.function, &binding.method, &binding.arguments, &binding.returns}) {
        XoValueRelease(*string);
        *string = nullptr;
    }
}

bool XoScriptBindForeignHandler(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
                                bool* r_available) {
    if (r_available != nullptr) *r_available = true;
    XoScriptModule* module = instance->module;
    uint32_t shim = 0;
    if (ShimIndex(module, TextOf(definition->binding), shim)) {
        if (shim >= module->shim_count || module->shims[shim] == nullptr) {
            if (r_available != nullptr) {
                *r_available = false;
                return true;
            }
            return XoScriptThrowForeignHandlerBinding(module,
                                                      reinterpret_cast<XoScriptDefinition*>(definition));
        }
        definition->function = reinterpret_cast<void*>(module->shims[shim]);
        definition->binding_kind = kXoScriptBindingKindShim;
        return true;
    }
    XoScriptParsedBinding binding{};
    if (!XoScriptParseForeignBinding(definition->binding, binding)) return false;
    bool ok = false;
    switch (binding.language) {
    case kXoScriptBindingLanguageC:
        ok = BindC(instance, definition, binding, r_available);
        break;
    case kXoScriptBindingLanguageBuiltin:
        ok = false;
        break;
    case kXoScriptBindingLanguageObjC:
        if (r_available != nullptr) {
            *r_available = false;
            ok = true;
        } else {
            ok = Fail("objc binding not supported on this platform");
        }
        break;
    case kXoScriptBindingLanguageJava:
        // There is no Java runtime here: the bridge never finds the method.
        if (r_available != nullptr) {
            *r_available = false;
            ok = true;
        } else {
            ok =
                XoScriptThrowForeignHandlerBinding(module, reinterpret_cast<XoScriptDefinition*>(definition));
        }
        break;
    default:
        ok = Fail("unknown language");
        break;
    }
    XoScriptReleaseParsedBinding(binding);
    return ok;
}

void XoScriptUnbindForeignHandler(XoScriptForeignHandlerDefinition* definition) {
    definition->binding_kind = kXoScriptBindingKindNone;
    definition->thread_affinity = 0;
    definition->function = nullptr;
    definition->layout = nullptr;
}

bool XoScriptCallForeignHandler(XoScriptInstance* instance, XoScriptForeignHandlerDefinition* definition,
                                XoValueRef* arguments, uint32_t argument_count, XoValueRef& r_result,
                                XoValueRef* r_outs) {
    XoScriptModule* module = instance->module;
    const XoScriptDefinition* as_definition = reinterpret_cast<const XoScriptDefinition*>(definition);
    if (definition->binding_kind == kXoScriptBindingKindNone &&
        !XoScriptBindForeignHandler(instance, definition, nullptr))
        return false;
    const XoScriptHandlerType* script_type =
        reinterpret_cast<const XoScriptHandlerType*>(module->types[definition->type]);
    XoTypeInfoRef type = module->types[definition->type]->typeinfo;
    uint32_t parameters = XoHandlerTypeInfoGetParameterCount(type);
    bool variadic = XoHandlerTypeInfoIsVariadic(type);
    if (variadic ? argument_count < parameters : argument_count != parameters)
        return XoScriptThrowWrongNumberOfArguments(module, as_definition);

    Arena arena;
    StorageShape shapes[kMaxSlots];
    XoTypeInfoRef types[kMaxSlots];
    void* passes[kMaxSlots];
    ffi_type* ffi_types[kMaxSlots];
    if (argument_count > kMaxSlots) return XoErrorThrowOutOfMemory();
    for (uint32_t i = 0; i < argument_count; ++i) {
        bool declared = i < parameters;
        XoHandlerTypeFieldMode mode =
            declared ? XoHandlerTypeInfoGetParameterMode(type, i) : kXoHandlerTypeFieldModeIn;
        XoValueRef value = arguments[i];
        types[i] = declared ? XoHandlerTypeInfoGetParameterType(type, i) : XoValueGetTypeInfo(value);
        XoResolvedTypeInfo resolved;
        if (!XoTypeInfoResolve(types[i], resolved)) return false;
        if (!declared && XoTypeInfoGetKind(resolved.type) == kXoTypeInfoKindForeign) {
            const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
            if (descriptor->promoted_type != nullptr && descriptor->promoted_type != kXoNullTypeInfo &&
                descriptor->promote != nullptr) {
                types[i] = descriptor->promoted_type;
                if (!XoTypeInfoResolve(types[i], resolved)) return false;
            }
        }
        if (!ShapeOf(types[i], resolved, shapes[i])) return false;
        Slot* slot = nullptr;
        if (!arena.addSlot(slot) || !arena.carve(shapes[i].size, shapes[i].size, slot->storage)) return false;
        slot->type = shapes[i].type;
        if (mode != kXoHandlerTypeFieldModeOut) {
            if (declared && !XoTypeInfoConforms(XoValueGetTypeInfo(value), types[i])) {
                if (XoErrorIsPending()) return false;
                XoNameRef name =
                    i < script_type->parameter_name_count ? script_type->parameter_names[i] : XoNAME("");
                return XoScriptThrowArgumentValueType(module, as_definition, name, types[i], value);
            }
            if (!declared && XoValueGetTypeCode(value) == kXoValueTypeCodeForeignValue) {
                // A variadic foreign argument travels as its own datum, widened when its type says so.
                const XoForeignTypeDescriptor* own = XoForeignTypeInfoGetDescriptor(
                    XoTypeInfoResolve(XoValueGetTypeInfo(value), resolved) ? resolved.type : nullptr);
                if (own == nullptr) return false;
                std::memcpy(slot->storage,
                            XoForeignValueGetContentsPtr(static_cast<XoForeignValueRef>(value)), own->size);
                if (types[i] != XoValueGetTypeInfo(value)) own->promote(slot->storage);
                slot->finalize = shapes[i].descriptor->finalize;
                slot->owned = false;
            } else if (!ExportInto(types[i], resolved, shapes[i], value, *slot)) {
                return false;
            }
        } else if (shapes[i].descriptor != nullptr) {
            if (shapes[i].descriptor->initialize != nullptr &&
                !shapes[i].descriptor->initialize(slot->storage))
                return false;
            slot->finalize = shapes[i].descriptor->finalize;
            slot->owned = true;
        } else if (!shapes[i].function_pointer) {
            slot->releases_value = true;
            slot->owned = true;
        }
        slot->pass = slot->storage;
        if (mode == kXoHandlerTypeFieldModeOut || mode == kXoHandlerTypeFieldModeInOut) {
            void* cell = nullptr;
            if (!arena.carve(sizeof(void*), sizeof(void*), cell)) return false;
            *static_cast<void**>(cell) = slot->storage;
            slot->pass = cell;
            slot->type = &ffi_type_pointer;
        }
        passes[i] = slot->pass;
        ffi_types[i] = slot->type;
    }

    XoTypeInfoRef return_type = XoHandlerTypeInfoGetReturnType(type);
    XoResolvedTypeInfo resolved_return;
    if (!XoTypeInfoResolve(return_type, resolved_return)) return false;
    bool returns = resolved_return.type != kXoNullTypeInfo &&
                   XoTypeInfoGetKind(resolved_return.type) != kXoTypeInfoKindNull;
    StorageShape return_shape{};
    Slot& result = arena.result();
    if (returns) {
        if (!ShapeOf(return_type, resolved_return, return_shape)) return false;
        // libffi widens small integer results to a whole register.
        if (!arena.carve(std::max<size_t>(return_shape.size, sizeof(ffi_arg)), 8, result.storage))
            return false;
    }

    switch (definition->binding_kind) {
    case kXoScriptBindingKindShim:
        reinterpret_cast<XoScriptShim>(definition->function)(result.storage, passes);
        break;
    case kXoScriptBindingKindC: {
        ffi_cif* layout = static_cast<ffi_cif*>(definition->layout);
        ffi_cif call;
        if (variadic) {
            if (ffi_prep_cif_var(&call, layout->abi, parameters, argument_count, layout->rtype, ffi_types) !=
                FFI_OK)
                return Fail("unexpected libffi failure");
            layout = &call;
        }
        ffi_call(layout, reinterpret_cast<void (*)()>(definition->function), result.storage, passes);
        break;
    }
    default:
        return XoScriptThrowForeignHandlerBinding(module, as_definition);
    }
    if (XoErrorIsPending()) return false;

    XoAutoRef<XoValueHeader> value;
    if (!returns)
        value.reset(XoValueRetain(kXoNull));
    else if (!ImportFrom(return_type, return_shape, result, value.out()))
        return false;
    else if (return_shape.descriptor == nullptr && !return_shape.function_pointer)
        result.owned = false;
    for (uint32_t i = 0; i < parameters && i < argument_count; ++i) {
        XoHandlerTypeFieldMode mode = XoHandlerTypeInfoGetParameterMode(type, i);
        if (mode == kXoHandlerTypeFieldModeIn) continue;
        if (!ImportFrom(types[i], shapes[i], arena.slots()[i], r_outs[i])) {
            for (uint32_t j = 0; j < i; ++j) {
                XoValueRelease(r_outs[j]);
                r_outs[j] = nullptr;
            }
            return false;
        }
    }
    r_result = value.take();
    return true;
}

bool XoScriptResolveForeignType(const XoScriptModule* module, XoStringRef binding, XoTypeInfoRef& r_type) {
    std::string text = TextOf(binding);
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        uint32_t shim = 0;
        XoTypeInfoRef type = nullptr;
        if (ShimIndex(module, text, shim)) {
            if (shim < module->shim_count && module->shims[shim] != nullptr)
                module->shims[shim](&type, nullptr);
        } else if (void* function = XoScriptLookupProgramExport(text.data(), text.size())) {
            type = reinterpret_cast<XoTypeInfoRef (*)()>(function)();
        }
        if (type == nullptr)
            return XoErrorThrowGenericWithMessage(
                XoSTR("%{name} not usable - unable to resolve foreign type '%{type}'"), "name", module->name,
                "type", binding, nullptr);
        r_type = XoValueRetainAs(type);
        return true;
    }
    void* function = XoScriptLookupProgramExport(text.data(), colon);
    if (function == nullptr) {
        XoAutoRef<XoString> name;
        if (!MakeString(std::string_view(text).substr(0, colon), name.out())) return false;
        return XoErrorThrowGenericWithMessage(
            XoSTR("%{name} not usable - unable to resolve foreign type constructor '%{type}'"), "name",
            module->name, "type", name.get(), nullptr);
    }
    XoAutoRef<XoString> argument;
    if (!MakeString(std::string_view(text).substr(colon + 1), argument.out())) return false;
    if (!reinterpret_cast<bool (*)(XoStringRef, XoTypeInfoRef&)>(function)(argument.get(), r_type)) {
        if (!XoErrorIsPending()) XoErrorThrowGeneric(XoSTR("unable to resolve foreign type"));
        return false;
    }
    return true;
}

void XoScriptSetLoadLibraryCallback(XoScriptLoadLibraryCallback callback) {
    s_load_library = callback;
}

bool XoScriptLoadForeignLibrary(XoScriptModule* module, XoStringRef name, XoCustomValueRef& r_library) {
    return ResolveLibrary(module, name, r_library);
}
