// Strings: storage choice, the native character set, facts, copies and copy-on-write,
// substrings, reversal, queries and character access.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Exercises the life of a string: how its storage is chosen, how copies share a text until one
// changes, how native renderings are made, and how appending and freezing behave. Two storages run
// through it all: native, one byte per character, and UTF-16 for text with a unit that has no
// native byte. Most tests compare a string's units or native characters with an expected text, and
// use pointer identity or flags to tell sharing from copying. Holders keep references for their
// scope; where a test handles a bare reference, it has to balance the count by hand.
TEST(StringNativeSet, MapsTheHighBytesAndRefusesTheOtherControls) {
    EXPECT_EQ(XoNativeCharToCodepoint(0x80), 0x20ACu);
    // Byte 0x81 stands for its own code point, unlike 0x80, which stands for U+20AC.
    EXPECT_EQ(XoNativeCharToCodepoint(0x81), 0x81u);
    EXPECT_EQ(XoNativeCharToCodepoint(0x9F), 0x178u);
    EXPECT_EQ(XoNativeCharToCodepoint(0xE9), 0xE9u);
    uint8_t native = 0;
    EXPECT_TRUE(XoUnicharToNativeChar(0x20AC, native));
    EXPECT_EQ(native, 0x80);
    EXPECT_TRUE(XoUnicharToNativeChar(0x81, native));
    EXPECT_EQ(native, 0x81);
    // U+0080 is refused although it is below 0x100: byte 0x80 already means U+20AC, and narrowing
    // by value would change the character. U+0082 and U+0099 are refused in the same way.
    for (XoUnichar unit : {u'\u0080', u'\u0082', u'\u0099', u'\u0100', u'\u4E2D'})
        EXPECT_FALSE(XoUnicharToNativeChar(unit, native)) << std::hex << unsigned(unit);
    // Every byte goes to its code point and back.
    for (int b = 0; b < 256; ++b) {
        // A full round trip proves that no two bytes share a code point. ASSERT is used because a
        // refused conversion would leave the previous byte in the variable.
        ASSERT_TRUE(XoUnicharToNativeChar(XoUnichar(XoNativeCharToCodepoint(uint8_t(b))), native)) << b;
        EXPECT_EQ(native, b);
    }
}

TEST(StringNativeSet, CaseTablesPairSixtyBytes) {
    int pairs = 0;
    for (int b = 0; b < 256; ++b) {
        uint8_t lower = XoNativeCharLowercase(uint8_t(b));
        // A byte that changes when lowercased is an uppercase letter, so each pair is counted
        // once, from its upper side.
        if (lower != b) {
            ++pairs;
            EXPECT_EQ(XoNativeCharUppercase(lower), b);
        }
    }
    // 26 ASCII letters, 30 from 0xC0 to 0xDE without the multiplication sign 0xD7, and 4 between
    // 0x80 and 0x9F.
    EXPECT_EQ(pairs, 60);
    EXPECT_EQ(XoNativeCharLowercase(0x9F), 0xFF);
    EXPECT_EQ(XoNativeCharUppercase(0xFF), 0x9F);
    // These bytes have no partner in the native set. 0xD7 and 0xF7 lie 0x20 apart just as letter
    // pairs do, so a rule that only flips that bit would wrongly pair the multiplication and
    // division signs.
    for (uint8_t uncased : {0x83, 0xAA, 0xB5, 0xBA, 0xDF, 0xD7, 0xF7}) {
        EXPECT_EQ(XoNativeCharLowercase(uncased), uncased);
        EXPECT_EQ(XoNativeCharUppercase(uncased), uncased);
    }
}

TEST(StringCreate, StoresNativeWhenEveryUnitHasANativeForm) {
    XoStringHolder native = MakeChars(u"A\u00E9\u20AC");
    EXPECT_TRUE(XoStringIsNative(native.get()));
    // Building a std::string from the bare pointer relies on the terminator after the text.
    EXPECT_EQ(std::string(XoStringGetNativeCharPtr(native.get())), "A\xE9\x80");

    // One unit without a native byte decides for the whole string, so the "A" is stored as UTF-16
    // too.
    XoStringHolder wide = MakeChars(u"A\u0080");
    EXPECT_FALSE(XoStringIsNative(wide.get()));
    EXPECT_EQ(UnitsOf(wide.get()), u"A\u0080");
    // Reading by index answers "?" for a unit without a native form, whereas the pointer call
    // answers null for the whole text.
    EXPECT_EQ(XoStringGetNativeCharAtIndex(wide.get(), 1), '?');
    EXPECT_EQ(XoStringGetNativeCharPtr(wide.get()), nullptr);
}

