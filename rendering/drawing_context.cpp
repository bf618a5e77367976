// The raster drawing context over the graphics layer.
#include "rendering/drawing_context.h"

#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// The graphics blend code of every ink; the legacy bitwise inks carry codes from 28 upward,
// which the graphics layer draws as source over.
constexpr uint8_t kInkBlendModes[kXoInkLast + 1] = {
    0,  29, 30, 2,  32, 33, 10, 35, 36, 37, 38, 39, 40, 41, 42, 43, 2,  2,  44, 45, 46, 47, 48, 49, 50,
    51, 0,  52, 53, 2,  6,  3,  7,  4,  8,  5,  9,  10, 12, 13, 14, 15, 16, 17, 18, 19, 21, 20, 22, 23,
};

// The graphics cap of a context cap, or -1 to leave it.
int GraphicsCap(uint16_t cap) {
    switch (cap) {
    case kXoCapButt:
        return 0;
    case kXoCapRound:
        return 1;
    case kXoCapSquare:
        return 2;
    default:
        return -1;
    }
}

// The graphics numbers are bevel 0, round 1 and miter 2; -1 makes setLineAttributes leave the
// graphics join as it was.
int GraphicsJoin(uint16_t join) {
    switch (join) {
    case kXoJoinRound:
        return 1;
    case kXoJoinMiter:
        return 2;
    case kXoJoinBevel:
        return 0;
    default:
        return -1;
    }
}

// The gradient kinds of the graphics layer, linear for every kind it has no other name for.
uint32_t GraphicsGradientKind(uint32_t kind) {
    // Kinds 4 to 9 become 1 to 6; everything else, 1 to 3 included, becomes 0.
    switch (kind) {
    case 4:
        return 1;
    case 5:
        return 2;
    case 6:
        return 3;
    case 7:
        return 4;
    case 8:
        return 5;
    case 9:
        return 6;
    default:
        return 0;
    }
}

// False for NaN as well, since NaN compares unequal to itself.
bool IsWhole(float value) {
    return std::floor(value) == value;
}

// The shape of a rectangle inset on every side, never of negative size.
XoGRectangle Inset(const XoRectangle& rect, float inset) {
    // The size stops at zero but the origin still moves by the full inset: a 10 by 3 rectangle
    // inset by 2 becomes 6 by 0, two units in and two down.
    return {rect.x + inset, rect.y + inset, std::max(0.0f, rect.width - 2 * inset),
            std::max(0.0f, rect.height - 2 * inset)};
}

constexpr double kPi = 3.14159265358979323846;

// One piece of an elliptical arc of at most 90 degrees as one cubic, in doubled coordinates that
// are truncated to integers and halved on the way out.
void BuildArcSegment(XoGContext* context, int32_t cx, int32_t cy, int32_t rx, int32_t ry, int32_t a0,
                     int32_t a1, bool first) {
    // kx and ky are the lengths of the control arms. For a quarter turn the arm is 4/3 * tan(22.5
    // degrees) = 0.5523 of the radius, held here as 36195 / 65536; a doubled radius of 20 gives
    // 11.
    double kx, ky;
    if (a1 - a0 == 90) {
        kx = double(int64_t(rx) * 36195 / 65536);
        ky = double(int64_t(ry) * 36195 / 65536);
    } else {
        // The same formula for a shorter piece: pi / 720 turns degrees into a quarter of the angle
        // in radians, and the division by 3 follows below.
        double t = 4 * std::tan((a1 - a0) * kPi / 720);
        kx = std::trunc(rx * t / 3);
        ky = std::trunc(ry * t / 3);
    }
    double r0 = a0 * kPi / 180, r1 = a1 * kPi / 180;
    // The sine is subtracted because y grows downward, so angles run anticlockwise from the
    // right-hand side.
    double sx = rx * std::cos(r0) + cx, sy = cy - ry * std::sin(r0);
    double ex = rx * std::cos(r1) + cx, ey = cy - ry * std::sin(r1);
    // Truncating before halving puts each coordinate on a half unit: 21.7 becomes 21, then 10.5.
    auto half = [](double v) { return float(std::trunc(v) / 2); };
    // Later pieces go on from the point where the last one ended; another move would split the arc
    // into separate subpaths.
    if (first) XoGContextMoveTo(context, half(sx), half(sy));
    XoGContextCubicTo(context, half(sx - kx * std::sin(r0)), half(sy - ky * std::cos(r0)),
                      half(ex + kx * std::sin(r1)), half(ey + ky * std::cos(r1)), half(ex), half(ey));
}

