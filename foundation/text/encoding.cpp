// Byte encodings of strings: decoding bytes into strings, encoding strings into bytes, the
// UTF-8 codec and the terminated buffers handed to the host.
#include "foundation/text/encoding.h"
#include "foundation/text/string_record.h"
#include "foundation/text/unicode.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <string_view>

namespace {

// Turns byte runs into strings and strings into terminated byte, UTF-16 or UTF-32 buffers.
// Decoders measure or bound their output, fill a UTF-16 buffer and hand it to the string
// constructor; plain ASCII skips that step. Encoders read either storage form of a string through
// one unit view, then fill a new buffer whose final zero is not counted. Results are passed out on
// success, and buffers made on the way are freed on failure. The calls that consume an argument do
// so only on success, so a failed call leaves it with the caller. The one piece of shared state is
// the cached console code set name.
constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;
constexpr XoCodepoint kReplacementCharacter = 0xFFFD;

// The enum has a 32-bit underlying type, so a caller can pass a number that names no enumerator;
// such codes are caught here as well as the gaps at 2 and 3.
bool IsRefused(XoStringEncoding encoding) {
    return encoding == 2 || encoding == 3 || encoding > kXoStringEncodingUTF32;
}

// A new array of count + 1 elements whose last element is zero.
template <typename T> bool NewTerminated(size_t count, T*& r_buffer) {
    // Checked before the narrowing below: a count of 0xFFFFFFFF would make count + 1 wrap to 0 in
    // 32 bits and yield a block too small for its terminator.
    if (count >= 0xFFFFFFFFu) return XoErrorThrowOutOfMemory();
    void* block = nullptr;
    if (!XoMemoryNewArray(uint32_t(count + 1), sizeof(T), block)) return false;
    r_buffer = static_cast<T*>(block);
    // The terminator is written at the full count, so code that ends up with fewer elements has to
    // write its own zero at the shorter end.
    r_buffer[count] = 0;
    return true;
}

// Trims a terminated array to count + 1 elements.
template <typename T> bool TrimTerminated(T*& x_buffer, uint32_t allocated, uint32_t count) {
    // Nothing to trim, and the zero at this index is already in place from NewTerminated.
    if (count == allocated) return true;
    void* block = x_buffer;
    uint32_t elements = allocated + 1;
    // On failure x_buffer is left as it was and is not freed, so the callers delete it themselves.
    // With 10 elements allocated and 7 used, the block goes from 11 to 8.
    if (!XoMemoryResizeArray(count + 1, sizeof(T), block, elements)) return false;
    x_buffer = static_cast<T*>(block);
    x_buffer[count] = 0;
    return true;
}

uint16_t Swap16(uint16_t value) {
    return uint16_t((value >> 8) | (value << 8));
}
uint32_t Swap32(uint32_t value) {
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

// Joins single bytes rather than casting the pointer, so the input may start at any address. Bytes
// 41 00 give 0x0041 when little and 0x4100 when big.
uint16_t Read16(const uint8_t* bytes, bool little) {
    return little ? uint16_t(bytes[0] | (bytes[1] << 8)) : uint16_t((bytes[0] << 8) | bytes[1]);
}
uint32_t Read32(const uint8_t* bytes, bool little) {
    // Each byte is widened before its shift, because a byte promoted to int and shifted by 24
    // could reach the sign bit.
    if (little)
        return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
               uint32_t(bytes[3]) << 24;
    return uint32_t(bytes[3]) | uint32_t(bytes[2]) << 8 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[0]) << 24;
}

// --- UTF-8 ---------------------------------------------------------------------------------

// The shape of each lead byte: sequence length (0 for a byte that cannot start one), the
// value bits it carries, and the smallest value a sequence of that length may encode.
struct LeadForm {
    uint8_t length;
    uint8_t mask;
    XoCodepoint minimum;
};

// The tests run upwards, so each needs only its upper bound. 0x80 to 0xBF are continuation bytes
// and get length 0. 0xC0 and 0xC1 pass as two-byte leads here and are turned away later by the
// minimum value.
constexpr LeadForm LeadOf(uint8_t byte) {
    if (byte < 0x80) return {1, 0x7F, 0};
    if (byte < 0xC0) return {0, 0, 0};
    if (byte < 0xE0) return {2, 0x1F, 0x80};
    if (byte < 0xF0) return {3, 0x0F, 0x800};
    if (byte < 0xF8) return {4, 0x07, 0x10000};
    return {0, 0, 0};
}

// The code point of the well-formed sequence at bytes[0..left); 0 units when the sequence is
// not well-formed: a stray continuation, a bad lead, missing continuations, an overlong form,
// an encoded surrogate or a value above U+10FFFF. Such bytes are dropped one at a time, so
// no outside text can spell "/" or "." with a form a byte filter would not recognise.
uint32_t DecodeSequence(const uint8_t* bytes, uint32_t left, XoCodepoint& r_value) {
    // Reads the first byte unconditionally, so the caller must have at least one byte left.
    LeadForm lead = LeadOf(bytes[0]);
    // Comparing the length with what is left comes before the loop, which then cannot read past
    // the input when a sequence is cut short at the end.
    if (lead.length == 0 || lead.length > left) return 0;
    XoCodepoint value = bytes[0] & lead.mask;
    for (uint32_t i = 1; i < lead.length; ++i) {
        if ((bytes[i] & 0xC0) != 0x80) return 0;
        // Each continuation adds six bits. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    // The minimum catches overlong forms: C0 AF decodes to 0x2F, below the 0x80 a two-byte
    // sequence must reach. r_value is written only after these tests pass.
    if (value < lead.minimum || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) return 0;
    r_value = value;
    return lead.length;
}

// Where the encoder's units come from: a UTF-16 buffer or native characters.
struct UnitSource {
    // Borrowed, not owned: the view is good only while the string's storage stays put, and its
    // reader does no bounds check.
    const void* chars;
    uint32_t length;
    bool unicode;

    // Native characters are mapped to their UTF-16 unit on each read, so the encoders need only
    // one loop for both storage forms.
    XoUnichar operator[](uint32_t index) const {
        if (unicode) return static_cast<const XoUnichar*>(chars)[index];
        return XoNativeToUnit(static_cast<const uint8_t*>(chars)[index]);
    }
};

UnitSource SourceOf(XoStringRef string) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    return {text->chars, text->length, XoStringRecordIsUnicode(text)};
}

// The code point at index, joining a high surrogate with the low one after it.
XoCodepoint CodepointAt(const UnitSource& source, uint32_t index, uint32_t& r_units) {
    XoUnichar unit = source[index];
    // The look-ahead is bounded by the whole source and not by a caller's shorter `end`. That is
    // sound because `end` is either the full length or the index of a U+0000, so it never falls
    // inside a pair.
    if (XoIsHighSurrogate(unit) && index + 1 < source.length && XoIsLowSurrogate(source[index + 1])) {
        r_units = 2;
        return XoStringSurrogatesToCodepoint(unit, source[index + 1]);
    }
    // An unpaired surrogate comes out as its own value; each caller decides whether to keep it.
    r_units = 1;
    return unit;
}

uint32_t UTF8Length(XoCodepoint value) {
    return value < 0x80 ? 1 : value < 0x800 ? 2 : value < 0x10000 ? 3 : 4;
}

// Writes exactly UTF8Length(value) bytes, so the caller must have checked the room. U+1F600 gives
// F0 9F 98 80: the top three bits are 0, then the six-bit groups 1F, 18 and 00.
void PutUTF8(XoCodepoint value, uint8_t* out) {
    switch (UTF8Length(value)) {
    case 1:
        out[0] = uint8_t(value);
        break;
    case 2:
        out[0] = uint8_t(0xC0 | (value >> 6));
        out[1] = uint8_t(0x80 | (value & 0x3F));
        break;
    case 3:
        out[0] = uint8_t(0xE0 | (value >> 12));
        out[1] = uint8_t(0x80 | ((value >> 6) & 0x3F));
        out[2] = uint8_t(0x80 | (value & 0x3F));
        break;
    default:
        out[0] = uint8_t(0xF0 | (value >> 18));
        out[1] = uint8_t(0x80 | ((value >> 12) & 0x3F));
        out[2] = uint8_t(0x80 | ((value >> 6) & 0x3F));
        out[3] = uint8_t(0x80 | (value & 0x3F));
        break;
    }
}

// Encodes the units up to `end`; unpaired surrogates as their own value, or as U+FFFD when
// `well_formed` is set. Capacity 0 only counts.
size_t EncodeUTF8(const UnitSource& source, uint32_t end, uint8_t* out, size_t capacity, bool well_formed) {
    size_t written = 0;
    for (uint32_t i = 0; i < end;) {
        uint32_t units = 0;
        XoCodepoint value = CodepointAt(source, i, units);
        // Pairs were already joined, so a value in this range is an unpaired surrogate. Kept as it
        // is, D800 becomes ED A0 80, which DecodeSequence refuses, so the decoder would drop all
        // three bytes.
        if (well_formed && value >= 0xD800 && value <= 0xDFFF) value = kReplacementCharacter;
        uint32_t length = UTF8Length(value);
        // In counting mode `out` is not touched and may be null.
        if (capacity != 0) {
            // Stops before a sequence that does not fit whole, so the output never ends in part of
            // a character.
            if (written + length > capacity) break;
            PutUTF8(value, out + written);
        }
        written += length;
        i += units;
    }
    return written;
}

// Whether the units up to `end` are all ASCII (their own UTF-8).
bool IsAscii(const UnitSource& source, uint32_t end) {
    if (source.unicode) {
        const XoUnichar* units = static_cast<const XoUnichar*>(source.chars);
        // ORs the units together and tests once: a bit at or above 0x80 in one unit survives to
        // the end, as 0x41 | 0x20AC = 0x20ED. An empty range leaves 0 and counts as ASCII.
        XoUnichar seen = 0;
        for (uint32_t i = 0; i < end; ++i)
            seen |= units[i];
        return seen < 0x80;
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(source.chars);
    uint8_t seen = 0;
    for (uint32_t i = 0; i < end; ++i)
        seen |= bytes[i];
    return seen < 0x80;
}

bool ConvertToUTF8(const UnitSource& source, uint32_t end, bool well_formed, char*& r_bytes,
                   uint32_t& r_count) {
    // ASCII text has one byte per unit, so its size is known without a counting pass and the units
    // can be narrowed without loss.
    if (IsAscii(source, end)) {
        uint8_t* bytes = nullptr;
        if (!NewTerminated(end, bytes)) return false;
        if (source.unicode) {
            const XoUnichar* units = static_cast<const XoUnichar*>(source.chars);
            for (uint32_t i = 0; i < end; ++i)
                bytes[i] = uint8_t(units[i]);
        } else if (end != 0) {
            // Skipped for an empty range, since memcpy requires valid pointers even when it copies
            // nothing.
            std::memcpy(bytes, source.chars, end);
        }
        r_bytes = reinterpret_cast<char*>(bytes);
        r_count = end;
        return true;
    }
    // Two passes with the same arguments: the first only counts, the second fills. Both must get
    // the same `well_formed` value, or the count would not belong to the bytes written.
    size_t count = EncodeUTF8(source, end, nullptr, 0, well_formed);
    uint8_t* bytes = nullptr;
    if (!NewTerminated(count, bytes)) return false;
    if (count != 0) EncodeUTF8(source, end, bytes, count, well_formed);
    r_bytes = reinterpret_cast<char*>(bytes);
    // The narrowing loses nothing, because NewTerminated has refused a count that does not fit in
    // 32 bits.
    r_count = uint32_t(count);
    return true;
}

// --- decoding --------------------------------------------------------------------------------

// Makes a string of units the caller allocated (count + 1 of them); the buffer is freed
// whatever happens.
bool CreateAdoptingUnits(XoUnichar* units, uint32_t count, XoStringRef& r_string) {
    // On success the string has taken the buffer over, so it is deleted here only on failure.
    // Callers must not touch `units` after this call either way.
    if (XoStringCreateWithCharsAndRelease(units, count, r_string)) return true;
    XoMemoryDeleteArray(units);
    return false;
}

bool DecodeUTF16(const uint8_t* bytes, uint32_t count, bool little, XoStringRef& r_string) {
    // A trailing odd byte is ignored: 5 bytes give 2 units. There is no test for a byte order
    // mark, so FEFF is decoded like any other unit.
    uint32_t length = count / 2;
    XoUnichar* units = nullptr;
    if (!NewTerminated(length, units)) return false;
    for (uint32_t i = 0; i < length; ++i)
        units[i] = Read16(bytes + 2 * i, little);
    return CreateAdoptingUnits(units, length, r_string);
}

// Values above U+10FFFF have no UTF-16 form: they are dropped, as malformed UTF-8 is.
bool DecodeUTF32(const uint8_t* bytes, uint32_t count, bool little, XoStringRef& r_string) {
    uint32_t values = count / 4;
    XoUnichar* units = nullptr;
    // Room for the worst case, a surrogate pair for each value. One to three bytes left over at
    // the end are ignored.
    if (!NewTerminated(size_t(values) * 2, units)) return false;
    uint32_t written = 0;
    for (uint32_t i = 0; i < values; ++i) {
        uint32_t value = Read32(bytes + 4 * i, little);
        if (value > 0x10FFFF) continue;
        // The call answers how many units it stored, one or two, which moves the write position
        // on.
        written += XoStringCodepointToSurrogates(value, units + written);
    }
    // Dropped values and single-unit ones leave `written` below the allocated size, so the
    // terminator has to be set again at the real end.
    units[written] = 0;
    return CreateAdoptingUnits(units, written, r_string);
}

bool DecodeUTF8(const uint8_t* bytes, uint32_t count, XoStringRef& r_string) {
    // ASCII is the same characters in the native character set: one copy, no UTF-16 buffer.
    if (std::all_of(bytes, bytes + count, [](uint8_t byte) { return byte < 0x80; }))
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(bytes), count, r_string);
    // Counts first, with no buffer. The length can be 0 for non-empty input when every byte is
    // malformed, which then makes a string of no units.
    uint32_t length = XoUTF8Decode(bytes, count, nullptr, 0);
    XoUnichar* units = nullptr;
    if (!NewTerminated(length, units)) return false;
    XoUTF8Decode(bytes, count, units, length);
    return CreateAdoptingUnits(units, length, r_string);
}

// --- native and UTF-16 buffers ---------------------------------------------------------------

bool ConvertToNativeUpTo(XoStringRef string, uint32_t end, char*& r_chars, uint32_t& r_count) {
    char* chars = nullptr;
    // A native character is one byte per unit, so `end` is the exact size, and the terminator is
    // already set when the characters are copied in.
    if (!NewTerminated(end, chars)) return false;
    XoStringGetNativeChars(string, XoRangeMake(0, end), chars);
    r_chars = chars;
    r_count = end;
    return true;
}

// The units up to the first U+0000 of the text.
uint32_t LengthToNul(const UnitSource& source) {
    // Text such as "ab", U+0000, "cd" gives 2; without a zero unit the whole length is the answer.
    for (uint32_t i = 0; i < source.length; ++i)
        if (source[i] == 0) return i;
    return source.length;
}

// --- the console -----------------------------------------------------------------------------

// The code set of the host locale's character type, as the environment sets it; the
// program's own locale (the C locale unless someone changed it) has no say.
const char* ConsoleCodeSet() {
    // Kept for the life of the process. An empty first byte means the host has not been asked yet,
    // so later changes to the environment are not noticed.
    static char code_set[64] = {};
    if (code_set[0] == 0) {
        // Stored before the host is asked, so it remains the answer when the locale cannot be
        // opened or its code set name is empty or too long.
        std::strcpy(code_set, "UTF-8");
        locale_t host = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
        if (host != locale_t(nullptr)) {
            const char* found = nl_langinfo_l(CODESET, host);
            // The strict comparison leaves room for the terminator, so up to 63 characters fit.
            // The name is copied before the locale that holds it is freed.
            if (found != nullptr && *found != 0 && std::strlen(found) < sizeof code_set)
                std::strcpy(code_set, found);
            freelocale(host);
        }
    }
    return code_set;
}

bool IsUTF8CodeSet(std::string_view name) {
    // Only these four exact spellings take the direct UTF-8 path; a different spelling goes
    // through iconv.
    return name == "UTF-8" || name == "utf-8" || name == "UTF8" || name == "utf8";
}

// Converts UTF-16 units to the code set through iconv; a character the code set cannot hold
// becomes "?". The result goes into a foundation buffer.
bool ConvertWithIconv(const char* code_set, const XoUnichar* units, uint32_t length, char*& r_bytes,
                      uint32_t& r_count) {
    // The byte order is named because plain "UTF-16" leaves it to a byte order mark, while these
    // units are in host order and may have none.
    iconv_t converter = iconv_open(code_set, kHostIsLittleEndian ? "UTF-16LE" : "UTF-16BE");
    if (converter == iconv_t(-1))
        return XoErrorThrowGeneric(XoSTR("the console character set has no converter"));
    // Legacy code sets need at most four bytes a unit; the terminator comes on top.
    size_t capacity = size_t(length) * 4 + 4;
    char* bytes = nullptr;
    if (!NewTerminated(capacity, bytes)) {
        iconv_close(converter);
        return false;
    }
    char* in = const_cast<char*>(reinterpret_cast<const char*>(units));
    size_t in_left = size_t(length) * sizeof(XoUnichar);
    char* out = bytes;
    size_t out_left = capacity;
    while (in_left > 0) {
        // iconv moves the pointers and remaining counts itself. A result other than -1 means it
        // has consumed all the input.
        if (iconv(converter, &in, &in_left, &out, &out_left) != size_t(-1)) break;
        // EILSEQ marks input that cannot be converted and EINVAL a sequence cut off at the end,
        // such as a final high surrogate. Both leave `in` at the offending unit. The out_left test
        // guards the "?" written below.
        if ((errno != EILSEQ && errno != EINVAL) || out_left == 0) break;
        // A unit or pair the code set cannot hold, or an unpaired surrogate.
        const XoUnichar* at = reinterpret_cast<const XoUnichar*>(in);
        // A valid pair is skipped as a whole so that it yields one "?" and not two: "a", U+1F600,
        // "b" in a Latin-1 code set becomes "a?b".
        size_t skip = sizeof(XoUnichar);
        if (in_left >= 2 * sizeof(XoUnichar) && XoIsHighSurrogate(at[0]) && XoIsLowSurrogate(at[1]))
            skip = 2 * sizeof(XoUnichar);
        in += skip;
        in_left -= skip;
        *out++ = '?';
        --out_left;
    }
    // With no input this writes the sequence that returns a stateful code set to its initial
    // state. It must come before the converter is closed and before the bytes are counted.
    iconv(converter, nullptr, nullptr, &out, &out_left);
    iconv_close(converter);
    uint32_t count = uint32_t(out - bytes);
    bytes[count] = 0;
    if (!TrimTerminated(bytes, uint32_t(capacity), count)) {
        XoMemoryDeleteArray(bytes);
        return false;
    }
    r_bytes = bytes;
    r_count = count;
    return true;
}

} // namespace

