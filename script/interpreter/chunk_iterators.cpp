// Text chunk iterators: one pass over the chunks of a text or a region of it. Lines and items
// end at a delimiter searched under the compare options, so a text that ends with its delimiter
// has no empty last chunk; words are runs of non-white-space or quoted phrases; characters are
// grapheme clusters; sentences and true words come from the locale's break rules; tokens from
// the script tokenizer.
#include "script/interpreter/chunk_iterator.h"

#include "foundation/text/locale.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Makes an iterator in storage from the foundation's allocator; it takes over the text's
// reference only when made. Null with the out-of-memory error pending.
template <typename T, typename... Args> T* NewIterator(XoAutoRef<XoString>& x_text, Args&&... args) {
    // The text's reference is taken only after the storage exists. If the allocation fails, it
    // stays with x_text, whose holder still releases it.
    void* block = nullptr;
    if (!XoMemoryAllocate(sizeof(T), block)) return nullptr;
    return new (block) T(x_text.take(), std::forward<Args>(args)...);
}

// The text of [start, end): the text itself (retained) when that is all of it.
bool RegionText(XoStringRef text, uint32_t start, uint32_t end, XoAutoRef<XoString>& r_region) {
    if (start == 0 && end == XoStringGetLength(text)) {
        r_region.reset(XoValueRetainAs(text));
        return true;
    }
    // The length is end - start, so callers must pass start <= end. The base constructor's
    // clamping ensures that for an iterator's own bounds.
    return XoStringCopySubstring(text, {start, end - start}, r_region.out());
}

// Lets an iterator hold no delimiter at all. XoDelimitedChunkIterator::next() then treats the
// whole region as a single chunk.
XoStringRef RetainOrNull(XoStringRef string) {
    return string != nullptr ? XoValueRetainAs(string) : nullptr;
}

} // namespace

// --- base -----------------------------------------------------------------------------------

XoTextChunkIterator::XoTextChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit_)
    : text(x_text), unit(unit_) {
    uint32_t length = XoStringGetLength(text);
    // A region that begins past the text is pulled back to its end and so becomes empty. Every
    // later offset relies on chunkStart <= end <= length.
    uint32_t start = region != nullptr ? std::min(region->offset, length) : 0;
    // Added in 64 bits, so a very large region length cannot wrap round to a small end. For a text
    // of 10 and a region {8, 5}, finish is 13 and end is clamped to 10.
    uint64_t finish = region != nullptr ? uint64_t{region->offset} + region->length : length;
    chunkStart = start;
    chunkLength = 0;
    end = static_cast<uint32_t>(std::clamp<uint64_t>(finish, start, length));
    // An empty region is exhausted from the start, so the first next() answers false without
    // looking at the text.
    exhausted = start >= end;
}

XoTextChunkIterator::~XoTextChunkIterator() {
    // Releases the reference the constructor took over. Derived destructors have by then released
    // what they hold themselves.
    XoValueRelease(text);
}

bool XoTextChunkIterator::currentMatches(XoStringRef needle, bool whole) const {
    XoRange chunk{chunkStart, chunkLength};
    return whole ? XoStringSubstringIsEqualTo(text, chunk, needle, compareOptions())
                 : XoStringSubstringContains(text, chunk, needle, compareOptions());
}

// Steps through the chunks one by one and numbers them from the first one after the skipped
// chunks. With skip 2 and limit 3 it looks at the third, fourth and fifth chunks as numbers 1, 2
// and 3, then gives up. The iterator is left on the chunk found, so a further search with skip 0
// carries on behind it.
uint32_t XoTextChunkIterator::find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole) {
    uint32_t number = 0;
    if (skip < 0) {
        if (limit != nullptr && *limit < 1) return 0;
        // With a negative skip the current chunk is itself number 1, so it is compared before any
        // step is taken.
        number = 1;
        if (currentMatches(needle, whole)) return number;
    } else {
        for (int64_t i = 0; i < skip; i++)
            if (!next()) return 0;
    }
    for (;;) {
        // Tested before stepping, so a search stopped by the limit leaves the iterator on the last
        // chunk it was allowed to examine.
        if (limit != nullptr && number >= *limit) return 0;
        if (!next()) return 0;
        number++;
        if (currentMatches(needle, whole)) return number;
    }
}

