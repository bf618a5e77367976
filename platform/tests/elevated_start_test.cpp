// The elevated start against a stand-in authorisation tool (a shell script in pkexec's place):
// the tool's own exit codes are a refusal or a failure, any other exit is the worker's, which is
// handed over with its output even when it ended before the engine looked; and the tool is given
// the engine's own executable with the worker's words and nothing of the caller's environment.
#include "platform/windows/process_table.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string OwnPath() {
    char buffer[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return std::string(buffer, length > 0 ? size_t(length) : 0);
}

// Everything the descriptor gives until its end.
std::string ReadAll(int descriptor) {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(descriptor, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    return text;
}

class ElevatedStartTest : public IsolatedMachine {
  protected:
    void TearDown() override {
        XoElevatedSetAuthorisationTool(nullptr);
        IsolatedMachine::TearDown();
    }

    // Puts a tool with the script's body in pkexec's place.
    void useTool(const std::string& body) {
        m_tool = (root() / "tool").string();
        std::ofstream(m_tool) << "#!/bin/sh\n" << body << "\n";
        chmod(m_tool.c_str(), 0755);
        XoElevatedSetAuthorisationTool(m_tool.c_str());
    }

    std::vector<std::string> worker() const {
        return {OwnPath(), "doinstall",           "-path",           "/opt/x y",
                "-record", "/opt/x y/.setup.txt", "-enable-allusers"};
    }

    std::string m_tool;
};

TEST_F(ElevatedStartTest, TheToolsOwnExitsAreARefusalOrAFailure) {
    struct Case {
        const char* body;
        bool refused;
    };
    for (const Case& c : {Case{"exit 126", true}, Case{"exit 127", false}, Case{"kill -9 $$", false}}) {
        useTool(c.body);
        int input = -1, output = -1;
        int32_t pid = 0;
        bool refused = !c.refused;
        EXPECT_FALSE(XoElevatedStart(worker(), input, output, pid, refused)) << c.body;
        EXPECT_EQ(refused, c.refused) << c.body;
        EXPECT_EQ(input, -1) << c.body;
    }
}

TEST_F(ElevatedStartTest, AWorkerThatEndedBeforeTheEngineLookedIsHandedOver) {
    // The tool stands for the worker having run: it writes a protocol line and ends at once.
    useTool("printf 'phase\\tUninstall\\n'\nexit 1");
    int input = -1, output = -1;
    int32_t pid = 0;
    bool refused = true;
    ASSERT_TRUE(XoElevatedStart(worker(), input, output, pid, refused));
    EXPECT_FALSE(refused);
    EXPECT_EQ(ReadAll(output), "phase\tUninstall\n");
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid) << "the ended worker is left to be reaped";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    close(input);
    close(output);
}

TEST_F(ElevatedStartTest, ARunningWorkerIsHandedOverOnceTheToolHasBecomeIt) {
    // The tool becomes a long-running program named as the engine (as pkexec becomes the worker).
    useTool("exec python3 -c 'import os, sys; os.execv(\"/bin/sleep\", [sys.argv[1], \"30\"])' \"$1\"");
    int input = -1, output = -1;
    int32_t pid = 0;
    bool refused = true;
    ASSERT_TRUE(XoElevatedStart(worker(), input, output, pid, refused));
    EXPECT_FALSE(refused);
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the worker still runs";
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    close(input);
    close(output);
}

TEST_F(ElevatedStartTest, TheToolGetsTheEnginesWorkerWordsAndACleanEnvironment) {
    setenv("TARVISH_CALLER_SECRET", "not for the worker", 1);
    useTool("for word in \"$@\"; do echo \"[$word]\"; done\nenv | sort\nexit 0");
    int input = -1, output = -1;
    int32_t pid = 0;
    bool refused = false;
    ASSERT_TRUE(XoElevatedStart(worker(), input, output, pid, refused));
    std::string text = ReadAll(output);
    unsetenv("TARVISH_CALLER_SECRET");
    std::string words = "[";
    words += OwnPath();
    words += "]\n[doinstall]\n[-path]\n[/opt/x y]\n[-record]\n[/opt/x y/.setup.txt]\n[-enable-allusers]\n";
    EXPECT_EQ(text.substr(0, words.size()), words);
    EXPECT_EQ(text.find("TARVISH_CALLER_SECRET"), std::string::npos) << text;
    EXPECT_EQ(text.find("HOME="), std::string::npos) << text;
    EXPECT_NE(text.find("PATH=/usr/sbin:/usr/bin:/sbin:/bin\n"), std::string::npos) << text;
    waitpid(pid, nullptr, 0);
    close(input);
    close(output);
}

} // namespace
