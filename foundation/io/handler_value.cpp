// Handler values: invocation, invocation with a list, and libffi closures for native callers.
#include "foundation/io/handler_value.h"
#include "foundation/io/foreign_value.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/foreign_types.h"
#include "foundation/values/memory.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/typeinfo_layout.h"
#include "foundation/values/typeinfo_record.h"
#include "foundation/values/value_record.h"

#include <ffi.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// A closure for an ABI other than the default one.
struct ClosureEntry {
    // Entries are pushed at the front of a list held by the handler record. FinalizeHandler frees
    // each entry together with its closure.
    ClosureEntry* next;
    ffi_abi abi;
    // libffi gives two addresses for one closure: this one is for writing and freeing, while code
    // is the one native callers jump to. They may differ, so one must not stand in for the other.
    ffi_closure* closure;
    void* code;
};

// The record owns a reference to its type and owns its closures, but it only borrows the callback
// table, which must therefore outlive every handler made with it. The closure fields stay null
// until a function address is first requested.
struct HandlerRecord : XoHandler {
    XoTypeInfoRef type;
    const XoHandlerCallbacks* callbacks;
    ffi_closure* default_closure;
    void* default_code;
    ClosureEntry* other_closures;
};

// The context follows the record, aligned for any fundamental type.
constexpr size_t kContextOffset = (sizeof(HandlerRecord) + alignof(std::max_align_t) - 1) /
                                  alignof(std::max_align_t) * alignof(std::max_align_t);

// Sizes the fixed array of argument values in ClosureEntryPoint. A handler type with 17 parameters
// can still be given a function address; the error comes when native code calls it.
constexpr uint32_t kMaximumClosureParameters = 16;

HandlerRecord* RecordOf(XoValueRef value) {
    return static_cast<HandlerRecord*>(static_cast<XoHandlerRef>(value));
}

// Counts from the start of the value, so the value base must sit at offset zero of the record. The
// offset is rounded up to the maximum alignment: a 72-byte record with 16-byte alignment would
// give (72 + 15) / 16 * 16 = 80.
void* ContextOf(XoValueRef value) {
    return reinterpret_cast<char*>(value) + kContextOffset;
}

// The implementation's release callback runs first, while type and closures are still intact.
// After this, function addresses handed out for the handler are dead, since their closures are
// freed.
void FinalizeHandler(XoValueRef value) {
    HandlerRecord* handler = RecordOf(value);
    if (handler->callbacks->release != nullptr) handler->callbacks->release(ContextOf(value));
    if (handler->default_closure != nullptr) ffi_closure_free(handler->default_closure);
    for (ClosureEntry* entry = handler->other_closures; entry != nullptr;) {
        // Read the link before the entry's memory is given back.
        ClosureEntry* next = entry->next;
        ffi_closure_free(entry->closure);
        XoMemoryDeallocate(entry);
        entry = next;
    }
    // The type goes last because the closures were prepared with a libffi layout obtained from it.
    XoValueRelease(handler->type);
}

bool DescribeHandler(XoValueRef value, XoStringRef& r_description) {
    HandlerRecord* handler = RecordOf(value);
    if (handler->callbacks->describe != nullptr)
        return handler->callbacks->describe(ContextOf(value), r_description);
    return XoStringCreateWithCString("<handler>", r_description);
}

// The type is lent, not retained; it stays valid through the handler's own reference.
XoTypeInfoRef TypeInfoOfHandler(XoValueRef value) {
    return RecordOf(value)->type;
}

// Equal only to itself, hashed by address: the value layer's defaults.
const XoValueKindOperations kHandlerOperations = {
    .finalize = FinalizeHandler,
    .copy = nullptr,
    .equal = nullptr,
    .hash = nullptr,
    .describe = DescribeHandler,
    .type_info = TypeInfoOfHandler,
    .is_mutable = nullptr,
    .mutable_copy = nullptr,
    .is_unique = nullptr,
};

