// The interface settings that name images or ask the platform: the painting tools' shapes
// (brush, eraser, spray) and patterns (brushPattern, penPattern) and their reset, the lookup of
// an image as icons are found, the beep's settings, the process type and the default stack's
// editing of a group in place.
#include "exec/library_interface_exec.h"

#include "controls/button.h"
#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "images/image.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "stacks/group_editing.h"
#include "stacks/stack.h"

namespace {

// The built-in shapes and patterns are kept above these offsets.
constexpr uint32_t kShapeOffset = 100;
// Built-in shapes are numbered 1 to 36 in scripts and held as 101 to 136, the range that ReadShape
// maps back.
constexpr uint32_t kShapeBuiltIns = 36;
// This is also kShapeOffset + kShapeBuiltIns, so built-in patterns, held as 137 to 300, start
// directly above the built-in shapes. The value 136 itself marks "no pattern".
constexpr uint16_t kPatternNone = 136;
constexpr uint16_t kPatternBuiltIns = 164;

// These hold the offset form: the brush starts as 108 and reads back as shape 8, the eraser as
// shape 2 and the spray as shape 34. XoInterfaceExecResetPaint repeats these starting values, so a
// change here has to be made there too.
uint32_t s_brush = kShapeOffset + 8;
uint32_t s_eraser = kShapeOffset + 2;
uint32_t s_spray = kShapeOffset + 34;
uint16_t s_brush_pattern = kPatternNone;
uint16_t s_pen_pattern = kPatternNone;

// Whether the running object's stack, or else the default stack, holds an image of the id.
bool ImageExists(XoExecContext& context, uint32_t id) {
    // The handle stays empty when no object is running, and the loop then relies on the default
    // stack alone.
    XoObjectHandle stack_handle;
    if (context.object != nullptr) context.object->getStack(stack_handle);
    for (XoObject* candidate : {stack_handle.get(), Xodefaultstack.get()}) {
        XoStack* stack = XoStack::From(candidate);
        XoObject* object = stack != nullptr ? stack->findCardOrControlById(id) : nullptr;
        // The lookup by id can also return a card or another kind of control, so the type is
        // checked before the id counts as an image. A wrong type in the first stack does not end
        // the search.
        if (object != nullptr && object->getTypeCode() == kXoObjectTypeImage) return true;
    }
    return false;
}

uint32_t ReadShape(uint32_t stored) {
    return stored > kShapeOffset && stored <= kShapeOffset + kShapeBuiltIns ? stored - kShapeOffset : stored;
}

// A built-in number is stored with the offset added, so 8 becomes 108. A larger number is taken as
// an image id and stored as given, but only after the image has been found; on an error the old
// shape stays.
void SetShape(XoExecContext& context, uint32_t value, uint32_t& x_stored) {
    if (value <= kShapeBuiltIns) {
        x_stored = value + kShapeOffset;
        return;
    }
    if (!ImageExists(context, value)) return context.raiseError(kXoExecErrorPaintToolImage, nullptr);
    x_stored = value;
}

// No pattern is reported by setting the pointer to null. Otherwise the number is written through
// the pointer, so the caller must pass one that already refers to storage. A held 141 reads as
// pattern 5.
void ReadPattern(uint16_t stored, uint16_t*& r_value) {
    if (stored == kPatternNone) {
        r_value = nullptr;
        return;
    }
    *r_value = stored > kPatternNone && stored <= kPatternNone + kPatternBuiltIns
                   ? uint16_t(stored - kPatternNone)
                   : stored;
}

// Null and 0 both clear the pattern. The caller supplies the error code so that the brush and the
// pen each report their own missing image; after that error the old pattern stays.
void SetPattern(XoExecContext& context, const uint16_t* value, uint16_t missing_error, uint16_t& x_stored) {
    if (value == nullptr || *value == 0) {
        x_stored = kPatternNone;
        return;
    }
    if (*value <= kPatternBuiltIns) {
        x_stored = uint16_t(*value + kPatternNone);
        return;
    }
    if (!ImageExists(context, *value)) return context.raiseError(missing_error, nullptr);
    x_stored = *value;
}

} // namespace

// The held form is returned without ReadShape, so the starting brush gives 108 here while the
// brush property reads 8. A tool without a shape gives 0.
uint32_t XoInterfacePaintShapeId(uint32_t tool) {
    return tool == 2 ? s_brush : tool == 7 ? s_eraser : tool == 25 ? s_spray : 0;
}

// Here 0 stands for no pattern, in place of the null pointer the properties use. A built-in
// pattern keeps its offset, so pattern 5 is returned as 141.
uint32_t XoInterfacePaintPatternId(bool pen) {
    uint16_t stored = pen ? s_pen_pattern : s_brush_pattern;
    return stored == kPatternNone ? 0 : stored;
}

void XoInterfaceGetBrush(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = ReadShape(s_brush);
}
void XoInterfaceSetBrush(XoExecContext& context, XoNameRef, uint32_t value) {
    SetShape(context, value, s_brush);
}
void XoInterfaceGetEraser(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = ReadShape(s_eraser);
}
void XoInterfaceSetEraser(XoExecContext& context, XoNameRef, uint32_t value) {
    SetShape(context, value, s_eraser);
}
void XoInterfaceGetSpray(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = ReadShape(s_spray);
}
void XoInterfaceSetSpray(XoExecContext& context, XoNameRef, uint32_t value) {
    SetShape(context, value, s_spray);
}

