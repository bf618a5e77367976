// The canvas: cairo over a bitmap, with the layer's record of matrices and clips.
#include "graphics/internal/canvas.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "graphics/internal/cairo_matrix.h"
#include "graphics/internal/cairo_surface.h"
#include "graphics/internal/dash_stroke.h"
#include "graphics/internal/device_area.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Draws paths, bitmaps, masks and groups through cairo while keeping its own stack of levels,
// which hold a matrix and a list of clip elements in device space. Saves and whole-pixel rectangle
// clips are recorded first and reach cairo later, when syncBackEnd replays what is pending; code
// that draws through cairo must call it before building a path. Alongside, pixelClip keeps the
// clip as integer boxes, tied to m_clip_serial, so that fillPixelBox can write simple opaque
// rectangles straight into the pixels. Other shapes are laid down in device coordinates by
// XoGAppendDevicePath and painted by paintShape, which picks a route by operator, alpha and mask
// filter. Coordinates are clamped on the way because the back end holds them in 1/256 pixel fixed
// point, which would overflow.
double Clamp(double value) {
    return std::clamp(value, -kXoGCoordinateLimit, kXoGCoordinateLimit);
}

// Drawing and clipping need the inverse of the matrix; a level that fails this test gets empty
// clips.
bool Usable(const XoGAffineTransform& m) {
    return XoGAffineTransformIsInvertible(m);
}

// Raw block plus placement new, so objects made here must be given back through Free, not delete.
// r_object is left alone when memory runs out.
template <typename T, typename... Arguments> bool Make(T*& r_object, Arguments&&... arguments) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(T), block)) return false;
    r_object = new (block) T{std::forward<Arguments>(arguments)...};
    return true;
}

template <typename T> void Free(T* object) {
    object->~T();
    XoMemoryDelete(object);
}

// Takes a non-premultiplied ARGB word, as cairo does its own premultiplication. Example:
// 0x80FF0000 becomes red 1.0 with alpha 128 / 255, about 0.502.
void SetColour(cairo_t* cr, uint32_t colour) {
    cairo_set_source_rgba(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0,
                          (colour & 0xFF) / 255.0, (colour >> 24) / 255.0);
}

cairo_line_join_t JoinOf(XoGStrokeJoin join) {
    switch (join) {
    case XoGStrokeJoin::kRound:
        return CAIRO_LINE_JOIN_ROUND;
    case XoGStrokeJoin::kBevel:
        return CAIRO_LINE_JOIN_BEVEL;
    default:
        return CAIRO_LINE_JOIN_MITER;
    }
}

cairo_line_cap_t CapOf(XoGStrokeCap cap) {
    switch (cap) {
    case XoGStrokeCap::kRound:
        return CAIRO_LINE_CAP_ROUND;
    case XoGStrokeCap::kSquare:
        return CAIRO_LINE_CAP_SQUARE;
    default:
        return CAIRO_LINE_CAP_BUTT;
    }
}

// Clamps the edges and derives the size from them, so that position plus size cannot leave the
// range either. The sums are made in double to avoid float rounding at large offsets.
void DeviceRectangle(cairo_t* cr, const XoGRectangle& r) {
    double left = Clamp(r.x), top = Clamp(r.y);
    double right = Clamp(double{r.x} + r.width), bottom = Clamp(double{r.y} + r.height);
    cairo_rectangle(cr, left, top, right - left, bottom - top);
}

} // namespace

// Maps the points itself instead of leaving it to cairo's matrix, so the context must have an
// identity matrix when this is called. The index p follows the verbs: one point for a move or a
// line, two for a quadratic, three for a cubic, none for a close.
void XoGAppendDevicePath(cairo_t* cr, const XoGRasterPath& path, const XoGAffineTransform& m) {
    const XoGPoint* points = path.points();
    uint32_t p = 0;
    double last_x = 0, last_y = 0;
    auto map = [&](const XoGPoint& point, double& r_x, double& r_y) {
        r_x = Clamp(double{m.a} * point.x + double{m.c} * point.y + m.tx);
        r_y = Clamp(double{m.b} * point.x + double{m.d} * point.y + m.ty);
    };
    for (uint32_t i = 0; i < path.verbCount(); ++i) {
        double x1, y1, x2, y2, x3, y3;
        switch (path.verb(i)) {
        case XoGPathVerb::kMove:
            map(points[p++], x1, y1);
            cairo_move_to(cr, x1, y1);
            last_x = x1;
            last_y = y1;
            break;
        case XoGPathVerb::kLine:
            map(points[p++], x1, y1);
            cairo_line_to(cr, x1, y1);
            last_x = x1;
            last_y = y1;
            break;
        case XoGPathVerb::kQuadratic:
            // A quadratic is the cubic with controls two thirds of the way to its control point.
            map(points[p], x1, y1);
            map(points[p + 1], x3, y3);
            p += 2;
            // Example: from (0, 0) with control (3, 3) to (6, 0), the cubic's controls are (2, 2)
            // and (4, 2). The start point is the last mapped one, already in device space; an
            // affine map allows the conversion after mapping.
            cairo_curve_to(cr, last_x + 2.0 / 3 * (x1 - last_x), last_y + 2.0 / 3 * (y1 - last_y),
                           x3 + 2.0 / 3 * (x1 - x3), y3 + 2.0 / 3 * (y1 - y3), x3, y3);
            last_x = x3;
            last_y = y3;
            break;
        case XoGPathVerb::kCubic:
            map(points[p], x1, y1);
            map(points[p + 1], x2, y2);
            map(points[p + 2], x3, y3);
            p += 3;
            cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
            last_x = x3;
            last_y = y3;
            break;
        case XoGPathVerb::kClose:
            cairo_close_path(cr);
            break;
        }
    }
}

// Accepts 32-bit bitmaps only. The copy of the bitmap held in the canvas keeps the pixels alive,
// since the cairo surface over them holds no reference of its own.
XoGCanvas* XoGCanvas::Create(const XoGBitmap& bitmap) {
    if (bitmap.isNull() || bitmap.kind() != XoGPixelKind::kColour32) return nullptr;
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGCanvas), block)) return nullptr;
    XoGCanvas* canvas = new (block) XoGCanvas;
    canvas->m_bitmap = bitmap;
    canvas->m_surface = XoGBitmapCreateSurface(bitmap);
    if (canvas->m_surface != nullptr) canvas->m_cr = cairo_create(canvas->m_surface);
    if (canvas->m_cr == nullptr || cairo_status(canvas->m_cr) != CAIRO_STATUS_SUCCESS ||
        !Make(canvas->m_level,
              Level{XoGAffineTransformMakeIdentity(), true, false, nullptr, nullptr, nullptr, true})) {
        if (canvas->m_cr == nullptr || cairo_status(canvas->m_cr) != CAIRO_STATUS_SUCCESS)
            XoErrorThrowOutOfMemory();
        // Works on a half-built canvas because the destructor tests the level, context and surface
        // for null.
        canvas->release();
        return nullptr;
    }
    return canvas;
}

void XoGCanvas::release() {
    if (--m_references != 0) return;
    this->~XoGCanvas();
    XoMemoryDelete(this);
}

