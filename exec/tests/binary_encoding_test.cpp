// binaryEncode and binaryDecode: the letters' byte forms, counts, encodings, the end of the
// data and the errors.
#include "exec/binary_encoding.h"
#include "exec/library_filters.h"
#include "exec/text_encodings.h"
#include "foundation/tests/io_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

// Runs binary encoding and decoding over tables of formats, comparing bytes, texts, counts and
// error codes. Two static helpers turn plain C++ values into library values and back; they take
// the context as an argument, so each table case can start with a fresh one. The error list
// Xoexecerrors is shared by the cases, so the error tests clear it after each one. The parsing of
// a single directive is tested apart, and the last test lets allocations fail during both
// directions.
class BinaryEncodingTest : public ScriptErrorsFixture {
  protected:
    // Encodes the arguments (given as text) by the format.
    static XoAutoRef<XoData> Encode(XoExecContext& context, const char* format,
                                    std::vector<std::u16string> arguments) {
        // Owns the strings while values holds bare pointers to them. Growth of this vector moves
        // the references, not the strings, so the pointers stay good until the call returns.
        std::vector<XoAutoRef<XoString>> held;
        std::vector<XoValueRef> values;
        for (const std::u16string& argument : arguments) {
            held.push_back(MakeString(argument));
            values.push_back(held.back().get());
        }
        XoAutoRef<XoData> data;
        // Without arguments the vector is empty and data() may be null, with a count of 0.
        XoFiltersEvalBinaryEncode(context, MakeNativeString(format).get(), values.data(),
                                  uint32_t(values.size()), data.out());
        return data;
    }

    // Decodes the bytes into `slots` slots; each slot's text, "-" for an empty one.
    static std::vector<std::string> Decode(XoExecContext& context, const char* format,
                                           const std::vector<uint8_t>& bytes, uint32_t slots,
                                           int32_t& r_converted) {
        XoAutoRef<XoData> data;
        EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.out()));
        // Slots start as null, so one that is still null afterwards was not filled and is shown as
        // "-".
        std::vector<XoValueRef> values(slots, nullptr);
        XoFiltersEvalBinaryDecode(context, MakeNativeString(format).get(), data.get(), values.data(), slots,
                                  r_converted);
        std::vector<std::string> texts;
        for (XoValueRef value : values) {
            if (value == nullptr) {
                texts.push_back("-");
                continue;
            }
            XoAutoRef<XoString> text;
            EXPECT_TRUE(context.convertToString(value, text.out()));
            texts.push_back(Utf8(text.get()));
            // Each filled slot holds a reference that belongs to the caller, so it is released
            // once its text is taken.
            XoValueRelease(value);
        }
        return texts;
    }

    // Used for the decode call without data in DecodeErrors; the other calls work on local
    // contexts.
    XoExecContext context;
};

