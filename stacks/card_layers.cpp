// Card layer entries: binding to their controls by id and their record.
#include "stacks/card_layers.h"

#include "fields/paragraph.h"
#include "foundation/text/string.h"
#include "objects/object.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file_io.h"

#include <new>

// A binding changed is a ring change to the walks over the card's layers.
void XoObjectReference::setControl(XoObject* control) {
    // The count this raises is what an open card compares before it reuses its control index, so
    // each change of a binding makes the card drop that index.
    XoRingsChanged();
    m_control.assign(control);
    // The id is kept beside the handle so that resolve can find the control again after
    // releaseControl. A null control also sets the id to 0, so the entry then names nothing.
    m_id = control != nullptr ? control->getId() : 0;
}

void XoObjectReference::setId(uint32_t id) {
    XoRingsChanged();
    // resolve answers with a bound control without looking at the id, so a handle left here would
    // keep the entry on the old control.
    m_control.clear();
    m_id = id;
}

XoObject* XoObjectReference::resolve() {
    if (XoObject* control = m_control.get(); control != nullptr) return control;
    XoObject* card = m_card.get();
    if (card == nullptr) return nullptr;
    XoObject* stack = card->getParent();
    if (stack == nullptr || stack->getTypeCode() != kXoObjectTypeStack) return nullptr;
    XoObject* control = static_cast<XoStack*>(stack)->findControlById(kXoObjectTypeAnyControl, m_id, false);
    // Only a lookup that binds something counts as a change; a missing control can be looked for
    // again and again without costing the card its index.
    if (control != nullptr) XoRingsChanged();
    m_control.assign(control);
    return control;
}

// Keeps the id, so the next resolve binds the entry again. Walks over a closed card use this to
// let go of the controls they bound.
void XoObjectReference::releaseControl() {
    XoRingsChanged();
    m_control.clear();
}

bool XoObjectReference::visit(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    XoObject* control = resolve();
    return control == nullptr || control->visit(flags, part, visitor);
}

uint32_t XoObjectReference::save(XoObjectOutputStream& stream) const {
    if (uint32_t status = XoIOWriteUInt8(kXoCardRecordLayerEntry, stream); status != kXoIOStatusOk)
        return status;
    return XoIOWriteUInt32(m_id, stream);
}

// Reads into a local first, so a failed read leaves the entry as it was. The control is not looked
// up here, since it may not have been read yet.
uint32_t XoObjectReference::load(XoObjectInputStream& stream) {
    uint32_t id = 0;
    if (uint32_t status = XoIOReadUInt32(id, stream); status != kXoIOStatusOk) return status;
    setId(id);
    return kXoIOStatusOk;
}

// Per-card data.

namespace {

// The paragraph kinds of a field's per-card record.
constexpr uint8_t kParagraphRecord = 12;
constexpr uint8_t kParagraphRecordWithAttributes = 26;

} // namespace

// The base is built afresh, so the copy does not take over the source's ring links. m_paragraphs
// stays null: until a copied ring is passed to setParagraphs, getParagraphs on a copy without
// plain text makes one empty paragraph.
XoCardData::XoCardData(const XoCardData& source)
    : XoDLList(), m_id_word(source.m_id_word), m_hilite(source.m_hilite),
      m_plain_text(source.m_plain_text != nullptr ? XoValueRetainAs(source.m_plain_text) : nullptr) {}

XoCardData::~XoCardData() {
    XoParagraphDeleteRing(m_paragraphs);
    XoValueRelease(m_plain_text);
}

// Splits into a local ring and stores it only when complete, so when memory runs out the plain
// text is still there for a later call. "a\r\nb\n" gives three paragraphs, "a", "b" and an empty
// one, because a line end at the very end still starts a line.
XoParagraph* XoCardData::getParagraphs() {
    if (m_paragraphs != nullptr) return m_paragraphs;
    XoParagraph* ring = nullptr;
    XoStringRef text = hasPlainText() && m_plain_text != nullptr ? m_plain_text : kXoEmptyString;
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (true) {
        // Old records end their lines with CR, LF or both.
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n' &&
               XoStringGetCharAtIndex(text, end) != '\r')
            ++end;
        auto* paragraph = new (std::nothrow) XoParagraph;
        XoStringRef piece = nullptr;
        if (paragraph == nullptr || !paragraph->isValid() ||
            !XoStringCopySubstring(text, XoRangeMake(start, end - start), piece) ||
            !paragraph->setText(piece)) {
            XoValueRelease(piece);
            delete paragraph;
            XoParagraphDeleteRing(ring);
            return nullptr;
        }
        XoValueRelease(piece);
        paragraph->appendTo(ring);
        // Tested after the append, so an empty text still yields one paragraph.
        if (end >= length) break;
        start = end + 1;
        // CR LF counts as one line end, while LF CR counts as two and gives an empty paragraph
        // between them.
        if (XoStringGetCharAtIndex(text, end) == '\r' && start < length &&
            XoStringGetCharAtIndex(text, start) == '\n')
            ++start;
    }
    setParagraphs(ring);
    return m_paragraphs;
}

