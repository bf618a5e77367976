// Palette quantisation and dithering.
#include "images/formats/palette.h"

#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// (a − b)² for every pair of 8-bit values, by their difference.
struct DistanceTable {
    // Indexed by difference plus 255, so -255 to 255 maps to 0 to 510.
    uint32_t squares[511];
    constexpr DistanceTable() : squares() {
        for (int d = -255; d <= 255; ++d)
            squares[d + 255] = uint32_t(d * d);
    }
    // Both arguments must be 0 to 255. They are made signed first so that the difference may be
    // negative: 10 and 30 read entry 235, which holds 400.
    uint32_t operator()(uint32_t a, uint32_t b) const { return squares[int(a) - int(b) + 255]; }
};
constexpr DistanceTable kDistance;

// Brings a 16-bit palette component back to 8 bits, undoing the scaling in EntryOf.
uint32_t High(uint16_t component) {
    return component >> 8;
}

// Multiplying by 257 repeats the byte in both halves, so 0x80 becomes 0x8080 and 255 becomes
// 65535, the full 16-bit range.
XoPaletteEntry EntryOf(uint32_t red, uint32_t green, uint32_t blue) {
    return {uint16_t(red * 257), uint16_t(green * 257), uint16_t(blue * 257)};
}

// Floyd–Steinberg serpentine diffusion over `channels` error values per pixel. `visit` gets the
// position and the accumulated errors, decides the pixel and writes the errors it leaves into
// `r_error` (returning false for a pixel that takes no part).
template <int Channels, typename Visit> bool Diffuse(uint32_t width, uint32_t height, Visit visit) {
    std::vector<int32_t> rows;
    try {
        // One buffer holds two rows of errors, the current one and the one below. It is allocated
        // before the first visit, so when memory runs out no pixel has been touched.
        rows.assign(size_t{width} * Channels * 2, 0);
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    int32_t* current = rows.data();
    int32_t* next = current + size_t{width} * Channels;
    for (uint32_t y = 0; y < height; ++y) {
        // Even rows run left to right and odd rows right to left; ahead is the step in the
        // direction of travel.
        bool forward = (y & 1) == 0;
        bool has_next = y + 1 < height;
        for (uint32_t step = 0; step < width; ++step) {
            uint32_t x = forward ? step : width - 1 - step;
            int32_t error[Channels];
            // A skipped pixel passes nothing on, and the errors that had gathered on it are
            // dropped.
            if (!visit(x, y, current + size_t{x} * Channels, error)) continue;
            // First and last follow the direction of travel, not x, so these tests keep the
            // neighbours inside the row both ways.
            bool first = step == 0, last = step + 1 == width;
            int32_t ahead = forward ? 1 : -1;
            for (int c = 0; c < Channels; ++c) {
                int32_t e = error[c];
                // The shares are 7/16 ahead, then 3/16 behind, 5/16 straight and 1/16 ahead in the
                // row below. Each is rounded separately: an error of 10 gives 4, 2, 3 and 1.
                if (!last) current[(int64_t{x} + ahead) * Channels + c] += (e * 7 + 8) / 16;
                if (has_next) {
                    if (!first) next[(int64_t{x} - ahead) * Channels + c] += (e * 3 + 8) / 16;
                    next[size_t{x} * Channels + c] += (e * 5 + 8) / 16;
                    if (!last) next[(int64_t{x} + ahead) * Channels + c] += (e * 1 + 8) / 16;
                }
            }
        }
        // The finished row is zeroed before the swap because it becomes the next row, which must
        // start without errors.
        std::fill(current, current + size_t{width} * Channels, 0);
        std::swap(current, next);
    }
    return true;
}

// One distinct colour of the picture and the number of pixels that have it.
struct Colour {
    uint8_t channel[3]; // red, green, blue
    uint32_t count;
};

struct Box {
    // The range is half open: end is one past the last colour.
    uint32_t first, end; // histogram range
    uint32_t total;
    uint8_t minimum[3], maximum[3];
    // The product of each channel's extent plus one, at most 256 * 256 * 256; 1 means the box
    // holds a single colour.
    uint32_t volume;
    // The channel with the widest extent, along which Split cuts.
    int split;
};

// Recomputes everything but the range from the colours in it, so the bounds fit those colours
// tightly. Extents of 10, 20 and 20 give a volume of 11 * 21 * 21 = 4851 and a split on green,
// since the earlier channel wins a tie.
void Measure(const std::vector<Colour>& colours, Box& box) {
    box.total = 0;
    for (int c = 0; c < 3; ++c)
        box.minimum[c] = 255, box.maximum[c] = 0;
    for (uint32_t i = box.first; i < box.end; ++i) {
        box.total += colours[i].count;
        for (int c = 0; c < 3; ++c) {
            box.minimum[c] = std::min(box.minimum[c], colours[i].channel[c]);
            box.maximum[c] = std::max(box.maximum[c], colours[i].channel[c]);
        }
    }
    box.volume = 1;
    box.split = 0;
    uint32_t widest = 0;
    for (int c = 0; c < 3; ++c) {
        uint32_t extent = uint32_t(box.maximum[c] - box.minimum[c]);
        box.volume *= extent + 1;
        if (extent > widest) widest = extent, box.split = c;
    }
}

// Weighs a box's pixel count, as a share of the larger count, by its volume: 50 of 100 pixels and
// a volume of 512 give 127 * 512 / 256 = 254. As largest is at least box.total, the share is at
// most 255 and its product with the volume fits in 32 bits.
uint32_t Priority(const Box& box, uint32_t largest) {
    return ((box.total * 255u) / largest * box.volume) / 256u;
}

// The splittable boxes by priority (front highest, newest first among equals); the others with
// each new one at the front.
struct BoxLists {
    std::vector<Box> splittable;
    std::vector<Box> unsplittable; // front is the back of the vector
    void add(const Box& box) {
        if (box.volume <= 1) {
            unsplittable.push_back(box);
            return;
        }
        size_t at = 0;
        for (; at < splittable.size(); ++at) {
            const Box& listed = splittable[at];
            // The scale comes from the two boxes being compared, so a box has no fixed priority
            // that could be stored; each insertion compares afresh.
            uint32_t largest = std::max(listed.total, box.total);
            if (int32_t(Priority(listed, largest) - Priority(box, largest)) <= 0) break;
        }
        splittable.insert(splittable.begin() + ptrdiff_t(at), box);
    }
};

void Split(std::vector<Colour>& colours, const Box& box, BoxLists& lists) {
    int c = box.split;
    // Reorders only this box's own range, so the ranges of the other boxes keep their colours.
    std::sort(colours.begin() + box.first, colours.begin() + box.end,
              [c](const Colour& a, const Colour& b) { return a.channel[c] < b.channel[c]; });
    // The median counts pixels, not colours: with 10 pixels, it is the colour whose running count
    // first passes 4.
    uint32_t median_position = (box.total - 1) / 2;
    uint32_t covered = 0, h = box.minimum[c];
    for (uint32_t i = box.first; i < box.end; ++i) {
        covered += colours[i].count;
        if (covered > median_position) {
            h = colours[i].channel[c];
            break;
        }
    }
    uint32_t lo = box.minimum[c], hi = box.maximum[c];
    // Cuts midway through the longer side of the median: with bounds 0 and 100, a median of 80
    // cuts at 40 and one of 20 cuts at 60. As the box has an extent of at least 1 here, the
    // threshold is at least lo and below hi, so both halves get a colour and neither total is
    // zero.
    uint32_t threshold = h - lo > hi - h ? (lo + h) / 2 : (h + hi) / 2;
    uint32_t cut = box.first;
    while (cut < box.end && colours[cut].channel[c] <= threshold)
        ++cut;
    Box low{box.first, cut, 0, {}, {}, 0, 0}, high{cut, box.end, 0, {}, {}, 0, 0};
    Measure(colours, low);
    Measure(colours, high);
    lists.add(low);
    lists.add(high);
}

bool OptimalColours(const XoImageBitmap* bitmap, uint32_t count, std::vector<XoPaletteEntry>& r_entries) {
    std::vector<Colour> colours;
    std::vector<uint32_t> words;
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        const uint32_t* row = XoImageBitmapRow(bitmap, y);
        // Fully transparent pixels have no say in the palette; partly transparent ones count by
        // their colour alone.
        for (uint32_t x = 0; x < bitmap->width; ++x)
            if ((row[x] >> 24) != 0) words.push_back(row[x] & 0x00FFFFFFu);
    }
    // Sorting brings equal colours together, so each run becomes one histogram entry with its
    // length as the count.
    std::sort(words.begin(), words.end());
    for (size_t i = 0; i < words.size();) {
        size_t j = i;
        while (j < words.size() && words[j] == words[i])
            ++j;
        colours.push_back(
            {{uint8_t(words[i] >> 16), uint8_t(words[i] >> 8), uint8_t(words[i])}, uint32_t(j - i)});
        i = j;
    }
    // Few enough colours are kept exactly, in ascending order of red, green and blue, and the
    // entries may then be fewer than count.
    if (colours.size() <= count) {
        for (const Colour& colour : colours)
            r_entries.push_back(EntryOf(colour.channel[0], colour.channel[1], colour.channel[2]));
        return true;
    }
    BoxLists lists;
    Box all{0, uint32_t(colours.size()), 0, {}, {}, 0, 0};
    Measure(colours, all);
    lists.add(all);
    // Each split replaces one box by two, so made is the number of boxes so far.
    for (uint32_t made = 1; made < count && !lists.splittable.empty(); ++made) {
        // Copied, because Split takes the box by reference while it inserts into the list that
        // held it.
        Box front = lists.splittable.front();
        lists.splittable.erase(lists.splittable.begin());
        Split(colours, front, lists);
    }
    for (const Box& box : lists.splittable)
        lists.unsplittable.push_back(box);
    // Going backwards yields the splittable boxes first, lowest priority leading, then the single
    // colours from newest to oldest. This sets the order of the palette.
    for (size_t i = lists.unsplittable.size(); i-- > 0;) {
        const Box& box = lists.unsplittable[i];
        uint64_t sum[3] = {};
        for (uint32_t k = box.first; k < box.end; ++k)
            for (int c = 0; c < 3; ++c)
                sum[c] += uint64_t{colours[k].count} * colours[k].channel[c];
        uint64_t t = box.total;
        // The mean weighted by pixel count, rounded to nearest: 3 pixels of 10 and 1 of 21 give
        // (51 + 2) / 4 = 13.
        r_entries.push_back(EntryOf(uint32_t((sum[0] + t / 2) / t), uint32_t((sum[1] + t / 2) / t),
                                    uint32_t((sum[2] + t / 2) / t)));
    }
    return true;
}

} // namespace

