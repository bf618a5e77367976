// Paragraphs: their runs made lazily, kept tiling the text, found for the caret and for typing,
// split and merged as text is inserted and deleted; paragraphs split and joined; copies; and the
// index operations over surrogates and grapheme clusters.
#include "fields/tests/fields_test_support.h"
#include "objects/object_visitor.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;
using Runs = std::vector<std::pair<int32_t, int32_t>>;

// An owner that resolves every image source to one stand-in object of a known size.
class ImageOwner : public XoParagraphOwner {
  public:
    XoObject* openInlineImage(XoStringRef) override {
        ++opened;
        return reinterpret_cast<XoObject*>(&image);
    }
    void closeInlineImage(XoObject*) override { ++closed; }
    void getInlineImageSize(XoObject*, int32_t& r_width, int32_t& r_height) const override {
        r_width = 30;
        r_height = 10;
    }
    int image = 0;
    int opened = 0;
    int closed = 0;
};

TEST(Paragraph, RunsAreMadeWhenNeededAndTileTheText) {
    XoParagraph empty;
    EXPECT_EQ(empty.getBlocks(), nullptr);
    EXPECT_EQ(empty.getFocusedIndex(), 0);
    int32_t start = 0, end = 0;
    empty.getSelection(start, end);
    EXPECT_EQ(start, kXoParagraphNoIndex);
    EXPECT_EQ(empty.getBaseDirection(), -1);
    // Empty text still gets exactly one run of length 0, which removing empty runs keeps.
    ASSERT_NE(empty.getBlockAt(0, true, false), nullptr);
    EXPECT_EQ(RunsOf(empty), (Runs{{0, 0}}));
    EXPECT_FALSE(empty.removeEmptyBlocks(nullptr));
    EXPECT_EQ(RunsOf(empty), (Runs{{0, 0}}));

    // appendText adds a run when the last one is not empty, and fills an empty last run.
    auto paragraph = Paragraph("ab");
    XoBlock* first = paragraph->getBlocks();
    XoBlock* added = paragraph->appendText(Str("cd").get());
    EXPECT_NE(added, first);
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 2}, {2, 2}}));
    EXPECT_EQ(TextOf(*paragraph), "abcd");
    XoParagraph blank;
    ASSERT_TRUE(blank.ensureBlocks());
    XoBlock* only = blank.getBlocks();
    EXPECT_EQ(blank.appendText(Str("xy").get()), only);
    EXPECT_EQ(RunsOf(blank), (Runs{{0, 2}}));
}

TEST(Paragraph, TheRunOfAnIndex) {
    auto paragraph = Paragraph("aaabbbccc", {3, 6});
    XoBlock* a = RunAt(*paragraph, 0);
    XoBlock* b = RunAt(*paragraph, 1);
    XoBlock* c = RunAt(*paragraph, 2);
    struct Case {
        int32_t index;
        bool for_insert;
        bool prefer_before;
        bool caret_after;
        XoBlock* expected;
    };
    const Case cases[] = {
        {0, false, false, true, a},
        {1, false, false, true, a},
        {3, false, false, true, b}, // a boundary belongs to the run after it
        {3, false, true, true, a},  // unless the caret sits after the run before it
        {3, false, true, false, b},
        {9, false, false, true, c}, // the end is the last run's
        {kXoParagraphNoIndex, false, false, true, a},
        {42, false, false, true, c},
        {3, true, false, true, a}, // typing at a boundary continues the run before it
        {9, true, false, true, c},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.index);
        paragraph->setCaretAfter(test.caret_after);
        EXPECT_EQ(paragraph->getBlockAt(test.index, test.for_insert, test.prefer_before), test.expected);
    }
    // An empty run at the insertion point takes the typing.
    XoBlock* empty = nullptr;
    ASSERT_TRUE(a->split(3, empty));
    EXPECT_EQ(paragraph->getBlockAt(3, true, false), empty);
}

