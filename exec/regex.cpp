// Compiled regular expressions with their cache, and the matchText, matchChunk and replaceText
// functions built on them.
#include "exec/regex.h"

#include "exec/library_strings.h"
#include "foundation/text/string_index.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <memory>
#include <new>

namespace {

enum : uint32_t {
    kFlagCaseless = 1,
    kFlagMultiline = 2,
};

// One compiled pattern. The cache keeps its own copy of the pattern's text, so an entry never
// depends on the lifetime of the script value it was made from.
struct CacheEntry {
    std::unique_ptr<icu::RegexPattern> pattern;
    uint32_t groups = 0;
    icu::UnicodeString text;
    uint32_t flags = 0;
};

// The compiled patterns, most recently added first. Match records share an entry with the
// cache, so evicting an entry never pulls a pattern from under a record in use.
std::shared_ptr<CacheEntry> s_cache[kXoRegexCacheSize];

int32_t s_time_limit = kXoRegexTimeLimit;
int32_t s_stack_limit = kXoRegexStackLimit;

// A UTF-16 copy of the string's text; the string keeps its own storage (native text stays
// native for the operations that read its bytes).
bool UnicodeStringOf(XoStringRef string, icu::UnicodeString& r_text) {
    int32_t length = static_cast<int32_t>(XoStringGetLength(string));
    char16_t* buffer = r_text.getBuffer(length);
    if (buffer == nullptr) return false;
    XoStringGetChars(string, XoRangeMake(0, static_cast<uint32_t>(length)),
                     reinterpret_cast<XoUnichar*>(buffer));
    r_text.releaseBuffer(length);
    return true;
}

// The slot that receives a new entry when every slot is taken.
uint32_t EvictionSlot(const icu::UnicodeString& text) {
    return static_cast<uint32_t>(text.hashCode()) % kXoRegexCacheSize;
}

std::shared_ptr<CacheEntry> FindOrCompile(const icu::UnicodeString& text, uint32_t flags) {
    int32_t empty = -1;
    for (uint32_t i = 0; i < kXoRegexCacheSize; i++) {
        if (s_cache[i] == nullptr) {
            empty = static_cast<int32_t>(i);
            continue;
        }
        if (s_cache[i]->flags == flags && s_cache[i]->text == text) return s_cache[i];
    }
    UErrorCode status = U_ZERO_ERROR;
    UParseError parse_error;
    uint32_t icu_flags = ((flags & kFlagCaseless) != 0 ? UREGEX_CASE_INSENSITIVE : 0) |
                         ((flags & kFlagMultiline) != 0 ? UREGEX_MULTILINE : 0);
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(text, icu_flags, parse_error, status));
    if (U_FAILURE(status) || pattern == nullptr) return nullptr;
    std::shared_ptr<CacheEntry> entry(new (std::nothrow) CacheEntry, std::default_delete<CacheEntry>());
    if (entry == nullptr) return nullptr;
    std::unique_ptr<icu::RegexMatcher> probe(pattern->matcher(status));
    if (U_FAILURE(status) || probe == nullptr) return nullptr;
    entry->groups = static_cast<uint32_t>(probe->groupCount());
    entry->pattern = std::move(pattern);
    entry->text = text;
    entry->flags = flags;
    if (entry->text.isBogus()) return nullptr;
    uint32_t slot = empty >= 0 ? static_cast<uint32_t>(empty) : EvictionSlot(text);
    s_cache[slot] = std::move(s_cache[0]);
    s_cache[0] = entry;
    return entry;
}

// The text of the group, or empty when it did not take part.
bool GroupText(const XoRegexMatch* match, XoStringRef text, uint32_t group, XoValueRef& r_value) {
    uint32_t start = 0, end = 0;
    if (!XoRegexGetGroup(match, group, start, end)) {
        r_value = XoValueRetain(kXoEmptyString);
        return true;
    }
    XoStringRef part = nullptr;
    if (!XoStringCopySubstring(text, XoRangeMake(start, end - start), part)) return false;
    r_value = part;
    return true;
}

// The 1-based character positions of the group's first and last character, as text; both
// empty when the group did not take part.
bool GroupPositions(const XoRegexMatch* match, XoStringRef text, uint32_t group, XoValueRef& r_first,
                    XoValueRef& r_last) {
    uint32_t start = 0, end = 0;
    if (!XoRegexGetGroup(match, group, start, end)) {
        r_first = XoValueRetain(kXoEmptyString);
        r_last = XoValueRetain(kXoEmptyString);
        return true;
    }
    XoRange characters{0, 0};
    XoStringUnmapGraphemeIndices(text, XoRangeMake(start, end - start), characters);
    XoStringRef first = nullptr;
    if (!XoStringFormat(first, "%u", characters.offset + 1)) return false;
    XoStringRef last = nullptr;
    if (!XoStringFormat(last, "%d", static_cast<int32_t>(characters.offset + characters.length))) {
        XoValueRelease(first);
        return false;
    }
    r_first = first;
    r_last = last;
    return true;
}

