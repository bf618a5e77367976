// The debugger hooks: the messages to the script debugger, the wait of a held engine, the debug
// context stack and the breakpoint and watched-variable lists.
#include "script/interpreter/debugger.h"
#include "objects/deletion_pool.h"

#include "exec/control_flow.h"
#include "exec/global_properties.h"
#include "exec/library_engine.h"
#include "exec/library_interface_query.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"

#include <initializer_list>
#include <new>

// Turns events of the running script into messages to the script's own object and keeps the two
// lists that decide when some of them go out. A trace hook passes through XoDebuggerSendTrace,
// which builds the parameters, to XoDebuggerSendMessage, which sends, waits while the engine is
// held and puts "the result" back. The debugger answers through globals: the property accessors
// write Xotracereturn, Xotraceabort and Xotraceuntil, which the wait and later hooks read. The
// lists are raw arrays whose counts must match their constructed entries, so setting a list clears
// the old one first.
bool Xotracing = false;
uint16_t Xobreakpointcount = 0;
uint16_t Xowatchcount = 0;
uint32_t Xotraceuntil = kXoTraceUntilNone;
bool Xotracereturn = true;
bool Xotraceabort = false;
XoObjectHandle Xotracestack;
XoObjectHandle Xotracedobject;
// Borrowed pointers: a hook pushes its caller's context for the length of a send and pops it
// before it returns, so a slot does not outlive the call it describes.
XoExecContext* Xoexeccontexts[kXoDebugStackLimit] = {};
uint16_t Xoexeccontextdepth = 0;
uint16_t Xodebugcontext = kXoDebugContextNone;
XoDebuggerWaitFunction XoDebuggerWait = nullptr;

