// The system interface of this host: its start-up, the clock, the alarm, the environment, host
// facts, the shell, code pages and the wait of an engine without a user interface. The file
// and path operations are in windows_files.cpp.
#include "foundation/io/system_files.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/windows_system_internal.h"

#include "foundation/io/system_errors.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "network/socket.h"
#include "platform/win32api/code_pages.h"
#include "platform/win32api/resolver_config.h"
#include "platform/win32api/special_folders.h"
#include "platform/windows/process_table.h"
#include "runtime/notify_queue.h"
#include "script/interpreter/exec_context.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

XoSystemInterface* Xosysteminterface = nullptr;
XoStringRef Xoshellcommand = nullptr;
XoStringRef Xoserialcontrolstring = nullptr;
volatile uint8_t Xoabortpollflag = 0;
bool Xommap = true;
bool Xonoui = true;

XoSystemInterface::~XoSystemInterface() = default;
XoSystemService::~XoSystemService() = default;

namespace {

// The OS version word the engine reports: major 10, minor 0.
constexpr uint32_t kVersionWord = 0x0A0000;
// Direction of convertCharsetText that converts from UTF-16.
constexpr uint32_t kFromUnicode = 17;

// The stored error number (Windows numbering), as the main thread's runtime error number.
int s_errno = 0;

// The descriptor the waits watch (main thread only), and whether data came on it.
int s_watched = -1;
bool s_watched_ready = false;

// The engine clock: a monotonic counter advancing from an anchor on the wall clock.
struct EngineClock {
    bool based = false;
    double base = 0;
    double anchor = 0;
} s_clock;

double Monotonic() {
    struct timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double WallClock() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole milliseconds, as the system time gives them.
    return double(now.tv_sec) + double(now.tv_nsec / 1000000) / 1000.0;
}

// The periodic alarm: a thread that raises the abort-poll flag each period until stopped.
class AlarmTimer {
  public:
    bool running() const { return m_thread.joinable(); }

    void start(double seconds) {
        m_stop = false;
        auto period = std::chrono::duration<double>(seconds);
        m_thread = std::thread([this, period] {
            std::unique_lock<std::mutex> hold(m_lock);
            while (!m_wake.wait_for(hold, period, [this] { return m_stop; }))
                Xoabortpollflag = 1;
        });
    }

    void stop() {
        if (!running()) return;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    ~AlarmTimer() { stop(); }

  private:
    std::thread m_thread;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_stop = false;
};

AlarmTimer& Alarm() {
    static AlarmTimer timer;
    return timer;
}

class WindowsSystemService;

bool Utf8Of(XoStringRef string, std::string& r_text) {
    char* text = nullptr;
    if (!XoStringConvertToUTF8String(string, text)) return false;
    r_text.assign(text);
    XoMemoryDeleteArray(text);
    return true;
}

bool StringOfUtf8(const std::string& text, XoStringRef& r_string) {
    return XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                   kXoStringEncodingUTF8, false, r_string);
}

// The charsets' language ids: first matching row wins, no match is language 0.
uint32_t LanguageOfCharset(uint32_t charset) {
    struct Row {
        uint32_t charset;
        uint32_t language;
    };
    static constexpr Row kRows[] = {
        {0, 0x409},  {1, 0x409},  {2, 0x411}, {3, 0x404},  {5, 0x401}, {7, 0x419},  {8, 0x41F},  {9, 0x402},
        {11, 0x415}, {10, 0x422}, {6, 0x40D}, {12, 0x408}, {4, 0x412}, {14, 0x41E}, {13, 0x804}, {17, 0x400},
    };
    for (const Row& row : kRows)
        if (row.charset == charset) return row.language;
    return 0;
}

} // namespace

void* XoWindowsSystem::getService(uint32_t id) {
    return id == 1 ? XoWindowsSystemServiceGet() : nullptr;
}

