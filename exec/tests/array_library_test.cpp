// The array commands of the library: combining arrays into text, splitting text into arrays,
// and the set commands, with their rules for operands that are not arrays.
#include "exec/library_arrays.h"
#include "exec/library_strings.h"

#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs the array commands on small arrays built from text pairs and compares each result, turned
// into one line of text, with the expected text. Commands hand their result back through a
// reference argument, and the tests put it in an XoAutoRef before any check that may leave the
// test, so it is released on each path. The entries of a described array are sorted, so an
// expectation does not depend on the order of iteration. The closing test repeats commands while
// allocations fail one after another, until each has completed once.
class ArrayLibraryTest : public ScriptErrorsFixture {
  protected:
    // Shared by the commands of one test and by Describe. An error status stays in it, so a
    // command that is expected to fail has to come last or be followed by a reset.
    XoExecContext context;

    // Stores the pairs in the given order. The flag decides whether keys such as "a" and "A" are
    // separate entries. The array stays mutable, so a test can add nested arrays afterwards, which
    // Pairs cannot express.
    XoAutoRef<XoArray> Make(const Pairs& pairs, bool case_sensitive = false) {
        XoAutoRef<XoArray> array;
        EXPECT_TRUE(XoArrayCreateMutable(array.out()));
        for (const auto& [key, value] : pairs) {
            XoAutoRef<XoName> name;
            EXPECT_TRUE(
                XoNameCreateWithNativeChars(key.data(), static_cast<uint32_t>(key.size()), name.out()));
            // The temporary string lives until the end of the full expression, which covers the
            // whole call.
            EXPECT_TRUE(
                XoArrayStoreValue(array.get(), case_sensitive, name.get(), MakeNativeString(value).get()));
        }
        return array;
    }

    // "key:value" entries sorted and joined by "|"; a value that is no array in brackets.
    std::string Describe(XoValueRef value) {
        // The brackets keep the two kinds of result apart: "[]" is the empty text, while "" is an
        // array without entries.
        if (XoValueGetTypeCode(value) != kXoValueTypeCodeArray) {
            XoAutoRef<XoString> text;
            EXPECT_TRUE(context.convertToString(value, text.out()));
            std::string out = "[";
            out += Utf8(text.get());
            out += ']';
            return out;
        }
        std::vector<std::string> entries;
        // The iterator's state, which has to start at 0 and must not be changed between calls.
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        while (XoArrayIterate(static_cast<XoArrayRef>(value), position, key, element)) {
            std::string entry = Utf8(XoNameGetString(key));
            entry += ':';
            // Nested arrays go through Describe again and stand in braces, so {n: {x: 1}} becomes
            // "n:{x:1}".
            if (XoValueGetTypeCode(element) == kXoValueTypeCodeArray) {
                entry += '{';
                entry += Describe(element);
                entry += '}';
            } else {
                // The text without its brackets.
                std::string text = Describe(element);
                // Describe has put at least "[]" around a plain value, so the size minus 2 cannot
                // wrap: "[1]" appends one character from position 1, "[]" appends nothing.
                entry.append(text, 1, text.size() - 2);
            }
            entries.push_back(entry);
        }
        // Whole entries are compared by their bytes, so "A:2" comes before "a:1" in expectations.
        std::sort(entries.begin(), entries.end());
        std::string out;
        for (const std::string& entry : entries) {
            if (!out.empty()) out += '|';
            out += entry;
        }
        return out;
    }
};

