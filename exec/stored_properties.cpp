// The global properties that keep a value or answer a fixed one, and the debugger's context
// properties (traceStack, debugContext, executionContexts).
#include "exec/stored_properties.h"

#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/parse/script_errors.h"

#include <cstring>

namespace {

XoNameRef NameOfText(const char* text) {
    XoNameRef name = nullptr;
    return XoNameCreateWithNativeChars(text, static_cast<uint32_t>(std::strlen(text)), name) ? name : nullptr;
}

void Failed(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// Replaces a kept handle by a new reference to the value (or null).
template <typename T> void Keep(T*& x_slot, T* value) {
    T* retained = value != nullptr ? XoValueRetainAs(value) : nullptr;
    if (x_slot != nullptr) XoValueRelease(x_slot);
    x_slot = retained;
}

} // namespace

#define XO_STORED_BOOL(Name, id, start)                                                                      \
    namespace {                                                                                              \
    bool s_##Name = start;                                                                                   \
    }                                                                                                        \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, bool& r_value) {                                       \
        r_value = s_##Name;                                                                                  \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, bool value) {                                          \
        s_##Name = value;                                                                                    \
    }
#define XO_STORED_UINT16(Name, id, start)                                                                    \
    namespace {                                                                                              \
    uint16_t s_##Name = start;                                                                               \
    }                                                                                                        \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, uint16_t& r_value) {                                   \
        r_value = s_##Name;                                                                                  \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, uint16_t value) {                                      \
        s_##Name = value;                                                                                    \
    }
#define XO_STORED_STRING(Name, id)                                                                           \
    namespace {                                                                                              \
    XoStringRef s_##Name = nullptr;                                                                          \
    }                                                                                                        \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, XoStringRef& r_value) {                                \
        r_value = s_##Name != nullptr ? XoValueRetainAs(s_##Name) : nullptr;                                 \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, XoStringRef value) {                                   \
        Keep(s_##Name, value);                                                                               \
    }
#define XO_STORED_NAME(Name, id, start)                                                                      \
    namespace {                                                                                              \
    XoNameRef s_##Name = nullptr;                                                                            \
    }                                                                                                        \
    void XoEngineGet##Name(XoExecContext& context, XoNameRef, XoNameRef& r_value) {                          \
        if (s_##Name == nullptr) s_##Name = NameOfText(start);                                               \
        if (s_##Name == nullptr) return Failed(context);                                                     \
        r_value = XoValueRetainAs(s_##Name);                                                                 \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, XoNameRef value) {                                     \
        Keep(s_##Name, value);                                                                               \
    }
#define XO_FIXED_BOOL(Name, id, value)                                                                       \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, bool& r_value) {                                       \
        r_value = value;                                                                                     \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, bool) {}
#define XO_FIXED_STRING(Name, id, text)                                                                      \
    void XoEngineGet##Name(XoExecContext& context, XoNameRef, XoStringRef& r_value) {                        \
        if (!XoStringCreateWithNativeChars(text, static_cast<uint32_t>(std::strlen(text)), r_value))         \
            Failed(context);                                                                                 \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, XoStringRef) {}
#define XO_FIXED_NAME(Name, id, text)                                                                        \
    void XoEngineGet##Name(XoExecContext& context, XoNameRef, XoNameRef& r_value) {                          \
        r_value = NameOfText(text);                                                                          \
        if (r_value == nullptr) Failed(context);                                                             \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, XoNameRef) {}
#define XO_FIXED_UINT(Name, id, value)                                                                       \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, uint32_t& r_value) {                                   \
        r_value = value;                                                                                     \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, uint32_t) {}
#define XO_FIXED_EMPTY(Name, id, settable)                                                                   \
    void XoEngineGet##Name(XoExecContext&, XoNameRef, XoValueRef& r_value) {                                 \
        r_value = XoValueRetain(kXoEmptyString);                                                             \
    }                                                                                                        \
    void XoEngineSet##Name(XoExecContext&, XoNameRef, XoValueRef) {}
#include "exec/stored_properties.def"

// usermodify: whatever is set, it becomes true.

namespace {
bool s_user_modify = true;
}

void XoEngineGetUserModify(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = s_user_modify;
}
void XoEngineSetUserModify(XoExecContext&, XoNameRef, bool) {
    s_user_modify = true;
}

// The parser's flags: undeclared variables are errors; a script parsed again keeps its script
// locals' values.

