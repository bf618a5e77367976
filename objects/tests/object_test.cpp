// Objects, handles, ring lists, visitors and the deletion pool: names and ids in every form,
// copies, the counted open and close, handles that outlive their objects, and the pool's
// levels.
#include "objects/deletion_pool.h"
#include "objects/object_visitor.h"
#include "objects/objects_lifecycle.h"
#include "objects/tests/object_test_support.h"

#include <string>

namespace {

class ObjectTest : public ObjectTreeFixture {
  protected:
    std::string Name(XoObject* object, uint32_t form) {
        XoAutoRef<XoString> text;
        if (!object->getNameProperty(form, 0, text.out())) return "<fails>";
        return Utf8(text.get());
    }
};

TEST_F(ObjectTest, NamesAndIdsInEveryForm) {
    struct Case {
        const char* name; // of "first", empty for none
        uint32_t form;
        const char* text;
    };
    const Case cases[] = {
        {"OK", kXoObjectNameName, "button \"OK\""},
        {"OK", kXoObjectNameShortName, "OK"},
        {"OK", kXoObjectNameAbbrevName, "button \"OK\""},
        {"OK", kXoObjectNameLongName, "button \"OK\" of card \"Intro\" of the templateControl"},
        {"OK", kXoObjectNameLongNameByStackName, "button \"OK\" of card \"Intro\" of the templateControl"},
        {"OK", kXoObjectNameId, "1005"},
        {"OK", kXoObjectNameShortId, "1005"},
        {"OK", kXoObjectNameAbbrevId, "button id 1005"},
        {"OK", kXoObjectNameLongId, "button id 1005 of card id 1002 of the templateControl"},
        // Unnamed: the name forms fall back to the abbreviated id; in the long name only the
        // unnamed object's own piece switches to the id form.
        {"", kXoObjectNameName, "button id 1005"},
        {"", kXoObjectNameShortName, "button id 1005"},
        {"", kXoObjectNameAbbrevName, "button id 1005"},
        {"", kXoObjectNameLongName, "button id 1005 of card \"Intro\" of the templateControl"},
        {"", kXoObjectNameLongId, "button id 1005 of card id 1002 of the templateControl"},
        // Forms that are not names fail.
        {"OK", 216, "<fails>"},
        {"OK", 225, "<fails>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " form " + std::to_string(c.form));
        ASSERT_TRUE(first->setNameFromCString(c.name));
        EXPECT_EQ(Name(first, c.form), c.text);
    }
}

TEST_F(ObjectTest, TemplatesGroupsAndNamesWithQuotes) {
    // An object without an owner is a template in every long form.
    TestObject lone("button", kXoObjectTypeButton, 3, nullptr);
    lone.setNameFromCString("x");
    for (uint32_t form : {kXoObjectNameLongName, kXoObjectNameLongId, kXoObjectNameLongNameByStackName})
        EXPECT_EQ(Name(&lone, form), "the templateButton");
    EXPECT_EQ(Name(&lone, kXoObjectNameShortName), "x");

    // A group owned by a stack is a background.
    TestObject stack("stack", kXoObjectTypeStack, 0, nullptr);
    TestObject group("group", kXoObjectTypeGroup, 5, &stack);
    EXPECT_EQ(Name(&group, kXoObjectNameLongId), "bkgnd id 5 of the templateStack");
    EXPECT_EQ(Name(&group, kXoObjectNameAbbrevId), "group id 5");

    // The unnamed field of the edge case.
    TestObject field("field", kXoObjectTypeField, 7, owner);
    EXPECT_EQ(Name(&field, kXoObjectNameShortName), "field id 7");
}

// Setting bits answers whether the mask was entirely clear before, clearing whether any of it
// was set; both change the bits either way.
TEST_F(ObjectTest, FlagChangesAnswerByTheWholeMask) {
    constexpr uint32_t kPair = kXoObjectStateSelected | kXoObjectStateFocused;
    EXPECT_TRUE(first->changeState(true, kXoObjectStateSelected));
    EXPECT_FALSE(first->changeState(true, kPair));
    EXPECT_TRUE(first->hasState(kXoObjectStateFocused));
    EXPECT_TRUE(first->changeState(false, kPair));
    EXPECT_FALSE(first->changeState(false, kPair));
    EXPECT_TRUE(first->changeState(true, kPair));
}

TEST_F(ObjectTest, OpenAndCloseAreCountedAndDeletionClosesFully) {
    first->open();
    first->open();
    EXPECT_EQ(first->getOpenCount(), 2u);
    EXPECT_EQ(first->opens, 1);
    first->close();
    EXPECT_EQ(first->closes, 0);
    first->close();
    first->close(); // a closed object stays closed
    EXPECT_EQ(first->getOpenCount(), 0u);
    EXPECT_EQ(first->closes, 1);

    // Without a stack to number it, an opened object keeps the id it has.
    TestObject fresh("button", kXoObjectTypeButton, 0, owner);
    fresh.open();
    EXPECT_EQ(fresh.getId(), 0u);
    fresh.close();

    // A parsed script is dropped by the last close and parsed again on demand.
    first->script(Logger("on", "ping", "first"));
    first->open();
    first->close();
    EXPECT_EQ(first->getHandlerList(), nullptr);
    EXPECT_EQ(first->send("ping"), kXoMessageStatusHandled);

    bool destroyed = false;
    TestObject* opened = new TestObject("button", kXoObjectTypeButton, 9, owner);
    opened->destroyed = &destroyed;
    opened->open();
    opened->open();
    delete opened;
    EXPECT_TRUE(destroyed);
}

TEST_F(ObjectTest, ACopyIsNewAndTakesTheDefaultStackWhenItsOwnerIsGone) {
    first->setNameFromCString("OK");
    first->script(Logger("on", "ping", "first"));
    first->select();
    first->setFlag(true, kXoObjectFlagShadow);

    XoObject copy(*first);
    EXPECT_EQ(copy.getId(), 0u);
    EXPECT_EQ(Utf8(XoNameGetString(copy.getName())), "OK");
    EXPECT_EQ(copy.getScript(), first->getScript()); // shared, not parsed
    EXPECT_EQ(copy.getHandlerList(), nullptr);
    EXPECT_FALSE(copy.hasState(kXoObjectStateSelected));
    EXPECT_TRUE(copy.hasFlag(kXoObjectFlagShadow));
    EXPECT_EQ(copy.getParent(), owner);
    EXPECT_NE(copy.getProxy(), first->getProxy());

    TestObject* orphan = new TestObject("button", kXoObjectTypeButton, 4, owner);
    XoObject* gone = owner;
    owner = nullptr;
    delete gone;
    Xodefaultstack.assign(root);
    XoObject orphan_copy(*orphan);
    EXPECT_EQ(orphan_copy.getParent(), root);
    Xodefaultstack.clear();
    delete orphan;
}

TEST_F(ObjectTest, HandlesReadEmptyOnceTheirObjectIsGone) {
    TestObject* object = new TestObject("button", kXoObjectTypeButton, 4, owner);
    XoObjectHandle handle(object);
    XoObjectHandle copy = handle;
    XoObjectPartRef part(object, 1002);
    EXPECT_EQ(object->getProxy()->getReferenceCount(), 4u);
    // Assigning the object a handle already refers to changes no counts.
    copy.assign(object);
    EXPECT_EQ(object->getProxy()->getReferenceCount(), 4u);
    EXPECT_EQ(part.get().part, 1002u);

    // Before it is freed, the object's references go: handles read empty at once.
    object->removeReferences();
    EXPECT_FALSE(handle.isValid());
    EXPECT_EQ(copy.get(), nullptr);
    EXPECT_EQ(part.get().object, nullptr);
    EXPECT_EQ(part.get().part, 0u);
    delete object;
    // The shared record lives on with its holders (ASan watches it).
    EXPECT_EQ(handle.getProxy()->getReferenceCount(), 3u);
    handle.clear();
    EXPECT_EQ(copy.getProxy()->getReferenceCount(), 2u);
    XoObjectPartRef other(first, 5);
    XoObjectPartRefSwap(part, other);
    EXPECT_EQ(part.get().object, first);
    EXPECT_EQ(part.get().part, 5u);
    EXPECT_EQ(other.get().object, nullptr);
}

TEST_F(ObjectTest, RingListsKeepTheirHeads) {
    XoDLList a, b, c;
    XoDLList* list = nullptr;
    a.appendTo(list);
    b.appendTo(list);
    c.insertAsFirst(list);
    EXPECT_EQ(list, &c);
    EXPECT_EQ(c.next(), &a);
    EXPECT_EQ(a.next(), &b);
    EXPECT_EQ(b.next(), &c);
    b.moveToFront(list);
    EXPECT_EQ(list, &b);
    EXPECT_EQ(b.next(), &c);
    c.removeFrom(list);
    a.removeFrom(list);
    EXPECT_EQ(list, &b);
    // Removing the only node leaves the list empty and the node alone.
    b.removeFrom(list);
    EXPECT_EQ(list, nullptr);
    EXPECT_TRUE(b.isAlone());
}

TEST_F(ObjectTest, TheVersionVisitorFindsTheLargestMinimumVersion) {
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(first), 2400u);
    first->version = 8000;
    EXPECT_EQ(XoObjectComputeMinimumStackFileVersion(first), 8000u);
}

TEST_F(ObjectTest, APoolHeldByTheDebuggerIgnoresWaitsAndDefersItsShutdown) {
    uint32_t depth = XoDeletedObjectPool::getDepth();
    XoDeletedObjectPool::hold();
    XoDeletedObjectPool::push(true);
    EXPECT_EQ(XoDeletedObjectPool::getDepth(), depth);
    XoDeletedObjectPool::unhold();
    // A wait that does not dispatch has no level of its own.
    XoDeletedObjectPool::push(false);
    EXPECT_EQ(XoDeletedObjectPool::getDepth(), depth);

    // Objects queued inside a wait are freed when it ends.
    XoDeletedObjectPool::push(true);
    bool destroyed = false;
    TestObject* object = new TestObject("button", kXoObjectTypeButton, 4, owner);
    object->destroyed = &destroyed;
    object->removeReferences();
    object->scheduleDelete(false);
    object->scheduleDelete(false); // queued once
    EXPECT_FALSE(destroyed);
    XoDeletedObjectPool::pop(true);
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(XoDeletedObjectPool::getDepth(), depth);
}

TEST_F(ObjectTest, DeletableOnlyWithAnOwnerAndNoHandlerRunning) {
    EXPECT_TRUE(first->isDeletable(false));
    first->raiseScriptDepth();
    EXPECT_FALSE(first->isDeletable(false));
    first->lowerScriptDepth();
    EXPECT_EQ(ExecErrors(), "347,0,0,button id 1005 of card \"Intro\" of the templateControl");
    TestObject lone("button", kXoObjectTypeButton, 3, nullptr);
    EXPECT_FALSE(lone.isDeletable(false));
}

// The engine's shutdown runs inside the test, so the engine-wide objects (the dispatcher, the
// stack lists) go before the pool as they do at exit; the object model starts again after the
// fixture's own objects have gone, so no object alive across the restart keeps a node of the
// old pool.
class ShutdownTest : public ObjectTest {
  protected:
    void TearDown() override {
        ObjectTest::TearDown();
        ASSERT_TRUE(XoObjectsInitialize());
    }
};

TEST_F(ShutdownTest, AShutdownWhileTheDebuggerHoldsThePoolWaitsForTheLastUnhold) {
    // The stopped script may still use the queued object: it lives until the hold ends.
    bool destroyed = false;
    TestObject* object = new TestObject("button", kXoObjectTypeButton, 4, owner);
    object->destroyed = &destroyed;
    object->removeReferences();
    object->scheduleDelete(false);
    XoDeletedObjectPool::hold();
    XoObjectsFinalize();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(XoDeletedObjectPool::isInitialized());
    XoDeletedObjectPool::unhold();
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(XoDeletedObjectPool::isInitialized());
}

} // namespace
