// Searching under the comparison options: index searches, finding, counting, dividing,
// splitting, delimited chunks, find-and-replace and wildcard matching.
//
// Two native texts are searched with byte loops. As soon as UTF-16 text takes part, the code
// points go through text filters: a match at a position is the shared-prefix walk of fresh
// filter chains over the rest of the haystack and over the needle, succeeding when the
// needle's chain is used up. The walks are exact about the units they consume, so a match
// under normalisation may cover more or fewer units than the needle holds.
#include "foundation/text/string_search.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_record.h"
#include "foundation/text/text_filter.h"
#include "foundation/text/unicode.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr uint32_t kNotFound = 0xFFFFFFFFu;

// The answer of an index search from a position that may be kNotFound: true with r_index set
// when it is a position.
bool FoundAt(uint32_t at, uint32_t& r_index) {
    if (at == kNotFound) return false;
    r_index = at;
    return true;
}

bool IsCaseless(XoStringOptions options) {
    return options == kXoStringOptionsCaseless || options == kXoStringOptionsNormalizedCaseless;
}
bool IsNormalized(XoStringOptions options) {
    return options == kXoStringOptionsNormalized || options == kXoStringOptionsNormalizedCaseless;
}

uint8_t Lower(uint8_t native) {
    return kXoNativeTables.lower[native];
}

// The simple case folding the folding filter applies.
XoCodepoint Fold(XoCodepoint cp) {
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
    return XoCodepoint(XoUnicodeGetCodepointProperty(cp, kXoUnicodePropertySimpleCaseFolding));
}

// --- text spans ------------------------------------------------------------------------------

// A stretch of text in either storage. `stable` marks text that is its own NFC (native text,
// or UTF-16 text every unit of which has a native form), whose chains need no normaliser.
struct Span {
    const void* chars;
    uint32_t length;
    bool unicode;
    bool stable;

    const uint8_t* native() const { return static_cast<const uint8_t*>(chars); }
    const XoUnichar* units() const { return static_cast<const XoUnichar*>(chars); }
    XoUnichar unit(uint32_t i) const { return unicode ? units()[i] : XoNativeToUnit(native()[i]); }

    Span sub(uint32_t start, uint32_t end) const {
        const char* base =
            static_cast<const char*>(chars) + size_t(start) * (unicode ? sizeof(XoUnichar) : 1);
        return {base, end - start, unicode, stable};
    }

    XoTextFilterChain Chain(XoStringOptions options, bool reverse) const {
        if (stable && IsNormalized(options))
            options = IsCaseless(options) ? kXoStringOptionsCaseless : kXoStringOptionsExact;
        return XoTextFilterChain(chars, length,
                                 unicode ? kXoTextFilterStorageUTF16 : kXoTextFilterStorageNative, options,
                                 reverse);
    }
};

Span SpanOf(XoStringRecord* text, XoStringOptions options) {
    bool unicode = XoStringRecordIsUnicode(text);
    bool stable = !unicode;
    if (unicode && IsNormalized(options)) {
        XoStringRecordEnsureFacts(text);
        stable = (text->flags & kXoStringFlagCanBeNative) != 0;
    }
    return {text->chars, text->length, unicode, stable};
}

Span UnitsSpan(const XoUnichar* units, uint32_t count) {
    return {units, count, true, false};
}

// Whether native text cannot hold the UTF-16 needle under the options.
bool Rejects(const XoStringRecord* hay, XoStringRef needle, XoStringOptions options) {
    return !XoStringRecordIsUnicode(hay) && XoStringCantBeEqualToNative(needle, options);
}

bool BothNative(const Span& a, const Span& b) {
    return !a.unicode && !b.unicode;
}

// --- native byte loops ---------------------------------------------------------------------

// Whether the byte is its own lower case and no other byte lowers to it (a digit, a slash).
bool FoldsAlone(uint8_t lower) {
    static const std::array<bool, 256> alone = [] {
        std::array<int, 256> folding{};
        for (int byte = 0; byte < 256; byte++)
            folding[Lower(uint8_t(byte))]++;
        std::array<bool, 256> answer{};
        for (int byte = 0; byte < 256; byte++)
            answer[size_t(byte)] = folding[size_t(byte)] == 1 && Lower(uint8_t(byte)) == byte;
        return answer;
    }();
    return alone[lower];
}

bool NativeMatchAt(const uint8_t* hay, const uint8_t* needle, uint32_t count, bool caseless) {
    if (!caseless) return std::memcmp(hay, needle, count) == 0;
    for (uint32_t i = 0; i < count; ++i)
        if (hay[i] != needle[i] && Lower(hay[i]) != Lower(needle[i])) return false;
    return true;
}

// The first match lying wholly in [start, end), or kNotFound.
uint32_t NativeFirst(const Span& hay, uint32_t start, uint32_t end, const Span& needle, bool caseless) {
    uint32_t n = needle.length;
    if (n == 0 || end < start || end - start < n) return kNotFound;
    const uint8_t* h = hay.native();
    const uint8_t* p = needle.native();
    if (!caseless) {
        std::string_view text(reinterpret_cast<const char*>(h) + start, end - start);
        size_t at = text.find(std::string_view(reinterpret_cast<const char*>(p), n));
        return at == std::string_view::npos ? kNotFound : start + uint32_t(at);
    }
    uint8_t first = Lower(p[0]);
    if (FoldsAlone(first)) {
        // Only that byte can begin a match: memchr finds each place to try.
        for (uint32_t i = start; i + n <= end; ++i) {
            const void* at = std::memchr(h + i, first, end - n + 1 - i);
            if (at == nullptr) return kNotFound;
            i = uint32_t(static_cast<const uint8_t*>(at) - h);
            if (NativeMatchAt(h + i, p, n, true)) return i;
        }
        return kNotFound;
    }
    for (uint32_t i = start; i + n <= end; ++i)
        if (Lower(h[i]) == first && NativeMatchAt(h + i, p, n, true)) return i;
    return kNotFound;
}

uint32_t NativeLast(const Span& hay, uint32_t start, uint32_t end, const Span& needle, bool caseless) {
    uint32_t n = needle.length;
    if (n == 0 || end < start || end - start < n) return kNotFound;
    for (uint32_t i = end - n + 1; i-- > start;)
        if (NativeMatchAt(hay.native() + i, needle.native(), n, caseless)) return i;
    return kNotFound;
}

