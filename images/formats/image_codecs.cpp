// The factory's table of loaders by format code.
#include "images/formats/image_codecs.h"

#include "foundation/values/error.h"

#include <iterator>

namespace {

using LoaderMaker = XoImageLoader* (*)(XoStreamRef, const XoImageCodecOptions*);

// By format code; none for the drawing format (its bytes are kept as drawing data).
constexpr LoaderMaker kLoaders[] = {
    XoXWDLoaderCreate,    // 0 unknown: tried as XWD
    XoGIFLoaderCreate,    // 1
    XoPNGLoaderCreate,    // 2
    XoJPEGLoaderCreate,   // 3
    nullptr,              // 4 drawing
    XoBMPLoaderCreate,    // 5
    XoXBMLoaderCreate,    // 6
    XoXPMLoaderCreate,    // 7
    XoNetpbmLoaderCreate, // 8
    XoXWDLoaderCreate,    // 9
};

} // namespace

XoImageLoader* XoImageCodecCreateLoader(XoStreamRef stream, uint32_t format,
                                        const XoImageCodecOptions* options) {
    if (format >= std::size(kLoaders) || kLoaders[format] == nullptr) return nullptr;
    XoImageLoader* loader = kLoaders[format](stream, options);
    if (loader == nullptr) XoErrorThrowOutOfMemory();
    return loader;
}
