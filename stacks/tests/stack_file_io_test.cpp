// The stack-file primitives to the byte: integers and their byte order, compact lengths, every
// string form at its version boundaries, the Mac OS Roman table, stored values, and hostile
// counts and nesting.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_utilities.h"
#include "stacks/stack_file_io.h"
#include "stacks/stored_arrays.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// Joins the given number of copies of the unit; zero copies give no bytes.
Bytes Repeat(const Bytes& unit, size_t times) {
    Bytes bytes;
    for (size_t i = 0; i < times; ++i)
        bytes.insert(bytes.end(), unit.begin(), unit.end());
    return bytes;
}

// Builds the string from native bytes without decoding UTF-8, so bytes such as 0x80 and 0xDB,
// which are no valid UTF-8, can stand in an expected value.
XoAutoRef<XoString> NativeOf(const Bytes& bytes) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithNativeChars(reinterpret_cast<const char*>(bytes.data()),
                                              uint32_t(bytes.size()), string.out()));
    return string;
}

// Restores the process-wide flags whatever a test does with them.
class StackFileIO : public testing::Test {
  protected:
    // This runs even when a failed ASSERT leaves a test early, so the tests can change the flags
    // without restoring them. The error is reset as well, so that one left by a refused value does
    // not reach the next test.
    void TearDown() override {
        Xoswapbytes = true;
        Xotranslatemac = false;
        XoErrorReset();
    }
};

TEST_F(StackFileIO, IntegersAreBigEndianAndRealsKeepThisHostsOrder) {
    auto write = [](XoObjectOutputStream& s) {
        return XoIOWriteUInt8(0xFE, s) | XoIOWriteInt8(-2, s) | XoIOWriteUInt16(0x0102, s) |
               XoIOWriteInt16(-2, s) | XoIOWriteUInt32(0x01020304, s) | XoIOWriteInt32(-2, s) |
               XoIOWriteReal64(2.5, s) | XoIOWriteReal32(1.0f, s) | XoIOWriteColor({0x1234, 0, 0xFFFF}, s);
    };
    Bytes big = Written(write);
    // The integers have their high byte first: 0x01020304 is 1, 2, 3, 4 and the 16-bit -2 is FF,
    // FE. The reals have their low byte first, as on a little-endian host: 2.5 is
    // 0x4004000000000000 and ends in 4, 0x40, while 1.0f is 0x3F800000 and ends in 0x80, 0x3F. The
    // colour is three 16-bit integers.
    EXPECT_EQ(big, B({0xFE, 0xFE, 1, 2, 0xFF, 0xFE, 1, 2, 3,    4,    0xFF, 0xFF, 0xFF, 0xFE, 0,    0,
                      0,    0,    0, 0, 4,    0x40, 0, 0, 0x80, 0x3F, 0x12, 0x34, 0,    0,    0xFF, 0xFF}));
    Input in(big);
    uint8_t u8 = 0;
    int8_t i8 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    double real = 0;
    XoColor colour{};
    ASSERT_EQ(XoIOReadUInt8(u8, *in) | XoIOReadInt8(i8, *in) | XoIOReadUInt16(u16, *in) |
                  XoIOReadInt16(i16, *in) | XoIOReadUInt32(u32, *in) | XoIOReadInt32(i32, *in) |
                  XoIOReadReal64(real, *in),
              kXoIOStatusOk);
    EXPECT_EQ(i8, -2);
    EXPECT_EQ(u16, 0x0102);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x01020304u);
    EXPECT_EQ(i32, -2);
    EXPECT_EQ(real, 2.5);
    // A null destination skips bytes. These four are the 32-bit real, and the colour starts right
    // after them.
    ASSERT_EQ(in->read(nullptr, 4), kXoIOStatusOk);
    ASSERT_EQ(XoIOReadColor(colour, *in), kXoIOStatusOk);
    EXPECT_EQ(colour.red, 0x1234);

    // A writer of a little-endian format clears the flag: integers turn round, reals do not.
    Xoswapbytes = false;
    // With the flag clear the integer is written in host order, so 0x01020304 becomes 4, 3, 2, 1.
    // The real has the same bytes as before.
    EXPECT_EQ(Written([](XoObjectOutputStream& s) {
                  return XoIOWriteUInt32(0x01020304, s) | XoIOWriteReal64(2.5, s);
              }),
              B({4, 3, 2, 1, 0, 0, 0, 0, 0, 0, 4, 0x40}));
    uint16_t raw = 0x0102;
    // The swap helper follows the same flag: it returns its argument unchanged while the flag is
    // clear and turns it round once the flag is set.
    EXPECT_EQ(XoSwapUInt16(raw), 0x0102);
    Xoswapbytes = true;
    EXPECT_EQ(XoSwapUInt16(raw), 0x0201);
}