TEST(StringCreate, AsciiNarrowsWholeAndAnyOtherUnitDecidesAsBefore) {
    std::u16string ascii;
    // Units run from 0x20 to 0x7F and then start again, i = 96 giving 0x20, so all 100 are ASCII.
    for (int i = 0; i < 100; i++)
        ascii.push_back(char16_t(0x20 + i % 0x60));
    XoStringHolder plain = MakeChars(ascii);
    ASSERT_TRUE(XoStringIsNative(plain.get()));
    EXPECT_EQ(UnitsOf(plain.get()), ascii);
    // A native unit past the ASCII ones, first or last, keeps native storage with its byte.
    for (std::u16string text : {ascii + u"\u00E9", u"\u20AC" + ascii}) {
        XoStringHolder native = MakeChars(text);
        EXPECT_TRUE(XoStringIsNative(native.get()));
        EXPECT_EQ(UnitsOf(native.get()), text);
    }
    // The euro sign arrives as unit U+20AC and must be stored as byte 0x80, not as a cut-off low
    // byte, 0xAC.
    EXPECT_EQ(std::string(XoStringGetNativeCharPtr(MakeChars(ascii + u"\u20AC").get())).back(), '\x80');
    // One without a native form, anywhere, makes UTF-16 storage.
    XoStringHolder wide = MakeChars(ascii + u"\u0080" + ascii);
    EXPECT_FALSE(XoStringIsNative(wide.get()));
    EXPECT_EQ(UnitsOf(wide.get()), ascii + u"\u0080" + ascii);
}

TEST(StringCreate, PeekedNativeCharsAreReadWhereTheyLie) {
    XoStringHolder native = MakeChars(u"A\u00E9"), wide = MakeChars(u"A\u0080"), copy;
    uint32_t length = 99;
    const char* chars = XoStringPeekNativeChars(native.get(), length);
    ASSERT_NE(chars, nullptr);
    EXPECT_EQ(std::string(chars, length), "A\xE9");
    // A null answer must leave the length alone, which the 99 makes visible.
    length = 99;
    EXPECT_EQ(XoStringPeekNativeChars(wide.get(), length), nullptr);
    EXPECT_EQ(length, 99u);
    // A mutable copy lends its source's text: the peek reads it there and leaves the copy
    // indirect (the native accessors would make it a text of its own).
    ASSERT_TRUE(XoStringMutableCopy(native.get(), copy.out()));
    // The same pointer as the source's shows that nothing was copied.
    EXPECT_EQ(XoStringPeekNativeChars(copy.get(), length), chars);
    EXPECT_EQ(length, 2u);
    EXPECT_NE(copy.get()->flags & kXoStringFlagIndirect, 0u);
    // Empty text gives a valid pointer and length 0, so null can be read as "not native".
    ASSERT_NE(XoStringPeekNativeChars(kXoEmptyString, length), nullptr);
    EXPECT_EQ(length, 0u);
}

TEST(StringCreate, OneAsciiCharacterIsReadOnlyFromOneNativeCharacterWithoutANumber) {
    EXPECT_EQ(XoStringOneAsciiCharacter(MakeNative("q").get()), 'q');
    EXPECT_EQ(XoStringOneAsciiCharacter(MakeNative("\"").get()), '"');
    EXPECT_EQ(XoStringOneAsciiCharacter(MakeNative("qq").get()), -1);
    // Every refusal is -1, which no ASCII character can equal.
    EXPECT_EQ(XoStringOneAsciiCharacter(kXoEmptyString), -1);
    EXPECT_EQ(XoStringOneAsciiCharacter(MakeChars(u"\u00E9").get()), -1); // native, not ASCII
    EXPECT_EQ(XoStringOneAsciiCharacter(MakeChars(u"\u0080").get()), -1); // stored UTF-16
    // A text that remembers the number it was formatted from answers as a number, never a character.
    XoStringHolder remembered = MakeNative("3");
    ASSERT_TRUE(XoStringSetNumericValue(remembered.get(), 3.0));
    EXPECT_EQ(XoStringOneAsciiCharacter(remembered.get()), -1);
    // A copy that lends another string's text answers with that text.
    XoStringHolder source = MakeNative("z"), copy;
    ASSERT_TRUE(XoStringMutableCopy(source.get(), copy.out()));
    // Makes sure the copy is still lending, or the next check would not reach that case.
    ASSERT_NE(copy.get()->flags & kXoStringFlagIndirect, 0u);
    EXPECT_EQ(XoStringOneAsciiCharacter(copy.get()), 'z');
}

TEST(StringCreate, EmptyTextIsTheConstant) {
    XoStringHolder a, b, c, d, e;
    // A null pointer gives empty text even with a length of 5 beside it.
    ASSERT_TRUE(XoStringCreateWithNativeChars(nullptr, 5, a.out()));
    ASSERT_TRUE(XoStringCreateWithCString("", b.out()));
    ASSERT_TRUE(XoStringCreateWithChars(u"x", 0, c.out()));
    ASSERT_TRUE(XoStringCreateWithStrings(d.out(), kXoEmptyString, kXoEmptyString));
    // The range starts at 9, past the four characters of "true", and is cut to nothing.
    ASSERT_TRUE(XoStringCopySubstring(kXoTrueString, XoRangeMake(9, 3), e.out()));
    for (XoStringRef string : {a.get(), b.get(), c.get(), d.get(), e.get()}) {
        // Compares references, not texts: every route to empty text has to end at the one shared
        // constant.
        EXPECT_EQ(string, kXoEmptyString);
    }
}

