// Regular expressions for scripts, and the pattern matchers of the filter command.
//
// Patterns are compiled by ICU's regular-expression engine over UTF-16 code units. The last 20
// compiled patterns are kept: a pattern used again (same text, same flags) is not recompiled.
// Every run of a pattern is bounded in time and in backtracking memory, so a pathological
// pattern fails instead of hanging the engine; such a failure is reported apart from "no match".
//
// A match record is made for one matching operation and deleted by its caller; it holds the
// compiled pattern, the subject last given to it, and the (start, end) code-unit offsets of
// group 0 (the whole match) to group 49 after a successful run, -1 for a group that did not
// take part.
#pragma once

#include "foundation/text/string.h"

#include <cstdint>

class XoExecContext;
class XoExpression;
struct XoRegexMatch;

// The groups a match record reports: group 0 and 49 capture groups.
inline constexpr uint32_t kXoRegexGroupLimit = 50;
// The number of patterns kept compiled.
inline constexpr uint32_t kXoRegexCacheSize = 20;
// Bounds on one run of a pattern: ICU's time limit (in its steps of roughly a millisecond) and
// the memory its backtracking stack may use.
inline constexpr int32_t kXoRegexTimeLimit = 3000;
inline constexpr int32_t kXoRegexStackLimit = 8 * 1024 * 1024;
// Sets the bounds for the match records made afterwards (tests use small ones).
void XoRegexSetLimits(int32_t time_limit, int32_t stack_limit);

// A match record for the pattern, compiled case-sensitively or caselessly; false (nothing
// pending) when the pattern does not compile or memory runs out.
bool XoRegexCompile(XoStringRef pattern, bool case_sensitive, XoRegexMatch*& r_match);
void XoRegexMatchDelete(XoRegexMatch* match);

// The number of capture groups of the compiled pattern (not counting group 0).
uint32_t XoRegexGetGroupCount(const XoRegexMatch* match);
// The code-unit offsets of a group after a successful run; false when the group did not take
// part or lies beyond the limit.
bool XoRegexGetGroup(const XoRegexMatch* match, uint32_t group, uint32_t& r_start, uint32_t& r_end);

// Gives the record the text of the subject (copied as UTF-16 once; later runs over ranges of
// it need no copy). False when memory runs out.
bool XoRegexSetSubject(XoRegexMatch* match, XoStringRef subject);
// Runs the pattern over the code units [start, start + length) of the subject, which the run
// sees as a whole text of its own ("^" matches at start). True when the run completed, with
// r_matched telling whether the pattern matched; false when it failed (time or stack limit).
bool XoRegexExecuteRange(XoRegexMatch* match, uint32_t start, uint32_t length, bool& r_matched);
// Searches the subject from the code unit on, seeing the whole of it: "^" matches only at the
// subject's start and look-behinds see the text before the code unit. Results as above.
bool XoRegexExecuteFrom(XoRegexMatch* match, uint32_t start, bool& r_matched);
// Both steps in one.
bool XoRegexExecute(XoRegexMatch* match, XoStringRef subject, uint32_t start, uint32_t length,
                    bool& r_matched);

// Drops every compiled pattern.
void XoRegexCacheFlush();
// The number of patterns the cache holds now.
uint32_t XoRegexCacheGetCount();

// The matchers of the filter command. Each is made from the pattern and the context's compare
// options (bit 0 normalise, bit 1 caseless); compile must succeed before matching.
class XoPatternMatcher {
  public:
    XoPatternMatcher(XoStringRef pattern, uint32_t options);
    virtual ~XoPatternMatcher();
    XoPatternMatcher(const XoPatternMatcher&) = delete;
    XoPatternMatcher& operator=(const XoPatternMatcher&) = delete;

    // False when the pattern cannot be used.
    virtual bool compile(XoExecContext& context) = 0;
    // Whether the code units of the range of the source match as a whole. False when matching
    // failed (an execution limit), which the caller reports.
    virtual bool matchRange(XoExecContext& context, XoStringRef source, XoRange range, bool& r_matched) = 0;
    // Whether the whole text matches; the text of a key or element is matched this way.
    virtual bool matchText(XoExecContext& context, XoStringRef text, bool& r_matched);
    // Whether the key's text, or (with `elements`) the element under the key converted to a
    // string, matches as a whole. An element that cannot be fetched or converted does not
    // match. False when matching failed.
    bool matchKeyOrElement(XoExecContext& context, XoArrayRef array, XoNameRef key, bool elements,
                           bool& r_matched);

  protected:
    XoStringRef pattern;
    uint32_t options;
};

class XoWildcardMatcher final : public XoPatternMatcher {
  public:
    using XoPatternMatcher::XoPatternMatcher;
    bool compile(XoExecContext& context) override;
    bool matchRange(XoExecContext& context, XoStringRef source, XoRange range, bool& r_matched) override;
};

class XoRegexMatcher final : public XoPatternMatcher {
  public:
    XoRegexMatcher(XoStringRef pattern, uint32_t options);
    ~XoRegexMatcher() override;
    bool compile(XoExecContext& context) override;
    bool matchRange(XoExecContext& context, XoStringRef source, XoRange range, bool& r_matched) override;
    // Matches the text's composed form.
    bool matchText(XoExecContext& context, XoStringRef text, bool& r_matched) override;

  private:
    XoRegexMatch* match = nullptr;
    XoStringRef subject = nullptr; // the source whose text the record holds (retained)
};

class XoExpressionMatcher final : public XoPatternMatcher {
  public:
    explicit XoExpressionMatcher(XoExpression* expression);
    bool compile(XoExecContext& context) override;
    bool matchRange(XoExecContext& context, XoStringRef source, XoRange range, bool& r_matched) override;

  private:
    XoExpression* expression; // not owned
};

// The native wildcard matcher over bytes: "*" any run, "?" any one character, "[...]" a set
// ("!" first negates, "]" first is a member, "a-c" a range, exact comparison), any other byte
// itself, lowered by the ASCII rules first when caseless.
bool XoWildcardMatchNative(const char* text, uint32_t text_length, const char* pattern,
                           uint32_t pattern_length, bool caseless);
