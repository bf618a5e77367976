// The error codes of the script language: kXoParseError<Name> for the parse error list and
// kXoExecError<Name> for the execution error list, made from the one table in
// script_error_codes.def (kind, code, name). The table's order is checked here at compile time:
// within each kind the codes ascend strictly, so no code has two names and none is listed twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>

enum XoScriptErrorKind : uint8_t {
    kXoScriptErrorKindParse = 0,
    kXoScriptErrorKindExecution = 1,
};

#define XO_PARSE_ERROR(code, name) kXoParseError##name = code,
#define XO_EXEC_ERROR(code, name)
enum XoParseErrorCode : uint16_t {
#include "script/parse/script_error_codes.def"
};
#undef XO_PARSE_ERROR
#undef XO_EXEC_ERROR

#define XO_PARSE_ERROR(code, name)
#define XO_EXEC_ERROR(code, name) kXoExecError##name = code,
enum XoExecErrorCode : uint16_t {
#include "script/parse/script_error_codes.def"
};
#undef XO_PARSE_ERROR
#undef XO_EXEC_ERROR

// One row of the table.
struct XoScriptErrorCode {
    XoScriptErrorKind kind;
    uint16_t code;
    const char* name;
};

#define XO_PARSE_ERROR(code, name) {kXoScriptErrorKindParse, code, #name},
#define XO_EXEC_ERROR(code, name) {kXoScriptErrorKindExecution, code, #name},
inline constexpr XoScriptErrorCode kXoScriptErrorCodes[] = {
#include "script/parse/script_error_codes.def"
};
#undef XO_PARSE_ERROR
#undef XO_EXEC_ERROR

// Whether the rows are ordered by kind, then by strictly ascending code.
constexpr bool XoScriptErrorCodesAreOrdered() {
    for (size_t i = 1; i < std::size(kXoScriptErrorCodes); i++) {
        const XoScriptErrorCode& before = kXoScriptErrorCodes[i - 1];
        const XoScriptErrorCode& after = kXoScriptErrorCodes[i];
        if (after.kind < before.kind) return false;
        if (after.kind == before.kind && after.code <= before.code) return false;
    }
    return true;
}
static_assert(XoScriptErrorCodesAreOrdered(),
              "script_error_codes.def: each kind's codes must ascend, one name per code");
