// Stack windows shaped by an image under an X server of the test's own: the window's outline and
// input area read back from the server (a click on an opaque pixel reaches the card, one on a
// transparent pixel the window below), the 32-bit window of a shape with partial alpha and its
// weighted pixels, and the shape changed on an open stack, by its image and back to none.
#include "platform/x11/tests/x11_gui_fixture.h"

#include "images/formats/image_bitmap.h"
#include "images/image.h"

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// A rectangle as the server gives it, to compare.
struct Box {
    int x, y, width, height;
    bool operator==(const Box&) const = default;
};
std::string Describe(const std::vector<Box>& boxes) {
    std::string text;
    for (const Box& box : boxes)
        text += std::to_string(box.x) + "," + std::to_string(box.y) + " " + std::to_string(box.width) + "x" +
                std::to_string(box.height) + "; ";
    return text;
}

// A stack whose window is composed with the alpha its rendering leaves.
class ComposedStack final : public XoStack {
  public:
    bool isOpaqueWindow() const override { return false; }
};

class X11WindowShapeTest : public X11GuiFixture {
  protected:
    // A composed stack made as the fixture makes its stacks.
    XoStack* makeComposedStack(const char* name, XoRectangle rect) {
        auto* stack = new ComposedStack();
        stack->setNameFromCString(name);
        EXPECT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(stack);
        stacks.push_back(stack);
        stack->setRect(rect);
        return stack;
    }
    // A top-level stack whose card logs its clicks as "up NAME;", in the colour given.
    XoStack* open(XoStack* stack, XoColor colour) {
        EXPECT_TRUE(stack->getCurrentCard()->setOwnColor(1, colour, nullptr));
        EXPECT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
        std::string name = Utf8(XoNameGetString(stack->getName()));
        setScript(stack->getCurrentCard(), Logger("on", "mouseUp", ("up " + name).c_str()));
        if (Xodefaultstack.get() == nullptr) Xodefaultstack.assign(stack);
        EXPECT_TRUE(viewable(stack));
        return stack;
    }
    // Waits until the stack's window is shown and drawn.
    bool viewable(XoStack* stack) {
        bool shown = pumpUntil(
            [&] {
                XWindowAttributes attributes{};
                return screen->getNativeWindow(stack) != 0 &&
                       XGetWindowAttributes(server.display(), screen->getNativeWindow(stack), &attributes) !=
                           0 &&
                       attributes.map_state == IsViewable;
            },
            30);
        XoRedrawUpdateScreen();
        settle();
        return shown;
    }
    // An invisible image of the stack's card with the picture given (pixel by pixel).
    static XoImage* addShape(XoStack* stack, uint32_t width, uint32_t height,
                             const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
        auto* image = addControl<XoImage>(stack, "Shape", {0, 0, uint16_t(width), uint16_t(height)});
        setPicture(image, width, height, pixel);
        image->setFlag(false, kXoObjectFlagVisible);
        return image;
    }
    static void setPicture(XoImage* image, uint32_t width, uint32_t height,
                           const std::function<uint32_t(uint32_t, uint32_t)>& pixel) {
        XoImageBitmap* bitmap = nullptr;
        ASSERT_TRUE(XoImageBitmapCreate(width, height, bitmap));
        for (uint32_t y = 0; y < height; y++)
            for (uint32_t x = 0; x < width; x++)
                bitmap->pixels[y * (bitmap->stride / 4) + x] = pixel(x, y);
        XoImageBitmapCheckTransparency(bitmap);
        ASSERT_TRUE(image->setBitmap(bitmap, false));
        XoImageBitmapDestroy(bitmap);
    }
    // The window's outline or input area as the server has it (once it has done all the engine
    // asked).
    std::vector<Box> shape(XoStack* stack, int kind) const {
        screen->sync();
        int count = 0, ordering = 0;
        std::vector<Box> boxes;
        XRectangle* rectangles = XShapeGetRectangles(
            server.display(), static_cast<Window>(screen->getNativeWindow(stack)), kind, &count, &ordering);
        for (int i = 0; i < count; i++)
            boxes.push_back({rectangles[i].x, rectangles[i].y, rectangles[i].width, rectangles[i].height});
        if (rectangles != nullptr) XFree(rectangles);
        return boxes;
    }
    int depth(XoStack* stack) const {
        XWindowAttributes attributes{};
        XGetWindowAttributes(server.display(), static_cast<Window>(screen->getNativeWindow(stack)),
                             &attributes);
        return attributes.depth;
    }
    // The window's pixel as the server holds it (all 32 bits of a 32-bit window).
    uint32_t pixel(XoStack* stack, int x, int y) const {
        screen->sync();
        XImage* image = XGetImage(server.display(), static_cast<Window>(screen->getNativeWindow(stack)), x, y,
                                  1, 1, AllPlanes, ZPixmap);
        if (image == nullptr) return 0xDEADBEEF;
        auto value = static_cast<uint32_t>(XGetPixel(image, 0, 0));
        XDestroyImage(image);
        return depth(stack) == 32 ? value : value & 0xFFFFFF;
    }
    // A click at the screen point; true when the log then tells of it.
    void click(int x, int y, const std::string& until) {
        ClearLog();
        drive("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1", until);
        EXPECT_EQ(Log(), until);
    }
    // The screen around the windows, kept for a person to look at.
    void keep(const char* name) {
        int width = 0, height = 0;
        std::vector<uint32_t> pixels = server.capture(DefaultRootWindow(server.display()), width, height);
        std::vector<uint32_t> part;
        for (int y = 80; y < 330; y++)
            for (int x = 80; x < 430; x++)
                part.push_back(pixels[size_t(y) * width + x]);
        std::filesystem::path artifacts = TARVISH_GUI_ARTIFACTS;
        EXPECT_TRUE(XvfbSession::writePng(artifacts / name, part, 350, 250));
    }
    bool hasArgbVisual() const {
        XVisualInfo info{};
        return XMatchVisualInfo(server.display(), DefaultScreen(server.display()), 32, TrueColor, &info) != 0;
    }

