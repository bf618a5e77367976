// A field edited as a person does it, under an X server of the test's own: text typed with
// xdotool (UTF-8 included) goes in at the caret, the arrows, Shift-arrows, Home, End, Backspace,
// Delete and the word moves of Control-arrows edit and select it, a double click selects a word
// and a drag a range, and the caret shows in the window's pixels.
#include "fields/field.h"
#include "rendering/redraw.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The field's text starts 10 pixels right of its left edge and its first line is 13 pixels
// high from 6 below its top (Liberation Mono at 10 pixels: 6 pixels a character).
constexpr int kFieldLeft = 20, kFieldTop = 20;
int CharX(int column) {
    return kFieldLeft + 10 + 6 * column;
}
int LineY(int line) {
    return kFieldTop + 12 + 13 * line;
}

class X11FieldEditingTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        // The project's fonts: each test runs in a process of its own, whose first font starts
        // the font platform.
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        X11GuiFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        Xocurrenttool = kXoToolBrowse;
        XoRectangle rect{60, 60, 360, 160};
        stack = makeStack("Editing", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        if (Xostacks != nullptr && !Xostacks->contains(stack)) Xostacks->add(stack);
        Xodefaultstack.assign(stack);
        run("create field \"F\"\nset the rect of it to \"20,20,320,120\"\n"
            "set the textFont of it to \"Liberation Mono\"\nset the textSize of it to 10\n");
        field = XoField::From(stack->getCurrentCard()->findByNumber(1, kXoObjectTypeField, 0));
        ASSERT_NE(field, nullptr);
        settle();
        server.run("xdotool windowfocus --sync " + window());
        settle();
    }

    void run(const std::string& statements) { X11GuiFixture::run(stack->getCurrentCard(), statements); }
    // The value of an expression, evaluated on the card.
    std::string evaluate(const std::string& expression) {
        ClearLog();
        run("global gLog\nput " + expression + " into gLog\n");
        return Log();
    }
    // Runs xdotool (the window's id after "--window") and the engine until it has ended.
    void xdotool(const std::string& arguments) {
        pid_t running = server.spawn("xdotool " + arguments);
        ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
        settle();
    }
    std::string window() const { return X11GuiFixture::window(stack); }
    std::string at(int x, int y) const {
        return "mousemove --window " + window() + " " + std::to_string(x) + " " + std::to_string(y);
    }
    std::string text() { return evaluate("field \"F\""); }
    std::string selection() { return evaluate("the selectedChunk & \"/\" & the selectedText"); }

    XoStack* stack = nullptr;
    XoField* field = nullptr;
};

TEST_F(X11FieldEditingTest, TypedKeysEditTheTextAtTheCaret) {
    // The accented letters get keys of their own, so that xdotool need not remap one as it types.
    server.mapSpareKey(XK_eacute);
    server.mapSpareKey(XK_odiaeresis);
    xdotool(at(CharX(0), LineY(0)) + " click 1");
    ASSERT_TRUE(field->hasState(kXoObjectStateFocused));
    xdotool("type --delay 30 'h\xC3\xA9llo w\xC3\xB6rld'");
    EXPECT_EQ(text(), "h\xC3\xA9llo w\xC3\xB6rld");
    // Left twice, Backspace and Delete take the r before the caret and the l after it.
    xdotool("key --delay 30 Left Left BackSpace Delete");
    EXPECT_EQ(text(), "h\xC3\xA9llo w\xC3\xB6"
                      "d");
    xdotool("key --delay 30 Home");
    xdotool("type --delay 30 '>'");
    xdotool("key --delay 30 End");
    xdotool("type --delay 30 'z'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo w\xC3\xB6"
                      "dz");
    // Control-Left goes back a word; Shift-Right selects two characters, which typing replaces.
    xdotool("key --delay 30 ctrl+Left shift+Right shift+Right");
    EXPECT_EQ(selection(), "char 8 to 9 of field 1/w\xC3\xB6");
    xdotool("type --delay 30 'WO'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo WOdz");
    // Control-Backspace deletes the word before the caret; Return makes a paragraph.
    xdotool("key --delay 30 End ctrl+BackSpace Return");
    xdotool("type --delay 30 'next'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo \nnext");
    // Undo (Control-Z) takes the typing back, with the word it replaced, in one step.
    xdotool("key --delay 30 ctrl+z");
    EXPECT_EQ(text(), ">h\xC3\xA9llo WOdz");
}

TEST_F(X11FieldEditingTest, ADoubleClickSelectsAWordAndADragARange) {
    run("put \"alpha beta gamma\" into field \"F\"");
    settle();
    xdotool(at(CharX(7), LineY(0)) + " click --repeat 2 --delay 80 1");
    EXPECT_EQ(selection(), "char 7 to 10 of field 1/beta");
    xdotool(at(CharX(2), LineY(0)) + " click 1");
    xdotool(at(CharX(1), LineY(0)) + " mousedown 1 sleep 0.1 " + at(CharX(4), LineY(0)) + " sleep 0.1 " +
            at(CharX(9), LineY(0)) + " sleep 0.1 mouseup 1");
    EXPECT_EQ(selection(), "char 2 to 9 of field 1/lpha bet");
    // Shift-click past the end extends the selection there.
    xdotool("keydown shift " + at(CharX(13), LineY(0)) + " click 1 keyup shift");
    EXPECT_EQ(selection(), "char 2 to 13 of field 1/lpha beta ga");
}

TEST_F(X11FieldEditingTest, TheCaretShowsInTheWindow) {
    run("put \"abc\" into field \"F\"");
    xdotool(at(CharX(3), LineY(0)) + " click 1");
    ASSERT_TRUE(Xocaretfield.refersTo(field));
    // The caret is drawn in its shown phase: a dark column after the third character.
    Xocaretvisible = true;
    XoRedrawDirtyStackAll(stack);
    XoRedrawUpdateScreen();
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_EQ(width, 360);
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_field_caret.png", pixels, width, height));
    XoParagraphRect caret = field->getCaretRectangle();
    int dark = 0;
    for (int y = caret.y; y < caret.y + caret.height; y++)
        dark += (pixels[size_t(y) * size_t(width) + size_t(caret.x)] & 0xFFFFFF) == 0;
    EXPECT_GE(dark, caret.height - 1);
}

} // namespace
