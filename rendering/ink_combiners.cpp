// The ink combiners. Each is one tight loop over the rows, the ink fixed at compile time: a
// template walker over a per-pixel function. Rounding is XoInkRound; scaling four channels
// at once uses two 16-bit lanes of a 32-bit word.
#include "rendering/ink_combiners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

using Pixel = uint32_t;

constexpr uint32_t Channel(Pixel p, int c) {
    return (p >> (c * 8)) & 0xFF;
}
// The shift alone isolates the byte, because a Pixel is unsigned and zeros come in from the top.
constexpr uint32_t Alpha(Pixel p) {
    return p >> 24;
}
// Nothing is masked here, so each argument must already be 0 to 255; a larger one would spill into
// the next channel.
constexpr Pixel Pack(uint32_t b, uint32_t g, uint32_t r, uint32_t a) {
    return b | (g << 8) | (r << 16) | (a << 24);
}

// Every channel of x times a / 255, rounded.
constexpr Pixel Mul(Pixel x, uint32_t a) {
    // Blue and red sit in separate 16-bit lanes. The largest lane value, 255 × 255 + 128 = 65153,
    // still fits, so no carry reaches the neighbour. The next line finishes the same rounding as
    // XoInkRound: 200 × 128 gives 25728 with the 128 added, then 25828 >> 8 = 100.
    uint32_t rb = (x & 0x00FF00FF) * a + 0x00800080;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF)) >> 8) & 0x00FF00FF;
    uint32_t ag = ((x >> 8) & 0x00FF00FF) * a + 0x00800080;
    // The rounded bytes already stand in the high half of their lanes, which is where green and
    // alpha belong, so they are masked in place instead of being shifted down.
    ag = (ag + ((ag >> 8) & 0x00FF00FF)) & 0xFF00FF00;
    return rb | ag;
}

// Every channel R(x × a + d × (255 − a)).
constexpr Pixel Mix(Pixel d, Pixel x, uint32_t a) {
    // The two weights add up to 255, which keeps the sum within the 65025 that XoInkRound handles
    // exactly. With x = 200, d = 100 and a = 64 the sum is 31900, giving 125. Alpha is mixed like
    // the colours; a = 255 yields x and a = 0 yields d.
    Pixel result = 0;
    for (int c = 0; c < 4; c++)
        result |= XoInkRound(Channel(x, c) * a + Channel(d, c) * (255 - a)) << (c * 8);
    return result;
}

// Unpremultiplied colour; the alpha bits are 0 unless the pixel is opaque.
constexpr Pixel Unpremultiply(Pixel x) {
    uint32_t a = Alpha(x);
    if (a == 255) return x;
    if (a == 0) return 0;
    // The division truncates: 64 at alpha 128 becomes 127. It relies on premultiplied input, where
    // no channel exceeds the alpha; otherwise the quotient would pass 255 and spill over in Pack.
    return Pack(Channel(x, 0) * 255 / a, Channel(x, 1) * 255 / a, Channel(x, 2) * 255 / a, 0);
}

// Per-channel helpers over the three colour channels of whole words.
template <typename F> constexpr Pixel PerColour(Pixel u, Pixel v, F f) {
    return Pack(f(Channel(u, 0), Channel(v, 0)), f(Channel(u, 1), Channel(v, 1)),
                f(Channel(u, 2), Channel(v, 2)), 0);
}