// The pairs are given out of order in two of the cases, so output in order of insertion would
// fail. "B" before "a" shows that the order is by character code and not caseless.
TEST_F(ArrayLibraryTest, CombineOrdersByKey) {
    struct Case {
        Pairs pairs;
        const char* key_delimiter; // null for none
        const char* expected;
    };
    const Case cases[] = {
        // Keys sort by their text with exact comparison, decimal keys too: "10" before "2".
        {{{"1", "a"}, {"2", "b"}, {"10", "c"}}, nullptr, "a,c,b"},
        {{{"b", "2"}, {"a", "1"}, {"3", "x"}}, "=", "3=x,a=1,b=2"},
        {{{"B", "1"}, {"a", "2"}}, nullptr, "1,2"},
        {{}, nullptr, ""},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoArray> array = Make(c.pairs, true);
        XoStringRef text = nullptr;
        XoAutoRef<XoString> key_delimiter;
        // With no delimiter the reference stays empty and get() passes null, which leaves the keys
        // out. An empty delimiter is something else: the keys are written with nothing after them.
        if (c.key_delimiter != nullptr) key_delimiter = MakeNativeString(c.key_delimiter);
        XoArraysExecCombine(context, array.get(), MakeNativeString(",").get(), key_delimiter.get(), text);
        // Takes over the result ahead of the ASSERT, which returns from the test when it fails and
        // would otherwise leak the text.
        XoAutoRef<XoString> held(text);
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(text), c.expected);
    }
}

// Keys 1 to N (as split makes them) come out in the order of their texts, whatever N, with or
// without their keys; keys that are almost such a run (a gap, a leading zero, zero, a key past
// N) sort the same way.
TEST_F(ArrayLibraryTest, CombineOrdersIndexKeysByTheirText) {
    // Builds the expected text with std::sort and plain appends, then compares the command's
    // output for the same keys. A failing ASSERT in here leaves the lambda, not the test.
    auto check = [&](const std::vector<std::string>& keys) {
        Pairs pairs;
        // Each value repeats its key, as in "10" with "v10", so a value paired with the wrong key
        // shows even when the keys are not written.
        for (const std::string& key : keys)
            pairs.emplace_back(key, "v" + key);
        std::vector<std::string> sorted = keys;
        // String comparison gives the wanted order: for keys 1 to 11 it is 1, 10, 11, 2, 3 and so
        // on up to 9.
        std::sort(sorted.begin(), sorted.end());
        // Three forms of the output for key "1": "v1" without a delimiter, "1=v1" with "=", and
        // "1v1" with the empty one.
        for (const char* key_delimiter : {static_cast<const char*>(nullptr), "=", ""}) {
            std::string expected;
            for (const std::string& key : sorted) {
                // Appended piece by piece: g++ 12's optimiser sees a false overlap in a literal
                // prepended to a temporary string.
                if (!expected.empty()) expected += ',';
                if (key_delimiter != nullptr) {
                    expected += key;
                    expected += key_delimiter;
                }
                expected += 'v';
                expected += key;
            }
            XoAutoRef<XoArray> array = Make(pairs, true);
            XoStringRef text = nullptr;
            XoAutoRef<XoString> keys_by;
            if (key_delimiter != nullptr) keys_by = MakeNativeString(key_delimiter);
            XoArraysExecCombine(context, array.get(), MakeNativeString(",").get(), keys_by.get(), text);
            XoAutoRef<XoString> held(text);
            ASSERT_FALSE(context.hasError());
            EXPECT_EQ(Utf8(text), expected) << keys.size() << " keys";
        }
    };
    // Many counts lie around a change in the number of digits, where the order shifts: with 9 keys
    // "2" follows "1", with 10 keys "10" comes between them, and with 100 keys "100" comes between
    // "10" and "11".
    for (uint32_t count : {1u, 2u, 9u, 10u, 11u, 19u, 20u, 99u, 100u, 101u, 109u, 110u, 999u, 1000u, 1234u}) {
        std::vector<std::string> keys;
        // Keys are stored from the highest down, so the order of insertion cannot pass for the
        // sorted one. The unsigned counter ends the loop on reaching 0.
        for (uint32_t i = count; i >= 1; i--)
            keys.push_back(std::to_string(i));
        check(keys);
    }
    // In this call and the next ones the number of keys or their first and last key may look like
    // a full run. "02" must come before "1", although its number is greater.
    check({"1", "2", "4"});
    check({"1", "02", "3"});
    check({"0", "1", "2"});
    check({"1", "2", "30"});
    check({"1", "2", "x"});
}

