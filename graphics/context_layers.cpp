// Transparency layers and layer effects: begins redirect drawing into a new canvas over the
// clip's (or the effects') device bounds, ends composite it into the layer below with the
// opacity and blend code of the state current at the begin, drawing the effects computed from
// the layer's alpha around it.
#include "foundation/values/memory.h"
#include "graphics/context.h"
#include "graphics/internal/context_internal.h"
#include "graphics/internal/raster_paint.h"
#include "graphics/mask.h"
#include "graphics/mask_filters.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// A failed layer begin sets valid to 0, and from then on the begins and the end return at once, so
// callers may go on pairing them after a failure.
bool Usable(const XoGContext* context) {
    return context != nullptr && context->valid != 0;
}

// An 8-bit alpha mask over device bounds, owning its bytes.
struct EffectMask {
    uint8_t* bytes = nullptr;
    XoGIntegerEdgeRectangle bounds = {0, 0, 0, 0};
    uint32_t stride = 0;

    EffectMask() = default;
    EffectMask(const EffectMask&) = delete;
    EffectMask& operator=(const EffectMask&) = delete;
    ~EffectMask() { XoMemoryDeallocate(bytes); }
    uint32_t width() const { return uint32_t(bounds.right - bounds.left); }
    uint32_t height() const { return uint32_t(bounds.bottom - bounds.top); }
    // May be called again on the same mask, as it frees the former bytes first. On failure bytes
    // is null while bounds and stride already describe the new area, so the mask must not be read
    // or drawn. A width of 5 gives a stride of (5 + 3) & ~3 = 8.
    bool allocate(const XoGIntegerEdgeRectangle& area) {
        XoMemoryDeallocate(bytes);
        bytes = nullptr;
        bounds = area;
        // Rows of a multiple of 4 bytes, as the back end's alpha surfaces need.
        stride = (width() + 3) & ~3u;
        void* block = nullptr;
        // Asks for at least one byte, so an empty area does not become a request for zero bytes.
        if (!XoMemoryNew(std::max<size_t>(1, size_t{stride} * height()), block)) return false;
        bytes = static_cast<uint8_t*>(block);
        return true;
    }
    // Takes device coordinates and checks nothing: x and y must lie within bounds. As bounds are
    // subtracted here, changing bounds alone moves the mask without touching its bytes.
    uint8_t at(int32_t x, int32_t y) const {
        return bytes[size_t(y - bounds.top) * stride + size_t(x - bounds.left)];
    }
    uint8_t& at(int32_t x, int32_t y) {
        return bytes[size_t(y - bounds.top) * stride + size_t(x - bounds.left)];
    }
};

// The blur with spread of the layer effects (the mask filters' blur), into a mask with rows of
// a multiple of 4 bytes; false when it cannot be computed.
bool BlurMask(const EffectMask& source, float size_x, float size_y, float spread, EffectMask& r_blurred) {
    // Borrows the source's bytes for the call; the source mask keeps ownership of them.
    XoGMask mask = {source.bytes, source.bounds, source.stride, kXoGMaskFormatA8};
    XoGMask blurred = {};
    if (!XoGBlurMaskWithSpread({&mask, size_x, size_y, spread, spread}, blurred)) return false;
    // The result takes the blur's own bounds, which replace whatever r_blurred held. Rows are
    // copied one at a time because the two strides can differ.
    bool copied = r_blurred.allocate(blurred.bounds);
    for (uint32_t y = 0; copied && y < r_blurred.height(); ++y)
        std::memcpy(r_blurred.bytes + size_t(y) * r_blurred.stride,
                    blurred.image + size_t(y) * blurred.rowBytes, r_blurred.width());
    // Reached whether or not the allocation succeeded, so the blur's image is released on both
    // paths.
    XoGMaskFreeImage(blurred);
    return copied;
}

// The current canvas's full matrix without its translation, applied to a size.
XoGSize MapSize(const XoGCanvas* canvas, float width, float height) {
    return XoGAffineTransformApplyToSize({width, height}, canvas->totalMatrix());
}

// Moves backwards by the offset, to find the pixels whose shadow lands in r: 0, 0, 10, 10 with an
// offset of (3, 4) gives -3, -4, 7, 6.
XoGIntegerEdgeRectangle Moved(XoGIntegerEdgeRectangle r, int32_t dx, int32_t dy) {
    return XoGIntegerEdgeRectangleOffset(r, -dx, -dy);
}

