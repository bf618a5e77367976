// Fields in a window under an X server of the test's own, driven by xdotool as a person would: a
// click on a line of a list field hilites it, a Shift-click hilites the range from it, the arrow
// keys move the hilite, each with "selectionChanged", and a click on a link of a locked field
// sends "linkClicked" with the link text, and a line chosen in a combo box's list (opened in a
// window of its own) becomes the combo box's pick; keys typed into a combo box's entry field
// change its text, which a pick from the list replaces; a selected word dragged to another place
// of its field moves there (one undo puts it back), and into another field moves there with its
// style; a selection held below its field scrolls it. The fields' pixels show the hilited lines.
// A field's own scrollbar scrolls it by its arrows, page areas and thumb (the text drawn moves
// with it), takes a double click as two steps, and a press on the scrollbar of a list field or
// of a combo box's list picks no line.
#include "controls/button.h"
#include "controls/scrollbar.h"
#include "exec/interface_settings.h"
#include "fields/block.h"
#include "fields/chunk_properties.h"
#include "fields/field.h"
#include "fields/tests/field_card_fixture.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "objects/undo_list.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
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
    return XoFieldTestLoggingScript({"mouseDown", "mouseUp", "mouseRelease", "selectionChanged",
                                     "linkClicked", "scrollbarDrag", "mouseDoubleDown"});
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
    // A combo box "Pick" of the card at 20,20 (140 by 24, its arrow from x 138) with the lines,
    // showing the first, made as the properties make it: open, with its entry field.
    XoButton* addCombo(const char* lines) {
        auto* combo = addControl<XoButton>(stack, "Pick", {20, 20, 140, 24});
        if (combo->getOpenCount() == 0) combo->open();
        combo->setStyle(kXoButtonShapeMenu);
        combo->setText(MakeNativeString(lines).get());
        combo->setMenuMode(kXoButtonMenuComboBox);
        combo->syncLabel();
        return combo;
    }
    std::string window() const { return std::to_string(screen->getNativeWindow(stack)); }
    // Waits until the stack's own window (a list menu's, say) is shown: a click sent before
    // would reach the window below.
    bool viewable(XoStack* shown) {
        return pumpUntil([&] {
            XWindowAttributes attributes{};
            Window native = static_cast<Window>(screen->getNativeWindow(shown));
            return native != 0 && XGetWindowAttributes(server.display(), native, &attributes) != 0 &&
                   attributes.map_state == IsViewable;
        });
    }
    // Selects the range of the field's text, then drags with the button held along the points of
    // the window (the first the press, the last the release).
    void dragSelection(XoField* field, int32_t start, int32_t end, const std::vector<XoPoint>& path) {
        ASSERT_TRUE(field->setSelection(start, end, true, true));
        settle();
        // Past the double-click time, so that this press is not taken for a second click.
        screen->waitFor(0.6, true, false);
        ClearLog();
        std::string command = "xdotool";
        for (size_t i = 0; i < path.size(); ++i) {
            command += " mousemove --window " + window() + " " + std::to_string(path[i].x) + " " +
                       std::to_string(path[i].y) + (i == 0 ? " mousedown 1" : "") + " sleep 0.1";
        }
        server.run(command + " mouseup 1");
    }
    // The window's pixels (rows of r_width), kept as an artifact under the name.
    std::vector<uint32_t> snapshot(const char* name, int& r_width) {
        settle();
        int height = 0;
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), r_width, height);
        EXPECT_FALSE(pixels.empty());
        std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
        if (!pixels.empty()) {
            EXPECT_TRUE(XvfbSession::writePng(artifacts / name, pixels, r_width, height));
        }
        return pixels;
    }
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
    int width = 0;
    std::vector<uint32_t> pixels = snapshot("x11_field_list.png", width);
    ASSERT_FALSE(pixels.empty());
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

