// The library operations this build does not have yet, declared from the list of what is not
// built (library_not_built.def). Each takes the execution context first like every library
// operation; when it runs it raises execution error 999 with its own name as hint, sets the
// context's status to error and writes no out-argument (a bool result is false). Nothing is
// raised at parse time, so scripts that merely mention such an operation load.
#pragma once

#include "exec/library_types.h"

#define XO_NOT_BUILT(result, name, ...) result name(XoExecContext& context __VA_OPT__(, ) __VA_ARGS__);
#define XO_NOT_BUILT_PROPERTY(word)
#include "exec/library_not_built.def"
#undef XO_NOT_BUILT
#undef XO_NOT_BUILT_PROPERTY