// The composite paint of an end: the opacity and blend code of the state current at the begin.
void CompositeInto(XoGCanvas* below, const XoGCanvas* finished, int32_t x, int32_t y, float opacity,
                   uint32_t blend) {
    // Opacity in 0 to 1 becomes 0 to 255, rounded down: 0.5 gives 127 and 1 gives 255.
    below->drawCanvas(*finished, x, y, static_cast<uint32_t>(opacity * 255), XoGBlendModeToRasterMode(blend));
}

// Draws an alpha mask in a colour (its alpha forced to 255) with a blend code.
void DrawMask(XoGCanvas* below, const EffectMask& mask, uint32_t colour, uint32_t blend) {
    // Since the colour's own alpha is not applied here, callers multiply it into the mask bytes
    // beforehand.
    below->drawAlphaMask(mask.bytes, mask.bounds, mask.stride, colour, XoGBlendModeToRasterMode(blend));
}

// One shadow or glow: the layer's alpha M blurred and spread, moved by the offset, combined with
// M by the mode (0 plain, 1 inside M, 2 inside M inverted, 3 knocked out by M) and drawn.
void DrawShadow(XoGCanvas* below, const EffectMask& m, float size, float offset_x, float offset_y,
                float spread, int mode, uint32_t colour, uint32_t blend) {
    // The size and offset are in user units and follow the current scale and rotation. A mirrored
    // matrix can make the mapped size negative, hence the fabs before the blur.
    XoGSize z = MapSize(below, size, size);
    XoGSize o = MapSize(below, offset_x, offset_y);
    EffectMask b;
    if (!BlurMask(m, std::fabs(z.width), std::fabs(z.height), spread, b)) return;
    // Moves the blurred mask through its bounds alone. The casts drop fractions towards zero, so
    // an offset of -2.7 moves it by -2 pixels.
    b.bounds = XoGIntegerEdgeRectangleOffset(b.bounds, int32_t(o.width), int32_t(o.height));
    XoGIntegerEdgeRectangle in = XoGIntegerEdgeRectangleIntersection(m.bounds, b.bounds);
    bool meet = !XoGIntegerEdgeRectangleIsEmpty(in);
    // With no overlap M has nothing to knock out, so the plain path gives the same pixels.
    if (mode == 3 && !meet) mode = 0;
    // Adding 1 lets a shift by 8 stand in for a division by 255: alpha 255 multiplies by 256 and
    // leaves a value unchanged, alpha 128 turns 255 into 255 * 129 >> 8 = 128, and alpha 0 turns
    // everything into 0.
    uint32_t a = (colour >> 24) + 1;
    auto scale = [a](uint32_t v) { return uint8_t((v * a) >> 8); };
    if (mode == 0 || (mode == 1 && !meet)) {
        for (int32_t y = b.bounds.top; y < b.bounds.bottom; ++y)
            for (int32_t x = b.bounds.left; x < b.bounds.right; ++x)
                b.at(x, y) = scale(b.at(x, y));
        DrawMask(below, b, colour, blend);
    } else if (mode == 1) {
        // Outside the overlap either the blur or M is zero, so a mask of the overlap is enough. A
        // blur of 200 where M is 127 gives 200 * 128 >> 8 = 100 before the colour's alpha.
        EffectMask cropped;
        if (!cropped.allocate(in)) return;
        for (int32_t y = in.top; y < in.bottom; ++y)
            for (int32_t x = in.left; x < in.right; ++x)
                cropped.at(x, y) = scale(uint8_t((b.at(x, y) * (m.at(x, y) + 1u)) >> 8));
        DrawMask(below, cropped, colour, blend);
    } else if (mode == 2) {
        // The result covers all of M, not just the overlap: where the moved blur does not reach,
        // it counts as 0 and M passes whole. Under M = 255, a blur of 255 gives 1 * 255 >> 8 = 0
        // and a blur of 0 gives 256 * 255 >> 8 = 255, so the shadow is strongest where the blur is
        // weakest.
        EffectMask result;
        if (!result.allocate(m.bounds)) return;
        for (int32_t y = m.bounds.top; y < m.bounds.bottom; ++y)
            for (int32_t x = m.bounds.left; x < m.bounds.right; ++x) {
                // Guards the read of b, whose bounds may not contain this pixel.
                bool inside = x >= in.left && x < in.right && y >= in.top && y < in.bottom;
                uint32_t value = inside ? uint8_t(((256u - b.at(x, y)) * m.at(x, y)) >> 8) : m.at(x, y);
                result.at(x, y) = scale(value);
            }
        DrawMask(below, result, colour, blend);
    } else {
        // Writes back into b, which works because a pixel depends only on itself and M. A blur of
        // 200 vanishes under M = 255 (1 * 200 >> 8 = 0) and stays 200 where M is 0.
        for (int32_t y = b.bounds.top; y < b.bounds.bottom; ++y)
            for (int32_t x = b.bounds.left; x < b.bounds.right; ++x) {
                bool inside = x >= in.left && x < in.right && y >= in.top && y < in.bottom;
                uint32_t value = inside ? uint8_t(((256u - m.at(x, y)) * b.at(x, y)) >> 8) : b.at(x, y);
                b.at(x, y) = scale(value);
            }
        DrawMask(below, b, colour, blend);
    }
}

