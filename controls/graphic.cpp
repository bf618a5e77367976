// The graphic control: construction and copy, its state, the geometry that ties the points to
// the control rectangle (outer and inner rectangles, refitting, resizing from the reference
// copy, flips, closing subpaths, the regular polygon's outline) and its share of the mouse.
#include "controls/graphic.h"

#include "controls/graphic_edit_tool.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

// Keeps a graphic's points, its control rectangle and its gradients in step with each other. Edits
// to the points go through recomputeRect, which derives the rectangle from them; changes of the
// rectangle go through setRect, which derives the points from a reference copy. getOuterRect and
// getInnerRect convert between the two, allowing for stroke, arrows and markers. Point arrays may
// hold several shapes divided by separator entries, which must be left out of any arithmetic on
// coordinates. The reference copy and the outline are derived data, and code that changes what
// they rest on has to drop them.
bool IsSeparator(const XoPoint& p) {
    return p.x == kXoGraphicSeparator;
}

// The regular polygon is left out because its outline is worked out from the rectangle and the
// angle, not from stored points.
bool StyleHasPoints(uint32_t style) {
    return style == kXoGraphicStylePolygon || style == kXoGraphicStyleCurve || style == kXoGraphicStyleLine;
}

// A copy of the points in a new array of the memory primitives (null for none).
bool CopyPoints(const XoPoint* points, uint32_t count, XoPoint*& r_copy) {
    r_copy = nullptr;
    if (count == 0 || points == nullptr) return true;
    void* block = nullptr;
    if (!XoMemoryAllocateCopy(points, size_t(count) * sizeof(XoPoint), block)) return false;
    r_copy = static_cast<XoPoint*>(block);
    return true;
}

// The bounds of the real points; false when there are none.
bool PointBounds(const XoPoint* points, uint32_t count, int32_t& r_min_x, int32_t& r_min_y, int32_t& r_max_x,
                 int32_t& r_max_y) {
    // The extremes start crossed over, so an array that is empty or holds nothing but separators
    // still has max below min at the end and gives false. A single point passes, with bounds of
    // zero width and height.
    int32_t min_x = INT32_MAX, min_y = INT32_MAX, max_x = INT32_MIN, max_y = INT32_MIN;
    for (uint32_t i = 0; i < count; i++) {
        if (IsSeparator(points[i])) continue;
        min_x = std::min<int32_t>(min_x, points[i].x);
        min_y = std::min<int32_t>(min_y, points[i].y);
        max_x = std::max<int32_t>(max_x, points[i].x);
        max_y = std::max<int32_t>(max_y, points[i].y);
    }
    if (max_x < min_x || max_y < min_y) return false;
    r_min_x = min_x;
    r_min_y = min_y;
    r_max_x = max_x;
    r_max_y = max_y;
    return true;
}

// A negative amount shrinks. The size stops at zero but the corner still moves by the full amount:
// a width of 4 grown by -3 becomes 0, with x moved right by 3.
XoRectangle Grow(const XoRectangle& rect, int32_t by) {
    int64_t width = std::max<int64_t>(0, int64_t(rect.width) + 2 * int64_t(by));
    int64_t height = std::max<int64_t>(0, int64_t(rect.height) + 2 * int64_t(by));
    return {int16_t(rect.x - by), int16_t(rect.y - by), uint16_t(width), uint16_t(height)};
}

} // namespace

// The label holds a retained string from the start, so the destructor and setLabelValue can
// release it without a test.
XoGraphic::XoGraphic() : m_label(XoValueRetainAs(kXoEmptyString)) {
    m_flags = kXoGraphicFlagsNew;
}

