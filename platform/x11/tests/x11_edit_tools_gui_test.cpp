// The edit tools driven through a window with xdotool: the pointer tool's rubber band fills the
// selection list (so the selected objects, delete and group see what it took) and the browse
// tool empties it; a graphic's edit modes let the mouse drag a polygon's vertices and a
// gradient's handles.
#include "foundation/text/string.h"
#include "foundation/values/name.h"
#include "objects/input_state.h"
#include "objects/selected_list.h"
#include "objects/tests/object_test_support.h"
#include "objects/undo_list.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include "platform/x11/tests/x11_gui_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

class X11EditToolsTest : public X11GuiFixture {
  protected:
    void TearDown() override {
        Xocurrenttool = kXoToolBrowse;
        Xogrid = true;
        if (Xoselected != nullptr) Xoselected->clear(false);
        if (Xoundolist != nullptr) Xoundolist->clear();
        X11GuiFixture::TearDown();
    }

    // A stack window whose card runs `make` (a handler that creates its controls) and logs its
    // "mouseUp" and the selection messages.
    XoStack* open(XoRectangle rect, const std::string& make) {
        XoStack* stack = makeStack("Tools", rect);
        EXPECT_TRUE(stack->openRect(rect, 1, nullptr, 0, 0));
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        std::string script = "on makeControls\n" + make + "end makeControls\n";
        for (const char* message : {"mouseUp", "objectSelectionEnded"})
            script += std::string("on ") + message + "\n  global gLog\n  put \"" + message +
                      ";\" after gLog\nend " + message + "\n";
        card = stack->getCurrentCard();
        card->setScriptValue(MakeNativeString(script).get());
        EXPECT_TRUE(card->parseScript(false, true)) << ParseErrors();
        card->sendMessage(XoNAME("makeControls"), nullptr, true, false, false);
        settle();
        return stack;
    }
    // A press at one point of the window, moves through the others, and the release at the last.
    void dragThrough(XoStack* stack, const std::vector<std::pair<int, int>>& points) {
        std::string target = " --window " + window(stack);
        std::string command = "xdotool mousemove" + target + " " + std::to_string(points.front().first) +
                              " " + std::to_string(points.front().second) + " mousedown 1";
        for (size_t i = 1; i < points.size(); i++)
            command += " sleep 0.1 mousemove" + target + " " + std::to_string(points[i].first) + " " +
                       std::to_string(points[i].second);
        command += " sleep 0.1 mouseup 1";
        server.run(command);
    }
    // What the statements put after gLog, the log emptied first.
    std::string ask(const std::string& statements) {
        ClearLog();
        run(card, "global gLog\n" + statements);
        std::string answer = Log();
        ClearLog();
        return answer;
    }
    // The window's pixels, kept under the name among the screenshots.
    std::vector<uint32_t> shot(XoStack* stack, const char* name, int& r_width) {
        screen->paintStackWindow(stack, nullptr);
        settle();
        int height = 0;
        std::vector<uint32_t> pixels = server.capture(screen->getNativeWindow(stack), r_width, height);
        std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
        EXPECT_TRUE(XvfbSession::writePng(artifacts / name, pixels, r_width, height));
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& pixels, int width, int x, int y) {
        return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFFu;
    }

    XoCard* card = nullptr;
};

// Three filled boxes; the band from the card's corner takes the first two.
const char* const kBoxes = "  set the grid to false\n"
                           "  repeat for each item tName in \"A,B,C\"\n"
                           "    create graphic tName\n"
                           "    set the style of it to \"rectangle\"\n"
                           "    set the filled of it to true\n"
                           "    set the backColor of it to \"200,40,40\"\n"
                           "  end repeat\n"
                           "  set the rect of graphic \"A\" to \"30,30,70,60\"\n"
                           "  set the rect of graphic \"B\" to \"90,30,130,60\"\n"
                           "  set the rect of graphic \"C\" to \"170,100,210,130\"\n"
                           "  choose pointer tool\n";

const char* const kSelectedNames = "repeat for each line tObject in the selectedObjects\n"
                                   "  put the short name of tObject & \",\" after gLog\n"
                                   "end repeat\n";

