// The runtime services the script language calls: the colour text is built here; secure mode,
// the display and path resolution come with the engine runtime.
#include "script/interpreter/runtime_services.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

XoDisplay* Xoscreen = nullptr;
uint8_t Xoabort = 0;

// Being defined here rather than in the header, the destructor gives the class's virtual table one
// home under the usual C++ ABIs.
XoDisplay::~XoDisplay() = default;

uint32_t Xosecuremodemask = 0;

namespace {

// Nothing is recorded unless the category's bit is set. With a mask of 0x2, the network check (bit
// 1) adds its error and answers false, while the disk check (bit 0) answers true and leaves the
// error list alone.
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

// The shift drops each channel's low byte: 0xFFFF gives 255 and 0x80FF gives 128, so nearby 16-bit
// colours can share one text.
bool XoColorFormatRGB(const XoColor& colour, XoStringRef& r_string) {
    return XoStringFormat(r_string, "%d,%d,%d", colour.red >> 8, colour.green >> 8, colour.blue >> 8);
}

bool XoSystemResolvePath(XoStringRef, XoStringRef&) {
    return XoErrorThrowUnimplemented(XoSTR("XoSystemResolvePath"));
}