// Counts by walking, which uses the iterator up: after this next() answers false.
uint32_t XoTextChunkIterator::count() {
    uint32_t n = 0;
    while (next())
        n++;
    return n;
}

bool XoTextChunkIterator::isAmong(XoStringRef needle) {
    // In this general version an empty needle is never among the chunks. XoDelimitedChunkIterator
    // answers differently, because its chunks can be empty.
    if (XoStringGetLength(needle) == 0) return false;
    while (next())
        if (XoStringSubstringIsEqualTo(text, {chunkStart, chunkLength}, needle, compareOptions()))
            return true;
    return false;
}

// --- delimited ------------------------------------------------------------------------------

namespace {

// The delimiter's one character when it is an ASCII character without case (return, comma,
// tab, ...): in native text it then matches under every compare option exactly where its byte
// is, so the search is a byte scan. -1 for any other delimiter.
int SingleByteDelimiter(XoStringRef delimiter) {
    if (delimiter == nullptr || XoStringGetLength(delimiter) != 1) return -1;
    // A null pointer means the delimiter is not available as native characters, so no byte can
    // stand for it and the general search is used.
    const char* chars = XoStringGetNativeCharPtr(delimiter);
    if (chars == nullptr) return -1;
    unsigned char c = static_cast<unsigned char>(chars[0]);
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Letters are left out because a compare option may match them in either case, which a scan
    // for one byte would miss. A comma gives 44, while "x" gives -1.
    return c < 0x80 && !letter ? c : -1;
}

} // namespace

// m_byte is worked out from the delimiter here and again in setDelimiter(). The two must change
// together, or the byte scan would split at a stale delimiter.
XoDelimitedChunkIterator::XoDelimitedChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit_,
                                                   XoStringRef delimiter)
    : XoTextChunkIterator(x_text, region, unit_), m_delimiter(RetainOrNull(delimiter)),
      m_byte(SingleByteDelimiter(delimiter)) {}

XoDelimitedChunkIterator::~XoDelimitedChunkIterator() {
    XoValueRelease(m_delimiter);
}

void XoDelimitedChunkIterator::setDelimiter(XoStringRef delimiter) {
    // XoChunkIteratorAdvanceForContext calls this before each step over lines or items, so the
    // usual case of an unchanged delimiter ends here.
    if (delimiter == m_delimiter) return;
    // The new delimiter is retained before the old one is released. m_last_delimiter_length stays
    // as it is, since it measures the delimiter already found behind the current chunk, and
    // followingStart() must still step over that one.
    XoStringRef retained = RetainOrNull(delimiter);
    XoValueRelease(m_delimiter);
    m_delimiter = retained;
    m_byte = SingleByteDelimiter(delimiter);
}

uint32_t XoDelimitedChunkIterator::followingStart() const {
    // After "ab" in "ab,cd" this is 0 + 2 + 1 = 3, the offset of "c". Before the first step it is
    // the start of the region.
    return m_first ? chunkStart : chunkStart + chunkLength + m_last_delimiter_length;
}

// Each step finds the next delimiter at or after the chunk's start and ends the chunk there.
// "a,,b" gives the ranges {0, 1}, {2, 0} and {3, 1}. The length of the delimiter found is
// remembered so that the following step can begin behind it.
bool XoDelimitedChunkIterator::next() {
    if (exhausted) return false;
    uint32_t start = followingStart();
    m_first = false;
    if (start >= end) {
        exhausted = true;
        return false;
    }
    chunkStart = start;
    // (A mutable text may have changed under the walk: the scan reads only what it still holds.)
    if (m_byte >= 0 && end <= XoStringGetLength(text)) {
        // Without native characters, byte positions are no character offsets, so control falls
        // through to the general search below.
        if (const char* chars = XoStringGetNativeCharPtr(text)) {
            // The scan stops at end rather than at the end of the text, so a delimiter behind the
            // region is not seen.
            const void* found = std::memchr(chars + start, m_byte, end - start);
            uint32_t at = found != nullptr ? uint32_t(static_cast<const char*>(found) - chars) : end;
            chunkLength = at - start;
            m_last_delimiter_length = found != nullptr ? 1 : 0;
            // A delimiter that closes the region also ends the walk. In "a," it is found at 1, and
            // 1 + 1 >= 2 sets exhausted, so no empty chunk follows.
            exhausted = found == nullptr || at + 1 >= end;
            return true;
        }
    }
    XoRange match{0, 0};
    // A delimiter that matches no code units (possible only under normalisation) would not
    // move on, so it counts as absent.
    if (m_delimiter != nullptr && XoStringGetLength(m_delimiter) > 0 &&
        XoStringFind(text, {start, end - start}, m_delimiter, compareOptions(), match) && match.length > 0) {
        chunkLength = match.offset - start;
        // The length of the match is kept, not that of the delimiter, because the two can differ
        // under the compare options.
        m_last_delimiter_length = match.length;
        exhausted = match.offset + match.length >= end;
    } else {
        // With no delimiter left, or a null or empty one, the rest of the region is the last
        // chunk.
        chunkLength = end - start;
        m_last_delimiter_length = 0;
        exhausted = true;
    }
    return true;
}

