// The library operations of library_math.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_math.h"

#include "script/exec/exec_context.h"

// Gives the unbuilt operations a body so that callers still link, and turns each call into an
// execution error. Every body is a single raise on the context that passes the function's own name
// as text; the inputs are left unnamed because none is read, and the out argument is never
// written. When an operation gets a real definition elsewhere, its stub here has to go, since two
// definitions of one function break the program's one-definition rule and normally fail at link
// time.
void XoMathEvalAbs(XoExecContext& context, double, double&) {
    // The name is a plain literal, so renaming a function means changing its text by hand as well;
    // the compiler does not tie the two together.
    context.raiseNotBuilt("XoMathEvalAbs");
}

void XoMathEvalTrunc(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalTrunc");
}

void XoMathEvalFloor(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalFloor");
}

void XoMathEvalCeiling(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalCeiling");
}

void XoMathEvalAcos(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalAcos");
}

void XoMathEvalAsin(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalAsin");
}

void XoMathEvalAtan(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalAtan");
}

void XoMathEvalCos(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalCos");
}

void XoMathEvalSin(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalSin");
}

void XoMathEvalTan(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalTan");
}

void XoMathEvalExp(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalExp");
}

void XoMathEvalExp1(XoExecContext& context, double, double&) {
    // The literal is what tells the four exponential stubs apart in the error, so each must keep
    // its own suffix.
    context.raiseNotBuilt("XoMathEvalExp1");
}

void XoMathEvalExp2(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalExp2");
}

void XoMathEvalExp10(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalExp10");
}

void XoMathEvalLn(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalLn");
}

void XoMathEvalLn1(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalLn1");
}

void XoMathEvalLog2(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalLog2");
}

void XoMathEvalLog10(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalLog10");
}

void XoMathEvalSqrt(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalSqrt");
}

void XoMathEvalRound(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalRound");
}

void XoMathEvalStatRound(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalStatRound");
}

// Both coordinates are ignored, so even an input such as 0 and 0 takes the same path as any other.
void XoMathEvalAtan2(XoExecContext& context, double, double, double&) {
    context.raiseNotBuilt("XoMathEvalAtan2");
}

void XoMathEvalAnnuity(XoExecContext& context, double, double, double&) {
    context.raiseNotBuilt("XoMathEvalAnnuity");
}

void XoMathEvalCompound(XoExecContext& context, double, double, double&) {
    context.raiseNotBuilt("XoMathEvalCompound");
}

// The parameter types must stay identical to the header's. These are free functions that can be
// overloaded, so a changed type would define a different function and leave the declared one
// without a body.
void XoMathEvalRoundToPrecision(XoExecContext& context, double, double, double&) {
    context.raiseNotBuilt("XoMathEvalRoundToPrecision");
}

void XoMathEvalStatRoundToPrecision(XoExecContext& context, double, double, double&) {
    context.raiseNotBuilt("XoMathEvalStatRoundToPrecision");
}

// The pointer is never followed and the count never looked at, so an empty list or a null pointer
// raises the same error as a full one. This goes for each statistics stub below.
void XoMathEvalArithmeticMean(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalArithmeticMean");
}

void XoMathEvalAverageDeviation(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalAverageDeviation");
}

void XoMathEvalGeometricMean(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalGeometricMean");
}

void XoMathEvalHarmonicMean(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalHarmonicMean");
}

void XoMathEvalMedian(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalMedian");
}

// With no result written, a caller that starts its variable at 0 still has 0 after the call and
// must not take it for a minimum.
void XoMathEvalMin(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalMin");
}

void XoMathEvalMax(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalMax");
}

void XoMathEvalStandardDeviation(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalStandardDeviation");
}

void XoMathEvalPopulationStandardDeviation(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalPopulationStandardDeviation");
}

void XoMathEvalVariance(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalVariance");
}

void XoMathEvalPopulationVariance(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalPopulationVariance");
}

void XoMathEvalSum(XoExecContext& context, const double*, uint32_t, double&) {
    context.raiseNotBuilt("XoMathEvalSum");
}

// No string is created and the out reference is left alone, so this call hands the caller nothing
// to release. A caller that releases the result regardless should set its variable to null first.
void XoMathEvalBaseConvert(XoExecContext& context, XoStringRef, uint32_t, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoMathEvalBaseConvert");
}

// The upper limit is not used, and no generator state is read or advanced by this body.
void XoMathEvalRandom(XoExecContext& context, double, double&) {
    context.raiseNotBuilt("XoMathEvalRandom");
}
