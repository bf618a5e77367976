// Streams: dispatch and absent operations, the memory input and output streams, big-endian
// typed reads and writes, and the composite reads of engine values.
#include "foundation/io/custom_value.h"
#include "foundation/io/stream.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"

#include "foundation/tests/io_test_support.h"

namespace {

using Stream = XoAutoRef<XoCustomValue>;

// The bytes must outlive the stream: temporaries are refused.
Stream Input(Bytes&&) = delete;
// EXPECT is used because ASSERT cannot return from a function that yields a value. When creation
// fails, the test is marked as failed but still runs on with what the holder contains.
Stream Input(const Bytes& bytes) {
    Stream stream;
    EXPECT_TRUE(XoMemoryInputStreamCreate(bytes.data(), uint32_t(bytes.size()), stream.out()));
    return stream;
}

Stream Output() {
    Stream stream;
    EXPECT_TRUE(XoMemoryOutputStreamCreate(stream.out()));
    return stream;
}

// Answers 0 after recording a failure when the stream cannot tell, so use it only on streams that
// have a tell entry.
uint64_t Position(XoStreamRef stream) {
    uint64_t position = 0;
    EXPECT_TRUE(XoStreamTell(stream, position));
    return position;
}

// Needs a stream with an is_finished entry: on kPositionOnly the call itself would fail the test,
// which is why that test calls XoStreamIsFinished directly.
bool Finished(XoStreamRef stream) {
    bool finished = false;
    EXPECT_TRUE(XoStreamIsFinished(stream, finished));
    return finished;
}

// Streams compare and hash by identity: two fresh outputs differ although both are empty, and a
// copy is the same object again. They offer no description, so that call answers false.
TEST(Stream, StreamsAreUniqueValuesOfTheStreamType) {
    Stream a = Output(), b = Output();
    EXPECT_EQ(XoValueGetTypeInfo(a.get()), XoStreamTypeInfo());
    EXPECT_EQ(TextOf(XoNameGetString(XoNamedTypeInfoGetName(kXoStreamTypeInfo))), "tarvish.lang.Stream");
    EXPECT_TRUE(XoValueIsUnique(a.get()));
    EXPECT_FALSE(XoValueIsEqualTo(a.get(), b.get()));
    XoAutoRef<XoValueHeader> copy;
    ASSERT_TRUE(XoValueCopy(a.get(), copy.out()));
    EXPECT_EQ(copy.get(), a.get());
    XoAutoRef<XoString> description;
    EXPECT_FALSE(XoValueCopyDescription(a.get(), description.out()));
    EXPECT_EQ(XoValueHash(a.get()), XoHashPointer(a.get()));
}

TEST(Stream, MemoryInputReadsAllOrNothing) {
    const Bytes nothing;
    Stream empty = Input(nothing);
    uint8_t byte = 0;
    EXPECT_TRUE(Finished(empty.get()));
    EXPECT_FALSE(XoStreamRead(empty.get(), &byte, 1));
    // A read of zero bytes succeeds even at the end, where a read of one byte fails.
    EXPECT_TRUE(XoStreamRead(empty.get(), &byte, 0));

    const Bytes bytes = {1, 2, 3, 4, 5};
    Stream stream = Input(bytes);
    EXPECT_TRUE(XoStreamIsReadable(stream.get()));
    EXPECT_FALSE(XoStreamIsWritable(stream.get()));
    EXPECT_FALSE(XoStreamWrite(stream.get(), &byte, 1));
    uint8_t buffer[6] = {};
    ASSERT_TRUE(XoStreamRead(stream.get(), buffer, 2));
    EXPECT_EQ(Bytes(buffer, buffer + 2), (Bytes{1, 2}));
    // Three bytes remain after the first two, so a request for four fails as a whole. The position
    // stays at 2 and the next read still gets 3, 4, 5.
    EXPECT_FALSE(XoStreamRead(stream.get(), buffer, 4));
    EXPECT_EQ(Position(stream.get()), 2u);
    uint32_t available = 0;
    ASSERT_TRUE(XoStreamGetAvailableForRead(stream.get(), available));
    EXPECT_EQ(available, 3u);
    ASSERT_TRUE(XoStreamRead(stream.get(), buffer, 3));
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{3, 4, 5}));
    EXPECT_TRUE(Finished(stream.get()));
}

