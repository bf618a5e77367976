// The engine's own dialogs as a person uses them, under an X server of the test's own: a script
// asks with answer folder, answer file or ask file, the dialog's window comes up over the
// script's stack, a second thread of the test looks at it (a screenshot kept as a test artefact)
// and types into it with xdotool, and the script gets `it` and the result.
#include "exec/engine_do.h"
#include "exec/interface_settings.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "platform/x11/x11_screen.h"
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/xvfb_session.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The system layer starts after the foundation and stops before it, as in the engine.
class SystemLayerEnvironment : public testing::Environment {
  public:
    void SetUp() override { ASSERT_TRUE(XoSInitialize()); }
    void TearDown() override { XoSFinalize(); }
};
testing::Environment* const kSystemLayer = testing::AddGlobalTestEnvironment(new SystemLayerEnvironment);

class EngineDialogsTest : public ObjectTreeFixture {
  protected:
    static void TearDownTestSuite() { XoFontFinalize(); }
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
        ObjectTreeFixture::SetUp();
        std::string pattern = (fs::temp_directory_path() / "tarvish-dialogs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        const char* home = std::getenv("HOME");
        saved_home = home != nullptr ? home : "";
        setenv("HOME", (root / "home").c_str(), 1);
        for (const char* folder : {"home/Documents/Reports", "home/Documents/Letters", "home/Music",
                                   "home/Pictures", "home/.hidden", "Programs/Tools"})
            fs::create_directories(root / folder);
        for (const char* file :
             {"home/Documents/plan.txt", "home/Documents/notes.text", "home/Documents/budget.csv",
              "home/Documents/photo.png", "home/Documents/.secret.txt"})
            std::ofstream(root / file) << "content\n";
        if (!server.start()) GTEST_SKIP() << "no X server for the GUI tests: " << server.error();
        XoAutoRef<XoString> name;
        ASSERT_TRUE(XoStringCreateWithCString(server.name().c_str(), name.out()));
        screen = XoX11ScreenOpen(name.get(), true);
        ASSERT_NE(screen, nullptr);
        saved_screen = Xoscreen;
        Xoscreen = screen;
        XoEventQueueInitialize();
        // An engine with a screen has a user interface: its waits watch the X connection.
        saved_no_ui = Xonoui;
        Xonoui = false;
        Xomodifierstate = 0;
        Xobuttonstate = 0;
        main = open();
    }
    void TearDown() override {
        if (driver.joinable()) driver.join();
        Xoquit = false;
        XoEventQueueFinalize();
        // What the windows dirtied and no paint took.
        if (XoStack* dialog = Xodispatcher->findStackByName(XoNAME("tvFileDialog")))
            if (XoRegion region = XoRedrawTakeStackRegion(dialog); region != nullptr) XoRegionDestroy(region);
        for (XoStack* stack : stacks) {
            if (XoRegion region = XoRedrawTakeStackRegion(stack); region != nullptr) XoRegionDestroy(region);
            delete stack;
        }
        stacks.clear();
        for (XoObjectHandle* handle :
             {&Xomousestack, &Xodefaultstack, &Xoclickstack, &Xofocusedstack, &Xostaticdefaultstack})
            handle->clear();
        Xonoui = saved_no_ui;
        if (screen != nullptr) {
            Xoscreen = saved_screen;
            delete screen;
        }
        server.stop();
        ObjectTreeFixture::TearDown();
        setenv("HOME", saved_home.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The script's stack: a window whose card asks with the statement given to "ask".
    XoStack* open() {
        auto* stack = new XoStack();
        stack->setNameFromCString("Setup");
        EXPECT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(stack);
        stacks.push_back(stack);
        XoRectangle rect{200, 150, 640, 480};
        stack->setRect(rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // Runs the statement in a handler of the card and answers "it|the result".
    std::string ask(const std::string& statement) {
        std::string script = "on runDialog\n  " + statement +
                             "\n  global gLog\n  put it & \"|\" & the result into gLog\nend runDialog\n";
        XoCard* card = main->getCurrentCard();
        card->setScriptValue(MakeNativeString(script).get());
        EXPECT_TRUE(card->parseScript(false, true)) << ParseErrors();
        ClearLog();
        card->sendMessage(XoNAME("runDialog"), nullptr);
        if (driver.joinable()) driver.join();
        return Log();
    }
    // While the handler waits in the dialog: the dialog's window found by its title, a
    // screenshot of it once it shows its background, then the steps.
    void drive(const std::string& title, const std::string& shot,
               std::function<void(const std::string& window)> steps) {
        driver = std::thread([this, title, shot, steps] {
            std::string id =
                server.run("timeout 20 xdotool search --sync --onlyvisible --name '^" + title + "$'");
            while (!id.empty() && (id.back() == '\n' || id.back() == ' '))
                id.pop_back();
            if (id.find('\n') != std::string::npos) id = id.substr(id.rfind('\n') + 1);
            found = id;
            if (id.empty()) {
                // No dialog to drive: end the wait it would hold the handler in.
                Xoquit = true;
                return;
            }
            screenshot(std::stoul(id), shot);
            server.run("xdotool windowfocus --sync " + id);
            steps(id);
        });
    }
    // Waits for the window to be painted (its corner in the dialog's background colour), then
    // keeps its picture.
    void screenshot(unsigned long window, const std::string& name) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels;
        for (int i = 0; i < 100; i++) {
            pixels = server.capture(window, width, height);
            if (!pixels.empty() && pixels[size_t(width) * 4 + 4] == kBackground) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (pixels.empty()) return;
        shots[name] = pixels;
        shot_width = width;
        shot_height = height;
        XvfbSession::writePng(fs::path(TARVISH_GUI_ARTIFACTS) / (name + ".png"), pixels, width, height);
    }
    void keys(const std::string& window, const std::string& words) {
        server.run("xdotool key --window " + window + " --delay 30 " + words);
    }
    void type(const std::string& window, const std::string& text) {
        server.run("xdotool type --window " + window + " --delay 20 '" + text + "'");
    }
    void settle() {
        XSync(server.display(), False);
        for (int i = 0; i < 5; i++)
            screen->waitFor(0.02, true, false);
    }

    static constexpr uint32_t kBackground = 0xF3F3F3;
    fs::path root;
    std::string saved_home;
    XvfbSession server;
    XoDisplay* screen = nullptr;
    XoDisplay* saved_screen = nullptr;
    std::vector<XoStack*> stacks;
    XoStack* main = nullptr;
    bool saved_no_ui = true;
    std::thread driver;
    std::string found;
    std::map<std::string, std::vector<uint32_t>> shots;
    int shot_width = 0, shot_height = 0;
};

TEST_F(EngineDialogsTest, AnswerFolderTakesATypedPathAndReturn) {
    std::string target = (root / "Programs/Tools").string();
    drive("Choose a Folder", "engine_dialogs_folder", [&](const std::string& window) {
        keys(window, "ctrl+a");
        type(window, target);
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer folder \"Choose where to install:\" with \"" + (root / "home").string() + "\""),
              target + "|");
    EXPECT_FALSE(found.empty()) << "the dialog's window did not show";
    ASSERT_FALSE(shots["engine_dialogs_folder"].empty());
    EXPECT_EQ(shot_width, 560);
    EXPECT_EQ(shot_height, 420);
}

TEST_F(EngineDialogsTest, AnswerFolderCancelledByEscape) {
    drive("Choose a Folder", "engine_dialogs_folder_cancel",
          [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("answer folder \"Choose where to install:\""), "|Cancel");
    EXPECT_FALSE(found.empty());
}

TEST_F(EngineDialogsTest, AnswerFolderByTheListAndItsKeys) {
    // Down selects the first folder of the home folder (Documents), Right opens it, Down
    // selects its first folder (Letters), and Return chooses the selection.
    drive("Pick", "engine_dialogs_folder_list", [&](const std::string& window) {
        keys(window, "shift+Tab Down Right Down");
        keys(window, "Tab Return");
    });
    EXPECT_EQ(ask("answer folder \"Where?\" with \"" + (root / "home").string() + "\" titled \"Pick\""),
              (root / "home/Documents/Letters").string() + "|");
}

} // namespace