// A value below 16384 is one 16-bit word. A larger one is two words: the first has bit 15 set and
// holds the low 15 bits, the second holds the value shifted right by 15.
TEST_F(StackFileIO, CompactLengthsAroundTheirThresholds) {
    struct Case {
        uint32_t value;
        Bytes bytes;
    };
    // 16384 is 0x4000, so its first word is 0x8000 | 0x4000 = 0xC000 and its second is 0. 32768
    // has no low 15 bits, which leaves 0x8000, and 32768 >> 15 = 1 goes in the second word.
    const Case cases[] = {
        {0, B({0, 0})},
        {16383, B({0x3F, 0xFF})},
        // From 16384 two words, although one would still hold the value.
        {16384, B({0xC0, 0x00, 0x00, 0x00})},
        {32767, B({0xFF, 0xFF, 0x00, 0x00})},
        {32768, B({0x80, 0x00, 0x00, 0x01})},
        {0x7FFFFFFF, B({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const Case& c : cases) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) { return XoIOWriteCompactUInt32(c.value, s); });
        EXPECT_EQ(bytes, c.bytes) << c.value;
        Input in(bytes);
        uint32_t value = 0;
        ASSERT_EQ(XoIOReadCompactUInt32(value, *in), kXoIOStatusOk);
        EXPECT_EQ(value, c.value);
    }
    // One word with bit 15 clear is the whole value.
    Input single(B({0x7F, 0xFF}));
    uint32_t value = 0;
    // The writer has changed to two words by this value, so a round trip would not cover this
    // form; the reader must still take it.
    ASSERT_EQ(XoIOReadCompactUInt32(value, *single), kXoIOStatusOk);
    EXPECT_EQ(value, 32767u);
    // The two words hold 15 + 16 = 31 bits, so the first value that needs bit 31 is refused
    // instead of being cut.
    Written([](XoObjectOutputStream& s) { return XoIOWriteCompactUInt32(0x80000000u, s); }, kXoIOStatusError);
}

// The current string form is a compact length followed by the UTF-8 bytes, so its prefix grows
// from two bytes to four when the text reaches 16384 bytes.
TEST_F(StackFileIO, CurrentStringsAtTheCompactLengthThreshold) {
    for (uint32_t length : {16383u, 16384u}) {
        std::string text(length, 'q');
        Bytes bytes = Written(
            [&](XoObjectOutputStream& s) { return XoIOWriteStringRef(Str(text.c_str()).get(), s, true); });
        Bytes prefix = length == 16383 ? B({0x3F, 0xFF}) : B({0xC0, 0x00, 0x00, 0x00});
        ASSERT_EQ(bytes.size(), prefix.size() + length);
        EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + long(prefix.size())), prefix);
        Input in(bytes);
        XoAutoRef<XoString> back;
        ASSERT_EQ(XoIOReadStringRef(back.out(), *in, true), kXoIOStatusOk);
        EXPECT_EQ(XoStringGetLength(back.get()), length);
    }
}

// Every string form, written and read, at the edges of the format versions that choose it.
TEST_F(StackFileIO, EachStringFormAtEachVersionBoundary) {
    // The count includes the closing NUL: four native bytes and the NUL make 5.
    const Bytes legacy_native = B({0, 5, 'c', 'a', 'f', 0xE9, 0});
    // The accented letter takes two bytes in UTF-8, so the count is 5 + 1 = 6.
    const Bytes legacy_utf8 = B({0, 6, 'c', 'a', 'f', 0xC3, 0xA9, 0});
    // The current form has no NUL, and its length counts the text bytes alone: 3 + 2 = 5.
    const Bytes current = B({0, 5, 'c', 'a', 'f', 0xC3, 0xA9});
    struct Boundary {
        uint32_t version;
        Bytes cafe;
    };
    // Each pair of neighbours stands on the two sides of a change. At 5500 the text turns from
    // native bytes to UTF-8, and at 7000 it loses its NUL and takes a compact length.
    const Boundary text_boundaries[] = {
        {2400, legacy_native}, {5499, legacy_native}, {5500, legacy_utf8},
        {6999, legacy_utf8},   {7000, current},       {8100, current},
    };
    auto cafe = StrUTF8("caf\xC3\xA9");
    for (const Boundary& b : text_boundaries) {
        Bytes bytes = Written(
            [&](XoObjectOutputStream& s) { return XoIOWriteTextForVersion(cafe.get(), s, b.version); });
        EXPECT_EQ(bytes, b.cafe) << b.version;
        // Empty text is the same two zero bytes in the three forms, with no NUL even where other
        // text has one.
        EXPECT_EQ(Written([&](XoObjectOutputStream& s) {
                      return XoIOWriteTextForVersion(kXoEmptyString, s, b.version);
                  }),
                  B({0, 0}));
        Input in(bytes);
        XoAutoRef<XoString> back;
        ASSERT_EQ(XoIOReadTextForVersion(back.out(), *in, b.version), kXoIOStatusOk);
        EXPECT_EQ(UTF8(back.get()), "caf\xC3\xA9") << b.version;
    }

    // Record strings and names change form at 7000.
    for (uint32_t version : {6999u, 7000u}) {
        // These strings have no UTF-8 C-string stage between 5500 and 6999, unlike the text above:
        // at 6999 they are still native bytes.
        bool utf8 = version >= 7000;
        Bytes bytes =
            Written([&](XoObjectOutputStream& s) { return XoIOWriteStringRef(cafe.get(), s, utf8); });
        EXPECT_EQ(bytes, utf8 ? current : legacy_native);
        Input in(bytes);
        // The bytes were written as a string and are read as a name, so the two must share one
        // form.
        XoAutoRef<XoName> name;
        ASSERT_EQ(XoIOReadNameRef(name.out(), *in, utf8), kXoIOStatusOk);
        EXPECT_EQ(UTF8(XoNameGetString(name.get())), "caf\xC3\xA9");
    }

    // The legacy Unicode form: UTF-16 big-endian in the C-string form.
    Bytes unicode =
        Written([&](XoObjectOutputStream& s) { return XoIOWriteLegacyStringRef(cafe.get(), s, true, 2); });
    // Four UTF-16 units take 8 bytes, and the terminator is a single zero byte and not a whole
    // unit, so the count is 9.
    EXPECT_EQ(unicode, B({0, 9, 0, 'c', 0, 'a', 0, 'f', 0, 0xE9, 0}));
    Input in(unicode);
    XoAutoRef<XoString> back;
    ASSERT_EQ(XoIOReadLegacyStringRef(back.out(), *in, true, 2), kXoIOStatusOk);
    EXPECT_EQ(UTF8(back.get()), "caf\xC3\xA9");
}

