// The tile cache: the record, its tiles in intrusive lists (active, most recently used first;
// dead, released at the next frame; free ids), the scenery grid of cell lists, sprites with
// their own grids, memory under the limit with least-recently-used eviction, flushing and
// invalidation. Frames and compositing are in tile_cache_frames.cpp.
#include "rendering/tile_cache_internal.h"

#include <algorithm>
#include <new>

namespace {

// Floor and ceiling division, toward minus and plus infinity for negative values too.
int32_t FloorDiv(int64_t a, int64_t b) {
    // C++ division rounds toward zero, so a quotient with a remainder and operands of unlike sign
    // is one too high for a floor: -1 / 32 gives 0 and is lowered to -1. A pixel just left of the
    // viewport thus falls in column -1 and not in column 0.
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) q--;
    return static_cast<int32_t>(q);
}
int32_t CeilDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Here the quotient is too low when the signs agree: 33 / 32 gives 1 and becomes 2, while -1 /
    // 32 stays at 0, which is already the ceiling.
    if ((a % b != 0) && ((a < 0) == (b < 0))) q++;
    return static_cast<int32_t>(q);
}

} // namespace

int32_t XoTileFloorDiv(int64_t a, int64_t b) {
    return FloorDiv(a, b);
}
int32_t XoTileCeilDiv(int64_t a, int64_t b) {
    return CeilDiv(a, b);
}

// The cells that share at least a pixel with the rectangle, as half-open ranges clamped to the
// grid. With 32-pixel tiles and the viewport at 0, x 10 and width 60 give left 0 and right ceil(70
// / 32) = 3, so columns 0 to 2. A rectangle off the grid gives left >= right or top >= bottom, and
// the callers' loops then do nothing.
XoTileCacheCellRange XoTileCache::touchedCells(const XoGIntegerRectangle& rect) const {
    int64_t s = tile_size;
    XoTileCacheCellRange range;
    range.left = std::max(0, FloorDiv(int64_t(rect.x) - viewport.x, s));
    range.right = std::min(columns, CeilDiv(int64_t(rect.x) + rect.width - viewport.x, s));
    range.top = std::max(0, FloorDiv(int64_t(rect.y) - viewport.y, s));
    range.bottom = std::min(rows, CeilDiv(int64_t(rect.y) + rect.height - viewport.y, s));
    return range;
}

// The cells that lie wholly inside the rectangle, with the roundings of touchedCells swapped. For
// x 10 and width 60 with 32-pixel tiles, left is 1 and right is floor(70 / 32) = 2, so column 1
// alone. An opaque layer may hide what is behind it in these cells only.
XoTileCacheCellRange XoTileCache::coveredCells(const XoGIntegerRectangle& rect) const {
    int64_t s = tile_size;
    XoTileCacheCellRange range;
    range.left = std::max(0, CeilDiv(int64_t(rect.x) - viewport.x, s));
    range.right = std::min(columns, FloorDiv(int64_t(rect.x) + rect.width - viewport.x, s));
    range.top = std::max(0, CeilDiv(int64_t(rect.y) - viewport.y, s));
    range.bottom = std::min(rows, FloorDiv(int64_t(rect.y) + rect.height - viewport.y, s));
    return range;
}

// Lists.

void XoTileCache::unlink(XoTileList& list, uint16_t id) {
    // The id must be on the list passed in: a tile has one pair of links, and the wrong list would
    // get its head or tail overwritten. Id 0 ends the list on both sides, so a missing neighbour
    // means that the head or tail has to move.
    XoTileCacheTile& tile = tiles[id];
    if (tile.prev != 0)
        tiles[tile.prev].next = tile.next;
    else
        list.head = tile.next;
    if (tile.next != 0)
        tiles[tile.next].prev = tile.prev;
    else
        list.tail = tile.prev;
    tile.next = tile.prev = 0;
}

void XoTileCache::pushHead(XoTileList& list, uint16_t id) {
    // The tile must be on no list yet, since its old links are overwritten without mending its
    // neighbours. Callers unlink it first.
    XoTileCacheTile& tile = tiles[id];
    tile.prev = 0;
    tile.next = list.head;
    if (list.head != 0) tiles[list.head].prev = id;
    list.head = id;
    if (list.tail == 0) list.tail = id;
}

