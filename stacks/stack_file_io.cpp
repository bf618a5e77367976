// Stack-file primitives: integers and reals in the file's byte order, compact lengths and the
// string forms of every format generation.
#include "stacks/stack_file_io.h"

#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/io_handle.h"
#include "stacks/stack_file_io_internal.h"

#include <cstring>
#include <type_traits>
#include <vector>

// Turns the basic values of a stack file into bytes and back: integers, reals, colours, counts and
// texts, with a status returned by each reader and writer. Text travels in two families: the older
// form is a fixed-width count with an optional stored terminator, the newer one a compact length
// followed by UTF-8. The readers first try to use bytes already in the stream's buffer and fall
// back to checked reads or a copied block. Integers and counts pass through FromFileOrder, so
// Xoswapbytes must be set to suit the file before the first of them is read or written, and
// Xotranslatemac before the first legacy text is read.
bool Xoswapbytes = true;
// Consulted only when legacy text is read: the writers here put native characters down as they
// are, and the UTF-8 forms ignore it.
bool Xotranslatemac = false;
XoPoint Xosaveoffset = {0, 0};
bool Xobehaviorspending = false;
int32_t Xostackfontindex = -1;

namespace {

// Works on the unsigned twin of the type so that shifting a negative value brings in no sign bits.
// For 0x1234 the first pass gives swapped 0x34 and the second 0x3412; a one-byte value comes out
// unchanged.
template <typename T> T ByteSwap(T value) {
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned bits = Unsigned(value), swapped = 0;
    for (size_t i = 0; i < sizeof(T); ++i, bits = Unsigned(bits >> 8))
        swapped = Unsigned(swapped << 8 | (bits & 0xFF));
    return T(swapped);
}

// A set flag means the value is left alone, because the stream has already put its bytes together.
// The swap is its own inverse, so the writers use this same helper to go from a host value to the
// file's order.
template <typename T> T FromFileOrder(T value) {
    return Xoswapbytes ? value : ByteSwap(value);
}

// Counted bytes of the file, checked against what the stream holds before they are allocated.
class CountedBytes {
  public:
    CountedBytes() = default;
    // The object is the sole owner of its block and frees it when destroyed; a copy would free it
    // a second time.
    CountedBytes(const CountedBytes&) = delete;
    CountedBytes& operator=(const CountedBytes&) = delete;
    ~CountedBytes() { XoMemoryDeallocate(m_bytes); }

    // Meant for one call per object, since a second would overwrite the pointer to the first
    // block. If the stream fails after the allocation, the destructor still releases the block. A
    // zero count allocates nothing and leaves bytes() null, so whoever receives the text must
    // accept null with a count of 0.
    uint32_t read(XoObjectInputStream& stream, uint64_t count) {
        if (uint32_t status = stream.checkCount(count); status != kXoIOStatusOk) return status;
        void* block = nullptr;
        if (count > 0 && !XoMemoryAllocate(size_t(count), block)) return kXoIOStatusError;
        m_bytes = static_cast<uint8_t*>(block);
        m_count = uint32_t(count);
        return stream.read(m_bytes, count);
    }
    uint8_t* bytes() const { return m_bytes; }
    uint32_t count() const { return m_count; }