namespace {

XoObject* FetchFromProxy(XoObjectProxy* proxy) {
    return proxy->get();
}

void AssignHandle(XoObjectHandle& x_handle, XoObject* object) {
    x_handle.assign(object);
}

// Object references are resolved with errors locked: a reference that names nothing is skipped,
// not reported.
bool ResolveReference(XoExecContext& context, XoStringRef text, XoObject*& r_object) {
    XoErrorLockGuard lock;
    // The status is put back whatever the resolve did to it, so a reference that names nothing
    // does not mark the running statement as failed.
    uint32_t saved_status = context.status;
    XoObjectPtr found{nullptr, 0};
    bool resolved = XoObjectResolveFromText(context, text, found) && found.object != nullptr;
    context.status = saved_status;
    if (!resolved) return false;
    r_object = found.object;
    return true;
}

// Entries live in reallocated raw memory, so no constructor or destructor runs for them. The
// setter constructs the handle in place, and the clearing code must empty it and release the
// condition by hand. An entry whose object is empty or gone still counts but matches no statement.
struct Breakpoint {
    XoObjectHandle object;
    uint32_t line;
    XoStringRef condition; // empty string when none
};

// Raw memory as for breakpoints. Handler, variable and condition are each one owned reference,
// given back in XoDebuggerClearWatchedVariables.
struct WatchedVariable {
    XoObjectHandle object; // empty for a watch on a global
    XoNameRef handler;     // null when none
    XoNameRef variable;
    XoStringRef condition; // empty string when none
};

Breakpoint* s_breakpoints = nullptr;
WatchedVariable* s_watches = nullptr;
// True while a "traceError" message is out, so that an error inside the debugger's own handler
// does not start another report.
bool s_in_error_hook = false;

// Makes room for one more entry; the new slot is uninitialised and raising the count is left to
// the caller. On failure x_entries and the count are unchanged, so the list stays usable.
template <typename Entry> bool Grow(Entry*& x_entries, uint16_t count) {
    // With 65535 entries one more would wrap the 16-bit count to 0, so the list is refused further
    // growth as if memory had run out.
    if (count == UINT16_MAX) return XoErrorThrowOutOfMemory();
    Entry* grown = nullptr;
    if (!XoMemoryReallocateTyped(x_entries, static_cast<size_t>(count) + 1, grown)) return false;
    x_entries = grown;
    return true;
}

void EmptyBreakpoint(Breakpoint& x_entry) {
    XoDebuggerObjects.assign(x_entry.object, nullptr);
    x_entry.line = 0;
    XoValueRelease(x_entry.condition);
    x_entry.condition = XoValueRetainAs(kXoEmptyString);
}

// The null test matters: without it an entry whose object is gone would match a context that has
// no object either.
bool IsRunningObject(XoExecContext& context, const XoObjectHandle& handle) {
    XoObject* object = XoDebuggerHandleGet(handle);
    return object != nullptr && object == context.object;
}

// The empty name stands in when no handler is running, so callers can compare it or send it
// without a null test.
XoNameRef HandlerName(XoExecContext& context) {
    return context.handler != nullptr ? context.handler->getName() : kXoEmptyName;
}

// Appends a parameter holding the value; false when memory ran out.
bool AppendParameter(XoParameter**& x_tail, XoValueRef value) {
    XoParameter* parameter = new (std::nothrow) XoParameter();
    if (parameter == nullptr) return XoErrorThrowOutOfMemory();
    parameter->setValue(value);
    *x_tail = parameter;
    // The tail is the address of the pointer to fill next: at first the caller's list head,
    // afterwards the last parameter's link. Appending therefore needs no walk and no special case
    // for an empty list.
    x_tail = &parameter->next;
    return true;
}

bool AppendNumber(XoParameter**& x_tail, uint32_t number) {
    XoAutoRef<XoNumber> value;
    return XoNumberCreateWithUnsignedInteger(number, value.out()) && AppendParameter(x_tail, value.get());
}

// Splits the text at the first comma from `from` on: the part before it and the rest. Without a
// comma the whole rest is the first part and the answer is false.
bool SplitAtComma(XoStringRef text, uint32_t from, uint32_t end, bool honour_quotes, uint32_t& r_comma) {
    bool quoted = false;
    for (uint32_t i = from; i < end; i++) {
        XoUnichar c = XoStringGetCharAtIndex(text, i);
        // A quote mark toggles the state, so in "a,b",12 the comma at index 2 is passed over and
        // the one at index 5 is the answer.
        if (honour_quotes && c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            r_comma = i;
            return true;
        }
    }
    // The end is handed back even without a comma, so a caller can cut the last field with the
    // same Substring call as the others.
    r_comma = end;
    return false;
}

// A `to` at or below `from` gives an empty part; the plain difference would wrap to a huge
// unsigned length.
bool Substring(XoStringRef text, uint32_t from, uint32_t to, XoStringRef& r_part) {
    return XoStringCopySubstring(text, XoRange{from, to > from ? to - from : 0}, r_part);
}

// Calls `line_action(start, end)` for each line of the text; stops at the first false.
template <typename Action> bool ForEachLine(XoStringRef text, Action line_action) {
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    while (start < length) {
        uint32_t end = start;
        while (end < length && XoStringGetCharAtIndex(text, end) != '\n')
            end++;
        // An empty line calls nothing: "a\n\nb" gives the calls (0, 1) and (3, 4). A line end at
        // the very end of the text adds no further line.
        if (end > start && !line_action(start, end)) return false;
        start = end + 1;
    }
    return true;
}

bool AppendLine(XoStringRef x_text, std::initializer_list<XoStringRef> fields) {
    // The line end goes before a new line rather than after the old one, so the finished text has
    // no trailing line end.
    if (!XoStringIsEmpty(x_text) && !XoStringAppendNativeChar(x_text, '\n')) return false;
    bool first = true;
    for (XoStringRef field : fields) {
        if (!first && !XoStringAppendNativeChar(x_text, ',')) return false;
        first = false;
        // A null field adds no text, but its comma is already written, so the fields after it keep
        // their positions.
        if (field != nullptr && !XoStringAppend(x_text, field)) return false;
    }
    return true;
}

bool LongIdOf(XoObject* object, XoStringRef& r_id) {
    return object != nullptr && object->getNamePropertyOfWhole(kXoObjectNameLongId, r_id);
}

// Only the word "true", in any case, counts. A value that does not convert to text answers false
// like any other.
bool IsTrueText(XoExecContext& context, XoValueRef value) {
    XoAutoRef<XoString> text;
    return context.convertToString(value, text.out()) &&
           XoStringIsEqualTo(text.get(), kXoTrueString, kXoStringOptionsCaseless);
}

} // namespace

XoDebuggerObjectServices XoDebuggerObjects = {FetchFromProxy, AssignHandle, ResolveReference};