// --- filter walks --------------------------------------------------------------------------

using Consumed = XoTextFilterConsumed;

// Walks both texts while their code points agree; the units each side consumed.
Consumed SharedWalk(const Span& a, const Span& b, XoStringOptions options, bool reverse) {
    if (a.length == 0 || b.length == 0) return {0, 0};
    XoTextFilterChain chain_a = a.Chain(options, reverse);
    XoTextFilterChain chain_b = b.Chain(options, reverse);
    return XoTextFilterWalkShared(chain_a.last(), chain_b.last());
}

// The first code point a needle's chain delivers (or, reversed, its last).
XoCodepoint EdgeCodepoint(const Span& needle, XoStringOptions options, bool reverse) {
    XoTextFilterChain chain = needle.Chain(options, reverse);
    return chain.last().GetNextCodepoint();
}

// Whether the whole needle matches the haystack from p (within end); the units it covers.
// Exact matching compares units: equal units are equal code points, except that a needle
// ending in a high surrogate does not match where the haystack pairs it with a low one.
bool MatchSpanAt(const Span& hay, uint32_t p, uint32_t end, const Span& needle, XoStringOptions options,
                 uint32_t& r_consumed) {
    if (options == kXoStringOptionsExact) {
        uint32_t n = needle.length;
        if (n == 0 || end - p < n) return false;
        if (BothNative(hay, needle)) {
            if (std::memcmp(hay.native() + p, needle.native(), n) != 0) return false;
        } else if (hay.unicode && needle.unicode) {
            if (std::memcmp(hay.units() + p, needle.units(), size_t(n) * sizeof(XoUnichar)) != 0)
                return false;
        } else {
            for (uint32_t i = 0; i < n; ++i)
                if (hay.unit(p + i) != needle.unit(i)) return false;
        }
        if (p + n < end && XoIsHighSurrogate(needle.unit(n - 1)) && XoIsLowSurrogate(hay.unit(p + n)))
            return false;
        r_consumed = n;
        return true;
    }
    Consumed consumed = SharedWalk(hay.sub(p, end), needle, options, false);
    if (needle.length == 0 || consumed.b != needle.length) return false;
    r_consumed = consumed.a;
    return true;
}

// Whether a chain over the haystack would normalise: UTF-16 text that is not its own NFC
// under the normalising options.
bool NeedsNormalizer(const Span& hay, XoStringOptions options) {
    return hay.unicode && !hay.stable && IsNormalized(options);
}

// The code point a chain without a normaliser delivers at `at` (joining a pair only within
// end), folded under the caseless options; r_units is the units it takes.
XoCodepoint CodepointIn(const Span& hay, uint32_t at, uint32_t end, XoStringOptions options,
                        uint32_t& r_units) {
    XoCodepoint cp = 0;
    if (hay.unicode) {
        cp = XoUnitsCodepointAt(hay.units(), end, at, r_units);
    } else {
        cp = XoNativeToUnit(hay.native()[at]);
        r_units = 1;
    }
    return IsCaseless(options) ? Fold(cp) : cp;
}

// The first code point a fresh chain over the haystack from p would deliver, when it can be
// told without running one: always without a normaliser, and with one only where the unit at
// p and the one after it lie below U+0300 (such text neither decomposes nor composes).
bool QuickFirst(const Span& hay, uint32_t p, uint32_t end, XoStringOptions options, XoCodepoint& r_cp) {
    if (NeedsNormalizer(hay, options) &&
        (hay.units()[p] >= 0x300 || (p + 1 < end && hay.units()[p + 1] >= 0x300)))
        return false;
    uint32_t units = 0;
    r_cp = CodepointIn(hay, p, end, options, units);
    return true;
}

// A needle prepared for repeated matching: its span and the first code point of its chain.
struct Needle {
    Span span;
    XoCodepoint first;

    Needle(const Span& needle, XoStringOptions options)
        : span(needle), first(needle.length != 0 ? EdgeCodepoint(needle, options, false) : 0) {}

    bool MatchAt(const Span& hay, uint32_t p, uint32_t end, XoStringOptions options,
                 uint32_t& r_consumed) const {
        XoCodepoint cp = 0;
        if (QuickFirst(hay, p, end, options, cp) && cp != first) return false;
        return MatchSpanAt(hay, p, end, span, options, r_consumed);
    }
};

// The first position in [start, end) at which the needle matches, tried at every unit: the
// search of XoStringFind. Native text with a native needle goes through the byte loop.
bool FindFrom(const Span& hay, uint32_t start, uint32_t end, const Needle& needle, XoStringOptions options,
              XoRange& r_found) {
    if (needle.span.length == 0) return false;
    if (BothNative(hay, needle.span)) {
        uint32_t at = NativeFirst(hay, start, end, needle.span, IsCaseless(options));
        if (at == kNotFound) return false;
        r_found = {at, needle.span.length};
        return true;
    }
    for (uint32_t p = start; p < end; ++p) {
        uint32_t consumed = 0;
        if (needle.MatchAt(hay, p, end, options, consumed)) {
            r_found = {p, consumed};
            return true;
        }
    }
    return false;
}

// The character walk: the first code point of the haystack's chain over [start, end) equal
// to cp (folded first under the caseless options); its position is the filter's mark there,
// its extent what the filter consumed for it.
bool CharWalk(const Span& hay, uint32_t start, uint32_t end, XoCodepoint cp, XoStringOptions options,
              XoRange& r_found) {
    if (start >= end) return false;
    if (IsCaseless(options)) cp = Fold(cp);
    if (!NeedsNormalizer(hay, options)) {
        for (uint32_t at = start, units; at < end; at += units) {
            if (CodepointIn(hay, at, end, options, units) == cp) {
                r_found = {at, units};
                return true;
            }
        }
        return false;
    }
    XoTextFilterChain chain = hay.sub(start, end).Chain(options, false);
    XoTextFilter& filter = chain.last();
    while (filter.HasData()) {
        if (filter.GetNextCodepoint() == cp) {
            filter.MarkText();
            uint32_t at = filter.GetMarkedLength() - 1;
            filter.AdvanceCursor();
            filter.MarkText();
            uint32_t after = filter.GetMarkedLength() - 1;
            r_found = {start + at, after > at ? after - at : 1};
            return true;
        }
        filter.AdvanceCursor();
    }
    return false;
}

