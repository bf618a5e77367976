// Byte filters: base64 against coreutils, gzip against the system's gzip in both directions,
// rejection of corrupt containers, and URL encoding.
#include "foundation/io/byte_filters.h"
#include "foundation/text/encoding.h"

#include "foundation/tests/io_test_support.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The stream is closed when the function returns, so the file is complete on disk before a command
// is started on it. Binary mode keeps the bytes as they are.
void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The standard output of a shell command; the test fails when the command does.
Bytes RunCommand(const std::string& command) {
    FILE* pipe = popen(command.c_str(), "r");
    Bytes output;
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot run " << command;
        return output;
    }
    uint8_t buffer[4096];
    size_t got;
    // Reads until the command closes its output. The pipe is emptied before the wait below, since
    // a command with more output than the pipe holds would otherwise block.
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.insert(output.end(), buffer, buffer + got);
    int status = pclose(pipe);
    // The status from pclose is a wait status, not an exit code, so it must first be known to be a
    // normal exit before the code is taken from it.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    return output;
}

Bytes RandomBytes(size_t count, uint32_t seed) {
    // The generator's sequence is fixed by the standard, so a seed gives the same bytes on every
    // run and a failure can be repeated.
    std::mt19937 generator(seed);
    Bytes bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(generator());
    return bytes;
}

// Text that compresses: words drawn from a small vocabulary.
Bytes TextBytes(size_t count, uint32_t seed) {
    static const char* const kWords[] = {"stack ", "card ", "field ", "button ", "script\n", "the ", "of "};
    std::mt19937 generator(seed);
    std::string text;
    // Whole words are added until the text is long enough, so it may overshoot; the resize below
    // cuts it to the exact count, perhaps in the middle of a word.
    while (text.size() < count)
        text += kWords[generator() % std::size(kWords)];
    text.resize(count);
    return BytesOf(text);
}

std::string Base64(const Bytes& bytes) {
    XoAutoRef<XoString> text;
    EXPECT_TRUE(XoBase64Encode(MakeData(bytes).get(), text.out()));
    return TextOf(text.get());
}

Bytes Unbase64(const std::string& text) {
    XoAutoRef<XoData> data;
    EXPECT_TRUE(XoBase64Decode(MakeString(text).get(), data.out()));
    return BytesOf(data.get());
}

TEST(Base64, EncodesInGroupsWithPaddingAndLines) {
    EXPECT_EQ(Base64(BytesOf("abc")), "YWJj");
    EXPECT_EQ(Base64(BytesOf("ab")), "YWI=");
    EXPECT_EQ(Base64(BytesOf("a")), "YQ==");
    EXPECT_EQ(Base64({}), "");
    // 54 bytes are 18 groups of three and make 72 characters, a full line, which gets its line
    // feed even though nothing follows. The 55th byte starts a second line, which is not full and
    // so ends without one.
    std::string line = Base64(Bytes(54, 0xFF));
    EXPECT_EQ(line, std::string(72, '/') + "\n");
    std::string two = Base64(Bytes(55, 0xFF));
    EXPECT_EQ(two, std::string(72, '/') + "\n/w==");
}

TEST(Base64, AgreesWithCoreutils) {
    ScratchFolder scratch;
    fs::path input = scratch.file("input");
    // The lengths cover each kind of padding and both sides of the line ends at 54 and 108 bytes,
    // then texts of many lines.
    for (size_t length : {1u, 2u, 3u, 53u, 54u, 55u, 107u, 108u, 109u, 1000u, 4097u}) {
        Bytes bytes = RandomBytes(length, uint32_t(length));
        WriteFile(input, bytes);
        Bytes expected = RunCommand("base64 -w 72 " + input.string());
        // coreutils ends every non-empty output with a line feed; the filter only after a full line.
        std::string ours = Base64(bytes);
        // Evens out the two forms: at 54 bytes the line feed is already there, at 1 byte it has to
        // be added. No length is zero, so there is a last character to look at.
        if (ours.back() != '\n') ours += '\n';
        EXPECT_EQ(BytesOf(ours), expected) << length;
        EXPECT_EQ(Unbase64(std::string(expected.begin(), expected.end())), bytes) << length;
    }
}

