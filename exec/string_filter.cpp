// The pattern matchers of the filter command (wildcard, regular expression, boolean expression)
// and the filter of the lines or items of a text.
#include "exec/library_strings.h"
#include "exec/regex.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_error_codes.h"
#include "script/parse/script_errors.h"

#include <memory>
#include <new>

namespace {

// Filters the pieces of a text, split at the line or item delimiter, by asking a matcher about
// each one. The three entry points at the end build a wildcard, regular expression or boolean
// expression matcher and pass it to FilterText, which calls matchRange per piece and joins those
// it keeps. A matcher's return value says whether the test could be carried out, while r_matched
// carries the answer, so the two must not be mixed up. A regex matcher must be compiled before its
// first match, and it remembers the last source it was given so that the pieces of one text can
// share it.
enum : uint32_t {
    kOptionNormalize = 1,
    kOptionCaseless = 2,
};

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the set at pattern[at] (just after its "[") holds the character; r_next receives the
// position after the closing "]". False (no match) for a set with no closing "]".
bool MatchSet(const char* pattern, uint32_t length, uint32_t at, char c, bool& r_member, uint32_t& r_next) {
    // The "!" counts as negation only in first place. The flag "first" is still true after it, so
    // a "]" there is a member and not the end: "[]a]" holds "]" and "a", and "[!]]" refuses only
    // "]".
    bool negated = at < length && pattern[at] == '!';
    if (negated) at++;
    bool member = false;
    bool first = true;
    while (at < length && (first || pattern[at] != ']')) {
        first = false;
        char low = pattern[at];
        // A range needs a character after the "-" that is not the closing bracket, so in "[a-]"
        // the "-" is an ordinary member.
        if (at + 2 < length && pattern[at + 1] == '-' && pattern[at + 2] != ']') {
            char high = pattern[at + 2];
            // Bounds are compared as unsigned bytes, because with a signed char the codes from
            // 0x80 up would sort below the letters. A reversed range such as "z-a" holds nothing.
            auto u = [](char x) { return static_cast<unsigned char>(x); };
            if (u(low) <= u(c) && u(c) <= u(high)) member = true;
            at += 3;
        } else {
            if (low == c) member = true;
            at++;
        }
    }
    // The pattern ran out before a closing bracket. The outputs stay unset, so the caller must
    // look at the return value before r_member.
    if (at >= length) return false;
    r_member = member != negated;
    r_next = at + 1;
    return true;
}

// Matches one pattern element (not "*") against the character: true when it matches, with
// r_next the position after the element.
bool MatchElement(const char* pattern, uint32_t length, uint32_t at, char c, bool caseless,
                  uint32_t& r_next) {
    char p = pattern[at];
    if (p == '?') {
        r_next = at + 1;
        return true;
    }
    if (p == '[') {
        bool member = false;
        return MatchSet(pattern, length, at + 1, c, member, r_next) && member;
    }
    r_next = at + 1;
    return caseless ? LowerAscii(p) == LowerAscii(c) : p == c;
}

// Gives the part of the range's length that fits in the text once its offset is clamped: in a text
// of 10, offset 8 with length 5 gives 2, and offset 12 gives 0. Comparing with the remainder
// avoids the overflow that offset plus length could have.
uint32_t ToSize(XoRange range, uint32_t length) {
    uint32_t offset = range.offset < length ? range.offset : length;
    return range.length < length - offset ? range.length : length - offset;
}

} // namespace

