// Rotation, flips, opaque bounds and the compositing of a floating bitmap (image_transforms.h).
#include "images/image_transforms.h"

#include <algorithm>
#include <cmath>

namespace {

// Gives a·b/255 rounded, without a division, for values up to 255. For 128 and 128: 16384 + 128 =
// 16512, plus 64 is 16576, and shifted by 8 that is 64.
uint8_t Mul255(uint32_t a, uint32_t b) {
    uint32_t t = a * b + 128;
    return uint8_t((t + (t >> 8)) >> 8);
}

// (p·(255 − f) + q·f) / 255 per channel, rounded.
uint32_t Blend(uint32_t p, uint32_t q, uint32_t f) {
    uint32_t out = 0;
    for (uint32_t shift = 0; shift < 32; shift += 8) {
        uint32_t a = (p >> shift) & 0xFF, b = (q >> shift) & 0xFF;
        // The weights add up to 255, so a channel can't overflow into the next one. With f = 0 the
        // result is exactly p, with f = 255 exactly q.
        uint32_t t = a * (255 - f) + b * f + 128;
        out |= ((t + (t >> 8)) >> 8 & 0xFF) << shift;
    }
    return out;
}

// The bitmap turned by a whole number of quarter turns (1 to 3, counter-clockwise).
bool QuarterTurn(const XoImageBitmap* source, uint32_t turns, XoImageBitmap*& r_bitmap) {
    uint32_t w = source->width, h = source->height;
    bool swap = turns != 2;
    if (!XoImageBitmapCreate(swap ? h : w, swap ? w : h, r_bitmap)) return false;
    for (uint32_t y = 0; y < h; y++) {
        const uint32_t* row = XoImageBitmapRow(source, y);
        for (uint32_t x = 0; x < w; x++) {
            uint32_t tx, ty;
            // In a source 3 wide, the top right pixel (2, 0) goes to (0, 0) for one turn, which is
            // counter-clockwise.
            if (turns == 1) {
                tx = y;
                ty = w - 1 - x;
            } else if (turns == 2) {
                tx = w - 1 - x;
                ty = h - 1 - y;
            } else {
                tx = h - 1 - y;
                ty = x;
            }
            XoImageBitmapRow(r_bitmap, ty)[tx] = row[x];
        }
    }
    // The pixels are only moved, so the source's flags still hold.
    r_bitmap->has_transparency = source->has_transparency;
    r_bitmap->has_partial_alpha = source->has_partial_alpha;
    return true;
}

} // namespace

// Does the large part of the turn by moving whole pixels and resamples only the remaining angle,
// so multiples of 90 degrees lose nothing. The caller owns the result; the source isn't changed.
bool XoImageBitmapRotate(const XoImageBitmap* bitmap, int32_t degrees, bool good, uint32_t background,
                         XoImageBitmap*& r_bitmap) {
    // The remainder operator keeps the sign, so 360 is added and reduced again: -90 becomes 270.
    int32_t theta = ((degrees % 360) + 360) % 360;
    uint32_t turns = 0;
    int32_t remainder = theta;
    // 100 degrees becomes one quarter turn and 10 more. Above 315 no quarter turn is made and the
    // full angle remains, whose sine and cosine equal those of the small negative angle.
    if (theta > 45 && theta <= 135) {
        turns = 1;
        remainder = theta - 90;
    } else if (theta > 135 && theta <= 225) {
        turns = 2;
        remainder = theta - 180;
    } else if (theta > 225 && theta <= 315) {
        turns = 3;
        remainder = theta - 270;
    }
    XoImageBitmap* turned = nullptr;
    if (turns != 0) {
        if (!QuarterTurn(bitmap, turns, turned)) return false;
    } else if (!XoImageBitmapCopy(bitmap, turned)) {
        return false;
    }
    if (remainder == 0) {
        r_bitmap = turned;
        return true;
    }
    float r = float(remainder) * float(M_PI) / 180.0f;
    float c = std::cos(r), s = std::sin(r);
    int32_t w = int32_t(uint16_t(turned->width)), h = int32_t(uint16_t(turned->height));
    // The smallest box that holds the slanted picture, rounded up: 100 by 50 at 30 degrees needs
    // 112 by 94.
    int32_t W = int32_t(std::ceil(float(w) * std::fabs(c) + float(h) * std::fabs(s)));
    int32_t H = int32_t(std::ceil(float(w) * std::fabs(s) + float(h) * std::fabs(c)));
    XoImageBitmap* result = nullptr;
    if (W < 1 || H < 1 || !XoImageBitmapCreate(uint32_t(W), uint32_t(H), result)) {
        XoImageBitmapDestroy(turned);
        return false;
    }
    // From here positions are in 1/256 of a pixel, so whole numbers carry the fraction and a shift
    // by 8 gives the pixel.
    int32_t S = int32_t(s * 256), C = int32_t(c * 256);
    // For each output pixel the loops look up its place in the source. The start is chosen so that
    // column W/2 of row H/2 falls on the source's centre, w·128 and h·128.
    int32_t x0 = (H / 2) * S + w * 128 - (W / 2) * C;
    int32_t y0 = h * 128 - S * (W / 2) - (H / 2) * C;
    auto pixel = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < w && y < h ? XoImageBitmapRow(turned, uint32_t(y))[x] : background;
    };
    for (int32_t row = 0; row < H; row++) {
        uint32_t* out = XoImageBitmapRow(result, uint32_t(row));
        int32_t x = x0, y = y0;
        for (int32_t column = 0; column < W; column++, x += C, y += S) {
            int32_t px = x >> 8, py = y >> 8;
            if (!good) {
                out[column] = x >= 0 && px < w && y >= 0 && py < h
                                  ? XoImageBitmapRow(turned, uint32_t(py))[px]
                                  : background;
                continue;
            }
            // Positions up to one pixel left of or above the source still count, as their right or
            // lower neighbour is a real pixel. Blending it with the background softens the edge.
            if (x < -256 || y < -256 || px >= w || py >= h) {
                out[column] = background;
                continue;
            }
            // The low 8 bits are the weight of the next pixel, also for negative positions: x =
            // -64 gives pixel -1 and weight 192 for column 0.
            uint32_t fx = uint32_t(x & 255), fy = uint32_t(y & 255);
            uint32_t top = Blend(pixel(px, py), pixel(px + 1, py), fx);
            uint32_t bottom = Blend(pixel(px, py + 1), pixel(px + 1, py + 1), fx);
            out[column] = Blend(top, bottom, fy);
        }
        // One row down in the output is a step at right angles to the column step in the source.
        x0 -= S;
        y0 += C;
    }
    XoImageBitmapDestroy(turned);
    // Set without looking at the pixels; a caller that needs exact flags runs
    // XoImageBitmapCheckTransparency, as rotate does.
    result->has_transparency = true;
    result->has_partial_alpha = true;
    r_bitmap = result;
    return true;
}

