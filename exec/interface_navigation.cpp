// Navigation: go to a card or stack (with the result "No such card" when the destination
// names none), go home, go back, forth, recent, start and finish through the recent-card
// history, and push and pop card. Going opens the stack in its window mode (XoStack::openRect);
// "in window" takes over another open stack's window; going to a card as a menu is not built.
// The visual effect command queues its effect for the next card change.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "exec/library_engine.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "rendering/screen_lock.h"
#include "rendering/visual_effects.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/navigation_nodes.h"
#include "script/parse/chunk_types.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_history.h"
#include "stacks/stack.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

XoStack* HomeStack() {
    return Xodispatcher != nullptr ? Xodispatcher->getFirstStack() : nullptr;
}

XoStack* StackOf(XoObject* object) {
    if (object == nullptr) return nullptr;
    if (XoStack* stack = XoStack::From(object); stack != nullptr) return stack;
    XoObjectHandle stack;
    object->getStack(stack);
    return XoStack::From(stack.get());
}

// The stack a destination's first stack level is looked up from: the running object's.
XoStack* BaseStack(XoExecContext& context) {
    XoStack* stack = StackOf(context.object);
    return stack != nullptr ? stack : XoStack::From(Xodefaultstack.get());
}

// One stack level of a destination: by name (or number, for a substack) or by id; `parent` is
// the stack of the level before, none for the first. False only on an evaluation error; a stack
// that is not found leaves r_stack null.
bool EvalStackLevel(XoExecContext& context, const XoGoSpec* spec, XoStack* parent, XoStack*& r_stack) {
    r_stack = nullptr;
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(spec->expression, kXoExecErrorGoNothing, text.out())) return false;
    if (spec->kind == kXoGoById) {
        int32_t id = 0;
        if (!XoStringToInt32Strict(text.get(), id)) return true;
        if (parent != nullptr) {
            if (XoStack* substack = parent->getSubstacks(); substack != nullptr) do {
                    if (substack->getId() == uint32_t(id)) {
                        r_stack = substack;
                        return true;
                    }
                    substack = static_cast<XoStack*>(substack->next());
                } while (substack != parent->getSubstacks());
            return true;
        }
        r_stack = Xodispatcher != nullptr ? Xodispatcher->findStackById(uint32_t(id)) : nullptr;
        return true;
    }
    XoAutoRef<XoName> name;
    if (!XoNameCreate(text.get(), name.out())) return true;
    if (parent != nullptr) {
        r_stack = parent->findSubstackByName(name.get());
        return true;
    }
    if (XoStack* base = BaseStack(context); base != nullptr)
        r_stack = base->findStackByName(name.get());
    else if (Xodispatcher != nullptr)
        r_stack = Xodispatcher->findStackByName(name.get());
    return true;
}

// The card level of a destination in the stack (its filters already set).
bool EvalCardLevel(XoExecContext& context, const XoGoSpec* spec, XoStack* stack, bool marked,
                   XoCard*& r_card) {
    r_card = nullptr;
    uint32_t form = spec != nullptr ? spec->kind : kXoCardPositionThis;
    XoAutoRef<XoString> text;
    if (spec != nullptr && spec->expression != nullptr &&
        !context.evalExprAsString(spec->expression, kXoExecErrorGoNothing, text.out()))
        return false;
    if (form == kXoChunkOrdinalRecent) {
        r_card = Xorecentcards.getCard(-1);
        return true;
    }
    bool was_marked = stack->hasState(kXoStackStateMarkedOnly);
    if (marked) stack->setMark();
    if (form == kXoGoByExpression && text.get() != nullptr &&
        XoStringIsEqualToCString(text.get(), "window", kXoStringOptionsExact))
        form = kXoCardPositionThis;
    r_card = stack->findCard(form, text.get());
    if (marked && !was_marked) stack->clearMark();
    return true;
}

// A background of the destination: the background filter of the card lookup. Backgrounds come
// with groups; a background that is found sets the filter.
void SetBackgroundFilter(XoStack* stack, const XoGoSpec* background) {
    (void)background;
    stack->clearBackgroundFilter();
}

} // namespace

