// Paragraph attributes: the attribute block to the byte and back at each version, its short and
// longer forms, effective values from the owner, the setters' rules, the exchange record, and
// list numbering with its labels.
#include "fields/tests/fields_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class ParagraphAttributes : public RecordTest {};

// An owner with field-wide values of its own.
class GridOwner : public XoParagraphOwner {
  public:
    uint32_t getTextAlign() const override { return 2; }
    int16_t getFirstIndent() const override { return 12; }
    bool getVGrid() const override { return vgrid; }
    int32_t getLeftMargin() const override { return 10; }
    // The test flips this after the owner is attached to a paragraph, to switch grid mode on and
    // off.
    bool vgrid = false;
};

TEST_F(ParagraphAttributes, OnlyHiddenWritesAnEmptyLowWordAndTheExtendedWord) {
    XoParagraph paragraph;
    ASSERT_TRUE(paragraph.setHidden(true));
    // After the kind byte come the empty text's length 00 00, the block size 00 04, a low word
    // with no bit set and the extended word 00 01. Hidden lives in the extended word alone, so the
    // low word is written even when it is empty.
    EXPECT_EQ(Save(paragraph, 8100), B({0x1A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01}));
    XoParagraph read;
    ASSERT_EQ(Load(read, Save(paragraph, 8100), 8100), kXoIOStatusOk);
    EXPECT_TRUE(read.isHidden());
    // A block with fewer than 2 bytes left reads no extended bits.
    XoParagraph short_block;
    // The size 3 leaves one byte, 07, after the low word. Half a word is not taken as extended
    // bits, or its lowest bit would hide the paragraph, yet the load succeeds and the block still
    // gives the paragraph an attribute record.
    ASSERT_EQ(Load(short_block, B({0x1A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x07}), 8100), kXoIOStatusOk);
    EXPECT_TRUE(short_block.hasAttributes());
    EXPECT_FALSE(short_block.isHidden());
    // Below 5500 there is no attribute block: the paragraph is kind 12.
    EXPECT_EQ(Save(paragraph, 2400), B({0x0C, 0x00, 0x00}));
}

