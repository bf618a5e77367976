// The expression parser with the operators behind it, driven by a table: script text in, the
// value's text or the error codes out. Covers precedence and associativity, literals that keep
// their text, constants and unquoted words, comparison and arithmetic rules, short-circuit
// logic, and every parse and execution error these operators raise.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"
#include "script_test_support.h"

#include <memory>
#include <sstream>
#include <string>

namespace {

class ExpressionTest : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        // The flag is global and one test turns it on. Resetting it here works even if that test
        // stops at a failed assertion; otherwise unquoted words would be refused in every later
        // test.
        Xoexplicitvariables = false;
        ScriptErrorsFixture::TearDown();
    }
};

// With comma_is_operator on, "1, 2" is one value, "1,2"; with it off, parsing stops at the comma
// and leaves it unread. With single_factor on, parsing stops after the first operand, so "-2 + 3"
// gives -2 and leaves the plus.
struct Options {
    bool comma_is_operator = true;
    bool single_factor = false;
};

// "value", "value | rest TOKEN" when the parse left a token, "parse CODES" or "exec CODES".
// Unchecked runs (under failing allocations) answer "failed" where a step cannot be done.
std::string Evaluate(XoStringRef text, Options options, bool checked) {
    // Both error lists are global, so they are emptied first; otherwise the codes returned below
    // could belong to an earlier run.
    if (!Xoparseerrors.clear() || !Xoexecerrors.clear()) return "failed";
    XoScriptPoint point;
    if (!point.initFromString(text)) return "failed";
    XoExpression* root = nullptr;
    XoParseStatus status = point.parseExpression(options.single_factor, options.comma_is_operator, root);
    // Ownership is taken before the status is looked at, so a tree that the parser handed back
    // along with an error is freed too.
    std::unique_ptr<XoExpression> owned(root);
    if (status != kXoParseStatusNormal) return "parse " + ErrorCodes(Xoparseerrors, true);
    if (checked) {
        EXPECT_TRUE(Xoparseerrors.isEmpty()) << Utf8(Xoparseerrors.getText());
    }
    std::string rest;
    uint32_t type;
    // Reads one token past the expression to show where the parser stopped. At the end of a line
    // or of the text the status is not normal and rest stays empty, which is why "1\n+ 2" gives
    // just "1".
    if (point.nextToken(type) == kXoParseStatusNormal) {
        XoAutoRef<XoString> token;
        if (!XoStringCreateWithChars(point.getTokenText(), uint32_t(point.getTokenLength()), token.out()))
            return "failed";
        rest = " | rest " + Utf8(token.get());
    }
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    // eval returns nothing: failure shows only in the context, so hasError must be asked before
    // the value is used.
    root->eval(context, value);
    if (context.hasError()) {
        XoExecValueRelease(value);
        return "exec " + ErrorCodes(Xoexecerrors, true);
    }
    if (checked) {
        EXPECT_TRUE(Xoexecerrors.isEmpty()) << Utf8(Xoexecerrors.getText());
    }
    // On success the value owns a string, released after its text is copied. On failure the
    // conversion leaves the value null, so the early return drops nothing.
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text form";
    std::string out = Utf8(value.payload.string);
    XoExecValueRelease(value);
    return out + rest;
}

std::string Outcome(std::u16string_view text, Options options = {}) {
    return Evaluate(MakeString(text).get(), options, true);
}

struct Case {
    std::u16string_view text;
    const char* expected;
};

void RunCases(const Case* cases, size_t count, Options options = {}) {
    for (size_t i = 0; i < count; i++)
        EXPECT_EQ(Outcome(cases[i].text, options), cases[i].expected)
            << Utf8(MakeString(cases[i].text).get());
}

// Takes the length from the array type, so a table can grow without a count to maintain.
template <size_t N> void RunCases(const Case (&cases)[N], Options options = {}) {
    RunCases(cases, N, options);
}

