// The dispatcher: the rings of main, menu and transient stacks, the end of the message path,
// the library stacks in use and the stack lookups.
#include "objects/dispatch.h"

#include "externals/external_handlers.h"
#include "foundation/text/locale.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "modules/vm/extensions.h"
#include "objects/message_path.h"
#include "objects/object_visitor.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/stack_guard.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>
#include <vector>

XoDispatch* Xodispatcher = nullptr;
// The stack that Xodefaultstack falls back to when its own stack is destroyed (see destroyStack).
XoObjectHandle Xostaticdefaultstack;

namespace {

// The library stacks in the order they were put in use, each at most once. The pointers are not
// owned, and messages are offered from the back of the list.
std::vector<XoStack*> s_using;

// The two answers that let a message travel on to the next step; every other status ends the walk.
bool IsPassOrNotHandled(uint32_t status) {
    return status == kXoMessageStatusPassed || status == kXoMessageStatusNotHandled;
}

// The rings are circular: the last stack's next is the first, so a walk ends on meeting the head
// again, not on null.
XoStack* NextStack(XoStack* stack) {
    return static_cast<XoStack*>(stack->next());
}

// The first main stack or substack that the predicate accepts.
template <typename Match> XoStack* FindInFamilies(XoDispatch& dispatcher, const Match& match) {
    // foreachStack takes a plain function pointer, which rules out a capturing lambda, so the
    // predicate and the result travel through the data pointer.
    struct Search {
        const Match& match;
        XoStack* found;
    } search{match, nullptr};
    dispatcher.foreachStack(
        [](XoStack* stack, void* data) {
            auto* state = static_cast<Search*>(data);
            if (!state->match(stack)) return true;
            state->found = stack;
            return false;
        },
        &search);
    return search.found;
}

} // namespace

uint32_t XoUsingCount() {
    return static_cast<uint32_t>(s_using.size());
}

XoStack* XoUsingAt(uint32_t index) {
    return index < s_using.size() ? s_using[index] : nullptr;
}

bool XoUsingContains(const XoStack* stack) {
    return std::find(s_using.begin(), s_using.end(), stack) != s_using.end();
}

