// The selection and undo lists: undoing twice redoes, an undo answers false on an empty list, a
// deleted object kept by a record is freed when the next operation is recorded, the selection's
// one-stack and one-kind rules, the busy mark, moves that end where they began, and nodes of
// objects that went away.
#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/deletion_pool.h"
#include "objects/message_path.h"
#include "objects/selected_list.h"
#include "objects/tests/object_test_support.h"
#include "objects/undo_list.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// An object that moves back by the offset of a move record and negates it, as controls do.
class MovingObject : public TestObject {
  public:
    MovingObject(uint32_t id, XoObject* owner, std::vector<std::string>* log)
        : TestObject("button", kXoObjectTypeButton, id, owner), m_log(log) {}
    void undo(XoUndoRecord* record) override {
        if (record->kind != kXoUndoMove) return;
        XoRectangle rect = getRect();
        rect.x = int16_t(rect.x - record->data.offset.dx);
        rect.y = int16_t(rect.y - record->data.offset.dy);
        setRect(rect);
        record->data.offset.dx = int16_t(-record->data.offset.dx);
        record->data.offset.dy = int16_t(-record->data.offset.dy);
        if (m_log != nullptr) m_log->push_back("undo " + std::to_string(getId()));
    }
    void freeUndo(XoUndoRecord* record) override {
        if (m_log != nullptr) m_log->push_back("free " + std::to_string(record->kind));
    }

  private:
    std::vector<std::string>* m_log;
};

XoUndoRecord* MoveRecord(int16_t dx, int16_t dy) {
    auto* record = new XoUndoRecord();
    record->kind = kXoUndoMove;
    record->data.offset = {dx, dy};
    return record;
}

// The list under test stands in for the engine's, which objects leave as they go.
class EditLists : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        saved = Xoundolist;
        Xoundolist = &list;
    }
    void TearDown() override {
        list.clear();
        Xoundolist = saved;
        ObjectTreeFixture::TearDown();
    }
    XoUndoList* saved = nullptr;
    XoUndoList list;
    std::vector<std::string> log;
};

TEST_F(EditLists, UndoingTwiceRedoesObjectByObjectInTheOppositeOrder) {
    EXPECT_FALSE(list.undo());
    auto* a = new MovingObject(1010, owner, &log);
    auto* b = new MovingObject(1011, owner, &log);
    a->setRect(XoRectangle{10, 10, 5, 5});
    b->setRect(XoRectangle{20, 20, 5, 5});
    // Both were moved by (3, 4) to where they are now.
    ASSERT_TRUE(list.add(a, MoveRecord(3, 4)));
    ASSERT_TRUE(list.add(b, MoveRecord(3, 4)));
    EXPECT_EQ(list.getFirstObject(), a);
    EXPECT_EQ(list.getFirstRecord()->data.offset.dx, 3);
    ASSERT_TRUE(list.undo());
    EXPECT_EQ(a->getRect().x, 7);
    EXPECT_EQ(b->getRect().y, 16);
    EXPECT_EQ(list.getFirstObject(), b);
    ASSERT_TRUE(list.undo());
    EXPECT_EQ(a->getRect().x, 10);
    EXPECT_EQ(b->getRect().y, 20);
    EXPECT_EQ(log, (std::vector<std::string>{"undo 1010", "undo 1011", "undo 1011", "undo 1010"}));
    // An object that goes away takes its record out; clearing tells the others.
    delete a;
    log.clear();
    list.clear();
    EXPECT_EQ(log, (std::vector<std::string>{"free 0"}));
    EXPECT_TRUE(list.isEmpty());
    delete b;
}

TEST_F(EditLists, ADeletedObjectKeptByARecordIsFreedWhenTheListIsCleared) {
    bool destroyed = false;
    auto* gone = new TestObject("button", kXoObjectTypeButton, 1012, nullptr);
    gone->destroyed = &destroyed;
    auto* record = new XoUndoRecord();
    record->kind = kXoUndoDelete;
    record->data.layer = 2;
    ASSERT_TRUE(list.add(gone, record));
    // An owned list of a field or image record goes with it.
    auto* typed = new XoUndoRecord();
    typed->kind = 5;
    typed->list = new XoDLList();
    (new XoDLList())->appendToList(typed->list);
    ASSERT_TRUE(list.add(first, typed));
    list.clear();
    XoDeletedObjectPool::drain();
    EXPECT_TRUE(destroyed);
}

TEST_F(EditLists, AddingSendsUndoChangedToTheDefaultStacksCurrentCard) {
    XoObjectHandle saved_default = Xodefaultstack;
    auto* stack = new XoStack();
    ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
    XoCard* card = stack->getCurrentCard();
    card->setScriptValue(
        MakeNativeString("on undoChanged\nglobal gLog\nput \"changed \" after gLog\nend undoChanged").get());
    ASSERT_TRUE(card->parseScript(false, true));
    // Without a default stack nothing is sent.
    Xodefaultstack.clear();
    ASSERT_TRUE(list.add(first, MoveRecord(1, 1)));
    EXPECT_EQ(Log(), "");
    Xodefaultstack.assign(stack);
    ASSERT_TRUE(list.add(second, MoveRecord(1, 1)));
    EXPECT_EQ(Log(), "changed ");
    Xodefaultstack = saved_default;
    list.clear();
    delete stack;
}

