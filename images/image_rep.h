// Image representations: the shared, counted sources of an image's pixels. A representation
// knows its size, frames, frame durations, the compression of its data and its metadata, and
// lends its frames as image bitmaps (to read or change) or as graphics-layer images (to draw).
// The cacheable kinds decode on demand, keep what they decoded, and sit in one process-wide
// cache that finds them again by file name and drops the decoded frames of the least recently
// used when the bytes they hold pass the limit.
#pragma once

#include "foundation/io/stream.h"
#include "foundation/values/value.h"
#include "images/formats/compressed_image.h"
#include "images/formats/image_loader.h"

#include <cstdint>

struct XoGImage;

// The kinds (getType).
enum : uint32_t {
    kXoImageRepEditable = 1,
    kXoImageRepReferenced = 2,
    kXoImageRepResident = 3,
    kXoImageRepVector = 4,
    kXoImageRepCompressed = 5,
    kXoImageRepPixelData = 6,
    kXoImageRepResampled = 8,
};

// A drawable frame: one reference to its image, and the image's pixels per logical pixel (0 read
// as 1, as the drawing context reads it).
struct XoImageFrame {
    XoGImage* image;
    float x_scale, y_scale;
    float xScale() const { return x_scale > 0 ? x_scale : 1.0f; }
    float yScale() const { return y_scale > 0 ? y_scale : 1.0f; }
};

class XoImageRep {
  public:
    XoImageRep() = default;
    XoImageRep(const XoImageRep&) = delete;
    XoImageRep& operator=(const XoImageRep&) = delete;
    virtual ~XoImageRep();

    virtual uint32_t getType() const = 0;
    // GIF 0x20000, JPEG 0x40000, PNG 0x60000, the drawing format 0x400000, else 0.
    virtual uint32_t getDataCompression() = 0;
    // 0 when the header cannot be read.
    virtual uint32_t getFrameCount() = 0;
    virtual bool getFrameDuration(uint32_t index, uint32_t& r_duration) = 0;
    // The frame's bitmap, valid until unlockBitmapFrame; the representation holds an extra
    // reference meanwhile.
    virtual bool lockBitmapFrame(uint32_t index, float density, XoImageBitmap*& r_bitmap) = 0;
    virtual void unlockBitmapFrame(uint32_t index, XoImageBitmap* bitmap) = 0;
    // A drawable frame with its own image reference, released by unlockFrame.
    virtual bool lockFrame(uint32_t index, float density, XoImageFrame& r_frame) = 0;
    virtual void unlockFrame(uint32_t index, XoImageFrame& x_frame);
    virtual bool getGeometry(uint32_t& r_width, uint32_t& r_height) = 0;
    virtual bool getMetadata(XoImageMetadata& r_metadata);
    virtual bool isBusy();

    uint32_t m_references = 0;
    XoImageMetadata m_metadata = {};
};

XoImageRep* XoImageRepRetain(XoImageRep* rep);
void XoImageRepRelease(XoImageRep* rep);

// The kinds the cache holds.
class XoCacheableImageRep : public XoImageRep {
  public:
    XoCacheableImageRep();
    ~XoCacheableImageRep() override;
    // The file name the cache matches; none by default.
    virtual XoStringRef getSearchKey() const;
    // The bytes of the drawable frames held.
    virtual uint32_t getFrameByteCount() const = 0;
    virtual void flushFrames() = 0;

    XoCacheableImageRep* m_next = nullptr;     // older
    XoCacheableImageRep* m_previous = nullptr; // newer
};

// Decodes once and keeps the frames, as bitmaps or as drawable images.
class XoCachedImageRep : public XoCacheableImageRep {
  public:
    ~XoCachedImageRep() override;
    uint32_t getFrameCount() override;
    bool getFrameDuration(uint32_t index, uint32_t& r_duration) override;
    bool lockBitmapFrame(uint32_t index, float density, XoImageBitmap*& r_bitmap) override;
    void unlockBitmapFrame(uint32_t index, XoImageBitmap* bitmap) override;
    bool lockFrame(uint32_t index, float density, XoImageFrame& r_frame) override;
    bool getGeometry(uint32_t& r_width, uint32_t& r_height) override;
    bool getMetadata(XoImageMetadata& r_metadata) override;
    uint32_t getFrameByteCount() const override;
    void flushFrames() override;

