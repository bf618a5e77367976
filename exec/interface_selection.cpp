// The selection functions of buttons: the hilited button of a radio family on a card
// ("selectedButton"), and the selected text, chunk, line and location of a button (its current
// menu item), which the selection functions of fields hand over for a button.
#include "controls/button.h"
#include "exec/library_interface_query.h"
#include "foundation/text/string.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace {

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void Empty(XoExecContext& context, XoStringRef& r_string) {
    if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
}

// The hilited button of the family among the card's (or its background's) buttons, numbered
// among those buttons of the default stack's current card.
void SelectedButtonOfCard(XoExecContext& context, XoCard* card, bool background, int32_t family,
                          XoStringRef& r_string) {
    if (card == nullptr) return Empty(context, r_string);
    uint32_t part = background ? kXoCardPartBackground : kXoCardPartCard;
    for (int32_t n = 1;; n++) {
        XoButton* button = XoButton::From(card->findByNumber(n, kXoObjectTypeButton, part));
        if (button == nullptr) return Empty(context, r_string);
        if (button->getFamily() != family || !button->getHilite(card->getId())) continue;
        XoStack* stack = XoStack::From(Xodefaultstack.get());
        XoCard* current = stack != nullptr ? stack->getCurrentCard() : card;
        uint32_t number = 0;
        (current != nullptr ? current : card)
            ->count(kXoObjectTypeButton, part, button, number, stack != nullptr && stack->getHcAddressing());
        if (!XoStringFormat(r_string, background ? "bkgnd button %u" : "card button %u", number))
            Fail(context);
        return;
    }
}

} // namespace

void XoInterfaceEvalSelectedButton(XoExecContext& context, bool background, int32_t family,
                                   XoStringRef& r_string) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    SelectedButtonOfCard(context, stack != nullptr ? stack->getCurrentCard() : nullptr, background, family,
                         r_string);
}

void XoInterfaceEvalSelectedButtonOf(XoExecContext& context, bool background, int32_t family,
                                     XoObject* object, uint32_t part, XoStringRef& r_string) {
    (void)part;
    XoCard* card = XoCard::From(object);
    if (XoStack* stack = XoStack::From(object); stack != nullptr) card = stack->getCurrentCard();
    if (card == nullptr) {
        context.raiseError(kXoExecErrorSelectedButtonObject, nullptr);
        return;
    }
    SelectedButtonOfCard(context, card, background, family, r_string);
}

bool XoInterfaceEvalButtonSelection(XoExecContext& context, XoObject* object, XoButtonSelectionForm form,
                                    XoStringRef& r_string) {
    XoButton* button = XoButton::From(object);
    if (button == nullptr) return false;
    bool made = false;
    switch (form) {
    case XoButtonSelectionForm::chunk:
        made = button->getSelectedChunk(r_string);
        break;
    case XoButtonSelectionForm::line:
        made = button->getSelectedLine(r_string);
        break;
    case XoButtonSelectionForm::text:
        made = button->getSelectedText(r_string);
        break;
    case XoButtonSelectionForm::location:
        // A button has no location of its selection.
        made = XoStringCopy(kXoEmptyString, r_string);
        break;
    }
    if (!made) Fail(context);
    return true;
}
