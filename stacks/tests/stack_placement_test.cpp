// Where a stack opening in a window mode goes against the rectangle it opens against: dialogs
// centred, a sheet from its parent's top centre, menus under, above or beside their button, an
// option menu with its item over the button, drawers on each side of their owner cut to its
// length; and a menu kept on the working area.
#include "objects/object_drawing.h"
#include "stacks/stack.h"

#include "stacks/tests/rect_test_support.h"

#include <gtest/gtest.h>

namespace {

using Rect = TestRect;
constexpr auto Of = TestRectOf;

// Origin at zero, so the right and bottom limits in the expected values come straight from 1280
// and 1000.
const XoRectangle kArea{0, 0, 1280, 1000};

TEST(StackPlacement, EachModePlacesTheStackAgainstItsReference) {
    struct Case {
        const char* what;
        uint32_t mode;
        // A zero-sized reference gives a dialog nothing to centre on, so the call reports no move.
        XoRectangle reference;
        bool owner;
        // For mode 13 it picks the side: 0 left, 5 right, 7 top, 8 bottom. For the popup row, 1
        // makes the stack take the reference's size as well as its place.
        uint32_t position;
        // Distance from the menu's top to the item to line up: the button's middle is at 100 + 20
        // / 2 = 110, so an offset of 30 puts the menu's top at 80.
        int16_t offset;
        // The pulldown rows need it to choose a side: 880 + 20 + 300 passes 1000, so the menu goes
        // up to 880 - 300 = 580; one 900 high would not fit above 200 either and stays under.
        const XoRectangle* area;
        // Rows that expect no move start away from the origin, so a stray write to the position
        // would show.
        XoRectangle stack;
        bool moved;
        Rect placed;
    };
    // Drawers keep a gap of 18 pixels at the sides (100 + 400 + 18 = 518) and 25 at top and bottom
    // (100 + 200 + 25 = 325), and one shorter than its owner's side is centred along it. The
    // cascade overlaps its item by 4 pixels: 200 + 100 - 4 = 296.
    const Case cases[] = {
        {"a modal dialog centred",
         5,
         {100, 100, 300, 200},
         false,
         0,
         0,
         nullptr,
         {0, 0, 100, 60},
         true,
         {200, 170, 100, 60}},
        {"a sheet from the top centre",
         6,
         {100, 100, 300, 200},
         true,
         0,
         0,
         nullptr,
         {0, 0, 100, 60},
         true,
         {200, 100, 100, 60}},
        {"a dialog without a reference stays",
         5,
         {0, 0, 0, 0},
         false,
         0,
         0,
         nullptr,
         {7, 8, 100, 60},
         false,
         {7, 8, 100, 60}},
        {"a pulldown under its button",
         7,
         {50, 100, 80, 20},
         false,
         0,
         0,
         &kArea,
         {0, 0, 120, 100},
         true,
         {50, 120, 120, 100}},
        {"a pulldown near the bottom goes above",
         7,
         {50, 880, 80, 20},
         false,
         0,
         0,
         &kArea,
         {0, 0, 120, 300},
         true,
         {50, 580, 120, 300}},
        {"a pulldown with no room above stays under",
         7,
         {50, 200, 80, 20},
         false,
         0,
         0,
         &kArea,
         {0, 0, 120, 900},
         true,
         {50, 220, 120, 900}},
        {"a popup at a rectangle of its own",
         8,
         {10, 20, 30, 40},
         false,
         1,
         0,
         nullptr,
         {0, 0, 100, 100},
         true,
         {10, 20, 30, 40}},
        {"an option menu's item over the button",
         9,
         {50, 100, 120, 20},
         false,
         0,
         30,
         nullptr,
         {0, 0, 120, 100},
         true,
         {50, 80, 120, 100}},
        {"a cascade beside its item",
         10,
         {200, 100, 100, 20},
         false,
         0,
         0,
         nullptr,
         {0, 0, 80, 60},
         true,
         {296, 96, 80, 60}},
        {"a drawer on the right, cut to its owner's height",
         13,
         {100, 100, 400, 200},
         true,
         5,
         0,
         nullptr,
         {0, 0, 150, 300},
         true,
         {518, 100, 150, 200}},
        {"a drawer on the left",
         13,
         {100, 100, 400, 200},
         true,
         0,
         0,
         nullptr,
         {0, 0, 150, 100},
         true,
         {-68, 150, 150, 100}},
        {"a drawer on top, cut to its owner's width",
         13,
         {100, 100, 400, 200},
         true,
         7,
         0,
         nullptr,
         {0, 0, 500, 80},
         true,
         {100, -5, 400, 80}},
        {"a drawer at the bottom",
         13,
         {100, 100, 400, 200},
         true,
         8,
         0,
         nullptr,
         {0, 0, 200, 80},
         true,
         {200, 325, 200, 80}},
        {"a drawer without an owner stays",
         13,
         {100, 100, 400, 200},
         false,
         5,
         0,
         nullptr,
         {3, 4, 150, 80},
         false,
         {3, 4, 150, 80}},
        {"a palette stays",
         4,
         {100, 100, 400, 200},
         false,
         0,
         0,
         nullptr,
         {3, 4, 150, 80},
         false,
         {3, 4, 150, 80}},
    };
    // The look is a global shared with other tests; the checks below are EXPECTs, which do not
    // return early, so the restore at the end is reached.
    uint16_t saved_look = Xolookandfeel;
    Xolookandfeel = kXoLookAndFeelMotif;
    for (const Case& c : cases) {
        // The call rewrites the rectangle in place, so each row works on a copy.
        XoRectangle rect = c.stack;
        EXPECT_EQ(XoStackPlaceForMode(c.mode, c.reference, c.owner, c.position, c.offset, c.area, rect),
                  c.moved)
            << c.what;
        EXPECT_EQ(Of(rect), c.placed) << c.what;
    }
    // Under the Windows 95 look an option menu drops down like a pulldown.
    Xolookandfeel = kXoLookAndFeelWindows95;
    // Same button and offset as the option menu row above, but the offset of 30 is ignored: the
    // top is 100 + 20 = 120 instead of 80.
    XoRectangle option{0, 0, 120, 100};
    XoStackPlaceForMode(9, {50, 100, 120, 20}, false, 0, 30, &kArea, option);
    EXPECT_EQ(Of(option), (Rect{50, 120, 120, 100}));
    Xolookandfeel = saved_look;
}

TEST(StackPlacement, MenusAreKeptOnTheWorkingArea) {
    struct Case {
        const char* what;
        uint32_t mode;
        // Left at zero for the popup rows; the pulldown and cascade rows need it to find the other
        // side.
        XoRectangle button;
        XoRectangle menu;
        Rect fitted;
    };
    // The menu keeps 8 pixels from the area's edges: a full-height popup gets 1000 - 16 = 984, the
    // right limit gives 1280 - 8 - 100 = 1172, and the cut pulldown 1000 - 8 - 120 = 872. The
    // cascade flips to 1150 - 120 + 4 = 1034, with the same 4 pixel overlap.
    const Case cases[] = {
        {"a popup taller than the area fills it", 8, {0, 0, 0, 0}, {100, 50, 100, 1200}, {100, 8, 100, 984}},
        {"a menu above the area comes down", 8, {0, 0, 0, 0}, {100, -40, 100, 100}, {100, 8, 100, 100}},
        {"a menu past the right edge comes in",
         8,
         {0, 0, 0, 0},
         {1250, 100, 100, 100},
         {1172, 100, 100, 100}},
        {"a pulldown overflowing under an upper button is cut below it",
         7,
         {50, 100, 80, 20},
         {50, 120, 100, 900},
         {50, 120, 100, 872}},
        {"a pulldown overflowing under a lower button goes above it",
         7,
         {50, 700, 80, 20},
         {50, 720, 100, 400},
         {50, 300, 100, 400}},
        {"a cascade that must move goes to the other side",
         10,
         {1150, 100, 100, 20},
         {1246, 96, 120, 50},
         {1034, 96, 120, 50}},
        {"a menu that fits is not touched", 7, {50, 100, 80, 20}, {50, 120, 100, 200}, {50, 120, 100, 200}},
    };
    for (const Case& c : cases) {
        XoRectangle rect = c.menu;
        XoStackFitMenu(c.mode, c.button, kArea, rect);
        EXPECT_EQ(Of(rect), c.fitted) << c.what;
    }
}

} // namespace