// --- the UTF-8 codec -------------------------------------------------------------------------

uint32_t XoUTF8Decode(const uint8_t* bytes, uint32_t count, XoUnichar* units, uint32_t capacity) {
    uint32_t written = 0;
    for (uint32_t i = 0; i < count;) {
        XoCodepoint value = 0;
        uint32_t length = DecodeSequence(bytes + i, count - i, value);
        if (length == 0) {
            // Only one byte is dropped, so decoding picks up again at the very next one. In C3 41
            // the lead C3 is lost but the 41 still gives "A".
            ++i;
            continue;
        }
        // Code points from 0x10000 up take a surrogate pair, so F0 9F 98 80 counts as 2 units. The
        // same sum runs with and without a buffer, which keeps the two passes in agreement.
        uint32_t needed = value < 0x10000 ? 1 : 2;
        if (units != nullptr) {
            if (written + needed > capacity) break;
            XoStringCodepointToSurrogates(value, units + written);
        }
        written += needed;
        i += length;
    }
    return written;
}

size_t XoUTF8Encode(const XoUnichar* units, uint32_t count, uint8_t* bytes, size_t capacity) {
    return EncodeUTF8(UnitSource{units, count, true}, count, bytes, capacity, false);
}

// --- bytes to string -------------------------------------------------------------------------