bool XoInterfaceEvalGoDestination(XoExecContext& context, const XoGoSpec* stacks, const XoGoSpec* background,
                                  const XoGoSpec* card, bool marked,
                                  XoInterfaceGoDestination& r_destination) {
    r_destination = XoInterfaceGoDestination{};
    // Moves through the history.
    if (card != nullptr &&
        (card->kind == kXoGoMoveStart || card->kind == kXoGoMoveFinish || card->kind == kXoGoMoveBack ||
         card->kind == kXoGoMoveForth || card->kind == kXoChunkOrdinalRecent) &&
        stacks == nullptr) {
        r_destination.relative = true;
        if (card->expression != nullptr &&
            !context.evalExprAsReal(card->expression, kXoExecErrorGoNothing, r_destination.count))
            return false;
        return true;
    }
    if (stacks != nullptr && (stacks->kind == kXoGoMoveHome || stacks->kind == kXoGoMoveHelp)) {
        // Help has no stack of its own in this engine: it names no card.
        if (stacks->kind == kXoGoMoveHome) {
            r_destination.home = true;
            if (XoStack* home = HomeStack(); home != nullptr)
                r_destination.card = home->findCard(kXoCardPositionThis, nullptr);
        }
        return true;
    }
    // The stack levels, outermost first.
    XoStack* stack = nullptr;
    bool named_stack = stacks != nullptr;
    for (const XoGoSpec* level = stacks; level != nullptr; level = level->next) {
        XoStack* found = nullptr;
        if (!EvalStackLevel(context, level, stack, found)) return false;
        if (found == nullptr) return true;
        stack = found;
    }
    if (stack == nullptr) stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) return true;
    // A card named by an expression alone may be a whole object reference ("card 2 of stack
    // "x"", a long id).
    if (!named_stack && background == nullptr && card != nullptr && card->kind == kXoGoByExpression) {
        XoAutoRef<XoString> text;
        if (!context.evalExprAsString(card->expression, kXoExecErrorGoNothing, text.out())) return false;
        XoCard* found = stack->findCard(kXoGoByExpression, text.get());
        if (found == nullptr) {
            XoObjectPtr object{nullptr, 0};
            if (XoObjectResolveFromText(context, text.get(), object)) {
                if (XoCard* as_card = XoCard::From(object.object); as_card != nullptr)
                    found = as_card;
                else if (XoStack* as_stack = XoStack::From(object.object); as_stack != nullptr)
                    found = as_stack->findCard(kXoCardPositionThis, nullptr);
            }
            // A failed reference read leaves no error: the destination is simply missing.
            context.status = kXoExecStatusNormal;
        }
        r_destination.card = found;
        return true;
    }
    if (background != nullptr) SetBackgroundFilter(stack, background);
    XoCard* found = nullptr;
    bool evaluated = EvalCardLevel(context, card, stack, marked, found);
    stack->clearBackgroundFilter();
    if (!evaluated) return false;
    r_destination.card = found;
    return true;
}

