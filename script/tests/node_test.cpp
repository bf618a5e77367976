// The node bases' shared parse routines and statement lists.
#include "script/parse/function_ids.h"
#include "script/parse/node.h"
#include "script_test_support.h"

#include <memory>
#include <string>

namespace {

class NodeTest : public ScriptErrorsFixture {};

// Uses EXPECT_TRUE because the fatal ASSERT macros can only be used in functions that return void.
std::unique_ptr<XoScriptPoint> PointOver(const char* text) {
    auto point = std::make_unique<XoScriptPoint>();
    EXPECT_TRUE(point->initFromStringWithObject(MakeNativeString(text).get(), nullptr, nullptr));
    return point;
}

std::string NextWord(XoScriptPoint& point) {
    uint32_t type;
    if (point.nextToken(type) != kXoParseStatusNormal) return "<none>";
    return Utf8(point.getTokenString());
}

TEST_F(NodeTest, ModifierKeys) {
    // The flags combine as bits: 3 for shift with command, 6 for ctrl with option, 4 for alt
    // alone. An error line reads code, line, column and, where there is one, the offending word.
    // After a failure the flags and the next word are not compared.
    struct KeysCase {
        const char* text;
        XoParseStatus status;
        uint16_t flags;
        const char* errors;
        const char* next;
    };
    const KeysCase cases[] = {
        {"shiftKey, commandKey", kXoParseStatusNormal, 3, "", "<none>"},
        {"ctrlkey,optionkey\nx", kXoParseStatusNormal, 6, "", "<none>"},
        {"altkey else beep", kXoParseStatusNormal, 4, "", "else"},
        {"shiftkey foo", kXoParseStatusError, 0, "396,1,1,foo", ""},
        {"capslockkey", kXoParseStatusError, 0, "393,1,1,capslockkey", ""},
        {"", kXoParseStatusError, 0, "397,1,1", ""},
        {"shiftkey,", kXoParseStatusError, 0, "397,1,1", ""},
    };
    for (const KeysCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Errors accumulate between cases, so each one starts from an empty list.
        ASSERT_TRUE(Xoparseerrors.clear());
        auto point = PointOver(c.text);
        uint16_t flags = 0;
        EXPECT_EQ(XoStatement::parseModifierKeys(*point, flags), c.status);
        EXPECT_EQ(ParseErrors(), c.errors);
        if (c.status == kXoParseStatusNormal) {
            EXPECT_EQ(flags, c.flags);
            // Shows that the parser gave back the word it did not use: after "altkey" the "else"
            // is still unread.
            EXPECT_EQ(NextWord(*point), c.next);
        }
    }
}

TEST_F(NodeTest, ArgumentListsNeedParenthesesAndOfClausesNeedOf) {
    XoExpression node;
    XoExpression* arguments[XoExpression::kMaximumArguments];
    // Starts at a value no empty list can give, so a parser that left the count alone would fail.
    uint32_t count = 99;
    auto empty = PointOver("() x");
    EXPECT_EQ(node.parseArgumentList(*empty, arguments, count), kXoParseStatusNormal);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(NextWord(*empty), "x");
    auto none = PointOver("()");
    EXPECT_EQ(node.parseNoArguments(*none), kXoParseStatusNormal);

    auto bare = PointOver("x");
    EXPECT_EQ(node.parseArgumentList(*bare, arguments, count), kXoParseStatusError);
    EXPECT_EQ(ParseErrors(), "124,1,1,x");

    // "of": required or optional.
    ASSERT_TRUE(Xoparseerrors.clear());
    // Starts out non-null so that the null expected below proves the routine cleared it. The
    // optional argument further down is set up in the same way.
    XoExpression* expression = &node;
    auto no_of = PointOver("x");
    EXPECT_EQ(XoExpression::parseOfExpression(*no_of, false, expression), kXoParseStatusNormal);
    EXPECT_EQ(expression, nullptr);
    EXPECT_EQ(NextWord(*no_of), "x");
    auto required = PointOver("x");
    EXPECT_EQ(XoExpression::parseOfExpression(*required, true, expression), kXoParseStatusError);
    EXPECT_EQ(ParseErrors(), "123,1,1");
    XoExpression* argument = &node;
    auto at_end = PointOver("");
    EXPECT_EQ(node.parseOptionalArgument(*at_end, argument, true), kXoParseStatusNormal);
    EXPECT_EQ(argument, nullptr);
}

TEST_F(NodeTest, AFailedTrialParseLeavesTheListsAndThePointAsTheyWere) {
    auto point = PointOver("put foo");
    uint32_t type;
    point->nextToken(type);
    // The copy is taken after "put" has been read, so going back to it makes "foo" the next word
    // again.
    XoScriptPoint saved;
    point->copy(saved);
    {
        // While the guard lives, the failed parse records no error. The inner braces end its life
        // before the checks, which is why the lock count is back at 0 there.
        XoErrorLockGuard trial;
        uint16_t flags;
        EXPECT_EQ(XoStatement::parseModifierKeys(*point, flags), kXoParseStatusError);
    }
    point->assign(saved);
    EXPECT_EQ(ParseErrors(), "");
    EXPECT_EQ(ExecErrors(), "");
    EXPECT_EQ(Xoerrorlock, 0);
    EXPECT_EQ(NextWord(*point), "foo");
}

TEST_F(NodeTest, OptionalTimeWithoutInReadsNothing) {
    auto point = PointOver("then x");
    // An address that is only compared, not followed. It shows that the routine writes null
    // itself; in the same way the unit changes from 0 to the default, ticks.
    XoExpression* expression = reinterpret_cast<XoExpression*>(1);
    uint32_t unit = 0;
    EXPECT_EQ(XoStatement::parseOptionalTime(*point, expression, unit), kXoParseStatusNormal);
    EXPECT_EQ(expression, nullptr);
    EXPECT_EQ(unit, kXoFunctionIdTick);
    EXPECT_EQ(NextWord(*point), "then");
}

TEST_F(NodeTest, StatementListsCountNestedStatementsAndDeleteTheChain) {
    // Static because a local class cannot use the automatic variables of the function around it.
    static int alive = 0;
    class Counted : public XoStatement {
      public:
        explicit Counted(uint32_t n) : m_n(n) { alive++; }
        ~Counted() override { alive--; }
        uint32_t count() const override { return m_n; }

      private:
        uint32_t m_n;
    };
    XoStatement* first = new Counted(1);
    first->next = new Counted(3);
    first->next->next = new Counted(1);
    // Adds up what each statement reports, 1 + 3 + 1 = 5, not the three nodes in the chain.
    // Deleting the first one then frees all three through their next pointers, so they have to
    // come from new.
    EXPECT_EQ(XoStatementListCount(first), 5u);
    EXPECT_EQ(alive, 3);
    XoStatementListDelete(first);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(XoStatementListCount(nullptr), 0u);
}

TEST_F(NodeTest, NodesRecordThePositionOfTheTokenBeforeTheCurrentOne) {
    auto point = PointOver("  go to card 2");
    uint32_t type;
    // After two reads "to" is current and "go" precedes it, at column 3 behind two spaces. Reading
    // "card" later makes "to", at column 6, the preceding token.
    point->nextToken(type);
    point->nextToken(type);
    XoStatement statement;
    EXPECT_EQ(statement.parse(*point), kXoParseStatusNormal);
    EXPECT_EQ(statement.line, 1);
    EXPECT_EQ(statement.column, 3);
    XoExpression expression;
    point->nextToken(type);
    EXPECT_EQ(expression.parse(*point, false), kXoParseStatusNormal);
    EXPECT_EQ(expression.column, 6);
    EXPECT_EQ(expression.rank, 14u); // an operand's rank
}

} // namespace
