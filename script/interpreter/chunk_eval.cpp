// Chunk evaluation, marking and put: the container's text is marked from the outermost text
// element to the innermost, each resolving its positions inside the range the one before it
// marked. Putting pads missing lines and items with delimiters first; deleting takes the
// delimiter rule of the extents (the following delimiter, or the preceding one for the last
// chunk). The container is a variable, the value of a source expression or a URL; bytes are
// taken last, from the marked text's data (or from the container's data when no other text
// element is given).
#include "exec/library_interface_exec.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"
#include "network/url_verbs.h"
#include "objects/object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/chunk_resolve.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/interpreter/variables.h"
#include "script/parse/chunk_types.h"
#include "script/parse/property_ids.h"

#include <algorithm>
#include <cstdint>

namespace {

// The text types from the outside in; bytes are taken last, from the marked text's data.
constexpr uint32_t kMarkOrder[] = {kXoChunkTypeLine,    kXoChunkTypeParagraph, kXoChunkTypeSentence,
                                   kXoChunkTypeItem,    kXoChunkTypeWord,      kXoChunkTypeTrueWord,
                                   kXoChunkTypeToken,   kXoChunkTypeChar,      kXoChunkTypeCodePoint,
                                   kXoChunkTypeCodeUnit};

// Owns the text reference of a mark, so each early return between marking and use releases it. To
// hand the mark on, copy it out and then set text to null here; without the null the destructor
// would drop a reference that now belongs to the receiver.
struct MarkHolder {
    XoTextChunkMark mark;
    ~MarkHolder() { XoValueRelease(mark.text); }
};

// Owns two references, the address and the marked text. markUrl sets both to null once the
// caller's mark has taken them over.
struct UrlMarkHolder {
    XoUrlChunkMark mark;
    ~UrlMarkHolder() {
        XoValueRelease(mark.url);
        XoValueRelease(mark.mark.text);
    }
};

// Sets the error status without raising an error line, and returns false so that a caller can
// write it straight into its return statement.
bool Failed(XoExecContext& context) {
    context.status = kXoExecStatusError;
    return false;
}

// The value of a marked range: the substring, or the bytes of its data that the byte element
// names.
void ValueOfMark(XoExecContext& context, const XoChunkRef* byte, const XoTextChunkMark& marked,
                 XoExecValue& r_value) {
    XoAutoRef<XoString> piece;
    // Start and finish of a mark are taken in either order, so the lower one is the start; an
    // unordered pair would make the unsigned length below wrap round.
    uint32_t start = std::min(marked.start, marked.finish);
    uint32_t finish = std::max(marked.start, marked.finish);
    if (!XoStringCopySubstring(marked.text, {start, finish - start}, piece.out())) {
        Failed(context);
        return;
    }
    if (byte == nullptr) {
        XoExecValueSetValue(r_value, piece.take());
        return;
    }
    // Byte positions count in the data of the marked piece alone, so "byte 1 of word 2" is the
    // first byte of that word and not of the whole text.
    XoAutoRef<XoData> data;
    if (!context.convertToData(piece.get(), data.out())) {
        Failed(context);
        return;
    }
    uint32_t skip = 0, count = 0;
    if (!XoTextChunkResolveByteRun(context, byte, XoDataGetLength(data.get()), skip, count)) return;
    XoAutoRef<XoData> bytes;
    // The pointer arithmetic needs no check of its own, because the resolver has already clamped
    // skip and count to the length of this data.
    if (!XoDataCreateWithBytes(XoDataGetBytePtr(data.get()) + skip, count, bytes.out())) {
        Failed(context);
        return;
    }
    XoExecValueSetValue(r_value, bytes.take());
}

// Puts the bytes into, after or before the run the byte element names in the mutable data.
bool EditBytes(XoExecContext& context, const XoChunkRef* byte, XoDataRef x_data, XoDataRef added,
               uint32_t mode) {
    uint32_t skip = 0, count = 0;
    if (!XoTextChunkResolveByteRun(context, byte, XoDataGetLength(x_data), skip, count)) return false;
    // With skip 2 and count 3, "into" replaces bytes 2 to 4 (from zero), "after" inserts at 5 and
    // "before" at 2. A mode that is neither into nor after is handled as before.
    bool done = mode == kXoPutModeInto    ? XoDataReplace(x_data, skip, count, added)
                : mode == kXoPutModeAfter ? XoDataInsert(x_data, skip + count, added)
                                          : XoDataInsert(x_data, skip, added);
    return done || Failed(context);
}

} // namespace

