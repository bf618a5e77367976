// Arithmetic on doubles and arrays: results and rounding of each operation, the errors of
// results that are not finite, and the element-by-element array forms.
#include "exec/arithmetic.h"

#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/operator_ids.h"
#include "script/tests/script_test_support.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Adds nothing to the shared fixture; it only gives the tests on plain doubles their own group
// name.
class ArithmeticTest : public ScriptErrorsFixture {};

using NumberForm = bool (*)(XoExecContext&, double, double, double&);

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The rows pin the rounding rules. div cuts towards zero, so -7 div 2 is -3 and not -4. mod takes
// the sign of the left operand. wrap is like mod except that a nonzero multiple gives the size of
// the divisor instead of 0: 3 wrap 3 is 3 and -3 wrap 3 is -3, while 0 stays 0. The sign of wrap's
// divisor has no effect: 5 wrap -3 is 2.
TEST_F(ArithmeticTest, NumberForms) {
    struct Case {
        const char* name;
        NumberForm form;
        double left;
        double right;
        double result;
    };
    // Results are compared exactly, so the first row expects the double sum 0.1 + 0.2 and not the
    // literal 0.3, which is a different double.
    const Case cases[] = {
        {"add", XoMathAdd, 0.1, 0.2, 0.1 + 0.2},
        {"subtract", XoMathSubtract, 1, 3, -2},
        {"multiply", XoMathMultiply, -1.5, 4, -6},
        {"divide", XoMathDivide, 7, 2, 3.5},
        {"div", XoMathDiv, 7, 2, 3},
        {"div", XoMathDiv, -7, 2, -3},
        {"div", XoMathDiv, 7, -2, -3},
        {"div", XoMathDiv, -7, -2, 3},
        {"mod", XoMathMod, -7, 2, -1},
        {"mod", XoMathMod, 7, -2, 1},
        {"mod", XoMathMod, 5.5, 2, 1.5},
        {"wrap", XoMathWrap, 5, 3, 2},
        {"wrap", XoMathWrap, 3, 3, 3},
        {"wrap", XoMathWrap, 0, 3, 0},
        {"wrap", XoMathWrap, -1, 3, -1},
        {"wrap", XoMathWrap, -3, 3, -3},
        {"wrap", XoMathWrap, 5, -3, 2},
        {"power", XoMathPower, 2, 10, 1024},
        {"power", XoMathPower, 4, 0.5, 2},
        {"power", XoMathPower, 0, 0, 1},
        // An operand that is already not finite passes its result through without an error.
        {"add", XoMathAdd, kInfinity, 1, kInfinity},
        {"divide", XoMathDivide, kInfinity, 0, kInfinity},
        {"multiply", XoMathMultiply, kInfinity, 0, kNaN},
    };
    for (const Case& c : cases) {
        XoExecContext context;
        // No row expects this value, so a form that returns true without writing its result is
        // caught.
        double result = -12345;
        EXPECT_TRUE(c.form(context, c.left, c.right, result)) << c.name;
        // NaN is unequal even to itself, so an equality check would fail on a correct result.
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(result)) << c.name;
        else
            EXPECT_EQ(result, c.result) << c.name << " " << c.left << " " << c.right;
        EXPECT_EQ(context.status, kXoExecStatusNormal);
    }
    // One check after the loop covers all the rows, because nothing clears the error list between
    // them.
    EXPECT_EQ(ExecErrors(), "");
}

