// binaryEncode packs values into bytes by a format; binaryDecode unpacks bytes into slots.
#include "exec/binary_encoding.h"

#include "exec/library_filters.h"
#include "exec/text_encodings.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_error_codes.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// The number letters: width in bytes, signedness, big-endian, floating.
struct NumberLetter {
    char16_t letter;
    uint8_t width;
    // Read only when unpacking integers. Packing keeps the low bits of the two's complement form,
    // which are the same for both kinds: -1 and 65535 both pack to FF FF at width 2.
    bool is_signed;
    // Left false for the two floating rows and not looked at for them: their bytes are copied in
    // the order the host keeps them.
    bool big_endian;
    bool floating;
};

// Letters are matched case by case: s and S are little-endian, signed and unsigned, while n and m
// are their big-endian counterparts at the same width.
constexpr NumberLetter kNumberLetters[] = {
    {'c', 1, true, false, false},  {'C', 1, false, false, false}, {'s', 2, true, false, false},
    {'S', 2, false, false, false}, {'n', 2, true, true, false},   {'m', 2, false, true, false},
    {'i', 4, true, false, false},  {'I', 4, false, false, false}, {'N', 4, true, true, false},
    {'M', 4, false, true, false},  {'f', 4, true, false, true},   {'d', 8, true, false, true},
};

// Null means the letter is not a number letter; both directive() methods use the result as the
// test and then as the row to work from.
const NumberLetter* NumberLetterOf(char16_t letter) {
    for (const NumberLetter& row : kNumberLetters)
        if (row.letter == letter) return &row;
    return nullptr;
}

// On packing, these letters turn one value into raw data first; b, B, h and H then read that data
// as digit characters.
bool IsByteLetter(char16_t letter) {
    return letter == 'a' || letter == 'A' || letter == 'b' || letter == 'B' || letter == 'h' ||
           letter == 'H' || letter == 'x';
}

bool IsTextLetter(char16_t letter) {
    return letter == 'u' || letter == 'U';
}

// The low bits of a number truncated toward zero; NaN gives 0 and numbers beyond 64 bits
// saturate, so no conversion is undefined.
uint64_t TruncatedBits(double number) {
    if (std::isnan(number)) return 0;
    double truncated = std::trunc(number);
    // The literal rounds up to 2^63 as a double, so the test must be >= : 2^63 itself does not fit
    // int64_t, and casting it would be undefined.
    if (truncated >= 9223372036854775807.0) return uint64_t(std::numeric_limits<int64_t>::max());
    if (truncated <= -9223372036854775808.0) return uint64_t(std::numeric_limits<int64_t>::min());
    return uint64_t(int64_t(truncated));
}

// The bytes of a number in the letter's width and order.
void PackNumber(const NumberLetter& row, double number, uint8_t* r_bytes) {
    // Floating rows leave here, so the bit loop below handles only integers of 1, 2 or 4 bytes.
    if (row.floating) {
        if (row.width == 4) {
            float single = float(number);
            std::memcpy(r_bytes, &single, 4);
        } else {
            std::memcpy(r_bytes, &number, 8);
        }
        return;
    }
    // Values too large for the width lose their high bits: 300 packed as C is 0x12C, which leaves
    // the byte 2C.
    uint64_t bits = TruncatedBits(number);
    for (int i = 0; i < row.width; i++) {
        uint8_t byte = uint8_t(bits >> (8 * i));
        // i counts from the low byte, so 258 gives 02 01 for s and 01 02 for n, whatever order the
        // host uses.
        r_bytes[row.big_endian ? row.width - 1 - i : i] = byte;
    }
}

double UnpackNumber(const NumberLetter& row, const uint8_t* bytes) {
    if (row.floating) {
        if (row.width == 4) {
            float single = 0;
            std::memcpy(&single, bytes, 4);
            return single;
        }
        double number = 0;
        std::memcpy(&number, bytes, 8);
        return number;
    }
    uint64_t bits = 0;
    for (int i = 0; i < row.width; i++) {
        uint8_t byte = bytes[row.big_endian ? row.width - 1 - i : i];
        bits |= uint64_t(byte) << (8 * i);
    }
    // A set top bit means a negative value, so 2^(8 * width) is taken off: the byte FE read as c
    // is 254 - 256 = -2. Integer rows are at most 4 bytes wide, which keeps the shift inside 64
    // bits.
    if (row.is_signed && (bits >> (8 * row.width - 1)) != 0)
        return double(int64_t(bits) - (int64_t(1) << (8 * row.width)));
    return double(bits);
}

