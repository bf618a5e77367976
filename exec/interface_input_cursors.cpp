// The cursor properties: the cursor a script sets (busy animating through eight frames) and the
// default cursor of the browse tool, both resolved from a standard cursor id (0-28) or the id of
// an image whose picture becomes the cursor (up to 128 pixels, its hot spot at the centre), and
// the pointer's position on the screen. Between messages the script's cursor goes unless
// lockCursor is set.
#include "exec/library_interface_exec.h"

#include "exec/interface_settings.h"
#include "foundation/values/value_record.h"
#include "images/formats/image_bitmap.h"
#include "images/image.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <vector>

namespace {

// The id 29 names the arrow when no image has it.
constexpr uint32_t kArrowId = 29;
constexpr uint32_t kBusyFrames = 8;

uint32_t s_cursor_id = kXoCursorUnset;
uint32_t s_default_cursor_id = 0;
uint32_t s_busy_frame = 0;

// The image with the id in the running object's stack (or the default stack).
XoImage* FindImage(XoExecContext& context, uint32_t id) {
    XoObjectHandle stack_handle;
    if (context.object != nullptr) context.object->getStack(stack_handle);
    XoStack* stack = XoStack::From(stack_handle.get());
    if (stack == nullptr) stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) return nullptr;
    XoObject* object = stack->findCardOrControlById(id);
    if (object == nullptr || object->getTypeCode() != kXoObjectTypeImage) return nullptr;
    return static_cast<XoImage*>(object);
}

// A cursor of the screen from the image's picture, premultiplied as cursors are.
uint32_t CursorFromImage(XoImage* image) {
    if (Xoscreen == nullptr) return 0;
    XoImageBitmap* bitmap = nullptr;
    if (!image->copyBitmap(bitmap) || bitmap == nullptr) return 0;
    std::vector<uint32_t> pixels(size_t(bitmap->width) * bitmap->height);
    for (uint32_t y = 0; y < bitmap->height; y++) {
        const uint32_t* row = bitmap->pixels + size_t(y) * (bitmap->stride / 4);
        for (uint32_t x = 0; x < bitmap->width; x++) {
            uint32_t pixel = row[x];
            uint32_t alpha = pixel >> 24;
            auto scale = [alpha](uint32_t channel) { return (channel * alpha + 127) / 255; };
            pixels[size_t(y) * bitmap->width + x] = (alpha << 24) | (scale((pixel >> 16) & 0xFF) << 16) |
                                                    (scale((pixel >> 8) & 0xFF) << 8) | scale(pixel & 0xFF);
        }
    }
    uint32_t cursor = Xoscreen->makeCursor(pixels.data(), bitmap->width, bitmap->height,
                                           int32_t(bitmap->width / 2), int32_t(bitmap->height / 2));
    XoImageBitmapDestroy(bitmap);
    return cursor;
}

// The id resolved into the cursor shown (a standard slot, or a screen cursor from an image);
// false with error 451 when it names neither.
bool Resolve(XoExecContext& context, uint32_t id, bool animate_busy, uint32_t& r_cursor, uint32_t& r_id) {
    if (id < kXoCursorStandardCount) {
        if (id == kXoCursorBusy && animate_busy) {
            id = kXoCursorBusyFirst + s_busy_frame;
            s_busy_frame = (s_busy_frame + 1) % kBusyFrames;
        }
        r_cursor = id;
        r_id = id;
        return true;
    }
    if (XoImage* image = FindImage(context, id)) {
        r_cursor = CursorFromImage(image);
        r_id = id;
        if (r_cursor != 0) return true;
    }
    if (id == kArrowId) {
        r_cursor = kXoCursorArrow;
        r_id = id;
        return true;
    }
    context.raiseErrorWithNumber(kXoExecErrorCursorId, id);
    return false;
}

// The mouse stack's cursor (the default stack's without one) shows the change.
void UpdateCursor() {
    XoStack* stack = XoStack::From(Xomousestack.get());
    if (stack == nullptr) stack = XoStack::From(Xodefaultstack.get());
    if (stack != nullptr) stack->resetCursor(true);
}

} // namespace

void XoInterfaceGetCursor(XoExecContext&, XoNameRef, uint32_t*& r_value) {
    if (s_cursor_id == kXoCursorUnset)
        r_value = nullptr;
    else
        *r_value = s_cursor_id;
}

void XoInterfaceSetCursor(XoExecContext& context, XoNameRef, const uint32_t* value) {
    if (value == nullptr) {
        s_cursor_id = kXoCursorUnset;
        Xooverridecursor = kXoCursorUnset;
        return UpdateCursor();
    }
    uint32_t cursor = 0, id = 0;
    if (!Resolve(context, *value, true, cursor, id)) return;
    s_cursor_id = id;
    Xooverridecursor = cursor;
    UpdateCursor();
}

void XoInterfaceResetScriptCursor() {
    if (!Xobusycursor && Xooverridecursor == kXoCursorUnset) return;
    Xobusycursor = false;
    if (!Xolockcursor) {
        s_cursor_id = kXoCursorUnset;
        Xooverridecursor = kXoCursorUnset;
    }
    UpdateCursor();
}

void XoInterfaceGetDefaultCursor(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = s_default_cursor_id;
}

void XoInterfaceSetDefaultCursor(XoExecContext& context, XoNameRef, uint32_t value) {
    uint32_t cursor = 0, id = 0;
    if (!Resolve(context, value, false, cursor, id)) return;
    s_default_cursor_id = id;
    // The default cursor 0 is the browse tool's own.
    Xodefaultcursor = value == 0 ? uint32_t(kXoCursorUnset) : cursor;
    UpdateCursor();
}

void XoInterfaceGetScreenMouseLoc(XoExecContext&, XoNameRef, XoPoint& r_point) {
    uint32_t buttons = 0;
    r_point = Xomouseloc;
    if (Xoscreen != nullptr && Xoscreen->queryMouse(r_point, buttons)) return;
    XoStack* stack = XoStack::From(Xomousestack.get());
    if (stack != nullptr) {
        XoRectangle rect = stack->getRect();
        r_point = {static_cast<int16_t>(Xomouseloc.x + rect.x), static_cast<int16_t>(Xomouseloc.y + rect.y)};
    }
}

void XoInterfaceSetScreenMouseLoc(XoExecContext&, XoNameRef, XoPoint point) {
    if (Xoscreen != nullptr) Xoscreen->setMouseLoc(point);
}

void XoInterfaceExecResetCursors(XoExecContext&) {
    // The script's and the default cursor keep their ids: ids name cursor slots, which the
    // reload fills again. What each window was last told of a standard cursor is forgotten.
    if (Xoscreen != nullptr) Xoscreen->resetCursors();
    if (Xostacks == nullptr) return;
    for (uint32_t index = 0; index < Xostacks->getCount(); index++) {
        XoStack* stack = Xostacks->getStackAt(index);
        stack->forgetStandardCursor();
        stack->resetCursor(true);
    }
}