class Selection : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        saved_undo = Xoundolist;
        Xoundolist = &undo;
    }
    void TearDown() override {
        selection.setBusy(false);
        selection.clear(false);
        undo.clear();
        Xoundolist = saved_undo;
        ObjectTreeFixture::TearDown();
    }
    XoSelectedList selection;
    XoUndoList undo;
    XoUndoList* saved_undo = nullptr;
};

TEST_F(Selection, ControlsOfOneStackShareTheSelectionAndAStackOrCardStandsAlone) {
    selection.add(first, false);
    selection.add(second, false);
    EXPECT_EQ(selection.count(), 2u);
    EXPECT_TRUE(first->hasState(kXoObjectStateSelected));
    // A card stands alone: a control added after it replaces it.
    selection.replace(owner);
    EXPECT_EQ(selection.count(), 1u);
    EXPECT_FALSE(first->hasState(kXoObjectStateSelected));
    selection.add(first, false);
    EXPECT_EQ(selection.count(), 1u);
    EXPECT_EQ(selection.getFirst(), first);
    EXPECT_FALSE(owner->hasState(kXoObjectStateSelected));
    // A control of another stack replaces the selection too.
    auto* elsewhere = new TestObject("stack", kXoObjectTypeStack, 1001, root);
    auto* far = new TestObject("button", kXoObjectTypeButton, 1040, elsewhere);
    selection.add(far, false);
    EXPECT_EQ(selection.count(), 1u);
    EXPECT_EQ(selection.getFirst(), far);
    selection.replace(first);
    delete far;
    delete elsewhere;
    // While a paste marks it busy, clearing changes nothing.
    selection.setBusy(true);
    selection.clear(true);
    EXPECT_EQ(selection.count(), 1u);
    selection.setBusy(false);
    selection.add(second, false);
    selection.bringToFront(second);
    EXPECT_EQ(selection.getFirst(), second);
    selection.remove(second, false);
    EXPECT_FALSE(second->hasState(kXoObjectStateSelected));
    EXPECT_EQ(selection.count(), 1u);
}

TEST_F(Selection, NotifiesAndForgetsObjectsThatWentAway) {
    first->script(
        "on selectedObjectChanged\nglobal gLog\nput \"first \" after gLog\nend selectedObjectChanged");
    second->script(
        "on selectedObjectChanged\nglobal gLog\nput \"second \" after gLog\nend selectedObjectChanged");
    selection.add(first, true);
    selection.replace(second);
    selection.clear(true);
    EXPECT_EQ(Log(), "first second second ");
    auto* passing = new TestObject("button", kXoObjectTypeButton, 1020, owner);
    selection.add(first, false);
    selection.add(passing, false);
    delete passing;
    EXPECT_EQ(selection.count(), 1u);
    XoAutoRef<XoString> ids;
    ASSERT_TRUE(selection.getLongIds(ids.out()));
    EXPECT_NE(Utf8(ids.get()).find("1005"), std::string::npos);
    EXPECT_EQ(Utf8(ids.get()).find('\n'), std::string::npos);
}

TEST_F(Selection, AMoveIsSnappedRecordedAndUndone) {
    auto* a = new MovingObject(1030, owner, nullptr);
    a->setRect(XoRectangle{10, 10, 20, 20});
    selection.add(a, false);
    selection.add(second, false);
    second->setRect(XoRectangle{50, 50, 20, 20});
    second->setFlag(true, kXoObjectFlagLockLocation);
    bool saved_grid = Xogrid;
    Xogrid = false;
    // Nothing moved: nothing is recorded.
    selection.startMove(100, 100, false);
    EXPECT_FALSE(selection.recordMove());
    selection.moveTo(105, 103);
    selection.moveTo(107, 106);
    EXPECT_EQ(a->getRect().x, 17);
    EXPECT_EQ(a->getRect().y, 16);
    // A locked object stays.
    EXPECT_EQ(second->getRect().x, 50);
    EXPECT_TRUE(selection.recordMove());
    ASSERT_EQ(undo.getFirstObject(), a);
    EXPECT_EQ(undo.getFirstRecord()->data.offset.dx, 7);
    EXPECT_EQ(undo.getFirstRecord()->data.offset.dy, 6);
    // On the grid the first object lands on a multiple of the grid size and the others follow.
    uint16_t saved_size = Xogridsize;
    Xogrid = true;
    Xogridsize = 4;
    second->setFlag(false, kXoObjectFlagLockLocation);
    selection.startMove(0, 0, false);
    selection.moveTo(2, 0);
    EXPECT_EQ(a->getRect().x, 20);
    EXPECT_EQ(a->getRect().y, 16);
    EXPECT_EQ(second->getRect().x, 53);
    Xogrid = saved_grid;
    Xogridsize = saved_size;
    selection.clear(false);
    undo.clear();
    delete a;
}

} // namespace
