// Frames of the tile cache: the per-frame cell spans, closing spans into tiles (kept ones
// reused, missing ones allocated), sprites with their grids and groups in the composite list,
// rendering the missing tiles (all new scenery tiles in one bitmap, each layer drawn at most
// once; each sprite's new tiles with one call), storing them (a tile of one colour keeps no
// pixels), and compositing the window from the composite list.
#include "graphics/context.h"
#include "rendering/tile_cache_internal.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Stored as last together with a first of 0 to mark a cell that opaque content has closed: layers
// further back add nothing to it.
constexpr uint16_t kClosedLast = 0xFFFF;

void PushWide(std::vector<uint16_t>& list, int32_t value) {
    // The high half goes first and the low half second; RunCompositeList, which reads the list
    // from its end, meets them in the opposite order and joins them again. Going through unsigned
    // keeps negative values intact.
    auto bits = static_cast<uint32_t>(value);
    list.push_back(static_cast<uint16_t>(bits >> 16));
    list.push_back(static_cast<uint16_t>(bits & 0xFFFF));
}

// The region of tile squares and its bounds.
struct SquareRegion {
    XoGRegionRef region = nullptr;
    ~SquareRegion() {
        if (region != nullptr) XoGRegionDestroy(region);
    }
};

// A bitmap with a context over it, released together.
struct TileBitmap {
    std::vector<uint32_t> pixels;
    XoGContext* context = nullptr;
    uint32_t width = 0, height = 0;
    // The context draws into the pixel vector, so it is released here, before the vector member is
    // destroyed.
    ~TileBitmap() {
        if (context != nullptr) XoGContextRelease(context);
    }
    // Only the squares of the new tiles are kept, so what is drawn beyond them does not matter:
    // squares that fill at least half their bounds are drawn through the bounds, one clip box,
    // which the raster engine fills fastest; sparse ones through their region.
    // Without `clear` the pixels are those the storage held (each new square is cleared before
    // it is drawn).
    bool make(const XoGIntegerRectangle& bounds, XoGRegionRef clip, bool clear = true) {
        width = bounds.width;
        height = bounds.height;
        size_t count = static_cast<size_t>(width) * height;
        // Without clearing, the vector only grows, and a larger buffer from an earlier frame is
        // used as it is. It must not be resized once the context below holds its address.
        if (clear)
            pixels.assign(count, 0);
        else if (pixels.size() < count)
            pixels.resize(count);
        if (!XoGContextCreateWithPixels(width, height, width * 4, pixels.data(), true, context)) return false;
        // Callbacks draw in the coordinates of the bounds; the shift puts the top-left of the
        // bounds at pixel 0, 0 of the bitmap.
        XoGContextTranslateCTM(context, -static_cast<float>(bounds.x), -static_cast<float>(bounds.y));
        uint64_t area = 0;
        XoGRegionIterate(
            clip,
            [](void* data, const XoGIntegerRectangle& r) {
                *static_cast<uint64_t*>(data) += uint64_t(r.width) * r.height;
                return true;
            },
            &area);
        // Two 32-pixel squares on a diagonal have 2048 of the 4096 pixels of their bounds, exactly
        // half, so they are drawn through the box. One more empty column or row of tiles would
        // switch to the region.
        if (area * 2 >= uint64_t(width) * height)
            XoGContextClipToRect(context, float(bounds.x), float(bounds.y), float(width), float(height));
        else
            XoGContextClipToRegion(context, clip);
        return true;
    }
    void clearSquare(int32_t x, int32_t y, uint32_t size) {
        for (uint32_t row = 0; row < size; row++)
            std::memset(&pixels[static_cast<size_t>(y + row) * width + x], 0, size * 4);
    }
};

} // namespace

// Beginning a frame.

void XoTileCacheBeginFrame(XoTileCache* cache) {
    if (!cache->valid) return;
    try {
        if (!cache->full_redraw) cache->layer_map.resize(cache->layer_count + 1, 0);
        cache->previous_layer_count = cache->layer_count;
        // Sized by the grid as it is now and indexed by columns until the frame ends, so the
        // viewport and tile size must not change between begin and end.
        cache->frame_cells.assign(static_cast<size_t>(cache->columns) * cache->rows, XoTileCacheCell{});
    } catch (const std::bad_alloc&) {
        cache->valid = false;
        return;
    }
    // The tiles retired since the last frame give their pixels back now.
    while (cache->dead.tail != 0) {
        uint16_t id = cache->dead.tail;
        cache->unlink(cache->dead, id);
        cache->pushHead(cache->free_ids, id);
        cache->releasePixels(id);
    }
    cache->composite.clear();
    cache->new_scenery.clear();
    cache->new_sprite.clear();
    cache->layer_count = 0;
    // Entry 0 is a filler, which lets a layer's id be used directly as its index.
    cache->layer_renders.assign(1, XoTileCache::RenderEntry{nullptr, nullptr});
    // Nothing has been used yet, so eviction may take the whole active list. Each touch moves a
    // tile ahead of this point, and the cursor reaches 0 when only this frame's tiles are left.
    cache->lru_cursor = cache->active.head;
}

