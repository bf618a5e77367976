// Engine value utilities: emptiness, string forms, strict parses, the integer-key rule and the
// array tests built on it, entry sizes, list appends and the engine's type conversions.
#include "foundation/tests/string_test_support.h"
#include "foundation/text/number_format.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/list.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "foundation/values/set.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value_utilities.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace {

using XoValueHolder = XoAutoRef<XoValueHeader>;

// The byte count comes from the view, so the text needs no terminator. A failure is recorded with
// EXPECT_TRUE because the ASSERT macros return void and cannot be used in a function that returns
// a value; the helpers below do the same.
XoAutoRef<XoName> Name(std::string_view text) {
    XoAutoRef<XoName> name;
    EXPECT_TRUE(XoNameCreateWithNativeChars(text.data(), uint32_t(text.size()), name.out()));
    return name;
}

// The holder is built straight from the raw reference and adopts it without a retain, so the
// reference made by the create call is released once, when the holder goes.
XoValueHolder Real(double value) {
    XoNumberRef number = nullptr;
    EXPECT_TRUE(XoNumberCreateWithReal(value, number));
    return XoValueHolder(number);
}

XoValueHolder Integer(int32_t value) {
    XoNumberRef number = nullptr;
    EXPECT_TRUE(XoNumberCreateWithInteger(value, number));
    return XoValueHolder(number);
}

// The bytes are counted, so a zero byte inside the text reaches the data value. The conversion row
// with "1\0" depends on this.
XoValueHolder Bytes(std::string_view bytes) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(
        XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()), data));
    return XoValueHolder(data);
}

// Adopting would drop a reference the caller only borrows, such as kXoTrue or the value of another
// holder. The retain here balances the release the holder makes later.
XoValueHolder Retained(XoValueRef value) {
    return XoValueHolder(XoValueRetain(value));
}

// A mutable array of the pairs, stored in order.
XoAutoRef<XoArray> ArrayOf(std::vector<std::pair<std::string, XoValueHolder>> entries) {
    XoAutoRef<XoArray> array;
    EXPECT_TRUE(XoArrayCreateMutable(array.out()));
    // Each key name is a temporary that is released at the end of its statement, so the array has
    // to keep its own reference to it.
    for (auto& [key, value] : entries)
        EXPECT_TRUE(XoArrayStoreValue(array.get(), true, Name(key).get(), value.get()));
    return array;
}

// For tests that look only at the keys: each entry gets the same value, true, with a reference of
// its own.
XoAutoRef<XoArray> ArrayWithKeys(std::vector<std::string> keys) {
    std::vector<std::pair<std::string, XoValueHolder>> entries;
    for (auto& key : keys)
        entries.emplace_back(key, Retained(kXoTrue));
    return ArrayOf(std::move(entries));
}

XoAutoRef<XoList> MutableList(char delimiter) {
    XoAutoRef<XoList> list;
    EXPECT_TRUE(XoListCreateMutable(delimiter, list.out()));
    return list;
}

std::string ListText(XoListRef list) {
    XoStringHolder text;
    EXPECT_TRUE(XoListCopyAsString(list, text.out()));
    return NativeOf(text.get());
}

// Catches the pending error and tells whether it is a generic error.
bool CatchGeneric() {
    // Stays unset until the catch succeeds, so it must not be read on the early return.
    XoErrorRef error;
    if (!XoErrorCatch(error)) return false;
    // Types are compared by identity, and before the release, since the error may not outlive it.
    bool generic = XoErrorGetType(error) == kXoGenericErrorTypeInfo;
    XoValueRelease(error);
    return generic;
}

// --- emptiness and string forms --------------------------------------------------------------------

