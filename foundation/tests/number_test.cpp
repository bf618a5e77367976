// Numbers: parsing, the fetch rules, comparison (with not-a-number) and the value hooks.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <string>

namespace {

// The length is taken with strlen, so the text ends at its first zero character. A failed creation
// is recorded as a test failure and an empty reference is returned.
XoAutoRef<XoString> Text(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(text, uint32_t(strlen(text)), string.out()));
    return string;
}

// The returned reference owns the number. Callers that write Integer(5).get() may use the pointer
// only within that one expression, because the temporary drops its reference at the end of it.
XoAutoRef<XoNumber> Integer(int32_t value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number.out()));
    return number;
}

XoAutoRef<XoNumber> Real(double value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(XoNumberCreateWithReal(value, number.out()));
    return number;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// Selects the parse function a table row goes through. The same text can have different outcomes:
// "0x1F" is 31 in Whole mode and malformed in IntegerOnly mode.
enum class Mode { Whole, IntegerOnly, Partial };

// One row of the parse table. When parses is false the loop stops before looking at real and
// value, so those columns are mere filler in such rows.
struct ParseCase {
    const char* text;
    Mode mode;
    bool parses;
    bool real;
    double value;
    uint32_t used; // partial mode only
};

// Decimal text that leaves the signed 32-bit range turns into a real in Whole mode: "2147483647"
// stays an integer, while "2147483648" is one too many and becomes 2147483648.0. IntegerOnly mode
// has no such way out and refuses "99999999999".
const ParseCase kParseCases[] = {
    {"12", Mode::Whole, true, false, 12, 0},
    {"12.5", Mode::Whole, true, true, 12.5, 0},
    {"1e3", Mode::Whole, true, true, 1000, 0},
    {"0x1F", Mode::Whole, true, false, 31, 0},
    {"0X1f", Mode::Whole, true, false, 31, 0},
    {"0x1F", Mode::IntegerOnly, false, false, 0, 0},
    {"12.5", Mode::IntegerOnly, false, false, 0, 0},
    {"-12", Mode::IntegerOnly, true, false, -12, 0},
    {" 7", Mode::Whole, true, false, 7, 0},
    {"\t+7", Mode::Whole, true, false, 7, 0},
    {"7 ", Mode::Whole, false, false, 0, 0},
    {"7 ", Mode::Partial, true, false, 7, 1},
    {"99999999999", Mode::Whole, true, true, 99999999999.0, 0},
    {"99999999999", Mode::IntegerOnly, false, false, 0, 0},
    {"2147483647", Mode::Whole, true, false, 2147483647, 0},
    {"-2147483648", Mode::Whole, true, false, -2147483648.0, 0},
    {"2147483648", Mode::Whole, true, true, 2147483648.0, 0},
    {"0x7FFFFFFF", Mode::Whole, true, false, 2147483647, 0},
    {"0x80000000", Mode::Whole, false, false, 0, 0}, // hexadecimal text is integer only
    {"0x1.8p1", Mode::Whole, false, false, 0, 0},
    {".5", Mode::Whole, true, true, 0.5, 0},
    {"-1.5e-3", Mode::Whole, true, true, -0.0015, 0},
    {"12abc", Mode::Whole, false, false, 0, 0},
    {"12abc", Mode::Partial, true, false, 12, 2},
    // Partial mode takes the longest number, not the integer in front of a fraction.
    {"12.5x", Mode::Partial, true, true, 12.5, 4},
    {" -3e2,", Mode::Partial, true, true, -300, 5},
    {"1e", Mode::Partial, true, false, 1, 1},
    {"0x1Fz", Mode::Partial, true, false, 31, 4},
    {"", Mode::Whole, false, false, 0, 0},
    {" ", Mode::Whole, false, false, 0, 0},
    {"-", Mode::Whole, false, false, 0, 0},
    {"+-5", Mode::Whole, false, false, 0, 0},
    {"0x", Mode::Whole, false, false, 0, 0},
    {"0xZZ", Mode::Whole, false, false, 0, 0},
    {"1e999", Mode::Whole, false, false, 0, 0},
    {"abc", Mode::Partial, false, false, 0, 0},
    // The words for infinity and not-a-number are not numbers.
    {"inf", Mode::Whole, false, false, 0, 0},
    {"nan", Mode::Whole, false, false, 0, 0},
    {"info", Mode::Partial, false, false, 0, 0},
};

TEST(NumberTest, ParsesTheTable) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.text);
        XoAutoRef<XoString> text = Text(c.text);
        // Declared inside the loop so that every row starts with an empty reference and cannot
        // pass on the number of the row before.
        XoAutoRef<XoNumber> number;
        uint32_t used = 0;
        bool parsed = false;
        switch (c.mode) {
        case Mode::Whole:
            parsed = XoNumberParse(text.get(), number.out());
            break;
        case Mode::IntegerOnly:
            parsed = XoNumberParseInteger(text.get(), number.out());
            break;
        case Mode::Partial:
            parsed = XoNumberParseOffsetPartial(text.get(), 0, used, number.out());
            break;
        }
        // Stops the whole test at the first mismatch, since the number could not be inspected if
        // the parse failed unexpectedly. The scoped trace names the text concerned.
        ASSERT_EQ(parsed, c.parses);
        // Malformed text is not an error.
        EXPECT_FALSE(XoErrorIsPending());
        if (!parsed) continue;
        // The form is checked apart from the value, because fetching as a real gives 12.0 for the
        // integer 12 and for the real 12.0 alike.
        EXPECT_EQ(XoNumberIsReal(number.get()), c.real);
        EXPECT_EQ(XoNumberFetchAsReal(number.get()), c.value);
        if (c.mode == Mode::Partial) {
            // The count includes leading white space: " -3e2," uses 5 characters, the space and
            // the four of "-3e2", and leaves the comma.
            EXPECT_EQ(used, c.used);
        }
    }
}