TEST_F(ParagraphAttributes, EveryAttributeRoundTripsThroughEachVersion) {
    // 2400 is left out because a paragraph of that version has no attribute block to read back.
    for (uint32_t version : {5500u, 7000u, 8100u}) {
        SCOPED_TRACE(version);
        auto paragraph = Paragraph("item");
        XoParagraphAttributes* a = paragraph->editAttributes();
        ASSERT_NE(a, nullptr);
        // The fields below are written directly into the record, so the bits that mark them as
        // present are set by hand. For the grid and wrap settings the bit only says that a value
        // exists; the value itself is in gridFlags.
        a->flags |= kXoParagraphHasTextAlign | kXoParagraphHasLeftIndent | kXoParagraphHasRightIndent |
                    kXoParagraphHasSpaceAbove | kXoParagraphHasSpaceBelow | kXoParagraphHasTabStops |
                    kXoParagraphHasBackgroundColor | kXoParagraphHasBorderWidth | kXoParagraphHasHGrid |
                    kXoParagraphHasBorderColor | kXoParagraphHasDontWrap | kXoParagraphHasPadding |
                    kXoParagraphHasTabAlign;
        a->setTextAlign(3);
        a->leftIndent = -5;
        a->rightIndent = 6;
        a->spaceAbove = 7;
        a->spaceBelow = 8;
        // The last stop is repeated on purpose: in grid mode two equal last stops fix the row
        // width, so a round trip has to keep the duplicate.
        const uint16_t stops[] = {32, 96, 96};
        ASSERT_TRUE(a->setTabs(stops, 3));
        const int32_t aligns[] = {0, 1, 2};
        ASSERT_TRUE(a->setTabAligns(aligns, 3));
        a->backgroundColor = 0xFF112233;
        a->borderColor = 0xFF445566;
        a->borderWidth = 2;
        a->gridFlags = kXoParagraphGridH | kXoParagraphGridDontWrap;
        a->padding = 3;
        // The style comes before the indent because a list indent set on a paragraph that is not
        // yet a list turns it into a disc list at depth 1.
        ASSERT_TRUE(paragraph->setListStyle(kXoListStyleUpperRoman));
        // The setter counts depths from 1 and the getter from 0, so 3 is read back as 2.
        ASSERT_TRUE(paragraph->setListDepth(3));
        // Only the size of a list indent survives: -24 is read back as 24, and the marker indent
        // follows it.
        ASSERT_TRUE(paragraph->setListIndent(-24));
        ASSERT_TRUE(paragraph->setListIndex(9));
        ASSERT_TRUE(paragraph->setMetadata(Str("para meta").get()));
        ASSERT_TRUE(paragraph->setHidden(true));
        Bytes bytes = Save(*paragraph, version);
        EXPECT_EQ(bytes[0], 0x1A);

        XoParagraph read;
        ASSERT_EQ(Load(read, bytes, version), kXoIOStatusOk);
        EXPECT_EQ(TextOf(read), "item");
        EXPECT_EQ(read.getTextAlign(), 3u);
        EXPECT_EQ(read.getListStyle(), kXoListStyleUpperRoman);
        EXPECT_EQ(read.getListDepth(), 2u);
        EXPECT_EQ(read.getListIndent(), 24);
        EXPECT_EQ(read.getListMarkerIndent(), 24);
        EXPECT_EQ(read.getLeftIndent(), -5);
        EXPECT_EQ(read.getRightIndent(), 6);
        EXPECT_EQ(read.getSpaceAbove(), 7);
        EXPECT_EQ(read.getSpaceBelow(), 8);
        const uint16_t* got_stops = nullptr;
        uint16_t count = 0;
        // Starts as true so that the false expected below can only come from the call.
        bool vgrid = true;
        read.getTabStops(got_stops, count, vgrid);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(got_stops[2], 96);
        EXPECT_FALSE(vgrid); // a list paragraph is never in grid mode
        const int32_t* got_aligns = nullptr;
        int32_t fallback = -1;
        read.getTabAligns(got_aligns, count, fallback);
        ASSERT_EQ(count, 3);
        EXPECT_EQ(got_aligns[1], 1);
        EXPECT_EQ(fallback, 0);
        uint32_t pixel = 0;
        ASSERT_TRUE(read.getBackgroundColor(pixel));
        EXPECT_EQ(pixel, 0xFF112233u);
        // Each 8-bit channel is widened to 16 bits by multiplying by 257: the green byte 0x55 of
        // 0xFF445566 becomes 0x5555.
        EXPECT_EQ(read.getBorderColor().green, 0x55 * 257);
        EXPECT_EQ(read.getBorderWidth(), 2);
        EXPECT_TRUE(read.getHGrid());
        EXPECT_TRUE(read.getDontWrap());
        EXPECT_EQ(read.getPadding(), 3);
        EXPECT_EQ(read.getListIndex(), 9u);
        EXPECT_EQ(UTF8(read.getMetadata()), "para meta");
        EXPECT_TRUE(read.isHidden());
        // Writing the loaded paragraph again must give the same bytes, which also covers stored
        // values that have no check of their own above.
        EXPECT_EQ(Save(read, version), bytes);
    }
}

TEST_F(ParagraphAttributes, LaterBlockDataIsPassedOver) {
    // A block of 8 bytes: the low word (leftIndent), its value, the extended word and 2 bytes
    // of a later writer, which are passed over so that the run follows.
    Bytes bytes = B({0x1A, 0x00, 0x01, 'a',  0x00, 0x08, 0x00, 0x08, 0x00, 0x05, 0x00, 0x00, 0xEE, 0xEE,
                     0x0D, 0x20, 0x00, 0x00, 0x00, 0,    0,    0,    0,    0,    0,    0,    2});
    XoParagraph read;
    // The block size, not the last known word, decides where reading goes on. Stopping after the
    // extended word would leave 0xEE to be taken as the next record's kind instead of the run's
    // 0x0D.
    ASSERT_EQ(Load(read, bytes, 8100), kXoIOStatusOk);
    EXPECT_EQ(read.getLeftIndent(), 5);
    EXPECT_EQ(read.countBlocks(), 1u);
}

