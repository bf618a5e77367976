// Processes from scripts: "open process" (elevated too), "close process", "read from process",
// "write to process", "kill", "launch", the shell function, "the openProcesses", "the
// openProcessIDs", "the processID" and "there is a process". Programs start from argument
// vectors (process_table.h); only the shell function runs a shell. Every operation here but
// the listings checks the process category of secure mode (error 681).
#include "exec/file_reading_internal.h"
#include "exec/library_files.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"
#include "runtime/secure_mode.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr uint32_t kBinary = 9;
constexpr char16_t kEndOfFile = 4;

// The record of an open process by name, without reaping (a read looks it up again after every
// wait, and the reading engine checks for ended processes itself).
struct ProcessLookup {
    XoStringRef name;
};
XoProcessEntry* FindProcessAgain(void* context) {
    XoStringRef name = static_cast<ProcessLookup*>(context)->name;
    std::vector<XoProcessEntry>& table = XoProcessTable();
    for (size_t i = table.size(); i-- > 0;)
        if (table[i].name != nullptr &&
            XoStringIsEqualTo(XoNameGetString(table[i].name), name, kXoStringOptionsExact))
            return &table[i];
    return nullptr;
}

bool Readable(uint32_t mode) {
    return mode == kXoOpenModeRead || mode == kXoOpenModeUpdate;
}
bool Writable(uint32_t mode) {
    return mode == kXoOpenModeWrite || mode == kXoOpenModeUpdate || mode == kXoOpenModeAppend;
}

// Starts the program under the name, unless secure mode forbids processes or one of that name is
// open ("process is already open"); true when it started.
bool StartNamedProcess(XoExecContext& context, XoStringRef name, XoStringRef document, uint32_t mode,
                       bool elevated) {
    if (!context.ensureProcessAllowed()) return false;
    if (XoIOFindProcess(name) >= 0) {
        context.setResultCString("process is already open");
        return false;
    }
    XoAutoRef<XoName> key;
    if (!XoNameCreate(name, key.out())) {
        context.status = kXoExecStatusError;
        return false;
    }
    return XoSystemGet()->startProcess(key.get(), document, mode, elevated);
}

void OpenProcess(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding, bool elevated) {
    if (!StartNamedProcess(context, name, nullptr, mode, elevated)) return;
    // A text process without an encoding reads and writes native text.
    XoProcessTable().back().encoding = encoding == 0 ? 1 : encoding;
}

void ReadProcessCommon(XoExecContext& context, XoStringRef name, bool& r_ready) {
    r_ready = false;
    int32_t index = XoIOFindProcess(name);
    if (index < 0 || !Readable(XoProcessTable()[size_t(index)].mode) ||
        XoProcessTable()[size_t(index)].read_handle == nullptr) {
        context.setResultCString("process is not open for read");
        return;
    }
    r_ready = true;
}

bool ListTable(XoExecContext& context, bool ids, XoStringRef& r_string) {
    XoIOCleanProcesses();
    std::u16string lines;
    for (const XoProcessEntry& entry : XoProcessTable()) {
        if (!lines.empty()) lines.push_back('\n');
        if (ids) {
            for (char c : std::to_string(entry.pid))
                lines.push_back(char16_t(c));
            continue;
        }
        XoStringRef text = XoNameGetString(entry.name);
        for (uint32_t i = 0, length = XoStringGetLength(text); i < length; i++)
            lines.push_back(char16_t(XoStringGetCharAtIndex(text, i)));
    }
    if (XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(lines.data()), uint32_t(lines.size()),
                                r_string))
        return true;
    context.status = kXoExecStatusError;
    return false;
}

// A signal by number (its absolute value) or by name, with or without "SIG"; 0 when unknown.
int32_t SignalOf(XoStringRef text) {
    if (text == nullptr || XoStringIsEmpty(text)) return SIGTERM;
    char* native = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(text, native, count)) return 0;
    std::string word(native, count);
    XoMemoryDeleteArray(native);
    char* stop = nullptr;
    long number = std::strtol(word.c_str(), &stop, 10);
    if (!word.empty() && stop != nullptr && *stop == '\0') return int32_t(std::labs(number));
    for (char& c : word)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (word.rfind("SIG", 0) == 0) word.erase(0, 3);
    struct Row {
        const char* name;
        int32_t number;
    };
    static constexpr Row kSignals[] = {
        {"HUP", SIGHUP},   {"INT", SIGINT},   {"QUIT", SIGQUIT}, {"KILL", SIGKILL}, {"USR1", SIGUSR1},
        {"USR2", SIGUSR2}, {"TERM", SIGTERM}, {"CONT", SIGCONT}, {"STOP", SIGSTOP},
    };
    for (const Row& row : kSignals)
        if (word == row.name) return row.number;
    return 0;
}

} // namespace

