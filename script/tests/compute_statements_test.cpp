// Parsing of the statements that compute a value and store it back: the arithmetic commands,
// combine and split, the set commands, filter, replace, encrypt and decrypt. Good forms must
// parse; bad ones must add their error code at the statement.
#include "script/interpreter/handler_list.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

// The lines between "on a" and "end a", after a line that makes x, y and d variables.
std::string Script(const char* body) {
    std::string script = "on a\n  put 1 into x\n  put 2 into y\n  put 3 into d\n";
    script += body;
    // The bodies come without a line end, so this newline has to close the statement before "end
    // a".
    script += "\nend a\n";
    return script;
}

// Each parameter is one statement, tested in a run of its own. The parameters are pointers to
// string literals, which outlive the tests.
class ComputeStatementParseTest : public ScriptErrorsFixture,
                                  public testing::WithParamInterface<const char*> {};

TEST_P(ComputeStatementParseTest, Parses) {
    XoHandlerList list;
    // The native string is a temporary that lives until the end of this full expression, so it is
    // valid for the whole parse.
    EXPECT_TRUE(list.parseString(nullptr, MakeNativeString(Script(GetParam())).get())) << ParseErrors();
    // The result alone does not show that nothing was added to the error list, so the list must be
    // empty too.
    EXPECT_EQ(ParseErrors(), "");
}

// Some rows differ from a bad form below by one detail. "union (x & y) with y into d" parses,
// while the same statement without "into d" gives 581. "as set" is accepted after one delimiter,
// while "with comma and tab as set" gives 523.
INSTANTIATE_TEST_SUITE_P(
    GoodForms, ComputeStatementParseTest,
    testing::Values("  add 3 to x", "  add 1 x", "  add x + 1 to y[2]", "  add 2 to item 2 of x",
                    "  add 2 relative x", "  subtract 1 from x", "  subtract 1 x", "  multiply x by 2",
                    "  multiply x 2", "  divide line 1 of x by 2", "  divide x[1] by y",
                    "  combine x with comma", "  combine x by comma and \"=\"",
                    "  combine x using tab as set", "  combine x by row", "  combine x by column",
                    "  split x by column", "  split x with return and tab", "  split x using \",\" as set",
                    "  union x with y", "  union x y", "  intersect x by y", "  union x with y recursively",
                    "  intersect x with y recursively into d", "  difference x with y into d",
                    "  symmetric difference x with y", "  symmetric x with y into d",
                    "  union (x & y) with y into d", "  filter x with \"a*\"", "  filter x without \"a*\"",
                    "  filter x matching regex \"^a\"", "  filter x not matching wildcard pattern \"a*\"",
                    "  filter lines of x where each is 1", "  filter items of x with \"b\" into y",
                    "  filter keys of x with regex pattern \"^k\"", "  filter elements of x with \"1\"",
                    "  filter \"a,b\" with \"a\"", "  replace \"a\" with \"b\" in x",
                    "  replace \"a\" \"b\" x", "  replace \"x\" with \"y\" in line 2 of x",
                    "  replace \"a\" with \"b\" in x preserving styles",
                    "  replace \"a\" with \"b\" in x replacing styles",
                    "  encrypt x using \"aes-128-cbc\" with password \"p\"",
                    "  encrypt x using \"aes-128-cbc\" with \"p\" and salt \"s\" and iv \"v\"",
                    "  decrypt x using \"aes-128-cbc\" with key \"k\" and iv \"v\" at 128 bit",
                    "  encrypt x using rsa with public key y",
                    "  decrypt x using rsa with private key y and passphrase d"));

struct BadStatement {
    // The two leading spaces count in the columns, so the first word of the statement is at column
    // 3.
    const char* body;
    const char* expected; // a line of the parse error list
};

class ComputeStatementErrorTest : public ScriptErrorsFixture,
                                  public testing::WithParamInterface<BadStatement> {};

// The parse must fail and the expected entry must be in the list. Further entries beside it are
// allowed.
TEST_P(ComputeStatementErrorTest, AddsItsCodeAtTheStatement) {
    XoHandlerList list;
    EXPECT_FALSE(list.parseString(nullptr, MakeNativeString(Script(GetParam().body)).get()));
    // The list is split so that an expected entry must equal a whole line. A substring search
    // would find "14,5,1" inside "14,5,18", and both are expected values in this table.
    std::istringstream lines(ParseErrors());
    bool found = false;
    for (std::string line; std::getline(lines, line);)
        found = found || line == GetParam().expected;
    EXPECT_TRUE(found) << GetParam().body << "\n" << ParseErrors();
}

// The numbers are code, line and column, and some entries end with a word of the statement. The
// column is the start of the word before the one where parsing stopped: in "  filter lines x
// with", x is at column 16 but the error is "127,5,10,x", because "lines" starts at 10. If the
// statement's first word is the last one read, the column is 1, as in "7,5,1" for a bare "add".
INSTANTIATE_TEST_SUITE_P(
    BadForms, ComputeStatementErrorTest,
    testing::Values(
        BadStatement{"  add", "7,5,1"}, BadStatement{"  add 1 to", "6,5,7"},
        BadStatement{"  subtract", "405,5,1"}, BadStatement{"  subtract 1 from", "404,5,12"},
        BadStatement{"  multiply", "252,5,1"}, BadStatement{"  multiply x by", "253,5,12"},
        BadStatement{"  divide", "80,5,1"}, BadStatement{"  divide x by", "81,5,10"},
        BadStatement{"  combine 5 with comma", "14,5,3"}, BadStatement{"  combine x comma", "15,5,11"},
        BadStatement{"  split x with", "16,5,9"}, BadStatement{"  split x with comma as list", "523,5,22"},
        BadStatement{"  split x with comma and tab as set", "523,5,30,set"},
        BadStatement{"  union", "14,5,1"}, BadStatement{"  union x with", "16,5,9"},
        BadStatement{"  difference x with y recursively", "580,5,21,recursively"},
        BadStatement{"  union (x & y) with y", "581,5,17"},
        BadStatement{"  union x with y into 5", "14,5,18"},
        BadStatement{"  filter lines x with \"a\"", "127,5,10,x"},
        BadStatement{"  filter x by \"a\"", "129,5,10,by"}, BadStatement{"  filter x with", "128,5,10"},
        BadStatement{"  filter x not with \"a\"", "129,5,12,with"},
        BadStatement{"  filter x with \"a\" into", "127,5,17"}, BadStatement{"  replace", "341,5,1"},
        BadStatement{"  replace \"a\" with \"b\" in", "340,5,20"},
        BadStatement{"  replace \"a\" with \"b\" in x preserving", "570,5,27"},
        BadStatement{"  encrypt", "463,5,1"}, BadStatement{"  encrypt x with", "460,5,11,with"},
        BadStatement{"  encrypt x using \"aes\" to", "461,5,19,to"},
        BadStatement{"  encrypt x using rsa with secret key y", "469,5,23,secret"},
        BadStatement{"  encrypt x using rsa with public y", "469,5,28,y"},
        BadStatement{"  encrypt x using \"aes\" with key \"k\" and salt \"s\"", "469,5,38,salt"},
        BadStatement{"  encrypt x using \"aes\" with \"p\" and pepper \"s\"", "469,5,34,pepper"},
        BadStatement{"  encrypt x using \"aes\" with \"p\" at 128 bananas", "462,5,37,bananas"}));

} // namespace
