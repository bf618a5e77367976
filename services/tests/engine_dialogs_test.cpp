// The engine's file dialog as text: the request its stack reads from the dialogData and the
// reply it leaves there.
#include "services/engine_dialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The request is seven parts divided by single NULs: kind, title, prompt, folder, file name,
// filters and the multiple flag. Inside the filters part a tab divides name from pattern and a
// line feed divides one pair from the next.
TEST(EngineFileDialogText, TheRequestNamesTheKindAndCarriesEveryPart) {
    XoFileDialogRequest request;
    request.title = u"Export";
    request.prompt = u"Save the report as:";
    request.start = {u"/home/ann/Reports", u"march.txt"};
    request.filters = {{u"Text", u"*.txt;*.text"}, {u"All Files", u"*.*"}};
    request.options = kXoFileDialogSave;
    // Built by count, because a literal u"\0" added to a string ends at its first NUL and would
    // add nothing.
    std::u16string nul(1, u'\0');
    EXPECT_EQ(XoEngineFileDialogRequestText(request),
              u"save" + nul + u"Export" + nul + u"Save the report as:" + nul + u"/home/ann/Reports" + nul +
                  u"march.txt" + nul + u"Text\t*.txt;*.text\nAll Files\t*.*" + nul + u"false");
    struct Case {
        uint32_t options;
        std::u16string starts;
    };
    // The folder bit wins over the save bit when both are set, and multiple alone still opens.
    const Case cases[] = {{kXoFileDialogFolder, u"folder"},
                          {kXoFileDialogMultiple, u"open"},
                          {kXoFileDialogFolder | kXoFileDialogSave, u"folder"}};
    for (const Case& c : cases) {
        request.options = c.options;
        std::u16string text = XoEngineFileDialogRequestText(request);
        EXPECT_EQ(text.substr(0, text.find(u'\0')), c.starts);
        bool multiple = (c.options & kXoFileDialogMultiple) != 0;
        // The flag is whatever follows the last NUL.
        EXPECT_EQ(text.substr(text.rfind(u'\0') + 1), multiple ? u"true" : u"false");
    }
}

TEST(EngineFileDialogText, TheReplyGivesTheTypeAndThePathsOrCancels) {
    struct Case {
        std::u16string reply;
        bool chosen;
        uint32_t type;
        std::vector<std::u16string> paths;
    };
    // The first line is the type number and each later line a path. A number without a path, or a
    // first line that is no number, cancels. Type 0 is raised to 1, and a final line feed adds no
    // empty path.
    const Case cases[] = {
        {u"", false, 0, {}},
        {u"1", false, 0, {}},
        {u"2\n", false, 0, {}},
        {u"x\n/tmp/a", false, 0, {}},
        {u"1\n/tmp/a", true, 1, {u"/tmp/a"}},
        {u"0\n/tmp/a", true, 1, {u"/tmp/a"}},
        {u"3\n/tmp/a b\n/tmp/c\n", true, 3, {u"/tmp/a b", u"/tmp/c"}},
    };
    for (const Case& c : cases) {
        XoFileDialogChoice choice;
        EXPECT_EQ(XoEngineFileDialogReadReply(c.reply, choice), c.chosen);
        // A refused reply has its choice left unchecked, so the 0 and the empty list in those rows
        // are only fillers.
        if (!c.chosen) continue;
        EXPECT_EQ(choice.type, c.type);
        EXPECT_EQ(choice.paths, c.paths);
    }
}

} // namespace
