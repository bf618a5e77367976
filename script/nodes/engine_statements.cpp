// "do", "debugdo", "domenu", "include", "require", "quit" and "wait".
#include "script/nodes/engine_statements.h"

#include "exec/engine_do.h"
#include "exec/library_engine.h"
#include "exec/library_interface_exec.h"
#include "exec/library_security.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// The code of the current token in a small table, or 0 when it is not one of its words.
uint32_t PlainCode(const XoScriptPoint& point, uint32_t table) {
    const XoKeywordRow* row = nullptr;
    if (point.lookupKeyword(table, row) != kXoParseStatusNormal || row->token_type != kXoFactorTypePlain)
        return 0;
    return row->code;
}

// Option words after "do ... in".
enum : uint32_t { kOptionBrowser = 2, kOptionCaller = 18 };
// "messages" in the wait table.
enum : uint32_t { kWaitMessages = 1 };
// The loop word "with".
enum : uint32_t { kLoopWith = 7 };

// Consumes the next token when it is one of the time-unit words; r_unit keeps ticks otherwise.
XoParseStatus ParseTimeUnit(XoScriptPoint& point, uint32_t& r_unit) {
    r_unit = kXoFunctionIdTick;
    return XoStatement::parseTimeUnit(point, r_unit) == kXoParseStatusError ? kXoParseStatusError
                                                                            : kXoParseStatusNormal;
}

// Adds the error at line 0, column 0 (it concerns no statement of the script) and fails.
void RaiseUnplaced(XoExecContext& context, uint16_t code) {
    Xoexecerrors.addAt(code, 0, 0);
    context.status = kXoExecStatusError;
}

} // namespace

// Do and debugdo.

XoDoStatement::~XoDoStatement() {
    delete m_script;
    delete m_language;
    delete m_widget;
}

XoParseStatus XoDoStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, true, m_script) != kXoParseStatusNormal)
        return Fail(kXoParseErrorDoScript, point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return kXoParseStatusNormal;
    if (point.tokenIsCString("in")) {
        read = point.nextToken(type);
        if (read == kXoParseStatusError) return read;
        if (read != kXoParseStatusNormal) return Fail(kXoParseErrorDoWidget, point);
        uint32_t option = PlainCode(point, kXoKeywordTableOption);
        if (option == kOptionBrowser) {
            m_flags |= kInBrowser;
            return kXoParseStatusNormal;
        }
        if (option == kOptionCaller) {
            m_flags |= kInCaller;
            return kXoParseStatusNormal;
        }
        point.backUp();
        m_widget = new (std::nothrow) XoChunk(false);
        if (m_widget == nullptr) {
            XoErrorThrowOutOfMemory();
            return kXoParseStatusError;
        }
        if (m_widget->parse(point, false) != kXoParseStatusNormal) return Fail(kXoParseErrorDoWidget, point);
        return kXoParseStatusNormal;
    }
    if (!point.tokenIsCString("as")) point.backUp();
    if (point.parseExpression(false, false, m_language) != kXoParseStatusNormal)
        return Fail(kXoParseErrorDoLanguage, point);
    return kXoParseStatusNormal;
}

void XoDoStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> script;
    if (!context.evalExprAsString(m_script, kXoExecErrorDoScript, script.out())) return;
    if (m_widget != nullptr) {
        // No object resolves to a widget in this build.
        context.raiseError(kXoExecErrorDoWidget, nullptr);
        return;
    }
    if ((m_flags & kInBrowser) != 0) {
        // There is no browser to hand the text to.
        RaiseUnplaced(context, kXoExecErrorDoInBrowser);
        return;
    }
    if (m_language != nullptr) {
        XoAutoRef<XoString> language;
        if (!context.evalExprAsString(m_language, kXoExecErrorDoLanguage, language.out())) return;
        XoEngineExecDoInLanguage(context, script.get(), language.get());
        return;
    }
    if ((m_flags & kDebug) != 0)
        XoEngineExecDebugDo(context, script.get(), line, column);
    else if ((m_flags & kInCaller) != 0)
        XoEngineExecDoInCaller(context, script.get(), line, column);
    else
        XoEngineExecDo(context, script.get(), line, column);
}

// Domenu.

XoDoMenuStatement::~XoDoMenuStatement() {
    delete m_item;
}

XoParseStatus XoDoMenuStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, false, m_item) != kXoParseStatusNormal)
        return Fail(kXoParseErrorDoMenuItem, point);
    return kXoParseStatusNormal;
}

void XoDoMenuStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> item;
    if (!context.evalExprAsString(m_item, kXoExecErrorDoMenuItem, item.out())) return;
    XoInterfaceExecDoMenu(context, item.get());
}

// Include and require.

XoIncludeStatement::~XoIncludeStatement() {
    delete m_file;
}

XoParseStatus XoIncludeStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (point.parseExpression(false, true, m_file) != kXoParseStatusNormal)
        return Fail(kXoParseErrorIncludeFile, point);
    return kXoParseStatusNormal;
}

void XoIncludeStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> file;
    if (!context.evalExprAsString(m_file, kXoExecErrorIncludeName, file.out())) return;
    XoServerExecInclude(context, file.get(), m_require != 0);
}

// Quit.

XoQuitStatement::~XoQuitStatement() {
    delete m_exit_code;
}

XoParseStatus XoQuitStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoScriptPoint saved;
    saved.assign(point);
    XoParseStatus read;
    {
        XoErrorLockGuard quiet;
        read = point.parseExpression(false, false, m_exit_code);
    }
    if (read != kXoParseStatusNormal) {
        // No exit code: "quit" alone, or words that are not one.
        delete m_exit_code;
        m_exit_code = nullptr;
        point.assign(saved);
        if (XoErrorIsPending()) return kXoParseStatusError;
    }
    return kXoParseStatusNormal;
}

void XoQuitStatement::exec(XoExecContext& context) {
    int32_t exit_code = 0;
    if (m_exit_code != nullptr) {
        // The exit code has no error code of its own: a failure fails the statement with the
        // evaluation's lines, and a value that is no integer is refused rather than read as 0.
        XoExecValue value = XoExecValueMakeNull();
        m_exit_code->eval(context, value);
        if (context.hasError()) {
            XoExecValueRelease(value);
            return;
        }
        XoAutoRef<XoValueHeader> boxed;
        bool converted = XoExecValueToValue(context, value.type, value.payload, boxed.out()) &&
                         context.convertToInteger(boxed.get(), exit_code);
        if (!converted) {
            context.raiseError(kXoExecErrorWaitOperand, boxed.get());
            return;
        }
    }
    XoEngineExecQuit(context, exit_code);
}

// Wait.

XoWaitStatement::~XoWaitStatement() {
    delete m_operand;
}

XoParseStatus XoWaitStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    uint32_t type = 0;
    XoParseStatus read = point.nextToken(type);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return Fail(kXoParseErrorWaitNothing, point);
    uint32_t form = PlainCode(point, kXoKeywordTableLoop);
    if (form != 0) {
        m_form = form;
    } else {
        m_form = kCount;
        point.backUp();
    }
    read = point.nextToken(type);
    if (read == kXoParseStatusError) return read;
    if (read == kXoParseStatusNormal && PlainCode(point, kXoKeywordTableWait) == kWaitMessages) {
        m_messages = 1;
        return kXoParseStatusNormal;
    }
    if (read == kXoParseStatusNormal) point.backUp();
    if (point.parseExpression(false, false, m_operand) != kXoParseStatusNormal)
        return Fail(kXoParseErrorWaitOperand, point);
    if (m_form == kCount && ParseTimeUnit(point, m_unit) != kXoParseStatusNormal) return kXoParseStatusError;
    read = point.nextToken(type);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return kXoParseStatusNormal;
    if (PlainCode(point, kXoKeywordTableLoop) != kLoopWith) {
        point.backUp();
        return kXoParseStatusNormal;
    }
    read = point.nextToken(type);
    if (read != kXoParseStatusNormal || PlainCode(point, kXoKeywordTableWait) != kWaitMessages)
        return Fail(kXoParseErrorWaitOperand, point);
    m_messages = 1;
    return kXoParseStatusNormal;
}

void XoWaitStatement::exec(XoExecContext& context) {
    bool messages = m_messages != 0;
    if (m_operand == nullptr) {
        // Nothing to wait for but messages: until the first one, or the default period.
        XoEngineExecWaitForMessages(context);
        return;
    }
    if (m_form == kUntil) {
        XoEngineExecWaitUntil(context, m_operand, messages);
        return;
    }
    if (m_form == kWhile) {
        XoEngineExecWaitWhile(context, m_operand, messages);
        return;
    }
    double amount = 0;
    if (!context.evalExprAsReal(m_operand, kXoExecErrorWaitOperand, amount)) return;
    XoEngineExecWaitFor(context, amount, m_unit == 0 ? kXoFunctionIdTick : m_unit, messages);
}
