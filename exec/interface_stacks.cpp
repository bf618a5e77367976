// The library operations on stacks: library stacks in use, the default stack, the lists of main
// and open stacks and the top stack, "there is a", opening stacks in a window mode (toplevel,
// modeless, palette, modal, sheets and drawers against their parent, stacks shown as menus of
// the target), creating and closing stacks, cloning stacks and cards.
#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "foundation/values/value_utilities.h"
#include "installer/mode_hooks.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "rendering/screen_lock.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

namespace {

// A stack named by text: from the default stack's family, then every stack the dispatcher
// finds.
XoStack* FindStack(XoStringRef name) {
    // With a default stack its own lookup gives the final answer: a null from it is returned as it
    // is, and the dispatcher search below is not tried here. The search below serves the case of
    // no default stack, and it takes a name value, so the text is converted first.
    if (XoStack* base = XoStack::From(Xodefaultstack.get())) return base->findStackByString(name);
    XoAutoRef<XoName> as_name;
    if (Xodispatcher == nullptr || !XoNameCreate(name, as_name.out())) return nullptr;
    return Xodispatcher->findStackByName(as_name.get());
}

// Puts the default stack back when it still exists.
void RestoreDefault(const XoObjectHandle& saved) {
    // A handle with no proxy is put back as well, so "no default stack" is restored as such. A
    // handle that has a proxy but whose stack is gone is skipped, and the present default stays.
    if (saved.getProxy() == nullptr || saved.isValid()) Xodefaultstack = saved;
}

} // namespace

// Gives scripts a reference to the object just made. When the long id can't be built, the status
// becomes an error and "it" keeps its former value.
void XoInterfaceSetItToLongId(XoExecContext& context, XoObject* object) {
    XoAutoRef<XoString> id;
    if (!object->getNameProperty(kXoObjectNameLongId, 0, id.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setIt(id.get());
}

// Renames through the object's own name setter, so its checks apply. A null name means none was
// asked for and counts as success. Callers go on to set "it" only on true, and an error already
// pending in the context also gives false.
bool XoInterfaceSetNameOf(XoExecContext& context, XoObject* object, XoStringRef name) {
    if (name == nullptr) return true;
    object->SetName(context, name);
    return !context.hasError();
}

// Library stacks.

void XoEngineExecStartUsingStack(XoExecContext& context, XoObject* object) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr) return context.raiseError(kXoExecErrorStartResolve, nullptr);
    // The script is parsed before the stack joins the list, so a stack whose script does not parse
    // is not put in use.
    if (!stack->parseScript(false, false)) return context.raiseError(kXoExecErrorStartScriptParse, nullptr);
    if (!XoUsingAppend(stack)) {
        context.status = kXoExecStatusError;
        return;
    }
    // Sent once the stack is in the list, so its handler runs with the library already in use. An
    // error in the handler fails the command, but the stack is not taken out again.
    if (stack->sendMessage(XoNAME("libraryStack"), nullptr, true, false, false) == kXoMessageStatusError)
        context.status = kXoExecStatusError;
}

void XoEngineExecStartUsingStackByName(XoExecContext& context, XoStringRef name) {
    XoStack* stack = FindStack(name);
    if (stack == nullptr) return context.raiseError(kXoExecErrorStartResolve, name);
    XoEngineExecStartUsingStack(context, stack);
}

void XoEngineExecStopUsingStack(XoExecContext& context, XoObject* object) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr) return context.raiseError(kXoExecErrorStopResolve, nullptr);
    // Removal comes before the message, so the handler runs when the stack is no longer in use.
    // Unlike the start command, the outcome of the message is not looked at.
    XoUsingRemove(stack);
    stack->sendMessage(XoNAME("releaseStack"), nullptr, true, false, false);
}

void XoEngineExecStopUsingStackByName(XoExecContext& context, XoStringRef name) {
    XoStack* stack = FindStack(name);
    if (stack == nullptr) return context.raiseError(kXoExecErrorStartResolve, name);
    XoEngineExecStopUsingStack(context, stack);
}