// A backtracking matcher that only ever returns to the latest star: a star can absorb anything,
// so the earlier stars never need to give back what they took. This keeps the work at most the
// product of the two lengths and needs no recursion, whatever pattern a script passes.
bool XoWildcardMatchNative(const char* text, uint32_t text_length, const char* pattern,
                           uint32_t pattern_length, bool caseless) {
    uint32_t t = 0, p = 0;
    bool have_star = false;
    uint32_t star_pattern = 0, star_text = 0;
    while (t < text_length) {
        // Stars are handled before MatchElement, which would take "*" as a literal character.
        if (p < pattern_length && pattern[p] == '*') {
            while (p < pattern_length && pattern[p] == '*')
                p++;
            if (p == pattern_length) return true;
            have_star = true;
            star_pattern = p;
            star_text = t;
            continue;
        }
        uint32_t next = 0;
        if (p < pattern_length && MatchElement(pattern, pattern_length, p, text[t], caseless, next)) {
            p = next;
            t++;
            continue;
        }
        // With no star behind, nothing can absorb a mismatch. Otherwise the latest star takes one
        // more character and the pattern restarts after it: for "abcbd" and "a*bd", the "b" at 1
        // leads to a mismatch at "c", the star grows to cover "bc", and "bd" then matches at 3.
        if (!have_star) return false;
        p = star_pattern;
        t = ++star_text;
    }
    // The text is used up, so the match holds only if nothing but stars is left: "ab" matches
    // "ab*" but not "ab?".
    while (p < pattern_length && pattern[p] == '*')
        p++;
    return p == pattern_length;
}

XoPatternMatcher::XoPatternMatcher(XoStringRef pattern_, uint32_t options_)
    : pattern(XoValueRetainAs(pattern_)), options(options_) {}

XoPatternMatcher::~XoPatternMatcher() {
    XoValueRelease(pattern);
}

bool XoPatternMatcher::matchText(XoExecContext& context, XoStringRef text, bool& r_matched) {
    return matchRange(context, text, XoRangeMake(0, XoStringGetLength(text)), r_matched);
}

// A missing element, or one that cannot become a string, counts as not matching and still returns
// true, so one odd element does not stop the caller.
bool XoPatternMatcher::matchKeyOrElement(XoExecContext& context, XoArrayRef array, XoNameRef key,
                                         bool elements, bool& r_matched) {
    if (!elements) return matchText(context, XoNameGetString(key), r_matched);
    // The key comes from the array itself, so it is fetched exactly: a caseless fetch could
    // answer the element of another key that differs only in case.
    XoValueRef element = nullptr;
    XoAutoRef<XoString> text;
    if (!XoArrayFetchValue(array, true, key, element) || !context.convertToString(element, text.out())) {
        r_matched = false;
        return true;
    }
    return matchText(context, text.get(), r_matched);
}

bool XoWildcardMatcher::compile(XoExecContext&) {
    return true;
}

bool XoWildcardMatcher::matchRange(XoExecContext&, XoStringRef source, XoRange range, bool& r_matched) {
    uint32_t length = XoStringGetLength(source);
    uint32_t count = ToSize(range, length);
    uint32_t offset = range.offset < length ? range.offset : length;
    const char* text = XoStringGetNativeCharPtr(source);
    const char* native_pattern = XoStringGetNativeCharPtr(pattern);
    // The direct matcher indexes bytes, so both strings must offer native characters; otherwise
    // the general string matcher takes over with the same clamped range.
    if (text != nullptr && native_pattern != nullptr) {
        r_matched = XoWildcardMatchNative(text + offset, count, native_pattern, XoStringGetLength(pattern),
                                          (options & kOptionCaseless) != 0);
        return true;
    }
    bool matched = XoStringWildcardMatch(source, XoRangeMake(offset, count), pattern,
                                         static_cast<XoStringOptions>(options & 3));
    // The general matcher returns false both for no match and for a failure, and only a pending
    // error tells them apart.
    if (!matched && XoErrorIsPending()) return false;
    r_matched = matched;
    return true;
}

XoRegexMatcher::XoRegexMatcher(XoStringRef pattern_, uint32_t options_)
    : XoPatternMatcher(pattern_, options_) {}

XoRegexMatcher::~XoRegexMatcher() {
    if (match != nullptr) XoRegexMatchDelete(match);
    XoValueRelease(subject);
}

