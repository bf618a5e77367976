// The script runner and the screen: with a display named ($DISPLAY, or -display without it)
// tvrun opens that screen, and with -ui it keeps the headless display; errors that nothing
// catches go to standard error with the screen too; the screen's pixel scale follows its
// resolution; a script sets the screen's and a stack window's properties to odd values under it
// (odd_window_values.tvs, its output beside it); a stack a script makes passes its place and
// size limits to the window manager (created_stack_hints.tvs); and an animated picture runs in
// the window after import paint and after its stack is opened again (animated_gif_frames.tvs).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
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

// A script file in the test's temporary folder.
std::string WriteScript(const std::string& name, const std::string& text) {
    const char* folder = std::getenv("TMPDIR");
    std::string path = std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
    std::ofstream(path) << text;
    return path;
}

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(X11ScriptRunnerTest, AnErrorNothingCatchesGoesToStandardErrorWithTheScreenToo) {
    XvfbSession server;
    server.setScreen("1280x1024x24");
    if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
    // In the first message, and in a later one that the main loop sends.
    std::string first =
        WriteScript("first_error.tvs", "on startup\n  put 1\n  get the id of image \"None\"\nend startup\n");
    std::string later =
        WriteScript("later_error.tvs", "on startup\n  send \"later\" to me in 10 milliseconds\n"
                                       "end startup\non later\n  get the id of image \"None\"\nend later\n");
    const std::string runner = TARVISH_TVRUN;
    for (const auto& [script, handler] : {std::pair{first, "startup"}, std::pair{later, "later"}}) {
        std::string output = server.run(runner + " " + script + " 2>&1; echo status $?");
        std::string name = script.substr(script.rfind('/') + 1);
        name = name.substr(0, name.find('.'));
        EXPECT_NE(output.find(": Script execution error at line "), std::string::npos) << output;
        EXPECT_NE(output.find("in stack \"" + name + "\"\n"), std::string::npos) << output;
        EXPECT_NE(output.find(std::string(",") + handler + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("status 1\n"), std::string::npos) << output;
        std::remove(script.c_str());
    }
}

TEST(X11ScriptRunnerTest, TheScreensPixelScaleIsItsResolutionOver96) {
    // At 96 dots per inch and at 192 (Xft.dpi): the screen's scale is 1, then 2 (with the screen
    // half as large in logical pixels, and pixel scaling in use), while the engine's own pixel
    // scale stays 1.
    XvfbSession server;
    server.setScreen("1280x1024x24");
    if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
    std::string script =
        WriteScript("pixel_scales.tvs", "on startup\n  put the screenPixelScale && the screenPixelScales"
                                        " && the pixelScale && the systemPixelScale && the screenRect"
                                        " && the usePixelScaling\n"
                                        "end startup\n");
    const std::string runner = TARVISH_TVRUN;
    EXPECT_EQ(server.run(runner + " " + script), "1 1 1 1 0,0,1280,1024 false\n");
    Display* display = server.display();
    const char resources[] = "Xft.dpi:\t192\n";
    XChangeProperty(display, DefaultRootWindow(display), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources), int(std::strlen(resources)));
    XSync(display, False);
    EXPECT_EQ(server.run(runner + " " + script), "2 2 1 1 0,0,640,512 true\n");
    // Without the screen, 1.
    EXPECT_EQ(server.run(runner + " -ui " + script), "1 1 1 1 0,0,0,0 false\n");
    std::remove(script.c_str());
}

// Runs NAME.tvs (beside these tests) under an X server of its own and compares what it prints
// with NAME.out. Standard error comes with the output: a sanitizer's report, or an error, fails
// the comparison. The project's fonts draw the buttons, as in every test that draws text.
void ExpectScriptOutput(const std::string& name) {
    XvfbSession server;
    server.setScreen("1280x1024x24");
    if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
    const std::string base = std::string(TARVISH_X11_TEST_SCRIPTS) + "/" + name;
    std::string output = server.run(std::string("FONTCONFIG_FILE=") + TARVISH_TEST_FONTCONFIG + " " +
                                    TARVISH_TVRUN + " " + base + ".tvs 2>&1; echo status $?");
    EXPECT_EQ(output, ReadFile(base + ".out") + "status 0\n");
}

TEST(X11ScriptRunnerTest, AStackMadeByAScriptTellsTheWindowManagerItsPlaceAndLimits) {
    ExpectScriptOutput("created_stack_hints");
}

TEST(X11ScriptRunnerTest, AnAnimatedPictureRunsAfterImportAndAfterReopeningWhenBuffered) {
    ExpectScriptOutput("animated_gif_frames");
}

TEST(X11ScriptRunnerTest, OddValuesOfTheScreenAndAStacksWindowAreReadBackOrRefused) {
    ExpectScriptOutput("odd_window_values");
}

} // namespace