// The count field is 1, 2 or 4 bytes wide and includes the terminator when there is one. Text too
// long for the field is cut, and the write still succeeds.
TEST_F(StackFileIO, LegacyCountsAreClampedAndTheTextCutToFit) {
    struct Case {
        uint32_t width;
        bool terminated;
        size_t length;
        uint32_t count;
        size_t written;
    };
    // One byte counts to 255, so terminated text keeps 254 characters and unterminated text 255.
    // Two bytes count to 65535 and leave 65534 or 65535. Four bytes hold 70000 + 1 without a cut.
    const Case cases[] = {
        {1, true, 300, 255, 254},        {1, false, 300, 255, 255},      {2, true, 70000, 65535, 65534},
        {2, false, 70000, 65535, 65535}, {4, true, 70000, 70001, 70000}, {1, true, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto text = Str(std::string(c.length, 'w').c_str());
        Bytes bytes = Written([&](XoObjectOutputStream& s) {
            return XoIOWriteLegacyString(text.get(), s, c.width, c.terminated);
        });
        // Empty text gets no terminator even in the terminated form; its count is 0 and nothing
        // follows.
        size_t terminator = c.terminated && c.count > 0 ? 1 : 0;
        ASSERT_EQ(bytes.size(), c.width + c.written + terminator) << c.width << "/" << c.length;
        uint32_t count = 0;
        // Puts the count together from its high byte first, whatever the width of the field.
        for (uint32_t i = 0; i < c.width; ++i)
            count = count << 8 | bytes[i];
        EXPECT_EQ(count, c.count);
        if (terminator) {
            EXPECT_EQ(bytes.back(), 0);
        }
        Input in(bytes);
        XoAutoRef<XoString> back;
        ASSERT_EQ(XoIOReadLegacyString(back.out(), *in, c.width, c.terminated, false), kXoIOStatusOk);
        // The terminator is consumed but is not part of the text: 300 characters in the one-byte
        // form come back as 254, with nothing left in the stream.
        EXPECT_EQ(XoStringGetLength(back.get()), c.written);
        EXPECT_EQ(in->getBytesLeft(), 0u);
    }
    // An empty legacy string is its zero count alone, and so is an empty current string.
    EXPECT_EQ(Written([](XoObjectOutputStream& s) { return XoIOWriteStringRef(kXoEmptyString, s, false); }),
              B({0, 0}));
    EXPECT_EQ(Written([](XoObjectOutputStream& s) { return XoIOWriteStringRef(kXoEmptyString, s, true); }),
              B({0, 0}));
}

TEST_F(StackFileIO, ClampedUnicodeAndUTF8TextNeverEndsInsideACharacter) {
    // "a" then 40000 two-byte characters: the cut at 65534 bytes would split one.
    std::string text = "a";
    for (int i = 0; i < 40000; ++i)
        text += "\xC3\xA9";
    Bytes utf8 =
        Written([&](XoObjectOutputStream& s) { return XoIOWriteLegacyUTF8CString(StrUTF8(text).get(), s); });
    // The 16-bit count leaves 65534 bytes for text after the NUL. One letter and 32766 pairs take
    // 1 + 65532 = 65533 bytes, and one more pair would need 65535. The count is therefore 65533 +
    // 1 = 65534, one below its limit.
    EXPECT_EQ(utf8[0] << 8 | utf8[1], 65534);
    Input in(utf8);
    XoAutoRef<XoString> back;
    ASSERT_EQ(XoIOReadLegacyUTF8CString(back.out(), *in), kXoIOStatusOk);
    EXPECT_EQ(XoStringGetLength(back.get()), 1u + 32766u);

    // 126 letters then a surrogate pair: the 1-byte count holds 127 units, so the pair goes.
    std::string units(126, 'b');
    units += "\xF0\x9F\x98\x80";
    Bytes utf16 = Written(
        [&](XoObjectOutputStream& s) { return XoIOWriteLegacyStringRef(StrUTF8(units).get(), s, true, 1); });
    // A count of 255 less the terminator leaves 254 bytes, or 127 units. 126 letters and a
    // surrogate pair need 128, and half a pair is no character, so both units go and the count is
    // 126 * 2 + 1 = 253.
    EXPECT_EQ(utf16[0], 253);
    Input in16(utf16);
    ASSERT_EQ(XoIOReadLegacyStringRef(back.out(), *in16, true, 1), kXoIOStatusOk);
    EXPECT_EQ(UTF8(back.get()), std::string(126, 'b'));
}

TEST_F(StackFileIO, MacRomanTableMapsTheCharactersTheSetsDoNotShare) {
    // Every byte that the two sets do not share, and where it goes.
    const std::pair<int, int> moved[] = {
        {1, 138},   {2, 154},   {3, 166},   {4, 173},   {5, 178},   {6, 179},   {7, 185},
        {11, 188},  {12, 189},  {14, 190},  {15, 208},  {16, 215},  {17, 221},  {18, 222},
        {19, 240},  {20, 253},  {21, 254},  {173, 14},  {176, 15},  {178, 16},  {179, 17},
        {182, 18},  {183, 19},  {184, 20},  {185, 21},  {186, 22},  {189, 23},  {195, 24},
        {197, 25},  {198, 27},  {215, 28},  {218, 29},  {222, 30},  {223, 31},  {240, 128},
        {245, 129}, {249, 141}, {250, 142}, {251, 143}, {253, 144}, {254, 157}, {255, 158},
    };
    // The mapping cannot be undone from the native byte alone: 186 goes to 22 and 223 to 31, and
    // the loop further down shows that 22 and 31 also map to themselves.
    for (auto [mac, native] : moved)
        EXPECT_EQ(XoMacRomanToNative(uint8_t(mac)), native) << mac;
    // The shared characters: ASCII and the control bytes kept, and a few accented letters and
    // symbols by their native byte.
    for (int c : {0, 8, 9, 10, 13, 22, 31, 32, int('A'), int('z'), 127})
        EXPECT_EQ(XoMacRomanToNative(uint8_t(c)), c);
    const std::pair<int, int> shared[] = {{0x80, 0xC4}, {0xDB, 0xA4}, {0x8E, 0xE9}, {0xA9, 0xA9},
                                          {0xCA, 0xA0}, {0xD2, 0x93}, {0xA5, 0x95}, {0xE1, 0xB7}};
    for (auto [mac, native] : shared)
        EXPECT_EQ(XoMacRomanToNative(uint8_t(mac)), native) << mac;
}

TEST_F(StackFileIO, LegacyStringsAreTranslatedOnlyWhenAskedAndTheFileIsMac) {
    // The same string three times, one for each reader below. Its count of 3 is two characters and
    // the NUL.
    Bytes bytes = B({0, 3, 0x80, 0xDB, 0, 0, 3, 0x80, 0xDB, 0, 0, 3, 0x80, 0xDB, 0});
    for (bool mac : {false, true}) {
        Xotranslatemac = mac;
        Input in(bytes);
        XoAutoRef<XoString> translated, record, raw;
        ASSERT_EQ(XoIOReadLegacyString(translated.out(), *in, 2, true, true), kXoIOStatusOk);
        // This reader has no argument for translation; for the native form it follows the
        // process-wide flag alone.
        ASSERT_EQ(XoIOReadStringRef(record.out(), *in, false), kXoIOStatusOk);
        ASSERT_EQ(XoIOReadLegacyUTF8CString(raw.out(), *in), kXoIOStatusOk);
        // By the Mac OS Roman table 0x80 becomes 0xC4 and 0xDB becomes 0xA4. With the flag clear
        // the bytes are taken as native and stay as they are.
        auto expected = NativeOf(mac ? B({0xC4, 0xA4}) : B({0x80, 0xDB}));
        EXPECT_TRUE(XoStringIsEqualTo(translated.get(), expected.get(), kXoStringOptionsExact)) << mac;
        EXPECT_TRUE(XoStringIsEqualTo(record.get(), expected.get(), kXoStringOptionsExact)) << mac;
        // UTF-8 text is never translated (and these bytes are no UTF-8: they are dropped).
        EXPECT_TRUE(XoStringIsEmpty(raw.get()));
    }
    // The object stream's legacy C string follows the same switch.
    Xotranslatemac = true;
    // This form has no count: the text runs up to the zero byte.
    Input native(B({0x80, 0}));
    XoAutoRef<XoString> text;
    ASSERT_EQ(native->readLegacyCString(text.out()), kXoIOStatusOk);
    EXPECT_TRUE(XoStringIsEqualTo(text.get(), NativeOf(B({0xC4})).get(), kXoStringOptionsExact));
}

// A whole value becomes an integer and any other a real, which are different stored kinds: 3
// equals int32_t(3), while 2.5 does not equal 2. The value must lie in the 32-bit range, because
// the conversion is undefined outside it.
XoAutoRef<XoValueHeader> Number(double value) {
    XoAutoRef<XoNumber> number;
    EXPECT_TRUE(value == int32_t(value) ? XoNumberCreateWithInteger(int32_t(value), number.out())
                                        : XoNumberCreateWithReal(value, number.out()));
    return XoAutoRef<XoValueHeader>(number.take());
}

// The array has to keep its own reference to each value: callers pass temporaries such as
// Number(1.25).get(), which are released at the end of the calling statement. The flag given to
// the store makes keys case-sensitive, so x and X are two entries.
XoAutoRef<XoArray> ArrayOf(std::initializer_list<std::pair<const char*, XoValueRef>> entries) {
    XoAutoRef<XoArray> array;
    EXPECT_TRUE(XoArrayCreateMutable(array.out()));
    for (auto [key, value] : entries)
        EXPECT_TRUE(XoArrayStoreValue(array.get(), true, Name(key).get(), value));
    return array;
}

Bytes StoredBytes(XoValueRef value) {
    return Written([&](XoObjectOutputStream& s) { return XoIOWriteValueRef(value, s); });
}

// A stored value is one byte for its kind, then whatever that kind needs. Null, the booleans and
// the empty values are complete in that byte.
TEST_F(StackFileIO, StoredValueKindsToTheByte) {
    auto three = Number(3);
    auto real = Number(2.5);
    Bytes real_bytes(8);
    double half = 2.5;
    // Stored reals keep the host's byte order, so the expected bytes are copied from a double and
    // not spelled out.
    std::memcpy(real_bytes.data(), &half, 8);
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("\x01\x02"), 2, data.out()));
    auto one_two_three = ArrayOf({{"1", kXoTrue}, {"2", kXoFalse}, {"3", kXoNull}});
    // Holds key 1 alone until the table has been checked; keys 2 and 4 are added afterwards to
    // break the sequence.
    auto one_two_four = ArrayOf({{"1", kXoTrue}});
    XoAutoRef<XoProperList> list;
    XoValueRef elements[] = {kXoTrue, kXoEmptyString};
    ASSERT_TRUE(XoProperListCreate(elements, 2, list.out()));
    auto ab_name = Name("ab");
    auto ab_string = Str("ab");

    struct Case {
        const char* what;
        XoValueRef value;
        Bytes bytes;
    };
    // Names and strings carry a compact length, while data, arrays and lists carry a 32-bit count.
    // An array whose keys are 1 to n stores its values in key order without keys: true, false,
    // null is 12, the count 3, then 2, 1, 0. The list of true and an empty string is 15, the count
    // 2, then 2, 7.
    const Case cases[] = {
        {"null", kXoNull, B({0})},
        {"false", kXoFalse, B({1})},
        {"true", kXoTrue, B({2})},
        {"integer", three.get(), B({3, 0, 0, 0, 3})},
        {"real", real.get(), B({4}) + real_bytes},
        {"empty name", kXoEmptyName, B({5})},
        {"name", ab_name.get(), B({6, 0, 2, 'a', 'b'})},
        {"empty string", kXoEmptyString, B({7})},
        {"string", ab_string.get(), B({8, 0, 2, 'a', 'b'})},
        {"empty data", kXoEmptyData, B({9})},
        {"data", data.get(), B({10, 0, 0, 0, 2, 1, 2})},
        {"empty array", kXoEmptyArray, B({11})},
        {"keys 1 to 3", one_two_three.get(), B({12, 0, 0, 0, 3, 2, 1, 0})},
        {"empty list", kXoEmptyProperList, B({14})},
        {"list", list.get(), B({15, 0, 0, 0, 2, 2, 7})},
    };
    for (const Case& c : cases) {
        Bytes bytes = StoredBytes(c.value);
        EXPECT_EQ(bytes, c.bytes) << c.what;
        Input in(bytes);
        XoAutoRef<XoValueHeader> back;
        ASSERT_EQ(XoIOReadValueRef(back.out(), *in), kXoIOStatusOk) << c.what;
        // Equality is checked as well as the bytes, since a reader could consume the right number
        // of bytes and still build another value.
        EXPECT_TRUE(XoValueIsEqualTo(back.get(), c.value)) << c.what;
        EXPECT_EQ(in->getBytesLeft(), 0u);
    }
    // Keys 1, 2 and 4, or a key that only reads as a number, are no sequence: kind 13 with keys.
    ASSERT_TRUE(XoArrayStoreValue(one_two_four.get(), true, Name("2").get(), kXoTrue));
    ASSERT_TRUE(XoArrayStoreValue(one_two_four.get(), true, Name("4").get(), kXoTrue));
    // The first byte is enough here: it shows that the gap at 3 chose the keyed kind.
    EXPECT_EQ(StoredBytes(one_two_four.get())[0], 13);
    auto padded = ArrayOf({{"01", kXoTrue}});
    // Kind 13, a count of 1, the key as a compact length of 2 with its characters 0 and 1, then 2
    // for true. As a sequence it would come back under the key 1.
    EXPECT_EQ(StoredBytes(padded.get()), B({13, 0, 0, 0, 1, 0, 2, '0', '1', 2}));
}

