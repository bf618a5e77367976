// The engine's fonts: the counted font list over the platform font table, chunked measuring and
// drawing through the graphics layer, the font files and the font lists.
#include "rendering/engine_fonts.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"
#include "graphics/context.h"
#include "graphics/font.h"
#include "rendering/platform_font_table.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

namespace {

// Keeps one linked list of reference-counted fonts, each pointing at a platform font table record,
// and feeds text to the graphics layer in chunks. A key (name, style, size) leads to a platform
// record, then to the listed font already holding that record, or to a new one. Measuring and
// drawing clamp the range, walk it with XoFontForEachChunk and gather results in a struct passed
// through the callback. Loading or unloading a file resolves the whole list again. XoFontFinalize
// leaves surviving fonts without a record until they are asked for again.
struct FontFile {
    std::string path; // UTF-8, as handed to fontconfig
    XoStringRef name; // the path as given (retained)
    // Both values add the file in the same way; the flag is kept so that XoFontLoadFile can tell a
    // repeated load from a change of flag.
    bool globally;
};

// Set by XoFontsStartPlatform and cleared by XoFontFinalize, so the platform is stopped only if it
// was started and can be started again later.
bool s_started = false;
std::vector<FontFile> s_files; // newest first

// Writes r_text only on success. The converted buffer is freed here once copied, and the copy goes
// by count, so it does not rely on a terminating zero.
bool Utf8(XoStringRef string, std::string& r_text) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(string, bytes, count)) return false;
    r_text.assign(bytes, count);
    XoMemoryDeallocate(bytes);
    return true;
}

// Compares the exact UTF-8 bytes, so two spellings of one file's path are two entries. Answers
// end() when the path is not loaded.
std::vector<FontFile>::iterator FindFile(const std::string& path) {
    return std::find_if(s_files.begin(), s_files.end(),
                        [&](const FontFile& file) { return file.path == path; });
}

// Line feeds go between items only, so there is none after the last one, and no items give an
// empty string.
bool Join(const std::vector<std::string>& items, XoStringRef& r_list) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0) text += '\n';
        text += items[i];
    }
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                   static_cast<uint32_t>(text.size()), kXoStringEncodingUTF8, false, r_list);
}

} // namespace

// --- the font list ------------------------------------------------------------------------------

struct XoFont {
    // Starts at 1 for the creator; the list itself holds no reference, which is why XoFontRelease
    // has to unlink the font at zero.
    uint32_t references;
    XoFont* next;
    // Retained when the font is made and released when it is deleted.
    XoNameRef name;
    uint32_t style;
    int32_t size;
    uint32_t fixed_advance;
    // Lent by the font table and not freed with the font. Null after XoFontFinalize, until
    // XoFontCreate is asked for the same key or XoFontRefreshAll finds a record.
    XoPlatformFont* platform;
};

namespace {

XoFont* s_fonts = nullptr; // newest first

// Stricter than the metric getters, which test only the record pointer: measuring and drawing also
// need a nonzero handle.
bool HasPlatformFont(const XoFont* font) {
    return font != nullptr && font->platform != nullptr && font->platform->handle != 0;
}

XoPlatformFont* LookUpPlatformFont(XoNameRef name, uint32_t style, int32_t size) {
    // The table takes a 16-bit size, so -5 looks up 0 and 70000 looks up 65535. The XoFont made
    // from the result still keeps the size that was asked for.
    uint16_t size16 = static_cast<uint16_t>(std::clamp<int32_t>(size, 0, 0xFFFF));
    return XoFontTableLookup(name, size16, XoTextStyleFromFontStyle(style),
                             (style & kXoFontStylePrinter) != 0);
}

// The common advance of a monospaced font: the space's width when "i", "l", "m" and "w" all have
// it, rounded; 0 for a proportional font.
uint32_t FixedAdvanceOf(const XoFont* font) {
    XoGFont descriptor = XoGFontFromFont(font);
    // A zero fixed advance makes the probes measure the glyphs themselves instead of an advance
    // set earlier.
    descriptor.fixed_advance = 0;
    const XoGAffineTransform identity = XoGAffineTransformMakeIdentity();
    const char16_t space = u' ';
    // The text length is in bytes, so one UTF-16 unit is 2.
    float width = std::max(0.0f, XoGContextMeasureText(nullptr, &space, 2, descriptor, identity));
    if (width == 0) return 0;
    for (char16_t probe : {u'i', u'l', u'm', u'w'})
        if (XoGContextMeasureText(nullptr, &probe, 2, descriptor, identity) != width) return 0;
    // Rounds half up: a shared width of 7.6 gives floor(8.1) = 8.
    return static_cast<uint32_t>(std::floor(width + 0.5f));
}

} // namespace

