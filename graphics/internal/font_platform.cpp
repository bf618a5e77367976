// The font stand-in over fontconfig, FreeType and HarfBuzz: records of matched faces with their
// fallbacks, the private collection as a fontconfig configuration of its own, and one-line layout
// itemised by ICU's bidi and by script runs of our own, shaped by HarfBuzz through hb-ft.
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "graphics/font.h"
#include "graphics/internal/font_layout.h"
#include "graphics/text_measure_cache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>
#include <unicode/ubidi.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// One face at one size: the FreeType face, HarfBuzz's font over it and the characters it maps.
struct SizedFace {
    std::string file;
    int index = 0;
    FT_Face face = nullptr;
    hb_font_t* font = nullptr;
    FcCharSet* charset = nullptr;
    ~SizedFace() {
        if (font != nullptr) hb_font_destroy(font);
        if (charset != nullptr) FcCharSetDestroy(charset);
        // HarfBuzz's font holds a reference of its own (hb_ft_font_create_referenced).
        if (face != nullptr) FT_Done_Face(face);
    }
};

// A font id's record: the face matched at creation, plus a list of fallback faces that stays empty
// until some text needs a character the primary lacks. Each SizedFace owns its own FreeType face
// and charset copy, so the patterns and sets freed in the destructor can go before the faces do.
struct FontRecord {
    float size = 0;
    std::string family;
    FcPattern* request = nullptr;
    FcConfig* config = nullptr; // the configuration the record was matched in (referenced)
    std::unique_ptr<SizedFace> primary;
    bool fallbacks_built = false;
    FcFontSet* sorted = nullptr;
    std::vector<std::unique_ptr<SizedFace>> fallbacks; // parallel to sorted's fonts, built lazily
    ~FontRecord() {
        if (sorted != nullptr) FcFontSetDestroy(sorted);
        if (request != nullptr) FcPatternDestroy(request);
        if (config != nullptr) FcConfigDestroy(config);
    }
};

// All state of the font layer. Every SizedFace in fonts comes from library, so the records must be
// destroyed before the library is closed; XoGPlatformFinalize keeps that order.
struct FontState {
    bool ready = false;
    FT_Library library = nullptr;
    FcConfig* system = nullptr;
    // Null exactly when private_files is empty; RebuildPrivateCollection replaces the two
    // together.
    FcConfig* private_config = nullptr;
    std::vector<std::string> private_files;
    // Goes up by one on each successful change of the private collection and is not reset at
    // finalize, so a caller can compare values to learn that family names may now resolve
    // differently.
    uint32_t generation = 0;
    // The next id to hand out. It skips 0 when it wraps, and it carries on across a finalize and a
    // new initialize.
    uint32_t next_font = 1;
    std::unordered_map<XoGPlatformFontId, std::unique_ptr<FontRecord>> fonts;
};

FontState s_fonts;

// Opens a face at a pixel size and puts a HarfBuzz font over it. On any failure it returns null,
// and the SizedFace destructor frees whatever had been made up to then.
std::unique_ptr<SizedFace> OpenFace(const char* file, int index, float size, FcCharSet* charset) {
    auto sized = std::make_unique<SizedFace>();
    sized->file = file;
    sized->index = index;
    if (FT_New_Face(s_fonts.library, file, index, &sized->face) != 0) {
        // Keeps the destructor from calling FT_Done_Face on a face that was never opened.
        sized->face = nullptr;
        return nullptr;
    }
    // Fixed sizes only (bitmap-only faces) would need a strike; scalable faces take any size.
    if (FT_IS_SCALABLE(sized->face)) {
        // FreeType takes 26.6 fixed point at a resolution, and at 72 dpi a point is a pixel: 12.5
        // pixels becomes 12.5 * 64 = 800. The added 0.5 rounds to the nearest 1/64 rather than
        // down.
        if (FT_Set_Char_Size(sized->face, 0, static_cast<FT_F26Dot6>(size * 64.0f + 0.5f), 72, 72) != 0)
            return nullptr;
    } else if (sized->face->num_fixed_sizes > 0) {
        // A bitmap-only face gets its first strike, whatever size was asked for.
        if (FT_Select_Size(sized->face, 0) != 0) return nullptr;
    }
    // Must follow the size selection: hb-ft takes its scale from the face's current size, which is
    // what makes the shaped positions come out in 1/64 pixel.
    sized->font = hb_ft_font_create_referenced(sized->face);
    if (sized->font == nullptr) return nullptr;
    // Unhinted advances: widths scale with the size and do not depend on the rasteriser's options.
    hb_ft_font_set_load_flags(sized->font, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
    // The charset passed in belongs to the caller's pattern, which is destroyed soon after, so the
    // face takes a reference of its own. Without a charset, FaceHas asks FreeType instead.
    if (charset != nullptr) sized->charset = FcCharSetCopy(charset);
    return sized;
}

// Opens the file a matched pattern names. The file is required; a missing index leaves 0 and a
// missing charset leaves null. The strings and charset read here are owned by the pattern, which
// the caller still has to destroy.
std::unique_ptr<SizedFace> OpenPattern(FcPattern* pattern, float size) {
    FcChar8* file = nullptr;
    int index = 0;
    FcCharSet* charset = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return nullptr;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset);
    return OpenFace(reinterpret_cast<const char*>(file), index, size, charset);
}