TEST(ValueUtilities, EmptinessByKind) {
    // Built ahead of the table because the append has to be checked first. Appending the empty
    // text still adds an element, so this list counts as non-empty while a fresh one counts as
    // empty.
    XoAutoRef<XoList> appended_empty = MutableList(',');
    ASSERT_TRUE(XoListAppendCString(appended_empty.get(), ""));
    // Names, strings, data, arrays and list builders are empty when they hold nothing. Zero,
    // false, the empty proper list and the empty set hold nothing either, or look as if they do,
    // yet do not count. Typed holders give up their reference through take(), so the table's
    // holder becomes the owner.
    struct {
        const char* what;
        XoValueHolder value;
        bool empty;
    } cases[] = {
        {"null", Retained(kXoNull), true},
        {"empty name", Retained(kXoEmptyName), true},
        {"empty string", Retained(kXoEmptyString), true},
        {"empty mutable string", XoValueHolder(MakeMutable("").take()), true},
        {"empty data", Retained(kXoEmptyData), true},
        {"empty array", Retained(kXoEmptyArray), true},
        {"fresh list builder", XoValueHolder(MutableList(',').take()), true},
        {"list builder given the empty text", XoValueHolder(appended_empty.take()), false},
        {"zero", Retained(kXoZero), false},
        {"false", Retained(kXoFalse), false},
        {"empty proper list", Retained(kXoEmptyProperList), false},
        {"empty set", Retained(XoSetGetEmpty()), false},
        {"string", XoValueHolder(MakeNative("a").take()), false},
        {"name", XoValueHolder(Name("a").take()), false},
        {"array", XoValueHolder(ArrayWithKeys({"k"}).take()), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XoValueIsEmpty(c.value.get()), c.empty) << c.what;
    // Both constants are empty by the table above, so emptiness alone cannot tell an array from a
    // string.
    EXPECT_TRUE(XoValueIsArray(kXoEmptyArray));
    EXPECT_FALSE(XoValueIsArray(kXoEmptyString));
}

TEST(ValueUtilities, StringFormsByKind) {
    // Reals show at most six decimals here and drop trailing zeros: 3.0 gives "3", 1/3 gives
    // "0.333333", and -1e-7 rounds to "0" without a minus sign. Byte 0x80 in data becomes U+20AC.
    // An array converts successfully, but to the empty string.
    struct {
        const char* what;
        XoValueHolder value;
        std::u16string expected;
    } cases[] = {
        {"null", Retained(kXoNull), u""},
        {"true", Retained(kXoTrue), u"true"},
        {"false", Retained(kXoFalse), u"false"},
        {"3.5", Real(3.5), u"3.5"},
        {"3.0", Real(3.0), u"3"},
        {"1/3", Real(1.0 / 3.0), u"0.333333"},
        {"tiny negative", Real(-1e-7), u"0"},
        {"integer", Integer(-42), u"-42"},
        {"name", XoValueHolder(Name("Key").take()), u"Key"},
        {"string", XoValueHolder(MakeUnicode(u"a\u4E2D").take()), u"a\u4E2D"},
        {"data as native text", Bytes("a\x80z"), u"a\u20ACz"},
        {"array", XoValueHolder(ArrayWithKeys({"k"}).take()), u""},
    };
    for (const auto& c : cases) {
        XoStringHolder text;
        ASSERT_TRUE(XoValueConvertToString(c.value.get(), text.out())) << c.what;
        EXPECT_EQ(UnitsOf(text.get()), c.expected) << c.what;
        EXPECT_FALSE(XoStringIsMutable(text.get())) << c.what;
    }
    // A mutable string gives an immutable copy that later changes do not reach.
    XoStringHolder mutable_text = MakeMutable("abc");
    XoStringHolder copy;
    ASSERT_TRUE(XoValueConvertToString(mutable_text.get(), copy.out()));
    // Had the conversion handed back the mutable string itself, the copy would now read "abcd".
    ASSERT_TRUE(XoStringAppendNativeChars(mutable_text.get(), "d", 1));
    EXPECT_EQ(NativeOf(copy.get()), "abc");
}

// The kinds after arrays have no string form: a failure with a reason, never a success that
// leaves the output unwritten.
TEST(ValueUtilities, KindsWithoutStringFormFail) {
    // The table below holds plain references, so this holder must keep the list alive until the
    // loop ends.
    XoAutoRef<XoList> list = MutableList(',');
    XoValueRef values[] = {list.get(), XoSetGetEmpty(), kXoEmptyProperList, kXoNumberTypeInfo};
    for (XoValueRef value : values) {
        // Starts as null so that the check after the call shows a failed conversion leaves the
        // output alone.
        XoStringRef text = nullptr;
        EXPECT_FALSE(XoValueConvertToString(value, text)) << XoValueGetTypeCode(value);
        EXPECT_EQ(text, nullptr);
        // Also takes the pending error away, so the next kind starts with none.
        EXPECT_TRUE(CatchGeneric()) << XoValueGetTypeCode(value);
    }
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ValueUtilities, StringFormsFailCleanlyWithoutMemory) {
    // One value for each path that has to build a new string: formatting a number, widening bytes
    // and copying mutable text.
    XoValueHolder values[] = {Real(2.25), Bytes("bytes"), XoValueHolder(MakeMutable("text").take())};
    for (XoValueHolder& value : values) {
        // Lets one more allocation through on each round until the conversion succeeds, so each
        // allocation it makes gets its turn to fail. A conversion that needs two fails at n = 0
        // and n = 1 and ends the loop at n = 2.
        for (long n = 0;; ++n) {
            XoStringRef text = nullptr;
            XoMemoryFailAfter(n);
            bool made = XoValueConvertToString(value.get(), text);
            // Injection is switched off before anything is checked, caught or released, so those
            // steps run with normal memory.
            XoMemoryFailAfter(-1);
            if (made) {
                XoValueRelease(text);
                break;
            }
            EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
            EXPECT_EQ(text, nullptr);
        }
    }
}
#endif

// --- strict parses and counted chars --------------------------------------------------------------

TEST(ValueUtilities, StrictIntegerParse) {
    // Leading blanks and a plus sign are accepted, but nothing may follow the digits. A number out
    // of range is not an error: it is clamped, so 99999999999 gives 2147483647.
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"12", true, 12},
        {" \t+12", true, 12},
        {"-12", true, -12},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"99999999999", true, std::numeric_limits<int32_t>::max()},
        {"-99999999999999999999999", true, std::numeric_limits<int32_t>::min()},
        {"12 ", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"--1", false, 0},
        {"0x10", false, 0},
        {"1e3", false, 0},
        {"1.0", false, 0},
    };
    for (const auto& c : cases) {
        // 777 is not an expected result in any row, so finding it afterwards proves that a failed
        // parse wrote nothing. Later tests use the same marker.
        int32_t value = 777;
        EXPECT_EQ(XoStringParseIntegerStrict(MakeNative(c.text).get(), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text;
    }
    int32_t value = 0;
    EXPECT_FALSE(XoStringParseIntegerStrict(MakeUnicode(u"12\u4E2D").get(), value));
    // The string is three characters long, with a zero as the last. A parse that stopped at the
    // zero would wrongly accept 12.
    EXPECT_FALSE(XoStringParseIntegerStrict(MakeNative(std::string("12\0", 3)).get(), value));
}

TEST(ValueUtilities, StrictRealParse) {
    // The text is a std::string so that a row can hold a zero inside it. That row's literal is
    // split in two because "\05" would be read as a single octal escape. The hexadecimal row is 1
    // times 2 to the power 4, which is 16.
    struct {
        std::string text;
        bool ok;
        double value;
    } cases[] = {
        {"1e3", true, 1000},
        {" 1.5", true, 1.5},
        {"-.25", true, -0.25},
        {"0x1p4", true, 16},
        {"inf", true, INFINITY},
        {"1.5 ", false, 0},
        {"", false, 0},
        {"abc", false, 0},
        {"1,5", false, 0},
        {std::string("1\0"
                     "5",
                     3),
         false, 0},
    };
    for (const auto& c : cases) {
        double value = 777;
        EXPECT_EQ(XoStringParseRealStrict(MakeNative(c.text).get(), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text;
    }
}

TEST(ValueUtilities, CountedChars) {
    XoStringHolder text;
    // The count of 3 carries the text past its inner zero; a terminated string would end after
    // "a".
    ASSERT_TRUE(XoStringCreateWithCountedChars(std::string_view("a\0b", 3), text.out()));
    EXPECT_EQ(NativeOf(text.get()), std::string("a\0b", 3));
    EXPECT_TRUE(
        XoStringIsEqualToCountedChars(text.get(), std::string_view("A\0B", 3), kXoStringOptionsCaseless));
    EXPECT_FALSE(
        XoStringIsEqualToCountedChars(text.get(), std::string_view("A\0B", 3), kXoStringOptionsExact));
    XoValueHolder data = Bytes("xyz");
    // The cast is valid because Bytes makes a data value. The span only points into it, so the
    // holder must stay alive while it is read.
    std::span<const uint8_t> span = XoDataGetSpan(static_cast<XoDataRef>(data.get()));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(span.data()), span.size()), "xyz");
}

// --- integer keys and array tests -----------------------------------------------------------------

TEST(ValueUtilities, IntegerKeyRule) {
    // A key is an integer key only if writing the index back gives exactly the same text and it
    // fits 32 bits. "007" would come back as "7" and "-0" as "0", so both stay plain names. Unlike
    // the strict parse, 2147483648 is refused, not clamped.
    struct {
        const char* key;
        bool ok;
        int32_t index;
    } cases[] = {
        {"0", true, 0},
        {"7", true, 7},
        {"-5", true, -5},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, std::numeric_limits<int32_t>::min()},
        {"2147483648", false, 0},
        {"-0", false, 0},
        {"007", false, 0},
        {"02", false, 0},
        {" 5", false, 0},
        {"+5", false, 0},
        {"5 ", false, 0},
        {"1.5", false, 0},
        {"", false, 0},
        {"-", false, 0},
        {"12345678901", false, 0},
    };
    for (const auto& c : cases) {
        int32_t index = 777;
        EXPECT_EQ(XoNameGetArrayIndex(Name(c.key).get(), index), c.ok) << c.key;
        EXPECT_EQ(index, c.ok ? c.index : 777) << c.key;
    }
}

