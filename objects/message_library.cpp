// The library operations of the message path that scripts call: "me", "the target", "the
// owner", "value", "send", "call", "send script", "send ... in time", "dispatch", "insert
// script", "remove script" and the front- and back-script lists.
#include "exec/library_engine.h"
#include "exec/stored_properties.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/object.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/variables.h"
#include "script/nodes/message_nodes.h"
#include "script/parse/function_ids.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

bool NameOf(XoObject* object, XoStringRef& r_text) {
    if (object == nullptr) return XoStringCopy(kXoEmptyString, r_text);
    return object->getNameProperty(kXoObjectNameName, 0, r_text);
}

bool IsWhiteSpace(XoUnichar c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A message text split into its name and its parameters: the name runs to the first white
// space; the rest is split at commas outside double quotes, each piece evaluated in the
// sending context (its text as it stands when it does not evaluate).
struct MessageText {
    XoNameRef name = nullptr;
    XoParameter* parameters = nullptr;
    ~MessageText() {
        XoValueRelease(name);
        XoParameterListDelete(parameters);
    }

    bool parse(XoExecContext& context, XoStringRef text, XoMessageNameCache* names = nullptr) {
        uint32_t length = XoStringGetLength(text);
        uint32_t end = 0;
        while (end < length && !IsWhiteSpace(XoStringGetCharAtIndex(text, end)))
            end++;
        if (end == length) return parseName(text, names);
        XoAutoRef<XoString> head;
        if (!XoStringCopySubstring(text, XoRange{0, end}, head.out()) || !XoNameCreate(head.get(), name))
            return false;
        XoParameter** tail = &parameters;
        uint32_t start = end + 1;
        bool quoted = false;
        for (uint32_t i = start; i <= length; i++) {
            XoUnichar c = i < length ? XoStringGetCharAtIndex(text, i) : 0;
            if (i < length && c == '"') quoted = !quoted;
            if (i < length && (c != ',' || quoted)) continue;
            XoAutoRef<XoString> piece;
            if (!XoStringCopySubstring(text, XoRange{start, i - start}, piece.out())) return false;
            XoParameter* parameter = new (std::nothrow) XoParameter();
            if (parameter == nullptr) return false;
            *tail = parameter;
            tail = &parameter->next;
            XoAutoRef<XoValueHeader> value;
            {
                XoErrorLockGuard quiet;
                if (!context.evaluateText(piece.get(), value.out())) value.reset(XoValueRetain(piece.get()));
            }
            context.status = kXoExecStatusNormal;
            parameter->setValue(value.get());
            start = i + 1;
        }
        return true;
    }

    // A text that is a name and nothing more.
    bool parseName(XoStringRef text, XoMessageNameCache* names) {
        if (names != nullptr && names->text == text) {
            name = XoValueRetainAs(names->name);
            return true;
        }
        if (!XoNameCreate(text, name)) return false;
        if (names != nullptr && !XoStringIsMutable(text)) {
            XoValueRelease(names->text);
            XoValueRelease(names->name);
            names->text = XoValueRetainAs(text);
            names->name = XoValueRetainAs(name);
        }
        return true;
    }
};

// The parameters as strings joined by ",".
bool JoinParameters(XoExecContext& context, XoParameter* parameters, XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next) {
        XoExecValue value = XoExecValueMakeNull();
        XoExecValueCopy(parameter->value, value);
        XoAutoRef<XoString> piece;
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return false;
        piece.reset(value.payload.string);
        if ((parameter != parameters && !XoStringAppendNativeChar(text.get(), ',')) ||
            !XoStringAppend(text.get(), piece.get()))
            return false;
    }
    r_text = text.take();
    return true;
}

// Clears lockMessages and pushes the context for the duration of a delivery.
class DeliveryScope {
  public:
    explicit DeliveryScope(XoExecContext& context)
        : m_saved_lock(Xolockmessages), m_pushed(XoDebuggerPushContext(context)) {
        Xolockmessages = false;
    }
    ~DeliveryScope() {
        if (m_pushed) XoDebuggerPopContext();
        Xolockmessages = m_saved_lock;
    }

  private:
    bool m_saved_lock;
    bool m_pushed;
};

// Dispatches the message to the object inside a delivery scope; the statement's position is
// kept across the handlers it runs.
uint32_t Deliver(XoExecContext& context, XoObject* object, uint32_t handler_type, XoNameRef message,
                 XoParameter* parameters) {
    uint16_t line = context.line;
    uint16_t column = context.column;
    uint32_t status;
    {
        DeliveryScope scope(context);
        status = object->dispatch(handler_type, message, parameters);
    }
    context.line = line;
    context.column = column;
    return status;
}