bool XoWindowsSystem::initialize() {
    for (XoIOHandle*& handle : standard_handles)
        XoIOHandleClose(handle);
    standard_handles[0] = openStandardFile(kXoStandardInput);
    standard_handles[1] = openStandardFile(kXoStandardOutput);
    standard_handles[2] = openStandardFile(kXoStandardError);
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_COLLATE, "");
    getCurrentTime();
    XoWindowsSystemServiceGet()->resetTime();
    // The command interpreter: COMSPEC when the environment names one, else the POSIX shell.
    XoAutoRef<XoString> interpreter;
    XoAutoRef<XoString> name;
    if (XoStringCreateWithCString("COMSPEC", name.out())) {
        XoStringRef value = nullptr;
        if (getEnv(name.get(), value) && !XoStringIsEmpty(value)) {
            interpreter.reset(value);
        } else {
            XoValueRelease(value);
            XoStringCreateWithCString("/bin/sh", interpreter.out());
        }
    }
    if (interpreter.get() != nullptr) {
        XoValueRelease(Xoshellcommand);
        Xoshellcommand = interpreter.take();
    }
    XoErrorReset();
    // A floating-point trap never ends the engine, nor does a write to a pipe whose reader has
    // gone (the write fails instead).
    std::signal(SIGFPE, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    // The foundation's own file operations see what buffered files hold back.
    XoSSetPendingWritesHook([] { XoIOSettleAllPendingWrites(); });
    return true;
}

void XoWindowsSystem::finalize() {
    Alarm().stop();
    for (XoIOHandle*& handle : standard_handles)
        XoIOHandleClose(handle);
    XoWin32RemoveTemporaryFolder();
}

void XoWindowsSystem::debugString(XoStringRef text) {
    std::string line;
    if (!Utf8Of(text, line)) {
        XoErrorReset();
        return;
    }
    line += '\n';
    ssize_t ignored = write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;
}

double XoWindowsSystem::getCurrentTime() {
    if (s_clock.based) return s_clock.anchor + (Monotonic() - s_clock.base);
    s_clock.anchor = WallClock();
    return s_clock.anchor;
}

bool XoWindowsSystem::getVersion(XoStringRef& r_version) {
    return XoStringFormat(r_version, "NT %d.%d", int(kVersionWord >> 16), int((kVersionWord >> 8) & 0xFF));
}

bool XoWindowsSystem::getMachine(XoStringRef& r_machine) {
    return XoSInfoGetArchitecture(r_machine);
}

bool XoWindowsSystem::getAddress(XoStringRef& r_address) {
    char host[65] = {};
    XoAutoRef<XoString> program;
    if (gethostname(host, 64) != 0 || !XoWindowsProgramPath(program.out())) {
        XoErrorReset();
        return XoStringCreateWithCString("unknown", r_address);
    }
    host[64] = 0;
    XoAutoRef<XoString> name;
    if (!StringOfUtf8(host, name.out())) return false;
    return XoStringFormat(r_address, "%@:%@", name.get(), program.get());
}

uint32_t XoWindowsSystem::getProcessId() {
    return uint32_t(getpid());
}

void XoWindowsSystem::alarm(double seconds) {
    if (Xonoui) return;
    if (seconds == 0) {
        Alarm().stop();
        return;
    }
    // A running timer keeps its period.
    if (!Alarm().running() && seconds > 0 && std::isfinite(seconds)) Alarm().start(seconds);
}

void XoWindowsSystem::sleep(double seconds) {
    if (!(seconds > 0)) return;
    double whole = std::floor(seconds);
    struct timespec left = {time_t(whole), long((seconds - whole) * 1e9)};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void XoWindowsSystem::setEnv(XoStringRef name, XoStringRef value) {
    std::string key;
    std::string text;
    if (!Utf8Of(name, key) || key.empty() || key.find('=') != std::string::npos) {
        XoErrorReset();
        return;
    }
    if (value == nullptr) {
        unsetenv(key.c_str());
        return;
    }
    if (!Utf8Of(value, text)) {
        XoErrorReset();
        return;
    }
    setenv(key.c_str(), text.c_str(), 1);
}

bool XoWindowsSystem::getEnv(XoStringRef name, XoStringRef& r_value) {
    std::string key;
    if (!Utf8Of(name, key)) return false;
    // A variable that holds nothing reads as none, as a read of 0 characters does on Windows.
    const char* value = std::getenv(key.c_str());
    if (value == nullptr || *value == 0) return false;
    return StringOfUtf8(value, r_value);
}

uint16_t XoWindowsSystem::umask(uint16_t mask) {
    return uint16_t(::umask(mode_t(mask) & 0777));
}

namespace {
// The standard descriptors the engine was started without (held on /dev/null since).
bool s_standard_missing[3] = {false, false, false};
} // namespace

void XoSystemReserveStandardDescriptors() {
    for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; descriptor++) {
        if (fcntl(descriptor, F_GETFD) >= 0) continue;
        // The lowest free number: this one, as those below it are open by now.
        int held = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (held == descriptor)
            s_standard_missing[descriptor] = true;
        else if (held >= 0)
            close(held);
    }
}