XoGCanvas::~XoGCanvas() {
    // Frees the levels from the top down, with the clip elements they own. No cairo_restore is
    // needed, as the context itself is destroyed next.
    while (m_level != nullptr) {
        for (XoGClipElement* e = m_level->first; e != nullptr;) {
            XoGClipElement* next = e->next;
            Free(e);
            e = next;
        }
        Level* parent = m_level->parent;
        Free(m_level);
        m_level = parent;
    }
    if (m_cr != nullptr) cairo_destroy(m_cr);
    if (m_surface != nullptr) {
        // The surface can outlive the canvas in the pixel storage's cache, so pending drawing is
        // pushed to the pixels before this reference is dropped.
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
}

namespace {

using PixelBox = std::array<int64_t, 4>;

// The boxes of a path made of axis-aligned rectangles (each a move, three lines and a close)
// under a scale and translation, in units of `scale` per pixel (1 for whole pixels, 256 for
// the back end's fixed point), when the path fills their union (all wound the same way, or one
// alone) and every edge lies on a unit; empty boxes are left out.
bool UnitBoxesOf(const XoGRasterPath& path, const XoGAffineTransform& m, double scale,
                 std::vector<PixelBox>& r_boxes) {
    r_boxes.clear();
    // Rotation or skew would tilt the edges. An empty path passes with no boxes, which as a clip
    // means that nothing is left.
    if (m.b != 0 || m.c != 0 || path.verbCount() % 5 != 0 || path.pointCount() != path.verbCount() / 5 * 4)
        return false;
    int winding = 0;
    for (uint32_t v = 0, p = 0; v < path.verbCount(); v += 5, p += 4) {
        if (path.verb(v) != XoGPathVerb::kMove || path.verb(v + 1) != XoGPathVerb::kLine ||
            path.verb(v + 2) != XoGPathVerb::kLine || path.verb(v + 3) != XoGPathVerb::kLine ||
            path.verb(v + 4) != XoGPathVerb::kClose)
            return false;
        double x[4], y[4];
        for (uint32_t i = 0; i < 4; ++i) {
            XoGPoint point = path.point(p + i);
            x[i] = Clamp(double{m.a} * point.x + m.tx);
            y[i] = Clamp(double{m.d} * point.y + m.ty);
        }
        // Two point orders make a rectangle: first edge horizontal, or first edge vertical. Exact
        // comparison is fine here because equal inputs map to equal outputs.
        bool across = y[0] == y[1] && x[1] == x[2] && y[2] == y[3] && x[3] == x[0];
        bool down = x[0] == x[1] && y[1] == y[2] && x[2] == x[3] && y[3] == y[0];
        if (!across && !down) return false;
        double area = (x[2] - x[0]) * (y[2] - y[0]);
        if (area == 0) continue;
        // The sign of the area alone does not give the direction, since the two point orders turn
        // opposite ways. (0,0) (4,0) (4,3) (0,3) goes across with area 12 and gives 1; (0,0) (0,3)
        // (4,3) (4,0) goes down with the same area and gives -1.
        int turn = (across ? area > 0 : area < 0) ? 1 : -1;
        // Rectangles wound against each other can cancel where they overlap, and under even-odd so
        // can equal ones, so the fill might not be their union.
        if (winding != 0 && (turn != winding || path.fillType() == XoGFillType::kEvenOdd)) return false;
        winding = turn;
        double edges[4] = {std::min(x[0], x[2]) * scale, std::min(y[0], y[2]) * scale,
                           std::max(x[0], x[2]) * scale, std::max(y[0], y[2]) * scale};
        // With a scale of 256, an edge at 10.5 becomes 2688 and passes, while 10.3 becomes 2636.8
        // and sends the path to the back end.
        for (double edge : edges)
            if (edge != std::floor(edge)) return false;
        r_boxes.push_back({int64_t(edges[0]), int64_t(edges[1]), int64_t(edges[2]), int64_t(edges[3])});
    }
    return true;
}

// The box of a rectangle whose edges all lie on whole pixels, none when it is empty; false when
// an edge does not.
bool WholeBoxOf(const XoGRectangle& r, std::vector<PixelBox>& r_boxes) {
    r_boxes.clear();
    double edges[4] = {r.x, r.y, double{r.x} + r.width, double{r.y} + r.height};
    for (double edge : edges)
        if (!std::isfinite(edge) || edge != std::floor(edge)) return false;
    if (r.width > 0 && r.height > 0)
        r_boxes.push_back({int64_t(Clamp(edges[0])), int64_t(Clamp(edges[1])), int64_t(Clamp(edges[2])),
                           int64_t(Clamp(edges[3]))});
    return true;
}

// Every box of `a` cut by every box of `b`, the empty ones left out.
void IntersectBoxes(std::vector<PixelBox>& x_a, const std::vector<PixelBox>& b,
                    std::vector<PixelBox>& scratch) {
    scratch.clear();
    for (const PixelBox& one : x_a)
        for (const PixelBox& other : b) {
            PixelBox cut = {std::max(one[0], other[0]), std::max(one[1], other[1]),
                            std::min(one[2], other[2]), std::min(one[3], other[3])};
            if (cut[0] < cut[2] && cut[1] < cut[3]) scratch.push_back(cut);
        }
    x_a.swap(scratch);
}

// A clip whose union of boxes grows past this is left to the back end.
constexpr size_t kPixelClipLimit = 4096;

} // namespace

// The new level starts with the matrix and emptiness of the one below and no clip elements of its
// own. cairo_save is put off until syncBackEnd, so a save and restore pair around plain pixel
// fills costs the back end nothing.
bool XoGCanvas::save() {
    Level* level = nullptr;
    if (!Make(level,
              Level{m_level->matrix, m_level->usable, m_level->clipEmpty, nullptr, nullptr, m_level, false}))
        return false;
    // The clip's boxes of the level below, for its restore.
    m_stashed_level = nullptr;
    pixelClip();
    try {
        m_stashed_clip = m_pixel_clip;
        m_stashed_level = m_level;
    } catch (const std::bad_alloc&) {
        // Worked out again after the restore.
    }
    m_level = level;
    m_back_end_current = false;
    ++m_depth;
    return true;
}

void XoGCanvas::restore() {
    if (m_depth == 0) return;
    // The serial names a state of the clip. A level without elements did not change it, so boxes
    // worked out above stay valid below.
    if (m_level->first != nullptr) ++m_clip_serial;
    // A level the back end saved is given back there; below it the back end was current.
    if (m_level->backEndSaved) {
        // syncBackEnd saves levels from the bottom up, so a saved level means that those beneath
        // it were saved and had their clips applied.
        cairo_restore(m_cr);
        m_back_end_current = true;
    } else {
        m_back_end_current = false;
    }
    Level* level = m_level;
    m_level = level->parent;
    // The level is about to be freed, and a later one could get the same address.
    if (m_stashed_level == level) m_stashed_level = nullptr;
    // The stash is used only when it belongs to the level now on top and the current boxes are out
    // of date.
    if (m_stashed_level == m_level && m_pixel_clip_serial != m_clip_serial) {
        try {
            m_pixel_clip = m_stashed_clip;
            m_pixel_clip_serial = m_clip_serial;
        } catch (const std::bad_alloc&) {
            // Worked out again when asked.
        }
    }
    for (XoGClipElement* e = level->first; e != nullptr;) {
        XoGClipElement* next = e->next;
        Free(e);
        e = next;
    }
    Free(level);
    --m_depth;
}

// Refreshes the cached test only. Cairo's matrix is not touched here; setSource and finishShape
// load it when they need it.
void XoGCanvas::applyMatrix() {
    m_level->usable = Usable(m_level->matrix);
}

void XoGCanvas::setMatrix(const XoGAffineTransform& matrix) {
    m_level->matrix = matrix;
    applyMatrix();
}

void XoGCanvas::concat(const XoGAffineTransform& m) {
    setMatrix(XoGAffineTransformConcat(m_level->matrix, m));
}

void XoGCanvas::translate(float dx, float dy) {
    concat(XoGAffineTransformMakeTranslation(dx, dy));
}

// Takes ownership of the element by linking it into the top level. False means that cairo refused
// the clip; the element stays in the list and is freed with its level.
bool XoGCanvas::addElement(XoGClipElement* element) {
    // A whole-pixel rectangle cuts the clip's known boxes at once.
    bool known = m_pixel_clip_serial == m_clip_serial && m_pixel_clip.plain;
    // Makes the cached boxes out of date. The branch below brings them up to date by one
    // intersection, so that pixelClip need not replay the whole stack. A single rectangle cannot
    // split a box, so the `single` flag stays true to the facts.
    ++m_clip_serial;
    if (known && element->kind == XoGClipElement::Kind::kRectangle && element->op == XoGClipOp::kIntersect) {
        try {
            if (WholeBoxOf(element->rectangle, m_path_boxes)) {
                IntersectBoxes(m_pixel_clip.boxes, m_path_boxes, m_clip_scratch);
                m_pixel_clip_serial = m_clip_serial;
            }
        } catch (const std::bad_alloc&) {
            // A serial that does not match the current one, so pixelClip works the boxes out
            // again.
            m_pixel_clip_serial = ~uint64_t(0);
        }
    }
    // Linked before pixelClip is called below, because its replay has to meet the new element.
    if (m_level->last != nullptr)
        m_level->last->next = element;
    else
        m_level->first = element;
    m_level->last = element;
    // A whole-pixel rectangle narrowing a clip of whole-pixel boxes waits for the back end: its
    // boxes tell whether anything is left.
    if (element->kind == XoGClipElement::Kind::kRectangle && element->op == XoGClipOp::kIntersect &&
        pixelClip()) {
        // Cairo has not seen this clip yet, so emptiness comes from the boxes. The element keeps
        // its `applied` flag unset and syncBackEnd finds it later.
        m_level->clipEmpty = m_pixel_clip.boxes.empty();
        m_back_end_current = false;
        return true;
    }
    // Marked first so that syncBackEnd, which applies the unmarked elements, does not clip with it
    // a second time. It is then applied directly to learn its status.
    element->applied = true;
    syncBackEnd();
    if (!applyClip(*element)) return false;
    // applyClip has left the identity matrix in place, so the extents are in device pixels.
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    m_level->clipEmpty = !(x2 > x1 && y2 > y1);
    return true;
}

// Makes cairo's save stack and clip match the recorded levels. It can start a new path through
// applyClip, so it has to run before a shape is built, not after.
void XoGCanvas::syncBackEnd() const {
    if (m_back_end_current) return;
    // The save comes before the level's clips, so that the cairo_restore in restore undoes exactly
    // these.
    auto bring_up = [this](Level* level) {
        if (!level->backEndSaved) {
            cairo_save(m_cr);
            level->backEndSaved = true;
        }
        for (XoGClipElement* e = level->first; e != nullptr; e = e->next)
            if (!e->applied) {
                e->applied = true;
                applyClip(*e);
            }
    };
    // The levels from the bottom up: the chain runs from the top down.
    Level* chain[64];
    uint32_t depth = 0;
    for (Level* level = m_level; level != nullptr && depth < 64; level = level->parent)
        chain[depth++] = level;
    // The table was filled, which also happens with exactly 64 levels; the slow walk covers that
    // case too. Index k counts steps down from the top, so m_depth reaches the bottom level and 0
    // the top one. Its cost grows with the square of the depth.
    if (depth == 64) {
        // Deeper than the local table: the levels by index from the bottom.
        for (uint32_t k = m_depth + 1; k-- > 0;) {
            Level* level = m_level;
            for (uint32_t i = 0; i < k; ++i)
                level = level->parent;
            bring_up(level);
        }
    } else {
        while (depth-- > 0)
            bring_up(chain[depth]);
    }
    m_back_end_current = true;
}

// Elements are stored in device space, hence the identity matrix. Antialiasing and fill rule are
// set anew because the context keeps them from the previous draw, and cairo_clip takes both into
// account.
bool XoGCanvas::applyClip(const XoGClipElement& element) const {
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    if (element.kind == XoGClipElement::Kind::kRectangle) {
        // Skipped for an empty rectangle, which leaves an empty path.
        if (element.rectangle.width > 0 && element.rectangle.height > 0)
            DeviceRectangle(m_cr, element.rectangle);
        cairo_set_fill_rule(m_cr, CAIRO_FILL_RULE_WINDING);
    } else {
        XoGAppendDevicePath(m_cr, element.path, XoGAffineTransformMakeIdentity());
        cairo_set_fill_rule(m_cr, element.path.fillType() == XoGFillType::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                                   : CAIRO_FILL_RULE_WINDING);
    }
    cairo_set_antialias(m_cr, element.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Replace lifts the clips of lower levels too, but only within this saved state; the level's
    // restore brings them back.
    if (element.op == XoGClipOp::kReplace) cairo_reset_clip(m_cr);
    // An empty path clips everything away.
    cairo_clip(m_cr);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

// The rectangle is turned into device space now, so later matrix changes do not move the clip.
// Scale and translation keep it a rectangle, which may qualify for the pixel boxes; other matrices
// need a path.
bool XoGCanvas::clipRectangle(const XoGRectangle& rect, XoGClipOp op, bool antialias) {
    XoGClipElement* element = nullptr;
    if (!Make(element)) return false;
    element->op = op;
    element->antialias = antialias;
    const XoGAffineTransform& m = m_level->matrix;
    if (!m_level->usable) {
        // A state with a singular or non-finite matrix has an empty clip.
        element->kind = XoGClipElement::Kind::kRectangle;
        element->rectangle = {0, 0, 0, 0};
    } else if (m.b == 0 && m.c == 0) {
        element->kind = XoGClipElement::Kind::kRectangle;
        // Standardized on both sides of the transform: the input may have a negative size, and a
        // negative scale can flip the result again.
        element->rectangle =
            XoGRectangleStandardize(XoGAffineTransformApplyToRectangle(XoGRectangleStandardize(rect), m));
        if (!std::isfinite(element->rectangle.x) || !std::isfinite(element->rectangle.y) ||
            !std::isfinite(element->rectangle.width) || !std::isfinite(element->rectangle.height))
            element->rectangle = {0, 0, 0, 0};
    } else {
        element->kind = XoGClipElement::Kind::kPath;
        if (!element->path.addRectangle(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height)) {
            // Not linked into a level yet, so it has to be freed here.
            Free(element);
            return false;
        }
        element->path.transform(m);
    }
    return addElement(element);
}

bool XoGCanvas::clipPath(const XoGRasterPath& path, XoGClipOp op, bool antialias) {
    XoGClipElement* element = nullptr;
    if (!Make(element)) return false;
    element->kind = XoGClipElement::Kind::kPath;
    element->op = op;
    element->antialias = antialias;
    // Otherwise the element's path stays empty, and adding it clips everything away.
    if (m_level->usable && path.isFinite()) {
        if (!element->path.addPath(path)) {
            Free(element);
            return false;
        }
        element->path.transform(m_level->matrix);
        // The element carries its own fill type, as both applyClip and UnitBoxesOf read it from
        // there.
        element->path.setFillType(path.fillType());
    }
    return addElement(element);
}

// The current matrix is ignored: the rectangles are device pixels. They go into one element
// because separate intersect elements would keep only what the rectangles have in common. If they
// are all empty, or count is 0, the path is empty and so is the clip.
bool XoGCanvas::clipDeviceRectangles(const XoGIntegerEdgeRectangle* rects, uint32_t count, XoGClipOp op) {
    XoGClipElement* element = nullptr;
    if (!Make(element)) return false;
    element->kind = XoGClipElement::Kind::kPath;
    element->op = op;
    element->antialias = false;
    for (uint32_t i = 0; i < count; ++i) {
        const XoGIntegerEdgeRectangle& r = rects[i];
        if (r.left >= r.right || r.top >= r.bottom) continue;
        if (!element->path.addRectangle(float(r.left), float(r.top), float(r.right), float(r.bottom))) {
            Free(element);
            return false;
        }
    }
    return addElement(element);
}

bool XoGCanvas::deviceClipBounds(XoGIntegerEdgeRectangle& r_bounds) const {
    syncBackEnd();
    r_bounds = {0, 0, 0, 0};
    if (!canDraw()) return false;
    cairo_identity_matrix(m_cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(m_cr, &x1, &y1, &x2, &y2);
    XoGIntegerEdgeRectangle bounds = {std::max(0, int32_t(std::floor(x1))),
                                      std::max(0, int32_t(std::floor(y1))),
                                      std::min(int32_t(m_bitmap.width()), int32_t(std::ceil(x2))),
                                      std::min(int32_t(m_bitmap.height()), int32_t(std::ceil(y2)))};
    if (XoGIntegerEdgeRectangleIsEmpty(bounds)) return false;
    r_bounds = bounds;
    return true;
}

// Visits pending elements as well as applied ones, so the visitor sees the recorded clip even if
// cairo lags behind. Order matters: a replace element discards what came before it.
void XoGCanvas::replayClip(XoGClipVisitor& visitor) const {
    // The levels from the bottom up: the chain runs from the top down.
    const Level* chain[64];
    uint32_t depth = 0;
    for (const Level* level = m_level; level != nullptr; level = level->parent) {
        if (depth == 64) {
            // Deeper than the local table: walk the rest by index from the bottom.
            break;
        }
        chain[depth++] = level;
    }
    if (depth == 64) {
        uint32_t total = m_depth + 1;
        for (uint32_t k = total; k-- > 0;) {
            const Level* level = m_level;
            for (uint32_t i = 0; i < k; ++i)
                level = level->parent;
            for (const XoGClipElement* e = level->first; e != nullptr; e = e->next)
                visitor.visit(*e);
        }
        return;
    }
    while (depth-- > 0)
        for (const XoGClipElement* e = chain[depth]->first; e != nullptr; e = e->next)
            visitor.visit(*e);
}

// The elements are in the other canvas's device space and pass through this canvas's current
// matrix on their way in, so they keep their place only under the identity. Antialiasing is
// dropped in the replay.
bool XoGCanvas::replayClipFrom(const XoGCanvas& other) {
    struct Replay final : XoGClipVisitor {
        XoGCanvas& target;
        bool ok = true;
        explicit Replay(XoGCanvas& canvas) : target(canvas) {}
        void visit(const XoGClipElement& e) override {
            if (e.kind == XoGClipElement::Kind::kRectangle)
                ok = target.clipRectangle(e.rectangle, e.op, false) && ok;
            else
                ok = target.clipPath(e.path, e.op, false) && ok;
        }
    } replay(*this);
    other.replayClip(replay);
    return replay.ok;
}

// Leaves the level's matrix set in the context. Callers that place something in device pixels
// reset it to the identity afterwards.
bool XoGCanvas::setSource(XoGRasterPaint& paint, bool stroke) {
    // Must find nothing to do when a shape is already in the context, since applying a clip would
    // discard that path; the draw functions sync at their start for this reason.
    syncBackEnd();
    cairo_matrix_t full = XoGAffineTransformToMatrix(m_level->matrix);
    // Set before the source: cairo ties a pattern to the matrix in force when it becomes the
    // source, so later matrix changes do not move it.
    cairo_set_matrix(m_cr, &full);
    if (paint.deviceShader != nullptr) {
        if (!paint.deviceShader->setSource(m_cr, stroke)) return false;
    } else if (paint.pattern != nullptr) {
        cairo_pattern_set_filter(paint.pattern, XoGRasterFilterOf(paint.filterQuality));
        cairo_set_source(m_cr, paint.pattern);
    } else {
        // A plain colour brings its alpha along. Patterns and shaders do not, which is why
        // paintShape treats their alpha separately.
        SetColour(m_cr, paint.colour);
    }
    cairo_set_antialias(m_cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(m_cr, paint.op);
    return true;
}

// Fills or strokes the path already in cr, which may be another context than m_cr. Cairo stores
// path points in device space, so setting a matrix now alters the pen and the dashes but not the
// outline.
void XoGCanvas::finishShape(cairo_t* cr, const XoGRasterPaint& paint, bool stroke) const {
    if (!stroke) {
        cairo_fill(cr);
        return;
    }
    const XoGAffineTransform& m = m_level->matrix;
    bool hairline = paint.strokeWidth == 0;
    double scale = 1;
    if (hairline) {
        // A hairline is one device pixel wide under any matrix; its dashes keep their length.
        cairo_identity_matrix(cr);
        cairo_set_line_width(cr, 1);
        // The root of the area factor stands in for a single scale. A matrix scaling by 2 and 8
        // has determinant 16 and scale 4, so a dash of 3 units becomes 12 pixels.
        scale = std::sqrt(std::fabs(double{m.a} * m.d - double{m.b} * m.c));
    } else {
        cairo_matrix_t full = XoGAffineTransformToMatrix(m);
        cairo_set_matrix(cr, &full);
        cairo_set_line_width(cr, std::fabs(paint.strokeWidth));
    }
    // A miter limit below 1 (the state's 0 at start) allows no miter: such joins are bevels,
    // and cairo gets its own default limit rather than one no miter can meet.
    bool no_miter = !(paint.miterLimit >= 1);
    cairo_set_line_join(cr, no_miter && paint.join == XoGStrokeJoin::kMiter ? CAIRO_LINE_JOIN_BEVEL
                                                                            : JoinOf(paint.join));
    cairo_set_line_cap(cr, CapOf(paint.cap));
    cairo_set_miter_limit(cr, no_miter ? 10.0 : double{paint.miterLimit});
    // The context remembers the dashes of an earlier stroke, so they are cleared before a solid
    // one.
    cairo_set_dash(cr, nullptr, 0, 0);
    if (paint.dashCount > 0) {
        double scaled[64];
        const double* dashes = paint.dashes;
        double phase = paint.dashPhase;
        if (scale != 1 && paint.dashCount <= 64) {
            for (uint32_t i = 0; i < paint.dashCount; ++i)
                scaled[i] = paint.dashes[i] * scale;
            dashes = scaled;
            phase *= scale;
        }
        // How far from its path a stroke can mark: half its width, times the miter limit at
        // mitered joins, and a square cap's corner.
        double width = hairline ? 1.0 : std::fabs(double{paint.strokeWidth});
        double spread = std::sqrt(2.0);
        if (paint.join == XoGStrokeJoin::kMiter && !no_miter)
            spread = std::max(spread, double{paint.miterLimit});
        // The last argument is the reach plus one pixel of margin: width 4 with miter limit 10
        // gives 4 / 2 × 10 + 1 = 21. A true result ends the stroke here; otherwise cairo does the
        // dashing.
        if (XoGStrokeDashed(cr, dashes, paint.dashCount, phase, width, width / 2 * spread + 1)) return;
        cairo_set_dash(cr, dashes, int(paint.dashCount), phase);
    }
    cairo_stroke(cr);
}

// Expects the shape in the context's path, in device space under an identity matrix. The plain
// route at the end serves solid colours and opaque patterns with bounded operators; the branches
// before it handle what a direct cairo fill or stroke would not blend as wanted.
bool XoGCanvas::paintShape(XoGRasterPaint& paint, bool stroke) {
    if (paint.maskFilter != nullptr) return paintFilteredShape(paint, stroke);
    bool unbounded = XoGRasterOperatorIsUnbounded(paint.op);
    bool faded = (paint.pattern != nullptr || paint.deviceShader != nullptr) && paint.alpha() < 255;
    if (!stroke && (unbounded || faded)) {
        // The shape becomes the clip, whose coverage cairo blends with for every operator:
        // (source OP destination) LERP coverage, and the paint's alpha applied to the source.
        cairo_save(m_cr);
        cairo_set_antialias(m_cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(m_cr);
        bool ok = setSource(paint, false);
        if (ok) {
            if (faded)
                cairo_paint_with_alpha(m_cr, paint.alpha() / 255.0);
            else
                cairo_paint(m_cr);
        }
        cairo_restore(m_cr);
        return ok && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
    }
    if (stroke && faded && !unbounded) {
        // A faded pattern: the stroke drawn into a group, then put down with the alpha.
        if (!setSource(paint, true)) return false;
        // Pushed after the source is set, because the group inherits it. The stroke is collected
        // with the over operator, and paint.op and the alpha are applied once when the result is
        // put down.
        cairo_push_group(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_OVER);
        finishShape(m_cr, paint, true);
        cairo_pop_group_to_source(m_cr);
        cairo_save(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_set_operator(m_cr, paint.op);
        cairo_paint_with_alpha(m_cr, paint.alpha() / 255.0);
        cairo_restore(m_cr);
        return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
    }
    if (stroke && unbounded) {
        // The stroke's coverage cannot become a clip: the blended result is made in a group (a
        // copy of the destination, then the source over all of it with the operator) and put
        // down through the stroke with cairo's source operator, which is bounded by the shape.
        cairo_path_t* shape = cairo_copy_path(m_cr);
        cairo_save(m_cr);
        cairo_push_group(m_cr);
        cairo_identity_matrix(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(m_cr, m_surface, 0, 0);
        cairo_paint(m_cr);
        bool ok = setSource(paint, true);
        if (ok) cairo_paint_with_alpha(m_cr, faded ? paint.alpha() / 255.0 : 1.0);
        cairo_pop_group_to_source(m_cr);
        cairo_set_operator(m_cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_antialias(m_cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_new_path(m_cr);
        cairo_append_path(m_cr, shape);
        // Skipped when the source could not be set, but the restore and the release of the copied
        // path still run.
        if (ok) finishShape(m_cr, paint, true);
        cairo_restore(m_cr);
        cairo_path_destroy(shape);
        return ok && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
    }
    if (!setSource(paint, stroke)) return false;
    finishShape(m_cr, paint, stroke);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

// Returns whether the clip is a union of whole-pixel boxes, which are then in m_pixel_clip.boxes.
// The answer is kept per clip serial, and a negative one is kept too: a clip that failed, even for
// lack of memory, is not tried again until it changes.
bool XoGCanvas::pixelClip() {
    if (m_pixel_clip_serial == m_clip_serial) return m_pixel_clip.plain;
    m_pixel_clip_serial = m_clip_serial;
    m_pixel_clip.plain = false;
    struct Collect final : XoGClipVisitor {
        PixelBox whole;
        std::vector<PixelBox>& boxes;
        std::vector<PixelBox>& element;
        std::vector<PixelBox>& scratch;
        bool plain = true, single = true;
        Collect(PixelBox surface, std::vector<PixelBox>& r_boxes, std::vector<PixelBox>& r_element,
                std::vector<PixelBox>& r_scratch)
            : whole(surface), boxes(r_boxes), element(r_element), scratch(r_scratch) {
            // Starting from the surface's own rectangle keeps the boxes inside the pixel memory,
            // on which the direct writes in fillPixelBox depend.
            boxes.assign(1, whole);
        }
        void visit(const XoGClipElement& e) override {
            // One unsuitable element settles the matter, and later ones are skipped.
            if (!plain) return;
            if (e.kind == XoGClipElement::Kind::kRectangle
                    ? !WholeBoxOf(e.rectangle, element)
                    : !UnitBoxesOf(e.path, XoGAffineTransformMakeIdentity(), 1, element)) {
                plain = false;
                return;
            }
            // While every element gives at most one box, the intersection is at most one box as
            // well.
            if (element.size() > 1) single = false;
            if (e.op == XoGClipOp::kReplace) boxes.assign(1, whole);
            IntersectBoxes(boxes, element, scratch);
            if (boxes.size() > kPixelClipLimit) plain = false;
        }
    };
    try {
        Collect collect({0, 0, int64_t(cairo_image_surface_get_width(m_surface)),
                         int64_t(cairo_image_surface_get_height(m_surface))},
                        m_pixel_clip.boxes, m_path_boxes, m_clip_scratch);
        replayClip(collect);
        m_pixel_clip.plain = collect.plain;
        m_pixel_clip.single = collect.single;
    } catch (const std::bad_alloc&) {
        m_pixel_clip.boxes.clear();
    }
    return m_pixel_clip.plain;
}

namespace {

// Two channels of x in the 16-bit lanes 0x00FF00FF times a / 255, rounded as the back end's
// span filler rounds them (half down).
uint32_t SpanMul(uint32_t lanes, uint32_t a) {
    uint32_t t = lanes * a + 0x007F007F;
    return ((t + ((t >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
}

// Lane sums held at 255.
uint32_t SpanAdd(uint32_t a, uint32_t b) {
    uint32_t t = a + b;
    t |= 0x01000100 - ((t >> 8) & 0x00FF00FF);
    return t & 0x00FF00FF;
}

// The source pixel over the destination at coverage a (1 to 254), as the span filler of an
// opaque colour mixes them.
uint32_t SpanLerp(uint32_t source, uint32_t a, uint32_t destination) {
    uint32_t rb = SpanAdd(SpanMul(source & 0x00FF00FF, a), SpanMul(destination & 0x00FF00FF, 255 - a));
    uint32_t ag =
        SpanAdd(SpanMul((source >> 8) & 0x00FF00FF, a), SpanMul((destination >> 8) & 0x00FF00FF, 255 - a));
    return rb | ag << 8;
}

// The part of the pixel from `start` (in 1/256 pixel) the span from `low` to `high` covers, in
// 1/256.
int64_t Covered(int64_t low, int64_t high, int64_t start) {
    return std::max<int64_t>(0, std::min(high, start + 256) - std::max(low, start));
}

} // namespace

// The shortcut past cairo for one opaque axis-aligned rectangle. False means that nothing was
// drawn and the caller must take the ordinary route; true means that the fill is finished, even if
// nothing was visible. For an opaque colour the over and source operators give the same pixels, so
// both are accepted.
bool XoGCanvas::fillPixelBox(const XoGRasterPath& path, const XoGRasterPaint& paint) {
    if (paint.maskFilter != nullptr || paint.pattern != nullptr || paint.deviceShader != nullptr ||
        paint.alpha() != 255 || (paint.op != CAIRO_OPERATOR_OVER && paint.op != CAIRO_OPERATOR_SOURCE) ||
        path.verbCount() != 5)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(m_surface);
    // Inside a group cairo draws to a temporary surface, and writing to m_surface would bypass it.
    if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) ||
        cairo_get_group_target(m_cr) != m_surface)
        return false;
    // The rectangle in the back end's fixed point (1/256 pixel).
    PixelBox fixed;
    try {
        if (!UnitBoxesOf(path, m_level->matrix, 256, m_path_boxes) || m_path_boxes.size() > 1) return false;
        if (m_path_boxes.empty()) return true;
        // Copied out now, because the pixelClip call below may reuse m_path_boxes as its working
        // list.
        fixed = m_path_boxes[0];
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (!pixelClip()) return false;
    // Without antialiasing each edge goes to the nearest pixel edge, halves down; with it a pixel
    // the rectangle covers in part takes the colour in the part's proportion. Only a clip of one
    // box keeps the back end to the rounding done below.
    auto floor_pixel = [](int64_t unit) { return unit >= 0 ? unit / 256 : -((-unit + 255) / 256); };
    bool whole = fixed[0] % 256 == 0 && fixed[1] % 256 == 0 && fixed[2] % 256 == 0 && fixed[3] % 256 == 0;
    PixelBox shape;
    if (!paint.antialias || whole) {
        // Example without antialiasing: an edge at 2.5 is 640 units, and (640 + 127) / 256 gives
        // pixel 2; at 641 units it gives 3.
        int64_t half = paint.antialias ? 0 : 127;
        shape = {floor_pixel(fixed[0] + half), floor_pixel(fixed[1] + half), floor_pixel(fixed[2] + half),
                 floor_pixel(fixed[3] + half)};
    } else {
        // Mixing a partly covered pixel twice would darken or lighten it further, so overlapping
        // boxes are ruled out for soft edges.
        if (!m_pixel_clip.single) return false;
        // The left and top edges round down and the right and bottom ones up, so partly covered
        // pixels are included: a right edge at 513 gives 3, at 512 it gives 2.
        shape = {floor_pixel(fixed[0]), floor_pixel(fixed[1]), floor_pixel(fixed[2] + 255),
                 floor_pixel(fixed[3] + 255)};
    }
    // Cairo's pending drawing has to be in the memory before it is written directly; the dirty
    // mark after each box tells cairo that the pixels changed.
    cairo_surface_flush(m_surface);
    uint8_t* data = cairo_image_surface_get_data(m_surface);
    if (data == nullptr) return false;
    size_t stride = size_t(cairo_image_surface_get_stride(m_surface));
    // The colour is opaque: premultiplied, it is itself. Boxes of the clip may overlap: a pixel
    // filled twice is the same.
    uint32_t pixel = paint.colour | 0xFF000000;
    for (const PixelBox& box : m_pixel_clip.boxes) {
        int64_t left = std::max(shape[0], box[0]), top = std::max(shape[1], box[1]);
        int64_t right = std::min(shape[2], box[2]), bottom = std::min(shape[3], box[3]);
        if (left >= right || top >= bottom) continue;
        if (!paint.antialias || whole) {
            for (int64_t y = top; y < bottom; ++y)
                std::fill_n(reinterpret_cast<uint32_t*>(data + size_t(y) * stride) + left,
                            size_t(right - left), pixel);
        } else {
            // A pixel's coverage is its column's times its row's, in 1/65536: the columns and rows
            // strictly inside the rectangle's first and last are covered whole.
            int64_t first_column = floor_pixel(fixed[0]), last_column = floor_pixel(fixed[2] - 1);
            int64_t first_row = floor_pixel(fixed[1]), last_row = floor_pixel(fixed[3] - 1);
            int64_t first_across = Covered(fixed[0], fixed[2], first_column * 256);
            int64_t last_across = Covered(fixed[0], fixed[2], last_column * 256);
            // The clamps account for the clip. If it cuts off the first column, inner_left equals
            // left and the left loop does not run; the same holds on the right.
            int64_t inner_left = std::clamp(first_column + 1, left, right);
            int64_t inner_right = std::clamp(last_column, inner_left, right);
            // Half a column (128) times a whole row (256) is 32768, which becomes alpha 128. Full
            // coverage is pinned to 255, since 65536 >> 8 would be 256.
            auto alpha_of = [](int64_t coverage) {
                return coverage >= 65536 ? 255u : uint32_t(coverage >> 8);
            };
            auto mix = [pixel](uint32_t& x_destination, uint32_t alpha) {
                if (alpha == 255)
                    x_destination = pixel;
                else if (alpha != 0)
                    x_destination = SpanLerp(pixel, alpha, x_destination);
            };
            for (int64_t y = top; y < bottom; ++y) {
                auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
                // Rows between the first and the last are covered in full height.
                int64_t down = y == first_row || y == last_row ? Covered(fixed[1], fixed[3], y * 256) : 256;
                for (int64_t x = left; x < inner_left; ++x)
                    mix(row[x], alpha_of((x == last_column ? last_across : first_across) * down));
                uint32_t inner = alpha_of(256 * down);
                if (inner == 255) {
                    std::fill_n(row + inner_left, size_t(inner_right - inner_left), pixel);
                } else {
                    for (int64_t x = inner_left; x < inner_right; ++x)
                        mix(row[x], inner);
                }
                for (int64_t x = inner_right; x < right; ++x)
                    mix(row[x], alpha_of((x == first_column ? first_across : last_across) * down));
            }
        }
        cairo_surface_mark_dirty_rectangle(m_surface, int(left), int(top), int(right - left),
                                           int(bottom - top));
    }
    return true;
}

// A draw with nothing to show or with non-finite geometry counts as a success. The order is
// deliberate: fillPixelBox uses the recorded clip and so comes before syncBackEnd, leaving pending
// saves and clips pending.
bool XoGCanvas::drawPath(const XoGRasterPath& path, XoGRasterPaint& paint, bool stroke) {
    if (!canDraw() || !path.isFinite()) return true;
    if (stroke && (!std::isfinite(paint.strokeWidth) || !std::isfinite(paint.miterLimit))) return true;
    if (!stroke && fillPixelBox(path, paint)) return true;
    syncBackEnd();
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    XoGAppendDevicePath(m_cr, path, m_level->matrix);
    cairo_set_fill_rule(m_cr, path.fillType() == XoGFillType::kEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                                       : CAIRO_FILL_RULE_WINDING);
    bool ok = paintShape(paint, stroke);
    // A failed setSource can leave the path behind, and it must not join the next shape.
    cairo_new_path(m_cr);
    return ok;
}

// Maps the source rectangle onto the destination and draws it as a pattern clipped to the mapped
// quadrilateral, so rotated matrices work too. A null source means the whole bitmap.
bool XoGCanvas::drawBitmap(const XoGBitmap& bitmap, const XoGRectangle* source,
                           const XoGRectangle& destination, XoGRasterPaint& paint) {
    syncBackEnd();
    if (!canDraw() || bitmap.isNull()) return true;
    XoGRectangle s =
        source != nullptr ? *source : XoGRectangle{0, 0, float(bitmap.width()), float(bitmap.height())};
    // The negated comparison also turns away NaN sizes. The destination may be negative, which
    // mirrors the picture.
    if (!(s.width > 0 && s.height > 0) || destination.width == 0 || destination.height == 0) return true;
    // The sampled pixels: the source rectangle's pixels, strictly.
    double sx0 = std::max(0.0, std::floor(double{s.x})), sy0 = std::max(0.0, std::floor(double{s.y}));
    double sx1 = std::min(double(bitmap.width()), std::ceil(double{s.x} + s.width));
    double sy1 = std::min(double(bitmap.height()), std::ceil(double{s.y} + s.height));
    if (!(sx1 > sx0 && sy1 > sy0)) return true;
    XoGAffineTransform fit = XoGAffineTransformFromRectangles(s, destination);
    XoGAffineTransform m = XoGAffineTransformConcat(m_level->matrix, fit);
    if (!Usable(m)) return true;
    cairo_surface_t* surface = XoGBitmapCreateSurface(bitmap);
    if (surface == nullptr) return false;
    cairo_surface_t* part = surface;
    // A surface limited to the sampled part keeps the filter from blending in neighbouring pixels;
    // the pad mode set below repeats the part's edge instead.
    if (source != nullptr) part = cairo_surface_create_for_rectangle(surface, sx0, sy0, sx1 - sx0, sy1 - sy0);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(part);
    // The pattern holds its own references, so these can be dropped at once.
    if (part != surface) cairo_surface_destroy(part);
    cairo_surface_destroy(surface);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, XoGRasterFilterOf(paint.filterQuality));
    // Pattern space is the sampled pixels: image pixel (sx0, sy0) is its origin.
    cairo_matrix_t to_pattern =
        XoGAffineTransformToMatrix(XoGAffineTransformPreTranslate(m, float(sx0), float(sy0)));
    // Cairo's pattern matrix runs from user space to the pattern, hence the inverse. It exists
    // because m passed the test above.
    cairo_matrix_invert(&to_pattern);
    cairo_pattern_set_matrix(pattern, &to_pattern);

    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    // The source rectangle's corners in device space are the shape drawn.
    const XoGPoint corners[4] = {
        {s.x, s.y}, {s.x + s.width, s.y}, {s.x + s.width, s.y + s.height}, {s.x, s.y + s.height}};
    for (const XoGPoint& corner : corners) {
        XoGPoint p = XoGAffineTransformApplyToPoint(corner, m);
        // With no current point, the first line acts as a move.
        cairo_line_to(m_cr, Clamp(p.x), Clamp(p.y));
    }
    cairo_close_path(m_cr);
    bool ok = true;
    {
        cairo_set_antialias(m_cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
        cairo_clip(m_cr);
        if (bitmap.kind() == XoGPixelKind::kAlpha8) {
            // A mask: the paint shows through the alpha.
            ok = setSource(paint, false);
            // setSource loaded the level's matrix, but the mask pattern was built for device
            // space.
            cairo_identity_matrix(m_cr);
            if (ok) cairo_mask(m_cr, pattern);
        } else {
            cairo_set_source(m_cr, pattern);
            cairo_set_operator(m_cr, paint.op);
            cairo_paint_with_alpha(m_cr, paint.alpha() / 255.0);
        }
    }
    cairo_restore(m_cr);
    cairo_pattern_destroy(pattern);
    return ok && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

// Cuts the bitmap into a 3 × 3 grid around the centre and draws the cells through drawBitmap, so
// the middle column and row stretch.
bool XoGCanvas::drawBitmapNine(const XoGBitmap& bitmap, const XoGIntegerEdgeRectangle& centre,
                               const XoGRectangle& destination, XoGRasterPaint& paint) {
    syncBackEnd();
    float width = float(bitmap.width()), height = float(bitmap.height());
    // The right edge is clamped to no less than the left, so source cells cannot have a negative
    // size.
    float cl = std::clamp(float(centre.left), 0.0f, width), cr = std::clamp(float(centre.right), cl, width);
    float ct = std::clamp(float(centre.top), 0.0f, height), cb = std::clamp(float(centre.bottom), ct, height);
    float src_x[4] = {0, cl, cr, width}, src_y[4] = {0, ct, cb, height};
    // The corners keep their size, shrunk in proportion when the destination is too small.
    float left = cl, right = width - cr, top = ct, bottom = height - cb;
    float dw = std::fabs(destination.width), dh = std::fabs(destination.height);
    // Example: corners of 10 and 10 in a destination 15 wide are scaled by 15 / 20 to 7.5 each,
    // the middle column becomes empty and its cells are skipped. The sum is above zero here, so
    // the division is defined.
    if (left + right > dw) {
        float k = dw / (left + right);
        left *= k;
        right *= k;
    }
    if (top + bottom > dh) {
        float k = dh / (top + bottom);
        top *= k;
        bottom *= k;
    }
    float x0 = destination.x, y0 = destination.y;
    float dst_x[4] = {x0, x0 + left, x0 + dw - right, x0 + dw},
          dst_y[4] = {y0, y0 + top, y0 + dh - bottom, y0 + dh};
    bool ok = true;
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            XoGRectangle s = {src_x[i], src_y[j], src_x[i + 1] - src_x[i], src_y[j + 1] - src_y[j]};
            XoGRectangle d = {dst_x[i], dst_y[j], dst_x[i + 1] - dst_x[i], dst_y[j + 1] - dst_y[j]};
            if (s.width > 0 && s.height > 0 && d.width > 0 && d.height > 0)
                ok = drawBitmap(bitmap, &s, d, paint) && ok;
        }
    return ok;
}

// Puts the other canvas's pixels down with its top left corner at device pixel (x, y); this
// canvas's clip applies, its matrix does not.
bool XoGCanvas::drawCanvas(const XoGCanvas& other, int32_t x, int32_t y, uint32_t alpha,
                           cairo_operator_t op) {
    syncBackEnd();
    // Drawing the other canvas still has pending must reach its surface before it is read.
    other.flush();
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, x, y, other.m_bitmap.width(), other.m_bitmap.height());
    // The picture's rectangle is its coverage, also for the operators cairo applies beyond it.
    cairo_clip(m_cr);
    cairo_set_source_surface(m_cr, other.m_surface, x, y);
    cairo_set_operator(m_cr, op);
    cairo_paint_with_alpha(m_cr, alpha / 255.0);
    cairo_restore(m_cr);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

// Bounds are in device pixels, and bytes is read only during the call. Stride must be a multiple
// of 4, as cairo asks of A8 rows.
bool XoGCanvas::drawAlphaMask(const uint8_t* bytes, const XoGIntegerEdgeRectangle& bounds, uint32_t stride,
                              uint32_t colour, cairo_operator_t op) {
    syncBackEnd();
    int width = bounds.right - bounds.left, height = bounds.bottom - bounds.top;
    if (width <= 0 || height <= 0) return true;
    cairo_surface_t* mask = cairo_image_surface_create_for_data(const_cast<uint8_t*>(bytes), CAIRO_FORMAT_A8,
                                                                width, height, int(stride));
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    // The colour's own alpha is overridden: transparency comes from the mask alone.
    SetColour(m_cr, colour | 0xFF000000);
    cairo_set_operator(m_cr, op);
    cairo_new_path(m_cr);
    cairo_rectangle(m_cr, bounds.left, bounds.top, width, height);
    cairo_clip(m_cr);
    cairo_mask_surface(m_cr, mask, bounds.left, bounds.top);
    cairo_restore(m_cr);
    cairo_surface_destroy(mask);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

void XoGCanvas::beginGroup() {
    // Pending saves and clips go to cairo before the group opens. Made inside it, those saves
    // would have to be undone before the group could be closed.
    syncBackEnd();
    cairo_push_group(m_cr);
}

// Must be called at the level where beginGroup was called, because cairo nests groups and saves in
// one stack. The alpha is applied to the group as a whole, so overlapping shapes within it do not
// show through one another.
bool XoGCanvas::endGroup(uint32_t alpha, cairo_operator_t op) {
    syncBackEnd();
    cairo_pop_group_to_source(m_cr);
    cairo_save(m_cr);
    cairo_identity_matrix(m_cr);
    cairo_set_operator(m_cr, op);
    cairo_paint_with_alpha(m_cr, alpha / 255.0);
    cairo_restore(m_cr);
    return cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}

void XoGCanvas::flush() const {
    cairo_surface_flush(m_surface);
}

void XoGRasterFinalize() {
    // Releases cairo's static caches, so cairo objects must be gone by the time this runs.
    cairo_debug_reset_static_data();
}

// Renders the shape's coverage into an A8 surface, passes it through the mask filter, and paints
// the source through the result. It starts from the path that drawPath left in the context.
bool XoGCanvas::paintFilteredShape(XoGRasterPaint& paint, bool stroke) {
    syncBackEnd();
    // The coverage of the draw within its device area, in a mask of its own.
    cairo_matrix_t full = XoGAffineTransformToMatrix(m_level->matrix);
    // The measuring runs with the level's matrix set. The identity comes back right after, so that
    // the path copied below is in device coordinates.
    cairo_set_matrix(m_cr, &full);
    XoGIntegerEdgeRectangle area = XoGRasterDrawArea(m_cr, stroke);
    cairo_identity_matrix(m_cr);
    if (XoGIntegerEdgeRectangleIsEmpty(area)) return true;
    int width = area.right - area.left, height = area.bottom - area.top;
    cairo_surface_t* coverage = cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_t* cr = cairo_create(coverage);
    cairo_path_t* shape = cairo_copy_path(m_cr);
    // Shifts device space so that the area's corner falls on pixel (0, 0) of the small surface.
    cairo_translate(cr, -area.left, -area.top);
    cairo_append_path(cr, shape);
    cairo_path_destroy(shape);
    cairo_set_fill_rule(cr, cairo_get_fill_rule(m_cr));
    cairo_set_antialias(cr, paint.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Opaque black, so that the stored alpha is the coverage itself.
    cairo_set_source_rgba(cr, 0, 0, 0, 1);
    // The path is in place already: only the pen follows the level's matrix.
    finishShape(cr, paint, stroke);
    bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_surface_flush(coverage);
    // Points into the coverage surface without copying, which is why that surface is destroyed
    // only after the filter has run.
    XoGMask source = {cairo_image_surface_get_data(coverage), area,
                      uint32_t(cairo_image_surface_get_stride(coverage)), kXoGMaskFormatA8};
    XoGMask filtered = {};
    ok = ok && paint.maskFilter->filterMask(filtered, source, m_level->matrix, nullptr);
    cairo_surface_destroy(coverage);
    if (!ok) return false;
    // The filtered coverage, in rows the back end takes.
    int fw = filtered.bounds.right - filtered.bounds.left, fh = filtered.bounds.bottom - filtered.bounds.top;
    // The filter may change the size and the row length, so its rows are copied one by one into a
    // surface with cairo's own stride.
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, std::max(fw, 0), std::max(fh, 0));
    ok = cairo_surface_status(mask) == CAIRO_STATUS_SUCCESS;
    if (ok && fw > 0 && fh > 0) {
        cairo_surface_flush(mask);
        uint8_t* to = cairo_image_surface_get_data(mask);
        int to_stride = cairo_image_surface_get_stride(mask);
        for (int y = 0; y < fh; ++y)
            std::memcpy(to + size_t(y) * size_t(to_stride), filtered.image + size_t(y) * filtered.rowBytes,
                        size_t(fw));
        cairo_surface_mark_dirty(mask);
        ok = setSource(paint, stroke);
        if (ok) {
            // The source stays where setSource fixed it; the identity places the mask by its
            // device bounds.
            cairo_identity_matrix(m_cr);
            if (paint.alpha() < 255 && (paint.pattern != nullptr || paint.deviceShader != nullptr))
                cairo_push_group(m_cr);
            cairo_mask_surface(m_cr, mask, filtered.bounds.left, filtered.bounds.top);
            if (paint.alpha() < 255 && (paint.pattern != nullptr || paint.deviceShader != nullptr)) {
                cairo_pop_group_to_source(m_cr);
                cairo_paint_with_alpha(m_cr, paint.alpha() / 255.0);
            }
        }
    }
    cairo_surface_destroy(mask);
    // The filtered image is released after its rows have been copied, also when painting failed.
    XoGMaskFreeImage(filtered);
    return ok && cairo_status(m_cr) == CAIRO_STATUS_SUCCESS;
}
