// The effects of "get", "put" into the message box, "return", "the result" and "delete" of
// variables and of chunks of their text.
#include "exec/library_engine.h"
#include "foundation/text/string.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/put_get_set_nodes.h"

#include <algorithm>
#include <vector>

namespace {

// The message-box modes: 1 into, 2 after, 3 before, 4 plain put; the server output modes above
// them are not served.
enum : uint32_t { kMessageInto = 1, kMessageAfter = 2, kMessageBefore = 3, kMessagePut = 4 };

} // namespace

void XoEngineExecGet(XoExecContext& context, XoExecValue& x_value) {
    context.setItToExecValue(x_value);
}

// Modes 1 and 4 both replace the whole content of the message box; only 2 and 3 keep the old text
// and add to it.
void XoEngineExecPutIntoMessageWithMode(XoExecContext& context, XoStringRef value, uint32_t mode) {
    XoVariable* message_box = XoVariableGetMessageBox();
    // The range is checked before the mapping below, which would otherwise turn any unknown mode
    // into a replacing put.
    if (message_box == nullptr || mode < kMessageInto || mode > kMessagePut) {
        context.raiseError(kXoExecErrorPutMessage, nullptr);
        return;
    }
    uint32_t put_mode = mode == kMessageAfter    ? kXoPutModeAfter
                        : mode == kMessageBefore ? kXoPutModeBefore
                                                 : kXoPutModeInto;
    if (!message_box->putValue(context, value, nullptr, 0, put_mode))
        context.raiseError(kXoExecErrorPutMessage, nullptr);
}

void XoEngineExecPutIntoMessage(XoExecContext& context, XoStringRef value) {
    XoEngineExecPutIntoMessageWithMode(context, value, kMessagePut);
}

void XoEngineExecPutUnicodeIntoMessage(XoExecContext& context, XoDataRef value) {
    // The bytes are UTF-16 code units, two each; an odd last byte is ignored.
    uint32_t count = XoDataGetLength(value) / 2;
    // The halved count drops an odd last byte: 5 bytes give 2 units.
    std::vector<XoUnichar> units(count);
    for (uint32_t i = 0; i < count; i++) {
        uint8_t low = 0, high = 0;
        XoDataGetByteAtIndex(value, 2 * i, low);
        XoDataGetByteAtIndex(value, 2 * i + 1, high);
        // The low byte comes first whatever the host's byte order: bytes 0xAC, 0x20 become the
        // unit 0x20AC.
        units[i] = static_cast<XoUnichar>(low | (high << 8));
    }
    XoAutoRef<XoString> text;
    if (!XoStringCreateWithChars(units.data(), count, text.out())) {
        context.raiseError(kXoExecErrorPutMessage, nullptr);
        return;
    }
    XoEngineExecPutIntoMessage(context, text.get());
}