// The position runs 0, 1 (skip, mark), 2 (reads 11), 1 (reset), 2 (reads 11 again). The reset goes
// back to the mark and not to the start, which would give 10.
TEST(Stream, MarkResetSkipAndSeekStayInsideTheBuffer) {
    const Bytes bytes = {10, 11, 12, 13};
    Stream stream = Input(bytes);
    uint8_t byte = 0;
    ASSERT_TRUE(XoStreamSkip(stream.get(), 1));
    ASSERT_TRUE(XoStreamMark(stream.get(), 0));
    ASSERT_TRUE(XoStreamReadUInt8(stream.get(), byte));
    EXPECT_EQ(byte, 11);
    ASSERT_TRUE(XoStreamReset(stream.get()));
    ASSERT_TRUE(XoStreamReadUInt8(stream.get(), byte));
    EXPECT_EQ(byte, 11);
    // Only two bytes are left at position 2, so skipping three fails without moving, just as a
    // read that is too long does.
    EXPECT_FALSE(XoStreamSkip(stream.get(), 3));
    EXPECT_EQ(Position(stream.get()), 2u);
    // A position of 2^32 does not fit in 32 bits and is refused, while 100, also past the four
    // bytes, is accepted below.
    EXPECT_FALSE(XoStreamSeek(stream.get(), uint64_t(1) << 32));
    // Beyond the end the position is kept, and nothing is there to read.
    ASSERT_TRUE(XoStreamSeek(stream.get(), 100));
    EXPECT_EQ(Position(stream.get()), 100u);
    // Starts at 1 so that the expected 0 must have been written by the call. Computing 4 - 100
    // without a check would wrap to a huge count instead.
    uint32_t available = 1;
    ASSERT_TRUE(XoStreamGetAvailableForRead(stream.get(), available));
    EXPECT_EQ(available, 0u);
    EXPECT_TRUE(Finished(stream.get()));
    EXPECT_FALSE(XoStreamReadUInt8(stream.get(), byte));
    EXPECT_FALSE(XoStreamSkip(stream.get(), 1));
}

// A stream with only tell and seek, over a position in its extra bytes.
const XoStreamCallbacks kPositionOnly = {
    .destroy = nullptr,
    .is_finished = nullptr,
    .get_available_for_read = nullptr,
    .read = nullptr,
    .get_available_for_write = nullptr,
    .write = nullptr,
    .skip = nullptr,
    .mark = nullptr,
    .reset = nullptr,
    .tell =
        [](XoStreamRef stream, uint64_t& r_position) {
            // The cast relies on the stream having been created with sizeof(uint64_t) extra bytes.
            // The test seeks before it first tells, so the initial contents of those bytes do not
            // matter.
            r_position = *static_cast<uint64_t*>(XoStreamGetExtraBytesPtr(stream));
            return true;
        },
    .seek =
        [](XoStreamRef stream, uint64_t position) {
            *static_cast<uint64_t*>(XoStreamGetExtraBytesPtr(stream)) = position;
            // Accepts every position without a bound, which lets the skip test go past 32 bits.
            return true;
        },
};

// With no skip entry, XoStreamSkip has to work through tell and seek. Each other entry left null
// must make its call answer false.
TEST(Stream, SkipFallsBackOnTellAndSeekAndAbsentEntriesFail) {
    Stream stream;
    ASSERT_TRUE(XoStreamCreate(&kPositionOnly, sizeof(uint64_t), stream.out()));
    EXPECT_EQ(XoStreamGetCallbacks(stream.get()), &kPositionOnly);
    // The start is chosen so that the skip carries out of the low half: 0xFFFFFFFF + 2 =
    // 0x100000001. A sum kept in 32 bits would land on 1.
    ASSERT_TRUE(XoStreamSeek(stream.get(), 0xFFFFFFFFu));
    ASSERT_TRUE(XoStreamSkip(stream.get(), 2));
    EXPECT_EQ(Position(stream.get()), 0x100000001u);
    EXPECT_TRUE(XoStreamIsSeekable(stream.get()));
    EXPECT_FALSE(XoStreamIsMarkable(stream.get()));
    // Left without values on purpose to no effect on the checks: each call that takes them is
    // expected to fail, and none is read afterwards.
    uint8_t byte;
    uint32_t count;
    bool finished;
    EXPECT_FALSE(XoStreamRead(stream.get(), &byte, 1));
    EXPECT_FALSE(XoStreamGetAvailableForWrite(stream.get(), count));
    EXPECT_FALSE(XoStreamIsFinished(stream.get(), finished));
    EXPECT_FALSE(XoStreamMark(stream.get(), 0));
    EXPECT_FALSE(XoStreamReset(stream.get()));

    Stream output = Output();
    EXPECT_FALSE(XoStreamSkip(output.get(), 1));
    // Covers the failures above as well: an unsupported operation answers false and leaves no
    // error pending, so a caller has to look at the result.
    EXPECT_FALSE(XoErrorIsPending());
}

