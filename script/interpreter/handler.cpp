// Handlers: parsing, name resolution and running with bound parameters.
#include "script/interpreter/handler.h"

#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"
#include "script/nodes/control_nodes.h"
#include "script/nodes/handler_call_nodes.h"
#include "script/nodes/literal_node.h"
#include "script/parse/script_errors.h"
#include "script/parse/statement_ids.h"

#include <new>

namespace {

// Answers true only when the current token is in the table with the wanted row type. r_row is
// written just in that case, so callers may read it only after a true answer.
bool IsKeywordOfType(const XoScriptPoint& point, uint32_t table, uint32_t row_type,
                     const XoKeywordRow** r_row = nullptr) {
    const XoKeywordRow* row;
    if (point.lookupKeyword(table, row) != kXoParseStatusNormal || row->token_type != row_type) return false;
    if (r_row != nullptr) *r_row = row;
    return true;
}

bool IsConstantName(XoScriptPoint& point) {
    XoStringRef text = point.getTokenString();
    if (text == nullptr) return false;
    uint32_t length;
    // The constant table is searched by native characters. Text that has no such form gives a null
    // pointer and counts as no constant.
    const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
    return chars != nullptr && XoConstantTableLookup(chars, length) != nullptr;
}

bool IsFactorWord(const XoScriptPoint& point) {
    const XoKeywordRow* row;
    return point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal;
}

// Statuses that fail a statement at the handler level.
bool IsFailure(uint32_t status) {
    // The two repeat statuses count as failures because a loop would have consumed them. Reaching
    // the handler's own statement list means that no loop was around the statement.
    return status == kXoExecStatusError || status == kXoExecStatusNextRepeat ||
           status == kXoExecStatusExitRepeat;
}

// Ignores case, so a parameter written "IT" is still recognised as "it".
bool NameIs(XoNameRef name, const char* text) {
    return XoStringIsEqualToCString(XoNameGetString(name), text, kXoStringOptionsCaseless);
}

} // namespace

// The statement that the current token starts, made and parsed; null when it fails (the parse
// errors say why) or when the token starts no statement.
XoStatement* XoScriptParseStatement(XoScriptPoint& point, uint32_t type, uint16_t error_code) {
    // Control structures parse their statements through here: each level of nesting counts
    // against the recursion limit.
    if (XoStackIsExhaustedForNesting()) {
        // The limit is reported here instead of letting deeply nested structures run out of stack
        // while they parse.
        Xoparseerrors.add(kXoParseErrorRecursionLimit, point);
        return nullptr;
    }
    XoStatement* statement = nullptr;
    const XoKeywordRow* row = nullptr;
    // The order decides the meaning of a word: server text goes by its token type, then the
    // command table is tried, and an identifier that is not a command becomes a call of a handler
    // with that name.
    if (type == kXoTokenTypeServerText) {
        statement = NewStatementNode(static_cast<int16_t>(kXoStatementIdServerText));
    } else if (IsKeywordOfType(point, kXoKeywordTableCommand, kXoFactorTypeCommand, &row)) {
        statement = NewStatementNode(static_cast<int16_t>(row->code));
    } else if (type == kXoTokenTypeIdentifier) {
        XoNameRef name = point.getTokenName();
        statement = name != nullptr ? NewHandlerCallNode(name) : nullptr;
    }
    // Covers a token that starts no statement as well as a node that could not be allocated. Both
    // give the caller's error code.
    if (statement == nullptr) {
        Xoparseerrors.add(error_code, point);
        return nullptr;
    }
    if (statement->parse(point) != kXoParseStatusNormal) {
        // The node is not yet linked into a list, so nothing else would free it. The error is
        // added after the ones its own parse reported, giving them their context.
        delete statement;
        Xoparseerrors.add(error_code, point);
        return nullptr;
    }
    return statement;
}

XoScriptHandler::XoScriptHandler(XoHandlerKind kind, bool is_private) : m_private(is_private), m_kind(kind) {}

// Frees the parsed statements, the "it" reference and the references held by the three declaration
// lists. The variables in m_globals are left alone, since the handler merely points at them.
XoScriptHandler::~XoScriptHandler() {
    XoStatementListDelete(m_statements);
    delete m_it;
    for (auto* list : {&m_local_declarations, &m_parameter_declarations, &m_constant_declarations})
        for (Declaration& declaration : *list) {
            // A declaration owns a reference to its name and, where it has one, to its value.
            // Parameters are stored with a null value.
            XoValueRelease(declaration.name);
            XoValueRelease(declaration.value);
        }
    XoValueRelease(m_name);
}

// Parsing.

