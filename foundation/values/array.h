// Arrays: hash tables from names to values. Every keyed call chooses its key match: case
// sensitive means the slot's key is the given name itself, otherwise the two names have the
// same caseless key. Fetch results are lent; changes need a mutable array. Mutable copies
// share their source until their first change.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>
#include <span>

// The most arrays (and lists) that every byte form of an array nests inside each other: the
// stack files' stored values and arrays, encoded arrays and pickles refuse deeper nesting, on
// writing as on reading. In memory, nesting has no limit.
inline constexpr uint32_t kXoArrayNestingLimit = 64;

// The empty immutable array, made at start-up (null after shutdown).
extern XoArrayRef kXoEmptyArray;

// An immutable array of the pairs in order (a later duplicate key replaces the earlier
// value); no pairs give kXoEmptyArray.
bool XoArrayCreate(bool case_sensitive, const XoNameRef* keys, const XoValueRef* values, uint32_t count,
                   XoArrayRef& r_array);
bool XoArrayCreateMutable(XoArrayRef& r_array);
// Room in a mutable array for `count` entries in all, so that storing up to that many grows it
// no further.
bool XoArrayReserve(XoArrayRef array, uint32_t count);
// A new mutable array with room for `count` entries, as XoArrayCreateMutable then XoArrayReserve
// (the same capacity, so the same order of its keys); a small one is made in one allocation.
bool XoArrayCreateMutableWithRoom(uint32_t count, XoArrayRef& r_array);

bool XoArrayCopy(XoArrayRef array, XoArrayRef& r_copy);
bool XoArrayCopyAndRelease(XoArrayRef array, XoArrayRef& r_copy);
// As XoArrayCopyAndRelease, for an array that holds only immutable values (its maker stored no
// other): they are kept as they are instead of each being copied.
bool XoArrayCopyWithImmutableValuesAndRelease(XoArrayRef array, XoArrayRef& r_copy);
bool XoArrayMutableCopy(XoArrayRef array, XoArrayRef& r_copy);
bool XoArrayMutableCopyAndRelease(XoArrayRef array, XoArrayRef& r_copy);

bool XoArrayIsMutable(XoArrayRef array);
uint32_t XoArrayGetCount(XoArrayRef array);
bool XoArrayIsEmpty(XoArrayRef array);
// The number of slots (of the shared source for a mutable copy not yet changed); for tests
// and diagnostics.
uint32_t XoArrayGetCapacity(XoArrayRef array);

// Fetch of an absent key fails without a pending error; removing an absent key succeeds.
bool XoArrayFetchValue(XoArrayRef array, bool case_sensitive, XoNameRef key, XoValueRef& r_value);
bool XoArrayStoreValue(XoArrayRef array, bool case_sensitive, XoNameRef key, XoValueRef value);
bool XoArrayRemoveValue(XoArrayRef array, bool case_sensitive, XoNameRef key);
// Fetch by the key's text as native characters: the entry that the name of that text would
// find, without finding or making the name.
bool XoArrayFetchValueWithNativeChars(XoArrayRef array, bool case_sensitive, const char* chars,
                                      uint32_t count, XoValueRef& r_value);
// Store under the key of the native text: the entry that the name of that text would find
// takes the value, and only a new entry makes (or finds) the name.
bool XoArrayStoreValueWithNativeChars(XoArrayRef array, bool case_sensitive, const char* chars,
                                      uint32_t count, XoValueRef value);
// The same for a caller that keeps the key's text with its hash (the caseless hash of the
// text, as the text's name has it), made once by XoArrayTextKeyOf.
struct XoArrayTextKey {
    const char* chars;
    uint32_t count;
    uint32_t hash;
};
XoArrayTextKey XoArrayTextKeyOf(const char* chars, uint32_t count);
bool XoArrayFetchValueWithTextKey(XoArrayRef array, bool case_sensitive, const XoArrayTextKey& key,
                                  XoValueRef& r_value);
bool XoArrayStoreValueWithTextKey(XoArrayRef array, bool case_sensitive, const XoArrayTextKey& key,
                                  XoValueRef value);
// Readies the caches for a lookup of the key (the array's index slot and the name table's
// bucket of its hash), so that their memory is fetched while the caller does other work.
void XoArrayPrefetchForTextKey(XoArrayRef array, const XoArrayTextKey& key);

// A remembered place of a key's entry, for a caller that reaches the same key again and again
// (a script's property reference): the number of the entry the last call found, 0 for none. It
// is only a hint: every use checks that the entry still holds the key (a key's entry is unique
// when matched exactly, and caselessly while no two keys of the array share a caseless group),
// so an array that changed since (a key added or removed, the array resized, copied, shared or
// split from its copy) costs one ordinary lookup, which renews the hint. Any array can be asked
// with any hint.
using XoArrayEntryHint = uint32_t;
bool XoArrayFetchValueWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key, XoArrayEntryHint& x_hint,
                               XoValueRef& r_value);
bool XoArrayStoreValueWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key, XoArrayEntryHint& x_hint,
                               XoValueRef value);
// Gives the key's number the real in place, as storing XoNumberCreateWithReal's number would,
// when that number is held by the entry alone in a mutable array that holds its own entries:
// a counter kept in an array then makes no new number. False, with nothing changed and no
// error, when the key is absent, its value is not such a number, or the array is immutable or
// reads through to another.
bool XoArraySetRealInPlaceWithHint(XoArrayRef array, bool case_sensitive, XoNameRef key,
                                   XoArrayEntryHint& x_hint, double real);

// Keyed by the name of the index's decimal text, matched exactly.
bool XoArrayFetchValueAtIndex(XoArrayRef array, int32_t index, XoValueRef& r_value);
bool XoArrayStoreValueAtIndex(XoArrayRef array, int32_t index, XoValueRef value);
bool XoArrayRemoveValueAtIndex(XoArrayRef array, int32_t index);

// Paths through nested arrays (at least one key). A path store makes every array on the
// path a mutable array held by its parent's slot, building the missing ones; a path remove
// that meets a missing key or a value that is not an array succeeds without a change.
bool XoArrayFetchValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys, uint32_t key_count,
                             XoValueRef& r_value);
bool XoArrayStoreValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys, uint32_t key_count,
                             XoValueRef value);
bool XoArrayRemoveValueOnPath(XoArrayRef array, bool case_sensitive, const XoNameRef* keys,
                              uint32_t key_count);
bool XoArrayFetchValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path,
                             XoValueRef& r_value);
bool XoArrayStoreValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path,
                             XoValueRef value);
bool XoArrayRemoveValueOnPath(XoArrayRef array, bool case_sensitive, std::span<const XoNameRef> path);

// Visits every entry in slot order; stops and returns false at the first callback that does.
using XoArrayApplyCallback = bool (*)(void* context, XoArrayRef array, XoNameRef key, XoValueRef value);
bool XoArrayApply(XoArrayRef array, XoArrayApplyCallback callback, void* context);
// The first entry at or after x_position (start with 0), which moves past it; false when
// none is left.
bool XoArrayIterate(XoArrayRef array, uintptr_t& x_position, XoNameRef& r_key, XoValueRef& r_value);
// The same in the order the entries lie in the array's memory (the order they were added,
// unless a removed entry's place was taken again), for a visit of every entry that needs no
// particular order: the entries are read one after another.
bool XoArrayIterateByEntry(XoArrayRef array, uintptr_t& x_position, XoNameRef& r_key, XoValueRef& r_value);

// The values in index order when the keys are exactly the index names 1 to count; otherwise
// true with r_list set to null.
bool XoArrayConvertToProperList(XoArrayRef array, XoProperListRef& r_list);
