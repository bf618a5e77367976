// The image control's side of editing: making the picture editable (its current frame at the
// rectangle's size, turned by the angle, becomes a premultiplied bitmap) and storing it again,
// the mouse under the paint tools, undo of paint steps, the whole-picture operations (select
// all, cut, copy, clear, paste, rotate, flip, crop), and what changes when the tool changes.
#include "images/image.h"

#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "images/image_import.h"
#include "images/mutable_image_rep.h"
#include "images/paint_support.h"
#include "objects/input_state.h"
#include "objects/undo_list.h"
#include "rendering/redraw.h"
#include "runtime/display.h"

#include <new>

namespace {

constexpr uint32_t kUndoPaint = 8;

// The right and bottom edges are outside: a rectangle at 10 that is 5 wide holds 10 to 14.
bool PointIn(const XoRectangle& rect, int16_t x, int16_t y) {
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

} // namespace

// The cast is unchecked, so nothing but an image may be assigned to Xoactiveimage.
XoImage* XoImageBeingEdited() {
    return static_cast<XoImage*>(Xoactiveimage.get());
}

// A null result also serves as the test for an image that is not being edited.
XoMutableImageRep* XoImage::getEditableRep() const {
    return XoMutableImageRepFrom(m_rep);
}

// Does nothing when the image is already editable, so every editing operation can call it first.
// An image with a file name or an empty rectangle is refused, and one without a picture starts
// from a cleared bitmap.
bool XoImage::makeEditable() {
    if (hasFlag(kXoImageFlagHasFileName)) return false;
    if (getEditableRep() != nullptr) return true;
    if (m_rect.width == 0 || m_rect.height == 0) return false;
    XoImageBitmap* bitmap = nullptr;
    if (m_rep != nullptr && copyBitmap(bitmap)) {
        XoImageBitmapPremultiply(bitmap);
    } else {
        if (!XoImageBitmapCreate(m_rect.width, m_rect.height, bitmap)) return false;
        XoImageBitmapClear(bitmap);
        bitmap->has_transparency = true;
    }
    XoMutableImageRep* rep = new (std::nothrow) XoMutableImageRep(this, bitmap);
    if (rep == nullptr) {
        // The bitmap still belongs to this method when the rep could not be allocated; otherwise
        // it stays with the rep.
        XoImageBitmapDestroy(bitmap);
        return false;
    }
    // copyBitmap has already turned the pixels, so a remaining angle would turn them a second
    // time.
    m_angle = 0;
    setFlag(false, kXoImageFlagHasAngle);
    setRep(rep);
    return true;
}

// Stores the edited pixels as an ordinary picture. The drag has to end and the selection has to be
// dropped before the copy, or their pixels would not be in the bitmap that is copied.
void XoImage::flattenEdits() {
    XoMutableImageRep* rep = getEditableRep();
    if (rep == nullptr) return;
    if (rep->isDragging()) rep->endPaint(getActingTool());
    if (rep->hasSelection()) rep->dropSelection();
    if (Xoactiveimage.refersTo(this)) Xoactiveimage.clear();
    XoImageBitmap* copy = nullptr;
    if (!XoImageBitmapCopy(rep->getBitmap(), copy)) return;
    // Editing works on premultiplied pixels and the stored picture does not. The conversion runs
    // on a copy, so the rep's own bitmap is unharmed if storing fails.
    XoImageBitmapUnpremultiply(copy);
    XoImageBitmapCheckTransparency(copy);
    if (setBitmap(copy, false)) m_angle = 0;
    XoImageBitmapDestroy(copy);
}

void XoImage::redrawArea(const XoRectangle& rect) {
    XoRedrawControlRect(this, rect);
    redrawMagnified(rect);
}

// Both the old and the new rectangle are redrawn, one to uncover what was beneath and one to show
// the image. The rep is told its new rectangle before either.
void XoImage::setOrigin(int16_t x, int16_t y, uint16_t width, uint16_t height) {
    XoRectangle old = m_rect;
    XoControl::setRect(XoRectangle{x, y, width, height});
    if (XoMutableImageRep* rep = getEditableRep()) rep->setRect(m_rect);
    XoRedrawControlRect(this, old);
    XoRedrawControlRect(this, m_rect);
}

// The mouse.

bool XoImage::handleMouseMove(int16_t x, int16_t y) {
    uint32_t tool = getActingTool();
    if (!XoToolPaintsImages(tool) || hasState(kXoObjectStateMenuPopped))
        return XoControl::handleMouseMove(x, y);
    if (!hasFlag(kXoObjectFlagVisible)) return false;
    m_mouse_x = x;
    m_mouse_y = y;
    // The rep gets the move before the bounds test, so it also sees moves outside the rectangle.
    // The message below is sent only for points inside an image that has no file name.
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->mouseMove(tool, x, y)) return true;
    if (hasFlag(kXoImageFlagHasFileName) || !PointIn(m_rect, x, y)) return false;
    sendMessageWithTwoIntegers(XoNAME("mouseMove"), x, y);
    return true;
}