// Each element is a column of lines, and row i joins line i of the columns with tabs. For "a\nb"
// and "c" the rows are "a\tc" and "b\t": the shorter column gives an empty cell. An empty line
// inside a column is kept.
TEST_F(ArrayLibraryTest, CombineByColumn) {
    struct Case {
        Pairs pairs;
        const char* expected;
    };
    const Case cases[] = {
        {{{"1", "a\nb"}, {"2", "c"}}, "a\tc\nb\t"},
        {{{"2", "c"}, {"1", "a"}}, "a\tc"},
        // Keys that are not consecutive give the empty text.
        {{{"1", "a"}, {"3", "c"}}, ""},
        {{{"1", "a\n\nb"}}, "a\n\nb"},
    };
    for (const Case& c : cases) {
        XoStringRef text = nullptr;
        XoArraysExecCombineByColumn(context, Make(c.pairs).get(), text);
        XoAutoRef<XoString> held(text);
        ASSERT_FALSE(context.hasError());
        EXPECT_EQ(Utf8(text), c.expected);
    }
    // A key that is no positive integer fails the command.
    XoStringRef text = nullptr;
    // Comes after the table because the context keeps the error status, which would fail the
    // checks of a later case.
    XoArraysExecCombineByColumn(context, Make({{"1", "a"}, {"x", "b"}}).get(), text);
    EXPECT_TRUE(context.hasError());
    EXPECT_EQ(text, nullptr);
}

// In "a\tb\nc" the second row has no second cell, so column 2 is "b" and an empty line. The line
// feed that ends "a\n\tb\n" starts no third row. A set keeps the first spelling of a key, so "X,x"
// gives "X", and an item without "=" becomes a key with an empty value.
TEST_F(ArrayLibraryTest, Splits) {
    struct Case {
        const char* text;
        const char* kind; // "column", "set" or "keys"
        const char* expected;
    };
    const Case cases[] = {
        {"a\tb\nc", "column", "1:a\nc|2:b\n"},
        {"a\n\tb\n", "column", "1:a\n|2:\nb"},
        {"", "column", ""},
        {"x,y,x", "set", "x:true|y:true"},
        {"X,x", "set", "X:true"},
        {"a=1,b=2,c", "keys", "a:1|b:2|c:"},
    };
    for (const Case& c : cases) {
        XoArrayRef array = nullptr;
        // Held as std::string so that == compares the characters; on two const char pointers it
        // would compare addresses.
        std::string kind = c.kind;
        if (kind == "column")
            XoStringsExecSplitByColumn(context, MakeNativeString(c.text).get(), array);
        else if (kind == "set")
            XoStringsExecSplitAsSet(context, MakeNativeString(c.text).get(), MakeNativeString(",").get(),
                                    array);
        else
            XoStringsExecSplit(context, MakeNativeString(c.text).get(), MakeNativeString(",").get(),
                               MakeNativeString("=").get(), array);
        XoAutoRef<XoArray> held(array);
        ASSERT_FALSE(context.hasError()) << c.text;
        EXPECT_EQ(Describe(array), c.expected) << c.text;
    }
}

