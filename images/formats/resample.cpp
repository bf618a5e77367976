// Bitmap resampling: nearest pixel, bilinear and cubic spline; flips.
#include "images/formats/resample.h"

#include "foundation/values/error.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Scales 32-bit bitmaps by three methods and flips them in place. XoImageBitmapResample creates
// the target, settles the empty cases, sets the transparency flags and picks the method; the
// methods themselves divide by the sizes and so rely on none being zero. Nearest copies pixels,
// bilinear blends four neighbours with integer weights, and the spline runs SplineLine over the
// rows and then over the columns, one channel at a time. The flips work on row pointers and need
// no second bitmap.
void ResampleNearest(const XoImageBitmap* source, XoImageBitmap* target) {
    // Steps in 16.16 fixed point, rounded down, so the last index stays below the source size
    // without a clamp. Going from 5 pixels to 3 the step is 109226, which picks pixels 0, 1 and 3.
    uint64_t step_x = (uint64_t{source->width} << 16) / target->width;
    uint64_t step_y = (uint64_t{source->height} << 16) / target->height;
    for (uint32_t i = 0; i < target->height; ++i) {
        const uint32_t* from = XoImageBitmapRow(source, uint32_t((i * step_y) >> 16));
        uint32_t* to = XoImageBitmapRow(target, i);
        for (uint32_t j = 0; j < target->width; ++j)
            to[j] = from[(j * step_x) >> 16];
    }
}

// Positions in 8-bit fixed point: floor(k × source × 256 / target), exactly.
std::vector<uint32_t> BilinearPositions(uint32_t source, uint32_t target) {
    std::vector<uint32_t> positions(target);
    uint32_t whole = uint32_t((uint64_t{source} * 256) / target);
    uint32_t remainder = uint32_t((uint64_t{source} * 256) % target);
    uint32_t position = 0;
    // Starts at minus the target and gathers the remainders; reaching 0 means a whole unit has
    // been lost to rounding. From 2 pixels to 3, whole is 170 and remainder 2, giving positions 0,
    // 170 and 341. The remainder is below the target, so one correction per step is enough.
    int64_t error = -int64_t{target};
    for (uint32_t k = 0; k < target; ++k) {
        positions[k] = position;
        position += whole;
        error += remainder;
        if (error >= 0) {
            position += 1;
            error -= target;
        }
    }
    return positions;
}

void ResampleBilinear(const XoImageBitmap* source, XoImageBitmap* target) {
    std::vector<uint32_t> columns = BilinearPositions(source->width, target->width);
    std::vector<uint32_t> rows = BilinearPositions(source->height, target->height);
    for (uint32_t i = 0; i < target->height; ++i) {
        uint32_t yi = rows[i] >> 8, yf = rows[i] & 255;
        const uint32_t* upper = XoImageBitmapRow(source, yi);
        // Past the last row or column the edge pixel stands in for its missing neighbour.
        const uint32_t* lower = yi + 1 < source->height ? XoImageBitmapRow(source, yi + 1) : upper;
        uint32_t* to = XoImageBitmapRow(target, i);
        for (uint32_t j = 0; j < target->width; ++j) {
            uint32_t xi = columns[j] >> 8, xf = columns[j] & 255;
            uint32_t xr = xi + 1 < source->width ? xi + 1 : xi;
            // w11 is xf × yf / 255, rounded by shifts. The other weights are derived from it so
            // that the four sum to exactly 255 and a flat area keeps its value. For xf 85 and yf
            // 128 they are w11 43, w01 42, w10 85 and w00 85.
            uint32_t t = xf * yf + 128;
            uint32_t w11 = (t + (t >> 8)) >> 8;
            uint32_t w01 = xf - w11, w10 = yf - w11, w00 = 255 - xf - yf + w11;
            uint32_t p00 = upper[xi], p01 = upper[xr], p10 = lower[xi], p11 = lower[xr];
            uint32_t out = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                uint32_t s = w00 * ((p00 >> shift) & 255) + w01 * ((p01 >> shift) & 255) +
                             w10 * ((p10 >> shift) & 255) + w11 * ((p11 >> shift) & 255) + 128;
                // The same rounded division by 255. With weights summing to 255 the result is at
                // most 255, so no channel carries into the next.
                out |= ((s + (s >> 8)) >> 8) << shift;
            }
            to[j] = out;
        }
    }
}

// The clamp is needed because a cubic can swing below 0 or above 1 between samples.
uint32_t ToByte(double value) {
    return uint32_t(std::floor(std::clamp(value, 0.0, 1.0) * 255 + 0.5));
}