    static constexpr XoColor kBlue = {0x2020, 0x4040, 0xC0C0};
    static constexpr XoColor kOrange = {0xF0F0, 0x8080, 0x2020};
};

// Opaque but for the right half and a 20-pixel hole at 40,40.
uint32_t Holed(uint32_t x, uint32_t y) {
    bool hole = x >= 40 && x < 60 && y >= 40 && y < 60;
    return x >= 100 || hole ? 0x00000000 : 0xFF000000;
}

// Opaque on the left, half transparent in the middle, transparent on the right.
uint32_t Graded(uint32_t x, uint32_t) {
    return x < 50 ? 0xFF000000 : x < 100 ? 0x80000000 : 0x00000000;
}

const std::vector<Box> kHoledOutline = {{0, 0, 100, 40}, {0, 40, 40, 20}, {60, 40, 40, 20}, {0, 60, 100, 90}};

TEST_F(X11WindowShapeTest, AShapedWindowTakesClicksOnlyOnItsOpaquePixels) {
    open(makeStack("Below", {100, 100, 300, 200}), kBlue);
    XoStack* shaped = makeStack("Shaped", {100, 100, 200, 150});
    XoImage* image = addShape(shaped, 200, 150, Holed);
    run(shaped->getCurrentCard(),
        "set the windowShape of stack \"Shaped\" to " + std::to_string(image->getId()));
    // Only the no-shadow decoration stays, and the shape bit (which has no word).
    run(shaped->getCurrentCard(), "global gLog\nput the decorations of stack \"Shaped\" into gLog");
    EXPECT_EQ(Log(), "");
    open(shaped, kOrange);
    keep("x11_window_shape_region.png");
    EXPECT_EQ(shape(shaped, ShapeBounding), kHoledOutline) << Describe(shape(shaped, ShapeBounding));
    EXPECT_EQ(shape(shaped, ShapeInput), kHoledOutline) << Describe(shape(shaped, ShapeInput));
    // The window has no frame and the screen's own visual; what it shows is the card.
    EXPECT_EQ(depth(shaped), DefaultDepth(server.display(), DefaultScreen(server.display())));
    EXPECT_EQ(pixel(shaped, 20, 20), 0xF08020u);
    // On an opaque pixel the click is the card's; on a transparent one, and in the hole, the
    // window below takes it.
    click(120, 120, "up Shaped;");
    click(250, 150, "up Below;");
    click(150, 150, "up Below;");
    click(120, 200, "up Shaped;");
    // At scale factor 2 the outline is the image's twice as large, and still a region.
    run(shaped->getCurrentCard(), "set the scaleFactor of stack \"Shaped\" to 2");
    ASSERT_TRUE(viewable(shaped));
    std::vector<Box> doubled;
    for (const Box& box : kHoledOutline)
        doubled.push_back({box.x * 2, box.y * 2, box.width * 2, box.height * 2});
    EXPECT_EQ(shape(shaped, ShapeBounding), doubled) << Describe(shape(shaped, ShapeBounding));
    EXPECT_EQ(depth(shaped), DefaultDepth(server.display(), DefaultScreen(server.display())));
}

