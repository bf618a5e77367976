// Round trips at every format version: a record shaped like an object record (header, fields in
// the version's string forms, the font table, custom properties in the version's array forms,
// and an extended block whose length is filled in afterwards and whose unknown records a
// reader passes over) is written and read back whole.
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "stacks/font_table.h"
#include "stacks/stack_file_header.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// Writes one filled Record to bytes at six versions, reads each result into a fresh Record and
// compares the two. WriteRecord and ReadRecord must handle the same fields in the same order,
// because outside the tagged records nothing in the stream says which field comes next. The
// logical font table and Xotranslatemac are shared state outside the record, so the test resets
// both at the end.
struct Record {
    uint32_t id = 0;
    XoAutoRef<XoString> name;
    XoAutoRef<XoString> tooltip;
    XoAutoRef<XoName> font;
    XoColor colour{};
    XoAutoRef<XoArray> properties; // a string and a nested array
};

constexpr uint32_t kExtensionTag = 16;
// ReadRecord has no branch for this tag, so the record gets past it only by its stored size.
constexpr uint32_t kNewerTag = 300;

uint32_t WriteRecord(const Record& record, uint32_t version, XoObjectOutputStream& s) {
    // ReadRecord must use the same threshold. Of the tested versions, 2400, 2700 and 5500 take the
    // legacy forms, and 7000, 8000 and 8100 the UTF-8 ones.
    bool utf8 = version >= 7000;
    const uint8_t* header = nullptr;
    uint32_t header_length = 0;
    XoStackFileGetHeader(version, header, header_length);
    uint32_t status = s.write(header, header_length);
    status |= XoIOWriteUInt8(0, s) | XoIOWriteUInt8(2, s) | XoIOWriteLegacyString(nullptr, s, 2, true);
    status |= XoIOWriteUInt32(record.id, s);
    status |= XoIOWriteStringRef(record.name.get(), s, utf8);
    status |= XoIOWriteTextForVersion(record.tooltip.get(), s, version);
    status |= XoIOWriteColor(record.colour, s);
    XoLogicalFontTableFinish();
    // The font has to be in the table before the table is saved, or the index would name an entry
    // the reader never gets.
    uint16_t index = XoLogicalFontTableFindOrAdd(record.font.get(), 0x55, 12, utf8, true);
    status |= XoIOWriteUInt16(index, s) | XoLogicalFontTableSave(s, version);
    if (utf8) {
        status |= XoIOWriteValueRef(record.properties.get(), s);
    } else {
        status |= XoArraySaveToLegacyStream(record.properties.get(), s);
    }
    // The extended block: its length is filled in once it is complete.
    uint64_t at = s.tell();
    // Holds the place of the length, which line by line below is not yet known; the position in at
    // lets it be overwritten.
    status |= s.writeUInt32(0);
    // A record's size goes out with its tag, so it is measured beforehand: the string as this
    // version stores it, plus 4 bytes for the id.
    uint32_t payload = XoObjectOutputStreamMeasureString(record.name.get(), utf8) + 4;
    status |= s.writeTag(kNewerTag, 3) | s.write("new", 3);
    status |= s.writeTag(kExtensionTag, payload) | s.writeStringRef(record.name.get(), utf8) |
              s.writeUInt32(record.id);
    // This copy of the properties has no tag of its own but counts towards the block's length, so
    // the reader must look for it right after the two records.
    if (!utf8) status |= XoArraySaveToObjectStream(record.properties.get(), true, s);
    // The length leaves out its own 4 bytes: a block starting at 100 and ending at 150 stores 46.
    status |= s.writeUInt32At(at, uint32_t(s.tell() - at - 4));
    return status | XoIOWriteUInt8(0, s);
}

