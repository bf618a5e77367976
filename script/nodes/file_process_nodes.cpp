// File, process, socket and url statements.
#include "script/nodes/file_process_nodes.h"

#include "exec/library_engine.h"
#include "exec/library_files.h"
#include "exec/library_interface_exec.h"
#include "exec/library_security.h"
#include "exec/printer_settings.h"
#include "foundation/text/number_format.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "network/network_services.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_numbers.h"
#include "script/interpreter/stack_guard.h"
#include "script/nodes/literal_node.h"
#include "script/nodes/navigation_nodes.h"
#include "script/nodes/statement_syntax.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <string>

namespace {

// The name of the file, driver, process or socket a read or a write goes to. One written as a
// quoted text is the same name at every run, so it is made once and kept (a number's text would
// follow the numberFormat, so only texts are kept).
bool EvalTargetName(XoExecContext& context, XoExpression* expression, uint16_t code, XoNameRef& x_kept,
                    XoNameRef& r_name) {
    if (x_kept != nullptr && !XoStackIsExhaustedForNesting()) {
        r_name = XoValueRetainAs(x_kept);
        return true;
    }
    if (!context.evalExprAsName(expression, code, r_name)) return false;
    if (x_kept == nullptr && expression != nullptr && XoNodeIsExactly<XoLiteral>(expression)) {
        XoValueTypeCode type = XoValueGetTypeCode(static_cast<XoLiteral*>(expression)->getValue());
        if (type == kXoValueTypeCodeString || type == kXoValueTypeCodeName) x_kept = XoValueRetainAs(r_name);
    }
    return true;
}

// The count of a read. A quoted or plain numeral reads as the number it remembers, else as its
// constant number (XoLiteral::getConstantReal: the same with octals on or off), which the general
// conversion would read from its text at every run and take the same step from.
bool EvalReadCount(XoExecContext& context, XoExpression* expression, uint32_t& r_count) {
    if (expression != nullptr && XoNodeIsExactly<XoLiteral>(expression) && !XoStackIsExhaustedForNesting()) {
        auto* literal = static_cast<XoLiteral*>(expression);
        double real = 0;
        XoValueRef value = literal->getValue();
        if (XoValueGetTypeCode(value) == kXoValueTypeCodeString &&
            (XoStringGetNumericValue(static_cast<XoStringRef>(value), real) ||
             literal->getConstantReal(real))) {
            r_count = XoExecRealToUnsigned(real);
            return true;
        }
    }
    return context.evalExprAsUnsigned(expression, kXoExecErrorReadCount, r_count);
}

// Resource kinds.
enum : uint32_t {
    kDriver = 2,
    kFile = 3,
    kDefaultStack = 4,
    kPrinting = 5,
    kProcess = 6,
    kSocket = 7,
    kStderr = 8,
    kStdin = 9,
    kStdout = 10,
};
// Open modes.
enum : uint32_t { kModeText = 6, kModeBinary = 7 };
// Read conditions.
enum : uint32_t { kConditionFor = 2, kConditionUntil = 5, kConditionMessage = 7 };

// Consumes the next token when it is one of the words written unquoted; a quoted literal of the
// same text is a value, not a keyword.
bool SkipUnquotedWord(XoScriptPoint& point, std::initializer_list<const char*> words) {
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return false;
    if (type != kXoTokenTypeLiteral && XoSyntaxIs(point, words)) return true;
    point.backUp();
    return false;
}

bool SkipResourceWord(XoScriptPoint& point, uint32_t& r_kind) {
    return XoSyntaxSkipTableWord(point, kXoKeywordTableInputOutput, kXoSyntaxAnyType, r_kind);
}

// The file encoding code of an encoding name: reduced to lower-case letters and digits (a "0"
// only directly after another digit), then looked up; 0 when the name is unknown, -1 when the
// encoding is refused.
int32_t FileEncodingOfName(XoStringRef name) {
    std::string reduced;
    for (uint32_t i = 0, length = XoStringGetLength(name); i < length; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(name, i);
        if (unit >= 'A' && unit <= 'Z') unit = static_cast<XoUnichar>(unit - 'A' + 'a');
        bool letter = unit >= 'a' && unit <= 'z';
        bool digit = unit >= '0' && unit <= '9';
        if (unit == '0' && (reduced.empty() || !std::isdigit(static_cast<unsigned char>(reduced.back()))))
            continue;
        if (letter || digit) reduced.push_back(static_cast<char>(unit));
    }
    struct Row {
        const char* name;
        int32_t file_encoding;
    };
    static constexpr Row kRows[] = {
        {"ascii", -1},  {"iso88591", -1}, {"macroman", -1}, {"native", 1},  {"utf16", 3}, {"utf16be", 5},
        {"utf16le", 4}, {"utf32", 6},     {"utf32be", 8},   {"utf32le", 7}, {"utf8", 2},  {"cp1252", 1},
    };
    for (const Row& row : kRows)
        if (reduced == row.name) return row.file_encoding;
    return 0;
}

// A number written in plain ASCII digits (with sign, point and exponent).
bool RealOfText(XoStringRef text, double& r_number) {
    std::string native;
    for (uint32_t i = 0, length = XoStringGetLength(text); i < length; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(text, i);
        if (unit >= 128) return false;
        native.push_back(static_cast<char>(unit));
    }
    size_t first = native.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    char* stop = nullptr;
    double number = std::strtod(native.c_str() + first, &stop);
    if (stop == native.c_str() + first) return false;
    if (native.find_first_not_of(" \t", static_cast<size_t>(stop - native.c_str())) != std::string::npos)
        return false;
    r_number = number;
    return std::isfinite(number);
}

// A file position: "eof" (or a character of code 4) is the end; a number n from 1 is the
// zero-based position n - 1 (a write's number is the zero-based offset itself), a negative
// number counts back from the end. False when the text is neither.
bool FilePositionOfText(XoStringRef text, int64_t& r_position, bool from_zero = false) {
    if ((XoStringGetLength(text) > 0 && XoStringGetCharAtIndex(text, 0) == 4) ||
        XoStringIsEqualToCString(text, "eof", kXoStringOptionsCaseless)) {
        r_position = kXoFilePositionEnd;
        return true;
    }
    double number = 0;
    if (!RealOfText(text, number)) return false;
    int64_t whole = static_cast<int64_t>(number);
    r_position = whole > 0 && !from_zero ? whole - 1 : whole;
    return true;
}

} // namespace

