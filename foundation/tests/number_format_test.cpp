// Number text: formatting reals under a number format, pictures, the integer and real readers,
// the whole-text, point and rectangle forms, and the fixed-point conversions.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/number_format.h"
#include "foundation/values/memory.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

// An infinity equals itself, so it can stand as an expected value in the tables below. A NaN
// equals nothing, so kNaN is only an input, and its results are checked as text or as 0.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Returns the text as native characters for comparison. When XoRealFormat leaves no string, the
// placeholder is returned instead of passing null to NativeOf, and the caller's own comparison
// then fails with readable text.
std::string Format(double value, uint16_t length, uint16_t maximum, uint16_t minimum) {
    XoStringHolder text;
    EXPECT_TRUE(XoRealFormat(value, length, maximum, minimum, text.out()));
    return text ? NativeOf(text.get()) : std::string("<failed>");
}

// --- formatting ----------------------------------------------------------------------------------

struct FormatCase {
    double value;
    // The width the number is filled to, the decimals it is rounded to, and the decimals that
    // trimming must leave.
    uint16_t length, maximum, minimum;
    const char* expected;
};

// The width counts the sign and the point, and is filled before zeros are trimmed, so a trimmed
// text can be shorter than it. With 8, 6, 0 the value 2.5 first becomes "2.500000", already 8
// wide, and then "2.5". Dropping the sign of a zero shortens the text too: -0.0004 with 8, 2, 2 is
// "-0000.00" and ends as the seven characters "0000.00".
const FormatCase kFormatCases[] = {
    // The default format: six decimals, trailing zeros and a bare point trimmed.
    {1.0 / 3.0, 8, 6, 0, "0.333333"},
    {2.5, 8, 6, 0, "2.5"},
    {2.0, 8, 6, 0, "2"},
    {-2.5, 8, 6, 0, "-2.5"},
    {123456.5, 8, 6, 0, "123456.5"},
    {0.1, 8, 6, 0, "0.1"},
    {0.0000004, 8, 6, 0, "0"},
    {1e20, 8, 6, 0, "100000000000000000000"},
    {2147483647.0, 8, 6, 0, "2147483647"},
    // No negative zero: tiny negatives, negatives that print as zeros, and -0.
    {-0.0000001, 8, 6, 0, "0"},
    {-1e-16, 8, 6, 0, "0"},
    {-0.0, 8, 6, 0, "0"},
    {-0.0004, 1, 2, 2, "0.00"},
    {-0.0004, 8, 2, 2, "0000.00"},
    {-0.4, 1, 0, 0, "0"},
    // Width pads with zeros after the sign; the minimum keeps decimals.
    {1.5, 5, 2, 2, "01.50"},
    {-1.5, 6, 2, 2, "-01.50"},
    {1.5, 8, 0, 0, "00000002"},
    {3.14159, 1, 2, 0, "3.14"},
    {3.10, 1, 4, 1, "3.1"},
    {3.0, 1, 4, 1, "3.0"},
    {12345678.9, 1, 0, 0, "12345679"},
    // Not finite: the C library's "%f" texts.
    {kInfinity, 8, 6, 0, "inf"},
    {-kInfinity, 8, 6, 0, "-inf"},
    {kNaN, 8, 6, 0, "nan"},
};

TEST(NumberFormat, FormatsRealsByTheFormat) {
    for (const FormatCase& c : kFormatCases) {
        // The trace also labels a failure reported inside Format, which does not know which row it
        // is working on.
        SCOPED_TRACE(testing::Message()
                     << c.value << " (" << c.length << "," << c.maximum << "," << c.minimum << ")");
        EXPECT_EQ(Format(c.value, c.length, c.maximum, c.minimum), c.expected);
    }
}

