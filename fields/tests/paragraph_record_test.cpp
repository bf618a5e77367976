// The paragraph and run records of stack files: byte vectors written by the record rules, round
// trips of every run attribute through each version, the legacy text forms, records that must be
// read and left, hostile records, and text too long for an older version.
#include "fields/tests/fields_test_support.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "stacks/stack_file_io.h"

#include <gtest/gtest.h>

namespace {

using namespace fields_test;

class ParagraphRecord : public RecordTest {};

TEST_F(ParagraphRecord, SmallRecordsToTheByte) {
    {
        // 8100: the 7.0 text, one plain run with the font-table index and a byte range.
        auto paragraph = Paragraph("Hi");
        paragraph->addFontsToTable(8100);
        EXPECT_EQ(Save(*paragraph, 8100), B({0x0C, 0x00, 0x02, 'H',  'i',  0x0D, 0x27, 0x00, 0x00, 0x08,
                                             0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x04}));
    }
    {
        XoLogicalFontTableFinish();
        // 2400, native text: the counted C string; a red bold run with character ranges and
        // the font bits inverted (name and size are not the run's own).
        auto paragraph = Paragraph("Hi");
        XoBlock* run = paragraph->getBlocks();
        XoColor red{0xFFFF, 0, 0};
        ASSERT_TRUE(run->setTextColor(&red));
        ASSERT_TRUE(run->setTextStyle(0x57));
        paragraph->addFontsToTable(2400);
        EXPECT_EQ(Save(*paragraph, 2400),
                  B({0x0C, 0x00, 0x03, 'H',  'i',  0x00, 0x0D, 0x03, 0x00, 0x40, 0x08, 0x00,
                     0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}));
    }
    {
        XoLogicalFontTableFinish();
        // 7000, a run with metadata: kind 27 with the length of its attribute block.
        auto paragraph = Paragraph("m");
        ASSERT_TRUE(paragraph->getBlocks()->setMetadata(Str("m").get()));
        paragraph->addFontsToTable(7000);
        EXPECT_EQ(Save(*paragraph, 7000), B({0x0C, 0x00, 0x01, 'm',  0x1B, 0x00, 0x09, 0x27, 0x00, 0x80,
                                             0x08, 0x00, 0x00, 0x00, 0x01, 'm',  0x00, 0x00, 0x00, 0x02}));
        // Below 5500 the metadata is not stored and the record is kind 13.
        Bytes old = Save(*paragraph, 5400);
        ASSERT_GE(old.size(), 5u);
        EXPECT_EQ(old[5], 0x0D);
    }
}

// A paragraph with a run of every attribute, through each version.
TEST_F(ParagraphRecord, EveryRunAttributeRoundTripsThroughEachVersion) {
    for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
        SCOPED_TRACE(version);
        XoLogicalFontTableFinish();
        auto paragraph = Paragraph("plain styled linked", {6, 13});
        XoBlock* styled = RunAt(*paragraph, 1);
        XoColor colour{0x1234, 0x5678, 0x9ABC};
        XoColor back{0xFFFF, 0x8080, 0};
        ASSERT_TRUE(styled->setTextColor(&colour));
        ASSERT_TRUE(styled->setBackgroundColor(&back));
        ASSERT_TRUE(styled->setShift(-3));
        ASSERT_TRUE(styled->setFontName(Name("Courier New").get()));
        ASSERT_TRUE(styled->setTextSize(18));
        ASSERT_TRUE(styled->setTextStyle(0x1157));
        XoBlock* linked = RunAt(*paragraph, 2);
        ASSERT_TRUE(linked->setLinkText(Str("http://example.invalid/a").get()));
        ASSERT_TRUE(linked->setMetadata(Str("note").get()));
        paragraph->addFontsToTable(version);
        Bytes bytes = Save(*paragraph, version);

        XoParagraph read;
        ASSERT_EQ(Load(read, bytes, version), kXoIOStatusOk);
        EXPECT_EQ(TextOf(read), "plain styled linked");
        ASSERT_EQ(RunsOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 6}, {6, 7}, {13, 6}}));
        XoBlock* s = RunAt(read, 1);
        XoColor got{};
        ASSERT_TRUE(s->getTextColor(got));
        EXPECT_EQ(got.red, 0x1234);
        EXPECT_EQ(got.blue, 0x9ABC);
        ASSERT_TRUE(s->getBackgroundColor(got));
        EXPECT_EQ(got.green, 0x8080);
        int16_t shift = 0;
        ASSERT_TRUE(s->getShift(shift));
        EXPECT_EQ(shift, -3);
        XoNameRef name = nullptr;
        ASSERT_TRUE(s->getFontName(name));
        EXPECT_EQ(UTF8(XoNameGetString(name)), "Courier New");
        uint16_t size = 0, style = 0;
        ASSERT_TRUE(s->getTextSize(size));
        ASSERT_TRUE(s->getTextStyle(style));
        EXPECT_EQ(size, 18);
        EXPECT_EQ(style, 0x1157);
        // The plain runs stay plain: no font attribute of their own.
        EXPECT_FALSE(RunAt(read, 0)->getFontName(name));
        XoBlock* l = RunAt(read, 2);
        EXPECT_EQ(UTF8(l->getLinkText()), "http://example.invalid/a");
        EXPECT_EQ(UTF8(l->getMetadata()), version >= 5500 ? "note" : "");
        // Read strings are interned: equal links are the same string.
        XoValueRef unique = nullptr;
        ASSERT_TRUE(XoValueInter(Str("http://example.invalid/a").get(), unique));
        EXPECT_EQ(unique, l->getLinkText());
        XoValueRelease(unique);
        // Written again, the bytes are the same.
        EXPECT_EQ(Save(read, version), bytes);
    }
}

