// Making graphics with the mouse: the new graphic's state while it is being made (its anchor,
// its points, the style the tool chose) and the geometry of each move.
#include "controls/graphic_creation.h"

#include "controls/graphic.h"
#include "exec/interface_settings.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "graphics/object_geometry.h"
#include "objects/object_handle.h"
#include "objects/template_objects.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Shift in the modifier state.
constexpr uint32_t kShift = 0x1;

// The one graphic being made, shared by every entry point below: a press fills this in, moves
// extend its points, and Finish empties it. No call may assume the graphic is still there, so they
// fetch it through the handle and test for null first.
struct Creation {
    XoObjectHandle graphic;
    uint32_t style = 0;
    XoPoint anchor = {0, 0};
    std::vector<XoPoint> points;
    bool creating = false; // the points of a polygon, curve or line have started
};

// Allocated on the first call and never freed, so all callers see the same state and no destructor
// runs for it at exit.
Creation* Current() {
    static Creation* creation = new Creation();
    return creation;
}

bool IsPointStyle(uint32_t style) {
    return style == kXoGraphicStylePolygon || style == kXoGraphicStyleCurve || style == kXoGraphicStyleLine;
}

// Limits the value before narrowing it: 40000 becomes 32767 instead of wrapping to -25536.
int16_t Clamp16(int32_t value) {
    return int16_t(std::clamp<int32_t>(value, -32768, 32767));
}

// A point on the grid when the grid is on.
XoPoint Snapped(int16_t x, int16_t y) {
    return XoPoint{Clamp16(XoGridSnap(x, Xogrid, Xogridsize)), Clamp16(XoGridSnap(y, Xogrid, Xogridsize))};
}

// The point with the segment from the anchor rounded to the nearest multiple of a full turn
// divided by the slices, its length kept.
XoPoint SnapAngle(const XoPoint& anchor, int16_t x, int16_t y) {
    double dx = double(x) - anchor.x, dy = double(y) - anchor.y;
    double length = std::sqrt(dx * dx + dy * dy);
    // The lower bound of 2 keeps a slices value of 0 from dividing by zero.
    double step = 2 * M_PI / double(std::max<uint32_t>(Xoslices, 2u));
    // Adding half a step before the floor makes it round to the nearest step. With 16 slices (22.5
    // degrees), anchor (0, 0) and point (10, 3), the angle 16.7 becomes 22.5, and truncation gives
    // (9, 3).
    double angle = std::floor((std::atan2(dy, dx) + step / 2) / step) * step;
    return XoPoint{Clamp16(anchor.x + int32_t(std::trunc(std::cos(angle) * length))),
                   Clamp16(anchor.y + int32_t(std::trunc(std::sin(angle) * length)))};
}

// The points so far become the graphic's, its rectangle follows them and it is redrawn.
void ApplyPoints(XoGraphic* graphic, const std::vector<XoPoint>& points) {
    XoPoint* copy = nullptr;
    // When memory runs out the graphic keeps its previous points. An empty list passes null with
    // 0, which removes them.
    if (!points.empty() && !XoMemoryNewTyped(points.size(), copy)) return;
    if (copy != nullptr) std::memcpy(copy, points.data(), points.size() * sizeof(XoPoint));
    XoRectangle old = graphic->getRect();
    graphic->takePoints(copy, uint32_t(points.size()));
    // The relative copy belongs to the replaced points; if kept, the next resize would scale the
    // old shape.
    graphic->dropReferencePoints();
    graphic->recomputeRect();
    graphic->changed(old);
}

// The rectangle from the anchor to the point, both included.
void ApplySpan(XoGraphic* graphic, const XoPoint& anchor, int16_t x, int16_t y) {
    int32_t left = std::min<int32_t>(anchor.x, x), top = std::min<int32_t>(anchor.y, y);
    // The extra 1 includes the far pixel: from 10 to 14 the width is 5, and a drag that has not
    // moved gives 1 by 1.
    int32_t right = std::max<int32_t>(anchor.x, x) + 1, bottom = std::max<int32_t>(anchor.y, y) + 1;
    XoRectangle old = graphic->getRect();
    graphic->setRect(
        XoRectangle{Clamp16(left), Clamp16(top), uint16_t(right - left), uint16_t(bottom - top)});
    graphic->changed(old);
}

XoGraphic* Made() {
    return XoGraphic::From(Current()->graphic.get());
}

// The graphic is done: its points are final and its "new" message goes out.
void Finish(bool send) {
    Creation* creation = Current();
    XoGraphic* graphic = Made();
    // The shared state is emptied before the message goes out, so whatever runs in reply finds no
    // graphic being made and can start another.
    creation->graphic.clear();
    creation->creating = false;
    creation->points.clear();
    if (graphic == nullptr) return;
    graphic->setState(false, kXoControlStateCreatedByDrag | kXoObjectStatePressed);
    if (send) graphic->sendNewMessage();
}

} // namespace

bool XoGraphicToolIsCreation(uint32_t tool) {
    return tool == kXoGraphicTool;
}