// Integers take a shorter path than other reals: their texts must be those of "%0*.*f" trimmed
// to the minimum decimals, without a negative zero, for every width and precision.
TEST(NumberFormat, IntegersFormatAsTheFixedNotationDoes) {
    // Both zeros, small and long integers of either sign, and the edge at 2 to the power 53,
    // 9007199254740992, from which a double can no longer hold every integer.
    const double values[] = {0,
                             -0.0,
                             1,
                             -1,
                             7,
                             -42,
                             100,
                             123456789,
                             -987654321012,
                             9007199254740991.0,
                             -9007199254740991.0,
                             9007199254740992.0,
                             1e17};
    // The minimum runs to 9 while the maximum stops at 8, so formats whose minimum exceeds their
    // maximum are compared as well.
    for (double value : values)
        for (uint16_t length = 0; length <= 24; length += 3)
            for (uint16_t maximum = 0; maximum <= 8; maximum++)
                for (uint16_t minimum = 0; minimum <= 9; minimum++) {
                    // The longest reference is 1e17 with 8 decimals: 18 digits, the point and the
                    // decimals make 27 characters, more than the largest width of 24. Longer
                    // values or precisions must still fit here, because snprintf returns the
                    // length it wanted, not the length it stored.
                    char reference[128];
                    int count = std::snprintf(reference, sizeof(reference), "%0*.*f", int(length),
                                              int(maximum), value);
                    // Trimming edits the characters in place and returns the new length, so the
                    // expected string is built from that count.
                    uint32_t trimmed = XoRealTrimZeros(reference, uint32_t(count), maximum, minimum);
                    std::string expected(reference, trimmed);
                    // The C library keeps the sign of a negative zero. Text made of nothing but
                    // the sign, zeros and a point loses it: -0.0 with 6, 2, 2 prints as "-00.00"
                    // and is expected as "00.00", one short of the width.
                    if (expected[0] == '-' && expected.find_first_not_of("-0.") == std::string::npos)
                        expected.erase(0, 1);
                    EXPECT_EQ(Format(value, length, maximum, minimum), expected)
                        << value << " (" << length << "," << maximum << "," << minimum << ")";
                }
}

// The characters-only form writes what XoRealFormat does, integers (around the 32-bit edges
// too) and other reals alike, and declines a buffer or a format too wide for it.
TEST(NumberFormat, CharactersAreTheFormattedText) {
    // The values one step outside the 32-bit range and half a step beyond its ends catch a
    // conversion that takes a number for a 32-bit integer when it is not one.
    const double values[] = {0,
                             -0.0,
                             1,
                             -1,
                             42,
                             2147483647,
                             -2147483648,
                             2147483648,
                             -2147483649,
                             2147483647.5,
                             -2147483648.5,
                             0.5,
                             -1e-16,
                             1.0 / 3.0,
                             123456.789,
                             1e17,
                             kInfinity,
                             kNaN};
    for (double value : values)
        for (uint16_t length = 0; length <= 12; length += 2)
            for (uint16_t maximum = 0; maximum <= 7; maximum++)
                for (uint16_t minimum = 0; minimum <= 3; minimum++) {
                    char chars[kXoRealTextLimit];
                    // A count of 0 means the number was declined. Format never yields an empty
                    // text here, so the comparison also demands that a buffer of kXoRealTextLimit
                    // is accepted for every value and format in these loops.
                    uint32_t count =
                        XoRealFormatToChars(chars, sizeof(chars), value, length, maximum, minimum);
                    EXPECT_EQ(std::string(chars, count), Format(value, length, maximum, minimum))
                        << value << " (" << length << "," << maximum << "," << minimum << ")";
                }
    // A small buffer takes a 32-bit whole number written as its digits alone, and nothing else.
    char small[16];
    // Three numbers the small buffer must decline: one with a fraction, one just past the largest
    // 32-bit integer, and a 7 whose minimum of one decimal would make it "7.0".
    EXPECT_EQ(XoRealFormatToChars(small, sizeof(small), 1.5, 8, 6, 0), 0u);
    EXPECT_EQ(XoRealFormatToChars(small, sizeof(small), 2147483648.0, 8, 6, 0), 0u);
    EXPECT_EQ(XoRealFormatToChars(small, sizeof(small), 7, 8, 6, 1), 0u);
    // The arguments are evaluated before the string is constructed, so the characters are already
    // in the buffer when it is read. The smallest 32-bit integer takes 11 characters with its
    // sign.
    EXPECT_EQ(std::string(small, XoRealFormatToChars(small, sizeof(small), -2147483648.0, 8, 6, 0)),
              "-2147483648");
    // One byte under the limit is refused even for "1": the decision rests on the size of the
    // buffer, not on the length of this text.
    char tiny[kXoWholeTextLimit - 1];
    EXPECT_EQ(XoRealFormatToChars(tiny, sizeof(tiny), 1, 8, 6, 0), 0u);
    // A format whose decimals do not fit leaves every number that needs them to the caller.
    char chars[kXoRealTextLimit];
    // 1.5 would be written with 200 decimals before trimming and is declined. In the next check 1
    // needs no decimals, since the minimum is 0, and is still written.
    EXPECT_EQ(XoRealFormatToChars(chars, sizeof(chars), 1.5, 8, 200, 0), 0u);
    EXPECT_EQ(std::string(chars, XoRealFormatToChars(chars, sizeof(chars), 1, 8, 200, 0)), "1");
}

