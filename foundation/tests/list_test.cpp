// List builders: element texts, delimiters, copies, the value-layer hooks and clean failure
// when memory runs out.
#include "foundation/tests/test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/list.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/value.h"
#include "foundation/values/value_record.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Checks list builders mainly through the text they produce: Text copies a list out as a string,
// and comparing that with a literal covers order, delimiters and element conversion at once.
// MakeMutable supplies fresh builders whose reference the caller owns, either in an XoAutoRef or
// by hand. Where a call has to be refused, the test takes the pending error before it goes on.
// With TARVISH_FAULT_INJECTION, a last test repeats operations with a later allocation failing
// each time and compares the builder with its state beforehand.
std::string Text(XoListRef list) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoListCopyAsString(list, string.out()));
    // The characters are copied into the std::string before the XoAutoRef lets go of the string
    // that owns them.
    return XoStringGetCString(string.get());
}

XoListRef MakeMutable(char delimiter) {
    XoListRef list = nullptr;
    EXPECT_TRUE(XoListCreateMutable(delimiter, list));
    return list;
}

TEST(List, ElementTextsByKind) {
    XoAutoRef<XoString> string;
    ASSERT_TRUE(XoStringCreateWithCString("a", string.out()));
    XoAutoRef<XoNumber> one, half;
    ASSERT_TRUE(XoNumberCreateWithInteger(1, one.out()));
    ASSERT_TRUE(XoNumberCreateWithReal(0.5, half.out()));
    XoAutoRef<XoName> name;
    ASSERT_TRUE(XoNameCreateWithNativeChars("Key", 3, name.out()));
    // The inner list has its own delimiter, which shows that it is joined by '+' first and then
    // added to the outer list as the one element x+y.
    XoAutoRef<XoList> inner(MakeMutable('+'));
    ASSERT_TRUE(XoListAppendNativeChars(inner.get(), "x", 1));
    ASSERT_TRUE(XoListAppendNativeChars(inner.get(), "y", 1));
    const uint8_t bytes[] = {1, 2};
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 2, data.out()));

    XoAutoRef<XoList> list(MakeMutable(','));
    for (XoValueRef value :
         std::initializer_list<XoValueRef>{string.get(), one.get(), kXoTrue, kXoFalse, name.get(),
                                           inner.get(), kXoEmptyList, half.get(), data.get()})
        ASSERT_TRUE(XoListAppend(list.get(), value));
    // The empty list still counts as an element, hence the two commas in a row. The real number
    // comes out with six decimals, and the data value as a description with its byte count.
    EXPECT_EQ(Text(list.get()), "a,1,true,false,Key,x+y,,0.500000,<data: 2 B>");
}

TEST(List, Delimiters) {
    XoAutoRef<XoList> comma(MakeMutable(','));
    EXPECT_TRUE(XoListIsEmpty(comma.get()));
    // An empty text is an element too: the list stops being empty although its text is still "".
    // The next append must therefore put a delimiter first and give ",b". A builder that judged by
    // the length of its text would give "b".
    ASSERT_TRUE(XoListAppend(comma.get(), kXoEmptyString));
    EXPECT_FALSE(XoListIsEmpty(comma.get()));
    EXPECT_EQ(Text(comma.get()), "");
    ASSERT_TRUE(XoListAppendNativeChars(comma.get(), "b", 1));
    EXPECT_EQ(Text(comma.get()), ",b");

    XoAutoRef<XoString> separator;
    ASSERT_TRUE(XoStringCreateWithCString(" | ", separator.out()));
    XoAutoRef<XoList> wide;
    ASSERT_TRUE(XoListCreateMutableWithDelimiterString(separator.get(), wide.out()));
    ASSERT_TRUE(XoListAppendFormat(wide.get(), "%d-%d", 3, 4));
    XoAutoRef<XoString> source;
    ASSERT_TRUE(XoStringCreateWithCString("abcdef", source.out()));
    // Offset 2 and length 3 of "abcdef" pick out "cde".
    ASSERT_TRUE(XoListAppendSubstring(wide.get(), source.get(), XoRangeMake(2, 3)));
    // The list is source and target at once. Its text, "3-4 | cde", has to be taken as it was
    // before the new delimiter went in, or the added part would end in a stray " | ".
    ASSERT_TRUE(XoListAppend(wide.get(), wide.get())); // its own text so far
    EXPECT_EQ(Text(wide.get()), "3-4 | cde | 3-4 | cde");

    XoAutoRef<XoList> none;
    // With an empty delimiter the elements run together, so "ab" and "cd" give "abcd".
    ASSERT_TRUE(XoListCreateMutableWithDelimiterString(kXoEmptyString, none.out()));
    ASSERT_TRUE(XoListAppendNativeChars(none.get(), "ab", 2));
    ASSERT_TRUE(XoListAppendNativeChars(none.get(), "cd", 2));
    EXPECT_EQ(Text(none.get()), "abcd");
}

