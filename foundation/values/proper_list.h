// Proper lists: ordered sequences of values. Immutable lists are shared and hold only
// immutable values when made by copying a mutable list; a mutable copy shares its source until
// its first change.
//
// Ranges are (start, count), both clamped: start to the length, start + count (saturating) to
// the length. Fetch results are lent; stored values are retained. The changing operations need
// a mutable list (an immutable one fails with a pending error) and leave the list unchanged
// when they fail.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The shared empty immutable list.
extern XoProperListRef kXoEmptyProperList;

using XoProperListApplyCallback = bool (*)(void* context, XoValueRef element);
// Hands one reference on r_value to the map.
using XoProperListMapCallback = bool (*)(void* context, XoValueRef element, XoValueRef& r_value);
// qsort-style: compares the values at the two addresses.
using XoProperListCompareCallback = int32_t (*)(const XoValueRef* a, const XoValueRef* b);
using XoProperListStableCompareCallback = int32_t (*)(void* context, XoValueRef a, XoValueRef b);

// Creation and copying.
// An immutable list of immutable copies of the values.
bool XoProperListCreate(const XoValueRef* values, uint32_t count, XoProperListRef& r_list);
bool XoProperListCreateMutable(XoProperListRef& r_list);
bool XoProperListCopy(XoProperListRef list, XoProperListRef& r_copy);
bool XoProperListCopyAndRelease(XoProperListRef list, XoProperListRef& r_copy);
bool XoProperListMutableCopy(XoProperListRef list, XoProperListRef& r_copy);
bool XoProperListMutableCopyAndRelease(XoProperListRef list, XoProperListRef& r_copy);

// Reading.
bool XoProperListIsMutable(XoProperListRef list);
uint32_t XoProperListGetLength(XoProperListRef list);
bool XoProperListIsEmpty(XoProperListRef list);
// The first or last element; an empty list fails with a pending error.
bool XoProperListFetchHead(XoProperListRef list, XoValueRef& r_value);
bool XoProperListFetchTail(XoProperListRef list, XoValueRef& r_value);
// kXoNull for an index at or beyond the length.
XoValueRef XoProperListFetchElementAtIndex(XoProperListRef list, uint32_t index);
bool XoProperListCopySublist(XoProperListRef list, uint32_t start, uint32_t count, XoProperListRef& r_list);
// The element at x_position, which then moves on by one; false at the end. Start at 0.
bool XoProperListIterate(XoProperListRef list, uint32_t& x_position, XoValueRef& r_value);
// Calls back for every element in order; stops and answers false at the first false.
bool XoProperListApply(XoProperListRef list, XoProperListApplyCallback callback, void* context);
// A new immutable list of the callback's results; the first false releases the results so far
// and fails.
bool XoProperListMap(XoProperListRef list, XoProperListMapCallback callback, XoProperListRef& r_list,
                     void* context);

// Ordering (in place). XoProperListSort orders by `compare` alone: callers that need a
// direction pass a matching compare function, and `descending` is not used.
bool XoProperListSort(XoProperListRef list, bool descending, XoProperListCompareCallback compare);
// Stable merge sort: equal elements keep their order in either direction.
bool XoProperListStableSort(XoProperListRef list, bool descending, XoProperListStableCompareCallback compare,
                            void* context);
bool XoProperListReverse(XoProperListRef list);

// Inserting, before `index` (0 <= index <= length; beyond the end fails with a pending error).
bool XoProperListInsertElement(XoProperListRef list, XoValueRef value, uint32_t index);
bool XoProperListInsertElements(XoProperListRef list, const XoValueRef* values, uint32_t count,
                                uint32_t index);
bool XoProperListInsertList(XoProperListRef list, XoProperListRef other, uint32_t index);
bool XoProperListPushElementOntoFront(XoProperListRef list, XoValueRef value);
bool XoProperListPushElementOntoBack(XoProperListRef list, XoValueRef value);
bool XoProperListPushElementsOntoFront(XoProperListRef list, const XoValueRef* values, uint32_t count);
bool XoProperListPushElementsOntoBack(XoProperListRef list, const XoValueRef* values, uint32_t count);
bool XoProperListAppendList(XoProperListRef list, XoProperListRef other);

// Removing. Popping from an empty list, an index at or beyond the length and a range that does
// not lie within the list fail with a pending error.
// Hands the removed element's reference to the caller.
bool XoProperListPopFront(XoProperListRef list, XoValueRef& r_value);
bool XoProperListPopBack(XoProperListRef list, XoValueRef& r_value);
bool XoProperListRemoveElement(XoProperListRef list, uint32_t index);
bool XoProperListRemoveElements(XoProperListRef list, uint32_t start, uint32_t count);

// Searching (XoValueIsEqualTo). Indices and offsets are relative to the start of the search;
// not found answers false without a pending error. An empty needle list never matches.
bool XoProperListFirstIndexOfElement(XoProperListRef list, XoValueRef value, uint32_t start,
                                     uint32_t& r_index);
bool XoProperListFirstIndexOfElementInRange(XoProperListRef list, XoValueRef value, uint32_t start,
                                            uint32_t count, uint32_t& r_index);
bool XoProperListLastIndexOfElementInRange(XoProperListRef list, XoValueRef value, uint32_t start,
                                           uint32_t count, uint32_t& r_index);
bool XoProperListFirstOffsetOfList(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                   uint32_t& r_offset);
bool XoProperListFirstOffsetOfListInRange(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                          uint32_t count, uint32_t& r_offset);
bool XoProperListLastOffsetOfListInRange(XoProperListRef list, XoProperListRef needle, uint32_t start,
                                         uint32_t count, uint32_t& r_offset);

// Comparing and classifying.
bool XoProperListIsEqualTo(XoProperListRef a, XoProperListRef b);
// An empty needle is a prefix and a suffix of every list.
bool XoProperListBeginsWithList(XoProperListRef list, XoProperListRef needle);
bool XoProperListEndsWithList(XoProperListRef list, XoProperListRef needle);
// Every element has the type code (true for an empty list).
bool XoProperListIsListOfType(XoProperListRef list, XoValueTypeCode code);
// Empty: true with code 0; otherwise true with the shared code of all elements, else false.
bool XoProperListIsHomogeneous(XoProperListRef list, XoValueTypeCode& r_code);

// An immutable array mapping the index names 1 ... length to the elements.
bool XoProperListConvertToArray(XoProperListRef list, XoArrayRef& r_array);