// Turns the layers gathered in a cell into one tile, kept or new, and puts it on the composite
// list. The span runs from first, its front-most layer, to last, its back-most, and ids grow
// toward the back.
void XoTileCache::closeSpan(int32_t column, int32_t row, bool opaque) {
    XoTileCacheCell& cell = frame_cells[static_cast<size_t>(row) * columns + column];
    uint16_t id = 0;
    // The tiles in the cell lists still carry the layer ids of the previous frame, so the search
    // uses the before-ids. When either end of the span is a new layer its before-id is 0, and no
    // kept tile can match.
    if (cell.first_before != 0 && cell.last_before != 0) {
        for (uint16_t candidate : cells[static_cast<size_t>(row) * columns + column]) {
            const XoTileCacheTile& tile = tiles[candidate];
            if (tile.first == cell.first_before && tile.last == cell.last_before) {
                id = candidate;
                touch(id);
                break;
            }
        }
    }
    if (id == 0) {
        if (!allocateTile(id)) return;
        XoTileCacheTile& tile = tiles[id];
        // A new tile takes this frame's ids. It stays out of the cell list until the frame ends,
        // so that the two numberings do not mix in the search above.
        tile.first = cell.first;
        tile.last = cell.last;
        tile.column = static_cast<uint8_t>(column);
        tile.row = static_cast<uint8_t>(row);
        // A provisional value, as nothing is drawn yet: storeTile replaces it with what the pixels
        // show.
        tile.coverage = opaque ? 0xFF : 0x7F;
        new_scenery.push_back(id);
    }
    // A kept tile has its measured coverage. At 0 it is fully transparent and need not be
    // composited; at 0xFF it hides everything behind it, even when the caller passed opaque as
    // false. In between, the cell starts an empty span for the layers further back.
    uint8_t coverage = tiles[id].coverage;
    if (coverage != 0) composite.push_back(id);
    if (coverage == 0xFF)
        cell = XoTileCacheCell{0, kClosedLast, 0, 0};
    else
        cell = XoTileCacheCell{};
}

// Adds a layer to the span of each cell it touches and draws nothing: the callback is stored and
// first called when the frame ends. Its context must therefore stay usable until
// XoTileCacheEndFrame returns.
void XoTileCacheRenderScenery(XoTileCache* cache, XoTileCacheLayer& layer) {
    if (!cache->valid) return;
    // After a flush the caller's ids belong to a numbering that no tile uses any more.
    uint32_t old_id = cache->full_redraw ? 0 : layer.id;
    try {
        uint32_t id = ++cache->layer_count;
        cache->layer_renders.push_back({layer.render, layer.context});
        // Records how the layer's id changes between the two frames, for the renumbering of kept
        // tiles in renderNewScenery.
        if (old_id != 0 && old_id < cache->layer_map.size())
            cache->layer_map[old_id] = static_cast<uint16_t>(id);
        XoTileCacheCellRange touched = cache->touchedCells(layer.region);
        XoTileCacheCellRange covered = cache->coveredCells(layer.region);
        // The layer hides what is behind it only if it is opaque and drawn at full opacity, and
        // then only in the cells it covers whole. In cells it touches in part the span stays open
        // for the layers behind.
        bool closes = layer.opaque && layer.opacity == 255;
        for (int32_t row = touched.top; row < touched.bottom; row++)
            for (int32_t column = touched.left; column < touched.right; column++) {
                XoTileCacheCell& cell =
                    cache->frame_cells[static_cast<size_t>(row) * cache->columns + column];
                if (cell.closed()) continue;
                // The first layer to reach the cell is its front-most one and fixes the front end
                // of the span. Each later layer moves only the back end: layers 1 and 3 over a
                // cell give the span 1 to 3.
                if (cell.first == 0) {
                    cell.first = static_cast<uint16_t>(id);
                    cell.first_before = static_cast<uint16_t>(old_id);
                }
                cell.last = static_cast<uint16_t>(id);
                cell.last_before = static_cast<uint16_t>(old_id);
                if (closes && column >= covered.left && column < covered.right && row >= covered.top &&
                    row < covered.bottom)
                    cache->closeSpan(column, row, true);
                // closeSpan may have failed for want of tile ids. The layer then keeps the id it
                // came with.
                if (!cache->valid) return;
            }
        layer.id = id;
    } catch (const std::bad_alloc&) {
        cache->valid = false;
    }
}

