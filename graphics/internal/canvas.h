// The raster back end's canvas: a cairo context over one bitmap, with the layer's own record of
// every save level (the user-to-device matrix and whether it can be used, the clip elements
// added in the level and whether the clip became empty). The record is what the back end cannot
// give back: it lets a transparency layer replay the clip, and keeps a singular or non-finite
// matrix away from cairo (whose context it would break for good): such a level draws nothing
// and its clip is empty. Paths are mapped to device space here and clamped to ±2^22, inside
// what cairo's fixed point holds, so that a huge coordinate cannot wrap.
#pragma once

#include "graphics/bitmap.h"
#include "graphics/geometry.h"
#include "graphics/internal/raster_paint.h"
#include "graphics/internal/raster_path.h"

#include <array>
#include <cairo.h>
#include <cstdint>
#include <vector>

inline constexpr double kXoGCoordinateLimit = 4194304.0; // 2^22

enum class XoGClipOp : uint8_t { kIntersect, kReplace };

// One clip of the record, in the device space of its canvas.
struct XoGClipElement {
    enum class Kind : uint8_t { kRectangle, kPath };
    Kind kind;
    XoGClipOp op;
    bool antialias;
    XoGRectangle rectangle; // a device rectangle (kRectangle)
    XoGRasterPath path;     // device points with their fill type (kPath)
    XoGClipElement* next = nullptr;
    // Whether the back end's clip has it (a whole-pixel rectangle waits until the back end
    // draws or is asked about its clip).
    bool applied = false;
};

class XoGClipVisitor {
  public:
    virtual void visit(const XoGClipElement& element) = 0;

  protected:
    ~XoGClipVisitor() = default;
};

class XoGCanvas {
  public:
    // A canvas drawing into the bitmap's pixels (32-bit only); null when the back end refuses
    // them or memory runs out.
    static XoGCanvas* Create(const XoGBitmap& bitmap);
    void retain() { ++m_references; }
    void release();

    const XoGBitmap& bitmap() const { return m_bitmap; }
    // The back end's context, its saved levels and clip brought up to date.
    cairo_t* context() const {
        syncBackEnd();
        return m_cr;
    }
    cairo_surface_t* surface() const { return m_surface; }

    // Save levels. Restoring with nothing saved does nothing.
    bool save();
    void restore();
    uint32_t saveCount() const { return m_depth; }

    // The matrix of the level: set, concatenated (m applies first) and read.
    void setMatrix(const XoGAffineTransform& matrix);
    void concat(const XoGAffineTransform& m);
    void translate(float dx, float dy);
    const XoGAffineTransform& totalMatrix() const { return m_level->matrix; }
    // Whether drawing can take place at all: the matrix is usable and the clip not empty.
    bool canDraw() const { return m_level->usable && !m_level->clipEmpty; }

    // Clips, in user space under the level's matrix (rectangles and paths) or in device space.
    bool clipRectangle(const XoGRectangle& rect, XoGClipOp op, bool antialias);
    bool clipPath(const XoGRasterPath& path, XoGClipOp op, bool antialias);
    bool clipDeviceRectangles(const XoGIntegerEdgeRectangle* rects, uint32_t count, XoGClipOp op);
    // The clip's device bounds; false (and an empty rectangle) when nothing can be drawn.
    bool deviceClipBounds(XoGIntegerEdgeRectangle& r_bounds) const;
    // Every clip element of the record from the bottom level up, in the order they were made.
    void replayClip(XoGClipVisitor& visitor) const;
    // Replays another canvas's clip onto this one under this canvas's matrix, without
    // antialiasing.
    bool replayClipFrom(const XoGCanvas& other);

    // Fills or strokes a user-space path with the paint. False when the back end fails (memory).
    bool drawPath(const XoGRasterPath& path, XoGRasterPaint& paint, bool stroke);
    // Draws the source rectangle of the bitmap (all of it when `source` is null, strictly
    // within it otherwise) into the user-space destination. Alpha-only bitmaps are masks that
    // the paint's colour or pattern shows through; 32-bit ones draw with the paint's alpha and
    // operator.
    bool drawBitmap(const XoGBitmap& bitmap, const XoGRectangle* source, const XoGRectangle& destination,
                    XoGRasterPaint& paint);
    // Nine-slice: corners keep their size (shrunk in proportion when the destination is
    // smaller), edges stretch in one direction and the centre in both.
    bool drawBitmapNine(const XoGBitmap& bitmap, const XoGIntegerEdgeRectangle& centre,
                        const XoGRectangle& destination, XoGRasterPaint& paint);