// A key's string may carry a cached number from formatting ("1.5" carries 1.5): the key is still
// judged by its text.
TEST(ValueUtilities, CachedNumbersDoNotMakeIntegerKeys) {
    XoStringHolder text;
    ASSERT_TRUE(XoRealFormat(1.5, 8, 6, 0, text.out()));
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreate(text.get(), key.out()));
    int32_t index = 0;
    EXPECT_FALSE(XoNameGetArrayIndex(key.get(), index));
    // With a single entry the test is sharp: if the cached 1.5 were cut to 1, the array would hold
    // just key 1 and pass as a sequence.
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    ASSERT_TRUE(XoArrayStoreValue(array.get(), true, key.get(), kXoTrue));
    EXPECT_FALSE(XoArrayIsSequence(array.get()));
}

TEST(ValueUtilities, SequenceTests) {
    // A run is a set of consecutive integer keys in any order, and its start is the lowest; a
    // sequence is a run that starts at 1. The row with both 32-bit limits has a distance of
    // 4294967295, which overflows signed 32-bit arithmetic, and the row ending at 2147483647 has
    // no valid next key. "02" is not an integer key, and an empty array is neither kind.
    struct {
        std::vector<std::string> keys;
        bool sequence, run;
        int32_t start;
    } cases[] = {
        {{"1", "2", "3"}, true, true, 1},
        {{"3", "1", "2"}, true, true, 1},
        {{"1"}, true, true, 1},
        {{"0", "1", "2"}, false, true, 0},
        {{"-1", "0", "1"}, false, true, -1},
        {{"2147483646", "2147483647"}, false, true, 2147483646},
        {{"-2147483648", "2147483647"}, false, false, 0},
        {{"1", "02"}, false, false, 0},
        {{"1", "3"}, false, false, 0},
        {{"1", "2", "x"}, false, false, 0},
        {{}, false, false, 0},
    };
    for (const auto& c : cases) {
        XoAutoRef<XoArray> array = ArrayWithKeys(c.keys);
        SCOPED_TRACE(testing::Message()
                     << c.keys.size() << " keys, first " << (c.keys.empty() ? "-" : c.keys[0]));
        EXPECT_EQ(XoArrayIsSequence(array.get()), c.sequence);
        // The marker matters here because 0 is a real answer, given for keys 0, 1 and 2.
        int32_t start = 777;
        EXPECT_EQ(XoArrayGetSequenceStart(array.get(), start), c.run);
        EXPECT_EQ(start, c.run ? c.start : 777);
    }
}

