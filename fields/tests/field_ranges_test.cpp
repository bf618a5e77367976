// Ranges of a field's text: the index model (paragraph of an index, text length, the visit of a
// range, code units and graphemes), replacing ranges with the styles around them kept, and the
// chunk descriptions.
#include "fields/field.h"
#include "fields/field_find.h"
#include "fields/field_ranges.h"
#include "fields/tests/fields_test_support.h"

#include "exec/sorting.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/chunk_types.h"
#include "script/tests/script_test_support.h"
#include "stacks/card_find.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

constexpr uint16_t kBold = 0x100;

class FieldRanges : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        if (field.getOpenCount() > 0) field.close();
        ScriptErrorsFixture::TearDown();
    }
    void Set(const std::string& text) { ASSERT_TRUE(field.setText(0, StrUTF8(text).get(), false)); }
    XoParagraph* Ring() { return field.paragraphsForCard(0); }
    XoParagraph* Nth(int n) {
        XoParagraph* p = Ring();
        while (n-- > 1)
            p = p->next();
        return p;
    }
    std::string Text() {
        XoStringRef text = nullptr;
        EXPECT_TRUE(field.getText(0, text));
        std::string out = UTF8(text);
        XoValueRelease(text);
        return out;
    }
    // Makes the range of paragraph n bold (cutting its runs there).
    void Bold(int n, int32_t from, int32_t to) {
        XoParagraph* p = Nth(n);
        for (int32_t cut : {from, to}) {
            XoBlock* block = p->getBlockAt(cut, false, false);
            XoBlock* after = nullptr;
            if (block->getIndex() < cut && cut < block->getEnd()) {
                ASSERT_TRUE(block->split(cut, after));
            }
        }
        for (XoBlock* b = p->getBlocks();;) {
            if (b->getIndex() >= from && b->getEnd() <= to && b->getSize() > 0) {
                ASSERT_TRUE(b->setTextStyle(kBold));
            }
            b = b->next();
            if (b == p->getBlocks()) break;
        }
    }
    // The paragraph's text with its bold characters in brackets (neighbouring runs of one style
    // as one).
    std::string Styled(int n) {
        XoParagraph* p = Nth(n);
        std::string out;
        bool in_bold = false;
        for (XoBlock* b = p->getBlocks();;) {
            uint16_t style = 0;
            bool bold = b->getTextStyle(style) && (style & kBold) != 0;
            XoStringRef piece = nullptr;
            EXPECT_TRUE(XoStringCopySubstring(
                p->getTextRef(), XoRangeMake(uint32_t(b->getIndex()), uint32_t(b->getSize())), piece));
            std::string text = UTF8(piece);
            XoValueRelease(piece);
            if (!text.empty()) {
                if (bold != in_bold) out += bold ? "[" : "]";
                in_bold = bold;
                out += text;
            }
            b = b->next();
            if (b == p->getBlocks()) break;
        }
        return in_bold ? out + "]" : out;
    }
    bool Replace(int32_t start, int32_t end, const std::string& text) {
        return field.replaceText(0, start, end, StrUTF8(text).get(), false);
    }

    XoField field;
};

TEST_F(FieldRanges, IndicesCountEachSeparatorAndClampPastTheEnd) {
    Set("abc\ndef\nghi");
    EXPECT_EQ(XoFieldTextLength(Ring()), 12);
    struct Case {
        int32_t start, end;
        uint32_t number;
        int32_t relative_start, relative_end;
    } cases[] = {{0, 2, 1, 0, 2},   {3, 3, 1, 3, 3},    // the end of a paragraph lies in it
                 {4, 6, 2, 0, 2},   {5, 9, 2, 1, 5},    // a range running on keeps its length
                 {11, 11, 3, 3, 3}, {40, 50, 3, 3, 3}}; // past the last paragraph: its end
    for (const Case& c : cases) {
        int32_t start = c.start, end = c.end;
        uint32_t number = 0;
        XoParagraph* p = XoFieldParagraphAtIndex(Ring(), start, end, &number);
        EXPECT_EQ(p, Nth(int(c.number))) << c.start;
        EXPECT_EQ(number, c.number) << c.start;
        EXPECT_EQ(std::make_pair(start, end), std::make_pair(c.relative_start, c.relative_end)) << c.start;
    }
    std::vector<std::string> visited;
    XoFieldVisitRange(Ring(), 2, 9, [&](XoParagraph& p, int32_t from, int32_t to) {
        visited.push_back(TextOf(p) + ":" + std::to_string(from) + "-" + std::to_string(to));
        return true;
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"abc:2-3", "def:0-3", "ghi:0-1"}));
    XoStringRef text = nullptr;
    ASSERT_TRUE(XoFieldTextOfRange(Ring(), 2, 9, text));
    EXPECT_EQ(UTF8(text), "c\ndef\ng");
    XoValueRelease(text);
}

