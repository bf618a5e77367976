// String comparison under the four options: equality, ordering, prefixes and suffixes, and
// hashing. Two native texts compare as bytes; as soon as UTF-16 text takes part the code
// points go through text filters.
#include "foundation/text/string.h"
#include "foundation/text/string_record.h"
#include "foundation/text/text_filter.h"
#include "foundation/text/unicode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

constexpr uint32_t kFnvOffset = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 0x01000193u;

bool IsCaseless(XoStringOptions options) {
    return options == kXoStringOptionsCaseless || options == kXoStringOptionsNormalizedCaseless;
}
bool IsNormalized(XoStringOptions options) {
    return options == kXoStringOptionsNormalized || options == kXoStringOptionsNormalizedCaseless;
}
// Options under which code points compare as they are.
bool IsPlain(XoStringOptions options) {
    return !IsCaseless(options) && !IsNormalized(options);
}

// A stretch of text in either storage, with the string it belongs to (if any).
struct TextSpan {
    const void* chars = nullptr;
    uint32_t length;
    bool unicode;
    XoStringRecord* record = nullptr;

    const uint8_t* native() const { return static_cast<const uint8_t*>(chars); }
    const XoUnichar* units() const { return static_cast<const XoUnichar*>(chars); }

    // A filter chain over the span. UTF-16 text that could be native is already in NFC, so
    // its chain needs no normaliser.
    XoTextFilterChain Chain(XoStringOptions options, bool reverse) const {
        if (!unicode) return XoTextFilterChain(chars, length, kXoTextFilterStorageNative, options, reverse);
        if (IsNormalized(options) && record != nullptr) {
            XoStringRecordEnsureFacts(record);
            if ((record->flags & kXoStringFlagCanBeNative) != 0)
                options = IsCaseless(options) ? kXoStringOptionsCaseless : kXoStringOptionsExact;
        }
        return XoTextFilterChain(chars, length, kXoTextFilterStorageUTF16, options, reverse);
    }
};

TextSpan SpanOf(XoStringRecord* text) {
    return {text->chars, text->length, XoStringRecordIsUnicode(text), text};
}

TextSpan SpanOf(XoStringRecord* text, XoRange range) {
    uint32_t start, end;
    XoRangeClamp(range, text->length, start, end);
    bool unicode = XoStringRecordIsUnicode(text);
    const char* base =
        static_cast<const char*>(text->chars) + size_t(start) * (unicode ? sizeof(XoUnichar) : 1);
    return {base, end - start, unicode, text};
}

TextSpan NativeSpan(const char* chars, uint32_t count) {
    return {chars != nullptr ? chars : "", count, false, nullptr};
}
TextSpan CStringSpan(const char* cstring) {
    return NativeSpan(cstring, cstring != nullptr ? uint32_t(std::strlen(cstring)) : 0);
}

uint8_t Lower(uint8_t native) {
    return kXoNativeTables.lower[native];
}

// --- native fast paths -------------------------------------------------------------------------

bool NativeEqual(const TextSpan& a, const TextSpan& b, XoStringOptions options) {
    if (a.length != b.length) return false;
    if (!IsCaseless(options)) return std::memcmp(a.chars, b.chars, a.length) == 0;
    for (uint32_t i = 0; i < a.length; ++i)
        if (a.native()[i] != b.native()[i] && Lower(a.native()[i]) != Lower(b.native()[i])) return false;
    return true;
}

int32_t NativeCompare(const TextSpan& a, const TextSpan& b, XoStringOptions options) {
    uint32_t common = std::min(a.length, b.length);
    bool caseless = IsCaseless(options);
    if (!caseless && std::memcmp(a.chars, b.chars, common) == 0) return int32_t(a.length) - int32_t(b.length);
    for (uint32_t i = 0; i < common; ++i) {
        int32_t x = caseless ? Lower(a.native()[i]) : a.native()[i];
        int32_t y = caseless ? Lower(b.native()[i]) : b.native()[i];
        if (x != y) return x - y;
    }
    return int32_t(a.length) - int32_t(b.length);
}

