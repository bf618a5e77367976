// The pixel budget every decoder checks before it allocates: 0 < width, height ≤ 65535 and
// width × height ≤ 2^26, in 64-bit arithmetic. An image past it fails like a corrupt one.
#pragma once

#include <cstdint>

inline constexpr uint32_t kXoImageMaxDimension = 65535;
inline constexpr uint64_t kXoImageMaxPixels = uint64_t{1} << 26;
// What all the frames of one multi-frame image may hold together: the image cache's limit.
inline constexpr uint64_t kXoImageMaxFrameBytes = uint64_t{256} << 20;

inline bool XoImageSizeIsWithinBudget(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width <= kXoImageMaxDimension && height <= kXoImageMaxDimension &&
           width * height <= kXoImageMaxPixels;
}
