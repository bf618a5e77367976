// The representation base classes, the cached frames and the representation cache.
#include "images/image_rep.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "graphics/image.h"

#include <cstring>
#include <new>

namespace {

struct ImageRepCache {
    XoCacheableImageRep* head = nullptr;
    XoCacheableImageRep* cursor = nullptr;
    uint32_t bytes = 0;
    uint32_t limit = 268435456;
};

ImageRepCache& Cache() {
    static ImageRepCache cache;
    return cache;
}

void CacheAdd(XoCacheableImageRep* rep) {
    ImageRepCache& cache = Cache();
    rep->m_previous = nullptr;
    rep->m_next = cache.head;
    if (cache.head != nullptr) cache.head->m_previous = rep;
    cache.head = rep;
    if (cache.cursor == nullptr) cache.cursor = rep;
}

void CacheRemove(XoCacheableImageRep* rep) {
    ImageRepCache& cache = Cache();
    if (cache.head == rep) cache.head = rep->m_next;
    if (cache.cursor == rep) cache.cursor = rep->m_previous;
    if (rep->m_next != nullptr) rep->m_next->m_previous = rep->m_previous;
    if (rep->m_previous != nullptr) rep->m_previous->m_next = rep->m_next;
    rep->m_next = rep->m_previous = nullptr;
}

void CacheTouch(XoCacheableImageRep* rep) {
    if (Cache().head == rep) return;
    CacheRemove(rep);
    CacheAdd(rep);
}

void CacheEnforceLimit() {
    ImageRepCache& cache = Cache();
    while (cache.bytes > cache.limit && cache.cursor != nullptr) {
        XoCacheableImageRep* rep = cache.cursor;
        rep->flushFrames();
        cache.cursor = rep->m_previous;
    }
}

} // namespace

XoImageRep::~XoImageRep() = default;

void XoImageRep::unlockFrame(uint32_t, XoImageFrame& x_frame) {
    XoGImageRelease(x_frame.image);
    x_frame.image = nullptr;
}

bool XoImageRep::getMetadata(XoImageMetadata& r_metadata) {
    r_metadata = m_metadata;
    return true;
}

bool XoImageRep::isBusy() {
    return false;
}

XoImageRep* XoImageRepRetain(XoImageRep* rep) {
    if (rep != nullptr) ++rep->m_references;
    return rep;
}

void XoImageRepRelease(XoImageRep* rep) {
    if (rep != nullptr && --rep->m_references == 0) delete rep;
}

XoCacheableImageRep::XoCacheableImageRep() {
    CacheAdd(this);
}

XoCacheableImageRep::~XoCacheableImageRep() {
    CacheRemove(this);
}

XoStringRef XoCacheableImageRep::getSearchKey() const {
    return nullptr;
}

uint32_t XoImageRepCacheGetLimit() {
    return Cache().limit;
}

void XoImageRepCacheSetLimit(uint32_t limit) {
    Cache().limit = limit;
    CacheEnforceLimit();
}

uint32_t XoImageRepCacheGetUsage() {
    return Cache().bytes;
}

void XoImageRepCacheFlushAll() {
    ImageRepCache& cache = Cache();
    while (cache.cursor != nullptr) {
        XoCacheableImageRep* rep = cache.cursor;
        rep->flushFrames();
        cache.cursor = rep->m_previous;
    }
}

bool XoImageRepFindInCache(XoStringRef name, XoImageRep*& r_rep) {
    for (XoCacheableImageRep* rep = Cache().head; rep != nullptr; rep = rep->m_next) {
        XoStringRef key = rep->getSearchKey();
        if (key != nullptr && XoStringIsEqualTo(key, name, kXoStringOptionsExact)) {
            r_rep = XoImageRepRetain(rep);
            return true;
        }
    }
    return false;
}

// Cached frames.

XoCachedImageRep::~XoCachedImageRep() {
    releaseDrawable();
    XoImageBitmapFramesDestroy(m_bitmap_frames, m_frame_count);
    XoMemoryDelete(m_durations);
}

