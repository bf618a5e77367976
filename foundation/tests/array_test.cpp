// Arrays: key matching, growth and shrinking, copy-on-write, paths, iteration, the value
// hooks and clean failure when memory runs out.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

XoAutoRef<XoName> Name(const char* text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text, uint32_t(strlen(text)), name.out()));
    return name;
}

XoAutoRef<XoNumber> Integer(int32_t value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number.out()));
    return number;
}

XoAutoRef<XoArray> Mutable() {
    XoAutoRef<XoArray> array;
    EXPECT_TRUE(XoArrayCreateMutable(array.out()));
    return array;
}

void Store(XoArrayRef array, const char* key, int32_t value, bool case_sensitive = true) {
    ASSERT_TRUE(XoArrayStoreValue(array, case_sensitive, Name(key).get(), Integer(value).get()));
}

// The integer stored under the key, if any.
std::optional<int32_t> Fetch(XoArrayRef array, const char* key, bool case_sensitive = true) {
    XoValueRef value;
    if (!XoArrayFetchValue(array, case_sensitive, Name(key).get(), value)) return std::nullopt;
    EXPECT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeNumber);
    return XoNumberFetchAsInteger(static_cast<XoNumberRef>(value));
}

std::string Describe(XoValueRef value) {
    XoAutoRef<XoString> description;
    EXPECT_TRUE(XoValueCopyDescription(value, description.out()));
    uint32_t length;
    const char* chars = XoStringGetNativeCharPtrAndLength(description.get(), length);
    return std::string(chars, length);
}

// The capacity an array of `count` entries (1 to 1732) has while growing: the first step of
// the capacity table whose threshold holds it. The steps are written out here, not taken from
// the implementation's table, so that a wrong row there shows.
uint32_t GrowthCapacity(uint32_t count) {
    struct Step {
        uint32_t threshold;
        uint32_t capacity;
    };
    static constexpr Step kSteps[] = {{3, 3},     {6, 7},      {11, 13},     {19, 23},    {32, 41},
                                      {52, 71},   {85, 127},   {118, 191},   {155, 251},  {237, 383},
                                      {390, 631}, {672, 1087}, {1065, 1723}, {1732, 2803}};
    for (const Step& step : kSteps)
        if (count <= step.threshold) return step.capacity;
    ADD_FAILURE() << "no step written for " << count;
    return 0;
}

TEST(ArrayTest, CaselessAndExactLookups) {
    XoAutoRef<XoArray> array = Mutable();
    Store(array.get(), "a", 1, false);
    EXPECT_EQ(Fetch(array.get(), "A", false), 1);
    EXPECT_EQ(Fetch(array.get(), "A", true), std::nullopt);
    EXPECT_EQ(Fetch(array.get(), "a", true), 1);
    // A caseless store finds the entry under any case and keeps its key.
    Store(array.get(), "A", 2, false);
    EXPECT_EQ(XoArrayGetCount(array.get()), 1u);
    EXPECT_EQ(Fetch(array.get(), "a", true), 2);

    // Exact stores under a and A make two entries; a caseless fetch finds one of them.
    Store(array.get(), "A", 3, true);
    EXPECT_EQ(XoArrayGetCount(array.get()), 2u);
    EXPECT_EQ(Fetch(array.get(), "a", true), 2);
    EXPECT_EQ(Fetch(array.get(), "A", true), 3);
    std::optional<int32_t> either = Fetch(array.get(), "a", false);
    EXPECT_TRUE(either == 2 || either == 3);

    EXPECT_TRUE(XoArrayRemoveValue(array.get(), true, Name("a").get()));
    EXPECT_EQ(Fetch(array.get(), "A", false), 3);
    EXPECT_TRUE(XoArrayRemoveValue(array.get(), false, Name("a").get()));
    EXPECT_TRUE(XoArrayIsEmpty(array.get()));
    // Removing an absent key is not an error.
    EXPECT_TRUE(XoArrayRemoveValue(array.get(), false, Name("a").get()));
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(ArrayTest, GrowsThroughTheCapacitySteps) {
    XoAutoRef<XoArray> array = Mutable();
    EXPECT_EQ(XoArrayGetCapacity(array.get()), 0u);
    // First store: 3 slots; the fourth entry: 7; the seventh: 13.
    const std::pair<int, uint32_t> steps[] = {{1, 3}, {3, 3}, {4, 7}, {6, 7}, {7, 13}};
    int stored = 0;
    for (auto [count, capacity] : steps) {
        for (; stored < count; ++stored)
            ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), stored, kXoOne));
        EXPECT_EQ(XoArrayGetCapacity(array.get()), capacity) << count;
    }
    for (; stored < 1500; ++stored) {
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), stored, Integer(stored).get()));
        ASSERT_EQ(XoArrayGetCapacity(array.get()), GrowthCapacity(uint32_t(stored) + 1)) << stored;
    }
    for (int i = 0; i < stored; ++i) {
        XoValueRef value;
        ASSERT_TRUE(XoArrayFetchValueAtIndex(array.get(), i, value)) << i;
        int32_t expected = i < 7 ? 1 : i;
        ASSERT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)), expected);
    }
    EXPECT_EQ(XoArrayGetCount(array.get()), 1500u);
}

TEST(ArrayTest, ShrinksBelowTheThresholdTwoStepsDown) {
    XoAutoRef<XoArray> array = Mutable();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, Integer(i).get()));
    ASSERT_EQ(XoArrayGetCapacity(array.get()), 383u); // step 10, threshold 237
    int count = 200;
    // Step 8's threshold is 118: at 118 entries the table keeps its size, at 117 it shrinks.
    while (count > 118)
        ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), --count));
    EXPECT_EQ(XoArrayGetCapacity(array.get()), 383u);
    ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), --count));
    EXPECT_EQ(XoArrayGetCapacity(array.get()), 191u);
    for (int i = 0; i < 200; ++i) {
        XoValueRef value;
        ASSERT_EQ(XoArrayFetchValueAtIndex(array.get(), i, value), i < count) << i;
    }
    // Small tables never shrink.
    while (count > 0)
        ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), --count));
    EXPECT_TRUE(XoArrayIsEmpty(array.get()));
    EXPECT_NE(XoArrayGetCapacity(array.get()), 0u);
}

