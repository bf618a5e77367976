// The graphics context: every drawing of the engine goes through it. A reference-counted handle
// over a canvas drawing into 32-bit pixels, with a stack of drawing states (transform, opacity,
// blend code, antialiasing, fill and stroke paints and their attributes), a stack of
// transparency layers, and an implicit current path that shape operations build and fill,
// stroke and clip consume.
//
// Validity replaces error returns: any failure clears the context's valid flag, and from then on
// every operation does nothing and answers false (or 0, or nothing), except the queries that
// read the canvas directly (device transform, clip bounds, pixels, size, opacity of the layer).
// A state whose matrix is singular or not finite draws nothing and has an empty clip, and the
// context stays usable: a later transform or restore brings drawing back.
//
// Text is drawn by the font layer: XoGContextSetupTextPaint prepares the paint, and the current
// layer's canvas (XoGContextGetCanvas in graphics/internal/context_internal.h) installs it
// (setSource) and gives the cairo context to draw the glyphs in; the cached text measurement
// belongs to the font layer too.
#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/paint.h"
#include "graphics/path.h"
#include "graphics/region.h"

#include <cstdint>

struct XoGContext;
struct XoGFont;
struct XoGRasterPaint;

// --- layer effects ---------------------------------------------------------------------------

struct XoGGlowEffect {
    uint32_t colour; // ARGB; the alpha scales the effect's mask
    uint32_t blendMode;
    float size;   // user units
    float spread; // 0 to 1
    uint8_t inverted;
};

struct XoGShadowEffect {
    uint32_t colour;
    uint32_t blendMode;
    float size;
    float spread;
    float offsetX;
    float offsetY;
    uint8_t knockout;
};

struct XoGLayerEffects {
    XoGLayerEffects();
    uint32_t colourOverlayColour;
    uint32_t colourOverlayBlendMode;
    XoGGlowEffect innerGlow;     // inverted: from the edges inwards; else from the centre
    XoGShadowEffect innerShadow; // knockout not used
    XoGGlowEffect outerGlow;     // inverted not used
    XoGShadowEffect dropShadow;  // knockout: removed where the content covers it
    uint8_t hasColourOverlay;
    uint8_t hasInnerGlow;
    uint8_t hasInnerShadow;
    uint8_t hasOuterGlow;
    uint8_t hasDropShadow;
    uint8_t effectOnly; // the layer's own content is not drawn
};

// --- start and stop --------------------------------------------------------------------------

// Makes the default paint (opaque black); true when it could.
bool XoGInitialize();
// Releases the default paint and the raster back end's caches.
void XoGFinalize();
void XoGFlushCaches();

// --- creation and life cycle -----------------------------------------------------------------

// New pixels, every byte 0: premultiplied with `alpha`, opaque without.
bool XoGContextCreate(uint32_t width, uint32_t height, bool alpha, XoGContext*& r_context);
// Draws straight into the caller's pixels (32-bit, word-aligned rows).
bool XoGContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void* pixels, bool alpha,
                                XoGContext*& r_context);
// Borrows the raster; an unpremultiplied raster is drawn into a premultiplied copy instead.
bool XoGContextCreateWithRaster(const XoGRaster& raster, XoGContext*& r_context);
XoGContext* XoGContextRetain(XoGContext* context);
void XoGContextRelease(XoGContext* context);
bool XoGContextIsValid(const XoGContext* context);
// The bottom layer's pixels and size (no validity test).
void* XoGContextGetPixels(const XoGContext* context);
uint32_t XoGContextGetWidth(const XoGContext* context);
uint32_t XoGContextGetHeight(const XoGContext* context);
uint32_t XoGContextGetStride(const XoGContext* context);
bool XoGContextIsLayerOpaque(const XoGContext* context);
// The pixels drawing goes into now (the innermost transparency layer's, else the context's
// own), finished so that code combining pixels itself can read and change them in place: they
// lie in the space of XoGContextGetDeviceTransform and XoGContextGetDeviceClipBounds. A change
// must be followed by XoGContextLayerPixelsChanged. False for an invalid context.
bool XoGContextGetLayerPixels(XoGContext* context, XoGRaster& r_raster);
void XoGContextLayerPixelsChanged(XoGContext* context);

// --- the state stack and its attributes ----------------------------------------------------------