// Arrays and gradients are duplicated, since each graphic frees its own. The reference points, the
// outline and the edit tool are not taken over from the source.
XoGraphic::XoGraphic(const XoGraphic& source)
    : XoControl(source), m_line_size(source.m_line_size), m_angle(source.m_angle),
      m_start_angle(source.m_start_angle), m_arc_angle(source.m_arc_angle),
      m_round_radius(source.m_round_radius), m_arrow_size(source.m_arrow_size),
      m_poly_sides(source.m_poly_sides), m_marker_line_size(source.m_marker_line_size),
      m_label(XoValueRetainAs(source.m_label)), m_miter_limit(source.m_miter_limit) {
    // A copy that cannot get its arrays keeps none of them.
    if (CopyPoints(source.m_points, source.m_point_count, m_points)) m_point_count = source.m_point_count;
    if (CopyPoints(source.m_marker_points, source.m_marker_point_count, m_marker_points))
        m_marker_point_count = source.m_marker_point_count;
    if (source.m_dash_count != 0) setDashesValue(source.m_dashes, source.m_dash_count);
    if (source.m_fill_gradient != nullptr) m_fill_gradient = XoGradientCopy(*source.m_fill_gradient);
    if (source.m_stroke_gradient != nullptr) m_stroke_gradient = XoGradientCopy(*source.m_stroke_gradient);
}

XoGraphic::~XoGraphic() {
    // Closing comes first, while the arrays and gradients still exist. In a destructor the call
    // reaches this class's version of close at most, not one of a derived class.
    while (m_open_count != 0)
        close();
    setEditTool(nullptr);
    freeArrays();
    XoValueRelease(m_label);
    XoGradientFree(m_fill_gradient);
    XoGradientFree(m_stroke_gradient);
}

// Pointers and counts are reset together, so the loops over the points find nothing to visit
// afterwards.
void XoGraphic::freeArrays() {
    XoMemoryDeallocate(m_points);
    XoMemoryDeallocate(m_marker_points);
    XoMemoryDeallocate(m_reference_points);
    XoMemoryDeallocate(m_outline);
    XoMemoryDeallocate(m_dashes);
    m_points = m_marker_points = m_reference_points = m_outline = nullptr;
    m_dashes = nullptr;
    m_point_count = m_marker_point_count = m_outline_count = 0;
    m_dash_count = 0;
}

uint32_t XoGraphic::getTypeCode() const {
    return kXoObjectTypeGraphic;
}

const char* XoGraphic::getTypeName() const {
    return "graphic";
}

const XoPropertyTable* XoGraphic::getPropertyTable() const {
    return &kXoGraphicPropertyTable;
}

bool XoGraphic::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onGraphic(this);
}

XoGraphic* XoGraphic::From(XoObject* object) {
    return dynamic_cast<XoGraphic*>(object);
}

// When memory runs out, the non-throwing new hands attachClone a null pointer in place of an
// exception.
XoControl* XoGraphic::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoGraphic(*this), attach, placement, invisible);
}

// State.

bool XoGraphic::hasPoints() const {
    return StyleHasPoints(getStyle());
}

// The flag bits hold the rule plus one, which leaves zero to mean that no rule is set.
uint32_t XoGraphic::getFillRule() const {
    uint32_t rule = (m_flags & kXoGraphicFlagFillRuleMask) >> kXoGraphicFlagFillRuleShift;
    return rule == 0 ? kXoGraphicFillRuleNone : rule - 1;
}

// Two bits are stored: rule 0 becomes 1 and rule 1 becomes 2, while a value of 3 wraps to 0 and
// reads back as none.
void XoGraphic::setFillRuleValue(uint32_t rule) {
    m_flags = (m_flags & ~kXoGraphicFlagFillRuleMask) | ((rule + 1) & 3) << kXoGraphicFlagFillRuleShift;
}

// Round wins if both bits are set, and butt is the absence of both.
uint32_t XoGraphic::getCapStyle() const {
    if (hasFlag(kXoGraphicFlagRoundEnds)) return kXoGraphicCapRound;
    if (hasFlag(kXoGraphicFlagSquareEnds)) return kXoGraphicCapSquare;
    return kXoGraphicCapButt;
}

// Both bits are written on each call, so choosing one cap clears the other, and butt clears the
// two.
void XoGraphic::setCapStyleValue(uint32_t cap) {
    setFlag(cap == kXoGraphicCapRound, kXoGraphicFlagRoundEnds);
    setFlag(cap == kXoGraphicCapSquare, kXoGraphicFlagSquareEnds);
}

