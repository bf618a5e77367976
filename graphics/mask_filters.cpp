// The blur with spread of the layer effects, its box-blur passes and elliptical spread, and the
// stipple mask filter.
#include "graphics/mask_filters.h"

#include "foundation/values/memory.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// The largest spread radius: row distances are bytes, and 255 stands for "no pixel in reach".
constexpr int32_t kMaximumSpread = 254;
// Blur radii beyond this give masks far beyond any allocation, which the size check refuses.
constexpr float kMaximumBlur = float(1 << 24);

// Computed in 64 bits because the edges can lie up to 2^32 − 1 apart; inverted bounds come out
// negative, which the filters refuse.
int64_t WidthOf(const XoGMask& mask) {
    return int64_t{mask.bounds.right} - mask.bounds.left;
}

int64_t HeightOf(const XoGMask& mask) {
    return int64_t{mask.bounds.bottom} - mask.bounds.top;
}

bool FitsEdge(int64_t edge) {
    return edge >= INT32_MIN && edge <= INT32_MAX;
}

// Whether destination pixel (x, y) of the spread lies within reach of a source pixel: `work`
// holds, per grown row, the horizontal distance to the nearest non-zero source pixel of that row.
bool WithinSpread(const uint8_t* work, int32_t stride, int32_t rows, int32_t x, int32_t y, int32_t gx,
                  int32_t gy, const uint32_t* vertical, const uint32_t* horizontal, uint64_t limit) {
    auto distance = [&](int32_t row) { return work[int64_t{row} * stride + x]; };
    // A zero radius makes `limit` 0, so the ellipse test below could never pass; the two flat
    // cases are therefore decided without it.
    if (gy == 0) return distance(y) < gx; // along rows only
    if (gx == 0) {                        // along columns only
        // With gx 0 the grown row is exactly as wide as the source, so a distance of 0 means a
        // source pixel in this very column.
        for (int32_t dy = 0; dy < gy; ++dy)
            if ((y + dy < rows && distance(y + dy) == 0) || (dy > 0 && y - dy >= 0 && distance(y - dy) == 0))
                return true;
        return false;
    }
    // A distance of 255 selects 0xFFFFFFFF, which is above the largest possible limit, so rows
    // without a pixel in reach fail. The 64-bit sum keeps that entry from wrapping round to a
    // small number.
    auto inside = [&](int32_t dy, int32_t row) {
        return uint64_t{vertical[dy]} + horizontal[distance(row)] < limit;
    };
    // dy stops short of gy because dy = gy alone already equals the limit, and the test is strict.
    // The row itself is tested here, so the upward loop starts at 1.
    for (int32_t dy = 0; dy < gy && y + dy < rows; ++dy)
        if (inside(dy, y + dy)) return true;
    for (int32_t dy = 1; dy < gy && y - dy >= 0; ++dy)
        if (inside(dy, y - dy)) return true;
    return false;
}

} // namespace

XoGBlurRadii XoGBlurComputeRadii(float size, float spread) {
    // Written as a negated comparison so that NaN, which fails every comparison, also becomes 0
    // and never reaches the integer conversions below.
    if (!(size > 0)) size = 0;
    size = std::min(size, kMaximumBlur);
    if (!(spread > 0)) spread = 0;
    spread = std::min(spread, 1.0f);
    XoGBlurRadii radii;
    // What the cap cuts off goes to the blur instead: size 300 with spread 1 gives spread 254 and
    // blur 46, so the mask still grows by 300.
    radii.spread = std::min(int32_t(std::floor(size * spread)), kMaximumSpread);
    radii.blur = int32_t(std::ceil(size - float(radii.spread)));
    int32_t r = radii.blur;
    // Each pass takes its share of what is left, rounded up, so the three add up to r exactly.
    // Size 10 with spread 0.25 gives spread 2 and blur 8, split into 3, 3 and 2.
    radii.passes[0] = (r + 2) / 3;
    radii.passes[1] = (r - radii.passes[0] + 1) / 2;
    radii.passes[2] = r - radii.passes[0] - radii.passes[1];
    return radii;
}