// Adds the arc; answers false when nothing was added.
bool BuildArcPieces(XoGContext* context, float x, float y, float width, float height, uint16_t start,
                    uint16_t angle, int32_t& r_cx, int32_t& r_cy, int32_t& r_sweep) {
    // The full width serves as the radius because coordinates are doubled here. For x = 10 and
    // width = 20, rx is 20 and cx is 40, which stand for a radius of 10 about 20. A width or
    // height below 1 truncates to 0 and adds nothing.
    int32_t rx = int32_t(std::trunc(width)), ry = int32_t(std::trunc(height));
    if (rx == 0 || ry == 0 || angle == 0) return false;
    int32_t cx = int32_t(std::trunc(2 * x + width)), cy = int32_t(std::trunc(2 * y + height));
    int32_t from = start % 360;
    // More than a full turn is drawn as one turn.
    int32_t sweep = std::min<int32_t>(angle, 360);
    int32_t end = from + sweep;
    for (int32_t a = from; a < end;) {
        // Cuts at multiples of 90 degrees: a start of 30 with an angle of 100 gives 30 to 90 and
        // 90 to 130. The end may pass 360, which sine and cosine take as it is.
        int32_t next = std::min((a / 90 + 1) * 90, end);
        BuildArcSegment(context, cx, cy, rx, ry, a, next, a == from);
        a = next;
    }
    // Set only when an arc was added; the callers read them after a true result.
    r_cx = cx;
    r_cy = cy;
    r_sweep = sweep;
    return true;
}

} // namespace

uint32_t XoInkToBlendMode(uint8_t ink) {
    // An ink past the end of the table gets code 2, the same as ink 3, instead of reading beyond
    // the table.
    return ink <= kXoInkLast ? kInkBlendModes[ink] : 2;
}

// --- shapes ------------------------------------------------------------------------------------

void XoContextBuildRoundRect(XoGContext* context, float x, float y, float width, float height,
                             uint16_t corner) {
    // Works in doubled integers, so results fall on half units. The corner is not doubled and
    // therefore acts as a diameter: 20 gives a radius of 10.
    int32_t X = int32_t(2 * x), Y = int32_t(2 * y), W = int32_t(2 * width), H = int32_t(2 * height);
    // W / 2 is half the doubled width, so the two corners on a side can meet but not overlap.
    int32_t rx = std::min<int32_t>(corner, W / 2), ry = std::min<int32_t>(corner, H / 2);
    // The product needs 64 bits: 65535 * 36195 is over the 32-bit signed limit.
    int32_t kx = int32_t(int64_t(rx) * 36195 / 65536), ky = int32_t(int64_t(ry) * 36195 / 65536);
    auto h = [](int32_t v) { return v / 2.0f; };
    // Starts at the right end of the top edge and runs clockwise on screen; closing the subpath
    // draws the top edge.
    XoGContextMoveTo(context, h(X + W - rx), h(Y));
    XoGContextCubicTo(context, h(X + W - rx + kx), h(Y), h(X + W), h(Y + ry - ky), h(X + W), h(Y + ry));
    XoGContextLineTo(context, h(X + W), h(Y + H - ry));
    XoGContextCubicTo(context, h(X + W), h(Y + H - ry + ky), h(X + W - rx + kx), h(Y + H), h(X + W - rx),
                      h(Y + H));
    XoGContextLineTo(context, h(X + rx), h(Y + H));
    XoGContextCubicTo(context, h(X + rx - kx), h(Y + H), h(X), h(Y + H - ry + ky), h(X), h(Y + H - ry));
    XoGContextLineTo(context, h(X), h(Y + ry));
    XoGContextCubicTo(context, h(X), h(Y + ry - ky), h(X + rx - kx), h(Y), h(X + rx), h(Y));
    XoGContextCloseSubpath(context);
}

void XoContextBuildArc(XoGContext* context, float x, float y, float width, float height, uint16_t start,
                       uint16_t angle) {
    int32_t cx, cy, sweep;
    if (!BuildArcPieces(context, x, y, width, height, start, angle, cx, cy, sweep)) return;
    // A full turn is closed so that its ends join; a shorter arc stays open and its stroke ends in
    // caps.
    if (sweep == 360) XoGContextCloseSubpath(context);
}

void XoContextBuildPie(XoGContext* context, float x, float y, float width, float height, uint16_t start,
                       uint16_t angle) {
    int32_t cx, cy, sweep;
    if (!BuildArcPieces(context, x, y, width, height, start, angle, cx, cy, sweep)) return;
    // From the end of the arc to the centre; closing then draws the other radius back to the
    // start.
    XoGContextLineTo(context, cx / 2.0f, cy / 2.0f);
    XoGContextCloseSubpath(context);
}

// --- construction ------------------------------------------------------------------------------

