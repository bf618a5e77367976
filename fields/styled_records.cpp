// The record helpers of styled text.
#include "fields/styled_records_internal.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"

#include <utility>

namespace {

// Measures, writes and reads the strings of styled-text records and keeps reads within their
// length-prefixed blocks. XoStyledBeginBlock gives the end offset that XoStyledCheckBlock and
// XoStyledEndBlock later test the stream against. Refusals go through XoStyledFail, which leaves
// the reason in this shared pointer until XoStyledTextTakeError empties it.
const char* s_error = nullptr;

} // namespace

uint32_t XoStyledFail(const char* text, bool reading) {
    // Only the pointer is kept, so the text must outlive the call; a later refusal replaces an
    // earlier reason.
    s_error = text;
    if (reading) XoStackFileSetReadError(text);
    return kXoIOStatusError;
}

const char* XoStyledTextTakeError() {
    return std::exchange(s_error, nullptr);
}

namespace {

// The native bytes the legacy form writes for the string.
bool LegacyLength(XoStringRef string, uint32_t& r_length) {
    // A null string counts as empty and succeeds.
    r_length = 0;
    if (string == nullptr) return true;
    return XoStringGetNativeCharPtrAndLength(string, r_length) != nullptr;
}

bool IsASCIINative(XoStringRef string) {
    const char* chars = XoStringGetNativeCharPtr(string);
    if (chars == nullptr) return false;
    uint32_t count = XoStringGetLength(string);
    for (uint32_t i = 0; i < count; ++i)
        if (uint8_t(chars[i]) >= 0x80) return false;
    return true;
}

} // namespace

bool XoStyledMeasureString(XoStringRef string, bool utf8, uint32_t& r_size) {
    if (!utf8) {
        uint32_t length = 0;
        if (!LegacyLength(string, length)) return false;
        // A 16-bit count, the bytes and their zero; the empty string is its count alone.
        r_size = length == 0 ? 2 : length + 3;
        return true;
    }
    uint32_t bytes = 0;
    // ASCII text has the same length in UTF-8, so nothing needs encoding; other text is encoded
    // just to count its bytes.
    if (string != nullptr && IsASCIINative(string)) {
        bytes = XoStringGetLength(string);
    } else if (string != nullptr) {
        char* encoded = nullptr;
        if (!XoStringConvertToUTF8(string, encoded, bytes)) return false;
        XoMemoryDeleteArray(encoded);
    }
    // The length prefix grows with the text: 0x3FFF bytes take 2 more, 0x4000 take 4 more.
    r_size = bytes + (bytes >= 0x4000 ? 4 : 2);
    return true;
}

uint32_t XoStyledWriteString(XoStringRef string, XoObjectOutputStream& stream, bool utf8) {
    if (!utf8) {
        uint32_t length = 0;
        if (!LegacyLength(string, length)) return kXoIOStatusError;
        // The 16-bit count includes the closing zero, so 65534 bytes are the most that fit.
        if (length >= 65535) return XoStyledFail(kXoStyledErrorTooLongForVersion, false);
    }
    return XoIOWriteStringRef(string, stream, utf8);
}

uint32_t XoStyledReadInternedString(XoStringRef& r_string, XoObjectInputStream& stream, bool utf8) {
    XoStringRef string = nullptr;
    if (uint32_t status = XoIOReadStringRef(string, stream, utf8); status != kXoIOStatusOk)
        return XoStyledReadStatus(status);
    XoValueRef unique = nullptr;
    // r_string is assigned only after interning succeeds, so a failure leaves the caller's value
    // as it was.
    if (!XoValueInterAndRelease(string, unique)) return kXoIOStatusError;
    r_string = static_cast<XoStringRef>(unique);
    return kXoIOStatusOk;
}

uint32_t XoStyledBeginBlock(XoObjectInputStream& stream, uint32_t length, uint64_t& r_end) {
    // Checked before adding, so the end never lies beyond the stream: at offset 100 with 20 bytes
    // left, length 20 gives 120 and 21 is refused.
    if (length > stream.getBytesLeft()) return XoStyledFail(kXoStyledErrorBlockOverrun, true);
    r_end = stream.getOffset() + length;
    return kXoIOStatusOk;
}

uint32_t XoStyledCheckBlock(XoObjectInputStream& stream, uint64_t end) {
    if (stream.getOffset() <= end) return kXoIOStatusOk;
    return XoStyledFail(kXoStyledErrorBlockOverrun, true);
}

uint32_t XoStyledEndBlock(XoObjectInputStream& stream, uint64_t end) {
    // Must come first: the subtraction below is unsigned and would wrap to a huge count if the
    // reads had passed the end.
    XO_IO_TRY(XoStyledCheckBlock(stream, end));
    return XoStyledReadStatus(stream.read(nullptr, end - stream.getOffset()));
}
