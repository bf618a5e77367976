// The font functions (fontNames, fontSizes, fontStyles, fontLanguage, measureText and
// measureUnicodeText), the fontFilesInUse property and start and stop using font file, over the
// engine's fonts.
#include "exec/library_graphics.h"
#include "exec/library_services.h"
#include "exec/stored_properties.h"

#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "rendering/engine_fonts.h"
#include "runtime/language_tables.h"
#include "script/interpreter/exec_context.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Answers questions about fonts, loads and unloads font files, and measures text in the font of an
// object. The list functions build a string first and pass it through Answer, which either hands
// it to the caller or puts the error status in the context. Starting and stopping a font file work
// on resolved paths and report a failed load or unload as text in the result, so the script itself
// goes on. Stopping depends on the engine's list of loaded files, the same list that
// fontFilesInUse joins into lines. Measuring makes a font for the one call and releases it once
// its numbers are read.
constexpr const char* kSpecialNames =
    "(Default)\n(Styled Text)\n(Menu)\n(Text)\n(Message)\n(Tooltip)\n(System)\n";

// The family part of a font argument: the text before its first comma.
bool FamilyOf(XoStringRef font, XoStringRef& r_family) {
    // "Arial,Bold" has its comma at index 5, so the range of 5 units from 0 gives "Arial". Both
    // paths fill r_family with a reference the caller has to release.
    uint32_t comma = 0;
    if (!XoStringFirstIndexOfChar(font, ',', 0, kXoStringOptionsExact, comma))
        return XoStringCopy(font, r_family);
    return XoStringCopySubstring(font, XoRange{0, comma}, r_family);
}

// The list is read only when `made` is true, so a caller can pass the null it started with after a
// failed step. On failure r_string stays as it was.
void Answer(XoExecContext& context, bool made, XoStringRef list, XoStringRef& r_string) {
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = list;
}

} // namespace

void XoTextEvalFontNames(XoExecContext& context, XoStringRef, XoStringRef& r_string) {
    XoAutoRef<XoString> special;
    XoAutoRef<XoString> names;
    XoStringRef joined = nullptr;
    // The two lists are joined without a separator; the line feed that ends kSpecialNames keeps
    // "(System)" and the first real font name on separate lines.
    bool made = XoStringCreateWithCString(kSpecialNames, special.out()) && XoFontNamesList(names.out()) &&
                XoStringCreateWithStrings(joined, special.get(), names.get());
    Answer(context, made, joined, r_string);
}

// The font argument has no name here because the sizes do not depend on it.
void XoTextEvalFontSizes(XoExecContext& context, XoStringRef, XoStringRef& r_string) {
    XoStringRef list = nullptr;
    bool made = XoFontSizesList(list);
    Answer(context, made, list, r_string);
}

void XoTextEvalFontStyles(XoExecContext& context, XoStringRef, uint32_t, XoStringRef& r_string) {
    XoStringRef list = nullptr;
    bool made = XoFontStylesList(list);
    Answer(context, made, list, r_string);
}