// The columns of the window's rectangle that hold a pixel near the colour, and the rows.
struct Ink {
    int left = -1, right = -1, top = -1, bottom = -1;
    int count = 0;
};
Ink InkOf(const std::vector<uint32_t>& pixels, int width, XoRectangle area,
          const std::function<bool(uint32_t)>& is) {
    Ink ink;
    for (int y = area.y; y < area.y + int(area.height); y++)
        for (int x = area.x; x < area.x + int(area.width); x++) {
            if (!is(pixels[size_t(y) * size_t(width) + size_t(x)])) continue;
            ink.count++;
            ink.left = ink.left < 0 ? x : std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = ink.top < 0 ? y : std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    return ink;
}

TEST_F(FieldWindowTest, ARunsOwnSizeStyleAndFontAreDrawnInTheWindow) {
    // Two fields whose second word is 28 pixels high: in the first bold and in another font, in
    // the second in the field's own font and style; the third word of the first is blue.
    for (const char* name : {"Styled", "Sized"}) {
        add(name, {20, int16_t(std::string(name) == "Styled" ? 20 : 100), 260, 60}, "aaa BBB ccc", 0);
        run(stack, std::string("set the fixedLineHeight of field \"") + name + "\" to false\n" +
                       "set the textSize of word 2 of field \"" + name + "\" to 28\n");
    }
    run(stack, "set the textStyle of word 2 of field \"Styled\" to \"bold\"\n"
               "set the textFont of word 2 of field \"Styled\" to \"DejaVu Serif\"\n"
               "set the textColor of word 3 of field \"Styled\" to \"0,0,255\"\n");
    int width = 0;
    std::vector<uint32_t> pixels = snapshot("x11_field_run_styles.png", width);
    ASSERT_FALSE(pixels.empty());
    auto dark = [](uint32_t p) {
        return (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
    };
    // "aaa" is 3 by 8 pixels of the field's 10-pixel font from x 28; the word after it starts at
    // x 52.
    Ink small = InkOf(pixels, width, {24, 22, 26, 50}, dark);
    Ink styled = InkOf(pixels, width, {50, 22, 120, 56}, dark);
    Ink sized = InkOf(pixels, width, {50, 102, 120, 56}, dark);
    EXPECT_LE(small.bottom - small.top, 8);
    EXPECT_GE(styled.bottom - styled.top, 15) << "capitals of 28 pixels";
    EXPECT_GE(sized.bottom - sized.top, 15) << "capitals of 28 pixels";
    // Bold and another face: wider and darker than the same capitals in the field's font.
    EXPECT_NE(styled.right - styled.left, sized.right - sized.left);
    EXPECT_GT(styled.count, sized.count * 5 / 4);
    Ink blue = InkOf(pixels, width, {120, 22, 100, 56}, [](uint32_t p) {
        return (p & 0xFF) > 0xC0 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
    });
    EXPECT_GT(blue.count, 10) << "the third word in its own colour";
}

TEST_F(FieldWindowTest, SelectedTextOfItsOwnColourIsDrawnInTheSelectedTextColour) {
    // A red word selected by a double click: on the navy hilite it is drawn in the selected-text
    // colour (the field's back colour here, grey), not red.
    XoField* field = add("Coloured", {20, 20, 260, 40}, "one red word", 0);
    field->setOwnColor(2, XoColor{0, 0, 0x8080}, nullptr);
    run(stack, "set the textColor of word 2 of field \"Coloured\" to \"255,0,0\"\n");
    settle();
    screen->waitFor(0.6, true, false);
    ClearLog();
    // "red" runs from x 20 + 8 + 24 to 20 + 8 + 42; the double click selects it.
    drive("xdotool mousemove --window " + window() + " 60 30 click --repeat 2 --delay 40 1",
          "selectionChanged;selectionChanged;");
    int width = 0;
    std::vector<uint32_t> pixels = snapshot("x11_field_selected_colour.png", width);
    ASSERT_FALSE(pixels.empty());
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    auto red = [&](uint32_t p) {
        return channel(p, 16) > 0xA0 && channel(p, 8) < 0x60 && channel(p, 0) < 0x60;
    };
    auto navy = [&](uint32_t p) {
        return channel(p, 16) < 0x20 && channel(p, 8) < 0x20 && channel(p, 0) > 0x60;
    };
    auto light = [&](uint32_t p) {
        return channel(p, 16) > 0x90 && channel(p, 8) > 0x90 && channel(p, 0) > 0x90;
    };
    XoRectangle word{52, 22, 18, 16};
    EXPECT_GT(InkOf(pixels, width, word, navy).count, 40) << "the word is selected";
    EXPECT_EQ(InkOf(pixels, width, word, red).count, 0) << "no red on the hilite";
    EXPECT_GT(InkOf(pixels, width, word, light).count, 10) << "its glyphs in the selected-text colour";
}

TEST_F(FieldWindowTest, ChoosingFromAComboBoxsListPicksTheLine) {
    XoButton* combo = addCombo("One\nTwo\nThree");
    combo->setScriptValue(
        MakeNativeString(
            "on menuPick a\n  global gLog\n  put \"menuPick\" && a & \";\" after gLog\nend menuPick\n")
            .get());
    ASSERT_TRUE(combo->parseScript(false, true)) << ParseErrors();
    settle();
    ClearLog();
    server.run(click(150, 30));
    ASSERT_TRUE(pumpUntil([&] { return combo->hasState(kXoButtonStateMenuOpen); })) << Log();
    auto* menu = XoStack::From(combo->getMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(viewable(menu)) << "the list has a window of its own";
    settle();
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

TEST_F(FieldWindowTest, TypingIntoAComboBoxsEntryFieldAndPickingFromItsList) {
    XoButton* combo = addCombo("One\nTwo\nThree");
    ASSERT_NE(combo->getEntryField(), nullptr) << "an open combo box has its entry field";
    setScript(combo,
              "on menuPick a\n  global gLog\n  put \"menuPick\" && a & \";\" after gLog\nend menuPick\n"
              "on textChanged\n  global gLog\n  put \"textChanged;\" after gLog\nend textChanged\n");
    settle();
    ClearLog();
    // A click near the end of the text area puts the caret after "One"; the keys type there.
    server.run(click(125, 32));
    ASSERT_TRUE(pumpUntil([&] { return combo->getEntryField()->hasState(kXoObjectStateFocused); }));
    drive("xdotool type --delay 80 xy", "textChanged;textChanged;");
    XoAutoRef<XoString> label;
    ASSERT_TRUE(combo->getSelectedText(label.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(label.get(), "Onexy", kXoStringOptionsExact));
    int width = 0;
    std::vector<uint32_t> pixels = snapshot("x11_combo_entry.png", width);
    ASSERT_FALSE(pixels.empty());
    // The typed text is drawn in the field (dark pixels in its text area, left of the arrow).
    int dark = 0;
    for (int y = 24; y < 40; ++y)
        for (int x = 26; x < 120; ++x)
            if ((pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFF) < 0x60) dark++;
    EXPECT_GT(dark, 20) << "the entry field shows its text";

    // The arrow opens the list; a click on its third line puts "Three" into the field.
    ClearLog();
    server.run(click(150, 32));
    ASSERT_TRUE(pumpUntil([&] { return combo->hasState(kXoButtonStateMenuOpen); })) << Log();
    auto* menu = XoStack::From(combo->getMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(viewable(menu));
    settle();
    XoField* list =
        XoField::From(menu->getCurrentCard()->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
    ASSERT_NE(list, nullptr);
    int y = list->getParagraphTop(list->lineAt(3)) + 4;
    server.run("xdotool sleep 0.3 mousemove --window " + std::to_string(screen->getNativeWindow(menu)) +
               " 30 " + std::to_string(y) + " sleep 0.3 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "menuPick Three;");
    XoAutoRef<XoString> shown;
    ASSERT_TRUE(combo->getEntryField()->getText(0, shown.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(shown.get(), "Three", kXoStringOptionsExact))
        << "the pick is shown in the entry field";
    EXPECT_EQ(combo->getMenuHistory(), 3);
}

// The text style of a range of the field's text ("bold", "plain", "mixed").
std::string StyleOf(XoField* field, int32_t start, int32_t end) {
    XoExecContext context;
    context.object = field;
    XoExecValue value = XoExecValueMakeNull();
    if (!XoFieldAccessChunkProperty(context, field, 0, start, end, false, kXoPropertyIdTextstyle, nullptr,
                                    false, true, value) ||
        !XoExecValueConvertInPlace(context, value, kXoExecValueTypeString))
        return "error";
    XoAutoRef<XoString> text(value.payload.string);
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text.get(), length);
    return chars != nullptr ? std::string(chars, length) : "";
}

std::string TextOf(XoField* field) {
    XoAutoRef<XoString> text;
    if (!field->getText(0, text.out()) || text.get() == nullptr) return "";
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text.get(), length);
    return chars != nullptr ? std::string(chars, length) : "";
}

TEST_F(FieldWindowTest, DraggingASelectedWordMovesItInItsFieldAndIntoAnother) {
    XoField* a = add("A", {20, 20, 260, 30}, "alpha beta gamma", 0);
    XoField* b = add("B", {20, 80, 260, 30}, "one two", 0);
    {
        XoExecContext context;
        context.object = a;
        XoExecValue bold = XoExecValueMakeNull();
        XoExecValueSetValue(bold, MakeNativeString("bold").take());
        ASSERT_TRUE(XoFieldAccessChunkProperty(context, a, 0, 6, 10, false, kXoPropertyIdTextstyle, nullptr,
                                               false, false, bold));
    }
    std::string drags;
    for (const char* message : {"dragStart", "dragEnter", "dragDrop", "dragEnd"})
        drags += std::string("on ") + message + "\n  global gLog\n  put \"" + message +
                 "\" && the short name of the target & \";\" after gLog\n  pass " + message + "\nend " +
                 message + "\n";
    setScript(stack, drags);
    // "beta" is characters 6 to 9: its "e" at x 20 + 8 + 7 * 6 + 3; the line's middle at y 30.
    // Dragged to the start of the line, it moves there, selected, still bold.
    dragSelection(a, 6, 10, {{73, 30}, {60, 30}, {29, 30}});
    ASSERT_TRUE(pumpUntil([&] { return TextOf(a) == "betaalpha  gamma"; })) << TextOf(a) << " " << Log();
    int32_t start = 0, end = 0;
    ASSERT_TRUE(a->getSelectedRange(start, end, false));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 4);
    EXPECT_EQ(StyleOf(a, 0, 4), "bold");
    EXPECT_EQ(StyleOf(a, 4, 9), "") << "the text after it has no style of its own";
    EXPECT_EQ(Log().find("dragEnd"), std::string::npos)
        << "a drop outside the selection of its field: " << Log();
    int width = 0;
    snapshot("x11_field_drag_moved.png", width);
    // One undo puts the word back.
    ASSERT_NE(Xoundolist, nullptr);
    EXPECT_TRUE(Xoundolist->undo());
    EXPECT_EQ(TextOf(a), "alpha beta gamma");
    EXPECT_EQ(StyleOf(a, 6, 10), "bold");

    // Dragged into the other field after "one": it moves there with its style.
    dragSelection(a, 6, 10, {{73, 30}, {73, 60}, {46, 90}});
    ASSERT_TRUE(pumpUntil([&] { return TextOf(b) == "onebeta two"; })) << TextOf(b) << " " << Log();
    EXPECT_EQ(TextOf(a), "alpha  gamma");
    EXPECT_EQ(StyleOf(b, 3, 7), "bold");
    EXPECT_EQ(StyleOf(b, 7, 11), "");
    std::string log = Log();
    size_t drop = log.find("dragDrop B;");
    EXPECT_EQ(log.find("dragStart A;"), 0u) << log;
    EXPECT_NE(log.find("dragEnter B;"), std::string::npos) << log;
    EXPECT_NE(drop, std::string::npos) << log;
    EXPECT_NE(log.find("dragEnd A;", drop), std::string::npos) << "the source hears of the end last: " << log;
    snapshot("x11_field_drag_into_other.png", width);
    EXPECT_TRUE(Xoundolist->undo()) << "the insertion is undone";
    EXPECT_EQ(TextOf(b), "one two");
}

TEST_F(FieldWindowTest, ASelectionHeldBelowTheFieldScrollsItByTheTimer) {
    XoField* field = add("Long", {20, 20, 200, 60}, XoFieldTestNumberedLines(30).c_str(), 0);
    settle();
    // Pressed on the first line and held below the field, still: the timer scrolls the text and
    // the selection grows with it.
    server.run("xdotool mousemove --window " + window() + " 40 30 mousedown 1 sleep 0.1 mousemove --window " +
               window() + " 40 120");
    bool scrolled = pumpUntil([&] { return field->getVScroll() >= 13 * 5; });
    server.run("xdotool mouseup 1");
    settle();
    EXPECT_TRUE(scrolled) << "vScroll " << field->getVScroll();
    int32_t start = 0, end = 0;
    ASSERT_TRUE(field->getSelectedRange(start, end, false));
    EXPECT_EQ(start, 2) << "from the press, 12 pixels into the first line";
    EXPECT_GT(end, 7 * 6) << "the selection reaches past the lines first shown";
}

// The rows of the field's text area (left of its scrollbar) in two snapshots: how many pixels of
// `after` differ from `before` moved up by `shift` rows.
int ShiftMismatches(const std::vector<uint32_t>& before, const std::vector<uint32_t>& after, int width,
                    const XoRectangle& area, int right, int shift) {
    int mismatches = 0;
    for (int y = area.y + 2; y + shift < area.y + int(area.height) - 2; ++y)
        for (int x = area.x + 2; x < right - 1; ++x)
            mismatches += after[size_t(y) * size_t(width) + size_t(x)] !=
                          before[size_t(y + shift) * size_t(width) + size_t(x)];
    return mismatches;
}

class FieldScrollbarWindowTest : public FieldWindowTest {
  protected:
    void SetUp() override {
        FieldWindowTest::SetUp();
        // An arrow or page area held repeats after the delay: a click must step once however slow
        // the engine is to see its release.
        saved_delay = Xorepeatdelay;
        Xorepeatdelay = 60000;
    }
    void TearDown() override {
        Xorepeatdelay = saved_delay;
        FieldWindowTest::TearDown();
    }
    // Clicks at the point and waits until the field's scroll is `scroll`.
    void clickUntil(XoField* field, XoPoint at, int32_t scroll, const char* repeat = "") {
        server.run("xdotool mousemove --window " + window() + " " + std::to_string(at.x) + " " +
                   std::to_string(at.y) + " click " + repeat + "1");
        EXPECT_TRUE(pumpUntil([&] { return field->getVScroll() == scroll; }))
            << "vScroll " << field->getVScroll() << ", not " << scroll << ": " << Log();
        settle();
    }
    uint16_t saved_delay = 0;
};

TEST_F(FieldScrollbarWindowTest, ArrowsPageAreasAndTheThumbScrollAFieldAndWhatItShows) {
    XoField* field = add("Long", {20, 20, 200, 110}, XoFieldTestNumberedLines(40).c_str(), 0);
    field->setShowScrollbar(false, true);
    XoScrollbar* bar = field->getVScrollbar();
    ASSERT_NE(bar, nullptr);
    field->redrawAll();
    settle();
    XoRectangle r = bar->getRect(), area = field->getTextRect();
    int32_t line = int32_t(bar->getLineInc());
    ASSERT_GT(line, 8);
    int width = 0;
    std::vector<uint32_t> start = snapshot("x11_field_scroll_start.png", width);
    ASSERT_FALSE(start.empty());
    ClearLog();

    // The down arrow: one line; the text drawn moves up by a line.
    int16_t middle = int16_t(r.x + r.width / 2);
    clickUntil(field, {middle, int16_t(r.y + r.height - 6)}, line);
    EXPECT_EQ(Log(), "scrollbarDrag " + std::to_string(line) + ";") << "no press reached the text";
    std::vector<uint32_t> arrow = snapshot("x11_field_scroll_arrow.png", width);
    EXPECT_EQ(ShiftMismatches(start, arrow, width, area, r.x, line), 0);
    EXPECT_FALSE(field->hasState(kXoObjectStateFocused));

    // Below the thumb: a page, the visible height less a line.
    int32_t page = field->getVisibleHeight() - line;
    XoRectangle thumb = bar->getThumbRect(bar->getThumbPos());
    ClearLog();
    clickUntil(field, {middle, int16_t(thumb.y + thumb.height + 6)}, line + page);
    EXPECT_EQ(Log(), "scrollbarDrag " + std::to_string(line + page) + ";");
    std::vector<uint32_t> paged = snapshot("x11_field_scroll_page.png", width);
    EXPECT_EQ(ShiftMismatches(arrow, paged, width, area, r.x, page), 0);

    // The thumb dragged 40 pixels down: the thumb follows the pointer, the text follows the thumb.
    thumb = bar->getThumbRect(bar->getThumbPos());
    int32_t before = field->getVScroll();
    int grip = thumb.y + thumb.height / 2;
    ClearLog();
    server.run("xdotool mousemove --window " + window() + " " + std::to_string(middle) + " " +
               std::to_string(grip) + " mousedown 1 mousemove --window " + window() + " " +
               std::to_string(middle) + " " + std::to_string(grip + 20) + " mousemove --window " + window() +
               " " + std::to_string(middle) + " " + std::to_string(grip + 40) + " mouseup 1");
    ASSERT_TRUE(pumpUntil([&] {
        return !field->hasState(kXoControlStateVScrollbarGrab) && field->getVScroll() != before;
    })) << Log();
    settle();
    XoRectangle dragged = bar->getThumbRect(bar->getThumbPos());
    EXPECT_NEAR(dragged.y, thumb.y + 40, 1);
    int32_t after = field->getVScroll();
    EXPECT_EQ(after, int32_t(bar->getThumbPos()));
    std::string ending = "scrollbarDrag " + std::to_string(after) + ";";
    std::string log = Log();
    EXPECT_TRUE(log.size() >= ending.size() &&
                log.compare(log.size() - ending.size(), ending.size(), ending) == 0)
        << log;
    EXPECT_EQ(log.find("mouse"), std::string::npos) << log;
    std::vector<uint32_t> thumbed = snapshot("x11_field_scroll_thumb.png", width);
    EXPECT_EQ(ShiftMismatches(paged, thumbed, width, area, r.x, after - before), 0);

    // A double click on the up arrow is two steps up; no word is selected.
    screen->waitFor(0.6, true, false);
    ClearLog();
    clickUntil(field, {middle, int16_t(r.y + 6)}, after - 2 * line, "--repeat 2 --delay 60 ");
    EXPECT_EQ(Log(), "scrollbarDrag " + std::to_string(after - line) + ";scrollbarDrag " +
                         std::to_string(after - 2 * line) + ";");
    EXPECT_FALSE(field->hasSelection());
}

TEST_F(FieldScrollbarWindowTest, APressOnTheScrollbarOfAListOrOfAComboBoxsListPicksNoLine) {
    XoField* list = add("List", {20, 20, 200, 80}, XoFieldTestNumberedLines(20).c_str(),
                        kXoFieldFlagListBehavior | kXoFieldFlagLockText | kXoFieldFlagDontWrap);
    list->setShowScrollbar(false, true);
    XoScrollbar* bar = list->getVScrollbar();
    ASSERT_NE(bar, nullptr);
    list->redrawAll();
    settle();
    XoRectangle r = bar->getRect();
    int32_t line = int32_t(bar->getLineInc());
    ClearLog();
    clickUntil(list, {int16_t(r.x + r.width / 2), int16_t(r.y + r.height - 6)}, line);
    EXPECT_EQ(Log(), "scrollbarDrag " + std::to_string(line) + ";");
    EXPECT_EQ(Hilited(list), Lines()) << "the scrollbar hilites no line";
    // The lines beside it are still the list's.
    ClearLog();
    drive(click(60, list->getParagraphTop(list->lineAt(3)) + 4), "mouseUp 1;");
    EXPECT_EQ(Hilited(list), Lines({3}));

    // A combo box of ten lines shows five in its list, with a scrollbar.
    XoButton* combo = addCombo("One\nTwo\nThree\nFour\nFive\nSix\nSeven\nEight\nNine\nTen");
    combo->setRectAndGeometry({20, 120, 140, 24});
    setScript(combo,
              "on menuPick a\n  global gLog\n  put \"menuPick\" && a & \";\" after gLog\nend menuPick\n");
    settle();
    ClearLog();
    server.run(click(150, 130));
    ASSERT_TRUE(pumpUntil([&] { return combo->hasState(kXoButtonStateMenuOpen); })) << Log();
    auto* menu = XoStack::From(combo->getMenu());
    ASSERT_NE(menu, nullptr);
    settle();
    XoField* items =
        XoField::From(menu->getCurrentCard()->findByNumber(1, kXoObjectTypeField, kXoCardPartAll));
    ASSERT_NE(items, nullptr);
    XoScrollbar* items_bar = items->getVScrollbar();
    ASSERT_NE(items_bar, nullptr) << "ten lines in five scroll";
    XoRectangle b = items_bar->getRect();
    int32_t step = int32_t(items_bar->getLineInc());
    std::string menu_window = std::to_string(screen->getNativeWindow(menu));
    server.run("xdotool sleep 0.3 mousemove --window " + menu_window + " " +
               std::to_string(b.x + b.width / 2) + " " + std::to_string(b.y + b.height - 6) +
               " sleep 0.3 click 1");
    EXPECT_TRUE(pumpUntil([&] { return items->getVScroll() == step; })) << items->getVScroll();
    settle();
    EXPECT_TRUE(combo->hasState(kXoButtonStateMenuOpen)) << "the list stays open";
    EXPECT_EQ(Log().find("menuPick"), std::string::npos) << Log();
    // Its top line is now the second: a click on the list's first row picks "Two".
    int y = items->getParagraphTop(items->lineAt(2)) + 4;
    server.run("xdotool mousemove --window " + menu_window + " 30 " + std::to_string(y) +
               " sleep 0.3 click 1");
    ASSERT_TRUE(pumpUntil([] { return Log().find("menuPick") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "menuPick Two;");
}

} // namespace
