// The status icon's menu, built from the engine's menu text: one item a line, its depth the
// number of leading tabs, a label starting with "(" (but not "((") disabled, "-" a separator,
// the text after the first "|" its tag; ids from 1 in line order. A line followed by deeper lines
// takes as its children the run of them that are at least as deep as the first (nesting stops
// at 32 tabs). Picking an item
// reports its path: the tag (else the label) of each item from the outermost to it, joined by
// "|".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct XoMenuTextItem {
    int32_t id = 0;
    uint32_t depth = 0;
    bool disabled = false;
    std::string label;
    std::string tag;
    std::vector<XoMenuTextItem> children;

    bool isSeparator() const { return label == "-"; }
    // What a pick of the item reports: its tag, else its label.
    const std::string& data() const { return tag.empty() ? label : tag; }
};

// The items of a menu text (UTF-8; empty for an empty text), nested.
std::vector<XoMenuTextItem> XoMenuFromText(const std::string& text);
// The item of an id among the items and their children, or null.
const XoMenuTextItem* XoMenuFindItem(const std::vector<XoMenuTextItem>& items, int32_t id);
// The path of the item with the id: false when no item has it (the path found so far stays).
bool XoMenuItemPath(const std::vector<XoMenuTextItem>& items, int32_t id, std::string& r_path);