// The expected bytes are spelled out one by one, so the test gives the same answer whatever the
// byte order of the machine. For example, int16 -256 is 0xFF00 and must come out as FF then 00.
TEST(Stream, TypedWritesAreBigEndian) {
    struct Case {
        const char* what;
        std::function<bool(XoStreamRef)> write;
        Bytes bytes;
    };
    const Case cases[] = {
        {"int32 -2", [](XoStreamRef s) { return XoStreamWriteInt32(s, -2); }, {0xFF, 0xFF, 0xFF, 0xFE}},
        {"uint16 0x1234", [](XoStreamRef s) { return XoStreamWriteUInt16(s, 0x1234); }, {0x12, 0x34}},
        {"double 1.0",
         [](XoStreamRef s) { return XoStreamWriteDouble(s, 1.0); },
         {0x3F, 0xF0, 0, 0, 0, 0, 0, 0}},
        {"int8 -1", [](XoStreamRef s) { return XoStreamWriteInt8(s, -1); }, {0xFF}},
        {"int16 -256", [](XoStreamRef s) { return XoStreamWriteInt16(s, -256); }, {0xFF, 0x00}},
        {"uint32", [](XoStreamRef s) { return XoStreamWriteUInt32(s, 0x01020304); }, {1, 2, 3, 4}},
        {"uint64",
         [](XoStreamRef s) { return XoStreamWriteUInt64(s, 0x0102030405060708); },
         {1, 2, 3, 4, 5, 6, 7, 8}},
        {"int64 -2",
         [](XoStreamRef s) { return XoStreamWriteInt64(s, -2); },
         {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE}},
    };
    // Each case gets a fresh stream, so its bytes are compared from offset 0 and one bad case does
    // not shift the next.
    for (const Case& c : cases) {
        Stream stream = Output();
        ASSERT_TRUE(c.write(stream.get())) << c.what;
        EXPECT_EQ(FinishOutput(stream.get()), c.bytes) << c.what;
    }
}

// Nothing in the stream marks the types, so the reads must follow the order of the writes: 4 + 8 +
// 2 + 8 = 22 bytes.
TEST(Stream, TypedReadsUndoTheWrites) {
    Stream output = Output();
    ASSERT_TRUE(XoStreamWriteInt32(output.get(), INT32_MIN));
    ASSERT_TRUE(XoStreamWriteUInt64(output.get(), UINT64_MAX - 1));
    ASSERT_TRUE(XoStreamWriteInt16(output.get(), -12345));
    ASSERT_TRUE(XoStreamWriteDouble(output.get(), -0.1));
    Bytes bytes = FinishOutput(output.get());
    Stream input = Input(bytes);
    int32_t i32;
    uint64_t u64;
    int16_t i16;
    double real;
    ASSERT_TRUE(XoStreamReadInt32(input.get(), i32));
    ASSERT_TRUE(XoStreamReadUInt64(input.get(), u64));
    ASSERT_TRUE(XoStreamReadInt16(input.get(), i16));
    ASSERT_TRUE(XoStreamReadDouble(input.get(), real));
    EXPECT_EQ(i32, INT32_MIN);
    EXPECT_EQ(u64, UINT64_MAX - 1);
    EXPECT_EQ(i16, -12345);
    // Exact comparison is right here: the double travels as its eight bytes, with no rounding on
    // the way.
    EXPECT_EQ(real, -0.1);
    // All 22 bytes are used up by now, so this read fails, and the 7 shows that a failed read
    // leaves its result alone.
    uint32_t u32 = 7;
    EXPECT_FALSE(XoStreamReadUInt32(input.get(), u32));
    EXPECT_EQ(u32, 7u);
}