bool XoDelimitedChunkIterator::seek(XoStringRef needle, bool whole, bool from_current, const uint32_t* limit,
                                    uint32_t& x_number) {
    // The needle search jumps over the chunks that cannot hold it; the chunk that holds the start
    // of each occurrence is then compared, so a needle that spans a delimiter is no chunk.
    uint32_t position = from_current ? chunkStart : followingStart();
    // False means that the iterator still stands on a chunk not to be examined, so at least one
    // step must be taken before anything is compared.
    bool on_chunk = from_current;
    for (;;) {
        // position can be end + 1 after a chunk that reaches the end of the region. The test
        // against end comes first so that end - position cannot wrap round.
        XoRange match{0, 0};
        if (position > end ||
            !XoStringFind(text, {position, end - position}, needle, compareOptions(), match))
            return false;
        // Steps until the chunk reaches the occurrence. For "ef" in "ab,cd,ef" the match is at 6,
        // the chunks end at 2, 5 and 8, and the walk stops on the third with x_number raised by 3.
        // A match that begins exactly at a chunk's end lies on the delimiter, and the walk stays
        // on the chunk before it, where the comparison fails.
        if (!on_chunk || chunkStart + chunkLength < match.offset) {
            do {
                if (limit != nullptr && x_number >= *limit) return false;
                if (!next()) return false;
                x_number++;
            } while (chunkStart + chunkLength < match.offset);
        }
        on_chunk = true;
        if (currentMatches(needle, whole)) return true;
        // The whole chunk has been compared, so further occurrences in it cannot change the
        // answer. The search resumes one code unit past its end, which also guarantees progress
        // after an empty chunk.
        position = chunkStart + chunkLength + 1;
    }
}

uint32_t XoDelimitedChunkIterator::find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole) {
    // An empty needle has no occurrence to jump to, so the chunks are compared one at a time by
    // the base version.
    if (XoStringGetLength(needle) == 0) return XoTextChunkIterator::find(needle, skip, limit, whole);
    uint32_t number = 0;
    if (skip < 0) {
        if (limit != nullptr && *limit < 1) return 0;
        // The current chunk counts as number 1 before seek() starts, and seek() adds one for each
        // chunk it moves on to.
        number = 1;
    } else {
        for (int64_t i = 0; i < skip; i++)
            if (!next()) return 0;
    }
    return seek(needle, whole, skip < 0, limit, number) ? number : 0;
}

bool XoDelimitedChunkIterator::isAmong(XoStringRef needle) {
    // An empty needle is among the chunks when one of them is empty: true for "a,,b" split at
    // commas, but false for "a,", which has no empty last chunk.
    if (XoStringGetLength(needle) == 0) {
        while (next())
            if (chunkLength == 0) return true;
        return false;
    }
    uint32_t number = 0;
    return seek(needle, true, false, nullptr, number);
}

// --- words ----------------------------------------------------------------------------------

XoWordChunkIterator::XoWordChunkIterator(XoStringRef x_text, const XoRange* region,
                                         XoStringRef line_delimiter)
    : XoTextChunkIterator(x_text, region, kXoTextUnitWord), m_line_delimiter(RetainOrNull(line_delimiter)) {}

XoWordChunkIterator::~XoWordChunkIterator() {
    XoValueRelease(m_line_delimiter);
}