TEST_F(X11WindowShapeTest, PartialAlphaGivesAThirtyTwoBitWindowWeightedByTheAlpha) {
    if (!hasArgbVisual()) GTEST_SKIP() << "the server has no 32-bit visual";
    open(makeStack("Below", {100, 100, 300, 200}), kBlue);
    XoStack* shaped = makeStack("Shaped", {100, 100, 200, 150});
    XoImage* image = addShape(shaped, 200, 150, Graded);
    run(shaped->getCurrentCard(),
        "set the windowShape of stack \"Shaped\" to " + std::to_string(image->getId()));
    open(shaped, kOrange);
    keep("x11_window_shape_alpha.png");
    EXPECT_EQ(depth(shaped), 32);
    // Premultiplied: opaque keeps the colour, alpha 128 weighs each channel by 128 / 255.
    EXPECT_EQ(pixel(shaped, 20, 20), 0xFFF08020u);
    EXPECT_EQ(pixel(shaped, 70, 20), 0x80784010u);
    // The window's outline and input area are where the alpha is not 0.
    std::vector<Box> outline = {{0, 0, 100, 150}};
    EXPECT_EQ(shape(shaped, ShapeBounding), outline) << Describe(shape(shaped, ShapeBounding));
    EXPECT_EQ(shape(shaped, ShapeInput), outline) << Describe(shape(shaped, ShapeInput));
    click(170, 120, "up Shaped;");
    click(250, 120, "up Below;");
    // The blend level still asks a compositing manager for the window's opacity.
    run(shaped->getCurrentCard(), "set the blendLevel of stack \"Shaped\" to 25");
    EXPECT_EQ(Contains(prop(shaped, "_NET_WM_WINDOW_OPACITY"), "= 3221225471"), "= 3221225471");
}

