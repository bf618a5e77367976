// The built-in function shapes: their parse forms and errors through the expression parser, the
// number collector and the two-number and rounding shapes with stand-in operations, the offset
// family and "format", and clean failure when allocations fail.
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/nodes/function_nodes.h"
#include "script/nodes/literal_node.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"
#include "script_test_support.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FunctionNodeTest : public ScriptErrorsFixture {};

// The text of an evaluated value, or "exec CODES".
std::string Result(XoExecContext& context, XoExecValue& x_value) {
    // The context is asked first, because after an error the value holds no answer to render; the
    // outcome is the codes in the exec error list, in list order.
    if (context.hasError()) {
        XoExecValueRelease(x_value);
        return "exec " + ErrorCodes(Xoexecerrors);
    }
    // Numbers and strings are both compared as text, so a length of 3 reads "3". The string
    // payload may be read only after this conversion has succeeded.
    if (!XoExecValueConvertInPlace(context, x_value, kXoExecValueTypeString)) return "no text form";
    // The text is copied out before the release, which gives up the value's hold on the string.
    std::string out = Utf8(x_value.payload.string);
    XoExecValueRelease(x_value);
    return out;
}

// An expression through the parser: "value", "value | rest" when tokens are left, "parse
// CODES" or "exec CODES". Unchecked runs (under failing allocations) answer "failed" where a
// step cannot be done.
std::string Evaluate(XoStringRef text, bool checked = true) {
    // The lists are global and keep what earlier expressions added. Without clearing, a second
    // failing row would report the first row's codes too.
    if (!Xoparseerrors.clear() || !Xoexecerrors.clear()) return "failed";
    XoScriptPoint point;
    if (!point.initFromString(text)) return "failed";
    XoExpression* root = nullptr;
    XoParseStatus status = point.parseExpression(false, true, root);
    // Ownership is taken before the status is looked at, so a tree left behind by a failed parse
    // is freed on the early return as well.
    std::unique_ptr<XoExpression> owned(root);
    if (status != kXoParseStatusNormal) return "parse " + ErrorCodes(Xoparseerrors);
    // A parse that reports success must not have left codes behind. Passing false skips this
    // check.
    if (checked) {
        EXPECT_TRUE(Xoparseerrors.isEmpty()) << ParseErrors();
    }
    uint32_t type = 0;
    // A token still readable here lies beyond the expression. The suffix is added to exec errors
    // too, so an expected string without it also states that the whole text was consumed.
    std::string rest = point.nextToken(type) == kXoParseStatusNormal ? " | rest" : "";
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    root->eval(context, value);
    return Result(context, value) + rest;
}

struct Case {
    std::u16string_view text;
    const char* expected;
};

// A mismatch does not stop the loop, so one run shows all the bad rows. The lists printed with it
// belong to the failing row, since Evaluate clears them only when the next one starts.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(MakeString(c.text).get()), c.expected)
            << std::string(c.text.begin(), c.text.end()) << "\n"
            << ParseErrors() << ExecErrors();
    }
}

TEST_F(FunctionNodeTest, OneArgumentFormsAndTheirErrors) {
    // Codes stand in the order they were added: a missing parenthesis gives 124, then the
    // function's own 213, then 110 from the expression around it. In the row of four code
    // functions the sum is 65 + 66 + 67 + 68 = 266.
    RunCases({
        {u"the length of \"abc\"", "3"},
        {u"the length on \"abcd\"", "4"},
        {u"length(\"abc\")", "3"},
        {u"len(\"ab\" & \"cd\")", "4"},
        // After "of" the argument is one factor: the sum is outside the function.
        {u"the length of \"ab\" + 1", "3"},
        {u"the length of (\"ab\" & \"c\") & \"!\"", "3!"},
        {u"length(\"ab\") + 1", "3"},
        {u"the upper of \"ab\" & \"cd\"", "ABcd"},
        {u"length()", "parse 213,110"},
        {u"length(\"a\", \"b\")", "parse 213,110"},
        {u"length \"a\"", "parse 124,213,110"},
        {u"the length \"a\"", "parse 123,213,110"},
        {u"the length of", "parse 114,122,213,110"},
        {u"length(\"a\"", "parse 125,213,110"},
        {u"length(\"a\" \"b\")", "parse 126,213,110"},
        // The statement ends at the function word: 123 alone.
        {u"the length", "parse 123,110"},
        {u"length", "parse 123,110"},
        {u"numToChar(\"x\")", "exec 341"},
        {u"numToByte(\"x\")", "exec 668"},
        {u"numToCodepoint(\"x\")", "exec 341"},
        {u"the lower of \"ABC\"", "abc"},
        {u"toLower(\"AbC\") & toUpper(\"AbC\")", "abcABC"},
        {u"numToCodepoint(65) & numToNativeChar(66) & numToChar(67)", "ABC"},
        {u"codepointToNum(\"A\") + nativeCharToNum(\"B\") + charToNum(\"C\") + byteToNum(\"D\")", "266"},
        {u"merge(\"[[2*3]]!\")", "6!"},
        {u"bidiDirection(\"abc\")", "ltr"},
    });
}

