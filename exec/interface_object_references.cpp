// Object references: the evaluators the chunk resolver calls for each level of a reference to a
// stack, a card and the controls of a card ("card 3 of stack "Lib"", "this card", "button id
// 1004"). Each takes the object found so far and the level's operand and gives the next object
// with its part id (the id of the card a control is seen on), or raises the level's error: 87
// no such background or group, 88 no such card, 89 no such control or clip, 91 no such stack.
// An evaluator that raises leaves its result untouched.
#include "exec/library_interface_query.h"

#include "foundation/text/encoding.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/chunk_types.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/group.h"
#include "stacks/script_only_text.h"
#include "stacks/stack.h"

namespace {

XoStack* AsStack(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeStack ? static_cast<XoStack*>(object)
                                                                            : nullptr;
}

XoCard* AsCard(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeCard ? static_cast<XoCard*>(object)
                                                                           : nullptr;
}

// The object's stack: itself, or the stack its owner chain leads to.
XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return nullptr;
    if (XoStack* stack = AsStack(object); stack != nullptr) return stack;
    XoObjectHandle stack;
    object->getStack(stack);
    return AsStack(stack.get());
}

bool Found(XoExecContext& context, XoObject* object, uint32_t part, uint16_t error, XoObjectPtr& r_object) {
    if (object == nullptr) {
        context.raiseError(error, nullptr);
        return false;
    }
    r_object = XoObjectPtr{object, part};
    return true;
}

// A card lookup of the stack, with the marked filter switched on around it when asked; a
// background filter set by the reference is cleared afterwards.
void FindCard(XoExecContext& context, XoObjectPtr stack_pair, uint32_t form, XoStringRef text, bool marked,
              bool of_background, XoObjectPtr& r_card) {
    XoStack* stack = AsStack(stack_pair.object);
    XoCard* card = nullptr;
    if (stack != nullptr) {
        bool was_marked = stack->hasState(kXoStackStateMarkedOnly);
        if (marked) stack->setMark();
        card = stack->findCard(form, text);
        if (marked && !was_marked) stack->clearMark();
        if (of_background) stack->clearBackgroundFilter();
    }
    Found(context, card, card != nullptr ? card->getId() : 0, kXoExecErrorNoCard, r_card);
}

// The card a control level looks in: a card, or the current card of a stack.
XoCard* ContainerCard(XoObject* object) {
    if (XoCard* card = AsCard(object); card != nullptr) return card;
    if (XoStack* stack = AsStack(object); stack != nullptr) return stack->getCurrentCard();
    return nullptr;
}

uint16_t ControlError(uint32_t type) {
    return type == kXoChunkTypeGroup ? kXoExecErrorNoGroup : kXoExecErrorNoControl;
}

// The part filter of a control level: a "card" or "background" word before the control's type.
uint32_t PartOf(uint32_t parent_type) {
    if (parent_type == kXoChunkTypeBackground) return kXoCardPartBackground;
    if (parent_type == kXoChunkTypeCard) return kXoCardPartCard;
    return kXoCardPartAll;
}

// The control found on a card is seen through that card.
void FoundControl(XoExecContext& context, XoObject* control, XoCard* card, uint32_t type,
                  XoObjectPtr& r_control) {
    Found(context, control, card != nullptr ? card->getId() : 0, ControlError(type), r_control);
}

// A container of a kind that holds no controls is error 94.
XoCard* ControlContainer(XoExecContext& context, XoObject* parent) {
    XoCard* card = ContainerCard(parent);
    if (card == nullptr) context.raiseError(kXoExecErrorChunkElements, nullptr);
    return card;
}

// A control found inside a group is seen through the group's card.
void FoundInGroup(XoExecContext& context, XoObject* control, XoGroup* group, XoObjectPtr parent,
                  uint32_t type, XoObjectPtr& r_control) {
    uint32_t part = parent.part;
    if (part == 0)
        if (XoObject* card = group->getOwningCard(); card != nullptr) part = card->getId();
    Found(context, control, part, ControlError(type), r_control);
}

} // namespace

// Stack level.

void XoInterfaceEvalDefaultStack(XoExecContext& context, XoObjectPtr& r_object) {
    Found(context, Xodefaultstack.get(), 0, kXoExecErrorNoStack, r_object);
}

void XoInterfaceEvalStackFromData(XoExecContext& context, XoStringRef data, XoObjectPtr& r_object) {
    char* bytes = nullptr;
    uint32_t count = 0;
    XoStack* stack = nullptr;
    if (Xodispatcher != nullptr && XoStringConvertToNative(data, bytes, count)) {
        XoIOHandle* stream = XoIOHandleCreateForData(bytes, count);
        if (stream != nullptr &&
            Xodispatcher->loadStackFromStream(kXoEmptyString, stream, stack) != kXoIOStatusOk)
            stack = nullptr;
        XoIOHandleClose(stream);
        XoMemoryDeleteArray(bytes);
    }
    XoErrorReset();
    Found(context, stack, 0, kXoExecErrorNoStack, r_object);
}