TEST(NumberFormat, HugeValuesPrintEveryIntegerDigit) {
    char expected[400];
    // The reference comes from the C library because the digits are those of the double nearest to
    // 1e300, not a 1 followed by zeros.
    std::snprintf(expected, sizeof(expected), "%.0f", 1e300);
    std::string text = Format(1e300, 8, 6, 0);
    EXPECT_EQ(text, expected);
    EXPECT_EQ(text.size(), 301u);
    // The largest finite magnitude has 309 digits, and the sign makes 310.
    EXPECT_EQ(Format(-1.7976931348623157e308, 8, 6, 0).size(), 310u);
}

TEST(NumberFormat, TextCarriesTheValue) {
    XoStringHolder text;
    ASSERT_TRUE(XoRealFormat(1.0 / 3.0, 8, 6, 0, text.out()));
    double cached = 0;
    ASSERT_TRUE(XoStringGetNumericValue(text.get(), cached));
    // The exact third comes back, not the 0.333333 that reading the text would give, so the string
    // carries the number it was made from.
    EXPECT_EQ(cached, 1.0 / 3.0);
}

// Long texts go beyond the 384-byte buffer: the buffer grows and the whole text is kept.
TEST(NumberFormat, BufferIsReusedAndGrows) {
    // A null buffer with capacity 0 is the starting state: the first call allocates. Buffer and
    // capacity are passed by reference and belong together, so the same pair must go into each
    // later call.
    char* buffer = nullptr;
    uint32_t capacity = 0, length = 0;
    ASSERT_TRUE(XoRealFormatToBuffer(buffer, capacity, 2.5, 8, 6, 0, length));
    EXPECT_EQ(std::string(buffer, length), "2.5");
    EXPECT_EQ(capacity, 384u);
    // Kept to show that a text that fits reuses the same block. It must not be used after the
    // longer texts below, since growing may move the block.
    char* first = buffer;
    ASSERT_TRUE(XoRealFormatToBuffer(buffer, capacity, -7.25, 8, 6, 0, length));
    EXPECT_EQ(buffer, first);
    EXPECT_EQ(std::string(buffer, length), "-7.25");
    // "0." and 500 decimals make 502 characters, past the 384 of the first allocation. The length
    // leaves out the terminating zero that the next check finds behind the text.
    ASSERT_TRUE(XoRealFormatToBuffer(buffer, capacity, 1.0 / 3.0, 1, 500, 500, length));
    EXPECT_EQ(length, 502u);
    EXPECT_EQ(buffer[length], '\0');
    EXPECT_EQ(std::string(buffer, 8), "0.333333");
    ASSERT_TRUE(XoRealFormatToBuffer(buffer, capacity, 5, 1000, 0, 0, length));
    EXPECT_EQ(std::string(buffer, length), std::string(999, '0') + "5");
    // The buffer belongs to the caller, who releases it once after the last call.
    XoMemoryDeallocate(buffer);
    // Zeros up to the width of 600, then "0.50" loses its trailing zero.
    EXPECT_EQ(Format(0.5, 600, 2, 0).size(), 599u);
}

// The zeros of "100" stay because there is no point before them. A maximum of 0 says that the text
// has no decimals, so "2.000" is returned as it is.
TEST(NumberFormat, TrimKeepsTheMinimumAndDropsABarePoint) {
    struct {
        const char* text;
        uint16_t maximum, minimum;
        const char* expected;
    } cases[] = {
        {"2.500000", 6, 0, "2.5"}, {"2.000000", 6, 0, "2"},  {"2.000000", 6, 2, "2.00"},
        {"100", 6, 0, "100"},      {"100", 0, 0, "100"},     {"0.000", 3, 0, "0"},
        {"10.10", 2, 0, "10.1"},   {"2.000", 0, 0, "2.000"},
    };
    for (const auto& c : cases) {
        // A copy, because the trim writes into the characters it is given.
        std::string text = c.text;
        uint32_t length = XoRealTrimZeros(text.data(), uint32_t(text.size()), c.maximum, c.minimum);
        // Read up to the terminating zero, so this holds only if the trim ends the shortened text
        // with one. The returned length is checked separately.
        EXPECT_EQ(std::string(text.c_str()), c.expected) << c.text;
        EXPECT_EQ(length, std::string(c.expected).size()) << c.text;
    }
}

