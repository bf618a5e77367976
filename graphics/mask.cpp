// Alpha mask images.
#include "graphics/mask.h"

#include "foundation/values/memory.h"

#include <cstdint>

size_t XoGMaskComputeImageSize(const XoGMask& mask) {
    int64_t width = int64_t{mask.bounds.right} - mask.bounds.left;
    int64_t height = int64_t{mask.bounds.bottom} - mask.bounds.top;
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

bool XoGMaskCreate(const XoGMaskDescription& description, XoGMask*& r_mask) {
    int64_t right = int64_t{description.x} + description.width;
    int64_t bottom = int64_t{description.y} + description.height;
    if (right > INT32_MAX || bottom > INT32_MAX) return false;
    void* record;
    if (!XoMemoryNew(sizeof(XoGMask), record)) return false;
    auto* mask = static_cast<XoGMask*>(record);
    mask->image = description.pixels;
    mask->bounds = {description.x, description.y, int32_t(right), int32_t(bottom)};
    bool known = description.format == 0 || description.format == 1;
    mask->rowBytes = known ? description.width : 0;
    mask->format = description.format == 1 ? kXoGMaskFormatA8 : kXoGMaskFormatBW;
    r_mask = mask;
    return true;
}

void XoGMaskRelease(XoGMask* mask) {
    if (mask == nullptr) return;
    XoGMaskFreeImage(*mask);
    XoMemoryDelete(mask);
}

XoGRectangle XoGMaskGetBounds(const XoGMask* mask) {
    if (mask == nullptr) return {0, 0, 0, 0};
    return {float(mask->bounds.left), float(mask->bounds.top),
            float(int64_t{mask->bounds.right} - mask->bounds.left),
            float(int64_t{mask->bounds.bottom} - mask->bounds.top)};
}