uint32_t XoGraphic::getJoinStyle() const {
    switch (m_flags & kXoGraphicFlagJoinMask) {
    case kXoGraphicFlagJoinMiter:
        return kXoGraphicJoinMiter;
    case kXoGraphicFlagJoinBevel:
        return kXoGraphicJoinBevel;
    // A bit pattern that is neither miter nor bevel counts as round.
    default:
        return kXoGraphicJoinRound;
    }
}

void XoGraphic::setJoinStyleValue(uint32_t join) {
    uint32_t bits = join == kXoGraphicJoinMiter   ? kXoGraphicFlagJoinMiter
                    : join == kXoGraphicJoinBevel ? kXoGraphicFlagJoinBevel
                                                  : kXoGraphicFlagJoinRound;
    m_flags = (m_flags & ~kXoGraphicFlagJoinMask) | bits;
}

void XoGraphic::setLabelValue(XoStringRef label) {
    // The new label is retained before the old one is released, so passing the label already held
    // cannot destroy it in between. Null becomes the empty string.
    XoStringRef held = XoValueRetainAs(label != nullptr ? label : kXoEmptyString);
    XoValueRelease(m_label);
    m_label = held;
}

// Takes ownership of the array, which must come from the memory primitives and must not be the one
// already held, as that is freed first. With a count of zero the passed block is freed as well and
// null is stored. The reference points go because they are indexed with the same count as the
// points.
void XoGraphic::takePoints(XoPoint* points, uint32_t count) {
    XoMemoryDeallocate(m_points);
    m_points = count != 0 ? points : nullptr;
    if (count == 0) XoMemoryDeallocate(points);
    m_point_count = count;
    dropReferencePoints();
}

void XoGraphic::takeMarkerPoints(XoPoint* points, uint32_t count) {
    XoMemoryDeallocate(m_marker_points);
    m_marker_points = count != 0 ? points : nullptr;
    if (count == 0) XoMemoryDeallocate(points);
    m_marker_point_count = count;
}

bool XoGraphic::setDashesValue(const uint8_t* dashes, uint16_t count) {
    void* block = nullptr;
    // The copy is made before the old dashes are freed, so a failed allocation leaves the present
    // pattern and its count as they were.
    if (count != 0 && !XoMemoryAllocateCopy(dashes, count, block)) return false;
    XoMemoryDeallocate(m_dashes);
    m_dashes = static_cast<uint8_t*>(block);
    m_dash_count = count;
    return true;
}

// Takes ownership of the gradient; null removes the present one. The test for the same pointer
// keeps a gradient from being freed and then stored again.
void XoGraphic::setFillGradient(XoGradient* gradient) {
    if (gradient == m_fill_gradient) return;
    XoGradientFree(m_fill_gradient);
    m_fill_gradient = gradient;
}

void XoGraphic::setStrokeGradient(XoGradient* gradient) {
    if (gradient == m_stroke_gradient) return;
    XoGradientFree(m_stroke_gradient);
    m_stroke_gradient = gradient;
}

// The graphic owns its tool and deletes the old one here. Setting the same tool again must do
// nothing, or the stored pointer would lead to a deleted object.
void XoGraphic::setEditTool(XoGraphicEditTool* tool) {
    if (tool == m_edit_tool) return;
    delete m_edit_tool;
    m_edit_tool = tool;
}

void XoGraphic::dropOutline() {
    XoMemoryDeallocate(m_outline);
    m_outline = nullptr;
    m_outline_count = 0;
}

// The next resize or flip then takes a fresh copy from the current points.
void XoGraphic::dropReferencePoints() {
    XoMemoryDeallocate(m_reference_points);
    m_reference_points = nullptr;
}

// Geometry.