void XoTextEvalFontLanguage(XoExecContext& context, XoStringRef font, XoNameRef& r_name) {
    XoAutoRef<XoString> family;
    if (!FamilyOf(font, family.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // The language is derived from the character set of the family, not from the family's name.
    // The name found is measured with strlen at once, so it has to be a real C string for whatever
    // language comes out.
    const char* name = XoLanguageToName(XoLanguageFromCharset(XoFontCharsetOfFamily(family.get())));
    if (!XoNameCreateWithNativeChars(name, static_cast<uint32_t>(std::strlen(name)), r_name))
        context.status = kXoExecStatusError;
}

void XoTextExecStartUsingFont(XoExecContext& context, XoStringRef path, bool globally) {
    XoAutoRef<XoString> resolved;
    // The file is loaded under its resolved path; stopping the font later resolves its argument
    // too, so that both sides compare the same form.
    bool loaded = XoSystemResolvePath(path, resolved.out()) && XoFontLoadFile(resolved.get(), globally);
    if (!context.setResultCString(loaded ? "" : "can't load font file")) context.status = kXoExecStatusError;
}

void XoTextExecStopUsingFont(XoExecContext& context, XoStringRef path) {
    XoAutoRef<XoString> resolved;
    // A file that was never loaded cannot be stopped.
    XoProperListRef files = nullptr;
    // The list is filled only if the path resolved first, which is why its release sits inside the
    // block below.
    bool unloaded = XoSystemResolvePath(path, resolved.out()) && XoFontListLoadedFiles(files);
    if (unloaded) {
        bool known = false;
        // The comparison is exact, and the loop ends at the first match.
        for (uint32_t i = 0; i < XoProperListGetLength(files) && !known; ++i)
            known = XoStringIsEqualTo(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(files, i)),
                                      resolved.get(), kXoStringOptionsExact);
        XoValueRelease(files);
        // The list is already released here; `resolved` holds its own reference, so it can still
        // be used for the unloading.
        unloaded = known && XoFontUnloadFile(resolved.get());
    }
    if (!context.setResultCString(unloaded ? "" : "can't unload font file"))
        context.status = kXoExecStatusError;
}

void XoFontsGetFilesInUse(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    XoProperListRef files = nullptr;
    if (!XoFontListLoadedFiles(files)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoStringRef text = nullptr;
    // Starting from the empty string makes the answer for no loaded files an empty text and not a
    // null reference.
    bool made = XoStringCopy(kXoEmptyString, text);
    for (uint32_t i = 0; made && i < XoProperListGetLength(files); ++i) {
        XoStringRef joined = nullptr;
        auto path = static_cast<XoStringRef>(XoProperListFetchElementAtIndex(files, i));
        // The first path is copied alone so that no line feed leads the text: "a", "b", "c" grow
        // as "a", then "a\nb", then "a\nb\nc".
        made = i == 0 ? XoStringCopy(path, joined)
                      : XoStringCreateWithStringsAndSeparator(joined, '\n', text, path);
        XoValueRelease(text);
        text = joined;
    }
    // Released before the outcome is looked at, so that both exits below are covered.
    XoValueRelease(files);
    if (!made) {
        XoValueRelease(text);
        context.status = kXoExecStatusError;
        return;
    }
    r_value = text;
}

namespace {

// The text to measure: for measureUnicodeText the string's bytes read as UTF-16 (an odd last byte
// dropped).
bool MeasuredText(XoStringRef text, bool unicode, XoStringRef& r_text) {
    if (!unicode) return XoStringCopy(text, r_text);
    uint32_t length = 0;
    const char* bytes = XoStringGetNativeCharPtrAndLength(text, length);
    if (bytes == nullptr) return false;
    // Two bytes make one unit: 7 bytes give 3 units and the last byte is left out.
    std::vector<XoUnichar> units(length / 2);
    // Copied rather than read through a cast pointer, since a byte string need not be aligned for
    // 16-bit units. The units take the byte order of the machine.
    std::memcpy(units.data(), bytes, units.size() * 2);
    return XoStringCreateWithChars(units.data(), static_cast<uint32_t>(units.size()), r_text);
}

} // namespace

void XoTextEvalMeasureText(XoExecContext& context, XoObject* object, XoStringRef text, XoStringRef mode,
                           bool unicode, XoStringRef& r_string) {
    enum { kWidth, kSize, kBounds } form;
    // No mode at all means the width. An unknown mode fails before a font is made.
    if (mode == nullptr || XoStringIsEqualToCString(mode, "width", kXoStringOptionsCaseless))
        form = kWidth;
    else if (XoStringIsEqualToCString(mode, "size", kXoStringOptionsCaseless))
        form = kSize;
    else if (XoStringIsEqualToCString(mode, "bounds", kXoStringOptionsCaseless))
        form = kBounds;
    else {
        context.status = kXoExecStatusError;
        return;
    }
    XoNameRef family = nullptr;
    uint16_t size = 0, style = 0;
    object->getFontAttributes(family, size, style);
    XoAutoRef<XoString> measured;
    XoFont* font = nullptr;
    // The font is made last, so a failure in this chain leaves no font to release.
    if (!XoFontsStartPlatform() || !MeasuredText(text, unicode, measured.out()) ||
        !XoFontCreate(family, XoFontStyleFromTextStyle(style), size, font)) {
        context.status = kXoExecStatusError;
        return;
    }
    int32_t width = XoFontMeasureText(font, measured.get(), XoGAffineTransformMakeIdentity());
    auto ascent = static_cast<int32_t>(std::lround(XoFontGetAscent(font)));
    // The sum is rounded, not its parts: ascent 11.4 and descent 3.4 give ascent 11 and height 15.
    // The bounds then run from -11 to 4 around the baseline and span exactly that height.
    auto height = static_cast<int32_t>(std::lround(XoFontGetAscent(font) + XoFontGetDescent(font)));
    XoFontRelease(font);
    // Four 32-bit numbers of up to 11 characters, three commas and the end byte need 48 bytes.
    char buffer[64];
    if (form == kWidth)
        std::snprintf(buffer, sizeof buffer, "%d", width);
    else if (form == kSize)
        std::snprintf(buffer, sizeof buffer, "%d,%d", width, height);
    else
        std::snprintf(buffer, sizeof buffer, "%d,%d,%d,%d", 0, -ascent, width, height - ascent);
    if (!XoStringCreateWithCString(buffer, r_string)) context.status = kXoExecStatusError;
}
