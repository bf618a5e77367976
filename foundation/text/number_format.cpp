// Number-format pictures, real formatting and the engine's number readers.
#include "foundation/text/number_format.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale.h>
#include <stdlib.h>

namespace {

// --- character classes -------------------------------------------------------------------------

constexpr std::array<bool, 256> kBlanks = [] {
    std::array<bool, 256> blanks{};
    for (char c : {' ', '\t', '\n', '\v', '\f', '\r'})
        blanks[uint8_t(c)] = true;
    return blanks;
}();

// Values of the hex digits; -1 for every other character.
constexpr std::array<int8_t, 256> kHexValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = int8_t(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        values[c] = values[c - 'a' + 'A'] = int8_t(c - 'a' + 10);
    return values;
}();

bool IsBlank(char c) {
    return kBlanks[uint8_t(c)];
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsHexDigit(char c) {
    return kHexValues[uint8_t(c)] >= 0;
}

// --- the text cursor ------------------------------------------------------------------------------

// Reads from copies of the caller's position, kept in registers while the digits are read (a
// character read through the caller's references could alias them), and hands the position back
// when it goes out of scope, on every return.
struct Cursor {
    const char* at;
    uint32_t left;
    const char*& r_at;
    uint32_t& r_left;

    Cursor(const char*& x_at, uint32_t& x_left) : at(x_at), left(x_left), r_at(x_at), r_left(x_left) {}
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;
    ~Cursor() {
        r_at = at;
        r_left = left;
    }

    bool empty() const { return left == 0; }
    char peek(uint32_t ahead = 0) const { return at[ahead]; }
    void advance(uint32_t count = 1) {
        at += count;
        left -= count;
    }
    void skipBlanks() {
        while (left > 0 && IsBlank(*at))
            advance();
    }
    bool nextIs(int delimiter) const {
        return delimiter != kXoParseNoDelimiter && left > 0 && uint8_t(*at) == delimiter;
    }
    // What ends a number: blanks, then the delimiter when it is next.
    void finishNumber(int delimiter) {
        skipBlanks();
        if (nextIs(delimiter)) advance();
    }
};

// The C library's text-to-double conversion in the "C" locale, whatever the process locale.
locale_t CLocale() {
    static locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return locale;
}

// The longest text the real reader hands to the conversion.
constexpr uint32_t kRealTextLimit = kXoRealTextLimit;

// --- the native text of a string -------------------------------------------------------------------

// The string's native text, lent by the string; null with the error pending when memory runs
// out.
const char* NativeText(XoStringRef string, uint32_t& r_length) {
    return XoStringGetNativeCharPtrAndLength(string, r_length);
}

int16_t ClampToShort(int32_t value) {
    return int16_t(
        std::clamp<int32_t>(value, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

// Reads `count` delimited values (rounded) from a span: text must remain after each value but the
// last, and nothing after the last.
template <size_t N> bool ReadValues(const char* chars, uint32_t count, std::array<int32_t, N>& r_values) {
    std::array<int32_t, N> values;
    for (size_t i = 0; i < N; ++i) {
        if (!XoParseInteger(chars, count, ',', true, false, values[i])) return false;
        if ((count == 0) != (i + 1 == N)) return false;
    }
    r_values = values;
    return true;
}

template <size_t N> bool ReadStringValues(XoStringRef string, std::array<int32_t, N>& r_values) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && ReadValues(text, length, r_values);
}

// --- formatting ------------------------------------------------------------------------------

// Above every formatted text's length: the width, or a sign, the 309 integer digits of the
// largest double, the point and the decimals.
size_t FormattedLengthBound(uint16_t length, uint16_t maximum) {
    return std::max<size_t>(length, size_t(1 + 309 + 1) + maximum);
}

// Values this close below zero print as 0.
constexpr double kTinyNegative = -2.220446049250313e-15;
constexpr double kExactInteger = 9007199254740992.0; // 2^53

// Writes the text into a buffer of at least FormattedLengthBound + 1 bytes; returns its length.
uint32_t FormatInto(char* out, size_t capacity, double value, uint16_t length, uint16_t maximum,
                    uint16_t minimum) {
    if (value >= kTinyNegative && value < 0) value = 0;
    if (!std::isfinite(value)) {
        // The texts of "%f".
        const char* text =
            std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf");
        size_t count = std::strlen(text);
        std::memcpy(out, text, count + 1);
        return uint32_t(count);
    }
    // An integer (what scripts mostly count with) has only zeros after the point: its digits
    // and the zeros that trimming keeps are the text, unless zero padding would reach into them.
    if (value > -kExactInteger && value < kExactInteger && value == double(static_cast<int64_t>(value))) {
        auto whole = static_cast<int64_t>(value); // -0.0 gives 0: no negative zero
        char* end = std::to_chars(out, out + capacity - 1, whole).ptr;
        size_t digits = size_t(end - out);
        size_t zeros = minimum < maximum ? minimum : maximum;
        if (digits + (maximum > 0 ? 1 + size_t(maximum) : 0) >= length && digits + 1 + zeros < capacity) {
            if (zeros > 0) {
                *end++ = '.';
                std::memset(end, '0', zeros);
                end += zeros;
            }
            *end = 0;
            return uint32_t(end - out);
        }
    }
    // Fixed notation with the precision, exactly as "%.*f" prints it in the C locale.
    char* end = std::to_chars(out, out + capacity - 1, value, std::chars_format::fixed, int(maximum)).ptr;
    size_t count = size_t(end - out);
    if (count < length) {
        // The "0" flag: zeros between the sign and the digits up to the width.
        size_t sign = out[0] == '-' ? 1 : 0;
        size_t padding = length - count;
        std::memmove(out + sign + padding, out + sign, count - sign);
        std::memset(out + sign, '0', padding);
        count = length;
    }
    out[count] = 0;
    count = XoRealTrimZeros(out, uint32_t(count), maximum, minimum);
    // No negative zero: a "-" followed only by zeros and the point goes.
    if (out[0] == '-') {
        size_t i = 1;
        while (i < count && (out[i] == '0' || out[i] == '.'))
            ++i;
        if (i == count || out[i] == 'e') {
            std::memmove(out, out + 1, count);
            --count;
        }
    }
    return uint32_t(count);
}

} // namespace

// --- number-format pictures ---------------------------------------------------------------------

void XoNumberFormatParse(XoStringRef picture, uint16_t& r_length, uint16_t& r_maximum, uint16_t& r_minimum) {
    constexpr uint32_t kLimit = std::numeric_limits<uint16_t>::max();
    uint32_t count = XoStringGetLength(picture);
    uint32_t point = 0;
    while (point < count && XoStringGetCharAtIndex(picture, point) != '.')
        ++point;
    uint32_t length = count, minimum = 0, maximum = 0;
    if (point + 1 == count) {
        // A final point is not counted.
        length = count - 1;
    } else if (point < count) {
        uint32_t hashes = point + 1;
        while (hashes < count && XoStringGetCharAtIndex(picture, hashes) != '#')
            ++hashes;
        uint32_t end = hashes;
        while (end < count && XoStringGetCharAtIndex(picture, end) == '#')
            ++end;
        minimum = hashes - (point + 1);
        maximum = end - (point + 1);
    }
    r_length = uint16_t(std::min(length, kLimit));
    r_maximum = uint16_t(std::min(maximum, kLimit));
    r_minimum = uint16_t(std::min(minimum, kLimit));
}

bool XoNumberFormatBuild(uint16_t length, uint16_t maximum, uint16_t minimum, XoStringRef& r_picture) {
    uint32_t zeros = maximum == 0 ? length : uint32_t(std::max(0, int(length) - int(maximum) - 1));
    uint32_t forced = maximum == 0 ? 0 : std::min(minimum, maximum);
    uint32_t count = zeros + (maximum == 0 ? 0 : 1u + maximum);
    if (count == 0) return XoStringCreateWithNativeChars(nullptr, 0, r_picture);
    char* text = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) + 1, text)) return false;
    char* at = std::fill_n(text, zeros, '0');
    if (maximum != 0) {
        *at++ = '.';
        at = std::fill_n(at, forced, '0');
        at = std::fill_n(at, maximum - forced, '#');
    }
    *at = 0;
    return XoStringCreateWithNativeCharBufferAndRelease(text, count, count + 1, r_picture);
}