TEST_F(FieldRanges, GraphemesAndCodeUnitsMapBothWays) {
    // e + combining acute (2 units, 1 char), a face outside the BMP (2 units), then a line.
    Set("e\xCC\x81x\xF0\x9F\x98\x80y\nzz");
    struct Case {
        int32_t units, chars;
    } cases[] = {{0, 0}, {2, 1}, {3, 2}, {5, 3}, {6, 4}, {7, 5}, {9, 7}};
    for (const Case& c : cases) {
        EXPECT_EQ(XoFieldUnitsToChars(Ring(), c.units), c.chars) << c.units;
        EXPECT_EQ(XoFieldCharsToUnits(Ring(), c.chars), c.units) << c.chars;
    }
}

TEST_F(FieldRanges, ConversionsClampToTheTextAndRoundTripAtItsEnds) {
    // "ab", a line, "e" + combining acute: 6 units of text and 5 characters, each with the
    // separator after the last paragraph.
    Set("ab\ne\xCC\x81");
    ASSERT_EQ(XoFieldTextLength(Ring()), 6);
    struct Case {
        int32_t units, chars;
    } round_trips[] = {{0, 0}, {2, 2}, {3, 3}, {5, 4}, {6, 5}};
    for (const Case& c : round_trips) {
        EXPECT_EQ(XoFieldUnitsToChars(Ring(), c.units), c.chars) << c.units;
        EXPECT_EQ(XoFieldCharsToUnits(Ring(), c.chars), c.units) << c.chars;
    }
    // Past the end: the end of the text; before the start: its start.
    EXPECT_EQ(XoFieldUnitsToChars(Ring(), 7), 5);
    EXPECT_EQ(XoFieldUnitsToChars(Ring(), INT32_MAX), 5);
    EXPECT_EQ(XoFieldCharsToUnits(Ring(), 6), 6);
    EXPECT_EQ(XoFieldCharsToUnits(Ring(), INT32_MAX), 6);
    EXPECT_EQ(XoFieldUnitsToChars(Ring(), -3), 0);
    EXPECT_EQ(XoFieldCharsToUnits(Ring(), -3), 0);
    // A cluster the index falls inside counts as before it.
    EXPECT_EQ(XoFieldUnitsToChars(Ring(), 4), 4);
    // A negative start is the text's start; an end before the start is the start.
    int32_t start = -5, end = -9;
    uint32_t number = 0;
    EXPECT_EQ(XoFieldParagraphAtIndex(Ring(), start, end, &number), Ring());
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(0, 0));
    EXPECT_EQ(number, 1u);
}

TEST_F(FieldRanges, ReplacingARangeJoinsAndSplitsParagraphs) {
    Set("abc\ndef\nghi");
    ASSERT_TRUE(Replace(2, 5, ""));
    EXPECT_EQ(Text(), "abef\nghi");
    ASSERT_TRUE(Replace(0, 0, "1\n2"));
    EXPECT_EQ(Text(), "1\n2abef\nghi");
    // Appending, and a range over the final separator.
    ASSERT_TRUE(Replace(kXoFieldIndexEnd, kXoFieldIndexEnd, "!"));
    EXPECT_EQ(Text(), "1\n2abef\nghi!");
    ASSERT_TRUE(Replace(0, XoFieldTextLength(Ring()), "x"));
    EXPECT_EQ(Text(), "x");
    ASSERT_TRUE(Replace(0, 1, ""));
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(XoFieldTextLength(Ring()), 1);
}

TEST_F(FieldRanges, ReplacedTextTakesTheStyleOfWhatItReplacesAndTheRestKeepsTheirs) {
    Set("one two three");
    Bold(1, 4, 7);
    ASSERT_EQ(Styled(1), "one [two] three");
    ASSERT_TRUE(Replace(4, 7, "2"));
    EXPECT_EQ(Styled(1), "one [2] three");
    // Text put after the bold word continues it; before the word it takes the plain run.
    ASSERT_TRUE(Replace(5, 5, "!"));
    EXPECT_EQ(Styled(1), "one [2!] three");
    ASSERT_TRUE(Replace(0, 0, "<"));
    EXPECT_EQ(Styled(1), "<one [2!] three");
    // Deleting the bold text leaves no bold run behind.
    ASSERT_TRUE(Replace(5, 7, ""));
    EXPECT_EQ(Styled(1), "<one  three");
    ASSERT_TRUE(Replace(5, 5, "x"));
    EXPECT_EQ(Styled(1), "<one x three");
}

