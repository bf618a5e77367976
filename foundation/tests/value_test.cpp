// The value core: pools, retain/release, uniquing, the hash primitives and generic dispatch.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace {

// The caller owns the one reference it gets back and must release it or pass it to a function that
// consumes it. A failed creation is recorded, but the test goes on with a null string.
XoStringRef MakeString(const char* text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithCString(text, string));
    return string;
}

TEST(ValueHash, PrimitivesFollowTheirFormulas) {
    EXPECT_EQ(XoHashBool(true), 1u);
    EXPECT_EQ(XoHashBool(false), 0u);
    // Integers hash by magnitude, so a number and its negative collide on purpose.
    EXPECT_EQ(XoHashInteger(-5), XoHashInteger(5));
    // The product is unsigned and wraps at 32 bits: 5 times 2654435761 is 13272178805, which
    // leaves 387276917.
    EXPECT_EQ(XoHashInteger(5), 5u * 0x9E3779B1u);
    // The magnitude of the smallest integer, 2147483648, does not fit a signed 32-bit integer, so
    // it has to be formed as an unsigned value.
    EXPECT_EQ(XoHashInteger(std::numeric_limits<int32_t>::min()), 0x80000000u * 0x9E3779B1u);
    // The upper and lower halves are added before the multiplication: 5 + 3 = 8.
    EXPECT_EQ(XoHashUInt64(0x0000000500000003ull), 8u * 0x9E3779B1u);
    EXPECT_EQ(XoHashInt64(-7), XoHashUInt64(7));
    // One native char hashes like the UTF-16 unit of the same value.
    const char native[] = {'\x41'};
    const char16_t unit[] = {u'\x41'};
    EXPECT_EQ(XoHashNativeChars(native, 1), XoHashChars(unit, 1));
}

TEST(ValueHash, ByteHashStreamsAcrossPieces) {
    const char* text = "hello, world";
    uint32_t whole = XoHashBytes(text, strlen(text));
    // The hash of the first 5 bytes is the starting state for the other 7, so text can be hashed
    // in pieces without joining it first.
    uint32_t piecewise = XoHashBytesStream(XoHashBytes(text, 5), text + 5, strlen(text) - 5);
    EXPECT_EQ(whole, piecewise);
    EXPECT_EQ(XoHashBytes(text, 0), 0u);
}

TEST(ValueHash, WholeRealsHashLikeIntegers) {
    // A double holds each 32-bit integer exactly, so the cast loses nothing. The hashes must agree
    // because equal integers and reals are interned to one record.
    for (int32_t n : {0, 1, -1, 3, 12345, -2147483647, 2147483647})
        EXPECT_EQ(XoHashDouble(double(n)), XoHashInteger(n)) << n;
    // Every not-a-number hashes alike, since they are all equal to one another.
    EXPECT_EQ(XoHashDouble(std::nan("1")), XoHashDouble(-std::numeric_limits<double>::quiet_NaN()));
    // The infinities are not equal to each other, so sharing a hash is only a collision. The sign
    // is dropped here as it is for integers.
    EXPECT_EQ(XoHashDouble(std::numeric_limits<double>::infinity()),
              XoHashDouble(-std::numeric_limits<double>::infinity()));
}

