// Rectangles in test tables: plain integers that compare and print as "x,y,width,height".
#pragma once

#include "graphics/geometry.h"

#include <ostream>

struct TestRect {
    int x, y, width, height;
    bool operator==(const TestRect&) const = default;
};
inline TestRect TestRectOf(const XoRectangle& r) {
    return {r.x, r.y, r.width, r.height};
}
inline std::ostream& operator<<(std::ostream& out, const TestRect& r) {
    return out << r.x << "," << r.y << "," << r.width << "," << r.height;
}
