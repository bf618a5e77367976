// Byte encodings: the codecs against glibc's iconv as an independent converter, the edge cases
// of each encoding, malformed input, refused codes, the host buffers and allocation failures.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/encoding.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// What iconv makes of the input: the output and whether every byte converted. Input it
// rejects is skipped `skip` bytes at a time; an incomplete sequence at the end is dropped.
struct Converted {
    Bytes out;
    // Turns false at the first stop, whether iconv refused a byte or found a sequence cut off at
    // the end, and it stays false even if all later input converts.
    bool clean = true;
};

Converted Iconv(const char* to, const char* from, const Bytes& in, size_t skip) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, iconv_t(-1)) << from << " -> " << to;
    Converted result;
    // Room for four output bytes per input byte, which covers the worst growth between these
    // encodings. If the buffer could fill up, the loop would take iconv's E2BIG for refused input
    // and skip good bytes.
    std::vector<char> buffer(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.data());
    size_t src_left = in.size();
    while (src_left > 0) {
        char* dst = buffer.data();
        size_t dst_left = buffer.size();
        // iconv moves src and dst forward and lowers src_left itself, so after a stop src points
        // at the refused sequence and the next turn resumes from there.
        size_t done = iconv(cd, &src, &src_left, &dst, &dst_left);
        // Appended before the result is looked at, because the text converted ahead of a refused
        // byte also belongs to the output.
        result.out.append(buffer.data(), dst);
        if (done != size_t(-1)) break;
        result.clean = false;
        // EINVAL means that the input ends inside a sequence. No further bytes can complete it, so
        // the tail is dropped instead of being skipped piece by piece.
        if (errno == EINVAL) break;
        // Limited to what is left, so that a skip of 2 or 4 near the end cannot take src_left
        // below zero and wrap it round.
        size_t step = std::min(skip, src_left);
        src += step;
        src_left -= step;
    }
    iconv_close(cd);
    return result;
}

// Writes the low byte first whatever the byte order of the host: U+4E2D becomes 2D 4E.
Bytes UTF16LE(std::u16string_view units) {
    Bytes bytes;
    for (char16_t u : units) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

std::u16string FromUTF16LE(const Bytes& bytes) {
    std::u16string units;
    // The test on i + 1 leaves out an odd last byte. Each byte goes through uint8_t before the OR,
    // since a signed char such as 0xE9 would be sign-extended and set the whole upper half of the
    // unit.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += char16_t(uint8_t(bytes[i]) | (uint8_t(bytes[i + 1]) << 8));
    return units;
}

Bytes ToBytes(XoStringRef string, XoStringEncoding encoding) {
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    EXPECT_TRUE(XoStringConvertToBytes(string, encoding, false, bytes, count));
    // Copied by count and not up to a zero, because UTF-16 and UTF-32 output is full of zero
    // bytes. The converter's buffer belongs to the caller and is released once the copy exists.
    Bytes result(reinterpret_cast<const char*>(bytes), count);
    XoMemoryDeleteArray(bytes);
    return result;
}

XoStringHolder FromBytes(const Bytes& bytes, XoStringEncoding encoding) {
    XoStringHolder string;
    // EXPECT and not ASSERT, as a fatal assertion returns without a value and does not compile in
    // a function that returns one. After a failure the helper goes on and hands back whatever the
    // holder contains.
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        uint32_t(bytes.size()), encoding, false, string.out()));
    return string;
}