#ifdef TARVISH_FAULT_INJECTION
TEST(NumberFormat, FormattingFailsCleanlyWithoutMemory) {
    // With 6 decimals the text is short. With 1000 it is 1002 characters before trimming, so the
    // allocations for a grown buffer are made to fail too.
    for (uint16_t maximum : {uint16_t(6), uint16_t(1000)}) {
        // Each round lets the failure strike one allocation later, until the formatting has all
        // the memory it needs. Every allocation on the way has then failed once.
        for (long n = 0;; ++n) {
            XoStringHolder text;
            XoMemoryFailAfter(n);
            bool made = XoRealFormat(1.0 / 3.0, 8, maximum, 0, text.out());
            // Switched off before anything is checked, so that the checks can allocate.
            XoMemoryFailAfter(-1);
            if (made) {
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            // The check in the successful round that no error is pending relies on the errors of
            // the earlier rounds having been taken here.
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
            EXPECT_EQ(text.get(), nullptr);
        }
    }
}
#endif

// --- pictures ------------------------------------------------------------------------------------

TEST(NumberFormat, ParsesPictures) {
    // The length counts the characters of the picture, without a point that ends it: "0." gives 1.
    // After the first point, the characters before any '#' count for both maximum and minimum, and
    // the run of '#' that follows adds to the maximum alone. "0.00##" gives 6, 4, 2. In "0.#0#"
    // the counting of decimals stops at the second 0, which leaves a maximum of 1 and a minimum of
    // 0, while the length is still 5.
    struct {
        const char* picture;
        uint16_t length, maximum, minimum;
    } cases[] = {
        {"0.######", 8, 6, 0}, {"00", 2, 0, 0},    {"0.00##", 6, 4, 2}, {"0.", 1, 0, 0},    {"0.00", 4, 2, 2},
        {"", 0, 0, 0},         {"#.0#x", 5, 2, 1}, {"ab.cd", 5, 2, 2},  {"0.#0#", 5, 1, 0}, {"x.y.", 4, 2, 2},
    };
    for (const auto& c : cases) {
        // Starting from 99 shows that all three results are written, even for an empty picture.
        uint16_t length = 99, maximum = 99, minimum = 99;
        XoNumberFormatParse(MakeNative(c.picture).get(), length, maximum, minimum);
        EXPECT_EQ(length, c.length) << c.picture;
        EXPECT_EQ(maximum, c.maximum) << c.picture;
        EXPECT_EQ(minimum, c.minimum) << c.picture;
    }
}

TEST(NumberFormat, BuildsPicturesThatReadBack) {
    // The whole-number zeros are what the length leaves after the point and the decimals: 8 - 1 -
    // 6 gives one zero in "0.######". A length of 3 has no room beside six decimals, so that
    // picture begins with the point.
    struct {
        uint16_t length, maximum, minimum;
        const char* picture;
    } cases[] = {
        {8, 6, 0, "0.######"}, {4, 2, 2, "0.00"}, {2, 0, 0, "00"},
        {6, 4, 2, "0.00##"},   {1, 0, 0, "0"},    {3, 6, 0, ".######"},
    };
    for (const auto& c : cases) {
        XoStringHolder picture;
        ASSERT_TRUE(XoNumberFormatBuild(c.length, c.maximum, c.minimum, picture.out()));
        EXPECT_EQ(NativeOf(picture.get()), c.picture);
        uint16_t length, maximum, minimum;
        XoNumberFormatParse(picture.get(), length, maximum, minimum);
        // The length is not compared, because a picture can be longer than the length it was built
        // from: ".######" comes from 3 but has 7 characters.
        EXPECT_EQ(maximum, c.maximum) << c.picture;
        EXPECT_EQ(minimum, c.minimum) << c.picture;
    }
}

// --- the integer and real readers ------------------------------------------------------------------

struct ReadCase {
    const char* text;
    int delimiter;
    bool rounding, octal;
    bool ok;
    // A double, so that the integer and the real table can share the struct. It is compared only
    // when the read succeeds.
    double value;
    const char* rest; // what is left after a successful read
};

constexpr int kNone = kXoParseNoDelimiter;

// Hexadecimal digits keep their low 32 bits, so 0xFFFFFFFF is -1 and 0x100000001 is 1, while
// decimal and octal overflow fails. An octal reading needs octal digits: "012" is 10, but "09"
// stays 9. Rounding takes halves away from zero, and without it only a fraction of zeros is
// accepted. A number must be followed by a blank, the delimiter or the end. Blanks and one
// delimiter are consumed with it, so "12 ,34" leaves "34", and a blank alone also separates.
const ReadCase kIntegerCases[] = {
    {" 42 ", kNone, false, false, true, 42, ""},
    {"42 abc", kNone, false, false, true, 42, "abc"},
    {"+7", kNone, false, false, true, 7, ""},
    {"-7", kNone, false, false, true, -7, ""},
    {"42abc", kNone, false, false, false, 0, ""},
    {"0x1F", kNone, false, false, true, 31, ""},
    {"0X1f", kNone, false, false, true, 31, ""},
    {"-0x10", kNone, false, false, true, -16, ""},
    {"0xFFFFFFFF", kNone, false, false, true, -1, ""},
    {"0x100000001", kNone, false, false, true, 1, ""},
    {"0x", kNone, false, false, false, 0, ""},
    {"0x ", kNone, false, false, false, 0, ""},
    {"0xg", kNone, false, false, false, 0, ""},
    {"1f", kNone, false, false, false, 0, ""},
    {"012", kNone, false, false, true, 12, ""},
    {"012", kNone, false, true, true, 10, ""},
    {"09", kNone, false, true, true, 9, ""},
    {"0", kNone, false, true, true, 0, ""},
    {"1.000", kNone, false, false, true, 1, ""},
    {"1.5", kNone, false, false, false, 0, ""},
    {"1.5", kNone, true, false, true, 2, ""},
    {"2.5", kNone, true, false, true, 3, ""},
    {"-2.5", kNone, true, false, true, -3, ""},
    {"2.49", kNone, true, false, true, 2, ""},
    {"2.5x", kNone, true, false, false, 0, ""},
    {"5.", kNone, false, false, true, 5, ""},
    {".0", kNone, false, false, true, 0, ""},
    {".", kNone, false, false, false, 0, ""},
    {"-.", kNone, false, false, false, 0, ""},
    {".5", kNone, false, false, false, 0, ""},
    {"1-2", kNone, false, false, false, 0, ""},
    {"--5", kNone, false, false, false, 0, ""},
    {"-", kNone, false, false, false, 0, ""},
    {"- ", kNone, false, false, false, 0, ""},
    {"- 5", kNone, false, false, false, 0, ""},
    {"", kNone, false, false, false, 0, ""},
    {" \t\r\n", kNone, false, false, false, 0, ""},
    {"\xA0"
     "5",
     kNone, false, false, false, 0, ""}, // the no-break space is no blank
    {"2147483647", kNone, false, false, true, 2147483647, ""},
    {"2147483648", kNone, false, false, false, 0, ""},
    {"-2147483648", kNone, false, false, false, 0, ""}, // the magnitude overflows as well
    {"99999999999", kNone, false, false, false, 0, ""},
    {"2147483647.5", kNone, true, false, false, 0, ""},
    {"077777777777", kNone, false, true, false, 0, ""},
    // Delimited values.
    {"12,34", ',', false, false, true, 12, "34"},
    {"12 ,34", ',', false, false, true, 12, "34"},
    {"12 34", ',', false, false, true, 12, "34"},
    {"1.0 ,2", ',', false, false, true, 1, "2"},
    {"1.4,2", ',', true, false, true, 1, "2"},
    {",5", ',', false, false, false, 0, ""},
    {"12;34", ',', false, false, false, 0, ""},
};

TEST(NumberFormat, IntegerReader) {
    for (const ReadCase& c : kIntegerCases) {
        SCOPED_TRACE(testing::Message()
                     << '"' << c.text << "\" rounding " << c.rounding << " octal " << c.octal);
        const char* cursor = c.text;
        uint32_t left = uint32_t(std::strlen(c.text));
        // An unlikely starting value, so that a failed read that wrote a result would show.
        int32_t value = 12345;
        bool ok = XoParseInteger(cursor, left, c.delimiter, c.rounding, c.octal, value);
        // An assertion, because what is checked next depends on whether the read succeeded.
        ASSERT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_EQ(value, 12345); // untouched
            continue;
        }
        EXPECT_EQ(value, c.value);
        // The cursor and the remaining count move together, so the two of them describe the unread
        // rest.
        EXPECT_EQ(std::string(cursor, left), c.rest);
    }
}

