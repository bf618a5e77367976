// The graphic's edit tools: the gradient tool's three handles with their drags (from moves the
// whole gradient, to turns and scales via with it, via moves alone) and the polygon tool's
// vertex handles.
#include "controls/graphic_edit_tool.h"

#include "controls/graphic.h"
#include "controls/graphic_drawing.h"
#include "foundation/values/name.h"
#include "graphics/object_geometry.h"
#include "objects/input_state.h"

namespace {

// Only x is tested, so a point with this x ends a subpath whatever its y is, and it gets no
// handle.
bool IsSeparator(const XoPoint& p) {
    return p.x == kXoGraphicSeparator;
}

// The object-listener kinds of a gradient drag's start and end.
constexpr uint32_t kListenerDragStart = 8;
constexpr uint32_t kListenerDragEnd = 16;

} // namespace

XoGraphicEditTool::~XoGraphicEditTool() = default;

// The corner lies half a handle up and left of the point: (100, 50) gives a square of 8 at (96,
// 46).
XoRectangle XoGraphicEditTool::HandleRect(XoPoint p) {
    return {int16_t(p.x - kXoGraphicHandleSize / 2), int16_t(p.y - kXoGraphicHandleSize / 2),
            uint16_t(kXoGraphicHandleSize), uint16_t(kXoGraphicHandleSize)};
}

// Reads the state at the moment of the call, so pressing or releasing Shift in mid-drag takes
// effect at the next move.
bool XoGraphicEditTool::ShiftDown() {
    return (Xomodifierstate & 1) != 0;
}

// The gradient tool.

XoGradient* XoGradientEditTool::gradient() const {
    return m_mode == kXoGraphicEditModeFillGradient ? m_graphic->getFillGradient()
                                                    : m_graphic->getStrokeGradient();
}

int32_t XoGradientEditTool::handleAt(int16_t x, int16_t y) {
    XoGradient* g = gradient();
    if (g == nullptr) return -1;
    // The array order gives the handle numbers 0 from, 1 to and 2 via; mouseDown's array and the
    // switch in mouseMove must keep the same order.
    const XoPoint points[3] = {g->from, g->to, g->via};
    for (int32_t handle = 2; handle >= 0; handle--)
        if (XoRectContainsPoint(HandleRect(points[handle]), x, y)) return handle;
    return -1;
}

XoRectangle XoGradientEditTool::getHandlesRect() {
    XoGradient* g = gradient();
    if (g == nullptr) return {0, 0, 0, 0};
    XoRectangle rect = HandleRect(g->from);
    rect = XoRectUnion(rect, HandleRect(g->to));
    return XoRectUnion(rect, HandleRect(g->via));
}

bool XoGradientEditTool::mouseDown(int16_t x, int16_t y, uint16_t) {
    XoGradient* g = gradient();
    if (g == nullptr) return false;
    // Sent before the hit test, so a press that misses the handles sends it too.
    m_graphic->signalObjectChange(kListenerDragStart);
    int32_t handle = handleAt(x, y);
    if (handle < 0) return false;
    const XoPoint points[3] = {g->from, g->to, g->via};
    if (handle == 1) {
        m_start_to = g->to;
        m_start_via = g->via;
        g->forgetRelative();
    }
    m_dragged = handle;
    // Keeps the distance between pointer and point, so the point doesn't jump to the pointer at
    // the first move: a press at (103, 51) on a point at (100, 50) stores 3 and 1.
    m_grab_x = x - points[handle].x;
    m_grab_y = y - points[handle].y;
    return true;
}