XoParseStatus XoScriptHandler::parseName(XoScriptPoint& point) {
    uint32_t type;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorHandlerWithoutName, point);
        return kXoParseStatusError;
    }
    const XoKeywordRow* row;
    bool is_function = IsKeywordOfType(point, kXoKeywordTableFactor, kXoFactorTypeFunction);
    // A command word cannot name a handler, because XoScriptParseStatement would take it as the
    // command and never as a call. The row with the log statement's code is the one exception.
    bool is_command = IsKeywordOfType(point, kXoKeywordTableCommand, kXoFactorTypeCommand, &row) &&
                      row->code != kXoStatementIdLog;
    XoNameRef name = type == kXoTokenTypeIdentifier ? point.getTokenName() : nullptr;
    if (name == nullptr || is_function || is_command) {
        Xoparseerrors.add(kXoParseErrorHandlerName, point);
        return kXoParseStatusError;
    }
    // The handler keeps its own reference to the name, which the destructor or ensureParsed drops.
    m_name = XoValueRetainAs(name);
    return kXoParseStatusNormal;
}

bool XoScriptHandler::addParameter(XoScriptPoint& point, XoNameRef name, bool by_reference) {
    // Parameter positions are stored in 16 bits by the variable references, so the count is
    // limited before another is added.
    if (m_parameter_declarations.size() >= kXoVariableSlotCount) {
        Xoparseerrors.add(kXoParseErrorCountLimit, point);
        return false;
    }
    // Names compare without regard to case, so "a" and "A" in one list are duplicates.
    if (FindDeclaration(m_parameter_index, m_parameter_declarations, name) != XoNameIndex::kNone) {
        Xoparseerrors.add(kXoParseErrorDuplicateParameter, point);
        return false;
    }
    m_parameter_declarations.push_back(
        {XoValueRetainAs(name), nullptr, static_cast<uint8_t>(by_reference ? 1 : 0)});
    // The index must grow in step with the vector: the position it finds for a name is used
    // directly as the subscript into m_parameter_declarations.
    m_parameter_index.add(name);
    return true;
}

// Reads the rest of the handler's first line. A property handler may start with a key in brackets,
// which becomes parameter 0; the names after it are added in order until the line ends.
XoParseStatus XoScriptHandler::parseParameters(XoScriptPoint& point) {
    uint32_t type;
    if (m_property_handler) {
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusNormal && type == kXoTokenTypeLeftBracket) {
            XoNameRef key = nullptr;
            if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeIdentifier ||
                (key = point.getTokenName()) == nullptr || !addParameter(point, key, false) ||
                point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeRightBracket) {
                Xoparseerrors.add(kXoParseErrorParameterList, point);
                return kXoParseStatusError;
            }
            // Remembered for bindParameters, which drops the leading argument of a property
            // handler that declares no key.
            m_has_key = true;
        } else if (read == kXoParseStatusNormal) {
            // The token was not a bracket, so it is the first ordinary parameter and must be read
            // again by the loop below.
            point.backUp();
        }
    }
    for (;;) {
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (read != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorParameterList, point);
            return kXoParseStatusError;
        }
        // Commas are just skipped, so "a,b" and "a b" both declare two parameters.
        if (type == kXoTokenTypeComma) continue;
        XoStringRef text = point.getTokenString();
        // Factor words and built-in constants are refused, since the expression parser gives these
        // words a meaning of their own.
        if (type != kXoTokenTypeIdentifier || text == nullptr || IsFactorWord(point) ||
            IsConstantName(point)) {
            Xoparseerrors.add(kXoParseErrorParameterList, point);
            return kXoParseStatusError;
        }
        // A leading "@" passes the parameter by reference.
        bool by_reference = XoStringGetLength(text) > 1 && XoStringGetCharAtIndex(text, 0) == '@';
        // For "@total" the declared name is "total" with the by-reference flag set. A lone "@" has
        // length 1 and so is not treated as a reference mark.
        XoAutoRef<XoName> name;
        if (by_reference) {
            XoAutoRef<XoString> rest;
            if (!XoStringCopySubstring(text, XoRange{1, XoStringGetLength(text) - 1}, rest.out()) ||
                !XoNameCreate(rest.get(), name.out()))
                return kXoParseStatusError;
        } else {
            name.reset(XoValueRetainAs(point.getTokenName()));
        }
        if (!addParameter(point, name.get(), by_reference)) return kXoParseStatusError;
    }
}

XoParseStatus XoScriptHandler::parse(XoScriptPoint& point, bool property_handler) {
    // The handler list must be known before names are resolved, since findVariable and
    // findConstant turn to it when the handler itself has no match.
    m_first_line = point.getLine();
    m_handler_list = point.getHandlerList();
    m_property_handler = property_handler;
    if (parseName(point) != kXoParseStatusNormal || parseParameters(point) != kXoParseStatusNormal)
        return kXoParseStatusError;

    // "it" is an implicit local unless a parameter takes the name.
    bool it_is_parameter = false;
    // The reference made here is flagged as a parameter and carries its position, so the "it"
    // services of the context read and write that parameter instead of a separate local.
    for (uint32_t i = 0; i < m_parameter_declarations.size(); i++)
        if (NameIs(m_parameter_declarations[i].name, "it")) {
            it_is_parameter = true;
            m_it = new (std::nothrow) XoVariableReference(this, static_cast<uint16_t>(i), true);
        }
    if (!it_is_parameter) {
        XoExpression* reference = nullptr;
        XoNameRef it = XoNAME("it");
        // As this comes before the body, "it" takes the first local slot. The empty name as
        // initial value makes it start empty; with a null one it would start out as its own name.
        if (it == nullptr || declareLocal(it, kXoEmptyName, reference) != kXoParseStatusNormal)
            return kXoParseStatusError;
        // The handler owns this reference and deletes it in its destructor.
        m_it = static_cast<XoVariableReference*>(reference);
    }
    // Catches a failed allocation in the parameter branch above.
    if (m_it == nullptr) return kXoParseStatusError;

    if (point.skipToEndOfLine() == kXoParseStatusError) {
        Xoparseerrors.add(kXoParseErrorParameterLine, point);
        return kXoParseStatusError;
    }
    // While the body parses, the point resolves names and declares locals through this handler. It
    // is unset again after success and failure alike, so that later parsing outside the handler
    // does not declare into it.
    point.setHandler(this);
    XoParseStatus status = parseBody(point);
    point.setHandler(nullptr);
    return status;
}

