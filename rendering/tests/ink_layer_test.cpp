// Drawing through an ink combiner: the finished drawing combined with the pixels below it, in
// the device space of the context (scaled too), into the innermost transparency layer, at the
// opacity; pixel values worked out by hand.
#include "rendering/ink_layer.h"
#include "rendering/tests/drawing_test_support.h"

#include <gtest/gtest.h>

namespace {

constexpr XoColor kCard = {0xCCCC, 0x6666, 0x3333};   // 204,102,51
constexpr XoColor kSource = {0xAAAA, 0x5555, 0xF0F0}; // 170,85,240
constexpr uint32_t kCardPixel = 0xFFCC6633;
constexpr uint32_t kXorPixel = 0xFF6633C3; // 170^204, 85^102, 240^51

class InkLayerTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(context.isValid());
        context.setQuality(0);
        context.setInk(kXoInkSrcCopy);
        context.setOpacity(255);
        context.setForeground(kCard);
        context.fillRect({0, 0, 16, 16}, false);
    }

    // Draws a source-coloured rectangle through the ink's combiner; answers what the call did.
    bool DrawSource(const XoRectangle& rect, uint8_t ink, uint8_t opacity, bool* painted = nullptr) {
        return XoContextDrawThroughCombiner(&context, rect, ink, opacity, [&](XoContext* layer) {
            if (painted != nullptr) *painted = true;
            EXPECT_EQ(layer->getInk(), kXoInkSrcCopy);
            layer->setForeground(kSource);
            layer->fillRect({-100, -100, 400, 400}, false); // the clip keeps it to the rectangle
        });
    }

    uint32_t Pixel(uint32_t x, uint32_t y) { return XoTestContextPixel(context.getGContext(), x, y); }

    XoRasterContext context{16, 16, true};
};

TEST_F(InkLayerTest, OnlyTheSourceOverInksDrawStraightIn) {
    EXPECT_FALSE(XoInkNeedsCombiner(kXoInkSrcCopy));
    EXPECT_FALSE(XoInkNeedsCombiner(kXoInkBlendSrcOver));
    EXPECT_FALSE(XoInkNeedsCombiner(50));
    for (uint8_t ink : {0, 1, 6, 12, 16, 22, 25, 26, 39, 49})
        EXPECT_TRUE(XoInkNeedsCombiner(ink)) << int(ink);
}

TEST_F(InkLayerTest, TheDrawingIsCombinedInDeviceSpaceUnderAScale) {
    XoGContextConcatCTM(context.getGContext(), XoGAffineTransformMakeScale(2, 2));
    ASSERT_TRUE(DrawSource({1, 1, 2, 2}, kXoInkSrcXor, 255));
    // User 1..3 is device 2..6; the card around it is left as it was.
    for (uint32_t y = 0; y < 8; y++)
        for (uint32_t x = 0; x < 8; x++) {
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            ASSERT_EQ(Pixel(x, y), inside ? kXorPixel : kCardPixel) << x << "," << y;
        }
}

TEST_F(InkLayerTest, AnOpacityMixesTheCombinedColourWithTheCard) {
    ASSERT_TRUE(DrawSource({0, 0, 4, 4}, kXoInkSrcXor, 127));
    // R(c·127 + d·128) per channel: 153, 77, 123.
    EXPECT_EQ(Pixel(1, 1), 0xFF994D7Bu);
    bool painted = false;
    ASSERT_TRUE(DrawSource({8, 8, 4, 4}, kXoInkSrcXor, 0, &painted));
    EXPECT_FALSE(painted);
    EXPECT_EQ(Pixel(9, 9), kCardPixel);
}

TEST_F(InkLayerTest, InsideATransparencyLayerTheLayerIsTheDestination) {
    // An empty layer holds nothing to combine with: the source is taken as it is, and the layer
    // then covers the card. Combining with the card under the layer would have given xor.
    context.begin(true);
    ASSERT_TRUE(DrawSource({0, 0, 4, 4}, kXoInkSrcXor, 255));
    context.end();
    EXPECT_EQ(Pixel(1, 1), 0xFFAA55F0u);
    EXPECT_EQ(Pixel(5, 5), kCardPixel);
}

TEST_F(InkLayerTest, AClipOutsideThePixelsCombinesNothing) {
    bool painted = false;
    EXPECT_TRUE(DrawSource({40, 40, 4, 4}, kXoInkSrcXor, 255, &painted));
    EXPECT_FALSE(painted);
}

} // namespace
