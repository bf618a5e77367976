// Command and function library: strings and byte data.
// Every operation takes the execution context first; results come back through the last, out
// argument (a value result is a new reference the caller owns), and failures are reported
// through the context's status and the execution error list.
#pragma once

#include "exec/library_types.h"

// The whole comes first and the part second, the reverse of the "is among" queries below. Both
// have the same type, so a swapped call compiles: with "abc" and "a" exchanged, it asks whether
// "a" begins with "abc".
void XoStringsEvalBeginsWith(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result);
void XoStringsEvalEndsWith(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result);
void XoStringsEvalContains(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result);
// Call this rather than negating XoStringsEvalContains at the call site: if a failed call leaves
// its bool false, a negation there would turn the failure into true.
void XoStringsEvalDoesNotContain(XoExecContext& context, XoStringRef whole, XoStringRef part, bool& r_result);
void XoStringsEvalBidiDirection(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
void XoStringsEvalMerge(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
void XoStringsEvalToLower(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
void XoStringsEvalToUpper(XoExecContext& context, XoStringRef string, XoStringRef& r_string);
// skip and r_offset are unsigned, so a negative number from a script has to be dealt with before
// the call: -1 converted to uint32_t arrives as 4294967295.
void XoStringsEvalByteOffset(XoExecContext& context, XoDataRef needle, XoDataRef haystack, uint32_t skip,
                             uint32_t& r_offset);
// This result and the length are signed, while the codepoint and native character codes are
// uint32_t. A non-const reference does not bind to a variable of the other signedness, so the
// caller's variable needs exactly the declared type.
void XoStringsEvalByteToNum(XoExecContext& context, XoStringRef string, int32_t& r_integer);
void XoStringsEvalLength(XoExecContext& context, XoStringRef string, int32_t& r_integer);
// Takes and returns a value where its neighbours have a string and a fixed integer, so the caller
// has to examine the result's type before using it as a number. The returned value is a reference
// to release.
void XoStringsEvalCharToNum(XoExecContext& context, XoValueRef value, XoValueRef& r_value);
void XoStringsEvalCodepointProperty(XoExecContext& context, XoStringRef character, XoStringRef property,
                                    XoValueRef& r_value);
void XoStringsEvalCodepointToNum(XoExecContext& context, XoStringRef string, uint32_t& r_code);
void XoStringsEvalNativeCharToNum(XoExecContext& context, XoStringRef string, uint32_t& r_code);
// The failure of a join for want of memory, for a caller that joins texts itself.
void XoStringsEvalConcatenateFailed(XoExecContext& context);
// Each join hands out a new reference. Joining three texts takes two calls, and the result of the
// first has to be released once the second has used it.
void XoStringsEvalConcatenate(XoExecContext& context, XoStringRef left, XoStringRef right,
                              XoStringRef& r_string);
// Same parameter types as the plain and the comma join, so the separator is chosen by the function
// called and not by an argument.
void XoStringsEvalConcatenateWithSpace(XoExecContext& context, XoStringRef left, XoStringRef right,
                                       XoStringRef& r_string);
void XoStringsEvalConcatenateWithComma(XoExecContext& context, XoStringRef left, XoStringRef right,
                                       XoStringRef& r_string);
// Both operands are data and so is the result; a caller holding text has to decide on an encoding
// before it gets here.
void XoStringsEvalConcatenateBytes(XoExecContext& context, XoDataRef left, XoDataRef right,
                                   XoDataRef& r_data);
// The values come as a bare pointer, which carries no length, so count must not exceed the number
// of entries in the array. The const keeps the function from replacing the entries through that
// pointer.
void XoStringsEvalFormat(XoExecContext& context, XoStringRef format, const XoValueRef* values, uint32_t count,
                         XoStringRef& r_string);
// The part comes first here and in all the "is among" forms that follow, unlike begins with, ends
// with and contains.
void XoStringsEvalIsAmongTheBytesOf(XoExecContext& context, XoDataRef part, XoDataRef whole, bool& r_result);
void XoStringsEvalIsNotAmongTheBytesOf(XoExecContext& context, XoDataRef part, XoDataRef whole,
                                       bool& r_result);
// From here to the codeunits form the parameter types are identical, so calling the wrong chunk
// kind compiles without a warning and has to be caught by testing.
void XoStringsEvalIsAmongTheLinesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result);
void XoStringsEvalIsAmongTheParagraphsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                         bool& r_result);
void XoStringsEvalIsAmongTheSentencesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result);
void XoStringsEvalIsAmongTheItemsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result);
void XoStringsEvalIsAmongTheWordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                    bool& r_result);
void XoStringsEvalIsAmongTheTruewordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result);
void XoStringsEvalIsAmongTheTokensOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                     bool& r_result);
void XoStringsEvalIsAmongTheCodepointsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                         bool& r_result);
void XoStringsEvalIsAmongTheCodeunitsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result);
// Each positive form above has a negated partner in this group or, for bytes, beside it. A new
// chunk kind needs both, since callers pick the function by operator and kind.
void XoStringsEvalIsNotAmongTheLinesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result);
void XoStringsEvalIsNotAmongTheParagraphsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                            bool& r_result);
void XoStringsEvalIsNotAmongTheSentencesOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result);
void XoStringsEvalIsNotAmongTheItemsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result);
void XoStringsEvalIsNotAmongTheWordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                       bool& r_result);
void XoStringsEvalIsNotAmongTheTruewordsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result);
void XoStringsEvalIsNotAmongTheTokensOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                        bool& r_result);
void XoStringsEvalIsNotAmongTheCodepointsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                            bool& r_result);
void XoStringsEvalIsNotAmongTheCodeunitsOf(XoExecContext& context, XoStringRef part, XoStringRef whole,
                                           bool& r_result);