TEST_F(X11WindowShapeTest, AnOpenWindowTakesANewShapeAndGivesItBack) {
    XoStack* shaped = makeStack("Shaped", {100, 100, 200, 150});
    XoImage* image = addShape(shaped, 200, 150, Holed);
    open(shaped, kOrange);
    std::string title = prop(shaped, "_NET_WM_NAME");
    const std::vector<Box> whole = {{0, 0, 200, 150}};
    EXPECT_EQ(shape(shaped, ShapeBounding), whole) << Describe(shape(shaped, ShapeBounding));
    std::string id = std::to_string(image->getId());
    std::string set = "set the windowShape of stack \"Shaped\" to ";

    // A region: the same window takes the outline.
    uint64_t plain = screen->getNativeWindow(shaped);
    run(shaped->getCurrentCard(), set + id);
    settle();
    EXPECT_EQ(screen->getNativeWindow(shaped), plain);
    EXPECT_EQ(shape(shaped, ShapeBounding), kHoledOutline) << Describe(shape(shaped, ShapeBounding));
    // The picture changes: the window follows it.
    setPicture(image, 200, 150, [](uint32_t x, uint32_t) { return x < 150 ? 0xFF000000u : 0u; });
    settle();
    EXPECT_EQ(shape(shaped, ShapeInput), (std::vector<Box>{{0, 0, 150, 150}}))
        << Describe(shape(shaped, ShapeInput));

    if (hasArgbVisual()) {
        // Partial alpha: a 32-bit window in the same place, with the same title, in front.
        setPicture(image, 200, 150, Graded);
        ASSERT_TRUE(viewable(shaped));
        EXPECT_NE(screen->getNativeWindow(shaped), plain);
        EXPECT_EQ(depth(shaped), 32);
        EXPECT_EQ(prop(shaped, "_NET_WM_NAME"), title);
        EXPECT_EQ(pixel(shaped, 20, 20), 0xFFF08020u);
        click(120, 120, "up Shaped;");
        keep("x11_window_shape_changed.png");
    }

    // None again: an ordinary opaque window of the screen's visual, with the default decorations.
    run(shaped->getCurrentCard(), set + "0");
    ASSERT_TRUE(viewable(shaped));
    EXPECT_EQ(depth(shaped), DefaultDepth(server.display(), DefaultScreen(server.display())));
    EXPECT_EQ(shape(shaped, ShapeBounding), whole) << Describe(shape(shaped, ShapeBounding));
    EXPECT_EQ(shape(shaped, ShapeInput), whole) << Describe(shape(shaped, ShapeInput));
    EXPECT_EQ(prop(shaped, "_NET_WM_NAME"), title);
    EXPECT_EQ(pixel(shaped, 150, 20), 0xF08020u);
    run(shaped->getCurrentCard(), "global gLog\nput the decorations of stack \"Shaped\" into gLog");
    EXPECT_EQ(Log(), "default");
    click(250, 120, "up Shaped;");

    // Shaped again, then the image deleted: the window is a rectangle again.
    setPicture(image, 200, 150, Holed);
    run(shaped->getCurrentCard(), set + id);
    ASSERT_TRUE(viewable(shaped));
    EXPECT_EQ(shape(shaped, ShapeBounding), kHoledOutline) << Describe(shape(shaped, ShapeBounding));
    run(shaped->getCurrentCard(), "delete image \"Shape\"");
    settle();
    EXPECT_EQ(shape(shaped, ShapeBounding), whole) << Describe(shape(shaped, ShapeBounding));
}

TEST_F(X11WindowShapeTest, AStackThatIsNotOpaqueHasAWindowWithAlpha) {
    if (!hasArgbVisual()) GTEST_SKIP() << "the server has no 32-bit visual";
    XoStack* composed = makeComposedStack("Composed", {100, 100, 200, 150});
    XoImage* image = addShape(composed, 200, 150, Graded);
    open(composed, kOrange);
    // Without a shape: a 32-bit window, opaque where the card draws.
    EXPECT_EQ(depth(composed), 32);
    EXPECT_EQ(pixel(composed, 150, 20), 0xFFF08020u);
    // A shape weighs what the card leaves; none again leaves the window 32-bit.
    run(composed->getCurrentCard(),
        "set the windowShape of stack \"Composed\" to " + std::to_string(image->getId()));
    settle();
    EXPECT_EQ(pixel(composed, 70, 20), 0x80784010u);
    run(composed->getCurrentCard(), "set the windowShape of stack \"Composed\" to 0");
    ASSERT_TRUE(viewable(composed));
    EXPECT_EQ(depth(composed), 32);
    EXPECT_EQ(pixel(composed, 150, 20), 0xFFF08020u);
    click(250, 120, "up Composed;");
}

} // namespace
