// Locales: names and display names, Windows identifiers, break-iterator handles and their
// walks, true words, collators and sort keys.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/locale.h"
#include "foundation/values/memory.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unicode/locid.h>
#include <vector>

namespace {

// Owns one locale reference.
struct LocaleHolder {
    // Starts null, and the destructor passes it on whatever happened. XoLocaleRelease accepts
    // null, so a failed creation needs no special case.
    XoLocaleRef locale = nullptr;
    // A constructor can't use ASSERT_TRUE, which returns from the function. A failure is therefore
    // recorded and the test runs on.
    explicit LocaleHolder(const char* name) { EXPECT_TRUE(XoLocaleCreateWithName(XoSTR(name), locale)); }
    // Takes over the caller's reference without retaining it, so the caller must not release it as
    // well.
    explicit LocaleHolder(XoLocaleRef adopted) : locale(adopted) {}
    // A copy would release the same reference twice.
    LocaleHolder(const LocaleHolder&) = delete;
    LocaleHolder& operator=(const LocaleHolder&) = delete;
    ~LocaleHolder() { XoLocaleRelease(locale); }
    XoLocaleRef get() const { return locale; }
};

// Owns one break-iterator handle. It may be destroyed before or after the holder of its locale,
// since a handle outlives the locale it was made from.
struct IteratorHolder {
    XoBreakIteratorRef handle = nullptr;
    IteratorHolder(XoLocaleRef locale, XoBreakIteratorKind kind) {
        EXPECT_TRUE(XoLocaleCreateBreakIterator(locale, kind, handle));
    }
    IteratorHolder(const IteratorHolder&) = delete;
    IteratorHolder& operator=(const IteratorHolder&) = delete;
    ~IteratorHolder() { XoBreakIteratorRelease(handle); }
    XoBreakIteratorRef get() const { return handle; }
};

// Returns a copy, so the result doesn't depend on how long the string lives. Tests whose text may
// lie outside the native characters compare UnitsOf instead.
std::string Native(XoStringRef string) {
    return XoStringGetCString(string);
}

// Every boundary after the start, walking with next.
std::vector<int32_t> Boundaries(XoBreakIteratorRef handle) {
    std::vector<int32_t> found;
    // A negative answer marks the end. The walk goes on from where the handle stands, so the text
    // has to be set just before to get all the boundaries: "ein Wort" then gives 3, 4 and 8.
    for (int32_t b = XoBreakIteratorNext(handle); b >= 0; b = XoBreakIteratorNext(handle))
        found.push_back(b);
    return found;
}

// Collects offset and length of each true word. The position is kept in the handle, so text must
// be the same string that was set on it.
std::vector<std::pair<uint32_t, uint32_t>> Words(XoStringRef text, XoBreakIteratorRef handle) {
    std::vector<std::pair<uint32_t, uint32_t>> words;
    XoRange range = XoRangeMake(0, 0);
    while (XoBreakIteratorNextWord(text, handle, range))
        words.emplace_back(range.offset, range.length);
    return words;
}

TEST(Locale, NamePartsAreCachedStrings) {
    struct Case {
        const char* name;
        const char *full, *language, *country, *script;
    };
    // The empty script in two rows means that a missing part is an empty string and not null,
    // since Native reads its characters.
    const Case cases[] = {
        {"fr_CA", "fr_CA", "fr", "CA", ""},
        {"zh_Hant_TW", "zh_Hant_TW", "zh", "TW", "Hant"},
        {"en_US", "en_US", "en", "US", ""},
    };
    for (const Case& c : cases) {
        LocaleHolder locale(c.name);
        EXPECT_EQ(Native(XoLocaleGetName(locale.get())), c.full);
        EXPECT_EQ(Native(XoLocaleGetLanguage(locale.get())), c.language);
        EXPECT_EQ(Native(XoLocaleGetCountry(locale.get())), c.country);
        EXPECT_EQ(Native(XoLocaleGetScript(locale.get())), c.script);
        // Lent and cached: the same string every time.
        EXPECT_EQ(XoLocaleGetLanguage(locale.get()), XoLocaleGetLanguage(locale.get()));
    }
    // Other tests here pass kXoBasicLocale and expect English results, which rest on this name.
    EXPECT_EQ(Native(XoLocaleGetName(kXoBasicLocale)), "en_US");
}

TEST(Locale, NamesHeldAsUtf16StillNameTheirLocale) {
    // The storage of a string is invisible: UTF-16 text with a native form names the same
    // locale; text without one gives the default locale.
    XoStringHolder name = MakeUnicode(u"fr_CA");
    XoLocaleRef made;
    ASSERT_TRUE(XoLocaleCreateWithName(name.get(), made));
    LocaleHolder locale(made);
    EXPECT_EQ(Native(XoLocaleGetName(locale.get())), "fr_CA");

    XoStringHolder foreign = MakeUnicode(u"\u4E2D");
    // Reusing made loses nothing, because the holder above has taken over the first reference.
    ASSERT_TRUE(XoLocaleCreateWithName(foreign.get(), made));
    LocaleHolder fallback(made);
    // Compared with ICU's own default and not with a literal, since the default depends on the
    // machine that runs the test.
    EXPECT_EQ(Native(XoLocaleGetName(fallback.get())), icu::Locale::getDefault().getName());
}

TEST(Locale, WindowsIdentifiers) {
    struct Case {
        uint32_t lcid;
        const char* name;
    };
    // The two French rows share the low ten bits, 0x00C, which give the language, and differ in
    // the bits above. A lookup by language alone would get one of the countries wrong.
    for (Case c :
         {Case{0x0409, "en_US"}, Case{0x040C, "fr_FR"}, Case{0x0C0C, "fr_CA"}, Case{0x0411, "ja_JP"}}) {
        XoLocaleRef made;
        ASSERT_TRUE(XoLocaleCreateWithWindowsId(c.lcid, made)) << c.lcid;
        LocaleHolder locale(made);
        EXPECT_EQ(Native(XoLocaleGetName(locale.get())), c.name);
    }
    // Set to null first, so that the check below can show that a failed creation hands out no
    // locale.
    XoLocaleRef none = nullptr;
    EXPECT_FALSE(XoLocaleCreateWithWindowsId(0xFFFF, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_TRUE(XoErrorIsPending());
    XoErrorReset();
}

TEST(Locale, DisplayNamesAndOrientation) {
    LocaleHolder french("fr_CA"), english("en_US"), arabic("ar_EG");
    using DisplayFunction = bool (*)(XoLocaleRef, XoLocaleRef, XoStringRef&);
    // The first locale is the one described, the second gives the language of the answer. Both are
    // borrowed from the holders above, which have to outlive the table.
    struct Case {
        DisplayFunction function;
        XoLocaleRef locale, display;
        std::u16string expected;
    };
    LocaleHolder chinese("zh_Hant_TW");
    // French described in English is "French", while English described in French is "anglais", so
    // swapped arguments would show. A locale without a script succeeds with an empty text.
    const Case cases[] = {
        {XoLocaleCopyDisplayName, french.get(), english.get(), u"French (Canada)"},
        {XoLocaleCopyDisplayLanguage, french.get(), english.get(), u"French"},
        {XoLocaleCopyDisplayLanguage, english.get(), french.get(), u"anglais"},
        {XoLocaleCopyDisplayLanguage, french.get(), french.get(), u"fran\u00E7ais"},
        {XoLocaleCopyDisplayCountry, french.get(), english.get(), u"Canada"},
        {XoLocaleCopyDisplayScript, chinese.get(), english.get(), u"Traditional Han"},
        {XoLocaleCopyDisplayScript, french.get(), english.get(), u""},
    };
    for (const Case& c : cases) {
        XoStringHolder text;
        ASSERT_TRUE(c.function(c.locale, c.display, text.out()));
        EXPECT_EQ(UnitsOf(text.get()), c.expected);
    }
    EXPECT_EQ(XoLocaleGetCharacterOrientation(arabic.get()), ULOC_LAYOUT_RTL);
    EXPECT_EQ(XoLocaleGetCharacterOrientation(english.get()), ULOC_LAYOUT_LTR);
    EXPECT_EQ(XoLocaleGetLineOrientation(english.get()), ULOC_LAYOUT_TTB);
    // The ICU locale is borrowed from the holder, so nothing is released here.
    EXPECT_STREQ(XoLocaleGetICULocale(french.get())->getLanguage(), "fr");
}

TEST(Locale, IteratorsOfEachKind) {
    struct Case {
        XoBreakIteratorKind kind;
        std::u16string text;
        std::vector<int32_t> boundaries;
    };
    // Boundaries count UTF-16 units. In the character row, e and its combining accent form one
    // cluster that ends at 2, x ends at 3, and the emoji takes a surrogate pair and ends at 5. The
    // word row also stops around the comma, the space and the exclamation mark. A line may break
    // after the space (4) and after the hyphen (8), and a sentence keeps its trailing space (5,
    // 10).
    const Case cases[] = {
        {kXoBreakIteratorKindCharacter, u"e\u0301x\U0001F600", {2, 3, 5}},
        {kXoBreakIteratorKindWord, u"Hello, world!", {5, 6, 7, 12, 13}},
        {kXoBreakIteratorKindLine, u"one two-three", {4, 8, 13}},
        {kXoBreakIteratorKindSentence, u"One. Two? Three", {5, 10, 15}},
        {kXoBreakIteratorKindTitle, u"ab cd", {3, 5}},
    };
    for (const Case& c : cases) {
        IteratorHolder handle(kXoBasicLocale, c.kind);
        XoStringHolder text = MakeChars(c.text);
        ASSERT_TRUE(XoBreakIteratorSetText(handle.get(), text.get()));
        EXPECT_EQ(Boundaries(handle.get()), c.boundaries) << c.kind;
    }

    IteratorHolder words(kXoBasicLocale, kXoBreakIteratorKindWord);
    XoStringHolder text = MakeNative("Hello, world!");
    ASSERT_TRUE(XoBreakIteratorSetText(words.get(), text.get()));
    // Offset 2 lies inside "Hello", which ends at 5, and offset 9 lies inside "world", which
    // starts at 7.
    EXPECT_EQ(XoBreakIteratorFollowing(words.get(), 2), 5);
    EXPECT_EQ(XoBreakIteratorPreceding(words.get(), 9), 7);
    // There is nothing after the end or before the start, and both answer -1.
    EXPECT_EQ(XoBreakIteratorFollowing(words.get(), 13), -1);
    EXPECT_TRUE(XoBreakIteratorIsBoundary(words.get(), 6));
    EXPECT_FALSE(XoBreakIteratorIsBoundary(words.get(), 3));
    EXPECT_EQ(XoBreakIteratorPreceding(words.get(), 0), -1);
    // The queries above move the handle, so the text is set again to go back to the start before
    // counting steps.
    ASSERT_TRUE(XoBreakIteratorSetText(words.get(), text.get()));
    // From 0, three steps pass 5 and 6 and land on 7. Three more would pass 12 and 13 and run off
    // the end, hence -1.
    EXPECT_EQ(XoBreakIteratorAdvance(words.get(), 3), 7);
    EXPECT_EQ(XoBreakIteratorAdvance(words.get(), 3), -1);

    // A kind above 4 has no iterator: every walk is done at once.
    IteratorHolder none(kXoBasicLocale, XoBreakIteratorKind(5));
    // Setting a text still succeeds, so callers need no special case for such a handle. Not even
    // offset 0 counts as a boundary.
    EXPECT_TRUE(XoBreakIteratorSetText(none.get(), text.get()));
    EXPECT_EQ(XoBreakIteratorNext(none.get()), -1);
    EXPECT_EQ(XoBreakIteratorFollowing(none.get(), 0), -1);
    EXPECT_FALSE(XoBreakIteratorIsBoundary(none.get(), 0));
}

TEST(Locale, TrueWordsSkipSpacesAndPunctuation) {
    struct Case {
        std::u16string text;
        std::vector<std::pair<uint32_t, uint32_t>> words;
    };
    // In the second row the spaces and dashes fill offsets 0 to 4, so the number 42 is the first
    // word, at 5, and the accented word follows at 8. In the Hebrew row the second word has length
    // 3: a mathematical letter stored as a surrogate pair, then x. Looking at single units would
    // not recognise that letter. Text without letters or digits gives no words.
    const Case cases[] = {
        {u"Hello, world!", {{0, 5}, {7, 5}}},
        {u"  -- 42 \u00E9t\u00E9 ...", {{5, 2}, {8, 3}}},
        {u"\u05E9\u05DC\u05D5\u05DD \U0001D400x", {{0, 4}, {5, 3}}},
        {u"!? ,", {}},
        {u"", {}},
    };
    for (const Case& c : cases) {
        IteratorHolder handle(kXoBasicLocale, kXoBreakIteratorKindWord);
        XoStringHolder text = MakeChars(c.text);
        ASSERT_TRUE(XoBreakIteratorSetText(handle.get(), text.get()));
        EXPECT_EQ(Words(text.get(), handle.get()), c.words);
    }
}

// Handles of one kind from one locale each walk their own text: a walk nested inside another
// leaves the outer one where it was.
TEST(Locale, NestedWalksOfOneKindDoNotDisturbEachOther) {
    LocaleHolder locale("en_US");
    // Both handles come from one locale and are of one kind, so an iterator shared between them
    // would leave the outer walk on the inner text.
    IteratorHolder outer(locale.get(), kXoBreakIteratorKindWord);
    XoStringHolder outer_text = MakeNative("one two three");
    ASSERT_TRUE(XoBreakIteratorSetText(outer.get(), outer_text.get()));
    XoRange range = XoRangeMake(0, 0);
    ASSERT_TRUE(XoBreakIteratorNextWord(outer_text.get(), outer.get(), range));
    EXPECT_EQ(range.offset, 0u);

    {
        IteratorHolder inner(locale.get(), kXoBreakIteratorKindWord);
        XoStringHolder inner_text = MakeNative("alpha beta");
        ASSERT_TRUE(XoBreakIteratorSetText(inner.get(), inner_text.get()));
        EXPECT_EQ(Words(inner_text.get(), inner.get()),
                  (std::vector<std::pair<uint32_t, uint32_t>>{{0, 5}, {6, 4}}));
    }

    // The inner handle is gone by now. The outer walk must go on with "two" at offset 4 and not
    // start over or stop.
    ASSERT_TRUE(XoBreakIteratorNextWord(outer_text.get(), outer.get(), range));
    EXPECT_EQ(range.offset, 4u);
    EXPECT_EQ(range.length, 3u);
    ASSERT_TRUE(XoBreakIteratorNextWord(outer_text.get(), outer.get(), range));
    EXPECT_EQ(range.offset, 8u);
    // "three" was the last word, so the walk ends with false.
    EXPECT_FALSE(XoBreakIteratorNextWord(outer_text.get(), outer.get(), range));
}

TEST(Locale, HandlesMayOutliveTheirLocale) {
    XoLocaleRef locale;
    ASSERT_TRUE(XoLocaleCreateWithName(XoSTR("de_DE"), locale));
    XoBreakIteratorRef handle;
    ASSERT_TRUE(XoLocaleCreateBreakIterator(locale, kXoBreakIteratorKindWord, handle));
    // The extra reference means that it takes both releases below to give up the test's hold on
    // the locale. The handle then has to work without it.
    XoLocaleRetain(locale);
    XoLocaleRelease(locale);
    XoLocaleRelease(locale);
    XoStringHolder text = MakeNative("ein Wort");
    ASSERT_TRUE(XoBreakIteratorSetText(handle, text.get()));
    EXPECT_EQ(Boundaries(handle), (std::vector<int32_t>{3, 4, 8}));
    XoBreakIteratorRelease(handle);
    // Null is accepted by both release functions, which the holders above rely on when a creation
    // has failed.
    XoBreakIteratorRelease(nullptr);
    XoLocaleRelease(nullptr);
}

TEST(Locale, StringsToAndFromIcuStrings) {
    // The byte E9 stands for U+00E9 in native text, as the comparison below shows.
    XoStringHolder native = MakeNative("caf\xE9");
    icu::UnicodeString text;
    ASSERT_TRUE(XoStringToICUString(native.get(), text));
    EXPECT_EQ(text, icu::UnicodeString(u"caf\u00E9"));
    XoStringHolder back;
    // U+4E2D has no native form, so this string has to keep UTF-16 units on its way from ICU.
    ASSERT_TRUE(XoStringCreateWithICUString(icu::UnicodeString(u"x\u4E2D"), back.out()));
    EXPECT_EQ(UnitsOf(back.get()), u"x\u4E2D");
    icu::UnicodeString bogus;
    // ICU marks a string as bogus when it holds no valid value. Making a string from it must fail
    // and not give an empty one.
    bogus.setToBogus();
    EXPECT_FALSE(XoStringCreateWithICUString(bogus, back.out()));
    // The refusal leaves an error pending, which would otherwise reach the next test.
    XoErrorReset();
}

TEST(Locale, CollationFlags) {
    EXPECT_EQ(XoCollationFlagsFromOptions(kXoStringOptionsExact), 15u);
    EXPECT_EQ(XoCollationFlagsFromOptions(kXoStringOptionsNormalized), 31u);
    EXPECT_EQ(XoCollationFlagsFromOptions(kXoStringOptionsCaseless), 3u);
    EXPECT_EQ(XoCollationFlagsFromOptions(kXoStringOptionsNormalizedCaseless), 18u);

    struct Case {
        uint32_t flags;
        std::u16string a, b;
        int32_t order;
    };
    // The rows show what the flags do. With 1 an accent makes no difference, with 2 it does, and
    // with 3 case counts as well. Adding 0x20 reads digits as numbers, so a10 moves from before a2
    // to after it. Adding 0x40 passes over punctuation, so a-b equals ab. A composed and a
    // decomposed accented e are equal even with 15.
    const Case cases[] = {
        {3, u"a", u"A", -1},     {2, u"a", u"A", 0},           {2, u"a", u"\u00E1", -1},
        {1, u"a", u"\u00E1", 0}, {3, u"a10", u"a2", -1},       {0x20 | 3, u"a10", u"a2", 1},
        {3, u"a-b", u"ab", -1},  {0x40 | 3, u"a-b", u"ab", 0}, {15, u"\u00E9", u"e\u0301", 0},
        {0, u"b", u"a", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        EXPECT_EQ(XoLocaleCollate(kXoBasicLocale, c.flags, c.a.data(), uint32_t(c.a.size()), c.b.data(),
                                  uint32_t(c.b.size())),
                  c.order);
        // Sort keys order as the comparison does.
        uint8_t *key_a, *key_b;
        uint32_t size_a, size_b;
        ASSERT_TRUE(
            XoLocaleCreateSortKey(kXoBasicLocale, c.flags, c.a.data(), uint32_t(c.a.size()), key_a, size_a));
        ASSERT_TRUE(
            XoLocaleCreateSortKey(kXoBasicLocale, c.flags, c.b.data(), uint32_t(c.b.size()), key_b, size_b));
        // The size includes a closing zero byte, which is what lets strcmp compare the keys.
        EXPECT_EQ(key_a[size_a - 1], 0);
        // strcmp compares bytes as unsigned, so the cast to char doesn't disturb the order of key
        // bytes above 0x7F.
        int compared = std::strcmp(reinterpret_cast<char*>(key_a), reinterpret_cast<char*>(key_b));
        // strcmp promises just a sign, so the result is reduced to -1, 0 or 1 before it is
        // compared with the expected order.
        EXPECT_EQ(compared < 0 ? -1 : compared > 0 ? 1 : 0, c.order);
        // Sort keys belong to the caller and are freed once compared.
        XoMemoryDeallocate(key_a);
        XoMemoryDeallocate(key_b);
    }

    XoCollatorRef swedish;
    LocaleHolder sweden("sv_SE");
    ASSERT_TRUE(XoLocaleCreateCollator(sweden.get(), 3, swedish));
    // In Swedish, z sorts before the letter a with ring above.
    const std::u16string z = u"z", ring = u"\u00E5";
    EXPECT_EQ(XoCollatorCompare(swedish, z.data(), 1, ring.data(), 1), -1);
    // The same pair the other way round: in English the ring is an accent on a, which comes before
    // z. This shows that the collator follows its locale.
    EXPECT_EQ(XoLocaleCollate(kXoBasicLocale, 3, z.data(), 1, ring.data(), 1), 1);
    XoCollatorDestroy(swedish);
    XoCollatorDestroy(nullptr);
}

#ifdef TARVISH_FAULT_INJECTION

// Each allocating operation fails cleanly at every allocation: false, out-of-memory pending,
// nothing leaked (LeakSanitizer checks at exit).
TEST(LocaleFaults, AllocationFailuresAreReported) {
    // Made once, outside the runs, so that the allocations under test are those of the locale and
    // not of its name.
    XoStringHolder french = MakeNative("fr_CA");
    struct Case {
        const char* name;
        // Runs on a fresh native string made before the failures start.
        std::function<bool(XoStringRef)> run;
    };
    const Case cases[] = {
        {"locale from a name",
         [&french](XoStringRef) {
             // Set to null so that the check after a failure can tell whether a half-made locale
             // was handed out.
             XoLocaleRef locale = nullptr;
             if (!XoLocaleCreateWithName(french.get(), locale)) {
                 EXPECT_EQ(locale, nullptr);
                 return false;
             }
             // A successful run releases what it made, or it would count as a leak at exit.
             XoLocaleRelease(locale);
             return true;
         }},
        {"locale from a Windows identifier",
         [](XoStringRef) {
             XoLocaleRef locale = nullptr;
             if (!XoLocaleCreateWithWindowsId(0x0C0C, locale)) return false;
             XoLocaleRelease(locale);
             return true;
         }},
        {"iterator with text",
         [](XoStringRef text) {
             XoBreakIteratorRef handle;
             if (!XoLocaleCreateBreakIterator(kXoBasicLocale, kXoBreakIteratorKindLine, handle)) return false;
             // The result is kept until the handle is released, so a failure to set the text
             // doesn't leak the handle.
             bool set = XoBreakIteratorSetText(handle, text);
             XoBreakIteratorRelease(handle);
             return set;
         }},
        {"sort key",
         [](XoStringRef) {
             uint8_t* key;
             uint32_t size;
             if (!XoLocaleCreateSortKey(kXoBasicLocale, 3, u"key", 3, key, size)) return false;
             XoMemoryDeallocate(key);
             return true;
         }},
        {"display name",
         [](XoStringRef) {
             // The holder releases the text on success, and the function's own answer is passed on
             // unchanged.
             XoStringHolder name;
             return XoLocaleCopyDisplayName(kXoBasicLocale, kXoBasicLocale, name.out());
         }},
    };
    ExpectAllocationFailuresReported(cases);
}

#endif

} // namespace