// --- formatting ------------------------------------------------------------------------------------

uint32_t XoRealTrimZeros(char* text, uint32_t length, uint16_t maximum, uint16_t minimum) {
    if (maximum == 0) return length;
    const char* point = static_cast<const char*>(std::memchr(text, '.', length));
    if (point == nullptr) return length;
    // Characters at or before this index are kept.
    size_t keep = size_t(point - text) + minimum;
    uint32_t end = length;
    while (end > 0 && text[end - 1] == '0' && end - 1 > keep) {
        --end;
        if (text[end - 1] == '.') {
            --end;
            break;
        }
    }
    text[end] = 0;
    return end;
}

uint32_t XoRealFormatToChars(char* out, uint32_t capacity, double value, uint16_t length, uint16_t maximum,
                             uint16_t minimum) {
    // A 32-bit integer under a format that keeps no zeros and whose width its digits always
    // reach (the default's) is its digits alone, as FormatInto writes it: at most 11 characters.
    bool digits_alone = std::min(minimum, maximum) == 0 && (maximum > 0 ? 2u + maximum : 1u) >= length;
    if (digits_alone && capacity >= kXoWholeTextLimit && value > -2147483649.0 && value < 2147483648.0) {
        auto whole = static_cast<int32_t>(value);
        if (double(whole) == value) return uint32_t(std::to_chars(out, out + capacity, whole).ptr - out);
    }
    if (capacity < kXoRealTextLimit || FormattedLengthBound(length, maximum) + 1 > capacity) return 0;
    return FormatInto(out, capacity, value, length, maximum, minimum);
}

