// Bidirectional embedding levels: explicit embeddings, overrides and isolates through a
// directional status stack, then the weak, neutral and implicit rules on each level run.
#include "foundation/text/bidi.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

namespace {

// ICU's bidi classes.
enum BidiClass : uint8_t {
    L = U_LEFT_TO_RIGHT,
    R = U_RIGHT_TO_LEFT,
    EN = U_EUROPEAN_NUMBER,
    ES = U_EUROPEAN_NUMBER_SEPARATOR,
    ET = U_EUROPEAN_NUMBER_TERMINATOR,
    AN = U_ARABIC_NUMBER,
    CS = U_COMMON_NUMBER_SEPARATOR,
    B = U_BLOCK_SEPARATOR,
    S = U_SEGMENT_SEPARATOR,
    WS = U_WHITE_SPACE_NEUTRAL,
    ON = U_OTHER_NEUTRAL,
    LRE = U_LEFT_TO_RIGHT_EMBEDDING,
    LRO = U_LEFT_TO_RIGHT_OVERRIDE,
    AL = U_RIGHT_TO_LEFT_ARABIC,
    RLE = U_RIGHT_TO_LEFT_EMBEDDING,
    RLO = U_RIGHT_TO_LEFT_OVERRIDE,
    PDF = U_POP_DIRECTIONAL_FORMAT,
    NSM = U_DIR_NON_SPACING_MARK,
    BN = U_BOUNDARY_NEUTRAL,
    FSI = U_FIRST_STRONG_ISOLATE,
    LRI = U_LEFT_TO_RIGHT_ISOLATE,
    RLI = U_RIGHT_TO_LEFT_ISOLATE,
    PDI = U_POP_DIRECTIONAL_ISOLATE,
};
static_assert(L == 0 && R == 1 && PDI == 22);

// Entries are pushed only while fewer than this many are pushed; with a paragraph level of 0
// or 1 every level then fits in a byte (at most 251, 253 after the implicit rules).
constexpr uint32_t kMaxPushed = 125;
constexpr uint32_t kStackSize = 256;

bool IsNeutralOrIsolate(uint8_t c) {
    return (c >= B && c <= ON) || (c >= FSI && c <= PDI);
}
bool IsIsolateControl(uint8_t c) {
    return c >= FSI && c <= PDI;
}

uint8_t ClassOf(XoCodepoint codepoint) {
    return uint8_t(XoUnicodeGetIntegerProperty(codepoint, kXoUnicodePropertyBidiClass));
}

// The first strong class from `start`, outside isolates: true for R or AL, false for L or
// none. With `isolate_content` the scan reads the inside of an isolate and ends at the PDI
// that closes it.
template <typename CodepointAt>
bool FirstStrongIsRtl(CodepointAt codepoint_at, uint32_t length, uint32_t start, bool isolate_content) {
    uint32_t depth = 0;
    for (uint32_t i = start; i < length;) {
        XoCodepoint codepoint = codepoint_at(i);
        i += U16_LENGTH(codepoint);
        switch (ClassOf(codepoint)) {
        case LRI:
        case RLI:
        case FSI:
            ++depth;
            break;
        case PDI:
            if (depth > 0)
                --depth;
            else if (isolate_content)
                return false;
            break;
        case L:
            if (depth == 0) return false;
            break;
        case R:
        case AL:
            if (depth == 0) return true;
            break;
        default:
            break;
        }
    }
    return false;
}

bool UnitsFirstStrongIsRtl(const XoUnichar* units, uint32_t length, uint32_t start, bool isolate_content) {
    auto at = [units, length](uint32_t i) {
        if (U16_IS_LEAD(units[i]) && i + 1 < length && U16_IS_TRAIL(units[i + 1]))
            return XoCodepoint(U16_GET_SUPPLEMENTARY(units[i], units[i + 1]));
        return XoCodepoint(units[i]);
    };
    return FirstStrongIsRtl(at, length, start, isolate_content);
}

struct StatusEntry {
    uint8_t level;
    uint8_t override; // 0 none, 1 left to right, 2 right to left
    bool isolate;
};

// Explicit levels: embeddings, overrides and isolates, unit by unit.
void ResolveExplicit(const XoUnichar* units, uint32_t length, uint8_t paragraph_level, uint8_t* classes,
                     uint8_t* levels) {
    StatusEntry stack[kStackSize];
    uint32_t depth = 1;
    stack[0] = {paragraph_level, 0, false};
    uint32_t overflow_isolates = 0, overflow_embeddings = 0, valid_isolates = 0;
    auto can_push = [&] {
        return depth - 1 < kMaxPushed && overflow_isolates == 0 && overflow_embeddings == 0;
    };
    auto next_level = [](uint8_t level, bool odd) {
        return odd ? uint8_t((level + 1) | 1) : uint8_t((level + 2) & ~1);
    };
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t c = classes[i];
        const StatusEntry top = stack[depth - 1];
        switch (c) {
        case RLE:
        case LRE:
        case RLO:
        case LRO:
            if (can_push()) {
                uint8_t override = c == LRO ? 1 : c == RLO ? 2 : 0;
                stack[depth++] = {next_level(top.level, c == RLE || c == RLO), override, false};
            } else if (overflow_isolates == 0) {
                ++overflow_embeddings;
            }
            classes[i] = BN;
            levels[i] = stack[depth - 1].level;
            break;
        case PDF:
            if (overflow_isolates != 0) {
            } else if (overflow_embeddings != 0) {
                --overflow_embeddings;
            } else if (!top.isolate && depth > 1) {
                --depth;
            }
            classes[i] = BN;
            levels[i] = stack[depth - 1].level;
            break;
        case RLI:
        case LRI:
        case FSI: {
            levels[i] = top.level;
            // A first-strong isolate takes its direction from its own content.
            bool rtl = c == RLI || (c == FSI && UnitsFirstStrongIsRtl(units, length, i + 1, true));
            if (can_push()) {
                stack[depth++] = {next_level(top.level, rtl), 0, true};
                ++valid_isolates;
            } else {
                ++overflow_isolates;
            }
            break;
        }
        case PDI:
            if (overflow_isolates != 0) {
                --overflow_isolates;
            } else if (valid_isolates != 0) {
                overflow_embeddings = 0;
                while (!stack[depth - 1].isolate)
                    --depth;
                --depth;
                --valid_isolates;
            }
            levels[i] = stack[depth - 1].level;
            break;
        case BN:
            levels[i] = top.level;
            break;
        case B:
            levels[i] = 0;
            break;
        default:
            levels[i] = top.level;
            if (top.override == 1)
                classes[i] = L;
            else if (top.override == 2)
                classes[i] = R;
            break;
        }
    }
}