namespace {

// The count callback of a run over a known number of units.
bool CountOfLength(void* data, const XoRange*, int32_t& r_count) {
    // The count is signed, so a length above INT32_MAX is capped; a plain cast could turn it
    // negative.
    r_count = static_cast<int32_t>(std::min<uint32_t>(*static_cast<uint32_t*>(data), INT32_MAX));
    return true;
}

} // namespace

// Turns a byte element into an offset and a count inside data of the given length. On success skip
// is at most length, and skip plus count is too, which the callers rely on when they index or
// edit. On failure the two results are not written.
bool XoTextChunkResolveByteRun(XoExecContext& context, const XoChunkRef* byte, uint32_t length,
                               uint32_t& r_skip, uint32_t& r_count) {
    int32_t first = 0, last = 0;
    if (byte->refKind == kXoChunkRefKindExpression || byte->refKind == kXoChunkRefKindRange) {
        if (!context.evalExprAsInteger(byte->start, kXoExecErrorChunkRangeStart, first)) return false;
        last = first;
        if (byte->refKind == kXoChunkRefKindRange &&
            !context.evalExprAsInteger(byte->end, kXoExecErrorChunkRangeEnd, last))
            return false;
    } else if (byte->refKind >= kXoChunkOrdinalFirst && byte->refKind <= kXoChunkOrdinalTenth) {
        // First to tenth become positions 1 to 10, with both ends equal so that one byte is named.
        first = last = static_cast<int32_t>(byte->refKind - kXoChunkOrdinalFirst + 1);
    } else if (byte->refKind == kXoChunkOrdinalLast) {
        // A negative position counts from the end, so -1 is the last byte.
        first = last = -1;
    } else if (byte->refKind == kXoChunkOrdinalMiddle) {
        // Positions count from 1: of 5 bytes the middle is 5 / 2 + 1 = 3, and of 4 bytes it is
        // also 3. This agrees with the text chunks, where the middle skips n / 2 chunks.
        first = last = static_cast<int32_t>(length / 2 + 1);
    } else {
        context.raiseError(kXoExecErrorChunkExtents, nullptr);
        return false;
    }
    // The general position rule, then clamped to the data.
    uint32_t start = 0, count = 0;
    // The length travels as the callback's data, and the region is null because CountOfLength does
    // not look at it.
    if (!XoChunkResolveRange(false, false, false, first, last, CountOfLength, &length, nullptr, start, count))
        return false;
    // The count is clamped after the skip, since it depends on it. For 10 bytes, start 8 with
    // count 5 gives 8 and 2, while start 12 gives 10 and 0, an empty run at the end.
    r_skip = std::min(start, length);
    r_count = std::min(count, length - r_skip);
    return true;
}

// Resolves the object and leaves the marking to markResolvedObject, which a caller that already
// has the object can use directly. On success the caller owns the reference in the mark's text.
bool XoChunk::markObject(XoExecContext& context, bool pad, bool include_delimiter,
                         XoObjectChunkMark& r_mark) {
    XoObjectPtr pair{nullptr, 0};
    resolveObject(context, pair, true);
    if (pair.object == nullptr) {
        // The general error is raised only when resolving the object has not reported one, so a
        // more exact message is kept.
        if (!context.hasError()) context.raiseError(kXoExecErrorChunkNoObject, nullptr);
        return Failed(context);
    }
    return markResolvedObject(context, pair, pad, include_delimiter, r_mark);
}

