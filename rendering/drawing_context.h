// The engine's drawing context: the interface every object of a stack draws itself through
// (cards, groups, controls, field text, images, selection handles). It speaks the engine's own
// vocabulary (16-bit rectangles and points, 16-bit colour channels, ink codes, line and fill
// styles, gradient records) and turns each call into calls on one graphics-layer context.
//
// XoRasterContext draws into a graphics context (a window's surface, a tile, or pixels of its
// own); XoOffscreenContext is the same over pixels that a snapshot owns and answers another
// kind. The creator owns a context and destroys it when its drawing pass is done.
//
// The context's own settings (ink, opacity, colours, line attributes, dashes, fill style) are
// not part of save and restore, which only save the graphics layer's state: the getters answer
// the last values set. A failed graphics operation leaves the graphics context invalid, and later
// calls draw nothing.
#pragma once

#include "graphics/context.h"
#include "graphics/geometry.h"
#include "graphics/image.h"

#include <cstdint>

struct XoBitmapEffects;
struct XoGPath;

// What a context draws into.
enum XoContextKind : uint8_t {
    kXoContextKindWindow = 0,
    kXoContextKindOffscreen = 1,
    kXoContextKindRecording = 2,
};

// Fill styles of setFillStyle.
enum : int16_t {
    kXoFillStyleSolid = 0,
    kXoFillStyleTiled = 1,
    kXoFillStyleStippled = 2,
    kXoFillStyleOpaqueStippled = 3,
};

// Line styles, caps and joins of setLineAttributes.
enum : uint16_t {
    kXoLineStyleSolid = 0,
    kXoLineStyleDashed = 1,
    kXoCapButt = 1,
    kXoCapRound = 2,
    kXoCapSquare = 3,
    kXoJoinRound = 0,
    kXoJoinMiter = 1,
    kXoJoinBevel = 2,
};

// The inks of setInk that later code names.
enum : uint8_t {
    kXoInkClear = 0,
    kXoInkSrcCopy = 3,
    kXoInkSrcXor = 6,
    kXoInkNoop = 5,
    kXoInkBlendSrcOver = 29,
    kXoInkBlendExclusion = 49,
    kXoInkLast = 49,
};

// The graphics blend code an ink draws with (source over above the last ink).
uint32_t XoInkToBlendMode(uint8_t ink);

// An image used as a tiled fill. Subsystems that own pictures derive from it; the context only
// asks for the image to tile under the drawing transform. Reference-counted: a new pattern
// carries one reference.
class XoPattern {
  public:
    XoPattern(const XoPattern&) = delete;
    XoPattern& operator=(const XoPattern&) = delete;

    // The image and its transform for drawing under `transform`; true when one is available,
    // which unlock then gives back.
    virtual bool lockForTransform(const XoGAffineTransform& transform, XoGImage*& r_image,
                                  XoGAffineTransform& r_image_transform) = 0;
    virtual void unlock(XoGImage* image) = 0;
    // The graphics image filter the pattern tiles with.
    virtual uint32_t getFilter() const = 0;

    void retain() { m_references++; }
    // Frees the pattern at the last reference.
    void release() {
        if (--m_references == 0) delete this;
    }

  protected:
    XoPattern() = default;
    virtual ~XoPattern() = default;

  private:
    uint32_t m_references = 1;
};

// Null is allowed for each.
inline XoPattern* XoPatternRetain(XoPattern* pattern) {
    if (pattern != nullptr) pattern->retain();
    return pattern;
}
inline void XoPatternRelease(XoPattern* pattern) {
    if (pattern != nullptr) pattern->release();
}

// A gradient as the context fills with it. `bits` holds the kind in bits 0-3 (0 none, 3
// linear, 4 radial, 5 conical, 6 diamond, 7 spiral, 8 xy, 9 sqrtxy), the quality in bits 4-5
// (1 good), mirror in bit 6 and wrap in bit 7. The ramp is `stopCount` stops `rampStride` words
// apart, each beginning with its offset (0..65535) and its colour (alpha << 24 | red << 16 |
// green << 8 | blue), so that a record with wider stops can be handed over as it is.
struct XoGradientFill {
    uint32_t bits;
    uint8_t repeat;
    uint8_t stopCount;
    XoPoint from, to, via;
    const uint32_t* ramp;
    uint32_t rampStride;
};

