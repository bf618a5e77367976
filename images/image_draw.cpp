// Drawing an image through the engine drawing context: the current frame at the density the
// device needs, scaled from the picture's natural size to the rectangle, with the image's ink,
// opacity, resize quality and centre rectangle; a stippled placeholder for a file that gave no
// picture; the first frame of an animation is scheduled by the draw that shows it.
#include "images/image.h"

#include "foundation/values/error.h"
#include "graphics/geometry.h"
#include "graphics/image.h"
#include "rendering/drawing_context.h"

#include <algorithm>
#include <cmath>

namespace {

// The image filter of a resize quality: normal, good, best.
uint32_t FilterOf(uint8_t quality) {
    static const uint32_t kFilters[] = {0, 2, 3};
    return kFilters[quality > 2 ? 0 : quality];
}

XoRectangle Intersection(const XoRectangle& a, const XoRectangle& b) {
    int32_t left = std::max<int32_t>(a.x, b.x), top = std::max<int32_t>(a.y, b.y);
    int32_t right = std::min<int32_t>(a.x + a.width, b.x + b.width);
    int32_t bottom = std::min<int32_t>(a.y + a.height, b.y + b.height);
    if (right <= left || bottom <= top) return XoRectangle{int16_t(left), int16_t(top), 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

} // namespace

void XoImage::draw(XoContext* context, const XoRectangle& dirty, bool isolated, bool sprite) {
    if (!isolated && !sprite) {
        context->setInk(m_ink);
        context->setOpacity(uint8_t(uint32_t(m_opacity) * 255 / 100));
    }
    XoRectangle area = Intersection(dirty, m_rect);
    if (area.width == 0 || area.height == 0) return;
    drawImage(context, int16_t(area.x - m_rect.x), int16_t(area.y - m_rect.y), area.width, area.height,
              area.x, area.y, area.width, area.height);
}

void XoImage::drawPlaceholder(XoContext* context, const XoRectangle& rect) {
    XoColor fore{0, 0, 0};
    uint32_t pixel = getEffectivePixel(0);
    fore = XoColor{uint16_t((pixel >> 16 & 0xFF) * 257), uint16_t((pixel >> 8 & 0xFF) * 257),
                   uint16_t((pixel & 0xFF) * 257)};
    context->setForeground(fore);
    context->setBackground(context->getGray());
    context->setFillStyle(3, nullptr, 0, 0);
    context->fillRect(rect, false);
    context->setBackground(context->getBlack());
    context->setFillStyle(0, nullptr, 0, 0);
}

void XoImage::drawImage(XoContext* context, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh, int16_t dx,
                        int16_t dy, uint16_t dw, uint16_t dh) {
    XoRectangle destination{dx, dy, dw, dh};
    if (m_rep == nullptr) {
        if (m_file_name != nullptr && !XoStringIsEmpty(m_file_name)) drawPlaceholder(context, destination);
        return;
    }
    uint32_t width = 0, height = 0;
    if (!getNaturalSize(width, height) || width == 0 || height == 0) {
        drawPlaceholder(context, destination);
        return;
    }
    // The picture's natural size onto the rectangle, turned by the angle about its centre.
    bool has_transform = false;
    XoGAffineTransform transform = XoGAffineTransformMakeIdentity();
    if (m_angle != 0) {
        uint32_t turned_width, turned_height;
        XoImageRotatedBounds(width, height, m_angle, turned_width, turned_height);
        transform = XoGAffineTransformMakeTranslation(-float(width) / 2, -float(height) / 2);
        transform = XoGAffineTransformConcat(XoGAffineTransformMakeRotation(-float(m_angle)), transform);
        transform = XoGAffineTransformConcat(
            XoGAffineTransformMakeTranslation(float(turned_width) / 2, float(turned_height) / 2), transform);
        if (turned_width != m_rect.width || turned_height != m_rect.height)
            transform = XoGAffineTransformConcat(
                XoGAffineTransformMakeScale(float(m_rect.width) / float(turned_width),
                                            float(m_rect.height) / float(turned_height)),
                transform);
        has_transform = true;
    } else if (width != m_rect.width || height != m_rect.height) {
        transform = XoGAffineTransformMakeScale(float(m_rect.width) / float(width),
                                                float(m_rect.height) / float(height));
        has_transform = true;
    }
    if (dw != sw || dh != sh) {
        transform = XoGAffineTransformConcat(
            XoGAffineTransformMakeScale(float(dw) / float(sw), float(dh) / float(sh)), transform);
        has_transform = true;
    }
    XoGAffineTransform device = XoGAffineTransformConcat(context->getDeviceTransform(), transform);
    float density =
        std::max(std::fabs(device.a) + std::fabs(device.c), std::fabs(device.b) + std::fabs(device.d));

    XoImageFrame frame{};
    if (!m_rep->lockFrame(uint32_t(m_current_frame), density, frame)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        drawPlaceholder(context, destination);
        return;
    }
    XoImageDescriptor descriptor;
    if (has_transform) {
        descriptor.flags |= XoImageDescriptor::kHasTransform;
        descriptor.transform = transform;
    }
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
    m_rep->unlockFrame(uint32_t(m_current_frame), frame);

    if (hasState(kXoImageStateStartAnimation)) {
        if (!m_animation_pending && m_rep->getFrameCount() > 1) scheduleFrame();
        setState(false, kXoImageStateStartAnimation);
    }
    if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
}

bool XoImage::hitTest(const XoRectangle& rect) {
    if (!isVisible(true)) return false;
    XoRectangle meets = Intersection(rect, m_rect);
    if (meets.width == 0 || meets.height == 0) return false;
    // A point hits only where the picture is not transparent.
    if (rect.width != 1 || rect.height != 1 || hasState(kXoObjectStateSelected) || m_rep == nullptr)
        return true;
    uint32_t width = 0, height = 0;
    XoImageFrame frame{};
    if (!getNaturalSize(width, height) || m_rect.width == 0 || m_rect.height == 0 ||
        !m_rep->lockFrame(uint32_t(m_current_frame), 1.0f, frame)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return true;
    }
    double x = double(rect.x - m_rect.x) * width / m_rect.width * frame.x_scale;
    double y = double(rect.y - m_rect.y) * height / m_rect.height * frame.y_scale;
    uint32_t pixel = 0;
    bool inside = x >= 0 && y >= 0 && XoGImageGetPixel(frame.image, uint32_t(x), uint32_t(y), pixel);
    m_rep->unlockFrame(uint32_t(m_current_frame), frame);
    return inside && (pixel >> 24) != 0;
}
