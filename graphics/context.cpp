// The graphics context: creation, the state stack and its attributes, transforms, the current
// path, fill and stroke, clipping, image draws and the text paint.
#include "graphics/context.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "graphics/internal/context_internal.h"
#include "graphics/internal/raster_paint.h"
#include "graphics/internal/raster_path.h"
#include "graphics/mask_filters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <new>

namespace {

// The default fill paint of every new context: opaque black.
XoGPaint* g_default_paint = nullptr;

// Makes the shared paint on first use and hands it out without adding a reference, so a caller
// that stores it must retain it, as MakeContext does. After XoGFinalize the next call makes a new
// one.
bool DefaultPaint(XoGPaint*& r_paint) {
    if (g_default_paint == nullptr && !XoGPaintCreateWithSolidColor(0, 0, 0, 1, g_default_paint))
        return false;
    r_paint = g_default_paint;
    return true;
}

// Clamped to 0..1; not-a-number becomes 0.
float Unit(float value) {
    // The test is written as "not greater" because every comparison with not-a-number is false,
    // which sends it down this branch together with 0 and negative values.
    if (!(value > 0)) return 0;
    return value < 1 ? value : 1;
}

// The gate in front of most operations. Once `valid` is 0 the context ignores setters and drawing,
// so a caller can issue a run of calls and check XoGContextIsValid at the end.
bool Usable(const XoGContext* context) {
    return context != nullptr && context->valid != 0;
}

void Invalidate(XoGContext* context) {
    context->valid = 0;
}

// Gives up the state's references to its paints and dashes and frees the record. It does not touch
// the parent link, so the caller must read `parent` beforehand.
void ReleaseState(XoGContextState* state) {
    XoGPaintRelease(state->fillPaint);
    XoGPaintRelease(state->strokePaint);
    XoGDashesRelease(state->dashes);
    XoMemoryDelete(state);
}

// The canvas matrix of the state: its transform first, then the base.
void ApplyTransform(XoGContext* context) {
    XoGContextState* state = context->state;
    // Concat applies its second argument first. The canvas gets the complete matrix each time
    // instead of a change to the one it has, so it must be called after every change of the
    // transform.
    XoGContextGetCanvas(context)->setMatrix(XoGAffineTransformConcat(state->base, state->transform));
}

void SetTransform(XoGContext* context, const XoGAffineTransform& transform) {
    if (!Usable(context)) return;
    context->state->transform = transform;
    ApplyTransform(context);
}

// Builds a context with one reference, one state and one layer over the bitmap. `r_context` is
// written only when everything has been made.
bool MakeContext(const XoGBitmap& bitmap, XoGContext*& r_context) {
    XoGPaint* fill = nullptr;
    if (!DefaultPaint(fill)) return false;
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGContext), block)) return false;
    XoGContext* context = new (block) XoGContext{nullptr, nullptr, nullptr, 1, 1};
    void* state_block = nullptr;
    void* layer_block = nullptr;
    XoGCanvas* canvas = nullptr;
    // The allocations run in order and stop at the first failure, and the canvas comes last, so
    // the cleanup never has a canvas to release. The default paint is not retained until all have
    // succeeded, so it needs no undoing either.
    if (!XoMemoryNew(sizeof(XoGContextState), state_block) ||
        !XoMemoryNew(sizeof(XoGContextLayer), layer_block) ||
        (canvas = XoGCanvas::Create(bitmap)) == nullptr) {
        XoMemoryDelete(state_block);
        XoMemoryDelete(layer_block);
        XoMemoryDelete(context);
        return false;
    }
    const XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
    // The values are positional and must follow the member order of XoGContextState. Both matrices
    // start as identity, and the last value is the null parent that marks the bottom of the stack.
    context->state = new (state_block) XoGContextState{identity,
                                                       identity,
                                                       1,
                                                       kXoGBlendModeSourceOver,
                                                       0,
                                                       0,
                                                       XoGPaintRetain(fill),
                                                       1,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       1,
                                                       0,
                                                       0,
                                                       0,
                                                       0,
                                                       nullptr,
                                                       0,
                                                       0,
                                                       nullptr};
    context->layer = new (layer_block) XoGContextLayer{canvas, 0, 0, 0, 0, XoGLayerEffects(), nullptr};
    r_context = context;
    return true;
}

// Runs a current-path operation: the path is made when there is none, and the context's
// validity becomes the path's.
template <typename Operation> void PathOperation(XoGContext* context, Operation operation) {
    if (!Usable(context)) return;
    // Any path call may be the first one: the path is made on demand, so XoGContextBeginPath is
    // not required before it.
    if (context->path == nullptr && !XoGPathCreateMutable(context->path)) {
        Invalidate(context);
        return;
    }
    operation(context->path);
    // A path that has become invalid, for example by a failed append, makes the whole context
    // invalid, and later calls are then ignored.
    context->valid = XoGPathIsValid(context->path) ? 1 : 0;
}

void DiscardPath(XoGContext* context) {
    XoGPathRelease(context->path);
    context->path = nullptr;
}

void ReplacePaint(XoGPaint*& x_slot, XoGPaint* paint) {
    // Retains the new paint before releasing the old one. When both are the same paint with a
    // single reference, the other order would free it before it is stored again. A null paint
    // empties the slot.
    XoGPaintRetain(paint);
    XoGPaintRelease(x_slot);
    x_slot = paint;
}

