// Finding stacks of a family and the objects of stacks: names, numbers and alternate ids from a
// substack, file names, the id cache against the walks, groups' children, names made of digits,
// the clip rings and the chunk lookups of clips, and points mapped between stacks.
#include "exec/library_interface_query.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

class StackLookup : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        main = stack("Main");
        Xodispatcher->appendStack(main);
        first = stack("First");
        second = stack("Second");
        main->appendSubstack(first);
        main->appendSubstack(second);
        other = stack("Other");
        Xodispatcher->appendStack(other);
    }
    void TearDown() override {
        for (XoStack* made : {main, other}) {
            Xodispatcher->removeStack(made);
            delete made;
        }
        ScriptErrorsFixture::TearDown();
    }
    static XoStack* stack(const char* name) {
        auto* made = new XoStack();
        made->setNameFromCString(name);
        return made;
    }
    // A top-level control of the stack.
    static TestObject* control(XoStack* in, uint32_t type, uint32_t id, const char* name) {
        auto* made = new TestObject("control", type, id, in);
        made->setNameFromCString(name);
        in->appendControl(made);
        return made;
    }
    XoStack* main = nullptr;
    XoStack* first = nullptr;
    XoStack* second = nullptr;
    XoStack* other = nullptr;
};

TEST_F(StackLookup, AFamilyIsSearchedByNameNumberFileAndAlternateId) {
    // From a substack: a sibling by name; a number finds nothing, as a substack has no substacks.
    EXPECT_EQ(first->findSubstackByName(XoNAME("second")), second);
    EXPECT_EQ(first->findSubstackByName(XoNAME("1")), nullptr);
    EXPECT_EQ(main->findSubstackByName(XoNAME("2")), second);
    EXPECT_EQ(main->findSubstackByName(XoNAME("1.4")), first);
    EXPECT_EQ(main->findSubstackByName(XoNAME("0")), nullptr);
    EXPECT_EQ(main->findSubstackByName(XoNAME("3")), nullptr);
    // The file name answers as a name too.
    other->setFilename(XoNameGetString(XoNAME("/tmp/some/other.xo")));
    EXPECT_EQ(first->findStackByName(XoNAME("/tmp/some/other.xo")), other);

    // Alternate id 0 finds nothing, also when no stack has one set.
    EXPECT_EQ(first->findStackByAltId(0), nullptr);
    EXPECT_EQ(first->findSubstackByAltId(0), nullptr);
    second->setAltIdValue(77);
    other->setAltIdValue(78);
    main->setAltIdValue(79);
    EXPECT_EQ(first->findSubstackByAltId(77), second);
    EXPECT_EQ(first->findSubstackByAltId(79), main);
    EXPECT_EQ(first->findSubstackByAltId(78), nullptr);
    EXPECT_EQ(first->findStackByAltId(78), other);
    EXPECT_EQ(other->findStackByAltId(77), second);
}

TEST_F(StackLookup, TheIdCacheAnswersOnlyWhatTheWalksWouldFind) {
    TestObject* button = control(main, kXoObjectTypeButton, 2001, "ok");
    auto* group = new XoGroup();
    group->setIdValue(2002);
    group->setParent(main);
    main->appendControl(group);
    auto* inner = new XoGroup();
    inner->setIdValue(2003);
    group->addChild(inner, nullptr);

    // A group's children are not found by a plain id lookup until a deep one has cached them.
    EXPECT_EQ(main->findObjectById(kXoObjectTypeGroup, 2002), group);
    EXPECT_EQ(main->findObjectById(kXoObjectTypeGroup, 2003), nullptr);
    EXPECT_EQ(main->findControlById(kXoObjectTypeGroup, 2003, true), inner);
    EXPECT_EQ(main->findObjectById(kXoObjectTypeGroup, 2003), inner);
    EXPECT_EQ(main->findObjectById(kXoObjectTypeAnyControl, 2003), inner);
    // The type counts: a button id asked as a field is nothing.
    EXPECT_EQ(main->findObjectById(kXoObjectTypeField, 2001), nullptr);
    EXPECT_EQ(main->findObjectById(kXoObjectTypeButton, 2001), button);
    EXPECT_EQ(main->findObjectById(kXoObjectTypeButton, 0), nullptr);

    // A card found by id is cached, and any control (49) never accepts it.
    XoCard* card = new XoCard();
    main->appendCard(card);
    card->setIdValue(2010);
    EXPECT_EQ(main->findCardById(2010), card);
    EXPECT_EQ(main->findCachedObject(2010), card);
    EXPECT_EQ(main->findControlById(kXoObjectTypeAnyControl, 2010, false), nullptr);
    EXPECT_EQ(main->findCardByIdInRing(2010), card);
    EXPECT_EQ(main->findCardById(2011), nullptr);
    // Cards are not objects of the family search.
    EXPECT_EQ(other->findObjectById(kXoObjectTypeCard, 2010), nullptr);
}