void XoFontInitialize() {
    // Fonts are deleted whatever their reference count, so no XoFont pointer obtained before this
    // call may be used after it.
    while (s_fonts != nullptr) {
        XoFont* font = s_fonts;
        s_fonts = font->next;
        XoValueRelease(font->name);
        XoMemoryDelete(font);
    }
    for (FontFile& file : s_files)
        XoValueRelease(file.name);
    s_files.clear();
}

bool XoFontCreate(XoNameRef name, uint32_t style, int32_t size, XoFont*& r_font) {
    // Names are compared by reference, not by their characters. The size compared is the one asked
    // for, before any clamping.
    for (XoFont* font = s_fonts; font != nullptr; font = font->next)
        if (font->name == name && font->style == style && font->size == size) {
            // A font that outlived the font state's stop is resolved again when asked for.
            if (font->platform == nullptr) font->platform = LookUpPlatformFont(name, style, size);
            r_font = XoFontRetain(font);
            return true;
        }
    XoPlatformFont* platform = LookUpPlatformFont(name, style, size);
    // Null must stop here: fonts left over from XoFontFinalize hold a null record, and the search
    // by record in XoFontCreateWithPlatformFont would match one of them.
    if (platform == nullptr) return false;
    return XoFontCreateWithPlatformFont(name, style, size, platform, r_font);
}

bool XoFontCreateWithPlatformFont(XoNameRef name, uint32_t style, int32_t size, XoPlatformFont* platform,
                                  XoFont*& r_font) {
    // Two keys that resolve to one record share one font, which keeps the name, style and size it
    // was first made with. Sizes 65535 and 70000 of one name and style look up the same record, so
    // the second request gets the first font back.
    for (XoFont* font = s_fonts; font != nullptr; font = font->next)
        if (font->platform == platform) {
            r_font = XoFontRetain(font);
            return true;
        }
    void* block = nullptr;
    if (!XoMemoryNew(sizeof(XoFont), block)) return false;
    // The fixed advance starts at 0 because FixedAdvanceOf needs a font with its platform record
    // in place. The font joins the list only after that measurement.
    XoFont* font = new (block) XoFont{1, s_fonts, XoValueRetainAs(name), style, size, 0, platform};
    font->fixed_advance = FixedAdvanceOf(font);
    s_fonts = font;
    r_font = font;
    return true;
}

XoFont* XoFontRetain(XoFont* font) {
    if (font != nullptr) ++font->references;
    return font;
}

void XoFontRelease(XoFont* font) {
    if (font == nullptr || --font->references != 0) return;
    // Walks the links rather than the fonts, so removing the head needs no special case.
    for (XoFont** link = &s_fonts; *link != nullptr; link = &(*link)->next)
        if (*link == font) {
            *link = font->next;
            break;
        }
    XoValueRelease(font->name);
    XoMemoryDelete(font);
}

XoNameRef XoFontGetName(const XoFont* font) {
    return font->name;
}

uint32_t XoFontGetStyle(const XoFont* font) {
    return font->style;
}

int32_t XoFontGetSize(const XoFont* font) {
    return font->size;
}

uint32_t XoFontGetFixedAdvance(const XoFont* font) {
    return font->fixed_advance;
}

XoGPlatformFontId XoFontGetHandle(const XoFont* font) {
    return font->platform != nullptr ? font->platform->handle : 0;
}

XoPlatformFont* XoFontGetPlatformFont(const XoFont* font) {
    return font->platform;
}

bool XoFontIsPrinterFont(const XoFont* font) {
    return font->platform != nullptr && (font->style & kXoFontStylePrinter) != 0;
}

