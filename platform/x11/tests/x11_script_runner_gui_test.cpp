// The script runner and the screen: with a display named ($DISPLAY, or -display without it)
// tvrun opens that screen, and with -ui it keeps the headless display.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// (After the test framework: the X headers' macros would change its names.)
#include "platform/x11/tests/xvfb_session.h"

namespace {

TEST(X11ScriptRunnerTest, TheRunnerOpensTheScreenItIsGivenUnlessToldNotTo) {
    XvfbSession server;
    server.setScreen("1280x1024x24");
    if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
    const char* folder = std::getenv("TMPDIR");
    std::string script = std::string(folder != nullptr ? folder : "/tmp") + "/screen_facts.tvs";
    FILE* file = std::fopen(script.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("on startup\n  put the screenRect && the screenDepth && the screenName\nend startup\n", file);
    std::fclose(file);
    const std::string runner = TARVISH_TVRUN;
    EXPECT_EQ(server.run(runner + " " + script), "0,0,1280,1024 24 " + server.name() + "\n");
    EXPECT_EQ(server.run("env -u DISPLAY " + runner + " -display " + server.name() + " " + script),
              "0,0,1280,1024 24 " + server.name() + "\n");
    EXPECT_EQ(server.run(runner + " -ui " + script), "0,0,0,0 32 \n");
    EXPECT_EQ(server.run("env -u DISPLAY " + runner + " " + script), "0,0,0,0 32 \n");
    std::remove(script.c_str());
}

} // namespace