// The backward character walk over [start, end): the position where the last matching code
// point starts.
bool CharWalkBack(const Span& hay, uint32_t start, uint32_t end, XoCodepoint cp, XoStringOptions options,
                  uint32_t& r_index) {
    if (start >= end) return false;
    if (IsCaseless(options)) cp = Fold(cp);
    XoTextFilterChain chain = hay.sub(start, end).Chain(options, true);
    XoTextFilter& filter = chain.last();
    while (filter.HasData()) {
        bool equal = filter.GetNextCodepoint() == cp;
        filter.AdvanceCursor();
        if (equal) {
            filter.MarkText();
            r_index = end - (filter.GetMarkedLength() - 1);
            return true;
        }
    }
    return false;
}

// The one-byte native search for a code point: not found when it has no native form.
bool NativeChar(XoCodepoint cp, uint8_t& r_byte) {
    return cp <= 0xFFFF && XoUnitToNative(XoUnichar(cp), r_byte);
}

bool IsCased(uint8_t byte) {
    return Lower(byte) != byte || kXoNativeTables.upper[byte] != byte;
}

uint32_t NativeCharFirst(const Span& hay, uint32_t start, uint32_t end, uint8_t byte, bool caseless) {
    if (start >= end) return kNotFound;
    const uint8_t* h = hay.native();
    if (!caseless || !IsCased(byte)) {
        const void* at = std::memchr(h + start, byte, end - start);
        return at == nullptr ? kNotFound : uint32_t(static_cast<const uint8_t*>(at) - h);
    }
    uint8_t lower = Lower(byte);
    for (uint32_t i = start; i < end; ++i)
        if (Lower(h[i]) == lower) return i;
    return kNotFound;
}

// How many of the bytes equal `byte`: eight at a time, each byte of a word that equals it
// turned into a set top bit.
uint32_t CountByte(const uint8_t* bytes, uint32_t length, uint8_t byte) {
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7FULL;
    const uint64_t pattern = 0x0101010101010101ULL * byte;
    uint32_t count = 0;
    uint32_t i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t word = 0;
        std::memcpy(&word, bytes + i, sizeof(word));
        uint64_t x = word ^ pattern;
        // A zero byte of x, and only a zero byte, keeps its top bit clear here.
        uint64_t nonzero = ((x & kLow) + kLow) | x;
        // The top bits moved to the bottom of each byte, then summed into the top byte.
        count += uint32_t((((~nonzero & ~kLow) >> 7) * 0x0101010101010101ULL) >> 56);
    }
    for (; i < length; i++)
        count += bytes[i] == byte ? 1 : 0;
    return count;
}

uint32_t NativeCharLast(const Span& hay, uint32_t start, uint32_t end, uint8_t byte, bool caseless) {
    uint8_t lower = Lower(byte);
    for (uint32_t i = end; i-- > start;)
        if (hay.native()[i] == byte || (caseless && Lower(hay.native()[i]) == lower)) return i;
    return kNotFound;
}

// Whether a needle of one code unit is searched as a character: a native byte below 0x80 or a
// UTF-16 unit below `limit`.
bool IsCharNeedle(const Span& needle, XoUnichar limit) {
    if (needle.length != 1) return false;
    return needle.unicode ? needle.units()[0] < limit : needle.native()[0] < std::min<XoUnichar>(limit, 0x80);
}

// --- index searches ------------------------------------------------------------------------

bool FirstIndex(XoStringRef string, XoStringRef needle, XoRange range, XoStringOptions options,
                uint32_t& r_index) {
    XoStringRecord* hay_text = XoStringRecordResolve(string);
    XoStringRecord* needle_text = XoStringRecordResolve(needle);
    uint32_t start, end;
    XoRangeClamp(range, hay_text->length, start, end);
    if (start >= end || needle_text->length == 0) return false;
    Span hay = SpanOf(hay_text, options);
    Span n = SpanOf(needle_text, options);
    if (BothNative(hay, n)) {
        return FoundAt(NativeFirst(hay, start, end, n, IsCaseless(options)), r_index);
    }
    if (Rejects(hay_text, needle, options)) return false;
    XoRange found;
    if (IsCharNeedle(n, 0xD800)) {
        if (!CharWalk(hay, start, end, n.unit(0), options, found)) return false;
        r_index = found.offset;
        return true;
    }
    XoCodepoint first = EdgeCodepoint(n, options, false);
    uint32_t consumed = 0;
    if (!NeedsNormalizer(hay, options)) {
        // The chain's code points are those that start at each position: read them directly.
        for (uint32_t at = start, units; at < end; at += units) {
            if (CodepointIn(hay, at, end, options, units) == first &&
                MatchSpanAt(hay, at, end, n, options, consumed)) {
                r_index = at;
                return true;
            }
        }
        return false;
    }
    XoTextFilterChain chain = hay.sub(start, end).Chain(options, false);
    XoTextFilter& filter = chain.last();
    while (filter.HasData()) {
        if (filter.GetNextCodepoint() == first) {
            filter.MarkText();
            uint32_t at = start + filter.GetMarkedLength() - 1;
            if (MatchSpanAt(hay, at, end, n, options, consumed)) {
                r_index = at;
                return true;
            }
        }
        filter.AdvanceCursor();
    }
    return false;
}

bool LastIndex(XoStringRef string, XoStringRef needle, XoRange range, XoStringOptions options,
               uint32_t& r_index) {
    XoStringRecord* hay_text = XoStringRecordResolve(string);
    XoStringRecord* needle_text = XoStringRecordResolve(needle);
    uint32_t start, end;
    XoRangeClamp(range, hay_text->length, start, end);
    if (start >= end || needle_text->length == 0) return false;
    Span hay = SpanOf(hay_text, options);
    Span n = SpanOf(needle_text, options);
    if (BothNative(hay, n)) {
        return FoundAt(NativeLast(hay, start, end, n, IsCaseless(options)), r_index);
    }
    if (Rejects(hay_text, needle, options)) return false;
    if (IsCharNeedle(n, 0x10)) return CharWalkBack(hay, start, end, n.unit(0), options, r_index);
    XoCodepoint last = EdgeCodepoint(n, options, true);
    XoTextFilterChain chain = hay.sub(start, end).Chain(options, true);
    XoTextFilter& filter = chain.last();
    while (filter.HasData()) {
        if (filter.GetNextCodepoint() == last) {
            filter.MarkText();
            uint32_t stop = end - (filter.GetMarkedLength() - 1);
            Consumed consumed = SharedWalk(hay.sub(start, stop), n, options, true);
            if (consumed.b == n.length) {
                r_index = stop - consumed.a;
                return true;
            }
        }
        filter.AdvanceCursor();
    }
    return false;
}