XoParseStatus XoScriptHandler::parseBody(XoScriptPoint& point) {
    // Points at the link to fill next: first m_statements, then the next field of the last
    // statement. Appending thus needs no walk, and after a failure the statements linked so far
    // belong to the handler and are freed with it.
    XoStatement** tail = &m_statements;
    for (;;) {
        uint32_t type;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusEndOfText) {
            Xoparseerrors.add(kXoParseErrorEndOfText, point);
            return kXoParseStatusError;
        }
        if (read == kXoParseStatusError) {
            Xoparseerrors.add(kXoParseErrorUnexpectedToken, point);
            return kXoParseStatusError;
        }
        if (read == kXoParseStatusEndOfLine) {
            // Moves on to the following line. Text that ends here has no end line for the handler,
            // which is an error.
            if (point.skipToEndOfLine() == kXoParseStatusEndOfText) {
                Xoparseerrors.add(kXoParseErrorEndOfText, point);
                return kXoParseStatusError;
            }
            continue;
        }
        const XoKeywordRow* row = nullptr;
        // Server text is not looked up as a word, so its content cannot be mistaken for a keyword.
        bool keyword = type != kXoTokenTypeServerText &&
                       point.lookupKeyword(kXoKeywordTableCommand, row) == kXoParseStatusNormal;
        if (keyword && row->token_type == kXoFactorTypeEnd) {
            XoNameRef name;
            if (point.nextToken(type) != kXoParseStatusNormal) {
                Xoparseerrors.add(kXoParseErrorEndWithoutName, point);
                return kXoParseStatusError;
            }
            // The word after "end" must be this handler's name, in any case of letters. Ends of
            // nested control structures should have been read by their own parse, so another name
            // here is an error.
            if ((name = point.getTokenName()) == nullptr || !XoNameIsEqualToCaseless(name, m_name)) {
                Xoparseerrors.add(kXoParseErrorEndName, point);
                return kXoParseStatusError;
            }
            m_end_line = point.getLine();
            // The answer is ignored because the text may well stop after the last handler.
            point.skipToEndOfLine();
            return kXoParseStatusNormal;
        }
        // Words of the command table that are neither commands nor "end" belong inside some
        // structure and cannot start a statement at this level.
        if (keyword && row->token_type != kXoFactorTypeCommand) {
            Xoparseerrors.add(kXoParseErrorStructureWord, point);
            return kXoParseStatusError;
        }
        if (!keyword && type != kXoTokenTypeIdentifier && type != kXoTokenTypeServerText) {
            Xoparseerrors.add(kXoParseErrorUnexpectedToken, point);
            return kXoParseStatusError;
        }
        XoStatement* statement = XoScriptParseStatement(point, type, kXoParseErrorStatement);
        if (statement == nullptr) return kXoParseStatusError;
        *tail = statement;
        // The statement is now linked, so the next one goes behind it.
        tail = &statement->next;
    }
}

// Names.

uint32_t XoScriptHandler::FindDeclaration(const XoNameIndex& index,
                                          const std::vector<Declaration>& declarations, XoNameRef name) {
    // The index supplies candidate positions and the callback confirms each against the real name.
    // The answer is a subscript into the same vector, or kNone.
    return index.find(
        name, [&](uint32_t position) { return XoNameIsEqualToCaseless(declarations[position].name, name); });
}

uint32_t XoScriptHandler::findGlobal(XoNameRef name) const {
    return m_global_index.find(
        name, [&](uint32_t position) { return XoNameIsEqualToCaseless(m_globals[position]->name, name); });
}

// Globals are left out on purpose of the name: a name known only as a global answers false.
bool XoScriptHandler::hasLocalOrParameter(XoNameRef name) const {
    return FindDeclaration(m_local_index, m_local_declarations, name) != XoNameIndex::kNone ||
           FindDeclaration(m_parameter_index, m_parameter_declarations, name) != XoNameIndex::kNone;
}