TEST(Paragraph, TypingBesideAnInlineImageGoesIntoARunOfItsOwn) {
    ImageOwner owner;
    auto paragraph = Paragraph("I");
    paragraph->setOwner(&owner);
    XoBlock* image = paragraph->getBlocks();
    XoColor red{0xFFFF, 0, 0};
    ASSERT_TRUE(image->setTextColor(&red));
    ASSERT_TRUE(image->setImageSource(Str("12").get()));
    paragraph->open(nullptr);
    EXPECT_EQ(owner.opened, 1);
    // Before the image: a new first run with the image's attributes but not its image.
    XoBlock* before = paragraph->getBlockAt(0, true, false);
    ASSERT_NE(before, image);
    EXPECT_EQ(paragraph->getBlocks(), before);
    EXPECT_FALSE(before->hasImage());
    XoColor colour{};
    EXPECT_TRUE(before->getTextColor(colour));
    EXPECT_TRUE(before->isOpen());
    paragraph->setFocusedIndex(1);
    ASSERT_TRUE(paragraph->insertText(Str("xy").get(), 0, 2));
    EXPECT_EQ(TextOf(*paragraph), "Ixy");
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 0}, {0, 1}, {1, 2}}));
    EXPECT_TRUE(RunAt(*paragraph, 1)->hasImage());
    EXPECT_EQ(paragraph->getFocusedIndex(), 3);
    // The image measures as the image.
    EXPECT_EQ(RunAt(*paragraph, 1)->getWidth(false), 30);
    EXPECT_EQ(RunAt(*paragraph, 1)->getAscent(), 12);
    // Closing merges what draws alike and closes the image.
    paragraph->close();
    EXPECT_EQ(owner.closed, 1);
    // An image run made empty loses its image.
    RunAt(*paragraph, 1)->setRange(1, 0);
    EXPECT_FALSE(RunAt(*paragraph, 1)->hasImage());
}

TEST(Paragraph, InsertingGrowsTheReceivingRunAndMovesTheRest) {
    auto paragraph = Paragraph("abcdef", {2, 4});
    paragraph->setFocusedIndex(3);
    ASSERT_TRUE(paragraph->insertText(Str("XYZ").get(), 1, 2));
    EXPECT_EQ(TextOf(*paragraph), "abcYZdef");
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 2}, {2, 4}, {6, 2}}));
    EXPECT_EQ(paragraph->getFocusedIndex(), 5);
    // At the very start the first run takes it.
    paragraph->setFocusedIndex(0);
    ASSERT_TRUE(paragraph->insertText(Str("_").get(), 0, 1));
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 3}, {3, 4}, {7, 2}}));
}