TEST_F(StackFileIO, StoredValuesRoundTripNestedAndKeepCaseSensitiveKeys) {
    auto inner = ArrayOf({{"x", Number(1.25).get()}, {"X", Str("upper").get()}});
    XoAutoRef<XoProperList> list;
    auto minus_seven = Number(-7);
    XoValueRef elements[] = {inner.get(), kXoNull, minus_seven.get()};
    ASSERT_TRUE(XoProperListCreate(elements, 3, list.out()));
    // Covers a name as a value, a key that is the empty string, and a list that holds an array.
    auto outer = ArrayOf({{"list", list.get()}, {"name", Name("n\xE9").get()}, {"", kXoEmptyData}});
    Bytes bytes = StoredBytes(outer.get());
    Input in(bytes);
    XoAutoRef<XoValueHeader> back;
    ASSERT_EQ(XoIOReadValueRef(back.out(), *in), kXoIOStatusOk);
    EXPECT_TRUE(XoValueIsEqualTo(back.get(), outer.get()));
    XoValueRef list_back = nullptr;
    ASSERT_TRUE(XoArrayFetchValue(static_cast<XoArrayRef>(back.get()), true, Name("list").get(), list_back));
    // The list and its element are borrowed from the value read back, so they may be used while
    // that value is held.
    auto inner_back =
        static_cast<XoArrayRef>(XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(list_back), 0));
    // Two entries show that x and X did not merge, neither when stored nor when read.
    EXPECT_EQ(XoArrayGetCount(inner_back), 2u);
    // Values with no stored form are refused.
    Written([](XoObjectOutputStream& s) { return XoIOWriteValueRef(XoBooleanTypeInfo(), s); },
            kXoIOStatusError);
}