// Compares squared RGB distance and ignores alpha. The sum only grows, so an entry is dropped as
// soon as a partial sum reaches the best. Equal distances keep the lower index, and an empty
// palette gives 0.
uint32_t XoPaletteFindNearest(uint32_t pixel, const XoPaletteEntry* palette, uint32_t count) {
    uint32_t red = (pixel >> 16) & 0xFF, green = (pixel >> 8) & 0xFF, blue = pixel & 0xFF;
    uint32_t best = 0, best_distance = UINT32_MAX;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t distance = kDistance(red, High(palette[i].red));
        if (distance >= best_distance) continue;
        distance += kDistance(green, High(palette[i].green));
        if (distance >= best_distance) continue;
        distance += kDistance(blue, High(palette[i].blue));
        if (distance >= best_distance) continue;
        best = i, best_distance = distance;
        if (distance == 0) break;
    }
    return best;
}

bool XoImageBitmapMapToPalette(const XoImageBitmap* bitmap, const XoPaletteEntry* palette, uint32_t count,
                               bool dither, bool transparency, XoIndexedImageBitmap*& r_indexed) {
    XoIndexedImageBitmap* indexed;
    if (!XoIndexedImageBitmapCreate(bitmap->width, bitmap->height, indexed)) return false;
    count = std::min(count, kXoPaletteSize);
    std::memcpy(indexed->palette, palette, size_t{count} * sizeof(XoPaletteEntry));
    indexed->palette_count = count;
    bool full = false;
    // Returns true when the pixel is transparent and has been dealt with, false when it still
    // needs a palette match. If no transparent entry can be added, full is set and the whole
    // mapping fails.
    auto transparent = [&](uint32_t pixel, uint8_t& r_index) {
        if (!transparency || (pixel >> 24) != 0) return false;
        if (!XoIndexedImageBitmapAddTransparentColor(indexed)) full = true;
        r_index = uint8_t(indexed->transparent_index);
        return true;
    };
    bool ok = true;
    if (!dither) {
        for (uint32_t y = 0; y < bitmap->height && !full; ++y) {
            const uint32_t* row = XoImageBitmapRow(bitmap, y);
            uint8_t* out = indexed->indices + size_t{y} * indexed->stride;
            for (uint32_t x = 0; x < bitmap->width; ++x)
                if (!transparent(row[x], out[x]))
                    out[x] = uint8_t(XoPaletteFindNearest(row[x], palette, count));
        }
    } else {
        ok = Diffuse<3>(bitmap->width, bitmap->height,
                        [&](uint32_t x, uint32_t y, const int32_t* error, int32_t* r_error) {
                            uint32_t pixel = XoImageBitmapRow(bitmap, y)[x];
                            uint8_t& out = indexed->indices[size_t{y} * indexed->stride + x];
                            // Diffuse has no early stop, so once full is set the remaining pixels
                            // are skipped here.
                            if (full || transparent(pixel, out)) return false;
                            int32_t wanted[3];
                            // The shift is 16, 8 and 0 for red, green and blue. Clamping keeps
                            // each channel a byte for packing and matching: 250 with an error of
                            // 20 becomes 255, and the excess 15 is not passed on.
                            for (int c = 0; c < 3; ++c)
                                wanted[c] =
                                    std::clamp(int32_t((pixel >> (16 - 8 * c)) & 0xFF) + error[c], 0, 255);
                            uint32_t index = XoPaletteFindNearest(
                                uint32_t(wanted[0] << 16 | wanted[1] << 8 | wanted[2]), palette, count);
                            out = uint8_t(index);
                            const XoPaletteEntry& e = palette[index < count ? index : 0];
                            // An empty palette has no colour to measure against, so the index
                            // stays 0 and no error spreads.
                            if (count == 0) {
                                r_error[0] = r_error[1] = r_error[2] = 0;
                                return true;
                            }
                            r_error[0] = wanted[0] - int32_t(High(e.red));
                            r_error[1] = wanted[1] - int32_t(High(e.green));
                            r_error[2] = wanted[2] - int32_t(High(e.blue));
                            return true;
                        });
    }
    if (!ok || full) {
        XoIndexedImageBitmapDestroy(indexed);
        return false;
    }
    r_indexed = indexed;
    return true;
}

