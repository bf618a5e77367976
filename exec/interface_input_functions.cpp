// The interface functions that report the mouse, the keyboard, the screen and what input last
// reached: the click and mouse positions, the stacks and controls under them, the modifier
// keys now and at the last event, the keys down, the screen's geometry and kind, the top and
// focused objects, the control at a point, and the coordinate conversions between the default
// stack and the screen. None of them changes state but flushEvents.
#include "exec/library_interface_query.h"

#include "fields/field.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

namespace {

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void Empty(XoExecContext& context, XoStringRef& r_string) {
    if (!XoStringCopy(kXoEmptyString, r_string)) Fail(context);
}

void UpOrDown(bool down, XoNameRef& r_name) {
    r_name = XoValueRetainAs(XoNAME(down ? "down" : "up"));
}

// The object's name or id form, empty when there is no object.
void NameOf(XoExecContext& context, XoObject* object, uint32_t form, XoStringRef& r_string) {
    if (object == nullptr) return Empty(context, r_string);
    if (!object->getNameProperty(form, 0, r_string)) Fail(context);
}

XoStack* StackOf(const XoObjectHandle& handle) {
    return XoStack::From(handle.get());
}

// The rectangle of a stack is its window's content on the screen.
XoPoint StackOrigin(const XoStack* stack) {
    if (stack == nullptr) return {0, 0};
    XoRectangle rect = stack->getRect();
    return {rect.x, rect.y};
}

int16_t Clamp16(int32_t value) {
    return static_cast<int16_t>(value < -32768 ? -32768 : value > 32767 ? 32767 : value);
}

// The pointer in screen coordinates: the display's when it has a screen and no simulated input
// runs, else the last position in the mouse stack's coordinates moved by that stack's origin.
XoPoint MouseOnScreen() {
    XoPoint screen_loc{0, 0};
    uint32_t buttons = 0;
    if (Xoscreen != nullptr && !Xoscreen->isSimulatingInput() && Xoscreen->queryMouse(screen_loc, buttons))
        return screen_loc;
    // Without a mouse stack the position is the default stack's (simulated input gives it so).
    XoStack* stack = StackOf(Xomousestack);
    XoPoint origin = StackOrigin(stack != nullptr ? stack : StackOf(Xodefaultstack));
    return {Clamp16(Xomouseloc.x + origin.x), Clamp16(Xomouseloc.y + origin.y)};
}

// The pointer in the default stack's coordinates.
XoPoint MouseInDefaultStack() {
    XoPoint screen_loc = MouseOnScreen();
    XoPoint origin = StackOrigin(StackOf(Xodefaultstack));
    return {Clamp16(screen_loc.x - origin.x), Clamp16(screen_loc.y - origin.y)};
}

uint32_t CurrentModifiers() {
    return Xoscreen != nullptr && !Xoscreen->isSimulatingInput() ? Xoscreen->queryModifiers()
                                                                 : Xomodifierstate;
}

void PointText(XoExecContext& context, XoPoint point, XoStringRef& r_string) {
    if (!XoStringFormat(r_string, "%d,%d", int(point.x), int(point.y))) Fail(context);
}

// "control N" with the control's layer, empty without a control.
void ControlText(XoExecContext& context, XoObject* control, XoStringRef& r_string) {
    XoObject* card = control != nullptr ? control->getCard(0) : nullptr;
    if (card == nullptr) return Empty(context, r_string);
    if (!XoStringFormat(r_string, "control %u", XoCardGetLayerOf(card, control))) Fail(context);
}

bool ShownAt(XoObject* object, XoPoint point) {
    XoControl* control = XoControl::From(object);
    return control != nullptr && control->hasFlag(kXoObjectFlagVisible) &&
           control->hitTest({point.x, point.y, 1, 1});
}

// The innermost visible control under the point, the children of groups first (top down).
XoObject* ChildAt(XoGroup* group, XoPoint point) {
    XoControl* first = group->getFirstChild();
    if (first == nullptr) return nullptr;
    XoControl* child = static_cast<XoControl*>(first->previous());
    do {
        if (ShownAt(child, point)) {
            if (child->getTypeCode() == kXoObjectTypeGroup)
                if (XoObject* inner = ChildAt(static_cast<XoGroup*>(static_cast<XoObject*>(child)), point))
                    return inner;
            return child;
        }
        child = static_cast<XoControl*>(child->previous());
    } while (child != first->previous());
    return nullptr;
}

XoObject* ControlAt(XoCard* card, XoPoint point) {
    XoObjectReference* layers = card != nullptr ? card->getLayers() : nullptr;
    if (layers == nullptr) return nullptr;
    XoObjectReference* top = layers->previousEntry();
    XoObjectReference* entry = top;
    do {
        XoObject* control = entry->getControl();
        if (control != nullptr && ShownAt(control, point)) {
            if (control->getTypeCode() == kXoObjectTypeGroup)
                if (XoObject* inner = ChildAt(static_cast<XoGroup*>(control), point)) return inner;
            return control;
        }
        entry = entry->previousEntry();
    } while (entry != top);
    return nullptr;
}

XoCard* CurrentCard(XoStack* stack) {
    return stack != nullptr ? stack->getCurrentCard() : nullptr;
}

} // namespace

