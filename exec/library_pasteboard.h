// Command and function library: the clipboard and the drag data: whether a format is among the
// keys of the clipboard data or the drag data, in their plain, raw and full forms.
// Every operation takes the execution context first; results come back through the last, out
// argument, and failures are reported through the context's status and the execution error list.
#pragma once

#include "exec/library_not_built.h"
#include "exec/library_types.h"
