// Control structures and declarations: their parsing; the execution is the command library's.
#include "script/nodes/control_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_services.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"
#include "script/parse/statement_ids.h"

#include <cstdio>
#include <new>

namespace {

// Looks the current token up in the command table without moving the position. Server text has no
// row even if its characters would match a keyword, so callers must also look at the token type
// before treating a null answer as an unknown word.
const XoKeywordRow* CommandRow(const XoScriptPoint& point, uint32_t type) {
    const XoKeywordRow* row = nullptr;
    if (type == kXoTokenTypeServerText ||
        point.lookupKeyword(kXoKeywordTableCommand, row) != kXoParseStatusNormal)
        return nullptr;
    return row;
}

// A statement starts with server text, with a command word, or with an identifier that has no row
// at all. A row of another type, such as "end" or "else", answers false, and callers use that to
// tell structure words from statements.
bool StartsStatement(const XoKeywordRow* row, uint32_t type) {
    return type == kXoTokenTypeServerText || (row != nullptr && row->token_type == kXoFactorTypeCommand) ||
           (row == nullptr && type == kXoTokenTypeIdentifier);
}

// Tests whether the current token may name a variable: it must be an identifier that is neither in
// the factor table nor in the constant table. Nothing is consumed, so callers can still take
// getTokenName() for the same token.
bool IsIdentifierName(XoScriptPoint& point, uint32_t type) {
    if (type != kXoTokenTypeIdentifier) return false;
    const XoKeywordRow* row = nullptr;
    if (point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal) return false;
    XoStringRef text = point.getTokenString();
    if (text == nullptr) return false;
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(text, length);
    return chars != nullptr && XoConstantTableLookup(chars, length) == nullptr;
}

// The error codes that differ between the structures sharing ReadBlock. Callers fill this by
// position, so a change in the field order must be carried into each brace list in repeat, switch
// and try.
struct BlockCodes {
    uint16_t statement; // a statement failed to parse
    uint16_t token;     // a token that is neither keyword nor identifier
    uint16_t tokenizer; // a tokenizer error
    uint16_t line_end;  // a line end that cannot be passed
};

// The block reader: statements into the list at x_tail until a structure word of the command
// table (answer 1, the word is the current token and its row in r_row) or the end of the text
// (answer 3). r_count counts the statements read into this list.
XoParseStatus ReadBlock(XoScriptPoint& point, XoStatement**& x_tail, const BlockCodes& codes,
                        const XoKeywordRow*& r_row, uint32_t* r_count = nullptr) {
    // x_tail is a reference to the caller's pointer and is moved along with each statement. A
    // caller can therefore call again after a structure word and go on appending to the same list,
    // as switch does after each "case".
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        // The end of the text is answered without adding an error, because the callers differ:
        // switch and try accept it as the end of their block, while repeat reports it.
        if (read == kXoParseStatusEndOfText) return kXoParseStatusEndOfText;
        if (read == kXoParseStatusError) {
            Xoparseerrors.add(codes.tokenizer, point);
            return kXoParseStatusError;
        }
        // nextToken leaves a line end in place, so it has to be passed here. Without the skip the
        // loop would meet the same line end again and again.
        if (read == kXoParseStatusEndOfLine) {
            if (point.skipToEndOfLine() == kXoParseStatusError) {
                Xoparseerrors.add(codes.line_end, point);
                return kXoParseStatusError;
            }
            continue;
        }
        const XoKeywordRow* row = CommandRow(point, type);
        // This must come before the StartsStatement test: a structure word does not start a
        // statement either and would be reported as a bad token instead of ending the block.
        if (row != nullptr && row->token_type != kXoFactorTypeCommand) {
            r_row = row;
            return kXoParseStatusNormal;
        }
        if (!StartsStatement(row, type)) {
            Xoparseerrors.add(codes.token, point);
            return kXoParseStatusError;
        }
        // The structure's own code goes to the statement parser, and nothing more is added here
        // when it answers null. Statements already read stay linked in the list and are freed by
        // the destructor of the node that owns it.
        XoStatement* statement = XoScriptParseStatement(point, type, codes.statement);
        if (statement == nullptr) return kXoParseStatusError;
        *x_tail = statement;
        // The tail now points at the next field of the new statement, so the following one is
        // linked without walking the list.
        x_tail = &statement->next;
        // The count is added to and not reset here, so a caller that passes the same counter in
        // several calls gets the total over all of them.
        if (r_count != nullptr) (*r_count)++;
    }
}

