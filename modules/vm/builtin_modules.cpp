// The shim table and the registration of the builtin modules.
#include "modules/vm/builtin_modules.h"
#include "modules/standard/standard_modules.h"
#include "modules/vm/module_link.h"
#include "modules/vm/module_runtime_internal.h"
#include "modules/vm/program_exports.h"

#include "foundation/io/foreign_value.h"
#include "foundation/values/typeinfo.h"

#include <array>

namespace {

// A type-info shim stores the type info its function answers.
template <XoTypeInfoRef (*Function)()> void TypeInfoShim(void* result, void**) {
    *static_cast<XoTypeInfoRef*>(result) = Function();
}

// Each entry of arguments points at the storage of an argument, not at its value, so a pointer
// argument is reached through two pointers. T must match the stored type exactly, since nothing
// here checks the type or the index.
template <typename T> T Argument(void** arguments, uint32_t index) {
    return *static_cast<T*>(arguments[index]);
}

// The native function receives the uint32_t* itself rather than a copied count. Its answer is
// stored as a single byte, so the caller's result storage is read as uint8_t, not as a wider
// integer.
void RepeatCountedShim(void* result, void** arguments) {
    *static_cast<uint8_t*>(result) = XoScriptBuiltinRepeatCounted(Argument<uint32_t*>(arguments, 0));
}

void RepeatUpToConditionShim(void* result, void** arguments) {
    *static_cast<uint8_t*>(result) =
        XoScriptBuiltinRepeatUpToCondition(Argument<double>(arguments, 0), Argument<double>(arguments, 1));
}

void RepeatUpToIterateShim(void* result, void** arguments) {
    *static_cast<double*>(result) =
        XoScriptBuiltinRepeatUpToIterate(Argument<double>(arguments, 0), Argument<double>(arguments, 1));
}

void RepeatDownToConditionShim(void* result, void** arguments) {
    *static_cast<uint8_t*>(result) =
        XoScriptBuiltinRepeatDownToCondition(Argument<double>(arguments, 0), Argument<double>(arguments, 1));
}

void RepeatDownToIterateShim(void* result, void** arguments) {
    *static_cast<double*>(result) =
        XoScriptBuiltinRepeatDownToIterate(Argument<double>(arguments, 0), Argument<double>(arguments, 1));
}

// Nothing is written to result, so a caller must not read it after this shim.
void ThrowShim(void*, void** arguments) {
    XoScriptBuiltinThrow(Argument<XoString*>(arguments, 0));
}

std::array<XoScriptShim, kXoScriptBuiltinShimCount> MakeShims() {
    // The braces set every entry to null, so an index that neither the assignments below nor the
    // standard modules fill stays null.
    std::array<XoScriptShim, kXoScriptBuiltinShimCount> shims{};
    // __builtin__, shims 0-19.
    shims[0] = TypeInfoShim<&XoAnyTypeInfo>;
    shims[1] = TypeInfoShim<&XoNullTypeInfo>;
    shims[2] = TypeInfoShim<&XoBooleanTypeInfo>;
    shims[3] = TypeInfoShim<&XoNumberTypeInfo>;
    shims[4] = TypeInfoShim<&XoStringTypeInfo>;
    shims[5] = TypeInfoShim<&XoDataTypeInfo>;
    shims[6] = TypeInfoShim<&XoArrayTypeInfo>;
    shims[7] = TypeInfoShim<&XoProperListTypeInfo>;
    shims[8] = TypeInfoShim<&XoForeignBoolTypeInfo>;
    shims[9] = TypeInfoShim<&XoForeignSIntTypeInfo>;
    shims[10] = TypeInfoShim<&XoForeignUIntTypeInfo>;
    shims[11] = TypeInfoShim<&XoForeignFloatTypeInfo>;
    shims[12] = TypeInfoShim<&XoForeignDoubleTypeInfo>;
    shims[13] = TypeInfoShim<&XoForeignPointerTypeInfo>;
    // The position in the table is the binding number: "14" reaches RepeatCountedShim. Moving an
    // entry without changing the bindings would call a function with the wrong argument types.
    shims[14] = RepeatCountedShim;
    shims[15] = RepeatUpToConditionShim;
    shims[16] = RepeatUpToIterateShim;
    shims[17] = RepeatDownToConditionShim;
    shims[18] = RepeatDownToIterateShim;
    shims[19] = ThrowShim;
    // The standard modules' ranges.
    XoStandardShimsInstall(shims.data());
    return shims;
}

const std::array<XoScriptShim, kXoScriptBuiltinShimCount> kShims = MakeShims();

// The size stays 0 until XoScriptBuiltinModulesRegister sets it, which is why the record is not
// const. It has static storage, so the pointer given to registration lasts as long as the program.
XoScriptBuiltinModuleInfo s_builtin_module = {nullptr, nullptr,       kXoScriptBuiltinModuleBytes, 0, nullptr,
                                              nullptr, kShims.data(), kXoScriptBuiltinShimCount};

} // namespace

// The table has kXoScriptBuiltinShimCount entries and the caller does not own it. An entry has to
// be tested for null before it is called.
const XoScriptShim* XoScriptBuiltinShimTable() {
    return kShims.data();
}

// In the fixed order of the builtin list: the standard modules first, `__builtin__` last, so
// that start-up (which walks the list from its head) reads `__builtin__` first.
void XoScriptBuiltinModulesRegister() {
    XoStandardModulesRegister(kShims.data(), kXoScriptBuiltinShimCount);
    // The size is filled in before the record is handed over, so registration never sees the
    // placeholder 0.
    s_builtin_module.size = kXoScriptBuiltinModuleSize;
    XoScriptRegisterBuiltinModule(&s_builtin_module);
}