TEST(NumberTest, ParsesRangesAndUtf16Text) {
    XoAutoRef<XoString> text = Text("x123");
    XoAutoRef<XoNumber> number;
    // Offset 1 and length 2 select "12" out of "x123", so neither the letter before the range nor
    // the digit after it may take part.
    ASSERT_TRUE(XoNumberParseOffset(text.get(), 1, 2, number.out()));
    EXPECT_EQ(XoNumberFetchAsInteger(number.get()), 12);
    // The length clamps to what remains; an offset past the end leaves nothing to parse.
    ASSERT_TRUE(XoNumberParseOffset(text.get(), 2, 100, number.out()));
    EXPECT_EQ(XoNumberFetchAsInteger(number.get()), 23);
    // The text has 4 characters, so offset 9 leaves an empty range, which fails just as the empty
    // string does in the table.
    EXPECT_FALSE(XoNumberParseOffset(text.get(), 9, 1, number.out()));
    uint32_t used = 0;
    ASSERT_TRUE(XoNumberParseOffsetPartial(text.get(), 2, used, number.out()));
    EXPECT_EQ(XoNumberFetchAsInteger(number.get()), 23);
    // The count is relative to the offset: parsing from 2 consumes "23" and reports 2, not the end
    // position 4.
    EXPECT_EQ(used, 2u);

    const XoUnichar digits[] = {u' ', u'4', u'2'};
    ASSERT_TRUE(XoNumberParseUnicodeChars(digits, 3, number.out()));
    EXPECT_EQ(XoNumberFetchAsInteger(number.get()), 42);
    // A character without a native form reads as "?", which ends the number.
    const XoUnichar arabic_digit[] = {u'4', u'\u0662'};
    // The text is taken as "4?", and this parse wants the whole text to be a number, so it fails
    // instead of returning 4.
    EXPECT_FALSE(XoNumberParseUnicodeChars(arabic_digit, 2, number.out()));
    EXPECT_FALSE(XoErrorIsPending());

    // A long text goes through the allocator and still parses.
    std::string padded(300, ' ');
    padded += "-17";
    // The temporary string lives until the end of this full expression, which is long enough for
    // the parse to read its 303 characters.
    ASSERT_TRUE(XoNumberParse(Text(padded.c_str()).get(), number.out()));
    EXPECT_EQ(XoNumberFetchAsInteger(number.get()), -17);
}

