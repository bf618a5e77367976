// The module VM's named error types and their raising sites.
#include "modules/vm/runtime_errors.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/typeinfo.h"

#include <cstring>

namespace {

// Turns a table of error ids and message templates into named error types at start-up, and raises
// those errors for the VM. Creation fills a static array of type infos, one per error number,
// which the throw functions read until the release function empties it. Creation therefore has to
// succeed before an error is raised. Each throw function picks its type by number, passes the
// details as key and value pairs, and returns the answer of XoErrorCreateAndThrow, so a caller can
// raise and return in one statement.
struct ErrorRow {
    const char* id;
    const char* message;
};

// Indexed by XoScriptRuntimeError, so the rows must stay in the enum's order; a swapped pair would
// raise one error under the other's id. A missing row would leave null pointers for strlen to read
// at creation. The names inside %{...} are the keys that the throw functions pass, so renaming one
// means changing both places.
const ErrorRow kErrors[kXoScriptRuntimeErrorCount] = {
    {"tarvish.lang.VariableUsedBeforeAssignedError",
     "Variables must be assigned before being used - variable %{variable} in %{module}.%{handler}"},
    {"tarvish.lang.ReturnValueTypeError", "Value is not of correct type for return - expected type %{type} "
                                          "when returning from %{module}.%{handler}"},
    {"tarvish.lang.VariableValueTypeError", "Value is not of correct type for assignment to variable - "
                                            "expected type %{type} for assigning to variable "
                                            "%{variable} in %{module}.%{handler}"},
    {"tarvish.lang.ArgumentValueTypeError",
     "Value is not of correct type for passing as argument - expected type %{type} for passing to parameter "
     "%{parameter} of %{module}.%{handler}"},
    {"tarvish.lang.NotABooleanValueError", "Value is not a boolean"},
    {"tarvish.lang.NotAStringValueError", "Value is not a string"},
    {"tarvish.lang.WrongNumberOfArgumentsError",
     "Wrong number of arguments passed to handler %{module}.%{handler}"},
    {"tarvish.lang.ForeignHandlerBindingError", "Unable to bind foreign handler %{module}.%{handler}"},
    {"tarvish.lang.PolymorphicHandlerBindingError", "Unable to bind appropriate handler"},
    {"tarvish.lang.NoMatchingHandlerError",
     "No matching handler for arguments with types (%{types}) - possible handlers (%{handlers})"},
    {"tarvish.lang.CannotSetReadOnlyPropertyError", "Cannot set read-only property %{module}.%{property}"},
    {"tarvish.lang.PropertyUsedBeforeAssignedError",
     "Properties must be set before begin used - property %{module}.%{property}"},
    {"tarvish.lang.PropertyValueTypeError",
     "Value is not of correct type for setting property - expected type %{type} for setting property "
     "%{module}.%{property}"},
    {"tarvish.lang.NotAHandlerValueError", "Value is not a handler"},
    {"tarvish.lang.HandlerNotFoundError", "No handler %{handler} in module %{module}"},
    {"tarvish.lang.PropertyNotFoundError", "No property %{property} in module %{module}"},
};

// Holds one reference per created type; null before creation and after release.
XoTypeInfoRef s_types[kXoScriptRuntimeErrorCount] = {};

// The number is not range-checked, and the type is lent without a retain.
XoTypeInfoRef TypeOf(XoScriptRuntimeError error) {
    return s_types[error];
}

// Goes from the definition's address to its index and then to its name, since a definition record
// does not hold its own name.
XoNameRef HandlerName(const XoScriptModule* module, const XoScriptDefinition* handler) {
    return XoScriptDefinitionName(module, XoScriptDefinitionIndex(module, handler));
}

} // namespace

// All or nothing: true means that the whole array is filled, false that it is all null again.
// Expects an empty array, because entries are written without releasing what was there.
bool XoScriptRuntimeErrorsCreate() {
    for (uint32_t i = 0; i < kXoScriptRuntimeErrorCount; ++i) {
        XoNameRef id = nullptr;
        XoStringRef message = nullptr;
        // The chain stops at the first failure, so `id` and `message` start as null to have a
        // defined value when they are released below.
        bool ok = XoNameCreateWithNativeChars(kErrors[i].id, uint32_t(std::strlen(kErrors[i].id)), id) &&
                  XoStringCreateWithCString(kErrors[i].message, message) &&
                  XoNamedErrorTypeInfoCreate(id, XoNAME("runtime"), message, s_types[i]);
        // Both are released on success as well as on failure; only the type info in s_types
        // outlives the pass.
        XoValueRelease(id);
        XoValueRelease(message);
        if (!ok) {
            // Drops the types made in earlier passes. If row 5 fails, entries 0 to 4 are released,
            // and the later ones are still null.
            XoScriptRuntimeErrorsRelease();
            return false;
        }
    }
    return true;
}

void XoScriptRuntimeErrorsRelease() {
    // Iterates by reference so that the null is written to the array itself; a second call then
    // finds no stale pointers.
    for (XoTypeInfoRef& type : s_types) {
        XoValueRelease(type);
        type = nullptr;
    }
}

// The caller gets a lent type info, valid until XoScriptRuntimeErrorsRelease, and must retain it
// to keep it longer.
XoTypeInfoRef XoScriptRuntimeErrorType(XoScriptRuntimeError error) {
    return s_types[error];
}

