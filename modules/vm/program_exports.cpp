// The table of the program's exported functions, and the VM's builtin native functions.
#include "modules/vm/program_exports.h"

#include "foundation/io/foreign_value.h"
#include "foundation/io/handler_value.h"
#include "foundation/io/stream.h"
#include "foundation/values/error.h"
#include "foundation/values/typeinfo.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Resolves a function name to its address by binary search in one constant table, and defines the
// small native functions for repeat loops and throwing that stand in the same table. Names are
// compared byte by byte over their full length, so the order of the rows is part of the lookup's
// correctness. Nothing here is allocated or changed at run time, except that the counted repeat
// works on a counter its caller owns.
template <typename Function> void* Address(Function function) {
    // Only reinterpret_cast turns a function pointer into void*; static_cast does not compile
    // here. The signature is lost, so whoever calls through the address must know it.
    return reinterpret_cast<void*>(function);
}

// Sorted by name (byte order), checked by a test.
const XoScriptProgramExport kExports[] = {
    {"XoAggregateTypeInfo", Address(&XoAggregateTypeInfo)},
    {"XoAnyTypeInfo", Address(&XoAnyTypeInfo)},
    {"XoArrayTypeInfo", Address(&XoArrayTypeInfo)},
    {"XoBooleanTypeInfo", Address(&XoBooleanTypeInfo)},
    {"XoDataTypeInfo", Address(&XoDataTypeInfo)},
    {"XoForeignBoolTypeInfo", Address(&XoForeignBoolTypeInfo)},
    {"XoForeignCBoolTypeInfo", Address(&XoForeignCBoolTypeInfo)},
    {"XoForeignCCharTypeInfo", Address(&XoForeignCCharTypeInfo)},
    {"XoForeignCSCharTypeInfo", Address(&XoForeignCSCharTypeInfo)},
    {"XoForeignCSIntTypeInfo", Address(&XoForeignCSIntTypeInfo)},
    {"XoForeignCSLongLongTypeInfo", Address(&XoForeignCSLongLongTypeInfo)},
    {"XoForeignCSLongTypeInfo", Address(&XoForeignCSLongTypeInfo)},
    {"XoForeignCSShortTypeInfo", Address(&XoForeignCSShortTypeInfo)},
    {"XoForeignCUCharTypeInfo", Address(&XoForeignCUCharTypeInfo)},
    {"XoForeignCUIntTypeInfo", Address(&XoForeignCUIntTypeInfo)},
    {"XoForeignCULongLongTypeInfo", Address(&XoForeignCULongLongTypeInfo)},
    {"XoForeignCULongTypeInfo", Address(&XoForeignCULongTypeInfo)},
    {"XoForeignCUShortTypeInfo", Address(&XoForeignCUShortTypeInfo)},
    {"XoForeignDoubleTypeInfo", Address(&XoForeignDoubleTypeInfo)},
    {"XoForeignFloatTypeInfo", Address(&XoForeignFloatTypeInfo)},
    {"XoForeignNaturalFloatTypeInfo", Address(&XoForeignNaturalFloatTypeInfo)},
    {"XoForeignNaturalSIntTypeInfo", Address(&XoForeignNaturalSIntTypeInfo)},
    {"XoForeignNaturalUIntTypeInfo", Address(&XoForeignNaturalUIntTypeInfo)},
    {"XoForeignPointerTypeInfo", Address(&XoForeignPointerTypeInfo)},
    {"XoForeignSInt16TypeInfo", Address(&XoForeignSInt16TypeInfo)},
    {"XoForeignSInt32TypeInfo", Address(&XoForeignSInt32TypeInfo)},
    {"XoForeignSInt64TypeInfo", Address(&XoForeignSInt64TypeInfo)},
    {"XoForeignSInt8TypeInfo", Address(&XoForeignSInt8TypeInfo)},
    {"XoForeignSIntPtrTypeInfo", Address(&XoForeignSIntPtrTypeInfo)},
    {"XoForeignSIntSizeTypeInfo", Address(&XoForeignSIntSizeTypeInfo)},
    {"XoForeignSIntTypeInfo", Address(&XoForeignSIntTypeInfo)},
    {"XoForeignUInt16TypeInfo", Address(&XoForeignUInt16TypeInfo)},
    {"XoForeignUInt32TypeInfo", Address(&XoForeignUInt32TypeInfo)},
    {"XoForeignUInt64TypeInfo", Address(&XoForeignUInt64TypeInfo)},
    {"XoForeignUInt8TypeInfo", Address(&XoForeignUInt8TypeInfo)},
    {"XoForeignUIntPtrTypeInfo", Address(&XoForeignUIntPtrTypeInfo)},
    {"XoForeignUIntSizeTypeInfo", Address(&XoForeignUIntSizeTypeInfo)},
    {"XoForeignUIntTypeInfo", Address(&XoForeignUIntTypeInfo)},
    {"XoNullTypeInfo", Address(&XoNullTypeInfo)},
    {"XoNumberTypeInfo", Address(&XoNumberTypeInfo)},
    {"XoProperListTypeInfo", Address(&XoProperListTypeInfo)},
    {"XoScriptBuiltinRepeatCounted", Address(&XoScriptBuiltinRepeatCounted)},
    {"XoScriptBuiltinRepeatDownToCondition", Address(&XoScriptBuiltinRepeatDownToCondition)},
    {"XoScriptBuiltinRepeatDownToIterate", Address(&XoScriptBuiltinRepeatDownToIterate)},
    {"XoScriptBuiltinRepeatUpToCondition", Address(&XoScriptBuiltinRepeatUpToCondition)},
    {"XoScriptBuiltinRepeatUpToIterate", Address(&XoScriptBuiltinRepeatUpToIterate)},
    {"XoScriptBuiltinThrow", Address(&XoScriptBuiltinThrow)},
    {"XoStreamTypeInfo", Address(&XoStreamTypeInfo)},
    {"XoStringTypeInfo", Address(&XoStringTypeInfo)},
};

} // namespace