// The operations of the operation inks on an unpremultiplied source u and a destination v.
template <uint32_t Ink> constexpr Pixel Operation(Pixel u, Pixel v) {
    // Ink 3 has no case because CombinerOf sends it to SourceOver, and 16 and 17 have none because
    // Shared points them at 2 and 1. The bitwise cases work on the alpha byte too and leave it
    // meaningless, so OperationPixel forces it to 255 afterwards.
    if constexpr (Ink == 0) return 0;
    if constexpr (Ink == 1) return u & v;
    if constexpr (Ink == 2) return u & ~v;
    if constexpr (Ink == 4) return ~u & v;
    if constexpr (Ink == 5) return v;
    if constexpr (Ink == 6) return u ^ v;
    if constexpr (Ink == 7) return u | v;
    if constexpr (Ink == 8) return ~(u | v);
    if constexpr (Ink == 9) return ~(u ^ v);
    if constexpr (Ink == 10) return ~v;
    if constexpr (Ink == 11) return u | ~v;
    if constexpr (Ink == 12) return ~u;
    if constexpr (Ink == 13) return ~u | v;
    if constexpr (Ink == 14) return ~(u & v);
    if constexpr (Ink == 15) return 0xFFFFFFFF;
    if constexpr (Ink == 18) return PerColour(u, v, [](uint32_t a, uint32_t b) { return (a + b) >> 1; });
    if constexpr (Ink == 19)
        return PerColour(u, v, [](uint32_t a, uint32_t b) { return std::min<uint32_t>(a + b, 255); });
    // The sum wraps at 256 where ink 19 saturates: 200 + 100 gives 44 here and 255 there.
    if constexpr (Ink == 20) return PerColour(u, v, [](uint32_t a, uint32_t b) { return (a + b) & 0xFF; });
    if constexpr (Ink == 21)
        return PerColour(u, v, [](uint32_t a, uint32_t b) { return a > b ? a - b : 0u; });
    // The whole word is compared, alpha included. Opaque black unpremultiplies to 0xFF000000 and
    // so stays black, while translucent black becomes 0 and lets the destination through.
    if constexpr (Ink == 22) return u == 0 ? v : u;
    if constexpr (Ink == 23) return PerColour(u, v, [](uint32_t a, uint32_t b) { return std::max(a, b); });
    // The unsigned difference may wrap below zero; the mask turns that into a result modulo 256,
    // so 10 − 20 gives 246.
    if constexpr (Ink == 24) return PerColour(u, v, [](uint32_t a, uint32_t b) { return (a - b) & 0xFF; });
    if constexpr (Ink == 25) return PerColour(u, v, [](uint32_t a, uint32_t b) { return std::min(a, b); });
    return v;
}

template <uint32_t Ink, bool HasAlpha> inline Pixel OperationPixel(Pixel d, Pixel s) {
    uint32_t sa = Alpha(s);
    if (sa == 0) return d;
    if constexpr (!HasAlpha) {
        // The operation runs at full strength, and the source alpha then decides how much of it
        // shows. The destination counts as opaque, so its colour is used without unpremultiplying.
        Pixel c = Operation<Ink>(Unpremultiply(s), d) | 0xFF000000;
        return Mix(d, c, sa);
    } else {
        uint32_t da = Alpha(d);
        // With no destination colour to operate on, the source is taken unchanged.
        if (da == 0) return s;
        Pixel c = Operation<Ink>(Unpremultiply(s), Unpremultiply(d)) | 0xFF000000;
        // k is the share of the pixel that both cover. The source outside the destination and the
        // destination outside the source keep their own colour, and only the overlap gets the
        // operation's colour. For alphas of 128 each, k = 64 and the resulting alpha is 127 + 64 =
        // 191. The two parts are rounded separately, hence the limit at 255.
        uint32_t k = XoInkRound(sa * da);
        Pixel result = 0;
        for (int i = 0; i < 4; i++) {
            uint32_t value = XoInkRound(Channel(s, i) * (255 - da) + Channel(d, i) * (255 - sa)) +
                             XoInkRound(Channel(c, i) * k);
            result |= std::min<uint32_t>(value, 255) << (i * 8);
        }
        return result;
    }
}