// Joining "|" to an empty result gives just "|", which shows that the value is an empty string and
// can be used in a larger expression.
TEST_F(FunctionNodeTest, NoArgumentFormsAndTheirErrors) {
    RunCases({
        {u"the opensockets", ""},
        {u"opensockets()", ""},
        {u"opensockets(1)", "parse 141,110"},
        {u"opensockets(1, 2)", "parse 141,110"},
        {u"opensockets 1", "parse 124,141,110"},
        {u"the cachedurls & \"|\"", "|"},
    });
}

// Both results surround the "|", so text from either function would show up on its own side of it.
TEST_F(FunctionNodeTest, TheClickFunctionsTakeNoArgumentsAndAreEmptyWithoutAClick) {
    EXPECT_EQ(Evaluate(MakeString(u"the clickText & \"|\" & the mouseChunk").get(), false), "|");
    EXPECT_EQ(Evaluate(MakeString(u"clickText(1)").get(), false), "parse 141,110");
}

// A third argument skips that many chunks, and the answer counts from after the skip. The
// lineOffset row proves it: skipping two of the lines a, x, x leaves the last one, found at 1,
// where a search without the skip would answer 2. Zero means not found.
TEST_F(FunctionNodeTest, OffsetFamily) {
    RunCases({
        {u"offset(\"c\", \"abcabc\")", "3"},
        {u"offset(\"c\", \"abcabc\", 3)", "3"},
        {u"offset(\"z\", \"abcabc\")", "0"},
        {u"the offset(\"b\", \"abc\")", "2"},
        {u"offset(\"c\")", "parse 258,110"},
        {u"offset(\"a\", \"b\", 1, 2)", "parse 258,110"},
        {u"offset", "parse 124,258,110"},
        {u"offset(\"a\", \"abc\", \"x\")", "exec 364"},
        {u"wordOffset(\"c\", \"a b c\")", "3"},
        {u"segmentOffset(\"b\", \"a b c\")", "2"},
        {u"itemOffset(\"b\", \"a,b,c\")", "2"},
        {u"lineOffset(\"x\", \"a\" & return & \"x\" & return & \"x\", 2)", "1"},
        {u"paragraphOffset(\"y\", \"a\" & return & \"y\")", "2"},
        {u"sentenceOffset(\"two\", \"One. Two.\")", "2"},
        {u"tokenOffset(\"+\", \"a + b\")", "2"},
        {u"truewordOffset(\"b\", \"a, b\")", "2"},
        {u"codepointOffset(\"c\", \"abc\")", "3"},
        {u"codeunitOffset(\"c\", \"abc\")", "3"},
        {u"byteOffset(\"c\", \"abcabc\", 3)", "3"},
    });
}

// A width of 5 pads "ab" with three spaces on the left, and the minus sign moves them to the
// right. An empty argument list is a parse error, while too few values for the placeholders shows
// only on evaluation, as 218.
TEST_F(FunctionNodeTest, Format) {
    RunCases({
        {u"format(\"%5s|%-5s|\", \"ab\", \"cd\")", "   ab|cd   |"},
        {u"format(\"%d-%s\", 7, \"x\")", "7-x"},
        {u"format(\"plain\")", "plain"},
        // A backslash and a quote inside a literal stay in the literal.
        {u"format(\"\\\"%s\\\"\", 1)", "\"1\""},
        {u"format()", "parse 140,110"},
        {u"format", "parse 124,140,110"},
        {u"format(\"%s and %s\", 1)", "exec 218"},
    });
}

TEST_F(FunctionNodeTest, FormatRestoresTheEscapeSwitch) {
    // The inner call turns its escaped quote into a plain one and yields "1 with a leading quote.
    // The outer call's last argument is a value and not a format string, so its backslash and
    // quote both come through. Had the inner call left escapes off, that literal would have ended
    // at its backslash.
    XoAutoRef<XoString> text = MakeString(u"format(\"%s%s\", format(\"\\\"%s\", 1), \"\\\"\")");
    // The outer list is still read with escapes after the inner one; the backslash stays in a value.
    EXPECT_EQ(Evaluate(text.get()), "\"1\\\"") << ParseErrors();
    // The switch must also be put back when the argument list fails to parse, here for want of a
    // comma.
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"format(1 2)").get()));
    XoExpression* root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kXoParseStatusError);
    delete root;
    EXPECT_FALSE(point.getEscapes());
}