// A paint made by a setter: stored, or the context made invalid when it could not be made.
void StoreMadePaint(XoGContext* context, bool made, XoGPaint* paint, bool fill) {
    if (!made) {
        Invalidate(context);
        return;
    }
    ReplacePaint(fill ? context->state->fillPaint : context->state->strokePaint, paint);
    // The slot took its own reference in ReplacePaint, so the one from creation is dropped here
    // and the state becomes the holder.
    XoGPaintRelease(paint);
}

// The paint setters, for the fill (`fill`) or the stroke paint.
void SetPaint(XoGContext* context, XoGPaint* paint, bool fill) {
    if (!Usable(context)) {
        // The paint is not stored, and the retain and release balance each other.
        XoGPaintRelease(XoGPaintRetain(paint));
        return;
    }
    ReplacePaint(fill ? context->state->fillPaint : context->state->strokePaint, paint);
}

void SetSolid(XoGContext* context, float red, float green, float blue, float alpha, bool fill) {
    if (!Usable(context)) return;
    XoGPaint* paint = nullptr;
    bool made = XoGPaintCreateWithSolidColor(red, green, blue, alpha, paint);
    StoreMadePaint(context, made, paint, fill);
}

void SetPattern(XoGContext* context, XoGImage* image, const XoGAffineTransform& transform, uint32_t filter,
                bool fill) {
    if (!Usable(context)) return;
    XoGPaint* paint = nullptr;
    bool made = XoGPaintCreateWithPattern(image, transform, filter, paint);
    StoreMadePaint(context, made, paint, fill);
}

// Carries the arguments of the two public gradient setters to SetGradient. They fill it by
// position, so the member order must match their lists. The pointers are borrowed and need to last
// only for the call.
struct GradientArguments {
    uint32_t kind;
    const float* offsets;
    const uint32_t* colours;
    uint32_t count;
    bool mirror, wrap;
    uint32_t repeat;
    XoGAffineTransform transform;
    uint32_t filter;
};

void SetGradient(XoGContext* context, const GradientArguments& g, bool fill) {
    if (!Usable(context)) return;
    XoGPaint* paint = nullptr;
    bool made = XoGPaintCreateWithGradient(g.kind, g.offsets, g.colours, g.count, g.mirror, g.wrap, g.repeat,
                                           g.transform, g.filter, paint);
    StoreMadePaint(context, made, paint, fill);
}

void SetDashes(XoGContext* context, float phase, const float* lengths, uint32_t count) {
    XoGDashes* dashes = nullptr;
    // The new dashes are made before the old ones are released. XoGContextSetStrokeDashPhase
    // passes lengths that belong to the current dashes, so releasing first would leave `lengths`
    // dangling. On failure the old dashes stay in the state.
    if (!XoGDashesCreate(phase, lengths, count, dashes)) {
        Invalidate(context);
        return;
    }
    XoGDashesRelease(context->state->dashes);
    context->state->dashes = dashes;
}

// Draws the current path once and leaves it in place; the callers decide when to discard it. The
// path must not be null.
bool DrawCurrentPath(XoGContext* context, bool stroke) {
    XoGContextState* state = context->state;
    XoGPaint* paint = stroke ? state->strokePaint : state->fillPaint;
    // A cleared paint means there is nothing to draw, which counts as success: the caller still
    // discards the path and the context stays valid.
    if (paint == nullptr) return true;
    XoGRasterPaint raster;
    if (!XoGContextSetUpPaint(context, stroke ? state->strokeOpacity : state->fillOpacity, paint,
                              stroke ? state->strokeStyle : state->fillStyle, raster))
        return false;
    XoGRasterPath& path = XoGPathGetRasterPath(context->path);
    // The rule is a property of the raster path, so it is set from the state just before each
    // draw. Rule 1 is even-odd and every other value is winding.
    path.setFillType(state->fillRule == 1 ? XoGFillType::kEvenOdd : XoGFillType::kWinding);
    if (stroke) {
        // Dashes and pen settings go on after the paint set-up and only for strokes. Numbers
        // outside the listed styles fall back to a miter join and a butt cap.
        if (!XoGDashesApply(state->dashes, raster)) return false;
        raster.strokeWidth = state->strokeWidth;
        raster.miterLimit = state->miterLimit;
        raster.join = state->joinStyle == 0   ? XoGStrokeJoin::kBevel
                      : state->joinStyle == 1 ? XoGStrokeJoin::kRound
                                              : XoGStrokeJoin::kMiter;
        raster.cap = state->capStyle == 1   ? XoGStrokeCap::kRound
                     : state->capStyle == 2 ? XoGStrokeCap::kSquare
                                            : XoGStrokeCap::kButt;
    }
    return XoGContextGetCanvas(context)->drawPath(path, raster, stroke);
}

bool FillOrStroke(XoGContext* context, bool stroke) {
    if (!Usable(context)) return false;
    // Filling or stroking without a path succeeds and changes nothing.
    if (context->path == nullptr) return true;
    bool drawn = DrawCurrentPath(context, stroke);
    // A drawn path is used up, so the next path call starts a new one. After a failure the path is
    // kept, but the context becomes invalid.
    if (drawn) DiscardPath(context);
    context->valid = drawn ? 1 : 0;
    return drawn;
}

