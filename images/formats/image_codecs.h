// The loader of each format, for the factory (private to the image library).
#pragma once

#include "foundation/values/error.h"
#include "images/formats/image_loader.h"

#include <new>

// A new loader of the format, or null (the drawing format, an unknown code, no
// memory).
XoImageLoader* XoImageCodecCreateLoader(XoStreamRef stream, uint32_t format,
                                        const XoImageCodecOptions* options);

XoImageLoader* XoGIFLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoPNGLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoJPEGLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoBMPLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoXBMLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoXPMLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoNetpbmLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
XoImageLoader* XoXWDLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);

// A one-entry frame list of a new bitmap of the size that `decode` fills (false
// for malformed data); the bitmap is destroyed when decoding fails or memory
// runs out.
template <typename Decode>
bool XoImageDecodeSingleFrame(uint32_t width, uint32_t height, Decode decode, XoImageBitmapFrame*& r_frames,
                              uint32_t& r_count) {
    XoImageBitmap* bitmap;
    if (!XoImageBitmapCreate(width, height, bitmap)) return false;
    bool ok;
    try {
        ok = decode(bitmap);
    } catch (const std::bad_alloc&) {
        ok = XoErrorThrowOutOfMemory();
    }
    if (!ok) {
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    return XoImageSingleFrame(bitmap, r_frames, r_count);
}

// The loader of a single-frame format: `Loader` reads the header with `readHeaderOnly(header)`
// and fills the frame's bitmap with `decode(bitmap)` (both private, with this class a friend);
// running out of memory in either is an out-of-memory failure.
template <typename Loader, uint32_t kFormat> class XoSingleFrameLoader : public XoImageLoader {
  public:
    using XoImageLoader::XoImageLoader;
    uint32_t formatCode() const final { return kFormat; }

  protected:
    bool readHeader(Header& r_header, XoImageMetadata&) final {
        try {
            return static_cast<Loader*>(this)->readHeaderOnly(r_header);
        } catch (const std::bad_alloc&) {
            return XoErrorThrowOutOfMemory();
        }
    }
    bool readFrames(XoImageBitmapFrame*& r_frames, uint32_t& r_count) final {
        return XoImageDecodeSingleFrame(
            width(), height(),
            [this](XoImageBitmap* bitmap) { return static_cast<Loader*>(this)->decode(bitmap); }, r_frames,
            r_count);
    }
};