XoIOHandle* XoWindowsSystem::openStandardFile(int32_t id) {
    int descriptor = id == kXoStandardInput    ? STDIN_FILENO
                     : id == kXoStandardOutput ? STDOUT_FILENO
                     : id == kXoStandardError  ? STDERR_FILENO
                                               : -1;
    if (descriptor < 0 || s_standard_missing[descriptor] || fcntl(descriptor, F_GETFD) < 0) return nullptr;
    return XoIOHandleCreateForStandardStream(descriptor);
}

// A process started, or a document opened, sees every byte the engine has written to files.
bool XoWindowsSystem::shell(XoStringRef command, XoDataRef& r_output, int32_t& r_exit_code) {
    XoIOSettleAllPendingWrites();
    return XoProcessShell(command, r_output, r_exit_code);
}
bool XoWindowsSystem::startProcess(XoNameRef name, XoStringRef document, uint32_t mode, bool elevated) {
    XoIOSettleAllPendingWrites();
    return XoProcessStart(name, document, mode, elevated);
}
void XoWindowsSystem::checkProcesses() {
    XoProcessCheckAll();
}
void XoWindowsSystem::closeProcess(uint32_t index) {
    XoProcessClose(index);
}
void XoWindowsSystem::killProcess(uint32_t pid, int32_t signal) {
    XoProcessKill(pid, signal);
}
void XoWindowsSystem::killAllProcesses() {
    XoProcessKillAll();
}
void XoWindowsSystem::launchDocument(XoStringRef document) {
    XoIOSettleAllPendingWrites();
    XoProcessLaunchDocument(document, false);
}
void XoWindowsSystem::launchUrl(XoStringRef url) {
    XoIOSettleAllPendingWrites();
    XoProcessLaunchDocument(url, true);
}

uint32_t XoWindowsSystem::convertCharsetText(const void* input, uint32_t input_length, void* output,
                                             uint32_t output_size, uint32_t direction, uint32_t charset) {
    uint32_t code_page = XoWin32AnsiCodePageOfLanguage(LanguageOfCharset(charset));
    uint32_t needed = 0;
    if (direction == kFromUnicode)
        return XoWin32WideCharToMultiByte(code_page, static_cast<const char16_t*>(input), input_length / 2,
                                          static_cast<char*>(output), output_size, needed);
    return 2 * XoWin32MultiByteToWideChar(code_page, static_cast<const char*>(input), input_length,
                                          static_cast<char16_t*>(output), output_size / 2, needed);
}

bool XoWindowsSystem::convertCodePageText(uint32_t code_page, const void* input, uint32_t input_length,
                                          void* output, uint32_t& x_size) {
    if (input_length == 0 || code_page < 1024) {
        x_size = 0;
        return true;
    }
    uint32_t host_page = code_page < 0x10000 ? code_page + 8976 : code_page - 0x10000;
    uint32_t needed = 0;
    uint32_t written = XoWin32MultiByteToWideChar(host_page, static_cast<const char*>(input), input_length,
                                                  static_cast<char16_t*>(output), x_size / 2, needed);
    if (needed * 2 > x_size || (written == 0 && needed > 0)) {
        x_size = needed * 2;
        return false;
    }
    x_size = written * 2;
    return true;
}

uint32_t XoWindowsSystem::getSystemError() {
    return XoSErrorCodeFromErrno(errno);
}