TEST_F(ExpressionTest, PrecedenceAndAssociativity) {
    // Powers group from the right, so 2^3^2 is 2^9 = 512, while 8 / 4 / 2 groups from the left and
    // gives 1. A leading minus binds tighter than a power: -2^2 is (-2)^2 = 4. wrap shares a level
    // with multiplication: 17 wrap 5 is 2, times 2 is 4. Joining with & comes after addition, so 1
    // + 2 & 3 joins "3" and "3".
    const Case cases[] = {
        {u"2 + 3 * 4", "14"},
        {u"(2 + 3) * 4", "20"},
        {u"2 * 3 + 4", "10"},
        {u"2^3^2", "512"},
        {u"(2^3)^2", "64"},
        {u"2 * 3 ^ 2", "18"},
        {u"8 - 3 - 1", "4"},
        {u"8 / 4 / 2", "1"},
        {u"17 wrap 5 * 2", "4"},
        {u"3 + 4 mod 3", "4"},
        {u"-2^2", "4"},
        {u"-(2^2)", "-4"},
        {u"2 ^ -1", "0.5"},
        {u"2 * -3", "-6"},
        {u"2 - -3", "5"},
        {u"- - 3", "3"},
        {u"+\"7\"", "7"},
        {u"1 + 2 & 3", "33"},
        {u"1 & 2 + 3", "15"},
        {u"1 < 2 = true", "true"},
        {u"true or false and false", "true"},
        {u"false and false or true", "true"},
        {u"not false and false", "false"},
        // A sign right after a unary operator is unary too.
        {u"not -1", "true"},
        {u"((1 + 2) * (3 + 4))", "21"},
        {u"3 * (1) + 4", "7"},
        {u"3 + (1) * 4", "7"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, LiteralsConstantsAndWords) {
    // Text survives until arithmetic needs a number: 1.50 alone stays "1.50", but adding 0 gives
    // "1.5". Quoting turns a constant into plain text, so "pi" in quotes is not 3.141593. The
    // comma joins its operands with a comma between them, so (1, 2) & 3 is "1,2" followed by "3".
    const Case cases[] = {
        // Number literals keep their written text until they are computed with.
        {u"1.50", "1.50"},
        {u"1.50 + 0", "1.5"},
        {u"007", "007"},
        {u"007 + 1", "8"},
        {u"1e3", "1e3"},
        {u"1e3 * 1", "1000"},
        {u"0x10 + 0", "16"},
        {u"1 / 3", "0.333333"},
        {u"\"say \" & 1.50", "say 1.50"},
        {u"\"\"", ""},
        {u"pi", "3.141593"},
        {u"PI * 2", "6.283185"},
        {u"empty", ""},
        {u"empty + 1", "1"},
        {u"quote & \"x\" & quote", "\"x\""},
        {u"tab & comma & space & colon", "\t, :"},
        {u"crlf", "\r\n"},
        {u"return = lf", "true"},
        {u"true", "true"},
        {u"TRUE and true", "true"},
        {u"ten + two", "12"},
        {u"\"pi\"", "pi"},
        // A word that names nothing is its own text.
        {u"foo", "foo"},
        {u"foo && bar", "foo bar"},
        {u"Hello & 1", "Hello1"},
        {u"1, 2", "1,2"},
        {u"(1, 2) & 3", "1,23"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, ComparisonRules) {
    // Two operands that both read as numbers are compared as numbers, otherwise as text without
    // regard to case: "10" < "9" is false as 10 < 9, but "10" < "9a" is true because "1" sorts
    // before "9". Empty is not a number here, although arithmetic takes it as 0. Equality allows a
    // tiny difference, enough for 0.1 + 0.2 = 0.3 but not for one of 1e-13.
    const Case cases[] = {
        {u"\"ABC\" = \"abc\"", "true"},
        {u"\"ABC\" <> \"abc\"", "false"},
        {u"3 = \"3.0\"", "true"},
        {u"\" 1 \" = 1", "true"},
        {u"\"0x10\" = 16", "true"},
        {u"\"\" = 0", "false"},
        {u"empty = 0", "false"},
        {u"empty < 1", "true"},
        {u"empty = \"\"", "true"},
        {u"\"10\" < \"9\"", "false"},
        {u"\"10\" < \"9a\"", "true"},
        {u"0.1 + 0.2 = 0.3", "true"},
        {u"1 = 1.0000000000001", "false"},
        {u"1e-16 = 0", "true"},
        {u"\"abc\" < \"abd\"", "true"},
        {u"\"b\" > \"A\"", "true"},
        {u"2 <= 2", "true"},
        {u"2 >= 3", "false"},
        {u"true = \"TRUE\"", "true"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, ArithmeticRules) {
    // div cuts toward zero (-7 div 2 is -3) and mod takes the sign of the left operand (-7 mod 2
    // is -1). wrap counts from 1 instead of 0: 5 wrap 3 is (5 - 1) mod 3 + 1 = 2, and 3 wrap 3
    // stays 3. Negative left operands mirror that, 0 stays 0, and the sign of the right operand
    // has no effect. Bit operators work on 32 unsigned bits, so bitnot 0 is 4294967295.
    const Case cases[] = {
        {u"7 div 2", "3"},
        {u"-7 div 2", "-3"},
        {u"7 div -2", "-3"},
        {u"-7 mod 2", "-1"},
        {u"7 mod -2", "1"},
        {u"5.5 mod 2", "1.5"},
        {u"5 wrap 3", "2"},
        {u"3 wrap 3", "3"},
        {u"0 wrap 3", "0"},
        {u"-1 wrap 3", "-1"},
        {u"5 wrap -3", "2"},
        {u"-5 wrap 3", "-2"},
        {u"7 / 2", "3.5"},
        {u"2 ^ 10", "1024"},
        {u"5 bitand 3", "1"},
        {u"5 bitor 3", "7"},
        {u"5 bitxor 3", "6"},
        {u"bitnot 0", "4294967295"},
        {u"infinity - 1 > 1e308", "true"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, StringOperators) {
    // Searches ignore case, and empty text is contained in nothing. Numbers and booleans are
    // joined through their text form.
    const Case cases[] = {
        {u"\"a\" & \"b\"", "ab"},
        {u"\"a\" && \"b\"", "a b"},
        {u"1 & 2", "12"},
        {u"true & 1", "true1"},
        {u"\"abc\" contains \"B\"", "true"},
        {u"\"abc\" contains \"\"", "false"},
        {u"\"abc\" begins with \"AB\"", "true"},
        {u"\"abc\" ends with \"bc\"", "true"},
        {u"\"abc\" ends with \"ab\"", "false"},
        // A match must cover whole characters: "e" is not found inside "e" with an accent.
        {u"\"e\u0301x\" contains \"e\"", "false"},
        {u"\"e\u0301x\" begins with \"e\"", "false"},
        {u"\"xe\u0301\" contains \"e\u0301\"", "true"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, AndOrStopAtTheDecidingOperand) {
    // The division by zero serves as a probe: it raises an error if it is evaluated, so a plain
    // answer proves that it was skipped. Text that is not true, such as "x", counts as false and
    // therefore decides an and.
    const Case cases[] = {
        {u"false and (1/0)", "false"},           {u"true or (1/0)", "true"},
        {u"\"x\" and (1/0)", "false"},           {u"true and (1/0)", "exec 153,239,15"},
        {u"false or (1/0)", "exec 153,239,371"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, ExecutionErrors) {
    // Codes are listed from the innermost failure outward: in "1 & (1/0)" the division reports
    // 153, and 119 from the joining operator comes last. Most operators have separate codes for
    // left and right, 394 and 395 for plus. In "x" + (1/0) the lone 394 shows that the right side
    // was never evaluated. Negation reports 313, the code for the right side of a subtraction.
    const Case cases[] = {
        // Results that are not finite.
        {u"1/0", "exec 153"},
        {u"0/0", "exec 153"},
        {u"5 div 0", "exec 153"},
        {u"5 mod 0", "exec 153"},
        {u"5 wrap 0", "exec 153"},
        {u"0 ^ -1", "exec 153"},
        {u"10 ^ 400", "exec 152"},
        {u"1e308 * 10", "exec 152"},
        {u"(-8) ^ (1/3)", "exec 7"},
        // Operands, left before right; a failed left operand stops before the right.
        {u"\"x\" + 1", "exec 394"},
        {u"1 + \"x\"", "exec 395"},
        {u"\"x\" - 1", "exec 312"},
        {u"1 - \"x\"", "exec 313"},
        {u"-\"x\"", "exec 313"},
        {u"\"x\" * 2", "exec 594"},
        {u"2 * \"x\"", "exec 595"},
        {u"\"x\" / 2", "exec 375"},
        {u"2 / \"x\"", "exec 376"},
        {u"\"x\" div 2", "exec 155"},
        {u"2 div \"x\"", "exec 156"},
        {u"\"x\" mod 2", "exec 318"},
        {u"2 mod \"x\"", "exec 319"},
        {u"\"x\" wrap 2", "exec 643"},
        {u"2 wrap \"x\"", "exec 644"},
        {u"\"x\" ^ 2", "exec 400"},
        {u"2 ^ \"x\"", "exec 401"},
        {u"\"x\" + (1/0)", "exec 394"},
        {u"\"x\" bitand 1", "exec 16"},
        {u"1 bitand \"x\"", "exec 17"},
        {u"\"x\" bitxor 1", "exec 630"},
        {u"1 bitxor \"x\"", "exec 631"},
        {u"\"x\" bitor 1", "exec 372"},
        {u"1 bitor \"x\"", "exec 373"},
        {u"bitnot \"x\"", "exec 340"},
        {u"not (1/0)", "exec 153,239,339"},
        {u"(1/0) and true", "exec 153,239,14"},
        {u"(1/0) or true", "exec 153,239,370"},
        {u"(1/0) = 1", "exec 153,239,198"},
        {u"1 < (1/0)", "exec 153,239,199"},
        {u"(1/0) & 1", "exec 153,239,118"},
        {u"1 & (1/0)", "exec 153,239,119"},
        {u"(1/0) && 1", "exec 153,239,116"},
        {u"1 && (1/0)", "exec 153,239,117"},
        {u"(1/0) contains 1", "exec 153,239,120"},
        {u"1 contains (1/0)", "exec 153,239,121"},
        {u"(1/0) begins with 1", "exec 153,239,649"},
        {u"1 ends with (1/0)", "exec 153,239,648"},
        {u"(1/0), 1", "exec 153,239,118"},
        {u"1, (1/0)", "exec 153,239,119"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, ParseErrors) {
    // The code depends on what was met where an operand was due: an operator gives 112, the end of
    // the text or a closing parenthesis gives 114. An unclosed parenthesis gives 116. Two operands
    // in a row are an error, 119, only inside parentheses; outside them the expression just ends
    // at the second.
    const Case cases[] = {
        {u"line 1 of word 2 of x", "parse 37,109"},
        {u"textHeightSum", "parse 124,110"},
        {u"the textHeightSum", "parse 124,110"},
        {u"templatebutton", "parse 110"},
        {u"* 2", "parse 112"},
        {u"1 + * 2", "parse 112"},
        {u"(, 1)", "parse 112"},
        {u"1 not 2", "parse 113"},
        {u"(1) not 2", "parse 113"},
        {u"", "parse 114"},
        {u"1 +", "parse 114"},
        {u"()", "parse 114"},
        {u"(1 +)", "parse 114"},
        {u")", "parse 114"},
        {u"(1 + 2", "parse 116"},
        {u"((1)", "parse 116"},
        {u"[", "parse 117"},
        {u"1 + of", "parse 117"},
        {u"!", "parse 117"},
        {u"1.2.3", "parse 118"},
        {u"(1 2)", "parse 119"},
        {u"the name", "parse 297"},
        {u"the url", "parse 297"},
        {u"\"abc\" begins \"a\"", "parse 473"},
        {u"\"abc\" ends", "parse 473"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, ExplicitVariablesRefuseUndeclaredNames) {
    // Has to be set before the cases run, because the words are refused while parsing, which is
    // why the outcomes are parse errors. Constants and quoted text are still accepted.
    Xoexplicitvariables = true;
    const Case cases[] = {
        {u"foo", "parse 118"}, {u"1 + foo", "parse 118"}, {u"name", "parse 297"},
        {u"pi", "3.141593"},   {u"\"foo\"", "foo"},
    };
    RunCases(cases);
}

TEST_F(ExpressionTest, TheExpressionEndsAtATokenThatCannotContinueIt) {
    // Outside parentheses such a token is not an error. It is left unread for whatever parses the
    // rest of the statement, as with into after "1 + 2".
    const Case cases[] = {
        {u"1 )", "1 | rest )"}, {u"1 + 2 into x", "3 | rest into"},
        {u"1 2", "1 | rest 2"}, {u"x then", "x | rest then"},
        {u"1\n+ 2", "1"},
    };
    RunCases(cases);
    // Without commas as operators a comma ends the expression, and a missing argument is empty.
    const Case argument_cases[] = {
        {u"1, 2", "1 | rest ,"},
        {u", 2", " | rest ,"},
        {u"(1, 2)", "1,2"},
    };
    RunCases(argument_cases, {.comma_is_operator = false});
    // A single factor stops after the first complete operand outside parentheses.
    const Case factor_cases[] = {
        {u"-2 + 3", "-2 | rest +"},
        {u"(1 + 2) * 3", "3 | rest *"},
        {u"not true or true", "false | rest or"},
    };
    RunCases(factor_cases, {.single_factor = true});
}

TEST_F(ExpressionTest, ErrorsCarryTheirPositionAndToken) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromStringWithObject(MakeString(u"put 1\nput (1 2)").get(), nullptr, nullptr));
    uint32_t type;
    // Reads the word put by hand, because parseExpression has to start at the first token of the
    // expression.
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    XoExpression* root = nullptr;
    ASSERT_EQ(point.parseExpression(false, true, root), kXoParseStatusNormal);
    delete root;
    ASSERT_EQ(point.nextToken(type), kXoParseStatusEndOfLine);
    // Needed to move on to the second line; the token read next is that line's put.
    point.skipToEndOfLine();
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    // The pointer still holds the address of the deleted tree. If the failing parse did not write
    // to it, the delete below would free that tree a second time.
    root = nullptr;
    EXPECT_EQ(point.parseExpression(false, true, root), kXoParseStatusError);
    delete root;
    // The line number is 2, so positions are counted within the whole text and not from where
    // parsing last started. The last field is the token that was not expected.
    EXPECT_EQ(ParseErrors(), "119,2,6,2");
}

TEST_F(ExpressionTest, AFunctionThatReportsOnNothingIsEmptyWithoutAnError) {
    // No field was clicked and none is under the mouse: the click and mouse functions run and
    // answer empty, with no error line.
    EXPECT_EQ(Outcome(u"the clickText & \"|\" & the mouseLine"), "|");
    EXPECT_EQ(ExecErrors(), "");
}

// The constant declaration refuses names that would shadow a constant's value.
TEST_F(ExpressionTest, TokensThatMatchAConstant) {
    // Case counts in this check, so "Down" does not match, although expressions accept PI and
    // TRUE. Being a constant is not enough either: pi is one and does not match.
    const std::pair<std::u16string_view, bool> cases[] = {
        {u"down", true},  {u"true", true}, {u"infinity", true},
        {u"Down", false}, {u"pi", false},  {u"foo", false},
    };
    for (const auto& [text, matches] : cases) {
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromString(MakeString(text).get()));
        uint32_t type;
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
        EXPECT_EQ(point.tokenMatchesConstant(), matches) << Utf8(MakeString(text).get());
    }
}

// Every literal node evaluates to the very value it holds.
TEST_F(ExpressionTest, ALiteralEvaluatesToItsOwnValue) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"\"abc\"").get()));
    XoExpression* root = nullptr;
    ASSERT_EQ(point.parseExpression(false, true, root), kXoParseStatusNormal);
    std::unique_ptr<XoExpression> owned(root);
    XoExecContext context;
    XoExecValue first = XoExecValueMakeNull(), second = XoExecValueMakeNull();
    root->eval(context, first);
    // Evaluated twice to show that the node keeps its value and can be run again, as it would be
    // in a loop.
    root->eval(context, second);
    EXPECT_EQ(first.type, kXoExecValueTypeValue);
    // Compares addresses, not text: both results are the object that the node holds. Each result
    // still has its own reference and is released separately.
    EXPECT_EQ(first.payload.value, second.payload.value);
    XoExecValueRelease(first);
    XoExecValueRelease(second);
}

#ifdef TARVISH_FAULT_INJECTION
// Parsing and evaluating under failing allocations fails cleanly (no crash, no leak) until
// there is memory enough.
TEST_F(ExpressionTest, FailingAllocationsFailCleanly) {
    // Built before failures are switched on, so only parsing and evaluation are put under
    // pressure.
    XoAutoRef<XoString> text = MakeString(u"\"a\" & (1.5 + 2) * 3 && pi, foo");
    // Each round moves the first failure further on, until a round has memory enough. The limit
    // only keeps the loop finite and must stay above the number of allocations that this
    // expression needs.
    for (long n = 0; n < 400; n++) {
        XoMemoryFailAfter(n);
        // Unchecked, because a run cut short may leave error lines behind, and that is no failure
        // of the test here.
        std::string outcome = Evaluate(text.get(), {}, false);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        // (1.5 + 2) * 3 is 10.5, joined to "a"; && adds a space before pi, and the comma joins the
        // unquoted word foo as its own text. Only this complete text ends the test, so an outcome
        // of "failed" or an error code leads to another round.
        if (outcome == "a10.5 3.141593,foo") return;
    }
    ADD_FAILURE() << "never succeeded";
}
#endif

} // namespace
