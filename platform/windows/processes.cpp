// The process table and the process operations of the system interface: the shell with its
// pipe reader thread, starting programs with pipes for an open mode, finding ended processes,
// closing, signalling and killing them, and handing documents and URLs to the desktop.
//
// Programs start from argument vectors (posix_spawn); the only shell is the shell function's,
// which gets the command as one argument. The host's ids of children are reaped here and only
// here, so a process found ended keeps its exit code.
#include "platform/windows/process_table.h"

#include "foundation/io/system_errors.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "runtime/c_strings.h"
#include "runtime/display.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <thread>

extern char** environ;

bool Xohideconsolewindows = false;

// The reader of a running shell command's output: it drains the pipe into its own buffer, which
// the main thread takes only after `finished` is seen.
struct XoProcessReader {
    std::thread thread;
    int descriptor = -1; // borrowed from the entry's read handle
    int process_descriptor = -1;
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::vector<uint8_t> output;
};

namespace {

// Set on the main thread by the reader's notification (the reader's own flag is what the shell
// tests, so a wait that runs no notifications still sees the end).
bool g_shell_reader_finished = false;
// Children whose entries are gone while they still run: reaped when they end.
std::vector<pid_t> g_orphans;

void StoreHostError(int error_number) {
    XoSystemSetErrno(int(XoSErrorCodeFromErrno(error_number)));
}

void SetResultText(const char* text) {
    XoAutoRef<XoString> string;
    if (XoStringCreateWithCString(text, string.out())) XoResultStoreValue(string.get());
}

int OpenProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
    long descriptor = syscall(SYS_pidfd_open, pid, 0);
    return descriptor < 0 ? -1 : int(descriptor);
#else
    (void)pid;
    return -1;
#endif
}

int WaitingBytes(int descriptor) {
    int waiting = 0;
    if (ioctl(descriptor, FIONREAD, &waiting) != 0) return 0;
    return waiting;
}

void ReaderNotified(void*, bool) {
    g_shell_reader_finished = true;
}

