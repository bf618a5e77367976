// The format function: printf-style conversions over script values, with C backslash escapes.
// Numbers go through the foundation formatter with the flags, width and precision written;
// strings are padded by their length in characters.
#include "exec/library_strings.h"
#include "foundation/text/string_index.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Widths and precisions saturate here rather than overflow.
constexpr uint32_t kMaximumNumber = 0x7FFFFFFF;

// The escapes that stand for one fixed byte.
struct Escape {
    char letter;
    uint8_t byte;
};
// escape() searches this table before it tries the "x" and digit forms, so a letter added here
// takes precedence over those.
constexpr Escape kEscapes[] = {
    {'"', '"'}, {'\'', '\''}, {'?', '?'}, {'\\', '\\'}, {'a', 7},  {'b', 8},
    {'f', 12},  {'n', 10},    {'r', 13},  {'t', 9},     {'v', 11},
};

// The values are separate bits, so a set of flags fits into one number and a repeated flag changes
// nothing.
enum Flag : uint32_t { kFlagZero = 1, kFlagSpace = 2, kFlagHash = 4, kFlagPlus = 8, kFlagMinus = 16 };
struct FlagChar {
    char letter;
    Flag flag;
};
// CFormat writes the flags in the order of this table, whatever order the script used.
constexpr FlagChar kFlags[] = {
    {'0', kFlagZero}, {' ', kFlagSpace}, {'#', kFlagHash}, {'+', kFlagPlus}, {'-', kFlagMinus},
};

// The value 0 to 15 of a hexadecimal digit in either case, or -1 for another character, which is
// how escape() tells where the digits end.
int HexValue(XoUnichar unit) {
    if (unit >= '0' && unit <= '9') return unit - '0';
    if (unit >= 'a' && unit <= 'f') return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F') return unit - 'A' + 10;
    return -1;
}

bool IsDigit(XoUnichar unit) {
    return unit >= '0' && unit <= '9';
}

// One conversion as written: flags, width and precision.
struct Conversion {
    uint32_t flags = 0;
    // Kept beside the set because string padding depends on which flag was written last; see
    // appendString.
    Flag last_flag = Flag(0);
    bool has_width = false;
    // Signed because a width taken from a value with "*" can be negative; one written as digits
    // cannot.
    int32_t width = 0;
    bool has_precision = false;
    uint32_t precision = 0;
    // Set by "h". It narrows whole numbers to 16 bits and has no effect on reals and strings.
    bool is_short = false;
};

// Walks the format once from left to right, appending to a mutable string that the caller owns.
// m_index is the next unit of the format and m_next the next unused value; both only move forward.
// The functions that return bool put their failure in the context before they return false, so
// callers just pass the false on.
class Formatter {
  public:
    Formatter(XoExecContext& context, XoStringRef format, const XoValueRef* values, uint32_t count,
              XoStringRef result)
        : m_context(context), m_format(format), m_length(XoStringGetLength(format)), m_values(values),
          m_count(count), m_result(result) {}

    // False when the context has the failure.
    bool run() {
        while (m_index < m_length) {
            XoUnichar unit = at(m_index);
            // Each branch moves m_index on by at least one unit, which is what ends the loop.
            // copyRun can rely on this choice: it starts on a unit that is neither a backslash nor
            // a percent sign.
            bool done = unit == '\\' ? escape() : unit == '%' ? conversion() : copyRun();
            if (!done) return false;
        }
        return true;
    }

  private:
    // Reading past the end gives 0, which is no digit, flag or conversion letter, so looking ahead
    // needs no test of its own. A zero character inside the format looks the same; where the
    // difference matters the index is compared with m_length.
    XoUnichar at(uint32_t index) const {
        return index < m_length ? XoStringGetCharAtIndex(m_format, index) : 0;
    }

    bool outOfMemory() {
        m_context.status = kXoExecStatusError;
        return false;
    }

    // Whether `more` units still fit into the result: a conversion whose output could not be a
    // string fails as memory running out, before anything is formatted or allocated.
    bool fits(uint64_t more) const { return XoStringGetLength(m_result) + more <= kXoStringMaxLength; }