void SendOrCall(XoExecContext& context, XoStringRef text, XoObjectPtr* target, bool send,
                XoMessageNameCache* names) {
    MessageText message;
    if (!message.parse(context, text, names)) {
        context.status = kXoExecStatusError;
        return;
    }
    XoObject* object = target != nullptr ? target->object : context.object;
    if (object == nullptr) {
        context.raiseError(kXoExecErrorSendFailed, message.name);
        return;
    }
    uint16_t line = context.line;
    uint16_t column = context.column;
    XoObjectHandle held(object);
    DeliveryScope scope(context);
    uint32_t status = object->sendMessage(message.name, message.parameters, send, true, false);
    context.line = line;
    context.column = column;
    if (status == kXoMessageStatusError) {
        context.raiseError(kXoExecErrorSendFailed, message.name);
        return;
    }
    if (status != kXoMessageStatusNotHandled || !held.isValid()) return;
    // Nobody took it: a private handler of that name is refused, anything else runs as a
    // command in the target (a built-in command of that name, say).
    XoScriptHandler* handler = object->findHandler(kXoHandlerKindCommand, message.name);
    if (handler != nullptr && handler->isPrivate()) {
        context.raiseError(kXoExecErrorSendFailed, message.name);
        return;
    }
    XoAutoRef<XoString> joined;
    XoAutoRef<XoString> command;
    if (!JoinParameters(context, message.parameters, joined.out()) ||
        !(XoStringIsEmpty(joined.get())
              ? XoStringFormat(command.out(), "%@", message.name)
              : XoStringFormat(command.out(), "%@ %@", message.name, joined.get())) ||
        !object->doMessage(command.get(), nullptr, false))
        context.status = kXoExecStatusError;
}

bool MakeFrontOrBackList(XoScriptListNode* list, XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    bool first = true;
    if (list != nullptr) {
        XoScriptListNode* node = list;
        do {
            if (!node->isRemoved()) {
                XoAutoRef<XoString> id;
                if (!node->getObject()->getNameProperty(kXoObjectNameLongId, 0, id.out()) ||
                    (!first && !XoStringAppendNativeChar(text.get(), '\n')) ||
                    !XoStringAppend(text.get(), id.get()))
                    return false;
                first = false;
            }
            node = node->nextNode();
        } while (node != list);
    }
    r_text = text.take();
    return true;
}

} // namespace

void XoEngineEvalMe(XoExecContext& context, XoStringRef& r_string) {
    // Fields and buttons answer their text; other objects their name.
    if (!NameOf(context.object, r_string)) context.status = kXoExecStatusError;
}

void XoEngineEvalTarget(XoExecContext& context, XoStringRef& r_string) {
    if (!NameOf(Xotarget.getObject(), r_string)) context.status = kXoExecStatusError;
}

void XoEngineEvalTargetContents(XoExecContext& context, XoStringRef& r_string) {
    // A field target gives its text; other objects their name.
    XoEngineEvalTarget(context, r_string);
}

void XoEngineEvalTargetObject(XoExecContext& context, XoObjectPtr& r_target) {
    XoObjectPtr target = Xotarget.get();
    if (target.object == nullptr) {
        context.raiseError(kXoExecErrorNoObject, nullptr);
        return;
    }
    r_target = target;
}

