// The image editing commands: crop, flip and rotate an image or the selection of the image being
// edited.
#include "exec/library_graphics.h"

#include "images/image.h"
#include "images/mutable_image_rep.h"
#include "objects/input_state.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

namespace {

// Gives null both for no object and for an object of another type, so the commands need a single
// test.
XoImage* ImageOf(XoObject* object) {
    return object != nullptr && object->getTypeCode() == kXoObjectTypeImage ? static_cast<XoImage*>(object)
                                                                            : nullptr;
}

// A picture that comes from a named file cannot be made editable, so the commands that change
// pixels check this first.
bool Referenced(XoImage* image) {
    return image->hasFlag(kXoImageFlagHasFileName);
}

// Brings any angle into 0 to 359. The remainder of a negative number is negative in C++, hence the
// added turn: -90 becomes 270, and 720 becomes 0.
int32_t ReduceAngle(int32_t angle) {
    return ((angle % 360) + 360) % 360;
}

} // namespace

void XoGraphicsExecCropImage(XoExecContext& context, XoObject* object, XoRectangle rectangle) {
    XoImage* image = ImageOf(object);
    if (image == nullptr || Referenced(image)) return context.raiseError(kXoExecErrorCropImage, nullptr);
    image->crop(rectangle);
}

void XoGraphicsExecFlipImage(XoExecContext& context, XoObject* object, bool horizontal) {
    XoImage* image = ImageOf(object);
    if (image == nullptr) return context.raiseError(kXoExecErrorFlipNotImage, nullptr);
    // Only the way the picture is shown is mirrored; its pixels stay as they are.
    if (Referenced(image)) {
        image->flipDisplay(horizontal);
        return;
    }
    // selectAll switches the current tool to the select tool, so the user's tool is remembered and
    // put back.
    uint32_t tool = Xocurrenttool;
    image->selectAll();
    image->flipSelection(horizontal);
    image->dropSelection();
    Xocurrenttool = tool;
}

void XoGraphicsExecFlipSelection(XoExecContext& context, bool horizontal) {
    XoImage* image = XoImageBeingEdited();
    XoMutableImageRep* rep = image != nullptr ? image->getEditableRep() : nullptr;
    if (rep == nullptr || !rep->hasSelection()) return;
    if (!image->flipSelection(horizontal)) context.raiseError(kXoExecErrorFlipNotImage, nullptr);
}

void XoGraphicsExecRotateImage(XoExecContext& context, XoObject* object, int32_t angle) {
    XoImage* image = ImageOf(object);
    if (image == nullptr || Referenced(image)) return context.raiseError(kXoExecErrorRotateImage, nullptr);
    angle = ReduceAngle(angle);
    // A full turn changes nothing, so it returns before the image is made editable or an undo step
    // begins.
    if (angle == 0) return;
    // The selection is dropped first so that the whole image is turned and not just the selected
    // part.
    if (XoMutableImageRep* rep = image->getEditableRep(); rep != nullptr && rep->hasSelection())
        rep->dropSelection();
    image->rotateSelection(angle);
}

void XoGraphicsExecRotateSelection(XoExecContext& context, int32_t angle) {
    // Because the angle is tested first, a full turn raises no error even for an image with a file
    // name.
    angle = ReduceAngle(angle);
    if (angle == 0) return;
    XoImage* image = XoImageBeingEdited();
    if (image == nullptr) return;
    if (Referenced(image)) return context.raiseError(kXoExecErrorRotateImage, nullptr);
    image->rotateSelection(angle);
}