XoRasterContext::XoRasterContext(XoGContext* context) : m_context(XoGContextRetain(context)) {
    initialize();
}

XoRasterContext::XoRasterContext(uint32_t width, uint32_t height, bool alpha) {
    // A failed creation leaves a null context, which initialize() skips and isValid() reports;
    // callers should ask isValid() before drawing.
    if (!XoGContextCreate(width, height, alpha, m_context)) m_context = nullptr;
    initialize();
}

XoRasterContext::XoRasterContext(uint32_t width, uint32_t height, uint32_t stride, void* pixels, bool alpha) {
    if (!XoGContextCreateWithPixels(width, height, stride, pixels, alpha, m_context)) m_context = nullptr;
    initialize();
}

void XoRasterContext::initialize() {
    if (m_context == nullptr) return;
    XoGAffineTransform device = XoGContextGetDeviceTransform(m_context);
    // Under a fractional transform, such as a scale of 1.5, whole coordinates miss the device
    // pixel edges, so antialiasing is turned on and setQuality() can't turn it off. A scale of 2
    // leaves the choice open. This is decided once, at construction.
    if (!IsWhole(device.a) || !IsWhole(device.b) || !IsWhole(device.c) || !IsWhole(device.d) ||
        !IsWhole(device.tx) || !IsWhole(device.ty)) {
        m_antialias_locked = true;
        XoGContextSetShouldAntialias(m_context, true);
    }
    // A sixteenth of a unit, set once for the curves of this context.
    XoGContextSetFlatness(m_context, 0.0625f);
}

// Gives back what the object holds: the pattern retained by setFillStyle(), its reference to the
// graphics context, and the dash block allocated by setDashes().
XoRasterContext::~XoRasterContext() {
    XoPatternRelease(m_pattern);
    XoGContextRelease(m_context);
    XoMemoryDeallocate(m_dashes);
}

bool XoRasterContext::isValid() const {
    return m_context != nullptr && XoGContextIsValid(m_context);
}

// --- groups, state, clip and transform ---------------------------------------------------------

void XoRasterContext::begin(bool force) {
    XoGContextBegin(m_context, force);
}

bool XoRasterContext::beginWithEffects(const XoBitmapEffects*, const XoRectangle& shape) {
    // Layer effects are not drawn in this build: the group opens over its shape without any.
    XoGContextBeginWithEffects(m_context, XoRectangleToGRectangle(shape), XoGLayerEffects());
    // True even though the effects are ignored, since the group has been opened and still needs
    // its end().
    return true;
}

void XoRasterContext::end() {
    XoGContextEnd(m_context);
}

bool XoRasterContext::changeInvertible(bool) {
    return true;
}

void XoRasterContext::save() {
    XoGContextSave(m_context);
}

void XoRasterContext::restore() {
    XoGContextRestore(m_context);
}

void XoRasterContext::clipRect(const XoRectangle& rect) {
    XoGContextClipToRect(m_context, rect.x, rect.y, rect.width, rect.height);
}

void XoRasterContext::setClip(const XoRectangle& rect) {
    if (m_context == nullptr) return;
    XoGAffineTransform device = XoGContextGetDeviceTransform(m_context);
    XoGAffineTransform inverse;
    // A transform that can't be inverted gives no way back to user coordinates; the clip is then
    // made empty.
    if (!XoGAffineTransformInvertChecked(device, inverse)) {
        XoGContextSetClipToRect(m_context, 0, 0, 0, 0);
        return;
    }
    // Flips can give negative sizes, so the mapped rectangle is standardized before its edges are
    // taken.
    XoGRectangle mapped =
        XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(XoRectangleToGRectangle(rect), device));
    // Snapped outward in device pixels, so the clip has no partly covered edge. At a scale of 1.5,
    // x from 1 to 2 maps to 1.5 to 3 and snaps to 1 to 3.
    XoGIntegerEdgeRectangle edges = XoGRectangleGetIntegerEdges(mapped);
    XoGRectangle snapped = {float(edges.left), float(edges.top), float(edges.right - edges.left),
                            float(edges.bottom - edges.top)};
    // Mapped back because the clip is given in user coordinates; in the example above, 1 to 3
    // becomes 0.67 to 2.
    XoGRectangle user = XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(snapped, inverse));
    XoGContextSetClipToRect(m_context, user.x, user.y, user.width, user.height);
}

XoRectangle XoRasterContext::getClip() const {
    return XoRectangleFromGRectangle(XoGContextGetClipBounds(m_context));
}

void XoRasterContext::clearClip() {}

void XoRasterContext::translate(int16_t dx, int16_t dy) {
    XoGContextTranslateCTM(m_context, dx, dy);
}