TEST(ValueUtilities, MeasuresSavedSizes) {
    XoAutoRef<XoArray> nested = ArrayOf({});
    ASSERT_TRUE(XoArrayStoreValue(nested.get(), true, Name("k").get(), kXoNull));
    XoAutoRef<XoArray> array = ArrayOf({});
    // Each size is written as key length, then payload, then a fixed cost for the kind: "d" with
    // "xyz" is 1 + 3 + 10 = 14. The nested array's own entry is 1 + 6 = 7, so "g" is 1 + 7 + 11 =
    // 19.
    struct {
        const char* key;
        XoValueHolder value;
        uint32_t size;
    } entries[] = {
        {"a", Retained(kXoTrue), 1 + 14},
        {"bb", Retained(kXoFalse), 2 + 15},
        {"c", Real(0.5), 1 + 14},
        {"d", XoValueHolder(MakeNative("xyz").take()), 1 + 3 + 10},
        {"e", XoValueHolder(Name("n").take()), 1 + 1 + 10},
        {"f", Bytes("1234"), 1 + 4 + 10},
        {"g", Retained(nested.get()), 1 + (1 + 6) + 11},
        {"h", Retained(kXoEmptyProperList), 1 + 6},
    };
    uint32_t total = 0;
    for (auto& entry : entries) {
        EXPECT_EQ(XoArrayMeasureEntrySize(Name(entry.key).get(), entry.value.get()), entry.size) << entry.key;
        ASSERT_TRUE(XoArrayStoreValue(array.get(), true, Name(entry.key).get(), entry.value.get()));
        total += entry.size;
    }
    // The entries add up to 114, and the array itself costs 5 more, giving 119.
    EXPECT_EQ(XoArrayMeasureSavedSize(array.get(), false), total + 5);
    // With true only entries holding arrays count, here just "g". The extra 5 is added only if
    // there is such an entry, which is why the calls below with true give 0.
    EXPECT_EQ(XoArrayMeasureSavedSize(array.get(), true), 19u + 5);
    EXPECT_EQ(XoArrayMeasureSavedSize(kXoEmptyArray, false), 5u);
    EXPECT_EQ(XoArrayMeasureSavedSize(kXoEmptyArray, true), 0u);
    EXPECT_EQ(XoArrayMeasureSavedSize(nested.get(), true), 0u);
    EXPECT_TRUE(XoArrayHasNestedArrays(array.get()));
    EXPECT_FALSE(XoArrayHasNestedArrays(nested.get()));
    EXPECT_FALSE(XoArrayHasNestedArrays(kXoEmptyArray));
}

