// Proper lists: copy-on-write, sorting, editing, searching, the bounds checks and clean failure
// when memory runs out.
#include "foundation/tests/test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

// The caller owns the returned reference, so each use in these tests wraps it in an XoAutoRef at
// once. The check is an EXPECT because gtest's ASSERT macros return void and cannot be used in a
// function that returns a value.
XoValueRef Integer(int32_t value) {
    XoNumberRef number = nullptr;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number));
    return number;
}

// Returns a mutable list that the caller must release. An empty vector gives an empty list.
XoProperListRef MakeMutable(const std::vector<int32_t>& values) {
    XoProperListRef list = nullptr;
    EXPECT_TRUE(XoProperListCreateMutable(list));
    for (int32_t value : values) {
        // This reference is dropped at the end of each pass, so the number lives on only through
        // the reference the list holds.
        XoAutoRef<XoValueHeader> number(Integer(value));
        EXPECT_TRUE(XoProperListPushElementOntoBack(list, number.get()));
    }
    return list;
}

// Builds the mutable list and hands its only reference to the copy call, so nothing is left here
// to release. The caller owns the immutable result.
XoProperListRef Make(const std::vector<int32_t>& values) {
    XoProperListRef frozen = nullptr;
    EXPECT_TRUE(XoProperListCopyAndRelease(MakeMutable(values), frozen));
    return frozen;
}

// Copies the elements out so that a whole list can be compared with a plain vector. The position
// starts at zero and is advanced by the iterate call until it returns false. Each element must be
// a number, since the cast is unchecked, and the elements are borrowed, so none is released.
std::vector<int32_t> Read(XoProperListRef list) {
    std::vector<int32_t> values;
    uint32_t position = 0;
    XoValueRef value;
    while (XoProperListIterate(list, position, value))
        values.push_back(XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)));
    return values;
}

TEST(ProperList, EditsAndSharedCopies) {
    struct Case {
        const char* name;
        std::function<bool(XoProperListRef)> edit;
        std::vector<int32_t> expected;
    };
    // Each edit starts from {1, 2, 3}, and an index names the element that the new ones go in
    // front of. Inserting the list into itself at 1 gives 1, then the old 1, 2, 3, then the
    // remaining 2, 3. An index equal to the length, here 3, is valid and appends.
    const Case cases[] = {
        {"push front",
         [](XoProperListRef l) {
             XoAutoRef<XoValueHeader> v(Integer(0));
             return XoProperListPushElementOntoFront(l, v.get());
         },
         {0, 1, 2, 3}},
        {"insert middle",
         [](XoProperListRef l) {
             XoAutoRef<XoValueHeader> v(Integer(9));
             return XoProperListInsertElement(l, v.get(), 1);
         },
         {1, 9, 2, 3}},
        {"insert at end",
         [](XoProperListRef l) {
             XoAutoRef<XoValueHeader> v(Integer(9));
             return XoProperListInsertElement(l, v.get(), 3);
         },
         {1, 2, 3, 9}},
        {"insert several",
         [](XoProperListRef l) {
             XoAutoRef<XoValueHeader> a(Integer(7)), b(Integer(8));
             // The array only borrows the numbers, which a and b keep alive until the insert
             // returns.
             XoValueRef values[] = {a.get(), b.get()};
             return XoProperListInsertElements(l, values, 2, 2);
         },
         {1, 2, 7, 8, 3}},
        {"append self", [](XoProperListRef l) { return XoProperListAppendList(l, l); }, {1, 2, 3, 1, 2, 3}},
        {"insert self",
         [](XoProperListRef l) { return XoProperListInsertList(l, l, 1); },
         {1, 1, 2, 3, 2, 3}},
        {"insert own elements",
         [](XoProperListRef l) {
             // The values come from the list's own storage, which moves as it grows.
             XoValueRef head;
             // The head must be fetched first, and it is a borrowed reference, so there is nothing
             // to release after the push.
             return XoProperListFetchHead(l, head) && XoProperListPushElementsOntoBack(l, &head, 1);
         },
         {1, 2, 3, 1}},
        {"remove one", [](XoProperListRef l) { return XoProperListRemoveElement(l, 1); }, {1, 3}},
        {"remove range", [](XoProperListRef l) { return XoProperListRemoveElements(l, 0, 2); }, {3}},
        {"remove all", [](XoProperListRef l) { return XoProperListRemoveElements(l, 0, 3); }, {}},
        {"remove none at end",
         [](XoProperListRef l) { return XoProperListRemoveElements(l, 3, 0); },
         {1, 2, 3}},
        {"reverse", [](XoProperListRef l) { return XoProperListReverse(l); }, {3, 2, 1}},
    };
    // The source lives through the whole loop, so each shared copy is edited while another list
    // still uses the same elements.
    XoAutoRef<XoProperList> source(Make({1, 2, 3}));
    for (const Case& c : cases) {
        // A direct mutable list, and a mutable copy that shares `source` until it changes.
        XoAutoRef<XoProperList> direct(MakeMutable({1, 2, 3}));
        EXPECT_TRUE(c.edit(direct.get())) << c.name;
        EXPECT_EQ(Read(direct.get()), c.expected) << c.name;
        XoAutoRef<XoProperList> shared;
        // An ASSERT, because the edit below would otherwise run on a copy that was not made.
        ASSERT_TRUE(XoProperListMutableCopy(source.get(), shared.out()));
        EXPECT_TRUE(c.edit(shared.get())) << c.name;
        EXPECT_EQ(Read(shared.get()), c.expected) << c.name;
        // The edit must have given the copy elements of its own: a write into the shared storage
        // would show up here as a changed source.
        EXPECT_EQ(Read(source.get()), (std::vector<int32_t>{1, 2, 3})) << c.name;
    }
}

