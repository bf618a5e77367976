// The library operations of library_datetime.h that this build does not have yet: each raises
// the not-built execution error naming itself. An operation moves out of this file when it is
// built.
#include "exec/library_datetime.h"

#include "script/exec/exec_context.h"

// Gives date and time operations bodies that link but do no work: each call hands the operation's
// own name to the context and ignores the other arguments. No out argument is assigned, so a
// caller still sees the value it put there before. The parameters are unnamed because nothing
// reads them, but their types must match library_datetime.h: a differing type would define a
// separate overload and leave the declared one without a body.
void XoDateExecConvert(XoExecContext& context, XoStringRef, uint32_t, uint32_t, uint32_t, uint32_t) {
    context.raiseNotBuilt("XoDateExecConvert");
}

// The program may hold only one definition of this function, so adding a working body elsewhere
// means removing this one in the same change, or linking fails on the duplicate.
void XoDateExecConvertIntoChunk(XoExecContext& context, XoStringRef, uint32_t, uint32_t, uint32_t, uint32_t,
                                XoStringRef&) {
    context.raiseNotBuilt("XoDateExecConvertIntoChunk");
}

void XoDateTimeEvalDate(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoDateTimeEvalDate");
}

void XoDateTimeEvalTime(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoDateTimeEvalTime");
}

void XoDateTimeEvalDateFormat(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoDateTimeEvalDateFormat");
}

void XoDateTimeEvalMonthNames(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoDateTimeEvalMonthNames");
}

void XoDateTimeEvalWeekdayNames(XoExecContext& context, XoStringRef&) {
    context.raiseNotBuilt("XoDateTimeEvalWeekdayNames");
}

void XoDateTimeEvalIsADate(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoDateTimeEvalIsADate");
}

// Neither this nor the positive form writes its flag, so the two are not opposites here: with both
// flags starting false, both still read false after the calls.
void XoDateTimeEvalIsNotADate(XoExecContext& context, XoValueRef, bool&) {
    context.raiseNotBuilt("XoDateTimeEvalIsNotADate");
}

void XoDateTimeEvalMilliseconds(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoDateTimeEvalMilliseconds");
}

void XoDateTimeEvalSeconds(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoDateTimeEvalSeconds");
}

void XoDateTimeEvalTicks(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoDateTimeEvalTicks");
}

// The format number is ignored, so 0 and 5 lead to the same error.
void XoPropertyEvalDate(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalDate");
}

void XoPropertyEvalDateFormat(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalDateFormat");
}

void XoPropertyEvalMonthNames(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalMonthNames");
}

void XoPropertyEvalTime(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalTime");
}

void XoPropertyEvalWeekdayNames(XoExecContext& context, uint32_t, XoStringRef&) {
    context.raiseNotBuilt("XoPropertyEvalWeekdayNames");
}

void XoPropertyEvalLongMilliseconds(XoExecContext& context, double&) {
    // The name is a hand-written literal that the compiler does not compare with the function;
    // keep it exact, since it tells the long form from the plain one in the error.
    context.raiseNotBuilt("XoPropertyEvalLongMilliseconds");
}

void XoPropertyEvalLongSeconds(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoPropertyEvalLongSeconds");
}

void XoPropertyEvalLongTicks(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoPropertyEvalLongTicks");
}

void XoPropertyEvalMilliseconds(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoPropertyEvalMilliseconds");
}

void XoPropertyEvalSeconds(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoPropertyEvalSeconds");
}

void XoPropertyEvalTicks(XoExecContext& context, double&) {
    context.raiseNotBuilt("XoPropertyEvalTicks");
}