int32_t XoGBoxBlurPass(const uint8_t* source, uint32_t source_stride, uint8_t* destination, int32_t left,
                       int32_t right, int32_t width, int32_t height, bool transpose) {
    int32_t kernel = left + right + 1;
    // Rounded down, so sum × scale stays at or below 255 × 2^24 and fits 32 bits. The result can
    // fall one short: three inputs of 255 give 765 × 5592405 >> 24 = 254.
    uint32_t scale = (1u << 24) / uint32_t(kernel);
    int32_t out_width = width + 2 * std::max(left, right);
    // Unequal sides are padded with zeros up to the width for the larger one: left 1 and right 3
    // give 2 leading zeros, width + 4 window positions and no trailing zeros, width + 6 in all.
    // Equal sides need no padding.
    int32_t lead = std::max(0, right - left);
    int32_t trail = std::max(0, left - right);
    int32_t natural = width + left + right;
    // When transposing, consecutive outputs of a row lie `height` bytes apart, so each input row
    // fills one column.
    size_t step = transpose ? size_t(height) : 1;
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + size_t(y) * source_stride;
        uint8_t* out = destination + (transpose ? size_t(y) : size_t(y) * size_t(out_width));
        for (int32_t k = 0; k < lead; ++k, out += step)
            *out = 0;
        // The window of `kernel` inputs ends at input j: it takes in[j] and drops in[j - kernel].
        uint32_t sum = 0;
        int32_t j = 0;
        int32_t entering = std::min(width, natural);
        // The window is still filling, so nothing drops out yet. A row narrower than the kernel
        // goes from here straight to the last loop.
        for (; j < std::min(entering, kernel); ++j, out += step) {
            sum += in[j];
            *out = uint8_t((sum * scale) >> 24);
        }
        for (; j < entering; ++j, out += step) {
            sum += in[j];
            sum -= in[j - kernel];
            *out = uint8_t((sum * scale) >> 24);
        }
        // The row has ended and the window slides off it. With width 2 and a kernel of 5, outputs
        // 2 to 4 still hold both inputs, and output 5 drops in[0] and keeps only in[1].
        for (; j < natural; ++j, out += step) {
            if (j - kernel >= 0 && j - kernel < width) sum -= in[j - kernel];
            *out = uint8_t((sum * scale) >> 24);
        }
        for (int32_t k = 0; k < trail; ++k, out += step)
            *out = 0;
    }
    return out_width;
}

