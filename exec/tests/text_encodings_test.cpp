// Encoding names, textEncode and textDecode, uniEncode and uniDecode, normalizeText,
// codepointProperty and the ISO 8859-1 / Mac OS Roman byte translations.
#include "exec/library_filters.h"
#include "exec/library_strings.h"
#include "exec/text_encodings.h"
#include "foundation/tests/io_test_support.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <unicode/ucnv.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Googletest builds a fresh fixture, and so a fresh context, for each test, but the rows of a
// table-driven test share it. Tests that go on after an expected error therefore use a separate
// context, because the first one still reports its error.
class TextEncodingsTest : public ScriptErrorsFixture {
  protected:
    // Copies the string unit by unit, so a character outside the BMP comes back as its two
    // surrogates and can be compared with a u"" literal of the same units.
    static std::u16string Units(XoStringRef string) {
        std::u16string units;
        for (uint32_t i = 0; i < XoStringGetLength(string); i++)
            units += XoStringGetCharAtIndex(string, i);
        return units;
    }
    XoExecContext context;
};

// Different spellings must reduce to one table key. "UTF-08" loses the hyphen and the leading zero
// and becomes "utf8", which is 4. "windows-1252" reduces to "windows1252", which has no row,
// although "cp1252" does. The row of five "utf8" in a row checks the length limit on the key.
TEST_F(TextEncodingsTest, NamesReduceToTheirKey) {
    constexpr int kUnknown = -1;
    struct Case {
        std::u16string name;
        int encoding;
    } cases[] = {
        {u"UTF-8", 4},
        {u"utf_8", 4},
        {u"Utf 8", 4},
        {u"UTF-08", 4},
        {u"UTF 16 BE", 6},
        {u"utf-16le", 5},
        {u"UTF16", 9},
        {u"UTF-32", 10},
        {u"UTF32-BE", 8},
        {u"utf32le", 7},
        {u"ISO-8859-1", 3},
        {u"Mac Roman", 2},
        {u"CP1252", 1},
        {u"Native", 1},
        {u"ASCII", 0},
        {u"utf8\u00E9", 4},
        {u"windows-1252", kUnknown},
        {u"latin1", kUnknown},
        {u"", kUnknown},
        // A character above U+0080 breaks a run of digits, so the "0" after it is dropped.
        {u"utf1\u00E90", kUnknown},
        {u"utf1\u00E96", 9},
        {u"utf8utf8utf8utf8utf8", kUnknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.name).get()));
        // No row of the name table holds 99, so a lookup that reported success without writing its
        // result would fail the comparison below.
        uint32_t encoding = 99;
        bool found = XoEncodingLookupName(MakeString(c.name).get(), encoding);
        EXPECT_EQ(found, c.encoding != kUnknown);
        if (found) {
            EXPECT_EQ(int(encoding), c.encoding);
        }
    }
}

// Each row goes through textEncode and then textDecode. The way back gives the original text only
// because the chosen characters exist in the set they are encoded to. U+1F600 is the pair D83D
// DE00, so UTF-16LE must give 3D D8 00 DE.
TEST_F(TextEncodingsTest, EncodeAndDecodeEachEncoding) {
    struct Case {
        const char* encoding;
        std::u16string text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"UTF-8", u"A\u00E9", {0x41, 0xC3, 0xA9}},
        {"UTF 16 BE", u"A\u00E9", {0x00, 0x41, 0x00, 0xE9}},
        {"UTF-16LE", u"\U0001F600", {0x3D, 0xD8, 0x00, 0xDE}},
        {"UTF-32BE", u"\u00E9", {0x00, 0x00, 0x00, 0xE9}},
        {"Mac Roman", u"\u00E9\u2122", {0x8E, 0xAA}},
        {"ISO-8859-1", u"\u00E9\u00FF", {0xE9, 0xFF}},
        {"native", u"\u20AC", {0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        XoAutoRef<XoString> name = MakeNativeString(c.encoding);
        XoAutoRef<XoData> data;
        XoStringsEvalTextEncode(context, name.get(), MakeString(c.text).get(), data.out());
        // ASSERT ends the test here, as the next rows use the same context and would otherwise run
        // with an error already set.
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(data.get()), c.bytes);
        XoAutoRef<XoString> text;
        XoStringsEvalTextDecode(context, name.get(), MakeData(c.bytes).get(), text.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Units(text.get()), c.text);
    }
}

// U+4E2D is in neither set. It is one UTF-16 unit, so it gives exactly one "?" and the letters
// around it keep their places.
TEST_F(TextEncodingsTest, EightBitSetsReplaceWhatTheyCannotHold) {
    for (const char* encoding : {"macroman", "iso88591"}) {
        XoAutoRef<XoData> data;
        XoStringsEvalTextEncode(context, MakeNativeString(encoding).get(), MakeString(u"a\u4E2Db").get(),
                                data.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(data.get()), (std::vector<uint8_t>{'a', '?', 'b'})) << encoding;
    }
}

