// The merge function: spans of a text are replaced by what they evaluate to. "[[expression]]"
// gives the expression's value; "<?statements?>" runs the statements and gives "the result"
// they leave. A span that fails stays as it was; an empty span disappears. Inserted text is not
// scanned again.
#include "exec/library_strings.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"

namespace {

enum class SpanKind { kExpression, kStatements };

struct Span {
    SpanKind kind;
    uint32_t start; // the first delimiter character
    uint32_t end;   // after the closing delimiter
    XoRange inner() const { return XoRangeMake(start + 2, end - start - 4); }
};

class Merger {
  public:
    explicit Merger(XoStringRef text) : m_text(text) {}

    // The span that begins at the index, if one does.
    bool spanAt(uint32_t index, Span& r_span) const {
        XoUnichar first = at(index);
        XoUnichar second = at(index + 1);
        if (first == '<' && second == '?') return statementsSpan(index, r_span);
        if (first == '[' && second == '[') return expressionSpan(index, r_span);
        return false;
    }

  private:
    uint32_t length() const { return XoStringGetLength(m_text); }
    XoUnichar at(uint32_t index) const {
        return index < length() ? XoStringGetCharAtIndex(m_text, index) : 0;
    }

    bool statementsSpan(uint32_t index, Span& r_span) const {
        for (uint32_t i = index + 2; i + 1 < length(); ++i)
            if (at(i) == '?' && at(i + 1) == '>') {
                r_span = {SpanKind::kStatements, index, i + 2};
                return true;
            }
        return false;
    }

    // A "]" closes an open "[" while one is open; "]]" with none open ends the span.
    bool expressionSpan(uint32_t index, Span& r_span) const {
        uint32_t open = 0;
        for (uint32_t i = index + 2; i < length(); ++i) {
            XoUnichar unit = at(i);
            if (unit == '[') {
                ++open;
            } else if (unit == ']') {
                if (open > 0) {
                    --open;
                } else if (at(i + 1) == ']' && i + 1 < length()) {
                    r_span = {SpanKind::kExpression, index, i + 2};
                    return true;
                }
            }
        }
        return false;
    }

    XoStringRef m_text;
};

// The value of the span's inner text, evaluated in a copy of the context with no error lines
// recorded; false when the evaluation fails.
bool EvaluateSpan(XoExecContext& context, XoStringRef inner, SpanKind kind, XoValueRef& r_value) {
    XoExecContext copy;
    copy.copyFrom(context);
    copy.status = kXoExecStatusNormal;
    XoErrorLockGuard lock;
    if (kind == SpanKind::kExpression) {
        XoValueRef value = nullptr;
        if (!copy.evaluateText(inner, value)) return false;
        if (copy.hasError()) {
            XoValueRelease(value);
            return false;
        }
        r_value = value;
        return true;
    }
    copy.doScriptText(inner, context.line, context.column);
    if (copy.hasError()) return false;
    r_value = XoValueRetain(XoResultFetchValue());
    copy.clearResult();
    return true;
}

} // namespace

void XoStringsEvalMerge(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    if (XoStringIsEmpty(string)) {
        r_string = XoValueRetainAs(kXoEmptyString);
        return;
    }
    XoAutoRef<XoString> text;
    if (!XoStringMutableCopy(string, text.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    Merger merger(text.get());
    uint32_t index = 0;
    while (index + 2 <= XoStringGetLength(text.get())) {
        Span span{SpanKind::kExpression, 0, 0};
        if (!merger.spanAt(index, span)) {
            ++index;
            continue;
        }
        XoRange whole = XoRangeMake(span.start, span.end - span.start);
        if (span.inner().length == 0) {
            if (!XoStringRemove(text.get(), whole)) {
                context.status = kXoExecStatusError;
                return;
            }
            continue;
        }
        XoAutoRef<XoString> inner;
        if (!XoStringCopySubstring(text.get(), span.inner(), inner.out())) {
            context.status = kXoExecStatusError;
            return;
        }
        XoAutoRef<XoValueHeader> value;
        if (!EvaluateSpan(context, inner.get(), span.kind, value.out())) {
            index = span.end;
            continue;
        }
        XoAutoRef<XoString> inserted;
        if (!context.convertToString(value.get(), inserted.out()) ||
            !XoStringReplace(text.get(), whole, inserted.get())) {
            context.status = kXoExecStatusError;
            return;
        }
        index = span.start + XoStringGetLength(inserted.get());
    }
    XoStringRef merged = nullptr;
    if (!XoStringCopyAndRelease(text.get(), merged)) {
        context.status = kXoExecStatusError;
        return;
    }
    text.take();
    r_string = merged;
}
