// The object-model operations whose subsystem is not built yet, one row each. An operation
// listed here fails with the not-built execution error naming it (never a silent success); a row
// goes when its operation is built.
#pragma once

#include <cstdint>

class XoExecContext;

enum XoObjectsNotBuiltOperation : uint32_t {
    kXoNotBuiltDeleteObjects, // deleting objects named by chunks
};

// The operation's name.
const char* XoObjectsNotBuiltName(XoObjectsNotBuiltOperation operation);
// Adds the not-built error line and leaves the unimplemented error pending; false.
bool XoObjectsNotBuilt(XoObjectsNotBuiltOperation operation);
// The same, answering the IO status of an error (2).
uint32_t XoObjectsNotBuiltStatus(XoObjectsNotBuiltOperation operation);
// Raises the not-built error on the context; false.
bool XoObjectsRaiseNotBuilt(XoExecContext& context, XoObjectsNotBuiltOperation operation);