// Unlike the integer reader, this one accepts letters right after the number: "42abc" gives 42 and
// leaves "abc". It also takes exponents, infinity and hexadecimal reals, where "0x1p3" is 1 times
// 2 to the power 3, or 8. A bare "0x" fails as a whole instead of being read as the 0 before the
// x.
const ReadCase kRealCases[] = {
    {"42", kNone, false, false, true, 42, ""},
    {"42abc", kNone, false, false, true, 42, "abc"},
    {"1.5", kNone, false, false, true, 1.5, ""},
    {" -.5 ", kNone, false, false, true, -0.5, ""},
    {".5", kNone, false, false, true, 0.5, ""},
    {"1e3", kNone, false, false, true, 1000, ""},
    {"2147483648", kNone, false, false, true, 2147483648.0, ""},
    {"-2147483648", kNone, false, false, true, -2147483648.0, ""},
    {"0x1p3", kNone, false, false, true, 8, ""},
    {"010", kNone, false, true, true, 8, ""},
    {"010", kNone, false, false, true, 10, ""},
    {"inf", kNone, false, false, true, kInfinity, ""},
    {"1e5,2", ',', false, false, true, 100000, "2"},
    {"1.5 ,2", ',', false, false, true, 1.5, "2"},
    {"0x", kNone, false, false, false, 0, ""},
    {"0xg", kNone, false, false, false, 0, ""},
    {"1-2", kNone, false, false, false, 0, ""},
    {"+-5", kNone, false, false, false, 0, ""},
    {"--5", kNone, false, false, false, 0, ""},
    {".", kNone, false, false, false, 0, ""},
    {"-.", kNone, false, false, false, 0, ""},
    {"e5", kNone, false, false, false, 0, ""},
    {"  ", kNone, false, false, false, 0, ""},
    {"", kNone, false, false, false, 0, ""},
};