int32_t XoGraphic::getArrowExtent() const {
    // Both sizes come from files as any 16-bit value: the product needs 64 bits.
    int64_t extent = int64_t(m_arrow_size) + ((int64_t(m_line_size) * (int64_t(m_arrow_size) + 8)) >> 3) + 2;
    return int32_t(std::min<int64_t>(extent, INT32_MAX));
}

// The distance by which drawing can reach beyond the points on each side. A line size of 0 gives
// 0, even with arrows. Otherwise the result is half the widened line plus one: a plain line of 5
// gives 3.
int32_t XoGraphic::strokeExtent() const {
    int32_t e = m_line_size;
    if (e == 0) return 0;
    uint32_t style = getStyle();
    bool poly_or_curve = style == kXoGraphicStylePolygon || style == kXoGraphicStyleCurve;
    // A sharp corner can stick out by the miter limit times the line size: a line of 4 with a
    // limit of 10 counts as 40 and gives 21.
    if (poly_or_curve && getJoinStyle() == kXoGraphicJoinMiter && m_miter_limit > 1.0f)
        e = int32_t(std::min(std::ceil(double(e) * double(m_miter_limit)), double(INT32_MAX)));
    // The corner of a square cap lies further out by the square root of two, so a line of 10
    // counts as 15 and gives 8. The larger of this and the miter value is kept.
    if (StyleHasPoints(style) && getCapStyle() == kXoGraphicCapSquare)
        e = std::max(e, int32_t(std::ceil(double(e) * 1.414213562)));
    // The arrow extent replaces the values worked out above; it is not added to them.
    if ((StyleHasPoints(style) || style == kXoGraphicStyleRegular) &&
        hasFlag(kXoGraphicFlagStartArrow | kXoGraphicFlagEndArrow))
        return getArrowExtent();
    return e / 2 + 1;
}

// Goes from the bounds of the points to the control rectangle. With the don't-resize flag the two
// are the same, here and in getInnerRect, so that the pair stays consistent.
XoRectangle XoGraphic::getOuterRect(const XoRectangle& points_rect) const {
    if (hasFlag(kXoGraphicFlagDontResize)) return points_rect;
    XoRectangle rect = Grow(points_rect, strokeExtent());
    if (getStyle() != kXoGraphicStylePolygon) return rect;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    if (hasFlag(kXoGraphicFlagMarkerDrawn)) {
        if (!PointBounds(m_marker_points, m_marker_point_count, min_x, min_y, max_x, max_y)) return rect;
        int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
        // Marker points are offsets from the point they mark. Markers reaching from -4 to 6 move
        // the left edge by 4 and widen the rectangle by 10; a marker wholly on one side widens
        // that side alone.
        if (min_x < 0) {
            x += min_x;
            w -= min_x;
        }
        if (max_x > 0) w += max_x;
        if (min_y < 0) {
            y += min_y;
            h -= min_y;
        }
        if (max_y > 0) h += max_y;
        XoRectangle widened = {int16_t(x), int16_t(y), uint16_t(std::max(0, w)), uint16_t(std::max(0, h))};
        return Grow(widened, m_marker_line_size / 2 + 1);
    }
    // A polygon without markers is kept at least 8 pixels in each direction, centred on its
    // points: a width of 2 becomes 8 with x moved left by 3.
    if (rect.width < 8) {
        rect.x = int16_t(rect.x - (8 - rect.width) / 2);
        rect.width = 8;
    }
    if (rect.height < 8) {
        rect.y = int16_t(rect.y - (8 - rect.height) / 2);
        rect.height = 8;
    }
    return rect;
}