TEST(Stream, OutputHandsOverWhatWasWrittenAndStartsAgain) {
    Stream stream = Output();
    uint32_t available = 0;
    ASSERT_TRUE(XoStreamGetAvailableForWrite(stream.get(), available));
    EXPECT_EQ(available, 0xFFFFFFFFu);
    EXPECT_FALSE(Finished(stream.get()));
    // Both results start with wrong values, so finishing an empty stream must set them. A buffer
    // left untouched would hand the address of a local to XoMemoryDeallocate.
    void* buffer = &available;
    uint32_t size = 1;
    ASSERT_TRUE(XoMemoryOutputStreamFinish(stream.get(), buffer, size));
    EXPECT_EQ(size, 0u);
    XoMemoryDeallocate(buffer);
    ASSERT_TRUE(XoStreamWrite(stream.get(), "abc", 3));
    EXPECT_EQ(FinishOutput(stream.get()), BytesOf("abc"));
    // Finishing takes the written bytes out of the stream, which stays usable: the second result
    // is "d" and not "abcd".
    ASSERT_TRUE(XoStreamWrite(stream.get(), "d", 1));
    EXPECT_EQ(FinishOutput(stream.get()), BytesOf("d"));
}

#ifdef TARVISH_FAULT_INJECTION
// Whether the write needs an allocation: with every allocation failing it succeeds only when
// the buffer already has room.
bool WriteFitsWithoutGrowing(XoStreamRef stream, const Bytes& bytes) {
    // Injection covers just the write: 0 makes the next allocation fail and -1 turns it off again
    // before anything else runs.
    XoMemoryFailAfter(0);
    bool written = XoStreamWrite(stream, bytes.data(), uint32_t(bytes.size()));
    XoMemoryFailAfter(-1);
    // The failed allocation leaves an error pending. Catching it here checks its kind and keeps it
    // from reaching the next call.
    if (!written) {
        EXPECT_TRUE(IsOutOfMemory(CatchError().get()));
    }
    // A probe that succeeds has really written its bytes, so callers must count them in the
    // contents they expect.
    return written;
}

// The probes sit on both sides of each limit: 1 + 65535 bytes fill 65536 exactly and one more
// needs memory. After "z" the stream holds 65537, so 131072 - 65537 bytes fill the second step.
TEST(Stream, OutputGrowsInSteps64KiBAboveWhatItHolds) {
    Stream stream = Output();
    ASSERT_TRUE(XoStreamWrite(stream.get(), "x", 1)); // capacity 65536
    EXPECT_TRUE(WriteFitsWithoutGrowing(stream.get(), Bytes(65535, 'y')));
    EXPECT_FALSE(WriteFitsWithoutGrowing(stream.get(), Bytes(1, 'z')));
    ASSERT_TRUE(XoStreamWrite(stream.get(), "z", 1)); // capacity 131072
    EXPECT_TRUE(WriteFitsWithoutGrowing(stream.get(), Bytes(131072 - 65537, 'w')));
    EXPECT_FALSE(WriteFitsWithoutGrowing(stream.get(), Bytes(1, 'v')));
    Bytes all = FinishOutput(stream.get());
    // The exact size also shows that the failed probes with 'z' and 'v' added nothing.
    ASSERT_EQ(all.size(), 131072u);
    EXPECT_EQ(all[0], 'x');
    EXPECT_EQ(all[65535], 'y');
    EXPECT_EQ(all[65536], 'z');
    EXPECT_EQ(all.back(), 'w');
}

TEST(Stream, OutputGrowsByHalfAgainOnceLarge) {
    // Many small writes: each growth makes room for half as much again as the buffer held, so
    // that a large output is not copied once per 64 KiB.
    Stream stream = Output();
    Bytes piece(4096, 'p');
    for (int i = 0; i < 273; ++i)
        ASSERT_TRUE(XoStreamWrite(stream.get(), piece.data(), uint32_t(piece.size())));
    // The 273 pieces hold 1092 KiB, so 512 KiB more fits only if the capacity is already at least
    // 1604 KiB. Growing by 64 KiB at a time could not leave that much room. The piece count and
    // the probe size depend on the growth rule, so change them together.
    EXPECT_TRUE(WriteFitsWithoutGrowing(stream.get(), Bytes(512 * 1024, 'q')));
    EXPECT_EQ(FinishOutput(stream.get()).size(), 273u * 4096 + 512 * 1024);
}
#endif

