// The single-instance hand-over between two processes: a second start hands its command line
// to the running instance once, which sends "relaunch" with its words to the home stack; another
// user's connection is refused by both ends; an instance that never answers is given up after
// the time-out; a socket nobody listens on is removed; the command line's words travel whole.
#include "foundation/tests/test_child.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/single_instance.h"
#include "runtime/notify_queue.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(SingleInstanceCommandLine, WordsTravelWhole) {
    struct Case {
        std::vector<std::string> words;
        std::string line;
    };
    const Case cases[] = {
        {{}, ""},
        {{"one"}, "one"},
        {{"two words", "x"}, "\"two words\" x"},
        {{"", "tab\there"}, "\"\" \"tab\there\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XoSingleInstanceCommandLine(c.words), c.line);
        EXPECT_EQ(XoSingleInstanceSplitCommandLine(c.line), c.words) << c.line;
    }
    // The reading turns backslashes into slashes and stops an unclosed quote at the end.
    EXPECT_EQ(XoSingleInstanceSplitCommandLine("  C:\\dir\\x   \"open"),
              (std::vector<std::string>{"C:/dir/x", "open"}));
}

// The second start of the tests below, in a process of its own: it hands TARVISH_HANDOVER_LINE
// over to the instance of the stack named in TARVISH_HANDOVER_STACK or, given
// TARVISH_HANDOVER_SOCKET, to the socket at that path as the user "nobody". It ends with
// kXoTestChildPassed when the instance took the command line, one more when not, two more when
// it could not become that user.
TEST(SingleInstanceSecondStart, DISABLED_HandsOver) {
    const std::string line = XoTestChildValue("TARVISH_HANDOVER_LINE");
    const std::string socket = XoTestChildValue("TARVISH_HANDOVER_SOCKET");
    bool taken = false;
    if (!socket.empty()) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(kXoTestChildPassed + 2);
        taken = XoSingleInstanceHandOverTo(socket, line);
    } else {
        taken = XoSingleInstanceHandOver(MakeNativeString(XoTestChildValue("TARVISH_HANDOVER_STACK")).get(),
                                         line);
    }
    _exit(taken ? kXoTestChildPassed : kXoTestChildPassed + 1);
}

class SingleInstanceTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        ASSERT_TRUE(XoNotifyInitialize());
        const char* saved = std::getenv("XDG_RUNTIME_DIR");
        had_runtime = saved != nullptr;
        if (had_runtime) saved_runtime = saved;
        std::string pattern = (std::filesystem::temp_directory_path() / "runtime-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        stack = new XoStack();
        stack->setNameFromCString("Setup");
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        stack->setScriptValue(MakeNativeString("on relaunch\n  global gLog\n"
                                               "  put paramCount() & \":\" after gLog\n"
                                               "  repeat with i = 1 to paramCount()\n"
                                               "    put param(i) & \"|\" after gLog\n"
                                               "  end repeat\n"
                                               "  return \"background\"\nend relaunch\n")
                                  .get());
        ASSERT_TRUE(stack->parseScript(false, true)) << ParseErrors();
        Xodispatcher->appendStack(stack);
        name = XoNameGetString(stack->getName());
    }
    void TearDown() override {
        XoSingleInstanceStop();
        delete stack;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        if (had_runtime)
            setenv("XDG_RUNTIME_DIR", saved_runtime.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        ObjectTreeFixture::TearDown();
    }

    // Runs a second start (the child test below) in another process while this one's main loop
    // dispatches: it hands `line` over to the instance of the stack `stack_name`, or with a
    // `socket` to the socket at that path as another user. Its exit status: 0 when the instance
    // took the command line, 1 when not, -1 when it did not end well.
    int secondStart(const std::string& stack_name, const std::string& line, const std::string& socket = "") {
        pid_t pid = XoTestStartChild("SingleInstanceSecondStart.DISABLED_HandsOver",
                                     {"TARVISH_HANDOVER_STACK=" + stack_name, "TARVISH_HANDOVER_LINE=" + line,
                                      "TARVISH_HANDOVER_SOCKET=" + socket});
        int status = XoTestWaitChild(pid, 30, [] { XoNotifyDispatch(true); });
        return status >= kXoTestChildPassed && status <= kXoTestChildPassed + 2 ? status - kXoTestChildPassed
                                                                                : -1;
    }

    XoStack* stack = nullptr;
    XoStringRef name = nullptr;
    std::string folder;
    std::string saved_runtime;
    bool had_runtime = false;
};