// The image draw that every image operation ends in.
bool DrawBitmap(XoGContext* context, const XoGBitmap& bitmap, const XoGRectangle* centre,
                const XoGRectangle* source, const XoGRectangle& destination, uint32_t filter) {
    XoGContextState* state = context->state;
    XoGRasterPaint paint;
    // An alpha bitmap has no colours of its own: it is coloured by the fill paint with the fill
    // opacity, and a cleared fill paint draws nothing. A colour bitmap uses the state's general
    // opacity instead.
    if (bitmap.kind() == XoGPixelKind::kAlpha8) {
        if (state->fillPaint == nullptr) return true;
        if (!XoGContextSetUpPaint(context, state->fillOpacity, state->fillPaint, state->fillStyle, paint))
            return false;
    } else {
        // The conversion truncates: an opacity of 0.5 gives 127.5 and so alpha 127.
        paint.setAlpha(static_cast<uint32_t>(state->opacity * 255));
        paint.op = XoGBlendModeToRasterMode(state->blendMode);
    }
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    XoGRectangle s =
        source != nullptr ? *source : XoGRectangle{0, 0, float(bitmap.width()), float(bitmap.height())};
    // Maps source pixels straight to device pixels: the source rectangle to the destination first,
    // then the canvas matrix.
    XoGAffineTransform m =
        XoGAffineTransformConcat(canvas->totalMatrix(), XoGAffineTransformFromRectangles(s, destination));
    // `plain` means that the image lands on as many device pixels as it has, without rotation or
    // skew, so smoothing would only blur it.
    bool plain = false;
    if (m.b == 0 && m.c == 0) {
        if (m.a == 1 && m.d == 1) {
            plain = true;
        } else {
            XoGRectangle mapped = XoGAffineTransformApplyToRectangle(s, m);
            // Rounds each edge to the nearest device pixel, in double so that the sums lose
            // nothing. A source 10 wide mapped to x 0.4 and width 10.05 has edges floor(0.9) = 0
            // and floor(10.95) = 10; the difference is 10, so it counts as unscaled in that
            // direction.
            double left = std::floor(double{mapped.x} + 0.5),
                   right = std::floor(double{mapped.x} + mapped.width + 0.5);
            double top = std::floor(double{mapped.y} + 0.5),
                   bottom = std::floor(double{mapped.y} + mapped.height + 0.5);
            plain = right - left == s.width && bottom - top == s.height;
        }
    }
    if (plain) {
        paint.antialias = false;
        // Overrides the requested filter, and also the antialiasing that XoGContextSetUpPaint
        // chose for an alpha bitmap.
        paint.filterQuality = 0;
    } else if (filter <= 3) {
        // Filters 0 and 1 draw with hard edges, 2 and 3 with smoothed ones. A larger number leaves
        // the paint's settings as they are.
        paint.antialias = filter >= 2;
        paint.filterQuality = static_cast<uint8_t>(filter);
    }
    if (centre != nullptr) {
        // The centre is rounded inwards to whole pixels, so a partly covered pixel belongs to the
        // border: x 2.3 with width 5.2 gives left 3 and right 7. This draw takes the whole bitmap,
        // so `source` plays no part.
        XoGIntegerEdgeRectangle inner = {int32_t(std::ceil(centre->x)), int32_t(std::ceil(centre->y)),
                                         int32_t(std::floor(double{centre->x} + centre->width)),
                                         int32_t(std::floor(double{centre->y} + centre->height))};
        return canvas->drawBitmapNine(bitmap, inner, destination, paint);
    }
    return canvas->drawBitmap(bitmap, source, destination, paint);
}

bool DrawImage(XoGContext* context, XoGImage* image, const XoGRectangle* centre, const XoGRectangle* source,
               const XoGRectangle& destination, uint32_t filter) {
    if (!Usable(context)) return false;
    // An image that is not valid is skipped and reported as success, and the context's validity is
    // not changed.
    if (!XoGImageIsValid(image)) return true;
    bool drawn = DrawBitmap(context, XoGImageGetBitmap(image), centre, source, destination, filter);
    context->valid = drawn ? 1 : 0;
    return drawn;
}

} // namespace

XoGLayerEffects::XoGLayerEffects()
    : colourOverlayColour(0), colourOverlayBlendMode(0), innerGlow{9, 0, 0, 0, 0},
      innerShadow{}, outerGlow{9, 0, 0, 0, 0}, dropShadow{}, hasColourOverlay(0), hasInnerGlow(0),
      hasInnerShadow(0), hasOuterGlow(0), hasDropShadow(0), effectOnly(0) {}

// --- start and stop --------------------------------------------------------------------------

bool XoGInitialize() {
    // Seeds the C library's generator from the clock, so rand() gives a different sequence when
    // the start second differs.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    XoGPaint* paint = nullptr;
    // Making the default paint now reports a failure at start-up instead of at the first context.
    return DefaultPaint(paint);
}

void XoGFinalize() {
    // Drops only the global reference: a context state that retained the paint keeps its own.
    // Clearing the pointer lets DefaultPaint make a new one later.
    XoGPaintRelease(g_default_paint);
    g_default_paint = nullptr;
    XoGRasterFinalize();
}

void XoGFlushCaches() {}

// --- the internal records ----------------------------------------------------------------------

bool XoGContextPushState(XoGContext* context) {
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoGContextState), block)) return false;
    const XoGContextState& top = *context->state;
    // Copies the whole record, pointers included, so the paints and dashes are retained below
    // before the copy may be released. Nothing before this point has changed the context, so a
    // failed allocation leaves it as it was.
    XoGContextState* state = new (block) XoGContextState(top);
    // The full matrix at this moment becomes the new state's base and its own transform starts at
    // identity. The canvas matrix therefore stays the same, and XoGContextResetCTM goes back to
    // this point and not to the device's origin.
    state->base = XoGContextGetCanvas(context)->totalMatrix();
    state->transform = XoGAffineTransformMakeIdentity();
    // The mark belongs to the state it was set on and must not be inherited, because
    // XoGContextRestore reads it from the parent.
    state->layerMark = 0;
    XoGPaintRetain(state->fillPaint);
    XoGPaintRetain(state->strokePaint);
    XoGDashesRetain(state->dashes);
    state->parent = context->state;
    context->state = state;
    return true;
}