// Popping passes the list's reference to the caller, who must release it. The two numbers are read
// after they have left the list and before the releases, when the popped references are what the
// test relies on to keep them alive.
TEST(ProperList, PopHandsOverTheReference) {
    XoAutoRef<XoProperList> list(MakeMutable({1, 2, 3}));
    XoValueRef front, back;
    ASSERT_TRUE(XoProperListPopFront(list.get(), front));
    ASSERT_TRUE(XoProperListPopBack(list.get(), back));
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(front)), 1);
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(back)), 3);
    EXPECT_EQ(Read(list.get()), std::vector<int32_t>{2});
    XoValueRelease(front);
    XoValueRelease(back);
}

// An immutable copy must be frozen in depth: a mutable data value inside the list becomes an
// immutable one inside the copy. The test then changes first the original element and then the
// original list, and expects the copy to notice neither.
TEST(ProperList, CopyFreezesElementsAndIsolatesThem) {
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateMutable(0, data.out()));
    ASSERT_TRUE(XoDataAppendByte(data.get(), 1));
    XoAutoRef<XoProperList> list;
    ASSERT_TRUE(XoProperListCreateMutable(list.out()));
    ASSERT_TRUE(XoProperListPushElementOntoBack(list.get(), data.get()));
    XoAutoRef<XoProperList> copy;
    ASSERT_TRUE(XoProperListCopy(list.get(), copy.out()));
    EXPECT_FALSE(XoProperListIsMutable(copy.get()));
    // The element is borrowed from the copy and stays valid for as long as the copy holds it.
    XoDataRef element = static_cast<XoDataRef>(XoProperListFetchElementAtIndex(copy.get(), 0));
    EXPECT_FALSE(XoDataIsMutable(element));
    // Changing the original data value does not reach the copy's element.
    ASSERT_TRUE(XoDataAppendByte(data.get(), 2));
    // The original now has two bytes, while the copy's element still has the single byte it had
    // when the copy was made.
    EXPECT_EQ(XoDataGetLength(element), 1u);
    // Changing the list after the copy does not reach the copy either.
    ASSERT_TRUE(XoProperListRemoveElement(list.get(), 0));
    EXPECT_EQ(XoProperListGetLength(copy.get()), 1u);
}

