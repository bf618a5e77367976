// Reals read as 32-bit integers, with the rules of the engine's numbers: halves round away from
// zero, values beyond the range clamp to its ends, and not-a-number gives 0. An unsigned reading
// of a negative value is 0.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

inline int32_t XoExecRealToInteger(double value) {
    if (std::isnan(value)) return 0;
    double rounded = std::round(value);
    if (rounded >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (rounded <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(rounded);
}

inline uint32_t XoExecRealToUnsigned(double value) {
    if (std::isnan(value) || value < 0) return 0;
    double rounded = std::round(value);
    if (rounded >= 4294967295.0) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(rounded);
}
