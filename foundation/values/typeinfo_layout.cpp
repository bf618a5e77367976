// Native call layouts for libffi: the libffi type of a foreign type's datum, and the call
// interfaces a handler type prepares per ABI and keeps for its lifetime.
#include "foundation/values/typeinfo_layout.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/typeinfo_record.h"

#include <iterator>

namespace {

// The libffi type of each layout code; bool travels as an unsigned byte.
ffi_type* const kLayoutCodeTypes[] = {
    &ffi_type_void,   &ffi_type_uint8,  &ffi_type_uint8,   &ffi_type_sint8,  &ffi_type_uint16,
    &ffi_type_sint16, &ffi_type_uint32, &ffi_type_sint32,  &ffi_type_uint64, &ffi_type_sint64,
    &ffi_type_float,  &ffi_type_double, &ffi_type_pointer,
};

ffi_type* LayoutCodeType(uint8_t code) {
    return code < std::size(kLayoutCodeTypes) ? kLayoutCodeTypes[code] : nullptr;
}

// The handler ABI codes name the 32-bit Windows calling conventions. On this x86-64 host
// there is one C calling convention, which compilers use whatever convention a declaration
// names: every code maps to libffi's default ABI (the System V one here).
const ffi_abi kHandlerAbis[] = {
    FFI_DEFAULT_ABI, // 0 cdecl
    FFI_DEFAULT_ABI, // 1 stdcall
    FFI_DEFAULT_ABI, // 2 thiscall
    FFI_DEFAULT_ABI, // 3 fastcall
    FFI_DEFAULT_ABI, // 4 cdecl
    FFI_DEFAULT_ABI, // 5 pascal
    FFI_DEFAULT_ABI, // 6 register
};

bool LibffiFailure() {
    return XoErrorThrowGeneric(XoSTR("unexpected libffi failure"));
}

// Returns are void for the undefined type; a foreign type passed in travels as its datum;
// everything else travels by address.
ffi_type* NativeTypeOf(const XoResolvedTypeInfo& resolved, bool by_value) {
    XoTypeInfoKind kind = XoTypeInfoKindOf(resolved.type);
    if (kind == kXoTypeInfoKindForeign && by_value)
        return XoTypeInfoRecordOf(resolved.type)->foreign.layout_type;
    return &ffi_type_pointer;
}

bool BuildNativeTypes(XoTypeInfoRecord* handler) {
    uint32_t count = handler->handler.parameter_count;
    void* block = nullptr;
    if (!XoMemoryNewArray(count + 1, sizeof(ffi_type*), block)) return false;
    ffi_type** types = static_cast<ffi_type**>(block);
    XoResolvedTypeInfo resolved;
    if (!XoTypeInfoResolveReportingUnbound(handler->handler.return_type, resolved)) {
        XoMemoryDeleteArray(types);
        return false;
    }
    types[0] = XoTypeInfoKindOf(resolved.type) == kXoTypeInfoKindNull ? &ffi_type_void
                                                                      : NativeTypeOf(resolved, true);
    for (uint32_t i = 0; i < count; ++i) {
        const XoHandlerTypeFieldInfo& parameter = handler->handler.parameters[i];
        if (!XoTypeInfoResolveReportingUnbound(parameter.type, resolved)) {
            XoMemoryDeleteArray(types);
            return false;
        }
        types[i + 1] = NativeTypeOf(resolved, parameter.mode == kXoHandlerTypeFieldModeIn);
    }
    handler->handler.native_types = types;
    return true;
}

} // namespace

bool XoForeignTypeInfoBuildLayoutType(XoTypeInfoRecord* type) {
    const XoForeignTypeDescriptor& descriptor = type->foreign.descriptor;
    size_t count = descriptor.layout_size;
    type->foreign.layout_type = nullptr;
    if (count == 1) {
        type->foreign.layout_type = LayoutCodeType(descriptor.layout[0]);
        return true;
    }
    // Several codes make a structure; a code without a libffi type (void included) leaves the
    // type without a native layout, as does an empty layout.
    if (count == 0) return true;
    for (size_t i = 0; i < count; ++i)
        if (descriptor.layout[i] == kXoForeignLayoutCodeVoid ||
            LayoutCodeType(descriptor.layout[i]) == nullptr)
            return true;
    // One block: the structure type, then its null-terminated element list. libffi computes
    // the size and alignment on first use.
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(ffi_type) + (count + 1) * sizeof(ffi_type*), block)) return false;
    ffi_type* structure = static_cast<ffi_type*>(block);
    structure->size = 0;
    structure->alignment = 0;
    structure->type = FFI_TYPE_STRUCT;
    structure->elements = reinterpret_cast<ffi_type**>(structure + 1);
    for (size_t i = 0; i < count; ++i)
        structure->elements[i] = LayoutCodeType(descriptor.layout[i]);
    structure->elements[count] = nullptr;
    type->foreign.layout_type = structure;
    return true;
}

void XoForeignTypeInfoFreeLayoutType(XoTypeInfoRecord* type) {
    // Only a structure type belongs to the type info; a single code uses libffi's own.
    if (type->foreign.descriptor.layout_size != 1) XoMemoryDelete(type->foreign.layout_type);
    type->foreign.layout_type = nullptr;
}

void XoHandlerTypeInfoFreeLayouts(XoTypeInfoRecord* type) {
    XoMemoryDeleteArray(type->handler.native_types);
    type->handler.native_types = nullptr;
    for (XoHandlerTypeLayout* layout = type->handler.layouts; layout != nullptr;) {
        XoHandlerTypeLayout* next = layout->next;
        XoMemoryDelete(layout);
        layout = next;
    }
    type->handler.layouts = nullptr;
}

bool XoHandlerTypeInfoGetLayoutType(XoTypeInfoRef handler_type, ffi_abi abi, ffi_cif*& r_layout) {
    XoTypeInfoRef concrete = XoTypeInfoFollowNamed(handler_type);
    if (XoTypeInfoIsNamed(concrete)) return XoErrorThrowUnboundType(concrete);
    XoTypeInfoRecord* handler = XoTypeInfoRecordOf(concrete);
    for (XoHandlerTypeLayout* layout = handler->handler.layouts; layout != nullptr; layout = layout->next)
        if (layout->abi == abi) {
            r_layout = &layout->cif;
            return true;
        }
    if (handler->handler.native_types == nullptr && !BuildNativeTypes(handler)) return false;
    uint32_t count = handler->handler.parameter_count;
    ffi_type** types = handler->handler.native_types;
    for (uint32_t i = 0; i <= count; ++i)
        if (types[i] == nullptr) return LibffiFailure(); // a foreign type without a native layout
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoHandlerTypeLayout), block)) return false;
    XoHandlerTypeLayout* layout = static_cast<XoHandlerTypeLayout*>(block);
    layout->abi = abi;
    if (ffi_prep_cif(&layout->cif, abi, count, types[0], types + 1) != FFI_OK) {
        XoMemoryDelete(layout);
        return LibffiFailure();
    }
    layout->next = handler->handler.layouts;
    handler->handler.layouts = layout;
    r_layout = &layout->cif;
    return true;
}

ffi_type* XoForeignTypeInfoGetLayoutType(XoTypeInfoRef type) {
    return XoTypeInfoRecordOf(XoTypeInfoFollowNamed(type))->foreign.layout_type;
}

bool XoHandlerAbiToLayoutAbi(uint32_t abi, ffi_abi& r_abi) {
    if (abi >= std::size(kHandlerAbis)) return XoErrorThrowGeneric(XoSTR("invalid abi specified"));
    r_abi = kHandlerAbis[abi];
    return true;
}
