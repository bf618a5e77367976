// The factory's table of loaders by format code.
#include "images/formats/image_codecs.h"

#include "foundation/values/error.h"

XoImageLoader* XoImageCodecCreateLoader(XoStreamRef stream, uint32_t format,
                                        const XoImageCodecOptions* options) {
    XoImageLoader* (*create)(XoStreamRef, const XoImageCodecOptions*) = nullptr;
    switch (format) {
    case kXoImageFormatPNG:
        create = XoPNGLoaderCreate;
        break;
    default:
        break;
    }
    if (create == nullptr) return nullptr;
    XoImageLoader* loader = create(stream, options);
    if (loader == nullptr) XoErrorThrowOutOfMemory();
    return loader;
}