bool XoRealFormatToBuffer(char*& x_buffer, uint32_t& x_capacity, double value, uint16_t length,
                          uint16_t maximum, uint16_t minimum, uint32_t& r_length) {
    size_t needed = std::max<size_t>(kRealTextLimit, FormattedLengthBound(length, maximum) + 1);
    if (x_buffer == nullptr || x_capacity < needed) {
        char* grown = nullptr;
        if (!XoMemoryReallocateTyped(x_buffer, needed, grown)) return false;
        x_buffer = grown;
        x_capacity = uint32_t(needed);
    }
    r_length = FormatInto(x_buffer, x_capacity, value, length, maximum, minimum);
    return true;
}

bool XoRealFormat(double value, uint16_t length, uint16_t maximum, uint16_t minimum, XoStringRef& r_string) {
    // The default formats fit on the stack; wide or long ones use a buffer of their own.
    char local[kRealTextLimit];
    char* heap = nullptr;
    char* buffer = local;
    size_t capacity = sizeof(local);
    size_t needed = FormattedLengthBound(length, maximum) + 1;
    if (needed > capacity) {
        if (!XoMemoryAllocateTyped(needed, heap)) return false;
        buffer = heap;
        capacity = needed;
    }
    uint32_t count = FormatInto(buffer, capacity, value, length, maximum, minimum);
    XoStringRef string = nullptr;
    bool made = XoStringCreateWithNativeChars(buffer, count, string);
    XoMemoryDeallocate(heap);
    if (!made) return false;
    XoStringSetNumericValue(string, value);
    r_string = string;
    return true;
}

// --- readers -------------------------------------------------------------------------------