    // Makes the paint the context's source (under the level's matrix, so that patterns and
    // gradients sit in user space), with its antialiasing and operator: what the font layer
    // calls before it draws glyphs with XoGContextSetupTextPaint's paint. For a device shader
    // the current path must be set. False when memory runs out.
    bool setSource(XoGRasterPaint& paint, bool stroke);

    // Layer compositing, in device space (the canvas's matrix does not apply; its clip does).
    // Draws another canvas's pixels with their top-left corner at (x, y), alpha 0 to 255.
    bool drawCanvas(const XoGCanvas& other, int32_t x, int32_t y, uint32_t alpha, cairo_operator_t op);
    // Draws a colour (alpha ignored) through an 8-bit mask whose rows are a multiple of 4 bytes.
    bool drawAlphaMask(const uint8_t* bytes, const XoGIntegerEdgeRectangle& bounds, uint32_t stride,
                       uint32_t colour, cairo_operator_t op);
    // Redirects drawing into a group until endGroup composites it with the alpha and operator.
    void beginGroup();
    bool endGroup(uint32_t alpha, cairo_operator_t op);
    // Finishes pending drawing so that the pixels can be read.
    void flush() const;

  private:
    struct Level {
        XoGAffineTransform matrix;
        bool usable;
        bool clipEmpty;
        XoGClipElement* first;
        XoGClipElement* last;
        Level* parent;
        // Whether the back end has saved its state for the level (the bottom level has none to
        // save); a level is saved there only once something needs the back end's state.
        bool backEndSaved;
    };

    XoGCanvas() = default;
    ~XoGCanvas();
    bool addElement(XoGClipElement* element);
    // Adds the element to the back end's clip.
    bool applyClip(const XoGClipElement& element) const;
    // Saves the levels and applies the clip elements the back end does not have yet, bottom
    // first: every use of the back end's context comes after it. Fills that the canvas writes
    // itself need neither, so a control drawn that way costs the back end no save, clip or
    // restore.
    void syncBackEnd() const;
    void applyMatrix();
    // Draws the current (device-space) path with the paint, through a coverage mask for the
    // operators cairo applies beyond the shape.
    bool paintShape(XoGRasterPaint& paint, bool stroke);
    // Fills or strokes cr's current path with the stroke attributes of the paint under the
    // level's matrix (cr's source and operator as they are).
    void finishShape(cairo_t* cr, const XoGRasterPaint& paint, bool stroke) const;
    // A draw whose coverage goes through the paint's mask filter first.
    bool paintFilteredShape(XoGRasterPaint& paint, bool stroke);
    // A fill of one axis-aligned rectangle (device edges in the back end's 1/256 steps) in an
    // opaque colour under a clip of whole-pixel boxes, drawn straight into the bitmap with the
    // pixels the back end would make, at a small part of its cost. False when the fill is not of
    // that kind and the back end must draw it.
    bool fillPixelBox(const XoGRasterPath& path, const XoGRasterPaint& paint);
    // Whether the clip is a union of whole-pixel device boxes, which m_pixel_clip then holds
    // (worked out again only after the clip changed).
    bool pixelClip();

    cairo_t* m_cr = nullptr;
    cairo_surface_t* m_surface = nullptr;
    XoGBitmap m_bitmap;
    Level* m_level = nullptr;
    uint32_t m_depth = 0;
    uint32_t m_references = 1;
    // False while a level or a clip element waits for the back end.
    mutable bool m_back_end_current = true;
    // Counts the changes of the clip; the boxes of pixelClip are of the clip at that count.
    uint64_t m_clip_serial = 0;
    uint64_t m_pixel_clip_serial = ~uint64_t(0);
    struct PixelClip {
        std::vector<std::array<int64_t, 4>> boxes;
        bool plain = false;
        // Whether each element of the clip was one box.
        bool single = false;
    };
    PixelClip m_pixel_clip;
    // The boxes of the clip of one level, kept when a level is saved above it so that its
    // restore finds them again (a control draws in a level of its own, clipped to itself).
    const Level* m_stashed_level = nullptr;
    PixelClip m_stashed_clip;
    // The boxes of the path a fill or a clip element is looked at for, and room for the clip's.
    std::vector<std::array<int64_t, 4>> m_path_boxes;
    std::vector<std::array<int64_t, 4>> m_clip_scratch;
};

// Releases the back end's static caches (at the graphics layer's stop).
void XoGRasterFinalize();

// Appends the path to cr's current path in device space: every point mapped by the matrix and
// clamped to ±2^22, quadratics raised to cubics. The caller has set cr's matrix to the identity.
void XoGAppendDevicePath(cairo_t* cr, const XoGRasterPath& path, const XoGAffineTransform& matrix);
