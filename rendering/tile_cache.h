// The tile cache of a stack window: a grid of square tiles over the window's viewport, each
// rendered once from the layers it shows and kept between frames while its content is
// unchanged, within a byte limit (least recently used tiles go first). Scenery layers stay
// where they are and are kept per span of layers; sprites (content that moves as a whole) keep
// grids of their own, so that moving or scrolling one reuses its tiles. A frame takes the
// layers front to back, renders only the tiles that are missing, and composes the window from
// tiles through a compositor: a record of callbacks, the software one blending tiles into the
// window surface's pixels with the ink combiners. Every failure (memory, limits, a callback)
// clears the cache's valid flag; a flush makes it valid again with a full redraw pending.
#pragma once

#include "graphics/geometry.h"
#include "graphics/image.h"
#include "graphics/region.h"

#include <cstdint>

struct XoGContext;
struct XoTileCache;

enum : uint32_t {
    kXoTileCacheCompositorNone = 0,
    kXoTileCacheCompositorSoftware = 1,
};

// The most tiles a cache holds (ids are 16-bit, 0 meaning none) and the largest grid: a tile's
// column and row are bytes.
inline constexpr uint32_t kXoTileCacheTileLimit = 65536;
inline constexpr uint32_t kXoTileCacheGridLimit = 256;

// The pixels a compositor writes into: a window surface, or an image in tests.
class XoStackSurface {
  public:
    // The part of `area` on the surface and its pixels (the first pixel is the part's top-left);
    // false when none of it is.
    virtual bool lockPixels(const XoGIntegerRectangle& area, XoGRaster& r_raster,
                            XoGIntegerRectangle& r_locked) = 0;
    virtual void unlockPixels(const XoGIntegerRectangle& locked, const XoGRaster& raster) = 0;

  protected:
    ~XoStackSurface() = default;
};

// Draws a layer into the context (translated and clipped to the tiles being rendered, whose
// bounds are given); false fails the frame.
using XoTileCacheRenderCallback = bool (*)(void* context, XoGContext* graphics,
                                           const XoGIntegerRectangle& dirty);

// A layer of a frame. `id` is the layer's id of the previous frame (scenery) or its sprite id,
// 0 for a new one; the frame writes the new id back.
struct XoTileCacheLayer {
    uint32_t id = 0;
    XoGIntegerRectangle region = {0, 0, 0, 0};
    bool opaque = false;
    XoGIntegerRectangle clip = {0, 0, 0, 0};
    uint32_t opacity = 255;
    uint32_t ink = 29;
    XoTileCacheRenderCallback render = nullptr;
    void* context = nullptr;
};

// A compositor: its context and callbacks (an empty one is not called).
struct XoTileCacheCompositor {
    void* context = nullptr;
    void (*destroy)(void* context) = nullptr;
    void (*flush)(void* context) = nullptr;
    bool (*beginTiling)(void* context) = nullptr;
    bool (*endTiling)(void* context) = nullptr;
    bool (*createTile)(void* context, uint32_t size, const void* pixels, uint32_t stride,
                       uintptr_t& r_handle) = nullptr;
    void (*destroyTile)(void* context, uintptr_t handle) = nullptr;
    bool (*beginFrame)(void* context, XoStackSurface* surface, XoGRegionRef region) = nullptr;
    bool (*endFrame)(void* context, XoStackSurface* surface) = nullptr;
    bool (*beginLayer)(void* context, const XoRectangle& clip, uint32_t opacity, uint32_t ink) = nullptr;
    bool (*endLayer)(void* context) = nullptr;
    bool (*compositeTile)(void* context, int32_t x, int32_t y, uintptr_t handle) = nullptr;
    bool (*compositeRect)(void* context, int32_t x, int32_t y, uint32_t colour) = nullptr;
    bool (*beginSnapshot)(void* context, XoPoint origin, XoPoint size, XoGRaster& raster) = nullptr;
    bool (*endSnapshot)(void* context, XoPoint origin, XoPoint size, XoGRaster& raster) = nullptr;
};

// What a cache has done, for tests and benchmarks.
struct XoTileCacheStatistics {
    uint32_t tiles_rendered = 0; // tiles stored from rendered pixels, all frames
    uint32_t tiles_reused = 0;   // tiles a frame found already rendered, all frames
    uint32_t tiles_active = 0;   // tiles holding content now
    uint32_t bytes_used = 0;
};

bool XoTileCacheCreate(uint32_t tile_size, uint32_t cache_limit, XoTileCache*& r_cache);
void XoTileCacheDestroy(XoTileCache* cache);
void XoTileCacheSetCompositor(XoTileCache* cache, uint32_t type);
uint32_t XoTileCacheGetCompositor(XoTileCache* cache);
bool XoTileCacheIsCompositorSupported(XoTileCache* cache, uint32_t type);
void XoTileCacheActivate(XoTileCache* cache);
void XoTileCacheDeactivate(XoTileCache* cache);
bool XoTileCacheIsValid(XoTileCache* cache);
bool XoTileCacheIsFlushRequired(XoTileCache* cache);
void XoTileCacheSetTileSize(XoTileCache* cache, uint32_t size);
uint32_t XoTileCacheGetTileSize(XoTileCache* cache);
void XoTileCacheSetCacheLimit(XoTileCache* cache, uint32_t bytes);
uint32_t XoTileCacheGetCacheLimit(XoTileCache* cache);
// A viewport whose grid would pass 256 columns or rows is refused: the cache becomes invalid
// and keeps its old grid.
void XoTileCacheSetViewport(XoTileCache* cache, const XoRectangle& viewport);
XoRectangle XoTileCacheGetViewport(XoTileCache* cache);
void XoTileCacheFlush(XoTileCache* cache);
void XoTileCacheCompact(XoTileCache* cache);
// Invalidation between frames, in device pixels; layer ids are those of the last frame.
void XoTileCacheInsertScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& rect);
void XoTileCacheUpdateScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& rect);
void XoTileCacheReshapeScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& old_rect,
                               const XoGIntegerRectangle& new_rect);
void XoTileCacheRemoveSprite(XoTileCache* cache, uint32_t sprite);
void XoTileCacheUpdateSprite(XoTileCache* cache, uint32_t sprite, const XoGIntegerRectangle& rect);
void XoTileCacheScrollSprite(XoTileCache* cache, uint32_t sprite, int32_t dx, int32_t dy);

// A frame: begin, the layers front to back, end; then composite (any number of times).
void XoTileCacheBeginFrame(XoTileCache* cache);
void XoTileCacheRenderScenery(XoTileCache* cache, XoTileCacheLayer& layer);
void XoTileCacheRenderSprite(XoTileCache* cache, XoTileCacheLayer& layer);
// The stack's background, handed to every frame last: opaque black over the viewport.
void XoTileCacheRenderBackground(XoTileCache* cache, uint32_t& x_id);
void XoTileCacheEndFrame(XoTileCache* cache);
void XoTileCacheComposite(XoTileCache* cache, XoStackSurface* surface, XoGRegionRef region);
// Composes into a new image; only compositors with snapshot callbacks can (the software one
// cannot).
bool XoTileCacheSnapshot(XoTileCache* cache, XoPoint origin, XoPoint size, XoGRaster& r_raster);

XoTileCacheStatistics XoTileCacheGetStatistics(XoTileCache* cache);

// The software compositor's callbacks for a cache (context left empty when memory runs out).
void XoSoftwareCompositorFill(XoTileCache* cache, XoTileCacheCompositor& r_compositor);
