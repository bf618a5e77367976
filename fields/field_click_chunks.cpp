// Hit testing a field's shown text and the reports of the click and mouse chunk functions (see
// field_click_chunks.h).
#include "fields/field_click_chunks.h"

#include "fields/field.h"
#include "fields/field_ranges.h"

namespace {

// The shown paragraph whose band holds y, its top in card coordinates, and the index where it
// starts; the first paragraph takes any y above the text and the last any y below it.
XoParagraph* ParagraphAtY(XoField* field, int32_t y, int32_t& r_top, int32_t& r_index) {
    XoParagraph* ring = field->getParagraphs();
    uint16_t fixed = field->getFixedHeight();
    r_top = field->getParagraphTop(ring);
    r_index = 0;
    XoParagraph* paragraph = ring;
    while (true) {
        int32_t height = paragraph->getHeight(fixed);
        if (y < r_top + height || paragraph->next() == ring) return paragraph;
        r_top += height;
        r_index += int32_t(paragraph->getLength()) + 1;
        paragraph = paragraph->next();
    }
}

} // namespace

bool XoFieldLocateCharAtPoint(XoField* field, XoPoint point, const XoFieldLocateOptions& options,
                              int32_t& r_start, int32_t& r_end) {
    r_start = r_end = 0;
    if (field == nullptr || field->getOpenCount() == 0 || field->getParagraphs() == nullptr) return false;
    // Edits lay the text out lazily: the lines must be there before they are hit.
    field->relayout(false);
    int32_t top = 0, base = 0;
    XoParagraph* paragraph = ParagraphAtY(field, point.y, top, base);
    int32_t height = paragraph->getHeight(field->getFixedHeight());
    if (options.stopBelow && point.y >= top + height) return false;
    if (options.wholeLine || (options.characters && field->isListField())) {
        bool separator =
            options.includeSeparator && !field->isListField() && paragraph->next() != field->getParagraphs();
        r_start = base;
        r_end = base + int32_t(paragraph->getLength()) + (separator ? 1 : 0);
        return true;
    }
    // The character whose cell holds the x (not the caret position nearest to it).
    int32_t start = 0, end = 0;
    paragraph->getIndexAtPoint(point.x - field->getTextOriginX(), point.y - top, field->getFixedHeight(),
                               !options.characters, true, start, end);
    r_start = base + start;
    r_end = base + end;
    return end > start;
}

bool XoFieldRangeAtPoint(XoField* field, XoPoint point, XoFieldPointForm form, int32_t& r_start,
                         int32_t& r_end) {
    XoFieldLocateOptions options;
    options.stopBelow = true;
    options.wholeLine = form == XoFieldPointForm::kLine;
    options.characters = form == XoFieldPointForm::kChar || form == XoFieldPointForm::kCharChunk;
    return XoFieldLocateCharAtPoint(field, point, options, r_start, r_end);
}

bool XoFieldReportAtPoint(XoField* field, XoPoint point, XoFieldPointForm form, XoStringRef& r_text) {
    int32_t start = 0, end = 0;
    if (!XoFieldRangeAtPoint(field, point, form, start, end)) return XoStringCreateMutable(0, r_text);
    XoParagraph* ring = field->getParagraphs();
    switch (form) {
    case XoFieldPointForm::kChar:
    case XoFieldPointForm::kText:
        return XoFieldTextOfRange(ring, start, end, r_text);
    case XoFieldPointForm::kCharChunk:
    case XoFieldPointForm::kChunk:
        return XoFieldDescribeCharRange(field, ring, start, end, false, r_text);
    case XoFieldPointForm::kLine:
        return XoFieldDescribeLineRange(field, ring, start, end, r_text);
    }
    return XoStringCreateMutable(0, r_text);
}