// --- delimiter walks -----------------------------------------------------------------------

// A haystack with a delimiter to find in it repeatedly.
struct Delimited {
    Span hay;
    Needle delimiter;
    XoStringOptions options;
    // Native text that cannot hold the delimiter.
    bool never;

    // A delimiter of one unit below U+0041 is matched exactly, as XoStringFind matches it.
    Delimited(XoStringRecord* text, XoStringRecord* delimiter_text, XoStringOptions opts)
        : hay(SpanOf(text, opts)),
          delimiter(SpanOf(delimiter_text, opts), EffectiveOptions(delimiter_text, opts)),
          options(EffectiveOptions(delimiter_text, opts)), never(Rejects(text, delimiter_text, options)) {}

    static XoStringOptions EffectiveOptions(XoStringRecord* delimiter_text, XoStringOptions opts) {
        if (delimiter_text->length != 1) return opts;
        XoUnichar unit = XoStringRecordIsUnicode(delimiter_text)
                             ? delimiter_text->units[0]
                             : XoNativeToUnit(uint8_t(delimiter_text->native[0]));
        return unit < 0x41 ? kXoStringOptionsExact : opts;
    }

    // The next delimiter in [from, end).
    bool Next(uint32_t from, uint32_t end, XoRange& r_found) const {
        return !never && from < end && FindFrom(hay, from, end, delimiter, options, r_found);
    }

    // The n-th (1-based) non-overlapping delimiter in [from, end).
    bool Nth(uint32_t from, uint32_t end, uint32_t n, XoRange& r_found) const {
        XoRange found;
        for (uint32_t i = 0; i < n; ++i) {
            if (!Next(from, end, found)) return false;
            from = found.offset + std::max(found.length, 1u);
        }
        r_found = found;
        return true;
    }
};

XoRange End(const XoRange& range) {
    return {range.offset + range.length, 0};
}

// Stores one element of a split: under the next index, or divided at the key delimiter.
bool StoreElement(XoArrayRef array, XoStringRef string, const Delimited* keys, uint32_t start, uint32_t end,
                  int32_t index) {
    XoAutoRef<XoString> value;
    if (keys == nullptr) {
        return XoStringCopySubstring(string, XoRangeMake(start, end - start), value.out()) &&
               XoArrayStoreValueAtIndex(array, index, value.get());
    }
    XoRange found;
    uint32_t key_end = end, value_start = end;
    if (keys->Next(start, end, found)) {
        key_end = found.offset;
        value_start = found.offset + found.length;
    }
    XoAutoRef<XoString> key_text;
    XoAutoRef<XoName> key;
    return XoStringCopySubstring(string, XoRangeMake(start, key_end - start), key_text.out()) &&
           XoNameCreate(key_text.get(), key.out()) &&
           XoStringCopySubstring(string, XoRangeMake(value_start, end - value_start), value.out()) &&
           XoArrayStoreValue(array, true, key.get(), value.get());
}

// Visits the elements of a split: the pieces between delimiters, no empty piece after a
// delimiter at the very end.
template <typename Visit> bool ForEachElement(const Delimited& elements, uint32_t length, Visit visit) {
    uint32_t p = 0;
    for (;;) {
        XoRange found;
        if (!elements.Next(p, length, found)) return visit(p, length);
        if (!visit(p, found.offset)) return false;
        p = found.offset + std::max(found.length, 1u);
        if (p >= length) return true;
    }
}

// At least as many as the elements of a split: one more than the delimiters, counted byte by
// byte when the delimiter is one native character matched exactly.
uint32_t ElementBound(const Delimited& elements, uint32_t length) {
    const Span& delimiter = elements.delimiter.span;
    if (elements.options == kXoStringOptionsExact && BothNative(elements.hay, delimiter) &&
        delimiter.length == 1) {
        const uint8_t* chars = elements.hay.native();
        return uint32_t(std::count(chars, chars + length, delimiter.native()[0])) + 1;
    }
    uint32_t count = 0;
    ForEachElement(elements, length, [&](uint32_t, uint32_t) { return ++count != 0; });
    return count;
}

// --- rebuilding ----------------------------------------------------------------------------

// A growing buffer of units (native or UTF-16) for rebuilding a string; starts at 4096 units
// and doubles.
class Rebuild {
  public:
    explicit Rebuild(bool unicode) : m_unit(unicode ? sizeof(XoUnichar) : 1) {}
    Rebuild(const Rebuild&) = delete;
    Rebuild& operator=(const Rebuild&) = delete;
    ~Rebuild() { XoMemoryDeallocate(m_chars); }

    // Appends a span converted to the buffer's storage (native spans only into native).
    bool Append(const Span& span) {
        if (!Reserve(span.length)) return false;
        if (m_unit == 1) {
            std::memcpy(static_cast<char*>(m_chars) + m_length, span.chars, span.length);
        } else if (span.unicode) {
            std::memcpy(static_cast<XoUnichar*>(m_chars) + m_length, span.chars, size_t(span.length) * 2);
        } else {
            std::transform(span.native(), span.native() + span.length,
                           static_cast<XoUnichar*>(m_chars) + m_length, XoNativeToUnit);
        }
        m_length += span.length;
        return true;
    }

    // Hands the terminated buffer to the record in place of its text.
    void Install(XoStringRecord* record) {
        std::memset(static_cast<char*>(m_chars) + size_t(m_length) * m_unit, 0, m_unit);
        XoStringRecordFreeText(record);
        record->chars = m_chars;
        record->length = m_length;
        record->capacity = m_capacity;
        m_chars = nullptr;
    }