bool XoImageBitmapToIndexed(const XoImageBitmap* bitmap, bool dither, const XoPaletteEntry* fallback,
                            uint32_t fallback_count, XoIndexedImageBitmap*& r_indexed) {
    // An exact conversion is tried first. Its failure leads to the fallback palette unless memory
    // ran out, which is passed on as an error.
    if (XoImageBitmapToIndexedExact(bitmap, r_indexed)) return true;
    if (XoErrorIsPendingOutOfMemory()) return false;
    // Leaves one of the palette's places free for the transparent colour that the mapping may add.
    return XoImageBitmapMapToPalette(bitmap, fallback, std::min(fallback_count, kXoPaletteSize - 1), dither,
                                     true, r_indexed);
}

bool XoPaletteCreateWebSafe(uint32_t& r_count, XoPaletteEntry*& r_palette) {
    XoPaletteEntry* palette;
    if (!XoMemoryNewTyped(216, palette)) return false;
    uint32_t i = 0;
    for (uint32_t red = 0; red < 6; ++red)
        for (uint32_t green = 0; green < 6; ++green)
            for (uint32_t blue = 0; blue < 6; ++blue)
                palette[i++] = EntryOf(255 - 51 * red, 255 - 51 * green, 255 - 51 * blue);
    r_count = 216;
    r_palette = palette;
    return true;
}

