// The standard modules: builtin modules of the module language (numbers, logic, strings, chars,
// code units, bytes, binary data, lists, arrays, sorting, types, conversions, foreign C types,
// the Java bridge, system, dates, files, streams, assertions and unit-test output).
//
// How a builtin module is made (the pattern later builtin modules follow):
// - Its text form is `<word>_module.tvasm` in this folder, written by generate_modules.py from
//   the handler tables there (signatures, shim indices, syntax names, handlers written in the
//   module language). Its foreign handlers and foreign types bind decimal shim indices.
// - Its stored bytes are that text assembled (standard_module_bytes.cpp, written by the same
//   script through tvasm); a test assembles every text again and compares.
// - Its native handlers are plain functions in a file of this folder, each with the parameters
//   of its foreign handler: `in` value types as borrowed references, foreign types as C values,
//   `out` and `inout` parameters as references to the slot. `XoStandardShim<&Function>` is the
//   shim that reads those arguments (standard_support.h); the file's `...ShimsInstall` puts the
//   module's shims into the table at its range.
// - Its registration record (standard_registry.cpp) carries the bytes, the initialise and
//   finalise callbacks and the shared shim table; records are registered in a fixed order so
//   that start-up reads `__builtin__` first.
#pragma once

#include "modules/vm/module_record.h"

#include <cstddef>
#include <cstdint>

// Copies a module's shims into the table from the first index on.
template <size_t N>
void XoStandardShimsCopy(XoScriptShim* table, uint32_t first, const XoScriptShim (&shims)[N]) {
    for (size_t i = 0; i < N; ++i)
        table[first + i] = shims[i];
}

// Fills the shim table's entries of the standard modules.
void XoStandardShimsInstall(XoScriptShim* table);
// Registers the standard modules' records (before `__builtin__`'s, which comes last).
void XoStandardModulesRegister(const XoScriptShim* table, uint32_t count);

// Each family's shims, and the initialise and finalise callbacks of the modules that have them.
void XoStandardNumberShimsInstall(XoScriptShim* shims);
void XoStandardListShimsInstall(XoScriptShim* shims);
void XoStandardTextShimsInstall(XoScriptShim* shims);
void XoStandardTypeShimsInstall(XoScriptShim* shims);
void XoStandardSystemShimsInstall(XoScriptShim* shims);
bool XoStandardMathInitialize();
void XoStandardMathFinalize();
bool XoStandardForeignInitialize();
void XoStandardForeignFinalize();
bool XoStandardJavaInitialize();
void XoStandardJavaFinalize();
