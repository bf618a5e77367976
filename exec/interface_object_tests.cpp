// The "intersect" and "within" functions: two objects overlapping by their rectangles or their
// pixels at an alpha threshold, and a point over an object.
#include "exec/library_interface_query.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "graphics/object_geometry.h"
#include "objects/control.h"
#include "rendering/snapshot.h"
#include "script/interpreter/exec_context.h"

namespace {

// The threshold of a text: an integer, or "bounds", "pixels" or "opaque pixels" (caselessly).
bool ReadThreshold(XoStringRef text, int32_t& r_threshold) {
    if (XoStringToInt32Strict(text, r_threshold)) return true;
    static constexpr struct {
        const char* name;
        int32_t value;
    } kNames[] = {{"bounds", 0}, {"pixels", 1}, {"opaque pixels", 255}};
    for (const auto& name : kNames)
        if (XoStringIsEqualToCString(text, name.name, kXoStringOptionsCaseless)) {
            r_threshold = name.value;
            return true;
        }
    return false;
}

} // namespace

void XoInterfaceEvalIntersect(XoExecContext&, XoObject* first, uint32_t, XoObject* second, uint32_t,
                              bool& r_result) {
    r_result = XoObjectIntersects(first, second, 0);
}

void XoInterfaceEvalIntersectWithThreshold(XoExecContext& context, XoObject* first, uint32_t,
                                           XoObject* second, uint32_t, XoStringRef threshold,
                                           bool& r_result) {
    int32_t value = 0;
    if (!ReadThreshold(threshold, value)) {
        context.raiseError(kXoExecErrorIntersectThresholdWord, threshold);
        return;
    }
    // A negative threshold counts every pixel, as 0 does.
    r_result = XoObjectIntersects(first, second, value < 0 ? 0 : uint32_t(value));
}

void XoInterfaceEvalWithin(XoExecContext&, XoObject* object, uint32_t, XoPoint point, bool& r_result) {
    if (XoControl* control = XoControl::From(object)) {
        r_result = control->hitTest({point.x, point.y, 1, 1});
        return;
    }
    r_result = object != nullptr && XoRectContainsPoint(object->getRect(), point.x, point.y);
}
