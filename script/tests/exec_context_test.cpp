// The execution context: defaults and local properties, errors with line and column, the typed
// evaluation family, "the result" and its modes, evaluation of text, and the operations of the
// neighbouring subsystems that fail clearly until they are built.
#include "exec/library_services.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "objects/object.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/node.h"
#include "script_test_support.h"

#include <memory>
#include <string>

namespace {

// Drives an execution context directly, without running a script, and compares its status, its
// output values and the text of the global execution error list. Small expression nodes with a
// fixed outcome stand in for parsed ones, so a test decides whether evaluation or conversion
// fails. The error list, "the result" and flags such as Xoexitall are global and outlive a
// context. Tests therefore reset the status, and often the list, between steps, and the fixture
// drops the result after each test.
class ExecContextTest : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        XoResultFinalize();
        ScriptErrorsFixture::TearDown();
    }
};

// An expression that yields a fixed value, or fails, and counts its evaluations.
class FixedExpression : public XoExpression {
  public:
    // Takes its own reference, because the caller's string holder may be gone before the node is
    // evaluated. Null is allowed for the failing form.
    explicit FixedExpression(XoValueRef value) : m_value(value) {
        if (value != nullptr) XoValueRetain(value);
    }
    // The caller owns the returned node; the tests put it into a unique_ptr at once.
    static FixedExpression* Failing() {
        FixedExpression* expression = new FixedExpression(nullptr);
        expression->m_fails = true;
        return expression;
    }
    ~FixedExpression() override { XoValueRelease(m_value); }
    void eval(XoExecContext& context, XoExecValue& r_value) override {
        // Counted before the failure branch, so that failed evaluations are included and a retry
        // would show.
        evaluations++;
        if (m_fails) {
            // Only the status is set and no error line is added, so whatever appears in the list
            // comes from the context method under test.
            context.status = kXoExecStatusError;
            r_value = XoExecValueMakeNull();
            return;
        }
        // The extra reference goes to the receiver of the value, while the node keeps its own and
        // can be evaluated again.
        XoExecValueSetValue(r_value, XoValueRetain(m_value));
    }
    int evaluations = 0;

  private:
    XoValueRef m_value;
    bool m_fails = false;
};

// The temporary string holder ends with this statement; the node lives on through the reference it
// retained.
std::unique_ptr<FixedExpression> Fixed(const char* text) {
    return std::make_unique<FixedExpression>(MakeNativeString(text).get());
}

TEST_F(ExecContextTest, AFreshContextHasEveryDefault) {
    XoExecContext context;
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    EXPECT_EQ(context.object, nullptr);
    EXPECT_EQ(context.part, 0u);
    EXPECT_EQ(context.parentScriptUse, nullptr);
    EXPECT_EQ(context.handlerList, nullptr);
    EXPECT_EQ(context.handler, nullptr);
    EXPECT_EQ(Utf8(context.itemDelimiter), ",");
    EXPECT_EQ(Utf8(context.columnDelimiter), "\t");
    EXPECT_EQ(Utf8(context.lineDelimiter), "\n");
    EXPECT_EQ(Utf8(context.rowDelimiter), "\n");
    EXPECT_EQ(context.numberFormatWidth, 8);
    EXPECT_EQ(context.numberFormatTrailing, 6);
    EXPECT_EQ(context.numberFormatForce, 0);
    EXPECT_EQ(context.centuryCutoff, 35);
    EXPECT_EQ(context.line, 0);
    EXPECT_EQ(context.column, 0);
    // Both option bits are set, and a set bit means "ignore the difference". That is why the two
    // sensitivity getters below answer false.
    EXPECT_EQ(context.stringOptions, 3u);
    EXPECT_EQ(context.convertOctals, 0);
    EXPECT_EQ(context.wholeMatches, 0);
    EXPECT_EQ(context.useSystemDate, 0);
    EXPECT_EQ(context.useUnicode, 0);
    EXPECT_FALSE(context.getCaseSensitive());
    EXPECT_FALSE(context.getFormSensitive());
}