TEST(List, CopiesAndStrings) {
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoListCopyAsString(kXoEmptyList, text.out()));
    // Compares references, not characters: the empty list answers with the shared empty string.
    EXPECT_EQ(text.get(), kXoEmptyString);

    XoAutoRef<XoList> list(MakeMutable('\t'));
    ASSERT_TRUE(XoListAppendNativeChars(list.get(), "a", 1));
    XoAutoRef<XoList> copy;
    ASSERT_TRUE(XoListCopy(list.get(), copy.out()));
    ASSERT_TRUE(XoListCopyAsString(list.get(), text.out()));
    // The append comes after both the copy and the string were taken. They must keep "a" while the
    // builder moves on to "a\tb", so neither may see later changes to the builder's text.
    ASSERT_TRUE(XoListAppendNativeChars(list.get(), "b", 1));
    EXPECT_EQ(Text(copy.get()), "a");
    EXPECT_TRUE(XoStringIsEqualToCString(text.get(), "a", kXoStringOptionsExact));
    EXPECT_FALSE(XoStringIsMutable(text.get()));
    EXPECT_EQ(Text(list.get()), "a\tb");
    // The copy is immutable; later appends to it are refused.
    EXPECT_FALSE(XoListAppendNativeChars(copy.get(), "c", 1));
    EXPECT_TRUE(TakePendingError());

    // Held as a plain reference because the two calls below each consume the one they are given.
    // An XoAutoRef would release it a second time.
    XoListRef only = MakeMutable(',');
    ASSERT_TRUE(XoListAppendNativeChars(only, "z", 1));
    XoListRef frozen;
    ASSERT_TRUE(XoListCopyAndRelease(only, frozen));
    // The test held the sole reference, so the builder itself comes back frozen and no second list
    // is made.
    EXPECT_EQ(frozen, only);
    XoStringRef string;
    ASSERT_TRUE(XoListCopyAsStringAndRelease(frozen, string));
    EXPECT_TRUE(XoStringIsEqualToCString(string, "z", kXoStringOptionsExact));
    // The list went with the call before, so the string is all that is left to release.
    XoValueRelease(string);
}

// The first list holds the one element "p;q", the second holds "p" and "q" joined by ';'. Their
// texts match, so they count as equal although their elements differ.
TEST(List, ValueLayerHooksUseTheText) {
    XoAutoRef<XoList> a(MakeMutable(',')), b(MakeMutable(';')), empty(MakeMutable(':'));
    ASSERT_TRUE(XoListAppendNativeChars(a.get(), "p;q", 3));
    ASSERT_TRUE(XoListAppendNativeChars(b.get(), "p", 1));
    ASSERT_TRUE(XoListAppendNativeChars(b.get(), "q", 1));
    EXPECT_TRUE(XoValueIsEqualTo(a.get(), b.get()));
    // Equal values need equal hashes, or a hashed lookup would miss one of them.
    EXPECT_EQ(XoValueHash(a.get()), XoValueHash(b.get()));
    EXPECT_TRUE(XoValueIsEqualTo(empty.get(), kXoEmptyList));
    EXPECT_EQ(XoValueHash(empty.get()), XoStringHash(kXoEmptyString, kXoStringOptionsExact));
    XoAutoRef<XoString> description;
    ASSERT_TRUE(XoValueCopyDescription(a.get(), description.out()));
    // The description puts the text in quotes, unlike the plain string copy.
    EXPECT_TRUE(XoStringIsEqualToCString(description.get(), "\"p;q\"", kXoStringOptionsExact));
}