// The Porter-Duff inks, every channel alike, da the destination alpha (255 without alpha).
template <uint32_t Ink> constexpr uint32_t PorterDuff(uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
    // As long as s ≤ sa and d ≤ da, the two-product sums stay within 65025, the exact range of
    // XoInkRound. The plain additions of inks 30 and 38 are capped instead. Ink 29 has no case,
    // since CombinerOf gives it to SourceOver.
    if constexpr (Ink == 26) return 0;
    if constexpr (Ink == 27) return s;
    if constexpr (Ink == 28) return d;
    if constexpr (Ink == 30) return std::min<uint32_t>(d + XoInkRound(s * (255 - da)), 255);
    if constexpr (Ink == 31) return XoInkRound(s * da);
    if constexpr (Ink == 32) return XoInkRound(d * sa);
    if constexpr (Ink == 33) return XoInkRound(s * (255 - da));
    if constexpr (Ink == 34) return XoInkRound(d * (255 - sa));
    if constexpr (Ink == 35) return XoInkRound(s * da + d * (255 - sa));
    if constexpr (Ink == 36) return XoInkRound(d * sa + s * (255 - da));
    if constexpr (Ink == 37) return XoInkRound(s * (255 - da) + d * (255 - sa));
    if constexpr (Ink == 38) return std::min<uint32_t>(s + d, 255);
    return d;
}

template <uint32_t Ink, bool HasAlpha> inline Pixel PorterDuffPixel(Pixel d, Pixel s) {
    uint32_t sa = Alpha(s);
    // Only the weight da is fixed at 255 for a destination without alpha; its alpha byte still
    // goes through the loop below as it stands.
    uint32_t da = HasAlpha ? Alpha(d) : 255;
    Pixel result = 0;
    for (int c = 0; c < 4; c++)
        result |= PorterDuff<Ink>(Channel(s, c), Channel(d, c), sa, da) << (c * 8);
    return result;
}

// The soft-light term of the separable blend modes, in premultiplied form: sa × da × f(s / sa,
// d / da), rounded.
inline uint32_t SoftLight(uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
    // Both alphas are divisors below, so a transparent side must leave first.
    if (sa == 0 || da == 0) return 0;
    double cs = static_cast<double>(s) / sa;
    double cb = std::min(1.0, static_cast<double>(d) / da);
    double f;
    if (cs <= 0.5) {
        f = cb - (1 - 2 * cs) * cb * (1 - cb);
    } else {
        // The two curves meet at cb = 0.25, where the polynomial and the square root both give
        // 0.5, so there is no visible step.
        double w = cb <= 0.25 ? ((16 * cb - 12) * cb + 4) * cb : std::sqrt(cb);
        f = cb + (2 * cs - 1) * (w - cb);
    }
    // The result is scaled by sa × da like the other blend terms, leaving the division by 255 to
    // SeparablePixel.
    return static_cast<uint32_t>(std::lround(std::clamp(f, 0.0, 1.0) * sa * da));
}

// The blend term B of the separable inks.
template <uint32_t Ink> inline uint32_t BlendTerm(uint32_t s, uint32_t d, uint32_t sa, uint32_t da) {
    // Both inks share one formula; ink 41 chooses the branch by the destination and ink 46 by the
    // source. For opaque pixels with s = 200 and d = 100, ink 41 gives 40000 (157 after rounding),
    // while ink 46 gives 65025 − 17050 = 47975 (188).
    if constexpr (Ink == 41 || Ink == 46) {
        bool low = Ink == 41 ? 2 * d <= da : 2 * s <= sa;
        if (low) return 2 * s * d;
        uint32_t term = 2 * (da - std::min(d, da)) * (sa - std::min(s, sa));
        return sa * da > term ? sa * da - term : 0;
    }
    if constexpr (Ink == 42) return std::min(s * da, d * sa);
    if constexpr (Ink == 43) return std::max(s * da, d * sa);
    if constexpr (Ink == 44) {
        // This exit also protects the division: when s reaches sa, s × da alone is already sa ×
        // da, so sa − s is never 0 below.
        if (s * da + d * sa >= sa * da) return sa * da;
        return d * sa * sa / (sa - s);
    }
    if constexpr (Ink == 45) {
        // With s = 0 the left side is d × sa, which cannot exceed sa × da while d ≤ da, so the
        // division by s is not reached.
        if (s * da + d * sa <= sa * da) return 0;
        return sa * (s * da + d * sa - sa * da) / s;
    }
    if constexpr (Ink == 47) return SoftLight(s, d, sa, da);
    if constexpr (Ink == 49) {
        uint32_t sum = s * da + d * sa;
        return sum > 2 * s * d ? sum - 2 * s * d : 0;
    }
    return 0;
}

