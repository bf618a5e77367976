// The engine's answers about itself and the running script: its identity, the names it knows
// (commands, functions, properties, constants, variables) and the parameters of the running
// handler.
#include "exec/library_engine.h"

#include "foundation/io/system_process.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/parse/keyword_tables.h"

#include <cstring>

namespace {

constexpr const char* kVersion = "9.6.3";
constexpr int32_t kBuildNumber = 15543;
constexpr const char* kPlatform = "Win32";

void Failed(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

// A new empty mutable string, or the context at error.
bool NewText(XoExecContext& context, XoStringRef& r_text) {
    if (XoStringCreateMutable(0, r_text)) return true;
    Failed(context);
    return false;
}

// Hands the text over when it was made, else releases it and fails the context.
void Finish(XoExecContext& context, bool made, XoStringRef text, XoStringRef& r_string) {
    if (!made) {
        XoValueRelease(text);
        Failed(context);
        return;
    }
    r_string = text;
}

// The words of the rows of a keyword table with the token type, one a line, in table order.
void ListKeywords(XoExecContext& context, uint32_t table_id, uint32_t token_type, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    if (!NewText(context, text)) return;
    const XoKeywordTable& table = kXoKeywordTables[table_id];
    bool made = true;
    bool first = true;
    for (uint16_t i = 0; made && i < table.count; i++) {
        if (table.rows[i].token_type != token_type) continue;
        made = XoStringAppendFormat(text, first ? "%s" : "\n%s", table.rows[i].name);
        first = false;
    }
    Finish(context, made, text, r_string);
}

void NameOf(XoExecContext& context, const char* text, XoNameRef& r_name) {
    if (!XoNameCreateWithNativeChars(text, static_cast<uint32_t>(std::strlen(text)), r_name)) Failed(context);
}

} // namespace

// Identity.

void XoEngineEvalVersion(XoExecContext& context, XoNameRef& r_name) {
    NameOf(context, kVersion, r_name);
}

void XoEngineEvalBuildNumber(XoExecContext&, int32_t& r_integer) {
    r_integer = kBuildNumber;
}

void XoEngineEvalPlatform(XoExecContext& context, XoNameRef& r_name) {
    NameOf(context, kPlatform, r_name);
}

void XoEngineEvalProcessor(XoExecContext& context, XoStringRef& r_string) {
    if (!XoSInfoGetArchitecture(r_string)) Failed(context);
}

// Name lists.

void XoEngineEvalCommandNames(XoExecContext& context, XoStringRef& r_string) {
    ListKeywords(context, kXoKeywordTableCommand, kXoFactorTypeCommand, r_string);
}

void XoEngineEvalFunctionNames(XoExecContext& context, XoStringRef& r_string) {
    ListKeywords(context, kXoKeywordTableFactor, kXoFactorTypeFunction, r_string);
}

void XoEngineEvalPropertyNames(XoExecContext& context, XoStringRef& r_string) {
    ListKeywords(context, kXoKeywordTableFactor, kXoFactorTypeProperty, r_string);
}

void XoEngineEvalConstantNames(XoExecContext& context, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    if (!NewText(context, text)) return;
    bool made = true;
    for (uint32_t i = 0; made && i < kXoConstantCount; i++)
        made = XoStringAppendFormat(text, i == 0 ? "%s" : "\n%s", XoConstantTable[i].name);
    Finish(context, made, text, r_string);
}

void XoEngineEvalGlobalNames(XoExecContext& context, XoStringRef& r_string) {
    // Globals that hold a value, in the order of the global list; a declared global never set
    // is left out.
    XoStringRef text = nullptr;
    if (!NewText(context, text)) return;
    bool made = true;
    bool first = true;
    for (XoVariable* global = Xoglobals; made && global != nullptr; global = global->next) {
        if (global->isUnset()) continue;
        made = XoStringAppendFormat(text, first ? "%@" : ",%@", global->name);
        first = false;
    }
    Finish(context, made, text, r_string);
}

void XoEngineEvalLocalNames(XoExecContext& context, XoStringRef& r_string) {
    bool made = true;
    if (context.handler != nullptr)
        made = context.handler->listLocals(r_string);
    else if (context.handlerList != nullptr)
        made = context.handlerList->listScriptLocals(r_string);
    else
        made = XoStringCreateMutable(0, r_string);
    if (!made) Failed(context);
}

void XoEngineEvalVariableNames(XoExecContext& context, XoStringRef& r_string) {
    if (context.handler != nullptr) {
        if (!context.handler->listVariableNames(true, r_string)) Failed(context);
        return;
    }
    XoStringRef text = nullptr;
    if (!NewText(context, text)) return;
    XoAutoRef<XoString> locals, globals;
    bool made = true;
    if (context.handlerList != nullptr)
        made = context.handlerList->listScriptLocals(locals.out()) &&
               context.handlerList->listScriptGlobals(globals.out()) &&
               XoStringAppendFormat(text, "%@\n%@", locals.get(), globals.get());
    else
        made = XoStringAppendFormat(text, "\n");
    Finish(context, made, text, r_string);
}

// The running handler's parameters.

void XoEngineEvalParamCount(XoExecContext& context, int32_t& r_integer) {
    r_integer =
        context.handler != nullptr ? static_cast<int32_t>(context.handler->getActualParameterCount()) : 0;
}

namespace {

// The value of parameter slot `index` (0-based) as a new value; the empty string past the slots.
bool ParameterValue(XoExecContext& context, uint32_t index, XoValueRef& r_value) {
    XoContainer* container = context.handler->getParameterContainer(index);
    if (container == nullptr || index >= context.handler->getActualParameterCount()) {
        r_value = XoValueRetain(kXoEmptyString);
        return true;
    }
    XoExecValue typed = XoExecValueMakeNull();
    if (!container->evalTyped(context, typed) ||
        !XoExecValueConvertInPlace(context, typed, kXoExecValueTypeValue)) {
        XoExecValueRelease(typed);
        return false;
    }
    r_value = typed.payload.value != nullptr ? typed.payload.value : XoValueRetain(kXoEmptyString);
    return true;
}

} // namespace

void XoEngineEvalParam(XoExecContext& context, int32_t index, XoValueRef& r_value) {
    // Index 0 is the handler's name; an index outside the parameters gives empty.
    if (context.handler == nullptr || index < 0) {
        r_value = XoValueRetain(kXoEmptyString);
        return;
    }
    if (index == 0) {
        r_value = XoValueRetain(context.handler->getName());
        return;
    }
    if (!ParameterValue(context, static_cast<uint32_t>(index - 1), r_value)) Failed(context);
}

void XoEngineEvalParams(XoExecContext& context, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    if (!NewText(context, text)) return;
    if (context.handler == nullptr) {
        r_string = text;
        return;
    }
    bool function = context.handler->getKind() == kXoHandlerKindFunction;
    bool made = XoStringAppendFormat(text, "%@%s", context.handler->getName(), function ? "(" : " ");
    uint32_t count = context.handler->getActualParameterCount();
    for (uint32_t i = 0; made && i < count; i++) {
        XoAutoRef<XoValueHeader> value;
        XoAutoRef<XoString> string;
        made = ParameterValue(context, i, value.out()) &&
               context.convertToString(value.get(), string.out()) &&
               XoStringAppendFormat(text, i == 0 ? "\"%@\"" : ",\"%@\"", string.get());
    }
    if (made && function) made = XoStringAppendFormat(text, ")");
    Finish(context, made, text, r_string);
}