bool XoImage::handleDoubleDown(uint16_t button) {
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->doubleDown(getActingTool(), button))
        return true;
    return XoControl::handleDoubleDown(button);
}

bool XoImage::handleDoubleUp(uint16_t button) {
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->doubleUp(getActingTool(), button))
        return true;
    return XoControl::handleDoubleUp(button);
}

// Paint steps are undone by the rep; if the image is no longer editable, such a record does
// nothing.
void XoImage::undo(XoUndoRecord* record) {
    if (record->kind != kUndoPaint) return XoControl::undo(record);
    if (XoMutableImageRep* rep = getEditableRep()) rep->undo();
}

void XoImage::freeUndo(XoUndoRecord* record) {
    if (record->kind != kUndoPaint) return XoControl::freeUndo(record);
    if (XoMutableImageRep* rep = getEditableRep()) rep->freeUndo();
}

// Whole-picture operations.

void XoImage::selectAll() {
    if (!makeEditable()) return;
    XoMutableImageRep* rep = getEditableRep();
    if (Xocurrenttool != kXoPaintToolSelect) {
        XoPaintStateGet().return_tool = 0;
        Xocurrenttool = kXoPaintToolSelect;
    }
    Xoactiveimage.assign(this);
    rep->beginUndoableAction();
    // Selection rectangles are relative to the image's own corner, hence the origin of 0, 0.
    rep->selectRect(XoRectangle{0, 0, m_rect.width, m_rect.height});
}

// An image that is not being edited hands over its stored data. Otherwise the selection is copied
// and converted to straight alpha, which is what PNG holds.
bool XoImage::copySelectionData(XoDataRef& r_data) {
    XoMutableImageRep* rep = getEditableRep();
    if (rep == nullptr) return getTransferData(r_data);
    XoImageBitmap* bitmap = nullptr;
    if (!rep->copySelectionBitmap(bitmap)) return false;
    XoImageBitmapUnpremultiply(bitmap);
    XoImageBitmapCheckTransparency(bitmap);
    bool ok = XoImageBitmapToPNGData(bitmap, r_data);
    XoImageBitmapDestroy(bitmap);
    return ok;
}

// Only removes the pixels; a caller that wants to keep them must take them with copySelectionData
// beforehand.
void XoImage::cutSelection() {
    clearSelection();
}

void XoImage::clearSelection() {
    if (!makeEditable()) return;
    XoMutableImageRep* rep = getEditableRep();
    rep->beginUndoableAction();
    if (rep->hasSelection())
        rep->clearSelection();
    else
        rep->selectRect(XoRectangle{0, 0, 0, 0});
    redrawIfOpen();
}

// The bitmap has to be premultiplied, as pasteImage makes it, and it remains the caller's to
// destroy.
bool XoImage::pasteBitmap(const XoImageBitmap* bitmap) {
    if (!makeEditable()) return false;
    XoMutableImageRep* rep = getEditableRep();
    Xoactiveimage.assign(this);
    rep->beginUndoableAction();
    return rep->paste(bitmap, Xocurrenttool);
}

bool XoImage::pasteImage(XoImage* source) {
    XoImageBitmap* bitmap = nullptr;
    if (source == nullptr || !source->copyBitmap(bitmap)) return false;
    XoImageBitmapPremultiply(bitmap);
    bool ok = pasteBitmap(bitmap);
    XoImageBitmapDestroy(bitmap);
    return ok;
}

bool XoImage::rotateSelection(int32_t degrees) {
    if (!makeEditable()) return false;
    XoMutableImageRep* rep = getEditableRep();
    rep->beginUndoableAction();
    return rep->rotate(degrees, m_resize_quality != kXoImageResizeNormal, hasFlag(kXoObjectFlagLockLocation));
}

bool XoImage::flipSelection(bool horizontal) {
    if (!makeEditable()) return false;
    getEditableRep()->flip(horizontal);
    return true;
}

void XoImage::dropSelection() {
    if (XoMutableImageRep* rep = getEditableRep()) rep->dropSelection();
}