// Open.

XoOpenStatement::~XoOpenStatement() {
    delete m_name;
    delete m_message;
    delete m_encoding;
    delete m_options;
    delete m_go;
    XoValueRelease(m_destination);
    delete m_host;
    delete m_from;
}

XoParseStatus XoOpenStatement::parsePrinting(XoScriptPoint& point) {
    if (XoSyntaxSkip(point, {"to"})) {
        XoParseStatus read = XoSyntaxNext(point);
        if (read != kXoParseStatusNormal || (m_destination = point.getTokenName()) == nullptr)
            return XoSyntaxFail(point, kXoParseErrorOpenName);
        XoValueRetain(m_destination);
        if (XoSyntaxExpression(point, kXoParseErrorOpenName, m_name) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (XoSyntaxSkip(point, {"with"})) {
            if (!XoSyntaxSkip(point, {"options"})) return XoSyntaxFail(point, kXoParseErrorOpenMessage);
            return XoSyntaxExpression(point, kXoParseErrorOpenMessage, m_options);
        }
        return kXoParseStatusNormal;
    }
    if (XoSyntaxSkip(point, {"with"})) {
        if (!XoSyntaxSkip(point, {"dialog"})) return XoSyntaxFail(point, kXoParseErrorOpenMessage);
        m_flags |= kDialog;
        if (XoSyntaxSkip(point, {"as"})) {
            if (!XoSyntaxSkip(point, {"sheet"})) return XoSyntaxFail(point, kXoParseErrorOpenMessage);
            m_flags |= kSheet;
        }
    }
    return kXoParseStatusNormal;
}

XoParseStatus XoOpenStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"secure"}))
        m_flags |= kSecure;
    else if (XoSyntaxSkip(point, {"datagram", "datagrams"}))
        m_flags |= kDatagram;
    else if (XoSyntaxSkip(point, {"elevated"}))
        m_flags |= kElevated;
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorOpenToken);
    const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableInputOutput);
    if (row == nullptr) {
        // "open stack ..." and the like go to the stack.
        point.backUp();
        m_go = new (std::nothrow) XoGoStatement();
        if (m_go == nullptr) return kXoParseStatusError;
        XoParseStatus parsed;
        {
            XoErrorLockGuard quiet;
            parsed = m_go->parse(point);
        }
        return parsed == kXoParseStatusNormal ? parsed : XoSyntaxFail(point, kXoParseErrorOpenStack);
    }
    m_kind = row->code;
    if (m_kind == kPrinting) return parsePrinting(point);
    if (m_kind == kSocket && XoSyntaxSkip(point, {"from"}) &&
        XoSyntaxExpression(point, kXoParseErrorOpenFrom, m_from) != kXoParseStatusNormal)
        return kXoParseStatusError;
    XoSyntaxSkip(point, {"to"});
    if (XoSyntaxExpression(point, kXoParseErrorOpenName, m_name) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"for"})) {
        uint32_t mode = 0;
        bool encoding = false;
        for (;;) {
            if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorOpenModeToken);
            if (!XoSyntaxSkipTableWord(point, kXoKeywordTableOpenMode, kXoSyntaxAnyType, mode)) {
                if (encoding || (m_flags & kText) != kText) {
                    XoSyntaxNext(point);
                    return XoSyntaxFail(point, kXoParseErrorOpenMode);
                }
                if (XoSyntaxExpression(point, kXoParseErrorOpenEncoding, m_encoding, true) !=
                    kXoParseStatusNormal)
                    return kXoParseStatusError;
                encoding = true;
                continue;
            }
            if (mode == kModeBinary && encoding) return XoSyntaxFail(point, kXoParseErrorOpenBinary);
            if (mode == kModeText || mode == kModeBinary) {
                if (mode == kModeText)
                    m_flags |= kText;
                else
                    m_flags &= ~kText;
                encoding = true;
                continue;
            }
            m_mode = mode;
            break;
        }
    }
    while (XoSyntaxSkip(point, {"with"})) {
        if (XoSyntaxSkip(point, {"verification"})) {
            m_flags |= kVerify;
            if (XoSyntaxSkip(point, {"for"})) {
                if (!XoSyntaxSkip(point, {"host"})) return XoSyntaxFail(point, kXoParseErrorOpenHost);
                if (XoSyntaxExpression(point, kXoParseErrorOpenHostName, m_host) != kXoParseStatusNormal)
                    return kXoParseStatusError;
            }
            continue;
        }
        XoSyntaxSkip(point, {"message", "callback"});
        if (XoSyntaxExpression(point, kXoParseErrorOpenMessage, m_message) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    if (XoSyntaxSkip(point, {"without"})) {
        if (XoSyntaxSkip(point, {"verification"}))
            m_flags &= ~kVerify;
        else
            Xoparseerrors.add(kXoParseErrorOpenMessage, point);
    }
    return kXoParseStatusNormal;
}

void XoOpenStatement::execPrinting(XoExecContext& context) {
    context.clearResult();
    if (m_destination != nullptr) {
        XoAutoRef<XoString> path;
        XoAutoRef<XoArray> options;
        if (!context.evalExprAsString(m_name, kXoExecErrorCipherOperand, path.out()) ||
            !context.evalExprAsArrayOr(m_options, kXoEmptyArray, kXoExecErrorOpenPrintingOptions,
                                       options.out()))
            return;
        XoPrintingExecOpenPrintingToDestination(context, m_destination, path.get(), options.get());
    } else if ((m_flags & kDialog) != 0) {
        XoPrintingExecOpenPrintingWithDialog(context, (m_flags & kSheet) != 0);
    } else {
        XoPrintingExecOpenPrinting(context);
    }
}

void XoOpenStatement::exec(XoExecContext& context) {
    if (m_go != nullptr) {
        m_go->exec(context);
        return;
    }
    if (m_kind == kPrinting) {
        execPrinting(context);
        return;
    }
    context.clearResult();
    XoAutoRef<XoName> name;
    if (!context.evalExprAsName(m_name, kXoExecErrorCipherOperand, name.out())) return;
    uint32_t encoding = (m_flags & kText) != 0 ? 0 : 9;
    if (m_encoding != nullptr) {
        XoAutoRef<XoString> text;
        if (!context.evalExprAsString(m_encoding, kXoExecErrorOpenEncoding, text.out())) return;
        if (XoStringIsEqualToCString(text.get(), "binary", kXoStringOptionsCaseless)) {
            encoding = 9;
        } else {
            int32_t code = FileEncodingOfName(text.get());
            if (code <= 0) {
                context.raiseError(code == 0 ? kXoExecErrorOpenEncoding : kXoExecErrorOpenEncodingRefused,
                                   nullptr);
                return;
            }
            encoding = static_cast<uint32_t>(code);
        }
    }
    XoStringRef text = XoNameGetString(name.get());
    switch (m_kind) {
    case kDriver:
        XoFilesExecOpenDriver(context, text, m_mode, encoding);
        return;
    case kFile:
        XoFilesExecOpenFile(context, text, m_mode, encoding);
        return;
    case kProcess:
        if ((m_flags & kElevated) != 0)
            XoFilesExecOpenElevatedProcess(context, text, m_mode, encoding);
        else
            XoFilesExecOpenProcess(context, text, m_mode, encoding);
        return;
    case kSocket: {
        XoAutoRef<XoName> message, from, host;
        if (!context.evalExprAsNameOrNull(m_message, kXoExecErrorCallbackMessage, message.out()) ||
            !context.evalExprAsNameOr(m_from, kXoEmptyName, kXoExecErrorOpenFromAddress, from.out()) ||
            !context.evalExprAsNameOr(m_host, kXoEmptyName, kXoExecErrorOpenHost, host.out()))
            return;
        bool verify = (m_flags & kVerify) != 0;
        if ((m_flags & kDatagram) != 0)
            XoNetworkExecOpenDatagramSocket(context, name.get(), from.get(), message.get(), host.get(),
                                            verify);
        else if ((m_flags & kSecure) != 0)
            XoNetworkExecOpenSecureSocket(context, name.get(), from.get(), message.get(), host.get(), verify);
        else
            XoNetworkExecOpenSocket(context, name.get(), from.get(), message.get(), host.get(), verify);
        return;
    }
    default:
        return;
    }
}

// Close.

XoCloseStatement::~XoCloseStatement() {
    delete m_name;
    delete m_stack;
}

XoParseStatus XoCloseStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    XoParseStatus read = XoSyntaxNext(point);
    if (read == kXoParseStatusError) return read;
    if (read != kXoParseStatusNormal) return XoSyntaxFail(point, kXoParseErrorCloseToken);
    if (const XoKeywordRow* row = XoSyntaxRow(point, kXoKeywordTableInputOutput)) {
        m_kind = row->code;
        if (m_kind == kPrinting) return kXoParseStatusNormal;
        return XoSyntaxExpression(point, kXoParseErrorCloseName, m_name);
    }
    if (XoSyntaxRow(point, kXoKeywordTableVisualEffect) != nullptr) {
        // "close card window" and the like: the default stack.
        XoSyntaxSkip(point, {"window"});
        return kXoParseStatusNormal;
    }
    point.backUp();
    return XoSyntaxChunk(point, kXoParseErrorCloseStack, m_stack);
}

