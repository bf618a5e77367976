// The stack's life: the destroy check and the to-destroy list, the substack hold, the
// window-life attachments and their codes, the order of deletion, and behavior references
// resolved over a stack's tree.
#include "foundation/values/name.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/parent_script.h"
#include "runtime/event_queue.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Checks how a stack is queued for destruction, held open for its substacks, watched by
// attachments and deleted, and how behavior references resolve over its tree. The fixture puts a
// home stack into the dispatcher before each test, and the tests then drive stacks directly and
// read the result back from the global lists, handles and locks. That state is shared by the whole
// process, so a test has to leave its stacks where teardown can reach them: in a dispatcher ring,
// under a main stack, or in `loose`. Otherwise it deletes them itself. The attachment tests also
// pass pointers to local recorders, which ties the stack's lifetime to the test body.
class StackLifecycleTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        home = mainStack("Home");
    }
    void TearDown() override {
        // Main stacks first (each takes its substacks), then stacks that are in no ring.
        while (XoStack* stack = Xodispatcher->getFirstStack()) {
            // The loop asks for the first stack afresh each round, so it ends once unlinking has
            // emptied the ring. The home stack is freed here too and needs no delete of its own.
            Xodispatcher->removeStack(stack);
            delete stack;
        }
        XoDeletedObjectPool::drain();
        for (XoStack* stack : loose)
            delete stack;
        loose.clear();
        ScriptErrorsFixture::TearDown();
    }
    // The stack returned is in no ring, so the caller owns it until it is appended somewhere, put
    // in `loose` or deleted.
    static XoStack* named(const char* name) {
        XoStack* stack = new XoStack();
        stack->setNameFromCString(name);
        return stack;
    }
    // Once appended, the stack is freed by TearDown; a test that deletes it earlier must first
    // take it out of the ring, by removeStack or del.
    static XoStack* mainStack(const char* name) {
        XoStack* stack = named(name);
        Xodispatcher->appendStack(stack);
        return stack;
    }
    // The main stack takes ownership here, so the substack must not be put in `loose` as well: it
    // would be deleted twice.
    static XoStack* substack(XoStack* main, const char* name) {
        XoStack* stack = named(name);
        main->appendSubstack(stack);
        return stack;
    }
    static bool queued(const XoStack* stack) { return Xotodestroy->contains(stack); }

    XoStack* home = nullptr;
    std::vector<XoStack*> loose;
};

TEST_F(StackLifecycleTest, TheListsExistFromStartUpInTheirOrder) {
    // Both pointers are asserted, not just expected, because the lines below dereference them.
    ASSERT_NE(Xostacks, nullptr);
    ASSERT_NE(Xotodestroy, nullptr);
    EXPECT_TRUE(Xostacks->isOrdered());
    EXPECT_FALSE(Xotodestroy->isOrdered());
}

