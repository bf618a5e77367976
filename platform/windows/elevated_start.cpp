// The elevated start: the one way the engine asks for administrator rights. Only the engine's
// own executable is ever elevated, started as the installer's worker with its fixed options,
// through the host's authorisation tool (pkexec, at its fixed place) with a clean environment;
// its standard input and output are pipes to the engine, like any started process's.
//
// The tool replaces itself with the worker once the user has agreed, keeping its process id,
// so the engine waits, with a time-out, until that id runs the worker (or has run it and ended)
// or the tool gives up.
#include "platform/windows/process_table.h"

#include "foundation/io/system_errors.h"
#include "platform/windows/system_interface.h"
#include "runtime/display.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kAuthorisationTool = "/usr/bin/pkexec";
// The tool's own exit codes: the user declined; not authorised, or the tool failed. Any other
// exit is the worker's.
constexpr int kToolDeclined = 126;
constexpr int kToolFailed = 127;
const char* g_tool = kAuthorisationTool;
// How long the user has to answer the authorisation request.
constexpr double kAnswerSeconds = 300;

bool CanonicalPath(const std::string& path, std::string& r_path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer) == nullptr) return false;
    r_path = buffer;
    return true;
}

bool IsOptionName(const std::string& word) {
    if (word.size() < 2 || word[0] != '-' || !(word[1] >= 'a' && word[1] <= 'z')) return false;
    for (char c : word)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
    return true;
}

bool IsFlag(const std::string& word) {
    return word.rfind("-enable-", 0) == 0 || word.rfind("-disable-", 0) == 0;
}

bool HasControlCharacters(const std::string& word) {
    for (char c : word)
        if (static_cast<unsigned char>(c) < 32) return true;
    return false;
}

// The first word of a process's command line ("" once it has gone).
std::string FirstWordOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string word;
    std::getline(file, word, '\0');
    return word;
}

} // namespace

bool XoElevatedArgumentsAreValid(const std::vector<std::string>& arguments) {
    std::string program, own;
    if (arguments.size() < 2 || !CanonicalPath(arguments[0], program) ||
        !CanonicalPath("/proc/self/exe", own) || program != own)
        return false;
    if (arguments[1] != "doinstall" && arguments[1] != "douninstall") return false;
    for (size_t i = 2; i < arguments.size(); i++) {
        if (!IsOptionName(arguments[i])) return false;
        if (IsFlag(arguments[i])) continue;
        if (i + 1 >= arguments.size() || HasControlCharacters(arguments[i + 1]) ||
            IsOptionName(arguments[i + 1]))
            return false;
        i++;
    }
    return true;
}

bool XoElevatedStart(const std::vector<std::string>& arguments, int& r_input, int& r_output, int32_t& r_pid,
                     bool& r_refused) {
    r_refused = false;
    if (!XoElevatedArgumentsAreValid(arguments)) {
        XoSystemSetErrno(int(XoSErrorCodeFromErrno(EACCES)));
        return false;
    }
    if (access(g_tool, X_OK) != 0) {
        XoSystemSetErrno(int(XoSErrorCodeFromErrno(errno)));
        return false;
    }
    std::string own;
    if (!CanonicalPath("/proc/self/exe", own)) return false;
    std::vector<std::string> words = {g_tool, own};
    words.insert(words.end(), arguments.begin() + 1, arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // Nothing of the caller's environment reaches the worker.
    std::string path = "PATH=/usr/sbin:/usr/bin:/sbin:/bin";
    char* environment[] = {path.data(), nullptr};

    int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
    if (pipe2(in_pipe, O_CLOEXEC) != 0) return false;
    if (pipe2(out_pipe, O_CLOEXEC) != 0) {
        close(in_pipe[0]);
        close(in_pipe[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in_pipe[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDERR_FILENO);
    pid_t child = 0;
    int failed = posix_spawn(&child, g_tool, &actions, nullptr, argv.data(), environment);
    posix_spawn_file_actions_destroy(&actions);
    close(in_pipe[0]);
    close(out_pipe[1]);
    auto give_up = [&] {
        close(in_pipe[1]);
        close(out_pipe[0]);
        return false;
    };
    if (failed != 0) {
        XoSystemSetErrno(int(XoSErrorCodeFromErrno(failed)));
        return give_up();
    }
    // Waits for the tool to become the worker, to give up, or for the time to run out.
    double deadline = XoSystemGetCurrentTime() + kAnswerSeconds;
    for (;;) {
        int status = 0;
        // An ended child is looked at without reaping it: a worker that ran and ended between two
        // looks is handed over like a running one (its output waits in the pipe, and the process
        // table reaps it for its exit code). Only the tool's own exits are failures.
        siginfo_t ended{};
        if (waitid(P_PID, id_t(child), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == child) {
            bool exited = ended.si_code == CLD_EXITED;
            if (exited && ended.si_status != kToolDeclined && ended.si_status != kToolFailed) break;
            waitpid(child, &status, 0);
            r_refused = exited && ended.si_status == kToolDeclined;
            XoSystemSetErrno(int(XoSErrorCodeFromErrno(EACCES)));
            return give_up();
        }
        if (FirstWordOf(child) == own) break;
        if (XoSystemGetCurrentTime() > deadline || XoScreenWaitFor(0.05, false, false)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return give_up();
        }
    }
    r_input = in_pipe[1];
    r_output = out_pipe[0];
    r_pid = child;
    return true;
}

void XoElevatedSetAuthorisationTool(const char* path) {
    g_tool = path != nullptr ? path : kAuthorisationTool;
}