void XoEngineGetStacksInUse(XoExecContext& context, XoNameRef, XoStringRef& r_names) {
    XoAutoRef<XoString> names;
    if (!XoStringCreateMutable(0, names.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // Walks from the last entry to the first, one short name a line. The counter is unsigned, so
    // it runs from the count down to 1 and the index is i - 1: with three stacks it reads 2, 1, 0.
    // An empty list gives an empty string.
    for (uint32_t i = XoUsingCount(); i > 0; i--) {
        XoAutoRef<XoString> name;
        // The tests run in order: fetch the name, add a line break unless this is the first name
        // written, then add the name. The first failure stops the rest, and r_names has not been
        // touched by then.
        if (!XoUsingAt(i - 1)->getNameProperty(kXoObjectNameShortName, 0, name.out()) ||
            (i != XoUsingCount() && !XoStringAppendChar(names.get(), '\n')) ||
            !XoStringAppend(names.get(), name.get())) {
            context.status = kXoExecStatusError;
            return;
        }
    }
    if (!XoStringCopy(names.get(), r_names)) context.status = kXoExecStatusError;
}

// The default stack and the stack lists.

void XoInterfaceGetDefaultStack(XoExecContext& context, XoNameRef, XoStringRef& r_name) {
    XoObject* stack = Xodefaultstack.get();
    bool made = stack != nullptr ? stack->getNameProperty(kXoObjectNameShortName, 0, r_name)
                                 : XoStringCopy(kXoEmptyString, r_name);
    if (!made) context.status = kXoExecStatusError;
}

void XoInterfaceSetDefaultStack(XoExecContext& context, XoNameRef, XoStringRef name) {
    XoStack* stack = FindStack(name);
    if (stack == nullptr) return context.raiseError(kXoExecErrorTraceStackName, name);
    // Both globals change here, because this is the script's lasting choice. The commands below
    // that switch the default stack for a while save and restore Xodefaultstack alone.
    Xostaticdefaultstack.assign(stack);
    Xodefaultstack.assign(stack);
}

void XoInterfaceEvalMainStacks(XoExecContext& context, XoStringRef& r_string) {
    bool made = Xodispatcher != nullptr ? Xodispatcher->getMainStackNames(r_string)
                                        : XoStringCopy(kXoEmptyString, r_string);
    if (!made) context.status = kXoExecStatusError;
}

void XoInterfaceEvalOpenStacks(XoExecContext& context, XoStringRef& r_string) {
    bool made =
        Xostacks != nullptr ? Xostacks->getNames(false, r_string) : XoStringCopy(kXoEmptyString, r_string);
    if (!made) context.status = kXoExecStatusError;
}

namespace {

// The long name of the stack, or empty for none.
void LongNameOf(XoExecContext& context, XoStack* stack, XoStringRef& r_string) {
    // Having no stack is a normal answer, not an error: the string is empty and the status is left
    // alone. Only a failure to make the string sets the error status.
    bool made = stack != nullptr ? stack->getNameProperty(kXoObjectNameLongName, 0, r_string)
                                 : XoStringCopy(kXoEmptyString, r_string);
    if (!made) context.status = kXoExecStatusError;
}

} // namespace

void XoInterfaceEvalTopStack(XoExecContext& context, XoStringRef& r_string) {
    LongNameOf(context, XoStack::From(Xotopstack.get()), r_string);
}

void XoInterfaceEvalTopStackOf(XoExecContext& context, uint32_t index, XoStringRef& r_string) {
    // Without a stack list the lookup yields null, which becomes the empty string like an index
    // that finds no stack.
    LongNameOf(context, Xostacks != nullptr ? Xostacks->getFrontStack(index) : nullptr, r_string);
}

// Opening in a window mode.

namespace {

// The stack whose window a new window is placed against.
XoStack* FindParentStack(XoStack* stack) {
    // The default stack is preferred, but it must be both open and visible; the top stack is then
    // tested for visibility alone. Falling back to the stack itself means a caller that passes a
    // stack gets one back and can read its rectangle without a null test.
    XoStack* fallback = XoStack::From(Xodefaultstack.get());
    if (fallback != nullptr && fallback->isOpen() && fallback->hasFlag(kXoObjectFlagVisible)) return fallback;
    XoStack* top = XoStack::From(Xotopstack.get());
    if (top != nullptr && top->hasFlag(kXoObjectFlagVisible)) return top;
    return stack;
}

// The core of the window-mode commands.
void OpenStackInMode(XoExecContext& context, XoStack* stack, XoStack* parent, const XoRectangle& rect,
                     uint32_t position, uint32_t alignment, uint32_t mode) {
    // 2. Only toplevel leaves the opened stack as the default stack.
    XoObjectHandle saved_default = Xodefaultstack;
    // 3.
    if (mode > 2) XoRedrawForceUnlockScreen();
    // 4.
    if (!stack->openRect(rect, mode, parent, position, alignment) && context.status != kXoExecStatusError)
        context.status = kXoExecStatusError;
    // 6. A top-level stack becomes the default stack; any other mode leaves it as it was.
    if (mode <= 2 && stack->isOpen()) {
        // Tested after the opening, because a stack can fail to open or be closed again by then,
        // and a closed stack must not become the default here.
        Xodefaultstack.assign(stack);
    } else if (saved_default.isValid() && !saved_default.refersTo(Xodefaultstack.get())) {
        // Also reached when a mode of 2 or below did not leave the stack open. The assignment is
        // made only if the opening changed the default and the old one still exists.
        Xodefaultstack = saved_default;
    }
}

} // namespace

void XoInterfaceExecOpenStackInMode(XoExecContext& context, XoObject* object, uint32_t mode) {
    XoStack* stack = XoStack::From(object);
    // A missing stack is reported in the result, not as a script error, so the script goes on. The
    // message is set only when the result is empty, which keeps a more exact reason left there
    // earlier.
    if (stack == nullptr) {
        if (XoValueIsEmpty(XoResultFetchValue())) context.setResultCString("can't find stack");
        return;
    }
    // The parent found here lends its rectangle for placement and nothing more: the parent
    // argument is null, unlike for sheets and drawers.
    OpenStackInMode(context, stack, nullptr, FindParentStack(stack)->getRect(), 0, 0, mode);
}

void XoInterfaceExecOpenStackByNameInMode(XoExecContext& context, XoStringRef name, uint32_t mode) {
    // A null name is treated like a name that matches nothing, and FindStack is not called with
    // it.
    XoStack* stack = name != nullptr ? FindStack(name) : nullptr;
    if (stack == nullptr) {
        if (XoValueIsEmpty(XoResultFetchValue())) context.setResultCString("can't find stack");
        return;
    }
    XoInterfaceExecOpenStackInMode(context, stack, mode);
}

// Sheets and drawers: opened against their parent, which their windows belong to.

namespace {

// The parent of a sheet or drawer: the stack named, or the default stack with "in this stack";
// not the stack itself; without one the default stack, else the top stack.
bool FindAttachedParent(XoExecContext& context, XoStack* stack, XoStringRef parent_name, bool this_stack,
                        XoStack*& r_parent) {
    XoStack* parent = nullptr;
    // Marks a parent that the caller chose, by name or with "this stack". Such a parent must be
    // open or the command fails, while one found by the fallback below is not held to that.
    bool named = false;
    if (parent_name != nullptr) {
        parent = FindStack(parent_name);
        if (parent == nullptr) {
            context.raiseError(kXoExecErrorSubwindow, parent_name);
            return false;
        }
        named = true;
    }
    // Takes precedence over a named parent, though the name has been looked up already, so an
    // unknown name fails even here. With no default stack the parent is null and unnamed, and the
    // fallback takes over.
    if (this_stack) {
        parent = XoStack::From(Xodefaultstack.get());
        named = parent != nullptr;
    }
    // A stack that is its own parent opens without one.
    if (parent == stack) {
        r_parent = nullptr;
        return true;
    }
    if (named && !parent->isOpen()) {
        context.raiseError(kXoExecErrorSubwindow, parent_name);
        return false;
    }
    // The top stack replaces a default stack that is missing or closed. If there is no valid top
    // stack either, a closed default stack remains the parent. When the choice lands on the stack
    // being opened, it opens without a parent.
    if (parent == nullptr) {
        parent = XoStack::From(Xodefaultstack.get());
        if ((parent == nullptr || !parent->isOpen()) && Xotopstack.isValid())
            parent = XoStack::From(Xotopstack.get());
        if (parent == stack) parent = nullptr;
    }
    r_parent = parent;
    return true;
}

void OpenAttached(XoExecContext& context, XoStack* stack, XoStringRef parent_name, bool this_stack,
                  uint32_t position, uint32_t alignment, uint32_t mode) {
    XoStack* parent = nullptr;
    if (!FindAttachedParent(context, stack, parent_name, this_stack, parent)) return;
    // Without a parent the stack's own rectangle is used, so there is still a place to open it
    // against.
    OpenStackInMode(context, stack, parent, parent != nullptr ? parent->getRect() : stack->getRect(),
                    position, alignment, mode);
}

// Null tells the caller to stop quietly: the result already holds a message, and no error is
// raised.
XoStack* StackOrCantFind(XoExecContext& context, XoObject* object) {
    XoStack* stack = XoStack::From(object);
    if (stack == nullptr && XoValueIsEmpty(XoResultFetchValue()))
        context.setResultCString("can't find stack");
    return stack;
}

XoStack* StackByNameOrCantFind(XoExecContext& context, XoStringRef name) {
    return StackOrCantFind(context, name != nullptr ? FindStack(name) : nullptr);
}

} // namespace

void XoInterfaceExecSheetStack(XoExecContext& context, XoObject* object, XoStringRef parent,
                               bool this_stack) {
    // Sheets pass mode 6 and drawers 13. Both are above 2, so OpenStackInMode unlocks the screen
    // first and keeps the default stack as it was.
    if (XoStack* stack = StackOrCantFind(context, object))
        OpenAttached(context, stack, parent, this_stack, 0, 3, 6);
}

void XoInterfaceExecSheetStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                     bool this_stack) {
    if (XoStack* stack = StackByNameOrCantFind(context, name))
        OpenAttached(context, stack, parent, this_stack, 0, 3, 6);
}

void XoInterfaceExecDrawerStack(XoExecContext& context, XoObject* object, XoStringRef parent, bool this_stack,
                                uint32_t edge, uint32_t alignment) {
    // The edge goes in as the position argument, which the sheet commands fix at 0; the alignment
    // is passed on unchanged.
    if (XoStack* stack = StackOrCantFind(context, object))
        OpenAttached(context, stack, parent, this_stack, edge, alignment, 13);
}

void XoInterfaceExecDrawerStackByName(XoExecContext& context, XoStringRef name, XoStringRef parent,
                                      bool this_stack, uint32_t edge, uint32_t alignment) {
    if (XoStack* stack = StackByNameOrCantFind(context, name))
        OpenAttached(context, stack, parent, this_stack, edge, alignment, 13);
}

// Stacks shown as menus (pulldown, popup, option) of the target object.

void XoInterfaceExecPopupStack(XoExecContext& context, XoObject* object, const XoPoint* at, uint32_t mode) {
    XoStack* stack = StackOrCantFind(context, object);
    if (stack == nullptr) return;
    XoObject* target = Xotarget.getObject();
    // With no message target, the object the script is running in stands in for it. Without either
    // there is nothing to attach the menu to, which is an error.
    if (target == nullptr) target = context.object;
    if (target == nullptr) return context.raiseError(kXoExecErrorSubwindowTarget, nullptr);
    // A stack can't be shown as a menu of an object that lives in it, so the target's own stack is
    // found and compared first.
    XoObjectHandle own_handle;
    target->getStack(own_handle);
    XoStack* own = XoStack::From(own_handle.get());
    if (own == stack) return context.raiseError(kXoExecErrorSubwindow, nullptr);
    // One menu at a time: while another is up nothing happens.
    if (Xodispatcher != nullptr &&
        (Xodispatcher->getMenu() != nullptr || Xodispatcher->getMenuObject() != nullptr))
        return;
    // The target is asked before anything is opened. If it declines, the command ends without an
    // error and the mouse position is unchanged.
    if (!target->popUpMenu(stack)) return;
    // In mode 8 a given point replaces both the mouse position and the menu's click point. This is
    // done before the opening, so code that reads them while the menu opens sees that point. Other
    // modes ignore the point.
    if (mode == 8 && at != nullptr) {
        Xomouseloc = *at;
        Xomenuclickpoint = *at;
    }
    XoInterfaceOpenStackAsMenu(context, target, stack, XoInterfaceScreenRectOf(target), mode);
}

// Gives the rectangle that a menu is placed against. An object with a type code from the group's
// upwards has a rectangle relative to its stack, so the stack's origin is added; other objects in
// a stack yield the stack's whole rectangle. Without a stack the object's own rectangle is
// returned as it stands.
XoRectangle XoInterfaceScreenRectOf(XoObject* object) {
    XoObjectHandle own_handle;
    object->getStack(own_handle);
    XoStack* own = XoStack::From(own_handle.get());
    XoRectangle rect = own != nullptr ? own->getRect() : object->getRect();
    if (own != nullptr && object != own && object->getTypeCode() >= kXoObjectTypeGroup) {
        XoRectangle control = object->getRect();
        // A stack at 100,50 with a control at 20,30 that is 80 by 25 gives 120,80 with the same 80
        // by 25.
        rect = {int16_t(rect.x + control.x), int16_t(rect.y + control.y), control.width, control.height};
    }
    return rect;
}

void XoInterfaceOpenStackAsMenu(XoExecContext& context, XoObject* target, XoObject* menu,
                                const XoRectangle& rect, uint32_t mode) {
    XoStack* stack = XoStack::From(menu);
    if (stack == nullptr) return;
    // Opening a stack can run scripts that delete the menu or its owner. The handles show
    // afterwards whether each still exists, so the raw pointers are not used blindly.
    XoObjectHandle held(stack), owner(target);
    // Set before the opening, so the stack is already marked as a menu while it opens; the mark is
    // taken back below if it does not stay open.
    stack->setShownAsMenu(true);
    OpenStackInMode(context, stack, nullptr, rect, 0, 0, mode);
    if (!held.isValid()) return;
    // A menu that did not open (or closed already) is no longer up.
    if (!stack->isOpen()) {
        stack->setShownAsMenu(false);
        // The owner closes its menu only if it still exists and the current menu is still this
        // stack. Otherwise a menu opened in the meantime would be closed by mistake.
        if (XoObject* object = owner.get(); object != nullptr && Xomenustack.refersTo(stack))
            object->closeMenu(false, true);
    }
}

void XoInterfaceExecPopupStackByName(XoExecContext& context, XoStringRef name, const XoPoint* at,
                                     uint32_t mode) {
    if (XoStack* stack = StackByNameOrCantFind(context, name))
        XoInterfaceExecPopupStack(context, stack, at, mode);
}

void XoInterfaceEvalThereIsAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result) {
    XoObjectPtr found{nullptr, 0};
    {
        // Holds back script errors during the lookup alone; the block ends the guard before the
        // status is reset.
        XoErrorLockGuard lock;
        chunk->resolveObject(context, found, true);
    }
    // Not finding the object is the answer "false", not a failure, so an error status left by the
    // lookup is cleared.
    context.status = kXoExecStatusNormal;
    r_result = found.object != nullptr;
}

