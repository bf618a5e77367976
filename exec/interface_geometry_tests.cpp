// The "is a" tests of interface values (colour, point, rectangle) and "is within": a point
// inside a rectangle whose right and bottom edges lie outside it. None of them fails: a value
// without a text form is simply not of the kind.
#include "exec/library_interface_query.h"

#include "foundation/text/number_format.h"
#include "foundation/values/value_record.h"
#include "graphics/object_geometry.h"
#include "runtime/colour_parsing.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"

namespace {

// The value's text, or null (the context's status left as it was).
XoStringRef TextOf(XoExecContext& context, XoValueRef value) {
    uint32_t status = context.status;
    XoStringRef text = nullptr;
    if (!context.convertToString(value, text)) text = nullptr;
    context.status = status;
    return text;
}

bool IsColour(XoExecContext& context, XoValueRef value) {
    XoAutoRef<XoString> text(TextOf(context, value));
    if (text.get() == nullptr) return false;
    XoColor colour{};
    return Xoscreen != nullptr ? Xoscreen->parseColor(text.get(), colour)
                               : XoColourParseString(text.get(), colour, nullptr) == 1;
}

bool IsPoint(XoExecContext& context, XoValueRef value) {
    XoAutoRef<XoString> text(TextOf(context, value));
    int16_t x = 0, y = 0;
    return text.get() != nullptr && XoStringToPoint(text.get(), x, y);
}

bool IsRectangle(XoExecContext& context, XoValueRef value) {
    XoAutoRef<XoString> text(TextOf(context, value));
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    return text.get() != nullptr && XoStringToRect(text.get(), left, top, right, bottom);
}

} // namespace

void XoInterfaceEvalIsAColor(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = IsColour(context, value);
}

void XoInterfaceEvalIsNotAColor(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = !IsColour(context, value);
}

void XoInterfaceEvalIsAPoint(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = IsPoint(context, value);
}

void XoInterfaceEvalIsNotAPoint(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = !IsPoint(context, value);
}

void XoInterfaceEvalIsARectangle(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = IsRectangle(context, value);
}

void XoInterfaceEvalIsNotARectangle(XoExecContext& context, XoValueRef value, bool& r_result) {
    r_result = !IsRectangle(context, value);
}

void XoInterfaceEvalIsWithin(XoExecContext&, XoPoint point, XoRectangle rectangle, bool& r_result) {
    r_result = XoRectContainsPoint(rectangle, point.x, point.y);
}

void XoInterfaceEvalIsNotWithin(XoExecContext&, XoPoint point, XoRectangle rectangle, bool& r_result) {
    r_result = !XoRectContainsPoint(rectangle, point.x, point.y);
}
