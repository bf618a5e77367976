// "answer" and "ask".
#include "script/nodes/dialog_nodes.h"

#include "exec/library_dialogs.h"
#include "exec/library_engine.h"
#include "foundation/text/string.h"
#include "foundation/text/string_search.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_error_codes.h"

#include <algorithm>

namespace {

// Dialog kinds: the codes of the dialog word table, and 21 for "page setup".
enum : uint32_t {
    kPlain = 0,
    kClearPassword = 1,
    kColour = 2,
    kEffect = 3,
    kError = 4,
    kFile = 5,
    kFolder = 6,
    kInformation = 7,
    kPassword = 8,
    kPrinter = 9,
    kQuestion = 11,
    kRecord = 12,
    kWarning = 14,
    kFiles = 16,
    kPageSetup = 21,
};

void DeleteAll(std::vector<XoExpression*>& expressions) {
    for (XoExpression* expression : expressions)
        delete expression;
    expressions.clear();
}

// Reads one more expression into the list.
XoParseStatus Append(XoScriptPoint& point, uint16_t code, std::vector<XoExpression*>& r_list,
                     bool single_factor) {
    XoExpression* expression = nullptr;
    if (XoSyntaxExpression(point, code, expression, single_factor, single_factor) != kXoParseStatusNormal)
        return kXoParseStatusError;
    r_list.push_back(expression);
    return kXoParseStatusNormal;
}

// A default path that names a folder path is made absolute first (failure raises 1).
bool ResolveDefaultPath(XoExecContext& context, XoAutoRef<XoString>& x_path) {
    if (x_path.get() == nullptr) return true;
    uint32_t found = 0;
    if (!XoStringFirstIndexOfChar(x_path.get(), '/', 0, kXoStringOptionsExact, found)) return true;
    XoStringRef resolved = nullptr;
    if (!XoSystemResolvePath(x_path.get(), resolved)) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return false;
    }
    x_path.reset(resolved);
    return true;
}

// Releases the evaluated strings when it goes.
struct StringList {
    std::vector<XoStringRef> strings;
    ~StringList() {
        for (XoStringRef string : strings)
            XoValueRelease(string);
    }
};

} // namespace

XoDialogStatement::~XoDialogStatement() {
    delete m_title;
    delete m_prompt;
    delete m_default;
    delete m_filter;
    DeleteAll(m_types);
}

XoParseStatus XoDialogStatement::parseTypes(XoScriptPoint& point, uint16_t code, bool single_factor) {
    for (;;) {
        if (Append(point, code, m_types, single_factor) != kXoParseStatusNormal) return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"or"})) return kXoParseStatusNormal;
        if (!XoSyntaxSkip(point, {"type", "types"})) return XoSyntaxFail(point, code);
    }
}

XoParseStatus XoDialogStatement::parseTitleAndSheet(XoScriptPoint& point) {
    if (XoSyntaxSkip(point, {"titled"}) &&
        XoSyntaxExpression(point, kXoParseErrorDialogTitle, m_title) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"as"})) {
        if (!XoSyntaxSkip(point, {"sheet"})) return XoSyntaxFail(point, kXoParseErrorAnswerOperand);
        m_sheet = true;
    }
    return kXoParseStatusNormal;
}

bool XoDialogStatement::evalTypes(XoExecContext& context, uint16_t code, std::vector<XoStringRef>& r_types) {
    for (XoExpression* type : m_types) {
        XoStringRef text = nullptr;
        if (!context.evalExprAsStringOr(type, kXoEmptyString, code, text)) return false;
        r_types.push_back(text);
    }
    return true;
}

// Answer.

XoAnswerStatement::~XoAnswerStatement() {
    delete m_colour;
    DeleteAll(m_buttons);
}

