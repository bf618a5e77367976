// Assert, choose, edit, find, mark and unmark, reset, resolve.
#include "script/nodes/interface_command_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/printer_settings.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/chunk_types.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

namespace {

// Assert modes (the option-word table's codes).
enum : uint32_t { kPlain = 0, kTrue = 1, kFalse = 2, kSuccess = 3, kFailure = 4 };

} // namespace

// Assert.

XoAssertStatement::~XoAssertStatement() {
    // The node owns the condition tree. Deleting a null pointer does nothing, so a statement whose
    // parse failed before the condition was read can still be destroyed.
    delete m_condition;
}

// The mode word is ambiguous, because "true" may be either a mode or the whole condition. The word
// is first taken as a mode and a condition is tried after it; if that trial fails, the point goes
// back and everything is read as a plain condition. So "assert true" ends up in plain mode with
// "true" as its condition.
XoParseStatus XoAssertStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoScriptPoint saved;
    saved.assign(point);
    uint32_t word = 0;
    bool skipped = XoSyntaxSkipTableWord(point, kXoKeywordTableOption, kXoSyntaxAnyType, word);
    // Subtracting 27 maps the table codes onto the mode enum: 28 gives 1 (kTrue) and 31 gives 4
    // (kFailure). Any other option word is handed back, since it may start the condition.
    if (skipped && word >= 28 && word <= 31)
        m_mode = word - 27; // true 28, false 29, success 30, failure 31
    else if (skipped)
        point.assign(saved);
    if (m_mode != kPlain) {
        XoParseStatus parsed;
        {
            // The trial parse may fail for a valid script, so errors are held back for the length
            // of this block only. The final parse below runs outside the lock and reports
            // normally.
            XoErrorLockGuard quiet;
            parsed = point.parseExpression(false, true, m_condition);
        }
        if (parsed == kXoParseStatusNormal) return parsed;
        // The word belongs to the condition.
        point.assign(saved);
        // The mode must be cleared together with the point, or exec would judge the condition by a
        // word that has become part of it.
        m_mode = kPlain;
    }
    return XoSyntaxExpression(point, kXoParseErrorAssert, m_condition, false, true);
}

// The condition has three outcomes: true, false or not evaluated. The success and failure modes
// look only at whether it evaluated, while the other modes also need its value.
void XoAssertStatement::exec(XoExecContext& context) {
    bool value = false;
    bool evaluated = context.evalExprIsTrue(m_condition, 0, value);
    // A failed evaluation is itself an answer for the success and failure modes, so the status
    // goes back to normal until the mode has been judged.
    if (!evaluated) context.status = kXoExecStatusNormal;
    bool holds = false;
    switch (m_mode) {
    case kPlain:
    case kTrue:
        holds = evaluated && value;
        break;
    case kFalse:
        holds = evaluated && !value;
        break;
    case kSuccess:
        holds = evaluated;
        break;
    case kFailure:
        holds = !evaluated;
        break;
    default:
        break;
    }
    if (holds) return;
    // In plain, true and false mode a condition that cannot be evaluated is an execution error,
    // not a failed assertion, so the error status is restored and no assert message is sent.
    if (!evaluated && m_mode <= kFalse) {
        context.status = kXoExecStatusError;
        return;
    }
    Xoexecerrors.clear();
    XoEngineExecSendAssertError(context, line, column);
}

// Choose.

XoChooseStatement::~XoChooseStatement() {
    delete m_expression;
}

// Reads either a tool keyword, kept as a code in m_tool, or an expression that names the tool at
// run time. One of the two fields is filled, and exec passes both on.
XoParseStatus XoChooseStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    XoParseStatus read = XoSyntaxNext(point);
    // A read error is returned as it is. Running out of tokens is also not normal, but there the
    // missing tool has to be reported here.
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorChooseToken);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableTool);
    if (row != nullptr && row->token_type == kXoFactorTypeTool) {
        m_tool = row->code;
        uint32_t other = 0;
        // A tool name may take several words from the table. The first word decides m_tool, and
        // the rest are read into a throwaway variable so that they do not remain in the script.
        while (XoSyntaxSkipTableWord(point, kXoKeywordTableTool, kXoFactorTypeTool, other)) {
        }
    } else {
        // The token was read only to look it up, so it must be given back before the expression is
        // parsed from the same place.
        point.backUp();
        if (XoSyntaxExpression(point, kXoParseErrorChooseTool, m_expression) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    XoSyntaxSkip(point, {"tool"});
    return kXoParseStatusNormal;
}

void XoChooseStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> tool;
    // The empty string stands as the default name for the keyword form, where m_expression is null
    // and m_tool carries the choice.
    if (!context.evalExprAsStringOr(m_expression, kXoEmptyString, kXoExecErrorChooseTool, tool.out())) return;
    XoInterfaceExecChooseTool(context, tool.get(), static_cast<int32_t>(m_tool));
}