TEST(NumberTest, CreationKeepsTheForm) {
    XoAutoRef<XoNumber> number;
    // 2147483647 is the largest unsigned value that also fits a signed 32-bit integer, so it is
    // the last one to keep the integer form.
    ASSERT_TRUE(XoNumberCreateWithUnsignedInteger(2147483647u, number.out()));
    EXPECT_TRUE(XoNumberIsInteger(number.get()));
    ASSERT_TRUE(XoNumberCreateWithUnsignedInteger(4294967295u, number.out()));
    EXPECT_TRUE(XoNumberIsReal(number.get()));
    // A double holds every 32-bit integer exactly, so the change to the real form loses nothing
    // and the unsigned fetch gives back the same 4294967295.
    EXPECT_EQ(XoNumberFetchAsReal(number.get()), 4294967295.0);
    EXPECT_EQ(XoNumberFetchAsUnsignedInteger(number.get()), 4294967295u);
    // A whole value does not turn a real into an integer; the form follows the creating function
    // here.
    EXPECT_TRUE(XoNumberIsReal(Real(3.0).get()));
    EXPECT_EQ(XoNumberFetchAsInteger(kXoMinusOne), -1);
    EXPECT_EQ(XoNumberFetchAsInteger(kXoZero), 0);
    EXPECT_EQ(XoNumberFetchAsInteger(kXoOne), 1);
}

struct FetchCase {
    double real;
    int32_t as_integer;
    uint32_t as_unsigned;
};

// Only a number that nothing else holds changes in place, and it then is what a new real of
// the value would be; a number with a second holder, a shared small integer and an interned
// number stay as they were.
TEST(NumberTest, SetRealChangesOnlyAnUnsharedNumber) {
    // The value must lie outside the small integers that are shared, or the number would have
    // another holder and the change below would be refused.
    XoAutoRef<XoNumber> alone = Integer(100000);
    ASSERT_TRUE(XoNumberSetRealIfUnshared(alone.get(), 2.5));
    EXPECT_TRUE(XoNumberIsReal(alone.get()));
    EXPECT_EQ(XoNumberFetchAsReal(alone.get()), 2.5);
    EXPECT_TRUE(XoValueIsEqualTo(alone.get(), Real(2.5).get()));
    // The hash has to follow the new value, because equal numbers must hash alike for lookups to
    // find them.
    EXPECT_EQ(XoValueHash(alone.get()), XoValueHash(Real(2.5).get()));

    XoAutoRef<XoNumber> twice = Real(7);
    // Copying the reference gives the same number a second holder, so a change made through one
    // would be seen through the other.
    XoAutoRef<XoNumber> other(twice);
    EXPECT_FALSE(XoNumberSetRealIfUnshared(twice.get(), 8));
    EXPECT_EQ(XoNumberFetchAsReal(other.get()), 7);

    XoAutoRef<XoNumber> small = Integer(5);
    EXPECT_FALSE(XoNumberSetRealIfUnshared(small.get(), 6));
    // Asks for 5 afresh: had the shared record been changed, every later integer 5 would read as
    // 6.
    EXPECT_EQ(XoNumberFetchAsReal(Integer(5).get()), 5);

    XoValueRef unique = nullptr;
    ASSERT_TRUE(XoValueInter(Real(123456.5).get(), unique));
    // Takes over the reference that interning handed out. The temporary real is gone by now, so
    // the refusal below comes from the number being interned and not from a second holder in this
    // test.
    XoAutoRef<XoValueHeader> held(unique);
    EXPECT_FALSE(XoNumberSetRealIfUnshared(static_cast<XoNumberRef>(unique), 1));
    EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(unique)), 123456.5);
}