TEST_F(StackLifecycleTest, TheDestroyCheckQueuesOnlyAClosedMainStackThatAsksForIt) {
    struct Case {
        const char* what;
        bool destroy_stack;
        bool open;
        bool expected;
    } cases[] = {
        {"asks and closed", true, false, true},
        {"does not ask", false, false, false},
        {"open", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        XoStack* stack = mainStack(c.what);
        // setFlag takes the value first and the flag second.
        stack->setFlag(c.destroy_stack, kXoStackFlagDestroyStack);
        if (c.open) stack->open();
        stack->checkDestroy();
        EXPECT_EQ(queued(stack), c.expected);
        // Takes the entry off again whether or not the case queued it, so that no case leaves a
        // stack on the list for the next one.
        Xotodestroy->remove(stack);
    }
    // The home stack is never queued, nor a stack in no ring, nor a transient stack.
    home->setFlag(true, kXoStackFlagDestroyStack);
    home->checkDestroy();
    EXPECT_FALSE(queued(home));
    XoStack* alone = named("Alone");
    // No ring leads to this stack, so TearDown can free it only through `loose`.
    loose.push_back(alone);
    alone->setFlag(true, kXoStackFlagDestroyStack);
    alone->checkDestroy();
    EXPECT_FALSE(queued(alone));
    XoStack* tip = named("Tip");
    tip->setFlag(true, kXoStackFlagDestroyStack);
    Xodispatcher->addTransientStack(tip);
    tip->checkDestroy();
    EXPECT_FALSE(queued(tip));
    // The transient stack is unregistered before it is deleted, so the dispatcher is not left with
    // a pointer to freed memory.
    Xodispatcher->removeTransientStack(tip);
    delete tip;
}

TEST_F(StackLifecycleTest, ASubstackQueuesItsMainStackOnceWhenNoSubstackIsOpen) {
    XoStack* main = mainStack("Main");
    XoStack* first = substack(main, "First");
    XoStack* second = substack(main, "Second");
    main->setFlag(true, kXoStackFlagDestroyStack);
    second->open();
    // The check is asked of the closed substack, yet its open sibling is enough to keep the main
    // stack off the list.
    first->checkDestroy();
    EXPECT_FALSE(queued(main));
    second->close();
    first->checkDestroy();
    // Both substacks now ask for the same main stack. The count of 1 below shows that the second
    // request adds no duplicate.
    second->checkDestroy();
    EXPECT_TRUE(queued(main));
    EXPECT_FALSE(queued(first));
    EXPECT_EQ(Xotodestroy->getCount(), 1u);
    // Opening takes the stack off the list again.
    main->open();
    EXPECT_FALSE(queued(main));
    main->close();
}

TEST_F(StackLifecycleTest, AWindowClosedByItsCloseBoxIsQueuedWhenItAsks) {
    for (bool asks : {false, true}) {
        SCOPED_TRACE(asks);
        XoStack* stack = mainStack("Close Box");
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        stack->setFlag(asks, kXoStackFlagDestroyStack);
        stack->open();
        // The test makes no checkDestroy call of its own, so the queueing seen below has to come
        // out of the window close itself.
        Xodispatcher->windowClose(stack);
        EXPECT_FALSE(stack->isOpen());
        EXPECT_EQ(queued(stack), asks);
        Xotodestroy->remove(stack);
    }
}

TEST_F(StackLifecycleTest, ClosingForgetsTheStackAsTheMouseClickAndFocusedStack) {
    XoStack* stack = mainStack("Closed");
    XoStack* other = mainStack("Other");
    ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
    ASSERT_TRUE(other->makeScriptOnly(kXoEmptyString));
    stack->open();
    other->open();
    for (XoObjectHandle* handle : {&Xomousestack, &Xoclickstack, &Xofocusedstack})
        handle->assign(stack);
    other->close();
    EXPECT_TRUE(Xomousestack.refersTo(stack)) << "another stack's close leaves them";
    stack->close();
    EXPECT_FALSE(Xomousestack.isValid());
    EXPECT_FALSE(Xoclickstack.isValid());
    EXPECT_FALSE(Xofocusedstack.isValid());
}

TEST_F(StackLifecycleTest, DestroyingDeletesTheQueuedStacksWithMessagesLocked) {
    XoStack* main = mainStack("Doomed");
    XoStack* sub = substack(main, "DoomedSub");
    ASSERT_TRUE(main->makeScriptOnly(XoSTR("on deleteStack\nput 1 into gHeard\nend deleteStack")));
    main->setFlag(true, kXoStackFlagDestroyStack);
    main->checkDestroy();
    // Handles are taken before the deletion because a raw pointer cannot tell that its object is
    // gone.
    XoObjectHandle held_main(main);
    XoObjectHandle held_sub(sub);
    Xotodestroy->destroyAll();
    EXPECT_TRUE(Xotodestroy->isEmpty());
    EXPECT_FALSE(held_main.isValid());
    EXPECT_FALSE(held_sub.isValid());
    EXPECT_FALSE(Xodispatcher->isMainStack(main));
    // Destroying raises the locks for its own duration; both must be back at rest afterwards, or
    // later messages and errors in the process would be suppressed.
    EXPECT_FALSE(Xolockmessages);
    EXPECT_EQ(Xoerrorlock, 0);
    XoDeletedObjectPool::drain();
}

TEST_F(StackLifecycleTest, ADeletedOrFreedStackLeavesBothLists) {
    XoStack* deleted = mainStack("Deleted");
    deleted->setFlag(true, kXoStackFlagDestroyStack);
    deleted->checkDestroy();
    ASSERT_TRUE(queued(deleted));
    ASSERT_TRUE(Xostacks->add(deleted));
    ASSERT_TRUE(deleted->del(true));
    EXPECT_FALSE(queued(deleted));
    EXPECT_FALSE(Xostacks->contains(deleted));
    // The deleted stack is handed over for later freeing, so the test must not delete it itself;
    // TearDown drains the pool.
    deleted->scheduleDelete(false);

    XoStack* freed = mainStack("Freed");
    freed->setFlag(true, kXoStackFlagDestroyStack);
    freed->checkDestroy();
    ASSERT_TRUE(queued(freed));
    Xodispatcher->removeStack(freed);
    // There is no del this time: unlinking and the destructor alone have to clear the list, or it
    // would keep a dangling pointer.
    delete freed;
    EXPECT_TRUE(Xotodestroy->isEmpty());
    EXPECT_TRUE(Xostacks->isEmpty());
}

TEST_F(StackLifecycleTest, TheSubstackHoldIsTakenOnceAndNotCountedAsAnOpen) {
    XoStack* main = mainStack("Holder");
    main->holdSubstackOpen(false);
    EXPECT_FALSE(main->holdsSubstacksOpen()) << "no substacks, no force";
    XoStack* sub = substack(main, "Held");
    main->holdSubstackOpen(false);
    // The second call must change nothing, since one release has to be enough to give the hold
    // back.
    main->holdSubstackOpen(false);
    EXPECT_TRUE(main->holdsSubstacksOpen());
    EXPECT_NE(main->getStackFlags() & kXoStackFlagsSubstackHold, 0u);
    EXPECT_EQ(main->getOpenCount(), 0u);
    EXPECT_FALSE(main->isOpen());
    // A window open and close of a stack with substacks leaves the hold in place.
    main->open();
    EXPECT_EQ(main->getOpenCount(), 1u);
    main->close();
    EXPECT_EQ(main->getOpenCount(), 0u);
    EXPECT_TRUE(main->holdsSubstacksOpen());
    // The last substack leaving gives the hold back.
    sub->removeReferences();
    EXPECT_EQ(main->getSubstacks(), nullptr);
    EXPECT_FALSE(main->holdsSubstacksOpen());
    EXPECT_EQ(main->getOpenCount(), 0u);
    delete sub;
    main->releaseSubstackOpen(true);
    EXPECT_EQ(main->getOpenCount(), 0u) << "a release without a hold counts nothing";
}

TEST_F(StackLifecycleTest, MovingAStackBetweenFamiliesMovesTheHold) {
    XoStack* first = mainStack("First Family");
    XoStack* second = mainStack("Second Family");
    XoStack* mover = mainStack("Mover");
    XoExecContext context;
    // Naming another main stack turns the mover into its substack; naming the mover itself, as in
    // the last move, makes it a main stack again.
    mover->SetMainStack(context, XoSTR("First Family"));
    ASSERT_FALSE(context.hasError());
    EXPECT_TRUE(first->holdsSubstacksOpen());
    mover->SetMainStack(context, XoSTR("Second Family"));
    ASSERT_FALSE(context.hasError());
    EXPECT_FALSE(first->holdsSubstacksOpen()) << "its last substack left";
    EXPECT_TRUE(second->holdsSubstacksOpen());
    mover->SetMainStack(context, XoSTR("Mover"));
    EXPECT_FALSE(second->holdsSubstacksOpen());
    EXPECT_TRUE(mover->isMainStack());
    for (XoStack* stack : {first, second, mover})
        EXPECT_EQ(stack->getOpenCount(), 0u);
}

// The attachments' calls, in order.
struct Calls {
    std::vector<std::string> seen;
    // What First returns. Second answers false and RemovesItself answers true regardless of it.
    bool answer = true;
};

bool First(void* data, XoStack* stack, uint32_t code) {
    auto* calls = static_cast<Calls*>(data);
    // A null stack would add " no stack" to the entry, so a plain "first 2" also proves that the
    // stack was passed.
    calls->seen.push_back("first " + std::to_string(code) + (stack != nullptr ? "" : " no stack"));
    return calls->answer;
}

bool Second(void* data, XoStack*, uint32_t code) {
    static_cast<Calls*>(data)->seen.push_back("second " + std::to_string(code));
    return false;
}

bool RemovesItself(void* data, XoStack* stack, uint32_t code) {
    static_cast<Calls*>(data)->seen.push_back("once " + std::to_string(code));
    // An attachment is identified by its data and callback together, so both must match the pair
    // that was added.
    stack->removeAttachment(data, RemovesItself);
    return true;
}

TEST_F(StackLifecycleTest, AttachmentsAreCalledMostRecentFirstWithTheLastAnswer) {
    XoStack* stack = mainStack("Attached");
    Calls calls;
    EXPECT_TRUE(stack->notifyAttachments(kXoStackAttachmentWindowCreated)) << "none: true";
    ASSERT_TRUE(stack->addAttachment(&calls, First));
    ASSERT_TRUE(stack->addAttachment(&calls, Second));
    ASSERT_TRUE(stack->addAttachment(&calls, First)) << "the same pair is there already";
    EXPECT_TRUE(calls.seen.empty()) << "no window: no call on adding";
    calls.answer = false;
    EXPECT_FALSE(stack->notifyAttachments(kXoStackAttachmentWindowGone)) << "the first added answers last";
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"second 2", "first 2"}));
    calls.answer = true;
    // Another pair with the same callback is its own attachment.
    Calls other;
    other.answer = false;
    ASSERT_TRUE(stack->addAttachment(&other, First));
    stack->removeAttachment(&calls, Second);
    calls.seen.clear();
    // The newer pair answers false and the older one then answers true. The result is true, so a
    // false neither stops the walk nor decides the answer.
    EXPECT_TRUE(stack->notifyAttachments(kXoStackAttachmentDeleted)) << "the older pair answers last";
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 0"}));
    EXPECT_EQ(other.seen, (std::vector<std::string>{"first 0"}));
    // A callback that removes itself does not stop the walk.
    Calls once;
    ASSERT_TRUE(stack->addAttachment(&once, RemovesItself));
    calls.seen.clear();
    stack->notifyAttachments(kXoStackAttachmentWindowCreated);
    stack->notifyAttachments(kXoStackAttachmentWindowCreated);
    EXPECT_EQ(once.seen, (std::vector<std::string>{"once 1"}));
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"first 1", "first 1"}));
    // The attachments go with the stack.
    Xodispatcher->removeStack(stack);
    delete stack;
}