// Only the record is popped: the canvas keeps its matrix and clip until the caller restores it.
// There must be a current state.
void XoGContextPopState(XoGContext* context) {
    XoGContextState* state = context->state;
    context->state = state->parent;
    ReleaseState(state);
}

bool XoGContextSetUpPaint(XoGContext* context, float opacity, XoGPaint* paint, uint32_t style,
                          XoGRasterPaint& r_paint) {
    // The paint goes first because it sets the colour and alpha that the opacity below is
    // multiplied into.
    if (!paint->apply(r_paint)) return false;
    // Stippled fills and strokes keep every other pixel of their coverage.
    if (style == 1) {
        XoGMaskFilter* stipple = nullptr;
        if (!SkStippleMaskFilter::Create(stipple)) return XoErrorThrowOutOfMemory();
        r_paint.setMaskFilter(stipple);
        // The raster paint has the filter now, so the reference from creation is dropped.
        stipple->release();
    }
    // Scales the paint's own alpha and truncates: alpha 255 with opacity 0.5 gives 127.
    r_paint.setAlpha(static_cast<uint32_t>(r_paint.alpha() * opacity));
    r_paint.antialias = context->state->antialias != 0;
    r_paint.op = XoGBlendModeToRasterMode(context->state->blendMode);
    return true;
}

void XoGContextLayerFree(XoGContextLayer* layer) {
    layer->canvas->release();
    // The record was built with placement new in a raw block, so its destructor is called by hand
    // before the block is freed.
    layer->~XoGContextLayer();
    XoMemoryDelete(layer);
}

// --- creation and life cycle -----------------------------------------------------------------

bool XoGContextCreate(uint32_t width, uint32_t height, bool alpha, XoGContext*& r_context) {
    XoGBitmap bitmap;
    if (!bitmap.allocate(width, height, XoGPixelKind::kColour32,
                         alpha ? XoGAlphaKind::kPremultiplied : XoGAlphaKind::kOpaque))
        return false;
    return MakeContext(bitmap, r_context);
}

// Draws into the caller's memory without taking it over: the pixels must outlive the context and
// every image that shares them.
bool XoGContextCreateWithPixels(uint32_t width, uint32_t height, uint32_t stride, void* pixels, bool alpha,
                                XoGContext*& r_context) {
    XoGBitmap bitmap;
    if (!bitmap.installPixels(width, height, XoGPixelKind::kColour32,
                              alpha ? XoGAlphaKind::kPremultiplied : XoGAlphaKind::kOpaque, pixels, stride))
        return false;
    return MakeContext(bitmap, r_context);
}

bool XoGContextCreateWithRaster(const XoGRaster& raster, XoGContext*& r_context) {
    XoGBitmap bitmap;
    // The raster's pixels are borrowed, not copied, so they must stay alive as long as the context
    // uses them.
    if (!XoGRasterToBitmap(raster, XoGRasterMode::kBorrow, bitmap)) return false;
    return MakeContext(bitmap, r_context);
}

XoGContext* XoGContextRetain(XoGContext* context) {
    if (context != nullptr) ++context->references;
    return context;
}

void XoGContextRelease(XoGContext* context) {
    // Only the last release goes on. It unwinds both stacks without restoring the canvas, so
    // unbalanced saves and open layers are cleaned up as well.
    if (context == nullptr || --context->references != 0) return;
    while (context->state != nullptr) {
        XoGContextState* parent = context->state->parent;
        ReleaseState(context->state);
        context->state = parent;
    }
    while (context->layer != nullptr) {
        XoGContextLayer* parent = context->layer->parent;
        XoGContextLayerFree(context->layer);
        context->layer = parent;
    }
    XoGPathRelease(context->path);
    XoMemoryDelete(context);
}

bool XoGContextIsValid(const XoGContext* context) {
    return Usable(context);
}

namespace {
// Finds the layer at the bottom of the stack, the one the context was created with, so the pixel
// and size queries keep describing the target while a transparency layer is open. The context must
// not be null, and its validity is not checked.
const XoGBitmap& BottomBitmap(const XoGContext* context) {
    const XoGContextLayer* layer = context->layer;
    while (layer->parent != nullptr)
        layer = layer->parent;
    // Pending drawing has to reach memory before anyone reads the pixels.
    layer->canvas->flush();
    return layer->canvas->bitmap();
}
} // namespace

void* XoGContextGetPixels(const XoGContext* context) {
    return BottomBitmap(context).pixels();
}

uint32_t XoGContextGetWidth(const XoGContext* context) {
    return BottomBitmap(context).width();
}

uint32_t XoGContextGetHeight(const XoGContext* context) {
    return BottomBitmap(context).height();
}

uint32_t XoGContextGetStride(const XoGContext* context) {
    return BottomBitmap(context).stride();
}

bool XoGContextIsLayerOpaque(const XoGContext* context) {
    // Looks at the current layer, unlike the pixel and size queries, which look at the bottom one.
    return XoGContextGetCanvas(context)->bitmap().alpha() == XoGAlphaKind::kOpaque;
}

