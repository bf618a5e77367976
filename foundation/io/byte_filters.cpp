// Byte filters: base64, gzip and URL encoding over data and strings.
#include "foundation/io/byte_filters.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// A byte buffer from the memory primitives that grows on demand; the destructor frees it
// unless it was handed over.
class ByteBuffer {
  public:
    ByteBuffer() = default;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ~ByteBuffer() { XoMemoryDeallocate(m_bytes); }

    // Makes room for at least `capacity` bytes in all.
    bool reserve(size_t capacity) {
        if (capacity <= m_capacity) return true;
        uint8_t* grown = nullptr;
        if (!XoMemoryReallocateTyped(m_bytes, capacity, grown)) return false;
        m_bytes = grown;
        m_capacity = capacity;
        return true;
    }
    bool append(const void* bytes, size_t count) {
        if (m_length + count > m_capacity && !reserve(std::max(m_capacity * 2, m_length + count)))
            return false;
        std::memcpy(m_bytes + m_length, bytes, count);
        m_length += count;
        return true;
    }
    bool append(uint8_t byte) { return append(&byte, 1); }
    // Trims the buffer to the bytes it holds.
    bool shrink() {
        if (m_length == 0 || m_length == m_capacity) return true;
        uint8_t* trimmed = nullptr;
        if (!XoMemoryReallocateTyped(m_bytes, m_length, trimmed)) return false;
        m_bytes = trimmed;
        m_capacity = m_length;
        return true;
    }

    uint8_t* bytes() const { return m_bytes; }
    size_t length() const { return m_length; }
    size_t capacity() const { return m_capacity; }
    void set_length(size_t length) { m_length = length; }

    // Hands the bytes to a new immutable data value.
    bool take_data(XoDataRef& r_data) {
        if (m_length == 0) return XoDataCreateWithBytes(nullptr, 0, r_data);
        if (m_length > UINT32_MAX) return false;
        if (!XoDataCreateWithBytesAndRelease(m_bytes, uint32_t(m_length), r_data)) return false;
        release();
        return true;
    }
    // Hands the bytes to a new native string.
    bool take_native_string(XoStringRef& r_string) {
        if (m_length == 0) return XoStringCreateWithNativeChars("", 0, r_string);
        if (!XoStringCreateWithNativeCharsAndRelease(reinterpret_cast<char*>(m_bytes), uint32_t(m_length),
                                                     r_string))
            return false;
        release();
        return true;
    }

  private:
    void release() {
        m_bytes = nullptr;
        m_length = m_capacity = 0;
    }

    uint8_t* m_bytes = nullptr;
    size_t m_length = 0;
    size_t m_capacity = 0;
};

// --- base64 ----------------------------------------------------------------------------------

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint32_t kBase64LineLength = 72;

// The value of each byte in the alphabet; kSkip for bytes decoding passes over, kStop for "="
// and NUL, which end the group and the text.
constexpr uint8_t kSkip = 0xFF;
constexpr uint8_t kStop = 0xFE;
constexpr auto kBase64Values = [] {
    std::array<uint8_t, 256> values{};
    values.fill(kSkip);
    for (uint8_t i = 0; i < 64; ++i)
        values[uint8_t(kBase64Alphabet[i])] = i;
    values['='] = kStop;
    values[0] = kStop;
    return values;
}();

// The native characters of a string in a buffer the caller frees.
bool CopyNativeChars(XoStringRef string, char*& r_chars, uint32_t& r_length) {
    uint32_t length = XoStringGetLength(string);
    char* chars = nullptr;
    if (!XoMemoryAllocateTyped(size_t(length) + 1, chars)) return false;
    r_length = XoStringGetNativeChars(string, XoRangeMake(0, length), chars);
    r_chars = chars;
    return true;
}

// --- gzip ------------------------------------------------------------------------------------

constexpr uint8_t kGzipHeader[10] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03};
constexpr uint8_t kGzipFlagHeaderCrc = 2, kGzipFlagExtra = 4, kGzipFlagName = 8, kGzipFlagComment = 16;
constexpr uint32_t kGzipTrailerSize = 8;