// The first number of the error text tells the causes apart: 153 for a zero divisor, 0 divided by
// 0 and 0 to a negative power included, 152 for a finite calculation that overflows, and 7 for a
// negative base with a fractional power.
TEST_F(ArithmeticTest, ResultsThatAreNotFiniteRaiseErrors) {
    struct Case {
        const char* name;
        NumberForm form;
        double left;
        double right;
        const char* error;
    };
    // The overflow rows rely on the largest double being about 1.8e308: 1e308 times 10 and -1e308
    // minus 1e308 both pass it.
    const Case cases[] = {
        {"divide", XoMathDivide, 1, 0, "153,0,0"},
        {"divide", XoMathDivide, 0, 0, "153,0,0"},
        {"div", XoMathDiv, 1, 0, "153,0,0"},
        {"mod", XoMathMod, 1, 0, "153,0,0"},
        {"wrap", XoMathWrap, 1, 0, "153,0,0"},
        {"power", XoMathPower, 0, -1, "153,0,0"},
        {"power", XoMathPower, 10, 400, "152,0,0"},
        {"power", XoMathPower, -8, 1.0 / 3, "7,0,0"},
        {"multiply", XoMathMultiply, 1e308, 10, "152,0,0"},
        {"subtract", XoMathSubtract, -1e308, 1e308, "152,0,0"},
    };
    for (const Case& c : cases) {
        // Errors pile up across rows, so the list is emptied first to let each row be compared
        // with its own error alone.
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        double result = -12345;
        EXPECT_FALSE(c.form(context, c.left, c.right, result)) << c.name;
        // A failing form must leave the caller's result as it was.
        EXPECT_EQ(result, -12345) << c.name;
        EXPECT_EQ(context.status, kXoExecStatusError) << c.name;
        EXPECT_EQ(ExecErrors(), c.error) << c.name << " " << c.left << " " << c.right;
    }
}

// Arrays of numbers by key, and their text "key=value ..." sorted by key.
class ArrayArithmeticTest : public ScriptErrorsFixture {
  protected:
    // Elements are stored as strings, not numbers, so the operations under test also have to
    // convert them.
    XoArrayRef Array(std::initializer_list<std::pair<const char*, const char*>> pairs) {
        XoArrayRef array = nullptr;
        EXPECT_TRUE(XoArrayCreateMutable(array));
        for (const auto& [key, text] : pairs) {
            XoAutoRef<XoName> name;
            EXPECT_TRUE(
                XoNameCreateWithNativeChars(key, uint32_t(std::char_traits<char>::length(key)), name.out()));
            // The flag stores keys by exact case; without it "a" and "A" could not be two entries
            // of one array.
            EXPECT_TRUE(XoArrayStoreValue(array, true, name.get(), MakeNativeString(text).get()));
        }
        // m_kept holds the reference, so tests can use the returned array inline and never release
        // it.
        m_kept.emplace_back(array);
        return array;
    }

    std::string Text(XoArrayRef array) {
        std::vector<std::string> entries;
        uintptr_t position = 0;
        XoNameRef key;
        XoValueRef element;
        while (XoArrayIterate(array, position, key, element)) {
            XoAutoRef<XoString> text;
            // Numbers are turned into text by the same context, so its number formatting decides
            // what the expected strings look like.
            EXPECT_TRUE(context.convertToString(element, text.out()));
            entries.push_back(Utf8(XoNameGetString(key)) + "=" + Utf8(text.get()));
        }
        // Sorting makes the text independent of the order of iteration. The order is by byte,
        // which puts "A=3" before "a=2".
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (const std::string& entry : entries)
            out += (out.empty() ? "" : " ") + entry;
        return out;
    }

    // Success and failure both come back as one string, so a test can compare either in one line.
    // A failure without any error line gives "failed " with its trailing space.
    std::string WithNumber(XoArrayRef array, uint32_t operator_id, double number) {
        XoArrayRef result = nullptr;
        if (!XoMathArrayOpNumber(context, array, operator_id, number, result))
            return "failed " + ExecErrors();
        // Releases the result on return, after Text has read it.
        XoAutoRef<XoArray> owned(result);
        return Text(result);
    }

    std::string WithArray(XoArrayRef left, uint32_t operator_id, XoArrayRef right) {
        XoArrayRef result = nullptr;
        // The 8 is the error the operation raises on the caller's behalf, seen as "8,0,0" in the
        // expected texts.
        if (!XoMathArrayOpArray(context, left, operator_id, right, 8, result))
            return "failed " + ExecErrors();
        XoAutoRef<XoArray> owned(result);
        return Text(result);
    }