bool XoWindowsSystem::poll(double delay, int descriptor) {
    // poll() rather than select(): a server may hold more connections than a select set has room
    // for.
    std::vector<pollfd> descriptors;
    if (!Xonoui && descriptor >= 0) descriptors.push_back(pollfd{descriptor, POLLIN, 0});
    // Posts from other threads end the wait.
    int notify = XoNotifyWaitDescriptor();
    if (notify >= 0) descriptors.push_back(pollfd{notify, POLLIN, 0});
    // The watched descriptor: data already there keeps the poll from waiting.
    size_t watched = descriptors.size();
    if (s_watched >= 0) descriptors.push_back(pollfd{s_watched, POLLIN, 0});
    // The sockets: a socket with something to tell keeps the poll from waiting.
    size_t sockets = descriptors.size();
    if (XoSocketsPollPrepare(descriptors)) delay = 0;
    if (!(delay > 0)) delay = 0;
    int timeout = static_cast<int>(std::ceil(std::fmin(delay, 86400.0) * 1000));
    int ready = ::poll(descriptors.data(), descriptors.size(), timeout);
    if (ready > 0 && descriptors.size() > sockets) XoSocketsPollDispatch(descriptors, sockets);
    // Anything the watched descriptor reports (data, its closed end, the end of a process it
    // stands for) ends the wait: the read that set it looks at once.
    if (ready > 0 && s_watched >= 0 && descriptors[watched].revents != 0) s_watched_ready = true;
    return ready >= 1;
}

int XoSystemWatchDescriptor(int descriptor) {
    int previous = s_watched;
    s_watched = descriptor;
    s_watched_ready = false;
    return previous;
}

bool XoSystemWatchedDescriptorReady() {
    return s_watched >= 0 && s_watched_ready;
}

bool XoWindowsSystem::isInteractiveConsole(int descriptor) {
    return isatty(descriptor) == 1;
}

int XoWindowsSystem::getErrno() {
    return s_errno;
}

void XoWindowsSystem::setErrno(int value) {
    s_errno = value;
}

bool XoWindowsSystem::getDnsServers(XoStringRef& r_servers) {
    std::ifstream resolver("/etc/resolv.conf", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(resolver)), std::istreambuf_iterator<char>());
    return StringOfUtf8(XoWin32ResolverNameServers(text), r_servers);
}

void XoWindowsSystem::showMessageDialog(XoStringRef title, XoStringRef message) {
    std::string caption;
    std::string text;
    if (!Utf8Of(title, caption) || !Utf8Of(message, text)) {
        XoErrorReset();
        return;
    }
    std::string shown = caption.empty() ? text + "\n" : caption + ": " + text + "\n";
    ssize_t ignored = write(STDERR_FILENO, shown.data(), shown.size());
    (void)ignored;
}

// The clock's rebase, part of the extension service.
void XoWindowsSystemResetTime() {
    s_clock.based = false;
    s_clock.anchor = WallClock();
    s_clock.base = Monotonic();
    s_clock.based = true;
}

// --- engine-side forwarders ------------------------------------------------------------------

namespace {
std::atomic<double (*)()> s_test_clock{nullptr};
std::atomic<bool (*)(double, int)> s_test_wait{nullptr};
} // namespace