// Random text over the whole code space except surrogates, weighted towards short forms.
std::u16string RandomText(std::mt19937& random, size_t codepoints) {
    std::u16string text;
    std::uniform_int_distribution<int> kind(0, 3);
    for (size_t i = 0; i < codepoints; ++i) {
        char32_t cp;
        switch (kind(random)) {
        case 0:
            // Starts at 1, so the text never contains U+0000.
            cp = std::uniform_int_distribution<char32_t>(1, 0x7F)(random);
            break;
        case 1:
            cp = std::uniform_int_distribution<char32_t>(0x80, 0x7FF)(random);
            break;
        case 2:
            cp = std::uniform_int_distribution<char32_t>(0x800, 0xFFFD)(random);
            // Moves a surrogate down into the ordinary characters just below the block: 0xD800
            // becomes 0xD000 and 0xDFFF becomes 0xD7FF. Without this the text could hold unpaired
            // surrogates, which iconv refuses.
            if (cp >= 0xD800 && cp <= 0xDFFF) cp -= 0x800;
            break;
        default:
            cp = std::uniform_int_distribution<char32_t>(0x10000, 0x10FFFF)(random);
            break;
        }
        if (cp < 0x10000) {
            text += char16_t(cp);
        } else {
            // Splits the 20 bits above 0x10000 into two units. For U+1F600 the remainder is
            // 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200 give
            // 0xDE00.
            text += char16_t(0xD800 + ((cp - 0x10000) >> 10));
            text += char16_t(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    return text;
}

const char* const kWindows1252 = "WINDOWS-1252";

TEST(EncodingAgainstIconv, Windows1252EveryByte) {
    // The five bytes the character set leaves undefined stand for the C1 controls of the same
    // value; iconv rejects them, every other byte agrees.
    const std::vector<uint8_t> undefined = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    for (int b = 1; b < 256; ++b) {
        SCOPED_TRACE(b);
        Bytes byte(1, char(b));
        XoStringHolder decoded = FromBytes(byte, kXoStringEncodingNative);
        // Holds for the undefined bytes too: each single byte has to come back in native storage.
        EXPECT_TRUE(XoStringIsNative(decoded.get()));
        Converted reference = Iconv("UTF-16LE", kWindows1252, byte, 1);
        bool is_undefined = std::find(undefined.begin(), undefined.end(), b) != undefined.end();
        if (is_undefined) {
            EXPECT_FALSE(reference.clean);
            // For the five undefined bytes the reference has no output to compare with, so the
            // expected unit is the byte value itself.
            EXPECT_EQ(UnitsOf(decoded.get()), std::u16string(1, char16_t(b)));
        } else {
            EXPECT_TRUE(reference.clean);
            EXPECT_EQ(UnitsOf(decoded.get()), FromUTF16LE(reference.out));
        }
        // Back from UTF-16 storage to the same byte.
        XoStringHolder wide = MakeUnicode(UnitsOf(decoded.get()));
        // The unit need not equal the byte: 0x80 decodes to U+20AC, and encoding has to find the
        // way back to 0x80.
        EXPECT_EQ(ToBytes(wide.get(), kXoStringEncodingNative), byte);
    }
    // A character without a native form becomes "?", where iconv refuses it.
    XoStringHolder foreign = MakeUnicode(u"a\u4E2Db");
    EXPECT_EQ(ToBytes(foreign.get(), kXoStringEncodingNative), "a?b");
    // The skip is 2 so that a refused UTF-16 character is passed over as a whole unit. A skip of 1
    // would leave the rest of the input misaligned.
    EXPECT_FALSE(Iconv(kWindows1252, "UTF-16LE", UTF16LE(u"\u4E2D"), 2).clean);
}

// iconv's bytes serve twice, as the expected result of encoding and as the input for decoding. A
// mistake made the same way in both directions would therefore still show, which a plain round
// trip through one codec would miss.
TEST(EncodingAgainstIconv, UnicodeFormsRoundTrip) {
    struct Form {
        XoStringEncoding encoding;
        const char* name;
    };
    // The two codes without a byte order are compared with the little-endian names, because
    // glibc's own "UTF-16" and "UTF-32" put a byte order mark in front of their output.
    const Form forms[] = {
        {kXoStringEncodingUTF8, "UTF-8"},       {kXoStringEncodingUTF16LE, "UTF-16LE"},
        {kXoStringEncodingUTF16BE, "UTF-16BE"}, {kXoStringEncodingUTF16, "UTF-16LE"},
        {kXoStringEncodingUTF32LE, "UTF-32LE"}, {kXoStringEncodingUTF32BE, "UTF-32BE"},
        {kXoStringEncodingUTF32, "UTF-32LE"},
    };
    // A fixed seed makes each run use the same texts, so a failing round can be reproduced.
    std::mt19937 random(1252);
    for (int round = 0; round < 40; ++round) {
        // Lengths grow from 1 code point in round 0 to 274 in round 39.
        std::u16string text = RandomText(random, 1 + round * 7);
        Bytes utf16 = UTF16LE(text);
        XoStringHolder string = MakeChars(text);
        for (const Form& form : forms) {
            SCOPED_TRACE(testing::Message() << form.name << " round " << round);
            Converted reference = Iconv(form.name, "UTF-16LE", utf16, 2);
            // RandomText makes only well-formed text, so a refusal here means that the reference
            // itself is unusable and comparing against it would be pointless.
            ASSERT_TRUE(reference.clean);
            EXPECT_EQ(ToBytes(string.get(), form.encoding), reference.out);
            EXPECT_EQ(UnitsOf(FromBytes(reference.out, form.encoding).get()), text);
        }
    }
}

TEST(EncodingAgainstIconv, MalformedUTF8IsDroppedByteByByte) {
    // Bytes that do not form a well-formed sequence are dropped one at a time, which is what
    // iconv gives when every byte it refuses is skipped.
    std::mt19937 random(8);
    const uint8_t interesting[] = {0x2F, 0x2E, 0x41, 0x7F, 0x80, 0x8F, 0xA0, 0xAF, 0xBF, 0xC0, 0xC1, 0xC2,
                                   0xDF, 0xE0, 0xE2, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFE, 0xFF};
    std::uniform_int_distribution<size_t> pick(0, std::size(interesting) - 1);
    // The lengths cycle from 1 to 12 bytes, so sequences are also cut off by the end of the input,
    // where Iconv drops the tail after EINVAL.
    for (int round = 0; round < 2000; ++round) {
        Bytes bytes;
        for (int i = 0; i < 1 + round % 12; ++i)
            bytes += char(interesting[pick(random)]);
        SCOPED_TRACE(testing::PrintToString(bytes));
        Converted reference = Iconv("UTF-16LE", "UTF-8", bytes, 1);
        // Stops at the first mismatch, with the bytes in the trace, instead of reporting up to
        // 2000 similar failures.
        ASSERT_EQ(UnitsOf(FromBytes(bytes, kXoStringEncodingUTF8).get()), FromUTF16LE(reference.out));
    }
}

TEST(Encoding, UTF8OfNativeCharactersMakesNativeStrings) {
    // ASCII (copied as it is) and text beyond it (decoded) alike.
    const struct {
        // The case with a zero in its middle states its length of 8, since building it from the
        // bare literal would stop after "nul".
        Bytes utf8;
        std::u16string units;
    } cases[] = {
        {"a", u"a"},
        {"PATH=/usr/bin:/bin", u"PATH=/usr/bin:/bin"},
        {Bytes("nul\0and\x7F", 8), std::u16string(u"nul\0and\x7F", 8)},
        {"caf\xC3\xA9", u"caf\u00E9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.utf8));
        XoStringHolder decoded = FromBytes(c.utf8, kXoStringEncodingUTF8);
        EXPECT_EQ(UnitsOf(decoded.get()), c.units);
        // The storage is checked apart from the text, because UTF-16 storage would hold the same
        // units and pass the comparison above.
        EXPECT_TRUE(XoStringIsNative(decoded.get()));
    }
}

// The bad bytes stand between two letters that must survive, which also shows that decoding
// resumes at the right place. The literals are split after the hex escapes because "b" is a hex
// digit and would be read as part of the escape.
TEST(Encoding, ForbiddenUTF8FormsNeverSpellTheirCharacters) {
    // Overlong forms, encoded surrogates, values above U+10FFFF and five- and six-byte forms
    // would let outside bytes smuggle "/" or "." past a byte-level filter.
    const std::pair<Bytes, std::u16string> cases[] = {
        {"a\xC0\xAF"
         "b",
         u"ab"}, // overlong "/"
        {"a\xC1\xBF"
         "b",
         u"ab"}, // overlong U+007F
        {"a\xE0\x80\xAE"
         "b",
         u"ab"}, // overlong "."
        {"a\xF0\x80\x80\xAF"
         "b",
         u"ab"}, // overlong "/" in four bytes
        {"a\xED\xA0\x80"
         "b",
         u"ab"}, // the surrogate U+D800
        {"a\xED\xBF\xBF"
         "b",
         u"ab"}, // the surrogate U+DFFF
        {"a\xF4\x90\x80\x80"
         "b",
         u"ab"}, // U+110000
        {"a\xF8\x88\x80\x80\x80"
         "b",
         u"ab"}, // five-byte form
        {"a\xE0\xA0\x80"
         "b",
         u"a\u0800b"}, // the smallest three-byte value is fine
        {"a\xF4\x8F\xBF\xBF"
         "b",
         u"a\U0010FFFFb"}, // so is the largest code point
        {"A\xC3\xA9\xFF"
         "B",
         u"A\u00E9B"},
        {"\xE2\x82", u""}, // truncated: both bytes dropped
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(bytes));
        XoStringHolder decoded;
        // Malformed input is not a failure: the call returns true even when nothing is left, as
        // with the truncated case that gives an empty string.
        ASSERT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                            uint32_t(bytes.size()), kXoStringEncodingUTF8, false,
                                            decoded.out()));
        EXPECT_EQ(UnitsOf(decoded.get()), expected);
    }
    // "A" U+00E9 "B" has a native form and is stored so.
    EXPECT_TRUE(XoStringIsNative(FromBytes("A\xC3\xA9\xFF"
                                           "B",
                                           kXoStringEncodingUTF8)
                                     .get()));
}

TEST(Encoding, UTF32ValuesWithoutUTF16FormAreDropped) {
    // 0x00A1BC00 would otherwise become the units U+002F U+DC00: a "/" from nowhere.
    const Bytes bytes("\x41\x00\x00\x00"
                      "\x00\xBC\xA1\x00"
                      "\x00\x00\x11\x00"
                      "\x00\xF6\x01\x00",
                      16);
    // Splitting 0x00A1BC00 as a pair without a range check gives 0xD800 + 0x282F = 0x1002F, which
    // cut to 16 bits is 0x002F, followed by 0xDC00. The third value, 0x110000, is the first one
    // past the last code point.
    EXPECT_EQ(UnitsOf(FromBytes(bytes, kXoStringEncodingUTF32LE).get()), u"A\U0001F600");
    EXPECT_FALSE(Iconv("UTF-16LE", "UTF-32LE", bytes, 4).clean);
    EXPECT_EQ(FromUTF16LE(Iconv("UTF-16LE", "UTF-32LE", bytes, 4).out), u"A\U0001F600");
}

TEST(Encoding, LoneSurrogates) {
    // UTF-16 bytes keep unpaired surrogates (iconv refuses them); UTF-8 writes their own value
    // in three bytes, which decoding then drops; UTF-32 passes them on, except that a high
    // surrogate followed by something else fails.
    XoStringHolder lone = MakeUnicode(u"a\xD800"
                                      "b\xDC00");
    Bytes utf16 = ToBytes(lone.get(), kXoStringEncodingUTF16LE);
    EXPECT_EQ(UnitsOf(FromBytes(utf16, kXoStringEncodingUTF16LE).get()), u"a\xD800"
                                                                         "b\xDC00");
    EXPECT_FALSE(Iconv("UTF-8", "UTF-16LE", utf16, 2).clean);
    EXPECT_EQ(ToBytes(MakeUnicode(u"\xD800").get(), kXoStringEncodingUTF8), "\xED\xA0\x80");
    // Encoding is lossless here but decoding is not: the two surrogates become three bytes each,
    // all six of which are refused on the way back.
    EXPECT_EQ(UnitsOf(FromBytes(ToBytes(lone.get(), kXoStringEncodingUTF8), kXoStringEncodingUTF8).get()),
              u"ab");
    // The well-formed form writes U+FFFD in their place, and keeps a pair as one code point.
    char* utf8 = nullptr;
    uint32_t length = 0;
    ASSERT_TRUE(
        XoStringConvertToWellFormedUTF8(MakeUnicode(u"a\xD800\xD83D\xDE00\xDC00").get(), utf8, length));
    // U+D800 is followed by another high surrogate, so it is replaced alone, and U+D83D is still
    // free to pair with U+DE00. The final U+DC00 has no partner left and is replaced too.
    EXPECT_EQ(std::string(utf8, length), "a\xEF\xBF\xBD\xF0\x9F\x98\x80\xEF\xBF\xBD");
    XoMemoryDeleteArray(utf8);

    uint32_t* values = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(XoStringConvertToUTF32(MakeUnicode(u"\xDC00x\xD800").get(), values, count));
    // Reading count + 1 values takes in the closing zero, and comparing with four entries also
    // fixes count at 3. A high surrogate at the very end passes, since nothing follows it.
    EXPECT_EQ(std::vector<uint32_t>(values, values + count + 1),
              (std::vector<uint32_t>{0xDC00, 'x', 0xD800, 0}));
    XoMemoryDeleteArray(values);
    EXPECT_FALSE(XoStringConvertToUTF32(MakeUnicode(u"\xD800x").get(), values, count));
    // The refusal is reported by the return value alone, without raising an error.
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(Encoding, EdgeCases) {
    // The length is given because the first byte is zero and would end the literal at once.
    XoStringHolder euro = FromBytes(Bytes("\x00\x41\x20\xAC", 4), kXoStringEncodingUTF16BE);
    EXPECT_EQ(UnitsOf(euro.get()), u"A\u20AC");
    // U+20AC lies above 0xFF and yet has a native form, the byte 0x80, so native storage cannot be
    // decided by testing whether a unit fits in a byte.
    EXPECT_EQ(NativeOf(euro.get()), "A\x80");
    EXPECT_TRUE(XoStringIsNative(euro.get()));
    EXPECT_EQ(ToBytes(euro.get(), kXoStringEncodingUTF16BE), Bytes("\x00\x41\x20\xAC", 4));

    // Five bytes hold two whole units, and the odd byte at the end is dropped without failing the
    // call.
    EXPECT_EQ(XoStringGetLength(FromBytes("abcde", kXoStringEncodingUTF16LE).get()), 2u);
    // The first four bytes make one value and the two that remain are dropped.
    EXPECT_EQ(XoStringGetLength(FromBytes(Bytes("a\0\0\0bc", 6), kXoStringEncodingUTF32).get()), 1u);
    EXPECT_EQ(ToBytes(MakeNative("\x80").get(), kXoStringEncodingUTF32LE), Bytes("\xAC\x20\x00\x00", 4));
    // ASCII ends at 0x7F, so 0xE9 turns into "?" although it is a valid native character.
    EXPECT_EQ(ToBytes(MakeNative("\x41\xE9").get(), kXoStringEncodingASCII), "\x41\x3F");
    EXPECT_EQ(ToBytes(MakeNative("ab").get(), kXoStringEncodingUTF16BE), Bytes("\0a\0b", 4));

    // Every buffer ends with a zero unit the count leaves out.
    uint8_t* bytes = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(
        XoStringConvertToBytes(MakeNative("xy").get(), kXoStringEncodingUTF32BE, false, bytes, count));
    EXPECT_EQ(count, 8u);
    // Two characters of four bytes make the count 8. Reading 12 takes in the terminator, which is
    // a whole four-byte unit here and not a single zero byte.
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(bytes), 12), Bytes("\0\0\0x\0\0\0y\0\0\0\0", 12));
    XoMemoryDeleteArray(bytes);
}

