// Text measures of controls over the graphics layer's platform fonts.
#include "controls/control_text.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "graphics/font.h"
#include "objects/object.h"
#include "objects/object_value_types.h"
#include "rendering/engine_fonts.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

// A platform font for the family, size and style, released when it goes.
class ScopedFont {
  public:
    ScopedFont(const char* family, uint16_t size, uint16_t style) {
        if (!XoFontsStartPlatform() || size == 0) return;
        uint16_t weight = uint16_t((style & kXoTextStyleWeightMask) >= kXoTextStyleWeightBold ? 700 : 400);
        bool italic = (style & (kXoTextStyleItalic | kXoTextStyleOblique)) != 0;
        if (!XoGPlatformFontCreate(family, float(size), weight, italic, m_font.handle)) m_font.handle = 0;
        m_font.size = size;
        XoGFontMetrics metrics;
        if (m_font.handle != 0 && XoGPlatformFontGetMetrics(m_font.handle, metrics)) {
            m_font.ascent = metrics.ascent;
            m_font.descent = metrics.descent;
            m_font.leading = metrics.leading;
        }
    }
    ~ScopedFont() {
        if (m_font.handle != 0) XoGPlatformFontRelease(m_font.handle);
    }
    ScopedFont(const ScopedFont&) = delete;
    ScopedFont& operator=(const ScopedFont&) = delete;
    bool valid() const { return m_font.handle != 0; }
    const XoGFont& font() const { return m_font; }

  private:
    XoGFont m_font;
};

// The object's effective family (UTF-8), size and style.
struct FontOf {
    std::string family = "Helvetica";
    uint16_t size = 14;
    uint16_t style = kXoTextStylePlain;
    explicit FontOf(const XoObject* object) {
        XoNameRef name = nullptr;
        object->getFontAttributes(name, size, style);
        char* bytes = nullptr;
        if (name != nullptr && XoStringConvertToUTF8String(XoNameGetString(name), bytes)) {
            family = bytes;
            XoMemoryDeallocate(bytes);
        }
    }
};

int32_t Width(const ScopedFont& font, XoStringRef text) {
    if (!font.valid()) return 0;
    uint32_t length = XoStringGetLength(text);
    std::vector<XoUnichar> units(length + 1);
    uint32_t count = XoStringGetChars(text, XoRange{0, length}, units.data());
    return int32_t(std::ceil(XoGMeasurePlatformTextWidth(units.data(), count * 2, font.font())));
}

} // namespace

int32_t XoControlStringWidthInFont(const char* family, uint16_t size, uint16_t style, XoStringRef text) {
    ScopedFont font(family, size, style);
    return Width(font, text);
}

int32_t XoControlStringWidth(const XoObject* object, XoStringRef text) {
    FontOf of(object);
    return XoControlStringWidthInFont(of.family.c_str(), of.size, of.style, text);
}

int32_t XoControlTextWidth(const XoObject* object, const char* utf8) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithCString(utf8, text.out())) return 0;
    return XoControlStringWidth(object, text.get());
}

bool XoControlFontMetricsInFont(const char* family, uint16_t size, uint16_t style,
                                XoControlFontMetrics& r_metrics) {
    ScopedFont font(family, size, style);
    r_metrics = {};
    if (!font.valid()) return false;
    r_metrics.ascent = font.font().ascent;
    r_metrics.descent = font.font().descent;
    return true;
}

bool XoControlFontMetricsOf(const XoObject* object, XoControlFontMetrics& r_metrics) {
    FontOf of(object);
    return XoControlFontMetricsInFont(of.family.c_str(), of.size, of.style, r_metrics);
}