bool XoCachedImageRep::ensureHeader() {
    if (m_header_loaded) return true;
    uint32_t width, height, count;
    if (!loadHeader(width, height, count)) return false;
    m_width = width;
    m_height = height;
    m_frame_count = count;
    m_header_loaded = true;
    return true;
}

void XoCachedImageRep::adoptBitmapFrames(XoImageBitmapFrame* frames, uint32_t count) {
    if (frames == nullptr || count == 0 || m_bitmap_frames != nullptr || m_drawable_frames != nullptr) {
        XoImageBitmapFramesDestroy(frames, count);
        return;
    }
    m_bitmap_frames = frames;
    m_frame_count = count;
    m_premultiplied = false;
}

uint32_t XoCachedImageRep::getFrameCount() {
    return ensureHeader() ? m_frame_count : 0;
}

bool XoCachedImageRep::getGeometry(uint32_t& r_width, uint32_t& r_height) {
    if (!ensureHeader()) return false;
    r_width = m_width;
    r_height = m_height;
    return true;
}

bool XoCachedImageRep::getMetadata(XoImageMetadata& r_metadata) {
    if (!ensureHeader()) return false;
    r_metadata = m_metadata;
    return true;
}

bool XoCachedImageRep::ensureFrames() {
    if (m_bitmap_frames != nullptr || m_drawable_frames != nullptr) return true;
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    bool premultiplied = false;
    if (!loadFrames(frames, count, premultiplied)) return false;
    if (count == 0) {
        XoMemoryDelete(frames);
        return false;
    }
    // The frames a reader gives must be the frames its header announced.
    m_frame_count = count;
    m_premultiplied = premultiplied;
    m_bitmap_frames = frames;
    if (premultiplied) return convertToDrawable();
    return true;
}

bool XoCachedImageRep::keepDurations() {
    if (m_durations_known || m_frame_count < 2 || m_bitmap_frames == nullptr) return true;
    uint32_t* durations;
    if (!XoMemoryNewTyped(m_frame_count, durations)) return false;
    for (uint32_t i = 0; i < m_frame_count; ++i)
        durations[i] = m_bitmap_frames[i].duration;
    m_durations = durations;
    m_durations_known = true;
    return true;
}

bool XoCachedImageRep::convertToDrawable() {
    if (!keepDurations()) return false;
    XoImageFrame* frames;
    if (!XoMemoryNewTyped(m_frame_count, frames)) return false;
    std::memset(frames, 0, sizeof(XoImageFrame) * m_frame_count);
    // A single frame's pixels are handed over to its image (a failure leaves the bitmap as it
    // was); several frames are copied first, so that a failure leaves every bitmap frame as it was.
    for (uint32_t i = 0; i < m_frame_count; ++i) {
        bool made =
            m_frame_count == 1
                ? XoImageBitmapTakeAsGImage(m_bitmap_frames[i].bitmap, m_premultiplied, frames[i].image)
                : XoImageBitmapCopyAsGImage(m_bitmap_frames[i].bitmap, m_premultiplied, frames[i].image);
        if (!made) {
            for (uint32_t k = 0; k < i; ++k)
                XoGImageRelease(frames[k].image);
            XoMemoryDelete(frames);
            return false;
        }
        frames[i].x_scale = m_bitmap_frames[i].x_scale;
        frames[i].y_scale = m_bitmap_frames[i].y_scale;
    }
    XoImageBitmapFramesDestroy(m_bitmap_frames, m_frame_count);
    m_bitmap_frames = nullptr;
    m_drawable_frames = frames;
    ImageRepCache& cache = Cache();
    cache.bytes += getFrameByteCount();
    if (cache.bytes > cache.limit) {
        ++m_busy;
        CacheEnforceLimit();
        --m_busy;
    }
    return true;
}

