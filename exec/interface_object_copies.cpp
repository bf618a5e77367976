// Copying objects without the clipboard: clone of a card, and copy or cut of objects to a
// container. A card is copied with what it shows into a stack, after that stack's current card,
// which the copy becomes; cutting a card copies it and then deletes it from its own stack, as
// cutting it to the clipboard and pasting it there would; a cut control is copied to its
// destination and deleted from its owner the same way. Clips have no classes in this build yet:
// copying them is refused with a clear error. A control is never copied into itself or into a
// control it holds.
#include "exec/library_interface_exec.h"

#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace {

bool IsControl(uint32_t type) {
    return type >= kXoObjectTypeGroup;
}

// The destination a copied object needs: a stack for cards, stacks and clips; a stack, a card
// or a group for controls.
bool FitsDestination(uint32_t type, uint32_t destination) {
    if (!IsControl(type)) return destination == kXoObjectTypeStack;
    return destination == kXoObjectTypeStack || destination == kXoObjectTypeCard ||
           destination == kXoObjectTypeGroup;
}

// Whether the destination is the object or lies inside it: a group copied into itself or into
// one of its own groups would go on copying its copy.
bool HoldsDestination(const XoObject* object, const XoObject* destination) {
    for (const XoObject* owner = destination; owner != nullptr; owner = owner->getParent())
        if (owner == object) return true;
    return false;
}

void CopyOrCut(XoExecContext& context, const XoObjectPtr* objects, uint32_t count, XoObjectPtr destination,
               bool cut) {
    XoObject* target = destination.object;
    uint32_t target_type = target != nullptr ? target->getTypeCode() : 0;
    for (uint32_t i = 0; i < count; i++) {
        if (objects[i].object == nullptr || !FitsDestination(objects[i].object->getTypeCode(), target_type) ||
            (IsControl(objects[i].object->getTypeCode()) && HoldsDestination(objects[i].object, target)))
            return context.raiseError(kXoExecErrorCopyDestination, nullptr);
    }
    XoObjectHandle last;
    for (uint32_t i = 0; i < count; i++) {
        XoObject* object = objects[i].object;
        uint32_t type = object->getTypeCode();
        if (type == kXoObjectTypeCard) {
            XoCard* card = XoCard::From(object);
            if (cut && !card->isDeletable(true))
                return context.raiseError(kXoExecErrorDeleteRefused, nullptr);
            XoCard* copy = XoInterfaceCloneCard(context, card, XoStack::From(target));
            if (copy == nullptr) return;
            last.assign(copy);
            if (cut) {
                if (!card->del(true)) return context.raiseError(kXoExecErrorDeleteRefused, nullptr);
                card->scheduleDelete(false);
            }
        } else if (IsControl(type)) {
            auto* control = XoControl::From(object);
            if (cut && !control->isDeletable(true))
                return context.raiseError(kXoExecErrorDeleteRefused, nullptr);
            XoControl* copy = XoInterfaceCopyControlTo(context, control, target);
            if (copy == nullptr) return;
            last.assign(copy);
            if (cut) {
                if (!control->del(true)) return context.raiseError(kXoExecErrorDeleteRefused, nullptr);
                control->scheduleDelete(false);
            }
        } else if (type == kXoObjectTypeAudioClip || type == kXoObjectTypeVideoClip) {
            return context.raiseNotBuilt("copying audio and video clips");
        } else {
            return context.raiseError(kXoExecErrorCopyTarget, nullptr);
        }
    }
    XoAutoRef<XoString> id;
    if (XoObject* made = last.get(); made != nullptr) {
        if (!made->getNameProperty(kXoObjectNameLongId, 0, id.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        context.setIt(id.get());
    }
}

} // namespace

XoCard* XoInterfaceCloneCard(XoExecContext& context, XoCard* card, XoStack* stack) {
    if (stack == nullptr) {
        context.raiseError(kXoExecErrorNoStack, nullptr);
        return nullptr;
    }
    if (stack->getCantModify()) {
        context.raiseError(kXoExecErrorCloneCantModify, nullptr);
        return nullptr;
    }
    // A group edited in the card's stack or in the destination stops first; the scratch card
    // that stood in for the current card is copied as the real card.
    if (XoStack* own = XoStack::From(card->getParent()); own != nullptr && own->isEditingGroup()) {
        bool scratch = card == own->getCurrentCard();
        own->stopEditingGroup();
        if (scratch) card = own->getCurrentCard();
    }
    stack->stopEditingGroup();
    if (card == nullptr) {
        context.status = kXoExecStatusError;
        return nullptr;
    }
    // A stack that has no card yet gets its first one, which the copy follows.
    if (stack->getCurrentCard() == nullptr) stack->findCard(kXoCardPositionThis, nullptr);
    // The copy goes into the stack as the default stack for the moment.
    XoObjectHandle saved_default = Xodefaultstack;
    Xodefaultstack.assign(stack);
    XoCard* copy = card->clone(true, true, nullptr);
    if (saved_default.getProxy() == nullptr || saved_default.isValid()) Xodefaultstack = saved_default;
    if (copy == nullptr && context.status != kXoExecStatusError) {
        // The card shows controls, which cannot be copied yet; or a "newCard" handler deleted it.
        if (card->hasLayers())
            context.raiseNotBuilt("copying a card with its controls");
        else
            context.status = kXoExecStatusError;
    }
    return copy;
}

void XoInterfaceExecCopyObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                           XoObjectPtr destination) {
    CopyOrCut(context, objects, count, destination, false);
}

void XoInterfaceExecCutObjectsToContainer(XoExecContext& context, const XoObjectPtr* objects, uint32_t count,
                                          XoObjectPtr destination) {
    CopyOrCut(context, objects, count, destination, true);
}
