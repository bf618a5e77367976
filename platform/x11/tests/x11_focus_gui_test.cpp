// The keyboard focus as a person moves it, under an X server of the test's own: a click in an
// editable field takes the focus from the check box or field that had it (typed text goes into
// the field, Space toggles nothing), also in a modal dialog; a field with the focus shows the
// focus border and a list field frames its line; `focus on` a control inside groups gives it the
// focus with "focusIn" (or "openField"); and a click on an image reaches the image with its
// "mouseDown" and "mouseUp".
#include "fields/field.h"
#include "fields/paragraph.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "rendering/engine_fonts.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Handlers that append the message, the target's short name and the parameters to gLog.
std::string Loggers(std::initializer_list<const char*> messages) {
    std::string script;
    for (const char* message : messages)
        script += std::string("on ") + message + "\n  global gLog\n  put \"" + message +
                  "\" && the short name of the target after gLog\n  repeat with i = 1 to the paramCount\n"
                  "    put \" \" & param(i) after gLog\n  end repeat\n  put \";\" after gLog\n  pass " +
                  message + "\nend " + message + "\n";
    return script;
}

const std::string kFocusLog = Loggers({"focusIn", "focusOut", "openField", "exitField", "closeField"});

class X11FocusTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        X11GuiFixture::SetUp();
        Xocurrenttool = kXoToolBrowse;
        saved_look = Xolookandfeel;
    }
    void TearDown() override {
        Xolookandfeel = saved_look;
        X11GuiFixture::TearDown();
    }
    void forgetHandles() override {
        Xofocusfield.clear();
        Xopressfield.clear();
        Xoclickfield.clear();
    }
    static void TearDownTestSuite() { XoFontFinalize(); }

    // A top-level stack whose card has the script and the controls the statements make.
    XoStack* open(const char* name, XoRectangle rect, const std::string& card_script,
                  const std::string& statements) {
        XoStack* stack = makeStack(name, rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        setScript(stack->getCurrentCard(), card_script);
        run(stack->getCurrentCard(), statements);
        settle();
        return stack;
    }
    // The value of the expression, evaluated in the card.
    std::string evaluate(XoStack* stack, const std::string& expression) {
        XoCard* card = stack->getCurrentCard();
        EXPECT_TRUE(card->doMessage(
            MakeNativeString("global gProbe\nput " + expression + " into gProbe").get(), nullptr, true))
            << ParseErrors();
        XoAutoRef<XoString> text;
        XoExecContext context;
        if (!context.convertToString(XoVariableEnsureGlobal(XoNAME("gProbe"))->getValue(), text.out()))
            return {};
        return Utf8(text.get());
    }
    // Runs xdotool and the engine until the expression has the value.
    void typeUntil(XoStack* stack, const std::string& command, const std::string& expression,
                   const std::string& value) {
        pid_t running = server.spawn(command);
        ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(running); })) << command;
        EXPECT_TRUE(pumpUntil([&] { return evaluate(stack, expression) == value; }, 10))
            << expression << " is " << evaluate(stack, expression);
        settle();
    }
    // The window's pixels, kept as a screenshot.
    std::vector<uint32_t> shot(XoStack* stack, const std::string& name, int& r_width) {
        int height = 0;
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), r_width, height);
        if (!pixels.empty())
            XvfbSession::writePng(std::filesystem::path(TARVISH_GUI_ARTIFACTS) / (name + ".png"), pixels,
                                  r_width, height);
        return pixels;
    }
    uint16_t saved_look = 0;
};

TEST_F(X11FocusTest, AClickInAFieldTakesTheFocusFromTheControlThatHadIt) {
    // From a check box and from another field: the click in "Name" takes the focus, the typed
    // text (with its space) goes into it, and the check box stays as it was.
    for (const char* from : {"button \"Agree\"", "field \"Other\""}) {
        SCOPED_TRACE(from);
        XoStack* stack = open("Form", {100, 100, 400, 300}, kFocusLog,
                              "create button \"Agree\"\nset the style of it to \"checkbox\"\n"
                              "set the rect of it to \"20,20,150,44\"\n"
                              "create field \"Name\"\nset the rect of it to \"20,70,300,100\"\n"
                              "create field \"Other\"\nset the rect of it to \"20,120,300,150\"\n"
                              "focus on " +
                                  std::string(from));
        ClearLog();
        typeUntil(stack,
                  "xdotool mousemove --window " + window(stack) + " 100 85 click 1 sleep 0.2 type 'ab c'",
                  "the text of field \"Name\"", "ab c");
        EXPECT_EQ(evaluate(stack, "the short name of the focusedObject"), "Name");
        EXPECT_EQ(evaluate(stack, "the hilite of button \"Agree\""), "false");
        EXPECT_EQ(Log(),
                  std::string(from[0] == 'b' ? "focusOut Agree;" : "exitField Other;") + "openField Name;");
        stack->close();
    }
}