// Takes off the margins that getOuterRect adds for the stroke and the markers, so a change to one
// method needs the matching change in the other. The 8-pixel minimum is not undone.
XoRectangle XoGraphic::getInnerRect(const XoRectangle& control_rect) const {
    if (hasFlag(kXoGraphicFlagDontResize)) return control_rect;
    XoRectangle rect = Grow(control_rect, -strokeExtent());
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    if (getStyle() != kXoGraphicStylePolygon || !hasFlag(kXoGraphicFlagMarkerDrawn) ||
        !PointBounds(m_marker_points, m_marker_point_count, min_x, min_y, max_x, max_y))
        return rect;
    rect = Grow(rect, -(m_marker_line_size / 2 + 1));
    int32_t x = rect.x, y = rect.y, w = rect.width, h = rect.height;
    if (min_x < 0) {
        x -= min_x;
        w += min_x;
    }
    if (max_x > 0) w -= max_x;
    if (min_y < 0) {
        y -= min_y;
        h += min_y;
    }
    if (max_y > 0) h -= max_y;
    // Markers may need more room than the rectangle has, so the result is held to at least one
    // pixel each way.
    return {int16_t(x), int16_t(y), uint16_t(std::max(1, w)), uint16_t(std::max(1, h))};
}

void XoGraphic::recomputeRect() {
    if (!hasPoints() || hasFlag(kXoGraphicFlagDontResize)) return;
    int32_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    // Without a real point there are no bounds, and the rectangle stays where it is.
    if (!PointBounds(m_points, m_point_count, min_x, min_y, max_x, max_y)) return;
    XoRectangle points_rect = {int16_t(min_x), int16_t(min_y), uint16_t(max_x - min_x),
                               uint16_t(max_y - min_y)};
    // The base class's method is called on purpose: this class's setRect would scale the points to
    // the rectangle that was just derived from them.
    XoControl::setRect(getOuterRect(points_rect));
    dropOutline();
}

void XoGraphic::changed(const XoRectangle& old_rect) {
    bool moved = old_rect.x != m_rect.x || old_rect.y != m_rect.y || old_rect.width != m_rect.width ||
                 old_rect.height != m_rect.height;
    // If the owning group reports that it handled the change, the graphic's own redraw is skipped.
    // A change that leaves the rectangle alone goes straight to the redraw.
    if (moved && updateOwningGroup(false)) return;
    redrawIfOpen();
}

// Gives each open shape of a polygon its first point again at the end. One pass counts the shapes,
// a second fills a new array, and both must use the same test or the array would be the wrong
// size. On failure the caller's array and count are untouched; on success the old array may have
// been freed and replaced.
bool XoGraphic::CloseSubpaths(uint32_t style, XoPoint*& x_points, uint32_t& x_count) {
    if (style != kXoGraphicStylePolygon || x_count <= 1) return true;
    uint32_t count = x_count;
    bool trailing = IsSeparator(x_points[count - 1]);
    // A final separator is set aside and put back at the end, so A B C and a separator become A B
    // C A and a separator.
    if (trailing) count--;
    // The shapes that need their first point again.
    uint32_t needed = 0;
    for (uint32_t start = 0; start < count;) {
        uint32_t end = start;
        while (end < count && !IsSeparator(x_points[end]))
            end++;
        // Empty shapes between two separators are passed over, and a lone point equals itself, so
        // neither gains a point.
        if (end > start &&
            (x_points[end - 1].x != x_points[start].x || x_points[end - 1].y != x_points[start].y))
            needed++;
        start = end + 1;
    }
    if (needed == 0) return true;
    uint64_t total = uint64_t(x_count) + needed;
    if (total > kXoGraphicMaxPoints) return false;
    void* block = nullptr;
    if (!XoMemoryAllocate(size_t(total) * sizeof(XoPoint), block)) return false;
    auto* out = static_cast<XoPoint*>(block);
    uint32_t at = 0;
    for (uint32_t start = 0; start < count;) {
        uint32_t end = start;
        while (end < count && !IsSeparator(x_points[end]))
            out[at++] = x_points[end++];
        if (end > start &&
            (x_points[end - 1].x != x_points[start].x || x_points[end - 1].y != x_points[start].y))
            out[at++] = x_points[start];
        if (end < count) out[at++] = x_points[end];
        start = end + 1;
    }
    if (trailing) out[at++] = x_points[count];
    XoMemoryDeallocate(x_points);
    x_points = out;
    x_count = at;
    return true;
}

