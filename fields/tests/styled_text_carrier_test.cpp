// The styled-text carrier: its record (an empty carrier is its kind byte alone, and a reader
// leaves the next record's kind byte), taking its paragraphs, and a pickle round trip that
// gives back the same paragraphs, runs and attributes owned by the destination field.
#include "fields/field.h"
#include "fields/styled_text_carrier.h"
#include "fields/tests/fields_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/value_utilities.h"
#include "stacks/object_pickle.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class StyledTextCarrier : public RecordTest {};

// The records of a ring at 8100, one after another.
Bytes RecordsOf(XoParagraph* ring) {
    Bytes all;
    XoParagraph* paragraph = ring;
    do {
        all = all + Save(*paragraph, 8100);
        paragraph = paragraph->next();
    } while (paragraph != ring);
    return all;
}

TEST_F(StyledTextCarrier, AnEmptyCarrierIsItsKindByteAndLeavesTheNextRecord) {
    XoStyledText empty;
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return empty.save(stream, 0, false, 8100); }),
              B({25}));
    // Loading starts after the kind byte: the next record's kind byte stays unread.
    Input input(B({4, 0}));
    XoStyledText loaded;
    ASSERT_EQ(loaded.load(*input, 8100), kXoIOStatusOk);
    EXPECT_EQ(loaded.getParagraphs(), nullptr);
    uint8_t next = 0;
    ASSERT_EQ(input->readUInt8(next), kXoIOStatusOk);
    EXPECT_EQ(next, 4);
}

TEST_F(StyledTextCarrier, TakingTheParagraphsTwiceGivesNoneTheSecondTime) {
    XoStyledText carrier;
    carrier.setParagraphs(Paragraph("one").release());
    FontOwner owner;
    XoParagraph* taken = carrier.takeParagraphs(&owner);
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(taken->getOwner(), &owner);
    EXPECT_EQ(carrier.takeParagraphs(&owner), nullptr);
    XoParagraphDeleteRing(taken);
}

TEST_F(StyledTextCarrier, APickleGivesBackTheSameParagraphs) {
    XoParagraph* ring = nullptr;
    auto first = Paragraph("plain bold", {6});
    ASSERT_TRUE(RunAt(*first, 1)->setTextStyle(0x0155)); // bold
    ASSERT_TRUE(RunAt(*first, 1)->setFontName(XoNAME("Liberation Sans")));
    ASSERT_TRUE(RunAt(*first, 1)->setTextSize(18));
    ASSERT_TRUE(first->setListStyle(kXoListStyleDecimal));
    ASSERT_TRUE(first->setMetadata(Str("note").get()));
    first.release()->appendTo(ring);
    auto second = Paragraph("\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    uint32_t align = 1;
    ASSERT_TRUE(second->setAttributeValue(kXoParagraphHasTextAlign, &align));
    second.release()->appendTo(ring);
    Bytes expected = RecordsOf(ring);

    XoStyledText carrier;
    carrier.setParagraphs(ring);
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectToData(&carrier, 0, data));
    std::span<const uint8_t> bytes = XoDataGetSpan(data);
    ASSERT_GT(bytes.size(), 12u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Text("ZARB8100"));
    uint32_t length =
        uint32_t(bytes[8]) << 24 | uint32_t(bytes[9]) << 16 | uint32_t(bytes[10]) << 8 | bytes[11];
    EXPECT_EQ(length, bytes.size() - 12);

    XoField field;
    XoObject* objects = XoUnpickleObjects(data, &field);
    ASSERT_NE(objects, nullptr);
    EXPECT_TRUE(objects->isAlone());
    auto* unpickled = static_cast<XoStyledText*>(objects);
    XoParagraph* back = unpickled->takeParagraphs(&field);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->getOwner(), &field);
    EXPECT_EQ(RecordsOf(back), expected);
    XoParagraphDeleteRing(back);
    delete unpickled;

    // Damaged data gives nothing.
    Bytes damaged(bytes.begin(), bytes.end());
    damaged[11] = uint8_t(damaged[11] + 1);
    XoDataRef bad = nullptr;
    ASSERT_TRUE(XoDataCreateWithBytes(damaged.data(), uint32_t(damaged.size()), bad));
    EXPECT_EQ(XoUnpickleObjects(bad, &field), nullptr);
    XoValueRelease(bad);
    XoValueRelease(data);
}

} // namespace
