// Text measures of a control in its effective font (the font attributes found on it and its
// owners, with the engine's defaults): the width of a text and the font's ascent and descent,
// for the parts of controls that size themselves by their text (a scale's value label, the
// tooltip window). Measured through the graphics layer's platform fonts.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObject;

struct XoControlFontMetrics {
    float ascent = 0;
    float descent = 0;
};

// The width of the text in pixels, rounded up; 0 when no font can be had.
int32_t XoControlTextWidth(const XoObject* object, const char* utf8);
int32_t XoControlStringWidth(const XoObject* object, XoStringRef text);
// The same for an explicit font (a UTF-8 family, a pixel size, a text style).
int32_t XoControlStringWidthInFont(const char* family, uint16_t size, uint16_t style, XoStringRef text);
// The font's ascent and descent; false (zeros) when no font can be had.
bool XoControlFontMetricsOf(const XoObject* object, XoControlFontMetrics& r_metrics);
bool XoControlFontMetricsInFont(const char* family, uint16_t size, uint16_t style,
                                XoControlFontMetrics& r_metrics);