// Edit.

XoEditStatement::~XoEditStatement() {
    delete m_object;
    delete m_at;
}

XoParseStatus XoEditStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    uint32_t property = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeProperty, property))
        return XoSyntaxFail(point, kXoParseErrorEditProperty);
    if (!XoSyntaxSkip(point, {"of"})) return XoSyntaxFail(point, kXoParseErrorEditOf);
    if (XoSyntaxChunk(point, kXoParseErrorEditObject, m_object) != kXoParseStatusNormal)
        return kXoParseStatusError;
    // The "at" clause is optional, and m_at stays null without it.
    if (XoSyntaxSkip(point, {"at"})) return XoSyntaxExpression(point, kXoParseErrorEditAt, m_at);
    return kXoParseStatusNormal;
}

void XoEditStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    XoAutoRef<XoString> at;
    // The object is resolved before the "at" expression is evaluated, and a failure in either
    // stops the statement before the script editor is asked for.
    if (!XoStatementResolveObject(context, m_object, kXoExecErrorEditObject, object) ||
        !context.evalExprAsStringOrNull(m_at, kXoExecErrorEditAt, at.out()))
        return;
    XoEngineExecEditScript(context, object, at.get());
}

// Find.

XoFindStatement::~XoFindStatement() {
    delete m_text;
    delete m_field;
}

XoParseStatus XoFindStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorFindToken);
    // The mode word is optional, so the result of the skip is not checked; m_mode starts at 1 for
    // a command that names no mode.
    XoSyntaxSkipTableWord(point, kXoKeywordTableFindMode, kXoSyntaxAnyType, m_mode);
    if (XoSyntaxExpression(point, kXoParseErrorFindText, m_text) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"in"})) return XoSyntaxChunk(point, kXoParseErrorFindField, m_field);
    return kXoParseStatusNormal;
}

void XoFindStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> text;
    if (!context.evalExprAsString(m_text, kXoExecErrorFindText, text.out())) return;
    // The text is evaluated here, but the field goes on as an unresolved chunk, which is null when
    // the script has no "in" clause.
    XoInterfaceExecFind(context, m_mode, text.get(), m_field);
}

// Mark and unmark.

XoMarkStatement::~XoMarkStatement() {
    delete m_where;
    delete m_finding;
    delete m_field;
    delete m_card;
}

// The form that was read is recorded only by which pointer is set: m_card, m_where or m_finding.
// With none of them set, exec takes the statement as "all cards". The grammar is the same for mark
// and unmark, since m_mark comes from the constructor.
XoParseStatus XoMarkStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorMarkToken);
    uint32_t word = 0;
    // Code 1 is followed by "cards" or "cds", and code 3 leads to the "where" and "by finding"
    // clauses. Any other word starts a card reference.
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFilterMark, kXoSyntaxAnyType, word) ||
        (word != 1 && word != 3)) {
        // A nonzero word means that a table word was consumed, and it has to be returned to the
        // card chunk. With zero nothing was consumed, and stepping back would go one token too
        // far.
        if (word != 0) point.backUp();
        return XoSyntaxChunk(point, kXoParseErrorMarkCard, m_card);
    }
    if (word == 1) {
        if (!XoSyntaxSkip(point, {"cards", "cds"})) return XoSyntaxFail(point, kXoParseErrorMarkAllCards);
        return kXoParseStatusNormal;
    }
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorMarkNoWord);
    if (XoSyntaxSkip(point, {"where"})) return XoSyntaxExpression(point, kXoParseErrorMarkWhere, m_where);
    if (!XoSyntaxSkip(point, {"by"})) {
        // Steps onto the unexpected word first, so that the failure is recorded at that word and
        // not at the one before it.
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorMarkCardsWord);
    }
    if (!XoSyntaxSkip(point, {"finding"})) return XoSyntaxFail(point, kXoParseErrorMarkFinding);
    XoSyntaxSkipTableWord(point, kXoKeywordTableFindMode, kXoSyntaxAnyType, m_mode);
    if (XoSyntaxExpression(point, kXoParseErrorMarkText, m_finding) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"in"})) return XoSyntaxChunk(point, kXoParseErrorMarkField, m_field);
    return kXoParseStatusNormal;
}