  private:
    bool Reserve(uint32_t more) {
        uint64_t needed = uint64_t(m_length) + more;
        if (needed > kXoStringMaxLength) return XoErrorThrowOutOfMemory();
        if (m_chars != nullptr && needed <= m_capacity) return true;
        uint64_t capacity = m_capacity == 0 ? 4096 : m_capacity;
        while (capacity < needed)
            capacity *= 2;
        capacity = std::min<uint64_t>(capacity, kXoStringMaxLength);
        void* grown = nullptr;
        if (!XoMemoryReallocate(m_chars, size_t(capacity + 1) * m_unit, grown)) return false;
        m_chars = grown;
        m_capacity = uint32_t(capacity);
        return true;
    }

    size_t m_unit;
    void* m_chars = nullptr;
    uint32_t m_length = 0;
    uint32_t m_capacity = 0;
};

// Rebuilds the record's text with every match of the pattern replaced. `found` says whether
// anything matched; the record is untouched when nothing did.
bool ReplaceAll(XoStringRecord* record, const Span& pattern, const Span& replacement, XoStringOptions options,
                bool& r_found) {
    Span hay = SpanOf(record, options);
    Needle needle(pattern, options);
    Rebuild out(hay.unicode);
    uint32_t copied = 0;
    r_found = false;
    for (uint32_t p = 0; p < hay.length;) {
        XoRange match;
        if (!FindFrom(hay, p, hay.length, needle, options, match)) break;
        if (!out.Append(hay.sub(copied, match.offset)) || !out.Append(replacement)) return false;
        p = copied = match.offset + std::max(match.length, 1u);
        r_found = true;
    }
    if (!r_found) return true;
    if (!out.Append(hay.sub(copied, hay.length))) return false;
    out.Install(record);
    return true;
}

// --- wildcards -----------------------------------------------------------------------------

// The code points a chain delivers, in a buffer of the memory primitives that grows.
class Codepoints {
  public:
    Codepoints() = default;
    Codepoints(const Codepoints&) = delete;
    Codepoints& operator=(const Codepoints&) = delete;
    ~Codepoints() {
        if (m_data != m_inline) XoMemoryDeallocate(m_data);
    }

    bool Fill(XoTextFilter& filter) {
        while (filter.HasData()) {
            if (m_count == m_capacity && !Grow()) return false;
            m_data[m_count++] = filter.GetNextCodepoint();
            filter.AdvanceCursor();
        }
        return true;
    }

    const XoCodepoint* data() const { return m_data; }
    uint32_t size() const { return m_count; }

  private:
    bool Grow() {
        if (m_capacity >= 0x40000000u) return XoErrorThrowOutOfMemory();
        uint32_t capacity = m_capacity * 2;
        XoCodepoint* grown = nullptr;
        if (!XoMemoryAllocateTyped(capacity, grown)) return false;
        std::copy(m_data, m_data + m_count, grown);
        if (m_data != m_inline) XoMemoryDeallocate(m_data);
        m_data = grown;
        m_capacity = capacity;
        return true;
    }

    XoCodepoint m_inline[128];
    XoCodepoint* m_data = m_inline;
    uint32_t m_count = 0;
    uint32_t m_capacity = 128;
};

// Matches the set that starts after "[" at x_p against c, moving x_p past its "]". False when
// the pattern ends inside the set.
bool MatchSet(const XoCodepoint* pattern, uint32_t length, uint32_t& x_p, XoCodepoint c, bool& r_matched) {
    uint32_t p = x_p;
    bool negate = p < length && pattern[p] == '!';
    if (negate) ++p;
    bool member = false;
    for (bool first = true;; first = false) {
        if (p >= length) return false;
        XoCodepoint low = pattern[p++];
        if (low == ']' && !first) break;
        XoCodepoint high = low;
        if (p + 1 < length && pattern[p] == '-' && pattern[p + 1] != ']') {
            high = pattern[p + 1];
            p += 2;
        }
        if (c >= low && c <= high) member = true;
    }
    x_p = p;
    r_matched = member != negate;
    return true;
}

// Glob matching with the usual iterative backtracking: only the last "*" is ever resumed,
// one text position further each time. Every other element matches exactly one code point,
// so resuming an earlier "*" can never succeed where the last one failed, and the result is
// that of trying every split in turn, in time proportional to text × pattern.
bool Glob(const XoCodepoint* text, uint32_t text_length, const XoCodepoint* pattern,
          uint32_t pattern_length) {
    constexpr uint32_t kNoStar = 0xFFFFFFFFu;
    uint32_t t = 0, p = 0;
    uint32_t star_p = kNoStar, star_t = 0;
    // The first text position at or after `from` where the element after the star may match.
    auto candidate = [&](uint32_t from) {
        XoCodepoint next = pattern[star_p];
        if (next == '?' || next == '[') return from;
        while (from < text_length && text[from] != next)
            ++from;
        return from;
    };
    for (;;) {
        if (p < pattern_length && pattern[p] == '*') {
            while (p < pattern_length && pattern[p] == '*')
                ++p;
            if (p == pattern_length) return true;
            star_p = p;
            star_t = candidate(t);
            if (star_t >= text_length) return false;
            t = star_t;
            continue;
        }
        bool matched = false;
        if (p < pattern_length && t < text_length) {
            XoCodepoint element = pattern[p];
            if (element == 0) {
                if (text[t] == 0) return true;
            } else if (element == '[') {
                uint32_t after = p + 1;
                if (MatchSet(pattern, pattern_length, after, text[t], matched) && matched)
                    p = after;
                else
                    matched = false;
            } else if (element == '?' || element == text[t]) {
                matched = true;
                ++p;
            }
            if (matched) ++t;
        } else if (p == pattern_length && t == text_length) {
            return true;
        }
        if (matched) continue;
        if (star_p == kNoStar) return false;
        star_t = candidate(star_t + 1);
        if (star_t >= text_length) return false;
        t = star_t;
        p = star_p;
    }
}

} // namespace

// --- searching -------------------------------------------------------------------------------

bool XoStringContains(XoStringRef string, XoStringRef needle, XoStringOptions options) {
    uint32_t index = 0;
    return FirstIndex(string, needle, XoRangeMake(0, kXoRangeToEnd), options, index);
}

bool XoStringSubstringContains(XoStringRef string, XoRange range, XoStringRef needle,
                               XoStringOptions options) {
    uint32_t index = 0;
    return FirstIndex(string, needle, range, options, index);
}

bool XoStringFirstIndexOf(XoStringRef string, XoStringRef needle, uint32_t offset, XoStringOptions options,
                          uint32_t& r_index) {
    return FirstIndex(string, needle, XoRangeMake(offset, kXoRangeToEnd), options, r_index);
}