// Reads the next token and consumes it when it is the word; otherwise the position is left as
// it was (a line end or the end of the text is never consumed by reading it).
bool SkipWord(XoScriptPoint& point, const char* word) {
    // Used for optional words such as "times", "step" and "to". The caller learns whether the word
    // was there and in the other case can read the same token again.
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusNormal && point.tokenIsCString(word)) return true;
    // Only a token that was really read is put back; after a line end or the end of the text there
    // is nothing to undo.
    if (read == kXoParseStatusNormal) point.backUp();
    return false;
}

// After "end": the next word must be the structure's own word.
bool EndsWith(XoScriptPoint& point, const char* word) {
    // Unlike SkipWord this does not put a wrong word back. Callers treat a false answer as a parse
    // error and stop, so the position no longer matters to them.
    uint32_t type = 0;
    return point.nextToken(type) == kXoParseStatusNormal && point.tokenIsCString(word);
}

// Whether the rest of the line is empty (the line end itself is left in place).
bool AtLineEnd(XoScriptPoint& point) {
    // On false the token is put back, which lets the caller parse it as the start of an
    // expression, as switch does with its optional value.
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return true;
    point.backUp();
    return false;
}

// Takes ownership of the expression. It is returned only when it is itself the root variable;
// anything else is deleted and answered with null, so the caller must not touch the pointer it
// passed in. A null expression gives null.
XoVariableReference* AsReference(XoExpression* expression) {
    XoVariableReference* reference = expression != nullptr ? expression->rootVariable() : nullptr;
    if (reference != expression) {
        delete expression;
        return nullptr;
    }
    return reference;
}

// The variable named by the current token, declared when not yet known.
XoVariableReference* DeclaredVariable(XoScriptPoint& point, uint32_t type) {
    // The order matters: the name test runs first, so that a keyword or constant in this place is
    // refused before anything is declared. The returned reference belongs to the caller; repeat
    // and try delete theirs in their destructors.
    if (!IsIdentifierName(point, type)) return nullptr;
    XoNameRef name = point.getTokenName();
    XoExpression* reference = nullptr;
    if (name == nullptr || point.findOrDeclareVariable(name, kXoEmptyName, reference) != kXoParseStatusNormal)
        return nullptr;
    return AsReference(reference);
}

} // namespace

// Declarations.

XoStatement* XoNewDeclarationStatement(uint32_t statement_id) {
    // Null means either an id that is not a declaration or a failed allocation, since the nothrow
    // form of new does not throw. Local and constant share one class and differ only in the flag.
    switch (statement_id) {
    case kXoStatementIdGlobal:
        return new (std::nothrow) XoGlobalStatement();
    case kXoStatementIdLocal:
        return new (std::nothrow) XoDeclareStatement(false);
    case kXoStatementIdConstant:
        return new (std::nothrow) XoDeclareStatement(true);
    default:
        return nullptr;
    }
}

// Reads a comma-separated list of names and declares each one as soon as it is read. For "global
// a, b" the loop runs twice; if b is refused, a has already been declared.
XoParseStatus XoGlobalStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        // A line end, a tokenizer error and a token that cannot be a name all become a null name
        // and share one error. This also makes a trailing comma an error here: after "global a,"
        // the second round finds the line end instead of a name.
        XoNameRef name =
            read == kXoParseStatusNormal && IsIdentifierName(point, type) ? point.getTokenName() : nullptr;
        if (name == nullptr) {
            Xoparseerrors.add(kXoParseErrorGlobalName, point);
            return kXoParseStatusError;
        }
        XoScriptHandler* handler = point.getHandler();
        // The clash with a local or parameter is checked only while explicit variables are on and
        // only inside a handler; otherwise the name goes straight to declareGlobal.
        if (Xoexplicitvariables && handler != nullptr && handler->hasLocalOrParameter(name)) {
            Xoparseerrors.add(kXoParseErrorGlobalExplicit, point);
            return kXoParseStatusError;
        }
        // Inside a handler the global is declared for that handler, outside one it goes to the
        // handler list of the script.
        if (handler != nullptr)
            handler->declareGlobal(name);
        else if (point.getHandlerList() != nullptr)
            point.getHandlerList()->declareGlobal(name);
        read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (read != kXoParseStatusNormal || type != kXoTokenTypeComma) {
            Xoparseerrors.add(kXoParseErrorParameterToken, point);
            return kXoParseStatusError;
        }
    }
}