void XoRasterContext::resetTransform() {
    XoGContextResetCTM(m_context);
}

void XoRasterContext::setQuality(uint8_t quality) {
    // Quality 1 turns antialiasing on and other values turn it off, unless initialize() locked it
    // on.
    if (!m_antialias_locked) XoGContextSetShouldAntialias(m_context, quality == 1);
}

// --- inks, colours, line and fill attributes ---------------------------------------------------

void XoRasterContext::setInk(uint8_t ink) {
    m_ink = ink;
    XoGContextSetBlendMode(m_context, XoInkToBlendMode(ink));
}

void XoRasterContext::setOpacity(uint8_t opacity) {
    m_opacity = opacity;
    XoGContextSetOpacity(m_context, opacity / 255.0f);
}

void XoRasterContext::setForeground(const XoColor& colour) {
    // Keeps the high byte of each 16-bit channel: 0xFFFF gives 1.0 and 0x80FF gives 128 / 255.
    // Fill and stroke get the same colour; alpha stays 1 because setOpacity() carries the opacity.
    float red = (colour.red >> 8) / 255.0f, green = (colour.green >> 8) / 255.0f,
          blue = (colour.blue >> 8) / 255.0f;
    XoGContextSetFillRGBA(m_context, red, green, blue, 1);
    XoGContextSetStrokeRGBA(m_context, red, green, blue, 1);
}

void XoRasterContext::setDashes(uint16_t offset, const uint8_t* lengths, uint16_t count) {
    XoMemoryDeallocate(m_dashes);
    m_dashes = nullptr;
    m_dash_offset = offset;
    // Stays 0 until the new block exists, so a failed allocation leaves no dashes and not a count
    // without an array.
    m_dash_count = 0;
    if (count != 0) {
        void* block = nullptr;
        if (XoMemoryAllocate(sizeof(float) * count, block)) {
            m_dashes = static_cast<float*>(block);
            // A zero length becomes 0.01, so that no entry of the pattern is zero.
            for (uint16_t i = 0; i < count; ++i)
                m_dashes[i] = lengths[i] == 0 ? 0.01f : float(lengths[i]);
            m_dash_count = count;
        }
    }
    // With a solid line style the dashes are just stored; setLineAttributes() passes them on when
    // the style becomes dashed.
    if (m_line_style != kXoLineStyleSolid)
        XoGContextSetStrokeDashes(m_context, m_dash_offset, m_dashes, m_dash_count);
}

void XoRasterContext::setFillStyle(int16_t style, XoPattern* pattern, int16_t origin_x, int16_t origin_y) {
    XoPatternRelease(m_pattern);
    m_pattern = nullptr;
    m_fill_style = style;
    if (style == kXoFillStyleTiled && pattern != nullptr) {
        XoGAffineTransform device = XoGContextGetDeviceTransform(m_context);
        XoGImage* image = nullptr;
        XoGAffineTransform transform;
        // The pattern supplies an image and transform suited to the device transform. The image is
        // held only while both paints are set, and is unlocked right after.
        if (pattern->lockForTransform(device, image, transform)) {
            // Moves the tiles so that they start from the given origin.
            transform = XoGAffineTransformPostTranslate(transform, origin_x, origin_y);
            uint32_t filter = pattern->getFilter();
            XoGContextSetFillPattern(m_context, image, transform, filter);
            XoGContextSetStrokePattern(m_context, image, transform, filter);
            pattern->unlock(image);
        }
        // Retained until the next setFillStyle() or the destructor, so that getFillStyle() can
        // hand it out.
        m_pattern = XoPatternRetain(pattern);
        m_pattern_x = origin_x;
        m_pattern_y = origin_y;
        return;
    }
    // The two stippled styles map to 1 and everything else to 0, including a tiled style that came
    // without a pattern.
    uint32_t graphics_style = style == kXoFillStyleStippled || style == kXoFillStyleOpaqueStippled ? 1 : 0;
    XoGContextSetFillStyle(m_context, graphics_style);
    XoGContextSetStrokeStyle(m_context, graphics_style);
}

void XoRasterContext::getFillStyle(int16_t& r_style, XoPattern*& r_pattern, int16_t& r_origin_x,
                                   int16_t& r_origin_y) const {
    r_style = m_fill_style;
    // Lent without a new reference: a caller who keeps it past the next setFillStyle() must retain
    // it. It is null unless a tiled pattern is set, while the origins keep the values of the last
    // tiled one.
    r_pattern = m_pattern;
    r_origin_x = int16_t(m_pattern_x);
    r_origin_y = int16_t(m_pattern_y);
}