    // Shared by all the calls of one test, so an error status stays set until the test resets it.
    XoExecContext context;

  private:
    std::vector<XoAutoRef<XoArray>> m_kept;
};

// With 2 as the number, div, mod and wrap can be compared: the element 2 gives 1, 0 and 2.
TEST_F(ArrayArithmeticTest, EveryElementMeetsTheNumber) {
    XoArrayRef ab = Array({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdTimes, 2), "a=2 b=4");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdPlus, 0.5), "a=1.5 b=2.5");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdMinus, 1), "a=0 b=1");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdOver, 4), "a=0.25 b=0.5");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdDiv, 2), "a=0 b=1");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdMod, 2), "a=1 b=0");
    EXPECT_EQ(WithNumber(ab, kXoOperatorIdWrap, 2), "a=1 b=2");
    // Keys that differ only in case stay apart.
    EXPECT_EQ(WithNumber(Array({{"a", "1"}, {"A", "2"}}), kXoOperatorIdPlus, 1), "A=3 a=2");
    // An empty element is 0.
    EXPECT_EQ(WithNumber(Array({{"a", ""}}), kXoOperatorIdPlus, 1), "a=1");
    // No elements means no work: the result is an empty array and not a failure.
    EXPECT_EQ(WithNumber(kXoEmptyArray, kXoOperatorIdPlus, 1), "");
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(ArrayArithmeticTest, ANonNumericElementOrAFailingElementStopsTheOperation) {
    // A non-numeric element: the status error and no error line.
    EXPECT_EQ(WithNumber(Array({{"a", "1"}, {"b", "x"}}), kXoOperatorIdPlus, 1), "failed ");
    EXPECT_EQ(context.status, kXoExecStatusError);
    // Puts the shared context back to normal before the second failure is provoked.
    context.status = kXoExecStatusNormal;
    // An element operation that fails leaves its own error.
    EXPECT_EQ(WithNumber(Array({{"a", "1"}}), kXoOperatorIdOver, 0), "failed 153,0,0");
}

// The left array decides the keys. A left key missing on the right keeps its value, so b stays 2
// in the first case, while a right key missing on the left is an error. An empty left array is the
// exception: it gives an empty result without an error.
TEST_F(ArrayArithmeticTest, ArraysMeetKeyByKey) {
    XoArrayRef ab = Array({{"a", "1"}, {"b", "2"}});
    EXPECT_EQ(WithArray(ab, kXoOperatorIdPlus, Array({{"a", "10"}})), "a=11 b=2");
    // Keys are matched without regard to case by default, and the result keeps the left spelling:
    // b is 2 times 3 and a is 1 times 2.
    EXPECT_EQ(WithArray(ab, kXoOperatorIdTimes, Array({{"B", "3"}, {"A", "2"}})), "a=2 b=6");
    EXPECT_EQ(WithArray(ab, kXoOperatorIdPlus, kXoEmptyArray), "a=1 b=2");
    EXPECT_EQ(WithArray(kXoEmptyArray, kXoOperatorIdPlus, ab), "");
    EXPECT_EQ(ExecErrors(), "");
    // A key of the right array missing on the left raises the caller's error.
    EXPECT_EQ(WithArray(Array({{"a", "1"}}), kXoOperatorIdPlus, Array({{"a", "1"}, {"c", "5"}})),
              "failed 8,0,0");
    ASSERT_TRUE(Xoexecerrors.clear());
    // Here a non-numeric element does raise an error line, the caller's, whereas the form with a
    // number only sets the status.
    EXPECT_EQ(WithArray(Array({{"a", "x"}}), kXoOperatorIdPlus, Array({{"a", "1"}})), "failed 8,0,0");
    ASSERT_TRUE(Xoexecerrors.clear());
    // A failing element operation raises its own error and then the caller's.
    EXPECT_EQ(WithArray(Array({{"a", "1"}}), kXoOperatorIdOver, Array({{"a", "0"}})),
              "failed 153,0,0\n8,0,0");
}