  private:
    uint8_t* m_bytes = nullptr;
    uint32_t m_count = 0;
};

uint32_t ReadCount(uint32_t& r_count, XoObjectInputStream& stream, uint32_t width) {
    switch (width) {
    case 1: {
        uint8_t count = 0;
        if (uint32_t status = XoIOReadUInt8(count, stream); status != kXoIOStatusOk) return status;
        r_count = count;
        return kXoIOStatusOk;
    }
    case 2: {
        uint16_t count = 0;
        if (uint32_t status = XoIOReadUInt16(count, stream); status != kXoIOStatusOk) return status;
        r_count = count;
        return kXoIOStatusOk;
    }
    case 4:
        return XoIOReadUInt32(r_count, stream);
    default:
        // Widths other than 1, 2 and 4 are an error before anything is read, so the stream does
        // not move.
        return kXoIOStatusError;
    }
}

// The casts drop high bits without notice, so the count must already be within CountLimit for its
// width; WriteLegacyBytes cuts the text before it calls here.
uint32_t WriteCount(uint32_t count, XoObjectOutputStream& stream, uint32_t width) {
    switch (width) {
    case 1:
        return XoIOWriteUInt8(uint8_t(count), stream);
    case 2:
        return XoIOWriteUInt16(uint16_t(count), stream);
    case 4:
        return XoIOWriteUInt32(count, stream);
    default:
        return kXoIOStatusError;
    }
}

// The largest count a width holds (4-byte counts are not limited).
uint64_t CountLimit(uint32_t width) {
    return width == 1 ? 0xFF : width == 2 ? 0xFFFF : 0xFFFFFFFF;
}

// Reads the C-string or plain form (the count, the text, then the stored terminator, not
// checked) and hands the text to `make`, which answers false when it cannot make its value. A
// text of up to a few kilobytes that the stream holds whole, with its terminator, is lent from
// the stream's buffer; a longer one is copied.
template <typename Make>
uint32_t ReadLegacyText(XoObjectInputStream& stream, uint32_t width, bool terminated, Make make) {
    // A 1- or 2-byte count and its text, both in the stream's buffer, are read in place.
    uint32_t available = 0;
    const uint8_t* at = stream.buffered(available);
    // At least one byte beyond the count must be buffered, which also guarantees that both bytes
    // of a 2-byte count are there to look at. Until skipBuffered nothing is consumed, so when a
    // test fails the general path below starts again from the count.
    if ((width == 1 || width == 2) && available > width) {
        uint32_t count = width == 1 ? at[0] : FromFileOrder(uint16_t(at[0] << 8 | at[1]));
        if (count > 0 && count <= kXoObjectStreamBufferSize / 4 && count <= available - width) {
            stream.skipBuffered(width + count);
            // The stored count includes the terminator: a count of 4 stands for three characters
            // and the zero, and a count of 1 for an empty text that still has its terminator. The
            // stream has already moved past all of it.
            return make(at + width, count - (terminated ? 1 : 0)) ? kXoIOStatusOk : kXoIOStatusError;
        }
    }
    uint32_t count = 0;
    if (uint32_t status = ReadCount(count, stream, width); status != kXoIOStatusOk) return status;
    // A count larger than what the stream has left is not taken here; it goes on to the copying
    // path, whose own checks report the error.
    if (count > 0 && count <= kXoObjectStreamBufferSize / 4 && count <= stream.getBytesLeft()) {
        const uint8_t* bytes = nullptr;
        if (uint32_t status = stream.take(count, bytes); status != kXoIOStatusOk) return status;
        return make(bytes, count - (terminated ? 1 : 0)) ? kXoIOStatusOk : kXoIOStatusError;
    }
    CountedBytes text;
    if (count > 0) {
        if (uint32_t status = text.read(stream, count - (terminated ? 1 : 0)); status != kXoIOStatusOk)
            return status;
        // The copied block holds the text without its terminator, so that byte is read and thrown
        // away here. Otherwise the next value in the file would be read one byte too early.
        if (terminated)
            if (uint32_t status = stream.read(nullptr, 1); status != kXoIOStatusOk) return status;
    }
    // A zero count arrives here with null bytes and no terminator read, matching what
    // WriteLegacyBytes writes for an empty text.
    return make(text.bytes(), text.count()) ? kXoIOStatusOk : kXoIOStatusError;
}

// Writes `length` bytes of text in the legacy form, cut so that the count fits its width;
// `cut` may shorten the text further to end it on a character boundary.
template <typename Cut>
uint32_t WriteLegacyBytes(const uint8_t* text, uint64_t length, XoObjectOutputStream& stream, uint32_t width,
                          bool terminated, Cut cut) {
    // An empty text is just a zero count, with no terminator after it even in the terminated form.
    if (length == 0) return WriteCount(0, stream, width);
    uint64_t z = terminated ? 1 : 0;
    uint64_t count = length + z;
    // The terminator counts towards the limit. With width 1, 300 bytes of terminated text make
    // 301, over 255, so cut is offered 254 and the stored count is at most 255. A text too long
    // for a 4-byte count is refused rather than cut. Because cut runs only when something is
    // dropped, the byte at the offered length always exists, and the UTF-8 cut relies on that.
    if (count > CountLimit(width)) {
        if (width == 4) return kXoIOStatusError;
        count = CountLimit(width);
        count = cut(count - z) + z;
    }
    if (uint32_t status = WriteCount(uint32_t(count), stream, width); status != kXoIOStatusOk) return status;
    if (uint32_t status = stream.write(text, count - z); status != kXoIOStatusOk) return status;
    return terminated ? stream.writeUInt8(0) : kXoIOStatusOk;
}

// For text of one byte per character every cut falls on a character boundary.
uint64_t KeepLength(uint64_t length) {
    return length;
}

} // namespace

