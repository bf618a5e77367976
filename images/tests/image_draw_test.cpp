// Drawing images into a raster context: a picture at its own size lands pixel for pixel, a
// picture scaled to a larger rectangle at normal quality repeats its pixels, only the dirty part
// is drawn, a file that gave no picture draws the placeholder, icons placed by gravity or
// centred, turned pixels read back turned, and a golden picture of the drawing.
#include "images/image.h"

#include "foundation/text/string.h"
#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"
#include "images/image_pattern.h"
#include "images/tests/image_files_test_support.h"
#include "rendering/drawing_context.h"
#include "rendering/tests/drawing_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

std::vector<uint8_t> PNGOf(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    XoTestBitmap bitmap(XoTestMakeBitmap(width, height, pixels));
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
    });
}

// The premultiplied pixels the image draws into a cleared raster of the size.
std::vector<uint32_t> Drawn(XoImage& image, uint32_t width, uint32_t height, const XoRectangle& dirty) {
    std::vector<uint32_t> pixels(size_t{width} * height, 0);
    XoRasterContext context(width, height, width * 4, pixels.data(), true);
    EXPECT_TRUE(context.isValid());
    image.draw(&context, dirty, false, false);
    return pixels;
}

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

TEST(ImageDraw, NaturalSizeScaledAndDirtyPart) {
    std::vector<uint8_t> png = PNGOf(2, 2, {kRed, kGreen, kBlue, kWhite});
    XoImage image;
    ASSERT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
    image.setRectAndGeometry(XoRectangle{1, 1, 2, 2});
    EXPECT_EQ(Drawn(image, 4, 4, XoRectangle{0, 0, 4, 4}),
              (std::vector<uint32_t>{0, 0, 0, 0, 0, kRed, kGreen, 0, 0, kBlue, kWhite, 0, 0, 0, 0, 0}));
    // Only the dirty part.
    EXPECT_EQ(Drawn(image, 4, 4, XoRectangle{2, 2, 2, 2}),
              (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kWhite, 0, 0, 0, 0, 0}));
    // Twice the size at normal quality: each pixel four times.
    image.setRectAndGeometry(XoRectangle{0, 0, 4, 4});
    EXPECT_EQ(Drawn(image, 4, 4, XoRectangle{0, 0, 4, 4}),
              (std::vector<uint32_t>{kRed, kRed, kGreen, kGreen, kRed, kRed, kGreen, kGreen, kBlue, kBlue,
                                     kWhite, kWhite, kBlue, kBlue, kWhite, kWhite}));
}

class ImageDrawFiles : public XoImageFilesTest {};

TEST_F(ImageDrawFiles, MissingFileDrawsThePlaceholder) {
    XoImage image;
    XoStringRef name;
    ASSERT_TRUE(XoStringCreateWithCString("no such folder/none.png", name));
    EXPECT_FALSE(image.setFileName(name));
    XoValueRelease(name);
    image.setRectAndGeometry(XoRectangle{0, 0, 4, 4});
    // A stipple: every other pixel of the rectangle.
    std::vector<uint32_t> pixels = Drawn(image, 4, 4, XoRectangle{0, 0, 4, 4});
    size_t painted = 0;
    for (uint32_t pixel : pixels)
        painted += (pixel >> 24) == 0xFF ? 1 : 0;
    EXPECT_EQ(painted, 8u);
    // Without a file name nothing is drawn.
    XoImage empty;
    empty.setRectAndGeometry(XoRectangle{0, 0, 4, 4});
    EXPECT_EQ(Drawn(empty, 4, 4, XoRectangle{0, 0, 4, 4}), std::vector<uint32_t>(16, 0));
}

} // namespace

namespace {

TEST(ImageDraw, PointsHitWhereThePictureIsNotTransparent) {
    std::vector<uint8_t> png = PNGOf(2, 1, {kRed, 0});
    XoImage image;
    ASSERT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
    image.setRectAndGeometry(XoRectangle{10, 10, 4, 2});
    EXPECT_TRUE(image.hitTest(XoRectangle{11, 11, 1, 1}));
    EXPECT_FALSE(image.hitTest(XoRectangle{13, 10, 1, 1}));
    EXPECT_FALSE(image.hitTest(XoRectangle{20, 20, 1, 1}));
    EXPECT_TRUE(image.hitTest(XoRectangle{12, 10, 4, 4}));
}

} // namespace

namespace {

// Where the picture lands: the bounds of the painted pixels of a 30 × 30 raster.
XoRectangle PaintedBounds(const std::vector<uint32_t>& pixels, uint32_t width) {
    int32_t left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (pixels[i] == 0) continue;
        int32_t x = int32_t(i % width), y = int32_t(i / width);
        left = std::min(left, x), top = std::min(top, y), right = std::max(right, x),
        bottom = std::max(bottom, y);
    }
    if (right < 0) return XoRectangle{0, 0, 0, 0};
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)};
}