bool XoStringFirstIndexOfStringInRange(XoStringRef string, XoStringRef needle, XoRange range,
                                       XoStringOptions options, uint32_t& r_index) {
    return FirstIndex(string, needle, range, options, r_index);
}

bool XoStringLastIndexOf(XoStringRef string, XoStringRef needle, uint32_t offset, XoStringOptions options,
                         uint32_t& r_index) {
    return LastIndex(string, needle, XoRangeMake(0, offset), options, r_index);
}

bool XoStringLastIndexOfStringInRange(XoStringRef string, XoStringRef needle, XoRange range,
                                      XoStringOptions options, uint32_t& r_index) {
    return LastIndex(string, needle, range, options, r_index);
}

bool XoStringFirstIndexOfChar(XoStringRef string, XoCodepoint codepoint, uint32_t offset,
                              XoStringOptions options, uint32_t& r_index) {
    return XoStringFirstIndexOfCharInRange(string, codepoint, XoRangeMake(offset, kXoRangeToEnd), options,
                                           r_index);
}

bool XoStringFirstIndexOfCharInRange(XoStringRef string, XoCodepoint codepoint, XoRange range,
                                     XoStringOptions options, uint32_t& r_index) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    Span hay = SpanOf(text, options);
    if (!hay.unicode) {
        uint8_t byte = 0;
        if (!NativeChar(codepoint, byte)) return false;
        return FoundAt(NativeCharFirst(hay, start, end, byte, IsCaseless(options)), r_index);
    }
    XoRange found;
    if (!CharWalk(hay, start, end, codepoint, options, found)) return false;
    r_index = found.offset;
    return true;
}

bool XoStringLastIndexOfChar(XoStringRef string, XoCodepoint codepoint, uint32_t offset,
                             XoStringOptions options, uint32_t& r_index) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t end = std::min(offset, text->length);
    Span hay = SpanOf(text, options);
    if (!hay.unicode) {
        uint8_t byte = 0;
        if (!NativeChar(codepoint, byte)) return false;
        return FoundAt(NativeCharLast(hay, 0, end, byte, IsCaseless(options)), r_index);
    }
    return CharWalkBack(hay, 0, end, codepoint, options, r_index);
}

// A needle of one unit below U+0041 (digits, spaces, punctuation) is matched exactly.
bool XoStringFind(XoStringRef string, XoRange range, XoStringRef needle, XoStringOptions options,
                  XoRange& r_found) {
    XoStringRecord* text = XoStringRecordResolve(string);
    XoStringRecord* needle_text = XoStringRecordResolve(needle);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    if (needle_text->length == 0 || start >= end) return false;
    if (Rejects(text, needle, options)) return false;
    Span n = SpanOf(needle_text, options);
    if (n.length == 1 && n.unit(0) < 0x41) options = kXoStringOptionsExact;
    return FindFrom(SpanOf(text, options), start, end, Needle(n, options), options, r_found);
}

uint32_t XoStringCount(XoStringRef string, XoRange range, XoStringRef needle, XoStringOptions options) {
    XoStringRecord* text = XoStringRecordResolve(string);
    XoStringRecord* needle_text = XoStringRecordResolve(needle);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    if (needle_text->length == 0 || Rejects(text, needle, options)) return 0;
    Span hay = SpanOf(text, options);
    Needle n(SpanOf(needle_text, options), options);
    uint32_t count = 0;
    for (XoRange found; start < end && FindFrom(hay, start, end, n, options, found); ++count)
        start = found.offset + std::max(found.length, 1u);
    return count;
}

uint32_t XoStringCountChar(XoStringRef string, XoRange range, XoCodepoint codepoint,
                           XoStringOptions options) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    Span hay = SpanOf(text, options);
    uint32_t count = 0;
    if (!hay.unicode) {
        uint8_t byte = 0;
        if (!NativeChar(codepoint, byte)) return 0;
        // A byte that only matches itself is counted in one pass, without a search per match.
        if (!IsCaseless(options) || !IsCased(byte))
            return start >= end ? 0 : CountByte(hay.native() + start, end - start, byte);
        for (uint32_t at; (at = NativeCharFirst(hay, start, end, byte, IsCaseless(options))) != kNotFound;
             ++count)
            start = at + 1;
        return count;
    }
    if (codepoint > 0x10FFFF) return 0;
    // So does a unit of the basic plane under exact comparison.
    if (options == kXoStringOptionsExact &&
        (codepoint < 0xD800 || (codepoint > 0xDFFF && codepoint <= 0xFFFF)))
        return start >= end
                   ? 0
                   : uint32_t(std::count(hay.units() + start, hay.units() + end, XoUnichar(codepoint)));
    XoUnichar units[2];
    Needle n(UnitsSpan(units, XoStringCodepointToSurrogates(codepoint, units)), options);
    for (XoRange found; start < end && FindFrom(hay, start, end, n, options, found); ++count)
        start = found.offset + std::max(found.length, 1u);
    return count;
}

// --- dividing and splitting ----------------------------------------------------------------

bool XoStringDivideAtChar(XoStringRef string, XoCodepoint codepoint, XoStringOptions options,
                          XoStringRef& r_head, XoStringRef& r_tail) {
    XoStringRecord* text = XoStringRecordResolve(string);
    Span hay = SpanOf(text, options);
    XoRange found = {kNotFound, 0};
    if (!hay.unicode) {
        uint8_t byte = 0;
        uint32_t at = NativeChar(codepoint, byte)
                          ? NativeCharFirst(hay, 0, hay.length, byte, IsCaseless(options))
                          : kNotFound;
        if (at != kNotFound) found = {at, 1};
    } else if (!CharWalk(hay, 0, hay.length, codepoint, options, found)) {
        found = {kNotFound, 0};
    }
    XoAutoRef<XoString> head, tail;
    if (found.offset == kNotFound) {
        if (!XoStringCopy(string, head.out()) || !XoStringCreateEmpty(tail.out())) return false;
    } else if (!XoStringCopySubstring(string, XoRangeMake(0, found.offset), head.out()) ||
               !XoStringCopySubstring(string, XoRangeMake(found.offset + found.length, kXoRangeToEnd),
                                      tail.out())) {
        return false;
    }
    r_head = head.take();
    r_tail = tail.take();
    return true;
}

