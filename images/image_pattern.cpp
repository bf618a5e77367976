// Image patterns, the rendering of a frame through a transform, and the pattern cache.
#include "images/image_pattern.h"

#include "foundation/values/error.h"
#include "graphics/context.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "images/image_rep.h"
#include "objects/object_drawing.h"
#include "objects/object_handle.h"
#include "stacks/stack.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Turns pictures into tiled paints and shares them between objects. A pattern holds a fixed image
// or a retained representation; lockForTransform hands out a retained image with the transform
// that places it, and unlock gives that reference back. A representation's frame is chosen by a
// density, the larger sum of absolute coefficients (2 for a scale of 2, about 1.41 for a turn of
// 45 degrees), and XoImageRenderFrame redraws it when the pattern is rotated or skewed. The cache
// keeps a file-wide list with one entry per image in use: acquire adds a use, release takes one
// away and drops the entry at zero.
float DensityOf(const XoGAffineTransform& t) {
    return std::max(std::fabs(t.a) + std::fabs(t.c), std::fabs(t.b) + std::fabs(t.d));
}

} // namespace

XoImagePattern* XoImagePattern::CreateWithImage(const XoGRaster& raster, float scale, uint32_t filter) {
    XoGImage* image = nullptr;
    if (!XoGImageCreateWithRaster(raster, image)) return nullptr;
    XoImagePattern* pattern = new (std::nothrow) XoImagePattern();
    if (pattern == nullptr) {
        // The pattern does not own the image yet, so it has to be released here.
        XoGImageRelease(image);
        XoErrorThrowOutOfMemory();
        return nullptr;
    }
    pattern->m_fixed_image = image;
    pattern->m_transform = XoGAffineTransformMakeScale(scale, scale);
    pattern->m_filter = filter;
    return pattern;
}

XoImagePattern* XoImagePattern::CreateWithImageRep(XoImageRep* rep, const XoGAffineTransform& transform,
                                                   uint32_t filter) {
    XoImagePattern* pattern = new (std::nothrow) XoImagePattern();
    if (pattern == nullptr) {
        XoErrorThrowOutOfMemory();
        return nullptr;
    }
    // The pattern holds its own reference, given back in the destructor; the caller's reference is
    // not used up.
    pattern->m_rep = XoImageRepRetain(rep);
    pattern->m_transform = transform;
    pattern->m_filter = filter;
    return pattern;
}

XoImagePattern::~XoImagePattern() {
    XoGImageRelease(m_fixed_image);
    XoGImageRelease(m_cached_image);
    XoImageRepRelease(m_rep);
}

bool XoImagePattern::isOpaque() const {
    return m_fixed_image != nullptr && XoGImageIsOpaque(m_fixed_image);
}

void XoImagePattern::getSize(uint32_t& r_width, uint32_t& r_height) const {
    uint32_t width = 0, height = 0;
    if (m_fixed_image != nullptr) {
        width = XoGImageGetWidth(m_fixed_image);
        height = XoGImageGetHeight(m_fixed_image);
    } else if (m_rep == nullptr || !m_rep->getGeometry(width, height)) {
        // A representation without readable geometry counts as size zero, and its error is
        // dropped. Running out of memory stays pending for the caller.
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        width = height = 0;
    }
    XoGRectangle mapped =
        XoGAffineTransformApplyToRectangle(XoGRectangle{0, 0, float(width), float(height)}, m_transform);
    // A flip or a turn can give negative sides; rounding up needs them positive.
    mapped = XoGRectangleStandardize(mapped);
    // A hair above a whole number is rounding noise of the transform, not another pixel.
    r_width = uint32_t(std::ceil(mapped.width - 1e-3f));
    // A side of 100.0004 stays 100, while 100.5 becomes 101. An empty picture gives the ceiling of
    // -0.001, which is 0.
    r_height = uint32_t(std::ceil(mapped.height - 1e-3f));
}

