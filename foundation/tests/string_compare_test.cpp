// String comparison under the four options: equality, hashing, ordering, prefixes and
// suffixes, and the filters they run on.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string.h"
#include "foundation/text/text_filter.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Checks that equality, hashing, ordering and prefix tests give the same answers for native and
// UTF-16 texts under exact, normalized, caseless and combined options. Most tests walk a table
// whose rows hold two strings and the expected results, and put the row into the failure trace.
// The filter tests drain a filter chain code point by code point, forwards and backwards, because
// the comparisons across storage depend on that stream. Hashes are held against FNV-1a worked out
// in the tests themselves, so a change on both sides at once still shows.
constexpr XoStringOptions kAllOptions[] = {kXoStringOptionsExact, kXoStringOptionsNormalized,
                                           kXoStringOptionsCaseless, kXoStringOptionsNormalizedCaseless};

// Equality under each option, and whenever two strings are equal, equal hashes.
void ExpectEqualities(XoStringRef a, XoStringRef b, const bool (&equal)[4], const char* what) {
    for (XoStringOptions options : kAllOptions) {
        SCOPED_TRACE(testing::Message() << what << " options " << options);
        // The option's numeric value is the index into the expected flags. Tables therefore list
        // exact, normalized, caseless, then both, and the four constants must stay 0 to 3.
        EXPECT_EQ(XoStringIsEqualTo(a, b, options), equal[options]);
        // The operands may differ in storage, so swapping them can take another path; equality has
        // to be symmetric.
        EXPECT_EQ(XoStringIsEqualTo(b, a, options), equal[options]);
        // Nothing is asked of unequal strings, since two different texts may share a 32-bit hash.
        if (equal[options]) {
            EXPECT_EQ(XoStringHash(a, options), XoStringHash(b, options));
        }
    }
}

// The exact hash is FNV-1a over the text's little-endian UTF-16 bytes, whatever the storage:
// native and UTF-16 texts of every unit size checked against the formula itself.
TEST(StringHash, IsFnv1aOverLittleEndianUtf16) {
    // Feeds the low byte of each unit, then the high byte, with the product wrapping at 32 bits.
    // Empty text leaves the starting value unchanged.
    auto reference = [](const std::u16string& units) {
        uint32_t h = 0x811C9DC5u;
        for (char16_t unit : units)
            for (uint32_t byte : {uint32_t(unit & 0xFF), uint32_t(unit >> 8)})
                h = (h ^ byte) * 0x01000193u;
        return h;
    };
    // The rows put non-zero bits into high bytes, so dropping a high byte or swapping the two
    // would change the result. The last row is a surrogate pair, hashed as two separate units.
    const std::u16string texts[] = {
        u"", u"k1", u"key 200000", u"\x0100\x00FF\x0001", u"\x03A9x\xFFFF", u"\xD83D\xDE00"};
    for (const std::u16string& text : texts) {
        XoStringHolder wide = MakeUnicode(text);
        EXPECT_EQ(XoStringHash(wide.get(), kXoStringOptionsExact), reference(text));
    }
    std::string ascii = "the quick brown fox 0123456789";
    XoStringHolder native = MakeNative(ascii);
    // A native ASCII character hashes as its byte followed by a zero byte, which is what widening
    // the text gives the reference.
    EXPECT_EQ(XoStringHash(native.get(), kXoStringOptionsExact),
              reference(std::u16string(ascii.begin(), ascii.end())));
    // Hashing bare characters has to match hashing a string that holds them, so no string object
    // is needed to get the value.
    EXPECT_EQ(XoStringHashNativeChars(ascii.data(), uint32_t(ascii.size()), kXoStringOptionsExact),
              reference(std::u16string(ascii.begin(), ascii.end())));
}

