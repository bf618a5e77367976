// Chunk evaluation, marking and put: the source's text is marked from the outermost text element
// to the innermost, each resolving its positions inside the range the one before it marked.
// Putting pads missing lines and items with delimiters first; deleting takes the delimiter rule
// of the extents (the following delimiter, or the preceding one for the last chunk).
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "script/exec/chunk.h"
#include "script/exec/exec_context.h"
#include "script/exec/variables.h"

#include <algorithm>

namespace {

// The text types from the outside in; bytes are taken last, from the marked text's data.
constexpr uint32_t kMarkOrder[] = {kXoChunkTypeLine,     kXoChunkTypeParagraph, kXoChunkTypeSentence,
                                   kXoChunkTypeItem,     kXoChunkTypeWord,      kXoChunkTypeTrueWord,
                                   kXoChunkTypeToken,    kXoChunkTypeChar,      kXoChunkTypeCodePoint,
                                   kXoChunkTypeCodeUnit};

// Owns a mark's text while a function works on it, so that an early return releases the string.
struct MarkHolder {
    XoTextChunkMark mark;
    ~MarkHolder() { XoValueRelease(mark.text); }
};

} // namespace

// On success r_mark carries a reference to the text that the caller must release, which the
// callers do by moving the mark into a MarkHolder. On failure r_mark is not written, and the
// context holds the error.
bool XoChunk::mark(XoExecContext& context, bool pad, bool include_delimiter, XoTextChunkMark& r_mark) {
    if (elements != nullptr) {
        context.raiseError(kXoExecErrorChunkElements, nullptr);
        return false;
    }
    if (url != nullptr || hasObjects() || textContainer() == nullptr) {
        // Objects (and the fields whose text they would give) come with the object model.
        bool field = controls != nullptr && controls->chunkType == kXoChunkTypeField;
        context.raiseNotBuilt(field ? "chunks of fields" : "chunks of objects and containers");
        return false;
    }
    XoAutoRef<XoString> text;
    uint16_t code = source != nullptr ? kXoExecErrorChunkSourceValue : kXoExecErrorChunkVariable;
    if (!context.evalExprAsString(textContainer(), code, text.out())) return false;
    // Callers that ask for padding go on to edit the marked text in place, and padding itself
    // changes the text, so the work is done on a mutable copy. The variable changes only when the
    // result is put back.
    if (pad) {
        XoAutoRef<XoString> copy;
        if (!XoStringMutableCopy(text.get(), copy.out())) {
            context.status = kXoExecStatusError;
            return false;
        }
        text.reset(copy.take());
    }
    MarkHolder held;
    held.mark.text = text.take();
    // The first element is resolved inside the whole text, and each later one inside the range
    // left by the element before it.
    held.mark.finish = XoStringGetLength(held.mark.text);
    uint32_t innermost = innermostTextType();
    for (uint32_t type : kMarkOrder) {
        XoChunkRef* element = textElement(type);
        if (element == nullptr) continue;
        // When a byte is also asked for, innermostTextType gives the byte type, which is not in
        // kMarkOrder, so this is true for each text element.
        bool more_follow = type != innermost;
        // The two ends of a mark are accepted in either order, and the region is taken from the
        // smaller to the larger.
        uint32_t region_start = std::min(held.mark.start, held.mark.finish);
        uint32_t region_length = std::max(held.mark.start, held.mark.finish) - region_start;
        uint32_t skip = 0, count = 0;
        int32_t first = 0, last = 0;
        bool resolved;
        if (element->refKind == kXoChunkRefKindExpression || element->refKind == kXoChunkRefKindRange) {
            if (!context.evalExprAsInteger(element->start, kXoExecErrorChunkRangeStart, first)) return false;
            // A single position is a range whose two ends are equal: "word 3" resolves as 3 to 3.
            last = first;
            if (element->refKind == kXoChunkRefKindRange &&
                !context.evalExprAsInteger(element->end, kXoExecErrorChunkRangeEnd, last))
                return false;
            resolved = XoTextChunkResolveRange(context, type, first, last, held.mark.text, region_start, region_length,
                                               skip, count);
        } else if (element->refKind >= kXoChunkOrdinalFirst && element->refKind <= kXoChunkOrdinalLast) {
            // Counted ordinals become positions: a kind two above kXoChunkOrdinalFirst gives 3,
            // and the last one becomes -1, counted from the end.
            first = element->refKind == kXoChunkOrdinalLast ? -1
                                                            : static_cast<int32_t>(element->refKind - kXoChunkOrdinalFirst + 1);
            resolved = XoTextChunkResolveRange(context, type, first, first, held.mark.text, region_start, region_length,
                                               skip, count);
        } else {
            // Kinds outside the counted ordinals are resolved against the text itself. If that
            // raised its own error, it is kept and the general marking error is not added.
            resolved = XoTextChunkResolveOrdinal(context, type, element->refKind, held.mark.text, region_start,
                                                 region_length, skip, count);
            if (!resolved && context.hasError()) return false;
        }
        if (!resolved || !XoTextChunkMarkRun(context, type, skip, count, pad, include_delimiter && !more_follow,
                                              more_follow, held.mark)) {
            // The general error is raised only where no more exact one is set already.
            if (!context.hasError()) context.raiseError(kXoExecErrorChunkMark, nullptr);
            return false;
        }
    }
    // The reference moves to the caller. Without clearing the holder's pointer its destructor
    // would release the text the caller now owns.
    r_mark = held.mark;
    held.mark.text = nullptr;
    return true;
}

