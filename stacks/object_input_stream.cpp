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
#include <utility>

XoObjectInputStream::XoObjectInputStream(XoIOHandle* file, uint64_t length, bool utf8)
    : m_file(file), m_remaining(length), m_utf8(utf8) {
    // A handle that holds its bytes in memory lends them all at once: the stream reads them in
    // place, as if its buffer held the whole block, and the handle stands after the block.
    const uint8_t* bytes = nullptr;
    if (length == 0 || length > UINT32_MAX || !XoIOHandleLendExact(uint32_t(length), file, bytes)) return;
    lend(bytes, uint32_t(length));
}

XoObjectInputStream::XoObjectInputStream(XoObjectInputStream& outer, uint64_t length, bool utf8)
    : m_outer(&outer), m_remaining(std::min(length, outer.getBytesLeft())), m_utf8(utf8) {
    // A block that fits a buffer, or that the outer stream holds whole in memory, is read in
    // place: the outer stream hands over its bytes at once (the outer then stands after the
    // block, as after a first refill) and no buffer of its own is made. Otherwise it is read
    // through a buffer filled from the outer stream.
    const uint8_t* bytes = nullptr;
    uint32_t count = uint32_t(std::min<uint64_t>(m_remaining, UINT32_MAX));
    if (count == m_remaining && outer.m_borrowed && outer.m_remaining == 0 &&
        outer.m_fill - outer.m_position >= count) {
        bytes = outer.m_buffer + outer.m_position;
        outer.m_position += count;
        outer.m_consumed += count;
    } else if (m_remaining > kXoObjectStreamBufferSize || outer.take(count, bytes) != kXoIOStatusOk) {
        return;
    }
    lend(bytes, count);
}

void XoObjectInputStream::lend(const uint8_t* bytes, uint32_t count) {
    m_buffer = const_cast<uint8_t*>(bytes);
    m_fill = count;
    m_remaining = 0;
    m_borrowed = true;
}

XoObjectInputStream::~XoObjectInputStream() {
    if (!m_borrowed) XoMemoryDeallocate(m_buffer);
    if (m_names == nullptr) return;
    for (uint32_t i = 0; i < kNameSlots; ++i)
        XoValueRelease(m_names[i].name);
    XoMemoryDeallocate(m_names);
}

namespace {

uint64_t Load64(const uint8_t* bytes) {
    uint64_t word = 0;
    std::memcpy(&word, bytes, 8);
    return word;
}
uint64_t Load32(const uint8_t* bytes) {
    uint32_t word = 0;
    std::memcpy(&word, bytes, 4);
    return word;
}

// Two words that, with the count, give every byte of up to 16 (the first and the last bytes,
// overlapping): a short name is compared and hashed in two loads. Longer names give their first
// and last eight bytes.
void HeadOf(const uint8_t* bytes, uint32_t count, uint64_t (&r_head)[2]) {
    if (count >= 8) {
        r_head[0] = Load64(bytes);
        r_head[1] = Load64(bytes + count - 8);
    } else if (count >= 4) {
        r_head[0] = Load32(bytes) | Load32(bytes + count - 4) << 32;
        r_head[1] = 0;
    } else {
        r_head[0] = uint64_t(bytes[0]) | uint64_t(bytes[count / 2]) << 8 | uint64_t(bytes[count - 1]) << 16;
        r_head[1] = 0;
    }
}

// Fibonacci hashing: the top bits of the product depend on every bit of the words, and they
// choose the slot.
uint32_t SlotOfHead(const uint64_t (&head)[2], uint32_t count, uint32_t slots_log2) {
    uint64_t words = head[0] + std::rotl(head[1], 29) + count;
    return uint32_t((words * 0x9E3779B97F4A7C15ull) >> (64 - slots_log2));
}

} // namespace