TEST_F(ParagraphAttributes, UnsetValuesComeFromTheOwnerOrTheirDefaults) {
    // Declared before the paragraph, so it is destroyed after it and the paragraph's owner pointer
    // stays valid throughout.
    GridOwner owner;
    auto paragraph = Paragraph("x");
    paragraph->setOwner(&owner);
    EXPECT_FALSE(paragraph->hasAttributes());
    EXPECT_EQ(paragraph->getTextAlign(), 2u);
    EXPECT_EQ(paragraph->getFirstIndent(), 12);
    EXPECT_EQ(paragraph->getListStyle(), 0u);
    EXPECT_EQ(paragraph->getCellPadding(), 0);
    // This compares references, so unset metadata has to be the shared empty string itself and not
    // just an empty one.
    EXPECT_EQ(paragraph->getMetadata(), kXoEmptyString);
    // A closed owner's default tab stop.
    const uint16_t* stops = nullptr;
    uint16_t count = 0;
    bool vgrid = false;
    paragraph->getTabStops(stops, count, vgrid);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(stops[0], 64);
    // In the owner's grid mode: no first indent, always no wrap, cell padding from its margin.
    owner.vgrid = true;
    // The getters ask the owner at each call, so the changed field takes effect without attaching
    // it again: the 12 seen above is now 0.
    EXPECT_EQ(paragraph->getFirstIndent(), 0);
    EXPECT_TRUE(paragraph->getDontWrap());
    EXPECT_EQ(paragraph->getCellPadding(), 7);
    // With only the default stop there is no repeated last stop to close the row, and -1 stands
    // for no fixed width.
    EXPECT_EQ(paragraph->getFixedRowWidth(), -1);
    XoParagraphAttributes* a = paragraph->editAttributes();
    // The two equal last stops close the row at 120, and its fixed width is one less, 119.
    const uint16_t fixed[] = {40, 120, 120};
    ASSERT_TRUE(a->setTabs(fixed, 3));
    a->flags |= kXoParagraphHasTabStops;
    EXPECT_EQ(paragraph->getFixedRowWidth(), 119);
    // Right to left, with no tab alignments anywhere, aligns tabs right.
    paragraph->setBaseDirection(1);
    const int32_t* aligns = nullptr;
    int32_t fallback = 0;
    paragraph->getTabAligns(aligns, count, fallback);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(fallback, 2);
}

TEST_F(ParagraphAttributes, SettersKeepTheirRules) {
    auto paragraph = Paragraph("x");
    ASSERT_TRUE(paragraph->setFirstIndent(-10));
    // A negative first indent serves as room for the marker: -10 gives 10 while no list indent is
    // set.
    EXPECT_EQ(paragraph->getListMarkerIndent(), 10);
    // A list indent on a paragraph that is not a list makes it a disc list at depth 1 and
    // replaces the first indent.
    ASSERT_TRUE(paragraph->setListIndent(30));
    EXPECT_EQ(paragraph->getListStyle(), kXoListStyleDisc);
    EXPECT_EQ(paragraph->getListDepth(), 0u);
    EXPECT_EQ(paragraph->getAttributes()->flags & kXoParagraphHasFirstIndent, 0u);
    EXPECT_EQ(paragraph->getListMarkerIndent(), 30);
    // Depths outside the accepted range are refused with false, not clamped; 0 is refused because
    // the setter counts from 1.
    EXPECT_FALSE(paragraph->setListDepth(17));
    EXPECT_FALSE(paragraph->setListDepth(0));
    // Clearing every attribute frees the record.
    ASSERT_TRUE(paragraph->setListStyle(0));
    // Clearing a bit directly in the record frees nothing, so freeAttributesIfEmpty has to be
    // called afterwards to drop a record with nothing left in it.
    paragraph->editAttributes()->flags &= ~kXoParagraphHasListIndent;
    paragraph->freeAttributesIfEmpty();
    EXPECT_FALSE(paragraph->hasAttributes());
    // Empty metadata counts as unset and must not leave a record behind.
    ASSERT_TRUE(paragraph->setMetadata(kXoEmptyString));
    EXPECT_FALSE(paragraph->hasAttributes());
}

