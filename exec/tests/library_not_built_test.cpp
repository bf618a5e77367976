// The operations that are not built: each raises error 999 naming itself only when it runs,
// leaves its out-arguments alone and answers false where it answers at all; the global
// properties of the list would name themselves the same way (every one has its row now).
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
    XoMultimediaExecPlayStop(context);
    EXPECT_EQ(context.status, kXoExecStatusError);

    context.status = kXoExecStatusNormal;
    XoStringRef value = nullptr;
    XoGraphicsEvalPathBounds(context, kXoEmptyString, value);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(context.status, kXoExecStatusError);
    EXPECT_EQ(ExecErrors(), "999,3,7,XoMultimediaExecPlayStop\n999,3,7,XoGraphicsEvalPathBounds");
}

// Every global property now has a row: none is pending, so none names itself as not built.
TEST_F(LibraryNotBuiltTest, APropertyWithARowIsNotPending) {
    for (const char* word : {"defaultmenubar", "itemdelimiter"}) {
        const XoKeywordRow* row = XoKeywordTableLookup(kXoKeywordTableFactor, word, std::strlen(word));
        ASSERT_NE(row, nullptr) << word;
        EXPECT_EQ(XoGlobalPropertyPendingName(row->code), nullptr) << word;
    }
    EXPECT_EQ(XoGlobalPropertyPendingName(0), nullptr);
}

} // namespace