// The result 0 is ambiguous, being both the digit '0' and the failure value, so callers must test
// r_valid.
uint8_t HexDigitValue(uint8_t c, bool& r_valid) {
    r_valid = true;
    if (c >= '0' && c <= '9') return uint8_t(c - '0');
    if (c >= 'a' && c <= 'f') return uint8_t(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return uint8_t(c - 'A' + 10);
    r_valid = false;
    return 0;
}

// Builds the packed data for one call. Call begin() first, since the directives append to the data
// it makes, then directive() for each item of the format in order, then take(). After a false
// return the context already carries the failure and the encoder should be dropped.
class Encoder {
  public:
    Encoder(XoExecContext& context, const XoValueRef* values, uint32_t count)
        : m_context(context), m_values(values), m_count(count) {}

    bool begin() { return XoDataCreateMutable(0, m_output.out()) || fail(); }

    bool directive(char16_t letter, int32_t count, uint32_t encoding) {
        const NumberLetter* number = NumberLetterOf(letter);
        if (number == nullptr && !IsByteLetter(letter) && !IsTextLetter(letter)) {
            XoAutoRef<XoString> hint;
            XoStringCreateWithChars(&letter, 1, hint.out());
            m_context.raiseError(kXoExecErrorBinaryEncodeValue, hint.get());
            return false;
        }
        // A zero count writes nothing but still uses up a value if one is left; having none left
        // is no error here.
        if (count == 0) {
            if (m_next < m_count) m_next++;
            return true;
        }
        // This check covers the first value only. bytes() and text() take just one and rely on it;
        // numbers() checks again for each further value.
        if (m_next >= m_count) return tooFew();
        // For numbers "*" means one. The raw constant is -1 and would make the loop in numbers()
        // run zero times.
        if (number != nullptr) return numbers(*number, count == kXoBinaryCountAll ? 1 : count);
        if (IsTextLetter(letter)) return text(letter, count, encoding);
        return bytes(letter, count);
    }

    // Ownership of the data passes to the caller, who must release it.
    XoDataRef take() { return m_output.take(); }

  private:
    // Sets the error status without raising a script error of its own. It returns false so that
    // calls can be chained with ||.
    bool fail() {
        m_context.status = kXoExecStatusError;
        return false;
    }
    bool tooFew() {
        m_context.raiseError(kXoExecErrorBinaryEncodeArguments, nullptr);
        return false;
    }
    bool badValue(XoValueRef value) {
        m_context.raiseError(kXoExecErrorBinaryEncodeValue, value);
        return false;
    }
    bool append(const uint8_t* bytes, uint32_t count) {
        return XoDataAppendBytes(m_output.get(), bytes, count) || fail();
    }
    bool appendRepeated(uint8_t byte, uint32_t count) {
        for (uint32_t i = 0; i < count; i++)
            if (!XoDataAppendByte(m_output.get(), byte)) return fail();
        return true;
    }

    // The count is a number of values, not bytes: s3 uses three values and writes six bytes.
    bool numbers(const NumberLetter& row, int32_t count) {
        for (int32_t k = 0; k < count; k++) {
            if (m_next >= m_count) return tooFew();
            XoValueRef value = m_values[m_next++];
            double number = 0;
            if (!m_context.convertToReal(value, number)) return badValue(value);
            // Eight bytes hold the widest row, d; only row.width of them are filled and appended.
            uint8_t packed[8];
            PackNumber(row, number, packed);
            if (!append(packed, row.width)) return false;
        }
        return true;
    }

    // Uses one value whatever the count is. The count means bytes for a, A and x, bits for b and
    // B, and hex digits for h and H.
    bool bytes(char16_t letter, int32_t count) {
        XoValueRef value = m_values[m_next++];
        XoAutoRef<XoData> data;
        if (!m_context.convertToData(value, data.out())) return badValue(value);
        const uint8_t* in = XoDataGetBytePtr(data.get());
        uint32_t length = XoDataGetLength(data.get());
        // With "*" the value's own length decides, so nothing is cut or padded by the count.
        uint32_t wanted = count == kXoBinaryCountAll ? length : uint32_t(count);
        switch (letter) {
        case 'a':
        case 'A': {
            // For the value "abc", a2 writes "ab" and a5 writes "abc" and two zero bytes; A5 pads
            // with two spaces instead.
            uint32_t taken = wanted < length ? wanted : length;
            return append(in, taken) && appendRepeated(letter == 'a' ? 0 : ' ', wanted - taken);
        }
        case 'x':
            // The value is used for its length at most: x* writes one zero byte for each byte of
            // it, and its content is ignored.
            return appendRepeated(0, wanted);
        case 'b':
        case 'B': {
            // Rounds up to whole bytes, so 10 bits take 2. The sum is done in 64 bits because
            // wanted + 7 could wrap in 32.
            uint32_t size = uint32_t((uint64_t(wanted) + 7) / 8);
            for (uint32_t byte_index = 0; byte_index < size; byte_index++) {
                uint8_t byte = 0;
                for (uint32_t bit = 0; bit < 8; bit++) {
                    uint64_t i = uint64_t(byte_index) * 8 + bit;
                    // Running out of digits leaves the remaining bits zero, so missing digits
                    // count as '0'. Characters past the count are not checked either.
                    if (i >= wanted || i >= length) break;
                    if (in[i] != '0' && in[i] != '1') return badValue(value);
                    // The first digit goes to the lowest bit for b and to the highest for B: "1"
                    // becomes 01 or 80.
                    if (in[i] == '1') byte |= uint8_t(letter == 'b' ? 1u << bit : 0x80u >> bit);
                }
                if (!append(&byte, 1)) return false;
            }
            return true;
        }
        default: { // h and H
            // Two digits to a byte, rounded up, so an odd count leaves one half of the last byte
            // zero.
            uint32_t size = uint32_t((uint64_t(wanted) + 1) / 2);
            for (uint32_t byte_index = 0; byte_index < size; byte_index++) {
                uint8_t halves[2] = {0, 0};
                for (uint32_t half = 0; half < 2; half++) {
                    uint64_t i = uint64_t(byte_index) * 2 + half;
                    if (i >= wanted || i >= length) break;
                    bool valid = false;
                    halves[half] = HexDigitValue(in[i], valid);
                    if (!valid) return badValue(value);
                }
                // h puts the first digit in the low half and H in the high half: "1f" becomes F1
                // for h and 1F for H.
                uint8_t byte =
                    letter == 'h' ? uint8_t(halves[1] << 4 | halves[0]) : uint8_t(halves[0] << 4 | halves[1]);
                if (!append(&byte, 1)) return false;
            }
            return true;
        }
        }
    }

    // The count is in encoded bytes, not characters. With a count the output is exactly that many
    // bytes: cut at a character boundary, then padded.
    bool text(char16_t letter, int32_t count, uint32_t encoding) {
        XoValueRef value = m_values[m_next++];
        XoAutoRef<XoString> string;
        if (!m_context.convertToString(value, string.out())) return badValue(value);
        // With "*" the string is encoded in one go, and neither u nor U adds padding.
        if (count == kXoBinaryCountAll) {
            XoAutoRef<XoData> encoded;
            if (!XoEncodingEncodeString(string.get(), encoding, encoded.out())) return fail();
            return append(XoDataGetBytePtr(encoded.get()), XoDataGetLength(encoded.get()));
        }
        uint32_t limit = uint32_t(count);
        uint32_t written = 0;
        uint32_t length = XoStringGetLength(string.get());
        // Whole characters only: a surrogate pair is encoded as one.
        for (uint32_t i = 0; i < length;) {
            uint32_t units = XoStringIsValidSurrogatePair(string.get(), i) ? 2 : 1;
            XoAutoRef<XoString> character;
            XoAutoRef<XoData> encoded;
            if (!XoStringCopySubstring(string.get(), XoRangeMake(i, units), character.out()) ||
                !XoEncodingEncodeString(character.get(), encoding, encoded.out()))
                return fail();
            uint32_t size = XoDataGetLength(encoded.get());
            // Stops at the first character that does not fit, so a shorter one after it is not
            // pulled forward. written stays at or below limit, which keeps the subtraction from
            // wrapping.
            if (size > limit - written) break;
            if (!append(XoDataGetBytePtr(encoded.get()), size)) return false;
            written += size;
            i += units;
        }
        if (letter == 'U') {
            XoAutoRef<XoString> space;
            XoAutoRef<XoData> encoded;
            if (!XoStringCreateWithCString(" ", space.out()) ||
                !XoEncodingEncodeString(space.get(), encoding, encoded.out()))
                return fail();
            // The space is padded in its encoded form, which may be wider than one byte.
            uint32_t size = XoDataGetLength(encoded.get());
            // The size > 0 test prevents an endless loop should the space encode to nothing.
            while (size > 0 && size <= limit - written) {
                if (!append(XoDataGetBytePtr(encoded.get()), size)) return false;
                written += size;
            }
        }
        // For u this is the whole padding; for U it fills only a gap too small for another space,
        // such as one byte left over with a two-byte space.
        return appendRepeated(0, limit - written);
    }

    XoExecContext& m_context;
    // Borrowed from the caller and only read; the encoder releases none of the values.
    const XoValueRef* m_values;
    uint32_t m_count;
    // Index of the next unused value, shared by all directives, so the order of the format is the
    // order of the values.
    uint32_t m_next = 0;
    XoAutoRef<XoData> m_output;
};

// Walks the data with m_position and the slots with m_next, one directive at a time. Bytes are
// used up only when a directive succeeds in reading them or skips them with x. The caller loops
// while hasData() holds and ended() does not.
class Decoder {
  public:
    Decoder(XoExecContext& context, XoDataRef data, XoValueRef* slots, uint32_t count)
        : m_context(context), m_bytes(XoDataGetBytePtr(data)), m_length(XoDataGetLength(data)),
          m_slots(slots), m_count(count) {}

    bool hasData() const { return m_position < m_length; }
    // Counts slots passed over as well as slots filled.
    uint32_t slotsUsed() const { return m_next; }
    bool ended() const { return m_ended; }

    bool directive(char16_t letter, int32_t count, uint32_t encoding) {
        const NumberLetter* number = NumberLetterOf(letter);
        if (number == nullptr && !IsByteLetter(letter) && !IsTextLetter(letter)) {
            XoAutoRef<XoString> hint;
            XoStringCreateWithChars(&letter, 1, hint.out());
            m_context.raiseError(kXoExecErrorBinaryDecodeLetter, hint.get());
            return false;
        }
        // Unlike packing, a zero count here touches neither the data nor a slot.
        if (count == 0) return true;
        // m_position does not pass m_length, so this cannot wrap.
        uint32_t remaining = m_length - m_position;
        if (letter == 'x') {
            // A count beyond the end is cut to what is left, where the other byte letters would
            // pass over their slot instead.
            uint32_t skipped =
                count == kXoBinaryCountAll || uint32_t(count) > remaining ? remaining : uint32_t(count);
            m_position += skipped;
            // x uses up a slot without writing to it, but does not need one to be there.
            if (m_next < m_count) m_next++;
            return true;
        }
        if (m_next >= m_count) {
            m_context.raiseError(kXoExecErrorBinaryDecodeVariable, nullptr);
            return false;
        }
        if (number != nullptr) return numbers(*number, count == kXoBinaryCountAll ? 1 : count);
        switch (letter) {
        case 'a':
        case 'A':
        case 'u':
        case 'U': {
            uint32_t size = count == kXoBinaryCountAll ? remaining : uint32_t(count);
            // Too few bytes: the slot is passed over and the position stays, so the next directive
            // tries the same bytes.
            if (size > remaining) return skipSlot();
            return text(letter, size, encoding);
        }
        case 'b':
        case 'B': {
            uint64_t bits = count == kXoBinaryCountAll ? uint64_t(remaining) * 8 : uint64_t(count);
            // The count is in bits, so it is rounded up to bytes before comparing: b10 needs 2
            // bytes.
            if ((bits + 7) / 8 > remaining) return skipSlot();
            return digits(letter, uint32_t(bits));
        }
        default: { // h and H
            uint64_t digits_wanted = count == kXoBinaryCountAll ? uint64_t(remaining) * 2 : uint64_t(count);
            if ((digits_wanted + 1) / 2 > remaining) return skipSlot();
            return digits(letter, uint32_t(digits_wanted));
        }
        }
    }

  private:
    bool fail() {
        m_context.status = kXoExecStatusError;
        return false;
    }
    // A slot passed over without a value: its variable keeps what it held.
    bool skipSlot() {
        m_next++;
        return true;
    }
    // Has no bounds check, so callers must know that m_next < m_count. The slot takes over the
    // reference to the new value.
    void put(XoValueRef value) { m_slots[m_next++] = value; }

    bool numbers(const NumberLetter& row, int32_t count) {
        for (int32_t k = 0; k < count; k++) {
            // A partial number is not read: i3 on 10 bytes fills two slots and leaves 2 bytes.
            if (m_length - m_position < row.width) {
                // Needed because hasData() may still be true for those leftover bytes; this flag
                // ends the caller's loop without an error.
                m_ended = true;
                return true;
            }
            // Reached only after the first number, since directive() has checked the first slot.
            // Numbers stored so far stay in their slots.
            if (m_next >= m_count) {
                m_context.raiseError(kXoExecErrorBinaryDecodeData, nullptr);
                return false;
            }
            XoNumberRef number = nullptr;
            if (!XoNumberCreateWithReal(UnpackNumber(row, m_bytes + m_position), number)) return fail();
            m_position += row.width;
            put(number);
        }
        return true;
    }

    bool text(char16_t letter, uint32_t size, uint32_t encoding) {
        const uint8_t* start = m_bytes + m_position;
        // kept shrinks as padding is stripped, while size remains the number of bytes the
        // directive uses up.
        uint32_t kept = size;
        XoStringRef string = nullptr;
        if (letter == 'A') {
            // A drops both zero bytes and spaces from the end; a keeps everything.
            while (kept > 0 && (start[kept - 1] == 0 || start[kept - 1] == ' '))
                kept--;
        } else if (letter == 'U') {
            XoAutoRef<XoString> space;
            XoAutoRef<XoData> encoded;
            if (!XoStringCreateWithCString(" ", space.out()) ||
                !XoEncodingEncodeString(space.get(), encoding, encoded.out()))
                return fail();
            uint32_t width = XoDataGetLength(encoded.get());
            const uint8_t* pattern = XoDataGetBytePtr(encoded.get());
            // Strips whole encoded spaces from the end. The width > 0 test keeps an empty pattern
            // from matching forever, and kept >= width keeps the comparison inside the field.
            while (width > 0 && kept >= width && std::memcmp(start + kept - width, pattern, width) == 0)
                kept -= width;
        }
        bool made = IsTextLetter(letter)
                        ? XoEncodingDecodeBytes(start, kept, encoding, string)
                        : XoStringCreateWithNativeChars(reinterpret_cast<const char*>(start), kept, string);
        if (!made) return fail();
        // Moves by the full field, stripped padding included, so the next directive starts at the
        // right byte.
        m_position += size;
        put(string);
        return true;
    }

    // The reverse of the digit packing: count is the number of characters produced. The caller
    // must have checked that enough bytes remain.
    bool digits(char16_t letter, uint32_t count) {
        static constexpr char kHex[] = "0123456789abcdef";
        const uint8_t* start = m_bytes + m_position;
        char* text = nullptr;
        if (!XoMemoryAllocateTyped(size_t(count) + 1, text)) return fail();
        bool bits = letter == 'b' || letter == 'B';
        for (uint32_t i = 0; i < count; i++) {
            if (bits) {
                uint8_t byte = start[i / 8];
                uint32_t bit = i % 8;
                // b reads from the lowest bit up and B from the highest down: the byte 01 gives
                // "10000000" for b and "00000001" for B.
                bool set = letter == 'b' ? (byte >> bit) & 1 : (byte >> (7 - bit)) & 1;
                text[i] = set ? '1' : '0';
            } else {
                uint8_t byte = start[i / 2];
                bool first = i % 2 == 0;
                // The low half is chosen when h is on its first digit or H on its second: the byte
                // 1F gives "f1" for h and "1f" for H.
                uint8_t half = (letter == 'h') == first ? byte & 0xF : byte >> 4;
                text[i] = kHex[half];
            }
        }
        XoStringRef string = nullptr;
        bool made = XoStringCreateWithNativeChars(text, count, string);
        // Freed before the result is tested, so the buffer is released on both paths.
        XoMemoryDeallocate(text);
        if (!made) return fail();
        // Whole bytes are used up: after b10 the six unread bits of the second byte are dropped.
        m_position += bits ? (count + 7) / 8 : (count + 1) / 2;
        put(string);
        return true;
    }

    XoExecContext& m_context;
    const uint8_t* m_bytes;
    uint32_t m_length;
    uint32_t m_position = 0;
    XoValueRef* m_slots;
    uint32_t m_count;
    // Index of the next slot to fill or pass over; it becomes the count handed back to the script.
    uint32_t m_next = 0;
    bool m_ended = false;
};

} // namespace