// The constant is shared, so an append that got through would show up wherever kXoEmptyList is
// used.
TEST(List, SharedEmptyBuilderRefusesAppends) {
    EXPECT_FALSE(XoListAppend(kXoEmptyList, kXoTrue));
    EXPECT_TRUE(TakePendingError());
    EXPECT_TRUE(XoListIsEmpty(kXoEmptyList));
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ListFaults, AppendsAndCopiesFailCleanly) {
    XoAutoRef<XoNumber> number;
    ASSERT_TRUE(XoNumberCreateWithInteger(12345, number.out()));
    // Each operation answers false on failure and releases what it made on success, so it can be
    // repeated without a leak. The list passed in still belongs to the caller.
    const std::function<bool(XoListRef)> operations[] = {
        [&](XoListRef l) { return XoListAppend(l, number.get()); },
        [](XoListRef l) { return XoListAppendNativeChars(l, "tail", 4); },
        // Long enough that the text must grow after the delimiter would have fitted.
        [](XoListRef l) {
            const std::string longer(300, 'w');
            return XoListAppendNativeChars(l, longer.data(), uint32_t(longer.size()));
        },
        [](XoListRef l) { return XoListAppendFormat(l, "%s/%d", "x", 7); },
        [](XoListRef l) { return XoListAppend(l, l); },
        [](XoListRef l) {
            XoListRef made;
            if (!XoListCopy(l, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoListRef l) {
            XoStringRef made;
            if (!XoListCopyAsString(l, made)) return false;
            XoValueRelease(made);
            return true;
        },
        [](XoListRef) {
            // Makes a builder of its own and ignores the subject, so the subject must come through
            // unchanged here as well.
            XoListRef made;
            if (!XoListCreateMutable(';', made)) return false;
            XoValueRelease(made);
            return true;
        },
    };
    // An empty builder (the first append creates the text) and one with text already.
    const std::function<XoListRef()> subjects[] = {
        [] { return MakeMutable(','); },
        [] {
            XoListRef list = MakeMutable(',');
            EXPECT_TRUE(XoListAppendNativeChars(list, "head", 4));
            return list;
        },
    };
    for (const auto& operation : operations) {
        for (const auto& make_subject : subjects) {
            // Here n moves the failing allocation along. If an operation allocates twice, the
            // rounds n = 0 and n = 1 fail and n = 2 succeeds, which ends the loop.
            for (long n = 0;; ++n) {
                ASSERT_LT(n, 100) << "the operation never succeeded";
                // A fresh subject for each round, made before failures are switched on, so no
                // round starts from what an earlier one left behind.
                XoAutoRef<XoList> subject(make_subject());
                // Recorded apart from the text, since a list with one empty element also has the
                // text "".
                bool was_empty = XoListIsEmpty(subject.get());
                std::string before = Text(subject.get());
                XoMemoryFailAfter(n);
                bool succeeded = operation(subject.get());
                // Switched off before the checks, because Text itself has to make a string.
                XoMemoryFailAfter(-1);
                if (succeeded) break;
                EXPECT_TRUE(TakePendingError()) << "failure " << n;
                EXPECT_EQ(XoListIsEmpty(subject.get()), was_empty) << "failure " << n;
                // A failed append must take back its delimiter too: "head" may not turn into
                // "head,".
                EXPECT_EQ(Text(subject.get()), before) << "failure " << n;
            }
        }
    }
}
#endif

} // namespace
