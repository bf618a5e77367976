// The magnifier of an image being edited: the stack "Magnify" shows the marquee (an area of the
// image) enlarged by the factor in its magnify control, every image pixel a square of factor ×
// factor screen pixels; the mouse there paints into the image as if it were on the image. The
// marquee is framed on the image by eight rings in two contrast colours that march with the
// dash phase.
#include "images/image.h"

#include "foundation/values/name.h"
#include "graphics/image.h"
#include "images/image_transforms.h"
#include "images/mutable_image_rep.h"
#include "objects/input_state.h"
#include "rendering/drawing_context.h"
#include "rendering/redraw.h"
#include "stacks/stack.h"

#include <algorithm>

namespace {

// Keeps one image at a time under magnification, with the factor, the marquee and the dash phase
// in file-wide state. openMagnifier sizes and shows the stack, beginMagnifying records the image
// and places the marquee, and closeMagnifier clears the record. While an image is recorded,
// drawMarquee frames the area on it, drawMagnified paints the enlarged pixels into a control, and
// redrawMagnified turns a changed part of the image into a dirty part of the stack. The mouse
// methods pass positions on to the editable representation; a press uses the position stored by
// the last move.
XoObjectHandle s_magnified;
uint16_t s_factor = 8;
// In image pixels from the image's own top left corner, not enlarged; drawing and mouse code add
// m_rect.x and m_rect.y to reach the image's surroundings.
XoRectangle s_marquee = {0, 0, 0, 0};
uint8_t s_phase = 0;

XoStack* MagnifyStackOf(XoImage* image) {
    XoObjectHandle stack_handle;
    image->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    return stack != nullptr ? stack->findStackByName(XoNAME("Magnify")) : nullptr;
}

} // namespace

// The cast holds because beginMagnifying is the one place that assigns the handle, and it assigns
// an image. Null when nothing is magnified.
XoImage* XoImageMagnified() {
    return static_cast<XoImage*>(s_magnified.get());
}

uint16_t XoImageMagnifyFactor() {
    return s_factor;
}

XoRectangle XoImageMagnifyMarquee() {
    return s_marquee;
}

void XoImage::openMagnifier(XoPoint point) {
    XoStack* stack = MagnifyStackOf(this);
    if (stack == nullptr) return;
    // At most 32 image pixels are shown each way: at factor 8 a 100 pixel wide image gives 256, a
    // 20 pixel wide one 160.
    uint16_t width = uint16_t(std::min<int32_t>(m_rect.width, 32) * s_factor);
    uint16_t height = uint16_t(std::min<int32_t>(m_rect.height, 32) * s_factor);
    beginMagnifying(point, width, height);
    XoRectangle rect = stack->getRect();
    rect.width = width;
    rect.height = height;
    // Opening or resizing the stack may outlast the image, so the handle is tested before the
    // image is touched again.
    XoObjectHandle self(this);
    if (!stack->isOpen())
        stack->openRect(rect, 4, nullptr, 0, 0);
    else
        stack->setRect(rect);
    if (self.isValid()) redrawIfOpen();
}

void XoImage::beginMagnifying(XoPoint point, uint16_t width, uint16_t height) {
    if (XoImage* previous = XoImageMagnified(); previous != nullptr && previous != this) {
        // Cleared before the redraw, since drawMarquee tests the handle: the previous image then
        // draws without its rings.
        s_magnified.clear();
        previous->redrawIfOpen();
    }
    s_magnified.assign(this);
    int32_t mw = std::min<int32_t>(width / s_factor, m_rect.width);
    int32_t mh = std::min<int32_t>(height / s_factor, m_rect.height);
    // The marquee is centred on the point and pushed back inside the image. With width 100 and mw
    // 32, x = 10 gives -6 and so 0, while x = 90 gives 74 and so 68.
    int32_t left = std::clamp<int32_t>(point.x - mw / 2, 0, std::max<int32_t>(0, m_rect.width - mw));
    int32_t top = std::clamp<int32_t>(point.y - mh / 2, 0, std::max<int32_t>(0, m_rect.height - mh));
    s_marquee = XoRectangle{int16_t(left), int16_t(top), uint16_t(mw), uint16_t(mh)};
}

