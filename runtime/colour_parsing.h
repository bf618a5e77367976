// Colour texts: three channel numbers, one number of the single-number palette, a "#"
// hexadecimal form or a colour name, read into 16-bit channels; the named-colour table and the
// two 256-colour palettes. The display's parser (display.h) reads script values through these.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"

#include <cstdint>
#include <span>
#include <string_view>

// A row of the named-colour table: 8-bit channels, widened by 257 when read.
struct XoNamedColour {
    const char* name;
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The 552 named colours, sorted by name ignoring case.
std::span<const XoNamedColour> XoNamedColourTable();
// The names of the table, one per line in table order.
bool XoNamedColourListCreate(XoStringRef& r_text);
// The row of a name, ignoring case (white space is not removed here), or null.
const XoNamedColour* XoNamedColourFind(std::string_view name);

// How a colour text was read: not at all, as numbers, or as a name or "#" form (the forms
// whose text the parser hands back as the colour's name).
enum class XoColourTextForm : uint8_t { kNone, kNumbers, kNamed };

// Reads a colour text of single-byte characters:
// - starting with a number: "r,g,b" (integers, each times 257 kept in 16 bits) or one
//   integer n, entry n of the single-number palette with n limited to 1..256; two numbers or
//   anything left over fail;
// - "#" then 1 to 4 hexadecimal digits per channel (lengths 4, 7, 10, 13), each channel's
//   digits repeated to fill 16 bits; any other length fails;
// - otherwise a colour name, white space removed, ignoring case.
// Writes r_colour only on success.
XoColourTextForm XoColourParseText(std::string_view text, XoColor& r_colour);

// The display's parser of script texts (XoDisplay::parseColorString): 1 parsed, 0 failed; for
// a name or "#" form r_name (when given) receives a new reference to the text, else null.
int XoColourParseString(XoStringRef text, XoColor& r_colour, XoStringRef* r_name);

// Entry n (1..256) of the single-number palette: the 6x6x6 cube from white down without black,
// red, green, blue and grey ramps, then black. Out-of-range n is limited to 1..256.
XoColor XoColourFromNumberPalette(int32_t n);
// Entry index (0..255) of the indexed palette: sixteen system colours around the 6x6x6 cube from
// black up and a grey ramp; an index above 255 gives black.
void XoColorFromPaletteIndex(uint32_t index, XoColor& r_colour);
