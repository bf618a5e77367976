// The native handlers of the list, array and sort modules.
#include "modules/standard/standard_modules.h"
#include "modules/standard/standard_support.h"

#include "script/interpreter/chunk_resolve.h"

#include "foundation/io/handler_value.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"

#include <algorithm>
#include <vector>

namespace {

// Implements the script-callable list, array and sort operations on immutable values held in
// slots. Position-based edits turn the script's position into a 0-based Run, change a mutable copy
// and swap the finished copy into the slot, so a failed step leaves the old value in place.
// Searches resolve positions the same way to narrow the stretch they look through, and report
// 1-based positions with 0 for not found. Sorting goes through a comparison callback or, for
// numbers, through a merge over cached doubles. Handlers that return void signal failure by the
// error raised on the way and may leave their output unwritten. The last function hands over the
// tables of wrapped handlers.
const char kOutOfRange[] = "chunk index out of range";

// Elements and needles may arrive as nullptr. Mapping them to kXoNull gives the calls below one
// value for "nothing", and what is stored or handed out is then a real value.
XoValueRef OrNull(XoValueRef value) {
    return value != nullptr ? value : kXoNull;
}

// A resolved run of elements: 0-based start and count.
struct Run {
    // For an insertion this is the place where the new elements go, so it may equal the list
    // length.
    uint32_t start = 0;
    // With 0 the run is a pure insertion point: Splice then removes nothing.
    uint32_t count = 0;
};

// Turns first and last as the script gives them into r_run. A range that cannot be resolved raises
// the out-of-range error and gives false, so callers put their work behind this result.
bool ResolveRange(XoProperListRef list, int32_t first, int32_t last, bool allow_zero, bool allow_end,
                  Run& r_run) {
    return XoChunkResolveElementRange(true, allow_zero, allow_end, first, last, list, nullptr, r_run.start,
                                      r_run.count) ||
           XoStandardFail(kOutOfRange);
}

// Single-position counterpart of ResolveRange. Positions count from 1, negative ones from the end:
// in a list of 3, index 2 gives start 1 and count 1, index -1 gives start 2 and count 1. The two
// flags admit places that hold no element, which insertions and searches need and which fetch,
// store and delete refuse.
bool ResolveIndex(XoProperListRef list, int32_t index, bool allow_zero, bool allow_end, Run& r_run) {
    bool found = false;
    if (!XoChunkResolveElementIndex(true, allow_zero, allow_end, index, list, nullptr, r_run.start, found))
        return XoStandardFail(kOutOfRange);
    // A valid place without an element becomes an empty run, so start + count equals start there.
    // The "after" callers can therefore use start + count with no special case.
    r_run.count = found ? 1 : 0;
    return true;
}

// Replaces the run of the target by the elements (or by the one value) and puts the immutable
// result into the slot; the slot keeps its value when anything fails.
bool Splice(XoProperListRef& x_target, Run run, const XoValueRef* values, uint32_t count) {
    // The edits go to a private mutable copy; x_target is left alone until a finished immutable
    // list exists.
    XoProperListRef copy = nullptr;
    if (!XoProperListMutableCopy(x_target, copy)) return false;
    // Removal comes first, so that run.start is then the right place for the new elements.
    // Replacing {1, 1} of a,b,c by x,y goes through a,c to a,x,y,c. An empty run or a count of 0
    // skips its call, which lets this one function insert, replace and delete.
    bool ok = (run.count == 0 || XoProperListRemoveElements(copy, run.start, run.count)) &&
              (count == 0 || XoProperListInsertElements(copy, values, count, run.start));
    XoProperListRef result = nullptr;
    if (!ok || !XoProperListCopyAndRelease(copy, result)) {
        // The copy is handed to XoProperListCopyAndRelease, so it is released here only when the
        // edit failed and that call was not made.
        if (!ok) XoValueRelease(copy);
        return false;
    }
    XoStandardReplace(x_target, result);
    return true;
}

// Puts value in as one element even when it is itself a list; SpliceList is the form that spreads
// a list out.
bool SpliceValue(XoProperListRef& x_target, Run run, XoValueRef value) {
    XoValueRef element = OrNull(value);
    return Splice(x_target, run, &element, 1);
}

// Puts the elements of source in place of the run. With an empty source this just removes the run.
bool SpliceList(XoProperListRef& x_target, Run run, XoProperListRef source) {
    uint32_t count = XoProperListGetLength(source);
    // Holds borrowed pointers: source keeps the elements alive. This also works when source is the
    // list in x_target, because the slot changes last in Splice.
    std::vector<XoValueRef> elements(count);
    for (uint32_t i = 0; i < count; ++i)
        elements[i] = XoProperListFetchElementAtIndex(source, i);
    return Splice(x_target, run, elements.data(), count);
}

// Needs a run that covers an existing element, since run.start is used unchecked. The retain makes
// the caller an owner of r_value, independent of the list.
bool Fetch(XoProperListRef list, Run run, XoValueRef& r_value) {
    r_value = XoValueRetain(OrNull(XoProperListFetchElementAtIndex(list, run.start)));
    return true;
}

// The part of the haystack a search covers; false (with the error) when the position is invalid.
bool SearchRange(XoProperListRef haystack, int32_t position, int kind, Run& r_range) {
    uint32_t length = XoProperListGetLength(haystack);
    // Starts with the whole list, which stands for a plain search and for a "before" search with
    // position 0.
    r_range = {0, length};
    if (kind > 0) {
        Run at;
        if (!ResolveIndex(haystack, position, true, false, at)) return false;
        // Starts behind the named element: with 5 elements and position 2, at is {1, 1} and the
        // range becomes {2, 3}. Position 0 is admitted here.
        r_range = {at.start + at.count, length - (at.start + at.count)};
    } else if (kind < 0 && position != 0) {
        Run at;
        if (!ResolveIndex(haystack, position, false, true, at)) return false;
        // Stops in front of the named element: position 4 gives at {3, 1} and the range {0, 3}, so
        // the named element itself is not searched.
        r_range = {0, at.start};
    }
    return true;
}

// kind: 0 plain, 1 after, -1 before (which reverses IsLast).
void IndexOf(bool is_last, XoValueRef needle, int32_t position, XoProperListRef haystack, int kind,
             uint32_t& r_index) {
    // An empty haystack answers 0 before the position is looked at, so no position raises an error
    // for it.
    if (XoProperListIsEmpty(haystack)) {
        r_index = 0;
        return;
    }
    Run range;
    // On an invalid position the error is already raised and r_index stays unwritten.
    if (!SearchRange(haystack, position, kind, range)) return;
    // A "before" search looks back from the position, so the match nearest to it is the last one
    // in the range. With is_last set it takes the earliest one instead.
    bool last = kind < 0 ? !is_last : is_last;
    uint32_t found = 0;
    XoValueRef value = OrNull(needle);
    bool ok = last ? XoProperListLastIndexOfElementInRange(haystack, value, range.start, range.count, found)
                   : XoProperListFirstIndexOfElementInRange(haystack, value, range.start, range.count, found);
    // found counts from the start of the range, so that start is added back, and 1 more makes it a
    // script position. Looking in a,b,a,b for b after 2 covers {2, 2}, has found 1 and stores 2 +
    // 1 + 1 = 4.
    r_index = ok ? range.start + found + 1 : 0;
}

// Same flow as IndexOf, but the needle is a list that has to match as a run of neighbouring
// elements; the result is the position of its first element.
void OffsetOf(bool is_last, XoProperListRef needle, int32_t position, XoProperListRef haystack, int kind,
              uint32_t& r_index) {
    // An empty needle counts as not found, not as a match at some position.
    if (XoProperListIsEmpty(haystack) || XoProperListIsEmpty(needle)) {
        r_index = 0;
        return;
    }
    Run range;
    if (!SearchRange(haystack, position, kind, range)) return;
    bool last = kind < 0 ? !is_last : is_last;
    uint32_t found = 0;
    bool ok = last ? XoProperListLastOffsetOfListInRange(haystack, needle, range.start, range.count, found)
                   : XoProperListFirstOffsetOfListInRange(haystack, needle, range.start, range.count, found);
    // The result is a position in the whole haystack, not a distance from the given position: b,c
    // after 1 in a,b,c has the range {1, 2}, found 0 and stores 2.
    r_index = ok ? range.start + found + 1 : 0;
}

// On success the caller owns the name and has to release it on each path out.
bool NameOf(XoStringRef key, XoNameRef& r_name) {
    return XoNameCreate(key, r_name);
}

} // namespace