// Handles both "local" and "constant", chosen by m_constant. Each round declares one name with its
// optional value, so an error in the second name leaves the first one declared. A line with no
// names at all is accepted and declares nothing.
XoParseStatus XoDeclareStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    XoScriptHandler* handler = point.getHandler();
    XoHandlerList* list = point.getHandlerList();
    // At the top of each round, read and type already describe the token that should be the name.
    // The code before the loop and the read after the comma both keep this rule.
    for (;;) {
        XoNameRef token_name =
            read == kXoParseStatusNormal && IsIdentifierName(point, type) ? point.getTokenName() : nullptr;
        if (token_name == nullptr) {
            Xoparseerrors.add(kXoParseErrorDeclarationName, point);
            return kXoParseStatusError;
        }
        // The name is held by its own reference because it is still needed after nextToken has
        // moved on to "=" and the value.
        XoAutoRef<XoName> name(XoValueRetainAs(token_name));
        // The name "it", in any case, skips the check for an earlier declaration and can be
        // declared again.
        if (!XoStringIsEqualToCString(XoNameGetString(name.get()), "it", kXoStringOptionsCaseless)) {
            bool exists = false;
            // A constant is compared only with the constants of its own level, the handler or else
            // the list. A local is checked with findVariable instead.
            if (m_constant) {
                exists = handler != nullptr ? handler->findConstant(name.get()) != nullptr
                                            : list != nullptr && list->findConstant(name.get()) != nullptr;
            } else {
                XoExpression* found = nullptr;
                exists = point.findVariable(name.get(), found) == kXoParseStatusNormal;
                // findVariable hands out an expression that is of no use here; only the answer
                // counts, so the expression is deleted at once.
                delete found;
            }
            if (exists) {
                Xoparseerrors.add(kXoParseErrorDeclaredTwice, point);
                return kXoParseStatusError;
            }
        }
        // An optional "=" and a single token as initial value.
        XoAutoRef<XoValueHeader> initial;
        // When this token is not "=", it is left in read and type, and the checks at the bottom of
        // the loop use it as the separator or the line end.
        read = point.nextToken(type);
        if (read == kXoParseStatusNormal && point.tokenIsCString("=")) {
            uint16_t value_error = m_constant ? kXoParseErrorConstantValue : kXoParseErrorLocalValue;
            read = point.nextToken(type);
            if (read != kXoParseStatusNormal) {
                Xoparseerrors.add(value_error, point);
                return kXoParseStatusError;
            }
            // A sign must be followed by a number token. In "local x = -5" the sign and the 5 are
            // two tokens: the sign sets negative, the 5 becomes the text, and the value is stored
            // as the string "-5". A "+" is checked in the same way but dropped, so "+5" is stored
            // as "5".
            bool negative = point.tokenIsCString("-");
            if (negative || point.tokenIsCString("+")) {
                if (point.nextToken(type) != kXoParseStatusNormal || type != kXoTokenTypeNumber) {
                    Xoparseerrors.add(value_error, point);
                    return kXoParseStatusError;
                }
            }
            // With explicit variables on, the value must be a literal, a number or a known
            // constant. With them off, any other single token is taken as its own text. A signed
            // value passes in both cases, since its type was checked as a number above.
            if (Xoexplicitvariables && type != kXoTokenTypeLiteral && type != kXoTokenTypeNumber &&
                !point.tokenMatchesConstant()) {
                Xoparseerrors.add(value_error, point);
                return kXoParseStatusError;
            }
            XoStringRef text = point.getTokenString();
            XoAutoRef<XoString> value;
            if (text == nullptr ||
                !(negative ? XoStringFormat(value.out(), "-%@", text) : XoStringCopy(text, value.out())))
                return kXoParseStatusError;
            initial.reset(value.take());
            // Reads past the value, so that both ways through this part leave the separator or the
            // line end in read and type.
            read = point.nextToken(type);
        } else if (m_constant) {
            Xoparseerrors.add(kXoParseErrorConstantWithoutValue, point);
            return kXoParseStatusError;
        } else if (handler != nullptr) {
            // A local declared without a value holds the null value, which reads as empty.
            initial.reset(XoValueRetain(kXoNull));
        }
        // At this point initial is empty only for a local outside a handler that was given no
        // value. declareLocal of the list is told so by its last argument.
        bool declared = false;
        XoExpression* reference = nullptr;
        if (m_constant)
            declared = handler != nullptr
                           ? handler->declareConstant(name.get(), initial.get())
                           : list != nullptr && list->declareConstant(name.get(), initial.get());
        else if (handler != nullptr)
            declared = handler->declareLocal(name.get(), initial.get(), reference) == kXoParseStatusNormal;
        else
            declared = list != nullptr &&
                       list->declareLocal(name.get(), initial.get(), reference, initial.get() != nullptr) ==
                           kXoParseStatusNormal;
        // The declaration itself is what matters here, so the reference handed out with it is
        // deleted whether or not declaring succeeded. For a constant it is still null and the
        // delete does nothing.
        delete reference;
        if (!declared) {
            Xoparseerrors.add(kXoParseErrorDeclarationName, point);
            return kXoParseStatusError;
        }
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (read != kXoParseStatusNormal || type != kXoTokenTypeComma) {
            Xoparseerrors.add(kXoParseErrorParameterToken, point);
            return kXoParseStatusError;
        }
        read = point.nextToken(type);
        // A trailing comma is accepted here, unlike in "global": "local a," ends normally after
        // declaring a.
        if (read == kXoParseStatusEndOfLine || read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
    }
}

