// The pieces of engine start-up that a run of the engine cannot show on its own: the table of
// predefined names, the environment array with its "$" globals, and fibers running on stacks of
// their own that the recursion guard measures.
#include "runtime/engine_fiber.h"
#include "runtime/engine_startup.h"
#include "runtime/predefined_names.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/stack_guard.h"
#include "script/interpreter/variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(PredefinedNames, TheTableHoldsItsRowsInOrder) {
    ASSERT_EQ(kXoPredefinedNameCount, 315);
    EXPECT_STREQ(kXoPredefinedNameTexts[0], "msg");
    EXPECT_STREQ(kXoPredefinedNameTexts[kXoNameVersion], "9.6.3");
    // The platform name is a row twice, at both places.
    EXPECT_STREQ(kXoPredefinedNameTexts[kXoNameWin32], "Win32");
    EXPECT_STREQ(kXoPredefinedNameTexts[kXoNameWin32Second], "Win32");
    EXPECT_STREQ(kXoPredefinedNameTexts[kXoNameShutDown], "shutDown");
    EXPECT_STREQ(kXoPredefinedNameTexts[kXoPredefinedNameCount - 1], "(System)");
    ASSERT_TRUE(XoPredefinedNamesCreate());
    EXPECT_TRUE(
        XoNameIsEqualToCaseless(XoPredefinedName(kXoNameWin32), XoPredefinedName(kXoNameWin32Second)));
    XoAutoRef<XoName> startup;
    ASSERT_TRUE(XoNameCreateWithNativeChars("startUp", 7, startup.out()));
    EXPECT_TRUE(XoNameIsEqualToCaseless(XoPredefinedName(kXoNameStartUp), startup.get()));
    XoPredefinedNamesRelease();
    EXPECT_EQ(XoPredefinedName(kXoNameMsg), nullptr);
}

std::string Fetch(const char* key) {
    XoValueRef value = nullptr;
    if (!XoArrayFetchValue(Xoenvironment, true, XoNAME(key), value)) return "<none>";
    char* bytes = nullptr;
    if (!XoStringConvertToCString(reinterpret_cast<XoStringRef>(value), bytes)) return "?";
    std::string text(bytes);
    XoMemoryDeleteArray(bytes);
    return text;
}

std::string Global(const char* name) {
    XoVariable* variable = XoVariableFindGlobalByCString(name);
    if (variable == nullptr) return "<none>";
    XoValueRef value = variable->getValue();
    char* bytes = nullptr;
    if (!XoStringConvertToCString(reinterpret_cast<XoStringRef>(value), bytes)) return "?";
    std::string text(bytes);
    XoMemoryDeleteArray(bytes);
    return text;
}

TEST(EnvironmentLoad, TheFirstOfANameWinsAndOnlyOneTokenNamesMakeGlobals) {
    ASSERT_TRUE(XoEnvironmentLoad({"TV_TWICE=first", "TV_TWICE=second", "9TV_DIGIT=d", "#TV_HASH=h",
                                   "TV SPACED=s", "=C:=C:\\here", "=D:=later", "TV_EMPTY=", "TV_BARE",
                                   "TV_EQUALS=a=b", "_TV_UNDER1=u", "TV-DASH=x"}));
    EXPECT_EQ(Fetch("TV_TWICE"), "first");
    EXPECT_EQ(Global("$TV_TWICE"), "first");
    EXPECT_EQ(Fetch("9TV_DIGIT"), "d");
    EXPECT_EQ(Global("$9TV_DIGIT"), "<none>");
    EXPECT_EQ(Fetch("#TV_HASH"), "h");
    EXPECT_EQ(Global("$#TV_HASH"), "<none>");
    EXPECT_EQ(Fetch("TV SPACED"), "s");
    EXPECT_EQ(Global("$TV SPACED"), "<none>");
    EXPECT_EQ(Global("$_TV_UNDER1"), "u");
    EXPECT_EQ(Fetch("TV-DASH"), "x");
    EXPECT_EQ(Global("$TV-DASH"), "<none>");
    // A string that begins with "=" is stored under the empty name, the first one only.
    EXPECT_EQ(Fetch(""), "C:=C:\\here");
    EXPECT_EQ(Fetch("TV_EMPTY"), "");
    // A string without "=" is a name with the empty value, and no global.
    EXPECT_EQ(Fetch("TV_BARE"), "");
    EXPECT_EQ(Global("$TV_BARE"), "<none>");
    EXPECT_EQ(Fetch("TV_EQUALS"), "a=b");
    // Names are case-sensitive keys.
    EXPECT_EQ(Fetch("tv_twice"), "<none>");
    XoValueRelease(Xoenvironment);
    Xoenvironment = nullptr;
}

struct FiberRun {
    XoFiber* back = nullptr;
    XoFiber* self = nullptr;
    uintptr_t local = 0;
    bool exhausted_at_start = true;
    int steps = 0;
};

void FiberBody(void* argument) {
    FiberRun* run = static_cast<FiberRun*>(argument);
    int marker = 0;
    run->local = reinterpret_cast<uintptr_t>(&marker);
    run->exhausted_at_start = XoStackIsExhausted();
    run->steps++;
    XoFiber::SwitchTo(run->back);
    run->steps++;
    XoFiber::SwitchTo(run->back, true);
}

TEST(Fibers, RunOnTheirOwnStackAndComeBackWhereTheyLeft) {
    XoFiber* thread = XoFiber::ConvertThread();
    ASSERT_NE(thread, nullptr);
    // The thread's fiber answers the thread's own stack.
    int on_thread = 0;
    uintptr_t thread_local_address = reinterpret_cast<uintptr_t>(&on_thread);
    EXPECT_GT(thread->getStackSize(), 0u);
    EXPECT_GE(thread_local_address, thread->getStackLowest());
    EXPECT_LT(thread_local_address, thread->getStackHighest());
    FiberRun run;
    run.back = thread;
    run.self = XoFiber::Create(1 << 20, FiberBody, &run);
    ASSERT_NE(run.self, nullptr);
    EXPECT_EQ(run.self->getStackSize(), size_t(1) << 20);
    XoFiber::SwitchTo(run.self);
    EXPECT_EQ(run.steps, 1);
    EXPECT_GE(run.local, run.self->getStackLowest());
    EXPECT_LT(run.local, run.self->getStackHighest());
    EXPECT_FALSE(run.exhausted_at_start);
    EXPECT_EQ(XoFiber::Current(), thread);
    XoFiber::SwitchTo(run.self);
    EXPECT_EQ(run.steps, 2);
    delete run.self;
    // A stack that cannot be had is no fiber.
    EXPECT_EQ(XoFiber::Create(0, FiberBody, &run), nullptr);
}

} // namespace