TEST_F(FieldRanges, AReplacementAcrossParagraphsKeepsTheStylesOfBothEnds) {
    Set("head bold\nmiddle\nbold tail");
    Bold(1, 5, 9);
    Bold(3, 0, 4);
    // From inside the first bold word to inside the last one.
    ASSERT_TRUE(Replace(7, 19, "-\n-"));
    EXPECT_EQ(Text(), "head bo-\n-ld tail");
    EXPECT_EQ(Styled(1), "head [bo-]");
    EXPECT_EQ(Styled(2), "[-ld] tail");
}

TEST_F(FieldRanges, AShownFieldPutsTheCaretAfterTheNewTextAndAnswersItsSelection) {
    Set("abc\ndef");
    field.setRectAndGeometry({0, 0, 100, 100});
    field.open();
    ASSERT_TRUE(Replace(1, 5, "XY"));
    EXPECT_EQ(Text(), "aXYef");
    int32_t start = -1, end = -1;
    ASSERT_TRUE(field.getSelectedRange(start, end, false));
    EXPECT_EQ(std::make_pair(start, end), std::make_pair(3, 3));
    ASSERT_TRUE(field.setSelection(1, 4, false, false));
    XoStringRef text = nullptr;
    ASSERT_TRUE(field.getSelectedText(text));
    EXPECT_EQ(UTF8(text), "XYe");
    XoValueRelease(text);
}

TEST_F(FieldRanges, SortedLinesTakeTheirStylesAlong) {
    Set("pear\napple\nfig\n");
    Bold(2, 0, 5);
    XoExecContext context;
    ASSERT_TRUE(field.sortLines(context, 0, kXoChunkTypeLine, true, kXoSortKindText, nullptr));
    EXPECT_EQ(Text(), "apple\nfig\npear\n");
    EXPECT_EQ(Styled(1), "[apple]");
    EXPECT_EQ(Styled(3), "pear");
    ASSERT_TRUE(field.sortLines(context, 0, kXoChunkTypeLine, false, kXoSortKindText, nullptr));
    EXPECT_EQ(Text(), "pear\nfig\napple\n");
    EXPECT_EQ(Styled(3), "[apple]");
}

TEST_F(FieldRanges, FindModesAcceptMatchesAtTheirPlaces) {
    struct Case {
        const char* text;
        uint32_t mode, at, length;
        bool accepted;
        uint32_t box;
    } cases[] = {
        {"the finding", kXoFindModeNormal, 4, 3, true, 7},  // a word's start: the whole word
        {"the finding", kXoFindModeNormal, 5, 3, false, 0}, // inside a word
        {"a,finding.", kXoFindModeNormal, 2, 3, true, 7},   // after punctuation, up to it
        {"the find it", kXoFindModeWhole, 4, 4, true, 4},   // between spaces
        {"the finding", kXoFindModeWords, 4, 4, false, 0},  // not up to the word's end
        {"the find, it", kXoFindModeWords, 4, 4, true, 4},  // punctuation ends the word
        {"a,find it", kXoFindModeWhole, 2, 4, false, 0},    // only white space starts it
        {"the finding", kXoFindModeChars, 5, 3, true, 3},   // anywhere
        {"the finding", kXoFindModeString, 5, 3, true, 3},
    };
    for (const Case& c : cases) {
        uint32_t box = 0;
        XoAutoRef<XoString> text(StrUTF8(c.text).take());
        EXPECT_EQ(XoFieldFindAccepts(text.get(), c.mode, c.at, c.length, box), c.accepted)
            << c.text << c.mode;
        if (c.accepted) {
            EXPECT_EQ(box, c.box) << c.text << c.mode;
        }
    }
}

TEST_F(FieldRanges, FindBoxesTheFirstWordAndResumesAfterIt) {
    Set("one fin\nfinal fine");
    Xofoundfield.clear();
    XoAutoRef<XoString> fin(StrUTF8("fin").take());
    ASSERT_TRUE(XoFieldFindWord(&field, kXoFindModeNormal, fin.get(), 0, false));
    EXPECT_EQ(std::make_pair(Xofoundbox.start, Xofoundbox.length), std::make_pair(4, 3));
    ASSERT_TRUE(XoFieldFindWord(&field, kXoFindModeNormal, fin.get(), 0, true));
    EXPECT_EQ(std::make_pair(Xofoundbox.start, Xofoundbox.length), std::make_pair(8, 5));
    ASSERT_TRUE(XoFieldFindWord(&field, kXoFindModeNormal, fin.get(), 0, true));
    EXPECT_EQ(std::make_pair(Xofoundbox.start, Xofoundbox.length), std::make_pair(14, 4));
    // Nothing after the last: the box goes.
    EXPECT_FALSE(XoFieldFindWord(&field, kXoFindModeNormal, fin.get(), 0, true));
    EXPECT_FALSE(Xofoundfield.isValid());
    field.setFlag(true, kXoFieldFlagDontSearch);
    EXPECT_FALSE(XoFieldFindWord(&field, kXoFindModeNormal, fin.get(), 0, false));
}

} // namespace
