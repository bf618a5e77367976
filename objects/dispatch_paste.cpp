// The dispatcher's paste: the system clipboard into the field with the text focus (its styled
// text, else its plain text), into the image being edited, or as new objects of the default
// stack (its pickled objects: controls onto the current card, cards into the stack; else its
// picture as a new image of the current card, centred and selected as pasted controls are).
// The image being edited takes a picture as a floating selection under the select tool.
#include "fields/field.h"
#include "images/image.h"
#include "images/image_import.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "services/clipboard/clipboard.h"
#include "stacks/card.h"
#include "stacks/object_paste.h"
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

// The picture as a new image of the stack's current card, centred on it.
bool PasteImage(XoStack* stack, XoDataRef picture, XoObject*& r_object) {
    XoCard* card = stack->getCurrentCard();
    XoImage* image = card != nullptr ? XoImageCreateWithData(card, picture) : nullptr;
    if (image == nullptr) return false;
    XoRectangle area = card->getRect();
    XoRectangle rect = image->getRect();
    rect.x = int16_t(area.x + (int32_t(area.width) - rect.width) / 2);
    rect.y = int16_t(area.y + (int32_t(area.height) - rect.height) / 2);
    image->setRect(rect);
    XoObjectHandle made(image);
    image->paste();
    if (!made.isValid()) return false;
    if (card->findObjectReference(image) == nullptr) {
        delete image;
        return false;
    }
    r_object = image;
    return true;
}

// The clipboard's picture floats in the image being edited.
bool PasteIntoImage(XoImage* image) {
    Xoclipboard->lock();
    XoAutoRef<XoData> picture;
    bool has = Xoclipboard->copyAsImage(picture.out());
    Xoclipboard->unlock();
    XoImageRep* rep = nullptr;
    if (!has || !XoImageRepCreateWithData(picture.get(), rep)) return false;
    XoImageBitmap* frame = nullptr;
    XoImageBitmap* copy = nullptr;
    bool ok = rep->lockBitmapFrame(0, 1.0f, frame);
    if (ok) {
        ok = XoImageBitmapCopy(frame, copy);
        rep->unlockBitmapFrame(0, frame);
    }
    XoImageRepRelease(rep);
    if (!ok) return false;
    XoImageBitmapPremultiply(copy);
    ok = image->pasteBitmap(copy);
    XoImageBitmapDestroy(copy);
    return ok;
}

} // namespace

bool XoDispatch::paste(XoObject*& r_object, bool explicit_paste) {
    r_object = nullptr;
    if (XoField* field = FocusField()) return PasteIntoField(field);
    XoObject* image = Xoactiveimage.get();
    if (image != nullptr && image->getTypeCode() == kXoObjectTypeImage &&
        ClipboardHas(&XoClipboard::hasImage))
        return PasteIntoImage(static_cast<XoImage*>(image));
    XoStack* stack = XoStack::From(Xodefaultstack.get());
    if (stack == nullptr) return false;
    // Only the pointer tool pastes objects, unless the paste is asked for explicitly.
    if (!explicit_paste && stack->getTool(stack) != kXoToolPointer) return false;
    if (Xoclipboard == nullptr) return false;
    Xoclipboard->lock();
    XoAutoRef<XoData> objects, picture;
    bool has = Xoclipboard->hasObjects() && Xoclipboard->copyAsObjects(objects.out());
    bool has_picture = !has && Xoclipboard->hasImage() && Xoclipboard->copyAsImage(picture.out());
    Xoclipboard->unlock();
    // Pickles from elsewhere that do not read paste nothing.
    if (has) return XoPasteObjectData(objects.get(), stack, r_object);
    return has_picture && PasteImage(stack, picture.get(), r_object);
}