TEST(Encoding, AsciiTextIsItsOwnUTF8InEitherStorage) {
    std::string ascii;
    // Gives the 100 values 0x01 to 0x64, with no zero among them.
    for (int i = 0; i < 100; i++)
        ascii.push_back(char(0x01 + i % 0x7F));
    std::u16string units(ascii.begin(), ascii.end());
    // The long ASCII run stands alone, before a character with a native form, and before and after
    // one without. A converter that copies ASCII in bulk has to stop and start at the right place
    // in each.
    for (const std::u16string& text : {units, units + u"\u00E9", units + u"\u4E2D", u"\u4E2D" + units}) {
        // The list keeps both temporary holders alive until the loop ends, so the reference stays
        // valid.
        for (const XoStringHolder& string : {MakeChars(text), MakeUnicode(text)}) {
            char* bytes = nullptr;
            uint32_t count = 0;
            ASSERT_TRUE(XoStringConvertToUTF8(string.get(), bytes, count));
            std::string utf8(bytes, count);
            EXPECT_EQ(bytes[count], '\0');
            XoMemoryDeleteArray(bytes);
            XoStringHolder decoded = FromBytes(utf8, kXoStringEncodingUTF8);
            EXPECT_EQ(UnitsOf(decoded.get()), text);
            if (text == units) {
                EXPECT_EQ(utf8, ascii);
            }
        }
    }
}