TEST_F(X11EditToolsTest, TheRubberBandFillsTheSelectedObjects) {
    XoStack* stack = open({60, 60, 240, 160}, kBoxes);
    ClearLog();
    dragThrough(stack, {{10, 10}, {60, 40}, {100, 50}, {140, 70}});
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_TRUE(Logged("objectSelectionEnded")) << Log();
    EXPECT_EQ(ask(kSelectedNames), "A,B,");
    // The window shows the handles of the two taken and none on the third.
    int width = 0;
    std::vector<uint32_t> pixels = shot(stack, "x11_edit_tools_rubber_band.png", width);
    ASSERT_EQ(width, 240);
    uint32_t box = 0xC82828u;
    EXPECT_EQ(At(pixels, width, 50, 45), box) << "inside A";
    EXPECT_NE(At(pixels, width, 30, 30), box) << "a handle on A's corner";
    EXPECT_NE(At(pixels, width, 130, 60), box) << "a handle on B's corner";
    EXPECT_EQ(At(pixels, width, 171, 101), box) << "no handle on C";
    // Grouping and deleting act on what the band took.
    EXPECT_EQ(ask("group\nput the number of graphics of it & \",\" & the number of groups after gLog"),
              "2,1");
    EXPECT_EQ(ask("delete\nput the number of graphics & \",\" & the number of groups after gLog"), "1,0");
    // The browse tool ends the selection; its handles go from the window.
    ClearLog();
    dragThrough(stack, {{160, 90}, {200, 120}, {220, 140}});
    ASSERT_TRUE(pumpUntil([] { return Logged("mouseUp"); })) << Log();
    EXPECT_EQ(ask(kSelectedNames), "C,");
    run(card, "choose browse tool");
    EXPECT_EQ(ask(kSelectedNames), "");
    XoObject* c = card->getLayers()->getControl();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->hasState(kXoObjectStateSelected));
    pixels = shot(stack, "x11_edit_tools_browse_after_band.png", width);
    EXPECT_EQ(At(pixels, width, 171, 101), box) << "no handle on C any more";
}

// A closed triangle in the polygon mode and a box whose fill gradient runs from (150, 30) to
// (220, 30), its via point at (150, 130), in the fill-gradient mode.
const char* const kEditedShapes =
    "  create graphic \"P\"\n"
    "  set the style of it to \"polygon\"\n"
    "  set the lineSize of it to 2\n"
    "  set the points of it to \"40,40\" & cr & \"120,40\" & cr & \"80,100\" & cr & \"40,40\"\n"
    "  set the editMode of it to \"polygon\"\n"
    "  create graphic \"G\"\n"
    "  set the style of it to \"rectangle\"\n"
    "  set the filled of it to true\n"
    "  set the rect of it to \"140,20,230,140\"\n"
    "  set the fillGradient[\"ramp\"] of it to \"0,255,0,0\" & cr & \"1,0,0,255\"\n"
    "  set the fillGradient[\"from\"] of it to \"150,30\"\n"
    "  set the fillGradient[\"to\"] of it to \"220,30\"\n"
    "  set the fillGradient[\"via\"] of it to \"150,130\"\n"
    "  set the editMode of it to \"fillgradient\"\n";

TEST_F(X11EditToolsTest, TheMouseDragsPolygonVerticesAndGradientHandles) {
    XoStack* stack = open({60, 60, 240, 160}, kEditedShapes);
    ASSERT_EQ(ask("put the editMode of graphic \"P\" & \",\" & the editMode of graphic \"G\" after gLog"),
              "polygon,fillgradient");
    // The second vertex, grabbed one pixel off its centre, goes where the pointer takes it.
    dragThrough(stack, {{121, 41}, {130, 55}, {141, 71}});
    ASSERT_TRUE(pumpUntil([&] {
        return ask("put the points of graphic \"P\" after gLog").find("140,70") != std::string::npos;
    })) << ask("put the points of graphic \"P\" after gLog");
    EXPECT_EQ(ask("put the points of graphic \"P\" after gLog"), "40,40\n140,70\n80,100\n40,40");
    // The first vertex of the closed shape drags the closing one with it.
    dragThrough(stack, {{40, 40}, {30, 30}, {20, 25}});
    ASSERT_TRUE(pumpUntil([&] {
        return ask("put line 1 of the points of graphic \"P\" after gLog") == "20,25";
    })) << ask("put the points of graphic \"P\" after gLog");
    EXPECT_EQ(ask("put the points of graphic \"P\" after gLog"), "20,25\n140,70\n80,100\n20,25");
    // The via handle moves alone; the from handle moves the whole gradient.
    dragThrough(stack, {{150, 130}, {170, 125}, {190, 120}});
    const char* points = "put the fillGradient[\"from\"] of graphic \"G\" && the fillGradient[\"to\"] of "
                         "graphic \"G\" && the fillGradient[\"via\"] of graphic \"G\" after gLog";
    ASSERT_TRUE(pumpUntil([&] { return ask(points) == "150,30 220,30 190,120"; })) << ask(points);
    dragThrough(stack, {{150, 30}, {155, 35}, {160, 40}});
    ASSERT_TRUE(pumpUntil([&] { return ask(points) == "160,40 230,40 200,130"; })) << ask(points);
    // The window draws the shape where it went: the moved vertex's edge and the gradient's new
    // start (red at its from point).
    int width = 0;
    std::vector<uint32_t> pixels = shot(stack, "x11_edit_tools_dragged_handles.png", width);
    ASSERT_EQ(width, 240);
    uint32_t red_at_from = At(pixels, width, 165, 45);
    EXPECT_GT(red_at_from >> 16, 0xA0u) << "red near the gradient's start";
    EXPECT_LT(red_at_from & 0xFFu, 0x60u) << "little blue near the gradient's start";
}

} // namespace