// Accepts an index out of range, including the "not found" answer of XoScriptDefinitionIndex. The
// names have their own count, separate from the definitions: with five definitions but three
// names, index 4 takes the fallback. The name is not retained for the caller.
XoNameRef XoScriptDefinitionName(const XoScriptModule* module, uint32_t index) {
    if (index < module->definition_name_count && module->definition_names[index] != nullptr)
        return module->definition_names[index];
    return XoNAME("");
}

// Compares addresses, not contents, so the pointer must come from this module's own definitions.
// The search is linear.
uint32_t XoScriptDefinitionIndex(const XoScriptModule* module, const XoScriptDefinition* definition) {
    for (uint32_t i = 0; i < module->definition_count; ++i)
        if (module->definitions[i] == definition) return i;
    // One past the last index means not found: 5 for a module whose definitions are 0 to 4. Check
    // it before indexing `definitions`.
    return module->definition_count;
}

// Keys and values alternate after the type, and the closing null ends the variable argument list;
// it must stay last when a pair is added.
bool XoScriptThrowVariableUsedBeforeAssigned(const XoScriptModule* module, const XoScriptDefinition* handler,
                                             XoNameRef variable) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorVariableUsedBeforeAssigned), "module", module->name,
                                 "handler", HandlerName(module, handler), "variable", variable, nullptr);
}

// Shares its error type with the function above, but is given no handler, so the details are the
// module and the variable.
bool XoScriptThrowModuleVariableUsedBeforeAssigned(const XoScriptModule* module, XoNameRef variable) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorVariableUsedBeforeAssigned), "module", module->name,
                                 "variable", variable, nullptr);
}

// `type` is the expected type. The offending value goes along under "value" although the message
// template does not mention it.
bool XoScriptThrowReturnValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                  XoTypeInfoRef type, XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorReturnValueType), "module", module->name, "handler",
                                 HandlerName(module, handler), "type", type, "value", value, nullptr);
}

bool XoScriptThrowVariableValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                    XoNameRef variable, XoTypeInfoRef type, XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorVariableValueType), "module", module->name, "handler",
                                 HandlerName(module, handler), "variable", variable, "type", type, "value",
                                 value, nullptr);
}

// The form without a handler, for a module's own variable; same error type as above.
bool XoScriptThrowModuleVariableValueType(const XoScriptModule* module, XoNameRef variable,
                                          XoTypeInfoRef type, XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorVariableValueType), "module", module->name, "variable",
                                 variable, "type", type, "value", value, nullptr);
}

// By the message, `module` and `handler` name the handler receiving the argument, not the one
// making the call.
bool XoScriptThrowArgumentValueType(const XoScriptModule* module, const XoScriptDefinition* handler,
                                    XoNameRef parameter, XoTypeInfoRef type, XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorArgumentValueType), "module", module->name, "handler",
                                 HandlerName(module, handler), "parameter", parameter, "type", type, "value",
                                 value, nullptr);
}

// Carries the value alone; neither the message nor the details say where it happened.
bool XoScriptThrowNotABooleanValue(XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorNotABooleanValue), "value", value, nullptr);
}

bool XoScriptThrowNotAStringValue(XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorNotAStringValue), "value", value, nullptr);
}

bool XoScriptThrowWrongNumberOfArguments(const XoScriptModule* module, const XoScriptDefinition* handler) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorWrongNumberOfArguments), "module", module->name,
                                 "handler", HandlerName(module, handler), nullptr);
}

bool XoScriptThrowForeignHandlerBinding(const XoScriptModule* module, const XoScriptDefinition* handler) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorForeignHandlerBinding), "module", module->name,
                                 "handler", HandlerName(module, handler), nullptr);
}

// Both lists arrive as finished strings, so the caller has to build the text of the types and
// candidate handlers first.
bool XoScriptThrowNoMatchingHandler(XoStringRef handlers, XoStringRef types) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorNoMatchingHandler), "handlers", handlers, "types",
                                 types, nullptr);
}

// Property errors take the name directly, so no definition is searched for.
bool XoScriptThrowCannotSetReadOnlyProperty(const XoScriptModule* module, XoNameRef property) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorCannotSetReadOnlyProperty), "module", module->name,
                                 "property", property, nullptr);
}

bool XoScriptThrowPropertyUsedBeforeAssigned(const XoScriptModule* module, XoNameRef property) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorPropertyUsedBeforeAssigned), "module", module->name,
                                 "property", property, nullptr);
}

bool XoScriptThrowPropertyValueType(const XoScriptModule* module, XoNameRef property, XoTypeInfoRef type,
                                    XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorPropertyValueType), "module", module->name, "property",
                                 property, "type", type, "value", value, nullptr);
}

bool XoScriptThrowNotAHandlerValue(XoValueRef value) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorNotAHandlerValue), "value", value, nullptr);
}

// Takes a name instead of a definition, unlike most handler errors here, because a failed lookup
// has no definition to give.
bool XoScriptThrowHandlerNotFound(const XoScriptModule* module, XoNameRef handler) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorHandlerNotFound), "module", module->name, "handler",
                                 handler, nullptr);
}

bool XoScriptThrowPropertyNotFound(const XoScriptModule* module, XoNameRef property) {
    return XoErrorCreateAndThrow(TypeOf(kXoScriptErrorPropertyNotFound), "module", module->name, "property",
                                 property, nullptr);
}
