// Measuring runs: widths through the run's font, line metrics, and the caret positions and
// hit testing inside a run.
#include "fields/block.h"

#include "fields/paragraph.h"
#include "foundation/text/string.h"

#include <algorithm>

// Turns text ranges into widths and back into indices for one run. Everything horizontal rests on
// measuring a stretch of the paragraph's text with the run's font, so the run must be open; a
// resolved image replaces the text and supplies its own size. Caret positions come from measuring
// the prefix before an index, and hit testing walks the characters comparing x with those
// positions. Odd levels run right to left, so positions fall as the index grows.
float XoBlock::measure(int32_t start, int32_t length) const {
    if (length <= 0 || m_paragraph == nullptr) return 0;
    if (XoObject* image = getImage()) {
        int32_t width = 0, height = 0;
        m_paragraph->owner().getInlineImageSize(image, width, height);
        return float(width);
    }
    XoStringRef text = m_paragraph->getTextRef();
    int32_t text_length = int32_t(XoStringGetLength(text));
    start = std::clamp(start, 0, text_length);
    int32_t end = std::min(start + length, text_length);
    // A trailing line separator and then one tab are left out: four units "ab", tab, separator
    // measure as "ab".
    if (end > start && XoParagraph::isLineSeparator(XoStringGetCharAtIndex(text, uint32_t(end - 1)))) --end;
    if (end > start && XoStringGetCharAtIndex(text, uint32_t(end - 1)) == u'\t') --end;
    if (end <= start) return 0;
    return XoFontMeasureTextSubstringFloat(m_font, text, uint32_t(start), uint32_t(end - start),
                                           m_paragraph->owner().getDeviceTransform());
}

float XoBlock::getWidth(bool recording) {
    if (XoObject* image = getImage()) {
        int32_t width = 0, height = 0;
        m_paragraph->owner().getInlineImageSize(image, width, height);
        return float(width);
    }
    if (recording) return measure(m_index, m_size);
    // Zero also means not measured yet, so a run with no width is measured on every call.
    // Recording bypasses the cache both ways.
    if (m_width == 0) m_width = measure(m_index, m_size);
    return m_width;
}

float XoBlock::getAscent() const {
    // A positive shift lowers the run: it takes from the ascent and adds to the descent.
    float shift = (m_flags & kXoBlockHasShift) != 0 ? float(m_attributes->textShift) : 0;
    if (XoObject* image = getImage()) {
        int32_t width = 0, height = 0;
        m_paragraph->owner().getInlineImageSize(image, width, height);
        // Two units of room go above the image: height 20 unshifted gives 22. At height minus
        // shift of -2 the sum reaches 0 and stays there.
        return float(height) - shift < -2 ? 0 : float(height) - shift + 2;
    }
    return std::max(XoFontGetAscent(m_font) - shift, 0.0f);
}

float XoBlock::getDescent() const {
    float shift = (m_flags & kXoBlockHasShift) != 0 ? float(m_attributes->textShift) : 0;
    if (getImage() != nullptr) return std::max(shift, 0.0f);
    return std::max(XoFontGetDescent(m_font) + shift, 0.0f);
}

float XoBlock::getLeading() const {
    if (getImage() != nullptr) return 2;
    return XoFontGetLeading(m_font);
}

float XoBlock::getXOfIndex(int32_t index) const {
    int32_t k = std::clamp(index - m_index, 0, m_size);
    // Past a closing tab, the caret goes to the segment's edge, because measure leaves the tab
    // out.
    if (m_size > 0 && k == m_size && index > 0 && m_segment_width >= 0 && m_paragraph != nullptr &&
        XoStringGetCharAtIndex(m_paragraph->getTextRef(), uint32_t(index - 1)) == u'\t')
        return m_segment_width;
    if ((m_level & 1) != 0) {
        float width = m_width != 0 ? m_width : measure(m_index, m_size);
        // The prefix is taken from the right edge: m_x 10, width 50 and a prefix of 20 give 40.
        return m_x + width - measure(m_index, k);
    }
    return m_x + measure(m_index, k);
}

int32_t XoBlock::getIndexAtX(float x, bool snap_to_chunk, bool last_of_line, bool towards_end) const {
    x -= m_x;
    int32_t end = getEnd();
    if (XoObject* image = getImage()) {
        if (snap_to_chunk) return m_index;
        int32_t width = 0, height = 0;
        m_paragraph->owner().getInlineImageSize(image, width, height);
        return x >= float(width) / 2 ? m_index + 1 : m_index;
    }
    if (m_paragraph == nullptr) return m_index;
    bool rtl = (m_level & 1) != 0;
    auto position = [&](int32_t index) { return getXOfIndex(index) - m_x; };
    int32_t previous = m_index;
    float previous_position = rtl ? (m_width != 0 ? m_width : measure(m_index, m_size)) : 0;
    int32_t answer = end;
    while (previous < end) {
        int32_t boundary = std::min(m_paragraph->nextChar(previous), end);
        // Forces progress if nextChar does not advance, so the loop ends.
        if (boundary <= previous) boundary = end;
        float here = position(boundary);
        float threshold = here;
        // With edges at 0 and 10 the threshold is 5, so x 6 lands after the character; snapping
        // uses 10 and keeps it before.
        if (!snap_to_chunk && here != previous_position) threshold = (here + previous_position) / 2;
        bool before = rtl ? x >= threshold : x < threshold;
        if (before) {
            // Several indices can share one position; this picks the last or the first of them.
            if (towards_end) {
                answer = previous;
                while (answer < boundary && position(answer) == here)
                    ++answer;
            } else {
                answer = previous;
                while (answer > m_index && position(answer - 1) == position(answer))
                    --answer;
            }
            break;
        }
        if (boundary >= end) {
            answer = boundary;
            break;
        }
        previous = boundary;
        previous_position = here;
    }
    // Index `end` also starts the text that follows, so the answer steps back one character unless
    // the paragraph ends here.
    if (answer == end && last_of_line && end < int32_t(m_paragraph->getLength()))
        answer = m_paragraph->prevChar(answer);
    return answer;
}