// Stores and removals that cycle through the tombstones of a full probe path.
TEST(ArrayTest, ReusesTombstones) {
    XoAutoRef<XoArray> array = Mutable();
    Store(array.get(), "k0", 0);
    Store(array.get(), "k1", 1);
    auto key = [](int i) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "k%d", i);
        return std::string(buffer);
    };
    for (int round = 2; round < 50; ++round) {
        std::string old_key = key(round - 2), new_key = key(round);
        ASSERT_TRUE(XoArrayRemoveValue(array.get(), true, Name(old_key.c_str()).get()));
        Store(array.get(), new_key.c_str(), round);
        ASSERT_EQ(XoArrayGetCount(array.get()), 2u);
        ASSERT_EQ(XoArrayGetCapacity(array.get()), 3u);
        ASSERT_EQ(Fetch(array.get(), old_key.c_str()), std::nullopt);
        ASSERT_EQ(Fetch(array.get(), new_key.c_str()), round);
        ASSERT_EQ(Fetch(array.get(), key(round - 1).c_str()), round - 1);
    }
}

TEST(ArrayTest, CreateTakesPairsInOrder) {
    XoAutoRef<XoName> x = Name("x"), y = Name("y");
    XoAutoRef<XoNumber> one = Integer(1), two = Integer(2), three = Integer(3);
    const XoNameRef keys[] = {x.get(), y.get(), x.get()};
    const XoValueRef values[] = {one.get(), two.get(), three.get()};
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreate(true, keys, values, 3, array.out()));
    EXPECT_FALSE(XoArrayIsMutable(array.get()));
    EXPECT_EQ(XoArrayGetCount(array.get()), 2u);
    EXPECT_EQ(Fetch(array.get(), "x"), 3);
    EXPECT_EQ(Fetch(array.get(), "y"), 2);

    XoAutoRef<XoArray> empty;
    ASSERT_TRUE(XoArrayCreate(true, nullptr, nullptr, 0, empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyArray);
    // Changing an immutable array fails cleanly.
    EXPECT_FALSE(XoArrayStoreValue(kXoEmptyArray, true, x.get(), one.get()));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
    EXPECT_TRUE(XoArrayIsEmpty(kXoEmptyArray));
}

TEST(ArrayTest, MutableCopySharesUntilChangedAndThenStandsAlone) {
    XoAutoRef<XoArray> source = Mutable();
    Store(source.get(), "x", 1);
    XoAutoRef<XoArray> frozen;
    ASSERT_TRUE(XoArrayCopy(source.get(), frozen.out()));
    EXPECT_FALSE(XoArrayIsMutable(frozen.get()));
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(frozen.get(), copy.out()));
    EXPECT_TRUE(XoArrayIsMutable(copy.get()));
    // Never changed: the copy reads the shared entries and holds the source.
    EXPECT_EQ(Fetch(copy.get(), "x"), 1);
    EXPECT_EQ(XoArrayGetCount(copy.get()), 1u);
    EXPECT_TRUE(XoValueIsEqualTo(copy.get(), frozen.get()));
    EXPECT_EQ(XoValueHash(copy.get()), XoValueHash(frozen.get()));
    uint32_t shared_references = XoValueGetRetainCount(frozen.get());

    Store(copy.get(), "x", 2);
    Store(copy.get(), "y", 3);
    EXPECT_EQ(XoValueGetRetainCount(frozen.get()), shared_references - 1);
    EXPECT_EQ(Fetch(frozen.get(), "x"), 1);
    EXPECT_EQ(Fetch(frozen.get(), "y"), std::nullopt);
    EXPECT_EQ(Fetch(copy.get(), "x"), 2);

    // The mutable source and its immutable copy are apart as well.
    Store(source.get(), "x", 9);
    EXPECT_EQ(Fetch(frozen.get(), "x"), 1);
    EXPECT_EQ(Fetch(source.get(), "x"), 9);
    XoAutoRef<XoArray> removed_from;
    ASSERT_TRUE(XoArrayMutableCopy(frozen.get(), removed_from.out()));
    ASSERT_TRUE(XoArrayRemoveValue(removed_from.get(), true, Name("x").get()));
    EXPECT_EQ(Fetch(frozen.get(), "x"), 1);
    EXPECT_TRUE(XoArrayIsEmpty(removed_from.get()));
}

TEST(ArrayTest, OnlyHolderChangesInPlace) {
    XoAutoRef<XoArray> array = Mutable();
    Store(array.get(), "x", 1);
    XoArrayRef original = array.get();
    XoArrayRef immutable;
    ASSERT_TRUE(XoArrayCopyAndRelease(array.take(), immutable));
    EXPECT_EQ(immutable, original);
    EXPECT_FALSE(XoArrayIsMutable(immutable));
    XoArrayRef again;
    ASSERT_TRUE(XoArrayMutableCopyAndRelease(immutable, again));
    EXPECT_EQ(again, original);
    EXPECT_TRUE(XoArrayIsMutable(again));
    array.reset(again);

    // With a second holder the copy is a new array and the holder's view stays.
    XoAutoRef<XoArray> holder(XoValueRetainAs(array.get()));
    XoArrayRef copy;
    ASSERT_TRUE(XoArrayMutableCopyAndRelease(array.take(), copy));
    array.reset(copy);
    EXPECT_NE(copy, holder.get());
    Store(copy, "x", 2);
    EXPECT_EQ(Fetch(holder.get(), "x"), 1);
}