TEST_F(X11FocusTest, AClickInAFieldOfAModalDialogTakesTheFocus) {
    XoStack* main =
        open("Main", {100, 100, 500, 400}, "on runModal\n  modal stack \"Dialog\"\nend runModal\n", "");
    XoStack* dialog = makeStack("Dialog", {0, 0, 300, 160});
    setScript(dialog, "on preOpenStack\n  set the defaultStack to \"Dialog\"\n"
                      "  if there is no field \"Name\" then\n"
                      "    create button \"Agree\"\n    set the style of it to \"checkbox\"\n"
                      "    set the rect of it to \"20,20,150,44\"\n"
                      "    create field \"Name\"\n    set the rect of it to \"20,70,280,100\"\n"
                      "  end if\n  focus on button \"Agree\"\nend preOpenStack\n"
                      // A dialog the steps did not close ends the wait all the same.
                      "on openStack\n  send \"giveUp\" to this stack in 20 seconds\nend openStack\n"
                      "on giveUp\n  close this stack\nend giveUp\n"
                      "on returnInField\n  global gLog\n  put the text of field \"Name\" && "
                      "the hilite of button \"Agree\" && the short name of the focusedObject into gLog\n"
                      "  close this stack\nend returnInField\n");
    // Centred on Main, the dialog is at 200,220: its field at 220..480, 290..320 of the screen.
    // Its window (resizable, as a new stack is) offers neither minimising nor maximising.
    std::string hints = (std::filesystem::path(TARVISH_GUI_ARTIFACTS) / "focus_dialog_hints.txt").string();
    pid_t typing = server.spawn("sh -c 'W=$(xdotool search --sync --onlyvisible --name ^Dialog | head -1); "
                                "xprop -id $W _MOTIF_WM_HINTS > " +
                                hints +
                                "; sleep 0.3; xdotool mousemove 350 305 click 1 sleep 0.2 type \"Bo x\"; "
                                "xdotool key Return'");
    ClearLog();
    main->getCurrentCard()->sendMessage(XoNAME("runModal"), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(typing); }));
    EXPECT_FALSE(dialog->isOpen());
    EXPECT_EQ(Log(), "Bo x false Name");
    std::ifstream read(hints);
    std::string motif((std::istreambuf_iterator<char>(read)), std::istreambuf_iterator<char>());
    // Functions: resize, move and close (0x26); decorations: border, resize handles, title and
    // menu (0x1e); no minimise (8, 32) or maximise (16, 64) boxes.
    EXPECT_EQ(motif, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x26, 0x1e, 0x0, 0x0\n");
}