bool XoRegexMatcher::compile(XoExecContext&) {
    // A second call keeps the compiled pattern, so compiling again is harmless.
    if (match != nullptr) return true;
    if ((options & kOptionNormalize) != 0) {
        XoStringRef normalized = nullptr;
        if (!XoStringNormalizedCopyNFC(pattern, normalized)) return false;
        // The old pattern is released only once its composed copy exists. The base destructor then
        // releases whichever one the field holds.
        XoValueRelease(pattern);
        pattern = normalized;
    }
    return XoRegexCompile(pattern, (options & kOptionCaseless) == 0, match);
}

bool XoRegexMatcher::matchRange(XoExecContext&, XoStringRef source, XoRange range, bool& r_matched) {
    if (match == nullptr) return false; // not compiled
    uint32_t length = XoStringGetLength(source);
    uint32_t count = ToSize(range, length);
    uint32_t offset = range.offset < length ? range.offset : length;
    if ((options & kOptionNormalize) != 0) {
        // The piece alone, in its composed form.
        XoAutoRef<XoString> piece;
        XoAutoRef<XoString> normalized;
        if (!XoStringCopySubstring(source, XoRangeMake(offset, count), piece.out()) ||
            !XoStringNormalizedCopyNFC(piece.get(), normalized.out()))
            return false;
        // Forgetting the subject makes the next call without normalization hand its source to the
        // regex again. The piece is normalized by itself because composing can shorten text, after
        // which offsets into the source no longer fit.
        XoValueRelease(subject);
        subject = nullptr;
        return XoRegexExecute(match, normalized.get(), 0, XoStringGetLength(normalized.get()), r_matched);
    }
    // The source is copied once for all its pieces; holding it keeps its identity meaningful.
    if (subject != source) {
        // The field is cleared before the new source is set, so a failure leaves no subject
        // recorded and a later call tries again.
        XoValueRelease(subject);
        subject = nullptr;
        if (!XoRegexSetSubject(match, source)) return false;
        subject = XoValueRetainAs(source);
    }
    return XoRegexExecuteRange(match, offset, count, r_matched);
}

bool XoRegexMatcher::matchText(XoExecContext&, XoStringRef text, bool& r_matched) {
    if (match == nullptr) return false; // not compiled
    XoAutoRef<XoString> normalized;
    if (!XoStringNormalizedCopyNFC(text, normalized.out())) return false;
    // This text is matched outside the shared subject, so the remembered source is dropped and the
    // next matchRange sets it afresh.
    XoValueRelease(subject);
    subject = nullptr;
    return XoRegexExecute(match, normalized.get(), 0, XoStringGetLength(normalized.get()), r_matched);
}

XoExpressionMatcher::XoExpressionMatcher(XoExpression* expression_)
    : XoPatternMatcher(kXoEmptyString, 0), expression(expression_) {}

bool XoExpressionMatcher::compile(XoExecContext&) {
    return true;
}

// Puts the piece in the global variable "each" before evaluating, so that the condition can refer
// to it. An evaluation failure becomes a plain false, which means that a filter with "without"
// keeps that piece.
bool XoExpressionMatcher::matchRange(XoExecContext& context, XoStringRef source, XoRange range,
                                     bool& r_matched) {
    uint32_t length = XoStringGetLength(source);
    uint32_t offset = range.offset < length ? range.offset : length;
    XoAutoRef<XoString> piece;
    XoVariable* each = XoVariableEnsureGlobal(XoNAME("each"));
    if (each == nullptr ||
        !XoStringCopySubstring(source, XoRangeMake(offset, ToSize(range, length)), piece.out()))
        return false;
    each->setValue(piece.get());
    XoErrorLockGuard lock;
    bool result = false;
    if (!context.evalExprAsBool(expression, 0, result)) {
        // A condition that cannot be evaluated for a piece counts as false for it.
        context.status = kXoExecStatusNormal;
        // The status and the pending error are both cleared, so one failed piece does not carry
        // its error into the next.
        XoErrorReset();
        result = false;
    }
    r_matched = result;
    return true;
}