TEST(Base64, DecodingSkipsStrangersAndStopsAtPadding) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    // Six bits come from each character, and bits that do not fill a byte are dropped: "Y" gives
    // nothing, and the 18 bits of "YWJ" give two bytes. Spaces, line ends and other characters
    // outside the alphabet are passed over, while the first padding character ends the data,
    // whatever comes after it.
    const Case cases[] = {
        {"YW Jj", "abc"}, {"YQ==YQ==", "a"},      {"YWJ", "ab"},      {"Y", ""},
        {"", ""},         {"Y\nW\r\nJ*j", "abc"}, {"YWJjYQ", "abca"}, {"YWJj=ZZZZ", "abc"},
    };
    // The rows are C strings, which cannot hold a NUL; the case below the loop therefore passes
    // its length, 9, explicitly.
    for (const Case& c : cases)
        EXPECT_EQ(Unbase64(c.text), BytesOf(c.bytes)) << c.text;
    // NUL ends the text like the padding character.
    EXPECT_EQ(Unbase64(std::string("YWJj\0YWJj", 9)), BytesOf("abc"));
}

Bytes Gzip(const Bytes& bytes) {
    XoAutoRef<XoData> compressed;
    EXPECT_TRUE(XoGzipCompress(MakeData(bytes).get(), compressed.out()));
    return compressed ? BytesOf(compressed.get()) : Bytes();
}

// Returns the result instead of expecting success, because the corrupt containers are meant to
// fail. The output is set only on success.
bool Gunzip(const Bytes& container, Bytes& r_bytes) {
    XoAutoRef<XoData> data;
    if (!XoGzipDecompress(MakeData(container).get(), data.out())) return false;
    r_bytes = BytesOf(data.get());
    return true;
}

TEST(Gzip, CompressionWritesTheFixedHeaderAndTrailer) {
    Bytes empty = Gzip({});
    // Ten bytes of header, two of an empty deflate stream, then the CRC and the length in four
    // bytes each, both zero for empty input.
    EXPECT_EQ(empty, (Bytes{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03, 0x03, 0x00, 0, 0, 0, 0, 0, 0, 0, 0}));
    Bytes text = Gzip(BytesOf("hello hello hello"));
    EXPECT_EQ(Bytes(text.begin(), text.begin() + 10), (Bytes{0x1F, 0x8B, 0x08, 0, 0, 0, 0, 0, 0, 0x03}));
    // The last four bytes are the length of the plain text, lowest byte first: 17 characters here.
    EXPECT_EQ(Bytes(text.end() - 4, text.end()), (Bytes{17, 0, 0, 0}));
    EXPECT_TRUE(XoGzipIsCompressed(MakeData(text).get()));
    // Nine bytes are one short of the fixed header, so there is not enough to recognise.
    EXPECT_FALSE(XoGzipIsCompressed(MakeData(Bytes(text.begin(), text.begin() + 9)).get()));
    Bytes flagged = text;
    // Byte 3 holds the flags, and 32 is a bit that the format reserves; a container that sets it
    // is not recognised.
    flagged[3] = 32;
    EXPECT_FALSE(XoGzipIsCompressed(MakeData(flagged).get()));
}

TEST(Gzip, RoundTripsThroughTheSystemGzip) {
    ScratchFolder scratch;
    fs::path plain = scratch.file("plain.txt"), packed = scratch.file("packed.gz");
    // Nothing at all, a single byte, text that compresses, noise that hardly does, and one long
    // run.
    const Bytes inputs[] = {
        {}, BytesOf("x"), TextBytes(100000, 1), RandomBytes(70000, 2), Bytes(300000, 'a')};
    for (const Bytes& input : inputs) {
        // Ours, unpacked by gzip.
        WriteFile(packed, Gzip(input));
        EXPECT_EQ(RunCommand("gzip -dc " + packed.string()), input) << input.size();
        // gzip's, with the file name field and without it, unpacked by ours.
        WriteFile(plain, input);
        for (const char* options : {"-c", "-c -n", "-c -9", "-c -1 -n"}) {
            Bytes theirs = RunCommand(std::string("gzip ") + options + " " + plain.string());
            Bytes back;
            ASSERT_TRUE(Gunzip(theirs, back)) << options << " " << input.size();
            EXPECT_EQ(back, input) << options;
        }
    }
    // The name really is in the header of the default form.
    WriteFile(plain, BytesOf("named"));
    Bytes named = RunCommand("gzip -c " + plain.string());
    // Bit 8 of the flags says that a name follows the header. Without this check, the default form
    // could pass the round trip with no name to skip.
    EXPECT_EQ(named[3] & 0x08, 0x08);
}

