// Text measures of controls over the engine's fonts.
#include "controls/control_text.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/geometry.h"
#include "objects/object.h"
#include "rendering/engine_fonts.h"

#include <cmath>

namespace {

// Holds a font for one measure.
class HeldFont {
  public:
    explicit HeldFont(XoFont* font) : m_font(font) {}
    // The destructor runs after the return value is computed, so a measure can return straight
    // from its call on the held font.
    ~HeldFont() {
        if (m_font != nullptr) XoFontRelease(m_font);
    }
    // A copy would release the same font a second time.
    HeldFont(const HeldFont&) = delete;
    HeldFont& operator=(const HeldFont&) = delete;
    XoFont* get() const { return m_font; }

  private:
    XoFont* m_font;
};

// A missing font or text measures 0, so callers pass on what they got without testing it. Rounding
// up turns 12.2 pixels into 13, so a box of that width isn't narrower than the measured text.
int32_t Width(XoFont* font, XoStringRef text) {
    if (font == nullptr || text == nullptr) return 0;
    return int32_t(std::ceil(XoFontMeasureTextFloat(font, text, XoGAffineTransformMakeIdentity())));
}

bool Metrics(XoFont* font, XoControlFontMetrics& r_metrics) {
    // Cleared before the test, so a failure leaves zeros instead of the caller's earlier values.
    r_metrics = {};
    if (font == nullptr) return false;
    r_metrics.ascent = XoFontGetAscent(font);
    r_metrics.descent = XoFontGetDescent(font);
    return true;
}

} // namespace

XoFont* XoControlFontCreate(const XoObject* object) {
    XoNameRef family = nullptr;
    uint16_t size = 0, style = 0;
    object->getFontAttributes(family, size, style);
    XoFont* font = nullptr;
    // The order matters: the platform's fonts are started before a font is asked for, and a size
    // of 0, which is also what the local starts with, ends in null before XoFontCreate runs.
    if (!XoFontsStartPlatform() || size == 0 ||
        !XoFontCreate(family, XoFontStyleFromTextStyle(style), size, font))
        return nullptr;
    return font;
}

XoFont* XoControlFontCreateInFont(const char* family, uint16_t size, uint16_t style) {
    XoFont* font = nullptr;
    if (!XoFontsStartPlatform() || size == 0 ||
        !XoFontCreate(XoNAME(family), XoFontStyleFromTextStyle(style), size, font))
        return nullptr;
    return font;
}

int32_t XoControlStringWidthInFont(const char* family, uint16_t size, uint16_t style, XoStringRef text) {
    HeldFont font(XoControlFontCreateInFont(family, size, style));
    return Width(font.get(), text);
}

int32_t XoControlStringWidth(const XoObject* object, XoStringRef text) {
    HeldFont font(XoControlFontCreate(object));
    return Width(font.get(), text);
}

int32_t XoControlTextWidth(const XoObject* object, const char* utf8) {
    XoAutoRef<XoString> text;
    // Text that can't be made into a string measures 0, the same answer as a missing font.
    if (!XoStringCreateWithCString(utf8, text.out())) return 0;
    return XoControlStringWidth(object, text.get());
}

bool XoControlFontMetricsInFont(const char* family, uint16_t size, uint16_t style,
                                XoControlFontMetrics& r_metrics) {
    HeldFont font(XoControlFontCreateInFont(family, size, style));
    return Metrics(font.get(), r_metrics);
}

bool XoControlFontMetricsOf(const XoObject* object, XoControlFontMetrics& r_metrics) {
    HeldFont font(XoControlFontCreate(object));
    return Metrics(font.get(), r_metrics);
}