bool XoBinaryParseDirective(XoStringRef format, uint32_t& x_position, char16_t& r_letter, int32_t& r_count,
                            uint32_t& r_encoding) {
    uint32_t length = XoStringGetLength(format);
    // Works on a copy, so that a false return leaves x_position and the outputs as they were.
    uint32_t position = x_position;
    if (position >= length) return false;
    char16_t letter = XoStringGetCharAtIndex(format, position++);
    uint32_t encoding = kXoTextEncodingNative;
    // Braces are accepted after any letter, though only u and U make use of the encoding.
    if (position < length && XoStringGetCharAtIndex(format, position) == '{') {
        uint32_t close = position + 1;
        while (close < length && XoStringGetCharAtIndex(format, close) != '}')
            close++;
        // Reaching the end without a closing brace fails the directive.
        if (close >= length) return false;
        XoAutoRef<XoString> name;
        if (!XoStringCopySubstring(format, XoRangeMake(position + 1, close - position - 1), name.out()) ||
            !XoEncodingLookupName(name.get(), encoding))
            return false;
        position = close + 1;
    }
    int32_t count = 1;
    if (position < length && XoStringGetCharAtIndex(format, position) == '*') {
        count = kXoBinaryCountAll;
        position++;
    } else if (position < length && XoStringGetCharAtIndex(format, position) >= '0' &&
               XoStringGetCharAtIndex(format, position) <= '9') {
        int64_t value = 0;
        bool fits = true;
        for (; position < length; position++) {
            char16_t c = XoStringGetCharAtIndex(format, position);
            if (c < '0' || c > '9') break;
            value = value * 10 + (c - '0');
            // Resetting value on overflow keeps it far from the int64_t limit however many digits
            // follow, and the loop still moves past them all. fits remembers that the count must
            // become 0.
            if (value > std::numeric_limits<int32_t>::max()) {
                fits = false;
                value = 0;
            }
        }
        count = fits ? int32_t(value) : 0;
    }
    x_position = position;
    r_letter = letter;
    r_count = count;
    r_encoding = encoding;
    return true;
}