TEST(Encoding, RefusedCodes) {
    XoStringHolder empty;
    // With no bytes to decode the call succeeds even for code 3, which is refused below as soon as
    // there is input.
    ASSERT_TRUE(XoStringCreateWithBytes(nullptr, 0, XoStringEncoding(3), false, empty.out()));
    EXPECT_EQ(empty.get(), kXoEmptyString);
    // 2 and 3 are the gap in the accepted codes, 11 is the first value after them, and the last is
    // the largest 32-bit value.
    for (uint32_t code : {2u, 3u, 11u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(code);
        XoStringRef string = nullptr;
        EXPECT_FALSE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>("ab"), 2,
                                             XoStringEncoding(code), false, string));
        uint8_t* bytes = nullptr;
        uint32_t count = 0;
        EXPECT_FALSE(XoStringConvertToBytes(kXoTrueString, XoStringEncoding(code), false, bytes, count));
        XoDataRef data = nullptr;
        EXPECT_FALSE(XoStringEncode(kXoTrueString, XoStringEncoding(code), false, data));
        // A refusal must leave the output variables as they were, so each starts as null and is
        // compared after the calls.
        EXPECT_EQ(string, nullptr);
        EXPECT_EQ(bytes, nullptr);
        EXPECT_EQ(data, nullptr);
        EXPECT_FALSE(XoErrorIsPending());
    }
}