float XoFontGetAscent(const XoFont* font) {
    return font->platform != nullptr ? font->platform->ascent : 0;
}

float XoFontGetDescent(const XoFont* font) {
    return font->platform != nullptr ? font->platform->descent : 0;
}

float XoFontGetLeading(const XoFont* font) {
    return font->platform != nullptr ? font->platform->leading : 0;
}

float XoFontGetAverageCharWidth(const XoFont* font) {
    return font->platform != nullptr ? font->platform->average_char_width : 0;
}

void XoFontRefreshAll() {
    // The table must be emptied first, or the lookups could answer with records resolved before
    // the change. Each font keeps its address and count, so holders need not fetch it again.
    XoFontTableClear();
    for (XoFont* font = s_fonts; font != nullptr; font = font->next)
        font->platform = LookUpPlatformFont(font->name, font->style, font->size);
}

uint32_t XoFontListCount() {
    uint32_t count = 0;
    for (const XoFont* font = s_fonts; font != nullptr; font = font->next)
        ++count;
    return count;
}

// The low four bits are the weight, the next four the width, and 5 is neutral in both. 0x137 has
// weight 7, width 3 and the italic bit, which gives bold, condensed and italic. Weights below 5
// set no flag, and the printer flag is never set.
uint32_t XoFontStyleFromTextStyle(uint16_t style) {
    uint32_t flags = 0;
    if ((style & 0x100) != 0) flags |= kXoFontStyleItalic;
    if ((style & 0x200) != 0) flags |= kXoFontStyleOblique;
    uint32_t weight = style & 0x0F, width = (style >> 4) & 0x0F;
    if (weight > 5) flags |= kXoFontStyleBold;
    if (width > 5) flags |= kXoFontStyleExpanded;
    if (width < 5) flags |= kXoFontStyleCondensed;
    return flags;
}

// Starts from weight 5 and width 5 and replaces one group of four bits per flag: bold with italic
// gives 0x157. The way back is coarse, as weight 9 becomes bold and returns as 7. When both width
// flags are set, condensed wins because it is applied last.
uint16_t XoTextStyleFromFontStyle(uint32_t flags) {
    uint16_t style = 0x55;
    if ((flags & kXoFontStyleItalic) != 0) style |= 0x100;
    if ((flags & kXoFontStyleOblique) != 0) style |= 0x200;
    if ((flags & kXoFontStyleBold) != 0) style = static_cast<uint16_t>((style & ~0x0F) | 7);
    if ((flags & kXoFontStyleExpanded) != 0) style = static_cast<uint16_t>((style & ~0xF0) | 0x70);
    if ((flags & kXoFontStyleCondensed) != 0) style = static_cast<uint16_t>((style & ~0xF0) | 0x30);
    return style;
}

XoGFont XoGFontFromFont(const XoFont* font) {
    XoGFont descriptor;
    if (!HasPlatformFont(font)) return descriptor;
    const XoPlatformFont& platform = *font->platform;
    descriptor.handle = platform.handle;
    descriptor.size = static_cast<uint16_t>(platform.size);
    // Capped rather than cut, so an advance too large for 16 bits becomes 65535 instead of
    // wrapping to a small number.
    descriptor.fixed_advance = static_cast<uint16_t>(std::min<uint32_t>(font->fixed_advance, 0xFFFF));
    descriptor.ascent = platform.ascent;
    descriptor.descent = platform.descent;
    descriptor.leading = platform.leading;
    descriptor.metrics_flag = platform.printer == 1 ? 1 : 0;
    return descriptor;
}

// --- chunks --------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kChunkUnits = 64;

