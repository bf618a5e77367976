// Inline images in field text: a run whose imageSource names an image control (its id in
// decimal, or its name) is laid out as one character of the image's size and drawn as the
// image's picture with its bottom on the baseline. The field keeps a handle of every image its
// runs show, so that a run whose image was deleted measures and draws as nothing.
#include "fields/field.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "images/image.h"
#include "stacks/stack.h"

#include <algorithm>

namespace {

// The image id a source names when it is a decimal number and nothing else, else 0.
uint32_t DecimalId(XoStringRef source) {
    uint32_t length = XoStringGetLength(source);
    if (length == 0 || length > 10) return 0;
    uint64_t id = 0;
    for (uint32_t i = 0; i < length; ++i) {
        XoUnichar c = XoStringGetCharAtIndex(source, i);
        if (c < u'0' || c > u'9') return 0;
        id = id * 10 + uint64_t(c - u'0');
    }
    return id <= 0xFFFFFFFFu ? uint32_t(id) : 0;
}

} // namespace

XoObject* XoField::openInlineImage(XoStringRef source) {
    XoStack* stack = XoStack::From(getOwningStack());
    if (stack == nullptr || source == nullptr || XoStringIsEmpty(source)) return nullptr;
    XoObject* image = nullptr;
    if (uint32_t id = DecimalId(source); id != 0) {
        image = stack->findObjectById(kXoObjectTypeImage, id);
    } else {
        XoNameRef name = nullptr;
        if (!XoNameCreate(source, name)) return nullptr;
        image = stack->findObjectByName(kXoObjectTypeImage, name);
        XoValueRelease(name);
    }
    if (XoImage::From(image) == nullptr) return nullptr;
    m_inline_images.emplace_back(image);
    return image;
}

void XoField::closeInlineImage(XoObject* image) {
    auto at = std::find_if(m_inline_images.begin(), m_inline_images.end(),
                           [&](const XoObjectHandle& handle) { return handle.refersTo(image); });
    if (at != m_inline_images.end()) m_inline_images.erase(at);
    // Handles of images deleted meanwhile go too.
    m_inline_images.erase(std::remove_if(m_inline_images.begin(), m_inline_images.end(),
                                         [](const XoObjectHandle& handle) { return !handle.isValid(); }),
                          m_inline_images.end());
}

XoImage* XoField::liveInlineImage(const XoObject* image) const {
    if (image == nullptr) return nullptr;
    for (const XoObjectHandle& handle : m_inline_images)
        if (handle.isValid() && handle.get() == image) return XoImage::From(handle.get());
    return nullptr;
}

void XoField::getInlineImageSize(XoObject* image, int32_t& r_width, int32_t& r_height) const {
    r_width = r_height = 0;
    if (XoImage* live = liveInlineImage(image); live != nullptr) {
        r_width = live->getRect().width;
        r_height = live->getRect().height;
    }
}