// --- shared helpers ---------------------------------------------------------------------------

XoIOEncodedText::~XoIOEncodedText() {
    if (owned != nullptr) XoMemoryDeleteArray(owned);
}

// Native text that is pure ASCII is lent, not copied: bytes then points into the string, which
// must stay alive and unchanged while this object is used. Other text is converted into owned,
// which the destructor frees. A null string succeeds and leaves the members as they were. Use an
// object for one string only, as a second conversion would overwrite owned.
bool XoIOEncodedText::encodeUTF8(XoStringRef string) {
    if (string == nullptr) return true;
    if (const char* native = XoStringGetNativeCharPtr(string)) {
        uint32_t count = XoStringGetLength(string);
        bool ascii = true;
        for (uint32_t i = 0; i < count && ascii; ++i)
            ascii = uint8_t(native[i]) < 0x80;
        if (ascii) {
            bytes = native;
            length = count;
            return true;
        }
    }
    if (!XoStringConvertToUTF8(string, owned, length)) return false;
    bytes = owned;
    return true;
}

bool XoIOCreateNativeString(const uint8_t* bytes, uint32_t count, bool translate, XoStringRef& r_string) {
    // Answered before bytes is looked at, since a zero count may come with a null pointer. The
    // caller gets a reference of its own to the shared empty string.
    if (count == 0) {
        r_string = XoValueRetainAs(kXoEmptyString);
        return true;
    }
    if (!translate || !Xotranslatemac)
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(bytes), count, r_string);
    void* block = nullptr;
    // The translation works in place, and the bytes may belong to the stream's buffer, so it is
    // done on a copy. When the string is made it takes the copy over; when that fails the copy is
    // still ours and is freed here.
    if (!XoMemoryAllocateCopy(bytes, count, block)) return false;
    char* chars = static_cast<char*>(block);
    XoTranslateMacToNative(chars, count);
    if (!XoStringCreateWithNativeCharsAndRelease(chars, count, r_string)) {
        XoMemoryDeallocate(chars);
        return false;
    }
    return true;
}

