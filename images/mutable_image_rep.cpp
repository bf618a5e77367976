// The editable picture: its representation operations, the routing of the mouse to the paint
// tools, undo, and the stamping, pencil and shape tools (the flood fill is in
// image_flood_fill.cpp, the select tool and the selection in image_selection.cpp).
//
// Strokes and fills work on the premultiplied bitmap. A brush, eraser or spray stroke gathers its
// stamps in a coverage mask and composites the mask over the picture as it was when the stroke
// began, so that going over the same pixels twice in one stroke does not darken soft edges.
// Outlines are stroked through pixel centres, inside the shape's rectangle, so that a shape
// spanning two points covers exactly the pixels from one to the other.
#include "images/mutable_image_rep.h"

#include "exec/interface_settings.h"
#include "foundation/values/error.h"
#include "graphics/context.h"
#include "graphics/object_geometry.h"
#include "images/image.h"
#include "images/paint_support.h"
#include "objects/input_state.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr uint32_t kUndoPaint = 8;

// Snapping is done on card points, before relative() subtracts the image's origin, so shapes line
// up with the card's grid wherever the image itself lies.
XoPoint Snap(XoPoint point) {
    return XoPoint{int16_t(XoGridSnap(point.x, Xogrid, Xogridsize)),
                   int16_t(XoGridSnap(point.y, Xogrid, Xogridsize))};
}

// The reach of a stroke to either side of its path, rounded up so that antialiased edges fall
// inside the redrawn area: a line size of 5 gives 3, and a size of 0 still gives 1.
int32_t HalfLine() {
    return Xolinesize / 2 + 1;
}

// Computes a * b / 255 rounded to nearest without a division, for factors from 0 to 255: 255 and
// 128 give t = 32768, then (32768 + 128) >> 8 = 128, so full strength leaves the other factor
// unchanged.
uint8_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// Source-over of the premultiplied paint pixel at coverage m onto the base pixel.
uint32_t Over(uint32_t paint, uint32_t base, uint8_t m) {
    uint32_t out = 0;
    // The base is weighted by the paint's alpha after coverage, not by coverage alone. Opaque red
    // at m = 128 over opaque white keeps 127/255 of the white: red 128 + 127 = 255, green and blue
    // 127, alpha 255.
    uint32_t source_alpha = Mul255(paint >> 24, m);
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        uint32_t s = Mul255((paint >> shift) & 0xFF, m);
        uint32_t b = (base >> shift) & 0xFF;
        // The clamp keeps a channel from carrying into its neighbour when the shifted bytes are
        // joined, should a paint channel be larger than its alpha.
        out |= uint32_t(std::min<uint32_t>(255, s + Mul255(b, 255 - source_alpha))) << shift;
    }
    return out;
}

// All four channels shrink by the same factor, so the result stays premultiplied; m = 255 gives 0
// and m = 0 leaves the pixel as it was.
uint32_t Erase(uint32_t base, uint8_t m) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8)
        out |= uint32_t(Mul255((base >> shift) & 0xFF, 255 - m)) << shift;
    return out;
}

// A graphics context over the bitmap's pixels (premultiplied).
XoGContext* ContextOver(XoImageBitmap* bitmap) {
    // The context draws straight into the bitmap's memory, so the bitmap must outlive it. The
    // caller releases it, and gets null when it could not be made.
    XoGContext* context = nullptr;
    if (!XoGContextCreateWithPixels(bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels, true,
                                    context))
        return nullptr;
    return context;
}

// The points of the line from a to b, both included, stepping along the longer axis.
template <typename F> void Bresenham(XoPoint a, XoPoint b, F&& visit) {
    int32_t x0 = a.x, y0 = a.y, x1 = b.x, y1 = b.y;
    // The ends are put in order of x, so the points may be visited from b back to a; a visitor
    // must not depend on the direction. Equal ends give exactly one visit.
    if (x1 < x0) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int32_t dx = x1 - x0, dy = std::abs(y1 - y0), sy = y1 >= y0 ? 1 : -1;
    if (dx >= dy) {
        // The error starts at minus half the long side, which centres the steps. From (0,0) to
        // (4,2) it starts at -2 and the points are (0,0), (1,0), (2,1), (3,1), (4,2).
        int32_t error = -dx / 2, y = y0;
        for (int32_t x = x0; x <= x1; x++) {
            visit(x, y);
            error += dy;
            if (error > 0) {
                y += sy;
                error -= dx;
            }
        }
    } else {
        int32_t error = -dy / 2, x = x0, step_x = 1;
        // The steep loop counts y upward, so a line that climbs has its ends exchanged a second
        // time, and x, ascending until now, has to step backwards.
        if (sy < 0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
            x = x0;
            step_x = -1;
        }
        for (int32_t y = y0; y <= y1; y++) {
            visit(x, y);
            error += dx;
            if (error > 0) {
                x += step_x;
                error -= dy;
            }
        }
    }
}