// "a" fills up with zeros and "A" with spaces. "B" takes the first digit as the highest bit, so
// "10000001" is 129; "b" takes it as the lowest, so "1101" is 1 + 2 + 8 = 0x0B. "H" and "h" differ
// in the same way for half bytes: "1A" gives 0x1A or 0xA1. Missing digits count as 0, so "B12" of
// "1" is two bytes, 0x80 and 0.
TEST_F(BinaryEncodingTest, EncodeLetters) {
    struct Case {
        const char* format;
        // A count on a number letter takes that many arguments, so "n2C" uses three. On a text
        // letter it is a length for one argument, and "a0" uses up its argument while writing
        // nothing.
        std::vector<std::u16string> arguments;
        // Numbers lose their fraction and are cut to the width: -1.9 becomes -1 and so 255, and
        // 300 becomes 300 - 256 = 44. A UTF-16 field is filled with whole two-byte spaces, and an
        // odd last byte becomes 0.
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a5", {u"abc"}, {'a', 'b', 'c', 0, 0}},
        {"A5", {u"abc"}, {'a', 'b', 'c', 32, 32}},
        {"a2", {u"abc"}, {'a', 'b'}},
        {"a*", {u"abc"}, {'a', 'b', 'c'}},
        {"B8", {u"10000001"}, {129}},
        {"b8", {u"10000000"}, {1}},
        {"b*", {u"1101"}, {0x0B}},
        {"B12", {u"1"}, {0x80, 0}},
        {"H4", {u"1a2"}, {0x1A, 0x20}},
        {"h4", {u"1A2F"}, {0xA1, 0xF2}},
        {"H*", {u"abc"}, {0xAB, 0xC0}},
        {"x3", {u""}, {0, 0, 0}},
        {"x*", {u"ab"}, {0, 0}},
        {"n", {u"-2"}, {255, 254}},
        {"m", {u"65534"}, {255, 254}},
        {"s", {u"258"}, {2, 1}},
        {"c", {u"-1.9"}, {255}},
        {"C", {u"300"}, {44}},
        {"i*", {u"1"}, {1, 0, 0, 0}},
        {"I", {u"-1"}, {255, 255, 255, 255}},
        {"N", {u"-2"}, {255, 255, 255, 254}},
        {"M", {u"4294967295"}, {255, 255, 255, 255}},
        {"n2C", {u"1", u"2", u"3"}, {0, 1, 0, 2, 3}},
        {"f", {u"1"}, {0, 0, 0x80, 0x3F}},
        {"d", {u"-2"}, {0, 0, 0, 0, 0, 0, 0, 0xC0}},
        {"C", {u"1e30"}, {255}}, // a number beyond 64 bits saturates instead of overflowing
        {"a0C", {u"skipped", u"7"}, {7}},
        {"u{UTF-8}*", {u"\u00E9"}, {0xC3, 0xA9}},
        {"u{UTF-8}3", {u"\u00E9\u00E9"}, {0xC3, 0xA9, 0}}, // the second character would pass 3 bytes
        {"U{utf16le}6", {u"a"}, {'a', 0, ' ', 0, ' ', 0}},
        {"U{utf16le}5", {u"a"}, {'a', 0, ' ', 0, 0}},
        {"u2", {u"\u00E9"}, {0xE9, 0}},
        {"", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // A fresh context for each case, so an error status cannot carry over into the next.
        XoExecContext local;
        XoAutoRef<XoData> data = Encode(local, c.format, c.arguments);
        ASSERT_FALSE(local.hasError()) << ExecErrors();
        EXPECT_EQ(BytesOf(data.get()), c.bytes);
    }
}

// Code 49 covers an unknown letter, a value that does not fit its letter, and an encoding that is
// unknown or not closed; 50 means that the arguments ran out. "q" without arguments gives 49, so
// the letter is judged before the argument is asked for. In "aC" the first directive succeeds, yet
// no data comes back.
TEST_F(BinaryEncodingTest, EncodeErrors) {
    struct Case {
        const char* format;
        std::vector<std::u16string> arguments;
        const char* codes;
    } cases[] = {
        {"q", {u"1"}, "49"},      {"q", {}, "49"},       {"B4", {u"10x1"}, "49"},
        {"H2", {u"1g"}, "49"},    {"n", {u"abc"}, "49"}, {"C", {}, "50"},
        {"n2", {u"1"}, "50"},     {"aC", {u"a"}, "50"},  {"u{klingon}", {u"a"}, "49"},
        {"u{utf8", {u"a"}, "49"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        XoExecContext local;
        XoAutoRef<XoData> data = Encode(local, c.format, c.arguments);
        EXPECT_TRUE(local.hasError());
        EXPECT_EQ(data.get(), nullptr);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), c.codes);
        // The list outlives the local context; left uncleared, it would add this case's code to
        // those of the next.
        ASSERT_TRUE(Xoexecerrors.clear());
    }
}

