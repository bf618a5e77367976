// Text filters: UTF-16 and native sources, case folding and segment-wise NFC.
#include "foundation/text/text_filter.h"
#include "foundation/text/string_record.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <unicode/uchar.h>
#include <unicode/unorm2.h>

namespace {

// A text may itself hold U+FFFF, so this value alone does not prove the end; HasData does.
constexpr XoCodepoint kUTF16End = 0xFFFF;

const UNormalizer2* NFCInstance();

// Whether a code point begins a new NFC segment: a Grapheme_Base or White_Space character
// that nothing before it can combine with (an NFC boundary before it). Without the boundary
// test, Hangul built from conjoining jamo and spacing marks with a combining class would be
// cut apart from what they compose or reorder with, and equivalent texts would compare
// unequal. Below U+0300 every character but the controls and the soft hyphen qualifies, plus
// the white-space controls.
bool StartsSegment(XoCodepoint cp) {
    // Answered without ICU, so plain Latin text never pays for a property lookup.
    if (cp < 0x300) {
        if ((cp >= 0x09 && cp <= 0x0D) || cp == 0x85) return true;
        return !(cp < 0x20 || (cp >= 0x7F && cp <= 0x9F) || cp == 0xAD);
    }
    // White_Space is asked as well because U+2028 and U+2029 are separators without Grapheme_Base,
    // yet each starts a segment.
    if (!u_hasBinaryProperty(UChar32(cp), UCHAR_GRAPHEME_BASE) &&
        !u_hasBinaryProperty(UChar32(cp), UCHAR_WHITE_SPACE))
        return false;
    const UNormalizer2* nfc = NFCInstance();
    // Without an NFC instance the properties alone decide. With one, the vowel jamo U+1161 is
    // refused although it is Grapheme_Base, since it can compose with a leading consonant before
    // it.
    return nfc == nullptr || unorm2_hasBoundaryBefore(nfc, UChar32(cp));
}

// Looked up once, on first use; a failure is remembered as null, so callers test for it. The
// instance belongs to ICU and must not be closed.
const UNormalizer2* NFCInstance() {
    static const UNormalizer2* instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const UNormalizer2* nfc = unorm2_getNFCInstance(&status);
        return U_SUCCESS(status) ? nfc : nullptr;
    }();
    return instance;
}

} // namespace

bool XoTextFilter::PlaceBefore(XoTextFilter* consumer) {
    consumer->m_prev = this;
    m_next = consumer;
    return true;
}

// Links both ends but takes no ownership: both filters must stay at their addresses while either
// one is read.
bool XoTextFilter::PlaceAfter(XoTextFilter* source) {
    m_prev = source;
    source->m_next = this;
    return true;
}

// --- sources ---------------------------------------------------------------------------------

uint32_t XoTextFilterUTF16::UnitsAtCursor() const {
    // Needs m_index < m_length; callers check that first. A surrogate without its partner counts
    // as one unit.
    if (!m_reverse) {
        return XoIsHighSurrogate(m_units[m_index]) && m_index + 1 < m_length &&
                       XoIsLowSurrogate(m_units[m_index + 1])
                   ? 2
                   : 1;
    }
    // Backwards, m_index counts the units used from the end: with length 5 and index 1 the cursor
    // is on unit 3. A pair is met at its low half, so the high half is looked for before it.
    uint32_t p = m_length - 1 - m_index;
    return XoIsLowSurrogate(m_units[p]) && p > 0 && XoIsHighSurrogate(m_units[p - 1]) ? 2 : 1;
}

XoCodepoint XoTextFilterUTF16::GetNextCodepoint() {
    if (m_index >= m_length) return kUTF16End;
    if (!m_reverse) {
        uint32_t units = 0;
        return XoUnitsCodepointAt(m_units, m_length, m_index, units);
    }
    uint32_t p = m_length - 1 - m_index;
    if (UnitsAtCursor() == 2) return XoStringSurrogatesToCodepoint(m_units[p - 1], m_units[p]);
    return m_units[p];
}

bool XoTextFilterUTF16::AdvanceCursor() {
    // The guard keeps m_index at m_length once the text is used up, so repeated calls change
    // neither the cursor nor later marks.
    if (m_index < m_length) m_index += UnitsAtCursor();
    return m_index < m_length;
}

