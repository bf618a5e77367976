// The date and time functions without arguments: "the date", "time()", "the seconds" and the
// like. Their modifier forms ("the long date", "the english monthNames") are read by the
// property node, which calls the same library operations with the form.
#pragma once

#include "script/nodes/function_nodes.h"

#define XO_DATE_FUNCTION_CLASS(Name)                                                                         \
    class Name final : public XoNoArgumentFunction {                                                         \
      public:                                                                                                \
        Name();                                                                                              \
    };

XO_DATE_FUNCTION_CLASS(XoDateFunction)
XO_DATE_FUNCTION_CLASS(XoDateFormatFunction)
XO_DATE_FUNCTION_CLASS(XoMillisecondsFunction)
XO_DATE_FUNCTION_CLASS(XoMonthNamesFunction)
XO_DATE_FUNCTION_CLASS(XoSecondsFunction)
XO_DATE_FUNCTION_CLASS(XoTicksFunction)
XO_DATE_FUNCTION_CLASS(XoTimeFunction)
XO_DATE_FUNCTION_CLASS(XoWeekdayNamesFunction)

#undef XO_DATE_FUNCTION_CLASS