// The former copy is freed before the new one is made, so x_copy must not be the bitmap being
// copied. A false result means there is no copy to go back to.
bool Copy(const XoImageBitmap* bitmap, XoImageBitmap*& x_copy) {
    XoImageBitmapDestroy(x_copy);
    x_copy = nullptr;
    return XoImageBitmapCopy(bitmap, x_copy);
}

// The transparency flags after a change inside the rectangle: a bitmap without transparency
// learns it from the rectangle alone; one with transparency keeps the flags until the action
// ends and the whole bitmap is scanned again.
void NoteChange(XoImageBitmap* bitmap, const XoRectangle& area) {
    // Flags are only ever raised here, so an image that is already transparent needs no scan. This
    // keeps the cost of each mouse move down to the changed rectangle.
    if (bitmap->has_transparency) return;
    XoRectangle rect = XoPaintClip(area, bitmap->width, bitmap->height);
    for (int32_t y = rect.y; y < rect.y + rect.height; y++) {
        const uint32_t* row = XoImageBitmapRow(bitmap, uint32_t(y));
        for (int32_t x = rect.x; x < rect.x + rect.width; x++) {
            uint32_t alpha = row[x] >> 24;
            if (alpha == 255) continue;
            bitmap->has_transparency = true;
            // Alpha 0 counts as transparency but not as partial alpha; only values from 1 to 254
            // raise the second flag.
            if (alpha != 0) bitmap->has_partial_alpha = true;
        }
    }
}

// Sets up everything about a stroke except its paint, which the caller applies separately. With no
// dashes set the dash call is skipped and the new context's line stays solid.
void StrokeSettings(XoGContext* context) {
    if (Xodashcount != 0) {
        float lengths[256];
        for (uint32_t i = 0; i < Xodashcount; i++)
            lengths[i] = float(Xodashes[i]);
        XoGContextSetStrokeDashes(context, 0, lengths, Xodashcount);
    }
    XoGContextSetStrokeCapStyle(context, Xoroundends ? 1 : 2);
    XoGContextSetStrokeJoinStyle(context, 2);
    XoGContextSetStrokeMiterLimit(context, 10);
    // A line size of 0 still strokes at width 1: the line, polygon and curve tools draw even then,
    // while drawShape() leaves out the outline of the box shapes.
    XoGContextSetStrokeWidth(context, float(Xolinesize == 0 ? 1 : Xolinesize));
}

} // namespace

// The type is checked before the cast, so null and other kinds of representation both give null,
// and callers need to test only the result.
XoMutableImageRep* XoMutableImageRepFrom(XoImageRep* rep) {
    return rep != nullptr && rep->getType() == kXoImageRepEditable ? static_cast<XoMutableImageRep*>(rep)
                                                                   : nullptr;
}

// The representation takes over the bitmap and frees it in the destructor; its pixels must already
// be premultiplied. The owner is only pointed to and may be null, in which case the origin is not
// set here.
XoMutableImageRep::XoMutableImageRep(XoImage* owner, XoImageBitmap* bitmap)
    : m_owner(owner), m_bitmap(bitmap) {
    if (owner != nullptr) setRect(owner->getRect());
}

XoMutableImageRep::~XoMutableImageRep() {
    XoImageBitmapDestroy(m_locked_copy);
    XoImageBitmapDestroy(m_bitmap);
    XoImageBitmapDestroy(m_floating);
    XoImageBitmapDestroy(m_undo);
    XoImageBitmapDestroy(m_rubber_band);
}

uint32_t XoMutableImageRep::getType() const {
    return kXoImageRepEditable;
}
uint32_t XoMutableImageRep::getDataCompression() {
    return 0;
}
uint32_t XoMutableImageRep::getFrameCount() {
    return 1;
}
bool XoMutableImageRep::getFrameDuration(uint32_t index, uint32_t& r_duration) {
    if (index != 0) return false;
    r_duration = 0;
    return true;
}

// Readers get an unpremultiplied copy, so painting during the lock does not alter what they see.
// There is one slot for the copy: a second lock fails until the first is unlocked.
bool XoMutableImageRep::lockBitmapFrame(uint32_t index, float, XoImageBitmap*& r_bitmap) {
    if (index != 0 || m_locked_copy != nullptr) return false;
    if (!XoImageBitmapCopy(m_bitmap, m_locked_copy)) return false;
    XoImageBitmapUnpremultiply(m_locked_copy);
    XoImageRepRetain(this);
    r_bitmap = m_locked_copy;
    return true;
}

void XoMutableImageRep::unlockBitmapFrame(uint32_t, XoImageBitmap* bitmap) {
    // A bitmap that is not the one handed out is ignored, so a stray unlock cannot drop a
    // reference that was not taken.
    if (bitmap == nullptr || bitmap != m_locked_copy) return;
    XoImageBitmapDestroy(m_locked_copy);
    m_locked_copy = nullptr;
    // The release comes last because it may give up the last reference, after which no member may
    // be touched.
    XoImageRepRelease(this);
}

