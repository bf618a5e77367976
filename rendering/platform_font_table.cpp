// The platform font table over the graphics layer's font records: requests matched in order of
// making, a new entry resolved by fontconfig's matching, the substitution table applied when the
// face found is not the face asked for, and the cell metrics of the system's font model.
#include "rendering/platform_font_table.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "rendering/engine_fonts.h"

#include <cmath>
#include <memory>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct Entry {
    XoNameRef name; // retained
    uint16_t size;
    uint16_t style;
    bool printer;
    XoPlatformFont font;
};

std::vector<std::unique_ptr<Entry>> s_entries; // in order of making

constexpr const char* kSpecialNames[] = {"(Styled Text)", "(Menu)",    "(Text)",
                                         "(Message)",     "(Tooltip)", "(System)"};

constexpr struct {
    const char* requested;
    const char* used;
} kSubstitutes[] = {
    {"Charter", "Courier New"},
    {"Chicago", "MS Sans Serif"},
    {"Charcoal", "MS Sans Serif"},
    {"Clean", "Courier New"},
    {"Courier", "Courier New"},
    {"fixed", "MS Sans Serif"},
    {"Geneva", "MS Sans Serif"},
    {"Helvetica", "Arial"},
    {"Lucida", "Lucida Console"},
    {"LucidaBright", "Lucida Console"},
    {"LucidaTypewriter", "Lucida Console"},
    {"New Century Schoolbook", "Times New Roman"},
    {"terminal", "Courier New"},
    {"Times", "Times New Roman"},
};

// Windows' rounding multiply-divide: (a * b + c / 2) / c, rounding half away from zero.
int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t product = int64_t{a} * b;
    int64_t half = (c < 0 ? -int64_t{c} : int64_t{c}) / 2;
    int64_t result = product >= 0 ? (product + half) / c : (product - half) / c;
    return static_cast<int32_t>(result);
}

// The face a request names: the user-interface face for a special name, else the text before
// the first comma; false (no face) when that text is 32 UTF-16 units or more, or empty.
bool RequestedFace(XoNameRef name, std::string& r_face) {
    XoStringRef text = XoNameGetString(name);
    for (const char* special : kSpecialNames)
        if (XoStringIsEqualToCString(text, special, kXoStringOptionsCaseless)) {
            r_face = kXoFontUserInterfaceFace;
            return true;
        }
    uint32_t length = XoStringGetLength(text);
    uint32_t end = 0;
    while (end < length && XoStringGetCharAtIndex(text, end) != u',')
        ++end;
    if (end == 0 || end >= 32) return false;
    XoStringRef face = nullptr;
    if (!XoStringCopySubstring(text, {0, end}, face)) return false;
    char* bytes = nullptr;
    uint32_t count = 0;
    bool ok = XoStringConvertToWellFormedUTF8(face, bytes, count);
    XoValueRelease(face);
    if (!ok) return false;
    r_face.assign(bytes, count);
    XoMemoryDeallocate(bytes);
    return true;
}

std::string MatchedFamily(XoGPlatformFontId font) {
    char* family = nullptr;
    if (!XoGPlatformFontCopyFamily(font, family)) return "";
    std::string result = family;
    XoMemoryDeallocate(family);
    return result;
}

// Weight codes 1 to 9 are hundreds; 0 is the default weight, and codes above 9 the heaviest.
uint16_t WeightOf(uint16_t style) {
    uint16_t code = style & 0x0F;
    if (code == 0) return 400;
    return static_cast<uint16_t>(std::min<uint16_t>(code, 9) * 100);
}

