// compress and decompress, base64Encode and base64Decode, urlEncode and urlDecode.
#include "exec/library_filters.h"
#include "foundation/io/byte_filters.h"
#include "foundation/tests/io_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

// Checks compression, base64 and URL coding by comparing exact output and by turning it back into
// the input. Calls that should succeed run on the fixture's context, while expected failures get a
// context of their own, so their status does not reach later checks. The URL coders are also
// called directly to cover their UTF-8 mode. The last test makes allocations fail one by one and
// requires each call to end with either a result or an error.
class ByteFilterFunctionsTest : public ScriptErrorsFixture {
  protected:
    XoExecContext context;
};

// Empty input gives the smallest member: 10 bytes of header, 2 of compressed stream and 8 of
// trailer make 20. The trailer holds the checksum and the length, and both are 0 for no bytes.
TEST_F(ByteFilterFunctionsTest, CompressWritesAGzipMember) {
    XoAutoRef<XoData> member;
    XoFiltersEvalCompress(context, MakeData({}).get(), member.out());
    ASSERT_FALSE(context.hasError());
    std::vector<uint8_t> bytes = BytesOf(member.get());
    // An ASSERT, because the iterator arithmetic below needs at least that many bytes.
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10),
              (std::vector<uint8_t>{0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3}));
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 8, bytes.end()), std::vector<uint8_t>(8, 0));
    XoAutoRef<XoData> back;
    XoFiltersEvalDecompress(context, member.get(), back.out());
    ASSERT_FALSE(context.hasError());
    EXPECT_EQ(XoDataGetLength(back.get()), 0u);
}

TEST_F(ByteFilterFunctionsTest, CompressRoundTrips) {
    // 5000 bytes, which is 0x1388, so the length in the trailer reads 0x88, 0x13, 0, 0.
    std::vector<uint8_t> input;
    // The remainder is taken before the cast, so the values stay within 0 to 250 and the pattern
    // repeats every 251 bytes.
    for (int i = 0; i < 5000; i++)
        input.push_back(uint8_t(i * 7 % 251));
    XoAutoRef<XoData> member;
    XoFiltersEvalCompress(context, MakeData(input).get(), member.out());
    ASSERT_FALSE(context.hasError());
    std::vector<uint8_t> bytes = BytesOf(member.get());
    // The trailer: the input's length, little-endian.
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), (std::vector<uint8_t>{0x88, 0x13, 0, 0}));
    XoAutoRef<XoData> back;
    XoFiltersEvalDecompress(context, member.get(), back.out());
    ASSERT_FALSE(context.hasError());
    EXPECT_EQ(BytesOf(back.get()), input);
}

// A damaged member fails with 142 instead of handing back wrong bytes; data that is no gzip
// member fails with 141.
TEST_F(ByteFilterFunctionsTest, DecompressRefusesDamagedMembers) {
    XoAutoRef<XoData> member;
    std::string input = "hello hello hello";
    XoFiltersEvalCompress(context, MakeData(std::vector<uint8_t>(input.begin(), input.end())).get(),
                          member.out());
    ASSERT_FALSE(context.hasError());
    std::vector<uint8_t> good = BytesOf(member.get());
    std::vector<uint8_t> bad_crc = good;
    // The checksum starts eight bytes before the end; one flipped bit there leaves the stream and
    // the length intact.
    bad_crc[good.size() - 8] ^= 1;
    std::vector<uint8_t> zero_length = good;
    // The last four bytes are the length. They now claim 0, while the stream still yields the 17
    // bytes of the input.
    for (size_t i = good.size() - 4; i < good.size(); i++)
        zero_length[i] = 0;
    // Keeps the header and two bytes of the stream, then puts the true trailer back, so the fault
    // lies in the stream and not in the trailer.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 12);
    truncated.insert(truncated.end(), good.end() - 8, good.end());
    // The first three cases are refused by their size or header and give 141. The others begin
    // with a header that is accepted, so their damage shows later and gives 142, even where
    // nothing but the first 12 bytes is left.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* codes;
    } cases[] = {
        {"not gzip", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}, "141"},
        {"too short", {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0}, "141"},
        {"flags of 32", {0x1F, 0x8B, 8, 32, 0, 0, 0, 0, 0, 3, 0, 0}, "141"},
        {"wrong CRC", bad_crc, "142"},
        {"length 0 over bytes", zero_length, "142"},
        {"truncated stream", truncated, "142"},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12), "142"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoExecContext local;
        XoAutoRef<XoData> back;
        XoFiltersEvalDecompress(local, MakeData(c.bytes).get(), back.out());
        EXPECT_TRUE(local.hasError());
        // No partial output may come back with the error.
        EXPECT_EQ(back.get(), nullptr);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), c.codes);
        ASSERT_TRUE(Xoexecerrors.clear());
    }
}

