// Index mapping between code units and code points, grapheme clusters, true words and
// sentences, and the grapheme boundary walks.
#include "foundation/text/string_index.h"
#include "foundation/text/locale.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"

#include <algorithm>

namespace {

// The code-unit mapping: the range clamped to the string.
XoRange Clamped(const XoStringRecord* text, XoRange range) {
    // For a text of 5 units, {3, 10} becomes {3, 2}, and {9, 1} becomes the empty range {5, 0} at
    // the end.
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    return {start, end - start};
}

// True for 8-bit text and for UTF-16 text with the basic flag; the callers then take code-point
// indices and unit indices as the same. The facts are computed on demand, so they must be ensured
// before the flags are read.
bool IsBasic(XoStringRecord* text) {
    XoStringRecordEnsureFacts(text);
    return (text->flags & (kXoStringFlagUnicode | kXoStringFlagBasic)) != kXoStringFlagUnicode;
}

// The same test for text in which every unit is a cluster of its own. Callers that get false may
// read `units`, since native text always answers true.
bool IsTrivial(XoStringRecord* text) {
    XoStringRecordEnsureFacts(text);
    return (text->flags & (kXoStringFlagUnicode | kXoStringFlagTrivial)) != kXoStringFlagUnicode;
}

// Units of the code point that starts at index (a valid pair is two).
uint32_t UnitsAt(const XoStringRecord* text, uint32_t index) {
    // Needs UTF-16 storage and an index below the length. A lone surrogate counts as one unit, so
    // a walk by this step always advances.
    uint32_t units = 0;
    XoUnitsCodepointAt(text->units, text->length, index, units);
    return units;
}

// The code point that ends at index (> 0) of UTF-16 text, joining a valid pair.
XoCodepoint CodepointBefore(const XoStringRecord* text, uint32_t index, uint32_t& r_units) {
    // Reading backwards, a low surrogate is joined only when a high one stands before it; a lone
    // surrogate is returned as it is, with one unit.
    XoUnichar unit = text->units[index - 1];
    if (XoIsLowSurrogate(unit) && index >= 2 && XoIsHighSurrogate(text->units[index - 2])) {
        r_units = 2;
        return XoStringSurrogatesToCodepoint(text->units[index - 2], unit);
    }
    r_units = 1;
    return unit;
}

// Cluster steps from p towards q: one at p, and one more for every boundary below q and the
// length.
uint32_t ClusterSteps(XoStringRef string, uint32_t p, uint32_t q) {
    // For "e", U+0301, "x" from 0 to 3 the count is 2: one at 0 and one for the boundary at 2. The
    // end at 3 is not reported by the boundary walk and adds nothing.
    if (p >= q) return 0;
    uint32_t steps = 1;
    for (int32_t b = XoStringGetNextGraphemeBoundary(string, p); b >= 0 && uint32_t(b) < q;
         b = XoStringGetNextGraphemeBoundary(string, uint32_t(b)))
        ++steps;
    return steps;
}

// A break iterator of the kind over the string's text (a null locale is the basic locale);
// null when the locale cannot make one or give it the text.
XoBreakIteratorRef IteratorOver(XoStringRef string, XoLocaleRef locale, XoBreakIteratorKind kind) {
    // On success the caller owns the iterator and must release it on every path.
    XoBreakIteratorRef handle = nullptr;
    if (!XoLocaleCreateBreakIterator(locale != nullptr ? locale : kXoBasicLocale, kind, handle))
        return nullptr;
    if (!XoBreakIteratorSetText(handle, string)) {
        XoBreakIteratorRelease(handle);
        return nullptr;
    }
    return handle;
}

// The clamped end of a range given in code units of the whole text, or false when the range
// ends beyond the text (a length of kXoRangeToEnd reaches the end).
bool RangeEndWithin(XoRange range, uint32_t length, uint32_t& r_end) {
    // The sum is made in 64 bits so that a large offset plus length cannot wrap to a small end.
    // With kXoRangeToEnd, an offset of 7 in a text of 5 gives an end of 7 and is refused too.
    uint64_t end = range.length == kXoRangeToEnd ? std::max(range.offset, length)
                                                 : uint64_t(range.offset) + range.length;
    if (end > length) return false;
    r_end = uint32_t(end);
    return true;
}

// One letter or digit is enough. An empty segment, or one of spaces or punctuation alone, is no
// true word.
bool SegmentHasWordPart(XoStringRef string, uint32_t start, uint32_t end) {
    for (uint32_t i = start; i < end; ++i)
        if (XoStringCodepointIsWordPart(XoStringGetCodepointAtIndex(string, i))) return true;
    return false;
}

// ICU steps boundaries by a signed count: no text has more boundaries than units plus one.
int32_t StepCount(uint32_t count, uint32_t length) {
    // Without the cap a count of 0xFFFFFFFF would become -1 and step backwards. A text of 5 units
    // caps it at 6, still enough to run off the end.
    return int32_t(std::min<uint64_t>(count, uint64_t(length) + 1));
}

} // namespace

