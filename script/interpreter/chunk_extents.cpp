// Text chunk extents: the code-unit range that a run of chunks occupies in a region of a text,
// the count of chunks in a region, and ordinal and position resolution. Lines and items are
// separated by the context's delimiters (of any length) compared under its string options, and
// each text remembers the last line or item place found in it, so that a counted loop over its
// chunks walks it once; a one-unit separator that matches only itself is counted in one pass,
// and a negative position finds its place by a scan from the end;
// words are runs of non-white-space or double-quoted phrases; characters are grapheme clusters;
// sentences and true words come from the locale's break iterators.
#include "exec/random_generator.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/chunk_resolve.h"
#include "script/interpreter/exec_context.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr XoUnichar kLineFeed = 0x000A;
constexpr XoUnichar kParagraphSeparator = 0x2029;

bool IsDelimited(uint32_t chunk_type) {
    return chunk_type == kXoChunkTypeLine || chunk_type == kXoChunkTypeItem ||
           chunk_type == kXoChunkTypeParagraph;
}

bool IsSpaceAt(XoStringRef text, uint32_t index) {
    return XoUnicodeIsWhitespace(XoStringGetCharAtIndex(text, index));
}

// The delimiter of lines or items; null for paragraphs, which a line feed ends.
XoStringRef DelimiterOf(XoExecContext& context, uint32_t chunk_type) {
    if (chunk_type == kXoChunkTypeParagraph) return nullptr;
    return chunk_type == kXoChunkTypeItem ? context.itemDelimiter : context.lineDelimiter;
}

// Whether lines or items are separated by one unit that matches only itself, and which: any
// unit below "A" does, as does every unit under exact comparison; a surrogate half never does.
// Such a separator is a plain scan for that unit: the general search sets up its comparison
// anew on every call, which dominates when a text is walked delimiter by delimiter.
bool PlainSeparator(XoExecContext& context, uint32_t chunk_type, XoUnichar& r_unit) {
    if (chunk_type == kXoChunkTypeParagraph) return false;
    XoStringRef delimiter = DelimiterOf(context, chunk_type);
    if (delimiter == nullptr || XoStringGetLength(delimiter) != 1) return false;
    XoUnichar unit = XoStringGetCharAtIndex(delimiter, 0);
    if ((unit >= 0x41 && context.getStringOptions() != kXoStringOptionsExact) ||
        (unit >= 0xD800 && unit <= 0xDFFF))
        return false;
    r_unit = unit;
    return true;
}

// The next separator in [from, end): the line or item delimiter, or for paragraphs a line feed
// (and, when `paragraph_end`, also a paragraph separator).
bool FindSeparator(XoExecContext& context, XoStringRef text, uint32_t chunk_type, uint32_t from, uint32_t end,
                   bool paragraph_end, XoRange& r_found) {
    if (from >= end) return false;
    if (chunk_type == kXoChunkTypeParagraph) {
        for (uint32_t i = from; i < end; i++) {
            XoUnichar unit = XoStringGetCharAtIndex(text, i);
            if (unit == kLineFeed || (paragraph_end && unit == kParagraphSeparator)) {
                r_found = {i, 1};
                return true;
            }
        }
        return false;
    }
    XoStringRef delimiter = DelimiterOf(context, chunk_type);
    if (delimiter == nullptr || XoStringGetLength(delimiter) == 0) return false;
    XoUnichar unit = 0;
    if (PlainSeparator(context, chunk_type, unit)) {
        uint32_t at = 0;
        if (!XoStringFirstIndexOfCharInRange(text, unit, {from, end - from}, kXoStringOptionsExact, at))
            return false;
        r_found = {at, 1};
        return true;
    }
    return XoStringFind(text, {from, end - from}, delimiter, context.getStringOptions(), r_found);
}

// Where the walk over the first `skip` chunks of the region may begin: from the text's
// remembered place when it was found for the same delimiting and region at or before chunk
// `skip` (a counted loop over the lines of a text then walks it once), else from the start.
void RecallChunkPlace(XoExecContext& context, XoStringRef text, uint32_t chunk_type, uint32_t region_start,
                      uint32_t end, uint32_t skip, uint32_t& r_index, uint32_t& r_position,
                      uint32_t& r_last_length) {
    r_index = 0;
    r_position = region_start;
    r_last_length = 0;
    XoStringChunkPosition known;
    if (skip == 0 || !XoStringGetChunkPosition(text, known)) return;
    if (known.kind != chunk_type || known.delimiter != DelimiterOf(context, chunk_type) ||
        known.options != context.getStringOptions() || known.region_start != region_start ||
        known.region_end != end || known.index > skip)
        return;
    r_index = known.index;
    r_position = known.offset;
    r_last_length = known.last_length;
}