TEST(NumberTest, FetchRoundsHalfAwayFromZeroAndClamps) {
    // The lowest integer is spelled -2147483647 - 1 because 2147483648 does not fit an int before
    // the minus sign is applied. For -2.5 the signed fetch rounds away from zero to -3, while the
    // unsigned fetch clamps to 0.
    const FetchCase cases[] = {
        {2.5, 3, 3},
        {-2.5, -3, 0},
        {2.4999, 2, 2},
        {-0.4, 0, 0},
        {0.49999999999999994, 0, 0}, // adding 0.5 would round this up to 1
        {1e10, 2147483647, 4294967295u},
        {-1e10, -2147483647 - 1, 0},
        {kInfinity, 2147483647, 4294967295u},
        {kNaN, 0, 0},
    };
    for (const FetchCase& c : cases) {
        SCOPED_TRACE(c.real);
        XoAutoRef<XoNumber> number = Real(c.real);
        EXPECT_EQ(XoNumberFetchAsInteger(number.get()), c.as_integer);
        EXPECT_EQ(XoNumberFetchAsUnsignedInteger(number.get()), c.as_unsigned);
    }
    // The integer form clamps as well: -1 gives 0 and does not wrap round to 4294967295.
    EXPECT_EQ(XoNumberFetchAsUnsignedInteger(Integer(-1).get()), 0u);
    EXPECT_EQ(XoNumberFetchAsUnsignedInteger(Integer(7).get()), 7u);
}