FontRecord* Find(XoGPlatformFontId font) {
    auto it = s_fonts.fonts.find(font);
    return it == s_fonts.fonts.end() ? nullptr : it->second.get();
}

bool FamilyIsPrivate(const char* family) {
    if (s_fonts.private_config == nullptr) return false;
    FcFontSet* set = FcConfigGetFonts(s_fonts.private_config, FcSetApplication);
    if (set == nullptr) return false;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        // A face may carry several family names, for instance one per language, so each is tried
        // until fontconfig reports no more. The comparison ignores case.
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &name) == FcResultMatch; ++n)
            if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

// Copies the text with its terminating zero into memory from XoMemoryAllocate, which then belongs
// to the caller. r_text is left alone on failure.
bool CopyUtf8(const std::string& text, char*& r_text) {
    char* copy = nullptr;
    if (!XoMemoryAllocate(text.size() + 1, reinterpret_cast<void*&>(copy))) return false;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    r_text = copy;
    return true;
}

// The fallbacks of a record: fontconfig's sort of the request, whose fonts are opened as they are
// first needed.
void BuildFallbacks(FontRecord& record) {
    if (record.fallbacks_built) return;
    // Set before the sort, so a sort that fails is not repeated: the record then simply has no
    // fallbacks.
    record.fallbacks_built = true;
    FcResult result;
    FcConfig* config = s_fonts.system;
    // FcTrue trims the list, dropping fonts that add no characters beyond those of the fonts
    // sorted before them. The request must already have gone through substitution, which
    // XoGPlatformFontCreate does last.
    record.sorted = FcFontSort(config, record.request, FcTrue, nullptr, &result);
    if (record.sorted != nullptr) record.fallbacks.resize(static_cast<size_t>(record.sorted->nfont));
}

SizedFace* Fallback(FontRecord& record, size_t index) {
    if (record.fallbacks[index] == nullptr) {
        // A sorted entry describes only the font; preparing it merges in the request and yields a
        // new pattern, owned here. If the font cannot be opened its slot stays null, and a later
        // call tries it again.
        FcPattern* font = FcFontRenderPrepare(s_fonts.system, record.request, record.sorted->fonts[index]);
        if (font == nullptr) return nullptr;
        record.fallbacks[index] = OpenPattern(font, record.size);
        FcPatternDestroy(font);
    }
    return record.fallbacks[index].get();
}

// Uses the character set fontconfig recorded when there is one, and otherwise looks in the face's
// character map, where glyph index 0 means the character is missing.
bool FaceHas(const SizedFace& face, UChar32 c) {
    if (face.charset != nullptr) return FcCharSetHasChar(face.charset, static_cast<FcChar32>(c)) != 0;
    return FT_Get_Char_Index(face.face, static_cast<FT_ULong>(c)) != 0;
}

// Characters that need no glyph of their own decide nothing in the choice of font.
bool IsIgnorable(UChar32 c) {
    // Tab, line feed and carriage return are control characters outside the Unicode
    // default-ignorable property, so they are listed one by one.
    return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) || c == 0x09 || c == 0x0A || c == 0x0D;
}

} // namespace

// Calling it again once ready does nothing and succeeds. A failure half way closes what was opened
// and leaves ready false, so the call can be repeated.
bool XoGPlatformInitialize() {
    if (s_fonts.ready) return true;
    if (FT_Init_FreeType(&s_fonts.library) != 0) {
        s_fonts.library = nullptr;
        return false;
    }
    s_fonts.system = FcInitLoadConfigAndFonts();
    if (s_fonts.system == nullptr) {
        FT_Done_FreeType(s_fonts.library);
        s_fonts.library = nullptr;
        return false;
    }
    s_fonts.ready = true;
    // The measure cache's eviction draws are seeded with the time, so runs do not evict alike.
    XoGTextMeasureCacheStartShared(static_cast<uint64_t>(std::time(nullptr)) * 0x9E3779B97F4A7C15ULL);
    return true;
}

