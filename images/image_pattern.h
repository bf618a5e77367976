// Image patterns and the pattern cache: an image's picture as a tiled paint for the drawing
// context, either a fixed graphics image or a representation whose frame is fetched at the
// density each drawing needs (re-rendered once for a rotated or skewed pattern transform, until
// the frame's density changes); the cache lets every object that tiles the same image share one
// pattern and counts its uses.
#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "rendering/drawing_context.h"

#include <cstdint>

class XoImageRep;
class XoObject;

class XoImagePattern final : public XoPattern {
  public:
    // A fixed picture: the raster copied (premultiplied when it is not), drawn at the scale.
    static XoImagePattern* CreateWithImage(const XoGRaster& raster, float scale, uint32_t filter);
    // A representation's frames under the pattern's own transform (the representation retained).
    static XoImagePattern* CreateWithImageRep(XoImageRep* rep, const XoGAffineTransform& transform,
                                              uint32_t filter);

    bool lockForTransform(const XoGAffineTransform& transform, XoGImage*& r_image,
                          XoGAffineTransform& r_image_transform) override;
    void unlock(XoGImage* image) override;
    uint32_t getFilter() const override { return m_filter; }

    // The fixed picture's opacity; false for a representation pattern.
    bool isOpaque() const;
    XoImageRep* getImageRep() const { return m_rep; }
    const XoGAffineTransform& getTransform() const { return m_transform; }
    // The picture's pixel size through the pattern's transform: the bounding box, each side
    // rounded up.
    void getSize(uint32_t& r_width, uint32_t& r_height) const;
    // Whether a re-rendered picture is held (rotated or skewed representation patterns).
    bool hasCachedImage() const { return m_cached_image != nullptr; }

  private:
    XoImagePattern() = default;
    ~XoImagePattern() override;

    XoImageRep* m_rep = nullptr;
    XoGAffineTransform m_transform = XoGAffineTransformMakeIdentity();
    uint32_t m_filter = 0;
    XoGImage* m_fixed_image = nullptr;
    XoGImage* m_cached_image = nullptr;
    XoGAffineTransform m_cached_transform = XoGAffineTransformMakeIdentity();
    float m_cached_x_scale = 0, m_cached_y_scale = 0;
};

// The frame image drawn through the transform with the filter into a new cleared bitmap
// (unpremultiplied unless asked): the transformed bounds rounded up, or the output size with the
// drawing scaled to fill it. False when memory runs out or the transform maps onto nothing.
bool XoImageRenderFrame(XoGImage* image, const XoGAffineTransform& transform, uint32_t filter,
                        const XoGSize* output_size, bool premultiplied, struct XoImageBitmap*& r_bitmap);

// The shared patterns of images by object. acquire resolves the id as icons are resolved (the
// object's stack, then its main stack) and answers the image's pattern with one more use (null
// when no image has the id or it shows nothing); release gives back the use of the pattern in
// the slot and empties it (a pattern the cache does not hold leaves the slot as it is).
namespace XoPatternCache {
XoPattern* acquire(uint32_t image_id, XoObject* object);
void release(XoPattern*& x_slot);
// The number of images in use as patterns.
uint32_t getEntryCount();
// Every entry dropped (at shutdown).
void flush();
} // namespace XoPatternCache

// The pattern of an object's colour index for drawing, taken from the cache (one use, given back
// with XoPatternCache::release): the stored pattern of the slot is an image id; built-in patterns
// have no picture in this build and give none.
XoPattern* XoObjectAcquirePattern(XoObject* object, uint32_t stored);

// Sets the context to draw in the object's effective colour or pattern of a colour index (its
// hilite form when `reversed`): a pattern tiles its image from the pattern origin, the fill
// style back to solid for a colour; a pattern whose image is missing draws in the index's
// fixed colour.
void XoContextSetObjectPaint(XoContext* context, XoObject* object, uint32_t index, bool reversed = false);