// The readers find each name by its bytes in a table of the names read before: names that
// share their length and their first and last bytes (differing in the middle, at every length
// the table tells apart differently), read twice from one stream, keep their own values, in
// the stored form, the object-stream form (native keys) and the legacy flat form.
TEST_F(StackFileIO, NamesThatShareTheirFirstAndLastBytesStayApart) {
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    std::vector<std::string> keys;
    // Length 1 gives the keys a, b and c, since the changed byte is the whole key, and length 2
    // changes the last byte. From length 3 on the first and last bytes are both k, so the middle
    // alone tells the three keys of one length apart.
    for (uint32_t length : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 40u, 254u}) {
        for (char middle : {'a', 'b', 'c'}) {
            std::string key(length, 'k');
            key[length / 2] = middle;
            if (std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
        }
    }
    for (const std::string& key : keys) {
        XoAutoRef<XoName> name;
        ASSERT_TRUE(XoNameCreateWithNativeChars(key.data(), uint32_t(key.size()), name.out()));
        // Each value is the text of its own key, so a name mistaken for another shows up as the
        // wrong text and not just as a wrong count.
        ASSERT_TRUE(XoArrayStoreValue(array.get(), true, name.get(), StrUTF8(key).get()));
    }
    auto check = [&](XoArrayRef back, const char* form) {
        SCOPED_TRACE(form);
        EXPECT_EQ(XoArrayGetCount(back), keys.size());
        for (const std::string& key : keys) {
            XoAutoRef<XoName> name;
            ASSERT_TRUE(XoNameCreateWithNativeChars(key.data(), uint32_t(key.size()), name.out()));
            XoValueRef value = nullptr;
            ASSERT_TRUE(XoArrayFetchValue(back, true, name.get(), value)) << key;
            EXPECT_EQ(UTF8(static_cast<XoStringRef>(value)), key);
        }
    };
    Bytes stored = StoredBytes(array.get());
    // The bytes stand twice in one stream, so the second pass looks up names that the first has
    // already put in the table.
    Input in(stored + stored);
    for (int pass = 0; pass < 2; pass++) {
        XoAutoRef<XoValueHeader> back;
        ASSERT_EQ(XoIOReadValueRef(back.out(), *in), kXoIOStatusOk);
        check(static_cast<XoArrayRef>(back.get()), "stored");
    }
    for (bool legacy : {false, true}) {
        Bytes form = Written([&](XoObjectOutputStream& s) {
            return legacy ? XoArraySaveToLegacyStream(array.get(), s)
                          : XoArraySaveToObjectStream(array.get(), false, s);
        });
        Input twice(form + form, false);
        for (int pass = 0; pass < 2; pass++) {
            XoAutoRef<XoArray> back;
            // These two readers fill an array given to them, so each pass gets a new one; entries
            // left from the first pass would hide names lost in the second.
            ASSERT_TRUE(XoArrayCreateMutable(back.out()));
            ASSERT_EQ(legacy ? XoArrayLoadFromLegacyStream(back.get(), *twice)
                             : XoArrayLoadFromObjectStream(back.get(), *twice),
                      kXoIOStatusOk);
            check(back.get(), legacy ? "legacy" : "object stream");
        }
    }
}