void XoRasterContext::setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) {
    // Clears bits 2 and 3, leaving the bits that choose the cap: 6 becomes 2. The cleaned value is
    // also what getLineAttributes() returns.
    cap &= uint16_t(~12u);
    m_line_width = width;
    m_line_style = style;
    m_cap_style = cap;
    m_join_style = join;
    XoGContextSetStrokeWidth(m_context, width);
    // An unknown cap leaves the graphics cap unchanged, though m_cap_style already holds the new
    // value; the join below works the same way.
    if (int graphics_cap = GraphicsCap(cap); graphics_cap >= 0)
        XoGContextSetStrokeCapStyle(m_context, graphics_cap);
    // Solid removes the dashes from the graphics context but keeps the stored ones for a later
    // dashed style. Any other style leaves the graphics dashes as they are.
    if (style == kXoLineStyleSolid)
        XoGContextSetStrokeDashes(m_context, 0, nullptr, 0);
    else if (style == kXoLineStyleDashed)
        XoGContextSetStrokeDashes(m_context, m_dash_offset, m_dashes, m_dash_count);
    if (int graphics_join = GraphicsJoin(join); graphics_join >= 0)
        XoGContextSetStrokeJoinStyle(m_context, graphics_join);
}

void XoRasterContext::getLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap,
                                        uint16_t& r_join) const {
    r_width = m_line_width;
    r_style = m_line_style;
    r_cap = m_cap_style;
    r_join = m_join_style;
}

void XoRasterContext::setMiterLimit(double limit) {
    m_miter_limit = limit;
    XoGContextSetStrokeMiterLimit(m_context, float(limit));
}

void XoRasterContext::setGradient(const XoGradientFill* gradient) {
    // Without a kind, stops or a ramp there is nothing to paint with, and the paint set before
    // stays in force.
    if (gradient == nullptr || (gradient->bits & 0xF) == 0 || gradient->stopCount == 0 ||
        gradient->ramp == nullptr)
        return;
    uint32_t count = gradient->stopCount;
    // A stop takes at least two words, its offset and its colour; a larger stride steps over extra
    // words between stops.
    uint32_t stride = std::max<uint32_t>(gradient->rampStride, 2);
    // Room for 255 stops, which stopCount must not exceed.
    float offsets[255];
    uint32_t colours[255];
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t* stop = gradient->ramp + size_t(i) * stride;
        // Maps 0 to 65535 onto 0 to 1, so a stop at 13107 lies at 0.2.
        offsets[i] = float(stop[0]) / 65535.0f;
        colours[i] = stop[1];
    }
    // Takes the gradient's unit square to the three points: (0,0) goes to from, (1,0) to to and
    // (0,1) to via. With from (10,10), to (110,10) and via (10,60) the matrix is 100, 0, 0, 50
    // with an offset of 10, 10.
    XoGAffineTransform transform = {float(gradient->to.x - gradient->from.x),
                                    float(gradient->to.y - gradient->from.y),
                                    float(gradient->via.x - gradient->from.x),
                                    float(gradient->via.y - gradient->from.y),
                                    float(gradient->from.x),
                                    float(gradient->from.y)};
    // The low four bits hold the kind, the next two the filter, then one bit each for mirror and
    // wrap. 0x54 is thus kind 4 (graphics kind 1), filter 2, mirrored and not wrapped.
    uint32_t kind = GraphicsGradientKind(gradient->bits & 0xF);
    uint32_t filter = ((gradient->bits >> 4) & 3) == 1 ? 2 : 0;
    bool mirror = (gradient->bits & 0x40) != 0, wrap = (gradient->bits & 0x80) != 0;
    XoGContextSetFillGradient(m_context, kind, offsets, colours, count, mirror, wrap, gradient->repeat,
                              transform, filter);
    XoGContextSetStrokeGradient(m_context, kind, offsets, colours, count, mirror, wrap, gradient->repeat,
                                transform, filter);
}

// --- lines and shapes --------------------------------------------------------------------------

float XoRasterContext::strokeInset(bool inside) const {
    // A line of width 0 is put on pixel centres whether it is inside or not. A wider line asked to
    // stay inside moves in by half its width: at width 4 the path of a 10-unit square runs from 2
    // to 8 and the stroke covers 0 to 10.
    if (m_line_width == 0) return 0.5f;
    return inside ? m_line_width / 2.0f : 0.0f;
}

// Follows strokeInset() for shapes drawn inside, so fill and outline share one path; otherwise the
// fill covers the full rectangle, even at line width 0.
float XoRasterContext::fillInset(bool inside) const {
    if (!inside) return 0.0f;
    return m_line_width == 0 ? 0.5f : m_line_width / 2.0f;
}