TEST_F(X11FocusTest, AFieldWithTheFocusShowsItsFocusBorderAndAListFieldItsLine) {
    XoStack* stack = open("Border", {100, 100, 400, 300}, kFocusLog,
                          "set the name of this card to \"Border\"\n"
                          "set the backColor of this card to \"255,255,255\"\n"
                          "create field \"Name\"\nset the rect of it to \"40,40,300,70\"\n"
                          "create field \"Choices\"\nset the rect of it to \"40,120,300,200\"\n"
                          "set the listBehavior of it to true\nset the threeD of it to false\n"
                          "set the text of it to \"one\" & cr & \"two\" & cr & \"three\"\n"
                          "set the hiliteColor of it to \"255,255,255\"\n");
    XoField* list = XoField::From(stack->getCurrentCard()->getControlAtLayer(2));
    ASSERT_NE(list, nullptr);
    // Around the field, 1 pixel out: the card's white, then (focused, in a look that draws the
    // border) the focus colour.
    Xolookandfeel = kXoLookAndFeelMotif;
    run(stack->getCurrentCard(), "set the focusColor of field \"Name\" to \"0,0,255\"");
    int width = 0;
    std::vector<uint32_t> before = shot(stack, "focus_border_before", width);
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(before[size_t(55) * width + 39], 0xFFFFFFu);
    typeUntil(stack, "xdotool mousemove --window " + window(stack) + " 100 55 click 1",
              "the short name of the focusedObject", "Name");
    ASSERT_TRUE(pumpUntil([&] {
        std::vector<uint32_t> now = shot(stack, "focus_border_field", width);
        return !now.empty() && now[size_t(55) * width + 39] == 0x0000FFu;
    })) << "no focus border left of the field";
    // The list field under the default look: its clicked line is framed with dots.
    Xolookandfeel = kXoLookAndFeelWindows95;
    typeUntil(stack,
              "xdotool mousemove --window " + window(stack) + " 100 " +
                  std::to_string(list->getParagraphTop(list->lineAt(2)) + 4) + " click 1",
              "the short name of the focusedObject", "Choices");
    XoRectangle area = list->getTextRect();
    int32_t top = list->getParagraphTop(list->lineAt(2)) - 1;
    std::vector<uint32_t> framed;
    ASSERT_TRUE(pumpUntil([&] {
        framed = shot(stack, "focus_list_line", width);
        return !framed.empty() && framed[size_t(top) * width + size_t(area.x + 2)] == 0x000000u;
    })) << "no frame round the list's line";
    EXPECT_EQ(framed[size_t(top) * width + size_t(area.x + 3)], 0xFFFFFFu) << "the frame is dotted";
    // A click on the card takes the focus away and the frame with it.
    typeUntil(stack, "xdotool mousemove --window " + window(stack) + " 350 250 click 1",
              "the short name of the focusedObject", "Border");
    ASSERT_TRUE(pumpUntil([&] {
        framed = shot(stack, "focus_list_line_gone", width);
        return !framed.empty() && framed[size_t(top) * width + size_t(area.x + 2)] == 0xFFFFFFu;
    }));
}

TEST_F(X11FocusTest, FocusOnAControlInsideGroupsGivesItTheFocus) {
    XoStack* stack =
        open("Groups", {100, 100, 400, 300}, kFocusLog,
             "create field \"Top\"\nset the rect of it to \"20,20,200,44\"\n"
             "create group \"Outer\"\ncreate field \"Middle\" in group \"Outer\"\n"
             "set the rect of it to \"20,80,200,104\"\n"
             "create group \"Inner\" in group \"Outer\"\n"
             "create field \"Deep\" in group \"Inner\"\nset the rect of it to \"20,140,200,164\"\n"
             "create field \"Beside\" in group \"Inner\"\nset the rect of it to \"20,200,200,224\"\n"
             "focus on field \"Top\"\n");
    struct Step {
        const char* target;
        const char* log;
    };
    for (const Step& step :
         {Step{"Middle", "exitField Top;openField Middle;"}, Step{"Deep", "exitField Middle;openField Deep;"},
          Step{"Beside", "exitField Deep;openField Beside;"},
          Step{"Top", "exitField Beside;openField Top;"}}) {
        ClearLog();
        run(stack->getCurrentCard(), std::string("focus on field \"") + step.target + "\"");
        EXPECT_EQ(Log(), step.log) << step.target;
        EXPECT_EQ(evaluate(stack, "the short name of the focusedObject"), step.target);
    }
    // A click in a field inside the groups takes the focus too, and keys reach it.
    ClearLog();
    typeUntil(stack, "xdotool mousemove --window " + window(stack) + " 100 150 click 1 sleep 0.2 type 'deep'",
              "the text of field \"Deep\"", "deep");
    EXPECT_EQ(Log(), "exitField Top;openField Deep;");
}

TEST_F(X11FocusTest, AClickOnAnImageReachesTheImage) {
    XoStack* stack = open("Picture", {100, 100, 400, 300}, Loggers({"mouseDown", "mouseUp", "mouseRelease"}),
                          "set the name of this card to \"Picture\"\n"
                          "create image \"Pic\"\nset the rect of it to \"20,20,120,120\"\n"
                          "set the backColor of it to \"red\"\n");
    ClearLog();
    drive("xdotool mousemove --window " + window(stack) + " 60 60 click 1", "mouseUp Pic 1;");
    EXPECT_EQ(Log(), "mouseDown Pic 1;mouseUp Pic 1;");
    // Released off the image: "mouseRelease"; a click beside it is the card's.
    ClearLog();
    // (Past the double-click time.)
    drive("xdotool sleep 0.6 mousemove --window " + window(stack) + " 60 60 mousedown 1 mousemove --window " +
              window(stack) + " 250 200 mouseup 1 sleep 0.3 click 1",
          "mouseUp Picture 1;");
    EXPECT_EQ(Log(), "mouseDown Pic 1;mouseRelease Pic 1;mouseDown Picture 1;mouseUp Picture 1;");
}

} // namespace