// Resolves in a fixed order: locals, parameters, globals declared in this handler, names starting
// with "$", then the handler list. A local therefore hides a parameter of the same name. Each
// match gives a newly made reference that the caller owns.
XoParseStatus XoScriptHandler::findVariable(XoNameRef name, XoExpression*& r_reference) {
    XoExpression* reference = nullptr;
    if (uint32_t local = FindDeclaration(m_local_index, m_local_declarations, name);
        local != XoNameIndex::kNone)
        reference = new (std::nothrow) XoVariableReference(this, static_cast<uint16_t>(local), false);
    else if (uint32_t parameter = FindDeclaration(m_parameter_index, m_parameter_declarations, name);
             parameter != XoNameIndex::kNone)
        reference = new (std::nothrow) XoVariableReference(this, static_cast<uint16_t>(parameter), true);
    else if (uint32_t global = findGlobal(name); global != XoNameIndex::kNone)
        reference = new (std::nothrow) XoVariableReference(m_globals[global], 0, false);
    if (reference != nullptr) {
        r_reference = reference;
        return kXoParseStatusNormal;
    }
    if (XoStringGetLength(XoNameGetString(name)) > 0 &&
        XoStringGetCharAtIndex(XoNameGetString(name), 0) == '$') {
        // A "$" name needs no declaration: the global variable is created on first use. Nothing is
        // added to m_globals, so the next use takes this path again.
        XoVariable* global = XoVariableEnsureGlobal(name);
        if (global == nullptr ||
            (reference = new (std::nothrow) XoVariableReference(global, 0, false)) == nullptr)
            return kXoParseStatusError;
        r_reference = reference;
        return kXoParseStatusNormal;
    }
    // No match is not an error. It lets findOrDeclareVariable go on and declare the name.
    if (m_handler_list == nullptr) return kXoParseStatusNoMatch;
    return m_handler_list->findVariable(name, true, r_reference);
}

// Adds a local without looking for an existing one, so callers search first, as
// findOrDeclareVariable does. A null initial value means the variable will read as its own name.
XoParseStatus XoScriptHandler::declareLocal(XoNameRef name, XoValueRef initial_value,
                                            XoExpression*& r_reference) {
    if (m_local_declarations.size() >= kXoVariableSlotCount) {
        Xoparseerrors.addValue(kXoParseErrorCountLimit, 0, 0, name);
        return kXoParseStatusError;
    }
    // The size before the push is the position the new local will have, so the reference is made
    // before the declaration is added.
    XoVariableReference* reference = new (std::nothrow)
        XoVariableReference(this, static_cast<uint16_t>(m_local_declarations.size()), false);
    if (reference == nullptr) return kXoParseStatusError;
    m_local_declarations.push_back(
        {XoValueRetainAs(name), initial_value != nullptr ? XoValueRetain(initial_value) : nullptr, 0});
    m_local_index.add(name);
    // A declaration made while the handler runs ("do" text) gets its variable at once.
    if (m_depth > 0) {
        XoVariable* variable = XoVariable::Create(name);
        if (variable != nullptr) {
            if (initial_value != nullptr)
                variable->setValue(initial_value);
            else {
                variable->setValue(name);
                variable->unquoted = 1;
            }
        }
        // Pushed even when it is null, so that positions in m_locals keep matching those in
        // m_local_declarations.
        m_locals.push_back(variable);
    }
    r_reference = reference;
    return kXoParseStatusNormal;
}

void XoScriptHandler::declareGlobal(XoNameRef name) {
    // Declaring the same global twice has no further effect, which keeps one position for each
    // name in m_globals.
    if (findGlobal(name) != XoNameIndex::kNone) return;
    if (XoVariable* global = XoVariableEnsureGlobal(name)) {
        m_globals.push_back(global);
        // The index gets the name held by the variable itself, the same one that findGlobal
        // compares against.
        m_global_index.add(global->name);
    }
}

bool XoScriptHandler::declareConstant(XoNameRef name, XoValueRef value) {
    // The handler takes its own references to both name and value; the caller keeps the ones it
    // had.
    m_constant_declarations.push_back({XoValueRetainAs(name), XoValueRetain(value), 0});
    m_constant_index.add(name);
    return true;
}

// The handler's own constants come before those of its list. The value is lent: no reference is
// added, so the caller must not release it.
XoValueRef XoScriptHandler::findConstant(XoNameRef name) {
    if (uint32_t constant = FindDeclaration(m_constant_index, m_constant_declarations, name);
        constant != XoNameIndex::kNone)
        return m_constant_declarations[constant].value;
    return m_handler_list != nullptr ? m_handler_list->findConstant(name) : nullptr;
}

// Null for a handler that has not been parsed yet, because parse makes m_it.
XoVariable* XoScriptHandler::getItVariable(XoExecContext& context) {
    return m_it != nullptr ? m_it->getVariable(context) : nullptr;
}

uint32_t XoScriptHandler::countStatements() const {
    // An unparsed handler answers from the count stored with its index entry, so asking does not
    // force a parse.
    return m_pending != nullptr ? m_pending->statements : XoStatementListCount(m_statements);
}

// Parsing when first needed.