// The counterpart of the "B" and "A" case above: with case counting, "A" finds no "a" on the left
// and becomes a missing key.
TEST_F(ArrayArithmeticTest, CaseSensitiveKeysMustMatchExactly) {
    context.setCaseSensitive(true);
    EXPECT_EQ(WithArray(Array({{"a", "1"}}), kXoOperatorIdPlus, Array({{"A", "1"}})), "failed 8,0,0");
}

#ifdef TARVISH_FAULT_INJECTION
// Moves the failing allocation one step later on each pass until both operations get through, so
// each allocation they make is failed once. The right array lacks a, which also covers the path of
// an unmatched key.
TEST_F(ArrayArithmeticTest, FailingAllocationsFailCleanly) {
    XoArrayRef ab = Array({{"a", "1"}, {"b", "2"}, {"c", "3"}});
    XoArrayRef bc = Array({{"b", "1"}, {"c", "1"}});
    for (long n = 0; n < 200; n++) {
        // The context outlives the passes, so the error status of the last one has to be cleared.
        context.status = kXoExecStatusNormal;
        XoArrayRef by_number = nullptr, by_array = nullptr;
        XoMemoryFailAfter(n);
        bool number_done = XoMathArrayOpNumber(context, ab, kXoOperatorIdPlus, 1, by_number);
        // Runs only if the first operation got through, so with growing n the failure moves from
        // the first operation into the second.
        bool array_done =
            number_done && XoMathArrayOpArray(context, ab, kXoOperatorIdMinus, bc, 311, by_array);
        // Injection is switched off before the checks, whose own allocations must not fail.
        XoMemoryFailAfter(-1);
        XoErrorReset();
        // Only results of operations that succeeded are owned and released. If just the second
        // fails, the first result is still released when the pass ends.
        XoAutoRef<XoArray> owned_number(number_done ? by_number : nullptr);
        XoAutoRef<XoArray> owned_array(array_done ? by_array : nullptr);
        // False if either operation failed, and both must then have left the error status.
        if (!array_done) {
            EXPECT_EQ(context.status, kXoExecStatusError);
            continue;
        }
        EXPECT_EQ(Text(by_number), "a=2 b=3 c=4");
        // a has no partner and stays 1, b is 2 - 1 and c is 3 - 1.
        EXPECT_EQ(Text(by_array), "a=1 b=1 c=2");
        return;
    }
    // Reached only if all 200 passes failed, since the first full success returns.
    ADD_FAILURE() << "never succeeded";
}
#endif

} // namespace

namespace {

// mod takes integers in integer arithmetic: the results, and the sign of a zero result, must be
// those of fmod for every kind of operand.
TEST_F(ArithmeticTest, ModMatchesFmodBitForBit) {
    // Chosen to reach both sides of any integer shortcut: zeros of both signs, fractions, integers
    // up to and at 2 to the power 53, where doubles stop holding every integer, and values too
    // large for a 64-bit integer.
    const double operands[] = {0.0,
                               -0.0,
                               1,
                               -1,
                               2,
                               -2,
                               7,
                               -7,
                               11,
                               4096,
                               3.5,
                               -2.25,
                               1e15,
                               -1e15,
                               9007199254740991.0,
                               -9007199254740991.0,
                               9007199254740992.0,
                               1e300,
                               -1e300,
                               std::numeric_limits<double>::infinity()};
    for (double left : operands)
        for (double right : operands) {
            // fmod gives NaN for these operands, which can't be compared for equality. An infinite
            // right operand stays in: fmod then returns the left one unchanged.
            if (right == 0 || std::isinf(left)) continue;
            XoExecContext context;
            double result = 0;
            ASSERT_TRUE(XoMathMod(context, left, right, result)) << left << " mod " << right;
            double expected = std::fmod(left, right);
            EXPECT_EQ(result, expected) << left << " mod " << right;
            // 0.0 and -0.0 compare equal, so the sign needs its own check: fmod(-7, 7) is -0.0.
            EXPECT_EQ(std::signbit(result), std::signbit(expected)) << left << " mod " << right;
        }
}

} // namespace