void XoImage::flipDisplay(bool horizontal) {
    // Bit 1 is the horizontal flip and bit 2 the vertical one, as getDisplayTransform reads them.
    // The exclusive or makes a second flip in the same direction cancel the first.
    m_display_flip ^= horizontal ? 1 : 2;
    redrawIfOpen();
    notifyUsers(false);
}

// The rectangle is in the same coordinates as m_rect and may reach beyond it; the added parts stay
// cleared. Edits are flattened first so that the copied frame contains them.
bool XoImage::crop(const XoRectangle& rect) {
    if (hasFlag(kXoImageFlagHasFileName)) return false;
    flattenEdits();
    XoRectangle old = m_rect;
    // Sizes of 0 and 1 both become 1, so the image never ends up empty.
    uint16_t width = rect.width < 2 ? 1 : rect.width, height = rect.height < 2 ? 1 : rect.height;
    if (m_rep != nullptr && !hasFlag(kXoImageFlagDrawingFormat)) {
        XoImageBitmap* frame = nullptr;
        if (!copyBitmap(frame)) return false;
        XoImageBitmap* cropped = nullptr;
        if (!XoImageBitmapCreate(width, height, cropped)) {
            XoImageBitmapDestroy(frame);
            return false;
        }
        XoImageBitmapClear(cropped);
        // Source and destination offsets share the shift between them: for an image at x 100,
        // cropping at 120 reads from column 20 into column 0, and cropping at 90 reads from column
        // 0 into column 10.
        int32_t source_x = rect.x > old.x ? rect.x - old.x : 0,
                destination_x = rect.x > old.x ? 0 : old.x - rect.x;
        int32_t source_y = rect.y > old.y ? rect.y - old.y : 0,
                destination_y = rect.y > old.y ? 0 : old.y - rect.y;
        XoImageBitmapCopyPixels(frame, cropped, source_x, source_y, destination_x, destination_y, width,
                                height);
        XoImageBitmapDestroy(frame);
        XoImageBitmapCheckTransparency(cropped);
        XoControl::setRect(XoRectangle{rect.x, rect.y, width, height});
        m_angle = 0;
        bool ok = setBitmap(cropped, false);
        XoImageBitmapDestroy(cropped);
        if (!ok) return false;
    }
    // Pictures in the drawing format and images without a picture skip the block above, so only
    // their rectangle changes.
    XoControl::setRect(XoRectangle{rect.x, rect.y, width, height});
    XoRedrawControlRect(this, old);
    redrawIfOpen();
    return true;
}

// The pending flag allows one message at a time, and it is set only if the message was accepted.
// The delay is at least 1.
void XoImage::scheduleMarch() {
    if (Xoscreen != nullptr && !m_march_pending &&
        Xoscreen->delayMessage(this, XoNAME("internal"), double(Xomovespeed < 1 ? 1 : Xomovespeed)))
        m_march_pending = true;
}

// One step of the moving selection outline: the dash phase runs from 0 to 7 and wraps, and the
// step schedules the next one. The cycle ends by itself once there is no selection.
void XoImage::marchSelection() {
    m_march_pending = false;
    XoMutableImageRep* rep = getEditableRep();
    if (rep == nullptr || !rep->hasSelection()) return;
    Xopaintdashphase = uint8_t((Xopaintdashphase + 1) & 7);
    XoRectangle rect = rep->getSelectionRect();
    // The selection is relative to the image, so the image's position is added, with one pixel
    // more on each side: a selection 10 wide redraws 12.
    XoRedrawControlRect(this, XoRectangle{int16_t(m_rect.x + rect.x - 1), int16_t(m_rect.y + rect.y - 1),
                                          uint16_t(rect.width + 2), uint16_t(rect.height + 2)});
    scheduleMarch();
}

void XoImage::endToolAction() {
    if (XoMutableImageRep* rep = getEditableRep(); rep != nullptr && rep->isDragging())
        rep->endPaint(getActingTool());
}

// Xoactiveimage is cleared last because the edited image is found through it, and its drag must
// end first. The selection is kept only when the new tool is the select tool.
void XoImageEditingToolChanged(uint32_t tool) {
    if (XoImage* edited = XoImageBeingEdited()) edited->endToolAction();
    if (Xoundolist != nullptr) Xoundolist->clear();
    if (tool != kXoPaintToolSelect)
        if (XoImage* holder = XoPaintSelectionImage()) holder->dropSelection();
    Xoactiveimage.clear();
}