TEST_F(ParagraphAttributes, TheExchangeRecordCarriesWhatIsSet) {
    auto paragraph = Paragraph("x");
    ASSERT_TRUE(paragraph->setListStyle(kXoListStyleDecimal));
    ASSERT_TRUE(paragraph->setListDepth(2));
    ASSERT_TRUE(paragraph->setListIndent(-16));
    ASSERT_TRUE(paragraph->setHidden(true));
    ASSERT_TRUE(paragraph->setMetadata(Str("m").get()));
    XoParagraphStyle style;
    paragraph->exportStyle(style);
    // The three presence words are compared whole, so a bit for an attribute that was not set
    // would fail here. Hidden has no bit in them and travels only in gridFlags.
    EXPECT_EQ(style.has, XoParagraphStyle::kListStyle);
    EXPECT_EQ(style.hasMore, XoParagraphStyle::kListIndent);
    EXPECT_EQ(style.hasMore2, XoParagraphStyle::kMetadata);
    // The style, 4 for decimal, starts at bit 2 and the depth, counted from 0, at bit 6: depth 2
    // is stored as 1, giving 16 + 64 = 80.
    EXPECT_EQ(style.packed, 4 << 2 | 1 << 6);
    EXPECT_EQ(style.listIndent, 16);
    EXPECT_EQ(style.gridFlags, kXoParagraphGridHidden);
    XoParagraph other;
    ASSERT_TRUE(other.importStyle(style));
    EXPECT_EQ(other.getListStyle(), kXoListStyleDecimal);
    EXPECT_EQ(other.getListDepth(), 1u);
    EXPECT_EQ(other.getListIndent(), 16);
    EXPECT_TRUE(other.isHidden());
    EXPECT_EQ(UTF8(other.getMetadata()), "m");
    // Nothing present: no record.
    ASSERT_TRUE(other.importStyle(XoParagraphStyle{}));
    EXPECT_FALSE(other.hasAttributes());
}

TEST(ListLabels, EachStyleFormatsItsNumber) {
    struct Case {
        uint32_t style;
        uint32_t number;
        const char* label;
    };
    // Latin labels count in base 26 without a zero digit: 27 is 26 + 1, "aa", 702 is 26 * 26 + 26,
    // "ZZ", and 703 is the first with three letters. The Roman label for 5000 has only four Ms.
    // Styles without a number succeed with an empty label.
    const Case cases[] = {
        {kXoListStyleDecimal, 1, "1."},
        {kXoListStyleDecimal, 42, "42."},
        {kXoListStyleLowerLatin, 1, "a."},
        {kXoListStyleLowerLatin, 26, "z."},
        {kXoListStyleLowerLatin, 27, "aa."},
        {kXoListStyleLowerLatin, 28, "ab."},
        {kXoListStyleUpperLatin, 702, "ZZ."},
        {kXoListStyleUpperLatin, 703, "AAA."},
        {kXoListStyleLowerRoman, 4, "iv."},
        {kXoListStyleLowerRoman, 1999, "mcmxcix."},
        {kXoListStyleUpperRoman, 2024, "MMXXIV."},
        {kXoListStyleUpperRoman, 5000, "MMMM."},
        {kXoListStyleDisc, 3, ""},
        {kXoListStyleSkip, 3, ""},
    };
    for (const Case& c : cases) {
        XoStringRef label = nullptr;
        ASSERT_TRUE(formatListLabel(c.style, c.number, label));
        EXPECT_EQ(UTF8(label), c.label) << c.style << " " << c.number;
        // The caller owns the label it receives and releases it.
        XoValueRelease(label);
    }
    // The flag picks the encoding of the same bullet: 0x95 is its Windows-1252 byte and 0x2022 its
    // Unicode code point.
    EXPECT_EQ(listBulletChar(kXoListStyleDisc, false), 0x95);
    EXPECT_EQ(listBulletChar(kXoListStyleDisc, true), 0x2022);
    EXPECT_EQ(listBulletChar(kXoListStyleCircle, true), 0x25E6);
    EXPECT_EQ(listBulletChar(kXoListStyleSquare, true), 0x25AA);
    // A style with no bullet of its own gets the square's.
    EXPECT_EQ(listBulletChar(kXoListStyleDecimal, true), 0x25AA);
}