bool XoCachedImageRep::convertToBitmaps() {
    XoImageBitmapFrame* frames;
    if (!XoMemoryNewTyped(m_frame_count, frames)) return false;
    std::memset(frames, 0, sizeof(XoImageBitmapFrame) * m_frame_count);
    for (uint32_t i = 0; i < m_frame_count; ++i) {
        XoGRaster raster;
        XoImageBitmap* copy = nullptr;
        bool ok = XoGImageGetRaster(m_drawable_frames[i].image, raster);
        if (ok) {
            XoImageBitmap view = XoImageBitmapFromRaster(raster);
            ok = XoImageBitmapCopy(&view, copy);
        }
        if (!ok) {
            XoImageBitmapFramesDestroy(frames, i);
            return false;
        }
        if (raster.format == kXoGRasterFormatPremultiplied) {
            copy->has_transparency = copy->has_partial_alpha = true;
            XoImageBitmapUnpremultiply(copy);
        }
        frames[i].bitmap = copy;
        frames[i].duration = m_durations != nullptr ? m_durations[i] : 0;
        frames[i].x_scale = m_drawable_frames[i].x_scale;
        frames[i].y_scale = m_drawable_frames[i].y_scale;
    }
    m_bitmap_frames = frames;
    return true;
}

bool XoCachedImageRep::ensureBitmapFrames() {
    if (m_bitmap_frames != nullptr) return true;
    if (!ensureFrames()) return false;
    if (m_bitmap_frames != nullptr) return true;
    if (m_premultiplied) return convertToBitmaps();
    XoImageBitmapFrame* frames = nullptr;
    uint32_t count = 0;
    bool premultiplied = false;
    if (!loadFrames(frames, count, premultiplied)) return false;
    if (count != m_frame_count) {
        XoImageBitmapFramesDestroy(frames, count);
        return false;
    }
    m_bitmap_frames = frames;
    return true;
}

bool XoCachedImageRep::ensureDrawableFrames() {
    if (m_drawable_frames != nullptr) return true;
    if (!ensureFrames()) return false;
    return m_drawable_frames != nullptr || convertToDrawable();
}

bool XoCachedImageRep::getFrameDuration(uint32_t index, uint32_t& r_duration) {
    if (!ensureHeader() || index >= m_frame_count) return false;
    if (m_frame_count == 1) {
        r_duration = 0;
        return true;
    }
    if (!m_durations_known && (!ensureBitmapFrames() || !keepDurations())) return false;
    r_duration = m_durations[index];
    return true;
}

bool XoCachedImageRep::lockBitmapFrame(uint32_t index, float, XoImageBitmap*& r_bitmap) {
    if (!ensureHeader() || index >= m_frame_count || !ensureBitmapFrames() || index >= m_frame_count)
        return false;
    XoImageRepRetain(this);
    r_bitmap = m_bitmap_frames[index].bitmap;
    return true;
}

void XoCachedImageRep::unlockBitmapFrame(uint32_t index, XoImageBitmap* bitmap) {
    if (bitmap == nullptr || m_bitmap_frames == nullptr || index >= m_frame_count ||
        m_bitmap_frames[index].bitmap != bitmap)
        return;
    if (m_drawable_frames == nullptr) {
        // The changes made to the lent bitmap become the frames drawn; when that conversion
        // cannot be made the bitmaps stay, changes included.
        m_premultiplied = false;
        if (!convertToDrawable()) XoErrorReset();
    } else {
        XoImageBitmapFramesDestroy(m_bitmap_frames, m_frame_count);
        m_bitmap_frames = nullptr;
    }
    CacheTouch(this);
    XoImageRepRelease(this);
}

bool XoCachedImageRep::lockFrame(uint32_t index, float, XoImageFrame& r_frame) {
    if (!ensureHeader() || index >= m_frame_count || !ensureDrawableFrames() || index >= m_frame_count)
        return false;
    r_frame = m_drawable_frames[index];
    XoGImageRetain(r_frame.image);
    CacheTouch(this);
    return true;
}

