// The offset functions over delimited chunks (lineOffset, itemOffset), characters (offset) and
// bytes (byteOffset). Each skips the first `skip` chunks and counts from the chunk after them
// (1 is the first chunk after the skipped ones); 0 means not found.
#include "exec/library_strings.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/values/data.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>

namespace {

// The 0-based number of the delimited chunk that holds the first occurrence of the needle
// after the skipped chunks. With wholeMatches only an occurrence that is a whole chunk counts:
// the search goes on from the end of each partial one.
bool FindDelimitedChunk(XoExecContext& context, XoStringRef needle, XoStringRef haystack,
                        XoStringRef delimiter, uint32_t skip, uint32_t& r_chunk) {
    XoStringOptions options = context.getStringOptions();
    uint32_t length = XoStringGetLength(haystack);
    uint32_t chunk = 0;
    XoRange found{0, 0}, before{0, 0}, after{0, 0};
    if (!XoStringDelimitedOffset(haystack, XoRangeMake(0, length), needle, delimiter, skip, options, chunk,
                                 &found, &before, &after))
        return false;
    if (!context.wholeMatches) {
        r_chunk = chunk;
        return true;
    }
    // A later search starts inside the chunk of the occurrence before it: its first chunk
    // begins where that chunk began, not at the search's start.
    uint32_t chunk_start = before.offset + before.length;
    for (;;) {
        if (found.offset == chunk_start && found.offset + found.length == after.offset) {
            r_chunk = chunk;
            return true;
        }
        uint32_t from = std::max(found.offset + found.length, found.offset + 1);
        if (from >= length) return false;
        uint32_t more = 0;
        if (!XoStringDelimitedOffset(haystack, XoRangeMake(from, length - from), needle, delimiter, 0,
                                     options, more, &found, &before, &after))
            return false;
        chunk += more;
        if (more > 0) chunk_start = before.offset + before.length;
    }
}

void DelimitedOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, XoStringRef delimiter,
                     uint32_t skip, uint32_t& r_offset) {
    uint32_t chunk = 0;
    r_offset = FindDelimitedChunk(context, needle, haystack, delimiter, skip, chunk) ? chunk - skip + 1 : 0;
}

} // namespace

void XoStringsEvalLineOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset) {
    DelimitedOffset(context, needle, haystack, context.lineDelimiter, skip, r_offset);
}

void XoStringsEvalItemOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                             uint32_t& r_offset) {
    DelimitedOffset(context, needle, haystack, context.itemDelimiter, skip, r_offset);
}

void XoStringsEvalOffset(XoExecContext& context, XoStringRef needle, XoStringRef haystack, uint32_t skip,
                         uint32_t& r_offset) {
    r_offset = 0;
    if (XoStringIsEmpty(needle)) return;
    uint32_t length = XoStringGetLength(haystack);
    // Characters to code units: the skipped characters end where the search starts.
    XoRange skipped{0, 0};
    if (!XoStringMapGraphemeIndices(haystack, XoRangeMake(0, skip), skipped)) {
        context.status = kXoExecStatusError;
        return;
    }
    uint32_t from = std::min(skipped.offset + skipped.length, length);
    XoRange found{0, 0};
    if (!XoStringFind(haystack, XoRangeMake(from, length - from), needle, context.getStringOptions(), found))
        return;
    // Code units back to characters: the number of characters before the occurrence.
    XoRange before{0, 0};
    if (!XoStringUnmapGraphemeIndices(haystack, XoRangeMake(0, found.offset), before)) {
        context.status = kXoExecStatusError;
        return;
    }
    r_offset = before.offset + before.length - skip + 1;
}

void XoStringsEvalByteOffset(XoExecContext&, XoDataRef needle, XoDataRef haystack, uint32_t skip,
                             uint32_t& r_offset) {
    uint32_t found = 0;
    r_offset = XoDataFirstIndexOf(haystack, needle, skip, kXoRangeToEnd, found) ? found + 1 : 0;
}