// Keys and texts of every length read the same whether the stream's bytes lie in memory (read
// in place) or come through its buffer, and wherever a refill falls: within a count, between a
// count and its text, or within the text. Each form is read after 0 to 7 bytes of filler, so
// that the refills fall at every place.
TEST_F(StackFileIO, KeysAndTextsReadAlikeInPlaceAndAcrossRefills) {
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    std::vector<std::pair<std::string, std::string>> entries;
    // The remainders run at different periods, so key and text lengths combine in many ways. Entry
    // 40 has the key key40 with three more letters, since 40 % 37 = 3, and an empty text, since 40
    // is a multiple of 5.
    for (uint32_t i = 0; i < 400; ++i) {
        std::string key = "key" + std::to_string(i) + std::string(i % 37, 'k');
        std::string text(i % 5 == 0 ? 0 : i * 13 % 300, char('a' + i % 26));
        if (i == 77) text.assign(5000, 'L'); // longer than a text read in place
        entries.emplace_back(key, text);
        XoAutoRef<XoName> name;
        ASSERT_TRUE(XoNameCreateWithNativeChars(key.data(), uint32_t(key.size()), name.out()));
        ASSERT_TRUE(XoArrayStoreValue(array.get(), true, name.get(), StrUTF8(text).get()));
    }
    auto check = [&](XoArrayRef back) {
        ASSERT_EQ(XoArrayGetCount(back), entries.size());
        for (const auto& [key, text] : entries) {
            XoAutoRef<XoName> name;
            ASSERT_TRUE(XoNameCreateWithNativeChars(key.data(), uint32_t(key.size()), name.out()));
            XoValueRef value = nullptr;
            ASSERT_TRUE(XoArrayFetchValue(back, true, name.get(), value)) << key;
            XoAutoRef<XoString> string;
            // The value is converted and not cast, so the check does not depend on the kind of
            // value each form gives back.
            ASSERT_TRUE(XoValueConvertToString(value, string.out()));
            EXPECT_EQ(UTF8(string.get()), text) << key;
        }
    };
    enum Form { kStored, kLegacy, kObjectStream };
    for (Form form : {kStored, kLegacy, kObjectStream}) {
        Bytes bytes = Written([&](XoObjectOutputStream& s) {
            return form == kStored   ? XoIOWriteValueRef(array.get(), s)
                   : form == kLegacy ? XoArraySaveToLegacyStream(array.get(), s)
                                     : XoArraySaveToObjectStream(array.get(), false, s);
        });
        // With more than two buffers of data, a served read has to refill in the middle of the
        // entries; a shorter form would leave the boundary cases untested.
        ASSERT_GT(bytes.size(), 2 * kXoObjectStreamBufferSize);
        for (Source source : {Source::Memory, Source::Served}) {
            for (uint32_t filler = 0; filler < 8; ++filler) {
                SCOPED_TRACE(testing::Message() << "form " << form << ", filler " << filler
                                                << (source == Source::Served ? ", served" : ", memory"));
                // Each extra filler byte moves every count and text one place along against the
                // buffer's edges, so eight rounds put the edges at eight neighbouring places in
                // the data.
                Input in(Bytes(filler, 0) + bytes, form == kStored, source);
                // Skips the filler, and with a filler of 0 also shows that a read of no bytes
                // succeeds.
                ASSERT_EQ(in->read(nullptr, filler), kXoIOStatusOk);
                XoAutoRef<XoValueHeader> back;
                if (form == kStored) {
                    ASSERT_EQ(XoIOReadValueRef(back.out(), *in), kXoIOStatusOk);
                } else {
                    XoAutoRef<XoArray> read;
                    ASSERT_TRUE(XoArrayCreateMutable(read.out()));
                    ASSERT_EQ(form == kLegacy ? XoArrayLoadFromLegacyStream(read.get(), *in)
                                              : XoArrayLoadFromObjectStream(read.get(), *in),
                              kXoIOStatusOk);
                    // Hands the array's reference over to the common variable, so that one check
                    // serves the three forms.
                    back.reset(read.take());
                }
                check(static_cast<XoArrayRef>(back.get()));
                EXPECT_EQ(in->getBytesLeft(), 0u);
            }
        }
    }
}