// Copies the list into an array the callee may modify, invokes, then builds a new list from what
// the array holds. If the callee replaces the second argument of [1, 2] with 5, x_list ends as [1,
// 5].
XoErrorRef InvokeWithList(XoHandlerRef handler, XoProperListRef& x_list, XoValueRef& r_result) {
    uint32_t count = XoProperListGetLength(x_list);
    void* block = nullptr;
    XoErrorRef error = nullptr;
    // Nothing has been retained yet at this point, so a failed allocation can return at once with
    // x_list untouched.
    if (!XoMemoryNewArray(count, sizeof(XoValueRef), block)) {
        XoErrorCatch(error);
        r_result = nullptr;
        return error;
    }
    XoValueRef* arguments = static_cast<XoValueRef*>(block);
    // Each slot needs its own reference: a callee that replaces an argument gives up the slot's
    // reference, not the one held by the list.
    for (uint32_t i = 0; i < count; ++i)
        arguments[i] = XoValueRetain(XoProperListFetchElementAtIndex(x_list, i));
    XoValueRef result = nullptr;
    XoProperListRef after = nullptr;
    // The new list is built only after a successful call, and before the slots are released, since
    // it takes its elements from them.
    bool ok =
        XoHandlerInvoke(handler, arguments, count, result) && XoProperListCreate(arguments, count, after);
    // Runs on success and failure alike, and releases whatever is in the slots now, which may
    // differ from what was put there.
    for (uint32_t i = 0; i < count; ++i)
        XoValueRelease(arguments[i]);
    XoMemoryDeleteArray(arguments);
    // Covers a failed call as well as a failed list creation after a good call. In the second case
    // a result already exists and has to be released here.
    if (!ok) {
        XoValueRelease(result);
        XoErrorCatch(error);
        r_result = nullptr;
        return error;
    }
    // The old list is given up only now that nothing can fail any more.
    XoValueRelease(x_list);
    x_list = after;
    r_result = result;
    return nullptr;
}

// --- closures --------------------------------------------------------------------------------

// The bytes libffi gives a closure for its return value.
size_t ReturnSlotSize(const ffi_type* type) {
    // The void test must come first: libffi gives its void type a nonzero size, so the last line
    // would report a slot where there is none to write.
    if (type->type == FFI_TYPE_VOID) return 0;
    // Structures get their exact size. Widening a 3-byte structure to a register would make the
    // caller clear bytes past its end.
    if (type->type == FFI_TYPE_STRUCT) return type->size;
    // With an 8-byte ffi_arg, a 1-byte integer still occupies 8 bytes, and a double also gives 8.
    return std::max(type->size, sizeof(ffi_arg));
}

// Stores an exported foreign datum in the return slot; integers narrower than a register are
// widened as libffi requires of closures.
void StoreReturn(const ffi_type* type, const void* datum, void* slot) {
    // Signedness decides the widening: the byte 0xFF becomes 255 as UINT8, but -1 with all upper
    // bits set as SINT8. A plain copy of one byte would leave the rest of the register unset by
    // this function.
    switch (type->type) {
    case FFI_TYPE_UINT8:
        *static_cast<ffi_arg*>(slot) = *static_cast<const uint8_t*>(datum);
        break;
    case FFI_TYPE_SINT8:
        *static_cast<ffi_sarg*>(slot) = *static_cast<const int8_t*>(datum);
        break;
    case FFI_TYPE_UINT16:
        *static_cast<ffi_arg*>(slot) = *static_cast<const uint16_t*>(datum);
        break;
    case FFI_TYPE_SINT16:
        *static_cast<ffi_sarg*>(slot) = *static_cast<const int16_t*>(datum);
        break;
    case FFI_TYPE_UINT32:
        *static_cast<ffi_arg*>(slot) = *static_cast<const uint32_t*>(datum);
        break;
    case FFI_TYPE_SINT32:
        *static_cast<ffi_sarg*>(slot) = *static_cast<const int32_t*>(datum);
        break;
    default:
        // Types not widened above, such as 64-bit integers, floating-point numbers, pointers and
        // structures, are copied at their own size.
        std::memcpy(slot, datum, type->size);
        break;
    }
}

// Turns one native argument into an engine value (one reference for the caller).
bool ImportArgument(XoTypeInfoRef declared, const XoResolvedTypeInfo& resolved, void* argument,
                    XoValueRef& r_value) {
    // The argument is the address of the native argument, not the argument itself, hence the extra
    // dereference for value handles below.
    if (!XoTypeInfoIsForeign(resolved.type)) {
        // Everything else travels as a value handle.
        r_value = XoValueRetain(*static_cast<XoValueRef*>(argument));
        return true;
    }
    const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved.type);
    // A foreign type may have bit patterns that count as undefined; these become the null value
    // before any bridging or wrapping is tried.
    if (descriptor->defined != nullptr && !descriptor->defined(argument)) {
        r_value = XoValueRetain(kXoNull);
        return true;
    }
    // Without a bridge type there is no engine value to convert to, so the native bytes are
    // wrapped in a foreign value carrying the declared type rather than the resolved one.
    if (descriptor->bridge == nullptr || descriptor->bridge == kXoNullTypeInfo) {
        XoForeignValueRef value = nullptr;
        if (!XoForeignValueCreate(declared, argument, value)) return false;
        r_value = value;
        return true;
    }
    if (descriptor->import_value == nullptr) return XoErrorThrowGeneric(XoSTR("foreign type has no import"));
    return descriptor->import_value(descriptor, argument, false, r_value);
}

