// The stack's life: opening and closing without windows, the substack hold, the destroy check
// that queues a closed stack on Xotodestroy, the window-life attachments, deletion and the
// references dropped on the way, and the resolution of behavior references over the tree.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack_list.h"

#include <new>

namespace {

// Runs the operation on each object of a ring, taking the next one first; stops at the first
// false.
template <typename Operation> bool EachOfRing(XoObject* ring, const Operation& operation) {
    if (ring == nullptr) return true;
    XoObject* object = ring;
    do {
        XoObject* next = static_cast<XoObject*>(object->next());
        if (!operation(object)) return false;
        object = next;
    } while (object != ring);
    return true;
}

} // namespace

// Opening and closing.

void XoStack::open() {
    // The object's open of a stack is the open at its own rectangle in the mode it asks for.
    openRect(getRect(), 16, nullptr, 0, 0);
}

void XoStack::close() {
    // 1. Nothing when not open; 3. a close from a close message's handler ends the running one.
    if (!isOpen()) return;
    // 2. A scrolling menu gets its natural size back.
    restoreMenuSize();
    // The popped-up menu of an object ends with its menu stack, by whatever closes it.
    if (Xomenustack.refersTo(this))
        if (XoObject* owner = Xomenuobject.get();
            owner != nullptr && owner->hasState(kXoObjectStateMenuPopped)) {
            owner->closeMenu(false, true);
            if (!isOpen()) return;
        }
    if (hasState(kXoStackStateClosing)) {
        setState(false, kXoStackStateClosing);
        return;
    }
    // A group being edited goes back first: the card closed is the real one.
    stopEditingGroup();
    // 4-5. The close messages: the card's groups, "closeCard", its backgrounds, "closeStack";
    // their failures do not stop the close.
    setState(true, kXoStackStateClosing);
    if (XoCard* card = m_current_card) {
        XoObjectHandle held(card);
        card->sendCloseControls();
        if (held.isValid()) card->sendMessage(XoNAME("closeCard"), nullptr, true, false, false);
        if (held.isValid()) card->sendCloseBackgrounds(nullptr);
        if (held.isValid()) card->sendMessage(XoNAME("closeStack"), nullptr, true, false, false);
    }
    // 6. A handler may have closed the stack already.
    setState(false, kXoStackStateSuspended);
    if (m_current_card != nullptr) m_current_card->close();
    // 7. The engine's references to the stack's window go with it.
    for (XoObjectHandle* handle : {&Xomousestack, &Xoclickstack, &Xofocusedstack})
        if (handle->refersTo(this)) handle->clear();
    // 7-8. The window goes away with the open; a window destroyed forgets where it was placed.
    if (hasFlag(kXoStackFlagDestroyWindow) && hasWindow() &&
        (Xodispatcher == nullptr || Xodispatcher->getFirstStack() != this))
        setState(false, kXoStackStatePositionSet);
    unrealizeWindow();
    if (Xostacks != nullptr) Xostacks->remove(this);
    // 10. The substack hold keeps what the open resolved.
    if (isOpen()) {
        if (m_substacks == nullptr)
            XoObject::close();
        else
            m_open_count--;
    }
    // 11.
    setState(false, kXoStackStateClosing);
    setState(false, kXoObjectStateFocused);
}

// The substack hold.

void XoStack::holdSubstackOpen(bool force) {
    if ((m_substacks == nullptr && !force) || holdsSubstacksOpen()) return;
    XoObject::open();
    m_open_count--;
    changeStackFlags(true, kXoStackFlagsSubstackHold);
}

void XoStack::releaseSubstackOpen(bool force) {
    if ((m_substacks == nullptr && !force) || !holdsSubstacksOpen()) return;
    changeStackFlags(false, kXoStackFlagsSubstackHold);
    m_open_count++;
    XoObject::close();
}

// Destroying.

void XoStack::checkDestroy() {
    if (Xodispatcher == nullptr || Xotodestroy == nullptr || Xodispatcher->isTransientStack(this)) return;
    XoStack* main = getMainStack();
    if (!main->isMainStack() || main->isOpen() || main == Xodispatcher->getFirstStack() ||
        !main->hasFlag(kXoStackFlagDestroyStack))
        return;
    if (!EachOfRing(main->m_substacks, [](XoObject* substack) { return substack->getOpenCount() == 0; }))
        return;
    Xotodestroy->remove(main);
    Xotodestroy->add(main);
}

// Window-life attachments.

