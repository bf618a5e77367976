// The system clipboard over the X server's CLIPBOARD selection, with xclip as the other
// program: text the engine copies is read by xclip, UTF-8 both ways; text xclip puts there is
// pasted into a field and read by scripts, with xclip's types as the raw keys; several
// megabytes travel incrementally both ways; another program taking the clipboard ends the
// engine's ownership, so its private data goes.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "services/clipboard/clipboard.h"

#include <fstream>
#include <sstream>

namespace {

class X11ClipboardTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        // The project's fonts: each test runs in a process of its own.
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        X11GuiFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        if (server.run("command -v xclip").empty()) GTEST_SKIP() << "xclip is not installed";
        ASSERT_TRUE(XoClipboardsCreate());
        folder = MakeFolder();
        Xocurrenttool = kXoToolBrowse;
        XoRectangle rect{100, 100, 300, 200};
        stack = makeStack("Clip", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        if (Xostacks != nullptr && !Xostacks->contains(stack)) Xostacks->add(stack);
        Xodefaultstack.assign(stack);
        run(stack->getCurrentCard(), "create field \"F\"\nset the rect of it to \"10,10,290,190\"");
    }
    void TearDown() override {
        // The engine's data leaves the clipboard with the test: nothing of it is offered to the
        // next test's server.
        if (Xoclipboard != nullptr) Xoclipboard->clear();
        if (!folder.empty()) std::system(("rm -rf '" + folder + "'").c_str());
        X11GuiFixture::TearDown();
    }
    static std::string MakeFolder() {
        char pattern[] = "/tmp/tarvish-clipboard-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made != nullptr ? made : "";
    }
    // Runs a command line, the engine answering the X server meanwhile, and gives back what it
    // wrote on its standard output.
    std::string runWhilePumping(const std::string& command) {
        std::string out = folder + "/out";
        pid_t running = server.spawn(command + " > '" + out + "'");
        EXPECT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }, 20));
        return ReadFile(out);
    }
    // Puts the bytes on the clipboard with xclip (which stays to serve them until another
    // program takes the clipboard) and waits until it owns it.
    void xclipPuts(const std::string& bytes, const char* type = nullptr) {
        std::string in = folder + "/in";
        std::ofstream(in, std::ios::binary) << bytes;
        std::string command = "xclip -selection clipboard -i";
        if (type != nullptr) command += std::string(" -t '") + type + "'";
        Atom clipboard = XInternAtom(server.display(), "CLIPBOARD", False);
        Window before = XGetSelectionOwner(server.display(), clipboard);
        runWhilePumping(command + " < '" + in + "'");
        ASSERT_TRUE(pumpUntil([&] {
            Window now = XGetSelectionOwner(server.display(), clipboard);
            return now != None && now != before;
        }));
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    std::string script(const std::string& expression) {
        run(stack->getCurrentCard(), "global gLog\nput " + expression + " into gLog");
        return LogText();
    }
    // The log as UTF-8 (characters beyond the first plane as one sequence each).
    static std::string LogText() {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME("gLog"))->getValue(), text.out()));
        char* bytes = nullptr;
        uint32_t count = 0;
        EXPECT_TRUE(XoStringConvertToWellFormedUTF8(text.get(), bytes, count));
        std::string out(bytes, count);
        XoMemoryDeleteArray(bytes);
        return out;
    }

    std::string folder;
    XoStack* stack = nullptr;
};