// Describes the current layer's own memory, not a copy, so the raster is good only while that
// layer exists. Code that writes to the pixels must call XoGContextLayerPixelsChanged before
// drawing continues.
bool XoGContextGetLayerPixels(XoGContext* context, XoGRaster& r_raster) {
    if (!Usable(context)) return false;
    const XoGCanvas* canvas = XoGContextGetCanvas(context);
    canvas->flush();
    const XoGBitmap& bitmap = canvas->bitmap();
    r_raster = {bitmap.alpha() == XoGAlphaKind::kOpaque ? kXoGRasterFormatOpaque
                                                        : kXoGRasterFormatPremultiplied,
                bitmap.width(), bitmap.height(), bitmap.stride(), bitmap.pixels()};
    return true;
}

void XoGContextLayerPixelsChanged(XoGContext* context) {
    if (!Usable(context)) return;
    // Cairo may keep its own view of the surface's contents; marking it dirty makes it take
    // account of pixels written behind its back.
    cairo_surface_mark_dirty(XoGContextGetCanvas(context)->surface());
}

// --- states --------------------------------------------------------------------------------------

void XoGContextSave(XoGContext* context) {
    if (!Usable(context)) return;
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    // The canvas and the state record are two stacks that must keep the same depth. If the record
    // cannot be pushed, the canvas save is undone before the context is made invalid.
    if (!canvas->save()) {
        Invalidate(context);
        return;
    }
    if (!XoGContextPushState(context)) {
        canvas->restore();
        Invalidate(context);
    }
}

void XoGContextRestore(XoGContext* context) {
    if (!Usable(context)) return;
    XoGContextState* state = context->state;
    // The bottom state has no save to match, so one restore too many makes the context invalid.
    if (state->parent == nullptr) {
        Invalidate(context);
        return;
    }
    // The first state of a transparency layer stays until the layer ends.
    if (state->parent->layerMark == 0) XoGContextPopState(context);
    // Clipping is done on the canvas and not in the state record, so it is the canvas's own
    // restore that brings the earlier clip back.
    XoGContextGetCanvas(context)->restore();
}

void XoGContextSetOpacity(XoGContext* context, float opacity) {
    if (Usable(context)) context->state->opacity = Unit(opacity);
}

// The number is stored as given and translated to a raster mode only when something is drawn, so
// it affects later draws and not the path already built.
void XoGContextSetBlendMode(XoGContext* context, uint32_t mode) {
    if (Usable(context)) context->state->blendMode = mode;
}

void XoGContextSetFlatness(XoGContext* context, float flatness) {
    if (Usable(context)) context->state->flatness = flatness;
}

void XoGContextSetShouldAntialias(XoGContext* context, bool antialias) {
    if (Usable(context)) context->state->antialias = antialias ? 1 : 0;
}

void XoGContextSetFillRule(XoGContext* context, uint32_t rule) {
    if (Usable(context)) context->state->fillRule = rule;
}

// Applies to fills, text and alpha images. Colour images are governed by XoGContextSetOpacity
// instead.
void XoGContextSetFillOpacity(XoGContext* context, float opacity) {
    if (Usable(context)) context->state->fillOpacity = Unit(opacity);
}

// The state takes its own reference, so the caller keeps the one it has.
void XoGContextSetFillPaint(XoGContext* context, XoGPaint* paint) {
    SetPaint(context, paint, true);
}

// Without a fill paint, fills and alpha images succeed without drawing, while
// XoGContextSetupTextPaint returns false.
void XoGContextClearFillPaint(XoGContext* context) {
    if (Usable(context)) ReplacePaint(context->state->fillPaint, nullptr);
}

void XoGContextSetFillRGBA(XoGContext* context, float red, float green, float blue, float alpha) {
    SetSolid(context, red, green, blue, alpha, true);
}

void XoGContextSetFillPattern(XoGContext* context, XoGImage* image, const XoGAffineTransform& transform,
                              uint32_t filter) {
    SetPattern(context, image, transform, filter, true);
}

void XoGContextSetFillGradient(XoGContext* context, uint32_t kind, const float* offsets,
                               const uint32_t* colours, uint32_t count, bool mirror, bool wrap,
                               uint32_t repeat, const XoGAffineTransform& transform, uint32_t filter) {
    SetGradient(context, {kind, offsets, colours, count, mirror, wrap, repeat, transform, filter}, true);
}

// Style 1 stipples the fill; other values fill normally.
void XoGContextSetFillStyle(XoGContext* context, uint32_t style) {
    if (Usable(context)) context->state->fillStyle = style;
}

void XoGContextSetStrokeOpacity(XoGContext* context, float opacity) {
    if (Usable(context)) context->state->strokeOpacity = Unit(opacity);
}

void XoGContextSetStrokePaint(XoGContext* context, XoGPaint* paint) {
    SetPaint(context, paint, false);
}

void XoGContextClearStrokePaint(XoGContext* context) {
    if (Usable(context)) ReplacePaint(context->state->strokePaint, nullptr);
}

void XoGContextSetStrokeRGBA(XoGContext* context, float red, float green, float blue, float alpha) {
    SetSolid(context, red, green, blue, alpha, false);
}

void XoGContextSetStrokePattern(XoGContext* context, XoGImage* image, const XoGAffineTransform& transform,
                                uint32_t filter) {
    SetPattern(context, image, transform, filter, false);
}

void XoGContextSetStrokeGradient(XoGContext* context, uint32_t kind, const float* offsets,
                                 const uint32_t* colours, uint32_t count, bool mirror, bool wrap,
                                 uint32_t repeat, const XoGAffineTransform& transform, uint32_t filter) {
    SetGradient(context, {kind, offsets, colours, count, mirror, wrap, repeat, transform, filter}, false);
}

void XoGContextSetStrokeWidth(XoGContext* context, float width) {
    if (Usable(context)) context->state->strokeWidth = width;
}