// The length of the chunk at the start of the text: up to the next space, else (for a run of 64
// units or more) up to the last place before a non-combining character, or before the last '/'
// once one was seen.
uint32_t ChunkLength(const XoUnichar* text, uint32_t remaining) {
    // cut is the best place to break so far. state says what it rests on: 0 nothing yet, 1 an
    // ordinary character, 2 a slash, which later ordinary characters cannot replace.
    uint32_t i = 0, cut = 0, state = 0;
    // Going past 64 units is allowed while no cut exists, so a long run of combining marks stays
    // with its base character.
    while (!(i >= kChunkUnits && state != 0) && i < remaining) {
        XoCodepoint c = text[i];
        uint32_t size = 1;
        // Only a complete pair is joined; a lone surrogate, or one whose partner lies beyond the
        // range, counts as a character of one unit.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < remaining && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = XoStringSurrogatesToCodepoint(text[i], text[i + 1]);
            size = 2;
        }
        // The first character is never a place to cut, so a chunk has at least one unit and the
        // callers' loops move on. It also keeps a leading space in its chunk: "ab cd" splits into
        // "ab" and " cd".
        if (i == 0) {
            i = size;
            continue;
        }
        if (c == u' ') return i;
        if (c == u'/') {
            cut = i;
            state = 2;
        } else if (state < 2 && !(c >= 0x300 && c <= 0xFFFF && XoUnicodeIsCombiningMark(c))) {
            cut = i;
            state = 1;
        }
        i += size;
    }
    // With 100 units and no space, slash or mark, the scan stops at 64 with the cut at 63, leaving
    // 37 for the next chunk. A slash at 10 and no later one would cut at 10. Fewer than 64 units
    // without a space stay whole, slashes or not.
    return state == 0 || remaining < kChunkUnits ? remaining : cut;
}

} // namespace

// The range must already lie inside the text, as TextRange ensures for the callers here.
void XoFontForEachChunk(XoFont* font, const XoUnichar* text, uint32_t start, uint32_t length,
                        XoFontChunkCallback callback, void* data, bool reverse) {
    if (!HasPlatformFont(font) || length == 0) return;
    const XoUnichar* at = text + start;
    if (!reverse) {
        for (uint32_t pos = 0; pos < length;) {
            uint32_t chunk = ChunkLength(at + pos, length - pos);
            if (!callback(font, at + pos, chunk, data)) return;
            pos += chunk;
        }
        return;
    }
    // Right to left: the same cuts as reading order, handed over from the last chunk back, so that
    // a text measures alike in both directions.
    std::vector<uint32_t> starts;
    // The cuts can only be found forwards, so the starts are gathered first. "ab cd" gives starts
    // 0 and 2, handed over as " cd" and then "ab".
    for (uint32_t pos = 0; pos < length; pos += ChunkLength(at + pos, length - pos))
        starts.push_back(pos);
    uint32_t end = length;
    for (size_t k = starts.size(); k-- > 0;) {
        if (!callback(font, at + starts[k], end - starts[k], data)) return;
        end = starts[k];
    }
}

namespace {

// The text's UTF-16 units and the range clamped to them; false when there is nothing to walk.
bool TextRange(XoStringRef text, uint32_t& r_start, uint32_t& r_length, const XoUnichar*& r_units) {
    if (text == nullptr) return false;
    uint32_t total = XoStringGetLength(text);
    // The start is clamped first so that total - r_start cannot wrap. With 10 units, start 8 and
    // length UINT32_MAX give 2 units; start 12 becomes 10 and leaves nothing. Callers must go on
    // with the changed values.
    r_start = std::min(r_start, total);
    r_length = std::min(r_length, total - r_start);
    if (r_length == 0) return false;
    r_units = XoStringGetCharPtr(text);
    return r_units != nullptr;
}

struct Measuring {
    const XoGAffineTransform& transform;
    float width = 0;
};

bool MeasureChunk(XoFont* font, const XoUnichar* chunk, uint32_t length, void* data) {
    auto& measuring = *static_cast<Measuring*>(data);
    XoGFont descriptor = XoGFontFromFont(font);
    // Adds unrounded widths. The walk has already made sure that the font has a platform record.
    measuring.width += XoGContextMeasureText(nullptr, chunk, length * 2, descriptor, measuring.transform);
    return true;
}

bool BoundChunk(XoFont* font, const XoUnichar* chunk, uint32_t length, void* data) {
    auto& bounds = *static_cast<XoGRectangle*>(data);
    XoGTextBounds line;
    // A chunk that cannot be measured adds nothing, and the walk goes on.
    if (XoGMeasurePlatformTextBounds(chunk, length * 2, XoGFontFromFont(font), line))
        bounds = XoGRectangleUnion(bounds, {line.x + bounds.width, line.y, line.width, line.height});
    return true;
}

struct Drawing {
    XoGContext* context;
    float x;
    float y;
    bool right_to_left;
};

bool DrawChunk(XoFont* font, const XoUnichar* chunk, uint32_t length, void* data) {
    auto& drawing = *static_cast<Drawing*>(data);
    XoGFont descriptor = XoGFontFromFont(font);
    XoGContextDrawPlatformText(drawing.context, chunk, length * 2, drawing.x, drawing.y, descriptor,
                               drawing.right_to_left);
    // The pen moves after the chunk is drawn, and to the right in both directions. For right to
    // left the last chunk comes first, so " cd" is drawn at x and "ab" to the right of it.
    drawing.x += XoGContextMeasureText(drawing.context, chunk, length * 2, descriptor,
                                       XoGContextGetDeviceTransform(drawing.context));
    return true;
}

} // namespace

