// The string operations behind the text functions and operators that the chunk
// expressions rest on: case conversion, length, "is among the (chunk)s of", "is ascii", the
// replace command and bidiDirection.
#include "exec/library_strings.h"
#include "foundation/text/bidi.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"

namespace {

// The locale of case mapping. The engine keeps no locale of the user yet, so this is the root
// locale: the full Unicode mappings with no language's tailoring.
constexpr XoLocaleRef kCaseLocale = nullptr;

// The full mappings, which may change the length ("\u00DF" upper-cases to "SS").
void ChangeCase(XoExecContext& context, XoStringRef string, bool upper, XoStringRef& r_string) {
    // The mapping edits a mutable copy, so the caller's string keeps its case. XoAutoRef releases
    // the copy on the failure path.
    XoAutoRef<XoString> copy;
    // The copy has to succeed before either mapping runs on it. A failure of the copy or of the
    // mapping sets the error status and leaves r_string unwritten.
    if (!XoStringMutableCopy(string, copy.out()) ||
        !(upper ? XoStringUppercaseFully(copy.get(), kCaseLocale)
                : XoStringLowercaseFully(copy.get(), kCaseLocale))) {
        context.status = kXoExecStatusError;
        return;
    }
    // Gives up the XoAutoRef's hold on the copy, which would otherwise be released on return while
    // r_string still pointed to it.
    r_string = copy.take();
}

// Shared by each pair of "is among" and "is not among" functions below, which differ only in the
// chunk type and the negate flag.
void IsAmong(XoExecContext& context, XoStringRef part, XoStringRef whole, uint32_t chunk_type, bool negate,
             bool& r_result) {
    bool among = false;
    // Comparing with negate flips the answer when it is set: among true gives true for negate
    // false, and false for negate true. When the test itself fails, r_result stays as the caller
    // set it, so a failure never reads as "not among".
    if (XoTextChunkIsAmong(context, part, whole, chunk_type, among)) r_result = among != negate;
}

// An array is answered with false before any conversion is tried. For other values a failed
// conversion returns with r_result unwritten, which the negated form has to allow for.
void IsAscii(XoExecContext& context, XoValueRef value, bool& r_result) {
    if (XoValueGetTypeCode(value) == kXoValueTypeCodeArray) {
        r_result = false;
        return;
    }
    XoAutoRef<XoString> string;
    if (!context.convertToString(value, string.out())) return;
    uint32_t length = XoStringGetLength(string.get());
    // Starting from length > 0 makes the empty string not ascii. The flag is also part of the loop
    // condition, so the scan stops at the first unit that fails.
    bool ascii = length > 0;
    for (uint32_t i = 0; i < length && ascii; i++) {
        // The scan goes by code unit, not by character: 127 passes and 128 fails, and the halves
        // of a surrogate pair fail as well, being far above the limit.
        XoUnichar unit = XoStringGetCharAtIndex(string.get(), i);
        // A NUL would end the string's C form early, so it is not ascii either.
        ascii = unit != 0 && unit < 128;
    }
    r_result = ascii;
}

} // namespace

void XoStringsEvalToLower(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    ChangeCase(context, string, false, r_string);
}

void XoStringsEvalToUpper(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    ChangeCase(context, string, true, r_string);
}