void XoInterfaceEvalStackOfObject(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_stack) {
    Found(context, StackOf(object.object), 0, kXoExecErrorNoStack, r_stack);
}

void XoInterfaceEvalStackByName(XoExecContext& context, XoObjectPtr parent, XoNameRef name,
                                XoObjectPtr& r_object) {
    // A text that holds a stack file or script-only text is read as the stack.
    if (XoStringCouldBeStack(XoNameGetString(name))) {
        XoInterfaceEvalStackFromData(context, XoNameGetString(name), r_object);
        return;
    }
    // The family of the object reached so far first, then every stack the dispatcher knows.
    XoStack* found = nullptr;
    if (XoStack* stack = StackOf(parent.object); stack != nullptr) {
        XoStack* main = stack->getMainStack();
        if (main != nullptr) found = main->matchesName(kXoObjectTypeStack, name);
        if (found == nullptr && main != nullptr) found = main->findSubstackByName(name);
    }
    if (found == nullptr && Xodispatcher != nullptr) found = Xodispatcher->findStackByName(name);
    Found(context, found, 0, kXoExecErrorNoStack, r_object);
}

void XoInterfaceEvalStackById(XoExecContext& context, XoObjectPtr, uint32_t id, XoObjectPtr& r_object) {
    XoStack* found = Xodispatcher != nullptr ? Xodispatcher->findStackById(id) : nullptr;
    Found(context, found, 0, kXoExecErrorNoStack, r_object);
}

void XoInterfaceEvalSubstackByName(XoExecContext& context, XoObjectPtr parent, XoNameRef name,
                                   XoObjectPtr& r_object) {
    XoStack* stack = StackOf(parent.object);
    Found(context, stack != nullptr ? stack->findSubstackByName(name) : nullptr, 0, kXoExecErrorNoStack,
          r_object);
}

void XoInterfaceEvalSubstackById(XoExecContext& context, XoObjectPtr parent, uint32_t id,
                                 XoObjectPtr& r_object) {
    XoStack* stack = StackOf(parent.object);
    XoStack* found = nullptr;
    if (stack != nullptr && stack->getSubstacks() != nullptr) {
        XoStack* substack = stack->getSubstacks();
        do {
            if (substack->getId() == id || (id != 0 && substack->getAltIdValue() == id)) {
                found = substack;
                break;
            }
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != stack->getSubstacks());
    }
    Found(context, found, 0, kXoExecErrorNoStack, r_object);
}

// Background and card level.

void XoInterfaceEvalStackForCardLookup(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_stack) {
    XoObject* target = object.object;
    if (target == nullptr) {
        context.raiseError(kXoExecErrorNoStack, nullptr);
        return;
    }
    uint32_t type = target->getTypeCode();
    if (type == kXoObjectTypeGroup) {
        // A group stands for its stack with the group as the background filter.
        XoStack* stack = StackOf(target);
        if (stack != nullptr) stack->setBackgroundFilter(target);
        Found(context, stack, 0, kXoExecErrorNoStack, r_stack);
        return;
    }
    if (type == kXoObjectTypeCard) {
        Found(context, StackOf(target), 0, kXoExecErrorNoStack, r_stack);
        return;
    }
    r_stack = object;
}

void XoInterfaceEvalCurrentCard(XoExecContext& context, XoObjectPtr object, XoObjectPtr& r_card) {
    XoObject* target = object.object;
    if (target != nullptr &&
        (target->getTypeCode() == kXoObjectTypeCard || target->getTypeCode() == kXoObjectTypeGroup)) {
        r_card = object;
        return;
    }
    XoStack* stack = StackOf(target);
    XoCard* card = stack != nullptr ? stack->findCard(kXoCardPositionThis, nullptr) : nullptr;
    Found(context, card, card != nullptr ? card->getId() : 0, kXoExecErrorNoCard, r_card);
}

void XoInterfaceEvalCardByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t ordinal, bool marked,
                                  bool of_background, XoObjectPtr& r_card) {
    if (ordinal == kXoChunkOrdinalRecent) {
        // The card visited before the newest entry of the recent-card history.
        XoCard* card = Xorecentcards.getCard(-1);
        Found(context, card, card != nullptr ? card->getId() : 0, kXoExecErrorNoCard, r_card);
        return;
    }
    FindCard(context, stack, ordinal, nullptr, marked, of_background, r_card);
}

