// The print library: a document writer that pages are handed to as drawing calls (fills and
// strokes of paths with paints, glyph runs, images, transparency groups) and annotations
// (anchors, links, bookmarks). The engine's custom printer drives it through the operations of
// XoPrintLibrary in their fixed order and the records below; the library answers each call
// true or false and keeps an error text after a failure.
//
// XoPrintLibraryCreate makes the library of this build: a writer over cairo's PDF surface
// (PostScript when the output path ends in ".ps"), keeping paths, text (fonts embedded as
// subsets, the text selectable) and JPEG data as they are. It understands the document options
// "title", "author", "subject", "keywords", "creation date" (ISO 8601, as 2026-12-29T10:00:00)
// and "page size" (width and height in points, "595,842"), each key caseless.
#pragma once

#include <cstdint>

// (x, y) -> (xx x + xy y + x0, yx x + yy y + y0).
struct XoPrintTransform {
    double xx, xy, yx, yy, x0, y0;
};

// Left, top, right, bottom on the page.
struct XoPrintRect {
    double left, top, right, bottom;
};

struct XoPrintPoint {
    double x, y;
};

// Path commands, ended by kXoPrintPathEnd; coordinates are (x, y) pairs.
enum : uint32_t {
    kXoPrintPathEnd = 0,
    kXoPrintPathClose = 1,
    kXoPrintPathMoveTo = 2,
    kXoPrintPathLineTo = 3,
    kXoPrintPathCubicTo = 4,
    kXoPrintPathQuadraticTo = 5,
};
struct XoPrintPath {
    const uint32_t* commands;
    const double* coordinates;
};

// Image types: raster pixels (32-bit premultiplied, native byte order) opaque (1), with
// transparent pixels only (2), with partial transparency (3); compressed data (4, 5 JPEG, 6).
enum : uint32_t {
    kXoPrintImageOpaque = 1,
    kXoPrintImageMasked = 2,
    kXoPrintImageTranslucent = 3,
    kXoPrintImageCompressedPng = 4,
    kXoPrintImageCompressedJpeg = 5,
    kXoPrintImageCompressedGif = 6,
};
struct XoPrintImage {
    uint32_t type;
    const void* handle;
    uint32_t width;
    uint32_t height;
    const void* data;
    uint32_t byte_count;
};

// Gradient types: linear 1, radial 2, conical 3, diamond 4, spiral 5, xy 6, sqrtxy 7. A stop is
// red, green, blue, alpha and offset, each 0 to 1.
struct XoPrintGradientStop {
    double red, green, blue, alpha, offset;
};

enum : uint32_t {
    kXoPrintPaintNone = 0,
    kXoPrintPaintSolid = 1,
    kXoPrintPaintPattern = 2,
    kXoPrintPaintGradient = 3,
};
struct XoPrintPaint {
    uint32_t type;
    // Solid.
    double red, green, blue;
    // Pattern.
    XoPrintImage image;
    // Gradient: drawn in the unit space that the transform maps onto the page (a linear
    // gradient runs from (0, 0) to (1, 0), a radial one has radius 1 about (0, 0)).
    uint32_t gradient_type;
    uint8_t mirror, wrap;
    uint32_t repeat;
    uint32_t stop_count;
    const XoPrintGradientStop* stops;
    // Pattern and gradient.
    XoPrintTransform transform;
};

// Caps: 0 butt, 1 round, 2 square; joins: 0 bevel, 1 round, 2 miter.
struct XoPrintStroke {
    double width;
    uint32_t cap;
    uint32_t join;
    uint32_t dash_count;
    double dash_offset;
    const double* dashes;
    double miter_limit;
};

// Blend modes 0 to 22 in the order of the engine's blend inks (2 source over).
struct XoPrintGroup {
    uint32_t blend_mode;
    double opacity;
    XoPrintRect region;
};

// A face to draw glyphs from: a font file and the index of the face in it.
struct XoPrintFace {
    const char* file;
    int32_t index;
};
struct XoPrintFont {
    double size;
    const XoPrintFace* face;
};

// One glyph of a run: its id, its pen position (font pixels, baseline at y = 0) and its
// cluster (the position of the cluster's first UTF-16 unit in the run).
struct XoPrintGlyph {
    uint32_t id;
    double x;
    double y;
    uint32_t cluster;
};

// The record of a document: its title, its output path and its options as parallel arrays.
struct XoPrintDocument {
    const char* title;
    const char* output_path;
    uint32_t option_count;
    const char* const* option_keys;
    const char* const* option_values;
};

// A page: its size in points and the paper scale.
struct XoPrintPage {
    double width, height, scale;
};

class XoPrintLibrary {
  public:
    XoPrintLibrary() = default;
    XoPrintLibrary(const XoPrintLibrary&) = delete;
    XoPrintLibrary& operator=(const XoPrintLibrary&) = delete;

    virtual void destroy() = 0;
    virtual bool canPaint(const XoPrintPaint& paint) = 0;
    virtual bool canDrawImageType(uint32_t type) = 0;
    virtual bool canGroup(const XoPrintGroup& group) = 0;
    // The text of the last failure, or null.
    virtual const char* error() = 0;
    virtual bool beginDocument(const XoPrintDocument& document) = 0;
    // Stops the document and removes what was written of it.
    virtual void cancelDocument() = 0;
    virtual bool endDocument() = 0;
    virtual bool beginPage(const XoPrintPage& page) = 0;
    virtual bool endPage() = 0;
    virtual bool beginGroup(const XoPrintGroup& group) = 0;
    virtual bool endGroup() = 0;
    virtual bool fill(const XoPrintPath& path, bool even_odd, const XoPrintPaint& paint,
                      const XoPrintTransform& transform, const XoPrintRect& clip) = 0;
    virtual bool stroke(const XoPrintPath& path, const XoPrintStroke& stroke, const XoPrintPaint& paint,
                        const XoPrintTransform& transform, const XoPrintRect& clip) = 0;
    // The image's pixels fill the unit square (0, 0)-(width, height) that the transform maps.
    virtual bool drawImage(const XoPrintImage& image, const XoPrintTransform& transform,
                           const XoPrintRect& clip) = 0;
    // A run of glyphs with the UTF-8 text they show; `clusters` gives, for each byte of the
    // text, the index of the glyph cluster (the position of its first UTF-16 unit in the run)
    // the byte belongs to.
    virtual bool drawText(const XoPrintGlyph* glyphs, uint32_t glyph_count, const char* text,
                          uint32_t byte_count, const uint32_t* clusters, const XoPrintFont& font,
                          const XoPrintPaint& paint, const XoPrintTransform& transform,
                          const XoPrintRect& clip) = 0;
    virtual bool makeAnchor(const XoPrintPoint& point, const char* name) = 0;
    // Link types: 0 unspecified (a URL when the text has a scheme, else an anchor), 1 anchor,
    // 2 URL.
    virtual bool makeLink(const XoPrintRect& area, const char* destination, uint32_t type) = 0;
    virtual bool makeBookmark(const XoPrintPoint& point, const char* title, uint32_t depth,
                              bool initially_closed) = 0;

  protected:
    ~XoPrintLibrary() = default;
};

// The library of this build; null when memory runs out.
XoPrintLibrary* XoPrintLibraryCreate();
