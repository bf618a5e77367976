// Drawing through an ink combiner: a layer of the object's pixels combined into the pixels below.
#include "rendering/ink_layer.h"

#include "graphics/context.h"
#include "rendering/ink_combiners.h"

#include <cstddef>

bool XoInkNeedsCombiner(uint8_t ink) {
    // Inks of 50 and above answer false as well, in line with XoInkCombinerFor, which would blend
    // them as source-over anyway.
    return ink < kXoInkCount && ink != kXoInkSrcCopy && ink != kXoInkBlendSrcOver;
}

namespace {

// The device pixels of the user rectangle that the context may change: its device bounds,
// rounded outward, within the clip and the pixels.
XoGIntegerEdgeRectangle DeviceArea(XoGContext* target, const XoRectangle& clip, const XoGRaster& pixels) {
    XoGRectangle user = {float(clip.x), float(clip.y), float(clip.width), float(clip.height)};
    XoGIntegerEdgeRectangle area = XoGRectangleGetIntegerEdges(
        XoGAffineTransformApplyToRectangle(user, XoGContextGetDeviceTransform(target)));
    // The clip arrives as origin and size and is turned into edges for the intersection.
    XoGIntegerRectangle bounds = XoGContextGetDeviceClipBounds(target);
    area = XoGIntegerEdgeRectangleIntersection(
        area, {bounds.x, bounds.y, bounds.x + int32_t(bounds.width), bounds.y + int32_t(bounds.height)});
    // This last cut keeps the area inside the raster, which the pixel address computed by the
    // caller depends on.
    return XoGIntegerEdgeRectangleIntersection(area, {0, 0, int32_t(pixels.width), int32_t(pixels.height)});
}

} // namespace

bool XoContextDrawThroughCombiner(XoContext* context, const XoRectangle& clip, uint8_t ink, uint8_t opacity,
                                  const std::function<void(XoContext*)>& paint) {
    if (context == nullptr || context->getType() == kXoContextKindRecording) return false;
    // Every combiner leaves the pixels as they are at opacity 0.
    if (opacity == 0) return true;
    XoGContext* target = nullptr;
    // Once the lock succeeds, every path must reach the unlock at the end, so there are no early
    // returns below.
    if (!context->lockGContext(target)) return false;
    bool combined = false;
    XoGRaster pixels;
    if (XoGContextGetLayerPixels(target, pixels)) {
        XoGIntegerEdgeRectangle area = DeviceArea(target, clip, pixels);
        if (area.right <= area.left || area.bottom <= area.top) {
            // Nothing visible counts as done; answering false would make the caller draw directly.
            combined = true;
        } else {
            uint32_t width = uint32_t(area.right - area.left), height = uint32_t(area.bottom - area.top);
            XoRasterContext layer(width, height, true);
            if (layer.isValid()) {
                // The shift puts the area's top left corner at the layer's origin: with area.left
                // = 40, device column 45 becomes layer column 5.
                XoGContextSetCTM(layer.getGContext(),
                                 XoGAffineTransformConcat(
                                     XoGAffineTransformMakeTranslation(-float(area.left), -float(area.top)),
                                     XoGContextGetDeviceTransform(target)));
                // The clip is in user coordinates, so the transform has to be set before it.
                layer.clipRect(clip);
                // The layer is painted plainly because the combiner applies the ink and opacity;
                // setting them here too would apply them twice.
                layer.setInk(kXoInkSrcCopy);
                layer.setOpacity(255);
                paint(&layer);
                XoGContext* drawn = layer.getGContext();
                const void* source = XoGContextGetPixels(drawn);
                // The callback can run any drawing code, so the target's pixels are fetched again
                // instead of relying on the earlier address and stride.
                if (layer.isValid() && source != nullptr && XoGContextGetLayerPixels(target, pixels)) {
                    // The offset is in bytes, 4 to a pixel: top 10, left 5 and a stride of 400
                    // give 4020. The casts keep the product out of 32-bit arithmetic.
                    auto* destination = static_cast<uint8_t*>(pixels.pixels) +
                                        ptrdiff_t(area.top) * pixels.stride + ptrdiff_t(area.left) * 4;
                    XoInkCombinerFor(ink, pixels.format != kXoGRasterFormatOpaque)(
                        destination, int32_t(pixels.stride), source, XoGContextGetStride(drawn), width,
                        height, opacity);
                    // The combiner wrote straight into memory, so the target has to be told that
                    // its pixels changed.
                    XoGContextLayerPixelsChanged(target);
                    combined = true;
                }
            }
        }
    }
    context->unlockGContext(target);
    return combined;
}
