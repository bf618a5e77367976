// The fuzz entries of the image library's readers: identification by content and one per
// format. Each decodes whatever the loader accepts, checks the frames it hands out, and writes a
// decoded frame back as PNG and reads it again. Each fuzz target's file defines libFuzzer's entry
// over its function when built as a fuzzer; the unit tests run the seed corpora through them.
#pragma once

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_loader.h"
#include "images/formats/png_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

int XoImageIdentifyFuzzInput(const uint8_t* data, size_t size);
int XoPNGFuzzInput(const uint8_t* data, size_t size);
int XoGIFFuzzInput(const uint8_t* data, size_t size);
int XoJPEGFuzzInput(const uint8_t* data, size_t size);
int XoBMPFuzzInput(const uint8_t* data, size_t size);
int XoNetpbmFuzzInput(const uint8_t* data, size_t size);
int XoXBMFuzzInput(const uint8_t* data, size_t size);
int XoXPMFuzzInput(const uint8_t* data, size_t size);
int XoXWDFuzzInput(const uint8_t* data, size_t size);

// Decodes the bytes with the loader of `format` (identified when `format` is above 9) and checks
// what comes out.
inline int XoImageFuzzDecode(const uint8_t* data, size_t size, uint32_t format, bool round_trip = true) {
    if (size > (1u << 24)) return 0;
    XoStreamRef stream;
    if (!XoMemoryInputStreamCreate(data, uint32_t(size), stream)) std::abort();
    XoImageLoader* loader = nullptr;
    bool created = format > kXoImageFormatXWD ? XoImageLoaderCreateForStream(stream, nullptr, loader)
                                              : XoImageLoaderCreate(stream, format, nullptr, loader);
    if (created) {
        uint32_t width = 0, height = 0;
        XoImageBitmapFrame* frames = nullptr;
        uint32_t count = 0;
        if (loader->getGeometry(width, height) && loader->takeFrames(frames, count)) {
            uint64_t bytes = 0;
            for (uint32_t i = 0; i < count; ++i) {
                const XoImageBitmap* bitmap = frames[i].bitmap;
                if (bitmap == nullptr || !XoImageSizeIsWithinBudget(bitmap->width, bitmap->height))
                    std::abort();
                bytes += uint64_t{bitmap->stride} * bitmap->height;
            }
            if (bytes > kXoImageMaxFrameBytes) std::abort();
            if (count > 0 && round_trip) {
                XoStreamRef out;
                if (!XoMemoryOutputStreamCreate(out)) std::abort();
                uint32_t written;
                if (XoImageWritePNG(frames[0].bitmap, nullptr, nullptr, out, written)) {
                    void* buffer;
                    uint32_t length;
                    if (!XoMemoryOutputStreamFinish(out, buffer, length)) std::abort();
                    if (XoImageFuzzDecode(static_cast<uint8_t*>(buffer), length, kXoImageFormatPNG, false) !=
                        0)
                        std::abort();
                    XoMemoryDeallocate(buffer);
                }
                XoValueRelease(out);
            }
            XoImageBitmapFramesDestroy(frames, count);
        }
        XoImageLoaderDestroy(loader);
    }
    XoValueRelease(stream);
    XoErrorReset();
    return 0;
}