XoParseStatus XoAnswerStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read == kXoParseStatusNormal) {
        const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableDialog);
        if (point.tokenIsCString("page")) {
            if (!XoSyntaxSkip(point, {"setup"})) return XoSyntaxFail(point, kXoParseErrorAnswerPageSetup);
            m_kind = kPageSetup;
        } else if (row != nullptr) {
            m_kind = row->code;
        } else {
            point.backUp();
        }
    }
    switch (m_kind) {
    case kColour:
        // The colour is optional: "answer color", "answer color titled …", "answer color as sheet".
        if (XoSyntaxSkip(point, {"with"})) {
            if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_colour) != kXoParseStatusNormal)
                return kXoParseStatusError;
        } else if (!XoSyntaxAtEnd(point)) {
            if (XoSyntaxSkip(point, {"titled", "as"}))
                point.backUp();
            else if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_colour) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
        break;
    case kEffect:
    case kPrinter:
    case kRecord:
    case kPageSetup:
        break;
    case kFile:
    case kFiles:
        if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_prompt) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"})) {
            if (XoSyntaxSkip(point, {"filter", "type"})) {
                point.backUp();
                point.backUp();
            } else if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_default) !=
                       kXoParseStatusNormal) {
                return kXoParseStatusError;
            }
        }
        if (XoSyntaxSkip(point, {"with"})) {
            if (XoSyntaxSkip(point, {"filter"})) {
                if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_filter) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else if (XoSyntaxSkip(point, {"type", "types"})) {
                if (parseTypes(point, kXoParseErrorAnswerOperand, true) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else {
                return XoSyntaxFail(point, kXoParseErrorAnswerOperand);
            }
        } else if (XoSyntaxSkip(point, {"of"})) {
            if (!XoSyntaxSkip(point, {"type", "types"}))
                return XoSyntaxFail(point, kXoParseErrorAnswerOperand);
            if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_filter) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
        break;
    case kFolder:
        if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_prompt) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"}) &&
            XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_default) != kXoParseStatusNormal)
            return kXoParseStatusError;
        break;
    default:
        if (XoSyntaxExpression(point, kXoParseErrorAnswerOperand, m_prompt) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"})) {
            do {
                if (Append(point, kXoParseErrorAnswerOperand, m_buttons, true) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } while (XoSyntaxSkip(point, {"or", "and"}));
        }
        break;
    }
    return parseTitleAndSheet(point);
}

void XoAnswerStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> title;
    if (!context.evalExprAsStringOr(m_title, kXoEmptyString, kXoExecErrorDialogTitle, title.out())) return;
    switch (m_kind) {
    case kColour: {
        XoColor colour{};
        XoColor* initial = &colour;
        if (!context.evalExprAsColourOr(m_colour, nullptr, kXoExecErrorAnswerOperand, initial)) return;
        XoDialogExecAnswerColor(context, initial, title.get(), m_sheet);
        return;
    }
    case kEffect:
        XoDialogExecAnswerEffect(context);
        return;
    case kFile:
    case kFiles: {
        XoAutoRef<XoString> prompt, path, filter;
        if (!context.evalExprAsStringOr(m_prompt, kXoEmptyString, kXoExecErrorAnswerOperand, prompt.out()) ||
            !context.evalExprAsStringOrNull(m_default, kXoExecErrorAnswerOperand, path.out()) ||
            !context.evalExprAsStringOr(m_filter, kXoEmptyString, kXoExecErrorAnswerOperand, filter.out()) ||
            !ResolveDefaultPath(context, path))
            return;
        StringList types;
        if (!evalTypes(context, kXoExecErrorAnswerOperand, types.strings)) return;
        bool plural = m_kind == kFiles;
        if (!types.strings.empty())
            XoDialogExecAnswerFileWithTypes(context, plural, prompt.get(), path.get(), types.strings.data(),
                                            static_cast<uint32_t>(types.strings.size()), title.get(),
                                            m_sheet);
        else if (m_filter != nullptr)
            XoDialogExecAnswerFileWithFilter(context, plural, prompt.get(), path.get(), filter.get(),
                                             title.get(), m_sheet);
        else
            XoDialogExecAnswerFile(context, plural, prompt.get(), path.get(), title.get(), m_sheet);
        return;
    }
    case kFolder: {
        XoAutoRef<XoString> prompt, path;
        if (!context.evalExprAsStringOrNull(m_prompt, kXoExecErrorAnswerOperand, prompt.out()) ||
            !context.evalExprAsStringOrNull(m_default, kXoExecErrorAnswerOperand, path.out()) ||
            !ResolveDefaultPath(context, path))
            return;
        XoDialogExecAnswerFolder(context, false, prompt.get(), path.get(), title.get(), m_sheet);
        return;
    }
    case kPrinter:
        XoDialogExecAnswerPrinter(context, m_sheet);
        return;
    case kPageSetup:
        XoDialogExecAnswerPageSetup(context, m_sheet);
        return;
    case kRecord:
        XoDialogExecAnswerRecord(context);
        return;
    default:
        break;
    }
    XoAutoRef<XoString> prompt;
    if (!context.evalExprAsStringOrNull(m_prompt, kXoExecErrorAnswerButton, prompt.out())) return;
    StringList buttons;
    for (XoExpression* button : m_buttons) {
        XoStringRef text = nullptr;
        if (!context.evalExprAsStringOrNull(button, kXoExecErrorAnswerButton, text)) return;
        buttons.strings.push_back(text);
    }
    XoDialogExecAnswerNotify(context, m_kind, prompt.get(), buttons.strings.data(),
                             static_cast<uint32_t>(buttons.strings.size()), title.get(), m_sheet);
}

