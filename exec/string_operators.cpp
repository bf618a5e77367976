// The string operations behind the operators "&", "&&", ",", "contains", "begins with" and
// "ends with". Matches compare under the context's string options and must begin and end on
// grapheme-cluster boundaries, so that a base letter never matches without its accents.
#include "exec/library_strings.h"
#include "foundation/text/string.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

namespace {

// The one failure path of the joins: it raises the out-of-memory error and also sets the global
// Xoabort. The joins return straight after it and leave their result parameter unwritten.
void JoinFailed(XoExecContext& context) {
    context.raiseError(kXoExecErrorOutOfMemory, nullptr);
    Xoabort = 1;
}

// Both positions are code-unit indices into the string and end is exclusive, so an occurrence of
// length 1 at 4 is tested at 4 and 5.
bool IsWholeClusters(XoStringRef string, uint32_t start, uint32_t end) {
    return XoStringIsGraphemeClusterBoundary(string, start) && XoStringIsGraphemeClusterBoundary(string, end);
}

void JoinWithSeparator(XoExecContext& context, XoUnichar separator, XoStringRef left, XoStringRef right,
                       XoStringRef& r_string) {
    // Built in a local so that r_string changes only once the join has succeeded.
    XoStringRef joined = nullptr;
    if (!XoStringCreateWithStringsAndSeparator(joined, separator, left, right)) {
        JoinFailed(context);
        return;
    }
    r_string = joined;
}

} // namespace

void XoStringsEvalConcatenateFailed(XoExecContext& context) {
    JoinFailed(context);
}

void XoStringsEvalConcatenate(XoExecContext& context, XoStringRef left, XoStringRef right,
                              XoStringRef& r_string) {
    XoStringRef joined = nullptr;
    if (!XoStringCreateWithStrings(joined, left, right)) {
        JoinFailed(context);
        return;
    }
    r_string = joined;
}

void XoStringsEvalConcatenateWithSpace(XoExecContext& context, XoStringRef left, XoStringRef right,
                                       XoStringRef& r_string) {
    JoinWithSeparator(context, u' ', left, right, r_string);
}

void XoStringsEvalConcatenateWithComma(XoExecContext& context, XoStringRef left, XoStringRef right,
                                       XoStringRef& r_string) {
    JoinWithSeparator(context, u',', left, right, r_string);
}

// The byte counterpart of the plain join: no separator is inserted, and a failure takes the same
// path as a failed string join.
void XoStringsEvalConcatenateBytes(XoExecContext& context, XoDataRef left, XoDataRef right,
                                   XoDataRef& r_data) {
    XoDataRef joined = nullptr;
    if (!XoDataCreateWithData(joined, left, right)) {
        JoinFailed(context);
        return;
    }
    r_data = joined;
}

// An empty part is contained in nothing. An occurrence that splits a cluster doesn't end the
// search, as a later one may still be whole.
void XoStringsEvalContains(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result) {
    r_result = false;
    if (XoStringIsEmpty(part)) return;
    XoStringOptions options = context.getStringOptions();
    uint32_t length = XoStringGetLength(whole);
    uint32_t offset = 0;
    XoRange found;
    // Testing the offset first keeps length - offset from being zero or wrapping round.
    while (offset < length &&
           XoStringFind(whole, XoRangeMake(offset, length - offset), part, options, found)) {
        if (IsWholeClusters(whole, found.offset, found.offset + found.length)) {
            r_result = true;
            return;
        }
        // One unit past the start of the rejected occurrence, not past its end, so that an
        // overlapping occurrence is still tried and the loop always advances.
        offset = found.offset + 1;
    }
}

// The count in matched is used as a position in whole, and only after the match has succeeded. If
// "e" matches one unit of "e" plus a combining accent, position 1 lies inside the cluster and the
// result is false.
void XoStringsEvalBeginsWith(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result) {
    uint32_t matched = 0;
    r_result = XoStringBeginsWith(whole, part, context.getStringOptions(), &matched) &&
               XoStringIsGraphemeClusterBoundary(whole, matched);
}

// Mirrors the begins-with test: the match runs to the end of whole, so only its start, length -
// matched, needs the boundary check.
void XoStringsEvalEndsWith(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result) {
    uint32_t matched = 0;
    r_result = XoStringEndsWith(whole, part, context.getStringOptions(), &matched) &&
               XoStringIsGraphemeClusterBoundary(whole, XoStringGetLength(whole) - matched);
}

// Since an empty part is never contained, this gives true for an empty part.
void XoStringsEvalDoesNotContain(XoExecContext& context, XoStringRef whole, XoStringRef part,
                                 bool& r_result) {
    bool contains = false;
    XoStringsEvalContains(context, whole, part, contains);
    r_result = !contains;
}