TEST_F(X11ClipboardTest, TextTheEngineCopiesIsReadByAnotherProgram) {
    run(stack->getCurrentCard(), "put \"h\" & numToCodepoint(233) & \"llo \" & numToCodepoint(8364) & "
                                 "numToCodepoint(128512) into field \"F\"\n"
                                 "select char 1 to 7 of field \"F\"\ncopy");
    EXPECT_TRUE(Xoclipboard->isOwned());
    EXPECT_EQ(runWhilePumping("xclip -selection clipboard -o -t UTF8_STRING"), "h\xC3\xA9llo \xE2\x82\xAC");
    EXPECT_EQ(runWhilePumping("xclip -selection clipboard -o -t text/plain\\;charset=utf-8"),
              "h\xC3\xA9llo \xE2\x82\xAC");
    // Latin-1 text stands for what has a Latin-1 form.
    EXPECT_EQ(runWhilePumping("xclip -selection clipboard -o -t STRING"), "h\xE9llo ?");
    std::string targets = runWhilePumping("xclip -selection clipboard -o -t TARGETS");
    for (const char* target : {"TARGETS", "UTF8_STRING", "STRING", "text/plain;charset=utf-8",
                               "com.daskel.moradine.text/styled/1"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    EXPECT_EQ(runWhilePumping("xclip -selection clipboard -o -t image/png"), "");
}

TEST_F(X11ClipboardTest, TextAnotherProgramPutsThereIsPastedIntoAField) {
    xclipPuts("w\xC3\xB6rld\nline \xF0\x9F\x98\x80");
    EXPECT_EQ(script("the clipboard"), "text");
    EXPECT_EQ(script("the clipboardData[\"text\"]"), "w\xC3\xB6rld\nline \xF0\x9F\x98\x80");
    run(stack->getCurrentCard(), "put \"<>\" into field \"F\"\nselect after char 1 of field \"F\"\npaste");
    EXPECT_EQ(script("field \"F\""), "<w\xC3\xB6rld\nline \xF0\x9F\x98\x80>");
    // xclip's own types are the raw keys; the engine's formats are not among them.
    run(stack->getCurrentCard(), "lock clipboard");
    std::string keys = script("the keys of the rawClipboardData");
    run(stack->getCurrentCard(), "unlock clipboard");
    EXPECT_NE(keys.find("UTF8_STRING"), std::string::npos) << keys;
    EXPECT_EQ(keys.find("com.daskel"), std::string::npos) << keys;
    // Raw data may not be set over another program's data.
    run(stack->getCurrentCard(), "global gLog\nlock clipboard\ntry\nset the rawClipboardData[\"x\"] to 1\n"
                                 "catch tError\nput item 1 of tError into gLog\nend try\nunlock clipboard");
    EXPECT_EQ(LogText(), "878");
}

TEST_F(X11ClipboardTest, AnotherProgramTakingTheClipboardEndsTheEnginesOwnership) {
    run(stack->getCurrentCard(), "set the clipboardData[\"private\"] to \"secret\"");
    EXPECT_EQ(script("the clipboard"), "private");
    EXPECT_TRUE(Xoclipboard->isOwned());
    xclipPuts("theirs");
    EXPECT_EQ(script("the clipboard"), "text");
    EXPECT_EQ(script("the clipboardData[\"text\"]"), "theirs");
    // The engine copies again: xclip has lost the clipboard and ends.
    run(stack->getCurrentCard(), "set the clipboardData[\"text\"] to \"ours\"");
    EXPECT_EQ(runWhilePumping("xclip -selection clipboard -o"), "ours");
}

TEST_F(X11ClipboardTest, SeveralMegabytesTravelIncrementallyBothWays) {
    std::string big;
    for (int i = 0; big.size() < 5u << 20; i++)
        big += "line " + std::to_string(i) + " \xC3\xA9t\xC3\xA9\n";
    big.pop_back();
    std::string path = folder + "/big";
    std::ofstream(path, std::ios::binary) << big;
    // In: xclip serves it in pieces.
    xclipPuts(big);
    run(stack->getCurrentCard(), "global gLog\nput the clipboardData[\"text\"] into gLog");
    std::string read = LogText();
    EXPECT_EQ(read.size(), big.size());
    EXPECT_TRUE(read == big);
    // Out: the engine serves it in pieces.
    run(stack->getCurrentCard(), "global gLog\nset the clipboardData[\"text\"] to gLog");
    std::string out = runWhilePumping("xclip -selection clipboard -o");
    EXPECT_EQ(out.size(), big.size());
    EXPECT_TRUE(out == big);
}

TEST_F(X11ClipboardTest, FilesAndImagesOfAnotherProgramKeepTheirTypes) {
    xclipPuts("file:///tmp/a%20b\r\nfile:///tmp/c\r\n", "text/uri-list");
    EXPECT_EQ(script("the clipboard"), "files");
    EXPECT_EQ(script("the clipboardData[\"files\"]"), "/tmp/a b\n/tmp/c");
    std::string png("\x89PNG\r\n\x1a\nnot really", 18);
    xclipPuts(png, "image/png");
    EXPECT_EQ(script("the clipboard"), "image");
    EXPECT_EQ(script("the length of the clipboardData[\"image\"]"), "18");
}

} // namespace
