// The merge function: expression and statement spans, spans that fail or are empty, unclosed
// spans, nesting of brackets, and the text that evaluation leaves behind.
#include "exec/library_strings.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>

namespace {

class StringMergeTest : public ScriptErrorsFixture {
  protected:
    std::string Merge(std::string_view text) {
        XoAutoRef<XoString> merged;
        context.status = kXoExecStatusNormal;
        XoStringsEvalMerge(context, MakeNativeString(text).get(), merged.out());
        if (context.hasError()) return "<failed>";
        return Utf8(merged.get());
    }

    XoExecContext context;
};

TEST_F(StringMergeTest, SpansAreReplacedByTheirValues) {
    struct Case {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"", ""},
        {"no spans", "no spans"},
        {"a [[1 + 2]] b", "a 3 b"},
        {"[[1]][[2]]", "12"},
        {"[[\"[[3]]\"]] x", "[[3]] x"},     // inserted text is not scanned again
        {"[[ [1] ]]", "[[ [1] ]]"},         // nested brackets belong to the expression, which fails
        {"[[1 +]] stays", "[[1 +]] stays"}, // a failing expression stays unchanged
        {"a[[]]b<?"
         "?>c",
         "abc"}, // empty spans disappear
        {"<? no close", "<? no close"},
        {"[[ no close", "[[ no close"},
        {"[[ 1 ] [[2]]", "[[ 1 ] 2"}, // an unclosed span moves one character on
        {"x]]", "x]]"},
        {"<?get 1?>", ""},              // statements that leave the result empty
        {"(<?return 6 * 7?>)", "(42)"}, // the result that statements leave
        {"<?return 1?><?get 2?>", "1"}, // each span reads the result afresh
        {"<?not a command here?>!", "<?not a command here?>!"},
        {"[[\"a\" & \"b\"]]", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        EXPECT_EQ(Merge(c.text), c.expected);
    }
    EXPECT_EQ(ExecErrors(), "") << "spans are evaluated with the error lock raised";
    EXPECT_EQ(ParseErrors(), "");
    EXPECT_EQ(Xoerrorlock, 0);
    EXPECT_TRUE(XoStringIsEmpty(static_cast<XoStringRef>(XoResultFetchValue())))
        << "the result is emptied after a statement span";
}

} // namespace