void XoGPlatformFinalize() {
    if (!s_fonts.ready) return;
    XoGTextMeasureCacheStopShared();
    XoGFontForgetDrawingFaces();
    // Closing the library destroys any face still open in it, and a SizedFace destroyed after that
    // would release its face a second time. So the records go while the library is still alive.
    s_fonts.fonts.clear();
    if (s_fonts.private_config != nullptr) FcConfigDestroy(s_fonts.private_config);
    s_fonts.private_config = nullptr;
    s_fonts.private_files.clear();
    FcConfigDestroy(s_fonts.system);
    s_fonts.system = nullptr;
    FT_Done_FreeType(s_fonts.library);
    s_fonts.library = nullptr;
    s_fonts.ready = false;
    // Last, what fontconfig keeps for itself (the configuration it loads from the machine's files
    // holds blocks that nothing else frees); every pattern, set and configuration of ours is gone.
    FcFini();
}

namespace {

// A new private configuration holding exactly the files; on failure nothing changes.
bool RebuildPrivateCollection(std::vector<std::string> files) {
    // Stays null for an empty list, which is how the rest of the layer knows there is no private
    // collection.
    FcConfig* config = nullptr;
    if (!files.empty()) {
        config = FcConfigCreate();
        if (config == nullptr) return false;
        for (const std::string& file : files)
            if (!FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()))) {
                FcConfigDestroy(config);
                return false;
            }
    }
    // The old configuration is given up only now, when every file has been accepted by the new
    // one.
    if (s_fonts.private_config != nullptr) FcConfigDestroy(s_fonts.private_config);
    s_fonts.private_config = config;
    s_fonts.private_files = std::move(files);
    ++s_fonts.generation;
    return true;
}

} // namespace

bool XoGFontAddPrivateFontFile(const char* path) {
    if (!s_fonts.ready || path == nullptr) return false;
    // A path already in the collection counts as success and leaves the generation unchanged.
    // Paths are compared as plain strings, so two spellings of one file are two entries.
    if (std::find(s_fonts.private_files.begin(), s_fonts.private_files.end(), path) !=
        s_fonts.private_files.end())
        return true;
    std::vector<std::string> files = s_fonts.private_files;
    files.emplace_back(path);
    return RebuildPrivateCollection(std::move(files));
}

bool XoGFontRemovePrivateFontFile(const char* path) {
    if (!s_fonts.ready || path == nullptr) return false;
    auto it = std::find(s_fonts.private_files.begin(), s_fonts.private_files.end(), path);
    // Removing a path that is not in the collection also succeeds without a rebuild.
    if (it == s_fonts.private_files.end()) return true;
    std::vector<std::string> files = s_fonts.private_files;
    files.erase(files.begin() + (it - s_fonts.private_files.begin()));
    if (!RebuildPrivateCollection(std::move(files))) return false;
    // Cached drawing faces are dropped only after the rebuild has succeeded, so a failed removal
    // leaves both the collection and the drawing cache as they were.
    XoGFontForgetDrawingFace(path);
    return true;
}

uint32_t XoGFontPrivateCollectionGeneration() {
    return s_fonts.generation;
}

namespace {

// Adds one entry per face, not per family: a family with a regular and a bold face is pushed
// twice. Faces without a family name are skipped, and a null set counts as empty.
bool AppendFamilyNames(FcFontSet* set, XoProperListRef list) {
    if (set == nullptr) return true;
    for (int i = 0; i < set->nfont; ++i) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &name) != FcResultMatch) continue;
        XoStringRef string = nullptr;
        if (!XoStringCreateWithBytes(name, static_cast<uint32_t>(std::strlen(reinterpret_cast<char*>(name))),
                                     kXoStringEncodingUTF8, false, string))
            return false;
        bool pushed = XoProperListPushElementOntoBack(list, string);
        XoValueRelease(string);
        if (!pushed) return false;
    }
    return true;
}

} // namespace

