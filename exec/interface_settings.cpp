// The interface settings that are stored values, and those with a small rule of their own: the
// dashes, the locks of the running message, the pixel scale of a display that cannot change it
// and the application and status icons.
#include "exec/interface_settings.h"

#include "foundation/values/value_record.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

namespace {

// These functions are written to serve as the rule argument of XO_SETTING_UINT16, which passes a
// new value through one before storing it. A value out of range is adjusted without an error, so a
// script may read back a different number from the one it set.
constexpr uint16_t AsGiven(uint16_t value) {
    return value;
}
// Both 0 and 1 give 1.
constexpr uint16_t AtLeastOne(uint16_t value) {
    return value < 2 ? 1 : value;
}
constexpr uint16_t AtLeastTwo(uint16_t value) {
    return value < 2 ? 2 : value;
}
// The value wraps round instead of stopping at a limit: with N as 360, 370 is stored as 10 and 360
// as 0. N must not be 0.
template <uint16_t N> constexpr uint16_t Modulo(uint16_t value) {
    return value % N;
}
// N itself is allowed; with N as 100, 100 stays and 101 becomes 100.
template <uint16_t N> constexpr uint16_t AtMost(uint16_t value) {
    return value > N ? N : value;
}
// A regular polygon has 3 sides at least and no more than a polygon of the display holds.
constexpr uint16_t kMaximumPolygonPoints = 8192;
// For example, 0 becomes 3 and 9000 becomes 8192.
constexpr uint16_t PolygonSides(uint16_t value) {
    return value < 3 ? 3 : value > kMaximumPolygonPoints ? kMaximumPolygonPoints : value;
}

// The cast is unchecked, so r_colour must point to an XoInterfaceNamedColor. The same holds for
// the pointer given to SetColour.
void GetColour(const XoInterfaceNamedColor& held, void* r_colour) {
    *static_cast<XoInterfaceNamedColor*>(r_colour) = XoInterfaceNamedColorMake(held.colour, held.name);
}

void SetColour(XoInterfaceNamedColor& x_held, const void* colour) {
    XoInterfaceNamedColorAssign(*static_cast<const XoInterfaceNamedColor*>(colour), x_held.colour,
                                x_held.name);
}

// A kept string replaced by a copy of the value; false when memory ran out.
bool KeepString(XoExecContext& context, XoStringRef& x_slot, XoStringRef value) {
    // The copy is made before the old string is released, so a failed copy leaves the slot as it
    // was.
    XoStringRef copy = nullptr;
    if (!XoStringCopy(value != nullptr ? value : kXoEmptyString, copy)) {
        context.status = kXoExecStatusError;
        return false;
    }
    XoValueRelease(x_slot);
    x_slot = copy;
    return true;
}

// A slot that was not set yet is null and reads as the empty string; a failed copy is reported
// through the status.
void CopyString(XoExecContext& context, XoStringRef held, XoStringRef& r_value) {
    if (!XoStringCopy(held != nullptr ? held : kXoEmptyString, r_value)) context.status = kXoExecStatusError;
}

// The pointers here own one reference each and start as null. Code that reads them must turn null
// into the empty string, and code that replaces them must release the old value.
XoValueRef s_dialog_data = nullptr;
uint32_t s_icon = 0;
XoStringRef s_icon_menu = nullptr;
uint32_t s_status_icon = 0;
XoStringRef s_status_icon_tooltip = nullptr;
XoStringRef s_status_icon_menu = nullptr;

} // namespace

// Each use defines a global variable with the Xo prefix and the getter and setter of its property.
// The id argument takes no part in the expansion. The macros have to be defined before the include
// of the .def file and are removed after it.
#define XO_SETTING_BOOL(Name, variable, id, start)                                                           \
    bool Xo##variable = start;                                                                               \
    void XoInterfaceGet##Name(XoExecContext&, XoNameRef, bool& r_value) {                                    \
        r_value = Xo##variable;                                                                              \
    }                                                                                                        \
    void XoInterfaceSet##Name(XoExecContext&, XoNameRef, bool value) {                                       \
        Xo##variable = value;                                                                                \
    }
