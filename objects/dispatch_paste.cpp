// The dispatcher's paste: the system clipboard into the field with the text focus (its styled
// text, else its plain text), into the image being edited, or as new objects of the default
// stack. Images and objects are not pasted in this build: those destinations are checked in
// their order and take nothing.
#include "fields/field.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "services/clipboard/clipboard.h"
#include "stacks/stack.h"

namespace {

// The field a paste goes into: the one with the text focus.
XoField* FocusField() {
    if (XoField* field = XoField::From(Xofocusfield.get())) return field;
    XoObject* active = Xoactivefield.get();
    return active != nullptr && active->getTypeCode() == kXoObjectTypeField ? XoField::From(active) : nullptr;
}

bool PasteIntoField(XoField* field) {
    if (Xoclipboard == nullptr) return false;
    Xoclipboard->lock();
    XoParagraph* paragraphs =
        Xoclipboard->hasTextCompatible() ? Xoclipboard->copyAsParagraphs(field) : nullptr;
    Xoclipboard->unlock();
    return paragraphs != nullptr && field->pasteParagraphs(paragraphs, true);
}

bool ClipboardHas(bool (XoClipboard::*test)()) {
    if (Xoclipboard == nullptr) return false;
    Xoclipboard->lock();
    bool has = (Xoclipboard->*test)();
    Xoclipboard->unlock();
    return has;
}

} // namespace

bool XoDispatch::paste(XoObject*& r_object, bool explicit_paste) {
    r_object = nullptr;
    if (XoField* field = FocusField()) return PasteIntoField(field);
    XoObject* image = Xoactiveimage.get();
    if (image != nullptr && image->getTypeCode() == kXoObjectTypeImage &&
        ClipboardHas(&XoClipboard::hasImage))
        return false;
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) return false;
    // Only the pointer tool pastes objects, unless the paste is asked for explicitly.
    if (!explicit_paste && stack->getTool(stack) != kXoToolPointer) return false;
    return false;
}