bool XoScriptHandler::setPending(XoHandlerList* list, XoNameRef name, uint16_t first_line, uint16_t end_line,
                                 const Pending& pending) {
    // The entry is copied first, so running out of memory leaves the other fields unchanged.
    m_pending.reset(new (std::nothrow) Pending(pending));
    if (m_pending == nullptr) return false;
    m_handler_list = list;
    m_property_handler = m_kind == kXoHandlerKindGetProp || m_kind == kXoHandlerKindSetProp;
    m_name = XoValueRetainAs(name);
    // The lines are known before the parse so that errors can name a place, and ensureParsed later
    // checks its own result against them.
    m_first_line = first_line;
    m_end_line = end_line;
    return true;
}

bool XoScriptHandler::ensureParsed() {
    // With nothing pending, the earlier outcome is repeated: a handler that failed once is not
    // parsed again.
    if (m_pending == nullptr) return !m_parse_failed;
    // Moving the entry out and setting the failed flag before any parsing means that a call
    // arriving here during the parse answers false instead of starting a second parse.
    std::unique_ptr<Pending> pending = std::move(m_pending);
    XoHandlerList* list = m_handler_list;
    // Holds the indexed name while parseName stores a new one. m_name is emptied below, so
    // overwriting it loses no reference.
    XoAutoRef<XoName> name(m_name);
    uint16_t first_line = m_first_line;
    uint16_t end_line = m_end_line;
    m_name = nullptr;
    m_parse_failed = true;
    XoScriptPoint point;
    if (list == nullptr || list->getText() == nullptr ||
        !point.initFromData(list->getText(), list->getObject(), list)) {
        m_name = name.take();
        return false;
    }
    // The end minus the length is the start of the text, the base from which the stored start and
    // resume offsets count.
    const XoUnichar* units = point.getEnd() - point.getLength();
    point.setPosition(units + pending->start.offset);
    point.setLine(pending->start.line);
    point.setColumn(pending->start.column);
    // The handler word (and "private") as the list's loop read them.
    uint32_t type;
    // One word is skipped for a plain handler and two for a private one, which leaves the point at
    // the name, where parseName expects it.
    bool words = point.nextToken(type) == kXoParseStatusNormal &&
                 (!m_private || point.nextToken(type) == kXoParseStatusNormal);
    // The parse sees the settings and declarations that the list's parse of the text saw.
    bool explicit_variables = Xoexplicitvariables;
    // Both this setting and the list's visible counts are shared with other parsing, so they are
    // saved here and put back after the parse whatever its outcome.
    Xoexplicitvariables = false;
    // Limits the list to the script locals, globals and constants counted for this handler.
    // Without it, a late parse could resolve a name to something declared further down the text.
    XoHandlerList::Visible visible_before =
        list->setVisible({pending->script_locals, pending->globals, pending->constants});
    bool parsed = words && parse(point, m_property_handler) == kXoParseStatusNormal;
    list->setVisible(visible_before);
    Xoexplicitvariables = explicit_variables;
    // It must be the handler the index described, ending where the list's loop went on.
    bool same = parsed && m_name == name.get() && m_first_line == first_line && m_end_line == end_line &&
                point.getPosition() == units + pending->resume;
    if (!same) {
        // A parse that worked but does not match the index reports the handler's first line. A
        // parse that failed reports where it stopped.
        if (parsed)
            Xoparseerrors.addAt(kXoParseErrorHandler, first_line, 1);
        else
            Xoparseerrors.add(kXoParseErrorHandler, point);
        // The indexed name and lines are put back, since execute still uses them to report the
        // failed call. The failed flag set above stays on.
        XoValueRelease(m_name);
        m_name = name.take();
        m_first_line = first_line;
        m_end_line = end_line;
        return false;
    }
    m_parse_failed = false;
    return true;
}

// Running.

XoScriptHandler::Frame::~Frame() {
    // Must come before the pools are deleted: both calls compare slots against the pooled objects
    // and clear those through their pointers.
    releaseParameters();
    releaseLocals();
    // The pools own their variables. A container does not delete its variable here by itself, so
    // the variable goes first and the container after it.
    for (XoContainer* container : slotContainers)
        if (container != nullptr) {
            delete container->variable;
            delete container;
        }
    for (XoVariable* variable : localVariables)
        delete variable;
}

inline XoContainer* XoScriptHandler::Frame::slotContainer(uint32_t slot, XoNameRef name) {
    // The quick path of a repeated call: the pooled container is reused when its variable has this
    // very name. Names are compared by pointer; a mismatch goes to the slower function, which
    // renames.
    if (slot < slotContainers.size() && slotContainers[slot] != nullptr &&
        slotContainers[slot]->variable->name == name)
        return slotContainers[slot];
    return makeSlotContainer(slot, name);
}

inline XoVariable* XoScriptHandler::Frame::localVariable(uint32_t index, XoNameRef name) {
    if (index < localVariables.size() && localVariables[index] != nullptr &&
        localVariables[index]->name == name)
        return localVariables[index];
    return makeLocalVariable(index, name);
}