TEST_F(StackLookup, ObjectsAreFoundInTheStackTheFamilyAndEveryStack) {
    TestObject* in_sub = control(second, kXoObjectTypeButton, 3001, "deep");
    TestObject* elsewhere = control(other, kXoObjectTypeField, 3002, "far");
    // A name of digits is an id first, then a name.
    TestObject* by_id = control(main, kXoObjectTypeButton, 12, "twelve");
    TestObject* named = control(first, kXoObjectTypeButton, 13, "12");
    EXPECT_EQ(first->findObjectById(kXoObjectTypeButton, 3001), in_sub);
    EXPECT_EQ(first->findObjectByIdInFamily(kXoObjectTypeButton, 3001), in_sub);
    EXPECT_EQ(first->findObjectByIdInFamily(kXoObjectTypeField, 3002), nullptr);
    EXPECT_EQ(first->findObjectById(kXoObjectTypeField, 3002), elsewhere);
    EXPECT_EQ(first->findObjectByName(kXoObjectTypeButton, XoNAME("12")), by_id);
    EXPECT_EQ(first->findControlByName(kXoObjectTypeButton, XoNAME("12")), named);
    EXPECT_EQ(first->findObjectByName(kXoObjectTypeButton, XoNAME("DEEP")), in_sub);
    EXPECT_EQ(main->findObjectByName(kXoObjectTypeField, XoNAME("far")), elsewhere);
    EXPECT_EQ(main->findObjectByNameInFamily(kXoObjectTypeField, XoNAME("far")), nullptr);
    EXPECT_EQ(main->findObjectByName(kXoObjectTypeField, XoNAME("nothing")), nullptr);
    // The dispatcher's walk is the same search over every family.
    EXPECT_EQ(Xodispatcher->findObjectById(kXoObjectTypeField, 3002), elsewhere);
    EXPECT_EQ(Xodispatcher->findObjectByName(kXoObjectTypeButton, XoNAME("12")), by_id);
}

TEST_F(StackLookup, ClipsTakeFreshIdsAndAreFoundByIdNameAndNumber) {
    uint32_t before = main->getId();
    auto* ding = new TestObject("audioClip", kXoObjectTypeAudioClip, 0, nullptr);
    ding->setNameFromCString("ding");
    auto* dong = new TestObject("audioClip", kXoObjectTypeAudioClip, 0, nullptr);
    dong->setNameFromCString("dong");
    auto* film = new TestObject("videoClip", kXoObjectTypeVideoClip, 0, nullptr);
    film->setNameFromCString("film");
    main->appendAudioClip(ding);
    main->appendAudioClip(dong);
    main->appendVideoClip(film);
    EXPECT_EQ(ding->getId(), before + 1);
    EXPECT_EQ(dong->getId(), before + 2);
    EXPECT_EQ(film->getId(), before + 3);
    EXPECT_EQ(ding->getParent(), main);
    EXPECT_EQ(main->findClipById(kXoObjectTypeAudioClip, dong->getId()), dong);
    EXPECT_EQ(main->findClipById(kXoObjectTypeVideoClip, dong->getId()), nullptr);
    EXPECT_EQ(main->findClipByName(kXoObjectTypeAudioClip, XoNAME("2")), dong);
    EXPECT_EQ(main->findClipByName(kXoObjectTypeAudioClip, XoNAME("3")), nullptr);
    EXPECT_EQ(main->findClipByName(kXoObjectTypeAudioClip, XoNAME("Ding")), ding);
    EXPECT_EQ(main->findClipByName(kXoObjectTypeVideoClip, XoNAME("film")), film);
    EXPECT_EQ(first->findObjectByName(kXoObjectTypeVideoClip, XoNAME("film")), film);
    EXPECT_EQ(first->findObjectById(kXoObjectTypeAudioClip, ding->getId()), ding);
    main->removeAudioClip(ding);
    EXPECT_EQ(main->findClipByName(kXoObjectTypeAudioClip, XoNAME("1")), dong);
    delete ding;
}