void XoInterfaceGoToCard(XoExecContext& context, XoObject* card_object, XoStringRef window, uint32_t mode,
                         bool this_window, uint32_t visibility) {
    // 1.
    XoCard* card = XoCard::From(card_object);
    if (card == nullptr) {
        if (XoValueIsEmpty(XoResultFetchValue())) context.setResultCString("No such card");
        return;
    }
    XoStack* stack = XoStack::From(card->getParent());
    if (stack == nullptr) {
        if (XoValueIsEmpty(XoResultFetchValue())) context.setResultCString("No such card");
        return;
    }
    // 2. The menu modes: a stack shown as a menu of the button that runs the script.
    if (mode >= 7 && mode <= 9) {
        XoObject* button = context.object;
        if (button == nullptr || button->getTypeCode() != kXoObjectTypeButton ||
            (Xodispatcher != nullptr && Xodispatcher->getMenuObject() != nullptr) ||
            !button->popUpMenu(stack))
            return context.raiseError(kXoExecErrorGoMenu, nullptr);
        XoObjectHandle held(stack);
        if (stack->setCard(card, true, true) == 0 || !held.isValid()) {
            button->closeMenu(false, true);
            context.status = kXoExecStatusError;
            return;
        }
        return XoInterfaceOpenStackAsMenu(context, button, stack, XoInterfaceScreenRectOf(button), mode);
    }
    // 3.
    if (mode == 16 && (stack->getFlags() & kXoStackFlagStyleMask) != 0 && window == nullptr && !this_window)
        mode = (stack->getFlags() & kXoStackFlagStyleMask) + 2;
    // 4.
    const uint16_t old_width = stack->getRect().width, old_height = stack->getRect().height;
    // 5.
    if (window == nullptr && !this_window && mode != 16 && mode > 2) XoRedrawForceUnlockScreen();
    // 6. Another stack's window to take over: the default stack's with "this", else the stack of
    // the window with that id, else the stack named.
    XoObjectHandle taken;
    if (this_window || window != nullptr) {
        XoStack* other = nullptr;
        if (this_window) {
            other = XoStack::From(Xodefaultstack.get());
        } else {
            int32_t id = 0;
            if (XoStringToInt32Strict(window, id) && id > 0 && Xodispatcher != nullptr)
                other = Xodispatcher->findStackByWindowId(uint32_t(id));
            if (other == nullptr)
                if (XoStack* base = BaseStack(context); base != nullptr)
                    other = base->findStackByString(window);
        }
        if (other == nullptr || !other->isOpen()) return context.raiseError(kXoExecErrorGoWindow, nullptr);
        if (other != stack) {
            // A modal stack's or a sheet's window is not given up, nor a window that is none.
            if (other->getMode() == 5 || other->getMode() == 6 || !other->hasWindow() || !Xoscreen)
                return context.raiseError(kXoExecErrorGoWindow, nullptr);
            XoRedrawLockScreen();
            mode = other->getMode();
            XoObjectHandle held(stack);
            if (held.isValid()) stack->close();
            if (!held.isValid() || !stack->takeWindow(other)) {
                XoRedrawUnlockScreen();
                return context.raiseError(kXoExecErrorGoWindow, nullptr);
            }
            taken.assign(other);
        }
    }
    // 7.
    XoStack* parent = StackOf(context.object);
    if (parent == stack && (mode == 6 || mode == 13))
        return context.raiseError(kXoExecErrorGoWindow, nullptr);
    if (visibility == 1 || visibility == 2) stack->setFlag(visibility == 1, kXoObjectFlagVisible);
    XoObjectHandle held(stack);
    bool failed = stack->setCard(card, true, true) == 0;
    if (held.isValid() && !failed) failed = !stack->openRect(stack->getRect(), mode, nullptr, 0, 0);
    // After a take-over: the stack hears of its new size, the old stack closes without a word
    // (it had its close messages), and the stack takes the focus.
    if (taken.getProxy() != nullptr) {
        if (held.isValid() && stack->getCurrentCard() != nullptr)
            stack->getCurrentCard()->sendMessageWithFourIntegers(
                XoNAME("resizeStack"), stack->getRect().width, stack->getRect().height, old_width,
                old_height);
        XoRedrawUnlockScreen();
        if (XoStack* other = XoStack::From(taken.get())) {
            bool locked = Xolockmessages;
            Xolockmessages = true;
            other->close();
            Xolockmessages = locked;
        }
        if (held.isValid() && Xoscreen != nullptr) Xoscreen->setStackKeyFocus(stack);
    }
    if (held.isValid() && (stack->getMode() == 1 || stack->getMode() == 2)) {
        Xodefaultstack.assign(stack);
    }
    // 8.
    if (failed && context.status != kXoExecStatusError) context.status = kXoExecStatusError;
}

void XoInterfaceExecGoCardAsMode(XoExecContext& context, XoObject* card, uint32_t mode, uint32_t visibility,
                                 bool this_stack) {
    XoInterfaceGoToCard(context, card, nullptr, mode, this_stack, visibility);
}

void XoInterfaceExecGoCardInWindow(XoExecContext& context, XoObject* card, XoStringRef window,
                                   uint32_t visibility, bool this_stack) {
    XoInterfaceGoToCard(context, card, window, 3, this_stack, visibility);
}

void XoInterfaceExecGoHome(XoExecContext& context, XoObject* card) {
    XoStack* home = StackOf(card);
    XoStack* current = XoStack::From(Xodefaultstack.get());
    if (current != nullptr && home != nullptr && current != home) {
        XoObjectHandle held(current);
        current->close();
        if (held.isValid()) current->checkDestroy();
    }
    XoInterfaceGoToCard(context, card, nullptr, 0, false, 0);
}