void XoGContextSave(XoGContext* context);
// Restoring with nothing saved makes the context invalid.
void XoGContextRestore(XoGContext* context);
void XoGContextSetOpacity(XoGContext* context, float opacity);
void XoGContextSetBlendMode(XoGContext* context, uint32_t mode);
void XoGContextSetFlatness(XoGContext* context, float flatness);
void XoGContextSetShouldAntialias(XoGContext* context, bool antialias);
void XoGContextSetFillRule(XoGContext* context, uint32_t rule); // 0 non-zero winding, 1 even-odd
void XoGContextSetFillOpacity(XoGContext* context, float opacity);
void XoGContextSetFillPaint(XoGContext* context, XoGPaint* paint);
void XoGContextClearFillPaint(XoGContext* context);
void XoGContextSetFillRGBA(XoGContext* context, float red, float green, float blue, float alpha);
void XoGContextSetFillPattern(XoGContext* context, XoGImage* image, const XoGAffineTransform& transform,
                              uint32_t filter);
void XoGContextSetFillGradient(XoGContext* context, uint32_t kind, const float* offsets,
                               const uint32_t* colours, uint32_t count, bool mirror, bool wrap,
                               uint32_t repeat, const XoGAffineTransform& transform, uint32_t filter);
void XoGContextSetFillStyle(XoGContext* context, uint32_t style); // 0 paint, 1 stippled
void XoGContextSetStrokeOpacity(XoGContext* context, float opacity);
void XoGContextSetStrokePaint(XoGContext* context, XoGPaint* paint);
void XoGContextClearStrokePaint(XoGContext* context);
void XoGContextSetStrokeRGBA(XoGContext* context, float red, float green, float blue, float alpha);
void XoGContextSetStrokePattern(XoGContext* context, XoGImage* image, const XoGAffineTransform& transform,
                                uint32_t filter);
void XoGContextSetStrokeGradient(XoGContext* context, uint32_t kind, const float* offsets,
                                 const uint32_t* colours, uint32_t count, bool mirror, bool wrap,
                                 uint32_t repeat, const XoGAffineTransform& transform, uint32_t filter);
// 0 strokes one-pixel hairlines.
void XoGContextSetStrokeWidth(XoGContext* context, float width);
void XoGContextSetStrokeMiterLimit(XoGContext* context, float limit);
void XoGContextSetStrokeJoinStyle(XoGContext* context, uint32_t join); // 0 bevel, 1 round, 2 miter
void XoGContextSetStrokeCapStyle(XoGContext* context, uint32_t cap);   // 0 butt, 1 round, 2 square
void XoGContextSetStrokeDashes(XoGContext* context, float phase, const float* lengths, uint32_t count);
void XoGContextSetStrokeDashPhase(XoGContext* context, float phase);
void XoGContextSetStrokeDashArray(XoGContext* context, const float* lengths, uint32_t count);
void XoGContextSetStrokeStyle(XoGContext* context, uint32_t style);

// What a state holds, for the engine's drawing context and tests.
float XoGContextGetOpacity(const XoGContext* context);
uint32_t XoGContextGetBlendMode(const XoGContext* context);
XoGPaint* XoGContextGetFillPaint(const XoGContext* context);
XoGPaint* XoGContextGetStrokePaint(const XoGContext* context);

// --- transforms (the given transform applies first) -------------------------------------------------

void XoGContextConcatCTM(XoGContext* context, const XoGAffineTransform& transform);
void XoGContextTranslateCTM(XoGContext* context, float dx, float dy);
void XoGContextScaleCTM(XoGContext* context, float sx, float sy);
void XoGContextRotateCTM(XoGContext* context, float degrees);
void XoGContextSetCTM(XoGContext* context, const XoGAffineTransform& transform);
// The transform in force when the state was pushed.
void XoGContextResetCTM(XoGContext* context);
// The current layer canvas's full matrix (no validity test).
XoGAffineTransform XoGContextGetDeviceTransform(const XoGContext* context);

// --- the current path ------------------------------------------------------------------------

void XoGContextAddRectangle(XoGContext* context, float x, float y, float width, float height);
void XoGContextAddRoundedRectangle(XoGContext* context, float x, float y, float width, float height, float rx,
                                   float ry);