void XoTileCacheRenderBackground(XoTileCache* cache, uint32_t& x_id) {
    // The background covers the viewport's whole grid, so that it closes every cell, the
    // partial ones at the edges too (not a fixed area larger than any window).
    XoTileCacheLayer layer;
    // The id goes in and comes back like any layer's, so spans that end at the background can be
    // matched with tiles of the previous frame.
    layer.id = x_id;
    layer.region = {cache->viewport.x, cache->viewport.y,
                    static_cast<uint32_t>(cache->columns) * cache->tile_size,
                    static_cast<uint32_t>(cache->rows) * cache->tile_size};
    layer.clip = layer.region;
    layer.opaque = true;
    layer.opacity = 255;
    layer.ink = 29;
    layer.render = [](void*, XoGContext* context, const XoGIntegerRectangle& dirty) {
        XoGContextSetFillRGBA(context, 0, 0, 0, 1);
        XoGContextAddRectangle(context, static_cast<float>(dirty.x), static_cast<float>(dirty.y),
                               static_cast<float>(dirty.width), static_cast<float>(dirty.height));
        return XoGContextFill(context);
    };
    XoTileCacheRenderScenery(cache, layer);
    x_id = layer.id;
}

// Sprites.

bool XoTileCache::fitSpriteGrid(XoTileCacheSprite& sprite, int32_t& x_left, int32_t& x_top, int32_t& x_right,
                                int32_t& x_bottom) {
    int32_t width = sprite.right - sprite.left;
    // The grid grows to hold the range asked for and every tile it has.
    int32_t left = x_left, top = x_top, right = x_right, bottom = x_bottom;
    for (int32_t row = sprite.top; row < sprite.bottom; row++)
        for (int32_t column = sprite.left; column < sprite.right; column++)
            if (sprite.grid[static_cast<size_t>(row - sprite.top) * width + (column - sprite.left)] != 0) {
                left = std::min(left, column);
                right = std::max(right, column + 1);
                top = std::min(top, row);
                bottom = std::max(bottom, row + 1);
            }
    if (left == sprite.left && top == sprite.top && right == sprite.right && bottom == sprite.bottom)
        return true;
    // Into the byte range of grid coordinates.
    auto shift = [](int32_t& low, int32_t& high) {
        int32_t delta = 0;
        if (low < 0) {
            delta = -low;
            low = 0;
            high = std::min(high + delta, 255);
        } else if (high > 255) {
            delta = 255 - high;
            low = std::max(low + delta, 0);
            high = 255;
        }
        return delta;
    };
    int32_t dx = shift(left, right), dy = shift(top, bottom);
    std::vector<uint16_t> grid(static_cast<size_t>(right - left) * (bottom - top), 0);
    int32_t new_width = right - left;
    for (int32_t row = sprite.top; row < sprite.bottom; row++)
        for (int32_t column = sprite.left; column < sprite.right; column++) {
            uint16_t id = sprite.grid[static_cast<size_t>(row - sprite.top) * width + (column - sprite.left)];
            if (id == 0) continue;
            int32_t new_column = column + dx, new_row = row + dy;
            // A tile shifted past the last column or row the bytes hold is dropped.
            if (new_column > 254 || new_row > 254 || new_column < left || new_column >= right ||
                new_row < top || new_row >= bottom) {
                retire(id);
                continue;
            }
            // The record has to follow the shift, since evictTail finds a tile's grid entry
            // through its column and row.
            tiles[id].column = static_cast<uint8_t>(new_column);
            tiles[id].row = static_cast<uint8_t>(new_row);
            grid[static_cast<size_t>(new_row - top) * new_width + (new_column - left)] = id;
        }
    sprite.grid = std::move(grid);
    sprite.left = static_cast<uint8_t>(left);
    sprite.top = static_cast<uint8_t>(top);
    sprite.right = static_cast<uint8_t>(right);
    sprite.bottom = static_cast<uint8_t>(bottom);
    // The offsets move with the columns and rows, so each tile still shows the same part of the
    // sprite. With 32-pixel tiles a shift of 2 columns adds 64 to the offset.
    sprite.x_offset += dx * static_cast<int32_t>(tile_size);
    sprite.y_offset += dy * static_cast<int32_t>(tile_size);
    x_left += dx;
    x_right += dx;
    x_top += dy;
    x_bottom += dy;
    return true;
}

