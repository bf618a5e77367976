// Drawing images into a raster context: a picture at its own size lands pixel for pixel, a
// picture scaled to a larger rectangle at normal quality repeats its pixels, only the dirty part
// is drawn, and a file that gave no picture draws the placeholder.
#include "images/image.h"

#include "foundation/text/string.h"
#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"
#include "images/tests/image_files_test_support.h"
#include "rendering/drawing_context.h"

#include <gtest/gtest.h>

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
