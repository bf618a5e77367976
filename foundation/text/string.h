// Strings: native (Windows-1252 layout) or UTF-16 storage, creation, copies, access,
// comparison under the four options, hashing and formatting.
#pragma once

#include "foundation/values/value.h"

#include <cstdarg>
#include <cstdint>

// {offset, length} in code units, clamped to the string; a length of 0xFFFFFFFF reaches the end.
struct XoRange {
    uint32_t offset;
    uint32_t length;
};
inline constexpr uint32_t kXoRangeToEnd = 0xFFFFFFFFu;
// The most code units a string may hold: an operation whose result would be longer fails with
// the out-of-memory error before it allocates.
inline constexpr uint32_t kXoStringMaxLength = 0x7FFFFFFEu;
inline constexpr XoRange XoRangeMake(uint32_t offset, uint32_t length) {
    return {offset, length};
}

// Comparison options taken by every string and name comparison, search and replace.
enum XoStringOptions : uint32_t {
    kXoStringOptionsExact = 0,
    kXoStringOptionsNormalized = 1,
    kXoStringOptionsCaseless = 2,
    kXoStringOptionsNormalizedCaseless = 3,
};

// Flag bits of the string record (low byte of the flags word).
enum XoStringFlags : uint32_t {
    kXoStringFlagIndirect = 0x01,
    kXoStringFlagMutable = 0x02,
    kXoStringFlagUnicode = 0x04,
    kXoStringFlagBasic = 0x08,
    kXoStringFlagFactsKnown = 0x10,
    kXoStringFlagTrivial = 0x20,
    kXoStringFlagNumericCached = 0x40,
    kXoStringFlagCanBeNative = 0x80,
};

extern XoStringRef kXoEmptyString;
extern XoStringRef kXoTrueString;
extern XoStringRef kXoFalseString;
extern XoStringRef kXoMixedString;
extern XoStringRef kXoCommaString;
extern XoStringRef kXoLineEndString;
extern XoStringRef kXoTabString;
extern XoStringRef kXoNulString;

// The native character set and its case tables.
XoCodepoint XoNativeCharToCodepoint(uint8_t native);
// The native byte of a UTF-16 unit; false when it has none.
bool XoUnicharToNativeChar(XoUnichar unit, uint8_t& r_native);
uint8_t XoNativeCharLowercase(uint8_t native);
uint8_t XoNativeCharUppercase(uint8_t native);

// Creation.
bool XoStringCreateWithNativeChars(const char* chars, uint32_t count, XoStringRef& r_string);
bool XoStringCreateWithCString(const char* cstring, XoStringRef& r_string);
bool XoStringCreateWithCStringAndRelease(char* cstring, XoStringRef& r_string);
bool XoStringCreateWithNativeCharsAndRelease(char* buffer, uint32_t count, XoStringRef& r_string);
bool XoStringCreateWithNativeCharBufferAndRelease(char* buffer, uint32_t count, uint32_t buffer_size,
                                                  XoStringRef& r_string);
bool XoStringCreateWithChars(const XoUnichar* units, uint32_t count, XoStringRef& r_string);
bool XoStringCreateWithCharsAndRelease(XoUnichar* units, uint32_t count, XoStringRef& r_string);
bool XoStringCreateUnicodeWithChars(const XoUnichar* units, uint32_t count, XoStringRef& r_string);
bool XoStringCreateWithWString(const XoUnichar* wstring, XoStringRef& r_string);
bool XoStringCreateWithWStringAndRelease(XoUnichar* wstring, XoStringRef& r_string);
// The first byte counts the native characters that follow it.
bool XoStringCreateWithPascalString(const uint8_t* pascal, XoStringRef& r_string);
bool XoStringCreateWithStrings(XoStringRef& r_string, XoStringRef first, XoStringRef second);
bool XoStringCreateWithStringsAndSeparator(XoStringRef& r_string, XoUnichar separator, XoStringRef first,
                                           XoStringRef second);
bool XoStringCreateMutable(uint32_t initial_capacity, XoStringRef& r_string);
// UTF-16 storage, one unit per byte, for matching binary data as text.
bool XoStringCreateWithDataBytes(XoDataRef data, XoStringRef& r_string);