TEST(Encoding, DataAndAdoptedBuffers) {
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoStringEncode(MakeUnicode(u"\u00E9\u4E2D").get(), kXoStringEncodingUTF8, false, data.out()));
    EXPECT_EQ(Bytes(reinterpret_cast<char*>(XoDataGetBytePtr(data.get())), XoDataGetLength(data.get())),
              "\xC3\xA9\xE4\xB8\xAD");
    XoStringHolder decoded;
    ASSERT_TRUE(XoStringDecode(data.get(), kXoStringEncodingUTF8, false, decoded.out()));
    EXPECT_EQ(UnitsOf(decoded.get()), u"\u00E9\u4E2D");

    // A native buffer becomes the string's own.
    void* block;
    ASSERT_TRUE(XoMemoryNewArray(3, 1, block));
    std::memcpy(block, "abc", 3);
    XoStringHolder adopted;
    // On success the string has taken over the block, so the test must not release it. On failure
    // it would still belong to the caller.
    ASSERT_TRUE(XoStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 3, kXoStringEncodingNative,
                                                  false, adopted.out()));
    EXPECT_EQ(NativeOf(adopted.get()), "abc");
    ASSERT_TRUE(XoMemoryNewArray(4, 1, block));
    std::memcpy(block, "\0a\0b", 4);
    // These bytes cannot serve as native storage as they stand, yet the call takes the block over
    // just the same, and the text ends up native.
    ASSERT_TRUE(XoStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 4, kXoStringEncodingUTF16BE,
                                                  false, adopted.out()));
    EXPECT_EQ(NativeOf(adopted.get()), "ab");
}