TEST(StringCreate, ConstantsHoldTheirTexts) {
    struct Case {
        XoStringRef string;
        std::string text;
    };
    // The NUL text is built with a count because the literal "\0" would convert to an empty
    // std::string.
    const Case cases[] = {
        {kXoEmptyString, ""},      {kXoTrueString, "true"},
        {kXoFalseString, "false"}, {kXoMixedString, "mixed"},
        {kXoCommaString, ","},     {kXoLineEndString, "\n"},
        {kXoTabString, "\t"},      {kXoNulString, std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(XoStringIsNative(c.string));
        EXPECT_FALSE(XoStringIsMutable(c.string));
        EXPECT_EQ(NativeOf(c.string), c.text);
    }
}

TEST(StringCreate, ConcatenationWidensOnlyWhenNeeded) {
    XoStringHolder ab = MakeNative("ab"), wide = MakeChars(u"\u4E2D"), joined, separated, native_separated;
    ASSERT_TRUE(XoStringCreateWithStrings(joined.out(), ab.get(), wide.get()));
    // "ab" is native on its own, but the joined text has a single storage, so it is widened along
    // with U+4E2D.
    EXPECT_FALSE(XoStringIsNative(joined.get()));
    EXPECT_EQ(UnitsOf(joined.get()), u"ab\u4E2D");
    // Both parts are native; the separator U+2028 alone forces UTF-16.
    ASSERT_TRUE(XoStringCreateWithStringsAndSeparator(separated.out(), u'\u2028', ab.get(), ab.get()));
    EXPECT_EQ(UnitsOf(separated.get()), u"ab\u2028ab");
    EXPECT_FALSE(XoStringCanBeNative(separated.get()));
    // U+20AC has native byte 0x80, so this separator keeps the result native.
    ASSERT_TRUE(XoStringCreateWithStringsAndSeparator(native_separated.out(), u'\u20AC', ab.get(), ab.get()));
    EXPECT_TRUE(XoStringIsNative(native_separated.get()));
    // The literal is split because a hex escape takes every hex digit that follows, and "ab" would
    // be read as part of it.
    EXPECT_EQ(NativeOf(native_separated.get()), "ab\x80"
                                                "ab");
}

TEST(StringCreate, BufferTakeoverAndPascalStrings) {
    void* block;
    ASSERT_TRUE(XoMemoryAllocate(3, block));
    std::memcpy(block, "xyz", 3);
    XoStringHolder taken, pascal, empty_pascal;
    // A buffer without room for the terminator is resized.
    ASSERT_TRUE(XoStringCreateWithNativeCharBufferAndRelease(static_cast<char*>(block), 3, 3, taken.out()));
    EXPECT_STREQ(XoStringGetCString(taken.get()), "xyz");
    // The first byte is the length, 3, so the "d" behind "abc" must not be read.
    const uint8_t bytes[] = {3, 'a', 'b', 'c', 'd'};
    ASSERT_TRUE(XoStringCreateWithPascalString(bytes, pascal.out()));
    EXPECT_EQ(NativeOf(pascal.get()), "abc");
    const uint8_t none[] = {0};
    ASSERT_TRUE(XoStringCreateWithPascalString(none, empty_pascal.out()));
    EXPECT_EQ(empty_pascal.get(), kXoEmptyString);
}

TEST(StringCreate, DataBytesBecomeUnitsOneForOne) {
    const uint8_t bytes[] = {0x41, 0x80, 0xFF};
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 3, data.out()));
    XoStringHolder string;
    // Byte 0x80 becomes unit U+0080, not the U+20AC it means as a native character. That unit has
    // no native form, so the string is UTF-16.
    ASSERT_TRUE(XoStringCreateWithDataBytes(data.get(), string.out()));
    EXPECT_FALSE(XoStringIsNative(string.get()));
    EXPECT_EQ(UnitsOf(string.get()), u"A\u0080\u00FF");
}

TEST(StringCreate, LengthsBeyondTheLimitFailWithOutOfMemory) {
    XoStringHolder string;
    // The source holds one character, so the length has to be refused before any of the text is
    // read.
    EXPECT_FALSE(XoStringCreateWithNativeChars("x", 0x7FFFFFFF, string.out()));
    EXPECT_TRUE(CatchOutOfMemory());
    EXPECT_FALSE(XoStringCreateMutable(0x7FFFFFFF, string.out()));
    EXPECT_TRUE(CatchOutOfMemory());
    XoStringHolder text = MakeMutable("abc");
    // A refused append must leave the old text whole, as the last check of this test confirms.
    EXPECT_FALSE(XoStringAppendChars(text.get(), u"x", 0x7FFFFFFF));
    EXPECT_TRUE(CatchOutOfMemory());
    EXPECT_EQ(NativeOf(text.get()), "abc");
}

// --- facts -------------------------------------------------------------------------------------