// Unlike lockBitmapFrame(), this makes no copy: the image refers to the pixels of m_bitmap, so it
// needs that bitmap to stay in place while the frame is in use, and later painting shows through
// it.
bool XoMutableImageRep::lockFrame(uint32_t index, float, XoImageFrame& r_frame) {
    if (index != 0) return false;
    XoGRaster raster = XoImageBitmapToRaster(m_bitmap, true);
    // The pixels here are premultiplied whatever format the raster reports; left as
    // unpremultiplied, soft edges would have their alpha applied twice.
    if (raster.format == kXoGRasterFormatUnpremultiplied) raster.format = kXoGRasterFormatPremultiplied;
    XoGImage* image = nullptr;
    if (!XoGImageCreateWithRasterNoCopy(raster, image)) return false;
    XoImageRepRetain(this);
    r_frame = XoImageFrame{image, 1.0f, 1.0f};
    return true;
}

bool XoMutableImageRep::getGeometry(uint32_t& r_width, uint32_t& r_height) {
    r_width = m_bitmap->width;
    r_height = m_bitmap->height;
    return true;
}

// True only while beginUndoableAction() is changing the undo list, so code called back from there
// can tell that this picture is the cause.
bool XoMutableImageRep::isBusy() {
    return m_busy != 0;
}

void XoMutableImageRep::setRect(const XoRectangle& rect) {
    m_origin = {rect.x, rect.y};
}

// Takes over the new bitmap and frees the old one. The undo copy goes too, since undo() would
// otherwise swap the replaced picture back in.
void XoMutableImageRep::replaceBitmap(XoImageBitmap* bitmap) {
    XoImageBitmapDestroy(m_bitmap);
    m_bitmap = bitmap;
    XoImageBitmapDestroy(m_undo);
    m_undo = nullptr;
}

// Turns a card point into a pixel position in the image. The result may be negative or past the
// edges, so code that indexes pixels with it must test or clip first.
XoPoint XoMutableImageRep::relative(XoPoint card_point) const {
    return XoPoint{int16_t(card_point.x - m_origin.x), int16_t(card_point.y - m_origin.y)};
}

// Takes a rectangle in image pixels and passes it on in card coordinates. Clipping has to come
// before the origin is added, because the bitmap's limits start at 0.
void XoMutableImageRep::redraw(const XoRectangle& image_rect) {
    XoRectangle rect = XoPaintClip(image_rect, m_bitmap->width, m_bitmap->height);
    if (XoPaintIsEmpty(rect) || m_owner == nullptr) return;
    rect.x = int16_t(rect.x + m_origin.x);
    rect.y = int16_t(rect.y + m_origin.y);
    m_owner->redrawArea(rect);
}

void XoMutableImageRep::redrawAll() {
    redraw(XoRectangle{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)});
}

// Undo.

bool XoMutableImageRep::beginUndoableAction() {
    // Clearing the list before adding the record leaves one undoable step. The record carries only
    // its kind; the pixels to return to are in m_undo.
    if (Xoundolist != nullptr && m_owner != nullptr) {
        m_busy++;
        Xoundolist->clear();
        XoUndoRecord* record = new (std::nothrow) XoUndoRecord;
        if (record != nullptr) {
            record->kind = kUndoPaint;
            Xoundolist->add(m_owner, record);
        }
        m_busy--;
    }
    m_state |= kXoPaintStateModified;
    // Besides serving undo(), this copy is the base that compositeMask() paints over, so it must
    // be taken before the action changes its first pixel.
    return Copy(m_bitmap, m_undo);
}

// The two bitmaps change places, so a second undo brings the change back. It is refused during a
// drag because the stroke in progress still reads m_undo as its base.
void XoMutableImageRep::undo() {
    if (isDragging() || m_undo == nullptr) return;
    std::swap(m_bitmap, m_undo);
    redrawAll();
}

void XoMutableImageRep::freeUndo() {
    XoImageBitmapDestroy(m_undo);
    m_undo = nullptr;
}

// The mouse.

bool XoMutableImageRep::mouseDown(uint32_t tool, uint16_t button) {
    if (button != 1 && button != 3) return false;
    if (!XoToolPaintsImages(tool)) return false;
    XoPaintState& state = XoPaintStateGet();
    // The button is noted only when an action begins, so a right click in the middle of a polygon
    // does not change how that polygon is painted.
    if (button == 3 && !isDragging()) state.right_button = true;
    // A polygon stays in the dragging state between clicks, so its later presses add or finish
    // points instead of starting a new action.
    if (tool == kXoPaintToolPolygon && isDragging()) return polygonDown(button);
    if (!isDragging()) startAction(tool, button);
    return true;
}

bool XoMutableImageRep::mouseMove(uint32_t tool, int16_t x, int16_t y) {
    // The position is kept in card coordinates and stored first, since continueAction() and a
    // later mouseDown(), which is given no position, both read it from here.
    m_mouse = {x, y};
    if (isDragging() || (m_state & kXoPaintStateMoving) != 0) {
        continueAction(tool);
        return true;
    }
    if (hasSelection() && tool != kXoPaintToolSelect) dropSelection();
    return false;
}