TEST(StringEquality, AgreesWithHashingUnderEveryOption) {
    struct Case {
        const char* what;
        XoStringHolder a, b;
        // Expected equality in option order: exact, normalized, caseless, both.
        bool equal[4];
    };
    // The kelvin sign U+212A shows how the options differ. It normalises to "K", so it equals "K"
    // under every option but exact. Against "k" normalising alone is not enough and folding is
    // needed: false, false, true, true. The micro sign meets Greek mu through folding alone. In
    // the last row "?" must not match U+4E2D, although that is how the character is rendered
    // natively.
    Case cases[] = {
        {"precomposed and decomposed",
         MakeUnicode(u"\u00E9"),
         MakeUnicode(u"e\u0301"),
         {false, true, false, true}},
        {"native and decomposed", MakeNative("\xE9"), MakeUnicode(u"e\u0301"), {false, true, false, true}},
        {"caseless decomposed",
         MakeNative("\xC9t\xE9"),
         MakeUnicode(u"E\u0301T\u00C9"),
         {false, false, false, true}},
        {"ABC and abc", MakeNative("ABC"), MakeNative("abc"), {false, false, true, true}},
        {"native and UTF-16 of one text",
         MakeNative("a\x80\x9F\xB5"),
         MakeUnicode(u"a\u20AC\u0178\u00B5"),
         {true, true, true, true}},
        {"native and UTF-16 caseless",
         MakeNative("\x9F\x8A"),
         MakeUnicode(u"\u00FF\u0161"),
         {false, false, true, true}},
        {"micro sign and Greek mu", MakeNative("\xB5"), MakeUnicode(u"\u03BC"), {false, false, true, true}},
        {"kelvin sign", MakeNative("k"), MakeUnicode(u"\u212A"), {false, false, true, true}},
        {"kelvin sign normalised", MakeNative("K"), MakeUnicode(u"\u212A"), {false, true, true, true}},
        {"two empty strings", MakeNative(""), MakeUnicode(u""), {true, true, true, true}},
        {"empty and not", MakeNative(""), MakeUnicode(u"\u0301"), {false, false, false, false}},
        {"different texts", MakeUnicode(u"a\u4E2D"), MakeNative("a?"), {false, false, false, false}},
    };
    for (Case& c : cases)
        ExpectEqualities(c.a.get(), c.b.get(), c.equal, c.what);
}

TEST(StringEquality, NativeFastPathAgreesWithTheFilters) {
    // Every pair of bytes: caseless equality of two native characters must match the filter
    // comparison of one of them against the other's UTF-16 form, and hash alike.
    XoStringHolder native[256], wide[256];
    for (int b = 0; b < 256; ++b) {
        char byte = char(b);
        // The explicit length of one matters for byte 0, which as a C string would give an empty
        // text.
        native[b] = MakeNative(std::string_view(&byte, 1));
        // One unit is enough for any native byte; 0x80, for instance, becomes 0x20AC.
        XoUnichar unit = XoUnichar(XoNativeCharToCodepoint(uint8_t(b)));
        wide[b] = MakeUnicode(std::u16string_view(&unit, 1));
    }
    // All 65,536 ordered pairs are tried on the 512 strings built above. ASSERT ends the test at
    // the first mismatch instead of reporting thousands.
    for (int x = 0; x < 256; ++x) {
        for (int y = 0; y < 256; ++y) {
            // Both operands are native here, while the next call gives the second one as UTF-16.
            // For 0x9F and 0xFF both answers must be true, as these bytes are two cases of one
            // letter.
            bool fast = XoStringIsEqualTo(native[x].get(), native[y].get(), kXoStringOptionsCaseless);
            ASSERT_EQ(fast, XoStringIsEqualTo(native[x].get(), wide[y].get(), kXoStringOptionsCaseless))
                << x << " " << y;
            if (fast) {
                ASSERT_EQ(XoStringHash(native[x].get(), kXoStringOptionsCaseless),
                          XoStringHash(wide[y].get(), kXoStringOptionsCaseless));
            }
        }
    }
}