void DelimitedExtent(XoExecContext& context, XoStringRef text, uint32_t chunk_type, uint32_t region_start,
                     uint32_t end, uint32_t skip, uint32_t count, bool include_delimiter, bool more_follow,
                     uint32_t& r_start, uint32_t& r_finish, uint32_t& r_padding) {
    uint32_t position, last_length, known;
    RecallChunkPlace(context, text, chunk_type, region_start, end, skip, known, position, last_length);
    XoRange match{0, 0};
    for (uint32_t i = known; i < skip; i++) {
        if (!FindSeparator(context, text, chunk_type, position, end, false, match)) {
            r_padding = skip - i;
            position = end;
            break;
        }
        position = match.offset + match.length;
        last_length = match.length;
    }
    if (r_padding == 0 && skip > known)
        XoStringSetChunkPosition(text,
                                 {chunk_type, DelimiterOf(context, chunk_type), context.getStringOptions(),
                                  region_start, end, skip, position, last_length});
    uint32_t start = position;
    uint32_t finish = end;
    for (uint32_t k = 0; k < count; k++) {
        if (position >= end || !FindSeparator(context, text, chunk_type, position, end, true, match)) {
            finish = end;
            break;
        }
        last_length = match.length;
        if (k + 1 == count) {
            finish = match.offset;
            break;
        }
        position = match.offset + match.length;
    }
    if (include_delimiter && !more_follow) {
        if (finish < end)
            finish = std::min(end, finish + last_length);
        else if (r_padding == 0 && start > region_start)
            start -= std::min(start - region_start, last_length);
    }
    r_start = start;
    r_finish = finish;
}

void WordExtent(XoExecContext& context, XoStringRef text, uint32_t region_start, uint32_t end, uint32_t skip,
                uint32_t count, bool include_delimiter, bool more_follow, uint32_t& r_start,
                uint32_t& r_finish) {
    XoStringOptions options = context.getStringOptions();
    uint32_t position = region_start;
    while (position < end && IsSpaceAt(text, position))
        position++;
    for (uint32_t i = 0; i < skip && position < end; i++)
        XoTextWordStep(text, context.lineDelimiter, options, end, true, position);
    uint32_t start = std::min(position, end);
    for (uint32_t k = 0; k < count && position < end; k++)
        XoTextWordStep(text, context.lineDelimiter, options, end, k + 1 < count, position);
    uint32_t finish = std::min(position, end);
    if (!include_delimiter || more_follow) {
        while (finish > start && IsSpaceAt(text, finish - 1))
            finish--;
    } else {
        // A deleted word takes the white space after it, or the space before it when it ends the text.
        uint32_t after = finish;
        while (after < end && IsSpaceAt(text, after))
            after++;
        if (after > finish) {
            finish = after;
        } else {
            while (start > region_start && IsSpaceAt(text, start - 1))
                start--;
        }
    }
    r_start = start;
    r_finish = finish;
}

// The text of the region: the text itself (retained) when the region is all of it.
bool RegionText(XoStringRef text, uint32_t region_start, uint32_t end, XoAutoRef<XoString>& r_region) {
    if (region_start == 0 && end == XoStringGetLength(text)) {
        r_region.reset(XoValueRetainAs(text));
        return true;
    }
    return XoStringCopySubstring(text, {region_start, end - region_start}, r_region.out());
}

// Maps (skip, count) in the unit to a code-unit range of the region; false when memory ran out.
bool UnitExtent(uint32_t chunk_type, XoStringRef text, uint32_t region_start, uint32_t end, uint32_t skip,
                uint32_t count, uint32_t& r_start, uint32_t& r_finish) {
    XoAutoRef<XoString> region;
    if (!RegionText(text, region_start, end, region)) return false;
    XoRange mapped{0, 0};
    bool mapped_ok;
    switch (chunk_type) {
    case kXoChunkTypeSentence:
        mapped_ok = XoStringMapSentenceIndices(region.get(), nullptr, {skip, count}, mapped);
        break;
    case kXoChunkTypeTrueWord:
        mapped_ok = XoStringMapTrueWordIndices(region.get(), nullptr, {skip, count}, mapped);
        break;
    case kXoChunkTypeCodePoint:
        mapped_ok = XoStringMapIndices(region.get(), kXoStringUnitCodepoint, {skip, count}, mapped);
        break;
    default:
        mapped_ok = XoStringMapIndices(region.get(), kXoStringUnitGrapheme, {skip, count}, mapped);
        break;
    }
    if (!mapped_ok) {
        r_start = r_finish = end;
        return !XoErrorIsPending();
    }
    r_start = region_start + mapped.offset;
    r_finish = r_start + mapped.length;
    return true;
}

} // namespace

