// The end of the message path.
#include "objects/root_object.h"

#include "objects/message_path.h"
#include "objects/property_table.h"

#include "foundation/text/string.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/property_ids.h"

namespace {

constexpr XoPropertyInfo kRootRows[] = {
    XoPropertyRow<&XoRootObject::GetTextFont, nullptr>(kXoPropertyIdTextfont),
    XoPropertyRow<&XoRootObject::GetTextSize, nullptr>(kXoPropertyIdTextsize),
};
constexpr XoPropertyTable kRootTable = {&kXoObjectPropertyTable, 2, kRootRows};

} // namespace

XoRootObject::XoRootObject() {
    setNameFromCString("dispatch");
    m_flags = 0;
}

uint32_t XoRootObject::handleMessage(uint32_t kind, XoNameRef message, XoParameter* parameters, XoObject*) {
    uint32_t status = XoBackScriptsHandle(kind, message, parameters);
    if (status != kXoMessageStatusPassed && status != kXoMessageStatusNotHandled) return status;
    if (Xomessagemessages && Xotarget.isValid())
        Xotarget.getObject()->notifyMessageHandled(kind, message, false);
    return status;
}

const XoPropertyTable* XoRootObject::getPropertyTable() const {
    return &kRootTable;
}

void XoRootObject::GetTextFont(XoExecContext& context, XoStringRef& r_font) {
    if (!XoStringCreateWithCString("Helvetica", r_font)) context.status = kXoExecStatusError;
}

void XoRootObject::GetTextSize(XoExecContext&, uint32_t& r_size) {
    r_size = 14;
}