TEST(Paragraph, DeletingCutsRunsAndLeavesTheRunTheModeAsksFor) {
    struct Case {
        const char* name;
        int32_t start, end;
        XoParagraphDeleteMode mode;
        const char* text;
        Runs runs;
    };
    // "aaBBBcc": runs [0,2) [2,5) [5,7), the middle one bold.
    const Case cases[] = {
        {"inside one run", 3, 4, kXoParagraphDeleteCut, "aaBBcc", {{0, 2}, {2, 2}, {4, 2}}},
        {"a whole run", 2, 5, kXoParagraphDeleteCut, "aacc", {{0, 2}, {2, 2}}},
        {"across runs", 1, 6, kXoParagraphDeleteCut, "ac", {{0, 1}, {1, 1}}},
        {"a whole run, its style kept", 2, 5, kXoParagraphDeleteKeepStyle, "aacc", {{0, 2}, {2, 0}, {2, 2}}},
        {"inside a run, plain typing after",
         3,
         4,
         kXoParagraphDeletePlain,
         "aaBBcc",
         {{0, 2}, {2, 1}, {3, 0}, {3, 1}, {4, 2}}},
        {"past the end", 5, 9, kXoParagraphDeleteCut, "aaBBBcc", {{0, 2}, {2, 3}, {5, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto paragraph = Paragraph("aaBBBcc", {2, 5});
        ASSERT_TRUE(RunAt(*paragraph, 1)->setTextStyle(0x57));
        paragraph->setFocusedIndex(7);
        ASSERT_TRUE(paragraph->deleteRange(c.start, c.end, c.mode));
        EXPECT_EQ(TextOf(*paragraph), c.text);
        EXPECT_EQ(RunsOf(*paragraph), c.runs);
    }
    // The kept empty run carries the bold style for what is typed next.
    auto paragraph = Paragraph("aaBBBcc", {2, 5});
    ASSERT_TRUE(RunAt(*paragraph, 1)->setTextStyle(0x57));
    paragraph->setFocusedIndex(5);
    ASSERT_TRUE(paragraph->deleteRange(2, 5, kXoParagraphDeleteKeepStyle));
    EXPECT_EQ(paragraph->getFocusedIndex(), 2);
    ASSERT_TRUE(paragraph->insertText(Str("Z").get(), 0, 1));
    uint16_t style = 0;
    ASSERT_TRUE(RunAt(*paragraph, 1)->getTextStyle(style));
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 2}, {2, 1}, {3, 2}}));
    // Merging before a save folds runs that draw alike, but not a visited link into another.
    RunAt(*paragraph, 1)->clearTextStyle();
    RunAt(*paragraph, 2)->setVisited(true);
    EXPECT_TRUE(paragraph->mergeBlocks());
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 3}, {3, 2}}));
    EXPECT_TRUE(RunAt(*paragraph, 0)->sameAttributesAs(*RunAt(*paragraph, 1), true));
}

TEST(Paragraph, SplitAndJoinKeepTextRunsAndAttributes) {
    auto paragraph = Paragraph("one\ntwo", {2});
    ASSERT_TRUE(paragraph->setListStyle(kXoListStyleDecimal));
    ASSERT_TRUE(paragraph->setListIndex(4));
    paragraph->setFocusedIndex(5);
    XoParagraph* after = paragraph->split(3);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(paragraph->next(), after);
    EXPECT_EQ(TextOf(*paragraph), "one");
    EXPECT_EQ(TextOf(*after), "two");
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 2}, {2, 1}}));
    EXPECT_EQ(RunsOf(*after), (Runs{{0, 3}}));
    EXPECT_EQ(after->getListStyle(), kXoListStyleDecimal);
    EXPECT_EQ(after->getListIndex(), 0u); // the explicit number stays with the first
    EXPECT_EQ(after->getFocusedIndex(), 1);
    EXPECT_EQ(paragraph->getFocusedIndex(), 0);

    ASSERT_TRUE(paragraph->join(false));
    EXPECT_TRUE(paragraph->isAlone());
    EXPECT_EQ(TextOf(*paragraph), "onetwo");
    EXPECT_EQ(RunsOf(*paragraph), (Runs{{0, 2}, {2, 1}, {3, 3}}));
    EXPECT_EQ(paragraph->getFocusedIndex(), 3);

    // Split at the end: an empty paragraph with a run like the last one.
    ASSERT_TRUE(RunAt(*paragraph, 2)->setShift(4));
    XoParagraph* tail = paragraph->split(6);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(RunsOf(*tail), (Runs{{0, 0}}));
    int16_t shift = 0;
    EXPECT_TRUE(tail->getBlocks()->getShift(shift));
    // An empty paragraph joined with a styled one takes its attributes.
    XoParagraph* ring = paragraph.release();
    XoParagraph* empty = new XoParagraph;
    empty->insertBefore(ring);
    ring = empty;
    ASSERT_TRUE(empty->join(false));
    EXPECT_EQ(TextOf(*empty), "onetwo");
    EXPECT_EQ(empty->getListStyle(), kXoListStyleDecimal);
    XoParagraphDeleteRing(ring);
}

