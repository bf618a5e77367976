// Fields in a window under an X server of the test's own, driven by xdotool as a person would: a
// click on a line of a list field hilites it, a Shift-click hilites the range from it, the arrow
// keys move the hilite, each with "selectionChanged", and a click on a link of a locked field
// sends "linkClicked" with the link text, and a line chosen in a combo box's list (opened in a
// window of its own) becomes the combo box's pick. The fields' pixels show the hilited lines.
#include "controls/button.h"
#include "fields/block.h"
#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string FieldScript() {
    std::string script;
    for (const char* message : {"mouseDown", "mouseUp", "mouseRelease", "selectionChanged", "linkClicked"})
        script += std::string("on ") + message + " a\n  global gLog\n  if a is empty then put \"" + message +
                  ";\" after gLog\n  else put \"" + message + "\" && a & \";\" after gLog\nend " + message +
                  "\n";
    return script;
}

class FieldWindowTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        X11GuiFixture::SetUp();
        if (screen == nullptr) return;
        XoRectangle rect{60, 60, 300, 200};
        stack = makeStack("Fields", rect);
        ASSERT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        settle();
    }
    void forgetHandles() override {
        Xofocusfield.clear();
        Xopressfield.clear();
    }
    static void TearDownTestSuite() { XoFontFinalize(); }

    // A field of the card at the rectangle in Liberation Mono 10 (lines 13 high, the first at
    // the field's top + 4, the text at its left + 8), logging its messages.
    XoField* add(const char* name, XoRectangle rect, const char* text, uint32_t flags) {
        auto* field = new XoField();
        field->setNameFromCString(name);
        field->setRectAndGeometry(rect);
        field->setParent(stack->getCurrentCard());
        field->setIdValue(stack->newId());
        EXPECT_TRUE(field->setFontAttributes(1 | 4, XoNAME("Liberation Mono"), 10, 0));
        field->setFlag(true, flags);
        field->setOwnColor(2, XoColor{0xFFFF, 0, 0}, nullptr);
        stack->appendControl(field);
        stack->getCurrentCard()->addControl(field);
        if (field->getOpenCount() == 0) field->open();
        EXPECT_TRUE(field->setText(0, MakeNativeString(text).get(), false));
        field->setScriptValue(MakeNativeString(FieldScript()).get());
        EXPECT_TRUE(field->parseScript(false, true)) << ParseErrors();
        field->redrawAll();
        return field;
    }
    std::string window() const { return std::to_string(screen->getNativeWindow(stack)); }
    // Runs the xdotool command and waits until the log ends with what it should.
    void drive(const std::string& command, const std::string& ending) {
        server.run(command);
        bool reached = pumpUntil([&] {
            std::string log = Log();
            return log.size() >= ending.size() &&
                   log.compare(log.size() - ending.size(), ending.size(), ending) == 0;
        });
        EXPECT_TRUE(reached) << command << ": " << Log();
    }
    static std::vector<uint32_t> Hilited(const XoField* field) {
        std::vector<uint32_t> lines;
        field->getHilitedLines(lines);
        return lines;
    }
    std::string click(int x, int y) const {
        return "xdotool mousemove --window " + window() + " " + std::to_string(x) + " " + std::to_string(y) +
               " click 1";
    }

    XoStack* stack = nullptr;
};

using Lines = std::vector<uint32_t>;