template <uint32_t Ink, bool HasAlpha> inline Pixel SeparablePixel(Pixel d, Pixel s) {
    uint32_t sa = Alpha(s);
    uint32_t da = HasAlpha ? Alpha(d) : 255;
    auto clamp = [](uint32_t value) { return std::min<uint32_t>(value, 255); };
    Pixel result = 0;
    // Inks 39 and 40 run over all four channels, because their formulas applied to the alphas
    // already give the combined coverage. The remaining inks handle three colours and set the
    // alpha apart.
    if constexpr (Ink == 39) {
        for (int c = 0; c < 4; c++) {
            uint32_t sc = Channel(s, c), dc = Channel(d, c);
            uint32_t value = XoInkRound(sc * (255 - da) + dc * (255 - sa)) + XoInkRound(sc * dc);
            result |= clamp(value) << (c * 8);
        }
        return result;
    }
    if constexpr (Ink == 40) {
        for (int c = 0; c < 4; c++) {
            uint32_t sc = Channel(s, c), dc = Channel(d, c);
            result |= clamp(sc + dc - XoInkRound(sc * dc)) << (c * 8);
        }
        return result;
    }
    for (int c = 0; c < 3; c++) {
        uint32_t sc = Channel(s, c), dc = Channel(d, c);
        uint32_t value;
        if constexpr (Ink == 48) {
            // The smaller product is rounded before it is doubled. For opaque pixels the result is
            // the distance between the channels: 200 and 50 give 250 − 100 = 150.
            uint32_t twice = 2 * XoInkRound(std::min(sc * da, dc * sa));
            value = sc + dc > twice ? sc + dc - twice : 0;
        } else {
            // BlendTerm is still scaled by 255, like the two uncovered parts, so the sum is
            // rounded just once.
            value = XoInkRound(BlendTerm<Ink>(sc, dc, sa, da) + sc * (255 - da) + dc * (255 - sa));
        }
        result |= clamp(value) << (c * 8);
    }
    // Without destination alpha the alpha byte is left 0 (the destination ignores it).
    if constexpr (HasAlpha) result |= clamp(sa + da - XoInkRound(sa * da)) << 24;
    return result;
}

// Every pixel of the rectangle, row by row: `step` gets the destination pixel to change and
// its source pixel. Nothing is touched at opacity 0.
template <typename Step>
inline void ForEachPixel(void* destination, int32_t destination_stride, const void* source,
                         uint32_t source_stride, uint32_t width, uint32_t height, uint8_t opacity,
                         Step step) {
    if (opacity == 0) return;
    auto* d_row = static_cast<uint8_t*>(destination);
    auto* s_row = static_cast<const uint8_t*>(source);
    for (uint32_t y = 0; y < height; y++) {
        auto* d = reinterpret_cast<Pixel*>(d_row);
        auto* s = reinterpret_cast<const Pixel*>(s_row);
        for (uint32_t x = 0; x < width; x++)
            step(d[x], s[x]);
        // Strides count bytes, not pixels. The destination's is signed, so its rows may also run
        // upwards in memory.
        d_row += destination_stride;
        s_row += source_stride;
    }
}

template <Pixel (*Combine)(Pixel, Pixel)>
void Walk(void* destination, int32_t destination_stride, const void* source, uint32_t source_stride,
          uint32_t width, uint32_t height, uint8_t opacity) {
    ForEachPixel(destination, destination_stride, source, source_stride, width, height, opacity,
                 [opacity](Pixel& d, Pixel s) {
                     Pixel result = Combine(d, s);
                     // Partial opacity fades between the old pixel and the full result instead of
                     // thinning the source. That also works for inks that change the destination
                     // under a transparent source, such as ink 26, which clears it.
                     d = opacity == 255 ? result : Mix(d, result, opacity);
                 });
}