// Calls with finish false just store the position, so a run of moves costs little; the call with
// finish true closes the shapes, refits the rectangle and redraws. An index past the end is
// ignored.
void XoGraphic::setPoint(uint32_t index, int16_t x, int16_t y, bool finish) {
    if (index >= m_point_count) return;
    if (m_points[index].x != x || m_points[index].y != y) {
        m_points[index] = {x, y};
        dropReferencePoints();
    }
    if (!finish) return;
    XoRectangle old_rect = m_rect;
    if (hasFlag(kXoGraphicFlagFilled) && !closeSubpaths(m_points, m_point_count)) return;
    recomputeRect();
    bool moved = old_rect.x != m_rect.x || old_rect.y != m_rect.y || old_rect.width != m_rect.width ||
                 old_rect.height != m_rect.height;
    // Gradient positions relative to the old rectangle no longer hold once the points have moved
    // it, so they are forgotten and not scaled.
    if (moved) {
        if (m_fill_gradient != nullptr) m_fill_gradient->forgetRelative();
        if (m_stroke_gradient != nullptr) m_stroke_gradient->forgetRelative();
    }
    changed(old_rect);
}

// Spreads the corners evenly around an ellipse inside the rectangle, starting at the graphic's
// angle, and repeats the first at the end to close the outline. For a 100 by 100 rectangle at the
// origin, 4 sides and angle 0, the radius is 49 and the corners are (99,50), (50,99), (1,50) and
// (50,1). Fewer than 3 sides count as 3.
bool XoGraphic::makeRegularOutline(const XoRectangle& rect, XoPoint*& r_points, uint32_t& r_count) const {
    uint32_t sides = std::max<uint32_t>(m_poly_sides, 3);
    void* block = nullptr;
    if (!XoMemoryAllocate(size_t(sides + 1) * sizeof(XoPoint), block)) return false;
    auto* points = static_cast<XoPoint*>(block);
    int32_t cx = rect.x + rect.width / 2, cy = rect.y + rect.height / 2;
    int32_t rx = rect.width / 2 - 1, ry = rect.height / 2 - 1;
    constexpr double kTwoPi = 2.0 * 3.14159265358979323846;
    double a0 = double(m_angle) * kTwoPi / 360.0, step = kTwoPi / double(sides);
    for (uint32_t k = 0; k < sides; k++) {
        double a = a0 + double(k) * step;
        points[k] = {int16_t(cx + int32_t(std::trunc(std::cos(a) * rx))),
                     int16_t(cy + int32_t(std::trunc(std::sin(a) * ry)))};
    }
    points[sides] = points[0];
    r_points = points;
    r_count = sides + 1;
    return true;
}

// Gives the outline of any style as a new array that the caller must free. Shapes without stored
// points are built from the control rectangle itself, not from the inner one. The rectangle has
// four points and is not closed by a fifth.
bool XoGraphic::makeEffectivePoints(XoPoint*& r_points, uint32_t& r_count) const {
    const XoRectangle& r = m_rect;
    switch (getStyle()) {
    case kXoGraphicStyleRectangle: {
        void* block = nullptr;
        if (!XoMemoryAllocate(4 * sizeof(XoPoint), block)) return false;
        auto* points = static_cast<XoPoint*>(block);
        int16_t right = int16_t(r.x + r.width), bottom = int16_t(r.y + r.height);
        points[0] = {r.x, r.y};
        points[1] = {right, r.y};
        points[2] = {right, bottom};
        points[3] = {r.x, bottom};
        r_points = points;
        r_count = 4;
        return true;
    }
    case kXoGraphicStyleRoundRect:
        return XoArcPoints(r_points, r_count, r, m_round_radius, 0, 0, 0);
    case kXoGraphicStyleOval:
        return XoArcPoints(r_points, r_count, r, std::max(r.width, r.height) / 2, m_start_angle, m_arc_angle,
                           0);
    case kXoGraphicStyleRegular:
        return makeRegularOutline(r, r_points, r_count);
    default:
        // The comma expression sets the count after a successful copy and then yields true. With
        // no points the result is a null array, a count of zero and success.
        return CopyPoints(m_points, m_point_count, r_points) && ((r_count = m_point_count), true);
    }
}

