// Fonts and text: platform font records matched by fontconfig over FreeType faces, the private
// font collection of font files the engine loads, one-line text layout (bidi and script
// itemisation, per-cluster font fallback, HarfBuzz shaping) with its width and bounds, and the
// drawing of a line's glyphs into a graphics context.
#pragma once

#include "foundation/values/proper_list.h"
#include "foundation/values/value.h"

#include <cstdint>

struct XoGContext;

// A platform font record, named by an id that is never reused while the process runs (0 is none),
// so that anything keyed by it (the text measure cache) can never confuse an old font with a new.
using XoGPlatformFontId = uint32_t;

// The graphics layer's font descriptor, filled by the engine's font code. The text operations read
// the record and the size; the measure key also reads the fixed advance and the metrics flag.
struct XoGFont {
    XoGPlatformFontId handle = 0;
    uint16_t size = 0;
    uint16_t fixed_advance = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    uint8_t metrics_flag = 0;
};

// What a platform font answers of itself (pixels at its size; the family is the matched one).
struct XoGFontMetrics {
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    float average_advance = 0;
    float max_advance = 0;
    bool fixed_pitch = false;
};

// The layer's font state: fontconfig's configuration (FONTCONFIG_FILE when set), FreeType and the
// private collection. Initialise answers false when fontconfig or FreeType cannot start; the text
// operations then answer nothing. Finalize frees every font, face and configuration and then
// fontconfig's own state (its default configuration and caches): it runs once nothing holds a
// font of the layer, and a later Initialize starts fontconfig again.
bool XoGPlatformInitialize();
void XoGPlatformFinalize();

// The private collection: font files loaded by the engine for this process, held in a fontconfig
// configuration of their own that is rebuilt on every add and remove. Adding a file already held
// or removing one not held answers true and rebuilds nothing; a file fontconfig cannot read fails
// and changes nothing.
bool XoGFontAddPrivateFontFile(const char* path);
bool XoGFontRemovePrivateFontFile(const char* path);
// How many times the private collection was rebuilt (each rebuild is a new generation).
uint32_t XoGFontPrivateCollectionGeneration();
// The family names of the installed fonts and then those of the private collection, as strings:
// each family once per collection (fontconfig lists faces), a family in both collections twice;
// callers sort.
bool XoGFontCopyFamilyNames(XoProperListRef& r_list);

// Matches a family (UTF-8, any name fontconfig resolves, the private collection first) at a pixel
// size, weight (400 normal, 700 bold) and slant. The record holds the best match and, built when
// first needed, the fallback fonts fontconfig sorts after it.
bool XoGPlatformFontCreate(const char* family, float pixel_size, uint16_t weight, bool italic,
                           XoGPlatformFontId& r_font);
void XoGPlatformFontRelease(XoGPlatformFontId font);
bool XoGPlatformFontGetMetrics(XoGPlatformFontId font, XoGFontMetrics& r_metrics);
// The family and file of the primary face (UTF-8, the caller frees with XoMemoryDeallocate).
bool XoGPlatformFontCopyFamily(XoGPlatformFontId font, char*& r_family);
bool XoGPlatformFontCopyFile(XoGPlatformFontId font, char*& r_path);
// The Windows character set a font is made for, from the characters it covers: 0 (ANSI) for a font
// with the Latin letters, else 128 Japanese (kana), 129 Korean (Hangul), 134 simplified Chinese
// (ideographs), 161 Greek, 177 Hebrew, 178 Arabic, 204 Cyrillic, 222 Thai; 1 for none of them.
uint32_t XoGPlatformFontGetCharset(XoGPlatformFontId font);

// One shaped glyph of a laid-out line: the face it comes from (an index into the layout's faces),
// its glyph id, its pen position (pixels, baseline at y = 0, left to right in visual order), the
// UTF-16 index of its cluster in the text and the bidi level of its run (odd: right to left).
struct XoGLayoutGlyph {
    uint32_t face;
    uint32_t glyph;
    float x;
    float y;
    float advance;
    uint32_t cluster;
    uint8_t level;
};

struct XoGTextLayout;

// Lays out one line of UTF-16 text (byte length, halved and rounded down) in a font: the paragraph
// level is right-to-left when asked, runs are split by bidi level, script and the font that has every
// character of each cluster (the primary font, else the first fallback that has them all).
bool XoGTextLayoutCreate(XoGPlatformFontId font, const XoUnichar* text, uint32_t byte_length,
                         bool right_to_left, XoGTextLayout*& r_layout);
void XoGTextLayoutDestroy(XoGTextLayout* layout);
float XoGTextLayoutGetWidth(const XoGTextLayout* layout);
// The pixel size the line was shaped at.
float XoGTextLayoutGetSize(const XoGTextLayout* layout);
uint32_t XoGTextLayoutGetGlyphCount(const XoGTextLayout* layout);
const XoGLayoutGlyph* XoGTextLayoutGetGlyphs(const XoGTextLayout* layout);
// The file of a face of the layout (UTF-8, owned by the layout).
const char* XoGTextLayoutGetFaceFile(const XoGTextLayout* layout, uint32_t face);

// A run of a laid-out line, for a device that places glyphs itself (a printer): the glyphs of one
// face at one bidi level, in visual order with their pen positions, and the UTF-16 range of the
// text they show. The face is a font file and the index of the face within it.
struct XoGTextRun {
    const char* file;
    int32_t index;
    uint8_t level;
    uint32_t first_unit;
    uint32_t unit_count;
    const XoGLayoutGlyph* glyphs;
    uint32_t glyph_count;
};
// Hands the line's runs to the callback in visual order, left to right; a callback answering false
// stops the walk, which then answers false.
using XoGTextRunCallback = bool (*)(void* data, const XoGTextRun& run);
bool XoGTextLayoutForEachRun(const XoGTextLayout* layout, XoGTextRunCallback callback, void* data);

// The width of a text, trailing whitespace included; 0 on any failure.
float XoGMeasurePlatformTextWidth(const XoUnichar* text, uint32_t byte_length, const XoGFont& font);
// The bounds of one line: x = 0, y = minus the ascent, width without trailing whitespace, height =
// ascent + descent. Fails, leaving the rectangle untouched, for text with a line break.
struct XoGTextBounds {
    float x;
    float y;
    float width;
    float height;
};
bool XoGMeasurePlatformTextBounds(const XoUnichar* text, uint32_t byte_length, const XoGFont& font,
                                  XoGTextBounds& r_bounds);

// Draws one line of UTF-16 text in the font on the context's current layer, with the context's
// text paint (its fill paint, fill opacity and fill style; nothing is drawn without a fill paint)
// under its transform, the baseline at y, shaped and laid out as XoGTextLayoutCreate lays it out
// at the font record's size. Left to right the line starts at x; right to left it ends at x plus
// its width without trailing white space (that white space falls left of x). Does nothing on an
// invalid context; a back-end failure makes the context invalid.
void XoGContextDrawPlatformText(XoGContext* context, const XoUnichar* text, uint32_t byte_length, float x,
                                float y, const XoGFont& font, bool right_to_left);
