// The definitions of the operations that are not built: each raises the not-built error naming
// itself. The parameters keep their names in the list, so their being unused is expected here.
#include "exec/library_not_built.h"

#include "script/interpreter/exec_context.h"

#pragma GCC diagnostic ignored "-Wunused-parameter"

#define XO_NOT_BUILT(result, name, ...)                                                                      \
    result name(XoExecContext& context __VA_OPT__(, ) __VA_ARGS__) {                                         \
        context.raiseNotBuilt(#name);                                                                        \
        return result();                                                                                     \
    }
#define XO_NOT_BUILT_PROPERTY(word)
#include "exec/library_not_built.def"
#undef XO_NOT_BUILT
#undef XO_NOT_BUILT_PROPERTY