TEST(StringFacts, ComputedConservativelyForUnicodeText) {
    struct Case {
        std::u16string text;
        bool basic, trivial, can_be_native;
    };
    // "Conservative" shows in the last row: U+4E2D is a plain single unit, and still the text is
    // reported as neither basic nor trivial.
    const Case cases[] = {
        {u"abc", true, true, true},        {u"\r\n", true, true, true},
        {u"e\u0301", false, false, false}, {u"\U0001F600", false, false, false},
        {u"a\u4E2D", false, false, false},
    };
    for (const Case& c : cases) {
        XoStringHolder string = MakeUnicode(c.text);
        // Order matters here. This query does not examine the text and answers false until a later
        // call has worked the facts out, so false means "not known to be", and the same query
        // after them may say true.
        EXPECT_FALSE(XoStringCanBeNative(string.get())) << "facts are computed on demand only";
        EXPECT_EQ(XoStringIsBasic(string.get()), c.basic);
        EXPECT_EQ(XoStringIsTrivial(string.get()), c.trivial);
        EXPECT_EQ(XoStringCanBeNative(string.get()), c.can_be_native);
    }
    XoStringHolder pair = MakeUnicode(u"\U0001F600");
    EXPECT_TRUE(XoStringIsValidSurrogatePair(pair.get(), 0));
    // Index 1 is the trail surrogate, and a pair is recognised only from its lead unit.
    EXPECT_FALSE(XoStringIsValidSurrogatePair(pair.get(), 1));
    EXPECT_EQ(XoStringGetCodepointAtIndex(pair.get(), 0), 0x1F600u);
}

TEST(StringFacts, SurrogateArithmeticRoundTrips) {
    XoUnichar units[2];
    // 0x1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, added to 0xD800 give 0xD83D; its
    // lower ten, 0x200, added to 0xDC00 give 0xDE00.
    ASSERT_EQ(XoStringCodepointToSurrogates(0x1F600, units), 2u);
    EXPECT_EQ(units[0], 0xD83D);
    EXPECT_EQ(units[1], 0xDE00);
    EXPECT_EQ(XoStringSurrogatesToCodepoint(units[0], units[1]), 0x1F600u);
    // The two sides of the boundary: 0x10000 is the first code point that needs a pair, with
    // offset 0 and so lead unit 0xD800, and 0xFFFF is the last that fits one unit.
    EXPECT_EQ(XoStringCodepointToSurrogates(0x10000, units), 2u);
    EXPECT_EQ(units[0], 0xD800);
    EXPECT_EQ(XoStringCodepointToSurrogates(0xFFFF, units), 1u);
}

// --- copies --------------------------------------------------------------------------------------

TEST(StringCopy, MutableCopyOfImmutableIsolatesTheSource) {
    XoStringHolder source = MakeNative("ab"), copy;
    ASSERT_TRUE(XoStringMutableCopy(source.get(), copy.out()));
    EXPECT_TRUE(XoStringIsMutable(copy.get()));
    EXPECT_EQ(XoStringGetLength(copy.get()), 2u);
    // U+0100 has no native form, so the append must both separate the copy from its source and
    // widen it; the source keeps its text and its native storage.
    ASSERT_TRUE(XoStringAppendChar(copy.get(), u'\u0100'));
    EXPECT_FALSE(XoStringIsNative(copy.get()));
    EXPECT_EQ(UnitsOf(copy.get()), u"ab\u0100");
    EXPECT_EQ(NativeOf(source.get()), "ab");
    EXPECT_TRUE(XoStringIsNative(source.get()));
}

TEST(StringCopy, CopiesOfAMutableStringShareThenSeparate) {
    XoStringHolder text = MakeMutable("base"), frozen, sibling;
    // Both copies are taken before any change, so three strings stand on the text "base" when the
    // appends come. Each append must separate its own string and leave the other two as they were.
    ASSERT_TRUE(XoStringCopy(text.get(), frozen.out()));
    ASSERT_TRUE(XoStringMutableCopy(text.get(), sibling.out()));
    EXPECT_FALSE(XoStringIsMutable(frozen.get()));
    ASSERT_TRUE(XoStringAppendNativeChars(text.get(), "+1", 2));
    ASSERT_TRUE(XoStringAppendNativeChars(sibling.get(), "+2", 2));
    EXPECT_EQ(NativeOf(text.get()), "base+1");
    EXPECT_EQ(NativeOf(sibling.get()), "base+2");
    EXPECT_EQ(NativeOf(frozen.get()), "base");

    // When the indirect string is the last holder of a text kept in a buffer of its own (too
    // long to lie in the record's block), it takes the buffer back; a short text is copied.
    for (const std::string& solo : {std::string("solo"), std::string(600, 's')}) {
        XoStringHolder alone = MakeMutable(solo), dropped;
        ASSERT_TRUE(XoStringCopy(alone.get(), dropped.out()));
        // The pointer is noted while the frozen copy still exists. After the reset it is only
        // compared, to see whether the buffer came back.
        const char* handed_over = XoStringGetNativeCharPtr(dropped.get());
        dropped.reset();
        // Only the 600-character text is long enough to have a buffer of its own; for "solo" the
        // pointer may change.
        if (solo.size() > 512) {
            EXPECT_EQ(XoStringGetNativeCharPtr(alone.get()), handed_over);
        }
        ASSERT_TRUE(XoStringAppendNativeChar(alone.get(), '!'));
        EXPECT_EQ(NativeOf(alone.get()), solo + "!");
    }
}