void XoGContextSetStrokeMiterLimit(XoGContext* context, float limit) {
    if (Usable(context)) context->state->miterLimit = limit;
}

void XoGContextSetStrokeJoinStyle(XoGContext* context, uint32_t join) {
    if (Usable(context)) context->state->joinStyle = join;
}

void XoGContextSetStrokeCapStyle(XoGContext* context, uint32_t cap) {
    if (Usable(context)) context->state->capStyle = cap;
}

void XoGContextSetStrokeDashes(XoGContext* context, float phase, const float* lengths, uint32_t count) {
    if (Usable(context)) SetDashes(context, phase, lengths, count);
}

// Dashes are replaced as a whole, so the current lengths are read back and built into a new object
// with the new phase.
void XoGContextSetStrokeDashPhase(XoGContext* context, float phase) {
    if (!Usable(context)) return;
    const XoGDashes* dashes = context->state->dashes;
    SetDashes(context, phase, XoGDashesGetLengths(dashes), XoGDashesGetCount(dashes));
}

void XoGContextSetStrokeDashArray(XoGContext* context, const float* lengths, uint32_t count) {
    if (!Usable(context)) return;
    // Keeps the phase of the current dashes and replaces only the lengths.
    SetDashes(context, XoGDashesGetPhase(context->state->dashes), lengths, count);
}

void XoGContextSetStrokeStyle(XoGContext* context, uint32_t style) {
    if (Usable(context)) context->state->strokeStyle = style;
}

float XoGContextGetOpacity(const XoGContext* context) {
    return Usable(context) ? context->state->opacity : 0;
}

uint32_t XoGContextGetBlendMode(const XoGContext* context) {
    return Usable(context) ? context->state->blendMode : 0;
}

// The paint is returned without a new reference, so a caller that keeps it beyond the next change
// of state must retain it. Null means either a cleared paint or an unusable context.
XoGPaint* XoGContextGetFillPaint(const XoGContext* context) {
    return Usable(context) ? context->state->fillPaint : nullptr;
}

XoGPaint* XoGContextGetStrokePaint(const XoGContext* context) {
    return Usable(context) ? context->state->strokePaint : nullptr;
}

// --- transforms ------------------------------------------------------------------------------------

void XoGContextConcatCTM(XoGContext* context, const XoGAffineTransform& transform) {
    // The check is needed here as well as in SetTransform, because the argument already reads the
    // state. The new transform acts on coordinates before the existing one: after a translation by
    // 10, a scale by 2 takes x = 1 to 2 and then to 12.
    if (Usable(context))
        SetTransform(context, XoGAffineTransformConcat(context->state->transform, transform));
}

void XoGContextTranslateCTM(XoGContext* context, float dx, float dy) {
    XoGContextConcatCTM(context, XoGAffineTransformMakeTranslation(dx, dy));
}

void XoGContextScaleCTM(XoGContext* context, float sx, float sy) {
    XoGContextConcatCTM(context, XoGAffineTransformMakeScale(sx, sy));
}

void XoGContextRotateCTM(XoGContext* context, float degrees) {
    XoGContextConcatCTM(context, XoGAffineTransformMakeRotation(degrees));
}

// Replaces only the transform of the current state; the base from the last save still applies. If
// that save was made under a translation by 10, setting a scale by 2 takes x = 1 to 12, not to 2.
void XoGContextSetCTM(XoGContext* context, const XoGAffineTransform& transform) {
    SetTransform(context, transform);
}

void XoGContextResetCTM(XoGContext* context) {
    SetTransform(context, XoGAffineTransformMakeIdentity());
}

// The complete matrix, base included, so it is not simply the value given to XoGContextSetCTM. The
// context must not be null.
XoGAffineTransform XoGContextGetDeviceTransform(const XoGContext* context) {
    return XoGContextGetCanvas(context)->totalMatrix();
}

// --- the current path ------------------------------------------------------------------------------

void XoGContextAddRectangle(XoGContext* context, float x, float y, float width, float height) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddRectangle(p, x, y, width, height); });
}

void XoGContextAddRoundedRectangle(XoGContext* context, float x, float y, float width, float height, float rx,
                                   float ry) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddRoundedRectangle(p, x, y, width, height, rx, ry); });
}

void XoGContextAddEllipse(XoGContext* context, float cx, float cy, float rx, float ry, float rotation) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddEllipse(p, cx, cy, rx, ry, rotation); });
}

void XoGContextAddArc(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                      float start, float end) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddArc(p, cx, cy, rx, ry, rotation, start, end); });
}

void XoGContextAddSector(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                         float start, float end) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddSector(p, cx, cy, rx, ry, rotation, start, end); });
}

void XoGContextAddSegment(XoGContext* context, float cx, float cy, float rx, float ry, float rotation,
                          float start, float end) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddSegment(p, cx, cy, rx, ry, rotation, start, end); });
}

void XoGContextAddLine(XoGContext* context, float x1, float y1, float x2, float y2) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddLine(p, x1, y1, x2, y2); });
}

void XoGContextAddPolygon(XoGContext* context, const XoGPoint* points, uint32_t count) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddPolygon(p, points, count); });
}

void XoGContextAddPolyline(XoGContext* context, const XoGPoint* points, uint32_t count) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddPolyline(p, points, count); });
}

void XoGContextAddDot(XoGContext* context, float x, float y) {
    // A dot is a square of a quarter unit with one corner, not its centre, at the point. It is
    // measured in user units, so the transform scales it.
    PathOperation(context, [&](XoGPath* p) { XoGPathAddRectangle(p, x, y, 0.25f, 0.25f); });
}