void DrawEffects(XoGCanvas* below, const XoGContextLayer& layer) {
    const XoGLayerEffects& e = layer.effects;
    const XoGBitmap& pixels = layer.canvas->bitmap();
    // Pending drawing has to reach the bitmap before its rows are read below.
    layer.canvas->flush();
    EffectMask m;
    if (!m.allocate({layer.originX, layer.originY, layer.originX + int32_t(pixels.width()),
                     layer.originY + int32_t(pixels.height())}))
        return;
    for (uint32_t y = 0; y < pixels.height(); ++y) {
        const uint8_t* row = pixels.row(y);
        // Pixels are four bytes with alpha last, so the alpha of pixel 2 is byte 11 of the row.
        for (uint32_t x = 0; x < pixels.width(); ++x)
            m.bytes[size_t(y) * m.stride + x] = row[x * 4 + 3];
    }
    // The order is the stacking order: drop shadow and outer glow go beneath the content, inner
    // shadow, inner glow and colour overlay on top of it.
    if (e.hasDropShadow)
        DrawShadow(below, m, e.dropShadow.size, e.dropShadow.offsetX, e.dropShadow.offsetY,
                   e.dropShadow.spread, e.dropShadow.knockout ? 3 : 0, e.dropShadow.colour,
                   e.dropShadow.blendMode);
    if (e.hasOuterGlow)
        DrawShadow(below, m, e.outerGlow.size, 0, 0, e.outerGlow.spread, 0, e.outerGlow.colour,
                   e.outerGlow.blendMode);
    // Uses opacity 1 and source over because XoGContextEnd applies the layer's own opacity and
    // mode to the whole group. With effectOnly the content still shapes the effects but is not
    // drawn.
    if (!e.effectOnly)
        CompositeInto(below, layer.canvas, layer.originX, layer.originY, 1, kXoGBlendModeSourceOver);
    if (e.hasInnerShadow)
        DrawShadow(below, m, e.innerShadow.size, e.innerShadow.offsetX, e.innerShadow.offsetY,
                   e.innerShadow.spread, 2, e.innerShadow.colour, e.innerShadow.blendMode);
    if (e.hasInnerGlow)
        DrawShadow(below, m, e.innerGlow.size, 0, 0, e.innerGlow.spread, e.innerGlow.inverted ? 2 : 1,
                   e.innerGlow.colour, e.innerGlow.blendMode);
    // Has to stay last among the effects, as it scales M in place and the others need the unscaled
    // alpha.
    if (e.hasColourOverlay) {
        uint32_t a = (e.colourOverlayColour >> 24) + 1;
        for (uint32_t i = 0; i < m.stride * m.height(); ++i)
            m.bytes[i] = uint8_t((m.bytes[i] * a) >> 8);
        DrawMask(below, m, e.colourOverlayColour, e.colourOverlayBlendMode);
    }
}

