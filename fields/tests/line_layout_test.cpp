// Line layout against hand-computed advances: Liberation Mono advances 1229/2048 em per
// character, hinted to 6 whole pixels at 10 pixels, so a line of n characters is 6n wide. Breaking at
// spaces, the no-break space, long words, line separators and scripts without spaces; tab stops
// and their repeats; alignment, right-to-left mirroring, grids, indents, lists and the geometry
// read from the lines.
#include "fields/tests/fields_test_support.h"

#include "foundation/text/line_breaks.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

constexpr float kAdvance = 6.0f;

// An owner with the field-wide values layout reads.
class LayoutOwner : public FontOwner {
  public:
    LayoutOwner() : FontOwner("Liberation Mono", 10) {}
    int32_t getLayoutWidth() const override { return width; }
    int32_t getTextDirection() const override { return direction; }
    uint32_t getTextAlign() const override { return align; }
    int16_t getFirstIndent() const override { return first_indent; }
    bool getVGrid() const override { return vgrid; }
    bool getDontWrap() const override { return dont_wrap; }
    void getTabAligns(const int32_t*& r_aligns, uint16_t& r_count) const override {
        r_aligns = aligns;
        r_count = aligns != nullptr ? 1 : 0;
    }
    void getTabStops(const uint16_t*& r_stops, uint16_t& r_count) const override {
        if (stops.empty()) return XoParagraphOwner::getTabStops(r_stops, r_count);
        r_stops = stops.data();
        r_count = uint16_t(stops.size());
    }

    int32_t width = 1000;
    int32_t direction = -1;
    uint32_t align = 0;
    int16_t first_indent = 0;
    bool vgrid = false;
    bool dont_wrap = false;
    std::vector<uint16_t> stops;
    const int32_t* aligns = nullptr;
};

class LineLayout : public testing::Test {
  protected:
    std::unique_ptr<XoParagraph> Laid(const std::string& text, std::vector<int32_t> cuts = {}) {
        auto paragraph = Paragraph(text, std::move(cuts));
        paragraph->setOwner(&owner);
        paragraph->open(owner.getTextFont());
        paragraph->layout(true, false);
        return paragraph;
    }
    // The text of each line.
    static std::vector<std::string> Lines(const XoParagraph& paragraph) {
        std::vector<std::string> lines;
        const XoLine* line = paragraph.getLines();
        if (line == nullptr) return lines;
        do {
            XoStringRef text = nullptr;
            EXPECT_TRUE(XoStringCopySubstring(
                paragraph.getTextRef(),
                XoRangeMake(uint32_t(line->getStart()), uint32_t(line->getEnd() - line->getStart())), text));
            lines.push_back(UTF8(text));
            XoValueRelease(text);
            line = line->next();
        } while (line != paragraph.getLines());
        return lines;
    }
    static std::vector<std::pair<int, int>> SegmentEdges(const XoLine* line) {
        std::vector<std::pair<int, int>> edges;
        for (const XoSegment* segment = line->firstSegment;; segment = segment->next()) {
            edges.emplace_back(segment->left, segment->right);
            if (segment == line->lastSegment) break;
        }
        return edges;
    }
    // The pixels n monospaced characters take, rounded up.
    static int32_t Chars(double n) { return int32_t(std::ceil(n * kAdvance)); }

    LayoutOwner owner;
};

TEST_F(LineLayout, TheTestFontAdvancesAreTheHandComputedOnes) {
    auto paragraph = Laid("Hello world");
    EXPECT_FLOAT_EQ(paragraph->getLines()->width, 66);
    EXPECT_FLOAT_EQ(paragraph->getBlocks()->measure(0, 1), kAdvance);
}

TEST_F(LineLayout, GreedyBreakingAtTheRulesOfWhiteSpaceAndScripts) {
    struct Case {
        const char* name;
        std::string text;
        int32_t width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // The space ends the first line and is not counted against the second.
        {"space", "Hello world", Chars(8), {"Hello ", "world"}},
        {"both fit exactly", "Hello world", Chars(11), {"Hello world"}},
        {"trailing space beyond the width", "Hello world", Chars(5) + 1, {"Hello ", "world"}},
        {"no-break space", "Hello\xC2\xA0world", Chars(8), {"Hello\xC2\xA0world"}},
        {"long word stays whole", "ab verylongword cd", Chars(6), {"ab ", "verylongword ", "cd"}},
        {"runs of spaces stay with the line", "ab   cd", Chars(3), {"ab   ", "cd"}},
        {"vertical tab", "ab\vcd", Chars(20), {"ab\v", "cd"}},
        {"line separator",
         "ab\xE2\x80\xA8"
         "cd",
         Chars(20),
         {"ab\xE2\x80\xA8", "cd"}},
        {"vertical tab at the end", "ab\v", Chars(20), {"ab\v", ""}},
        {"hyphenless words", "one two three four", Chars(9), {"one two ", "three ", "four"}},
    };
    for (const Case& c : cases) {
        owner.width = c.width;
        auto paragraph = Laid(c.text);
        EXPECT_EQ(Lines(*paragraph), c.lines) << c.name;
        paragraph->close();
    }
}