void XoEngineExecReturn(XoExecContext& context, XoValueRef value) {
    // The status changes to return only once the value is stored; on failure it stays as setResult
    // left it.
    if (!context.setResult(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineExecReturnReal(XoExecContext& context, double real) {
    // Unlike its siblings, this stores the number directly, with no result to test, so the return
    // status always follows.
    XoResultStoreReal(real);
    context.status = kXoExecStatusReturn;
}

void XoEngineExecReturnValue(XoExecContext& context, XoValueRef value) {
    if (!context.setReturnValue(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineExecReturnError(XoExecContext& context, XoValueRef value) {
    if (!context.setReturnError(value)) return;
    context.status = kXoExecStatusReturn;
}

void XoEngineEvalResult(XoExecContext&, XoValueRef& r_value) {
    // The extra reference belongs to the caller, which must release it.
    r_value = XoValueRetain(XoResultFetchValue());
}

void XoEngineExecDeleteVariable(XoExecContext& context, XoVariableReference* variable) {
    XoContainer* container = nullptr;
    if (!variable->evalContainer(context, container)) {
        // An error already raised is kept; a failure that raised none still has to set the error
        // status, so that it does not pass for success.
        if (!context.hasError()) context.status = kXoExecStatusError;
        return;
    }
    container->clear(context);
    // evalContainer hands the container over, so it is freed here once the variable is cleared.
    delete container;
}

namespace {

// Two containers are the same when they name one variable and their paths agree key by key,
// ignoring case. Comparing the lengths first keeps the loop inside both paths.
bool SameContainer(const XoContainer& left, const XoContainer& right) {
    if (left.variable != right.variable || left.getLength() != right.getLength()) return false;
    for (uint32_t i = 0; i < left.getLength(); i++)
        if (!XoNameIsEqualToCaseless(left.getPath()[i], right.getPath()[i])) return false;
    return true;
}

// Where an offset lands once [start, finish) is removed before or around it.
uint32_t AfterRemoval(uint32_t offset, uint32_t start, uint32_t finish) {
    if (offset <= start) return offset;
    // With [3, 6) removed, offset 2 stays 2, 4 falls back to 3, 6 becomes 3 and 8 becomes 5.
    return offset < finish ? start : offset - (finish - start);
}

// Reads the whole value, cuts the range out of a mutable copy and writes the copy back over the
// old value. The caller passes only ranges whose finish lies beyond their start.
bool RemoveRange(XoExecContext& context, const XoVariableChunk& chunk) {
    XoExecValue current = XoExecValueMakeNull();
    if (!chunk.container->evalTyped(context, current)) return false;
    XoAutoRef<XoValueHeader> value;
    if (!XoExecValueToValue(context, current.type, current.payload, value.out())) return false;
    if (chunk.chunkType == kXoChunkTypeByte) {
        XoAutoRef<XoData> data, bytes;
        if (!context.convertToData(value.get(), data.out()) || !XoDataMutableCopy(data.get(), bytes.out()))
            return false;
        uint32_t length = XoDataGetLength(bytes.get());
        // Both ends are clamped, so the count cannot wrap below zero: for length 5, range [4, 9)
        // removes one byte and [8, 9) removes none.
        uint32_t start = std::min(chunk.start, length);
        if (!XoDataRemove(bytes.get(), start, std::min(chunk.finish, length) - start)) return false;
        return chunk.container->putValue(context, bytes.get(), kXoPutModeInto);
    }
    XoAutoRef<XoString> text, edited;
    if (!context.convertToString(value.get(), text.out()) || !XoStringMutableCopy(text.get(), edited.out()))
        return false;
    uint32_t length = XoStringGetLength(edited.get());
    uint32_t start = std::min(chunk.start, length);
    if (!XoStringRemove(edited.get(), {start, std::min(chunk.finish, length) - start})) return false;
    return chunk.container->putValue(context, edited.get(), kXoPutModeInto);
}

} // namespace

// The ranges were all found on the texts as they were before the first deletion; each removal
// moves the later ranges of the same variable so that they still name what they named.
void XoEngineExecDeleteVariableChunks(XoExecContext& context, XoVariableChunk* chunks, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        XoVariableChunk& chunk = chunks[i];
        // Also catches ranges emptied by an earlier removal: after [2, 5) is deleted, [3, 4) has
        // become [2, 2).
        if (chunk.finish <= chunk.start) continue;
        // A failure stops the loop, but the deletions already made stay in place.
        if (!RemoveRange(context, chunk)) {
            if (!context.hasError()) context.status = kXoExecStatusError;
            return;
        }
        // For "abcdef" with ranges [0, 2) and [4, 6), the first removal leaves "cdef" and moves
        // the second range to [2, 4), which still covers "ef".
        for (uint32_t j = i + 1; j < count; j++) {
            // Only ranges on the same container that count in the same unit, bytes or characters,
            // are moved.
            if (!SameContainer(*chunk.container, *chunks[j].container) ||
                (chunk.chunkType == kXoChunkTypeByte) != (chunks[j].chunkType == kXoChunkTypeByte))
                continue;
            chunks[j].start = AfterRemoval(chunks[j].start, chunk.start, chunk.finish);
            chunks[j].finish = AfterRemoval(chunks[j].finish, chunk.start, chunk.finish);
        }
    }
}