void XoImage::closeMagnifier(bool close_stack) {
    if (!s_magnified.refersTo(this)) return;
    // The handle goes first so that the redraw leaves out the rings and a repeated call returns at
    // the test above.
    s_magnified.clear();
    redrawIfOpen();
    if (close_stack)
        if (XoStack* stack = MagnifyStackOf(this); stack != nullptr && stack->isOpen()) stack->close();
}

void XoImage::drawMarquee(XoContext* context) {
    if (!s_magnified.refersTo(this)) return;
    XoRectangle frame{int16_t(s_marquee.x + m_rect.x), int16_t(s_marquee.y + m_rect.y), s_marquee.width,
                      s_marquee.height};
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
    // Ring k lies k pixels outside the frame, so the marquee's own pixels stay uncovered.
    for (int32_t k = 8; k >= 1; k--) {
        XoRectangle ring{int16_t(frame.x - k), int16_t(frame.y - k), uint16_t(frame.width + 2 * k),
                         uint16_t(frame.height + 2 * k)};
        // Two neighbouring rings share a colour. At phase 0 rings 1 and 2 are black, 3 and 4
        // white; at phase 1 ring 2 has turned white, so the bands move inwards. The pattern
        // repeats every four phases.
        context->setForeground(((k + s_phase - 1) & 2) != 0 ? context->getWhite() : context->getBlack());
        context->drawRect(ring, true);
    }
}

void XoImage::redrawMagnified(const XoRectangle& rect) {
    if (!s_magnified.refersTo(this)) return;
    // The rectangle is cut to the marquee in marquee pixels, then enlarged. With the image at x =
    // 100, the marquee at 10 and a change from 105 to 115, left is 0 and right 5, which is 40
    // screen pixels at factor 8.
    int32_t left = std::max<int32_t>(rect.x - m_rect.x - s_marquee.x, 0);
    int32_t top = std::max<int32_t>(rect.y - m_rect.y - s_marquee.y, 0);
    int32_t right = std::min<int32_t>(rect.x + rect.width - m_rect.x - s_marquee.x, s_marquee.width);
    int32_t bottom = std::min<int32_t>(rect.y + rect.height - m_rect.y - s_marquee.y, s_marquee.height);
    if (right <= left || bottom <= top) return;
    XoObject* stack_object = nullptr;
    XoStack* stack = MagnifyStackOf(this);
    stack_object = stack;
    if (stack_object == nullptr || !stack->isOpen()) return;
    XoRedrawDirtyStackRect(stack_object, XoRectangle{int16_t(left * s_factor), int16_t(top * s_factor),
                                                     uint16_t((right - left) * s_factor),
                                                     uint16_t((bottom - top) * s_factor)});
}