uint32_t ReadRecord(Record& r_record, uint32_t version, XoObjectInputStream& s) {
    bool utf8 = version >= 7000;
    uint32_t read_version = 0;
    const char* error = nullptr;
    uint32_t status = XoStackFileReadHeader(s, read_version, error);
    if (status != kXoIOStatusOk) return status;
    // Below 2700 the legacy header always says 2400.
    EXPECT_EQ(read_version, version < 2700 ? 2400u : XoStackFileClampVersion(version));
    uint8_t charset = 0, type = 0;
    status |= XoIOReadUInt8(charset, s) | XoIOReadUInt8(type, s) | XoIOSkipLegacyString(s);
    // Set before the strings below are read, since the charset reaches their conversion through
    // this global and not through a parameter.
    Xotranslatemac = charset != 0;
    status |= XoIOReadUInt32(r_record.id, s);
    status |= XoIOReadStringRef(r_record.name.out(), s, utf8);
    status |= XoIOReadTextForVersion(r_record.tooltip.out(), s, version);
    status |= XoIOReadColor(r_record.colour, s);
    uint16_t index = 0;
    status |= XoIOReadUInt16(index, s) | XoLogicalFontTableLoad(s, version);
    if (status != kXoIOStatusOk) return status;
    // The index can be resolved only now that the table is loaded. The name is retained because
    // the record must keep it after the table is finished.
    r_record.font.reset(XoValueRetainAs(XoLogicalFontTableGetEntry(index).name));
    EXPECT_EQ(XoLogicalFontTableGetEntry(index).unicode, utf8);
    // The legacy loaders fill an existing array, so one is made first; the newer form replaces it
    // with the array it reads, handing over ownership through take().
    if (!XoArrayCreateMutable(r_record.properties.out())) return kXoIOStatusError;
    if (utf8) {
        XoAutoRef<XoValueHeader> value;
        if ((status = XoIOReadValueRef(value.out(), s)) != kXoIOStatusOk) return status;
        r_record.properties.reset(static_cast<XoArrayRef>(value.take()));
    } else if ((status = XoArrayLoadFromLegacyStream(r_record.properties.get(), s)) != kXoIOStatusOk) {
        return status;
    }
    uint32_t length = 0;
    if ((status = XoIOReadUInt32(length, s)) != kXoIOStatusOk) return status;
    {
        XoObjectInputStream block(s, length, utf8);
        // Records are read by the protocol: tag, mark, the known fields, skip to the record's end.
        for (int records = 0; records < 2; ++records) {
            uint32_t tag = 0, size = 0, header = 0;
            if ((status = block.readTag(tag, size, header)) != kXoIOStatusOk) return status;
            // The mark must come straight after the tag, as the record's end is reckoned from it.
            // For the 3-byte unknown record nothing is read and all 3 bytes are skipped; for the
            // known one the fields already use up the size.
            block.mark();
            if (tag == kExtensionTag) {
                XoAutoRef<XoString> again;
                uint32_t id = 0;
                status = block.readStringRef(again.out(), utf8) | block.readUInt32(id);
                EXPECT_TRUE(XoStringIsEqualTo(again.get(), r_record.name.get(), kXoStringOptionsExact));
                EXPECT_EQ(id, r_record.id);
            }
            // Combining with |= keeps a failed field read from being hidden by a skip that
            // succeeds.
            if ((status |= block.skipToRecordEnd(size)) != kXoIOStatusOk) return status;
        }
        // Loads into the array the legacy form has already filled. Repeated keys land on the same
        // entries, so the test still expects a count of 2.
        if (!utf8 &&
            (status = XoArrayLoadFromObjectStream(r_record.properties.get(), block)) != kXoIOStatusOk)
            return status;
        // Brings the stream to the end of the block, where the end byte is read next.
        if ((status = block.skipRemainder()) != kXoIOStatusOk) return status;
    }
    // Starts at 1 so that only a byte really read as 0 can pass. Any other value means the fields
    // went out of step, and becomes an error even if every read succeeded.
    uint8_t end = 1;
    status = XoIOReadUInt8(end, s);
    return status != kXoIOStatusOk ? status : end == 0 ? kXoIOStatusOk : kXoIOStatusError;
}

TEST(StackFileRoundTrip, ARecordReadsBackAtEveryVersion) {
    Record record;
    record.id = 1003;
    // The accented letter takes two bytes in UTF-8 and one in a single-byte set, so writing in one
    // form and reading in the other would show as a mismatch.
    record.name = StrUTF8("Caf\xC3\xA9 card");
    record.tooltip = StrUTF8("na\xC3\xAFve tip");
    record.font = Name("Verdana");
    record.colour = {0xFFFF, 0x8080, 0};
    ASSERT_TRUE(XoArrayCreateMutable(record.properties.out()));
    XoAutoRef<XoArray> nested;
    ASSERT_TRUE(XoArrayCreateMutable(nested.out()));
    XoAutoRef<XoNumber> number;
    // 0.5 is exact in binary, which allows the plain equality check after the round trip.
    ASSERT_TRUE(XoNumberCreateWithReal(0.5, number.out()));
    ASSERT_TRUE(XoArrayStoreValue(nested.get(), true, Name("half").get(), number.get()));
    ASSERT_TRUE(XoArrayStoreValue(record.properties.get(), true, Name("greeting").get(), Str("hello").get()));
    ASSERT_TRUE(XoArrayStoreValue(record.properties.get(), true, Name("nested").get(), nested.get()));

    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8000u, 8100u}) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) { return WriteRecord(record, version, s); });
        Input in(bytes);
        Record back;
        ASSERT_EQ(ReadRecord(back, version, *in), kXoIOStatusOk) << version;
        // Catches a reader that stops early, even if all the fields it did read match.
        EXPECT_EQ(in->getBytesLeft(), 0u);
        EXPECT_EQ(back.id, record.id);
        EXPECT_TRUE(XoStringIsEqualTo(back.name.get(), record.name.get(), kXoStringOptionsExact)) << version;
        EXPECT_TRUE(XoStringIsEqualTo(back.tooltip.get(), record.tooltip.get(), kXoStringOptionsExact))
            << version;
        EXPECT_EQ(back.font.get(), record.font.get());
        EXPECT_EQ(back.colour.green, 0x8080);
        EXPECT_EQ(XoArrayGetCount(back.properties.get()), 2u) << version;
        XoValueRef value = nullptr;
        ASSERT_TRUE(XoArrayFetchValue(back.properties.get(), true, Name("nested").get(), value)) << version;
        // The cast copies the nested array's reference before the call, so value can serve as both
        // source and result.
        ASSERT_TRUE(XoArrayFetchValue(static_cast<XoArrayRef>(value), true, Name("half").get(), value));
        EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(value)), 0.5);
    }
    XoLogicalFontTableFinish();
    Xotranslatemac = false;
}

} // namespace