// Copies.
bool XoStringCopy(XoStringRef string, XoStringRef& r_copy);
bool XoStringCopyAndRelease(XoStringRef string, XoStringRef& r_copy);
bool XoStringMutableCopy(XoStringRef string, XoStringRef& r_copy);
bool XoStringMutableCopyAndRelease(XoStringRef string, XoStringRef& r_copy);
bool XoStringCopySubstring(XoStringRef string, XoRange range, XoStringRef& r_copy);
bool XoStringCopySubstringAndRelease(XoStringRef string, XoRange range, XoStringRef& r_copy);
bool XoStringMutableCopySubstring(XoStringRef string, XoRange range, XoStringRef& r_copy);
bool XoStringMutableCopySubstringAndRelease(XoStringRef string, XoRange range, XoStringRef& r_copy);
bool XoStringCopyReversed(XoStringRef string, XoStringRef& r_copy);
bool XoStringNativeCopy(XoStringRef string, XoStringRef& r_copy);
bool XoStringUnicodeCopy(XoStringRef string, XoStringRef& r_copy);

// Queries (an indirect string answers for its target).
uint32_t XoStringGetLength(XoStringRef string);
bool XoStringIsEmpty(XoStringRef string);
bool XoStringIsMutable(XoStringRef string);
bool XoStringIsNative(XoStringRef string);
bool XoStringCanBeNative(XoStringRef string);
bool XoStringIsBasic(XoStringRef string);
bool XoStringIsTrivial(XoStringRef string);
// True only when the text can equal no native text under the options (never under the
// normalising options, where decomposed text may compose to native characters).
bool XoStringCantBeEqualToNative(XoStringRef string, XoStringOptions options);
bool XoStringIsInteger(XoStringRef string);
bool XoStringSetNumericValue(XoStringRef string, double value);
bool XoStringGetNumericValue(XoStringRef string, double& r_value);

// A remembered place in a string's delimited chunks, so that reading chunk after chunk (line i
// of a text for i = 1, 2, ...) walks the text once instead of searching from its start every
// time: after `index` delimiters found from `region_start` in a region ending at `region_end`,
// the text goes on at `offset`, and the last of those delimiters covered `last_length` units.
// `kind` (the caller's chunk kind) and `delimiter` (compared by identity; the string holds a
// reference on it) say what delimits, `options` how it matched. Every change of the text
// drops it (each one first readies the string for the change), and it goes with the string.
struct XoStringChunkPosition {
    uint32_t kind;
    XoStringRef delimiter;
    XoStringOptions options;
    uint32_t region_start;
    uint32_t region_end;
    uint32_t index;
    uint32_t offset;
    uint32_t last_length;
};
// The string's remembered place (an indirect string answers for its target); false when none.
bool XoStringGetChunkPosition(XoStringRef string, XoStringChunkPosition& r_position);
// Remembers the place instead of the last one. Running out of memory only means that nothing
// is remembered: no error.
void XoStringSetChunkPosition(XoStringRef string, const XoStringChunkPosition& position);

// Character access.
XoUnichar XoStringGetCharAtIndex(XoStringRef string, uint32_t index);
XoCodepoint XoStringGetCodepointAtIndex(XoStringRef string, uint32_t index);
char XoStringGetNativeCharAtIndex(XoStringRef string, uint32_t index);
uint32_t XoStringGetChars(XoStringRef string, XoRange range, XoUnichar* buffer);
uint32_t XoStringGetNativeChars(XoStringRef string, XoRange range, char* buffer);
// The UTF-16 units, widening native storage in place (the text does not change); null only
// when memory runs out.
const XoUnichar* XoStringGetCharPtr(XoStringRef string);
// The native characters; null when the storage is UTF-16.
const char* XoStringGetNativeCharPtr(XoStringRef string);
// The native characters of a string whose text is stored native, and their count, read where
// they lie (an indirect string answers with its target's; nothing is copied, converted or made
// direct); null when the storage is UTF-16.
const char* XoStringPeekNativeChars(XoStringRef string, uint32_t& r_length);
// The character of a text stored native that is one ASCII character and remembers no number (a
// formatted number remembers the value its text may round), or -1.
int32_t XoStringOneAsciiCharacter(XoStringRef string);
// Native text for any string. UTF-16 text whose every unit has a native form is converted in
// place; other text keeps its units, and a native rendering (one byte per grapheme cluster of
// its NFC form, "?" where none exists) is made beside it, owned by the string and dropped when
// its text changes. So r_length may differ from XoStringGetLength. Null only when memory runs
// out.
const char* XoStringGetNativeCharPtrAndLength(XoStringRef string, uint32_t& r_length);
const char* XoStringGetCString(XoStringRef string);
// Readies the native form above; false only when memory runs out. It never changes the text:
// afterwards XoStringIsNative is true only when the conversion lost nothing.
bool XoStringNativize(XoStringRef string);