TEST(StringEquality, QuickRejectionNeverRefusesEqualText) {
    // UTF-16 text made without facts still equals its native form.
    XoStringHolder wide = MakeUnicode(u"plain"), native = MakeNative("plain");
    // False means "may be equal" and leaves the decision to the full comparison. True is final, so
    // it may be given only when equality is impossible.
    EXPECT_FALSE(XoStringCantBeEqualToNative(wide.get(), kXoStringOptionsExact));
    EXPECT_TRUE(XoStringIsEqualTo(native.get(), wide.get(), kXoStringOptionsExact));
    XoStringHolder other = MakeUnicode(u"\u4E2D");
    // U+4E2D has no native form and folding does not give it one, so rejection is right with and
    // without case.
    EXPECT_TRUE(XoStringCantBeEqualToNative(other.get(), kXoStringOptionsExact));
    EXPECT_TRUE(XoStringCantBeEqualToNative(other.get(), kXoStringOptionsCaseless));
    // A singleton such as the angstrom sign normalises to a native character.
    XoStringHolder angstrom = MakeUnicode(u"\u212B"), ring = MakeNative("\xC5");
    // Having no native form is not enough to reject under normalisation: U+212B becomes U+00C5,
    // which is native byte 0xC5.
    EXPECT_FALSE(XoStringCantBeEqualToNative(angstrom.get(), kXoStringOptionsNormalized));
    EXPECT_TRUE(XoStringIsEqualTo(ring.get(), angstrom.get(), kXoStringOptionsNormalized));
}

TEST(StringEquality, NativeCharsAndSubstrings) {
    XoStringHolder wide = MakeUnicode(u"ab\u4E2Dcd"), decomposed = MakeUnicode(u"xe\u0301y");
    // The range covers "ab" alone, so the U+4E2D after it must not spoil the match.
    EXPECT_TRUE(
        XoStringSubstringIsEqualToCString(wide.get(), XoRangeMake(0, 2), "ab", kXoStringOptionsExact));
    // The range asks for 9 units from index 3 of a 5-unit text and is cut to the last two, "cd".
    EXPECT_TRUE(XoStringSubstringIsEqualToNativeChars(wide.get(), XoRangeMake(3, 9), "CD", 2,
                                                      kXoStringOptionsCaseless));
    // A C string with "?" must not equal the character that would be rendered as "?".
    EXPECT_FALSE(XoStringIsEqualToCString(wide.get(), "ab?cd", kXoStringOptionsExact));
    // Two units, "e" and U+0301, equal one native character, so differing lengths cannot rule out
    // equality under normalisation.
    EXPECT_TRUE(XoStringSubstringIsEqualToCString(decomposed.get(), XoRangeMake(1, 2), "\xE9",
                                                  kXoStringOptionsNormalized));
    // The temporary holder lives until the end of the full expression, so the reference from get()
    // stays valid through the call.
    EXPECT_TRUE(XoStringIsEqualToCString(MakeUnicode(u"Hi").get(), "hI", kXoStringOptionsCaseless));
    // A null C string counts as empty text.
    EXPECT_TRUE(XoStringIsEqualToCString(kXoEmptyString, nullptr, kXoStringOptionsExact));
    XoStringHolder hello = MakeNative("hello");
    // The second range starts past the end of "hello" and shrinks to nothing, and "c" is not equal
    // to empty text.
    EXPECT_TRUE(XoStringSubstringIsEqualToSubstring(wide.get(), XoRangeMake(3, 1), hello.get(),
                                                    XoRangeMake(9, 9), kXoStringOptionsExact) == false);
    // Here "ll" meets "l": a shorter range that matches as far as it goes is still not equal.
    EXPECT_TRUE(XoStringSubstringIsEqualToSubstring(hello.get(), XoRangeMake(2, 2), hello.get(),
                                                    XoRangeMake(3, 1), kXoStringOptionsExact) == false);
    EXPECT_TRUE(XoStringSubstringIsEqualToSubstring(hello.get(), XoRangeMake(2, 1), hello.get(),
                                                    XoRangeMake(3, 1), kXoStringOptionsExact));
    EXPECT_TRUE(XoStringSubstringIsEqualTo(hello.get(), XoRangeMake(1, 3), MakeUnicode(u"ELL").get(),
                                           kXoStringOptionsCaseless));
}

