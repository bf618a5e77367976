// The hooks through which running script talks to a debugger written in the script language.
// The engine has no debugger window of its own: at each statement, at each execution error and
// when a watched variable changes it sends the running object a message ("trace",
// "traceBreak", "traceError", "traceDone", "updateVariable", "msgchanged") and, while such a
// message is handled, may wait until the debugger lets it continue ("tracereturn") or stop
// ("traceabort"). The breakpoint and watched-variable lists live here too, read and written as
// text by the global properties "breakpoints" and "watchedvariables".
//
// Objects are reached through the object services. Without an object there is nobody to tell,
// so a hook does nothing; while the object model is not built an object's send fails and the
// hook ends with that status and nothing more.
#pragma once

#include "foundation/values/value.h"
#include "objects/object.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

class XoVariable;
struct XoPropertyCustomType;

enum : uint16_t {
    kXoDebugStackLimit = 100,
    kXoDebugContextNone = 0xFFFF,
};
inline constexpr uint32_t kXoTraceUntilNone = 0xFFFF;

// Trace mode, and the properties that steer it.
extern bool Xotracing;
extern uint32_t Xotraceuntil;         // the debug-stack depth at which tracing resumes
extern bool Xotracereturn;            // set by the debugger to let a held engine go on
extern bool Xotraceabort;             // set by the debugger to stop the running script
extern XoObjectHandle Xotracestack;   // the stack whose handlers are traced
extern XoObjectHandle Xotracedobject; // the object that last handled a trace message

// The debug context stack: the contexts of the calls in progress that the hooks report about.
extern XoExecContext* Xoexeccontexts[kXoDebugStackLimit];
extern uint16_t Xoexeccontextdepth;
// The entry that counts as the debugger's current context (kXoDebugContextNone when none).
extern uint16_t Xodebugcontext;

// The object-model operations the hooks need, replaceable so that the lists can be exercised
// before the object model exists. The defaults go through the object services; none of them is
// called for an empty handle.
struct XoDebuggerObjectServices {
    // The object the handle's proxy refers to, or null once it is gone.
    XoObject* (*fetch)(XoObjectProxy* proxy);
    // Points the handle at the object (null empties it), dropping what it held.
    void (*assign)(XoObjectHandle& x_handle, XoObject* object);
    // The object a reference text names in the context; false (nothing raised) when none.
    bool (*resolve)(XoExecContext& context, XoStringRef text, XoObject*& r_object);
};
extern XoDebuggerObjectServices XoDebuggerObjects;

// The display's wait: up to `seconds`, handling any event and dispatching. Null while there is
// no display; a held engine then does not wait, since nothing could let it go on.
using XoDebuggerWaitFunction = void (*)(double seconds);
extern XoDebuggerWaitFunction XoDebuggerWait;

// The object a handle refers to; null for an empty handle or a deleted object.
XoObject* XoDebuggerHandleGet(const XoObjectHandle& handle);

// The counts of breakpoints and watched variables (kept by the debugger's lists).
extern uint16_t Xobreakpointcount;
extern uint16_t Xowatchcount;

// Whether the debugger is active: trace mode on or at least one breakpoint set. Inline, as are
// the counts and the context stack: every statement and call asks.
inline bool XoDebuggerIsActive() {
    return Xotracing || Xobreakpointcount > 0;
}
inline uint16_t XoDebuggerBreakpointCount() {
    return Xobreakpointcount;
}
inline uint16_t XoDebuggerWatchCount() {
    return Xowatchcount;
}

// The debug context stack. A push beyond the limit records nothing and answers false; pop only
// what was pushed.
inline bool XoDebuggerPushContext(XoExecContext& context) {
    if (Xoexeccontextdepth >= kXoDebugStackLimit) return false;
    Xoexeccontexts[Xoexeccontextdepth++] = &context;
    return true;
}
inline void XoDebuggerPopContext() {
    if (Xoexeccontextdepth > 0) Xoexeccontexts[--Xoexeccontextdepth] = nullptr;
}

// The hooks.
void XoDebuggerTrace(XoExecContext& context, uint16_t line, uint16_t column);
void XoDebuggerBreak(XoExecContext& context, uint16_t line, uint16_t column);
void XoDebuggerDone(XoExecContext& context);
void XoDebuggerUpdateVariable(XoExecContext& context, XoValueRef value, XoNameRef name);
void XoDebuggerUpdateVariableText(XoExecContext& context, XoValueRef value, XoValueRef name);
void XoDebuggerSetMessage(XoExecContext& context, XoStringRef text);
// After a whole-variable replacement: the first watch entry that applies to the variable
// reports the change (when its condition, if any, evaluates to true).
void XoDebuggerCheckWatchedVariables(XoExecContext& context, XoVariable& variable);

// The common steps. Both answer the send's execution status (kXoExecStatusNotHandled when the
// context has no object).
uint32_t XoDebuggerSendTrace(XoExecContext& context, const char* message, uint16_t line, uint16_t column,
                             uint16_t error_code, XoStringRef text);
uint32_t XoDebuggerSendMessage(XoExecContext& context, XoNameRef message, XoParameter* parameters);

// The lists as text. Setting answers false only when memory ran out (the entries added before
// stay); getting hands over a new string.
bool XoDebuggerSetBreakpoints(XoExecContext& context, XoStringRef text);
bool XoDebuggerGetBreakpoints(XoStringRef& r_text);
void XoDebuggerClearBreakpoints(XoObject* object);
bool XoDebuggerSetWatchedVariables(XoExecContext& context, XoStringRef text);
bool XoDebuggerGetWatchedVariables(XoStringRef& r_text);
void XoDebuggerClearWatchedVariables();

// Shutdown: empties both lists and the handles.
void XoDebuggerFinalize();

// The global property accessors (the rows are in the global property table); "traceuntil"
// reads and writes its depth through the custom type "Engine.TraceDepth" (0 to 65535).
extern const XoPropertyCustomType kXoTraceDepthType;
void XoEngineGetTraceUntil(XoExecContext& context, XoNameRef key, void* r_value);
void XoEngineSetTraceUntil(XoExecContext& context, XoNameRef key, const void* value);
void XoEngineGetTraceReturn(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetTraceReturn(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetTraceAbort(XoExecContext& context, XoNameRef key, bool& r_value);
void XoEngineSetTraceAbort(XoExecContext& context, XoNameRef key, bool value);
void XoEngineGetBreakpoints(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetBreakpoints(XoExecContext& context, XoNameRef key, XoStringRef value);
void XoEngineGetWatchedVariables(XoExecContext& context, XoNameRef key, XoStringRef& r_value);
void XoEngineSetWatchedVariables(XoExecContext& context, XoNameRef key, XoStringRef value);