void XoEngineEvalOwner(XoExecContext& context, XoObject* object, uint32_t, XoValueRef& r_value) {
    XoStringRef name = nullptr;
    if (!NameOf(object != nullptr ? object->getParent() : nullptr, name)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = name;
}

void XoEngineEvalOwnerObject(XoExecContext& context, XoObject* object, uint32_t part, XoObjectPtr& r_owner) {
    XoObject* owner = object != nullptr ? object->getParent() : nullptr;
    if (owner == nullptr ||
        (object->getTypeCode() == kXoObjectTypeStack && owner->getTypeCode() != kXoObjectTypeStack)) {
        context.raiseError(kXoExecErrorNoObject, nullptr);
        return;
    }
    r_owner = XoObjectPtr{owner, part};
}

void XoEngineEvalValue(XoExecContext& context, XoStringRef text, XoValueRef& r_value) {
    if (text == nullptr || XoStringIsEmpty(text)) {
        r_value = XoValueRetain(kXoEmptyString);
        return;
    }
    if (!context.evaluateText(text, r_value)) {
        context.status = kXoExecStatusNormal;
        context.raiseError(kXoExecErrorValueFailed, text);
    }
}

void XoEngineEvalValueWithObject(XoExecContext& context, XoStringRef text, XoObject* object, uint32_t part,
                                 XoValueRef& r_value) {
    XoExecContext other;
    other.copyFrom(context);
    other.object = object;
    other.part = part;
    XoEngineEvalValue(other, text, r_value);
    context.status = other.status;
}

void XoEngineExecSend(XoExecContext& context, XoStringRef message, XoObjectPtr* target,
                      XoMessageNameCache* names) {
    SendOrCall(context, message, target, true, names);
}

void XoEngineExecCall(XoExecContext& context, XoStringRef message, XoObjectPtr* target,
                      XoMessageNameCache* names) {
    SendOrCall(context, message, target, false, names);
}

void XoEngineExecSendInTime(XoExecContext& context, XoStringRef text, XoObject* object, uint32_t,
                            double delay, uint32_t unit) {
    MessageText message;
    if (!message.parse(context, text)) {
        context.status = kXoExecStatusError;
        return;
    }
    double seconds = unit == kXoFunctionIdMillisec ? delay / 1000.0
                     : unit == kXoFunctionIdSec    ? delay
                                                   : delay / 60.0;
    XoObject* target = object != nullptr ? object : context.object;
    uint32_t id = 0;
    if (target != nullptr && Xoscreen != nullptr) {
        XoParameter* parameters = message.parameters;
        message.parameters = nullptr;
        id = Xoscreen->sendInTime(target, message.name, XoSystemGetCurrentTime() + seconds, parameters);
    }
    if (id == 0) {
        context.raiseError(kXoExecErrorSendInTimeRefused, message.name);
        return;
    }
    context.setResultNumber(id);
}

void XoEngineExecSendScript(XoExecContext& context, XoStringRef script, XoObjectPtr* target) {
    XoObject* object = target != nullptr ? target->object : context.object;
    DeliveryScope scope(context);
    if (object == nullptr || !object->doMessage(script, nullptr, false)) context.status = kXoExecStatusError;
}

void XoEngineExecEditScript(XoExecContext&, XoObjectPtr object, XoStringRef at) {
    if (object.object == nullptr) return;
    bool saved_lock = Xolockmessages;
    Xolockmessages = false;
    object.object->editScript(at);
    Xolockmessages = saved_lock;
}

void XoEngineExecDispatch(XoExecContext& context, uint32_t handler_type, XoNameRef message,
                          XoObjectPtr* target, XoParameter* parameters) {
    if (XoScreenPollAbort()) {
        context.raiseError(kXoExecErrorCallAborted, nullptr);
        return;
    }
    XoObject* object = target != nullptr ? target->object : context.object;
    const char* answer = "";
    if (object != nullptr) {
        uint32_t status = Deliver(context, object, handler_type, message, parameters);
        if (status == kXoMessageStatusError) {
            context.raiseError(kXoExecErrorDispatchFailed, message);
            XoAutoRef<XoString> empty(XoValueRetainAs(kXoEmptyString));
            context.setIt(empty.get());
            return;
        }
        answer = status == kXoExecStatusNormal || status == kXoExecStatusExitHandler    ? "handled"
                 : status == kXoExecStatusPass                                          ? "passed"
                 : status == kXoExecStatusNotHandled || status == kXoExecStatusNotFound ? "unhandled"
                                                                                        : "";
    } else {
        answer = "unhandled";
    }
    XoAutoRef<XoString> it;
    if (!XoStringCreateWithCString(answer, it.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    context.setIt(it.get());
}

void XoEngineExecLog(XoExecContext& context, XoParameter* parameters) {
    XoAutoRef<XoName> name;
    XoEngineGetLogMessage(context, nullptr, name.out());
    if (name.get() == nullptr || XoNameIsEmpty(name.get()) || context.object == nullptr) return;
    if (Deliver(context, context.object, 1, name.get(), parameters) == kXoMessageStatusError) {
        context.status = kXoExecStatusError;
        return;
    }
    context.takeCommandResult();
}

void XoEngineExecInsertScriptOfObjectInto(XoExecContext& context, XoObject* object, bool front) {
    if (object == nullptr || !object->parseScript(false, false)) {
        context.raiseError(kXoExecErrorInsertScript, nullptr);
        return;
    }
    if (!XoScriptListInsert(front ? Xofrontscripts : Xobackscripts, object))
        context.status = kXoExecStatusError;
}

void XoEngineExecRemoveScriptFrom(XoExecContext&, XoObject* object, bool front) {
    XoScriptListRemove(front ? Xofrontscripts : Xobackscripts, object);
}

void XoEngineExecRemoveAllScriptsFrom(XoExecContext&, bool front) {
    XoScriptListFlagAll(front ? Xofrontscripts : Xobackscripts);
}

void XoEngineEvalFrontScripts(XoExecContext& context, XoStringRef& r_string) {
    if (!MakeFrontOrBackList(Xofrontscripts, r_string)) context.status = kXoExecStatusError;
}

void XoEngineEvalBackScripts(XoExecContext& context, XoStringRef& r_string) {
    if (!MakeFrontOrBackList(Xobackscripts, r_string)) context.status = kXoExecStatusError;
}

void XoEngineGetMessageMessages(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xomessagemessages;
}

void XoEngineSetMessageMessages(XoExecContext&, XoNameRef, bool value) {
    Xomessagemessages = value;
}

void XoEngineExecLockMessages(XoExecContext&) {
    Xolockmessages = true;
}

void XoEngineExecUnlockMessages(XoExecContext&) {
    Xolockmessages = false;
}

void XoEngineExecLockErrors(XoExecContext& context) {
    // The running handler's object receives the "errorDialog" reports while the lock holds.
    Xolockerrordialogs = true;
    Xolockerrordialogsobject.assign(context.object);
}

void XoEngineExecUnlockErrors(XoExecContext&) {
    Xolockerrordialogs = false;
    Xolockerrordialogsobject.clear();
}