bool XoGradientEditTool::mouseMove(int16_t x, int16_t y) {
    XoGradient* g = gradient();
    if (g == nullptr) return false;
    if (m_dragged < 0) return handleAt(x, y) >= 0;
    XoRectangle before = getHandlesRect();
    auto px = int16_t(x - m_grab_x), py = int16_t(y - m_grab_y);
    switch (m_dragged) {
    case 0: {
        // The shift has to be taken before from is overwritten. From going from (10, 10) to (15,
        // 12) moves to and via by (5, 2); with Shift held they stay put.
        int32_t dx = px - g->from.x, dy = py - g->from.y;
        g->from = {px, py};
        if (!ShiftDown()) {
            g->to = {int16_t(g->to.x + dx), int16_t(g->to.y + dy)};
            g->via = {int16_t(g->via.x + dx), int16_t(g->via.y + dy)};
        }
        break;
    }
    case 1: {
        g->to = {px, py};
        // With Shift, to moves alone. The remembered pair is renewed here so that, once Shift is
        // released, via turns from where it now stands instead of jumping.
        if (ShiftDown()) {
            m_start_to = g->to;
            m_start_via = g->via;
            break;
        }
        // Via follows the turn and scaling that took the remembered to-vector onto the new one.
        int64_t ax = m_start_to.x - g->from.x, ay = m_start_to.y - g->from.y;
        int64_t bx = px - g->from.x, by = py - g->from.y;
        int64_t vx = m_start_via.x - g->from.x, vy = m_start_via.y - g->from.y;
        // The squared length of the remembered to-vector. It is zero when to lay on from, which
        // gives no direction to turn from, so via then stays where it is.
        int64_t d = ax * ax + ay * ay;
        if (d > 0) {
            // Dot and cross over d are the cosine and sine of the turn times the scaling. With
            // from (0, 0), to going from (10, 0) to (0, 20) and via at (0, 10), d is 100, dot 0
            // and cross 200, so via lands on (-20, 0): a quarter turn at double length. Starting
            // from the remembered points on each move keeps rounding from piling up.
            int64_t dot = bx * ax + by * ay, cross = by * ax - bx * ay;
            g->via = {int16_t(g->from.x + (vx * dot - vy * cross) / d),
                      int16_t(g->from.y + (vy * dot + vx * cross) / d)};
        }
        break;
    }
    default:
        g->via = {px, py};
        break;
    }
    // Offsets remembered for resizing describe the points before the drag; kept, they would put
    // the points back at the next resize.
    g->forgetRelative();
    (void)before;
    m_graphic->redrawIfOpen();
    m_graphic->sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
    return true;
}

bool XoGradientEditTool::mouseUp(int16_t, int16_t, uint16_t) {
    m_graphic->signalObjectChange(kListenerDragEnd);
    if (m_dragged < 0) return false;
    m_dragged = -1;
    return true;
}

void XoGradientEditTool::drawHandles(XoContext* context) {
    XoGradient* g = gradient();
    if (g == nullptr || context == nullptr) return;
    XoGraphicDrawGradientHandles(context, m_graphic, g->from, g->to, g->via);
}

// The polygon tool.

int32_t XoPolygonEditTool::handleAt(int16_t x, int16_t y) {
    const XoPoint* points = m_graphic->getPoints();
    // Going upwards makes the first point of a closed shape win over the closing point on the same
    // spot, which mouseDown counts on to find the pair.
    for (uint32_t i = 0; i < m_graphic->getPointCount(); i++)
        if (!IsSeparator(points[i]) && XoRectContainsPoint(HandleRect(points[i]), x, y)) return int32_t(i);
    return -1;
}

XoRectangle XoPolygonEditTool::getHandlesRect() {
    XoRectangle rect = {0, 0, 0, 0};
    const XoPoint* points = m_graphic->getPoints();
    for (uint32_t i = 0; i < m_graphic->getPointCount(); i++)
        if (!IsSeparator(points[i])) rect = XoRectUnion(rect, HandleRect(points[i]));
    return rect;
}

bool XoPolygonEditTool::mouseDown(int16_t x, int16_t y, uint16_t) {
    int32_t hit = handleAt(x, y);
    if (hit < 0) return false;
    const XoPoint* points = m_graphic->getPoints();
    uint32_t count = m_graphic->getPointCount();
    m_primary = hit;
    m_second = -1;
    m_grab_x = x - points[hit].x;
    m_grab_y = y - points[hit].y;
    // The hit point starts a subpath, so its last point may be the closing one. With points A, B,
    // C, A and a hit on 0, last becomes 3, and 3 and 0 are dragged together.
    if (hit == 0 || IsSeparator(points[hit - 1])) {
        uint32_t last = uint32_t(hit);
        while (last + 1 < count && !IsSeparator(points[last + 1]))
            last++;
        if (last != uint32_t(hit) && points[last].x == points[hit].x && points[last].y == points[hit].y) {
            m_primary = int32_t(last);
            m_second = hit;
        }
    }
    return true;
}

bool XoPolygonEditTool::mouseMove(int16_t x, int16_t y) {
    if (m_primary < 0) return handleAt(x, y) >= 0;
    auto px = int16_t(x - m_grab_x), py = int16_t(y - m_grab_y);
    // The last argument is true just once per move: here for a single point, otherwise in the
    // second call, when both ends have their new place. The two share one grab offset because
    // their coordinates were equal at the press.
    m_graphic->setPoint(uint32_t(m_primary), px, py, m_second < 0);
    if (m_second >= 0) m_graphic->setPoint(uint32_t(m_second), px, py, true);
    return true;
}

bool XoPolygonEditTool::mouseUp(int16_t, int16_t, uint16_t) {
    if (m_primary < 0) return false;
    m_primary = m_second = -1;
    return true;
}

void XoPolygonEditTool::drawHandles(XoContext* context) {
    if (context == nullptr) return;
    const XoPoint* points = m_graphic->getPoints();
    for (uint32_t i = 0; i < m_graphic->getPointCount(); i++)
        if (!IsSeparator(points[i])) XoGraphicDrawHandleDot(context, m_graphic, points[i]);
}
