// Editing mutable strings in place: prepending, inserting, removing, replacing, keeping a
// range, padding, case mapping; and normalising line endings into a new string. (Appending is
// in string.h.)
//
// Every editing function takes a mutable string first (an immutable one fails with an error
// pending), makes an indirect string direct before changing it, and returns false with the
// out-of-memory error pending when the string cannot grow; the text is then unchanged.
// Indexes and ranges are clamped to the string. A string may be inserted into itself.
#pragma once

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"

#include <cstdint>

// Appends one unit, or a surrogate pair above U+FFFF.
bool XoStringAppendCodepoint(XoStringRef string, XoCodepoint codepoint);

bool XoStringPrepend(XoStringRef string, XoStringRef prefix);
bool XoStringPrependSubstring(XoStringRef string, XoStringRef prefix, XoRange range);
bool XoStringPrependChars(XoStringRef string, const XoUnichar* units, uint32_t count);
bool XoStringPrependNativeChars(XoStringRef string, const char* chars, uint32_t count);
bool XoStringPrependChar(XoStringRef string, XoUnichar unit);
bool XoStringPrependNativeChar(XoStringRef string, char native);
bool XoStringPrependCodepoint(XoStringRef string, XoCodepoint codepoint);

bool XoStringInsert(XoStringRef string, uint32_t index, XoStringRef other);
bool XoStringInsertSubstring(XoStringRef string, uint32_t index, XoStringRef other, XoRange range);
bool XoStringInsertChars(XoStringRef string, uint32_t index, const XoUnichar* units, uint32_t count);
bool XoStringInsertNativeChars(XoStringRef string, uint32_t index, const char* chars, uint32_t count);
bool XoStringInsertChar(XoStringRef string, uint32_t index, XoUnichar unit);
bool XoStringInsertNativeChar(XoStringRef string, uint32_t index, char native);
bool XoStringInsertCodepoint(XoStringRef string, uint32_t index, XoCodepoint codepoint);

bool XoStringRemove(XoStringRef string, XoRange range);
// Keeps only the range.
bool XoStringSubstring(XoStringRef string, XoRange range);
bool XoStringReplace(XoStringRef string, XoRange range, XoStringRef replacement);
// Inserts `count` copies of the pad text at the index.
bool XoStringPad(XoStringRef string, uint32_t index, uint32_t count, XoStringRef pad);

// Options 2 and 3 lower-case the text through the simple mapping (native text through the
// native table); options 0 and 1 leave it alone.
bool XoStringFold(XoStringRef string, XoStringOptions options);
// Native text through the native case tables; UTF-16 text through the full, locale-sensitive
// mapping of the locale, which may change the length.
bool XoStringLowercase(XoStringRef string, XoLocaleRef locale);
bool XoStringUppercase(XoStringRef string, XoLocaleRef locale);
// The full, locale-sensitive mapping of the locale for any text: native text is mapped as
// UTF-16 too ("\u00DF" upper-cases to "SS", a Turkish "I" lower-cases to U+0131) and is stored
// natively again when the result has a native form.
bool XoStringLowercaseFully(XoStringRef string, XoLocaleRef locale);
bool XoStringUppercaseFully(XoStringRef string, XoLocaleRef locale);

// Line-ending styles.
enum XoLineEndingStyle : uint32_t {
    kXoLineEndingLF = 0,
    kXoLineEndingCR = 1,
    kXoLineEndingCRLF = 2,
};
// Options of XoStringNormalizeLineEndings.
enum : uint32_t {
    // U+2029 PARAGRAPH SEPARATOR becomes a line ending.
    kXoLineEndingOptionParagraphSeparator = 1,
    // U+2028 LINE SEPARATOR becomes U+000B.
    kXoLineEndingOptionLineSeparator = 2,
};
// A new immutable string in which every CR LF, lone CR and LF (and U+2029 under its option)
// is a line ending of the target style. The style of the source is judged from its first CR
// and its first LF: no CR is LF, a CR right before the first LF is CR LF, any other CR before
// the first LF (or a CR without any LF) is CR, and a LF before the first CR is LF.
bool XoStringNormalizeLineEndings(XoStringRef string, XoLineEndingStyle target, uint32_t options,
                                  XoStringRef& r_string, XoLineEndingStyle* r_found);