void XoTextWordStep(XoStringRef text, XoStringRef line_delimiter, XoStringOptions options, uint32_t end,
                    bool skip_trailing_space, uint32_t& x_position) {
    uint32_t position = x_position;
    if (position < end && XoStringGetCharAtIndex(text, position) == '"') {
        uint32_t quote = position + 1;
        while (quote < end && XoStringGetCharAtIndex(text, quote) != '"')
            quote++;
        XoRange line_end{0, 0};
        bool has_line_end =
            line_delimiter != nullptr && XoStringGetLength(line_delimiter) > 0 && position + 1 < end &&
            XoStringFind(text, {position + 1, end - position - 1}, line_delimiter, options, line_end);
        if (has_line_end && line_end.offset < quote)
            position = line_end.offset + line_end.length;
        else
            position = quote < end ? quote + 1 : end;
    } else {
        while (position < end && !IsSpaceAt(text, position))
            position++;
    }
    if (skip_trailing_space)
        while (position < end && IsSpaceAt(text, position))
            position++;
    x_position = position;
}

void XoTextChunkExtent(XoExecContext& context, XoStringRef text, uint32_t region_start,
                       uint32_t region_length, uint32_t chunk_type, uint32_t skip, uint32_t count,
                       uint32_t& r_start, uint32_t& r_finish, bool include_delimiter, bool more_follow,
                       uint32_t& r_padding) {
    r_padding = 0;
    r_start = r_finish = 0;
    if (count == 0 && chunk_type != kXoChunkTypeChar && chunk_type != kXoChunkTypeWord) return;
    uint32_t length = XoStringGetLength(text);
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(length, uint64_t{region_start} + region_length));
    if (end == 0) {
        r_padding = skip;
        return;
    }
    region_start = std::min(region_start, end);
    uint32_t start = region_start;
    uint32_t finish = region_start;
    switch (chunk_type) {
    case kXoChunkTypeLine:
    case kXoChunkTypeItem:
    case kXoChunkTypeParagraph:
        DelimitedExtent(context, text, chunk_type, region_start, end, skip, count, include_delimiter,
                        more_follow, start, finish, r_padding);
        break;
    case kXoChunkTypeWord:
        WordExtent(context, text, region_start, end, skip, count, include_delimiter, more_follow, start,
                   finish);
        break;
    case kXoChunkTypeToken: {
        uint32_t index = 0;
        bool first = true;
        start = finish = end;
        XoTextChunkWalkTokens(context, text, region_start, end - region_start,
                              [&](uint32_t at, uint32_t token_length) {
                                  if (index >= skip) {
                                      if (first) start = at;
                                      first = false;
                                      finish = at + token_length;
                                  }
                                  return ++index < uint64_t{skip} + count;
                              });
        break;
    }
    case kXoChunkTypeSentence:
    case kXoChunkTypeTrueWord:
    case kXoChunkTypeChar:
    case kXoChunkTypeCodePoint:
        if (!UnitExtent(chunk_type, text, region_start, end, skip, count, start, finish)) context.status = 0;
        break;
    default:
        start = static_cast<uint32_t>(std::min<uint64_t>(end, uint64_t{region_start} + skip));
        finish = static_cast<uint32_t>(std::min<uint64_t>(end, uint64_t{start} + count));
        break;
    }
    r_start = std::min(start, end);
    r_finish = std::min(finish, end);
}