XoCodepoint XoTextFilterNative::GetNextCodepoint() {
    if (m_index >= m_length) return 0;
    // The cast to uint8_t keeps bytes from 0x80 up from turning negative where char is signed.
    return XoNativeToUnit(uint8_t(m_chars[m_reverse ? m_length - 1 - m_index : m_index]));
}

// --- folding ---------------------------------------------------------------------------------

XoCodepoint XoTextFilterFoldCase::GetNextCodepoint() {
    XoCodepoint cp = m_prev->GetNextCodepoint();
    // ASCII shortcut: 'A' (0x41) becomes 0x61 without a call to ICU.
    if (cp < 0x80) return cp >= 'A' && cp <= 'Z' ? cp + 0x20 : cp;
    // Simple folding gives exactly one code point for one, so U+00DF stays as it is and does not
    // become "ss". That is why this filter can pass cursor moves and marks straight to its source.
    return XoCodepoint(u_foldCase(UChar32(cp), U_FOLD_CASE_DEFAULT));
}

// --- NFC -------------------------------------------------------------------------------------

uint32_t XoTextFilterNormalizeNFC::Consumed() const {
    // A used-up segment counts in full, whatever its normal form's length. Before the first Refill
    // all fields are 0, which gives 0.
    if (m_read >= m_fill) return m_segment_end;
    if (m_read == 0) return m_segment_start;
    // The cap matters when the normal form is longer than its source: U+0958 becomes two units,
    // and after the first of them min(1, 1) already gives the segment end.
    return m_segment_start + std::min(m_read, m_segment_end - m_segment_start);
}

bool XoTextFilterNormalizeNFC::Refill() {
    if (!m_prev->HasData()) return false;
    m_prev->MarkText();
    // Marking the source and reading the mark back gives the offset in original units, whatever
    // filters lie upstream.
    m_segment_start = m_prev->GetMarkedLength() - 1;
    uint32_t count = 0;
    uint32_t begin = 0; // where the segment starts in m_input
    if (!m_reverse) {
        while (m_prev->HasData()) {
            XoCodepoint cp = m_prev->GetNextCodepoint();
            uint32_t units = cp >= 0x10000 ? 2 : 1;
            // The count > 0 test takes the first code point unconditionally, so each segment makes
            // progress. A pair that would cross the 256-unit limit is left whole for the next
            // segment.
            if (count > 0 && (count + units > kSegmentUnits || StartsSegment(cp))) break;
            count += XoStringCodepointToSurrogates(cp, m_input + count);
            m_prev->AdvanceCursor();
        }
    } else {
        // Backwards the units are stored from the end of the buffer, so the segment ends up
        // in text order; it ends with the first code point that starts a segment.
        begin = kSegmentUnits;
        while (m_prev->HasData()) {
            XoCodepoint cp = m_prev->GetNextCodepoint();
            uint32_t units = cp >= 0x10000 ? 2 : 1;
            if (count + units > kSegmentUnits) break;
            // For "a", "e", U+0301 read backwards, the mark goes to slot 255 and "e" to 254; "e"
            // starts a segment, so the loop ends with the two in text order and "a" left for the
            // next Refill.
            begin -= units;
            XoStringCodepointToSurrogates(cp, m_input + begin);
            count += units;
            // Advances before the test because the starting code point belongs to this segment;
            // forwards it belongs to the next one.
            m_prev->AdvanceCursor();
            if (StartsSegment(cp)) break;
        }
    }
    m_prev->MarkText();
    m_segment_end = m_prev->GetMarkedLength() - 1;

    const XoUnichar* input = m_input + begin;
    // Text below U+0300 is its own normal form: nothing there composes or decomposes.
    bool stable = std::all_of(input, input + count, [](XoUnichar unit) { return unit < 0x300; });
    int32_t written = -1;
    if (!stable && NFCInstance() != nullptr) {
        UErrorCode status = U_ZERO_ERROR;
        // Input and output are separate buffers because ICU does not allow them to overlap. The
        // result may be shorter or longer than count.
        written = unorm2_normalize(NFCInstance(), reinterpret_cast<const UChar*>(input), int32_t(count),
                                   reinterpret_cast<UChar*>(m_normal), int32_t(std::size(m_normal)), &status);
        if (U_FAILURE(status)) written = -1;
    }
    if (written < 0) {
        // A segment ICU cannot normalise is served as it stands.
        std::memcpy(m_normal, input, count * sizeof(XoUnichar));
        written = int32_t(count);
    }
    m_fill = uint32_t(written);
    m_read = 0;
    return m_fill > 0;
}

