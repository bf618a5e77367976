// Secure mode's mask, its raising checks and its plain tests.
#include "runtime/secure_mode.h"

#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

// Keeps one process-wide mask of forbidden categories and answers whether an operation may go
// ahead. The Check functions go through Check, which records an execution error on refusal; the
// CanAccess, CanUse and similar functions go straight to Allowed and leave the error list alone.
// XoSecureModeForbid only ORs bits in, so within these functions a category once refused stays
// refused.
uint32_t Xosecuremode = 0;

// Entry i names bit i of the mask, so a new category needs its name at the matching position:
// "registryRead" is entry 3 and bit 1u << 3.
const char* const kXoSecureModeCategoryNames[11] = {
    "disk",    "network",     "process",     "registryRead", "registryWrite", "printing",
    "privacy", "applescript", "doalternate", "external",     "extension",
};

namespace {

bool Allowed(uint32_t category) {
    // With disk and process forbidden the mask is 5: network (2) gives 5 & 2 = 0 and is allowed,
    // process (4) gives 4 and is refused.
    return (Xosecuremode & category) == 0;
}

bool Check(uint32_t category, uint16_t code, uint16_t line, uint16_t column) {
    if (Allowed(category)) return true;
    // The caller must stop on false; the error has already been added and needs no second one.
    Xoexecerrors.addAt(code, line, column);
    return false;
}

} // namespace

void XoSecureModeForbid(uint32_t categories) {
    // Masking with 2047 drops bits above the eleven categories, so the mask holds known bits only.
    Xosecuremode |= categories & kXoSecureModeAll;
}

bool XoSecureModeCheckDisk(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeDisk, kXoExecErrorDiskForbidden, line, column);
}
bool XoSecureModeCheckNetwork(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeNetwork, kXoExecErrorNetworkForbidden, line, column);
}
bool XoSecureModeCheckProcess(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeProcess, kXoExecErrorProcessForbidden, line, column);
}
bool XoSecureModeCheckPrinting(uint16_t line, uint16_t column) {
    return Check(kXoSecureModePrinting, kXoExecErrorPrintingForbidden, line, column);
}
bool XoSecureModeCheckPrivacy(uint16_t line, uint16_t column) {
    return Check(kXoSecureModePrivacy, kXoExecErrorPrivacyForbidden, line, column);
}
bool XoSecureModeCheckAppleScript(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeAppleScript, kXoExecErrorAppleScriptForbidden, line, column);
}
bool XoSecureModeCheckDoAlternate(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeDoAlternate, kXoExecErrorDoAlternateForbidden, line, column);
}
bool XoSecureModeCheckRegistryRead(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeRegistryRead, kXoExecErrorRegistryForbidden, line, column);
}
// Reading and writing are separate bits although they share an error code; forbidding one leaves
// the other allowed.
bool XoSecureModeCheckRegistryWrite(uint16_t line, uint16_t column) {
    return Check(kXoSecureModeRegistryWrite, kXoExecErrorRegistryForbidden, line, column);
}

bool XoSecureModeCanAccessDisk() {
    return Allowed(kXoSecureModeDisk);
}
bool XoSecureModeCanAccessNetwork() {
    return Allowed(kXoSecureModeNetwork);
}
bool XoSecureModeCanPrint() {
    return Allowed(kXoSecureModePrinting);
}
bool XoSecureModeCanDoAlternate() {
    return Allowed(kXoSecureModeDoAlternate);
}
bool XoSecureModeCanUseExternals() {
    return Allowed(kXoSecureModeExternal);
}
bool XoSecureModeCanLoadExtensions() {
    return Allowed(kXoSecureModeExtension);
}
bool XoSecureModeCanUseAppleScript() {
    return Allowed(kXoSecureModeAppleScript);
}
bool XoSecureModeCanReadRegistry() {
    return Allowed(kXoSecureModeRegistryRead);
}
bool XoSecureModeCanWriteRegistry() {
    return Allowed(kXoSecureModeRegistryWrite);
}
