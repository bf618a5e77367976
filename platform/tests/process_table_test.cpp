// The process table's contracts: command lines split into argument vectors by their quoting
// rules, the worker's command line as the only one elevation accepts, a process with unread
// output staying listed after it ends, and kill, close and reaping.
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

XoAutoRef<XoName> Name(const char* text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text, uint32_t(std::strlen(text)), name.out()));
    return name;
}

std::string OwnPath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? size_t(length) : 0);
}

TEST(CommandLine, SplitsByItsQuotingRules) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"cat", {"cat"}},
        {"  a\tb  c ", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},
        {"\"\"", {""}},
        {"say \"he said \"\"hi\"\"\"", {"say", "he said \"hi\""}},
        // Backslashes are ordinary unless they come before a quote.
        {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
        {"a\\\"b", {"a\"b"}},
        {"\"a\\\\\" b", {"a\\", "b"}},
        {"\"a\\\\\\\"b\"", {"a\\\"b"}},
        // Nothing a shell would do: separators, variables and globs are plain characters.
        {"echo $HOME; rm *", {"echo", "$HOME;", "rm", "*"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoCommandLineSplit(c.line), c.words) << c.line;
}

TEST(Elevation, AcceptsOnlyTheWorkerCommandLine) {
    std::string own = OwnPath();
    ASSERT_FALSE(own.empty());
    struct Case {
        std::vector<std::string> words;
        bool valid;
    };
    const Case cases[] = {
        {{own, "doinstall", "-path", "/opt/x y", "-record", "/opt/x y/.setup.txt"}, true},
        {{own, "douninstall", "-path", "/opt/x", "-record", "/opt/x/.setup.txt", "-enable-desktopshortcut",
          "-disable-startmenu", "-allusers", "true"},
         true},
        {{own, "doinstall"}, true},
        {{own}, false},
        {{"/bin/sh", "doinstall"}, false},
        {{own, "install"}, false},
        {{own, "-e", "doinstall"}, false},
        {{own, "doinstall", "-path"}, false},
        {{own, "doinstall", "-path", "-record"}, false},
        {{own, "doinstall", "path", "x"}, false},
        {{own, "doinstall", "-Path", "x"}, false},
        {{own, "doinstall", "-path", "a\nb"}, false},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const std::string& word : c.words)
            shown += word + " ";
        EXPECT_EQ(XoElevatedArgumentsAreValid(c.words), c.valid) << shown;
    }
}

class ProcessTableTest : public IsolatedMachine {
  protected:
    void TearDown() override {
        XoProcessKillAll();
        XoIOCleanProcesses();
        IsolatedMachine::TearDown();
    }
};

TEST_F(ProcessTableTest, AnEndedProcessStaysListedUntilItsOutputIsRead) {
    XoAutoRef<XoName> name = Name("printf done");
    ASSERT_TRUE(XoProcessStart(name.get(), nullptr, kXoOpenModeRead, false));
    int32_t index = XoIOFindProcess(XoNameGetString(name.get()));
    ASSERT_GE(index, 0);
    uint32_t pid = XoProcessTable()[size_t(index)].pid;
    EXPECT_NE(pid, 0u);
    // Long after the program has ended, its unread output keeps it listed with its id.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    index = XoIOFindProcess(XoNameGetString(name.get()));
    ASSERT_GE(index, 0);
    EXPECT_EQ(XoProcessTable()[size_t(index)].pid, pid);
    char buffer[16] = {};
    uint32_t count = 0;
    XoIOHandleReadAvailable(buffer, sizeof buffer, XoProcessTable()[size_t(index)].read_handle, count);
    EXPECT_EQ(std::string(buffer, count), "done");
    // Read out, it ends and is reaped.
    XoIOCleanProcesses();
    EXPECT_LT(XoIOFindProcess(XoNameGetString(name.get())), 0);
}

TEST_F(ProcessTableTest, ModesDecideThePipes) {
    struct Case {
        uint32_t mode;
        bool read, write;
    };
    const Case cases[] = {
        {kXoOpenModeNeither, false, false}, {kXoOpenModeRead, true, false},  {kXoOpenModeWrite, false, true},
        {kXoOpenModeAppend, false, true},   {kXoOpenModeUpdate, true, true},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoName> name = Name("sleep 5");
        ASSERT_TRUE(XoProcessStart(name.get(), nullptr, c.mode, false));
        const XoProcessEntry& entry = XoProcessTable().back();
        EXPECT_EQ(entry.read_handle != nullptr, c.read) << c.mode;
        EXPECT_EQ(entry.write_handle != nullptr, c.write) << c.mode;
        XoProcessKill(entry.pid, 9);
        XoProcessClose(uint32_t(XoProcessTable().size() - 1));
    }
    // Killed and closed, every entry is reaped once its process is gone.
    // A loaded machine may take a while to let the killed shells go: the bound only stops a hang.
    for (int turn = 0; turn < 3000 && !XoProcessTable().empty(); turn++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        XoIOCleanProcesses();
    }
    EXPECT_TRUE(XoProcessTable().empty());
}

TEST_F(ProcessTableTest, AProgramThatCannotStartLeavesNoEntry) {
    XoAutoRef<XoName> name = Name("/nonexistent/program --flag");
    EXPECT_FALSE(XoProcessStart(name.get(), nullptr, kXoOpenModeUpdate, false));
    EXPECT_FALSE(XoProcessStart(Name("   ").get(), nullptr, kXoOpenModeRead, false));
    EXPECT_TRUE(XoProcessTable().empty());
    // Killing an id the table does not hold does nothing.
    XoProcessKill(uint32_t(getpid()), 9);
}

TEST_F(ProcessTableTest, TheShellKeepsEveryChunkInOrderAndTheExitCode) {
    XoAutoRef<XoString> command;
    ASSERT_TRUE(XoStringCreateWithCString("seq 1 20000; exit 7", command.out()));
    XoAutoRef<XoData> output;
    int32_t code = 0;
    ASSERT_TRUE(XoProcessShell(command.get(), output.out(), code));
    EXPECT_EQ(code, 7);
    std::string expected;
    for (int i = 1; i <= 20000; i++)
        expected += std::to_string(i) + "\n";
    ASSERT_GT(expected.size(), 16384u * 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(output.get())),
                          XoDataGetLength(output.get())),
              expected);
    EXPECT_TRUE(XoProcessTable().empty());
}

} // namespace