// "A" drops the spaces and zeros at the end, while "a" keeps all five characters. The letter
// decides the sign: bytes 255, 254 are -2 for "n" and 65534 for "m". "h" reads the low half byte
// first, so 0xA1 is "1a".
TEST_F(BinaryEncodingTest, DecodeLetters) {
    struct Case {
        const char* format;
        std::vector<uint8_t> bytes;
        uint32_t slots;
        // The text holding a zero byte is built with its length of 5, since a plain literal would
        // end at that byte.
        std::vector<std::string> values;
        // Counts the slots passed and not the values stored: "x2C" gives 2 although "x" leaves its
        // slot empty. A zero count passes no slot, so "C0C" gives 1.
        int32_t converted;
    } cases[] = {
        {"A5", {'a', 'b', 'c', 32, 0}, 1, {"abc"}, 1},
        {"a5", {'a', 'b', 'c', 32, 0}, 1, {std::string("abc \0", 5)}, 1},
        {"a*", {'x', 'y'}, 1, {"xy"}, 1},
        {"a3C", {'x', 'y'}, 2, {"-", "120"}, 2}, // too few bytes: the slot is passed over, the position stays
        {"n", {255, 254}, 1, {"-2"}, 1},
        {"m", {255, 254}, 1, {"65534"}, 1},
        {"N2", {0, 0, 0, 1, 255, 255, 255, 255}, 2, {"1", "-1"}, 2},
        {"N2C", {0, 0, 0, 1, 0, 0}, 3, {"1", "-", "-"}, 1}, // decoding ends at the short value
        {"x2C", {1, 2, 3}, 2, {"-", "3"}, 2},
        {"x*C", {1, 2, 3}, 2, {"-", "-"}, 1},
        {"c", {0x80}, 1, {"-128"}, 1},
        {"S", {2, 1}, 1, {"258"}, 1},
        {"I", {255, 255, 255, 255}, 1, {"4294967295"}, 1},
        {"b8", {1}, 1, {"10000000"}, 1},
        {"B*", {129, 1}, 1, {"1000000100000001"}, 1},
        {"B3", {0xA0}, 1, {"101"}, 1},
        {"h*", {0xA1}, 1, {"1a"}, 1},
        {"H3", {0xAB, 0xCD}, 1, {"abc"}, 1},
        {"f", {0, 0, 0x80, 0x3F}, 1, {"1"}, 1},
        {"u{UTF-8}2", {0xC3, 0xA9}, 1, {"\xC3\xA9"}, 1},
        {"U{utf16le}*", {'a', 0, ' ', 0, ' ', 0}, 1, {"a"}, 1},
        {"C0C", {5}, 1, {"5"}, 1},
        {"CC", {5}, 2, {"5", "-"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        XoExecContext local;
        int32_t converted = -99;
        std::vector<std::string> values = Decode(local, c.format, c.bytes, c.slots, converted);
        ASSERT_FALSE(local.hasError()) << ExecErrors();
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(converted, c.converted);
    }
}

// Code 46 stands for an unknown letter or encoding, 45 for a directive that finds no slot left,
// and 47 for a count that needs more slots than remain. Decode is called for its effects here; it
// also releases a slot that was filled before the failure.
TEST_F(BinaryEncodingTest, DecodeErrors) {
    struct Case {
        const char* format;
        std::vector<uint8_t> bytes;
        uint32_t slots;
        const char* codes;
    } cases[] = {
        {"q", {1}, 1, "46"},
        {"CC", {1, 2}, 1, "45"},
        {"C2", {1, 2}, 1, "47"},
        {"u{nope}", {1}, 1, "46"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        XoExecContext local;
        int32_t converted = -99;
        Decode(local, c.format, c.bytes, c.slots, converted);
        EXPECT_TRUE(local.hasError());
        // A failing call leaves the count untouched, so the starting value must still be there.
        EXPECT_EQ(converted, -99);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), c.codes);
        ASSERT_TRUE(Xoexecerrors.clear());
    }
    XoValueRef slot = nullptr;
    int32_t converted = -99;
    // Null instead of data is refused with 47. The loop has cleared the list, so the code comes
    // from this call alone.
    XoFiltersEvalBinaryDecode(context, MakeNativeString("C").get(), nullptr, &slot, 1, converted);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "47");
}

