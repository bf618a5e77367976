// Sets: membership across limbs, the set operations, trailing zero limbs in equality and
// hashing, immutability and clean failure when memory runs out.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/set.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Members = std::vector<uint32_t>;

// The caller owns the returned reference; the tests hand it to an XoAutoRef. An empty list gives
// the shared empty set, as Copies checks.
XoSetRef Make(const Members& members) {
    XoSetRef set = nullptr;
    EXPECT_TRUE(XoSetCreateWithIndices(members.data(), uint32_t(members.size()), set));
    return set;
}

// Members are added one at a time, so the set reaches its size through the growing path and not
// through the creator that Make uses.
XoSetRef MakeMutable(const Members& members) {
    XoSetRef set = nullptr;
    EXPECT_TRUE(XoSetCreateMutable(set));
    for (uint32_t index : members)
        EXPECT_TRUE(XoSetIncludeIndex(set, index));
    return set;
}

// Members come back in ascending order whatever order they were added in, so expected lists must
// be sorted.
Members Read(XoSetRef set) {
    Members members;
    uint32_t position = 0, index;
    while (XoSetIterate(set, position, index))
        members.push_back(index);
    return members;
}

// Bit i of limb k stands for index 32 * k + i, so {8} is the set {3}. This lets a test build
// trailing zero limbs directly.
XoSetRef FromLimbs(const std::vector<uint32_t>& limbs) {
    void* block;
    // The block comes from the foundation's own allocator because the set takes it over; it is not
    // freed here.
    EXPECT_TRUE(XoMemoryNewArray(uint32_t(limbs.size()), sizeof(uint32_t), block));
    std::copy(limbs.begin(), limbs.end(), static_cast<uint32_t*>(block));
    XoSetRef set = nullptr;
    EXPECT_TRUE(XoSetCreateWithLimbsAndRelease(static_cast<uint32_t*>(block), uint32_t(limbs.size()), set));
    return set;
}

TEST(Set, MembershipAcrossLimbs) {
    XoAutoRef<XoSet> set(MakeMutable({40}));
    EXPECT_TRUE(XoSetContainsIndex(set.get(), 40));
    // Index 40 is bit 8 of limb 1, so 8 would be found by mistake if the limb number were ignored.
    // Index 1000 lies in limb 31, past what the set needs for 40.
    EXPECT_FALSE(XoSetContainsIndex(set.get(), 8));
    EXPECT_FALSE(XoSetContainsIndex(set.get(), 1000));
    // These are the edges of limbs: 31 and 32 fall on either side of the first boundary, 63 and 64
    // of the second, and 4095 is the last bit of limb 127.
    for (uint32_t index : {0u, 31u, 32u, 63u, 64u, 4095u})
        ASSERT_TRUE(XoSetIncludeIndex(set.get(), index));
    EXPECT_EQ(Read(set.get()), (Members{0, 31, 32, 40, 63, 64, 4095}));
    ASSERT_TRUE(XoSetExcludeIndex(set.get(), 32));
    ASSERT_TRUE(XoSetExcludeIndex(set.get(), 100000)); // beyond the limbs: nothing to do
    EXPECT_EQ(Read(set.get()), (Members{0, 31, 40, 63, 64, 4095}));

    // Iteration resumes after the position it is given.
    uint32_t position = 41, index = 0;
    // The position is the first index still to be examined. From 41 the member 40 is passed over,
    // 63 is found, and the position moves to 64, ready for the next call.
    ASSERT_TRUE(XoSetIterate(set.get(), position, index));
    EXPECT_EQ(index, 63u);
    EXPECT_EQ(position, 64u);
}

TEST(Set, TrailingZeroLimbsChangeNeitherEqualityNorHash) {
    // All of these are {3}: 8 is 1 << 3, and the second has an extra zero limb.
    XoAutoRef<XoSet> one(FromLimbs({8})), two(FromLimbs({8, 0})), three(Make({3}));
    // Index 200 is bit 8 of limb 6, so the set has to grow to seven limbs and then loses the only
    // member in the upper ones.
    XoAutoRef<XoSet> emptied(MakeMutable({3, 200}));
    ASSERT_TRUE(XoSetExcludeIndex(emptied.get(), 200));
    for (XoSetRef other : {two.get(), three.get(), emptied.get()}) {
        EXPECT_TRUE(XoValueIsEqualTo(one.get(), other));
        EXPECT_EQ(XoValueHash(one.get()), XoValueHash(other));
    }
    // The hash is the byte hash of the significant limbs as little-endian bytes.
    const uint8_t bytes[] = {8, 0, 0, 0};
    EXPECT_EQ(XoValueHash(two.get()), XoHashBytes(bytes, 4));
    // With no significant limbs there are no bytes to hash, so the empty set has the hash of zero
    // bytes.
    EXPECT_EQ(XoValueHash(XoSetGetEmpty()), XoHashBytes(nullptr, 0));
    XoAutoRef<XoSet> zero_limbs(FromLimbs({0, 0, 0}));
    EXPECT_TRUE(XoSetIsEmpty(zero_limbs.get()));
    EXPECT_TRUE(XoValueIsEqualTo(zero_limbs.get(), XoSetGetEmpty()));

    // Interning finds one shared value for all of them.
    XoValueRef first, second;
    ASSERT_TRUE(XoValueInter(one.get(), first));
    ASSERT_TRUE(XoValueInter(two.get(), second));
    EXPECT_EQ(first, second);
    // Both variables point to the same value, but each call returned its own reference, so both
    // are released.
    XoValueRelease(first);
    XoValueRelease(second);
}

