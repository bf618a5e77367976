// The open-stack list and the list of stacks to destroy.
#include "stacks/stack_list.h"

#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <algorithm>
#include <new>

// Keeps the open stacks in front-to-back order, index 0 being the front, and a second list of
// stacks waiting to be deleted. On the open list, add and remove both end in top, which places a
// given stack by its mode, chooses Xotopstack again and has updateModalState enable or disable the
// windows. On the destroy list top returns at once, so that list stays in the order of insertion
// until destroyAll empties it. The entries are plain pointers, so a deleted stack must leave both
// lists, as XoStack::leaveEngineLists sees to.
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

// Strictly above: two stacks of equal rank give false both ways. A higher mode wins, so 4 is above
// 1, except that 5 ranks above 6. A mode 6 stack whose owner has mode 5 is itself ranked as 5 and
// so ties with its owner.
bool XoStackIsAbove(const XoStack* a, const XoStack* b) {
    uint32_t first = OrderingMode(a), second = OrderingMode(b);
    if (first == 6 && second == 5) return false;
    if (first == 5 && second == 6) return true;
    return first > second;
}

// Does not look for duplicates; checkDestroy removes a stack before adding it for that reason.
// False means the list could not grow and is unchanged.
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
    // Tells a running activatePalettes that its index may no longer fit the list.
    m_changed = true;
    top(nullptr);
}

// With null no stack moves; only the top stack and the blocked windows are worked out again, as
// after a removal.
void XoStackList::top(XoStack* stack) {
    if (!m_ordered || this != Xostacks) return;
    if (stack != nullptr) {
        auto node = std::find(m_stacks.begin(), m_stacks.end(), stack);
        if (node != m_stacks.end()) {
            // Palettes float while raisePalettes is on; modal stacks always.
            uint32_t threshold = Xoraisepalettes ? 4 : 5;
            // Stays -1 when nothing floats above the stack, which then goes to the front.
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
    // The lowest mode wins, and within a mode the stack nearest the front. With modes 4, 1, 1 from
    // the front, the second stack becomes the top stack. If none qualifies, the handle stays
    // empty.
    for (uint32_t mode = 1; mode <= 15 && !Xotopstack.isValid(); mode++)
        for (XoStack* candidate : m_stacks)
            if (candidate->getMode() == mode && !candidate->hasState(kXoStackStateBeingDeleted)) {
                Xotopstack.assign(candidate);
                break;
            }
    // The order changed: which windows a modal one blocks may have too.
    updateModalState(nullptr);
}

namespace {

// The mode a stack was opened in (also while it is iconified); no stack counts as top-level.
uint32_t RecordedMode(const XoStack* stack) {
    return stack != nullptr ? stack->getOpenedMode() : 1;
}

bool ShownInWindow(const XoStack* stack) {
    return stack->isVisible(false) && stack->hasWindow() && stack->isOpen();
}

} // namespace

// Returns the rearmost stack it moved, or null when nothing moved or that stack has no window.
// Moving from back to front keeps the floating stacks' own order: with P and Q of mode 4, A, P, B,
// Q becomes Q, A, P, B and then P, Q, A, B, and Q is returned.
XoStack* XoStackList::floatPalettes(const XoStack* stack) {
    if (m_stacks.empty() || !Xoraisepalettes || RecordedMode(stack) >= 4) return nullptr;
    auto to_front = [this](XoStack* moved) {
        m_stacks.erase(std::find(m_stacks.begin(), m_stacks.end(), moved));
        m_stacks.insert(m_stacks.begin(), moved);
    };
    // From the back to the second stack (as they stood), each visible floating one to the front.
    const std::vector<XoStack*> order = m_stacks;
    XoStack* remembered = nullptr;
    for (size_t i = order.size(); i-- > 1;) {
        if (!order[i]->isVisible(false) || RecordedMode(order[i]) < 4) continue;
        to_front(order[i]);
        if (remembered == nullptr) remembered = order[i];
    }
    if (order.front()->isVisible(false) && RecordedMode(order.front()) == 4) {
        to_front(order.front());
        if (remembered == nullptr) remembered = order.front();
    }
    return remembered != nullptr && remembered->hasWindow() ? remembered : nullptr;
}

// A stack is blocked only by shown stacks nearer the front; the ignored one counts as absent.
void XoStackList::updateModalState(const XoStack* ignore) {
    if (this != Xostacks) return;
    for (size_t i = 0; i < m_stacks.size(); i++) {
        XoStack* stack = m_stacks[i];
        if (!ShownInWindow(stack)) continue;
        bool blocked = false;
        for (size_t j = i; j-- > 0 && !blocked;) {
            const XoStack* front = m_stacks[j];
            if (front == ignore || !ShownInWindow(front)) continue;
            const XoStack* owner = XoStack::From(front->getOwnerStackObject());
            if (front->getMode() == 5 || (owner != nullptr && owner->getMode() == 5)) {
                blocked = true;
            } else if (front->getMode() == 6) {
                // A sheet blocks the windows it hangs from.
                for (uint32_t depth = 0; owner != nullptr && depth < 64 && !blocked; depth++) {
                    blocked = owner == stack;
                    owner = XoStack::From(owner->getOwnerStackObject());
                }
            }
        }
        stack->setWindowEnabled(!blocked);
    }
}

void XoStackList::activatePalettes(bool deactivating) {
    // Recorded before the early returns, so it is right even when no palette is shown or hidden.
    m_application_active = !deactivating;
    if (m_stacks.empty()) return;
    if (std::all_of(m_stacks.begin(), m_stacks.end(),
                    [](const XoStack* stack) { return RecordedMode(stack) >= 4; }))
        return;
    if (!Xohidepalettes || Xoscreen == nullptr) return;
    m_changed = false;
    for (size_t i = 0; i < m_stacks.size(); i++) {
        XoStack* stack = m_stacks[i];
        if (RecordedMode(stack) != 4 || !stack->isVisible(false) || !stack->hasWindow()) continue;
        Xoscreen->showStackWindow(stack, !deactivating);
        if (m_changed) {
            m_changed = false;
            // The loop's increment wraps this to 0, so the walk starts again on the changed list.
            i = size_t(-1);
        }
    }
}

// Counts from 1, and 0 also means the front. An unlisted stack still takes up its number and gives
// null; the next one is not tried instead.
XoStack* XoStackList::getFrontStack(uint32_t n) const {
    size_t index = n < 2 ? 0 : n - 1;
    if (index >= m_stacks.size()) return nullptr;
    XoStack* stack = m_stacks[index];
    return IsListed(stack) ? stack : nullptr;
}

// One name per line without a trailing newline; r_list is written only at the end, so a failure
// before that leaves it alone.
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
        // close can return early with the stack still listed, for instance when it is not open;
        // removing it here makes sure the loop ends.
        remove(stack);
    }
}

void XoStackList::destroyAll() {
    XoErrorLockGuard errors;
    bool saved_lock = Xolockmessages;
    Xolockmessages = true;
    while (!m_stacks.empty()) {
        XoStack* stack = m_stacks.front();
        // Taken off before del, so a stack that refuses deletion cannot keep the loop running. The
        // front is read afresh each turn because del may remove further stacks from this list.
        m_stacks.erase(m_stacks.begin());
        if (stack->del(false)) stack->scheduleDelete(false);
    }
    Xolockmessages = saved_lock;
}

bool XoStackListsInitialize() {
    // A list that already exists is kept, so a repeated call, or one after a partial failure,
    // makes only what is absent.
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
