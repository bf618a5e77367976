// The engine's compact vector path: one reference-counted block holding one-byte drawing
// commands and fixed-point points (1/256 pixel), made from the engine's 16-bit rectangles and
// points. Graphics fill their polygons through it and the print recorder turns its marks into
// it. The common shapes (line, rectangle, rounded rectangle, arc, sector, dot) come from one
// cached path each, rewritten in place while nobody else holds it, so drawing them costs no
// allocation in the steady state.
//
// The half-pixel flag of the 16-bit constructors: clear, a coordinate c becomes c · 256; set, it
// becomes c · 256 + 128 (the centre of pixel c), and rectangles, rounded rectangles, arcs and
// sectors shrink their width and height by one pixel, so that a one-pixel stroke along the path
// covers exactly the pixels x .. x + width − 1 and y .. y + height − 1.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>

struct XoGPath;

enum XoPathCommand : uint8_t {
    kXoPathCommandEnd = 0,
    kXoPathCommandMoveTo = 1,
    kXoPathCommandLineTo = 2,
    kXoPathCommandCubicTo = 3,     // first control point, second control point, end point
    kXoPathCommandQuadraticTo = 4, // control point, end point
    kXoPathCommandClose = 5,
};

// A point in 1/256 pixel.
struct XoPathPoint {
    int32_t x, y;
};

class XoPath {
  public:
    XoPath(const XoPath&) = delete;
    XoPath& operator=(const XoPath&) = delete;

    XoPath* retain();
    void release();

    const uint8_t* getCommands() const { return m_commands; }
    const XoPathPoint* getPoints() const { return m_points; }
    uint32_t getReferenceCount() const { return m_references; }
    // Command bytes up to and including the end command, and the points they consume.
    void countCommandsAndPoints(uint32_t& r_commands, uint32_t& r_points) const;

    // Every constructor answers a path carrying one reference for the caller, or null when
    // memory runs out (the error pending).
    static XoPath* createWithCapacity(uint32_t commands, uint32_t points);
    static XoPath* createWithData(const uint8_t* commands, uint32_t command_count, const XoPathPoint* points,
                                  uint32_t point_count);
    // The shared empty path: a single end command.
    static XoPath* createEmpty();
    static XoPath* createLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2, bool half_pixel);
    static XoPath* createPolyline(const XoPoint* points, uint32_t count, bool half_pixel);
    static XoPath* createPolygon(const XoPoint* points, uint32_t count, bool half_pixel);
    // Separator points (x −32768) start a new subpath at the next real point; only the last
    // subpath is closed explicitly.
    static XoPath* createPolygonWithBreaks(const XoPoint* points, uint32_t count, bool half_pixel);
    // `points` holds `count` pairs: a move to the first of each, a line to the second.
    static XoPath* createSegments(const XoPoint* points, uint32_t count, bool half_pixel);
    static XoPath* createRectangle(const XoRectangle& rect, bool half_pixel);
    static XoPath* createRoundedRectangle(const XoRectangle& rect, uint16_t radius, bool half_pixel);
    // Angles in whole degrees, counter-clockwise on the screen from three o'clock.
    static XoPath* createArc(const XoRectangle& bounds, uint16_t start, uint16_t sweep, bool half_pixel);
    static XoPath* createSector(const XoRectangle& bounds, uint16_t start, uint16_t sweep, bool half_pixel);
    static XoPath* createDot(int16_t x, int16_t y);
    // A copy with every coordinate multiplied by the factor.
    XoPath* copyScaled(int32_t factor) const;

    // The path as a new mutable graphics-layer path in pixels at half-pixel precision (each
    // coordinate v becomes (v >> 7) · 0.5); false when memory runs out.
    bool toGraphicsPath(XoGPath*& r_path) const;

    // Frees the cached shapes (at process exit).
    static void releaseCaches();

  private:
    XoPath() = default;
    ~XoPath() = default;

    uint32_t m_references = 1;
    uint8_t* m_commands = nullptr;
    XoPathPoint* m_points = nullptr;
    // Set on the copies of copyScaled, whose arrays are separate blocks.
    bool m_separate = false;

    friend struct XoPathBuilder;
};