// The group a slot of matchText receives: group 1 first, after group 49 the whole match.
uint32_t GroupOfSlot(uint32_t slot) {
    return (slot + 1) % kXoRegexGroupLimit;
}

// Compiles case-sensitively and runs over the whole text: true when the run completed, with
// the record handed over in r_match. A pattern that does not compile, or a run that fails,
// raises the error code.
bool CompileAndRun(XoExecContext& context, XoStringRef text, XoStringRef pattern, uint16_t code,
                   XoRegexMatch*& r_match, bool& r_matched) {
    XoRegexMatch* match = nullptr;
    if (!XoRegexCompile(pattern, true, match)) {
        context.raiseError(code, nullptr);
        return false;
    }
    bool matched = false;
    if (!XoRegexExecute(match, text, 0, XoStringGetLength(text), matched)) {
        XoRegexMatchDelete(match);
        context.raiseError(code, nullptr);
        return false;
    }
    r_match = match;
    r_matched = matched;
    return true;
}

void ReleaseSlots(XoValueRef* slots, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        XoValueRelease(slots[i]);
        slots[i] = nullptr;
    }
}

} // namespace

struct XoRegexMatch {
    std::shared_ptr<CacheEntry> entry;
    std::unique_ptr<icu::RegexMatcher> matcher;
    icu::UnicodeString subject;
    int32_t pairs[2 * kXoRegexGroupLimit];
};

