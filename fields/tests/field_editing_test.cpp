// Editing an open field without a window: typing, Backspace and Delete across paragraph
// boundaries, Return, caret movement by character, word, line and paragraph, Shift selections
// and their deletion, presses and drags that select across paragraphs (in card coordinates,
// Liberation Mono at 10 pixels: 6 pixels a character, 13 a line), the caret kept in view, and
// the paragraph operations under them.
#include "fields/field.h"
#include "fields/tests/fields_test_support.h"

#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "script/tests/script_test_support.h"

#include <string>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class FieldEditing : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        field.setRectAndGeometry({0, 0, 100, 100});
        ASSERT_TRUE(field.setFontAttributes(1 | 4, Name("Liberation Mono").get(), 10, 0));
        Xomodifierstate = 0;
    }
    void TearDown() override {
        if (field.getOpenCount() > 0) field.close();
        Xomodifierstate = 0;
        ScriptErrorsFixture::TearDown();
    }
    void Open(const std::string& text) {
        ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false));
        field.open();
    }
    std::string Text() {
        XoStringRef text = nullptr;
        EXPECT_TRUE(field.getText(0, text));
        std::string out = UTF8(text);
        XoValueRelease(text);
        return out;
    }
    // The caret as (paragraph number from 1, index).
    std::pair<int, int32_t> Caret() {
        XoParagraph* paragraph = nullptr;
        int32_t index = -1;
        EXPECT_TRUE(field.getCaretPosition(paragraph, index));
        int n = 1;
        for (XoParagraph* p = field.getParagraphs(); p != paragraph; p = p->next())
            ++n;
        return {n, index};
    }
    void Key(uint32_t key, const char* text = "", uint32_t modifiers = 0) {
        Xomodifierstate = modifiers;
        field.keyDown(StrUTF8(text).get(), key);
        Xomodifierstate = 0;
    }
    void Type(const std::string& text) {
        for (char c : text)
            Key(uint32_t(c), std::string(1, c).c_str());
    }

    XoField field;
};

// The card coordinates of a character's left edge: the text starts at the field's x + left
// margin (8) + border (2) - 2 and its first line at y + 2 - 6 + top margin 8.
constexpr int16_t X(int column) {
    return int16_t(8 + 6 * column);
}
constexpr int16_t Y(int line) {
    return int16_t(4 + 13 * line + 6);
}

TEST_F(FieldEditing, TypingBackspaceDeleteAndReturn) {
    Open("");
    Type("hello");
    EXPECT_EQ(Text(), "hello");
    Key(kXoKeyReturn);
    Type("world");
    EXPECT_EQ(Text(), "hello\nworld");
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{2, 5}));
    Key(kXoKeyLeft);
    Key(kXoKeyLeft);
    Key(kXoKeyBackspace);
    EXPECT_EQ(Text(), "hello\nwold");
    Key(0xFF50); // Home
    Key(kXoKeyBackspace);
    EXPECT_EQ(Text(), "hellowold") << "Backspace at a paragraph's start joins it to the one before";
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 5}));
    Key(kXoKeyDelete);
    EXPECT_EQ(Text(), "helloold");
    Key(0xFF57); // End
    Key(kXoKeyDelete);
    EXPECT_EQ(Text(), "helloold") << "Delete at the text's end does nothing";
}

TEST_F(FieldEditing, CaretMovesByCharacterWordLineAndParagraph) {
    Open("one two  three\nsecond");
    struct Step {
        uint32_t key;
        uint32_t modifiers;
        std::pair<int, int32_t> caret;
    };
    const Step steps[] = {
        {kXoKeyRight, 0, {1, 1}},
        {kXoKeyRight, kXoEventModifierControl, {1, 3}},  // to the end of "one"
        {kXoKeyRight, kXoEventModifierControl, {1, 7}},  // over the space, to the end of "two"
        {kXoKeyRight, kXoEventModifierControl, {1, 14}}, // over both spaces, to the end of "three"
        {kXoKeyRight, 0, {2, 0}},                        // into the next paragraph
        {kXoKeyLeft, 0, {1, 14}},
        {kXoKeyLeft, kXoEventModifierControl, {1, 9}},
        {0xFF50, 0, {1, 0}},
        {kXoKeyDown, 0, {2, 0}},
        {0xFF57, kXoEventModifierControl, {2, 6}},
        {0xFF50, kXoEventModifierControl, {1, 0}},
        {kXoKeyUp, 0, {1, 0}},
    };
    for (const Step& step : steps) {
        Key(step.key, "", step.modifiers);
        EXPECT_EQ(Caret(), step.caret) << std::hex << step.key;
    }
}

TEST_F(FieldEditing, UpAndDownKeepTheColumnAcrossWrappedLines) {
    // 14 characters a line: "aaaa bbbb cccc " wraps before "dddd".
    Open("aaaa bbbb cccc dddd");
    field.placeCaret(field.getParagraphs(), 2, false);
    Key(kXoKeyDown);
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 17}));
    Key(kXoKeyUp);
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 2}));
}