// --- mapping by unit -----------------------------------------------------------------------

bool XoStringMapIndices(XoStringRef string, uint32_t unit, XoRange range, XoRange& r_range) {
    if (unit == kXoStringUnitCodeUnit) {
        // Resolved first, because the text of an indirect string lies in its target's record.
        r_range = Clamped(XoStringRecordResolve(string), range);
        return true;
    }
    if (unit == kXoStringUnitCodepoint) return XoStringMapCodepointIndices(string, range, r_range);
    return XoStringMapGraphemeIndices(string, range, r_range);
}

bool XoStringUnmapIndices(XoStringRef string, uint32_t unit, XoRange range, XoRange& r_range) {
    if (unit == kXoStringUnitCodeUnit) {
        r_range = Clamped(XoStringRecordResolve(string), range);
        return true;
    }
    if (unit == kXoStringUnitCodepoint) return XoStringUnmapCodepointIndices(string, range, r_range);
    return XoStringUnmapGraphemeIndices(string, range, r_range);
}

// --- code points ---------------------------------------------------------------------------

bool XoStringMapCodepointIndices(XoStringRef string, XoRange range, XoRange& r_range) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (IsBasic(text)) {
        r_range = Clamped(text, range);
        return true;
    }
    uint32_t start = 0;
    // Counts code points from the start of the text, so the cost grows with the offset. For "a", a
    // surrogate pair and "b", the range {1, 1} gives start 1 and end 3, hence {1, 2}. Both loops
    // stop at the length, which clamps oversized ranges.
    for (uint32_t n = 0; n < range.offset && start < text->length; ++n)
        start += UnitsAt(text, start);
    uint32_t end = start;
    for (uint32_t n = 0; n < range.length && end < text->length; ++n)
        end += UnitsAt(text, end);
    r_range = {start, end - start};
    return true;
}

// A range that ends beyond the text is clamped, as the code-unit mapping of basic text is.
bool XoStringUnmapCodepointIndices(XoStringRef string, XoRange range, XoRange& r_range) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (IsBasic(text)) {
        r_range = Clamped(text, range);
        return true;
    }
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    uint32_t before = 0, inside = 0;
    // A code point belongs to the side on which it starts. In "a", a surrogate pair, "b", the unit
    // range {2, 2} cuts into the pair: the pair starts at 1 and counts before, "b" counts inside,
    // and the result is {2, 1}.
    for (uint32_t i = 0; i < end; i += UnitsAt(text, i))
        ++(i < start ? before : inside);
    r_range = {before, inside};
    return true;
}

// --- grapheme clusters ---------------------------------------------------------------------

bool XoStringMapGraphemeIndices(XoStringRef string, XoRange range, XoRange& r_range) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (IsTrivial(text)) {
        r_range = Clamped(text, range);
        return true;
    }
    uint32_t length = text->length;
    uint32_t start = 0;
    for (uint32_t n = 0; n < range.offset; ++n) {
        int32_t next = XoStringGetNextGraphemeBoundary(string, start);
        // No boundary before the end means that the offset lies at or past the number of clusters,
        // so the result is empty at the end.
        if (next < 0) {
            r_range = {length, 0};
            return true;
        }
        start = uint32_t(next);
    }
    uint32_t end = start;
    for (uint32_t n = 0; n < range.length && end < length; ++n) {
        int32_t next = XoStringGetNextGraphemeBoundary(string, end);
        // Here -1 means that the last cluster has been reached, and it extends to the end of the
        // text. For "e", U+0301, "x", the range {1, 1} starts at 2 and ends at 3.
        end = next < 0 ? length : uint32_t(next);
    }
    r_range = {start, end - start};
    return true;
}