bool XoGFontCopyFamilyNames(XoProperListRef& r_list) {
    if (!s_fonts.ready) return false;
    XoProperListRef list = nullptr;
    if (!XoProperListCreateMutable(list)) return false;
    // The sets returned by FcConfigGetFonts belong to their configurations and must not be freed
    // here.
    bool ok = AppendFamilyNames(FcConfigGetFonts(s_fonts.system, FcSetSystem), list) &&
              AppendFamilyNames(FcConfigGetFonts(s_fonts.system, FcSetApplication), list) &&
              (s_fonts.private_config == nullptr ||
               AppendFamilyNames(FcConfigGetFonts(s_fonts.private_config, FcSetApplication), list));
    if (!ok) {
        XoValueRelease(list);
        return false;
    }
    r_list = list;
    return true;
}

bool XoGPlatformFontCreate(const char* family, float pixel_size, uint16_t weight, bool italic,
                           XoGPlatformFontId& r_font) {
    // Written as !(pixel_size > 0) so that a NaN size is refused along with zero and negative
    // ones.
    if (!s_fonts.ready || family == nullptr || !(pixel_size > 0) || pixel_size > 4096) return false;
    auto record = std::make_unique<FontRecord>();
    record->size = pixel_size;
    record->request = FcPatternCreate();
    if (record->request == nullptr) return false;
    FcPatternAddString(record->request, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddDouble(record->request, FC_PIXEL_SIZE, pixel_size);
    // A weight of 0 is taken as 400. Weights arrive on the OpenType scale and fontconfig uses its
    // own, hence the conversion.
    FcPatternAddInteger(record->request, FC_WEIGHT, FcWeightFromOpenType(weight == 0 ? 400 : weight));
    FcPatternAddInteger(record->request, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);

    // A family found in the private collection is matched among the private files alone; any other
    // name goes to the system configuration.
    FcConfig* config = FamilyIsPrivate(family) ? s_fonts.private_config : s_fonts.system;
    // Matching works on a duplicate because substitution edits the pattern, and the record's
    // request must still be unedited when it is completed for the system configuration further
    // down.
    FcPattern* request = FcPatternDuplicate(record->request);
    if (request == nullptr) return false;
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result;
    // fontconfig answers with the nearest font it has, so an unknown family normally still gives a
    // face. That is why the record stores the matched family name, which may differ from the one
    // asked for.
    FcPattern* match = FcFontMatch(config, request, &result);
    FcPatternDestroy(request);
    if (match == nullptr) return false;
    FcChar8* matched_family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched_family) == FcResultMatch)
        record->family = reinterpret_cast<const char*>(matched_family);
    record->primary = OpenPattern(match, pixel_size);
    FcPatternDestroy(match);
    if (record->primary == nullptr) return false;
    // Fallbacks are sorted in the system configuration, from the same request made complete.
    FcConfigSubstitute(s_fonts.system, record->request, FcMatchPattern);
    FcDefaultSubstitute(record->request);
    // Reached only once the primary face is open, so every record in the map has a non-null
    // primary, and the functions that look records up rely on that.
    XoGPlatformFontId id = s_fonts.next_font++;
    if (s_fonts.next_font == 0) s_fonts.next_font = 1;
    s_fonts.fonts.emplace(id, std::move(record));
    r_font = id;
    return true;
}

void XoGPlatformFontRelease(XoGPlatformFontId font) {
    // An unknown id is ignored. Layouts made from the font remain usable, since they hold copies
    // of the face file names and of the size and no pointer into the record.
    s_fonts.fonts.erase(font);
}

bool XoGPlatformFontGetMetrics(XoGPlatformFontId font, XoGFontMetrics& r_metrics) {
    FontRecord* record = Find(font);
    if (record == nullptr) return false;
    FT_Face face = record->primary->face;
    hb_font_extents_t extents{};
    hb_font_get_h_extents(record->primary->font, &extents);
    XoGFontMetrics metrics;
    metrics.ascent = static_cast<float>(extents.ascender) / 64.0f;
    // HarfBuzz gives the descender as a negative number below the baseline; it is negated so that
    // descent is a positive distance. An extent of -192 becomes 192 / 64 = 3 pixels.
    metrics.descent = static_cast<float>(-extents.descender) / 64.0f;
    metrics.leading = static_cast<float>(extents.line_gap) / 64.0f;
    metrics.fixed_pitch = FT_IS_FIXED_WIDTH(face) != 0;
    metrics.max_advance = static_cast<float>(face->size->metrics.max_advance) / 64.0f;
    hb_codepoint_t glyph = 0;
    // The advance of 'x' stands in for the average; a face without that letter leaves the field at
    // its default.
    if (hb_font_get_nominal_glyph(record->primary->font, 'x', &glyph))
        metrics.average_advance =
            static_cast<float>(hb_font_get_glyph_h_advance(record->primary->font, glyph)) / 64.0f;
    r_metrics = metrics;
    return true;
}