// How many bytes match from the start (or the end, backwards).
uint32_t NativeSharedCount(const TextSpan& a, const TextSpan& b, XoStringOptions options, bool reverse) {
    uint32_t common = std::min(a.length, b.length);
    bool caseless = IsCaseless(options);
    uint32_t i = 0;
    for (; i < common; ++i) {
        uint8_t x = a.native()[reverse ? a.length - 1 - i : i];
        uint8_t y = b.native()[reverse ? b.length - 1 - i : i];
        if (x != y && (!caseless || Lower(x) != Lower(y))) break;
    }
    return i;
}

// --- exact code points ---------------------------------------------------------------------------

XoCodepoint CodepointAt(const TextSpan& span, uint32_t index, uint32_t& r_units) {
    if (!span.unicode) {
        r_units = 1;
        return XoNativeToUnit(span.native()[index]);
    }
    return XoUnitsCodepointAt(span.units(), span.length, index, r_units);
}

bool ExactEqual(const TextSpan& a, const TextSpan& b) {
    if (a.length != b.length) return false;
    if (a.unicode && b.unicode)
        return std::memcmp(a.chars, b.chars, size_t(a.length) * sizeof(XoUnichar)) == 0;
    const TextSpan& native = a.unicode ? b : a;
    const TextSpan& wide = a.unicode ? a : b;
    for (uint32_t i = 0; i < a.length; ++i)
        if (XoNativeToUnit(native.native()[i]) != wide.units()[i]) return false;
    return true;
}

XoUnichar UnitAt(const TextSpan& span, uint32_t index) {
    return span.unicode ? span.units()[index] : XoNativeToUnit(span.native()[index]);
}

// Code-point order. Equal code points are equal units, so the walk runs over units up to the
// first difference and compares the code points that start there; a difference in the low
// half of a surrogate pair starts at its high half.
int32_t ExactCompare(const TextSpan& a, const TextSpan& b) {
    uint32_t common = std::min(a.length, b.length);
    uint32_t i = 0;
    while (i < common && UnitAt(a, i) == UnitAt(b, i))
        ++i;
    if (i == common) return a.length > common ? 1 : b.length > common ? -1 : 0;
    if (i > 0 && XoIsHighSurrogate(UnitAt(a, i - 1)) &&
        (XoIsLowSurrogate(UnitAt(a, i)) || XoIsLowSurrogate(UnitAt(b, i))))
        --i;
    uint32_t units = 0;
    return int32_t(CodepointAt(a, i, units)) - int32_t(CodepointAt(b, i, units));
}

// --- through filters -----------------------------------------------------------------------------

int32_t FilterCompare(const TextSpan& a, const TextSpan& b, XoStringOptions options) {
    XoTextFilterChain chain_a = a.Chain(options, false);
    XoTextFilterChain chain_b = b.Chain(options, false);
    XoTextFilter& fa = chain_a.last();
    XoTextFilter& fb = chain_b.last();
    while (fa.HasData() && fb.HasData()) {
        XoCodepoint x = fa.GetNextCodepoint();
        XoCodepoint y = fb.GetNextCodepoint();
        if (x != y) return int32_t(x) - int32_t(y);
        fa.AdvanceCursor();
        fb.AdvanceCursor();
    }
    if (fa.HasData()) return 1;
    if (fb.HasData()) return -1;
    return 0;
}

using Consumed = XoTextFilterConsumed;

// Walks both texts while their code points agree; answers the units each side consumed.
Consumed SharedWalk(const TextSpan& a, const TextSpan& b, XoStringOptions options, bool reverse) {
    if (a.length == 0 || b.length == 0) return {0, 0};
    XoTextFilterChain chain_a = a.Chain(options, reverse);
    XoTextFilterChain chain_b = b.Chain(options, reverse);
    return XoTextFilterWalkShared(chain_a.last(), chain_b.last());
}