bool XoMutableImageRep::mouseUp(uint32_t tool, uint16_t button) {
    (void)button;
    if (!XoToolPaintsImages(tool)) return false;
    // Releasing the button does not end a polygon. It ends through polygonDown(), doubleUp() or
    // endPaint(), and right_button has to survive until then.
    if (tool == kXoPaintToolPolygon) return true;
    if (isDragging()) endAction(tool);
    XoPaintStateGet().right_button = false;
    return true;
}

// Only answers whether the double click belongs to the open polygon; doubleUp() asks the same
// question and then ends it. The right button counts only when the polygon was begun with it.
bool XoMutableImageRep::doubleDown(uint32_t tool, uint16_t button) {
    XoPaintState& state = XoPaintStateGet();
    bool allowed = button == 1 || (button == 3 && state.right_button);
    return tool == kXoPaintToolPolygon && isDragging() && allowed;
}

bool XoMutableImageRep::doubleUp(uint32_t tool, uint16_t button) {
    if (!doubleDown(tool, button)) return false;
    endAction(tool);
    XoPaintStateGet().right_button = false;
    return true;
}

void XoMutableImageRep::endPaint(uint32_t tool) {
    if (isDragging()) endAction(tool);
    XoPaintStateGet().right_button = false;
}

bool XoMutableImageRep::polygonDown(uint16_t button) {
    XoPaintState& state = XoPaintStateGet();
    // Pressing the other button ends the polygon without adding a point: after a start with button
    // 1, button 3 makes the two tests differ.
    bool other_button = (button == 3) != (state.polygon_button == 3);
    // The match must be exact. It can be met by hand because the last shapeUpdate() left m_mouse
    // snapped to the grid, as the first point was.
    bool on_first =
        !state.points.empty() && state.points.front().x == m_mouse.x && state.points.front().y == m_mouse.y;
    if (on_first || other_button) {
        if (on_first) state.points.push_back(m_mouse);
        endAction(kXoPaintToolPolygon);
        state.right_button = false;
        return true;
    }
    if (state.points.size() + 1 < kXoPaintMaxPoints) state.points.push_back(m_mouse);
    // The picture with the finished segment becomes the new background, so following the mouse
    // with the next segment does not wipe this one out.
    if (m_rubber_band != nullptr) Copy(m_bitmap, m_rubber_band);
    m_previous = m_mouse;
    return true;
}

void XoMutableImageRep::startAction(uint32_t tool, uint16_t button) {
    XoPaintState& state = XoPaintStateGet();
    if (m_owner != nullptr) Xoactiveimage.assign(m_owner);
    m_previous = m_mouse;
    // This runs before any tool draws, and after m_previous has been set to the mouse, so a press
    // without movement paints a single spot.
    beginUndoableAction();
    XoRectangle changed{0, 0, 0, 0};
    switch (tool) {
    case kXoPaintToolBrush:
    case kXoPaintToolEraser:
    case kXoPaintToolSpray:
        // One coverage byte per pixel of the picture, all zero, so nothing from an earlier stroke
        // is composited again.
        m_mask.assign(size_t(m_bitmap->width) * m_bitmap->height, 0);
        m_state |= kXoPaintStateDragging;
        stamp(tool);
        return;
    case kXoPaintToolBucket: {
        XoPoint at = relative(m_mouse);
        // The fill is complete within the press and sets no dragging state, so mouseUp() has
        // nothing to end. A press outside the bitmap fills nothing.
        if (at.x >= 0 && at.y >= 0 && uint32_t(at.x) < m_bitmap->width && uint32_t(at.y) < m_bitmap->height)
            floodFill(at.x, at.y);
        redrawAll();
        return;
    }
    case kXoPaintToolPencil:
        m_state |= kXoPaintStateDragging;
        pencil();
        return;
    case kXoPaintToolLine:
    case kXoPaintToolPolygon:
        shapeStart();
        if (tool == kXoPaintToolPolygon) {
            // shapeStart() must have run already: it snaps m_previous, which becomes the polygon's
            // first point.
            state.points.assign(1, m_previous);
            state.polygon_button = button;
        }
        shapeUpdate(tool);
        return;
    case kXoPaintToolCurve:
        // Nothing is drawn yet. The segments appear as the mouse moves, and a click without
        // movement is drawn by finishPoints().
        state.points.assign(1, m_mouse);
        m_state |= kXoPaintStateDragging;
        return;
    case kXoPaintToolRectangle:
    case kXoPaintToolRoundRectangle:
    case kXoPaintToolOval:
    case kXoPaintToolRegularPolygon:
        shapeStart();
        shapeUpdate(tool);
        return;
    case kXoPaintToolSelect:
        selectDown(m_mouse.x, m_mouse.y);
        return;
    default:
        redraw(changed);
        return;
    }
}