void XoGContextAddEllipse(XoGContext* context, float cx, float cy, float rx, float ry, float rotation);
void XoGContextAddArc(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                      float start, float end);
void XoGContextAddSector(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                         float start, float end);
void XoGContextAddSegment(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                          float start, float end);
void XoGContextAddLine(XoGContext* context, float x1, float y1, float x2, float y2);
void XoGContextAddPolygon(XoGContext* context, const XoGPoint* points, uint32_t count);
void XoGContextAddPolyline(XoGContext* context, const XoGPoint* points, uint32_t count);
void XoGContextAddDot(XoGContext* context, float x, float y);
void XoGContextAddPath(XoGContext* context, const XoGPath* path);
void XoGContextMoveTo(XoGContext* context, float x, float y);
void XoGContextLineTo(XoGContext* context, float x, float y);
void XoGContextQuadraticTo(XoGContext* context, float cx, float cy, float x, float y);
void XoGContextCubicTo(XoGContext* context, float c1x, float c1y, float c2x, float c2y, float x, float y);
void XoGContextArcTo(XoGContext* context, float rx, float ry, float rotation, bool large_arc, bool sweep,
                     float x, float y);
void XoGContextCloseSubpath(XoGContext* context);
// Makes the current path; a current path that exists already makes the context invalid.
void XoGContextBeginPath(XoGContext* context);
bool XoGContextCopyPath(XoGContext* context, XoGPath*& r_path);
bool XoGContextFill(XoGContext* context);
bool XoGContextStroke(XoGContext* context);
bool XoGContextFillAndStroke(XoGContext* context);

// --- clipping ------------------------------------------------------------------------------------

void XoGContextClipToRect(XoGContext* context, float x, float y, float width, float height);
void XoGContextSetClipToRect(XoGContext* context, float x, float y, float width, float height);
void XoGContextClipToPath(XoGContext* context, const XoGPath* path);
void XoGContextClipToCurrentPath(XoGContext* context);
// Device pixels: intersects with (or, with `replace`, replaces the clip by) the union of the
// rectangles; the region clips go through this.
void XoGContextClipToDeviceRectangles(XoGContext* context, const XoGIntegerEdgeRectangle* rects,
                                      uint32_t count, bool replace);
// Regions: in user space (mapped through the canvas matrix when it is not the identity), or in
// device pixels to intersect with or to replace the clip; a null region does nothing.
void XoGContextClipToRegion(XoGContext* context, XoGRegionRef region);
void XoGContextClipToDeviceRegion(XoGContext* context, XoGRegionRef region);
void XoGContextSetClipToDeviceRegion(XoGContext* context, XoGRegionRef region);
// In user space; (0, 0, 0, 0) when the matrix cannot be inverted. Answers on invalid contexts.
XoGRectangle XoGContextGetClipBounds(const XoGContext* context);
XoGIntegerRectangle XoGContextGetDeviceClipBounds(const XoGContext* context);

// --- images ------------------------------------------------------------------------------------

// Filter codes: 0 none, 1 low, 2 medium, 3 high.
bool XoGContextDrawPixels(XoGContext* context, const XoGRaster& raster, const XoGRectangle& destination,
                          uint32_t filter);
bool XoGContextDrawImage(XoGContext* context, XoGImage* image, const XoGRectangle& destination,
                         uint32_t filter);
// Samples strictly within the source rectangle (image pixels).
bool XoGContextDrawRectOfImage(XoGContext* context, XoGImage* image, const XoGRectangle& source,
                               const XoGRectangle& destination, uint32_t filter);
// Nine-slice around the centre rectangle (rounded inwards).
bool XoGContextDrawImageWithCenter(XoGContext* context, XoGImage* image, const XoGRectangle& centre,
                                   const XoGRectangle& destination, uint32_t filter);
// An image over the current layer's pixels (shared: later drawing shows in it).
bool XoGContextCopyImage(XoGContext* context, XoGImage*& r_image);

// --- text ----------------------------------------------------------------------------------------

// Prepares a raster paint with the fill paint, fill opacity and fill style; false without a
// fill paint.
bool XoGContextSetupTextPaint(XoGContext* context, XoGRasterPaint& paint);
// The width of a UTF-16 text in the font under the transform's first four terms, through the text
// measure cache: 0 for an empty text, while there is no cache, or when the key cannot be made;
// a text of 0x10000 bytes or more is measured every time. The context may be null.
float XoGContextMeasureText(XoGContext* context, const char16_t* text, uint32_t byte_length,
                            const XoGFont& font, const XoGAffineTransform& transform);

// --- transparency layers -------------------------------------------------------------------------

void XoGContextBegin(XoGContext* context, bool force);
void XoGContextBeginWithEffects(XoGContext* context, const XoGRectangle& shape,
                                const XoGLayerEffects& effects);
void XoGContextEnd(XoGContext* context);
