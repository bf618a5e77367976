// Point lists read from text.
#include "graphics/point_text.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <limits>

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

int16_t ClampToShort(int32_t value) {
    return int16_t(
        std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// --- point lists -------------------------------------------------------------------------------

// A growing array of points of the memory primitives.
struct PointBuffer {
    XoPoint* points = nullptr;
    uint32_t count = 0;
    uint32_t capacity = 0;

    ~PointBuffer() { XoMemoryDeallocate(points); }
    bool append(XoPoint point) {
        if (count == capacity) {
            uint32_t grown = capacity < 8 ? 8 : capacity * 2;
            XoPoint* resized = nullptr;
            if (!XoMemoryReallocateTyped(points, grown, resized)) return false;
            points = resized;
            capacity = grown;
        }
        points[count++] = point;
        return true;
    }
    // Hands the points over, in an array exactly count long.
    bool take(XoPoint*& r_points) {
        if (count == 0) {
            r_points = nullptr;
            return true;
        }
        XoPoint* exact = nullptr;
        if (!XoMemoryReallocateTyped(points, count, exact)) return false;
        r_points = exact;
        points = nullptr;
        return true;
    }
};

} // namespace

bool XoStringToPointList(XoPoint*& x_points, uint32_t& x_count, XoStringRef string) {
    uint32_t left = 0;
    const char* at = XoStringGetNativeCharPtrAndLength(string, left);
    if (at == nullptr) return false;
    const char* const begin = at;
    PointBuffer buffer;
    for (uint32_t i = 0; i < x_count; ++i)
        if (!buffer.append(x_points[i])) return false;
    bool complete = true;
    while (left > 0) {
        const char* before = at;
        int32_t x = 0, y = 0;
        bool read_x = XoParseInteger(at, left, ',', true, false, x);
        bool read_y = XoParseInteger(at, left, ',', true, false, y);
        // Whatever separates the pairs: everything but digits and signs.
        while (left > 0 && !IsDigit(*at) && *at != '-' && *at != '+') {
            ++at;
            --left;
        }
        // Every pass moves on by at least one character.
        if (at == before) {
            ++at;
            --left;
        }
        XoPoint point = {ClampToShort(x), ClampToShort(y)};
        if (!read_x || !read_y) {
            point = kXoPointSeparator;
            complete = false;
        }
        if (!buffer.append(point)) return false;
        // An empty line (its line ends skipped as blanks by the reader) separates runs.
        if (at - begin >= 2 && at[-1] == '\n' && at[-2] == '\n') {
            if (!buffer.append(kXoPointSeparator)) return false;
            complete = false;
        }
    }
    uint32_t count = buffer.count;
    XoPoint* points = nullptr;
    if (!buffer.take(points)) return false;
    XoMemoryDeallocate(x_points);
    x_points = points;
    x_count = count;
    return complete;
}