// A line holds 72 characters, which encode 54 bytes. 53 bytes also need 18 groups of 4, so they
// fill the line and get a line feed: 73 characters. 55 bytes take 19 groups, 76 characters and one
// line feed, so 77. 108 bytes fill two lines: 144 + 2 = 146, with line feeds at 72 and 145.
TEST_F(ByteFilterFunctionsTest, Base64Lines) {
    struct Case {
        size_t length;
        size_t characters;
        std::vector<size_t> line_ends;
    } cases[] = {
        {0, 0, {}},     {1, 4, {}},     {51, 68, {}},
        {53, 73, {72}}, // a line feed follows a last line that is exactly full
        {54, 73, {72}}, {55, 77, {72}}, {108, 146, {72, 145}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        // Sized up front and then filled with a pattern that wraps at 256, so bytes above 127
        // occur in the longer inputs.
        std::vector<uint8_t> input(c.length);
        for (size_t i = 0; i < c.length; i++)
            input[i] = uint8_t(i * 37);
        XoAutoRef<XoString> text;
        XoFiltersEvalBase64Encode(context, MakeData(input).get(), text.out());
        ASSERT_FALSE(context.hasError());
        std::string encoded = Utf8(text.get());
        EXPECT_EQ(encoded.size(), c.characters);
        std::vector<size_t> line_ends;
        for (size_t i = 0; i < encoded.size(); i++)
            if (encoded[i] == '\n') line_ends.push_back(i);
        EXPECT_EQ(line_ends, c.line_ends);
        XoAutoRef<XoData> back;
        // Decodes the text with its line feeds still in it, so they must be skipped for the input
        // to come back.
        XoFiltersEvalBase64Decode(context, text.get(), back.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(back.get()), input);
    }
}

// Line ends and spaces are skipped even inside a group, so "SG Vs" is one group of three bytes. A
// single "=" leaves two bytes of the last group, and "==" leaves one.
TEST_F(ByteFilterFunctionsTest, Base64Decode) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"SGVs\r\nbG8=", {'H', 'e', 'l', 'l', 'o'}},
        {"SGVsbA==", {'H', 'e', 'l', 'l'}},
        {"SG Vs", {'H', 'e', 'l'}},
        {"SQ==SGVs", {'I'}}, // decoding stops after the group holding "="
        {"", {}},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoData> data;
        XoFiltersEvalBase64Decode(context, MakeNativeString(c.text).get(), data.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(data.get()), c.bytes) << c.text;
    }
}

