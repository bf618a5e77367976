// The colour-text parser and the two 256-colour palettes.
#include "runtime/colour_parsing.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <string>

namespace {

// Turns colour texts into 16-bit channels and builds two 256-entry palettes at compile time.
// XoColourParseText picks one of three routes from how the text starts: numbers go to
// ParseNumbers, a "#" to ParseHex, and anything else to a binary search of the named-colour table.
// The routes do not fall back on each other, so a text that starts like a number and then fails is
// not tried as a name. Eight-bit channels are widened by 257, which maps 0 to 0 and 255 to 65535
// exactly.
constexpr uint16_t Widen(uint32_t channel) {
    return static_cast<uint16_t>(channel * 257);
}

constexpr XoColor Rgb(uint32_t red, uint32_t green, uint32_t blue) {
    return {Widen(red), Widen(green), Widen(blue)};
}

// Unpacks 0xRRGGBB: 0xC0DCC0 gives red 192, green 220 and blue 192 before widening.
constexpr XoColor Hex(uint32_t rgb) {
    return Rgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// The caseless order of the named-colour table.
int CompareCaseless(std::string_view left, std::string_view right) {
    size_t count = std::min(left.size(), right.size());
    for (size_t i = 0; i < count; ++i) {
        char a = Lower(left[i]);
        char b = Lower(right[i]);
        // Compares as unsigned, so that bytes above 127 sort after ASCII whether or not char is
        // signed.
        if (a != b) return static_cast<unsigned char>(a) < static_cast<unsigned char>(b) ? -1 : 1;
    }
    // When one text is the beginning of the other, the shorter sorts first.
    if (left.size() == right.size()) return 0;
    return left.size() < right.size() ? -1 : 1;
}

// The single-number palette, entries 1..256 at 0..255.
constexpr std::array<XoColor, 256> MakeNumberPalette() {
    std::array<XoColor, 256> table{};
    constexpr uint32_t kCube[] = {255, 204, 153, 102, 51, 0};
    size_t at = 0;
    for (uint32_t red : kCube)
        for (uint32_t green : kCube)
            for (uint32_t blue : kCube)
                if (red != 0 || green != 0 || blue != 0) table[at++] = Rgb(red, green, blue);
    // These are the multiples of 17 that are not multiples of 51, so no ramp repeats a cube
    // colour. Four ramps of 10 bring the total to 255.
    constexpr uint32_t kRamp[] = {238, 221, 187, 170, 136, 119, 85, 68, 34, 17};
    for (uint32_t value : kRamp)
        table[at++] = Rgb(value, 0, 0);
    for (uint32_t value : kRamp)
        table[at++] = Rgb(0, value, 0);
    for (uint32_t value : kRamp)
        table[at++] = Rgb(0, 0, value);
    for (uint32_t value : kRamp)
        table[at++] = Rgb(value, value, value);
    table[at] = Rgb(0, 0, 0);
    return table;
}

// The parts must add up to 256: 10 fixed colours, 216 of the cube, 20 greys and 10 fixed colours.
// The cube starts at index 10 with blue changing fastest, so (51, 0, 0) is at 10 + 36 = 46.
constexpr std::array<XoColor, 256> MakeIndexedPalette() {
    std::array<XoColor, 256> table{};
    constexpr uint32_t kFirst[] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                   0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
    size_t at = 0;
    for (uint32_t rgb : kFirst)
        table[at++] = Hex(rgb);
    for (uint32_t red = 0; red <= 255; red += 51)
        for (uint32_t green = 0; green <= 255; green += 51)
            for (uint32_t blue = 0; blue <= 255; blue += 51)
                table[at++] = Rgb(red, green, blue);
    for (uint32_t grey = 0x10; grey <= 0xF4; grey += 0x0C)
        table[at++] = Rgb(grey, grey, grey);
    constexpr uint32_t kLast[] = {0xFFF6F0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                  0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (uint32_t rgb : kLast)
        table[at++] = Hex(rgb);
    return table;
}

constexpr std::array<XoColor, 256> kNumberPalette = MakeNumberPalette();
constexpr std::array<XoColor, 256> kIndexedPalette = MakeIndexedPalette();

// An integer at `at` (blanks before it and an optional sign); advances past it. Values beyond
// the 32-bit range are limited to it.
bool ReadInteger(std::string_view text, size_t& x_at, int64_t& r_value) {
    // Works on a copy of the position, so x_at stays put when no number is found.
    size_t at = x_at;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    size_t digits = at;
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // Limiting at every digit keeps value * 10 far inside 64 bits however many digits follow.
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT64_C(1) << 32);
        ++at;
    }
    // A sign without digits is not a number.
    if (at == digits) return false;
    r_value = negative ? -value : value;
    x_at = at;
    return true;
}

// Skips the same blanks and sign as ReadInteger but reads no value. "+5" and " 12abc" count as
// numbers; "-" alone does not.
bool StartsWithNumber(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at]))
        ++at;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

