// A second process for a test, started as this test program again (posix_spawn of
// /proc/self/exe) running one disabled test, never as a fork that goes on running the engine: a
// fork of a process that has other threads (the watchdog's, the engine's) copies only the
// forking thread, and a lock another thread held at that moment (the allocator's, under the
// sanitizers) stays held in the child for good.
//
// The child keeps the parent's machine (its HOME, XDG folders, TMPDIR and system root: the
// tests' main sees TARVISH_TEST_CHILD and makes no machine of its own), runs no watchdog (its
// parent bounds the wait) and tells its result by its exit status.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

// Starts the disabled test `test` ("Suite.DISABLED_Name") of this program with this process's
// environment and `extra` ("NAME=value", replacing a variable of that name); its process id, or
// -1.
inline pid_t XoTestStartChild(const std::string& test, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> words = {"/proc/self/exe", "--gtest_filter=" + test,
                                      "--gtest_also_run_disabled_tests", "--gtest_brief=1"};
    std::vector<std::string> variables = {"TARVISH_TEST_CHILD=1"};
    variables.insert(variables.end(), extra.begin(), extra.end());
    std::vector<char*> argv, envp;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    for (char** variable = environ; *variable != nullptr; variable++) {
        const char* equals = std::strchr(*variable, '=');
        size_t length = equals != nullptr ? size_t(equals - *variable) + 1 : std::strlen(*variable);
        bool replaced = false;
        for (const std::string& given : variables)
            replaced = replaced || given.compare(0, length, *variable, length) == 0;
        if (!replaced) envp.push_back(*variable);
    }
    for (std::string& given : variables)
        envp.push_back(given.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits `seconds` at most for the child (then kills it), calling `idle` between looks; its exit
// status, or -1 when it did not end by itself with one.
template <typename Idle> int XoTestWaitChild(pid_t pid, double seconds, Idle idle) {
    if (pid < 0) return -1;
    auto until =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<long>(seconds * 1000));
    int status = 0;
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        idle();
        poll(nullptr, 0, 5);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

inline int XoTestWaitChild(pid_t pid, double seconds) {
    return XoTestWaitChild(pid, seconds, [] {});
}

// The exit status of a child test that ended well. A filter that matched no test ends the child
// with 0, so 0 is never a child's success.
constexpr int kXoTestChildPassed = 77;

// Ends a child test (its last statement): kXoTestChildPassed when none of its checks failed. The
// process ends here, so a fixture's TearDown runs only when the test calls it first.
[[noreturn]] inline void XoTestChildEnds() {
    std::fflush(nullptr);
    _exit(testing::Test::HasFailure() ? 1 : kXoTestChildPassed);
}

// The value of the variable `name` in a child's environment ("" when it has none).
inline std::string XoTestChildValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}