TEST(StringOrdering, NativeByBytesFiltersByCodePoints) {
    // Two native texts compare exactly by their bytes, and 0x80 is below 0xE9.
    EXPECT_LT(XoStringCompareTo(MakeNative("\x80").get(), MakeNative("\xE9").get(), kXoStringOptionsExact),
              0);
    // The same two characters as UTF-16 come out the other way round, because code point U+20AC is
    // above U+00E9. Exact order therefore depends on the storage.
    EXPECT_GT(
        XoStringCompareTo(MakeUnicode(u"\u20AC").get(), MakeUnicode(u"\u00E9").get(), kXoStringOptionsExact),
        0);
    // With mixed storage and normalisation the native byte is compared as its code point, so the
    // result is that of the UTF-16 pair.
    EXPECT_GT(
        XoStringCompareTo(MakeUnicode(u"\u20AC").get(), MakeNative("\xE9").get(), kXoStringOptionsNormalized),
        0);
    struct Case {
        XoStringHolder a, b;
        XoStringOptions options;
        int sign;
    };
    // "B" sorts before "a" by byte, 0x42 against 0x61, but after it once folded. U+1F600 against
    // U+FFFD tells code points from units: its lead surrogate 0xD83D is below 0xFFFD, yet the code
    // point is above it. When one text runs out first, the longer is greater.
    Case cases[] = {
        {MakeNative("abc"), MakeNative("abd"), kXoStringOptionsExact, -1},
        {MakeNative("abc"), MakeNative("ab"), kXoStringOptionsExact, 1},
        {MakeNative("ABC"), MakeNative("abd"), kXoStringOptionsCaseless, -1},
        {MakeNative("B"), MakeNative("a"), kXoStringOptionsExact, -1},
        {MakeNative("B"), MakeNative("a"), kXoStringOptionsCaseless, 1},
        {MakeUnicode(u"e\u0301"), MakeNative("\xE9"), kXoStringOptionsNormalized, 0},
        {MakeUnicode(u"E\u0301x"), MakeNative("\xE9"), kXoStringOptionsNormalizedCaseless, 1},
        {MakeUnicode(u"\U0001F600"), MakeUnicode(u"\uFFFD"), kXoStringOptionsExact, 1},
        {MakeUnicode(u""), MakeNative(""), kXoStringOptionsNormalizedCaseless, 0},
    };
    for (Case& c : cases) {
        int32_t result = XoStringCompareTo(c.a.get(), c.b.get(), c.options);
        // Reduces the result to -1, 0 or 1, as only its sign is tested and not its size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << NativeOf(c.a.get()) << " vs " << NativeOf(c.b.get());
    }
}