TEST(StringCopy, AndReleaseWithOneReferenceWorksInPlace) {
    // take() hands the holder's reference to the test, so the string has exactly one.
    XoStringRef text = MakeMutable("abc").take();
    XoStringRef frozen;
    ASSERT_TRUE(XoStringCopyAndRelease(text, frozen));
    // With nobody else holding the string it can be frozen where it is. The one reference passes
    // from text to frozen and later to thawed, so a single release at the end balances it.
    EXPECT_EQ(frozen, text);
    EXPECT_FALSE(XoStringIsMutable(frozen));
    XoStringRef thawed;
    ASSERT_TRUE(XoStringMutableCopyAndRelease(frozen, thawed));
    EXPECT_EQ(thawed, frozen);
    EXPECT_TRUE(XoStringIsMutable(thawed));
    ASSERT_TRUE(XoStringAppendNativeChar(thawed, 'd'));
    EXPECT_EQ(NativeOf(thawed), "abcd");
    XoValueRelease(thawed);

    // A shared immutable string is never made mutable in place.
    XoStringHolder shared = MakeNative("s");
    // A second reference to the same string: changing it in place would now be seen through the
    // holder.
    XoStringRef other = XoValueRetainAs(shared.get()), copy;
    // The call uses up the reference in "other", which is why only the copy is released below.
    ASSERT_TRUE(XoStringMutableCopyAndRelease(other, copy));
    EXPECT_NE(copy, shared.get());
    EXPECT_FALSE(XoStringIsMutable(shared.get()));
    XoValueRelease(copy);
}

TEST(StringCopy, SubstringsClampTheirRanges) {
    XoStringHolder hello = MakeNative("hello"), wide = MakeChars(u"h\u4E2Dllo");
    struct Case {
        XoRange range;
        std::string text;
    };
    // The fourth row guards against overflow: 4 + 0xFFFFFFFE wraps to 2 in 32 bits, so an end
    // worked out by plain addition would lie before the start. The text left over is "o". A start
    // equal to the length, as in the last row, gives empty text.
    const Case cases[] = {
        {{2, kXoRangeToEnd}, "llo"}, {{9, 3}, ""}, {{1, 2}, "el"}, {{4, 0xFFFFFFFEu}, "o"}, {{5, 1}, ""},
    };
    for (const Case& c : cases) {
        XoStringHolder copy, mutable_copy;
        ASSERT_TRUE(XoStringCopySubstring(hello.get(), c.range, copy.out()));
        EXPECT_EQ(NativeOf(copy.get()), c.text);
        ASSERT_TRUE(XoStringMutableCopySubstring(hello.get(), c.range, mutable_copy.out()));
        // Holds for empty results too, so a mutable copy cannot hand out the immutable empty
        // constant.
        EXPECT_TRUE(XoStringIsMutable(mutable_copy.get()));
        EXPECT_EQ(NativeOf(mutable_copy.get()), c.text);
    }
    XoStringHolder whole, native_part;
    ASSERT_TRUE(XoStringCopySubstring(hello.get(), XoRangeMake(0, kXoRangeToEnd), whole.out()));
    // The whole of an immutable string is the string itself; no new one is made.
    EXPECT_EQ(whole.get(), hello.get());
    // A substring of UTF-16 text is native when it can be.
    ASSERT_TRUE(XoStringCopySubstring(wide.get(), XoRangeMake(2, 3), native_part.out()));
    EXPECT_TRUE(XoStringIsNative(native_part.get()));
    EXPECT_EQ(NativeOf(native_part.get()), "llo");
}

TEST(StringCopy, ReversalKeepsClustersTogether) {
    struct Case {
        std::u16string text, reversed;
    };
    // A base letter and its mark, and the two halves of a surrogate pair, move as one piece.
    // Carriage return and line feed do not, and come out swapped.
    const Case cases[] = {
        {u"abc", u"cba"},
        {u"abe\u0301", u"e\u0301ba"},
        {u"x\U0001F600y", u"y\U0001F600x"},
        {u"\r\n", u"\n\r"},
        {u"a", u"a"},
    };
    for (const Case& c : cases) {
        XoStringHolder reversed;
        // The first source is UTF-16, the second native wherever the text allows it, so "abc" is
        // reversed in both storages.
        for (XoStringHolder source : {MakeUnicode(c.text), MakeChars(c.text)}) {
            ASSERT_TRUE(XoStringCopyReversed(source.get(), reversed.out()));
            EXPECT_EQ(UnitsOf(reversed.get()), c.reversed);
            EXPECT_FALSE(XoStringIsMutable(reversed.get()));
        }
    }
}

