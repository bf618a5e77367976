// The status icon on a session bus of the test's own (dbus-run-session) with the test's own
// StatusNotifierWatcher (status_watcher.py): the icon registers, the watcher reads its
// properties (its picture from the image, the tooltip cut to 127 UTF-16 units) and its menu
// (depth by tabs, disabled items, separators, tags), and its activations and menu picks reach
// the default stack's card as "statusIconClick", "statusIconMenuOpening" and
// "statusIconMenuPick" with the item's path; a disabled item's click and an unknown item are
// refused. Without a bus, or with a bus but no watcher, the icon is "not supported"; an icon
// of no image removes it from the bus.
#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <signal.h>
#include <sys/wait.h>

namespace {

// Both tests share one working folder with the Python watcher process. The watcher leaves its bus
// address in "address" and its findings in "report", and ends when "stop" appears. The process id
// in `bus` and the environment variable DBUS_SESSION_BUS_ADDRESS are the other shared state, so a
// test calls `startBus` before it sets an icon that should register.
class X11StatusIconTest : public X11GuiFixture {
  protected:
    void SetUp() override {
        if (system("command -v dbus-run-session >/dev/null 2>&1") != 0 ||
            system("/usr/bin/python3 -c 'import dbus, dbus.mainloop.glib, dbus.service, gi' 2>/dev/null") !=
                0)
            GTEST_SKIP() << "no dbus-run-session or python3-dbus";
        const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        if (address != nullptr) saved_address = address;
        // Cleared before the base fixture starts, so that a test has no session bus until it calls
        // `startBus`.
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        X11GuiFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that method, so it has to be
        // checked here before the stack is made.
        if (IsSkipped() || HasFatalFailure()) return;
        const char* temporary = std::getenv("TMPDIR");
        std::string pattern =
            std::string(temporary != nullptr ? temporary : "/tmp") + "/tarvish-status-XXXXXX";
        // mkdtemp writes the chosen name over the six X's in place, which is why `pattern` is a
        // mutable string.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        stack = makeStack("Tray", XoRectangle{60, 60, 200, 100});
        ASSERT_TRUE(stack->openRect(XoRectangle{60, 60, 200, 100}, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        // Each handler appends its message and parameter to gLog, giving "statusIconClick 1;" for
        // a parameter of 1.
        std::string script;
        for (const char* message :
             {"statusIconClick", "statusIconDoubleClick", "statusIconMenuOpening", "statusIconMenuPick"})
            script += std::string("on ") + message + " p\n  global gLog\n  put \"" + message +
                      " \" & p & \";\" after gLog\nend " + message + "\n";
        setScript(stack->getCurrentCard(), script);
        // A picture of two pixels: red, then blue.
        run(stack->getCurrentCard(),
            "create image \"Icon\"\nset the rect of it to \"0,0,2,1\"\n"
            "set the imageData of it to numToByte(0) & numToByte(255) & numToByte(0) & "
            "numToByte(0) & numToByte(0) & numToByte(0) & numToByte(0) & numToByte(255)\n");
        ClearLog();
    }
    // The icon goes while its bus and stack still exist, and the folder goes last because
    // `stopBus` writes into it. `stack` is null when SetUp ended early.
    void TearDown() override {
        if (stack != nullptr) run(stack->getCurrentCard(), "set the statusIcon to 0");
        stopBus();
        if (!saved_address.empty())
            setenv("DBUS_SESSION_BUS_ADDRESS", saved_address.c_str(), 1);
        else
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
        X11GuiFixture::TearDown();
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }

    // A bus of its own with the watcher (or only the bus), its address in the environment.
    void startBus(bool watcher) {
        // With exec the shell is replaced, so `bus` is the id of dbus-run-session itself and the
        // SIGTERM in `stopBus` goes to it.
        bus =
            server.spawn("exec dbus-run-session -- /usr/bin/python3 " + std::string(TARVISH_STATUS_WATCHER) +
                         " " + folder.string() + (watcher ? "" : " no-watcher"));
        ASSERT_GT(bus, 0);
        ASSERT_TRUE(pumpUntil([&] { return std::filesystem::exists(folder / "address"); }, 20));
        // The engine and the gdbus command in the test find the bus through this variable.
        setenv("DBUS_SESSION_BUS_ADDRESS", read("address").c_str(), 1);
    }
    void stopBus() {
        if (bus <= 0) return;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the wait of up to 5 seconds (100 times 50 ms).
        std::ofstream(folder / "stop") << "stop\n";
        for (int i = 0; i < 100 && !XvfbSession::finished(bus); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!XvfbSession::finished(bus)) {
            kill(bus, SIGTERM);
            int status = 0;
            waitpid(bus, &status, 0);
        }
        // Zero makes a second call do nothing. Removing "address" keeps a later `startBus` from
        // taking the old bus for the new one.
        bus = 0;
        std::filesystem::remove(folder / "stop");
        std::filesystem::remove(folder / "address");
    }
    // A file that does not exist yet reads as an empty string, so "report" can be polled before
    // the watcher has written it.
    std::string read(const char* name) const {
        std::ifstream in(folder / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The result is read in the same script, straight after the statements. It replaces whatever
    // they logged, and the log is empty again afterwards.
    std::string result(const std::string& statements) {
        ClearLog();
        run(stack->getCurrentCard(), statements + "\nglobal gLog\nput the result into gLog\n");
        std::string value = Log();
        ClearLog();
        return value;
    }

    std::filesystem::path folder;
    std::string saved_address;
    pid_t bus = 0;
    XoStack* stack = nullptr;
};

TEST_F(X11StatusIconTest, TheWatcherSeesTheIconAndItsMenuAndTheClicksReachTheCard) {
    startBus(true);
    std::string tooltip(200, 'w');
    run(stack->getCurrentCard(),
        "set the statusIconTooltip to \"" + tooltip +
            "\"\n"
            "set the statusIconMenu to \"Open|open\" & return & \"(Off\" & return & \"-\" & return & "
            "\"More\" & return & tab & \"Deep|deep_tag\" & return & tab & \"((Paren\" & return & \"Quit\"");
    EXPECT_EQ(result("set the statusIcon to the id of image \"Icon\""), "")
        << "an icon shown leaves no result";
    // Waiting has to keep the engine's events running, since this process answers the watcher's
    // calls.
    ASSERT_TRUE(pumpUntil([&] { return read("report").find("done") != std::string::npos; }, 30))
        << read("report");
    std::string report = read("report");
    EXPECT_NE(report.find("by its owner True"), std::string::npos) << report;
    EXPECT_NE(report.find("Id tarvish\nCategory ApplicationStatus\nStatus Active\n"), std::string::npos)
        << report;
    // The line break straight after the last w makes the length exact: 128 of them would not
    // match.
    EXPECT_NE(report.find("ToolTip " + std::string(127, 'w') + "\n"), std::string::npos)
        << "the tooltip keeps its first 127 code units";
    EXPECT_NE(report.find("Menu /MenuBar"), std::string::npos) << report;
    // Four bytes a pixel, alpha first: ffff0000 is opaque red and ff0000ff opaque blue, though the
    // first byte of each pixel in imageData was 0.
    EXPECT_NE(report.find("IconPixmap 2x1 ffff0000ff0000ff"), std::string::npos) << report;
    EXPECT_NE(report.find("Version 3"), std::string::npos) << report;
    // Ids count the items in menu order across the depths, so "Deep" is 5 and "Quit" 7. One
    // leading parenthesis disables an item and two do not; the labels keep them. Tags such as
    // "open" do not show.
    EXPECT_NE(report.find("layout 0 children-display=submenu\n"
                          "layout   1 label=Open\n"
                          "layout   2 enabled=False label=(Off\n"
                          "layout   3 type=separator\n"
                          "layout   4 children-display=submenu label=More\n"
                          "layout     5 label=Deep\n"
                          "layout     6 label=((Paren\n"
                          "layout   7 label=Quit\n"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("no such item: org.freedesktop.DBus.Error.InvalidArgs"), std::string::npos)
        << report;
    // The pick is the last message expected; settling afterwards gives a surplus one time to show
    // up in the log.
    ASSERT_TRUE(pumpUntil([&] { return Logged("statusIconMenuPick"); }));
    settle();
    // The opening carries no parameter, hence the space before its semicolon. The pick's path
    // joins the levels with a bar, using "More" by its label, as it has no tag, and "Deep" by its
    // tag.
    EXPECT_EQ(Log(),
              "statusIconClick 1;statusIconClick 3;statusIconMenuOpening ;statusIconMenuPick More|deep_tag;")
        << "the disabled item's click is not told, the menu's opening once";
    // Without an image the item leaves the bus.
    auto names = [&] {
        return server.run(
            "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
            "--method org.freedesktop.DBus.ListNames");
    };
    // The name must be seen here first, or its absence after the removal would prove nothing.
    EXPECT_NE(names().find("org.kde.StatusNotifierItem-"), std::string::npos) << names();
    run(stack->getCurrentCard(), "set the statusIcon to 0");
    EXPECT_EQ(names().find("org.kde.StatusNotifierItem-"), std::string::npos) << names();
}

TEST_F(X11StatusIconTest, WithoutABusOrAWatcherTheIconIsNotSupported) {
    EXPECT_EQ(result("set the statusIcon to the id of image \"Icon\""), "not supported") << "no bus";
    // Back to no icon, so that the next attempt starts afresh with the bus running.
    run(stack->getCurrentCard(), "set the statusIcon to 0");
    startBus(false);
    EXPECT_EQ(result("set the statusIcon to the id of image \"Icon\""), "not supported")
        << "a bus, no watcher";
    run(stack->getCurrentCard(), "set the statusIcon to 0");
    // There is still no watcher here, yet the result is empty: taking the icon away does not need
    // one.
    EXPECT_EQ(result("set the statusIcon to 12345"), "") << "an image id of no image removes the icon";
}

} // namespace
