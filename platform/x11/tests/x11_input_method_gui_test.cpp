// Composed characters as a person types them into a field, under an X server of the test's own.
// Without an input method server (Xlib's own input method composes): a dead key and the Compose
// key each make one character, typed into the field as one key and undone with the typing
// around it, and a key the sequence does not know is dropped with its sequence; the same when
// the environment names an input method server that is not running. A composition from the
// input method shows in the window: the composed text at the caret, underlined.
#include "fields/field.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <X11/keysym.h>

namespace {

// The input method the environment names: none, or a server that does not run (the locale's
// own input method stands in for it).
class X11InputMethodTest : public X11GuiFixture, public testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        setenv("XMODIFIERS", GetParam(), 1);
        X11GuiFixture::SetUp();
        if (IsSkipped()) return;
        stack = makeStack("Composing", XoRectangle{60, 60, 300, 120});
        ASSERT_TRUE(stack->openRect(XoRectangle{60, 60, 300, 120}, 1, nullptr, 0, 0));
        if (Xostacks != nullptr && !Xostacks->contains(stack)) Xostacks->add(stack);
        Xodefaultstack.assign(stack);
        run(stack->getCurrentCard(), "create field \"F\"\nset the rect of it to \"20,20,280,80\"\n");
        setScript(stack->getCurrentCard(), "on keyDown k\n  global gLog\n  put \"key \" & k & \";\" after "
                                           "gLog\n  pass keyDown\nend keyDown\n");
        field = XoField::From(stack->getCurrentCard()->findByNumber(1, kXoObjectTypeField, 0));
        ASSERT_NE(field, nullptr);
        // Keys of their own for the dead keys and Compose, so that xdotool need not remap one
        // while it types.
        for (KeySym keysym : {KeySym(XK_dead_acute), KeySym(XK_dead_diaeresis), KeySym(XK_Multi_key)})
            server.mapSpareKey(keysym);
        settle();
        server.run("xdotool windowfocus --sync " + window(stack));
        settle();
        drive("xdotool mousemove --window " + window(stack) + " 40 30 click 1", "");
        ASSERT_TRUE(pumpUntil([&] { return field->hasState(kXoObjectStateFocused); }));
    }
    void TearDown() override {
        unsetenv("XMODIFIERS");
        X11GuiFixture::TearDown();
    }
    std::string evaluate(const std::string& expression) {
        ClearLog();
        run(stack->getCurrentCard(), "global gLog\nput " + expression + " into gLog\n");
        std::string value = Log();
        ClearLog();
        return value;
    }
    void keys(const std::string& keys, const std::string& until) {
        drive("xdotool key --delay 40 " + keys, until);
    }

    XoStack* stack = nullptr;
    XoField* field = nullptr;
};

TEST_P(X11InputMethodTest, DeadKeysAndComposeMakeOneCharacter) {
    ClearLog();
    keys("dead_acute e", "key \xC3\xA9;");
    EXPECT_EQ(Log(), "key \xC3\xA9;") << "the dead key itself sends nothing";
    ClearLog();
    keys("Multi_key apostrophe e", "key \xC3\xA9;");
    ClearLog();
    keys("dead_diaeresis u Multi_key quotedbl o Multi_key o e", "key \xC5\x93;");
    EXPECT_EQ(evaluate("field \"F\""), "\xC3\xA9\xC3\xA9\xC3\xBC\xC3\xB6\xC5\x93");
    // A sequence the table does not have ends without a character.
    ClearLog();
    keys("Multi_key x q z", "key z;");
    EXPECT_EQ(evaluate("field \"F\""), "\xC3\xA9\xC3\xA9\xC3\xBC\xC3\xB6\xC5\x93z");
    // The composed characters are typing like any other: one undo takes them all.
    keys("ctrl+z", "");
    EXPECT_EQ(evaluate("field \"F\""), "");
}

// The composed text stands at the caret with its underline along the line's bottom, which the
// text had not before.
TEST_P(X11InputMethodTest, ACompositionShowsUnderlinedInTheWindow) {
    run(stack->getCurrentCard(), "put \"ab\" into field \"F\"\nselect after char 1 of field \"F\"\n");
    settle();
    // The window's pixels, and how many are the display's grey (the composition's underline) along
    // the line's bottom row under the span from one caret rectangle to another: the row at or
    // just below the caret's bottom that has the most.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    auto underline = [&](const XoRectangle& from, const XoRectangle& to) {
        XoRedrawDirtyStackAll(stack);
        XoRedrawUpdateScreen();
        settle();
        pixels = server.capture(screen->getNativeWindow(stack), width, height);
        int most = 0;
        for (int y = from.y + from.height - 1; y < from.y + from.height + 3 && y < height; y++) {
            int grey = 0;
            for (int x = from.x; x < to.x; x++)
                grey += (pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF) == 0x808080;
            most = std::max(most, grey);
        }
        return most;
    };
    XoRectangle start, end;
    ASSERT_TRUE(field->compositionCaretRect(-1, start));
    const std::u16string composed = u"xyz";
    ASSERT_TRUE(XoEventQueuePostImeCompose(stack, true, 1, composed.data(), uint32_t(composed.size())));
    ASSERT_TRUE(pumpUntil([&] { return field->isComposing(); }));
    EXPECT_EQ(evaluate("field \"F\""), "axyzb");
    ASSERT_TRUE(field->compositionCaretRect(0, start));
    ASSERT_TRUE(field->compositionCaretRect(3, end));
    ASSERT_GT(end.x, start.x + 6);
    EXPECT_GE(underline(start, end), end.x - start.x - 1) << "the composed text is underlined";
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_field_composition.png", pixels, width, height));
    // Committed, the text stays without the underline.
    const std::u16string result = u"xyz";
    ASSERT_TRUE(XoEventQueuePostImeCompose(stack, false, 0, result.data(), uint32_t(result.size())));
    ASSERT_TRUE(pumpUntil([&] { return !field->isComposing(); }));
    Xocaretvisible = false;
    EXPECT_EQ(evaluate("field \"F\""), "axyzb");
    EXPECT_LT(underline(start, end), 2);
}

INSTANTIATE_TEST_SUITE_P(Modifiers, X11InputMethodTest, testing::Values("@im=none", "@im=absent"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "@im=none" ? "NoServer" : "MissingServer";
                         });

} // namespace