// Ask.

XoParseStatus XoAskStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read == kXoParseStatusNormal) {
        if (const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableDialog))
            m_kind = row->code;
        else
            point.backUp();
    }
    if (m_kind == kFile) {
        if (XoSyntaxExpression(point, kXoParseErrorAskPrompt, m_prompt) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"})) {
            if (XoSyntaxSkip(point, {"filter", "type"})) {
                point.backUp();
                point.backUp();
            } else if (XoSyntaxExpression(point, kXoParseErrorAskOperand, m_default) !=
                       kXoParseStatusNormal) {
                return kXoParseStatusError;
            }
        }
        if (XoSyntaxSkip(point, {"with"})) {
            if (XoSyntaxSkip(point, {"filter"})) {
                if (XoSyntaxExpression(point, kXoParseErrorAskOperand, m_filter) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else if (XoSyntaxSkip(point, {"type", "types"})) {
                if (parseTypes(point, kXoParseErrorAskOperand, true) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            } else {
                return XoSyntaxFail(point, kXoParseErrorAskOperand);
            }
        }
        return parseTitleAndSheet(point);
    }
    if (m_kind == kPassword && XoSyntaxSkip(point, {"clear"})) m_kind = kClearPassword;
    if (m_kind != kPlain && m_kind != kPassword && m_kind != kClearPassword && m_kind != kError &&
        m_kind != kInformation && m_kind != kQuestion && m_kind != kWarning) {
        // Any other dialog word starts the question itself.
        point.backUp();
        m_kind = kQuestion;
    }
    if (XoSyntaxExpression(point, kXoParseErrorAskPrompt, m_prompt) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        m_hint = XoSyntaxSkip(point, {"hint"});
        if (XoSyntaxExpression(point, kXoParseErrorAskOperand, m_default) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    return parseTitleAndSheet(point);
}

void XoAskStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> title;
    if (!context.evalExprAsStringOrNull(m_title, kXoExecErrorDialogTitle, title.out())) return;
    if (m_kind == kFile) {
        XoAutoRef<XoString> prompt, path, filter;
        if (!context.evalExprAsStringOrNull(m_prompt, kXoExecErrorAnswerOperand, prompt.out()) ||
            !context.evalExprAsStringOrNull(m_default, kXoExecErrorAnswerOperand, path.out()) ||
            !context.evalExprAsStringOrNull(m_filter, kXoExecErrorAnswerOperand, filter.out()) ||
            !ResolveDefaultPath(context, path))
            return;
        StringList types;
        if (!evalTypes(context, kXoExecErrorAnswerOperand, types.strings)) return;
        if (!types.strings.empty())
            XoDialogExecAskFileWithTypes(context, prompt.get(), path.get(), types.strings.data(),
                                         static_cast<uint32_t>(types.strings.size()), title.get(), m_sheet);
        else if (m_filter != nullptr)
            XoDialogExecAskFileWithFilter(context, prompt.get(), path.get(), filter.get(), title.get(),
                                          m_sheet);
        else
            XoDialogExecAskFile(context, prompt.get(), path.get(), title.get(), m_sheet);
        return;
    }
    XoAutoRef<XoString> prompt, answer;
    if (!context.evalExprAsStringOrNull(m_prompt, kXoExecErrorAskOperand, prompt.out()) ||
        !context.evalExprAsStringOrNull(m_default, kXoExecErrorAskOperand, answer.out()))
        return;
    if (m_kind == kPassword || m_kind == kClearPassword)
        XoDialogExecAskPassword(context, m_kind == kClearPassword, prompt.get(), answer.get(), m_hint,
                                title.get(), m_sheet);
    else
        XoDialogExecAskQuestion(context, m_kind, prompt.get(), answer.get(), m_hint, title.get(), m_sheet);
}