TEST(ValueCore, ConstantsAndTheirDescriptions) {
    EXPECT_EQ(XoValueGetTypeCode(kXoNull), kXoValueTypeCodeNull);
    EXPECT_EQ(XoValueGetTypeCode(kXoTrue), kXoValueTypeCodeBoolean);
    EXPECT_NE(kXoTrue, kXoFalse);
    EXPECT_TRUE(XoValueIsUnique(kXoNull));
    EXPECT_FALSE(XoValueIsEqualTo(kXoTrue, kXoFalse));
    // The three constants have fixed hashes that are not derived from any content.
    EXPECT_EQ(XoValueHash(kXoNull), 0xDEADBEEFu);
    EXPECT_EQ(XoValueHash(kXoTrue), 0xFEEDBEEFu);
    EXPECT_EQ(XoValueHash(kXoFalse), 0xDEADFEEDu);
    EXPECT_EQ(XoValueGetTypeInfo(kXoNull), kXoNullTypeInfo);
    EXPECT_EQ(XoValueGetTypeInfo(kXoTrue), kXoBooleanTypeInfo);

    struct Case {
        XoValueRef value;
        const char* description;
    } cases[] = {{kXoNull, "<null>"}, {kXoTrue, "true"}, {kXoFalse, "false"}};
    for (const Case& c : cases) {
        // Each description comes with a reference that the loop releases, even for these constant
        // values.
        XoStringRef description;
        ASSERT_TRUE(XoValueCopyDescription(c.value, description));
        EXPECT_TRUE(XoStringIsEqualToCString(description, c.description, kXoStringOptionsExact))
            << c.description;
        XoValueRelease(description);
    }

    XoBooleanRef boolean;
    // Creating a boolean hands back the shared constant and not a new record, yet the caller
    // releases it like any other created value.
    ASSERT_TRUE(XoBooleanCreateWithBool(true, boolean));
    EXPECT_EQ(boolean, kXoTrue);
    XoValueRelease(boolean);
}

TEST(ValueCore, ReleaseOfNullHandleIsIgnoredAndCountsTrack) {
    XoValueRelease(nullptr);
    XoStringRef string = MakeString("counted");
    EXPECT_EQ(XoValueGetRetainCount(string), 1u);
    // Retain returns its argument, so it can be used in the middle of an expression, as the
    // interning test below does.
    EXPECT_EQ(XoValueRetain(string), string);
    EXPECT_EQ(XoValueGetRetainCount(string), 2u);
    XoValueRelease(string);
    EXPECT_EQ(XoValueGetRetainCount(string), 1u);
    XoValueRelease(string);
}

#if defined(__SANITIZE_ADDRESS__)
// Records are the C allocator's blocks under AddressSanitizer: reading one after its release is
// reported.
TEST(ValueCoreDeathTest, AUseOfAReleasedRecordIsReported) {
    // The threadsafe style starts the test program anew for each death test, which avoids forking
    // a process that may already run other threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto use_after_release = [](size_t extra) {
        XoValueRef value = nullptr;
        // If the allocation fails, the lambda returns normally, and EXPECT_DEATH then reports that
        // nothing died.
        if (!XoValueAllocateSized(kXoValueTypeCodeNull, 64, extra, value)) return;
        XoValueRelease(value);
        // The volatile variable keeps the compiler from dropping a read whose result is otherwise
        // unused. Without that read there would be nothing to report.
        volatile uint32_t references = value->references;
        (void)references;
    };
    EXPECT_DEATH(use_after_release(10), "use-after-free");
    EXPECT_DEATH(
        [] {
            // Above the small integers, which are shared: the release frees this one.
            XoNumberRef number = nullptr;
            if (!XoNumberCreateWithInteger(5000, number)) return;
            XoValueRelease(number);
            volatile uint32_t references = number->references;
            (void)references;
        }(),
        "use-after-free");
}
#endif

