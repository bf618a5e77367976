// Walking the chunks of a text one by one in a single pass, and asking whether a needle is one
// of them. Lines and items end at the context's delimiters under its options, so a text that
// ends with its delimiter has no empty last chunk; characters are grapheme clusters.
#include "foundation/text/string_index.h"
#include "foundation/text/string_search.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/exec/chunk.h"
#include "script/exec/exec_context.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"

#include <algorithm>

namespace {

// Visits the stretches between delimiters as start and length. "a,b," gives (0, 1) and (2, 1),
// "a,,b" also gives the empty (2, 0), and an empty text gives none. A visitor that stops the walk
// still counts as success; false means that the linefeed string could not be made.
bool WalkDelimited(XoExecContext& context, XoStringRef text, uint32_t chunk_type,
                   const std::function<bool(uint32_t, uint32_t)>& visit) {
    uint32_t end = XoStringGetLength(text);
    XoAutoRef<XoString> linefeed;
    XoStringRef delimiter = chunk_type == kXoChunkTypeItem ? context.itemDelimiter : context.lineDelimiter;
    // Paragraphs end at a linefeed whatever the context's line delimiter is.
    if (chunk_type == kXoChunkTypeParagraph) {
        if (!XoStringCreateWithNativeChars("\n", 1, linefeed.out())) return false;
        delimiter = linefeed.get();
    }
    bool has_delimiter = delimiter != nullptr && XoStringGetLength(delimiter) > 0;
    for (uint32_t position = 0; position < end;) {
        XoRange match{0, 0};
        // With no delimiter set, or none left in the text, the rest is one last chunk.
        if (!has_delimiter ||
            !XoStringFind(text, {position, end - position}, delimiter, context.getStringOptions(), match)) {
            visit(position, end - position);
            return true;
        }
        if (!visit(position, match.offset - position)) return true;
        // The step uses the match's own length, which keeps the walk right if the string options
        // let a run of another length match the delimiter.
        position = match.offset + match.length;
    }
    return true;
}

// Counts the sentences or true words first, then maps each index to its range.
bool WalkBreaks(XoExecContext& context, XoStringRef text, uint32_t chunk_type,
                const std::function<bool(uint32_t, uint32_t)>& visit) {
    uint32_t count = 0;
    if (!XoTextChunkCount(context, chunk_type, text, 0, XoStringGetLength(text), count)) return false;
    for (uint32_t i = 0; i < count; i++) {
        XoRange range{0, 0};
        bool mapped = chunk_type == kXoChunkTypeSentence ? XoStringMapSentenceIndices(text, nullptr, {i, 1}, range)
                                                         : XoStringMapTrueWordIndices(text, nullptr, {i, 1}, range);
        // An index that maps to nothing ends the walk quietly unless an error is pending.
        if (!mapped) return !XoErrorIsPending();
        if (!visit(range.offset, range.length)) return true;
    }
    return true;
}

} // namespace

bool XoTextChunkWalkTokens(XoExecContext& context, XoStringRef text, uint32_t region_start, uint32_t region_length,
                           const std::function<bool(uint32_t start, uint32_t length)>& visit) {
    uint32_t length = XoStringGetLength(text);
    // The sum is made in 64 bits so that a large region length cannot wrap, and is then cut to the
    // text's end.
    uint32_t end = static_cast<uint32_t>(std::min<uint64_t>(length, uint64_t{region_start} + region_length));
    if (region_start >= end) return true;
    XoAutoRef<XoString> region;
    XoScriptPoint point;
    if (!XoStringCopySubstring(text, {region_start, end - region_start}, region.out()) ||
        !point.initFromString(region.get())) {
        context.status = kXoExecStatusError;
        return false;
    }
    // Token pointers point into the script point's own text, so their distance from this base is
    // the offset within the region.
    const auto* base = reinterpret_cast<const XoUnichar*>(XoDataGetBytePtr(point.getText()));
    // Tokenizer errors end the walk without reaching the error list.
    Xoerrorlock++;
    for (;;) {
        uint32_t type = 0;
        XoParseStatus status = point.nextToken(type);
        // The end of a line is not the end of the text: the walk moves on to the next line until
        // the text runs out.
        if (status == kXoParseStatusEndOfLine) {
            if (point.skipToEndOfLine() == kXoParseStatusEndOfText) break;
            continue;
        }
        if (status != kXoParseStatusNormal) break;
        auto offset = static_cast<uint32_t>(point.getTokenText() - base);
        // Offsets are given within the whole text, so the region's start is added back. A negative
        // token length counts as 0.
        if (!visit(region_start + offset, static_cast<uint32_t>(std::max(point.getTokenLength(), 0)))) break;
    }
    // The loop is left only by break, so this line undoes the increment above. A return inside the
    // loop would leave errors locked out.
    Xoerrorlock--;
    return true;
}