bool XoWordChunkIterator::next() {
    if (exhausted) return false;
    uint32_t position = chunkStart + chunkLength;
    // White space is skipped before a word, not after it. With trailing spaces the last word
    // therefore leaves exhausted false, and the following call finds that nothing is left.
    while (position < end && XoUnicodeIsWhitespace(XoStringGetCharAtIndex(text, position)))
        position++;
    if (position >= end) {
        exhausted = true;
        return false;
    }
    uint32_t start = position;
    XoTextWordStep(text, m_line_delimiter, compareOptions(), end, false, position);
    chunkStart = start;
    // A word is at least one code unit long, even if the word step did not move position.
    // Otherwise next() could return the same place for ever.
    chunkLength = std::max(position, start + 1) - start;
    exhausted = start + chunkLength >= end;
    return true;
}

// --- characters, code points, code units ------------------------------------------------------

XoGraphemeChunkIterator::XoGraphemeChunkIterator(XoStringRef x_text, const XoRange* region)
    : XoTextChunkIterator(x_text, region, kXoTextUnitChar) {}

bool XoGraphemeChunkIterator::next() {
    if (exhausted) return false;
    uint32_t position = chunkStart + chunkLength;
    if (position >= end) {
        exhausted = true;
        return false;
    }
    int32_t boundary = XoStringGetNextGraphemeBoundary(text, position);
    // A negative boundary, or one behind the region, is cut to end. With end at 5, a cluster
    // running from 4 to 7 becomes a chunk of length 1.
    uint32_t finish =
        boundary < 0 || static_cast<uint32_t>(boundary) > end ? end : static_cast<uint32_t>(boundary);
    // Forces progress by at least one code unit when the boundary does not lie beyond position.
    if (finish <= position) finish = position + 1;
    chunkStart = position;
    chunkLength = finish - position;
    exhausted = finish >= end;
    return true;
}

XoCodepointChunkIterator::XoCodepointChunkIterator(XoStringRef x_text, const XoRange* region)
    : XoTextChunkIterator(x_text, region, kXoTextUnitCodepoint) {}

bool XoCodepointChunkIterator::next() {
    if (exhausted) return false;
    uint32_t position = chunkStart + chunkLength;
    if (position >= end) {
        exhausted = true;
        return false;
    }
    chunkStart = position;
    // The second half must lie inside the region for the pair to count as one. A pair cut by the
    // region's end, like an unpaired surrogate, yields a chunk of one code unit.
    chunkLength = position + 1 < end && XoStringIsValidSurrogatePair(text, position) ? 2 : 1;
    exhausted = position + chunkLength >= end;
    return true;
}

XoCodeunitChunkIterator::XoCodeunitChunkIterator(XoStringRef x_text, const XoRange* region)
    : XoTextChunkIterator(x_text, region, kXoTextUnitCodeunit) {}

bool XoCodeunitChunkIterator::next() {
    if (exhausted) return false;
    uint32_t position = chunkStart + chunkLength;
    if (position >= end) {
        exhausted = true;
        return false;
    }
    chunkStart = position;
    chunkLength = 1;
    exhausted = position + 1 >= end;
    return true;
}

uint32_t XoCodeunitChunkIterator::count() {
    // Each remaining code unit is a chunk, so a subtraction is enough and, unlike the base
    // version, the iterator does not move. On the third of ten units this is 10 - (2 + 1) = 7.
    return exhausted ? 0 : end - (chunkStart + chunkLength);
}

uint32_t XoCodeunitChunkIterator::find(XoStringRef needle, int64_t skip, const uint32_t* limit, bool whole) {
    if (skip >= 0 && exhausted) return 0;
    // Computed in 64 bits so that a large skip ends up past end instead of wrapping back into the
    // text. The search works on offsets alone and leaves the iterator where it was.
    uint64_t from = skip < 0 ? chunkStart : uint64_t{chunkStart} + chunkLength + static_cast<uint64_t>(skip);
    if (from >= end) return 0;
    uint64_t span = end - from;
    // The limit becomes a shorter search span. In "abcabc" on a new iterator, with skip 2, "b" is
    // found at 4 and gives 4 - 2 + 1 = 3; with a limit of 2 only offsets 2 and 3 are searched and
    // the answer is 0.
    if (limit != nullptr) span = std::min<uint64_t>(span, *limit);
    XoRange match{0, 0};
    if (!XoStringFind(text, {static_cast<uint32_t>(from), static_cast<uint32_t>(span)}, needle,
                      compareOptions(), match))
        return 0;
    // A chunk here is a single code unit, so a longer match cannot be equal to one.
    if (whole && match.length > 1) return 0;
    return static_cast<uint32_t>(match.offset - from + 1);
}