// Where native code lands: libffi hands over the return slot, the argument addresses and the
// handler. Errors stay pending; the caller then finds a zero result.
void ClosureEntryPoint(ffi_cif* layout, void* return_slot, void** arguments, void* user_data) {
    // Clearing the slot before anything can fail is what makes each early return below yield zero.
    size_t slot_size = ReturnSlotSize(layout->rtype);
    if (slot_size > 0) std::memset(return_slot, 0, slot_size);

    XoHandlerRef handler = static_cast<XoHandlerRef>(user_data);
    // The handler's type may be a named type, while the parameter queries below need the handler
    // type behind it.
    XoTypeInfoRef type = XoTypeInfoFollowNamed(RecordOf(handler)->type);
    uint32_t count = XoHandlerTypeInfoGetParameterCount(type);
    // This must precede the import loop, which would otherwise write past the end of values.
    if (count > kMaximumClosureParameters) {
        XoErrorThrowUnimplemented(XoSTR("closures only supported for handlers with at most 16 parameters"));
        return;
    }
    XoTypeInfoRef return_type = XoHandlerTypeInfoGetReturnType(type);
    XoResolvedTypeInfo resolved_return;
    // Resolving the return type before the call means an unresolvable one fails without running
    // the handler.
    if (!XoTypeInfoResolve(return_type, resolved_return)) return;

    XoValueRef values[kMaximumClosureParameters] = {};
    uint32_t made = 0;
    bool ok = true;
    // made advances only past an argument that was imported. If the third import fails, made stays
    // at 2 and the cleanup releases exactly two values.
    for (; ok && made < count; ++made) {
        XoResolvedTypeInfo resolved;
        if (XoHandlerTypeInfoGetParameterMode(type, made) != kXoHandlerTypeFieldModeIn)
            ok = XoErrorThrowUnimplemented(XoSTR("closures only support in arguments"));
        else
            ok = XoTypeInfoResolve(XoHandlerTypeInfoGetParameterType(type, made), resolved) &&
                 ImportArgument(XoHandlerTypeInfoGetParameterType(type, made), resolved, arguments[made],
                                values[made]);
        if (!ok) break;
    }

    XoValueRef result = nullptr;
    // The return type is compared with the null type both directly and after resolving, so a named
    // type standing for it also leaves the slot alone.
    if (ok && XoHandlerInvoke(handler, values, count, result) && return_type != kXoNullTypeInfo &&
        resolved_return.named_type != kXoNullTypeInfo) {
        if (XoTypeInfoIsForeign(resolved_return.type)) {
            const XoForeignTypeDescriptor* descriptor = XoForeignTypeInfoGetDescriptor(resolved_return.type);
            // The datum is exported aside, so a failing export leaves the slot zero.
            alignas(std::max_align_t) uint8_t datum[64] = {};
            void* buffer = datum;
            // Up to 64 bytes are exported on the stack; an 80-byte structure takes a heap block,
            // which is deleted below.
            if (descriptor->size > sizeof(datum) && !XoMemoryNew(descriptor->size, buffer)) buffer = nullptr;
            if (buffer != nullptr && descriptor->export_value != nullptr &&
                descriptor->export_value(descriptor, result, false, buffer))
                StoreReturn(layout->rtype, buffer, return_slot);
            else if (buffer != nullptr && descriptor->export_value == nullptr)
                XoErrorThrowGeneric(XoSTR("foreign type has no export"));
            if (buffer != datum) XoMemoryDelete(buffer);
        } else {
            *static_cast<XoValueRef*>(return_slot) = result;
            // The native caller now owns this reference. Clearing the local keeps the release
            // below from taking it back.
            result = nullptr;
        }
    }
    XoValueRelease(result);
    // The callee may have replaced arguments, so this releases the array's present contents.
    for (uint32_t i = 0; i < made; ++i)
        XoValueRelease(values[i]);
}

} // namespace

void XoHandlerRegisterKind() {
    XoValueRegisterKind(kXoValueTypeCodeHandler, &kHandlerOperations);
}