// The visitor returns false to stop early, which is not a failure. False from the walk itself
// means an error, and the context's status then says so.
bool XoTextChunkWalk(XoExecContext& context, XoStringRef text, uint32_t chunk_type,
                     const std::function<bool(uint32_t start, uint32_t length)>& visit) {
    uint32_t end = XoStringGetLength(text);
    bool done = true;
    switch (chunk_type) {
    case kXoChunkTypeLine:
    case kXoChunkTypeItem:
    case kXoChunkTypeParagraph: done = WalkDelimited(context, text, chunk_type, visit); break;
    case kXoChunkTypeSentence:
    case kXoChunkTypeTrueWord: done = WalkBreaks(context, text, chunk_type, visit); break;
    case kXoChunkTypeWord:
        for (uint32_t position = 0;;) {
            while (position < end && XoUnicodeIsWhitespace(XoStringGetCharAtIndex(text, position))) position++;
            if (position >= end) break;
            uint32_t start = position;
            // Moves position past the word, so the difference from start is its length.
            XoTextWordStep(text, context.lineDelimiter, context.getStringOptions(), end, false, position);
            if (!visit(start, position - start)) break;
        }
        break;
    case kXoChunkTypeChar:
        for (uint32_t position = 0; position < end;) {
            int32_t next = XoStringGetNextGraphemeBoundary(text, position);
            uint32_t finish = next < 0 || static_cast<uint32_t>(next) > end ? end : static_cast<uint32_t>(next);
            // The walk must move on by at least one unit, or a boundary that does not advance
            // would loop for ever.
            if (finish <= position) finish = position + 1;
            if (!visit(position, finish - position)) break;
            position = finish;
        }
        break;
    case kXoChunkTypeCodePoint:
        for (uint32_t position = 0; position < end;) {
            // A valid surrogate pair is one code point of two units; an unpaired surrogate is
            // visited alone.
            uint32_t size = position + 1 < end && XoStringIsValidSurrogatePair(text, position) ? 2 : 1;
            if (!visit(position, size)) break;
            position += size;
        }
        break;
    case kXoChunkTypeCodeUnit:
        for (uint32_t position = 0; position < end; position++)
            if (!visit(position, 1)) break;
        break;
    // Tokens, and each type not named above, are walked as script tokens.
    default: done = XoTextChunkWalkTokens(context, text, 0, end, visit); break;
    }
    if (!done) context.status = kXoExecStatusError;
    return done;
}

bool XoTextChunkIsAmong(XoExecContext& context, XoStringRef needle, XoStringRef text, uint32_t chunk_type,
                        bool& r_among) {
    XoStringOptions options = context.getStringOptions();
    // Code units are answered by a plain search, so a needle of several units is found anywhere in
    // the text.
    if (chunk_type == kXoChunkTypeCodeUnit) {
        r_among = XoStringGetLength(needle) > 0 && XoStringContains(text, needle, options);
        return true;
    }
    bool delimited = chunk_type == kXoChunkTypeLine || chunk_type == kXoChunkTypeItem ||
                     chunk_type == kXoChunkTypeParagraph;
    bool empty_needle = XoStringGetLength(needle) == 0;
    // An empty needle can equal only an empty line, item or paragraph. For the other types the
    // answer is false without a walk.
    if (empty_needle && !delimited) {
        r_among = false;
        return true;
    }
    bool among = false;
    bool failed = false;
    // The walk stops at the first match. An empty needle is among the items of "a,,b", but not
    // among those of "a,b,", which has no empty last item.
    bool walked = XoTextChunkWalk(context, text, chunk_type, [&](uint32_t start, uint32_t length) {
        if (empty_needle) {
            among = length == 0;
            return !among;
        }
        XoAutoRef<XoString> chunk;
        if (!XoStringCopySubstring(text, {start, length}, chunk.out())) {
            // Returning false only stops the walk, so a failed copy needs its own flag to differ
            // from a match.
            failed = true;
            return false;
        }
        among = XoStringIsEqualTo(chunk.get(), needle, options);
        return !among;
    });
    if (!walked) return false;
    if (failed) {
        context.status = kXoExecStatusError;
        return false;
    }
    r_among = among;
    return true;
}
