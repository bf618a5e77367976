// The select tool of an image being edited: the selection rectangle drawn with the mouse, lifted
// into a floating bitmap and moved (Control leaves a copy behind), dropped back into the
// picture, cleared, pasted into, rotated and flipped.
#include "images/mutable_image_rep.h"

#include "exec/interface_settings.h"
#include "graphics/object_geometry.h"
#include "images/image.h"
#include "images/image_transforms.h"
#include "images/paint_support.h"
#include "objects/input_state.h"
#include "objects/undo_list.h"
#include "rendering/drawing_context.h"

#include <algorithm>

namespace {

// The image holding the selection.
XoObjectHandle s_selection_image;
// One selection exists across all images, and this names the representation that has it. The
// pointer is raw, so selectDown uses it for another image only while s_selection_image is still
// valid. Hold sets the two together.
XoMutableImageRep* s_selection_rep = nullptr;

XoPoint Snap(XoPoint point) {
    return XoPoint{int16_t(XoGridSnap(point.x, Xogrid, Xogridsize)),
                   int16_t(XoGridSnap(point.y, Xogrid, Xogridsize))};
}

// Rounds down for negative values too, where plain division would round towards zero: -3 gives -2,
// not -1.
int32_t FloorHalf(int32_t value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}

// The right and bottom edges are outside: a width of 10 at x = 5 covers 5 to 14.
bool Inside(const XoRectangle& rect, XoPoint p) {
    return p.x >= rect.x && p.y >= rect.y && p.x < rect.x + rect.width && p.y < rect.y + rect.height;
}

// The image holding the selection; its outline starts marching.
void Hold(XoMutableImageRep* rep, XoImage* owner) {
    s_selection_rep = rep;
    if (owner != nullptr) {
        s_selection_image.assign(owner);
        owner->scheduleMarch();
    } else {
        s_selection_image.clear();
    }
}

} // namespace

XoImage* XoPaintSelectionImage() {
    return static_cast<XoImage*>(s_selection_image.get());
}

bool XoMutableImageRep::selectRect(const XoRectangle& rect) {
    // Must come before m_selection changes, since dropSelection puts the floating pixels back at
    // the old rectangle.
    if (hasSelection()) dropSelection();
    m_selection = XoPaintClip(rect, m_bitmap->width, m_bitmap->height);
    if (XoPaintIsEmpty(m_selection)) return false;
    m_state |= kXoPaintStateSelection;
    Hold(this, m_owner);
    // The pixels are lifted at once and the area under them is cleared, so the selection floats
    // from the start. A selection drawn with the mouse is lifted only when it is first moved.
    if (!liftSelection(true)) return false;
    redraw(m_selection);
    return true;
}

// Makes m_floating a fresh copy of the selected pixels, taken from the floating bitmap if there is
// one and else from the picture. On failure nothing has changed yet.
bool XoMutableImageRep::liftSelection(bool clear_source) {
    XoImageBitmap* lifted = nullptr;
    bool made = isFloating() ? XoImageBitmapCopy(m_floating, lifted)
                             : XoImageBitmapCopyRect(m_bitmap, m_selection, lifted);
    if (!made) return false;
    XoImageBitmapCheckTransparency(lifted);
    // Clearing has to happen before m_floating and its flag are replaced. Later, clearSelection
    // would see a floating selection and wipe the copy just lifted instead of the source.
    if (clear_source) clearSelection();
    XoImageBitmapDestroy(m_floating);
    m_floating = lifted;
    m_state |= kXoPaintStateFloating;
    return true;
}

// Empties the floating bitmap if there is one and leaves the picture under it alone; otherwise it
// empties the selected part of the picture. The selection itself stays.
void XoMutableImageRep::clearSelection() {
    if (isFloating()) {
        XoImageBitmapClear(m_floating);
        m_floating->has_transparency = true;
    } else {
        XoRectangle rect = XoPaintClip(m_selection, m_bitmap->width, m_bitmap->height);
        if (!XoPaintIsEmpty(rect)) XoImageBitmapClearRect(m_bitmap, rect);
        XoImageBitmapCheckTransparency(m_bitmap);
    }
    redraw(m_selection);
}