bool XoImagePattern::lockForTransform(const XoGAffineTransform& transform, XoGImage*& r_image,
                                      XoGAffineTransform& r_image_transform) {
    // A fixed picture has one density, so the drawing's transform plays no part.
    if (m_fixed_image != nullptr) {
        r_image = XoGImageRetain(m_fixed_image);
        r_image_transform = m_transform;
        return true;
    }
    if (m_rep == nullptr) return false;
    XoGAffineTransform total = XoGAffineTransformConcat(m_transform, transform);
    XoImageFrame frame{};
    if (!m_rep->lockFrame(0, DensityOf(total), frame)) {
        if (!XoErrorIsPendingOutOfMemory()) XoErrorReset();
        return false;
    }
    // Maps frame pixels back to the picture's natural units: a frame at twice the size is scaled
    // by 0.5.
    XoGAffineTransform back = XoGAffineTransformMakeScale(1 / frame.xScale(), 1 / frame.yScale());
    bool ok = true;
    // Without rotation or skew the transform can be left to the drawing, so the frame itself is
    // handed out and nothing is rendered.
    if (m_transform.b == 0 && m_transform.c == 0) {
        r_image = XoGImageRetain(frame.image);
        r_image_transform = XoGAffineTransformConcat(m_transform, back);
    } else {
        // The pattern's transform is fixed at creation, so the frame's two scales alone decide
        // whether the rendered picture still fits.
        if (m_cached_image != nullptr &&
            (m_cached_x_scale != frame.xScale() || m_cached_y_scale != frame.yScale())) {
            XoGImageRelease(m_cached_image);
            m_cached_image = nullptr;
        }
        if (m_cached_image == nullptr) {
            // The rotation rendered at the frame's own density: B⁻¹ · P · B.
            XoGAffineTransform through =
                XoGAffineTransformConcat(XoGAffineTransformMakeScale(frame.xScale(), frame.yScale()),
                                         XoGAffineTransformConcat(m_transform, back));
            XoImageBitmap* bitmap = nullptr;
            ok = XoImageRenderFrame(frame.image, through, m_filter, nullptr, true, bitmap) &&
                 XoImageBitmapTakeAsGImage(bitmap, true, m_cached_image);
            XoImageBitmapDestroy(bitmap);
            if (ok) {
                // Recorded only on success. After a failure the cached image is still null, so the
                // next lock tries again.
                m_cached_transform = back;
                m_cached_x_scale = frame.xScale();
                m_cached_y_scale = frame.yScale();
            }
        }
        if (ok) {
            // The caller gets a reference of its own, so the picture survives a later change of
            // the cache until unlock.
            r_image = XoGImageRetain(m_cached_image);
            r_image_transform = m_cached_transform;
        }
    }
    // The frame can be unlocked now, since whatever is handed out was retained above.
    m_rep->unlockFrame(0, frame);
    return ok;
}

void XoImagePattern::unlock(XoGImage* image) {
    XoGImageRelease(image);
}