XoObject* XoDebuggerHandleGet(const XoObjectHandle& handle) {
    return handle.getProxy() != nullptr ? XoDebuggerObjects.fetch(handle.getProxy()) : nullptr;
}

// Failures are offered to the debugger while it is active and no "try" is running.
bool XoDebuggerCanBreakOnError() {
    return XoDebuggerIsActive() && Xotrydepth == 0;
}

// Sending.

uint32_t XoDebuggerSendMessage(XoExecContext& context, XoNameRef message, XoParameter* parameters) {
    if (context.object == nullptr) return kXoExecStatusNotHandled;
    bool saved_exit_all = Xoexitall;
    // Tracing goes off before the send, so statements of the debugger's handlers do not send
    // "trace" in turn. It comes back on below only after a handled message, when a trace stack is
    // set and no abort was asked for.
    Xotracing = false;
    // Whatever the debugger's handlers leave as their result does not disturb the script's.
    XoAutoRef<XoValueHeader> saved_result(XoValueRetain(XoResultFetchValue()));
    uint32_t saved_result_mode = Xoresultmode;
    context.clearResult();
    // Both answers are reset before the send because a handler may already set them while it runs;
    // a reset after the send would lose that reply and leave the engine held.
    Xotracereturn = false;
    Xotraceabort = false;

    uint32_t status = context.object->sendMessage(message, parameters);
    bool aborted = false;
    if (status == kXoExecStatusNormal) {
        // Held until the debugger lets the engine go on; without a display nothing could.
        while (!Xotracereturn && XoDebuggerWait != nullptr)
            XoDebuggerWait(10.0);
        // Only an empty handle, or one whose object is gone, is filled. An object already recorded
        // stays even when another one handles the message.
        if (XoDebuggerHandleGet(Xotracedobject) == nullptr)
            XoDebuggerObjects.assign(Xotracedobject, context.object);
        // An abort takes precedence over going on with the trace. The request is used up here, so
        // it stops this script and not the next one.
        if (Xotraceabort) {
            Xotraceabort = false;
            aborted = true;
        } else if (XoDebuggerHandleGet(Xotracestack) != nullptr) {
            Xotracing = true;
        }
    }
    context.setResult(saved_result.get());
    // setResult makes the mode plain, so the saved mode has to go back after it.
    Xoresultmode = saved_result_mode;
    // An exit-all raised by the debugger's own handlers is dropped here; what stops the script is
    // an abort, or a request that was already standing before the send.
    Xoexitall = aborted || saved_exit_all;
    return status;
}

// Sends handler name, line and column, then at most one more parameter: the collected error text
// when there is an error code, otherwise the given text if it is not empty. If a step of the
// building fails, nothing is sent and the answer is the error status. The parameters are freed
// here on every path.
uint32_t XoDebuggerSendTrace(XoExecContext& context, const char* message, uint16_t line, uint16_t column,
                             uint16_t error_code, XoStringRef text) {
    bool pushed = XoDebuggerPushContext(context);
    // The position stays in the context after the call; "updateVariable" and "msgchanged" later
    // take their line number from it.
    context.line = line;
    context.column = column;
    uint32_t status = kXoExecStatusError;
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    XoNameRef name = XoNAME(message);
    bool built = name != nullptr && AppendParameter(tail, HandlerName(context)) && AppendNumber(tail, line) &&
                 AppendNumber(tail, column);
    if (built && error_code != 0) {
        // The code goes into the shared error list first, followed by the object's long id when it
        // has one, so that the text copied below holds both along with what earlier steps
        // recorded.
        Xoexecerrors.addAt(error_code, line, column);
        XoAutoRef<XoString> id;
        if (LongIdOf(context.object, id.out()))
            Xoexecerrors.addValue(kXoExecErrorDebuggerObject, line, column, id.get());
        else
            Xoexecerrors.addAt(kXoExecErrorDebuggerObject, line, column);
        XoAutoRef<XoString> errors;
        built = Xoexecerrors.copyText(errors.out()) && AppendParameter(tail, errors.get());
    } else if (built && text != nullptr && !XoStringIsEmpty(text)) {
        built = AppendParameter(tail, text);
    }
    if (built) {
        // hold and unhold must stay paired around the send, so no return may be put between them.
        XoDeletedObjectPool::hold();
        status = XoDebuggerSendMessage(context, name, parameters);
        XoDeletedObjectPool::unhold();
    }
    XoParameterListDelete(parameters);
    // The errors were handed over as text. The list is emptied so that a retry starts clean; a
    // caller that does not retry records its error again.
    if (error_code != 0) Xoexecerrors.clear();
    // At depth 100 the push is refused, and popping regardless would remove the context of an
    // outer call.
    if (pushed) XoDebuggerPopContext();
    return status;
}

