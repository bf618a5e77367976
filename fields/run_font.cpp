// Run fonts over the graphics layer's platform fonts: one list, newest first, searched by key.
#include "fields/run_font.h"

#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "graphics/font.h"
#include "graphics/text_measure_cache.h"
#include "rendering/engine_fonts.h"

#include <new>
#include <string>

// Name, flags and size form the key and stay fixed after creation, since the list search relies on
// them. A zero handle in the graphics font marks a record without a platform font.
struct XoRunFont {
    uint32_t references = 1;
    XoRunFont* next = nullptr;
    XoNameRef name = nullptr;
    uint32_t flags = 0;
    uint16_t size = 0;
    XoGFont font;
};

namespace {

// The list holds no reference of its own: a record stays linked until its last release unlinks it.
XoRunFont* s_fonts = nullptr;

// The platform font of the key, or none (the font then measures nothing).
void Resolve(XoRunFont& font) {
    if (!XoFontsStartPlatform()) return;
    char* utf8 = nullptr;
    uint32_t length = 0;
    if (!XoStringConvertToUTF8(XoNameGetString(font.name), utf8, length)) return;
    std::string family(utf8, length);
    XoMemoryDeleteArray(utf8);
    // Only bold changes the weight. The expanded and condensed flags don't reach the platform
    // font, but they still keep keys apart.
    uint16_t weight = (font.flags & kXoRunFontBold) != 0 ? 700 : 400;
    bool italic = (font.flags & (kXoRunFontItalic | kXoRunFontOblique)) != 0;
    XoGPlatformFontId id = 0;
    if (!XoGPlatformFontCreate(family.c_str(), float(font.size), weight, italic, id)) return;
    XoGFontMetrics metrics;
    if (!XoGPlatformFontGetMetrics(id, metrics)) {
        XoGPlatformFontRelease(id);
        return;
    }
    // Set only once both the font and its metrics are there, so an earlier return leaves no
    // half-filled record.
    font.font.handle = id;
    font.font.size = font.size;
    font.font.ascent = metrics.ascent;
    font.font.descent = metrics.descent;
    font.font.leading = metrics.leading;
    font.font.metrics_flag = (font.flags & kXoRunFontPrinter) != 0 ? 1 : 0;
}

} // namespace

bool XoRunFontCreate(XoNameRef name, uint32_t flags, uint16_t size, XoRunFont*& r_font) {
    // Names compare by reference, not by their text.
    for (XoRunFont* font = s_fonts; font != nullptr; font = font->next)
        if (font->name == name && font->flags == flags && font->size == size) {
            r_font = XoRunFontRetain(font);
            return true;
        }
    auto* font = new (std::nothrow) XoRunFont;
    if (font == nullptr) return false;
    font->name = XoValueRetainAs(name);
    font->flags = flags;
    font->size = size;
    // A failed resolve isn't reported. The record is linked anyway, so later requests for the same
    // key share it without another try.
    Resolve(*font);
    font->next = s_fonts;
    s_fonts = font;
    r_font = font;
    return true;
}

XoRunFont* XoRunFontRetain(XoRunFont* font) {
    if (font != nullptr) ++font->references;
    return font;
}

void XoRunFontRelease(XoRunFont* font) {
    // After two creates of one key the count is 2: the first release returns here, the second goes
    // on to free the record.
    if (font == nullptr || --font->references > 0) return;
    // Walking the links rather than the records lets the head and a middle entry be unlinked the
    // same way.
    for (XoRunFont** link = &s_fonts; *link != nullptr; link = &(*link)->next)
        if (*link == font) {
            *link = font->next;
            break;
        }
    if (font->font.handle != 0) XoGPlatformFontRelease(font->font.handle);
    XoValueRelease(font->name);
    delete font;
}

// The name is borrowed from the record, with no reference added; the font must not be null.
XoNameRef XoRunFontGetName(const XoRunFont* font) {
    return font->name;
}

uint32_t XoRunFontGetFlags(const XoRunFont* font) {
    return font->flags;
}

uint16_t XoRunFontGetSize(const XoRunFont* font) {
    return font->size;
}

bool XoRunFontIsPrinterFont(const XoRunFont* font) {
    return font != nullptr && (font->flags & kXoRunFontPrinter) != 0;
}

float XoRunFontGetAscent(const XoRunFont* font) {
    return font != nullptr ? font->font.ascent : 0;
}

float XoRunFontGetDescent(const XoRunFont* font) {
    return font != nullptr ? font->font.descent : 0;
}

float XoRunFontGetLeading(const XoRunFont* font) {
    return font != nullptr ? font->font.leading : 0;
}

float XoRunFontMeasure(const XoRunFont* font, const XoUnichar* units, uint32_t count) {
    if (font == nullptr || font->font.handle == 0 || count == 0) return 0;
    // The length passed is twice the unit count: 5 units give 10.
    return XoGMeasureTextWidth(units, count * 2, font->font);
}

// For 0x0157, weight 7 gives bold, width 5 adds nothing and 0x100 gives italic, so the result is
// 3. The printer flag never comes from here.
uint32_t XoRunFontFlagsFromTextStyle(uint16_t style) {
    uint32_t flags = 0;
    if ((style & 0x100) != 0) flags |= kXoRunFontItalic;
    if ((style & 0x200) != 0) flags |= kXoRunFontOblique;
    uint32_t weight = style & 0x0F;
    uint32_t width = (style >> 4) & 0x0F;
    if (weight > 5) flags |= kXoRunFontBold;
    if (width > 5) flags |= kXoRunFontExpanded;
    if (width < 5) flags |= kXoRunFontCondensed;
    return flags;
}