// On a shared key the left value stays, hence a:1. Only the recursive forms go into n: the union
// merges it to {x:1|y:2}, the intersection leaves it empty. A text operand counts as an empty
// array for union and the two differences. For intersect, a text on the left comes back as it is,
// and one on the right gives the empty text.
TEST_F(ArrayLibraryTest, SetOperations) {
    using Operation = void (*)(XoExecContext&, XoValueRef, XoValueRef, XoValueRef&);
    struct Case {
        const char* name;
        Operation operation;
        // When set, the text "t" takes the place of the array on that side.
        bool left_is_text;
        bool right_is_text;
        const char* expected;
    };
    // Left {a: 1, n: {x: 1}}, right {A: 2, b: 3, n: {y: 2}} (keys match caselessly), or the text "t".
    const Case cases[] = {
        {"union", XoArraysExecUnion, false, false, "a:1|b:3|n:{x:1}"},
        {"union recursively", XoArraysExecUnionRecursively, false, false, "a:1|b:3|n:{x:1|y:2}"},
        {"symmetric difference", XoArraysExecSymmetricDifference, false, false, "b:3"},
        {"intersect", XoArraysExecIntersect, false, false, "a:1|n:{x:1}"},
        {"intersect recursively", XoArraysExecIntersectRecursively, false, false, "a:1|n:{}"},
        {"difference", XoArraysExecDifference, false, false, ""},
        {"union with text", XoArraysExecUnion, false, true, "a:1|n:{x:1}"},
        {"union of text", XoArraysExecUnion, true, false, "A:2|b:3|n:{y:2}"},
        {"intersect with text", XoArraysExecIntersect, false, true, "[]"},
        {"intersect of text", XoArraysExecIntersect, true, false, "[t]"},
        {"difference with text", XoArraysExecDifference, false, true, "a:1|n:{x:1}"},
        {"symmetric difference of text", XoArraysExecSymmetricDifference, true, false, "A:2|b:3|n:{y:2}"},
    };
    XoAutoRef<XoArray> left = Make({{"a", "1"}});
    XoAutoRef<XoArray> right = Make({{"A", "2"}, {"b", "3"}});
    XoAutoRef<XoArray> left_inner = Make({{"x", "1"}});
    XoAutoRef<XoArray> right_inner = Make({{"y", "2"}});
    // The same key on both sides holds an array, so plain and recursive commands give different
    // results for it.
    ASSERT_TRUE(XoArrayStoreValue(left.get(), false, XoNAME("n"), left_inner.get()));
    ASSERT_TRUE(XoArrayStoreValue(right.get(), false, XoNAME("n"), right_inner.get()));
    XoAutoRef<XoString> text = MakeNativeString("t");
    for (const Case& c : cases) {
        XoValueRef result = nullptr;
        // The cast to the common base is needed: the string and array references are different
        // pointer types, and the conditional operator would find no common type for them.
        c.operation(context, c.left_is_text ? static_cast<XoValueRef>(text.get()) : left.get(),
                    c.right_is_text ? static_cast<XoValueRef>(text.get()) : right.get(), result);
        // Held by the base type, since the result may be a text or an array.
        XoAutoRef<XoValueHeader> held(result);
        ASSERT_FALSE(context.hasError()) << c.name;
        EXPECT_EQ(Describe(result), c.expected) << c.name;
    }
    // The operands are unchanged.
    EXPECT_EQ(Describe(left.get()), "a:1|n:{x:1}");
    EXPECT_EQ(Describe(right.get()), "A:2|b:3|n:{y:2}");
}

// Under caseSensitive the keys "a" and "A" are different.
TEST_F(ArrayLibraryTest, SetOperationsFollowCaseSensitivity) {
    // The commands take case sensitivity from the context and have no argument for it. The arrays
    // below are built with the same setting.
    context.setCaseSensitive(true);
    XoAutoRef<XoArray> left = Make({{"a", "1"}}, true);
    XoAutoRef<XoArray> right = Make({{"A", "2"}}, true);
    XoValueRef result = nullptr;
    XoArraysExecUnion(context, left.get(), right.get(), result);
    XoAutoRef<XoValueHeader> held(result);
    EXPECT_EQ(Describe(result), "A:2|a:1");
}