bool XoParseInteger(const char*& x_cursor, uint32_t& x_left, int delimiter, bool rounding, bool octal,
                    int32_t& r_value) {
    constexpr uint32_t kMaximum = uint32_t(std::numeric_limits<int32_t>::max());
    Cursor text{x_cursor, x_left};
    text.skipBlanks();
    if (text.empty()) return false;
    bool negative = false;
    if (text.peek() == '-' || text.peek() == '+') {
        negative = text.peek() == '-';
        text.advance();
        if (text.empty()) return false;
    }
    const uint32_t after_sign = text.left;
    uint32_t base = 10;
    bool digits = false;
    if (text.peek() == '0' && text.left >= 3 && (text.peek(1) == 'x' || text.peek(1) == 'X')) {
        text.advance(2);
        base = 16;
    } else if (text.peek() == '0' && octal) {
        text.advance();
        base = 8;
        digits = true;
    }
    // Adds one digit; false on overflow in bases 8 and 10 (base 16 wraps).
    uint32_t value = 0;
    auto accumulate = [&](uint32_t digit) {
        if (base < 16 && uint64_t(value) * base + digit > kMaximum) return false;
        value = value * base + digit;
        digits = true;
        return true;
    };
    // Decimal digits, the usual case, without the general loop's tests; it goes on from the
    // first other character.
    if (base == 10) {
        while (!text.empty() && IsDigit(text.peek())) {
            uint64_t next = uint64_t(value) * 10 + uint32_t(text.peek() - '0');
            if (next > kMaximum) return false;
            value = uint32_t(next);
            digits = true;
            text.advance();
        }
    }
    while (!text.empty()) {
        char c = text.peek();
        if (IsDigit(c)) {
            if (!accumulate(uint32_t(c - '0'))) return false;
            text.advance();
        } else if (IsBlank(c)) {
            text.finishNumber(delimiter);
            break;
        } else if (text.nextIs(delimiter)) {
            text.advance();
            break;
        } else if (c == '.') {
            if (after_sign < 2) return false;
            text.advance();
            if (rounding) {
                // Half away from zero: the first decimal decides (compared as a signed byte).
                if (!text.empty() && static_cast<signed char>(text.peek()) > '4') {
                    if (base < 16 && value == kMaximum) return false;
                    value += 1;
                }
                while (!text.empty() && IsDigit(text.peek())) {
                    text.advance();
                    digits = true;
                }
            } else {
                while (!text.empty() && text.peek() == '0') {
                    text.advance();
                    digits = true;
                }
            }
            if (!text.empty()) {
                if (!IsBlank(text.peek()) && !text.nextIs(delimiter)) return false;
                if (text.nextIs(delimiter))
                    text.advance();
                else
                    text.finishNumber(delimiter);
            }
            break;
        } else if (base == 16 && IsHexDigit(c)) {
            accumulate(uint32_t(kHexValues[uint8_t(c)]));
            text.advance();
        } else {
            return false;
        }
    }
    if (!digits) return false;
    text.skipBlanks();
    r_value = int32_t(negative ? 0u - value : value);
    return true;
}

bool XoParseReal(const char*& x_cursor, uint32_t& x_left, int delimiter, bool octal, double& r_value) {
    const char* start = x_cursor;
    uint32_t start_left = x_left;
    int32_t integer = 0;
    if (XoParseInteger(x_cursor, x_left, delimiter, false, octal, integer)) {
        r_value = integer;
        return true;
    }
    x_cursor = start;
    x_left = start_left;
    Cursor text{x_cursor, x_left};
    text.skipBlanks();
    if (text.empty()) return false;
    if (text.left > 1) {
        char second = text.peek(1);
        if ((second == 'x' || second == 'X') && (text.left == 2 || !IsHexDigit(text.peek(2)))) return false;
        if (second == '+' || second == '-') return false;
    }
    char buffer[kRealTextLimit + 1];
    uint32_t count = std::min(text.left, kRealTextLimit);
    std::memcpy(buffer, text.at, count);
    buffer[count] = 0;
    locale_t c_locale = CLocale();
    if (c_locale == locale_t(0)) return false;
    char* end = nullptr;
    double value = strtod_l(buffer, &end, c_locale);
    if (end == buffer) return false;
    text.advance(uint32_t(end - buffer));
    text.finishNumber(delimiter);
    r_value = value;
    return true;
}

// --- whole-text forms -----------------------------------------------------------------------------

bool XoStringToInteger(XoStringRef string, int32_t& r_value) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && XoParseInteger(text, length, kXoParseNoDelimiter, false, false, r_value);
}

bool XoSpanToInteger(const char* chars, uint32_t count, int32_t& r_value) {
    int32_t value = 0;
    if (!XoParseInteger(chars, count, kXoParseNoDelimiter, false, false, value) || count != 0) return false;
    r_value = value;
    return true;
}

bool XoStringToInt32Strict(XoStringRef string, int32_t& r_value) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && XoSpanToInteger(text, length, r_value);
}

