// Version-1 externals: entry points, the description, handler calls and the variable objects.
#include "externals/external_v1.h"

#include "externals/external_calls_internal.h"
#include "externals/external_variables_internal.h"
#include "externals/tarvish_external.h"

#include "foundation//values/error.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <cstdlib>
#include <new>
#include <vector>

// --- variables -----------------------------------------------------------------------------

XoExternalVariable::~XoExternalVariable() {
    std::free(buffer);
}

// Frees the previous block first, so a pointer handed out by an earlier fetch dies with the next
// one. The new block must come from the malloc family, because both this method and the destructor
// end its life with free.
void XoExternalVariable::replaceBuffer(char* new_buffer) {
    std::free(buffer);
    buffer = new_buffer;
}

// A null value is stored as the empty string here and in set, so get can retain m_value without a
// null test.
XoExternalValueVariable::XoExternalValueVariable(XoValueRef value)
    : m_value(XoValueRetain(value != nullptr ? value : kXoEmptyString)) {}

XoExternalValueVariable::~XoExternalValueVariable() {
    XoValueRelease(m_value);
}

bool XoExternalValueVariable::get(XoValueRef& r_value) {
    r_value = XoValueRetain(m_value);
    return true;
}

bool XoExternalValueVariable::set(XoValueRef value) {
    XoValueRef old = m_value;
    // The new value is retained before the old one is released. Storing the value already held
    // would otherwise drop its last reference before taking a new one.
    m_value = XoValueRetain(value != nullptr ? value : kXoEmptyString);
    XoValueRelease(old);
    return true;
}

XoExternalTemporaryVariable::XoExternalTemporaryVariable() : XoExternalValueVariable(kXoEmptyString) {}

XoExternalReferenceVariable::XoExternalReferenceVariable(Kind kind, XoExecContext* context,
                                                         XoContainer* container, XoVariable* variable)
    : m_kind(kind), m_context(context), m_container(container), m_variable(variable) {}

XoExternalReferenceVariable::~XoExternalReferenceVariable() {
    XoValueRelease(m_detached);
}

// While attached, the read goes through to the engine's result, the script variable or the
// parameter's container, so it sees their current contents. Once detached, m_detached answers
// instead and the stored pointers are no longer followed. On success the caller owns one reference
// to r_value.
bool XoExternalReferenceVariable::get(XoValueRef& r_value) {
    if (m_is_detached) {
        r_value = XoValueRetain(m_detached);
        return true;
    }
    switch (m_kind) {
    case Kind::Result:
        r_value = XoValueRetain(XoResultFetchValue());
        return true;
    case Kind::Variable:
        r_value = XoValueRetain(m_variable->getValue());
        return true;
    case Kind::Container: {
        XoExecContext local;
        XoExecContext& context = m_context != nullptr ? *m_context : local;
        XoExecValue value = XoExecValueMakeNull();
        // A failed evaluation may leave an error status in the caller's context. Putting the old
        // status back keeps a failed read by the external from ending the calling handler; the
        // external only sees false.
        uint32_t saved = context.status;
        bool ok = m_container->evalTyped(context, value) &&
                  XoExecValueToValue(context, value.type, value.payload, r_value);
        if (!ok) context.status = saved;
        return ok;
    }
    }
    return false;
}

bool XoExternalReferenceVariable::set(XoValueRef value) {
    if (value == nullptr) value = kXoEmptyString;
    if (m_is_detached) {
        XoValueRelease(m_detached);
        m_detached = XoValueRetain(value);
        return true;
    }
    switch (m_kind) {
    case Kind::Result: {
        // The shared result variable is built with a null context, so a local one carries the call
        // to setResult.
        XoExecContext context;
        return context.setResult(value);
    }
    case Kind::Variable:
        m_variable->setValue(value);
        return true;
    case Kind::Container: {
        XoExecContext local;
        XoExecContext& context = m_context != nullptr ? *m_context : local;
        uint32_t saved = context.status;
        bool ok = m_container->putValue(context, value, kXoPutModeInto);
        if (!ok) context.status = saved;
        return ok;
    }
    }
    return false;
}