// The values lie back to back and are read in the order of the table, so a read that takes a byte
// too many or too few spoils those after it.
TEST(Stream, CompositeReadsMakeEngineValues) {
    const Bytes bytes = {
        1, 0,                                                            // booleans
        0, 0xFF, 0xFF, 0xFF, 0xFB,                                       // integer -5
        1, 0x40, 0x04, 0,    0,    0,    0,    0,    0,                  // real 2.5
        0, 0,    0,    0,                                                // empty string
        0, 0,    0,    2,    'h',  'i',                                  // name "hi"
        0, 0,    0,    1,    0x05, 0x00, 0x00, 0x80,                     // set {0, 2, 31}
        0, 0,    0,    1,    0,    0,    0,    1,    'k', 3, 0, 0, 0, 9, // array {k: 9}
    };
    Stream stream = Input(bytes);
    XoAutoRef<XoBooleanValue> yes, no;
    ASSERT_TRUE(XoStreamReadBoolean(stream.get(), yes.out()));
    ASSERT_TRUE(XoStreamReadBoolean(stream.get(), no.out()));
    // Booleans, the empty string and names are compared by pointer: reading must give the shared
    // object and not an equal new one.
    EXPECT_EQ(yes.get(), kXoTrue);
    EXPECT_EQ(no.get(), kXoFalse);
    XoAutoRef<XoNumber> integer, real;
    ASSERT_TRUE(XoStreamReadNumber(stream.get(), integer.out()));
    EXPECT_TRUE(XoNumberIsInteger(integer.get()));
    EXPECT_EQ(XoNumberFetchAsInteger(integer.get()), -5);
    ASSERT_TRUE(XoStreamReadNumber(stream.get(), real.out()));
    EXPECT_EQ(XoNumberFetchAsReal(real.get()), 2.5);
    XoAutoRef<XoString> empty;
    ASSERT_TRUE(XoStreamReadString(stream.get(), empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyString);
    XoAutoRef<XoName> name;
    ASSERT_TRUE(XoStreamReadName(stream.get(), name.out()));
    EXPECT_EQ(name.get(), XoNAME("hi"));
    // The count of limbs is big-endian, but the limb itself has its low byte first: 0x05 gives
    // bits 0 and 2, and 0x80 in the fourth byte gives bit 31.
    XoAutoRef<XoSet> set;
    ASSERT_TRUE(XoStreamReadSet(stream.get(), set.out()));
    std::vector<uint32_t> members;
    // The position is the cursor of the iteration and must start at 0; each member arrives in
    // index.
    uint32_t position = 0, index;
    while (XoSetIterate(set.get(), position, index))
        members.push_back(index);
    EXPECT_EQ(members, (std::vector<uint32_t>{0, 2, 31}));
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoStreamReadArray(stream.get(), array.out()));
    EXPECT_FALSE(XoArrayIsMutable(array.get()));
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValue(array.get(), true, XoNAME("k"), value));
    // The cast is valid because the entry's tag 3 reads as an integer.
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)), 9);
    EXPECT_TRUE(Finished(stream.get()));
}

// XoStreamReadValue picks the reader by the first byte, so each case starts with its tag. Bad
// input must be answered with false, whatever count it claims.
TEST(Stream, ValueTagsBeyondTheTableAndShortInputFail) {
    const Bytes cases[] = {
        {7},                         // no such tag
        {4, 0, 0, 0, 5, 'a'},        // string shorter than its count
        {4, 0xFF, 0xFF, 0xFF, 0xFF}, // a count the input cannot hold
        {6, 0x40, 0, 0, 0},          // set of 2^30 limbs
        {3, 0, 0},                   // short integer
    };
    for (const Bytes& bytes : cases) {
        Stream stream = Input(bytes);
        XoAutoRef<XoValueHeader> value;
        EXPECT_FALSE(XoStreamReadValue(stream.get(), value.out())) << int(bytes[0]);
        // Bad input is reported by the result alone. A failed allocation would have left an error
        // pending, so the huge counts must not end in one. For the set, 2^30 limbs of 4 bytes make
        // 2^32 bytes, which wraps to 0 in 32 bits.
        EXPECT_FALSE(XoErrorIsPending());
    }
    // The count promises two entries, but the input ends after the key "k" and one tag byte, so
    // the read fails part of the way through the array.
    const Bytes truncated = {0, 0, 0, 2, 0, 0, 0, 1, 'k', 0};
    Stream array = Input(truncated);
    XoAutoRef<XoArray> partial;
    EXPECT_FALSE(XoStreamReadArray(array.get(), partial.out()));
}

} // namespace