bool XoStringCreateWithBytes(const uint8_t* bytes, uint32_t count, XoStringEncoding encoding, bool,
                             XoStringRef& r_string) {
    // Comes before the switch, so an empty input succeeds even with a refused code, and `bytes` is
    // not read.
    if (count == 0) return XoStringCreateEmpty(r_string);
    switch (encoding) {
    case kXoStringEncodingASCII:
    case kXoStringEncodingNative:
        // ASCII shares the native path: bytes at or above 0x80 are not refused or masked here, but
        // taken as native characters.
        return XoStringCreateWithNativeChars(reinterpret_cast<const char*>(bytes), count, r_string);
    case kXoStringEncodingUTF8:
        return DecodeUTF8(bytes, count, r_string);
    case kXoStringEncodingUTF16LE:
    case kXoStringEncodingUTF16BE:
    case kXoStringEncodingUTF16:
        return DecodeUTF16(bytes, count,
                           encoding == kXoStringEncodingUTF16 ? kHostIsLittleEndian
                                                              : encoding == kXoStringEncodingUTF16LE,
                           r_string);
    case kXoStringEncodingUTF32LE:
    case kXoStringEncodingUTF32BE:
    case kXoStringEncodingUTF32:
        return DecodeUTF32(bytes, count,
                           encoding == kXoStringEncodingUTF32 ? kHostIsLittleEndian
                                                              : encoding == kXoStringEncodingUTF32LE,
                           r_string);
    default:
        return false;
    }
}

