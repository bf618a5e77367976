// Byte data: creation, the shared single-byte values, copy-on-write, editing, searching, the
// bounds checks and clean failure when memory runs out.
#include "foundation/tests/test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The caller receives one reference and must release or wrap it. An empty vector may pass a null
// pointer here, which is allowed with length 0.
XoDataRef Make(const Bytes& bytes) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
    return data;
}

// The value starts with length 0 and is filled by appending, because the number given to
// XoDataCreateMutable is a length: creating with the final size would put the appended bytes
// behind that many others.
XoDataRef MakeMutable(const Bytes& bytes) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(XoDataCreateMutable(0, data));
    EXPECT_TRUE(XoDataAppendBytes(data, bytes.data(), uint32_t(bytes.size())));
    return data;
}

// The bytes are copied out, so a result taken before an edit stays valid as a snapshot even if the
// edit moves the buffer.
Bytes Read(XoDataRef data) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    return Bytes(bytes, bytes + XoDataGetLength(data));
}

TEST(Data, EmptyCreationGivesTheSharedEmptyValue) {
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(nullptr, 0, data.out()));
    EXPECT_EQ(data.get(), kXoEmptyData);
    // A valid pointer with length 0 must give the same shared value as a null one, so the byte
    // behind it does not matter.
    uint8_t dummy = 1;
    ASSERT_TRUE(XoDataCreateWithBytes(&dummy, 0, data.out()));
    EXPECT_EQ(data.get(), kXoEmptyData);
    XoAutoRef<XoData> both;
    ASSERT_TRUE(XoDataCreateWithData(both.out(), kXoEmptyData, kXoEmptyData));
    EXPECT_EQ(both.get(), kXoEmptyData);
}

TEST(Data, OneByteRangesAreTheSharedSingleByteValues) {
    XoAutoRef<XoData> source(Make({10, 20, 30}));
    XoAutoRef<XoData> first, second, other;
    ASSERT_TRUE(XoDataCopyRange(source.get(), 2, 1, first.out()));
    ASSERT_TRUE(XoDataCopyRange(source.get(), 2, 1, second.out()));
    EXPECT_EQ(first.get(), second.get());
    EXPECT_EQ(Read(first.get()), Bytes{30});
    // Unrelated holders share this record, so an edit through one of them would change the byte
    // for all. It therefore has to be immutable.
    EXPECT_FALSE(XoDataIsMutable(first.get()));
    // The same byte from another source, and from a mutable one, is the same record again.
    XoAutoRef<XoData> mutable_source(MakeMutable({30, 31}));
    ASSERT_TRUE(XoDataCopyRange(mutable_source.get(), 0, 1, other.out()));
    EXPECT_EQ(other.get(), first.get());
}