bool XoGSpreadMask(const uint8_t* source, uint32_t source_stride, uint8_t* destination, int32_t gx,
                   int32_t gy, int32_t width, int32_t height, int32_t& r_width, int32_t& r_height) {
    // Clamped so that every distance that matters fits a byte below the marker 255; r_width and
    // r_height report the size for the clamped radii.
    gx = std::clamp(gx, 0, kMaximumSpread);
    gy = std::clamp(gy, 0, kMaximumSpread);
    int32_t stride = width + 2 * gx;
    int32_t rows = height + 2 * gy;
    size_t size = size_t(stride) * size_t(rows);
    void* block = nullptr;
    if (size != 0 && !XoMemoryAllocate(size, block)) return false;
    auto* work = static_cast<uint8_t*>(block);
    // The gy rows above and below the source are not visited by the distance loop, so they must
    // already say "no pixel in reach".
    if (size != 0) std::memset(work, 255, size);

    // Row distances: to the nearest non-zero pixel on the left, then on the right.
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* in = source + size_t(y) * source_stride;
        uint8_t* row = work + size_t(y + gy) * size_t(stride);
        // Far enough away that, until a pixel is met, the distance is cut to 255; `next` starts at
        // the other extreme for the same reason.
        int64_t last = INT32_MIN;
        for (int32_t x = 0; x < stride; ++x) {
            int32_t column = x - gx;
            if (column >= 0 && column < width && in[column] != 0) last = x;
            row[x] = uint8_t(std::min<int64_t>(int64_t{x} - last, 255));
        }
        int64_t next = INT32_MAX;
        for (int32_t x = stride - 1; x >= 0; --x) {
            int32_t column = x - gx;
            if (column >= 0 && column < width && in[column] != 0) next = x;
            // Keeps the smaller of the two directions: a gap pixel 5 right of one source pixel and
            // 2 left of another ends at 2.
            row[x] = uint8_t(std::min<int64_t>(row[x], next - x));
        }
    }

    // Squared distances scaled by the other axis's squared radius: inside the ellipse when
    // dy²·gx² + dx²·gy² < gx²·gy².
    uint32_t vertical[256];
    uint32_t horizontal[256];
    // The largest product, 254^4 = 4162314256, still fits 32 bits and stays below the marker
    // stored at 255.
    for (uint32_t i = 0; i < 255; ++i) {
        vertical[i] = i * i * uint32_t(gx) * uint32_t(gx);
        horizontal[i] = i * i * uint32_t(gy) * uint32_t(gy);
    }
    vertical[255] = horizontal[255] = 0xFFFFFFFF;
    // With gx 3 and gy 2 the limit is 36. A pixel at dx 2, dy 1 gives 1·9 + 4·4 = 25 and is
    // inside; dx 3, dy 0 gives 36 and is not, so a radius of 3 reaches two pixels sideways.
    uint64_t limit = uint64_t(gx) * uint64_t(gx) * uint64_t(gy) * uint64_t(gy);

    for (int32_t y = 0; y < rows; ++y) {
        uint8_t* out = destination + size_t(y) * size_t(stride);
        for (int32_t x = 0; x < stride; ++x)
            out[x] = WithinSpread(work, stride, rows, x, y, gx, gy, vertical, horizontal, limit) ? 255 : 0;
    }
    XoMemoryDeallocate(work);
    r_width = stride;
    r_height = rows;
    return true;
}