// An interned array is the uniquing table's entry for its contents: a holder that is its
// only user still may not change it, or the table would keep an entry whose contents (and
// hash) changed. Such a stale entry shows when a recycled record is interned: it matches
// by identity and comes back mutable.
class InternedArrayTest : public testing::Test {
  protected:
    // Fifty entries: the hash (the count) then moves far from the entry's slot when the
    // contents change, so a removal probe from the new hash misses the entry.
    static constexpr uint32_t kCount = 50;

    static XoAutoRef<XoArray> Make() {
        XoAutoRef<XoArray> array = Mutable();
        for (uint32_t i = 0; i < kCount; ++i)
            EXPECT_TRUE(XoArrayStoreValueAtIndex(array.get(), int32_t(i), kXoOne));
        return array;
    }

    static XoArrayRef MakeInterned() {
        XoValueRef unique;
        EXPECT_TRUE(XoValueInterAndRelease(Make().take(), unique));
        return static_cast<XoArrayRef>(unique);
    }

    static void ExpectUniquingSound() {
        std::vector<XoAutoRef<XoArray>> made;
        for (int i = 0; i < 4; ++i)
            made.push_back(Make());
        for (const XoAutoRef<XoArray>& array : made) {
            XoAutoRef<XoValueHeader> unique;
            ASSERT_TRUE(XoValueInter(array.get(), unique.out()));
            EXPECT_NE(unique.get(), array.get());
            EXPECT_FALSE(XoArrayIsMutable(static_cast<XoArrayRef>(unique.get())));
            EXPECT_EQ(XoArrayGetCount(static_cast<XoArrayRef>(unique.get())), kCount);
        }
    }
};

TEST_F(InternedArrayTest, MutableCopyOfTheOnlyReferenceIsANewArray) {
    XoArrayRef unique = MakeInterned();
    XoArrayRef changed;
    ASSERT_TRUE(XoArrayMutableCopyAndRelease(unique, changed));
    EXPECT_FALSE(XoValueIsUnique(changed));
    Store(changed, "other", 2);
    XoValueRelease(changed);
    ExpectUniquingSound();
}

TEST_F(InternedArrayTest, LastHolderCopiesOnChange) {
    XoArrayRef unique = MakeInterned();
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(unique, copy.out()));
    XoValueRelease(unique);
    Store(copy.get(), "other", 2);
    EXPECT_EQ(XoArrayGetCount(copy.get()), kCount + 1);
    copy.reset();
    ExpectUniquingSound();
}

TEST(ArrayTest, CopyFreezesNestedValues) {
    XoAutoRef<XoArray> outer = Mutable(), inner = Mutable();
    Store(inner.get(), "v", 1);
    ASSERT_TRUE(XoArrayStoreValue(outer.get(), true, Name("inner").get(), inner.get()));
    XoAutoRef<XoArray> frozen;
    ASSERT_TRUE(XoArrayCopy(outer.get(), frozen.out()));
    XoValueRef nested;
    ASSERT_TRUE(XoArrayFetchValue(frozen.get(), true, Name("inner").get(), nested));
    EXPECT_FALSE(XoArrayIsMutable(static_cast<XoArrayRef>(nested)));
    // The caller's mutable inner array is still its own.
    Store(inner.get(), "v", 2);
    EXPECT_EQ(Fetch(static_cast<XoArrayRef>(nested), "v"), 1);
}

// Nesting far deeper than the native stack could follow: the last release frees the whole chain,
// a copy freezes every mutable level, and equality walks to the bottom, each without recursing.
// Mutable levels are what copying walks: each holds the next as built, never frozen.
TEST(ArrayTest, DeepNestingIsFreedCopiedAndComparedWithoutRecursion) {
    static constexpr uint32_t kDepth = 200000;
    auto chain = [](int32_t leaf) {
        XoAutoRef<XoArray> array = Mutable();
        Store(array.get(), "v", leaf);
        for (uint32_t level = 0; level < kDepth; ++level) {
            XoAutoRef<XoArray> outer = Mutable();
            EXPECT_TRUE(XoArrayStoreValue(outer.get(), true, Name("k").get(), array.get()));
            array = outer;
        }
        return array;
    };
    auto bottom = [](XoArrayRef array) {
        XoValueRef value = array;
        uint32_t depth = 0;
        while (XoValueGetTypeCode(value) == kXoValueTypeCodeArray &&
               XoArrayFetchValue(static_cast<XoArrayRef>(value), true, Name("k").get(), value))
            ++depth;
        EXPECT_EQ(depth, kDepth);
        return static_cast<XoArrayRef>(value);
    };
    XoAutoRef<XoArray> first = chain(1);
    XoAutoRef<XoArray> same = chain(1);
    XoAutoRef<XoArray> other = chain(2);
    XoAutoRef<XoArray> frozen;
    ASSERT_TRUE(XoArrayCopy(first.get(), frozen.out()));
    EXPECT_FALSE(XoArrayIsMutable(bottom(frozen.get())));
    EXPECT_TRUE(XoValueIsEqualTo(first.get(), same.get()));
    EXPECT_TRUE(XoValueIsEqualTo(frozen.get(), same.get()));
    EXPECT_FALSE(XoValueIsEqualTo(first.get(), other.get()));
    // A chain inside a list inside a chain goes with its holders too.
    XoAutoRef<XoArray> holder = chain(3);
    XoAutoRef<XoProperList> list;
    XoValueRef element = other.get();
    ASSERT_TRUE(XoProperListCreate(&element, 1, list.out()));
    ASSERT_TRUE(XoArrayStoreValue(bottom(holder.get()), true, Name("list").get(), list.get()));
    other.reset();
    list.reset();
    holder.reset();
    first.reset();
    frozen.reset();
    same.reset();
}