float XoFontMeasureTextSubstringFloat(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                      const XoGAffineTransform& transform) {
    const XoUnichar* units = nullptr;
    if (!TextRange(text, start, length, units)) return 0;
    Measuring measuring{transform};
    XoFontForEachChunk(font, units, start, length, MeasureChunk, &measuring, false);
    return measuring.width;
}

float XoFontMeasureTextFloat(XoFont* font, XoStringRef text, const XoGAffineTransform& transform) {
    return XoFontMeasureTextSubstringFloat(font, text, 0, UINT32_MAX, transform);
}

// Floors once, after the sum: two chunks of 3.6 give 7, where flooring each would give 6.
int32_t XoFontMeasureTextSubstring(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                   const XoGAffineTransform& transform) {
    return static_cast<int32_t>(
        std::floor(XoFontMeasureTextSubstringFloat(font, text, start, length, transform)));
}

int32_t XoFontMeasureText(XoFont* font, XoStringRef text, const XoGAffineTransform& transform) {
    return XoFontMeasureTextSubstring(font, text, 0, UINT32_MAX, transform);
}

bool XoFontMeasureTextSubstringImageBounds(XoFont* font, XoStringRef text, uint32_t start, uint32_t length,
                                           const XoGAffineTransform&, XoGRectangle& r_bounds) {
    XoGRectangle bounds{0, 0, 0, 0};
    const XoUnichar* units = nullptr;
    if (TextRange(text, start, length, units))
        XoFontForEachChunk(font, units, start, length, BoundChunk, &bounds, false);
    r_bounds = bounds;
    return true;
}

bool XoFontMeasureTextImageBounds(XoFont* font, XoStringRef text, const XoGAffineTransform& transform,
                                  XoGRectangle& r_bounds) {
    return XoFontMeasureTextSubstringImageBounds(font, text, 0, UINT32_MAX, transform, r_bounds);
}

void XoFontDrawTextSubstring(XoGContext* context, float x, float y, XoStringRef text, uint32_t start,
                             uint32_t length, XoFont* font, bool right_to_left, bool chunked) {
    const XoUnichar* units = nullptr;
    // The font is checked here as well because the unchunked branch does not pass through
    // XoFontForEachChunk.
    if (!HasPlatformFont(font) || !TextRange(text, start, length, units)) return;
    if (!chunked) {
        XoGContextDrawPlatformText(context, units + start, length * 2, x, y, XoGFontFromFont(font),
                                   right_to_left);
        return;
    }
    Drawing drawing{context, x, y, right_to_left};
    XoFontForEachChunk(font, units, start, length, DrawChunk, &drawing, right_to_left);
}

void XoFontDrawText(XoGContext* context, float x, float y, XoStringRef text, XoFont* font, bool right_to_left,
                    bool chunked) {
    XoFontDrawTextSubstring(context, x, y, text, 0, UINT32_MAX, font, right_to_left, chunked);
}

// --- font files ----------------------------------------------------------------------------------

namespace {

// After a font file came or went: every platform font is resolved again, and the open stacks
// recompute their fonts.
void FontsChanged() {
    // Must come before the stacks recompute, so that they work with the newly resolved records.
    XoFontRefreshAll();
    if (Xostacks == nullptr) return;
    for (uint32_t i = 0; i < Xostacks->getCount(); ++i)
        if (XoStack* stack = Xostacks->getStackAt(i)) stack->recomputeFont(nullptr, true);
}

} // namespace

