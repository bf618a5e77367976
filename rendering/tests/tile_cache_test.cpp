// The tile cache with the software compositor over an image surface: frames that render only
// the missing tiles and reuse the kept ones (counted), solid tiles without pixels, invalidation
// of one layer's tiles, the memory limit, the viewport rules (a grid past 256 cells refused),
// sprites that move without being rendered again, groups with their opacity, and the pixels
// composited.
#include "graphics/context.h"
#include "rendering/tile_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// An image the compositor writes into: opaque unless asked.
class ImageSurface final : public XoStackSurface {
  public:
    ImageSurface(uint32_t w, uint32_t h, uint32_t f = kXoGRasterFormatOpaque)
        : width(w), height(h), format(f), pixels(w * h, 0xFF123456) {}
    bool lockPixels(const XoGIntegerRectangle& area, XoGRaster& r_raster,
                    XoGIntegerRectangle& r_locked) override {
        r_locked = XoGIntegerRectangleIntersection(area, {0, 0, width, height});
        if (r_locked.width == 0 || r_locked.height == 0) return false;
        r_raster = {format, r_locked.width, r_locked.height, width * 4,
                    &pixels[static_cast<size_t>(r_locked.y) * width + r_locked.x]};
        locks++;
        return true;
    }
    void unlockPixels(const XoGIntegerRectangle&, const XoGRaster&) override { unlocks++; }
    uint32_t at(uint32_t x, uint32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }

    uint32_t width, height;
    uint32_t format;
    std::vector<uint32_t> pixels;
    int locks = 0, unlocks = 0;
};

// A layer that fills its rectangle with one colour, or with two halves of two colours.
struct FillLayer {
    XoGIntegerRectangle rect;
    float red, green, blue;
    bool halves = false;
    int renders = 0;
    static bool Render(void* context, XoGContext* graphics, const XoGIntegerRectangle&) {
        auto* self = static_cast<FillLayer*>(context);
        self->renders++;
        XoGContextSetFillRGBA(graphics, self->red, self->green, self->blue, 1);
        float width = static_cast<float>(self->rect.width);
        if (self->halves) width /= 2;
        XoGContextAddRectangle(graphics, static_cast<float>(self->rect.x), static_cast<float>(self->rect.y),
                               width, static_cast<float>(self->rect.height));
        bool ok = XoGContextFill(graphics);
        if (self->halves) {
            XoGContextSetFillRGBA(graphics, self->blue, self->red, self->green, 1);
            XoGContextAddRectangle(graphics, static_cast<float>(self->rect.x) + width,
                                   static_cast<float>(self->rect.y), width,
                                   static_cast<float>(self->rect.height));
            ok = ok && XoGContextFill(graphics);
        }
        return ok;
    }
};

class TileCacheTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(XoTileCacheCreate(16, 4 * 1024 * 1024, cache));
        XoTileCacheSetViewport(cache, {0, 0, 64, 64});
        XoTileCacheSetCompositor(cache, kXoTileCacheCompositorSoftware);
        ASSERT_TRUE(XoGRegionCreate(region));
        ASSERT_TRUE(XoGRegionSetRect(region, {0, 0, 64, 64}));
    }
    void TearDown() override {
        XoTileCacheDestroy(cache);
        XoGRegionDestroy(region);
    }
    XoTileCacheLayer scenery(FillLayer& fill, uint32_t id) {
        XoTileCacheLayer layer;
        layer.id = id;
        layer.region = fill.rect;
        layer.clip = fill.rect;
        layer.opaque = true;
        layer.render = FillLayer::Render;
        layer.context = &fill;
        return layer;
    }
    // One frame of the layers front to back, then the background; composited into the surface.
    void frame(std::vector<XoTileCacheLayer*> layers) {
        XoTileCacheBeginFrame(cache);
        for (XoTileCacheLayer* layer : layers) {
            if (layer->opacity != 255 || !layer->opaque || layer->ink != 29 || sprites)
                XoTileCacheRenderSprite(cache, *layer);
            else
                XoTileCacheRenderScenery(cache, *layer);
        }
        XoTileCacheRenderBackground(cache, background);
        XoTileCacheEndFrame(cache);
        XoTileCacheComposite(cache, &surface, region);
    }

    XoTileCache* cache = nullptr;
    XoGRegionRef region = nullptr;
    ImageSurface surface{64, 64};
    uint32_t background = 0;
    bool sprites = false;
};