// The name need not end in a zero byte, because only `length` bytes are read. Case counts.
void* XoScriptLookupProgramExport(const char* name, size_t length) {
    const XoScriptProgramExport* end = kExports + sizeof(kExports) / sizeof(kExports[0]);
    // Needs the rows in byte order: digits come before capitals, so SInt8 precedes SIntPtr, and
    // SInt64 precedes SInt8 because '6' is below '8'. A row out of place can be missed although it
    // is present.
    const XoScriptProgramExport* at = std::lower_bound(
        kExports, end, std::string_view(name, length),
        [](const XoScriptProgramExport& entry, std::string_view key) { return entry.name < key; });
    // The search gives the first row not below the key, which need not be a match: "XoArray" lands
    // on "XoArrayTypeInfo" and must be answered with null. The test against `end` comes first
    // because a key above the last name leaves no row to read.
    return at != end && std::string_view(at->name) == std::string_view(name, length) ? at->address : nullptr;
}

// The rows are static, so the caller must not free them.
const XoScriptProgramExport* XoScriptProgramExports(size_t& r_count) {
    r_count = sizeof(kExports) / sizeof(kExports[0]);
    return kExports;
}

// Testing before decrementing keeps the unsigned counter from wrapping at 0. A counter of 3 gives
// true three times, leaving 2, 1 and 0, then false with the counter still 0.
bool XoScriptBuiltinRepeatCounted(uint32_t* counter) {
    if (*counter == 0) return false;
    --*counter;
    return true;
}

// The limit itself is included: counting 1 to 3 by 1 holds for 1, 2 and 3 and fails at 4.
bool XoScriptBuiltinRepeatUpToCondition(double counter, double limit) {
    return counter <= limit;
}

double XoScriptBuiltinRepeatUpToIterate(double counter, double step) {
    return counter + step;
}

// Also includes the limit; only the direction of the comparison differs from the upward condition.
bool XoScriptBuiltinRepeatDownToCondition(double counter, double limit) {
    return counter >= limit;
}

// The step is added here too, so a downward count takes a negative step: 5 with step -2 gives 3.
double XoScriptBuiltinRepeatDownToIterate(double counter, double step) {
    return counter + step;
}

// The bool is the answer of XoErrorThrowGeneric passed on unchanged, not a result of its own.
bool XoScriptBuiltinThrow(XoString* message) {
    return XoErrorThrowGeneric(message);
}