void XoTileCache::releasePixels(uint16_t id) {
    XoTileCacheTile& tile = tiles[id];
    // A solid tile holds a colour in its handle, not a compositor object, and was never counted in
    // bytes_used, so it is neither destroyed nor subtracted.
    if (tile.handle != 0 && tile.solid == 0) {
        bytes_used -= tileBytes();
        if (compositor.destroyTile != nullptr) compositor.destroyTile(compositor.context, tile.handle);
    }
    tile.handle = 0;
}

// The cursor marks the first active tile that the current frame has not used; from there to the
// tail everything may be evicted. It has to step on before its tile leaves its place, because
// unlink clears the next link that it follows.
void XoTileCache::moveCursorPast(uint16_t id) {
    if (lru_cursor == id) lru_cursor = tiles[id].next;
}

// Moves a tile to the front of the active list, which puts it ahead of the cursor and so out of
// reach of eviction for the rest of the frame.
void XoTileCache::touch(uint16_t id) {
    moveCursorPast(id);
    unlink(active, id);
    pushHead(active, id);
    statistics.tiles_reused++;
}

// The pixels stay allocated and counted, because the composite list of the last frame may still
// name this tile and can be run again before the next frame begins. The caller removes the id from
// its cell list or sprite grid.
void XoTileCache::retire(uint16_t id) {
    moveCursorPast(id);
    unlink(active, id);
    pushHead(dead, id);
}

// Call this only while lru_cursor is not 0: the tail is then a tile this frame has not used. It
// goes straight to the free list with its pixels released, as the current composite list cannot
// name it.
void XoTileCache::evictTail() {
    uint16_t id = active.tail;
    XoTileCacheTile& tile = tiles[id];
    // A non-zero last marks a scenery tile, found in its cell's list. A sprite tile has last 0 and
    // keeps its sprite's id in first, with column and row counted in that sprite's grid.
    if (tile.last != 0) {
        std::vector<uint16_t>& list = cells[static_cast<size_t>(tile.row) * columns + tile.column];
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
        if (list.empty()) list.shrink_to_fit();
    } else if (tile.first != 0 && tile.first <= sprites.size()) {
        XoTileCacheSprite& sprite = sprites[tile.first - 1];
        if (tile.column >= sprite.left && tile.column < sprite.right && tile.row >= sprite.top &&
            tile.row < sprite.bottom) {
            uint16_t& entry =
                sprite.grid[static_cast<size_t>(tile.row - sprite.top) * (sprite.right - sprite.left) +
                            (tile.column - sprite.left)];
            // The grid slot may hold another tile or none by now, so it is cleared only when it
            // still names this one.
            if (entry == id) entry = 0;
        }
    }
    releasePixels(id);
    moveCursorPast(id);
    unlink(active, id);
    pushHead(free_ids, id);
}

bool XoTileCache::makeRoom() {
    // Evicting a solid tile frees no bytes, so one new tile may cost several evictions. The sum is
    // made in 64 bits so that it cannot wrap near the top of the 32-bit limit.
    while (cache_limit < static_cast<uint64_t>(bytes_used) + tileBytes()) {
        // Every tile is in use by this frame: nothing may go.
        if (lru_cursor == 0) {
            valid = false;
            return false;
        }
        evictTail();
    }
    return true;
}

// Takes the id that has been free longest, or adds a record. The new tile goes to the head of the
// active list, ahead of the cursor, so the frame that made it cannot evict it. Growing the vector
// moves the records: hold no tile reference across this call.
bool XoTileCache::allocateTile(uint16_t& r_id) {
    uint16_t id = 0;
    if (free_ids.tail != 0) {
        id = free_ids.tail;
        unlink(free_ids, id);
    } else {
        if (tiles.size() >= kXoTileCacheTileLimit) {
            valid = false;
            return false;
        }
        // Record 0 is a placeholder, because id 0 means no tile. The first real id is 1 and the
        // last 65535.
        if (tiles.empty()) tiles.emplace_back();
        id = static_cast<uint16_t>(tiles.size());
        tiles.emplace_back();
    }
    tiles[id] = XoTileCacheTile{};
    pushHead(active, id);
    r_id = id;
    return true;
}