bool SpansEqual(const TextSpan& a, const TextSpan& b, XoStringOptions options) {
    if (!a.unicode && !b.unicode) return NativeEqual(a, b, options);
    if (IsPlain(options)) return ExactEqual(a, b);
    return FilterCompare(a, b, options) == 0;
}

int32_t SpansCompare(const TextSpan& a, const TextSpan& b, XoStringOptions options) {
    if (!a.unicode && !b.unicode) return NativeCompare(a, b, options);
    if (IsPlain(options)) return ExactCompare(a, b);
    return FilterCompare(a, b, options);
}

// Whether `a` begins (or, reverse, ends) with `b`; the units of `a` that `b` covered.
bool SpanBeginsWith(const TextSpan& a, const TextSpan& b, XoStringOptions options, bool reverse,
                    uint32_t* r_matched) {
    uint32_t matched = 0;
    if (!a.unicode && !b.unicode) {
        if (b.length > a.length || NativeSharedCount(a, b, options, reverse) != b.length) return false;
        matched = b.length;
    } else {
        Consumed consumed = SharedWalk(a, b, options, reverse);
        if (consumed.b != b.length) return false;
        matched = consumed.a;
    }
    if (r_matched != nullptr) *r_matched = matched;
    return true;
}

bool SharedSpan(const TextSpan& a, const TextSpan& b, XoStringOptions options, bool reverse,
                uint32_t& r_length) {
    if (!a.unicode && !b.unicode) {
        r_length = NativeSharedCount(a, b, options, reverse);
        return r_length == b.length;
    }
    Consumed consumed = SharedWalk(a, b, options, reverse);
    r_length = consumed.a;
    return consumed.b == b.length;
}

// Whether native text `a` cannot begin or end with the UTF-16 string `b`.
bool RejectsNativeAgainst(const XoStringRecord* a, XoStringRef b, XoStringOptions options) {
    return !XoStringRecordIsUnicode(a) && XoStringCantBeEqualToNative(b, options);
}

// --- hashing -------------------------------------------------------------------------------------

void HashUnit(uint32_t& h, XoUnichar unit) {
    // A unit below 256 has a zero high byte, whose step is the multiplication alone: both steps
    // become one multiplication by the prime's square.
    if (unit < 0x100u) {
        h = (h ^ unit) * (kFnvPrime * kFnvPrime);
        return;
    }
    h = (h ^ (unit & 0xFFu)) * kFnvPrime;
    h = (h ^ (unit >> 8)) * kFnvPrime;
}

// The simple case folding of each native character, as the folding filter gives it; it
// differs from the native lower-case table where folding leaves the native set (U+00B5
// folds to U+03BC), so native and UTF-16 forms of one text hash alike.
const std::array<XoUnichar, 256>& FoldedNativeUnits() {
    static const std::array<XoUnichar, 256> table = [] {
        std::array<XoUnichar, 256> folded{};
        for (int b = 0; b < 256; ++b)
            folded[b] = XoUnichar(XoUnicodeGetCodepointProperty(XoNativeToUnit(uint8_t(b)),
                                                                kXoUnicodePropertySimpleCaseFolding));
        return folded;
    }();
    return table;
}

// Whether a folded code point is the fold of some native character: a native character
// itself (folding is idempotent), or one of the few folds that leave the native set.
bool FoldsOntoNative(XoCodepoint folded) {
    uint8_t native = 0;
    if (folded <= 0xFFFF && XoUnitToNative(XoUnichar(folded), native)) return true;
    const std::array<XoUnichar, 256>& folds = FoldedNativeUnits();
    return folded <= 0xFFFF && std::find(folds.begin(), folds.end(), XoUnichar(folded)) != folds.end();
}

} // namespace