bool XoStringCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, XoStringEncoding encoding,
                                       bool external, XoStringRef& r_string) {
    if (count == 0) {
        if (!XoStringCreateEmpty(r_string)) return false;
        // Freed only after the empty string exists, so a failure above leaves the buffer with the
        // caller.
        XoMemoryDeleteArray(bytes);
        return true;
    }
    if (encoding == kXoStringEncodingASCII || encoding == kXoStringEncodingNative)
        return XoStringCreateWithNativeCharBufferAndRelease(reinterpret_cast<char*>(bytes), count, count,
                                                            r_string);
    // The other encodings build their own storage from the bytes, so the caller's buffer is no
    // longer needed once this has succeeded.
    if (!XoStringCreateWithBytes(bytes, count, encoding, external, r_string)) return false;
    XoMemoryDeleteArray(bytes);
    return true;
}

bool XoStringDecode(XoDataRef data, XoStringEncoding encoding, bool external, XoStringRef& r_string) {
    return XoStringCreateWithBytes(XoDataGetBytePtr(data), XoDataGetLength(data), encoding, external,
                                   r_string);
}

bool XoStringDecodeAndRelease(XoDataRef data, XoStringEncoding encoding, bool external,
                              XoStringRef& r_string) {
    // Returning before the release means the caller still holds its data after a failure and can
    // try another encoding.
    if (!XoStringDecode(data, encoding, external, r_string)) return false;
    XoValueRelease(data);
    return true;
}