// If.

XoIfStatement::~XoIfStatement() {
    delete m_condition;
    XoStatementListDelete(m_then);
    XoStatementListDelete(m_else);
}

uint32_t XoIfStatement::count() const {
    return XoStatementListCount(m_then) + XoStatementListCount(m_else);
}

// A small state machine over tokens and line ends. seen tells which part is being read, layout how
// the lines are arranged, and allowed whether a statement or "end if" may come next. While allowed
// is false, "then" and "else" are still accepted; another token after a finished part is put back,
// and the if ends without "end if".
XoParseStatus XoIfStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, true, m_condition) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorIfCondition, point);
        return kXoParseStatusError;
    }
    enum { kNone, kThen, kElse } seen = kNone;
    bool allowed = false;
    // 0 first line, 1 one statement after "then" on the first line, 2 waiting on a new line,
    // 3 block of then-statements, 4 block of else-statements.
    int layout = 0;
    XoStatement** then_tail = &m_then;
    XoStatement** else_tail = &m_else;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusEndOfLine) {
            if (layout == 0) {
                // "if c then" followed by a line end opens a block (3). "if c" alone on its line
                // goes to 2, where "then" may still follow on the next line.
                layout = seen == kThen ? 3 : 2;
            } else if (layout == 1) {
                // In "if c then beep else" the line ends right after "else", and the statement is
                // complete with an empty else part.
                if (seen == kElse) return kXoParseStatusNormal;
                // After "if c then beep" the if may be over, or "else" may follow on a later line.
                // Clearing allowed keeps both open: "else" sets it again, while another statement
                // is put back for the enclosing block.
                layout = 2;
                allowed = false;
            } else if (layout == 2 || layout == 3) {
                // A line end after "else" opens the else block, so "end if" is then needed to
                // close it. For example, layout goes 1, 2, 4 for "if c then beep", a line with
                // "else" alone, and the line after it.
                layout = seen == kElse ? 4 : 3;
            }
            if (point.skipToEndOfLine() == kXoParseStatusError) {
                Xoparseerrors.add(kXoParseErrorIfLineEnd, point);
                return kXoParseStatusError;
            }
            continue;
        }
        if (read == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (read == kXoParseStatusError) {
            Xoparseerrors.add(kXoParseErrorIfToken, point);
            return kXoParseStatusError;
        }
        const XoKeywordRow* row = CommandRow(point, type);
        if (row != nullptr && row->token_type == kXoFactorTypeThen) {
            seen = kThen;
            allowed = true;
            continue;
        }
        if (row != nullptr && row->token_type == kXoFactorTypeElse) {
            seen = kElse;
            allowed = true;
            continue;
        }
        if (row != nullptr && row->token_type == kXoFactorTypeEnd) {
            // With allowed false this "end" belongs to an enclosing structure. In a loop, "if c
            // then beep" followed by "end repeat" must give the "end" back, because ReadBlock
            // needs to see it to close the loop.
            if (!allowed) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            if (!EndsWith(point, "if")) {
                Xoparseerrors.add(kXoParseErrorIfEnd, point);
                return kXoParseStatusError;
            }
            return kXoParseStatusNormal;
        }
        bool statement_start = StartsStatement(row, type);
        bool structure_word = row != nullptr && !statement_start;
        if (!statement_start && !structure_word && allowed) {
            Xoparseerrors.add(kXoParseErrorIfNotStatement, point);
            return kXoParseStatusError;
        }
        if (structure_word) {
            // Words such as "case" or "catch" end a one-line if that stands inside a switch or
            // try. Inside an open part, where allowed is true, they mean that "end if" is missing.
            if (!allowed) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            Xoparseerrors.add(kXoParseErrorIfEnd, point);
            return kXoParseStatusError;
        }
        if (!allowed) {
            // A one-line then part is finished, so this token starts whatever follows the if. When
            // no "then" has been seen yet, the same position is an error.
            if (seen != kNone) {
                point.backUp();
                return kXoParseStatusNormal;
            }
            Xoparseerrors.add(kXoParseErrorIfNoThen, point);
            return kXoParseStatusError;
        }
        XoStatement* statement = XoScriptParseStatement(point, type, kXoParseErrorIfStatement);
        if (statement == nullptr) return kXoParseStatusError;
        if (seen == kThen) {
            *then_tail = statement;
            then_tail = &statement->next;
            // A statement on the first line takes up the one place there is: layout becomes 1, and
            // only "else" or a line end may follow. In layout 3 allowed stays true, so the block
            // goes on taking statements.
            if (layout == 0) {
                layout = 1;
                allowed = false;
            } else if (layout == 2) {
                allowed = false;
            } else if (layout != 3) {
                return kXoParseStatusError;
            }
        } else {
            *else_tail = statement;
            else_tail = &statement->next;
            // Outside an else block a single statement completes the if. "if c then beep else
            // play" returns here straight after its second statement and expects no "end if".
            if (layout != 4) return kXoParseStatusNormal;
        }
    }
}