// The global the stack's "deleteStack" handler makes; globals outlive a test, so each run of
// the test names a new one.
std::string s_delete_heard = "gLifecycleDeleteHeard";

// Notes whether the stack's "deleteStack" handler has run (it makes the global).
bool NotesDeleteStack(void* data, XoStack*, uint32_t code) {
    // The handler's `global` line brings the variable into being, so its existence is the signal
    // and its value is not read.
    bool heard = XoVariableFindGlobalByCString(s_delete_heard.c_str()) != nullptr;
    static_cast<Calls*>(data)->seen.push_back(std::to_string(code) + (heard ? " after deleteStack" : ""));
    return true;
}

TEST_F(StackLifecycleTest, TheWindowHooksAndDeletionTellTheAttachmentsTheirCodes) {
    // Counts runs within one process, so a repeated test looks for "gLifecycleDeleteHeard0", then
    // "gLifecycleDeleteHeard1", and never finds the global of an earlier run.
    static int s_run = 0;
    s_delete_heard = "gLifecycleDeleteHeard" + std::to_string(s_run++);
    XoStack* stack = mainStack("Told");
    const std::string script =
        "on deleteStack\nglobal " + s_delete_heard + "\nput 1 into " + s_delete_heard + "\nend deleteStack";
    ASSERT_TRUE(stack->makeScriptOnly(XoSTR(script.c_str())));
    Calls calls;
    ASSERT_TRUE(stack->addAttachment(&calls, NotesDeleteStack));
    // The hooks are called directly, which yields codes 1 and 2 without opening a window.
    stack->loadExternals();
    stack->unloadExternals();
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"1", "2"}));
    // Deletion: the stack's card hears "deleteStack" before the attachments hear code 0; freeing
    // the stack unloads its externals (code 2).
    calls.seen.clear();
    ASSERT_TRUE(stack->del(true));
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"0 after deleteStack"}));
    delete stack;
    EXPECT_EQ(calls.seen, (std::vector<std::string>{"0 after deleteStack", "2 after deleteStack"}));
}

