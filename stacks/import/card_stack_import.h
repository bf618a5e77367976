// The import of old card stacks (format 1 and 2): a file that is neither a stack file nor a
// script-only stack is offered here by the loader. The stack comes as a bare data fork, a
// MacBinary file or BinHex 4.0 text; its blocks are walked into an intermediate model
// (stacks/import/card_stack_model_internal.h) and converted into a new engine stack. The file
// is only read: everything happens on an in-memory copy.
//
// The import log (the hcImportStat global property) is emptied at the start of each import and
// gets one line per message, lines separated by a line feed.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoIOHandle;
class XoStack;

// The whole import of the file at `path` read from `stream` (from its current position): the
// new main stack, not yet joined to the dispatcher, in `r_stack` with status 0; status 2 and no
// stack when the file is no such stack or is damaged beyond reading. When the log has more than
// its first line and error dialogs are not locked, the stack named "HyperCard Import Status"
// (when one is open) shows the log over the default stack, beside the imported stack.
uint32_t XoHCImportStack(XoStringRef path, XoIOHandle* stream, XoStack*& r_stack);

// The same over bytes in memory (no status window): the fuzz target's and the tests' entry.
uint32_t XoHCImportStackFromBytes(XoStringRef path, const uint8_t* bytes, uint32_t length, XoStack*& r_stack);

// Only the block walk over the bytes (no stack made): 0 or 2.
uint32_t XoHCParseStackBytes(const uint8_t* bytes, uint32_t length);

// The import log as text (retained), and the hook through which the log reaches the global
// property.
XoStringRef XoHCImportCopyLog();