TEST_F(ParagraphRecord, UnicodeTextInOldVersionsTravelsAsBigEndianUnitsWithByteRanges) {
    auto paragraph = Paragraph("a\xE2\x82\xAC\xF0\x9F\x98\x80z", {1});
    ASSERT_TRUE(RunAt(*paragraph, 1)->setShift(2));
    ASSERT_FALSE(paragraph->isTextNative());
    Bytes bytes = Save(*paragraph, 5500);
    // The text: 5 units = 10 bytes and the zero, counted together.
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 14),
              B({0x0C, 0x00, 0x0B, 0x00, 'a', 0x20, 0xAC, 0xD8, 0x3D, 0xDE, 0x00, 0x00, 'z', 0x00}));
    XoParagraph read;
    ASSERT_EQ(Load(read, bytes, 5500), kXoIOStatusOk);
    EXPECT_EQ(TextOf(read), "a\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(RunsOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 4}}));
}

TEST_F(ParagraphRecord, LegacyRunsMapTheirBytesIntoText) {
    // A run that says it is Unicode with an odd byte length: the odd byte is one more unit.
    Bytes odd =
        B({0x0C, 0x00, 0x04, 0x00, 'A', 'B', 0x00, 0x0D, 0x20, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03});
    XoParagraph read;
    ASSERT_EQ(Load(read, odd, 2400), kXoIOStatusOk);
    ASSERT_EQ(XoParagraph(read).getLength(), 2u);
    EXPECT_EQ(XoStringGetCharAtIndex(read.getTextRef(), 0), u'A');
    EXPECT_EQ(XoStringGetCharAtIndex(read.getTextRef(), 1), u'B');
    EXPECT_EQ(RunsOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 2}}));

    // No run records: the whole text, one run made when first needed.
    XoParagraph bare;
    Input input(B({0x0C, 0x00, 0x04, 'a', 'b', 'c', 0x00, 0x0C}));
    ASSERT_EQ(Load(bare, *input, 2400), kXoIOStatusOk);
    EXPECT_EQ(TextOf(bare), "abc");
    EXPECT_EQ(bare.getBlocks(), nullptr);
    ASSERT_NE(bare.getBlockAt(0, false, false), nullptr);
    EXPECT_EQ(RunsOf(bare), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}}));
    // The next paragraph's kind byte is left for the reader.
    uint8_t next = 0;
    ASSERT_EQ(input->readUInt8(next), kXoIOStatusOk);
    EXPECT_EQ(next, 0x0C);

    // A file in the Mac character set: native runs and a bare text are translated.
    Xotranslatemac = true;
    XoParagraph mac;
    ASSERT_EQ(
        Load(mac, B({0x0C, 0x00, 0x03, 0x8E, 'x', 0x00, 0x0D, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x02}), 2400),
        kXoIOStatusOk);
    XoParagraph mac_bare;
    ASSERT_EQ(Load(mac_bare, B({0x0C, 0x00, 0x02, 0x8E, 0x00}), 2400), kXoIOStatusOk);
    Xotranslatemac = false;
    EXPECT_EQ(TextOf(mac), "\xC3\xA9x");
    EXPECT_EQ(TextOf(mac_bare), "\xC3\xA9");

    // A run reaching past the text is cut to it.
    XoParagraph cut;
    ASSERT_EQ(
        Load(cut, B({0x0C, 0x00, 0x03, 'x', 'y', 0x00, 0x0D, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x09}),
             2400),
        kXoIOStatusOk);
    EXPECT_EQ(TextOf(cut), "y");
}

