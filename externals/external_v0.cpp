// Version-0 externals: entry points, the handler table and handler calls.
#include "externals/external_v0.h"

#include "externals/external_calls_internal.h"
#include "externals/tarvish_external.h"

#include "foundation//text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "objects/object.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

// Drives a library whose handlers take and return C strings. First prepare binds the entry points
// and copies the table; after that a handler is known by its index in m_rows, which listHandlers
// reports and callHandler takes back. The letter of a row gives both its kind (C is 1, F is 2)
// and, when lower case, UTF-8 strings in place of native ones. Arguments are malloc'd and freed
// here, while results go back to the library's own free function if it supplied one.
bool IsUTF8Letter(uint32_t letter) {
    return letter == 'c' || letter == 'f';
}

char Upper(uint32_t letter) {
    return char(std::toupper(int(letter & 0xFF)));
}

bool SameNameCaseless(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Handed to the library so that it can release malloc'd texts with the engine's own allocator.
void EngineFree(void* pointer) {
    std::free(pointer);
}

// The parameter's value as a C string for the library (malloc'd), or null.
char* ParameterText(XoExecContext& context, XoParameter* parameter, bool utf8) {
    XoExecValue value = XoExecValueMakeNull();
    if (!parameter->evalTyped(context, value)) return nullptr;
    XoAutoRef<XoValueHeader> whole;
    XoAutoRef<XoString> text;
    if (!XoExecValueToValue(context, value.type, value.payload, whole.out()) ||
        !XoExternalValueToString(context, whole.get(), text.out()))
        return nullptr;
    if (!utf8) {
        char* normalised = nullptr;
        if (!XoStringNormalizeAndConvertToCString(text.get(), normalised)) return nullptr;
        // The normalised text comes from the engine's array allocator, but callHandler releases
        // arguments with std::free, so a malloc'd copy is needed.
        char* copy = XoExternalCopyBytes(normalised, std::strlen(normalised));
        XoMemoryDeleteArray(normalised);
        return copy;
    }
    return XoExternalStringToC(text.get(), true);
}

} // namespace

XoExternalV0::XoExternalV0(XoCustomValueRef library) : XoExternal(library) {}

XoExternalV0::~XoExternalV0() = default;

bool XoExternalV0::prepare() {
    // The version call is optional and comes before the table is asked for; without "getXtable"
    // the library is refused.
    if (auto set_version =
            reinterpret_cast<XoExternalSetInterfaceVersionEntry>(lookupSymbol("setExternalInterfaceVersion")))
        set_version(XO_EXTERNAL_V0_INTERFACE_VERSION);
    auto get_table = reinterpret_cast<XoExternalGetXtableEntry>(lookupSymbol("getXtable"));
    if (get_table == nullptr) return false;
    const char* name = nullptr;
    const XoExternalV0HandlerRow* table = nullptr;
    void (*library_free)(void*) = nullptr;
    get_table(static_cast<const XoExternalCallback*>(XoExternalV0CallbackTable()), EngineFree, &name, &table,
              &library_free);
    // What the library handed back is read through the checked view of memory.
    XoExternalMemoryView memory;
    // The mappings are loaded after get_table has run, so memory the library mapped during that
    // call is in the view. A null free function is accepted, but one outside executable memory is
    // not.
    if (!memory.loadProcessMappings() ||
        !memory.readCString(reinterpret_cast<uintptr_t>(name), kXoExternalNameLimit, m_name) ||
        !XoExternalReadV0Table(memory, reinterpret_cast<uintptr_t>(table), m_rows) ||
        (library_free != nullptr && !memory.isExecutable(reinterpret_cast<uintptr_t>(library_free))))
        return false;
    m_free = library_free;
    if (auto configure =
            reinterpret_cast<XoExternalConfigureSecurityEntry>(lookupSymbol("configureSecurity")))
        configure(static_cast<const XoExternalSecurityTable*>(XoExternalV0SecurityTable()));
    // Bound last, so after a refused prepare m_shutdown is still null and finalize does nothing.
    m_shutdown = reinterpret_cast<void (*)()>(lookupSymbol("shutdownXtable"));
    return true;
}