uint32_t XoCachedImageRep::getFrameByteCount() const {
    if (m_drawable_frames == nullptr) return 0;
    XoGRaster raster;
    if (!XoGImageGetRaster(m_drawable_frames[0].image, raster)) return 0;
    uint64_t bytes = (uint64_t{raster.stride} * raster.height + 32) * m_frame_count;
    return bytes > UINT32_MAX ? UINT32_MAX : uint32_t(bytes);
}

void XoCachedImageRep::releaseDrawable() {
    if (m_drawable_frames == nullptr) return;
    uint32_t bytes = getFrameByteCount();
    ImageRepCache& cache = Cache();
    cache.bytes = cache.bytes > bytes ? cache.bytes - bytes : 0;
    for (uint32_t i = 0; i < m_frame_count; ++i)
        XoGImageRelease(m_drawable_frames[i].image);
    XoMemoryDelete(m_drawable_frames);
    m_drawable_frames = nullptr;
}

void XoCachedImageRep::flushFrames() {
    if (m_busy != 0 || m_drawable_frames == nullptr) return;
    releaseDrawable();
    XoImageBitmapFramesDestroy(m_bitmap_frames, m_frame_count);
    m_bitmap_frames = nullptr;
}

// Loadable kinds.

XoLoadableImageRep::~XoLoadableImageRep() {
    dropLoader();
}

void XoLoadableImageRep::closeStream() {}

void XoLoadableImageRep::dropLoader() {
    XoImageLoaderDestroy(m_loader);
    m_loader = nullptr;
    if (m_stream != nullptr) {
        XoValueRelease(m_stream);
        m_stream = nullptr;
        closeStream();
    }
}

uint32_t XoLoadableImageRep::getDataCompression() {
    if (m_compression_known) return m_compression;
    XoStreamRef stream;
    if (!openStream(stream)) return 0;
    uint32_t format = kXoImageFormatUnknown;
    bool identified = XoImageLoaderIdentify(stream, format);
    XoValueRelease(stream);
    closeStream();
    return identified ? XoImageFormatToCompression(format) : 0;
}

bool XoLoadableImageRep::ensureLoader() {
    if (m_loader != nullptr) return true;
    XoStreamRef stream;
    if (!openStream(stream)) return false;
    XoImageLoader* loader;
    if (!XoImageLoaderCreateForStream(stream, XoImageEngineCodecOptions(), loader)) {
        XoValueRelease(stream);
        closeStream();
        return false;
    }
    m_loader = loader;
    m_stream = stream;
    m_compression = XoImageFormatToCompression(loader->formatCode());
    m_compression_known = true;
    return true;
}

bool XoLoadableImageRep::loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) {
    if (!ensureLoader()) return false;
    uint32_t count = 0;
    bool ok = m_loader->getGeometry(r_width, r_height) && m_loader->frameCount(count) &&
              m_loader->getMetadata(m_metadata);
    // A GIF's frames are decoded to be counted: they are kept rather than decoded again.
    if (ok && m_loader->formatCode() == kXoImageFormatGIF) {
        XoImageBitmapFrame* frames = nullptr;
        uint32_t taken = 0;
        if (m_loader->takeFrames(frames, taken) && taken == count) {
            adoptBitmapFrames(frames, taken);
        } else {
            XoImageBitmapFramesDestroy(frames, taken);
        }
    }
    dropLoader();
    r_frame_count = count;
    return ok && count > 0;
}

bool XoLoadableImageRep::loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) {
    if (!ensureLoader()) return false;
    bool ok = m_loader->takeFrames(r_frames, r_count);
    dropLoader();
    if (!ok) return false;
    if (r_count == 1) r_frames[0].x_scale = r_frames[0].y_scale = 1.0f;
    r_premultiplied = false;
    return true;
}

double XoImageRepGetDensity(XoImageRep* rep) {
    XoImageMetadata metadata;
    if (rep != nullptr && rep->getMetadata(metadata) && (metadata.flags & kXoImageMetadataDensity) != 0)
        return metadata.density;
    return 72.0;
}
