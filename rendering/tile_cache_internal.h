// The tile cache's record, shared by its bookkeeping (tile_cache.cpp), its frames
// (tile_cache_frames.cpp) and the software compositor (compositor.cpp).
#pragma once

#include "rendering/tile_cache.h"

#include <cstdint>
#include <vector>

struct XoTileCacheTile {
    uint16_t first = 0; // scenery: the front-most layer of the span; sprite: the sprite id
    uint16_t last = 0;  // scenery: the back-most layer of the span; 0 for a sprite tile
    uint16_t next = 0, prev = 0;
    uint8_t column = 0, row = 0;
    uint8_t coverage = 0; // 0 nothing visible, 0x7F partly transparent, 0xFF opaque
    uint8_t solid = 0;    // every pixel the same: `handle` is that pixel
    uintptr_t handle = 0; // the compositor's pixels, or the solid colour
};

struct XoTileCacheSprite {
    XoTileCacheRenderCallback render = nullptr;
    void* context = nullptr;
    int32_t x_offset = 0, y_offset = 0;
    uint8_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<uint16_t> grid;
};

// One grid cell during a frame: the open span of layers (first 0 and last 0xFFFF: closed).
struct XoTileCacheCell {
    uint16_t first = 0, last = 0;
    uint16_t first_before = 0, last_before = 0;
    bool closed() const { return first == 0 && last == 0xFFFF; }
    bool open() const { return first != 0 || (last != 0 && last != 0xFFFF); }
};

struct XoTileList {
    uint16_t head = 0, tail = 0;
};

struct XoTileCacheCellRange {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};

int32_t XoTileFloorDiv(int64_t a, int64_t b);
int32_t XoTileCeilDiv(int64_t a, int64_t b);

struct XoTileCache {
    bool valid = true;
    bool full_redraw = false;
    uint32_t tile_size = 32;
    uint32_t bytes_used = 0;
    uint32_t cache_limit = 0;
    uint32_t compositor_type = kXoTileCacheCompositorNone;
    XoTileCacheCompositor compositor;
    XoRectangle viewport = {0, 0, 0, 0};
    int32_t columns = 0, rows = 0;
    std::vector<std::vector<uint16_t>> cells;
    std::vector<XoTileCacheSprite> sprites;
    std::vector<XoTileCacheTile> tiles; // index = id; entry 0 is never a tile
    XoTileList active, dead, free_ids;
    uint16_t lru_cursor = 0;
    std::vector<uint16_t> composite;
    std::vector<uint16_t> layer_map;
    struct RenderEntry {
        XoTileCacheRenderCallback render;
        void* context;
    };
    std::vector<RenderEntry> layer_renders;
    uint32_t layer_count = 0;
    uint32_t previous_layer_count = 0;
    std::vector<uint16_t> new_scenery, new_sprite;
    std::vector<XoTileCacheCell> frame_cells;
    // The pixels new scenery is drawn into, kept from frame to frame.
    std::vector<uint32_t> scenery_pixels;
    XoTileCacheStatistics statistics;

    uint32_t tileBytes() const { return tile_size * tile_size * 4; }
    XoTileCacheCellRange touchedCells(const XoGIntegerRectangle& rect) const;
    XoTileCacheCellRange coveredCells(const XoGIntegerRectangle& rect) const;
    void unlink(XoTileList& list, uint16_t id);
    void pushHead(XoTileList& list, uint16_t id);
    void releasePixels(uint16_t id);
    void moveCursorPast(uint16_t id);
    void touch(uint16_t id);
    void retire(uint16_t id);
    void evictTail();
    bool makeRoom();
    bool allocateTile(uint16_t& r_id);
    void invalidateScenery(uint32_t low, uint32_t high, const XoGIntegerRectangle& rect);
    XoTileCacheSprite* sprite(uint32_t id);
    void closeSpan(int32_t column, int32_t row, bool opaque);
    bool fitSpriteGrid(XoTileCacheSprite& sprite, int32_t& x_left, int32_t& x_top, int32_t& x_right,
                       int32_t& x_bottom);
    bool storeTile(uint16_t id, const uint32_t* pixels, uint32_t stride_pixels);
    void renderNewSprites();
    void renderNewScenery();
};
