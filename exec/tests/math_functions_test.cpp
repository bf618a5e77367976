// The numeric functions: results, rounding at a precision, the errors of results that are not
// finite, random integers from a seeded sequence and integers in another base.
#include "exec/library_math.h"
#include "exec/random_generator.h"

#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// Holds no context of its own: the tests create theirs, mostly one for each case, so the status of
// a failed call does not reach the next.
class MathFunctionsTest : public ScriptErrorsFixture {};

using OneNumber = void (*)(XoExecContext&, double, double&);
using TwoNumbers = void (*)(XoExecContext&, double, double, double&);

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Never equal to itself, so expected results of NaN are tested with isnan. The rounding table also
// uses it to mean that no digits are given.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Placed in a result before each call. No case computes this value, so finding it afterwards
// proves that the operation wrote nothing.
constexpr double kUnwritten = -12345;

// The first code of the execution error list, or "" when it is empty.
std::string FirstCode() {
    std::string codes = ErrorCodes(Xoexecerrors);
    // Codes are separated by commas. With one code or none, find gives npos and substr returns the
    // whole text, so "7,12" gives "7", "7" stays "7" and an empty list gives "".
    return codes.substr(0, codes.find(','));
}

TEST_F(MathFunctionsTest, OneNumberResults) {
    struct Case {
        const char* name;
        OneNumber operation;
        double operand;
        double result;
    };
    // trunc goes towards zero and floor downwards: -1.7 becomes -1, while -1.2 becomes -2. For
    // ln1, adding 1 to 1e-20 first would round to exactly 1 and give 0, so the operation must not
    // form that sum. Results are compared exactly, without a tolerance.
    const Case cases[] = {
        {"abs", XoMathEvalAbs, -3, 3},
        {"abs", XoMathEvalAbs, 2.5, 2.5},
        {"trunc", XoMathEvalTrunc, -1.7, -1},
        {"trunc", XoMathEvalTrunc, 1.7, 1},
        {"floor", XoMathEvalFloor, -1.2, -2},
        {"ceiling", XoMathEvalCeiling, -1.2, -1},
        {"ceiling", XoMathEvalCeiling, 1.2, 2},
        {"sqrt", XoMathEvalSqrt, 16, 4},
        {"sin", XoMathEvalSin, 0, 0},
        {"cos", XoMathEvalCos, 0, 1},
        {"tan", XoMathEvalTan, 0, 0},
        {"asin", XoMathEvalAsin, 1, std::asin(1.0)},
        {"acos", XoMathEvalAcos, 1, 0},
        {"atan", XoMathEvalAtan, 1, std::atan(1.0)},
        {"exp", XoMathEvalExp, 0, 1},
        {"exp1", XoMathEvalExp1, 1e-20, 1e-20}, // e^x - 1 keeps the tiny difference
        {"exp2", XoMathEvalExp2, 10, 1024},
        {"exp10", XoMathEvalExp10, 3, 1000},
        {"ln", XoMathEvalLn, 1, 0},
        {"ln1", XoMathEvalLn1, 1e-20, 1e-20},
        {"log2", XoMathEvalLog2, 1024, 10},
        {"log10", XoMathEvalLog10, 1000, 3},
        // Operands that are not finite give their results without an error.
        {"sqrt", XoMathEvalSqrt, kInfinity, kInfinity},
        {"ln", XoMathEvalLn, kNaN, kNaN},
        {"sin", XoMathEvalSin, kInfinity, kNaN},
        {"exp", XoMathEvalExp, -kInfinity, 0},
    };
    for (const Case& c : cases) {
        XoExecContext context;
        double result = kUnwritten;
        c.operation(context, c.operand, result);
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(result)) << c.name << " " << c.operand;
        else
            EXPECT_EQ(result, c.result) << c.name << " " << c.operand;
        // A NaN result does not count as a failure by itself: the sine of infinity must leave the
        // status normal.
        EXPECT_EQ(context.status, kXoExecStatusNormal) << c.name;
    }
    // No row clears the list, so this one check covers the whole table.
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(MathFunctionsTest, AbsClearsTheSignBit) {
    XoExecContext context;
    double result = kUnwritten;
    XoMathEvalAbs(context, -0.0, result);
    // -0.0 == 0.0 is true, so only the sign bit tells them apart. An absolute value written as
    // "negate if below zero" would miss both operands of this test, since neither -0.0 nor NaN
    // compares below zero.
    EXPECT_FALSE(std::signbit(result));
    XoMathEvalAbs(context, -kNaN, result);
    EXPECT_TRUE(std::isnan(result));
    EXPECT_FALSE(std::signbit(result));
}