bool XoTextChunkCount(XoExecContext& context, uint32_t chunk_type, XoStringRef text, uint32_t region_start,
                      uint32_t region_length, uint32_t& r_count) {
    uint32_t length = XoStringGetLength(text);
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(length, uint64_t{region_start} + region_length));
    uint32_t count = 0;
    if (region_length == 0 || region_start >= length) {
        r_count = 0;
        return true;
    }
    XoUnichar unit = 0;
    if (IsDelimited(chunk_type) && PlainSeparator(context, chunk_type, unit)) {
        // The same count as the walk below, from one pass over the region.
        count = 1 + XoStringCountChar(text, {region_start, end - region_start}, unit, kXoStringOptionsExact);
        if (XoStringGetCharAtIndex(text, end - 1) == unit) count--;
    } else if (IsDelimited(chunk_type)) {
        // A text that ends with its delimiter has no empty last chunk; one delimiter alone is one
        // empty chunk.
        uint32_t position = region_start;
        for (;;) {
            count++;
            XoRange match{0, 0};
            if (!FindSeparator(context, text, chunk_type, position, end, false, match)) break;
            position = match.offset + match.length;
            if (position >= end) break;
        }
    } else if (chunk_type == kXoChunkTypeWord) {
        uint32_t position = region_start;
        for (;;) {
            while (position < end && IsSpaceAt(text, position))
                position++;
            if (position >= end) break;
            XoTextWordStep(text, context.lineDelimiter, context.getStringOptions(), end, false, position);
            count++;
        }
    } else if (chunk_type == kXoChunkTypeToken) {
        if (!XoTextChunkWalkTokens(context, text, region_start, end - region_start, [&](uint32_t, uint32_t) {
                count++;
                return true;
            }))
            return false;
    } else if (chunk_type == kXoChunkTypeCodeUnit || chunk_type == kXoChunkTypeByte) {
        count = end - region_start;
    } else {
        XoAutoRef<XoString> region;
        if (!RegionText(text, region_start, end, region)) return false;
        XoRange whole{0, end - region_start};
        XoRange units{0, 0};
        bool done;
        switch (chunk_type) {
        case kXoChunkTypeSentence:
            done = XoStringUnmapSentenceIndices(region.get(), nullptr, whole, units);
            break;
        case kXoChunkTypeTrueWord:
            done = XoStringUnmapTrueWordIndices(region.get(), nullptr, whole, units);
            break;
        case kXoChunkTypeCodePoint:
            done = XoStringUnmapIndices(region.get(), kXoStringUnitCodepoint, whole, units);
            break;
        default:
            done = XoStringUnmapIndices(region.get(), kXoStringUnitGrapheme, whole, units);
            break;
        }
        if (!done && XoErrorIsPending()) return false;
        count = done ? units.length : 0;
    }
    r_count = count;
    return true;
}

bool XoTextChunkResolveOrdinal(XoExecContext& context, uint32_t chunk_type, uint32_t ordinal,
                               XoStringRef text, uint32_t region_start, uint32_t region_length,
                               uint32_t& r_skip, uint32_t& r_count) {
    if (ordinal >= kXoChunkOrdinalFirst && ordinal <= kXoChunkOrdinalTenth) {
        r_skip = ordinal - kXoChunkOrdinalFirst;
        r_count = 1;
        return true;
    }
    if (ordinal != kXoChunkOrdinalLast && ordinal != kXoChunkOrdinalMiddle && ordinal != kXoChunkOrdinalAny) {
        std::fputs("XoChunk: ERROR bad extents\n", stderr);
        context.raiseError(kXoExecErrorChunkExtents, nullptr);
        return false;
    }
    uint32_t n = 0;
    if (!XoTextChunkCount(context, chunk_type, text, region_start, region_length, n)) return false;
    if (n == 0) {
        r_skip = r_count = 0;
        return true;
    }
    if (ordinal == kXoChunkOrdinalLast)
        r_skip = n - 1;
    else if (ordinal == kXoChunkOrdinalMiddle)
        r_skip = n / 2;
    else
        // The engine generator, so that the randomSeed reproduces the choice.
        r_skip = std::min(n - 1, static_cast<uint32_t>(XoRandomNext() * n));
    r_count = 1;
    return true;
}

namespace {

// What counting the chunks of a region needs, handed to the position resolvers.
struct ChunkCounting {
    XoExecContext& context;
    uint32_t chunk_type;
    XoStringRef text;
    bool counted = false;
    uint32_t chunks = 0;
};

bool CountChunks(void* data, const XoRange* region, int32_t& r_count) {
    auto* counting = static_cast<ChunkCounting*>(data);
    uint32_t count = 0;
    if (!XoTextChunkCount(counting->context, counting->chunk_type, counting->text, region->offset,
                          region->length, count))
        return false;
    counting->counted = true;
    counting->chunks = count;
    r_count = static_cast<int32_t>(std::min<uint32_t>(count, INT32_MAX));
    return true;
}

} // namespace

