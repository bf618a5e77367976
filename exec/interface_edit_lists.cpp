// The commands over the engine's selection and undo lists: selecting objects and nothing, the
// selected objects' long ids, deleting the selection and undoing the last recorded operation.
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"
#include "objects/object.h"
#include "objects/selected_list.h"
#include "objects/undo_list.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

void XoInterfaceExecSelectEmpty(XoExecContext&) {
    if (Xoselected != nullptr) Xoselected->clear(true);
}

void XoInterfaceExecSelectObjects(XoExecContext& context, const XoObjectPtr* objects, uint32_t count) {
    if (Xoselected == nullptr) return;
    // Only open objects (on an open card), or objects without an id, may be selected.
    for (uint32_t i = 0; i < count; i++) {
        XoObject* object = objects[i].object;
        if (object->getOpenCount() == 0 && object->getId() != 0) {
            context.raiseError(kXoExecErrorSelectNotOpen, nullptr);
            return;
        }
    }
    Xoselected->clear(false);
    for (uint32_t i = 0; i < count; i++)
        Xoselected->add(objects[i].object, true);
}

void XoInterfaceEvalSelectedObject(XoExecContext& context, XoStringRef& r_string) {
    if (Xoselected == nullptr || !Xoselected->getLongIds(r_string)) context.status = kXoExecStatusError;
}

void XoInterfaceExecDelete(XoExecContext& context) {
    // Field text and image pixels come with those controls; here the selected objects go.
    if ((Xoselected == nullptr || !Xoselected->deleteSelection()) && !Xoexecerrors.isEmpty())
        context.status = kXoExecStatusError;
}

void XoInterfaceExecUndo(XoExecContext&) {
    if (Xoundolist != nullptr) Xoundolist->undo();
}