TEST_F(FieldEditing, ShiftSelectionsAndTheirDeletionAcrossParagraphs) {
    Open("abc\ndef\nghi");
    field.placeCaret(field.getParagraphs(), 1, false);
    Key(kXoKeyDown, "", kXoEventModifierShift);
    Key(kXoKeyDown, "", kXoEventModifierShift);
    EXPECT_TRUE(field.hasSelection());
    XoParagraph* middle = field.getParagraphs()->next();
    EXPECT_TRUE(middle->hasWholeSelection()) << "the paragraph between is selected whole";
    int32_t start = 0, end = 0;
    field.getParagraphs()->getSelectedRange(start, end);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 3);
    Type("X");
    EXPECT_EQ(Text(), "aXhi");
    EXPECT_FALSE(field.hasSelection());
    // A plain arrow collapses a selection to its side.
    Key(kXoKeyLeft, "", kXoEventModifierShift);
    Key(kXoKeyLeft, "", kXoEventModifierShift);
    Key(kXoKeyRight);
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 2}));
}

TEST_F(FieldEditing, APressPlacesTheCaretAndADragSelects) {
    Open("first line\nsecond line\nthird");
    ASSERT_TRUE(field.mouseDownAt(X(3), Y(0), 1));
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 3}));
    ASSERT_TRUE(field.mouseMoveTo(X(2), Y(2)));
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{3, 2}));
    field.mouseUpAt(X(2), Y(2), 1);
    EXPECT_TRUE(field.getParagraphs()->next()->hasWholeSelection());
    Key(kXoKeyBackspace);
    EXPECT_EQ(Text(), "firird");
    // A press past a line's end takes the line's end; below the text, the last paragraph.
    field.mouseDownAt(X(40), Y(0), 1);
    field.mouseUpAt(X(40), Y(0), 1);
    EXPECT_EQ(Caret(), (std::pair<int, int32_t>{1, 6}));
}

TEST_F(FieldEditing, ALockedFieldSwallowsEditingKeys) {
    Open("fixed");
    field.setFlag(true, kXoFieldFlagLockText);
    Type("x");
    Key(kXoKeyBackspace);
    Key(kXoKeyReturn);
    EXPECT_EQ(Text(), "fixed");
}

TEST_F(FieldEditing, TheCaretStaysInView) {
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line\n";
    Open(text);
    for (int i = 0; i < 20; ++i)
        Key(kXoKeyDown);
    EXPECT_GT(field.getVScroll(), 0);
    XoParagraphRect caret = field.getCaretRectangle();
    XoRectangle area = field.getTextRect();
    EXPECT_GE(caret.y, area.y);
    EXPECT_LE(caret.y + caret.height, area.y + area.height);
    Key(0xFF50, "", kXoEventModifierControl);
    EXPECT_EQ(field.getVScroll(), 0);
}

TEST_F(FieldEditing, ParagraphDeletionKinds) {
    struct Case {
        const char* text;
        int32_t caret;
        uint32_t kind;
        int32_t answer;
        const char* after;
    };
    const Case cases[] = {
        {"abc", 0, 1, -1, "abc"},      {"abc", 3, 4, 1, "abc"},      {"abc", 2, 1, 0, "ac"},
        {"abc", 1, 4, 0, "ac"},        {"one two", 7, 3, 0, "one "}, {"one  two", 3, 5, 0, "one"},
        {"e\xCC\x81x", 2, 2, 0, "ex"}, {"\xC3\xA9", 1, 2, 0, "e"},   {"abc def", 2, 9, 0, "ab"},
    };
    for (const Case& c : cases) {
        auto paragraph = Paragraph(c.text);
        paragraph->setFocusedIndex(c.caret);
        EXPECT_EQ(paragraph->deleteChars(c.kind, nullptr), c.answer) << c.text << " " << c.kind;
        EXPECT_EQ(TextOf(*paragraph), c.after) << c.text << " " << c.kind;
    }
}

TEST_F(FieldEditing, TextWithBreaksSplitsTheParagraph) {
    auto paragraph = Paragraph("ad");
    paragraph->setFocusedIndex(1);
    XoParagraph* last = nullptr;
    EXPECT_TRUE(paragraph->insertTextWithBreaks(StrUTF8("b\nc").get(), last));
    ASSERT_NE(last, paragraph.get());
    EXPECT_EQ(TextOf(*paragraph), "ab");
    EXPECT_EQ(TextOf(*last), "cd");
    EXPECT_EQ(last->getFocusedIndex(), 1);
    XoParagraph* copy = paragraph->copyRange(1, 2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TextOf(*copy), "b");
    delete copy;
    XoParagraph* ring = paragraph.release();
    XoParagraphDeleteRing(ring);
}

// The key path from the card: a space is typed like any character (only buttons and other
// controls take it as a click).
TEST_F(FieldEditing, ASpaceFromTheKeyPathIsTyped) {
    Open("");
    for (char c : std::string("a b"))
        EXPECT_TRUE(field.handleKeyDown(StrUTF8(std::string(1, c)).get(), uint32_t(c)));
    EXPECT_EQ(Text(), "a b");
}

} // namespace
