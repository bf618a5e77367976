// Numbers to characters, code points and bytes and back: the code ranges, the useUnicode
// forms and the failures of the inverses.
#include "exec/library_strings.h"
#include "foundation/tests/io_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

class StringConversionsTest : public ScriptErrorsFixture {
  protected:
    // Compares raw UTF-16 units, so a code point above U+FFFF counts as two: U+10000 comes back as
    // 0xD800 0xDC00.
    std::u16string Units(XoStringRef string) {
        std::u16string units;
        for (uint32_t i = 0; i < XoStringGetLength(string); i++)
            units += XoStringGetCharAtIndex(string, i);
        return units;
    }

    XoExecContext context;
};

TEST_F(StringConversionsTest, NumbersToCharacters) {
    // The rows sit on both sides of each limit. 300 does not fit a native byte and becomes "?",
    // while 0x10FFFF is the last code point, so 1114112 (0x110000) already becomes U+FFFD.
    struct Case {
        void (*operation)(XoExecContext&, uint32_t, XoStringRef&);
        uint32_t code;
        std::u16string expected;
    } cases[] = {
        {XoStringsEvalNumToNativeChar, 65, u"A"},
        {XoStringsEvalNumToNativeChar, 128, u"\u20AC"}, // the native character set's euro sign
        {XoStringsEvalNumToNativeChar, 255, u"\u00FF"},
        {XoStringsEvalNumToNativeChar, 300, u"?"},
        {XoStringsEvalNumToCodepoint, 0x41, u"A"},
        {XoStringsEvalNumToCodepoint, 0xFFFF, u"\uFFFF"},
        {XoStringsEvalNumToCodepoint, 65536, u"\U00010000"},
        {XoStringsEvalNumToCodepoint, 0x10FFFF, u"\U0010FFFF"},
        {XoStringsEvalNumToCodepoint, 1114112, u"\uFFFD"},
        {XoStringsEvalNumToCodepoint, 0xFFFFFFFF, u"\uFFFD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        XoAutoRef<XoString> string;
        c.operation(context, c.code, string.out());
        ASSERT_NE(string.get(), nullptr);
        EXPECT_EQ(Units(string.get()), c.expected);
    }
    // The context is not reset between rows, so this covers them all: a code out of range is
    // replaced, not reported as an error.
    EXPECT_FALSE(context.hasError());
}

TEST_F(StringConversionsTest, NumToCharAndNumToByteKeepTheLowBits) {
    XoAutoRef<XoValueHeader> value;
    // 0x141 keeps its low eight bits, 0x41, which is "A".
    XoStringsEvalNumToChar(context, 0x141, value.out());
    ASSERT_EQ(XoValueGetTypeCode(value.get()), kXoValueTypeCodeString);
    EXPECT_EQ(Units(static_cast<XoStringRef>(value.get())), u"A");

    context.useUnicode = 1;
    // With useUnicode set the result is data rather than a string: the low sixteen bits of 0x12345
    // are 0x2345, stored low byte first.
    XoStringsEvalNumToChar(context, 0x12345, value.out());
    ASSERT_EQ(XoValueGetTypeCode(value.get()), kXoValueTypeCodeData);
    EXPECT_EQ(BytesOf(static_cast<XoDataRef>(value.get())), (std::vector<uint8_t>{0x45, 0x23}));

    XoAutoRef<XoData> byte;
    // Negative numbers are cut the same way: -1 has all bits set, so its low byte is 0xFF.
    XoStringsEvalNumToByte(context, -1, byte.out());
    EXPECT_EQ(BytesOf(byte.get()), std::vector<uint8_t>{0xFF});
    XoStringsEvalNumToByte(context, 0x1FF41, byte.out());
    EXPECT_EQ(BytesOf(byte.get()), std::vector<uint8_t>{0x41});
}

TEST_F(StringConversionsTest, CharToNumReadsBytesOrUnits) {
    struct Case {
        bool use_unicode;
        std::vector<uint8_t> bytes;
        // Empty input gives an empty string, not the number 0, so `expected` is unused in those
        // rows.
        bool empty_result;
        // Without useUnicode the first byte counts and the rest are ignored. With it the first two
        // bytes are read low byte first, 0x34 0x12 giving 0x1234, and a lone byte gives
        // 4294967295.
        uint32_t expected;
    } cases[] = {
        {false, {}, true, 0},
        {false, {0xE9, 0x41}, false, 0xE9},
        {true, {}, true, 0},
        {true, {0x41}, false, 4294967295u},
        {true, {0x34, 0x12}, false, 0x1234},
        {true, {0xFF, 0xFF, 0x00}, false, 0xFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "unicode " << c.use_unicode << ", " << c.bytes.size() << " bytes");
        context.useUnicode = c.use_unicode;
        XoAutoRef<XoData> data = MakeData(c.bytes);
        XoAutoRef<XoValueHeader> value;
        XoStringsEvalCharToNum(context, data.get(), value.out());
        ASSERT_FALSE(context.hasError());
        if (c.empty_result) {
            // The static_cast below checks nothing, so the type code has to be confirmed first.
            ASSERT_EQ(XoValueGetTypeCode(value.get()), kXoValueTypeCodeString);
            EXPECT_TRUE(XoStringIsEmpty(static_cast<XoStringRef>(value.get())));
            continue;
        }
        ASSERT_EQ(XoValueGetTypeCode(value.get()), kXoValueTypeCodeNumber);
        EXPECT_EQ(XoNumberFetchAsUnsignedInteger(static_cast<XoNumberRef>(value.get())), c.expected);
    }
    // A string argument goes through its native bytes.
    context.useUnicode = 0;
    XoAutoRef<XoValueHeader> value;
    // The euro sign is byte 128 in the native set, and the "x" after it is ignored like any
    // further byte.
    XoStringsEvalCharToNum(context, MakeString(u"\u20ACx").get(), value.out());
    ASSERT_EQ(XoValueGetTypeCode(value.get()), kXoValueTypeCodeNumber);
    EXPECT_EQ(XoNumberFetchAsUnsignedInteger(static_cast<XoNumberRef>(value.get())), 128u);
}

TEST_F(StringConversionsTest, CharactersToNumbers) {
    // The three functions judge "one character" differently. An "e" with a combining accent is a
    // single character with native form 0xE9, yet two code points, so codepointToNum gives 0. For
    // "ab" the native and byte forms fail, while codepointToNum again gives 0 without an error. A
    // character with no native form counts as 63, the "?".
    struct Case {
        std::u16string text;
        uint32_t native;    // nativeCharToNum
        bool native_fails;  // nativeCharToNum of more than one character
        uint32_t codepoint; // codepointToNum
        int32_t byte;       // byteToNum
        bool byte_fails;    // byteToNum of more than one character: error 667
    } cases[] = {
        {u"", 0, false, 0, 0, false},
        {u"A", 65, false, 65, 65, false},
        {u"\u20AC", 128, false, 0x20AC, 128, false},
        {u"\U0001F600", 63, false, 0x1F600, 63, false}, // one character without a native form
        {u"e\u0301", 0xE9, false, 0, 0xE9, false},      // one character of two code points
        {std::u16string(1, char16_t(0xD83D)), 63, false, 0xD83D, 63, false}, // a lone surrogate is one unit
        {u"ab", 0, true, 0, 0, true},
        {{char16_t(0xDE00), char16_t(0xD83D)}, 0, true, 0, 0, true}, // two units that are no pair
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.text).get()));
        XoAutoRef<XoString> text = MakeString(c.text);

        // Both the error list and the status outlive a row, and each is cleared separately: the
        // list once per row, the status before each of the three calls.
        ASSERT_TRUE(Xoexecerrors.clear());
        context.status = kXoExecStatusNormal;
        // No row expects 12345, so a call that succeeds without storing its result is noticed.
        uint32_t native = 12345;
        XoStringsEvalNativeCharToNum(context, text.get(), native);
        EXPECT_EQ(context.hasError(), c.native_fails);
        // After a failure the value is not checked, as only the status matters then.
        if (!c.native_fails) {
            EXPECT_EQ(native, c.native);
        }
        EXPECT_EQ(ExecErrors(), "") << "nativeCharToNum fails without an error line";

        // A failed nativeCharToNum leaves the error status set; without this reset the next check
        // would blame codepointToNum for it.
        context.status = kXoExecStatusNormal;
        uint32_t codepoint = 12345;
        XoStringsEvalCodepointToNum(context, text.get(), codepoint);
        EXPECT_FALSE(context.hasError());
        EXPECT_EQ(codepoint, c.codepoint);

        context.status = kXoExecStatusNormal;
        int32_t byte = 12345;
        XoStringsEvalByteToNum(context, text.get(), byte);
        EXPECT_EQ(context.hasError(), c.byte_fails);
        if (c.byte_fails) {
            // The list was still empty after nativeCharToNum, so an exact match shows that this
            // failure adds one line and nothing else.
            EXPECT_EQ(ExecErrors(), "667,0,0");
        } else {
            EXPECT_EQ(byte, c.byte);
        }
    }
}

} // namespace