// One signal of `count` samples (0 to 1) to `n` output bytes.
struct SplineLine {
    // Samples, derivatives and the two elimination terms. The caller sizes them for the longest
    // line, and they are reused from line to line.
    std::vector<double> y, d, p, q;

    void resample(uint32_t count, uint32_t n, uint32_t* out) {
        // The short cases come first, so that the spline below has at least three samples and the
        // divisions by n - 1 and h are never by zero.
        if (count == n) {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = ToByte(y[k]);
            return;
        }
        if (count == 1) {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = ToByte(y[0]);
            return;
        }
        if (n == 1) {
            double sum = 0;
            for (uint32_t k = 0; k < count; ++k)
                sum += y[k];
            out[0] = ToByte(sum / count);
            return;
        }
        if (count == 2) {
            for (uint32_t k = 0; k < n; ++k)
                out[k] = ToByte(y[0] + k * (y[1] - y[0]) / (n - 1));
            return;
        }
        derivatives(count);
        // The distance between outputs, measured in samples. Going from 4 samples to 6 it is 0.5,
        // so the outputs lie at 0, 0.5 and so on up to 2.5.
        double h = double(count - 1) / n;
        if (count < n) {
            uint32_t segment = 0;
            for (uint32_t k = 0; k < n; ++k) {
                double t = k * h - segment;
                // The threshold just under 1 moves a position that rounding left slightly short of
                // a knot into the next segment. The second test keeps segment + 1 a valid sample.
                while (t >= 0.99999999 && segment + 2 < count)
                    ++segment, t -= 1;
                out[k] = ToByte(value(segment, t));
            }
            return;
        }
        for (uint32_t k = 0; k < n; ++k) {
            // Each output is the mean of the curve over its own stretch: the segments it touches
            // are integrated piece by piece and the sum is divided by h. From 5 samples to 2, the
            // first output covers segments 0 and 1 whole.
            double start = k * h, end = (k + 1) * h, sum = 0;
            uint32_t segment = std::min(uint32_t(start + 1e-8), count - 2);
            double t0 = start - segment;
            for (bool first = true;; first = false) {
                // Ends at the segment holding `end`, with a small allowance for rounding, or at
                // the last segment there is.
                bool last = end <= segment + 1 + 1e-8 || segment + 2 >= count;
                double t1 = last ? end - segment : 1.0;
                sum += integral(segment, t1, first) - integral(segment, t0, first);
                if (last) break;
                ++segment;
                t0 = 0;
            }
            out[k] = ToByte(sum / h);
        }
    }

    // The natural spline's derivatives, eliminated from the last knot towards the first and
    // substituted forward: D(i) = p(i) − q(i) × D(i − 1).
    void derivatives(uint32_t count) {
        uint32_t last = count - 1;
        p[last] = 3 * (y[last] - y[last - 1]) / 2;
        q[last] = 0.5;
        for (uint32_t i = last - 1; i >= 1; --i) {
            // q is at most 0.5, so this divisor stays at 3.5 or more and the elimination cannot
            // divide by zero. Samples 0, 1, 0 give the derivatives 1.5, 0 and -1.5.
            double divisor = 4 - q[i + 1];
            p[i] = (3 * (y[i + 1] - y[i - 1]) - p[i + 1]) / divisor;
            q[i] = 1 / divisor;
        }
        d[0] = (3 * (y[1] - y[0]) - p[1]) / (2 - q[1]);
        for (uint32_t i = 1; i < count; ++i)
            d[i] = p[i] - q[i] * d[i - 1];
    }

    // The square and cube terms that make a segment reach y[i + 1] at t = 1 with the slopes d[i]
    // and d[i + 1], so neighbouring segments join smoothly.
    void coefficients(uint32_t i, double& r_c, double& r_d) const {
        r_c = 3 * (y[i + 1] - y[i]) - 2 * d[i] - d[i + 1];
        r_d = 2 * (y[i] - y[i + 1]) + d[i] + d[i + 1];
    }

    double value(uint32_t i, double t) const {
        double c, e;
        coefficients(i, c, e);
        return y[i] + t * (d[i] + t * (c + t * e));
    }

    double integral(uint32_t i, double t, bool first) const {
        double c, e;
        coefficients(i, c, e);
        // Both limits of a segment must be passed the same `first`, or the two roundings of one
        // third would not cancel in the subtraction.
        double third = first ? 0.33333333333333 : 0.3333333333;
        return y[i] * t + d[i] * t * t / 2 + c * third * t * t * t + e / 4 * t * t * t * t;
    }
};

