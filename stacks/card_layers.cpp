// Card layer entries: binding to their controls by id and their record.
#include "stacks/card_layers.h"

#include "objects/object.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file_io.h"

void XoObjectReference::setControl(XoObject* control) {
    m_control.assign(control);
    m_id = control != nullptr ? control->getId() : 0;
}

void XoObjectReference::setId(uint32_t id) {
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
    m_control.assign(control);
    return control;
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

XoCardData::XoCardData(const XoCardData& source)
    : XoDLList(), m_id_word(source.m_id_word), m_hilite(source.m_hilite),
      m_plain_text(source.m_plain_text != nullptr ? XoValueRetainAs(source.m_plain_text) : nullptr) {}

XoCardData::~XoCardData() {
    XoValueRelease(m_plain_text);
}

uint32_t XoCardData::load(XoObjectInputStream& stream, uint32_t owner_type, uint32_t) {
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
    uint8_t kind = 0;
    if (uint32_t status = XoIOReadUInt8(kind, stream); status != kXoIOStatusOk) return status;
    if (kind == kParagraphRecord || kind == kParagraphRecordWithAttributes) return kXoIOStatusError;
    return stream.unreadByte();
}

uint32_t XoCardData::save(XoObjectOutputStream& stream, uint8_t kind, uint32_t part, uint32_t) const {
    uint32_t id_word = m_id_word;
    if (part != 0) {
        // A pickled record names no card; a plain text keeps its bit, so that the text that
        // follows is read as what it is.
        if (getId() != part) return kXoIOStatusOk;
        id_word = m_id_word & kPlainTextBit;
    }
    if (uint32_t status = XoIOWriteUInt8(kind, stream); status != kXoIOStatusOk) return status;
    if (uint32_t status = XoIOWriteUInt32(id_word, stream); status != kXoIOStatusOk) return status;
    if (kind == kXoCardRecordButtonData) return XoIOWriteUInt8(m_hilite != 0 ? 1 : 0, stream);
    if (hasPlainText()) return XoIOWriteLegacyString(m_plain_text, stream, 1, true);
    return kXoIOStatusOk;
}