void XoMarkStatement::exec(XoExecContext& context) {
    // The tests follow the pointers set by parse, and each branch returns, so the all-cards case
    // at the end is reached only when no card, text or condition was given.
    if (m_card != nullptr) {
        XoObjectPtr card{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_card, kXoExecErrorMarkCard, {46}, kXoExecErrorMarkCard,
                                            card))
            return;
        if (m_mark)
            XoInterfaceExecMarkCard(context, card.object);
        else
            XoInterfaceExecUnmarkCard(context, card.object);
        return;
    }
    if (m_finding != nullptr) {
        XoAutoRef<XoString> text;
        // The text is evaluated once, before the choice between mark and unmark, so both
        // directions report the same error when it fails.
        if (!context.evalExprAsString(m_finding, kXoExecErrorMarkText, text.out())) return;
        if (m_mark)
            XoInterfaceExecMarkFind(context, m_mode, text.get(), m_field);
        else
            XoInterfaceExecUnmarkFind(context, m_mode, text.get(), m_field);
        return;
    }
    // The condition is passed on as a tree and is not evaluated here, unlike the text of the
    // finding form.
    if (m_where != nullptr) {
        if (m_mark)
            XoInterfaceExecMarkCardsWhere(context, m_where);
        else
            XoInterfaceExecUnmarkCardsWhere(context, m_where);
        return;
    }
    if (m_mark)
        XoInterfaceExecMarkAllCards(context);
    else
        XoInterfaceExecUnmarkAllCards(context);
}

// Reset.

XoParseStatus XoResetStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoSyntaxSkip(point, {"the"});
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorChooseToken);
    // The table code is stored unchanged and becomes the case label in exec, so the codes of the
    // reset table and that switch must stay in step.
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableReset, kXoSyntaxAnyType, m_what)) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorResetWord);
    }
    return kXoParseStatusNormal;
}

void XoResetStatement::exec(XoExecContext& context) {
    switch (m_what) {
    case 1:
        XoInterfaceExecResetCursors(context);
        return;
    case 2:
        XoInterfaceExecResetPaint(context);
        return;
    case 3:
        XoPrintingExecResetPrinting(context);
        return;
    // Codes other than 1, 2 and 3 are treated as template codes and passed through, so a new
    // template word needs no case here, while a new word of another kind does.
    default:
        XoInterfaceExecResetTemplate(context, m_what);
        return;
    }
}

// Resolve.

XoResolveStatement::~XoResolveStatement() {
    delete m_object;
    delete m_image;
}

XoParseStatus XoResolveStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t code = 0;
    // Two checks are needed: the word must be a chunk word, and that chunk must be the image type.
    // "resolve button" passes the first and fails the second.
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypeChunk, code) ||
        code != kXoChunkTypeImage)
        return XoSyntaxFail(point, kXoParseErrorResolveImage);
    // Decides how exec evaluates m_image: as an unsigned number after "id", otherwise as a name.
    m_by_id = XoSyntaxSkip(point, {"id"});
    if (XoSyntaxExpression(point, kXoParseErrorResolveImage, m_image) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"relative"}) || !XoSyntaxSkip(point, {"to"}))
        return XoSyntaxFail(point, kXoParseErrorResolveRelative);
    return XoSyntaxChunk(point, kXoParseErrorResolveRelative, m_object);
}

void XoResolveStatement::exec(XoExecContext& context) {
    XoObjectPtr object{nullptr, 0};
    // The base object is resolved before the image expression is evaluated, so when both are bad
    // the object is the one that fails. The error status is set here by hand because getObject
    // reports through its return value.
    if (!m_object->getObject(context, object)) {
        context.status = kXoExecStatusError;
        return;
    }
    if (m_by_id) {
        uint32_t id = 0;
        if (!context.evalExprAsUnsigned(m_image, kXoExecErrorResolveImage, id)) return;
        XoInterfaceExecResolveImageById(context, object.object, id);
        return;
    }
    XoAutoRef<XoName> name;
    if (!context.evalExprAsName(m_image, kXoExecErrorResolveImage, name.out())) return;
    XoInterfaceExecResolveImageByName(context, object.object, name.get());
}