double XoSystemGetCurrentTime() {
    if (double (*clock)() = s_test_clock.load(std::memory_order_acquire)) return clock();
    return XoSystemGet()->getCurrentTime();
}
void XoSystemSetTestClock(double (*clock)()) {
    s_test_clock.store(clock, std::memory_order_release);
}
void XoSystemSetTestWait(bool (*wait)(double delay, int descriptor)) {
    s_test_wait.store(wait, std::memory_order_release);
}
bool XoSystemGetEnv(XoStringRef name, XoStringRef& r_value) {
    return XoSystemGet()->getEnv(name, r_value);
}
void XoSystemSetEnv(XoStringRef name, XoStringRef value) {
    XoSystemGet()->setEnv(name, value);
}
void XoSystemSetErrno(int value) {
    XoSystemGet()->setErrno(value);
}
int XoSystemGetErrno() {
    return XoSystemGet()->getErrno();
}
bool XoSystemGetVersion(XoStringRef& r_version) {
    return XoSystemGet()->getVersion(r_version);
}
bool XoSystemGetMachine(XoStringRef& r_machine) {
    return XoSystemGet()->getMachine(r_machine);
}
bool XoSystemGetAddress(XoStringRef& r_address) {
    return XoSystemGet()->getAddress(r_address);
}
uint32_t XoSystemGetProcessId() {
    return XoSystemGet()->getProcessId();
}
void XoSystemSleep(double seconds) {
    if (bool (*wait)(double, int) = s_test_wait.load(std::memory_order_acquire)) {
        wait(seconds, -1);
        return;
    }
    XoSystemGet()->sleep(seconds);
}
void XoSystemAlarm(double seconds) {
    XoSystemGet()->alarm(seconds);
}
bool XoSystemPoll(double delay, int descriptor) {
    if (bool (*wait)(double, int) = s_test_wait.load(std::memory_order_acquire))
        return wait(delay, descriptor);
    return XoSystemGet()->poll(delay, descriptor);
}
double XoSystemGetFreeDiskSpace() {
    return XoSystemGet()->getFreeDiskSpace();
}
bool XoSystemListDrives(XoStringRef& r_drives) {
    return XoSystemGet()->listDrives(r_drives);
}
bool XoSystemListVolumes(XoStringRef& r_volumes) {
    return XoSystemGet()->listVolumes(r_volumes);
}
bool XoSystemGetDnsServers(XoStringRef& r_servers) {
    return XoSystemGet()->getDnsServers(r_servers);
}
uint32_t XoSystemShell(XoStringRef command, XoStringRef& r_output) {
    XoAutoRef<XoData> output;
    int32_t code = 0;
    if (!XoSystemGet()->shell(command, output.out(), code)) return kXoIOStatusError;
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithNativeChars(reinterpret_cast<const char*>(XoDataGetBytePtr(output.get())),
                                       XoDataGetLength(output.get()), text.out()) ||
        !XoStringNormalizeLineEndings(
            text.get(), kXoLineEndingLF,
            kXoLineEndingOptionParagraphSeparator | kXoLineEndingOptionLineSeparator, r_output, nullptr))
        return kXoIOStatusError;
    if (code == 0) {
        XoResultClear();
    } else {
        XoAutoRef<XoNumber> number;
        if (XoNumberCreateWithInteger(code, number.out())) XoResultStoreValue(number.get());
    }
    return kXoIOStatusOk;
}
bool XoSystemConvertCodePageText(uint32_t code_page, const void* input, uint32_t input_length, void* output,
                                 uint32_t& x_size) {
    return XoSystemGet()->convertCodePageText(code_page, input, input_length, output, x_size);
}
uint32_t XoSystemConvertCharsetText(const void* input, uint32_t input_length, void* output,
                                    uint32_t output_size, uint32_t direction, uint32_t charset) {
    return XoSystemGet()->convertCharsetText(input, input_length, output, output_size, direction, charset);
}

namespace {

XoSystemService* Service() {
    return static_cast<XoSystemService*>(XoSystemGet()->getService(1));
}

bool NotSupported(XoStringRef& r_error) {
    return XoStringCreateWithCString("not supported", r_error);
}

} // namespace

bool XoSystemQueryRegistry(XoStringRef key, XoValueRef& r_value, XoStringRef& r_type, XoStringRef& r_error) {
    if (XoSystemService* service = Service()) return service->queryRegistry(key, r_value, r_type, r_error);
    return NotSupported(r_error);
}
bool XoSystemSetRegistry(XoStringRef key, XoValueRef value, uint32_t type, XoStringRef& r_error) {
    if (XoSystemService* service = Service()) return service->setRegistry(key, value, type, r_error);
    return NotSupported(r_error);
}
bool XoSystemDeleteRegistry(XoStringRef key, XoStringRef& r_error) {
    if (XoSystemService* service = Service()) return service->deleteRegistry(key, r_error);
    return NotSupported(r_error);
}
bool XoSystemListRegistry(XoStringRef key, XoStringRef& r_list, XoStringRef& r_error) {
    if (XoSystemService* service = Service()) return service->listRegistry(key, r_list, r_error);
    return NotSupported(r_error);
}
bool XoSystemSendMciString(XoStringRef command, XoStringRef& r_result, bool& r_error) {
    if (XoSystemService* service = Service()) return service->sendMciString(command, r_result, r_error);
    r_error = true;
    return XoStringCreateWithCString("not supported", r_result);
}

bool XoDoubleIsNaN(double value) {
    return std::isnan(value);
}
bool XoDoubleIsFinite(double value) {
    return std::isfinite(value);
}