// The first set is changed in place and the second must stay as it was; both are read back after
// the operation.
TEST(Set, Operations) {
    struct Case {
        const char* name;
        bool (*operation)(XoSetRef, XoSetRef);
        Members a, b, expected;
    };
    // Index 70 lies in limb 2 and the small members in limb 0, so the cases pair sets of unequal
    // length in both orders.
    const Case cases[] = {
        {"union grows", XoSetUnion, {1}, {2, 70}, {1, 2, 70}},
        {"union with shorter", XoSetUnion, {1, 70}, {2}, {1, 2, 70}},
        {"intersect shrinks", XoSetIntersect, {1, 2, 70}, {2, 3}, {2}},
        {"intersect with longer", XoSetIntersect, {2, 3}, {1, 2, 70}, {2}},
        {"intersect with empty", XoSetIntersect, {2, 3}, {}, {}},
        {"difference", XoSetDifference, {1, 2, 70}, {2, 70, 500}, {1}},
        {"difference with shorter", XoSetDifference, {1, 70}, {1}, {70}},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoSet> a(MakeMutable(c.a)), b(Make(c.b));
        EXPECT_TRUE(c.operation(a.get(), b.get())) << c.name;
        EXPECT_EQ(Read(a.get()), c.expected) << c.name;
        EXPECT_EQ(Read(b.get()), c.b) << c.name;
        // After shrinking, growing again brings back no stale bits.
        ASSERT_TRUE(XoSetIncludeIndex(a.get(), 95));
        // Index 95 is the last bit of limb 2, the limb that held 70. Where an operation removed
        // 70, adding 95 brings that limb back into use, and 70 would reappear if its old bits had
        // not been cleared.
        Members grown = c.expected;
        if (std::find(grown.begin(), grown.end(), 95u) == grown.end()) grown.push_back(95);
        std::sort(grown.begin(), grown.end());
        EXPECT_EQ(Read(a.get()), grown) << c.name;
    }
    XoAutoRef<XoSet> self(MakeMutable({4, 40}));
    // Both operands are the same object here, so the set is read as the subtrahend while it is
    // being changed.
    ASSERT_TRUE(XoSetDifference(self.get(), self.get()));
    EXPECT_TRUE(XoSetIsEmpty(self.get()));
}

TEST(Set, ContainsAndIntersects) {
    XoAutoRef<XoSet> big(Make({1, 5, 90})), small(Make({5})), far(Make({5, 300})), none(Make({}));
    EXPECT_TRUE(XoSetContains(big.get(), small.get()));
    EXPECT_FALSE(XoSetContains(small.get(), big.get()));
    // Index 300 is in limb 9, beyond the limbs big needs for 90, so members past the end of the
    // shorter set must count as missing.
    EXPECT_FALSE(XoSetContains(big.get(), far.get()));
    // The empty set is contained in any set, yet it intersects none.
    EXPECT_TRUE(XoSetContains(small.get(), none.get()));
    EXPECT_TRUE(XoSetIntersects(far.get(), big.get()));
    EXPECT_FALSE(XoSetIntersects(none.get(), big.get()));
    XoAutoRef<XoSet> padded(FromLimbs({1u << 5, 0, 0}));
    // The padded set has more limbs than small, but the extra ones are zero and must not prevent
    // containment.
    EXPECT_TRUE(XoSetContains(small.get(), padded.get()));
}

TEST(Set, ImmutableSetsRefuseChangesWithoutAnError) {
    XoAutoRef<XoSet> set(Make({1, 2})), other(Make({3, 40}));
    // Each change is called as a function of the set, so the same list runs on an ordinary
    // immutable set and on the shared empty one.
    const std::function<bool(XoSetRef)> changes[] = {
        [&](XoSetRef s) { return XoSetUnion(s, other.get()); },
        [&](XoSetRef s) { return XoSetIntersect(s, other.get()); },
        [&](XoSetRef s) { return XoSetDifference(s, other.get()); },
        [](XoSetRef s) { return XoSetIncludeIndex(s, 7); },
        [](XoSetRef s) { return XoSetExcludeIndex(s, 1); },
    };
    for (const auto& change : changes) {
        EXPECT_FALSE(change(set.get()));
        // Some of these changes, such as removing 1, would leave the empty set as it is. They are
        // refused all the same: mutability decides, not the effect.
        EXPECT_FALSE(change(XoSetGetEmpty()));
        EXPECT_FALSE(XoErrorIsPending());
    }
    EXPECT_EQ(Read(set.get()), (Members{1, 2}));
    EXPECT_TRUE(XoSetIsEmpty(XoSetGetEmpty()));
}