bool XoStack::addAttachment(void* data, XoStackAttachmentCallback callback) {
    for (Attachment* each = m_attachments; each != nullptr; each = each->next)
        if (each->data == data && each->callback == callback) return true;
    auto* attachment = new (std::nothrow) Attachment{m_attachments, data, callback};
    if (attachment == nullptr) return false;
    m_attachments = attachment;
    if (m_window != nullptr) callback(data, this, kXoStackAttachmentWindowCreated);
    return true;
}

void XoStack::removeAttachment(void* data, XoStackAttachmentCallback callback) {
    for (Attachment** link = &m_attachments; *link != nullptr; link = &(*link)->next) {
        Attachment* each = *link;
        if (each->data != data || each->callback != callback) continue;
        *link = each->next;
        delete each;
        return;
    }
}

bool XoStack::notifyAttachments(uint32_t code) {
    bool answer = true;
    // A callback may remove its own attachment: the next one is taken first.
    for (Attachment* each = m_attachments; each != nullptr;) {
        Attachment* next = each->next;
        answer = each->callback(each->data, this, code);
        each = next;
    }
    return answer;
}

void XoStack::freeAttachments() {
    while (Attachment* each = m_attachments) {
        m_attachments = each->next;
        delete each;
    }
}

// Deletion.

bool XoStack::del(bool check_cant_delete) {
    if (!isDeletable(check_cant_delete)) return false;
    // The substacks go first; one that refuses ends the deletion (those before it stay deleted).
    while (XoStack* substack = m_substacks) {
        if (!substack->del(false)) return false;
        substack->scheduleDelete(false);
    }
    if (Xodispatcher != nullptr && Xodispatcher->getMenu() == this) Xodispatcher->clearMenu();
    setState(true, kXoStackStateBeingDeleted);
    if (isOpen()) {
        setFlag(true, kXoStackFlagDestroyWindow);
        // Each close counts one open down; a close ended by its own handler leaves the rest to
        // the object-level close.
        for (uint32_t opens = getOpenCount(); opens > 0 && isOpen(); opens--)
            close();
        while (isOpen())
            XoObject::close();
    }
    XoObjectHandle self(this);
    XoCard* card = m_current_card != nullptr ? m_current_card : m_cards;
    if (card != nullptr) card->sendMessage(XoNAME("deleteStack"), nullptr, true, false, false);
    if (!self.isValid()) return true;
    notifyAttachments(kXoStackAttachmentDeleted);
    removeReferences();
    return XoObject::del(check_cant_delete);
}

void XoStack::removeReferences() {
    EachOfRing(m_controls, [](XoObject* control) {
        control->removeReferences();
        return true;
    });
    for (XoObject* clips : {m_audio_clips, m_video_clips})
        EachOfRing(clips, [](XoObject* clip) {
            clip->removeReferences();
            return true;
        });
    EachOfRing(m_cards, [](XoObject* card) {
        card->removeReferences();
        return true;
    });
    leaveOwnerRing();
    XoUsingRemove(this);
    leaveEngineLists();
    XoObject::removeReferences();
}

void XoStack::leaveEngineLists() {
    // A deleted stack is in neither list any more: the main loop would delete it again. Leaving
    // the open stacks makes the list choose the top stack again.
    if (Xostacks != nullptr) Xostacks->remove(this);
    if (Xotodestroy != nullptr) Xotodestroy->remove(this);
    if (Xotopstack.refersTo(this)) Xotopstack.clear();
    // The default stack follows the top stack, else the first main stack left, so that names,
    // "create stack" and "there is a stack" go on working for the rest of the turn.
    if (Xostaticdefaultstack.refersTo(this)) {
        Xostaticdefaultstack.clear();
        XoStack* next = XoStack::From(Xotopstack.get());
        if (XoStack* first = Xodispatcher != nullptr ? Xodispatcher->getFirstStack() : nullptr;
            next == nullptr && first != nullptr) {
            XoStack* stack = first;
            do {
                if (stack != this && !stack->hasState(kXoStackStateBeingDeleted)) next = stack;
                stack = static_cast<XoStack*>(stack->next());
            } while (next == nullptr && stack != first);
        }
        if (next != nullptr && next != this) Xostaticdefaultstack.assign(next);
    }
    if (Xodefaultstack.refersTo(this)) Xodefaultstack = Xostaticdefaultstack;
}

// Behaviors.

bool XoStack::resolveBehaviors() {
    if (!resolveParentScript()) return false;
    if (!EachOfRing(m_cards, [](XoObject* card) { return card->resolveParentScript(); })) return false;
    if (!EachOfRing(m_controls, [](XoObject* control) { return control->resolveParentScript(); }))
        return false;
    return EachOfRing(m_substacks,
                      [](XoObject* substack) { return static_cast<XoStack*>(substack)->resolveBehaviors(); });
}
