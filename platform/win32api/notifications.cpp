// notify-send started with posix_spawn; a detached thread reaps it, so no caller waits for the
// desktop and no finished child is left behind.
#include "platform/win32api/notifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>
#include <thread>

extern char** environ;

bool XoWin32ShowNotification(const std::string& title, const std::string& message) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == 0 || access("/usr/bin/notify-send", X_OK) != 0) return false;
    const char* arguments[] = {
        "notify-send", "--icon=dialog-information", "--", title.c_str(), message.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, "/usr/bin/notify-send", nullptr, nullptr, const_cast<char**>(arguments),
                    environ) != 0)
        return false;
    try {
        std::thread([child] {
            int status = 0;
            waitpid(child, &status, 0);
        }).detach();
    } catch (const std::system_error&) {
        int status = 0;
        waitpid(child, &status, 0);
    }
    return true;
}
