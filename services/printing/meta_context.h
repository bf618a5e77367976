// The recording drawing context of printing: a card draws into it as into any context, and it
// keeps what was drawn as a tree of marks (shapes, text, images, paths, groups) with shared
// stroke and fill records, all in blocks of memory freed with the page. A print device derives
// from it: the page walk hands every top-level mark the device can express itself to
// renderNatively, and replays the others, with what lies under them, into a raster the device
// puts on the page as an image.
#pragma once

#include "rendering/drawing_context.h"

#include <cstdint>
#include <vector>

struct XoFont;

enum XoMarkKind : uint32_t {
    kXoMarkLine = 1,
    kXoMarkPolygon = 2,
    kXoMarkText = 3,
    kXoMarkRectangle = 4,
    kXoMarkRoundRect = 5,
    kXoMarkArc = 6,
    kXoMarkImage = 7,
    kXoMarkGroup = 11,
    kXoMarkLink = 12,
    kXoMarkPath = 13,
};

struct XoMarkStroke {
    uint16_t style = 0;
    uint16_t width = 0;
    uint16_t cap = kXoCapRound;
    uint16_t join = kXoJoinBevel;
    uint8_t* dashes = nullptr;
    uint16_t dash_length = 0;
    uint16_t dash_offset = 0;
    double miter_limit = 10.0;
};

struct XoMarkFill {
    int16_t style = kXoFillStyleSolid;
    XoColor colour = {0, 0, 0};
    XoPattern* pattern = nullptr; // retained
    int16_t origin_x = 0;
    int16_t origin_y = 0;
    XoGradientFill* gradient = nullptr; // a copy, ramp included
    XoMarkFill* next = nullptr;
};

struct XoMark {
    XoMarkKind kind;
    XoMark* next;
    XoMark* previous;
    XoRectangle clip;
    XoMarkStroke* stroke; // a stroked shape has one
    XoMarkFill* fill;
};

struct XoLineMark : XoMark {
    int16_t x1, y1, x2, y2;
};
struct XoPolygonMark : XoMark {
    XoPoint* points;
    uint16_t count;
    bool closed;
};
struct XoTextMark : XoMark {
    float x;
    int16_t y;
    XoFont* font; // retained by the context
    XoMarkFill* background;
    char16_t* text;
    uint32_t length;
};
// Rectangles, rounded rectangles and arcs; `inside` keeps a wide stroke or a fill within the
// rectangle, `inset` is the stroke width when it does.
struct XoShapeMark : XoMark {
    XoRectangle rect;
    uint16_t radius; // rounded rectangles: the corner size
    uint16_t start;  // arcs: degrees
    uint16_t angle;
    uint8_t segment; // arcs: closed through the centre
    bool inside;
    int16_t inset;
};
struct XoImageMark : XoMark {
    XoImageDescriptor descriptor; // its image retained by the context
    int16_t sx, sy;
    uint16_t sw, sh;
    int16_t dx, dy;
};
struct XoGroupMark : XoMark {
    XoMark* first;
    XoMark* last;
    XoGroupMark* parent;
    uint8_t opacity;
    uint8_t ink;
    const XoBitmapEffects* effects;
    XoRectangle effects_rect;
};
struct XoLinkMark : XoMark {
    char* destination;
    XoRectangle area;
};
struct XoPathMark : XoMark {
    XoGPath* path; // an immutable copy, retained by the context
    bool even_odd;
};

class XoMetaContext : public XoContext {
  public:
    // Records over the page rectangle, the first clip.
    explicit XoMetaContext(const XoRectangle& page);
    ~XoMetaContext() override;

