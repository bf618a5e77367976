// The shape of a stack's window from an image's alpha.
#include "platform/x11/window_shape.h"

#include <algorithm>

namespace {

// Null until the image layer sets it, and the last one set replaces any before it.
XoWindowShapeSource s_source = nullptr;

// The largest side a mask takes: window coordinates are 16-bit.
constexpr uint32_t kLargestSide = 32767;

} // namespace

void XoWindowShapeSetSource(XoWindowShapeSource source) {
    s_source = source;
}

bool XoWindowShapeGetPixels(XoStack* stack, uint32_t image_id, double scale, XoWindowShapePixels& r_pixels) {
    if (s_source == nullptr || stack == nullptr || image_id == 0) return false;
    return s_source(stack, image_id, scale, r_pixels);
}

bool XoWindowShapeMaskFromPixels(const XoWindowShapePixels& pixels, XoWindowShapeMask& r_mask) {
    // Cleared first, so that every false return below leaves kind none and no runs from an earlier
    // use.
    r_mask = XoWindowShapeMask();
    uint32_t width = std::min(pixels.width, kLargestSide), height = std::min(pixels.height, kLargestSide);
    // The count is checked against the uncut sides because the rows below still step by
    // pixels.width. The size_t cast keeps the product from wrapping at 32 bits.
    if (width == 0 || height == 0 || pixels.argb.size() < size_t(pixels.width) * pixels.height) return false;
    bool transparent = false, partial = false;
    for (uint32_t y = 0; y < height; y++) {
        const uint32_t* row = pixels.argb.data() + size_t(y) * pixels.width;
        for (uint32_t x = 0; x < width; x++) {
            uint32_t a = row[x] >> 24;
            transparent = transparent || a != 0xFF;
            partial = partial || (a != 0 && a != 0xFF);
        }
    }
    // An opaque picture shapes nothing.
    if (!transparent) return false;
    XoWindowShapeMask mask;
    // A wholly transparent picture is not partial: it gives a region with no runs, and the result
    // is still true.
    mask.kind = partial ? kXoWindowShapeAlpha : kXoWindowShapeRegion;
    mask.width = width;
    mask.height = height;
    if (partial) mask.alpha.resize(size_t(width) * height);
    for (uint32_t y = 0; y < height; y++) {
        const uint32_t* row = pixels.argb.data() + size_t(y) * pixels.width;
        uint32_t x = 0;
        while (x < width) {
            if ((row[x] >> 24) == 0) {
                x++;
                continue;
            }
            uint32_t start = x;
            while (x < width && (row[x] >> 24) != 0)
                x++;
            // Alphas 0, 255, 128, 0, 255 in a row give the runs {1, y, 2, 1} and {4, y, 1, 1}.
            // Both sides were cut to 32767, so start and y fit int16_t.
            mask.runs.push_back({int16_t(start), int16_t(y), uint16_t(x - start), 1});
        }
        if (partial)
            for (uint32_t i = 0; i < width; i++)
                mask.alpha[size_t(y) * width + i] = uint8_t(row[i] >> 24);
    }
    r_mask = std::move(mask);
    return true;
}

void XoWindowShapeApplyAlpha(uint8_t* pixels, uint32_t stride, const XoGIntegerRectangle& area,
                             const XoWindowShapeMask& mask) {
    if (pixels == nullptr || mask.kind != kXoWindowShapeAlpha) return;
    // The sums are taken in 64 bits so that a far-off or very large area cannot overflow them. A
    // negative left or top is cut to 0 by the loops.
    int64_t right = int64_t(area.x) + area.width, bottom = int64_t(area.y) + area.height;
    for (int64_t y = std::max<int64_t>(area.y, 0); y < bottom; y++) {
        auto* row = reinterpret_cast<uint32_t*>(pixels + y * int64_t(stride));
        bool inside_row = y < int64_t(mask.height);
        for (int64_t x = std::max<int64_t>(area.x, 0); x < right; x++) {
            uint32_t& pixel = row[x];
            if (!inside_row || x >= int64_t(mask.width)) {
                pixel = 0;
                continue;
            }
            uint32_t a = mask.alpha[size_t(y) * mask.width + size_t(x)];
            uint32_t result = 0;
            for (int shift = 0; shift <= 24; shift += 8) {
                // With c = 200 and a = 128, t is 25728, t >> 8 is 100, and 25828 >> 8 gives 100,
                // the rounded value of 100.39. With a = 255 the channel keeps its value.
                uint32_t t = ((pixel >> shift) & 0xFF) * a + 128;
                result |= ((t + (t >> 8)) >> 8) << shift;
            }
            pixel = result;
        }
    }
}