TEST_F(ExecContextTest, CaseAndFormSensitivityAreTheTwoOptionBits) {
    XoExecContext context;
    // Turning sensitivity on clears a bit: 3 becomes 1. Form sensitivity then clears the other
    // bit, which gives the exact comparison.
    context.setCaseSensitive(true);
    EXPECT_EQ(context.stringOptions, 1u);
    EXPECT_TRUE(context.getCaseSensitive());
    EXPECT_FALSE(context.getFormSensitive());
    context.setFormSensitive(true);
    EXPECT_EQ(context.getStringOptions(), kXoStringOptionsExact);
    context.setCaseSensitive(false);
    EXPECT_EQ(context.getStringOptions(), kXoStringOptionsCaseless);
}

// Status 0 counts as an error, so hasError cannot be replaced by a test for a nonzero status.
TEST_F(ExecContextTest, ErrorStatusesAreErrorNotHandledAndNotFound) {
    XoExecContext context;
    for (uint32_t status = 0; status <= 11; status++) {
        context.status = status;
        EXPECT_EQ(context.hasError(), status == 0 || status == 10 || status == 11) << status;
    }
}

TEST_F(ExecContextTest, ACopySharesTheDelimitersAndChangesOnlyItself) {
    XoExecContext context;
    XoAutoRef<XoString> semicolon(MakeNativeString(";").take());
    context.setItemDelimiter(semicolon.get());
    context.line = 4;
    context.convertOctals = 1;
    // Taken after the context has stored the delimiter, so the increase of one seen below belongs
    // to the copy alone.
    uint32_t references = XoValueGetRetainCount(semicolon.get());
    {
        XoExecContext copy;
        copy.copyFrom(context);
        EXPECT_EQ(copy.itemDelimiter, semicolon.get());
        EXPECT_EQ(XoValueGetRetainCount(semicolon.get()), references + 1);
        EXPECT_EQ(copy.line, 4);
        EXPECT_EQ(copy.convertOctals, 1);
        // Replacing the copy's delimiter must exchange only its own reference; the source still
        // points to the semicolon.
        copy.setItemDelimiter(kXoTabString);
        EXPECT_EQ(context.itemDelimiter, semicolon.get());
    }
    // Back at the starting count once the copy is gone: its reference was neither leaked nor
    // released twice.
    EXPECT_EQ(XoValueGetRetainCount(semicolon.get()), references);
}

