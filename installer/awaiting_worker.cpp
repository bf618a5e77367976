// The worker a faceless install starts ahead of its words (awaiting_worker.h).
#include "installer/awaiting_worker.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "installer/project_loader.h"
#include "platform/windows/process_table.h"
#include "platform/x11/x11_screen.h"
#include "runtime/c_strings.h"
#include "runtime/display.h"
#include "runtime/engine_startup.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"

#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBinaryEncoding = 9;

// The waiting worker's process name (a host-side copy: nothing of the value layer outlives it).
std::string s_awaiting;
bool s_started = false;

std::string Lowered(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

// The installer's own choice of role (the main stack's startUp): the first argument when it
// names one, else uninstall when the executable's name holds "setup", else install; compared
// caselessly, as the script compares.
bool AsksForInstall() {
    std::string role;
    if (Xoarguments.size() > 1 && !XoStringCopyUTF8Text(Xoarguments[1], role)) return false;
    role = Lowered(role);
    if (role == "install") return true;
    if (role == "uninstall" || role == "doinstall" || role == "douninstall") return false;
    std::string command;
    if (Xocmd == nullptr || !XoStringCopyUTF8Text(Xocmd, command)) return false;
    return Lowered(command.substr(command.find_last_of('/') + 1)).find("setup") == std::string::npos;
}

} // namespace

void XoInstallerStartAwaitingWorker() {
    if (s_started || XoX11ScreenIsShown(Xoscreen) || (Xosecuremode & kXoSecureModeProcess) != 0 ||
        !AsksForInstall())
        return;
    s_started = true;
    XoAutoRef<XoString> executable;
    XoAutoRef<XoString> command;
    XoAutoRef<XoName> name;
    if (!XoInstallerExecutablePath(executable.out()) ||
        !XoStringFormat(command.out(), "\"%@\" doinstall -await", executable.get()) ||
        !XoNameCreate(command.get(), name.out()) || XoIOFindProcess(command.get()) >= 0 ||
        !XoProcessStart(name.get(), nullptr, kXoOpenModeUpdate, false)) {
        XoResultClear();
        return;
    }
    XoProcessTable().back().encoding = kBinaryEncoding;
    if (!XoStringCopyUTF8Text(command.get(), s_awaiting)) s_awaiting.clear();
}

bool XoInstallerTakeAwaitingWorker(XoStringRef& r_name) {
    r_name = nullptr;
    std::string taken;
    taken.swap(s_awaiting);
    if (taken.empty()) return true;
    XoAutoRef<XoString> name;
    if (!XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(taken.data()), uint32_t(taken.size()),
                                 kXoStringEncodingUTF8, false, name.out()))
        return false;
    if (XoIOFindProcess(name.get()) >= 0) r_name = name.take();
    return true;
}

XoAwaitedWords XoInstallerAwaitWords() {
    std::string role, mark;
    if (Xoarguments.size() != 3 || !XoStringCopyUTF8Text(Xoarguments[1], role) ||
        !XoStringCopyUTF8Text(Xoarguments[2], mark) || role != "doinstall" || mark != "-await")
        return XoAwaitedWords::kNotAwaiting;
    // The words are a command line: a longer line is no one's.
    constexpr size_t kLongest = 65536;
    std::string line;
    for (;;) {
        char byte = 0;
        ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || byte == '\n') break;
        if (line.size() == kLongest) return XoAwaitedWords::kRefused;
        line.push_back(byte);
    }
    if (line.empty()) return XoAwaitedWords::kNone;
    std::vector<std::string> words = XoCommandLineSplit(line);
    if (words.empty() || words[0] != role || !XoEngineSetArguments(words)) return XoAwaitedWords::kRefused;
    return XoAwaitedWords::kTaken;
}
