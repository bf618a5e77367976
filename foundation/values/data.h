// Byte data: counted strings of bytes. Immutable data values are shared; a mutable data value
// grows in place with spare capacity, and a mutable copy shares its source's bytes until its
// first change.
//
// Ranges are (start, count), both clamped: start to the length, start + count (saturating) to
// the length. Fetch and Get results are lent, not retained.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The most bytes a data value may hold, the same as the units of the longest string, so that
// any data value's bytes can become a string's characters: an operation whose result would be
// longer fails with the out-of-memory error before it allocates.
inline constexpr uint32_t kXoDataMaxLength = 0x7FFFFFFEu;

// The empty immutable data value; creating empty immutable data gives it, retained.
extern XoDataRef kXoEmptyData;

// Creation and copying.
bool XoDataCreateWithBytes(const uint8_t* bytes, uint32_t count, XoDataRef& r_data);
// Takes over `bytes` (allocated with the memory primitives) on success.
bool XoDataCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, XoDataRef& r_data);
// first's bytes followed by second's.
bool XoDataCreateWithData(XoDataRef& r_data, XoDataRef first, XoDataRef second);
// The string's native characters as bytes (characters without a native form become "?").
bool XoDataConvertStringToData(XoStringRef string, XoDataRef& r_data);
// A mutable data value of `count` bytes whose contents the caller then writes
// (XoDataGetBytePtr).
bool XoDataCreateMutable(uint32_t count, XoDataRef& r_data);
bool XoDataCopy(XoDataRef data, XoDataRef& r_copy);
bool XoDataCopyAndRelease(XoDataRef data, XoDataRef& r_copy);
bool XoDataMutableCopy(XoDataRef data, XoDataRef& r_copy);
bool XoDataMutableCopyAndRelease(XoDataRef data, XoDataRef& r_copy);
// A one-byte range gives the shared single-byte value of that byte.
bool XoDataCopyRange(XoDataRef data, uint32_t start, uint32_t count, XoDataRef& r_data);
bool XoDataCopyRangeAndRelease(XoDataRef data, uint32_t start, uint32_t count, XoDataRef& r_data);

// Reading (a mutable copy that still shares its source reads the source).
bool XoDataIsMutable(XoDataRef data);
bool XoDataIsEmpty(XoDataRef data);
uint32_t XoDataGetLength(XoDataRef data);
// The bytes, valid until the next change. Writing through the address is allowed only on a
// value of XoDataCreateMutable that has not been copied yet.
uint8_t* XoDataGetBytePtr(XoDataRef data);
// Fails with a pending error for an index at or beyond the length.
bool XoDataGetByteAtIndex(XoDataRef data, uint32_t index, uint8_t& r_byte);
bool XoDataIsEqualTo(XoDataRef a, XoDataRef b);
// At the first differing byte -1 or 1 (unsigned byte order); when one is a prefix of the other,
// a's length - b's length (saturated to 32 bits); 0 when equal.
int32_t XoDataCompareTo(XoDataRef a, XoDataRef b);
bool XoDataContains(XoDataRef data, XoDataRef needle);
bool XoDataBeginsWith(XoDataRef data, XoDataRef prefix);
bool XoDataEndsWith(XoDataRef data, XoDataRef suffix);
// The first or last occurrence lying wholly in the range, relative to the range's start; false
// (no pending error) for an empty needle or when there is none.
bool XoDataFirstIndexOf(XoDataRef data, XoDataRef needle, uint32_t start, uint32_t count, uint32_t& r_offset);
bool XoDataLastIndexOf(XoDataRef data, XoDataRef needle, uint32_t start, uint32_t count, uint32_t& r_offset);

// Editing. The value must be mutable (an immutable one fails with a pending error); a value
// that shares its source gets its own bytes first. A failure leaves the value unchanged.
bool XoDataAppend(XoDataRef data, XoDataRef other);
bool XoDataAppendBytes(XoDataRef data, const uint8_t* bytes, uint32_t count);
bool XoDataAppendByte(XoDataRef data, uint8_t byte);
bool XoDataPrepend(XoDataRef data, XoDataRef other);
bool XoDataPrependBytes(XoDataRef data, const uint8_t* bytes, uint32_t count);
bool XoDataPrependByte(XoDataRef data, uint8_t byte);
// `at` must not exceed the length (a pending error otherwise).
bool XoDataInsert(XoDataRef data, uint32_t at, XoDataRef other);
bool XoDataInsertBytes(XoDataRef data, uint32_t at, const uint8_t* bytes, uint32_t count);
bool XoDataRemove(XoDataRef data, uint32_t start, uint32_t count);
bool XoDataReplace(XoDataRef data, uint32_t start, uint32_t count, XoDataRef other);
bool XoDataReplaceBytes(XoDataRef data, uint32_t start, uint32_t count, const uint8_t* bytes,
                        uint32_t byte_count);
bool XoDataReverse(XoDataRef data);
// Appends `count` copies of `byte`.
bool XoDataPad(XoDataRef data, uint8_t byte, uint32_t count);
