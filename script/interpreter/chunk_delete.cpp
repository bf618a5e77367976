// The ranges that "delete" removes from variables: a chunk is marked on the variable's text with
// the delimiter rule (the following delimiter, or the preceding one for the last chunk) and
// recorded with its container, so that every range is found before any text changes.
#include "exec/library_engine.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"

#include <algorithm>

bool XoChunk::markVariableChunk(XoExecContext& context, XoVariableChunk& r_chunk) {
    XoExpression* container_expression = textContainer();
    if (container_expression == nullptr || rootVariable() == nullptr) {
        context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
        return false;
    }
    uint32_t start = 0, finish = 0;
    if (byte != nullptr && hasTextElements()) {
        // Bytes of a text chunk ("byte 2 of line 3 of x"): the byte element counts in the data of
        // the marked text, which starts in the variable's data where the text before it ends.
        XoTextChunkMark marked;
        if (!mark(context, false, false, marked)) return false;
        XoAutoRef<XoString> text(marked.text);
        if (marked.padding == 0) {
            uint32_t from = std::min(marked.start, marked.finish);
            uint32_t to = std::max(marked.start, marked.finish);
            XoAutoRef<XoString> before, piece;
            XoAutoRef<XoData> before_data, piece_data;
            if (!XoStringCopySubstring(text.get(), {0, from}, before.out()) ||
                !XoStringCopySubstring(text.get(), {from, to - from}, piece.out()) ||
                !context.convertToData(before.get(), before_data.out()) ||
                !context.convertToData(piece.get(), piece_data.out())) {
                context.status = kXoExecStatusError;
                return false;
            }
            uint32_t skip = 0, count = 0;
            if (!XoTextChunkResolveByteRun(context, byte, XoDataGetLength(piece_data.get()), skip, count))
                return false;
            start = XoDataGetLength(before_data.get()) + skip;
            finish = start + count;
        }
    } else if (byte != nullptr) {
        // Bytes of the variable's data.
        XoAutoRef<XoData> data;
        if (!context.evalExprAsData(container_expression, kXoExecErrorChunkVariable, data.out()))
            return false;
        uint32_t count = 0;
        if (!XoTextChunkResolveByteRun(context, byte, XoDataGetLength(data.get()), start, count))
            return false;
        finish = start + count;
    } else {
        XoTextChunkMark marked;
        // A chunk beyond the end is not there to delete: it is marked without padding and
        // leaves the text as it is.
        if (!mark(context, false, true, marked)) return false;
        if (marked.padding == 0) {
            start = std::min(marked.start, marked.finish);
            finish = std::max(marked.start, marked.finish);
        }
        XoValueRelease(marked.text);
    }
    XoContainer* container = nullptr;
    if (!container_expression->evalContainer(context, container)) {
        if (!context.hasError()) context.raiseError(kXoExecErrorChunkPutTarget, nullptr);
        return false;
    }
    r_chunk.container = container;
    r_chunk.chunkType = innermostTextType();
    r_chunk.start = start;
    r_chunk.finish = finish;
    return true;
}
