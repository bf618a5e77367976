// Index mapping between code units, in which strings are stored, and the units scripts count
// in: code points, characters (grapheme clusters), true words and sentences; and the grapheme
// boundary walks the character chunks rest on.
//
// Ranges in and out are {offset, length}; results are clamped to the string.
#pragma once

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"

#include <cstdint>

// Text units of XoStringMapIndices and XoStringUnmapIndices; any other value counts grapheme
// clusters.
enum XoStringUnit : uint32_t {
    kXoStringUnitCodeUnit = 0,
    kXoStringUnitCodepoint = 1,
    kXoStringUnitGrapheme = 2,
};

// A range in the unit to code units, and a code-unit range to the unit. Always true.
bool XoStringMapIndices(XoStringRef string, uint32_t unit, XoRange range, XoRange& r_range);
bool XoStringUnmapIndices(XoStringRef string, uint32_t unit, XoRange range, XoRange& r_range);

bool XoStringMapCodepointIndices(XoStringRef string, XoRange range, XoRange& r_range);
bool XoStringUnmapCodepointIndices(XoStringRef string, XoRange range, XoRange& r_range);
// A cluster that straddles the start of the code-unit range counts both before and in it.
bool XoStringMapGraphemeIndices(XoStringRef string, XoRange range, XoRange& r_range);
bool XoStringUnmapGraphemeIndices(XoStringRef string, XoRange range, XoRange& r_range);

// True words are the segments of the locale's word break iterator that hold a letter or a
// digit; sentences are the segments of its sentence break iterator (a null locale is the
// basic locale). False when the locale cannot make the iterator (an error is pending only when
// memory ran out), and, with no error pending, for the unmapping forms when the range ends
// beyond the text.
bool XoStringMapTrueWordIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range);
bool XoStringUnmapTrueWordIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range);
bool XoStringMapSentenceIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range);
bool XoStringUnmapSentenceIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range);

// The next grapheme-cluster boundary after the index, or -1 when that would be the end.
int32_t XoStringGetNextGraphemeBoundary(XoStringRef string, uint32_t index);
// The previous grapheme-cluster boundary before the index, or -1 when that would be 0.
int32_t XoStringGetPreviousGraphemeBoundary(XoStringRef string, uint32_t index);
// True at 0, at and after the end, and where the boundary rule separates the code point that
// ends at the index from the one that starts there; false inside a surrogate pair.
bool XoStringIsGraphemeClusterBoundary(XoStringRef string, uint32_t index);

// Alphabetic code points and decimal digits.
bool XoStringCodepointIsWordPart(XoCodepoint codepoint);

// The length the byte chunks count: the data's length, or with a range the part of the range
// that lies within the data.
uint32_t XoDataGetLengthInRange(XoDataRef data, const XoRange* range);