// The rule is applied when a value is set, not to the start value, which must therefore obey the
// rule already.
#define XO_SETTING_UINT16(Name, variable, id, start, rule)                                                   \
    uint16_t Xo##variable = start;                                                                           \
    void XoInterfaceGet##Name(XoExecContext&, XoNameRef, uint16_t& r_value) {                                \
        r_value = Xo##variable;                                                                              \
    }                                                                                                        \
    void XoInterfaceSet##Name(XoExecContext&, XoNameRef, uint16_t value) {                                   \
        Xo##variable = rule(value);                                                                          \
    }
// The colour starts without a name, with only its three components.
#define XO_SETTING_COLOUR(Name, variable, id, red, green, blue)                                              \
    XoInterfaceNamedColor Xo##variable = {nullptr, {red, green, blue}};                                      \
    void XoInterfaceGet##Name(XoExecContext&, XoNameRef, void* r_colour) {                                   \
        GetColour(Xo##variable, r_colour);                                                                   \
    }                                                                                                        \
    void XoInterfaceSet##Name(XoExecContext&, XoNameRef, const void* colour) {                               \
        SetColour(Xo##variable, colour);                                                                     \
    }
#include "exec/interface_settings.def"
#undef XO_SETTING_BOOL
#undef XO_SETTING_UINT16
#undef XO_SETTING_COLOUR

// These two are defined by hand but use the same helpers as the colours made by the macro.
// XoInterfaceExecResetPaint sets them through the setters below.
XoInterfaceNamedColor Xobrushcolor = {nullptr, {0, 0, 0}};
XoInterfaceNamedColor Xopencolor = {nullptr, {0, 0, 0}};

void XoInterfaceGetBrushColor(XoExecContext&, XoNameRef, void* r_colour) {
    GetColour(Xobrushcolor, r_colour);
}
void XoInterfaceSetBrushColor(XoExecContext&, XoNameRef, const void* colour) {
    SetColour(Xobrushcolor, colour);
}
void XoInterfaceGetPenColor(XoExecContext&, XoNameRef, void* r_colour) {
    GetColour(Xopencolor, r_colour);
}
void XoInterfaceSetPenColor(XoExecContext&, XoNameRef, const void* colour) {
    SetColour(Xopencolor, colour);
}

// Only the first Xodashcount bytes count; those after them may be left from a longer, earlier
// pattern. The count needs 16 bits because a full pattern has 256 lengths, one more than a byte
// can hold.
uint8_t Xodashes[256];
uint16_t Xodashcount = 0;

void XoInterfaceGetDashes(XoExecContext& context, XoNameRef, XoPropertyList<int32_t>& r_dashes) {
    // With no dashes the list is left as the caller passed it, and nothing is allocated.
    if (Xodashcount == 0) return;
    if (!XoPropertyListAllocate(Xodashcount, r_dashes)) {
        context.status = kXoExecStatusError;
        return;
    }
    for (uint16_t i = 0; i < Xodashcount; i++)
        r_dashes.items[i] = Xodashes[i];
}

// The whole list is checked before anything is stored, so one bad length leaves the old pattern
// intact. The check also covers the lengths past the 256th, which would not be kept.
void XoInterfaceSetDashes(XoExecContext& context, XoNameRef, const XoPropertyList<int32_t>& dashes) {
    bool any = false;
    for (uint32_t i = 0; i < dashes.count; i++) {
        if (dashes.items[i] < 0 || dashes.items[i] > 255)
            return context.raiseErrorWithNumber(kXoExecErrorDashValue, uint32_t(dashes.items[i]));
        // A list of zeros alone clears the dashes, as an empty list does: 0,0 stores a count of 0,
        // while 4,0 stores both lengths.
        any = any || dashes.items[i] != 0;
    }
    // More lengths than a pattern holds keep the first 256.
    uint32_t count = any ? (dashes.count < 256 ? dashes.count : 256) : 0;
    for (uint32_t i = 0; i < count; i++)
        Xodashes[i] = uint8_t(dashes.items[i]);
    // The count is at most 256 here, so the narrowing loses nothing. It is written after the bytes
    // it covers.
    Xodashcount = uint16_t(count);
}