// Fills r_mark only on success. An object without text chunks is marked without reading its text;
// otherwise the text is fetched, copied when it may be padded, and narrowed by markText.
bool XoChunk::markResolvedObject(XoExecContext& context, const XoObjectPtr& pair, bool pad,
                                 bool include_delimiter, XoObjectChunkMark& r_mark) {
    XoObjectChunkMark held_mark;
    held_mark.object = pair.object;
    held_mark.part = pair.part;
    if (!hasTextChunks()) {
        // No text has been read, so there is no real length to use; the largest signed value
        // stands for a range that runs to the end.
        held_mark.mark.finish = uint32_t(INT32_MAX);
        r_mark = held_mark;
        return true;
    }
    MarkHolder held;
    if (!XoInterfaceMarkObjectText(context, pair.object, pair.part, held.mark)) return Failed(context);
    if (pad) {
        XoAutoRef<XoString> copy;
        // Padding inserts delimiters into the text, so it needs a mutable string. The copy is made
        // before the fetched text is released, so if copying fails the holder still has a valid
        // reference to release.
        if (!XoStringMutableCopy(held.mark.text, copy.out())) return Failed(context);
        XoValueRelease(held.mark.text);
        held.mark.text = copy.take();
    }
    if (!markText(context, pad, include_delimiter, held.mark)) {
        if (!context.hasError()) context.raiseError(kXoExecErrorChunkMark, nullptr);
        return Failed(context);
    }
    held_mark.chunkType = innermostTextType();
    held_mark.mark = held.mark;
    held.mark.text = nullptr;
    r_mark = held_mark;
    return true;
}

// Marks without padding and accepts only fields and buttons. On success the record takes over the
// reference to the text in its value; on failure the record is left as it was.
bool XoChunk::markFieldText(XoExecContext& context, XoFieldTextRecord& r_record, bool include_delimiter) {
    XoObjectChunkMark marked;
    if (!markObject(context, false, include_delimiter, marked)) return false;
    MarkHolder held;
    // The holder takes the text before the type is checked, so that it is also released when the
    // object is refused.
    held.mark = marked.mark;
    uint32_t type = marked.object->getTypeCode();
    if (type != kXoChunkTypeField && type != kXoChunkTypeButton) {
        context.raiseError(kXoExecErrorChunkTextOfObject, nullptr);
        return Failed(context);
    }
    r_record.object = marked.object;
    r_record.part = marked.part;
    r_record.chunkType = marked.chunkType;
    // A chunk beyond the end is not there to delete.
    bool beyond = marked.mark.padding != 0;
    r_record.start = beyond ? 0 : std::min(marked.mark.start, marked.mark.finish);
    r_record.finish = beyond ? 0 : std::max(marked.mark.start, marked.mark.finish);
    r_record.value = held.mark.text;
    held.mark.text = nullptr;
    return true;
}

// Marks with padding, so that missing lines and items exist before the put, then lets the object's
// type choose the routine. The holder keeps the text alive during that call and releases it on
// return.
bool XoChunk::putIntoObject(XoExecContext& context, XoStringRef text, uint32_t mode) {
    XoObjectChunkMark marked;
    if (!markObject(context, true, false, marked)) return false;
    MarkHolder held;
    held.mark = marked.mark;
    switch (marked.object->getTypeCode()) {
    case kXoChunkTypeField:
        XoInterfaceExecPutIntoFieldMark(context, marked.object, marked.part, mode, marked.chunkType,
                                        held.mark, text);
        break;
    case kXoChunkTypeButton:
    case kXoChunkTypeAudioClip:
    case kXoChunkTypeVideoClip:
    case kXoChunkTypeImage:
        XoInterfaceExecPutIntoObjectMark(context, marked.object, marked.part, mode, marked.chunkType,
                                         held.mark, text);
        break;
    default:
        context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
        break;
    }
    // The put routines are called without using a return value, so success is read from the
    // context's error state.
    return !context.hasError() || Failed(context);
}