// Works out the radii and the grown bounds first, then spreads and blurs between two buffers of
// the final size. r_destination is written only on success, and whatever image it held is
// overwritten without being freed.
bool XoGBlurMaskWithSpread(const XoGBlurRequest& request, XoGMask& r_destination) {
    const XoGMask& source = *request.source;
    if (source.format != kXoGMaskFormatA8) return false;
    int64_t width = WidthOf(source);
    int64_t height = HeightOf(source);
    if (width < 0 || height < 0 || (source.image != nullptr && source.rowBytes < width)) return false;
    XoGBlurRadii x = XoGBlurComputeRadii(request.horizontalSize, request.horizontalSpread);
    XoGBlurRadii y = XoGBlurComputeRadii(request.verticalSize, request.verticalSpread);
    int64_t grow_x = int64_t{x.spread} + x.blur;
    int64_t grow_y = int64_t{y.spread} + y.blur;
    int64_t left = source.bounds.left - grow_x, right = source.bounds.right + grow_x;
    int64_t top = source.bounds.top - grow_y, bottom = source.bounds.bottom + grow_y;
    if (!FitsEdge(left) || !FitsEdge(right) || !FitsEdge(top) || !FitsEdge(bottom)) return false;
    XoGMask mask = {
        nullptr, {int32_t(left), int32_t(top), int32_t(right), int32_t(bottom)}, 0, kXoGMaskFormatA8};
    // Each edge can fit while their distance does not, and the passes count columns in int32_t.
    if (right - left > INT32_MAX) return false;
    mask.rowBytes = uint32_t(right - left);
    size_t size = XoGMaskComputeImageSize(mask);
    if (size == 0) return false;
    // A source without an image asks only for the bounds and row bytes, so nothing is allocated.
    if (source.image == nullptr) {
        r_destination = mask;
        return true;
    }
    void* scratch_block;
    if (!XoGMaskAllocateImage(mask)) return false;
    if (!XoMemoryAllocate(size, scratch_block)) {
        XoGMaskFreeImage(mask);
        return false;
    }
    auto* scratch = static_cast<uint8_t*>(scratch_block);
    uint8_t* buffer = mask.image;

    const uint8_t* input = source.image;
    uint32_t stride = source.rowBytes;
    int32_t w = int32_t(width);
    int32_t h = int32_t(height);
    // Skipped when both radii are 0, since the spread turns every output into 0 or 255 and would
    // lose the source's partial coverage. Its result fits `buffer`, because the final size adds
    // the blur on top; w and h become the spread size.
    if (x.spread != 0 || y.spread != 0) {
        if (!XoGSpreadMask(source.image, source.rowBytes, buffer, x.spread, y.spread, w, h, w, h)) {
            XoMemoryDeallocate(scratch);
            XoGMaskFreeImage(mask);
            return false;
        }
        input = buffer;
        stride = uint32_t(w);
    }
    // Rows first; the third pass transposes, so that the columns are blurred as rows and the
    // last pass transposes them back.
    int32_t w1 = XoGBoxBlurPass(input, stride, scratch, x.passes[0], x.passes[0], w, h, false);
    // Source and destination swap on each pass, since a pass cannot run in place. A source 100
    // wide with spread 2 and passes 3, 3 and 2 goes 104, 110, 116, 120, which is 100 + 2 × 10, the
    // row bytes of the mask.
    int32_t w2 = XoGBoxBlurPass(scratch, uint32_t(w1), buffer, x.passes[1], x.passes[1], w1, h, false);
    int32_t w3 = XoGBoxBlurPass(buffer, uint32_t(w2), scratch, x.passes[2], x.passes[2], w2, h, true);
    int32_t h1 = XoGBoxBlurPass(scratch, uint32_t(h), buffer, y.passes[0], y.passes[0], h, w3, false);
    int32_t h2 = XoGBoxBlurPass(buffer, uint32_t(h1), scratch, y.passes[1], y.passes[1], h1, w3, false);
    // The sixth pass ends in `buffer`, the mask's own image, so only the scratch block is freed; a
    // changed number of passes would leave the result in the wrong one.
    XoGBoxBlurPass(scratch, uint32_t(h2), buffer, y.passes[2], y.passes[2], h2, w3, true);
    XoMemoryDeallocate(scratch);
    r_destination = mask;
    return true;
}

bool SkStippleMaskFilter::Create(XoGMaskFilter*& r_filter) {
    auto* filter = new (std::nothrow) SkStippleMaskFilter;
    if (filter == nullptr) return false;
    r_filter = filter;
    return true;
}

bool SkStippleMaskFilter::filterMask(XoGMask& r_destination, const XoGMask& source, const XoGAffineTransform&,
                                     XoGMaskMargin* r_margin) const {
    if (source.format != kXoGMaskFormatA8) return false;
    int64_t width = WidthOf(source);
    int64_t height = HeightOf(source);
    if (width < 0 || height < 0 || width > INT32_MAX) return false;
    XoGMask mask = {nullptr, source.bounds, uint32_t(width), kXoGMaskFormatA8};
    // The filter only keeps or clears pixels within the bounds, so it never reaches beyond them.
    if (r_margin != nullptr) *r_margin = {0, 0};
    if (source.image == nullptr) {
        r_destination = mask;
        return true;
    }
    // The allocation also refuses an empty mask, so empty bounds succeed only for a source without
    // an image.
    if (source.rowBytes < width || !XoGMaskAllocateImage(mask)) return false;
    // Row 0 keeps columns 1, 3, 5 and row 1 keeps columns 0, 2, 4; any non-zero coverage becomes a
    // full 255.
    for (int64_t i = 0; i < height; ++i) {
        const uint8_t* in = source.image + size_t(i) * source.rowBytes;
        uint8_t* out = mask.image + size_t(i) * mask.rowBytes;
        for (int64_t j = 0; j < width; ++j)
            out[j] = (in[j] != 0 && ((i + j) & 1) != 0) ? 255 : 0;
    }
    r_destination = mask;
    return true;
}