bool XoGPlatformFontCopyFamily(XoGPlatformFontId font, char*& r_family) {
    FontRecord* record = Find(font);
    return record != nullptr && CopyUtf8(record->family, r_family);
}

bool XoGPlatformFontCopyFile(XoGPlatformFontId font, char*& r_path) {
    FontRecord* record = Find(font);
    return record != nullptr && CopyUtf8(record->primary->file, r_path);
}

uint32_t XoGPlatformFontGetCharset(XoGPlatformFontId font) {
    FontRecord* record = Find(font);
    if (record == nullptr) return 0;
    static constexpr struct {
        UChar32 probe;
        uint32_t charset;
    } kSets[] = {{'A', 0},      {0x3042, 128}, {0xAC00, 129}, {0x4E2D, 134}, {0x03A9, 161},
                 {0x05D0, 177}, {0x0628, 178}, {0x0414, 204}, {0x0E01, 222}};
    // The first probe the face maps decides, so the table's order matters: a face with 'A' gives 0
    // whatever else it covers, and one without 'A' that maps both 0x3042 and 0xAC00 gives 128.
    for (const auto& set : kSets)
        if (FaceHas(*record->primary, set.probe)) return set.charset;
    return 1;
}

namespace {

// The script of each code unit: Common and Inherited characters take the script of the run they
// stand in (the one before them, else the first real script after them); a character with script
// extensions stays in the current run when the run's script is among them.
std::vector<UScriptCode> ResolveScripts(const UChar* text, int32_t length) {
    std::vector<UScriptCode> scripts(static_cast<size_t>(length), USCRIPT_COMMON);
    UScriptCode current = USCRIPT_COMMON;
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        UChar32 c;
        // Steps a whole code point, so i moves by two over a surrogate pair. The loop over k below
        // then gives both halves the same script, which keeps a segment boundary from falling
        // inside a pair.
        U16_NEXT(text, i, length, c);
        UErrorCode status = U_ZERO_ERROR;
        UScriptCode script = uscript_getScript(c, &status);
        if (U_FAILURE(status)) script = USCRIPT_COMMON;
        if (script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
            if (current != USCRIPT_COMMON) {
                UScriptCode extensions[16];
                status = U_ZERO_ERROR;
                int32_t count = uscript_getScriptExtensions(c, extensions, 16, &status);
                // A character with more than 16 extensions makes the call fail with an overflow,
                // and it is then treated as fitting the current run. A count of 1 or less means it
                // has no real set of extensions, so it simply joins the run.
                bool fits = U_FAILURE(status) || count <= 1 ||
                            std::find(extensions, extensions + count, current) != extensions + count;
                if (!fits && count > 0)
                    script = extensions[0];
                else
                    script = current;
            }
        }
        // A script taken from a character's extensions becomes the current one too, so common
        // characters after it follow it.
        if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) current = script;
        for (int32_t k = start; k < i; ++k)
            scripts[static_cast<size_t>(k)] = script;
    }
    // Leading common text takes the first real script.
    UScriptCode first = USCRIPT_COMMON;
    for (UScriptCode script : scripts)
        if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) {
            first = script;
            break;
        }
    // Only units before the first real script can still be Common or Inherited, so the loop stops
    // at the first that is neither. In "1 Ω" the digit and the space become Greek; in "123", with
    // no real script at all, every unit becomes Latin.
    for (UScriptCode& script : scripts) {
        if (script != USCRIPT_COMMON && script != USCRIPT_INHERITED) break;
        script = first == USCRIPT_COMMON ? USCRIPT_LATIN : first;
    }
    return scripts;
}