XoContainer* XoScriptHandler::Frame::makeSlotContainer(uint32_t slot, XoNameRef name) {
    // New places are filled with null, which marks containers that still have to be made.
    if (slot >= slotContainers.size()) slotContainers.resize(slot + 1, nullptr);
    XoContainer*& container = slotContainers[slot];
    if (container == nullptr) {
        XoVariable* variable = XoVariable::Create(name);
        container = variable != nullptr ? new (std::nothrow) XoContainer() : nullptr;
        // Reached when either allocation fails. Deleting a null variable does nothing, and the
        // slot stays null so that a later run can try again.
        if (container == nullptr) {
            delete variable;
            return nullptr;
        }
        container->variable = variable;
    } else if (container->variable->name != name) {
        // The container comes from an earlier run under another name and is kept, with its
        // variable renamed.
        container->variable->rename(name);
    }
    return container;
}

XoVariable* XoScriptHandler::Frame::makeLocalVariable(uint32_t index, XoNameRef name) {
    if (index >= localVariables.size()) localVariables.resize(index + 1, nullptr);
    XoVariable*& variable = localVariables[index];
    // Creation may fail and leave null in the pool. execute treats that answer as being out of
    // memory.
    if (variable == nullptr)
        variable = XoVariable::Create(name);
    else if (variable->name != name)
        variable->rename(name);
    return variable;
}

// Ends the use of the parameter slots but keeps the pooled containers for the next run.
// By-reference slots hold a container of the caller, which is neither cleared nor deleted.
void XoScriptHandler::Frame::releaseParameters() {
    for (size_t i = 0; i < parameters.size(); i++) {
        XoContainer* slot = parameters[i];
        if (slot == nullptr) continue;
        // The value goes now: a caller's array must not stay shared with a finished run.
        if (i < slotContainers.size() && slot == slotContainers[i]) slot->variable->clear();
        parameters[i] = nullptr;
    }
}

void XoScriptHandler::Frame::releaseLocals() {
    for (size_t i = 0; i < locals.size(); i++) {
        XoVariable* local = locals[i];
        if (local == nullptr) continue;
        // A pooled variable is emptied for reuse. The test is on the pointer and not on the index,
        // because locals added during a run sit in the same vector behind the pooled ones.
        if (i < localVariables.size() && local == localVariables[i])
            local->clear();
        else
            delete local; // declared by "do" text during the run
        locals[i] = nullptr;
    }
}

// Fills the frame's slots from the call's arguments. It runs before execute swaps the frame in, so
// an argument that names this handler's own variables still reads those of the outer run. On
// failure the caller releases the slots.
bool XoScriptHandler::bindParameters(XoExecContext& context, XoParameter* parameters, Frame& x_frame) {
    uint32_t actual = 0;
    for (XoParameter* parameter = parameters; parameter != nullptr; parameter = parameter->next)
        actual++;
    // The count is kept in 16 bits: more parameters cannot be told apart.
    if (actual >= kXoVariableSlotCount) return false;
    // The count includes a key that is skipped below. It changes before the arguments are
    // evaluated, and execute restores the old one.
    m_actual_parameter_count = static_cast<uint16_t>(actual);
    // A property handler without a key parameter does not bind the key.
    XoParameter* parameter = parameters;
    if (m_property_handler && !m_has_key && parameter != nullptr) parameter = parameter->next;
    uint32_t declared = static_cast<uint32_t>(m_parameter_declarations.size());
    // With 3 arguments and 2 declared parameters there are 3 slots, the last under the empty name.
    // With 1 argument and 3 parameters the last two slots get variables without a value being put.
    uint32_t slots = actual > declared ? actual : declared;
    x_frame.parameters.resize(slots, nullptr);
    for (uint32_t i = 0; i < slots; i++) {
        bool by_reference = i < declared && (m_parameter_declarations[i].flags & 1) != 0;
        if (by_reference) {
            // A by-reference parameter needs an argument with a container of its own. A missing
            // argument or a plain expression fails the call.
            if (parameter == nullptr || parameter->getContainer() == nullptr) return false;
            x_frame.parameters[i] = parameter->getContainer();
        } else {
            XoNameRef name = i < declared ? m_parameter_declarations[i].name : kXoEmptyName;
            XoContainer* container = x_frame.slotContainer(i, name);
            if (container == nullptr) return false;
            x_frame.parameters[i] = container;
            if (parameter != nullptr) {
                XoExecValue value = XoExecValueMakeNull();
                if (!parameter->evalTyped(context, value)) return false;
                container->variable->putTypedValue(context, value, nullptr, 0, kXoPutModeInto);
                // The put's outcome is read from the context's status.
                if (context.hasError()) return false;
            }
        }
        if (parameter != nullptr) parameter = parameter->next;
    }
    return true;
}

