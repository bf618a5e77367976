// Measuring runs through the tests' fonts: trailing tabs and line separators left out, widths
// cached until the range changes, metrics with a shift, caret positions and hit testing in both
// directions, and the fonts a styled run resolves.
#include "fields/tests/fields_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class BlockMeasure : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NE(owner.getTextFont(), nullptr); }

    // A paragraph of the text owned by the font owner, open.
    std::unique_ptr<XoParagraph> Open(const std::string& text, std::vector<int32_t> cuts = {}) {
        auto paragraph = Paragraph(text, std::move(cuts));
        paragraph->setOwner(&owner);
        paragraph->open(owner.getTextFont());
        return paragraph;
    }
    float Width(const std::string& text) {
        auto paragraph = Open(text);
        float width = paragraph->getBlocks()->getWidth(false);
        paragraph->close();
        return width;
    }

    FontOwner owner;
};

TEST_F(BlockMeasure, TrailingTabsAndLineSeparatorsMeasureNothing) {
    float ab = Width("ab");
    ASSERT_GT(ab, 0);
    EXPECT_EQ(Width("ab\t"), ab);
    EXPECT_EQ(Width("ab\v"), ab);
    EXPECT_EQ(Width("ab\xE2\x80\xA8"), ab);
    EXPECT_EQ(Width("ab\t\v"), ab);
    EXPECT_GT(Width("a\tb"), ab);
    EXPECT_GT(Width("abc"), ab);
}

TEST_F(BlockMeasure, WidthsAreCachedUntilTheRangeChanges) {
    auto paragraph = Open("abcd");
    XoBlock* run = paragraph->getBlocks();
    float whole = run->getWidth(false);
    run->setRange(0, 2);
    float half = run->getWidth(false);
    EXPECT_LT(half, whole);
    EXPECT_FLOAT_EQ(half, run->measure(0, 2));
    EXPECT_FLOAT_EQ(run->getWidth(true), half);
    paragraph->close();
}

TEST_F(BlockMeasure, MeasuringLeavesAnOldRecordOfNativeTextNative) {
    auto paragraph = Open("ab");
    ASSERT_GT(paragraph->getBlocks()->getWidth(false), 0);
    paragraph->close();
    Bytes bytes = Save(*paragraph, 2400);
    ASSERT_GE(bytes.size(), 11u);
    // The text as two native bytes and its zero, and a run record without the Unicode flag.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 7), B({0x0C, 0x00, 0x03, 'a', 'b', 0x00, 0x0D}));
    EXPECT_EQ(bytes[7] & 0x20, 0);
}

TEST_F(BlockMeasure, MetricsFollowTheFontAndTheShift) {
    auto paragraph = Open("x");
    XoBlock* run = paragraph->getBlocks();
    float ascent = run->getAscent();
    float descent = run->getDescent();
    ASSERT_GT(ascent, 0);
    ASSERT_GT(descent, 0);
    ASSERT_TRUE(run->setShift(3));
    EXPECT_FLOAT_EQ(run->getAscent(), ascent - 3);
    EXPECT_FLOAT_EQ(run->getDescent(), descent + 3);
    ASSERT_TRUE(run->setShift(-1000));
    EXPECT_EQ(run->getAscent(), ascent + 1000);
    EXPECT_EQ(run->getDescent(), 0);
    paragraph->close();
}

TEST_F(BlockMeasure, CaretPositionsAndHitTesting) {
    auto paragraph = Open("WiW");
    XoBlock* run = paragraph->getBlocks();
    float w1 = run->getXOfIndex(1);
    float w2 = run->getXOfIndex(2);
    EXPECT_EQ(run->getXOfIndex(0), 0);
    EXPECT_FLOAT_EQ(w1, run->measure(0, 1));
    // Exactly halfway between two characters answers the later index.
    EXPECT_EQ(run->getIndexAtX(w1 / 2, false, false, false), 1);
    EXPECT_EQ(run->getIndexAtX(w1 / 2 - 0.5f, false, false, false), 0);
    EXPECT_EQ(run->getIndexAtX((w1 + w2) / 2 + 0.1f, false, false, false), 2);
    // Snapping to characters: the boundary itself is the threshold.
    EXPECT_EQ(run->getIndexAtX(w1 - 0.1f, true, false, false), 0);
    // Past the end.
    EXPECT_EQ(run->getIndexAtX(1000, false, false, false), 3);

    // A run placed right to left measures from its right edge.
    run->setLevel(1);
    float width = run->getWidth(false);
    EXPECT_FLOAT_EQ(run->getXOfIndex(0), width);
    EXPECT_FLOAT_EQ(run->getXOfIndex(3), 0);
    EXPECT_EQ(run->getIndexAtX(width - 1, false, false, false), 0);
    EXPECT_EQ(run->getIndexAtX(0.5f, false, false, false), 3);
    paragraph->close();

    // A click past the end of a wrapped line's last run lands before its last character.
    auto wrapped = Open("ab cd", {3});
    EXPECT_EQ(wrapped->getBlocks()->getIndexAtX(1000, false, true, false), 2);
    EXPECT_EQ(RunAt(*wrapped, 1)->getIndexAtX(1000, false, true, false), 5);
    wrapped->close();
}

TEST_F(BlockMeasure, StyledRunsResolveTheirOwnFonts) {
    auto paragraph = Paragraph("plain bold", {6});
    paragraph->setOwner(&owner);
    XoBlock* bold = RunAt(*paragraph, 1);
    ASSERT_TRUE(bold->setTextStyle(0x57));
    ASSERT_TRUE(bold->setTextSize(40));
    paragraph->open(owner.getTextFont());
    EXPECT_EQ(paragraph->getBlocks()->getFont(), owner.getTextFont());
    XoFont* font = bold->getFont();
    ASSERT_NE(font, nullptr);
    EXPECT_NE(font, owner.getTextFont());
    EXPECT_EQ(XoFontGetSize(font), 40);
    EXPECT_EQ(XoFontGetStyle(font), kXoFontStyleBold);
    EXPECT_EQ(XoFontGetName(font), XoFontGetName(owner.getTextFont()));
    EXPECT_GT(bold->getAscent(), paragraph->getBlocks()->getAscent());
    // Equal keys share one font.
    XoFont* same = nullptr;
    ASSERT_TRUE(XoFontCreate(XoFontGetName(font), kXoFontStyleBold, 40, same));
    EXPECT_EQ(same, font);
    XoFontRelease(same);
    // Dropping the style gives back the owner's font.
    bold->clearTextStyle();
    ASSERT_TRUE(bold->setTextSize(0));
    EXPECT_TRUE(bold->updateFont(owner.getTextFont()));
    EXPECT_EQ(bold->getFont(), owner.getTextFont());
    // Closing merges the runs that now draw alike and releases their fonts.
    paragraph->close();
    EXPECT_EQ(paragraph->countBlocks(), 1u);
    EXPECT_EQ(paragraph->getBlocks()->getFont(), nullptr);
}

} // namespace
