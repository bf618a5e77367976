// The behavior registry: one shared record per reference (stack names compared caselessly), the
// table's growth at its 1025th record and its halving when a quarter full, chains of two links,
// detaching a deleted behavior, copies of a use, and the users in the order of their uses.
#include "foundation/values/array.h"
#include "objects/parent_script.h"
#include "objects/tests/object_test_support.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

class BehaviorRegistry : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        ASSERT_EQ(XoParentScriptTableGetCount(), 0u);
    }
};

TEST_F(BehaviorRegistry, ReferencesEqualButForCaseShareOneRecord) {
    XoParentScriptUse* a = XoParentScriptAcquire(first, 1003, XoNAME("Library"));
    XoParentScriptUse* b = XoParentScriptAcquire(second, 1003, XoNAME("LIBRARY"));
    XoParentScriptUse* c = XoParentScriptAcquire(second, 1004, XoNAME("Library"));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(a->getParentScript(), b->getParentScript());
    EXPECT_NE(a->getParentScript(), c->getParentScript());
    EXPECT_EQ(XoParentScriptTableGetCount(), 2u);
    EXPECT_EQ(XoParentScriptTableGetSize(), 1024u);
    // The most recent use comes first.
    EXPECT_EQ(a->getParentScript()->getFirstUse(), b);
    EXPECT_EQ(b->getNextUse(), a);
    // Blocking is the record's: both uses see it.
    a->markBlocked();
    EXPECT_TRUE(b->isBlocked());
    delete a;
    EXPECT_EQ(XoParentScriptTableGetCount(), 2u);
    delete b;
    delete c;
    EXPECT_EQ(XoParentScriptTableGetCount(), 0u);
}

TEST_F(BehaviorRegistry, TheTableDoublesWhenFullAndHalvesWhenAQuarterFull) {
    std::vector<std::unique_ptr<XoParentScriptUse>> uses;
    for (uint32_t id = 1; id <= 1025; id++) {
        uses.emplace_back(XoParentScriptAcquire(first, id, XoNAME("Stack")));
        ASSERT_NE(uses.back(), nullptr);
        EXPECT_EQ(XoParentScriptTableGetSize(), id <= 1024 ? 1024u : 2048u) << id;
    }
    // Every record is still found after the move to the larger table.
    for (uint32_t id = 1; id <= 1025; id++) {
        std::unique_ptr<XoParentScriptUse> again(XoParentScriptAcquire(second, id, XoNAME("stack")));
        EXPECT_EQ(again->getParentScript(), uses[id - 1]->getParentScript()) << id;
    }
    EXPECT_EQ(XoParentScriptTableGetCount(), 1025u);
    // 640 records keep 2048 buckets (640 * 16 / 2048 = 5); 639 halve them.
    while (XoParentScriptTableGetCount() > 640)
        uses.pop_back();
    EXPECT_EQ(XoParentScriptTableGetSize(), 2048u);
    uses.pop_back();
    EXPECT_EQ(XoParentScriptTableGetCount(), 639u);
    EXPECT_EQ(XoParentScriptTableGetSize(), 1024u);
    for (uint32_t id = 1; id <= 639; id++) {
        std::unique_ptr<XoParentScriptUse> again(XoParentScriptAcquire(second, id, XoNAME("Stack")));
        EXPECT_EQ(again->getParentScript(), uses[id - 1]->getParentScript()) << id;
    }
    // A table of 1024 buckets never shrinks.
    uses.clear();
    EXPECT_EQ(XoParentScriptTableGetCount(), 0u);
    EXPECT_EQ(XoParentScriptTableGetSize(), 1024u);
}

