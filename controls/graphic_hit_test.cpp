// Whether a point hits a graphic: the control rectangle first, then the edit tool's handles,
// then the shape by style (near the stroke, inside a filled shape, or on a rectangle's frame).
#include "controls/graphic.h"

#include "controls/graphic_edit_tool.h"
#include "foundation/values/memory.h"
#include "graphics/object_geometry.h"

#include <algorithm>

namespace {

// Splits the list at separators and tests each run as its own polyline, so no segment is assumed
// between two subpaths. For A, B, separator, C, D the runs are A–B and C–D. Empty runs are passed
// over, and a list without points gives false.
bool NearOutline(const XoPoint* points, uint32_t count, int32_t px, int32_t py, uint32_t line_size) {
    // Each run between separators is its own polyline.
    for (uint32_t start = 0; start < count;) {
        uint32_t end = start;
        while (end < count && points[end].x != kXoGraphicSeparator)
            end++;
        if (end > start && XoPolylineHitTest(points + start, end - start, px, py, line_size)) return true;
        start = end + 1;
    }
    return false;
}

} // namespace

bool XoGraphic::hitTest(const XoRectangle& test) {
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    XoRectangle overlap = XoRectClipTo(test, m_rect);
    if (overlap.width == 0 || overlap.height == 0) return false;
    // A selected graphic, or an overlap more than 2 wide or high, hits without a look at the
    // shape. Smaller overlaps go on as a single point, the origin of `test`.
    if (hasState(kXoObjectStateSelected) || overlap.width > 2 || overlap.height > 2) return true;
    int32_t px = test.x, py = test.y;
    if (m_edit_tool != nullptr && m_edit_tool->handleAt(int16_t(px), int16_t(py)) >= 0) return true;
    bool filled = hasFlag(kXoGraphicFlagFilled);
    switch (getStyle()) {
    case kXoGraphicStylePolygon:
    case kXoGraphicStyleCurve:
        // With fewer than two points there is no segment to be near, so the whole control
        // rectangle counts.
        if (m_point_count < 2) return true;
        if (filled && XoPolygonContainsPoint(m_points, m_point_count, px, py)) return true;
        return NearOutline(m_points, m_point_count, px, py, m_line_size);
    case kXoGraphicStyleLine:
        return NearOutline(m_points, m_point_count, px, py, m_line_size);
    case kXoGraphicStyleOval: {
        if (m_rect.width < 5 || m_rect.height < 5) return true;
        // The halves use integer division before the 1 is added: a width of 10 gives rx 6.
        double ry = m_rect.height / 2 + 1, rx = m_rect.width / 2 + 1;
        double dy = std::abs(py - (m_rect.y + ry)), dx = std::abs(px - (m_rect.x + rx));
        if ((dy / ry) * (dy / ry) + (dx / rx) * (dx / rx) > 1.0) return false;
        if (filled) return true;
        // For an unfilled oval the point must also lie outside an inner ellipse. With rx 6 and
        // line size 1, inner_rx is 3. Once either inner half axis reaches zero no hole is left and
        // the point hits.
        double inner_ry = ry - (m_line_size + 2), inner_rx = rx - (m_line_size + 2);
        if (inner_ry > 0 && inner_rx > 0)
            return (dy / inner_ry) * (dy / inner_ry) + (dx / inner_rx) * (dx / inner_rx) > 1.0;
        return true;
    }
    case kXoGraphicStyleRegular: {
        XoPoint* outline = nullptr;
        uint32_t count = 0;
        if (!makeRegularOutline(m_rect, outline, count)) return false;
        bool hit = XoPolylineHitTest(outline, count, px, py, m_line_size) ||
                   (filled && XoPolygonContainsPoint(outline, count, px, py));
        XoMemoryDeallocate(outline);
        return hit;
    }
    default: {
        if (filled) return true;
        // Only the frame hits: line size 2 with a shown border of 3 leaves a strip 5 wide.
        int32_t inset = m_line_size + (hasFlag(kXoObjectFlagShowBorder) ? m_border_width : 0);
        return !XoRectContainsPoint(XoRectInset(m_rect, inset), px, py);
    }
    }
}