// L for L; R for R, EN and AN; anything else answers itself.
uint8_t StrongDirection(uint8_t c) {
    return c == EN || c == AN ? uint8_t(R) : c;
}

// The weak, neutral and implicit rules on one level run. `order` holds the run's units other
// than BN, which the rules pass over as if absent; sos and eos are L or R.
void ResolveRun(uint8_t* classes, uint8_t* levels, const uint32_t* order, uint32_t count, uint8_t sos,
                uint8_t eos) {
    auto cls = [&](uint32_t k) -> uint8_t& { return classes[order[k]]; };

    // W1: marks take the class before them; after an isolate control they are neutral.
    uint8_t previous = sos;
    for (uint32_t k = 0; k < count; ++k) {
        if (cls(k) == NSM) cls(k) = IsIsolateControl(previous) ? uint8_t(ON) : previous;
        previous = cls(k);
    }
    // W2: European numbers after Arabic letters are Arabic numbers.
    uint8_t strong = sos;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t c = cls(k);
        if (c == L || c == R || c == AL)
            strong = c;
        else if (c == EN && strong == AL)
            cls(k) = AN;
    }
    // W3
    for (uint32_t k = 0; k < count; ++k)
        if (cls(k) == AL) cls(k) = R;
    // W4: a single separator between two numbers of one kind joins them.
    uint8_t before = sos;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t c = cls(k);
        if (c == ES || c == CS) {
            uint8_t after = k + 1 < count ? cls(k + 1) : eos;
            if (before == EN && after == EN)
                cls(k) = EN;
            else if (c == CS && before == AN && after == AN)
                cls(k) = AN;
        }
        before = c;
    }
    // W5: terminators next to a European number join it.
    for (uint32_t k = 0; k < count;) {
        if (cls(k) != ET) {
            ++k;
            continue;
        }
        uint32_t end = k;
        while (end < count && cls(end) == ET)
            ++end;
        if ((k > 0 && cls(k - 1) == EN) || (end < count && cls(end) == EN))
            for (uint32_t j = k; j < end; ++j)
                cls(j) = EN;
        k = end;
    }
    // W6
    for (uint32_t k = 0; k < count; ++k)
        if (cls(k) == ES || cls(k) == ET || cls(k) == CS) cls(k) = ON;
    // W7: European numbers in left-to-right context are left to right.
    strong = sos;
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t c = cls(k);
        if (c == L || c == R)
            strong = c;
        else if (c == EN && strong == L)
            cls(k) = L;
    }
    // N1: neutrals between two of the same direction take it.
    for (uint32_t k = 0; k < count;) {
        if (!IsNeutralOrIsolate(cls(k))) {
            ++k;
            continue;
        }
        uint32_t end = k;
        while (end < count && IsNeutralOrIsolate(cls(end)))
            ++end;
        uint8_t leading = k > 0 ? StrongDirection(cls(k - 1)) : sos;
        uint8_t trailing = end < count ? StrongDirection(cls(end)) : eos;
        if (leading == trailing && (leading == L || leading == R))
            for (uint32_t j = k; j < end; ++j)
                cls(j) = leading;
        k = end;
    }
    // N2, I1 and I2.
    for (uint32_t k = 0; k < count; ++k) {
        uint8_t& level = levels[order[k]];
        bool odd = (level & 1) != 0;
        uint8_t c = cls(k);
        if (IsNeutralOrIsolate(c)) c = cls(k) = odd ? uint8_t(R) : uint8_t(L);
        if (!odd) {
            if (c == R)
                level += 1;
            else if (c == AN || c == EN)
                level += 2;
        } else if (c == L || c == EN || c == AN) {
            level += 1;
        }
    }
}

} // namespace