TEST(StringCopy, StorageCopies) {
    XoStringHolder native = MakeNative("a\x80"), unicode, back;
    // Asking for a UTF-16 copy gives UTF-16 even though the text would fit native storage, and
    // 0x80 turns into U+20AC.
    ASSERT_TRUE(XoStringUnicodeCopy(native.get(), unicode.out()));
    EXPECT_FALSE(XoStringIsNative(unicode.get()));
    EXPECT_EQ(UnitsOf(unicode.get()), u"a\u20AC");
    ASSERT_TRUE(XoStringNativeCopy(unicode.get(), back.out()));
    EXPECT_TRUE(XoStringIsNative(back.get()));
    EXPECT_EQ(NativeOf(back.get()), "a\x80");
    XoStringHolder same;
    ASSERT_TRUE(XoStringNativeCopy(native.get(), same.out()));
    // A native immutable string already is its own native copy, so the same reference comes back.
    EXPECT_EQ(same.get(), native.get());
}

// --- native renderings of text that has no lossless native form ----------------------------------

TEST(StringNativize, LossyTextKeepsItsUnitsAndHandsOutARendering) {
    struct Case {
        std::u16string text;
        std::string rendering;
    };
    // The rendering composes before it converts, so "e" and U+0301 become one byte, 0xE9. A
    // surrogate pair gives a single "?", not one for each unit. The rendering can therefore be
    // shorter than the text.
    const Case cases[] = {
        {u"a\u4E2Db", "a?b"},
        {u"e\u0301", "\xE9"},
        {u"\U0001F600!", "?!"},
    };
    for (const Case& c : cases) {
        XoStringHolder string = MakeUnicode(c.text);
        // A second reference to the same string, through which any change made in place would be
        // noticed.
        XoStringRef other_holder = XoValueRetainAs(string.get());
        uint32_t hash = XoStringHash(string.get(), kXoStringOptionsExact);

        uint32_t length = 0;
        const char* chars = XoStringGetNativeCharPtrAndLength(string.get(), length);
        ASSERT_NE(chars, nullptr);
        // The length goes with the rendering, not the text: "a" followed by U+4E2D and "b" gives 3
        // for both, while "e" with its mark has two units and gives 1.
        EXPECT_EQ(std::string(chars, length), c.rendering);
        EXPECT_STREQ(XoStringGetCString(string.get()), c.rendering.c_str());
        // True means that a native form can be had, not that the storage changed; the next check
        // still finds UTF-16.
        EXPECT_TRUE(XoStringNativize(other_holder));

        // Neither holder sees its text, length or hash change.
        EXPECT_FALSE(XoStringIsNative(other_holder));
        EXPECT_EQ(UnitsOf(other_holder), c.text);
        EXPECT_EQ(XoStringHash(other_holder, kXoStringOptionsExact), hash);

        // The native copy is a separate string.
        XoStringHolder native;
        ASSERT_TRUE(XoStringNativeCopy(string.get(), native.out()));
        EXPECT_TRUE(XoStringIsNative(native.get()));
        EXPECT_EQ(NativeOf(native.get()), c.rendering);
        // Balances the retain at the top of the loop.
        XoValueRelease(other_holder);
    }
}

TEST(StringNativize, LosslessTextBecomesNativeInPlace) {
    XoStringHolder string = MakeUnicode(u"caf\u00E9\u20AC");
    uint32_t hash = XoStringHash(string.get(), kXoStringOptionsExact);
    ASSERT_TRUE(XoStringNativize(string.get()));
    EXPECT_TRUE(XoStringIsNative(string.get()));
    EXPECT_EQ(NativeOf(string.get()), "caf\xE9\x80");
    // The hash runs over UTF-16 units whatever the storage, so a value taken earlier stays valid
    // after the conversion.
    EXPECT_EQ(XoStringHash(string.get(), kXoStringOptionsExact), hash);
    // Widening back for pointer access loses nothing either.
    const XoUnichar* units = XoStringGetCharPtr(string.get());
    ASSERT_NE(units, nullptr);
    // Read up to a terminating zero unit, so the widened buffer must have one.
    EXPECT_EQ(std::u16string(units), u"caf\u00E9\u20AC");
}

TEST(StringNativize, RenderingFollowsChangesOfTheText) {
    XoStringHolder source = MakeUnicode(u"e\u0301"), text;
    ASSERT_TRUE(XoStringMutableCopy(source.get(), text.out()));
    // Makes a first rendering, which the append below turns out of date.
    EXPECT_STREQ(XoStringGetCString(text.get()), "\xE9");
    ASSERT_TRUE(XoStringAppendNativeChars(text.get(), "x", 1));
    // Had the earlier rendering been kept, the "x" would be missing here.
    EXPECT_STREQ(XoStringGetCString(text.get()), "\xE9x");
    // The copy was lent this text at first; neither the renderings nor the append may reach back
    // into it.
    EXPECT_EQ(UnitsOf(source.get()), u"e\u0301");
}

// --- queries ---------------------------------------------------------------------------------------