// Merges the floating pixels into the picture and ends the selection. m_selection keeps its value,
// which the redraw below still needs. A selection that was never lifted leaves the picture
// unchanged and not marked as modified.
void XoMutableImageRep::dropSelection() {
    if (isFloating() && m_floating != nullptr) {
        XoImageBitmapCompositeOver(m_bitmap, m_floating, m_selection.x, m_selection.y);
        m_state |= kXoPaintStateModified;
    }
    XoImageBitmapDestroy(m_floating);
    m_floating = nullptr;
    m_state &= ~(kXoPaintStateSelection | kXoPaintStateFloating | kXoPaintStateMoving);
    // Another image may hold the selection by now, and its claim must not be cleared.
    if (s_selection_rep == this) Hold(nullptr, nullptr);
    // The extra pixel on each side repaints the area where the outline was drawn.
    redraw(XoPaintGrow(m_selection, 1));
    XoPaintStateGet().return_tool = 0;
}

// With copy set, the pixels remain in the picture. A selection still in the picture is lifted
// without clearing its source; one already floating is stamped into the picture before it moves
// on.
void XoMutableImageRep::startMoving(bool copy) {
    m_state |= kXoPaintStateMoving;
    if (!isFloating()) {
        liftSelection(!copy);
    } else if (copy && m_floating != nullptr) {
        // A copy stays behind where the selection was.
        XoImageBitmapCompositeOver(m_bitmap, m_floating, m_selection.x, m_selection.y);
    }
}

// A press inside the selection starts a move. A press outside it drops the selection, then either
// goes back to the tool that was in use before a paste or starts a new selection at the pointer.
void XoMutableImageRep::selectDown(int16_t x, int16_t y) {
    XoPaintState& state = XoPaintStateGet();
    if (s_selection_rep != nullptr && s_selection_rep != this && s_selection_image.isValid())
        s_selection_rep->dropSelection();
    XoPoint mouse{x, y};
    if (hasSelection()) {
        if (Inside(m_selection, relative(mouse))) {
            m_mouse = Snap(mouse);
            m_previous = m_mouse;
            m_state |= kXoPaintStateDragging;
            startMoving((Xomodifierstate & kXoEventModifierControl) != 0);
            return;
        }
        if (state.return_tool != 0) {
            // Read before dropSelection, which resets return_tool to 0.
            Xocurrenttool = state.return_tool;
            dropSelection();
            return;
        }
        dropSelection();
    }
    m_mouse = Snap(mouse);
    m_previous = m_mouse;
    XoPoint at = relative(m_mouse);
    // Starts at one pixel, so a click without a drag stays below the minimum size in selectEnd and
    // leaves no selection.
    m_selection = XoRectangle{at.x, at.y, 1, 1};
    m_state |= kXoPaintStateSelection | kXoPaintStateDragging;
    Hold(this, m_owner);
}