TEST_F(MathFunctionsTest, DomainErrors) {
    struct Case {
        const char* name;
        OneNumber operation;
        double operand;
        const char* code;
    };
    // The code depends on why there is no finite result. Operands with no real result, such as the
    // root of -1, give 7; results too large for a double, such as e^1000, give 152; logarithms of
    // zero give 153. -0.0 counts as zero and not as negative. ln1 takes the logarithm of 1 + x, so
    // its zero case is -1 and not 0.
    const Case cases[] = {
        {"sqrt", XoMathEvalSqrt, -1, "7"},     {"asin", XoMathEvalAsin, 2, "7"},
        {"acos", XoMathEvalAcos, -2, "7"},     {"exp", XoMathEvalExp, 1000, "152"},
        {"exp2", XoMathEvalExp2, 5000, "152"}, {"exp10", XoMathEvalExp10, 400, "152"},
        {"exp1", XoMathEvalExp1, 1000, "152"}, {"ln", XoMathEvalLn, 0, "153"},
        {"ln", XoMathEvalLn, -0.0, "153"},     {"ln", XoMathEvalLn, -1, "7"},
        {"ln1", XoMathEvalLn1, -1, "153"},     {"ln1", XoMathEvalLn1, -2, "7"},
        {"log2", XoMathEvalLog2, 0, "153"},    {"log2", XoMathEvalLog2, -8, "7"},
        {"log10", XoMathEvalLog10, 0, "153"},  {"log10", XoMathEvalLog10, -10, "7"},
    };
    for (const Case& c : cases) {
        // FirstCode reads the front of the list, so a code left by the previous row would hide
        // this row's.
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        double result = kUnwritten;
        c.operation(context, c.operand, result);
        EXPECT_EQ(FirstCode(), c.code) << c.name << " " << c.operand;
        EXPECT_EQ(context.status, kXoExecStatusError) << c.name;
        EXPECT_EQ(result, kUnwritten) << c.name << ": no result on failure";
    }
}

TEST_F(MathFunctionsTest, TwoNumbers) {
    struct Case {
        const char* name;
        TwoNumbers operation;
        double first;
        double second;
        double result;
        const char* code; // "" for success
    };
    // annuity(r, n) is (1 - (1 + r)^-n) / r, and compound(r, n) is (1 + r)^n. A rate of 0 would
    // divide by zero, so the annuity is then n itself, 5 in the table. With r = -1 the base is 0:
    // an annuity over 3 periods needs 0^-3 and raises 153, but over -3 periods it is (1 - 0) / -1
    // = -1. With r = -2 the base is -1, which has no real power of one half, hence 7.
    const Case cases[] = {
        {"atan2", XoMathEvalAtan2, 1, 1, std::atan2(1.0, 1.0), ""},
        {"atan2", XoMathEvalAtan2, 0, -1, std::atan2(0.0, -1.0), ""},
        {"annuity", XoMathEvalAnnuity, 0, 5, 5, ""},
        {"annuity", XoMathEvalAnnuity, 0.1, 2, (1 - std::pow(1.1, -2)) / 0.1, ""},
        {"annuity", XoMathEvalAnnuity, -1, 3, kUnwritten, "153"},
        {"annuity", XoMathEvalAnnuity, -1, -3, -1, ""},
        {"annuity", XoMathEvalAnnuity, -2, 0.5, kUnwritten, "7"},
        {"annuity", XoMathEvalAnnuity, 1, -2000, kUnwritten, "152"},
        {"compound", XoMathEvalCompound, 0.5, 2, 2.25, ""},
        {"compound", XoMathEvalCompound, -1, -1, kUnwritten, "153"},
        {"compound", XoMathEvalCompound, -1, 2, 0, ""},
        {"compound", XoMathEvalCompound, -2, 0.5, kUnwritten, "7"},
        {"compound", XoMathEvalCompound, 1, 2000, kUnwritten, "152"},
        // An argument that is already not finite passes through.
        {"compound", XoMathEvalCompound, kInfinity, 2, kInfinity, ""},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        double result = kUnwritten;
        c.operation(context, c.first, c.second, result);
        EXPECT_EQ(FirstCode(), c.code) << c.name << " " << c.first << " " << c.second;
        // Serves failures as well: their rows expect kUnwritten, so an operation that raises an
        // error must not touch its result.
        EXPECT_EQ(result, c.result) << c.name << " " << c.first << " " << c.second;
    }
}