void XoFilesExecOpenProcess(XoExecContext& context, XoStringRef name, uint32_t mode, uint32_t encoding) {
    OpenProcess(context, name, mode, encoding, false);
}

void XoFilesExecOpenElevatedProcess(XoExecContext& context, XoStringRef name, uint32_t mode,
                                    uint32_t encoding) {
    OpenProcess(context, name, mode, encoding, true);
}

void XoFilesExecCloseProcess(XoExecContext& context, XoStringRef name) {
    int32_t index = XoIOFindProcess(name);
    if (index < 0) {
        context.setResultCString("process is not open");
        return;
    }
    XoSystemGet()->closeProcess(uint32_t(index));
    context.clearResult();
}

void XoFilesExecReadFromProcessFor(XoExecContext& context, XoStringRef name, uint32_t count, uint32_t unit,
                                   double timeout, uint32_t time_unit) {
    bool ready = false;
    ReadProcessCommon(context, name, ready);
    if (!ready) return;
    ProcessLookup lookup{name};
    XoReadSource source{FindProcessAgain, &lookup, true, true};
    XoReadForUnits(context, source, count, unit, XoReadTimeoutSeconds(timeout, time_unit));
}

void XoFilesExecReadFromProcessUntil(XoExecContext& context, XoStringRef name, XoStringRef sentinel,
                                     double timeout, uint32_t time_unit) {
    bool ready = false;
    ReadProcessCommon(context, name, ready);
    if (!ready) return;
    ProcessLookup lookup{name};
    XoReadSource source{FindProcessAgain, &lookup, true, true};
    XoReadUntil(context, source, sentinel, XoReadTimeoutSeconds(timeout, time_unit));
}

void XoFilesExecWriteToProcess(XoExecContext& context, XoStringRef name, XoStringRef data, uint32_t) {
    int32_t index = XoIOFindProcess(name);
    if (index < 0 || !Writable(XoProcessTable()[size_t(index)].mode) ||
        XoProcessTable()[size_t(index)].write_handle == nullptr) {
        context.setResultCString("process is not open for write");
        return;
    }
    XoProcessEntry& entry = XoProcessTable()[size_t(index)];
    // The end-of-file character ends the input: what follows it is not sent.
    uint32_t length = XoStringGetLength(data);
    uint32_t cut = length;
    for (uint32_t i = 0; i < length; i++)
        if (XoStringGetCharAtIndex(data, i) == kEndOfFile) {
            cut = i;
            break;
        }
    XoAutoRef<XoString> sent;
    XoAutoRef<XoData> bytes;
    if (!XoStringCopySubstring(data, {0, cut}, sent.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    bool encoded = false;
    if (entry.encoding == kBinary || entry.encoding <= 1) {
        char* chars = nullptr;
        uint32_t count = 0;
        encoded = XoStringConvertToNative(sent.get(), chars, count) &&
                  XoDataCreateWithBytesAndRelease(reinterpret_cast<uint8_t*>(chars), count, bytes.out());
    } else {
        encoded = XoWriteEncode(sent.get(), entry.encoding, bytes.out());
    }
    if (!encoded) {
        context.status = kXoExecStatusError;
        return;
    }
    // The process may read the files written so far: their bytes go first.
    XoIOSettleAllPendingWrites();
    uint32_t status =
        XoIOHandleWrite(XoDataGetBytePtr(bytes.get()), XoDataGetLength(bytes.get()), 1, entry.write_handle);
    if (cut < length) {
        XoIOHandleClose(entry.write_handle);
        entry.mode = entry.mode == kXoOpenModeUpdate ? kXoOpenModeRead : kXoOpenModeNeither;
    }
    if (status != kXoIOStatusOk) {
        context.setResultCString("error writing to process");
        return;
    }
    context.clearResult();
}

void XoFilesExecKillProcess(XoExecContext& context, XoStringRef process, XoStringRef signal) {
    if (!context.ensureProcessAllowed()) return;
    int32_t number = SignalOf(signal);
    if (number == 0) {
        context.raiseError(kXoExecErrorKillSignal, signal);
        return;
    }
    int32_t index = XoIOFindProcess(process);
    if (index < 0) {
        // A process id that is not the engine's own.
        char* native = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(process, native, count)) {
            context.status = kXoExecStatusError;
            return;
        }
        std::string digits(native, count);
        XoMemoryDeleteArray(native);
        char* stop = nullptr;
        long id = digits.empty() ? 0 : std::strtol(digits.c_str(), &stop, 10);
        if (id > 0 && stop != nullptr && *stop == '\0' && id != long(getpid())) kill(pid_t(id), number);
        return;
    }
    uint32_t pid = XoProcessTable()[size_t(index)].pid;
    bool ends = number == SIGTERM || number == SIGKILL;
    if (ends) XoSystemGet()->closeProcess(uint32_t(index));
    XoSystemGet()->killProcess(pid, number);
    if (!ends) return;
    ProcessLookup lookup{process};
    for (int poll = 0; poll < 19; poll++) {
        XoSystemGet()->checkProcesses();
        XoProcessEntry* entry = FindProcessAgain(&lookup);
        if (entry == nullptr || entry->pid == 0) {
            XoIOCleanProcesses();
            return;
        }
        if (XoScreenWaitFor(0.05, false, false)) {
            context.raiseError(kXoExecErrorProcessWaitAborted, process);
            return;
        }
    }
    XoSystemGet()->checkProcesses();
    if (XoProcessEntry* entry = FindProcessAgain(&lookup); entry != nullptr && entry->pid != 0) {
        context.setResultCString("process didn't die");
        entry->pid = 0;
    }
    XoIOCleanProcesses();
}

void XoFilesExecLaunchDocument(XoExecContext& context, XoStringRef name) {
    if (!context.ensureProcessAllowed()) return;
    XoSystemGet()->launchDocument(name);
}

void XoFilesExecLaunchUrl(XoExecContext& context, XoStringRef name) {
    if (!context.ensureProcessAllowed()) return;
    XoAutoRef<XoString> url;
    if (XoStringBeginsWithCString(name, "file:", kXoStringOptionsNormalizedCaseless)) {
        url.reset(static_cast<XoStringRef>(XoValueRetain(name)));
    } else {
        // Every byte that is neither a letter, a digit nor one of the URL marks is sent as %XX.
        char* native = nullptr;
        uint32_t count = 0;
        if (!XoStringConvertToNative(name, native, count)) {
            context.status = kXoExecStatusError;
            return;
        }
        static const char kMarks[] = "$-_.+!*'%(),;/?:@&=#";
        std::string encoded;
        for (uint32_t i = 0; i < count; i++) {
            unsigned char byte = static_cast<unsigned char>(native[i]);
            bool plain =
                byte < 128 && ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                               (byte >= '0' && byte <= '9') || (byte != 0 && std::strchr(kMarks, byte)));
            if (plain) {
                encoded.push_back(char(byte));
            } else {
                char escape[4];
                std::snprintf(escape, sizeof escape, "%%%02X", byte);
                encoded += escape;
            }
        }
        XoMemoryDeleteArray(native);
        if (!XoStringCreateWithNativeChars(encoded.data(), uint32_t(encoded.size()), url.out())) {
            context.status = kXoExecStatusError;
            return;
        }
    }
    context.clearResult();
    XoSystemGet()->launchUrl(url.get());
}