    // The most units a number conversion writes: its width or precision, and the digits of the
    // largest double beyond them.
    static uint64_t NumberBound(const Conversion& conversion) {
        constexpr uint64_t kDigits = 512;
        uint64_t width = conversion.has_width && conversion.width > 0 ? uint64_t(conversion.width) : 0;
        uint64_t precision = conversion.has_precision ? conversion.precision : 0;
        // The constant is added to the larger of the two, not compared with it, because a large
        // real needs both: 1e308 with precision 1000 writes 309 digits, a point and 1000 decimals,
        // 1310 units, within the bound of 1512.
        return std::max(width, precision) + kDigits;
    }

    // The hint is the value that would not convert, or null when a value is missing or the
    // conversion letter is unknown.
    bool fail(XoValueRef hint) {
        m_context.raiseError(kXoExecErrorFormat, hint);
        return false;
    }

    bool copyRun() {
        uint32_t end = m_index;
        while (end < m_length && at(end) != '\\' && at(end) != '%')
            ++end;
        if (!XoStringAppendSubstring(m_result, m_format, XoRangeMake(m_index, end - m_index)))
            return outOfMemory();
        m_index = end;
        return true;
    }

    // Only the low byte is kept: the octal escape "\777" is 511 and appends 255.
    bool appendByte(uint32_t value) {
        if (!XoStringAppendNativeChar(m_result, static_cast<char>(value & 0xFF))) return outOfMemory();
        return true;
    }

    bool escape() {
        XoUnichar letter = at(m_index + 1);
        // A backslash that ends the format stands for a zero byte. Only one unit is left to
        // consume, so this case cannot share the step of 2 at the end of the function.
        if (m_index + 1 >= m_length) {
            m_index += 1;
            return appendByte(0);
        }
        for (const Escape& e : kEscapes)
            if (letter == XoUnichar(e.letter)) {
                m_index += 2;
                return appendByte(e.byte);
            }
        if (letter == 'x' && m_index + 2 < m_length && HexValue(at(m_index + 2)) >= 0) {
            // The two characters after the "x" are the byte; the second counts only if it is
            // a hexadecimal digit.
            uint32_t value = uint32_t(HexValue(at(m_index + 2)));
            // "\x41" gives 4 * 16 + 1 = 65, the letter A. In "\x4" at the end of the format there
            // is no second character, the value stays 4, and the minimum below keeps m_index from
            // passing m_length.
            int second = m_index + 3 < m_length ? HexValue(at(m_index + 3)) : -1;
            if (second >= 0) value = value * 16 + uint32_t(second);
            m_index = std::min(m_index + 4, m_length);
            return appendByte(value);
        }
        if (IsDigit(letter)) {
            // Up to three digits in base 8; 8 and 9 are taken as digits too.
            uint32_t value = 0;
            // "\101" runs through 1, 8 and 65. "\18" gives 1 * 8 + 8 = 16.
            uint32_t i = m_index + 1;
            for (uint32_t n = 0; n < 3 && i < m_length && IsDigit(at(i)); ++n, ++i)
                value = value * 8 + (at(i) - '0');
            m_index = i;
            return appendByte(value);
        }
        // An unknown letter, or an "x" without a hexadecimal digit after it, is consumed with its
        // backslash and leaves a zero byte.
        m_index += 2;
        return appendByte(0);
    }

    // Values are used strictly in order, one per request. Too few raise the format error; values
    // left over at the end are ignored, as run() does not look at m_next.
    bool nextValue(XoValueRef& r_value) {
        if (m_next >= m_count) return fail(nullptr);
        r_value = m_values[m_next++];
        return true;
    }

    // Serves the "*" width as well as the number itself. "%*.*f" therefore takes three values in
    // this order: width, precision, number.
    bool nextInteger(int32_t& r_integer) {
        XoValueRef value = nullptr;
        if (!nextValue(value)) return false;
        if (!m_context.convertToInteger(value, r_integer)) return fail(value);
        return true;
    }

    bool nextUnsigned(uint32_t& r_unsigned) {
        XoValueRef value = nullptr;
        if (!nextValue(value)) return false;
        if (!m_context.convertToUnsigned(value, r_unsigned)) return fail(value);
        return true;
    }