bool XoHandlerCreate(XoTypeInfoRef type, const XoHandlerCallbacks* callbacks, const void* context,
                     XoHandlerRef& r_handler) {
    // Registration has to come before the allocation, which refers to the kind by its type code.
    XoHandlerRegisterKind();
    XoValueRef value = nullptr;
    if (!XoValueAllocate(kXoValueTypeCodeHandler, kContextOffset + callbacks->context_size, value))
        return false;
    // Only type and callbacks are set. The closure fields are not, so this counts on
    // XoValueAllocate returning zeroed memory.
    HandlerRecord* handler = RecordOf(value);
    handler->type = XoValueRetainAs(type);
    handler->callbacks = callbacks;
    if (callbacks->context_size > 0) std::memcpy(ContextOf(value), context, callbacks->context_size);
    r_handler = handler;
    return true;
}

void* XoHandlerGetContext(XoHandlerRef handler) {
    return ContextOf(handler);
}
const XoHandlerCallbacks* XoHandlerGetCallbacks(XoHandlerRef handler) {
    return RecordOf(handler)->callbacks;
}
XoTypeInfoRef XoHandlerGetTypeInfo(XoHandlerRef handler) {
    return RecordOf(handler)->type;
}

// Passes straight through to the callback table. Neither the argument count nor the argument types
// are compared with the handler's type here.
bool XoHandlerInvoke(XoHandlerRef handler, XoValueRef* arguments, uint32_t argument_count,
                     XoValueRef& r_result) {
    return RecordOf(handler)->callbacks->invoke(ContextOf(handler), arguments, argument_count, r_result);
}

bool XoHandlerExternalInvoke(XoHandlerRef handler, XoValueRef* arguments, uint32_t argument_count,
                             XoValueRef& r_result) {
    return XoHandlerInvoke(handler, arguments, argument_count, r_result);
}

XoErrorRef XoHandlerTryToInvokeWithList(XoHandlerRef handler, XoProperListRef& x_list, XoValueRef& r_result) {
    return InvokeWithList(handler, x_list, r_result);
}

XoErrorRef XoHandlerTryToExternalInvokeWithList(XoHandlerRef handler, XoProperListRef& x_list,
                                                XoValueRef& r_result) {
    return InvokeWithList(handler, x_list, r_result);
}

bool XoHandlerGetFunctionPtr(XoHandlerRef handler, void*& r_function) {
    return XoHandlerGetFunctionPtrWithAbi(handler, 0, r_function);
}

bool XoHandlerGetFunctionPtrWithAbi(XoHandlerRef handler, uint32_t abi, void*& r_function) {
    HandlerRecord* record = RecordOf(handler);
    ffi_abi layout_abi;
    if (!XoHandlerAbiToLayoutAbi(abi, layout_abi)) return false;
    // ABI numbers 0 and 4 share the one default closure kept in the record; the others are looked
    // up in the list by libffi ABI.
    bool is_default = abi == 0 || abi == 4;
    if (is_default && record->default_code != nullptr) {
        r_function = record->default_code;
        return true;
    }
    if (!is_default)
        for (ClosureEntry* entry = record->other_closures; entry != nullptr; entry = entry->next)
            if (entry->abi == layout_abi) {
                r_function = entry->code;
                return true;
            }

    ffi_cif* layout = nullptr;
    // libffi keeps this pointer in the closure instead of copying the layout, so the layout must
    // last as long as the closure.
    if (!XoHandlerTypeInfoGetLayoutType(record->type, layout_abi, layout)) return false;
    void* code = nullptr;
    ffi_closure* closure = static_cast<ffi_closure*>(ffi_closure_alloc(sizeof(ffi_closure), &code));
    if (closure == nullptr) return XoErrorThrowOutOfMemory();
    // The closure does not retain the handler: its address is valid while the handler lives.
    if (ffi_prep_closure_loc(closure, layout, ClosureEntryPoint, handler, code) != FFI_OK) {
        ffi_closure_free(closure);
        return XoErrorThrowGeneric(XoSTR("unexpected libffi failure"));
    }
    // The record is changed only once the closure is ready, so a failure above leaves it as it was
    // and a later request can try again.
    if (is_default) {
        record->default_closure = closure;
        record->default_code = code;
    } else {
        ClosureEntry* entry = nullptr;
        if (!XoMemoryAllocateTyped(1, entry)) {
            // The closure is not yet linked to the record, so finalization would not find it; it
            // has to be freed here.
            ffi_closure_free(closure);
            return false;
        }
        *entry = {record->other_closures, layout_abi, closure, code};
        record->other_closures = entry;
    }
    r_function = code;
    return true;
}