void SourceOver(void* destination, int32_t destination_stride, const void* source, uint32_t source_stride,
                uint32_t width, uint32_t height, uint8_t opacity) {
    if (opacity == 255) {
        // An opaque source pixel replaces its destination: a row of them is copied.
        auto* d_row = static_cast<uint8_t*>(destination);
        auto* s_row = static_cast<const uint8_t*>(source);
        for (uint32_t y = 0; y < height; y++) {
            auto* d = reinterpret_cast<Pixel*>(d_row);
            auto* s = reinterpret_cast<const Pixel*>(s_row);
            // ANDing the row keeps alpha 255 only if every source pixel has it. A row of width 0
            // passes too and copies nothing.
            Pixel all = 0xFFFFFFFF;
            for (uint32_t x = 0; x < width; x++)
                all &= s[x];
            // In a mixed row the word-wide addition cannot carry between channels: the scaled
            // destination is at most 255 − alpha and a premultiplied source channel at most alpha.
            // Zero pixels are skipped because they would leave the destination as it is.
            if (Alpha(all) == 255)
                std::memmove(d, s, size_t(width) * sizeof(Pixel));
            else
                for (uint32_t x = 0; x < width; x++)
                    if (s[x] != 0) d[x] = Mul(d[x], 255 - Alpha(s[x])) + s[x];
            d_row += destination_stride;
            s_row += source_stride;
        }
        return;
    }
    ForEachPixel(destination, destination_stride, source, source_stride, width, height, opacity,
                 [opacity](Pixel& d, Pixel s) {
                     // Scaling all four channels keeps the source premultiplied, so opacity needs
                     // no second mix. An opaque pixel at opacity 128 gets alpha 128 and leaves
                     // 127/255 of the destination.
                     Pixel scaled = Mul(s, opacity);
                     if (scaled != 0) d = Mul(d, 255 - Alpha(scaled)) + scaled;
                 });
}

template <uint32_t Ink, bool HasAlpha> constexpr XoInkCombiner CombinerOf() {
    // This test must come first, since 3 and 29 also fall into the ranges below. SourceOver treats
    // alpha like any other channel, so it serves both kinds of destination.
    if constexpr (Ink == 3 || Ink == 29) return SourceOver;
    if constexpr (Ink <= 25) return Walk<OperationPixel<Ink, HasAlpha>>;
    if constexpr (Ink <= 38) return Walk<PorterDuffPixel<Ink, HasAlpha>>;
    return Walk<SeparablePixel<Ink, HasAlpha>>;
}

// Entries that compute the same thing share the combiner of the first of them.
constexpr uint32_t Shared(uint32_t entry) {
    // Several matches follow from da = 255, which makes every 255 − da term vanish: ink 33 then
    // always gives 0, like 26, and ink 30 leaves d, like 28. Others have formulas that never use
    // da, such as 82 and 32. No target is itself redirected, so one lookup is enough.
    switch (entry) {
    case 17:
        return 1;
    case 16:
        return 2;
    case 29:
    case 53:
    case 79:
        return 3;
    case 33:
    case 76:
        return 26;
    case 31:
    case 77:
        return 27;
    case 30:
        return 28;
    case 36:
    case 82:
        return 32;
    case 37:
    case 84:
        return 34;
    case 88:
        return 38;
    case 90:
        return 40;
    case 67:
        return 51;
    case 66:
        return 52;
    default:
        return entry;
    }
}

template <uint32_t... Entries> constexpr auto MakeTable(std::integer_sequence<uint32_t, Entries...>) {
    // The array is indexed by entry number, so the sequence must run from 0 without gaps. Entry 90
    // is ink 40 with alpha, and Shared then replaces it by own[40].
    constexpr XoInkCombiner own[] = {CombinerOf<Entries % kXoInkCount, (Entries >= kXoInkCount)>()...};
    return std::array<XoInkCombiner, sizeof...(Entries)>{own[Shared(Entries)]...};
}

constexpr auto kTable = MakeTable(std::make_integer_sequence<uint32_t, 2 * kXoInkCount>{});

} // namespace