  protected:
    virtual bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) = 0;
    virtual bool loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) = 0;
    bool ensureHeader();
    // Frames a header read had to decode anyway (GIF counts its frames by reading them), kept as
    // the bitmap frames when none are held; destroyed otherwise.
    void adoptBitmapFrames(XoImageBitmapFrame* frames, uint32_t count);

  private:
    bool ensureFrames();
    bool ensureBitmapFrames();
    bool ensureDrawableFrames();
    bool convertToDrawable();
    bool convertToBitmaps();
    bool keepDurations();
    void releaseDrawable();

    bool m_header_loaded = false;
    bool m_durations_known = false;
    bool m_premultiplied = false;
    uint32_t m_width = 0, m_height = 0;
    uint32_t* m_durations = nullptr;
    uint32_t m_busy = 0;
    XoImageBitmapFrame* m_bitmap_frames = nullptr;
    XoImageFrame* m_drawable_frames = nullptr;
    uint32_t m_frame_count = 0;
};

// Reads its data through an image loader.
class XoLoadableImageRep : public XoCachedImageRep {
  public:
    ~XoLoadableImageRep() override;
    uint32_t getDataCompression() override;

  protected:
    // A stream positioned at the picture; the representation closes it with closeStream.
    virtual bool openStream(XoStreamRef& r_stream) = 0;
    virtual void closeStream();
    bool loadHeader(uint32_t& r_width, uint32_t& r_height, uint32_t& r_frame_count) override;
    bool loadFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count, bool& r_premultiplied) override;

  private:
    bool ensureLoader();
    void dropLoader();

    bool m_compression_known = false;
    uint32_t m_compression = 0;
    XoImageLoader* m_loader = nullptr;
    XoStreamRef m_stream = nullptr;
};

// The kinds' creators: each answers a first reference and puts the representation at the head
// of the cache; false when memory runs out.
bool XoImageRepCreateReferenced(XoStringRef path, XoStringRef search_key, XoImageRep*& r_rep);
// The cached representation whose search key is `name` (exact comparison), with one more
// reference; otherwise a new referenced one with `name` as path and key.
bool XoImageRepCreateWithFileName(XoStringRef name, XoImageRep*& r_rep);
bool XoImageRepCreateResident(const void* bytes, uint32_t length, XoImageRep*& r_rep);
bool XoImageRepCreateVector(const void* bytes, uint32_t length, XoImageRep*& r_rep);
// Vector when the data is longer than 2 bytes and begins with "TvD", otherwise resident.
bool XoImageRepCreateWithData(XoDataRef data, XoImageRep*& r_rep);
bool XoImageRepCreateCompressed(const XoCompressedImage* image, XoImageRep*& r_rep);
// Raw 32-bit pixel words in the byte order `format` (kXoImagePixelFormat...).
bool XoImageRepCreatePixelData(XoDataRef data, uint32_t width, uint32_t height, uint32_t format,
                               bool premultiplied, XoImageRep*& r_rep);
bool XoImageRepCreateResampled(uint32_t width, uint32_t height, bool flip_horizontal, bool flip_vertical,
                               XoImageRep* source, XoImageRep*& r_rep);
// Whether a resampled representation is the one wanted.
bool XoImageRepResampledMatches(XoImageRep* rep, uint32_t width, uint32_t height, bool flip_horizontal,
                                bool flip_vertical, XoImageRep* source);

// Versions of one picture for several screen densities, told apart by suffixes between the base
// name and the extension ("@2x", "@extra-high", "@high", ...): a path with a suffix opens that
// density's file alone (success without a representation when it does not exist); a path
// without one gathers every density version that exists (false when none does), found again
// through the cache by the path. Nothing is looked for while secure mode bars the disk.
bool XoResolutionImageRepCreateWithPath(XoStringRef path, XoImageRep*& r_rep);
// The base (before the suffix or the extension), the extension (from the file name's first dot)
// and the density of a suffix (1.0 without one); false for an empty path.
bool XoImagePathSplitDensity(XoStringRef path, XoStringRef& r_base, XoStringRef& r_extension,
                             bool& r_has_suffix, float& r_density);

// The bytes a resident or vector representation keeps (null and 0 for other kinds), and the
// record a legacy one keeps (null for other kinds).
void XoImageRepGetData(XoImageRep* rep, const uint8_t*& r_bytes, uint32_t& r_length);
const XoCompressedImage* XoImageRepGetCompressed(XoImageRep* rep);
// The density of the metadata, else 72.
double XoImageRepGetDensity(XoImageRep* rep);

// The cache's byte limit (268,435,456 at start-up) and the bytes in use.
uint32_t XoImageRepCacheGetLimit();
void XoImageRepCacheSetLimit(uint32_t limit);
uint32_t XoImageRepCacheGetUsage();
// Drops the decoded frames of every representation from the eviction cursor to the head.
void XoImageRepCacheFlushAll();

// The codec options of the engine's image settings (screen gamma, JPEG quality, the default
// colour table as the fallback palette, the display's colour names for XPM).
const XoImageCodecOptions* XoImageEngineCodecOptions();