// --- list ------------------------------------------------------------------------------------

void XoListEvalHeadOf(XoProperListRef target, XoValueRef& r_value) {
    // Fetch takes its run unchecked, so the empty list has to be refused here.
    if (XoProperListIsEmpty(target)) {
        XoStandardFail(kOutOfRange);
        return;
    }
    Fetch(target, {0, 1}, r_value);
}
void XoListEvalTailOf(XoProperListRef target, XoValueRef& r_value) {
    if (XoProperListIsEmpty(target)) {
        XoStandardFail(kOutOfRange);
        return;
    }
    // The subtraction cannot wrap below zero, because an empty list has returned above.
    Fetch(target, {XoProperListGetLength(target) - 1, 1}, r_value);
}
// Splices with an empty run at 0 or at the length, so nothing is removed and an empty target works
// the same way.
void XoListExecPushSingleElementOnto(XoValueRef value, bool is_front, XoProperListRef& x_target) {
    SpliceValue(x_target, {is_front ? 0 : XoProperListGetLength(x_target), 0}, value);
}
// Gives the removed element as a reference the caller owns, or nullptr when the list is empty or
// could not be rebuilt.
XoValueRef XoListExecPopElement(bool is_front, XoProperListRef& x_source) {
    uint32_t length = XoProperListGetLength(x_source);
    if (length == 0) {
        XoStandardFail("pop from empty list");
        return nullptr;
    }
    Run run = {is_front ? 0 : length - 1, 1};
    // Retained before the splice: the slot lets go of its old list there, and that list may be the
    // last holder of the element.
    XoValueRef element = XoValueRetain(OrNull(XoProperListFetchElementAtIndex(x_source, run.start)));
    // If the rebuild failed, the slot still holds the element, so the extra reference is given
    // back.
    if (!Splice(x_source, run, nullptr, 0)) {
        XoValueRelease(element);
        return nullptr;
    }
    return element;
}
void XoListEvalNumberOfElementsIn(XoProperListRef target, uint32_t& r_count) {
    r_count = XoProperListGetLength(target);
}
void XoListEvalIsAmongTheElementsOf(XoValueRef needle, XoProperListRef target, bool& r_result) {
    uint32_t index = 0;
    r_result = XoProperListFirstIndexOfElementInRange(target, OrNull(needle), 0,
                                                      XoProperListGetLength(target), index);
}
// True when needle occurs as an unbroken run: 1,2,3 contains 2,3 but not 1,3. An empty needle
// gives false without a search.
void XoListEvalContainsElements(XoProperListRef target, XoProperListRef needle, bool& r_result) {
    uint32_t offset = 0;
    r_result = !XoProperListIsEmpty(needle) &&
               XoProperListFirstOffsetOfListInRange(target, needle, 0, XoProperListGetLength(target), offset);
}
void XoListEvalBeginsWith(XoProperListRef target, XoProperListRef needle, bool& r_result) {
    r_result = XoProperListBeginsWithList(target, needle);
}
void XoListEvalEndsWith(XoProperListRef target, XoProperListRef needle, bool& r_result) {
    r_result = XoProperListEndsWithList(target, needle);
}
void XoListEvalIsEqualTo(XoProperListRef target, XoProperListRef needle, bool& r_result) {
    r_result = XoProperListIsEqualTo(target, needle);
}
void XoListEvalIsNotEqualTo(XoProperListRef target, XoProperListRef needle, bool& r_result) {
    r_result = !XoProperListIsEqualTo(target, needle);
}

