// The variable listings of handlers and handler lists: comma-separated names, as the name
// functions ("the localNames", "the variableNames") and debuggers read them.
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/variables.h"

#include <unordered_set>
#include <vector>

namespace {

// Appends the names, separated by commas, after a comma when the text already holds names
// and `separate` is set.
template <typename Items, typename NameOf>
bool AppendNames(XoStringRef text, const Items& items, NameOf name_of) {
    bool first = XoStringIsEmpty(text);
    for (const auto& item : items) {
        if (!XoStringAppendFormat(text, first ? "%@" : ",%@", name_of(item))) return false;
        first = false;
    }
    return true;
}

XoNameRef VariableName(const XoVariable* variable) {
    return variable->name;
}

bool NewList(XoStringRef& r_text) {
    return XoStringCreateMutable(0, r_text);
}

// Hands over the list, or releases it and answers false.
bool Finish(bool made, XoStringRef& x_text, XoStringRef& r_text) {
    if (!made) {
        XoValueRelease(x_text);
        return false;
    }
    r_text = x_text;
    return true;
}

} // namespace

bool XoHandlerList::listScriptLocals(XoStringRef& r_text) const {
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    return Finish(AppendNames(text, m_script_locals, VariableName), text, r_text);
}

bool XoHandlerList::listScriptGlobals(XoStringRef& r_text) const {
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    return Finish(AppendNames(text, m_globals, VariableName), text, r_text);
}

bool XoScriptHandler::listParameters(XoStringRef& r_text) const {
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    return Finish(AppendNames(text, m_parameter_declarations, [](const Declaration& d) { return d.name; }),
                  text, r_text);
}

bool XoScriptHandler::listLocals(XoStringRef& r_text) const {
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    return Finish(AppendNames(text, m_local_declarations, [](const Declaration& d) { return d.name; }), text,
                  r_text);
}

bool XoScriptHandler::listGlobals(XoStringRef& r_text) const {
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    std::vector<XoVariable*> globals(m_globals);
    std::unordered_set<const XoVariable*> listed(m_globals.begin(), m_globals.end());
    if (m_handler_list != nullptr)
        for (XoVariable* global : m_handler_list->getScriptGlobals())
            if (listed.insert(global).second) globals.push_back(global);
    return Finish(AppendNames(text, globals, VariableName), text, r_text);
}

bool XoScriptHandler::listVariableNames(bool globals, XoStringRef& r_text) {
    // A handler of an indexed text that has not run yet has declared nothing so far.
    ensureParsed();
    XoStringRef text = nullptr;
    if (!NewList(text)) return false;
    XoAutoRef<XoString> parameters, locals, script_locals, global_names;
    bool made =
        listParameters(parameters.out()) && listLocals(locals.out()) &&
        (m_handler_list == nullptr ? NewList(script_locals.out())
                                   : m_handler_list->listScriptLocals(script_locals.out())) &&
        (!globals || listGlobals(global_names.out())) &&
        XoStringAppendFormat(text, "%@\n%@\n%@", parameters.get(), locals.get(), script_locals.get()) &&
        (!globals || XoStringAppendFormat(text, "\n%@", global_names.get()));
    return Finish(made, text, r_text);
}