void XoIfStatement::exec(XoExecContext& context) {
    XoEngineExecIf(context, m_condition, m_then, m_else, line, column);
}

// Repeat.

XoRepeatStatement::~XoRepeatStatement() {
    // Which of these are set depends on the loop form and on how far parsing got. Deleting a null
    // pointer does nothing, so a partly parsed node can be destroyed as well.
    delete m_start;
    delete m_main;
    delete m_variable;
    delete m_step_expression;
    XoStatementListDelete(m_body);
}

// The caller's code is used only when no token can be read. A token that cannot be a variable is
// reported with the general loop variable code.
XoParseStatus XoRepeatStatement::parseLoopVariable(XoScriptPoint& point, uint16_t missing_code) {
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(missing_code, point);
        return kXoParseStatusError;
    }
    m_variable = DeclaredVariable(point, type);
    if (m_variable == nullptr) {
        Xoparseerrors.add(kXoParseErrorRepeatVariable, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Reads either "for each", a unit, a variable, "in" and a container, or "for" with a count. Both
// forms put their expression in m_main, and m_form tells exec how to read it.
XoParseStatus XoRepeatStatement::parseFor(XoScriptPoint& point) {
    uint32_t type = 0;
    if (SkipWord(point, "each")) {
        m_form = kXoRepeatFormEach;
        const XoKeywordRow* row = nullptr;
        if (point.nextToken(type) != kXoParseStatusNormal ||
            point.lookupKeyword(kXoKeywordTableReadUnit, row) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
            return kXoParseStatusError;
        }
        m_chunk_type = row->code;
        if (parseLoopVariable(point, kXoParseErrorRepeatVariable) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (point.nextToken(type) != kXoParseStatusNormal || !point.tokenIsCString("in")) {
            Xoparseerrors.add(kXoParseErrorRepeatIn, point);
            return kXoParseStatusError;
        }
    } else {
        m_form = kXoRepeatFormCount;
    }
    if (point.parseExpression(false, true, m_main) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
        return kXoParseStatusError;
    }
    // "times" may be left out after a count. In the "each" form it is not skipped, so the line end
    // check below refuses it.
    if (m_form == kXoRepeatFormCount) {
        SkipWord(point, "times");
    }
    if (!AtLineEnd(point)) {
        Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoRepeatStatement::parseWith(XoScriptPoint& point) {
    if (parseLoopVariable(point, kXoParseErrorRepeatWithName) != kXoParseStatusNormal)
        return kXoParseStatusError;
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatEquals, point);
        return kXoParseStatusError;
    }
    if (!point.tokenIsCString("=")) {
        Xoparseerrors.add(kXoParseErrorRepeatNotEquals, point);
        return kXoParseStatusError;
    }
    if (point.parseExpression(false, true, m_start) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatStartValue, point);
        return kXoParseStatusError;
    }
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatTo, point);
        return kXoParseStatusError;
    }
    if (point.tokenIsCString("down")) {
        m_step = -1.0;
        if (point.nextToken(type) != kXoParseStatusNormal || !point.tokenIsCString("to")) {
            Xoparseerrors.add(kXoParseErrorRepeatDownTo, point);
            return kXoParseStatusError;
        }
    } else if (!point.tokenIsCString("to")) {
        // Only the error code is chosen here: a word from the factor table in place of "to" is
        // reported differently from any other token.
        const XoKeywordRow* row = nullptr;
        bool factor_word = point.lookupKeyword(kXoKeywordTableFactor, row) == kXoParseStatusNormal;
        Xoparseerrors.add(factor_word ? kXoParseErrorRepeatToKeyword : kXoParseErrorRepeatTo, point);
        return kXoParseStatusError;
    }
    if (point.parseExpression(false, true, m_main) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatEndValue, point);
        return kXoParseStatusError;
    }
    // The expression is parsed only when SkipWord has consumed "step". Without that word
    // m_step_expression is left alone, and the line end check sees the token that was put back.
    if (SkipWord(point, "step") &&
        point.parseExpression(false, true, m_step_expression) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorRepeatStartValue, point);
        return kXoParseStatusError;
    }
    if (!AtLineEnd(point)) {
        Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// Reads the loop header according to its first word and then the body up to "end repeat". A line
// end straight after "repeat" skips the header part, and m_form keeps its initial value, as it
// also does for "forever".
XoParseStatus XoRepeatStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusEndOfText || read == kXoParseStatusError) {
        Xoparseerrors.add(kXoParseErrorRepeatNoToken, point);
        return kXoParseStatusError;
    }
    if (read == kXoParseStatusNormal) {
        const XoKeywordRow* row = nullptr;
        uint32_t word = point.lookupKeyword(kXoKeywordTableLoop, row) == kXoParseStatusNormal ? row->code : 0;
        XoParseStatus status = kXoParseStatusNormal;
        switch (word) {
        // A token without a row in the loop table starts a count. It has to be put back first,
        // because it is already the beginning of the expression.
        case 0:
            point.backUp();
            m_form = kXoRepeatFormCount;
            if (point.parseExpression(false, true, m_main) != kXoParseStatusNormal) {
                Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
                return kXoParseStatusError;
            }
            // The rest of the line ("times") is ignored.
            point.skipToEndOfLine();
            break;
        case kXoRepeatFormFor:
            status = parseFor(point);
            break;
        case kXoRepeatFormUntil:
        case kXoRepeatFormWhile:
            m_form = word;
            if (point.parseExpression(false, true, m_main) != kXoParseStatusNormal || !AtLineEnd(point)) {
                Xoparseerrors.add(kXoParseErrorRepeatExpression, point);
                return kXoParseStatusError;
            }
            break;
        case kXoRepeatFormWith:
            m_form = kXoRepeatFormWith;
            status = parseWith(point);
            break;
        case kXoRepeatFormForever:
            point.skipToEndOfLine();
            break;
        default:
            // "step", "times" or "each" cannot start the loop.
            std::fputs("Repeat: ERROR bad control form\n", stderr);
            return kXoParseStatusError;
        }
        if (status != kXoParseStatusNormal) return kXoParseStatusError;
    }
    XoStatement** tail = &m_body;
    const XoKeywordRow* row = nullptr;
    XoParseStatus block = ReadBlock(point, tail,
                                    {kXoParseErrorRepeatStatement, kXoParseErrorRepeatToken,
                                     kXoParseErrorRepeatTokenizer, kXoParseErrorRepeatEnd},
                                    row);
    // row is set only when ReadBlock answers with a structure word, so the error and end of text
    // answers must be dealt with before it is read.
    if (block == kXoParseStatusError) return kXoParseStatusError;
    if (block == kXoParseStatusEndOfText) {
        Xoparseerrors.add(kXoParseErrorRepeatEnd, point);
        return kXoParseStatusError;
    }
    if (row->token_type != kXoFactorTypeEnd) {
        Xoparseerrors.add(kXoParseErrorRepeatStructureWord, point);
        return kXoParseStatusError;
    }
    if (!EndsWith(point, "repeat")) {
        Xoparseerrors.add(kXoParseErrorRepeatEnd, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

// m_main plays a different part in each form: the count, the container, the end value or the
// condition. Forms not listed here run as an endless loop.
void XoRepeatStatement::exec(XoExecContext& context) {
    switch (m_form) {
    case kXoRepeatFormCount:
        XoEngineExecRepeatCount(context, m_body, m_main, line, column);
        break;
    case kXoRepeatFormEach:
        XoEngineExecRepeatForEach(context, m_body, m_main, m_variable, m_chunk_type, line, column);
        break;
    case kXoRepeatFormWith:
        XoEngineExecRepeatWith(context, m_body, m_step_expression, m_start, m_main, m_variable, m_step, line,
                               column);
        break;
    case kXoRepeatFormUntil:
        XoEngineExecRepeatUntil(context, m_body, m_main, line, column);
        break;
    case kXoRepeatFormWhile:
        XoEngineExecRepeatWhile(context, m_body, m_main, line, column);
        break;
    default:
        XoEngineExecRepeatForever(context, m_body, nullptr, line, column);
        break;
    }
}

// Exit, next, pass, break.

XoParseStatus XoExitStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorExitNoWord, point);
        return kXoParseStatusError;
    }
    const XoKeywordRow* row = nullptr;
    // Codes 1, 2 and 3 of the exit table settle the target in one word. A word with another code
    // must be followed by a word with code 1 and then means the same as code 1 alone.
    if (point.lookupKeyword(kXoKeywordTableExit, row) == kXoParseStatusNormal) {
        switch (row->code) {
        case 2:
            m_target = kXoExecStatusExitRepeat;
            return kXoParseStatusNormal;
        case 3:
            m_target = kXoExecStatusExitSwitch;
            return kXoParseStatusNormal;
        case 1:
            m_target = kXoExecStatusExitToTop;
            return kXoParseStatusNormal;
        default:
            if (point.nextToken(type) != kXoParseStatusNormal) {
                Xoparseerrors.add(kXoParseErrorExitNoWord, point);
                return kXoParseStatusError;
            }
            if (point.lookupKeyword(kXoKeywordTableExit, row) != kXoParseStatusNormal || row->code != 1) {
                Xoparseerrors.add(kXoParseErrorExitWord, point);
                return kXoParseStatusError;
            }
            m_target = kXoExecStatusExitToTop;
            return kXoParseStatusNormal;
        }
    }
    // A word outside the exit table must be the name of the handler being parsed, compared without
    // regard to case: in a handler named foo, "exit FOO" is accepted. Outside a handler there is
    // no name to match, so it is an error.
    XoScriptHandler* handler = point.getHandler();
    XoNameRef name = point.getTokenName();
    if (handler == nullptr || name == nullptr || !XoNameIsEqualToCaseless(name, handler->getName())) {
        Xoparseerrors.add(kXoParseErrorExitWord, point);
        return kXoParseStatusError;
    }
    m_target = kXoExecStatusExitHandler;
    return kXoParseStatusNormal;
}

