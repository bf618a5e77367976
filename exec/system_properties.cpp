// The global properties of the system settings and of secure mode: the file-creation mask
// through the system interface, the command interpreter of the shell, the serial ports' control
// string, the file type of created files, the hiding of console windows, the special folders
// by property, and secure mode, which a script can only switch on.
#include "exec/library_files.h"
#include "foundation/text/string.h"
#include "objects/property_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/engine_startup.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"

namespace {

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

// The special folder of the name as an engine path; nothing is checked in secure mode.
void GetFolder(XoExecContext& context, const char* name, XoStringRef& r_value) {
    XoStringRef text = nullptr;
    if (!XoStringCreateWithCString(name, text)) return Fail(context);
    XoStringRef folder = nullptr;
    bool found = XoSystemGetStandardFolder(text, folder);
    XoValueRelease(text);
    if (!found) return Fail(context);
    context.clearResult();
    r_value = folder;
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

// True exactly when every category is denied.
void XoEngineGetSecureMode(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = (Xosecuremode & kXoSecureModeAll) == kXoSecureModeAll;
}

// Any value turns secure mode on: nothing turns it off again.
void XoEngineSetSecureMode(XoExecContext&, XoNameRef, bool) {
    XoSecureModeForbid(kXoSecureModeAll);
}

namespace {

constexpr XoPropertySetRow kSecurityCategoryRows[] = {
    {"disk", 0},          {"network", 1},  {"process", 2},   {"registryRead", 3},
    {"registryWrite", 4}, {"printing", 5}, {"privacy", 6},   {"applescript", 7},
    {"doalternate", 8},   {"external", 9}, {"extension", 10}};

} // namespace

const XoPropertySetType kXoSecurityCategoriesType = {"Engine.SecurityCategories", 11, kSecurityCategoryRows};

void XoEngineGetSecurityCategories(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = kXoSecureModeAll;
}

void XoEngineGetSecurityPermissions(XoExecContext&, XoNameRef, uint32_t& r_value) {
    r_value = ~Xosecuremode & kXoSecureModeAll;
}

void XoEngineSetSecurityPermissions(XoExecContext&, XoNameRef, uint32_t value) {
    XoSecureModeForbid(~value & kXoSecureModeAll);
}

void XoEngineGetAddress(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    if (!XoSystemGetAddress(r_value)) context.status = kXoExecStatusError;
}

void XoFilesGetFileType(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetString(context, Xofiletype, "ttxtTEXT", r_value);
}

void XoFilesSetFileType(XoExecContext& context, XoNameRef, XoStringRef value) {
    SetString(context, Xofiletype, value);
}

bool XoFilesHideConsoleWindows() {
    return Xohideconsolewindows;
}

void XoFilesGetHideConsoleWindows(XoExecContext&, XoNameRef, bool& r_value) {
    r_value = Xohideconsolewindows;
}

void XoFilesSetHideConsoleWindows(XoExecContext&, XoNameRef, bool value) {
    Xohideconsolewindows = value;
}

void XoFilesGetEngineFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetFolder(context, "engine", r_value);
}

void XoFilesGetHomeFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetFolder(context, "home", r_value);
}

void XoFilesGetDocumentsFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetFolder(context, "documents", r_value);
}

void XoFilesGetDesktopFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetFolder(context, "desktop", r_value);
}

void XoFilesGetTemporaryFolder(XoExecContext& context, XoNameRef, XoStringRef& r_value) {
    GetFolder(context, "temporary", r_value);
}
