// What objects draw with: the engine's look and feel and system highlight colour, the fixed
// default colours of the colour indexes, and the drawing helpers as geometry: the strips of a
// drop shadow, the bevels of a 3-D border with the colour index of each, the stroke of a plain
// border and the two dashed strokes of a selection frame. A drawing context fills and strokes
// these shapes in the colours the object's effective colours give.
#pragma once

#include "foundation/text/number_format.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <vector>

class XoObject;

// The looks the engine can take (the lookAndFeel values).
enum : uint16_t {
    kXoLookAndFeelAppearanceManager = 1,
    kXoLookAndFeelMotif = 2,
    kXoLookAndFeelMacintosh = 4,
    kXoLookAndFeelWindows95 = 5,
};
extern uint16_t Xolookandfeel;
// The platform's highlight colour: (0, 0, 0x8080) until the platform sets it.
extern XoColor Xosystemhilitecolor;

// The fixed colour of a colour index when nothing up to the root sets one: 0 black (white
// reversed), 1 light gray, 2 the system highlight for a button else the default highlight
// (0, 0, 0x8080), 3 black, 4 white (black reversed), 5 black (white reversed), 6 black, 7 the
// system highlight. Indexes 8-14 share slots 0-2.
void XoObjectDefaultColour(uint32_t index, bool reversed, const XoObject* object, XoColor& r_colour);
// The object's effective colour of an index (its own, an owner's, else the fixed one); a pattern
// counts as the fixed colour.
XoColor XoObjectEffectiveColour(XoObject* object, uint32_t index);

// The two strips of a drop shadow (in the shadow colour, index 6): along the bottom and right for
// a positive offset, along the top and left for a negative one; none for 0.
std::vector<XoRectangle> XoDrawShadowStrips(const XoRectangle& rect, int32_t offset);

// A filled six-point bevel in a colour index (-1: a fixed colour given by `fixed`). With
// `fallback`, `fixed` replaces the engine's default when nothing up to the root sets the index;
// with `ownersBack` a field's bevel takes the back colour of the field's owner.
struct XoBevel {
    XoPoint points[6];
    int32_t colourIndex;
    XoColor fixed;
    bool fallback = false;
    bool ownersBack = false;
};
// The bevel polygons of a 3-D border, in drawing order. Kinds 2 and 3 are drawn reversed; the
// width is limited to half the rectangle's height. `opaque` is the object's opaque flag.
std::vector<XoBevel> XoDraw3DBorderBevels(const XoRectangle& rect, uint32_t kind, uint32_t width,
                                          uint16_t look_and_feel, bool opaque);

// A stroked rectangle: line width, dash (0 for solid) with its phase, the colour index (3 the
// border) or a fixed colour (index -1), and the miter limit of its joins.
struct XoStroke {
    XoRectangle rect;
    uint32_t lineWidth;
    uint32_t dashOn;
    uint32_t dashOff;
    uint32_t dashPhase;
    int32_t colourIndex;
    XoColor fixed;
    float miterLimit;
};
// The plain border: none for width 0, else the rectangle stroked in the border colour, mitered
// with a limit of 2.
std::vector<XoStroke> XoDrawBorderStrokes(const XoRectangle& rect, uint32_t width);
// The selection frame: a one-pixel 4-on-4-off dash in black, then in white shifted by 4.
std::vector<XoStroke> XoDrawSelectionFrameStrokes(const XoRectangle& rect);
