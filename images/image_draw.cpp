// Drawing an image through the engine drawing context: the current frame at the density the
// device needs, scaled from the picture's natural size to the rectangle, with the image's ink,
// opacity, resize quality and centre rectangle, inside a layer when a border or the focus border
// is drawn over it; centred and gravity placement for icons; a stippled placeholder for a file
// that gave no picture; the first frame of an animation is scheduled by the draw that shows it;
// the current frame read back turned by the angle; the picture as a pattern.
#include "images/image.h"

#include "foundation/values/error.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "images/formats/image_bitmap.h"
#include "images/formats/resample.h"
#include "images/image_pattern.h"
#include "images/mutable_image_rep.h"
#include "objects/object_drawing.h"
#include "rendering/drawing_context.h"
#include "rendering/object_painting.h"

#include <algorithm>
#include <cmath>

namespace {

// The image filter of a resize quality: normal, good, best.
uint32_t FilterOf(uint8_t quality) {
    // The index is the quality itself: 0 gives filter 0, 1 gives 2 and 2 gives 3.
    static const uint32_t kFilters[] = {0, 2, 3};
    // A quality above 2 is treated as 0, which keeps the index inside the table.
    return kFilters[quality > 2 ? 0 : quality];
}

// The overlap of two rectangles, worked out on their edges in 32 bits because x + width can pass
// the 16-bit range (32000 + 2000 is 34000). {0, 0, 10, 10} and {8, 4, 10, 10} give {8, 4, 2, 6}.
// Rectangles that only touch do not overlap.
XoRectangle Intersection(const XoRectangle& a, const XoRectangle& b) {
    int32_t left = std::max<int32_t>(a.x, b.x), top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    // Without this test a negative difference would wrap to a huge unsigned size. Callers
    // recognise the empty result by its zero width and height.
    if (right <= left || bottom <= top) return XoRectangle{int16_t(left), int16_t(top), 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// The focus border: the rectangle grown by its width, in the focus colour (one pixel in under
// the Macintosh look); nothing under the Windows 95 look or when it is hidden.
void DrawFocusBorder(XoContext* context, XoObject* object, const XoRectangle& rect) {
    if (Xolookandfeel == kXoLookAndFeelWindows95 ||
        (object->getExtraFlags() & kXoExtraFlagFocusBorderHidden) != 0)
        return;
    int32_t grow = kXoControlFocusBorderWidth - (Xolookandfeel == kXoLookAndFeelMacintosh ? 1 : 0);
    // The size grows by twice the offset so that all four sides move out equally: with a grow of
    // 3, a rectangle at 10 that is 20 wide becomes one at 7 that is 26 wide.
    XoRectangle around{int16_t(rect.x - grow), int16_t(rect.y - grow), uint16_t(rect.width + 2 * grow),
                       uint16_t(rect.height + 2 * grow)};
    XoContextSetObjectColour(context, object, 7);
    context->setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    for (const XoStroke& stroke : XoDrawBorderStrokes(around, kXoControlFocusBorderWidth)) {
        context->setLineAttributes(uint16_t(stroke.lineWidth), kXoLineStyleSolid, kXoCapButt, kXoJoinMiter);
        context->setMiterLimit(stroke.miterLimit);
        context->drawRect(stroke.rect, true);
    }
    // The loop leaves the last stroke's width and the miter join in the context, so the line
    // attributes are set to a zero width and a bevel join for whatever is drawn next.
    context->setLineAttributes(0, kXoLineStyleSolid, kXoCapButt, kXoJoinBevel);
}

} // namespace

// Paints in a fixed order, each step over the one before: picture, selection overlay, marquee,
// border, focus border. The dirty rectangle is in the same coordinates as m_rect. When isolated or
// sprite is set, the ink and opacity already in the context are left alone.
void XoImage::draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) {
    if (!isolated && !sprite) {
        context->setInk(m_ink);
        // Opacity is kept as a percentage and the context takes 0 to 255: 100 gives 255 and 50
        // gives 127, rounded down.
        context->setOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
    }
    bool border = hasFlag(kXoObjectFlagShowBorder) && m_border_width != 0;
    bool focused = hasState(kXoObjectStateFocused);
    // Lines drawn over the picture take the image's opacity with it, so they share a layer.
    bool layer = !isolated && (border || focused || hasFlag(kXoImageFlagDrawingFormat));
    // This begin is paired with the end at the bottom, so a return added between the two would
    // leave the layer open.
    if (layer) context->begin(false);
    // Only the part of the picture under the dirty rectangle is drawn. For an image at 100, 50 and
    // a dirty area at 120, 60 the source starts at 20, 10. Source and destination sizes are equal
    // here, so drawImage adds no scale of its own.
    XoRectangle area = Intersection(dirty, m_rect);
    if (area.width != 0 && area.height != 0)
        drawImage(context, int16_t(area.x - m_rect.x), int16_t(area.y - m_rect.y), area.width, area.height,
                  area.x, area.y, area.width, area.height);
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->hasSelection())
        XoPaintDrawOverlay(context, rep);
    if (XoImageMagnified() == this) drawMarquee(context);
    if (border) {
        if (hasFlag(kXoObjectFlagThreeD))
            XoContextDrawObject3DBorder(context, this, m_rect, 0, m_border_width);
        else
            XoContextDrawObjectBorder(context, this, m_rect, m_border_width);
    }
    if (focused) DrawFocusBorder(context, this, m_rect);
    if (layer) context->end();
}