bool XoStringUnmapGraphemeIndices(XoStringRef string, XoRange range, XoRange& r_range) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (IsTrivial(text)) {
        r_range = Clamped(text, range);
        return true;
    }
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    // The second count starts afresh at `start`, even in the middle of a cluster. In "e", U+0301,
    // "x", the unit range {1, 2} gives {1, 2}: the accented letter counts once on each side.
    r_range = {ClusterSteps(string, 0, start), ClusterSteps(string, start, end)};
    return true;
}

// --- true words and sentences --------------------------------------------------------------

bool XoStringMapTrueWordIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range) {
    XoBreakIteratorRef words = IteratorOver(string, locale, kXoBreakIteratorKindWord);
    if (words == nullptr) return false;
    uint32_t length = XoStringGetLength(string);
    XoRange word = {0, 0};
    bool found = true;
    // The bound is inclusive because `word` must hold the word numbered range.offset afterwards:
    // offset 0 already takes one step.
    for (uint32_t n = 0; n <= range.offset && found; ++n)
        found = XoBreakIteratorNextWord(string, words, word);
    if (!found) {
        r_range = {length, 0};
    } else {
        uint32_t start = word.offset;
        // A length of zero yields an empty range at the start of the word, not the word itself.
        uint32_t end = range.length == 0 ? start : word.offset + word.length;
        // Counting starts at 1 since the first word is already in hand. The result runs from the
        // first word's start to the last word's end, with whatever lies between: words at {0, 3}
        // and {5, 3} give {0, 8} for the range {0, 2}. When words run out, the end of the last one
        // stands.
        for (uint32_t n = 1; n < range.length && XoBreakIteratorNextWord(string, words, word); ++n)
            end = word.offset + word.length;
        r_range = {start, end - start};
    }
    XoBreakIteratorRelease(words);
    return true;
}

bool XoStringUnmapTrueWordIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range) {
    uint32_t end = 0;
    // Checked before the iterator exists, so this return has nothing to release.
    if (!RangeEndWithin(range, XoStringGetLength(string), end)) return false;
    XoBreakIteratorRef words = IteratorOver(string, locale, kXoBreakIteratorKindWord);
    if (words == nullptr) return false;
    uint32_t start = std::min(range.offset, end);
    uint32_t before = 0, inside = 0;
    uint32_t segment_start = 0;
    for (int32_t b = XoBreakIteratorNext(words); b >= 0 && uint32_t(b) <= end;
         b = XoBreakIteratorNext(words)) {
        // Each segment runs from the last boundary to b. It counts before when it ends at or
        // before the start, otherwise inside; one that ends beyond the range is not counted. In
        // "one, two three" the unit range {5, 3} gives {1, 1}, and {1, 7} gives {0, 2}, as the cut
        // "one" counts inside.
        if (SegmentHasWordPart(string, segment_start, uint32_t(b)))
            ++(uint32_t(b) <= start ? before : inside);
        // Moves on for segments without a word part too; otherwise the next segment would take in
        // the skipped one.
        segment_start = uint32_t(b);
    }
    XoBreakIteratorRelease(words);
    r_range = {before, inside};
    return true;
}

bool XoStringMapSentenceIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range) {
    XoBreakIteratorRef sentences = IteratorOver(string, locale, kXoBreakIteratorKindSentence);
    if (sentences == nullptr) return false;
    uint32_t length = XoStringGetLength(string);
    int32_t start =
        range.offset == 0 ? 0 : XoBreakIteratorAdvance(sentences, StepCount(range.offset, length));
    // A negative position means that the text has fewer sentences than the offset asks for.
    if (start < 0) {
        r_range = {length, 0};
    } else {
        // Advances from where the first call left the iterator, so the length is counted from the
        // start sentence. With sentences at 0, 10 and 25 in a text of 30 units, {1, 1} gives {10,
        // 15}.
        int32_t end =
            range.length == 0 ? start : XoBreakIteratorAdvance(sentences, StepCount(range.length, length));
        // Asking for more sentences than remain runs to the end of the text: {2, 5} in the same
        // text gives {25, 5}.
        if (end < 0) end = int32_t(length);
        r_range = end < start ? XoRange{uint32_t(end), 0} : XoRange{uint32_t(start), uint32_t(end - start)};
    }
    XoBreakIteratorRelease(sentences);
    return true;
}