void XoCardData::setParagraphs(XoParagraph* paragraphs) {
    // Passing the ring already held is allowed; without the test it would be deleted and then
    // kept.
    if (paragraphs != m_paragraphs) XoParagraphDeleteRing(m_paragraphs);
    m_paragraphs = paragraphs;
    // The bit goes together with the text, as save picks the record's form by the bit alone. The
    // card id in the lower bits stays.
    m_id_word &= ~kPlainTextBit;
    XoValueRelease(m_plain_text);
    m_plain_text = nullptr;
}

// The caller must delete the ring or give it to another record. A plain text not yet split is not
// handed over: the answer is then null, and getParagraphs has to be called first.
XoParagraph* XoCardData::takeParagraphs() {
    XoParagraph* paragraphs = m_paragraphs;
    m_paragraphs = nullptr;
    return paragraphs;
}

uint32_t XoCardData::load(XoObjectInputStream& stream, uint32_t owner_type, uint32_t version) {
    // Bit 31 of the word just read decides below whether a field's text follows as a string or as
    // paragraph records.
    if (uint32_t status = XoIOReadUInt32(m_id_word, stream); status != kXoIOStatusOk) return status;
    if (owner_type == kXoObjectTypeButton) {
        uint8_t hilite = 0;
        if (uint32_t status = XoIOReadUInt8(hilite, stream); status != kXoIOStatusOk) return status;
        setHilite(hilite != 0);
        return kXoIOStatusOk;
    }
    if (hasPlainText()) {
        XoStringRef text = nullptr;
        if (uint32_t status = XoIOReadLegacyString(text, stream, 1, true, true); status != kXoIOStatusOk)
            return status;
        XoValueRelease(m_plain_text);
        m_plain_text = text;
        return kXoIOStatusOk;
    }
    XoParagraph* ring = nullptr;
    while (true) {
        uint8_t kind = 0;
        if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) {
            XoParagraphDeleteRing(ring);
            return status;
        }
        // The paragraphs have no count or end mark, so the list ends at the first byte of another
        // kind. Some byte must therefore follow it; a failed read here fails the whole record.
        if (kind != kParagraphRecord && kind != kParagraphRecordWithAttributes) break;
        auto* paragraph = new (std::nothrow) XoParagraph;
        if (paragraph == nullptr || !paragraph->isValid()) {
            delete paragraph;
            XoParagraphDeleteRing(ring);
            return kXoIOStatusError;
        }
        if (uint32_t status = paragraph->load(stream, version, kind == kParagraphRecordWithAttributes);
            status != kXoIOStatusOk) {
            delete paragraph;
            XoParagraphDeleteRing(ring);
            return status;
        }
        paragraph->appendTo(ring);
    }
    // The old ring goes only now, so a read that fails halfway leaves the earlier paragraphs in
    // place.
    XoParagraphDeleteRing(m_paragraphs);
    m_paragraphs = ring;
    // The byte that ended the list starts the caller's next record, so it is given back.
    return stream.unreadByte();
}

uint32_t XoCardData::save(XoObjectOutputStream& stream, uint8_t kind, uint32_t part, uint32_t version) const {
    uint32_t id_word = m_id_word;
    if (part != 0) {
        // A pickled record names no card; a plain text keeps its bit, so that the text that
        // follows is read as what it is.
        if (getId() != part) return kXoIOStatusOk;
        // For part 5, an id word of 0x80000005 is written as 0x80000000, and a plain 5 as 0.
        id_word = m_id_word & kPlainTextBit;
    }
    if (uint32_t status = XoIOWriteUInt8(kind, stream); status != kXoIOStatusOk) return status;
    if (uint32_t status = XoIOWriteUInt32(id_word, stream); status != kXoIOStatusOk) return status;
    // The form follows the kind given here, while load goes by the owner's type, so a button's
    // data has to be saved with the button kind.
    if (kind == kXoCardRecordButtonData) return XoIOWriteUInt8(m_hilite != 0 ? 1 : 0, stream);
    if (hasPlainText()) return XoIOWriteLegacyString(m_plain_text, stream, 1, true);
    // The id word alone is a valid record: load meets another kind of byte at once and leaves the
    // field without paragraphs.
    if (m_paragraphs == nullptr) return kXoIOStatusOk;
    XoParagraph* paragraph = m_paragraphs;
    do {
        if (uint32_t status = paragraph->save(stream, version); status != kXoIOStatusOk) return status;
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    return kXoIOStatusOk;
}