// Draws the whole picture into any rectangle, scaling when the sizes differ. The border flag and
// some state bits are changed on the object only for the length of the call, and the context's ink
// and opacity are put back for the caller.
void XoImage::drawDecorationFree(XoContext* context, const XoRectangle& destination, bool highlight) {
    uint32_t flags = getFlags(), state = getState();
    setFlag(false, kXoObjectFlagShowBorder);
    setState(false, kXoObjectStateSelected | 0x4000 | 0x40000);
    if (highlight) setState(true, 0x80000);
    uint8_t ink = context->getInk(), opacity = context->getOpacity();
    context->setInk(m_ink);
    context->setOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
    drawImage(context, 0, 0, m_rect.width, m_rect.height, destination.x, destination.y, destination.width,
              destination.height);
    context->setInk(ink);
    context->setOpacity(opacity);
    setFlag((flags & kXoObjectFlagShowBorder) != 0, kXoObjectFlagShowBorder);
    // Every bit is cleared before the saved ones are set, because setting alone could not remove
    // the highlight bit added above.
    setState(false, ~0u);
    setState(true, state);
}

// The halves are rounded down: a 15-wide image centred on x 100 covers 93 to 107, and a 16-wide
// one covers 92 to 107, with the odd pixel on the left.
void XoImage::drawCentered(XoContext* context, int16_t x, int16_t y, bool highlight) {
    XoRectangle destination{int16_t(x - m_rect.width / 2), int16_t(y - m_rect.height / 2), m_rect.width,
                            m_rect.height};
    drawDecorationFree(context, destination, highlight);
}