void XoCloseStatement::exec(XoExecContext& context) {
    if (m_kind == kDefaultStack) {
        if (m_stack == nullptr) {
            XoInterfaceExecCloseDefaultStack(context);
            return;
        }
        XoObjectPtr stack{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_stack, kXoExecErrorCloseNotStack, {41},
                                            kXoExecErrorCloseNotStack, stack))
            return;
        XoInterfaceExecCloseStack(context, stack.object);
        return;
    }
    if (m_kind == kPrinting) {
        XoPrintingExecClosePrinting(context);
        return;
    }
    if (m_name == nullptr) return;
    XoAutoRef<XoName> name;
    if (!context.evalExprAsName(m_name, kXoExecErrorCloseName, name.out())) return;
    XoStringRef text = XoNameGetString(name.get());
    switch (m_kind) {
    case kDriver:
        XoFilesExecCloseDriver(context, text);
        return;
    case kFile:
        XoFilesExecCloseFile(context, text);
        return;
    case kProcess:
        XoFilesExecCloseProcess(context, text);
        return;
    case kSocket:
        XoNetworkExecCloseSocket(context, name.get());
        return;
    default:
        return;
    }
}

// Read and write.

XoReadStatement::~XoReadStatement() {
    XoValueRelease(m_kept_name);
    delete m_name;
    delete m_count;
    delete m_timeout;
    delete m_at;
    delete m_message;
}