TEST_F(TileCacheTest, AnUnchangedFrameRendersNothingAndReusesItsTiles) {
    FillLayer red{{0, 0, 40, 40}, 1, 0, 0, true};
    XoTileCacheLayer layer = scenery(red, 0);
    frame({&layer});
    ASSERT_TRUE(XoTileCacheIsValid(cache));
    EXPECT_EQ(surface.at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface.at(25, 5), 0xFF00FF00u);  // the second half's colour
    EXPECT_EQ(surface.at(50, 50), 0xFF000000u); // the background
    XoTileCacheStatistics first = XoTileCacheGetStatistics(cache);
    EXPECT_EQ(first.tiles_rendered, 16u);
    EXPECT_EQ(red.renders, 1);
    surface.pixels.assign(surface.pixels.size(), 0);
    frame({&layer});
    XoTileCacheStatistics second = XoTileCacheGetStatistics(cache);
    EXPECT_EQ(second.tiles_rendered, first.tiles_rendered);
    EXPECT_EQ(second.tiles_reused - first.tiles_reused, 16u);
    EXPECT_EQ(red.renders, 1);
    EXPECT_EQ(surface.at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(surface.at(50, 50), 0xFF000000u);
}

TEST_F(TileCacheTest, TilesOfOneColourKeepNoPixels) {
    FillLayer green{{0, 0, 64, 64}, 0, 1, 0};
    XoTileCacheLayer layer = scenery(green, 0);
    frame({&layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).bytes_used, 0u);
    EXPECT_EQ(surface.at(63, 63), 0xFF00FF00u);
    // Two colours in a tile take its pixels.
    FillLayer halves{{0, 0, 32, 16}, 1, 1, 0, true};
    XoTileCacheLayer split = scenery(halves, 0);
    frame({&split, &layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).bytes_used, 0u) << "the halves meet on a tile edge";
    halves.rect = {0, 0, 24, 16};
    XoTileCacheLayer uneven = scenery(halves, 0);
    frame({&uneven, &layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).bytes_used, 2u * 16 * 16 * 4);
}

TEST_F(TileCacheTest, UpdatingALayerRendersOnlyItsTilesAgain) {
    FillLayer red{{0, 0, 64, 32}, 1, 0, 0};
    FillLayer blue{{0, 32, 64, 32}, 0, 0, 1};
    XoTileCacheLayer top = scenery(red, 0), bottom = scenery(blue, 0);
    frame({&top, &bottom});
    uint32_t rendered = XoTileCacheGetStatistics(cache).tiles_rendered;
    red.red = 0;
    red.green = 1;
    XoTileCacheUpdateScenery(cache, top.id, {0, 0, 20, 20});
    frame({&top, &bottom});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered - rendered,
              4u); // 2 x 2 cells under (0, 0, 20, 20)
    EXPECT_EQ(surface.at(5, 5), 0xFF00FF00u);
    EXPECT_EQ(surface.at(40, 5), 0xFFFF0000u); // kept from the first frame
    EXPECT_EQ(blue.renders, 1);
    // Layer 1 has nothing in front of it.
    rendered = XoTileCacheGetStatistics(cache).tiles_rendered;
    XoTileCacheInsertScenery(cache, 1, {0, 0, 64, 64});
    frame({&top, &bottom});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered, rendered);
}

TEST_F(TileCacheTest, AFrameThatNeedsMoreThanTheLimitInvalidatesTheCache) {
    XoTileCacheSetCacheLimit(cache, 3 * 16 * 16 * 4);
    FillLayer halves{{0, 0, 56, 56}, 1, 0, 0, true};
    XoTileCacheLayer layer = scenery(halves, 0);
    frame({&layer});
    EXPECT_FALSE(XoTileCacheIsValid(cache));
    // A flush makes it valid again with a full redraw pending.
    XoTileCacheFlush(cache);
    EXPECT_TRUE(XoTileCacheIsValid(cache));
    EXPECT_TRUE(XoTileCacheIsFlushRequired(cache));
}

TEST_F(TileCacheTest, LoweringTheLimitBelowTheBytesInUseFlushes) {
    FillLayer halves{{0, 0, 24, 16}, 1, 0, 0, true};
    XoTileCacheLayer layer = scenery(halves, 0);
    frame({&layer});
    uint32_t used = XoTileCacheGetStatistics(cache).bytes_used;
    ASSERT_GT(used, 0u);
    XoTileCacheSetCacheLimit(cache, used);
    EXPECT_EQ(XoTileCacheGetStatistics(cache).bytes_used, used);
    XoTileCacheSetCacheLimit(cache, used - 1);
    EXPECT_EQ(XoTileCacheGetStatistics(cache).bytes_used, 0u);
    EXPECT_TRUE(XoTileCacheIsFlushRequired(cache));
}

