// The program's own exported functions by name: what a binding string without a library, and a
// foreign type named by a function, resolve to. A table rather than the dynamic symbol table,
// so that the optimised, statically linked program answers the same as the shared build.
#pragma once

#include <cstddef>
#include <cstdint>

struct XoScriptProgramExport {
    const char* name;
    void* address;
};

// The address of the exported function of that exact name, or null.
void* XoScriptLookupProgramExport(const char* name, size_t length);

// The whole table, sorted by name (for its test).
const XoScriptProgramExport* XoScriptProgramExports(size_t& r_count);

// The VM's own native functions behind the builtin module's handlers.
bool XoScriptBuiltinRepeatCounted(uint32_t* counter);
bool XoScriptBuiltinRepeatUpToCondition(double counter, double limit);
double XoScriptBuiltinRepeatUpToIterate(double counter, double step);
bool XoScriptBuiltinRepeatDownToCondition(double counter, double limit);
double XoScriptBuiltinRepeatDownToIterate(double counter, double step);
struct XoString;
bool XoScriptBuiltinThrow(XoString* message);