TEST_F(LineLayout, BreaksAcrossRunsKeepTheStyleBoundaries) {
    owner.width = Chars(8);
    // "Hel" | "lo wo" | "rld": the break falls inside the second run.
    auto paragraph = Laid("Hello world", {3, 8});
    EXPECT_EQ(Lines(*paragraph), (std::vector<std::string>{"Hello ", "world"}));
    EXPECT_EQ(paragraph->getLines()->next()->firstBlock->getIndex(), 6);
}

TEST_F(LineLayout, ScriptsWithoutSpacesBreakBetweenCharactersWithTheirRestrictions) {
    // The CJK fallback font gives every ideograph and its punctuation the same advance.
    auto probe = Laid("\xE4\xB8\x80");
    float ideograph = probe->getLines()->width;
    ASSERT_GT(ideograph, 0);
    probe->close();
    owner.width = int32_t(std::ceil(ideograph * 2)) + 1;
    // An ideographic full stop never starts a line.
    auto stop = Laid("\xE4\xB8\x80\xE4\xBA\x8C\xE3\x80\x82\xE4\xB8\x89");
    EXPECT_EQ(Lines(*stop),
              (std::vector<std::string>{"\xE4\xB8\x80", "\xE4\xBA\x8C\xE3\x80\x82", "\xE4\xB8\x89"}));
    // An opening bracket never ends one.
    auto bracket = Laid("\xE4\xB8\x80\xE4\xBA\x8C\xEF\xBC\x88\xE4\xB8\x89");
    EXPECT_EQ(Lines(*bracket),
              (std::vector<std::string>{"\xE4\xB8\x80\xE4\xBA\x8C", "\xEF\xBC\x88\xE4\xB8\x89"}));
}

TEST_F(LineLayout, TheBreakTablesAnswerTheirClasses) {
    EXPECT_TRUE(XoUnicodeAllowsBreakAnywhere(0x4E00));
    EXPECT_TRUE(XoUnicodeAllowsBreakAnywhere(0x0E01));
    EXPECT_TRUE(XoUnicodeAllowsBreakAnywhere(0xAC00));
    EXPECT_FALSE(XoUnicodeAllowsBreakAnywhere('a'));
    EXPECT_FALSE(XoUnicodeAllowsBreakAnywhere(0x05D0));
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions(0x3002), kXoLineBreakNotAtStart);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions(')'), kXoLineBreakNotAtStart);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions('('), kXoLineBreakNotAtEnd);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions(0x201C), kXoLineBreakNotAtEnd);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions(0x201D), kXoLineBreakNotAtStart);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions(0x00A0), kXoLineBreakNotAtStart | kXoLineBreakNotAtEnd);
    EXPECT_EQ(XoUnicodeGetLineBreakRestrictions('a'), 0u);
    EXPECT_FALSE(XoLineCanBreakBetween(' ', ' '));
    EXPECT_TRUE(XoLineCanBreakBetween('a', ' '));
    EXPECT_FALSE(XoLineCanBreakBetween(' ', 'a'));
    EXPECT_FALSE(XoLineCanBreakBetween('a', 0x00A0));
    EXPECT_TRUE(XoLineCanBreakBetween(0x4E00, 0x4E8C));
    EXPECT_FALSE(XoLineCanBreakBetween(0x4E00, 0x3002));
}

TEST_F(LineLayout, TabSegmentsStartAtTheStopsAndRepeatTheLastInterval) {
    owner.stops = {40, 100};
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::pair<int, int>> edges;
    };
    const Case cases[] = {
        {"first stop", "a\tb", {{0, 40}, {40, 40 + Chars(1)}}},
        {"second stop", "a\tb\tc", {{0, 40}, {40, 100}, {100, 100 + Chars(1)}}},
        // 25 characters end at 150: the stop after 100 + 60 is 160.
        {"repeated interval", std::string(25, 'x') + "\ty", {{0, 160}, {160, 160 + Chars(1)}}},
        {"text ending with a tab", "a\t", {{0, 40}, {40, 40}}},
        {"two tabs", "\t\t", {{0, 40}, {40, 100}, {100, 100}}},
    };
    for (const Case& c : cases) {
        auto paragraph = Laid(c.text);
        EXPECT_EQ(SegmentEdges(paragraph->getLines()), c.edges) << c.name;
        paragraph->close();
    }
}

