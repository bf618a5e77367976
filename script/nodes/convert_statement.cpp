// "convert".
#include "script/nodes/convert_statement.h"

#include "exec/library_datetime.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/statement_words.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_errors.h"

#include <new>

namespace {

XoParseStatus Fail(uint16_t code, XoScriptPoint& point) {
    Xoparseerrors.add(code, point);
    return kXoParseStatusError;
}

// The codes of the format words.
enum : uint32_t {
    kLastLength = 4, // short 1, abbreviated 2, long 3, internet 4
    kSeconds = 5,
    kDateItems = 6,
    kTime = 7,
    kDate = 11,
    kEnglish = 1000,
    kSystem = 2000,
};

bool IsLength(uint32_t code) {
    return code >= 1 && code <= kLastLength;
}

} // namespace

XoConvertStatement::~XoConvertStatement() {
    delete m_target;
    delete m_value;
}

// Lengths ("short", "abbreviated", "long", "internet") and locales ("english", "system") wait
// for a kind ("date", "time"), which takes the stored length (1 when none) and the locale into
// its code; "seconds" and "dateitems" are whole formats and end the list. Two kinds are joined
// by "and"; after a kind the list ends at the first word that is no format word.
XoParseStatus XoConvertStatement::parseFormats(XoScriptPoint& point, uint32_t& r_primary,
                                               uint32_t& r_secondary) {
    uint32_t primary = 0;
    uint32_t secondary = 0;
    uint32_t locale = 0;
    bool after_kind = false;
    bool kind_seen = false;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus read = point.nextToken(type);
        if (read == kXoParseStatusError) return kXoParseStatusError;
        if (read != kXoParseStatusNormal) {
            if (after_kind) break;
            return Fail(kXoParseErrorConvertNoFormat, point);
        }
        const XoKeywordRow* row = nullptr;
        if (point.lookupKeyword(kXoKeywordTableDateFormat, row) != kXoParseStatusNormal || row == nullptr) {
            if (after_kind && point.tokenIsCString("and")) {
                after_kind = false;
                continue;
            }
            if (after_kind) {
                point.backUp();
                break;
            }
            if (point.tokenIsCString("and") && !kind_seen) return Fail(kXoParseErrorConvertAnd, point);
            return Fail(kXoParseErrorConvertBadFormat, point);
        }
        const uint32_t code = row->code;
        if (code == kSeconds || code == kDateItems) {
            (primary == 0 || IsLength(primary) ? primary : secondary) = code;
            break;
        }
        if (IsLength(code)) {
            (primary == 0 ? primary : secondary) = code;
            after_kind = false;
            continue;
        }
        if (code == kEnglish || code == kSystem) {
            locale = code;
            after_kind = false;
            continue;
        }
        // A kind: the primary slot takes it when empty or holding a length, else the secondary.
        uint32_t& slot = primary == 0 || IsLength(primary) ? primary : secondary;
        const uint32_t length = IsLength(slot) ? slot : 1;
        slot = code + length + locale;
        after_kind = true;
        kind_seen = true;
    }
    r_primary = primary;
    r_secondary = secondary;
    return kXoParseStatusNormal;
}

XoParseStatus XoConvertStatement::parse(XoScriptPoint& point) {
    initPosition(point);
    {
        XoScriptPoint saved;
        saved.assign(point);
        XoParseStatus read = kXoParseStatusError;
        m_target = new (std::nothrow) XoChunk(true);
        if (m_target == nullptr) {
            XoErrorThrowOutOfMemory();
            return kXoParseStatusError;
        }
        {
            XoErrorLockGuard quiet;
            read = m_target->parse(point, false);
        }
        if (read != kXoParseStatusNormal) {
            delete m_target;
            m_target = nullptr;
            point.assign(saved);
            if (XoErrorIsPending()) return kXoParseStatusError;
            if (point.parseExpression(false, false, m_value) != kXoParseStatusNormal)
                return Fail(kXoParseErrorConvertValue, point);
        }
    }
    bool found = false;
    if (XoSkipOneOf(point, {"from"}, found) != kXoParseStatusNormal) return kXoParseStatusError;
    if (found && parseFormats(point, m_from_primary, m_from_secondary) != kXoParseStatusNormal)
        return kXoParseStatusError;
    if (XoSkipOneOf(point, {"to"}, found) != kXoParseStatusNormal) return kXoParseStatusError;
    if (!found) return Fail(kXoParseErrorConvertTo, point);
    return parseFormats(point, m_to_primary, m_to_secondary);
}

void XoConvertStatement::exec(XoExecContext& context) {
    XoAutoRef<XoString> text;
    if (m_target != nullptr) {
        XoExecValue typed = XoExecValueMakeNull();
        XoAutoRef<XoValueHeader> value;
        m_target->eval(context, typed);
        if (context.hasError() || !XoExecValueToValue(context, typed.type, typed.payload, value.out()) ||
            !context.convertToString(value.get(), text.out())) {
            context.raiseError(kXoExecErrorConvertValue, nullptr);
            return;
        }
    } else if (!context.evalExprAsString(m_value, kXoExecErrorConvertValue, text.out())) {
        return;
    }
    if (m_target == nullptr) {
        XoDateExecConvert(context, text.get(), m_from_primary, m_from_secondary, m_to_primary,
                          m_to_secondary);
        return;
    }
    XoAutoRef<XoString> output;
    XoDateExecConvertIntoChunk(context, text.get(), m_from_primary, m_from_secondary, m_to_primary,
                               m_to_secondary, output.out());
    if (context.hasError() || output.get() == nullptr) return;
    if (!m_target->putValue(context, output.get(), kXoPutModeInto))
        context.raiseError(kXoExecErrorConvertStore, output.get());
}
