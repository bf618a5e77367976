// List fields and links under the pointer and the keys, headless, on a card with scripts that
// log the field's messages: a click hilites its line and sends "selectionChanged", Shift, Control
// and "togglehilites" change which lines a click hilites, a drag grows or moves the hilite, the
// arrow keys move it, hilitedLines reads and sets the hilites, and a press and release on a link
// sends "linkClicked" with its link text and marks it visited. Lines are 13 pixels high in
// Liberation Mono 10 (6 pixels a character); the first of a field at (10, 10) starts at y 14,
// its text at x 18.
#include "fields/field.h"
#include "fields/tests/field_card_fixture.h"

#include "fields/block.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr uint32_t kShift = kXoEventModifierShift;
constexpr uint32_t kControl = kXoEventModifierControl;
constexpr uint32_t kKeyEnd = 0xFF57;

// The y of the middle of a line (1-based).
int16_t LineY(int line) {
    return int16_t(14 + 13 * (line - 1) + 6);
}

class FieldListTest : public XoFieldOnCardFixture {
  protected:
    void SetUp() override {
        XoFieldOnCardFixture::SetUp();
        makeField("List", kXoFieldFlagListBehavior | kXoFieldFlagLockText | kXoFieldFlagDontWrap,
                  "one\ntwo\nthree\nfour",
                  {"mouseDown", "mouseUp", "mouseRelease", "selectionChanged", "linkClicked"});
    }
    void Press(int16_t x, int16_t y, uint32_t modifiers = 0) {
        Xomodifierstate = modifiers;
        field->setMousePosition(x, y);
        field->handleMouseDown(1);
    }
    void Release(int16_t x, int16_t y) {
        field->setMousePosition(x, y);
        field->handleMouseUp(1, false);
        Xomodifierstate = 0;
    }
    void Click(int line, uint32_t modifiers = 0) {
        Press(40, LineY(line), modifiers);
        Release(40, LineY(line));
    }
    std::vector<uint32_t> Hilited() const {
        std::vector<uint32_t> lines;
        field->getHilitedLines(lines);
        return lines;
    }
    void Key(uint32_t key, uint32_t modifiers = 0) {
        Xomodifierstate = modifiers;
        field->handleKeyDown(nullptr, key);
        Xomodifierstate = 0;
    }
};

using Lines = std::vector<uint32_t>;

TEST_F(FieldListTest, AClickHilitesItsLineAndBelowTheTextNothingChanges) {
    Click(2);
    EXPECT_EQ(Hilited(), Lines({2}));
    EXPECT_EQ(Log(), "mouseDown 1;selectionChanged;mouseUp 1;");
    ClearLog();
    Click(4);
    EXPECT_EQ(Hilited(), Lines({4})) << "a single hilite moves";
    ClearLog();
    Press(40, 90);
    Release(40, 90);
    EXPECT_EQ(Hilited(), Lines({4})) << "below the last line";
    EXPECT_EQ(Log(), "mouseDown 1;mouseRelease 1;");
    ClearLog();
    Press(40, LineY(1));
    Release(250, LineY(1));
    EXPECT_EQ(Log(), "mouseDown 1;selectionChanged;mouseRelease 1;") << "released outside";
}

