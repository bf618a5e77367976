// Numbers: a signed 32-bit integer or a double, and which of the two it is. Creation, the
// fetch rules between the two forms, comparison and parsing from text.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdint>

// The integers 0, 1 and -1, made at start-up (null after shutdown).
extern XoNumberRef kXoZero;
extern XoNumberRef kXoOne;
extern XoNumberRef kXoMinusOne;

bool XoNumberCreateWithInteger(int32_t value, XoNumberRef& r_number);
// An integer up to 2147483647, a real holding the value above.
bool XoNumberCreateWithUnsignedInteger(uint32_t value, XoNumberRef& r_number);
bool XoNumberCreateWithReal(double value, XoNumberRef& r_number);

// Makes a number that only its one holder references the real that XoNumberCreateWithReal
// would make, in place; false, with the number unchanged, when it is referenced more than once
// or interned (a shared number never changes).
bool XoNumberSetRealIfUnshared(XoNumberRef number, double value);

bool XoNumberIsInteger(XoNumberRef number);
bool XoNumberIsReal(XoNumberRef number);

// A real rounds half away from zero; reals beyond the 32-bit range clamp to its ends and a
// not-a-number gives 0.
int32_t XoNumberFetchAsInteger(XoNumberRef number);
// Negative values give 0; a real rounds half up; beyond the range clamps to 4294967295.
uint32_t XoNumberFetchAsUnsignedInteger(XoNumberRef number);
double XoNumberFetchAsReal(XoNumberRef number);
// The integer, or a real without a fractional part inside the 32-bit range; false, without
// a pending error, otherwise.
bool XoNumberStrictFetchAsIndex(XoNumberRef number, int32_t& r_index);

// Negative, 0 or positive. Not-a-number is equal only to not-a-number and orders after
// every other number, so the order is total and agrees with the hash.
int32_t XoNumberCompareTo(XoNumberRef a, XoNumberRef b);

// Parsing. Malformed text fails without a pending error.
bool XoNumberParse(XoStringRef string, XoNumberRef& r_number);
bool XoNumberParseInteger(XoStringRef string, XoNumberRef& r_number);
// Exactly the range: the offset clamps to the length, the length to what remains.
bool XoNumberParseOffset(XoStringRef string, uint32_t offset, uint32_t length, XoNumberRef& r_number);
// The longest number that starts at the offset; r_used is the number of characters it took.
bool XoNumberParseOffsetPartial(XoStringRef string, uint32_t offset, uint32_t& r_used, XoNumberRef& r_number);
bool XoNumberParseUnicodeChars(const XoUnichar* units, uint32_t count, XoNumberRef& r_number);