// Codes 1 to 9 place the image at its own size: 5 is the top left corner, 3 the right edge centred
// vertically. Codes 10 to 12 keep the whole area as destination, so the picture is stretched to
// fill it. Any other code draws nothing, nor does an image with an empty rectangle, which would
// give drawImage a zero divisor.
void XoImage::drawWithGravity(XoContext* context, const XoRectangle& area, uint32_t gravity) {
    if (gravity < 1 || gravity > 12 || m_rect.width == 0 || m_rect.height == 0) return;
    int32_t width = m_rect.width, height = m_rect.height;
    // An image larger than the area gets offsets before its start and overhangs both sides: 30
    // wide in an area 10 wide at 0 is centred at 5 - 15 = -10.
    int32_t centre_x = area.x + area.width / 2 - width / 2, centre_y = area.y + area.height / 2 - height / 2;
    int32_t right = area.x + area.width - width, bottom = area.y + area.height - height;
    // Horizontal and vertical placement of codes 1 to 9: 0 start, 1 centred, 2 end.
    static const uint8_t kPlace[9][2] = {{0, 1}, {1, 0}, {2, 1}, {1, 2}, {0, 0},
                                         {2, 0}, {0, 2}, {2, 2}, {1, 1}};
    XoRectangle destination = area;
    if (gravity <= 9) {
        const uint8_t* place = kPlace[gravity - 1];
        destination.x = int16_t(place[0] == 0 ? area.x : place[0] == 1 ? centre_x : right);
        destination.y = int16_t(place[1] == 0 ? area.y : place[1] == 1 ? centre_y : bottom);
        destination.width = uint16_t(width);
        destination.height = uint16_t(height);
    }
    // Only the stretching codes can stop here, since the others have taken the image's non-zero
    // size.
    if (destination.width == 0 || destination.height == 0) return;
    drawDecorationFree(context, destination, false);
}

void XoImage::drawPlaceholder(XoContext* context, const XoRectangle& rect) {
    XoColor fore{0, 0, 0};
    uint32_t pixel = getEffectivePixel(0);
    // Multiplying by 257 repeats the byte in both halves of the 16-bit channel, so 0xFF becomes
    // 0xFFFF and 0x80 becomes 0x8080.
    fore = XoColor{uint16_t((pixel >> 16 & 0xFF) * 257), uint16_t((pixel >> 8 & 0xFF) * 257),
                   uint16_t((pixel & 0xFF) * 257)};
    context->setForeground(fore);
    context->setBackground(context->getGray());
    context->setFillStyle(3, nullptr, 0, 0);
    context->fillRect(rect, false);
    // The background and fill style go to fixed values, not to those found on entry, and the
    // foreground stays changed.
    context->setBackground(context->getBlack());
    context->setFillStyle(0, nullptr, 0, 0);
}