TEST(Encoding, HostBuffers) {
    XoStringHolder text = MakeUnicode(std::u16string(u"a\u00E9\u4E2D") + u'\0' + u"z");
    XoBSTR bstr = nullptr;
    ASSERT_TRUE(XoStringConvertToBSTR(text.get(), bstr));
    EXPECT_EQ(std::u16string(bstr), u"a\u00E9\u4E2D");
    // The length shows that the conversion itself ends at the embedded zero. The comparison above
    // cannot, because a string built from a pointer stops there in either case.
    EXPECT_EQ(XoBSTRGetLength(bstr), 3u);
    // And back: native where every unit has a native form, UTF-16 otherwise.
    XoStringHolder back;
    ASSERT_TRUE(XoStringCreateWithBSTR(bstr, back.out()));
    EXPECT_EQ(UnitsOf(back.get()), u"a\u00E9\u4E2D");
    EXPECT_FALSE(XoStringIsNative(back.get()));
    XoBSTRFree(bstr);
    const XoUnichar latin[] = u"\u20ACb";
    // A plain array without a length in front of it is accepted too, so the end is found by the
    // closing zero.
    ASSERT_TRUE(XoStringCreateWithBSTR(latin, back.out()));
    EXPECT_EQ(NativeOf(back.get()), "\x80"
                                    "b");
    ASSERT_TRUE(XoStringCreateWithBSTR(nullptr, back.out()));
    EXPECT_EQ(back.get(), kXoEmptyString);

    char* chars = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(XoStringNormalizeAndConvertToNative(MakeUnicode(u"e\u0301\u4E2D").get(), chars, count));
    // Composition comes first: "e" and U+0301 join into U+00E9, which has the native byte 0xE9.
    // Converted unit by unit, the accent would have become a "?" of its own. The third byte is the
    // terminator.
    EXPECT_EQ(Bytes(chars, count + 1), Bytes("\xE9?\0", 3));
    XoMemoryDeleteArray(chars);

    char native[4];
    uint32_t written = 0;
    EXPECT_TRUE(XoUnicodeCharsToNativeChars(u"12\u20AC", 3, native, written, '#'));
    EXPECT_EQ(Bytes(native, written), "12\x80");
    // False means that something was replaced, not that the output is missing: all three
    // characters are written, with "#" in place of U+4E2D.
    EXPECT_FALSE(XoUnicodeCharsToNativeChars(u"1\u4E2D3", 3, native, written, '#'));
    EXPECT_EQ(Bytes(native, written), "1#3");
}

