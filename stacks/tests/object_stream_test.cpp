// The object streams: tag bytes, record skipping, the block bound, buffering across refills,
// the streams' own string forms and the patching of a block length.
#include "foundation/values/array.h"
#include "stacks/object_stream.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

TEST(ObjectStreamTag, ShortAndLongFormsToTheByte) {
    struct Case {
        uint32_t type;
        uint32_t length;
        Bytes bytes;
    };
    const Case cases[] = {
        {5, 10, B({0x00, 0x00, 0x0A, 0x05})},
        {0, 0, B({0, 0, 0, 0})},
        {255, 0x7FFFFF, B({0x7F, 0xFF, 0xFF, 0xFF})},
        // A payload of 8388608 bytes no longer fits the short form.
        {5, 0x800000, B({0x80, 0x00, 0x00, 0x05, 0x01, 0x00, 0x00, 0x00})},
        // Neither does a type above 255.
        {300, 4, B({0x80, 0x00, 0x04, 0x2C, 0x00, 0x00, 0x00, 0x01})},
        {0xFFFFFFFF, 0x7FFFFFFF, B({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) { return s.writeTag(c.type, c.length); });
        EXPECT_EQ(bytes, c.bytes) << c.type << "/" << c.length;
        Input in(bytes);
        uint32_t type = 0, length = 0, header = 0;
        ASSERT_EQ(in->readTag(type, length, header), kXoIOStatusOk);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(header, c.bytes.size());
    }
}

TEST(ObjectStreamRecord, UnknownRecordsAreSkippedAndOverrunsRefused) {
    // Two records: type 9 with 6 payload bytes the reader does not know, then type 1 holding a
    // 16-bit value.
    Bytes bytes = B({0, 0, 6, 9, 1, 2, 3, 4, 5, 6, 0, 0, 2, 1, 0x12, 0x34});
    Input in(bytes);
    uint32_t type = 0, length = 0, header = 0;
    ASSERT_EQ(in->readTag(type, length, header), kXoIOStatusOk);
    in->mark();
    ASSERT_EQ(in->skipToRecordEnd(length), kXoIOStatusOk);
    ASSERT_EQ(in->readTag(type, length, header), kXoIOStatusOk);
    EXPECT_EQ(type, 1u);
    in->mark();
    uint16_t value = 0;
    ASSERT_EQ(in->readUInt16(value), kXoIOStatusOk);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(in->skipToRecordEnd(length), kXoIOStatusOk);

    // A record declaring 4 bytes whose reader takes 6.
    Input overrun(B({0, 0, 4, 1, 1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(overrun->readTag(type, length, header), kXoIOStatusOk);
    overrun->mark();
    uint8_t six[6];
    ASSERT_EQ(overrun->read(six, 6), kXoIOStatusOk);
    EXPECT_EQ(overrun->skipToRecordEnd(length), kXoIOStatusError);
}

// The sources a block is read from: in place from memory, and through the buffer.
constexpr Source kSources[] = {Source::Memory, Source::Served};

TEST(ObjectStreamBlock, ReadsStopAtTheBlockEvenWhenTheFileGoesOn) {
    for (Source source : kSources) {
        Input in(B({1, 2, 3, 4, 5, 6, 7, 8}), 4, true, source);
        uint32_t word = 0;
        ASSERT_EQ(in->readUInt32(word), kXoIOStatusOk);
        EXPECT_EQ(word, 0x01020304u);
        uint8_t byte = 0;
        EXPECT_EQ(in->readUInt8(byte), kXoIOStatusEnd);
        EXPECT_EQ(XoIOHandleTell(in.handle()), 4);
    }
}

TEST(ObjectStreamBlock, SkippingTheRemainderLeavesTheFileAtTheBlockEnd) {
    for (Source source : kSources) {
        Bytes bytes(20000 + 3, 0xAB);
        Input in(bytes, 20000, true, source);
        uint8_t head[100];
        ASSERT_EQ(in->read(head, sizeof(head)), kXoIOStatusOk);
        // Read through the buffer, the first fill took one buffer's worth only; from memory, the
        // block was lent whole at once.
        EXPECT_EQ(XoIOHandleTell(in.handle()),
                  source == Source::Served ? int64_t(kXoObjectStreamBufferSize) : 20000);
        ASSERT_EQ(in->skipRemainder(), kXoIOStatusOk);
        EXPECT_EQ(XoIOHandleTell(in.handle()), 20000);
        EXPECT_EQ(in->getBytesLeft(), 0u);
        EXPECT_EQ(in->getOffset(), 20000u);
    }
}

TEST(ObjectStreamBlock, ValuesSpanRefillsAndMarksSurviveThem) {
    for (Source source : kSources) {
        // 16383 filler bytes, then a 32-bit value that straddles the first refill.
        Bytes bytes(kXoObjectStreamBufferSize - 1, 0);
        bytes = bytes + B({0xDE, 0xAD, 0xBE, 0xEF}) + Text("tail") + B({0});
        Input in(bytes, true, source);
        in->mark();
        ASSERT_EQ(in->read(nullptr, kXoObjectStreamBufferSize - 1), kXoIOStatusOk);
        uint32_t word = 0;
        ASSERT_EQ(in->readUInt32(word), kXoIOStatusOk);
        EXPECT_EQ(word, 0xDEADBEEFu);
        XoAutoRef<XoString> tail;
        ASSERT_EQ(in->readStringRef(tail.out(), false), kXoIOStatusOk);
        EXPECT_EQ(UTF8(tail.get()), "tail");
        // The mark was set before the refill: the record's end is still found from it.
        EXPECT_EQ(in->skipToRecordEnd(uint32_t(bytes.size())), kXoIOStatusOk);
    }
}

TEST(ObjectStreamBlock, AnInnerBlockIsBoundedByItsOwnLengthAndByTheOuter) {
    Input outer(B({0xAA, 1, 2, 3, 0xBB}));
    uint8_t byte = 0;
    ASSERT_EQ(outer->readUInt8(byte), kXoIOStatusOk);
    {
        XoObjectInputStream inner(*outer, 3, true);
        uint16_t half = 0;
        ASSERT_EQ(inner.readUInt16(half), kXoIOStatusOk);
        EXPECT_EQ(half, 0x0102);
        ASSERT_EQ(inner.skipRemainder(), kXoIOStatusOk);
    }
    ASSERT_EQ(outer->readUInt8(byte), kXoIOStatusOk);
    EXPECT_EQ(byte, 0xBB);

    // A declared length beyond what the outer stream holds: reads end where the outer ends.
    Input short_outer(B({1, 2}));
    XoObjectInputStream inner(*short_outer, 1000, true);
    EXPECT_EQ(inner.getBytesLeft(), 2u);
    uint32_t word = 0;
    EXPECT_EQ(inner.readUInt32(word), kXoIOStatusEnd);
}

// Inner blocks of every size against the outer buffer: one lying in it, one straddling its end
// (the outer refills first), one longer than a buffer, and a block inside a block, each over an
// outer stream read in place and over one read through its buffer. Each reads its own bytes,
// ends where it ends, and leaves the outer stream just after it.
TEST(ObjectStreamBlock, InnerBlocksOfEverySizeReadTheirBytesAndLeaveTheOuterAfterThem) {
    Bytes bytes;
    for (uint32_t i = 0; i < 3 * kXoObjectStreamBufferSize; ++i)
        bytes.push_back(uint8_t(i * 7 + i / 251));
    struct Case {
        uint32_t start;
        uint32_t length;
    };
    for (Source source : kSources)
        for (Case c :
             {Case{10, 100}, Case{kXoObjectStreamBufferSize - 50, 100}, Case{5, kXoObjectStreamBufferSize},
              Case{300, kXoObjectStreamBufferSize + 1000}, Case{40, 0}}) {
            SCOPED_TRACE(source == Source::Served ? "served" : "memory");
            SCOPED_TRACE(c.start);
            SCOPED_TRACE(c.length);
            Input outer(bytes, true, source);
            ASSERT_EQ(outer->read(nullptr, c.start), kXoIOStatusOk);
            {
                XoObjectInputStream inner(*outer, c.length, true);
                EXPECT_EQ(inner.getBytesLeft(), c.length);
                Bytes got(c.length / 2);
                ASSERT_EQ(inner.read(got.data(), got.size()), kXoIOStatusOk);
                EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin() + c.start));
                // A block in the block: the next four bytes of it (or its end).
                XoObjectInputStream nested(inner, 4, true);
                uint32_t word = 0;
                uint32_t expected = 0;
                for (uint32_t i = 0; i < 4; ++i)
                    expected =
                        expected << 8 |
                        (c.start + got.size() + i < bytes.size() ? bytes[c.start + got.size() + i] : 0);
                if (c.length - got.size() >= 4) {
                    ASSERT_EQ(nested.readUInt32(word), kXoIOStatusOk);
                    EXPECT_EQ(word, expected);
                } else {
                    EXPECT_EQ(nested.readUInt32(word), kXoIOStatusEnd);
                }
                ASSERT_EQ(nested.skipRemainder(), kXoIOStatusOk);
                uint8_t byte = 0;
                uint64_t left = inner.getBytesLeft();
                ASSERT_EQ(inner.skipRemainder(), kXoIOStatusOk);
                EXPECT_EQ(inner.getOffset(),
                          got.size() + std::min<uint64_t>(4, c.length - got.size()) + left);
                EXPECT_EQ(inner.readUInt8(byte), kXoIOStatusEnd);
            }
            uint8_t after = 0;
            ASSERT_EQ(outer->readUInt8(after), kXoIOStatusOk);
            EXPECT_EQ(after, bytes[c.start + c.length]);
        }
}

TEST(ObjectStreamBlock, GivingBackUnreadBytesAndTheLastByte) {
    // Given back, the bytes are read again from the handle (lent ones, into a buffer of the
    // stream's own).
    for (Source source : kSources) {
        Input in(B({3, 4, 0, 9, 9}), true, source);
        uint8_t kind = 0;
        ASSERT_EQ(in->readUInt8(kind), kXoIOStatusOk);
        ASSERT_EQ(in->readUInt8(kind), kXoIOStatusOk);
        ASSERT_EQ(in->unreadByte(), kXoIOStatusOk);
        ASSERT_EQ(in->readUInt8(kind), kXoIOStatusOk);
        EXPECT_EQ(kind, 4);
        ASSERT_EQ(in->giveBackUnread(), kXoIOStatusOk);
        EXPECT_EQ(XoIOHandleTell(in.handle()), 2);
        ASSERT_EQ(in->readUInt8(kind), kXoIOStatusOk);
        EXPECT_EQ(kind, 0);
        uint16_t rest = 0;
        ASSERT_EQ(in->readUInt16(rest), kXoIOStatusOk);
        EXPECT_EQ(rest, 0x0909);
        EXPECT_EQ(in->readUInt8(kind), kXoIOStatusEnd);
    }
}

TEST(ObjectStreamValues, IntegersRealsAndColoursAreBigEndian) {
    Bytes bytes = Written([](XoObjectOutputStream& s) {
        uint32_t status = s.writeUInt8(0x01);
        status |= s.writeUInt16(0x0203);
        status |= s.writeUInt32(0x04050607);
        status |= s.writeUInt64(0x08090A0B0C0D0E0Full);
        status |= s.writeFloat32(1.0f);
        status |= s.writeFloat64(-2.0);
        status |= s.writeColor({0xFFFF, 0x8000, 0x0001});
        return status;
    });
    EXPECT_EQ(bytes, B({1, 2, 3,    4, 5, 6, 7, 8, 9, 10, 11,   12,   13,   14, 15, 0x3F, 0x80,
                        0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0,  0xFF, 0xFF, 0x80, 0,  0,  1}));
    Input in(bytes);
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    XoColor colour{};
    ASSERT_EQ(in->readUInt8(u8) | in->readUInt16(u16) | in->readUInt32(u32) | in->readUInt64(u64) |
                  in->readFloat32(f32) | in->readFloat64(f64) | in->readColor(colour),
              kXoIOStatusOk);
    EXPECT_EQ(u64, 0x08090A0B0C0D0E0Full);
    EXPECT_EQ(f32, 1.0f);
    EXPECT_EQ(f64, -2.0);
    EXPECT_EQ(colour.green, 0x8000);
}

TEST(ObjectStreamStrings, NativeAndUTF8Forms) {
    struct Case {
        XoAutoRef<XoString> string;
        bool utf8;
        Bytes bytes;
    };
    const Case cases[] = {
        {Str(""), false, B({0})},
        {XoAutoRef<XoString>(), false, B({0})},
        {Str("abc"), false, Text("abc") + B({0})},
        {Str("abc"), true, B({0, 0, 0, 3}) + Text("abc")},
        {Str(""), true, B({0, 0, 0, 0})},
        {StrUTF8("\xC3\xA9t\xC3\xA9"), true, B({0, 0, 0, 5, 0xC3, 0xA9, 't', 0xC3, 0xA9})},
        {StrUTF8("\xC3\xA9t\xC3\xA9"), false, B({0xE9, 't', 0xE9, 0})},
    };
    for (const Case& c : cases) {
        Bytes bytes =
            Written([&](XoObjectOutputStream& s) { return s.writeStringRef(c.string.get(), c.utf8); });
        EXPECT_EQ(bytes, c.bytes);
        EXPECT_EQ(XoObjectOutputStreamMeasureString(c.string.get(), c.utf8), c.bytes.size());
        Input in(bytes);
        XoAutoRef<XoString> back;
        ASSERT_EQ(in->readStringRef(back.out(), c.utf8), kXoIOStatusOk);
        EXPECT_TRUE(
            XoStringIsEqualTo(back.get(), c.string ? c.string.get() : kXoEmptyString, kXoStringOptionsExact));
        EXPECT_EQ(in->getBytesLeft(), 0u);
    }
}

TEST(ObjectStreamStrings, ANativeStringLongerThanTheBufferReadsWhole) {
    std::string long_text(40000, 'x');
    long_text[20000] = 'y';
    Bytes bytes = Text(long_text) + B({0, 'z', 0});
    for (Source source : kSources) {
        Input in(bytes, true, source);
        XoAutoRef<XoString> first, second;
        ASSERT_EQ(in->readStringRef(first.out(), false), kXoIOStatusOk);
        ASSERT_EQ(in->readStringRef(second.out(), false), kXoIOStatusOk);
        EXPECT_EQ(UTF8(first.get()), long_text);
        EXPECT_EQ(UTF8(second.get()), "z");
    }
}

TEST(ObjectStreamHostile, CountsBeyondTheBlockAreRefusedBeforeAnyAllocation) {
    // A UTF-8 count of 4 GB in a 10-byte block.
    Input huge(B({0xFF, 0xFF, 0xFF, 0xFF, 'a', 'b', 'c', 'd', 'e', 'f'}));
    XoAutoRef<XoString> string;
    EXPECT_EQ(huge->readStringRef(string.out(), true), kXoIOStatusError);
    // One byte short of the count.
    Input truncated(B({0, 0, 0, 4, 'a', 'b', 'c'}));
    EXPECT_EQ(truncated->readStringRef(string.out(), true), kXoIOStatusError);
    // A native string without its zero byte ends with the block.
    Input unterminated(Text("abc"));
    EXPECT_EQ(unterminated->readStringRef(string.out(), false), kXoIOStatusEnd);
    // A count cut short by the end of the block.
    Input cut(B({0, 0}));
    EXPECT_EQ(cut->readStringRef(string.out(), true), kXoIOStatusEnd);
    EXPECT_FALSE(string);
}

TEST(ObjectStreamOutput, ABlockLengthIsPatchedInPlaceBeforeAndAfterAFlush) {
    for (uint32_t filler : {10u, 40000u}) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) {
            uint64_t at = s.tell();
            uint32_t status = s.writeUInt32(0);
            Bytes body(filler, 7);
            status |= s.write(body.data(), body.size());
            status |= s.writeUInt32At(at, uint32_t(s.tell() - at - 4));
            return status;
        });
        ASSERT_EQ(bytes.size(), filler + 4);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4),
                  B({int(filler >> 24), int((filler >> 16) & 0xFF), int((filler >> 8) & 0xFF),
                     int(filler & 0xFF)}));
        EXPECT_EQ(bytes.back(), 7);
    }
    // Nothing can be patched where nothing was written.
    Written([](XoObjectOutputStream& s) { return s.writeUInt32At(0, 1); }, kXoIOStatusError);
}

TEST(ObjectStreamNesting, TheCapIsSixtyFourLevels) {
    Input in(B({}));
    for (uint32_t level = 0; level < kXoArrayNestingLimit; ++level)
        ASSERT_EQ(in->enterNesting(), kXoIOStatusOk);
    EXPECT_EQ(in->enterNesting(), kXoIOStatusError);
    in->leaveNesting();
    EXPECT_EQ(in->enterNesting(), kXoIOStatusOk);
}

} // namespace