bool XoBidiResolveLevels(XoStringRef string, int32_t paragraph_level, uint8_t*& r_levels, uint32_t& r_count) {
    if (paragraph_level > 1)
        return XoErrorThrowGeneric(XoSTR("the paragraph level must be 0, 1 or found from the text"));
    uint32_t length = XoStringGetLength(string);
    XoUnichar* widened = nullptr;
    const XoUnichar* units = nullptr;
    if (!XoStringReadUnits(string, units, widened)) return false;
    uint8_t* levels = nullptr;
    uint8_t* classes = nullptr;
    uint32_t* order = nullptr;
    if (!XoMemoryAllocateTyped(size_t(length) + 1, levels) ||
        !XoMemoryAllocateTyped(size_t(length) + 1, classes) ||
        !XoMemoryAllocateTyped(size_t(length) + 1, order)) {
        XoMemoryDeallocate(classes);
        XoMemoryDeallocate(levels);
        XoMemoryDeallocate(widened);
        return false;
    }
    // The bidi class always fits a byte.
    XoUnicodeGetPropertyOfChars(units, length, kXoUnicodePropertyBidiClass, kXoUnicodeValueTypeUInt8,
                                classes);
    uint8_t paragraph = paragraph_level < 0 ? uint8_t(UnitsFirstStrongIsRtl(units, length, 0, false) ? 1 : 0)
                                            : uint8_t(paragraph_level);
    ResolveExplicit(units, length, paragraph, classes, levels);

    // Each maximal stretch of one level is a sequence of its own.
    for (uint32_t start = 0; start < length;) {
        uint8_t level = levels[start];
        uint32_t end = start;
        uint32_t count = 0;
        for (; end < length && levels[end] == level; ++end)
            if (classes[end] != BN) order[count++] = end;
        uint8_t direction = uint8_t((level > paragraph ? level : paragraph) & 1);
        ResolveRun(classes, levels, order, count, direction, direction);
        start = end;
    }
    XoMemoryDeallocate(order);
    XoMemoryDeallocate(classes);
    XoMemoryDeallocate(widened);
    r_levels = levels;
    r_count = length;
    return true;
}

bool XoBidiFirstStrongIsRightToLeft(XoStringRef string, uint32_t start) {
    // No native character is right to left.
    if (XoStringIsNative(string)) return false;
    auto at = [string](uint32_t i) { return XoStringGetCodepointAtIndex(string, i); };
    return FirstStrongIsRtl(at, XoStringGetLength(string), start, false);
}

bool XoStringResolvesLeftToRight(XoStringRef string) {
    return XoStringCanBeNative(string) || !XoBidiFirstStrongIsRightToLeft(string, 0);
}
