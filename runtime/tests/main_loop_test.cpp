// One turn of the main loop: the quit test that ends a run with nothing left to do, and the tidy-up
// after the wait: the locks a handler left raised are lowered, the trace stack hears "traceDone"
// while it is still the trace stack, and the default stack goes back to the static one.
#include "runtime/main_loop.h"

#include "exec/engine_do.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/script_object.h"
#include "rendering/screen_lock.h"
#include "runtime/display.h"
#include "script/interpreter/debugger.h"
#include "script/interpreter/variables.h"
#include "script/parse/script_errors.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// An object that notes, when its timed message comes, whether the locks were still raised.
class LockWitness : public XoScriptObject {
  public:
    // Runs inside the turn, when the display delivers the pending message. Two flags are kept
    // because a message that never came and one that came with locks raised are different
    // failures.
    void handleTimer(XoNameRef, XoParameter*) override {
        delivered = true;
        // A delivered message runs with the per-message locks reset (the screen stays locked).
        reset_during =
            !Xolockmessages && !Xolockerrordialogs && Xointerruptrequest == 0 && XoRedrawIsScreenLocked();
    }
    bool delivered = false;
    bool reset_during = false;
};

std::string GlobalText(const char* name) {
    XoVariable* variable = XoVariableFindGlobalByCString(name);
    if (variable == nullptr || variable->getValue() == nullptr) return "<none>";
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(reinterpret_cast<XoStringRef>(variable->getValue()), bytes, count)) return "?";
    std::string text(bytes, count);
    XoMemoryDeleteArray(bytes);
    return text;
}

// Gives null if a string or the stack cannot be made, so tests assert on the result first. The two
// strings are released on return; the stack lives on until the test destroys it through the
// dispatcher.
XoStack* MakeStack(const char* name, const char* script) {
    XoAutoRef<XoString> stack_name;
    XoAutoRef<XoString> stack_script;
    XoStack* stack = nullptr;
    if (!XoStringCreateWithCString(name, stack_name.out()) ||
        !XoStringCreateWithCString(script, stack_script.out()) ||
        !XoStackCreateFromScript(stack_name.get(), stack_script.get(), stack))
        return nullptr;
    return stack;
}

class MainLoopTurnTest : public testing::Test {
  protected:
    // The loop works on globals, so the fixture puts its own display in place and keeps the old
    // values. A new display has no messages waiting, which the quit test relies on.
    void SetUp() override {
        m_saved_screen = Xoscreen;
        Xoscreen = &display;
        m_saved_default = Xodefaultstack;
        m_saved_static = Xostaticdefaultstack;
    }
    // Also runs after a failed assertion. Xoscreen must be put back before the display member is
    // destroyed, or the global would point at a dead object; a raised Xoquit would carry over into
    // later tests.
    void TearDown() override {
        Xoscreen = m_saved_screen;
        Xodefaultstack = m_saved_default;
        Xostaticdefaultstack = m_saved_static;
        Xotracestack.clear();
        Xoquit = false;
        Xolockmessages = false;
        Xolockerrordialogs = false;
        Xolockerrordialogsobject.clear();
        // Forced, because a test that stopped early may have left more than one lock raised.
        XoRedrawForceUnlockScreen();
        Xoerrorobject.clear();
        Xointerruptrequest = 0;
    }
    XoHeadlessDisplay display;
    XoDisplay* m_saved_screen = nullptr;
    XoObjectHandle m_saved_default;
    XoObjectHandle m_saved_static;
};

TEST_F(MainLoopTurnTest, WithNothingPendingTheTurnSendsShutDownOnceAndQuits) {
    XoStack* stack =
        MakeStack("quitting", "global gShutDowns\non shutDown\n  put \"x\" after gShutDowns\nend shutDown\n");
    ASSERT_NE(stack, nullptr);
    // Starts empty because the handler appends: exactly "x" afterwards means one shutDown message,
    // while "xx" would mean two.
    XoVariableEnsureGlobal(XoNAME("gShutDowns"))->setValue(kXoEmptyString);
    Xodefaultstack.assign(stack);
    EXPECT_FALSE(XoMainLoopTurn());
    EXPECT_TRUE(Xoquit);
    EXPECT_EQ(GlobalText("gShutDowns"), "x");
    Xodispatcher->destroyStack(stack, true);
}

TEST_F(MainLoopTurnTest, TheLocksAHandlerLeftRaisedAreLoweredAfterTheTurn) {
    LockWitness witness;
    // The waiting message does two jobs: it lets the witness look at the locks during the turn,
    // and it keeps the loop from finding nothing to do and quitting.
    ASSERT_TRUE(display.addMessage(&witness, XoNAME("due"), nullptr, nullptr));
    Xolockmessages = true;
    Xolockerrordialogs = true;
    Xolockerrordialogsobject.assign(&witness);
    // Locked twice, so the turn has to release everything and not just one level.
    XoRedrawLockScreen();
    XoRedrawLockScreen();
    display.setLockMoves(true);
    Xoerrorobject.assign(&witness);
    Xointerruptrequest = 1;

    // True means the loop goes on. The checks after it differ from the witness's view in one
    // point: the screen was still locked during delivery and must be unlocked now.
    EXPECT_TRUE(XoMainLoopTurn());
    EXPECT_TRUE(witness.delivered);
    EXPECT_TRUE(witness.reset_during);
    EXPECT_FALSE(Xolockmessages);
    EXPECT_FALSE(Xolockerrordialogs);
    EXPECT_FALSE(Xolockerrordialogsobject.isValid());
    EXPECT_FALSE(XoRedrawIsScreenLocked());
    EXPECT_FALSE(display.getLockMoves());
    EXPECT_FALSE(Xoerrorobject.isValid());
    EXPECT_EQ(Xointerruptrequest, 0);
}

TEST_F(MainLoopTurnTest, TheTraceStackHearsTraceDoneBeforeItIsForgotten) {
    XoStack* stack = MakeStack("traced", "global gTraced\non traceDone\n"
                                         "  put the traceStack into gTraced\nend traceDone\n");
    ASSERT_NE(stack, nullptr);
    XoVariableEnsureGlobal(XoNAME("gTraced"))->setValue(kXoEmptyString);
    LockWitness witness;
    // Without a waiting message the turn would take the quit path tested above.
    ASSERT_TRUE(display.addMessage(&witness, XoNAME("due"), nullptr, nullptr));
    Xotracestack.assign(stack);
    EXPECT_TRUE(XoMainLoopTurn());
    // The handler stores the traceStack property as it stands at that moment. Had the handle been
    // cleared before the message was sent, the stack's name could not appear here.
    EXPECT_EQ(GlobalText("gTraced"), "stack \"traced\"");
    EXPECT_FALSE(Xotracestack.isValid());
    Xodispatcher->destroyStack(stack, true);
}

} // namespace