XoParseStatus XoReadStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    m_time_unit = kXoFunctionIdSec;
    if (!XoSyntaxSkip(point, {"from"})) return XoSyntaxFail(point, kXoParseErrorReadFrom);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorReadKindToken);
    if (!SkipResourceWord(point, m_kind)) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorReadKind);
    }
    if (m_kind != kStdin && XoSyntaxExpression(point, kXoParseErrorReadName, m_name) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"at"}) &&
        XoSyntaxExpression(point, kXoParseErrorReadPosition, m_at) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorReadConditionToken);
    uint32_t condition = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableLoop, kXoSyntaxAnyType, condition)) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorReadCondition);
    }
    if (condition == 7) {
        XoSyntaxSkip(point, {"message", "callback"});
        m_condition = m_kind == kSocket ? kConditionUntil : kConditionMessage;
        if (XoSyntaxExpression(point, kXoParseErrorReadMessage, m_kind == kSocket ? m_at : m_message) !=
            kXoParseStatusNormal)
            return kXoParseStatusError;
    } else {
        m_condition = condition;
        if (XoSyntaxSkip(point, {"no", "not"})) {
            XoSyntaxSkip(point, {"message", "callback"});
        } else if (XoSyntaxExpression(point, kXoParseErrorReadCount, m_count) != kXoParseStatusNormal) {
            return kXoParseStatusError;
        }
        uint32_t unit = 0;
        if (condition == kConditionFor &&
            XoSyntaxSkipTableWord(point, kXoKeywordTableReadUnit, kXoSyntaxAnyType, unit))
            m_unit = unit;
    }
    // A read's time-out is in seconds unless a unit says otherwise.
    if (parseOptionalTime(point, m_timeout, m_time_unit, kXoFunctionIdSec) != kXoParseStatusNormal)
        return XoSyntaxFail(point, kXoParseErrorWaitOperand);
    if (XoSyntaxSkip(point, {"with"})) {
        XoSyntaxSkip(point, {"message", "callback"});
        return XoSyntaxExpression(point, kXoParseErrorReadMessage, m_message);
    }
    return kXoParseStatusNormal;
}