// Creation and the compositor.

bool XoTileCacheCreate(uint32_t tile_size, uint32_t cache_limit, XoTileCache*& r_cache) {
    auto* cache = new (std::nothrow) XoTileCache();
    if (cache == nullptr) return false;
    cache->tile_size = tile_size;
    cache->cache_limit = cache_limit;
    r_cache = cache;
    return true;
}

namespace {
void DestroyCompositor(XoTileCache* cache) {
    if (cache->compositor.destroy != nullptr) cache->compositor.destroy(cache->compositor.context);
    cache->compositor = XoTileCacheCompositor{};
}
void FillCompositor(XoTileCache* cache) {
    if (cache->compositor_type == kXoTileCacheCompositorSoftware)
        XoSoftwareCompositorFill(cache, cache->compositor);
}
} // namespace

void XoTileCacheDestroy(XoTileCache* cache) {
    if (cache == nullptr) return;
    // Flushing comes first, since tiles give their pixels back through the compositor's
    // destroyTile callback.
    XoTileCacheFlush(cache);
    DestroyCompositor(cache);
    delete cache;
}

void XoTileCacheSetCompositor(XoTileCache* cache, uint32_t type) {
    // The old compositor has to release its own tile handles before it is destroyed; the new one
    // could not interpret them.
    XoTileCacheFlush(cache);
    cache->compositor_type = type;
    DestroyCompositor(cache);
    FillCompositor(cache);
}

uint32_t XoTileCacheGetCompositor(XoTileCache* cache) {
    return cache->compositor_type;
}

bool XoTileCacheIsCompositorSupported(XoTileCache*, uint32_t type) {
    return type == kXoTileCacheCompositorNone || type == kXoTileCacheCompositorSoftware;
}

void XoTileCacheActivate(XoTileCache* cache) {
    DestroyCompositor(cache);
    FillCompositor(cache);
    cache->valid = true;
}

void XoTileCacheDeactivate(XoTileCache* cache) {
    XoTileCacheFlush(cache);
    DestroyCompositor(cache);
    // The flush above sets valid to true, so this has to come after it.
    cache->valid = false;
}

bool XoTileCacheIsValid(XoTileCache* cache) {
    return cache->valid;
}

bool XoTileCacheIsFlushRequired(XoTileCache* cache) {
    return cache->full_redraw;
}

void XoTileCacheSetTileSize(XoTileCache* cache, uint32_t size) {
    if (size != cache->tile_size) XoTileCacheFlush(cache);
    cache->tile_size = size;
    XoRectangle viewport = cache->viewport;
    // XoTileCacheSetViewport returns early for an unchanged viewport. Going through an empty one
    // forces the grid to be rebuilt with the new tile size.
    XoTileCacheSetViewport(cache, {0, 0, 0, 0});
    XoTileCacheSetViewport(cache, viewport);
}

uint32_t XoTileCacheGetTileSize(XoTileCache* cache) {
    return cache->tile_size;
}

void XoTileCacheSetCacheLimit(XoTileCache* cache, uint32_t bytes) {
    if (cache->bytes_used > bytes) XoTileCacheFlush(cache);
    cache->cache_limit = bytes;
}

uint32_t XoTileCacheGetCacheLimit(XoTileCache* cache) {
    return cache->cache_limit;
}

XoRectangle XoTileCacheGetViewport(XoTileCache* cache) {
    return cache->viewport;
}