namespace {

// After a negative position was resolved by counting the region's `chunks`, the place of chunk
// `skip` found from the end of the region, when that is nearer than from its start or the
// text's remembered place: remembered as the walk from the start would leave it, so that the
// extent starts there.
void RememberPlaceFromEnd(XoExecContext& context, uint32_t chunk_type, XoStringRef text,
                          uint32_t region_start, uint32_t region_length, uint32_t chunks, uint32_t skip) {
    XoUnichar unit = 0;
    if (skip == 0 || !IsDelimited(chunk_type) || !PlainSeparator(context, chunk_type, unit)) return;
    uint32_t length = XoStringGetLength(text);
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(length, uint64_t{region_start} + region_length));
    region_start = std::min(region_start, end);
    if (end == region_start) return;
    // Chunk `skip` starts after separator number `skip` of the region's `separators` (a
    // separator that ends the region starts no chunk).
    uint32_t separators = chunks - 1 + (XoStringGetCharAtIndex(text, end - 1) == unit ? 1 : 0);
    if (skip > separators) return;
    uint32_t from_end = separators - skip + 1;
    uint32_t walked = 0;
    XoStringChunkPosition known;
    if (XoStringGetChunkPosition(text, known) && known.kind == chunk_type &&
        known.delimiter == DelimiterOf(context, chunk_type) && known.options == context.getStringOptions() &&
        known.region_start == region_start && known.region_end == end && known.index <= skip)
        walked = known.index;
    if (from_end >= skip - walked) return;
    uint32_t at = end;
    for (uint32_t k = 0; k < from_end; k++)
        if (!XoStringLastIndexOfChar(text, unit, at, kXoStringOptionsExact, at) || at < region_start) return;
    XoStringSetChunkPosition(text, {chunk_type, DelimiterOf(context, chunk_type), context.getStringOptions(),
                                    region_start, end, skip, at + 1, 1});
}

} // namespace

bool XoTextChunkResolveRange(XoExecContext& context, uint32_t chunk_type, int32_t first, int32_t last,
                             XoStringRef text, uint32_t region_start, uint32_t region_length,
                             uint32_t& r_skip, uint32_t& r_count) {
    // The chunks are counted only when a negative position needs them.
    ChunkCounting counting{context, chunk_type, text};
    XoRange region{region_start, region_length};
    if (!XoChunkResolveRange(false, false, false, first, last, CountChunks, &counting, &region, r_skip,
                             r_count))
        return false;
    if (counting.counted && counting.chunks > 0)
        RememberPlaceFromEnd(context, chunk_type, text, region_start, region_length, counting.chunks, r_skip);
    return true;
}

bool XoTextChunkPad(XoExecContext& context, uint32_t chunk_type, uint32_t padding, XoTextChunkMark& x_mark) {
    if (padding == 0 || (chunk_type != kXoChunkTypeLine && chunk_type != kXoChunkTypeItem)) return true;
    XoStringRef delimiter = chunk_type == kXoChunkTypeItem ? context.itemDelimiter : context.lineDelimiter;
    uint32_t length = XoStringGetLength(delimiter);
    // All the delimiters go in with one insertion, so the tail moves once; a result longer
    // than a string can be fails at once.
    uint64_t added = uint64_t{padding} * length;
    if (added + XoStringGetLength(x_mark.text) > kXoStringMaxLength) {
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return false;
    }
    XoUnichar* units = nullptr;
    if (!XoMemoryAllocateTyped(added, units)) {
        XoErrorReset();
        context.raiseError(kXoExecErrorOutOfMemory, nullptr);
        return false;
    }
    for (uint32_t i = 0; i < length; i++)
        units[i] = XoStringGetCharAtIndex(delimiter, i);
    for (uint64_t filled = length; filled < added;) {
        uint64_t step = std::min(filled, added - filled);
        std::copy_n(units, step, units + filled);
        filled += step;
    }
    bool inserted = XoStringInsertChars(x_mark.text, x_mark.finish, units, static_cast<uint32_t>(added));
    XoMemoryDeallocate(units);
    if (!inserted) return false;
    x_mark.start += static_cast<uint32_t>(added);
    x_mark.finish += static_cast<uint32_t>(added);
    x_mark.padding += padding;
    return true;
}

bool XoTextChunkMarkRun(XoExecContext& context, uint32_t chunk_type, uint32_t skip, uint32_t count, bool pad,
                        bool include_delimiter, bool more_follow, XoTextChunkMark& x_mark) {
    uint32_t region_start = std::min(x_mark.start, x_mark.finish);
    uint32_t region_finish = std::max(x_mark.start, x_mark.finish);
    uint32_t start, finish, padding;
    XoTextChunkExtent(context, x_mark.text, region_start, region_finish - region_start, chunk_type, skip,
                      count, start, finish, include_delimiter, more_follow, padding);
    if (XoErrorIsPending()) return false;
    // An empty region keeps its place: padding goes where the region is.
    if (region_finish == region_start) start = finish = region_start;
    x_mark.start = start;
    x_mark.finish = finish;
    if (pad) return XoTextChunkPad(context, chunk_type, padding, x_mark);
    // Unpadded, the mark still tells that the chunk lies beyond the end.
    x_mark.padding += padding;
    return true;
}