// The source rectangle is in the coordinates of the image's rectangle, not in picture pixels; the
// display transform links the two. If the destination size differs from the source size, sw and sh
// are divisors and must not be zero.
void XoImage::drawImage(XoContext* context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh, int16_t dx,
                        int16_t dy, uint16_t dw, uint16_t dh) {
    XoRectangle destination{dx, dy, dw, dh};
    if (m_rep == nullptr) {
        // An image that names a file but has no picture shows the placeholder; one with neither
        // draws nothing.
        if (m_file_name != nullptr && !XoStringIsEmpty(m_file_name)) drawPlaceholder(context, destination);
        return;
    }
    uint32_t width = 0, height = 0;
    if (!getNaturalSize(width, height) || width == 0 || height == 0) {
        drawPlaceholder(context, destination);
        return;
    }
    XoGAffineTransform transform;
    bool has_transform = getDisplayTransform(transform);
    // This has to come before the destination scale is added: it may replace the transform with
    // the identity because the returned pixels already fit the rectangle, and that would throw the
    // added scale away.
    XoImageRep* rep = getDrawingRep(transform, has_transform);
    if (dw != sw || dh != sh) {
        // The second argument of the concatenation acts first, so the picture is fitted to the
        // rectangle and then scaled to the destination: a 48-wide rectangle drawn 24 wide adds a
        // factor of 0.5.
        transform = XoGAffineTransformConcat(
            XoGAffineTransformMakeScale(float(dw) / float(sw), float(dh) / float(sh)), transform);
        has_transform = true;
    }
    // The density is how many device pixels a picture unit may cover, taken from the axis that
    // needs more. A picture shown at half size on a device with scale 2 needs 2 * 0.5 = 1.
    XoGAffineTransform device = XoGAffineTransformConcat(context->getDeviceTransform(), transform);
    float density =
        std::max(std::fabs(device.a) + std::fabs(device.c), std::fabs(device.b) + std::fabs(device.d));

    XoImageFrame frame{};
    if (!rep->lockFrame(uint32_t(m_current_frame), density, frame)) {
        // Errors from a picture that cannot be decoded are dropped in favour of the placeholder,
        // but a pending out-of-memory error is kept for the caller.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        drawPlaceholder(context, destination);
        return;
    }
    XoImageDescriptor descriptor;
    if (has_transform) {
        descriptor.flags |= XoImageDescriptor::kHasTransform;
        descriptor.transform = transform;
    }
    // The centre rectangle is stored as four edges, while the descriptor takes an origin and a
    // size.
    if (!m_center_rect.isNone()) {
        descriptor.flags |= XoImageDescriptor::kHasCentre;
        descriptor.centre = XoGRectangle{float(m_center_rect.left), float(m_center_rect.top),
                                         float(m_center_rect.right - m_center_rect.left),
                                         float(m_center_rect.bottom - m_center_rect.top)};
    }
    descriptor.filter = FilterOf(m_resize_quality);
    descriptor.image = frame.image;
    descriptor.xScale = frame.x_scale;
    descriptor.yScale = frame.y_scale;
    context->drawImage(descriptor, sx, sy, sw, sh, dx, dy);
    // The descriptor refers to the frame's image, so the frame stays locked until the drawing call
    // is over. It goes back to the rep that locked it, which may be the resampled one and not
    // m_rep.
    rep->unlockFrame(uint32_t(m_current_frame), frame);

    // The early returns above leave this state set, so an animation starts with the first draw
    // that really shows a frame. The pending test prevents a second schedule, and the state is
    // cleared for single-frame pictures too.
    if (hasState(kXoImageStateStartAnimation)) {
        if (!m_animation_pending && m_rep->getFrameCount() > 1) scheduleFrame();
        setState(false, kXoImageStateStartAnimation);
    }
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
}

// An area larger than one pixel, a selected image and an image without a picture are all tested by
// rectangle alone. Only a single point on an unselected picture goes on to the alpha test.
bool XoImage::hitTest(const XoRectangle& rect) {
    if (!isVisible(true)) return false;
    XoRectangle meets = Intersection(rect, m_rect);
    if (meets.width == 0 || meets.height == 0) return false;
    // A point hits only where the picture is not transparent.
    if (rect.width != 1 || rect.height != 1 || hasState(kXoObjectStateSelected) || m_rep == nullptr)
        return true;
    return isOpaqueAt(rect.x - m_rect.x, rect.y - m_rect.y);
}

bool XoImage::isOpaqueAt(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= m_rect.width || y >= m_rect.height) return false;
    if (m_rep == nullptr) return false;
    uint32_t width = 0, height = 0;
    XoImageFrame frame{};
    if (!getNaturalSize(width, height) || m_rect.width == 0 || m_rect.height == 0 ||
        !m_rep->lockFrame(uint32_t(m_current_frame), 1.0f, frame)) {
        // When the pixels cannot be read the point counts as opaque, so the image still answers to
        // the mouse over its whole rectangle.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return true;
    }
    // (A frame that gives no scale is at unit scale.)
    double fx = double(x) * width / m_rect.width * frame.xScale();
    // The point goes from rectangle to natural size to frame pixels: y 25 in a rectangle 50 high
    // over a picture 200 high is 25 * 200 / 50 = 100, which is row 200 in a frame of scale 2.
    double fy = double(y) * height / m_rect.height * frame.yScale();
    uint32_t pixel = 0;
    bool inside = XoGImageGetPixel(frame.image, uint32_t(fx), uint32_t(fy), pixel);
    m_rep->unlockFrame(uint32_t(m_current_frame), frame);
    // The top byte is alpha, and any value but zero counts, so faint pixels are hit as well.
    return inside && (pixel >> 24) != 0;
}