bool XoCodeunitChunkIterator::isAmong(XoStringRef needle) {
    if (exhausted) return false;
    uint32_t from = chunkStart + chunkLength;
    return XoStringSubstringContains(text, {from, end - from}, needle, compareOptions());
}

// --- sentences and true words -----------------------------------------------------------------

XoBreakChunkIterator::XoBreakChunkIterator(XoStringRef x_text, const XoRange* region, uint32_t unit_)
    : XoTextChunkIterator(x_text, region, unit_) {}

XoBreakChunkIterator::~XoBreakChunkIterator() {
    XoMemoryDeallocate(m_ranges);
}

bool XoBreakChunkIterator::append(uint32_t start, uint32_t length, uint32_t& x_capacity) {
    if (m_range_count == x_capacity) {
        // The capacity goes 16, 32, 64 and so on. It lives in computeRanges(), as nothing is
        // appended once the ranges are complete.
        uint32_t capacity = x_capacity == 0 ? 16 : x_capacity * 2;
        // The result goes to a separate variable, so that when growing fails m_ranges is not
        // overwritten and the destructor still has the pointer to free.
        XoRange* grown = nullptr;
        if (!XoMemoryReallocateTyped(m_ranges, capacity, grown)) return false;
        m_ranges = grown;
        x_capacity = capacity;
    }
    m_ranges[m_range_count++] = {start, length};
    return true;
}

// Has to run once before the first next(), which only hands out the stored ranges.
// XoChunkCreateTextIterator does this, and destroys the iterator when the answer is false.
bool XoBreakChunkIterator::computeRanges() {
    if (exhausted) return true;
    uint32_t region_start = chunkStart;
    XoAutoRef<XoString> region;
    // The break rules see only the region's text, so boundaries come back relative to it and
    // region_start is added when a range is stored.
    if (!RegionText(text, region_start, end, region)) return false;
    bool sentences = unit == kXoTextUnitSentence;
    XoBreakIteratorRef handle = nullptr;
    if (!XoLocaleCreateBreakIterator(
            kXoBasicLocale, sentences ? kXoBreakIteratorKindSentence : kXoBreakIteratorKindWord, handle)) {
        // No iterator for the locale: no chunks, unless memory ran out.
        exhausted = true;
        return !XoErrorIsPending();
    }
    bool done = XoBreakIteratorSetText(handle, region.get());
    uint32_t capacity = 0;
    uint32_t length = end - region_start;
    if (done && sentences) {
        uint32_t previous = 0;
        for (int32_t boundary = XoBreakIteratorNext(handle); boundary >= 0 && done;
             boundary = XoBreakIteratorNext(handle)) {
            // Each boundary closes the sentence begun at the previous one. With region_start 10,
            // boundaries 5 and 12 give {10, 5} and {15, 7}. A boundary at 0 or a repeated one
            // gives no range, because empty ranges are not stored.
            uint32_t at = std::min(static_cast<uint32_t>(boundary), length);
            if (at > previous) done = append(region_start + previous, at - previous, capacity);
            previous = at;
        }
    } else if (done) {
        XoRange word{0, 0};
        while (done && XoBreakIteratorNextWord(region.get(), handle, word))
            done = append(region_start + word.offset, word.length, capacity);
    }
    // Failures above only clear done instead of returning, so the handle is released on each path
    // that created it, and while the region's text is still held.
    XoBreakIteratorRelease(handle);
    exhausted = m_range_count == 0;
    return done;
}

bool XoBreakChunkIterator::next() {
    if (exhausted || m_next_index >= m_range_count) {
        exhausted = true;
        return false;
    }
    const XoRange& range = m_ranges[m_next_index++];
    chunkStart = range.offset;
    chunkLength = range.length;
    // Set along with the last range, so exhausted is already true while the last chunk is current.
    exhausted = m_next_index >= m_range_count;
    return true;
}

// --- tokens ---------------------------------------------------------------------------------

XoTokenChunkIterator::XoTokenChunkIterator(XoStringRef x_text, const XoRange* region)
    : XoTextChunkIterator(x_text, region, kXoTextUnitToken), m_region_start(chunkStart) {}