TEST_F(LineLayout, ASegmentNeverStartsWhereThePreviousTextEnded) {
    // Equal last stops repeat nothing: the start would be the text's end itself.
    owner.stops = {40, 40};
    auto paragraph = Laid(std::string(9, 'a') + "\tb");
    int32_t end = Chars(9);
    EXPECT_EQ(SegmentEdges(paragraph->getLines()),
              (std::vector<std::pair<int, int>>{{0, end + 1}, {end + 1, end + 1 + Chars(1)}}));
}

TEST_F(LineLayout, TheDefaultTabStopIsEightSpaces) {
    auto paragraph = Laid("a\tb");
    int32_t stop = int32_t(std::lround(8 * kAdvance));
    EXPECT_EQ(paragraph->getLines()->firstSegment->right, stop);
}

TEST_F(LineLayout, TheCaretAfterATabSitsAtTheNextStop) {
    owner.stops = {40};
    auto paragraph = Laid("ab\tc", {1});
    XoParagraphRect caret = paragraph->getCaretRect(3, 0, false, 0);
    EXPECT_EQ(caret.x, 40);
    EXPECT_EQ(paragraph->getCaretRect(4, 0, false, 0).x, int32_t(std::floor(40 + kAdvance)));
}

TEST_F(LineLayout, AlignmentOffsetsOfWrappedLines) {
    owner.width = 100;
    struct Case {
        uint32_t align;
        int16_t offset;
    };
    float width = 5 * kAdvance;
    const Case cases[] = {{0, 0}, {1, int16_t((100 - width) / 2)}, {2, int16_t(100 - width)}, {3, 0}};
    for (const Case& c : cases) {
        owner.align = c.align;
        auto paragraph = Laid("Hello");
        EXPECT_EQ(paragraph->getLines()->alignOffset, c.offset) << c.align;
        EXPECT_EQ(paragraph->getCaretRect(0, 0, false, 0).x, c.offset) << c.align;
        paragraph->close();
    }
}

TEST_F(LineLayout, RightToLeftSegmentsAreMirroredInTheLine) {
    owner.direction = 1;
    owner.stops = {40};
    auto paragraph = Laid("a\tb");
    // Right-aligned by default, the last segment ends with its text: the line is 40 + 6 wide,
    // and the first segment moves to its right end.
    EXPECT_FLOAT_EQ(paragraph->getLines()->width, 46);
    EXPECT_EQ(SegmentEdges(paragraph->getLines()), (std::vector<std::pair<int, int>>{{6, 46}, {0, 6}}));
    paragraph->close();
    // Left-aligned segments reach their stops in a right-to-left line.
    static const int32_t kLeft[] = {0};
    owner.aligns = kLeft;
    auto left = Laid("a\tb");
    EXPECT_FLOAT_EQ(left->getLines()->width, 80);
    EXPECT_EQ(SegmentEdges(left->getLines()), (std::vector<std::pair<int, int>>{{40, 80}, {0, 40}}));
}

TEST_F(LineLayout, MixedDirectionsSplitRunsByLevelAndOrderThemForDisplay) {
    // "ab " + three Hebrew letters + " cd": the Hebrew stretch is its own run at level 1.
    auto paragraph = Laid("ab \xD7\x90\xD7\x91\xD7\x92 cd");
    EXPECT_EQ(RunsOf(*paragraph), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {3, 3}, {6, 3}}));
    XoBlock* hebrew = RunAt(*paragraph, 1);
    EXPECT_EQ(hebrew->getLevel(), 1);
    EXPECT_EQ(RunAt(*paragraph, 0)->getLevel(), 0);
    // Inside the right-to-left run (18 to 36) the caret moves left as the index grows; at the
    // run's end it stands at the run's left edge.
    EXPECT_EQ(paragraph->getCaretRect(4, 0, false, 0).x, 30);
    EXPECT_EQ(paragraph->getCaretRect(5, 0, false, 0).x, 24);
    EXPECT_EQ(paragraph->getCaretRect(6, 0, false, 0).x, 18);
    // At the boundary before it the caret stays after the text before.
    EXPECT_EQ(paragraph->getCaretRect(3, 0, false, 0).x, 18);
    paragraph->close();

    // In a right-to-left field the spaces join the Hebrew run and the whole line reverses.
    owner.direction = 1;
    auto rtl = Laid("ab \xD7\x90\xD7\x91\xD7\x92 cd");
    EXPECT_EQ(RunsOf(*rtl), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 5}, {7, 2}}));
    EXPECT_EQ(RunAt(*rtl, 0)->getLevel(), 2);
    const XoSegment* segment = rtl->getLines()->firstSegment;
    EXPECT_EQ(segment->firstVisual->getIndex(), 7);
    EXPECT_EQ(segment->lastVisual->getIndex(), 0);
    EXPECT_EQ(RunAt(*rtl, 2)->getX(), 0);
    EXPECT_EQ(RunAt(*rtl, 0)->getX(), 42);
}

