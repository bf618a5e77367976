// The builtin modules: their stored bytes, the shared table of shims through which their
// foreign handlers and foreign types reach the program's native functions, and their records.
#pragma once

#include "modules/vm/module_record.h"

#include <cstdint>

// Every builtin module shares this table; entry n answers the binding string "n". Entries of
// modules that are not built yet are null (binding them reports the handler as unavailable).
inline constexpr uint32_t kXoScriptBuiltinShimCount = 822;
const XoScriptShim* XoScriptBuiltinShimTable();

extern const uint8_t kXoScriptBuiltinModuleBytes[];
extern const uint32_t kXoScriptBuiltinModuleSize;
