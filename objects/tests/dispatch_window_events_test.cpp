// The dispatcher's window side driven from C++ against an open stack whose card logs every
// message it gets with its parameters: keys and their messages in order, mouse presses,
// releases and moves, double clicks, focus with suspend and resume, the close request, the
// popped-up menu taking the events, drag and drop, and paste without a clipboard.
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "rendering/screen_lock.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <string>
#include <vector>

namespace {

// A handler that logs "NAME p1 p2;" and passes when asked.
std::string Logger(const std::string& who, const std::string& message, bool pass) {
    return "on " + message + "\n  global gLog\n  put \"" + who + message +
           "\" after gLog\n  repeat with i = 1 to the paramCount\n    put \" \" & param(i) after gLog\n"
           "  end repeat\n  put \";\" after gLog\n" +
           (pass ? "  pass " + message + "\n" : std::string()) + "end " + message + "\n";
}

// Every message of input, logged; all but keyDown pass.
std::string InputLoggers(const std::string& who) {
    static const char* const kMessages[] = {
        "rawKeyDown", "rawKeyUp",       "keyUp",           "functionKey",   "help",
        "copyKey",    "cutKey",         "pasteKey",        "undoKey",       "tabKey",
        "returnKey",  "enterKey",       "escapeKey",       "arrowKey",      "backspaceKey",
        "deleteKey",  "commandKeyDown", "optionKeyDown",   "mouseMove",     "mouseDown",
        "mouseUp",    "mouseRelease",   "mouseDoubleDown", "mouseDoubleUp", "mouseLeave",
        "focusIn",    "focusOut",       "suspendStack",    "resumeStack",   "dragStart",
        "dragMove",   "dragLeave",      "dragDrop",        "dragEnd"};
    std::string script = Logger(who, "keyDown", false);
    for (const char* message : kMessages)
        script += Logger(who, message, true);
    return script;
}

// A control that holds the keyboard focus between its focus in and out, as controls do.
class FocusControl : public TestObject {
  public:
    FocusControl(uint32_t id, XoObject* owner) : TestObject("button", kXoObjectTypeButton, id, owner) {}
    void focusIn() override { setState(true, kXoObjectStateFocused); }
    void focusOut() override { setState(false, kXoObjectStateFocused); }
};

class WindowEventsTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        stack = makeStack("Events");
        card = stack->getCurrentCard();
        setScript(card, InputLoggers(""));
        resetInput();
        ClearLog();
    }
    // The modifiers and buttons up, and the Alt key seen up by the dispatcher.
    static void resetInput() {
        Xomodifierstate = 0;
        Xobuttonstate = 0;
        Xomouseloc = {0, 0};
        Xodispatcher->windowKeyUp(static_cast<XoStack*>(nullptr), kXoEmptyString, 0);
    }
    void TearDown() override {
        Xodispatcher->clearMenu();
        for (XoStack* made : stacks)
            delete made;
        stacks.clear();
        resetInput();
        Xodragaction = kXoDragActionNone;
        Xoallowedactions = 0;
        for (XoObjectHandle* handle : {&Xodragsource, &Xodragdest, &Xodragobject, &Xomousestack,
                                       &Xofocusedstack, &Xomenuobject, &Xodefaultstack})
            handle->clear();
        ObjectTreeFixture::TearDown();
    }

    // An open main stack with one card 200 by 100.
    XoStack* makeStack(const char* name) {
        XoStack* made = new XoStack();
        made->setNameFromCString(name);
        EXPECT_TRUE(made->makeScriptOnly(kXoEmptyString));
        Xodispatcher->appendStack(made);
        made->getCurrentCard()->setRect(XoRectangle{0, 0, 200, 100});
        made->open();
        made->getCurrentCard()->open();
        stacks.push_back(made);
        return made;
    }
    static void setScript(XoObject* object, const std::string& text) {
        object->setScriptValue(MakeNativeString(text).get());
        ASSERT_TRUE(object->parseScript(false, true)) << ParseErrors();
    }
    // A control on the card, logging as "NAME:" and taking part in tabbing.
    TestObject* addControl(const char* name, uint32_t id) {
        auto* control = new FocusControl(id, stack);
        control->setNameFromCString(name);
        control->setFlag(true, kXoObjectFlagTraversalOn);
        stack->appendControl(control);
        card->addControl(control);
        setScript(control, InputLoggers(std::string(name) + ":"));
        return control;
    }
    bool keyDown(const char* text, uint32_t key, uint32_t modifiers = 0) {
        Xomodifierstate = modifiers;
        return Xodispatcher->windowKeyDown(stack, MakeNativeString(text).get(), key);
    }

    XoStack* stack = nullptr;
    XoCard* card = nullptr;
    std::vector<XoStack*> stacks;
};