bool XoTokenChunkIterator::start() {
    // For an empty region the tokenizer is never readied. next() must therefore test exhausted
    // before it touches m_point.
    if (exhausted) return true;
    XoAutoRef<XoString> region;
    if (!RegionText(text, m_region_start, end, region) || !m_point.initFromString(region.get())) return false;
    // Token positions are pointers into the text held by m_point, so the base has to come from
    // that same text and not from the iterator's own.
    m_base = reinterpret_cast<const XoUnichar*>(XoDataGetBytePtr(m_point.getText()));
    return true;
}

bool XoTokenChunkIterator::next() {
    if (exhausted) return false;
    bool found = false;
    // Tokenizer errors end the tokens without reaching the error list.
    XoErrorLockGuard lock;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus status = m_point.nextToken(type);
        if (status == kXoParseStatusEndOfLine) {
            // The end of a line is not the end of the tokens: the tokenizer is moved past it and
            // asked again, until it reports the end of the text.
            if (m_point.skipToEndOfLine() == kXoParseStatusEndOfText) break;
            continue;
        }
        if (status != kXoParseStatusNormal) break;
        // The pointer difference counts code units within the region. A token 4 units past m_base
        // in a region starting at 20 is reported at 24. m_region_start is a separate field because
        // chunkStart moves with each token.
        chunkStart = m_region_start + static_cast<uint32_t>(m_point.getTokenText() - m_base);
        // A negative length is raised to 0 before the cast, which would otherwise turn it into a
        // huge unsigned one.
        chunkLength = static_cast<uint32_t>(std::max(m_point.getTokenLength(), 0));
        found = true;
        break;
    }
    // Whether more tokens follow is known only by asking the tokenizer, so exhausted is still
    // false while the last token is current.
    if (!found) exhausted = true;
    return found;
}

// --- making iterators -------------------------------------------------------------------------

void XoTextChunkIteratorDestroy(XoTextChunkIterator* iterator) {
    if (iterator == nullptr) return;
    // This cast gives the address of the complete object, which is the block that was allocated.
    // It needs the live object's type information, so it must come before the destructor call.
    void* block = dynamic_cast<void*>(iterator);
    iterator->~XoTextChunkIterator();
    XoMemoryDeallocate(block);
}

uint32_t XoTextUnitEffective(XoStringRef text, uint32_t unit) {
    // The code unit iterator counts and searches without stepping, so this choice spares a walk.
    // The iterator then carries the code unit as its unit, not the one asked for.
    if (unit == kXoTextUnitChar && XoStringIsTrivial(text)) return kXoTextUnitCodeunit;
    if (unit == kXoTextUnitCodepoint && XoStringIsBasic(text)) return kXoTextUnitCodeunit;
    return unit;
}

uint32_t XoTextUnitFromCharOption(uint32_t option) {
    return option == 0 ? kXoTextUnitCodeunit : option == 1 ? kXoTextUnitCodepoint : kXoTextUnitChar;
}

XoTextChunkIterator* XoChunkCreateTextIterator(XoStringRef text, const XoRange* region, uint32_t unit,
                                               XoStringRef line_delimiter, XoStringRef item_delimiter,
                                               XoStringOptions options) {
    unit = XoTextUnitEffective(text, unit);
    // Tokens are refused because their iterator must also be readied with start(), which
    // CreateForContext does. No error is raised here, so callers can tell an unsupported unit from
    // a failure by whether one is pending.
    if (unit == kXoTextUnitToken || unit >= kXoTextUnitByte) return nullptr;
    // The iterator walks a snapshot, so a mutable text changed meanwhile cannot move under it.
    XoAutoRef<XoString> snapshot;
    if (!XoStringCopy(text, snapshot.out())) return nullptr;
    XoTextChunkIterator* iterator = nullptr;
    switch (unit) {
    case kXoTextUnitLine:
        iterator = NewIterator<XoDelimitedChunkIterator>(snapshot, region, unit, line_delimiter);
        break;
    case kXoTextUnitItem:
        iterator = NewIterator<XoDelimitedChunkIterator>(snapshot, region, unit, item_delimiter);
        break;
    case kXoTextUnitParagraph:
        iterator = NewIterator<XoDelimitedChunkIterator>(snapshot, region, unit, kXoLineEndString);
        break;
    case kXoTextUnitWord:
        iterator = NewIterator<XoWordChunkIterator>(snapshot, region, line_delimiter);
        break;
    case kXoTextUnitChar:
        iterator = NewIterator<XoGraphemeChunkIterator>(snapshot, region);
        break;
    case kXoTextUnitCodepoint:
        iterator = NewIterator<XoCodepointChunkIterator>(snapshot, region);
        break;
    case kXoTextUnitCodeunit:
        iterator = NewIterator<XoCodeunitChunkIterator>(snapshot, region);
        break;
    // Only sentences and true words are left at this point.
    default: {
        auto* breaks = NewIterator<XoBreakChunkIterator>(snapshot, region, unit);
        if (breaks != nullptr && !breaks->computeRanges()) {
            XoTextChunkIteratorDestroy(breaks);
            breaks = nullptr;
        }
        iterator = breaks;
        break;
    }
    }
    if (iterator != nullptr) iterator->options = options;
    return iterator;
}