namespace {

// Eight bytes at a time, the last word overlapping the one before; a short text in two loads.
bool IsASCII(const uint8_t* bytes, uint32_t count) {
    // memcpy lets the word start at any address, which a cast pointer would not. The host's byte
    // order does not matter, because the mask tests the same top bit in every byte.
    auto load64 = [](const uint8_t* at) {
        uint64_t word = 0;
        std::memcpy(&word, at, 8);
        return word;
    };
    auto load32 = [](const uint8_t* at) {
        uint32_t word = 0;
        std::memcpy(&word, at, 4);
        return word;
    };
    if (count >= 8) {
        // With 10 bytes the loop tests 0 to 7 and the last load tests 2 to 9; with exactly 8 the
        // loop does not run and the last load does it all. The strict comparison leaves the final
        // stretch to that load, so nothing past the end is read.
        for (uint32_t i = 0; i + 8 < count; i += 8)
            if ((load64(bytes + i) & 0x8080808080808080ull) != 0) return false;
        return (load64(bytes + count - 8) & 0x8080808080808080ull) == 0;
    }
    // Two loads cover 4 to 7 bytes: for 5 they are bytes 0 to 3 and 1 to 4.
    if (count >= 4) return ((load32(bytes) | load32(bytes + count - 4)) & 0x80808080u) == 0;
    // Up to three bytes are left. With none, the pointer is never followed and the answer is true,
    // so null with a zero count is accepted.
    uint8_t any = 0;
    for (uint32_t i = 0; i < count; i++)
        any |= bytes[i];
    return any < 0x80;
}

// Text that is ASCII (most names, keys and scripts) is the same in the native set: no decoding.
bool CreateFromUTF8(const uint8_t* bytes, uint32_t count, XoStringRef& r_string) {
    if (IsASCII(bytes, count))
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(bytes), count, r_string);
    return XoStringCreateWithBytes(bytes, count, kXoStringEncodingUTF8, false, r_string);
}

} // namespace

uint32_t XoIOReadUTF8Bytes(XoStringRef& r_string, uint64_t count, XoObjectInputStream& stream) {
    // Texts up to a few kilobytes are made straight from the stream's buffer.
    if (uint32_t status = stream.checkCount(count); status != kXoIOStatusOk) return status;
    // The count is 64 bits wide and is narrowed only after this comparison, so no high bits are
    // lost.
    if (count <= kXoObjectStreamBufferSize / 4) {
        const uint8_t* bytes = nullptr;
        if (uint32_t status = stream.take(uint32_t(count), bytes); status != kXoIOStatusOk) return status;
        return CreateFromUTF8(bytes, uint32_t(count), r_string) ? kXoIOStatusOk : kXoIOStatusError;
    }
    CountedBytes text;
    if (uint32_t status = text.read(stream, count); status != kXoIOStatusOk) return status;
    return CreateFromUTF8(text.bytes(), text.count(), r_string) ? kXoIOStatusOk : kXoIOStatusError;
}

// --- integers and reals -----------------------------------------------------------------------

uint16_t XoSwapUInt16(uint16_t& x_value) {
    // Swaps when the flag is set, where FromFileOrder swaps when it is clear. A value that came
    // through one of the integer readers below is already in order and would be turned round by
    // this.
    if (Xoswapbytes) x_value = ByteSwap(x_value);
    return x_value;
}

// The object stream reads big-endian; a cleared Xoswapbytes turns the bytes round again.
#define XO_READ_INTEGER(name, type, method)                                                                  \
    uint32_t name(type& r_value, XoObjectInputStream& stream) {                                              \
        type value = 0;                                                                                      \
        if (uint32_t status = stream.method(value); status != kXoIOStatusOk) return status;                  \
        r_value = FromFileOrder(value);                                                                      \
        return kXoIOStatusOk;                                                                                \
    }
// Each reader stores into r_value only after the stream has succeeded, so on failure the caller's
// variable keeps what it held.
XO_READ_INTEGER(XoIOReadUInt8, uint8_t, readUInt8)
XO_READ_INTEGER(XoIOReadInt8, int8_t, readInt8)
XO_READ_INTEGER(XoIOReadUInt16, uint16_t, readUInt16)
XO_READ_INTEGER(XoIOReadInt16, int16_t, readInt16)
XO_READ_INTEGER(XoIOReadUInt32, uint32_t, readUInt32)
XO_READ_INTEGER(XoIOReadInt32, int32_t, readInt32)
#undef XO_READ_INTEGER