void XoExitStatement::exec(XoExecContext& context) {
    uint32_t status = 0;
    // The node does not unwind anything itself. The engine turns the target into a status, which
    // is then left in the context.
    XoEngineExecExit(context, status, m_target);
    context.status = status;
}

XoParseStatus XoNextStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorNextNoWord, point);
        return kXoParseStatusError;
    }
    const XoKeywordRow* row = nullptr;
    // Uses the same table as exit and accepts only code 2, the one that exit maps to leaving a
    // repeat.
    if (point.lookupKeyword(kXoKeywordTableExit, row) != kXoParseStatusNormal || row->code != 2) {
        Xoparseerrors.add(kXoParseErrorNextWord, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoNextStatement::exec(XoExecContext& context) {
    uint32_t status = 0;
    XoEngineExecNextRepeat(context, status);
    context.status = status;
}

XoParseStatus XoPassStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoScriptHandler* handler = point.getHandler();
    XoNameRef name = point.nextToken(type) == kXoParseStatusNormal ? point.getTokenName() : nullptr;
    // Only the handler's own name can be passed, compared without regard to case. This check also
    // guarantees that handler is not null for the isPrivate call below.
    if (handler == nullptr || name == nullptr || !XoNameIsEqualToCaseless(name, handler->getName())) {
        Xoparseerrors.add(kXoParseErrorPassName, point);
        return kXoParseStatusError;
    }
    if (SkipWord(point, "to")) {
        if (point.nextToken(type) != kXoParseStatusNormal) {
            Xoparseerrors.add(kXoParseErrorPassName, point);
            return kXoParseStatusError;
        }
        m_to_top = true;
    }
    // Refuses "pass" in a private handler, in the plain form as well as in the form with "to".
    if (handler->isPrivate()) {
        Xoparseerrors.add(kXoParseErrorPassPrivate, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoPassStatement::exec(XoExecContext& context) {
    uint32_t status = 0;
    if (m_to_top)
        XoEngineExecPassToTop(context, status);
    else
        XoEngineExecPass(context, status);
    context.status = status;
}

void XoBreakStatement::exec(XoExecContext& context) {
    uint32_t status = 0;
    XoEngineExecBreak(context, status);
    context.status = status;
}

// Switch.

XoSwitchStatement::~XoSwitchStatement() {
    delete m_value;
    // The case expressions belong to this node once they are in m_cases; m_case_starts holds plain
    // numbers and needs no cleanup.
    for (XoExpression* expression : m_cases)
        delete expression;
    XoStatementListDelete(m_body);
}

XoParseStatus XoSwitchStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    // The value is optional: with an empty rest of line AtLineEnd answers true and m_value is left
    // unset. Otherwise AtLineEnd has put the token back for the expression parser.
    if (!AtLineEnd(point) && point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorSwitchExpression, point);
        return kXoParseStatusError;
    }
    XoStatement** tail = &m_body;
    // All statements of the switch go into one flat list, and each label records how many came
    // before it. With two statements under the first "case" and one under the second, the starts
    // are 0 and 2, and a "default" after them gets 3. Labels with no statement between them share
    // a start. No end positions are kept.
    uint32_t read_count = 0;
    for (;;) {
        const XoKeywordRow* row = nullptr;
        XoParseStatus block = ReadBlock(point, tail,
                                        {kXoParseErrorSwitchStatement, kXoParseErrorSwitchToken,
                                         kXoParseErrorSwitchTokenizer, kXoParseErrorSwitchTokenizer},
                                        row, &read_count);
        if (block == kXoParseStatusError) return kXoParseStatusError;
        if (block == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (row->token_type == kXoFactorTypeCase) {
            XoExpression* value = nullptr;
            if (point.parseExpression(false, true, value) != kXoParseStatusNormal || !AtLineEnd(point)) {
                // The expression may have been parsed even though the line goes on after it. It is
                // not yet in m_cases, so it has to be deleted here.
                delete value;
                Xoparseerrors.add(kXoParseErrorSwitchCase, point);
                return kXoParseStatusError;
            }
            // These two vectors run in parallel, and exec passes a single size for both, so they
            // must always grow together.
            m_cases.push_back(value);
            m_case_starts.push_back(read_count);
        } else if (row->token_type == kXoFactorTypeDefault) {
            // A later "default" replaces the position of an earlier one.
            m_default = static_cast<int32_t>(read_count);
        } else if (row->token_type == kXoFactorTypeEnd) {
            if (!EndsWith(point, "switch")) {
                Xoparseerrors.add(kXoParseErrorSwitchEnd, point);
                return kXoParseStatusError;
            }
            return kXoParseStatusNormal;
        } else {
            Xoparseerrors.add(kXoParseErrorSwitchCase, point);
            return kXoParseStatusError;
        }
    }
}

void XoSwitchStatement::exec(XoExecContext& context) {
    XoEngineExecSwitch(context, m_value, m_cases.data(), static_cast<uint32_t>(m_cases.size()), m_default,
                       m_case_starts.data(), m_body, line, column);
}

// Throw.

XoThrowStatement::~XoThrowStatement() {
    delete m_value;
}

XoParseStatus XoThrowStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, true, m_value) != kXoParseStatusNormal) {
        Xoparseerrors.add(kXoParseErrorThrowValue, point);
        return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoThrowStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> text;
    // When the value cannot be evaluated as a string, nothing is thrown from here;
    // evalExprAsString has been given the error code to use for that case.
    if (!context.evalExprAsString(m_value, kXoExecErrorThrowValue, text.out())) return;
    XoEngineExecThrow(context, text.get());
}

// Try.

XoTryStatement::~XoTryStatement() {
    XoStatementListDelete(m_try);
    XoStatementListDelete(m_catch);
    XoStatementListDelete(m_finally);
    delete m_catch_variable;
}

uint32_t XoTryStatement::count() const {
    return XoStatementListCount(m_try) + XoStatementListCount(m_catch) + XoStatementListCount(m_finally);
}

XoParseStatus XoTryStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (!AtLineEnd(point)) {
        Xoparseerrors.add(kXoParseErrorTryEnd, point);
        return kXoParseStatusError;
    }
    // Each list keeps its own tail, so that a second "catch" or "finally" part appends to its
    // list instead of dropping what the first one read.
    XoStatement** tails[] = {&m_try, &m_catch, &m_finally};
    // Index into tails for the part being read: 0 for try, 1 for catch, 2 for finally. ReadBlock
    // moves the chosen entry in place, which is how each part remembers where to append.
    size_t part = 0;
    for (;;) {
        const XoKeywordRow* row = nullptr;
        XoParseStatus block = ReadBlock(point, tails[part],
                                        {kXoParseErrorTryStatement, kXoParseErrorTryToken,
                                         kXoParseErrorTryTokenizer, kXoParseErrorTryTokenizer},
                                        row);
        if (block == kXoParseStatusError) return kXoParseStatusError;
        if (block == kXoParseStatusEndOfText) return kXoParseStatusNormal;
        if (row->token_type == kXoFactorTypeCatch) {
            uint32_t type = 0;
            // The test for an existing variable comes first, so a second "catch" is refused before
            // DeclaredVariable could overwrite the pointer this node owns. The name must stand
            // directly after "catch".
            if (m_catch_variable != nullptr || point.nextToken(type) != kXoParseStatusNormal ||
                (m_catch_variable = DeclaredVariable(point, type)) == nullptr) {
                Xoparseerrors.add(kXoParseErrorDeclarationName, point);
                return kXoParseStatusError;
            }
            part = 1;
        } else if (row->token_type == kXoFactorTypeFinally) {
            // There is no check for an earlier "finally", so the statements of a second one are
            // appended to the first.
            part = 2;
        } else if (row->token_type == kXoFactorTypeEnd) {
            if (!EndsWith(point, "try")) {
                Xoparseerrors.add(kXoParseErrorTryEnd, point);
                return kXoParseStatusError;
            }
            return kXoParseStatusNormal;
        } else {
            Xoparseerrors.add(kXoParseErrorTryStatement, point);
            return kXoParseStatusError;
        }
    }
}

void XoTryStatement::exec(XoExecContext& context) {
    XoEngineExecTry(context, m_try, m_catch, m_finally, m_catch_variable, line, column);
}
