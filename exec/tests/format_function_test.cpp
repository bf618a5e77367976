// The format function: conversions with flags, widths and precisions, string padding counted in
// characters, backslash escapes, and error 218 for bad letters and missing or bad arguments.
#include "exec/library_strings.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

using namespace std::literals;

// Runs the format evaluator over tables of format strings and compares either the resulting text
// or the recorded error list. The tables hold bare value pointers, so Number and Text also put
// each value they make into a list that the fixture releases after the test. Format turns one
// evaluation into a comparable string and reports failure as a marker text, while the details of
// an error are read separately through ExecErrors.
class StringFormatTest : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        for (XoValueRef value : values)
            XoValueRelease(value);
        // The values are released first, while the base fixture has not yet been torn down.
        ScriptErrorsFixture::TearDown();
    }

    XoValueRef Number(double value) {
        XoNumberRef number = nullptr;
        // ASSERT_TRUE would not compile here, because it returns without a value; after a failure
        // the test is marked failed and goes on.
        EXPECT_TRUE(XoNumberCreateWithReal(value, number));
        values.push_back(number);
        return number;
    }

    XoValueRef Text(std::u16string_view text) {
        // take() hands the reference over to the raw pointer, and the list on the next line then
        // owns it.
        XoValueRef string = MakeString(text).take();
        values.push_back(string);
        return string;
    }

    // The formatted text as UTF-16, or "<failed>".
    std::u16string Format(std::u16string_view format, std::vector<XoValueRef> arguments) {
        XoAutoRef<XoString> result;
        // The context is shared by all calls in a test, so the status a failing case leaves behind
        // must not carry over into the next one.
        context.status = kXoExecStatusNormal;
        // The temporary format string lives until this call ends, so its borrowed pointer stays
        // valid throughout.
        XoStringsEvalFormat(context, MakeString(format).get(), arguments.data(), uint32_t(arguments.size()),
                            result.out());
        if (context.hasError()) return u"<failed>";
        std::u16string units;
        // Copying by length keeps zero units, which the escape tests expect in their results.
        for (uint32_t i = 0; i < XoStringGetLength(result.get()); i++)
            units += XoStringGetCharAtIndex(result.get(), i);
        return units;
    }

    std::vector<XoValueRef> values;
    XoExecContext context;
};