// Runs the handler once: parse if still pending, take a frame, bind the arguments, set up the
// locals, swap the frame in, run the statements, then undo these steps in reverse. The answer is
// the handler's outcome, which carries more than the normal or error left in context.status.
uint32_t XoScriptHandler::execute(XoExecContext& context, XoParameter* parameters) {
    // A handler of an indexed text is parsed at its first run; one that does not parse reports
    // its parse errors and fails the call.
    if ((m_pending != nullptr || m_parse_failed) && !ensureParsed()) {
        Xoexecerrors.addValue(kXoExecErrorCallHandlerFailed, m_first_line, 1, m_name);
        return kXoExecStatusError;
    }
    // The count of runs in progress is kept in 16 bits: one more is the recursion error.
    if (m_depth == INT16_MAX) {
        Xoexecerrors.addAt(kXoExecErrorRecursionLimit, m_first_line, 1);
        return kXoExecStatusError;
    }
    // The frame of this depth, kept from an earlier run when there was one; beyond the pooled
    // depths (or when memory runs out) a frame of this call's own.
    std::unique_ptr<Frame> own_frame;
    Frame* frame = nullptr;
    if (m_depth >= 0 && m_depth < kPooledFrameDepth) {
        // The pool grows one depth at a time, as recursion first reaches it. Frames stay for later
        // runs so that their containers and variables need not be made again.
        if (m_frames.size() <= static_cast<size_t>(m_depth))
            m_frames.resize(static_cast<size_t>(m_depth) + 1);
        if (m_frames[static_cast<size_t>(m_depth)] == nullptr)
            m_frames[static_cast<size_t>(m_depth)].reset(new (std::nothrow) Frame());
        frame = m_frames[static_cast<size_t>(m_depth)].get();
    }
    // The local owner frees this frame when the call returns, unlike the pooled ones.
    if (frame == nullptr) {
        own_frame.reset(new (std::nothrow) Frame());
        frame = own_frame.get();
        if (frame == nullptr) {
            Xoexecerrors.addValue(kXoExecErrorBinding, static_cast<uint16_t>(m_first_line - 1), 1, m_name);
            return kXoExecStatusError;
        }
    }
    // A recursive call overwrites the count that the outer run still needs, so it is kept here and
    // restored on the way out.
    uint16_t saved_actual = m_actual_parameter_count;
    if (!bindParameters(context, parameters, *frame)) {
        // Binding may stop after some slots are filled. These are emptied now, as the frame has
        // not been swapped in and nothing later would do it.
        frame->releaseParameters();
        m_actual_parameter_count = saved_actual;
        context.status = kXoExecStatusNormal;
        Xoexecerrors.addValue(kXoExecErrorBinding, static_cast<uint16_t>(m_first_line - 1), 1, m_name);
        return kXoExecStatusError;
    }

    // A recursive run keeps its own parameters and locals: the frame holds the outer run's
    // while this one runs.
    size_t declared_locals = m_local_declarations.size();
    bool out_of_memory = false;
    frame->locals.resize(declared_locals, nullptr);
    for (size_t i = 0; i < declared_locals; i++) {
        const Declaration& declaration = m_local_declarations[i];
        XoVariable* variable = frame->localVariable(static_cast<uint32_t>(i), declaration.name);
        if (variable != nullptr) {
            // Pooled variables carry nothing over: each run sets the declared initial value again,
            // or the variable's own name marked as unquoted.
            if (declaration.value != nullptr)
                variable->setValue(declaration.value);
            else {
                variable->setValue(declaration.name);
                variable->unquoted = 1;
            }
        } else {
            // The loop goes on so that the remaining slots are still set. The body is then
            // skipped, and the cleanup below runs as usual.
            out_of_memory = true;
        }
        frame->locals[i] = variable;
    }
    // Makes this run's variables the current ones, which references reach through the handler. The
    // frame now holds what was current before, until the second swap.
    m_parameters.swap(frame->parameters);
    m_locals.swap(frame->locals);

    // A depth above 0 tells declareLocal to create variables at once, so it rises only after
    // m_locals is the list of this run.
    m_depth++;
    // Done after binding, so arguments that use the caller's result are evaluated while it still
    // exists.
    context.clearResult();
    uint32_t answer = kXoExecStatusNormal;
    if (out_of_memory) {
        answer = kXoExecStatusError;
        Xoexecerrors.addValue(kXoExecErrorStatement, m_first_line, 1, m_name);
    }
    // The debugger sees the first line, each statement and the end line; it may stop the run.
    bool stopped = false;
    if (!out_of_memory && XoDebuggerIsActive()) {
        XoDebuggerTrace(context, m_first_line, 0);
        // A stop asked for at the first line keeps the statement loop from starting, but the
        // cleanup still runs.
        stopped = Xoexitall;
    }
    for (XoStatement* statement = out_of_memory || stopped ? nullptr : m_statements; statement != nullptr;
         statement = statement->next) {
        if (XoDebuggerIsActive()) {
            XoDebuggerTrace(context, statement->line, statement->column);
            if (Xoexitall) break;
        }
        // The position is set before running so that errors raised inside the statement point at
        // it.
        context.line = statement->line;
        context.column = statement->column;
        // Cleared for each statement, since the status read after exec must come from this
        // statement alone.
        context.status = kXoExecStatusNormal;
        statement->exec(context);
        uint32_t status = context.status;
        // A failure offered to the debugger is run again while trace mode stays on; once trace
        // mode goes off the failure is judged on the status it had before that retry.
        while (IsFailure(status) && !Xoexitall && XoDebuggerCanBreakOnError()) {
            XoDebuggerReportError(context, statement->line, statement->column, kXoExecErrorStatement);
            // Leaving here keeps the failed status, so the failure is still reported below unless
            // everything is being stopped.
            if (!Xotracing || Xoexitall) break;
            context.status = kXoExecStatusNormal;
            statement->exec(context);
            status = context.status;
        }
        if (status == kXoExecStatusNormal) {
            // A full stop ends the loop even after a statement that went well, and the answer
            // stays normal.
            if (Xoexitall) break;
            continue;
        }
        if (IsFailure(status)) {
            // When everything is being stopped, no error line is added and the answer stays
            // normal.
            if (Xoexitall) break;
            Xoexecerrors.addValue(kXoExecErrorStatement, statement->line, statement->column, m_name);
            answer = kXoExecStatusError;
        } else if (status == kXoExecStatusExitHandler || status == kXoExecStatusExitSwitch ||
                   status == kXoExecStatusReturn) {
            // Leaving the handler early is an ordinary end. An exit from a switch that reaches
            // this level is treated the same way.
            answer = kXoExecStatusNormal;
        } else {
            // Other statuses go to the caller unchanged through the return value.
            answer = status;
        }
        break;
    }
    // The end line is traced after an early return or an error too, not just when the last
    // statement was reached.
    if (!out_of_memory && !Xoexitall && XoDebuggerIsActive()) XoDebuggerTrace(context, m_end_line, 0);
    m_depth--;

    // Puts the outer run's variables back first. The frame then holds this run's own, and the two
    // releases below cannot touch the outer ones.
    m_parameters.swap(frame->parameters);
    m_locals.swap(frame->locals);
    frame->releaseParameters();
    frame->releaseLocals();
    // Declarations added while running ("local" in "do" text) end with the run.
    while (m_local_declarations.size() > declared_locals) {
        // With 3 locals at the start and 2 added by "do" text, the last two are dropped here. They
        // go from the back because the index can remove just its last entry, and both must stay
        // the same length. Their variables went with releaseLocals.
        XoValueRelease(m_local_declarations.back().name);
        XoValueRelease(m_local_declarations.back().value);
        m_local_declarations.pop_back();
        m_local_index.removeLast();
    }
    m_actual_parameter_count = saved_actual;
    // The context learns only of failure or success. Finer outcomes are in the answer alone.
    context.status = answer == kXoExecStatusError ? kXoExecStatusError : kXoExecStatusNormal;
    return answer;
}

