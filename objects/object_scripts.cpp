// An object's script on demand: parsing with its summary flags and error report, handler
// lookups, and script text run as a temporary handler or evaluated as an expression.
#include "objects/object.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/message_path.h"
#include "objects/parent_script.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

// The summary bits and the messages they stand for.
struct SummaryRow {
    uint8_t bit;
    const char* message;
};
// parseScript goes through these rows after a successful parse and sets the bit of each message
// the script handles, so a script with only an idle handler ends up with the kXoScriptFlagIdle bit
// alone.
constexpr SummaryRow kSummaryRows[] = {
    {kXoScriptFlagIdle, "idle"},
    {kXoScriptFlagMouseWithin, "mouseWithin"},
    {kXoScriptFlagMouseStillDown, "mouseStillDown"},
    {kXoScriptFlagPreOpenControl, "preOpenControl"},
    {kXoScriptFlagOpenControl, "openControl"},
    {kXoScriptFlagCloseControl, "closeControl"},
    {kXoScriptFlagResizeControl, "resizeControl"},
};

// A public message handler, a before handler or an after handler of the message.
bool ListHandles(const XoHandlerList& list, XoNameRef message) {
    // A private command handler does not count, but it does not end the search either: a before or
    // after handler of the same name still gives true.
    XoScriptHandler* handler = nullptr;
    if (list.findHandler(kXoHandlerKindCommand, message, handler) == kXoExecStatusNormal &&
        !handler->isPrivate())
        return true;
    return list.findHandler(kXoHandlerKindBefore, message, handler) == kXoExecStatusNormal ||
           list.findHandler(kXoHandlerKindAfter, message, handler) == kXoExecStatusNormal;
}

// A handler list of the wrapped text; null when it does not parse.
XoHandlerList* ParseWrapped(XoObject* object, const char* wrapper, XoStringRef text, bool quiet) {
    // The text takes the place of %@ in the wrapper, and a null text counts as empty. The caller
    // owns the returned list and must delete it.
    XoAutoRef<XoString> script;
    if (!XoStringFormat(script.out(), wrapper, text != nullptr ? text : kXoEmptyString)) return nullptr;
    XoHandlerList* list = new (std::nothrow) XoHandlerList();
    if (list == nullptr) return nullptr;
    bool parsed;
    if (quiet) {
        // The guard's scope ends with this block, so errors are locked for this one parse only.
        XoErrorLockGuard lock;
        parsed = list->parseString(object, script.get());
    } else {
        parsed = list->parseString(object, script.get());
    }
    if (!parsed) {
        delete list;
        return nullptr;
    }
    return list;
}

} // namespace

// Parses on demand. A failure is remembered in m_script_flags, so later unforced calls return
// false at once instead of parsing the same bad text again; force tries anew.
bool XoObject::parseScript(bool report, bool force) {
    if (!force && (m_script_flags & kXoScriptFlagParseFailed) != 0) return false;
    // An object without a parent is treated like one with an empty script: it succeeds and has no
    // summary flags. The list is kept while m_script_depth shows that a script is still running.
    if (XoStringIsEmpty(m_script) || getParent() == nullptr) {
        m_script_flags = 0;
        if (m_script_depth == 0) freeHandlerList();
        return true;
    }
    // The text is not compared with what was parsed, so after a change of script an existing list
    // is replaced only by a forced call.
    if (!force && m_handlers != nullptr) return true;
    // A list whose handlers run stays until they return; the script is parsed again later.
    if (m_handlers != nullptr && m_script_depth > 0) return true;
    // The pending idle message belongs to the old script; it is scheduled again below only if the
    // new one handles idle.
    if (Xoscreen != nullptr) Xoscreen->cancelMessages(this, XoNAME("idle"));
    m_script_flags = 0;
    if (m_handlers == nullptr) m_handlers = new (std::nothrow) XoHandlerList();
    if (m_handlers == nullptr || !m_handlers->parseString(this, m_script)) {
        m_script_flags |= kXoScriptFlagParseFailed;
        if (report && getParent() != nullptr) {
            XoAutoRef<XoString> id;
            // The object's long id joins the parse errors before they are copied, so that the
            // message's text tells which object failed.
            if (getNameProperty(kXoObjectNameLongId, 0, id.out()))
                Xoparseerrors.addValue(kXoParseErrorCountLimit, 0, 0, id.get());
            XoAutoRef<XoString> text;
            if (Xoparseerrors.copyText(text.out()))
                sendMessageWithValue(XoNAME("scriptParsingError"), text.get());
            Xoparseerrors.clear();
        }
        freeHandlerList();
        return false;
    }
    for (const SummaryRow& row : kSummaryRows)
        if (ListHandles(*m_handlers, XoNAME(row.message))) m_script_flags |= row.bit;
    // Only an open object gets idle messages.
    if ((m_script_flags & kXoScriptFlagIdle) != 0 && m_open_count > 0 && Xoscreen != nullptr)
        Xoscreen->delayMessage(this, XoNAME("idle"), Xoidlerate);
    return true;
}