double Xoscreengamma = 2.2;
uint32_t Xopaintcompression = 6;
uint32_t Xoselectionmode = 1;
XoRectangle Xowindowboundingrect = {0, 0, 0, 0};

void XoInterfaceGetScreenGamma(XoExecContext&, XoNameRef, double& r_value) {
    r_value = Xoscreengamma;
}
void XoInterfaceSetScreenGamma(XoExecContext&, XoNameRef, double value) {
    Xoscreengamma = value;
}
// The variable is unsigned and the property signed, so the getter and the setter convert between
// the two.
void XoInterfaceGetPaintCompression(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = int32_t(Xopaintcompression);
}
void XoInterfaceSetPaintCompression(XoExecContext&, XoNameRef, int32_t value) {
    Xopaintcompression = uint32_t(value);
}
void XoInterfaceGetSelectionMode(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = int32_t(Xoselectionmode);
}
// The mode is held as 0 or 1 only, so setting 5 reads back as 1.
void XoInterfaceSetSelectionMode(XoExecContext&, XoNameRef, int32_t value) {
    Xoselectionmode = value != 0 ? 1 : 0;
}
void XoInterfaceGetWindowBoundingRect(XoExecContext&, XoNameRef, XoRectangle& r_value) {
    r_value = Xowindowboundingrect;
}
void XoInterfaceSetWindowBoundingRect(XoExecContext&, XoNameRef, XoRectangle value) {
    Xowindowboundingrect = value;
}

// The caller receives a reference of its own, also when the value is the shared empty string.
void XoInterfaceGetDialogData(XoExecContext&, XoNameRef, XoValueRef& r_value) {
    r_value = XoValueRetain(s_dialog_data != nullptr ? s_dialog_data : kXoEmptyString);
}
void XoInterfaceSetDialogData(XoExecContext&, XoNameRef, XoValueRef value) {
    // The new value is retained before the old one is released. In the other order, setting the
    // value already held could destroy it before it was retained. Null clears the data.
    XoValueRef retained = value != nullptr ? XoValueRetain(value) : nullptr;
    XoValueRelease(s_dialog_data);
    s_dialog_data = retained;
}

// This property reads as empty whatever was set, since its setter keeps nothing.
void XoInterfaceGetUnusedColour(XoExecContext&, XoNameRef, XoValueRef& r_value) {
    r_value = XoValueRetain(kXoEmptyString);
}
void XoInterfaceSetUnusedColour(XoExecContext&, XoNameRef, XoValueRef) {}

void XoInterfaceGetLockMessages(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xolockmessages;
}
void XoInterfaceSetLockMessages(XoExecContext&, XoNameRef, bool value) {
    Xolockmessages = value;
}

void XoInterfaceGetEmacsKeyBindings(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xoemacskeybindings;
}
void XoInterfaceSetEmacsKeyBindings(XoExecContext&, XoNameRef, bool value) {
    Xoemacskeybindings = value;
}

// The object whose handler set the lock is the one error reports go to.
void XoInterfaceGetLockErrorDialogs(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xolockerrordialogs;
}
// Setting the lock again from another object's handler moves the reports to that object. Unlocking
// clears the handle, so no object stays recorded without a lock.
void XoInterfaceSetLockErrorDialogs(XoExecContext& context, XoNameRef, bool value) {
    Xolockerrordialogs = value;
    if (value)
        Xolockerrordialogsobject.assign(context.object);
    else
        Xolockerrordialogsobject.clear();
}

// The lock is held by the display. Without one it reads false, and setting it has no effect.
void XoInterfaceGetLockMoves(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xoscreen != nullptr && Xoscreen->getLockMoves();
}
void XoInterfaceSetLockMoves(XoExecContext&, XoNameRef, bool value) {
    if (Xoscreen != nullptr) Xoscreen->setLockMoves(value);
}

