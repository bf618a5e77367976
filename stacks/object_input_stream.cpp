// The object input stream: a bounded block read through a 16 KB buffer, tags, marks and skips,
// and the object streams' own value forms.
#include "foundation/text/encoding.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "stacks/object_stream.h"
#include "stacks/stack_file_io_internal.h"

#include <algorithm>
#include <bit>
#include <cstring>

XoObjectInputStream::XoObjectInputStream(XoIOHandle* file, uint64_t length, bool utf8)
    : m_file(file), m_remaining(length), m_utf8(utf8) {}

XoObjectInputStream::XoObjectInputStream(XoObjectInputStream& outer, uint64_t length, bool utf8)
    : m_outer(&outer), m_remaining(std::min(length, outer.getBytesLeft())), m_utf8(utf8) {}

XoObjectInputStream::~XoObjectInputStream() {
    XoMemoryDeallocate(m_buffer);
    for (RecentName& recent : m_recent)
        XoValueRelease(recent.name);
}

XoNameRef XoObjectInputStream::findRecentName(const uint8_t* bytes, uint32_t count) {
    if (count == 0) return nullptr;
    const auto* chars = reinterpret_cast<const char*>(bytes);
    const RecentName& recent = outermost().m_recent[RecentSlot(chars, count)];
    if (recent.name == nullptr || recent.length != count || std::memcmp(recent.chars, chars, count) != 0)
        return nullptr;
    return recent.name;
}

void XoObjectInputStream::keepRecentName(XoNameRef name) {
    uint32_t length = 0;
    const char* chars = XoStringGetNativeCharPtrAndLength(XoNameGetString(name), length);
    if (chars == nullptr || length == 0) return;
    RecentName& recent = outermost().m_recent[RecentSlot(chars, length)];
    XoValueRelease(recent.name);
    recent = {XoValueRetainAs(name), chars, length};
}