TEST(ValueUtilities, CombinesValuesInSlotOrder) {
    XoAutoRef<XoArray> array = ArrayOf({});
    for (int i = 1; i <= 20; ++i)
        ASSERT_TRUE(XoArrayStoreValue(array.get(), true, Name(std::to_string(i)).get(),
                                      MakeNative(std::string("v").append(std::to_string(i))).get()));
    // The expected text comes from iterating the same array, since slot order need not be the
    // order in which the keys were stored.
    std::string expected;
    uintptr_t position = 0;
    XoNameRef key;
    XoValueRef value;
    // The separator is skipped only while the text is empty, which holds for the first value alone
    // because no value is empty. The cast is valid since only strings were stored.
    while (XoArrayIterate(array.get(), position, key, value))
        expected.append(expected.empty() ? "" : ";").append(NativeOf(static_cast<XoStringRef>(value)));
    XoStringHolder combined;
    ASSERT_TRUE(XoArrayCombineValues(array.get(), ';', combined.out()));
    EXPECT_EQ(NativeOf(combined.get()), expected);
    ASSERT_TRUE(XoArrayCombineValues(kXoEmptyArray, ';', combined.out()));
    EXPECT_EQ(NativeOf(combined.get()), "");
}

#ifdef TARVISH_FAULT_INJECTION
TEST(ValueUtilities, CombineFailsCleanlyWithoutMemory) {
    XoAutoRef<XoArray> array = ArrayOf({});
    // Equal values make the expected text independent of slot order.
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(XoArrayStoreValue(array.get(), true, Name(std::to_string(i)).get(), kXoTrue));
    for (long n = 0;; ++n) {
        // A plain reference, not a holder, so the null left by a failure can be checked directly;
        // the successful round has to release it by hand.
        XoStringRef combined = nullptr;
        XoMemoryFailAfter(n);
        bool made = XoArrayCombineValues(array.get(), ',', combined);
        XoMemoryFailAfter(-1);
        if (made) {
            EXPECT_EQ(NativeOf(combined), "true,true,true,true,true,true,true,true,true,true");
            XoValueRelease(combined);
            break;
        }
        EXPECT_TRUE(CatchOutOfMemory()) << "allocation " << n;
        EXPECT_EQ(combined, nullptr);
    }
}
#endif