uint32_t XoIOWriteUInt8(uint8_t value, XoObjectOutputStream& stream) {
    return stream.writeUInt8(value);
}
uint32_t XoIOWriteInt8(int8_t value, XoObjectOutputStream& stream) {
    // The cast keeps the bit pattern: -2 is written as 254, and XoIOReadInt8 gives -2 again.
    return stream.writeUInt8(uint8_t(value));
}
uint32_t XoIOWriteUInt16(uint16_t value, XoObjectOutputStream& stream) {
    return stream.writeUInt16(FromFileOrder(value));
}
uint32_t XoIOWriteInt16(int16_t value, XoObjectOutputStream& stream) {
    return stream.writeUInt16(FromFileOrder(uint16_t(value)));
}
uint32_t XoIOWriteUInt32(uint32_t value, XoObjectOutputStream& stream) {
    return stream.writeUInt32(FromFileOrder(value));
}
uint32_t XoIOWriteInt32(int32_t value, XoObjectOutputStream& stream) {
    return stream.writeUInt32(FromFileOrder(uint32_t(value)));
}

// Reals keep this host's byte order in the file.
uint32_t XoIOReadReal64(double& r_value, XoObjectInputStream& stream) {
    double value = 0;
    // The eight bytes are copied as they stand, and Xoswapbytes has no effect on them, unlike on
    // the integers.
    if (uint32_t status = stream.read(&value, sizeof(value)); status != kXoIOStatusOk) return status;
    r_value = value;
    return kXoIOStatusOk;
}
uint32_t XoIOWriteReal64(double value, XoObjectOutputStream& stream) {
    return stream.write(&value, sizeof(value));
}
uint32_t XoIOWriteReal32(float value, XoObjectOutputStream& stream) {
    return stream.write(&value, sizeof(value));
}

uint32_t XoIOReadColor(XoColor& r_value, XoObjectInputStream& stream) {
    XoColor colour{};
    // Six bytes in the order red, green, blue, which XoIOWriteColor must match. They are gathered
    // in a local colour, so a failure halfway leaves r_value untouched.
    for (uint16_t* channel : {&colour.red, &colour.green, &colour.blue})
        if (uint32_t status = XoIOReadUInt16(*channel, stream); status != kXoIOStatusOk) return status;
    r_value = colour;
    return kXoIOStatusOk;
}

uint32_t XoIOWriteColor(const XoColor& value, XoObjectOutputStream& stream) {
    for (uint16_t channel : {value.red, value.green, value.blue})
        if (uint32_t status = XoIOWriteUInt16(channel, stream); status != kXoIOStatusOk) return status;
    return kXoIOStatusOk;
}

// --- compact lengths --------------------------------------------------------------------------

namespace {

// Inline in the readers of counted strings and names, which read one before every text.
[[gnu::always_inline]] inline uint32_t ReadCompact(uint32_t& r_value, XoObjectInputStream& stream) {
    uint16_t first = 0;
    if (uint32_t status = stream.readUInt16(first); status != kXoIOStatusOk) return status;
    first = FromFileOrder(first);
    // A clear top bit means this word is the whole length, 0 to 32767.
    if ((first & 0x8000) == 0) {
        r_value = first;
        return kXoIOStatusOk;
    }
    uint16_t second = 0;
    if (uint32_t status = stream.readUInt16(second); status != kXoIOStatusOk) return status;
    // The first word carries the low 15 bits and the second the bits above them. The words 0x86A0
    // and 3 give 3 * 32768 + 1696 = 100000. The largest pair gives 0x7FFFFFFF, so the sum cannot
    // overflow.
    r_value = uint32_t(FromFileOrder(second)) * 32768 + (first & 0x7FFF);
    return kXoIOStatusOk;
}

} // namespace