// The click.

void XoInterfaceEvalClickH(XoExecContext&, int32_t& r_integer) {
    r_integer = Xoclickloc.x;
}

void XoInterfaceEvalClickV(XoExecContext&, int32_t& r_integer) {
    r_integer = Xoclickloc.y;
}

void XoInterfaceEvalClickLoc(XoExecContext& context, XoStringRef& r_string) {
    PointText(context, Xoclickloc, r_string);
}

void XoInterfaceEvalClickStack(XoExecContext& context, XoStringRef& r_string) {
    NameOf(context, Xoclickstack.get(), kXoObjectNameLongName, r_string);
}

void XoInterfaceEvalClickField(XoExecContext& context, XoStringRef& r_string) {
    XoObject* field = Xoclickfield.get();
    XoObject* card = field != nullptr ? field->getCard(0) : nullptr;
    if (card == nullptr) return Empty(context, r_string);
    XoObjectHandle stack_handle;
    field->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    bool on_card = field->getParent() == card && stack != nullptr && stack->getHcAddressing();
    if (!XoStringFormat(r_string, on_card ? "card field %u" : "field %u", XoCardGetNumberOf(card, field)))
        Fail(context);
}

// The mouse.

void XoInterfaceEvalMouse(XoExecContext&, uint32_t button, XoNameRef& r_name) {
    uint32_t buttons = Xobuttonstate;
    XoPoint ignored;
    if (Xoscreen != nullptr && !Xoscreen->isSimulatingInput()) Xoscreen->queryMouse(ignored, buttons);
    uint32_t which = button >= 1 && button <= 32 ? button : 1;
    UpOrDown((buttons & (1u << (which - 1))) != 0, r_name);
}

void XoInterfaceEvalMouseClick(XoExecContext&, bool& r_result) {
    r_result = Xoscreen != nullptr && Xoscreen->takeMouseClick();
}

void XoInterfaceEvalMouseH(XoExecContext&, int32_t& r_integer) {
    r_integer = MouseInDefaultStack().x;
}

void XoInterfaceEvalMouseV(XoExecContext&, int32_t& r_integer) {
    r_integer = MouseInDefaultStack().y;
}

void XoInterfaceEvalMouseLoc(XoExecContext& context, XoStringRef& r_string) {
    PointText(context, MouseInDefaultStack(), r_string);
}

void XoInterfaceEvalMouseControl(XoExecContext& context, XoStringRef& r_string) {
    XoCard* card = CurrentCard(StackOf(Xomousestack));
    XoObject* control = Xomousecontrol.get();
    if (control == nullptr || card == nullptr || control->getCard(0) != card)
        control = card != nullptr ? card->getMouseFocusedControl() : nullptr;
    ControlText(context, control, r_string);
}

void XoInterfaceEvalMouseStack(XoExecContext& context, XoStringRef& r_string) {
    NameOf(context, Xomousestack.get(), kXoObjectNameShortName, r_string);
}

// The keys.

void XoInterfaceEvalCapsLockKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((CurrentModifiers() & kXoEventModifierCapsLock) != 0, r_name);
}
void XoInterfaceEvalCommandKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((CurrentModifiers() & kXoEventModifierControl) != 0, r_name);
}
void XoInterfaceEvalControlKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((CurrentModifiers() & kXoEventModifierControl) != 0, r_name);
}
void XoInterfaceEvalOptionKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((CurrentModifiers() & kXoEventModifierAlt) != 0, r_name);
}
void XoInterfaceEvalShiftKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((CurrentModifiers() & kXoEventModifierShift) != 0, r_name);
}
void XoInterfaceEvalEventCapsLockKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((Xomodifierstate & kXoEventModifierCapsLock) != 0, r_name);
}
void XoInterfaceEvalEventCommandKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((Xomodifierstate & kXoEventModifierControl) != 0, r_name);
}
void XoInterfaceEvalEventControlKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((Xomodifierstate & kXoEventModifierControl) != 0, r_name);
}
void XoInterfaceEvalEventOptionKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((Xomodifierstate & kXoEventModifierAlt) != 0, r_name);
}
void XoInterfaceEvalEventShiftKey(XoExecContext&, XoNameRef& r_name) {
    UpOrDown((Xomodifierstate & kXoEventModifierShift) != 0, r_name);
}