bool XoStringCantBeEqualToNative(XoStringRef string, XoStringOptions options) {
    XoStringRecord* text = XoStringRecordResolve(string);
    if (!XoStringRecordIsUnicode(text)) return false;
    // Under normalisation a decomposed sequence, or a singleton such as U+212B, may become
    // native characters: no quick answer.
    if (options != kXoStringOptionsExact && options != kXoStringOptionsCaseless) return false;
    XoStringRecordEnsureFacts(text);
    if ((text->flags & kXoStringFlagCanBeNative) != 0) return false;
    if (options == kXoStringOptionsExact) return true;
    // Caseless: a character folds onto native text (U+212A KELVIN SIGN to "k", U+03BC to
    // the fold of U+00B5) unless its fold is outside what native text folds to.
    for (uint32_t i = 0; i < text->length;) {
        uint32_t units = 0;
        XoCodepoint cp = XoUnitsCodepointAt(text->units, text->length, i, units);
        if (!FoldsOntoNative(
                XoCodepoint(XoUnicodeGetCodepointProperty(cp, kXoUnicodePropertySimpleCaseFolding))))
            return true;
        i += units;
    }
    return false;
}

bool XoStringIsEqualTo(XoStringRef string, XoStringRef other, XoStringOptions options) {
    XoStringRecord* a = XoStringRecordResolve(string);
    XoStringRecord* b = XoStringRecordResolve(other);
    if (a == b) return true;
    if ((a->length == 0) != (b->length == 0)) return false;
    if (a->length == 0) return true;
    bool a_unicode = XoStringRecordIsUnicode(a), b_unicode = XoStringRecordIsUnicode(b);
    if (!a_unicode && !b_unicode) return NativeEqual(SpanOf(a), SpanOf(b), options);
    if ((!a_unicode && XoStringCantBeEqualToNative(other, options)) ||
        (!b_unicode && XoStringCantBeEqualToNative(string, options)))
        return false;
    return SpansEqual(SpanOf(a), SpanOf(b), options);
}

bool XoStringIsEqualToNativeChars(XoStringRef string, const char* chars, uint32_t count,
                                  XoStringOptions options) {
    XoStringRecord* a = XoStringRecordResolve(string);
    if ((a->length == 0) != (count == 0)) return false;
    if (XoStringRecordIsUnicode(a) && XoStringCantBeEqualToNative(string, options)) return false;
    return SpansEqual(SpanOf(a), NativeSpan(chars, count), options);
}

bool XoStringIsEqualToCString(XoStringRef string, const char* cstring, XoStringOptions options) {
    TextSpan b = CStringSpan(cstring);
    return XoStringIsEqualToNativeChars(string, static_cast<const char*>(b.chars), b.length, options);
}

// The substring forms compare the stretches themselves: a string that as a whole could never
// be native may still hold native text in a range.
bool XoStringSubstringIsEqualTo(XoStringRef string, XoRange range, XoStringRef other,
                                XoStringOptions options) {
    return SpansEqual(SpanOf(XoStringRecordResolve(string), range), SpanOf(XoStringRecordResolve(other)),
                      options);
}

bool XoStringSubstringIsEqualToSubstring(XoStringRef string, XoRange range, XoStringRef other,
                                         XoRange other_range, XoStringOptions options) {
    return SpansEqual(SpanOf(XoStringRecordResolve(string), range),
                      SpanOf(XoStringRecordResolve(other), other_range), options);
}

bool XoStringSubstringIsEqualToNativeChars(XoStringRef string, XoRange range, const char* chars,
                                           uint32_t count, XoStringOptions options) {
    return SpansEqual(SpanOf(XoStringRecordResolve(string), range), NativeSpan(chars, count), options);
}

bool XoStringSubstringIsEqualToCString(XoStringRef string, XoRange range, const char* cstring,
                                       XoStringOptions options) {
    return SpansEqual(SpanOf(XoStringRecordResolve(string), range), CStringSpan(cstring), options);
}

