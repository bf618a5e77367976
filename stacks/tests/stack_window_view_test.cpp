// The stack's view: the window a stack gets through its scale factor and each full-screen mode
// on a 1280 x 1024 screen, the transform from stack to window coordinates, the part of the stack
// the window shows, and points of the window taken back to the stack.
#include "stacks/stack_window.h"

#include "stacks/tests/rect_test_support.h"

#include <gtest/gtest.h>

namespace {

using Rect = TestRect;
// Turns a library rectangle into the TestRect that the expected values are written in, so
// EXPECT_EQ can compare the two.
constexpr auto Of = TestRectOf;

TEST(StackView, EachModePlacesTheStack) {
    struct Case {
        const char* what;
        XoRectangle requested;
        float factor;
        bool fullscreen;
        uint32_t mode;
        Rect stack, window, content;
        float sx, sy, tx, ty;
    };
    // The content column is in stack coordinates, the window column in screen coordinates.
    // Letterbox takes the smaller ratio of 1280/320 = 4 and 1024/320 = 3.2; the picture is then
    // 1024 wide and the spare 256 is halved into a shift of 128. Show all has the same transform
    // but counts the side strips as content, 128/3.2 = 40 units each, hence -40 and 400. No border
    // takes the larger ratio 4, so the height of 1280 overshoots by 256: shift -128, with 32 rows
    // hidden at the top and bottom. No scale centres the stack: (1280-320)/2 = 480 and
    // (1024-200)/2 = 412.
    const Case cases[] = {
        {"a window",
         {100, 80, 300, 200},
         1,
         false,
         1,
         {100, 80, 300, 200},
         {100, 80, 300, 200},
         {0, 0, 300, 200},
         1,
         1,
         0,
         0},
        {"scale factor 2",
         {10, 20, 100, 50},
         2,
         false,
         1,
         {10, 20, 100, 50},
         {20, 40, 200, 100},
         {0, 0, 100, 50},
         2,
         2,
         0,
         0},
        {"full screen takes the screen",
         {100, 80, 300, 200},
         1,
         true,
         1,
         {0, 0, 1280, 1024},
         {0, 0, 1280, 1024},
         {0, 0, 1280, 1024},
         1,
         1,
         0,
         0},
        {"exact fit, 4 times",
         {0, 0, 320, 256},
         1,
         true,
         2,
         {0, 0, 320, 256},
         {0, 0, 1280, 1024},
         {0, 0, 320, 256},
         4,
         4,
         0,
         0},
        {"exact fit, unequal",
         {0, 0, 320, 512},
         1,
         true,
         2,
         {0, 0, 320, 512},
         {0, 0, 1280, 1024},
         {0, 0, 320, 512},
         4,
         2,
         0,
         0},
        {"letterbox",
         {0, 0, 320, 320},
         1,
         true,
         3,
         {0, 0, 320, 320},
         {0, 0, 1280, 1024},
         {0, 0, 320, 320},
         3.2f,
         3.2f,
         128,
         0},
        {"show all",
         {0, 0, 320, 320},
         1,
         true,
         6,
         {0, 0, 320, 320},
         {0, 0, 1280, 1024},
         {-40, 0, 400, 320},
         3.2f,
         3.2f,
         128,
         0},
        {"no border",
         {0, 0, 320, 320},
         1,
         true,
         4,
         {0, 0, 320, 320},
         {0, 0, 1280, 1024},
         {0, 32, 320, 256},
         4,
         4,
         0,
         -128},
        {"no scale",
         {0, 0, 320, 200},
         1,
         true,
         5,
         {480, 412, 320, 200},
         {0, 0, 1280, 1024},
         {0, 0, 320, 200},
         1,
         1,
         480,
         412},
    };
    for (const Case& c : cases) {
        // A fresh request for each row, so no setting carries over from the row before.
        XoStackViewRequest request;
        request.requested = c.requested;
        request.scale_factor = c.factor;
        request.fullscreen = c.fullscreen;
        request.fullscreen_mode = c.mode;
        // The windowed rows get the screen too, yet their window follows from the request and the
        // factor alone: 10,20 at factor 2 opens at 20,40.
        request.screen = {0, 0, 1280, 1024};
        XoStackView view;
        XoStackViewCompute(request, view);
        EXPECT_EQ(Of(view.stack), c.stack) << c.what;
        EXPECT_EQ(Of(view.window), c.window) << c.what;
        EXPECT_EQ(Of(view.content), c.content) << c.what;
        // Compared with a tolerance, since a ratio such as 3.2 has no exact float value.
        EXPECT_FLOAT_EQ(view.scale_x, c.sx) << c.what;
        EXPECT_FLOAT_EQ(view.scale_y, c.sy) << c.what;
        EXPECT_FLOAT_EQ(view.translate_x, c.tx) << c.what;
        EXPECT_FLOAT_EQ(view.translate_y, c.ty) << c.what;
    }
}

TEST(StackView, AResizableStackIsCutToItsMaximumSize) {
    XoStackViewRequest request;
    request.requested = {0, 0, 900, 700};
    request.resizable = true;
    // Width and height are cut separately, 900 to 640 and 700 to 480, so the proportions are not
    // kept.
    request.max_width = 640;
    request.max_height = 480;
    XoStackView view;
    XoStackViewCompute(request, view);
    EXPECT_EQ(Of(view.window), (Rect{0, 0, 640, 480}));
    // Without resizable the limits do not apply here.
    request.resizable = false;
    // The view is reused, so this call has to replace the window left by the first one.
    XoStackViewCompute(request, view);
    EXPECT_EQ(Of(view.window), (Rect{0, 0, 900, 700}));
}

TEST(StackView, WindowPointsGoBackToTheStack) {
    XoStackViewRequest request;
    request.requested = {0, 0, 320, 320};
    request.fullscreen = true;
    request.fullscreen_mode = 3;
    request.screen = {0, 0, 1280, 1024};
    XoStackView view;
    XoStackViewCompute(request, view);
    // The shift comes off before the division: (640-128)/3.2 = 160 across and 512/3.2 = 160 down.
    // By the same steps x 10 gives about -37, outside the stack.
    XoPoint centre = XoStackViewWindowToStack(view, 640, 512);
    EXPECT_EQ(centre.x, 160);
    EXPECT_EQ(centre.y, 160);
    // Left of the letterbox's picture lies left of the stack.
    EXPECT_LT(XoStackViewWindowToStack(view, 10, 512).x, 0);
    // The opposite direction multiplies first and then shifts: 0*3.2+128 = 128, and the width is
    // 320*3.2 = 1024.
    XoGRectangle area = XoStackViewStackToWindow(view, {0, 0, 320, 320});
    EXPECT_FLOAT_EQ(area.x, 128);
    EXPECT_FLOAT_EQ(area.width, 1024);
    // Far-off points clamp instead of wrapping.
    request.fullscreen_mode = 2;
    request.requested = {0, 0, 1, 1};
    // The point conversions take only the view, so a changed request has no effect on them until
    // it is computed again.
    XoStackViewCompute(request, view);
    // A 1 x 1 stack stretched to the screen has scales 1280 and 1024, so 1e9 maps to 781250 and
    // -1e9 to about -976563, both beyond the signed 16-bit range whose ends are expected here.
    EXPECT_EQ(XoStackViewWindowToStack(view, 1e9f, -1e9f).x, 32767);
    EXPECT_EQ(XoStackViewWindowToStack(view, 1e9f, -1e9f).y, -32768);
}

} // namespace