TEST_F(ExecContextTest, RaisedErrorsCarryTheStatementsLineAndColumn) {
    XoExecContext context;
    context.line = 12;
    context.column = 3;
    context.raiseError(400, MakeNativeString("word").get());
    EXPECT_EQ(context.status, kXoExecStatusError);
    // A null hint leaves out the fourth field together with its comma, as the second line of the
    // expected text shows.
    context.raiseError(401, nullptr);
    context.raiseErrorWithNumber(402, 77);
    EXPECT_EQ(ExecErrors(), "400,12,3,word\n401,12,3\n402,12,3,77");

    // A script-made error replaces the list and stays its only content.
    context.status = kXoExecStatusNormal;
    context.raiseErrorText(MakeNativeString("my error").get());
    EXPECT_EQ(context.status, kXoExecStatusError);
    // This code must not be appended, otherwise the script's own message would be mixed with
    // engine lines.
    context.raiseError(403, nullptr);
    EXPECT_EQ(ExecErrors(), "my error");

    // While the error lock is raised the status still becomes error.
    ASSERT_TRUE(Xoexecerrors.clear());
    context.status = kXoExecStatusNormal;
    // The lock holds until the end of the test, so it is taken only after the list has been
    // cleared.
    XoErrorLockGuard guard;
    context.raiseError(404, nullptr);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(ExecContextTest, TypedEvaluationAddsTheCallersCode) {
    XoExecContext context;
    context.line = 7;
    context.column = 8;
    int32_t integer = 0;
    auto five = Fixed("5");
    EXPECT_TRUE(context.evalExprAsInteger(five.get(), 345, integer));
    EXPECT_EQ(integer, 5);
    auto abc = Fixed("abc");
    EXPECT_FALSE(context.evalExprAsInteger(abc.get(), 345, integer));
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "345,7,8");

    // A failing evaluation, too.
    ASSERT_TRUE(Xoexecerrors.clear());
    context.status = kXoExecStatusNormal;
    std::unique_ptr<FixedExpression> failing(FixedExpression::Failing());
    XoStringRef string;
    EXPECT_FALSE(context.evalExprAsString(failing.get(), 346, string));
    // The node itself reports nothing, so exactly one line is expected, the one for the caller's
    // code.
    EXPECT_EQ(ExecErrors(), "346,7,8");

    // Without an expression the default is given and nothing is evaluated.
    ASSERT_TRUE(Xoexecerrors.clear());
    context.status = kXoExecStatusNormal;
    EXPECT_TRUE(context.evalExprAsIntegerOr(nullptr, -9, 1, integer));
    EXPECT_EQ(integer, -9);
    EXPECT_TRUE(context.evalExprAsStringOrNull(nullptr, 1, string));
    EXPECT_EQ(string, nullptr);
    XoValueRef value;
    EXPECT_TRUE(context.evalExprAsValueOr(nullptr, kXoTrue, 1, value));
    EXPECT_EQ(value, kXoTrue);
    // The default comes back with a reference of its own, which the caller must release just like
    // an evaluated value.
    XoValueRelease(value);
    XoPoint given = {1, 2};
    // The pointer goes in aimed at the caller's storage. It comes back null when there is no
    // point, and otherwise still aimed at that storage, now filled in.
    XoPoint* point = &given;
    EXPECT_TRUE(context.evalExprAsPointOr(nullptr, nullptr, 1, point));
    EXPECT_EQ(point, nullptr);
    point = &given;
    auto where = Fixed("30,40");
    EXPECT_TRUE(context.evalExprAsPointOr(where.get(), nullptr, 1, point));
    EXPECT_EQ(point, &given);
    EXPECT_EQ(given.x, 30);

    bool flag = false;
    auto yes = Fixed("TRUE");
    EXPECT_TRUE(context.evalExprIsTrue(yes.get(), 1, flag));
    EXPECT_TRUE(flag);
    // A value other than true, here "5", is an answer of false and not a failed evaluation, so no
    // error is added.
    EXPECT_TRUE(context.evalExprIsTrue(five.get(), 1, flag));
    EXPECT_FALSE(flag);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(ExecContextTest, NonEmptyFormsRejectEmptyValuesAndOrEmptyFormsSwallowFailures) {
    XoExecContext context;
    auto empty = Fixed("");
    int32_t integer = 1;
    // The plain form converts empty to 0 without an error; only the NonEmpty forms below refuse
    // it.
    EXPECT_TRUE(context.evalExprAsInteger(empty.get(), 50, integer));
    EXPECT_EQ(integer, 0);
    EXPECT_FALSE(context.evalExprAsNonEmptyInteger(empty.get(), 51, integer));
    uint32_t unsigned_value;
    // The refusal before this left the status at error. The list is kept on purpose, so that both
    // codes are compared together.
    context.status = kXoExecStatusNormal;
    EXPECT_FALSE(context.evalExprAsNonEmptyUnsigned(empty.get(), 52, unsigned_value));
    EXPECT_EQ(ExecErrors(), "51,0,0\n52,0,0");

    ASSERT_TRUE(Xoexecerrors.clear());
    context.status = kXoExecStatusNormal;
    std::unique_ptr<FixedExpression> failing(FixedExpression::Failing());
    XoArrayRef array = nullptr;
    // The failure is swallowed completely: the call succeeds, the status is normal again, and code
    // 53 is missing from the list compared at the end.
    EXPECT_TRUE(context.evalExprAsArrayOrEmpty(failing.get(), 53, array));
    EXPECT_EQ(array, kXoEmptyArray);
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    XoValueRelease(array);

    XoColor colour;
    XoColor* buffer = &colour;
    auto text = Fixed("255,0,0");
    EXPECT_TRUE(context.evalExprAsColourOrNull(text.get(), nullptr, 54, buffer));
    EXPECT_EQ(buffer, &colour);
    // Components are widened from 8 to 16 bits: 255 * 257 = 65535.
    EXPECT_EQ(colour.red, 65535);
    auto bad = Fixed("no colour");
    // Unlike the array form, this one does leave its code 54 in the list, although it returns true
    // and restores the status. Null in the buffer pointer is the sign that there is no colour.
    EXPECT_TRUE(context.evalExprAsColourOrNull(bad.get(), nullptr, 54, buffer));
    EXPECT_EQ(buffer, nullptr);
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    EXPECT_EQ(ExecErrors(), "54,0,0");
}

TEST_F(ExecContextTest, RetryFormsReportTheCodeWhenNoDebuggerRetries) {
    XoExecContext context;
    context.line = 2;
    context.column = 5;
    std::unique_ptr<FixedExpression> failing(FixedExpression::Failing());
    double real;
    EXPECT_FALSE(context.evalExprAsRealWithRetry(failing.get(), 9, 9, 60, real));
    EXPECT_EQ(failing->evaluations, 1);
    EXPECT_EQ(ExecErrors(), "60,2,5");
    context.status = kXoExecStatusNormal;
    auto half = Fixed("0.5");
    EXPECT_TRUE(context.evalExprAsRealWithRetry(half.get(), 9, 9, 60, real));
    EXPECT_EQ(real, 0.5);
}

TEST_F(ExecContextTest, TheResultAndItsModes) {
    XoExecContext context;
    XoAutoRef<XoString> text(MakeNativeString("done").take());
    EXPECT_TRUE(context.setReturnValue(text.get()));
    EXPECT_EQ(Xoresultmode, 1u);
    // Compares pointers: the result holds the very string that was set, not a copy of it.
    EXPECT_EQ(XoResultFetchValue(), text.get());
    EXPECT_TRUE(context.setReturnError(text.get()));
    EXPECT_EQ(Xoresultmode, 2u);
    EXPECT_TRUE(context.setResultCString("can't open that file"));
    // The mode tells how the result was set: 1 for a returned value, 2 for a returned error, 0 for
    // a result set by the engine.
    EXPECT_EQ(Xoresultmode, 0u);
    EXPECT_EQ(Utf8(static_cast<XoStringRef>(XoResultFetchValue())), "can't open that file");
    context.setResultNumber(2.5);
    XoStringRef shown;
    ASSERT_TRUE(context.convertToString(XoResultFetchValue(), shown));
    EXPECT_EQ(Utf8(shown), "2.5");
    XoValueRelease(shown);
    // Puts the mode back to 1 first, so that clearing has both a mode and a value to reset.
    context.setReturnValue(text.get());
    context.clearResult();
    EXPECT_EQ(Xoresultmode, 0u);
    EXPECT_TRUE(XoStringIsEmpty(static_cast<XoStringRef>(XoResultFetchValue())));
}

TEST_F(ExecContextTest, ReachingANodeBaseIsAnExecutionErrorAndTheEngineGoesOn) {
    XoExecContext context;
    context.line = 3;
    context.column = 1;
    XoExpression expression;
    XoExecValue value;
    expression.eval(context, value);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(value.type, kXoExecValueTypeNull);
    context.status = kXoExecStatusNormal;
    // The typed evaluation of the base node also ends in an error, reported under the name of
    // eval, as the second expected line shows.
    expression.evalAs(context, kXoExecValueTypeString, value);
    EXPECT_EQ(context.status, kXoExecStatusError);
    context.status = kXoExecStatusNormal;
    XoStatement statement;
    statement.exec(context);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(),
              "999,3,1,XoExpression::eval\n999,3,1,XoExpression::eval\n999,3,1,XoStatement::exec");
}