// Resizing and flipping.

void XoGraphic::scalePointsTo(const XoRectangle& new_rect) {
    if (m_point_count == 0) return;
    if (new_rect.width == m_rect.width && new_rect.height == m_rect.height) {
        XoPointsOffset(m_points, m_point_count, new_rect.x - m_rect.x, new_rect.y - m_rect.y);
        return;
    }
    if (makeReferencePoints()) applyReferencePoints(getInnerRect(new_rect));
}

// Keeps the points as they were before the first resize, measured from the inner rectangle's
// corner. A copy that exists is reused, so a series of resizes scales from the same numbers each
// time and rounding errors do not add up.
bool XoGraphic::makeReferencePoints() {
    if (m_reference_points == nullptr) {
        XoRectangle inner = getInnerRect(m_rect);
        if (!CopyPoints(m_points, m_point_count, m_reference_points)) return false;
        m_reference_rect = inner;
        XoPointsOffset(m_reference_points, m_point_count, -inner.x, -inner.y);
        // A two-point shape on one vertical (horizontal) line spreads with the new width
        // (height) instead of collapsing.
        if (m_point_count == 2) {
            if (m_reference_points[0].x == m_reference_points[1].x) {
                // Both ends at x 0 with a reference width of 0 become 0 and 1 of a width of 1, so
                // a target 50 wide puts them 50 apart.
                m_reference_points[1].x++;
                m_reference_rect.width++;
            }
            if (m_reference_points[0].y == m_reference_points[1].y) {
                m_reference_points[1].y++;
                m_reference_rect.height++;
            }
        }
    }
    return m_reference_points != nullptr;
}

// Maps each point in proportion: a reference x of 25 out of 100, with a target 50 wide at x 10,
// gives 12 + 10 = 22, the fraction being cut off. A reference side of zero would mean dividing by
// zero, so that coordinate is left unchanged.
void XoGraphic::applyReferencePoints(const XoRectangle& target) {
    for (uint32_t i = 0; i < m_point_count; i++) {
        if (IsSeparator(m_reference_points[i])) continue;
        const XoPoint& ref = m_reference_points[i];
        if (m_reference_rect.width != 0)
            m_points[i].x = int16_t(int32_t(ref.x) * target.width / m_reference_rect.width + target.x);
        if (m_reference_rect.height != 0)
            m_points[i].y = int16_t(int32_t(ref.y) * target.height / m_reference_rect.height + target.y);
    }
}

void XoGraphic::setRect(const XoRectangle& rect) {
    XoRectangle old_rect = m_rect;
    // The points are scaled first, while the control still has its old rectangle. The gradients
    // need both the old and the new rectangles, and the base class then stores the new one.
    scalePointsTo(rect);
    XoRectangle old_inner = getInnerRect(old_rect), new_inner = getInnerRect(rect);
    for (XoGradient* gradient : {m_fill_gradient, m_stroke_gradient})
        if (gradient != nullptr) XoGradientMoveOrScale(*gradient, old_rect, rect, old_inner, new_inner);
    XoControl::setRect(rect);
    dropOutline();
}

void XoGraphic::flip(bool horizontal) {
    // The mirroring is done in the reference copy, so later resizes keep it: an x of 30 in a width
    // of 100 becomes 70, and a second flip brings back 30. The rectangle itself does not change.
    if (m_point_count != 0 && makeReferencePoints()) {
        for (uint32_t i = 0; i < m_point_count; i++) {
            XoPoint& p = m_reference_points[i];
            if (IsSeparator(p)) continue;
            if (horizontal)
                p.x = int16_t(m_reference_rect.width - p.x);
            else
                p.y = int16_t(m_reference_rect.height - p.y);
        }
        applyReferencePoints(getInnerRect(m_rect));
    }
    for (XoGradient* gradient : {m_fill_gradient, m_stroke_gradient}) {
        // A gradient without relative positions has nothing to mirror and is left as it is.
        if (gradient == nullptr || !gradient->hasRelative()) continue;
        XoGradientFlip(*gradient, horizontal);
        XoGradientApplyRelative(*gradient, getInnerRect(m_rect));
    }
    dropOutline();
}