XoGraphic* XoGraphicToolMouseDown(XoCard* card, uint32_t tool, int16_t x, int16_t y, uint32_t) {
    Creation* creation = Current();
    if (XoGraphic* graphic = Made(); graphic != nullptr) {
        // Only a polygon with its points started goes on at a further press. Anything else still
        // open is ended here, and control falls through to start a new graphic.
        if (creation->style != kXoGraphicStylePolygon || !creation->creating) {
            Finish(true);
        } else if (creation->points.size() > 2 && creation->points.back().x == creation->points.front().x &&
                   creation->points.back().y == creation->points.front().y) {
            // A press on the first point closes the polygon.
            Finish(true);
            return graphic;
        } else {
            // Repeating the moving end fixes it as a vertex and leaves the copy for the next
            // moves: A, B becomes A, B, B and then A, B, C. At the limit nothing is added and the
            // last vertex keeps moving.
            if (creation->points.size() < kXoGraphicToolMaxPoints)
                creation->points.push_back(creation->points.back());
            creation->anchor = XoPoint{x, y};
            ApplyPoints(graphic, creation->points);
            return graphic;
        }
    }
    if (card == nullptr || !XoGraphicToolIsCreation(tool)) return nullptr;
    XoStack* stack = XoStack::From(card->getParent());
    XoGraphic* templ = XoGraphic::From(XoTemplateObjectGet(kXoTemplateGraphic));
    if (stack == nullptr || templ == nullptr) return nullptr;
    // The template has the card as its parent only while it is copied. It is detached before the
    // allocation is checked, so a failure leaves it detached too.
    templ->setParent(card);
    XoGraphic* graphic = new (std::nothrow) XoGraphic(*templ);
    templ->setParent(nullptr);
    if (graphic == nullptr) {
        XoErrorThrowOutOfMemory();
        return nullptr;
    }
    graphic->setParent(card);
    uint32_t style = graphic->getStyle();
    // The template's points go before the rectangle is set, so that setRect has none to scale into
    // the 1 by 1 square.
    graphic->takePoints(nullptr, 0);
    XoPoint at = Snapped(x, y);
    graphic->setRect(XoRectangle{at.x, at.y, 1, 1});
    graphic->setState(true, kXoControlStateCreatedByDrag | kXoObjectStatePressed);
    graphic->setIdValue(stack->newId());
    stack->appendControl(graphic);
    card->addControl(graphic);
    creation->graphic.assign(graphic);
    creation->style = style;
    creation->anchor = at;
    creation->points.clear();
    creation->creating = false;
    return graphic;
}

bool XoGraphicToolMouseMove(int16_t x, int16_t y, uint32_t modifiers) {
    Creation* creation = Current();
    XoGraphic* graphic = Made();
    if (graphic == nullptr) return false;
    if (!IsPointStyle(creation->style)) {
        XoPoint to = Snapped(x, y);
        ApplySpan(graphic, creation->anchor, to.x, to.y);
        return true;
    }
    std::vector<XoPoint>& points = creation->points;
    if (!creation->creating) {
        try {
            // Room for the limit is taken once, so later additions never reallocate. On failure
            // creating stays false and the next move tries again.
            points.reserve(kXoGraphicToolMaxPoints);
        } catch (const std::bad_alloc&) {
            XoErrorThrowOutOfMemory();
            return true;
        }
        // A line or polygon starts as two points on the anchor, one fixed and one that moves. A
        // curve starts empty and takes its first point from this move.
        if (creation->style != kXoGraphicStyleCurve) points.assign(2, creation->anchor);
        creation->creating = true;
    }
    if (creation->style == kXoGraphicStyleCurve) {
        if (points.size() < kXoGraphicToolMaxPoints) points.push_back(XoPoint{x, y});
    } else {
        XoPoint to = Snapped(x, y);
        // The grid comes first and the angle second, so with Shift the end may lie off the grid.
        points.back() = (modifiers & kShift) != 0 ? SnapAngle(creation->anchor, to.x, to.y) : to;
    }
    ApplyPoints(graphic, points);
    return true;
}

bool XoGraphicToolMouseUp(int16_t x, int16_t y) {
    Creation* creation = Current();
    XoGraphic* graphic = Made();
    if (graphic == nullptr) return false;
    if (creation->style == kXoGraphicStylePolygon && creation->creating) return true;
    // The release position still counts for these styles; a line or curve keeps the points of its
    // last move.
    if (!IsPointStyle(creation->style)) {
        XoPoint to = Snapped(x, y);
        ApplySpan(graphic, creation->anchor, to.x, to.y);
    }
    Finish(true);
    return true;
}

bool XoGraphicToolDoubleUp(int16_t, int16_t) {
    Creation* creation = Current();
    XoGraphic* graphic = Made();
    if (graphic == nullptr) return false;
    // Drops the moving end, so A, B, C, C ends as A, B, C. With two points nothing is dropped,
    // which keeps the one side.
    if (creation->style == kXoGraphicStylePolygon && creation->points.size() > 2) {
        creation->points.pop_back();
        ApplyPoints(graphic, creation->points);
    }
    Finish(true);
    return true;
}

XoGraphic* XoGraphicToolCurrent() {
    return Made();
}

void XoGraphicToolCancel() {
    // The graphic stays on the card; only its message is left out.
    Finish(false);
}
