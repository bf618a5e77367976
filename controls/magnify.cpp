// The magnifier control: its record and its place as the engine's magnifier.
#include "controls/magnify.h"

#include "objects/object_visitor.h"
#include "stacks/object_stream.h"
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
    // Ending the magnification of an image is the image editor's; there is none to end.
    if (s_magnifier.refersTo(this)) s_magnifier.clear();
}

bool XoMagnify::focusNext() {
    return false;
}

bool XoMagnify::focusPrevious() {
    return false;
}

bool XoMagnify::handleMouseMove(int16_t, int16_t) {
    return false;
}

void XoMagnify::handleMouseLeave() {
    m_cursor_taken = 0;
}

bool XoMagnify::handleMouseDown(uint16_t) {
    return false;
}

bool XoMagnify::handleMouseUp(uint16_t, bool) {
    return false;
}

bool XoMagnify::handleDoubleDown(uint16_t) {
    return false;
}

bool XoMagnify::handleDoubleUp(uint16_t) {
    return false;
}

void XoMagnify::draw(XoContext*, const XoRectangle&, bool, bool) {}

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