TEST(ValueUtilities, ListAppends) {
    XoAutoRef<XoList> list = MutableList(',');
    // A null pointer is accepted and adds an empty element, which is where the leading comma in
    // the expected text comes from.
    ASSERT_TRUE(XoListAppendCString(list.get(), nullptr));
    ASSERT_TRUE(XoListAppendCString(list.get(), "x"));
    // Only the first character of the view is counted, so "z" must not appear.
    ASSERT_TRUE(XoListAppendCountedChars(list.get(), std::string_view("yz", 1)));
    ASSERT_TRUE(XoListAppendInteger(list.get(), std::numeric_limits<int32_t>::min()));
    ASSERT_TRUE(XoListAppendUnsignedInteger(list.get(), std::numeric_limits<uint32_t>::max()));
    EXPECT_EQ(ListText(list.get()), ",x,y,-2147483648,4294967295");
    // The shared empty list cannot be appended to, and the refusal raises an error, which has to
    // be caught here.
    EXPECT_FALSE(XoListAppendInteger(kXoEmptyList, 1));
    EXPECT_TRUE(CatchGeneric());
}

// --- type conversions -----------------------------------------------------------------------------

struct ConversionCase {
    std::string text;
    // Decides how a leading zero is read: "010" is 8 with it on and 10 with it off. "09" gives 9
    // even when it is on, as 9 is not an octal digit.
    bool octal;
    bool ok;
    // Compared only when the conversion is expected to succeed.
    double value;
};