namespace {

// A one-word compact length below `limit` and its bytes, both in the stream's buffer: true with
// the bytes, the stream after them; false, with nothing read, otherwise.
[[gnu::always_inline]] inline bool TakeBufferedCompactText(XoObjectInputStream& stream, uint32_t limit,
                                                           const uint8_t*& r_bytes, uint32_t& r_count) {
    uint32_t available = 0;
    const uint8_t* at = stream.buffered(available);
    // Two bytes are needed for the length word, and this also keeps the subtraction available - 2
    // below from wrapping round.
    if (available < 2) return false;
    uint32_t count = FromFileOrder(uint16_t(at[0] << 8 | at[1]));
    // A two-word length, a text over the limit or one not wholly buffered is left to the caller's
    // general path, which reads the length again from its first byte. A count equal to limit still
    // passes.
    if ((count & 0x8000) != 0 || count > limit || count > available - 2) return false;
    stream.skipBuffered(2 + count);
    r_bytes = at + 2;
    r_count = count;
    return true;
}

} // namespace

uint32_t XoIOReadCompactUInt32(uint32_t& r_value, XoObjectInputStream& stream) {
    return ReadCompact(r_value, stream);
}

uint32_t XoIOWriteCompactUInt32(uint32_t value, XoObjectOutputStream& stream) {
    // One word is used only below 16384, although the reader takes one word up to 32767. A length
    // between them goes out as two words with a zero second word: 20000 becomes 0xCE20 and 0,
    // which reads back as 20000.
    if (value < 16384) return XoIOWriteUInt16(uint16_t(value), stream);
    // Only 31 bits fit in the two words, 15 and 16, so larger values are refused before anything
    // is written.
    if (value >= 0x80000000u) return kXoIOStatusError;
    if (uint32_t status = XoIOWriteUInt16(uint16_t((value & 0x7FFF) | 0x8000), stream);
        status != kXoIOStatusOk)
        return status;
    return XoIOWriteUInt16(uint16_t(value >> 15), stream);
}

// --- legacy strings ---------------------------------------------------------------------------

uint32_t XoIOReadLegacyString(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t width,
                              bool terminated, bool translate) {
    return ReadLegacyText(stream, width, terminated, [&](const uint8_t* bytes, uint32_t count) {
        return XoIOCreateNativeString(bytes, count, translate, r_string);
    });
}

uint32_t XoIOWriteLegacyString(XoStringRef string, XoObjectOutputStream& stream, uint32_t width,
                               bool terminated) {
    uint32_t length = 0;
    // A null string is written like an empty one. A null pointer from the call means there are no
    // native characters to write, and the error comes before the count goes out.
    const char* chars = string != nullptr ? XoStringGetNativeCharPtrAndLength(string, length) : "";
    if (chars == nullptr) return kXoIOStatusError;
    return WriteLegacyBytes(reinterpret_cast<const uint8_t*>(chars), length, stream, width, terminated,
                            KeepLength);
}

uint32_t XoIOReadLegacyStringRef(XoStringRef& r_string, XoObjectInputStream& stream, bool unicode,
                                 uint32_t width) {
    if (!unicode) return XoIOReadLegacyString(r_string, stream, width, true, true);
    // An odd last byte holds no unit and is dropped.
    return ReadLegacyText(stream, width, true, [&](const uint8_t* bytes, uint32_t count) {
        // The count is in bytes and the terminator is a single byte even for two-byte units, so
        // two characters are stored with a count of 5, of which 4 reach this point. Masking the
        // low bit turns 5 text bytes into 4.
        return XoStringCreateWithBytes(bytes, count & ~1u, kXoStringEncodingUTF16BE, false, r_string);
    });
}

