// Small helpers shared by the value tests.
#pragma once

#include "foundation/values/error.h"
#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

// Catches the pending error a failing call must leave, and reports whether there was one.
inline bool TakePendingError() {
    XoErrorRef error;
    if (!XoErrorCatch(error)) return false;
    XoValueRelease(error);
    return true;
}

// Fills a block with a pattern of its seed, which XoTestHasPattern finds again: a block that
// moved, shrank or was written over by another shows it.
inline void XoTestFill(void* block, size_t size, uint8_t seed) {
    auto* bytes = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 13);
}

inline bool XoTestHasPattern(const void* block, size_t size, uint8_t seed) {
    auto* bytes = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] != uint8_t(seed + i * 13)) return false;
    return true;
}