    bool nextReal(double& r_real) {
        XoValueRef value = nullptr;
        if (!nextValue(value)) return false;
        if (!m_context.convertToReal(value, r_real)) return fail(value);
        return true;
    }

    uint32_t readNumber() {
        uint32_t number = 0;
        while (IsDigit(at(m_index))) {
            number = std::min(number * 10 + (at(m_index) - '0'), kMaximumNumber);
            ++m_index;
        }
        return number;
    }

    // Reads everything between the percent sign and the conversion letter and leaves m_index on
    // that letter. The parts have a fixed order: flags, width, precision, size letter.
    bool readConversion(Conversion& r_conversion) {
        // Flags may come in any order and be repeated; a pass that finds none ends the loop.
        // Leading zeros are used up here, so "%05d" is the zero flag with width 5.
        for (bool more = true; more;) {
            more = false;
            for (const FlagChar& f : kFlags)
                if (at(m_index) == XoUnichar(f.letter)) {
                    r_conversion.flags |= f.flag;
                    r_conversion.last_flag = f.flag;
                    ++m_index;
                    more = true;
                    break;
                }
        }
        if (at(m_index) == '*') {
            ++m_index;
            r_conversion.has_width = true;
            if (!nextInteger(r_conversion.width)) return false;
        } else if (IsDigit(at(m_index))) {
            r_conversion.has_width = true;
            r_conversion.width = int32_t(readNumber());
        }
        if (at(m_index) == '.') {
            ++m_index;
            r_conversion.has_precision = true;
            if (at(m_index) == '*') {
                ++m_index;
                if (!nextUnsigned(r_conversion.precision)) return false;
                r_conversion.precision = std::min(r_conversion.precision, kMaximumNumber);
            } else {
                // A point without digits reads as precision 0, as in C.
                r_conversion.precision = readNumber();
            }
        }
        // The "l" is dropped because the values are passed as int or double whatever the script
        // wrote. One size letter is read, so "%lld" ends on the second "l" and fails as an unknown
        // conversion.
        if (at(m_index) == 'l') {
            ++m_index;
        } else if (at(m_index) == 'h') {
            r_conversion.is_short = true;
            ++m_index;
        }
        return true;
    }

    // The C form of the conversion for the foundation formatter, with the width and precision
    // written out.
    static void CFormat(const Conversion& conversion, bool is_short, char letter, char (&r_format)[48]) {
        // Five flags at most, and the zero filling ends the text.
        char flags[8] = {};
        size_t n = 0;
        for (const FlagChar& f : kFlags)
            if ((conversion.flags & f.flag) != 0) flags[n++] = f.letter;
        char width[16] = {};
        if (conversion.has_width) std::snprintf(width, sizeof(width), "%d", int(conversion.width));
        char precision[16] = {};
        if (conversion.has_precision)
            std::snprintf(precision, sizeof(precision), ".%u", conversion.precision);
        // "%-08.3f" comes out as "%0-8.3f". The longest form, with five flags, 11 characters of
        // width and 11 of precision, stays well under 48 bytes. A negative width brings its own
        // minus sign: -5 gives "%-5d", which aligns to the left.
        std::snprintf(r_format, sizeof(r_format), "%%%s%s%s%s%c", flags, width, precision,
                      is_short ? "h" : "", letter);
    }

    bool appendFormatted(const char* format, ...) {
        va_list arguments;
        va_start(arguments, format);
        bool appended = XoStringAppendFormatV(m_result, format, arguments);
        va_end(arguments);
        if (!appended) return outOfMemory();
        return true;
    }