// --- string to bytes -------------------------------------------------------------------------

bool XoStringConvertToBytes(XoStringRef string, XoStringEncoding encoding, bool, uint8_t*& r_bytes,
                            uint32_t& r_count) {
    // Must come first: the default case below takes whatever is left to be one of the three UTF-32
    // codes.
    if (IsRefused(encoding)) return false;
    char* chars = nullptr;
    uint32_t count = 0;
    switch (encoding) {
    case kXoStringEncodingASCII:
        if (!XoStringConvertToAscii(string, chars, count)) return false;
        break;
    case kXoStringEncodingNative:
        if (!XoStringConvertToNative(string, chars, count)) return false;
        break;
    case kXoStringEncodingUTF8:
        if (!XoStringConvertToUTF8(string, chars, count)) return false;
        break;
    case kXoStringEncodingUTF16LE:
    case kXoStringEncodingUTF16BE:
    case kXoStringEncodingUTF16: {
        XoUnichar* units = nullptr;
        if (!XoStringConvertToUnicode(string, units, count)) return false;
        // Swaps only when the requested order differs from the host's. On a little-endian host
        // big-endian gives false != true, so it swaps, and little-endian gives true != true, so it
        // does not.
        bool swap = encoding == kXoStringEncodingUTF16
                        ? false
                        : (encoding == kXoStringEncodingUTF16LE) != kHostIsLittleEndian;
        if (swap)
            std::transform(units, units + count, units, [](XoUnichar u) { return XoUnichar(Swap16(u)); });
        chars = reinterpret_cast<char*>(units);
        count *= 2;
        break;
    }
    default: {
        uint32_t* values = nullptr;
        if (!XoStringConvertToUTF32(string, values, count)) return false;
        // Leaves room for the terminator too: the largest count allowed is 0x3FFFFFFE, and (count
        // + 1) * 4 is then 0xFFFFFFFC, which still fits in 32 bits.
        if (count > 0xFFFFFFFFu / 4 - 1) {
            XoMemoryDeleteArray(values);
            return XoErrorThrowOutOfMemory();
        }
        bool swap = encoding == kXoStringEncodingUTF32
                        ? false
                        : (encoding == kXoStringEncodingUTF32LE) != kHostIsLittleEndian;
        if (swap) std::transform(values, values + count, values, Swap32);
        chars = reinterpret_cast<char*>(values);
        // From here the count is in bytes, as r_count must be, and no longer in code points.
        count *= 4;
        break;
    }
    }
    r_bytes = reinterpret_cast<uint8_t*>(chars);
    r_count = count;
    return true;
}