bool XoChunk::markText(XoExecContext& context, bool pad, bool include_delimiter, XoTextChunkMark& x_mark) {
    uint32_t innermost = innermostTextType();
    for (uint32_t type : kMarkOrder) {
        XoChunkRef* element = textElement(type);
        if (element == nullptr) continue;
        bool more_follow = type != innermost;
        // Read afresh for each element, because the one before it has moved the mark, and padding
        // may also have shifted it and lengthened the text.
        uint32_t region_start = std::min(x_mark.start, x_mark.finish);
        uint32_t region_length = std::max(x_mark.start, x_mark.finish) - region_start;
        uint32_t skip = 0, count = 0;
        int32_t first = 0, last = 0;
        bool resolved;
        if (element->refKind == kXoChunkRefKindExpression || element->refKind == kXoChunkRefKindRange) {
            if (!context.evalExprAsInteger(element->start, kXoExecErrorChunkRangeStart, first)) return false;
            last = first;
            if (element->refKind == kXoChunkRefKindRange &&
                !context.evalExprAsInteger(element->end, kXoExecErrorChunkRangeEnd, last))
                return false;
            resolved = XoTextChunkResolveRange(context, type, first, last, x_mark.text, region_start,
                                               region_length, skip, count);
        } else if (element->refKind >= kXoChunkOrdinalFirst && element->refKind <= kXoChunkOrdinalLast) {
            // "Last" is passed as position -1 rather than as an ordinal. The range resolver then
            // counts the chunks and can remember the place found from the end, which spares the
            // extent a walk from the start.
            first = element->refKind == kXoChunkOrdinalLast
                        ? -1
                        : static_cast<int32_t>(element->refKind - kXoChunkOrdinalFirst + 1);
            resolved = XoTextChunkResolveRange(context, type, first, first, x_mark.text, region_start,
                                               region_length, skip, count);
        } else {
            // Here belong "middle" and "any", which need the chunk count first: the middle of 5
            // lines skips 5 / 2 = 2 and names the third.
            resolved = XoTextChunkResolveOrdinal(context, type, element->refKind, x_mark.text, region_start,
                                                 region_length, skip, count);
            if (!resolved && context.hasError()) return false;
        }
        if (!resolved || !XoTextChunkMarkRun(context, type, skip, count, pad,
                                             include_delimiter && !more_follow, more_follow, x_mark)) {
            if (!context.hasError()) context.raiseError(kXoExecErrorChunkMark, nullptr);
            return false;
        }
    }
    return true;
}

// Marks the text of the named object or the value of the container expression. On success the
// caller owns the reference in r_mark's text and must release it; on failure r_mark is not
// written.
bool XoChunk::mark(XoExecContext& context, bool pad, bool include_delimiter, XoTextChunkMark& r_mark) {
    if (elements != nullptr) {
        context.raiseError(kXoExecErrorChunkElements, nullptr);
        return false;
    }
    if (hasObjects() || textContainer() == nullptr) {
        // The text of the object the chunk names.
        XoObjectPtr pair{nullptr, 0};
        resolveObject(context, pair, true);
        if (pair.object == nullptr) {
            if (!context.hasError()) context.raiseError(kXoExecErrorChunkNoObject, nullptr);
            return Failed(context);
        }
        MarkHolder held;
        if (!XoInterfaceMarkObjectText(context, pair.object, pair.part, held.mark)) return Failed(context);
        // Object text is marked unpadded whatever pad says, as no mutable copy is made here. Puts
        // into objects go from putValue to putIntoObject, which does its own padding.
        if (!markText(context, false, include_delimiter, held.mark)) return false;
        r_mark = held.mark;
        held.mark.text = nullptr;
        return true;
    }
    if (url != nullptr) {
        context.raiseNotBuilt("chunks of objects and containers");
        return false;
    }
    XoAutoRef<XoString> text;
    uint16_t code = source != nullptr ? kXoExecErrorChunkSourceValue : kXoExecErrorChunkVariable;
    if (!context.evalExprAsString(textContainer(), code, text.out())) return false;
    if (pad) {
        // Padding and the later edit of a put then change this copy and not the string that the
        // evaluation gave.
        XoAutoRef<XoString> copy;
        if (!XoStringMutableCopy(text.get(), copy.out())) return Failed(context);
        text.reset(copy.take());
    }
    MarkHolder held;
    held.mark.text = text.take();
    // The mark begins as the whole text, from which markText narrows it.
    held.mark.finish = XoStringGetLength(held.mark.text);
    if (!markText(context, pad, include_delimiter, held.mark)) return false;
    r_mark = held.mark;
    held.mark.text = nullptr;
    return true;
}