TEST(NumberFormat, RealReader) {
    for (const ReadCase& c : kRealCases) {
        SCOPED_TRACE(testing::Message() << '"' << c.text << "\" octal " << c.octal);
        const char* cursor = c.text;
        uint32_t left = uint32_t(std::strlen(c.text));
        double value = 12345;
        // The reader has no rounding argument, so that column is false throughout the real table.
        bool ok = XoParseReal(cursor, left, c.delimiter, c.octal, value);
        ASSERT_EQ(ok, c.ok);
        if (!ok) {
            EXPECT_EQ(value, 12345);
            continue;
        }
        // Exact comparison is sound here, because every expected value in the table can be held by
        // a double without rounding.
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(std::string(cursor, left), c.rest);
    }
}

// A failed read leaves the position where the reader stopped, as it always has.
TEST(NumberFormat, FailedReadsStopWhereTheTextFailed) {
    const char* text = "12-3";
    const char* cursor = text;
    uint32_t left = 4;
    int32_t value = 0;
    ASSERT_FALSE(XoParseInteger(cursor, left, kNone, false, false, value));
    // The 12 was consumed before the minus sign made the read fail. A caller that wants to try the
    // same text another way must keep its own copy of the position and the count.
    EXPECT_EQ(std::string(cursor, left), "-3");
}

// The reader never looks past its count, though the text goes on.
TEST(NumberFormat, ReadersStopAtTheirCount) {
    const char* text = "125";
    const char* cursor = text;
    // Only "12" is offered. The end of the count serves as the end of the text, so the 5 behind it
    // neither joins the number nor spoils it.
    uint32_t left = 2;
    int32_t value = 0;
    ASSERT_TRUE(XoParseInteger(cursor, left, kNone, false, false, value));
    EXPECT_EQ(value, 12);
    std::string long_text = "1." + std::string(500, '5');
    cursor = long_text.data();
    left = uint32_t(long_text.size());
    double real = 0;
    ASSERT_TRUE(XoParseReal(cursor, left, kNone, false, real));
    // Compared within a few units in the last place, since the digits beyond the converted part
    // are left out of the value.
    EXPECT_DOUBLE_EQ(real, 1.5555555555555556);
    EXPECT_GT(left, 0u); // only the first 384 characters are converted
}