// Gives the sprite a slot if it has none, closes the scenery in front of it, and adds its visible
// tiles to the composite list as a group with its own position, clip, opacity and ink. Missing
// tiles are allocated here and drawn when the frame ends.
void XoTileCacheRenderSprite(XoTileCache* cache, XoTileCacheLayer& layer) {
    if (!cache->valid) return;
    try {
        uint32_t id = cache->full_redraw ? 0 : layer.id;
        if (id == 0 || id > cache->sprites.size() || cache->sprites[id - 1].render == nullptr) {
            size_t slot = 0;
            while (slot < cache->sprites.size() && cache->sprites[slot].render != nullptr)
                slot++;
            if (slot == cache->sprites.size()) {
                if (cache->sprites.size() >= 65536) {
                    cache->valid = false;
                    return;
                }
                // Growing moves the sprite records, so the references below are taken only
                // afterwards. The slot found is the first of the new ones.
                cache->sprites.resize(std::max<size_t>(4, cache->sprites.size() * 2));
            }
            XoTileCacheSprite& made = cache->sprites[slot];
            made = XoTileCacheSprite{};
            // The sprite's local origin starts in the middle of the grid, which leaves room for
            // tiles on all sides as it scrolls. With 32-pixel tiles it is at 32 * 128 = 4096, the
            // left edge of column 128.
            int32_t middle = static_cast<int32_t>(cache->tile_size) * (cache->tile_size >= 256 ? 64 : 128);
            made.x_offset = made.y_offset = middle;
            id = static_cast<uint32_t>(slot + 1);
            layer.id = id;
        }
        XoTileCacheSprite& sprite = cache->sprites[id - 1];
        sprite.render = layer.render;
        sprite.context = layer.context;
        XoGIntegerRectangle view = {cache->viewport.x, cache->viewport.y, cache->viewport.width,
                                    cache->viewport.height};
        XoGIntegerRectangle visible =
            XoGIntegerRectangleIntersection(XoGIntegerRectangleIntersection(layer.region, layer.clip), view);
        // A sprite that is out of view keeps its slot and its tiles. As the tiles are not touched,
        // they are open to eviction.
        if (visible.width == 0 || visible.height == 0) return;
        // Scenery in front of the sprite becomes tiles of its own, composited above it.
        XoTileCacheCellRange touched = cache->touchedCells(visible);
        for (int32_t row = touched.top; row < touched.bottom; row++)
            for (int32_t column = touched.left; column < touched.right; column++)
                if (cache->frame_cells[static_cast<size_t>(row) * cache->columns + column].open())
                    cache->closeSpan(column, row, false);
        int64_t s = cache->tile_size;
        // The visible part in grid pixels: from the device to the sprite's region, then by the
        // offset into the grid. With the region at x 50, the visible part at 60 and an offset of
        // 4096, gx is 4106, which is column 128 for 32-pixel tiles.
        int64_t gx = int64_t(visible.x) - layer.region.x + sprite.x_offset;
        int64_t gy = int64_t(visible.y) - layer.region.y + sprite.y_offset;
        int32_t left = XoTileFloorDiv(gx, s), right = XoTileCeilDiv(gx + visible.width, s);
        int32_t top = XoTileFloorDiv(gy, s), bottom = XoTileCeilDiv(gy + visible.height, s);
        // This may shift the four range values together with the sprite's offsets, so gx and gy
        // are out of date after it. The code below works from the range and the new offsets.
        if (!cache->fitSpriteGrid(sprite, left, top, right, bottom)) return;
        size_t group_start = cache->composite.size();
        bool any = false;
        int32_t width = sprite.right - sprite.left;
        auto closed = [&](int32_t c, int32_t r) {
            return cache->frame_cells[static_cast<size_t>(r) * cache->columns + c].closed();
        };
        for (int32_t row = std::max<int32_t>(top, sprite.top); row < std::min<int32_t>(bottom, sprite.bottom);
             row++)
            for (int32_t column = std::max<int32_t>(left, sprite.left);
                 column < std::min<int32_t>(right, sprite.right); column++) {
                // The tile's corner relative to the viewport. It need not lie on a cell edge, so
                // the tile can overlap two cells each way: with 32-pixel tiles, tx 40 overlaps
                // columns 1 and 2, and tx 64 only column 2. The tests of the four corner cells
                // therefore cover every cell it lies on.
                int64_t tx = int64_t(column) * s - sprite.x_offset + layer.region.x - cache->viewport.x;
                int64_t ty = int64_t(row) * s - sprite.y_offset + layer.region.y - cache->viewport.y;
                int32_t c0 = std::max(0, XoTileFloorDiv(tx, s));
                int32_t c1 = std::min(cache->columns - 1, XoTileCeilDiv(tx, s));
                int32_t r0 = std::max(0, XoTileFloorDiv(ty, s));
                int32_t r1 = std::min(cache->rows - 1, XoTileCeilDiv(ty, s));
                // Hidden behind closed cells: neither rendered nor composited.
                if (c0 <= c1 && r0 <= r1 && closed(c0, r0) && closed(c1, r0) && closed(c0, r1) &&
                    closed(c1, r1))
                    continue;
                if (!any) {
                    // This zero is the front end of the group. Tile ids are never 0, so a zero is
                    // free to serve as a marker.
                    cache->composite.push_back(0);
                    any = true;
                }
                uint16_t tile_id =
                    sprite.grid[static_cast<size_t>(row - sprite.top) * width + (column - sprite.left)];
                if (tile_id != 0) {
                    cache->touch(tile_id);
                } else {
                    // The allocation can move the tile records, so the reference is taken after
                    // it. The id enters the sprite's grid only in renderNewSprites.
                    if (!cache->allocateTile(tile_id)) continue;
                    XoTileCacheTile& tile = cache->tiles[tile_id];
                    // In a sprite tile first is the sprite's id and last is 0, which tells it
                    // apart from a scenery tile.
                    tile.first = static_cast<uint16_t>(id);
                    tile.last = 0;
                    tile.column = static_cast<uint8_t>(column);
                    tile.row = static_cast<uint8_t>(row);
                    tile.coverage = layer.opaque ? 0xFF : 0x7F;
                    cache->new_sprite.push_back(tile_id);
                }
                if (cache->tiles[tile_id].coverage != 0) cache->composite.push_back(tile_id);
            }
        // The description goes behind the tiles, because the list is read from its end and must
        // set up the group before meeting them. It takes 13 words, one for opacity and ink and two
        // for each of six numbers, followed by a zero. RunCompositeList relies on this order and
        // count.
        if (any && cache->composite.size() > group_start + 1) {
            std::vector<uint16_t>& list = cache->composite;
            // Opacity takes the high byte and ink the low one, so both must be below 256: 255 and
            // 29 make 65309, and 65309 >> 8 gives 255 back.
            list.push_back(static_cast<uint16_t>(layer.opacity * 256 + layer.ink));
            PushWide(list, static_cast<int32_t>(layer.clip.height));
            PushWide(list, static_cast<int32_t>(layer.clip.width));
            PushWide(list, layer.clip.y);
            PushWide(list, layer.clip.x);
            PushWide(list, layer.region.y - cache->viewport.y - sprite.y_offset);
            PushWide(list, layer.region.x - cache->viewport.x - sprite.x_offset);
            list.push_back(0);
        } else if (any) {
            // Each tile was fully transparent, so the opening marker is taken off again. Left
            // alone, it would be read as the start of a group.
            cache->composite.resize(group_start);
        }
        if (layer.opaque && layer.opacity == 255) {
            // Cells that the sprite fills are closed just as by opaque scenery. The visible part
            // is used and not the region, because the clip can leave some of the region undrawn.
            XoTileCacheCellRange covered = cache->coveredCells(visible);
            for (int32_t row = covered.top; row < covered.bottom; row++)
                for (int32_t column = covered.left; column < covered.right; column++)
                    cache->frame_cells[static_cast<size_t>(row) * cache->columns + column] =
                        XoTileCacheCell{0, kClosedLast, 0, 0};
        }
    } catch (const std::bad_alloc&) {
        cache->valid = false;
    }
}

