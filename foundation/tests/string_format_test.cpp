// The foundation's printf: C conversions taken with their real argument types, and %@.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace {

// Formats values through the string formatter and compares the native text, mostly from tables of
// small cases. Successful results are new immutable strings, native unless an inserted text needs
// UTF-16. Failures come in two kinds: a format that is not understood returns false with no error
// pending, while appending to an immutable string returns false with one.
std::string Formatted(XoStringRef string) {
    return NativeOf(string);
}

TEST(StringFormat, ConversionsTakeTheirRealArgumentTypes) {
    struct Case {
        std::string expected;
        // A plain function pointer, so the lambdas cannot capture; each row carries its own
        // arguments, with their real types, inside the call.
        bool (*format)(XoStringRef& r_string);
    };
    // The length prefix decides how an argument is read: 255 under %hhd is cut to a signed char
    // and prints -1. Unsigned 15 in octal is 17.
    const Case cases[] = {
        {"3 items", [](XoStringRef& r) { return XoStringFormat(r, "%d items", 3); }},
        {"100%", [](XoStringRef& r) { return XoStringFormat(r, "100%%"); }},
        {"9223372036854775807 tail",
         [](XoStringRef& r) { return XoStringFormat(r, "%lld %@", LLONG_MAX, XoSTR("tail")); }},
        {"-5|4294967295|ff|FF|17",
         [](XoStringRef& r) { return XoStringFormat(r, "%ld|%u|%x|%X|%o", -5L, UINT_MAX, 255u, 255u, 15u); }},
        {"12345678901|7|-1",
         [](XoStringRef& r) { return XoStringFormat(r, "%I64d|%I32d|%hhd", 12345678901LL, 7, 255); }},
        {"42|-3|18446744073709551615",
         [](XoStringRef& r) {
             return XoStringFormat(r, "%zu|%td|%ju", size_t(42), ptrdiff_t(-3), UINTMAX_MAX);
         }},
        {"  3.14|2.5e+00|0.125",
         [](XoStringRef& r) { return XoStringFormat(r, "%6.2f|%.1e|%Lg", 3.14159, 2.5, 0.125L); }},
        {"[   ab][ab   ][abc]",
         [](XoStringRef& r) {
             // Each star takes an int ahead of its string: width 5 pads on the left, the minus
             // sign moves the padding to the right, and precision 3 cuts "abcdef" to "abc".
             return XoStringFormat(r, "[%*s][%-*s][%.*s]", 5, "ab", 5, "ab", 3, "abcdef");
         }},
        {"x=A", [](XoStringRef& r) { return XoStringFormat(r, "%c=%c", 'x', 'A'); }},
        {"(null)", [](XoStringRef& r) { return XoStringFormat(r, "%@", static_cast<XoValueRef>(nullptr)); }},
        {"el",
         [](XoStringRef& r) {
             // A star before @ takes a pointer to a range of the value's text: two units from
             // position 1 of "hello" are "el".
             XoRange range = XoRangeMake(1, 2);
             return XoStringFormat(r, "%*@", &range, XoSTR("hello"));
         }},
        {"lo",
         [](XoStringRef& r) {
             XoRange range = XoRangeMake(3, kXoRangeToEnd);
             // The longer spelling, with two stars, still takes a single range pointer and not two
             // arguments.
             return XoStringFormat(r, "%-*.*@", &range, XoSTR("hello"));
         }},
        {"", [](XoStringRef& r) { return XoStringFormat(r, ""); }},
    };
    for (const Case& c : cases) {
        XoStringHolder result;
        ASSERT_TRUE(c.format(result.out())) << c.expected;
        EXPECT_EQ(Formatted(result.get()), c.expected);
        // All the texts in this table have a native form, so none of the results may be widened.
        EXPECT_TRUE(XoStringIsNative(result.get()));
        EXPECT_FALSE(XoStringIsMutable(result.get()));
    }
}

TEST(StringFormat, ValuesInsertTheirTextOrDescription) {
    XoAutoRef<XoNumber> number;
    ASSERT_TRUE(XoNumberCreateWithInteger(42, number.out()));
    XoStringHolder result;
    ASSERT_TRUE(XoStringFormat(result.out(), "%s=%@", "answer", number.get()));
    EXPECT_EQ(Formatted(result.get()), "answer=42");
    // A string goes in as its bare text, without quotes, so the empty one adds nothing between the
    // bar and the bracket.
    ASSERT_TRUE(XoStringFormat(result.out(), "[%@|%@]", kXoTrue, kXoEmptyString));
    EXPECT_EQ(Formatted(result.get()), "[true|]");

    // Text without a native form widens the result.
    XoStringHolder wide = MakeUnicode(u"\u4E2D\u6587");
    ASSERT_TRUE(XoStringFormat(result.out(), "<%@>", wide.get()));
    EXPECT_FALSE(XoStringIsNative(result.get()));
    EXPECT_EQ(UnitsOf(result.get()), u"<\u4E2D\u6587>");
}

// The result is 801 characters: 299 spaces, the 7, the bar and 500 letters. Both a wide field and
// a long argument must come through whole.
TEST(StringFormat, LongOutputIsNotCut) {
    XoStringHolder result;
    ASSERT_TRUE(XoStringFormat(result.out(), "%300d|%s", 7, std::string(500, 'z').c_str()));
    std::string expected = std::string(299, ' ') + "7|" + std::string(500, 'z');
    EXPECT_EQ(Formatted(result.get()), expected);
}

TEST(StringFormat, UnknownConversionsFailWithNothingPending) {
    // Two of these end before a conversion letter, and the last one fails only after a valid %d,
    // so text already formatted must be dropped.
    for (const char* format : {"%n", "%C", "%S", "abc %", "%5", "%llq", "ok %d then %y"}) {
        XoStringRef result = nullptr;
        int count = 0;
        EXPECT_FALSE(XoStringFormat(result, format, 1, &count)) << format;
        EXPECT_EQ(result, nullptr);
        // A caller can tell this failure by the false return alone; there is no error to catch.
        EXPECT_FALSE(XoErrorIsPending()) << format;
    }
}

TEST(StringFormat, AppendFormatAddsToAMutableString) {
    XoStringHolder text = MakeMutable("n=");
    ASSERT_TRUE(XoStringAppendFormat(text.get(), "%d, %@", 5, XoSTR("five")));
    EXPECT_EQ(Formatted(text.get()), "n=5, five");
    XoStringHolder fixed = MakeNative("fixed");
    // Here the format is valid and the target is at fault, which does leave an error pending.
    EXPECT_FALSE(XoStringAppendFormat(fixed.get(), "%d", 1));
    EXPECT_TRUE(XoErrorIsPending());
    // Clears the expected error so that it does not reach a later test.
    XoErrorReset();
}

} // namespace
