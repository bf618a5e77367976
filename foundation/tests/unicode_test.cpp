// Unicode services: properties by the foundation's numbers, per-unit property arrays,
// normalisation and case mapping of buffers, normalised string copies and the fixed tables.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/locale.h"
#include "foundation/text/unicode.h"
#include "foundation/values/memory.h"
#include "foundation/values/units.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unicode/normalizer2.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>
#include <unicode/ucnv.h>
#include <unicode/ucol.h>
#include <vector>

namespace {

// Takes over a buffer the services handed out.
std::u16string Adopt(XoUnichar* units, uint32_t count) {
    // The text is built from the count, so zeros inside it survive, and it is copied before the
    // buffer is freed. The check on the terminator reads one unit past the text, so a service has
    // to hand out room for count + 1 units.
    std::u16string text(units, count);
    EXPECT_EQ(units[count], 0) << "the buffer is terminated";
    XoMemoryDeallocate(units);
    return text;
}

// For services that return a buffer without a count. The length is found by scanning to the first
// zero, and a null result becomes the marker text "<null>", so a table of cases can expect null in
// the same column as ordinary text. The buffer is freed by Adopt.
std::u16string AdoptTerminated(XoUnichar* units) {
    if (units == nullptr) return u"<null>";
    return Adopt(units, uint32_t(std::char_traits<XoUnichar>::length(units)));
}

using BufferFunction = bool (*)(const XoUnichar*, uint32_t, XoUnichar*&, uint32_t&);

// Runs one buffer service and folds its outcome into a single string that a table can compare. On
// failure the marker "<failed>" comes back and the out-parameters are left alone, since nothing
// was handed over. An error raised by the service stays pending for the caller to look at.
std::u16string Apply(BufferFunction function, std::u16string_view text) {
    XoUnichar* units = nullptr;
    uint32_t count = 0;
    if (!function(text.data(), uint32_t(text.size()), units, count)) return u"<failed>";
    return Adopt(units, count);
}

// ICU's services find their data in the data library's package (linked from the archives, ICU's
// code would otherwise find only the executable's empty one): a table converter, a locale's
// collation tailoring and the word break rules all come from it.
TEST(Unicode, DataPackageIsReachable) {
    EXPECT_TRUE(XoUnicodeDataAttached());
    UErrorCode status = U_ZERO_ERROR;
    // A failed open yields a null converter, which ucnv_close accepts, so this check can be an
    // EXPECT and let the test go on.
    UConverter* converter = ucnv_open("Shift_JIS", &status);
    EXPECT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    ucnv_close(converter);

    // ICU calls return at once when the status passed in already holds a failure, so it is set
    // back before each service. Otherwise one missing table would make the later ones look missing
    // too.
    status = U_ZERO_ERROR;
    UCollator* swedish = ucol_open("sv", &status);
    // The collator is used right after this, so a failure has to end the test here.
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // Swedish sorts "\u00f6" after "z"; the root order puts it beside "o".
    EXPECT_EQ(ucol_strcoll(swedish, u"\u00f6", -1, u"z", -1), UCOL_GREATER);
    ucol_close(swedish);

    status = U_ZERO_ERROR;
    // The break iterator refers to this array and does not copy it, so the array must outlive the
    // iterator.
    const char16_t text[] = u"two words";
    UBreakIterator* words = ubrk_open(UBRK_WORD, "en", text, -1, &status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    // In "two words" the first boundary after offset 0 is the end of "two", at offset 3.
    EXPECT_EQ(ubrk_following(words, 0), 3);
    ubrk_close(words);
}

TEST(Unicode, PropertiesByFoundationNumber) {
    // U+05D0 is alef. The bidi class comes back with ICU's numbering, in which left-to-right is 0
    // and right-to-left is 1.
    EXPECT_EQ(XoUnicodeGetIntegerProperty(0x05D0, kXoUnicodePropertyBidiClass), 1);
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyBidiClass), 0);
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyGeneralCategory), U_UPPERCASE_LETTER);
    // The mask is one bit shifted by the category: an uppercase letter is category 1, so its mask
    // is 1 << 1 = 2.
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyGeneralCategoryMask), int32_t(U_GC_LU_MASK));
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyAlphabetic), 1);
    EXPECT_EQ(XoUnicodeGetIntegerProperty(0x0E01, kXoUnicodePropertyLineBreak), U_LB_COMPLEX_CONTEXT);
    // The integer getter does not convert a numeric property: it answers 0, although the numeric
    // getter has -123456789 for the same character. An unknown property number such as 500 gives 0
    // as well.
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', kXoUnicodePropertyNumericValue), 0);
    EXPECT_EQ(XoUnicodeGetIntegerProperty('A', 500), 0);

    EXPECT_DOUBLE_EQ(XoUnicodeGetNumericProperty(0x00BD, kXoUnicodePropertyNumericValue), 0.5);
    // A character without a numeric value gives ICU's marker -123456789, while a property that is
    // not numeric at all gives not-a-number. Callers can tell the two cases apart.
    EXPECT_DOUBLE_EQ(XoUnicodeGetNumericProperty('A', kXoUnicodePropertyNumericValue), -123456789.0);
    // Not-a-number is unequal to itself, so it needs isnan and not an equality check.
    EXPECT_TRUE(std::isnan(XoUnicodeGetNumericProperty('A', kXoUnicodePropertyGeneralCategoryMask)));

    // These are the one-to-one mappings. U+0130 becomes a plain 'i' here, while its full
    // lower-case mapping in the string properties is 'i' followed by U+0307.
    EXPECT_EQ(XoUnicodeGetCodepointProperty(0x0130, kXoUnicodePropertySimpleLowercase), 'i');
    EXPECT_EQ(XoUnicodeGetCodepointProperty(0x01C6, kXoUnicodePropertySimpleTitlecase), 0x01C5);
    EXPECT_EQ(XoUnicodeGetCodepointProperty('[', kXoUnicodePropertyBidiPairedBracket), ']');
    // A property whose value is not a code point gives -1, which cannot be mistaken for a
    // character.
    EXPECT_EQ(XoUnicodeGetCodepointProperty('A', kXoUnicodePropertyAge), -1);

    // The names are compared by content and not freed, unlike the buffers that the string
    // properties hand out.
    EXPECT_STREQ(XoUnicodeGetPropertyValueName(kXoUnicodePropertyBidiClass, 1), "Right_To_Left");
    EXPECT_STREQ(XoUnicodeGetPropertyValueName(kXoUnicodePropertyGeneralCategory, U_UPPERCASE_LETTER),
                 "Uppercase_Letter");
    EXPECT_STREQ(XoUnicodeGetPropertyValueName(kXoUnicodePropertyAlphabetic, 1), "Yes");
    // Null covers both a value the property does not have (99) and a property number without named
    // values (95).
    EXPECT_EQ(XoUnicodeGetPropertyValueName(kXoUnicodePropertyBidiClass, 99), nullptr);
    EXPECT_EQ(XoUnicodeGetPropertyValueName(95, 0), nullptr);
}

