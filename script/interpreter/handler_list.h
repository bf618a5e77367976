// A handler list: the compiled script of one object. Six arrays of handlers, one per handler
// kind, kept sorted by the caseless search key of the names so that lookups are binary
// searches (each kind remembers its last lookup, which a call in a loop or a recursion repeats),
// and the script-level declarations: script locals, globals and constants.
#pragma once

#include "foundation/values/value.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/name_index.h"
#include "script/parse/script_point.h"

#include <cstdint>
#include <vector>

class XoObject;
class XoVariable;
struct XoScriptIndexHandler;
struct XoScriptIndexScript;

// Whether some parsed script may hold a getProp or setProp handler of the name (caseless). A
// false answer is exact: no handler anywhere on any message path could answer a property
// message of that name, so it need not be sent. A true one may be a different name of the same
// hash.
bool XoHandlerListsMayHavePropertyHandler(XoNameRef name);
// The getProp and setProp handlers of every parsed script (none: no property message of any name
// can be answered); kept by the handler lists.
extern uint32_t XoHandlerListsPropertyHandlerCount;
// Called for every global a parse makes (script_index.h records those of each handler).
void XoHandlerListNoteGlobal(XoNameRef name);

class XoHandlerList {
  public:
    XoHandlerList() = default;
    ~XoHandlerList() {
        clear();
        forgetLookups();
    }
    XoHandlerList(const XoHandlerList&) = delete;
    XoHandlerList& operator=(const XoHandlerList&) = delete;

    // Replaces the list by the handlers of the script (UTF-16 data ending with a zero unit, or a
    // string). On failure the parse errors say why and the list is empty again, so that it is
    // sorted on every path. A text with a registered index (script_index.h) is read as the whole
    // parse reads it, except that each handler is checked and listed, its name, kind, lines and
    // statement count as the index has them, and parsed when first needed.
    bool parse(XoObject* object, XoDataRef script);
    bool parseString(XoObject* object, XoStringRef script);

    // 1 with the handler, or 11 (not found): a binary search in the kind's array.
    uint32_t findHandler(uint32_t kind, XoNameRef name, XoScriptHandler*& r_handler) const;
    // A linear caseless search, usable while parsing.
    bool hasHandler(uint32_t kind, XoNameRef name) const;
    void clear();

    XoParseStatus findVariable(XoNameRef name, bool skip_unquoted, XoExpression*& r_reference);
    XoParseStatus declareLocal(XoNameRef name, XoValueRef initial_value, XoExpression*& r_reference,
                               bool initialise_now);
    void declareGlobal(XoNameRef name);
    bool declareConstant(XoNameRef name, XoValueRef value);
    // Lent, or null.
    XoValueRef findConstant(XoNameRef name) const;

    // Lines "%s%s %@ %d %d": private mark, kind letter, name, first line, end line.
    bool listHandlers(bool include_private, XoStringRef& r_text) const;
    uint32_t countStatements() const;
    // The script locals and the script-level globals, each a new comma-separated list of names.
    bool listScriptLocals(XoStringRef& r_text) const;
    bool listScriptGlobals(XoStringRef& r_text) const;
    const std::vector<XoVariable*>& getScriptGlobals() const { return m_globals; }
    // The script locals in declaration order, the value each was declared with (null for none),
    // and a number that changes whenever the list is cleared, so that copies made from the
    // declarations (a behavior's locals kept per using object) know when to be made again.
    uint32_t getScriptLocalCount() const { return static_cast<uint32_t>(m_script_locals.size()); }
    XoNameRef getScriptLocalName(uint32_t index) const;
    XoValueRef getScriptLocalInitial(uint32_t index) const {
        return index < m_script_local_initials.size() ? m_script_local_initials[index] : nullptr;
    }
    uint32_t getGeneration() const { return m_generation; }

    // For handlers parsed when first needed: the text they are parsed from (null when every
    // handler was parsed with the list), and how many script locals, globals and constants
    // their parse sees (those declared above the handler); `Visible{}` sees them all.
    XoDataRef getText() const { return m_text; }
    struct Visible {
        uint32_t script_locals = UINT32_MAX;
        uint32_t globals = UINT32_MAX;
        uint32_t constants = UINT32_MAX;
    };
    Visible setVisible(Visible visible) {
        Visible before = m_visible;
        m_visible = visible;
        return before;
    }

    uint32_t getCount(uint32_t kind) const {
        return kind >= 1 && kind <= kXoHandlerKindCount ? static_cast<uint32_t>(m_handlers[kind - 1].size())
                                                        : 0;
    }
    XoScriptHandler* getHandler(uint32_t kind, uint32_t index) const { return m_handlers[kind - 1][index]; }
    XoObject* getObject() const { return m_object; }
    // Whether every kind's array is sorted by caseless search key (lookups rely on it).
    bool isSorted() const;

  private:
    // The handler-list loop over the text: with an index, each handler the index names is made
    // to be parsed later and any other handler word fails; with a record, each handler parsed
    // is added to the record's index.
    bool parseText(XoScriptPoint& point, const XoScriptIndexScript* index, XoScriptIndexScript* record);
    // At the loop position of the index's handler: checks its words and makes it.
    bool makeIndexedHandler(XoScriptPoint& point, const XoScriptIndexHandler& entry);
    void addHandler(XoScriptHandler* handler);
    void sort();
    // The position of the declared global of the name, or XoNameIndex::kNone.
    uint32_t findGlobal(XoNameRef name) const;
    // Drops the remembered lookups; called whenever the arrays change.
    void forgetLookups();

    std::vector<XoScriptHandler*> m_handlers[kXoHandlerKindCount];
    // The last lookup of each kind: its name (retained; names are unique, so the same name finds
    // the same handler) and what it found (null: none). A call in a loop or a recursion asks for
    // the same name again and again.
    mutable XoNameRef m_looked_up[kXoHandlerKindCount] = {};
    mutable XoScriptHandler* m_found[kXoHandlerKindCount] = {};
    XoObject* m_object = nullptr;
    std::vector<XoVariable*> m_script_locals;
    std::vector<XoValueRef> m_script_local_initials;
    uint32_t m_generation = 0;
    // While a script is parsed again with preserveVariables set: its former script locals, which
    // declarations of the same names take over with their values (taken slots are null).
    std::vector<XoVariable*> m_preserved;
    std::vector<XoVariable*> m_globals;
    struct Constant {
        XoNameRef name;
        XoValueRef value;
    };
    std::vector<Constant> m_constants;
    // The caseless indexes of the names of the script locals, the globals and the constants.
    XoNameIndex m_script_local_index;
    XoNameIndex m_global_index;
    XoNameIndex m_constant_index;
    XoDataRef m_text = nullptr;
    Visible m_visible;
};
