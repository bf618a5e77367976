// Controls in windows under an X server of the test's own: clicking a scrollbar's arrows and
// dragging its thumb with xdotool send the scrollbar messages, a control's tool tip opens after
// the tooltip delay as an override-redirect window of the tooltip type under the pointer, and
// the pointer tool resizes a selected control by its handle and moves it by its body.
#include "controls/scrollbar.h"
#include "controls/tooltip.h"
#include "exec/interface_settings.h"
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/selected_list.h"
#include "objects/tests/object_test_support.h"
#include "objects/undo_list.h"
#include "platform/x11/x11_screen_internal.h"
#include "rendering/engine_fonts.h"
#include "rendering/engine_region.h"
#include "rendering/redraw.h"
#include "runtime/display.h"
#include "runtime/event_queue.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_window.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

std::string RectText(const XoRectangle& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + "," + std::to_string(r.width) + "," +
           std::to_string(r.height);
}

std::string MessageLogger(const std::string& message) {
    return "on " + message + " pValue\n  global gLog\n  put \"" + message +
           " \" & pValue & \";\" after gLog\nend " + message + "\n";
}

class X11ControlsTest : public X11GuiFixture {
  protected:
    // The tip's and the value labels' fonts go with the suite.
    static void TearDownTestSuite() { XoFontFinalize(); }
    void SetUp() override {
        X11GuiFixture::SetUp();
        saved_delay = Xotooltipdelay;
    }
    void TearDown() override {
        Xotooltipdelay = saved_delay;
        Xocurrenttool = kXoToolBrowse;
        Xogrid = true;
        if (Xoselected != nullptr) Xoselected->clear(false);
        if (Xoundolist != nullptr) Xoundolist->clear();
        if (screen != nullptr) XoTooltipFree();
        X11GuiFixture::TearDown();
    }