TEST(StringQueries, IsIntegerAcceptsOnlyPlainDecimalIntegers) {
    struct Case {
        const char* text;
        bool integer;
    };
    // A leading zero is accepted only when it is the sole digit, so "0" and "-0" pass but "00" and
    // "007" do not. Signs other than minus, spaces, and anything after the digits are refused.
    const Case cases[] = {
        {"0", true},  {"-12", true}, {"-0", true},   {"42", true},  {"007", false}, {"", false},
        {"-", false}, {"+1", false}, {"1.5", false}, {"1a", false}, {"00", false},  {" 1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XoStringIsInteger(MakeNative(c.text).get()), c.integer) << c.text;
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        // The same text as UTF-16, since both storages have to follow the same rule.
        EXPECT_EQ(XoStringIsInteger(MakeUnicode(wide).get()), c.integer) << c.text;
    }
}

TEST(StringQueries, NumericValueIsCachedOnImmutableStringsOnly) {
    XoStringHolder immutable = MakeNative("12"), text = MakeMutable("12");
    double value = 0;
    // The text "12" is not parsed on request: there is no number until one has been set.
    EXPECT_FALSE(XoStringGetNumericValue(immutable.get(), value));
    EXPECT_TRUE(XoStringSetNumericValue(immutable.get(), 12.0));
    EXPECT_TRUE(XoStringGetNumericValue(immutable.get(), value));
    EXPECT_EQ(value, 12.0);
    // A mutable text could change and leave the number behind, so it is not remembered. This is an
    // ordinary "no" and raises no error.
    EXPECT_FALSE(XoStringSetNumericValue(text.get(), 12.0));
    EXPECT_FALSE(XoErrorIsPending());
}

TEST(StringQueries, CharacterAccessBeyondTheEndAnswersZero) {
    XoStringHolder native = MakeNative("ab"), wide = MakeUnicode(u"a\u4E2D");
    // Index 2 is the length, the first position outside the text.
    EXPECT_EQ(XoStringGetCharAtIndex(native.get(), 2), 0);
    EXPECT_EQ(XoStringGetCharAtIndex(wide.get(), 1), 0x4E2D);
    EXPECT_EQ(XoStringGetCharAtIndex(wide.get(), 7), 0);
    XoUnichar buffer[4] = {};
    // Ten units are asked for from index 1 and one is there; the return value is the number
    // actually written.
    EXPECT_EQ(XoStringGetChars(native.get(), XoRangeMake(1, 10), buffer), 1u);
    EXPECT_EQ(buffer[0], u'b');
    // A null reference counts as empty, and its C string is null, not "".
    EXPECT_TRUE(XoStringIsEmpty(nullptr));
    EXPECT_EQ(XoStringGetCString(nullptr), nullptr);
}

TEST(StringAppend, WidensNativeTextAndGrowsInSteps) {
    XoStringHolder text = MakeMutable("ab");
    ASSERT_TRUE(XoStringAppendChar(text.get(), u'\u4E2D'));
    EXPECT_FALSE(XoStringIsNative(text.get()));
    // The text is UTF-16 by now, so native byte 0x80 has to be converted to U+20AC instead of
    // being widened to U+0080.
    ASSERT_TRUE(XoStringAppendNativeChars(text.get(), "\x80", 1));
    EXPECT_EQ(UnitsOf(text.get()), u"ab\u4E2D\u20AC");
    // Source and target are the same string, so the four units to copy must be settled before the
    // length grows and must survive a move of the buffer.
    ASSERT_TRUE(XoStringAppend(text.get(), text.get()));
    EXPECT_EQ(UnitsOf(text.get()), u"ab\u4E2D\u20AC"
                                   u"ab\u4E2D\u20AC");

    std::string expected;
    XoStringHolder grown = MakeMutable("");
    for (int i = 0; i < 300; ++i) {
        ASSERT_TRUE(XoStringAppendNativeChar(grown.get(), char('a' + i % 26)));
        expected += char('a' + i % 26);
    }
    EXPECT_EQ(NativeOf(grown.get()), expected);
    // Appending a stretch of its own buffer.
    const char* own = XoStringGetNativeCharPtr(grown.get());
    ASSERT_TRUE(XoStringAppendNativeChars(grown.get(), own, 300));
    EXPECT_EQ(NativeOf(grown.get()), expected + expected);
}

// Short texts lie in the string's own block, long ones in a buffer of their own: every
// operation gives the same text on either side of the limit and across it.
TEST(StringStorage, TextsOnEitherSideOfTheBlockLimitBehaveAlike) {
    // The lengths crowd around 64, 256 and 512 because a unit takes one byte in native storage and
    // two in UTF-16: 256 units fill 256 bytes or 512. Both storages thus cross a 512-byte mark
    // within the list.
    for (uint32_t length : {0u, 1u, 62u, 63u, 64u, 254u, 255u, 256u, 510u, 511u, 512u, 513u, 1000u}) {
        for (bool wide : {false, true}) {
            SCOPED_TRACE(testing::Message() << "length " << length << (wide ? " UTF-16" : " native"));
            std::u16string text;
            // In the wide run units 3, 10, 17 and so on are U+4E2D. Lengths 0 and 1 have none and
            // are native in both runs.
            for (uint32_t i = 0; i < length; ++i)
                text += wide && i % 7 == 3 ? u'\u4E2D' : char16_t(u'a' + i % 26);
            XoStringHolder string = MakeChars(text), copy, frozen, reversed, part;
            EXPECT_EQ(UnitsOf(string.get()), text);
            // Copy on write: the mutable copy changes, the original does not.
            ASSERT_TRUE(XoStringMutableCopy(string.get(), copy.out()));
            ASSERT_TRUE(XoStringAppendChars(copy.get(), u"\u4E2D!", 2));
            EXPECT_EQ(UnitsOf(copy.get()), text + u"\u4E2D!");
            EXPECT_EQ(UnitsOf(string.get()), text);
            // Freezing and thawing hand the text back and forth.
            ASSERT_TRUE(XoStringCopy(copy.get(), frozen.out()));
            // The frozen copy was taken just before, so this append has to leave it without the
            // "xyz".
            ASSERT_TRUE(XoStringAppendNativeChars(copy.get(), "xyz", 3));
            EXPECT_EQ(UnitsOf(frozen.get()), text + u"\u4E2D!");
            EXPECT_EQ(UnitsOf(copy.get()), text + u"\u4E2D!xyz");
            // Growing one unit at a time from an empty mutable string.
            XoStringHolder grown;
            ASSERT_TRUE(XoStringCreateMutable(0, grown.out()));
            for (char16_t unit : text)
                ASSERT_TRUE(XoStringAppendChar(grown.get(), unit));
            EXPECT_EQ(UnitsOf(grown.get()), text);
            // Doubles the text from its own buffer, so a text below the limit can cross it while
            // it is still being read.
            ASSERT_TRUE(XoStringAppend(grown.get(), grown.get()));
            EXPECT_EQ(UnitsOf(grown.get()), text + text);
            // Native forms: in place when lossless, else a rendering beside the text.
            uint32_t native_length = 0;
            ASSERT_NE(XoStringGetNativeCharPtrAndLength(string.get(), native_length), nullptr);
            // The rendering is as long as the text because each U+4E2D gives exactly one "?".
            EXPECT_EQ(native_length, length);
            EXPECT_EQ(UnitsOf(string.get()), text);
            // (Not the empty string: that is the shared constant, which must stay native.)
            if (length > 0) {
                ASSERT_NE(XoStringGetCharPtr(string.get()), nullptr);
                EXPECT_EQ(UnitsOf(string.get()), text);
            }
            ASSERT_TRUE(XoStringCopyReversed(string.get(), reversed.out()));
            // Plain reversal of the units is a fair reference here, as the text has no marks and
            // no surrogate pairs.
            EXPECT_EQ(UnitsOf(reversed.get()), std::u16string(text.rbegin(), text.rend()));
            // At lengths 0 and 1 the part is empty, and it must still be mutable for the append
            // that follows.
            ASSERT_TRUE(XoStringMutableCopySubstring(string.get(), XoRangeMake(1, length / 2), part.out()));
            // 600 more characters carry the part past the limit, whatever length it started with.
            ASSERT_TRUE(XoStringAppendNativeChars(part.get(), std::string(600, 'p').c_str(), 600));
            // substr throws when the start lies beyond the end, so empty text starts at 0 instead
            // of 1.
            EXPECT_EQ(UnitsOf(part.get()),
                      text.substr(length > 0 ? 1 : 0, length / 2) + std::u16string(600, u'p'));
        }
    }
}

TEST(StringAppend, ImmutableStringsRefuseChange) {
    XoStringHolder text = MakeNative("fixed");
    EXPECT_FALSE(XoStringAppendNativeChar(text.get(), '!'));
    EXPECT_TRUE(XoErrorIsPending());
    // The pending error outlives the failed call and is cleared here, so it does not reach later
    // checks.
    XoErrorReset();
    EXPECT_EQ(NativeOf(text.get()), "fixed");
}

TEST(StringValue, KindOperationsFollowTheStringRules) {
    XoStringHolder native = MakeNative("text"), wide = MakeUnicode(u"text"), description;
    // The general value calls have to reach the string rules: equal texts in different storage are
    // equal and hash alike.
    EXPECT_TRUE(XoValueIsEqualTo(native.get(), wide.get()));
    EXPECT_EQ(XoValueHash(native.get()), XoValueHash(wide.get()));
    ASSERT_TRUE(XoValueCopyDescription(native.get(), description.out()));
    // The description is the text in double quotes, so six characters for "text".
    EXPECT_EQ(NativeOf(description.get()), "\"text\"");
    XoStringHolder text = MakeMutable("m");
    // A bare reference, not a holder, so the copy is released by hand below.
    XoValueRef copy;
    ASSERT_TRUE(XoValueCopy(text.get(), copy));
    // Copying through the general call freezes a mutable string, just as the string's own copy
    // does.
    EXPECT_FALSE(XoStringIsMutable(static_cast<XoStringRef>(copy)));
    XoValueRelease(copy);
}

} // namespace
