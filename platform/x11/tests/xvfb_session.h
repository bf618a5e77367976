// The GUI tests' own X server: an Xvfb started for the test process (-displayfd tells its
// display number), the X tools run against it (xdotool, xprop, xwininfo) with their output
// read back, a connection of the test's own to look at and poke windows, and screenshots
// written as PNG files for a person to look through. Nothing here waits without a limit: a
// command that does not end, or a server that does not stop, is killed (and the test failed),
// so that a hung test tells where it hung instead of running into CTest's time limit.
#pragma once

#include "foundation/tests/test_watchdog.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <png.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

class XvfbSession {
  public:
    XvfbSession() = default;
    XvfbSession(const XvfbSession&) = delete;
    XvfbSession& operator=(const XvfbSession&) = delete;
    ~XvfbSession() { stop(); }

    // The screen's size and depth as Xvfb takes it.
    void setScreen(std::string screen) { m_screen = std::move(screen); }
    // Starts the server; false (with the reason in `error()`) when it does not come up.
    bool start() {
        XoTestStep("starting Xvfb");
        int fds[2];
        if (pipe(fds) != 0) return fail("no pipe");
        std::string fd = std::to_string(fds[1]);
        // No auto-repeat: on a loaded machine xdotool's release of a key can come after the
        // repeat delay, and the repeated press would reach whatever window has the focus next.
        std::vector<std::string> words = {"Xvfb", "-displayfd", fd,  "-noreset", "-r",        "-dpi",
                                          "96",   "-screen",    "0", m_screen,   "-nolisten", "tcp"};
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            close(fds[0]);
            m_pid = 0;
            return fail("Xvfb could not be started");
        }
        // The display number comes as a line once the server takes connections.
        std::string number;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kLimit);
        while (ReadableBefore(fds[0], until)) {
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return fail("Xvfb told no display number");
        m_name = ":" + number;
        XoTestStep("connecting to Xvfb " + m_name);
        m_display = XOpenDisplay(m_name.c_str());
        return m_display != nullptr || fail("the test's connection failed");
    }
    // Ends what the test started and left running, then the server.
    void stop() {
        XoTestStep("stopping Xvfb " + m_name);
        std::vector<pid_t> left;
        {
            std::lock_guard lock(s_mutex);
            left.swap(s_spawned);
        }
        for (pid_t pid : left) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == 0) end(pid, SIGKILL, 0);
        }
        if (m_display != nullptr) XCloseDisplay(m_display);
        m_display = nullptr;
        if (m_pid > 0 && !end(m_pid, SIGTERM, kLimit)) {
            ADD_FAILURE() << "Xvfb " << m_name << " did not end within " << kLimit << " s of SIGTERM: killed";
            end(m_pid, SIGKILL, 0);
        }
        m_pid = 0;
    }

    const std::string& name() const { return m_name; }
    const std::string& error() const { return m_error; }
    Display* display() const { return m_display; }

    // Runs a command line with this display; its standard output. One that has not ended after
    // `seconds` (only a fault takes that long) is killed with what it started, and fails the test.
    std::string run(const std::string& command, int seconds = kLimit) const {
        XoTestStep("running " + command);
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) return {};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        pid_t pid = launch(command, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string out;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        bool ended = pid > 0;
        for (;;) {
            if (!ReadableBefore(fds[0], until)) {
                ended = false;
                break;
            }
            char buffer[4096];
            ssize_t count = read(fds[0], buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            out.append(buffer, static_cast<size_t>(count));
        }
        close(fds[0]);
        if (pid > 0) {
            // The output ends when the command does: it is reaped at once.
            auto left =
                std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now());
            if (!ended || !end(pid, 0, std::max<int>(1, static_cast<int>(left.count())))) {
                end(pid, SIGKILL, 0);
                ADD_FAILURE() << "\"" << command << "\" did not end within " << seconds << " s: killed";
            }
            forget(pid);
        }
        return out;
    }

    // Starts a command line with this display without waiting for it (the engine must read
    // its events while it runs); finished() tells when it has ended. One left running when the
    // test ends is killed with what it started.
    pid_t spawn(const std::string& command) const {
        XoTestStep("started " + command);
        return launch(command, nullptr);
    }
    static bool finished(pid_t pid) {
        int status = 0;
        if (pid <= 0) return true;
        if (waitpid(pid, &status, WNOHANG) != pid) return false;
        forget(pid);
        return true;
    }

    // Gives a key code without symbols the keysym, so that typing it needs no remapping.
    void mapSpareKey(KeySym keysym) const {
        int low = 0, high = 0, per = 0;
        XDisplayKeycodes(m_display, &low, &high);
        KeySym* map = XGetKeyboardMapping(m_display, static_cast<KeyCode>(low), high - low + 1, &per);
        for (int code = high; code >= low && map != nullptr; code--) {
            bool empty = true;
            for (int i = 0; i < per; i++)
                empty = empty && map[(code - low) * per + i] == NoSymbol;
            if (!empty) continue;
            KeySym symbols[2] = {keysym, keysym};
            XChangeKeyboardMapping(m_display, code, 2, symbols, 1);
            break;
        }
        if (map != nullptr) XFree(map);
        XSync(m_display, False);
    }

    // A ClientMessage WM_DELETE_WINDOW to the window, as a window manager sends it.
    void sendDeleteWindow(unsigned long window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(m_display, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(m_display, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    // The window's pixels as 0xRRGGBB words, row by row; empty when it cannot be read.
    std::vector<uint32_t> capture(unsigned long window, int& r_width, int& r_height) const {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(m_display, window, &attributes) == 0) return {};
        r_width = attributes.width;
        r_height = attributes.height;
        return readPixels(m_display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height));
    }
    // An area of a drawable as 0xRRGGBB words read over the connection, row by row; empty when
    // it cannot be read.
    static std::vector<uint32_t> readPixels(Display* display, unsigned long drawable, int x, int y,
                                            unsigned int width, unsigned int height) {
        std::vector<uint32_t> pixels;
        XImage* image = XGetImage(display, drawable, x, y, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) return pixels;
        for (int row = 0; row < image->height; row++)
            for (int column = 0; column < image->width; column++)
                pixels.push_back(static_cast<uint32_t>(XGetPixel(image, column, row)) & 0xFFFFFF);
        XDestroyImage(image);
        return pixels;
    }

    // Writes pixels of capture() as an RGB PNG; false when the file cannot be written.
    static bool writePng(const std::filesystem::path& path, const std::vector<uint32_t>& pixels, int width,
                         int height) {
        std::filesystem::create_directories(path.parent_path());
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr) return false;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
        if (info == nullptr || setjmp(png_jmpbuf(png))) {
            png_destroy_write_struct(&png, &info);
            std::fclose(file);
            return false;
        }
        png_init_io(png, file);
        png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<size_t>(width) * 3);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                uint32_t p = pixels[static_cast<size_t>(y) * width + x];
                row[x * 3] = static_cast<png_byte>(p >> 16);
                row[x * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[x * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return true;
    }

  private:
    // A limit for what takes a moment unless something is wrong.
    static constexpr int kLimit = 60;

    // True once the descriptor can be read (or has ended); false when the time came first.
    static bool ReadableBefore(int fd, std::chrono::steady_clock::time_point until) {
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd ready{fd, POLLIN, 0};
            int readiness = poll(&ready, 1, static_cast<int>(left.count()));
            if (readiness > 0) return true;
            if (readiness == 0 || errno != EINTR) return false;
        }
    }
    bool fail(const char* why) {
        m_error = why;
        return false;
    }
    // Runs the command line under sh in a process group of its own (so that what it starts
    // goes with it); its standard error is dropped.
    pid_t launch(const std::string& command, posix_spawn_file_actions_t* actions) const {
        std::string line = "DISPLAY=" + m_name + " LC_ALL=C.UTF-8 " + command + " 2>/dev/null";
        char shell[] = "sh", flag[] = "-c";
        char* argv[] = {shell, flag, line.data(), nullptr};
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sh", actions, &attributes, argv, environ) != 0) pid = 0;
        posix_spawnattr_destroy(&attributes);
        if (pid > 0) {
            std::lock_guard lock(s_mutex);
            s_spawned.push_back(pid);
        }
        return pid;
    }
    // A process reaped is forgotten: its number may be another's soon.
    static void forget(pid_t pid) {
        std::lock_guard lock(s_mutex);
        std::erase(s_spawned, pid);
    }
    // Sends the signal (0: none) to the process and its group, then waits `seconds` at most for
    // it to end; true when it has ended and been reaped. SIGTERM is sent again every quarter
    // second: the X server looks at the flag its handler sets just before it sleeps in its poll,
    // and a signal that comes between the two leaves it asleep until its next timer (minutes).
    static bool end(pid_t pid, int signal, int seconds) {
        auto now = std::chrono::steady_clock::now();
        auto until = now + std::chrono::seconds(seconds);
        auto again = now;
        for (;;) {
            if (signal != 0 && std::chrono::steady_clock::now() >= again) {
                kill(-pid, signal);
                kill(pid, signal);
                again = std::chrono::steady_clock::now() + std::chrono::milliseconds(250);
            }
            int status = 0;
            pid_t ended = waitpid(pid, &status, signal == SIGKILL ? 0 : WNOHANG);
            if (ended == pid || (ended < 0 && errno == ECHILD)) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            poll(nullptr, 0, 10);
        }
    }

    pid_t m_pid = 0;
    std::string m_name;
    std::string m_screen = "1280x1024x24";
    std::string m_error;
    Display* m_display = nullptr;
    // The commands started and not yet reaped.
    static inline std::mutex s_mutex;
    static inline std::vector<pid_t> s_spawned;
};
