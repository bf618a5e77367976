// The list, array and sort modules, case by case through the VM.
#include "modules/standard/tests/standard_test_support.h"

// Pins the behaviour of the list, array and sort modules as seen from module code. Most tests pass
// a module name and a table of cases to XoStandardRunCases; each case has a handler, its arguments
// as literals and the expected outcome as text. That text starts with the handler's return value,
// followed by its out and inout parameters in order, and "_" holds the place of an out parameter.
// Two sort tests go further: one assembles a module with its own comparison handlers, the other
// calls the native sorts directly and compares them with the list's stable sort.
TEST(StandardLists, List) {
    // Four elements make 5 and -5 the nearest positions out of range, while -4 still names the
    // first element.
    const std::string abcd = "[\"a\", \"b\", \"c\", \"d\"]";
    // Positions count from 1, negative ones from the end, and 0 is no element. Insertion has one
    // more place: before 5 appends to the four elements and after 0 prepends, while before 0 and
    // after 5 fail. Searches answer 0 when nothing matches, and otherwise a position in the whole
    // list: "b" after 1 in [b, a, b, c] is 3, not 2. A "before" search runs back from its bound,
    // so before 4 the first match is 3 and the last is 1; a bound of 0 there means past the end.
    // An empty list is never contained.
    XoStandardRunCases(
        "com.tarvish.list",
        {
            {"XoListEvalHeadOf", {"[1, 2, 3]", "_"}, "[<null>, 1]"},
            {"XoListEvalTailOf", {"[1, 2, 3]", "_"}, "[<null>, 3]"},
            {"XoListEvalTailOf", {"[]", "_"}, "error: chunk index out of range"},
            {"XoListExecPushSingleElementOnto", {"null", "false", "[1]"}, "[<null>, [1, <null>]]"},
            {"XoListExecPushSingleElementOnto", {"0", "true", "[1]"}, "[<null>, [0, 1]]"},
            {"XoListExecPopElement", {"false", "[1, 2]"}, "[2, [1]]"},
            {"XoListExecPopElement", {"true", "[1, 2]"}, "[1, [2]]"},
            {"XoListExecPopElement", {"true", "[]"}, "error: pop from empty list"},
            {"XoListEvalNumberOfElementsIn", {abcd, "_"}, "[<null>, 4]"},
            {"XoListEvalIsAmongTheElementsOf", {"null", "[1, null]", "_"}, "[<null>, true]"},
            {"XoListEvalIsAmongTheElementsOf", {"\"B\"", abcd, "_"}, "[<null>, false]"},
            {"XoListEvalContainsElements", {abcd, "[\"b\", \"c\"]", "_"}, "[<null>, true]"},
            {"XoListEvalContainsElements", {abcd, "[\"b\", \"d\"]", "_"}, "[<null>, false]"},
            {"XoListEvalContainsElements", {abcd, "[]", "_"}, "[<null>, false]"},
            {"XoListEvalBeginsWith", {abcd, "[\"a\", \"b\"]", "_"}, "[<null>, true]"},
            {"XoListEvalEndsWith", {abcd, "[\"c\"]", "_"}, "[<null>, false]"},
            {"XoListEvalIsEqualTo", {"[1, 2]", "[1, 2]", "_"}, "[<null>, true]"},
            {"XoListEvalIsNotEqualTo", {"[1, 2]", "[2, 1]", "_"}, "[<null>, true]"},
            {"XoListFetchElementOf", {"2", abcd, "_"}, "[<null>, \"b\"]"},
            {"XoListFetchElementOf", {"-1", abcd, "_"}, "[<null>, \"d\"]"},
            {"XoListFetchElementOf", {"5", abcd, "_"}, "error: chunk index out of range"},
            {"XoListFetchElementOf", {"-5", abcd, "_"}, "error: chunk index out of range"},
            {"XoListFetchElementOf", {"0", abcd, "_"}, "error: chunk index out of range"},
            {"XoListStoreElementOf", {"\"X\"", "0", abcd}, "error: chunk index out of range"},
            {"XoListStoreElementOf", {"\"X\"", "-4", abcd}, "[<null>, [\"X\", \"b\", \"c\", \"d\"]]"},
            {"XoListFetchIndexOf", {abcd, "3", "_"}, "[<null>, \"c\"]"},
            {"XoListStoreIndexOf", {"null", abcd, "3"}, "[<null>, [\"a\", \"b\", <null>, \"d\"]]"},
            {"XoListFetchElementRangeOf", {"2", "3", abcd, "_"}, "[<null>, [\"b\", \"c\"]]"},
            {"XoListFetchElementRangeOf", {"3", "2", abcd, "_"}, "error: chunk index out of range"},
            {"XoListFetchElementRangeOf", {"3", "1", abcd, "_"}, "[<null>, []]"},
            {"XoListFetchElementRangeOf", {"2", "5", abcd, "_"}, "error: chunk index out of range"},
            {"XoListStoreElementRangeOf", {"\"X\"", "2", "3", abcd}, "[<null>, [\"a\", \"X\", \"d\"]]"},
            {"XoListStoreBeforeElementOf",
             {"\"X\"", "5", abcd},
             "[<null>, [\"a\", \"b\", \"c\", \"d\", \"X\"]]"},
            {"XoListStoreBeforeElementOf", {"\"X\"", "0", abcd}, "error: chunk index out of range"},
            {"XoListStoreAfterElementOf",
             {"\"X\"", "0", abcd},
             "[<null>, [\"X\", \"a\", \"b\", \"c\", \"d\"]]"},
            {"XoListStoreAfterElementOf", {"\"X\"", "5", abcd}, "error: chunk index out of range"},
            {"XoListStoreAfterElementOf",
             {"\"X\"", "-1", abcd},
             "[<null>, [\"a\", \"b\", \"c\", \"d\", \"X\"]]"},
            {"XoListSpliceIntoElementRangeOf",
             {"[\"X\", \"Y\"]", "2", "3", abcd},
             "[<null>, [\"a\", \"X\", \"Y\", \"d\"]]"},
            {"XoListSpliceIntoElementOf", {"[]", "1", abcd}, "[<null>, [\"b\", \"c\", \"d\"]]"},
            {"XoListSpliceBeforeElementOf",
             {"[1, 2]", "2", abcd},
             "[<null>, [\"a\", 1, 2, \"b\", \"c\", \"d\"]]"},
            {"XoListSpliceAfterElementOf",
             {"[1, 2]", "2", abcd},
             "[<null>, [\"a\", \"b\", 1, 2, \"c\", \"d\"]]"},
            {"XoListSpliceBefore", {"[1]", "[]"}, "[<null>, [1]]"},
            {"XoListSpliceAfter", {"[1]", "[0]"}, "[<null>, [0, 1]]"},
            {"XoListEvalEmpty", {"_"}, "[<null>, []]"},
            {"XoListFetchFirstElementOf", {abcd, "_"}, "[<null>, \"a\"]"},
            {"XoListStoreFirstElementOf", {"1", abcd}, "[<null>, [1, \"b\", \"c\", \"d\"]]"},
            {"XoListFetchLastElementOf", {"[]", "_"}, "error: chunk index out of range"},
            {"XoListStoreLastElementOf", {"1", abcd}, "[<null>, [\"a\", \"b\", \"c\", 1]]"},
            {"XoListExecDeleteElementOf", {"2", abcd}, "[<null>, [\"a\", \"c\", \"d\"]]"},
            {"XoListExecDeleteElementOf", {"0", abcd}, "error: chunk index out of range"},
            {"XoListExecDeleteElementRangeOf", {"2", "-1", abcd}, "[<null>, [\"a\"]]"},
            {"XoListExecDeleteFirstElementOf", {abcd}, "[<null>, [\"b\", \"c\", \"d\"]]"},
            {"XoListExecDeleteLastElementOf", {"[]"}, "error: chunk index out of range"},
            {"XoListEvalIndexOfElement",
             {"false", "\"b\"", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 1]"},
            {"XoListEvalIndexOfElement",
             {"true", "\"b\"", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 3]"},
            {"XoListEvalIndexOfElement", {"false", "\"z\"", "[\"b\"]", "_"}, "[<null>, 0]"},
            {"XoListEvalIndexOfElement", {"false", "\"z\"", "[]", "_"}, "[<null>, 0]"},
            {"XoListEvalIndexOfElementAfter",
             {"false", "\"b\"", "1", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 3]"},
            {"XoListEvalIndexOfElementAfter",
             {"false", "\"b\"", "0", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 1]"},
            {"XoListEvalIndexOfElementAfter",
             {"false", "\"b\"", "5", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "error: chunk index out of range"},
            {"XoListEvalIndexOfElementBefore",
             {"false", "\"b\"", "4", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 3]"},
            {"XoListEvalIndexOfElementBefore",
             {"true", "\"b\"", "4", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 1]"},
            {"XoListEvalIndexOfElementBefore",
             {"false", "\"c\"", "0", "[\"b\", \"a\", \"b\", \"c\"]", "_"},
             "[<null>, 4]"},
            {"XoListEvalOffsetOfList", {"false", "[\"b\", \"c\"]", abcd, "_"}, "[<null>, 2]"},
            {"XoListEvalOffsetOfList", {"false", "[]", abcd, "_"}, "[<null>, 0]"},
            {"XoListEvalOffsetOfListAfter", {"true", "[1]", "2", "[1, 1, 1, 2]", "_"}, "[<null>, 3]"},
            {"XoListEvalOffsetOfListBefore", {"false", "[1]", "3", "[1, 1, 1, 2]", "_"}, "[<null>, 2]"},
            {"XoListEvalConcatenate", {"[1]", "[2, 3]", "_"}, "[<null>, [1, 2, 3]]"},
            {"XoListExecReverseElementsOf", {"[1, 2, 3]"}, "[<null>, [3, 2, 1]]"},
        });
}

// A repeat over a list's elements, through the builtin loop pattern.
TEST(StandardLists, RepeatForEachElement) {
    // Each case runs one step of a loop. A null iterator starts it; the outcome then shows whether
    // there was an element, the new iterator and the element. For [7, 8] the step gives true, a
    // foreign iterator and 7. With no element the answer is false and both slots are null.
    XoStandardRunCases("com.tarvish.list",
                       {
                           {"XoListRepeatForEachElement", {"null", "_", "[7, 8]"}, "[true, <foreign>, 7]"},
                           {"XoListRepeatForEachElement", {"null", "_", "[]"}, "[false, <null>, <null>]"},
                       });
    // One key only, so the expected first step does not depend on the order in which the array is
    // walked.
    XoStandardRunCases(
        "com.tarvish.array",
        {
            {"XoArrayRepeatForEachKey", {"null", "_", "{\"k\": 1}"}, "[true, <foreign>, \"k\"]"},
            {"XoArrayRepeatForEachElement", {"null", "_", "{\"k\": 1}"}, "[true, <foreign>, 1]"},
            {"XoArrayRepeatForEachElement", {"null", "_", "{}"}, "[false, <null>, <null>]"},
        });
}

TEST(StandardLists, Array) {
    // The results below list size before name although the literal has them the other way round:
    // the text follows the array's own key order, so a change to that order changes these
    // expectations.
    const std::string array = "{\"name\": \"x\", \"size\": 2}";
    // The boolean of the membership tests inverts the answer: "x" is an element, so true gives
    // false. Storing under "SIZE" replaces the value of the existing key and keeps its spelling,
    // size. A stored null keeps its key, deleting a missing key changes nothing, and fetching one
    // is an error.
    XoStandardRunCases(
        "com.tarvish.array",
        {
            {"XoArrayEvalKeysOf", {"{\"name\": 1}", "_"}, "[<null>, [\"name\"]]"},
            {"XoArrayEvalElementsOf", {"{\"name\": 1}", "_"}, "[<null>, [1]]"},
            {"XoArrayEvalNumberOfElementsIn", {array, "_"}, "[<null>, 2]"},
            {"XoArrayEvalIsAmongTheKeysOfCaseless", {"\"NAME\"", "false", array, "_"}, "[<null>, true]"},
            {"XoArrayEvalIsAmongTheKeysOfCaseless", {"\"NAME\"", "true", array, "_"}, "[<null>, false]"},
            {"XoArrayEvalIsAmongTheElementsOf", {"\"x\"", "true", array, "_"}, "[<null>, false]"},
            {"XoArrayEvalIsAmongTheElementsOf", {"null", "false", array, "_"}, "[<null>, false]"},
            {"XoArrayFetchElementOfCaseless", {array, "\"NAME\"", "_"}, "[<null>, \"x\"]"},
            {"XoArrayFetchElementOfCaseless", {array, "\"other\"", "_"}, "error: array key does not exist"},
            {"XoArrayStoreElementOfCaseless", {"3", array, "\"SIZE\""}, "[<null>, {size: 3, name: \"x\"}]"},
            {"XoArrayStoreElementOfCaseless", {"null", "{}", "\"k\""}, "[<null>, {k: <null>}]"},
            {"XoArrayDeleteElementOfCaseless", {array, "\"Name\""}, "[<null>, {size: 2}]"},
            {"XoArrayDeleteElementOfCaseless", {array, "\"missing\""}, "[<null>, {size: 2, name: \"x\"}]"},
            {"XoArrayEvalEmpty", {"_"}, "[<null>, {}]"},
        });
}

TEST(StandardLists, Sort) {
    // The sorts without a type in their name choose the comparison from the elements, so an empty
    // list has none and fails, while the numeric sort accepts it. Data compares byte by byte with
    // a prefix first, which puts 0100 between 01 and 02. Text compares by character code, so "B"
    // precedes "a". The date sorts return plain numbers in their old order without an error.
    XoStandardRunCases(
        "com.tarvish.sort",
        {
            {"XoSortExecSortListAscending", {"[3, 1, 2]"}, "[<null>, [1, 2, 3]]"},
            {"XoSortExecSortListDescending", {"[\"b\", \"c\", \"a\"]"}, "[<null>, [\"c\", \"b\", \"a\"]]"},
            {"XoSortExecSortListAscending",
             {"[data:02, data:0100, data:01]"},
             "[<null>, [data:01, data:0100, data:02]]"},
            {"XoSortExecSortListAscending",
             {"[1, \"a\"]"},
             "error: list elements are not all of the same type"},
            {"XoSortExecSortListAscending",
             {"[]"},
             "error: list type does not have default comparison operator"},
            {"XoSortExecSortListAscending",
             {"[true, false]"},
             "error: list type does not have default comparison operator"},
            {"XoSortExecSortListAscendingNumeric", {"[]"}, "[<null>, []]"},
            {"XoSortExecSortListAscendingNumeric", {"[2.5, -1, 10]"}, "[<null>, [-1, 2.500000, 10]]"},
            {"XoSortExecSortListDescendingNumeric", {"[2, 1, 3]"}, "[<null>, [3, 2, 1]]"},
            {"XoSortExecSortListAscendingNumeric",
             {"[1, \"2\"]"},
             "error: list contains non-numeric element"},
            {"XoSortExecSortListAscendingText", {"[\"b\", \"B\", \"a\"]"}, "[<null>, [\"B\", \"a\", \"b\"]]"},
            {"XoSortExecSortListDescendingText", {"[\"a\", 1]"}, "error: list contains non-string element"},
            {"XoSortExecSortListAscendingBinary", {"[\"a\"]"}, "error: list contains non-data element"},
            {"XoSortExecSortListDescendingBinary", {"[data:01, data:02]"}, "[<null>, [data:02, data:01]]"},
            {"XoSortExecSortListAscendingDateTime", {"[3, 1, 2]"}, "[<null>, [3, 1, 2]]"},
            {"XoSortExecSortListDescendingDateTime", {"[3, 1, 2]"}, "[<null>, [3, 1, 2]]"},
        });
}

// Equal elements keep their order in a descending sort; the ascending numeric sort, whose
// comparison calls equal numbers "greater", takes the later one first.
TEST(StandardLists, SortStability) {
    // 2 and 2.0 compare equal but print differently, which makes the order of the tie visible in
    // the text.
    XoStandardRunCases(
        "com.tarvish.sort",
        {
            {"XoSortExecSortListDescendingNumeric", {"[2, 1, 2.0]"}, "[<null>, [2, 2.000000, 1]]"},
            {"XoSortExecSortListAscendingNumeric", {"[2, 1, 2.0]"}, "[<null>, [1, 2.000000, 2]]"},
            {"XoSortExecSortListDescendingText",
             {"[\"x\", \"a\", \"x\"]"},
             "[<null>, [\"x\", \"x\", \"a\"]]"},
        });
}

// Sorting with a handler of the module: by the handler's numbers, and a comparison that throws
// fails the sort with its error and leaves the list as it was.
TEST(StandardLists, SortUsingHandler) {
    // Registers hold the parameters first, then the locals. Later calls Minus with r1 and r0, so
    // it answers right minus left: for 1 and 3 that is 2, a positive number, which puts 1 after 3
    // and makes the order descending. Refuse loads value 1 and throws it. `fetch r1 5` and `fetch
    // r1 6` pick the comparison by its definition index, so renumbering the definitions means
    // changing these lines and the exports too.
    XoTestInstance instance(std::string(
        "module test.sorting\n"
        "dependency __builtin__ 0\ndependency com.tarvish.sort 0\ndependency com.tarvish.arithmetic 0\n"
        "value 0 [3, 1, 2]\nvalue 1 \"no order\"\n"
        "import 0 type any\nimport 0 type Number\nimport 1 handler XoSortExecSortListUsingHandler\n"
        "import 2 handler XoArithmeticEvalNumberMinusNumber\nimport 0 handler Throw\n"
        "type 0 defined 0\ntype 1 defined 1\ntype 2 optional 0\n"
        "type 3 handler (in 0 pLeft, in 0 pRight) returns 1\ntype 4 handler () returns 2\n"
        "export Descending 7\nexport Failing 8\n"
        "definition 0 any external 0\ndefinition 1 Number external 1\ndefinition 2 Sort external 2\n"
        "definition 3 Minus external 3\ndefinition 4 Throw external 4\n"
        "definition 5 Later handler 3 locals (1 tResult, 2 tNothing)\n"
        "  invoke 3 r3 r1 r0 r2\n  return r2\nend handler\n"
        "definition 6 Refuse handler 3 locals (2 tMessage, 2 tNothing)\n"
        "  assign-constant r2 1\n  invoke 4 r3 r2\n  return r3\nend handler\n"
        "definition 7 Descending handler 4 locals (2 tList, 2 tHandler, 2 tNothing)\n"
        "  assign-constant r0 0\n  fetch r1 5\n  invoke 2 r2 r0 r1\n  return r0\nend handler\n"
        "definition 8 Failing handler 4 locals (2 tList, 2 tHandler, 2 tNothing)\n"
        "  assign-constant r0 0\n  fetch r1 6\n  invoke 2 r2 r0 r1\n  return r0\nend handler\n"));
    ASSERT_TRUE(instance);
    // The sort changes the inout r0, which the handler then returns, so the outcome is the bare
    // list.
    EXPECT_EQ(XoTestOutcome(instance, "Descending"), "[3, 2, 1]");
    EXPECT_EQ(XoTestOutcome(instance, "Failing"), "error: no order");
}

// Declared here because the module header does not list them; the test below calls them as plain
// functions, without the VM. The parameter types must match the definitions, or the test will not
// link.
void XoSortExecSortListAscendingNumeric(XoProperListRef& x_target);
void XoSortExecSortListDescendingNumeric(XoProperListRef& x_target);

// The numeric sorts give the very order of the list's stable merge sort with the numeric
// comparison (less: -1, otherwise 1), ties between integers and reals included.
TEST(StandardLists, NumericSortMatchesTheMergeSort) {
    XoProperListRef list = nullptr;
    ASSERT_TRUE(XoProperListCreateMutable(list));
    for (int i = 0; i < 301; ++i) {
        // The base value runs through 0 to 10 and repeats every 11 steps, so 301 elements hold
        // many ties. Even i gives an integer and odd i a real, with a half added when i is also a
        // multiple of 3: i = 1 gives 4.0, i = 3 gives 1.5 and i = 12 gives the integer 4, which
        // ties with the first.
        XoValueRef number =
            (i % 2 == 0) ? XoTestNumber((i * 37) % 11) : XoTestNumber((i * 37) % 11 + 0.5 * (i % 3 == 0));
        ASSERT_TRUE(XoProperListPushElementOntoBack(list, number));
        XoValueRelease(number);
    }
    for (bool descending : {false, true}) {
        XoProperListRef expected = nullptr;
        // A copy for the reference sort, so the source keeps its order for the second direction.
        ASSERT_TRUE(XoProperListMutableCopy(list, expected));
        ASSERT_TRUE(XoProperListStableSort(
            expected, descending,
            [](void*, XoValueRef a, XoValueRef b) {
                // Never answers 0: 4 against 4.0 gives 1 whichever comes first. Answering 0 for
                // ties would let the ascending reference keep their order and no longer match the
                // native sort.
                return XoNumberFetchAsReal(static_cast<XoNumberRef>(a)) <
                               XoNumberFetchAsReal(static_cast<XoNumberRef>(b))
                           ? -1
                           : 1;
            },
            nullptr));
        // The handler may release what the inout slot holds when it puts a new list there, so the
        // slot gets a reference of its own and `list` stays valid.
        XoProperListRef sorted = static_cast<XoProperListRef>(XoValueRetain(list));
        if (descending)
            XoSortExecSortListDescendingNumeric(sorted);
        else
            XoSortExecSortListAscendingNumeric(sorted);
        // Must hold before the loop, which uses the same index in both lists.
        ASSERT_EQ(XoProperListGetLength(sorted), XoProperListGetLength(expected));
        // Compares the element references, not their values, so an integer 4 and a real 4.0 in
        // swapped places count as a difference.
        for (uint32_t i = 0; i < XoProperListGetLength(sorted); ++i)
            EXPECT_EQ(XoProperListFetchElementAtIndex(sorted, i),
                      XoProperListFetchElementAtIndex(expected, i))
                << i;
        // Releases whatever the slot holds now, which need not be the list it started with.
        XoValueRelease(sorted);
        XoValueRelease(expected);
    }
    XoValueRelease(list);
}