// A record with storage after it starts zeroed, with the storage the caller's to write, also
// when its block is one freed before (of the same size or of another).
TEST(ValueCore, SizedRecordsStartZeroedInReusedBlocks) {
    auto make = [](size_t extra) {
        XoValueRef value = nullptr;
        EXPECT_TRUE(XoValueAllocateSized(kXoValueTypeCodeNull, 64, extra, value));
        EXPECT_EQ(XoValueGetRetainCount(value), 1u);
        EXPECT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeNull);
        const char* record = reinterpret_cast<const char*>(value);
        // The header is skipped because it already holds the count and the type. The check ends at
        // byte 64: the storage behind the record is not promised to be zero.
        EXPECT_TRUE(std::all_of(record + sizeof(XoValueHeader), record + 64, [](char c) { return c == 0; }));
        // Dirties the rest of the record and its extra storage, so a block reused without clearing
        // would show 0x5A in the next record. The header is spared because the release still needs
        // it.
        std::memset(reinterpret_cast<char*>(value) + sizeof(XoValueHeader), 0x5A,
                    64 - sizeof(XoValueHeader) + extra);
        return value;
    };
    for (size_t extra : {size_t(10), size_t(14), size_t(200), size_t(4000)}) {
        // The second call of each size may get the block that the first one dirtied and freed, and
        // moving on to another size covers reuse across sizes.
        XoValueRelease(make(extra));
        XoValueRelease(make(extra));
    }
}

TEST(ValueCore, MutableCopyOnlyForCustomValues) {
    XoStringRef string = MakeString("text");
    XoValueRef copy = nullptr;
    // False with no error pending means that the kind of value has no mutable copy, as opposed to
    // an attempt that failed. The out-parameter stays null.
    EXPECT_FALSE(XoValueMutableCopy(string, copy));
    EXPECT_EQ(copy, nullptr);
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_FALSE(XoValueIsMutable(string));
    XoValueRelease(string);
}

TEST(ValueUniquing, EqualStringsInternToOneRecord) {
    XoStringRef a = MakeString("intern me");
    XoStringRef b = MakeString("intern me");
    ASSERT_NE(a, b);
    XoValueRef ua, ub;
    // This form of interning leaves the caller's reference alone and adds one for the result, so
    // all four references are released at the end.
    ASSERT_TRUE(XoValueInter(a, ua));
    ASSERT_TRUE(XoValueInter(b, ub));
    EXPECT_EQ(ua, ub);
    EXPECT_TRUE(XoValueIsUnique(ua));
    // Interning b only found the entry that a had made. It did not turn b itself into a unique
    // value.
    EXPECT_FALSE(XoValueIsUnique(b));
    // Re-interning the entry itself passes it through with its count unchanged.
    uint32_t count = XoValueGetRetainCount(ua);
    XoValueRef again;
    // Retain supplies the reference that the call consumes, and the call returns one in its place.
    // The count therefore ends one higher, and that one belongs to again.
    ASSERT_TRUE(XoValueInterAndRelease(XoValueRetain(ua), again));
    EXPECT_EQ(again, ua);
    EXPECT_EQ(XoValueGetRetainCount(ua), count + 1);
    XoValueRelease(again);
    XoValueRelease(ua);
    XoValueRelease(ub);
    XoValueRelease(a);
    XoValueRelease(b);
}

TEST(ValueUniquing, TwoInternedRecordsAreNeverEqual) {
    // Distinct unique values are different by definition, even of one kind.
    XoStringRef a = MakeString("left");
    XoStringRef b = MakeString("right");
    XoValueRef ua, ub;
    // This form consumes the reference passed in, so a and b are not released at the end, only the
    // results.
    ASSERT_TRUE(XoValueInterAndRelease(a, ua));
    ASSERT_TRUE(XoValueInterAndRelease(b, ub));
    EXPECT_FALSE(XoValueIsEqualTo(ua, ub));
    XoValueRelease(ua);
    XoValueRelease(ub);
}