void XoEngineGetExplicitVariables(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xoexplicitvariables;
}
void XoEngineSetExplicitVariables(XoExecContext&, XoNameRef, bool value) {
    Xoexplicitvariables = value;
}
void XoEngineGetPreserveVariables(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xopreservevariables;
}
void XoEngineSetPreserveVariables(XoExecContext&, XoNameRef, bool value) {
    Xopreservevariables = value;
}

// traceStack: the name of the traced stack.

void XoEngineGetTraceStack(XoExecContext&, XoNameRef, XoStringRef& r_value) {
    XoObject* stack = XoDebuggerHandleGet(Xotracestack);
    XoStringRef name = nullptr;
    constexpr uint32_t kObjectName = 217;
    if (stack != nullptr && stack->getNamePropertyOfWhole(kObjectName, name)) {
        r_value = name;
        return;
    }
    r_value = nullptr;
}

void XoEngineSetTraceStack(XoExecContext& context, XoNameRef, XoStringRef value) {
    if (XoStringIsEmpty(value)) {
        XoDebuggerObjects.assign(Xotracestack, nullptr);
        return;
    }
    // Stacks come with the object model: no name finds one yet.
    context.raiseError(kXoExecErrorTraceStackName, value);
}

// The debugger's contexts.

namespace {

// "long id,handler,line" of one entry of the context stack; false when the long id cannot be
// had (nothing is left in the error list or the context's status).
bool DescribeEntry(XoExecContext& context, XoExecContext& entry, XoStringRef text) {
    XoAutoRef<XoString> id;
    uint32_t status = context.status;
    bool named = false;
    {
        XoErrorLockGuard lock;
        named = entry.object != nullptr && entry.object->getNameProperty(kXoObjectNameLongId, 0, id.out());
    }
    context.status = status;
    if (!named) return false;
    XoNameRef handler = entry.handler != nullptr ? entry.handler->getName() : kXoEmptyName;
    return XoStringAppendFormat(text, "%@,%@,%d", id.get(), handler, static_cast<int>(entry.line));
}

} // namespace

void XoEngineGetExecutionContexts(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Failed(context);
    bool pushed = XoDebuggerPushContext(context);
    bool made = true;
    for (uint16_t i = 0; made && i < Xoexeccontextdepth; i++)
        made = (i == 0 || XoStringAppendFormat(text.get(), "\n")) &&
               DescribeEntry(context, *Xoexeccontexts[i], text.get());
    if (pushed) XoDebuggerPopContext();
    // Any failure while building gives the empty text.
    r_value = made ? text.take() : nullptr;
}

void XoEngineGetDebugContext(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    r_value = nullptr;
    if (Xodebugcontext == kXoDebugContextNone || Xodebugcontext >= Xoexeccontextdepth) return;
    XoAutoRef<XoString> text;
    if (!XoStringCreateMutable(0, text.out())) return Failed(context);
    if (DescribeEntry(context, *Xoexeccontexts[Xodebugcontext], text.get())) r_value = text.take();
}

void XoEngineSetDebugContext(XoExecContext& context, XoNameRef, XoStringRef value) {
    uint32_t comma = 0;
    if (!XoStringLastIndexOfChar(value, ',', XoStringGetLength(value), kXoStringOptionsExact, comma)) {
        // A position in the context stack, counted from 1; anything else clears the index.
        int32_t position = 0;
        bool number = XoStringToInteger(value, position);
        Xodebugcontext = number && position >= 1 && position <= Xoexeccontextdepth
                             ? static_cast<uint16_t>(position - 1)
                             : static_cast<uint16_t>(kXoDebugContextNone);
        return;
    }
    // An object and a line: the first entry running in that object at that line.
    XoAutoRef<XoString> reference, line_text;
    int32_t line = 0;
    XoObject* object = nullptr;
    if (!XoStringCopySubstring(value, XoRangeMake(0, comma), reference.out()) ||
        !XoStringCopySubstring(value, XoRangeMake(comma + 1, XoStringGetLength(value) - comma - 1),
                               line_text.out()) ||
        !XoStringToInteger(line_text.get(), line) ||
        !XoDebuggerObjects.resolve(context, reference.get(), object))
        return Failed(context);
    for (uint16_t i = 0; i < Xoexeccontextdepth; i++)
        if (Xoexeccontexts[i]->object == object && Xoexeccontexts[i]->line == line) {
            Xodebugcontext = i;
            return;
        }
}
