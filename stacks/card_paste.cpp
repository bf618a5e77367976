// Cards in pickles: the controls a pickled card carries after its record, and pasting such a card
// into the default stack.
#include "objects/message_path.h"
#include "platform/windows/io_handle.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/object_paste.h"
#include "stacks/stack.h"
#include "stacks/stack_file_io.h"

#include <memory>

uint32_t XoCard::saveControls(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return kXoIOStatusOk;
    do {
        XoObject* control = entry->resolve();
        // An entry whose control is gone would leave the reader one record short.
        if (control == nullptr) return kXoIOStatusError;
        XO_IO_TRY(control->save(stream, part, false, version));
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return kXoIOStatusOk;
}

uint32_t XoCard::loadControls(XoObjectInputStream& stream, uint32_t version) {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return kXoIOStatusOk;
    do {
        uint8_t kind = 0;
        XO_IO_TRY(XoIOReadUInt8(kind, stream));
        std::unique_ptr<XoControl> control(XoPickleCreateControl(kind));
        if (control == nullptr) return kXoIOStatusError;
        control->setParent(this);
        XO_IO_TRY(control->load(stream, version));
        entry->setControl(control.release());
        noteLayerChange(nullptr);
        entry = entry->nextEntry();
    } while (entry != m_layers);
    return kXoIOStatusOk;
}

void XoCard::deleteUnpastedControls() {
    XoObjectReference* entry = m_layers;
    if (entry == nullptr) return;
    do {
        XoObject* control = entry->getControl();
        noteLayerChange(nullptr);
        entry->releaseControl();
        if (control != nullptr && control->getParent() == this) delete control;
        entry = entry->nextEntry();
    } while (entry != m_layers);
}

void XoCard::paste() {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr || stack->getCantModify()) return;
    // The card joins the real card ring: a group edited in place stops first.
    stack->stopEditingGroup();
    setIdValue(stack->newId());
    XoPasteRekeyCardData(this, getId());
    setParent(stack);
    if (XoObjectReference* entry = m_layers; entry != nullptr) do {
            XoObject* control = entry->getControl();
            if (control != nullptr) {
                control->setIdValue(stack->newId());
                if (XoGroup* group = XoGroup::From(control); group != nullptr) group->assignIds();
                stack->appendControl(control);
                stack->cacheObject(control);
                entry->setControl(control);
                noteLayerChange(nullptr);
            }
            entry = entry->nextEntry();
        } while (entry != m_layers);
    stack->insertCard(this);
}