    // Pads the string here instead of leaving the width to the formatter, so that the width counts
    // characters and not the units that store them.
    bool appendString(const Conversion& conversion) {
        XoValueRef value = nullptr;
        if (!nextValue(value)) return false;
        XoAutoRef<XoString> string;
        if (!m_context.convertToString(value, string.out())) return fail(value);
        XoRange characters{0, 0};
        XoStringUnmapGraphemeIndices(string.get(), XoRangeMake(0, XoStringGetLength(string.get())),
                                     characters);
        // Width 5 and a string of 3 characters give 2. The subtraction is done in 64 bits because
        // a very negative width would overflow 32.
        int64_t padding = conversion.has_width ? int64_t(conversion.width) - int64_t(characters.length) : 0;
        // A string as wide as its field or wider is appended whole; it is not cut.
        if (padding <= 0) {
            if (!XoStringAppend(m_result, string.get())) return outOfMemory();
            return true;
        }
        // Padding and string length together are the units about to be written, so here the length
        // is in units although the padding was worked out in characters.
        if (!fits(uint64_t(padding) + XoStringGetLength(string.get()))) return outOfMemory();
        bool minus = (conversion.flags & kFlagMinus) != 0;
        // The last flag decides, not the set: "%0-5s" ends on the minus and gets spaces after the
        // string, while "%-05s" ends on the zero and gets no padding.
        if (conversion.last_flag == kFlagZero) {
            if (minus) {
                if (!XoStringAppend(m_result, string.get())) return outOfMemory();
                return true;
            }
            // An empty string formatted to a width of `padding` yields just the padding; the
            // string itself follows through "%@" with no width.
            return appendFormatted("%0*s%@", int(padding), "", string.get());
        }
        if (minus) return appendFormatted("%@%*s", string.get(), int(padding), "");
        return appendFormatted("%*s%@", int(padding), "", string.get());
    }

    bool conversion() {
        // Only a percent sign directly after the first one is the literal form. "%5%" goes through
        // readConversion and fails as an unknown letter.
        if (at(m_index + 1) == '%') {
            m_index += 2;
            if (!XoStringAppendNativeChar(m_result, '%')) return outOfMemory();
            return true;
        }
        ++m_index;
        Conversion conversion;
        if (!readConversion(conversion)) return false;
        // A format that ends inside a conversion, such as "%5", gives 0 here and falls to the
        // default case.
        XoUnichar letter = m_index < m_length ? at(m_index) : 0;
        ++m_index;
        char format[48];
        switch (letter) {
        case 'd':
        case 'i':
        case 'o':
        case 'u':
        case 'x':
        case 'X':
        case 'c': {
            int32_t integer = 0;
            if (!nextInteger(integer)) return false;
            // Narrowed here before the value is passed on: 70000 becomes 4464.
            if (conversion.is_short) integer = int16_t(integer);
            // Checked after the value is taken, so a missing or unsuitable value is reported ahead
            // of a result that is too long.
            if (!fits(NumberBound(conversion))) return outOfMemory();
            CFormat(conversion, conversion.is_short, letter == 'i' ? 'd' : char(letter), format);
            return appendFormatted(format, int(integer));
        }
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G': {
            double real = 0;
            if (!nextReal(real)) return false;
            if (!fits(NumberBound(conversion))) return outOfMemory();
            // "h" has no meaning for a real and is left out of the C form.
            CFormat(conversion, false, char(letter), format);
            return appendFormatted(format, real);
        }
        case 's':
            return appendString(conversion);
        default:
            return fail(nullptr);
        }
    }

    XoExecContext& m_context;
    XoStringRef m_format;
    uint32_t m_length;
    const XoValueRef* m_values;
    uint32_t m_count;
    // Borrowed from the caller, which keeps the reference and freezes the string after run().
    XoStringRef m_result;
    uint32_t m_index = 0;
    uint32_t m_next = 0;
};

} // namespace

void XoStringsEvalFormat(XoExecContext& context, XoStringRef format, const XoValueRef* values, uint32_t count,
                         XoStringRef& r_string) {
    XoAutoRef<XoString> result;
    if (!XoStringCreateMutable(0, result.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    // On failure the partly built string is released with `result`, and r_string is left
    // untouched.
    if (!Formatter(context, format, values, count, result.get()).run()) return;
    XoStringRef frozen = nullptr;
    if (!XoStringCopyAndRelease(result.get(), frozen)) {
        context.status = kXoExecStatusError;
        return;
    }
    // The copy has consumed the reference, so `result` must let go of it or it would be released
    // twice. This comes after the test because on failure the reference still belongs to `result`.
    result.take();
    r_string = frozen;
}