bool XoStringEncode(XoStringRef string, XoStringEncoding encoding, bool external, XoDataRef& r_data) {
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToBytes(string, encoding, external, bytes, count)) return false;
    if (!XoDataCreateWithBytesAndRelease(bytes, count, r_data)) {
        // The data object takes the bytes over only when it is created, so on failure they are
        // still this function's to free.
        XoMemoryDeleteArray(bytes);
        return false;
    }
    return true;
}

bool XoStringEncodeAndRelease(XoStringRef string, XoStringEncoding encoding, bool external,
                              XoDataRef& r_data) {
    if (!XoStringEncode(string, encoding, external, r_data)) return false;
    XoValueRelease(string);
    return true;
}

// --- terminated buffers ----------------------------------------------------------------------

bool XoStringConvertToNative(XoStringRef string, char*& r_chars, uint32_t& r_count) {
    return ConvertToNativeUpTo(string, XoStringGetLength(string), r_chars, r_count);
}

bool XoStringConvertToAscii(XoStringRef string, char*& r_chars, uint32_t& r_count) {
    char* chars = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToNative(string, chars, count)) return false;
    // The cast matters where char is signed: bytes from 0x80 up would be negative there and would
    // never pass the comparison. Units without a native form are already "?" by now.
    std::replace_if(
        chars, chars + count, [](char c) { return uint8_t(c) >= 0x80; }, '?');
    r_chars = chars;
    r_count = count;
    return true;
}

