// The geometry rows of the base object: the rectangle, its edges, corners, centre, width and
// height in the plain and the effective (outer) form. Every setter computes a new rectangle from
// the current one of its form and hands it to the rectangle setter; an origin or a size past the
// 16-bit range stops at its end (an object set beyond the last coordinate is not wrapped round to
// the other side).
#include "objects/object_property_accessors.h"

#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <cstdint>

namespace {

enum : uint32_t { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };
enum : uint32_t { kLoc = 0, kTopLeft = 1, kTopRight = 2, kBotLeft = 3, kBotRight = 4 };

int16_t Short(int32_t value) {
    return static_cast<int16_t>(value);
}

// A computed origin or size, held to the rectangle's 16-bit range.
int16_t Coordinate(int32_t value) {
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
uint16_t Extent(int32_t value) {
    return static_cast<uint16_t>(std::clamp<int32_t>(value, 0, UINT16_MAX));
}

void SetFormRect(XoExecContext& context, XoObject& object, bool effective, const XoRectangle& rect) {
    if (effective)
        object.SetEffectiveRect(context, rect);
    else
        object.SetRect(context, rect);
}

} // namespace

int16_t XoObjectProperties::EdgeOf(const XoRectangle& rect, uint32_t edge) {
    switch (edge) {
    case kLeft:
        return rect.x;
    case kTop:
        return rect.y;
    case kRight:
        return Short(rect.x + rect.width);
    default:
        return Short(rect.y + rect.height);
    }
}

void XoObjectProperties::MoveEdge(XoExecContext& context, XoObject& object, bool effective, uint32_t edge,
                                  int16_t value) {
    XoRectangle rect = object.getRectangle(effective);
    switch (edge) {
    case kLeft:
        rect.x = value;
        break;
    case kTop:
        rect.y = value;
        break;
    case kRight:
        rect.x = Coordinate(value - rect.width);
        break;
    default:
        rect.y = Coordinate(value - rect.height);
        break;
    }
    SetFormRect(context, object, effective, rect);
}

XoPoint XoObjectProperties::PointOf(const XoRectangle& rect, uint32_t point) {
    int32_t right = rect.x + rect.width;
    int32_t bottom = rect.y + rect.height;
    switch (point) {
    case kLoc:
        return {Short(rect.x + rect.width / 2), Short(rect.y + rect.height / 2)};
    case kTopLeft:
        return {rect.x, rect.y};
    case kTopRight:
        return {Short(right), rect.y};
    case kBotLeft:
        return {rect.x, Short(bottom)};
    default:
        return {Short(right), Short(bottom)};
    }
}

void XoObjectProperties::MovePoint(XoExecContext& context, XoObject& object, bool effective, uint32_t point,
                                   const XoPoint& value) {
    XoRectangle rect = object.getRectangle(effective);
    // The named point's offset from the origin (not the point itself, whose 16 bits may wrap).
    int32_t dx = point == kLoc ? rect.width / 2 : point == kTopRight || point == kBotRight ? rect.width : 0;
    int32_t dy = point == kLoc ? rect.height / 2 : point == kBotLeft || point == kBotRight ? rect.height : 0;
    rect.x = Coordinate(value.x - dx);
    rect.y = Coordinate(value.y - dy);
    SetFormRect(context, object, effective, rect);
}

XoRectangle XoObjectProperties::ResizedRect(const XoObject& object, XoRectangle rect, bool horizontal,
                                            uint16_t size) {
    uint16_t old = horizontal ? rect.width : rect.height;
    uint16_t new_size = size < 2 ? 1 : size;
    // The centre stays unless the location is locked (halving rounds towards minus infinity).
    int32_t shift = object.hasFlag(kXoObjectFlagLockLocation) ? 0 : (int32_t{old} - int32_t{size}) >> 1;
    if (horizontal) {
        rect.width = new_size;
        rect.x = Coordinate(rect.x + shift);
    } else {
        rect.height = new_size;
        rect.y = Coordinate(rect.y + shift);
    }
    return rect;
}

// The virtual setters' base behaviour.

void XoObject::SetWidth(XoExecContext& context, uint16_t width) {
    SetRect(context, XoObjectProperties::ResizedRect(*this, getRectangle(false), true, width));
}

void XoObject::SetEffectiveWidth(XoExecContext& context, uint16_t width) {
    SetEffectiveRect(context, XoObjectProperties::ResizedRect(*this, getRectangle(true), true, width));
}

void XoObject::SetHeight(XoExecContext& context, uint16_t height) {
    SetRect(context, XoObjectProperties::ResizedRect(*this, getRectangle(false), false, height));
}

void XoObject::SetEffectiveHeight(XoExecContext& context, uint16_t height) {
    SetEffectiveRect(context, XoObjectProperties::ResizedRect(*this, getRectangle(true), false, height));
}

void XoObject::SetRect(XoExecContext&, const XoRectangle& rect) {
    const XoRectangle& now = m_rect;
    if (now.x == rect.x && now.y == rect.y && now.width == rect.width && now.height == rect.height) return;
    // Controls are also redrawn and their group updated once the control class exists; the
    // mouse focus follows once there are windows.
    setRectAndGeometry(rect);
}

void XoObject::SetEffectiveRect(XoExecContext& context, const XoRectangle& rect) {
    XoRectangle plain = getRectangle(false);
    XoRectangle outer = getRectangle(true);
    XoRectangle converted = {Coordinate(rect.x + plain.x - outer.x), Coordinate(rect.y + plain.y - outer.y),
                             Extent(rect.width + plain.width - outer.width),
                             Extent(rect.height + plain.height - outer.height)};
    SetRect(context, converted);
}