bool XoStringUnmapSentenceIndices(XoStringRef string, XoLocaleRef locale, XoRange range, XoRange& r_range) {
    uint32_t length = XoStringGetLength(string);
    uint32_t end = 0;
    if (!RangeEndWithin(range, length, end)) return false;
    XoBreakIteratorRef sentences = IteratorOver(string, locale, kXoBreakIteratorKindSentence);
    if (sentences == nullptr) return false;
    uint32_t start = std::min(range.offset, end);
    uint32_t before = 0, inside = 0;
    // The walk starts at the boundary at 0.
    for (int32_t b = 0; b >= 0 && uint32_t(b) < end; b = XoBreakIteratorNext(sentences)) {
        // A sentence is placed by its start, unlike the words above, which are placed by their
        // end. With sentences at 0, 10 and 25 in 30 units, the range {12, 18} gives {2, 1}: the
        // sentence it cuts into at 10 counts before.
        if (uint32_t(b) < start)
            ++before;
        else if (uint32_t(b) < length)
            ++inside;
    }
    XoBreakIteratorRelease(sentences);
    r_range = {before, inside};
    return true;
}

// --- boundaries ----------------------------------------------------------------------------

int32_t XoStringGetNextGraphemeBoundary(XoStringRef string, uint32_t index) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t length = text->length;
    // The second test catches an index of 0xFFFFFFFF, for which index + 1 wraps to 0 and passes
    // the first.
    if (index + 1 >= length || index >= length) return -1;
    // Must come before any read of `units`, because native text is stored in 8-bit characters.
    if (IsTrivial(text)) return int32_t(index + 1);
    uint32_t units = 0;
    XoCodepoint current = XoUnitsCodepointAt(text->units, length, index, units);
    for (uint32_t position = index + units; position < length; position += units) {
        XoCodepoint next = XoUnitsCodepointAt(text->units, length, position, units);
        // Decides from the two neighbouring code points alone; nothing earlier in the cluster is
        // considered. In "e", U+0301, "x" a walk from 0 passes 1 without a break and stops at 2.
        if (XoUnicodeIsGraphemeBreak(current, next)) return int32_t(position);
        current = next;
    }
    return -1;
}

// The walk answers -1 where the previous boundary would be 0; so does trivial text, so that a
// text's answer does not depend on its storage.
int32_t XoStringGetPreviousGraphemeBoundary(XoStringRef string, uint32_t index) {
    XoStringRecord* text = XoStringRecordResolve(string);
    // An index beyond the end is treated as the end, which keeps the backward reads inside the
    // text.
    index = std::min(index, text->length);
    if (index <= 1) return -1;
    if (IsTrivial(text)) return int32_t(index - 1);
    uint32_t units = 0;
    XoCodepoint current = CodepointBefore(text, index, units);
    for (uint32_t position = index - units; position > 0; position -= units) {
        // Updates `units` to the size of the code point just read, so the loop then steps over
        // that one. In "e", U+0301, "x", index 3 gives 2, while index 2 finds no break at 1 and
        // gives -1.
        XoCodepoint previous = CodepointBefore(text, position, units);
        if (XoUnicodeIsGraphemeBreak(previous, current)) return int32_t(position);
        current = previous;
    }
    return -1;
}

bool XoStringIsGraphemeClusterBoundary(XoStringRef string, uint32_t index) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (index == 0 || index >= text->length || IsTrivial(text)) return true;
    // Has to precede the rule below, which would otherwise be asked about the two halves of one
    // code point.
    if (XoIsHighSurrogate(text->units[index - 1]) && XoIsLowSurrogate(text->units[index])) return false;
    uint32_t units = 0;
    XoCodepoint before = CodepointBefore(text, index, units);
    XoCodepoint after = XoUnitsCodepointAt(text->units, text->length, index, units);
    return XoUnicodeIsGraphemeBreak(before, after);
}

bool XoStringCodepointIsWordPart(XoCodepoint codepoint) {
    return XoUnicodeIsAlphabetic(codepoint) || XoUnicodeIsDigit(codepoint);
}

// The part of the range within the data: an offset beyond the end counts nothing.
uint32_t XoDataGetLengthInRange(XoDataRef data, const XoRange* range) {
    uint32_t length = XoDataGetLength(data);
    if (range == nullptr) return length;
    // Returning here also keeps the subtraction below from wrapping. For 10 bytes, {8, 5} counts 2
    // and {12, 1} counts 0.
    if (range->offset >= length) return 0;
    return std::min(range->length, length - range->offset);
}