void XoInterfaceEvalThereIsNotAnObject(XoExecContext& context, XoChunk* chunk, bool& r_result) {
    XoInterfaceEvalThereIsAnObject(context, chunk, r_result);
    r_result = !r_result;
}

// Creating and cloning.

namespace {

// A copy of the group on the new stack's current card, at the group's place.
bool CopyGroupInto(XoStack* stack, XoObject* group_object) {
    XoGroup* group = XoGroup::From(group_object);
    XoCard* card = stack->findCard(kXoCardPositionThis, nullptr);
    if (group == nullptr || card == nullptr) return false;
    XoObjectHandle source_stack;
    group->getStack(source_stack);
    // The new stack takes the size and place of the group's stack, so the group, which keeps its
    // position, sits in the same surroundings as before.
    if (XoStack* from = XoStack::From(source_stack.get()); from != nullptr)
        stack->setRectAndGeometry(from->getRect());
    XoControl* copy = group->clone(false, kXoControlPlaceKeep, false);
    if (copy == nullptr) return false;
    // The copy gets its card before it is attached, since attaching works on the parent already
    // set.
    copy->setParent(card);
    copy->attachNew(kXoControlPlaceKeep, false);
    return true;
}

// Declared ahead because the two commands below call it before its definition. One passes an owner
// and the other a group, so at most one of the two is set.
void CreateStack(XoExecContext& context, XoObject* owner, XoObject* group, XoStringRef name, bool invisible);

} // namespace

