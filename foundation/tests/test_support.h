// Small helpers shared by the value tests.
#pragma once

#include "foundation/values/error.h"
#include "foundation/values/value.h"

// Catches the pending error a failing call must leave, and reports whether there was one.
inline bool TakePendingError() {
    XoErrorRef error;
    if (!XoErrorCatch(error)) return false;
    XoValueRelease(error);
    return true;
}
