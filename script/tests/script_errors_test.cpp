// The script error lists: the line format with and without a hint, the cap, the first position,
// the lock, and the failures of the text they grow.
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/number.h"
#include "script/parse/script_point.h"
#include "script_test_support.h"

#include <algorithm>
#include <string>

namespace {

class ScriptErrorsTest : public ScriptErrorsFixture {};

TEST_F(ScriptErrorsTest, LinesAreCodeLineColumnAndAnOptionalFirstLineOfHint) {
    XoAutoRef<XoNumber> real;
    ASSERT_TRUE(XoNumberCreateWithReal(2.5, real.out()));
    EXPECT_TRUE(Xoexecerrors.addAt(122, 3, 4));
    EXPECT_TRUE(Xoexecerrors.addCString(5, 1, 2, "hint"));
    // The largest 32-bit unsigned value, so a hint formatted as a signed number would show up as
    // -1.
    EXPECT_TRUE(Xoexecerrors.addUnsigned(7, 0, 0, 4294967295u));
    EXPECT_TRUE(Xoexecerrors.addValue(8, 9, 10, real.get()));
    // A null value gives no hint and no trailing comma, the same line that addAt would make.
    EXPECT_TRUE(Xoexecerrors.addValue(11, 12, 13, nullptr));
    // The hint is cut at its newline because newlines separate the entries of the list; a second
    // line would read as another error.
    EXPECT_TRUE(Xoexecerrors.addCString(14, 15, 16, "first line\nsecond line"));
    EXPECT_TRUE(Xoexecerrors.addCString(17, 18, 19, ""));
    EXPECT_TRUE(Xoexecerrors.addCString(20, 1, 1, "\nonly after"));
    EXPECT_EQ(ExecErrors(),
              "122,3,4\n5,1,2,hint\n7,0,0,4294967295\n8,9,10,2.5\n11,12,13\n14,15,16,first line\n"
              "17,18,19\n20,1,1,"); // a hint whose first line is empty still gives its comma
    EXPECT_EQ(Xoexecerrors.getCount(), 8);
    EXPECT_EQ(ParseErrors(), "");
}

TEST_F(ScriptErrorsTest, TheHintOfAPointIsItsTokenAtThePreviousTokenStart) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromStringWithObject(MakeString(u"put x  into").get(), nullptr, nullptr));
    uint32_t type;
    // Three calls step through "put", "x" and "into". The error then takes "into" as its hint but
    // column 5, where "x" starts, not column 8, where "into" does.
    point.nextToken(type);
    point.nextToken(type);
    point.nextToken(type);
    EXPECT_TRUE(Xoparseerrors.add(394, point));
    EXPECT_EQ(ParseErrors(), "394,1,5,into");
}

TEST_F(ScriptErrorsTest, TheListStopsAt1025LinesAndKeepsTheFirstPositionWithALine) {
    Xoexecerrors.addAt(1, 0, 0);
    for (int i = 0; i < 1100; i++)
        Xoexecerrors.addAt(2, static_cast<uint16_t>(10 + i), 3);
    EXPECT_EQ(Xoexecerrors.getCount(), 1025);
    std::string text = ExecErrors();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1024);
    EXPECT_EQ(text.substr(text.rfind('\n') + 1), "2,1033,3"); // the 1025th line
    uint16_t line, column;
    Xoexecerrors.getFirstPosition(line, column);
    EXPECT_EQ(line, 10);
    EXPECT_EQ(column, 3);
}

TEST_F(ScriptErrorsTest, NothingIsRecordedWhileLocked) {
    Xoerrorlock = 1;
    Xoparseerrors.addAt(1, 1, 1);
    Xoexecerrors.addCString(2, 2, 2, "x");
    Xoerrorlock = 0;
    EXPECT_EQ(ParseErrors(), "");
    EXPECT_EQ(ExecErrors(), "");
    uint16_t line, column;
    Xoparseerrors.getFirstPosition(line, column);
    // A refused entry must not leave its position behind either; 0 means none was recorded.
    EXPECT_EQ(line, 0);

    {
        // The lock lasts until the closing brace, so the entry for 3 is dropped and the one for 4
        // is kept.
        XoErrorLockGuard guard;
        Xoparseerrors.addAt(3, 3, 3);
    }
    Xoparseerrors.addAt(4, 4, 4);
    EXPECT_EQ(ParseErrors(), "4,4,4");

    // A locked list keeps the text it was given; clearing unlocks it.
    ASSERT_TRUE(Xoexecerrors.setText(MakeNativeString("thrown").get(), true));
    Xoexecerrors.addAt(5, 5, 5);
    EXPECT_EQ(ExecErrors(), "thrown");
    EXPECT_TRUE(Xoexecerrors.isLocked());
    ASSERT_TRUE(Xoexecerrors.clear());
    EXPECT_FALSE(Xoexecerrors.isLocked());
    Xoexecerrors.addAt(6, 6, 6);
    EXPECT_EQ(ExecErrors(), "6,6,6");
}

TEST_F(ScriptErrorsTest, CopyTextIsASnapshot) {
    Xoparseerrors.addAt(1, 2, 3);
    XoAutoRef<XoString> copy;
    ASSERT_TRUE(Xoparseerrors.copyText(copy.out()));
    Xoparseerrors.addAt(4, 5, 6);
    EXPECT_EQ(Utf8(copy.get()), "1,2,3");
    EXPECT_EQ(ParseErrors(), "1,2,3\n4,5,6");
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ScriptErrorsTest, AFailedAllocationLosesOnlyTheLine) {
    Xoexecerrors.addAt(1, 1, 1);
    bool failed = false;
    for (long n = 0; n < 20 && !failed; n++) {
        XoMemoryFailAfter(n);
        bool added = Xoexecerrors.addCString(2, 2, 2, "a hint long enough to need memory of its own");
        // Injection is switched off before the checks, whose own allocations would otherwise fail.
        XoMemoryFailAfter(-1);
        if (!added) {
            failed = true;
            EXPECT_TRUE(XoErrorIsPending());
            XoErrorReset();
            EXPECT_EQ(ExecErrors(), "1,1,1");
            EXPECT_EQ(Xoexecerrors.getCount(), 1);
        } else {
            // The add succeeded, so the list is put back to its single line and the next n starts
            // from the same state.
            ASSERT_TRUE(Xoexecerrors.clear());
            Xoexecerrors.addAt(1, 1, 1);
        }
    }
    // Guards against a loop in which no add ever failed and the checks above never ran.
    EXPECT_TRUE(failed);
}
#endif

} // namespace