void XoMutableImageRep::continueAction(uint32_t tool) {
    XoPaintState& state = XoPaintStateGet();
    switch (tool) {
    case kXoPaintToolBrush:
    case kXoPaintToolEraser:
    case kXoPaintToolSpray:
        stamp(tool);
        // The end of this step becomes the start of the next, so fast movement leaves no gaps;
        // moving it before the call would reduce the stroke to separate stamps.
        m_previous = m_mouse;
        return;
    case kXoPaintToolPencil:
        pencil();
        m_previous = m_mouse;
        return;
    case kXoPaintToolLine:
    case kXoPaintToolPolygon:
    case kXoPaintToolRectangle:
    case kXoPaintToolRoundRectangle:
    case kXoPaintToolOval:
    case kXoPaintToolRegularPolygon:
        shapeUpdate(tool);
        return;
    case kXoPaintToolCurve: {
        // Once the list is full, further movement is neither stored nor drawn, so the picture
        // shows no more than finishPoints() will stroke.
        if (state.points.size() + 1 >= kXoPaintMaxPoints) return;
        XoPoint last = state.points.back();
        state.points.push_back(m_mouse);
        XoGContext* context = ContextOver(m_bitmap);
        if (context == nullptr) return;
        XoPaintSource paint;
        XoPaintMakeStroke(m_owner, paint);
        StrokeSettings(context);
        paint.apply(context, true);
        XoPoint a = relative(last), b = relative(m_mouse);
        // Each movement draws only its own segment as a preview; finishPoints() strokes the whole
        // path again, with its joins and continuous dashes.
        XoGContextAddLine(context, a.x + 0.5f, a.y + 0.5f, b.x + 0.5f, b.y + 0.5f);
        XoGContextStroke(context);
        XoGContextRelease(context);
        XoRectangle changed = XoPaintGrow(XoPaintSpan(a, b), HalfLine());
        NoteChange(m_bitmap, changed);
        redraw(changed);
        return;
    }
    case kXoPaintToolSelect:
        selectMove(m_mouse.x, m_mouse.y);
        return;
    default:
        return;
    }
}

void XoMutableImageRep::endAction(uint32_t tool) {
    switch (tool) {
    case kXoPaintToolBrush:
    case kXoPaintToolEraser:
    case kXoPaintToolSpray:
        m_mask.clear();
        m_mask.shrink_to_fit();
        break;
    case kXoPaintToolLine:
    case kXoPaintToolRectangle:
    case kXoPaintToolRoundRectangle:
    case kXoPaintToolOval:
    case kXoPaintToolRegularPolygon:
        // The last update uses the release position and the modifiers held now. It must come
        // before the rubber band is freed, since it restores the background from it.
        if (tool != kXoPaintToolLine || !XoPaintStateGet().right_button) shapeUpdate(tool);
        XoImageBitmapDestroy(m_rubber_band);
        m_rubber_band = nullptr;
        break;
    case kXoPaintToolPolygon:
        XoImageBitmapDestroy(m_rubber_band);
        m_rubber_band = nullptr;
        finishPoints(tool);
        break;
    case kXoPaintToolCurve:
        finishPoints(tool);
        break;
    case kXoPaintToolSelect:
        selectEnd();
        break;
    default:
        break;
    }
    m_state &= ~kXoPaintStateDragging;
    // NoteChange() cannot lower a flag, so only this scan of the whole bitmap notices that the
    // last transparent pixel has been painted over.
    XoImageBitmapCheckTransparency(m_bitmap);
}

// Stamping.

void XoMutableImageRep::stamp(uint32_t tool) {
    XoImageBitmap* shape = nullptr;
    int16_t hot_x = 1, hot_y = 1;
    if (!XoPaintCopyShape(m_owner, tool, shape, hot_x, hot_y)) return;
    // The mask is indexed with the bitmap's width, so a stamp is dropped when the two no longer
    // have the same number of pixels.
    if (m_mask.size() != size_t(m_bitmap->width) * m_bitmap->height) {
        XoImageBitmapDestroy(shape);
        return;
    }
    // Spray starts and ends at the mouse and so leaves one stamp per movement, where the brush and
    // eraser repeat theirs along the way from the last position.
    XoPoint from = relative(tool == kXoPaintToolSpray ? m_mouse : m_previous), to = relative(m_mouse);
    int32_t width = int32_t(m_bitmap->width), height = int32_t(m_bitmap->height);
    auto put = [&](int32_t px, int32_t py) {
        // The hot spot counts from 1: with hot_x = 4 and px = 10 the shape starts at column 7,
        // which puts its fourth column under the mouse.
        int32_t left = px - hot_x + 1, top = py - hot_y + 1;
        for (uint32_t sy = 0; sy < shape->height; sy++) {
            int32_t y = top + int32_t(sy);
            if (y < 0 || y >= height) continue;
            const uint32_t* row = XoImageBitmapRow(shape, sy);
            uint8_t* mask = m_mask.data() + size_t(y) * m_bitmap->width;
            for (uint32_t sx = 0; sx < shape->width; sx++) {
                int32_t x = left + int32_t(sx);
                if (x < 0 || x >= width) continue;
                uint8_t a = uint8_t(row[sx] >> 24);
                // Coverage builds up towards 255 and cannot pass it: 128 laid on 128 gives 128 +
                // 64 = 192.
                if (a != 0) mask[x] = uint8_t(a + Mul255(mask[x], 255 - a));
            }
        }
    };
    Bresenham(from, to, put);
    XoRectangle line = XoPaintSpan(from, to);
    XoRectangle changed{int16_t(line.x - hot_x + 1), int16_t(line.y - hot_y + 1),
                        uint16_t(line.width + shape->width), uint16_t(line.height + shape->height)};
    XoImageBitmapDestroy(shape);
    changed = XoPaintClip(changed, m_bitmap->width, m_bitmap->height);
    if (XoPaintIsEmpty(changed)) return;
    compositeMask(changed, tool == kXoPaintToolEraser || XoPaintStateGet().right_button);
    NoteChange(m_bitmap, changed);
    redraw(changed);
}