// Takes a value and not a string, so the caller passes its operand as it is, with no conversion to
// text first.
void XoStringsEvalIsAnAsciiString(XoExecContext& context, XoValueRef value, bool& r_result);
void XoStringsEvalIsNotAnAsciiString(XoExecContext& context, XoValueRef value, bool& r_result);
// The offset queries take the needle, then the haystack, then the skip. The result is unsigned, so
// a caller cannot test for a negative number to learn that nothing was found.
void XoStringsEvalLineOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset);
void XoStringsEvalItemOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset);
void XoStringsEvalOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                         uint32_t& r_offset);
void XoStringsEvalParagraphOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                  uint32_t skip, uint32_t& r_offset);
void XoStringsEvalSentenceOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset);
void XoStringsEvalWordOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset);
void XoStringsEvalTruewordOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset);
void XoStringsEvalTokenOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                              uint32_t& r_offset);
void XoStringsEvalCodepointOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                  uint32_t skip, uint32_t& r_offset);
void XoStringsEvalCodeunitOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset);
// The slots are not const, so entries of the caller's array may be replaced, and each must be a
// valid XoValueRef variable. With an array of three, count may be at most 3. Whether the pattern
// matched comes back separately in r_result.
void XoStringsEvalMatchText(XoExecContext& context, XoStringRef text, XoStringRef pattern, XoValueRef* slots,
                            uint32_t count, bool& r_result);
// Shares its parameter types with XoStringsEvalMatchText, so exchanging the two compiles and only
// what lands in the slots would show it.
void XoStringsEvalMatchChunk(XoExecContext& context, XoStringRef text, XoStringRef pattern, XoValueRef* slots,
                             uint32_t count, bool& r_result);
void XoStringsEvalNormalizeText(XoExecContext& context, XoStringRef string, XoStringRef form,
                                XoStringRef& r_string);
// The code is signed here but unsigned in the three conversions below: -1 arrives as -1 in this
// one and as 4294967295 in the others, so a range check written for one does not suit the other.
// The result is data, not a string.
void XoStringsEvalNumToByte(XoExecContext& context, int32_t code, XoDataRef& r_data);
// The result is a general value, so the caller must not treat it as a string without checking,
// which it can do with the codepoint and native forms.
void XoStringsEvalNumToChar(XoExecContext& context, uint32_t code, XoValueRef& r_value);
void XoStringsEvalNumToCodepoint(XoExecContext& context, uint32_t code, XoStringRef& r_string);
void XoStringsEvalNumToNativeChar(XoExecContext& context, uint32_t code, XoStringRef& r_string);
// Hands the changed text out as a new reference and takes the text first. XoStringsExecReplace
// below takes the text last and has no out argument, so arguments cannot be copied from one call
// to the other.
void XoStringsEvalReplaceText(XoExecContext& context, XoStringRef text, XoStringRef pattern,
                              XoStringRef replacement, XoStringRef& r_string);
// The encoding comes first in both directions; decoding goes from data to a string and encoding
// from a string to data.
void XoStringsEvalTextDecode(XoExecContext& context, XoStringRef encoding, XoDataRef data,
                             XoStringRef& r_string);
void XoStringsEvalTextEncode(XoExecContext& context, XoStringRef encoding, XoStringRef string,
                             XoDataRef& r_data);
// without and lines are neighbouring bools, so a swap compiles: without = false, lines = true
// would become without = true, lines = false, changing both settings at once.
void XoStringsExecFilterWildcard(XoExecContext& context, XoStringRef text, XoStringRef pattern, bool without,
                                 bool lines, XoStringRef& r_text);
void XoStringsExecFilterRegex(XoExecContext& context, XoStringRef text, XoStringRef pattern, bool without,
                              bool lines, XoStringRef& r_text);
// The condition is an expression and not a pattern string, so it needs the context to be evaluated
// in.
void XoStringsExecFilterExpression(XoExecContext& context, XoStringRef text, XoExpression* condition,
                                   bool without, bool lines, XoStringRef& r_text);
// There is no out argument: the result is left in mutable_text itself. The caller must pass a
// string that may be changed, and one not shared with a holder that expects the old text.
void XoStringsExecReplace(XoExecContext& context, XoStringRef pattern, XoStringRef replacement,
                          XoStringRef mutable_text);
// The element delimiter comes before the key delimiter. Both are strings, so a swap compiles and
// would cut the text at the wrong places.
void XoStringsExecSplit(XoExecContext& context, XoStringRef text, XoStringRef element_delimiter,
                        XoStringRef key_delimiter, XoArrayRef& r_array);
// Takes no delimiter, unlike the two other splits, so a call cannot choose one.
void XoStringsExecSplitByColumn(XoExecContext& context, XoStringRef text, XoArrayRef& r_array);
// Has one delimiter where XoStringsExecSplit has two, as there is no key part to separate from an
// element.
void XoStringsExecSplitAsSet(XoExecContext& context, XoStringRef text, XoStringRef delimiter,
                             XoArrayRef& r_array);