// The icons are kept for the window layer; a display without windows shows none of them.
void XoInterfaceGetIcon(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = s_icon;
}
void XoInterfaceSetIcon(XoExecContext&, XoNameRef, uint32_t value) {
    s_icon = value;
}
void XoInterfaceGetIconMenu(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    CopyString(context, s_icon_menu, r_value);
}
// When the copy fails the earlier menu stays, and the error status tells the caller.
void XoInterfaceSetIconMenu(XoExecContext& context, XoNameRef, XoStringRef value) {
    KeepString(context, s_icon_menu, value);
}
void XoInterfaceGetStatusIcon(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = s_status_icon;
}
// The status icon, its menu and its tooltip go to the screen together; a screen without a
// notification area leaves "not supported" in the result.
namespace {
// All three values are sent on each call, with null strings passed as empty, so a change to one of
// them cannot leave the screen with an old mix.
void ShowStatusIcon(XoExecContext& context) {
    bool shown = Xoscreen != nullptr &&
                 Xoscreen->setStatusIcon(
                     s_status_icon, s_status_icon_menu != nullptr ? s_status_icon_menu : kXoEmptyString,
                     s_status_icon_tooltip != nullptr ? s_status_icon_tooltip : kXoEmptyString);
    // An icon of 0 asks for nothing to be shown, so a screen that refuses it leaves no message.
    // With any other icon a refusal, or having no screen at all, sets the result, which is not an
    // execution error.
    if (shown || s_status_icon == 0) return;
    XoAutoRef<XoString> result;
    if (XoStringCreateWithCString("not supported", result.out())) context.setResult(result.get());
}
} // namespace
void XoInterfaceSetStatusIcon(XoExecContext& context, XoNameRef, uint32_t value) {
    // Setting the same icon again does not reach the screen and leaves the result untouched.
    if (value == s_status_icon) return;
    s_status_icon = value;
    ShowStatusIcon(context);
}
void XoInterfaceGetStatusIconTooltip(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    CopyString(context, s_status_icon_tooltip, r_value);
}
// Unlike the icon's setter this has no test for an unchanged value, so the three values are sent
// even when the text is the same. With an icon set, a script can get "not supported" from here as
// well.
void XoInterfaceSetStatusIconTooltip(XoExecContext& context, XoNameRef, XoStringRef value) {
    KeepString(context, s_status_icon_tooltip, value);
    ShowStatusIcon(context);
}
void XoInterfaceGetStatusIconMenu(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    CopyString(context, s_status_icon_menu, r_value);
}
void XoInterfaceSetStatusIconMenu(XoExecContext& context, XoNameRef, XoStringRef value) {
    KeepString(context, s_status_icon_menu, value);
    ShowStatusIcon(context);
}

// The engine's pixel scale reads 1 and cannot be changed (a screen turns logical pixels into
// its device pixels itself); the screen's pixel scale is its resolution over 96.
void XoInterfaceGetPixelScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = 1;
}
void XoInterfaceSetPixelScale(XoExecContext& context, XoNameRef, double value) {
    // Written as a negated comparison, the test also catches a value that is not a number, which a
    // test for value <= 0 would let through. A positive value, even 1, then gets the other error,
    // so each call raises exactly one of the two.
    if (!(value > 0)) return context.raiseError(kXoExecErrorPixelScaleValue, nullptr);
    context.raiseError(kXoExecErrorPixelScaleFixed, nullptr);
}
// Pixel scaling is in use while the screen turns each logical pixel into more or fewer than one
// device pixel.
void XoInterfaceGetUsePixelScaling(XoExecContext&, XoNameRef, bool& r_value) {
    // A screen scale of 1.5 or 0.5 gives true; a scale of exactly 1, or no screen, gives false.
    r_value = Xoscreen != nullptr && Xoscreen->getScreenPixelScale() != 1;
}
// The value is not looked at, so even setting the current state raises the error.
void XoInterfaceSetUsePixelScaling(XoExecContext& context, XoNameRef, bool) {
    context.raiseError(kXoExecErrorPixelScalingFixed, nullptr);
}
void XoInterfaceGetSystemPixelScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = 1;
}
// Without a screen the scale reads 1, the same as the fixed system scale above.
void XoInterfaceGetScreenPixelScale(XoExecContext&, XoNameRef, double& r_value) {
    r_value = Xoscreen != nullptr ? Xoscreen->getScreenPixelScale() : 1;
}
// The appearance is a constant 0 and does not depend on the display.
void XoInterfaceGetSystemAppearance(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = 0;
}