// The first table goes both ways: a line feed is written as %0D%0A and must come back as a single
// line feed, and a space travels as "+".
TEST_F(ByteFilterFunctionsTest, UrlCoders) {
    struct Case {
        std::string text;
        std::string encoded;
    } cases[] = {
        {"a b&c", "a+b%26c"},
        {"x\ny", "x%0D%0Ay"},
        {"*-._~", "*-._%7E"},
        {"\xE9", "%E9"}, // native bytes, not UTF-8
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XoAutoRef<XoString> text = MakeNativeString(c.text);
        XoAutoRef<XoString> encoded;
        XoFiltersEvalUrlEncode(context, text.get(), encoded.out());
        ASSERT_FALSE(context.hasError());
        // The comparison is exact, so the hexadecimal digits must be in upper case.
        EXPECT_TRUE(
            XoStringIsEqualTo(encoded.get(), MakeNativeString(c.encoded).get(), kXoStringOptionsExact))
            << Utf8(encoded.get());
        XoAutoRef<XoString> decoded;
        XoFiltersEvalUrlDecode(context, encoded.get(), decoded.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_TRUE(XoStringIsEqualTo(decoded.get(), text.get(), kXoStringOptionsExact))
            << Utf8(decoded.get());
    }
    // Inputs that the encoder does not write itself. Plain CR LF and a lone CR both become a line
    // feed, lower-case digits are accepted, and a "%" at the very end stays as it is. In "%4g" the
    // value is 4 * 16 + 0 = 64, which is "@".
    struct DecodeCase {
        std::string text;
        std::string decoded;
    } decodes[] = {
        {"a+b%41", "a bA"},
        {"%0D%0A", "\n"},
        {"a\r\nb\rc", "a\nb\nc"},
        {"%4g", std::string("@")}, // a character that is no hexadecimal digit counts as 0
        {"50%", "50%"},
        {"%e9", "\xE9"},
    };
    for (const DecodeCase& c : decodes) {
        SCOPED_TRACE(c.text);
        XoAutoRef<XoString> decoded;
        XoFiltersEvalUrlDecode(context, MakeNativeString(c.text).get(), decoded.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_TRUE(
            XoStringIsEqualTo(decoded.get(), MakeNativeString(c.decoded).get(), kXoStringOptionsExact))
            << Utf8(decoded.get());
    }
}

// With the flag set, the character is coded by its two UTF-8 bytes as %C3%A9, where the native
// form above gives the single %E9. These functions report failure by their return value and take
// no context.
TEST_F(ByteFilterFunctionsTest, UrlCodersOverUtf8) {
    XoAutoRef<XoString> encoded;
    ASSERT_TRUE(XoUrlEncode(MakeString(u"\u00E9 ").get(), true, encoded.out()));
    EXPECT_EQ(Utf8(encoded.get()), "%C3%A9+");
    XoAutoRef<XoString> decoded;
    ASSERT_TRUE(XoUrlDecode(encoded.get(), true, decoded.out()));
    EXPECT_EQ(Utf8(decoded.get()), "\xC3\xA9 ");
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ByteFilterFunctionsTest, AllocationFailuresFailCleanly) {
    // Contains a space, a line feed and a reserved character, so the encoder meets each of its
    // replacements.
    XoAutoRef<XoString> text = MakeNativeString("a b\nc&d");
    XoAutoRef<XoData> bytes = MakeData({1, 2, 3, 4, 5});
    using Filter = bool (*)(XoExecContext&, XoStringRef, XoDataRef);
    // The lambdas capture nothing, which lets them convert to the plain function pointer type.
    // Each releases its own result and reports whether there was one; the pointer is only compared
    // with null after the release.
    Filter filters[] = {
        [](XoExecContext& c, XoStringRef s, XoDataRef) {
            XoStringRef r = nullptr;
            XoFiltersEvalUrlEncode(c, s, r);
            XoValueRelease(r);
            return r != nullptr;
        },
        [](XoExecContext& c, XoStringRef s, XoDataRef) {
            XoStringRef r = nullptr;
            XoFiltersEvalUrlDecode(c, s, r);
            XoValueRelease(r);
            return r != nullptr;
        },
        [](XoExecContext& c, XoStringRef, XoDataRef d) {
            XoDataRef r = nullptr;
            XoFiltersEvalCompress(c, d, r);
            XoValueRelease(r);
            return r != nullptr;
        },
        [](XoExecContext& c, XoStringRef, XoDataRef d) {
            XoStringRef r = nullptr;
            XoFiltersEvalBase64Encode(c, d, r);
            XoValueRelease(r);
            return r != nullptr;
        },
    };
    for (Filter filter : filters) {
        // Has no end condition: it is left by the break after the first success, or by the ASSERT
        // at 400.
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 400) << "never succeeded";
            XoExecContext local;
            XoMemoryFailAfter(n);
            bool made = filter(local, text.get(), bytes.get());
            // Failures are armed for the filter call alone, not for the checks that follow.
            XoMemoryFailAfter(-1);
            XoErrorReset();
            ASSERT_TRUE(Xoexecerrors.clear());
            // Exactly one of the two must hold: a result together with an error fails here, and so
            // does a missing result without an error.
            EXPECT_NE(made, local.hasError()) << "allocation " << n;
            if (made) break;
        }
    }
}
#endif

} // namespace
