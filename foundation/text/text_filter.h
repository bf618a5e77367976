// Text filters: chained readers that deliver the code points of a text one at a time, forwards
// or backwards, optionally case-folded and NFC-normalised. Comparison, hashing and search run
// on them whenever UTF-16 text takes part.
//
// A chain is held by value (XoTextFilterChain), on the caller's stack: building one never
// allocates, so an operation that answers with a plain result (equal, ordering, hash) cannot
// fail half-way.
#pragma once

#include "foundation/text/string.h"

#include <cstdint>
#include <optional>

enum XoTextFilterStorage : uint32_t {
    kXoTextFilterStorageNative = 1,
    kXoTextFilterStorageUTF16 = 9,
};

// Each filter links to its consumer (downstream) and its source (upstream). Marks count code
// units of the original text: GetMarkedLength is one more than the marked position, so a
// filter that was never marked answers 0 and callers subtract 1.
class XoTextFilter {
  public:
    XoTextFilter() = default;
    XoTextFilter(const XoTextFilter&) = delete;
    XoTextFilter& operator=(const XoTextFilter&) = delete;
    virtual ~XoTextFilter() = default;

    // The code point at the cursor, without moving it; an end value once the text is used up.
    virtual XoCodepoint GetNextCodepoint() = 0;
    // Moves past the current code point; true while data remains.
    virtual bool AdvanceCursor() = 0;
    virtual bool HasData() = 0;
    virtual void MarkText() = 0;
    virtual uint32_t GetMarkedLength() = 0;

    // Makes `consumer` read from this filter.
    bool PlaceBefore(XoTextFilter* consumer);
    // Makes this filter read from `source`; source filters have no upstream and refuse.
    virtual bool PlaceAfter(XoTextFilter* source);

  protected:
    XoTextFilter* m_next = nullptr;
    XoTextFilter* m_prev = nullptr;
};

// Over UTF-16 units; joins valid surrogate pairs; 0xFFFF at the end.
class XoTextFilterUTF16 final : public XoTextFilter {
  public:
    XoTextFilterUTF16(const XoUnichar* units, uint32_t length, bool reverse)
        : m_units(units), m_length(length), m_reverse(reverse) {}
    XoCodepoint GetNextCodepoint() override;
    bool AdvanceCursor() override;
    bool HasData() override { return m_index < m_length; }
    void MarkText() override { m_marked = m_index + 1; }
    uint32_t GetMarkedLength() override { return m_marked; }
    bool PlaceAfter(XoTextFilter*) override { return false; }

  private:
    uint32_t UnitsAtCursor() const;

    const XoUnichar* m_units;
    uint32_t m_length;
    uint32_t m_index = 0;
    uint32_t m_marked = 0;
    bool m_reverse;
};

// Over native characters, mapped to their code points; 0 at the end.
class XoTextFilterNative final : public XoTextFilter {
  public:
    XoTextFilterNative(const char* chars, uint32_t length, bool reverse)
        : m_chars(chars), m_length(length), m_reverse(reverse) {}
    XoCodepoint GetNextCodepoint() override;
    bool AdvanceCursor() override { return ++m_index < m_length; }
    bool HasData() override { return m_index < m_length; }
    void MarkText() override { m_marked = m_index + 1; }
    uint32_t GetMarkedLength() override { return m_marked; }
    bool PlaceAfter(XoTextFilter*) override { return false; }

  private:
    const char* m_chars;
    uint32_t m_length;
    uint32_t m_index = 0;
    uint32_t m_marked = 0;
    bool m_reverse;
};

// Simple case folding of its source's code points.
class XoTextFilterFoldCase final : public XoTextFilter {
  public:
    XoCodepoint GetNextCodepoint() override;
    bool AdvanceCursor() override { return m_prev->AdvanceCursor(); }
    bool HasData() override { return m_prev->HasData(); }
    void MarkText() override { m_prev->MarkText(); }
    uint32_t GetMarkedLength() override { return m_prev->GetMarkedLength(); }
};

// NFC of its source, one segment at a time: a segment runs up to the next code point with
// Grapheme_Base or White_Space (backwards: up to and including one), or until 256 units are
// buffered. Marks are exact at segment boundaries; inside a segment whose normalised form
// differs from its source they are the segment start plus the normalised units consumed,
// capped at the segment end.
class XoTextFilterNormalizeNFC final : public XoTextFilter {
  public:
    static constexpr uint32_t kSegmentUnits = 256;

    explicit XoTextFilterNormalizeNFC(bool reverse) : m_reverse(reverse) {}
    XoCodepoint GetNextCodepoint() override;
    bool AdvanceCursor() override;
    bool HasData() override { return m_read < m_fill || m_prev->HasData(); }
    void MarkText() override { m_marked = Consumed() + 1; }
    uint32_t GetMarkedLength() override { return m_marked; }

  private:
    // Reads the next segment from the source; false when the source has none.
    bool Refill();
    XoCodepoint CodepointAtCursor(uint32_t& r_units) const;
    uint32_t Consumed() const;

    // The source segment, then its normal form (NFC expands a text at most threefold).
    XoUnichar m_input[kSegmentUnits];
    XoUnichar m_normal[3 * kSegmentUnits];
    uint32_t m_fill = 0;
    uint32_t m_read = 0; // forwards: index into m_normal; backwards: units used from its end
    uint32_t m_segment_start = 0;
    uint32_t m_segment_end = 0;
    uint32_t m_marked = 0;
    bool m_reverse;
};

// A complete chain over one text: the source for its storage, then folding for options 2 and
// 3, then NFC for UTF-16 text with options 1 and 3. last() is the filter to read.
class XoTextFilterChain {
  public:
    XoTextFilterChain(const void* chars, uint32_t length, XoTextFilterStorage storage,
                      XoStringOptions options, bool reverse);
    // Over a string's text (an indirect string reads its target).
    XoTextFilterChain(XoStringRef string, XoStringOptions options, bool reverse);
    XoTextFilterChain(const XoTextFilterChain&) = delete;
    XoTextFilterChain& operator=(const XoTextFilterChain&) = delete;

    XoTextFilter& last() { return *m_last; }

  private:
    std::optional<XoTextFilterUTF16> m_utf16;
    std::optional<XoTextFilterNative> m_native;
    std::optional<XoTextFilterFoldCase> m_fold;
    std::optional<XoTextFilterNormalizeNFC> m_nfc;
    XoTextFilter* m_last = nullptr;
};

// Units two filters consumed while walking their texts in step.
struct XoTextFilterConsumed {
    uint32_t a;
    uint32_t b;
};

// Walks both filters while their code points agree, then answers the units each side
// consumed up to the first difference (or the end of either text).
XoTextFilterConsumed XoTextFilterWalkShared(XoTextFilter& fa, XoTextFilter& fb);
