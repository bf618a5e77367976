// The string operations under failing allocations: each failure stops the operation with the
// context's status at error (or, for merge, leaves the span that could not be evaluated), and
// nothing leaks or is handed back half made.
#include "exec/library_strings.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "runtime/display.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#ifdef TARVISH_FAULT_INJECTION

namespace {

// Forces allocations to fail while string operations run, and checks what they hand back. The
// first test moves the failing allocation up from 0 for a table of lambdas, which pass one owned
// reference back on success and null on error. The second makes the very first allocation fail for
// three joins and reads the outcome from global error state. Both tests switch the injection off
// with -1 and reset the error before checking anything, because the checks may allocate too.
class StringFaultsTest : public ScriptErrorsFixture {};

// Runs the operation with the nth allocation failing for n = 0, 1, ... until it succeeds; the
// operation answers its text, or null when it handed nothing back.
using TextOperation = std::function<XoStringRef(XoExecContext&)>;

TEST_F(StringFaultsTest, EveryAllocationFailureFailsCleanly) {
    XoAutoRef<XoNumber> seven;
    ASSERT_TRUE(XoNumberCreateWithInteger(7, seven.out()));
    XoAutoRef<XoString> word = MakeNativeString("ab");
    // The doubled backslash leaves the escape in the text, so the format operation itself has to
    // turn it into "A". For ab, 7 and ab the fields give "   ab", "007" and "ab  ".
    XoAutoRef<XoString> format = MakeNativeString("[%5s|%03d|%-4s]\\x41");
    XoAutoRef<XoString> sharp = MakeNativeString("gro\xDF");
    XoAutoRef<XoString> spans = MakeNativeString("a[[1 + 2]]b[[]]");
    XoAutoRef<XoString> dashes = MakeNativeString("a-b-c");
    XoAutoRef<XoString> dash = MakeNativeString("-");
    // This character does not fit in one byte, while the text and pattern it is used with are
    // built from native bytes.
    XoAutoRef<XoString> wide = MakeString(u"\u4E2D");
    struct Case {
        const char* name;
        TextOperation operation;
        // Only the first entry ends the sweep. A second entry is a result that may appear while an
        // allocation is still failing.
        std::vector<std::string> acceptable; // the full result first
    } cases[] = {
        {"format",
         [&](XoExecContext& context) {
             XoValueRef arguments[] = {word.get(), seven.get(), word.get()};
             XoStringRef result = nullptr;
             XoStringsEvalFormat(context, format.get(), arguments, 3, result);
             return result;
         },
         {"[   ab|007|ab  ]A"}},
        {"upper case",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsEvalToUpper(context, sharp.get(), result);
             return result;
         },
         {"GROSS"}},
        {"merge",
         [&](XoExecContext& context) {
             XoStringRef result = nullptr;
             XoStringsEvalMerge(context, spans.get(), result);
             return result;
         },
         {"a3b", "a[[1 + 2]]b"}},
        {"replace",
         [&](XoExecContext& context) {
             XoStringRef text = nullptr;
             // The replace works in place, so it needs a mutable copy. The sweep looks only at the
             // context, so a failed copy has to be recorded there by hand.
             if (!XoStringMutableCopy(dashes.get(), text)) {
                 context.status = kXoExecStatusError;
                 return text;
             }
             XoStringsExecReplace(context, dash.get(), wide.get(), text);
             if (!context.hasError()) return text;
             // After a failed replace the copy still belongs to this lambda. Releasing it and
             // answering null gives the loop the same outcome as the other operations.
             XoValueRelease(text);
             return static_cast<XoStringRef>(nullptr);
         },
         {"a\u4E2Db\u4E2Dc"}},
        {"code point",
         [](XoExecContext& context) {
             XoStringRef result = nullptr;
             // 0x1F600 lies above 0xFFFF and so takes two units, D83D and DE00, which appear in
             // the expected text as three bytes apiece.
             XoStringsEvalNumToCodepoint(context, 0x1F600, result);
             return result;
         },
         {"\xED\xA0\xBD\xED\xB8\x80"}}, // the pair's units as the test helper writes them
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (long n = 0;; ++n) {
            // The cap keeps an operation that never reaches its full result from looping for ever;
            // n runs from 0 to 399.
            ASSERT_LT(n, 400) << "never succeeded";
            // A new context for each pass, so that an error status from the pass before cannot be
            // taken for a new failure.
            XoExecContext context;
            XoMemoryFailAfter(n);
            XoStringRef result = c.operation(context);
            XoMemoryFailAfter(-1);
            XoErrorReset();
            if (context.hasError()) {
                EXPECT_EQ(result, nullptr) << "allocation " << n;
                // The check above does not end the test when it fails, so an unexpected value is
                // released here before the next pass.
                XoValueRelease(result);
                continue;
            }
            ASSERT_NE(result, nullptr) << "allocation " << n;
            std::string text = Utf8(result);
            XoValueRelease(result);
            EXPECT_NE(std::find(c.acceptable.begin(), c.acceptable.end(), text), c.acceptable.end())
                << "allocation " << n << " gave " << text;
            // A normal status alone does not end the sweep: merge can answer "a[[1 + 2]]b" without
            // an error, and n then goes on until "a3b" appears.
            if (text == c.acceptable.front()) break;
        }
    }
}

// A joined text that cannot be made raises error 1 and sets the abort flag.
TEST_F(StringFaultsTest, FailedConcatenationRaisesAndAborts) {
    XoAutoRef<XoString> left = MakeNativeString("left");
    XoAutoRef<XoString> right = MakeNativeString("right");
    using Join = void (*)(XoExecContext&, XoStringRef, XoStringRef, XoStringRef&);
    for (Join join : {Join{XoStringsEvalConcatenate}, Join{XoStringsEvalConcatenateWithSpace},
                      Join{XoStringsEvalConcatenateWithComma}}) {
        // The join before this one left the flag at 1, which would let the check below pass
        // without a new abort.
        Xoabort = 0;
        XoExecContext context;
        XoStringRef result = nullptr;
        XoMemoryFailAfter(0);
        join(context, left.get(), right.get(), result);
        XoMemoryFailAfter(-1);
        XoErrorReset();
        EXPECT_TRUE(context.hasError());
        EXPECT_EQ(result, nullptr);
        EXPECT_EQ(Xoabort, 1);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), "1");
        // Emptied so that the next join's codes are read alone.
        ASSERT_TRUE(Xoexecerrors.clear());
    }
    // The flag is global and would otherwise stay at 1 after this test.
    Xoabort = 0;
}

} // namespace

#endif