// An image to draw and how: the flags say whether a transform (applied about the image's
// origin) and a nine-slice centre rectangle (in points) are given; the scales are the image's
// pixels per point (0 counts as 1). The context neither retains nor releases the image.
struct XoImageDescriptor {
    enum : uint8_t {
        kHasTransform = 1,
        kHasCentre = 2,
    };
    uint8_t flags = 0;
    XoGAffineTransform transform = {0, 0, 0, 0, 0, 0};
    XoGRectangle centre = {0, 0, 0, 0};
    uint32_t filter = 0;
    float xScale = 1;
    float yScale = 1;
    XoGImage* image = nullptr;
};

// The display's fixed colours.
inline constexpr XoColor kXoDisplayBlack = {0, 0, 0};
inline constexpr XoColor kXoDisplayWhite = {0xFFFF, 0xFFFF, 0xFFFF};
inline constexpr XoColor kXoDisplayGray = {0x8080, 0x8080, 0x8080};
inline constexpr XoColor kXoDisplayBackground = {0xC0C0, 0xC0C0, 0xC0C0};

class XoContext {
  public:
    XoContext() = default;
    XoContext(const XoContext&) = delete;
    XoContext& operator=(const XoContext&) = delete;
    virtual ~XoContext() = default;

    // Transparency groups: begin opens one (without force, at full opacity and source over it
    // only counts the nesting), end composites it.
    virtual void begin(bool force) = 0;
    // Opens a group whose content the effects decorate, over the shape; answers true.
    virtual bool beginWithEffects(const XoBitmapEffects* effects, const XoRectangle& shape) = 0;
    virtual void end() = 0;

    virtual XoContextKind getType() const = 0;
    // Whether the caller may invert by drawing white with the exclusion ink (else it draws in
    // black); answers that, whatever the flag.
    virtual bool changeInvertible(bool flag) = 0;

    virtual void save() = 0;
    virtual void restore() = 0;

    // Intersects the clip with the rectangle.
    virtual void clipRect(const XoRectangle& rect) = 0;
    // Replaces the clip by the rectangle snapped outward to device pixels.
    virtual void setClip(const XoRectangle& rect) = 0;
    virtual XoRectangle getClip() const = 0;
    virtual void clearClip() = 0;

    virtual void translate(int16_t dx, int16_t dy) = 0;
    // Back to the base transform of the device.
    virtual void resetTransform() = 0;
    // 1 antialiased, anything else not (unless a fractional device transform locks it on).
    virtual void setQuality(uint8_t quality) = 0;

    virtual void setInk(uint8_t ink) = 0;
    virtual uint8_t getInk() const = 0;
    virtual void setOpacity(uint8_t opacity) = 0;
    virtual uint8_t getOpacity() const = 0;
    // The colour of fills, strokes and text.
    virtual void setForeground(const XoColor& colour) = 0;
    // The colour behind opaque text.
    virtual void setBackground(const XoColor& colour) = 0;