TEST(StringPrefixes, BeginsAndEndsWithReportTheUnitsCovered) {
    struct Case {
        XoStringHolder string, part;
        XoStringOptions options;
        bool begins;
        // Counts units of the searched string, not of the part. It is compared only when the match
        // succeeds.
        uint32_t begin_matched;
        bool ends;
        uint32_t end_matched;
    };
    // In the first row one native character, 0xE9, covers two units, "e" and U+0301, so 2 is
    // reported. In the fourth row it is the reverse: a two-unit part covers one native character.
    // A part longer than the string fails, and an empty part matches at both ends with 0 units.
    Case cases[] = {
        {MakeUnicode(u"e\u0301x"), MakeNative("\xE9"), kXoStringOptionsNormalized, true, 2, false, 0},
        {MakeUnicode(u"e\u0301x"), MakeNative("\xE9"), kXoStringOptionsExact, false, 0, false, 0},
        {MakeUnicode(u"xe\u0301"), MakeNative("\xE9"), kXoStringOptionsNormalized, false, 0, true, 2},
        {MakeNative("\xE9t\xE9"), MakeUnicode(u"E\u0301"), kXoStringOptionsNormalizedCaseless, true, 1, true,
         1},
        {MakeNative("Hello"), MakeNative("hE"), kXoStringOptionsCaseless, true, 2, false, 0},
        {MakeNative("Hello"), MakeNative("LO"), kXoStringOptionsCaseless, false, 0, true, 2},
        {MakeNative("ab"), MakeNative("abc"), kXoStringOptionsExact, false, 0, false, 0},
        {MakeNative("abc"), MakeUnicode(u"a\u4E2D"), kXoStringOptionsExact, false, 0, false, 0},
        {MakeUnicode(u"a\U0001F600"), MakeUnicode(u"\U0001F600"), kXoStringOptionsExact, false, 0, true, 2},
        {MakeNative("abc"), MakeNative(""), kXoStringOptionsExact, true, 0, true, 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(NativeOf(c.string.get()) + " / " + NativeOf(c.part.get()));
        // No row expects 99, so a successful call that leaves the count unwritten is noticed.
        uint32_t matched = 99;
        EXPECT_EQ(XoStringBeginsWith(c.string.get(), c.part.get(), c.options, &matched), c.begins);
        if (c.begins) {
            EXPECT_EQ(matched, c.begin_matched);
        }
        // Set again, or a count left by the prefix call could pass for the suffix result.
        matched = 99;
        EXPECT_EQ(XoStringEndsWith(c.string.get(), c.part.get(), c.options, &matched), c.ends);
        if (c.ends) {
            EXPECT_EQ(matched, c.end_matched);
        }
    }
    // The C-string forms test text that is native while the string as a whole is not.
    XoStringHolder mixed = MakeUnicode(u"ab\u4E2Dcd");
    EXPECT_TRUE(XoStringBeginsWithCString(mixed.get(), "AB", kXoStringOptionsCaseless));
    EXPECT_TRUE(XoStringEndsWithCString(mixed.get(), "cd", kXoStringOptionsExact));
    // The third unit is U+4E2D, not "c", so agreement on the first two is not enough.
    EXPECT_FALSE(XoStringBeginsWithCString(mixed.get(), "abc", kXoStringOptionsExact));
}

TEST(StringPrefixes, SharedPrefixAndSuffixCountMatchingUnits) {
    for (bool wide : {false, true}) {
        XoStringHolder abcd = wide ? MakeUnicode(u"abcd") : MakeNative("abcd");
        XoStringHolder abx = MakeNative("abx"), bcd = MakeNative("bcd"), xcd = MakeNative("XCD");
        uint32_t length = 99;
        // The result tells whether the whole second string was matched, while the length is set
        // either way: "abcd" and "abx" share 2 units but the answer is false.
        EXPECT_FALSE(XoStringSharedPrefix(abcd.get(), XoRangeMake(0, kXoRangeToEnd), abx.get(),
                                          kXoStringOptionsExact, length));
        EXPECT_EQ(length, 2u);
        // The range is cut to "bcd", and all 3 units match.
        EXPECT_TRUE(
            XoStringSharedPrefix(abcd.get(), XoRangeMake(1, 9), bcd.get(), kXoStringOptionsExact, length));
        EXPECT_EQ(length, 3u);
        // Counted from the end, "cd" matches "CD" without case, then "b" meets "X" and the count
        // stops at 2.
        EXPECT_FALSE(XoStringSharedSuffix(abcd.get(), XoRangeMake(0, kXoRangeToEnd), xcd.get(),
                                          kXoStringOptionsCaseless, length));
        EXPECT_EQ(length, 2u);
        // The suffix is taken at the end of the range, "abc", not at the end of the string.
        EXPECT_TRUE(XoStringSharedSuffix(abcd.get(), XoRangeMake(0, 3), MakeNative("BC").get(),
                                         kXoStringOptionsCaseless, length));
        EXPECT_EQ(length, 2u);
        // An empty range has to write 0; otherwise the 2 of the previous call would remain.
        EXPECT_FALSE(
            XoStringSharedPrefix(abcd.get(), XoRangeMake(0, 0), abx.get(), kXoStringOptionsExact, length));
        EXPECT_EQ(length, 0u);
    }
}

// --- filters ---------------------------------------------------------------------------------------

std::u16string ReadAll(XoTextFilter& filter) {
    std::u16string text;
    // Reading a code point does not move on; AdvanceCursor does, and without it the loop would not
    // end.
    while (filter.HasData()) {
        // A code point takes one unit, or two from 0x10000 upwards, so two are always room enough.
        XoUnichar units[2];
        uint32_t count = XoStringCodepointToSurrogates(filter.GetNextCodepoint(), units);
        text.append(units, count);
        filter.AdvanceCursor();
    }
    return text;
}

TEST(StringFilters, ChainsNormaliseAndFoldBothWays) {
    struct Case {
        std::u16string text;
        XoStringOptions options;
        std::u16string forward;
        // Code points from last to first, each written with its surrogates in normal order.
        std::u16string backward;
    };
    // In the third row the mark stands before the "e", so the two must not be composed, even
    // backwards, where "e" is read first and the mark second. In the last row the dot below joins
    // the "a" as U+1EA1 and the dot above stays separate, in both directions.
    const Case cases[] = {
        {u"Ae\u0301B", kXoStringOptionsNormalized, u"A\u00E9B", u"B\u00E9A"},
        {u"Ae\u0301B", kXoStringOptionsNormalizedCaseless, u"a\u00E9b", u"b\u00E9a"},
        {u"\u0301e", kXoStringOptionsNormalized, u"\u0301e", u"e\u0301"},
        {u"x\U0001F600\u212A", kXoStringOptionsCaseless, u"x\U0001F600k", u"k\U0001F600x"},
        {u"a\u0323\u0307", kXoStringOptionsNormalized, u"\u1EA1\u0307", u"\u0307\u1EA1"},
    };
    for (const Case& c : cases) {
        XoTextFilterChain forward(c.text.data(), uint32_t(c.text.size()), kXoTextFilterStorageUTF16,
                                  c.options, false);
        EXPECT_EQ(ReadAll(forward.last()), c.forward);
        // Reading uses up a chain, so the other direction needs a new one over the same units.
        XoTextFilterChain backward(c.text.data(), uint32_t(c.text.size()), kXoTextFilterStorageUTF16,
                                   c.options, true);
        EXPECT_EQ(ReadAll(backward.last()), c.backward);
    }
}

TEST(StringFilters, LongCombiningRunsSpanSeveralSegments) {
    // More marks than one segment holds: the text still compares equal to its NFC form and
    // hashes alike.
    std::u16string decomposed = u"e\u0301";
    std::u16string composed = u"\u00E9";
    // U+0316 has a lower combining class than U+0301, so all 300 marks sort before the acute. They
    // do not block it, and it still composes with the "e" across the whole run.
    for (int i = 0; i < 300; ++i) {
        decomposed += u"\u0316";
        composed += u"\u0316";
    }
    // Ordinary text after the run shows that the filters carry on correctly once it ends.
    decomposed += u"xe\u0301";
    composed += u"x\u00E9";
    XoStringHolder a = MakeUnicode(decomposed), b = MakeUnicode(composed);
    EXPECT_TRUE(XoStringIsEqualTo(a.get(), b.get(), kXoStringOptionsNormalized));
    EXPECT_EQ(XoStringHash(a.get(), kXoStringOptionsNormalized),
              XoStringHash(b.get(), kXoStringOptionsNormalized));
    uint32_t matched = 0;
    EXPECT_TRUE(XoStringEndsWith(a.get(), MakeNative("x\xE9").get(), kXoStringOptionsNormalized, &matched));
    // The two native characters cover "x", "e" and U+0301 in the decomposed text, hence 3.
    EXPECT_EQ(matched, 3u);
}

TEST(StringHash, SameTextHashesAlikeInEitherStorage) {
    for (XoStringOptions options : kAllOptions) {
        EXPECT_EQ(XoStringHash(MakeNative("A").get(), options),
                  XoStringHash(MakeUnicode(u"A").get(), options));
        EXPECT_EQ(XoStringHash(MakeNative("").get(), options), XoStringHash(MakeUnicode(u"").get(), options));
    }
    // FNV-1a over the little-endian units: "A" is 0x41 0x00.
    uint32_t h = 0x811C9DC5u;
    h = (h ^ 0x41u) * 0x01000193u;
    h = (h ^ 0x00u) * 0x01000193u;
    EXPECT_EQ(XoStringHash(MakeNative("A").get(), kXoStringOptionsExact), h);
    // These two cannot collide: the first bytes differ, and each step, an XOR followed by
    // multiplication by an odd number, maps different 32-bit states to different ones.
    EXPECT_NE(XoStringHash(MakeNative("A").get(), kXoStringOptionsExact),
              XoStringHash(MakeNative("a").get(), kXoStringOptionsExact));
}

} // namespace