TEST_F(FieldWindowTest, ClicksShiftClicksAndArrowKeysHiliteListLines) {
    XoField* list = add("List", {20, 20, 200, 100}, "one\ntwo\nthree\nfour\nfive",
                        kXoFieldFlagListBehavior | kXoFieldFlagLockText | kXoFieldFlagDontWrap |
                            kXoFieldFlagMultipleHilites);
    settle();
    ClearLog();
    // Line n's middle lies at 20 + 4 + 13 (n - 1) + 6.
    drive(click(60, 30 + 13), "mouseUp 1;");
    EXPECT_EQ(Log(), "mouseDown 1;selectionChanged;mouseUp 1;");
    EXPECT_EQ(Hilited(list), Lines({2}));
    ClearLog();
    drive("xdotool mousemove --window " + window() + " 60 " + std::to_string(30 + 13 * 3) +
              " keydown shift click 1 keyup shift",
          "mouseUp 1;");
    EXPECT_EQ(Hilited(list), Lines({2, 3, 4})) << "a Shift-click hilites the range";
    ClearLog();
    server.run("xdotool windowfocus --sync " + window());
    drive("xdotool key Up", "selectionChanged;");
    EXPECT_EQ(Hilited(list), Lines({3})) << "Up moves a single hilite from the last line clicked";
    drive("xdotool key Down Down", "selectionChanged;selectionChanged;selectionChanged;");
    EXPECT_EQ(Hilited(list), Lines({5}));
    settle();
    // The hilited line is drawn in the hilite colour across the text area.
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_FALSE(pixels.empty());
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_field_list.png", pixels, width, height));
    EXPECT_EQ(pixels[size_t(30 + 13 * 4) * size_t(width) + 150], 0xFF0000u) << "line 5";
    EXPECT_NE(pixels[size_t(30 + 13 * 1) * size_t(width) + 150], 0xFF0000u) << "line 2";
}

TEST_F(FieldWindowTest, AClickOnALinkSendsLinkClicked) {
    XoField* text = add("Text", {20, 20, 200, 40}, "go here now", kXoFieldFlagLockText);
    XoParagraph* paragraph = text->getParagraphs();
    XoBlock* link = nullptr;
    XoBlock* after = nullptr;
    ASSERT_TRUE(paragraph->getBlockAt(3, false, false)->split(3, link));
    ASSERT_TRUE(link->split(7, after));
    ASSERT_TRUE(link->setTextStyle(0x4000));
    ASSERT_TRUE(link->setLinkText(MakeNativeString("chapter 2").get()));
    text->relayout(true);
    text->redrawAll();
    settle();
    ClearLog();
    // "here" runs from 20 + 8 + 18 to 20 + 8 + 42.
    drive(click(56, 30), "linkClicked chapter 2;");
    EXPECT_EQ(Log(), "mouseDown 1;linkClicked chapter 2;");
    EXPECT_NE(link->getFlags() & kXoBlockVisited, 0u);
}

TEST_F(FieldWindowTest, ChoosingFromAComboBoxsListPicksTheLine) {
    auto* combo = addControl<XoButton>(stack, "Pick", {20, 20, 140, 24});
    combo->setStyle(kXoButtonShapeMenu);
    combo->setMenuModeValue(kXoButtonMenuComboBox);
    combo->setText(MakeNativeString("One\nTwo\nThree").get());
    combo->syncLabel();
    combo->setScriptValue(
        MakeNativeString(
            "on menuPick a\n  global gLog\n  put \"menuPick\" && a & \";\" after gLog\nend menuPick\n")
            .get());
    ASSERT_TRUE(combo->parseScript(false, true)) << ParseErrors();
    settle();
    ClearLog();
    server.run(click(60, 30));
    ASSERT_TRUE(pumpUntil([&] { return combo->hasState(kXoButtonStateMenuOpen); })) << Log();
    auto* menu = XoStack::From(combo->getMenu());
    ASSERT_NE(menu, nullptr);
    settle();
    ASSERT_NE(screen->getNativeWindow(menu), 0u) << "the list has a window of its own";
    XoField* list =
        XoField::From(menu->getCurrentCard()->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
    ASSERT_NE(list, nullptr);
    std::vector<uint32_t> current;
    list->getHilitedLines(current);
    EXPECT_EQ(current, Lines({1})) << "the current line is hilited as the list opens";
    int y = list->getParagraphTop(list->lineAt(2)) + 4;
    server.run("xdotool mousemove --window " + std::to_string(screen->getNativeWindow(menu)) + " 30 " +
               std::to_string(y) + " sleep 0.3 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "menuPick Two;");
    EXPECT_EQ(combo->getMenuHistory(), 2);
    EXPECT_TRUE(XoStringIsEqualToCString(combo->getLabel(), "Two", kXoStringOptionsExact));
    EXPECT_FALSE(combo->hasState(kXoButtonStateMenuOpen));
}

} // namespace