TEST(Paragraph, CopiesHoldTheirOwnTextRunsAndAttributes) {
    auto paragraph = Paragraph("copy me", {4});
    ASSERT_TRUE(RunAt(*paragraph, 1)->setLinkText(Str("l").get()));
    ASSERT_TRUE(paragraph->setMetadata(Str("meta").get()));
    paragraph->setBaseDirection(1);
    paragraph->open(nullptr);
    XoParagraph copy(*paragraph);
    EXPECT_FALSE(copy.isOpen());
    EXPECT_EQ(RunsOf(copy), (Runs{{0, 4}, {4, 3}}));
    EXPECT_EQ(RunAt(copy, 1)->getParagraph(), &copy);
    EXPECT_EQ(RunAt(copy, 1)->getLinkText(), RunAt(*paragraph, 1)->getLinkText());
    EXPECT_EQ(UTF8(copy.getMetadata()), "meta");
    EXPECT_TRUE(copy.isRightToLeft());
    paragraph->setFocusedIndex(0);
    ASSERT_TRUE(paragraph->insertText(Str("!").get(), 0, 1));
    EXPECT_EQ(TextOf(copy), "copy me");
    paragraph->close();
}

TEST(Paragraph, VisitsTheParagraphAndItsRunsInTheOrderAsked) {
    struct Order : XoObjectVisitor {
        std::string seen;
        bool onParagraph(void*) override {
            seen += 'P';
            return true;
        }
        bool onBlock(void*) override {
            seen += 'B';
            return true;
        }
    };
    auto paragraph = Paragraph("abc", {1});
    Order first;
    EXPECT_TRUE(paragraph->visit(0, 0, first));
    EXPECT_EQ(first.seen, "PBB");
    Order last;
    EXPECT_TRUE(paragraph->visit(2, 0, last));
    EXPECT_EQ(last.seen, "BBP");
}

TEST(Paragraph, IndexOperationsStepOverSurrogatesAndClusters) {
    // "e" + combining acute, a surrogate pair (U+1F600), "b c".
    auto paragraph = Paragraph("e\xCC\x81\xF0\x9F\x98\x80"
                               "b c");
    EXPECT_EQ(paragraph->getLength(), 7u);
    EXPECT_EQ(paragraph->getLength(true), 5u);
    EXPECT_EQ(paragraph->nextChar(0), 2);
    EXPECT_EQ(paragraph->nextChar(2), 4);
    EXPECT_EQ(paragraph->prevChar(4), 2);
    EXPECT_EQ(paragraph->prevChar(0), 0);
    EXPECT_EQ(paragraph->nextChar(7), 7);
    EXPECT_EQ(paragraph->codepointAt(2), 0x1F600u);
    EXPECT_EQ(paragraph->nextCodepointIndex(2), 4);
    EXPECT_EQ(paragraph->nextCodepointIndex(-5), 0);
    EXPECT_EQ(paragraph->prevCodepointIndex(4), 2);
    EXPECT_EQ(paragraph->prevCodepointIndex(1), 0);
    EXPECT_EQ(paragraph->nextWord(4), 5);
    EXPECT_EQ(paragraph->prevWord(7), 6);
    EXPECT_EQ(paragraph->nextWord(7), 7);
    EXPECT_TRUE(XoParagraph::isLineSeparator(0x0B));
    EXPECT_TRUE(XoParagraph::isLineSeparator(0x2028));
    EXPECT_FALSE(XoParagraph::isLineSeparator('\n'));
    EXPECT_EQ(XoParagraph::findParagraphBreak(StrUTF8("ab\ncd").get(), 0), 3);
    EXPECT_EQ(XoParagraph::findParagraphBreak(StrUTF8("ab\xE2\x80\xA9"
                                                      "cd")
                                                  .get(),
                                              1),
              3);
    EXPECT_EQ(XoParagraph::findParagraphBreak(StrUTF8("ab\ncd").get(), 3), -1);
}

} // namespace
