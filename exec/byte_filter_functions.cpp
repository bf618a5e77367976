// The byte filters of the script: compress and decompress (gzip members), base64Encode and
// base64Decode, urlEncode and urlDecode (form encoding of native text).
#include "exec/byte_filter_functions.h"

#include "exec/library_filters.h"
#include "foundation/io/byte_filters.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "script/exec/exec_context.h"

#include <cstdint>

namespace {

enum : uint16_t {
    kErrorCompressFailed = 115,
    kErrorNotCompressed = 141,
    kErrorDecompressFailed = 142,
};

bool IsUrlSafe(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

uint8_t HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    return 0;
}

// Hands a new value over, or marks the failure to make it.
template <typename T> void Hand(XoExecContext& context, bool made, T* value, T*& r_value) {
    if (!made) {
        context.status = kXoExecStatusError;
        return;
    }
    r_value = value;
}

} // namespace

bool XoUrlEncode(XoStringRef string, bool utf8, XoStringRef& r_string) {
    if (utf8) return XoUrlEncode(string, r_string);
    static constexpr char kHex[] = "0123456789ABCDEF";
    uint32_t count = 0;
    const char* native = XoStringGetNativeCharPtrAndLength(string, count);
    if (native == nullptr) return false;
    // Six characters at most for each byte (a line feed).
    char* text = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) * 6 + 1, text)) return false;
    size_t length = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t byte = uint8_t(native[i]);
        if (IsUrlSafe(byte)) {
            text[length++] = char(byte);
        } else if (byte == ' ') {
            text[length++] = '+';
        } else if (byte == '\n') {
            for (char c : {'%', '0', 'D', '%', '0', 'A'}) text[length++] = c;
        } else {
            text[length++] = '%';
            text[length++] = kHex[byte >> 4];
            text[length++] = kHex[byte & 0xF];
        }
    }
    bool made = XoStringCreateWithNativeChars(text, uint32_t(length), r_string);
    XoMemoryDeallocate(text);
    return made;
}

bool XoUrlDecode(XoStringRef string, bool utf8, XoStringRef& r_string) {
    if (utf8) return XoUrlDecode(string, r_string);
    uint32_t count = 0;
    const char* native = XoStringGetNativeCharPtrAndLength(string, count);
    if (native == nullptr) return false;
    char* text = nullptr;
    if (!XoMemoryAllocateTyped(size_t(count) + 1, text)) return false;
    uint32_t length = 0;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t c = uint8_t(native[i]);
        if (c == '%' && count - i > 2) {
            uint8_t byte = uint8_t(HexValue(uint8_t(native[i + 1])) << 4 | HexValue(uint8_t(native[i + 2])));
            i += 2;
            if (byte != '\r') text[length++] = char(byte);
        } else if (c == '+') {
            text[length++] = ' ';
        } else if (c == '\r') {
            text[length++] = '\n';
            if (i + 1 < count && native[i + 1] == '\n') i++;
        } else {
            // Includes a "%" too close to the end to carry two digits.
            text[length++] = char(c);
        }
    }
    bool made = XoStringCreateWithNativeChars(text, length, r_string);
    XoMemoryDeallocate(text);
    return made;
}

void XoFiltersEvalCompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    XoDataRef member = nullptr;
    if (!XoGzipCompress(data, member)) {
        context.raiseError(kErrorCompressFailed, nullptr);
        return;
    }
    r_data = member;
}

// The member must be whole: a stream that ends early, runs on past the trailer or disagrees
// with the recorded CRC-32 or length fails rather than handing back damaged bytes.
void XoFiltersEvalDecompress(XoExecContext& context, XoDataRef data, XoDataRef& r_data) {
    if (!XoGzipIsCompressed(data)) {
        context.raiseError(kErrorNotCompressed, nullptr);
        return;
    }
    XoDataRef bytes = nullptr;
    if (!XoGzipDecompress(data, bytes)) {
        context.raiseError(kErrorDecompressFailed, nullptr);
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
