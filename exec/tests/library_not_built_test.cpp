// The operations that are not built: each raises error 999 naming itself only when it runs,
// leaves its out-arguments alone and answers false where it answers at all; the global
// properties of the list name themselves the same way.
#include "exec/global_properties.h"
#include "exec/library_interface_exec.h"
#include "exec/library_interface_query.h"

#include "script/interpreter/exec_context.h"
#include "script/parse/keyword_tables.h"
#include "script/tests/script_test_support.h"

#include <cstring>

namespace {

using LibraryNotBuiltTest = ScriptErrorsFixture;

TEST_F(LibraryNotBuiltTest, AnOperationRaisesItsNameWhenItRuns) {
    XoExecContext context;
    context.line = 3;
    context.column = 7;
    XoInterfaceExecUngroupSelection(context);
    EXPECT_EQ(context.status, kXoExecStatusError);

    context.status = kXoExecStatusNormal;
    XoStringRef value = nullptr;
    XoGraphicsEvalPathBounds(context, kXoEmptyString, value);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "999,3,7,XoInterfaceExecUngroupSelection\n999,3,7,XoGraphicsEvalPathBounds");
}

TEST_F(LibraryNotBuiltTest, APropertyOfTheListNamesItself) {
    const XoKeywordRow* row =
        XoKeywordTableLookup(kXoKeywordTableFactor, "defaultmenubar", std::strlen("defaultmenubar"));
    ASSERT_NE(row, nullptr);
    ASSERT_STREQ(XoGlobalPropertyPendingName(row->code), "defaultmenubar");
    // A property with a row is not in the list.
    row = XoKeywordTableLookup(kXoKeywordTableFactor, "itemdelimiter", std::strlen("itemdelimiter"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(XoGlobalPropertyPendingName(row->code), nullptr);
}

} // namespace