void XoInterfaceExecCreateStack(XoExecContext& context, XoObject* owner, XoStringRef name, bool invisible) {
    CreateStack(context, owner, nullptr, name, invisible);
}

void XoInterfaceExecCreateStackWithGroup(XoExecContext& context, XoObject* group, XoStringRef name,
                                         bool invisible) {
    CreateStack(context, nullptr, group, name, invisible);
}

namespace {

void CreateStack(XoExecContext& context, XoObject* owner, XoObject* group, XoStringRef name, bool invisible) {
    XoStack* templ = static_cast<XoStack*>(XoTemplateObjectGet(kXoTemplateStack));
    if (templ == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    XoObjectHandle saved_default = Xodefaultstack;
    bool template_visible = templ->hasFlag(kXoObjectFlagVisible);
    // Read before the new stack is made, so a failure here leaves nothing to undo.
    XoAutoRef<XoString> owner_name;
    if (owner != nullptr && !owner->getNameProperty(kXoObjectNameShortName, 0, owner_name.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // An invisible stack is made by hiding the template while it is copied. The template's flag is
    // put back straight after the copy, before the null test, so a failed creation does not leave
    // later stacks invisible.
    if (invisible) templ->setFlag(false, kXoObjectFlagVisible);
    XoStack* stack = templ->newStackFrom();
    templ->setFlag(template_visible, kXoObjectFlagVisible);
    if (stack == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // Opening can run handlers that delete the new stack, so each later step checks this handle
    // before using the pointer.
    XoObjectHandle made(stack);
    // The new stack is the default while it opens and is filled, so handlers that run then act on
    // it.
    Xodefaultstack.assign(stack);
    stack->open();
    if (group != nullptr && made.isValid() && !CopyGroupInto(stack, group)) {
        RestoreDefault(saved_default);
        context.raiseNotBuilt("copying controls");
        return;
    }
    if (owner != nullptr && made.isValid()) {
        stack->SetMainStack(context, owner_name.get());
        if (context.hasError()) {
            // A stack that can't join its owner is discarded. References to it are dropped before
            // the delete, and the previous default stack comes back before the error is raised.
            stack->removeReferences();
            delete stack;
            RestoreDefault(saved_default);
            return context.raiseError(kXoExecErrorImportContainer, nullptr);
        }
    }
    RestoreDefault(saved_default);
    if (!made.isValid()) return;
    // "It" is set after the naming, so it is left alone when the name is refused.
    if (XoInterfaceSetNameOf(context, stack, name)) XoInterfaceSetItToLongId(context, stack);
}

} // namespace

void XoInterfaceExecCreateScriptOnlyStack(XoExecContext& context, XoStringRef name) {
    XoStack* stack = nullptr;
    if (Xodispatcher == nullptr || !XoModeCreateStack(stack)) {
        context.status = kXoExecStatusError;
        return;
    }
    // The stack joins the dispatcher's list before its message is sent, so the handler can already
    // find it there. The handler may also delete it, hence the check that follows.
    Xodispatcher->appendStack(stack);
    XoObjectHandle made(stack);
    stack->sendMessage(XoNAME("newStack"), nullptr, true, false, false);
    if (!made.isValid()) return;
    stack->setFlag(false, kXoObjectFlagVisible);
    if (!stack->makeScriptOnly(kXoEmptyString)) {
        context.status = kXoExecStatusError;
        return;
    }
    // The name is set before the opening here, so a refused name leaves the stack unopened.
    // CreateStack does it the other way round.
    if (!XoInterfaceSetNameOf(context, stack, name)) return;
    stack->open();
    XoInterfaceSetItToLongId(context, stack);
}

void XoInterfaceExecClone(XoExecContext& context, XoObject* object, XoStringRef name, bool invisible) {
    // The kinds are tried in turn: a card, then a stack, then anything else as a control. Each has
    // its own way of copying, and the card branch puts the default stack back once the copy is
    // named.
    if (XoCard* card = XoCard::From(object); card != nullptr) {
        XoObjectHandle saved_default = Xodefaultstack;
        XoCard* copy = XoInterfaceCloneCard(context, card, XoStack::From(Xodefaultstack.get()));
        if (copy == nullptr) return;
        if (XoInterfaceSetNameOf(context, copy, name)) XoInterfaceSetItToLongId(context, copy);
        RestoreDefault(saved_default);
        return;
    }
    XoStack* source = XoStack::From(object);
    if (source == nullptr) {
        // Controls are cloned by their own classes; clips cannot be.
        uint32_t type = object != nullptr ? object->getTypeCode() : 0;
        // A null object counts as type 0 and takes the same test. Types below the group's are
        // refused, and the rest go to the control cloning, which handles the name and visibility
        // itself.
        if (type < kXoObjectTypeGroup) return context.raiseError(kXoExecErrorCloneRefused, nullptr);
        return XoInterfaceCloneControl(context, object, name, invisible);
    }
    XoObjectHandle saved_default = Xodefaultstack;
    XoStack* copy = source->newStackFrom();
    if (copy == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    XoObjectHandle made(copy);
    // Without a name given, the copy of "Tools" becomes "Copy of Tools", set directly before it
    // opens. A given name goes through the checked setter after the opening instead.
    if (name == nullptr) {
        XoAutoRef<XoString> short_name;
        XoAutoRef<XoString> copy_name;
        XoAutoRef<XoName> as_name;
        if (!source->getNameProperty(kXoObjectNameShortName, 0, short_name.out()) ||
            !XoStringFormat(copy_name.out(), "Copy of %@", short_name.get()) ||
            !XoNameCreate(copy_name.get(), as_name.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        copy->setNameValue(as_name.get());
    }
    Xodefaultstack.assign(copy);
    // The flag is cleared on the copy, not on the source, and before the opening, so the copy does
    // not show first and then vanish.
    if (invisible) copy->setFlag(false, kXoObjectFlagVisible);
    copy->open();
    if (!made.isValid()) return;
    if (XoInterfaceSetNameOf(context, copy, name)) XoInterfaceSetItToLongId(context, copy);
    RestoreDefault(saved_default);
}

// Closing.

void XoInterfaceExecCloseStack(XoExecContext&, XoObject* object) {
    // A null object stands for the default stack, which is how the command without an argument
    // works; with no default stack either, nothing happens.
    XoStack* stack = XoStack::From(object != nullptr ? object : Xodefaultstack.get());
    if (stack == nullptr) return;
    XoObjectHandle held(stack);
    stack->close();
    // Closing can delete the stack, so the check for destroying it runs only while the handle is
    // still valid.
    if (held.isValid()) stack->checkDestroy();
}

void XoInterfaceExecCloseDefaultStack(XoExecContext& context) {
    XoInterfaceExecCloseStack(context, nullptr);
}