// The hooks.

void XoDebuggerTrace(XoExecContext& context, uint16_t line, uint16_t column) {
    // Statements of a handler named "message" send neither "trace" nor "traceBreak", since this
    // return comes before both checks.
    if (XoStringIsEqualToCString(XoNameGetString(HandlerName(context)), "message", kXoStringOptionsCaseless))
        return;
    // With Xotraceuntil at 3, a statement at depth 5 sends no "trace" and falls through to the
    // breakpoints, while one at depth 3 is traced. The limit is then lifted, so tracing goes on
    // statement by statement.
    if (Xotracing && (Xotraceuntil == kXoTraceUntilNone || Xotraceuntil == Xoexeccontextdepth)) {
        Xotraceuntil = kXoTraceUntilNone;
        XoDebuggerSendTrace(context, "trace", line, column, 0, kXoEmptyString);
        // A traced statement is not checked against the breakpoints as well, so it is reported
        // once.
        return;
    }
    // A breakpoint's condition is handed to the debugger, not evaluated here. The list may
    // change while a message runs, so it is read afresh at each entry.
    for (uint16_t i = 0; i < Xobreakpointcount; i++) {
        if (s_breakpoints[i].line != line || !IsRunningObject(context, s_breakpoints[i].object)) continue;
        // The debugger's handler may set a new list and so release this entry's string; the extra
        // reference keeps it alive until the send is over.
        XoAutoRef<XoString> condition(XoValueRetainAs(s_breakpoints[i].condition));
        XoDebuggerSendTrace(context, "traceBreak", line, column, 0, condition.get());
    }
}

void XoDebuggerBreak(XoExecContext& context, uint16_t line, uint16_t column) {
    XoDebuggerSendTrace(context, "traceBreak", line, column, 0, kXoEmptyString);
}

bool XoDebuggerReportError(XoExecContext& context, uint16_t line, uint16_t column, uint16_t code) {
    // False tells the retry loops of the execution context to fail in the ordinary way.
    if (s_in_error_hook) return false;
    s_in_error_hook = true;
    uint32_t status = XoDebuggerSendTrace(context, "traceError", line, column, code, nullptr);
    s_in_error_hook = false;
    Xoerrorlock++;
    // True means that the message was handled, and the caller then evaluates the failing
    // expression once more.
    return status == kXoExecStatusNormal;
}

void XoDebuggerDone(XoExecContext& context) {
    XoNameRef name = XoNAME("traceDone");
    if (name != nullptr) XoDebuggerSendMessage(context, name, nullptr);
}

// Sends line, variable name and value in that order, with the empty string for a null value. The
// context is pushed only after the parameters are built, so running out of memory just drops the
// message.
void XoDebuggerUpdateVariable(XoExecContext& context, XoValueRef value, XoNameRef name) {
    XoNameRef message = XoNAME("updateVariable");
    XoParameter* parameters = nullptr;
    XoParameter** tail = &parameters;
    if (message != nullptr && AppendNumber(tail, context.line) && AppendParameter(tail, name) &&
        AppendParameter(tail, value != nullptr ? value : kXoEmptyString)) {
        bool pushed = XoDebuggerPushContext(context);
        XoDebuggerSendMessage(context, message, parameters);
        if (pushed) XoDebuggerPopContext();
    }
    XoParameterListDelete(parameters);
}

void XoDebuggerUpdateVariableText(XoExecContext& context, XoValueRef value, XoValueRef name) {
    XoAutoRef<XoName> variable;
    if (!context.convertToName(name, variable.out())) return;
    XoDebuggerUpdateVariable(context, value, variable.get());
}