TEST_F(ExecContextTest, TextThatIsMoreThanOneExpressionFailsWithoutError831) {
    XoExecContext context;
    XoValueRef value;
    // "1" alone would be a whole expression; the "2" left over makes the text fail.
    EXPECT_FALSE(context.evaluateText(MakeNativeString("1 2").get(), value));
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors().find("831"), std::string::npos);
}

TEST_F(ExecContextTest, DoTextReportsItsParseErrorsAtTheCallersPosition) {
    struct DoCase {
        const char* text;
        uint32_t status;
        const char* exec_errors;
    };
    // The hint is the token that cannot start a statement: for "1 + 2" it is "1", and for a quoted
    // text it is the text without its quotes. The position is always the 20, 4 given to the call.
    const DoCase cases[] = {
        {"", kXoExecStatusNormal, ""},
        {"\n\n  -- only a comment\n", kXoExecStatusNormal, ""},
        {"1 + 2", kXoExecStatusError, "166,20,4,1"},
        {"then x", kXoExecStatusError, "167,20,4,then"},
        {"\"text\"", kXoExecStatusError, "166,20,4,text"},
        {"\"open", kXoExecStatusError, ""}, // a tokenizer error: reported as a parse error
    };
    for (const DoCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_TRUE(Xoexecerrors.clear());
        // A new context per case starts with a normal status, so an error from one text cannot
        // pass for that of the next.
        XoExecContext context;
        context.doScriptText(MakeNativeString(c.text).get(), 20, 4);
        EXPECT_EQ(context.status, c.status);
        EXPECT_EQ(ExecErrors(), c.exec_errors);
    }
    // This flag is global, so running text must leave it off even after the texts that failed to
    // parse.
    EXPECT_FALSE(Xoexplicitvariables);
}

