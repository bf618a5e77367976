// The engine's font files and font lists over the graphics layer's fonts.
#include "rendering/engine_fonts.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "graphics/font.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct FontFile {
    std::string path; // UTF-8, as handed to fontconfig
    XoStringRef name; // the path as given (retained)
    bool globally;
};

bool s_started = false;
std::vector<FontFile> s_files; // newest first

bool Utf8(XoStringRef string, std::string& r_text) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToWellFormedUTF8(string, bytes, count)) return false;
    r_text.assign(bytes, count);
    XoMemoryDeallocate(bytes);
    return true;
}

std::vector<FontFile>::iterator FindFile(const std::string& path) {
    return std::find_if(s_files.begin(), s_files.end(),
                        [&](const FontFile& file) { return file.path == path; });
}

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

bool XoFontsStartPlatform() {
    if (!s_started) s_started = XoGPlatformInitialize();
    return s_started;
}

bool XoFontUnloadFile(XoStringRef path) {
    std::string text;
    if (!Utf8(path, text)) return false;
    auto file = FindFile(text);
    if (file == s_files.end()) return true;
    if (!XoFontsStartPlatform() || !XoGFontRemovePrivateFontFile(text.c_str())) return false;
    XoValueRelease(file->name);
    s_files.erase(file);
    return true;
}

bool XoFontLoadFile(XoStringRef path, bool globally) {
    std::string text;
    if (!Utf8(path, text) || text.empty()) return false;
    auto file = FindFile(text);
    if (file != s_files.end()) {
        if (file->globally == globally) return true;
        if (!XoFontUnloadFile(path)) return false;
    }
    if (!XoFontsStartPlatform() || !XoGFontAddPrivateFontFile(text.c_str())) return false;
    s_files.insert(s_files.begin(), FontFile{text, XoValueRetainAs(path), globally});
    return true;
}

bool XoFontListLoadedFiles(XoProperListRef& r_list) {
    XoProperListRef list = nullptr;
    if (!XoProperListCreateMutable(list)) return false;
    for (const FontFile& file : s_files)
        if (!XoProperListPushElementOntoBack(list, file.name)) {
            XoValueRelease(list);
            return false;
        }
    r_list = list;
    return true;
}

void XoFontFinalize() {
    while (!s_files.empty())
        if (!XoFontUnloadFile(s_files.front().name)) {
            XoValueRelease(s_files.front().name);
            s_files.erase(s_files.begin());
        }
    if (s_started) XoGPlatformFinalize();
    s_started = false;
}

bool XoFontNamesList(XoStringRef& r_list) {
    std::vector<std::string> names;
    XoProperListRef families = nullptr;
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
    std::sort(names.begin(), names.end());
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
    XoGPlatformFontRelease(font);
    return charset;
}