// With both flags false the index has to name an existing element; otherwise the error is raised
// and r_value is not written.
void XoListFetchElementOf(int32_t index, XoProperListRef target, XoValueRef& r_value) {
    Run run;
    if (ResolveIndex(target, index, false, false, run)) Fetch(target, run, r_value);
}
// The resolved run has count 1, so the old element is replaced and the length stays the same.
void XoListStoreElementOf(XoValueRef value, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, false, false, run)) SpliceValue(x_target, run, value);
}
// Same work as XoListFetchElementOf with the parameters in another order; both signatures appear
// in the shim table.
void XoListFetchIndexOf(XoProperListRef target, int32_t index, XoValueRef& r_value) {
    XoListFetchElementOf(index, target, r_value);
}
void XoListStoreIndexOf(XoValueRef value, XoProperListRef& x_target, int32_t index) {
    XoListStoreElementOf(value, index, x_target);
}
// Both ends are included: 2 to 3 of a,b,c,d resolves to {1, 2} and gives the new list b,c.
void XoListFetchElementRangeOf(int32_t start, int32_t finish, XoProperListRef target,
                               XoProperListRef& r_value) {
    Run run;
    if (ResolveRange(target, start, finish, false, false, run))
        XoProperListCopySublist(target, run.start, run.count, r_value);
}
// The whole range collapses into one element: storing x into 2 to 3 of a,b,c,d gives a,x,d.
void XoListStoreElementRangeOf(XoValueRef value, int32_t start, int32_t finish, XoProperListRef& x_target) {
    Run run;
    if (ResolveRange(x_target, start, finish, false, false, run)) SpliceValue(x_target, run, value);
}
// The end flag admits the place behind the last element. Passing count 0 instead of the resolved
// run keeps the named element from being overwritten.
void XoListStoreBeforeElementOf(XoValueRef value, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, false, true, run)) SpliceValue(x_target, {run.start, 0}, value);
}
// Here the zero flag is set, so a value can go in ahead of the first element. For index 2 in a,b,c
// the run {1, 1} gives insertion point 2 and the list a,b,x,c.
void XoListStoreAfterElementOf(XoValueRef value, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, true, false, run))
        SpliceValue(x_target, {run.start + run.count, 0}, value);
}
// Unlike the store form this spreads source out: x,y,z into 2 to 3 of a,b,c,d gives a,x,y,z,d.
void XoListSpliceIntoElementRangeOf(XoProperListRef source, int32_t start, int32_t finish,
                                    XoProperListRef& x_target) {
    Run run;
    if (ResolveRange(x_target, start, finish, false, false, run)) SpliceList(x_target, run, source);
}
void XoListSpliceIntoElementOf(XoProperListRef source, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, false, false, run)) SpliceList(x_target, run, source);
}
void XoListSpliceIntoFirstElementOf(XoProperListRef source, XoProperListRef& x_target) {
    XoListSpliceIntoElementOf(source, 1, x_target);
}
void XoListSpliceIntoLastElementOf(XoProperListRef source, XoProperListRef& x_target) {
    XoListSpliceIntoElementOf(source, -1, x_target);
}
void XoListSpliceBeforeElementOf(XoProperListRef source, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, false, true, run)) SpliceList(x_target, {run.start, 0}, source);
}
void XoListSpliceAfterElementOf(XoProperListRef source, int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, true, false, run))
        SpliceList(x_target, {run.start + run.count, 0}, source);
}
void XoListSpliceBefore(XoProperListRef source, XoProperListRef& x_target) {
    XoListSpliceBeforeElementOf(source, 1, x_target);
}
// Position -1 names the last element, so source ends up behind it.
void XoListSpliceAfter(XoProperListRef source, XoProperListRef& x_target) {
    XoListSpliceAfterElementOf(source, -1, x_target);
}
// Hands out the shared empty list with a reference of its own, so the caller can release it like
// any other result.
void XoListEvalEmpty(XoProperListRef& r_value) {
    r_value = static_cast<XoProperListRef>(XoValueRetain(kXoEmptyProperList));
}
// x_iterator is the 0-based index of the next element and is kept by the caller between calls,
// starting from 0 for a full pass. False ends the loop and leaves r_iterand untouched.
bool XoListRepeatForEachElement(uintptr_t& x_iterator, XoValueRef& r_iterand, XoProperListRef container) {
    if (x_iterator >= XoProperListGetLength(container)) return false;
    r_iterand = XoValueRetain(OrNull(XoProperListFetchElementAtIndex(container, uint32_t(x_iterator))));
    ++x_iterator;
    return true;
}
void XoListFetchFirstElementOf(XoProperListRef target, XoValueRef& r_value) {
    XoListFetchElementOf(1, target, r_value);
}
void XoListStoreFirstElementOf(XoValueRef value, XoProperListRef& x_target) {
    XoListStoreElementOf(value, 1, x_target);
}
void XoListFetchLastElementOf(XoProperListRef target, XoValueRef& r_value) {
    XoListFetchElementOf(-1, target, r_value);
}
void XoListStoreLastElementOf(XoValueRef value, XoProperListRef& x_target) {
    XoListStoreElementOf(value, -1, x_target);
}
// A splice with no new elements, so the run is just cut out. An index that names no element is an
// error, not a silent no-op.
void XoListExecDeleteElementOf(int32_t index, XoProperListRef& x_target) {
    Run run;
    if (ResolveIndex(x_target, index, false, false, run)) Splice(x_target, run, nullptr, 0);
}
void XoListExecDeleteElementRangeOf(int32_t start, int32_t finish, XoProperListRef& x_target) {
    Run run;
    if (ResolveRange(x_target, start, finish, false, false, run)) Splice(x_target, run, nullptr, 0);
}
void XoListExecDeleteFirstElementOf(XoProperListRef& x_target) {
    XoListExecDeleteElementOf(1, x_target);
}
void XoListExecDeleteLastElementOf(XoProperListRef& x_target) {
    XoListExecDeleteElementOf(-1, x_target);
}
// The position 0 is a filler: with kind 0 SearchRange does not read it.
void XoListEvalIndexOfElement(bool is_last, XoValueRef needle, XoProperListRef haystack, uint32_t& r_index) {
    IndexOf(is_last, needle, 0, haystack, 0, r_index);
}
void XoListEvalIndexOfElementAfter(bool is_last, XoValueRef needle, int32_t after, XoProperListRef haystack,
                                   uint32_t& r_index) {
    IndexOf(is_last, needle, after, haystack, 1, r_index);
}
// Because the direction is turned round, is_last false finds the nearest match ahead of the
// position: b before 5 in a,b,a,b,c gives 4, not 2.
void XoListEvalIndexOfElementBefore(bool is_last, XoValueRef needle, int32_t before, XoProperListRef haystack,
                                    uint32_t& r_index) {
    IndexOf(is_last, needle, before, haystack, -1, r_index);
}
void XoListEvalOffsetOfList(bool is_last, XoProperListRef needle, XoProperListRef haystack,
                            uint32_t& r_index) {
    OffsetOf(is_last, needle, 0, haystack, 0, r_index);
}
void XoListEvalOffsetOfListAfter(bool is_last, XoProperListRef needle, int32_t after,
                                 XoProperListRef haystack, uint32_t& r_index) {
    OffsetOf(is_last, needle, after, haystack, 1, r_index);
}
void XoListEvalOffsetOfListBefore(bool is_last, XoProperListRef needle, int32_t before,
                                  XoProperListRef haystack, uint32_t& r_index) {
    OffsetOf(is_last, needle, before, haystack, -1, r_index);
}
// left is not changed: right is appended to a mutable copy, and r_result is filled from that copy
// once both steps have worked.
void XoListEvalConcatenate(XoProperListRef left, XoProperListRef right, XoProperListRef& r_result) {
    XoProperListRef copy = nullptr;
    if (!XoProperListMutableCopy(left, copy)) return;
    if (!XoProperListAppendList(copy, right)) {
        XoValueRelease(copy);
        return;
    }
    XoProperListCopyAndRelease(copy, r_result);
}
void XoListExecReverseElementsOf(XoProperListRef& x_target) {
    XoProperListRef copy = nullptr;
    if (!XoProperListMutableCopy(x_target, copy)) return;
    XoProperListRef result = nullptr;
    // Reverses the copy in place, so a failure here costs just the copy and x_target keeps its
    // order.
    if (!XoProperListReverse(copy)) {
        XoValueRelease(copy);
        return;
    }
    if (XoProperListCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
}

// --- array -----------------------------------------------------------------------------------

namespace {

// The array's keys (as strings) or values, in its iteration order.
void ArrayToList(XoArrayRef array, bool keys, XoProperListRef& r_list) {
    XoProperListRef list = nullptr;
    if (!XoProperListCreateMutable(list)) return;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    // position carries the iteration state from call to call and has to start at 0. key and value
    // are borrowed from the array, so nothing is released for them.
    while (XoArrayIterate(array, position, key, value))
        if (!XoProperListPushElementOntoBack(list, keys ? XoNameGetString(key) : value)) {
            XoValueRelease(list);
            return;
        }
    XoProperListCopyAndRelease(list, r_list);
}

} // namespace

void XoArrayEvalKeysOf(XoArrayRef target, XoProperListRef& r_value) {
    ArrayToList(target, true, r_value);
}
// Uses the same iteration as the keys form, so for an unchanged array the two lists match place by
// place.
void XoArrayEvalElementsOf(XoArrayRef target, XoProperListRef& r_value) {
    ArrayToList(target, false, r_value);
}
void XoArrayEvalIsAmongTheKeysOfCaseless(XoStringRef needle, bool is_not, XoArrayRef target, bool& r_result) {
    XoNameRef name = nullptr;
    if (!NameOf(needle, name)) return;
    XoValueRef value = nullptr;
    bool found = XoArrayFetchValue(target, false, name, value);
    XoValueRelease(name);
    // is_not turns the answer round: found and is_not both true give false, while not found with
    // is_not gives true.
    r_result = found != is_not;
}
void XoArrayEvalIsAmongTheElementsOf(XoValueRef needle, bool is_not, XoArrayRef target, bool& r_result) {
    bool found = false;
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    // A linear scan by value. Testing found first stops it at the first equal element without
    // another iteration step.
    while (!found && XoArrayIterate(target, position, key, value))
        found = XoValueIsEqualTo(value, OrNull(needle));
    r_result = found != is_not;
}
void XoArrayEvalNumberOfElementsIn(XoArrayRef target, uint32_t& r_count) {
    r_count = XoArrayGetCount(target);
}
void XoArrayFetchElementOfCaseless(XoArrayRef target, XoStringRef key, XoValueRef& r_value) {
    XoNameRef name = nullptr;
    if (!NameOf(key, name)) return;
    XoValueRef value = nullptr;
    bool found = XoArrayFetchValue(target, false, name, value);
    // The name was needed for the lookup alone. value still belongs to target and is retained
    // below before it is handed out.
    XoValueRelease(name);
    if (!found) {
        // A missing key is an error and not a null result, so a script can tell it from a key that
        // holds null.
        XoStandardFail("array key does not exist");
        return;
    }
    r_value = XoValueRetain(OrNull(value));
}
void XoArrayStoreElementOfCaseless(XoValueRef value, XoArrayRef& x_target, XoStringRef key) {
    XoNameRef name = nullptr;
    if (!NameOf(key, name)) return;
    XoArrayRef copy = nullptr;
    XoArrayRef result = nullptr;
    // Same pattern as Splice: change a mutable copy, then swap the immutable result into the slot.
    // The name is released at the end on both outcomes.
    if (XoArrayMutableCopy(x_target, copy)) {
        if (XoArrayStoreValue(copy, false, name, OrNull(value))) {
            if (XoArrayCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
        } else {
            XoValueRelease(copy);
        }
    }
    XoValueRelease(name);
}
void XoArrayDeleteElementOfCaseless(XoArrayRef& x_target, XoStringRef key) {
    XoNameRef name = nullptr;
    if (!NameOf(key, name)) return;
    XoArrayRef copy = nullptr;
    XoArrayRef result = nullptr;
    if (XoArrayMutableCopy(x_target, copy)) {
        // A false result with no error pending means that there was nothing to remove. That counts
        // as success, so deleting an absent key raises no error; with an error pending the copy is
        // dropped.
        if (XoArrayRemoveValue(copy, false, name) || !XoErrorIsPending()) {
            if (XoArrayCopyAndRelease(copy, result)) XoStandardReplace(x_target, result);
        } else {
            XoValueRelease(copy);
        }
    }
    XoValueRelease(name);
}
void XoArrayEvalEmpty(XoArrayRef& r_value) {
    r_value = static_cast<XoArrayRef>(XoValueRetain(kXoEmptyArray));
}
// The caller keeps x_iterator between calls; it is the iteration position of the array itself and
// not an element number to compute with.
bool XoArrayRepeatForEachElement(uintptr_t& x_iterator, XoValueRef& r_iterand, XoArrayRef container) {
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    if (!XoArrayIterate(container, x_iterator, key, value)) return false;
    r_iterand = XoValueRetain(OrNull(value));
    return true;
}
bool XoArrayRepeatForEachKey(uintptr_t& x_iterator, XoStringRef& r_iterand, XoArrayRef container) {
    XoNameRef key = nullptr;
    XoValueRef value = nullptr;
    if (!XoArrayIterate(container, x_iterator, key, value)) return false;
    // The string is reached through the key's name, so it gets its own reference for the caller.
    r_iterand = static_cast<XoStringRef>(XoValueRetain(XoNameGetString(key)));
    return true;
}

// --- sort ------------------------------------------------------------------------------------

namespace {

int32_t CompareNumeric(void*, XoValueRef left, XoValueRef right) {
    return XoNumberFetchAsReal(static_cast<XoNumberRef>(left)) <
                   XoNumberFetchAsReal(static_cast<XoNumberRef>(right))
               ? -1
               : 1;
}

// Compares with the exact option, so letter case counts.
int32_t CompareText(void*, XoValueRef left, XoValueRef right) {
    return XoStringCompareTo(static_cast<XoStringRef>(left), static_cast<XoStringRef>(right),
                             kXoStringOptionsExact);
}

int32_t CompareBinary(void*, XoValueRef left, XoValueRef right) {
    return XoDataCompareTo(static_cast<XoDataRef>(left), static_cast<XoDataRef>(right));
}

int32_t CompareDateTime(void*, XoValueRef, XoValueRef) {
    return 0;
}

// The first error a comparing handler raises stays pending; that comparison counts as 0.
int32_t CompareByHandler(void* context, XoValueRef left, XoValueRef right) {
    // The sort may go on comparing after a failure. Returning at once keeps the script handler
    // from being invoked while an error is pending.
    if (XoErrorIsPending()) return 0;
    XoValueRef arguments[] = {left, right};
    XoValueRef result = nullptr;
    if (!XoHandlerInvoke(static_cast<XoHandlerRef>(context), arguments, 2, result)) return 0;
    // A result that is missing or not a number counts as equal and raises no error.
    int32_t order = result != nullptr && XoValueGetTypeCode(result) == kXoValueTypeCodeNumber
                        ? XoNumberFetchAsInteger(static_cast<XoNumberRef>(result))
                        : 0;
    XoValueRelease(result);
    return order;
}

// context is passed through to the callback unread; of the callbacks here CompareByHandler is the
// one that uses it.
bool SortWith(XoProperListRef& x_target, bool descending, XoProperListStableCompareCallback compare,
              void* context) {
    XoProperListRef copy = nullptr;
    if (!XoProperListMutableCopy(x_target, copy)) return false;
    // A callback can return just an order, so an error raised inside it shows up as a pending
    // error after the sort. The sorted copy is then dropped and the slot keeps its old order.
    if (!XoProperListStableSort(copy, descending, compare, context) || XoErrorIsPending()) {
        XoValueRelease(copy);
        return false;
    }
    XoProperListRef result = nullptr;
    if (!XoProperListCopyAndRelease(copy, result)) return false;
    XoStandardReplace(x_target, result);
    return true;
}

// The numeric sort over the elements' doubles kept beside them: the same stable merge sort
// (left half of floor(n / 2) elements; a merge takes the right element when the comparison,
// -1 for less and 1 otherwise, is above 0 ascending or below 0 descending), without a call
// and a pointer chase per comparison.
struct Keyed {
    // The element's number as a double, read once before the sort.
    double key;
    // Borrowed element that travels with its key, so the original value can go into the result.
    XoValueRef value;
};

// Sorts items in place; scratch needs room for count entries. Both halves can use the same scratch
// because a call has copied its result back before it returns. For 3,1,2 ascending the right half
// 1,2 stays as it is, then the merge takes 1, 2 and finally the leftover 3.
void MergeSortKeyed(Keyed* items, Keyed* scratch, size_t count, bool descending) {
    if (count < 2) return;
    size_t half = count / 2;
    MergeSortKeyed(items, scratch, half, descending);
    MergeSortKeyed(items + half, scratch, count - half, descending);
    size_t left = 0;
    size_t right = half;
    size_t out = 0;
    while (left < half && right < count) {
        bool less = items[left].key < items[right].key;
        // The condition asks whether the right element goes first. Ascending that is when left is
        // not less, descending when it is.
        scratch[out++] = (descending ? less : !less) ? items[right++] : items[left++];
    }
    // One half is used up at this point, so just one of the two copy loops has anything to do.
    while (left < half)
        scratch[out++] = items[left++];
    while (right < count)
        scratch[out++] = items[right++];
    std::copy(scratch, scratch + count, items);
}

// The casts below are unchecked: callers have to make sure first that the list holds nothing but
// numbers, as both callers do.
bool SortNumeric(XoProperListRef& x_target, bool descending) {
    uint32_t count = XoProperListGetLength(x_target);
    std::vector<Keyed> items(count);
    std::vector<Keyed> scratch(count);
    for (uint32_t i = 0; i < count; ++i) {
        XoValueRef element = XoProperListFetchElementAtIndex(x_target, i);
        // The elements are borrowed from the list in the slot, so x_target must not be replaced
        // until the new list has been created.
        items[i] = {XoNumberFetchAsReal(static_cast<XoNumberRef>(element)), element};
    }
    MergeSortKeyed(items.data(), scratch.data(), count, descending);
    // The result is built from the original values and not from the doubles, so an integer element
    // stays an integer.
    std::vector<XoValueRef> values(count);
    for (uint32_t i = 0; i < count; ++i)
        values[i] = items[i].value;
    XoProperListRef result = nullptr;
    if (!XoProperListCreate(values.data(), count, result)) return false;
    XoStandardReplace(x_target, result);
    return true;
}

bool SortOfType(XoProperListRef& x_target, bool descending, XoValueTypeCode code, const char* reason,
                XoProperListStableCompareCallback compare) {
    // The type test comes before any cast in the callbacks or in SortNumeric; on a mismatch the
    // list is left as it was.
    if (!XoProperListIsListOfType(x_target, code)) return XoStandardFail(reason);
    if (code == kXoValueTypeCodeNumber) return SortNumeric(x_target, descending);
    return SortWith(x_target, descending, compare, nullptr);
}

} // namespace

void XoSortExecSortList(XoProperListRef& x_target, bool descending) {
    XoValueTypeCode code = kXoValueTypeCodeNull;
    if (!XoProperListIsHomogeneous(x_target, code)) {
        XoStandardFail("list elements are not all of the same type");
        return;
    }
    // Picks the order from the type that the elements share. nullptr marks a type without a
    // default order, which is refused below.
    XoProperListStableCompareCallback compare = code == kXoValueTypeCodeNumber   ? CompareNumeric
                                                : code == kXoValueTypeCodeString ? CompareText
                                                : code == kXoValueTypeCodeData   ? CompareBinary
                                                                                 : nullptr;
    if (compare == nullptr) {
        XoStandardFail("list type does not have default comparison operator");
        return;
    }
    if (code == kXoValueTypeCodeNumber)
        SortNumeric(x_target, descending);
    else
        SortWith(x_target, descending, compare, nullptr);
}
void XoSortExecSortListText(XoProperListRef& x_target, bool descending) {
    SortOfType(x_target, descending, kXoValueTypeCodeString, "list contains non-string element", CompareText);
}
void XoSortExecSortListBinary(XoProperListRef& x_target, bool descending) {
    SortOfType(x_target, descending, kXoValueTypeCodeData, "list contains non-data element", CompareBinary);
}
void XoSortExecSortListNumeric(XoProperListRef& x_target, bool descending) {
    SortOfType(x_target, descending, kXoValueTypeCodeNumber, "list contains non-numeric element",
               CompareNumeric);
}
void XoSortExecSortListAscending(XoProperListRef& x_target) {
    XoSortExecSortList(x_target, false);
}
void XoSortExecSortListDescending(XoProperListRef& x_target) {
    XoSortExecSortList(x_target, true);
}
void XoSortExecSortListAscendingText(XoProperListRef& x_target) {
    XoSortExecSortListText(x_target, false);
}
void XoSortExecSortListDescendingText(XoProperListRef& x_target) {
    XoSortExecSortListText(x_target, true);
}
void XoSortExecSortListAscendingBinary(XoProperListRef& x_target) {
    XoSortExecSortListBinary(x_target, false);
}
void XoSortExecSortListDescendingBinary(XoProperListRef& x_target) {
    XoSortExecSortListBinary(x_target, true);
}
void XoSortExecSortListAscendingNumeric(XoProperListRef& x_target) {
    XoSortExecSortListNumeric(x_target, false);
}
void XoSortExecSortListDescendingNumeric(XoProperListRef& x_target) {
    XoSortExecSortListNumeric(x_target, true);
}
void XoSortExecSortListAscendingDateTime(XoProperListRef& x_target) {
    SortWith(x_target, false, CompareDateTime, nullptr);
}
void XoSortExecSortListDescendingDateTime(XoProperListRef& x_target) {
    SortWith(x_target, true, CompareDateTime, nullptr);
}
// Sorts ascending by the handler's own sign, so a script gets descending order by turning its
// result round. The handler travels as the context of CompareByHandler.
void XoSortExecSortListUsingHandler(XoProperListRef& x_target, XoHandlerRef handler) {
    SortWith(x_target, false, CompareByHandler, handler);
}

void XoStandardListShimsInstall(XoScriptShim* shims) {
    // Entry order differs from definition order in places: the range pair precedes the index pair,
    // for instance. Treat the order as part of the data and don't sort it to match the code above.
    const XoScriptShim list[] = {
        XoStandardShim<&XoListEvalHeadOf>,
        XoStandardShim<&XoListEvalTailOf>,
        XoStandardShim<&XoListExecPushSingleElementOnto>,
        XoStandardShim<&XoListExecPopElement>,
        XoStandardShim<&XoListEvalNumberOfElementsIn>,
        XoStandardShim<&XoListEvalIsAmongTheElementsOf>,
        XoStandardShim<&XoListEvalContainsElements>,
        XoStandardShim<&XoListEvalBeginsWith>,
        XoStandardShim<&XoListEvalEndsWith>,
        XoStandardShim<&XoListEvalIsEqualTo>,
        XoStandardShim<&XoListEvalIsNotEqualTo>,
        XoStandardShim<&XoListFetchElementOf>,
        XoStandardShim<&XoListStoreElementOf>,
        XoStandardShim<&XoListFetchElementRangeOf>,
        XoStandardShim<&XoListStoreElementRangeOf>,
        XoStandardShim<&XoListFetchIndexOf>,
        XoStandardShim<&XoListStoreIndexOf>,
        XoStandardShim<&XoListStoreBeforeElementOf>,
        XoStandardShim<&XoListStoreAfterElementOf>,
        XoStandardShim<&XoListSpliceIntoElementRangeOf>,
        XoStandardShim<&XoListSpliceIntoElementOf>,
        XoStandardShim<&XoListSpliceBeforeElementOf>,
        XoStandardShim<&XoListSpliceAfterElementOf>,
        XoStandardShim<&XoListSpliceBefore>,
        XoStandardShim<&XoListSpliceAfter>,
        XoStandardShim<&XoListEvalEmpty>,
        XoStandardShim<&XoListRepeatForEachElement>,
        XoStandardShim<&XoListFetchFirstElementOf>,
        XoStandardShim<&XoListStoreFirstElementOf>,
        XoStandardShim<&XoListFetchLastElementOf>,
        XoStandardShim<&XoListStoreLastElementOf>,
        XoStandardShim<&XoListExecDeleteElementOf>,
        XoStandardShim<&XoListExecDeleteElementRangeOf>,
        XoStandardShim<&XoListExecDeleteFirstElementOf>,
        XoStandardShim<&XoListExecDeleteLastElementOf>,
        XoStandardShim<&XoListEvalIndexOfElement>,
        XoStandardShim<&XoListEvalIndexOfElementAfter>,
        XoStandardShim<&XoListEvalIndexOfElementBefore>,
        XoStandardShim<&XoListEvalOffsetOfList>,
        XoStandardShim<&XoListEvalOffsetOfListAfter>,
        XoStandardShim<&XoListEvalOffsetOfListBefore>,
        XoStandardShim<&XoListEvalConcatenate>,
        XoStandardShim<&XoListExecReverseElementsOf>,
    };
    XoStandardShimsCopy(shims, 662, list);
    const XoScriptShim array[] = {
        XoStandardShim<&XoArrayEvalKeysOf>,
        XoStandardShim<&XoArrayEvalElementsOf>,
        XoStandardShim<&XoArrayEvalIsAmongTheKeysOfCaseless>,
        XoStandardShim<&XoArrayEvalIsAmongTheElementsOf>,
        XoStandardShim<&XoArrayEvalNumberOfElementsIn>,
        XoStandardShim<&XoArrayFetchElementOfCaseless>,
        XoStandardShim<&XoArrayStoreElementOfCaseless>,
        XoStandardShim<&XoArrayEvalEmpty>,
        XoStandardShim<&XoArrayRepeatForEachElement>,
        XoStandardShim<&XoArrayRepeatForEachKey>,
        XoStandardShim<&XoArrayDeleteElementOfCaseless>,
    };
    XoStandardShimsCopy(shims, 520, array);
    // Holds the direction-specific forms; the handlers that take a descending flag are reached
    // through these.
    const XoScriptShim sort[] = {
        XoStandardShim<&XoSortExecSortListAscending>,
        XoStandardShim<&XoSortExecSortListDescending>,
        XoStandardShim<&XoSortExecSortListAscendingText>,
        XoStandardShim<&XoSortExecSortListAscendingBinary>,
        XoStandardShim<&XoSortExecSortListAscendingNumeric>,
        XoStandardShim<&XoSortExecSortListAscendingDateTime>,
        XoStandardShim<&XoSortExecSortListDescendingText>,
        XoStandardShim<&XoSortExecSortListDescendingBinary>,
        XoStandardShim<&XoSortExecSortListDescendingNumeric>,
        XoStandardShim<&XoSortExecSortListDescendingDateTime>,
        XoStandardShim<&XoSortExecSortListUsingHandler>,
    };
    XoStandardShimsCopy(shims, 763, sort);
}