namespace {

// Keeps (or, with `without`, drops) the pieces of the text between delimiters that the
// matcher accepts, including an empty last piece after a trailing delimiter.
void FilterText(XoExecContext& context, XoPatternMatcher& matcher, XoStringRef text, bool without, bool lines,
                XoStringRef& r_text) {
    // Empty text has no pieces to test. Without this return the loop would offer the matcher one
    // empty piece.
    if (XoStringIsEmpty(text)) {
        r_text = XoValueRetainAs(kXoEmptyString);
        return;
    }
    XoStringRef delimiter = lines ? context.lineDelimiter : context.itemDelimiter;
    XoStringOptions options = context.getStringOptions();
    XoAutoRef<XoString> result;
    if (!XoStringCreateMutable(0, result.out())) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return;
    }
    uint32_t length = XoStringGetLength(text);
    uint32_t start = 0;
    bool kept_any = false;
    for (;;) {
        XoRange found{length, 0};
        // An empty delimiter makes the whole text one piece. A match of zero length also ends the
        // search, because start would otherwise never advance and the loop would not finish.
        bool last = XoStringIsEmpty(delimiter) ||
                    !XoStringFind(text, XoRangeMake(start, length - start), delimiter, options, found) ||
                    found.length == 0;
        uint32_t end = last ? length : found.offset;
        bool matched = false;
        // A matcher that cannot run ends the whole filter: the pending error is replaced by a
        // script error and r_text is not set.
        if (!matcher.matchRange(context, text, XoRangeMake(start, end - start), matched)) {
            if (XoErrorIsPending()) XoErrorReset();
            context.raiseError(kXoExecErrorRegexPattern, nullptr);
            return;
        }
        // Keeps matching pieces normally and the others when "without" is set.
        if (matched != without) {
            // The delimiter goes before every kept piece but the first, so keeping "a" and "c" of
            // "a,b,c" gives "a,c". The flag is needed because the result can still be empty after
            // a piece was kept: ",a" with both pieces kept must regain its comma.
            if ((kept_any && !XoStringAppend(result.get(), delimiter)) ||
                !XoStringAppendSubstring(result.get(), text, XoRangeMake(start, end - start))) {
                XoErrorReset();
                context.raiseError(kXoExecErrorOutOfMemory, nullptr);
                return;
            }
            kept_any = true;
        }
        if (last) break;
        // For "a,b," start moves from 0 to 2 to 4, where nothing more is found and the empty last
        // piece is tested before the loop ends.
        start = found.offset + found.length;
    }
    r_text = result.take();
}

} // namespace

void XoStringsExecFilterWildcard(XoExecContext& context, XoStringRef text, XoStringRef pattern, bool without,
                                 bool lines, XoStringRef& r_text) {
    // No compile call is needed, since the wildcard form of it does nothing but return true.
    XoWildcardMatcher matcher(pattern, context.getStringOptions());
    FilterText(context, matcher, text, without, lines, r_text);
}

void XoStringsExecFilterRegex(XoExecContext& context, XoStringRef text, XoStringRef pattern, bool without,
                              bool lines, XoStringRef& r_text) {
    XoRegexMatcher matcher(pattern, context.getStringOptions());
    // Compiling first reports a bad pattern before any piece is tested, and matchRange refuses to
    // run without it.
    if (!matcher.compile(context)) {
        if (XoErrorIsPending()) XoErrorReset();
        context.raiseError(kXoExecErrorRegexPattern, nullptr);
        return;
    }
    FilterText(context, matcher, text, without, lines, r_text);
}

void XoStringsExecFilterExpression(XoExecContext& context, XoStringRef text, XoExpression* condition,
                                   bool without, bool lines, XoStringRef& r_text) {
    XoExpressionMatcher matcher(condition);
    FilterText(context, matcher, text, without, lines, r_text);
}