void XoRasterContext::drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    XoGContextBeginPath(m_context);
    // Half a unit moves the line to pixel centres: a line of width 1 at y = 3 covers exactly 3 to
    // 4.
    XoGContextAddLine(m_context, x1 + 0.5f, y1 + 0.5f, x2 + 0.5f, y2 + 0.5f);
    XoGContextStroke(m_context);
}

namespace {

// Engine points as graphics points offset by `offset`, into `storage` when it is large enough,
// else into a block the caller frees; null when memory runs out.
XoGPoint* ConvertPoints(const XoPoint* points, uint16_t count, float offset, XoGPoint* storage,
                        uint32_t capacity) {
    XoGPoint* out = storage;
    // Up to `capacity` points need no allocation; a result different from `storage` tells the
    // caller that it has a block to free.
    if (count > capacity) {
        void* block = nullptr;
        if (!XoMemoryAllocate(sizeof(XoGPoint) * count, block)) return nullptr;
        out = static_cast<XoGPoint*>(block);
    }
    for (uint16_t i = 0; i < count; ++i)
        out[i] = {points[i].x + offset, points[i].y + offset};
    return out;
}

// Lends the converted points to `add` for the length of the call; they must not be kept, as they
// lie on the stack or are freed right after. When memory runs out `add` isn't called and nothing
// is drawn.
template <typename Add> void WithPoints(const XoPoint* points, uint16_t count, float offset, Add add) {
    XoGPoint storage[64];
    XoGPoint* converted = ConvertPoints(points, count, offset, storage, 64);
    if (converted == nullptr) return;
    add(converted);
    if (converted != storage) XoMemoryDeallocate(converted);
}

} // namespace

void XoRasterContext::drawLines(const XoPoint* points, uint16_t count, bool closed) {
    if (count == 0) return;
    // One point has no direction to stroke along, so it is drawn as a dot. Join, cap and miter
    // limit are fixed for it, and the save and restore keep them from changing the caller's line
    // settings.
    if (count == 1) {
        XoGContextSave(m_context);
        XoGContextSetStrokeJoinStyle(m_context, 2);
        XoGContextSetStrokeCapStyle(m_context, 0);
        XoGContextSetStrokeMiterLimit(m_context, 4.0f);
        XoGContextBeginPath(m_context);
        XoGContextAddDot(m_context, points[0].x + 0.5f, points[0].y + 0.5f);
        XoGContextStroke(m_context);
        XoGContextRestore(m_context);
        return;
    }
    WithPoints(points, count, 0.5f, [&](const XoGPoint* converted) {
        XoGContextBeginPath(m_context);
        if (closed)
            XoGContextAddPolygon(m_context, converted, count);
        else
            XoGContextAddPolyline(m_context, converted, count);
        // The polygon or polyline is stroked as one path, so its corners get joins and not caps.
        XoGContextStroke(m_context);
    });
}

void XoRasterContext::drawSegments(const int16_t* segments, uint16_t count) {
    XoGContextBeginPath(m_context);
    for (uint16_t i = 0; i < count; ++i) {
        // Four numbers for each segment: x1, y1, x2, y2. They are used as given, without the half
        // unit that drawLine() adds.
        const int16_t* s = segments + size_t(i) * 4;
        XoGContextMoveTo(m_context, s[0], s[1]);
        XoGContextLineTo(m_context, s[2], s[3]);
    }
    // One stroke for the whole set, so `count` segments cost one drawing step.
    XoGContextStroke(m_context);
}

void XoRasterContext::drawRect(const XoRectangle& rect, bool inside) {
    XoGRectangle shape = Inset(rect, strokeInset(inside));
    XoGContextBeginPath(m_context);
    XoGContextAddRectangle(m_context, shape.x, shape.y, shape.width, shape.height);
    XoGContextStroke(m_context);
}

void XoRasterContext::fillRect(const XoRectangle& rect, bool inside) {
    XoGRectangle shape = Inset(rect, fillInset(inside));
    XoGContextBeginPath(m_context);
    XoGContextAddRectangle(m_context, shape.x, shape.y, shape.width, shape.height);
    XoGContextFill(m_context);
}

void XoRasterContext::fillRects(const XoRectangle* rects, uint16_t count) {
    XoGContextBeginPath(m_context);
    for (uint16_t i = 0; i < count; ++i)
        XoGContextAddRectangle(m_context, rects[i].x, rects[i].y, rects[i].width, rects[i].height);
    // One fill for the rectangles together. The line width plays no part here, unlike in
    // fillRect().
    XoGContextFill(m_context);
}