// An array holding an array ... `levels` deep, the innermost holding true.
XoAutoRef<XoValueHeader> Nested(uint32_t levels) {
    // The holder releases what it is given, so the shared constant is retained first. With no
    // levels the result is true itself.
    XoAutoRef<XoValueHeader> value(XoValueRetain(kXoTrue));
    for (uint32_t i = 0; i < levels; ++i) {
        XoAutoRef<XoArray> array = ArrayOf({{"k", value.get()}});
        // The new array already holds the old value, so dropping this reference leaves the inner
        // levels alive.
        value.reset(array.take());
    }
    return value;
}

TEST_F(StackFileIO, StoredNestingIsCappedAtSixtyFourLevels) {
    // Exactly at the limit the value must be written and read back; both directions are tested one
    // level beyond it below.
    Bytes at_cap = StoredBytes(Nested(kXoArrayNestingLimit).get());
    Input in(at_cap);
    XoAutoRef<XoValueHeader> back;
    ASSERT_EQ(XoIOReadValueRef(back.out(), *in), kXoIOStatusOk);
    // One level more is not written, and a file holding it is refused.
    Written(
        [](XoObjectOutputStream& s) { return XoIOWriteValueRef(Nested(kXoArrayNestingLimit + 1).get(), s); },
        kXoIOStatusError);
    // Each unit is an array with one entry: kind 13, a count of 1, and the key k with its length.
    // The next unit is that entry's value, and the closing 2 is true. The bytes are put together
    // by hand because the writer refuses this depth.
    Bytes deeper = Repeat(B({13, 0, 0, 0, 1, 0, 1, 'k'}), kXoArrayNestingLimit + 1) + B({2});
    Input hostile(deeper);
    EXPECT_EQ(XoIOReadValueRef(back.out(), *hostile), kXoIOStatusError);
    // A deep run of lists, as an attacker would write it, stops at the cap without recursing on.
    Bytes lists = Repeat(B({15, 0, 0, 0, 1}), 100000);
    Input many(lists);
    // Each count of 1 fits the bytes that follow it, so the check of counts against the stream
    // does not stop this early; the nesting limit has to.
    EXPECT_EQ(XoIOReadValueRef(back.out(), *many), kXoIOStatusError);
}