TEST(Set, Copies) {
    XoAutoRef<XoSet> empty;
    ASSERT_TRUE(XoSetCreateWithIndices(nullptr, 0, empty.out()));
    // No indices, even with a null pointer, is valid input and returns the shared empty set
    // instead of a new one.
    EXPECT_EQ(empty.get(), XoSetGetEmpty());

    XoAutoRef<XoSet> source(MakeMutable({1, 33}));
    XoAutoRef<XoSet> frozen, thawed;
    ASSERT_TRUE(XoSetCopy(source.get(), frozen.out()));
    ASSERT_TRUE(XoSetMutableCopy(frozen.get(), thawed.out()));
    // Both neighbours of frozen in the chain of copies are changed now, the set it came from and
    // the one made from it. It must still read {1, 33}.
    ASSERT_TRUE(XoSetIncludeIndex(source.get(), 2));
    ASSERT_TRUE(XoSetExcludeIndex(thawed.get(), 1));
    EXPECT_EQ(Read(frozen.get()), (Members{1, 33}));
    EXPECT_EQ(Read(thawed.get()), (Members{33}));
    EXPECT_FALSE(XoSetIsMutable(frozen.get()));
    EXPECT_TRUE(XoSetIsMutable(thawed.get()));

    // With the only reference the AndRelease forms change the set itself.
    XoSetRef set = MakeMutable({9});
    XoSetRef in_place;
    // Each call uses up the reference it is given and returns one. The same set passes from
    // mutable to immutable and back, and a single release at the end balances it.
    ASSERT_TRUE(XoSetCopyAndRelease(set, in_place));
    EXPECT_EQ(in_place, set);
    EXPECT_FALSE(XoSetIsMutable(in_place));
    ASSERT_TRUE(XoSetMutableCopyAndRelease(in_place, set));
    EXPECT_EQ(in_place, set);
    EXPECT_TRUE(XoSetIsMutable(set));
    XoValueRelease(set);
}

TEST(Set, Description) {
    struct Case {
        Members members;
        const char* expected;
    };
    // The text lists members in ascending order, separated by commas without spaces. The last case
    // spreads them over limbs 0, 1 and 125.
    const Case cases[] = {{{}, "{}"}, {{1, 5, 9}, "{1,5,9}"}, {{0, 32, 4000}, "{0,32,4000}"}};
    for (const Case& c : cases) {
        XoAutoRef<XoSet> set(Make(c.members));
        XoAutoRef<XoString> description;
        ASSERT_TRUE(XoValueCopyDescription(set.get(), description.out()));
        EXPECT_TRUE(XoStringIsEqualToCString(description.get(), c.expected, kXoStringOptionsExact))
            << c.expected;
    }
}

#ifdef TARVISH_FAULT_INJECTION
TEST(SetFaults, CreatorsAndGrowingChangesFailCleanly) {
    // Index 900 lies in limb 28, while the subject {1, 40} needs two limbs, so the union below has
    // to grow the subject.
    XoAutoRef<XoSet> wide(Make({2, 900}));
    // Operations that create something release it themselves on success. The last two change the
    // subject, and index 500, in limb 15, also forces it to grow.
    const std::function<bool(XoSetRef)> operations[] = {
        [](XoSetRef) {
            const uint32_t indices[] = {3, 700};
            XoSetRef made;
            if (!XoSetCreateWithIndices(indices, 2, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoSetRef) {
            XoSetRef made;
            if (!XoSetCreateMutable(made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoSetRef s) {
            XoSetRef made;
            if (!XoSetCopy(s, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoSetRef s) {
            XoSetRef made;
            if (!XoSetMutableCopy(s, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoSetRef s) {
            XoStringRef made;
            if (!XoValueCopyDescription(s, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoSetRef s) { return XoSetIncludeIndex(s, 500); },
        [&](XoSetRef s) { return XoSetUnion(s, wide.get()); },
    };
    for (const auto& operation : operations) {
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 100) << "the operation never succeeded";
            // The subject is built anew each round and before the failure is armed, so its own
            // allocations are not affected and no earlier attempt can influence it.
            XoAutoRef<XoSet> subject(MakeMutable({1, 40}));
            XoMemoryFailAfter(n);
            bool succeeded = operation(subject.get());
            XoMemoryFailAfter(-1);
            if (succeeded) break;
            XoErrorRef error;
            // A failure from lack of memory must leave an error pending, unlike the refusal to
            // change an immutable set.
            ASSERT_TRUE(XoErrorCatch(error)) << "failure " << n;
            XoValueRelease(error);
            // A growing change that fails must not leave a partial result behind: the members are
            // exactly those from before the call.
            EXPECT_EQ(Read(subject.get()), (Members{1, 40})) << "failure " << n;
        }
    }
}
#endif

} // namespace