void XoRasterContext::fillPolygon(const XoPoint* points, uint16_t count) {
    if (count == 0) return;
    // Moved by a quarter of a unit, not the half used for outlines. At scale 1 an upright edge at
    // 2 lands on 2.25, still left of the pixel centre at 2.5, so it takes in the same pixel
    // centres.
    WithPoints(points, count, 0.25f, [&](const XoGPoint* converted) {
        XoGContextBeginPath(m_context);
        XoGContextAddPolygon(m_context, converted, count);
        XoGContextFill(m_context);
    });
}

void XoRasterContext::drawRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) {
    XoGRectangle shape = Inset(rect, strokeInset(inside));
    XoGContextBeginPath(m_context);
    // The corner is passed on without the inset taken off; the builder limits it to the size of
    // the inset shape.
    XoContextBuildRoundRect(m_context, shape.x, shape.y, shape.width, shape.height, corner);
    XoGContextStroke(m_context);
}

void XoRasterContext::fillRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) {
    XoGRectangle shape = Inset(rect, fillInset(inside));
    XoGContextBeginPath(m_context);
    XoContextBuildRoundRect(m_context, shape.x, shape.y, shape.width, shape.height, corner);
    XoGContextFill(m_context);
}

void XoRasterContext::drawArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    XoGRectangle shape = Inset(rect, strokeInset(inside));
    XoGContextBeginPath(m_context);
    // Just the curve is stroked; drawSegment() adds the two radii.
    XoContextBuildArc(m_context, shape.x, shape.y, shape.width, shape.height, start, angle);
    XoGContextStroke(m_context);
}

void XoRasterContext::drawSegment(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    XoGRectangle shape = Inset(rect, strokeInset(inside));
    XoGContextBeginPath(m_context);
    XoContextBuildPie(m_context, shape.x, shape.y, shape.width, shape.height, start, angle);
    XoGContextStroke(m_context);
}

void XoRasterContext::fillArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) {
    XoGRectangle shape = Inset(rect, fillInset(inside));
    XoGContextBeginPath(m_context);
    // Filled as a pie, so the area reaches the centre; the bare arc would be closed by a straight
    // chord.
    XoContextBuildPie(m_context, shape.x, shape.y, shape.width, shape.height, start, angle);
    XoGContextFill(m_context);
}

void XoRasterContext::drawGraphicsPath(const XoGPath* path) {
    if (path == nullptr) return;
    XoGContextBeginPath(m_context);
    XoGContextAddPath(m_context, path);
    XoGContextStroke(m_context);
}

void XoRasterContext::fillGraphicsPath(const XoGPath* path, bool even_odd) {
    if (path == nullptr) return;
    // The fill rule belongs to the graphics state; without the save and restore an even-odd fill
    // would change the rule for later fills.
    XoGContextSave(m_context);
    if (even_odd) XoGContextSetFillRule(m_context, 1);
    XoGContextBeginPath(m_context);
    XoGContextAddPath(m_context, path);
    XoGContextFill(m_context);
    XoGContextRestore(m_context);
}

// --- images ------------------------------------------------------------------------------------

