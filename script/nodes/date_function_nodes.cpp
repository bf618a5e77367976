// The date and time functions without arguments.
#include "script/nodes/date_function_nodes.h"

#include "exec/library_datetime.h"
#include "foundation/values/value.h"
#include "script/interpreter/exec_context.h"

namespace {

template <void (*Operation)(XoExecContext&, XoStringRef&)>
void EvalText(XoExecContext& context, XoExecValue& r_value) {
    XoStringRef text = nullptr;
    Operation(context, text);
    if (context.hasError()) {
        if (text != nullptr) XoValueRelease(text);
        return;
    }
    r_value.payload.string = text;
    r_value.type = kXoExecValueTypeString;
}

template <void (*Operation)(XoExecContext&, double&)>
void EvalNumber(XoExecContext& context, XoExecValue& r_value) {
    double number = 0;
    Operation(context, number);
    if (context.hasError()) return;
    r_value.payload.real = number;
    r_value.type = kXoExecValueTypeReal;
}

constexpr XoNoArgumentForm kDate{EvalText<XoDateTimeEvalDate>};
constexpr XoNoArgumentForm kDateFormat{EvalText<XoDateTimeEvalDateFormat>};
constexpr XoNoArgumentForm kMilliseconds{EvalNumber<XoDateTimeEvalMilliseconds>};
constexpr XoNoArgumentForm kMonthNames{EvalText<XoDateTimeEvalMonthNames>};
constexpr XoNoArgumentForm kSeconds{EvalNumber<XoDateTimeEvalSeconds>};
constexpr XoNoArgumentForm kTicks{EvalNumber<XoDateTimeEvalTicks>};
constexpr XoNoArgumentForm kTime{EvalText<XoDateTimeEvalTime>};
constexpr XoNoArgumentForm kWeekdayNames{EvalText<XoDateTimeEvalWeekdayNames>};

} // namespace

XoDateFunction::XoDateFunction() : XoNoArgumentFunction(kDate) {}
XoDateFormatFunction::XoDateFormatFunction() : XoNoArgumentFunction(kDateFormat) {}
XoMillisecondsFunction::XoMillisecondsFunction() : XoNoArgumentFunction(kMilliseconds) {}
XoMonthNamesFunction::XoMonthNamesFunction() : XoNoArgumentFunction(kMonthNames) {}
XoSecondsFunction::XoSecondsFunction() : XoNoArgumentFunction(kSeconds) {}
XoTicksFunction::XoTicksFunction() : XoNoArgumentFunction(kTicks) {}
XoTimeFunction::XoTimeFunction() : XoNoArgumentFunction(kTime) {}
XoWeekdayNamesFunction::XoWeekdayNamesFunction() : XoNoArgumentFunction(kWeekdayNames) {}
