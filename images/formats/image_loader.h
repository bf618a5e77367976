// Image loaders: one class per file format, each reading one picture from a stream and handing
// out its size, hot spot, name, density and frames as 32-bit bitmaps. A loader is made by the
// factory from a format code, found by looking at the stream's first bytes. The codecs read no
// engine globals: the caller's options record carries the screen gamma, the JPEG quality and an
// optional colour-transform callback (the display's, supplied from above this library).
#pragma once

#include "foundation/io/stream.h"
#include "foundation/text/string.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>

enum : uint32_t {
    kXoImageFormatUnknown = 0,
    kXoImageFormatGIF = 1,
    kXoImageFormatPNG = 2,
    kXoImageFormatJPEG = 3,
    kXoImageFormatDrawing = 4,
    kXoImageFormatBMP = 5,
    kXoImageFormatXBM = 6,
    kXoImageFormatXPM = 7,
    kXoImageFormatNetpbm = 8,
    kXoImageFormatXWD = 9,
};

// The compression code (images/formats/compressed_image.h) a format's bytes are kept under: GIF,
// PNG, JPEG and the drawing format; 0 for the formats that are decoded at once.
uint32_t XoImageFormatToCompression(uint32_t format);

struct XoImageMetadata {
    uint32_t flags; // bit 0: the density is known
    double density; // dots per inch
};
inline constexpr uint32_t kXoImageMetadataDensity = 1;

struct XoImageBitmapFrame {
    XoImageBitmap* bitmap; // 0xAARRGGBB words, not premultiplied
    uint32_t duration;     // milliseconds (GIF only)
    float x_scale, y_scale;
};
// Destroys every frame's bitmap and the array (null allowed).
void XoImageBitmapFramesDestroy(XoImageBitmapFrame* frames, uint32_t count);

// A picture's colour space, handed to the colour-transform callback.
struct XoImageColorSpaceInfo {
    uint32_t kind;        // 1 calibrated RGB, 2 sRGB, 3 ICC profile
    double calibrated[9]; // white x, y; red x, y; green x, y; blue x, y; gamma
    uint32_t intent;      // sRGB rendering intent
    const uint8_t* profile;
    uint32_t profile_length;
};

// Colour management supplied by the caller: `create` answers a transform or false (no error:
// the reader then corrects gamma alone); `apply` converts the bitmap in place.
struct XoImageColorTransformer {
    void* context;
    bool (*create)(void* context, const XoImageColorSpaceInfo& info, void*& r_transform);
    void (*apply)(void* context, void* transform, XoImageBitmap* bitmap);
    void (*release)(void* context, void* transform);
};

struct XoImageCodecOptions {
    // The display's gamma; a value that is not finite and positive stands for 2.2.
    double screen_gamma = 2.2;
    const XoImageColorTransformer* transformer = nullptr;
    // The JPEG writer's quality, 0 to 100.
    int jpeg_quality = 100;
    // The palette a picture of too many colours is mapped onto for the GIF writer (up to 255
    // entries: the engine's default colour table); the web-safe palette when there is none.
    const XoPaletteEntry* fallback_palette = nullptr;
    uint32_t fallback_count = 0;
    // The display's colour names for XPM (opaque colour words); none: only "#RRGGBB" and "none".
    bool (*lookup_color)(void* context, const char* name, uint32_t& r_colour) = nullptr;
    void* lookup_context = nullptr;
};
// The screen gamma to use: the options' when finite and positive, else 2.2.
double XoImageScreenGamma(const XoImageCodecOptions* options);

class XoImageLoader {
  public:
    XoImageLoader(XoStreamRef stream, const XoImageCodecOptions* options);
    XoImageLoader(const XoImageLoader&) = delete;
    XoImageLoader& operator=(const XoImageLoader&) = delete;
    virtual ~XoImageLoader();

    virtual uint32_t formatCode() const = 0;
    virtual bool frameCount(uint32_t& r_count);

    bool ensureHeader();
    bool ensureFrames();
    bool getGeometry(uint32_t& r_width, uint32_t& r_height);
    bool getHotSpot(uint32_t& r_x, uint32_t& r_y);
    bool copyName(XoStringRef& r_name);
    bool getMetadata(XoImageMetadata& r_metadata);
    // Hands the frames over (the caller destroys them); a second call succeeds with none.
    bool takeFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count);

  protected:
    struct Header {
        uint32_t width, height, hot_x, hot_y;
        XoStringRef name; // a new reference, or null for the empty name
        uint32_t frame_count;
    };
    // `metadata` is the loader's own field; a reader that knows no density leaves it.
    virtual bool readHeader(Header& r_header, XoImageMetadata& x_metadata) = 0;
    virtual bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) = 0;

    XoStreamRef stream() const { return m_stream; }
    const XoImageCodecOptions& options() const { return m_options; }
    uint32_t width() const { return m_width; }
    uint32_t height() const { return m_height; }

  private:
    bool m_header_read = false;
    bool m_frames_read = false;
    bool m_usable = true;
    XoStreamRef m_stream;
    XoImageCodecOptions m_options;
    uint32_t m_width = 0, m_height = 0, m_hot_x = 0, m_hot_y = 0;
    XoImageBitmapFrame* m_frames = nullptr;
    uint32_t m_frame_count = 0;
    XoImageMetadata m_metadata = {};
    XoStringRef m_name = nullptr;
};

// The format of the stream's picture by its first bytes; the position is unchanged afterwards.
// False only when 8 bytes cannot be read or the position cannot be restored.
bool XoImageLoaderIdentify(XoStreamRef stream, uint32_t& r_format);
// The factory: false for the drawing format, codes above 9, and when memory runs out.
bool XoImageLoaderCreate(XoStreamRef stream, uint32_t format, const XoImageCodecOptions* options,
                         XoImageLoader*& r_loader);
bool XoImageLoaderCreateForStream(XoStreamRef stream, const XoImageCodecOptions* options,
                                  XoImageLoader*& r_loader);
void XoImageLoaderDestroy(XoImageLoader* loader);

// Reads exactly `count` bytes; a short read is a format failure, not a pending error (out of
// memory stays pending).
bool XoImageStreamRead(XoStreamRef stream, void* buffer, uint32_t count);
// A one-entry frame list for a decoded bitmap (which it takes over, destroyed on failure).
bool XoImageSingleFrame(XoImageBitmap* bitmap, XoImageBitmapFrame*& r_frames, uint32_t& r_count);