// Steps common to both begins: a layer over the device area V, its canvas translated by minus
// its origin (with the clip replayed when asked) and then by the current full matrix, saved once;
// the current state marked and a state pushed for the layer.
void BeginLayer(XoGContext* context, const XoGIntegerEdgeRectangle& v, bool replay,
                const XoGLayerEffects* effects) {
    XoGCanvas* current = XoGContextGetCanvas(context);
    XoGBitmap bitmap;
    XoGCanvas* canvas = nullptr;
    void* block = nullptr;
    // The tests run in order and stop at the first failure, with the layer's block last, so the
    // canvas is the one thing left to release here.
    if (!bitmap.allocate(uint32_t(v.right - v.left), uint32_t(v.bottom - v.top), XoGPixelKind::kColour32,
                         XoGAlphaKind::kPremultiplied) ||
        (canvas = XoGCanvas::Create(bitmap)) == nullptr || !XoMemoryNew(sizeof(XoGContextLayer), block)) {
        if (canvas != nullptr) canvas->release();
        context->valid = 0;
        return;
    }
    // Puts the layer's top left device pixel at 0, 0 of its bitmap: with an origin of (40, 10),
    // device point (50, 30) lands on (10, 20). The clip is replayed while only this translation is
    // set, and the current matrix is added afterwards.
    canvas->translate(-float(v.left), -float(v.top));
    if (replay) canvas->replayClipFrom(*current);
    canvas->concat(current->totalMatrix());
    // The layer now holds the canvas, so the failure paths below free the layer and do not release
    // the canvas separately.
    XoGContextLayer* layer =
        new (block) XoGContextLayer{canvas, 0, v.left, v.top, 0, XoGLayerEffects(), context->layer};
    if (effects != nullptr) {
        layer->flags = kXoGLayerHasEffects;
        layer->effects = *effects;
    }
    if (!canvas->save()) {
        XoGContextLayerFree(layer);
        context->valid = 0;
        return;
    }
    context->layer = layer;
    // The mark goes on the state current at the begin, not on the one pushed above it.
    // XoGContextEnd pops back to the mark and finds there the opacity and blend code to composite
    // with.
    XoGContextState* marked = context->state;
    marked->layerMark = 1;
    if (!XoGContextPushState(context)) {
        // Undoes the mark and the link to the new layer, so the context does not keep a pointer to
        // the freed layer.
        marked->layerMark = 0;
        context->layer = layer->parent;
        XoGContextLayerFree(layer);
        context->valid = 0;
        return;
    }
    // The layer's content starts from neutral values; otherwise the opacity and blend code would
    // act on each drawing inside and again at the end.
    context->state->opacity = 1;
    context->state->blendMode = kXoGBlendModeSourceOver;
}

} // namespace

// Opens a real layer only when it would make a difference or is forced. Otherwise it counts the
// begin on the current layer, so that the matching end has something to undo: a layered begin
// followed by a counted one needs two ends, and the second composites.
void XoGContextBegin(XoGContext* context, bool force) {
    if (!Usable(context)) return;
    XoGContextState* state = context->state;
    XoGIntegerEdgeRectangle clip;
    // The clip is filled by the second test, so BeginLayer is reached only with bounds that were
    // obtained.
    if ((!force && state->blendMode == kXoGBlendModeSourceOver && state->opacity == 1) ||
        !XoGContextGetCanvas(context)->deviceClipBounds(clip)) {
        ++context->layer->nesting;
        return;
    }
    BeginLayer(context, clip, true, nullptr);
}