void XoInterfaceEvalCardById(XoExecContext& context, XoObjectPtr stack, uint32_t id, bool of_background,
                             XoObjectPtr& r_card) {
    XoAutoRef<XoString> text;
    if (!XoStringFormat(text.out(), "%u", id)) {
        context.raiseError(kXoExecErrorNoCard, nullptr);
        return;
    }
    FindCard(context, stack, kXoCardPositionId, text.get(), false, of_background, r_card);
}

void XoInterfaceEvalCardByName(XoExecContext& context, XoObjectPtr stack, XoNameRef name, bool of_background,
                               XoObjectPtr& r_card) {
    // "window", exactly as typed, is the current card.
    XoStringRef text = XoNameGetString(name);
    if (XoStringIsEqualToCString(text, "window", kXoStringOptionsExact)) {
        FindCard(context, stack, kXoCardPositionThis, nullptr, false, of_background, r_card);
        return;
    }
    FindCard(context, stack, kXoCardPositionExpression, text, false, of_background, r_card);
}

namespace {

// A background of the stack (a group of the stack, whichever card shows it). Before a card level
// (`select`) it becomes the stack's background filter and the stack answers; one not found then
// sets no filter and raises nothing.
void AnswerBackground(XoExecContext& context, XoObjectPtr stack, XoObject* group, bool select,
                      XoObjectPtr& r_object) {
    if (select) {
        if (XoStack* own = AsStack(stack.object); own != nullptr && group != nullptr)
            own->setBackgroundFilter(group);
        r_object = stack;
        return;
    }
    Found(context, group, 0, kXoExecErrorNoGroup, r_object);
}

} // namespace

void XoInterfaceEvalBackgroundByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t ordinal,
                                        bool select, XoObjectPtr& r_object) {
    XoStack* own = AsStack(stack.object);
    AnswerBackground(context, stack, own != nullptr ? own->findBackgroundByPosition(ordinal) : nullptr,
                     select, r_object);
}

void XoInterfaceEvalBackgroundById(XoExecContext& context, XoObjectPtr stack, uint32_t id, bool select,
                                   XoObjectPtr& r_object) {
    XoStack* own = AsStack(stack.object);
    AnswerBackground(context, stack, own != nullptr ? own->findBackgroundById(id) : nullptr, select,
                     r_object);
}

void XoInterfaceEvalBackgroundByName(XoExecContext& context, XoObjectPtr stack, XoNameRef name, bool select,
                                     XoObjectPtr& r_object) {
    XoStack* own = AsStack(stack.object);
    AnswerBackground(context, stack,
                     own != nullptr ? own->findBackgroundByName(XoNameGetString(name)) : nullptr, select,
                     r_object);
}

// Control level.

void XoInterfaceEvalControlByOrdinal(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                     uint32_t parent_type, uint32_t ordinal, XoObjectPtr& r_control) {
    if (XoGroup* group = XoGroup::From(parent.object); group != nullptr)
        return FoundInGroup(context, group->findChildByOrdinal(type, ordinal), group, parent, type,
                            r_control);
    XoCard* card = ControlContainer(context, parent.object);
    if (card == nullptr) return;
    FoundControl(context, card->findByOrdinal(ordinal, type, PartOf(parent_type)), card, type, r_control);
}

void XoInterfaceEvalControlById(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                uint32_t parent_type, uint32_t id, bool or_stack, XoObjectPtr& r_control) {
    if (XoGroup* group = XoGroup::From(parent.object); group != nullptr)
        return FoundInGroup(context, group->findChildById(type, id), group, parent, type, r_control);
    XoCard* card = ControlContainer(context, parent.object);
    if (card == nullptr) return;
    XoObject* control = card->findById(id, type, PartOf(parent_type));
    if (control == nullptr && or_stack) {
        // With no card named, a control on another card is found through the stack.
        XoStack* stack = StackOf(card);
        control = stack != nullptr ? stack->findControlById(type, id, true) : nullptr;
        Found(context, control, 0, ControlError(type), r_control);
        return;
    }
    FoundControl(context, control, card, type, r_control);
}

void XoInterfaceEvalControlByName(XoExecContext& context, XoObjectPtr parent, uint32_t type,
                                  uint32_t parent_type, XoNameRef name, XoObjectPtr& r_control) {
    if (XoGroup* group = XoGroup::From(parent.object); group != nullptr)
        return FoundInGroup(context, group->findChildByName(type, XoNameGetString(name)), group, parent, type,
                            r_control);
    XoCard* card = ControlContainer(context, parent.object);
    if (card == nullptr) return;
    FoundControl(context,
                 card->findChild(kXoCardPositionExpression, XoNameGetString(name), type, PartOf(parent_type)),
                 card, type, r_control);
}

// Clip level: the audio (43) or video (44) clips of a stack.