TEST_F(SingleInstanceTest, ASecondStartHandsItsArgumentsOverOnce) {
    // The first start finds nobody and becomes the instance, on a socket only it can use.
    EXPECT_FALSE(XoSingleInstanceRelaunch(name, "first"));
    std::string path = XoSingleInstanceSocketPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.rfind(folder + "/tarvish-", 0), 0u);
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 077, 0u);
    uint32_t received = XoSingleInstanceReceivedCount();

    // The second start hands its command line over and would end.
    EXPECT_EQ(secondStart("Setup", "one \"two words\" C:\\dir\\x"), 0);
    EXPECT_EQ(Log(), "3:one|two words|C:/dir/x|");
    EXPECT_EQ(XoSingleInstanceReceivedCount(), received + 1);

    // Another stack's start finds no instance of its own.
    EXPECT_EQ(secondStart("Other", "x"), 1);
    EXPECT_EQ(XoSingleInstanceReceivedCount(), received + 1);

    // Stopping removes the socket; a later start becomes the instance again.
    XoSingleInstanceStop();
    EXPECT_NE(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(secondStart("Setup", "x"), 1);
}

TEST_F(SingleInstanceTest, ARuntimeFolderTooDeepForASocketAddressIsPassedOver) {
    // A runtime folder whose socket paths would not fit an address (108 bytes with the NUL):
    // the sockets go to the private folder under the temporary folder, and the hand-over works.
    // 50 bytes is the longest folder whose sockets fit.
    for (size_t length : {size_t(50), size_t(51), size_t(120)}) {
        if (length <= folder.size() + 1) continue;
        std::string deep = folder + "/" + std::string(length - folder.size() - 1, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0) << deep;
        setenv("XDG_RUNTIME_DIR", deep.c_str(), 1);
        ClearLog();
        EXPECT_FALSE(XoSingleInstanceRelaunch(name, "first"));
        std::string path = XoSingleInstanceSocketPath();
        ASSERT_FALSE(path.empty()) << length;
        EXPECT_LT(path.size(), sizeof(sockaddr_un{}.sun_path));
        const std::string fallback =
            std::string(std::getenv("TMPDIR")) + "/tarvish-" + std::to_string(geteuid());
        EXPECT_EQ(path.rfind((length <= 50 ? deep : fallback) + "/tarvish-", 0), 0u) << path;
        EXPECT_EQ(secondStart("Setup", "again"), 0) << length;
        EXPECT_EQ(Log(), "1:again|");
        XoSingleInstanceStop();
    }
}

TEST_F(SingleInstanceTest, AnInstanceThatDoesNotHandleItIsSkipped) {
    stack->setScriptValue(kXoEmptyString);
    ASSERT_TRUE(stack->parseScript(false, true));
    EXPECT_FALSE(XoSingleInstanceRelaunch(name, ""));
    // Nothing handled "relaunch": the answer is a refusal and the new start runs on its own.
    EXPECT_EQ(secondStart("Setup", "x"), 1);
    EXPECT_EQ(Log(), "");
}

TEST_F(SingleInstanceTest, AnotherUsersStartIsRefusedByBothEnds) {
    if (geteuid() != 0) GTEST_SKIP() << "dropping to another user needs root";
    EXPECT_FALSE(XoSingleInstanceRelaunch(name, ""));
    std::string path = XoSingleInstanceSocketPath();
    // Opened up so that the other user's connection reaches the instance at all.
    ASSERT_EQ(chmod(folder.c_str(), 0711), 0);
    ASSERT_EQ(chmod(path.c_str(), 0666), 0);
    uint32_t refused = XoSingleInstanceRefusedPeerCount();
    // The intruder's start is not taken.
    EXPECT_EQ(secondStart("", "intruder", path), 1);
    // The instance saw the connection and dropped it without reading.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (XoSingleInstanceRefusedPeerCount() == refused && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(XoSingleInstanceRefusedPeerCount(), refused + 1);
    XoNotifyDispatch(true);
    EXPECT_EQ(Log(), "");
}

TEST_F(SingleInstanceTest, SilentAndStaleSocketsAreGivenUp) {
    EXPECT_FALSE(XoSingleInstanceRelaunch(name, ""));
    std::string own = XoSingleInstanceSocketPath();
    std::string prefix = own.substr(0, own.rfind('-') + 1);
    auto listen_at = [](const std::string& path, bool keep) {
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(listen(fd, 4), 0);
        if (!keep) close(fd);
        return fd;
    };
    // An instance that takes the connection and never answers: given up after the time-out,
    // not after days.
    std::string silent = prefix + "1.sock";
    int fd = listen_at(silent, true);
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(XoSingleInstanceHandOverTo(silent, "x"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    close(fd);
    // A socket whose owner has gone is removed by the next start.
    std::string stale = prefix + "2.sock";
    listen_at(stale, false);
    EXPECT_FALSE(XoSingleInstanceHandOverTo(stale, "x"));
    EXPECT_FALSE(std::filesystem::exists(stale));
    unlink(silent.c_str());
}

} // namespace
