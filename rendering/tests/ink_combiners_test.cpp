// The ink combiners: the rounding, opacity 0 for every entry, the operation inks on opaque
// pixels, source-over, the saturating and wrapping inks, a transparent destination under the
// alpha entries, the alpha entries' alpha of the blend inks, the shared entries, strides, and
// the ink fallback above 49.
#include "rendering/ink_combiners.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

uint32_t CombineOne(uint32_t entry, uint32_t destination, uint32_t source, uint8_t opacity = 255) {
    Xoinkcombiners[entry](&destination, 4, &source, 4, 1, 1, opacity);
    return destination;
}

TEST(InkCombinersTest, RoundingIsToTheNearestInteger) {
    EXPECT_EQ(XoInkRound(65025), 255u);
    EXPECT_EQ(XoInkRound(128), 1u);
    EXPECT_EQ(XoInkRound(127), 0u);
    for (uint32_t t = 0; t <= 65025; t++)
        ASSERT_EQ(XoInkRound(t), (t + 127) / 255) << t;
}

TEST(InkCombinersTest, OpacityZeroChangesNothingUnderEveryEntry) {
    for (uint32_t entry = 0; entry < 2 * kXoInkCount; entry++)
        EXPECT_EQ(CombineOne(entry, 0x80402010, 0xFF00FF00, 0), 0x80402010u) << entry;
}

TEST(InkCombinersTest, OperationInksOnOpaquePixelsGiveTheOperationWithFullAlpha) {
    const uint32_t s = 0xFF336699, d = 0xFFA5C3E1;
    struct Case {
        uint32_t ink, expected;
    };
    const Case cases[] = {
        {0, 0xFF000000},
        {1, 0xFF000000 | (s & d)},
        {2, 0xFF000000 | (s & ~d)},
        {4, 0xFF000000 | (~s & d)},
        {5, d},
        {6, 0xFF000000 | (s ^ d)},
        {7, 0xFF000000 | (s | d)},
        {10, 0xFF000000 | ~d},
        {12, 0xFF000000 | ~s},
        {15, 0xFFFFFFFF},
        {16, 0xFF000000 | (s & ~d)},
        {17, 0xFF000000 | (s & d)},
        {18, 0xFF6C94BD},
        {23, 0xFFA5C3E1},
        {25, 0xFF336699},
        {22, s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CombineOne(c.ink, d, s), c.expected) << c.ink;
        EXPECT_EQ(CombineOne(50 + c.ink, d, s), c.expected) << 50 + c.ink;
    }
}

TEST(InkCombinersTest, SaturatingAndWrappingInksActPerChannel) {
    const uint32_t s = 0xFFF01080, d = 0xFF2030A0;
    EXPECT_EQ(CombineOne(19, d, s), 0xFFFF40FFu); // addpin saturates
    EXPECT_EQ(CombineOne(20, d, s), 0xFF104020u); // addOver wraps
    EXPECT_EQ(CombineOne(21, d, s), 0xFFD00000u); // subPin stops at 0
    EXPECT_EQ(CombineOne(24, d, s), 0xFFD0E0E0u); // subOver wraps
    EXPECT_EQ(CombineOne(38, d, s), 0xFFFF40FFu); // blendPlus saturates
}

TEST(InkCombinersTest, SourceOverBlendsPremultipliedPixels) {
    EXPECT_EQ(CombineOne(3, 0xFF112233, 0), 0xFF112233u);
    EXPECT_EQ(CombineOne(3, 0xFF112233, 0xFF445566), 0xFF445566u);
    // Half-transparent white over opaque black, and the same at half opacity.
    EXPECT_EQ(CombineOne(3, 0xFF000000, 0x80808080), 0xFF808080u);
    EXPECT_EQ(CombineOne(29, 0xFF000000, 0xFFFFFFFF, 128), 0xFF808080u);
}

// Rows of opaque sources are copied whole: every pixel of a block with such rows, rows with a
// transparent or a translucent pixel among opaque ones, and a stride wider than the block is
// what source-over of each pixel alone gives, at full and at part opacity.
TEST(InkCombinersTest, SourceOverOfABlockIsSourceOverOfEachPixel) {
    constexpr uint32_t kWidth = 7, kHeight = 5, kStride = 9;
    std::vector<uint32_t> source(kStride * kHeight), destination(kStride * kHeight);
    for (uint32_t i = 0; i < source.size(); i++) {
        source[i] = 0xFF000000 | (i * 0x010305);
        destination[i] = 0x80000000 | ((i * 0x030201) & 0x7F7F7F);
    }
    source[kStride * 1 + 3] = 0;          // a transparent pixel in row 1
    source[kStride * 2 + 6] = 0x80402010; // a translucent one at the end of row 2
    source[kStride * 4 + 0] = 0xFE101010; // nearly opaque at the start of row 4
    for (uint8_t opacity : {uint8_t(255), uint8_t(100)})
        for (uint32_t entry : {3u, 53u}) {
            std::vector<uint32_t> block = destination;
            Xoinkcombiners[entry](block.data(), kStride * 4, source.data(), kStride * 4, kWidth, kHeight,
                                  opacity);
            for (uint32_t y = 0; y < kHeight; y++)
                for (uint32_t x = 0; x < kStride; x++) {
                    uint32_t at = y * kStride + x;
                    uint32_t expected = x < kWidth ? CombineOne(entry, destination[at], source[at], opacity)
                                                   : destination[at];
                    ASSERT_EQ(block[at], expected) << entry << " " << int(opacity) << " at " << x << "," << y;
                }
        }
}

