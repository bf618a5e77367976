// Alpha masks: one byte of coverage per pixel over a rectangle of device pixels, the input and
// output of the mask filters (stipple, blur and spread of the layer effects). A mask owns its
// image when it has one: made by XoGMaskAllocateImage, freed by XoGMaskFreeImage.
#pragma once

#include "graphics/geometry.h"

#include <cstddef>
#include <cstdint>

// The one mask format the filters handle.
inline constexpr uint32_t kXoGMaskFormatA8 = 0;

// How far a filtered mask may reach beyond its source on each side.
struct XoGMaskMargin {
    int32_t x;
    int32_t y;
};

struct XoGMask {
    uint8_t* image;                 // none when only the bounds are wanted
    XoGIntegerEdgeRectangle bounds; // right and bottom exclusive
    uint32_t rowBytes;
    uint32_t format;
};

// Bytes of the mask's image (row bytes × height); 0 when the bounds are empty or inverted, or when
// the size does not fit 31 bits.
size_t XoGMaskComputeImageSize(const XoGMask& mask);
// Allocates the image of XoGMaskComputeImageSize bytes, cleared; false when that size is 0 or
// memory runs out (the image is then unset).
bool XoGMaskAllocateImage(XoGMask& x_mask);
void XoGMaskFreeImage(XoGMask& x_mask);

// A filter that makes a new mask from a mask (the raster engine's mask filter). Filters are
// reference counted, starting at 1, and immutable.
class XoGMaskFilter {
  public:
    // Makes a new filter of the same kind as a serialised one would be read back; false when it
    // cannot.
    using Factory = bool (*)(XoGMaskFilter*& r_filter);

    void retain() { ++m_references; }
    void release() {
        if (--m_references == 0) delete this;
    }

    virtual Factory getFactory() const = 0;
    virtual uint32_t getFormat() const = 0;
    // Makes r_destination (bounds, row bytes, format, and an image when the source has one) from
    // the source under the device matrix; `r_margin`, when given, receives how far the result
    // may reach beyond the source's bounds. False when the source cannot be filtered or memory
    // runs out (no image is then made).
    virtual bool filterMask(XoGMask& r_destination, const XoGMask& source, const XoGAffineTransform& matrix,
                            XoGMaskMargin* r_margin) const = 0;
    // "Name: (parameters)", for diagnostics.
    virtual const char* getDescription() const = 0;

  protected:
    XoGMaskFilter() = default;
    virtual ~XoGMaskFilter() = default;

  private:
    uint32_t m_references = 1;
};