// m_previous has two roles. During a move it is the last pointer position and follows the mouse;
// while a rectangle is drawn it is the fixed corner set by selectDown and must not change.
void XoMutableImageRep::selectMove(int16_t x, int16_t y) {
    XoRectangle old_rect = m_selection;
    if ((m_state & kXoPaintStateMoving) != 0) {
        int32_t nx = m_selection.x + (x - m_previous.x), ny = m_selection.y + (y - m_previous.y);
        // The inner max keeps the upper limit from falling below 0 when the selection is wider
        // than the picture, as std::clamp needs ordered limits. Such a selection stays at 0.
        int32_t px =
            std::clamp<int32_t>(nx, 0, std::max<int32_t>(0, int32_t(m_bitmap->width) - m_selection.width));
        int32_t py =
            std::clamp<int32_t>(ny, 0, std::max<int32_t>(0, int32_t(m_bitmap->height) - m_selection.height));
        m_selection.x = int16_t(px);
        m_selection.y = int16_t(py);
        // The selection stays under the same point of the pointer.
        m_previous = XoPoint{int16_t(x - (nx - px)), int16_t(y - (ny - py))};
    } else {
        XoPoint start = m_previous, end = Snap(XoPoint{x, y});
        if ((Xomodifierstate & kXoEventModifierShift) != 0) {
            int32_t dx = end.x - start.x, dy = end.y - start.y;
            // Shift makes a square from the shorter side and keeps each direction: 40 across and
            // 25 up becomes 25 across and 25 up.
            int32_t extent = std::min(std::abs(dx), std::abs(dy));
            end = XoPoint{int16_t(start.x + (dx < 0 ? -extent : extent)),
                          int16_t(start.y + (dy < 0 ? -extent : extent))};
        }
        // The pressed point becomes the centre: pressed at 100 and dragged to 130, the span runs
        // from 70 to 130.
        if (Xocentered) start = XoPoint{int16_t(2 * start.x - end.x), int16_t(2 * start.y - end.y)};
        m_selection =
            XoPaintClip(XoPaintSpan(relative(start), relative(end)), m_bitmap->width, m_bitmap->height);
    }
    // Both rectangles are redrawn, or the old outline would remain where the selection has left.
    redraw(XoPaintGrow(XoPaintUnion(old_rect, m_selection), 1));
}

// After a move the pixels keep floating, so they can be moved again without damage to the picture.
// After drawing, a leftover floating bitmap is discarded and the new selection is only an outline.
void XoMutableImageRep::selectEnd() {
    if ((m_state & kXoPaintStateMoving) != 0) {
        m_state &= ~kXoPaintStateMoving;
    } else {
        XoImageBitmapDestroy(m_floating);
        m_floating = nullptr;
        m_state &= ~kXoPaintStateFloating;
    }
    // A selection under 3 pixels in either direction is dropped, and its floating pixels, if it
    // has them, go back into the picture.
    if (m_selection.width < 3 || m_selection.height < 3) dropSelection();
}

// Puts a copy of the bitmap into a floating selection and switches x_tool to the select tool. The
// former tool is noted in return_tool, and selectDown returns to it on a press outside the pasted
// part.
bool XoMutableImageRep::paste(const XoImageBitmap* bitmap, uint32_t& x_tool) {
    XoPaintState& state = XoPaintStateGet();
    if (x_tool != kXoPaintToolSelect) {
        state.return_tool = x_tool;
        x_tool = kXoPaintToolSelect;
    }
    // Kept aside because dropSelection sets return_tool to 0; it is written back below.
    uint32_t return_tool = state.return_tool;
    XoRectangle reference{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)};
    if (hasSelection()) {
        reference = m_selection;
        dropSelection();
    }
    state.return_tool = return_tool;
    XoImageBitmap* copy = nullptr;
    if (!XoImageBitmapCopy(bitmap, copy)) return false;
    XoImageBitmapDestroy(m_floating);
    m_floating = copy;
    // Centred on the old selection, or on the whole picture if there was none. A bitmap 50 wide in
    // a picture 100 wide lands at 25; one 103 wide lands at -2 and hangs over both sides.
    m_selection =
        XoRectangle{int16_t(reference.x + FloorHalf(int32_t(reference.width) - int32_t(bitmap->width))),
                    int16_t(reference.y + FloorHalf(int32_t(reference.height) - int32_t(bitmap->height))),
                    uint16_t(bitmap->width), uint16_t(bitmap->height)};
    m_state |= kXoPaintStateSelection | kXoPaintStateFloating;
    Hold(this, m_owner);
    redrawAll();
    return true;
}

