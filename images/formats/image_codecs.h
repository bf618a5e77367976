// The loader of each format, for the factory (private to the image library).
#pragma once

#include "images/formats/image_loader.h"

// A new loader of the format, or null (the drawing format, an unknown code, no memory).
XoImageLoader* XoImageCodecCreateLoader(XoStreamRef stream, uint32_t format,
                                        const XoImageCodecOptions* options);

XoImageLoader* XoPNGLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options);