// A ring of paragraphs, each given as (style, depth, explicit index); style 0 is not a list.
class ListRing {
  public:
    explicit ListRing(std::initializer_list<std::tuple<uint32_t, uint32_t, uint32_t>> items) {
        for (auto [style, depth, index] : items) {
            auto* paragraph = new XoParagraph;
            if (style != 0) {
                // EXPECT is used here because the fatal ASSERT macros return from the function,
                // which a constructor does not allow.
                EXPECT_TRUE(paragraph->setListStyle(style));
                EXPECT_TRUE(paragraph->setListDepth(depth));
                // An index of 0 leaves the number to be counted; another value sets it outright.
                EXPECT_TRUE(paragraph->setListIndex(index));
            }
            paragraph->appendTo(m_ring);
            m_items.push_back(paragraph);
        }
    }
    // The ring is deleted by the destructor, so a copy would delete the same paragraphs twice.
    ListRing(const ListRing&) = delete;
    ListRing& operator=(const ListRing&) = delete;
    ~ListRing() { XoParagraphDeleteRing(m_ring); }
    std::string label(size_t n) const {
        XoStringRef label = nullptr;
        // The paragraph before the ring's first is its last, which marks where a count going
        // backwards has to end instead of running round the ring.
        EXPECT_TRUE(m_items[n]->getListLabel(m_ring->previous(), label));
        std::string text = UTF8(label);
        XoValueRelease(label);
        return text;
    }

  private:
    XoParagraph* m_ring = nullptr;
    // Gives access by position only; the paragraphs belong to the ring.
    std::vector<XoParagraph*> m_items;
};

TEST(ListLabels, NumberingCountsItsOwnDepthAndStyleBackToTheFirstParagraph) {
    constexpr uint32_t D = kXoListStyleDecimal;
    constexpr uint32_t L = kXoListStyleLowerLatin;
    ListRing ring({{D, 1, 0},
                   {L, 2, 0},
                   {L, 2, 0},
                   {D, 1, 0},
                   {kXoListStyleSkip, 1, 0},
                   {D, 1, 0},
                   {0, 1, 0},
                   {D, 1, 0},
                   {D, 1, 7},
                   {D, 1, 0},
                   {L, 1, 0},
                   {kXoListStyleUpperRoman, 1, 0}});
    EXPECT_EQ(ring.label(0), "1.");
    EXPECT_EQ(ring.label(1), "a.");
    EXPECT_EQ(ring.label(2), "b.");
    // A deeper item between two items does not interrupt their numbering; nor does a skip.
    EXPECT_EQ(ring.label(3), "2.");
    EXPECT_EQ(ring.label(5), "3.");
    // A paragraph that is not a list restarts it.
    EXPECT_EQ(ring.label(7), "1.");
    // An explicit number, and the number after it.
    EXPECT_EQ(ring.label(8), "7.");
    EXPECT_EQ(ring.label(9), "8.");
    // Another style at the same depth starts its own count.
    EXPECT_EQ(ring.label(10), "a.");
    EXPECT_EQ(ring.label(11), "I.");
}

} // namespace
