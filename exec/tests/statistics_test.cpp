// Statistics over number lists: each function's result, the empty list, single values for the
// sample forms, and the errors of results that are not finite.
#include "exec/library_math.h"

#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

class StatisticsTest : public ScriptErrorsFixture {};

using ListOperation = void (*)(XoExecContext&, const double*, uint32_t, double&);

constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Not equal even to itself, so a case that expects it has to be tested with isnan.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// No case expects this number, so finding it after a call means the operation never stored a
// result.
constexpr double kUnwritten = -12345;

struct Function {
    const char* name;
    ListOperation operation;
};

// The empty-list test walks this table; a function that is not entered here is not covered by it.
const Function kFunctions[] = {
    {"sum", XoMathEvalSum},
    {"average", XoMathEvalArithmeticMean},
    {"geometricMean", XoMathEvalGeometricMean},
    {"harmonicMean", XoMathEvalHarmonicMean},
    {"median", XoMathEvalMedian},
    {"min", XoMathEvalMin},
    {"max", XoMathEvalMax},
    {"averageDeviation", XoMathEvalAverageDeviation},
    {"popStdDev", XoMathEvalPopulationStandardDeviation},
    {"popVariance", XoMathEvalPopulationVariance},
    {"stdDev", XoMathEvalStandardDeviation},
    {"variance", XoMathEvalVariance},
};

// The caller supplies the context so that it can look at the status afterwards. An empty vector
// may pass a null pointer with a count of 0, so an operation has to check the count before it
// reads.
double Compute(ListOperation operation, const std::vector<double>& numbers, XoExecContext& context) {
    double result = kUnwritten;
    operation(context, numbers.data(), static_cast<uint32_t>(numbers.size()), result);
    return result;
}

TEST_F(StatisticsTest, Results) {
    struct Case {
        const char* name;
        ListOperation operation;
        std::vector<double> numbers;
        double result;
    };
    // The sum is 40 and the mean 5; the squared deviations 9+1+1+1+0+0+4+16 add up to 32.
    // Population forms divide by 8, giving variance 4 and deviation 2; sample forms divide by 7.
    const std::vector<double> spread = {2, 4, 4, 4, 5, 5, 7, 9};
    // Some results by hand: the harmonic mean of 1, 4, 4 is 3 / (1 + 0.25 + 0.25) = 2. For 1, 2,
    // 3, 6 the mean is 3 and the distances 2+1+0+3 make 6, so the average deviation is 6/4 = 1.5.
    // An even count takes the median halfway between the middle two, here 2 and 3.
    const Case cases[] = {
        {"sum", XoMathEvalSum, {1, 2, 0, 3}, 6},
        {"sum", XoMathEvalSum, {0.1, 0.2, 0.3}, (0.1 + 0.2) + 0.3},
        {"average", XoMathEvalArithmeticMean, {1, 2, 0, 3}, 1.5},
        {"median", XoMathEvalMedian, {3, 1, 2}, 2},
        {"median", XoMathEvalMedian, {4, 1, 3, 2}, 2.5},
        {"median", XoMathEvalMedian, {7}, 7},
        {"median", XoMathEvalMedian, {-kInfinity, 1, kInfinity}, 1},
        {"min", XoMathEvalMin, {3, -1, 2}, -1},
        {"max", XoMathEvalMax, {3, -1, 2}, 3},
        // A not-a-number after the first value is skipped.
        {"min", XoMathEvalMin, {3, kNaN, 2}, 2},
        {"max", XoMathEvalMax, {3, kNaN, 4}, 4},
        {"min", XoMathEvalMin, {kNaN, 1}, kNaN},
        {"geometricMean", XoMathEvalGeometricMean, {2, 8}, std::pow(2.0, 0.5) * std::pow(8.0, 0.5)},
        {"harmonicMean", XoMathEvalHarmonicMean, {1, 4, 4}, 2},
        // 1/0 is infinite, so the sum is infinite and the mean 0.
        {"harmonicMean", XoMathEvalHarmonicMean, {1, 0}, 0},
        {"averageDeviation", XoMathEvalAverageDeviation, {1, 2, 3, 6}, 1.5},
        {"popStdDev", XoMathEvalPopulationStandardDeviation, spread, 2},
        {"popVariance", XoMathEvalPopulationVariance, spread, 4},
        {"stdDev", XoMathEvalStandardDeviation, spread, std::sqrt(32.0 / 7)},
        {"variance", XoMathEvalVariance, spread, 32.0 / 7},
        {"stdDev", XoMathEvalStandardDeviation, {5}, 0},
        {"variance", XoMathEvalVariance, {5}, 0},
        {"popVariance", XoMathEvalPopulationVariance, {5}, 0},
        // An input that is not finite passes its result through without an error.
        {"sum", XoMathEvalSum, {1, kInfinity}, kInfinity},
        {"average", XoMathEvalArithmeticMean, {kInfinity, -kInfinity}, kNaN},
        {"median", XoMathEvalMedian, {1, kNaN, 3}, kNaN},
    };
    for (const Case& c : cases) {
        // A new context for each row keeps one row's status from showing up in the next.
        XoExecContext context;
        double result = Compute(c.operation, c.numbers, context);
        if (std::isnan(c.result))
            EXPECT_TRUE(std::isnan(result)) << c.name << " gave " << result;
        else
            EXPECT_DOUBLE_EQ(result, c.result) << c.name;
        EXPECT_EQ(context.status, kXoExecStatusNormal) << c.name;
    }
    // The error list is shared by the contexts above, so this one check covers the whole table,
    // including the rows with infinite or not-a-number inputs.
    EXPECT_EQ(ExecErrors(), "");
    XoExecContext context;
    // The table builds its expected value from the same powers; the square root of 2 * 8 is 4, an
    // independent check.
    EXPECT_DOUBLE_EQ(Compute(XoMathEvalGeometricMean, {2, 8}, context), 4);
}