    // Dash lengths in pixels (a 0 becomes 0.01); they take effect with the dashed line style.
    virtual void setDashes(uint16_t offset, const uint8_t* lengths, uint16_t count) = 0;
    virtual void setFillStyle(int16_t style, XoPattern* pattern, int16_t origin_x, int16_t origin_y) = 0;
    // The pattern answered is not retained.
    virtual void getFillStyle(int16_t& r_style, XoPattern*& r_pattern, int16_t& r_origin_x,
                              int16_t& r_origin_y) const = 0;
    virtual void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) = 0;
    virtual void getLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap,
                                   uint16_t& r_join) const = 0;
    virtual void setMiterLimit(double limit) = 0;
    virtual double getMiterLimit() const = 0;
    // Fills and strokes with the gradient; null, kind none or no stops leave the paints as they
    // are.
    virtual void setGradient(const XoGradientFill* gradient) = 0;

    // Lines run through pixel centres.
    virtual void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) = 0;
    // One point draws a dot; more a polyline, or a polygon when closed.
    virtual void drawLines(const XoPoint* points, uint16_t count, bool closed) = 0;
    // `segments` holds x1, y1, x2, y2 per segment, drawn as given.
    virtual void drawSegments(const int16_t* segments, uint16_t count) = 0;

    // Rectangles, rounded rectangles, arcs and pies within the rectangle. Strokes of width 0 run
    // through pixel centres; with `inside` a wide stroke or a fill keeps within the rectangle.
    virtual void drawRect(const XoRectangle& rect, bool inside) = 0;
    virtual void fillRect(const XoRectangle& rect, bool inside) = 0;
    virtual void fillRects(const XoRectangle* rects, uint16_t count) = 0;
    virtual void fillPolygon(const XoPoint* points, uint16_t count) = 0;
    virtual void drawRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) = 0;
    virtual void fillRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) = 0;
    // Angles in degrees counter-clockwise from three o'clock.
    virtual void drawArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) = 0;
    virtual void drawSegment(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) = 0;
    virtual void fillArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) = 0;
    // A graphics-layer path in user coordinates.
    virtual void drawGraphicsPath(const XoGPath* path) = 0;
    virtual void fillGraphicsPath(const XoGPath* path, bool even_odd) = 0;

    // The source rectangle (sx, sy, sw, sh) of the image drawn with its top left at (dx, dy).
    virtual void drawImage(const XoImageDescriptor& image, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
                           int16_t dx, int16_t dy) = 0;

    // Saves the graphics state and hands out the graphics context (not retained) for direct
    // drawing until unlockGContext; answers true.
    virtual bool lockGContext(XoGContext*& r_context) = 0;
    virtual void unlockGContext(XoGContext* context) = 0;
    virtual XoGAffineTransform getDeviceTransform() const = 0;

    virtual uint32_t getDepth() const = 0;
    virtual const XoColor& getBlack() const = 0;
    virtual const XoColor& getWhite() const = 0;
    virtual const XoColor& getGray() const = 0;
    virtual const XoColor& getBackgroundColor() const = 0;
};

class XoRasterContext : public XoContext {
  public:
    // Over an existing graphics context (retained).
    explicit XoRasterContext(XoGContext* context);
    // Over new pixels (all 0) of the size; over the caller's 32-bit pixels. Check isValid.
    XoRasterContext(uint32_t width, uint32_t height, bool alpha);
    XoRasterContext(uint32_t width, uint32_t height, uint32_t stride, void* pixels, bool alpha);
    ~XoRasterContext() override;

    // False when the graphics context could not be made or has failed since.
    bool isValid() const;
    XoGContext* getGContext() const { return m_context; }