uint32_t XoIOWriteLegacyStringRef(XoStringRef string, XoObjectOutputStream& stream, bool unicode,
                                  uint32_t width) {
    if (!unicode) return XoIOWriteLegacyString(string, stream, width, true);
    uint32_t units = string != nullptr ? XoStringGetLength(string) : 0;
    // The units are laid out high byte first by hand, whatever Xoswapbytes says, because the
    // reader decodes them as big-endian. Only the count in front follows the flag.
    std::vector<uint8_t> bytes(size_t(units) * 2);
    for (uint32_t i = 0; i < units; ++i) {
        XoUnichar unit = XoStringGetCharAtIndex(string, i);
        bytes[2 * i] = uint8_t(unit >> 8);
        bytes[2 * i + 1] = uint8_t(unit);
    }
    // A cut keeps whole units and never ends on the first half of a surrogate pair.
    auto cut = [&](uint64_t length) {
        length &= ~uint64_t(1);
        // bytes[length - 2] is the high byte of the last unit kept. First halves run from 0xD800
        // to 0xDBFF, so the high bytes 0xD8 to 0xDB all match the mask, and the lone half is
        // dropped as well.
        if (length >= 2 && (bytes[length - 2] & 0xFC) == 0xD8) length -= 2;
        return length;
    };
    return WriteLegacyBytes(bytes.data(), bytes.size(), stream, width, true, cut);
}

uint32_t XoIOReadLegacyUTF8CString(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t width) {
    return ReadLegacyText(stream, width, true, [&](const uint8_t* bytes, uint32_t count) {
        return XoStringCreateWithBytes(bytes, count, kXoStringEncodingUTF8, false, r_string);
    });
}

uint32_t XoIOWriteLegacyUTF8CString(XoStringRef string, XoObjectOutputStream& stream, uint32_t width) {
    XoIOEncodedText text;
    if (!text.encodeUTF8(string)) return kXoIOStatusError;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.bytes);
    // A cut never splits a character: it backs off over continuation bytes.
    auto cut = [&](uint64_t length) {
        // bytes[length] is the first byte left out; if it is a continuation byte, the cut lies
        // inside a character. With C3 A9 at places 253 and 254 and a cut offered at 254, A9 moves
        // it back to 253, where C3 stops the loop and the whole character is left out.
        while (length > 0 && (bytes[length] & 0xC0) == 0x80)
            --length;
        return length;
    };
    return WriteLegacyBytes(bytes, text.length, stream, width, true, cut);
}

uint32_t XoIOSkipLegacyString(XoObjectInputStream& stream, uint32_t width) {
    uint32_t count = 0;
    if (uint32_t status = ReadCount(count, stream, width); status != kXoIOStatusOk) return status;
    if (uint32_t status = stream.checkCount(count); status != kXoIOStatusOk) return status;
    // The stored count already includes any terminator, so skipping count bytes lands on the next
    // value. A null destination discards them.
    return stream.read(nullptr, count);
}

// --- record strings and names -----------------------------------------------------------------

uint32_t XoIOReadStringRef(XoStringRef& r_string, XoObjectInputStream& stream, bool utf8, uint32_t width) {
    // The width matters only in this older form; the UTF-8 form carries its own compact length.
    if (!utf8) return XoIOReadLegacyString(r_string, stream, width, true, true);
    const uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (TakeBufferedCompactText(stream, kXoObjectStreamBufferSize / 4, bytes, count))
        return CreateFromUTF8(bytes, count, r_string) ? kXoIOStatusOk : kXoIOStatusError;
    if (uint32_t status = ReadCompact(count, stream); status != kXoIOStatusOk) return status;
    return XoIOReadUTF8Bytes(r_string, count, stream);
}

uint32_t XoIOWriteStringRef(XoStringRef string, XoObjectOutputStream& stream, bool utf8, uint32_t width) {
    if (!utf8) return XoIOWriteLegacyString(string, stream, width, true);
    XoIOEncodedText text;
    if (!text.encodeUTF8(string)) return kXoIOStatusError;
    // The length is the count of UTF-8 bytes, not of characters, and no terminator follows the
    // text.
    if (uint32_t status = XoIOWriteCompactUInt32(text.length, stream); status != kXoIOStatusOk) return status;
    return stream.write(text.bytes, text.length);
}

