// Copies of stacks: the names of unnamed copies, new main stacks made from a stack, pasting.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "stacks/card.h"

#include <ctime>

namespace {

// The second in which the last unnamed copy was named, and how many were named in it.
int64_t s_name_second = -1;
uint32_t s_name_counter = 0;

// How far a new stack is moved right and down from the centre of the default stack.
constexpr int32_t kNewStackOffset = 32;

int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// The rectangle centred on the default stack's (left as it is without a default stack).
XoRectangle CentredOnDefaultStack(XoRectangle rect) {
    XoObject* base = Xodefaultstack.get();
    if (base == nullptr) return rect;
    XoRectangle around = base->getRect();
    rect.x = Clamp16(around.x + (static_cast<int32_t>(around.width) - rect.width) / 2);
    rect.y = Clamp16(around.y + (static_cast<int32_t>(around.height) - rect.height) / 2);
    return rect;
}

// Whether a stack in memory (a main stack or a substack) has that name. Files are not searched:
// pasting never loads a stack.
bool NameIsKnown(XoStringRef text) {
    XoAutoRef<XoName> name;
    if (Xodispatcher == nullptr || !XoNameCreate(text, name.out())) return false;
    XoNameRef wanted = name.get();
    return !Xodispatcher->foreachStack(
        [](XoStack* stack, void* data) { return !stack->hasName(static_cast<XoNameRef>(data)); }, wanted);
}

} // namespace

void XoStack::nameFromClock() {
    int64_t now = static_cast<int64_t>(std::time(nullptr));
    XoAutoRef<XoString> text;
    bool made;
    if (now != s_name_second) {
        s_name_second = now;
        s_name_counter = 1;
        made = XoStringFormat(text.out(), "Stack %lld", static_cast<long long>(now));
    } else {
        made = XoStringFormat(text.out(), "Stack %lld.%u", static_cast<long long>(now), ++s_name_counter);
    }
    XoAutoRef<XoName> name;
    if (made && XoNameCreate(text.get(), name.out())) setNameValue(name.get());
}

XoStack* XoStack::newStackFrom() {
    if (Xodispatcher == nullptr) return nullptr;
    XoStack* copy = nullptr;
    if (!XoModeCreateStackCopy(*this, copy)) return nullptr;
    Xodispatcher->appendStack(copy);
    // A stack made from the template at a position of its own keeps it; any other is placed off
    // the default stack's centre.
    XoRectangle rect = copy->getRect();
    if (getParent() != nullptr || (rect.x == 0 && rect.y == 0)) {
        rect = CentredOnDefaultStack(rect);
        rect.x = Clamp16(rect.x + kNewStackOffset);
        rect.y = Clamp16(rect.y + kNewStackOffset);
        copy->setRect(rect);
    }
    XoObjectHandle held(copy);
    copy->sendMessage(XoNAME("newStack"), nullptr, true, false, false);
    return held.isValid() ? copy : nullptr;
}

void XoStack::paste() {
    if (Xodispatcher == nullptr) return;
    if (NameIsKnown(XoNameGetString(m_name))) {
        XoStringRef own = XoNameGetString(m_name);
        XoAutoRef<XoString> base(XoValueRetainAs(XoStringIsEmpty(own) ? XoSTR("Unnamed") : own));
        XoAutoRef<XoString> candidate;
        if (!XoStringFormat(candidate.out(), "Copy of %@", base.get())) return;
        for (uint32_t n = 2; NameIsKnown(candidate.get()); n++) {
            candidate.reset();
            if (!XoStringFormat(candidate.out(), "Copy (%u) of %@", n, base.get())) return;
        }
        XoAutoRef<XoName> name;
        if (!XoNameCreate(candidate.get(), name.out())) return;
        setNameValue(name.get());
    }
    Xodispatcher->appendStack(this);
    setRect(CentredOnDefaultStack(getRect()));
    open();
}