bool XoStringConvertToUnicode(XoStringRef string, XoUnichar*& r_units, uint32_t& r_count) {
    uint32_t length = XoStringGetLength(string);
    XoUnichar* units = nullptr;
    if (!NewTerminated(length, units)) return false;
    XoStringGetChars(string, XoRangeMake(0, length), units);
    r_units = units;
    r_count = length;
    return true;
}

bool XoStringConvertToUTF8(XoStringRef string, char*& r_bytes, uint32_t& r_count) {
    UnitSource source = SourceOf(string);
    return ConvertToUTF8(source, source.length, false, r_bytes, r_count);
}

bool XoStringConvertToWellFormedUTF8(XoStringRef string, char*& r_bytes, uint32_t& r_count) {
    UnitSource source = SourceOf(string);
    return ConvertToUTF8(source, source.length, true, r_bytes, r_count);
}

bool XoStringConvertToUTF32(XoStringRef string, uint32_t*& r_codepoints, uint32_t& r_count) {
    UnitSource source = SourceOf(string);
    uint32_t* values = nullptr;
    // There are never more code points than units, so the unit count is a sufficient size; pairs
    // make the result shorter and the rest is trimmed at the end.
    if (!NewTerminated(source.length, values)) return false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < source.length;) {
        XoUnichar unit = source[i];
        // A high surrogate as the last unit fails the second test and falls through to be stored
        // as its own value.
        if (XoIsHighSurrogate(unit) && i + 1 < source.length) {
            if (!XoIsLowSurrogate(source[i + 1])) {
                XoMemoryDeleteArray(values);
                return false;
            }
            // A pair uses two units for one value: D83D DE00 0041 gives 1F600 and 41, a count of 2
            // out of 3 allocated.
            values[count++] = XoStringSurrogatesToCodepoint(unit, source[i + 1]);
            i += 2;
            continue;
        }
        values[count++] = unit;
        ++i;
    }
    values[count] = 0;
    if (!TrimTerminated(values, source.length, count)) {
        XoMemoryDeleteArray(values);
        return false;
    }
    r_codepoints = values;
    r_count = count;
    return true;
}

bool XoStringConvertToCString(XoStringRef string, char*& r_cstring) {
    uint32_t count = 0;
    // The count is dropped, though the whole string is converted: a reader that stops at the first
    // zero byte will not see text after an embedded U+0000.
    return XoStringConvertToNative(string, r_cstring, count);
}

bool XoStringConvertToWString(XoStringRef string, XoUnichar*& r_wstring) {
    uint32_t count = 0;
    return XoStringConvertToUnicode(string, r_wstring, count);
}

bool XoStringConvertToUTF8String(XoStringRef string, char*& r_cstring) {
    uint32_t count = 0;
    return XoStringConvertToUTF8(string, r_cstring, count);
}

