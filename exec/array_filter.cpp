// The array side of "filter": the keys or the elements of an array are kept or dropped by the
// filter's matchers (wildcard, regular expression or "where" expression).
#include "exec/library_arrays.h"
#include "exec/regex.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

namespace {

// Starts from a copy of the array and removes, in table order, each entry whose key (or
// element) does not match, or, with `without`, does.
void FilterArray(XoExecContext& context, XoPatternMatcher& matcher, XoArrayRef array, bool without, bool keys,
                 XoArrayRef& r_array) {
    XoAutoRef<XoArray> result;
    if (!XoArrayMutableCopy(array, result.out())) {
        XoErrorReset();
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return;
    }
    uintptr_t position = 0;
    XoNameRef key = nullptr;
    XoValueRef element = nullptr;
    while (XoArrayIterate(array, position, key, element)) {
        bool matched = false;
        if (!matcher.matchKeyOrElement(context, array, key, !keys, matched)) {
            if (context.hasError()) return;
            if (XoErrorIsPending()) XoErrorReset();
            context.raiseError(kXoExecErrorRegexPattern, nullptr);
            return;
        }
        if (matched == without && !XoArrayRemoveValue(result.get(), true, key)) {
            XoErrorReset();
            context.raiseError(kXoExecErrorOutOfMemory, nullptr);
            return;
        }
    }
    r_array = result.take();
}

} // namespace

void XoArraysExecFilterWildcard(XoExecContext& context, XoArrayRef array, XoStringRef pattern, bool without,
                                bool keys, XoArrayRef& r_array) {
    XoWildcardMatcher matcher(pattern, context.getStringOptions());
    FilterArray(context, matcher, array, without, keys, r_array);
}

void XoArraysExecFilterRegex(XoExecContext& context, XoArrayRef array, XoStringRef pattern, bool without,
                             bool keys, XoArrayRef& r_array) {
    XoRegexMatcher matcher(pattern, context.getStringOptions());
    if (!matcher.compile(context)) {
        if (XoErrorIsPending()) XoErrorReset();
        context.raiseError(kXoExecErrorRegexPattern, nullptr);
        return;
    }
    FilterArray(context, matcher, array, without, keys, r_array);
}

void XoArraysExecFilterExpression(XoExecContext& context, XoArrayRef array, XoExpression* expression,
                                  bool without, bool keys, XoArrayRef& r_array) {
    XoExpressionMatcher matcher(expression);
    FilterArray(context, matcher, array, without, keys, r_array);
}