bool XoStringToShortRounded(XoStringRef string, int16_t& r_value) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    int32_t value = 0;
    if (text == nullptr || !XoParseInteger(text, length, kXoParseNoDelimiter, true, false, value) ||
        length != 0)
        return false;
    r_value = ClampToShort(value);
    return true;
}

bool XoStringToUShortRounded(XoStringRef string, uint16_t& r_value) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    int32_t value = 0;
    if (text == nullptr || !XoParseInteger(text, length, kXoParseNoDelimiter, true, false, value) ||
        length != 0)
        return false;
    r_value = uint16_t(std::clamp<int32_t>(value, 0, std::numeric_limits<uint16_t>::max()));
    return true;
}

bool XoSpanToPoint(const char* chars, uint32_t count, int16_t& r_x, int16_t& r_y) {
    std::array<int32_t, 2> values;
    if (!ReadValues(chars, count, values)) return false;
    r_x = ClampToShort(values[0]);
    r_y = ClampToShort(values[1]);
    return true;
}

bool XoStringToPoint(XoStringRef string, int16_t& r_x, int16_t& r_y) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && XoSpanToPoint(text, length, r_x, r_y);
}

bool XoStringToRect(XoStringRef string, int16_t& r_left, int16_t& r_top, int16_t& r_right,
                    int16_t& r_bottom) {
    std::array<int32_t, 4> values;
    if (!ReadStringValues(string, values)) return false;
    r_left = ClampToShort(values[0]);
    r_top = ClampToShort(values[1]);
    r_right = ClampToShort(values[2]);
    r_bottom = ClampToShort(values[3]);
    return true;
}

bool XoSpanToRect32(const char* chars, uint32_t count, int32_t& r_left, int32_t& r_top, int32_t& r_right,
                    int32_t& r_bottom) {
    std::array<int32_t, 4> values;
    if (!ReadValues(chars, count, values)) return false;
    r_left = values[0];
    r_top = values[1];
    r_right = values[2];
    r_bottom = values[3];
    return true;
}

bool XoStringToRect32(XoStringRef string, int32_t& r_left, int32_t& r_top, int32_t& r_right,
                      int32_t& r_bottom) {
    uint32_t length = 0;
    const char* text = NativeText(string, length);
    return text != nullptr && XoSpanToRect32(text, length, r_left, r_top, r_right, r_bottom);
}

bool XoStringToIntPair(XoStringRef string, int32_t& r_first, int32_t& r_second) {
    std::array<int32_t, 2> values;
    if (!ReadStringValues(string, values)) return false;
    r_first = values[0];
    r_second = values[1];
    return true;
}

// --- fixed-point and foreign formats -----------------------------------------------------------------

double XoExtendedToDouble(const uint8_t bytes[10]) {
    int exponent = ((bytes[0] & 0x7F) << 8) | bytes[1];
    uint32_t high = uint32_t(bytes[2]) << 24 | uint32_t(bytes[3]) << 16 | uint32_t(bytes[4]) << 8 | bytes[5];
    uint32_t low = uint32_t(bytes[6]) << 24 | uint32_t(bytes[7]) << 16 | uint32_t(bytes[8]) << 8 | bytes[9];
    double value = 0;
    if (exponent == 0 && high == 0 && low == 0)
        value = 0;
    else if (exponent == 0x7FFF)
        value = std::numeric_limits<double>::infinity();
    else
        value =
            std::ldexp(double(high), exponent - 16383 - 31) + std::ldexp(double(low), exponent - 16383 - 63);
    return (bytes[0] & 0x80) != 0 ? -value : value;
}

double XoFractionFromU16(uint16_t n) {
    return n / 65535.0;
}

uint16_t XoFractionToU16(double x) {
    double scaled = x * 65535.0;
    if (!(scaled > 0)) return 0;
    if (scaled >= 65535.0) return 65535;
    return uint16_t(scaled);
}

double XoWrapValue(double x, double n) {
    double modulus = std::fabs(n);
    if (x >= 0) return std::fmod(x - 1, modulus) + 1;
    return -(std::fmod(-x - 1, modulus) + 1);
}
