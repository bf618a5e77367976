// The stack's own property rows over the base object's: the main stack of the family, the names
// of the substacks, the stack files, the externals, the file name and the flags that delete the
// window (destroyWindow) and the stack (destroyStack) once it is closed.
#include "stacks/stack.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/property_table.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/card_history.h"

#include <iterator>

namespace {

constexpr XoPropertyInfo kStackRows[] = {
    XoPropertyRow<&XoStack::GetStackFilesProperty, &XoStack::SetStackFilesProperty>(kXoPropertyIdStackfiles),
    XoPropertyRow<&XoStack::GetFileNameProperty, nullptr>(kXoPropertyIdFilename),
    XoPropertyRow<&XoStack::GetMainStack, &XoStack::SetMainStack>(kXoPropertyIdMainstack),
    XoPropertyRow<&XoStack::GetSubstackNames, nullptr>(kXoPropertyIdSubstacks),
    XoPropertyRow<&XoStack::GetCardIds, nullptr>(kXoPropertyIdCardids),
    XoPropertyRow<&XoStack::GetCardNames, nullptr>(kXoPropertyIdCardnames),
    XoPropertyRow<&XoStack::GetExternalsProperty, &XoStack::SetExternalsProperty>(kXoPropertyIdExternals),
    XoPropertyRow<&XoStack::GetDestroyStack, &XoStack::SetDestroyStack>(kXoPropertyIdDestroystack),
    XoPropertyRow<&XoStack::GetDestroyWindow, &XoStack::SetDestroyWindow>(kXoPropertyIdDestroywindow),
    XoPropertyRow<&XoStack::GetRecentNames, nullptr>(kXoPropertyIdBacklist),
    XoPropertyRow<&XoStack::GetRecentCards, nullptr>(kXoPropertyIdRecentcards),
    XoPropertyRow<&XoStack::GetModeProperty, nullptr>(kXoPropertyIdMode),
    XoPropertyRow<&XoStack::GetCurrentCardProperty, &XoStack::SetCurrentCardProperty>(
        kXoPropertyIdCurrentcard),
};
constexpr XoPropertyTable kStackTable = {&kXoObjectPropertyTable, std::size(kStackRows), kStackRows};

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

bool ShortName(XoObject* object, XoStringRef& r_name) {
    return object->getNameProperty(kXoObjectNameShortName, 0, r_name);
}

} // namespace

const XoPropertyTable* XoStack::getPropertyTable() const {
    return &kStackTable;
}

void XoStack::GetStackFilesProperty(XoExecContext& context, XoStringRef& r_text) {
    if (!getStackFiles(r_text)) Fail(context);
}

void XoStack::SetStackFilesProperty(XoExecContext& context, XoStringRef text) {
    if (!setStackFiles(text)) Fail(context);
}

void XoStack::GetFileNameProperty(XoExecContext& context, XoStringRef& r_path) {
    if (!XoStringCopy(m_file_name, r_path)) Fail(context);
}

void XoStack::GetExternalsProperty(XoExecContext& context, XoStringRef& r_text) {
    if (!XoStringCopy(m_externals, r_text)) Fail(context);
}

void XoStack::SetExternalsProperty(XoExecContext&, XoStringRef text) {
    setExternals(text);
}

void XoStack::GetDestroyStack(XoExecContext&, bool& r_destroy) {
    r_destroy = hasFlag(kXoStackFlagDestroyStack);
}

void XoStack::SetDestroyStack(XoExecContext&, bool destroy) {
    setFlag(destroy, kXoStackFlagDestroyStack);
}

void XoStack::GetDestroyWindow(XoExecContext&, bool& r_destroy) {
    r_destroy = hasFlag(kXoStackFlagDestroyWindow);
}

void XoStack::SetDestroyWindow(XoExecContext&, bool destroy) {
    setFlag(destroy, kXoStackFlagDestroyWindow);
}

void XoStack::GetMainStack(XoExecContext& context, XoStringRef& r_name) {
    if (!ShortName(getMainStack(), r_name)) Fail(context);
}

void XoStack::GetSubstackNames(XoExecContext& context, XoStringRef& r_names) {
    XoAutoRef<XoString> names;
    if (!XoStringCreateMutable(0, names.out())) return Fail(context);
    if (XoStack* substack = m_substacks) do {
            XoAutoRef<XoString> name;
            if (!ShortName(substack, name.out()) ||
                (substack != m_substacks && !XoStringAppendChar(names.get(), '\n')) ||
                !XoStringAppend(names.get(), name.get()))
                return Fail(context);
            substack = static_cast<XoStack*>(substack->next());
        } while (substack != m_substacks);
    if (!XoStringCopy(names.get(), r_names)) Fail(context);
}

// Moves the stack into the family of the named main stack (naming itself makes it a main
// stack), then tells it "mainStackChanged" with the old and the new main stack's names.
void XoStack::SetMainStack(XoExecContext& context, XoStringRef name) {
    XoStack* target = Xodispatcher != nullptr ? findStackByString(name) : nullptr;
    if (target == nullptr) {
        XoAutoRef<XoName> as_name;
        if (XoNameCreate(name, as_name.out())) target = Xodispatcher->findStackByName(as_name.get());
    }
    if (target == nullptr) return context.raiseError(kXoExecErrorMainStackNotFound, name);
    if (target != this && !target->isMainStack()) return context.raiseError(kXoExecErrorNotMainStack, name);
    if (getParent() == nullptr || Xodispatcher->getFirstStack() == this ||
        (m_substacks != nullptr && target != this))
        return context.raiseError(kXoExecErrorMainStackPlace, name);
    XoStack* old_main = getMainStack();
    XoAutoRef<XoString> old_name;
    if (!ShortName(old_main, old_name.out())) return Fail(context);
    // The substack hold goes with the substacks: an old main stack left without any gives it
    // back, a new one takes it with its first.
    if (isMainStack()) {
        Xodispatcher->removeStack(this);
    } else if (XoStack* owner = From(getParent())) {
        owner->removeSubstack(this);
        if (owner->getSubstacks() == nullptr) owner->releaseSubstackOpen(true);
    }
    if (target == this) {
        Xodispatcher->appendStack(this);
    } else {
        if (target->getSubstacks() == nullptr) target->holdSubstackOpen(true);
        target->appendSubstack(this);
    }
    XoAutoRef<XoString> new_name;
    if (!ShortName(target, new_name.out())) return Fail(context);
    sendMessageWithTwoValues(XoNAME("mainStackChanged"), old_name.get(), new_name.get());
}

void XoStack::GetRecentNames(XoExecContext& context, XoStringRef& r_list) {
    Xorecentcards.getList(context, this, true, r_list);
}

void XoStack::GetRecentCards(XoExecContext& context, XoStringRef& r_list) {
    Xorecentcards.getList(context, this, false, r_list);
}

void XoStack::GetModeProperty(XoExecContext&, int16_t& r_mode) {
    r_mode = int16_t(getMode());
}

void XoStack::GetCurrentCardProperty(XoExecContext& context, XoStringRef& r_name) {
    r_name = nullptr;
    if (m_current_card != nullptr && !ShortName(m_current_card, r_name)) Fail(context);
}

// The card the value names as an expression reference becomes current, without recording the
// visit; a value that names no card changes nothing.
void XoStack::SetCurrentCardProperty(XoExecContext&, XoStringRef value) {
    XoCard* card = findCard(kXoCardPositionExpression, value);
    if (card != nullptr) setCard(card, false, false);
}