TEST(Data, RangesAreClamped) {
    XoAutoRef<XoData> source(Make({1, 2, 3, 4}));
    struct Case {
        uint32_t start, count;
        Bytes expected;
    };
    // A start at or past the end gives empty data, not an error. For start 1 with count
    // UINT32_MAX, adding the two in 32 bits would wrap to 0, so the count has to be limited to the
    // 3 bytes that remain.
    const Case cases[] = {
        {9, 2, {}}, {4, 1, {}}, {1, UINT32_MAX, {2, 3, 4}}, {UINT32_MAX, UINT32_MAX, {}}, {0, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoData> range;
        ASSERT_TRUE(XoDataCopyRange(source.get(), c.start, c.count, range.out()));
        EXPECT_EQ(Read(range.get()), c.expected) << c.start << "," << c.count;
    }
}

TEST(Data, Edits) {
    struct Case {
        const char* name;
        Bytes initial;
        // Each edit gets a mutable value and reports success. The lambdas capture the byte arrays
        // below by reference, which is fine as they run within this test.
        std::function<bool(XoDataRef)> edit;
        Bytes expected;
    };
    const uint8_t seven_eight[] = {7, 8};
    const uint8_t nines[] = {9, 9, 9};
    // In the self cases the source changes while it is being read. Inserting {1, 2} into itself at
    // 1 must give 1, then 1 2, then 2; reading the source after the tail has moved could pick up
    // wrong bytes. Removing beyond the end succeeds and changes nothing, unlike inserting beyond
    // it, which fails.
    const Case cases[] = {
        {"insert inside",
         {1, 2, 3},
         [&](XoDataRef d) { return XoDataInsertBytes(d, 1, seven_eight, 2); },
         {1, 7, 8, 2, 3}},
        {"insert at end",
         {1, 2, 3},
         [&](XoDataRef d) { return XoDataInsertBytes(d, 3, seven_eight, 2); },
         {1, 2, 3, 7, 8}},
        {"replace grows",
         {1, 2, 3},
         [&](XoDataRef d) { return XoDataReplaceBytes(d, 1, 1, nines, 3); },
         {1, 9, 9, 9, 3}},
        {"replace by nothing",
         {1, 2, 3},
         [&](XoDataRef d) { return XoDataReplaceBytes(d, 1, 1, nullptr, 0); },
         {1, 3}},
        {"replace shrinks",
         {1, 2, 3, 4},
         [&](XoDataRef d) { return XoDataReplaceBytes(d, 0, 3, nines, 1); },
         {9, 4}},
        {"replace clamped",
         {1, 2},
         [&](XoDataRef d) { return XoDataReplaceBytes(d, 1, UINT32_MAX, nines, 2); },
         {1, 9, 9}},
        {"remove clamped", {1, 2, 3}, [&](XoDataRef d) { return XoDataRemove(d, 1, UINT32_MAX); }, {1}},
        {"remove beyond", {1, 2, 3}, [&](XoDataRef d) { return XoDataRemove(d, 5, 1); }, {1, 2, 3}},
        {"prepend byte", {1, 2}, [&](XoDataRef d) { return XoDataPrependByte(d, 0); }, {0, 1, 2}},
        {"append byte", {}, [&](XoDataRef d) { return XoDataAppendByte(d, 5); }, {5}},
        {"pad", {1}, [&](XoDataRef d) { return XoDataPad(d, 0xEE, 3); }, {1, 0xEE, 0xEE, 0xEE}},
        {"reverse", {1, 2, 3}, [&](XoDataRef d) { return XoDataReverse(d); }, {3, 2, 1}},
        {"append self", {1, 2}, [&](XoDataRef d) { return XoDataAppend(d, d); }, {1, 2, 1, 2}},
        {"prepend self", {1, 2}, [&](XoDataRef d) { return XoDataPrepend(d, d); }, {1, 2, 1, 2}},
        {"insert self", {1, 2}, [&](XoDataRef d) { return XoDataInsert(d, 1, d); }, {1, 1, 2, 2}},
        {"replace by self",
         {1, 2, 3},
         [&](XoDataRef d) { return XoDataReplace(d, 1, 1, d); },
         {1, 1, 2, 3, 3}},
        // Bytes that point into the value's own buffer survive its growth.
        {"append own bytes",
         {4, 5, 6},
         [&](XoDataRef d) { return XoDataAppendBytes(d, XoDataGetBytePtr(d), 3); },
         {4, 5, 6, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        // Every case gets a fresh value, so the outcome of one edit cannot affect the next.
        XoAutoRef<XoData> data(MakeMutable(c.initial));
        EXPECT_TRUE(c.edit(data.get())) << c.name;
        EXPECT_EQ(Read(data.get()), c.expected) << c.name;
    }
}

TEST(Data, ManySingleByteAppendsKeepTheBytes) {
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateMutable(0, data.out()));
    Bytes expected;
    // A thousand appends go through repeated growth, each of which must keep the earlier bytes.
    // The cast wraps, so 256 is stored as 0, both here and in the expected bytes.
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(XoDataAppendByte(data.get(), uint8_t(i)));
        expected.push_back(uint8_t(i));
    }
    EXPECT_EQ(Read(data.get()), expected);
}

TEST(Data, CreateMutableGivesBytesTheCallerWrites) {
    XoAutoRef<XoData> data;
    // The 16 is the initial length, not just reserved room: the bytes count as contents at once
    // and the caller fills them in through the pointer.
    ASSERT_TRUE(XoDataCreateMutable(16, data.out()));
    ASSERT_EQ(XoDataGetLength(data.get()), 16u);
    for (uint8_t i = 0; i < 16; ++i)
        XoDataGetBytePtr(data.get())[i] = i;
    // The seventeenth byte goes past the created length, so if the buffer moves, the 16 bytes
    // written through the pointer must move with it.
    ASSERT_TRUE(XoDataAppendByte(data.get(), 16));
    Bytes expected;
    for (uint8_t i = 0; i <= 16; ++i)
        expected.push_back(i);
    EXPECT_EQ(Read(data.get()), expected);
}

TEST(Data, CompareTo) {
    struct Case {
        Bytes a, b;
        int32_t expected;
    };
    // When one value is a prefix of the other, the result is the difference in length: 5 - 2 gives
    // 3, and 2 - 3 gives -1. Otherwise the first differing byte decides ahead of length, so {1, 3}
    // beats {1, 2, 3}. Bytes compare unsigned, and 0xFF against 0x01 gives 1, not their difference
    // of 254.
    const Case cases[] = {
        {{1, 2}, {1, 2, 3}, -1},      {{1, 3}, {1, 2, 3}, 1}, {{1, 2, 3}, {1, 2, 3}, 0},
        {{1, 2, 3, 4, 5}, {1, 2}, 3}, {{0xFF}, {0x01}, 1},    {{}, {}, 0},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoData> a(Make(c.a)), b(Make(c.b));
        EXPECT_EQ(XoDataCompareTo(a.get(), b.get()), c.expected);
        // Equality has to agree with the ordering: equal exactly when the comparison gives 0.
        EXPECT_EQ(XoDataIsEqualTo(a.get(), b.get()), c.expected == 0);
    }
}

TEST(Data, Searching) {
    XoAutoRef<XoData> hay(Make({1, 2, 3, 2}));
    XoAutoRef<XoData> two(Make({2})), two_three(Make({2, 3})), three_two(Make({3, 2})), four(Make({4}));
    uint32_t offset = 99;
    // The range covers the bytes 3 2 at indexes 2 and 3. The match sits at index 3, and the offset
    // counts from the start of the range: 3 - 2 = 1.
    ASSERT_TRUE(XoDataFirstIndexOf(hay.get(), two.get(), 2, 2, offset));
    EXPECT_EQ(offset, 1u);
    ASSERT_TRUE(XoDataLastIndexOf(hay.get(), two.get(), 0, UINT32_MAX, offset));
    EXPECT_EQ(offset, 3u);
    // Limited to the first three bytes, the search no longer sees the 2 at index 3 and settles for
    // the one at index 1.
    ASSERT_TRUE(XoDataLastIndexOf(hay.get(), two.get(), 0, 3, offset));
    EXPECT_EQ(offset, 1u);
    // A match must lie wholly inside the range: 2 3 starts inside (0, 2) but ends past it.
    EXPECT_FALSE(XoDataFirstIndexOf(hay.get(), two_three.get(), 0, 2, offset));
    // Empty data has no position to report, so both index searches fail, while the contains and
    // begins-with checks below treat it as present in anything.
    EXPECT_FALSE(XoDataFirstIndexOf(hay.get(), kXoEmptyData, 0, 4, offset));
    EXPECT_FALSE(XoDataLastIndexOf(hay.get(), kXoEmptyData, 0, 4, offset));
    EXPECT_FALSE(XoDataFirstIndexOf(hay.get(), four.get(), 0, 4, offset));
    // Not finding something is an ordinary answer: the false results above leave no error behind.
    EXPECT_FALSE(XoErrorIsPending());

    EXPECT_TRUE(XoDataContains(hay.get(), three_two.get()));
    EXPECT_TRUE(XoDataContains(hay.get(), kXoEmptyData));
    EXPECT_FALSE(XoDataContains(hay.get(), four.get()));
    EXPECT_TRUE(XoDataBeginsWith(hay.get(), kXoEmptyData));
    EXPECT_FALSE(XoDataBeginsWith(hay.get(), two_three.get()));
    EXPECT_TRUE(XoDataEndsWith(hay.get(), three_two.get()));
    // The first four bytes of this value are the whole of hay, so comparing only the common part
    // would wrongly report a match. The lengths must be looked at too.
    XoAutoRef<XoData> longer(Make({1, 2, 3, 2, 1}));
    EXPECT_FALSE(XoDataBeginsWith(hay.get(), longer.get()));
    EXPECT_FALSE(XoDataEndsWith(hay.get(), longer.get()));
}

TEST(Data, MutableCopiesAreIsolated) {
    // From an immutable source.
    XoAutoRef<XoData> source(Make({1, 2, 3}));
    XoAutoRef<XoData> copy;
    ASSERT_TRUE(XoDataMutableCopy(source.get(), copy.out()));
    EXPECT_TRUE(XoDataIsEqualTo(copy.get(), source.get()));
    // Copy and source may share bytes until one is edited. This edit must give the copy its own
    // bytes and leave the source as it was.
    ASSERT_TRUE(XoDataAppendByte(copy.get(), 4));
    EXPECT_EQ(Read(source.get()), (Bytes{1, 2, 3}));
    EXPECT_EQ(Read(copy.get()), (Bytes{1, 2, 3, 4}));

    // From a mutable source, and an immutable copy of it taken before either changes.
    XoAutoRef<XoData> mutable_source(MakeMutable({5, 6}));
    XoAutoRef<XoData> mutable_copy, frozen;
    ASSERT_TRUE(XoDataMutableCopy(mutable_source.get(), mutable_copy.out()));
    // Three values now stem from the same two bytes. The append and the reverse below must each
    // reach only the value they are called on.
    ASSERT_TRUE(XoDataCopy(mutable_source.get(), frozen.out()));
    ASSERT_TRUE(XoDataAppendByte(mutable_source.get(), 7));
    ASSERT_TRUE(XoDataReverse(mutable_copy.get()));
    EXPECT_EQ(Read(mutable_source.get()), (Bytes{5, 6, 7}));
    EXPECT_EQ(Read(mutable_copy.get()), (Bytes{6, 5}));
    EXPECT_EQ(Read(frozen.get()), (Bytes{5, 6}));
    EXPECT_FALSE(XoDataIsMutable(frozen.get()));
}

TEST(Data, AndReleaseFormsWorkInPlaceWithTheOnlyReference) {
    XoDataRef data = MakeMutable({1, 2});
    XoDataRef frozen;
    // The call consumes the reference in data. As it was the only one, the record is made
    // immutable in place, and from here on it may only be used through frozen.
    ASSERT_TRUE(XoDataCopyAndRelease(data, frozen));
    EXPECT_EQ(frozen, data);
    EXPECT_FALSE(XoDataIsMutable(frozen));
    XoDataRef thawed;
    ASSERT_TRUE(XoDataMutableCopyAndRelease(frozen, thawed));
    EXPECT_EQ(thawed, frozen);
    ASSERT_TRUE(XoDataAppendByte(thawed, 3));
    EXPECT_EQ(Read(thawed), (Bytes{1, 2, 3}));

    // With another holder, the value itself is left alone.
    XoAutoRef<XoData> other(XoValueRetainAs(thawed));
    XoDataRef copy;
    ASSERT_TRUE(XoDataCopyAndRelease(thawed, copy));
    // The reference in thawed has been given up, but other keeps the record alive, so the address
    // still cannot have been reused.
    EXPECT_NE(copy, thawed);
    ASSERT_TRUE(XoDataAppendByte(other.get(), 4));
    EXPECT_EQ(Read(copy), (Bytes{1, 2, 3}));
    XoValueRelease(copy);
}

TEST(Data, ValueLayerReadsThroughSharedCopies) {
    XoAutoRef<XoData> source(Make({1, 2, 3}));
    XoAutoRef<XoData> copy;
    ASSERT_TRUE(XoDataMutableCopy(source.get(), copy.out()));
    EXPECT_EQ(XoValueHash(copy.get()), XoValueHash(source.get()));
    // The temporary vector from Read lives until the end of the full expression, so its pointer is
    // valid throughout the hash call.
    EXPECT_EQ(XoValueHash(source.get()), XoHashBytes(Read(source.get()).data(), 3));
    EXPECT_TRUE(XoValueIsEqualTo(copy.get(), source.get()));
    XoAutoRef<XoString> description;
    ASSERT_TRUE(XoValueCopyDescription(copy.get(), description.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(description.get(), "<data: 3 B>", kXoStringOptionsExact));
    XoValueRef immutable;
    ASSERT_TRUE(XoValueCopy(copy.get(), immutable));
    // The mutable copy has not been edited, so an immutable copy of it can be the source itself
    // and no bytes are duplicated. The extra reference gained is released below.
    EXPECT_EQ(immutable, source.get());
    XoValueRelease(immutable);
}

// A mutable copy of an interned value must not take its bytes: the uniquing table still finds
// the value by the hash of those bytes until it is destroyed.
TEST(Data, InternedSourceKeepsItsBytes) {
    XoValueRef unique;
    // The reference from Make is consumed, so unique holds the one this test has to release.
    ASSERT_TRUE(XoValueInterAndRelease(Make({42, 43}), unique));
    XoAutoRef<XoData> copy;
    ASSERT_TRUE(XoDataMutableCopy(static_cast<XoDataRef>(unique), copy.out()));
    XoValueRelease(unique); // the copy now holds the only reference
    ASSERT_TRUE(XoDataAppendByte(copy.get(), 44));
    EXPECT_EQ(Read(copy.get()), (Bytes{42, 43, 44}));
    // The old entry is gone from the table: an equal value becomes a new, interned entry.
    XoValueRef again;
    ASSERT_TRUE(XoValueInterAndRelease(Make({42, 43}), again));
    EXPECT_TRUE(XoValueIsUnique(again));
    EXPECT_EQ(Read(static_cast<XoDataRef>(again)), (Bytes{42, 43}));
    XoValueRelease(again);
}

TEST(Data, ConvertStringToData) {
    XoAutoRef<XoString> string;
    const XoUnichar units[] = {u'a', u'\u00E9', u'\u4E00'};
    ASSERT_TRUE(XoStringCreateWithChars(units, 3, string.out()));
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataConvertStringToData(string.get(), data.out()));
    // Each unit becomes one byte, not UTF-8, where U+00E9 would take two. U+4E00 does not fit in a
    // byte and turns into a question mark.
    EXPECT_EQ(Read(data.get()), (Bytes{'a', 0xE9, '?'}));
    EXPECT_FALSE(XoDataIsMutable(data.get()));
}

TEST(Data, OutOfBoundsAccessFailsWithPendingError) {
    XoAutoRef<XoData> data(MakeMutable({1, 2, 3}));
    uint8_t byte = 0;
    ASSERT_TRUE(XoDataGetByteAtIndex(data.get(), 2, byte));
    EXPECT_EQ(byte, 3);
    // The marker shows that a failed read leaves the output argument untouched.
    byte = 77;
    EXPECT_FALSE(XoDataGetByteAtIndex(data.get(), 3, byte));
    EXPECT_TRUE(TakePendingError());
    EXPECT_EQ(byte, 77);
    EXPECT_FALSE(XoDataGetByteAtIndex(kXoEmptyData, 0, byte));
    EXPECT_TRUE(TakePendingError());

    const uint8_t extra[] = {9};
    XoAutoRef<XoData> other(Make({9}));
    // With three bytes, 3 is the last valid insert position and means the end, so 4 is the first
    // one refused. Inserts are not clamped the way ranges are.
    EXPECT_FALSE(XoDataInsertBytes(data.get(), 4, extra, 1));
    EXPECT_TRUE(TakePendingError());
    EXPECT_FALSE(XoDataInsert(data.get(), UINT32_MAX, other.get()));
    EXPECT_TRUE(TakePendingError());
    EXPECT_EQ(Read(data.get()), (Bytes{1, 2, 3}));
}

TEST(Data, ImmutableValuesRefuseEdits) {
    XoAutoRef<XoData> single;
    XoAutoRef<XoData> source(Make({5, 6}));
    // The source has two bytes so that the range yields the shared single-byte value, whose
    // accidental change would be visible far outside this test.
    ASSERT_TRUE(XoDataCopyRange(source.get(), 0, 1, single.out()));
    // Some of these would change nothing, such as reversing a single byte or appending empty data
    // to itself. They must still be refused, so the outcome depends on mutability and not on the
    // effect.
    const std::function<bool(XoDataRef)> edits[] = {
        [](XoDataRef d) { return XoDataAppendByte(d, 1); }, [](XoDataRef d) { return XoDataRemove(d, 0, 1); },
        [](XoDataRef d) { return XoDataReverse(d); },       [](XoDataRef d) { return XoDataAppend(d, d); },
        [](XoDataRef d) { return XoDataPad(d, 0, 2); },
    };
    for (const auto& edit : edits) {
        EXPECT_FALSE(edit(kXoEmptyData));
        // The error is taken after each refusal, so the next check cannot succeed on a leftover
        // one.
        EXPECT_TRUE(TakePendingError());
        EXPECT_FALSE(edit(single.get()));
        EXPECT_TRUE(TakePendingError());
    }
    EXPECT_EQ(XoDataGetLength(kXoEmptyData), 0u);
    EXPECT_EQ(Read(single.get()), Bytes{5});
}

#ifdef TARVISH_FAULT_INJECTION
// Runs `operation` on a fresh subject with the n-th allocation failing, for n = 0, 1, ... until
// it succeeds. Every failure must leave a pending error and the subject's bytes as they were.
void ExpectCleanFailures(const std::function<XoDataRef()>& make_subject,
                         const std::function<bool(XoDataRef)>& operation) {
    for (long n = 0;; ++n) {
        // The limit stops an operation that keeps failing from looping forever. ASSERT leaves only
        // this function, and it requires a void return type.
        ASSERT_LT(n, 100) << "the operation never succeeded";
        // The subject and its snapshot are made before the failure is armed, so their allocations
        // neither fail nor count towards n.
        XoAutoRef<XoData> subject(make_subject());
        Bytes before = Read(subject.get());
        XoMemoryFailAfter(n);
        bool succeeded = operation(subject.get());
        // Injection is switched off at once, since the next round has to build its subject with
        // working allocations.
        XoMemoryFailAfter(-1);
        if (succeeded) {
            EXPECT_FALSE(XoErrorIsPending());
            return;
        }
        EXPECT_TRUE(TakePendingError()) << "failure " << n;
        EXPECT_EQ(Read(subject.get()), before) << "failure " << n;
    }
}

TEST(DataFaults, CreatorsAndMutatorsFailCleanly) {
    const uint8_t bytes[] = {7, 8, 9};
    // Operations that create a value release it on success, and on failure return before touching
    // it. Those that need no subject still accept one, so that all share a signature.
    const std::function<bool(XoDataRef)> operations[] = {
        [&](XoDataRef) {
            XoDataRef made;
            if (!XoDataCreateWithBytes(bytes, 3, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef d) {
            XoDataRef made;
            if (!XoDataCreateWithData(made, d, d)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef) {
            XoDataRef made;
            if (!XoDataCreateMutable(10, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef d) {
            XoDataRef made;
            // Two bytes are asked for because a one-byte range would answer with the shared
            // single-byte value.
            if (!XoDataCopyRange(d, 0, 2, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef d) {
            XoDataRef made;
            if (!XoDataCopy(d, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef d) {
            XoDataRef made;
            if (!XoDataMutableCopy(d, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [&](XoDataRef d) { return XoDataAppendBytes(d, bytes, 3); },
        [&](XoDataRef d) { return XoDataInsertBytes(d, 1, bytes, 3); },
        [&](XoDataRef d) { return XoDataReplaceBytes(d, 0, 1, bytes, 3); },
        [&](XoDataRef d) { return XoDataAppend(d, d); },
        [&](XoDataRef d) { return XoDataAppendBytes(d, XoDataGetBytePtr(d), 2); },
        [&](XoDataRef d) { return XoDataPad(d, 0, 100); },
        [&](XoDataRef d) { return XoDataRemove(d, 0, 1); },
        [&](XoDataRef d) { return XoDataReverse(d); },
    };
    // Subjects: a direct mutable value, a mutable copy that is the only holder of its source,
    // and a mutable copy whose source has another holder (its first edit copies the bytes).
    XoAutoRef<XoData> held(Make({1, 2, 3}));
    const std::function<XoDataRef()> subjects[] = {
        [] {
            return MakeMutable({1, 2, 3});
        },
        [] {
            // The local reference ends when the lambda returns, which leaves the copy as the only
            // holder of the source.
            XoAutoRef<XoData> source(Make({1, 2, 3}));
            XoDataRef copy = nullptr;
            EXPECT_TRUE(XoDataMutableCopy(source.get(), copy));
            return copy;
        },
        [&] {
            XoDataRef copy = nullptr;
            EXPECT_TRUE(XoDataMutableCopy(held.get(), copy));
            return copy;
        },
    };
    // Fourteen operations on three kinds of subject make 42 sweeps, since the same edit may
    // allocate at different points depending on who else holds the bytes.
    for (const auto& operation : operations)
        for (const auto& subject : subjects)
            ExpectCleanFailures(subject, operation);
    // The edits through the third kind of subject, failed and successful alike, must not have
    // reached the shared source.
    EXPECT_EQ(Read(held.get()), (Bytes{1, 2, 3}));
}
#endif

} // namespace
