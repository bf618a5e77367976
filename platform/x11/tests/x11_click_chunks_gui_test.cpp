// The click and mouse chunk functions of fields in a window under an X server of the test's
// own: "click at" a word of a field and the click functions name the character, the word, its
// chunk and its line; past a line's end and below the last line they are empty; the clickChunk
// and clickLine are containers that take a put and a set of text properties; a click elsewhere
// leaves no click field (error 92 for the containers); the mouse functions follow the pointer;
// and a person's click (xdotool) on a word of a locked field runs a mouseUp handler that reads
// the clickChunk and the clickText. The field is in Liberation Mono at 10 pixels at 20,20: its
// text starts at x 28 (6 pixels a character), its lines are 13 high from y 24.
#include "fields/field.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "rendering/engine_fonts.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <cstdlib>
#include <string>

namespace {

// The middle of character n (0-based) of line l (1-based) of the field.
int CharX(int n) {
    return 28 + 6 * n + 3;
}
int LineY(int l) {
    return 24 + 13 * (l - 1) + 6;
}
std::string At(int x, int y) {
    return std::to_string(x) + "," + std::to_string(y);
}

class ClickChunksTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        X11GuiFixture::SetUp();
        if (screen == nullptr) return;
        Xocurrenttool = kXoToolBrowse;
        Xoclickfield.clear();
        XoRectangle rect{60, 60, 360, 200};
        stack = makeStack("Clicks", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        run(stack, "create field \"F\"\nset the rect of it to \"20,20,260,100\"\n"
                   "set the textFont of it to \"Liberation Mono\"\nset the textSize of it to 10\n"
                   "set the text of it to \"one two three\" & cr & \"four five\" & cr & \"six\"\n"
                   "create button \"B\"\nset the rect of it to \"280,20,340,50\"\n");
        settle();
    }
    void forgetHandles() override {
        Xofocusfield.clear();
        Xopressfield.clear();
        Xoclickfield.clear();
    }
    static void TearDownTestSuite() { XoFontFinalize(); }

    // The value of the expression, or "error N" with the number of the error it raised.
    std::string evaluate(const std::string& expression) {
        run(stack, "global gLog\ntry\n  put " + expression +
                       " into gLog\ncatch e\n  put \"error\" && item 1 of line 1 of e into gLog\nend try\n");
        return Log();
    }
    // What the statements raised ("error N"), or empty.
    std::string failure(const std::string& statements) {
        run(stack, "global gLog\nput empty into gLog\ntry\n" + statements +
                       "\ncatch e\n  put \"error\" && item 1 of line 1 of e into gLog\nend try\n");
        return Log();
    }
    void clickAt(int x, int y) { run(stack, "click at " + At(x, y)); }
    std::string clicked() {
        return evaluate("the clickChar & \"|\" & the clickText & \"|\" & the clickCharChunk & \"|\" & "
                        "the clickChunk & \"|\" & the clickLine & \"|\" & the clickField");
    }

    XoStack* stack = nullptr;
};

TEST_F(ClickChunksTest, TheClickFunctionsNameWhatLiesUnderTheClick) {
    clickAt(CharX(5), LineY(1));
    EXPECT_EQ(clicked(), "w|two|char 6 to 6 of field 1|char 5 to 7 of field 1|line 1 of field 1|field 1");
    EXPECT_EQ(evaluate("the clickLoc"), At(CharX(5), LineY(1)));
    clickAt(CharX(6), LineY(2));
    EXPECT_EQ(clicked(),
              "i|five|char 21 to 21 of field 1|char 20 to 23 of field 1|line 2 of field 1|field 1");
    // A space is a character but no word.
    clickAt(CharX(3), LineY(1));
    EXPECT_EQ(clicked(), " ||char 4 to 4 of field 1||line 1 of field 1|field 1");
    // Past the end of "six" only the line is there; below the last line nothing is.
    clickAt(CharX(10), LineY(3));
    EXPECT_EQ(clicked(), "||||line 3 of field 1|field 1");
    clickAt(CharX(1), 90);
    EXPECT_EQ(clicked(), "|||||field 1");
    // A click on the button leaves no click field.
    clickAt(300, 30);
    EXPECT_EQ(clicked(), "|||||");
}