TEST_F(ParagraphRecord, OldInlineFontsAndLaterAttributeDataAreRead) {
    // Up to 1300 a run carries its font inline: name, size and style, all its own.
    Bytes inline_font = B({0x0C, 0x00, 0x02, 'q', 0x00, 0x0D, 0x00, 0x00, 0x00, 0x08, 0x00, 0x06, 'T',
                           'i',  'm',  'e',  's', 0x00, 0x00, 0x0C, 0x00, 0x57, 0x00, 0x00, 0x00, 0x01});
    XoParagraph old;
    ASSERT_EQ(Load(old, inline_font, 1300), kXoIOStatusOk);
    XoNameRef name = nullptr;
    uint16_t size = 0, style = 0;
    ASSERT_TRUE(old.getBlocks()->getFontName(name));
    EXPECT_EQ(UTF8(XoNameGetString(name)), "Times");
    ASSERT_TRUE(old.getBlocks()->getTextSize(size));
    ASSERT_TRUE(old.getBlocks()->getTextStyle(style));
    EXPECT_EQ(size, 12);
    EXPECT_EQ(style, 0x57);

    // A kind-27 block holding bytes a later writer added: they are passed over.
    Bytes later = B({0x0C, 0x00, 0x01, 'm',  0x1B, 0x00, 0x0A, 0x20, 0x00, 0x80, 0x00,
                     0x00, 0x01, 'm',  0xEE, 0xEE, 0xEE, 0x00, 0x00, 0x00, 0x02});
    XoParagraph read;
    ASSERT_EQ(Load(read, later, 7000), kXoIOStatusOk);
    EXPECT_EQ(UTF8(read.getBlocks()->getMetadata()), "m");
    EXPECT_EQ(RunsOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}}));

    // A kind-13 record never carries metadata, whatever its flags say.
    Bytes flagged = B({0x0C, 0x00, 0x01, 'm', 0x0D, 0x20, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x02});
    XoParagraph plain;
    ASSERT_EQ(Load(plain, flagged, 7000), kXoIOStatusOk);
    EXPECT_EQ((plain.getBlocks()->getFlags() & kXoBlockHasMetadata), 0u);

    // A font index past the table gives the default entry.
    Bytes indexed = B({0x0C, 0x00, 0x01, 'm', 0x0D, 0x20, 0x00, 0x00, 0x08, 0x00, 0x07, 0x00, 0x00, 0x00,
                       0x00, 0x00, 0x00, 0x00, 0x02});
    XoParagraph defaulted;
    ASSERT_EQ(Load(defaulted, indexed, 8100), kXoIOStatusOk);
    ASSERT_TRUE(defaulted.getBlocks()->getTextStyle(style));
    ASSERT_TRUE(defaulted.getBlocks()->getTextSize(size));
    EXPECT_EQ(style, kXoLogicalFontDefaultStyle);
    EXPECT_EQ(size, kXoLogicalFontDefaultSize);
}

TEST_F(ParagraphRecord, ACurrentRecordStopsAtTheNextKindByte) {
    auto paragraph = Paragraph("ab", {1});
    Bytes bytes = Save(*paragraph, 8100) + B({0x1A});
    Input input(bytes);
    XoParagraph read;
    ASSERT_EQ(Load(read, *input, 8100), kXoIOStatusOk);
    uint8_t next = 0;
    ASSERT_EQ(input->readUInt8(next), kXoIOStatusOk);
    EXPECT_EQ(next, 0x1A);
}

