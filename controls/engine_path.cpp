// The engine path: its block, the constructors with their geometry, the shape caches and the
// conversion to a graphics-layer path.
#include "controls/engine_path.h"

#include "foundation/values/memory.h"
#include "graphics/path.h"

#include <cmath>
#include <new>

namespace {

// The cached shapes and the fixed room of each.
enum CachedShape : uint32_t {
    // The values index both kRooms and s_cache, so a new shape goes before kShapeCount and needs
    // its room at the same position.
    kShapeLine,
    kShapeRectangle,
    kShapeRoundedRectangle,
    kShapeArc,
    kShapeSector,
    kShapeDot,
    kShapeCount,
};

struct Room {
    uint32_t commands;
    uint32_t points;
};
// Commands include the end command. An arc allows for five cubics, since a full turn from 30
// degrees is cut at 90, 180, 270 and 360: move, five cubics, close and end make 8 commands, and 1
// + 5 · 3 = 16 points. A sector adds one line to the centre.
constexpr Room kRooms[kShapeCount] = {{3, 2}, {6, 4}, {10, 16}, {8, 16}, {9, 17}, {3, 2}};

// Each filled entry owns one reference to its path, which is how Cached tells an idle path (count
// 1) from one still in use.
XoPath* s_cache[kShapeCount] = {};
XoPath* s_empty = nullptr;

// The quarter-circle constant of a cubic curve, over 65536.
constexpr int32_t kQuarterCircle = 36195;

constexpr size_t HeaderSize() {
    return (sizeof(XoPath) + 7) & ~size_t(7);
}

// The command area: at least one byte more than the commands, a multiple of four.
constexpr size_t CommandArea(uint32_t commands) {
    // 3 commands take 4 bytes and 4 take 8; the multiple of four keeps the 32-bit points behind
    // them aligned.
    return (size_t(commands) + 1 + 3) & ~size_t(3);
}

// Takes half pixels, each 128 units of 1/256 pixel: 21 gives 2688, which is 10.5 pixels. Shapes
// computed in half pixels stay whole numbers until here.
int32_t Fixed(int32_t half_units) {
    return half_units * 128;
}

int32_t Coordinate(int32_t c, bool half_pixel) {
    return Fixed(2 * c + (half_pixel ? 1 : 0));
}

bool IsSeparator(const XoPoint& p) {
    return p.x == -32768;
}

} // namespace

// Writes commands and points into a path's arrays.
struct XoPathBuilder {
    XoPath* path;
    // Both are the next free index and only count up, so the path's room must cover everything a
    // constructor emits.
    uint32_t command = 0;
    uint32_t point = 0;

    void emit(uint8_t code) { path->m_commands[command++] = code; }
    void add(int32_t x, int32_t y) { path->m_points[point++] = {x, y}; }
    void move(int32_t x, int32_t y) {
        emit(kXoPathCommandMoveTo);
        add(x, y);
    }
    void line(int32_t x, int32_t y) {
        emit(kXoPathCommandLineTo);
        add(x, y);
    }
    void cubic(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3) {
        emit(kXoPathCommandCubicTo);
        add(x1, y1);
        add(x2, y2);
        add(x3, y3);
    }
    XoPath* end() {
        emit(kXoPathCommandEnd);
        return path;
    }

    static XoPath* Allocate(uint32_t commands, uint32_t points) {
        size_t size = HeaderSize() + CommandArea(commands) + size_t(points) * sizeof(XoPathPoint);
        void* block = nullptr;
        if (!XoMemoryNew(size, block)) return nullptr;
        auto* path = new (block) XoPath();
        auto* bytes = static_cast<uint8_t*>(block);
        path->m_commands = bytes + HeaderSize();
        path->m_points = reinterpret_cast<XoPathPoint*>(bytes + HeaderSize() + CommandArea(commands));
        return path;
    }