void PutLittleEndian32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}
uint32_t GetLittleEndian32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// zlib's working memory comes from the memory primitives too: a failure leaves the
// out-of-memory error pending and zlib answers Z_MEM_ERROR.
voidpf ZAllocate(voidpf, uInt items, uInt size) {
    void* block = nullptr;
    return XoMemoryAllocate(size_t(items) * size, block) ? block : Z_NULL;
}
void ZFree(voidpf, voidpf block) {
    XoMemoryDeallocate(block);
}

z_stream NewZStream() {
    z_stream stream{};
    stream.zalloc = ZAllocate;
    stream.zfree = ZFree;
    return stream;
}

// The offset of the deflate stream after the header's optional fields; false when the
// header runs past the end of the data.
bool SkipGzipHeader(const uint8_t* bytes, size_t length, size_t& r_offset) {
    if (length < sizeof(kGzipHeader) || bytes[0] != 0x1F || bytes[1] != 0x8B || bytes[2] != 0x08 ||
        bytes[3] >= 32)
        return false;
    uint8_t flags = bytes[3];
    size_t offset = sizeof(kGzipHeader);
    if ((flags & kGzipFlagExtra) != 0) {
        if (length - offset < 2) return false;
        offset += 2 + (size_t(bytes[offset]) | size_t(bytes[offset + 1]) << 8);
        if (offset > length) return false;
    }
    for (uint8_t field : {kGzipFlagName, kGzipFlagComment}) {
        if ((flags & field) == 0) continue;
        const void* nul = std::memchr(bytes + offset, 0, length - offset);
        if (nul == nullptr) return false;
        offset = size_t(static_cast<const uint8_t*>(nul) - bytes) + 1;
    }
    if ((flags & kGzipFlagHeaderCrc) != 0) {
        if (length - offset < 2) return false;
        offset += 2;
    }
    r_offset = offset;
    return true;
}

// --- URL encoding ----------------------------------------------------------------------------

bool IsUrlSafe(uint8_t byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
           byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

// A hexadecimal digit's value; other characters count as 0.
uint8_t HexValue(uint8_t c) {
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    return 0;
}

} // namespace

bool XoBase64Encode(XoDataRef data, XoStringRef& r_string) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    uint32_t length = XoDataGetLength(data);
    size_t characters = (size_t(length) + 2) / 3 * 4;
    ByteBuffer text;
    if (!text.reserve(characters + characters / kBase64LineLength + 1)) return false;
    uint32_t on_line = 0;
    for (uint32_t i = 0; i < length; i += 3) {
        uint32_t present = std::min<uint32_t>(3, length - i);
        uint32_t group = uint32_t(bytes[i]) << 16;
        if (present > 1) group |= uint32_t(bytes[i + 1]) << 8;
        if (present > 2) group |= bytes[i + 2];
        char quad[4];
        for (int k = 0; k < 4; ++k)
            quad[k] = kBase64Alphabet[(group >> (18 - 6 * k)) & 0x3F];
        if (present < 3) quad[3] = '=';
        if (present < 2) quad[2] = '=';
        for (char c : quad) {
            text.append(uint8_t(c));
            if (++on_line == kBase64LineLength) {
                text.append(uint8_t('\n'));
                on_line = 0;
            }
        }
    }
    return text.take_native_string(r_string);
}