// Sizes the layer to the part of the shape that can affect visible pixels. That can reach beyond
// the clip, since hidden content may cast a shadow or glow into view.
void XoGContextBeginWithEffects(XoGContext* context, const XoGRectangle& shape,
                                const XoGLayerEffects& effects) {
    if (!Usable(context)) return;
    XoGCanvas* canvas = XoGContextGetCanvas(context);
    XoGIntegerEdgeRectangle c;
    if (!canvas->deviceClipBounds(c)) {
        ++context->layer->nesting;
        return;
    }
    XoGIntegerEdgeRectangle s =
        XoGRectangleGetIntegerEdges(XoGAffineTransformApplyToRectangle(shape, canvas->totalMatrix()));
    XoGIntegerEdgeRectangle sc = XoGIntegerEdgeRectangleIntersection(s, c);
    XoGIntegerEdgeRectangle v = sc;
    // Widens an area by the blur's reach, rounded up to whole pixels (2.3 becomes 3), keeps it
    // within the shape and adds it to v.
    auto grow = [&](const XoGIntegerEdgeRectangle& r, float size) {
        XoGSize z = MapSize(canvas, size, size);
        int32_t zx = int32_t(std::ceil(z.width)), zy = int32_t(std::ceil(z.height));
        XoGIntegerEdgeRectangle grown =
            XoGIntegerEdgeRectangleIntersection(XoGIntegerEdgeRectangleOutset(r, zx, zy), s);
        v = XoGIntegerEdgeRectangleUnion(v, grown);
    };
    // Gives the offset rounded both up and down, so the union of the two moved areas covers a
    // fractional offset: 2.5 yields 3 and 2.
    auto offsets = [&](float ox, float oy, int32_t& cx, int32_t& cy, int32_t& fx, int32_t& fy) {
        XoGSize o = MapSize(canvas, ox, oy);
        cx = int32_t(std::ceil(o.width));
        cy = int32_t(std::ceil(o.height));
        fx = int32_t(std::floor(o.width));
        fy = int32_t(std::floor(o.height));
    };
    if (effects.hasDropShadow) {
        int32_t cx, cy, fx, fy;
        offsets(effects.dropShadow.offsetX, effects.dropShadow.offsetY, cx, cy, fx, fy);
        // Starts from the whole clip, not from its overlap with the shape, because a shape outside
        // the clip can still drop a shadow into it. With the shape at x 0 to 100, the clip at 110
        // to 130 and an offset of 20, the source area is 90 to 110, cut to 90 to 100.
        XoGIntegerEdgeRectangle r =
            XoGIntegerEdgeRectangleUnion(XoGIntegerEdgeRectangleIntersection(Moved(c, cx, cy), s),
                                         XoGIntegerEdgeRectangleIntersection(Moved(c, fx, fy), s));
        grow(r, effects.dropShadow.size);
    }
    if (effects.hasInnerShadow) {
        int32_t cx, cy, fx, fy;
        offsets(effects.innerShadow.offsetX, effects.innerShadow.offsetY, cx, cy, fx, fy);
        // An inner shadow shows only within the shape, so the visible part sc is the place to
        // start from.
        grow(XoGIntegerEdgeRectangleUnion(Moved(sc, cx, cy), Moved(sc, fx, fy)), effects.innerShadow.size);
    }
    if (effects.hasOuterGlow) grow(sc, effects.outerGlow.size);
    if (effects.hasInnerGlow) grow(sc, effects.innerGlow.size);
    v = XoGIntegerEdgeRectangleIntersection(v, s);
    if (XoGIntegerEdgeRectangleIsEmpty(v)) {
        ++context->layer->nesting;
        return;
    }
    // The clip is not replayed, because content outside it is needed to compute the effects.
    BeginLayer(context, v, false, &effects);
}

void XoGContextEnd(XoGContext* context) {
    if (!Usable(context)) return;
    XoGContextLayer* layer = context->layer;
    // Begins that made no layer are undone first, by count alone, with no state popped.
    if (layer->nesting != 0) {
        --layer->nesting;
        return;
    }
    // The bottom layer has no parent, so an end without a begin changes nothing.
    if (layer->parent == nullptr) return;
    // Drops the state pushed by BeginLayer and any pushed since and left unpopped, down to the
    // marked one.
    while (context->state->layerMark == 0 && context->state->parent != nullptr)
        XoGContextPopState(context);
    XoGContextState* state = context->state;
    // Cleared so that the end of an outer layer does not stop at this state.
    state->layerMark = 0;
    context->layer = layer->parent;
    XoGCanvas* below = context->layer->canvas;
    if ((layer->flags & kXoGLayerHasEffects) == 0) {
        CompositeInto(below, layer->canvas, layer->originX, layer->originY, state->opacity, state->blendMode);
    } else {
        // Effects and content are composited together when the layer has an opacity or a mode.
        bool grouped = state->opacity != 1 || state->blendMode != kXoGBlendModeSourceOver;
        if (grouped) below->beginGroup();
        DrawEffects(below, *layer);
        if (grouped)
            below->endGroup(static_cast<uint32_t>(state->opacity * 255),
                            XoGBlendModeToRasterMode(state->blendMode));
    }
    // Freed last, as the compositing above reads its canvas, origin and effects.
    XoGContextLayerFree(layer);
}
