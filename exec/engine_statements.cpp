// The effects of "get", "put" into the message box and "return", and "the result".
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/exec/exec_context.h"
#include "exec/library_engine.h"
#include "script/exec/variables.h"
#include "script/nodes/put_get_set_nodes.h"

#include <vector>

namespace {

// The message-box modes: 1 into, 2 after, 3 before, 4 plain put; the server output modes above
// them are not served.
enum : uint32_t { kMessageInto = 1, kMessageAfter = 2, kMessageBefore = 3, kMessagePut = 4 };

} // namespace

void XoEngineExecGet(XoExecContext& context, XoExecValue& x_value) { context.setItToExecValue(x_value); }

void XoEngineExecPutIntoMessageWithMode(XoExecContext& context, XoStringRef value, uint32_t mode) {
    XoVariable* message_box = XoVariableGetMessageBox();
    if (message_box == nullptr || mode < kMessageInto || mode > kMessagePut) {
        context.raiseError(kXoExecErrorPutMessage, nullptr);
        return;
    }
    uint32_t put_mode = mode == kMessageAfter ? kXoPutModeAfter : mode == kMessageBefore ? kXoPutModeBefore : kXoPutModeInto;
    if (!message_box->putValue(context, value, nullptr, 0, put_mode)) context.raiseError(kXoExecErrorPutMessage, nullptr);
}

void XoEngineExecPutIntoMessage(XoExecContext& context, XoStringRef value) {
    XoEngineExecPutIntoMessageWithMode(context, value, kMessagePut);
}

void XoEngineExecPutUnicodeIntoMessage(XoExecContext& context, XoDataRef value) {
    // The bytes are UTF-16 code units, two each; an odd last byte is ignored.
    uint32_t count = XoDataGetLength(value) / 2;
    std::vector<XoUnichar> units(count);
    for (uint32_t i = 0; i < count; i++) {
        uint8_t low = 0, high = 0;
        XoDataGetByteAtIndex(value, 2 * i, low);
        XoDataGetByteAtIndex(value, 2 * i + 1, high);
        units[i] = static_cast<XoUnichar>(low | (high << 8));
    }
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithChars(units.data(), count, text.out())) {
        context.raiseError(kXoExecErrorPutMessage, nullptr);
        return;
    }
    XoEngineExecPutIntoMessage(context, text.get());
}

void XoEngineExecReturn(XoExecContext& context, XoValueRef value) {
    if (!context.setResult(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineExecReturnValue(XoExecContext& context, XoValueRef value) {
    if (!context.setReturnValue(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineExecReturnError(XoExecContext& context, XoValueRef value) {
    if (!context.setReturnError(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineEvalResult(XoExecContext&, XoValueRef& r_value) { r_value = XoValueRetain(XoResultFetchValue()); }