// On success r_mark owns both the address and any text that was read. The address is evaluated
// straight into the holder, so that later failures release it.
bool XoChunk::markUrl(XoExecContext& context, bool pad, bool include_delimiter, uint32_t mode,
                      XoUrlChunkMark& r_mark) {
    UrlMarkHolder held;
    if (url->start == nullptr) {
        context.raiseError(kXoExecErrorChunkUrl, nullptr);
        return false;
    }
    if (!context.evalExprAsString(url->start, kXoExecErrorChunkUrl, held.mark.url)) return false;
    held.mark.chunkType = innermostTextType();
    // Putting into a whole URL replaces everything, so the old content is not read. Putting before
    // or after needs it, and so does any text chunk, whose place must be found in it.
    if (mode != kXoPutModeInto || hasTextChunks()) {
        if (!XoNetworkMarkUrlContent(context, held.mark.url, held.mark.mark)) {
            context.raiseError(kXoExecErrorChunkMark, nullptr);
            return false;
        }
        if (pad) {
            XoAutoRef<XoString> copy;
            if (!XoStringMutableCopy(held.mark.mark.text, copy.out())) return Failed(context);
            XoValueRelease(held.mark.mark.text);
            held.mark.mark.text = copy.take();
        }
        if (!markText(context, pad, include_delimiter, held.mark.mark)) return false;
    }
    r_mark = held.mark;
    held.mark.url = nullptr;
    held.mark.mark.text = nullptr;
    return true;
}

// Chooses between three ways: the plain value of a container, a marked text cut by ValueOfMark,
// and the content of a URL. Errors are reported through the context, as nothing is returned.
void XoChunk::eval(XoExecContext& context, XoExecValue& r_value) {
    // Without text elements a variable or expression gives its value as it is (an array stays
    // an array).
    if (url == nullptr && !hasObjects() && elements == nullptr && !hasTextChunks() &&
        textContainer() != nullptr) {
        uint16_t code = source != nullptr ? kXoExecErrorChunkSourceValue : kXoExecErrorChunkVariable;
        context.evalExprToExecValue(textContainer(), code, r_value);
        return;
    }
    if (url == nullptr || hasObjects() || elements != nullptr) {
        XoTextChunkMark marked;
        if (!mark(context, false, false, marked)) return;
        // mark hands over a reference to the text; the holder releases it once the value has been
        // cut out.
        MarkHolder held;
        held.mark = marked;
        ValueOfMark(context, byte, held.mark, r_value);
        return;
    }
    // A URL's content: as it came (a string or data), or the text its chunks name.
    XoAutoRef<XoString> address;
    XoAutoRef<XoValueHeader> content;
    if (!context.evalExprAsString(url->start, kXoExecErrorChunkVariable, address.out())) return;
    if (!XoUrlGet(context, address.get(), content.out())) return;
    // Content without chunks skips the conversion to a string, so binary data stays binary.
    if (!hasTextChunks()) {
        XoExecValueSetValue(r_value, content.take());
        return;
    }
    MarkHolder held;
    if (!context.convertToString(content.get(), held.mark.text)) {
        Failed(context);
        return;
    }
    held.mark.finish = XoStringGetLength(held.mark.text);
    if (!markText(context, false, false, held.mark)) return;
    ValueOfMark(context, byte, held.mark, r_value);
}