TEST(ValueUniquing, MutableStringEntersAsImmutableCopy) {
    XoStringRef mutable_string;
    ASSERT_TRUE(XoStringCreateMutable(0, mutable_string));
    ASSERT_TRUE(XoStringAppendNativeChars(mutable_string, "grow", 4));
    XoValueRef unique;
    // A mutable string cannot be an entry itself, because a later change would no longer match the
    // place its hash gave it. The table takes a copy, and the two records are released separately.
    ASSERT_TRUE(XoValueInter(mutable_string, unique));
    EXPECT_NE(unique, static_cast<XoValueRef>(mutable_string));
    EXPECT_FALSE(XoStringIsMutable(static_cast<XoStringRef>(unique)));
    // The mutable string stays outside the table and may still change.
    ASSERT_TRUE(XoStringAppendNativeChars(mutable_string, "ing", 3));
    EXPECT_TRUE(XoStringIsEqualToCString(static_cast<XoStringRef>(unique), "grow", kXoStringOptionsExact));
    EXPECT_TRUE(XoStringIsEqualToCString(mutable_string, "growing", kXoStringOptionsExact));
    XoValueRelease(unique);
    XoValueRelease(mutable_string);
}

TEST(ValueUniquing, DestroyedEntryLeavesReusableTombstone) {
    XoStringRef a = MakeString("short-lived entry");
    XoValueRef ua;
    // The call consumed a, so ua is the last reference and releasing it destroys the entry.
    ASSERT_TRUE(XoValueInterAndRelease(a, ua));
    XoValueRelease(ua); // leaves a tombstone
    XoStringRef b = MakeString("short-lived entry");
    XoValueRef ub;
    ASSERT_TRUE(XoValueInterAndRelease(b, ub));
    EXPECT_TRUE(XoValueIsUnique(ub));
    // A fresh equal string finds the new entry, not a stale one.
    XoStringRef c = MakeString("short-lived entry");
    XoValueRef uc;
    ASSERT_TRUE(XoValueInterAndRelease(c, uc));
    EXPECT_EQ(uc, ub);
    XoValueRelease(ub);
    XoValueRelease(uc);
}

TEST(ValueUniquing, TableGrowsAndKeepsEveryEntry) {
    // Each element owns a reference, which keeps its entry alive until the second pass has looked
    // for it.
    std::vector<XoValueRef> entries;
    for (int i = 0; i < 500; ++i) {
        XoNumberRef number;
        // Every i + 0.25 is exact in binary and never whole, so the 500 values are distinct and
        // none can be equal to an integer.
        ASSERT_TRUE(XoNumberCreateWithReal(i + 0.25, number));
        XoValueRef unique;
        ASSERT_TRUE(XoValueInterAndRelease(number, unique));
        entries.push_back(unique);
    }
    for (int i = 0; i < 500; ++i) {
        XoNumberRef number;
        ASSERT_TRUE(XoNumberCreateWithReal(i + 0.25, number));
        XoValueRef unique;
        ASSERT_TRUE(XoValueInterAndRelease(number, unique));
        // An equal number made afresh must lead to the very record stored in the first pass, so an
        // entry lost or misplaced while the table grew would show up here.
        EXPECT_EQ(unique, entries[i]) << i;
        XoValueRelease(unique);
    }
    for (XoValueRef entry : entries)
        XoValueRelease(entry);
}

TEST(ValueUniquing, IntegerAndRealThreeAreEqualAndHashAlike) {
    XoNumberRef integer, real;
    ASSERT_TRUE(XoNumberCreateWithInteger(3, integer));
    ASSERT_TRUE(XoNumberCreateWithReal(3.0, real));
    EXPECT_TRUE(XoValueIsEqualTo(integer, real));
    EXPECT_EQ(XoValueHash(integer), XoValueHash(real));
    XoValueRef ui, ur;
    // The integer goes in first, and the equal real then finds the same record. Interning can
    // therefore return a number of a different kind from the one passed in.
    ASSERT_TRUE(XoValueInterAndRelease(integer, ui));
    ASSERT_TRUE(XoValueInterAndRelease(real, ur));
    EXPECT_EQ(ui, ur);
    XoValueRelease(ui);
    XoValueRelease(ur);
}

