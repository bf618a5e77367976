// The library operations of library_strings.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_strings.h"

#include "script/interpreter/exec_context.h"