// The object is offered "msgchanged" with the handler name and line, not the text. With no object,
// or when the parameters cannot be built, the status stays "not handled" and the text goes to the
// message box.
void XoDebuggerSetMessage(XoExecContext& context, XoStringRef text) {
    // Without a default stack in this build the only target is the context's object.
    uint32_t status = kXoExecStatusNotHandled;
    XoNameRef message = XoNAME("msgchanged");
    if (context.object != nullptr && message != nullptr) {
        XoParameter* parameters = nullptr;
        XoParameter** tail = &parameters;
        if (AppendParameter(tail, HandlerName(context)) && AppendNumber(tail, context.line)) {
            // Showing text must not disturb the running script's result, which the message
            // would otherwise empty.
            XoAutoRef<XoValueHeader> saved_result(XoValueRetain(XoResultFetchValue()));
            uint32_t saved_mode = Xoresultmode;
            bool pushed = XoDebuggerPushContext(context);
            // Sent as the script command sends, so that the running handler's result stays.
            status = context.object->sendMessage(message, parameters, true, true, false);
            if (pushed) XoDebuggerPopContext();
            XoResultStoreValue(saved_result.get());
            Xoresultmode = saved_mode;
        }
        XoParameterListDelete(parameters);
    }
    // Any other status, an error included, counts as the object having dealt with the message, and
    // the box is not shown.
    if (status != kXoExecStatusPass && status != kXoExecStatusNotHandled) return;
    if (XoMessageBoxShow != nullptr) XoMessageBoxShow(text);
}

void XoDebuggerCheckWatchedVariables(XoExecContext& context, XoVariable& variable) {
    for (uint16_t i = 0; i < Xowatchcount; i++) {
        const WatchedVariable& entry = s_watches[i];
        XoObject* object = XoDebuggerHandleGet(entry.object);
        // An entry tied to a living object applies only while that object's script runs.
        if (object != nullptr && object != context.object) continue;
        bool names_scope = object != nullptr || entry.handler != nullptr;
        if (entry.handler != nullptr && !XoNameIsEqualToCaseless(entry.handler, HandlerName(context)))
            continue;
        if (!XoNameIsEqualToCaseless(entry.variable, variable.name)) continue;
        // An entry with neither object nor handler watches globals alone: a handler's local
        // variable x does not set off a global watch on x.
        if (!names_scope && !variable.global) continue;
        if (!XoStringIsEmpty(entry.condition)) {
            // The condition is the debugger's: its failure neither fails the script's statement
            // nor lands in the script's error list.
            XoAutoRef<XoString> condition(XoValueRetainAs(entry.condition));
            uint32_t saved_status = context.status;
            XoAutoRef<XoValueHeader> result;
            bool holds;
            {
                XoErrorLockGuard lock;
                holds =
                    context.evaluateText(condition.get(), result.out()) && IsTrueText(context, result.get());
            }
            context.status = saved_status;
            // A condition that is false or fails ends the search. With two entries that match x,
            // the second is not tried when the first one's condition does not hold.
            if (!holds) return;
        }
        // The message runs script that may do away with the variable, so its name is held through
        // the send.
        XoAutoRef<XoName> name(XoValueRetainAs(variable.name));
        XoDebuggerUpdateVariable(context, variable.getValue(), name.get());
        return;
    }
}

// Breakpoints.

void XoDebuggerClearBreakpoints(XoObject* object) {
    if (object != nullptr) {
        for (uint16_t i = 0; i < Xobreakpointcount; i++) {
            XoObject* held = XoDebuggerHandleGet(s_breakpoints[i].object);
            if (held == nullptr || held == object) EmptyBreakpoint(s_breakpoints[i]);
        }
        return;
    }
    for (uint16_t i = 0; i < Xobreakpointcount; i++) {
        // Freeing the array runs no destructors, so each handle must be emptied first or what it
        // holds would be lost.
        XoDebuggerObjects.assign(s_breakpoints[i].object, nullptr);
        XoValueRelease(s_breakpoints[i].condition);
    }
    XoMemoryDeallocate(s_breakpoints);
    s_breakpoints = nullptr;
    Xobreakpointcount = 0;
}

