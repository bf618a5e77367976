// The ink combiners: blending a rectangle of premultiplied 32-bit source pixels (alpha in bits
// 24-31) into a rectangle of destination pixels with one of the engine's 50 inks and an
// opacity, in fixed integer arithmetic. Xoinkcombiners holds 100: entry i is ink i for a
// destination without alpha (taken as opaque), entry 50 + i the same ink for a destination
// with alpha. Some entries share one combiner where they compute the same thing.
#pragma once

#include <cstdint>

using XoInkCombiner = void (*)(void* destination, int32_t destination_stride, const void* source,
                               uint32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity);

inline constexpr uint32_t kXoInkCount = 50;
extern const XoInkCombiner Xoinkcombiners[2 * kXoInkCount];

// The combiner for an ink on a destination with or without alpha. An ink without a combiner
// of its own (50 and above) blends like srcCopy, as the drawing context draws it.
XoInkCombiner XoInkCombinerFor(uint32_t ink, bool destination_has_alpha);

// Source-over of a source that is not premultiplied (laying a selection back onto an image).
void XoCombineSrcOverUnpremultiplied(void* destination, int32_t destination_stride, const void* source,
                                     uint32_t source_stride, uint32_t width, uint32_t height,
                                     uint8_t opacity);

// t / 255 rounded to the nearest integer, exact for 0 to 65025.
constexpr uint32_t XoInkRound(uint32_t t) {
    return (t + 128 + ((t + 128) >> 8)) >> 8;
}
