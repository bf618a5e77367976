// The open-stack list and the list of stacks to destroy.
#include "stacks/stack_list.h"

#include "objects/message_path.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

XoStackList* Xostacks = nullptr;
XoStackList* Xotodestroy = nullptr;

bool XoStackList::add(XoStack* stack) {
    try {
        m_stacks.push_back(stack);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

void XoStackList::remove(const XoStack* stack) {
    auto found = std::find(m_stacks.begin(), m_stacks.end(), stack);
    if (found == m_stacks.end()) return;
    m_stacks.erase(found);
    m_changed = true;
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