// --- whole-text forms ----------------------------------------------------------------------------

TEST(NumberFormat, WholeTextIntegerForms) {
    struct {
        // A std::string, because one case holds a zero character. Its length of 3 is given
        // explicitly, or the text would end after the 5 and be read as a valid number.
        std::string text;
        // The first flag is for XoStringToInteger, which ignores what follows a blank. The second
        // is for the two forms that demand that nothing but blanks is left: "42 abc" passes the
        // first and fails the second.
        bool integer, strict;
        int32_t value;
    } cases[] = {
        {" 42 ", true, true, 42},
        {"42 abc", true, false, 42},
        {"42abc", false, false, 0},
        {"-0x10", true, true, -16},
        {"1.000", true, true, 1},
        {"1.5", false, false, 0},
        {std::string("5\0x", 3), false, false, 0},
        {"", false, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE('"' + c.text + '"');
        XoStringHolder string = MakeNative(c.text);
        int32_t value = 0;
        EXPECT_EQ(XoStringToInteger(string.get(), value), c.integer);
        if (c.integer) {
            EXPECT_EQ(value, c.value);
        }
        // Cleared again so that the result of the form before cannot stand in for this one.
        value = 0;
        EXPECT_EQ(XoStringToInt32Strict(string.get(), value), c.strict);
        if (c.strict) {
            EXPECT_EQ(value, c.value);
        }
        value = 0;
        EXPECT_EQ(XoSpanToInteger(c.text.data(), uint32_t(c.text.size()), value), c.strict);
    }
    // Text without a native form reads as "?".
    int32_t value = 0;
    // The foreign character becomes "?", which the blank separates from the 42. In the strict
    // check below it follows the digits directly, and the text is refused.
    EXPECT_TRUE(XoStringToInteger(MakeUnicode(u"42 \u4E2D").get(), value));
    EXPECT_FALSE(XoStringToInt32Strict(MakeUnicode(u"42\u4E2D").get(), value));
}

TEST(NumberFormat, RoundedShortForms) {
    // Halves round away from zero, and the result is then held to the range of the type: -2.5 is
    // -3 signed and 0 unsigned, and 70000 becomes 32767 or 65535. Being out of range is not a
    // failure, but text left after the number is.
    struct {
        const char* text;
        bool ok;
        int16_t signed_value;
        uint16_t unsigned_value;
    } cases[] = {
        {"2.5", true, 3, 3},         {"-2.5", true, -3, 0}, {"70000", true, 32767, 65535},
        {"-70000", true, -32768, 0}, {"12 ", true, 12, 12}, {"12 x", false, 0, 0},
        {"1.5.5", false, 0, 0},
    };
    for (const auto& c : cases) {
        int16_t s = 0;
        uint16_t u = 0;
        EXPECT_EQ(XoStringToShortRounded(MakeNative(c.text).get(), s), c.ok) << c.text;
        EXPECT_EQ(XoStringToUShortRounded(MakeNative(c.text).get(), u), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(s, c.signed_value) << c.text;
        EXPECT_EQ(u, c.unsigned_value) << c.text;
    }
}

TEST(NumberFormat, PointsAndRectangles) {
    // The count of numbers must be exact, two for a point and four for a rectangle, so no text is
    // both. Each number is rounded and held to 16 bits: -3.5 becomes -4 and 40000 becomes 32767. A
    // point uses the first two values of its row.
    struct {
        const char* text;
        bool point, rect;
        int32_t values[4];
    } cases[] = {
        {"1,2,3,4", false, true, {1, 2, 3, 4}},
        {"1 2 3 4", false, true, {1, 2, 3, 4}},
        {" 1 , 2 ,3,\t4 ", false, true, {1, 2, 3, 4}},
        {"1.5,2.4,-3.5,4", false, true, {2, 2, -4, 4}},
        {"1,2,3", false, false, {}},
        {"1,2,3,4,5", false, false, {}},
        {"1,,3,4", false, false, {}},
        {"1,2,x,4", false, false, {}},
        {"10,20", true, false, {10, 20}},
        {"10,", false, false, {}},
        {"10", false, false, {}},
        {"", false, false, {}},
        {"40000,-40000", true, false, {32767, -32768}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        XoStringHolder text = MakeNative(c.text);
        int16_t x = 0, y = 0;
        EXPECT_EQ(XoStringToPoint(text.get(), x, y), c.point);
        EXPECT_EQ(XoSpanToPoint(c.text, uint32_t(std::strlen(c.text)), x, y), c.point);
        if (c.point) {
            EXPECT_EQ(x, c.values[0]);
            EXPECT_EQ(y, c.values[1]);
        }
        int16_t l = 0, t = 0, r = 0, b = 0;
        EXPECT_EQ(XoStringToRect(text.get(), l, t, r, b), c.rect);
        if (c.rect) {
            // The extra parentheses keep the macro from taking the commas inside the braces as
            // separators of its arguments.
            EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>(c.values, c.values + 4)));
        }
    }
    // The 32-bit forms keep what the 16-bit ones clamp.
    int32_t l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(XoStringToRect32(MakeNative("40000,-1,2,3").get(), l, t, r, b));
    EXPECT_EQ((std::vector<int32_t>{l, t, r, b}), (std::vector<int32_t>{40000, -1, 2, 3}));
    // The count of 7 ends right after the 4, so the letters behind it are never part of the text.
    ASSERT_TRUE(XoSpanToRect32("1,2,3,4xyz", 7, l, t, r, b));
    EXPECT_EQ(b, 4);
    int32_t first = 0, second = 0;
    ASSERT_TRUE(XoStringToIntPair(MakeNative("-70000, 5").get(), first, second));
    EXPECT_EQ(first, -70000);
    EXPECT_EQ(second, 5);
    EXPECT_FALSE(XoStringToIntPair(MakeNative("1").get(), first, second));
}

// --- fixed-point formats -------------------------------------------------------------------------

TEST(NumberFormat, ExtendedReals) {
    // Ten bytes, highest first: a sign bit, a 15-bit exponent biased by 16383, and a 64-bit
    // mantissa whose top bit is the whole 1. Here 0x400E is 16398, so the exponent is 15 and the
    // top 16 mantissa bits, 0xAC44, read directly as 44100.
    const uint8_t rate[10] = {0x40, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(XoExtendedToDouble(rate), 44100.0);
    const uint8_t negative[10] = {0xC0, 0x0E, 0xAC, 0x44, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(XoExtendedToDouble(negative), -44100.0);
    // The exponent 0x3FFE is one below the bias, so a mantissa of 1.0 is halved.
    const uint8_t fraction[10] = {0x3F, 0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(XoExtendedToDouble(fraction), 0.5);
    // Only the lowest mantissa bit is set. The exponent 0x403E is 63 above the bias, which gives
    // that bit the weight 1, so the result shows that the last byte is read.
    const uint8_t low_bits[10] = {0x40, 0x3E, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(XoExtendedToDouble(low_bits), 1.0);
    const uint8_t zero[10] = {};
    EXPECT_EQ(XoExtendedToDouble(zero), 0.0);
    // An exponent with all its bits set marks infinity.
    const uint8_t infinite[10] = {0x7F, 0xFF, 0x80, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(XoExtendedToDouble(infinite), kInfinity);
}

TEST(NumberFormat, FractionsAndWrap) {
    EXPECT_EQ(XoFractionFromU16(65535), 1.0);
    EXPECT_EQ(XoFractionFromU16(0), 0.0);
    // The fraction is scaled by 65535 and cut, not rounded: 0.5 gives 32767.5 and so 32767. Values
    // outside 0 to 1 are held to the ends, and a NaN becomes 0.
    struct {
        double x;
        uint16_t expected;
    } fractions[] = {{1.0, 65535}, {0.5, 32767}, {0.0, 0},          {2.0, 65535},
                     {-1.0, 0},    {kNaN, 0},    {kInfinity, 65535}};
    for (const auto& c : fractions)
        EXPECT_EQ(XoFractionToU16(c.x), c.expected) << c.x;
    // For positive whole numbers the results run from 1 to n, not from 0: 5 wraps by 3 to 2, but 3
    // stays 3. The sign of n does not matter, while the sign of x is kept, so -4 gives -1 and -3
    // stays -3.
    struct {
        double x, n, expected;
    } wraps[] = {{5, 3, 2},   {3, 3, 3},   {1, 3, 1},   {7, -3, 1},
                 {-1, 3, -1}, {-4, 3, -1}, {-3, 3, -3}, {4.5, 3, 1.5}};
    for (const auto& c : wraps)
        EXPECT_EQ(XoWrapValue(c.x, c.n), c.expected) << c.x << " wrap " << c.n;
}

} // namespace