namespace {

XoObject* ClipRing(XoStack* stack, uint32_t type) {
    if (stack == nullptr) return nullptr;
    return type == kXoObjectTypeAudioClip ? stack->getAudioClips() : stack->getVideoClips();
}

} // namespace

void XoInterfaceEvalClipByOrdinal(XoExecContext& context, XoObjectPtr stack, uint32_t type, uint32_t ordinal,
                                  XoObjectPtr& r_clip) {
    XoObject* ring = ClipRing(AsStack(stack.object), type);
    auto total = [ring] {
        uint32_t count = 0;
        if (XoObject* clip = ring) do {
                count++;
                clip = static_cast<XoObject*>(clip->next());
            } while (clip != ring);
        return count;
    };
    XoObject* found = nullptr;
    uint32_t index = 0;
    if (ring != nullptr && XoCardPositionIndex(ordinal, total, index)) {
        XoObject* clip = ring;
        do {
            if (index-- == 0) {
                found = clip;
                break;
            }
            clip = static_cast<XoObject*>(clip->next());
        } while (clip != ring);
    }
    Found(context, found, 0, kXoExecErrorNoControl, r_clip);
}

void XoInterfaceEvalClipById(XoExecContext& context, XoObjectPtr stack, uint32_t type, uint32_t id,
                             XoObjectPtr& r_clip) {
    // The stack's own clips first, then every stack's objects of the kind.
    XoStack* own = AsStack(stack.object);
    XoObject* found = nullptr;
    if (own != nullptr) {
        found = own->findClipById(type, id);
        if (found == nullptr) found = own->findObjectById(type, id);
    }
    Found(context, found, 0, kXoExecErrorNoControl, r_clip);
}

// A number names the n-th clip. The clip being played and the players, which a name could also
// find, have no media layer to come from yet.
void XoInterfaceEvalClipByName(XoExecContext& context, XoObjectPtr stack, uint32_t type, XoNameRef name,
                               XoObjectPtr& r_clip) {
    XoStack* own = AsStack(stack.object);
    Found(context, own != nullptr ? own->findClipByName(type, name) : nullptr, 0, kXoExecErrorNoControl,
          r_clip);
}

// Counting: cards, marked cards, substacks and the controls of the current card.
void XoInterfaceCountObjects(XoExecContext& context, XoObjectPtr object, uint32_t type, uint32_t parent_type,
                             bool marked, uint32_t& r_count) {
    XoObject* target = object.object;
    XoStack* stack = StackOf(target);
    if (stack == nullptr) {
        context.raiseError(kXoExecErrorNoStack, nullptr);
        return;
    }
    switch (type) {
    case kXoChunkTypeCard:
    case kXoChunkTypeMarked: {
        bool was_marked = stack->hasState(kXoStackStateMarkedOnly);
        if (marked) stack->setMark();
        bool filtered = target != nullptr && target->getTypeCode() == kXoObjectTypeGroup;
        if (filtered) stack->setBackgroundFilter(target);
        r_count = stack->countPassingCards(nullptr);
        if (filtered) stack->clearBackgroundFilter();
        if (marked && !was_marked) stack->clearMark();
        return;
    }
    case kXoChunkTypeStack: {
        uint32_t count = 0;
        if (XoStack* substack = stack->getSubstacks(); substack != nullptr) {
            do {
                count++;
                substack = static_cast<XoStack*>(substack->next());
            } while (substack != stack->getSubstacks());
        }
        r_count = count;
        return;
    }
    case kXoChunkTypeBackground:
        r_count = stack->countBackgrounds();
        return;
    default: {
        // A group counts its own controls (nested ones included), never itself.
        if (XoGroup* group = XoGroup::From(target); group != nullptr) {
            r_count = group->countChildrenOfType(type);
            return;
        }
        XoCard* card = AsCard(target);
        if (card == nullptr) card = stack->findCard(kXoCardPositionThis, nullptr);
        uint32_t count = 0;
        if (card != nullptr) card->count(type, PartOf(parent_type), nullptr, count, true);
        r_count = count;
        return;
    }
    }
}

void XoInterfaceEvalTemplateObject(XoExecContext& context, uint32_t container_kind, XoObjectPtr& r_object) {
    auto kind = static_cast<XoTemplateKind>(container_kind - kXoChunkContainerTemplateButton);
    if (container_kind < kXoChunkContainerTemplateButton || container_kind > kXoChunkContainerTemplateStack)
        return context.raiseError(kXoExecErrorNoObject, nullptr);
    if (!XoTemplateKindIsBuilt(kind)) return context.raiseNotBuilt(XoTemplateKindWord(kind));
    XoObject* object = XoTemplateObjectGet(kind);
    if (object == nullptr) return context.raiseError(kXoExecErrorNoObject, nullptr);
    r_object = XoObjectPtr{object, 0};
}