// Room made ahead holds that many entries without growing; a copy that knows its values are
// immutable keeps each value itself.
TEST(ArrayTest, ReserveAndCopyWithImmutableValues) {
    XoAutoRef<XoArray> array = Mutable();
    ASSERT_TRUE(XoArrayReserve(array.get(), 1000));
    uint32_t capacity = XoArrayGetCapacity(array.get());
    EXPECT_EQ(capacity, GrowthCapacity(1000));
    std::vector<XoAutoRef<XoNumber>> values;
    for (int i = 1; i <= 1000; ++i) {
        values.push_back(Integer(i));
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, values.back().get()));
    }
    EXPECT_EQ(XoArrayGetCapacity(array.get()), capacity);
    // Less room than it has already changes nothing.
    ASSERT_TRUE(XoArrayReserve(array.get(), 10));
    EXPECT_EQ(XoArrayGetCapacity(array.get()), capacity);
    XoArrayRef frozen = nullptr;
    ASSERT_TRUE(XoArrayCopyWithImmutableValuesAndRelease(array.take(), frozen));
    XoAutoRef<XoArray> held(frozen);
    EXPECT_FALSE(XoArrayIsMutable(frozen));
    XoValueRef value = nullptr;
    ASSERT_TRUE(XoArrayFetchValueAtIndex(frozen, 500, value));
    EXPECT_EQ(value, static_cast<XoValueRef>(values[499].get()));
    // An immutable array has no room to make.
    EXPECT_FALSE(XoArrayReserve(frozen, 2000));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
}

// The keys in the array's visible order, with their integers.
std::vector<std::pair<std::string, int32_t>> Entries(XoArrayRef array) {
    std::vector<std::pair<std::string, int32_t>> entries;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    while (XoArrayIterate(array, position, key, value)) {
        uint32_t length = 0;
        const char* chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(key), length);
        entries.emplace_back(std::string(chars, length),
                             XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)));
    }
    return entries;
}

// An array made with room (one allocation with its record while small) is an array reserved at
// that count: the same capacity and the same order of its keys. Its block then stays its own
// through growth, removal, sharing as an immutable copy, a mutable copy that splits from it, and
// the end of every holder.
TEST(ArrayTest, AnArrayMadeWithRoomIsOneReservedAtItsCount) {
    for (uint32_t count : {0u, 1u, 3u, 5u, 30u, 40u, 700u}) {
        SCOPED_TRACE(count);
        XoAutoRef<XoArray> room, reserved = Mutable();
        ASSERT_TRUE(XoArrayCreateMutableWithRoom(count, room.out()));
        ASSERT_TRUE(XoArrayReserve(reserved.get(), count));
        EXPECT_TRUE(XoArrayIsMutable(room.get()));
        EXPECT_EQ(XoArrayGetCapacity(room.get()), XoArrayGetCapacity(reserved.get()));
        std::vector<std::string> keys;
        for (uint32_t i = 0; i < count + 3; ++i)
            keys.push_back("key " + std::to_string(i * 7919 % 1000));
        for (uint32_t i = 0; i < count; ++i) {
            Store(room.get(), keys[i].c_str(), int32_t(i));
            Store(reserved.get(), keys[i].c_str(), int32_t(i));
        }
        EXPECT_EQ(XoArrayGetCapacity(room.get()), XoArrayGetCapacity(reserved.get()));
        EXPECT_EQ(Entries(room.get()), Entries(reserved.get()));

        // Shared as an immutable copy, then changed: the copy keeps what it had.
        XoAutoRef<XoArray> frozen;
        ASSERT_TRUE(XoArrayCopy(room.get(), frozen.out()));
        auto before = Entries(frozen.get());
        for (uint32_t i = count; i < count + 3; ++i)
            Store(room.get(), keys[i].c_str(), int32_t(i));
        if (count > 0) {
            ASSERT_TRUE(XoArrayRemoveValue(room.get(), true, Name(keys[0].c_str()).get()));
        }
        EXPECT_EQ(Entries(frozen.get()), before);
        EXPECT_EQ(XoArrayGetCount(room.get()), count + 3 - (count > 0 ? 1 : 0));
        EXPECT_EQ(Fetch(room.get(), keys[count + 2].c_str()), int32_t(count + 2));

        // Another one, filled to its room and made immutable in place.
        auto filled = [&] {
            XoAutoRef<XoArray> made;
            EXPECT_TRUE(XoArrayCreateMutableWithRoom(count, made.out()));
            for (uint32_t i = 0; i < count; ++i)
                Store(made.get(), keys[i].c_str(), int32_t(i));
            XoArrayRef immutable = nullptr;
            EXPECT_TRUE(XoArrayCopyWithImmutableValuesAndRelease(made.take(), immutable));
            return immutable;
        };
        // One read through a mutable copy that splits from it.
        XoArrayRef immutable = filled();
        XoAutoRef<XoArray> held(immutable), copy;
        ASSERT_TRUE(XoArrayMutableCopy(immutable, copy.out()));
        Store(copy.get(), "added", -1);
        EXPECT_EQ(Fetch(immutable, "added"), std::nullopt);
        EXPECT_EQ(Fetch(copy.get(), "added"), -1);
        EXPECT_EQ(XoArrayGetCount(immutable), count);
        held.reset();
        if (count > 0) {
            EXPECT_EQ(Fetch(copy.get(), keys[count - 1].c_str()), int32_t(count - 1));
        }

        // One whose only holder takes it back to change it.
        XoArrayRef alone = filled();
        XoArrayRef again = nullptr;
        ASSERT_TRUE(XoArrayMutableCopyAndRelease(alone, again));
        XoAutoRef<XoArray> back(again);
        for (uint32_t i = count; i < count + 3; ++i)
            Store(back.get(), keys[i].c_str(), int32_t(i));
        EXPECT_EQ(XoArrayGetCount(back.get()), count + 3);
    }
}

