// Palettes given as text: each line through the colour parser of script texts.
#include "images/palette_parse.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "runtime/colour_parsing.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Turns a text of colour lines into a palette array, all or nothing. ParseLines collects the
// entries in a vector and stops at the first bad line; XoPaletteParse then copies them into memory
// the caller frees and sets its outputs last, so a failure leaves them untouched.
bool ParseLines(XoStringRef text, std::vector<XoPaletteEntry>& r_entries) {
    uint32_t length = XoStringGetLength(text);
    if (length == 0) return false;
    std::u16string units(length, u'\0');
    XoStringGetChars(text, XoRange{0, length}, units.data());
    // Drops just one line feed: "red\n\n" still has an empty second line, which goes to the colour
    // parser like any other.
    if (units.back() == u'\n') units.pop_back();

    std::string line;
    size_t start = 0;
    for (;;) {
        size_t end = units.find(u'\n', start);
        if (end == std::u16string::npos) end = units.size();
        line.clear();
        for (size_t i = start; i < end; ++i) {
            // No colour text holds a character beyond ASCII.
            if (units[i] > 0x7F) return false;
            line.push_back(static_cast<char>(units[i]));
        }
        XoColor colour;
        if (XoColourParseText(line, colour) == XoColourTextForm::kNone) return false;
        r_entries.push_back(XoPaletteEntry{colour.red, colour.green, colour.blue});
        if (end == units.size()) return true;
        start = end + 1;
    }
}

} // namespace

bool XoPaletteParse(XoStringRef text, uint32_t& r_count, XoPaletteEntry*& r_palette) {
    std::vector<XoPaletteEntry> entries;
    try {
        if (!ParseLines(text, entries)) return false;
    } catch (const std::bad_alloc&) {
        // The vector and strings throw when memory runs out; here that becomes the engine's own
        // error, so no exception reaches the caller.
        return XoErrorThrowOutOfMemory();
    }

    XoPaletteEntry* palette;
    if (!XoMemoryNewTyped(uint32_t(entries.size()), palette)) return false;
    std::copy(entries.begin(), entries.end(), palette);
    r_count = uint32_t(entries.size());
    r_palette = palette;
    return true;
}