TEST_F(StackLifecycleTest, ResolvingBehaviorsWalksTheTreeAndEndsOnALoop) {
    XoStack* first = mainStack("Loop A");
    XoStack* second = mainStack("Loop B");
    XoStack* sub = substack(second, "Loop Sub");
    auto* card = new XoCard();
    sub->appendCard(card);
    card->setIdValue(sub->newId());
    // A loop as a file can store it, a self reference and one that names nothing.
    first->setBehaviorUse(XoParentScriptAcquire(first, 0, XoNAME("loop b")));
    second->setBehaviorUse(XoParentScriptAcquire(second, 0, XoNAME("Loop A")));
    sub->setBehaviorUse(XoParentScriptAcquire(sub, 0, XoNAME("Loop Sub")));
    card->setBehaviorUse(XoParentScriptAcquire(card, 0, XoNAME("Nowhere")));
    // The walk starts at the second stack and covers its substack and card. The first stack is
    // outside that tree and is reached through the behavior reference, which leads back to the
    // start; the walk must notice this to end. Blocked references do not turn the answer false.
    EXPECT_TRUE(second->resolveBehaviors());
    EXPECT_EQ(second->getBehaviorUse()->getParentObject(), first);
    EXPECT_EQ(first->getBehaviorUse()->getParentObject(), second);
    // A stack naming itself gets no parent object and is blocked, just as the card's unknown name
    // is, while the two-stack loop above keeps both its parents.
    EXPECT_EQ(sub->getBehaviorUse()->getParentObject(), nullptr);
    EXPECT_TRUE(sub->getBehaviorUse()->isBlocked());
    EXPECT_TRUE(card->getBehaviorUse()->isBlocked());
    EXPECT_NE(first->getStackFlags() & kXoStackFlagsBehaviorsRegistered, 0u);
    EXPECT_NE(first->getInternalFlags() & kXoInternalFlagIsBehavior, 0u);
}

} // namespace
