// The global properties of the system settings and of secure mode: the file-creation mask
// through the system interface, the command interpreter of the shell, the serial ports' control
// string, the file type, the hiding of console windows, and secure mode, which a script can only
// switch on.
#include "exec/library_files.h"
#include "foundation/text/string.h"
#include "platform/windows/system_interface.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"

namespace {

XoStringRef g_file_type = nullptr;

void Fail(XoExecContext& context) {
    context.status = kXoExecStatusError;
}

void GetString(XoExecContext& context, XoStringRef stored, const char* fallback, XoStringRef& r_value) {
    bool made =
        stored != nullptr ? XoStringCopy(stored, r_value) : XoStringCreateWithCString(fallback, r_value);
    if (!made) Fail(context);
}

void SetString(XoExecContext& context, XoStringRef& x_stored, XoStringRef value) {
    XoStringRef copy = nullptr;
    if (!XoStringCopy(value, copy)) return Fail(context);
    XoValueRelease(x_stored);
    x_stored = copy;
}

} // namespace

void XoFilesGetUMask(XoExecContext&, XoNameRef, uint16_t& r_value) {
    r_value = XoSystemGetUMask();
}

void XoFilesSetUMask(XoExecContext&, XoNameRef, uint16_t value) {
    XoSystemSetUMask(value);
}

void XoFilesGetShellCommand(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    XoSystemGet();
    GetString(context, Xoshellcommand, "", r_value);
}

void XoFilesSetShellCommand(XoExecContext& context, XoNameRef, XoStringRef value) {
    XoSystemGet();
    SetString(context, Xoshellcommand, value);
}

void XoFilesGetSerialControlString(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetString(context, Xoserialcontrolstring, "baud=9600 parity=N data=8 stop=1", r_value);
}

void XoFilesSetSerialControlString(XoExecContext& context, XoNameRef, XoStringRef value) {
    SetString(context, Xoserialcontrolstring, value);
}

// The type the engine gives the files it creates (kept for scripts; this host has no file types).
void XoFilesGetFileType(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetString(context, g_file_type, "", r_value);
}

void XoFilesSetFileType(XoExecContext& context, XoNameRef, XoStringRef value) {
    SetString(context, g_file_type, value);
}

void XoFilesGetHideConsoleWindows(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xohideconsolewindows;
}

void XoFilesSetHideConsoleWindows(XoExecContext&, XoNameRef, bool value) {
    Xohideconsolewindows = value;
}

// True exactly when every category is denied.
void XoEngineGetSecureMode(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = (Xosecuremode & kXoSecureModeAll) == kXoSecureModeAll;
}

// Any value turns secure mode on: nothing turns it off again.
void XoEngineSetSecureMode(XoExecContext&, XoNameRef, bool) {
    XoSecureModeForbid(kXoSecureModeAll);
}
