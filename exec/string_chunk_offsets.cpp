// The chunk offset functions (paragraphoffset, sentenceoffset, wordoffset, truewordoffset,
// tokenoffset, codepointoffset, codeunitoffset): the number of the first chunk after the
// skipped ones that holds the needle (or, with wholeMatches, equals it), counted from the first
// chunk after them; 0 when there is none.
#include "exec/library_strings.h"

#include "script/interpreter/chunk_iterator.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/chunk_types.h"

namespace {

// Finds a needle among the chunks of a haystack through one shared helper, to which each evaluator
// below adds only its chunk type. The helper builds an iterator of that type over the haystack,
// asks it to search past the skipped chunks and stores the number it answers. Whether a chunk must
// equal the needle or just hold it is read from the context on each call, not passed by the
// caller.
void XoStringsChunkOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                          uint32_t chunk_type, uint32_t& r_offset) {
    XoTextChunkIteratorHolder chunks(XoChunkIteratorCreateForContext(context, haystack, chunk_type));
    // On this path r_offset keeps whatever the caller had in it, so the status must be checked
    // before the number is used.
    if (chunks == nullptr) {
        context.status = kXoExecStatusError;
        return;
    }
    // The count starts after the skipped chunks: looking for the word "c" in "a b c" with skip 1
    // gives 2, not 3.
    r_offset = chunks->find(needle, skip, nullptr, context.wholeMatches != 0);
}

} // namespace

void XoStringsEvalParagraphOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                  uint32_t skip, uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeParagraph, r_offset);
}

void XoStringsEvalSentenceOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeSentence, r_offset);
}

void XoStringsEvalWordOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeWord, r_offset);
}

void XoStringsEvalTruewordOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeTrueWord, r_offset);
}

void XoStringsEvalTokenOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                              uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeToken, r_offset);
}

void XoStringsEvalCodepointOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                  uint32_t skip, uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeCodePoint, r_offset);
}

// Differs from the code point form once a character needs two UTF-16 units: for "b" after U+1F600
// the code point offset is 2 and the code unit offset is 3.
void XoStringsEvalCodeunitOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                                 uint32_t skip, uint32_t& r_offset) {
    XoStringsChunkOffset(context, needle, haystack, skip, kXoChunkTypeCodeUnit, r_offset);
}