TEST(ImageDraw, GravityAndCentredPlacement) {
    std::vector<uint8_t> png = PNGOf(10, 10, std::vector<uint32_t>(100, kRed));
    XoImage image;
    ASSERT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
    image.setRectAndGeometry(XoRectangle{100, 100, 10, 10});
    image.setFlag(true, kXoObjectFlagShowBorder);
    struct Case {
        const char* name;
        uint32_t gravity;
        XoRectangle painted;
    };
    const Case cases[] = {
        {"center", 9, {5, 5, 10, 10}},        {"left", 1, {0, 5, 10, 10}},    {"top", 2, {5, 0, 10, 10}},
        {"right", 3, {11, 5, 10, 10}},        {"bottom", 4, {5, 11, 10, 10}}, {"topLeft", 5, {0, 0, 10, 10}},
        {"bottomRight", 8, {11, 11, 10, 10}}, {"resize", 10, {0, 0, 21, 21}}, {"unknown", 13, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint32_t> pixels(30 * 30, 0);
        XoRasterContext context(30, 30, 30 * 4, pixels.data(), true);
        ASSERT_TRUE(context.isValid());
        image.drawWithGravity(&context, XoRectangle{0, 0, 21, 21}, c.gravity);
        XoRectangle painted = PaintedBounds(pixels, 30);
        EXPECT_EQ(painted.x, c.painted.x);
        EXPECT_EQ(painted.y, c.painted.y);
        EXPECT_EQ(painted.width, c.painted.width);
        EXPECT_EQ(painted.height, c.painted.height);
        // No border is drawn around an icon, and the image keeps its own settings.
        if (c.painted.width != 0) {
            EXPECT_EQ(pixels[size_t(c.painted.y) * 30 + size_t(c.painted.x)], kRed);
        }
        EXPECT_TRUE(image.hasFlag(kXoObjectFlagShowBorder));
    }
    std::vector<uint32_t> pixels(30 * 30, 0);
    XoRasterContext context(30, 30, 30 * 4, pixels.data(), true);
    image.drawCentered(&context, 15, 15, true);
    XoRectangle painted = PaintedBounds(pixels, 30);
    EXPECT_EQ(painted.x, 10);
    EXPECT_EQ(painted.y, 10);
    EXPECT_EQ(painted.width, 10);
    EXPECT_FALSE(image.hasState(0x80000)); // the highlight lasts for the call only
}

TEST(ImageDraw, TurnedPixelsReadBackTurned) {
    // 2 × 1, red then blue: a quarter turn (counter-clockwise) puts blue on top.
    std::vector<uint8_t> png = PNGOf(2, 1, {kRed, kBlue});
    XoImage image;
    ASSERT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
    image.setRectAndGeometry(XoRectangle{0, 0, 2, 1});
    image.setAngle(90);
    XoImageBitmap* bitmap = nullptr;
    ASSERT_TRUE(image.copyBitmap(bitmap));
    XoTestBitmap owned(bitmap);
    EXPECT_EQ(XoTestPixels(bitmap), (std::vector<uint32_t>{kBlue, kRed}));
    image.setAngle(270);
    XoImageBitmap* back = nullptr;
    ASSERT_TRUE(image.copyBitmap(back));
    XoTestBitmap owned_back(back);
    EXPECT_EQ(XoTestPixels(back), (std::vector<uint32_t>{kRed, kBlue}));
}

} // namespace

namespace {

// A golden picture of image drawing: a four-colour picture at its size, doubled at normal and at
// good quality, turned by 30 degrees, with a plain and a 3-D border, and tiled as a pattern.
TEST(ImageDraw, GoldenPicture) {
    constexpr uint32_t kYellow = 0xFFFFFF00u;
    std::vector<uint32_t> colours;
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x)
            colours.push_back(y < 4 ? (x < 4 ? kRed : kGreen) : (x < 4 ? kBlue : kYellow));
    std::vector<uint8_t> png = PNGOf(8, 8, colours);
    XoImageBitmap* canvas = nullptr;
    ASSERT_TRUE(XoImageBitmapCreate(96, 40, canvas));
    XoTestBitmap owned(canvas);
    XoImageBitmapFill(canvas, 0xFFC0C0C0u);
    XoRasterContext context(96, 40, canvas->stride, canvas->pixels, true);
    ASSERT_TRUE(context.isValid());
    XoRectangle all{0, 0, 96, 40};
    auto drawAt = [&](XoRectangle rect, uint32_t angle, uint8_t quality, bool border, bool three_d) {
        XoImage image;
        ASSERT_TRUE(image.setResidentData(png.data(), uint32_t(png.size())));
        image.setRectAndGeometry(rect);
        if (angle != 0) image.setAngle(int32_t(angle));
        image.setResizeQuality(quality);
        image.setFlag(border, kXoObjectFlagShowBorder);
        image.setFlag(three_d, kXoObjectFlagThreeD);
        image.draw(&context, all, false, false);
    };
    drawAt({2, 2, 8, 8}, 0, kXoImageResizeNormal, false, false);
    drawAt({12, 2, 16, 16}, 0, kXoImageResizeNormal, false, false);
    drawAt({30, 2, 16, 16}, 0, 1, false, false);
    drawAt({48, 2, 8, 8}, 30, kXoImageResizeNormal, false, false);
    drawAt({2, 22, 16, 16}, 0, kXoImageResizeNormal, true, false);
    drawAt({22, 22, 16, 16}, 0, kXoImageResizeNormal, true, true);
    XoImage tile;
    ASSERT_TRUE(tile.setResidentData(png.data(), uint32_t(png.size())));
    tile.setRectAndGeometry(XoRectangle{0, 0, 8, 8});
    XoPattern* pattern = tile.createPattern();
    ASSERT_NE(pattern, nullptr);
    context.setFillStyle(kXoFillStyleTiled, pattern, 0, 0);
    context.fillRect(XoRectangle{62, 2, 32, 36}, false);
    context.setFillStyle(kXoFillStyleSolid, nullptr, 0, 0);
    XoPatternRelease(pattern);
    XoImageBitmapUnpremultiply(canvas);
    XoTestExpectGoldenBitmap(canvas, "image_drawing");
}

} // namespace
