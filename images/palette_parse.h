// Palettes given as text, one colour per line: the colour forms of script texts ("r,g,b",
// an index 1 to 256 of the default colour table, "#" forms and colour names).
#pragma once

#include "foundation/values/value.h"
#include "images/formats/image_bitmap.h"

#include <cstdint>

// The palette of `text`, one entry per line feed separated line (a line feed ending the last
// line starts no line of its own). Fails, leaving nothing allocated, on an empty text or a line
// that is not a colour. Free the palette with XoMemoryDelete.
bool XoPaletteParse(XoStringRef text, uint32_t& r_count, XoPaletteEntry*& r_palette);