TEST_F(WindowEventsTest, AKeyPressSendsItsMessagesInOrder) {
    struct Case {
        const char* text;
        uint32_t key;
        uint32_t modifiers;
        const char* log;
        bool handled;
    };
    const Case cases[] = {
        {"a", 'a', 0, "rawKeyDown 97;keyDown a;", true},
        {"\r", kXoKeyReturn, 0, "rawKeyDown 65293;returnKey;", false},
        // The arrow keys no handler takes move through the cards: the stack takes them.
        {"", kXoKeyLeft, 0, "rawKeyDown 65361;arrowKey left;", true},
        {"", kXoKeyDown, 0, "rawKeyDown 65364;arrowKey down;", true},
        {"", kXoKeyTab, 0, "rawKeyDown 65289;tabKey;", false},
        {"", kXoKeyEscape, 0, "rawKeyDown 65307;escapeKey;", false},
        {"", kXoKeyKeypadEnter, 0, "rawKeyDown 65421;enterKey;", false},
        // F1 that no handler takes asks for help with its text; F2 does not.
        {"", kXoKeyF1, 0, "rawKeyDown 65470;functionKey 1;help ;", false},
        {"", kXoKeyF1 + 1, 0, "rawKeyDown 65471;functionKey 2;", false},
        // Backspace and delete with their modifiers; the stack takes the editing keys left.
        {"", kXoKeyBackspace, 0, "rawKeyDown 65288;backspaceKey;", true},
        {"", kXoKeyBackspace, kXoEventModifierAlt, "rawKeyDown 65288;undoKey;", true},
        {"", kXoKeyDelete, 0, "rawKeyDown 65535;deleteKey;", true},
        {"", kXoKeyDelete, kXoEventModifierShift, "rawKeyDown 65535;cutKey;", true},
        {"", kXoKeyInsert, kXoEventModifierControl, "rawKeyDown 65379;copyKey;", true},
        {"", kXoKeyInsert, kXoEventModifierShift, "rawKeyDown 65379;pasteKey;", true},
        {"", kXoKeyInsert, 0, "rawKeyDown 65379;", true},
        {"", kXoKeyCopy, 0, "rawKeyDown 268762882;copyKey;", true},
        {"", kXoKeyUndo, 0, "rawKeyDown 268762981;undoKey;", true},
        {"", kXoKeyHelp, 0, "rawKeyDown 268762986;help;", false},
        // Control keys: the character itself, then the editing command of the letter.
        {"c", 'c', kXoEventModifierControl, "rawKeyDown 99;commandKeyDown c;copyKey;", true},
        {"q", 'q', kXoEventModifierControl, "rawKeyDown 113;commandKeyDown q;", false},
        {"x", 'x', kXoEventModifierAlt, "rawKeyDown 120;optionKeyDown x;", false},
        // A key of the special ranges is given by its code.
        {"", 0xFF50, kXoEventModifierControl, "rawKeyDown 65360;commandKeyDown 65360;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.log);
        ClearLog();
        EXPECT_EQ(keyDown(c.text, c.key, c.modifiers), c.handled);
        EXPECT_EQ(Log(), c.log);
    }
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(WindowEventsTest, AKeyReleaseSendsKeyUpForPrintableKeysOnly) {
    Xodispatcher->windowKeyUp(stack, MakeNativeString("a").get(), 'a');
    EXPECT_EQ(Log(), "rawKeyUp 97;keyUp a;");
    ClearLog();
    Xodispatcher->windowKeyUp(stack, MakeNativeString("a").get(), kXoKeyLeft);
    Xodispatcher->windowKeyUp(stack, MakeNativeString("\r").get(), kXoKeyReturn);
    EXPECT_EQ(Log(), "rawKeyUp 65361;rawKeyUp 65293;");
}

TEST_F(WindowEventsTest, AClosedStackTakesNoEvents) {
    card->close();
    stack->close();
    ClearLog();
    EXPECT_FALSE(keyDown("a", 'a'));
    Xodispatcher->mouseMove(stack, 10, 10);
    Xodispatcher->mouseDown(stack, 1);
    Xodispatcher->windowKeyFocus(stack);
    EXPECT_EQ(Log(), "");
    // A window of no stack is dropped.
    EXPECT_EQ(Xodispatcher->findStackByWindowId(0), nullptr);
    EXPECT_EQ(Xodispatcher->findStackByWindowId(77), nullptr);
    EXPECT_FALSE(Xodispatcher->windowKeyDown(static_cast<XoPlatformWindow*>(nullptr), kXoEmptyString, 'a'));
}

TEST_F(WindowEventsTest, KeysGoToTheFocusedControlAndTabbingWraps) {
    addControl("one", 2001);
    addControl("two", 2002);
    // Tab unhandled: the card moves the focus to the first control.
    EXPECT_FALSE(keyDown("", kXoKeyTab));
    EXPECT_EQ(card->getKeyFocusedControl()->getId(), 2001u);
    ClearLog();
    EXPECT_TRUE(keyDown("z", 'z'));
    // The control's raw key passes on to the card; its keyDown is handled.
    EXPECT_EQ(Log(), "one:rawKeyDown 122;rawKeyDown 122;one:keyDown z;");
    keyDown("", kXoKeyTab);
    EXPECT_EQ(card->getKeyFocusedControl()->getId(), 2002u);
    keyDown("", kXoKeyTab);
    EXPECT_EQ(card->getKeyFocusedControl()->getId(), 2001u);
    // Shift-tab walks down, wrapping from the bottom to the top.
    keyDown("", kXoKeyTab, kXoEventModifierShift);
    EXPECT_EQ(card->getKeyFocusedControl()->getId(), 2002u);
    // A press on the card itself takes the focus from the control.
    Xobuttonstate = 1;
    Xodispatcher->mouseDown(stack, 1);
    EXPECT_EQ(card->getKeyFocusedControl(), nullptr);
}

TEST_F(WindowEventsTest, AClickOnTheCardSendsMouseDownAndMouseUp) {
    Xodispatcher->mouseMove(stack, 10, 20);
    Xobuttonstate = 1;
    Xodispatcher->mouseDown(stack, 1);
    Xobuttonstate = 0;
    Xodispatcher->mouseUp(stack, 1);
    EXPECT_EQ(Log(), "mouseMove 10 20;focusOut;mouseDown 1;mouseUp 1;");
    // Buttons 2 and 3 give their numbers; the press is not handled.
    ClearLog();
    Xobuttonstate = 4;
    EXPECT_FALSE(stack->handleMouseDown(3));
    Xobuttonstate = 0;
    Xodispatcher->mouseUp(stack, 3);
    EXPECT_EQ(Log(), "mouseDown 3;mouseUp 3;");
}

TEST_F(WindowEventsTest, AReleaseDuringThePressOrAfterLeavingTheCardSendsNoMouseUp) {
    Xodispatcher->mouseMove(stack, 10, 20);
    ClearLog();
    // The button is up again by the time the press is handled: its release is delivered inside
    // the press with messages locked.
    Xodispatcher->mouseDown(stack, 1);
    EXPECT_EQ(Log(), "focusOut;mouseDown 1;");
    EXPECT_FALSE(card->isMouseGrabbed());
    // Released after the mouse left the window.
    ClearLog();
    Xobuttonstate = 1;
    Xodispatcher->mouseDown(stack, 1);
    card->handleMouseLeave();
    Xobuttonstate = 0;
    Xodispatcher->mouseUp(stack, 1);
    EXPECT_EQ(Log(), "focusOut;mouseDown 1;mouseLeave;");
}

TEST_F(WindowEventsTest, APressResetsTheDragStateAndTheMouseStackFollowsTheRelease) {
    Xodispatcher->mouseMove(stack, 1, 1);
    Xoallowedactions = 5;
    Xodragaction = kXoDragActionMove;
    Xodragimage = 7;
    Xobuttonstate = 1;
    Xodispatcher->mouseDown(stack, 1);
    EXPECT_EQ(Xoallowedactions, uint32_t(kXoDragActionCopy));
    EXPECT_EQ(Xodragaction, kXoDragActionNone);
    EXPECT_EQ(Xodragimage, 0u);
    // The stack under the mouse gets a move to the mouse position after a release.
    ClearLog();
    Xomousestack.assign(stack);
    Xomouseloc = {3, 4};
    Xobuttonstate = 0;
    Xodispatcher->mouseUp(stack, 1);
    EXPECT_EQ(Log(), "mouseUp 1;mouseMove 3 4;");
}

TEST_F(WindowEventsTest, DoubleClicksSendTheirMessages) {
    Xobuttonstate = 1;
    Xodispatcher->windowDoubleDown(stack, 1);
    Xodispatcher->windowDoubleUp(stack, 1);
    Xodispatcher->windowDoubleDown(stack, 2);
    EXPECT_EQ(Log(), "mouseDoubleDown 1;mouseDoubleUp 1;mouseDoubleDown 2;");
}

TEST_F(WindowEventsTest, LosingAndRegainingTheFocusSuspendsAndResumesTheStack) {
    Xodispatcher->windowKeyFocus(stack);
    EXPECT_TRUE(Xofocusedstack.refersTo(stack));
    EXPECT_EQ(Log(), "");
    Xodispatcher->windowKeyUnfocus(stack);
    EXPECT_FALSE(Xofocusedstack.isValid());
    EXPECT_TRUE(stack->hasState(kXoStackStateSuspended));
    Xodispatcher->windowKeyFocus(stack);
    EXPECT_FALSE(stack->hasState(kXoStackStateSuspended));
    EXPECT_EQ(Log(), "suspendStack;focusOut;resumeStack;");
    // Focusing twice sends nothing more.
    ClearLog();
    Xodispatcher->windowKeyFocus(stack);
    EXPECT_EQ(Log(), "");
}

TEST_F(WindowEventsTest, TheCloseRequestClosesTheStackUnlessHandledOrBlocked) {
    struct Case {
        const char* handler;
        uint32_t flags;
        const char* log;
        bool closes;
    };
    const Case cases[] = {
        {"", 0, "", true},
        {"on closeStackRequest\n  global gLog\n  put \"request;\" after gLog\nend closeStackRequest\n", 0,
         "request;", false},
        {"on closeStackRequest\n  global gLog\n  put \"request;\" after gLog\n  pass closeStackRequest\n"
         "end closeStackRequest\n",
         0, "request;", true},
        // The window of a stack that a modal window blocks does not close, and is not asked.
        {"on closeStackRequest\n  global gLog\n  put \"request;\" after gLog\n  pass closeStackRequest\n"
         "end closeStackRequest\n",
         kXoStackFlagsModalBlocked, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handler);
        XoStack* closing = makeStack("Closing");
        setScript(closing->getCurrentCard(), c.handler);
        closing->changeStackFlags(true, c.flags);
        ClearLog();
        Xodispatcher->windowClose(closing);
        EXPECT_EQ(Log(), c.log);
        EXPECT_EQ(closing->getOpenCount() == 0, c.closes);
    }
    // A stack that asks to be destroyed is queued for deletion once closed.
    XoStack* destroyed = makeStack("Destroyed");
    destroyed->setFlag(true, kXoStackFlagDestroyStack);
    Xodispatcher->windowClose(destroyed);
    EXPECT_TRUE(Xotodestroy->contains(destroyed));
}

TEST_F(WindowEventsTest, APoppedUpMenuTakesTheKeysAndTheMouse) {
    XoStack* menu = makeStack("Menu");
    setScript(menu->getCurrentCard(), InputLoggers("menu:"));
    menu->getCurrentCard()->setState(true, kXoObjectStatePressed);
    EXPECT_EQ(Xodispatcher->setMenu(menu), menu->getCurrentCard());
    EXPECT_FALSE(menu->getCurrentCard()->hasState(kXoObjectStatePressed));
    EXPECT_TRUE(keyDown("a", 'a'));
    Xodispatcher->mouseMove(stack, 1, 2);
    Xodispatcher->mouseMove(nullptr, 3, 4);
    EXPECT_EQ(Log(), "menu:rawKeyDown 97;menu:keyDown a;menu:mouseMove 1 2;menu:mouseMove 3 4;");
    Xomenuobject.assign(menu);
    Xodispatcher->closeMenu();
    EXPECT_FALSE(Xomenuobject.isValid());
    Xodispatcher->clearMenu();
    ClearLog();
    keyDown("a", 'a');
    EXPECT_EQ(Log(), "rawKeyDown 97;keyDown a;");
}

TEST_F(WindowEventsTest, AltShowsTheAcceleratorsOnceOnThePressAndOnceOnTheRelease) {
    uint32_t before = XoRedrawGetUpdateRequests();
    keyDown("", 'a', kXoEventModifierAlt);
    keyDown("", 'b', kXoEventModifierAlt);
    EXPECT_EQ(XoRedrawGetUpdateRequests(), before + 1);
    Xomodifierstate = kXoEventModifierAlt;
    Xodispatcher->windowKeyUp(stack, kXoEmptyString, 'b');
    EXPECT_EQ(XoRedrawGetUpdateRequests(), before + 1);
    Xomodifierstate = 0;
    Xodispatcher->windowKeyUp(stack, kXoEmptyString, 'a');
    EXPECT_EQ(XoRedrawGetUpdateRequests(), before + 2);
}

TEST_F(WindowEventsTest, APlatformDragOverTheWindowSendsTheDragMessages) {
    Xodispatcher->windowDragEnter(stack);
    EXPECT_TRUE(Xodispatcher->isDragging());
    EXPECT_TRUE(Xomousestack.refersTo(stack));
    Xodragaction = kXoDragActionCopy;
    EXPECT_EQ(Xodispatcher->windowDragMove(stack, 5, 6), kXoDragActionCopy);
    // The same point with the same modifiers is no move; a change of the modifiers is one.
    Xodispatcher->windowDragMove(stack, 5, 6);
    Xomodifierstate = kXoEventModifierShift;
    Xodispatcher->windowDragMove(stack, 5, 6);
    Xodispatcher->windowDragLeave(stack);
    EXPECT_FALSE(Xodispatcher->isDragging());
    EXPECT_FALSE(Xomousestack.isValid());
    EXPECT_EQ(Log(), "dragMove 5 6;dragMove 5 6;dragLeave;");
    // Once the drag is gone, moves are mouse moves again.
    ClearLog();
    Xodispatcher->mouseMove(stack, 7, 8);
    EXPECT_EQ(Log(), "mouseMove 7 8;");
}

TEST_F(WindowEventsTest, ADropSendsDragDropToTheDestinationThenDragEndToTheSource) {
    XoStack* other = makeStack("Source");
    setScript(other->getCurrentCard(), InputLoggers("source:"));
    Xodragsource.assign(other->getCurrentCard());
    Xodragdest.assign(card);
    Xodragaction = kXoDragActionMove;
    Xodispatcher->windowDragEnter(stack);
    EXPECT_EQ(Xodispatcher->windowDragDrop(stack), kXoDragActionMove);
    EXPECT_EQ(Log(), "dragDrop;source:dragEnd;");
    EXPECT_FALSE(Xodispatcher->isDragging());
    EXPECT_TRUE(Xomousestack.refersTo(stack));
    // The source's own finish after that changes nothing.
    ClearLog();
    Xodispatcher->endDrop(true);
    EXPECT_EQ(Log(), "");
    // A drop without an action is no drop.
    Xodragaction = kXoDragActionNone;
    EXPECT_EQ(Xodispatcher->windowDragDrop(stack), kXoDragActionNone);
    EXPECT_EQ(Log(), "");
}

TEST_F(WindowEventsTest, ADragStartedOnTheCardWithNothingToDragEndsAtOnce) {
    XoStack* other = makeStack("Source");
    setScript(other->getCurrentCard(), InputLoggers("source:"));
    // Only a press that holds the mouse starts a drag.
    Xodispatcher->windowDragStart(other);
    EXPECT_EQ(Log(), "");
    Xobuttonstate = 1;
    Xodispatcher->mouseDown(other, 1);
    ClearLog();
    // "dragStart" runs; with nothing on the drag board the drag ends at once.
    Xodispatcher->windowDragStart(other);
    EXPECT_EQ(Log(), "source:dragStart;");
    EXPECT_FALSE(Xodispatcher->isDragSource());
    EXPECT_FALSE(Xodragsource.isValid());
    EXPECT_FALSE(Xodragobject.isValid());
}

TEST_F(WindowEventsTest, NothingIsPastedWithoutAClipboard) {
    XoObject* pasted = card;
    Xodefaultstack.assign(stack);
    EXPECT_FALSE(Xodispatcher->paste(pasted, true));
    EXPECT_EQ(pasted, nullptr);
    EXPECT_FALSE(Xodispatcher->paste(pasted, false));
    Xodefaultstack.clear();
    EXPECT_FALSE(Xodispatcher->paste(pasted, true));
}

TEST_F(WindowEventsTest, ForeachSubstackVisitsTheSubstacksOfEachMainStack) {
    XoStack* first_sub = new XoStack();
    first_sub->setNameFromCString("A");
    XoStack* second_sub = new XoStack();
    second_sub->setNameFromCString("B");
    stack->appendSubstack(first_sub);
    stack->appendSubstack(second_sub);
    std::vector<XoStack*> seen;
    EXPECT_TRUE(Xodispatcher->foreachSubstack(
        [](XoStack* substack, void* data) {
            static_cast<std::vector<XoStack*>*>(data)->push_back(substack);
            return true;
        },
        &seen));
    EXPECT_EQ(seen, (std::vector<XoStack*>{first_sub, second_sub}));
    // The first false stops the walk.
    seen.clear();
    EXPECT_FALSE(Xodispatcher->foreachSubstack(
        [](XoStack* substack, void* data) {
            static_cast<std::vector<XoStack*>*>(data)->push_back(substack);
            return false;
        },
        &seen));
    EXPECT_EQ(seen.size(), 1u);
}

TEST_F(WindowEventsTest, ObjectsAreFoundByTypeAndIdOrNameInTheFamiliesButCardsAreNot) {
    XoStack* sub = new XoStack();
    sub->setNameFromCString("Sub");
    stack->appendSubstack(sub);
    auto* button = new TestObject("button", kXoObjectTypeButton, 2001, stack);
    button->setNameFromCString("OK");
    stack->appendControl(button);
    auto* field = new TestObject("field", kXoObjectTypeField, 2002, sub);
    field->setNameFromCString("2001");
    sub->appendControl(field);
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeButton, 2001), button);
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeAnyControl, 2002), field);
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeField, 2001), nullptr);
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeCard, card->getId()), nullptr);
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeButton, 0), nullptr);
    EXPECT_EQ(Xodispatcher->findObjectByName(kXoObjectTypeButton, XoNAME("ok")), button);
    // A whole number is an id first, then a name.
    EXPECT_EQ(Xodispatcher->findObjectByName(kXoObjectTypeAnyControl, XoNAME("2001")), button);
    EXPECT_EQ(Xodispatcher->findObjectByName(kXoObjectTypeField, XoNAME("2001")), field);
    // An image named by a URL: no image can be made from one here.
    EXPECT_EQ(Xodispatcher->findObjectByName(kXoObjectTypeImage, XoNAME("file:/no/such.png")), nullptr);
}

} // namespace
