// The file dialogs' string work: filter strings from filter texts and type lists, their pairs,
// the chosen type's name and where a dialog starts.
#include "services/file_dialog_strings.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// The strings of a filter string written with "|" for each NUL, so a table can show them.
std::string Shown(const std::u16string& filter) {
    // The cast keeps one byte of each unit, so the texts shown here must stay ASCII.
    std::string shown;
    for (char16_t unit : filter)
        shown += unit == u'\0' ? '|' : static_cast<char>(unit);
    return shown;
}

// Each line gives a name and a pattern divided by a comma. A line without a comma serves as both,
// so "*.txt" becomes "*.txt|*.txt|". CR LF divides lines as LF does, leaving no CR in the pattern.
TEST(FileDialogFilters, FromFilterTexts) {
    struct Case {
        std::u16string filter;
        const char* expected;
    } cases[] = {
        {u"", "All Files (*.*)|*.*|"},
        {u"*.txt", "*.txt|*.txt|"},
        {u"Text,*.txt", "Text|*.txt|"},
        {u"Text,*.txt\nPictures,*.png;*.jpg", "Text|*.txt|Pictures|*.png;*.jpg|"},
        {u"Text,*.txt\r\nAll,*", "Text|*.txt|All|*|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(XoWindowsFilterFromString(c.filter)), c.expected) << Shown(c.filter);
}

// Each extension gains "*." and they are joined with semicolons: "txt,text" becomes
// "*.txt;*.text". A missing or empty extension list matches everything, and a third part is
// dropped. An empty type is skipped beside a real one; with nothing else, the default entry comes
// with one more NUL.
TEST(FileDialogFilters, FromTypeLists) {
    struct Case {
        std::vector<std::u16string> types;
        const char* expected;
    } cases[] = {
        {{u"Text|txt,text"}, "Text|*.txt;*.text|"},
        {{u"Text|txt", u"Pictures|png,jpg"}, "Text|*.txt|Pictures|*.png;*.jpg|"},
        {{u"Everything"}, "Everything|*.*|"},
        {{u"Everything|"}, "Everything|*.*|"},
        {{u"Text|txt|ignored"}, "Text|*.txt|"},
        {{u""}, "All Files|*.*||"},
        {{}, "All Files|*.*||"},
        {{u"", u"Text|txt"}, "Text|*.txt|"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shown(XoWindowsFilterFromTypes(c.types)), c.expected);
}

// Types count from 1, so with two pairs both 0 and 3 are out of range and give an empty name.
TEST(FileDialogFilters, PairsAndTheChosenTypesName) {
    std::u16string filter = XoWindowsFilterFromTypes({u"Text|txt", u"Pictures|png,jpg"});
    std::vector<XoFileDialogFilterPair> pairs = XoFileDialogFilterPairs(filter);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].name, u"Pictures");
    EXPECT_EQ(pairs[1].pattern, u"*.png;*.jpg");
    EXPECT_EQ(XoFileDialogTypeResult(filter, 2), u"Pictures");
    EXPECT_EQ(XoFileDialogTypeResult(filter, 1), u"Text");
    EXPECT_EQ(XoFileDialogTypeResult(filter, 3), u"");
    EXPECT_EQ(XoFileDialogTypeResult(filter, 0), u"");
    // A lone last name has no pattern.
    std::u16string lone = std::u16string(u"A") + u'\0' + u"*.a" + u'\0' + u"B" + u'\0' + u'\0';
    pairs = XoFileDialogFilterPairs(lone);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[1].name, u"B");
    EXPECT_EQ(pairs[1].pattern, u"");
}

// Stands for the disk's folders. Exists takes only a path, so the set lives outside the test,
// which must fill it before the first call. Matches are exact: "/home/ann/" is not found,
// "/home/ann" is.
std::set<std::u16string> s_folders;
bool Exists(const std::u16string& path) {
    return s_folders.count(path) != 0;
}

// A path that is itself a folder is kept whole, even when saving; otherwise "docs" would turn into
// a file name. Any other path is split at its last slash: the name survives only for a save, and
// the folder only if it exists. So "/home/bob/notes.txt" keeps its name but starts in no folder,
// while "/notes.txt" starts in "/".
TEST(FileDialogStarts, FromTheDefaultPath) {
    s_folders = {u"/home/ann", u"/home/ann/docs", u"/"};
    struct Case {
        std::u16string path;
        bool save;
        const char16_t* folder;
        const char16_t* file;
    } cases[] = {
        {u"", false, u"", u""},
        {u"/home/ann/docs", false, u"/home/ann/docs", u""},
        {u"/home/ann/docs", true, u"/home/ann/docs", u""},
        {u"/home/ann/docs/notes.txt", true, u"/home/ann/docs", u"notes.txt"},
        {u"/home/ann/docs/notes.txt", false, u"/home/ann/docs", u""},
        {u"/home/bob/notes.txt", true, u"", u"notes.txt"},
        {u"/home/bob/notes.txt", false, u"", u""},
        {u"notes.txt", true, u"", u"notes.txt"},
        {u"notes.txt", false, u"", u""},
        {u"/notes.txt", true, u"/", u"notes.txt"},
        {u"/home/ann/", true, u"/home/ann", u""},
    };
    for (const Case& c : cases) {
        XoFileDialogStart start = XoFileDialogStartFrom(c.path, c.save, Exists);
        // The message adds the mode because the same path stands in the table for both save and
        // open.
        EXPECT_EQ(start.folder, c.folder) << Shown(c.path) << (c.save ? " save" : " open");
        EXPECT_EQ(start.file_name, c.file) << Shown(c.path) << (c.save ? " save" : " open");
    }
}

} // namespace
