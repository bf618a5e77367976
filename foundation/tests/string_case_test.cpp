// The full case mappings over either storage: one-to-many mappings, context-sensitive final
// sigma, locale tailoring, native storage kept where the result allows, and allocation failures.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/locale.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using CaseMapping = bool (*)(XoStringRef, XoLocaleRef);

// The mapping edits the string in place, so each case checks both the text and the storage it ends
// in. Storage widens only when a result has no native character: U+0178 keeps it native, U+039C
// does not.
TEST(StringCase, FullMappingsInEitherStorage) {
    XoLocaleRef turkish = nullptr;
    ASSERT_TRUE(XoLocaleCreateWithName(MakeNative("tr_TR").get(), turkish));
    struct Case {
        const char* name;
        CaseMapping map;
        XoLocaleRef locale;
        bool native; // start from native storage (the text is then native characters)
        std::u16string text;
        std::u16string expected;
        bool expect_native;
    } cases[] = {
        {"native sharp s upper-cases to SS", XoStringUppercaseFully, nullptr, true, u"stra\u00DFe",
         u"STRASSE", true},
        {"native micro sign leaves the native set", XoStringUppercaseFully, nullptr, true, u"\u00B5m",
         u"\u039CM", false},
        {"native y with diaeresis maps within the native set", XoStringUppercaseFully, nullptr, true,
         u"\u00FF", u"\u0178", true},
        {"UTF-16 sharp s", XoStringUppercaseFully, kXoBasicLocale, false, u"\u00DF\u4E2D", u"SS\u4E2D",
         false},
        {"final sigma on lower", XoStringLowercaseFully, nullptr, false, u"\u039F\u03A3\u039F\u03A3 \u03A3A",
         u"\u03BF\u03C3\u03BF\u03C2 \u03C3a", false},
        {"Turkish dotless i on lower", XoStringLowercaseFully, turkish, true, u"I", u"\u0131", false},
        {"Turkish dotted capital i on upper", XoStringUppercaseFully, turkish, true, u"i", u"\u0130", false},
        {"no tailoring without the locale", XoStringLowercaseFully, kXoBasicLocale, true, u"I\u00C9",
         u"i\u00E9", true},
        {"empty text", XoStringUppercaseFully, nullptr, true, u"", u"", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XoStringHolder string;
        if (c.native) {
            std::string chars;
            // Narrowing to one byte works because the native inputs here all lie below U+0100 and
            // have the same value in native storage, such as 0xDF for sharp s.
            for (char16_t unit : c.text)
                chars += char(unit);
            string = MakeMutable(chars);
        } else {
            string = MutableUnicode(c.text);
        }
        ASSERT_TRUE(c.map(string.get(), c.locale));
        EXPECT_EQ(UnitsOf(string.get()), c.expected);
        EXPECT_EQ(XoStringIsNative(string.get()), c.expect_native);
    }
    // The cases borrow this locale, so it is released only after the last of them has run.
    XoLocaleRelease(turkish);
}

#ifdef TARVISH_FAULT_INJECTION
// Lets each allocation of the mapping fail in turn, n = 0, 1, 2 and so on, until a run needs no
// more than n and succeeds.
TEST(StringCase, FailedAllocationLeavesTheText) {
    for (long n = 0;; ++n) {
        // Ends the loop if the mapping fails for every n.
        ASSERT_LT(n, 50) << "never succeeded";
        // Built anew before injection starts, so its own allocations are not counted. The result
        // is longer than the text, five characters from four.
        XoStringHolder string = MakeMutable("gro\xDF");
        XoMemoryFailAfter(n);
        bool mapped = XoStringUppercaseFully(string.get(), nullptr);
        XoMemoryFailAfter(-1);
        if (mapped) {
            EXPECT_EQ(UnitsOf(string.get()), u"GROSS");
            break;
        }
        EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        // A failed mapping must leave the old text whole, with no half-mapped "GRO".
        EXPECT_EQ(UnitsOf(string.get()), u"gro\u00DF");
    }
}
#endif

} // namespace
