// The shape of a stack's window, taken from an image: the source of the image's pixels (set by
// the image layer, above the screen, the way the screen sets the window painter of the redraw),
// the mask built from their alpha (none for an opaque image, a region for one whose pixels are
// either opaque or transparent, an alpha mask for one with partial alpha), and the alpha mask
// applied to a window's pixels.
#pragma once

#include "graphics/geometry.h"

#include <cstdint>
#include <vector>

class XoStack;

// An image's pixels: 0xAARRGGBB words (colour not premultiplied), rows of `width` words.
struct XoWindowShapePixels {
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> argb;
};

// The source: the pixels of the image with the id as the stack finds it, at its size times
// `scale` (device pixels per stack pixel); false when there is no such image or picture.
using XoWindowShapeSource = bool (*)(XoStack* stack, uint32_t image_id, double scale,
                                     XoWindowShapePixels& r_pixels);
void XoWindowShapeSetSource(XoWindowShapeSource source);
// Asks the source; false without one.
bool XoWindowShapeGetPixels(XoStack* stack, uint32_t image_id, double scale, XoWindowShapePixels& r_pixels);

enum XoWindowShapeKind : uint8_t {
    kXoWindowShapeNone = 0,
    // Every pixel opaque or transparent: the window is the region of the opaque ones.
    kXoWindowShapeRegion = 1,
    // Some pixels partly transparent: the window's pixels are weighted by the alpha bytes.
    kXoWindowShapeAlpha = 2,
};

struct XoWindowShapeMask {
    XoWindowShapeKind kind = kXoWindowShapeNone;
    uint32_t width = 0, height = 0;
    // The alpha byte of every pixel, rows of `width` bytes (an alpha mask only).
    std::vector<uint8_t> alpha;
    // Every maximal run of pixels whose alpha is not 0, one row high, top to bottom and left to
    // right in each row: the outline of the window and where it takes input.
    std::vector<XoRectangle> runs;
};

// The mask of the pixels (at most 32767 pixels each way; larger pictures are cut to that):
// false, with kind none, for an opaque or empty picture.
bool XoWindowShapeMaskFromPixels(const XoWindowShapePixels& pixels, XoWindowShapeMask& r_mask);

// Weights an area of premultiplied 0xAARRGGBB pixels (a window's, rows of `stride` bytes from
// its top-left corner; the area lies within them) by an alpha mask whose top-left corner is the
// window's: every channel c, alpha included, becomes c a / 255 (rounded: t = c a + 128, then
// (t + (t >> 8)) >> 8), so an opaque pixel takes the alpha a; pixels of the area outside the mask
// become 0.
void XoWindowShapeApplyAlpha(uint8_t* pixels, uint32_t stride, const XoGIntegerRectangle& area,
                             const XoWindowShapeMask& mask);