bool XoObjectInputStream::nameOfNativeChars(const uint8_t* bytes, uint32_t count, XoNameRef& r_name) {
    const auto* chars = reinterpret_cast<const char*>(bytes);
    if (count == 0 || count > kNameLimit) return XoNameCreateWithNativeChars(chars, count, r_name);
    XoObjectInputStream& root = outermost();
    if (root.m_names == nullptr) {
        void* block = nullptr;
        if (!XoMemoryNew(sizeof(NameSlot) * kNameSlots, block)) return false;
        root.m_names = static_cast<NameSlot*>(block);
    }
    // Two slots per hash, the one used last first: two keys of one hash that alternate (as
    // the keys of every object do) both stay.
    uint64_t head[2];
    HeadOf(bytes, count, head);
    NameSlot* pair = root.m_names + 2 * SlotOfHead(head, count, kNameSlotsLog2 - 1);
    auto holds = [&](const NameSlot& slot) {
        return slot.name != nullptr && slot.length == count && slot.head[0] == head[0] &&
               slot.head[1] == head[1] && (count <= 16 || std::memcmp(slot.chars, chars, count) == 0);
    };
    if (holds(pair[0])) {
        r_name = XoValueRetainAs(pair[0].name);
        return true;
    }
    if (holds(pair[1])) {
        std::swap(pair[0], pair[1]);
        r_name = XoValueRetainAs(pair[0].name);
        return true;
    }
    XoNameRef name = nullptr;
    if (!XoNameCreateWithNativeChars(chars, count, name)) return false;
    uint32_t length = 0;
    const char* own = XoStringGetNativeCharPtrAndLength(XoNameGetString(name), length);
    if (own != nullptr && length == count) {
        XoValueRelease(pair[1].name);
        pair[1] = pair[0];
        pair[0] = NameSlot{XoValueRetainAs(name), {head[0], head[1]}, own, count};
    }
    r_name = name;
    return true;
}

uint32_t XoObjectInputStream::fill() {
    if (m_remaining == 0) return kXoIOStatusEnd;
    // The unread bytes move to the front; offsets and the mark are counted from the block's
    // start, so nothing else shifts. (Lent bytes have nothing after them to read but the bytes
    // given back to a handle: they move to a buffer of the stream's own.)
    uint32_t unread = m_fill - m_position;
    if (m_buffer == nullptr || m_borrowed) {
        void* block = nullptr;
        if (unread > kXoObjectStreamBufferSize || !XoMemoryAllocate(kXoObjectStreamBufferSize, block))
            return kXoIOStatusError;
        if (unread > 0) std::memcpy(block, m_buffer + m_position, unread);
        m_buffer = static_cast<uint8_t*>(block);
        m_borrowed = false;
    } else if (m_position > 0 && unread > 0) {
        std::memmove(m_buffer, m_buffer + m_position, unread);
    }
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
    // Division keeps a huge count times its unit from wrapping; a unit of one needs none.
    uint64_t left = getBytesLeft();
    if (unit == 1 ? count > left : unit != 0 && count > left / unit) return kXoIOStatusError;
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

uint32_t XoObjectInputStream::takeRefilling(uint32_t n, const uint8_t*& r_bytes) {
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
template uint32_t XoObjectInputStream::readBigEndian<uint32_t>(uint32_t& r_value);

uint32_t XoObjectInputStream::readInt8(int8_t& r_value) {
    return readBigEndian(r_value);
}
uint32_t XoObjectInputStream::readInt16(int16_t& r_value) {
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
    // A native name that the buffer holds whole, with its zero, is found by its bytes.
    if (!utf8 && m_position < m_fill) {
        const uint8_t* start = m_buffer + m_position;
        if (const void* zero = std::memchr(start, 0, m_fill - m_position)) {
            uint32_t run = uint32_t(static_cast<const uint8_t*>(zero) - start);
            if (!nameOfNativeChars(start, run, r_name)) return kXoIOStatusError;
            m_position += run + 1;
            m_consumed += run + 1;
            return kXoIOStatusOk;
        }
    }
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