TEST_F(LineLayout, VerticalGridRowsHaveTheFixedWidthOfTheirLastStops) {
    owner.vgrid = true;
    owner.stops = {50, 100, 100};
    auto paragraph = Laid("a\tb\tc");
    EXPECT_FLOAT_EQ(paragraph->getLines()->width, 99);
    // Cells start at the stops in order and the row never wraps.
    EXPECT_EQ(paragraph->countLines(), 1u);
    EXPECT_EQ(paragraph->getLines()->firstSegment->next()->left, 50);
}

TEST_F(LineLayout, IndentsOffsetTheFirstOrTheOtherLines) {
    owner.width = Chars(8);
    {
        owner.first_indent = 12;
        auto paragraph = Laid("Hello world");
        // The first line loses the indent from its width; "Hello " no longer fits.
        int32_t first = 0, other = 0;
        paragraph->getWrapWidths(first, other);
        EXPECT_EQ(first, Chars(8) - 12);
        EXPECT_EQ(other, Chars(8));
        EXPECT_EQ(paragraph->getCaretRect(0, 0, false, 0).x, 12);
        EXPECT_EQ(paragraph->getCaretRect(6, 0, false, 0).x, 0);
        paragraph->close();
    }
    {
        owner.first_indent = -12;
        auto paragraph = Laid("Hello world");
        // A hanging indent: the first line starts left of the others.
        EXPECT_EQ(paragraph->getLeftExtra(), -12);
        EXPECT_EQ(paragraph->getCaretRect(0, 0, false, 0).x, -12);
        EXPECT_EQ(paragraph->getCaretRect(6, 0, false, 0).x, 0);
    }
}

TEST_F(LineLayout, ListParagraphsWrapInsideTheirMarkerIndent) {
    owner.width = 200;
    auto paragraph = Laid("item");
    ASSERT_TRUE(paragraph->setListStyle(kXoListStyleDisc));
    ASSERT_TRUE(paragraph->setListIndent(30));
    paragraph->layout(true, false);
    int32_t first = 0, other = 0;
    paragraph->getWrapWidths(first, other);
    EXPECT_EQ(first, 170);
    EXPECT_EQ(other, 170);
    EXPECT_EQ(paragraph->getCaretRect(0, 0, false, 0).x, 30);
}

TEST_F(LineLayout, HeightsCountSpacingAndFixedLines) {
    owner.width = Chars(8);
    auto paragraph = Laid("Hello world");
    const XoLine* line = paragraph->getLines();
    int32_t own = int32_t(std::ceil(line->ascent + line->descent + line->leading));
    EXPECT_EQ(paragraph->getHeight(0), 2 * own);
    EXPECT_EQ(paragraph->getHeight(16), 32);
    XoParagraphAttributes* attributes = paragraph->editAttributes();
    ASSERT_NE(attributes, nullptr);
    attributes->flags |= kXoParagraphHasSpaceAbove | kXoParagraphHasSpaceBelow;
    attributes->spaceAbove = 5;
    attributes->spaceBelow = 7;
    EXPECT_EQ(paragraph->getHeight(16), 5 + 32 + 7);
    EXPECT_EQ(paragraph->getYOfIndex(0, 16), 5 + 16);
    EXPECT_EQ(paragraph->getYOfIndex(8, 16), 5 + 32);
    EXPECT_EQ(paragraph->getYOfIndex(100, 16), 5 + 32 + 7);
    EXPECT_EQ(paragraph->getCaretRect(8, 16, false, 0).y, 5 + 16 + 1);
    EXPECT_EQ(paragraph->getCaretRect(8, 16, false, 0).height, 14);
    EXPECT_EQ(paragraph->getCaretRect(8, 16, true, 0).height, 14 + 7);
    ASSERT_TRUE(paragraph->setHidden(true));
    EXPECT_EQ(paragraph->getHeight(16), 0);
    int32_t remaining = 40;
    XoLine* at = nullptr;
    EXPECT_TRUE(paragraph->fitLines(16, remaining, at));
    EXPECT_EQ(remaining, 40);
}