void XoReadStatement::exec(XoExecContext& context) {
    double timeout = 4294967295.0;
    if (!context.evalExprAsRealOr(m_timeout, timeout, kXoExecErrorReadTimeout, timeout)) return;
    context.clearResult();
    XoAutoRef<XoName> name;
    if (m_kind != kStdin &&
        !EvalTargetName(context, m_name, kXoExecErrorCipherOperand, m_kept_name, name.out()))
        return;
    XoStringRef text = name.get() != nullptr ? XoNameGetString(name.get()) : nullptr;
    int64_t position = 0;
    bool positioned = false;
    XoAutoRef<XoName> message;
    if ((m_kind == kFile || m_kind == kDriver) && m_at != nullptr) {
        XoAutoRef<XoString> at;
        if (!context.evalExprAsString(m_at, kXoExecErrorCipherSource, at.out())) return;
        if (!FilePositionOfText(at.get(), position)) {
            context.setResultCString("error seeking in file");
            return;
        }
        positioned = true;
    } else if (m_kind == kSocket && !context.evalExprAsNameOrNull(m_at != nullptr ? m_at : m_message,
                                                                  kXoExecErrorWriteData, message.out())) {
        return;
    }
    if (m_condition == kConditionFor) {
        uint32_t count = 0;
        if (!EvalReadCount(context, m_count, count)) return;
        switch (m_kind) {
        case kFile:
        case kDriver:
            if (positioned)
                XoFilesExecReadFromFileOrDriverAtFor(context, m_kind == kDriver, text, position, count,
                                                     m_unit, timeout, m_time_unit);
            else
                XoFilesExecReadFromFileOrDriverFor(context, m_kind == kDriver, text, count, m_unit, timeout,
                                                   m_time_unit);
            return;
        case kProcess:
            XoFilesExecReadFromProcessFor(context, text, count, m_unit, timeout, m_time_unit);
            return;
        case kSocket:
            XoNetworkExecReadFromSocketFor(context, name.get(), count, m_unit, message.get());
            return;
        case kStdin:
            XoFilesExecReadFromStdinFor(context, count, m_unit, timeout, m_time_unit);
            return;
        default:
            return;
        }
    }
    if (m_condition == kConditionUntil) {
        XoAutoRef<XoString> sentinel;
        if (!context.evalExprAsStringOrNull(m_count, kXoExecErrorReadSentinel, sentinel.out())) return;
        switch (m_kind) {
        case kFile:
        case kDriver:
            if (positioned)
                XoFilesExecReadFromFileOrDriverAtUntil(context, m_kind == kDriver, text, position,
                                                       sentinel.get(), timeout, m_time_unit);
            else
                XoFilesExecReadFromFileOrDriverUntil(context, m_kind == kDriver, text, sentinel.get(),
                                                     timeout, m_time_unit);
            return;
        case kProcess:
            XoFilesExecReadFromProcessUntil(context, text, sentinel.get(), timeout, m_time_unit);
            return;
        case kSocket:
            XoNetworkExecReadFromSocketUntil(context, name.get(), sentinel.get(), message.get());
            return;
        case kStdin:
            XoFilesExecReadFromStdinUntil(context, sentinel.get(), timeout, m_time_unit);
            return;
        default:
            return;
        }
    }
    context.raiseError(kXoExecErrorReadCondition, nullptr);
}

XoWriteStatement::~XoWriteStatement() {
    XoValueRelease(m_kept_name);
    delete m_data;
    delete m_name;
    delete m_at;
}

XoParseStatus XoWriteStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxExpression(point, kXoParseErrorWriteData, m_data) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorWriteTo);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorWriteKindToken);
    if (!SkipResourceWord(point, m_kind)) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorWriteKind);
    }
    if (m_kind != kStdout && m_kind != kStderr &&
        XoSyntaxExpression(point, kXoParseErrorWriteName, m_name) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"at"})) {
        if (XoSyntaxExpression(point, kXoParseErrorWritePosition, m_at) != kXoParseStatusNormal)
            return kXoParseStatusError;
    } else if (XoSyntaxSkip(point, {"with"})) {
        XoSyntaxSkip(point, {"message", "callback"});
        m_message = true;
        if (XoSyntaxExpression(point, kXoParseErrorWritePosition, m_at) != kXoParseStatusNormal)
            return kXoParseStatusError;
    }
    uint32_t preposition = 0, unit = 0;
    if (XoSyntaxSkipTableWord(point, kXoKeywordTableFactor, kXoFactorTypePreposition, preposition) &&
        XoSyntaxSkipTableWord(point, kXoKeywordTableReadUnit, kXoSyntaxAnyType, unit))
        m_unit = unit;
    return kXoParseStatusNormal;
}

void XoWriteStatement::exec(XoExecContext& context) {
    // Every operand is evaluated before the result is emptied, so the data may use the result.
    XoAutoRef<XoString> data;
    if (!context.evalExprAsString(m_data, kXoExecErrorWriteData, data.out())) return;
    if (m_kind == kStderr || m_kind == kStdout) {
        context.clearResult();
        if (m_kind == kStderr)
            XoFilesExecWriteToStderr(context, data.get(), m_unit);
        else
            XoFilesExecWriteToStdout(context, data.get(), m_unit);
        return;
    }
    XoAutoRef<XoName> name;
    if (!EvalTargetName(context, m_name, kXoExecErrorWriteData, m_kept_name, name.out())) return;
    XoStringRef text = XoNameGetString(name.get());
    switch (m_kind) {
    case kFile:
    case kDriver: {
        int64_t position = kXoFilePositionCurrent;
        bool positioned = true;
        if (m_at != nullptr) {
            XoAutoRef<XoString> at;
            if (!context.evalExprAsString(m_at, kXoExecErrorWriteData, at.out())) return;
            positioned = FilePositionOfText(at.get(), position, true);
        }
        context.clearResult();
        if (!positioned) {
            context.setResultCString("error seeking in file");
            return;
        }
        XoFilesExecWriteToFile(context, m_kind == kDriver, text, data.get(), m_unit, position);
        return;
    }
    case kProcess:
        context.clearResult();
        XoFilesExecWriteToProcess(context, text, data.get(), m_unit);
        return;
    case kSocket: {
        XoAutoRef<XoName> message;
        if (!context.evalExprAsNameOrNull(m_at, kXoExecErrorWriteData, message.out())) return;
        context.clearResult();
        XoNetworkExecWriteToSocket(context, name.get(), data.get(), message.get());
        return;
    }
    default:
        context.clearResult();
        return;
    }
}