TEST_F(BehaviorRegistry, ATwoLinkChainIsOneUsePerLinkAndADeletedLinkIsDetached) {
    auto* inner = new TestObject("button", kXoObjectTypeButton, 1007, owner);
    inner->script("local sCount = 5\non tally\nadd 1 to sCount\nreturn sCount\nend tally");
    second->setBehaviorUse(XoParentScriptAcquireFor(second, inner));
    first->setBehaviorUse(XoParentScriptAcquireFor(first, second));
    XoParentScriptUse* use = first->getBehaviorUse();
    ASSERT_NE(use, nullptr);
    EXPECT_NE(inner->getInternalFlags() & kXoInternalFlagIsBehavior, 0);

    // The inner behavior's users: the first object through its chain, then the second, before
    // the chain's link is made.
    XoAutoRef<XoArray> users;
    ASSERT_TRUE(second->getBehaviorUse()->getParentScript()->listUsers(users.out()));
    EXPECT_EQ(XoArrayGetCount(users.get()), 2u);
    users.reset();

    // The link is made when first asked for, once.
    EXPECT_EQ(use->getChain(), nullptr);
    EXPECT_EQ(use->linkFor(use), use);
    XoParentScriptUse* link = use->linkFor(second->getBehaviorUse());
    ASSERT_EQ(use->getChain(), link);
    EXPECT_EQ(link->getUser(), first);
    EXPECT_TRUE(link->isLink());
    EXPECT_EQ(link->getParentObject(), inner);
    EXPECT_EQ(link->getParentScript(), second->getBehaviorUse()->getParentScript());
    EXPECT_EQ(link->getChain(), nullptr);
    EXPECT_EQ(use->linkFor(second->getBehaviorUse()), link);
    ASSERT_TRUE(link->getParentScript()->listUsers(users.out()));
    EXPECT_EQ(XoArrayGetCount(users.get()), 2u);

    // Each user has its own copy of the inner script's local.
    ASSERT_NE(link->getVariable(0), nullptr);
    EXPECT_NE(link->getVariable(0), second->getBehaviorUse()->getVariable(0));

    // Deleting the inner behavior detaches its record: the uses stay, unbound, without locals.
    inner->removeReferences();
    delete inner;
    EXPECT_EQ(link->getParentObject(), nullptr);
    EXPECT_EQ(link->getVariable(0), nullptr);
    EXPECT_EQ(use->getChain(), link);

    // The middle behavior's own behavior cleared: the chain of its user goes.
    second->setBehaviorUse(nullptr);
    EXPECT_EQ(use->getChain(), nullptr);
    first->setBehaviorUse(nullptr);
    EXPECT_EQ(XoParentScriptTableGetCount(), 0u);
    EXPECT_EQ(second->getInternalFlags() & kXoInternalFlagIsBehavior, 0);
}

TEST_F(BehaviorRegistry, ACopiedUseSharesTheRecordWithItsOwnChain) {
    auto* inner = new TestObject("button", kXoObjectTypeButton, 1007, owner);
    second->setBehaviorUse(XoParentScriptAcquireFor(second, inner));
    first->setBehaviorUse(XoParentScriptAcquireFor(first, second));
    std::unique_ptr<XoParentScriptUse> copy(first->getBehaviorUse()->clone(owner));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getUser(), owner);
    EXPECT_EQ(copy->getParentScript(), first->getBehaviorUse()->getParentScript());
    EXPECT_EQ(copy->getChain(), nullptr);
    EXPECT_NE(first->getBehaviorUse()->linkFor(second->getBehaviorUse()), nullptr);
    EXPECT_NE(copy->linkFor(second->getBehaviorUse()), second->getBehaviorUse());
    ASSERT_NE(copy->getChain(), nullptr);
    EXPECT_NE(copy->getChain(), first->getBehaviorUse()->getChain());
    EXPECT_EQ(copy->getChain()->getUser(), owner);
    EXPECT_EQ(XoParentScriptFindByObject(inner), copy->getChain()->getParentScript());
    copy.reset();
    first->setBehaviorUse(nullptr);
    second->setBehaviorUse(nullptr);
    delete inner;
    EXPECT_EQ(XoParentScriptTableGetCount(), 0u);
}

} // namespace