TEST_F(TextEncodingsTest, UnknownEncodingNames) {
    XoAutoRef<XoString> latin1 = MakeNativeString("latin1");
    XoAutoRef<XoData> data;
    XoStringsEvalTextEncode(context, latin1.get(), MakeNativeString("x").get(), data.out());
    EXPECT_TRUE(context.hasError());
    // The output is written only on success, so a failed call leaves the reference null.
    EXPECT_EQ(data.get(), nullptr);
    XoAutoRef<XoString> text;
    // The first context already holds the encode error, so the decode call gets its own.
    XoExecContext other;
    XoStringsEvalTextDecode(other, latin1.get(), MakeData({1}).get(), text.out());
    EXPECT_EQ(text.get(), nullptr);
    // Both codes are read from the one shared error list, although the two calls ran in different
    // contexts.
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "836,833");
}

// The hand-made Mac OS Roman table agrees with ICU's converter of the same set, except at the
// two positions where Apple revised the set (currency sign to euro) or uses a private character.
TEST_F(TextEncodingsTest, MacRomanAgreesWithIcu) {
    // ICU functions return at once when the status they are given is already a failure, so it
    // starts at U_ZERO_ERROR and is set back before each conversion.
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open("macintosh", &status);
    ASSERT_TRUE(U_SUCCESS(status));
    for (int byte = 0; byte < 256; byte++) {
        char in = char(byte);
        UChar icu[4] = {};
        status = U_ZERO_ERROR;
        int32_t count = ucnv_toUChars(converter, icu, 4, &in, 1, &status);
        ASSERT_TRUE(U_SUCCESS(status));
        XoAutoRef<XoString> text;
        // Decoding has to succeed for all 256 bytes. The two exceptions below are left out of the
        // comparison only, not out of this check.
        ASSERT_TRUE(XoEncodingDecodeBytes(reinterpret_cast<const uint8_t*>(&in), 1, kXoTextEncodingMacRoman,
                                          text.out()));
        if (byte == 0xDB || byte == 0xF0) continue;
        ASSERT_EQ(count, 1);
        EXPECT_EQ(XoStringGetCharAtIndex(text.get(), 0), icu[0]) << "byte " << byte;
    }
    ucnv_close(converter);
}

// The rows hold raw byte values. ISO 233 and Mac 142 are the same letter, while ISO 14 and Mac 173
// are tied only by the assigned pairs. The second row is the first with input and output swapped,
// and the empty row must give empty data without an error.
TEST_F(TextEncodingsTest, IsoAndMacTranslations) {
    struct Case {
        void (*operation)(XoExecContext&, XoDataRef, XoDataRef&);
        std::vector<uint8_t> in;
        std::vector<uint8_t> out;
    } cases[] = {
        // é, ASCII, a character both sets share (NBSP), an assigned control and C1 position.
        {XoFiltersEvalIsoToMac, {233, 'A', 160, 14, 128, 164, 254}, {142, 'A', 202, 173, 240, 219, 21}},
        {XoFiltersEvalMacToIso, {142, 'A', 202, 173, 240, 219, 21}, {233, 'A', 160, 14, 128, 164, 254}},
        // Not inverses: ISO 1 stays 1, but Mac 1 is ISO 138.
        {XoFiltersEvalIsoToMac, {1, 138}, {1, 1}},
        {XoFiltersEvalMacToIso, {1}, {138}},
        {XoFiltersEvalIsoToMac, {}, {}},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoData> result;
        c.operation(context, MakeData(c.in).get(), result.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(result.get()), c.out);
    }
}

// The forms without a language go between a string and UTF-16 bytes, low byte first in the
// expected values. The forms with a language go between two pieces of data.
TEST_F(TextEncodingsTest, UnicodeWithAndWithoutLanguage) {
    XoAutoRef<XoData> units;
    XoFiltersEvalUniEncode(context, MakeString(u"A\u00E9").get(), units.out());
    ASSERT_FALSE(context.hasError());
    EXPECT_EQ(BytesOf(units.get()), (std::vector<uint8_t>{0x41, 0, 0xE9, 0}));
    XoAutoRef<XoString> text;
    XoFiltersEvalUniDecode(context, units.get(), text.out());
    EXPECT_EQ(Units(text.get()), u"A\u00E9");

    // Each row is widened from bytes to utf16 and then narrowed back to the same bytes. For
    // "Russian", 0xC0 is U+0410 and gives 10 04. For "klingon", 0x80 is U+20AC and gives AC 20.
    struct Case {
        const char* language;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> utf16;
    } cases[] = {
        {"Russian", {0xC0, 'a'}, {0x10, 0x04, 'a', 0}},
        {"utf8", {0xC3, 0xA9}, {0xE9, 0}},
        {"unicode", {0x41, 0}, {0x41, 0}},
        {"klingon", {0x80}, {0xAC, 0x20}}, // an unknown language reads as ANSI
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        XoAutoRef<XoName> language;
        ASSERT_TRUE(XoNameCreateWithNativeChars(c.language, uint32_t(strlen(c.language)), language.out()));
        XoAutoRef<XoData> wide;
        XoFiltersEvalUniEncodeToEncoding(context, MakeData(c.bytes).get(), language.get(), wide.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(wide.get()), c.utf16);
        XoAutoRef<XoData> narrow;
        XoFiltersEvalUniDecodeFromEncoding(context, wide.get(), language.get(), narrow.out());
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(BytesOf(narrow.get()), c.bytes);
    }
}

