// The foundation tests run with the foundation started, as every other subsystem uses it.
//
// Every test process runs in a machine of its own: HOME, the XDG folders, TMPDIR and
// TARVISH_SYSTEM_ROOT point into a fresh temporary folder, removed when the tests end. CTest runs
// each test in a process of its own, so tests that run at once (or the same test in two
// checkouts' runs) never meet in a file of a fixed name, and none reaches the machine's own
// folders. A test's child process (test_child.h) keeps its parent's machine.
//
// A watchdog (test_watchdog.h) fires some seconds before CTest's time limit of the test
// (TARVISH_TEST_TIMEOUT, set by the build to the test's TIMEOUT; the environment variable of that
// name overrides it, 0 turns the watchdog off) and tells where the test hangs.
#include "foundation/tests/test_watchdog.h"
#include "foundation/values/value.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#ifndef TARVISH_TEST_TIMEOUT
#define TARVISH_TEST_TIMEOUT 0
#endif

extern char** environ;

namespace {

std::filesystem::path IsolateTheMachine() {
    std::error_code failed;
    std::filesystem::path parent = std::filesystem::temp_directory_path(failed);
    if (failed) parent = "/tmp";
    std::string pattern = (parent / "tarvish-tests-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    std::filesystem::path root = pattern;
    // Others may pass through (as through the system's temporary folder) but not list it: a test
    // that drops to another user reaches the files it opened up for that user.
    std::filesystem::permissions(root,
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_exec |
                                     std::filesystem::perms::others_exec,
                                 failed);
    for (const char* folder : {"home/.config", "home/.local/share", "home/.cache", "tmp", "system", "run"})
        std::filesystem::create_directories(root / folder, failed);
    std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all, failed);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root / "home/.local/share").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "home/.cache").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
    setenv("TMPDIR", (root / "tmp").c_str(), 1);
    setenv("TARVISH_SYSTEM_ROOT", (root / "system").c_str(), 1);
    return root;
}

// The watchdog.

using Clock = std::chrono::steady_clock;

struct Watchdog {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool armed = false;
    Clock::time_point deadline;
    double seconds = 0;
    double limit = 0;
    std::string test = "the test program";
    std::string step = "starting";
    pthread_t main_thread{};
    std::filesystem::path machine;
};

// Never destroyed: its thread runs until the process ends.
Watchdog& TheWatchdog() {
    static auto* watchdog = new Watchdog();
    return *watchdog;
}

// Writes straight to the standard error (no buffer that the end of the process would lose).
void Say(const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t wrote = write(STDERR_FILENO, text.data() + done, text.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return;
        done += static_cast<size_t>(wrote);
    }
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}