// Each string property comes back as a separate terminated buffer that the caller must free, or as
// null where the property has no string to give.
TEST(Unicode, StringPropertiesBelongToTheCaller) {
    struct Case {
        XoCodepoint codepoint;
        XoUnicodeProperty property;
        std::u16string expected;
    };
    // The mappings may change the length: U+00DF is one unit and its upper case "SS" is two.
    // U+10428 lies above the 16-bit range, so its result is a surrogate pair. The last four rows
    // are properties for which this getter answers null.
    const Case cases[] = {
        {0x00DF, kXoUnicodePropertyUppercaseMapping, u"SS"},
        {0x00DF, kXoUnicodePropertyCaseFolding, u"ss"},
        {0x0130, kXoUnicodePropertyLowercaseMapping, u"i\u0307"},
        {0x10428, kXoUnicodePropertyUppercaseMapping, u"\U00010400"},
        {'A', kXoUnicodePropertyName, u"LATIN CAPITAL LETTER A"},
        {0x1F600, kXoUnicodePropertyName, u"GRINNING FACE"},
        {'A', kXoUnicodePropertyAge, u"<null>"},
        {'A', kXoUnicodePropertyIsoComment, u"<null>"},
        {'A', kXoUnicodePropertyTitlecaseMapping, u"<null>"},
        {'A', kXoUnicodePropertySimpleUppercase, u"<null>"},
    };
    // Every result is held at once: none may be disturbed by a later call.
    std::vector<XoUnichar*> held;
    for (const Case& c : cases)
        held.push_back(XoUnicodeGetStringProperty(c.codepoint, c.property));
    // Nulls were stored too, so index i still matches its case. Each buffer is freed as it is
    // compared.
    for (size_t i = 0; i < held.size(); ++i)
        EXPECT_EQ(AdoptTerminated(held[i]), cases[i].expected) << i;
    // Four of the answers were null, yet no error is pending: here null is an answer and not a
    // failure.
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(Unicode, PropertyArraysHaveOneValuePerUnit) {
    // A, a surrogate pair (U+1F600), alef.
    const std::u16string text = u"A\U0001F600\u05D0";
    // The count is in UTF-16 units, not characters: one for A, two for the pair and one for alef.
    const uint32_t count = uint32_t(text.size());
    ASSERT_EQ(count, 4u);

    // The service writes count elements of the type named by the value type argument into an
    // untyped array, so the array's element type and length must agree with both arguments.
    uint8_t classes[4];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(text.data(), count, kXoUnicodePropertyBidiClass,
                                            kXoUnicodeValueTypeUInt8, classes));
    // Both units of the surrogate pair carry the value of U+1F600, other neutral, so an index into
    // the text is also an index into the results.
    EXPECT_EQ(std::vector<int>(classes, classes + 4),
              (std::vector<int>{U_LEFT_TO_RIGHT, U_OTHER_NEUTRAL, U_OTHER_NEUTRAL, U_RIGHT_TO_LEFT}));
    bool alphabetic[4];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(text.data(), count, kXoUnicodePropertyAlphabetic,
                                            kXoUnicodeValueTypeBoolean, alphabetic));
    EXPECT_EQ(std::vector<bool>(alphabetic, alphabetic + 4), (std::vector<bool>{true, false, false, true}));
    uint16_t categories[4];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(text.data(), count, kXoUnicodePropertyGeneralCategory,
                                            kXoUnicodeValueTypeUInt16, categories));
    EXPECT_EQ(std::vector<int>(categories, categories + 4),
              (std::vector<int>{U_UPPERCASE_LETTER, U_OTHER_SYMBOL, U_OTHER_SYMBOL, U_OTHER_LETTER}));
    // Masks need the wide type: other symbol is category 27, so its mask is 1 << 27, far outside 8
    // or 16 bits.
    int32_t masks[4];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(text.data(), count, kXoUnicodePropertyGeneralCategoryMask,
                                            kXoUnicodeValueTypeInt32, masks));
    EXPECT_EQ(masks[0], int32_t(U_GC_LU_MASK));
    EXPECT_EQ(masks[2], int32_t(U_GC_SO_MASK));

    // One half, the digit five and a letter: a fraction, a whole number and a character with no
    // numeric value, which gets the same -123456789 marker as in the single lookup.
    const std::u16string numbers = u"\u00BD5a";
    double values[3];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(numbers.data(), 3, kXoUnicodePropertyNumericValue,
                                            kXoUnicodeValueTypeDouble, values));
    EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{0.5, 5, -123456789}));
    // A general category is not turned into a floating-point number. The call still succeeds and
    // fills in not-a-number, so success alone does not mean the values are usable.
    float floats[3];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(numbers.data(), 3, kXoUnicodePropertyGeneralCategory,
                                            kXoUnicodeValueTypeFloat, floats));
    EXPECT_TRUE(std::isnan(floats[0]) && std::isnan(floats[2]));
    int32_t upper[3];
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(numbers.data(), 3, kXoUnicodePropertySimpleUppercase,
                                            kXoUnicodeValueTypeCodepoint, upper));
    EXPECT_EQ(upper[2], 'A');

    // Strings: every element is its own buffer, the two units of a pair included.
    const std::u16string cased = u"\u00DF\U00010428";
    XoUnichar* strings[3] = {};
    ASSERT_TRUE(XoUnicodeGetPropertyOfChars(cased.data(), 3, kXoUnicodePropertyUppercaseMapping,
                                            kXoUnicodeValueTypeString, strings));
    // The two units of U+10428 have equal text, but the pointers must differ: each element is
    // adopted and freed below, and a shared buffer would be freed twice.
    EXPECT_NE(strings[1], strings[2]);
    EXPECT_EQ(AdoptTerminated(strings[0]), u"SS");
    EXPECT_EQ(AdoptTerminated(strings[1]), u"\U00010400");
    EXPECT_EQ(AdoptTerminated(strings[2]), u"\U00010400");
}

