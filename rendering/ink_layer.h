// Drawing through an ink combiner. Graphics blend modes cannot give the legacy inks' bitwise
// meaning (srcAnd, notSrcCopy, reverse, addPin and the rest), and drawing an object's parts one
// by one with a blend mode is not the same as blending the finished object. So an object whose
// ink is not source-over is drawn into a transparent layer over the device pixels it may touch,
// and the layer is combined into the pixels below with the ink combiner the tile cache's
// compositor uses: a control looks the same whichever road draws its card.
#pragma once

#include "rendering/drawing_context.h"

#include <functional>

// Whether an ink is drawn through its combiner (every ink but the source-over ones).
bool XoInkNeedsCombiner(uint8_t ink);

// Calls `paint` with a context over a transparent layer mapped like `context` and clipped to
// `clip` (at srcCopy and full opacity), then combines the layer into the pixels `context` draws
// into with the ink's combiner at the opacity (0 to 255). False when there are no pixels to
// combine with (a recording context) or the layer cannot be made: the caller draws directly.
bool XoContextDrawThroughCombiner(XoContext* context, const XoRectangle& clip, uint8_t ink, uint8_t opacity,
                                  const std::function<void(XoContext*)>& paint);