int32_t XoStringCompareTo(XoStringRef string, XoStringRef other, XoStringOptions options) {
    XoStringRecord* a = XoStringRecordResolve(string);
    XoStringRecord* b = XoStringRecordResolve(other);
    if (a == b) return 0;
    return SpansCompare(SpanOf(a), SpanOf(b), options);
}

bool XoStringBeginsWith(XoStringRef string, XoStringRef prefix, XoStringOptions options,
                        uint32_t* r_matched) {
    XoStringRecord* a = XoStringRecordResolve(string);
    if (RejectsNativeAgainst(a, prefix, options)) return false;
    return SpanBeginsWith(SpanOf(a), SpanOf(XoStringRecordResolve(prefix)), options, false, r_matched);
}

bool XoStringBeginsWithCString(XoStringRef string, const char* prefix, XoStringOptions options) {
    return SpanBeginsWith(SpanOf(XoStringRecordResolve(string)), CStringSpan(prefix), options, false,
                          nullptr);
}

bool XoStringEndsWith(XoStringRef string, XoStringRef suffix, XoStringOptions options, uint32_t* r_matched) {
    XoStringRecord* a = XoStringRecordResolve(string);
    if (RejectsNativeAgainst(a, suffix, options)) return false;
    return SpanBeginsWith(SpanOf(a), SpanOf(XoStringRecordResolve(suffix)), options, true, r_matched);
}

bool XoStringEndsWithCString(XoStringRef string, const char* suffix, XoStringOptions options) {
    return SpanBeginsWith(SpanOf(XoStringRecordResolve(string)), CStringSpan(suffix), options, true, nullptr);
}

bool XoStringSharedPrefix(XoStringRef string, XoRange range, XoStringRef prefix, XoStringOptions options,
                          uint32_t& r_length) {
    return SharedSpan(SpanOf(XoStringRecordResolve(string), range), SpanOf(XoStringRecordResolve(prefix)),
                      options, false, r_length);
}

bool XoStringSharedSuffix(XoStringRef string, XoRange range, XoStringRef suffix, XoStringOptions options,
                          uint32_t& r_length) {
    return SharedSpan(SpanOf(XoStringRecordResolve(string), range), SpanOf(XoStringRecordResolve(suffix)),
                      options, true, r_length);
}

// FNV-1a over the little-endian UTF-16 form of the code points the options deliver, so equal
// text hashes alike in either storage.
uint32_t XoStringHash(XoStringRef string, XoStringOptions options) {
    XoStringRecord* text = XoStringRecordResolve(string);
    uint32_t h = kFnvOffset;
    if (!XoStringRecordIsUnicode(text)) {
        const XoUnichar* map = IsCaseless(options) ? FoldedNativeUnits().data() : kXoNativeTables.unit;
        const uint8_t* native = reinterpret_cast<const uint8_t*>(text->native);
        for (uint32_t i = 0; i < text->length; ++i)
            HashUnit(h, map[native[i]]);
        return h;
    }
    if (IsPlain(options)) {
        for (uint32_t i = 0; i < text->length; ++i)
            HashUnit(h, text->units[i]);
        return h;
    }
    XoTextFilterChain chain = SpanOf(text).Chain(options, false);
    XoTextFilter& filter = chain.last();
    while (filter.HasData()) {
        XoUnichar units[2];
        uint32_t count = XoStringCodepointToSurrogates(filter.GetNextCodepoint(), units);
        for (uint32_t i = 0; i < count; ++i)
            HashUnit(h, units[i]);
        filter.AdvanceCursor();
    }
    return h;
}

uint32_t XoStringHashNativeChars(const char* chars, uint32_t count, XoStringOptions options) {
    uint32_t h = kFnvOffset;
    const XoUnichar* map = IsCaseless(options) ? FoldedNativeUnits().data() : kXoNativeTables.unit;
    const uint8_t* native = reinterpret_cast<const uint8_t*>(chars);
    for (uint32_t i = 0; i < count; ++i)
        HashUnit(h, map[native[i]]);
    return h;
}
