// Secure mode: the mask of forbidden categories and the checks of the guarded operations.
#include "runtime/secure_mode.h"

#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

uint32_t Xosecuremodemask = 0;

namespace {

bool SecureModeCheck(uint32_t bit, uint16_t code, uint16_t line, uint16_t column) {
    if ((Xosecuremodemask & (1u << bit)) == 0) return true;
    Xoexecerrors.addAt(code, line, column);
    return false;
}

} // namespace

bool XoSecureModeCheckDisk(uint16_t line, uint16_t column) {
    return SecureModeCheck(0, kXoExecErrorDiskForbidden, line, column);
}
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column) {
    return SecureModeCheck(1, kXoExecErrorNetworkForbidden, line, column);
}
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column) {
    return SecureModeCheck(2, kXoExecErrorProcessForbidden, line, column);
}
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column) {
    return SecureModeCheck(5, kXoExecErrorPrintingForbidden, line, column);
}
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column) {
    return SecureModeCheck(6, kXoExecErrorPrivacyForbidden, line, column);
}