// Replaces the whole list. An unusable line is skipped by answering true, which lets the walk go
// on; false is kept for failures and ends it.
bool XoDebuggerSetBreakpoints(XoExecContext& context, XoStringRef text) {
    XoDebuggerClearBreakpoints(nullptr);
    return ForEachLine(text, [&](uint32_t start, uint32_t end) {
        uint32_t comma = 0;
        if (!SplitAtComma(text, start, end, true, comma)) return true;
        uint32_t second = 0;
        bool has_condition = SplitAtComma(text, comma + 1, end, false, second);
        XoAutoRef<XoString> reference, number, condition;
        if (!Substring(text, start, comma, reference.out()) ||
            !Substring(text, comma + 1, second, number.out()))
            return false;
        if (!has_condition)
            condition.reset(XoValueRetainAs(kXoEmptyString));
        else if (!Substring(text, second + 1, end, condition.out()))
            return false;
        int32_t line = 0;
        XoObject* object = nullptr;
        // Zero and negative lines are turned away here, which the unsigned cast below relies on.
        if (!XoStringToInteger(number.get(), line) || line <= 0) return true;
        if (!XoDebuggerObjects.resolve(context, reference.get(), object)) return true;
        // The steps that can fail come before the count is raised, so a failure leaves no
        // half-filled entry for a later clear to release.
        if (!Grow(s_breakpoints, Xobreakpointcount)) return false;
        Breakpoint& entry = s_breakpoints[Xobreakpointcount++];
        new (&entry.object) XoObjectHandle(); // the array is raw memory
        XoDebuggerObjects.assign(entry.object, object);
        entry.line = static_cast<uint32_t>(line);
        entry.condition = condition.take();
        return true;
    });
}

bool XoDebuggerGetBreakpoints(XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    for (uint16_t i = 0; i < Xobreakpointcount; i++) {
        const Breakpoint& entry = s_breakpoints[i];
        XoObject* object = XoDebuggerHandleGet(entry.object);
        // Blanked entries and those of deleted objects are left out, so the text can have fewer
        // lines than Xobreakpointcount.
        if (object == nullptr) continue;
        XoAutoRef<XoString> id, line;
        if (!LongIdOf(object, id.out()) ||
            !XoStringFormat(line.out(), "%d", static_cast<int32_t>(entry.line)))
            return false;
        bool appended = XoStringIsEmpty(entry.condition)
                            ? AppendLine(text.get(), {id.get(), line.get()})
                            : AppendLine(text.get(), {id.get(), line.get(), entry.condition});
        if (!appended) return false;
    }
    // The caller's string is set only once the whole text is built; on failure it is untouched.
    r_text = text.take();
    return true;
}

// Watched variables.

void XoDebuggerClearWatchedVariables() {
    for (uint16_t i = 0; i < Xowatchcount; i++) {
        XoDebuggerObjects.assign(s_watches[i].object, nullptr);
        XoValueRelease(s_watches[i].handler);
        XoValueRelease(s_watches[i].variable);
        XoValueRelease(s_watches[i].condition);
    }
    XoMemoryDeallocate(s_watches);
    s_watches = nullptr;
    Xowatchcount = 0;
}

bool XoDebuggerSetWatchedVariables(XoExecContext& context, XoStringRef text) {
    XoDebuggerClearWatchedVariables();
    return ForEachLine(text, [&](uint32_t start, uint32_t end) {
        // Object reference, handler name, variable name, condition: each field ends at the next
        // comma, the last takes the rest.
        XoAutoRef<XoString> fields[4];
        uint32_t from = start;
        for (uint32_t field = 0; field < 4; field++) {
            uint32_t comma = end;
            if (field < 3) SplitAtComma(text, from, end, false, comma);
            if (!Substring(text, from, comma, fields[field].out())) return false;
            // Without a further comma `from` stays at the end, so the fields missing from a short
            // line come out empty. The line ,,x,a,b gives two empty fields, x, and the condition
            // a,b.
            from = comma < end ? comma + 1 : end;
        }
        XoObject* object = nullptr;
        bool global_watch = XoStringIsEmpty(fields[0].get()) && XoStringIsEmpty(fields[1].get());
        // A line with neither object nor handler is a global watch and its object stays null. Any
        // other line needs a reference that resolves and is skipped without one.
        if (!global_watch && !XoDebuggerObjects.resolve(context, fields[0].get(), object)) return true;
        XoAutoRef<XoName> handler, variable;
        // An empty field leaves the handler null, which makes the entry match in whatever handler
        // of the object is running.
        if (!XoStringIsEmpty(fields[1].get()) && !XoNameCreate(fields[1].get(), handler.out())) return false;
        if (!XoNameCreate(fields[2].get(), variable.out())) return false;
        if (!Grow(s_watches, Xowatchcount)) return false;
        WatchedVariable& entry = s_watches[Xowatchcount++];
        new (&entry.object) XoObjectHandle(); // the array is raw memory
        XoDebuggerObjects.assign(entry.object, object);
        entry.handler = handler.take();
        entry.variable = variable.take();
        entry.condition = fields[3].take();
        return true;
    });
}