void XoGraphic::flipHorizontal() {
    flip(true);
}

void XoGraphic::flipVertical() {
    flip(false);
}

// Colours and patterns.

void XoGraphic::SetForeColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    // A plain colour replaces the gradient, which is freed before the base class sets the colour.
    // The three setters below follow the same rule, the fore ones for the stroke and the back ones
    // for the fill.
    setStrokeGradient(nullptr);
    XoControl::SetForeColor(context, colour, name);
}

void XoGraphic::SetBackColor(XoExecContext& context, const XoColor* colour, XoStringRef name) {
    setFillGradient(nullptr);
    XoControl::SetBackColor(context, colour, name);
}

void XoGraphic::SetForePattern(XoExecContext& context, const uint32_t* pattern) {
    setStrokeGradient(nullptr);
    XoControl::SetForePattern(context, pattern);
}

void XoGraphic::SetBackPattern(XoExecContext& context, const uint32_t* pattern) {
    setFillGradient(nullptr);
    XoControl::SetBackPattern(context, pattern);
}

// The mouse: the edit tool sees moves, presses and releases first.

bool XoGraphic::handleMouseMove(int16_t x, int16_t y) {
    // The press that follows takes the handle under this position, also when the tool keeps
    // the move for itself.
    if (m_edit_tool != nullptr) {
        m_mouse_x = x;
        m_mouse_y = y;
        if (m_edit_tool->mouseMove(x, y)) return true;
    }
    return XoControl::handleMouseMove(x, y);
}

namespace {

// A graphic that is on no stack counts as being under the browse tool.
bool UnderBrowseTool(XoObject* object) {
    XoObjectHandle stack_handle;
    object->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    return stack == nullptr || stack->getTool(object) == kXoToolBrowse;
}

} // namespace

bool XoGraphic::handleMouseDown(uint16_t button) {
    if (UnderBrowseTool(this)) {
        // A press sends "mouseDown"; one that no handler answered goes to the edit tool.
        XoObjectHandle self(this);
        setState(true, kXoObjectStatePressed);
        uint32_t status = sendMessageWithInteger(XoNAME("mouseDown"), button);
        if (self.isValid() && button == 1 && status != kXoMessageStatusHandled && m_edit_tool != nullptr)
            m_edit_tool->mouseDown(m_mouse_x, m_mouse_y, button);
        return true;
    }
    // Under other tools the edit tool comes before the base class, and a press it declines is
    // passed on.
    if (m_edit_tool != nullptr && button == 1 && m_edit_tool->mouseDown(m_mouse_x, m_mouse_y, button))
        return true;
    return XoControl::handleMouseDown(button);
}

bool XoGraphic::handleMouseUp(uint16_t button, bool release) {
    // Unlike a press, a release is offered to the edit tool before the browse tool is considered;
    // if the tool takes it, no message is sent from here.
    if (m_edit_tool != nullptr && button == 1 && m_edit_tool->mouseUp(m_mouse_x, m_mouse_y, button))
        return true;
    if (UnderBrowseTool(this)) {
        // "mouseUp" when the pointer is still over the graphic, else "mouseRelease".
        setState(false, kXoObjectStatePressed);
        // The left and top edges count as inside, the right and bottom ones as outside: with x 10
        // and a width of 20, positions 10 to 29 are over the graphic.
        bool inside = m_mouse_x >= m_rect.x && m_mouse_y >= m_rect.y && m_mouse_x < m_rect.x + m_rect.width &&
                      m_mouse_y < m_rect.y + m_rect.height;
        sendMessageWithInteger(XoNAME(inside && !release ? "mouseUp" : "mouseRelease"), button);
        return true;
    }
    return XoControl::handleMouseUp(button, release);
}
