// The field's whole text: the plain text of a card (paragraphs joined by line feeds) and its
// replacement, the formatted text (a line feed at every wrapped line's end, list labels before
// list paragraphs), and the pages the laid-out text fills.
#include "fields/field.h"

#include "foundation/text/string.h"
#include "stacks/card_layers.h"

#include <algorithm>
#include <new>
#include <string>
#include <vector>

namespace {

// Appends a range of a string (code units).
bool Append(XoStringRef target, XoStringRef source, uint32_t start, uint32_t length) {
    return length == 0 || XoStringAppendSubstring(target, source, XoRangeMake(start, length));
}

bool AppendUnits(XoStringRef target, const std::u16string& units) {
    return units.empty() || XoStringAppendChars(target, reinterpret_cast<const XoUnichar*>(units.data()),
                                                uint32_t(units.size()));
}

// A new paragraph of the text piece, owned by the field.
XoParagraph* MakeParagraph(XoField* field, XoStringRef text, uint32_t start, uint32_t length) {
    auto* paragraph = new (std::nothrow) XoParagraph;
    if (paragraph == nullptr || !paragraph->isValid()) {
        delete paragraph;
        return nullptr;
    }
    paragraph->setOwner(field);
    XoStringRef piece = nullptr;
    if (!XoStringCopySubstring(text, XoRangeMake(start, length), piece) || !paragraph->setText(piece)) {
        XoValueRelease(piece);
        delete paragraph;
        return nullptr;
    }
    XoValueRelease(piece);
    return paragraph;
}

// The paragraphs of a plain text: one per line-feed-separated piece (an empty text is one empty
// paragraph; a final line feed ends in an empty one).
XoParagraph* TextToParagraphs(XoField* field, XoStringRef text) {
    XoParagraph* ring = nullptr;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (true) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
            ++end;
        XoParagraph* paragraph = MakeParagraph(field, text, start, end - start);
        if (paragraph == nullptr) {
            XoParagraphDeleteRing(ring);
            return nullptr;
        }
        paragraph->appendTo(ring);
        if (end >= length) break;
        start = end + 1;
    }
    return ring;
}

// The formatted form's text: single line feeds join lines with a space; an empty line ends a
// paragraph and each further one is an empty paragraph.
bool UnformatText(XoStringRef text, XoStringRef& r_plain) {
    std::u16string out;
    uint32_t length = XoStringGetLength(text);
    uint32_t i = 0;
    while (i < length) {
        XoUnichar c = XoStringGetCharAtIndex(text, i);
        if (c != '\n') {
            out.push_back(char16_t(c));
            ++i;
            continue;
        }
        uint32_t run = 0;
        while (i < length && XoStringGetCharAtIndex(text, i) == '\n') {
            ++run;
            ++i;
        }
        if (run == 1 && i < length) {
            out.push_back(u' ');
        } else {
            out.append(run - 1, u'\n');
            if (i >= length && run == 1) out.push_back(u'\n');
        }
    }
    return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(out.data()), uint32_t(out.size()),
                                   r_plain);
}

// The list label of a paragraph: tabs for its depth, then its bullet or number and a tab.
std::u16string ListLabel(const XoParagraph& paragraph, const XoParagraph* last) {
    std::u16string label;
    uint32_t style = paragraph.getListStyle();
    if (style == 0) return label;
    label.append(paragraph.getListDepth(), u'\t');
    if (style >= kXoListStyleDisc && style <= kXoListStyleSquare) {
        label.push_back(char16_t(listBulletChar(style, true)));
    } else if (style != kXoListStyleSkip) {
        XoStringRef number = nullptr;
        if (paragraph.getListLabel(last, number)) {
            for (uint32_t i = 0; i < XoStringGetLength(number); ++i)
                label.push_back(char16_t(XoStringGetCharAtIndex(number, i)));
        }
        XoValueRelease(number);
    }
    label.push_back(u'\t');
    return label;
}

} // namespace

bool XoField::getText(uint32_t card_id, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    XoStringRef text = nullptr;
    if (ring == nullptr || !XoStringCreateMutable(0, text)) return false;
    XoParagraph* paragraph = ring;
    do {
        if (paragraph != ring && !XoStringAppendChar(text, '\n')) break;
        if (!Append(text, paragraph->getTextRef(), 0, paragraph->getLength())) break;
        paragraph = paragraph->next();
        if (paragraph == ring) {
            r_text = text;
            return true;
        }
    } while (true);
    XoValueRelease(text);
    return false;
}

bool XoField::setText(uint32_t card_id, XoStringRef text, bool formatted) {
    XoStringRef plain = nullptr;
    if (formatted) {
        if (!UnformatText(text, plain)) return false;
        text = plain;
    }
    XoParagraph* ring = TextToParagraphs(this, text);
    XoValueRelease(plain);
    return ring != nullptr && installParagraphs(card_id, ring);
}