// Ending a frame: rendering and storing the new tiles.

bool XoTileCache::storeTile(uint16_t id, const uint32_t* pixels, uint32_t stride_pixels) {
    uint32_t s = tile_size;
    const uint32_t* source = pixels;
    uint32_t stride = stride_pixels;
    uint32_t all = 0xFFFFFFFF, any = 0;
    for (uint32_t row = 0; row < s; row++)
        for (uint32_t column = 0; column < s; column++) {
            uint32_t pixel = source[static_cast<size_t>(row) * stride + column];
            // The AND and the OR of all pixels are equal only when every pixel is the same. The
            // AND also answers whether all are opaque: its top byte is 0xFF only if each pixel has
            // alpha 0xFF. For 0xFF000000 and 0xFFFFFFFF the two results differ, but the tile
            // counts as opaque.
            all &= pixel;
            any |= pixel;
        }
    XoTileCacheTile& tile = tiles[id];
    statistics.tiles_rendered++;
    if (all == any) {
        // One colour: kept as that colour, no pixels.
        tile.solid = 1;
        // With solid set, the handle is the colour itself. A transparent tile has coverage 0 here,
        // so it is skipped in compositing and, once reused, left off the composite list.
        tile.handle = all;
        tile.coverage = static_cast<uint8_t>(all >> 24);
        return true;
    }
    // Room is made before the compositor allocates, so that bytes_used stays within the limit. No
    // tile of this frame can be evicted for it; if only those are left, the frame fails.
    if (!makeRoom()) return false;
    tiles[id].solid = 0;
    tiles[id].coverage = (all >> 24) == 0xFF ? 0xFF : 0x7F;
    uintptr_t handle = 0;
    if (compositor.createTile == nullptr ||
        !compositor.createTile(compositor.context, s, source, stride * 4, handle)) {
        valid = false;
        return false;
    }
    tiles[id].handle = handle;
    bytes_used += tileBytes();
    return true;
}

