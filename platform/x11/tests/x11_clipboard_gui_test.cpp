// The system clipboard over the X server's CLIPBOARD selection, with xclip as the other
// program: text the engine copies is read by xclip, UTF-8 both ways; text xclip puts there is
// pasted into a field and read by scripts, with xclip's types as the raw keys; several
// megabytes travel incrementally both ways; another program taking the clipboard ends the
// engine's ownership, so its private data goes; a picture another program puts there is pasted
// as a new image, and a copied image offers its picture, with a bitmap beside it, to others.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "images/formats/image_bitmap.h"
#include "images/image_import.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "services/clipboard/clipboard.h"

#include <cstring>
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

    // A PNG of one opaque colour (0xAARRGGBB).
    static std::string SolidPng(uint32_t width, uint32_t height, uint32_t colour) {
        XoImageBitmap* bitmap = nullptr;
        EXPECT_TRUE(XoImageBitmapCreate(width, height, bitmap));
        XoImageBitmapFill(bitmap, colour);
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoImageBitmapToPNGData(bitmap, data.out()));
        XoImageBitmapDestroy(bitmap);
        return std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(data.get())),
                           XoDataGetLength(data.get()));
    }
    static uint32_t Little(const std::string& bytes, size_t at, int count) {
        uint32_t value = 0;
        for (int i = count - 1; i >= 0; i--)
            value = value << 8 | uint8_t(bytes[at + size_t(i)]);
        return value;
    }
    // What another program reads as the bitmap of a picture: a bitmap file with a version-5
    // header, 32 bits a pixel, rows from the last up; its first pixel (the picture's bottom left)
    // as 0xAARRGGBB, or 0 when it is not such a file of the size.
    static uint32_t BitmapCorner(const std::string& bmp, uint32_t width, uint32_t height) {
        size_t pixels = size_t(width) * height * 4;
        EXPECT_EQ(bmp.size(), 14 + 124 + pixels);
        if (bmp.size() != 14 + 124 + pixels || bmp.compare(0, 2, "BM") != 0) return 0;
        EXPECT_EQ(Little(bmp, 10, 4), 138u) << "the bits' offset";
        EXPECT_EQ(Little(bmp, 14, 4), 124u) << "the header's size";
        EXPECT_EQ(Little(bmp, 18, 4), width);
        EXPECT_EQ(Little(bmp, 22, 4), height);
        EXPECT_EQ(Little(bmp, 28, 2), 32u) << "bits a pixel";
        EXPECT_EQ(Little(bmp, 66, 4), 0xFF000000u) << "the alpha mask";
        return Little(bmp, 138, 4);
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

TEST_F(X11ClipboardTest, APictureAnotherProgramPutsThereIsPastedAsANewImage) {
    std::string png = SolidPng(40, 30, 0xFFC82828);
    xclipPuts(png, "image/png");
    EXPECT_EQ(script("the clipboard"), "image");
    // No field has the focus: the paste goes to the card.
    run(stack->getCurrentCard(),
        "global gLog\nfocus on nothing\npaste\nput word 1 of it & \"|\" & the result into gLog");
    EXPECT_EQ(LogText(), "image|");
    EXPECT_EQ(script("the number of images"), "1");
    // The picture's size, in the middle of the card.
    EXPECT_EQ(script("the rect of image 1"), "130,85,170,115");
    // Its bytes are those the other program gave.
    EXPECT_EQ(script("the length of the text of image 1"), std::to_string(png.size()));
    EXPECT_EQ(script("the text of image 1 is the fullClipboardData[\"png\"]"), "true");
    screen->paintStackWindow(stack, nullptr);
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_EQ(width, 300);
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_clipboard_pasted_picture.png", pixels, width, height));
    EXPECT_EQ(pixels[size_t(100) * width + 150], 0xC82828u) << "inside the pasted image";
    EXPECT_NE(pixels[size_t(60) * width + 150], 0xC82828u) << "above it";
}

TEST_F(X11ClipboardTest, ACopiedImageOffersItsPictureAndABitmapToOtherPrograms) {
    std::string png = SolidPng(40, 30, 0xFF2050D0);
    std::string path = folder + "/picture.png";
    std::ofstream(path, std::ios::binary) << png;
    run(stack->getCurrentCard(),
        "create image \"Pic\"\nput url (\"binfile:" + path + "\") into image \"Pic\"");
    // One image copied as an object: the objects, its own bytes and its bitmap.
    run(stack->getCurrentCard(), "copy image \"Pic\"");
    std::string targets = runWhilePumping("xclip -selection clipboard -o -t TARGETS");
    for (const char* target : {"com.daskel.moradine.objects/1", "image/png", "image/bmp"})
        EXPECT_NE(targets.find(target), std::string::npos) << target << " in " << targets;
    EXPECT_TRUE(runWhilePumping("xclip -selection clipboard -o -t image/png") == png);
    EXPECT_EQ(BitmapCorner(runWhilePumping("xclip -selection clipboard -o -t image/bmp"), 40, 30),
              0xFF2050D0u);
    // Selected and copied with the pointer tool: the same; two objects go as objects alone.
    run(stack->getCurrentCard(), "set the clipboardData[\"text\"] to \"x\"\nchoose pointer tool\n"
                                 "select image \"Pic\"\ncopy\nchoose browse tool");
    EXPECT_TRUE(runWhilePumping("xclip -selection clipboard -o -t image/png") == png);
    run(stack->getCurrentCard(), "create button \"B\"\ncopy image \"Pic\" and button \"B\"");
    targets = runWhilePumping("xclip -selection clipboard -o -t TARGETS");
    EXPECT_NE(targets.find("com.daskel.moradine.objects/1"), std::string::npos) << targets;
    EXPECT_EQ(targets.find("image/"), std::string::npos) << targets;
    // A picture a script puts there, in any format, brings its bitmap too.
    run(stack->getCurrentCard(),
        "export image \"Pic\" to tJpeg as JPEG\nset the clipboardData[\"image\"] to tJpeg");
    targets = runWhilePumping("xclip -selection clipboard -o -t TARGETS");
    EXPECT_NE(targets.find("image/jpeg"), std::string::npos) << targets;
    uint32_t corner = BitmapCorner(runWhilePumping("xclip -selection clipboard -o -t image/bmp"), 40, 30);
    EXPECT_EQ(corner >> 24, 0xFFu);
    EXPECT_NEAR(double((corner >> 16) & 0xFF), 0x20, 8);
    EXPECT_NEAR(double(corner & 0xFF), 0xD0, 8);
}

} // namespace