// The face of each code unit: per cluster (a base with its combining marks and joiners), the
// primary face when it has every character of the cluster, else the first fallback that has them
// all, else the primary. Faces are numbered 0 = primary, 1 + i = fallback i.
std::vector<uint32_t> ResolveFaces(FontRecord& record, const UChar* text, int32_t length) {
    std::vector<uint32_t> faces(static_cast<size_t>(length), 0);
    int32_t i = 0;
    while (i < length) {
        int32_t start = i;
        std::vector<UChar32> cluster;
        UChar32 c;
        U16_NEXT(text, i, length, c);
        cluster.push_back(c);
        while (i < length) {
            int32_t next = i;
            UChar32 d;
            U16_NEXT(text, next, length, d);
            int8_t type = u_charType(d);
            // Combining marks, variation selectors and the zero width joiner attach to what
            // precedes them, and any character straight after a joiner attaches as well. An emoji
            // joined from several parts is therefore one cluster, and it can only be shaped as one
            // glyph if all of it goes to one face.
            bool joins = type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK ||
                         type == U_COMBINING_SPACING_MARK || d == 0x200D || (d >= 0xFE00 && d <= 0xFE0F) ||
                         (d >= 0xE0100 && d <= 0xE01EF) || (c == 0x200D);
            if (!joins) break;
            cluster.push_back(d);
            c = d;
            i = next;
        }
        auto covers = [&](const SizedFace& face) {
            for (UChar32 u : cluster)
                if (!IsIgnorable(u) && !FaceHas(face, u)) return false;
            return true;
        };
        uint32_t chosen = 0;
        // Fallbacks are not even sorted until a cluster fails here, so text the primary covers
        // costs no fallback work. For "e" followed by U+0301, a primary that lacks the accent
        // loses the whole pair to the first fallback that has both.
        if (!covers(*record.primary)) {
            BuildFallbacks(record);
            for (size_t f = 0; f < record.fallbacks.size(); ++f) {
                SizedFace* face = Fallback(record, f);
                if (face != nullptr && covers(*face)) {
                    chosen = static_cast<uint32_t>(f + 1);
                    break;
                }
            }
        }
        for (int32_t k = start; k < i; ++k)
            faces[static_cast<size_t>(k)] = chosen;
        // A joiner at a cluster's end ties the next character to this face too.
    }
    return faces;
}

// Takes the record's numbering from ResolveFaces. A fallback it chose has been opened already and
// stays open in the record, so the pointer is not null for those numbers.
SizedFace* FaceOf(FontRecord& record, uint32_t face) {
    return face == 0 ? record.primary.get() : record.fallbacks[face - 1].get();
}

hb_script_t HbScript(UScriptCode script) {
    const char* name = uscript_getShortName(script);
    // ICU's short names are the four-letter ISO 15924 codes, such as "Grek", which HarfBuzz
    // parses; -1 says the string is zero-terminated.
    return name == nullptr ? HB_SCRIPT_UNKNOWN : hb_script_from_string(name, -1);
}

// A piece of one bidi run with a single face and script, the unit handed to HarfBuzz. start counts
// code units from the beginning of the whole text, and face uses the record's numbering, not the
// layout's.
struct Segment {
    int32_t start;
    int32_t length;
    uint32_t face;
    UScriptCode script;
};

// Appends a shaped segment's glyphs to the layout's runs: to the last run when it has the same
// face and level (the segments of one run lie side by side in the text), else as a new run.
void AddRun(XoGTextLayout& layout, uint32_t face, uint8_t level, uint32_t glyphs, int32_t start,
            int32_t length) {
    auto first = static_cast<uint32_t>(start), units = static_cast<uint32_t>(length);
    // Merging takes the union of the text ranges because right-to-left segments arrive last first:
    // units 4 to 7 followed by units 0 to 4 give first_unit 0 and unit_count 7. A new run records
    // the current glyph total as its first glyph, so AddRun must be called before the segment's
    // glyphs are appended.
    if (!layout.runs.empty() && layout.runs.back().face == face && layout.runs.back().level == level) {
        XoGTextLayout::Run& run = layout.runs.back();
        uint32_t end = std::max(run.first_unit + run.unit_count, first + units);
        run.first_unit = std::min(run.first_unit, first);
        run.unit_count = end - run.first_unit;
        run.glyph_count += glyphs;
        return;
    }
    layout.runs.push_back({face, level, static_cast<uint32_t>(layout.glyphs.size()), glyphs, first, units});
}

} // namespace

