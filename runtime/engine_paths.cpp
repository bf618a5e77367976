// The engine path normaliser and path utilities.
#include "runtime/engine_paths.h"

#include "foundation/text/string.h"
#include "foundation/values/value_record.h"

#include <string>
#include <vector>

namespace {

std::u16string UnitsOf(XoStringRef path) {
    std::u16string units(XoStringGetLength(path), u'\0');
    XoStringGetChars(path, {0, uint32_t(units.size())}, units.data());
    return units;
}

bool StringOf(const std::u16string& units, XoStringRef& r_string) {
    return XoStringCreateWithChars(units.data(), uint32_t(units.size()), r_string);
}

bool IsDrive(const std::u16string& component) {
    return component.size() == 2 && component[1] == u':';
}

// Whether normalising would give the text back as it is: no repeated separator (but the two
// of a network prefix), no "." or ".." level. Most paths a script names are of this kind.
bool IsNormal(const std::u16string& text) {
    size_t at = text.size() >= 2 && text[0] == u'/' && text[1] == u'/' ? 2
                : !text.empty() && text[0] == u'/'                     ? 1
                                                                       : 0;
    if (at < text.size() && text[at] == u'/') return false;
    while (at < text.size()) {
        size_t end = text.find(u'/', at);
        if (end == std::u16string::npos) end = text.size();
        size_t length = end - at;
        if (length == 0) return false;
        if (text[at] == u'.' && (length == 1 || (length == 2 && text[at + 1] == u'.'))) return false;
        // A separator at the very end is kept by the normaliser.
        if (end + 1 == text.size()) return true;
        at = end + 1;
    }
    return true;
}

} // namespace

bool XoPathNormalize(XoStringRef path, XoStringRef& r_normalized) {
    std::u16string text = UnitsOf(path);
    if (IsNormal(text)) return XoStringCopy(path, r_normalized);
    std::u16string prefix;
    size_t at = 0;
    if (text.size() >= 2 && text[0] == u'/' && text[1] == u'/') {
        prefix = u"//";
    } else if (!text.empty() && text[0] == u'/') {
        prefix = u"/";
    }
    while (at < text.size() && text[at] == u'/')
        at++;
    bool rooted = !prefix.empty();
    bool trailing = text.size() > at && text.back() == u'/';

    std::vector<std::u16string> kept;
    while (at < text.size()) {
        size_t end = text.find(u'/', at);
        if (end == std::u16string::npos) end = text.size();
        std::u16string component = text.substr(at, end - at);
        at = end + 1;
        if (component.empty() || component == u".") continue;
        if (component == u"..") {
            bool drive_only = kept.size() == 1 && IsDrive(kept[0]);
            if (!kept.empty() && kept.back() != u".." && !drive_only) {
                kept.pop_back();
                continue;
            }
            // Nothing lies above the root or a drive.
            if ((kept.empty() && rooted) || drive_only) continue;
        }
        kept.push_back(std::move(component));
    }

    std::u16string result = prefix;
    for (size_t i = 0; i < kept.size(); i++) {
        if (i > 0) result += u'/';
        result += kept[i];
    }
    if (trailing && !kept.empty()) result += u'/';
    return StringOf(result, r_normalized);
}

bool XoPathIsURL(XoStringRef path) {
    for (const char* scheme : {"http://", "https://", "ftp://"})
        if (XoStringBeginsWithCString(path, scheme, kXoStringOptionsCaseless)) return true;
    return false;
}

bool XoPathIsAbsolute(XoStringRef path) {
    uint32_t length = XoStringGetLength(path);
    if (length == 0) return false;
    return XoStringGetCharAtIndex(path, 0) == '/' || (length >= 2 && XoStringGetCharAtIndex(path, 1) == ':');
}

bool XoPathEndsWithSeparator(XoStringRef path) {
    uint32_t length = XoStringGetLength(path);
    if (length == 0) return false;
    if (XoStringGetCharAtIndex(path, length - 1) == '/') return true;
    return length == 2 && XoStringGetCharAtIndex(path, 1) == ':';
}

bool XoPathJoin(XoStringRef folder, XoStringRef name, XoStringRef& r_path) {
    if (XoStringIsEmpty(name)) return XoStringCopy(folder, r_path);
    if (XoStringIsEmpty(folder)) return XoStringCopy(name, r_path);
    uint32_t length = XoStringGetLength(name);
    uint32_t slashes = 0;
    while (slashes < length && XoStringGetCharAtIndex(name, slashes) == '/')
        slashes++;
    uint32_t from = slashes;
    bool separated = XoPathEndsWithSeparator(folder);
    XoAutoRef<XoString> joined;
    if (!XoStringMutableCopy(folder, joined.out())) return false;
    if (!separated) {
        if (slashes > 0)
            from = slashes - 1;
        else if (!XoStringAppendChar(joined.get(), '/'))
            return false;
    }
    if (!XoStringAppendSubstring(joined.get(), name, {from, length - from})) return false;
    return XoStringCopy(joined.get(), r_path);
}