// Runs the program for `seconds` at most (then kills it): its output into `r_output`, or onto
// the standard error when that is null. False when it could not start or did not end well.
bool RunBounded(const std::vector<std::string>& words, double seconds, std::string* r_output) {
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    if (r_output != nullptr && pipe2(fds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (r_output != nullptr) {
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    }
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (fds[1] >= 0) close(fds[1]);
    if (spawned != 0) {
        if (fds[0] >= 0) close(fds[0]);
        return false;
    }
    Clock::time_point until = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    bool reading = fds[0] >= 0;
    int status = 0;
    for (;;) {
        if (reading) {
            pollfd ready{fds[0], POLLIN, 0};
            if (poll(&ready, 1, 50) > 0) {
                char buffer[4096];
                ssize_t count = read(fds[0], buffer, sizeof buffer);
                if (count > 0)
                    r_output->append(buffer, static_cast<size_t>(count));
                else if (count == 0 || errno != EINTR)
                    reading = false;
            }
        } else {
            if (waitpid(pid, &status, WNOHANG) == pid) break;
            poll(nullptr, 0, 50);
        }
        if (Clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            Say("[ WATCHDOG ] " + words[0] + " did not end within " + Seconds(seconds) + " s\n");
            status = -1;
            break;
        }
    }
    if (fds[0] >= 0) close(fds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The main thread takes its own stack in a signal handler the watchdog sends it.
std::atomic<bool> g_stack_taken{false};
void* g_frames[64];
int g_frame_count = 0;

void TakeMainStack(int) {
    int saved = errno;
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_print_stack_trace();
#else
    g_frame_count = backtrace(g_frames, 64);
#endif
    g_stack_taken.store(true);
    errno = saved;
}

// Prints the frames the handler took, named by addr2line (no symbolizer runs in the process).
void PrintFrames() {
    struct Frame {
        std::string object;
        uintptr_t offset = 0;
        std::string name;
    };
    std::vector<Frame> frames;
    for (int i = 0; i < g_frame_count; i++) {
        Dl_info info{};
        Frame frame;
        auto pc = reinterpret_cast<uintptr_t>(g_frames[i]);
        if (dladdr(g_frames[i], &info) != 0 && info.dli_fname != nullptr) {
            frame.object = info.dli_fname;
            // A return address: the call is the byte before it.
            frame.offset = pc - reinterpret_cast<uintptr_t>(info.dli_fbase) - (i > 0 ? 1 : 0);
        }
        frames.push_back(frame);
    }
    std::map<std::string, std::vector<size_t>> by_object;
    for (size_t i = 0; i < frames.size(); i++)
        if (!frames[i].object.empty()) by_object[frames[i].object].push_back(i);
    for (auto& [object, indices] : by_object) {
        std::vector<std::string> words = {"addr2line", "-f", "-C", "-e", object};
        for (size_t i : indices) {
            char offset[32];
            std::snprintf(offset, sizeof offset, "0x%lx", static_cast<unsigned long>(frames[i].offset));
            words.push_back(offset);
        }
        std::string output;
        if (!RunBounded(words, 20, &output)) continue;
        size_t at = 0;
        for (size_t i : indices) {
            size_t name_end = output.find('\n', at);
            if (name_end == std::string::npos) break;
            size_t line_end = output.find('\n', name_end + 1);
            if (line_end == std::string::npos) line_end = output.size();
            frames[i].name = output.substr(at, name_end - at) + " at " +
                             output.substr(name_end + 1, line_end - name_end - 1);
            at = line_end + 1;
        }
    }
    for (size_t i = 0; i < frames.size(); i++) {
        char pc[32];
        std::snprintf(pc, sizeof pc, "%p", g_frames[i]);
        Say("    #" + std::to_string(i) + " " + pc + " " + (frames[i].name.empty() ? "?" : frames[i].name) +
            " (" + frames[i].object + ")\n");
    }
}

// The processes below this one (the test's X server, the programs it drives, ...), parents first.
std::vector<pid_t> Descendants() {
    std::multimap<pid_t, pid_t> children;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            char* end = nullptr;
            long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0') continue;
            std::ifstream file("/proc/" + std::string(entry->d_name) + "/stat");
            std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
            // "pid (name) state ppid ...": the name may hold spaces and parentheses.
            size_t close = stat.rfind(')');
            if (close == std::string::npos || close + 4 >= stat.size()) continue;
            long parent = std::strtol(stat.c_str() + close + 4, nullptr, 10);
            children.emplace(static_cast<pid_t>(parent), static_cast<pid_t>(pid));
        }
        closedir(proc);
    }
    std::vector<pid_t> found = {getpid()};
    for (size_t i = 0; i < found.size(); i++) {
        auto [first, last] = children.equal_range(found[i]);
        for (auto it = first; it != last; ++it)
            found.push_back(it->second);
    }
    found.erase(found.begin());
    return found;
}

std::string CommandLine(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!line.empty() && line.back() == '\0')
        line.pop_back();
    std::replace(line.begin(), line.end(), '\0', ' ');
    return line;
}

[[noreturn]] void Fire(const std::string& test, const std::string& step, double seconds, double limit,
                       pthread_t main_thread, const std::filesystem::path& machine) {
    Say("\n[ WATCHDOG ] " + test + " has not ended after " + Seconds(seconds) + " s (CTest stops it at " +
        Seconds(limit) + " s): it hangs.\n[ WATCHDOG ] Its last step: " + step +
        "\n[ WATCHDOG ] The stack of its main thread:\n");
    struct sigaction action {};
    action.sa_handler = TakeMainStack;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    int signal_number = SIGRTMIN + 3;
    sigaction(signal_number, &action, nullptr);
    if (pthread_kill(main_thread, signal_number) == 0) {
        Clock::time_point until = Clock::now() + std::chrono::seconds(15);
        while (!g_stack_taken.load() && Clock::now() < until)
            poll(nullptr, 0, 20);
    }
    if (!g_stack_taken.load())
        Say("    (the main thread did not take its stack)\n");
    else if (g_frame_count > 0)
        PrintFrames();
    // gdb names every thread's frames with their arguments, where it is installed and may
    // trace this process.
    Say("[ WATCHDOG ] Every thread's stack, as gdb tells it:\n");
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    if (!RunBounded({"gdb", "-batch", "-nx", "-p", std::to_string(getpid()), "-iex",
                     "set debuginfod enabled off", "-ex", "set print thread-events off", "-ex",
                     "thread apply all bt"},
                    20, nullptr))
        Say("    (gdb did not tell it)\n");
    std::vector<pid_t> running = Descendants();
    for (pid_t pid : running)
        Say("[ WATCHDOG ] Still running, killed: " + std::to_string(pid) + " " + CommandLine(pid) + "\n");
    std::error_code ignored;
    if (!machine.empty()) std::filesystem::remove_all(machine, ignored);
    Say("[  FAILED  ] " + test + " hung; its last step: " + step + "\n");
    for (pid_t pid : running)
        kill(pid, SIGKILL);
    _exit(1);
}

void Watch() {
    Watchdog& watchdog = TheWatchdog();
    std::unique_lock lock(watchdog.mutex);
    for (;;) {
        if (!watchdog.armed)
            watchdog.changed.wait(lock);
        else if (Clock::now() >= watchdog.deadline)
            break;
        else
            watchdog.changed.wait_until(lock, watchdog.deadline);
    }
    std::string test = watchdog.test, step = watchdog.step;
    double seconds = watchdog.seconds, limit = watchdog.limit;
    pthread_t main_thread = watchdog.main_thread;
    std::filesystem::path machine = watchdog.machine;
    lock.unlock();
    Fire(test, step, seconds, limit, main_thread, machine);
}

// The time a test may run before the watchdog fires: some seconds before CTest's limit, for the
// watchdog to tell what it saw.
double FiringTime(double limit) {
    return limit - std::min(30.0, limit / 4);
}

// Arms the watchdog for each test as it starts, and names the test.
class WatchdogListener final : public testing::EmptyTestEventListener {
  public:
    explicit WatchdogListener(double limit) : m_limit(limit) {}
    void OnTestStart(const testing::TestInfo&) override {
        XoTestStep("setting up");
        XoTestWatchdogArm(FiringTime(m_limit), m_limit);
    }
    void OnTestEnd(const testing::TestInfo&) override { XoTestStep("ending the test program"); }

  private:
    double m_limit;
};

double TestTimeLimit() {
    if (const char* text = std::getenv("TARVISH_TEST_TIMEOUT"); text != nullptr && *text != '\0')
        return std::strtod(text, nullptr);
    return TARVISH_TEST_TIMEOUT;
}

} // namespace