    // The cached path of the shape, rewritten in place when the cache alone holds it.
    static XoPath* Cached(CachedShape shape) {
        XoPath*& cached = s_cache[shape];
        // A count of 1 is the cache's own reference, so the contents may be overwritten. The
        // former commands are still there, and the caller must write the shape anew up to its end
        // command.
        if (cached != nullptr && cached->m_references == 1) return cached->retain();
        XoPath* made = Allocate(kRooms[shape].commands, kRooms[shape].points);
        if (made == nullptr) return nullptr;
        // A path still held elsewhere keeps its contents; the cache only gives up its reference
        // and takes the new path. Doing so after the allocation leaves the old entry in place when
        // memory runs out.
        if (cached != nullptr) cached->release();
        cached = made;
        return made->retain();
    }
};

XoPath* XoPath::retain() {
    m_references++;
    return this;
}

void XoPath::release() {
    if (--m_references != 0) return;
    // Only copyScaled's paths have arrays of their own; they go first because their addresses are
    // in the block freed last.
    if (m_separate) {
        XoMemoryDeallocate(m_commands);
        XoMemoryDeallocate(m_points);
    }
    this->~XoPath();
    XoMemoryDeallocate(this);
}

void XoPath::countCommandsAndPoints(uint32_t& r_commands, uint32_t& r_points) const {
    uint32_t commands = 0, points = 0;
    // Nothing but the end command stops the walk. Close and unknown codes use no point, so a
    // rectangle counts 6 commands, end included, and 4 points.
    for (;;) {
        uint8_t code = m_commands[commands++];
        if (code == kXoPathCommandEnd) break;
        if (code == kXoPathCommandMoveTo || code == kXoPathCommandLineTo)
            points += 1;
        else if (code == kXoPathCommandCubicTo)
            points += 3;
        else if (code == kXoPathCommandQuadraticTo)
            points += 2;
    }
    r_commands = commands;
    r_points = points;
}

XoPath* XoPath::createWithCapacity(uint32_t commands, uint32_t points) {
    // The room is reserved but no command is written, so the path needs an end command before it
    // is counted, copied or converted.
    return XoPathBuilder::Allocate(commands, points);
}

XoPath* XoPath::createWithData(const uint8_t* commands, uint32_t command_count, const XoPathPoint* points,
                               uint32_t point_count) {
    XoPath* path = XoPathBuilder::Allocate(command_count, point_count);
    if (path == nullptr) return nullptr;
    // The end command must be among the given commands, as none is added here.
    for (uint32_t i = 0; i < command_count; i++)
        path->m_commands[i] = commands[i];
    for (uint32_t i = 0; i < point_count; i++)
        path->m_points[i] = points[i];
    return path;
}

XoPath* XoPath::createEmpty() {
    if (s_empty == nullptr) {
        // Made once and then shared; no builder writes to it, so unlike the shape caches it needs
        // no check of its count.
        s_empty = XoPathBuilder::Allocate(1, 0);
        if (s_empty == nullptr) return nullptr;
        s_empty->m_commands[0] = kXoPathCommandEnd;
    }
    return s_empty->retain();
}

XoPath* XoPath::createLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool half_pixel) {
    XoPath* path = XoPathBuilder::Cached(kShapeLine);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    b.move(Coordinate(x1, half_pixel), Coordinate(y1, half_pixel));
    b.line(Coordinate(x2, half_pixel), Coordinate(y2, half_pixel));
    return b.end();
}

namespace {

XoPath* Polyline(const XoPoint* points, uint32_t count, bool half_pixel, bool close) {
    if (count == 0) return XoPath::createEmpty();
    // One move, count − 1 lines, a close and an end make count + 2 commands; an open line leaves
    // one spare.
    XoPath* path = XoPath::createWithCapacity(count + 2, count);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    b.move(Coordinate(points[0].x, half_pixel), Coordinate(points[0].y, half_pixel));
    for (uint32_t i = 1; i < count; i++)
        b.line(Coordinate(points[i].x, half_pixel), Coordinate(points[i].y, half_pixel));
    if (close) b.emit(kXoPathCommandClose);
    return b.end();
}

} // namespace

XoPath* XoPath::createPolyline(const XoPoint* points, uint32_t count, bool half_pixel) {
    return Polyline(points, count, half_pixel, false);
}

XoPath* XoPath::createPolygon(const XoPoint* points, uint32_t count, bool half_pixel) {
    return Polyline(points, count, half_pixel, true);
}