TEST(ArrayTest, PathsBuildAndWalkNestedArrays) {
    XoAutoRef<XoName> a = Name("a"), b = Name("b"), c = Name("c");
    const XoNameRef path[] = {a.get(), b.get(), c.get()};
    XoAutoRef<XoArray> root = Mutable();
    XoAutoRef<XoNumber> seven = Integer(7);
    ASSERT_TRUE(XoArrayStoreValueOnPath(root.get(), true, path, 3, seven.get()));
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValueOnPath(root.get(), true, path, 3, value));
    EXPECT_EQ(value, seven.get());
    for (uint32_t depth = 1; depth < 3; ++depth) {
        ASSERT_TRUE(XoArrayFetchValueOnPath(root.get(), true, std::span(path, depth), value));
        ASSERT_EQ(XoValueGetTypeCode(value), kXoValueTypeCodeArray);
        EXPECT_TRUE(XoArrayIsMutable(static_cast<XoArrayRef>(value)));
        EXPECT_EQ(XoArrayGetCount(static_cast<XoArrayRef>(value)), 1u);
    }
    // Caseless paths match keys at every level.
    XoAutoRef<XoName> upper_b = Name("B");
    const XoNameRef caseless_path[] = {a.get(), upper_b.get(), c.get()};
    EXPECT_FALSE(XoArrayFetchValueOnPath(root.get(), true, caseless_path, 3, value));
    EXPECT_TRUE(XoArrayFetchValueOnPath(root.get(), false, caseless_path, 3, value));

    // A path through a value that is not an array replaces it by a nested array.
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoStringCreateWithCString("leaf", text.out()));
    ASSERT_TRUE(XoArrayStoreValueOnPath(root.get(), true, path, 2, text.get()));
    EXPECT_FALSE(XoArrayFetchValueOnPath(root.get(), true, path, 3, value));
    ASSERT_TRUE(XoArrayStoreValueOnPath(root.get(), true, path, 3, seven.get()));
    ASSERT_TRUE(XoArrayFetchValueOnPath(root.get(), true, path, 3, value));
    EXPECT_EQ(value, seven.get());

    ASSERT_TRUE(XoArrayRemoveValueOnPath(root.get(), true, path, 3));
    EXPECT_FALSE(XoArrayFetchValueOnPath(root.get(), true, path, 3, value));
    ASSERT_TRUE(XoArrayFetchValueOnPath(root.get(), true, path, 2, value));
    EXPECT_TRUE(XoArrayIsEmpty(static_cast<XoArrayRef>(value)));
    // Missing keys and non-arrays end a removal without change.
    XoAutoRef<XoName> missing = Name("missing");
    const XoNameRef missing_path[] = {missing.get(), b.get()};
    EXPECT_TRUE(XoArrayRemoveValueOnPath(root.get(), true, missing_path, 2));
    EXPECT_EQ(XoArrayGetCount(root.get()), 1u);
    EXPECT_FALSE(XoErrorIsPending());
}

// A path store into a mutable copy changes only the copy, at every level.
TEST(ArrayTest, PathStoreLeavesTheSharedSourceAlone) {
    XoAutoRef<XoName> a = Name("a"), b = Name("b");
    const XoNameRef path[] = {a.get(), b.get()};
    XoAutoRef<XoArray> built = Mutable();
    ASSERT_TRUE(XoArrayStoreValueOnPath(built.get(), true, path, 2, kXoOne));
    XoAutoRef<XoArray> source;
    ASSERT_TRUE(XoArrayCopy(built.get(), source.out()));
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(source.get(), copy.out()));
    ASSERT_TRUE(XoArrayStoreValueOnPath(copy.get(), true, path, 2, kXoZero));
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValueOnPath(source.get(), true, path, 2, value));
    EXPECT_EQ(value, kXoOne);
    ASSERT_TRUE(XoArrayFetchValueOnPath(copy.get(), true, path, 2, value));
    EXPECT_EQ(value, kXoZero);
    ASSERT_TRUE(XoArrayFetchValueOnPath(built.get(), true, path, 2, value));
    EXPECT_EQ(value, kXoOne);
}

TEST(ArrayTest, IterateAndApplyVisitEveryEntry) {
    XoAutoRef<XoArray> array = Mutable();
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, Integer(i).get()));
    for (int i = 0; i < 20; i += 3)
        ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), i));
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(array.get(), copy.out()));

    for (XoArrayRef subject : {array.get(), copy.get()}) {
        std::set<int32_t> seen;
        uintptr_t position = 0;
        XoNameRef key;
        XoValueRef value;
        while (XoArrayIterate(subject, position, key, value)) {
            int32_t number = XoNumberFetchAsInteger(static_cast<XoNumberRef>(value));
            EXPECT_EQ(key, XoNameLookupIndex(number));
            EXPECT_TRUE(seen.insert(number).second);
        }
        EXPECT_EQ(seen.size(), XoArrayGetCount(subject));
        EXPECT_EQ(seen.count(3), 0u);
        EXPECT_EQ(seen.count(4), 1u);
        // By entry: the same entries, in the order they were stored.
        std::vector<int32_t> stored;
        position = 0;
        while (XoArrayIterateByEntry(subject, position, key, value)) {
            int32_t number = XoNumberFetchAsInteger(static_cast<XoNumberRef>(value));
            EXPECT_EQ(key, XoNameLookupIndex(number));
            stored.push_back(number);
        }
        EXPECT_TRUE(std::is_sorted(stored.begin(), stored.end()));
        EXPECT_EQ(std::set<int32_t>(stored.begin(), stored.end()), seen);
        EXPECT_EQ(stored.size(), seen.size());
    }

    struct Visit {
        int calls = 0;
        int stop_after;
    };
    auto callback = [](void* context, XoArrayRef, XoNameRef, XoValueRef) {
        Visit* visit = static_cast<Visit*>(context);
        return ++visit->calls < visit->stop_after;
    };
    Visit all{0, 1000}, stopped{0, 4};
    EXPECT_TRUE(XoArrayApply(copy.get(), callback, &all));
    EXPECT_EQ(all.calls, int(XoArrayGetCount(copy.get())));
    EXPECT_FALSE(XoArrayApply(copy.get(), callback, &stopped));
    EXPECT_EQ(stopped.calls, 4);
}

