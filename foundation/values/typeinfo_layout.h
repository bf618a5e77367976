// Native call layouts of handler and foreign types, for libffi. A handler type prepares one
// call interface per ABI on first request and keeps it as long as the type info lives.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <ffi.h>

// The call interface for calling, or being called by, a native function of the handler
// type (a named type is read through its binding) with the ABI. In parameters of foreign types travel as
// their native datum; values, and out and in-out parameters, travel by address. A return type of the
// undefined type is void. An unbound type fails with the unbound-type error, a libffi failure with
// "unexpected libffi failure".
bool XoHandlerTypeInfoGetLayoutType(XoTypeInfoRef handler, ffi_abi abi, ffi_cif*& r_layout);

// The libffi type of a foreign type's native datum (null when its layout codes have none).
ffi_type* XoForeignTypeInfoGetLayoutType(XoTypeInfoRef type);

// The libffi ABI of a handler ABI code: 0 and 4 cdecl, 1 stdcall, 2 thiscall, 3 fastcall,
// 5 pascal, 6 register. Codes above 6 fail with "invalid abi specified".
bool XoHandlerAbiToLayoutAbi(uint32_t abi, ffi_abi& r_abi);