    void begin(bool force) override;
    bool beginWithEffects(const XoBitmapEffects* effects, const XoRectangle& shape) override;
    void end() override;
    XoContextKind getType() const override { return kXoContextKindRecording; }
    bool changeInvertible(bool) override { return false; }
    void save() override;
    void restore() override;
    void clipRect(const XoRectangle& rect) override;
    void setClip(const XoRectangle& rect) override { m_clip = rect; }
    XoRectangle getClip() const override { return m_clip; }
    void clearClip() override { m_clip = m_page; }
    void translate(int16_t, int16_t) override {}
    void resetTransform() override {}
    void setQuality(uint8_t) override {}
    void setInk(uint8_t ink) override { m_ink = ink; }
    uint8_t getInk() const override { return m_ink; }
    void setOpacity(uint8_t opacity) override { m_opacity = opacity; }
    uint8_t getOpacity() const override { return m_opacity; }
    void setForeground(const XoColor& colour) override;
    void setBackground(const XoColor& colour) override;
    void setDashes(uint16_t offset, const uint8_t* lengths, uint16_t count) override;
    void setFillStyle(int16_t style, XoPattern* pattern, int16_t origin_x, int16_t origin_y) override;
    void getFillStyle(int16_t& r_style, XoPattern*& r_pattern, int16_t& r_origin_x,
                      int16_t& r_origin_y) const override;
    void setLineAttributes(uint16_t width, uint16_t style, uint16_t cap, uint16_t join) override;
    void getLineAttributes(uint16_t& r_width, uint16_t& r_style, uint16_t& r_cap,
                           uint16_t& r_join) const override;
    void setMiterLimit(double limit) override;
    double getMiterLimit() const override { return m_stroke != nullptr ? m_stroke->miter_limit : 0; }
    void setGradient(const XoGradientFill* gradient) override;
    void drawLine(int16_t x1, int16_t y1, int16_t x2, int16_t y2) override;
    void drawLines(const XoPoint* points, uint16_t count, bool closed) override;
    void drawSegments(const int16_t* segments, uint16_t count) override;
    void drawText(float x, int16_t y, XoStringRef text, XoFont* font, bool opaque, uint8_t chunked,
                  uint8_t direction) override;
    void drawTextSubstring(float x, int16_t y, XoStringRef text, uint32_t start, uint32_t length,
                           XoFont* font, bool opaque, uint8_t chunked, uint8_t direction) override;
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
    XoGAffineTransform getDeviceTransform() const override { return {1, 0, 0, 1, 0, 0}; }
    uint32_t getDepth() const override { return 32; }
    const XoColor& getBlack() const override { return kXoDisplayBlack; }
    const XoColor& getWhite() const override { return kXoDisplayWhite; }
    const XoColor& getGray() const override { return kXoDisplayGray; }
    const XoColor& getBackgroundColor() const override { return kXoDisplayBackground; }

    // A link over the area of the page (drawn by nothing; a device makes it a link).
    void drawLink(const char* destination, const XoRectangle& area);

    // Replays the mark (a group with its children) into the target within the clip; answers
    // whether the mark is `stop` or holds it (the replay then stopped there).
    bool replayMark(XoContext* target, const XoMark* mark, const XoMark* stop, const XoRectangle& clip);
    // Walks the top-level marks: natively where the device can, else through a raster.
    void renderPage();
    // The page walk over a group's children (a device renders a group in place with it).
    void renderMarks(const XoMark* first);

    const XoGroupMark* root() const { return m_root; }
    const XoRectangle& pageRect() const { return m_page; }

  protected:
    virtual bool canRenderNatively(const XoMark* mark) = 0;
    virtual void renderNatively(const XoMark* mark) = 0;
    // A raster over the page rectangle, in card coordinates; false when none can be made.
    virtual bool beginRaster(const XoRectangle& rect, XoGContext*& r_context) = 0;
    virtual void endRaster() = 0;

  private:
    struct Layer {
        int32_t nesting;
        XoGroupMark* group;
    };

    void* allocate(size_t size);
    template <typename T> T* newMark(XoMarkKind kind, bool stroked, bool filled);
    void newFillRecord();
    void newBackgroundRecord();
    void newStrokeRecord();
    void beginLayer(bool force);
    void recordShape(XoMarkKind kind, const XoRectangle& rect, bool stroked, bool inside, uint16_t radius,
                     uint16_t start, uint16_t angle, uint8_t segment);
    void recordPolygon(const XoPoint* points, uint16_t count, bool closed, bool stroked);
    void recordPath(const XoGPath* path, bool stroked, bool even_odd);
    void replayAttributes(XoContext* target, const XoMark* mark);

    XoRectangle m_page;
    XoRectangle m_clip;
    uint8_t m_ink = kXoInkSrcCopy;
    uint8_t m_opacity = 255;
    XoMarkStroke* m_stroke = nullptr;
    XoMarkFill* m_foreground = nullptr;
    XoMarkFill* m_background = nullptr;
    bool m_stroke_in_use = false;
    bool m_fill_in_use = false;
    bool m_background_in_use = false;
    XoGroupMark* m_root = nullptr;
    std::vector<Layer> m_layers;
    std::vector<XoRectangle> m_saved_clips;
    std::vector<void*> m_blocks;
    uint8_t* m_free = nullptr;
    size_t m_left = 0;
    // What the marks hold references to.
    std::vector<XoPattern*> m_patterns;
    std::vector<XoGImage*> m_images;
    std::vector<XoFont*> m_fonts;
    std::vector<XoGPath*> m_paths;
    // The raster of lockGContext.
    XoGContext* m_locked = nullptr;
    XoRectangle m_locked_rect = {0, 0, 0, 0};
};