TEST_F(ParagraphRecord, HostileRecordsAreRefusedWithAReason) {
    struct Case {
        const char* name;
        Bytes bytes;
        uint32_t version;
        const char* reason; // null: the stream's own refusal
    };
    const Case cases[] = {
        {"text count past the end", B({0x0C, 0x00, 0x40, 'a'}), 8100, nullptr},
        {"legacy text count past the end", B({0x0C, 0x10, 0x00, 'a', 'b'}), 2400, nullptr},
        {"run past the text",
         B({0x0C, 0x00, 0x01, 'a', 0x0D, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 8}), 8100,
         kXoStyledErrorRunOutsideText},
        {"run leaving a gap",
         B({0x0C, 0x00, 0x02, 'a', 'b', 0x0D, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 2, 0, 0, 0, 2}), 8100,
         kXoStyledErrorRunOutsideText},
        {"runs not reaching the end",
         B({0x0C, 0x00, 0x02, 'a', 'b', 0x0D, 0x20, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0, 0, 0, 2}), 8100,
         kXoStyledErrorRunOutsideText},
        {"legacy run starting past the text",
         B({0x0C, 0x00, 0x02, 'a', 0x00, 0x0D, 0, 0, 0, 0, 0x00, 0x05, 0x00, 0x01}), 2400,
         kXoStyledErrorRunOutsideText},
        {"run block longer than the stream",
         B({0x0C, 0x00, 0x01, 'a', 0x1B, 0x3F, 0xFF, 0x20, 0x00, 0x80, 0x00}), 8100,
         kXoStyledErrorBlockOverrun},
        {"run block too short for its link",
         B({0x0C, 0x00, 0x01, 'a', 0x1B, 0x00, 0x05, 0x20, 0x20, 0x00, 0x00, 0x00, 0x05,
            'h',  't',  't',  'p', ':',  0,    0,    0,    0,    0,    0,    0,    2}),
         8100, kXoStyledErrorBlockOverrun},
        {"attribute block too short for its tab stops",
         B({0x1A, 0x00, 0x01, 'a', 0x00, 0x04, 0x00, 0x80, 0x00, 0x09, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}),
         8100, kXoStyledErrorBlockOverrun},
        {"attribute block longer than the stream", B({0x1A, 0x00, 0x01, 'a', 0x00, 0x30, 0x00, 0x00}), 8100,
         kXoStyledErrorBlockOverrun},
        {"list style past the last one", B({0x1A, 0x00, 0x01, 'a', 0x00, 0x04, 0x00, 0x02, 0x00, 0x28}), 8100,
         kXoStyledErrorUnknownListStyle},
        {"run cut short", B({0x0C, 0x00, 0x01, 'a', 0x0D, 0x20, 0x00}), 8100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoStyledTextTakeError();
        XoParagraph read;
        EXPECT_EQ(Load(read, c.bytes, c.version), kXoIOStatusError);
        const char* reason = XoStyledTextTakeError();
        if (c.reason != nullptr) {
            EXPECT_STREQ(reason, c.reason);
        }
    }
}

// A paragraph too long for an older record is never written cut: it needs a later version, and
// a save in the older one fails and writes nothing.
TEST_F(ParagraphRecord, TextTooLongForAnOlderVersionRaisesItOrFailsTheSave) {
    {
        // 33000 units that have no native form: 66000 bytes in the legacy Unicode form, more
        // than its 16-bit count holds, in two runs whose byte ranges still fit 16 bits.
        std::string omega;
        for (int i = 0; i < 33000; ++i)
            omega += "\xCE\xA9";
        auto paragraph = Paragraph(omega, {16500});
        ASSERT_TRUE(RunAt(*paragraph, 1)->setShift(1));
        for (XoBlock* run = paragraph->getBlocks();; run = run->next()) {
            ASSERT_LE(run->getMinimumStackFileVersion(), 2400u);
            if (run->next() == paragraph->getBlocks()) break;
        }
        EXPECT_EQ(paragraph->getMinimumStackFileVersion(), 7000u);
        EXPECT_TRUE(Save(*paragraph, 5500, kXoIOStatusError).empty());
        EXPECT_STREQ(XoStyledTextTakeError(), kXoStyledErrorTooLongForVersion);
        XoParagraph read;
        ASSERT_EQ(Load(read, Save(*paragraph, 7000), 7000), kXoIOStatusOk);
        EXPECT_EQ(read.getLength(), 33000u);
    }
    {
        // A run of more than 32767 units needs 32-bit ranges.
        auto paragraph = Paragraph(std::string(33000, 'c'));
        EXPECT_EQ(paragraph->getMinimumStackFileVersion(), 8100u);
        EXPECT_TRUE(Save(*paragraph, 7000, kXoIOStatusError).empty());
        XoParagraph read;
        ASSERT_EQ(Load(read, Save(*paragraph, 8100), 8100), kXoIOStatusOk);
        EXPECT_EQ(RunsOf(read), (std::vector<std::pair<int32_t, int32_t>>{{0, 33000}}));
    }
    {
        // A link text too long for the legacy string form.
        auto paragraph = Paragraph("x");
        ASSERT_TRUE(paragraph->getBlocks()->setLinkText(Str(std::string(70000, 'l').c_str()).get()));
        EXPECT_EQ(paragraph->getMinimumStackFileVersion(), 7000u);
        EXPECT_TRUE(Save(*paragraph, 2400, kXoIOStatusError).empty());
        XoParagraph read;
        ASSERT_EQ(Load(read, Save(*paragraph, 7000), 7000), kXoIOStatusOk);
        EXPECT_EQ(XoStringGetLength(read.getBlocks()->getLinkText()), 70000u);
    }
}

#ifdef TARVISH_FAULT_INJECTION
// A memory failure at any point of a save or a load fails it cleanly (no crash, no leak) and a
// later attempt succeeds.
TEST_F(ParagraphRecord, FailedAllocationsFailCleanly) {
    for (uint32_t version : {2400u, 8100u}) {
        SCOPED_TRACE(version);
        auto paragraph = Paragraph("f\xCE\xA9il here", {2, 6});
        ASSERT_TRUE(RunAt(*paragraph, 1)->setLinkText(Str("link").get()));
        ASSERT_TRUE(RunAt(*paragraph, 2)->setMetadata(Str("meta").get()));
        ASSERT_TRUE(paragraph->setMetadata(Str("para").get()));
        ASSERT_TRUE(paragraph->setListStyle(kXoListStyleDecimal));
        Bytes expected = Save(*paragraph, version);
        bool saved = false;
        for (long n = 0; n < 200 && !saved; ++n) {
            XoParagraph copy(*paragraph);
            if (!copy.isValid()) continue;
            XoIOHandle* handle = XoIOHandleCreateForWrite();
            uint32_t status;
            {
                XoObjectOutputStream stream(handle);
                XoMemoryFailAfter(n);
                status = copy.save(stream, version);
                if (status == kXoIOStatusOk) status = stream.flush();
                XoMemoryFailAfter(-1);
            }
            Bytes bytes;
            void* buffer = nullptr;
            uint32_t length = 0;
            if (status == kXoIOStatusOk && XoIOHandleTakeBuffer(handle, buffer, length) == kXoIOStatusOk) {
                bytes.assign(static_cast<uint8_t*>(buffer), static_cast<uint8_t*>(buffer) + length);
                XoMemoryDeallocate(buffer);
            } else {
                XoIOHandleClose(handle);
            }
            saved = bytes == expected;
            XoErrorReset();
        }
        EXPECT_TRUE(saved);
        bool loaded = false;
        for (long n = 0; n < 400 && !loaded; ++n) {
            XoParagraph read;
            Input input(expected);
            XoMemoryFailAfter(n);
            uint32_t status = Load(read, *input, version);
            XoMemoryFailAfter(-1);
            loaded = status == kXoIOStatusOk;
            if (loaded) {
                EXPECT_EQ(Save(read, version), expected);
            }
            XoErrorReset();
        }
        EXPECT_TRUE(loaded);
    }
}
#endif

} // namespace