bool XoStringNormalizeAndConvertToNative(XoStringRef string, char*& r_chars, uint32_t& r_count) {
    const XoStringRecord* text = XoStringRecordResolve(string);
    // Native text is already in NFC.
    if (!XoStringRecordIsUnicode(text)) return XoStringConvertToNative(string, r_chars, r_count);
    XoUnichar* normal = nullptr;
    uint32_t length = 0;
    // False has two meanings here, told apart by the pending error: with one the call fails,
    // without one the text is used as it stands.
    if (!XoUnicodeNormalizeNFC(text->units, text->length, normal, length)) {
        // Text ICU cannot normalise is converted as it stands.
        if (XoErrorIsPending()) return false;
        return XoStringConvertToNative(string, r_chars, r_count);
    }
    char* chars = nullptr;
    // The result is kept and not returned at once, so that the normalised copy is freed on both
    // outcomes.
    bool made = NewTerminated(length, chars);
    if (made) {
        // Composing first lets a base letter and its combining accent become one native character
        // where there is one, instead of a letter followed by "?".
        XoUnicodeCharsToNativeChars(normal, length, chars, length, '?');
        r_chars = chars;
        r_count = length;
    }
    // The normaliser's buffer is released with XoMemoryDeallocate, unlike the NewTerminated
    // arrays, which go to XoMemoryDeleteArray; keep the two apart.
    XoMemoryDeallocate(normal);
    return made;
}

bool XoStringNormalizeAndConvertToCString(XoStringRef string, char*& r_cstring) {
    uint32_t count = 0;
    return XoStringNormalizeAndConvertToNative(string, r_cstring, count);
}

bool XoStringConvertToBSTR(XoStringRef string, XoBSTR& r_bstr) {
    UnitSource source = SourceOf(string);
    // Cutting at the first zero makes the buffer agree with XoBSTRGetLength, which finds the
    // length again by looking for that zero.
    uint32_t length = LengthToNul(source);
    XoUnichar* units = nullptr;
    if (!NewTerminated(length, units)) return false;
    XoStringGetChars(string, XoRangeMake(0, length), units);
    r_bstr = units;
    return true;
}

uint32_t XoBSTRGetLength(const XoUnichar* bstr) {
    return bstr == nullptr ? 0 : uint32_t(std::char_traits<XoUnichar>::length(bstr));
}

bool XoStringCreateWithBSTR(const XoUnichar* bstr, XoStringRef& r_string) {
    return XoStringCreateWithChars(bstr, XoBSTRGetLength(bstr), r_string);
}

void XoBSTRFree(XoBSTR bstr) {
    XoMemoryDeleteArray(bstr);
}

bool XoStringConvertToSysString(XoStringRef string, char*& r_bytes, uint32_t& r_count) {
    UnitSource source = SourceOf(string);
    uint32_t length = LengthToNul(source);
    const char* code_set = ConsoleCodeSet();
    // This path does not compose the text first; it only replaces unpaired surrogates.
    if (IsUTF8CodeSet(code_set)) return ConvertToUTF8(source, length, true, r_bytes, r_count);
    // Legacy code sets get composed characters where a composition exists.
    XoUnichar* units = nullptr;
    // The text is copied out as UTF-16 whatever its storage, because both the normaliser and iconv
    // are given units.
    if (!NewTerminated(length, units)) return false;
    XoStringGetChars(string, XoRangeMake(0, length), units);
    XoUnichar* normal = nullptr;
    uint32_t normal_length = length;
    if (!XoUnicodeNormalizeNFC(units, length, normal, normal_length)) {
        if (XoErrorIsPending()) {
            XoMemoryDeleteArray(units);
            return false;
        }
        // Puts both variables back to the plain text in case the failed call changed them; a null
        // `normal` makes the conversion below use `units`.
        normal = nullptr;
        normal_length = length;
    }
    bool converted =
        ConvertWithIconv(code_set, normal != nullptr ? normal : units, normal_length, r_bytes, r_count);
    // Both buffers are freed only now, because the conversion has been reading one of them.
    XoMemoryDeallocate(normal);
    XoMemoryDeleteArray(units);
    return converted;
}

bool XoUnicodeCharsToNativeChars(const XoUnichar* units, uint32_t count, char* r_chars, uint32_t& r_count,
                                 char replacement) {
    bool exact = true;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t native = 0;
        if (XoUnitToNative(units[i], native)) {
            // Each unit fills the byte at its own index, so the output has exactly `count` bytes.
            // A surrogate pair is handled as two separate units, not as one character.
            r_chars[i] = char(native);
        } else {
            r_chars[i] = replacement;
            exact = false;
        }
    }
    r_count = count;
    return exact;
}