// The chunk lookups of clips: ordinals over the stack's ring of the kind, ids (then any stack's
// object of the kind), names and numbers; a miss is error 89 with the result untouched.
TEST_F(StackLookup, ClipReferencesResolveByOrdinalIdAndName) {
    auto clip = [this](uint32_t type, const char* name) {
        auto* made =
            new TestObject(type == kXoObjectTypeAudioClip ? "audioClip" : "videoClip", type, 0, nullptr);
        made->setNameFromCString(name);
        if (type == kXoObjectTypeAudioClip)
            main->appendAudioClip(made);
        else
            main->appendVideoClip(made);
        return made;
    };
    TestObject* ding = clip(kXoObjectTypeAudioClip, "ding");
    TestObject* dong = clip(kXoObjectTypeAudioClip, "dong");
    TestObject* bell = clip(kXoObjectTypeAudioClip, "bell");
    TestObject* film = clip(kXoObjectTypeVideoClip, "film");
    XoExecContext context;
    XoObjectPtr in_main{main, 0};
    struct Case {
        uint32_t type, ordinal;
        XoObject* expected;
    };
    const Case cases[] = {
        {kXoObjectTypeAudioClip, kXoCardPositionFirst, ding},
        {kXoObjectTypeAudioClip, kXoCardPositionFirst + 2, bell},
        {kXoObjectTypeAudioClip, kXoCardPositionLast, bell},
        {kXoObjectTypeAudioClip, kXoCardPositionMiddle, dong},
        {kXoObjectTypeVideoClip, kXoCardPositionLast, film},
        {kXoObjectTypeAudioClip, kXoCardPositionFirst + 3, nullptr},
        {kXoObjectTypeVideoClip, kXoCardPositionFirst + 1, nullptr},
    };
    for (const Case& c : cases) {
        XoObjectPtr found{nullptr, 7};
        XoInterfaceEvalClipByOrdinal(context, in_main, c.type, c.ordinal, found);
        EXPECT_EQ(found.object, c.expected) << c.ordinal;
        EXPECT_EQ(found.part, c.expected != nullptr ? 0u : 7u);
    }
    EXPECT_EQ(ExecErrors(), "89,0,0\n89,0,0");
    Clear();

    XoObjectPtr found{nullptr, 0};
    XoInterfaceEvalClipById(context, in_main, kXoObjectTypeAudioClip, dong->getId(), found);
    EXPECT_EQ(found.object, dong);
    // From another stack an id still finds the clip through every stack's objects.
    XoInterfaceEvalClipById(context, XoObjectPtr{other, 0}, kXoObjectTypeVideoClip, film->getId(), found);
    EXPECT_EQ(found.object, film);
    XoInterfaceEvalClipByName(context, in_main, kXoObjectTypeAudioClip, XoNAME("BELL"), found);
    EXPECT_EQ(found.object, bell);
    XoInterfaceEvalClipByName(context, in_main, kXoObjectTypeAudioClip, XoNAME("2"), found);
    EXPECT_EQ(found.object, dong);
    EXPECT_EQ(ExecErrors(), "");
    found = XoObjectPtr{nullptr, 0};
    XoInterfaceEvalClipById(context, in_main, kXoObjectTypeAudioClip, film->getId(), found);
    XoInterfaceEvalClipByName(context, in_main, kXoObjectTypeVideoClip, XoNAME("ding"), found);
    XoInterfaceEvalClipByName(context, XoObjectPtr{other, 0}, kXoObjectTypeAudioClip, XoNAME("ding"), found);
    EXPECT_EQ(found.object, nullptr);
    EXPECT_EQ(ExecErrors(), "89,0,0\n89,0,0\n89,0,0");
}

TEST_F(StackLookup, APointMovesThroughTheScreenIntoAnotherStack) {
    main->setRect(XoRectangle{100, 50, 300, 200});
    other->setRect(XoRectangle{-20, 400, 300, 200});
    XoPoint point{10, 20};
    main->mapPointToStack(other, point);
    EXPECT_EQ(point.x, 130);
    EXPECT_EQ(point.y, -330);
}

} // namespace