// Lays out one line: resolves a script and a face for each code unit, splits the text into bidi
// runs, shapes each run piece by piece and places the glyphs from left to right. On success the
// caller owns the layout and frees it with XoGTextLayoutDestroy; on failure r_layout is not
// touched.
bool XoGTextLayoutCreate(XoGPlatformFontId font, const XoUnichar* text, uint32_t byte_length,
                         bool right_to_left, XoGTextLayout*& r_layout) {
    FontRecord* record = Find(font);
    if (record == nullptr) return false;
    auto layout = std::make_unique<XoGTextLayout>();
    // byte_length counts bytes of UTF-16, so an odd last byte is dropped. The cap is there because
    // ICU and HarfBuzz take signed 32-bit lengths.
    int32_t length = static_cast<int32_t>(std::min<uint32_t>(byte_length / 2, INT32_MAX));
    const UChar* units = reinterpret_cast<const UChar*>(text);
    layout->size = record->size;
    // The primary is layout face 0 even if no glyph ends up using it, so an empty text still gives
    // a layout with a face and a size.
    layout->faces.push_back({record->primary->file, record->primary->index});
    if (length == 0) {
        r_layout = layout.release();
        return true;
    }
    std::vector<UScriptCode> scripts = ResolveScripts(units, length);
    std::vector<uint32_t> faces = ResolveFaces(*record, units, length);

    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    if (U_FAILURE(status)) return false;
    // The caller's direction fixes the paragraph level; it is not guessed from the text. ICU keeps
    // a pointer to the text rather than a copy, so units must stay valid until ubidi_close.
    ubidi_setPara(bidi, units, length, right_to_left ? UBIDI_RTL : UBIDI_LTR, nullptr, &status);
    int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(bidi, &status) : 0;
    if (U_FAILURE(status)) {
        ubidi_close(bidi);
        return false;
    }
    hb_buffer_t* buffer = hb_buffer_create();
    if (!hb_buffer_allocation_successful(buffer)) {
        ubidi_close(bidi);
        hb_buffer_destroy(buffer);
        return false;
    }
    std::vector<uint32_t> used_faces; // layout face number of each record face + 1 (0 = not yet)
    float pen = 0;
    bool ok = true;
    for (int32_t r = 0; r < runs && ok; ++r) {
        int32_t run_start = 0;
        int32_t run_length = 0;
        // Visual runs are numbered from left to right, which lets the pen move steadily rightwards
        // whatever the direction of each run.
        UBiDiDirection direction = ubidi_getVisualRun(bidi, r, &run_start, &run_length);
        bool rtl = direction == UBIDI_RTL;
        UBiDiLevel level = ubidi_getLevelAt(bidi, run_start);
        // Split the run where the script or the face changes.
        std::vector<Segment> segments;
        for (int32_t k = run_start; k < run_start + run_length; ++k) {
            auto at = static_cast<size_t>(k);
            if (segments.empty() || segments.back().face != faces[at] ||
                segments.back().script != scripts[at])
                segments.push_back({k, 0, faces[at], scripts[at]});
            ++segments.back().length;
        }
        // Segments were cut in text order, but in a right-to-left run later text stands further
        // left, so the last segment has to be placed first.
        if (rtl) std::reverse(segments.begin(), segments.end());
        for (const Segment& segment : segments) {
            SizedFace* face = FaceOf(*record, segment.face);
            // Clearing also resets direction, script and language, so they are set again for every
            // segment.
            hb_buffer_clear_contents(buffer);
            // HarfBuzz gets the whole text with the segment marked inside it. It can then see the
            // neighbouring characters, which matters for letters that join across a segment's
            // edge, and the cluster values it returns are indices into the whole text.
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(units), length,
                                static_cast<unsigned>(segment.start), segment.length);
            hb_buffer_set_direction(buffer, rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
            hb_buffer_set_script(buffer, HbScript(segment.script));
            hb_buffer_set_language(buffer, hb_language_get_default());
            // Keeps marks from being merged into their base's cluster at the start, so each
            // glyph's cluster points as closely as possible at its own character while the values
            // still run in order.
            hb_buffer_set_cluster_level(buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_CHARACTERS);
            hb_shape(face->font, buffer, nullptr, 0);
            // A buffer remembers a failed allocation, so this one test covers the filling and the
            // shaping above. Leaving through ok lets the buffer and the bidi object be freed
            // below.
            if (!hb_buffer_allocation_successful(buffer)) {
                ok = false;
                break;
            }
            // Record numbers can be sparse while layout numbers are dense, in order of first use.
            // If the first fallback used has record number 8, the table grows to 9 entries, the
            // layout gets its second face, used_faces[8] becomes 2 and the glyphs carry face 1.
            if (segment.face >= used_faces.size()) used_faces.resize(segment.face + 1, 0);
            if (used_faces[segment.face] == 0) {
                if (segment.face == 0)
                    used_faces[0] = 1;
                else {
                    layout->faces.push_back({face->file, face->index});
                    used_faces[segment.face] = static_cast<uint32_t>(layout->faces.size());
                }
            }
            unsigned count = 0;
            hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            AddRun(*layout, used_faces[segment.face] - 1, level, count, segment.start, segment.length);
            for (unsigned g = 0; g < count; ++g) {
                XoGLayoutGlyph glyph;
                glyph.face = used_faces[segment.face] - 1;
                glyph.glyph = infos[g].codepoint;
                // The offset shifts this glyph alone; only the advance moves the pen. With the pen
                // at 10, an x_offset of 32 and an x_advance of 640, the glyph sits at 10.5 and the
                // next one starts from 20.
                glyph.x = pen + static_cast<float>(positions[g].x_offset) / 64.0f;
                // HarfBuzz's y grows upwards and the layout's grows downwards, hence the sign.
                glyph.y = -static_cast<float>(positions[g].y_offset) / 64.0f;
                glyph.advance = static_cast<float>(positions[g].x_advance) / 64.0f;
                glyph.cluster = infos[g].cluster;
                glyph.level = level;
                pen += glyph.advance;
                layout->glyphs.push_back(glyph);
            }
        }
    }
    hb_buffer_destroy(buffer);
    ubidi_close(bidi);
    if (!ok) return false;
    // The sum of all advances, trailing white space included; callers that want it left out trim
    // the text first or subtract it.
    layout->width = pen;
    r_layout = layout.release();
    return true;
}