// The position in this list is the lookup index, so order and completeness matter: an entry left
// off the end would be a null pointer.
const XoInkCombiner Xoinkcombiners[2 * kXoInkCount] = {
#define XO_ENTRY(n) kTable[n]
    XO_ENTRY(0),  XO_ENTRY(1),  XO_ENTRY(2),  XO_ENTRY(3),  XO_ENTRY(4),  XO_ENTRY(5),  XO_ENTRY(6),
    XO_ENTRY(7),  XO_ENTRY(8),  XO_ENTRY(9),  XO_ENTRY(10), XO_ENTRY(11), XO_ENTRY(12), XO_ENTRY(13),
    XO_ENTRY(14), XO_ENTRY(15), XO_ENTRY(16), XO_ENTRY(17), XO_ENTRY(18), XO_ENTRY(19), XO_ENTRY(20),
    XO_ENTRY(21), XO_ENTRY(22), XO_ENTRY(23), XO_ENTRY(24), XO_ENTRY(25), XO_ENTRY(26), XO_ENTRY(27),
    XO_ENTRY(28), XO_ENTRY(29), XO_ENTRY(30), XO_ENTRY(31), XO_ENTRY(32), XO_ENTRY(33), XO_ENTRY(34),
    XO_ENTRY(35), XO_ENTRY(36), XO_ENTRY(37), XO_ENTRY(38), XO_ENTRY(39), XO_ENTRY(40), XO_ENTRY(41),
    XO_ENTRY(42), XO_ENTRY(43), XO_ENTRY(44), XO_ENTRY(45), XO_ENTRY(46), XO_ENTRY(47), XO_ENTRY(48),
    XO_ENTRY(49), XO_ENTRY(50), XO_ENTRY(51), XO_ENTRY(52), XO_ENTRY(53), XO_ENTRY(54), XO_ENTRY(55),
    XO_ENTRY(56), XO_ENTRY(57), XO_ENTRY(58), XO_ENTRY(59), XO_ENTRY(60), XO_ENTRY(61), XO_ENTRY(62),
    XO_ENTRY(63), XO_ENTRY(64), XO_ENTRY(65), XO_ENTRY(66), XO_ENTRY(67), XO_ENTRY(68), XO_ENTRY(69),
    XO_ENTRY(70), XO_ENTRY(71), XO_ENTRY(72), XO_ENTRY(73), XO_ENTRY(74), XO_ENTRY(75), XO_ENTRY(76),
    XO_ENTRY(77), XO_ENTRY(78), XO_ENTRY(79), XO_ENTRY(80), XO_ENTRY(81), XO_ENTRY(82), XO_ENTRY(83),
    XO_ENTRY(84), XO_ENTRY(85), XO_ENTRY(86), XO_ENTRY(87), XO_ENTRY(88), XO_ENTRY(89), XO_ENTRY(90),
    XO_ENTRY(91), XO_ENTRY(92), XO_ENTRY(93), XO_ENTRY(94), XO_ENTRY(95), XO_ENTRY(96), XO_ENTRY(97),
    XO_ENTRY(98), XO_ENTRY(99),
#undef XO_ENTRY
};

XoInkCombiner XoInkCombinerFor(uint32_t ink, bool destination_has_alpha) {
    // The replacement comes before the alpha offset, which keeps the index inside the table: ink
    // 60 with alpha reads entry 53.
    if (ink >= kXoInkCount) ink = 3;
    return Xoinkcombiners[ink + (destination_has_alpha ? kXoInkCount : 0)];
}

void XoCombineSrcOverUnpremultiplied(void* destination, int32_t destination_stride, const void* source,
                                     uint32_t source_stride, uint32_t width, uint32_t height,
                                     uint8_t opacity) {
    ForEachPixel(destination, destination_stride, source, source_stride, width, height, opacity,
                 [opacity](Pixel& d, Pixel s) {
                     if (Alpha(s) == 0) return;
                     uint32_t a = opacity == 255 ? Alpha(s) : XoInkRound(Alpha(s) * opacity);
                     // Setting the colour's alpha to 255 lets Mix premultiply and blend in one
                     // rounding, and makes the alpha byte come out as a + da × (255 − a) / 255.
                     d = Mix(d, s | 0xFF000000, a);
                 });
}