TEST_F(ExecContextTest, OperationsNotYetBuiltFailWithTheirName) {
    XoExecContext context;
    context.line = 5;
    context.column = 9;
    context.raiseNotBuilt("XoSomeOperation");
    EXPECT_EQ(context.status, kXoExecStatusError);

    // A property without a row is no not-built operation: the object answers "no such property"
    // (348 at line 0) and leaves the status to its caller.
    XoObject object;
    XoExecValue value;
    context.status = kXoExecStatusNormal;
    EXPECT_FALSE(object.getProperty(context, 0, 1, nullptr, false, value));
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    EXPECT_EQ(ExecErrors(), "999,5,9,XoSomeOperation\n348,0,0");
    XoErrorReset();
}

TEST_F(ExecContextTest, ServicesThatArePlainData) {
    XoExecContext context;
    uint32_t status = 0;
    XoEngineExecExit(context, status, kXoExecStatusExitRepeat);
    EXPECT_EQ(status, kXoExecStatusExitRepeat);
    XoEngineExecExit(context, status, kXoExecStatusExitToTop);
    // Exit to top is not handed on as a status: the status becomes normal and the global flag
    // checked next carries the request.
    EXPECT_EQ(status, kXoExecStatusNormal);
    EXPECT_TRUE(Xoexitall);
    // Put back by hand, because the flag would otherwise stay raised for the tests that follow.
    Xoexitall = false;
    XoEngineExecBreak(context, status);
    EXPECT_EQ(status, kXoExecStatusExitSwitch);
    XoEngineExecPassToTop(context, status);
    EXPECT_EQ(status, kXoExecStatusPassToTop);
    // The byte order is reversed: the lowest byte, 08, becomes the highest.
    EXPECT_EQ(XoSwapUInt64(0x0102030405060708u), 0x0807060504030201u);

    // Secure mode is off: every category is allowed.
    EXPECT_TRUE(context.ensureDiskAllowed());
    EXPECT_TRUE(context.ensurePrivacyAllowed());
    // Without a handler there is no "it" to set.
    context.setIt(kXoTrue);
    // Setting "it" without a handler is quietly ignored, with neither a variable created nor an
    // error raised.
    EXPECT_EQ(context.getItVariable(), nullptr);
    EXPECT_EQ(context.status, kXoExecStatusNormal);
    EXPECT_EQ(ExecErrors(), "");
}

} // namespace
