// The magnifier control: its record and its place as the engine's magnifier.
#include "controls/magnify.h"

#include "images/image.h"
#include "objects/object_visitor.h"
#include "stacks/object_stream.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <new>

namespace {

XoObjectHandle s_magnifier;

} // namespace

XoMagnify* XoMagnifierGet() {
    return dynamic_cast<XoMagnify*>(s_magnifier.get());
}

uint32_t XoMagnify::getTypeCode() const {
    return kXoObjectTypeMagnify;
}

bool XoMagnify::visitSelf(XoObjectVisitor* visitor) {
    return visitor->onControl(this);
}

XoControl* XoMagnify::clone(bool attach, uint32_t placement, bool invisible) {
    return attachClone(new (std::nothrow) XoMagnify(*this), attach, placement, invisible);
}

void XoMagnify::open() {
    XoControl::open();
    s_magnifier.assign(this);
    m_cursor_taken = 0;
}

void XoMagnify::close() {
    XoControl::close();
    if (XoImage* image = XoImageMagnified()) image->closeMagnifier(false);
    if (s_magnifier.refersTo(this)) s_magnifier.clear();
}

bool XoMagnify::focusNext() {
    return false;
}

bool XoMagnify::focusPrevious() {
    return false;
}

bool XoMagnify::handleMouseMove(int16_t x, int16_t y) {
    XoImage* image = XoImageMagnified();
    if (image == nullptr) return false;
    if (m_cursor_taken == 0) {
        // The magnifier's window shows the cursor of the image's stack.
        XoObjectHandle image_stack, own_stack;
        image->getStack(image_stack);
        getStack(own_stack);
        XoStack* from = XoStack::From(image_stack.get());
        XoStack* to = XoStack::From(own_stack.get());
        if (from != nullptr && to != nullptr) to->setCursor(from->getToolCursor(), true);
        m_cursor_taken = 1;
    }
    return image->magnifiedMouseMove(int16_t(x - m_rect.x), int16_t(y - m_rect.y));
}

void XoMagnify::handleMouseLeave() {
    m_cursor_taken = 0;
}

bool XoMagnify::handleMouseDown(uint16_t button) {
    XoImage* image = XoImageMagnified();
    return image != nullptr && image->magnifiedMouseDown(button);
}

bool XoMagnify::handleMouseUp(uint16_t button, bool) {
    XoImage* image = XoImageMagnified();
    return image != nullptr && image->magnifiedMouseUp(button);
}

bool XoMagnify::handleDoubleDown(uint16_t button) {
    XoImage* image = XoImageMagnified();
    return image != nullptr && image->magnifiedDoubleDown(button);
}

bool XoMagnify::handleDoubleUp(uint16_t button) {
    XoImage* image = XoImageMagnified();
    return image != nullptr && image->magnifiedDoubleUp(button);
}

void XoMagnify::draw(XoContext* context, const XoRectangle& dirty, bool, bool) {
    if (XoImage* image = XoImageMagnified()) image->drawMagnified(context, dirty, m_rect);
}

uint32_t XoMagnify::save(XoObjectOutputStream& stream, uint32_t part, bool force_extended, uint32_t version) {
    XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordMagnify, stream));
    return XoObject::save(stream, part, force_extended, version);
}

uint32_t XoMagnify::saveExtended(XoObjectOutputStream& stream, uint32_t part, uint32_t version) {
    return saveExtendedWithHeader(stream, part, version);
}

uint32_t XoMagnify::load(XoObjectInputStream& stream, uint32_t version) {
    return XoObject::load(stream, version);
}

uint32_t XoMagnify::loadExtended(XoObjectInputStream& stream, uint32_t version, uint32_t length) {
    return loadExtendedWithHeader(stream, version, length);
}