TEST_F(StringFormatTest, Conversions) {
    struct Case {
        std::u16string_view format;
        // Arguments are taken from left to right, and a "*" takes one before its value: "[%*d]"
        // with 5 and 42 pads 42 to width 5.
        std::vector<XoValueRef> arguments;
        // Integers wrap to the conversion's size: 65537 under "%hd" is 65537 - 65536 = 1, and -1
        // under "%u" is 4294967295.
        std::u16string_view expected;
    } cases[] = {
        {u"plain \u4E2D text", {}, u"plain \u4E2D text"},
        {u"100%%", {}, u"100%"},
        {u"[%d]", {Number(42)}, u"[42]"},
        {u"[%i]", {Text(u"-7")}, u"[-7]"},
        {u"[%05d|%-4d|%+d|% d]", {Number(42), Number(7), Number(3), Number(3)}, u"[00042|7   |+3| 3]"},
        {u"[%*d]", {Number(5), Number(42)}, u"[   42]"},
        {u"[%.*d]", {Number(4), Number(42)}, u"[0042]"},
        {u"[%x|%X|%#o|%u]", {Number(255), Number(255), Number(8), Number(-1)}, u"[ff|FF|010|4294967295]"},
        {u"[%hd|%hx]", {Number(65537), Number(-1)}, u"[1|ffff]"},
        {u"[%ld]", {Number(9)}, u"[9]"},
        {u"[%c]", {Number(65)}, u"[A]"},
        {u"[%.2f|%e|%G]", {Number(3.14159), Number(1500), Number(0.00001)}, u"[3.14|1.500000e+03|1E-05]"},
        {u"[%8.3f]", {Number(2.5)}, u"[   2.500]"},
        {u"[%s]", {Text(u"\u4E2Dx")}, u"[\u4E2Dx]"},
        {u"[%s]", {Number(12)}, u"[12]"},
        {u"[%5s]", {Text(u"ab")}, u"[   ab]"},
        {u"[%-5s]", {Text(u"ab")}, u"[ab   ]"},
        {u"[%0-5s]", {Text(u"ab")}, u"[ab   ]"}, // "0" not last: the "-" rule
        {u"[%-05s]", {Text(u"ab")}, u"[ab]"},    // "0" last with "-": no padding
        {u"[%05s]", {Text(u"ab")}, u"[   ab]"},
        {u"[%3s]", {Text(u"e\u0301e\u0301")}, u"[ e\u0301e\u0301]"}, // padding counts characters
        {u"[%2s]", {Text(u"abc")}, u"[abc]"},
        {u"[%.1s]", {Text(u"abc")}, u"[abc]"},
        {u"[%*s]", {Number(4), Text(u"ab")}, u"[  ab]"},
        {u"%s and %s", {Text(u"a"), Text(u"b")}, u"a and b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.format).get()));
        EXPECT_EQ(Format(c.format, c.arguments), c.expected) << ExecErrors();
    }
}

TEST_F(StringFormatTest, BackslashEscapes) {
    struct Case {
        std::u16string_view format;
        // The sv suffix on the literals keeps embedded zeros; a plain literal would end at the
        // first one, making "\0g!" empty. Digits add up in base 8 even for 8 and 9, so "\80" is 8
        // * 8 + 0 = 64, or U+0040.
        std::u16string_view expected;
    } cases[] = {
        {u"a\\nb\\tc"sv, u"a\nb\tc"sv},
        {u"\\a\\b\\f\\r\\v"sv, u"\a\b\f\r\v"sv},
        {u"\\\"\\'\\?\\\\"sv, u"\"'?\\"sv},
        {u"\\x41B"sv, u"AB"sv},
        {u"\\x4"sv, u"\u0004"sv},
        {u"\\x4g!"sv, u"\u0004!"sv}, // the two characters after "x" are taken
        {u"\\xg!"sv, u"\0g!"sv},     // no hexadecimal digit: code 0, and the "x" is skipped
        {u"\\101\\60"sv, u"A0"sv},   // up to three digits in base 8
        {u"\\1012"sv, u"A2"sv},
        {u"\\9"sv, u"\u0009"sv}, // 8 and 9 count as digits
        {u"\\80"sv, u"\u0040"sv},
        {u"\\q!"sv, u"\0!"sv},     // not an escape: code 0
        {u"\\x80"sv, u"\u20AC"sv}, // bytes are native characters
        {u"end\\"sv, u"end\0"sv},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.format).get()));
        EXPECT_EQ(Format(c.format, {}), c.expected);
    }
}

TEST_F(StringFormatTest, BadConversionsRaiseError218) {
    struct Case {
        std::u16string_view format;
        std::vector<XoValueRef> arguments;
        // The whole expected error list. A fourth field appears only when an argument does not
        // convert, and holds its text; a missing argument or bad letter leaves three.
        const char* exec_errors;
    } cases[] = {
        {u"%d", {}, "218,0,0"},
        {u"%s %s", {Text(u"a")}, "218,0,0"},
        {u"%*d", {Number(3)}, "218,0,0"},
        {u"%d", {Text(u"abc")}, "218,0,0,abc"},
        {u"%f", {Text(u"1x")}, "218,0,0,1x"},
        {u"%*d", {Text(u"wide"), Number(1)}, "218,0,0,wide"},
        {u"%q", {Number(1)}, "218,0,0"},
        {u"%", {}, "218,0,0"},
        {u"%5", {Number(1)}, "218,0,0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.format).get()));
        // Emptying the list first means the comparison below sees this case's error alone.
        ASSERT_TRUE(Xoexecerrors.clear());
        EXPECT_EQ(Format(c.format, c.arguments), u"<failed>");
        EXPECT_EQ(ExecErrors(), c.exec_errors);
    }
}

} // namespace