// Fetches and stores by native text find the entries the names of the same texts find, under
// either key match, and a fetch makes no name.
TEST(ArrayTest, NativeTextKeysFindWhatTheirNamesFind) {
    XoAutoRef<XoArray> array = Mutable();
    Store(array.get(), "Pear", 1);
    Store(array.get(), "PEAR", 2);
    Store(array.get(), "caf\xE9", 3);
    Store(array.get(), "", 4);
    XoAutoRef<XoName> wide;
    const XoUnichar units[] = {u'x', u'\u0100'};
    ASSERT_TRUE(XoNameCreateWithChars(units, 2, wide.out()));
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, wide.get(), Integer(5).get()));
    // A UTF-16 key whose text has a native form, made before any native name of the text.
    XoAutoRef<XoName> plum;
    const XoUnichar plum_units[] = {u'P', u'l', u'u', u'm', u'-', u'T', u'e',
                                    u'x', u't', u'-', u'K', u'e', u'y'};
    ASSERT_TRUE(XoNameCreateWithChars(plum_units, uint32_t(std::size(plum_units)), plum.out()));
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, plum.get(), Integer(6).get()));

    const char* const probes[] = {"Pear", "PEAR", "pear",          "pEAR",          "caf\xE9", "CAF\xC9",
                                  "",     "x?",   "Plum-Text-Key", "PLUM-text-key", "absent"};
    for (bool case_sensitive : {true, false}) {
        for (const char* probe : probes) {
            SCOPED_TRACE(testing::Message() << probe << (case_sensitive ? " exact" : " caseless"));
            XoValueRef by_text = nullptr;
            bool found = XoArrayFetchValueWithNativeChars(array.get(), case_sensitive, probe,
                                                          uint32_t(strlen(probe)), by_text);
            XoValueRef by_name = nullptr;
            EXPECT_EQ(found, XoArrayFetchValue(array.get(), case_sensitive, Name(probe).get(), by_name));
            if (found) {
                EXPECT_EQ(by_text, by_name);
            }
        }
    }
    XoAutoRef<XoString> absent;
    ASSERT_TRUE(XoStringCreateWithNativeChars("never-named", 11, absent.out()));
    XoValueRef value = nullptr;
    EXPECT_FALSE(XoArrayFetchValueWithNativeChars(array.get(), false, "never-named", 11, value));
    EXPECT_EQ(XoNameLookupCaseless(absent.get()), nullptr);

    // A caseless store under another case keeps the entry's key; an exact one adds an entry
    // keyed by the text's own name.
    ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), false, "CAF\xC9", 4, Integer(7).get()));
    EXPECT_EQ(XoArrayGetCount(array.get()), 6u);
    EXPECT_EQ(Fetch(array.get(), "caf\xE9"), 7);
    ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), true, "CAF\xC9", 4, Integer(8).get()));
    EXPECT_EQ(XoArrayGetCount(array.get()), 7u);
    EXPECT_EQ(Fetch(array.get(), "CAF\xC9"), 8);
    EXPECT_EQ(Fetch(array.get(), "caf\xE9"), 7);
    ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), true, "Plum-Text-Key", 13, Integer(9).get()));
    EXPECT_EQ(XoArrayGetCount(array.get()), 7u);
    XoValueRef stored = nullptr;
    ASSERT_TRUE(XoArrayFetchValue(array.get(), true, plum.get(), stored));
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(stored)), 9);
    // Immutable arrays refuse, as keyed stores do.
    EXPECT_FALSE(XoArrayStoreValueWithNativeChars(kXoEmptyArray, true, "k", 1, kXoOne));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
}