// Chooses between the picture and a copy resampled to the rectangle's size. The copy is used only
// at best quality, for a plain scale or mirror without a centre rectangle; otherwise, or if it
// cannot be made, m_rep is returned with the transform untouched. The image keeps hold of the
// result, so callers do not release it.
XoImageRep* XoImage::getDrawingRep(XoGAffineTransform& r_transform, bool& r_has_transform) {
    if (m_rep == nullptr || !r_has_transform || r_transform.b != 0 || r_transform.c != 0 ||
        m_resize_quality != kXoImageResizeBest || !m_center_rect.isNone() || m_rect.width == 0 ||
        m_rect.height == 0)
        return m_rep;
    bool flip_h = r_transform.a < 0, flip_v = r_transform.d < 0;
    if (!XoImageRepResampledMatches(m_resampled_rep, m_rect.width, m_rect.height, flip_h, flip_v, m_rep)) {
        XoImageRep* made = nullptr;
        if (!XoImageRepCreateResampled(m_rect.width, m_rect.height, flip_h, flip_v, m_rep, made)) {
            if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
            return m_rep;
        }
        // The old copy is released only once the new one exists, so a failure leaves the cache as
        // it was.
        XoImageRepRelease(m_resampled_rep);
        m_resampled_rep = made;
    }
    // The copy already contains the scale and the mirroring; keeping the transform would apply
    // them twice.
    r_transform = XoGAffineTransformMakeIdentity();
    r_has_transform = false;
    return m_resampled_rep;
}

bool XoImage::getDisplayTransform(XoGAffineTransform& r_transform) const {
    bool turned = getTurnTransform(r_transform);
    if (m_display_flip == 0) return turned;
    // The view's flips mirror the drawn picture within the rectangle.
    float sx = (m_display_flip & 1) != 0 ? -1.0f : 1.0f, sy = (m_display_flip & 2) != 0 ? -1.0f : 1.0f;
    // The mirror acts first and the shift brings the picture back into the rectangle: at a width
    // of 100, x 30 becomes -30 and then 70.
    XoGAffineTransform flip =
        XoGAffineTransformConcat(XoGAffineTransformMakeTranslation(sx < 0 ? float(m_rect.width) : 0,
                                                                   sy < 0 ? float(m_rect.height) : 0),
                                 XoGAffineTransformMakeScale(sx, sy));
    r_transform = XoGAffineTransformConcat(flip, r_transform);
    return true;
}

// Maps the picture's natural size onto the rectangle. The result is the identity whenever this
// returns false, so callers may use the transform without looking at the return value.
bool XoImage::getTurnTransform(XoGAffineTransform& r_transform) const {
    r_transform = XoGAffineTransformMakeIdentity();
    uint32_t width = 0, height = 0;
    if (!getNaturalSize(width, height) || width == 0 || height == 0) return false;
    if (m_angle != 0) {
        uint32_t turned_width, turned_height;
        XoImageRotatedBounds(width, height, m_angle, turned_width, turned_height);
        // The picture's centre is moved to the origin, turned there, and then moved to the centre
        // of the turned bounds; turning without the first step would swing the picture around its
        // corner.
        XoGAffineTransform t = XoGAffineTransformMakeTranslation(-float(width) / 2, -float(height) / 2);
        t = XoGAffineTransformConcat(XoGAffineTransformMakeRotation(-float(m_angle)), t);
        t = XoGAffineTransformConcat(
            XoGAffineTransformMakeTranslation(float(turned_width) / 2, float(turned_height) / 2), t);
        // The rectangle need not have the size of the turned bounds, so a last scale fits one to
        // the other.
        if (turned_width != m_rect.width || turned_height != m_rect.height)
            t = XoGAffineTransformConcat(
                XoGAffineTransformMakeScale(float(m_rect.width) / float(turned_width),
                                            float(m_rect.height) / float(turned_height)),
                t);
        r_transform = t;
        return true;
    }
    if (width == m_rect.width && height == m_rect.height) return false;
    r_transform =
        XoGAffineTransformMakeScale(float(m_rect.width) / float(width), float(m_rect.height) / float(height));
    return true;
}

