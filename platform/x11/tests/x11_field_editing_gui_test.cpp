// A field edited as a person does it, under an X server of the test's own: text typed with
// xdotool (UTF-8 included) goes in at the caret, the arrows, Shift-arrows, Home, End, Backspace,
// Delete and the word moves of Control-arrows edit and select it, a double click selects a word
// and a drag a range, and the caret shows in the window's pixels.
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include "platform/x11/tests/xvfb_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

class X11FieldEditingTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        // The project's fonts: each test runs in a process of its own, whose first font starts
        // the font platform.
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ObjectTreeFixture::SetUp();
        if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
        XoAutoRef<XoString> name;
        ASSERT_TRUE(XoStringCreateWithCString(server.name().c_str(), name.out()));
        screen = static_cast<XoX11Screen*>(XoX11ScreenOpen(name.get(), true));
        ASSERT_NE(screen, nullptr);
        saved_screen = Xoscreen;
        Xoscreen = screen;
        XoEventQueueInitialize();
        Xomodifierstate = 0;
        Xobuttonstate = 0;
        Xocurrenttool = kXoToolBrowse;
        stack = new XoStack();
        XoAutoRef<XoName> stack_name;
        ASSERT_TRUE(XoNameCreate(MakeNativeString("Editing").get(), stack_name.out()));
        stack->setNameValue(stack_name.get());
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(stack);
        XoRectangle rect{60, 60, 360, 160};
        stack->setRect(rect);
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
    void TearDown() override {
        XoEventQueueFinalize();
        if (stack != nullptr) {
            if (Xostacks != nullptr) Xostacks->remove(stack);
            delete stack;
        }
        XoRedrawUpdateScreen();
        for (XoObjectHandle* handle : {&Xomousestack, &Xodefaultstack, &Xoclickstack, &Xofocusedstack,
                                       &Xostaticdefaultstack, &Xomousecontrol})
            handle->clear();
        if (screen != nullptr) {
            Xoscreen = saved_screen;
            delete screen;
        }
        server.stop();
        ObjectTreeFixture::TearDown();
    }

    void run(const std::string& statements) {
        ASSERT_TRUE(stack->getCurrentCard()->doMessage(MakeNativeString(statements).get(), nullptr, true))
            << ParseErrors();
    }
    // The value of an expression, evaluated on the card.
    std::string evaluate(const std::string& expression) {
        ClearLog();
        run("global gLog\nput " + expression + " into gLog\n");
        return Log();
    }
    void settle() {
        XSync(server.display(), False);
        for (int i = 0; i < 5; i++)
            screen->waitFor(0.02, true, false);
    }
    bool pumpUntil(const std::function<bool()>& condition) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > until) return false;
            screen->waitFor(0.02, true, false);
        }
        return true;
    }
    // Runs xdotool (the window's id after "--window") and the engine until it has ended.
    void drive(const std::string& arguments) {
        pid_t running = server.spawn("xdotool " + arguments);
        ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); }));
        settle();
    }
    std::string window() const { return std::to_string(screen->getNativeWindow(stack)); }
    std::string at(int x, int y) const {
        return "mousemove --window " + window() + " " + std::to_string(x) + " " + std::to_string(y);
    }
    std::string text() { return evaluate("field \"F\""); }
    std::string selection() { return evaluate("the selectedChunk & \"/\" & the selectedText"); }

    XvfbSession server;
    XoX11Screen* screen = nullptr;
    XoDisplay* saved_screen = nullptr;
    XoStack* stack = nullptr;
    XoField* field = nullptr;
};

TEST_F(X11FieldEditingTest, TypedKeysEditTheTextAtTheCaret) {
    // The accented letters get keys of their own, so that xdotool need not remap one as it types.
    server.mapSpareKey(XK_eacute);
    server.mapSpareKey(XK_odiaeresis);
    drive(at(CharX(0), LineY(0)) + " click 1");
    ASSERT_TRUE(field->hasState(kXoObjectStateFocused));
    drive("type --delay 30 'h\xC3\xA9llo w\xC3\xB6rld'");
    EXPECT_EQ(text(), "h\xC3\xA9llo w\xC3\xB6rld");
    // Left twice, Backspace and Delete take the r before the caret and the l after it.
    drive("key --delay 30 Left Left BackSpace Delete");
    EXPECT_EQ(text(), "h\xC3\xA9llo w\xC3\xB6"
                      "d");
    drive("key --delay 30 Home");
    drive("type --delay 30 '>'");
    drive("key --delay 30 End");
    drive("type --delay 30 'z'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo w\xC3\xB6"
                      "dz");
    // Control-Left goes back a word; Shift-Right selects two characters, which typing replaces.
    drive("key --delay 30 ctrl+Left shift+Right shift+Right");
    EXPECT_EQ(selection(), "char 8 to 9 of field 1/w\xC3\xB6");
    drive("type --delay 30 'WO'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo WOdz");
    // Control-Backspace deletes the word before the caret; Return makes a paragraph.
    drive("key --delay 30 End ctrl+BackSpace Return");
    drive("type --delay 30 'next'");
    EXPECT_EQ(text(), ">h\xC3\xA9llo \nnext");
    // Undo (Control-Z) takes the typing back, with the word it replaced, in one step.
    drive("key --delay 30 ctrl+z");
    EXPECT_EQ(text(), ">h\xC3\xA9llo WOdz");
}

TEST_F(X11FieldEditingTest, ADoubleClickSelectsAWordAndADragARange) {
    run("put \"alpha beta gamma\" into field \"F\"");
    settle();
    drive(at(CharX(7), LineY(0)) + " click --repeat 2 --delay 80 1");
    EXPECT_EQ(selection(), "char 7 to 10 of field 1/beta");
    drive(at(CharX(2), LineY(0)) + " click 1");
    drive(at(CharX(1), LineY(0)) + " mousedown 1 sleep 0.1 " + at(CharX(4), LineY(0)) + " sleep 0.1 " +
          at(CharX(9), LineY(0)) + " sleep 0.1 mouseup 1");
    EXPECT_EQ(selection(), "char 2 to 9 of field 1/lpha bet");
    // Shift-click past the end extends the selection there.
    drive("keydown shift " + at(CharX(13), LineY(0)) + " click 1 keyup shift");
    EXPECT_EQ(selection(), "char 2 to 13 of field 1/lpha beta ga");
}

TEST_F(X11FieldEditingTest, TheCaretShowsInTheWindow) {
    run("put \"abc\" into field \"F\"");
    drive(at(CharX(3), LineY(0)) + " click 1");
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