// Removals leave holes among the entries that new keys fill and resizes close up; stores,
// removals, copies and iteration agree with a plain map throughout.
TEST(ArrayTest, EntriesStayRightThroughRemovalsAndResizes) {
    XoAutoRef<XoArray> array = Mutable();
    std::map<std::string, int32_t> model;
    std::vector<XoAutoRef<XoArray>> copies;
    std::vector<std::map<std::string, int32_t>> copy_models;
    uint32_t random = 12345;
    auto next = [&random](uint32_t bound) {
        random = random * 1103515245u + 12345u;
        return (random >> 8) % bound;
    };
    auto expect_same = [](XoArrayRef subject, const std::map<std::string, int32_t>& expected) {
        ASSERT_EQ(XoArrayGetCount(subject), expected.size());
        std::map<std::string, int32_t> seen;
        uintptr_t position = 0;
        XoNameRef key;
        XoValueRef value;
        while (XoArrayIterate(subject, position, key, value)) {
            uint32_t length;
            const char* chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(key), length);
            ASSERT_TRUE(seen.emplace(std::string(chars, length),
                                     XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)))
                            .second);
        }
        EXPECT_EQ(seen, expected);
        for (const auto& [text, number] : expected)
            ASSERT_EQ(Fetch(subject, text.c_str()), number) << text;
    };
    for (int step = 0; step < 3000; ++step) {
        // Growth first, then churn around a steady size, then mostly removals.
        uint32_t remove_weight = step < 1000 ? 2 : step < 2000 ? 5 : 8;
        std::string text = "key-" + std::to_string(next(700));
        if (next(10) < remove_weight) {
            ASSERT_TRUE(XoArrayRemoveValue(array.get(), true, Name(text.c_str()).get()));
            model.erase(text);
        } else {
            int32_t number = int32_t(next(100000));
            if (next(2) == 0)
                ASSERT_TRUE(XoArrayStoreValueWithNativeChars(array.get(), true, text.c_str(),
                                                             uint32_t(text.size()), Integer(number).get()));
            else
                Store(array.get(), text.c_str(), number);
            model[text] = number;
        }
        if (step % 500 == 250) {
            copies.emplace_back();
            ASSERT_TRUE(XoArrayMutableCopy(array.get(), copies.back().out()));
            copy_models.push_back(model);
            // The next change unshares the copy from the entries it reads through.
            Store(copies.back().get(), "copy-own", step);
            copy_models.back()["copy-own"] = step;
        }
        if (step % 100 == 0) expect_same(array.get(), model);
    }
    expect_same(array.get(), model);
    for (size_t i = 0; i < copies.size(); ++i)
        expect_same(copies[i].get(), copy_models[i]);
}

TEST(ArrayTest, IndexKeysAreTheExactIndexNames) {
    XoAutoRef<XoArray> array = Mutable();
    ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), -5, kXoOne));
    EXPECT_EQ(Fetch(array.get(), "-5"), 1);
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValueAtIndex(array.get(), -5, value));
    EXPECT_EQ(value, kXoOne);
    // An index whose name does not exist is simply absent.
    EXPECT_FALSE(XoArrayFetchValueAtIndex(array.get(), 918273, value));
    EXPECT_TRUE(XoArrayRemoveValueAtIndex(array.get(), 918273));
    EXPECT_TRUE(XoArrayRemoveValueAtIndex(array.get(), -5));
    EXPECT_TRUE(XoArrayIsEmpty(array.get()));
}

TEST(ArrayTest, EqualityHashAndDescription) {
    XoAutoRef<XoArray> lower = Mutable(), same = Mutable(), upper = Mutable();
    Store(lower.get(), "x", 1);
    Store(same.get(), "x", 1);
    Store(upper.get(), "X", 1);
    EXPECT_TRUE(XoValueIsEqualTo(lower.get(), same.get()));
    EXPECT_EQ(XoValueHash(lower.get()), XoValueHash(same.get()));
    EXPECT_EQ(XoValueHash(lower.get()), 1u);
    // Key case matters for equality.
    EXPECT_FALSE(XoValueIsEqualTo(lower.get(), upper.get()));
    Store(same.get(), "x", 2);
    EXPECT_FALSE(XoValueIsEqualTo(lower.get(), same.get()));

    EXPECT_EQ(Describe(lower.get()), "{x: 1}");
    EXPECT_EQ(Describe(kXoEmptyArray), "{}");
    Store(lower.get(), "y", 2);
    std::string both = Describe(lower.get());
    EXPECT_TRUE(both == "{x: 1, y: 2}" || both == "{y: 2, x: 1}") << both;
}

#ifdef TARVISH_FAULT_INJECTION

// Runs `operation` with allocation n failing, for n = 0, 1, ... until it succeeds. Each
// failure must report false with the out-of-memory error pending and pass `unchanged`.
template <typename Operation, typename Check> void ExpectCleanFailures(Operation operation, Check unchanged) {
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 1000);
        XoMemoryFailAfter(n);
        bool succeeded = operation();
        XoMemoryFailAfter(-1);
        if (succeeded) {
            EXPECT_FALSE(XoErrorIsPending());
            return;
        }
        ASSERT_TRUE(XoErrorIsPending());
        EXPECT_EQ(XoErrorGetType(XoErrorPeek()), kXoOutOfMemoryErrorTypeInfo);
        XoErrorReset();
        unchanged();
    }
}

TEST(ArrayFaultTest, GrowingStoreFailsCleanly) {
    XoAutoRef<XoArray> array = Mutable();
    Store(array.get(), "a", 1);
    Store(array.get(), "b", 2);
    Store(array.get(), "c", 3); // at the threshold: the next new key grows the table
    XoAutoRef<XoName> d = Name("d");
    XoAutoRef<XoNumber> four = Integer(4);
    // Small integers are shared: a failed store must leave the count it found.
    uint32_t references = XoValueGetRetainCount(four.get());
    ExpectCleanFailures([&] { return XoArrayStoreValue(array.get(), true, d.get(), four.get()); },
                        [&] {
                            EXPECT_EQ(XoArrayGetCount(array.get()), 3u);
                            EXPECT_EQ(XoArrayGetCapacity(array.get()), 3u);
                            EXPECT_EQ(Fetch(array.get(), "d"), std::nullopt);
                            EXPECT_EQ(XoValueGetRetainCount(four.get()), references);
                        });
    EXPECT_EQ(Fetch(array.get(), "d"), 4);
}