TEST(InkCombinersTest, ATransparentDestinationTakesTheSourceUnderEveryOperationInk) {
    const uint32_t s = 0x80402010;
    for (uint32_t ink = 0; ink <= 25; ink++) {
        if (ink == 3) continue;
        EXPECT_EQ(CombineOne(50 + ink, 0x00000000, s), s) << ink;
    }
}

TEST(InkCombinersTest, BlendInksGiveTheirAlphaOnlyWithDestinationAlpha) {
    const uint32_t s = 0x80402010, d = 0x80102040;
    for (uint32_t ink : {41u, 42u, 43u, 44u, 45u, 46u, 47u, 49u}) {
        uint32_t with_alpha = CombineOne(50 + ink, d, s);
        EXPECT_EQ(with_alpha >> 24, 0x80u + 0x80u - XoInkRound(0x80 * 0x80)) << ink;
        EXPECT_EQ(CombineOne(ink, 0xFF102040, 0xFF402010) >> 24, 0u) << ink;
    }
    // Multiply and screen are whole formulas, alpha included.
    EXPECT_EQ(CombineOne(39, 0xFF808080, 0xFF808080), 0xFF404040u);
    EXPECT_EQ(CombineOne(40, 0xFF808080, 0xFF808080), 0xFFC0C0C0u);
    // Darken and lighten of opaque pixels choose per channel.
    EXPECT_EQ(CombineOne(42, 0xFF10F010, 0xFFF010F0) & 0xFFFFFF, 0x101010u);
    EXPECT_EQ(CombineOne(43, 0xFF10F010, 0xFFF010F0) & 0xFFFFFF, 0xF0F0F0u);
}

TEST(InkCombinersTest, SoftLightStaysInRangeAndIsNeutralOnMidGrey) {
    // A mid-grey source leaves the destination as it is; white lightens, black darkens.
    EXPECT_EQ(CombineOne(47, 0xFF604020, 0xFF808080) & 0xFFFFFF, 0x604020u);
    uint32_t lighter = CombineOne(47, 0xFF404040, 0xFFFFFFFF) & 0xFF;
    uint32_t darker = CombineOne(47, 0xFF404040, 0xFF000000) & 0xFF;
    EXPECT_GT(lighter, 0x40u);
    EXPECT_LT(darker, 0x40u);
    for (uint32_t s = 0; s <= 255; s += 15)
        for (uint32_t d = 0; d <= 255; d += 15) {
            uint32_t result = CombineOne(97, 0xFF000000 | d * 0x010101, 0xFF000000 | s * 0x010101);
            ASSERT_EQ(result >> 24, 255u);
        }
}

TEST(InkCombinersTest, EntriesThatComputeTheSameShareOneCombiner) {
    const uint32_t groups[][4] = {{1, 17, 1, 1},    {2, 16, 2, 2},    {3, 29, 53, 79},  {26, 33, 76, 26},
                                  {27, 31, 77, 27}, {28, 30, 28, 28}, {32, 36, 82, 32}, {34, 37, 84, 34},
                                  {38, 88, 38, 38}, {40, 90, 40, 40}, {51, 67, 51, 51}, {52, 66, 52, 52}};
    for (const auto& group : groups)
        for (uint32_t entry : group)
            EXPECT_EQ(Xoinkcombiners[entry], Xoinkcombiners[group[0]]) << entry;
    EXPECT_NE(Xoinkcombiners[1], Xoinkcombiners[51]);
    EXPECT_NE(Xoinkcombiners[39], Xoinkcombiners[89]);
}

TEST(InkCombinersTest, RowsFollowTheirStrides) {
    // A 2 x 2 source into the middle of a 4 x 3 destination.
    std::vector<uint32_t> destination(12, 0xFF000000);
    const uint32_t source[4] = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0xFFFFFFFF};
    Xoinkcombiners[3](&destination[5], 16, source, 8, 2, 2, 255);
    const std::vector<uint32_t> expected = {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000,
                                            0xFF000000, 0xFF0000FF, 0xFF00FF00, 0xFF000000,
                                            0xFF000000, 0xFFFF0000, 0xFFFFFFFF, 0xFF000000};
    EXPECT_EQ(destination, expected);
}

TEST(InkCombinersTest, InksAbove49BlendLikeSrcCopy) {
    EXPECT_EQ(XoInkCombinerFor(50, false), Xoinkcombiners[3]);
    EXPECT_EQ(XoInkCombinerFor(1000, true), Xoinkcombiners[53]);
    EXPECT_EQ(XoInkCombinerFor(6, true), Xoinkcombiners[56]);
}

TEST(InkCombinersTest, UnpremultipliedSourceOverPremultipliesOnTheWay) {
    uint32_t destination = 0xFF000000;
    const uint32_t source = 0x80FFFFFF; // white at half alpha, not premultiplied
    XoCombineSrcOverUnpremultiplied(&destination, 4, &source, 4, 1, 1, 255);
    EXPECT_EQ(destination, 0xFF808080u);
    destination = 0x00000000;
    const uint32_t transparent = 0x00FFFFFF;
    XoCombineSrcOverUnpremultiplied(&destination, 4, &transparent, 4, 1, 1, 255);
    EXPECT_EQ(destination, 0u);
}

} // namespace