void XoRasterContext::drawImage(const XoImageDescriptor& descriptor, int16_t sx, int16_t sy, uint16_t sw,
                                uint16_t sh, int16_t dx, int16_t dy) {
    if (m_context == nullptr || descriptor.image == nullptr) return;
    // Where the image's own corner falls, so that source point (sx, sy) lands on (dx, dy): sx = 5
    // and dx = 20 put it at 15.
    float fx = float(dx - sx), fy = float(dy - sy);
    float width = float(XoGImageGetWidth(descriptor.image)),
          height = float(XoGImageGetHeight(descriptor.image));
    // A scale of 0 counts as not set and means 1.
    float x_scale = descriptor.xScale == 0 ? 1 : descriptor.xScale;
    float y_scale = descriptor.yScale == 0 ? 1 : descriptor.yScale;
    bool has_transform = (descriptor.flags & XoImageDescriptor::kHasTransform) != 0;
    // Slicing works with upright rectangles, so an image turned or skewed by its transform is
    // drawn whole even if it has a centre.
    bool nine_slice = (descriptor.flags & XoImageDescriptor::kHasCentre) != 0 &&
                      !(has_transform && (descriptor.transform.b != 0 || descriptor.transform.c != 0));
    // Shrinks about the image's corner, which stays in place: with x_scale 2, an image 200 pixels
    // wide covers 100 units. The caller must have saved the state.
    auto apply_scale = [&] {
        if (x_scale == 1 && y_scale == 1) return;
        XoGContextTranslateCTM(m_context, fx, fy);
        XoGContextScaleCTM(m_context, 1 / x_scale, 1 / y_scale);
        XoGContextTranslateCTM(m_context, -fx, -fy);
    };

    XoGContextSave(m_context);
    if (!nine_slice) {
        // Set before the transform and scale, so the clip is the destination rectangle in the
        // caller's units.
        if (sx != 0 || sy != 0) XoGContextClipToRect(m_context, dx, dy, sw, sh);
        if (has_transform) {
            // Moves the image's corner to the origin, applies the transform and moves it back, so
            // that the image turns and scales about its own corner and not the context's origin.
            XoGAffineTransform about = XoGAffineTransformConcat(
                XoGAffineTransformMakeTranslation(fx, fy),
                XoGAffineTransformConcat(descriptor.transform, XoGAffineTransformMakeTranslation(-fx, -fy)));
            XoGContextConcatCTM(m_context, about);
        }
        apply_scale();
        XoGContextDrawImage(m_context, descriptor.image, {fx, fy, width, height}, descriptor.filter);
        XoGContextRestore(m_context);
        return;
    }

    // From here on lengths are in image pixels, which is why the centre is multiplied by the image
    // scale below.
    apply_scale();
    XoGRectangle centre = {descriptor.centre.x * x_scale, descriptor.centre.y * y_scale,
                           descriptor.centre.width * x_scale, descriptor.centre.height * y_scale};
    XoGIntegerEdgeRectangle source = XoGRectangleGetIntegerEdges(centre);
    // The stretch goes into the destination size and not into the context's transform; otherwise
    // the corners and borders would be stretched too.
    float scale_x = has_transform ? descriptor.transform.a : 1,
          scale_y = has_transform ? descriptor.transform.d : 1;
    // The borders, in image pixels. For width 100, a centre from 20 to 80 and a stretch of 2, left
    // and right are 20 and the outer edges 0 and 200; the centre's 60 pixels then fill 20 to 180.
    float left = std::max(0.0f, float(source.left)), top = std::max(0.0f, float(source.top));
    float right = std::max(0.0f, width - float(source.right)),
          bottom = std::max(0.0f, height - float(source.bottom));
    float outer_x0 = fx, outer_y0 = fy, outer_x1 = fx + width * scale_x, outer_y1 = fy + height * scale_y;
    // The destination centre, snapped outward to whole device pixels.
    XoGRectangle inner = {outer_x0 + left, outer_y0 + top, (outer_x1 - right) - (outer_x0 + left),
                          (outer_y1 - bottom) - (outer_y0 + top)};
    XoGAffineTransform device = XoGContextGetDeviceTransform(m_context);
    XoGAffineTransform inverse;
    // Neighbouring slices share these edges; on whole device pixels they meet without a
    // half-covered seam. Without an inverse the centre stays unsnapped.
    if (XoGAffineTransformInvertChecked(device, inverse)) {
        XoGIntegerEdgeRectangle snapped = XoGRectangleGetIntegerEdges(
            XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(inner, device)));
        inner = XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(
            {float(snapped.left), float(snapped.top), float(snapped.right - snapped.left),
             float(snapped.bottom - snapped.top)},
            inverse));
    }
    // Four edges on each axis bound three slices: slice i runs from edge i to edge i + 1, in the
    // image and in the destination alike.
    float src_x[4] = {0, float(source.left), float(source.right), width};
    float src_y[4] = {0, float(source.top), float(source.bottom), height};
    float dst_x[4] = {outer_x0, inner.x, inner.x + inner.width, outer_x1};
    float dst_y[4] = {outer_y0, inner.y, inner.y + inner.height, outer_y1};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            XoGRectangle from = {src_x[column], src_y[row], src_x[column + 1] - src_x[column],
                                 src_y[row + 1] - src_y[row]};
            XoGRectangle to = {dst_x[column], dst_y[row], dst_x[column + 1] - dst_x[column],
                               dst_y[row + 1] - dst_y[row]};
            // A centre that touches the side of the image leaves a border of zero width or height,
            // with nothing to draw.
            if (from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0) continue;
            XoGContextDrawRectOfImage(m_context, descriptor.image, from, to, descriptor.filter);
        }
    XoGContextRestore(m_context);
}

// --- direct drawing ----------------------------------------------------------------------------

bool XoRasterContext::lockGContext(XoGContext*& r_context) {
    // Saved so that whatever the caller changes while drawing directly is undone by
    // unlockGContext(). Each lock needs its unlock, in nested order. The pointer is lent without a
    // reference of its own.
    XoGContextSave(m_context);
    r_context = m_context;
    return true;
}

void XoRasterContext::unlockGContext(XoGContext*) {
    // Restores this object's own context; the argument isn't used.
    XoGContextRestore(m_context);
}

XoGAffineTransform XoRasterContext::getDeviceTransform() const {
    return XoGContextGetDeviceTransform(m_context);
}
