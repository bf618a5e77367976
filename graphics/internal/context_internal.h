// The records of the graphics context, shared by its parts (states and drawing, layers and
// effects) and by the font layer, which draws glyphs through the current layer's canvas.
#pragma once

#include "graphics/context.h"
#include "graphics/internal/canvas.h"

struct XoGContextState {
    XoGAffineTransform base;
    XoGAffineTransform transform;
    float opacity;
    uint32_t blendMode;
    float flatness;
    uint8_t antialias;
    XoGPaint* fillPaint;
    float fillOpacity;
    uint32_t fillRule;
    uint32_t fillStyle;
    XoGPaint* strokePaint;
    float strokeOpacity;
    float strokeWidth;
    uint32_t joinStyle;
    uint32_t capStyle;
    float miterLimit;
    XoGDashes* dashes;
    uint32_t strokeStyle;
    uint8_t layerMark;
    XoGContextState* parent;
};

inline constexpr uint8_t kXoGLayerHasEffects = 1;

struct XoGContextLayer {
    XoGCanvas* canvas;
    uint32_t nesting;
    int32_t originX;
    int32_t originY;
    uint8_t flags;
    XoGLayerEffects effects;
    XoGContextLayer* parent;
};

struct XoGContext {
    XoGContextState* state;
    XoGContextLayer* layer;
    XoGPath* path;
    uint8_t valid;
    uint32_t references;
};

// Pushes a copy of the current state (paints and dashes retained; transform identity, no layer
// mark, the base the current canvas's full matrix); false when memory runs out.
bool XoGContextPushState(XoGContext* context);
// Pops the top state, releasing what it holds.
void XoGContextPopState(XoGContext* context);
// The paint set-up of fills, strokes, text and masks: the paint applies itself, its alpha is
// scaled by the opacity, and antialiasing and the operator follow the state.
bool XoGContextSetUpPaint(XoGContext* context, float opacity, XoGPaint* paint, uint32_t style,
                          XoGRasterPaint& r_paint);
inline XoGCanvas* XoGContextGetCanvas(const XoGContext* context) {
    return context->layer->canvas;
}
// Frees a layer and its canvas without compositing it.
void XoGContextLayerFree(XoGContextLayer* layer);
