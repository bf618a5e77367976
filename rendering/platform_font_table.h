// The platform font table: each distinct request (family, size, style word, printer flag) turned
// once into a platform font of the graphics layer with its metrics, kept until the table is
// cleared. The special names ("(Text)", "(Menu)", ...) use the system's user-interface face;
// a family the fonts cannot provide goes through the substitution table.
#pragma once

#include "foundation/values/name.h"
#include "graphics/font.h"

#include <cstdint>

// A platform font: the graphics layer's font record (0 when none could be made), the requested
// size, the printer flag and the line metrics of a character cell, in pixels.
struct XoPlatformFont {
    XoGPlatformFontId handle = 0;
    int16_t size = 0;
    uint8_t printer = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float average_char_width = 0;
};

// The face the special names use (the user-interface font), resolved by fontconfig like any name.
inline constexpr const char* kXoFontUserInterfaceFace = "Segoe UI";

// The existing entry of the request or a new one appended at the end: names compare caselessly,
// printer flags must be equal, and a request of size 0 takes the first entry of the name and flag
// whatever its size and style. Null only when memory runs out.
XoPlatformFont* XoFontTableLookup(XoNameRef name, uint16_t size, uint16_t style, bool printer);
// The request an entry was made for; false when no entry holds the font.
bool XoFontTableFindFontInfo(const XoPlatformFont* font, XoNameRef& r_name, uint16_t& r_size,
                             uint16_t& r_style, bool& r_printer);
// Deletes the entries made for printers, or every entry. Engine fonts hold entries: after either,
// XoFontRefreshAll (rendering/engine_fonts.h) resolves them again, as it does itself after clearing.
void XoFontTableDeletePrinterFonts();
void XoFontTableClear();
uint32_t XoFontTableCount();

// The substitute the table names for a family ("Helvetica" gives "Arial", compared caselessly),
// or null when it names none.
const char* XoFontTableSubstitute(const char* family);
// The cell height the system gives a size: MulDiv(MulDiv(size, 7, 8), 96, 72).
int32_t XoFontTableCellHeight(int32_t size);
