// Alpha mask images.
#include "graphics/mask.h"

#include "foundation/values/memory.h"

#include <cstdint>

// Both edges are widened before subtracting, as they can lie up to 2^32 − 1 apart, more than
// int32_t holds.
size_t XoGMaskComputeImageSize(const XoGMask& mask) {
    int64_t width = int64_t{mask.bounds.right} - mask.bounds.left;
    int64_t height = int64_t{mask.bounds.bottom} - mask.bounds.top;
    // A stride shorter than the width also answers 0, which makes XoGMaskAllocateImage refuse the
    // mask.
    if (width <= 0 || height <= 0 || mask.rowBytes < width) return 0;
    uint64_t size = uint64_t{mask.rowBytes} * uint64_t(height);
    return size > uint64_t{INT32_MAX} ? 0 : size_t(size);
}

bool XoGMaskAllocateImage(XoGMask& x_mask) {
    size_t size = XoGMaskComputeImageSize(x_mask);
    if (size == 0) return false;
    void* image;
    if (!XoMemoryNew(size, image)) return false;
    x_mask.image = static_cast<uint8_t*>(image);
    return true;
}

void XoGMaskFreeImage(XoGMask& x_mask) {
    XoMemoryDelete(x_mask.image);
    x_mask.image = nullptr;
}
