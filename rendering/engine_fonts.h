// The engine's fonts: the process-wide list of counted engine fonts, each naming one platform
// font of the font table (rendering/platform_font_table.h), text measured and drawn through them
// in short chunks whose widths go through the graphics layer's measure cache, the font files
// loaded at run time (into the graphics layer's private collection) and the platform's answers
// for the lists of font names, sizes and styles.
#pragma once

#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value.h"
#include "graphics/font.h"
#include "graphics/geometry.h"

#include <cstdint>

struct XoGContext;
struct XoPlatformFont;

// An engine font: counted, shared by every user of the same (name, style flags, size) and by
// every key that resolves to the same platform font.
struct XoFont;

// Style flags of an engine font.
enum : uint32_t {
    kXoFontStyleBold = 1,
    kXoFontStyleItalic = 2,
    kXoFontStyleOblique = 4,
    kXoFontStyleExpanded = 8,
    kXoFontStyleCondensed = 16,
    kXoFontStylePrinter = 32, // metrics for a printer device
};

// Empties the font list and the font-file list (start-up).
void XoFontInitialize();
// The font of the key, retained when it exists, else made over the font table's platform font
// for (name, size, the style word of the flags, printer flag). False only when memory runs out.
bool XoFontCreate(XoNameRef name, uint32_t style, int32_t size, XoFont*& r_font);
// The font holding the platform font, retained, else a new one (count 1) at the list's head.
bool XoFontCreateWithPlatformFont(XoNameRef name, uint32_t style, int32_t size, XoPlatformFont* platform,
                                  XoFont*& r_font);
XoFont* XoFontRetain(XoFont* font);
// Drops a reference; at zero the font leaves the list. Null is allowed.
void XoFontRelease(XoFont* font);

// The key the font was first made with (the name lent).
XoNameRef XoFontGetName(const XoFont* font);
uint32_t XoFontGetStyle(const XoFont* font);
int32_t XoFontGetSize(const XoFont* font);
// The common advance rounded to an integer for a monospaced font, 0 for a proportional one.
uint32_t XoFontGetFixedAdvance(const XoFont* font);
// The platform font's record (0 and null without one).
XoGPlatformFontId XoFontGetHandle(const XoFont* font);
XoPlatformFont* XoFontGetPlatformFont(const XoFont* font);
bool XoFontIsPrinterFont(const XoFont* font);
// The platform font's metrics in pixels, 0 without a platform font.
float XoFontGetAscent(const XoFont* font);
float XoFontGetDescent(const XoFont* font);
float XoFontGetLeading(const XoFont* font);
float XoFontGetAverageCharWidth(const XoFont* font);
// Clears the font table and resolves every font of the list again under its own key (after a
// font file came or went); the fonts stay the same objects.
void XoFontRefreshAll();
// How many fonts the list holds (for tests and diagnostics).
uint32_t XoFontListCount();

// Style flags <-> the text style word (rendering/text_style.h).
uint32_t XoFontStyleFromTextStyle(uint16_t style);
uint16_t XoTextStyleFromFontStyle(uint32_t flags);

// The graphics layer's descriptor of a font's platform font, with the font's fixed advance (all
// zero without a platform font).
XoGFont XoGFontFromFont(const XoFont* font);

// Text is measured and drawn in chunks: a space begins a chunk, and a run of 64 or more code
// units without one is cut before its 64th character (never inside a surrogate pair or before
// a combining mark), or before the last '/' of its first 64 units. The callback gets each chunk
// (a pointer into the text and its length); answering false stops the walk. Reverse walks from
// the range's end back, handing the chunks over in that order. Nothing is walked for a font
// without a platform font.
using XoFontChunkCallback = bool (*)(XoFont* font, const XoUnichar* chunk, uint32_t length, void* data);
void XoFontForEachChunk(XoFont* font, const XoUnichar* text, uint32_t start, uint32_t length,
                        XoFontChunkCallback callback, void* data, bool reverse);

// Widths of UTF-16 text (start and length count code units, clamped to the text) under a
// transform, chunk by chunk through the measure cache; the integer forms floor.
float XoFontMeasureTextFloat(XoFont* font, XoStringRef text, const XoGAffineTransform& transform);
float XoFontMeasureTextSubstringFloat(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                      const XoGAffineTransform& transform);
int32_t XoFontMeasureText(XoFont* font, XoStringRef text, const XoGAffineTransform& transform);
int32_t XoFontMeasureTextSubstring(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                   const XoGAffineTransform& transform);
// The union of the chunks' line bounds relative to the baseline origin (each moved right by the
// width gathered before it); answers true, an empty rectangle when nothing measures.
bool XoFontMeasureTextImageBounds(XoFont* font, XoStringRef text, const XoGAffineTransform& transform,
                                  XoGRectangle& r_bounds);
bool XoFontMeasureTextSubstringImageBounds(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                           const XoGAffineTransform& transform, XoGRectangle& r_bounds);
// Draws text with its baseline origin at (x, y) with the context's fill paint: chunk by chunk
// (in reverse chunk order when right to left) with the pen advanced by each chunk's width under
// the context's device transform, or in one piece when not chunked.
void XoFontDrawText(XoGContext* context, float x, float y, XoStringRef text, XoFont* font, bool right_to_left,
                    bool chunked);
void XoFontDrawTextSubstring(XoGContext* context, float x, float y, XoStringRef text, uint32_t start,
                             uint32_t length, XoFont* font, bool right_to_left, bool chunked);

// Starts the graphics layer's font state on first use (the fontconfig configuration named by
// FONTCONFIG_FILE, else the system's); false when fontconfig or FreeType cannot start.
bool XoFontsStartPlatform();

// Loads a font file (an absolute path) for this process. A path already loaded with the same flag
// is success; one loaded with the other flag is unloaded first. The globally form is loaded the
// same way: a font installed for every process is the desktop's business, not the engine's.
// Loading and unloading refresh every font (XoFontRefreshAll) and have the open stacks recompute
// their fonts.
bool XoFontLoadFile(XoStringRef path, bool globally);
// A path that is not loaded is success at once.
bool XoFontUnloadFile(XoStringRef path);
// The loaded paths, newest first.
bool XoFontListLoadedFiles(XoProperListRef& r_list);
// Unloads every file and stops the graphics layer's font state, fontconfig's included: the
// engine's shutdown calls it once the objects, the last users of fonts, are gone.
void XoFontFinalize();

// The platform's lists: the installed and private family names sorted in exact order, the sizes
// ("0": every size) and the styles ("plain", "bold", "italic", "bold-italic"), joined with line feeds.
bool XoFontNamesList(XoStringRef& r_list);
bool XoFontSizesList(XoStringRef& r_list);
bool XoFontStylesList(XoStringRef& r_list);
// The Windows character set of the font a family name resolves to (0 when none resolves).
uint32_t XoFontCharsetOfFamily(XoStringRef family);