bool XoStringDivideAtIndex(XoStringRef string, uint32_t index, XoStringRef& r_head, XoStringRef& r_tail) {
    XoAutoRef<XoString> head, tail;
    uint32_t length = XoStringGetLength(string);
    uint32_t after = index < length ? index + 1 : length;
    if (!XoStringCopySubstring(string, XoRangeMake(0, index), head.out()) ||
        !XoStringCopySubstring(string, XoRangeMake(after, kXoRangeToEnd), tail.out()))
        return false;
    r_head = head.take();
    r_tail = tail.take();
    return true;
}

bool XoStringBreakIntoChunks(XoStringRef string, char delimiter, XoStringOptions options, XoRange*& r_ranges,
                             uint32_t& r_count) {
    XoStringRecord* text = XoStringRecordResolve(string);
    Span hay = SpanOf(text, options);
    XoCodepoint cp = XoNativeToUnit(uint8_t(delimiter));
    // The delimiters, found one after the other, in two passes: count, then fill.
    auto for_each_delimiter = [&](auto visit) {
        for (uint32_t p = 0; p < hay.length;) {
            XoRange found;
            if (!hay.unicode) {
                uint32_t at = NativeCharFirst(hay, p, hay.length, uint8_t(delimiter), IsCaseless(options));
                if (at == kNotFound) return;
                found = {at, 1};
            } else if (!CharWalk(hay, p, hay.length, cp, options, found)) {
                return;
            }
            visit(found);
            p = found.offset + found.length;
        }
    };
    uint32_t delimiters = 0;
    uint32_t last_end = 0;
    for_each_delimiter([&](const XoRange& found) {
        ++delimiters;
        last_end = found.offset + found.length;
    });
    uint32_t count = delimiters + (delimiters > 0 && last_end == hay.length ? 0 : 1);
    void* block = nullptr;
    if (!XoMemoryNewArray(count, sizeof(XoRange), block)) return false;
    XoRange* ranges = static_cast<XoRange*>(block);
    uint32_t n = 0, piece_start = 0;
    for_each_delimiter([&](const XoRange& found) {
        ranges[n++] = {piece_start, found.offset - piece_start};
        piece_start = found.offset + found.length;
    });
    if (n < count) ranges[n] = {piece_start, hay.length - piece_start};
    r_ranges = ranges;
    r_count = count;
    return true;
}

bool XoStringSplit(XoStringRef string, XoStringRef delimiter, XoStringRef key_delimiter,
                   XoStringOptions options, XoArrayRef& r_array) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (text->length == 0) {
        r_array = XoValueRetainAs(kXoEmptyArray);
        return true;
    }
    Delimited elements(text, XoStringRecordResolve(delimiter), options);
    bool keyed = key_delimiter != nullptr;
    Delimited keys(text, XoStringRecordResolve(keyed ? key_delimiter : delimiter), options);
    // The array is made large enough for every element at once, instead of growing (and
    // moving every entry) again and again as they are stored.
    XoAutoRef<XoArray> array;
    if (!XoArrayCreateMutable(array.out()) ||
        !XoArrayReserve(array.get(), ElementBound(elements, text->length)))
        return false;
    int32_t index = 0;
    bool stored = ForEachElement(elements, text->length, [&](uint32_t start, uint32_t end) {
        return StoreElement(array.get(), string, keyed ? &keys : nullptr, start, end, ++index);
    });
    // Every value is a new immutable string.
    XoArrayRef copy = nullptr;
    if (!stored || !XoArrayCopyWithImmutableValuesAndRelease(array.get(), copy)) return false;
    array.take();
    r_array = copy;
    return true;
}

bool XoStringSplitByDelimiter(XoStringRef string, XoStringRef delimiter, XoStringOptions options,
                              XoProperListRef& r_list) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (text->length == 0) {
        r_list = XoValueRetainAs(kXoEmptyProperList);
        return true;
    }
    Delimited elements(text, XoStringRecordResolve(delimiter), options);
    XoAutoRef<XoProperList> list;
    if (!XoProperListCreateMutable(list.out())) return false;
    bool pushed = ForEachElement(elements, text->length, [&](uint32_t start, uint32_t end) {
        XoAutoRef<XoString> element;
        return XoStringCopySubstring(string, XoRangeMake(start, end - start), element.out()) &&
               XoProperListPushElementOntoBack(list.get(), element.get());
    });
    XoProperListRef copy = nullptr;
    if (!pushed || !XoProperListCopyAndRelease(list.get(), copy)) return false;
    list.take();
    r_list = copy;
    return true;
}

// --- delimited chunks ----------------------------------------------------------------------

// Whatever the storage, the delimiter before a match after the skipped chunks is the last one
// between them and the match, else the skip-th.
bool XoStringDelimitedOffset(XoStringRef string, XoRange range, XoStringRef needle, XoStringRef delimiter,
                             uint32_t skip, XoStringOptions options, uint32_t& r_offset, XoRange* r_found,
                             XoRange* r_before, XoRange* r_after) {
    if (needle == nullptr || XoStringIsEmpty(needle)) return false;
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    Delimited delimiters(text, XoStringRecordResolve(delimiter), options);
    XoRange before = {start, 0};
    uint32_t from = start;
    for (uint32_t i = 0; i < skip; ++i) {
        if (!delimiters.Next(from, end, before)) return false;
        from = before.offset + std::max(before.length, 1u);
    }
    XoRange match;
    if (!XoStringFind(string, XoRangeMake(from, end - std::min(from, end)), needle, options, match))
        return false;
    uint32_t chunk = skip;
    for (XoRange found; delimiters.Next(from, match.offset, found); ++chunk) {
        before = found;
        from = found.offset + std::max(found.length, 1u);
    }
    XoRange after = {end, 0};
    XoRange found;
    if (delimiters.Next(match.offset + match.length, end, found)) after = found;
    r_offset = chunk;
    if (r_found != nullptr) *r_found = match;
    if (r_before != nullptr) *r_before = before;
    if (r_after != nullptr) *r_after = after;
    return true;
}