// The name resolution the parsers reach through the script point.

XoParseStatus XoScriptPoint::findVariable(XoNameRef name, XoExpression*& r_reference) {
    // A handler being parsed takes precedence and asks its list by itself. The list is asked
    // directly only for text outside a handler.
    if (getHandler() != nullptr) return getHandler()->findVariable(name, r_reference);
    if (getHandlerList() != nullptr) return getHandlerList()->findVariable(name, false, r_reference);
    return kXoParseStatusNoMatch;
}

XoParseStatus XoScriptPoint::findOrDeclareVariable(XoNameRef name, XoValueRef initial_value,
                                                   XoExpression*& r_reference) {
    XoParseStatus found = findVariable(name, r_reference);
    // An error is passed on like a match, so a failed lookup does not end in a second declaration
    // of the name.
    if (found != kXoParseStatusNoMatch) return found;
    // The new local belongs to the innermost scope at hand: the handler if there is one, otherwise
    // the list.
    if (getHandler() != nullptr) return getHandler()->declareLocal(name, initial_value, r_reference);
    if (getHandlerList() != nullptr)
        return getHandlerList()->declareLocal(name, initial_value, r_reference, true);
    return kXoParseStatusNoMatch;
}

XoParseStatus XoScriptPoint::findOrDeclareUnquoted(XoNameRef name, XoExpression*& r_reference) {
    // The null initial value is what makes the word unquoted: until something is put into the
    // variable, it reads as its own name.
    if (getHandler() != nullptr || getHandlerList() != nullptr)
        return findOrDeclareVariable(name, nullptr, r_reference);
    // Outside any script nothing can be declared: the word reads as itself.
    XoLiteral* literal = new (std::nothrow) XoLiteral(name);
    if (literal == nullptr) return kXoParseStatusError;
    r_reference = literal;
    return kXoParseStatusNormal;
}

XoParseStatus XoScriptPoint::findDeclaredConstant(XoNameRef name, XoExpression*& r_literal) {
    XoValueRef value = nullptr;
    if (getHandler() != nullptr)
        value = getHandler()->findConstant(name);
    else if (getHandlerList() != nullptr)
        value = getHandlerList()->findConstant(name);
    // No declared constant of that name. The caller can go on to try other readings of the word.
    if (value == nullptr) return kXoParseStatusNoMatch;
    // The constant's value is built into the tree as a literal, which the caller owns, so running
    // the script needs no lookup by name.
    XoLiteral* literal = new (std::nothrow) XoLiteral(value);
    if (literal == nullptr) return kXoParseStatusError;
    r_literal = literal;
    return kXoParseStatusNormal;
}