bool XoField::getFormattedText(XoStringRef& r_text) {
    if (m_paragraphs == nullptr) return false;
    XoStringRef text = nullptr;
    if (!XoStringCreateMutable(0, text)) return false;
    XoParagraph* last = m_paragraphs->previous();
    XoParagraph* paragraph = m_paragraphs;
    bool ok = true;
    do {
        if (paragraph != m_paragraphs) ok = ok && XoStringAppendChar(text, '\n');
        paragraph->layout(false, false);
        ok = ok && AppendUnits(text, ListLabel(*paragraph, last));
        XoStringRef source = paragraph->getTextRef();
        const XoLine* line = paragraph->getLines();
        if (line == nullptr) {
            ok = ok && Append(text, source, 0, paragraph->getLength());
        } else {
            do {
                int32_t start = line->getStart(), end = line->getEnd();
                bool last_line = line->next() == paragraph->getLines();
                // A line separator that ends a line becomes the line feed.
                bool separator = end > start && XoParagraph::isLineSeparator(
                                                    XoStringGetCharAtIndex(source, uint32_t(end - 1)));
                if (!last_line || separator) {
                    if (separator) --end;
                    ok = ok && Append(text, source, uint32_t(start), uint32_t(end - start)) &&
                         XoStringAppendChar(text, '\n');
                    if (paragraph->isListParagraph())
                        ok = ok && AppendUnits(text, std::u16string(paragraph->getListDepth() + 1, u'\t'));
                } else {
                    ok = ok && Append(text, source, uint32_t(start), uint32_t(end - start));
                }
                line = line->next();
            } while (line != paragraph->getLines());
        }
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    if (!ok) {
        XoValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

bool XoField::getPageHeights(std::vector<int32_t>& r_heights,
                             std::vector<std::pair<int32_t, int32_t>>* r_ranges) {
    r_heights.clear();
    if (r_ranges != nullptr) r_ranges->clear();
    if (m_paragraphs == nullptr) return true;
    int32_t page = getTextAreaHeight();
    int32_t used = 0;
    int32_t page_start = 0; // the first character of the page (0-based, one separator a paragraph)
    int32_t page_chars = 0; // the characters placed on it
    auto end_page = [&](int32_t height) {
        r_heights.push_back(height);
        if (r_ranges != nullptr) r_ranges->emplace_back(page_start + 1, page_start + page_chars);
        page_start += page_chars;
        page_chars = 0;
        used = 0;
    };
    XoParagraph* paragraph = m_paragraphs;
    do {
        int32_t separator = paragraph->next() != m_paragraphs ? 1 : 0;
        int32_t consumed = 0;
        XoLine* line = nullptr;
        while (true) {
            int32_t remaining = page - used;
            int32_t characters = 0;
            if (paragraph->fitLinesCounting(m_fixed_height, remaining, line, characters)) {
                used = page - remaining;
                page_chars += characters + separator;
                break;
            }
            if (used == 0 && characters == 0) {
                // Nothing fits on an empty page: the paragraph is a page of its own height.
                page_chars += int32_t(paragraph->getLength()) - consumed + separator;
                end_page(paragraph->getHeight(m_fixed_height));
                break;
            }
            consumed += characters;
            page_chars += characters;
            end_page(page - remaining);
        }
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    if (used > 0 || page_chars > 0) end_page(m_paragraphs->isAlone() ? page : used);
    return true;
}

bool XoField::getPlainText(uint32_t card_id, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    XoStringRef text = nullptr;
    if (ring == nullptr || !XoStringCreateMutable(0, text)) return false;
    XoParagraph* last = ring->previous();
    bool ok = true;
    XoParagraph* paragraph = ring;
    do {
        if (paragraph != ring) ok = ok && XoStringAppendChar(text, '\n');
        ok = ok && AppendUnits(text, ListLabel(*paragraph, last)) &&
             Append(text, paragraph->getTextRef(), 0, paragraph->getLength());
        paragraph = paragraph->next();
    } while (paragraph != ring);
    if (!ok) {
        XoValueRelease(text);
        return false;
    }
    r_text = text;
    return true;
}

int32_t XoField::getEncoding(uint32_t card_id) {
    XoParagraph* ring = paragraphsForCard(card_id);
    if (ring == nullptr) return -1;
    bool native = false, unicode = false;
    XoParagraph* paragraph = ring;
    do {
        (paragraph->isTextNative() ? native : unicode) = true;
        paragraph = paragraph->next();
    } while (paragraph != ring);
    return native && unicode ? -1 : unicode ? 1 : 0;
}

void XoField::switchSharedText() {
    if (m_paragraphs == nullptr || m_shown == nullptr) return;
    XoCardData* record = findCardData(0, true);
    if (record == nullptr || record == m_shown) return;
    // The two records swap texts: the shown paragraphs stay on screen under the new record.
    m_shown->setParagraphs(record->takeParagraphs());
    m_shown = record;
}
