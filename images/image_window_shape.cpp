// Images as the shapes of stack windows.
#include "images/image_window_shape.h"

#include "images/formats/image_bitmap.h"
#include "images/formats/resample.h"
#include "images/image.h"
#include "objects/object_handle.h"
#include "platform/x11/window_shape.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The image of the id as the stack finds it (its own objects, its family, then every stack's),
// opened for the length of the read; its current frame at its size times the scale.
bool ShapePixels(XoStack* stack, uint32_t image_id, double scale, XoWindowShapePixels& r_pixels) {
    XoImage* image = XoImage::From(stack->findObjectById(kXoObjectTypeImage, image_id));
    if (image == nullptr) return false;
    image->setFlag(true, kXoImageFlagAlwaysBuffer);
    image->open();
    XoImageBitmap* bitmap = nullptr;
    bool read = image->copyBitmap(bitmap);
    image->close();
    if (!read || bitmap == nullptr) return false;
    if (scale > 0 && scale != 1) {
        auto side = [&](uint32_t length) {
            return uint32_t(std::clamp(std::lround(length * scale), 1L, 32767L));
        };
        // A picture of opaque and transparent pixels stays one (its edges are not blended into
        // partial alpha); one with partial alpha is smoothed.
        XoImageBitmapCheckTransparency(bitmap);
        XoImageBitmap* scaled = nullptr;
        bool resampled = XoImageBitmapResample(
            bitmap, side(bitmap->width), side(bitmap->height),
            bitmap->has_partial_alpha ? kXoResampleBilinear : kXoResampleNearest, scaled);
        XoImageBitmapDestroy(bitmap);
        if (!resampled) return false;
        bitmap = scaled;
    }
    XoWindowShapePixels pixels;
    pixels.width = bitmap->width;
    pixels.height = bitmap->height;
    pixels.argb.resize(size_t(bitmap->width) * bitmap->height);
    for (uint32_t y = 0; y < bitmap->height; y++)
        std::copy_n(reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(bitmap->pixels) +
                                                      size_t(y) * bitmap->stride),
                    bitmap->width, pixels.argb.data() + size_t(y) * bitmap->width);
    XoImageBitmapDestroy(bitmap);
    r_pixels = std::move(pixels);
    return true;
}

} // namespace

void XoImageProvideWindowShapes() {
    XoWindowShapeSetSource(ShapePixels);
}

void XoImageWindowShapeChanged(XoImage* image) {
    if (image == nullptr || image->getId() == 0 || Xostacks == nullptr) return;
    // The stacks first: a window made again may change the list.
    std::vector<XoObjectHandle> shaped;
    for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
        XoStack* stack = Xostacks->getStackAt(i);
        if (stack != nullptr && stack->hasWindow() && stack->getWindowShape() == image->getId())
            shaped.emplace_back(stack);
    }
    for (XoObjectHandle& handle : shaped)
        if (XoStack* stack = XoStack::From(handle.get())) stack->applyWindowShape();
}