// Seek.

XoSeekStatement::~XoSeekStatement() {
    delete m_position;
    delete m_file;
}

XoParseStatus XoSeekStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorSeekToken);
    if (XoSyntaxSkip(point, {"to"})) {
        m_relation = 11;
        // "seek to end of file NAME".
        XoScriptPoint saved;
        saved.assign(point);
        if (SkipUnquotedWord(point, {"end"}) && SkipUnquotedWord(point, {"of"})) {
            if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorSeekFileToken);
            if (!XoSyntaxSkip(point, {"file"})) {
                XoSyntaxNext(point);
                return XoSyntaxFail(point, kXoParseErrorSeekFileWord);
            }
            return XoSyntaxExpression(point, kXoParseErrorSeekFile, m_file);
        }
        point.assign(saved);
    } else if (XoSyntaxSkip(point, {"relative", "rel"}))
        m_relation = 10;
    else if (XoSyntaxSkip(point, {"from"}))
        m_relation = 5;
    else {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorSeekRelation);
    }
    if (XoSyntaxExpression(point, kXoParseErrorSeekPosition, m_position) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"in"})) return XoSyntaxFail(point, kXoParseErrorSeekIn);
    if (XoSyntaxAtEnd(point)) return XoSyntaxFail(point, kXoParseErrorSeekFileToken);
    if (!XoSyntaxSkip(point, {"file"})) {
        XoSyntaxNext(point);
        return XoSyntaxFail(point, kXoParseErrorSeekFileWord);
    }
    return XoSyntaxExpression(point, kXoParseErrorSeekFile, m_file);
}

void XoSeekStatement::exec(XoExecContext& context) {
    XoAutoRef<XoName> name;
    XoAutoRef<XoString> position;
    if (!context.evalExprAsName(m_file, kXoExecErrorSeekName, name.out())) return;
    XoStringRef file = XoNameGetString(name.get());
    if (m_position == nullptr) {
        XoFilesExecSeekToEofInFile(context, file);
        return;
    }
    if (!context.evalExprAsString(m_position, 0, position.out())) return;
    if ((XoStringGetLength(position.get()) > 0 && XoStringGetCharAtIndex(position.get(), 0) == 4) ||
        XoStringIsEqualToCString(position.get(), "eof", kXoStringOptionsCaseless)) {
        XoFilesExecSeekToEofInFile(context, file);
        return;
    }
    double number = 0;
    if (!RealOfText(position.get(), number)) {
        context.raiseError(kXoExecErrorSeekPosition, nullptr);
        return;
    }
    if (m_relation == 11)
        XoFilesExecSeekAbsoluteInFile(context, file, static_cast<int64_t>(number));
    else
        XoFilesExecSeekRelativeInFile(context, file, static_cast<int64_t>(number));
}

// Kill.

XoKillStatement::~XoKillStatement() {
    delete m_signal;
    delete m_process;
}

XoParseStatus XoKillStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (!XoSyntaxSkip(point, {"process"})) {
        if (XoSyntaxExpression(point, kXoParseErrorKillProcess, m_signal, true) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"process"})) return XoSyntaxFail(point, kXoParseErrorKillProcess);
    }
    return XoSyntaxExpression(point, kXoParseErrorKillName, m_process);
}

void XoKillStatement::exec(XoExecContext& context) {
    XoAutoRef<XoName> signal;
    XoAutoRef<XoString> process;
    if (!context.evalExprAsNameOrNull(m_signal, kXoExecErrorKillSignal, signal.out()) ||
        !context.evalExprAsString(m_process, kXoExecErrorKillName, process.out()))
        return;
    XoFilesExecKillProcess(context, process.get(),
                           signal.get() != nullptr ? XoNameGetString(signal.get()) : nullptr);
}

// Launch.

XoLaunchStatement::~XoLaunchStatement() {
    delete m_application;
    delete m_document;
    delete m_widget;
}