// Without a picture the pattern is made from a cleared bitmap of the rectangle's size. Null comes
// back for an empty rectangle or when that bitmap cannot be created.
XoPattern* XoImage::createPattern() {
    uint32_t filter = FilterOf(m_resize_quality);
    if (m_rep != nullptr) {
        XoGAffineTransform transform;
        getDisplayTransform(transform);
        return XoImagePattern::CreateWithImageRep(m_rep, transform, filter);
    }
    if (m_rect.width == 0 || m_rect.height == 0) return nullptr;
    XoImageBitmap* cleared = nullptr;
    if (!XoImageBitmapCreate(m_rect.width, m_rect.height, cleared)) return nullptr;
    XoImageBitmapClear(cleared);
    XoPattern* pattern = XoImagePattern::CreateWithImage(XoImageBitmapToRaster(cleared, true), 1.0f, filter);
    XoImageBitmapDestroy(cleared);
    return pattern;
}

// Lends the pixels at the rectangle's size to the reader, which must not keep the pointer after it
// returns. An unturned frame that already fits is passed without copying; otherwise a temporary
// copy is made. False means the reader was not called.
bool XoImage::readBitmap(const std::function<void(const XoImageBitmap*)>& reader) {
    if (m_rep != nullptr && m_angle == 0 && m_rect.width != 0 && m_rect.height != 0) {
        uint32_t index = uint32_t(m_current_frame);
        XoImageBitmap* frame;
        if (!m_rep->lockBitmapFrame(index, 1.0f, frame)) return false;
        bool as_is = frame->width == m_rect.width && frame->height == m_rect.height;
        if (as_is) reader(frame);
        m_rep->unlockBitmapFrame(index, frame);
        if (as_is) return true;
    }
    XoImageBitmap* copy;
    if (!copyBitmap(copy)) return false;
    reader(copy);
    XoImageBitmapDestroy(copy);
    return true;
}

// On success the caller owns the bitmap and has to destroy it.
bool XoImage::copyBitmap(XoImageBitmap*& r_bitmap) {
    if (m_rep == nullptr || m_rect.width == 0 || m_rect.height == 0) return false;
    uint32_t index = uint32_t(m_current_frame);
    if (m_angle != 0) {
        // Turned pixels: the frame rendered through the display transform at the rectangle's size.
        XoGAffineTransform transform;
        getDisplayTransform(transform);
        XoImageFrame frame{};
        float density = std::max(std::fabs(transform.a) + std::fabs(transform.c),
                                 std::fabs(transform.b) + std::fabs(transform.d));
        if (!m_rep->lockFrame(index, density, frame)) return false;
        // Frame pixels are first brought back to natural units, because the display transform
        // expects those: at a frame scale of 2, pixel 80 becomes 40 before it is turned.
        transform = XoGAffineTransformConcat(
            transform, XoGAffineTransformMakeScale(1 / frame.xScale(), 1 / frame.yScale()));
        XoGSize size{float(m_rect.width), float(m_rect.height)};
        bool ok =
            XoImageRenderFrame(frame.image, transform, FilterOf(m_resize_quality), &size, false, r_bitmap);
        m_rep->unlockFrame(index, frame);
        return ok;
    }
    XoImageBitmap* frame;
    if (!m_rep->lockBitmapFrame(index, 1.0f, frame)) return false;
    bool ok;
    if (frame->width == m_rect.width && frame->height == m_rect.height) {
        ok = XoImageBitmapCopy(frame, r_bitmap);
    } else {
        ok = XoImageBitmapResample(frame, m_rect.width, m_rect.height, m_resize_quality, r_bitmap);
    }
    m_rep->unlockBitmapFrame(index, frame);
    return ok;
}
