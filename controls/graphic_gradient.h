// The gradient of a graphic's fill or stroke: its kind and flags, repeat, the three gradient
// points (from, to, via) in card coordinates, the ramp of colour stops, and the copy of the
// points relative to the inner rectangle that resizing scales from. Also the ramp's text form
// and the gradient's stream form inside the graphic's extended block:
//
//   u8 kind << 4 | quality << 2 | mirror << 1 | wrap, u8 repeat, u8 stop count, from, to and
//   via as six 16-bit values, then per stop a u16 offset and a u32 colour (alpha, red, green,
//   blue from the high byte down); 15 + 6 × stops bytes, big-endian.
#pragma once

#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoObjectInputStream;
class XoObjectOutputStream;

// The gradient kinds and the bits of the kind word.
enum : uint32_t {
    kXoGradientKindNone = 0,
    kXoGradientKindLinear = 3,
    kXoGradientKindRadial = 4,
    kXoGradientKindConical = 5,
    kXoGradientKindDiamond = 6,
    kXoGradientKindSpiral = 7,
    kXoGradientKindXY = 8,
    kXoGradientKindSqrtXY = 9,
    kXoGradientKindMask = 0xF,
    kXoGradientQualityShift = 4,
    kXoGradientQualityMask = 0x30,
    kXoGradientMirror = 0x40,
    kXoGradientWrap = 0x80,
};

inline constexpr uint32_t kXoGradientMaxStops = 255;

// A stop: offset 0..65535 for 0..1, the colour as alpha << 24 | red << 16 | green << 8 | blue
// (twice), and the interpolation step towards the next stop, 0xff000000 / (next offset −
// offset), kept when the next stop lies at another offset.
struct XoGradientStop {
    uint32_t offset;
    uint32_t colour;
    uint32_t colour2;
    uint32_t step;
};

struct XoGradient {
    uint32_t bits;
    uint8_t repeat;
    uint8_t stopCount;
    XoPoint from, to, via;
    // From, to and via relative to the base rectangle; x of the first −32768 means none.
    XoPoint relative[3];
    XoRectangle base;
    // kXoGradientMaxStops entries (memory primitives), stopCount of them used.
    XoGradientStop* ramp;

    uint32_t getKind() const { return bits & kXoGradientKindMask; }
    bool hasRelative() const { return relative[0].x != -32768; }
    void forgetRelative() { relative[0].x = -32768; }
};

// A new gradient for the control rectangle: linear, repeat 1, opaque black at 0 to opaque
// white at 1, from the centre, to seven eighths across, via seven eighths down. Null when memory
// runs out.
XoGradient* XoGradientCreateDefault(const XoRectangle& rect);
// Everything but the relative points.
XoGradient* XoGradientCopy(const XoGradient& source);
void XoGradientFree(XoGradient* gradient);
// The steps of every stop from the offsets.
void XoGradientComputeSteps(XoGradient& gradient);

// One line per stop: "%.5f,%d,%d,%d" for an opaque colour, with the alpha as a fifth field
// otherwise. False when memory runs out.
bool XoGradientFormatRamp(const XoGradient& gradient, XoStringRef& r_text);
// Replaces the stops with those of the text (at most 255, sorted by offset when given out of
// order). False when a number could not be read; the stops read stay.
bool XoGradientParseRamp(XoGradient& gradient, XoStringRef text);

// The moving and scaling of resizing: with the same size the points move by the difference of
// the origins; otherwise they are scaled from their relative copy (taken from `old_inner` when
// missing) into `new_inner`.
void XoGradientMoveOrScale(XoGradient& gradient, const XoRectangle& old_rect, const XoRectangle& new_rect,
                           const XoRectangle& old_inner, const XoRectangle& new_inner);
// Mirrors the relative points within the base rectangle (flips of the graphic).
void XoGradientFlip(XoGradient& gradient, bool horizontal);
// From, to and via from the relative points, scaled into the inner rectangle.
void XoGradientApplyRelative(XoGradient& gradient, const XoRectangle& inner);

// The stream form (see the header comment); read fills a gradient that holds defaults.
uint32_t XoGradientStreamLength(const XoGradient& gradient);
uint32_t XoGradientWrite(const XoGradient& gradient, XoObjectOutputStream& stream);
uint32_t XoGradientRead(XoGradient& gradient, XoObjectInputStream& stream);