TEST_F(StackFileIO, HostileCountsAreRefusedWithoutAllocating) {
    struct Case {
        const char* what;
        Bytes bytes;
        uint32_t status;
    };
    // Input that ends within the kind or the count gives the end status. A complete count that
    // asks for more than is left gives an error: 0x3B9ACA00 is 1000000000 elements with two bytes
    // to come. Two keyed elements need at least 2 * 3 = 6 bytes, two for an empty key's length and
    // one for the kind, and three are left.
    const Case cases[] = {
        {"data of 4 GB", B({10, 0xFF, 0xFF, 0xFF, 0xF0, 1, 2, 3}), kXoIOStatusError},
        {"string of 2 GB", B({8, 0xFF, 0xFF, 0xFF, 0xFF, 'a'}), kXoIOStatusError},
        {"a billion elements", B({12, 0x3B, 0x9A, 0xCA, 0x00, 0, 0}), kXoIOStatusError},
        {"keyed elements beyond the bytes", B({13, 0, 0, 0, 2, 0, 0, 0}), kXoIOStatusError},
        {"list beyond the bytes", B({15, 0xFF, 0xFF, 0xFF, 0xFF}), kXoIOStatusError},
        {"data one byte short", B({10, 0, 0, 0, 3, 1, 2}), kXoIOStatusError},
        {"count cut short", B({10, 0, 0}), kXoIOStatusEnd},
        {"unknown kind", B({16}), kXoIOStatusError},
        {"nothing", B({}), kXoIOStatusEnd},
    };
    for (const Case& c : cases) {
        Input in(c.bytes);
        XoAutoRef<XoValueHeader> value;
#ifdef TARVISH_FAULT_INJECTION
        // Taken after the stream and the holder are set up, so the difference counts what the read
        // itself allocates.
        long before = XoMemoryAllocationCount();
#endif
        EXPECT_EQ(XoIOReadValueRef(value.out(), *in), c.status) << c.what;
#ifdef TARVISH_FAULT_INJECTION
        // The refused counts never reached the allocator (the stream's one buffer aside).
        EXPECT_LE(XoMemoryAllocationCount() - before, 1) << c.what;
#endif
        // A refused read must leave the result null, with no partly built value in it.
        EXPECT_FALSE(value) << c.what;
    }
    // Legacy counts are checked the same way.
    Input legacy(B({0xFF, 0xFF, 0xFF, 0xFF, 'a'}));
    XoAutoRef<XoString> string;
    // The count is four bytes wide here and claims 4294967295 bytes where one is left.
    EXPECT_EQ(XoIOReadLegacyString(string.out(), *legacy, 4, true, false), kXoIOStatusError);
    // Skipping has to check too: the two-byte count is 0x1000 = 4096, and one byte follows.
    Input skipped(B({0x10, 0x00, 'a'}));
    EXPECT_EQ(XoIOSkipLegacyString(*skipped), kXoIOStatusError);
}

} // namespace

#ifdef TARVISH_FAULT_INJECTION
namespace {

using namespace stacks_test;

// Every allocation of a read and of a write of nested stored values and arrays may fail: the
// operation answers 2 and the sanitizer build sees no leak.
TEST(StackFileIOFaults, AllocationFailuresAnswerAnErrorAndLeakNothing) {
    // The nested array, the text beyond ASCII and the mix of a word and a number as keys take the
    // read through names, strings and two levels of arrays, so a failure can fall with the outer
    // array half built.
    XoAutoRef<XoArray> inner;
    ASSERT_TRUE(XoArrayCreateMutable(inner.out()));
    ASSERT_TRUE(XoArrayStoreValue(inner.get(), true, Name("text").get(), StrUTF8("caf\xC3\xA9").get()));
    XoAutoRef<XoArray> outer;
    ASSERT_TRUE(XoArrayCreateMutable(outer.out()));
    ASSERT_TRUE(XoArrayStoreValue(outer.get(), true, Name("inner").get(), inner.get()));
    ASSERT_TRUE(XoArrayStoreValue(outer.get(), true, Name("1").get(), kXoTrue));
    Bytes bytes = Written([&](XoObjectOutputStream& s) { return XoIOWriteValueRef(outer.get(), s); });
    // Each round lets one more allocation succeed before the failure, so the failing place moves
    // through the whole read. The round in which nothing fails gives the full value and ends the
    // loop.
    for (long n = 0;; ++n) {
        // Bounds the loop in case the read never succeeds.
        ASSERT_LT(n, 200);
        Input in(bytes);
        XoAutoRef<XoValueHeader> value;
        XoMemoryFailAfter(n);
        uint32_t status = XoIOReadValueRef(value.out(), *in);
        // Injection ends before the checks, because the test framework and the comparison may
        // allocate too.
        XoMemoryFailAfter(-1);
        XoErrorReset();
        if (status == kXoIOStatusOk) {
            EXPECT_TRUE(XoValueIsEqualTo(value.get(), outer.get()));
            break;
        }
        EXPECT_EQ(status, kXoIOStatusError) << n;
        // The parts built before the failure must have been released, not handed out.
        EXPECT_FALSE(value);
    }
    for (long n = 0;; ++n) {
        ASSERT_LT(n, 200);
        // The handle is made before injection starts, so the failures fall on the stream and the
        // save.
        XoIOHandle* handle = XoIOHandleCreateForWrite();
        uint32_t status;
        {
            // The stream is constructed under injection, and the inner block destroys it before
            // the handle it writes to is closed.
            XoMemoryFailAfter(n);
            XoObjectOutputStream stream(handle);
            status = XoArraySaveToObjectStream(outer.get(), false, stream);
            // Bytes may still wait in the stream's buffer after the save, so the flush belongs to
            // the operation and its failure counts as well.
            if (status == kXoIOStatusOk) status = stream.flush();
            // Injection ends inside the block, so the stream's destructor runs with allocation
            // working again.
            XoMemoryFailAfter(-1);
        }
        XoIOHandleClose(handle);
        XoErrorReset();
        if (status == kXoIOStatusOk) break;
        EXPECT_EQ(status, kXoIOStatusError) << n;
    }
}

} // namespace
#endif
