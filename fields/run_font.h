// The fonts that styled runs measure with: counted records keyed by family name, style flags and
// size, each holding a platform font of the graphics layer with its metrics. Two keys share a
// record only when they are equal; widths go through the graphics layer's text measure cache.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

struct XoRunFont;

// Style flags of a font key.
enum : uint32_t {
    kXoRunFontBold = 1,
    kXoRunFontItalic = 2,
    kXoRunFontOblique = 4,
    kXoRunFontExpanded = 8,
    kXoRunFontCondensed = 16,
    // Metrics for a printer device.
    kXoRunFontPrinter = 32,
};

// The font of the key, retained when it exists, else made with one reference. A family that
// matches nothing still gives a font: it measures nothing (width 0). False when memory runs out.
bool XoRunFontCreate(XoNameRef name, uint32_t flags, uint16_t size, XoRunFont*& r_font);
// Null is allowed for both.
XoRunFont* XoRunFontRetain(XoRunFont* font);
void XoRunFontRelease(XoRunFont* font);

XoNameRef XoRunFontGetName(const XoRunFont* font);
uint32_t XoRunFontGetFlags(const XoRunFont* font);
uint16_t XoRunFontGetSize(const XoRunFont* font);
bool XoRunFontIsPrinterFont(const XoRunFont* font);
// Pixels at the font's size; 0 for a font that matched nothing.
float XoRunFontGetAscent(const XoRunFont* font);
float XoRunFontGetDescent(const XoRunFont* font);
float XoRunFontGetLeading(const XoRunFont* font);
// The advance width of the code units (0 for none, or for a font that matched nothing).
float XoRunFontMeasure(const XoRunFont* font, const XoUnichar* units, uint32_t count);

// The style flags of a 16-bit text style word: italic (0x100) 2, oblique (0x200) 4, weight above
// 5 bold, width above 5 expanded, width below 5 condensed.
uint32_t XoRunFontFlagsFromTextStyle(uint16_t style);
