// The dispatcher's paste: the clipboard into the field with the text focus, into the image being
// edited, or as new objects of the default stack. This engine reaches no system clipboard, so
// there is never anything to paste; the destinations are still checked in their order, and
// nothing changes.
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "stacks/stack.h"

namespace {

// What the clipboard holds that a destination can take: nothing without a clipboard.
bool ClipboardHasText() {
    return false;
}
bool ClipboardHasImage() {
    return false;
}
bool ClipboardHasObjects() {
    return false;
}

} // namespace

bool XoDispatch::paste(XoObject*& r_object, bool explicit_paste) {
    r_object = nullptr;
    XoObject* field = Xoactivefield.get();
    if (field != nullptr && field->getTypeCode() == kXoObjectTypeField) return ClipboardHasText();
    XoObject* image = Xoactiveimage.get();
    if (image != nullptr && image->getTypeCode() == kXoObjectTypeImage && ClipboardHasImage()) return true;
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) return false;
    // Only the pointer tool pastes objects, unless the paste is asked for explicitly.
    if (!explicit_paste && stack->getTool(stack) != kXoToolPointer) return false;
    return ClipboardHasObjects() || ClipboardHasImage();
}
