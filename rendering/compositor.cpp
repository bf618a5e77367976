// The software compositor of the tile cache: tiles kept as blocks of premultiplied pixels,
// blended straight into the locked pixels of the window surface with the ink combiners; a
// group is blended with its own ink and opacity and clipped to its clip, everything else with
// srcCopy (source-over) at full opacity. A solid tile blends one row of its colour.
#include "rendering/ink_combiners.h"
#include "rendering/tile_cache_internal.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

namespace {

// One of these is the context pointer behind the callbacks of a tile cache. BeginFrame locks the
// surface and sets the frame's defaults, BeginLayer narrows the clip and swaps the ink and
// opacity, EndLayer puts the defaults back, and EndFrame gives the pixels back. Raster, clip and
// combiner have meaning between BeginFrame and EndFrame.
struct XoSoftwareCompositor {
    XoTileCache* owner = nullptr;
    uint32_t tile_size = 0;
    // The surface rectangle that the lock covers; raster.pixels points at its top left pixel, not
    // at the surface's.
    XoRectangle locked = {0, 0, 0, 0};
    XoGRaster raster = {0, 0, 0, 0, nullptr};
    XoRectangle clip = {0, 0, 0, 0};
    XoInkCombiner combiner = nullptr;
    uint32_t opacity = 255;
    // One row of tile_size pixels in line_colour, kept from one solid tile to the next while the
    // colour stays the same.
    std::vector<uint32_t> line;
    uint32_t line_colour = 0;
    bool alpha = false;
    // Blocks of destroyed tiles, kept for the next tiles of their size (a frame that renders
    // hundreds of tiles anew retires as many), up to kSpareBytes.
    std::vector<std::pair<uint32_t, uint32_t*>> spare;
    // The sum of size * size * 4 over the blocks in spare; it has to change with each block added
    // or taken.
    size_t spare_bytes = 0;
};

// 4 MiB: a tile of 256 by 256 pixels takes 262,144 bytes, so 16 such blocks fit.
constexpr size_t kSpareBytes = size_t(4) << 20;

void FreeSpare(XoSoftwareCompositor* self) {
    for (auto& [size, block] : self->spare)
        delete[] block;
    self->spare.clear();
    self->spare_bytes = 0;
}

XoSoftwareCompositor* Self(void* context) {
    return static_cast<XoSoftwareCompositor*>(context);
}

XoGIntegerRectangle Wide(const XoRectangle& r) {
    return {r.x, r.y, r.width, r.height};
}

// Saturates instead of wrapping: an x of 40000 becomes 32767, where a plain cast would make it
// negative.
XoRectangle Narrow(const XoGIntegerRectangle& r) {
    return {static_cast<int16_t>(std::clamp(r.x, -32768, 32767)),
            static_cast<int16_t>(std::clamp(r.y, -32768, 32767)),
            static_cast<uint16_t>(std::min<uint32_t>(r.width, 65535)),
            static_cast<uint16_t>(std::min<uint32_t>(r.height, 65535))};
}

// The point must lie in the locked rectangle, so callers clip first. With locked.x at 100, x = 103
// is 12 bytes into its row.
uint8_t* PixelAt(XoSoftwareCompositor* self, int32_t x, int32_t y) {
    return static_cast<uint8_t*>(self->raster.pixels) +
           static_cast<ptrdiff_t>(y - self->locked.y) * self->raster.stride +
           static_cast<ptrdiff_t>(x - self->locked.x) * 4;
}

void Destroy(void* context) {
    FreeSpare(Self(context));
    delete Self(context);
}

bool CreateTile(void* context, uint32_t size, const void* pixels, uint32_t stride, uintptr_t& r_handle) {
    XoSoftwareCompositor* self = Self(context);
    uint32_t* block = nullptr;
    // Searched from the end, so the block retired last is reused first and little has to move on
    // erase.
    for (size_t i = self->spare.size(); i-- > 0;)
        if (self->spare[i].first == size) {
            block = self->spare[i].second;
            self->spare_bytes -= static_cast<size_t>(size) * size * 4;
            self->spare.erase(self->spare.begin() + static_cast<ptrdiff_t>(i));
            break;
        }
    if (block == nullptr) block = new (std::nothrow) uint32_t[static_cast<size_t>(size) * size];
    if (block == nullptr) return false;
    // Copied row by row: the source rows are stride bytes apart, those of the block are packed.
    for (uint32_t row = 0; row < size; row++)
        std::memcpy(block + static_cast<size_t>(row) * size,
                    static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * stride, size * 4);
    r_handle = reinterpret_cast<uintptr_t>(block);
    return true;
}

void DestroyTile(void* context, uintptr_t handle) {
    XoSoftwareCompositor* self = Self(context);
    auto* block = reinterpret_cast<uint32_t*>(handle);
    // The handle carries no size, so the block is taken to be of the owner's present tile size;
    // tiles have to be destroyed before that size changes.
    size_t bytes = static_cast<size_t>(self->owner->tile_size) * self->owner->tile_size * 4;
    if (self->spare_bytes + bytes <= kSpareBytes) {
        try {
            self->spare.emplace_back(self->owner->tile_size, block);
            // Counted after emplace_back, which can throw; on a throw the total is unchanged and
            // the block is deleted below.
            self->spare_bytes += bytes;
            return;
        } catch (const std::bad_alloc&) {
            // Freed below.
        }
    }
    delete[] block;
}

void Flush(void* context) {
    FreeSpare(Self(context));
}

bool BeginFrame(void* context, XoStackSurface* surface, XoGRegionRef region) {
    XoSoftwareCompositor* self = Self(context);
    XoGIntegerRectangle bounds = XoGRegionGetBounds(region);
    XoGIntegerRectangle locked;
    if (surface == nullptr || !surface->lockPixels(bounds, self->raster, locked)) return false;
    // The tile size may differ from the last frame's, so a row of the old length must not be
    // reused.
    self->line.clear();
    self->line_colour = 0;
    self->tile_size = self->owner->tile_size;
    self->locked = Narrow(locked);
    self->clip = self->locked;
    // A surface with alpha takes the combiners for destinations with alpha.
    self->alpha = self->raster.format == kXoGRasterFormatPremultiplied;
    // Ink 3 is source-over, the default outside a layer. The choice depends on alpha, which must
    // be set before it.
    self->combiner = XoInkCombinerFor(3, self->alpha);
    self->opacity = 255;
    return true;
}

bool EndFrame(void* context, XoStackSurface* surface) {
    XoSoftwareCompositor* self = Self(context);
    surface->unlockPixels(Wide(self->locked), self->raster);
    return true;
}

bool BeginLayer(void* context, const XoRectangle& clip, uint32_t opacity, uint32_t ink) {
    XoSoftwareCompositor* self = Self(context);
    // Cut to the locked rectangle, so that no layer can draw outside the locked pixels. Layers
    // don't nest: EndLayer goes back to the whole frame, not to an outer layer.
    self->clip = Narrow(XoGIntegerRectangleIntersection(Wide(self->locked), Wide(clip)));
    self->opacity = opacity;
    self->combiner = XoInkCombinerFor(ink, self->alpha);
    return true;
}

bool EndLayer(void* context) {
    XoSoftwareCompositor* self = Self(context);
    self->clip = self->locked;
    self->opacity = 255;
    self->combiner = XoInkCombinerFor(3, self->alpha);
    return true;
}

bool CompositeTile(void* context, int32_t x, int32_t y, uintptr_t handle) {
    XoSoftwareCompositor* self = Self(context);
    uint32_t s = self->tile_size;
    XoGIntegerRectangle r = XoGIntegerRectangleIntersection({x, y, s, s}, Wide(self->clip));
    if (r.width == 0 || r.height == 0) return true;
    const uint32_t* tile = reinterpret_cast<const uint32_t*>(handle);
    // Skips what the clip cuts off: a tile at x = -10 clipped at 0 starts 10 pixels into its row.
    const uint32_t* source = tile + static_cast<size_t>(r.y - y) * s + (r.x - x);
    self->combiner(PixelAt(self, r.x, r.y), static_cast<int32_t>(self->raster.stride), source, s * 4, r.width,
                   r.height, static_cast<uint8_t>(self->opacity));
    return true;
}

bool CompositeRect(void* context, int32_t x, int32_t y, uint32_t colour) {
    XoSoftwareCompositor* self = Self(context);
    uint32_t s = self->tile_size;
    try {
        // The empty test matters for colour 0, which equals line_colour right after BeginFrame
        // although no row has been made.
        if (self->line.empty() || self->line_colour != colour) {
            self->line.assign(s, colour);
            self->line_colour = colour;
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    XoGIntegerRectangle r = XoGIntegerRectangleIntersection({x, y, s, s}, Wide(self->clip));
    // The same row is blended once for each line, one pixel high, so no block of tile size is
    // needed.
    for (uint32_t i = 0; i < r.height; i++)
        self->combiner(PixelAt(self, r.x, r.y + static_cast<int32_t>(i)),
                       static_cast<int32_t>(self->raster.stride), self->line.data(), s * 4, r.width, 1,
                       static_cast<uint8_t>(self->opacity));
    return true;
}

} // namespace

void XoSoftwareCompositorFill(XoTileCache* cache, XoTileCacheCompositor& r_compositor) {
    // Cleared first, so when the allocation fails the caller gets a table with no context and no
    // callbacks.
    r_compositor = XoTileCacheCompositor{};
    auto* self = new (std::nothrow) XoSoftwareCompositor();
    if (self == nullptr) return;
    self->owner = cache;
    r_compositor.context = self;
    r_compositor.destroy = Destroy;
    r_compositor.createTile = CreateTile;
    r_compositor.destroyTile = DestroyTile;
    r_compositor.flush = Flush;
    r_compositor.beginFrame = BeginFrame;
    r_compositor.endFrame = EndFrame;
    r_compositor.beginLayer = BeginLayer;
    r_compositor.endLayer = EndLayer;
    r_compositor.compositeTile = CompositeTile;
    r_compositor.compositeRect = CompositeRect;
}