// The console text follows the host locale's code set: UTF-8 text (unpaired surrogates as
// U+FFFD), or that code set with "?" for what it cannot hold.
TEST(Encoding, ConsoleText) {
    // Reads the locale from the environment without changing the one the process uses. It gives
    // null when the environment names a locale that is not installed, and UTF-8 is then expected.
    locale_t host = newlocale(LC_CTYPE_MASK, "", locale_t(nullptr));
    // Copied into a string because the pointer from nl_langinfo_l need not stay valid once the
    // locale is freed.
    std::string code_set = host != locale_t(nullptr) ? nl_langinfo_l(CODESET, host) : "UTF-8";
    if (host != locale_t(nullptr)) freelocale(host);
    bool utf8 = code_set == "UTF-8";

    char* bytes = nullptr;
    uint32_t count = 0;
    XoStringHolder text = MakeUnicode(std::u16string(u"ok \xD800") + u'\0' + u"rest");
    ASSERT_TRUE(XoStringConvertToSysString(text.get(), bytes, count));
    // The text ends at the embedded zero, so "rest" never appears. With the terminator that makes
    // 3 + 3 + 1 = 7 bytes in UTF-8 and 3 + 1 + 1 = 5 elsewhere.
    EXPECT_EQ(Bytes(bytes, count + 1), utf8 ? Bytes("ok \xEF\xBF\xBD\0", 7) : Bytes("ok ?\0", 5));
    XoMemoryDeleteArray(bytes);

    ASSERT_TRUE(XoStringConvertToSysString(MakeNative("plain").get(), bytes, count));
    EXPECT_EQ(Bytes(bytes, count), "plain");
    XoMemoryDeleteArray(bytes);
}