TEST(Gzip, OptionalHeaderFieldsAreSkipped) {
    Bytes deflated = Gzip(BytesOf("payload"));
    // The stream and its trailer depend only on the payload, not on the header, so they can be put
    // behind another header unchanged.
    Bytes body(deflated.begin() + 10, deflated.end());
    // Extra field of 3 bytes, a name, a comment and a header CRC, in the order of the format.
    Bytes container = {
        0x1F, 0x8B, 0x08, 4 | 8 | 16 | 2, 0,   0, 0, 0, 0, 3, 3, 0, 'x', 'y', 'z', 'n', 'a', 'm', 'e',
        0,    'c',  0,    0xAA,           0xBB};
    container.insert(container.end(), body.begin(), body.end());
    Bytes back;
    ASSERT_TRUE(Gunzip(container, back));
    EXPECT_EQ(back, BytesOf("payload"));
}

// Stores the length lowest byte first, as the trailer has it: 5000 is 0x1388 and becomes 88 13 00
// 00.
void SetTrailerLength(Bytes& container, uint32_t length) {
    for (size_t i = 0; i < 4; ++i)
        container[container.size() - 4 + i] = uint8_t(length >> (8 * i));
}

TEST(Gzip, CorruptContainersAreRejected) {
    Bytes good = Gzip(TextBytes(5000, 3));
    // Each row damages a fresh copy, so the changes do not add up and the good container stays
    // intact for the row that appends it.
    auto changed = [&good](const std::function<void(Bytes&)>& change) {
        Bytes bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes container;
    };
    // The offsets follow the layout: ten bytes of header, the stream, then the CRC at eight bytes
    // from the end and the length at four. Byte 12 is thus in the stream. In the last row the
    // extra field claims 0xFFFF bytes, but only eight are there.
    const Case cases[] = {
        {"bad CRC", changed([](Bytes& b) { b[b.size() - 8] ^= 1; })},
        {"bad length", changed([](Bytes& b) { b[b.size() - 4] ^= 1; })},
        {"length of zero", changed([](Bytes& b) { SetTrailerLength(b, 0); })},
        {"longest length", changed([](Bytes& b) { SetTrailerLength(b, kXoDataMaxLength); })},
        // Longer than any data value: refused before anything is inflated (a bomb).
        {"huge length", changed([](Bytes& b) { SetTrailerLength(b, kXoDataMaxLength + 1); })},
        {"truncated stream", changed([](Bytes& b) { b.erase(b.begin() + 40, b.begin() + 60); })},
        {"truncated trailer", changed([](Bytes& b) { b.erase(b.end() - 3, b.end()); })},
        {"trailing garbage", changed([](Bytes& b) {
             b.insert(b.end(), {1, 2, 3});
         })},
        {"two members", changed([&](Bytes& b) { b.insert(b.end(), good.begin(), good.end()); })},
        {"damaged stream", changed([](Bytes& b) { b[12] ^= 0xFF; })},
        {"not gzip", changed([](Bytes& b) { b[0] = 0x1E; })},
        {"header only", Bytes(good.begin(), good.begin() + 10)},
        {"name without end", {0x1F, 0x8B, 0x08, 8, 0, 0, 0, 0, 0, 3, 'a', 'b'}},
        {"extra beyond the end", {0x1F, 0x8B, 0x08, 4, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        Bytes back;
        EXPECT_FALSE(Gunzip(c.container, back)) << c.what;
        // A corrupt container is reported by the false result alone; no error is left pending, so
        // callers must check what is returned.
        EXPECT_FALSE(XoErrorIsPending()) << c.what;
    }
}

std::string UrlEncode(const std::u16string& text) {
    XoAutoRef<XoString> string, encoded;
    EXPECT_TRUE(XoStringCreateWithChars(text.data(), uint32_t(text.size()), string.out()));
    EXPECT_TRUE(XoUrlEncode(string.get(), encoded.out()));
    return TextOf(encoded.get());
}

std::u16string UrlDecode(const std::string& text) {
    XoAutoRef<XoString> decoded;
    EXPECT_TRUE(XoUrlDecode(MakeString(text).get(), decoded.out()));
    // The buffer is sized from the decoded length and filled unit by unit, so a NUL in the result
    // is kept and can be compared.
    std::u16string units(XoStringGetLength(decoded.get()), u'\0');
    XoStringGetChars(decoded.get(), XoRangeMake(0, kXoRangeToEnd), units.data());
    return units;
}

TEST(UrlEncoding, EncodesUtf8BytesFormStyle) {
    // A space becomes a plus, and a line feed is written as the pair CR LF, so one character turns
    // into two escapes.
    EXPECT_EQ(UrlEncode(u"a b\n"), "a+b%0D%0A");
    EXPECT_EQ(UrlEncode(u"\u00e9"), "%C3%A9");
    EXPECT_EQ(UrlEncode(u"AZaz09*-._~/?&="), "AZaz09*-._%7E%2F%3F%26%3D");
    // The two surrogate units must be joined into one character before they are encoded, which
    // gives four UTF-8 bytes.
    EXPECT_EQ(UrlEncode(u"\U0001F600"), "%F0%9F%98%80");
}

TEST(UrlEncoding, DecodesEscapesPlusesAndLineEnds) {
    struct Case {
        const char* text;
        std::u16string decoded;
    };
    // Line ends are converted after the escapes are decoded: "%0D%0A" becomes CR LF and then a
    // single line feed. Two characters after a "%" that are not hex digits decode to one NUL. That
    // expected value is built with a count, because a string made from a literal would stop at the
    // NUL and be empty.
    const Case cases[] = {
        {"a%0D%0Ab", u"a\nb"},
        {"a+b", u"a b"},
        {"%C3%A9", u"\u00e9"},
        {"%c3%a9", u"\u00e9"},
        {"a\rb", u"a\nb"},
        {"a\r\nb", u"a\nb"},
        {"%zz", std::u16string(1, u'\0')},
        // A "%" without two characters after it stays as it is.
        {"100%", u"100%"},
        {"1%4", u"1%4"},
        {"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UrlDecode(c.text), c.decoded) << c.text;
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ByteFilterFaults, EveryFilterFailsCleanly) {
    // The inputs, the packed and encoded ones included, are made before the sweep, so that only
    // the filters' own allocations are made to fail.
    XoAutoRef<XoData> text = MakeData(TextBytes(3000, 5));
    XoAutoRef<XoData> packed;
    ASSERT_TRUE(XoGzipCompress(text.get(), packed.out()));
    XoAutoRef<XoString> encoded;
    ASSERT_TRUE(XoBase64Encode(text.get(), encoded.out()));
    XoAutoRef<XoString> words = MakeString("a b%20c\r\n");
    // The outputs are local to the function being swept, so whatever a failed round had already
    // produced is released before the next. The chain stops at the first filter that fails, so the
    // later ones are reached once the earlier ones have all the memory they need.
    SweepAllocationFailures([&] {
        XoAutoRef<XoData> a, b, c;
        XoAutoRef<XoString> d, e, f;
        return XoGzipCompress(text.get(), a.out()) && XoGzipDecompress(packed.get(), b.out()) &&
               XoBase64Encode(text.get(), d.out()) && XoBase64Decode(encoded.get(), c.out()) &&
               XoUrlEncode(words.get(), e.out()) && XoUrlDecode(words.get(), f.out());
    });
}
#endif

} // namespace
