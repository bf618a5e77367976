// The styled-text carrier: its paragraphs, visits and record.
#include "fields/styled_text_carrier.h"

#include "fields/field.h"
#include "objects/object_visitor.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <new>

// Owns a circular list of paragraphs and carries it through saving and loading. Paragraphs come in
// through setParagraphs or load and leave through takeParagraphs; whatever remains is deleted
// here. The walks stop on coming back to the first paragraph, so each method handles an empty
// carrier before it starts.
XoStyledText::~XoStyledText() {
    XoParagraphDeleteRing(m_paragraphs);
}

void XoStyledText::setParagraphs(XoParagraph* paragraphs) {
    // Setting the held list again must do nothing, or the delete below would free the very list
    // being stored.
    if (paragraphs == m_paragraphs) return;
    XoParagraphDeleteRing(m_paragraphs);
    m_paragraphs = paragraphs;
}

XoParagraph* XoStyledText::takeParagraphs(XoParagraphOwner* owner) {
    XoParagraph* ring = m_paragraphs;
    // Let go before returning, so that the destructor doesn't delete what the caller now holds.
    m_paragraphs = nullptr;
    if (ring == nullptr) return nullptr;
    XoParagraph* paragraph = ring;
    do {
        paragraph->setOwner(owner);
        paragraph = paragraph->next();
    } while (paragraph != ring);
    return ring;
}

bool XoStyledText::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onStyledText(this);
}

bool XoStyledText::visitChildren(uint32_t flags, uint32_t part, XoObjectVisitor* visitor) {
    if (m_paragraphs == nullptr) return true;
    XoParagraph* paragraph = m_paragraphs;
    do {
        // The first paragraph to answer false ends the visit, and the rest are not reached.
        if (!paragraph->visit(flags, part, *visitor)) return false;
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    return true;
}

uint32_t XoStyledText::getMinimumStackFileVersion() const {
    // The floor, which an empty carrier answers; a paragraph needing 7000 raises the result to
    // 7000.
    uint32_t version = 2400;
    if (m_paragraphs == nullptr) return version;
    const XoParagraph* paragraph = m_paragraphs;
    do {
        version = std::max(version, paragraph->getMinimumStackFileVersion());
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    return version;
}

uint32_t XoStyledText::save(XoObjectOutputStream& stream, uint32_t, bool, uint32_t version) {
    // Written even without paragraphs, so an empty carrier's record is this byte alone. No count
    // follows; load finds the end by the next kind byte.
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordStyledText, stream));
    if (m_paragraphs == nullptr) return kXoIOStatusOk;
    XoParagraph* paragraph = m_paragraphs;
    do {
        XO_IO_TRY(paragraph->save(stream, version));
        paragraph = paragraph->next();
    } while (paragraph != m_paragraphs);
    return kXoIOStatusOk;
}

uint32_t XoStyledText::load(XoObjectInputStream& stream, uint32_t version) {
    XoField* owner = XoField::From(getParent());
    while (true) {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        if (kind != kXoParagraphRecord && kind != kXoParagraphRecordWithAttributes)
            return stream.unreadByte();
        auto* paragraph = new (std::nothrow) XoParagraph;
        if (paragraph == nullptr || !paragraph->isValid()) {
            // Covers both failures: deleting null does nothing, and a paragraph that was allocated
            // but is not valid is freed.
            delete paragraph;
            return kXoIOStatusError;
        }
        paragraph->setOwner(owner);
        uint32_t status = paragraph->load(stream, version, kind == kXoParagraphRecordWithAttributes);
        if (status != kXoIOStatusOk) {
            // Not yet in the list, so it must be deleted here; paragraphs loaded before it stay
            // with the carrier.
            delete paragraph;
            return status;
        }
        // Linked only once fully loaded, behind those already held, which keeps the record's
        // order.
        paragraph->appendTo(m_paragraphs);
    }
}
