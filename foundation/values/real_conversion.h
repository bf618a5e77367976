// Reals to integers without undefined behaviour: a C++ conversion of a double that is not a
// number, or lies outside the integer type, is undefined. Every conversion of an engine value
// that may hold anything (a script's number, a value read from a file, a product of two such
// values) goes through these: not a number gives 0, the value is truncated toward zero into 64
// bits (saturating at the 64-bit limits, so infinities land there), and the 64-bit result is
// then either wrapped to the narrower type (its low bits kept) or saturated to its range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Truncated toward zero into 64 bits; not a number is 0, values beyond the range saturate.
inline int64_t XoRealToInt64(double value) {
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; every double below it converts.
    constexpr double kLimit = 9223372036854775808.0;
    if (value >= kLimit) return std::numeric_limits<int64_t>::max();
    if (value < -kLimit) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

// The low bits of the truncated 64-bit value.
inline uint16_t XoRealToUInt16Wrapped(double value) {
    return static_cast<uint16_t>(static_cast<uint64_t>(XoRealToInt64(value)) & 0xFFFFu);
}
inline int16_t XoRealToInt16Wrapped(double value) {
    return static_cast<int16_t>(XoRealToUInt16Wrapped(value));
}
inline uint32_t XoRealToUInt32Wrapped(double value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(XoRealToInt64(value)) & 0xFFFFFFFFu);
}

// The truncated 64-bit value saturated to the range of the type.
template <typename Integer> inline Integer XoRealToIntegerSaturated(double value) {
    int64_t whole = XoRealToInt64(value);
    if constexpr (std::numeric_limits<Integer>::is_signed) {
        if (whole < int64_t(std::numeric_limits<Integer>::min())) return std::numeric_limits<Integer>::min();
        if (whole > int64_t(std::numeric_limits<Integer>::max())) return std::numeric_limits<Integer>::max();
    } else {
        if (whole < 0) return 0;
        if (uint64_t(whole) > uint64_t(std::numeric_limits<Integer>::max()))
            return std::numeric_limits<Integer>::max();
    }
    return static_cast<Integer>(whole);
}