// Values are converted one at a time in text order, so a failure leaves the elements before it
// written and the rest as they were.
TEST(Unicode, PropertyArraysStopAtAValueThatDoesNotFit) {
    // The mask of a decimal digit (1 << 9) does not fit a byte.
    const std::u16string text = u"a\u0660b";
    // The filler 0xEE differs from any value expected here, so an untouched element can be told
    // from one that was written or cleared.
    uint8_t values[3] = {0xEE, 0xEE, 0xEE};
    EXPECT_FALSE(XoUnicodeGetPropertyOfChars(text.data(), 3, kXoUnicodePropertyGeneralCategoryMask,
                                             kXoUnicodeValueTypeUInt8, values));
    EXPECT_TRUE(XoErrorIsPending());
    // The error has to be cleared, or the second call's pending check would pass on the first
    // call's error.
    XoErrorReset();
    // 'a' is a lowercase letter, category 2, so its mask 1 << 2 = 4 fits and was stored before the
    // digit's mask of 512 stopped the run.
    EXPECT_EQ(values[0], U_GC_LL_MASK);
    EXPECT_EQ(values[1], 0xEE);
    EXPECT_EQ(values[2], 0xEE);

    // The same property fits a byte, so it is the value type 8 that makes this call fail. It also
    // raises an error.
    EXPECT_FALSE(XoUnicodeGetPropertyOfChars(text.data(), 3, kXoUnicodePropertyGeneralCategory,
                                             XoUnicodePropertyValueType(8), values));
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
}