// Reads the container's whole content, edits the byte run in a mutable copy and writes everything
// back. The mode is used up by EditBytes, so the variable is written with "into" whatever mode was
// asked for.
bool XoChunk::putIntoBytes(XoExecContext& context, XoValueRef value, uint32_t mode) {
    if (elements != nullptr || hasObjects()) {
        context.raiseNotBuilt("chunks of objects and containers");
        return false;
    }
    XoAutoRef<XoData> added;
    // The new value is converted before the container is read, so a value that has no data form
    // fails without fetching a URL.
    if (!context.convertToData(value, added.out())) {
        context.raiseError(kXoExecErrorPutConvert, nullptr);
        return false;
    }
    // The container's current content.
    XoAutoRef<XoString> address;
    XoAutoRef<XoValueHeader> current;
    if (url != nullptr) {
        if (url->start == nullptr ||
            !context.evalExprAsString(url->start, kXoExecErrorChunkUrl, address.out())) {
            if (!context.hasError()) context.raiseError(kXoExecErrorChunkUrl, nullptr);
            return false;
        }
        if (!XoUrlGet(context, address.get(), current.out())) {
            context.raiseError(kXoExecErrorChunkMark, nullptr);
            return false;
        }
    } else {
        uint16_t code = source != nullptr ? kXoExecErrorChunkSourceValue : kXoExecErrorChunkVariable;
        if (!context.evalExprAsValue(textContainer(), code, current.out())) return false;
    }
    XoAutoRef<XoValueHeader> changed;
    if (hasTextElements()) {
        // The bytes of the marked text's data; the edited bytes go back as native characters.
        MarkHolder held;
        XoAutoRef<XoString> text;
        if (!context.convertToString(current.get(), text.out()) ||
            !XoStringMutableCopy(text.get(), held.mark.text))
            return Failed(context);
        held.mark.finish = XoStringGetLength(held.mark.text);
        if (!markText(context, true, false, held.mark)) return false;
        uint32_t start = std::min(held.mark.start, held.mark.finish);
        uint32_t finish = std::max(held.mark.start, held.mark.finish);
        XoAutoRef<XoString> piece;
        XoAutoRef<XoData> bytes;
        XoAutoRef<XoData> edited;
        XoAutoRef<XoString> edited_piece;
        if (!XoStringCopySubstring(held.mark.text, {start, finish - start}, piece.out()) ||
            !context.convertToData(piece.get(), bytes.out()) || !XoDataMutableCopy(bytes.get(), edited.out()))
            return Failed(context);
        if (!EditBytes(context, byte, edited.get(), added.get(), mode)) return false;
        // The range is still that of the old piece in the text. The edited piece may be longer or
        // shorter, and the replacement takes up the difference.
        if (!context.convertToString(edited.get(), edited_piece.out()) ||
            !XoStringReplace(held.mark.text, {start, finish - start}, edited_piece.get()))
            return Failed(context);
        // The holder will release its own reference when this block ends, so the changed value
        // needs one more to outlive it.
        changed.reset(XoValueRetain(held.mark.text));
    } else {
        XoAutoRef<XoData> bytes;
        XoAutoRef<XoData> edited;
        if (!context.convertToData(current.get(), bytes.out()) ||
            !XoDataMutableCopy(bytes.get(), edited.out()))
            return Failed(context);
        if (!EditBytes(context, byte, edited.get(), added.get(), mode)) return false;
        // Without text elements the edited content is stored as data, even if the container held a
        // string before.
        changed.reset(edited.take());
    }
    if (url != nullptr) {
        context.clearResult();
        return XoUrlPut(context, address.get(), changed.get());
    }
    return XoExpressionPutValue(textContainer(), context, changed.get(), kXoPutModeInto);
}