// Mirrors in place, within the part of the rectangle that lies inside the bitmap; if none does,
// nothing happens.
void XoImageBitmapFlipRect(XoImageBitmap* bitmap, const XoRectangle& rect, bool horizontal) {
    int32_t left = std::max<int32_t>(rect.x, 0), top = std::max<int32_t>(rect.y, 0);
    int32_t right = std::min<int32_t>(rect.x + rect.width, int32_t(bitmap->width));
    int32_t bottom = std::min<int32_t>(rect.y + rect.height, int32_t(bitmap->height));
    if (right <= left || bottom <= top) return;
    if (horizontal) {
        for (int32_t y = top; y < bottom; y++) {
            uint32_t* row = XoImageBitmapRow(bitmap, uint32_t(y));
            std::reverse(row + left, row + right);
        }
        return;
    }
    // Swaps rows from the outside inwards. Of five rows, 0 and 4 then 1 and 3 change places, and
    // row 2 stays.
    for (int32_t a = top, b = bottom - 1; a < b; a++, b--)
        std::swap_ranges(XoImageBitmapRow(bitmap, uint32_t(a)) + left,
                         XoImageBitmapRow(bitmap, uint32_t(a)) + right,
                         XoImageBitmapRow(bitmap, uint32_t(b)) + left);
}

// Finds the smallest rectangle around the pixels whose alpha is above the threshold. A bitmap not
// flagged as transparent is returned whole without a scan, so the flag must be current.
XoRectangle XoImageBitmapGetOpaqueBounds(const XoImageBitmap* bitmap, uint8_t threshold) {
    int32_t w = int32_t(bitmap->width), h = int32_t(bitmap->height);
    if (!bitmap->has_transparency) return XoRectangle{0, 0, uint16_t(w), uint16_t(h)};
    auto visible = [&](int32_t x, int32_t y) {
        return (XoImageBitmapRow(bitmap, uint32_t(y))[x] >> 24) > threshold;
    };
    auto row_visible = [&](int32_t y) {
        for (int32_t x = 0; x < w; x++)
            if (visible(x, y)) return true;
        return false;
    };
    int32_t top = 0, bottom = h;
    while (top < h && !row_visible(top))
        top++;
    // Nothing visible gives an empty rectangle. Past this point a visible pixel exists, so the
    // column searches are sure to stop at one.
    if (top == h) return XoRectangle{0, 0, 0, 0};
    while (bottom > top && !row_visible(bottom - 1))
        bottom--;
    auto column_visible = [&](int32_t x) {
        for (int32_t y = top; y < bottom; y++)
            if (visible(x, y)) return true;
        return false;
    };
    int32_t left = 0, right = w;
    while (left < w && !column_visible(left))
        left++;
    while (right > left && !column_visible(right - 1))
        right--;
    return XoRectangle{int16_t(left), int16_t(top), uint16_t(right - left), uint16_t(bottom - top)};
}

// Lays the source over the destination with its corner at x, y, which may be negative; pixels that
// fall outside are skipped. Colours must already be multiplied by alpha.
void XoImageBitmapCompositeOver(XoImageBitmap* destination, const XoImageBitmap* source, int32_t x,
                                int32_t y) {
    for (uint32_t sy = 0; sy < source->height; sy++) {
        int32_t ty = y + int32_t(sy);
        if (ty < 0 || ty >= int32_t(destination->height)) continue;
        const uint32_t* from = XoImageBitmapRow(source, sy);
        uint32_t* to = XoImageBitmapRow(destination, uint32_t(ty));
        for (uint32_t sx = 0; sx < source->width; sx++) {
            int32_t tx = x + int32_t(sx);
            if (tx < 0 || tx >= int32_t(destination->width)) continue;
            uint32_t s = from[sx], a = s >> 24;
            if (a == 255) {
                to[tx] = s;
                continue;
            }
            if (a == 0 && s == 0) continue;
            uint32_t d = to[tx], out = 0;
            for (uint32_t shift = 0; shift < 32; shift += 8) {
                // A channel of 64 with alpha 128 over 200 gives 64 + 100 = 164. The limit of 255
                // below keeps a channel larger than its alpha from spilling into its neighbour.
                uint32_t v = ((s >> shift) & 0xFF) + Mul255((d >> shift) & 0xFF, 255 - a);
                out |= std::min<uint32_t>(v, 255) << shift;
            }
            to[tx] = out;
        }
    }
    // The blended pixels may have filled transparent places, so the destination's flags are worked
    // out again.
    XoImageBitmapCheckTransparency(destination);
}