void XoTestStep(const std::string& step) {
    std::lock_guard lock(TheWatchdog().mutex);
    TheWatchdog().step = step;
}

void XoTestWatchdogArm(double seconds, double limit) {
    Watchdog& watchdog = TheWatchdog();
    std::lock_guard lock(watchdog.mutex);
    watchdog.armed = seconds > 0;
    watchdog.seconds = seconds;
    watchdog.limit = limit;
    watchdog.deadline = Clock::now() + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
    watchdog.main_thread = pthread_self();
    if (const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info())
        watchdog.test = std::string(info->test_suite_name()) + "." + info->name();
    if (watchdog.armed && !watchdog.started) {
        watchdog.started = true;
        // The first unwind loads the unwinder: not in the signal handler.
        void* frame[1];
        backtrace(frame, 1);
        std::thread(Watch).detach();
    }
    watchdog.changed.notify_all();
}

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    // A test's child process (test_child.h) works in its parent's machine.
    bool child = std::getenv("TARVISH_TEST_CHILD") != nullptr;
    std::filesystem::path machine = child ? std::filesystem::path() : IsolateTheMachine();
    if (!child && machine.empty()) {
        std::fputs("no temporary folder for the tests' machine\n", stderr);
        return 1;
    }
    {
        std::lock_guard lock(TheWatchdog().mutex);
        TheWatchdog().machine = machine;
    }
    // A child's parent bounds its wait for it; with no watchdog thread, a child test that forks
    // does so with the process's only thread.
    if (double limit = TestTimeLimit(); limit > 0 && !child)
        testing::UnitTest::GetInstance()->listeners().Append(new WatchdogListener(limit));
    if (!XoFoundationInitialize()) {
        std::fputs("foundation start-up failed\n", stderr);
        return 1;
    }
    int result = RUN_ALL_TESTS();
    XoFoundationFinalize();
    std::error_code ignored;
    if (!machine.empty()) std::filesystem::remove_all(machine, ignored);
    return result;
}