bool XoPaletteCreateOptimal(const XoImageBitmap* bitmap, uint32_t count, XoPaletteEntry*& x_palette) {
    std::vector<XoPaletteEntry> entries;
    try {
        if (!OptimalColours(bitmap, count, entries)) return false;
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    XoPaletteEntry* palette = x_palette;
    // A palette passed in is filled in place and must have room for count entries; a null one is
    // replaced by a new allocation of at least one entry.
    if (palette == nullptr && !XoMemoryNewTyped(std::max(count, 1u), palette)) return false;
    // Places beyond the colours found are filled with black: 3 colours and a count of 8 leave
    // entries 3 to 7 black.
    for (uint32_t i = 0; i < count; ++i)
        palette[i] = i < entries.size() ? entries[i] : XoPaletteEntry{0, 0, 0};
    x_palette = palette;
    return true;
}

// Makes each pixel fully opaque or fully transparent in place, keeping its colour bits and
// spreading the alpha error. With alphas of 100 and 100, the first pixel becomes 0 and sends 44
// ahead, so the second reaches 144, becomes 255 and leaves -111.
bool XoImageBitmapDitherAlpha(XoImageBitmap* bitmap) {
    bool ok = Diffuse<1>(bitmap->width, bitmap->height,
                         [bitmap](uint32_t x, uint32_t y, const int32_t* error, int32_t* r_error) {
                             uint32_t& pixel = XoImageBitmapRow(bitmap, y)[x];
                             int32_t h = int32_t(pixel >> 24) + error[0];
                             if (h >= 128) {
                                 pixel |= 0xFF000000u;
                                 r_error[0] = h - 255;
                             } else {
                                 pixel &= 0x00FFFFFFu;
                                 r_error[0] = h;
                             }
                             return true;
                         });
    if (!ok) return false;
    // Holds because each alpha is now 0 or 255; on failure the bitmap and this flag stay as they
    // were.
    bitmap->has_partial_alpha = false;
    return true;
}