void XoGContextAddPath(XoGContext* context, const XoGPath* path) {
    PathOperation(context, [&](XoGPath* p) { XoGPathAddPath(p, path); });
}

void XoGContextMoveTo(XoGContext* context, float x, float y) {
    PathOperation(context, [&](XoGPath* p) { XoGPathMoveTo(p, x, y); });
}

void XoGContextLineTo(XoGContext* context, float x, float y) {
    PathOperation(context, [&](XoGPath* p) { XoGPathLineTo(p, x, y); });
}

void XoGContextQuadraticTo(XoGContext* context, float cx, float cy, float x, float y) {
    PathOperation(context, [&](XoGPath* p) { XoGPathQuadraticTo(p, cx, cy, x, y); });
}

void XoGContextCubicTo(XoGContext* context, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    PathOperation(context, [&](XoGPath* p) { XoGPathCubicTo(p, c1x, c1y, c2x, c2y, x, y); });
}

void XoGContextArcTo(XoGContext* context, float rx, float ry, float rotation, bool large_arc, bool sweep,
                     float x, float y) {
    PathOperation(context, [&](XoGPath* p) {
        XoGPathEllipticArcToWithFlags(p, rx, ry, rotation, large_arc, sweep, {x, y});
    });
}

void XoGContextCloseSubpath(XoGContext* context) {
    PathOperation(context, [&](XoGPath* p) { XoGPathCloseSubpath(p); });
}

void XoGContextBeginPath(XoGContext* context) {
    if (!Usable(context)) return;
    // Starting a path while one is current makes the context invalid. The existing path is neither
    // replaced nor freed here.
    if (context->path != nullptr || !XoGPathCreateMutable(context->path)) Invalidate(context);
}

bool XoGContextCopyPath(XoGContext* context, XoGPath*& r_path) {
    r_path = nullptr;
    if (!Usable(context)) return false;
    XoGPathCopy(context->path, r_path);
    // The context takes on the validity of the copy, in the same way as a path operation takes on
    // that of the path.
    context->valid = XoGPathIsValid(r_path) ? 1 : 0;
    return r_path != nullptr;
}

bool XoGContextFill(XoGContext* context) {
    return FillOrStroke(context, false);
}

bool XoGContextStroke(XoGContext* context) {
    return FillOrStroke(context, true);
}

bool XoGContextFillAndStroke(XoGContext* context) {
    if (!Usable(context)) return false;
    if (context->path == nullptr) return true;
    // Both draws need the path, so it is discarded only after the second one. The fill comes first
    // and the stroke lies over it; if the fill fails, the stroke is not tried.
    bool drawn = DrawCurrentPath(context, false) && DrawCurrentPath(context, true);
    if (drawn) DiscardPath(context);
    context->valid = drawn ? 1 : 0;
    return drawn;
}

// --- clipping ------------------------------------------------------------------------------------

void XoGContextClipToRect(XoGContext* context, float x, float y, float width, float height) {
    if (Usable(context))
        XoGContextGetCanvas(context)->clipRectangle({x, y, width, height}, XoGClipOp::kIntersect,
                                                    context->state->antialias != 0);
}

void XoGContextSetClipToRect(XoGContext* context, float x, float y, float width, float height) {
    if (Usable(context))
        XoGContextGetCanvas(context)->clipRectangle({x, y, width, height}, XoGClipOp::kReplace,
                                                    context->state->antialias != 0);
}

void XoGContextClipToPath(XoGContext* context, const XoGPath* path) {
    // The path is used with the fill type it already carries: the state's fill rule is not
    // applied, unlike in XoGContextClipToCurrentPath.
    if (Usable(context) && XoGPathIsValid(path))
        XoGContextGetCanvas(context)->clipPath(XoGPathGetRasterPath(path), XoGClipOp::kIntersect,
                                               context->state->antialias != 0);
}

void XoGContextClipToCurrentPath(XoGContext* context) {
    if (!Usable(context) || context->path == nullptr) return;
    XoGRasterPath& path = XoGPathGetRasterPath(context->path);
    path.setFillType(context->state->fillRule == 1 ? XoGFillType::kEvenOdd : XoGFillType::kWinding);
    XoGContextGetCanvas(context)->clipPath(path, XoGClipOp::kIntersect, context->state->antialias != 0);
    // Clipping uses the path up just as filling does, so a later fill needs a new path.
    DiscardPath(context);
}

void XoGContextClipToDeviceRectangles(XoGContext* context, const XoGIntegerEdgeRectangle* rects,
                                      uint32_t count, bool replace) {
    if (Usable(context))
        XoGContextGetCanvas(context)->clipDeviceRectangles(
            rects, count, replace ? XoGClipOp::kReplace : XoGClipOp::kIntersect);
}