// Needs m_read < m_fill, otherwise p wraps around. r_units is how far AdvanceCursor must move
// m_read.
XoCodepoint XoTextFilterNormalizeNFC::CodepointAtCursor(uint32_t& r_units) const {
    if (!m_reverse) return XoUnitsCodepointAt(m_normal, m_fill, m_read, r_units);
    uint32_t p = m_fill - 1 - m_read;
    if (XoIsLowSurrogate(m_normal[p]) && p > 0 && XoIsHighSurrogate(m_normal[p - 1])) {
        r_units = 2;
        return XoStringSurrogatesToCodepoint(m_normal[p - 1], m_normal[p]);
    }
    r_units = 1;
    return m_normal[p];
}

XoCodepoint XoTextFilterNormalizeNFC::GetNextCodepoint() {
    // Peeking may pull a whole segment, which moves the source's cursor ahead of this one. Marks
    // must therefore be taken here, not upstream; they do not shift, as the new segment starts
    // where the last one ended.
    if (m_read >= m_fill && !Refill()) return kUTF16End;
    uint32_t units = 0;
    return CodepointAtCursor(units);
}

bool XoTextFilterNormalizeNFC::AdvanceCursor() {
    // Refilling here too lets a caller skip a code point without having peeked at it.
    if (m_read >= m_fill && !Refill()) return false;
    uint32_t units = 0;
    CodepointAtCursor(units);
    m_read += units;
    return HasData();
}

// --- chains ----------------------------------------------------------------------------------

XoTextFilterChain::XoTextFilterChain(const void* chars, uint32_t length, XoTextFilterStorage storage,
                                     XoStringOptions options, bool reverse) {
    bool unicode = storage == kXoTextFilterStorageUTF16;
    // The source keeps only the pointer, so the text must outlive the chain.
    if (unicode)
        m_last = &m_utf16.emplace(static_cast<const XoUnichar*>(chars), length, reverse);
    else
        m_last = &m_native.emplace(static_cast<const char*>(chars), length, reverse);
    if (options == kXoStringOptionsCaseless || options == kXoStringOptionsNormalizedCaseless) {
        // The filters point at each other inside this object's optionals, so the chain must not be
        // copied or moved. Folding is placed first so that NFC works on folded code points.
        m_fold.emplace().PlaceAfter(m_last);
        m_last = &*m_fold;
    }
    if (unicode && (options == kXoStringOptionsNormalized || options == kXoStringOptionsNormalizedCaseless)) {
        m_nfc.emplace(reverse).PlaceAfter(m_last);
        m_last = &*m_nfc;
    }
}

namespace {
const XoStringRecord* TextOf(XoStringRef string) {
    return XoStringRecordResolve(string);
}
} // namespace

XoTextFilterChain::XoTextFilterChain(XoStringRef string, XoStringOptions options, bool reverse)
    : XoTextFilterChain(TextOf(string)->chars, TextOf(string)->length,
                        XoStringRecordIsUnicode(TextOf(string)) ? kXoTextFilterStorageUTF16
                                                                : kXoTextFilterStorageNative,
                        options, reverse) {}

// Each side answers in its own units: "abc" and "abd" give {2, 2}, while under NFC U+00E9 against
// "e" plus U+0301 gives {1, 2}.
XoTextFilterConsumed XoTextFilterWalkShared(XoTextFilter& fa, XoTextFilter& fb) {
    if (fa.GetNextCodepoint() == fb.GetNextCodepoint()) {
        for (;;) {
            fa.AdvanceCursor();
            fb.AdvanceCursor();
            // Tested before the next comparison because the sources' end values, 0xFFFF and 0,
            // differ and can also occur as text.
            if (!fa.HasData() || !fb.HasData()) break;
            if (fa.GetNextCodepoint() != fb.GetNextCodepoint()) break;
        }
    }
    fa.MarkText();
    fb.MarkText();
    return {fa.GetMarkedLength() - 1, fb.GetMarkedLength() - 1};
}