    // A stack window whose card runs `make` (a handler that creates its controls) and logs the
    // scrollbar messages.
    XoStack* open(XoRectangle rect, const std::string& make) {
        XoStack* stack = makeStack("Controls", rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        std::string script = "on makeControls\n" + make + "end makeControls\n";
        for (const char* message :
             {"scrollbarLineInc", "scrollbarLineDec", "scrollbarPageInc", "scrollbarPageDec", "scrollbarDrag",
              "mouseUp", "moveControl", "resizeControl"})
            script += MessageLogger(message);
        XoCard* card = stack->getCurrentCard();
        card->setScriptValue(MakeNativeString(script).get());
        EXPECT_TRUE(card->parseScript(false, true)) << ParseErrors();
        card->sendMessage(XoNAME("makeControls"), nullptr, true, false, false);
        settle();
        return stack;
    }
    std::string window(XoStack* stack) const { return std::to_string(screen->getNativeWindow(stack)); }
    static bool Logged(const std::string& part) { return Log().find(part) != std::string::npos; }

    uint16_t saved_delay = 0;
};

// A vertical bar 20 by 140 at (200, 10) over the range 0..100 with a thumb of 10: its arrows are
// the 16-pixel squares inside its border, the thumb starts below the up arrow.
const char* const kBar = "  create scrollbar \"V\"\n  set the rect of it to \"200,10,220,150\"\n"
                         "  set the endValue of it to 100\n  set the thumbSize of it to 10\n";

TEST_F(X11ControlsTest, ClickingTheArrowsStepsTheValue) {
    XoStack* stack = open({60, 60, 240, 160}, kBar);
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 210 140 click 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_EQ(Log().find("scrollbarLineInc 1;"), 0u) << Log();
    EXPECT_FALSE(Logged("scrollbarLineDec")) << Log();
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 210 20 click 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_EQ(Log().find("scrollbarLineDec 0;"), 0u) << Log();
    // A click in the track below the thumb pages down by the page step less a line (10 - 0.625).
    ClearLog();
    server.run("xdotool mousemove --window " + window(stack) + " 210 100 click 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_EQ(Log().find("scrollbarPageInc 9;"), 0u) << Log();
}

TEST_F(X11ControlsTest, DraggingTheThumbSendsScrollbarDrag) {
    XoStack* stack = open({60, 60, 240, 160}, kBar);
    ClearLog();
    std::string target = " --window " + window(stack);
    server.run("xdotool mousemove" + target + " 210 32 mousedown 1 sleep 0.1 mousemove" + target +
               " 210 50 sleep 0.1 mousemove" + target + " 210 80 sleep 0.1 mouseup 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_TRUE(Logged("scrollbarDrag ")) << Log();
    EXPECT_FALSE(Logged("scrollbarPage")) << Log();
    XoObjectReference* layer = stack->getCurrentCard()->getLayers();
    ASSERT_NE(layer, nullptr);
    auto* bar = dynamic_cast<XoScrollbar*>(layer->getControl());
    ASSERT_NE(bar, nullptr);
    // 48 pixels down a track of 105 for a range of 100.
    EXPECT_GT(bar->getThumbPos(), 40);
    EXPECT_LT(bar->getThumbPos(), 50);
}

TEST_F(X11ControlsTest, AToolTipOpensAfterItsDelayBesideThePointer) {
    Xotooltipdelay = 300;
    XoStack* stack =
        open({60, 60, 240, 160}, std::string(kBar) + "  set the toolTip of it to \"Scroll the list\"\n");
    server.run("xdotool windowfocus --sync " + window(stack));
    settle();
    if (Xofocusedstack.get() != stack) Xofocusedstack.assign(stack);
    auto start = std::chrono::steady_clock::now();
    server.run("xdotool mousemove --window " + window(stack) + " 210 90");
    ASSERT_TRUE(pumpUntil([] { return XoTooltipFind() != nullptr && XoTooltipFind()->isShowing(); }));
    auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(waited.count(), 300) << "not before the delay";
    XoTooltip* tip = XoTooltipFind();
    ASSERT_NE(tip->getWindow(), nullptr);
    std::string id = std::to_string(screen->getNativeWindow(tip));
    EXPECT_NE(server.run("xprop -id " + id + " _NET_WM_WINDOW_TYPE").find("_NET_WM_WINDOW_TYPE_TOOLTIP"),
              std::string::npos);
    std::string info = server.run("xwininfo -id " + id);
    EXPECT_NE(info.find("Override Redirect State: yes"), std::string::npos) << info;
    EXPECT_NE(info.find("Map State: IsViewable"), std::string::npos) << info;
    // Under the pointer's 16-pixel square: the stack's window at (60, 60), the pointer at (210, 90).
    EXPECT_NE(info.find("Absolute upper-left X:  270"), std::string::npos) << info;
    EXPECT_NE(info.find("Absolute upper-left Y:  166"), std::string::npos) << info;
    // The window shows the tip's colour (its text and border are the card's drawing, which
    // TooltipTest checks pixel by pixel).
    screen->paintStackWindow(tip, nullptr);
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(tip), width, height);
    ASSERT_EQ(width, tip->getRect().width);
    ASSERT_EQ(height, tip->getRect().height);
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_controls_tooltip.png", pixels, width, height));
    EXPECT_EQ(pixels[size_t(width) + 1], 0xFFFFCFu) << "the tooltip colour";
    // A key hides it.
    tip->hideTip();
    settle();
    EXPECT_FALSE(tip->isShowing());
}

TEST_F(X11ControlsTest, ThePointerToolResizesByAHandleAndMovesByTheBody) {
    XoStack* stack = open({60, 60, 240, 160}, "  set the grid to false\n  create graphic \"Box\"\n"
                                              "  set the rect of it to \"20,20,80,60\"\n"
                                              "  set the filled of it to true\n"
                                              "  set the backColor of it to \"0,0,255\"\n"
                                              "  choose pointer tool\n  select graphic \"Box\"\n");
    XoObjectReference* layer = stack->getCurrentCard()->getLayers();
    ASSERT_NE(layer, nullptr);
    XoObject* box = layer->getControl();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->hasState(kXoObjectStateSelected));
    std::string target = " --window " + window(stack);
    // The bottom-right handle two pixels inside the corner, dragged 30 right and 20 down: the
    // corner keeps its two pixels from the pointer.
    ClearLog();
    server.run("xdotool mousemove" + target + " 78 58 mousedown 1 sleep 0.1 mousemove" + target +
               " 93 68 sleep 0.1 mousemove" + target + " 108 78 sleep 0.1 mouseup 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_TRUE(Logged("resizeControl")) << Log();
    EXPECT_EQ(RectText(box->getRect()), "20,20,90,60");
    // A press inside, away from the handles, drags the whole control.
    ClearLog();
    server.run("xdotool mousemove" + target + " 40 40 mousedown 1 sleep 0.1 mousemove" + target +
               " 55 50 sleep 0.1 mousemove" + target + " 70 60 sleep 0.1 mouseup 1");
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_TRUE(Logged("moveControl")) << Log();
    EXPECT_FALSE(Logged("resizeControl")) << Log();
    EXPECT_EQ(RectText(box->getRect()), "50,40,90,60");
    // The window shows it where it went.
    screen->paintStackWindow(stack, nullptr);
    settle();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), width, height);
    ASSERT_EQ(width, 240);
    std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
    EXPECT_TRUE(XvfbSession::writePng(artifacts / "x11_controls_pointer_tool.png", pixels, width, height));
    EXPECT_EQ(pixels[size_t(70) * width + 100] & 0xFFFFFFu, 0x0000FFu) << "inside the moved graphic";
    EXPECT_NE(pixels[size_t(30) * width + 30] & 0xFFFFFFu, 0x0000FFu) << "where it was";
    // Undo puts it back where the drag began.
    ASSERT_TRUE(Xoundolist->undo());
    EXPECT_EQ(RectText(box->getRect()), "20,20,90,60");
}

} // namespace
