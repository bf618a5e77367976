// Running module handlers: the interpreter of validated bytecode, with typed registers, calls
// that push frames on one interpreter (no native recursion), foreign calls, and the unwinding
// that gives errors the module source positions they passed through.
#pragma once

#include "modules/vm/module_link.h"

// Runs the handler of the instance to its return. `arguments` holds one value per parameter
// (any value for an out parameter); on success out and in-out arguments are replaced (the old
// values released) and the result is handed over when r_result is given.
bool XoScriptExecuteHandler(XoScriptInstance* instance, const XoScriptDefinition* handler,
                            XoValueRef* arguments, uint32_t argument_count, XoValueRef* r_result);

// Stores the value into a place of the declared type (none: as it is), converting between
// foreign values and their bridge values; false when it does not conform (no error raised
// then unless resolution or conversion raised one; r_conforms tells which).
bool XoScriptConvertForStore(XoTypeInfoRef type, XoValueRef value, XoValueRef& r_stored, bool& r_conforms);