TEST(NumberTest, StrictIndexFetchRefusesFractionsSilently) {
    int32_t index = 0;
    EXPECT_TRUE(XoNumberStrictFetchAsIndex(Real(3.0).get(), index));
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(XoNumberStrictFetchAsIndex(Integer(-9).get(), index));
    EXPECT_EQ(index, -9);
    // A marker value: the refused fetches below must leave the output untouched, which the check
    // for 77 after the loop proves.
    index = 77;
    // Each value is refused for its own reason: 3.5 has a fraction, not-a-number has no integer,
    // 1e10 is whole but beyond 32 bits, and minus infinity is beyond any range.
    for (double value : {3.5, kNaN, 1e10, -kInfinity})
        EXPECT_FALSE(XoNumberStrictFetchAsIndex(Real(value).get(), index)) << value;
    EXPECT_EQ(index, 77);
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(NumberTest, CompareOrdersWithoutOverflow) {
    // Comparing by subtraction would fail here: 2147483647 minus -2147483648 is 4294967295, which
    // wraps to -1 in 32 bits and reverses the order.
    EXPECT_GT(XoNumberCompareTo(Integer(2147483647).get(), Integer(-2147483647 - 1).get()), 0);
    EXPECT_LT(XoNumberCompareTo(Integer(-2147483647 - 1).get(), Integer(2147483647).get()), 0);
    EXPECT_EQ(XoNumberCompareTo(Integer(5).get(), Integer(5).get()), 0);
    EXPECT_LT(XoNumberCompareTo(Integer(2).get(), Real(2.5).get()), 0);
    // Mixed forms must be compared as reals. Rounding -0.5 to an integer first would give -1 and
    // make the two equal.
    EXPECT_GT(XoNumberCompareTo(Real(-0.5).get(), Integer(-1).get()), 0);
}

TEST(NumberTest, IntegerAndEqualRealAreEqualAndHashAlike) {
    for (int32_t value : {0, 3, -3, 2147483647, -2147483647 - 1}) {
        XoAutoRef<XoNumber> integer = Integer(value), real = Real(value);
        EXPECT_TRUE(XoValueIsEqualTo(integer.get(), real.get())) << value;
        EXPECT_EQ(XoValueHash(integer.get()), XoValueHash(real.get())) << value;
    }
    // Negative zero compares equal to zero but has a different sign bit, so hashing the raw bits
    // of the double would tell them apart.
    EXPECT_EQ(XoValueHash(Real(-0.0).get()), XoValueHash(kXoZero));
    EXPECT_FALSE(XoValueIsEqualTo(Integer(3).get(), Real(3.5).get()));

    // Uniquing shares one record between them.
    XoAutoRef<XoValueHeader> first, second;
    ASSERT_TRUE(XoValueInter(Integer(3).get(), first.out()));
    ASSERT_TRUE(XoValueInter(Real(3.0).get(), second.out()));
    // Pointers are compared, not values: whichever form is interned first, the equal number of the
    // other form must come back as that same record.
    EXPECT_EQ(first.get(), second.get());
}

// Not-a-number equals only not-a-number (whatever its sign or payload), orders after every
// other number, and every not-a-number hashes alike.
TEST(NumberTest, NotANumberIsEqualOnlyToItsKind) {
    // The second not-a-number differs in both payload and sign, so a comparison or hash that
    // looked at the raw bits would separate the two.
    XoAutoRef<XoNumber> nan = Real(kNaN), other_nan = Real(-std::nan("7"));
    EXPECT_EQ(XoNumberCompareTo(nan.get(), other_nan.get()), 0);
    EXPECT_TRUE(XoValueIsEqualTo(nan.get(), other_nan.get()));
    EXPECT_EQ(XoValueHash(nan.get()), XoValueHash(other_nan.get()));
    for (double value : {0.0, 1.0, -1e300, kInfinity, -kInfinity}) {
        XoAutoRef<XoNumber> number = Real(value);
        // Not-a-number orders even after positive infinity. The ordinary floating-point operators
        // answer false for any ordering with it, so the order needs explicit handling.
        EXPECT_GT(XoNumberCompareTo(nan.get(), number.get()), 0) << value;
        EXPECT_LT(XoNumberCompareTo(number.get(), nan.get()), 0) << value;
        EXPECT_FALSE(XoValueIsEqualTo(nan.get(), number.get())) << value;
    }
    EXPECT_GT(XoNumberCompareTo(nan.get(), Integer(7).get()), 0);

    // The uniquing table keeps not-a-number and ordinary numbers apart.
    XoAutoRef<XoValueHeader> unique_nan, unique_seven, unique_other_nan;
    ASSERT_TRUE(XoValueInter(nan.get(), unique_nan.out()));
    ASSERT_TRUE(XoValueInter(Integer(7).get(), unique_seven.out()));
    ASSERT_TRUE(XoValueInter(other_nan.get(), unique_other_nan.out()));
    EXPECT_NE(unique_nan.get(), unique_seven.get());
    // The two have different bits, yet the table must find the first record when the second is
    // interned, which needs both the equal hash and the equality checked above.
    EXPECT_EQ(unique_nan.get(), unique_other_nan.get());
}

TEST(NumberTest, DescriptionUsesIntegerOrSixDecimals) {
    struct Case {
        XoAutoRef<XoNumber> number;
        const char* text;
    };
    // The real 3.0 keeps its decimals, so its description differs from that of the integer 3
    // although the two numbers are equal.
    Case cases[] = {{Integer(-42), "-42"}, {Real(2.5), "2.500000"}, {Real(3.0), "3.000000"}};
    for (Case& c : cases) {
        XoAutoRef<XoString> description;
        ASSERT_TRUE(XoValueCopyDescription(c.number.get(), description.out()));
        EXPECT_TRUE(XoStringIsEqualToCString(description.get(), c.text, kXoStringOptionsExact)) << c.text;
    }
}

#ifdef TARVISH_FAULT_INJECTION

// A long text needs a buffer: when it cannot be had the parse fails as out of memory,
// which is a real error, unlike malformed text.
TEST(NumberFaultTest, ParseOfLongTextFailsCleanly) {
    std::string padded(300, ' ');
    padded += "12.5";
    XoAutoRef<XoString> text = Text(padded.c_str());
    // Each round moves the point of failure one allocation further, until the parse gets all it
    // needs and the loop ends. The limit of 100 stops a parse that never succeeds from looping for
    // ever.
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 100);
        XoAutoRef<XoNumber> number;
        XoMemoryFailAfter(n);
        bool parsed = XoNumberParse(text.get(), number.out());
        // Fault injection is switched off before anything is checked, so that only allocations
        // made by the parse can be hit.
        XoMemoryFailAfter(-1);
        if (parsed) {
            EXPECT_FALSE(XoErrorIsPending());
            EXPECT_EQ(XoNumberFetchAsReal(number.get()), 12.5);
            break;
        }
        // A failed parse leaves the output reference empty, so callers have nothing to release.
        EXPECT_EQ(number.get(), nullptr);
        ASSERT_TRUE(XoErrorIsPending());
        EXPECT_EQ(XoErrorGetType(XoErrorPeek()), kXoOutOfMemoryErrorTypeInfo);
        // Clears the error so that the next round, which may succeed, does not find this one still
        // pending.
        XoErrorReset();
    }
}

#endif

} // namespace
