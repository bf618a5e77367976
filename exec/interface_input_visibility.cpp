// Show and hide of objects (optionally at a point and with a visual effect), of group outlines,
// the menu bar, the task bar and the message box; the cursor, menu, move and colour-map locks; and the screen
// lock for a visual effect. Objects change through their location and visible properties, so
// each class's own rules (and messages) apply.
#include "exec/library_interface_exec.h"

#include "exec/interface_settings.h"
#include "objects/dispatch.h"
#include "objects/object.h"
#include "rendering/redraw.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "runtime/predefined_names.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/node.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/stack.h"

namespace {

bool SetVisible(XoExecContext& context, const XoObjectPtr& target, bool visible) {
    XoExecValue value;
    value.type = kXoExecValueTypeBool;
    value.payload.boolValue = visible ? 1 : 0;
    return target.object->setProperty(context, target.part, kXoPropertyIdVis, nullptr, false, value) &&
           context.status == kXoExecStatusNormal;
}

bool SetLocation(XoExecContext& context, const XoObjectPtr& target, XoPoint point) {
    XoExecValue value;
    value.type = kXoExecValueTypePoint;
    value.payload.point = point;
    if (target.object->setProperty(context, target.part, kXoPropertyIdLoc, nullptr, false, value) &&
        context.status == kXoExecStatusNormal)
        return true;
    context.status = kXoExecStatusError;
    return false;
}

// The visual effect queues itself; then the object changes under a screen lock and the unlock
// plays the queued effects over it.
void ChangeWithEffect(XoExecContext& context, const XoObjectPtr& target, bool visible, XoStatement* effect,
                      uint16_t queue_error) {
    effect->exec(context);
    if (context.status != kXoExecStatusNormal) {
        context.status = kXoExecStatusNormal;
        context.raiseError(queue_error, nullptr);
        return;
    }
    XoObjectHandle held(target.object);
    XoRedrawLockScreen();
    bool changed = SetVisible(context, target, visible);
    XoRedrawUnlockScreenWithEffects();
    if (!changed || !held.isValid()) return;
    if (Xoscreen != nullptr && Xoscreen->pollAbortKey()) context.raiseError(kXoExecErrorCallAborted, nullptr);
}

} // namespace

void XoInterfaceExecHideObject(XoExecContext& context, XoObjectPtr object) {
    if (object.object != nullptr) SetVisible(context, object, false);
}

void XoInterfaceExecHideObjectWithEffect(XoExecContext& context, XoObjectPtr object, XoStatement* effect) {
    if (object.object == nullptr) return;
    // Under a locked screen the effect is not queued: the object hides at once.
    if (effect == nullptr || XoRedrawIsScreenLocked()) return XoInterfaceExecHideObject(context, object);
    ChangeWithEffect(context, object, false, effect, kXoExecErrorHideEffect);
}

void XoInterfaceExecShowObject(XoExecContext& context, XoObjectPtr object, const XoPoint* location) {
    if (object.object == nullptr) return;
    if (location != nullptr && !SetLocation(context, object, *location)) return;
    SetVisible(context, object, true);
}

void XoInterfaceExecShowObjectWithEffect(XoExecContext& context, XoObjectPtr object, const XoPoint* location,
                                         XoStatement* effect) {
    if (object.object == nullptr) return;
    if (effect == nullptr || XoRedrawIsScreenLocked())
        return XoInterfaceExecShowObject(context, object, location);
    if (location != nullptr && !SetLocation(context, object, *location)) return;
    ChangeWithEffect(context, object, true, effect, kXoExecErrorShowEffect);
}

void XoInterfaceExecShowGroups(XoExecContext&) {
    Xoshowgroups = true;
    XoRedrawDirtyAllStacks();
}

void XoInterfaceExecHideGroups(XoExecContext&) {
    Xoshowgroups = false;
    XoRedrawDirtyAllStacks();
}

void XoInterfaceExecShowMenuBar(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setMenubarShown(true);
}

void XoInterfaceExecHideMenuBar(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setMenubarShown(false);
}

void XoInterfaceExecShowTaskBar(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setTaskbarShown(true);
}

void XoInterfaceExecHideTaskBar(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setTaskbarShown(false);
}

// The message box is a stack named "Message Box", looked for from the running object's stack
// (its family first, then every stack); without one nothing happens.

namespace {

XoStack* FindMessageBox(XoExecContext& context, XoStack*& r_caller) {
    r_caller = nullptr;
    if (context.object != nullptr) {
        XoObjectHandle stack;
        context.object->getStack(stack);
        r_caller = XoStack::From(stack.get());
    }
    XoNameRef name = XoPredefinedName(kXoNameMessageBox);
    if (r_caller != nullptr) return r_caller->findStackByName(name);
    return Xodispatcher != nullptr ? Xodispatcher->findStackByName(name) : nullptr;
}

} // namespace

void XoInterfaceExecShowMessageBox(XoExecContext& context) {
    XoStack* caller = nullptr;
    XoStack* box = FindMessageBox(context, caller);
    if (box == nullptr) return;
    // A palette placed against the running object's stack.
    XoRectangle reference = caller != nullptr ? caller->getRect() : box->getRect();
    if (!box->openRect(reference, 4, nullptr, 0, 0) && context.status != kXoExecStatusError)
        context.status = kXoExecStatusError;
}

void XoInterfaceExecHideMessageBox(XoExecContext& context) {
    XoStack* caller = nullptr;
    XoStack* box = FindMessageBox(context, caller);
    if (box != nullptr && box->isOpen()) box->close();
}

// The locks.

void XoInterfaceExecLockCursor(XoExecContext&) {
    Xolockcursor = true;
}

void XoInterfaceExecUnlockCursor(XoExecContext&) {
    Xolockcursor = false;
    if (XoStack* stack = XoStack::From(Xodefaultstack.get())) stack->resetCursor(false);
}

void XoInterfaceExecLockMenus(XoExecContext&) {
    Xolockmenus = true;
}

void XoInterfaceExecUnlockMenus(XoExecContext&) {
    Xolockmenus = false;
    if (XoStack* stack = XoStack::From(Xodefaultstack.get())) stack->updateMenubar();
}

void XoInterfaceExecLockMoves(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setLockMoves(true);
}

void XoInterfaceExecUnlockMoves(XoExecContext&) {
    if (Xoscreen != nullptr) Xoscreen->setLockMoves(false);
}

// A true-colour screen has no colour map to lock.
void XoInterfaceExecLockColormap(XoExecContext&) {}
void XoInterfaceExecUnlockColormap(XoExecContext&) {}

void XoInterfaceExecLockScreenForEffect(XoExecContext&, const XoRectangle*) {
    // The effect's start image is the screen as it is when the first lock is taken: the locked
    // screen keeps showing it until the unlock plays the effect.
    XoRedrawLockScreen();
}