// The answer is one of two names, "ltr" or "rtl", with no third value for text of mixed or no
// direction. The name is made into a new string, and if that fails r_string is left unwritten.
void XoStringsEvalBidiDirection(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    XoStringRef direction = nullptr;
    const char* name = XoStringResolvesLeftToRight(string) ? "ltr" : "rtl";
    if (!XoStringCreateWithCString(name, direction)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_string = direction;
}

// Edits mutable_text in place instead of returning a new string, so the caller must pass a string
// that can be changed. Matching follows the context's string options.
void XoStringsExecReplace(XoExecContext& context, XoStringRef pattern, XoStringRef replacement,
                          XoStringRef mutable_text) {
    if (!XoStringFindAndReplace(mutable_text, pattern, replacement, context.getStringOptions()))
        context.status = kXoExecStatusError;
}

// Length is counted in grapheme clusters, not code units: the range of all units is mapped back to
// a range of characters, whose length is the answer. "e", a combining accent and "x" are three
// units but give 2.
void XoStringsEvalLength(XoExecContext&, XoStringRef string, int32_t& r_integer) {
    XoRange characters{0, 0};
    XoStringUnmapGraphemeIndices(string, {0, XoStringGetLength(string)}, characters);
    r_integer = static_cast<int32_t>(characters.length);
}

// The length test comes first so that an empty part is never among the bytes, whatever
// XoDataContains would answer for it.
void XoStringsEvalIsAmongTheBytesOf(XoExecContext&, XoDataRef part, XoDataRef whole, bool& r_result) {
    r_result = XoDataGetLength(part) > 0 && XoDataContains(whole, part);
}

// The negation spans both tests, so an empty part gives true here, the exact opposite of the
// positive form.
void XoStringsEvalIsNotAmongTheBytesOf(XoExecContext&, XoDataRef part, XoDataRef whole, bool& r_result) {
    r_result = !(XoDataGetLength(part) > 0 && XoDataContains(whole, part));
}

void XoStringsEvalIsAnAsciiString(XoExecContext& context, XoValueRef value, bool& r_result) {
    IsAscii(context, value, r_result);
}

// The exact opposite of the positive form where there is an answer: an array, an empty string and
// a string with a NUL all give true.
void XoStringsEvalIsNotAnAsciiString(XoExecContext& context, XoValueRef value, bool& r_result) {
    // A local takes the positive answer, so r_result isn't touched before it is known whether the
    // conversion worked.
    bool ascii = false;
    IsAscii(context, value, ascii);
    // After a failed conversion ascii still holds its initial false, and without this check the
    // result would be set to true.
    if (!context.hasError()) r_result = !ascii;
}

void XoStringsEvalIsAmongTheLinesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeLine, false, r_result);
}

// The negation is left to IsAmong and not applied to the result here, since only IsAmong knows
// whether the test gave an answer.
void XoStringsEvalIsNotAmongTheLinesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeLine, true, r_result);
}

void XoStringsEvalIsAmongTheParagraphsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                         bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeParagraph, false, r_result);
}

void XoStringsEvalIsNotAmongTheParagraphsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                            bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeParagraph, true, r_result);
}

void XoStringsEvalIsAmongTheSentencesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeSentence, false, r_result);
}

void XoStringsEvalIsNotAmongTheSentencesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeSentence, true, r_result);
}

void XoStringsEvalIsAmongTheItemsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeItem, false, r_result);
}

void XoStringsEvalIsNotAmongTheItemsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeItem, true, r_result);
}

void XoStringsEvalIsAmongTheWordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeWord, false, r_result);
}

void XoStringsEvalIsNotAmongTheWordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeWord, true, r_result);
}

// Truewords have a chunk type of their own, apart from that of words, so the two tests may split
// the same text differently.
void XoStringsEvalIsAmongTheTruewordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeTrueWord, false, r_result);
}

void XoStringsEvalIsNotAmongTheTruewordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeTrueWord, true, r_result);
}

// Code points are finer than characters: a base letter and its combining accent are one character
// but two code points.
void XoStringsEvalIsAmongTheCodepointsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                         bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeCodePoint, false, r_result);
}

void XoStringsEvalIsNotAmongTheCodepointsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                            bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeCodePoint, true, r_result);
}

// Finer again than code points: a code point above U+FFFF takes two code units in UTF-16.
void XoStringsEvalIsAmongTheCodeunitsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeCodeUnit, false, r_result);
}

void XoStringsEvalIsNotAmongTheCodeunitsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeCodeUnit, true, r_result);
}

void XoStringsEvalIsAmongTheTokensOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                     bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeToken, false, r_result);
}

// As with the other negated forms, a failed test leaves r_result unwritten, so the caller should
// check the context before using it.
void XoStringsEvalIsNotAmongTheTokensOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result) {
    IsAmong(context, part, whole, kXoChunkTypeToken, true, r_result);
}
