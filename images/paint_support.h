// What the paint tools share (private to images/): the process-wide paint state (the shape
// being drawn, the points of a polygon or curve, the right-button flag, the tool to return to
// after a paste), the paints made from the global settings, the shape images of the brush,
// eraser and spray, and rectangle helpers.
#pragma once

#include "graphics/geometry.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>
#include <vector>

class XoImage;
struct XoGContext;

struct XoPaintState {
    XoRectangle shape = {0, 0, 0, 0}; // image-relative
    std::vector<XoPoint> points;      // card coordinates while drawing
    bool right_button = false;
    uint16_t polygon_button = 1;
    uint32_t return_tool = 0;
};
XoPaintState& XoPaintStateGet();

// The most points a polygon or curve holds (one fewer are taken).
inline constexpr uint32_t kXoPaintMaxPoints = 8192;

// A paint: fully transparent, a premultiplied colour, or a tiled premultiplied pattern.
struct XoPaintSource {
    bool transparent = false;
    uint32_t colour = 0xFF000000;
    XoImageBitmap* pattern = nullptr; // owned
    XoPaintSource() = default;
    XoPaintSource(const XoPaintSource&) = delete;
    XoPaintSource& operator=(const XoPaintSource&) = delete;
    ~XoPaintSource() { XoImageBitmapDestroy(pattern); }
    uint32_t at(int32_t x, int32_t y) const;
    // Sets it as the context's fill or stroke paint.
    void apply(XoGContext* context, bool stroke) const;
};
// The fill paint (brush pattern or colour) or the stroke paint (pen pattern or colour; the brush
// ones while Alt is down); transparent with the right button. Patterns are looked up from the
// owner's stack.
void XoPaintMakeFill(XoImage* owner, XoPaintSource& r_paint);
void XoPaintMakeStroke(XoImage* owner, XoPaintSource& r_paint);

// The shape of the brush, eraser or spray tool as a premultiplied copy (the caller destroys it)
// and its hot spot; false when the tool has no shape.
bool XoPaintCopyShape(XoImage* owner, uint32_t tool, XoImageBitmap*& r_shape, int16_t& r_hot_x,
                      int16_t& r_hot_y);

// Whether the script's drag command is moving the mouse.
bool XoPaintScriptedDrag();

// Rectangles of signed extent.
XoRectangle XoPaintSpan(XoPoint a, XoPoint b); // both points included
XoRectangle XoPaintUnion(const XoRectangle& a, const XoRectangle& b);
XoRectangle XoPaintGrow(const XoRectangle& rect, int32_t by);
XoRectangle XoPaintClip(const XoRectangle& rect, uint32_t width, uint32_t height);
inline bool XoPaintIsEmpty(const XoRectangle& rect) {
    return rect.width == 0 || rect.height == 0;
}