// Searches the object's own script, then its behavior, then that object's behavior, and so on,
// parsing each script when it is reached.
bool XoObject::hasHandler(XoNameRef message) {
    for (XoObject* object = this; object != nullptr;) {
        object->parseScript(false, false);
        if (object->getHandlerList() != nullptr && ListHandles(*object->getHandlerList(), message))
            return true;
        XoParentScriptUse* use = object->getBehaviorUse();
        object = use != nullptr ? use->getParentObject() : nullptr;
        // Behaviors that lead back to the start end the search: with A using B and B using A, each
        // is looked at once.
        if (object == this) break;
    }
    return false;
}

// Looks in this object's own script only, not in its behaviors, and unlike hasHandler does not
// turn private handlers away.
XoScriptHandler* XoObject::findHandler(uint32_t kind, XoNameRef name) {
    parseScript(false, false);
    XoScriptHandler* handler = nullptr;
    if (m_handlers == nullptr || m_handlers->findHandler(kind, name, handler) != kXoExecStatusNormal)
        return nullptr;
    return handler;
}

// Runs the text as the body of a temporary handler: "beep" becomes "on message", "beep", "end
// message" on three lines. Text that does not parse gives false before the target or the execution
// errors are touched.
bool XoObject::doMessage(XoStringRef text, XoParameter* parameters, bool clear_errors) {
    XoHandlerList* list = ParseWrapped(this, "on message\n%@\nend message\n", text, true);
    if (list == nullptr) return false;
    XoScriptHandler* handler = nullptr;
    uint32_t status = kXoExecStatusError;
    if (list->findHandler(kXoHandlerKindCommand, XoNAME("message"), handler) == kXoExecStatusNormal) {
        XoObjectPartRef saved_target = Xotarget;
        Xotarget.assign(this, 0);
        bool saved_lock = Xolockerrordialogs;
        Xolockerrordialogs = true;
        XoExecContext context(this, list, handler);
        status = handler->execute(context, parameters);
        Xolockerrordialogs = saved_lock;
        Xotarget = std::move(saved_target);
    }
    // The execution context points to this list, so the list goes only after the block holding the
    // context has ended.
    delete list;
    if (status == kXoExecStatusNormal) return true;
    if (clear_errors) Xoexecerrors.clear();
    return false;
}

// Evaluates by running a handler that returns the expression: "2+3" becomes "return 2+3" inside
// "on eval", and the value is then fetched from the result. It runs in the caller's context, where
// doMessage makes its own.
void XoObject::evalExpression(XoExecContext& context, XoStringRef expression, XoValueRef& r_value) {
    auto fail = [&]() {
        XoStringRef text = nullptr;
        // If even this text cannot be created, r_value stays as it was, and the error status alone
        // tells the caller.
        if (XoStringCreateWithCString("Error parsing expression\n", text)) r_value = text;
        context.status = kXoExecStatusError;
    };
    XoHandlerList* list = ParseWrapped(this, "on eval\nreturn %@\nend eval\n", expression, false);
    XoScriptHandler* handler = nullptr;
    if (list == nullptr ||
        list->findHandler(kXoHandlerKindCommand, XoNAME("eval"), handler) != kXoExecStatusNormal) {
        // The list may be null here, which delete accepts.
        delete list;
        fail();
        return;
    }
    XoObjectPartRef saved_target = Xotarget;
    Xotarget.assign(this, 0);
    // The caller's list and handler are put back before the temporary list is deleted; otherwise
    // the context would keep pointers to freed memory.
    XoHandlerList* saved_list = context.handlerList;
    XoScriptHandler* saved_handler = context.handler;
    context.handlerList = list;
    context.handler = handler;
    bool saved_lock = Xolockerrordialogs;
    Xolockerrordialogs = true;
    // The expression may delete this object while it runs, so the depth is lowered only if the
    // handle is still valid. Until then the raised depth makes a forced parseScript keep the
    // present handler list.
    XoObjectHandle self(this);
    m_script_depth++;
    uint32_t status = handler->execute(context, nullptr);
    if (self.isValid()) m_script_depth--;
    Xolockerrordialogs = saved_lock;
    context.handlerList = saved_list;
    context.handler = saved_handler;
    Xotarget = std::move(saved_target);
    delete list;
    if (status == kXoExecStatusNormal) {
        // The extra reference taken here passes to the caller with r_value.
        r_value = XoValueRetain(XoResultFetchValue());
        return;
    }
    fail();
}