// Stand-in operations that record what they were given.
std::vector<double> g_numbers;
void RecordSum(XoExecContext&, const double* numbers, uint32_t count, double& r_number) {
    // The numbers are copied so the test can look at them after the call. The sum alone cannot
    // tell 1, 0, 3 from 1, 3, as both give 4.
    g_numbers.assign(numbers, numbers + count);
    r_number = 0;
    for (uint32_t i = 0; i < count; i++)
        r_number += numbers[i];
}
// Order matters in a subtraction, so swapped operands would show: 5 and 2 give 3, not -3.
void Subtract(XoExecContext&, double a, double b, double& r_number) {
    r_number = a - b;
}
void Plain(XoExecContext&, double operand, double& r_number) {
    r_number = operand + 1000;
}
void Precise(XoExecContext&, double operand, double digits, double& r_number) {
    r_number = operand * digits;
}

constexpr XoNumberListForm kSumForm = {408, 584, RecordSum};
// A wrong argument count reports 10, a first operand that is no number 19, and a second one 18.
constexpr XoTwoNumberForm kSubtractForm = {10, true, 19, 18, Subtract};
constexpr XoRoundingForm kRoundForm = {Plain, Precise};

// The node parses its arguments from `text` (the text after the function word) and is evaluated.
std::string ParseAndEvaluate(XoExpression& node, std::u16string_view text, bool the = false) {
    XoScriptPoint point;
    if (!point.initFromString(MakeString(text).get())) return "failed";
    // The node is called directly, so no 110 follows its codes. The caller has to clear the error
    // lists beforehand.
    if (node.parse(point, the) != kXoParseStatusNormal) return "parse " + ErrorCodes(Xoparseerrors);
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    node.eval(context, value);
    return Result(context, value);
}

TEST_F(FunctionNodeTest, NumberListCollectsItsNumbers) {
    struct ListCase {
        std::u16string_view text;
        const char* expected;
        std::vector<double> numbers;
    };
    // One string argument is split at its commas, and an empty item counts as 0. So an empty
    // string gives one zero, while empty parentheses give no numbers at all. Rows that fail expect
    // an empty list, because the operation must not run on a partly collected one.
    const ListCase cases[] = {
        {u"()", "0", {}},
        {u"(1,2,3)", "6", {1, 2, 3}},
        {u"(\"1,2,3\")", "6", {1, 2, 3}},
        {u"(\"1,,3\")", "4", {1, 0, 3}},
        {u"(\"1,2,\")", "3", {1, 2, 0}},
        {u"(\"\")", "0", {0}},
        {u"(1,2,)", "3", {1, 2, 0}},
        {u"(1 + 1, 2 * 3)", "8", {2, 6}},
        {u"(1, \"x\")", "exec 220,584", {}},
        {u"(\"1,x\")", "exec 220,584", {}},
        {u"(1", "parse 125,408", {}},
        {u"1, 2", "parse 124,408", {}},
        {u"(1 2)", "parse 126,408", {}},
    };
    for (const ListCase& c : cases) {
        ASSERT_TRUE(Xoparseerrors.clear() && Xoexecerrors.clear());
        // Without this, a failing row would be compared with the numbers of the row before it.
        g_numbers.clear();
        XoNumberListFunction node(kSumForm);
        EXPECT_EQ(ParseAndEvaluate(node, c.text), c.expected) << std::string(c.text.begin(), c.text.end());
        EXPECT_EQ(g_numbers, c.numbers) << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(FunctionNodeTest, NumberListTakesTheElementsOfAnArray) {
    XoAutoRef<XoArray> array;
    ASSERT_TRUE(XoArrayCreateMutable(array.out()));
    for (int32_t i = 1; i <= 3; i++) {
        XoAutoRef<XoNumber> number;
        ASSERT_TRUE(XoNumberCreateWithInteger(i * 10, number.out()));
        ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), i, number.get()));
    }
    XoNumberListFunction node(kSumForm);
    // The argument is attached by hand, so the node is evaluated without a parse and receives the
    // array as a single value: 10 + 20 + 30 = 60.
    node.parameters = new XoParameter();
    node.parameters->expression = new XoLiteral(array.get());
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    node.eval(context, value);
    EXPECT_EQ(Result(context, value), "60");
    EXPECT_EQ(g_numbers.size(), 3u);

    ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), 4, kXoEmptyString));
    XoAutoRef<XoString> word = MakeNativeString("word");
    ASSERT_TRUE(XoArrayStoreValueAtIndex(array.get(), 5, word.get()));
    // A new context keeps this failure apart from the first run. The exec error list is not
    // cleared in between, so the expected codes also show that the first run added none.
    XoExecContext failing;
    node.eval(failing, value);
    EXPECT_EQ(Result(failing, value), "exec 220,584");
}