// Takes a last reading and cuts the link to the engine's storage. It must run while the context,
// container and variable still exist, because get follows them; a second call returns at once and
// keeps the first reading.
void XoExternalReferenceVariable::detach() {
    if (m_is_detached) return;
    XoValueRef value = nullptr;
    if (!get(value)) {
        // A value that cannot be read becomes the empty string, and its error is dropped so that
        // detaching cannot fail.
        XoErrorReset();
        value = XoValueRetain(kXoEmptyString);
    }
    m_detached = value;
    m_is_detached = true;
}

namespace {
// Points at the it variable of the handler call in progress. It is borrowed: callHandler creates,
// installs and releases the object.
XoExternalVariable* s_it = nullptr;
XoExternalVariable* s_result = nullptr;
} // namespace

XoExternalVariable* XoExternalItVariable() {
    return s_it;
}

void XoExternalSetItVariable(XoExternalVariable* variable) {
    s_it = variable;
}

XoExternalVariable* XoExternalResultVariable() {
    // Built on first use. If the allocation fails the pointer stays null, so the next request
    // tries again.
    if (s_result == nullptr)
        s_result = new (std::nothrow)
            XoExternalReferenceVariable(XoExternalReferenceVariable::Kind::Result, nullptr, nullptr, nullptr);
    return s_result;
}

void XoExternalReleaseResultVariable() {
    if (s_result != nullptr) s_result->release();
    s_result = nullptr;
}

// --- the external --------------------------------------------------------------------------

XoExternalV1::XoExternalV1(XoCustomValueRef library) : XoExternal(library) {}

XoExternalV1::~XoExternalV1() = default;

bool XoExternalV1::prepare() {
    auto describe = reinterpret_cast<XoExternalDescribeEntry>(lookupSymbol("XoExternalDescribe"));
    if (describe == nullptr) return false;
    const XoExternalV1Description* description = describe();
    if (description == nullptr) return false;
    // The mappings are loaded before the reader gets the library's raw address, as it receives
    // both together. A failure of either step makes prepare return false.
    XoExternalMemoryView memory;
    return memory.loadProcessMappings() &&
           XoExternalReadV1Description(memory, reinterpret_cast<uintptr_t>(description), m_name, m_rows);
}

bool XoExternalV1::initialize() {
    auto initialize = reinterpret_cast<XoExternalInitializeEntry>(lookupSymbol("XoExternalInitialize"));
    // The entry point is optional, so a library without it counts as initialised; one that has it
    // can refuse by returning 0.
    if (initialize == nullptr) return true;
    return initialize(static_cast<const XoExternalInterfaceTable*>(XoExternalV1InterfaceTable())) != 0;
}

void XoExternalV1::finalize() {
    if (auto finalize = reinterpret_cast<XoExternalFinalizeEntry>(lookupSymbol("XoExternalFinalize")))
        finalize();
}

uint32_t XoExternalV1::getHandlerKind(uint32_t index) {
    if (index >= m_rows.size()) return 0;
    return m_rows[index].type == 1 ? 1 : 2;
}

bool XoExternalV1::listHandlers(ListCallback callback, void* context) {
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!callback(context, m_rows[i].type == 1 ? 1 : 2, m_rows[i].name.c_str(), uint32_t(i)))
            return false;
    return true;
}