    void begin(bool force) override;
    bool beginWithEffects(const XoBitmapEffects* effects, const XoRectangle& shape) override;
    void end() override;
    XoContextKind getType() const override { return kXoContextKindWindow; }
    bool changeInvertible(bool flag) override;
    void save() override;
    void restore() override;
    void clipRect(const XoRectangle& rect) override;
    void setClip(const XoRectangle& rect) override;
    XoRectangle getClip() const override;
    void clearClip() override;
    void translate(int16_t dx, int16_t dy) override;
    void resetTransform() override;
    void setQuality(uint8_t quality) override;
    void setInk(uint8_t ink) override;
    uint8_t getInk() const override { return m_ink; }
    void setOpacity(uint8_t opacity) override;
    uint8_t getOpacity() const override { return m_opacity; }
    void setForeground(const XoColor& colour) override;
    void setBackground(const XoColor& colour) override { m_background = colour; }
    void setDashes(uint16_t offset, const uint8_t* lengths, uint16_t count) override;
    void setFillStyle(int16_t style, XoPattern* pattern, int16_t origin_x, int16_t origin_y) override;
    void getFillStyle(int16_t& r_style, XoPattern*& r_pattern, int16_t& r_origin_x,
                      int16_t& r_origin_y) const override;
    void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
    void getLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap,
                           uint16_t& r_join) const override;
    void setMiterLimit(double limit) override;
    double getMiterLimit() const override { return m_miter_limit; }
    void setGradient(const XoGradientFill* gradient) override;
    void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
    void drawLines(const XoPoint* points, uint16_t count, bool closed) override;
    void drawSegments(const int16_t* segments, uint16_t count) override;
    void drawRect(const XoRectangle& rect, bool inside) override;
    void fillRect(const XoRectangle& rect, bool inside) override;
    void fillRects(const XoRectangle* rects, uint16_t count) override;
    void fillPolygon(const XoPoint* points, uint16_t count) override;
    void drawRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) override;
    void fillRoundRect(const XoRectangle& rect, uint16_t corner, bool inside) override;
    void drawArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) override;
    void drawSegment(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) override;
    void fillArc(const XoRectangle& rect, uint16_t start, uint16_t angle, bool inside) override;
    void drawGraphicsPath(const XoGPath* path) override;
    void fillGraphicsPath(const XoGPath* path, bool even_odd) override;
    void drawImage(const XoImageDescriptor& image, int16_t sx, int16_t sy, uint16_t sw, uint16_t sh,
                   int16_t dx, int16_t dy) override;
    bool lockGContext(XoGContext*& r_context) override;
    void unlockGContext(XoGContext* context) override;
    XoGAffineTransform getDeviceTransform() const override;
    uint32_t getDepth() const override { return 32; }
    const XoColor& getBlack() const override { return kXoDisplayBlack; }
    const XoColor& getWhite() const override { return kXoDisplayWhite; }
    const XoColor& getGray() const override { return kXoDisplayGray; }
    const XoColor& getBackgroundColor() const override { return kXoDisplayBackground; }

    // The colour behind opaque text.
    const XoColor& getBackground() const { return m_background; }

  private:
    void initialize();
    // The inset of a stroked or filled rectangle for the current line width.
    float strokeInset(bool inside) const;
    float fillInset(bool inside) const;

    XoGContext* m_context = nullptr;
    XoColor m_background = kXoDisplayBlack;
    uint8_t m_ink = kXoInkSrcCopy;
    uint8_t m_opacity = 255;
    int32_t m_pattern_x = 0;
    int32_t m_pattern_y = 0;
    XoPattern* m_pattern = nullptr;
    int16_t m_fill_style = kXoFillStyleSolid;
    uint16_t m_line_width = 0;
    uint16_t m_line_style = kXoLineStyleSolid;
    uint16_t m_cap_style = kXoCapButt;
    uint16_t m_join_style = kXoJoinBevel;
    double m_miter_limit = 0;
    uint16_t m_dash_offset = 0;
    float* m_dashes = nullptr;
    uint16_t m_dash_count = 0;
    bool m_antialias_locked = false;
};

// A raster context over pixels that an offscreen drawing (a snapshot) owns.
class XoOffscreenContext : public XoRasterContext {
  public:
    using XoRasterContext::XoRasterContext;
    XoContextKind getType() const override { return kXoContextKindOffscreen; }
};

// The shapes the context strokes and fills, added to the graphics context's current path in user
// coordinates (computed at half-pixel resolution). The corner size is twice the corner radius.
void XoContextBuildRoundRect(XoGContext* context, float x, float y, float width, float height,
                             uint16_t corner);
// Nothing for an empty rectangle or a 0 angle; the sweep is capped at 360 degrees.
void XoContextBuildArc(XoGContext* context, float x, float y, float width, float height, uint16_t start,
                       uint16_t angle);
// The arc closed through its centre.
void XoContextBuildPie(XoGContext* context, float x, float y, float width, float height, uint16_t start,
                       uint16_t angle);