XoParseStatus XoLaunchStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    bool url = SkipUnquotedWord(point, {"url"});
    if (url || SkipUnquotedWord(point, {"document"})) {
        m_url = url;
        if (XoSyntaxExpression(point, kXoParseErrorLaunch, m_document) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (url && XoSyntaxSkip(point, {"in"}))
            return XoSyntaxChunk(point, kXoParseErrorLaunchWidget, m_widget);
        return kXoParseStatusNormal;
    }
    if (XoSyntaxExpression(point, kXoParseErrorLaunch, m_application) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        m_document = m_application;
        m_application = nullptr;
        return XoSyntaxExpression(point, kXoParseErrorLaunch, m_application);
    }
    return kXoParseStatusNormal;
}

void XoLaunchStatement::exec(XoExecContext& context) {
    XoAutoRef<XoName> application;
    XoAutoRef<XoString> document;
    if (!context.evalExprAsNameOrNull(m_application, kXoExecErrorLaunch, application.out()) ||
        !context.evalExprAsStringOrNull(m_document, kXoExecErrorLaunch, document.out()))
        return;
    if (application.get() != nullptr) {
        XoFilesExecLaunchApplication(context, XoNameGetString(application.get()),
                                     document.get() != nullptr ? document.get() : kXoEmptyString);
        return;
    }
    if (m_url && m_widget != nullptr) {
        XoObjectPtr widget{nullptr, 0};
        if (!XoStatementResolveObjectOfType(context, m_widget, kXoExecErrorLaunchWidget, {59},
                                            kXoExecErrorLaunchWidget, widget))
            return;
        XoInterfaceExecLaunchUrlInWidget(context, widget.object, document.get());
        return;
    }
    if (m_url)
        XoFilesExecLaunchUrl(context, document.get());
    else
        XoFilesExecLaunchDocument(context, document.get());
}

// Accept and secure.

XoAcceptStatement::~XoAcceptStatement() {
    delete m_port;
    delete m_message;
}

XoParseStatus XoAcceptStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxSkip(point, {"secure"}))
        m_secure = true;
    else if (XoSyntaxSkip(point, {"datagram"}))
        m_datagram = true;
    uint32_t word = 0;
    if (!XoSyntaxSkipTableWord(point, kXoKeywordTableSocket, kXoSyntaxAnyType, word) ||
        !XoSyntaxSkip(point, {"on"}) || !XoSyntaxSkip(point, {"port"}))
        return XoSyntaxFail(point, kXoParseErrorAcceptSyntax);
    if (XoSyntaxExpression(point, kXoParseErrorAcceptSyntax, m_port) != kXoParseStatusNormal)
        return kXoParseStatusError;
    uint32_t callback = 0;
    if (!XoSyntaxSkip(point, {"with"}) ||
        !XoSyntaxSkipTableWord(point, kXoKeywordTableOption, kXoFactorTypeChunk, callback))
        return XoSyntaxFail(point, kXoParseErrorAcceptSyntax);
    if (XoSyntaxExpression(point, kXoParseErrorAcceptSyntax, m_message) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"}) && !XoSyntaxSkip(point, {"verification"}))
        return XoSyntaxFail(point, kXoParseErrorOpenMessage);
    if (XoSyntaxSkip(point, {"without"})) {
        XoSyntaxSkip(point, {"verification"});
        m_verify = false;
    }
    return kXoParseStatusNormal;
}

void XoAcceptStatement::exec(XoExecContext& context) {
    uint32_t port = 0;
    XoAutoRef<XoName> message;
    if (!context.evalExprAsUnsigned(m_port, kXoExecErrorAccept, port)) return;
    if (port > 65535) {
        context.raiseError(kXoExecErrorAccept, nullptr);
        return;
    }
    if (!context.evalExprAsName(m_message, kXoExecErrorAccept, message.out())) return;
    uint16_t number = static_cast<uint16_t>(port);
    if (m_datagram)
        XoNetworkExecAcceptDatagramConnectionsOnPort(context, number, message.get());
    else if (m_secure)
        XoNetworkExecAcceptSecureConnectionsOnPort(context, number, message.get(), m_verify);
    else
        XoNetworkExecAcceptConnectionsOnPort(context, number, message.get());
}

XoSecureStatement::~XoSecureStatement() {
    delete m_socket;
    delete m_host;
}

XoParseStatus XoSecureStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (!XoSyntaxSkip(point, {"socket"})) return XoSyntaxFail(point, kXoParseErrorSecureSocket);
    if (XoSyntaxExpression(point, kXoParseErrorSecureName, m_socket) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        if (!XoSyntaxSkip(point, {"verification"}))
            return XoSyntaxFail(point, kXoParseErrorSecureVerification);
        m_verify = true;
        if (XoSyntaxSkip(point, {"for"})) {
            if (!XoSyntaxSkip(point, {"host"})) return XoSyntaxFail(point, kXoParseErrorSecureHost);
            if (XoSyntaxExpression(point, kXoParseErrorSecureHostName, m_host) != kXoParseStatusNormal)
                return kXoParseStatusError;
        }
    }
    if (XoSyntaxSkip(point, {"without"})) {
        if (!XoSyntaxSkip(point, {"verification"}))
            return XoSyntaxFail(point, kXoParseErrorSecureVerification);
        m_verify = false;
    }
    return kXoParseStatusNormal;
}

