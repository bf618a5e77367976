// The laid-out line shared by the font layer's parts (layout and glyph drawing): its glyphs, the
// faces they come from and the size they were shaped at.
#pragma once

#include "graphics/font.h"

#include <string>
#include <vector>

struct XoGTextLayout {
    struct Face {
        std::string file;
        int index = 0;
    };
    // Consecutive glyphs of one face and level, with the text they come from.
    struct Run {
        uint32_t face;
        uint8_t level;
        uint32_t first_glyph;
        uint32_t glyph_count;
        uint32_t first_unit;
        uint32_t unit_count;
    };
    std::vector<XoGLayoutGlyph> glyphs;
    std::vector<Face> faces;
    std::vector<Run> runs;
    float size = 0;
    float width = 0;
};

// Drops the glyph faces drawn from a file (the file left the private collection), and all of them
// at the layer's stop.
void XoGFontForgetDrawingFace(const char* file);
void XoGFontForgetDrawingFaces();

// The cairo face of a face file and index (kept as the faces of drawn text are), or null; for
// devices that put glyph runs down themselves.
typedef struct _cairo_font_face cairo_font_face_t;
cairo_font_face_t* XoGFontGetDrawingFace(const char* file, int index);