void XoGTextLayoutDestroy(XoGTextLayout* layout) {
    delete layout;
}

float XoGTextLayoutGetSize(const XoGTextLayout* layout) {
    return layout->size;
}

float XoGTextLayoutGetWidth(const XoGTextLayout* layout) {
    return layout->width;
}

uint32_t XoGTextLayoutGetGlyphCount(const XoGTextLayout* layout) {
    return static_cast<uint32_t>(layout->glyphs.size());
}

// The array belongs to the layout and is valid until the layout is destroyed.
const XoGLayoutGlyph* XoGTextLayoutGetGlyphs(const XoGTextLayout* layout) {
    return layout->glyphs.data();
}

// Visits the runs from left to right and stops with false as soon as the callback returns false.
// The file name and glyph pointers passed on point into the layout, while the XoGTextRun itself
// lives only for the call.
bool XoGTextLayoutForEachRun(const XoGTextLayout* layout, XoGTextRunCallback callback, void* data) {
    for (const XoGTextLayout::Run& run : layout->runs) {
        const XoGTextLayout::Face& face = layout->faces[run.face];
        XoGTextRun visited{face.file.c_str(), face.index,     run.level,
                           run.first_unit,    run.unit_count, layout->glyphs.data() + run.first_glyph,
                           run.glyph_count};
        if (!callback(data, visited)) return false;
    }
    return true;
}

const char* XoGTextLayoutGetFaceFile(const XoGTextLayout* layout, uint32_t face) {
    return face < layout->faces.size() ? layout->faces[face].file.c_str() : nullptr;
}

// Measures as a left-to-right paragraph. A failed layout gives 0, the same as an empty text.
float XoGMeasurePlatformTextWidth(const XoUnichar* text, uint32_t byte_length, const XoGFont& font) {
    XoGTextLayout* layout = nullptr;
    if (!XoGTextLayoutCreate(font.handle, text, byte_length, false, layout)) return 0;
    float width = layout->width;
    XoGTextLayoutDestroy(layout);
    return width;
}

bool XoGMeasurePlatformTextBounds(const XoUnichar* text, uint32_t byte_length, const XoGFont& font,
                                  XoGTextBounds& r_bounds) {
    uint32_t length = byte_length / 2;
    // Text with a line or paragraph break is refused, because the layout knows a single line only.
    for (uint32_t i = 0; i < length; ++i)
        if (text[i] == u'\n' || text[i] == u'\r' || text[i] == 0x2028 || text[i] == 0x2029 ||
            text[i] == 0x0B || text[i] == 0x0C || text[i] == 0x85)
            return false;
    // The width without trailing whitespace.
    while (length > 0 && u_isUWhiteSpace(text[length - 1]))
        --length;
    XoGFontMetrics metrics;
    if (!XoGPlatformFontGetMetrics(font.handle, metrics)) return false;
    XoGTextLayout* layout = nullptr;
    if (!XoGTextLayoutCreate(font.handle, text, length * 2, false, layout)) return false;
    // The box is relative to the baseline's start: with ascent 12, descent 3 and width 40 it is
    // {0, -12, 40, 15}. Leading is not counted, and text that is all white space gives zero width
    // at full height.
    r_bounds = {0, -metrics.ascent, layout->width, metrics.ascent + metrics.descent};
    XoGTextLayoutDestroy(layout);
    return true;
}
