// Searching strings under the comparison options: index searches, finding with the matched
// length, counting, dividing, splitting, delimited chunks, find-and-replace and wildcard
// matching. Two native texts are searched byte by byte; as soon as UTF-16 text takes part the
// code points go through text filters.
//
// Indexes are code units counted from the start of the string. Ranges are clamped to the
// string; matches never overlap. Searches that find nothing answer false with no error
// pending; out-parameters are written only on success.
#pragma once

#include "foundation/text/string.h"

#include <cstdint>

// Whether the needle occurs (an empty needle never does).
bool XoStringContains(XoStringRef string, XoStringRef needle, XoStringOptions options);
bool XoStringSubstringContains(XoStringRef string, XoRange range, XoStringRef needle,
                               XoStringOptions options);

// The first occurrence at or after the offset, or inside the range.
bool XoStringFirstIndexOf(XoStringRef string, XoStringRef needle, uint32_t offset, XoStringOptions options,
                          uint32_t& r_index);
bool XoStringFirstIndexOfStringInRange(XoStringRef string, XoStringRef needle, XoRange range,
                                       XoStringOptions options, uint32_t& r_index);
// The last occurrence lying wholly before the offset, or wholly inside the range.
bool XoStringLastIndexOf(XoStringRef string, XoStringRef needle, uint32_t offset, XoStringOptions options,
                         uint32_t& r_index);
bool XoStringLastIndexOfStringInRange(XoStringRef string, XoStringRef needle, XoRange range,
                                      XoStringOptions options, uint32_t& r_index);

// One code point. In native text a code point without a native form never occurs.
bool XoStringFirstIndexOfChar(XoStringRef string, XoCodepoint codepoint, uint32_t offset,
                              XoStringOptions options, uint32_t& r_index);
bool XoStringFirstIndexOfCharInRange(XoStringRef string, XoCodepoint codepoint, XoRange range,
                                     XoStringOptions options, uint32_t& r_index);
bool XoStringLastIndexOfChar(XoStringRef string, XoCodepoint codepoint, uint32_t offset,
                             XoStringOptions options, uint32_t& r_index);

// The first occurrence inside the range, tried at every code unit: its offset and the number
// of the string's units it covers (which may differ from the needle's length under
// normalisation).
bool XoStringFind(XoStringRef string, XoRange range, XoStringRef needle, XoStringOptions options,
                  XoRange& r_found);
uint32_t XoStringCount(XoStringRef string, XoRange range, XoStringRef needle, XoStringOptions options);
uint32_t XoStringCountChar(XoStringRef string, XoRange range, XoCodepoint codepoint, XoStringOptions options);

// Head: the text before the first occurrence; tail: the text after it. Without one, head is
// the string and tail empty.
bool XoStringDivideAtChar(XoStringRef string, XoCodepoint codepoint, XoStringOptions options,
                          XoStringRef& r_head, XoStringRef& r_tail);
// Head: units [0, index); tail: the units after the index (the unit at the index is dropped).
bool XoStringDivideAtIndex(XoStringRef string, uint32_t index, XoStringRef& r_head, XoStringRef& r_tail);

// The ranges of the pieces between delimiter characters, in a new array the caller frees with
// XoMemoryDeleteArray. A delimiter as the last character adds no empty piece; an empty string
// gives one empty range.
bool XoStringBreakIntoChunks(XoStringRef string, char delimiter, XoStringOptions options, XoRange*& r_ranges,
                             uint32_t& r_count);

// An immutable array of the elements between element delimiters: under the keys 1, 2, 3 ...
// or, with a key delimiter, under the text before the first key delimiter of each element
// (matched case-sensitively) with the text after it as value. A delimiter at the end adds no
// empty element; an empty string gives kXoEmptyArray.
bool XoStringSplit(XoStringRef string, XoStringRef delimiter, XoStringRef key_delimiter,
                   XoStringOptions options, XoArrayRef& r_array);
// The same elements as an immutable proper list of strings; an empty delimiter gives the whole
// string as one element.
bool XoStringSplitByDelimiter(XoStringRef string, XoStringRef delimiter, XoStringOptions options,
                              XoProperListRef& r_list);

// Which delimited chunk of the range holds the first occurrence of the needle after the first
// `skip` chunks: its 0-based number, the occurrence, and the delimiters before and after it
// (the skip-th delimiter, or an empty range at the range start, when none lies between the
// skipped chunks and the occurrence; an empty range at the range end when none follows).
// False when the needle is null, empty or not found there.
bool XoStringDelimitedOffset(XoStringRef string, XoRange range, XoStringRef needle, XoStringRef delimiter,
                             uint32_t skip, XoStringOptions options, uint32_t& r_offset, XoRange* r_found,
                             XoRange* r_before, XoRange* r_after);
// The region of the delimited chunks first + 1 to first + count of the range. Always true.
bool XoStringForwardDelimitedRegion(XoStringRef string, XoRange range, XoStringRef delimiter, uint32_t first,
                                    uint32_t count, XoStringOptions options, XoRange& r_region);

// Replaces every non-overlapping occurrence, left to right, in a mutable string.
bool XoStringFindAndReplace(XoStringRef string, XoStringRef pattern, XoStringRef replacement,
                            XoStringOptions options);
bool XoStringFindAndReplaceChar(XoStringRef string, XoCodepoint codepoint, XoCodepoint replacement,
                                XoStringOptions options);

// Whether the text of the range matches the pattern: "*" any run, "?" one code point, "[...]"
// a set ("[!...]" its complement, "a-z" ranges, "]" first is a member), U+0000 a U+0000 of the
// text that ends the match there; everything else itself under the options. False with the
// out-of-memory error pending when the text cannot be buffered.
bool XoStringWildcardMatch(XoStringRef string, XoRange range, XoStringRef pattern, XoStringOptions options);