// A stack already listed moves to the end, where it is asked first. Its removal leaves a free
// slot, so false can only concern a stack that was not in use before.
bool XoUsingAppend(XoStack* stack) {
    XoUsingRemove(stack);
    // The count is 16-bit, as the engine keeps it.
    if (s_using.size() >= 0xFFFF) return false;
    try {
        s_using.push_back(stack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// The front is asked last: appending A and B, then prepending C, gives C, A, B, and a message is
// offered to B, then A, then C.
bool XoUsingPrepend(XoStack* stack) {
    XoUsingRemove(stack);
    if (s_using.size() >= 0xFFFF) return false;
    try {
        s_using.insert(s_using.begin(), stack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

bool XoUsingRemove(const XoStack* stack) {
    auto found = std::find(s_using.begin(), s_using.end(), stack);
    if (found == s_using.end()) return false;
    s_using.erase(found);
    return true;
}

XoDispatch::XoDispatch() = default;

// Each stack leaves its ring before it is deleted, so the head never names a freed stack.
// Xodispatcher is cleared last and still answers while the stacks are destroyed.
XoDispatch::~XoDispatch() {
    while (m_main_stacks != nullptr) {
        XoStack* stack = m_main_stacks;
        stack->removeFrom(m_main_stacks);
        delete stack;
    }
    for (XoStack** ring : {&m_menu_stacks, &m_transient_stacks})
        while (*ring != nullptr) {
            XoStack* stack = *ring;
            stack->removeFrom(*ring);
            delete stack;
        }
    s_using.clear();
    if (Xodispatcher == this) Xodispatcher = nullptr;
}

bool XoDispatch::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onObject(this);
}

void XoDispatch::handleTimer(XoNameRef message, XoParameter* parameters) {
    // The pending message "internal" is the mode's.
    if (XoNameIsEqualToCaseless(message, XoNAME("internal"))) return XoModeHandleInternalMessage();
    XoObject::handleTimer(message, parameters);
}

uint32_t XoDispatch::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters,
                                   XoObject* passed_from) {
    // 1. The recursion guard.
    if (Xorecursioncheck && XoStackIsExhaustedAtCall()) {
        // This comes before any step that could run a handler and use more of the exhausted stack.
        // The error is reported against the home stack.
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, 0, 0);
        Xoerrorobject.assign(getFirstStack());
        return kXoMessageStatusError;
    }
    bool passed = false;
    uint32_t status = kXoMessageStatusNotHandled;
    // 2. The library stacks, the last started first. A library stack that a handler stops using
    // leaves the list; the walk goes on below it. The stack that passed the message here has had
    // its turn on the way up and is not asked twice.
    for (uint32_t i = XoUsingCount(); i > 0; i--) {
        // The handler just run may have shortened the list. With A, B, C in use, if C's handler
        // stops both B and C, the count is 1: i = 2 is skipped and i = 1 reaches A.
        if (i > XoUsingCount()) continue;
        XoStack* library = XoUsingAt(i - 1);
        if (library == passed_from) continue;
        status = library->handleMessage(kind, message, parameters, nullptr);
        if (!IsPassOrNotHandled(status)) return status;
        // Remembered apart, because the next step overwrites the status: a library that passes,
        // followed by steps that do not handle the message, still gives passed.
        if (status == kXoMessageStatusPassed) passed = true;
    }
    // 3. The back scripts.
    status = XoBackScriptsHandle(kind, message, parameters);
    if (!IsPassOrNotHandled(status)) return status;
    if (status == kXoMessageStatusPassed) passed = true;
    // 4. The externals loaded through the dispatcher, for a passed message as for one not
    // handled.
    status = XoDispatchHandleExternal(this, kind, message, parameters);
    if (!IsPassOrNotHandled(status)) return status;
    if (status == kXoMessageStatusPassed) passed = true;
    // 5. The library handlers of the loaded extensions.
    status = XoExtensionHandleMessage(message, parameters);
    // 6. The messageMessages watch looks at the module step's answer alone.
    if (Xomessagemessages && status != kXoMessageStatusPassed && Xotarget.isValid())
        Xotarget.getObject()->notifyMessageHandled(kind, message, false);
    // 7. Passed when any step passed it.
    return passed ? kXoMessageStatusPassed : status;
}

// Main stacks.

void XoDispatch::appendStack(XoStack* stack) {
    // A stack can be in one ring at a time, so it leaves any other ring before joining this one.
    stack->unlink();
    // The home stack hangs from the dispatcher, every other main stack from the home stack.
    stack->setParent(m_main_stacks != nullptr ? static_cast<XoObject*>(m_main_stacks) : this);
    // Linking comes after the choice of parent: the ring being still empty is what marks the first
    // stack as the home stack.
    stack->appendTo(m_main_stacks);
}

// Unlinks without deleting; the caller gets the stack back in either case, also when it was no
// main stack.
XoStack* XoDispatch::removeStack(XoStack* stack) {
    if (!XoDLList::RingContains(m_main_stacks, stack)) return stack;
    // Must be read before the removal, which moves the head to another stack.
    bool was_home = stack == m_main_stacks;
    stack->removeFrom(m_main_stacks);
    // The stacks that hung from a home stack that leaves hang from the new one.
    if (was_home && m_main_stacks != nullptr) {
        m_main_stacks->setParent(this);
        XoStack* other = m_main_stacks;
        // The walk starts after the new home stack, whose parent was just set. A parent other than
        // none or the departed stack is left alone. With a single stack left, its next is itself
        // and the loop ends at once.
        while ((other = NextStack(other)) != m_main_stacks)
            if (other->getParent() == nullptr || other->getParent() == stack) other->setParent(m_main_stacks);
    }
    return stack;
}

bool XoDispatch::isMainStack(const XoStack* stack) const {
    return XoDLList::RingContains(m_main_stacks, stack);
}

bool XoDispatch::getMainStackNames(XoStringRef& r_list) const {
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return false;
    // The test keeps the do loop off an empty ring; without main stacks the list is the empty
    // string.
    if (XoStack* stack = m_main_stacks) do {
            XoAutoRef<XoString> name;
            if (!stack->getNameProperty(kXoObjectNameShortName, 0, name.out())) return false;
            // The line feed goes before each name but the first, so the list has none at its end.
            if (stack != m_main_stacks && !XoStringAppendChar(list.get(), '\n')) return false;
            if (!XoStringAppend(list.get(), name.get())) return false;
            stack = NextStack(stack);
        } while (stack != m_main_stacks);
    return XoStringCopy(list.get(), r_list);
}

// Visits each main stack followed by its substacks: A, A1, A2, then B. Answers false when the
// action stopped the walk. The links are read after the action returns, so an action that frees a
// stack must also stop the walk.
bool XoDispatch::foreachStack(bool (*action)(XoStack* stack, void* data), void* data) {
    if (m_main_stacks == nullptr) return true;
    XoStack* stack = m_main_stacks;
    do {
        if (!action(stack, data)) return false;
        if (XoStack* substack = stack->getSubstacks()) do {
                if (!action(substack, data)) return false;
                substack = NextStack(substack);
            } while (substack != stack->getSubstacks());
        stack = NextStack(stack);
    } while (stack != m_main_stacks);
    return true;
}

// Unlike appendStack, this leaves the parent as it was. The stack drops out of the main stacks if
// it was one, and so out of foreachStack and the lookups built on it.
void XoDispatch::addTransientStack(XoStack* stack) {
    stack->unlink();
    stack->appendTo(m_transient_stacks);
}

void XoDispatch::removeTransientStack(XoStack* stack) {
    // Membership is checked first, since removeFrom must be given the head of the ring the stack
    // is really in.
    if (XoDLList::RingContains(m_transient_stacks, stack)) stack->removeFrom(m_transient_stacks);
}

bool XoDispatch::isTransientStack(const XoStack* stack) const {
    return XoDLList::RingContains(m_transient_stacks, stack);
}

void XoDispatch::addMenuStack(XoStack* stack) {
    stack->unlink();
    stack->appendTo(m_menu_stacks);
}

void XoDispatch::removeMenuStack(XoStack* stack) {
    if (XoDLList::RingContains(m_menu_stacks, stack)) stack->removeFrom(m_menu_stacks);
}

// Lookups.

XoStack* XoDispatch::findStackByName(XoNameRef name) {
    if (name == nullptr || XoNameIsEmpty(name)) return nullptr;
    // 2. Each main stack's family; 3. each main stack's stack files.
    if (XoStack* stack = m_main_stacks) do {
            if (XoStack* found = stack->findSubstackByName(name)) return found;
            stack = NextStack(stack);
        } while (stack != m_main_stacks);
    // Tried only after every family has failed, so an open stack wins over a stack file of the
    // same name.
    if (XoStack* found = findStackInStackFiles(name)) return found;
    // 4. A file of that name; 5. the file named after it, with either suffix.
    XoStack* loaded = nullptr;
    // Zero means success. A failed load is no error here: the search goes on with the derived
    // names. A lookup by name can thus open a stack as a side effect.
    if (loadStackFile(XoNameGetString(name), loaded) == 0 && loaded != nullptr) return loaded;
    XoAutoRef<XoString> derived;
    if (!DeriveFileName(XoNameGetString(name), derived.out())) return nullptr;
    // For the name "My Stack" the files tried are "my_stack.xo" and then "my_stack.qel"; the first
    // that loads wins.
    for (const char* format : {"%@.xo", "%@.qel"}) {
        XoAutoRef<XoString> file;
        if (!XoStringFormat(file.out(), format, derived.get())) return nullptr;
        if (loadStackFile(file.get(), loaded) == 0 && loaded != nullptr) return loaded;
    }
    return nullptr;
}

XoStack* XoDispatch::findStackByAltId(uint32_t id) {
    // Zero never matches, whatever the stacks hold.
    if (id == 0) return nullptr;
    return FindInFamilies(*this, [id](XoStack* stack) { return stack->getAltIdValue() == id; });
}

// Searches main stacks and their substacks, not the menu or transient rings. The first match in
// foreachStack order is the answer.
XoStack* XoDispatch::findStackById(uint32_t id) {
    return FindInFamilies(*this, [id](XoStack* stack) { return stack->getId() == id; });
}

// Messages are locked throughout so that the teardown sends none to scripts. The earlier state is
// put back at the end, which keeps a lock the caller had already set.
void XoDispatch::destroyStack(XoStack* stack, bool prepare) {
    bool saved_lock = Xolockmessages;
    Xolockmessages = true;
    if (prepare)
        while (XoStack* substack = stack->getSubstacks()) {
            // The first substack is asked for anew each round, so the loop relies on the deletion
            // taking the substack out of the stack's ring.
            substack->removeReferences();
            delete substack;
        }
    if (prepare) stack->removeReferences();
    // The static default is moved first because the next line copies it; the other way round,
    // Xodefaultstack could take over a handle to the stack about to be deleted.
    if (Xostaticdefaultstack.refersTo(stack)) Xostaticdefaultstack.assign(getFirstStack());
    if (Xodefaultstack.refersTo(stack)) Xodefaultstack = Xostaticdefaultstack;
    delete stack;
    Xolockmessages = saved_lock;
}

// Replaces each listed character by one underscore, without merging runs, then lowercases: "Help
// (Main)" becomes "help__main_". Other characters, such as dots and colons, stay. r_file is
// written only once all steps have succeeded.
bool XoDispatch::DeriveFileName(XoStringRef name, XoStringRef& r_file) {
    XoAutoRef<XoString> file;
    uint32_t length = XoStringGetLength(name);
    if (!XoStringCreateMutable(length, file.out())) return false;
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar c = XoStringGetCharAtIndex(name, i);
        switch (c) {
        case '\r':
        case '\n':
        case '\t':
        case ' ':
        case '*':
        case '?':
        case '<':
        case '>':
        case '/':
        case '\\':
        case '(':
        case ')':
        case '[':
        case ']':
        case '{':
        case '}':
        case '|':
        case '\'':
        case '`':
        case '"':
            c = '_';
            break;
        default:
            break;
        }
        if (!XoStringAppendChar(file.get(), c)) return false;
    }
    if (!XoStringLowercase(file.get(), kXoBasicLocale)) return false;
    return XoStringCopy(file.get(), r_file);
}

XoStack* XoDispatch::findStackInStackFiles(XoNameRef name) {
    if (m_main_stacks == nullptr) return nullptr;
    XoStack* stack = m_main_stacks;
    do {
        // Main stacks are asked in ring order and the first hit wins. The loop condition reads the
        // head again after each one, so a ring that has become empty ends the walk.
        if (XoStack* found = stack->findStackInStackFiles(name)) return found;
        stack = NextStack(stack);
    } while (m_main_stacks != nullptr && stack != m_main_stacks);
    return nullptr;
}