bool ParseNumbers(std::string_view text, XoColor& r_colour) {
    int64_t values[3];
    size_t count = 0;
    size_t at = 0;
    for (;;) {
        // The count is tested before the read, so a fourth number is refused instead of being
        // written past the array. This also rejects "1,2,3,", while "1," fails because no digits
        // follow the comma.
        if (count == 3 || !ReadInteger(text, at, values[count])) return false;
        ++count;
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at == text.size()) break;
        if (text[at] != ',') return false;
        ++at;
    }
    if (count == 1) {
        // The limit is applied in 64 bits, before the cast: 4294967296 cut to 32 bits would become
        // 0 and select the first entry instead of the last.
        r_colour = XoColourFromNumberPalette(static_cast<int32_t>(std::clamp<int64_t>(values[0], 0, 256)));
        return true;
    }
    if (count != 3) return false;
    // Each number times 257, kept in 16 bits: 300 gives 11564, -5 gives 64251.
    auto channel = [](int64_t value) { return static_cast<uint16_t>(static_cast<uint64_t>(value) * 257); };
    r_colour = {channel(values[0]), channel(values[1]), channel(values[2])};
    return true;
}

// Knows lower-case letters only; XoColourParseText lower-cases the text beforehand.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// "#" and 1 to 4 lower-case hexadecimal digits per channel.
bool ParseHex(std::string_view text, XoColor& r_colour) {
    if (text.size() != 4 && text.size() != 7 && text.size() != 10 && text.size() != 13) return false;
    // The four permitted lengths are 1 + 3 * width. "#f80" has width 1, and its channels become
    // 0xFFFF, 0x8888 and 0.
    const size_t width = (text.size() - 1) / 3;
    uint16_t channels[3];
    for (size_t c = 0; c < 3; ++c) {
        uint32_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            int digit = HexDigit(text[1 + c * width + i]);
            if (digit < 0) return false;
            value = value << 4 | static_cast<uint32_t>(digit);
        }
        // The digits repeated to fill 16 bits: d dddd, ab abab, abc abca.
        switch (width) {
        case 1:
            value *= 0x1111;
            break;
        case 2:
            value *= 0x0101;
            break;
        case 3:
            value = value << 4 | value >> 8;
            break;
        default:
            break;
        }
        channels[c] = static_cast<uint16_t>(value);
    }
    // Assigned only after all three channels have been read, so a bad digit leaves the caller's
    // colour alone.
    r_colour = {channels[0], channels[1], channels[2]};
    return true;
}

} // namespace

const XoNamedColour* XoNamedColourFind(std::string_view name) {
    std::span<const XoNamedColour> table = XoNamedColourTable();
    // The search relies on the table being sorted by this same CompareCaseless; a row out of order
    // could make names impossible to find.
    auto found = std::lower_bound(
        table.begin(), table.end(), name,
        [](const XoNamedColour& row, std::string_view key) { return CompareCaseless(row.name, key) < 0; });
    // lower_bound gives the first row not below the name, which may be a different colour, so
    // equality is checked separately.
    if (found == table.end() || CompareCaseless(found->name, name) != 0) return nullptr;
    return &*found;
}

XoColourTextForm XoColourParseText(std::string_view text, XoColor& r_colour) {
    if (StartsWithNumber(text))
        return ParseNumbers(text, r_colour) ? XoColourTextForm::kNumbers : XoColourTextForm::kNone;
    std::string lowered;
    lowered.reserve(text.size());
    for (char c : text)
        lowered.push_back(Lower(c));
    // Tested before blanks are removed, so the "#" has to be the very first character and blanks
    // among the digits are not skipped.
    if (!lowered.empty() && lowered[0] == '#')
        return ParseHex(lowered, r_colour) ? XoColourTextForm::kNamed : XoColourTextForm::kNone;
    // Lets a name be written with spaces: "Light Blue" is looked up as "lightblue".
    std::erase_if(lowered, IsBlank);
    const XoNamedColour* row = XoNamedColourFind(lowered);
    if (row == nullptr) return XoColourTextForm::kNone;
    r_colour = Rgb(row->red, row->green, row->blue);
    return XoColourTextForm::kNamed;
}

XoColor XoColourFromNumberPalette(int32_t n) {
    // Entries count from 1 and the array from 0: 1 gives white at index 0, and 256 gives black at
    // index 255.
    return kNumberPalette[static_cast<size_t>(std::clamp(n, 1, 256) - 1)];
}

// Unlike the number palette, the index counts from 0 and an excessive one is not moved to the
// nearest entry.
void XoColorFromPaletteIndex(uint32_t index, XoColor& r_colour) {
    r_colour = index > 255 ? XoColor{0, 0, 0} : kIndexedPalette[index];
}
