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
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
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

class EngineDialogsTest : public X11GuiFixture {
  protected:
    static void TearDownTestSuite() { XoFontFinalize(); }
    void SetUp() override {
        setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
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
        X11GuiFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        main = open();
    }
    void TearDown() override {
        if (driver.joinable()) driver.join();
        Xoquit = false;
        // What the dialogs' windows dirtied and no paint took.
        for (const char* name :
             {"tvFileDialog", "tvColorDialog", "tvAnswerDialog", "tvAskDialog", "tvPrintDialog"})
            if (XoStack* dialog = Xodispatcher->findStackByName(XoNAME(name)))
                if (XoRegion region = XoRedrawTakeStackRegion(dialog); region != nullptr)
                    XoRegionDestroy(region);
        X11GuiFixture::TearDown();
        setenv("HOME", saved_home.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // The script's stack: a window whose card asks with the statement given to "ask".
    XoStack* open() {
        XoRectangle rect{200, 150, 640, 480};
        XoStack* stack = makeStack("Setup", rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
        settle();
        return stack;
    }
    // Runs the statement in a handler of the card and answers "it|the result".
    std::string ask(const std::string& statement) {
        std::string script = "on runDialog\n  " + statement +
                             "\n  global gLog\n  put it & \"|\" & the result into gLog\nend runDialog\n"
                             "on mouseUp\n  global gClicks\n  put \"mouseUp;\" after gClicks\nend mouseUp\n";
        XoCard* card = main->getCurrentCard();
        card->setScriptValue(MakeNativeString(script).get());
        EXPECT_TRUE(card->parseScript(false, true)) << ParseErrors();
        ClearLog();
        XoVariableEnsureGlobal(XoNAME("gClicks"))->setValue(kXoEmptyString);
        stuck = false;
        card->sendMessage(XoNAME("runDialog"), nullptr);
        if (driver.joinable()) driver.join();
        EXPECT_FALSE(stuck) << "the dialog stayed open after the steps";
        return Log();
    }
    // While the handler waits in the dialog: the dialog's window found by its title, a
    // screenshot of it once it shows its background, then the steps.
    void drive(const std::string& title, const std::string& shot,
               std::function<void(const std::string& window)> steps) {
        driver = std::thread([this, title, shot, steps] {
            std::string id =
                server.run("timeout 60 xdotool search --sync --onlyvisible --name '^" + title + "$'");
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
            // The steps should have closed the dialog; one that stays is cancelled (and then
            // the wait ended) so that the test fails instead of hanging.
            for (int i = 0; i < 100 && viewable(id); i++)
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            if (!viewable(id)) return;
            stuck = true;
            keys(id, "Escape Escape");
            std::this_thread::sleep_for(std::chrono::seconds(2));
            if (viewable(id)) Xoquit = true;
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
    // A later picture of the window, once what the last keys did has been painted.
    void screenshotLater(const std::string& window, const std::string& name) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        screenshot(std::stoul(window), name);
    }
    bool viewable(const std::string& window) {
        return server.run("xwininfo -id " + window).find("IsViewable") != std::string::npos;
    }
    // The text of a control of one of the engine's dialogs (as it was left when it closed).
    std::string dialogText(const char* stack_name, const char* control) {
        XoStack* dialog = Xodispatcher->findStackByName(XoNAME(stack_name));
        if (dialog == nullptr) return "(no dialog)";
        XoCard* card = dialog->getCurrentCard();
        std::string script = "function dialogText\n  return the text of field \"" + std::string(control) +
                             "\" of stack \"" + stack_name + "\"\nend dialogText\n" +
                             "on readDialog\n  global gLog\n  put dialogText() into gLog\nend readDialog\n";
        XoCard* own = main->getCurrentCard();
        own->setScriptValue(MakeNativeString(script).get());
        EXPECT_TRUE(own->parseScript(false, true)) << ParseErrors();
        (void)card;
        own->sendMessage(XoNAME("readDialog"), nullptr);
        return Log();
    }
    void keys(const std::string& window, const std::string& words) {
        server.run("xdotool key --window " + window + " --delay 30 " + words);
    }
    // A key pressed and released at the window, sent by this test's own connection with the
    // modifiers in the events alone: no key is held on the server's keyboard, as when the engine
    // takes a key after the person has let go of Shift. The server has it when this returns.
    void sendKey(const std::string& window, KeySym keysym, unsigned int modifiers) {
        Display* display = server.display();
        XKeyEvent event{};
        event.display = display;
        event.window = std::stoul(window);
        event.root = DefaultRootWindow(display);
        event.time = CurrentTime;
        event.same_screen = True;
        event.keycode = XKeysymToKeycode(display, keysym);
        event.state = modifiers;
        for (int kind : {KeyPress, KeyRelease}) {
            event.type = kind;
            XSendEvent(display, event.window, False, kind == KeyPress ? KeyPressMask : KeyReleaseMask,
                       reinterpret_cast<XEvent*>(&event));
        }
        XSync(display, False);
    }
    // A click the distances left of and above the window's bottom right corner.
    void clickFromCorner(const std::string& window, int left, int up) {
        std::string geometry = server.run("xdotool getwindowgeometry --shell " + window);
        int width = std::stoi(geometry.substr(geometry.find("WIDTH=") + 6));
        int height = std::stoi(geometry.substr(geometry.find("HEIGHT=") + 7));
        server.run("xdotool mousemove --window " + window + " " + std::to_string(width - left) + " " +
                   std::to_string(height - up) + " click 1");
    }
    void type(const std::string& window, const std::string& text) {
        server.run("xdotool type --window " + window + " --delay 20 '" + text + "'");
    }
    static constexpr uint32_t kBackground = 0xF3F3F3;
    fs::path root;
    std::string saved_home;
    XoStack* main = nullptr;
    std::thread driver;
    bool stuck = false;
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

TEST_F(EngineDialogsTest, AnswerFileWithAFilterListsWhatMatchesAndTakesATypedName) {
    std::string documents = (root / "home/Documents").string();
    drive("Open", "engine_dialogs_open_filter", [&](const std::string& window) {
        type(window, "plan.txt");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer file \"Open a report:\" with \"" + documents +
                  "\" with filter \"Text files,*.txt;*.text\" & cr & \"Spreadsheets,*.csv\""),
              documents + "/plan.txt|");
    // Folders first, then the files of the first filter; hidden names left out.
    EXPECT_EQ(dialogText("tvFileDialog", "List"), "Letters/\nReports/\nnotes.text\nplan.txt");
}

TEST_F(EngineDialogsTest, AnswerFileWithTypesChoosesFromTheListAndTellsTheType) {
    std::string documents = (root / "home/Documents").string();
    // The list (shift+Tab from the path field): Down selects Letters/, three more the file.
    drive("Open", "engine_dialogs_open_types", [&](const std::string& window) {
        keys(window, "shift+Tab Down Down Down");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer file \"Open:\" with \"" + documents +
                  "\" with type \"Spreadsheets|csv\" or type \"Pictures|png,jpg\""),
              documents + "/budget.csv|Spreadsheets");
}

TEST_F(EngineDialogsTest, AnswerFilesSelectsARangeWithShift) {
    std::string documents = (root / "home/Documents").string();
    // Letters/, Reports/, budget.csv, notes.text, photo.png, plan.txt: from budget.csv on, three.
    drive("Open", "engine_dialogs_open_multiple", [&](const std::string& window) {
        keys(window, "shift+Tab Down Down Down shift+Down shift+Down");
        screenshotLater(window, "engine_dialogs_open_multiple_selected");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer files \"Open:\" with \"" + documents + "\""),
              documents + "/budget.csv\n" + documents + "/notes.text\n" + documents + "/photo.png|");
}

TEST_F(EngineDialogsTest, AnswerFilesTakesShiftFromTheKeyItCameWith) {
    std::string documents = (root / "home/Documents").string();
    // Shift is in the two keys' events but no longer held when the dialog reads them.
    drive("Open", "engine_dialogs_open_multiple_late", [&](const std::string& window) {
        keys(window, "shift+Tab Down Down Down");
        sendKey(window, XK_Down, ShiftMask);
        sendKey(window, XK_Down, ShiftMask);
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer files \"Open:\" with \"" + documents + "\""),
              documents + "/budget.csv\n" + documents + "/notes.text\n" + documents + "/photo.png|");
}

TEST_F(EngineDialogsTest, AskFileAsksBeforeItReplacesAnExistingFile) {
    std::string documents = (root / "home/Documents").string();
    bool stayed_open = false, asked_again = false;
    drive("Save As", "engine_dialogs_save", [&](const std::string& window) {
        // The name is filled in: Return asks, Escape goes back to the dialog.
        keys(window, "Return");
        screenshotLater(window, "engine_dialogs_save_replace");
        keys(window, "Escape");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stayed_open = viewable(window);
        // Asked again, Return replaces.
        keys(window, "Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        asked_again = viewable(window);
        keys(window, "Return");
    });
    EXPECT_EQ(ask("ask file \"Save the plan as:\" with \"" + documents + "/plan.txt\""),
              documents + "/plan.txt|");
    EXPECT_TRUE(stayed_open);
    EXPECT_TRUE(asked_again);
    std::ifstream kept(root / "home/Documents/plan.txt");
    std::string content((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "content\n") << "the dialog only names the file";
}

TEST_F(EngineDialogsTest, AskFileTakesANewNameWithoutAskingAndEscapeCancels) {
    std::string documents = (root / "home/Documents").string();
    drive("Save As", "engine_dialogs_save_new", [&](const std::string& window) {
        keys(window, "ctrl+a");
        type(window, "Reports/summary.txt");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("ask file \"Save as:\" with \"" + documents + "/plan.txt\""),
              documents + "/Reports/summary.txt|");
    drive("Save As", "engine_dialogs_save_cancel",
          [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("ask file \"Save as:\""), "|Cancel");
}

TEST_F(EngineDialogsTest, AnswerColorChoosesACustomColour) {
    // The first custom colour's swatch is the 22 x 20 square at (16, 210).
    // OK is clicked: the click that closes the dialog reaches no stack behind it.
    drive("Color", "engine_dialogs_colour", [&](const std::string& window) {
        server.run("xdotool mousemove --window " + window + " 27 220 click 1");
        screenshotLater(window, "engine_dialogs_colour_custom");
        server.run("xdotool mousemove --window " + window + " 440 318 click 1");
    });
    EXPECT_EQ(
        ask("set the colorDialogColors to \"12,34,56\" & cr & \"200,100,50\"\n  answer color with \"red\""),
        "12,34,56|");
    settle();
    XoAutoRef<XoString> clicks;
    XoExecContext context;
    ASSERT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME("gClicks"))->getValue(), clicks.out()));
    EXPECT_EQ(Utf8(clicks.get()), "");
    EXPECT_EQ(dialogText("tvColorDialog", "Hex"), "#0C2238");
}

TEST_F(EngineDialogsTest, AnswerColorTakesATypedValueAndEscapeCancels) {
    drive("Tint", "engine_dialogs_colour_typed", [&](const std::string& window) {
        // The red value has the focus first.
        keys(window, "ctrl+a");
        type(window, "40");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer color with \"0,128,255\" titled \"Tint\""), "40,128,255|");
    drive("Color", "engine_dialogs_colour_cancel",
          [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("answer color"), "|Cancel");
}

// The window's input focus as the server has it.
Window FocusOf(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    return focus;
}

TEST_F(EngineDialogsTest, AnswerShowsThePromptAndItsButtonsAndReturnPressesTheLast) {
    // A window that can be read: the title, the prompt, the sign of the kind and the buttons
    // in their order, the last one the default that Return presses.
    std::string hints;
    drive("Setup", "engine_dialogs_answer", [&](const std::string& window) {
        hints = server.run("xprop -id " + window + " _MOTIF_WM_HINTS _NET_WM_WINDOW_TYPE _NET_WM_STATE");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer warning \"The disk is almost full. Do you want to go on copying the "
                  "files anyway?\" with \"Stop\" or \"Go On\" titled \"Setup\""),
              "Go On|");
    EXPECT_FALSE(found.empty()) << "no answer dialog was shown";
    // A modal window: neither minimise nor maximise, only moving and closing.
    EXPECT_NE(hints.find("_NET_WM_STATE_MODAL"), std::string::npos) << hints;
    EXPECT_NE(hints.find("_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a"), std::string::npos) << hints;
    // Tab reaches the first button, space presses it; Escape cancels.
    drive("Message", "engine_dialogs_answer_plain",
          [&](const std::string& window) { keys(window, "Tab space"); });
    EXPECT_EQ(ask("answer \"Save the changes?\" with \"Don't Save\" and \"Cancel\" and \"Save\""),
              "Don't Save|");
    drive("Message", "engine_dialogs_answer_cancel",
          [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("answer \"Done.\""), "|Cancel");
    // A click on a button answers with it.
    drive("Error", "engine_dialogs_answer_error",
          [&](const std::string& window) { clickFromCorner(window, 60, 34); });
    EXPECT_EQ(ask("answer error \"The file could not be read.\""), "OK|");
}

TEST_F(EngineDialogsTest, AskTakesTheTypedAnswerAndGivesTheFocusBack) {
    // The script's window has a field with the focus: after the dialog the keys reach it again.
    run(main->getCurrentCard(), "create field \"Notes\"\nset the rect of it to \"20,20,400,50\"\n"
                                "focus on field \"Notes\"");
    settle();
    const Window main_window = screen->getNativeWindow(main);
    drive("Question", "engine_dialogs_ask", [&](const std::string& window) {
        // The default answer is selected: typing replaces it.
        type(window, "Zoe Smith");
        screenshotLater(window, "engine_dialogs_ask_typed");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("ask \"What is your name?\" with \"Ann\""), "Zoe Smith|");
    EXPECT_TRUE(pumpUntil([&] { return FocusOf(server.display()) == main_window; }))
        << "the focus is on " << FocusOf(server.display());
    // Typed with no window named: the keys go where the server's focus is.
    pid_t typing = server.spawn("xdotool type --delay 20 hello");
    ASSERT_TRUE(pumpUntil([&] { return XvfbSession::finished(typing); }));
    EXPECT_TRUE(pumpUntil([&] { return dialogText("Setup", "Notes") == "hello"; }, 10))
        << dialogText("Setup", "Notes");
    // Escape cancels; a password shows dots and answers with what was typed.
    drive("Question", "engine_dialogs_ask_cancel",
          [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("ask \"Name?\" with \"Ann\""), "|Cancel");
    drive("Password", "engine_dialogs_ask_password", [&](const std::string& window) {
        type(window, "s3cret");
        screenshotLater(window, "engine_dialogs_ask_password_typed");
        // OK, 20 pixels in from the bottom right corner.
        clickFromCorner(window, 64, 34);
    });
    EXPECT_EQ(ask("ask password \"Your key:\""), "s3cret|");
    EXPECT_EQ(dialogText("tvAskDialog", "Answer"), "••••••");
}

} // namespace

TEST_F(EngineDialogsTest, PrintDialogStoresTheChoicesAndEscapeCancels) {
    // The copies field has the focus with its text selected; Tab goes on to the pages.
    drive("Print", "engine_dialogs_print", [&](const std::string& window) {
        type(window, "3");
        keys(window, "Tab");
        type(window, "4,1-2");
        keys(window, "Return");
    });
    EXPECT_EQ(ask("answer printer"), "|");
    EXPECT_FALSE(found.empty()) << "no print dialog was shown";
    EXPECT_EQ(ask("get the printCopies && the printRanges"), "3 1-2,4|");
    drive("Print", "engine_dialogs_print_cancel", [&](const std::string& window) { keys(window, "Escape"); });
    EXPECT_EQ(ask("answer printer"), "cancel|Cancel");
    // Open printing with the dialog: confirmed, the job opens (and fails here, where no print
    // server runs); cancelled, nothing opens.
    // The copies typed over, then a click on Print.
    drive("Print", "engine_dialogs_print_job", [&](const std::string& window) {
        server.run("xdotool mousemove --window " + window + " 200 58 click 1");
        keys(window, "ctrl+a");
        type(window, "2");
        clickFromCorner(window, 60, 30);
    });
    EXPECT_EQ(ask("open printing with dialog\n  put the printPageNumber into it\n  close printing"),
              "1|printing failed");
    EXPECT_EQ(ask("get the printCopies"), "2|");
    drive("Print", "engine_dialogs_print_job_cancel",
          [&](const std::string& window) { clickFromCorner(window, 156, 30); });
    EXPECT_EQ(ask("open printing with dialog\n  put the printPageNumber into it"), "|Cancel");
    // Page setup: the margins typed, OK.
    drive("Page Setup", "engine_dialogs_page_setup", [&](const std::string& window) {
        server.run("xdotool mousemove --window " + window + " 200 88 click 1");
        keys(window, "ctrl+a");
        type(window, "10,20,30,40");
        clickFromCorner(window, 60, 30);
    });
    EXPECT_EQ(ask("answer page setup"), "|");
    EXPECT_EQ(ask("get the printMargins && the printPaperSize"), "10,20,30,40 612,792|");
}
