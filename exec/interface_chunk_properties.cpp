// Properties of text chunks of fields: the chunk's mark resolved to a range of the field's text
// (padding a set adds put into the field first), then the field's chunk rows.
#include "exec/library_interface_exec.h"

#include "fields/chunk_properties.h"
#include "fields/field.h"
#include "fields/field_ranges.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"

void XoInterfaceAccessFieldChunkProperty(XoExecContext& context, XoObject* object, uint32_t part,
                                         const XoTextChunkMark& mark, bool line_level, uint32_t property_id,
                                         XoNameRef index, bool effective, bool get, XoExecValue& x_value) {
    XoField* field = XoField::From(object);
    int32_t start = 0, finish = 0;
    if (field == nullptr || !XoFieldChunkMarkResolve(context, field, part, mark, start, finish)) {
        if (!get) XoExecValueRelease(x_value);
        context.status = kXoExecStatusError;
        return;
    }
    XoFieldAccessChunkProperty(context, field, part, start, finish, line_level, property_id, index, effective,
                               get, x_value);
}
