// The interface functions of fields: the text height sum of an object (its formattedHeight).
#include "exec/library_interface_query.h"

#include "objects/object.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"

void XoInterfaceEvalTextHeightSum(XoExecContext& context, XoObject* object, uint32_t part,
                                  int32_t& r_integer) {
    int32_t height = 0;
    if (!object->getIntegerProperty(context, part, kXoPropertyIdFormattedheight, false, height)) return;
    r_integer = height;
}