// Wraps each parameter in a variable object, calls the library's function with the array of them
// and turns its outcome into an exec status. If any argument or the result variable cannot be
// built, the library is not called and the status is an error; the arguments made so far are still
// released at the end.
uint32_t XoExternalV1::callHandler(XoObject* object, uint32_t kind, uint32_t index, XoParameter* parameters) {
    if (index >= m_rows.size()) return kXoExecStatusNotHandled;
    const XoExternalTableRow& row = m_rows[index];
    // Type 2 is the function row; a row of another non-zero type lists as a function but is
    // called as neither.
    if (kind == 2 ? row.type != 2 : row.type != 1) return kXoExecStatusNotHandled;
    XoExternalCallScope scope;
    XoExecContext context(object, nullptr, nullptr);
    XoExecContext* caller = scope.frame.context;
    std::vector<XoExternalVariable*> arguments;
    bool built = true;
    for (XoParameter* parameter = parameters; built && parameter != nullptr; parameter = parameter->next) {
        XoExternalVariable* argument = nullptr;
        if (XoContainer* container = parameter->getContainer()) {
            // A parameter backed by a container is passed by reference, so what the handler stores
            // in it reaches the caller's variable. Other parameters are evaluated here, once, and
            // passed as plain values.
            argument = new (std::nothrow) XoExternalReferenceVariable(
                XoExternalReferenceVariable::Kind::Container, caller, container, nullptr);
        } else {
            XoExecValue value = XoExecValueMakeNull();
            XoAutoRef<XoValueHeader> whole;
            if (parameter->evalTyped(context, value) &&
                XoExecValueToValue(context, value.type, value.payload, whole.out()))
                argument = new (std::nothrow) XoExternalValueVariable(whole.get());
        }
        // The comma expression always yields true, so this line stores a non-null argument and
        // clears built only for a null one.
        if (argument == nullptr || !(arguments.push_back(argument), true)) built = false;
    }
    XoExternalValueVariable* result =
        built ? new (std::nothrow) XoExternalValueVariable(kXoEmptyString) : nullptr;
    uint32_t status = kXoExecStatusError;
    if (result != nullptr) {
        // A handler can cause another external call before it returns. Saving the outer it
        // variable and restoring it afterwards keeps the outer handler's queries on its own frame.
        XoExternalVariable* saved_it = XoExternalItVariable();
        XoExternalReferenceVariable* it =
            scope.frame.it != nullptr
                ? new (std::nothrow) XoExternalReferenceVariable(XoExternalReferenceVariable::Kind::Variable,
                                                                 nullptr, nullptr, scope.frame.it)
                : nullptr;
        XoExternalSetItVariable(it);
        bool succeeded =
            reinterpret_cast<XoExternalV1Handler>(row.callback)(
                reinterpret_cast<XoExternalVariableRef*>(arguments.empty() ? nullptr : arguments.data()),
                uint32_t(arguments.size()),
                reinterpret_cast<XoExternalVariableRef>(static_cast<XoExternalVariable*>(result))) != 0;
        XoExternalSetItVariable(saved_it);
        if (it != nullptr) {
            // The frame's variable may go away after this call, so the wrapper is detached even if
            // the external retained it; a kept reference then reads the last value.
            it->detach();
            it->release();
        }
        if (succeeded) {
            // On success the result variable's value becomes the engine's result. If that cannot
            // be stored the call reports an error, with the pending error cleared.
            status = context.setResult(result->peek()) ? kXoExecStatusNormal : kXoExecStatusError;
            if (status == kXoExecStatusError) XoErrorReset();
        } else {
            // On failure the text the handler left in its result becomes the error's detail,
            // placed at the caller's line and column, or at 0, 0 without a caller.
            Xoexecerrors.addValue(kXoExecErrorExternalHandler, caller != nullptr ? caller->line : 0,
                                  caller != nullptr ? caller->column : 0, result->peek());
        }
        result->release();
    }
    // An argument the external keeps beyond the call must not reach the caller's containers.
    for (XoExternalVariable* argument : arguments) {
        if (argument->references > 1)
            if (auto* reference = dynamic_cast<XoExternalReferenceVariable*>(argument)) reference->detach();
        argument->release();
    }
    return status;
}