bool XoDebuggerGetWatchedVariables(XoStringRef& r_text) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return false;
    for (uint16_t i = 0; i < Xowatchcount; i++) {
        const WatchedVariable& entry = s_watches[i];
        XoAutoRef<XoString> id;
        XoObject* object = XoDebuggerHandleGet(entry.object);
        // An entry without a reachable object is still written, with its first field empty: a
        // global watch on x reads ,,x, and is parsed back into the same watch.
        if (object == nullptr || !LongIdOf(object, id.out())) id.reset(XoValueRetainAs(kXoEmptyString));
        XoStringRef handler = entry.handler != nullptr ? XoNameGetString(entry.handler) : kXoEmptyString;
        if (!AppendLine(text.get(), {id.get(), handler, XoNameGetString(entry.variable), entry.condition}))
            return false;
    }
    r_text = text.take();
    return true;
}

// The clears leave null arrays and zero counts behind, so a second call finds nothing to release.
void XoDebuggerFinalize() {
    XoDebuggerClearBreakpoints(nullptr);
    XoDebuggerClearWatchedVariables();
    XoDebuggerObjects.assign(Xotracestack, nullptr);
    XoDebuggerObjects.assign(Xotracedobject, nullptr);
}

// The global properties.

namespace {

// "traceuntil" holds a 16-bit unsigned depth, 65535 for none.
bool ParseDepth(XoExecContext& context, XoStringRef text, void* r_storage) {
    int32_t value = 0;
    // Text that is not a whole number, -1 and 65536 all raise the range error and leave the
    // storage as it was.
    if (!XoStringToInteger(text, value) || value < 0 || value > 0xFFFF) {
        context.raiseError(kXoExecErrorPropertyRange, text);
        return false;
    }
    *static_cast<uint32_t*>(r_storage) = static_cast<uint32_t>(value);
    return true;
}

bool FormatDepth(XoExecContext& context, const void* storage, XoStringRef& r_text) {
    if (XoStringFormat(r_text, "%u", *static_cast<const uint32_t*>(storage))) return true;
    context.status = kXoExecStatusError;
    return false;
}

// The depth is a plain number in the caller's storage, so there is nothing to give back.
void FreeDepth(XoExecContext&, void*) {}

} // namespace

const XoPropertyCustomType kXoTraceDepthType = {"Engine.TraceDepth", sizeof(uint32_t), ParseDepth,
                                                FormatDepth, FreeDepth};

void XoEngineGetTraceUntil(XoExecContext&, XoNameRef, void* r_value) {
    *static_cast<uint32_t*>(r_value) = Xotraceuntil;
}
void XoEngineSetTraceUntil(XoExecContext&, XoNameRef, const void* value) {
    Xotraceuntil = *static_cast<const uint32_t*>(value);
}
void XoEngineGetTraceReturn(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xotracereturn;
}
// Setting true is what ends the wait in XoDebuggerSendMessage.
void XoEngineSetTraceReturn(XoExecContext&, XoNameRef, bool value) {
    Xotracereturn = value;
}
void XoEngineGetTraceAbort(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xotraceabort;
}
// The request is read once the wait has ended; the wait itself tests Xotracereturn alone.
void XoEngineSetTraceAbort(XoExecContext&, XoNameRef, bool value) {
    Xotraceabort = value;
}

void XoEngineGetBreakpoints(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    if (!XoDebuggerGetBreakpoints(r_value)) context.status = kXoExecStatusError;
}
void XoEngineSetBreakpoints(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (!XoDebuggerSetBreakpoints(context, value)) context.status = kXoExecStatusError;
}
void XoEngineGetWatchedVariables(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    if (!XoDebuggerGetWatchedVariables(r_value)) context.status = kXoExecStatusError;
}
void XoEngineSetWatchedVariables(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (!XoDebuggerSetWatchedVariables(context, value)) context.status = kXoExecStatusError;
}
