// Mark, show, sort and find over the cards of a stack (the default stack when none is named).
#include "exec/library_interface_exec.h"

#include "fields/field_find.h"
#include "objects/message_path.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_find.h"
#include "stacks/stack.h"

namespace {

XoStack* DefaultStack() {
    return XoStack::From(Xodefaultstack.get());
}

void MarkWhere(XoExecContext& context, XoExpression* condition, bool mark) {
    if (XoStack* stack = DefaultStack(); stack != nullptr) stack->markCardsWhere(context, condition, mark);
    // An error raised while marking does not stop the handler.
    context.status = kXoExecStatusNormal;
}

void SetMark(XoExecContext& context, XoObject* object, bool mark) {
    XoCard* card = XoCard::From(object);
    if (card == nullptr) return context.raiseError(kXoExecErrorMarkCard, nullptr);
    card->setMarked(mark);
}

} // namespace

void XoInterfaceExecMarkCard(XoExecContext& context, XoObject* object) {
    SetMark(context, object, true);
}

void XoInterfaceExecUnmarkCard(XoExecContext& context, XoObject* object) {
    SetMark(context, object, false);
}

void XoInterfaceExecMarkAllCards(XoExecContext& context) {
    MarkWhere(context, nullptr, true);
}

void XoInterfaceExecUnmarkAllCards(XoExecContext& context) {
    MarkWhere(context, nullptr, false);
}

void XoInterfaceExecMarkCardsWhere(XoExecContext& context, XoExpression* condition) {
    MarkWhere(context, condition, true);
}

void XoInterfaceExecUnmarkCardsWhere(XoExecContext& context, XoExpression* condition) {
    MarkWhere(context, condition, false);
}

void XoInterfaceExecShowCards(XoExecContext& context, uint32_t count) {
    if (XoStack* stack = DefaultStack(); stack != nullptr) stack->showCards(context, count);
}

void XoInterfaceExecShowAllCards(XoExecContext& context) {
    if (XoStack* stack = DefaultStack(); stack != nullptr)
        stack->showCards(context, stack->countPassingCards(nullptr));
}

void XoInterfaceExecShowMarkedCards(XoExecContext& context) {
    XoStack* stack = DefaultStack();
    if (stack == nullptr) return;
    bool was_marked = stack->hasState(kXoStackStateMarkedOnly);
    stack->setMark();
    stack->showCards(context, stack->countPassingCards(nullptr));
    if (!was_marked && XoStack::From(Xodefaultstack.get()) == stack) stack->clearMark();
}

void XoInterfaceExecSortCardsOfStack(XoExecContext& context, XoObject* object, bool ascending, uint32_t kind,
                                     XoExpression* key, bool marked) {
    XoStack* stack = XoStack::From(object != nullptr ? object : Xodefaultstack.get());
    if (stack == nullptr) return context.raiseError(kXoExecErrorSortFailed, nullptr);
    if (!stack->sortCards(context, !ascending, kind, key, marked))
        context.raiseError(kXoExecErrorSortFailed, nullptr);
}

// Find and mark cards by finding, over the default stack. An empty text finds nothing.
void XoInterfaceExecFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field) {
    XoStack* stack = DefaultStack();
    if (XoStringIsEmpty(text) || stack == nullptr) {
        XoFindClearFound();
        XoResultSetCString("not found");
        return;
    }
    XoFieldFindOptions = context.getStringOptions();
    stack->find(context, mode, text, field);
}

void XoInterfaceExecMarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field) {
    XoFieldFindOptions = context.getStringOptions();
    if (XoStack* stack = DefaultStack(); stack != nullptr)
        stack->markCardsByFind(context, mode, text, field, true);
}

void XoInterfaceExecUnmarkFind(XoExecContext& context, uint32_t mode, XoStringRef text, XoChunk* field) {
    XoFieldFindOptions = context.getStringOptions();
    if (XoStack* stack = DefaultStack(); stack != nullptr)
        stack->markCardsByFind(context, mode, text, field, false);
}