// Blanks are allowed on both sides, unlike in the strict parse, but not between the sign and the
// digits or between digits. The last row is over 600 characters long, so it also covers text that
// would outgrow a small buffer.
const ConversionCase kRealConversions[] = {
    {"12", false, true, 12},
    {"12.000", false, true, 12},
    {"12.5", false, true, 12.5},
    {"0x1F", false, true, 31},
    {"010", true, true, 8},
    {"010", false, true, 10},
    {"09", true, true, 9},
    {"  -7  ", false, true, -7},
    {"1e3", false, true, 1000},
    {"-.5", false, true, -0.5},
    {"2147483648", false, true, 2147483648.0},
    {"12 34", false, false, 0},
    {".", false, false, 0},
    {"0x", false, false, 0},
    {"1e3x", false, false, 0},
    {"- 5", false, false, 0},
    {"", false, false, 0},
    {std::string("1\0", 2), false, false, 0},
    {std::string(300, ' ') + "1.5" + std::string(300, ' '), false, true, 1.5},
};

TEST(ValueUtilities, ConvertsTextAndDataToReals) {
    for (const ConversionCase& c : kRealConversions) {
        SCOPED_TRACE('"' + c.text + "\" octal " + (c.octal ? "on" : "off"));
        double value = 777;
        EXPECT_EQ(XoTypeConvertStringToReal(MakeNative(c.text).get(), value, c.octal), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 777);
        // The string conversion may have written the value, so the marker is set again before the
        // same bytes are converted as data.
        value = 777;
        XoValueHolder data = Bytes(c.text);
        EXPECT_EQ(XoTypeConvertDataToReal(static_cast<XoDataRef>(data.get()), value, c.octal), c.ok);
        EXPECT_EQ(value, c.ok ? c.value : 777);
        // Text that is not a number is reported by the return value alone, with no error left
        // pending.
        EXPECT_FALSE(XoErrorIsPending());
    }
    double value = 0;
    EXPECT_FALSE(XoTypeConvertStringToReal(MakeUnicode(u"1\u4E2D").get(), value, false));
    EXPECT_TRUE(XoTypeConvertStringToReal(MakeUnicode(u"1.25").get(), value, false));
    EXPECT_EQ(value, 1.25);
}

TEST(ValueUtilities, ConvertsTextToIntegers) {
    // Decimal text must fit a signed 32-bit integer, but hexadecimal fills all 32 bits, so
    // 0xFFFFFFFF is -1. A fraction is allowed only if it is zero: "5.00" gives 5 and "5.5" fails.
    // "010" is read as decimal.
    struct {
        const char* text;
        bool ok;
        int32_t value;
    } cases[] = {
        {"2147483647", true, 2147483647},
        {"2147483648", false, 0},
        {"0xFFFFFFFF", true, -1},
        {"010", true, 10},
        {" 5 ", true, 5},
        {"5.00", true, 5},
        {"5.5", false, 0},
        {"5 6", false, 0},
        {"abc", false, 0},
    };
    for (const auto& c : cases) {
        int32_t value = 777;
        EXPECT_EQ(XoTypeConvertStringToLongInteger(MakeNative(c.text).get(), value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : 777) << c.text;
    }
    int32_t value = 0;
    EXPECT_FALSE(XoTypeConvertStringToLongInteger(MakeUnicode(u"5 \u4E2D").get(), value));
}

TEST(ValueUtilities, ConvertsTextToBooleans) {
    // Only "true" and "false" match, in either case, and blanks are not trimmed. The last row
    // differs from "true" in one accented letter.
    struct {
        std::u16string text;
        bool ok, value;
    } cases[] = {
        {u"true", true, true},    {u"TRUE", true, true}, {u"False", true, false},      {u"yes", false, false},
        {u" true", false, false}, {u"", false, false},   {u"tru\u00C9", false, false},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected value, so a success that wrote nothing would be
        // noticed.
        bool value = !c.value;
        EXPECT_EQ(XoTypeConvertStringToBool(MakeChars(c.text).get(), value), c.ok);
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

} // namespace