TEST_F(FunctionNodeTest, TwoNumbersAndRounding) {
    struct ShapeCase {
        bool rounding;
        bool the;
        std::u16string_view text;
        const char* expected;
    };
    // After "the", rounding needs "of" and one factor; leaving "of" out gives 123 before the
    // node's own 354. Either rounding operand that is no number gives the same 469.
    const ShapeCase cases[] = {
        {false, false, u"(5, 2)", "3"},           {false, true, u"(5, 2)", "3"},
        {false, false, u"(5)", "parse 10"},       {false, false, u"(5, 2, 1)", "parse 10"},
        {false, false, u"(\"x\", 2)", "exec 19"}, {false, false, u"(5, \"x\")", "exec 18"},
        {true, false, u"(2.5)", "1002.5"},        {true, false, u"(2.5, 2)", "5"},
        {true, true, u"of 2.5", "1002.5"},        {true, true, u"2.5", "parse 123,354"},
        {true, false, u"()", "parse 354"},        {true, false, u"(1, 2, 3)", "parse 354"},
        {true, false, u"(\"x\")", "exec 469"},    {true, false, u"(1, \"x\")", "exec 469"},
    };
    for (const ShapeCase& c : cases) {
        ASSERT_TRUE(Xoparseerrors.clear() && Xoexecerrors.clear());
        std::unique_ptr<XoExpression> node;
        if (c.rounding)
            node.reset(new XoRoundingFunction(kRoundForm));
        else
            node.reset(new XoTwoNumberFunction(kSubtractForm));
        EXPECT_EQ(ParseAndEvaluate(*node, c.text, c.the), c.expected)
            << std::string(c.text.begin(), c.text.end());
    }
}

TEST_F(FunctionNodeTest, RoundingAfterTheReadsOneFactor) {
    XoRoundingFunction node(kRoundForm);
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"of 2 + 3").get()));
    ASSERT_EQ(node.parse(point, true), kXoParseStatusNormal);
    // No second operand means the one-number operation would be used; the "+ 3" stays unread for
    // the surrounding expression.
    EXPECT_EQ(node.second, nullptr);
    uint32_t type = 0;
    EXPECT_EQ(point.nextToken(type), kXoParseStatusNormal);
    EXPECT_TRUE(point.tokenIsCString("+"));
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(FunctionNodeTest, FailingAllocationsFailCleanly) {
    const std::u16string_view texts[] = {
        u"format(\"%s-%s\", 1, upper(\"a\")) & offset(\"b\", \"abc\") & the length of \"xyz\"",
        u"byteOffset(\"b\", \"abc\", 1) & merge(\"[[1]]\") & numToCodepoint(66)",
    };
    // The first text joins "1-A", the offset 2 and the length 3. In the second, skipping one byte
    // puts "b" at 1, the merge gives 1 and code 66 gives "B".
    const char* expected[] = {"1-A23", "11B"};
    for (size_t i = 0; i < std::size(texts); i++) {
        XoAutoRef<XoString> text = MakeString(texts[i]);
        bool succeeded = false;
        // Each round lets the failure strike later, until a round gets through with the full
        // result. Outcomes of earlier rounds are not compared; they only have to return.
        for (long n = 0; n < 400 && !succeeded; n++) {
            XoMemoryFailAfter(n);
            std::string outcome = Evaluate(text.get(), false);
            // Failures are switched off before anything else runs, and the pending error is then
            // dropped so the next round starts without it.
            XoMemoryFailAfter(-1);
            XoErrorReset();
            succeeded = outcome == expected[i];
        }
        EXPECT_TRUE(succeeded) << i;
    }
    for (long n = 0; n < 100; n++) {
        XoNumberListFunction node(kSumForm);
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromString(MakeString(u"(\"1,2,3,4\")").get()));
        // Parsing is finished before failures are switched on, so they can strike only the
        // evaluation, where the string is split into numbers.
        ASSERT_EQ(node.parse(point, false), kXoParseStatusNormal);
        XoExecContext context;
        XoExecValue value = XoExecValueMakeNull();
        XoMemoryFailAfter(n);
        node.eval(context, value);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        bool failed = context.hasError();
        XoExecValueRelease(value);
        // The first evaluation without an error ends the test; the failure below is reached only
        // when all 100 rounds fail.
        if (!failed) return;
    }
    ADD_FAILURE() << "the collector never succeeded";
}
#endif

} // namespace
