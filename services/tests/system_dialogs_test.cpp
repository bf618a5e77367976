// The system dialogs' entry points around a presenter: what the presenter is asked to show and
// the reply built from its choice.
#include "services/system_dialogs.h"

#include "foundation/text/string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Present() copies the request here, so the checks can read it after the entry point has returned.
// Each call overwrites it.
XoFileDialogRequest s_seen;
// The choice and the confirm answer outlive a test, so a test that installs Present() sets the
// ones it depends on.
XoFileDialogChoice s_choice;
bool s_confirm = true;

bool Present(const XoFileDialogRequest& request, XoFileDialogChoice& r_choice) {
    s_seen = request;
    r_choice = s_choice;
    return s_confirm;
}

XoAutoRef<XoString> Make(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithCString(text, string.out()));
    return string;
}

std::string Text(XoStringRef string) {
    return string == nullptr ? "(none)" : XoStringGetCString(string);
}

struct PresenterScope {
    // The default initializer runs before the constructor body, so this holds the presenter found
    // on entry, and the destructor can put it back.
    XoFileDialogPresenter saved = XoFileDialogPresent;
    explicit PresenterScope(XoFileDialogPresenter presenter = Present) { XoFileDialogPresent = presenter; }
    ~PresenterScope() { XoFileDialogPresent = saved; }
};

TEST(SystemFileDialogs, ThreeChosenFilesComeBackOnThreeLinesWithTheChosenType) {
    PresenterScope scope;
    s_confirm = true;
    // The 2 counts the types from one: it picks the second, and so the result is "Pictures".
    s_choice = {{u"/tmp/a.txt", u"/tmp/b.txt", u"/tmp/c.png"}, 2};
    XoAutoRef<XoString> types[] = {Make("Text|txt"), Make("Pictures|png,jpg")};
    XoStringRef list[] = {types[0].get(), types[1].get()};
    // The strings made in the argument list live until the end of this full expression, so what
    // get() returns is good for the whole call.
    XoSystemDialogReply reply = XoWindowsAnswerFileWithTypes(Make("Title").get(), Make("Open").get(), list, 2,
                                                             nullptr, kXoFileDialogMultiple);
    EXPECT_EQ(Text(reply.reply.get()), "/tmp/a.txt\n/tmp/b.txt\n/tmp/c.png");
    EXPECT_EQ(Text(reply.result.get()), "Pictures");
    EXPECT_EQ(s_seen.prompt, u"Open");
    // The caller passes only the multiple option; giving a list of types adds the other flag.
    EXPECT_EQ(s_seen.options, kXoFileDialogMultiple | kXoFileDialogFromTypes);
    ASSERT_EQ(s_seen.filters.size(), 2u);
    // The part after the bar, png,jpg, becomes one wildcard pattern for each extension, joined by
    // semicolons.
    EXPECT_EQ(s_seen.filters[1].pattern, u"*.png;*.jpg");
}

TEST(SystemFileDialogs, CancelsAndMissingPresentersGiveCancel) {
    // Without a presenter, and with the engine's own where no screen shows windows.
    for (XoFileDialogPresenter presenter :
         {static_cast<XoFileDialogPresenter>(nullptr), XoFileDialogPresent}) {
        PresenterScope none_scope(presenter);
        XoSystemDialogReply none = XoWindowsAnswerFolder(nullptr, Make("Where?").get(), nullptr, 0);
        EXPECT_EQ(none.reply.get(), nullptr);
        EXPECT_EQ(Text(none.result.get()), "Cancel");
    }

    PresenterScope scope;
    // The false answer alone makes the cancel, whatever files s_choice still holds from before.
    s_confirm = false;
    XoSystemDialogReply cancelled = XoWindowsAskFile(nullptr, Make("Save").get(), nullptr, nullptr, 0);
    EXPECT_EQ(cancelled.reply.get(), nullptr);
    EXPECT_EQ(Text(cancelled.result.get()), "Cancel");
    EXPECT_EQ(s_seen.options, kXoFileDialogSave);
    ASSERT_EQ(s_seen.filters.size(), 1u);
    EXPECT_EQ(s_seen.filters[0].name, u"All Files (*.*)");
}

TEST(SystemFileDialogs, ASaveDialogStartsInTheFolderWithTheFileNameFilledIn) {
    PresenterScope scope;
    s_confirm = true;
    s_choice = {{u"/tmp/x.txt"}, 1};
    const char* folder = getenv("TMPDIR") != nullptr ? getenv("TMPDIR") : "/tmp";
    std::string path = std::string(folder) + "/notes.txt";
    XoSystemDialogReply saved =
        XoWindowsAskFile(nullptr, Make("Save").get(), nullptr, Make(path.c_str()).get(), 0);
    EXPECT_EQ(Text(saved.reply.get()), "/tmp/x.txt");
    EXPECT_EQ(saved.result.get(), nullptr);
    // The initial path is split: its last part fills in the name and the rest gives the folder.
    // The open dialog below gets the folder but an empty name.
    EXPECT_EQ(s_seen.start.file_name, u"notes.txt");
    EXPECT_FALSE(s_seen.start.folder.empty());
    XoSystemDialogReply opened =
        XoWindowsAnswerFile(nullptr, Make("Open").get(), nullptr, Make(path.c_str()).get(), 0);
    EXPECT_EQ(s_seen.start.file_name, u"");
    EXPECT_FALSE(s_seen.start.folder.empty());
}

} // namespace