XoPath* XoPath::createPolygonWithBreaks(const XoPoint* points, uint32_t count, bool half_pixel) {
    XoPath* path = createWithCapacity(count + 2, count);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    // Leading separators start nothing: the first real point is the first move.
    bool pending_move = true;
    for (uint32_t i = 0; i < count; i++) {
        if (IsSeparator(points[i])) {
            // Separators emit nothing, so the room for count points suffices. A, B, separator, C,
            // D becomes move A, line B, move C, line D, close, end.
            pending_move = true;
            continue;
        }
        int32_t x = Coordinate(points[i].x, half_pixel), y = Coordinate(points[i].y, half_pixel);
        if (pending_move)
            b.move(x, y);
        else
            b.line(x, y);
        pending_move = false;
    }
    if (b.point != 0) b.emit(kXoPathCommandClose);
    return b.end();
}

XoPath* XoPath::createSegments(const XoPoint* points, uint32_t count, bool half_pixel) {
    XoPath* path = createWithCapacity(2 * count + 1, 2 * count);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    for (uint32_t i = 0; i < count; i++) {
        const XoPoint& from = points[2 * i];
        const XoPoint& to = points[2 * i + 1];
        b.move(Coordinate(from.x, half_pixel), Coordinate(from.y, half_pixel));
        b.line(Coordinate(to.x, half_pixel), Coordinate(to.y, half_pixel));
    }
    return b.end();
}

XoPath* XoPath::createRectangle(const XoRectangle& rect, bool half_pixel) {
    if (rect.width == 0 || rect.height == 0) return createEmpty();
    XoPath* path = XoPathBuilder::Cached(kShapeRectangle);
    if (path == nullptr) return nullptr;
    int32_t f = half_pixel ? 1 : 0;
    int32_t left = 2 * rect.x + f, top = 2 * rect.y + f;
    // The flag takes one pixel off the size: x 10 and width 5 run from 20 to 30 half pixels when
    // it is clear, and from 21 to 29 (10.5 to 14.5 pixels) when set.
    int32_t right = 2 * (rect.x + int32_t(rect.width) - f) + f;
    int32_t bottom = 2 * (rect.y + int32_t(rect.height) - f) + f;
    XoPathBuilder b{path};
    b.move(Fixed(left), Fixed(top));
    b.line(Fixed(right), Fixed(top));
    b.line(Fixed(right), Fixed(bottom));
    b.line(Fixed(left), Fixed(bottom));
    b.emit(kXoPathCommandClose);
    return b.end();
}

XoPath* XoPath::createRoundedRectangle(const XoRectangle& rect, uint16_t radius, bool half_pixel) {
    int32_t f = half_pixel ? 1 : 0;
    if (rect.width == 0 || rect.height == 0 || (half_pixel && (rect.width <= 1 || rect.height <= 1)))
        return createEmpty();
    if (radius == 0) return createRectangle(rect, half_pixel);
    int32_t x0 = 2 * rect.x + f, y0 = 2 * rect.y + f;
    int32_t w = 2 * int32_t(rect.width) - 2 * f, h = 2 * int32_t(rect.height) - 2 * f;
    // Radii are in half pixels and stop at half the side, so neighbouring corners meet but don't
    // overlap: radius 8 on a width of 10, flag clear, gives min(16, 10) = 10, five pixels.
    int32_t rx = std::min(2 * int32_t(radius), w / 2), ry = std::min(2 * int32_t(radius), h / 2);
    int32_t kx = int32_t(int64_t(rx) * kQuarterCircle / 65536),
            ky = int32_t(int64_t(ry) * kQuarterCircle / 65536);
    // A radius of one half pixel gives 36195 / 65536, cut to 0, which leaves no curve; the plain
    // rectangle is used before the rounded cache entry is touched.
    if (kx == 0 && ky == 0) return createRectangle(rect, half_pixel);
    XoPath* path = XoPathBuilder::Cached(kShapeRoundedRectangle);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    auto F = Fixed;
    // Starts at the right end of the top edge and goes round clockwise on the screen; the close
    // draws the top edge.
    b.move(F(x0 + w - rx), F(y0));
    b.cubic(F(x0 + w - rx + kx), F(y0), F(x0 + w), F(y0 + ry - ky), F(x0 + w), F(y0 + ry));
    b.line(F(x0 + w), F(y0 + h - ry));
    b.cubic(F(x0 + w), F(y0 + h - ry + ky), F(x0 + w - rx + kx), F(y0 + h), F(x0 + w - rx), F(y0 + h));
    b.line(F(x0 + rx), F(y0 + h));
    b.cubic(F(x0 + rx - kx), F(y0 + h), F(x0), F(y0 + h - ry + ky), F(x0), F(y0 + h - ry));
    b.line(F(x0), F(y0 + ry));
    b.cubic(F(x0), F(y0 + ry - ky), F(x0 + rx - kx), F(y0), F(x0 + rx), F(y0));
    b.emit(kXoPathCommandClose);
    return b.end();
}