TEST_F(StatisticsTest, EveryFunctionOfAnEmptyListIsZero) {
    // Means would otherwise divide by a count of 0, and min and max have no first value to start
    // from; a plain 0 with normal status is required instead.
    for (const Function& f : kFunctions) {
        XoExecContext context;
        EXPECT_EQ(Compute(f.operation, {}, context), 0) << f.name;
        EXPECT_EQ(context.status, kXoExecStatusNormal) << f.name;
    }
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(StatisticsTest, MedianLeavesTheCallersNumbersInOrder) {
    std::vector<double> numbers = {5, 1, 4, 2, 3};
    XoExecContext context;
    EXPECT_EQ(Compute(XoMathEvalMedian, numbers, context), 3);
    // Finding the middle value by sorting in place would leave 1, 2, 3, 4, 5 here.
    EXPECT_EQ(numbers, (std::vector<double>{5, 1, 4, 2, 3}));
}

TEST_F(StatisticsTest, ResultsThatAreNotFiniteFromFiniteValues) {
    struct Case {
        const char* name;
        ListOperation operation;
        std::vector<double> numbers;
        const char* code;
    };
    // The largest double is about 1.8e308, so 1.5e308 twice overflows the sum. Squaring 1e200
    // gives 1e400, also too large. In the last row the mean is 0, yet the distances add up to
    // 3e308. The geometric mean fails differently: -1 to the power 0.5 is not a number, hence its
    // own code.
    const Case cases[] = {
        {"geometricMean", XoMathEvalGeometricMean, {-1, 1}, "7"},
        {"sum", XoMathEvalSum, {1.5e308, 1.5e308}, "152"},
        {"average", XoMathEvalArithmeticMean, {1.5e308, 1.5e308}, "152"},
        {"popVariance", XoMathEvalPopulationVariance, {-1e200, 1e200}, "152"},
        {"stdDev", XoMathEvalStandardDeviation, {-1e200, 1e200}, "152"},
        {"averageDeviation", XoMathEvalAverageDeviation, {-1.5e308, 1.5e308}, "152"},
    };
    for (const Case& c : cases) {
        // The check below reads the first code in the list, so one left from an earlier row would
        // be taken for this row's.
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        // A failing operation must leave the caller's variable as it was.
        EXPECT_EQ(Compute(c.operation, c.numbers, context), kUnwritten) << c.name;
        std::string codes = ErrorCodes(Xoexecerrors);
        // Keeps the text before the first comma; with a single code find gives npos and substr
        // returns the whole text.
        EXPECT_EQ(codes.substr(0, codes.find(',')), c.code) << c.name;
        EXPECT_EQ(context.status, kXoExecStatusError) << c.name;
    }
}

} // namespace