bool XoBase64Decode(XoStringRef string, XoDataRef& r_data) {
    char* chars = nullptr;
    uint32_t length = 0;
    if (!CopyNativeChars(string, chars, length)) return false;
    ByteBuffer bytes;
    bool ok = bytes.reserve(size_t(length) / 4 * 3 + 3);
    uint8_t group[4];
    uint32_t filled = 0;
    bool stop = false;
    for (uint32_t i = 0; ok && !stop; ++i) {
        uint8_t value = i < length ? kBase64Values[uint8_t(chars[i])] : kStop;
        if (value == kSkip) continue;
        if (value != kStop) group[filled++] = value;
        if (value == kStop || filled == 4) {
            // A group of n characters carries n - 1 bytes; one character carries none.
            uint32_t packed = 0;
            for (uint32_t k = 0; k < filled; ++k)
                packed |= uint32_t(group[k]) << (18 - 6 * k);
            for (uint32_t k = 0; k + 1 < filled; ++k)
                bytes.append(uint8_t(packed >> (16 - 8 * k)));
            filled = 0;
            stop = value == kStop;
        }
    }
    XoMemoryDeallocate(chars);
    return ok && bytes.take_data(r_data);
}

bool XoGzipCompress(XoDataRef data, XoDataRef& r_data) {
    const uint8_t* input = XoDataGetBytePtr(data);
    uint32_t length = XoDataGetLength(data);
    z_stream stream = NewZStream();
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Room for the container: the allowance of the format, and never less than what zlib
    // says a raw stream of this input can take, so that compression always completes.
    size_t allowance = size_t(length) + 30 + (size_t(length) + 30) / 999;
    size_t bound = sizeof(kGzipHeader) + deflateBound(&stream, length) + kGzipTrailerSize;
    ByteBuffer output;
    if (!output.reserve(std::max(allowance, bound))) {
        deflateEnd(&stream);
        return false;
    }
    std::memcpy(output.bytes(), kGzipHeader, sizeof(kGzipHeader));
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = length;
    stream.next_out = output.bytes() + sizeof(kGzipHeader);
    stream.avail_out = uInt(output.capacity() - sizeof(kGzipHeader) - kGzipTrailerSize);
    int result = deflate(&stream, Z_FINISH);
    size_t produced = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) return false;
    uint8_t* trailer = output.bytes() + sizeof(kGzipHeader) + produced;
    PutLittleEndian32(trailer, uint32_t(crc32(0, input, length)));
    PutLittleEndian32(trailer + 4, length);
    output.set_length(sizeof(kGzipHeader) + produced + kGzipTrailerSize);
    return output.shrink() && output.take_data(r_data);
}

bool XoGzipIsCompressed(XoDataRef data) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    return XoDataGetLength(data) >= 10 && bytes[0] == 0x1F && bytes[1] == 0x8B && bytes[2] == 0x08 &&
           bytes[3] < 32;
}

