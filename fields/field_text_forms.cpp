// The field's text forms over ranges of a card's text, through the export walker, and the
// installation of an imported paragraph list as a card's whole text.
#include "fields/field.h"

#include "fields/rich_text.h"
#include "fields/styled_array.h"
#include "fields/styled_export.h"
#include "foundation/text/string.h"
#include "objects/undo_list.h"
#include "stacks/card_layers.h"

bool XoField::exportAsText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    return ring != nullptr && XoFieldExportText(this, kXoFieldExportPlainText, ring, start, end, r_text);
}

bool XoField::exportAsPlainText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    return ring != nullptr &&
           XoFieldExportText(this, kXoFieldExportPlainTextWithLabels, ring, start, end, r_text);
}

bool XoField::exportAsFormattedText(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    if (ring == nullptr) return false;
    // Line breaks come from the laid-out lines: a closed field has none.
    if (ring == m_paragraphs) relayout(false);
    return XoFieldExportText(this, kXoFieldExportFormattedText, ring, start, end, r_text);
}

bool XoField::exportStyledArray(uint32_t card_id, int32_t start, int32_t end, bool formatted, bool effective,
                                XoArrayRef& r_array) {
    XoParagraph* ring = paragraphsForCard(card_id);
    if (ring == nullptr) return false;
    if (formatted && ring == m_paragraphs) relayout(false);
    return XoFieldExportStyledArray(*this, ring, start, end, formatted, effective, r_array);
}

bool XoField::setStyledText(uint32_t card_id, XoArrayRef array) {
    setState(true, kXoFieldStateImporting);
    XoParagraph* ring = XoFieldImportStyledArray(this, array);
    if (ring == nullptr) ring = XoFieldTextToParagraphs(this, kXoEmptyString);
    bool done = ring != nullptr && installParagraphs(card_id, ring);
    setState(false, kXoFieldStateImporting);
    return done;
}

bool XoField::exportHtml(uint32_t card_id, int32_t start, int32_t end, bool effective, XoDataRef& r_data) {
    XoParagraph* ring = paragraphsForCard(card_id);
    return ring != nullptr && XoFieldExportHtmlParagraphs(this, ring, start, end, effective, r_data);
}

bool XoField::exportRtf(uint32_t card_id, int32_t start, int32_t end, XoStringRef& r_text) {
    XoParagraph* ring = paragraphsForCard(card_id);
    return ring != nullptr && XoFieldExportRtfParagraphs(this, ring, start, end, r_text);
}

bool XoField::setHtmlText(uint32_t card_id, XoValueRef value) {
    setState(true, kXoFieldStateImporting);
    XoParagraph* ring = XoFieldHtmlToParagraphs(this, value);
    bool done = ring != nullptr && installParagraphs(card_id, ring);
    setState(false, kXoFieldStateImporting);
    return done;
}

bool XoField::setRtfText(uint32_t card_id, XoStringRef rtf) {
    setState(true, kXoFieldStateImporting);
    XoParagraph* ring = XoFieldRtfToParagraphs(this, rtf);
    bool done = ring != nullptr && installParagraphs(card_id, ring);
    setState(false, kXoFieldStateImporting);
    return done;
}

bool XoField::installParagraphs(uint32_t card_id, XoParagraph* ring) {
    XoCardData* record = findCardData(card_id, true);
    if (record == nullptr) {
        XoParagraphDeleteRing(ring);
        return false;
    }
    XoParagraph* paragraph = ring;
    do {
        paragraph->setOwner(this);
        paragraph = paragraph->next();
    } while (paragraph != ring);
    // The text an undo record of this field describes is gone.
    if (Xoundolist != nullptr && Xoundolist->getFirstObject() == this) Xoundolist->clear();
    if (record == m_shown && m_paragraphs != nullptr) {
        m_gesture_first = m_gesture_last = nullptr;
        detachParagraphs();
        XoParagraphDeleteRing(m_paragraphs);
        m_paragraphs = ring;
        attachParagraphs();
        resetSelectionState();
        relayout(true);
        resetScrollbars();
        redrawAll();
    } else {
        record->setParagraphs(ring);
    }
    return true;
}