void XoInterfaceExecGoRecentCard(XoExecContext&) {
    Xorecentcards.goRelative(-1);
}

void XoInterfaceExecGoRecentOffset(XoExecContext&, bool forth, double count) {
    // The count is truncated to 16 bits.
    double truncated = std::trunc(count);
    int32_t steps = truncated >= 32767 ? 32767 : truncated <= -32768 ? -32768 : int32_t(truncated);
    Xorecentcards.goRelative(forth ? steps : -steps);
}

void XoInterfaceExecGoRecentEnd(XoExecContext&, bool start) {
    // The marker is the oldest visit: start goes there, finish to the entry after it (the
    // newest).
    Xorecentcards.goToMarker(start);
}

void XoInterfaceExecPushCard(XoExecContext&, XoObject* card) {
    Xopushedcards.push(XoCard::From(card));
}

void XoInterfaceExecPushCurrentCard(XoExecContext&) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack != nullptr) Xopushedcards.push(stack->getCurrentCard());
}

void XoInterfaceExecPushRecentCard(XoExecContext&) {
    Xopushedcards.push(Xorecentcards.getCard(-1));
}

void XoInterfaceExecPopCard(XoExecContext& context) {
    XoCard* card = Xopushedcards.pop();
    XoStack* stack = card != nullptr ? XoStack::From(card->getParent()) : nullptr;
    if (stack == nullptr) return;
    XoObjectHandle held(stack);
    Xodefaultstack.assign(stack);
    bool failed = stack->setCard(card, true, false) == 0;
    if (held.isValid() && !failed) failed = !stack->openRect(stack->getRect(), 16, nullptr, 0, 0);
    if (failed) context.status = kXoExecStatusError;
}

void XoInterfaceExecPopCardTo(XoExecContext& context, XoValueRef& r_value) {
    XoCard* card = Xopushedcards.pop();
    XoAutoRef<XoString> id;
    if (card != nullptr ? !card->getNameProperty(kXoObjectNameLongId, 0, id.out())
                        : !XoStringCopy(kXoEmptyString, id.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = id.take();
}

void XoInterfaceGetRecentCards(XoExecContext& context, XoNameRef, XoStringRef& r_list) {
    Xorecentcards.getList(context, nullptr, false, r_list);
}

void XoInterfaceGetRecentNames(XoExecContext& context, XoNameRef, XoStringRef& r_list) {
    Xorecentcards.getList(context, nullptr, true, r_list);
}

void XoInterfaceGetLockRecent(XoExecContext&, XoNameRef, bool& r_lock) {
    r_lock = Xolockrecent;
}

void XoInterfaceSetLockRecent(XoExecContext&, XoNameRef, bool lock) {
    Xolockrecent = lock;
}

void XoInterfaceExecLockRecent(XoExecContext&) {
    Xolockrecent = true;
}

void XoInterfaceExecUnlockRecent(XoExecContext&) {
    Xolockrecent = false;
}

// --- visual effect --------------------------------------------------------------------------------

void XoInterfaceExecVisualEffect(XoExecContext& context, XoStringRef name, XoStringRef sound,
                                 const XoInterfaceVisualEffectArgument* arguments, uint32_t count,
                                 uint32_t type, uint32_t direction, uint32_t speed, uint32_t image) {
    std::vector<XoVisualEffectArgumentEntry> entries;
    try {
        entries.reserve(count);
    } catch (const std::bad_alloc&) {
        return context.raiseError(kXoExecErrorOutOfMemory, nullptr);
    }
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back(XoVisualEffectArgumentEntry{arguments[i].name, arguments[i].value});
    XoVisualEffectEntry effect;
    effect.name = name;
    effect.sound = sound;
    effect.arguments = entries.data();
    effect.argument_count = count;
    effect.kind = type;
    effect.direction = direction;
    effect.speed = speed;
    effect.image = image;
    if (!XoVisualEffectQueueAppend(effect)) context.raiseError(kXoExecErrorOutOfMemory, nullptr);
}