TEST_F(MathFunctionsTest, Rounding) {
    struct Case {
        const char* name;
        double operand;
        double digits; // NaN: the form without digits
        double result;
    };
    // Halves round away from zero. The scale is a power of the double just above 10, which matters
    // for 1.005: it is stored slightly low, and times exactly 100 gives 100.49999999999999, which
    // would round to 100. The slightly larger scale lifts it to the half, giving 101. Expected
    // values divide by that same scale, because a literal such as 1.01 might differ in the last
    // bit.
    const Case round[] = {
        {"round", 2.5, kNaN, 3},
        {"round", -2.5, kNaN, -3},
        {"round", 2.4999, kNaN, 2},
        {"round", -0.4, kNaN, -0.0},
        {"round", 2.675, 2, 268 / std::pow(std::nextafter(10.0, 20.0), 2)},
        {"round", 1.005, 2, 101 / std::pow(std::nextafter(10.0, 20.0), 2)},
        {"round", -1.005, 2, -101 / std::pow(std::nextafter(10.0, 20.0), 2)},
        {"round", 1234.5678, -2, 12 / std::pow(std::nextafter(10.0, 20.0), -2)},
        // A precision too fine to matter leaves the number; one too coarse rounds it to zero.
        {"round", 1.5, 400, 1.5},
        {"round", 1.5, -400, 0},
        {"round", kInfinity, 2, kInfinity},
    };
    // Without digits, halves go to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, where
    // round would give 3 and 4. Other fractions go to the nearest integer, as 2.6 does to 3.
    const Case stat[] = {
        {"statRound", 2.5, kNaN, 2},
        {"statRound", 3.5, kNaN, 4},
        {"statRound", -2.5, kNaN, -2},
        {"statRound", -3.5, kNaN, -4},
        {"statRound", 2.6, kNaN, 3},
        {"statRound", -2.6, kNaN, -3},
        // The scale just above 100 lifts 12.5 past the half, so it rounds up, not to even.
        {"statRound", 0.125, 2, 13 / std::pow(std::nextafter(10.0, 20.0), 2)},
        {"statRound", 0.135, 2, 14 / std::pow(std::nextafter(10.0, 20.0), 2)},
        {"statRound", 1.5, 400, 1.5},
    };
    auto run = [](const Case& c, OneNumber plain, TwoNumbers precise) {
        XoExecContext context;
        double result = kUnwritten;
        if (std::isnan(c.digits))
            plain(context, c.operand, result);
        else
            precise(context, c.operand, c.digits, result);
        EXPECT_EQ(result, c.result) << c.name << " " << c.operand << " " << c.digits;
        // Checked apart from the value because -0.0 and 0.0 compare equal: rounding -0.4 must give
        // -0.0 and keep the sign.
        EXPECT_EQ(std::signbit(result), std::signbit(c.result)) << c.name << " " << c.operand;
        EXPECT_EQ(context.status, kXoExecStatusNormal);
    };
    for (const Case& c : round)
        run(c, XoMathEvalRound, XoMathEvalRoundToPrecision);
    for (const Case& c : stat)
        run(c, XoMathEvalStatRound, XoMathEvalStatRoundToPrecision);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(MathFunctionsTest, TheGeneratorFollowsItsSeed) {
    XoRandomSeed(0);
    EXPECT_EQ(XoRandomGetSeed(), 0);
    // The result is a 48-bit integer over 2^48. Both fit a double exactly, so exact comparison is
    // sound, about 0.17 here. This pins the sequence itself: a changed generator would still pass
    // the replay checks below but fail this one.
    EXPECT_EQ(XoRandomNext(), double(0x2BBB62DC5101ULL) / double(uint64_t(1) << 48));
    // The same seed replays the same sequence; a negative seed is kept as it is.
    for (int32_t seed : {42, -7}) {
        XoRandomSeed(seed);
        EXPECT_EQ(XoRandomGetSeed(), seed);
        double first[8];
        for (double& x : first) {
            x = XoRandomNext();
            EXPECT_GE(x, 0);
            EXPECT_LT(x, 1);
        }
        // Seeding again must restart the sequence completely; any state surviving from the first
        // eight draws would change the replay.
        XoRandomSeed(seed);
        for (double x : first)
            EXPECT_EQ(XoRandomNext(), x);
    }
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(XoRandomInteger(1), 0);
}

TEST_F(MathFunctionsTest, RandomIntegersLieBetweenOneAndTheBound) {
    // A fixed seed makes the draws the same on every run, so a failure can be repeated.
    XoRandomSeed(1234);
    XoExecContext context;
    for (double bound : {1.0, 0.5, 6.0, 6.4, 1e15}) {
        // The bound is rounded before use: 0.5 gives floor(1.0) = 1 and is accepted, and 6.4 gives
        // 6, so 7 must never appear.
        double limit = std::floor(bound + 0.5);
        for (int i = 0; i < 50; i++) {
            double result = kUnwritten;
            XoMathEvalRandom(context, bound, result);
            EXPECT_EQ(result, std::floor(result)) << bound;
            EXPECT_GE(result, 1) << bound;
            EXPECT_LE(result, limit) << bound;
        }
    }
    EXPECT_EQ(ExecErrors(), "");
    // 0.4 rounds to floor(0.9) = 0, which leaves no integer from 1 upwards. 9007199254740994 is
    // the first double above 2^53, where doubles begin to skip integers. NaN compares false with
    // everything, so a plain "below 1" test would let it through.
    for (double bound : {0.4, 0.0, -5.0, 9007199254740994.0, kInfinity, kNaN}) {
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext failing;
        double result = kUnwritten;
        XoMathEvalRandom(failing, bound, result);
        EXPECT_EQ(FirstCode(), "469") << bound;
        EXPECT_EQ(result, kUnwritten) << bound;
    }
}

TEST_F(MathFunctionsTest, BaseConvert) {
    struct Case {
        const char16_t* text;
        uint32_t from;
        uint32_t to;
        const char* result; // the code of the error when it fails
    };
    // Bases run from 2 to 36: outside that range the source base raises 41 and the target base 39.
    // Text that is not an integer in the source base raises 42, and so does empty text or a sign
    // alone. Digits are read in either case and written in upper case, so "-1010" in base 2 is -10
    // and comes out as "-A". Nine Fs mean 2^36 - 1, which is held at 4294967295, the largest
    // 32-bit value, without an error.
    const Case cases[] = {
        {u"ff", 16, 10, "255"},
        {u"FF", 16, 2, "11111111"},
        {u"-1010", 2, 16, "-A"},
        {u"+z", 36, 10, "35"},
        {u"FFFFFFFFF", 16, 10, "4294967295"},
        {u"0", 10, 36, "0"},
        {u"12", 2, 10, "42"},
        {u"", 10, 2, "42"},
        {u"-", 10, 2, "42"},
        {u"1.5", 10, 2, "42"},
        {u"1", 1, 10, "41"},
        {u"1", 37, 10, "41"},
        {u"1", 10, 37, "39"},
        {u"1", 10, 1, "39"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        XoAutoRef<XoString> result;
        XoMathEvalBaseConvert(context, MakeString(c.text).get(), c.from, c.to, result.out());
        // The result is read only on success, since a failed conversion has no text to show. One
        // column can then hold either the digits or the error code.
        std::string outcome = context.hasError() ? FirstCode() : Utf8(result.get());
        EXPECT_EQ(outcome, c.result) << Utf8(MakeString(c.text).get()) << " " << c.from << " " << c.to;
    }
}

TEST_F(MathFunctionsTest, BadDigitsNameTheText) {
    XoExecContext context;
    XoAutoRef<XoString> result;
    XoMathEvalBaseConvert(context, MakeString(u"12x").get(), 10, 2, result.out());
    // The error must carry the whole operand and not just the bad digit x, so the search is for
    // "12x".
    EXPECT_NE(ExecErrors().find("12x"), std::string::npos) << ExecErrors();
}

} // namespace