void ReaderRun(XoProcessReader* reader) {
    uint8_t buffer[16384];
    while (!reader->stop.load(std::memory_order_relaxed)) {
        if (WaitingBytes(reader->descriptor) > 0) {
            ssize_t got = read(reader->descriptor, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            reader->output.insert(reader->output.end(), buffer, buffer + got);
            continue;
        }
        // Nothing waiting: the end of the pipe, or the child gone with the pipe drained (a
        // program it left running may hold the pipe open), ends the reader.
        struct pollfd probes[2] = {{reader->descriptor, POLLIN, 0}, {reader->process_descriptor, POLLIN, 0}};
        int ready = poll(probes, reader->process_descriptor >= 0 ? 2 : 1, 100);
        if (ready < 0 && errno != EINTR) break;
        if (ready <= 0) continue;
        if ((probes[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            WaitingBytes(reader->descriptor) == 0) {
            ssize_t got = read(reader->descriptor, buffer, sizeof buffer);
            if (got <= 0) break;
            reader->output.insert(reader->output.end(), buffer, buffer + got);
            continue;
        }
        if ((probes[1].revents & POLLIN) != 0 && WaitingBytes(reader->descriptor) == 0) break;
    }
    reader->finished.store(true, std::memory_order_release);
    XoNotifyPush(ReaderNotified, nullptr, false, false, false);
}

// Stops and joins the reader (it ends within one poll period), then frees it.
void ReaderEnd(XoProcessReader*& x_reader) {
    if (x_reader == nullptr) return;
    x_reader->stop.store(true, std::memory_order_relaxed);
    if (x_reader->thread.joinable()) x_reader->thread.join();
    if (x_reader->process_descriptor >= 0) close(x_reader->process_descriptor);
    delete x_reader;
    x_reader = nullptr;
}

int32_t ExitCodeOf(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Whether the child has ended, without reaping it.
bool HasEnded(pid_t child) {
    siginfo_t info{};
    if (waitid(P_PID, id_t(child), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return errno == ECHILD;
    return info.si_pid == child;
}

// Reaps the ended child, answering its exit code.
int32_t Reap(pid_t child) {
    int status = 0;
    pid_t got;
    do {
        got = waitpid(child, &status, 0);
    } while (got < 0 && errno == EINTR);
    return got == child ? ExitCodeOf(status) : 0;
}

void ReapOrphans() {
    for (size_t i = 0; i < g_orphans.size();) {
        int status = 0;
        pid_t got = waitpid(g_orphans[i], &status, WNOHANG);
        if (got == g_orphans[i] || (got < 0 && errno == ECHILD))
            g_orphans.erase(g_orphans.begin() + long(i));
        else
            i++;
    }
}

// A pipe handle with nothing more to give: marked exhausted by a read, or its writing end closed
// with nothing left in it.
bool OutputExhausted(XoIOHandle* handle) {
    if (handle == nullptr || handle->isExhausted()) return true;
    int descriptor = int(reinterpret_cast<intptr_t>(handle->getFilePointer()));
    struct pollfd probe = {descriptor, POLLIN, 0};
    return poll(&probe, 1, 0) > 0 && (probe.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
           WaitingBytes(descriptor) == 0;
}

void EntryRelease(XoProcessEntry& entry) {
    ReaderEnd(entry.reader_thread);
    if (entry.write_handle == entry.read_handle) entry.write_handle = nullptr;
    XoIOHandleClose(entry.read_handle);
    XoIOHandleClose(entry.write_handle);
    if (entry.process_handle != 0) g_orphans.push_back(entry.process_handle);
    entry.process_handle = 0;
    XoValueRelease(entry.name);
    entry.name = nullptr;
}

bool SpawnWith(const std::vector<std::string>& words, int input, int output, pid_t& r_child) {
    std::vector<char*> arguments;
    for (const std::string& word : words)
        arguments.push_back(const_cast<char*>(word.c_str()));
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (output >= 0) {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, output, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The child starts with default signal handling, whatever the engine ignores.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGFPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const std::string& program = words.front();
    int failed =
        program.find('/') != std::string::npos
            ? posix_spawn(&child, program.c_str(), &actions, &attributes, arguments.data(), environ)
            : posix_spawnp(&child, program.c_str(), &actions, &attributes, arguments.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        StoreHostError(failed);
        return false;
    }
    r_child = child;
    return true;
}

void CloseDescriptor(int& x_descriptor) {
    if (x_descriptor >= 0) close(x_descriptor);
    x_descriptor = -1;
}

bool AddEntry(XoProcessEntry&& entry) {
    std::vector<XoProcessEntry>& table = XoProcessTable();
    if (table.size() >= 65535) return false;
    table.push_back(entry);
    return true;
}

int32_t FindReader(const XoProcessReader* reader) {
    std::vector<XoProcessEntry>& table = XoProcessTable();
    for (size_t i = 0; i < table.size(); i++)
        if (table[i].reader_thread == reader) return int32_t(i);
    return -1;
}

} // namespace

// The table; when the process ends, the programs it still talks to are stopped and their
// pipes closed (names are the value layer's, which is gone by then).
struct ProcessTable {
    std::vector<XoProcessEntry> entries;
    ~ProcessTable() {
        XoProcessKillAll();
        for (XoProcessEntry& entry : entries) {
            ReaderEnd(entry.reader_thread);
            XoIOHandleClose(entry.read_handle);
            XoIOHandleClose(entry.write_handle);
        }
    }
};

std::vector<XoProcessEntry>& XoProcessTable() {
    static ProcessTable table;
    return table.entries;
}

std::vector<std::string> XoCommandLineSplit(const std::string& line) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false, quoted = false;
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (!quoted && (c == ' ' || c == '\t' || c == '\n' || c == '\r')) {
            if (in_word) words.push_back(word);
            word.clear();
            in_word = false;
            i++;
            continue;
        }
        in_word = true;
        if (c == '\\') {
            size_t run = 0;
            while (i + run < line.size() && line[i + run] == '\\')
                run++;
            if (i + run < line.size() && line[i + run] == '"') {
                word.append(run / 2, '\\');
                if (run % 2 == 1) {
                    word.push_back('"');
                    i += run + 1;
                } else {
                    i += run;
                }
            } else {
                word.append(run, '\\');
                i += run;
            }
            continue;
        }
        if (c == '"') {
            // Inside quotes, a doubled quote stands for one.
            if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
                word.push_back('"');
                i += 2;
                continue;
            }
            quoted = !quoted;
            i++;
            continue;
        }
        word.push_back(c);
        i++;
    }
    if (in_word) words.push_back(word);
    return words;
}

void XoProcessCheckAll() {
    ReapOrphans();
    for (XoProcessEntry& entry : XoProcessTable()) {
        if (entry.process_handle == 0) continue;
        if (!HasEnded(entry.process_handle)) continue;
        // Output still waiting (in the pipe, or read ahead and held) keeps the process listed
        // until it has been read.
        if (!entry.held.empty()) break;
        if (entry.read_handle != nullptr) {
            int descriptor = int(reinterpret_cast<intptr_t>(entry.read_handle->getFilePointer()));
            if (WaitingBytes(descriptor) > 0) break;
        }
        entry.exit_code = Reap(entry.process_handle);
        entry.process_handle = 0;
        entry.pid = 0;
        if (entry.reader_thread != nullptr && entry.reader_thread->finished.load(std::memory_order_acquire))
            ReaderEnd(entry.reader_thread);
    }
}

void XoIOCleanProcesses() {
    XoProcessCheckAll();
    std::vector<XoProcessEntry>& table = XoProcessTable();
    for (size_t i = 0; i < table.size();) {
        XoProcessEntry& entry = table[i];
        if (entry.pid == 0 && entry.reader_thread == nullptr && entry.held.empty() &&
            OutputExhausted(entry.read_handle)) {
            EntryRelease(entry);
            table.erase(table.begin() + long(i));
        } else {
            i++;
        }
    }
}

int32_t XoIOFindProcess(XoStringRef name) {
    XoIOCleanProcesses();
    std::vector<XoProcessEntry>& table = XoProcessTable();
    for (size_t i = table.size(); i-- > 0;)
        if (table[i].name != nullptr &&
            XoStringIsEqualTo(XoNameGetString(table[i].name), name, kXoStringOptionsExact))
            return int32_t(i);
    return -1;
}

bool XoProcessShell(XoStringRef command, XoDataRef& r_output, int32_t& r_exit_code) {
    XoIOCleanProcesses();
    std::string program = "/bin/sh", text;
    if ((Xoshellcommand != nullptr && !XoStringIsEmpty(Xoshellcommand) &&
         !XoStringCopyUTF8Text(Xoshellcommand, program)) ||
        !XoStringCopyUTF8Text(command, text))
        return false;
    XoAutoRef<XoName> name;
    if (!XoNameCreateWithNativeChars("shell", 5, name.out())) return false;

    int ends[2] = {-1, -1};
    pid_t child = 0;
    // A NUL would end the command early and run only what came before it: such a command is
    // not run at all.
    bool started = program.find('\0') == std::string::npos && text.find('\0') == std::string::npos;
    if (!started) {
        StoreHostError(EINVAL);
    } else if (pipe2(ends, O_CLOEXEC) != 0) {
        StoreHostError(errno);
        started = false;
    }
    started = started && SpawnWith({program, "-c", text}, -1, ends[1], child);
    CloseDescriptor(ends[1]);
    XoProcessReader* reader = nullptr;
    if (started) {
        XoProcessEntry entry;
        entry.name = name.take();
        entry.read_handle = XoIOHandleCreateForDescriptor(ends[0], true);
        ends[0] = -1;
        entry.pid = uint32_t(child);
        entry.process_handle = child;
        reader = new (std::nothrow) XoProcessReader;
        if (reader != nullptr && entry.read_handle != nullptr) {
            reader->descriptor = int(reinterpret_cast<intptr_t>(entry.read_handle->getFilePointer()));
            reader->process_descriptor = OpenProcessDescriptor(child);
            try {
                reader->thread = std::thread(ReaderRun, reader);
            } catch (...) {
                ReaderEnd(reader);
            }
        } else {
            delete reader;
            reader = nullptr;
        }
        entry.reader_thread = reader;
        if (reader == nullptr || !AddEntry(std::move(entry))) {
            // Not started after all: the child is stopped and the entry dropped.
            kill(child, SIGKILL);
            entry.exit_code = Reap(child);
            entry.process_handle = 0;
            EntryRelease(entry);
            started = false;
        }
    }
    if (!started) {
        CloseDescriptor(ends[0]);
        Xoexecerrors.addValue(kXoExecErrorShellFailed, 0, 0, command);
        return false;
    }

    g_shell_reader_finished = false;
    bool aborted = false;
    while (!reader->finished.load(std::memory_order_acquire)) {
        if (XoScreenWaitFor(0.02, false, false)) {
            aborted = true;
            break;
        }
    }
    int32_t index = FindReader(reader);
    XoProcessEntry& entry = XoProcessTable()[size_t(index)];
    if (aborted) {
        Xoexecerrors.addValue(kXoExecErrorProcessWaitAborted, 0, 0, command);
        if (entry.process_handle != 0) {
            kill(entry.process_handle, SIGKILL);
            entry.exit_code = Reap(entry.process_handle);
            entry.process_handle = 0;
            entry.pid = 0;
        }
        ReaderEnd(entry.reader_thread);
        XoIOHandleClose(entry.read_handle);
        XoIOCleanProcesses();
        return false;
    }
    std::vector<uint8_t> output = std::move(entry.reader_thread->output);
    ReaderEnd(entry.reader_thread);
    XoIOHandleClose(entry.read_handle);
    // The output has ended; the exit code comes when the command has.
    while (entry.process_handle != 0 && !HasEnded(entry.process_handle)) {
        if (XoScreenWaitFor(0.02, false, false)) {
            Xoexecerrors.addValue(kXoExecErrorProcessWaitAborted, 0, 0, command);
            kill(entry.process_handle, SIGKILL);
            break;
        }
    }
    XoProcessCheckAll();
    r_exit_code = XoProcessTable()[size_t(index)].exit_code;
    XoIOCleanProcesses();
    return XoDataCreateWithBytes(output.data(), uint32_t(output.size()), r_output);
}

bool XoProcessStart(XoNameRef name, XoStringRef document, uint32_t mode, bool elevated) {
    bool readable = mode == kXoOpenModeRead || mode == kXoOpenModeUpdate;
    bool writable = mode == kXoOpenModeAppend || mode == kXoOpenModeWrite || mode == kXoOpenModeUpdate;
    std::string line, extra;
    if (!XoStringCopyUTF8Text(XoNameGetString(name), line) ||
        (document != nullptr && !XoStringCopyUTF8Text(document, extra)))
        return false;
    std::vector<std::string> words = XoCommandLineSplit(line);
    if (!extra.empty()) words.push_back(extra);
    // A NUL would end an argument early and hand the rest of it, and the words after it, to the
    // program as other arguments: such a line starts nothing.
    bool has_nul = line.find('\0') != std::string::npos || extra.find('\0') != std::string::npos;

    int input = -1, output = -1; // the engine's ends
    int32_t pid = 0;
    bool started = false, refused = false;
    if (has_nul) {
        StoreHostError(EINVAL);
    } else if (words.empty()) {
        StoreHostError(ENOENT);
    } else if (elevated) {
        started = XoElevatedStart(words, input, output, pid, refused);
        if (started && !writable) CloseDescriptor(input);
        if (started && !readable) CloseDescriptor(output);
    } else {
        int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
        bool piped =
            (!writable || pipe2(in_pipe, O_CLOEXEC) == 0) && (!readable || pipe2(out_pipe, O_CLOEXEC) == 0);
        if (!piped) StoreHostError(errno);
        pid_t child = 0;
        started = piped && SpawnWith(words, in_pipe[0], out_pipe[1], child);
        CloseDescriptor(in_pipe[0]);
        CloseDescriptor(out_pipe[1]);
        input = in_pipe[1];
        output = out_pipe[0];
        pid = child;
    }
    if (!started) {
        SetResultText(refused ? "access denied" : "not opened");
        CloseDescriptor(input);
        CloseDescriptor(output);
        return false;
    }
    XoProcessEntry entry;
    entry.name = static_cast<XoNameRef>(XoValueRetain(name));
    entry.mode = mode;
    entry.pid = uint32_t(pid);
    entry.process_handle = pid;
    if (input >= 0) entry.write_handle = XoIOHandleCreateForDescriptor(input, true);
    if (output >= 0) entry.read_handle = XoIOHandleCreateForDescriptor(output, true);
    if ((input >= 0 && entry.write_handle == nullptr) || (output >= 0 && entry.read_handle == nullptr) ||
        !AddEntry(std::move(entry))) {
        kill(pid, SIGKILL);
        Reap(pid);
        entry.process_handle = 0;
        EntryRelease(entry);
        SetResultText("not opened");
        return false;
    }
    XoResultClear();
    return true;
}

void XoProcessClose(uint32_t index) {
    std::vector<XoProcessEntry>& table = XoProcessTable();
    if (index >= table.size()) return;
    XoProcessEntry& entry = table[index];
    ReaderEnd(entry.reader_thread);
    if (entry.write_handle == entry.read_handle) entry.write_handle = nullptr;
    XoIOHandleClose(entry.read_handle);
    XoIOHandleClose(entry.write_handle);
    entry.mode = kXoOpenModeNeither;
}

int XoProcessOpenEndWatch(const XoProcessEntry& entry) {
    if (entry.pid == 0) return -1;
    return OpenProcessDescriptor(
        pid_t(entry.process_handle != 0 ? uint32_t(entry.process_handle) : entry.pid));
}

void XoProcessKill(uint32_t pid, int32_t signal) {
    if (pid == 0) return;
    for (XoProcessEntry& entry : XoProcessTable()) {
        if (entry.pid != pid) continue;
        if (entry.process_handle != 0) kill(entry.process_handle, signal);
        if (signal == SIGKILL || signal == SIGTERM) ReaderEnd(entry.reader_thread);
        return;
    }
}

void XoProcessKillAll() {
    for (XoProcessEntry& entry : XoProcessTable()) {
        if ((entry.read_handle != nullptr || entry.write_handle != nullptr) && entry.process_handle != 0) {
            kill(entry.process_handle, SIGKILL);
            entry.exit_code = Reap(entry.process_handle);
            entry.process_handle = 0;
            entry.pid = 0;
        }
    }
}

void XoProcessTableClear() {
    std::vector<XoProcessEntry>& table = XoProcessTable();
    for (XoProcessEntry& entry : table)
        EntryRelease(entry);
    table.clear();
}

void XoProcessLaunchDocument(XoStringRef target, bool url) {
    std::string text;
    if (!XoStringCopyUTF8Text(target, text)) return SetResultText("no memory");
    if (!url) {
        // A document that is not there cannot be opened.
        XoAutoRef<XoString> resolved;
        std::string host;
        if (!XoSystemResolvePath(target, resolved.out()) || !XoStringCopyUTF8Text(resolved.get(), host) ||
            access(host.c_str(), F_OK) != 0)
            return SetResultText("can't open file");
        text = host;
    }
    pid_t child = 0;
    if (text.empty() || !SpawnWith({"xdg-open", text}, -1, -1, child)) return SetResultText("no association");
    // The opener hands over to the associated program and ends; one that keeps running is left
    // to run (its end is reaped later).
    for (int turn = 0; turn < 100; turn++) {
        if (HasEnded(child)) {
            int32_t code = Reap(child);
            // The opener's exit codes: 0 done, 1 bad arguments, 2 no such file, 3 no program
            // found for the type, 4 the program failed.
            if (code == 0) return XoResultClear();
            if (code == 2) return SetResultText("can't open file");
            if (code == 3) return SetResultText("no association");
            return SetResultText("request failed");
        }
        XoScreenWaitFor(0.05, false, false);
    }
    g_orphans.push_back(child);
    XoResultClear();
}