#ifdef TARVISH_FAULT_INJECTION
// Each command, with its n-th allocation failing, either fails with the status error and no
// result or gives the full result; nothing leaks.
TEST_F(ArrayLibraryTest, FailingAllocationsFailCleanly) {
    // The operands are made before any failure is armed, so the counted allocations are those of
    // the command.
    XoAutoRef<XoArray> columns = Make({{"1", "a\nb"}, {"2", "c"}, {"3", "d"}});
    XoAutoRef<XoArray> left = Make({{"a", "1"}, {"n", "x"}});
    XoAutoRef<XoArray> right = Make({{"b", "2"}});
    XoAutoRef<XoArray> inner = Make({{"y", "2"}});
    ASSERT_TRUE(XoArrayStoreValue(right.get(), false, XoNAME("n"), inner.get()));
    XoAutoRef<XoString> table = MakeNativeString("a\tb\nc\td\te");
    XoAutoRef<XoString> items = MakeNativeString("x,y,x,z");
    XoAutoRef<XoString> comma = MakeNativeString(",");
    // run executes one command and returns its result as a raw reference that the caller has to
    // release, or null after a failure.
    struct Step {
        const char* name;
        std::function<XoValueRef()> run;
        const char* expected;
    };
    const Step steps[] = {
        {"combine",
         [&] {
             XoStringRef text = nullptr;
             // One comma serves as both delimiters, so keys and values alternate in the expected
             // text.
             XoArraysExecCombine(context, columns.get(), comma.get(), comma.get(), text);
             return static_cast<XoValueRef>(text);
         },
         "[1,a\nb,2,c,3,d]"},
        {"combine without keys",
         [&] {
             XoStringRef text = nullptr;
             XoArraysExecCombine(context, columns.get(), comma.get(), nullptr, text);
             return static_cast<XoValueRef>(text);
         },
         "[a\nb,c,d]"},
        {"combine by column",
         [&] {
             XoStringRef text = nullptr;
             XoArraysExecCombineByColumn(context, columns.get(), text);
             return static_cast<XoValueRef>(text);
         },
         "[a\tc\td\nb\t\t]"},
        {"split by column",
         [&] {
             XoArrayRef array = nullptr;
             // The second row of the table is the longer one, so column 3 begins with an empty
             // line: "\ne".
             XoStringsExecSplitByColumn(context, table.get(), array);
             return static_cast<XoValueRef>(array);
         },
         "1:a\nc|2:b\nd|3:\ne"},
        {"split as set",
         [&] {
             XoArrayRef array = nullptr;
             XoStringsExecSplitAsSet(context, items.get(), comma.get(), array);
             return static_cast<XoValueRef>(array);
         },
         "x:true|y:true|z:true"},
        {"union recursively",
         [&] {
             XoValueRef value = nullptr;
             // The array holding the nested n is passed first. The other side has the text "x"
             // under n, so there is nothing to merge and the first operand's {y:2} stays.
             XoArraysExecUnionRecursively(context, right.get(), left.get(), value);
             return value;
         },
         "a:1|b:2|n:{y:2}"},
        {"symmetric difference",
         [&] {
             XoValueRef value = nullptr;
             // The key n is on both sides and drops out, although its values differ in kind.
             XoArraysExecSymmetricDifference(context, left.get(), right.get(), value);
             return value;
         },
         "a:1|b:2"},
    };
    for (const Step& step : steps) {
        bool succeeded = false;
        // n grows by one until the command completes, so the failure moves on through its
        // allocations. The limit of 400 ends the loop for a command that keeps failing.
        for (long n = 0; n < 400 && !succeeded; n++) {
            // The context is shared by the runs; without this the failure of the last run would be
            // taken for one of this run.
            context.status = kXoExecStatusNormal;
            XoMemoryFailAfter(n);
            XoValueRef result = step.run();
            // Switched off before the checks, because Describe allocates too.
            XoMemoryFailAfter(-1);
            XoErrorReset();
            // Taken over before the status is looked at, so a result handed back together with an
            // error is still released.
            XoAutoRef<XoValueHeader> held(result);
            if (context.hasError()) {
                EXPECT_EQ(result, nullptr) << step.name;
                continue;
            }
            succeeded = true;
            EXPECT_EQ(Describe(result), step.expected) << step.name;
        }
        // Catches the case where the loop stopped at its limit.
        EXPECT_TRUE(succeeded) << step.name;
    }
}
#endif

} // namespace