TEST(ArrayFaultTest, UnsharingAndCopyingFailCleanly) {
    XoAutoRef<XoArray> source = Mutable();
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(source.get(), i, Integer(i).get()));
    XoAutoRef<XoArray> shared;
    ExpectCleanFailures([&] { return XoArrayCopy(source.get(), shared.out()); },
                        [&] { EXPECT_EQ(XoArrayGetCount(source.get()), 10u); });
    XoAutoRef<XoArray> copy;
    ASSERT_TRUE(XoArrayMutableCopy(shared.get(), copy.out()));
    XoAutoRef<XoName> key = Name("new-key");
    ExpectCleanFailures([&] { return XoArrayStoreValue(copy.get(), true, key.get(), kXoOne); },
                        [&] {
                            EXPECT_EQ(XoArrayGetCount(copy.get()), 10u);
                            EXPECT_EQ(Fetch(copy.get(), "new-key"), std::nullopt);
                        });
    EXPECT_EQ(XoArrayGetCount(shared.get()), 10u);
    EXPECT_EQ(Fetch(shared.get(), "new-key"), std::nullopt);
    EXPECT_EQ(Fetch(copy.get(), "new-key"), 1);
}

// An array made with room fails cleanly when made, and so does sharing it, which moves its
// entries out of the record's allocation.
TEST(ArrayFaultTest, AnArrayMadeWithRoomFailsCleanly) {
    XoArrayRef made = nullptr;
    ExpectCleanFailures([&] { return XoArrayCreateMutableWithRoom(5, made); }, [&] {});
    XoAutoRef<XoArray> array(made);
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, Integer(i).get()));
    XoAutoRef<XoArray> shared;
    ExpectCleanFailures([&] { return XoArrayCopy(array.get(), shared.out()); },
                        [&] {
                            EXPECT_EQ(XoArrayGetCount(array.get()), 5u);
                            EXPECT_TRUE(XoArrayIsMutable(array.get()));
                        });
    Store(array.get(), "after", 9);
    EXPECT_EQ(XoArrayGetCount(shared.get()), 5u);
    EXPECT_EQ(Fetch(array.get(), "after"), 9);
    EXPECT_EQ(Fetch(shared.get(), "after"), std::nullopt);
}

// A store by native text that makes the key's name and grows the table fails cleanly at every
// allocation: no entry, no name left behind.
TEST(ArrayFaultTest, NativeTextStoreFailsCleanly) {
    XoAutoRef<XoArray> array = Mutable();
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, kXoOne)); // at the threshold of 7
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoStringCreateWithNativeChars("text-key-made-once", 18, text.out()));
    ExpectCleanFailures(
        [&] { return XoArrayStoreValueWithNativeChars(array.get(), true, "text-key-made-once", 18, kXoOne); },
        [&] {
            EXPECT_EQ(XoArrayGetCount(array.get()), 6u);
            EXPECT_EQ(XoArrayGetCapacity(array.get()), 7u);
            EXPECT_EQ(XoNameLookupCaseless(text.get()), nullptr);
        });
    EXPECT_EQ(XoArrayGetCapacity(array.get()), 13u);
    EXPECT_EQ(Fetch(array.get(), "text-key-made-once"), 1);
}

TEST(ArrayFaultTest, PathStoreFailsCleanly) {
    XoAutoRef<XoName> a = Name("a"), b = Name("b"), c = Name("c");
    const XoNameRef path[] = {a.get(), b.get(), c.get()};
    XoAutoRef<XoArray> root = Mutable();
    ExpectCleanFailures([&] { return XoArrayStoreValueOnPath(root.get(), true, path, 3, kXoOne); },
                        [&] { EXPECT_TRUE(XoArrayIsEmpty(root.get())); });
    XoValueRef value;
    ASSERT_TRUE(XoArrayFetchValueOnPath(root.get(), true, path, 3, value));
    EXPECT_EQ(value, kXoOne);
}

TEST(ArrayFaultTest, FailedShrinkStillRemoves) {
    XoAutoRef<XoArray> array = Mutable();
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, kXoOne));
    for (int i = 199; i > 117; --i)
        ASSERT_TRUE(XoArrayRemoveValueAtIndex(array.get(), i));
    ASSERT_EQ(XoArrayGetCapacity(array.get()), 383u);
    XoMemoryFailAfter(0);
    bool removed = XoArrayRemoveValueAtIndex(array.get(), 117);
    XoMemoryFailAfter(-1);
    EXPECT_TRUE(removed);
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_EQ(XoArrayGetCount(array.get()), 117u);
    EXPECT_EQ(XoArrayGetCapacity(array.get()), 383u);
    XoValueRef value;
    EXPECT_FALSE(XoArrayFetchValueAtIndex(array.get(), 117, value));
    EXPECT_TRUE(XoArrayFetchValueAtIndex(array.get(), 116, value));
}

#endif

} // namespace

namespace {

TEST(ArrayProperList, ConvertsOnlyExactIndexKeys) {
    struct Case {
        std::vector<int32_t> keys;
        bool gives_list;
    } cases[] = {{{1, 2, 3}, true}, {{3, 1, 2}, true}, {{1, 3}, false}, {{}, true}, {{2}, false}};
    for (const Case& c : cases) {
        XoArrayRef array;
        ASSERT_TRUE(XoArrayCreateMutable(array));
        for (int32_t key : c.keys) {
            XoNumberRef value;
            ASSERT_TRUE(XoNumberCreateWithInteger(key * 10, value));
            ASSERT_TRUE(XoArrayStoreValueAtIndex(array, key, value));
            XoValueRelease(value);
        }
        XoProperListRef list = reinterpret_cast<XoProperListRef>(0x1);
        ASSERT_TRUE(XoArrayConvertToProperList(array, list));
        if (!c.gives_list) {
            EXPECT_EQ(list, nullptr);
        } else {
            ASSERT_NE(list, nullptr);
            ASSERT_EQ(XoProperListGetLength(list), c.keys.size());
            for (uint32_t i = 0; i < c.keys.size(); ++i)
                EXPECT_EQ(XoNumberFetchAsInteger(
                              static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(list, i))),
                          int32_t((i + 1) * 10));
            EXPECT_FALSE(XoProperListIsMutable(list));
        }
        XoValueRelease(list);
        XoValueRelease(array);
    }
}

} // namespace