TEST_F(ClickChunksTest, TheClickChunkAndLineAreContainersOfTheFieldsText) {
    EXPECT_EQ(failure("put \"x\" into the clickChunk"), "error 92") << "no click yet";
    EXPECT_EQ(failure("set the textStyle of the clickChunk to \"bold\""), "error 92");
    clickAt(CharX(9), LineY(1));
    EXPECT_EQ(failure("set the textStyle of the clickChunk to \"bold\""), "");
    EXPECT_EQ(evaluate("the textStyle of word 3 of field 1 & \"|\" & the textStyle of word 2 of field 1"),
              "bold|");
    EXPECT_EQ(failure("put \"THREE\" into the clickChunk"), "");
    EXPECT_EQ(evaluate("line 1 of field 1 & \"|\" & the textStyle of word 3 of field 1"),
              "one two THREE|bold");
    // The clickLine reaches the paragraph's rows first, and a put replaces the line.
    EXPECT_EQ(failure("set the textAlign of the clickLine to \"center\""), "");
    EXPECT_EQ(evaluate("the textAlign of line 1 of field 1"), "center");
    clickAt(CharX(1), LineY(3));
    EXPECT_EQ(failure("put \"seven\" into the clickLine"), "");
    EXPECT_EQ(evaluate("line 3 of field 1 & \"|\" & the number of lines of field 1"), "seven|3");
    EXPECT_EQ(failure("put \"S\" into char 1 of the clickLine"), "");
    EXPECT_EQ(evaluate("line 3 of field 1"), "Seven");
    clickAt(300, 30);
    EXPECT_EQ(failure("put \"x\" into the clickText"), "error 92") << "the last click was on the button";
}

TEST_F(ClickChunksTest, TheMouseFunctionsNameWhatLiesUnderThePointer) {
    EXPECT_EQ(evaluate("the mouseChunk"), "");
    EXPECT_EQ(failure("set the textStyle of the mouseChunk to \"bold\""), "error 92") << "no mouse control";
    server.run("xdotool mousemove --window " + window(stack) + " " + std::to_string(CharX(1)) + " " +
               std::to_string(LineY(2)));
    ASSERT_TRUE(pumpUntil([&] { return XoField::From(Xomousecontrol.get()) != nullptr; }));
    EXPECT_EQ(evaluate("the mouseChar & \"|\" & the mouseText & \"|\" & the mouseCharChunk & \"|\" & "
                       "the mouseChunk & \"|\" & the mouseLine"),
              "o|four|char 16 to 16 of field 1|char 15 to 18 of field 1|line 2 of field 1");
    EXPECT_EQ(failure("set the textColor of the mouseChunk to \"red\""), "");
    EXPECT_EQ(evaluate("the textColor of word 1 of line 2 of field 1 & \"|\" & the textColor of word 2 of "
                       "line 2 of field 1"),
              "255,0,0|");
    server.run("xdotool mousemove --window " + window(stack) + " 300 30");
    ASSERT_TRUE(pumpUntil([&] { return XoField::From(Xomousecontrol.get()) == nullptr; }));
    EXPECT_EQ(evaluate("the mouseChunk & \"|\" & the mouseLine"), "|") << "the button is no field";
}

TEST_F(ClickChunksTest, APersonsClickOnAWordReachesTheMouseUpHandler) {
    run(stack, "create field \"Out\"\nset the rect of it to \"20,120,260,150\"\n"
               "set the lockText of field \"F\" to true\n");
    XoObject* field = stack->getCurrentCard()->findByNumber(1, kXoObjectTypeField, 0);
    ASSERT_NE(field, nullptr);
    setScript(field,
              "on mouseUp\n  put the clickChunk & \"|\" & the clickText into field \"Out\"\nend mouseUp\n");
    settle();
    server.run("xdotool mousemove --window " + window(stack) + " " + std::to_string(CharX(7)) + " " +
               std::to_string(LineY(2)) + " click 1");
    ASSERT_TRUE(pumpUntil([&] { return evaluate("field \"Out\"") != ""; })) << evaluate("field \"Out\"");
    EXPECT_EQ(evaluate("field \"Out\""), "char 20 to 23 of field 1|five");
}

} // namespace