// r_data is written only on success; a failure partway leaves it alone and the partly built data
// is dropped with the encoder.
void XoFiltersEvalBinaryEncode(XoExecContext& context, XoStringRef format, const XoValueRef* values,
                               uint32_t count, XoDataRef& r_data) {
    Encoder encoder(context, values, count);
    if (!encoder.begin()) return;
    uint32_t length = XoStringGetLength(format);
    for (uint32_t position = 0; position < length;) {
        char16_t letter = 0;
        int32_t directive_count = 0;
        uint32_t encoding = 0;
        // Each success moves position past at least the letter, so the loop ends. An empty format
        // skips the loop and gives empty data.
        if (!XoBinaryParseDirective(format, position, letter, directive_count, encoding)) {
            context.raiseError(kXoExecErrorBinaryEncodeValue, format);
            return;
        }
        if (!encoder.directive(letter, directive_count, encoding)) return;
    }
    XoDataRef built = encoder.take();
    XoDataRef result = nullptr;
    // On success the call takes over built; on failure it is still owned here, hence the release
    // below.
    if (!XoDataCopyAndRelease(built, result)) {
        XoValueRelease(built);
        context.status = kXoExecStatusError;
        return;
    }
    r_data = result;
}

// On an error r_converted is not written, but slots filled by earlier directives keep their new
// values.
void XoFiltersEvalBinaryDecode(XoExecContext& context, XoStringRef format, XoDataRef data, XoValueRef* slots,
                               uint32_t count, int32_t& r_converted) {
    if (data == nullptr) {
        context.raiseError(kXoExecErrorBinaryDecodeData, nullptr);
        return;
    }
    Decoder decoder(context, data, slots, count);
    uint32_t length = XoStringGetLength(format);
    // Stops as soon as the data is used up, so the rest of the format is neither run nor checked.
    // Empty data gives a count of 0.
    for (uint32_t position = 0; position < length && decoder.hasData() && !decoder.ended();) {
        char16_t letter = 0;
        int32_t directive_count = 0;
        uint32_t encoding = 0;
        if (!XoBinaryParseDirective(format, position, letter, directive_count, encoding)) {
            context.raiseError(kXoExecErrorBinaryDecodeLetter, format);
            return;
        }
        if (!decoder.directive(letter, directive_count, encoding)) return;
    }
    // Includes slots that were passed over, so a count of 3 does not mean that three values were
    // stored.
    r_converted = int32_t(decoder.slotsUsed());
}
