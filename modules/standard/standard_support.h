// What the standard modules' native handlers share: the generic error, replacing an inout
// slot, and the shim that adapts the VM's uniform foreign call to one native function.
#pragma once

#include "modules/vm/module_record.h"

#include "foundation/values/error.h"
#include "foundation/values/value.h"

#include <cstddef>
#include <type_traits>
#include <utility>

// Raises the generic error with the reason and answers false.
inline bool XoStandardFail(const char* reason) {
    XoErrorThrowGeneric(XoSTR(reason));
    return false;
}

// Puts the new value (one reference, taken over) into the inout slot, releasing the old one.
template <typename T> void XoStandardReplace(T& x_slot, T value) {
    if (value == x_slot) {
        XoValueRelease(value);
        return;
    }
    XoValueRelease(x_slot);
    x_slot = value;
}

// A native handler's parameter read from its argument storage: a reference parameter (out and
// inout) receives the storage whose address the argument's cell holds.
template <typename P> P XoStandardShimArgument(void* argument) {
    if constexpr (std::is_lvalue_reference_v<P>)
        return **static_cast<std::remove_reference_t<P>**>(argument);
    else
        return *static_cast<P*>(argument);
}

template <auto Function> struct XoStandardShimOf;
template <typename R, typename... P, R (*Function)(P...)> struct XoStandardShimOf<Function> {
    static void call(void* result, void** arguments) {
        callWith(result, arguments, std::index_sequence_for<P...>{});
    }
    template <size_t... I> static void callWith(void* result, void** arguments, std::index_sequence<I...>) {
        (void)arguments;
        if constexpr (std::is_void_v<R>) {
            (void)result;
            Function(XoStandardShimArgument<P>(arguments[I])...);
        } else {
            *static_cast<R*>(result) = Function(XoStandardShimArgument<P>(arguments[I])...);
        }
    }
};

// The shim of one native handler (the shim table's entry for its binding).
template <auto Function> constexpr XoScriptShim XoStandardShim = &XoStandardShimOf<Function>::call;