void XoInterfaceGetBrushPattern(XoExecContext&, XoNameRef, uint16_t*& r_value) {
    ReadPattern(s_brush_pattern, r_value);
}
void XoInterfaceSetBrushPattern(XoExecContext& context, XoNameRef, const uint16_t* value) {
    SetPattern(context, value, kXoExecErrorBrushPatternImage, s_brush_pattern);
}
void XoInterfaceGetPenPattern(XoExecContext&, XoNameRef, uint16_t*& r_value) {
    ReadPattern(s_pen_pattern, r_value);
}
void XoInterfaceSetPenPattern(XoExecContext& context, XoNameRef, const uint16_t* value) {
    SetPattern(context, value, kXoExecErrorPenPatternImage, s_pen_pattern);
}

void XoInterfaceExecResetPaint(XoExecContext& context) {
    s_brush = kShapeOffset + 8;
    s_spray = kShapeOffset + 34;
    s_eraser = kShapeOffset + 2;
    s_brush_pattern = kPatternNone;
    s_pen_pattern = kPatternNone;
    // The colours go through the property setters, which replace the held name along with the
    // components; the null name means a colour given by its components alone.
    const XoInterfaceNamedColor black = {nullptr, {0, 0, 0}};
    const XoInterfaceNamedColor white = {nullptr, {65535, 65535, 65535}};
    XoInterfaceSetPenColor(context, nullptr, &black);
    XoInterfaceSetBrushColor(context, nullptr, &white);
    // These variables are written directly, so no setter rule adjusts the values; they have to be
    // acceptable as they stand.
    Xocentered = false;
    Xolinesize = 1;
    Xogridsize = 8;
    Xopolysides = 4;
    Xofilled = false;
    Xogrid = false;
    Xoroundends = false;
    Xoslices = 16;
}

namespace {

// The image of the id, or else of the name, looked up as a button finds its icons: the object's
// stack and the stacks above it, then the other open stacks.
void ResolveImage(XoExecContext& context, XoObject* object, uint32_t id, XoStringRef name) {
    XoObjectHandle stack_handle;
    if (object != nullptr) object->getStack(stack_handle);
    XoStack* own = XoStack::From(stack_handle.get());
    XoImage* image = nullptr;
    // With an id of 0, as in a lookup by name, the loop does not run and the search goes straight
    // to the open stacks. The nearest stack holding the image wins, because the climb through the
    // parents stops at the first match.
    for (XoStack* stack = own; id != 0 && image == nullptr && stack != nullptr;
         stack = XoStack::From(stack->getParent()))
        image = static_cast<XoImage*>(stack->findControlById(kXoObjectTypeImage, id, true));
    if (image == nullptr) image = XoButtonFindImageInOpenStacks(id, name, own);
    // Finding no image is not an error: "it" becomes the empty string. The status is set to error
    // only when the string could not be made.
    XoStringRef long_id = nullptr;
    bool made = image != nullptr ? image->getNameProperty(kXoObjectNameLongId, 0, long_id)
                                 : XoStringCopy(kXoEmptyString, long_id);
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    // The holder takes over the string, which is released on leaving once "it" has been set.
    XoAutoRef<XoString> held(long_id);
    context.setIt(held.get());
}

} // namespace

void XoInterfaceExecResolveImageById(XoExecContext& context, XoObject* object, uint32_t id) {
    ResolveImage(context, object, id, nullptr);
}

void XoInterfaceExecResolveImageByName(XoExecContext& context, XoObject* object, XoNameRef name) {
    ResolveImage(context, object, 0, XoNameGetString(name));
}

// The loudness is a fixed 100, and the setter below accepts a value without storing it.
void XoInterfaceGetBeepLoudness(XoExecContext&, XoNameRef, int16_t& r_value) {
    r_value = 100;
}
void XoInterfaceSetBeepLoudness(XoExecContext&, XoNameRef, int16_t) {}
// The pitch and duration are the display's (an engine not started yet has the first values).
void XoInterfaceGetBeepPitch(XoExecContext&, XoNameRef, int16_t& r_value) {
    r_value = Xoscreen != nullptr ? Xoscreen->getBeepPitch() : 440;
}
// Without a display the value is dropped, not kept for later.
void XoInterfaceSetBeepPitch(XoExecContext&, XoNameRef, int16_t value) {
    if (Xoscreen != nullptr) Xoscreen->setBeepPitch(value);
}
void XoInterfaceGetBeepDuration(XoExecContext&, XoNameRef, int16_t& r_value) {
    r_value = Xoscreen != nullptr ? Xoscreen->getBeepDuration() : 100;
}
void XoInterfaceSetBeepDuration(XoExecContext&, XoNameRef, int16_t value) {
    if (Xoscreen != nullptr) Xoscreen->setBeepDuration(value);
}

void XoInterfaceGetProcessType(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = Xonoui ? 0 : 1;
}
// Only the current type is accepted. With a user interface the type is 1, so setting 1 does
// nothing and setting 0 raises the error.
void XoInterfaceSetProcessType(XoExecContext& context, XoNameRef, int32_t value) {
    if (value != (Xonoui ? 0 : 1)) context.raiseError(kXoExecErrorProcessTypeRefused, nullptr);
}

void XoInterfaceGetEditBackground(XoExecContext&, XoNameRef, bool& r_value) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    r_value = stack != nullptr && stack->isEditingGroup();
}
// The null test comes first, so the group editing code is reached only with a real stack. A
// missing default stack and a refused change both end in an error status.
void XoInterfaceSetEditBackground(XoExecContext& context, XoNameRef, bool value) {
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr || !XoStackSetEditBackground(stack, value)) context.status = kXoExecStatusError;
}