bool XoImageRenderFrame(XoGImage* image, const XoGAffineTransform& transform, uint32_t filter,
                        const XoGSize* output_size, bool premultiplied, XoImageBitmap*& r_bitmap) {
    r_bitmap = nullptr;
    float image_width = float(XoGImageGetWidth(image)), image_height = float(XoGImageGetHeight(image));
    XoGRectangle mapped = XoGRectangleStandardize(
        XoGAffineTransformApplyToRectangle(XoGRectangle{0, 0, image_width, image_height}, transform));
    // Written as a negated test so that a NaN side fails as well.
    if (!(mapped.width > 0) || !(mapped.height > 0)) return false;
    // The mapped bounds are moved to the bitmap's origin.
    XoGAffineTransform through =
        XoGAffineTransformConcat(XoGAffineTransformMakeTranslation(-mapped.x, -mapped.y), transform);
    // The translation above is applied after the transform, as the first argument of the
    // concatenation acts last. A 100 × 50 image turned by 90 degrees may span x from -50 to 0 and
    // is moved to start at 0.
    double width = std::ceil(double(mapped.width) - 1e-3), height = std::ceil(double(mapped.height) - 1e-3);
    if (output_size != nullptr) {
        // Stretches the moved bounds onto the output: bounds of 50 × 100 into 200 × 200 are scaled
        // by 4 and 2.
        through = XoGAffineTransformConcat(XoGAffineTransformMakeScale(output_size->width / mapped.width,
                                                                       output_size->height / mapped.height),
                                           through);
        width = std::ceil(double(output_size->width));
        height = std::ceil(double(output_size->height));
    }
    // Checked as doubles before the conversion to integers, so huge and NaN sizes are refused and
    // not wrapped.
    if (!(width >= 1 && height >= 1 && width <= 32767 && height <= 32767)) return false;
    XoImageBitmap* bitmap = nullptr;
    if (!XoImageBitmapCreate(uint32_t(width), uint32_t(height), bitmap)) return false;
    // A rotated image leaves the corners of its bounds undrawn; clearing makes them transparent.
    XoImageBitmapClear(bitmap);
    XoGContext* context = nullptr;
    if (!XoGContextCreateWithPixels(bitmap->width, bitmap->height, bitmap->stride, bitmap->pixels, true,
                                    context)) {
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    XoGContextConcatCTM(context, through);
    XoGContextDrawImage(context, image, XoGRectangle{0, 0, image_width, image_height}, filter);
    XoGContextRelease(context);
    XoImageBitmapCheckTransparency(bitmap);
    if (!premultiplied) XoImageBitmapUnpremultiply(bitmap);
    r_bitmap = bitmap;
    return true;
}

// The cache.

namespace {

// An entry has zero uses only inside acquire, which then either counts one or erases it. The entry
// owns its pattern reference.
struct Entry {
    XoObjectHandle image;
    XoPattern* pattern = nullptr;
    uint32_t uses = 0;
};

// Few images serve as patterns at once: a vector searched in order is the ring list's work.
std::vector<Entry>& Entries() {
    // Never deleted, so no destructor runs over the entries at program exit; release and flush
    // empty the list.
    static std::vector<Entry>* entries = new std::vector<Entry>();
    return *entries;
}

XoImage* FindImage(XoStack* stack, uint32_t id) {
    if (stack == nullptr) return nullptr;
    return XoImage::From(stack->findControlById(kXoObjectTypeImage, id, true));
}

XoImage* ResolveImage(uint32_t id, XoObject* object) {
    if (object == nullptr) return nullptr;
    XoObjectHandle stack_handle;
    object->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    if (XoImage* image = FindImage(stack, id); image != nullptr) return image;
    XoStack* main = stack != nullptr ? stack->getMainStack() : nullptr;
    // The main stack is searched only when it is another stack, which spares a second search of
    // the same one.
    return main != stack ? FindImage(main, id) : nullptr;
}

} // namespace

XoPattern* XoPatternCache::acquire(uint32_t image_id, XoObject* object) {
    XoImage* image = ResolveImage(image_id, object);
    if (image == nullptr) return nullptr;
    std::vector<Entry>& entries = Entries();
    // Matched by object and not by id, since the same id can name different images in different
    // stacks.
    auto found = std::find_if(entries.begin(), entries.end(),
                              [image](const Entry& entry) { return entry.image.get() == image; });
    if (found == entries.end()) {
        try {
            entries.push_back(Entry{XoObjectHandle(image), nullptr, 0});
        } catch (const std::bad_alloc&) {
            XoErrorThrowOutOfMemory();
            return nullptr;
        }
        // push_back may have moved the entries, so the iterator is taken afresh.
        found = entries.end() - 1;
    }
    if (found->uses == 0) {
        XoPatternRelease(found->pattern);
        found->pattern = image->createPattern();
        if (found->pattern == nullptr) {
            // Nothing to tile: no use is kept, since no slot will give one back.
            entries.erase(found);
            return nullptr;
        }
    }
    // The pattern is returned without a reference of its own: it is the caller's to use until the
    // use is given back.
    found->uses++;
    return found->pattern;
}

void XoPatternCache::release(XoPattern*& x_slot) {
    if (x_slot == nullptr) return;
    std::vector<Entry>& entries = Entries();
    auto found = std::find_if(entries.begin(), entries.end(),
                              [x_slot](const Entry& entry) { return entry.pattern == x_slot; });
    if (found == entries.end()) return;
    // Emptied before the pattern may go, so the slot does not keep a dangling pointer.
    x_slot = nullptr;
    if (--found->uses == 0) {
        XoPatternRelease(found->pattern);
        entries.erase(found);
    }
}

uint32_t XoPatternCache::getEntryCount() {
    return uint32_t(Entries().size());
}

void XoPatternCache::flush() {
    // Use counts are ignored. A slot released afterwards matches no entry and is left as it is.
    for (Entry& entry : Entries())
        XoPatternRelease(entry.pattern);
    Entries().clear();
}

XoPattern* XoObjectAcquirePattern(XoObject* object, uint32_t stored) {
    // Both ends of the range are included: 136 and 301 are looked up as images, 137 and 300 are
    // not.
    if (stored == 0 || (stored >= 137 && stored <= 300)) return nullptr;
    return XoPatternCache::acquire(stored, object);
}

void XoContextSetObjectPaint(XoContext* context, XoObject* object, uint32_t index, bool reversed) {
    XoColor value{};
    uint32_t stored = 0;
    int16_t ox = 0, oy = 0;
    XoPattern* pattern = nullptr;
    if (!object->getColorOrPattern(index, reversed, false, value, stored, ox, oy, object, false)) {
        // The fixed colour is set before the pattern is sought, so it is ready if none is found.
        XoObjectDefaultColour(index, reversed, object, value);
        pattern = XoObjectAcquirePattern(object, stored);
    }
    context->setForeground(value);
    // The context keeps the pattern while it fills with it.
    context->setFillStyle(pattern != nullptr ? kXoFillStyleTiled : kXoFillStyleSolid, pattern, ox, oy);
    // The use lasts for this call only. If it was the sole one, the entry goes and the next call
    // builds a new pattern. A null slot is fine here.
    XoPatternCache::release(pattern);
}
