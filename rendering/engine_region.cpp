// The engine's regions over the graphics layer's.
#include "rendering/engine_region.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

// Converts between the engine's 16-bit rectangles and the graphics layer's 32-bit ones and passes
// the region work on to that layer. Rectangles going in are widened without loss; those coming
// out, as bounds or through a callback, are clamped back to 16 bits.
XoGIntegerRectangle XoRectangleToGIntegerRectangle(const XoRectangle& rect) {
    return {rect.x, rect.y, rect.width, rect.height};
}

// Clamps instead of wrapping: x 40000 becomes 32767 and width 70000 becomes 65535. Position and
// size are clamped independently.
XoRectangle XoRectangleFromGIntegerRectangle(const XoGIntegerRectangle& rect) {
    return {int16_t(std::clamp(rect.x, -32768, 32767)), int16_t(std::clamp(rect.y, -32768, 32767)),
            uint16_t(std::min(rect.width, 65535u)), uint16_t(std::min(rect.height, 65535u))};
}

bool XoRegionCreate(XoRegion& r_region) {
    return XoGRegionCreate(r_region);
}

void XoRegionDestroy(XoRegion region) {
    XoGRegionDestroy(region);
}

bool XoRegionIsEmpty(XoRegion region) {
    return XoGRegionIsEmpty(region);
}

XoRectangle XoRegionGetBounds(XoRegion region) {
    return XoRectangleFromGIntegerRectangle(XoGRegionGetBounds(region));
}

bool XoRegionSetEmpty(XoRegion region) {
    return XoGRegionSetEmpty(region);
}

bool XoRegionSetRect(XoRegion region, const XoRectangle& rect) {
    return XoGRegionSetRect(region, XoRectangleToGIntegerRectangle(rect));
}

bool XoRegionIncludeRect(XoRegion region, const XoRectangle& rect) {
    return XoGRegionAddRect(region, XoRectangleToGIntegerRectangle(rect));
}

bool XoRegionIncludeRects(XoRegion region, const XoRectangle* rects, uint32_t count) {
    // With a count of 0 rects is not read, and the answer only says whether there is a region. A
    // single rectangle needs no temporary array.
    if (count <= 1) return count == 0 ? region != nullptr : XoRegionIncludeRect(region, rects[0]);
    std::vector<XoGIntegerRectangle> wide;
    try {
        // Running out of memory here becomes false, with the region not yet touched.
        wide.reserve(count);
        for (uint32_t i = 0; i < count; ++i)
            wide.push_back(XoRectangleToGIntegerRectangle(rects[i]));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return XoGRegionAddRects(region, wide.data(), count);
}

bool XoRegionIncludeRegion(XoRegion region, XoRegion other) {
    return XoGRegionAddRegion(region, other);
}

bool XoRegionSetToUnion(XoRegion region, XoRegion a, XoRegion b) {
    if (region == nullptr || a == nullptr || b == nullptr) return false;
    // The union is built in a copy, so region may be the same as a or b and is set only once the
    // union is complete.
    XoGRegionRef united;
    if (!XoGRegionCopy(a, united)) return false;
    bool done = XoGRegionAddRegion(united, b) && XoGRegionSetRegion(region, united);
    XoGRegionDestroy(united);
    return done;
}

bool XoRegionCopyWithTransform(XoRegion region, const XoGAffineTransform& transform, XoRegion& r_region) {
    return XoGRegionCopyWithTransform(region, transform, r_region);
}

namespace {

// Lives on the stack of XoRegionForEachRect, so it is valid only during that iteration.
struct ForEach {
    XoRegionForEachRectCallback callback;
    void* userData;
};

bool Clamped(void* context, const XoGIntegerRectangle& rect) {
    auto* each = static_cast<ForEach*>(context);
    // The callback's answer is passed back unchanged to the iteration.
    return each->callback(each->userData, XoRectangleFromGIntegerRectangle(rect));
}

} // namespace

bool XoRegionForEachRect(XoRegion region, XoRegionForEachRectCallback callback, void* user_data) {
    ForEach each = {callback, user_data};
    return XoGRegionIterate(region, Clamped, &each);
}

bool XoRegionIncludeRectWithTransform(XoRegionAndTransform& pair, const XoRectangle& rect) {
    // A mirroring transform can give negative sizes, so the rectangle is standardized before it is
    // included.
    XoGRectangle mapped = XoGRectangleStandardize(
        XoGAffineTransformApplyToRectangle(XoRectangleToGRectangle(rect), pair.transform));
    if (!std::isfinite(mapped.x) || !std::isfinite(mapped.y) || !std::isfinite(mapped.width) ||
        !std::isfinite(mapped.height))
        return pair.region != nullptr;
    return XoRegionIncludeRect(pair.region, XoRectangleFromGRectangle(mapped));
}