// Tries the targets in a fixed order. Whole variables come first, so that arrays are not turned
// into strings, and bytes come before URLs, because putIntoBytes also serves the bytes of a URL.
bool XoChunk::putValue(XoExecContext& context, XoValueRef value, uint32_t mode) {
    // A whole variable (or an element of one) takes the value as it is.
    if (isWholeVariable()) return XoExpressionPutValue(destVariable, context, value, mode) || Failed(context);
    if (rootVariable() == nullptr) {
        if (!hasObjects() && url == nullptr && textContainer() != nullptr) {
            context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
            return false;
        }
    }
    if (byte != nullptr) return putIntoBytes(context, value, mode);
    if (url != nullptr && !hasObjects() && elements == nullptr) {
        // This conversion is only a test: its text is dropped and the original value is passed on.
        // It comes before markUrl, so a value without a string form fails before the content is
        // read.
        if (hasTextChunks()) {
            XoAutoRef<XoString> text;
            if (!context.convertToString(value, text.out())) {
                context.raiseError(kXoExecErrorPutConvert, nullptr);
                return false;
            }
        }
        UrlMarkHolder held;
        if (!markUrl(context, true, false, mode, held.mark)) return false;
        return XoNetworkExecPutIntoUrlMark(context, value, mode, held.mark);
    }
    XoAutoRef<XoString> text;
    if (!context.convertToString(value, text.out())) {
        if (!context.hasError()) context.raiseError(kXoExecErrorPutConvert, nullptr);
        return false;
    }
    if (hasObjects() || textContainer() == nullptr) return putIntoObject(context, text.get(), mode);
    XoTextChunkMark marked;
    if (!mark(context, true, false, marked)) return false;
    MarkHolder held;
    // From here the holder owns the text. The pointer in marked is the same one and stays valid as
    // long as the holder does.
    held.mark = marked;
    uint32_t start = std::min(marked.start, marked.finish);
    uint32_t finish = std::max(marked.start, marked.finish);
    // With "abcdef" marked from 2 to 4 and the text "XY", into gives "abXYef", after inserts at 4
    // for "abcdXYef", and before inserts at 2 for "abXYcdef".
    bool done = mode == kXoPutModeInto    ? XoStringReplace(marked.text, {start, finish - start}, text.get())
                : mode == kXoPutModeAfter ? XoStringInsert(marked.text, finish, text.get())
                                          : XoStringInsert(marked.text, start, text.get());
    if (!done) return Failed(context);
    // The text already contains the edit, so it is stored with "into"; passing the caller's mode
    // on would add the whole text to the old value.
    return XoExpressionPutValue(textContainer(), context, marked.text, kXoPutModeInto);
}

// For chunk targets this consumes x_value, which is null afterwards whether or not the put
// succeeds.
bool XoChunk::putExecValue(XoExecContext& context, XoExecValue& x_value, uint32_t mode) {
    if (isWholeVariable())
        return XoExpressionPutTypedValue(destVariable, context, x_value, mode) || Failed(context);
    // URLs and bytes keep binary data as it is; text chunks take the value's string form.
    bool keep_type = url != nullptr || byte != nullptr;
    XoValueRef value = nullptr;
    // The two conversions leave their result in different places: the first writes it to value,
    // the second changes x_value itself, from whose payload it is then fetched.
    bool converted = keep_type ? XoExecValueToValue(context, x_value.type, x_value.payload, value)
                               : XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeString);
    if (!keep_type && converted) value = x_value.payload.value;
    if (!converted) {
        // The conversion consumed the value and left the status at error without a line.
        x_value = XoExecValueMakeNull();
        context.raiseError(kXoExecErrorPutConvert, nullptr);
        return false;
    }
    // The reference now belongs to the local holder. Clearing x_value keeps the caller from
    // releasing it a second time.
    x_value = XoExecValueMakeNull();
    XoAutoRef<XoValueHeader> held(value);
    return putValue(context, held.get(), mode);
}
