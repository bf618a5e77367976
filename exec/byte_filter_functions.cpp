// The byte filters of the script: compress and decompress (gzip members), base64Encode and
// base64Decode, urlEncode and urlDecode (form encoding of native text).
#include "exec/library_filters.h"
#include "foundation/io/byte_filters.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

namespace {

// Hands a new value over, or marks the failure to make it.
template <typename T> void Hand(XoExecContext& context, bool made, T* value, T*& r_value) {
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = value;
}

} // namespace

void XoFiltersEvalCompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    XoDataRef member = nullptr;
    if (!XoGzipCompress(data, member)) {
        context.raiseError(kXoExecErrorCompressFailed, nullptr);
        return;
    }
    r_data = member;
}

// The member must be whole: a stream that ends early, runs on past the trailer or disagrees
// with the recorded CRC-32 or length fails rather than handing back damaged bytes.
void XoFiltersEvalDecompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    if (!XoGzipIsCompressed(data)) {
        context.raiseError(kXoExecErrorNotCompressed, nullptr);
        return;
    }
    XoDataRef bytes = nullptr;
    if (!XoGzipDecompress(data, bytes)) {
        // Memory running out is error 1; a bad container (a recorded size no data value can
        // have included) is the decompression error.
        bool memory = XoErrorIsPending() && XoErrorGetType(XoErrorPeek()) == kXoOutOfMemoryErrorTypeInfo;
        XoErrorReset();
        context.raiseError(
            memory ? uint16_t{kXoExecErrorOutOfMemory} : uint16_t{kXoExecErrorDecompressFailed}, nullptr);
        return;
    }
    r_data = bytes;
}

void XoFiltersEvalBase64Encode(XoExecContext& context, XoDataRef data, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    bool made = XoBase64Encode(data, text);
    Hand(context, made, text, r_string);
}

void XoFiltersEvalBase64Decode(XoExecContext& context, XoStringRef string, XoDataRef& r_data) {
    XoDataRef data = nullptr;
    bool made = XoBase64Decode(string, data);
    Hand(context, made, data, r_data);
}

void XoFiltersEvalUrlEncode(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    bool made = XoUrlEncode(string, false, text);
    Hand(context, made, text, r_string);
}

void XoFiltersEvalUrlDecode(XoExecContext& context, XoStringRef string, XoStringRef& r_string) {
    XoStringRef text = nullptr;
    bool made = XoUrlDecode(string, false, text);
    Hand(context, made, text, r_string);
}
