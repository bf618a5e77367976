// The literal node.
#include "script/nodes/literal_node.h"

XoLiteral::XoLiteral(XoValueRef value) : m_value(XoValueRetain(value)) {}

XoLiteral::~XoLiteral() { XoValueRelease(m_value); }

XoParseStatus XoLiteral::parse(XoScriptPoint& point, bool) {
    initPosition(point);
    return kXoParseStatusNormal;
}

void XoLiteral::eval(XoExecContext&, XoExecValue& r_value) {
    r_value.payload.value = XoValueRetain(m_value);
    r_value.type = kXoExecValueTypeValue;
}