// Draws the new tiles of each sprite with one callback into a bitmap around them, then cuts the
// bitmap into tiles.
void XoTileCache::renderNewSprites() {
    uint32_t s = tile_size;
    size_t start = 0;
    while (start < new_sprite.size() && valid) {
        uint16_t sprite_id = tiles[new_sprite[start]].first;
        size_t end = start;
        // XoTileCacheRenderSprite adds a sprite's tiles in one go, so a run of equal ids is all
        // that the call added.
        while (end < new_sprite.size() && tiles[new_sprite[end]].first == sprite_id)
            end++;
        XoTileCacheSprite& sprite = sprites[sprite_id - 1];
        SquareRegion squares;
        if (!XoGRegionCreate(squares.region)) {
            valid = false;
            return;
        }
        uint32_t min_column = 255, min_row = 255;
        for (size_t i = start; i < end; i++) {
            const XoTileCacheTile& tile = tiles[new_sprite[i]];
            min_column = std::min<uint32_t>(min_column, tile.column);
            min_row = std::min<uint32_t>(min_row, tile.row);
            XoGRegionAddRect(squares.region, {int32_t(tile.column * s), int32_t(tile.row * s), s, s});
        }
        // From grid pixels to the sprite's own coordinates, in which its callback draws. A tile at
        // column 128 with an offset of 4096 and 32-pixel tiles goes to x 0.
        XoGRegionOffset(squares.region, -sprite.x_offset, -sprite.y_offset);
        XoGIntegerRectangle bounds = XoGRegionGetBounds(squares.region);
        TileBitmap bitmap;
        if (!bitmap.make(bounds, squares.region) || sprite.render == nullptr ||
            !sprite.render(sprite.context, bitmap.context, bounds)) {
            valid = false;
            return;
        }
        int32_t width = sprite.right - sprite.left;
        for (size_t i = start; i < end && valid; i++) {
            uint16_t id = new_sprite[i];
            const XoTileCacheTile& tile = tiles[id];
            // From here on the next frame can find the tile. This write relies on fitSpriteGrid
            // having made the grid wide enough for every tile allocated in this frame.
            sprite.grid[static_cast<size_t>(tile.row - sprite.top) * width + (tile.column - sprite.left)] =
                id;
            // The bitmap starts at the smallest column and row among the new tiles: column 130
            // with a smallest column of 128 begins at pixel 64 when tiles are 32 wide.
            size_t x = (tile.column - min_column) * s, y = (tile.row - min_row) * s;
            storeTile(id, &bitmap.pixels[y * bitmap.width + x], bitmap.width);
        }
        start = end;
    }
}