bool XoGzipDecompress(XoDataRef data, XoDataRef& r_data) {
    const uint8_t* bytes = XoDataGetBytePtr(data);
    size_t length = XoDataGetLength(data);
    size_t offset = 0;
    if (!SkipGzipHeader(bytes, length, offset) || length - offset < kGzipTrailerSize) return false;
    size_t stream_length = length - offset - kGzipTrailerSize;
    const uint8_t* trailer = bytes + length - kGzipTrailerSize;
    uint32_t recorded_crc = GetLittleEndian32(trailer);
    uint32_t recorded_size = GetLittleEndian32(trailer + 4);
    // A recorded size that no data value can have (a decompression bomb, or a damaged
    // trailer) is refused as a bad container before anything is inflated.
    if (recorded_size > kXoDataMaxLength) return false;

    z_stream stream = NewZStream();
    if (inflateInit2(&stream, -15) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(bytes + offset);
    stream.avail_in = uInt(stream_length);
    // The recorded size comes from the input: it only bounds the output (which must match
    // it), starting from what deflate can plausibly expand this input to and growing as the
    // stream demands, to one byte past the recorded size so that a longer result shows.
    ByteBuffer output;
    size_t limit = size_t(recorded_size) + 1;
    bool ok = output.reserve(std::min(limit, stream_length * 1032 + 64));
    int result = Z_OK;
    while (ok) {
        if (output.length() == output.capacity() &&
            (output.capacity() == limit || !output.reserve(std::min(limit, output.capacity() * 2)))) {
            ok = false;
            break;
        }
        stream.next_out = output.bytes() + output.length();
        stream.avail_out = uInt(std::min<size_t>(output.capacity() - output.length(), UINT32_MAX));
        uInt before = stream.avail_out;
        result = inflate(&stream, Z_NO_FLUSH);
        output.set_length(output.length() + (before - stream.avail_out));
        if (result == Z_STREAM_END) break;
        // Anything else, including running out of input before the end, is a corrupt stream.
        if (result != Z_OK) ok = false;
    }
    // The stream must end exactly where the trailer begins, and agree with it.
    ok = ok && result == Z_STREAM_END && stream.avail_in == 0 && output.length() == recorded_size &&
         uint32_t(crc32(0, output.bytes(), uInt(output.length()))) == recorded_crc;
    inflateEnd(&stream);
    if (!ok) return false;
    return output.take_data(r_data);
}

namespace {

// The URL form of the bytes, appended to the text.
bool UrlEncodeBytes(const uint8_t* bytes, uint32_t count, ByteBuffer& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    bool ok = text.reserve(size_t(count) * 3 + 1);
    for (uint32_t i = 0; ok && i < count; ++i) {
        uint8_t byte = bytes[i];
        if (IsUrlSafe(byte)) {
            ok = text.append(byte);
        } else if (byte == ' ') {
            ok = text.append(uint8_t('+'));
        } else if (byte == '\n') {
            ok = text.append("%0D%0A", 6);
        } else {
            const uint8_t escape[3] = {'%', uint8_t(kHex[byte >> 4]), uint8_t(kHex[byte & 0xF])};
            ok = text.append(escape, 3);
        }
    }
    return ok;
}

// The bytes of the URL form, appended to the buffer.
bool UrlDecodeChars(const char* chars, uint32_t length, ByteBuffer& bytes) {
    bool ok = bytes.reserve(size_t(length) + 1);
    for (uint32_t i = 0; ok && i < length; ++i) {
        uint8_t c = uint8_t(chars[i]);
        if (c == '%' && length - i > 2) {
            uint8_t byte = uint8_t(HexValue(uint8_t(chars[i + 1])) << 4 | HexValue(uint8_t(chars[i + 2])));
            i += 2;
            if (byte != '\r') ok = bytes.append(byte);
        } else if (c == '+') {
            ok = bytes.append(uint8_t(' '));
        } else if (c == '\r') {
            ok = bytes.append(uint8_t('\n'));
            if (i + 1 < length && chars[i + 1] == '\n') ++i;
        } else {
            // Includes a "%" too close to the end to carry two digits: it stays as it is.
            ok = bytes.append(c);
        }
    }
    return ok;
}

} // namespace

bool XoUrlEncode(XoStringRef string, bool utf8, XoStringRef& r_string) {
    char* chars = nullptr;
    uint32_t count = 0;
    if (utf8 ? !XoStringConvertToUTF8(string, chars, count) : !CopyNativeChars(string, chars, count))
        return false;
    ByteBuffer text;
    bool ok = UrlEncodeBytes(reinterpret_cast<const uint8_t*>(chars), count, text);
    if (utf8)
        XoMemoryDeleteArray(chars);
    else
        XoMemoryDeallocate(chars);
    return ok && text.take_native_string(r_string);
}

bool XoUrlEncode(XoStringRef string, XoStringRef& r_string) {
    return XoUrlEncode(string, true, r_string);
}

bool XoUrlDecode(XoStringRef string, bool utf8, XoStringRef& r_string) {
    char* chars = nullptr;
    uint32_t length = 0;
    if (!CopyNativeChars(string, chars, length)) return false;
    ByteBuffer bytes;
    bool ok = UrlDecodeChars(chars, length, bytes);
    XoMemoryDeallocate(chars);
    if (!ok) return false;
    if (!utf8) return bytes.take_native_string(r_string);
    return XoStringCreateWithBytes(bytes.bytes(), uint32_t(bytes.length()), kXoStringEncodingUTF8, false,
                                   r_string);
}

bool XoUrlDecode(XoStringRef string, XoStringRef& r_string) {
    return XoUrlDecode(string, true, r_string);
}