TEST_F(TileCacheTest, TheViewportKeepsWholeCellsAndRefusesAGridPast256) {
    FillLayer red{{0, 0, 64, 64}, 1, 0, 0, true};
    XoTileCacheLayer layer = scenery(red, 0);
    frame({&layer});
    uint32_t rendered = XoTileCacheGetStatistics(cache).tiles_rendered;
    XoTileCacheSetViewport(cache, {0, 0, 64, 64});
    frame({&layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered, rendered);
    // A narrower viewport keeps the cells inside it: only the new ones are rendered.
    XoTileCacheSetViewport(cache, {0, 0, 48, 64});
    frame({&layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered, rendered);
    XoTileCacheSetViewport(cache, {0, 0, 64, 64});
    frame({&layer});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered - rendered, 4u);
    // 257 columns of 16 pixels do not fit the grid.
    XoTileCacheSetViewport(cache, {0, 0, 257 * 16, 64});
    EXPECT_FALSE(XoTileCacheIsValid(cache));
    EXPECT_EQ(XoTileCacheGetViewport(cache).width, 64);
    XoTileCacheSetViewport(cache, {0, 0, 256 * 16, 64});
    EXPECT_TRUE(XoTileCacheIsValid(cache));
}

TEST_F(TileCacheTest, AMovingSpriteReusesItsTiles) {
    FillLayer patch{{0, 0, 24, 24}, 1, 1, 1, true};
    XoTileCacheLayer sprite;
    sprite.region = {4, 4, 24, 24};
    sprite.clip = {0, 0, 64, 64};
    sprite.opaque = true;
    sprite.render = FillLayer::Render;
    sprite.context = &patch;
    sprites = true;
    frame({&sprite});
    ASSERT_TRUE(XoTileCacheIsValid(cache));
    ASSERT_NE(sprite.id, 0u);
    EXPECT_EQ(surface.at(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(surface.at(30, 30), 0xFF000000u);
    uint32_t rendered = XoTileCacheGetStatistics(cache).tiles_rendered;
    // The sprite moves by whole tiles: its content is the same, nothing is rendered again.
    sprite.region = {20, 20, 24, 24};
    frame({&sprite});
    EXPECT_EQ(XoTileCacheGetStatistics(cache).tiles_rendered - rendered, 0u);
    EXPECT_EQ(patch.renders, 1);
    EXPECT_EQ(surface.at(21, 21), 0xFFFFFFFFu);
    EXPECT_EQ(surface.at(5, 5), 0xFF000000u);
}

TEST_F(TileCacheTest, AGroupWithOpacityZeroLeavesTheSurface) {
    FillLayer patch{{0, 0, 16, 16}, 1, 1, 1};
    XoTileCacheLayer sprite;
    sprite.region = {0, 0, 16, 16};
    sprite.clip = {0, 0, 64, 64};
    sprite.opaque = false;
    sprite.opacity = 0;
    sprite.render = FillLayer::Render;
    sprite.context = &patch;
    frame({&sprite});
    EXPECT_EQ(surface.at(3, 3), 0xFF000000u); // the background only
    sprite.opacity = 128;
    frame({&sprite});
    EXPECT_EQ(surface.at(3, 3), 0xFF808080u);
}

TEST_F(TileCacheTest, ASurfaceWithAlphaIsCompositedWithTheCombinersThatKeepAlpha) {
    // The combiners for opaque destinations leave alpha 0: on a surface with alpha the background
    // and an ink's layer would vanish.
    ImageSurface with_alpha{64, 64, kXoGRasterFormatPremultiplied};
    FillLayer red{{0, 0, 16, 16}, 1, 0, 0};
    XoTileCacheLayer sprite = scenery(red, 0);
    sprite.ink = 6;
    XoTileCacheBeginFrame(cache);
    XoTileCacheRenderSprite(cache, sprite);
    XoTileCacheRenderBackground(cache, background);
    XoTileCacheEndFrame(cache);
    XoTileCacheComposite(cache, &with_alpha, region);
    ASSERT_TRUE(XoTileCacheIsValid(cache));
    EXPECT_EQ(with_alpha.at(30, 30), 0xFF000000u);
    // The opaque layer lies on the surface's own pixels (no background under it): red xor them.
    EXPECT_EQ(with_alpha.at(5, 5), 0xFF000000u | (0xFF0000u ^ 0x123456u));
}

TEST_F(TileCacheTest, TheBackgroundClosesThePartialCellsAtTheEdges) {
    // A viewport that is not a whole number of tiles: its last column and row are partial.
    XoTileCacheSetViewport(cache, {0, 0, 60, 50});
    FillLayer red{{0, 0, 60, 50}, 1, 0, 0};
    XoTileCacheLayer layer = scenery(red, 0);
    frame({&layer});
    ASSERT_TRUE(XoTileCacheIsValid(cache));
    EXPECT_EQ(surface.at(59, 49), 0xFFFF0000u);
    EXPECT_EQ(surface.at(0, 49), 0xFFFF0000u);
}

TEST_F(TileCacheTest, TheSoftwareCompositorTakesNoSnapshot) {
    FillLayer red{{0, 0, 64, 64}, 1, 0, 0};
    XoTileCacheLayer layer = scenery(red, 0);
    frame({&layer});
    XoGRaster raster;
    EXPECT_FALSE(XoTileCacheSnapshot(cache, {0, 0}, {64, 64}, raster));
    // A region off the surface composites nothing.
    ASSERT_TRUE(XoGRegionSetRect(region, {100, 100, 10, 10}));
    int locks = surface.locks;
    XoTileCacheComposite(cache, &surface, region);
    EXPECT_EQ(surface.locks, locks);
    EXPECT_TRUE(XoTileCacheIsValid(cache));
}

} // namespace