TEST_F(LineLayout, FittingLinesIntoPagesStopsAtTheFirstThatDoesNotFit) {
    owner.width = Chars(4);
    auto paragraph = Laid("aaa bbb ccc");
    ASSERT_EQ(paragraph->countLines(), 3u);
    int32_t remaining = 40;
    XoLine* at = nullptr;
    int32_t characters = 0;
    EXPECT_FALSE(paragraph->fitLinesCounting(16, remaining, at, characters));
    EXPECT_EQ(at, paragraph->getLines()->next()->next());
    EXPECT_EQ(remaining, 8);
    EXPECT_EQ(characters, 8);
    remaining = 16;
    EXPECT_TRUE(paragraph->fitLinesCounting(16, remaining, at, characters));
    EXPECT_EQ(at, nullptr);
    EXPECT_EQ(characters, 11);
}

TEST_F(LineLayout, PointsMapToIndicesAndBack) {
    owner.width = Chars(8);
    auto paragraph = Laid("Hello world");
    struct Case {
        int32_t x, y;
        int32_t start, end;
    };
    int32_t second = paragraph->getLines()->getRoundedHeight() + 2;
    const Case cases[] = {
        {8, 2, 1, 2},                // before the middle of "e" (6 to 12)
        {10, 2, 2, 3},               // past it
        {Chars(2), second, 8, 9},    // "r" on the second line
        {Chars(20), second, 11, 11}, // right of the last line: its end
        {Chars(20), 2, 5, 6},        // right of the first line: its last character and its end
        {-5, second, 6, 6},          // left of a line: its start
    };
    for (const Case& c : cases) {
        int32_t start = -1, end = -1;
        paragraph->getIndexAtPoint(c.x, c.y, 0, false, false, start, end);
        EXPECT_EQ(start, c.start) << c.x << "," << c.y;
        EXPECT_EQ(end, c.end) << c.x << "," << c.y;
    }
    int32_t start = 0, end = 0;
    paragraph->getIndexAtPoint(Chars(2), 2, 0, true, false, start, end);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
}

TEST_F(LineLayout, RedrawRectanglesCoverTheMarkedLines) {
    owner.width = Chars(8);
    auto paragraph = Laid("Hello world");
    int32_t h = paragraph->getLines()->getRoundedHeight();
    XoParagraphRect all = paragraph->getDirtyRect(0);
    EXPECT_EQ(all.y, 0);
    EXPECT_EQ(all.height, 2 * h);
    EXPECT_EQ(all.width, int32_t(std::ceil(6 * kAdvance)));
    paragraph->clearDirty();
    EXPECT_EQ(paragraph->getDirtyRect(0).width, 0);
    paragraph->markLinesDirty(7, 8);
    XoParagraphRect second = paragraph->getDirtyRect(0);
    EXPECT_EQ(second.y, h);
    EXPECT_EQ(second.height, h);
    EXPECT_EQ(second.width, Chars(5));
}

TEST_F(LineLayout, RelayoutCountsChangedLinesAndOnlyRunsWhenNeeded) {
    owner.width = Chars(8);
    auto paragraph = Laid("Hello");
    EXPECT_FALSE(paragraph->layout(false, true));
    paragraph->setFocusedIndex(5);
    ASSERT_TRUE(paragraph->insertText(StrUTF8(" world").get(), 0, 6));
    EXPECT_TRUE(paragraph->getNeedsLayout());
    EXPECT_TRUE(paragraph->layout(false, true));
    EXPECT_EQ(paragraph->countLines(), 2u);
    EXPECT_FALSE(paragraph->layout(true, true));
}

TEST_F(LineLayout, RangeExtentsSpanTheLinesAndPassToTheNextParagraph) {
    owner.width = Chars(8);
    auto paragraph = Laid("Hello world");
    int32_t start = 2, end = 9, left = 0, right = 0;
    paragraph->getRangeExtent(start, end, left, right);
    EXPECT_EQ(left, 0);
    // The first line's trailing space is left out: "Hello" ends at 5 advances.
    EXPECT_EQ(right, Chars(5));
    EXPECT_EQ(start, 2 - 12);
    EXPECT_EQ(end, 9 - 12);
}

} // namespace
