// Statistics over a list of numbers: sum, the three means, median, minimum and maximum, and the
// deviation family (average deviation, standard deviation and variance in population and
// sample forms). Every function of an empty list is 0.
#include "exec/arithmetic.h"
#include "exec/library_math.h"

#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <cmath>

namespace {

// A result that is not finite although every value is raises 7 or 152 and is not written; when
// some value is already not finite the result passes through.
void Finish(XoExecContext& context, const double* numbers, uint32_t count, double result, double& r_number) {
    if (!std::isfinite(result) &&
        std::all_of(numbers, numbers + count, [](double x) { return std::isfinite(x); })) {
        context.raiseError(std::isnan(result) ? kXoExecErrorNumberNotANumber : kXoExecErrorNumberOverflow,
                           nullptr);
        return;
    }
    r_number = result;
}

double Sum(const double* numbers, uint32_t count) {
    double sum = 0;
    for (uint32_t i = 0; i < count; i++)
        sum += numbers[i];
    return sum;
}

// The members of the deviation family: what is accumulated about the mean, what the sum is
// divided by and whether the square root is taken.
struct Deviation {
    bool squared;
    bool sample;
    bool root;
};

constexpr Deviation kAverageDeviation = {false, false, false};
constexpr Deviation kPopulationStandardDeviation = {true, false, true};
constexpr Deviation kPopulationVariance = {true, false, false};
constexpr Deviation kSampleStandardDeviation = {true, true, true};
constexpr Deviation kSampleVariance = {true, true, false};

void EvalDeviation(XoExecContext& context, const double* numbers, uint32_t count, const Deviation& form,
                   double& r_number) {
    if (count == 0 || (form.sample && count == 1)) {
        r_number = 0;
        return;
    }
    double mean = Sum(numbers, count) / count;
    double total = 0;
    for (uint32_t i = 0; i < count; i++) {
        double difference = numbers[i] - mean;
        total += form.squared ? difference * difference : std::fabs(difference);
    }
    double result = total / (form.sample ? count - 1 : count);
    Finish(context, numbers, count, form.root ? std::sqrt(result) : result, r_number);
}

// The first value, replaced by every later one that `better` prefers; a not-a-number compares
// false and so is skipped unless it comes first.
template <typename Better>
void EvalExtreme(XoExecContext& context, const double* numbers, uint32_t count, Better better,
                 double& r_number) {
    if (count == 0) {
        r_number = 0;
        return;
    }
    double result = numbers[0];
    for (uint32_t i = 1; i < count; i++)
        if (better(numbers[i], result)) result = numbers[i];
    Finish(context, numbers, count, result, r_number);
}

} // namespace

void XoMathEvalSum(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    Finish(context, numbers, count, Sum(numbers, count), r_number);
}

void XoMathEvalArithmeticMean(XoExecContext& context, const double* numbers, uint32_t count,
                              double& r_number) {
    if (count == 0) {
        r_number = 0;
        return;
    }
    Finish(context, numbers, count, Sum(numbers, count) / count, r_number);
}

void XoMathEvalGeometricMean(XoExecContext& context, const double* numbers, uint32_t count,
                             double& r_number) {
    if (count == 0) {
        r_number = 0;
        return;
    }
    double exponent = 1.0 / count;
    double product = 1;
    for (uint32_t i = 0; i < count; i++)
        product *= std::pow(numbers[i], exponent);
    Finish(context, numbers, count, product, r_number);
}

void XoMathEvalHarmonicMean(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    if (count == 0) {
        r_number = 0;
        return;
    }
    double reciprocals = 0;
    for (uint32_t i = 0; i < count; i++)
        reciprocals += 1 / numbers[i];
    Finish(context, numbers, count, count / reciprocals, r_number);
}

// The list is sorted in a copy of the caller's numbers. A list holding a not-a-number has no
// order, so its median is not a number.
void XoMathEvalMedian(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    if (count == 0) {
        r_number = 0;
        return;
    }
    if (std::any_of(numbers, numbers + count, [](double x) { return std::isnan(x); })) {
        r_number = NAN;
        return;
    }
    double* sorted = nullptr;
    if (!XoMemoryAllocateTyped(count, sorted)) {
        context.status = kXoExecStatusError;
        return;
    }
    std::copy(numbers, numbers + count, sorted);
    std::sort(sorted, sorted + count);
    uint32_t middle = count / 2;
    double result = count % 2 != 0 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    XoMemoryDeallocate(sorted);
    Finish(context, numbers, count, result, r_number);
}

void XoMathEvalMin(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    EvalExtreme(
        context, numbers, count, [](double x, double best) { return x < best; }, r_number);
}

void XoMathEvalMax(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    EvalExtreme(
        context, numbers, count, [](double x, double best) { return x > best; }, r_number);
}

void XoMathEvalAverageDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                double& r_number) {
    EvalDeviation(context, numbers, count, kAverageDeviation, r_number);
}

void XoMathEvalPopulationStandardDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                           double& r_number) {
    EvalDeviation(context, numbers, count, kPopulationStandardDeviation, r_number);
}

void XoMathEvalPopulationVariance(XoExecContext& context, const double* numbers, uint32_t count,
                                  double& r_number) {
    EvalDeviation(context, numbers, count, kPopulationVariance, r_number);
}

void XoMathEvalStandardDeviation(XoExecContext& context, const double* numbers, uint32_t count,
                                 double& r_number) {
    EvalDeviation(context, numbers, count, kSampleStandardDeviation, r_number);
}

void XoMathEvalVariance(XoExecContext& context, const double* numbers, uint32_t count, double& r_number) {
    EvalDeviation(context, numbers, count, kSampleVariance, r_number);
}