TEST(Unicode, SingleCharacterTests) {
    struct Case {
        const char* name;
        bool (*test)(XoCodepoint);
        XoCodepoint yes, no;
    };
    // Many of the "no" characters are near misses. U+200B is a zero-width space but not white
    // space, U+00B2 is a superscript two but not a decimal digit, U+00AD is a format character and
    // not a control, '+' is a symbol and not punctuation, and '_' may continue an identifier but
    // not begin one.
    const Case cases[] = {
        {"alphabetic", XoUnicodeIsAlphabetic, 0x05D0, '1'},
        {"lowercase", XoUnicodeIsLowercase, 0x00DF, 'A'},
        {"uppercase", XoUnicodeIsUppercase, 0x0130, 'a'},
        {"white space", XoUnicodeIsWhitespace, 0x3000, 0x200B},
        {"hex digit", XoUnicodeIsHexDigit, 'f', 'g'},
        {"alnum", XoUnicodeIsAlnum, 0x0663, '_'},
        {"blank", XoUnicodeIsBlank, '\t', '\n'},
        {"graph", XoUnicodeIsGraph, 'x', ' '},
        {"print", XoUnicodeIsPrint, ' ', '\n'},
        {"identifier initial", XoUnicodeIsIdentifierInitial, 0x4E2D, '_'},
        {"identifier part", XoUnicodeIsIdentifierPart, '_', '-'},
        {"digit", XoUnicodeIsDigit, 0x0663, 0x00B2},
        {"control", XoUnicodeIsControl, 0x0007, 0x00AD},
        {"titlecase", XoUnicodeIsTitlecase, 0x01C5, 'A'},
        {"punctuation", XoUnicodeIsPunctuation, 0x201C, '+'},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.test(c.yes)) << c.name;
        EXPECT_FALSE(c.test(c.no)) << c.name;
    }
}

