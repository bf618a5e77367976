// The end of the message path.
#include "objects/root_object.h"

#include "objects/message_path.h"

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
