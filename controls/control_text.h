// Text measures of controls in the engine's fonts (rendering/engine_fonts.h): the engine font of
// a control's effective font attributes (found on it and its owners, with the engine's
// defaults) or of an explicit family, size and style, the width of a text and the font's ascent
// and descent, for the parts of controls that size or draw themselves by their text (a scale's
// value label, a group's label, the tooltip window).
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObject;
struct XoFont;

struct XoControlFontMetrics {
    float ascent = 0;
    float descent = 0;
};

// The engine font of the object's effective attributes, or of a UTF-8 family at a pixel size and
// text style; null when no font can be had. The caller releases it (XoFontRelease).
XoFont* XoControlFontCreate(const XoObject* object);
XoFont* XoControlFontCreateInFont(const char* family, uint16_t size, uint16_t style);

// The width of the text in pixels, rounded up; 0 when no font can be had.
int32_t XoControlTextWidth(const XoObject* object, const char* utf8);
int32_t XoControlStringWidth(const XoObject* object, XoStringRef text);
int32_t XoControlStringWidthInFont(const char* family, uint16_t size, uint16_t style, XoStringRef text);
// The font's ascent and descent; false (zeros) when no font can be had.
bool XoControlFontMetricsOf(const XoObject* object, XoControlFontMetrics& r_metrics);
bool XoControlFontMetricsInFont(const char* family, uint16_t size, uint16_t style,
                                XoControlFontMetrics& r_metrics);