// The platform font of a request: the face made at the size (text is shaped and drawn at the
// size as its em, in pixels) and, when the face found is not the face asked for, the
// substitute's face instead ("Arial" for a printer font the table does not name). The metrics
// are those of the character cell the system gives the size: ascent and descent in the cell's
// proportions, half the internal leading added to each.
void MakeFont(Entry& entry) {
    std::string face;
    if (!XoFontsStartPlatform() || !RequestedFace(entry.name, face)) return;
    bool italic = (entry.style & (0x100 | 0x200)) != 0;
    uint16_t weight = WeightOf(entry.style);
    float em = entry.size > 0 ? float(entry.size) : 12.0f;
    XoGPlatformFontId font = 0;
    bool made = XoGPlatformFontCreate(face.c_str(), em, weight, italic, font);
    if (!made || strcasecmp(MatchedFamily(font).c_str(), face.c_str()) != 0) {
        const char* substitute = XoFontTableSubstitute(face.c_str());
        if (substitute == nullptr && entry.printer) substitute = "Arial";
        if (substitute != nullptr) {
            if (made) XoGPlatformFontRelease(font);
            made = XoGPlatformFontCreate(substitute, em, weight, italic, font);
        }
    }
    if (!made) return;
    XoGFontMetrics metrics;
    if (!XoGPlatformFontGetMetrics(font, metrics)) {
        XoGPlatformFontRelease(font);
        return;
    }
    int32_t height = XoFontTableCellHeight(int32_t(em));
    float cell = metrics.ascent + metrics.descent;
    float scale = cell > 0 ? float(height) / cell : 1.0f;
    int32_t text_ascent = int32_t(std::lround(metrics.ascent * scale));
    int32_t text_descent = height - text_ascent;
    int32_t internal = std::max<int32_t>(0, int32_t(std::lround(float(height) - em * scale)));
    entry.font.handle = font;
    entry.font.size = int16_t(entry.size);
    entry.font.printer = entry.printer ? 1 : 0;
    entry.font.ascent = float(text_ascent + (internal + 1) / 2);
    entry.font.descent = float(text_descent + internal / 2);
    entry.font.leading = float(std::lround(metrics.leading * scale));
    entry.font.average_char_width = float(std::lround(metrics.average_advance * scale));
}

bool Matches(const Entry& entry, XoNameRef name, uint16_t size, uint16_t style, bool printer) {
    if (entry.printer != printer || !XoNameIsEqualToCaseless(entry.name, name)) return false;
    return size == 0 || (entry.size == size && entry.style == style);
}

void Delete(std::unique_ptr<Entry>& entry) {
    if (entry->font.handle != 0) XoGPlatformFontRelease(entry->font.handle);
    XoValueRelease(entry->name);
    entry.reset();
}

} // namespace

int32_t XoFontTableCellHeight(int32_t size) {
    return MulDiv(MulDiv(size, 7, 8), 96, 72);
}

const char* XoFontTableSubstitute(const char* family) {
    for (const auto& row : kSubstitutes)
        if (strcasecmp(row.requested, family) == 0) return row.used;
    return nullptr;
}

XoPlatformFont* XoFontTableLookup(XoNameRef name, uint16_t size, uint16_t style, bool printer) {
    for (const auto& entry : s_entries)
        if (Matches(*entry, name, size, style, printer)) return &entry->font;
    auto entry = std::make_unique<Entry>();
    entry->name = XoValueRetainAs(name);
    entry->size = size;
    entry->style = style;
    entry->printer = printer;
    MakeFont(*entry);
    s_entries.push_back(std::move(entry));
    return &s_entries.back()->font;
}

bool XoFontTableFindFontInfo(const XoPlatformFont* font, XoNameRef& r_name, uint16_t& r_size,
                             uint16_t& r_style, bool& r_printer) {
    for (const auto& entry : s_entries)
        if (&entry->font == font) {
            r_name = entry->name;
            r_size = entry->size;
            r_style = entry->style;
            r_printer = entry->printer;
            return true;
        }
    return false;
}

void XoFontTableDeletePrinterFonts() {
    for (auto& entry : s_entries)
        if (entry->printer) Delete(entry);
    std::erase(s_entries, nullptr);
}

void XoFontTableClear() {
    for (auto& entry : s_entries)
        Delete(entry);
    s_entries.clear();
}

uint32_t XoFontTableCount() {
    return static_cast<uint32_t>(s_entries.size());
}