uint32_t XoIOReadTextForVersion(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t version) {
    // Three generations: below 5500 a native C string, from 5500 up to 6999 a UTF-8 C string, from
    // 7000 a compact length with UTF-8. XoIOWriteTextForVersion must choose by the same bounds, or
    // its text could not be read back in that version.
    if (version >= 5500 && version < 7000) return XoIOReadLegacyUTF8CString(r_string, stream);
    return XoIOReadStringRef(r_string, stream, version >= 7000);
}

uint32_t XoIOWriteTextForVersion(XoStringRef string, XoObjectOutputStream& stream, uint32_t version) {
    if (version >= 5500 && version < 7000) return XoIOWriteLegacyUTF8CString(string, stream);
    return XoIOWriteStringRef(string, stream, version >= 7000);
}

uint32_t XoIOReadNameRef(XoNameRef& r_name, XoObjectInputStream& stream, bool utf8, uint32_t width) {
    // A short ASCII name (almost every key and set name) is one of the names read last, or
    // found in the name table by its bytes: no string is made for a name that exists already.
    if (utf8) {
        auto name_of = [&](const uint8_t* bytes, uint32_t count) {
            // ASCII bytes mean the same in the native set, so they can be looked up directly.
            // Other UTF-8 bytes would be taken for different native characters there, so they are
            // decoded into a string first; that string is released once the name is made.
            if (IsASCII(bytes, count))
                return stream.nameOfNativeChars(bytes, count, r_name) ? kXoIOStatusOk : kXoIOStatusError;
            XoAutoRef<XoString> string;
            if (!CreateFromUTF8(bytes, count, string.out())) return kXoIOStatusError;
            return XoNameCreate(string.get(), r_name) ? kXoIOStatusOk : kXoIOStatusError;
        };
        const uint8_t* bytes = nullptr;
        uint32_t count = 0;
        if (TakeBufferedCompactText(stream, XoObjectInputStream::kNameLimit, bytes, count))
            return name_of(bytes, count);
        if (uint32_t status = ReadCompact(count, stream); status != kXoIOStatusOk) return status;
        // Names over the limit skip the stream's lookup and go through a temporary string, with
        // XoIOReadUTF8Bytes checking the count.
        if (count > XoObjectInputStream::kNameLimit) {
            XoAutoRef<XoString> string;
            if (uint32_t status = XoIOReadUTF8Bytes(string.out(), count, stream); status != kXoIOStatusOk)
                return status;
            return XoNameCreate(string.get(), r_name) ? kXoIOStatusOk : kXoIOStatusError;
        }
        // Reached by a short name that was not wholly buffered, or whose length was written as two
        // words. The length is already consumed, so only the bytes remain to be taken.
        if (uint32_t status = stream.checkCount(count); status != kXoIOStatusOk) return status;
        if (uint32_t status = stream.take(count, bytes); status != kXoIOStatusOk) return status;
        return name_of(bytes, count);
    }
    // The legacy C-string form, translated from Mac OS Roman when the file says so.
    return ReadLegacyText(stream, width, true, [&](const uint8_t* bytes, uint32_t count) {
        // Without translation the bytes are native already and can be looked up as they stand,
        // non-ASCII ones included. With it they must be translated first, since the lookup would
        // otherwise match the wrong characters.
        if (!Xotranslatemac) return stream.nameOfNativeChars(bytes, count, r_name);
        XoAutoRef<XoString> string;
        return XoIOCreateNativeString(bytes, count, true, string.out()) && XoNameCreate(string.get(), r_name);
    });
}

uint32_t XoIOWriteNameRef(XoNameRef name, XoObjectOutputStream& stream, bool utf8, uint32_t width) {
    // A null name is passed on as a null string, which both string forms accept.
    return XoIOWriteStringRef(name != nullptr ? XoNameGetString(name) : nullptr, stream, utf8, width);
}

uint32_t XoIOReadLegacyNameRef(XoNameRef& r_name, XoObjectInputStream& stream, uint32_t width) {
    return XoIOReadNameRef(r_name, stream, false, width);
}