void XoMutableImageRep::compositeMask(const XoRectangle& rect, bool erase) {
    XoPaintSource paint;
    if (!erase) XoPaintMakeFill(m_owner, paint);
    // Each pixel is worked out from the picture before the stroke and the whole mask so far, so
    // repeating a rectangle gives the same result. Without an undo copy of the same size the
    // current picture is the base, and overlaps build up.
    const XoImageBitmap* base =
        m_undo != nullptr && m_undo->width == m_bitmap->width && m_undo->height == m_bitmap->height
            ? m_undo
            : m_bitmap;
    for (int32_t y = rect.y; y < rect.y + rect.height; y++) {
        const uint8_t* mask = m_mask.data() + size_t(y) * m_bitmap->width;
        const uint32_t* from = XoImageBitmapRow(base, uint32_t(y));
        uint32_t* to = XoImageBitmapRow(m_bitmap, uint32_t(y));
        for (int32_t x = rect.x; x < rect.x + rect.width; x++) {
            uint8_t m = mask[x];
            if (m == 0) {
                to[x] = from[x];
                continue;
            }
            to[x] = erase ? Erase(from[x], m) : Over(paint.at(x, y), from[x], m);
        }
    }
}

// The pencil sets whole pixels along the line (opaque paint, or clears them with the right
// button).

void XoMutableImageRep::pencil() {
    XoPaintSource paint;
    XoPaintMakeStroke(m_owner, paint);
    XoPoint from = relative(m_previous), to = relative(m_mouse);
    Bresenham(from, to, [&](int32_t x, int32_t y) {
        // Points are tested one by one, so a line that leaves the image and comes back still
        // paints the part inside.
        if (x < 0 || y < 0 || uint32_t(x) >= m_bitmap->width || uint32_t(y) >= m_bitmap->height) return;
        // The pixel is replaced, not blended, and a transparent paint writes 0, which clears it.
        XoImageBitmapRow(m_bitmap, uint32_t(y))[x] = paint.transparent ? 0 : paint.at(x, y);
    });
    NoteChange(m_bitmap, XoPaintSpan(from, to));
    redraw(XoPaintSpan(from, to));
}

// Shapes.

void XoMutableImageRep::shapeStart() {
    m_state |= kXoPaintStateDragging;
    m_mouse = Snap(m_mouse);
    m_previous = m_mouse;
    XoPoint at = relative(m_mouse);
    XoPaintStateGet().shape = XoRectangle{at.x, at.y, 1, 1};
    Copy(m_bitmap, m_rubber_band);
}

namespace {

// The point at the angle from the origin rounded to a multiple of a full turn / slices.
XoPoint RoundAngle(XoPoint origin, XoPoint point) {
    // With 8 slices the step is 45 degrees: a drag from (0,0) to (10,8) has length 12.8 and angle
    // 38.7, which rounds to 45 and ends at (9,9). Fewer than 2 slices count as 2.
    double dx = point.x - origin.x, dy = point.y - origin.y;
    double distance = std::sqrt(dx * dx + dy * dy);
    double step = 2 * M_PI / double(Xoslices < 2 ? 2 : Xoslices);
    double angle = std::round(std::atan2(dy, dx) / step) * step;
    return XoPoint{int16_t(origin.x + int32_t(distance * std::cos(angle))),
                   int16_t(origin.y + int32_t(distance * std::sin(angle)))};
}

} // namespace

