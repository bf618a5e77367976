// The status icon's menu text: tags after "|", depth by tabs into submenus, disabled items
// (a label starting with "(" but not "(("), separators, ids in line order, the path a pick
// reports, uneven depths, the nesting cap; and the fuzz target's seeds.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/x11/status_menu.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// The items as lines: depth in spaces, id, label, [tag], flags.
void Dump(const std::vector<XoMenuTextItem>& items, int level, std::string& r_out) {
    for (const XoMenuTextItem& item : items) {
        r_out += std::string(size_t(level) * 2, ' ') + std::to_string(item.id) + " " + item.label;
        if (!item.tag.empty()) r_out += " [" + item.tag + "]";
        if (item.disabled) r_out += " disabled";
        if (item.isSeparator()) r_out += " separator";
        r_out += "\n";
        Dump(item.children, level + 1, r_out);
    }
}

std::string Dump(const std::string& text) {
    std::string out;
    Dump(XoMenuFromText(text), 0, out);
    return out;
}

TEST(StatusMenu, LinesBecomeItemsNestedByTheirTabs) {
    EXPECT_EQ(
        Dump("Open|open\n(Off\n-\nMore\n\tDeep|deep_tag\n\t((Paren\nQuit"),
        "1 Open [open]\n2 (Off disabled\n3 - separator\n4 More\n  5 Deep [deep_tag]\n  6 ((Paren\n7 Quit\n");
    EXPECT_EQ(Dump(""), "") << "an empty text is an empty menu";
    EXPECT_EQ(Dump("a\n"), "1 a\n") << "a last line feed ends the last line";
    EXPECT_EQ(Dump("a|b|c\n(\n|t"), "1 a [b|c]\n2 ( disabled\n3  [t]\n") << "the tag runs to the line's end";
    // A line two tabs deeper is the first of its parent's submenu; the runs that follow at least
    // as deep as it stay there, a shallower one goes back up.
    EXPECT_EQ(Dump("a\n\t\tb\n\tc\nd"), "1 a\n  2 b\n3 c\n4 d\n");
    EXPECT_EQ(Dump("a\n\tb\n\t\tc\n\td\ne"), "1 a\n  2 b\n    3 c\n  4 d\n5 e\n");
}

TEST(StatusMenu, APickReportsTheTagsOrLabelsOnTheWayToTheItem) {
    auto items = XoMenuFromText("Open|open\nMore\n\tDeep|deep_tag\n\tPlain\n\t\tInner|in\nQuit");
    struct Case {
        int32_t id;
        const char* path;
    };
    for (const Case& c :
         {Case{1, "open"}, Case{3, "More|deep_tag"}, Case{5, "More|Plain|in"}, Case{6, "Quit"}}) {
        std::string path;
        EXPECT_TRUE(XoMenuItemPath(items, c.id, path)) << c.id;
        EXPECT_EQ(path, c.path) << c.id;
    }
    std::string path = "left over";
    EXPECT_FALSE(XoMenuItemPath(items, 99, path));
    EXPECT_EQ(path, "");
    ASSERT_NE(XoMenuFindItem(items, 4), nullptr);
    EXPECT_EQ(XoMenuFindItem(items, 4)->label, "Plain");
    EXPECT_EQ(XoMenuFindItem(items, 0), nullptr);
}

TEST(StatusMenu, NestingStopsAtItsCap) {
    std::string text;
    for (int i = 0; i < 100; i++)
        text += std::string(size_t(i), '\t') + "x\n";
    auto items = XoMenuFromText(text);
    int depth = 0;
    for (const std::vector<XoMenuTextItem>* level = &items; !level->empty(); level = &level->front().children)
        depth++;
    EXPECT_EQ(depth, 33) << "lines past 32 tabs are siblings at the deepest level";
    std::string path;
    EXPECT_TRUE(XoMenuItemPath(items, 100, path));
}

TEST(StatusMenu, SeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/status_menu_corpus", XoStatusMenuFuzzInput);
}

} // namespace