#ifdef TARVISH_FAULT_INJECTION

// Each conversion that allocates fails cleanly at every one of its allocations: false, the
// out-of-memory error pending, nothing handed out (LeakSanitizer checks for leaks at exit).
TEST(EncodingFaults, EveryAllocationFailureFailsCleanly) {
    // The inputs are built before any failure is armed, so that only allocations inside the
    // conversions are counted.
    XoStringHolder wide = MakeUnicode(u"a\u00E9\u4E2D\U0001F600");
    XoStringHolder decomposed = MakeUnicode(u"e\u0301x");
    const Bytes utf8 = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80";
    struct Case {
        const char* name;
        std::function<bool()> run;
    };
    // The lambdas capture the locals above by reference, so the table must not outlive them.
    const Case cases[] = {
        {"decode UTF-8",
         [&] {
             XoStringRef s;
             bool ok = XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(utf8.data()),
                                               uint32_t(utf8.size()), kXoStringEncodingUTF8, false, s);
             // Released only after success, since a failed call hands out nothing and s is then
             // not set.
             if (ok) XoValueRelease(s);
             return ok;
         }},
        {"decode UTF-32",
         [&] {
             XoStringRef s;
             bool ok = XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>("\x00\xF6\x01\x00"), 4,
                                               kXoStringEncodingUTF32LE, false, s);
             if (ok) XoValueRelease(s);
             return ok;
         }},
        {"encode every form",
         [&] {
             // One run covers all accepted codes, so as n rises the failure moves from the first
             // encoding to the last. Each result is released before the next code, and an early
             // return leaks nothing.
             for (uint32_t code : {0u, 1u, 4u, 5u, 6u, 7u, 8u, 9u, 10u}) {
                 XoDataRef data;
                 if (!XoStringEncode(wide.get(), XoStringEncoding(code), false, data)) return false;
                 XoValueRelease(data);
             }
             return true;
         }},
        {"adopt a buffer",
         [&] {
             void* block;
             if (!XoMemoryNewArray(4, 1, block)) return false;
             std::memcpy(block, "\0a\0b", 4);
             XoStringRef s;
             if (!XoStringCreateWithBytesAndRelease(static_cast<uint8_t*>(block), 4, kXoStringEncodingUTF16BE,
                                                    false, s)) {
                 // A failed call does not take the block over, so it has to be released here.
                 // After success the string owns it, and releasing the string is enough.
                 XoMemoryDeleteArray(block);
                 return false;
             }
             XoValueRelease(s);
             return true;
         }},
        {"console text",
         [&] {
             char* bytes;
             uint32_t count;
             if (!XoStringConvertToSysString(wide.get(), bytes, count)) return false;
             XoMemoryDeleteArray(bytes);
             return true;
         }},
        {"normalised native",
         [&] {
             char* bytes;
             uint32_t count;
             if (!XoStringNormalizeAndConvertToNative(decomposed.get(), bytes, count)) return false;
             XoMemoryDeleteArray(bytes);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round lets one more allocation through. A conversion with three allocations fails
        // for n = 0, 1 and 2 and succeeds at n = 3, which ends the loop without the number having
        // to be known.
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 200) << "never succeeded";
            XoMemoryFailAfter(n);
            bool succeeded = c.run();
            // Switched off before the checks, so that they do not run into an injected failure
            // themselves.
            XoMemoryFailAfter(-1);
            if (succeeded) {
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            // The pending error has to be consumed in each failed round, because the round that
            // finally succeeds expects none.
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        }
    }
}

#endif

} // namespace