namespace {

// The arc's pieces into the builder (a move to the start, then one cubic per piece, none
// crossing a multiple of 90 degrees); the clamped sweep.
uint32_t ArcPieces(XoPathBuilder& b, const XoRectangle& bounds, uint32_t start, uint32_t sweep, int32_t f,
                   int32_t& r_cx, int32_t& r_cy) {
    constexpr double kDegree = 3.14159265358979323846 / 180.0;
    // In half pixels the centre is 2x + width and the radius is the width itself: x 10 and width
    // 20 give centre 40 and radius 20, so 20 and 10 pixels. The flag shortens the radius by half a
    // pixel and leaves the centre.
    int32_t cx = 2 * bounds.x + int32_t(bounds.width), cy = 2 * bounds.y + int32_t(bounds.height);
    int32_t rx = int32_t(bounds.width) - f, ry = int32_t(bounds.height) - f;
    if (sweep > 360) sweep = 360;
    uint32_t s = start % 360, remaining = sweep;
    bool first = true;
    while (remaining > 0) {
        // Runs to the next multiple of 90 at most: start 45 and sweep 90 give 45 to 90 and 90 to
        // 135. The end may pass 360, which sine and cosine take as it is.
        uint32_t a1 = s, a2 = s + std::min(remaining, 90 - s % 90);
        remaining -= a2 - a1;
        s = a2;
        double kx, ky;
        if (a2 - a1 == 90) {
            kx = double(int32_t(int64_t(rx) * kQuarterCircle / 65536));
            ky = double(int32_t(int64_t(ry) * kQuarterCircle / 65536));
        } else {
            // The handle of a piece of angle a is 4/3 · tan(a / 4) of the radius; dividing by 720
            // does the degree conversion and the quarter in one.
            double t = std::tan(double(a2 - a1) * 3.14159265358979323846 / 720.0);
            kx = std::trunc(rx * 4.0 * t / 3.0);
            ky = std::trunc(ry * 4.0 * t / 3.0);
        }
        double r1 = a1 * kDegree, r2 = a2 * kDegree;
        // The sine is subtracted because y grows downwards, which makes growing angles run
        // counter-clockwise.
        double sx = cx + rx * std::cos(r1), sy = cy - ry * std::sin(r1);
        double ex = cx + rx * std::cos(r2), ey = cy - ry * std::sin(r2);
        auto T = [](double v) { return Fixed(int32_t(std::trunc(v))); };
        if (first) b.move(T(sx), T(sy));
        first = false;
        b.cubic(T(sx - kx * std::sin(r1)), T(sy - ky * std::cos(r1)), T(ex + kx * std::sin(r2)),
                T(ey + ky * std::cos(r2)), T(ex), T(ey));
    }
    r_cx = cx;
    r_cy = cy;
    return sweep;
}

XoPath* Arc(const XoRectangle& bounds, uint16_t start, uint16_t sweep, bool half_pixel, bool sector) {
    // ArcPieces emits no move for a sweep of 0, and a sector's line would then have no start.
    if (bounds.width == 0 || bounds.height == 0 || sweep == 0) return XoPath::createEmpty();
    XoPath* path = XoPathBuilder::Cached(sector ? kShapeSector : kShapeArc);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    int32_t cx = 0, cy = 0;
    uint32_t clamped = ArcPieces(b, bounds, start, sweep, half_pixel ? 1 : 0, cx, cy);
    if (sector) {
        // The line runs from the arc's end to the centre and the close draws the other radius; a
        // plain arc is closed only when it makes the full turn.
        b.line(Fixed(cx), Fixed(cy));
        b.emit(kXoPathCommandClose);
    } else if (clamped == 360) {
        b.emit(kXoPathCommandClose);
    }
    return b.end();
}

} // namespace

