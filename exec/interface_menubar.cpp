// The menu bars of the interface: the defaultMenubar property (the group the menus come from
// when the default stack names no menu bar of its own) and the menu-bar group that a chunk's
// "menu" level looks in.
#include "exec/interface_settings.h"
#include "exec/library_engine.h"
#include "exec/library_interface_query.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "stacks/stack.h"

namespace {

XoStack* DefaultStack() {
    return XoStack::From(Xodefaultstack.get());
}

// The group a stack's menubar names, or null.
XoObject* MenubarGroupOf(XoStack* stack) {
    if (stack == nullptr || XoNameIsEmpty(stack->getMenubarName())) return nullptr;
    return stack->findControlByName(kXoObjectTypeGroup, stack->getMenubarName());
}

} // namespace

void XoInterfaceGetDefaultMenubar(XoExecContext& context, XoNameRef, XoStringRef& r_name) {
    XoObject* group = Xodefaultmenubar.get();
    bool made = group != nullptr ? group->getNameProperty(kXoObjectNameLongName, 0, r_name)
                                 : XoStringCopy(kXoEmptyString, r_name);
    if (!made) context.status = kXoExecStatusError;
}

void XoInterfaceSetDefaultMenubar(XoExecContext& context, XoNameRef, XoStringRef text) {
    // A group of the default stack by that name, else a reference to a group.
    XoObject* group = nullptr;
    if (XoStack* stack = DefaultStack(); stack != nullptr && text != nullptr) {
        XoAutoRef<XoName> name;
        if (XoNameCreate(text, name.out())) group = stack->findControlByName(kXoObjectTypeGroup, name.get());
    }
    if (group == nullptr && text != nullptr) {
        XoObjectPtr found{nullptr, 0};
        if (XoObjectResolveFromText(context, text, found) && found.object != nullptr &&
            found.object->getTypeCode() == kXoObjectTypeGroup)
            group = found.object;
        context.status = kXoExecStatusNormal;
    }
    if (group == nullptr) return context.raiseError(kXoExecErrorDefaultMenubarGroup, text);
    Xodefaultmenubar.assign(group);
    if (Xoscreen != nullptr) Xoscreen->updateMenubar(false);
}

void XoInterfaceEvalMenuBar(XoExecContext& context, XoObjectPtr, XoObjectPtr& r_group) {
    XoObject* group = MenubarGroupOf(DefaultStack());
    if (group == nullptr) group = Xodefaultmenubar.get();
    if (group == nullptr) {
        r_group = XoObjectPtr{nullptr, 0};
        return context.raiseError(kXoExecErrorNoGroup, nullptr);
    }
    r_group = XoObjectPtr{group, 0};
}