void XoFilesExecLaunchApplication(XoExecContext& context, XoStringRef application, XoStringRef document) {
    StartNamedProcess(context, application, document, kXoOpenModeNeither, false);
}

void XoFilesEvalOpenProcesses(XoExecContext& context, XoStringRef& r_string) {
    ListTable(context, false, r_string);
}

void XoFilesEvalOpenProcessIds(XoExecContext& context, XoStringRef& r_string) {
    ListTable(context, true, r_string);
}

void XoFilesEvalProcessId(XoExecContext&, int32_t& r_integer) {
    r_integer = int32_t(XoSystemGetProcessId());
}

void XoFilesEvalThereIsAProcess(XoExecContext& context, XoStringRef name, bool& r_result) {
    if (!context.ensureProcessAllowed()) return;
    r_result = XoIOFindProcess(name) >= 0;
}

void XoFilesEvalThereIsNotAProcess(XoExecContext& context, XoStringRef name, bool& r_result) {
    if (!context.ensureProcessAllowed()) return;
    r_result = XoIOFindProcess(name) < 0;
}

void XoFilesEvalShell(XoExecContext& context, XoStringRef command, XoStringRef& r_string) {
    if ((Xosecuremode & kXoSecureModeProcess) != 0) {
        context.raiseError(kXoExecErrorShellForbidden, command);
        return;
    }
    XoSystemGet();
    if (Xoshellcommand == nullptr || XoStringIsEmpty(Xoshellcommand)) {
        XoAutoRef<XoString> hint;
        if (XoStringCreateWithCString("no shell", hint.out()))
            context.raiseError(kXoExecErrorShellFailed, hint.get());
        return;
    }
    if (XoSystemShell(command, r_string) != kXoIOStatusOk) {
        XoErrorReset();
        context.raiseError(kXoExecErrorShellFailed, command);
    }
}