TEST(ValueUniquing, StrConstantsAreUniqueAndShared) {
    XoStringRef a = XoSTR("a literal");
    XoStringRef b = XoSTR("a literal");
    EXPECT_EQ(a, b);
    EXPECT_TRUE(XoValueIsUnique(a));
    XoStringRef made = MakeString("a literal");
    XoValueRef unique;
    // An ordinary string with the same text leads to the literal's own record. Only this result is
    // released: the references from XoSTR are not the test's to give up.
    ASSERT_TRUE(XoValueInterAndRelease(made, unique));
    EXPECT_EQ(unique, static_cast<XoValueRef>(a));
    XoValueRelease(unique);
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ValueMemory, AllocationFailureRaisesOutOfMemory) {
    // With 0, the very next allocation fails. The failure happens once, which is why the
    // allocation at the end can succeed.
    XoMemoryFailAfter(0);
    void* block = nullptr;
    EXPECT_FALSE(XoMemoryAllocate(16, block));
    EXPECT_EQ(block, nullptr);
    ASSERT_TRUE(XoErrorIsPending());
    // Peek leaves the error pending, so it can be examined twice here and still has to be reset
    // afterwards.
    EXPECT_EQ(XoErrorGetType(XoErrorPeek()), kXoOutOfMemoryErrorTypeInfo);
    EXPECT_TRUE(
        XoStringIsEqualToCString(XoErrorGetMessage(XoErrorPeek()), "out of memory", kXoStringOptionsExact));
    XoErrorReset();
    // The next allocation succeeds again.
    ASSERT_TRUE(XoMemoryAllocate(16, block));
    XoMemoryDeallocate(block);
}

TEST(ValueMemory, ArrayByteCountsThatOverflowFail) {
    void* block = nullptr;
    // 0x80000000 elements of 4 bytes make 2 to the 33rd, which wraps to 0 in 32 bits. The size
    // must be refused and not cut down to a tiny block.
    EXPECT_FALSE(XoMemoryNewArray(0x80000000u, 4, block));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
    uint32_t count = 2;
    ASSERT_TRUE(XoMemoryNewArray(count, sizeof(uint32_t), block));
    static_cast<uint32_t*>(block)[0] = 7;
    // Both the block and the count are updated in place: the array may move, and count goes from 2
    // to 6. Elements that were already there keep their values.
    ASSERT_TRUE(XoMemoryResizeArray(6, sizeof(uint32_t), block, count));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(static_cast<uint32_t*>(block)[0], 7u);
    EXPECT_EQ(static_cast<uint32_t*>(block)[5], 0u); // grown elements are zero
    XoMemoryDeleteArray(block);
}

TEST(ValueMemory, InterningFailsCleanlyUnderEveryAllocationFailure) {
    // Lets n allocations succeed before one fails and raises n each round, so each allocation made
    // by interning fails once. The loop ends when interning gets through. A mutable string is used
    // because it forces interning to make a copy.
    for (long n = 0;; ++n) {
        XoStringRef mutable_string;
        ASSERT_TRUE(XoStringCreateMutable(0, mutable_string));
        ASSERT_TRUE(XoStringAppendNativeChars(mutable_string, "fault injected entry", 20));
        XoMemoryFailAfter(n);
        XoValueRef unique = nullptr;
        bool ok = XoValueInter(mutable_string, unique);
        // Turns the failures off before anything else runs, so the checks and the next round's
        // setup can allocate normally.
        XoMemoryFailAfter(-1);
        if (ok) {
            XoValueRelease(unique);
            XoValueRelease(mutable_string);
            break;
        }
        EXPECT_EQ(unique, nullptr);
        EXPECT_TRUE(XoErrorIsPending());
        XoErrorReset();
        // A failed interning must leave the source string as it was and still owned by the caller,
        // who releases it.
        EXPECT_TRUE(XoStringIsEqualToCString(mutable_string, "fault injected entry", kXoStringOptionsExact));
        XoValueRelease(mutable_string);
        // Ends the test if interning never succeeds, which would otherwise keep the loop running
        // forever.
        ASSERT_LT(n, 100);
    }
}
#endif

} // namespace