// Turns the selection, or the whole picture if nothing is selected, in which case the picture is
// marked as selected for the duration. A part that floats or is locked in place is fitted inside
// the present picture size; a whole picture that isn't locked changes size instead.
bool XoMutableImageRep::rotate(int32_t degrees, bool good, bool location_locked) {
    bool had_selection = hasSelection();
    if (!had_selection) {
        m_selection = XoRectangle{0, 0, uint16_t(m_bitmap->width), uint16_t(m_bitmap->height)};
        m_state |= kXoPaintStateSelection;
    }
    bool floating_before = isFloating() && had_selection;
    XoImageBitmap* source = nullptr;
    if (isFloating()) {
        if (!XoImageBitmapCopy(m_floating, source)) return false;
        // The old pixels go once they are copied, or they would show around the turned shape.
        XoImageBitmapClear(m_floating);
    } else {
        if (!XoImageBitmapCopyRect(m_bitmap, m_selection, source)) return false;
        XoImageBitmapClearRect(m_bitmap, XoPaintClip(m_selection, m_bitmap->width, m_bitmap->height));
    }
    XoImageBitmap* turned = nullptr;
    bool ok = XoImageBitmapRotate(source, degrees, good, 0, turned);
    XoImageBitmapDestroy(source);
    if (!ok) return false;
    XoImageBitmapCheckTransparency(turned);
    // Cuts off the fully transparent margins that a slanted turn adds. The transparency check
    // before it matters, because the bounds search trusts that flag.
    XoRectangle bounds = XoImageBitmapGetOpaqueBounds(turned, 0);
    if (XoPaintIsEmpty(bounds)) {
        XoImageBitmapDestroy(turned);
        redrawAll();
        return true;
    }
    int32_t w = bounds.width, h = bounds.height;
    int32_t image_w = int32_t(m_bitmap->width), image_h = int32_t(m_bitmap->height);
    if (location_locked || floating_before) {
        // Keeps the centre: a part 40 wide that becomes 56 wide moves 8 to the left. The limits
        // below then pull it back inside the picture.
        int32_t x = m_selection.x + (m_selection.width - w) / 2,
                y = m_selection.y + (m_selection.height - h) / 2;
        int32_t nw = std::min(w, image_w), nh = std::min(h, image_h);
        x = std::max(0, std::min(x, image_w - nw));
        y = std::max(0, std::min(y, image_h - nh));
        // A part larger than the image is taken from its middle.
        bounds.x = int16_t(bounds.x + (w - nw) / 2);
        bounds.y = int16_t(bounds.y + (h - nh) / 2);
        bounds.width = uint16_t(nw);
        bounds.height = uint16_t(nh);
        m_selection = XoRectangle{int16_t(x), int16_t(y), uint16_t(nw), uint16_t(nh)};
    } else {
        // The image takes the rotated picture's size about its centre.
        int32_t dx = (int32_t(m_selection.width) - w) / 2, dy = (int32_t(m_selection.height) - h) / 2;
        if (w != image_w || h != image_h) {
            XoImageBitmap* picture = nullptr;
            if (!XoImageBitmapCreate(uint32_t(w), uint32_t(h), picture)) {
                XoImageBitmapDestroy(turned);
                return false;
            }
            XoImageBitmapClear(picture);
            replaceBitmap(picture);
            beginUndoableAction();
        }
        m_selection = XoRectangle{0, 0, uint16_t(w), uint16_t(h)};
        m_origin = XoPoint{int16_t(m_origin.x + dx), int16_t(m_origin.y + dy)};
        if (m_owner != nullptr) {
            XoRectangle rect = m_owner->getRect();
            m_owner->setOrigin(int16_t(rect.x + dx), int16_t(rect.y + dy), uint16_t(w), uint16_t(h));
        }
    }
    if (isFloating()) {
        XoImageBitmap* target = nullptr;
        if (!XoImageBitmapCreate(m_selection.width, m_selection.height, target)) {
            XoImageBitmapDestroy(turned);
            return false;
        }
        XoImageBitmapClear(target);
        XoImageBitmapCopyPixels(turned, target, bounds.x, bounds.y, 0, 0, bounds.width, bounds.height);
        XoImageBitmapCheckTransparency(target);
        XoImageBitmapDestroy(m_floating);
        m_floating = target;
    } else {
        XoImageBitmapCopyPixels(turned, m_bitmap, bounds.x, bounds.y, m_selection.x, m_selection.y,
                                bounds.width, bounds.height);
        XoImageBitmapCheckTransparency(m_bitmap);
    }
    XoImageBitmapDestroy(turned);
    if (!had_selection) m_state &= ~(kXoPaintStateSelection | kXoPaintStateFloating);
    m_state |= kXoPaintStateModified;
    redrawAll();
    return true;
}

