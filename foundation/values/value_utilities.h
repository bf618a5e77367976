// Engine value utilities: emptiness and kind tests, the string form of a value, strict parsing
// of whole strings, array tests and measures, list-builder appends, and the engine's
// conversions of text and bytes to integers, reals and booleans.
//
// The conversions and parses fail without a pending error when the text does not convert
// (only running out of memory leaves one); outputs are written only on success.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstdint>
#include <span>
#include <string_view>

// True for kXoNull, kXoEmptyName, an empty array, string or data and a list builder to which
// nothing was appended; false for every other value (numbers, booleans, proper lists and sets
// included).
bool XoValueIsEmpty(XoValueRef value);
bool XoValueIsArray(XoValueRef value);

// The string form of a value: empty for null and arrays, "true" or "false", a number's text
// under the default number format (3.5 gives "3.5", 3.0 gives "3"), a name's string, an
// immutable copy of a string, and data's bytes as native text. Values of the other kinds have no
// string form: they fail with a pending error.
bool XoValueConvertToString(XoValueRef value, XoStringRef& r_string);

bool XoStringCreateWithCountedChars(std::string_view chars, XoStringRef& r_string);
bool XoStringIsEqualToCountedChars(XoStringRef string, std::string_view chars, XoStringOptions options);

// A decimal integer over the whole text: leading blanks and a sign allowed, values beyond the
// 32-bit range give the nearest limit. Text without a native form fails.
bool XoStringParseIntegerStrict(XoStringRef string, int32_t& r_value);
// The C library's text-to-double conversion in the "C" locale over the whole text.
bool XoStringParseRealStrict(XoStringRef string, double& r_value);

std::span<const uint8_t> XoDataGetSpan(XoDataRef data);

// The engine's key rule: a key is an integer key when its text is a decimal integer in the 32-bit
// range with an optional "-" and no leading zero ("0" itself is one). The value is cached on the
// key's string.
bool XoNameGetArrayIndex(XoNameRef name, int32_t& r_index);

// The keys are exactly the integer keys 1 to count (an empty array is no sequence).
bool XoArrayIsSequence(XoArrayRef array);
// The keys are integer keys forming one run of consecutive integers; r_start is the smallest.
bool XoArrayGetSequenceStart(XoArrayRef array, int32_t& r_start);
// Every value appended to a list builder with the delimiter, in slot order.
bool XoArrayCombineValues(XoArrayRef array, char delimiter, XoStringRef& r_string);
// The bytes one entry takes in the stack-file array form: the key's length plus 14 for true,
// 15 for false, 14 for a number, the length + 10 for a name, string or data, the nested entries
// + 11 for an array and 6 for any other kind.
uint32_t XoArrayMeasureEntrySize(XoNameRef key, XoValueRef value);
// The bytes the array takes in the stack-file array form: its entries plus 5. With
// `nested_only`, only entries holding arrays count, and none at all gives 0.
uint32_t XoArrayMeasureSavedSize(XoArrayRef array, bool nested_only);
bool XoArrayHasNestedArrays(XoArrayRef array);

// Appends to a list builder as one element each: a zero-terminated text (null counts as
// empty), counted chars, and the "%d" and "%u" texts of integers.
bool XoListAppendCString(XoListRef list, const char* text);
bool XoListAppendCountedChars(XoListRef list, std::string_view chars);
bool XoListAppendInteger(XoListRef list, int32_t value);
bool XoListAppendUnsignedInteger(XoListRef list, uint32_t value);

// The engine's conversions. The integer syntax: blanks, a sign, "0x" hexadecimal (wrapping
// modulo 2^32), octal after a leading "0" only when asked, decimal overflow beyond 2147483647
// failing, and a fraction of zeros allowed. The whole text must convert (trailing blanks
// allowed), and text without a native form fails.
bool XoTypeConvertStringToLongInteger(XoStringRef string, int32_t& r_value);
// The integer syntax, else a real by the C library's conversion in the "C" locale.
bool XoTypeConvertStringToReal(XoStringRef string, double& r_value, bool convert_octals);
// The same over the bytes taken as native characters.
bool XoTypeConvertDataToReal(XoDataRef data, double& r_value, bool convert_octals);
// "true" or "false", compared normalised and caseless; any other text fails.
bool XoTypeConvertStringToBool(XoStringRef string, bool& r_value);