// Each call constrains the end point, puts back the background under the previous shape and draws
// the new one, so the picture holds one shape however often the mouse moves.
void XoMutableImageRep::shapeUpdate(uint32_t tool) {
    XoPaintState& state = XoPaintStateGet();
    m_mouse = Snap(m_mouse);
    XoPoint start = m_previous, end = m_mouse;
    bool shift = (Xomodifierstate & kXoEventModifierShift) != 0;
    bool line = tool == kXoPaintToolLine || tool == kXoPaintToolPolygon;
    if (shift) {
        if (line) {
            end = RoundAngle(start, end);
        } else if (tool != kXoPaintToolRegularPolygon) {
            int32_t dx = end.x - start.x, dy = end.y - start.y;
            // The shorter side sets the size and each direction is kept: a drag of 30 by -12
            // becomes 12 by -12, which makes squares and circles.
            int32_t extent = std::min(std::abs(dx), std::abs(dy));
            end = XoPoint{int16_t(start.x + (dx < 0 ? -extent : extent)),
                          int16_t(start.y + (dy < 0 ? -extent : extent))};
        }
    }
    // The anchor becomes the middle: anchored at 50 with the end at 60, the start moves to 40.
    // Polygon segments must begin at their last vertex, and a regular polygon is already drawn
    // around its start.
    if (Xocentered && tool != kXoPaintToolPolygon && tool != kXoPaintToolRegularPolygon)
        start = XoPoint{int16_t(2 * start.x - end.x), int16_t(2 * start.y - end.y)};
    XoRectangle old_shape = state.shape;
    XoRectangle new_shape = XoPaintSpan(relative(start), relative(end));
    m_mouse = end;
    // drawShape() reads its ends from m_previous and m_mouse, so the adjusted start is lent to it
    // and the anchor put back afterwards. Without that a centred shape would move its anchor with
    // every update.
    XoPoint saved = m_previous;
    m_previous = start;
    // A regular polygon's box is its vertices' bounds.
    if (tool == kXoPaintToolRegularPolygon) {
        // The box encloses the circle through the vertices with a pixel to spare: an end 3 across
        // and 4 down gives radius 5 and a box 13 wide that begins 6 before the centre.
        double dx = end.x - start.x, dy = end.y - start.y;
        double radius = std::sqrt(dx * dx + dy * dy);
        XoPoint o = relative(start);
        new_shape = XoRectangle{int16_t(o.x - int32_t(radius) - 1), int16_t(o.y - int32_t(radius) - 1),
                                uint16_t(2 * int32_t(radius) + 3), uint16_t(2 * int32_t(radius) + 3)};
    }
    state.shape = new_shape;
    // The old shape is included so that its pixels are restored and redrawn too; otherwise a
    // shrinking shape would leave its former outline behind.
    XoRectangle changed = XoPaintGrow(XoPaintUnion(old_shape, new_shape), HalfLine());
    changed.width = uint16_t(changed.width + 1);
    changed.height = uint16_t(changed.height + 1);
    XoRectangle clipped = XoPaintClip(changed, m_bitmap->width, m_bitmap->height);
    if (m_rubber_band != nullptr && !XoPaintIsEmpty(clipped))
        XoImageBitmapCopyPixels(m_rubber_band, m_bitmap, clipped.x, clipped.y, clipped.x, clipped.y,
                                clipped.width, clipped.height);
    drawShape(tool);
    NoteChange(m_bitmap, changed);
    m_previous = saved;
    m_mouse = end;
    redraw(changed);
}