// Draws the layers from back to front into one bitmap shared by all new tiles. A tile's square is
// cleared when drawing reaches its back-most layer and copied out after its front-most one, so
// what other layers leave in the square before or after does not count.
void XoTileCache::renderNewScenery() {
    if (new_scenery.empty()) return;
    uint32_t s = tile_size;
    std::vector<uint16_t> by_first = new_scenery, by_last = new_scenery;
    // by_first is read from its start, the highest first coming first, and by_last is popped from
    // its end, the highest last coming first. Both then follow the layers as they count down from
    // back to front.
    std::stable_sort(by_first.begin(), by_first.end(),
                     [&](uint16_t a, uint16_t b) { return tiles[a].first > tiles[b].first; });
    std::stable_sort(by_last.begin(), by_last.end(),
                     [&](uint16_t a, uint16_t b) { return tiles[a].last < tiles[b].last; });
    SquareRegion squares;
    if (!XoGRegionCreate(squares.region)) {
        valid = false;
        return;
    }
    // Columns and rows are bytes, so 255 and 0 are starting values that any tile can replace.
    uint32_t min_column = 255, min_row = 255, max_column = 0, max_row = 0;
    // The squares go into the region at once.
    std::vector<XoGIntegerRectangle> square_list;
    square_list.reserve(new_scenery.size());
    for (uint16_t id : new_scenery) {
        const XoTileCacheTile& tile = tiles[id];
        min_column = std::min<uint32_t>(min_column, tile.column);
        min_row = std::min<uint32_t>(min_row, tile.row);
        max_column = std::max<uint32_t>(max_column, tile.column);
        max_row = std::max<uint32_t>(max_row, tile.row);
        square_list.push_back(
            {int32_t(viewport.x + tile.column * s), int32_t(viewport.y + tile.row * s), s, s});
    }
    if (!XoGRegionAddRects(squares.region, square_list.data(), uint32_t(square_list.size()))) {
        valid = false;
        return;
    }
    XoGIntegerRectangle bounds = XoGRegionGetBounds(squares.region);
    // The storage of the last frame's drawing serves again, uncleared.
    TileBitmap bitmap;
    // The buffer is lent to the bitmap and handed back after drawing, which saves an allocation in
    // each frame. Its old content is harmless, since each square is cleared before its tile
    // starts.
    bitmap.pixels.swap(scenery_pixels);
    if (!bitmap.make(bounds, squares.region, false)) {
        valid = false;
        return;
    }
    uint32_t state_columns = max_column - min_column + 1;
    // One state for each square: 0 untouched, 1 stored, 2 being drawn. A cell can have several new
    // tiles when sprites split its layers. Their spans do not overlap, so the one further back is
    // stored before the next clears the square.
    std::vector<uint8_t> state(static_cast<size_t>(state_columns) * (max_row - min_row + 1), 0);
    auto square_of = [&](const XoTileCacheTile& tile, size_t& r_x, size_t& r_y) {
        r_x = (tile.column - min_column) * s;
        r_y = (tile.row - min_row) * s;
    };
    auto state_of = [&](const XoTileCacheTile& tile) -> uint8_t& {
        return state[static_cast<size_t>(tile.row - min_row) * state_columns + (tile.column - min_column)];
    };
    // For a tile A of layers 1 to 3 and a tile B of 2 to 5, drawing starts at layer 5 with B's
    // square cleared. Layers 5 and 4 are drawn, A's square is cleared at 3, then 3 and 2 are drawn
    // and B is stored, and after layer 1 A is stored.
    size_t first_index = 0;
    uint32_t layer = tiles[by_last.back()].last;
    while (valid) {
        // The tiles whose span starts (back-most) at this layer begin from transparent.
        while (!by_last.empty() && tiles[by_last.back()].last == layer) {
            XoTileCacheTile& tile = tiles[by_last.back()];
            uint8_t& cell_state = state_of(tile);
            if (cell_state < 2) {
                size_t x, y;
                square_of(tile, x, y);
                bitmap.clearSquare(static_cast<int32_t>(x), static_cast<int32_t>(y), s);
            }
            cell_state = 2;
            by_last.pop_back();
        }
        // The next layer at which a tile begins. Drawing must pause there, because that tile's
        // square has to be cleared before the layer is drawn. With no tile left to begin, 0 lets
        // the count run down to layer 1.
        uint32_t next = by_last.empty() ? 0 : tiles[by_last.back()].last;
        while (layer > next && valid) {
            // Once every tile is stored there is nothing left to draw for, and the remaining
            // layers are only counted down.
            if (first_index < by_first.size()) {
                const RenderEntry& entry =
                    layer < layer_renders.size() ? layer_renders[layer] : RenderEntry{nullptr, nullptr};
                if (entry.render != nullptr && !entry.render(entry.context, bitmap.context, bounds)) {
                    valid = false;
                    break;
                }
            }
            // The tiles whose span ends (front-most) here are complete.
            while (first_index < by_first.size() && tiles[by_first[first_index]].first == layer) {
                XoTileCacheTile& tile = tiles[by_first[first_index]];
                size_t x, y;
                square_of(tile, x, y);
                state_of(tile) = 1;
                storeTile(by_first[first_index], &bitmap.pixels[y * bitmap.width + x], bitmap.width);
                first_index++;
            }
            layer--;
        }
        if (by_last.empty()) break;
    }
    // The context still points at this buffer, but a swap does not move the elements and nothing
    // more is drawn.
    scenery_pixels.swap(bitmap.pixels);
    // The kept tiles take this frame's layer ids; the new ones join their cells.
    std::vector<uint16_t> placed = new_scenery;
    // Sorted in the order in which the loops below visit the cells, so a single pass hands out all
    // new tiles.
    std::stable_sort(placed.begin(), placed.end(), [&](uint16_t a, uint16_t b) {
        return tiles[a].row != tiles[b].row ? tiles[a].row < tiles[b].row : tiles[a].column < tiles[b].column;
    });
    auto map = [&](uint16_t old) -> uint16_t { return old < layer_map.size() ? layer_map[old] : 0; };
    size_t next_new = 0;
    for (int32_t row = 0; row < rows; row++)
        for (int32_t column = 0; column < columns; column++) {
            std::vector<uint16_t>& list = cells[static_cast<size_t>(row) * columns + column];
            for (uint16_t id : list) {
                // The renumbering comes before the new tiles are added to the list. They already
                // carry this frame's ids and would be mapped a second time.
                tiles[id].first = map(tiles[id].first);
                tiles[id].last = map(tiles[id].last);
            }
            while (next_new < placed.size() && tiles[placed[next_new]].row == row &&
                   tiles[placed[next_new]].column == column)
                list.push_back(placed[next_new++]);
        }
}

// Renders what the frame lacks, between the compositor's beginTiling and endTiling. Each step runs
// only while the cache is valid, so after a failure the rest is skipped, endTiling too.
void XoTileCacheEndFrame(XoTileCache* cache) {
    std::vector<XoTileCacheCell>().swap(cache->frame_cells);
    try {
        if (cache->valid && cache->compositor.beginTiling != nullptr &&
            !cache->compositor.beginTiling(cache->compositor.context))
            cache->valid = false;
        if (cache->valid) cache->renderNewSprites();
        if (cache->valid) cache->renderNewScenery();
        if (cache->valid && cache->compositor.endTiling != nullptr &&
            !cache->compositor.endTiling(cache->compositor.context))
            cache->valid = false;
    } catch (const std::bad_alloc&) {
        cache->valid = false;
    }
    // Cleared after a failed frame too. The cache is then invalid, and the flush that makes it
    // usable again sets the flag anew.
    cache->full_redraw = false;
}

// Compositing.