TEST(Unicode, NormalizesBuffersInEachForm) {
    struct Case {
        BufferFunction form;
        std::u16string source, expected;
    };
    // U+212B, the angstrom sign, composes to the same U+00C5 as A with a ring. Only the
    // compatibility forms take apart the ligature U+FB01 and the fraction U+00BD. Empty text
    // succeeds too and still yields a terminated buffer, which Adopt reads and frees.
    const Case cases[] = {
        {XoUnicodeNormalizeNFC, u"A\u030A\u212B", u"\u00C5\u00C5"},
        {XoUnicodeNormalizeNFD, u"\u00C5", u"A\u030A"},
        {XoUnicodeNormalizeNFKC, u"\uFB01\u00BD", u"fi1\u20442"},
        {XoUnicodeNormalizeNFKD, u"\u00C5\uFB01", u"A\u030Afi"},
        {XoUnicodeNormalizeNFC, u"", u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Apply(c.form, c.source), c.expected);

    struct Check {
        bool (*test)(const XoUnichar*, uint32_t);
        std::u16string text;
        bool normalized;
    };
    // Each form gets one text that is already normalized and one that is not, so a check that
    // always gave the same answer would fail.
    const Check checks[] = {
        {XoUnicodeIsNormalizedNFC, u"\u00C5", true},   {XoUnicodeIsNormalizedNFC, u"A\u030A", false},
        {XoUnicodeIsNormalizedNFD, u"A\u030A", true},  {XoUnicodeIsNormalizedNFD, u"\u00C5", false},
        {XoUnicodeIsNormalizedNFKC, u"fi", true},      {XoUnicodeIsNormalizedNFKC, u"\uFB01", false},
        {XoUnicodeIsNormalizedNFKD, u"A\u030A", true}, {XoUnicodeIsNormalizedNFKD, u"\u00BD", false},
    };
    for (const Check& c : checks)
        EXPECT_EQ(c.test(c.text.data(), uint32_t(c.text.size())), c.normalized);
}

TEST(Unicode, CaseMappingFollowsTheLocale) {
    XoLocaleRef turkish;
    ASSERT_TRUE(XoLocaleCreateWithName(XoSTR("tr_TR"), turkish));
    using CaseFunction = bool (*)(XoLocaleRef, const XoUnichar*, uint32_t, XoUnichar*&, uint32_t&);
    struct Case {
        CaseFunction function;
        XoLocaleRef locale;
        std::u16string source, expected;
    };
    // Turkish pairs 'i' with U+0130 and 'I' with the dotless U+0131. A null locale gives the same
    // 'I' as the basic one. Upper-casing may lengthen the text, here from 6 units to 7 for the
    // sharp s, and title-casing also lowers the rest of each word, so "wORLD" becomes "World".
    const Case cases[] = {
        {XoUnicodeUppercase, turkish, u"i", u"\u0130"},
        {XoUnicodeUppercase, kXoBasicLocale, u"i", u"I"},
        {XoUnicodeUppercase, nullptr, u"i", u"I"},
        {XoUnicodeLowercase, turkish, u"I", u"\u0131"},
        {XoUnicodeLowercase, kXoBasicLocale, u"I\u00C5", u"i\u00E5"},
        {XoUnicodeUppercase, kXoBasicLocale, u"stra\u00DFe", u"STRASSE"},
        {XoUnicodeTitlecase, kXoBasicLocale, u"hello wORLD", u"Hello World"},
    };
    for (const Case& c : cases) {
        // Neither variable is initialised: a service that succeeds must set both, and they are
        // read only after the assertion has passed.
        XoUnichar* units;
        uint32_t count;
        ASSERT_TRUE(c.function(c.locale, c.source.data(), uint32_t(c.source.size()), units, count));
        EXPECT_EQ(Adopt(units, count), c.expected);
    }
    // The cases hold the plain reference, so the locale can be released only after the loop has
    // used it.
    XoLocaleRelease(turkish);

    // Folding is the simple lower-case mapping, code point by code point, across planes.
    EXPECT_EQ(Apply(XoUnicodeFold, u"A\u00C4\u00DF\u0130\U00010400"), u"a\u00E4\u00DFi\U00010428");
    // A surrogate without its partner is copied through unchanged and does not make the call fail.
    EXPECT_EQ(Apply(XoUnicodeFold, u"\xD800x"), u"\xD800x");
}

TEST(Unicode, NormalizedCopiesOfStrings) {
    using CopyFunction = bool (*)(XoStringRef, XoStringRef&);
    struct Case {
        CopyFunction copy;
        XoStringHolder source;
        std::u16string expected;
        bool native;
    };
    // The last column tells whether the result is held as native text. U+00BD starts native, but
    // its NFKC form contains U+2044, which the native set lacks. The other way round, 'e' with
    // U+0301 composes to U+00E9, which is in the set. U+4E2D with an acute has no composed form
    // and stays as it is.
    const Case cases[] = {
        {XoStringNormalizedCopyNFKC, MakeNative("\xBD"), u"1\u20442", false},
        {XoStringNormalizedCopyNFD, MakeNative("\xE9t\xE9"), u"e\u0301te\u0301", false},
        {XoStringNormalizedCopyNFC, MakeUnicode(u"e\u0301"), u"\u00E9", true},
        {XoStringNormalizedCopyNFKD, MakeUnicode(u"\uFB01"), u"fi", true},
        {XoStringNormalizedCopyNFC, MakeUnicode(u"\u4E2D\u0301"), u"\u4E2D\u0301", false},
    };
    for (const Case& c : cases) {
        XoStringHolder copy;
        ASSERT_TRUE(c.copy(c.source.get(), copy.out()));
        EXPECT_EQ(UnitsOf(copy.get()), c.expected);
        EXPECT_EQ(XoStringIsNative(copy.get()), c.native);
    }
    // Native text is NFC already: the copy is the string itself.
    XoStringHolder native = MakeNative("abc"), copy;
    ASSERT_TRUE(XoStringNormalizedCopyNFC(native.get(), copy.out()));
    EXPECT_EQ(copy.get(), native.get());
}

// Order matters in these pairs: the question is whether a cluster may end between the first code
// point and the second.
TEST(Unicode, GraphemeBoundariesOfJamoAndPrepend) {
    struct Case {
        XoCodepoint first, second;
        bool boundary;
    };
    // Hangul syllables start at U+AC00 in runs of 28, the first of each run having no trailing
    // consonant. So U+AC00 is an LV syllable and U+AC01 an LVT one. A prepended mark such as
    // U+0600 joins what follows it, not what comes before, hence the last two rows.
    const Case cases[] = {
        {0x1100, 0x1100, false}, // L + L
        {0x1100, 0xAC00, false}, // L + LV
        {0x1100, 0x11A8, true},  // L + T
        {0xAC01, 0x11A8, false}, // LVT + T
        {0xAC01, 0x1161, true},  // LVT + V
        {0x1161, 0x1100, true},  // V + L
        {0xAC00, 0x1100, true},  // LV + L
        {0x0600, '1', false},    // after Prepend
        {'1', 0x0600, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoUnicodeIsGraphemeBreak(c.first, c.second), c.boundary)
            << std::hex << c.first << " " << c.second;
}

TEST(Unicode, Windows1252CompositionsAreExactlyThoseOfTheNativeSet) {
    // Every ASCII letter with every combining diacritic: the table holds a pair exactly when
    // the precomposed character exists in Windows-1252.
    UErrorCode status = U_ZERO_ERROR;
    // The normalizer is a shared instance owned by ICU and must not be deleted.
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    ASSERT_TRUE(U_SUCCESS(status));
    int found = 0;
    // The range also takes in the six signs between 'Z' and 'a', which must agree with ICU just as
    // the letters do.
    for (XoCodepoint base = 'A'; base <= 'z'; ++base) {
        for (XoCodepoint mark = 0x300; mark <= 0x36F; ++mark) {
            // composePair gives a negative value when the pair has no composed form. Both range
            // tests below then fail, and the table must not hold the pair.
            UChar32 composed = nfc->composePair(UChar32(base), UChar32(mark));
            uint8_t expected = 0;
            // From 0xA0 to 0xFF the byte equals the code point: 'e' with U+0301 gives U+00E9 and
            // byte 0xE9.
            bool native = composed >= 0xA0 && composed <= 0xFF;
            if (native) expected = uint8_t(composed);
            // Characters above 0xFF may still have a byte in the 0x80 to 0x9F range: 'S' with
            // U+030C is U+0160, byte 0x8A. The lookup decides and also fills in the expected byte.
            if (composed > 0xFF) native = XoUnicodeLookupWindows1252Byte(XoCodepoint(composed), expected);
            uint8_t byte = 0;
            ASSERT_EQ(XoUnicodeComposeWindows1252Byte(base, mark, byte), native) << base << " " << mark;
            if (native) {
                EXPECT_EQ(byte, expected);
                ++found;
            }
        }
    }
    // The count keeps the loop from passing with nothing found: 53 pairs compose to characters
    // from 0xA0 to 0xFF, and five more to S and Z with caron in both cases and Y with diaeresis.
    EXPECT_EQ(found, 58);
    uint8_t byte = 0;
    EXPECT_TRUE(XoUnicodeComposeWindows1252Byte('e', 0x0301, byte));
    EXPECT_EQ(byte, 0xE9);
    // The low 16 bits of 0x10065 are 0x65, the letter 'e', so a lookup that cut the base to 16
    // bits would wrongly find the pair above.
    EXPECT_FALSE(XoUnicodeComposeWindows1252Byte(0x10065, 0x0301, byte));
}

TEST(Unicode, LayoutTables) {
    struct Mark {
        XoCodepoint codepoint;
        bool combining;
    };
    // U+02FF sits just before the first combining mark U+0300 and pins the lower edge, and U+1D165
    // checks a mark above the 16-bit range.
    for (Mark m : {Mark{0x0300, true}, Mark{0x02FF, false}, Mark{0x0903, true}, Mark{0x20DD, true},
                   Mark{0x1D165, true}, Mark{'a', false}, Mark{0x05D0, false}})
        EXPECT_EQ(XoUnicodeIsCombiningMark(m.codepoint), m.combining) << std::hex << m.codepoint;

    struct Complex {
        XoCodepoint codepoint;
        bool complex;
    };
    // A block is not complex as a whole: Thai letters and signs up to U+0E3A are, but the currency
    // sign U+0E3F and the digit U+0E50 are not. The ideograph U+4E2D counts as complex, while
    // U+20000, an ideograph beyond the 16-bit range, does not.
    for (Complex c :
         {Complex{0x0E01, true}, Complex{0x0E3A, true}, Complex{0x0E3F, false}, Complex{0x0E50, false},
          Complex{0x0E81, true}, Complex{0x1000, true}, Complex{0x1780, true}, Complex{0x1100, true},
          Complex{0xAC00, true}, Complex{0x3042, true}, Complex{0x30A2, true}, Complex{0x4E2D, true},
          Complex{0xA000, true}, Complex{0xFF21, true}, Complex{'a', false}, Complex{0x05D0, false},
          Complex{0x20000, false}})
        EXPECT_EQ(XoUnicodeNeedsComplexBreaking(c.codepoint), c.complex) << std::hex << c.codepoint;

    struct Restriction {
        XoCodepoint codepoint;
        uint32_t restriction;
    };
    // Closing marks, combining marks and controls may not begin a line, opening marks may not end
    // one, and glue such as the no-break space U+00A0 forms a class of its own. The straight quote
    // can open or close, so it is free, unlike the curly quotes U+2018 and U+2019.
    const Restriction restrictions[] = {
        {')', kXoUnicodeLineBreakNotAtStart},    {']', kXoUnicodeLineBreakNotAtStart},
        {'!', kXoUnicodeLineBreakNotAtStart},    {'?', kXoUnicodeLineBreakNotAtStart},
        {'%', kXoUnicodeLineBreakNotAtStart},    {0x0301, kXoUnicodeLineBreakNotAtStart},
        {0x3001, kXoUnicodeLineBreakNotAtStart}, {0xFF0E, kXoUnicodeLineBreakNotAtStart},
        {0x2019, kXoUnicodeLineBreakNotAtStart}, {0x0007, kXoUnicodeLineBreakNotAtStart},
        {'(', kXoUnicodeLineBreakNotAtEnd},      {'{', kXoUnicodeLineBreakNotAtEnd},
        {0x2018, kXoUnicodeLineBreakNotAtEnd},   {0x201C, kXoUnicodeLineBreakNotAtEnd},
        {0x3008, kXoUnicodeLineBreakNotAtEnd},   {0x00A0, kXoUnicodeLineBreakGlue},
        {0x2007, kXoUnicodeLineBreakGlue},       {0x2011, kXoUnicodeLineBreakGlue},
        {0x202F, kXoUnicodeLineBreakGlue},       {0x2060, kXoUnicodeLineBreakGlue},
        {0xFEFF, kXoUnicodeLineBreakGlue},       {0x034F, kXoUnicodeLineBreakGlue},
        {'a', kXoUnicodeLineBreakFree},          {' ', kXoUnicodeLineBreakFree},
        {'"', kXoUnicodeLineBreakFree},          {0x4E2D, kXoUnicodeLineBreakFree},
        {0x1F600, kXoUnicodeLineBreakFree},
    };
    for (const Restriction& r : restrictions)
        EXPECT_EQ(XoUnicodeGetLineBreakClass(r.codepoint), r.restriction) << std::hex << r.codepoint;
}

#ifdef TARVISH_FAULT_INJECTION

// Each allocating service fails cleanly at every allocation: false or null, out-of-memory
// pending, nothing leaked (LeakSanitizer checks at exit).
TEST(UnicodeFaults, AllocationFailuresAreReported) {
    // A case reports only whether its service succeeded. It has to free what it was given before
    // returning, or the leak check would blame the service.
    struct Case {
        const char* name;
        // Runs on a fresh native string made before the failures start.
        std::function<bool(XoStringRef)> run;
    };
    // The lambdas below capture this string by reference, so it is declared ahead of the cases and
    // outlives them. Its two units are the length passed in each call.
    const std::u16string text = u"A\u030A";
    const Case cases[] = {
        {"string property",
         [](XoStringRef) {
             // The result is freed before it is tested, so this path also passes null to the
             // deallocation when the lookup fails. Afterwards the pointer is only compared, never
             // read.
             XoUnichar* name = XoUnicodeGetStringProperty('A', kXoUnicodePropertyName);
             XoMemoryDeallocate(name);
             return name != nullptr;
         }},
        {"normalisation",
         [&text](XoStringRef) {
             // On failure these stay unread and unfreed, because the lambda returns before
             // touching them.
             XoUnichar* units;
             uint32_t count;
             if (!XoUnicodeNormalizeNFC(text.data(), 2, units, count)) return false;
             XoMemoryDeallocate(units);
             return true;
         }},
        {"case mapping",
         [&text](XoStringRef) {
             XoUnichar* units;
             uint32_t count;
             if (!XoUnicodeUppercase(kXoBasicLocale, text.data(), 2, units, count)) return false;
             XoMemoryDeallocate(units);
             return true;
         }},
        {"folding",
         [&text](XoStringRef) {
             XoUnichar* units;
             uint32_t count;
             if (!XoUnicodeFold(text.data(), 2, units, count)) return false;
             XoMemoryDeallocate(units);
             return true;
         }},
        {"string property array",
         [](XoStringRef) {
             const std::u16string pair = u"ab";
             // The slots start as null, so both can be passed to the deallocation wherever the
             // call stopped, be it before the first name, between the two or after both.
             XoUnichar* strings[2] = {};
             bool made = XoUnicodeGetPropertyOfChars(pair.data(), 2, kXoUnicodePropertyName,
                                                     kXoUnicodeValueTypeString, strings);
             XoMemoryDeallocate(strings[0]);
             XoMemoryDeallocate(strings[1]);
             return made;
         }},
        {"normalised copy",
         [](XoStringRef native) {
             XoStringHolder copy;
             return XoStringNormalizedCopyNFD(native, copy.out());
         }},
    };
    ExpectAllocationFailuresReported(cases);
}

#endif

} // namespace