void XoMutableImageRep::drawShape(uint32_t tool) {
    XoPaintState& state = XoPaintStateGet();
    XoGContext* context = ContextOver(m_bitmap);
    if (context == nullptr) return;
    XoRectangle box = state.shape;
    float x = box.x, y = box.y, w = box.width, h = box.height;
    float lw = float(Xolinesize == 0 ? 1 : Xolinesize);
    // Lines and polygon segments are not filled here; a polygon gets its fill in finishPoints(),
    // when its points are complete.
    bool fill = Xofilled && tool != kXoPaintToolLine && tool != kXoPaintToolPolygon;
    bool stroke = Xolinesize != 0 || tool == kXoPaintToolLine || tool == kXoPaintToolPolygon;
    XoPoint start = relative(m_previous), end = relative(m_mouse);
    std::vector<XoGPoint> vertices;
    if (tool == kXoPaintToolRegularPolygon) {
        double dx = end.x - start.x, dy = end.y - start.y;
        double radius = std::sqrt(dx * dx + dy * dy), angle = std::atan2(dy, dx);
        // Shift turns the polygon in steps here because shapeUpdate() leaves its end point
        // unconstrained, so the radius still follows the mouse.
        if ((Xomodifierstate & kXoEventModifierShift) != 0) {
            double step = 2 * M_PI / double(Xoslices < 2 ? 2 : Xoslices);
            angle = std::round(angle / step) * step;
        }
        uint32_t sides = Xopolysides < 3 ? 3 : Xopolysides;
        for (uint32_t i = 0; i < sides; i++) {
            // The first vertex points towards the mouse and the others follow at equal angles: 4
            // sides, radius 10 and angle 0 give (10,0), (0,10), (-10,0) and (0,-10) around the
            // start.
            double a = angle + 2 * M_PI * i / sides;
            vertices.push_back(XoGPoint{float(start.x + int32_t(radius * std::cos(a))),
                                        float(start.y + int32_t(radius * std::sin(a)))});
        }
    }
    // The path, inset by `inset` from the box (half the line for outlines).
    auto add_path = [&](float inset) {
        // The path is built afresh for the fill and for the outline, because their insets differ.
        // For a box 11 wide and a line of 3, the outline's path is inset 1.5 and 8 wide, so the
        // stroke's outer edge meets the box.
        XoGContextBeginPath(context);
        switch (tool) {
        case kXoPaintToolLine:
        case kXoPaintToolPolygon:
            XoGContextAddLine(context, start.x + 0.5f, start.y + 0.5f, end.x + 0.5f, end.y + 0.5f);
            break;
        case kXoPaintToolRectangle:
            XoGContextAddRectangle(context, x + inset, y + inset, w - 2 * inset, h - 2 * inset);
            break;
        case kXoPaintToolRoundRectangle:
            XoGContextAddRoundedRectangle(context, x + inset, y + inset, w - 2 * inset, h - 2 * inset,
                                          float(Xoroundheight) / 2, float(Xoroundheight) / 2);
            break;
        case kXoPaintToolOval: {
            float rx = w / 2 - inset, ry = h / 2 - inset;
            // Only a non-zero multiple of 360 is a whole ellipse; other arcs are sectors, with the
            // angles counted the other way round: start 0 and arc 90 run from 270 to 360.
            if (Xoarcangle != 0 && Xoarcangle % 360 == 0)
                XoGContextAddEllipse(context, x + w / 2, y + h / 2, rx, ry, 0);
            else
                XoGContextAddSector(context, x + w / 2, y + h / 2, rx, ry, 0,
                                    float(360 - Xostartangle - Xoarcangle), float(360 - Xostartangle));
            break;
        }
        case kXoPaintToolRegularPolygon: {
            // The half-pixel shift goes into a copy, since a filled and outlined polygon passes
            // here twice and would otherwise be moved twice.
            std::vector<XoGPoint> moved(vertices);
            for (XoGPoint& p : moved) {
                p.x += 0.5f;
                p.y += 0.5f;
            }
            XoGContextAddPolygon(context, moved.data(), uint32_t(moved.size()));
            break;
        }
        default:
            break;
        }
    };
    if (fill) {
        XoPaintSource paint;
        XoPaintMakeFill(m_owner, paint);
        // Drawing with a transparent paint in source-over would change nothing; the clear mode
        // cuts the shape out of the picture instead. The mode is set back afterwards so that the
        // outline is not cut out as well.
        if (paint.transparent) XoGContextSetBlendMode(context, kXoGBlendModeClear);
        paint.apply(context, false);
        add_path(tool == kXoPaintToolRegularPolygon ? 0.0f : 0.0f);
        XoGContextFill(context);
        XoGContextSetBlendMode(context, kXoGBlendModeSourceOver);
    }
    if (stroke) {
        XoPaintSource paint;
        XoPaintMakeStroke(m_owner, paint);
        if (paint.transparent) XoGContextSetBlendMode(context, kXoGBlendModeClear);
        StrokeSettings(context);
        paint.apply(context, true);
        // Insetting by half the line would turn such a box inside out: a width of 3 with a line of
        // 5 leaves -2.
        bool too_small = tool != kXoPaintToolLine && tool != kXoPaintToolPolygon &&
                         tool != kXoPaintToolRegularPolygon && (w <= lw || h <= lw);
        if (too_small) {
            // An outline wider than the shape is the shape filled.
            paint.apply(context, false);
            add_path(0);
            XoGContextFill(context);
        } else {
            add_path(lw / 2);
            XoGContextStroke(context);
        }
    }
    XoGContextRelease(context);
}

void XoMutableImageRep::finishPoints(uint32_t tool) {
    (void)tool;
    XoPaintState& state = XoPaintStateGet();
    if (!state.points.empty()) {
        XoGContext* context = ContextOver(m_bitmap);
        if (context != nullptr) {
            std::vector<XoGPoint> points;
            for (XoPoint p : state.points) {
                XoPoint r = relative(p);
                points.push_back(XoGPoint{r.x + 0.5f, r.y + 0.5f});
            }
            auto add_path = [&](bool close) {
                XoGContextBeginPath(context);
                XoGContextMoveTo(context, points[0].x, points[0].y);
                for (size_t i = 1; i < points.size(); i++)
                    XoGContextLineTo(context, points[i].x, points[i].y);
                // A single click has no second point, so the path gets a segment of no length to
                // be stroked.
                if (points.size() == 1) XoGContextLineTo(context, points[0].x, points[0].y);
                if (close) XoGContextCloseSubpath(context);
            };
            // Two points enclose no area. The outline is closed only along with a fill; unfilled,
            // it stays open unless the first point was clicked again and so added at the end.
            bool fill = Xofilled && points.size() > 2;
            if (fill) {
                XoPaintSource paint;
                XoPaintMakeFill(m_owner, paint);
                if (paint.transparent) XoGContextSetBlendMode(context, kXoGBlendModeClear);
                paint.apply(context, false);
                add_path(true);
                XoGContextFill(context);
                XoGContextSetBlendMode(context, kXoGBlendModeSourceOver);
            }
            XoPaintSource paint;
            XoPaintMakeStroke(m_owner, paint);
            if (paint.transparent) XoGContextSetBlendMode(context, kXoGBlendModeClear);
            StrokeSettings(context);
            paint.apply(context, true);
            add_path(fill);
            XoGContextStroke(context);
            XoGContextRelease(context);
            XoImageBitmapCheckTransparency(m_bitmap);
        }
    }
    // The points are shared paint state, so they are emptied even when no context could be made,
    // and none are left for a later action.
    state.points.clear();
    // The fill and the closing side can reach beyond the areas redrawn during the drag, so the
    // whole image is redrawn.
    redrawAll();
}
