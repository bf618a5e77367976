// Commands that change the object tree: creating a card, deleting objects, resetting templates.
#include "exec/library_interface_exec.h"

#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"

void XoInterfaceExecCreateCard(XoExecContext& context, XoStringRef name, XoObject* stack_object,
                               bool invisible) {
    XoObject* target = stack_object != nullptr ? stack_object : Xodefaultstack.get();
    XoStack* stack = XoStack::From(target);
    if (stack == nullptr) {
        context.raiseError(kXoExecErrorNoStack, nullptr);
        return;
    }
    if (stack->getCantModify()) {
        context.raiseError(kXoExecErrorCreateCantModify, nullptr);
        return;
    }
    // A new card is a clone of the template card placed after the current card, showing the
    // current card's backgrounds (those of the real card: a group edited stops first).
    stack->stopEditingGroup();
    XoCard* card = XoCard::CloneTemplate(true, stack);
    if (card == nullptr) {
        context.raiseError(kXoExecErrorNoCard, nullptr);
        return;
    }
    if (invisible) card->setFlag(false, kXoObjectFlagVisible);
    if (name != nullptr && !XoStringIsEmpty(name)) {
        XoAutoRef<XoName> card_name;
        if (XoNameCreate(name, card_name.out())) card->setNameValue(card_name.get());
    }
    XoAutoRef<XoString> id;
    if (card->getNameProperty(kXoObjectNameLongId, 0, id.out())) context.setIt(id.get());
}

void XoInterfaceExecDeleteObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        XoObject* object = objects[i].object;
        if (object == nullptr || !object->del(true)) {
            context.raiseError(kXoExecErrorDeleteRefused, nullptr);
            return;
        }
        object->scheduleDelete(false);
    }
}

void XoInterfaceExecResetTemplate(XoExecContext& context, uint32_t code) {
    XoTemplateKind kind = kXoTemplateStack;
    if (!XoTemplateKindFromResetCode(code, kind)) {
        context.status = kXoExecStatusError;
        return;
    }
    if (!XoTemplateKindIsBuilt(kind)) return context.raiseNotBuilt(XoTemplateKindWord(kind));
    if (!XoTemplateObjectReset(kind)) context.status = kXoExecStatusError;
}
