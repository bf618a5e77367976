// A detached notify-send: the child forks once more and exits, so nothing is left to reap.
#include "platform/win32api/notifications.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

extern char** environ;

bool XoWin32ShowNotification(const std::string& title, const std::string& message) {
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (bus == nullptr || *bus == 0 || access("/usr/bin/notify-send", X_OK) != 0) return false;
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        pid_t id = 0;
        const char* arguments[] = {
            "notify-send", "--icon=dialog-information", "--", title.c_str(), message.c_str(), nullptr};
        posix_spawn(&id, "/usr/bin/notify-send", nullptr, nullptr, const_cast<char**>(arguments), environ);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return true;
}
