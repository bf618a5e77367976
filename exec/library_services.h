// What the script language calls in the command and function library, by area, and the few
// library services that are plain data or arithmetic.
#pragma once

#include "exec/library_arrays.h"
#include "exec/library_datetime.h"
#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_filters.h"
#include "exec/library_graphics.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "exec/library_logic.h"
#include "exec/library_math.h"
#include "exec/library_security.h"
#include "exec/library_strings.h"
#include "exec/library_types.h"

#include <cstdint>

// Flow of control: exit to top (6) sets the exit-all flag and gives normal, any other target
// gives itself; the others give their status.
void XoEngineExecExit(XoExecContext& context, uint32_t& r_status, uint32_t target_status);
void XoEngineExecBreak(XoExecContext& context, uint32_t& r_status);
void XoEngineExecNextRepeat(XoExecContext& context, uint32_t& r_status);
void XoEngineExecPass(XoExecContext& context, uint32_t& r_status);
void XoEngineExecPassToTop(XoExecContext& context, uint32_t& r_status);

// Cookies have no place in this engine's server output: an empty operation.
void XoServerExecPutCookie(XoExecContext& context, XoStringRef name, XoStringRef value);

inline uint64_t XoSwapUInt64(uint64_t value) {
    return __builtin_bswap64(value);
}