bool ResampleSpline(const XoImageBitmap* source, XoImageBitmap* target) {
    uint32_t sw = source->width, sh = source->height, dw = target->width, dh = target->height;
    try {
        // Holds the half-done picture, already of the target width but still of the source height.
        // It starts at zero because the channels are ORed in one after another.
        std::vector<uint32_t> buffer(size_t{dw} * sh, 0);
        size_t longest = std::max({sw, sh, dw, dh});
        SplineLine line;
        line.y.resize(longest), line.d.resize(longest), line.p.resize(longest), line.q.resize(longest);
        std::vector<uint32_t> out(longest);
        // The target is cleared for the same reason: the column pass ORs each channel into it.
        for (uint32_t y = 0; y < target->height; ++y)
            std::memset(XoImageBitmapRow(target, y), 0, size_t{dw} * 4);
        for (uint32_t shift : {16u, 8u, 0u, 24u}) {
            for (uint32_t row = 0; row < sh; ++row) {
                const uint32_t* from = XoImageBitmapRow(source, row);
                for (uint32_t x = 0; x < sw; ++x)
                    line.y[x] = ((from[x] >> shift) & 255) / 255.0;
                line.resample(sw, dw, out.data());
                for (uint32_t x = 0; x < dw; ++x)
                    buffer[size_t{row} * dw + x] |= out[x] << shift;
            }
            for (uint32_t column = 0; column < dw; ++column) {
                for (uint32_t y = 0; y < sh; ++y)
                    line.y[y] = ((buffer[size_t{y} * dw + column] >> shift) & 255) / 255.0;
                line.resample(sh, dh, out.data());
                for (uint32_t y = 0; y < dh; ++y)
                    XoImageBitmapRow(target, y)[column] |= out[y] << shift;
            }
        }
    } catch (const std::bad_alloc&) {
        return XoErrorThrowOutOfMemory();
    }
    return true;
}

} // namespace

bool XoImageBitmapResample(const XoImageBitmap* source, uint32_t width, uint32_t height, uint32_t quality,
                           XoImageBitmap*& r_target) {
    XoImageBitmap* target;
    if (!XoImageBitmapCreate(width, height, target)) return false;
    // With nothing to read or write the methods are skipped; a target with an area is cleared when
    // the source has none.
    if (width == 0 || height == 0 || source->width == 0 || source->height == 0) {
        if (width != 0 && height != 0) XoImageBitmapClear(target);
        r_target = target;
        return true;
    }
    target->has_transparency = source->has_transparency;
    target->has_partial_alpha = source->has_partial_alpha;
    bool ok = true;
    switch (quality) {
    case kXoResampleBilinear:
        // Blending can turn fully on or off alphas into values between, so any transparency in the
        // source may become partial. Nearest copies pixels and keeps the source's flags.
        target->has_partial_alpha = source->has_transparency;
        ResampleBilinear(source, target);
        break;
    case kXoResampleSpline:
        target->has_partial_alpha = source->has_transparency;
        ok = ResampleSpline(source, target);
        break;
    default: // 0, 3 and any other code: nearest pixel
        ResampleNearest(source, target);
        break;
    }
    if (!ok) {
        XoImageBitmapDestroy(target);
        return false;
    }
    r_target = target;
    return true;
}

void XoImageBitmapFlip(XoImageBitmap* bitmap, bool horizontal, bool vertical) {
    // Null is accepted here; the separate flips read the bitmap at once and need a real one.
    if (bitmap == nullptr) return;
    if (horizontal && vertical)
        XoImageBitmapRotate180(bitmap);
    else if (horizontal)
        XoImageBitmapFlipHorizontal(bitmap);
    else if (vertical)
        XoImageBitmapFlipVertical(bitmap);
}

void XoImageBitmapFlipHorizontal(XoImageBitmap* bitmap) {
    for (uint32_t y = 0; y < bitmap->height; ++y) {
        uint32_t* row = XoImageBitmapRow(bitmap, y);
        std::reverse(row, row + bitmap->width);
    }
}

void XoImageBitmapFlipVertical(XoImageBitmap* bitmap) {
    // Without this an empty bitmap would wrap height - 1 round to the largest row number.
    if (bitmap->height < 2) return;
    for (uint32_t top = 0, bottom = bitmap->height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(XoImageBitmapRow(bitmap, top), XoImageBitmapRow(bitmap, top) + bitmap->width,
                         XoImageBitmapRow(bitmap, bottom));
}

void XoImageBitmapRotate180(XoImageBitmap* bitmap) {
    XoImageBitmapFlipVertical(bitmap);
    XoImageBitmapFlipHorizontal(bitmap);
}
