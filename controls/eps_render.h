// The PostScript of an EPS control drawn by Ghostscript's library (loaded when first needed):
// the document's bounding box scaled onto width × height pixels, with transparency where it
// paints nothing. False when the library is missing or the document fails to run.
#pragma once

#include "images/formats/image_bitmap.h"

#include <cstdint>
#include <string>

struct XoEPSPage {
    int16_t left, bottom;   // the bounding box's lower-left corner, in points
    uint16_t width, height; // its size in points
};

// A new unpremultiplied bitmap of the size.
bool XoEPSRenderPostScript(const std::string& postscript, const XoEPSPage& page, uint32_t width,
                           uint32_t height, XoImageBitmap*& r_bitmap);
