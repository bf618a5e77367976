// The status icon's menu text (status_menu.h).
#include "platform/x11/status_menu.h"

#include <cstddef>

namespace {

// Deeper lines than this nest no further (a hostile text cannot nest without end).
constexpr size_t kMaxDepth = 32;

// Only the first bar splits the line, so a tag may itself hold bars: a tab followed by "(Cut|a|b"
// gives depth 1, label "(Cut", tag "a|b" and disabled. All leading tabs leave the label, even
// those past the depth limit.
XoMenuTextItem ParseLine(const std::string& line, int32_t id) {
    XoMenuTextItem item;
    item.id = id;
    size_t bar = line.find('|');
    std::string text = line.substr(0, bar);
    if (bar != std::string::npos) item.tag = line.substr(bar + 1);
    size_t tabs = 0;
    while (tabs < text.size() && text[tabs] == '\t')
        tabs++;
    item.depth = uint32_t(tabs < kMaxDepth ? tabs : kMaxDepth);
    item.label = text.substr(tabs);
    item.disabled =
        item.label.size() >= 1 && item.label[0] == '(' && (item.label.size() < 2 || item.label[1] != '(');
    return item;
}

// Nests the flat run [first, end): each item followed by deeper items takes the run of them at
// least as deep as the first of them as its children.
std::vector<XoMenuTextItem> Nest(std::vector<XoMenuTextItem>& flat, size_t first, size_t end) {
    // Each item is moved out of the flat list once, in line order. Depths 0, 2, 1 give two top
    // items: the first takes the 2 as its child, and the 1 ends that run because it is shallower
    // than the run's first line, so it becomes a sibling of the 0.
    std::vector<XoMenuTextItem> out;
    size_t i = first;
    while (i < end) {
        XoMenuTextItem item = std::move(flat[i]);
        size_t next = i + 1;
        if (next < end && flat[next].depth > item.depth) {
            uint32_t depth = flat[next].depth;
            size_t stop = next;
            while (stop < end && flat[stop].depth >= depth)
                stop++;
            item.children = Nest(flat, next, stop);
            next = stop;
        }
        out.push_back(std::move(item));
        i = next;
    }
    return out;
}

// Appends while descending and cuts back to the old length when a branch does not hold the id, so
// a miss leaves r_path as it came.
bool PathOf(const std::vector<XoMenuTextItem>& items, int32_t id, std::string& r_path) {
    for (const XoMenuTextItem& item : items) {
        if (item.id == id) {
            r_path += item.data();
            return true;
        }
        if (item.children.empty()) continue;
        size_t kept = r_path.size();
        r_path += item.data();
        r_path += '|';
        if (PathOf(item.children, id, r_path)) return true;
        r_path.resize(kept);
    }
    return false;
}

} // namespace

std::vector<XoMenuTextItem> XoMenuFromText(const std::string& text) {
    std::vector<XoMenuTextItem> flat;
    size_t start = 0;
    int32_t id = 1;
    // A blank line still uses up an id and becomes an item with an empty label; a newline at the
    // very end adds none.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        flat.push_back(ParseLine(text.substr(start, end - start), id++));
        start = end + 1;
    }
    return Nest(flat, 0, flat.size());
}

const XoMenuTextItem* XoMenuFindItem(const std::vector<XoMenuTextItem>& items, int32_t id) {
    for (const XoMenuTextItem& item : items) {
        if (item.id == id) return &item;
        if (const XoMenuTextItem* found = XoMenuFindItem(item.children, id)) return found;
    }
    return nullptr;
}

// An item "Open" tagged "o" under an untagged "File" gives "File|o".
bool XoMenuItemPath(const std::vector<XoMenuTextItem>& items, int32_t id, std::string& r_path) {
    r_path.clear();
    return PathOf(items, id, r_path);
}