// Marks without padding, so the source is not changed and a chunk that lies outside the text is
// not created. The result is a string, or data when a byte is asked for; on failure r_value is
// left alone.
void XoChunk::eval(XoExecContext& context, XoExecValue& r_value) {
    XoTextChunkMark marked;
    if (!mark(context, false, false, marked)) return;
    MarkHolder held;
    held.mark = marked;
    XoAutoRef<XoString> piece;
    uint32_t start = std::min(marked.start, marked.finish);
    uint32_t finish = std::max(marked.start, marked.finish);
    if (!XoStringCopySubstring(marked.text, {start, finish - start}, piece.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    if (byte == nullptr) {
        XoExecValueSetValue(r_value, piece.take());
        return;
    }
    // Bytes of the marked text's data.
    XoAutoRef<XoData> data;
    // Byte positions count in the converted data, not in the characters of the marked text, so the
    // length used below is the data's.
    if (!context.convertToData(piece.get(), data.out())) return;
    uint32_t length = XoDataGetLength(data.get());
    int32_t first = 0, last = 0;
    uint32_t skip = 0, count = 0;
    if (byte->refKind == kXoChunkRefKindExpression || byte->refKind == kXoChunkRefKindRange) {
        if (!context.evalExprAsInteger(byte->start, kXoExecErrorChunkRangeStart, first)) return;
        last = first;
        if (byte->refKind == kXoChunkRefKindRange && !context.evalExprAsInteger(byte->end, kXoExecErrorChunkRangeEnd, last))
            return;
    } else if (byte->refKind >= kXoChunkOrdinalFirst && byte->refKind <= kXoChunkOrdinalTenth) {
        first = last = static_cast<int32_t>(byte->refKind - kXoChunkOrdinalFirst + 1);
    } else if (byte->refKind == kXoChunkOrdinalLast) {
        first = last = -1;
    } else if (byte->refKind == kXoChunkOrdinalMiddle) {
        // Counting from 1, the middle of 5 bytes is 5 / 2 + 1 = 3, and of 4 bytes also 3.
        first = last = static_cast<int32_t>(length / 2 + 1);
    } else {
        context.raiseError(kXoExecErrorChunkExtents, nullptr);
        return;
    }
    // Turns 1-based or negative positions into a 0-based start, an exclusive end and a count, in
    // 64 bits so that extreme positions do not overflow. For 5 bytes, 2 to 4 gives s = 1, e = 4, c
    // = 3, and -1 gives s = 4, e = 5, c = 1. A start before the data counts from 0 instead: -7 to
    // 2 gives c = 2.
    int64_t s = first < 0 ? int64_t{first} + length : int64_t{first} - 1;
    int64_t e = last < 0 ? int64_t{last} + length + 1 : last;
    int64_t c = s < 0 ? e : e - s;
    // The clamps turn positions outside the data into an empty result: byte 9 of 5 has s = 8, so
    // skip becomes 5 and count 0. Skip is clamped first because the limit of count depends on it.
    skip = static_cast<uint32_t>(std::clamp<int64_t>(s, 0, length));
    count = static_cast<uint32_t>(std::clamp<int64_t>(c, 0, length - skip));
    XoAutoRef<XoData> bytes;
    if (!XoDataCreateWithBytes(XoDataGetBytePtr(data.get()) + skip, count, bytes.out())) {
        context.status = kXoExecStatusError;
        return;
    }
    XoExecValueSetValue(r_value, bytes.take());
}

bool XoChunk::putValue(XoExecContext& context, XoValueRef value, uint32_t mode) {
    if (rootVariable() == nullptr) {
        // A chunk of objects or a URL passes this test although it has no variable, and mark then
        // reports it as not built.
        if (!hasObjects() && url == nullptr) {
            context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
            return false;
        }
    }
    if (byte != nullptr) {
        context.raiseNotBuilt("putting into byte chunks");
        return false;
    }
    XoAutoRef<XoString> text;
    // The value is converted before the target is marked, so a value that has no text fails before
    // the target's text is read.
    if (!context.convertToString(value, text.out())) {
        if (!context.hasError()) context.raiseError(kXoExecErrorChunkPutValue, nullptr);
        return false;
    }
    XoTextChunkMark marked;
    if (!mark(context, true, false, marked)) return false;
    MarkHolder held;
    held.mark = marked;
    uint32_t start = std::min(marked.start, marked.finish);
    uint32_t finish = std::max(marked.start, marked.finish);
    // With commas as item delimiters, putting "x" at item 2 of "a,b,c" gives "a,x,c" for into,
    // "a,bx,c" for after and "a,xb,c" for the remaining mode, before.
    bool done = mode == kXoPutModeInto    ? XoStringReplace(marked.text, {start, finish - start}, text.get())
                : mode == kXoPutModeAfter ? XoStringInsert(marked.text, finish, text.get())
                                          : XoStringInsert(marked.text, start, text.get());
    if (!done) {
        context.status = kXoExecStatusError;
        return false;
    }
    // The mode has been applied inside the text already, so the whole text replaces the variable's
    // value.
    return XoExpressionPutValue(textContainer(), context, marked.text, kXoPutModeInto);
}

// Takes over x_value whatever the outcome: it is released when the conversion fails, and otherwise
// its reference is moved out.
bool XoChunk::putExecValue(XoExecContext& context, XoExecValue& x_value, uint32_t mode) {
    if (!XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeString)) {
        XoExecValueRelease(x_value);
        if (!context.hasError()) context.raiseError(kXoExecErrorChunkPutValue, nullptr);
        return false;
    }
    XoAutoRef<XoValueHeader> held(x_value.payload.value);
    // The reference now belongs to held, and the null value keeps the caller from releasing it a
    // second time.
    x_value = XoExecValueMakeNull();
    return putValue(context, held.get(), mode);
}

// Unlike putValue, this refuses a chunk without a variable at once, objects and URLs included.
bool XoChunk::deleteChunk(XoExecContext& context) {
    if (rootVariable() == nullptr) {
        context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
        return false;
    }
    XoTextChunkMark marked;
    // Deleting item 2 of "a,b,c" marks "b," and leaves "a,c", while item 3 marks ",c" and leaves
    // "a,b".
    if (!mark(context, true, true, marked)) return false;
    MarkHolder held;
    held.mark = marked;
    // Nothing to delete when the chunk does not exist; the padding is not stored.
    if (marked.padding > 0) return true;
    uint32_t start = std::min(marked.start, marked.finish);
    uint32_t finish = std::max(marked.start, marked.finish);
    if (!XoStringRemove(marked.text, {start, finish - start})) {
        context.status = kXoExecStatusError;
        return false;
    }
    return XoExpressionPutValue(textContainer(), context, marked.text, kXoPutModeInto);
}