// One reference travels from list to frozen to thawed, each call consuming the one it is given.
// That is why raw references are used here and why a single release at the end is enough; wrapping
// any of the earlier names in an XoAutoRef would release the same list twice.
TEST(ProperList, AndReleaseFormsWorkInPlaceWithTheOnlyReference) {
    XoProperListRef list = MakeMutable({1, 2});
    XoProperListRef frozen;
    ASSERT_TRUE(XoProperListCopyAndRelease(list, frozen));
    // Equal pointers show that the list itself was frozen, with no second list made. The same
    // holds for the thaw below.
    EXPECT_EQ(frozen, list);
    EXPECT_FALSE(XoProperListIsMutable(frozen));
    XoProperListRef thawed;
    ASSERT_TRUE(XoProperListMutableCopyAndRelease(frozen, thawed));
    EXPECT_EQ(thawed, frozen);
    XoAutoRef<XoValueHeader> three(Integer(3));
    // A push that succeeds proves that the thawed list really is mutable again.
    ASSERT_TRUE(XoProperListPushElementOntoBack(thawed, three.get()));
    EXPECT_EQ(Read(thawed), (std::vector<int32_t>{1, 2, 3}));
    XoValueRelease(thawed);
}

TEST(ProperList, ValueLayerReadsThroughSharedCopies) {
    XoAutoRef<XoProperList> source(Make({1, 2, 3}));
    XoAutoRef<XoProperList> copy;
    // The copy is not edited in this test, so the hash, the comparison and the description all
    // have to reach the elements it shares with the source.
    ASSERT_TRUE(XoProperListMutableCopy(source.get(), copy.out()));
    EXPECT_EQ(XoValueHash(copy.get()), 3u);
    EXPECT_TRUE(XoValueIsEqualTo(copy.get(), source.get()));
    XoAutoRef<XoString> description;
    ASSERT_TRUE(XoValueCopyDescription(copy.get(), description.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(description.get(), "[1, 2, 3]", kXoStringOptionsExact));
    ASSERT_TRUE(XoValueCopyDescription(kXoEmptyProperList, description.out()));
    EXPECT_TRUE(XoStringIsEqualToCString(description.get(), "[]", kXoStringOptionsExact));
    XoAutoRef<XoProperList> other(Make({1, 2, 4}));
    EXPECT_FALSE(XoValueIsEqualTo(copy.get(), other.get()));
}

// Stable sort compares by the value divided by ten, so 10, 11 and 12 are equal keys.
int32_t CompareTens(void* context, XoValueRef a, XoValueRef b) {
    // Writes through the context, so every caller must pass a pointer to a live int.
    ++*static_cast<int*>(context);
    // Integer division drops the last digit: 11 and 13 both give 1 and compare as 0, while 2
    // against 11 gives 0 - 1 = -1. The keys are small, so the subtraction cannot overflow.
    return XoNumberFetchAsInteger(static_cast<XoNumberRef>(a)) / 10 -
           XoNumberFetchAsInteger(static_cast<XoNumberRef>(b)) / 10;
}

TEST(ProperList, StableSortKeepsEqualKeysInOrderBothWays) {
    struct Case {
        std::vector<int32_t> input;
        bool descending;
        std::vector<int32_t> expected;
    };
    // Descending order turns the keys round but must leave equal keys in input order. For 11, 2,
    // 13 that is 11, 13, 2; sorting upwards and reversing the result would wrongly give 13, 11, 2.
    const Case cases[] = {
        // The pairs (1, a), (0, b), (1, c) as 11, 2, 13.
        {{11, 2, 13}, false, {2, 11, 13}},
        {{11, 2, 13}, true, {11, 13, 2}},
        {{}, false, {}},
        {{5}, true, {5}},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoProperList> list(MakeMutable(c.input));
        int calls = 0;
        ASSERT_TRUE(XoProperListStableSort(list.get(), c.descending, CompareTens, &calls));
        EXPECT_EQ(Read(list.get()), c.expected);
    }

    // Many equal keys: the result is the standard library's stable order.
    std::mt19937 random(7);
    std::vector<int32_t> values;
    // The tens digit is a random key from 0 to 4 and the units digit records the input position
    // modulo ten, so i = 23 with key 4 becomes 43. The units digit is ignored by the comparison
    // but makes swapped equal keys visible in the result. The fixed seed keeps the data the same
    // for each run.
    for (int32_t i = 0; i < 300; ++i)
        values.push_back(int32_t(random() % 5) * 10 + i % 10);
    for (bool descending : {false, true}) {
        XoAutoRef<XoProperList> list(MakeMutable(values));
        int calls = 0;
        ASSERT_TRUE(XoProperListStableSort(list.get(), descending, CompareTens, &calls));
        std::vector<int32_t> expected = values;
        // The comparison is flipped for descending order, rather than the result reversed, so that
        // std::stable_sort also keeps ties in input order.
        std::stable_sort(expected.begin(), expected.end(), [descending](int32_t a, int32_t b) {
            return descending ? a / 10 > b / 10 : a / 10 < b / 10;
        });
        EXPECT_EQ(Read(list.get()), expected);
    }
}

// The plain sort passes pointers to the references and no context, unlike the stable sort, so
// CompareTens cannot be used with it.
int32_t CompareNumbers(const XoValueRef* a, const XoValueRef* b) {
    return XoNumberCompareTo(static_cast<XoNumberRef>(*a), static_cast<XoNumberRef>(*b));
}

// The generator is a global because this form of comparison has no context parameter to carry it.
std::mt19937 g_chaos(1);
int32_t CompareAtRandom(const XoValueRef*, const XoValueRef*) {
    // Maps the remainders 0, 1 and 2 to -1, 0 and 1. The same pair can compare differently from
    // one call to the next, so no consistent order exists for the sort to find.
    return int32_t(g_chaos() % 3) - 1;
}

TEST(ProperList, SortOrdersByCompareAndSurvivesAnInconsistentOne) {
    XoAutoRef<XoProperList> list(MakeMutable({5, 3, 9, 1, 3}));
    ASSERT_TRUE(XoProperListSort(list.get(), false, CompareNumbers));
    EXPECT_EQ(Read(list.get()), (std::vector<int32_t>{1, 3, 3, 5, 9}));

    // The values are distinct and already ascending, so the same vector serves as the expected
    // result once the scrambled output has been sorted.
    std::vector<int32_t> values(200);
    for (int32_t i = 0; i < 200; ++i)
        values[size_t(i)] = i;
    XoAutoRef<XoProperList> chaos(MakeMutable(values));
    ASSERT_TRUE(XoProperListSort(chaos.get(), false, CompareAtRandom));
    std::vector<int32_t> result = Read(chaos.get());
    std::sort(result.begin(), result.end());
    EXPECT_EQ(result, values); // a permutation: nothing lost or duplicated
}

TEST(ProperList, Searching) {
    XoAutoRef<XoProperList> list(Make({7, 7, 7, 7, 7, 4, 7}));
    XoAutoRef<XoValueHeader> four(Integer(4)), seven(Integer(7)), eight(Integer(8));
    // Starts at a value that none of the searches below should report, so an index that was not
    // written would be noticed.
    uint32_t index = 99;
    // Reported indexes count from the start of the search, not from the head of the list: the 4 is
    // at position 5, and 5 - 3 = 2.
    ASSERT_TRUE(XoProperListFirstIndexOfElement(list.get(), four.get(), 3, index));
    EXPECT_EQ(index, 2u);
    EXPECT_FALSE(XoProperListFirstIndexOfElement(list.get(), four.get(), 6, index));
    // A start beyond the seven elements simply finds nothing. It is not an error, as the last
    // check of this test confirms.
    EXPECT_FALSE(XoProperListFirstIndexOfElement(list.get(), four.get(), 100, index));
    // The range starts at 1 and covers four elements, positions 1 to 4. The last 7 in it is at
    // position 4, which is reported as 4 - 1 = 3.
    ASSERT_TRUE(XoProperListLastIndexOfElementInRange(list.get(), seven.get(), 1, 4, index));
    EXPECT_EQ(index, 3u);
    // Only two elements remain from position 5, so the count of 9 is cut to fit. Position 5 holds
    // the 4 and position 6 the 7, hence 1.
    ASSERT_TRUE(XoProperListFirstIndexOfElementInRange(list.get(), seven.get(), 5, 9, index));
    EXPECT_EQ(index, 1u);
    EXPECT_FALSE(XoProperListFirstIndexOfElementInRange(list.get(), eight.get(), 0, 9, index));
    // Fetching at the length, one past the last element, yields the null value instead of failing.
    EXPECT_EQ(XoProperListFetchElementAtIndex(list.get(), 7), kXoNull);

    XoAutoRef<XoProperList> hay(Make({1, 2, 3, 2, 3})), needle(Make({2, 3})), whole(Make({1, 2, 3, 2, 3, 4}));
    uint32_t offset = 99;
    // The needle occurs at 1 and at 3. The largest possible count stands for everything up to the
    // end of the list.
    ASSERT_TRUE(XoProperListLastOffsetOfListInRange(hay.get(), needle.get(), 0, UINT32_MAX, offset));
    EXPECT_EQ(offset, 3u);
    ASSERT_TRUE(XoProperListFirstOffsetOfListInRange(hay.get(), needle.get(), 0, UINT32_MAX, offset));
    EXPECT_EQ(offset, 1u);
    // From position 2 the next match is at 3, reported relative to the start as 1.
    ASSERT_TRUE(XoProperListFirstOffsetOfList(hay.get(), needle.get(), 2, offset));
    EXPECT_EQ(offset, 1u);
    ASSERT_TRUE(XoProperListLastOffsetOfListInRange(hay.get(), needle.get(), 0, 4, offset));
    EXPECT_EQ(offset, 1u); // the run at 3 ends past the range
    // An empty needle is not found by a search, yet a list does begin with the empty list, as
    // checked below.
    EXPECT_FALSE(XoProperListFirstOffsetOfListInRange(hay.get(), kXoEmptyProperList, 0, 5, offset));
    // The needle has six elements and the list five, so the length comparison must not wrap below
    // zero. The suffix check below covers the same case.
    EXPECT_FALSE(XoProperListLastOffsetOfListInRange(hay.get(), whole.get(), 0, 5, offset));

    EXPECT_TRUE(XoProperListBeginsWithList(hay.get(), kXoEmptyProperList));
    EXPECT_TRUE(XoProperListEndsWithList(hay.get(), needle.get()));
    EXPECT_FALSE(XoProperListBeginsWithList(hay.get(), needle.get()));
    EXPECT_FALSE(XoProperListEndsWithList(hay.get(), whole.get()));
    // Not finding something is an ordinary answer, so none of the failed searches above may leave
    // an error behind.
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(ProperList, TypesAndConversion) {
    // Starts as a type that none of the lists here has, so that the empty list is seen to
    // overwrite it with the null type.
    XoValueTypeCode code = kXoValueTypeCodeArray;
    ASSERT_TRUE(XoProperListIsHomogeneous(kXoEmptyProperList, code));
    EXPECT_EQ(code, kXoValueTypeCodeNull);
    XoAutoRef<XoProperList> numbers(Make({1, 2}));
    ASSERT_TRUE(XoProperListIsHomogeneous(numbers.get(), code));
    EXPECT_EQ(code, kXoValueTypeCodeNumber);
    EXPECT_TRUE(XoProperListIsListOfType(numbers.get(), kXoValueTypeCodeNumber));
    // With no element to contradict it, the empty list counts as a list of strings.
    EXPECT_TRUE(XoProperListIsListOfType(kXoEmptyProperList, kXoValueTypeCodeString));

    XoAutoRef<XoProperList> mixed;
    ASSERT_TRUE(XoProperListMutableCopy(numbers.get(), mixed.out()));
    ASSERT_TRUE(XoProperListPushElementOntoBack(mixed.get(), kXoTrue));
    EXPECT_FALSE(XoProperListIsHomogeneous(mixed.get(), code));
    EXPECT_FALSE(XoProperListIsListOfType(mixed.get(), kXoValueTypeCodeNumber));

    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoProperListConvertToArray(mixed.get(), array.out()));
    EXPECT_FALSE(XoArrayIsMutable(array.get()));
    ASSERT_EQ(XoArrayGetCount(array.get()), 3u);
    XoValueRef value;
    // Array indexes start at 1 while list indexes start at 0, so index 3 holds the list's last
    // element, the one at list index 2.
    ASSERT_TRUE(XoArrayFetchValueAtIndex(array.get(), 3, value));
    EXPECT_EQ(value, kXoTrue);
    ASSERT_TRUE(XoArrayFetchValueAtIndex(array.get(), 1, value));
    EXPECT_EQ(XoNumberFetchAsInteger(static_cast<XoNumberRef>(value)), 1);
}

// Returning false ends the walk, and the counter shows how far it got.
bool KeepBelowThree(void* context, XoValueRef element) {
    ++*static_cast<int*>(context);
    return XoNumberFetchAsInteger(static_cast<XoNumberRef>(element)) < 3;
}

// Passes the new number's reference to the map through r_value, so it is not released here.
// Returning false makes the whole map fail.
bool Doubled(void*, XoValueRef element, XoValueRef& r_value) {
    int32_t value = XoNumberFetchAsInteger(static_cast<XoNumberRef>(element));
    if (value < 0) return false;
    // Under fault injection the number itself may fail: the map must then fail too.
    XoNumberRef doubled = nullptr;
    if (!XoNumberCreateWithInteger(value * 2, doubled)) return false;
    r_value = doubled;
    return true;
}

TEST(ProperList, ApplyMapAndSublists) {
    XoAutoRef<XoProperList> list(Make({1, 2, 3, 4}));
    int visited = 0;
    EXPECT_FALSE(XoProperListApply(list.get(), KeepBelowThree, &visited));
    // 1 and 2 let the walk go on and 3 stops it; the stopping element is counted too, and 4 is not
    // visited.
    EXPECT_EQ(visited, 3);
    XoAutoRef<XoProperList> mapped;
    ASSERT_TRUE(XoProperListMap(list.get(), Doubled, mapped.out(), nullptr));
    EXPECT_EQ(Read(mapped.get()), (std::vector<int32_t>{2, 4, 6, 8}));
    EXPECT_FALSE(XoProperListIsMutable(mapped.get()));
    // The first element is doubled before the second is refused, so the map fails with part of its
    // work done. The output must still be left as it was, here null.
    XoAutoRef<XoProperList> negative(Make({1, -1}));
    XoProperListRef none = nullptr;
    EXPECT_FALSE(XoProperListMap(negative.get(), Doubled, none, nullptr));
    EXPECT_EQ(none, nullptr);

    XoAutoRef<XoProperList> sublist;
    // The count is cut to the three elements from index 1 on. Adding start and count in 32 bits
    // would wrap to 0, so this also checks that the range is limited without that sum.
    ASSERT_TRUE(XoProperListCopySublist(list.get(), 1, UINT32_MAX, sublist.out()));
    EXPECT_EQ(Read(sublist.get()), (std::vector<int32_t>{2, 3, 4}));
    // A start beyond the end gives an empty list and success, unlike the removals in the next
    // test, which fail when their range does not fit.
    ASSERT_TRUE(XoProperListCopySublist(list.get(), 9, 1, sublist.out()));
    EXPECT_TRUE(XoProperListIsEmpty(sublist.get()));
}

TEST(ProperList, OutOfRangeOperationsFailWithPendingError) {
    struct Case {
        const char* name;
        std::vector<int32_t> initial;
        std::function<bool(XoProperListRef)> operation;
    };
    // Edits do not clip their ranges. Removing no elements at index 3 of a two-element list fails,
    // although doing so exactly at the length is allowed. In the overflowing case 1 + UINT32_MAX
    // wraps to 0 in 32 bits, so a bounds check on the bare sum would let it through.
    const Case cases[] = {
        {"head of empty",
         {},
         [](XoProperListRef l) {
             XoValueRef v;
             return XoProperListFetchHead(l, v);
         }},
        {"tail of empty",
         {},
         [](XoProperListRef l) {
             XoValueRef v;
             return XoProperListFetchTail(l, v);
         }},
        {"pop front of empty",
         {},
         [](XoProperListRef l) {
             XoValueRef v;
             return XoProperListPopFront(l, v);
         }},
        {"pop back of empty",
         {},
         [](XoProperListRef l) {
             XoValueRef v;
             return XoProperListPopBack(l, v);
         }},
        {"remove at length", {1, 2}, [](XoProperListRef l) { return XoProperListRemoveElement(l, 2); }},
        {"remove range too long",
         {1, 2},
         [](XoProperListRef l) { return XoProperListRemoveElements(l, 1, 2); }},
        {"remove range beyond",
         {1, 2},
         [](XoProperListRef l) { return XoProperListRemoveElements(l, 3, 0); }},
        {"remove range overflowing",
         {1, 2},
         [](XoProperListRef l) { return XoProperListRemoveElements(l, 1, UINT32_MAX); }},
        {"insert beyond", {1, 2}, [](XoProperListRef l) { return XoProperListInsertElement(l, kXoTrue, 3); }},
        {"insert list beyond", {1, 2}, [](XoProperListRef l) { return XoProperListInsertList(l, l, 5); }},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoProperList> list(MakeMutable(c.initial));
        EXPECT_FALSE(c.operation(list.get())) << c.name;
        // Taking the error also clears it, so one case cannot pass on an error left by the case
        // before.
        EXPECT_TRUE(TakePendingError()) << c.name;
        // A refused edit must not have touched the list, not even in part.
        EXPECT_EQ(Read(list.get()), c.initial) << c.name;
    }
}

TEST(ProperList, ImmutableListsRefuseChanges) {
    XoAutoRef<XoProperList> list(Make({1, 2}));
    // Each change would be valid on a mutable list of two elements, so for the first list
    // immutability is the only ground for refusing.
    const std::function<bool(XoProperListRef)> changes[] = {
        [](XoProperListRef l) { return XoProperListPushElementOntoBack(l, kXoTrue); },
        [](XoProperListRef l) { return XoProperListRemoveElement(l, 0); },
        [](XoProperListRef l) { return XoProperListReverse(l); },
        [](XoProperListRef l) { return XoProperListAppendList(l, l); },
    };
    for (const auto& change : changes) {
        EXPECT_FALSE(change(list.get()));
        EXPECT_TRUE(TakePendingError());
        // The empty list is a shared constant, so a change that got through would be seen wherever
        // else it is used. The last check of the test confirms that it is still empty.
        EXPECT_FALSE(change(kXoEmptyProperList));
        EXPECT_TRUE(TakePendingError());
    }
    EXPECT_EQ(Read(list.get()), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(XoProperListIsEmpty(kXoEmptyProperList));
}

#ifdef TARVISH_FAULT_INJECTION
// Runs `operation` on a fresh subject with the n-th allocation failing, for n = 0, 1, ... until
// it succeeds. Every failure must leave a pending error and the subject's elements as they were.
void ExpectCleanFailures(const std::function<XoProperListRef()>& make_subject,
                         const std::function<bool(XoProperListRef)>& operation) {
    // An operation that allocates twice fails for n = 0 and n = 1 and succeeds for n = 2, so each
    // of its allocations gets its turn to fail. One that allocates nothing succeeds on the first
    // pass.
    for (long n = 0;; ++n) {
        // Without this limit an operation that kept failing would loop for ever.
        ASSERT_LT(n, 200) << "the operation never succeeded";
        // The subject and its snapshot are made before the fault is armed, so their own
        // allocations neither fail nor use up the count.
        XoAutoRef<XoProperList> subject(make_subject());
        std::vector<int32_t> before = Read(subject.get());
        XoMemoryFailAfter(n);
        bool succeeded = operation(subject.get());
        // Switches the fault off before the checks, which may allocate memory themselves.
        XoMemoryFailAfter(-1);
        if (succeeded) {
            // A success must not hide an allocation failure that was met and swallowed on the way.
            EXPECT_FALSE(XoErrorIsPending());
            return;
        }
        EXPECT_TRUE(TakePendingError()) << "failure " << n;
        EXPECT_EQ(Read(subject.get()), before) << "failure " << n;
    }
}

// For creators under test: releases what a successful call made.
template <typename T> bool Discard(bool made, T*& value) {
    // On failure the value may be uninitialised, since callers declare it without a value, so it
    // is not touched. It is taken by reference and read only here, after the creating call has
    // finished, so the order in which the arguments are evaluated does not matter.
    if (made) XoValueRelease(value);
    return made;
}

TEST(ProperListFaults, CreatorsAndMutatorsFailCleanly) {
    // Both values are created before any fault is armed and are shared by the operations that
    // capture them, so those runs count only the operation's own allocations.
    XoAutoRef<XoValueHeader> number(Integer(1000));
    XoAutoRef<XoProperList> other(Make({8, 9}));
    const std::function<bool(XoProperListRef)> operations[] = {
        [&](XoProperListRef l) {
            // The subject becomes an element of the new list, so the creator is tested with a
            // mutable list inside it as well as a number.
            XoValueRef values[] = {number.get(), l};
            XoProperListRef made;
            return Discard(XoProperListCreate(values, 2, made), made);
        },
        [](XoProperListRef) {
            XoProperListRef made;
            return Discard(XoProperListCreateMutable(made), made);
        },
        [](XoProperListRef l) {
            XoProperListRef made;
            return Discard(XoProperListCopy(l, made), made);
        },
        [](XoProperListRef l) {
            XoProperListRef made;
            return Discard(XoProperListMutableCopy(l, made), made);
        },
        [](XoProperListRef l) {
            XoProperListRef made;
            // Asks for five elements from index 1 of a four-element subject, so the clipped path
            // is the one run under faults.
            return Discard(XoProperListCopySublist(l, 1, 5, made), made);
        },
        [](XoProperListRef l) {
            XoProperListRef made;
            // Doubled allocates a number for each element, so the fault can strike in the callback
            // as well as in the list code, after some results already exist.
            return Discard(XoProperListMap(l, Doubled, made, nullptr), made);
        },
        [](XoProperListRef l) {
            XoArrayRef made;
            return Discard(XoProperListConvertToArray(l, made), made);
        },
        [&](XoProperListRef l) { return XoProperListPushElementOntoBack(l, number.get()); },
        [&](XoProperListRef l) { return XoProperListInsertElement(l, number.get(), 1); },
        [&](XoProperListRef l) { return XoProperListAppendList(l, other.get()); },
        [](XoProperListRef l) { return XoProperListAppendList(l, l); },
        [](XoProperListRef l) { return XoProperListRemoveElements(l, 0, 2); },
        [](XoProperListRef l) {
            int calls = 0;
            return XoProperListStableSort(l, true, CompareTens, &calls);
        },
        [](XoProperListRef l) { return XoProperListSort(l, false, CompareNumbers); },
    };
    // Outlives all the runs, so the third kind of subject shares its elements with a list that is
    // still in use.
    XoAutoRef<XoProperList> held(Make({3, 1, 2, 5}));
    // The three subjects hold the same elements in different states: a direct mutable list, a copy
    // whose source has already been released, and a copy whose source is still alive. An edit may
    // need different allocations for each, so each has to be run through the faults separately.
    const std::function<XoProperListRef()> subjects[] = {
        [] {
            return MakeMutable({3, 1, 2, 5});
        },
        [] {
            // The source is released when this function returns, leaving the copy to keep the
            // shared elements alive on its own.
            XoAutoRef<XoProperList> source(Make({3, 1, 2, 5}));
            XoProperListRef copy = nullptr;
            EXPECT_TRUE(XoProperListMutableCopy(source.get(), copy));
            return copy;
        },
        [&] {
            XoProperListRef copy = nullptr;
            EXPECT_TRUE(XoProperListMutableCopy(held.get(), copy));
            return copy;
        },
    };
    for (const auto& operation : operations)
        for (const auto& subject : subjects)
            ExpectCleanFailures(subject, operation);
    // Neither the failed edits nor the successful ones may have reached the held list through the
    // copies that shared its elements.
    EXPECT_EQ(Read(held.get()), (std::vector<int32_t>{3, 1, 2, 5}));
}
#endif

} // namespace