bool XoStringForwardDelimitedRegion(XoStringRef string, XoRange range, XoStringRef delimiter, uint32_t first,
                                    uint32_t count, XoStringOptions options, XoRange& r_region) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    Delimited delimiters(text, XoStringRecordResolve(delimiter), options);
    XoRange found;
    if (first != 0) {
        if (!delimiters.Nth(start, end, first, found)) {
            r_region = {end, 0};
            return true;
        }
        start = End(found).offset;
    }
    if (count == 0) {
        r_region = {0, 0};
        return true;
    }
    if (delimiters.Nth(start, end, count, found))
        r_region = {start, found.offset - start};
    else
        r_region = start > end ? XoRange{end, 0} : XoRange{start, end - start};
    return true;
}

// --- replacing -----------------------------------------------------------------------------

bool XoStringFindAndReplace(XoStringRef string, XoStringRef pattern, XoStringRef replacement,
                            XoStringOptions options) {
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    // Resolved only now: making the string direct may have taken over their text.
    XoStringRecord* pattern_text = XoStringRecordResolve(pattern);
    XoStringRecord* replacement_text = XoStringRecordResolve(replacement);
    if (pattern_text->length == 0) return true;
    bool native = !XoStringRecordIsUnicode(record);
    if (native && !XoStringRecordIsUnicode(pattern_text) && !XoStringRecordIsUnicode(replacement_text)) {
        if (pattern_text->length == 1 && replacement_text->length == 1) {
            uint8_t from = uint8_t(pattern_text->native[0]);
            char to = replacement_text->native[0];
            bool caseless = IsCaseless(options);
            uint8_t* chars = reinterpret_cast<uint8_t*>(record->native);
            for (uint32_t i = 0; i < record->length; ++i)
                if (chars[i] == from || (caseless && Lower(chars[i]) == Lower(from))) chars[i] = uint8_t(to);
            XoStringRecordDidChange(record);
            return true;
        }
        bool found = false;
        if (!ReplaceAll(record, SpanOf(pattern_text, options), SpanOf(replacement_text, options), options,
                        found))
            return false;
        XoStringRecordDidChange(record);
        return true;
    }
    if (native && XoStringCantBeEqualToNative(pattern, options)) return true;
    // The pattern or the replacement may be the string itself: their spans are taken before
    // the rebuild and stay valid until the old buffer is freed, after they have been read.
    if (!XoStringRecordWiden(record)) return false;
    XoStringRecordEnsureFacts(record);
    XoStringRecordEnsureFacts(replacement_text);
    bool could_be_native = (record->flags & kXoStringFlagCanBeNative) != 0 &&
                           (!XoStringRecordIsUnicode(replacement_text) ||
                            (replacement_text->flags & kXoStringFlagCanBeNative) != 0);
    Span pattern_span = SpanOf(pattern_text, options);
    Span replacement_span = SpanOf(replacement_text, options);
    bool found = false;
    if (!ReplaceAll(record, pattern_span, replacement_span, options, found)) return false;
    if (!found) return true;
    record->flags &= ~kXoStringFlagsNativeFacts;
    if (could_be_native) record->flags |= kXoStringFlagsNativeFacts;
    XoStringRecordDidChange(record);
    return true;
}

bool XoStringFindAndReplaceChar(XoStringRef string, XoCodepoint codepoint, XoCodepoint replacement,
                                XoStringOptions options) {
    if (replacement > 0x10FFFF) return XoErrorThrowGeneric(XoSTR("the value is not a code point"));
    XoStringRecord* record = XoStringRecordOf(string);
    if (!XoStringRecordPrepareChange(record)) return false;
    if (codepoint > 0x10FFFF) return true;
    if (options == kXoStringOptionsExact && codepoint <= 0xFFFF && replacement <= 0xFFFF) {
        XoUnichar from = XoUnichar(codepoint), to = XoUnichar(replacement);
        uint8_t from_native, to_native;
        if (!XoStringRecordIsUnicode(record)) {
            if (!XoUnitToNative(from, from_native)) return true;
            char* chars = record->native;
            if (std::find(chars, chars + record->length, char(from_native)) == chars + record->length)
                return true;
            if (XoUnitToNative(to, to_native)) {
                std::replace(chars, chars + record->length, char(from_native), char(to_native));
                XoStringRecordDidChange(record);
                return true;
            }
            if (!XoStringRecordWiden(record)) return false;
        }
        // A surrogate is replaced only where it stands alone, as the code-point walk sees it.
        bool surrogate = XoIsHighSurrogate(from) || XoIsLowSurrogate(from);
        XoUnichar* units = record->units;
        uint32_t length = record->length;
        bool changed = false;
        for (uint32_t i = 0; i < length; ++i) {
            if (units[i] != from) continue;
            if (surrogate && ((XoIsHighSurrogate(from) && i + 1 < length && XoIsLowSurrogate(units[i + 1])) ||
                              (XoIsLowSurrogate(from) && i > 0 && XoIsHighSurrogate(units[i - 1]))))
                continue;
            units[i] = to;
            changed = true;
        }
        if (!changed) return true;
        bool could_be_native =
            (record->flags & kXoStringFlagCanBeNative) != 0 && XoUnitToNative(to, to_native);
        record->flags &= ~kXoStringFlagsNativeFacts;
        if (could_be_native) record->flags |= kXoStringFlagsNativeFacts;
        XoStringRecordDidChange(record);
        return true;
    }
    XoUnichar units[2];
    XoAutoRef<XoString> from, to;
    if (!XoStringCreateWithChars(units, XoStringCodepointToSurrogates(codepoint, units), from.out()))
        return false;
    if (!XoStringCreateWithChars(units, XoStringCodepointToSurrogates(replacement, units), to.out()))
        return false;
    return XoStringFindAndReplace(string, from.get(), to.get(), options);
}

// --- wildcards -----------------------------------------------------------------------------

// False with the out-of-memory error pending when the code points cannot be buffered.
bool XoStringWildcardMatch(XoStringRef string, XoRange range, XoStringRef pattern, XoStringOptions options) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    XoTextFilterChain text_chain = SpanOf(text, options).sub(start, end).Chain(options, false);
    XoTextFilterChain pattern_chain = SpanOf(XoStringRecordResolve(pattern), options).Chain(options, false);
    Codepoints text_points, pattern_points;
    if (!text_points.Fill(text_chain.last()) || !pattern_points.Fill(pattern_chain.last())) return false;
    return Glob(text_points.data(), text_points.size(), pattern_points.data(), pattern_points.size());
}