void XoInterfaceEvalKeysDown(XoExecContext& context, XoStringRef& r_string) {
    std::vector<uint32_t> keys;
    if (Xoscreen != nullptr && !Xoscreen->queryKeysDown(keys)) keys.clear();
    std::string text;
    for (uint32_t key : keys) {
        if (!text.empty()) text += ',';
        text += std::to_string(key);
    }
    if (!XoStringCreateWithNativeChars(text.data(), static_cast<uint32_t>(text.size()), r_string))
        Fail(context);
}

// The screen.

namespace {

XoRectangle ScreenRect(bool working) {
    XoRectangle rect{0, 0, 0, 0};
    if (Xoscreen != nullptr) Xoscreen->getScreenRectangle(working, rect);
    return rect;
}

bool RectText(const XoRectangle& rect, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d,%d", int(rect.x), int(rect.y), int(rect.x) + int(rect.width),
                          int(rect.y) + int(rect.height));
}

} // namespace

void XoInterfaceEvalScreenRect(XoExecContext& context, bool usable_area, bool, bool, XoStringRef& r_string) {
    // One display: the plural form lists the same single rectangle.
    if (!RectText(ScreenRect(usable_area), r_string)) Fail(context);
}

void XoPropertyEvalScreenRect(XoExecContext&, bool working_area, bool, XoRectangle& r_rectangle) {
    r_rectangle = ScreenRect(working_area);
}

void XoPropertyEvalScreenRects(XoExecContext& context, bool working_area, bool, XoStringRef& r_string) {
    if (!RectText(ScreenRect(working_area), r_string)) Fail(context);
}

void XoInterfaceEvalScreenLoc(XoExecContext& context, XoStringRef& r_string) {
    XoRectangle rect = ScreenRect(false);
    PointText(context, {Clamp16(rect.x + rect.width / 2), Clamp16(rect.y + rect.height / 2)}, r_string);
}

void XoInterfaceEvalScreenDepth(XoExecContext&, int32_t& r_integer) {
    r_integer = Xoscreen != nullptr ? int32_t(Xoscreen->getScreenDepth()) : 0;
}

void XoInterfaceEvalScreenColors(XoExecContext&, double& r_number) {
    r_number = std::pow(2.0, Xoscreen != nullptr ? double(Xoscreen->getScreenDepth()) : 0.0);
}

namespace {

void NameFromString(XoExecContext& context, bool made, XoStringRef text, XoNameRef& r_name) {
    if (!made || !XoNameCreate(text, r_name)) Fail(context);
}

} // namespace

void XoInterfaceEvalScreenName(XoExecContext& context, XoNameRef& r_name) {
    XoAutoRef<XoString> text;
    bool made =
        Xoscreen != nullptr ? Xoscreen->getScreenName(text.out()) : XoStringCopy(kXoEmptyString, text.out());
    NameFromString(context, made, text.get(), r_name);
}

void XoInterfaceEvalScreenVendor(XoExecContext& context, XoNameRef& r_name) {
    XoAutoRef<XoString> text;
    bool made = Xoscreen != nullptr ? Xoscreen->getScreenVendor(text.out())
                                    : XoStringCopy(kXoEmptyString, text.out());
    NameFromString(context, made, text.get(), r_name);
}

void XoInterfaceEvalScreenType(XoExecContext&, XoNameRef& r_name) {
    static constexpr const char* kClasses[] = {"StaticGray",  "GrayScale", "StaticColor",
                                               "PseudoColor", "TrueColor", "DirectColor"};
    int32_t visual = Xoscreen != nullptr ? Xoscreen->getScreenVisualClass() : -1;
    r_name =
        XoValueRetainAs(XoNAME(visual >= 0 && visual < int32_t(std::size(kClasses)) ? kClasses[visual] : ""));
}

// Stacks and objects.