bool XoFontsStartPlatform() {
    // A failed start is not remembered, so the next call tries again.
    if (!s_started) s_started = XoGPlatformInitialize();
    return s_started;
}

bool XoFontUnloadFile(XoStringRef path) {
    std::string text;
    if (!Utf8(path, text)) return false;
    auto file = FindFile(text);
    if (file == s_files.end()) return true;
    // If the platform refuses, the entry stays listed and no font is refreshed.
    if (!XoFontsStartPlatform() || !XoGFontRemovePrivateFontFile(text.c_str())) return false;
    // The path argument may be this very reference, as XoFontFinalize passes the entry's own name,
    // so it must not be read after this release.
    XoValueRelease(file->name);
    s_files.erase(file);
    FontsChanged();
    return true;
}

bool XoFontLoadFile(XoStringRef path, bool globally) {
    std::string text;
    if (!Utf8(path, text) || text.empty()) return false;
    auto file = FindFile(text);
    if (file != s_files.end()) {
        if (file->globally == globally) return true;
        // The unload erases the entry, so the iterator found above is no longer valid from here
        // on.
        if (!XoFontUnloadFile(path)) return false;
    }
    if (!XoFontsStartPlatform() || !XoGFontAddPrivateFontFile(text.c_str())) return false;
    s_files.insert(s_files.begin(), FontFile{text, XoValueRetainAs(path), globally});
    FontsChanged();
    return true;
}

bool XoFontListLoadedFiles(XoProperListRef& r_list) {
    XoProperListRef list = nullptr;
    if (!XoProperListCreateMutable(list)) return false;
    for (const FontFile& file : s_files)
        if (!XoProperListPushElementOntoBack(list, file.name)) {
            // The partly filled list is dropped, and r_list is set only on success.
            XoValueRelease(list);
            return false;
        }
    r_list = list;
    return true;
}

void XoFontFinalize() {
    while (!s_files.empty())
        if (!XoFontUnloadFile(s_files.front().name)) {
            // A refused unload leaves the entry and its reference in place. Both are dropped here,
            // or the loop would meet the same front entry for ever.
            XoValueRelease(s_files.front().name);
            s_files.erase(s_files.begin());
        }
    XoFontTableClear();
    // Fonts still referenced outlive the platform. Clearing their pointers lets the metric getters
    // answer 0 instead of reading records of the cleared table.
    for (XoFont* font = s_fonts; font != nullptr; font = font->next)
        font->platform = nullptr;
    if (s_started) XoGPlatformFinalize();
    s_started = false;
}

bool XoFontNamesList(XoStringRef& r_list) {
    std::vector<std::string> names;
    XoProperListRef families = nullptr;
    // When the platform cannot start, the answer is an empty list and success, not a failure.
    if (XoFontsStartPlatform()) {
        if (!XoGFontCopyFamilyNames(families)) return false;
        for (uint32_t i = 0; i < XoProperListGetLength(families); ++i) {
            std::string name;
            if (!Utf8(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(families, i)), name)) {
                XoValueRelease(families);
                return false;
            }
            names.push_back(std::move(name));
        }
        XoValueRelease(families);
    }
    // One line a family: the collections list a family once for each of its faces.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    return Join(names, r_list);
}

bool XoFontSizesList(XoStringRef& r_list) {
    return Join({"0"}, r_list);
}

bool XoFontStylesList(XoStringRef& r_list) {
    return Join({"plain", "bold", "italic", "bold-italic"}, r_list);
}

uint32_t XoFontCharsetOfFamily(XoStringRef family) {
    std::string name;
    if (!XoFontsStartPlatform() || !Utf8(family, name)) return 0;
    XoGPlatformFontId font = 0;
    if (!XoGPlatformFontCreate(name.c_str(), 12, 400, false, font)) return 0;
    uint32_t charset = XoGPlatformFontGetCharset(font);
    // The font exists only for this question, so it is released before returning.
    XoGPlatformFontRelease(font);
    return charset;
}