namespace {

// Clips to the region's rectangles in device pixels.
void ClipToDeviceRegion(XoGContext* context, XoGRegionRef region, bool replace) {
    if (!Usable(context) || region == nullptr) return;
    // Gathers the rectangles first so that the clip changes in a single call. The destructor frees
    // the list on every way out, including after a failed growth.
    struct Collect {
        XoGIntegerEdgeRectangle* rects = nullptr;
        uint32_t count = 0;
        uint32_t capacity = 0;
        bool failed = false;
        ~Collect() { XoMemoryDeallocate(rects); }
    } collect;
    XoGRegionIterate(
        region,
        [](void* data, const XoGIntegerRectangle& r) {
            Collect& c = *static_cast<Collect*>(data);
            if (c.count == c.capacity) {
                uint32_t grown = c.capacity < 16 ? 16 : c.capacity * 2;
                XoGIntegerEdgeRectangle* resized = nullptr;
                // Capacity goes 16, 32, 64 and so on. Doubling 0x80000000 wraps to 0, which the
                // first test catches. When growing fails, `rects` still holds the old block for
                // the destructor.
                if (grown <= c.capacity || !XoMemoryReallocateTyped(c.rects, grown, resized)) {
                    c.failed = true;
                    return false;
                }
                c.rects = resized;
                c.capacity = grown;
            }
            // Turns position and size into edges: x -5 with width 10 gives right 5. The sum is
            // done unsigned because signed overflow would be undefined.
            c.rects[c.count++] = {r.x, r.y, int32_t(uint32_t(r.x) + r.width),
                                  int32_t(uint32_t(r.y) + r.height)};
            return true;
        },
        &collect);
    // Clipping never makes the context invalid: a region that cannot be read leaves the clip.
    if (!collect.failed) XoGContextClipToDeviceRectangles(context, collect.rects, collect.count, replace);
}

} // namespace

void XoGContextClipToRegion(XoGContext* context, XoGRegionRef region) {
    if (!Usable(context) || region == nullptr) return;
    // The region is in user coordinates while the clipping below works in device pixels, so it is
    // mapped first. With an identity matrix both agree and no copy is needed.
    XoGAffineTransform matrix = XoGContextGetCanvas(context)->totalMatrix();
    if (XoGAffineTransformIsIdentity(matrix)) {
        ClipToDeviceRegion(context, region, false);
        return;
    }
    XoGRegionRef mapped = nullptr;
    // A region that cannot be mapped leaves the clip and the context's validity as they were.
    if (!XoGRegionCopyWithTransform(region, matrix, mapped)) return;
    ClipToDeviceRegion(context, mapped, false);
    XoGRegionDestroy(mapped);
}

void XoGContextClipToDeviceRegion(XoGContext* context, XoGRegionRef region) {
    ClipToDeviceRegion(context, region, false);
}

void XoGContextSetClipToDeviceRegion(XoGContext* context, XoGRegionRef region) {
    ClipToDeviceRegion(context, region, true);
}

XoGRectangle XoGContextGetClipBounds(const XoGContext* context) {
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    XoGIntegerEdgeRectangle device;
    XoGAffineTransform inverse;
    // Without clip bounds, or with a matrix that has no inverse, such as a scale by 0, there is no
    // answer in user coordinates and an empty rectangle is returned.
    if (!canvas->deviceClipBounds(device) || !XoGAffineTransformInvertChecked(canvas->totalMatrix(), inverse))
        return {0, 0, 0, 0};
    XoGRectangle bounds = {float(device.left), float(device.top), float(device.right - device.left),
                           float(device.bottom - device.top)};
    // Takes the device bounds back to user coordinates: under a scale by 2, a device width of 100
    // becomes 50. Under a rotation the result encloses the clip and may be larger than it.
    return XoGAffineTransformApplyToRectangle(bounds, inverse);
}

XoGIntegerRectangle XoGContextGetDeviceClipBounds(const XoGContext* context) {
    XoGIntegerEdgeRectangle device;
    if (!XoGContextGetCanvas(context)->deviceClipBounds(device)) return {0, 0, 0, 0};
    return {device.left, device.top, uint32_t(device.right - device.left),
            uint32_t(device.bottom - device.top)};
}

// --- images ------------------------------------------------------------------------------------

bool XoGContextDrawPixels(XoGContext* context, const XoGRaster& raster, const XoGRectangle& destination,
                          uint32_t filter) {
    if (!Usable(context)) return false;
    XoGBitmap bitmap;
    // The bitmap only borrows the raster's pixels for this call. A raster that cannot be described
    // as a bitmap makes the context invalid, just like a failed draw.
    bool drawn = XoGRasterToBitmap(raster, XoGRasterMode::kBorrow, bitmap) &&
                 DrawBitmap(context, bitmap, nullptr, nullptr, destination, filter);
    context->valid = drawn ? 1 : 0;
    return drawn;
}

bool XoGContextDrawImage(XoGContext* context, XoGImage* image, const XoGRectangle& destination,
                         uint32_t filter) {
    return DrawImage(context, image, nullptr, nullptr, destination, filter);
}

bool XoGContextDrawRectOfImage(XoGContext* context, XoGImage* image, const XoGRectangle& source,
                               const XoGRectangle& destination, uint32_t filter) {
    return DrawImage(context, image, nullptr, &source, destination, filter);
}

bool XoGContextDrawImageWithCenter(XoGContext* context, XoGImage* image, const XoGRectangle& centre,
                                   const XoGRectangle& destination, uint32_t filter) {
    return DrawImage(context, image, &centre, nullptr, destination, filter);
}

bool XoGContextCopyImage(XoGContext* context, XoGImage*& r_image) {
    if (!Usable(context)) return false;
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    // The image is made from the current layer, not the bottom one, and pending drawing must reach
    // its pixels first. A failure is only returned: the context stays valid.
    canvas->flush();
    return XoGImageCreateWithBitmap(canvas->bitmap(), r_image);
}

// --- text ----------------------------------------------------------------------------------------

bool XoGContextSetupTextPaint(XoGContext* context, XoGRasterPaint& paint) {
    // False covers both an unusable context and a cleared fill paint, and neither changes the
    // context's validity, so a caller must not take false alone as a drawing error.
    if (!Usable(context) || context->state->fillPaint == nullptr) return false;
    return XoGContextSetUpPaint(context, context->state->fillOpacity, context->state->fillPaint,
                                context->state->fillStyle, paint);
}