TEST_F(FieldListTest, ClicksWithShiftControlAndToggleHilites) {
    struct Step {
        int line;
        uint32_t modifiers;
        Lines hilited;
    };
    struct Case {
        const char* name;
        uint32_t flags;
        std::vector<Step> steps;
    } cases[] = {
        {"single", 0, {{1, 0, {1}}, {3, kShift, {3}}, {2, kControl, {2}}}},
        {"multiple", kXoFieldFlagMultipleHilites, {{1, 0, {1}}, {3, kShift, {1, 2, 3}}, {2, kShift, {1, 2}}}},
        {"noncontiguous",
         kXoFieldFlagMultipleHilites | kXoFieldFlagNoncontiguousHilites,
         {{1, 0, {1}}, {3, kControl, {1, 3}}, {4, kControl, {1, 3, 4}}, {1, kControl, {3, 4}}, {2, 0, {2}}}},
        {"toggle", kXoFieldFlagToggleHilites, {{2, 0, {2}}, {2, 0, {}}, {3, 0, {3}}, {1, 0, {1}}}},
        {"toggle several",
         kXoFieldFlagToggleHilites | kXoFieldFlagMultipleHilites,
         {{2, 0, {2}}, {4, 0, {2, 4}}, {2, 0, {4}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        field->setFlag(false, kXoFieldFlagMultipleHilites | kXoFieldFlagNoncontiguousHilites |
                                  kXoFieldFlagToggleHilites);
        field->setFlag(true, c.flags);
        field->unhiliteAllLines();
        for (const Step& step : c.steps) {
            Click(step.line, step.modifiers);
            EXPECT_EQ(Hilited(), step.hilited) << "after a click on line " << step.line;
        }
    }
    // Unhiliting a toggled line ends the gesture at the press: one "selectionChanged" only.
    ClearLog();
    Click(4);
    EXPECT_EQ(Log(), "selectionChanged;mouseDown 1;mouseUp 1;");
}

TEST_F(FieldListTest, DragsGrowTheHiliteOfMultipleHilitesAndMoveASingleOne) {
    Press(40, LineY(1));
    field->handleMouseMove(40, LineY(2));
    field->handleMouseMove(40, LineY(3));
    Release(40, LineY(3));
    EXPECT_EQ(Hilited(), Lines({3}));
    field->setFlag(true, kXoFieldFlagMultipleHilites);
    Press(40, LineY(1));
    field->handleMouseMove(40, LineY(3));
    EXPECT_EQ(Hilited(), Lines({1, 2, 3}));
    field->handleMouseMove(40, LineY(2));
    EXPECT_EQ(Hilited(), Lines({1, 2})) << "back up";
    Release(40, LineY(2));
    EXPECT_EQ(Log(), "mouseDown 1;selectionChanged;mouseUp 1;mouseDown 1;selectionChanged;mouseUp 1;");
}

TEST_F(FieldListTest, ArrowKeysMoveTheHilite) {
    Click(2);
    ClearLog();
    Key(kXoKeyDown);
    EXPECT_EQ(Hilited(), Lines({3}));
    Key(kXoKeyUp);
    Key(kXoKeyUp);
    Key(kXoKeyUp);
    EXPECT_EQ(Hilited(), Lines({1})) << "the first line stays";
    EXPECT_EQ(Log(), "selectionChanged;selectionChanged;selectionChanged;selectionChanged;");
    Key(kKeyEnd);
    EXPECT_EQ(Hilited(), Lines({4}));
    Key(kXoKeyDown, kShift);
    EXPECT_EQ(Hilited(), Lines({4})) << "Shift alone does not grow a single hilite";
    field->setFlag(true, kXoFieldFlagMultipleHilites);
    Key(kXoKeyUp, kShift);
    Key(kXoKeyUp, kShift);
    EXPECT_EQ(Hilited(), Lines({2, 3, 4}));
}

TEST_F(FieldListTest, HilitedLinesAreSetExactly) {
    uint32_t lines[] = {3, 1, 9};
    field->setHilitedLines(lines, 3, false);
    EXPECT_EQ(Hilited(), Lines({1, 3})) << "lines past the text are skipped";
    field->setHilitedLines(nullptr, 0, false);
    EXPECT_EQ(Hilited(), Lines({}));
    field->setFlag(false, kXoFieldFlagListBehavior);
    field->setHilitedLines(lines, 1, false);
    EXPECT_EQ(Hilited(), Lines({})) << "only list fields have hilited lines";
}

TEST_F(FieldListTest, AClickOnALinkSendsLinkClickedAndMarksItVisited) {
    field->setFlag(false, kXoFieldFlagListBehavior);
    ASSERT_TRUE(field->setText(0, MakeNativeString("go here now").get(), false));
    XoParagraph* paragraph = field->getParagraphs();
    XoBlock* run = paragraph->getBlockAt(3, false, false);
    XoBlock* link = nullptr;
    ASSERT_TRUE(run->split(3, link));
    XoBlock* after = nullptr;
    ASSERT_TRUE(link->split(7, after));
    ASSERT_TRUE(link->setTextStyle(0x4000));
    ASSERT_TRUE(link->setLinkText(MakeNativeString("http://example.org/here").get()));
    field->relayout(true);
    ClearLog();
    // The text starts at x 18: "here" (3..7) runs from 36 to 60.
    Press(45, LineY(1));
    EXPECT_NE(link->getFlags() & kXoBlockLinkPressed, 0u) << "shown pressed";
    field->handleMouseMove(80, LineY(1));
    EXPECT_EQ(link->getFlags() & kXoBlockLinkPressed, 0u) << "not while the pointer is off it";
    field->handleMouseMove(50, LineY(1));
    Release(50, LineY(1));
    EXPECT_EQ(Log(), "mouseDown 1;linkClicked http://example.org/here;");
    EXPECT_NE(link->getFlags() & kXoBlockVisited, 0u);
    EXPECT_EQ(link->getFlags() & kXoBlockLinkPressed, 0u);

    // Released off the link: no click. A link without link text sends its own text.
    ClearLog();
    Press(45, LineY(1));
    Release(80, LineY(1));
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;");
    ASSERT_TRUE(link->setLinkText(nullptr));
    ClearLog();
    Press(45, LineY(1));
    Release(45, LineY(1));
    EXPECT_EQ(Log(), "mouseDown 1;linkClicked here;");
    // Outside a link a locked field only reports the click.
    ClearLog();
    Press(75, LineY(1));
    Release(75, LineY(1));
    EXPECT_EQ(Log(), "mouseDown 1;mouseUp 1;");
}

// The fields buttons make: a popup menu's list hilites the line under the pointer only; a combo
// box's entry takes the button as owner, its id and name, and the flags of a one-line editor.
TEST_F(FieldListTest, FieldsMadeForButtons) {
    auto* list = new XoField();
    list->setRectAndGeometry({10, 10, 200, 100});
    list->setParent(card);
    list->setIdValue(stack->newId());
    stack->appendControl(list);
    card->addControl(list);
    ASSERT_TRUE(list->setFontAttributes(1 | 4, XoNAME("Liberation Mono"), 10, 0));
    ASSERT_TRUE(list->makeMenuList(MakeNativeString("one\ntwo\nthree").get(), 16, true));
    EXPECT_TRUE(list->isPopupList() && list->isPopupMenuList());
    EXPECT_NE(list->getVScrollbar(), nullptr);
    EXPECT_EQ(list->getOwnTextHeight(), 16);
    EXPECT_EQ(list->getTopMargin(), 6);
    EXPECT_EQ(list->getTextRect().x, 10) << "no border";
    list->open();
    // Lines 16 high from y 10 + 0 - 6 + 6.
    list->handleMouseMove(40, 10 + 16 + 8);
    Lines hilited;
    list->getHilitedLines(hilited);
    EXPECT_EQ(hilited, Lines({2}));
    list->handleMouseMove(40, 10 + 8);
    list->getHilitedLines(hilited);
    EXPECT_EQ(hilited, Lines({1})) << "only the line under the pointer";
    while (list->getOpenCount() > 0)
        list->close();

    uint16_t look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelWindows95;
    XoField entry;
    ASSERT_TRUE(entry.makeComboEntry(field, MakeNativeString("Choice").get()));
    Xolookandfeel = look;
    EXPECT_EQ(entry.getParent(), field);
    EXPECT_EQ(entry.getId(), field->getId());
    EXPECT_EQ(entry.getName(), field->getName());
    EXPECT_EQ(entry.getLeftMargin(), 4);
    EXPECT_EQ(entry.getTopMargin(), 9) << "a font of ascent below 11";
    EXPECT_TRUE(entry.hasFlag(kXoFieldFlagAutoTab) && entry.hasFlag(kXoFieldFlagDontWrap) &&
                entry.hasFlag(kXoFieldFlagSharedText) && entry.hasFlag(kXoObjectFlagTraversalOn));
    EXPECT_FALSE(entry.hasFlag(kXoFieldFlagLockText));
    XoAutoRef<XoString> text;
    ASSERT_TRUE(entry.getText(0, text.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(text.get(), "Choice", kXoStringOptionsExact));
}

} // namespace