void XoSecureStatement::exec(XoExecContext& context) {
    XoAutoRef<XoName> socket, host;
    if (!context.evalExprAsName(m_socket, kXoExecErrorSecureName, socket.out()) ||
        !context.evalExprAsNameOr(m_host, kXoEmptyName, kXoExecErrorSecureHost, host.out()))
        return;
    XoNetworkExecSecureSocket(context, socket.get(), m_verify, host.get());
}

// Post.

XoPostStatement::~XoPostStatement() {
    delete m_data;
    delete m_url;
}

XoParseStatus XoPostStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (XoSyntaxExpression(point, kXoParseErrorPostData, m_data) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (!XoSyntaxSkip(point, {"to"})) return XoSyntaxFail(point, kXoParseErrorPostTo);
    XoSyntaxSkip(point, {"url"});
    return XoSyntaxExpression(point, kXoParseErrorPostUrl, m_url);
}

void XoPostStatement::exec(XoExecContext& context) {
    XoAutoRef<XoValueHeader> data;
    XoAutoRef<XoString> url;
    if (!context.evalExprAsValue(m_data, kXoExecErrorPostData, data.out()) ||
        !context.evalExprAsString(m_url, kXoExecErrorPostUrl, url.out()))
        return;
    XoNetworkExecPostToUrl(context, data.get(), url.get());
}

// Load and unload.

XoLoadStatement::~XoLoadStatement() {
    delete m_url;
    delete m_message;
}

XoParseStatus XoLoadStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    if (m_unload) {
        if (XoSyntaxSkip(point, {"extension"}))
            m_flags |= kExtension;
        else
            XoSyntaxSkip(point, {"url"});
        return XoSyntaxExpression(point, kXoParseErrorUnload, m_url);
    }
    if (XoSyntaxSkip(point, {"extension"})) {
        m_flags |= kExtension;
        if (!XoSyntaxSkip(point, {"from"})) return XoSyntaxFail(point, kXoParseErrorLoadFrom);
        if (XoSyntaxSkip(point, {"data"}))
            m_flags |= kFromData;
        else if (!XoSyntaxSkip(point, {"file"}))
            return XoSyntaxFail(point, kXoParseErrorLoadFileOrData);
        if (XoSyntaxExpression(point, kXoParseErrorLoadExpression, m_url) != kXoParseStatusNormal)
            return kXoParseStatusError;
        if (!XoSyntaxSkip(point, {"with"})) return kXoParseStatusNormal;
        m_flags |= kWithResourcePath;
        if (!XoSyntaxSkip(point, {"resource"})) return XoSyntaxFail(point, kXoParseErrorLoadResource);
        if (!XoSyntaxSkip(point, {"path"})) return XoSyntaxFail(point, kXoParseErrorLoadPath);
        return XoSyntaxExpression(point, kXoParseErrorLoadResourcePath, m_message);
    }
    XoSyntaxSkip(point, {"url"});
    if (XoSyntaxExpression(point, kXoParseErrorLoadUrl, m_url) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSyntaxSkip(point, {"with"})) {
        uint32_t callback = 0;
        XoSyntaxSkipTableWord(point, kXoKeywordTableOption, kXoFactorTypeChunk, callback);
        return XoSyntaxExpression(point, kXoParseErrorLoadMessage, m_message);
    }
    return kXoParseStatusNormal;
}

void XoLoadStatement::exec(XoExecContext& context) {
    if (m_unload) {
        XoAutoRef<XoString> name;
        if (!context.evalExprAsString(m_url, kXoExecErrorLoadUrl, name.out())) return;
        if ((m_flags & kExtension) != 0)
            XoEngineExecUnloadExtension(context, name.get());
        else
            XoNetworkExecUnloadUrl(context, name.get());
        return;
    }
    if ((m_flags & kExtension) != 0) {
        XoAutoRef<XoString> resources;
        if (!context.evalExprAsStringOrNull(m_message, kXoExecErrorLoadResourcePath, resources.out())) return;
        if ((m_flags & kFromData) != 0) {
            XoAutoRef<XoData> data;
            if (!context.evalExprAsData(m_url, kXoExecErrorLoadExtension, data.out())) return;
            XoEngineExecLoadExtensionFromData(context, data.get(), resources.get());
        } else {
            XoAutoRef<XoString> path;
            if (!context.evalExprAsString(m_url, kXoExecErrorLoadExtension, path.out())) return;
            XoEngineExecLoadExtensionFromFile(context, path.get(), resources.get());
        }
        return;
    }
    XoAutoRef<XoName> message;
    XoAutoRef<XoString> url;
    if (!context.evalExprAsNameOr(m_message, kXoEmptyName, kXoExecErrorLoadMessage, message.out()) ||
        !context.evalExprAsString(m_url, kXoExecErrorLoadUrl, url.out()))
        return;
    XoNetworkExecLoadUrl(context, url.get(), message.get());
}