namespace {

// The list was filled front to back, so reading it from the end paints back to front. A zero
// outside a group begins one and is followed by its 13 words; the next zero ends it. A callback
// that is not set counts as a success.
bool RunCompositeList(XoTileCache* cache) {
    const XoTileCacheCompositor& compositor = cache->compositor;
    const std::vector<uint16_t>& list = cache->composite;
    int32_t origin_x = cache->viewport.x, origin_y = cache->viewport.y;
    bool group = false;
    int64_t s = cache->tile_size;
    for (size_t index = list.size(); index-- > 0;) {
        uint16_t entry = list[index];
        if (entry != 0) {
            const XoTileCacheTile& tile = cache->tiles[entry];
            // For scenery the origin is the viewport's corner. Inside a group it is the corner of
            // the sprite's grid, often far to the left: with a region at x 50 and an offset of
            // 4096 it is -4046, and column 128 of 32-pixel tiles lands at x 50.
            auto x = static_cast<int32_t>(origin_x + tile.column * s),
                 y = static_cast<int32_t>(origin_y + tile.row * s);
            bool ok = true;
            if (tile.solid == 0 && tile.handle != 0) {
                if (compositor.compositeTile != nullptr)
                    ok = compositor.compositeTile(compositor.context, x, y, tile.handle);
            } else if (tile.solid != 0 && tile.coverage != 0) {
                if (compositor.compositeRect != nullptr)
                    ok = compositor.compositeRect(compositor.context, x, y,
                                                  static_cast<uint32_t>(tile.handle));
            }
            if (!ok) return false;
            continue;
        }
        if (group) {
            // The group ends: tiles after it sit at their cells again.
            origin_x = cache->viewport.x;
            origin_y = cache->viewport.y;
            group = false;
            if (compositor.endLayer != nullptr && !compositor.endLayer(compositor.context)) return false;
            continue;
        }
        // A group needs its 13 words in front of the marker; a shorter list is refused before
        // anything is read from below its start.
        if (index < 13) return false;
        auto wide = [&](size_t at) {
            return static_cast<int32_t>((static_cast<uint32_t>(list[at - 1]) << 16) | list[at]);
        };
        // Reading back from the marker: origin x, origin y, clip x, y, width, height, ink.
        int32_t gx = wide(index - 1), gy = wide(index - 3);
        int32_t cx = wide(index - 5), cy = wide(index - 7);
        int32_t cw = wide(index - 9), ch = wide(index - 11);
        uint16_t ink = list[index - 13];
        // Skips the words as a block, so a zero among them is not taken for a marker. The loop's
        // own step then moves on to the group's back-most tile.
        index -= 13;
        origin_x = cache->viewport.x + gx;
        origin_y = cache->viewport.y + gy;
        group = true;
        // The rectangle's fields are 16 bits wide, so the values are limited to what fits: a width
        // of 70000 becomes 65535 where a plain cast would make it 4464.
        XoRectangle clip = {static_cast<int16_t>(std::clamp(cx, -32768, 32767)),
                            static_cast<int16_t>(std::clamp(cy, -32768, 32767)),
                            static_cast<uint16_t>(std::clamp(cw, 0, 65535)),
                            static_cast<uint16_t>(std::clamp(ch, 0, 65535))};
        if (compositor.beginLayer != nullptr &&
            !compositor.beginLayer(compositor.context, clip, ink >> 8, ink & 0xFF))
            return false;
    }
    return true;
}

} // namespace

// Reads the list without changing it, so the same frame can be composed again for another region.
// A refused beginFrame leaves the cache valid, while a failure within the list makes it invalid.
void XoTileCacheComposite(XoTileCache* cache, XoStackSurface* surface, XoGRegionRef region) {
    const XoTileCacheCompositor& compositor = cache->compositor;
    if (compositor.beginFrame == nullptr || !compositor.beginFrame(compositor.context, surface, region))
        return;
    if (!RunCompositeList(cache)) {
        cache->valid = false;
        return;
    }
    if (compositor.endFrame != nullptr) compositor.endFrame(compositor.context, surface);
}

bool XoTileCacheSnapshot(XoTileCache* cache, XoPoint origin, XoPoint size, XoGRaster& r_raster) {
    const XoTileCacheCompositor& compositor = cache->compositor;
    if (compositor.beginSnapshot == nullptr || compositor.endSnapshot == nullptr) return false;
    if (size.x <= 0 || size.y <= 0) return false;
    // The trailing parentheses set all pixels to 0, so places that no tile reaches are defined.
    auto* pixels = new (std::nothrow) uint32_t[static_cast<size_t>(size.x) * size.y]();
    if (pixels == nullptr) return false;
    XoGRaster raster = {kXoGRasterFormatOpaque, static_cast<uint32_t>(size.x), static_cast<uint32_t>(size.y),
                        static_cast<uint32_t>(size.x) * 4, pixels};
    if (!compositor.beginSnapshot(compositor.context, origin, size, raster) || !RunCompositeList(cache) ||
        !compositor.endSnapshot(compositor.context, origin, size, raster)) {
        delete[] pixels;
        return false;
    }
    // On success the caller owns the pixels, an array made with new[]. On failure they are freed
    // above and r_raster is not written.
    r_raster = raster;
    return true;
}