// The form names are in mixed case because the lookup ignores case. U+FB01 is a ligature that only
// the compatibility forms split into "fi", so that row tells NFKC from NFC.
TEST_F(TextEncodingsTest, NormalForms) {
    struct Case {
        const char* form;
        std::u16string text;
        std::u16string expected;
    } cases[] = {
        {"nfd", u"\u00E9", u"e\u0301"},
        {"NFC", u"e\u0301", u"\u00E9"},
        {"Nfkc", u"\uFB01", u"fi"},
        {"NFKD", u"\u00C5", u"A\u030A"},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> result;
        XoStringsEvalNormalizeText(context, MakeString(c.text).get(), MakeNativeString(c.form).get(),
                                   result.out());
        ASSERT_FALSE(context.hasError()) << c.form;
        EXPECT_EQ(Units(result.get()), c.expected) << c.form;
    }
    XoAutoRef<XoString> result;
    // "NFX" matches no form, so the result stays null and a single error is recorded.
    XoStringsEvalNormalizeText(context, MakeNativeString("x").get(), MakeNativeString("NFX").get(),
                               result.out());
    EXPECT_EQ(result.get(), nullptr);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "838");
}

// The rows reach the different kinds of value: true or false, a number, a named enumeration value,
// a mapped character and plain text. The spelling varies too, since "_" and a space are equal in a
// name and case does not count.
TEST_F(TextEncodingsTest, CodepointProperties) {
    struct Case {
        std::u16string character;
        const char* property;
        std::string expected; // the value as text
    } cases[] = {
        {u"A", "general_category", "Uppercase_Letter"},
        {u"A", "Alphabetic", "true"},
        {u"1", "alphabetic", "false"},
        {u"5", "Numeric Value", "5"},
        {u"\u00BD", "Numeric_Value", "0.5"},
        {u"a", "Simple Uppercase Mapping", "A"},
        {u"(", "Bidi Mirroring Glyph", ")"},
        {u"A", "Name", "LATIN CAPITAL LETTER A"},
        {u"\U0001F600", "name", "GRINNING FACE"},
        {u"A", "Age", "1.1"},
        {u"\u00DF", "Uppercase Mapping", "SS"},
        {u"\u01C6", "Titlecase Mapping", "\u01C5"},
        {u"A", "ISO Comment", ""},
        {u"A", "Canonical Combining Class", "Not_Reordered"},
        {u"A", "Line_Break", "Alphabetic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        XoAutoRef<XoValueHeader> value;
        XoStringsEvalCodepointProperty(context, MakeString(c.character).get(),
                                       MakeNativeString(c.property).get(), value.out());
        ASSERT_FALSE(context.hasError());
        XoAutoRef<XoString> text;
        // Converting to text lets one column of expected strings cover booleans, numbers and
        // strings, so one half is compared as "0.5".
        ASSERT_TRUE(context.convertToString(value.get(), text.out()));
        EXPECT_EQ(Utf8(text.get()), c.expected);
    }
}

// The character is checked before the property name. Two letters, no character at all, and two
// high surrogates that form no pair give 840, while a good character with an unknown or empty
// property gives 841.
TEST_F(TextEncodingsTest, CodepointPropertyErrors) {
    struct Case {
        std::u16string character;
        const char* property;
        const char* codes;
    } cases[] = {
        {u"AB", "Name", "840"},
        {u"", "Name", "840"},
        {std::u16string{char16_t(0xD800), char16_t(0xD800)}, "Name", "840"},
        {u"A", "Colour", "841"},
        {u"A", "", "841"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        // A new context for each row keeps the error of the row before from satisfying the
        // hasError check.
        XoExecContext local;
        XoAutoRef<XoValueHeader> value;
        XoStringsEvalCodepointProperty(local, MakeString(c.character).get(),
                                       MakeNativeString(c.property).get(), value.out());
        EXPECT_TRUE(local.hasError());
        EXPECT_EQ(value.get(), nullptr);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), c.codes);
        // The error list outlives the local context. Without clearing it, the next row would see
        // the codes of earlier rows as well as its own.
        ASSERT_TRUE(Xoexecerrors.clear());
    }
}

} // namespace