bool XoRegexCompile(XoStringRef pattern, bool case_sensitive, XoRegexMatch*& r_match) {
    icu::UnicodeString text;
    if (!UnicodeStringOf(pattern, text)) return false;
    std::shared_ptr<CacheEntry> entry =
        FindOrCompile(text, case_sensitive ? 0u : static_cast<uint32_t>(kFlagCaseless));
    if (entry == nullptr) return false;
    std::unique_ptr<XoRegexMatch> match(new (std::nothrow) XoRegexMatch);
    if (match == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    match->matcher.reset(entry->pattern->matcher(status));
    if (U_FAILURE(status) || match->matcher == nullptr) return false;
    match->matcher->setTimeLimit(s_time_limit, status);
    match->matcher->setStackLimit(s_stack_limit, status);
    if (U_FAILURE(status)) return false;
    std::fill(std::begin(match->pairs), std::end(match->pairs), -1);
    match->entry = std::move(entry);
    r_match = match.release();
    return true;
}

void XoRegexMatchDelete(XoRegexMatch* match) {
    delete match;
}

uint32_t XoRegexGetGroupCount(const XoRegexMatch* match) {
    return match->entry->groups;
}

bool XoRegexGetGroup(const XoRegexMatch* match, uint32_t group, uint32_t& r_start, uint32_t& r_end) {
    if (group >= kXoRegexGroupLimit || match->pairs[2 * group] < 0) return false;
    r_start = static_cast<uint32_t>(match->pairs[2 * group]);
    r_end = static_cast<uint32_t>(match->pairs[2 * group + 1]);
    return true;
}

bool XoRegexSetSubject(XoRegexMatch* match, XoStringRef subject) {
    if (!UnicodeStringOf(subject, match->subject)) {
        XoErrorThrowOutOfMemory();
        return false;
    }
    match->matcher->reset(match->subject);
    return true;
}

namespace {

// Records the groups' offsets after a run; false when ICU fails to answer.
bool RecordGroups(XoRegexMatch* match, bool found, UErrorCode& x_status) {
    if (U_FAILURE(x_status)) return false;
    if (!found) return true;
    uint32_t groups = std::min(match->entry->groups, kXoRegexGroupLimit - 1);
    for (uint32_t group = 0; group <= groups; group++) {
        int32_t group_start = match->matcher->start(static_cast<int32_t>(group), x_status);
        int32_t group_end = match->matcher->end(static_cast<int32_t>(group), x_status);
        if (U_FAILURE(x_status)) return false;
        if (group_start < 0) continue;
        match->pairs[2 * group] = group_start;
        match->pairs[2 * group + 1] = group_end;
    }
    return true;
}

} // namespace

bool XoRegexExecuteRange(XoRegexMatch* match, uint32_t start, uint32_t length, bool& r_matched) {
    std::fill(std::begin(match->pairs), std::end(match->pairs), -1);
    int64_t total = match->subject.length();
    int64_t from = std::min<int64_t>(start, total);
    int64_t to = std::min<int64_t>(from + length, total);
    UErrorCode status = U_ZERO_ERROR;
    match->matcher->region(from, to, status);
    bool found = U_SUCCESS(status) && match->matcher->find(status);
    if (!RecordGroups(match, found, status)) return false;
    r_matched = found;
    return true;
}

bool XoRegexExecuteFrom(XoRegexMatch* match, uint32_t start, bool& r_matched) {
    std::fill(std::begin(match->pairs), std::end(match->pairs), -1);
    int64_t from = std::min<int64_t>(start, match->subject.length());
    UErrorCode status = U_ZERO_ERROR;
    // find(from) resets the matcher: the region is the whole subject again.
    bool found = match->matcher->find(from, status);
    if (!RecordGroups(match, found, status)) return false;
    r_matched = found;
    return true;
}

bool XoRegexExecute(XoRegexMatch* match, XoStringRef subject, uint32_t start, uint32_t length,
                    bool& r_matched) {
    return XoRegexSetSubject(match, subject) && XoRegexExecuteRange(match, start, length, r_matched);
}

void XoRegexSetLimits(int32_t time_limit, int32_t stack_limit) {
    s_time_limit = time_limit;
    s_stack_limit = stack_limit;
}

void XoRegexCacheFlush() {
    for (std::shared_ptr<CacheEntry>& slot : s_cache)
        slot.reset();
}

uint32_t XoRegexCacheGetCount() {
    return static_cast<uint32_t>(
        std::count_if(std::begin(s_cache), std::end(s_cache),
                      [](const std::shared_ptr<CacheEntry>& slot) { return slot != nullptr; }));
}

namespace {

// Fills every slot with the empty string (the variables of a text that did not match).
void FillEmpty(XoValueRef* slots, uint32_t count) {
    for (uint32_t i = 0; i < count; i++)
        slots[i] = XoValueRetain(kXoEmptyString);
}

} // namespace

void XoStringsEvalMatchText(XoExecContext& context, XoStringRef text, XoStringRef pattern, XoValueRef* slots,
                            uint32_t count, bool& r_result) {
    XoRegexMatch* match = nullptr;
    bool matched = false;
    if (!CompileAndRun(context, text, pattern, kXoExecErrorRegexPattern, match, matched)) return;
    ReleaseSlots(slots, count);
    if (!matched) FillEmpty(slots, count);
    for (uint32_t i = 0; matched && i < count; i++) {
        if (GroupText(match, text, GroupOfSlot(i), slots[i])) continue;
        ReleaseSlots(slots, count);
        XoRegexMatchDelete(match);
        context.status = kXoExecStatusError;
        return;
    }
    XoRegexMatchDelete(match);
    r_result = matched;
}

void XoStringsEvalMatchChunk(XoExecContext& context, XoStringRef text, XoStringRef pattern, XoValueRef* slots,
                             uint32_t count, bool& r_result) {
    XoRegexMatch* match = nullptr;
    bool matched = false;
    if (!CompileAndRun(context, text, pattern, kXoExecErrorRegexPattern, match, matched)) return;
    ReleaseSlots(slots, count);
    if (!matched) FillEmpty(slots, count);
    for (uint32_t i = 0; matched && i + 1 < count; i += 2) {
        if (GroupPositions(match, text, GroupOfSlot(i / 2), slots[i], slots[i + 1])) continue;
        ReleaseSlots(slots, count);
        XoRegexMatchDelete(match);
        context.status = kXoExecStatusError;
        return;
    }
    // With an odd number of variables the last one has no partner and becomes empty.
    if (matched && count % 2 == 1) slots[count - 1] = XoValueRetain(kXoEmptyString);
    XoRegexMatchDelete(match);
    r_result = matched;
}

void XoStringsEvalReplaceText(XoExecContext& context, XoStringRef text, XoStringRef pattern,
                              XoStringRef replacement, XoStringRef& r_string) {
    XoRegexMatch* compiled = nullptr;
    if (!XoRegexCompile(pattern, true, compiled)) {
        context.raiseError(kXoExecErrorReplaceTextPattern, nullptr);
        return;
    }
    std::unique_ptr<XoRegexMatch, void (*)(XoRegexMatch*)> match(compiled, XoRegexMatchDelete);
    XoAutoRef<XoString> result;
    if (!XoRegexSetSubject(match.get(), text) || !XoStringCreateMutable(0, result.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    uint32_t length = XoStringGetLength(text);
    bool anchored = XoStringGetLength(pattern) > 0 && XoStringGetCharAtIndex(pattern, 0) == '^';
    uint32_t offset = 0; // the text before it is in the result
    uint32_t from = 0;   // where the next search starts
    while (from < length) {
        bool matched = false;
        if (!XoRegexExecuteFrom(match.get(), from, matched)) {
            context.raiseError(kXoExecErrorReplaceTextPattern, nullptr);
            return;
        }
        uint32_t start = 0, end = 0;
        if (!matched || !XoRegexGetGroup(match.get(), 0, start, end)) break;
        if (start == end) {
            // An empty match replaces nothing: the search goes on after the next code point,
            // so that later non-empty matches are still replaced.
            if (anchored) break;
            from = start + (XoStringIsValidSurrogatePair(text, start) ? 2 : 1);
            continue;
        }
        if (!XoStringAppendSubstring(result.get(), text, XoRangeMake(offset, start - offset)) ||
            !XoStringAppend(result.get(), replacement)) {
            context.status = kXoExecStatusError;
            return;
        }
        offset = from = end;
        if (anchored) break;
    }
    if (offset < length &&
        !XoStringAppendSubstring(result.get(), text, XoRangeMake(offset, length - offset))) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = result.take();
}