XoPath* XoPath::createArc(const XoRectangle& bounds, uint16_t start, uint16_t sweep, bool half_pixel) {
    return Arc(bounds, start, sweep, half_pixel, false);
}

XoPath* XoPath::createSector(const XoRectangle& bounds, uint16_t start, uint16_t sweep, bool half_pixel) {
    return Arc(bounds, start, sweep, half_pixel, true);
}

XoPath* XoPath::createDot(int16_t x, int16_t y) {
    XoPath* path = XoPathBuilder::Cached(kShapeDot);
    if (path == nullptr) return nullptr;
    XoPathBuilder b{path};
    // A line of 2/256 pixel about the pixel's centre, so that it has a length: x 3 runs from 895
    // to 897, around 896 or 3.5 pixels.
    b.move(x * 256 + 127, y * 256 + 128);
    b.line(x * 256 + 129, y * 256 + 128);
    return b.end();
}

XoPath* XoPath::copyScaled(int32_t factor) const {
    uint32_t commands = 0, points = 0;
    countCommandsAndPoints(commands, points);
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoPath), block)) return nullptr;
    auto* copy = new (block) XoPath();
    copy->m_separate = true;
    void* command_block = nullptr;
    void* point_block = nullptr;
    // The command count includes the end command, so the copy ends too. The extra byte keeps the
    // request above zero for a path without points.
    if (!XoMemoryAllocateCopy(m_commands, commands, command_block) ||
        !XoMemoryNew(size_t(points) * sizeof(XoPathPoint) + 1, point_block)) {
        XoMemoryDeallocate(command_block);
        copy->~XoPath();
        XoMemoryDeallocate(block);
        return nullptr;
    }
    copy->m_commands = static_cast<uint8_t*>(command_block);
    copy->m_points = static_cast<XoPathPoint*>(point_block);
    for (uint32_t i = 0; i < points; i++)
        copy->m_points[i] = {m_points[i].x * factor, m_points[i].y * factor};
    return copy;
}

bool XoPath::toGraphicsPath(XoGPath*& r_path) const {
    XoGPath* path = nullptr;
    if (!XoGPathCreateMutable(path)) return false;
    // 2688 >> 7 is 21, so 10.5; anything finer than half a pixel is dropped downwards.
    auto P = [](int32_t v) { return float(v >> 7) * 0.5f; };
    const XoPathPoint* p = m_points;
    for (const uint8_t* c = m_commands; *c != kXoPathCommandEnd; c++) {
        switch (*c) {
        case kXoPathCommandMoveTo:
            XoGPathMoveTo(path, P(p[0].x), P(p[0].y));
            p += 1;
            break;
        case kXoPathCommandLineTo:
            XoGPathLineTo(path, P(p[0].x), P(p[0].y));
            p += 1;
            break;
        case kXoPathCommandCubicTo:
            XoGPathCubicTo(path, P(p[0].x), P(p[0].y), P(p[1].x), P(p[1].y), P(p[2].x), P(p[2].y));
            p += 3;
            break;
        case kXoPathCommandQuadraticTo:
            XoGPathQuadraticTo(path, P(p[0].x), P(p[0].y), P(p[1].x), P(p[1].y));
            p += 2;
            break;
        case kXoPathCommandClose:
            XoGPathCloseSubpath(path);
            break;
        default:
            break;
        }
    }
    // Checked once after the walk instead of after each added element; r_path is written only for
    // a valid path.
    if (!XoGPathIsValid(path)) {
        XoGPathRelease(path);
        return false;
    }
    r_path = path;
    return true;
}

void XoPath::releaseCaches() {
    for (XoPath*& cached : s_cache) {
        // Drops only the cache's references, so paths held elsewhere live on; the nulls let a
        // later constructor fill the entries again.
        if (cached != nullptr) cached->release();
        cached = nullptr;
    }
    if (s_empty != nullptr) s_empty->release();
    s_empty = nullptr;
}