void XoExternalV0::finalize() {
    if (m_shutdown != nullptr) m_shutdown();
}

uint32_t XoExternalV0::getHandlerKind(uint32_t index) {
    if (index >= m_rows.size()) return 0;
    return Upper(m_rows[index].type) == 'C' ? 1 : 2;
}

bool XoExternalV0::listHandlers(ListCallback callback, void* context) {
    for (size_t i = 0; i < m_rows.size(); ++i) {
        const XoExternalTableRow& row = m_rows[i];
        // The UTF-8 row of a name replaces its native one.
        if (!IsUTF8Letter(row.type)) {
            bool replaced = false;
            // With rows "beep" of type C and "Beep" of type c, only the second is listed, under
            // its own index 1. The scan covers the whole table, so the order of the two rows does
            // not matter.
            for (const XoExternalTableRow& other : m_rows)
                if (IsUTF8Letter(other.type) && SameNameCaseless(other.name, row.name)) replaced = true;
            if (replaced) continue;
        }
        if (!callback(context, Upper(row.type) == 'C' ? 1 : 2, row.name.c_str(), uint32_t(i))) return false;
    }
    return true;
}

uint32_t XoExternalV0::callHandler(XoObject* object, uint32_t kind, uint32_t index, XoParameter* parameters) {
    if (index >= m_rows.size()) return kXoExecStatusNotHandled;
    const XoExternalTableRow& row = m_rows[index];
    // The caller's kind must agree with the row. A letter other than C or F in either case matches
    // no kind and is not handled.
    if (Upper(row.type) != (kind == 2 ? 'F' : 'C')) return kXoExecStatusNotHandled;
    bool utf8 = IsUTF8Letter(row.type);
    XoExecContext context(object, nullptr, nullptr);
    std::vector<char*> arguments;
    auto free_arguments = [&arguments]() {
        for (char* argument : arguments)
            std::free(argument);
    };
    // Parameters are evaluated in order and all of them before the handler runs. One failure frees
    // the texts made so far and the handler is not called.
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next) {
        char* text = ParameterText(context, parameter, utf8);
        if (text == nullptr) {
            XoErrorReset();
            free_arguments();
            return kXoExecStatusError;
        }
        arguments.push_back(text);
    }
    char* result = nullptr;
    XoExternalBool pass = 0, error = 0;
    {
        XoExternalCallScope scope;
        reinterpret_cast<XoExternalV0Handler>(row.callback)(arguments.data(), int(arguments.size()), &result,
                                                            &pass, &error);
    }
    free_arguments();
    // The error position is the calling script's; without a caller it is 0, 0.
    XoExecContext* caller = XoExternalCallerContext();
    uint16_t line = caller != nullptr ? caller->line : 0;
    uint16_t column = caller != nullptr ? caller->column : 0;
    if (error) {
        // The message is read out of result, so this must come before the library frees it.
        Xoexecerrors.addCString(kXoExecErrorExternalHandler, line, column, result != nullptr ? result : "");
        if (result != nullptr && m_free != nullptr) m_free(result);
        return kXoExecStatusError;
    }
    if (result != nullptr) {
        XoAutoRef<XoString> text;
        // A result that cannot be converted is dropped without failing the call; the status still
        // follows pass.
        if (XoExternalStringFromC(result, utf8, text.out()))
            context.setResult(text.get());
        else
            XoErrorReset();
        if (m_free != nullptr) m_free(result);
    } else {
        // A null result clears the script's result, whereas an empty string sets it to empty text.
        context.clearResult();
    }
    return pass ? kXoExecStatusPass : kXoExecStatusNormal;
}