void XoImage::drawMagnified(XoContext* context, const XoRectangle& dirty, const XoRectangle& control) {
    (void)dirty;
    if (!s_magnified.refersTo(this) || s_marquee.width == 0 || s_marquee.height == 0) return;
    // The marquee's pixels as they show: the editable picture with its floating selection, or the
    // stored picture at the rectangle's size.
    XoImageBitmap* area = nullptr;
    if (XoMutableImageRep* rep = getEditableRep()) {
        XoImageBitmap* whole = nullptr;
        // Work goes on in a copy, so laying the floating selection over it leaves the edited
        // picture untouched.
        if (!XoImageBitmapCopy(rep->getBitmap(), whole)) return;
        if (rep->isFloating() && rep->getFloatingBitmap() != nullptr) {
            XoRectangle at = rep->getSelectionRect();
            XoImageBitmapCompositeOver(whole, rep->getFloatingBitmap(), at.x, at.y);
        }
        bool ok = XoImageBitmapCopyRect(whole, s_marquee, area);
        XoImageBitmapDestroy(whole);
        if (!ok) return;
    } else {
        XoImageBitmap* whole = nullptr;
        if (!copyBitmap(whole)) return;
        // Both branches must end premultiplied, because the enlarged bitmap is handed over below
        // as premultiplied.
        XoImageBitmapPremultiply(whole);
        bool ok = XoImageBitmapCopyRect(whole, s_marquee, area);
        XoImageBitmapDestroy(whole);
        if (!ok) return;
    }
    uint32_t f = s_factor;
    XoImageBitmap* big = nullptr;
    if (!XoImageBitmapCreate(area->width * f, area->height * f, big)) {
        XoImageBitmapDestroy(area);
        return;
    }
    // One screen row is filled per image row and then copied factor - 1 times. At factor 8 the
    // pixel at (2, 1) covers columns 16 to 23 of rows 8 to 15.
    for (uint32_t y = 0; y < area->height; y++) {
        const uint32_t* row = XoImageBitmapRow(area, y);
        uint32_t* first = XoImageBitmapRow(big, y * f);
        for (uint32_t x = 0; x < area->width; x++)
            std::fill(first + x * f, first + (x + 1) * f, row[x]);
        for (uint32_t copy = 1; copy < f; copy++)
            std::copy(first, first + big->width, XoImageBitmapRow(big, y * f + copy));
    }
    // Enlarging repeats pixels without blending, so the area's transparency flags hold for the big
    // bitmap too.
    big->has_transparency = area->has_transparency;
    big->has_partial_alpha = area->has_partial_alpha;
    XoImageBitmapDestroy(area);
    XoGImage* image = nullptr;
    if (XoImageBitmapTakeAsGImage(big, true, image)) {
        XoImageDescriptor descriptor;
        descriptor.image = image;
        context->drawImage(descriptor, 0, 0, uint16_t(XoGImageGetWidth(image)),
                           uint16_t(XoGImageGetHeight(image)), control.x, control.y);
        XoGImageRelease(image);
    } else {
        // The bitmap is still owned here only when the take failed; otherwise releasing the image
        // is enough.
        XoImageBitmapDestroy(big);
    }
}

bool XoImage::magnifiedMouseMove(int16_t x, int16_t y) {
    int16_t ix = int16_t(x / s_factor + m_rect.x + s_marquee.x),
            iy = int16_t(y / s_factor + m_rect.y + s_marquee.y);
    // Stored even without an editable representation, because magnifiedMouseDown may create one
    // and needs the position.
    m_mouse_x = ix;
    m_mouse_y = iy;
    XoMutableImageRep* rep = getEditableRep();
    return rep != nullptr && rep->mouseMove(getActingTool(), ix, iy);
}

bool XoImage::magnifiedMouseDown(uint16_t button) {
    if (hasState(kXoObjectStatePressed)) return false;
    if ((Xomodifierstate & kXoEventModifierControl) != 0) {
        closeMagnifier(true);
        return false;
    }
    uint32_t tool = getActingTool();
    if (!makeEditable()) return false;
    XoMutableImageRep* rep = getEditableRep();
    // makeEditable may just have made this representation, so it is told the position before the
    // press.
    rep->mouseMove(tool, m_mouse_x, m_mouse_y);
    bool taken = rep->mouseDown(tool, button);
    if (taken) setState(true, kXoObjectStatePressed);
    return taken;
}

bool XoImage::magnifiedMouseUp(uint16_t button) {
    // Cleared whatever follows, or magnifiedMouseDown would refuse the next press.
    setState(false, kXoObjectStatePressed);
    XoMutableImageRep* rep = getEditableRep();
    return rep != nullptr && rep->mouseUp(getActingTool(), button);
}

bool XoImage::magnifiedDoubleDown(uint16_t button) {
    XoMutableImageRep* rep = getEditableRep();
    return rep != nullptr && rep->doubleDown(getActingTool(), button);
}

bool XoImage::magnifiedDoubleUp(uint16_t button) {
    XoMutableImageRep* rep = getEditableRep();
    return rep != nullptr && rep->doubleUp(getActingTool(), button);
}
