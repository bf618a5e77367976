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