// The rectangle keeps its size and place, so only pixels change.
void XoMutableImageRep::flip(bool horizontal) {
    if (isFloating() && m_floating != nullptr)
        XoImageBitmapFlipRect(m_floating,
                              XoRectangle{0, 0, uint16_t(m_floating->width), uint16_t(m_floating->height)},
                              horizontal);
    else
        XoImageBitmapFlipRect(m_bitmap, m_selection, horizontal);
    m_state |= kXoPaintStateModified;
    redrawAll();
}

// Gives the caller a new bitmap: the floating pixels if there are some, else the selected part,
// else the whole picture.
bool XoMutableImageRep::copySelectionBitmap(XoImageBitmap*& r_bitmap) const {
    if (!hasSelection()) return XoImageBitmapCopy(m_bitmap, r_bitmap);
    if (isFloating() && m_floating != nullptr) return XoImageBitmapCopy(m_floating, r_bitmap);
    return XoImageBitmapCopyRect(m_bitmap, m_selection, r_bitmap);
}

// The image shares its pixels with m_floating, so it must be released before that bitmap is
// changed or destroyed. The result is null if nothing floats.
XoGImage* XoMutableImageRep::createFloatingImage() const {
    if (!isFloating() || m_floating == nullptr) return nullptr;
    XoGRaster raster = XoImageBitmapToRaster(m_floating, true);
    // Only the label changes, not the pixels. XoImageBitmapCompositeOver likewise treats the
    // colours as already multiplied by alpha, so the preview matches the later drop.
    if (raster.format == kXoGRasterFormatUnpremultiplied) raster.format = kXoGRasterFormatPremultiplied;
    XoGImage* image = nullptr;
    if (!XoGImageCreateWithRasterNoCopy(raster, image)) return nullptr;
    return image;
}

uint8_t Xopaintdashphase = 0;

// Draws the floating pixels and the outline on top of the picture without touching its bitmap,
// which changes only when the selection is dropped.
void XoPaintDrawOverlay(XoContext* context, XoMutableImageRep* rep) {
    XoPoint origin = rep->getOrigin();
    XoRectangle rect = rep->getSelectionRect();
    rect.x = int16_t(rect.x + origin.x);
    rect.y = int16_t(rect.y + origin.y);
    if (XoGImage* image = rep->createFloatingImage()) {
        XoImageDescriptor descriptor;
        descriptor.image = image;
        context->drawImage(descriptor, 0, 0, rect.width, rect.height, rect.x, rect.y);
        XoGImageRelease(image);
    }
    if (XoPaintScriptedDrag()) return;
    static const uint8_t kDashes[2] = {4, 4};
    context->setLineAttributes(0, kXoLineStyleDashed, kXoCapButt, kXoJoinMiter);
    context->setForeground(context->getBlack());
    context->setBackground(context->getWhite());
    context->setDashes(Xopaintdashphase, kDashes, 2);
    context->drawRect(rect, true);
    // The line style and background are set back so that later drawing in this context isn't
    // dashed.
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
    context->setBackground(context->getBackgroundColor());
}