uint32_t XoObjectInputStream::fill() {
    if (m_remaining == 0) return kXoIOStatusEnd;
    if (m_buffer == nullptr) {
        void* block = nullptr;
        if (!XoMemoryAllocate(kXoObjectStreamBufferSize, block)) return kXoIOStatusError;
        m_buffer = static_cast<uint8_t*>(block);
    }
    // The unread bytes move to the front; offsets and the mark are counted from the block's
    // start, so nothing else shifts.
    uint32_t unread = m_fill - m_position;
    if (m_position > 0 && unread > 0) std::memmove(m_buffer, m_buffer + m_position, unread);
    m_position = 0;
    m_fill = unread;
    uint32_t wanted = uint32_t(std::min<uint64_t>(m_remaining, kXoObjectStreamBufferSize - m_fill));
    uint32_t status = m_outer != nullptr ? m_outer->read(m_buffer + m_fill, wanted)
                                         : XoIOHandleReadExact(m_buffer + m_fill, wanted, m_file);
    if (status != kXoIOStatusOk) return status;
    m_fill += wanted;
    m_remaining -= wanted;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::checkCount(uint64_t count, uint64_t unit) const {
    // Division keeps a huge count times its unit from wrapping.
    if (unit != 0 && count > getBytesLeft() / unit) return kXoIOStatusError;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::read(void* buffer, uint64_t n) {
    auto* out = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        if (m_position == m_fill) {
            uint32_t status = fill();
            if (status != kXoIOStatusOk) return status;
        }
        uint32_t taken = uint32_t(std::min<uint64_t>(n, m_fill - m_position));
        if (out != nullptr) {
            std::memcpy(out, m_buffer + m_position, taken);
            out += taken;
        }
        m_position += taken;
        m_consumed += taken;
        n -= taken;
    }
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::take(uint32_t n, const uint8_t*& r_bytes) {
    if (n > kXoObjectStreamBufferSize) return kXoIOStatusError;
    // A refill moves what is unread to the front and fills the rest: n bytes fit after one.
    if (m_fill - m_position < n) {
        if (uint32_t status = fill(); status != kXoIOStatusOk) return status;
        if (m_fill - m_position < n) return kXoIOStatusEnd;
    }
    r_bytes = m_buffer + m_position;
    m_position += n;
    m_consumed += n;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::unreadByte() {
    // A byte just read is still in the buffer: a refill only ever drops bytes before it.
    if (m_position == 0) return kXoIOStatusError;
    --m_position;
    --m_consumed;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readTag(uint32_t& r_type, uint32_t& r_length, uint32_t& r_header_size) {
    uint32_t first = 0;
    if (uint32_t status = readUInt32(first); status != kXoIOStatusOk) return status;
    if ((first & 0x80000000u) == 0) {
        r_type = first & 0xFF;
        r_length = first >> 8;
        r_header_size = 4;
        return kXoIOStatusOk;
    }
    uint32_t second = 0;
    if (uint32_t status = readUInt32(second); status != kXoIOStatusOk) return status;
    r_type = (first & 0xFF) | ((second & 0xFFFFFF) << 8);
    r_length = ((first >> 8) & 0x7FFFFF) | ((second >> 24) << 23);
    r_header_size = 8;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::skipToRecordEnd(uint32_t length) {
    uint64_t end = m_mark + length;
    if (m_consumed > end) return kXoIOStatusError;
    return read(nullptr, end - m_consumed);
}

uint32_t XoObjectInputStream::skipRemainder() {
    m_consumed += m_fill - m_position;
    m_position = m_fill = 0;
    while (m_remaining > 0) {
        uint32_t status = fill();
        if (status != kXoIOStatusOk) return status;
        m_consumed += m_fill;
        m_position = m_fill = 0;
    }
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::giveBackUnread() {
    uint32_t unread = m_fill - m_position;
    if (m_file == nullptr || unread == 0) return kXoIOStatusOk;
    if (XoIOHandleSeekCurrent(m_file, -int64_t(unread)) != kXoIOStatusOk) return kXoIOStatusError;
    m_remaining += unread;
    m_fill = m_position;
    return kXoIOStatusOk;
}

template <typename T> uint32_t XoObjectInputStream::readBigEndian(T& r_value) {
    uint8_t bytes[sizeof(T)];
    const uint8_t* at = bytes;
    if (m_fill - m_position >= sizeof(T)) {
        at = m_buffer + m_position;
        m_position += sizeof(T);
        m_consumed += sizeof(T);
    } else if (uint32_t status = read(bytes, sizeof(T)); status != kXoIOStatusOk) {
        return status;
    }
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned value = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        value = Unsigned(value << 8 | at[i]);
    r_value = T(value);
    return kXoIOStatusOk;
}

// The slow paths of the reads the header makes inline.
template uint32_t XoObjectInputStream::readBigEndian<uint8_t>(uint8_t& r_value);
template uint32_t XoObjectInputStream::readBigEndian<uint16_t>(uint16_t& r_value);

uint32_t XoObjectInputStream::readInt8(int8_t& r_value) {
    return readBigEndian(r_value);
}
uint32_t XoObjectInputStream::readInt16(int16_t& r_value) {
    return readBigEndian(r_value);
}
uint32_t XoObjectInputStream::readUInt32(uint32_t& r_value) {
    return readBigEndian(r_value);
}
uint32_t XoObjectInputStream::readInt32(int32_t& r_value) {
    return readBigEndian(r_value);
}
uint32_t XoObjectInputStream::readUInt64(uint64_t& r_value) {
    return readBigEndian(r_value);
}

uint32_t XoObjectInputStream::readFloat32(float& r_value) {
    uint32_t bits = 0;
    if (uint32_t status = readBigEndian(bits); status != kXoIOStatusOk) return status;
    r_value = std::bit_cast<float>(bits);
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readFloat64(double& r_value) {
    uint64_t bits = 0;
    if (uint32_t status = readBigEndian(bits); status != kXoIOStatusOk) return status;
    r_value = std::bit_cast<double>(bits);
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readColor(XoColor& r_value) {
    XoColor colour{};
    for (uint16_t* channel : {&colour.red, &colour.green, &colour.blue})
        if (uint32_t status = readUInt16(*channel); status != kXoIOStatusOk) return status;
    r_value = colour;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readNative(XoStringRef& r_string, bool translate) {
    // Collects up to the zero byte across refills; a text held whole by the buffer is made
    // straight from it.
    uint8_t* text = nullptr;
    uint32_t length = 0;
    for (;;) {
        if (m_position == m_fill) {
            uint32_t status = fill();
            if (status != kXoIOStatusOk) {
                XoMemoryDeallocate(text);
                return status;
            }
        }
        const uint8_t* start = m_buffer + m_position;
        uint32_t available = m_fill - m_position;
        const void* zero = std::memchr(start, 0, available);
        uint32_t run = zero != nullptr ? uint32_t(static_cast<const uint8_t*>(zero) - start) : available;
        if (zero != nullptr && text == nullptr) {
            XoStringRef string = nullptr;
            if (!XoIOCreateNativeString(start, run, translate, string)) return kXoIOStatusError;
            m_position += run + 1;
            m_consumed += run + 1;
            r_string = string;
            return kXoIOStatusOk;
        }
        if (run > 0) {
            uint8_t* grown = nullptr;
            if (!XoMemoryReallocateTyped(text, size_t(length) + run, grown)) {
                XoMemoryDeallocate(text);
                return kXoIOStatusError;
            }
            text = grown;
            std::memcpy(text + length, start, run);
            length += run;
        }
        uint32_t taken = zero != nullptr ? run + 1 : run;
        m_position += taken;
        m_consumed += taken;
        if (zero != nullptr) break;
    }
    XoStringRef string = nullptr;
    bool made = XoIOCreateNativeString(text, length, translate, string);
    XoMemoryDeallocate(text);
    if (!made) return kXoIOStatusError;
    r_string = string;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readStringRef(XoStringRef& r_string, bool utf8) {
    if (!utf8) return readNative(r_string, false);
    uint32_t count = 0;
    if (uint32_t status = readUInt32(count); status != kXoIOStatusOk) return status;
    return XoIOReadUTF8Bytes(r_string, count, *this);
}

uint32_t XoObjectInputStream::readNameRef(XoNameRef& r_name, bool utf8) {
    XoAutoRef<XoString> string;
    if (uint32_t status = readStringRef(string.out(), utf8); status != kXoIOStatusOk) return status;
    if (!XoNameCreate(string.get(), r_name)) return kXoIOStatusError;
    return kXoIOStatusOk;
}

uint32_t XoObjectInputStream::readLegacyCString(XoStringRef& r_string) {
    return readNative(r_string, true);
}

uint32_t XoObjectInputStream::enterNesting() {
    if (m_nesting >= kXoArrayNestingLimit) return kXoIOStatusError;
    ++m_nesting;
    return kXoIOStatusOk;
}