void XoInterfaceEvalStacks(XoExecContext& context, XoStringRef& r_string) {
    XoAutoRef<XoString> list;
    if (!XoStringCreateMutable(0, list.out())) return Fail(context);
    bool first = true;
    for (uint32_t i = 0; Xostacks != nullptr && i < Xostacks->getCount(); i++) {
        XoStack* stack = Xostacks->getStackAt(i);
        if (stack == nullptr) continue;
        XoStringRef file = stack->getFileName();
        if ((!first && !XoStringAppendChar(list.get(), '\n')) ||
            (file != nullptr && !XoStringAppend(list.get(), file)))
            return Fail(context);
        first = false;
    }
    if (!XoStringCopyAndRelease(list.take(), r_string)) Fail(context);
}

void XoInterfaceEvalFocusedObject(XoExecContext& context, XoStringRef& r_string) {
    XoCard* card = CurrentCard(StackOf(Xofocusedstack));
    if (card == nullptr) return Empty(context, r_string);
    XoObject* control = card->getKeyFocusedControl();
    NameOf(context, control != nullptr ? control : card, kXoObjectNameLongId, r_string);
}

void XoInterfaceEvalWaitDepth(XoExecContext&, int32_t& r_integer) {
    r_integer = int32_t(Xowaitdepth);
}

void XoInterfaceEvalControlAtLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string) {
    ControlText(context, ControlAt(CurrentCard(StackOf(Xodefaultstack)), point), r_string);
}

void XoInterfaceEvalControlAtScreenLoc(XoExecContext& context, XoPoint point, XoStringRef& r_string) {
    // The front-most open stack whose window holds the point.
    for (uint32_t i = 0; Xostacks != nullptr && i < Xostacks->getCount(); i++) {
        XoStack* stack = Xostacks->getStackAt(i);
        if (stack == nullptr || !stack->hasWindow()) continue;
        XoRectangle rect = stack->getRect();
        if (point.x < rect.x || point.y < rect.y || point.x >= rect.x + rect.width ||
            point.y >= rect.y + rect.height)
            continue;
        XoPoint local{Clamp16(point.x - rect.x), Clamp16(point.y - rect.y)};
        XoCard* card = stack->getCurrentCard();
        XoObject* found = ControlAt(card, local);
        return NameOf(context, found != nullptr ? found : card, kXoObjectNameLongId, r_string);
    }
    Empty(context, r_string);
}

void XoInterfaceEvalGlobalLoc(XoExecContext&, XoPoint point, XoPoint& r_point) {
    XoPoint origin = StackOrigin(StackOf(Xodefaultstack));
    r_point = {Clamp16(point.x + origin.x), Clamp16(point.y + origin.y)};
}

void XoInterfaceEvalLocalLoc(XoExecContext&, XoPoint point, XoPoint& r_point) {
    XoPoint origin = StackOrigin(StackOf(Xodefaultstack));
    r_point = {Clamp16(point.x - origin.x), Clamp16(point.y - origin.y)};
}

void XoInterfaceEvalSelectedField(XoExecContext& context, XoStringRef& r_string) {
    // The field that holds the selection: the focused one, else the one whose selection stays.
    XoObject* field = Xofocusfield.get() != nullptr ? Xofocusfield.get() : Xoactivefield.get();
    XoObject* card = field != nullptr ? field->getCard(0) : nullptr;
    // A field that is not one of the card's own (a combo box's entry field) has no number.
    uint32_t number = card != nullptr ? XoCardGetNumberOf(card, field) : 0;
    if (number == 0) return Empty(context, r_string);
    if (!XoStringFormat(r_string, "field %u", number)) Fail(context);
}

void XoInterfaceEvalSelectedImage(XoExecContext& context, XoStringRef& r_string) {
    XoObject* image = Xoactiveimage.get();
    XoObject* card = image != nullptr ? image->getCard(0) : nullptr;
    if (card == nullptr) return Empty(context, r_string);
    if (!XoStringFormat(r_string, "image %u", XoCardGetNumberOf(card, image))) Fail(context);
}

void XoInterfaceEvalMovingControls(XoExecContext& context, XoStringRef& r_string) {
    if (Xoscreen == nullptr) return Empty(context, r_string);
    if (!Xoscreen->listMovingObjects(r_string)) Fail(context);
}

void XoInterfaceEvalMenus(XoExecContext& context, XoStringRef& r_string) {
    Empty(context, r_string);
}

void XoInterfaceEvalMenuObject(XoExecContext& context, XoStringRef& r_string) {
    // A popped-up menu's object, else the button whose menu is open.
    XoObject* object = Xomenuobject.get();
    if (object == nullptr && Xodispatcher != nullptr) object = Xodispatcher->getMenuObject();
    NameOf(context, object, kXoObjectNameName, r_string);
}
