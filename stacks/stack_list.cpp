// The open-stack list and the list of stacks to destroy.
#include "stacks/stack_list.h"

#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

XoStackList* Xostacks = nullptr;
XoStackList* Xotodestroy = nullptr;
XoObjectHandle Xotopstack;

namespace {

// The mode that orders a stack: a stack owned by a modal stack's window counts as modal.
uint32_t OrderingMode(const XoStack* stack) {
    uint32_t mode = stack->getMode();
    if (XoStack* owner = XoStack::From(stack->getOwnerStackObject());
        owner != nullptr && owner->getMode() == 5)
        return 5;
    return mode;
}

// Menus of buttons and the dispatcher's transient stacks are no windows of the list's names.
bool IsListed(const XoStack* stack) {
    const XoObject* parent = stack->getParent();
    if (parent != nullptr && parent->getTypeCode() == kXoObjectTypeButton) return false;
    return Xodispatcher == nullptr || !Xodispatcher->isTransientStack(stack);
}

} // namespace

bool XoStackIsAbove(const XoStack* a, const XoStack* b) {
    uint32_t first = OrderingMode(a), second = OrderingMode(b);
    if (first == 6 && second == 5) return false;
    if (first == 5 && second == 6) return true;
    return first > second;
}

bool XoStackList::add(XoStack* stack) {
    try {
        m_stacks.push_back(stack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    top(stack);
    return true;
}

void XoStackList::remove(const XoStack* stack) {
    auto found = std::find(m_stacks.begin(), m_stacks.end(), stack);
    if (found == m_stacks.end()) return;
    m_stacks.erase(found);
    m_changed = true;
    top(nullptr);
}

void XoStackList::top(XoStack* stack) {
    if (!m_ordered || this != Xostacks) return;
    if (stack != nullptr) {
        auto node = std::find(m_stacks.begin(), m_stacks.end(), stack);
        if (node != m_stacks.end()) {
            // Palettes float while raisePalettes is on; modal stacks always.
            uint32_t threshold = Xoraisepalettes ? 4 : 5;
            ptrdiff_t last_floating = -1;
            for (size_t i = 0; i < m_stacks.size(); i++)
                if (m_stacks[i] != stack && m_stacks[i]->getMode() >= threshold &&
                    XoStackIsAbove(m_stacks[i], stack))
                    last_floating = ptrdiff_t(i);
            m_stacks.erase(node);
            // Behind the last stack floating above it (its index is one less when it stood
            // behind the stack).
            size_t at = 0;
            if (last_floating >= 0) {
                at = size_t(last_floating) + 1;
                if (at > m_stacks.size()) at = m_stacks.size();
                if (size_t(last_floating) > size_t(node - m_stacks.begin())) at--;
            }
            m_stacks.insert(m_stacks.begin() + ptrdiff_t(at), stack);
        }
    }
    Xotopstack.clear();
    for (uint32_t mode = 1; mode <= 15 && !Xotopstack.isValid(); mode++)
        for (XoStack* candidate : m_stacks)
            if (candidate->getMode() == mode && !candidate->hasState(kXoStackStateBeingDeleted)) {
                Xotopstack.assign(candidate);
                break;
            }
}

XoStack* XoStackList::getFrontStack(uint32_t n) const {
    size_t index = n < 2 ? 0 : n - 1;
    if (index >= m_stacks.size()) return nullptr;
    XoStack* stack = m_stacks[index];
    return IsListed(stack) ? stack : nullptr;
}

bool XoStackList::getNames(bool long_names, XoStringRef& r_list) const {
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return false;
    bool first = true;
    for (XoStack* stack : m_stacks) {
        if (!IsListed(stack)) continue;
        XoAutoRef<XoString> name;
        if (!stack->getNameProperty(long_names ? kXoObjectNameLongName : kXoObjectNameShortName, 0,
                                    name.out()))
            return false;
        if (!first && !XoStringAppendChar(list.get(), '\n')) return false;
        if (!XoStringAppend(list.get(), name.get())) return false;
        first = false;
    }
    return XoStringCopy(list.get(), r_list);
}

bool XoStackList::contains(const XoStack* stack) const {
    return std::find(m_stacks.begin(), m_stacks.end(), stack) != m_stacks.end();
}

void XoStackList::closeAll() {
    while (!m_stacks.empty()) {
        XoStack* stack = m_stacks.front();
        stack->close();
        remove(stack);
    }
}

void XoStackList::destroyAll() {
    XoErrorLockGuard errors;
    bool saved_lock = Xolockmessages;
    Xolockmessages = true;
    while (!m_stacks.empty()) {
        XoStack* stack = m_stacks.front();
        m_stacks.erase(m_stacks.begin());
        if (stack->del(false)) stack->scheduleDelete(false);
    }
    Xolockmessages = saved_lock;
}

bool XoStackListsInitialize() {
    if (Xostacks == nullptr) Xostacks = new (std::nothrow) XoStackList(true);
    if (Xotodestroy == nullptr) Xotodestroy = new (std::nothrow) XoStackList(false);
    return Xostacks != nullptr && Xotodestroy != nullptr;
}

void XoStackListsFinalize() {
    delete Xotodestroy;
    Xotodestroy = nullptr;
    delete Xostacks;
    Xostacks = nullptr;
}
