// Filter strings, their pairs and the start of a file dialog, as plain string work.
#include "services/file_dialog_strings.h"

namespace {

// Builds filter strings whose names and patterns are parted by NUL characters, and reads them back
// as pairs. Both builders write the form that XoFileDialogFilterPairs walks, and
// XoFileDialogTypeResult looks a choice up in the pairs from that walk. The start of a dialog is
// worked out separately from a path, with folder_exists as the only outside knowledge. No state is
// kept between calls.
constexpr char16_t kNul = u'\0';

// The parts of the text between the separator (an empty text has one empty part).
std::vector<std::u16string> Split(const std::u16string& text, char16_t separator) {
    std::vector<std::u16string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        if (end == std::u16string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

bool IsSeparator(char16_t unit) {
    return unit == u'\n' || unit == u',';
}

} // namespace

std::u16string XoWindowsFilterFromString(const std::u16string& filter) {
    if (filter.empty()) return std::u16string(u"All Files (*.*)") + kNul + u"*.*" + kNul;
    // A return before a line end goes with it: a text from another system separates as well.
    std::u16string result;
    for (size_t i = 0; i < filter.size(); i++)
        if (!(filter[i] == u'\r' && i + 1 < filter.size() && filter[i + 1] == u'\n')) result += filter[i];
    bool separated = false;
    for (char16_t unit : result)
        separated = separated || IsSeparator(unit);
    // A text without separators serves as both name and pattern: "*.txt" becomes "*.txt", NUL,
    // "*.txt", and the next step closes it with a NUL.
    if (!separated) result += kNul + std::u16string(result);
    result += kNul;
    for (char16_t& unit : result)
        if (IsSeparator(unit)) unit = kNul;
    return result;
}

std::u16string XoWindowsFilterFromTypes(const std::vector<std::u16string>& types) {
    std::u16string result;
    bool first = true;
    for (const std::u16string& type : types) {
        std::vector<std::u16string> parts = Split(type, u'|');
        if (parts.size() == 1 && parts[0].empty()) continue;
        // The NUL goes before each entry but the first, so `first` still being true after the loop
        // means that no type gave an entry.
        if (!first) result += kNul;
        first = false;
        result += parts[0];
        std::vector<std::u16string> extensions;
        if (parts.size() > 1) extensions = Split(parts[1], u',');
        if (extensions.empty() || (extensions.size() == 1 && extensions[0].empty())) {
            result += kNul;
            result += u"*.*";
            continue;
        }
        result += kNul;
        for (size_t i = 0; i < extensions.size(); i++) {
            // "Images|png,jpg" gives the name "Images" and the single pattern string
            // "*.png;*.jpg".
            if (i > 0) result += u';';
            result += u"*.";
            result += extensions[i];
        }
    }
    if (first) return std::u16string(u"All Files") + kNul + u"*.*" + kNul + kNul;
    result += kNul;
    return result;
}

std::vector<XoFileDialogFilterPair> XoFileDialogFilterPairs(const std::u16string& filter) {
    std::vector<std::u16string> strings;
    size_t start = 0;
    // A NUL where a string would begin ends the list, so an empty name or pattern hides whatever
    // follows it.
    while (start < filter.size() && filter[start] != kNul) {
        size_t end = filter.find(kNul, start);
        if (end == std::u16string::npos) end = filter.size();
        strings.push_back(filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<XoFileDialogFilterPair> pairs;
    for (size_t i = 0; i < strings.size(); i += 2)
        pairs.push_back({strings[i], i + 1 < strings.size() ? strings[i + 1] : std::u16string()});
    return pairs;
}

std::u16string XoFileDialogTypeResult(const std::u16string& filter, uint32_t index) {
    // Zero passes the size test below, and index - 1 would then wrap round to the largest
    // uint32_t.
    if (index == 0) return {};
    std::vector<XoFileDialogFilterPair> pairs = XoFileDialogFilterPairs(filter);
    return index <= pairs.size() ? pairs[index - 1].name : std::u16string();
}

XoFileDialogStart XoFileDialogStartFrom(const std::u16string& path, bool save,
                                        bool (*folder_exists)(const std::u16string& path)) {
    XoFileDialogStart start;
    if (path.empty()) return start;
    // Tested before the path is split, so that an existing folder's last part is not taken for a
    // file name.
    if (folder_exists(path)) {
        start.folder = path;
        return start;
    }
    size_t slash = path.rfind(u'/');
    if (slash == std::u16string::npos) {
        if (save) start.file_name = path;
        return start;
    }
    // For "/note.txt" the part before the slash is empty, which would mean no folder, so the root
    // is named outright.
    std::u16string folder = slash == 0 ? std::u16string(u"/") : path.substr(0, slash);
    if (save) start.file_name = path.substr(slash + 1);
    // The file name is kept even when its folder is missing: saving to "/gone/a.txt" offers
    // "a.txt" with no folder.
    if (folder_exists(folder)) start.folder = folder;
    return start;
}