// A missing count means 1, and a count too large for the type becomes 0 with its digits still
// consumed: "a99999999999" ends at 12. In "u{UTF-8}4" the letter, the eight characters up to and
// including "4" make 9. In "a12x" parsing stops at 3, before the next letter.
TEST_F(BinaryEncodingTest, Directives) {
    struct Case {
        const char* format;
        bool parsed;
        char16_t letter;
        int32_t count;
        uint32_t encoding;
        uint32_t next;
    } cases[] = {
        {"C", true, 'C', 1, kXoTextEncodingNative, 1},
        {"a12x", true, 'a', 12, kXoTextEncodingNative, 3},
        {"H*", true, 'H', kXoBinaryCountAll, kXoTextEncodingNative, 2},
        {"u{UTF-8}4", true, 'u', 4, kXoTextEncodingUTF8, 9},
        {"a99999999999", true, 'a', 0, kXoTextEncodingNative, 12},
        {"u{UTF-8", false, 0, 0, 0, 0},
        {"u{latin1}", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        uint32_t position = 0;
        char16_t letter = 0;
        int32_t count = 0;
        uint32_t encoding = 0;
        ASSERT_EQ(XoBinaryParseDirective(MakeNativeString(c.format).get(), position, letter, count, encoding),
                  c.parsed);
        // Checked for refused directives as well: the position must then still be 0.
        EXPECT_EQ(position, c.next);
        if (!c.parsed) continue;
        EXPECT_EQ(letter, c.letter);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(encoding, c.encoding);
    }
}

#ifdef TARVISH_FAULT_INJECTION
// Every failing allocation fails the call cleanly: an error status, nothing handed back, no leak.
TEST_F(BinaryEncodingTest, AllocationFailuresFailCleanly) {
    XoAutoRef<XoString> format = MakeNativeString("a3nU{utf16le}4B*");
    XoAutoRef<XoString> arguments[] = {MakeString(u"ab"), MakeString(u"7"), MakeString(u"x"),
                                       MakeString(u"101")};
    XoValueRef values[] = {arguments[0].get(), arguments[1].get(), arguments[2].get(), arguments[3].get()};
    // By directive: "a3" gives 'a', 'b', 0; "n" gives 0, 7; the UTF-16 field of 4 gives 'x', 0, '
    // ', 0; and "B*" turns 101 into 0xA0. That makes ten bytes.
    const std::vector<uint8_t> expected = {'a', 'b', 0, 0, 7, 'x', 0, ' ', 0, 0xA0};
    XoAutoRef<XoData> encoded;
    // Decoding reads bytes made from the expected list, so it does not depend on what encoding
    // produced.
    ASSERT_TRUE(XoDataCreateWithBytes(expected.data(), uint32_t(expected.size()), encoded.out()));
    bool encode_done = false;
    bool decode_done = false;
    // Both directions share n, but each stops after its own first success, since they may need
    // different numbers of allocations.
    for (long n = 0; !(encode_done && decode_done); ++n) {
        ASSERT_LT(n, 400) << "never succeeded";
        if (!encode_done) {
            XoExecContext local;
            XoDataRef data = nullptr;
            XoMemoryFailAfter(n);
            XoFiltersEvalBinaryEncode(local, format.get(), values, 4, data);
            // Injection ends right after the call, so the comparison and the clean-up are not hit
            // by it.
            XoMemoryFailAfter(-1);
            XoErrorReset();
            if (local.hasError()) {
                EXPECT_EQ(data, nullptr);
            } else {
                EXPECT_EQ(BytesOf(data), expected);
                encode_done = true;
            }
            // Reached after success and failure alike.
            XoValueRelease(data);
        }
        if (!decode_done) {
            XoExecContext local;
            XoValueRef slots[4] = {};
            int32_t converted = -1;
            XoMemoryFailAfter(n);
            XoFiltersEvalBinaryDecode(local, format.get(), encoded.get(), slots, 4, converted);
            XoMemoryFailAfter(-1);
            XoErrorReset();
            if (!local.hasError()) {
                // One slot for each of the four directives.
                EXPECT_EQ(converted, 4);
                decode_done = true;
            }
            // All four slots are released whatever the outcome, so one filled before a failure
            // would not leak.
            for (XoValueRef slot : slots)
                XoValueRelease(slot);
        }
        ASSERT_TRUE(Xoexecerrors.clear());
    }
}
#endif

} // namespace