void XoTileCacheSetViewport(XoTileCache* cache, const XoRectangle& viewport) {
    if (!cache->valid) XoTileCacheFlush(cache);
    const XoRectangle& old = cache->viewport;
    if (old.x == viewport.x && old.y == viewport.y && old.width == viewport.width &&
        old.height == viewport.height)
        return;
    uint32_t s = cache->tile_size;
    // Rounded up, so a partly filled cell at the edge counts: 100 pixels with 32-pixel tiles make
    // 4 columns. The tile size divides here and must not be 0.
    uint32_t columns = (viewport.width + s - 1) / s, rows = (viewport.height + s - 1) / s;
    // A tile's column and row are bytes: a larger grid is refused.
    if (columns > kXoTileCacheGridLimit || rows > kXoTileCacheGridLimit) {
        cache->valid = false;
        return;
    }
    std::vector<std::vector<uint16_t>> cells;
    try {
        cells.resize(static_cast<size_t>(columns) * rows);
    } catch (const std::bad_alloc&) {
        cache->valid = false;
        return;
    }
    // With the origin unchanged, the whole cells that stay inside the new grid keep their tiles.
    if (old.x == viewport.x && old.y == viewport.y) {
        // Only cells that were whole in the old viewport are kept: a width of 100 with 32-pixel
        // tiles keeps 3 columns, and the partial fourth is rendered anew. The lists are moved out,
        // so the loop below retires just the tiles left behind.
        uint32_t keep_rows = std::min(old.height / s, rows), keep_columns = std::min(old.width / s, columns);
        for (uint32_t row = 0; row < keep_rows; row++)
            for (uint32_t column = 0; column < keep_columns; column++)
                cells[static_cast<size_t>(row) * columns + column] =
                    std::move(cache->cells[static_cast<size_t>(row) * cache->columns + column]);
    }
    for (std::vector<uint16_t>& list : cache->cells)
        for (uint16_t id : list)
            cache->retire(id);
    cache->cells = std::move(cells);
    cache->viewport = viewport;
    cache->columns = static_cast<int32_t>(columns);
    cache->rows = static_cast<int32_t>(rows);
}

// Drops every tile, sprite slot and the composite list, and keeps the grid's size. Until the next
// frame ends, full_redraw makes the ids that callers still hold count as unknown. Pixels must be
// released before the records are reset, as the handles live there.
void XoTileCacheFlush(XoTileCache* cache) {
    for (std::vector<uint16_t>& list : cache->cells)
        std::vector<uint16_t>().swap(list);
    for (XoTileCacheSprite& sprite : cache->sprites)
        sprite = XoTileCacheSprite{};
    for (size_t id = 1; id < cache->tiles.size(); id++)
        cache->releasePixels(static_cast<uint16_t>(id));
    if (cache->compositor.flush != nullptr) cache->compositor.flush(cache->compositor.context);
    for (XoTileCacheTile& tile : cache->tiles)
        tile = XoTileCacheTile{};
    cache->valid = true;
    cache->full_redraw = true;
    cache->active = cache->dead = cache->free_ids = XoTileList{};
    cache->lru_cursor = 0;
    cache->composite.clear();
    if (!cache->tiles.empty()) cache->tiles.resize(1);
    cache->bytes_used = 0;
}

void XoTileCacheCompact(XoTileCache* cache) {
    // After a frame, the tiles from the cursor to the tail are those it did not use. They go,
    // while the tiles in the composite list stay.
    while (cache->lru_cursor != 0)
        cache->evictTail();
    std::vector<uint32_t>().swap(cache->scenery_pixels);
    if (cache->compositor.flush != nullptr) cache->compositor.flush(cache->compositor.context);
}

// Invalidation.

void XoTileCache::invalidateScenery(uint32_t low, uint32_t high, const XoGIntegerRectangle& rect) {
    if (!valid) return;
    XoTileCacheCellRange range = touchedCells(rect);
    for (int32_t row = range.top; row < range.bottom; row++)
        for (int32_t column = range.left; column < range.right; column++) {
            std::vector<uint16_t>& list = cells[static_cast<size_t>(row) * columns + column];
            size_t kept = 0;
            for (uint16_t id : list) {
                const XoTileCacheTile& tile = tiles[id];
                if (tile.first <= low && high <= tile.last)
                    retire(id);
                else
                    list[kept++] = id;
            }
            if (kept != list.size()) {
                list.resize(kept);
                if (kept == 0) list.shrink_to_fit();
            }
        }
}

void XoTileCacheInsertScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& rect) {
    // Something put between layers id - 1 and id; nothing lies in front of layer 1.
    if (layer != 1 && layer != 0) cache->invalidateScenery(layer - 1, layer, rect);
}

void XoTileCacheUpdateScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& rect) {
    cache->invalidateScenery(layer, layer, rect);
}

void XoTileCacheReshapeScenery(XoTileCache* cache, uint32_t layer, const XoGIntegerRectangle& old_rect,
                               const XoGIntegerRectangle& new_rect) {
    // Where the layer was, every tile that includes it is stale. Where it now lies, a tile can
    // hold it unseen only strictly inside its span, that is with a last beyond the layer; tiles
    // that end at it were already in the old rectangle.
    cache->invalidateScenery(layer, layer, old_rect);
    if (layer != 0) cache->invalidateScenery(layer, layer + 1, new_rect);
}

XoTileCacheSprite* XoTileCache::sprite(uint32_t id) {
    // After a flush the slots are empty and old ids mean nothing until a frame has handed out new
    // ones. A slot without a render callback is free.
    if (!valid || full_redraw || id == 0 || id > sprites.size()) return nullptr;
    XoTileCacheSprite& found = sprites[id - 1];
    return found.render != nullptr ? &found : nullptr;
}

void XoTileCacheRemoveSprite(XoTileCache* cache, uint32_t id) {
    XoTileCacheSprite* sprite = cache->sprite(id);
    if (sprite == nullptr) return;
    // The slot, its grid and offsets stay until the next flush; only the tiles go.
    for (uint16_t& entry : sprite->grid)
        if (entry != 0) {
            cache->retire(entry);
            entry = 0;
        }
}

void XoTileCacheUpdateSprite(XoTileCache* cache, uint32_t id, const XoGIntegerRectangle& rect) {
    XoTileCacheSprite* sprite = cache->sprite(id);
    if (sprite == nullptr) return;
    int64_t s = cache->tile_size;
    // The rectangle is relative to the sprite's own region, and the offset turns it into grid
    // pixels. With 32-pixel tiles, an offset of 4096, x 10 and width 30, the range is 4106 to
    // 4136, which is columns 128 and 129.
    int32_t left = std::max<int32_t>(XoTileFloorDiv(int64_t(rect.x) + sprite->x_offset, s), sprite->left);
    int32_t right =
        std::min<int32_t>(XoTileCeilDiv(int64_t(rect.x) + rect.width + sprite->x_offset, s), sprite->right);
    int32_t top = std::max<int32_t>(XoTileFloorDiv(int64_t(rect.y) + sprite->y_offset, s), sprite->top);
    int32_t bottom =
        std::min<int32_t>(XoTileCeilDiv(int64_t(rect.y) + rect.height + sprite->y_offset, s), sprite->bottom);
    int32_t width = sprite->right - sprite->left;
    for (int32_t row = top; row < bottom; row++)
        for (int32_t column = left; column < right; column++) {
            uint16_t& entry =
                sprite->grid[static_cast<size_t>(row - sprite->top) * width + (column - sprite->left)];
            if (entry != 0) {
                cache->retire(entry);
                entry = 0;
            }
        }
}

void XoTileCacheScrollSprite(XoTileCache* cache, uint32_t id, int32_t dx, int32_t dy) {
    XoTileCacheSprite* sprite = cache->sprite(id);
    if (sprite == nullptr) return;
    // No tile is redrawn. Content that moves by dx has its local x raised by dx, and the offset
    // falls by the same amount, so it still maps to the same grid pixel. Strips that come into
    // view have empty entries and are rendered by the next frame.
    sprite->x_offset -= dx;
    sprite->y_offset -= dy;
}

XoTileCacheStatistics XoTileCacheGetStatistics(XoTileCache* cache) {
    XoTileCacheStatistics result = cache->statistics;
    result.bytes_used = cache->bytes_used;
    result.tiles_active = 0;
    for (uint16_t id = cache->active.head; id != 0; id = cache->tiles[id].next)
        result.tiles_active++;
    return result;
}
