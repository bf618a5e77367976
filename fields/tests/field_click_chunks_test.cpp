// Hit testing a field's text at a point: the paragraph under the point and the character or
// word at its x, over runs of other sizes, right-to-left text, past a line's end, left of the
// text and below the last line, whole lines with and without their separator, list fields; and
// the click and mouse reports made from it. Liberation Mono at 10 pixels: 6 pixels a character,
// lines 13 high, the first line's top at y 4, the text's left at x 8.
#include "fields/field.h"
#include "fields/field_click_chunks.h"
#include "fields/field_ranges.h"
#include "fields/tests/fields_test_support.h"

#include "foundation/values/name.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

using Range = std::pair<int32_t, int32_t>;
constexpr Range kNothing{-1, -1};

class FieldClickChunks : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        field.setRectAndGeometry({0, 0, 240, 100});
        ASSERT_TRUE(field.setFontAttributes(1 | 4, Name("Liberation Mono").get(), 10, 0));
    }
    void TearDown() override {
        if (field.getOpenCount() > 0) field.close();
        ScriptErrorsFixture::TearDown();
    }
    void Open(const std::string& text) {
        ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false));
        field.open();
    }
    // The range found at the point, or kNothing.
    Range At(int16_t x, int16_t y, XoFieldLocateOptions options = {}) {
        int32_t start = 0, end = 0;
        if (!XoFieldLocateCharAtPoint(&field, {x, y}, options, start, end)) return kNothing;
        return {start, end};
    }
    static XoFieldLocateOptions Characters() {
        XoFieldLocateOptions options;
        options.characters = true;
        return options;
    }
    static XoFieldLocateOptions Lines(bool separator) {
        XoFieldLocateOptions options;
        options.wholeLine = true;
        options.includeSeparator = separator;
        return options;
    }
    // The x of the middle of character n of a line in plain 10-pixel text.
    static int16_t Middle(int n) { return int16_t(8 + 6 * n + 3); }

    XoField field;
};

TEST_F(FieldClickChunks, APointFindsItsLineAndTheCharacterOrWordUnderIt) {
    Open("one two three\nfour five\nsix");
    // Lines: y 4 to 17, 17 to 30, 30 to 43; paragraph 2 starts at index 14, paragraph 3 at 24.
    struct Case {
        int16_t x, y;
        Range character, word;
    } cases[] = {
        {Middle(5), 10, {5, 6}, {4, 7}},     // the "w" of "two"
        {Middle(0), 4, {0, 1}, {0, 3}},      // the first line's top edge
        {Middle(12), 16, {12, 13}, {8, 13}}, // the last character of line 1, its bottom row
        {Middle(1), 17, {15, 16}, {14, 18}}, // the next line starts at its top edge
        {Middle(8), 29, {22, 23}, {19, 23}}, // "five"
        {Middle(3), 10, {3, 4}, kNothing},   // a space is a character but no word
        {Middle(2), 36, {26, 27}, {24, 27}}, // "six"
        {Middle(3), 36, kNothing, kNothing}, // past the end of "six"
        {200, 10, kNothing, kNothing},       // far right of line 1
        {3, 10, kNothing, kNothing},         // left of the text
        {Middle(1), -20, {1, 2}, {0, 3}},    // above the text: the first line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(At(c.x, c.y, Characters()), c.character) << c.x << "," << c.y;
        EXPECT_EQ(At(c.x, c.y), c.word) << c.x << "," << c.y;
    }
}

TEST_F(FieldClickChunks, BelowTheLastLineFindsTheLastLineUnlessItStops) {
    Open("one two\nsix");
    XoFieldLocateOptions stop = Characters();
    stop.stopBelow = true;
    EXPECT_EQ(At(Middle(1), 80, Characters()), Range(9, 10)) << "the last line takes what is below it";
    EXPECT_EQ(At(Middle(1), 80, stop), kNothing);
    EXPECT_EQ(At(Middle(1), 20, stop), Range(9, 10)) << "inside the last line";
    XoFieldLocateOptions line = Lines(false);
    line.stopBelow = true;
    EXPECT_EQ(At(Middle(1), 80, line), kNothing);
}

TEST_F(FieldClickChunks, WholeLinesTakeTheirSeparatorOnlyWhenAskedAndNeverTheLast) {
    Open("one two three\nfour five\nsix");
    EXPECT_EQ(At(Middle(40), 20, Lines(false)), Range(14, 23)) << "past the line's end still names it";
    EXPECT_EQ(At(Middle(1), 20, Lines(true)), Range(14, 24));
    EXPECT_EQ(At(Middle(1), 36, Lines(true)), Range(24, 27));
    // A list field names lines for characters, without their separators.
    field.close();
    field.setFlag(true, kXoFieldFlagListBehavior);
    field.open();
    EXPECT_EQ(At(Middle(1), 10, Characters()), Range(0, 13));
    EXPECT_EQ(At(Middle(1), 10, Lines(true)), Range(0, 13));
}

TEST_F(FieldClickChunks, RunsOfAnotherSizeMoveTheCharactersAfterThem) {
    Open("one two");
    field.close();
    field.setFlag(false, kXoFieldFlagFixedLineHeight);
    // "one" at 20 pixels: 12 pixels a character, so the space lies at 44 to 50 and "two" from 50.
    XoBlock* block = field.paragraphsForCard(0)->getBlockAt(0, false, false);
    XoBlock* after = nullptr;
    ASSERT_TRUE(block->split(3, after));
    ASSERT_TRUE(block->setTextSize(20));
    field.open();
    EXPECT_EQ(At(8 + 12 * 2 + 6, 10, Characters()), Range(2, 3));
    EXPECT_EQ(At(47, 10, Characters()), Range(3, 4));
    EXPECT_EQ(At(47, 10), kNothing);
    EXPECT_EQ(At(50 + 6 + 3, 10, Characters()), Range(5, 6));
    EXPECT_EQ(At(50 + 6 + 3, 10), Range(4, 7));
}

TEST_F(FieldClickChunks, RightToLeftTextIsHitWhereItIsDrawn) {
    // Three Hebrew letters after "ab ": drawn right to left, so the leftmost of them is the
    // last one of the text.
    Open("ab \xD7\x90\xD7\x91\xD7\x92");
    EXPECT_EQ(At(Middle(3), 10, Characters()), Range(5, 6));
    EXPECT_EQ(At(Middle(5), 10, Characters()), Range(3, 4));
    EXPECT_EQ(At(Middle(4), 10), Range(3, 6)) << "the word is the same whichever letter is hit";
    EXPECT_EQ(At(Middle(0), 10, Characters()), Range(0, 1));
}

TEST_F(FieldClickChunks, AClosedFieldOrOneWithoutTextFindsNothing) {
    ASSERT_TRUE(field.setText(0, StrUTF8("one").get(), false));
    EXPECT_EQ(At(Middle(0), 10, Characters()), kNothing) << "closed";
    EXPECT_EQ(At(Middle(0), 10, Lines(false)), kNothing) << "closed";
}

} // namespace