// Surrogates.
XoCodepoint XoStringSurrogatesToCodepoint(XoUnichar high, XoUnichar low);
uint32_t XoStringCodepointToSurrogates(XoCodepoint codepoint, XoUnichar* r_units);
bool XoStringIsValidSurrogatePair(XoStringRef string, uint32_t index);

// Comparison and hashing under the options.
bool XoStringIsEqualTo(XoStringRef string, XoStringRef other, XoStringOptions options);
bool XoStringIsEqualToNativeChars(XoStringRef string, const char* chars, uint32_t count,
                                  XoStringOptions options);
bool XoStringIsEqualToCString(XoStringRef string, const char* cstring, XoStringOptions options);
bool XoStringSubstringIsEqualTo(XoStringRef string, XoRange range, XoStringRef other,
                                XoStringOptions options);
bool XoStringSubstringIsEqualToSubstring(XoStringRef string, XoRange range, XoStringRef other,
                                         XoRange other_range, XoStringOptions options);
bool XoStringSubstringIsEqualToNativeChars(XoStringRef string, XoRange range, const char* chars,
                                           uint32_t count, XoStringOptions options);
bool XoStringSubstringIsEqualToCString(XoStringRef string, XoRange range, const char* cstring,
                                       XoStringOptions options);
int32_t XoStringCompareTo(XoStringRef string, XoStringRef other, XoStringOptions options);
bool XoStringBeginsWith(XoStringRef string, XoStringRef prefix, XoStringOptions options, uint32_t* r_matched);
bool XoStringBeginsWithCString(XoStringRef string, const char* prefix, XoStringOptions options);
bool XoStringEndsWith(XoStringRef string, XoStringRef suffix, XoStringOptions options, uint32_t* r_matched);
bool XoStringEndsWithCString(XoStringRef string, const char* suffix, XoStringOptions options);
bool XoStringSharedPrefix(XoStringRef string, XoRange range, XoStringRef prefix, XoStringOptions options,
                          uint32_t& r_length);
bool XoStringSharedSuffix(XoStringRef string, XoRange range, XoStringRef suffix, XoStringOptions options,
                          uint32_t& r_length);
uint32_t XoStringHash(XoStringRef string, XoStringOptions options);
// The hash XoStringHash gives a native string of these characters.
uint32_t XoStringHashNativeChars(const char* chars, uint32_t count, XoStringOptions options);

// Appending to a mutable string (a native string widens when a unit without a native form
// arrives).
bool XoStringAppend(XoStringRef string, XoStringRef suffix);
bool XoStringAppendSubstring(XoStringRef string, XoStringRef suffix, XoRange range);
bool XoStringAppendChars(XoStringRef string, const XoUnichar* units, uint32_t count);
bool XoStringAppendNativeChars(XoStringRef string, const char* chars, uint32_t count);
bool XoStringAppendChar(XoStringRef string, XoUnichar unit);
bool XoStringAppendNativeChar(XoStringRef string, char native);

// printf with %@ for any value (%*@ takes a pointer to an XoRange first).
bool XoStringFormat(XoStringRef& r_string, const char* format, ...);
bool XoStringFormatV(XoStringRef& r_string, const char* format, va_list arguments);
bool XoStringAppendFormat(XoStringRef string, const char* format, ...);
bool XoStringAppendFormatV(XoStringRef string, const char* format, va_list arguments);