namespace {

XoTextChunkIterator* CreateForContext(XoExecContext& context, XoStringRef text, const XoRange* region,
                                      uint32_t chunk_type) {
    if (chunk_type != kXoChunkTypeToken)
        return XoChunkCreateTextIterator(text, region, XoChunkTypeToTextUnit(chunk_type),
                                         context.lineDelimiter, context.itemDelimiter,
                                         context.getStringOptions());
    XoAutoRef<XoString> snapshot;
    if (!XoStringCopy(text, snapshot.out())) return nullptr;
    auto* tokens = NewIterator<XoTokenChunkIterator>(snapshot, region);
    // start() must succeed before the first next(), since it sets up the tokenizer and the base
    // pointer that next() subtracts.
    if (tokens != nullptr && !tokens->start()) {
        XoTextChunkIteratorDestroy(tokens);
        return nullptr;
    }
    if (tokens != nullptr) tokens->options = context.getStringOptions();
    return tokens;
}

} // namespace

XoTextChunkIterator* XoChunkIteratorCreateForContext(XoExecContext& context, XoStringRef text,
                                                     uint32_t chunk_type) {
    return CreateForContext(context, text, nullptr, chunk_type);
}

XoTextChunkIterator* XoChunkIteratorCreateWithRange(XoExecContext& context, XoStringRef text,
                                                    const XoRange& region, uint32_t chunk_type) {
    // The region is read only while the iterator is constructed, so passing its address on is
    // enough and it need not outlive the call.
    return CreateForContext(context, text, &region, chunk_type);
}

bool XoChunkIteratorAdvanceForContext(XoExecContext& context, XoTextChunkIterator& iterator) {
    // Set before the step so that this very step searches under the current options. The casts
    // below rely on the factory making line and item iterators as XoDelimitedChunkIterator only.
    // Paragraphs keep their fixed delimiter.
    iterator.options = context.getStringOptions();
    if (iterator.unit == kXoTextUnitLine)
        static_cast<XoDelimitedChunkIterator&>(iterator).setDelimiter(context.lineDelimiter);
    else if (iterator.unit == kXoTextUnitItem)
        static_cast<XoDelimitedChunkIterator&>(iterator).setDelimiter(context.itemDelimiter);
    return iterator.next();
}

// --- chunk services over the iterators --------------------------------------------------------

bool XoTextChunkWalkTokens(XoExecContext& context, XoStringRef text, uint32_t region_start,
                           uint32_t region_length,
                           const std::function<bool(uint32_t start, uint32_t length)>& visit) {
    XoTextChunkIteratorHolder tokens(
        XoChunkIteratorCreateWithRange(context, text, {region_start, region_length}, kXoChunkTypeToken));
    // A token iterator is null only after a failure, so this is reported as an error without
    // asking whether one is pending.
    if (tokens == nullptr) {
        context.status = kXoExecStatusError;
        return false;
    }
    // A visitor that answers false ends the walk early, and that still counts as success.
    while (tokens->next())
        if (!visit(tokens->chunkStart, tokens->chunkLength)) break;
    return true;
}

bool XoTextChunkIsAmong(XoExecContext& context, XoStringRef needle, XoStringRef text, uint32_t chunk_type,
                        bool& r_among) {
    XoTextChunkIteratorHolder chunks(XoChunkIteratorCreateForContext(context, text, chunk_type));
    if (chunks == nullptr) {
        // Null has two meanings here, and only a pending error makes it a failure. In that case
        // r_among is left untouched.
        if (XoErrorIsPending()) {
            context.status = kXoExecStatusError;
            return false;
        }
        // Bytes and non-text types have no text chunks.
        r_among = false;
        return true;
    }
    r_among = chunks->isAmong(needle);
    return true;
}
