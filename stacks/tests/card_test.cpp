// The card class: its record with the layer entries, the layers resolved by id on demand, its
// turn on the message path with its background groups, deletion, new cards and the lookups of
// its controls.
#include "exec/library_interface_exec.h"
#include "fields/paragraph.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

class CardTest : public ObjectTreeFixture {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        stack = new XoStack();
        stack->setNameFromCString("Deck");
        Xodispatcher->appendStack(stack);
        ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
        card = stack->getCurrentCard();
    }
    void TearDown() override {
        delete stack;
        ObjectTreeFixture::TearDown();
    }
    // A control of the stack's ring, shown on the card when one is given.
    TestObject* control(const char* type, uint32_t code, const char* name, XoCard* on) {
        auto* made = new TestObject(type, code, stack->newId(), stack);
        made->setNameFromCString(name);
        stack->appendControl(made);
        if (on != nullptr) on->addControl(made);
        return made;
    }
    XoCard* newCard() {
        XoCard* made = new XoCard();
        made->setIdValue(stack->newId());
        stack->appendCard(made);
        return made;
    }
    static std::vector<uint32_t> LayerIds(const XoCard* of) {
        std::vector<uint32_t> ids;
        XoObjectReference* entry = of->getLayers();
        if (entry == nullptr) return ids;
        do {
            ids.push_back(entry->getId());
            entry = entry->nextEntry();
        } while (entry != of->getLayers());
        return ids;
    }

    XoStack* stack = nullptr;
    XoCard* card = nullptr;
};

TEST_F(CardTest, RecordEndsWithItsLayerEntriesAndLeavesTheNextKindToTheCaller) {
    card->setNameFromCString("Intro");
    XoObjectReference* entry = card->addControl(control("button", kXoObjectTypeButton, "b", nullptr));
    ASSERT_NE(entry, nullptr);
    card->addControl(control("field", kXoObjectTypeField, "f", nullptr));
    Bytes bytes = Written([&](XoObjectOutputStream& stream) { return card->save(stream, 0, false, 8100); });
    ASSERT_GT(bytes.size(), 11u);
    EXPECT_EQ(bytes.front(), 4);
    Bytes tail(bytes.end() - 10, bytes.end());
    EXPECT_EQ(tail, B({7, 0, 0, 0x03, 0xEB, 7, 0, 0, 0x03, 0xEC}));

    // Read back after its kind byte, followed by the record of another kind.
    Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({8}));
    XoCard read;
    ASSERT_EQ(read.load(*input, 8100), kXoIOStatusOk);
    EXPECT_EQ(Utf8(XoNameGetString(read.getName())), "Intro");
    EXPECT_EQ(read.getId(), card->getId());
    EXPECT_EQ(LayerIds(&read), (std::vector<uint32_t>{1003, 1004}));
    uint8_t next = 0;
    ASSERT_EQ(XoIOReadUInt8(next, *input), kXoIOStatusOk);
    EXPECT_EQ(next, 8);

    // A layer entry cut short fails the record.
    Input cut(Bytes(bytes.begin() + 1, bytes.end() - 2));
    XoCard broken;
    EXPECT_NE(broken.load(*cut, 8100), kXoIOStatusOk);
}

TEST_F(CardTest, OldFilesMakeTheCardOpaqueAndItsTopIsAlwaysZero) {
    for (uint32_t version : {2400u, 8100u}) {
        XoCard source;
        source.setIdValue(1002);
        source.setFlag(false, kXoObjectFlagOpaque);
        source.setRectAndGeometry(XoRectangle{0, 20, 100, 80});
        Bytes bytes =
            Written([&](XoObjectOutputStream& stream) { return source.save(stream, 0, false, version); });
        // A file's end byte follows the record.
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}), version >= 7000);
        XoCard read;
        ASSERT_EQ(read.load(*input, version), kXoIOStatusOk) << version;
        EXPECT_EQ(read.hasFlag(kXoObjectFlagOpaque), version < 2700) << version;
        EXPECT_EQ(read.getRect().y, 0) << version;
        EXPECT_FALSE(read.hasFlag(kXoObjectFlagShowBorder));
    }
}

TEST_F(CardTest, LayersResolveByIdAndDropControlsThatAreGone) {
    XoCard* other = newCard();
    TestObject* kept = control("button", kXoObjectTypeButton, "kept", card);
    TestObject* gone = control("button", kXoObjectTypeButton, "gone", card);
    // A copy names the same ids and resolves them itself.
    XoCard copy(*card);
    EXPECT_EQ(LayerIds(&copy), LayerIds(card));
    EXPECT_EQ(copy.getLayers()->getControl(), nullptr);

    stack->removeControl(gone);
    delete gone;
    card->open();
    EXPECT_EQ(LayerIds(card), (std::vector<uint32_t>{kept->getId()}));
    EXPECT_EQ(kept->getParent(), card);
    EXPECT_EQ(kept->opens, 1);
    card->close();
    EXPECT_EQ(kept->closes, 1);
    EXPECT_EQ(card->getLayers()->getControl(), nullptr);
    EXPECT_TRUE(card->hasObjectId(kept->getId()));
    EXPECT_FALSE(other->hasObjectId(kept->getId()));
    EXPECT_TRUE(other->countMe(0, false));
    EXPECT_FALSE(other->countMe(0, true));
    EXPECT_FALSE(other->countMe(kept->getId(), false));
}

TEST_F(CardTest, MessagesGoToTheBackgroundsFromTheTopLayerDownThenToTheStack) {
    TestObject* lower = control("group", kXoObjectTypeGroup, "lower", card);
    TestObject* upper = control("group", kXoObjectTypeGroup, "upper", card);
    TestObject* plain = control("group", kXoObjectTypeGroup, "plain", card);
    TestObject* button = control("button", kXoObjectTypeButton, "b", card);
    plain->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
    plain->script(Logger("on", "ping", "plain"));
    upper->script(Logger("on", "ping", "upper", true));
    lower->script(Logger("on", "ping", "lower"));
    stack->setScriptValue(MakeNativeString(Logger("on", "ping", "stack")).get());
    // The upper group passes; the lower one handles it; having passed, the card passes it on.
    EXPECT_EQ(button->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "upper;lower;stack;");

    // Handled on the card itself, it goes nowhere else.
    ClearLog();
    card->setScriptValue(MakeNativeString(Logger("on", "ping", "card")).get());
    EXPECT_EQ(button->send("ping"), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "card;");

    // Sent to the card and passed there, it goes the same way.
    ClearLog();
    card->setScriptValue(MakeNativeString(Logger("on", "ping", "card", true)).get());
    ASSERT_TRUE(card->parseScript(false, true));
    EXPECT_EQ(card->sendMessage(XoNAME("ping"), nullptr), kXoMessageStatusHandled);
    EXPECT_EQ(Log(), "card;upper;lower;stack;");
}

TEST_F(CardTest, OpenAndCloseMessagesOfBackgroundsAndGroups) {
    TestObject* lower = control("group", kXoObjectTypeGroup, "lower", card);
    TestObject* own = control("group", kXoObjectTypeGroup, "own", card);
    TestObject* upper = control("group", kXoObjectTypeGroup, "upper", card);
    own->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
    auto logger = [](const char* message, const char* word) {
        return std::string("on ") + message + " pId\n  global gLog\n  put \"" + word +
               "\" && pId & \";\" after gLog\nend " + message + "\n";
    };
    card->setScriptValue(
        MakeNativeString(logger("preOpenBackground", "pre") + logger("closeBackground", "close")).get());
    for (TestObject* group : {lower, own, upper})
        group->script(Logger("on", "preOpenControl", group == own ? "own-pre" : "bg-pre") +
                      Logger("on", "closeControl", group == own ? "own-close" : "bg-close"));
    XoCard* other = newCard();
    other->addControl(upper);

    // The backgrounds bottom first, leaving out those the other card shows too.
    EXPECT_TRUE(card->sendOpenBackgrounds(true, other));
    EXPECT_EQ(Log(), "pre 1003;bg-pre;");
    ClearLog();
    EXPECT_TRUE(card->sendCloseBackgrounds(nullptr));
    EXPECT_EQ(Log(), "bg-close;close 1003;bg-close;close 1005;");
    // The groups that are no backgrounds.
    ClearLog();
    EXPECT_TRUE(card->sendOpenControls(true));
    EXPECT_TRUE(card->sendCloseControls());
    EXPECT_EQ(Log(), "own-pre;own-close;");
    // A card whose one layer is a background has no group control message to send.
    EXPECT_TRUE(other->sendCloseControls());
}

TEST_F(CardTest, DeletingACardKeepsItsSharedGroupsAndDeletesItsOtherControls) {
    XoCard* later = newCard();
    TestObject* shared = control("group", kXoObjectTypeGroup, "bg", card);
    later->addControl(shared);
    shared->setFlag(true, kXoGroupFlagShared);
    bool button_destroyed = false;
    TestObject* button = control("button", kXoObjectTypeButton, "b", later);
    button->destroyed = &button_destroyed;
    card->open();
    ASSERT_EQ(shared->getParent(), card);

    // The card that shows the group open keeps it; the others go with the card.
    ASSERT_TRUE(later->del(true));
    later->scheduleDelete(false);
    XoDeletedObjectPool::drain();
    EXPECT_TRUE(button_destroyed);
    EXPECT_EQ(stack->countCards(), 1u);
    EXPECT_EQ(shared->getParent(), card);
    EXPECT_EQ(stack->findControlById(kXoObjectTypeGroup, shared->getId(), false), shared);
    EXPECT_EQ(stack->findControlById(kXoObjectTypeAnyControl, 1005, false), nullptr);
    card->close();
}

TEST_F(CardTest, ACardThatCannotGoIsLeftAsItWas) {
    control("button", kXoObjectTypeButton, "b", card);
    card->setFlag(true, kXoCardFlagCantDelete);
    EXPECT_FALSE(card->del(true));
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "347");
    EXPECT_EQ(stack->countCards(), 1u);
    EXPECT_EQ(LayerIds(card).size(), 1u);
    card->setFlag(false, kXoCardFlagCantDelete);
    card->raiseScriptDepth();
    EXPECT_FALSE(card->isDeletable(false));
    card->lowerScriptDepth();
}

TEST_F(CardTest, ANewCardFollowsTheCurrentCardAndShowsItsBackgrounds) {
    TestObject* background = control("group", kXoObjectTypeGroup, "bg", card);
    control("group", kXoObjectTypeGroup, "own", card)->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
    control("button", kXoObjectTypeButton, "b", card);
    XoCard* last = newCard();
    XoCard template_card;
    XoCard* made = template_card.clone(true, false, stack);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(stack->getCurrentCard(), made);
    EXPECT_EQ(card->nextCard(), made);
    EXPECT_EQ(made->nextCard(), last);
    EXPECT_EQ(made->getId(), stack->getId());
    EXPECT_EQ(LayerIds(made), (std::vector<uint32_t>{background->getId()}));
}

TEST_F(CardTest, ControlsByNumberOrdinalIdAndName) {
    XoCard* other = newCard();
    TestObject* one = control("button", kXoObjectTypeButton, "one", card);
    TestObject* field = control("field", kXoObjectTypeField, "text", card);
    TestObject* later = control("button", kXoObjectTypeButton, "two", card);
    TestObject* elsewhere = control("button", kXoObjectTypeButton, "far", other);
    auto text = [](const char* value) { return MakeNativeString(value); };
    struct Case {
        uint32_t position;
        const char* expression;
        uint32_t type;
        XoObject* found;
    };
    const Case cases[] = {
        {kXoCardPositionExpression, "1", kXoObjectTypeButton, one},
        {kXoCardPositionExpression, "2", kXoObjectTypeButton, later},
        {kXoCardPositionExpression, "1.4", kXoObjectTypeButton, one},
        {kXoCardPositionExpression, "0", kXoObjectTypeButton, nullptr},
        {kXoCardPositionExpression, "-1", kXoObjectTypeButton, nullptr},
        {kXoCardPositionExpression, "3", kXoObjectTypeButton, nullptr},
        {kXoCardPositionExpression, "two", kXoObjectTypeButton, later},
        {kXoCardPositionExpression, "TEXT", kXoObjectTypeField, field},
        {kXoCardPositionExpression, "text", kXoObjectTypeButton, nullptr},
        {kXoCardPositionExpression, "2", kXoObjectTypeAnyControl, field},
        {kXoCardPositionLast, nullptr, kXoObjectTypeButton, later},
        {kXoCardPositionMiddle, nullptr, kXoObjectTypeAnyControl, field},
        {kXoCardPositionFirst + 1, nullptr, kXoObjectTypeButton, later},
        {kXoCardPositionLast, nullptr, kXoObjectTypeImage, nullptr},
        {kXoCardPositionAny, nullptr, kXoObjectTypeField, field},
        {kXoCardPositionId, "1005", kXoObjectTypeField, field},
        {kXoCardPositionId, "1005", kXoObjectTypeAnyControl, field},
        {kXoCardPositionId, "1005x", kXoObjectTypeField, nullptr},
        // A control on another card of the stack is not found from this card.
        {kXoCardPositionId, "1007", kXoObjectTypeButton, nullptr},
        {kXoCardPositionExpression, "1", kXoObjectTypeCard, nullptr},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> expression = c.expression != nullptr ? text(c.expression) : XoAutoRef<XoString>();
        EXPECT_EQ(card->findChild(c.position, expression.get(), c.type, kXoCardPartAll), c.found)
            << c.position << " " << (c.expression != nullptr ? c.expression : "");
    }
    EXPECT_EQ(elsewhere->getId(), 1007u);
    // A control found by id is kept in the stack's id cache, which answers the next lookup.
    EXPECT_EQ(stack->findCachedObject(field->getId()), field);
    stack->cacheObject(elsewhere);
    EXPECT_EQ(card->findById(elsewhere->getId(), kXoObjectTypeButton, kXoCardPartAll), nullptr);
    uint32_t count = 0;
    EXPECT_TRUE(card->count(kXoObjectTypeButton, kXoCardPartAll, later, count, false));
    EXPECT_EQ(count, 2u);
    EXPECT_FALSE(card->count(kXoObjectTypeAnyControl, kXoCardPartAll, nullptr, count, false));
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(card->getControlAtLayer(3), later);
    EXPECT_EQ(card->getControlAtLayer(0), nullptr);
    // The walk of a closed card leaves it holding no control.
    EXPECT_EQ(card->getLayers()->getControl(), nullptr);
}

TEST_F(CardTest, BackgroundAndCardPartsAndHcAddressing) {
    TestObject* button = control("button", kXoObjectTypeButton, "b", card);
    TestObject* background = control("group", kXoObjectTypeGroup, "bg", card);
    TestObject* field = control("field", kXoObjectTypeField, "f", card);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeGroup, kXoCardPartBackground), background);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeButton, kXoCardPartBackground), nullptr);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeButton, kXoCardPartCard), button);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeField, kXoCardPartAll), field);
    // Under hcAddressing a field names a background field, any other type a card control.
    stack->setFlag(true, kXoStackFlagHcAddressing);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeField, kXoCardPartAll), nullptr);
    EXPECT_EQ(card->findByNumber(1, kXoObjectTypeButton, kXoCardPartAll), button);
    EXPECT_EQ(card->findByNumber(2, kXoObjectTypeAnyControl, kXoCardPartAll), background);
}

// Under hcAddressing a control other than a group names itself a "bkgnd" control inside a group
// and a "card" control elsewhere, in every form that has a type word; groups and the stack keep
// their own words.
TEST_F(CardTest, HcAddressingPrefixesTheTypeWordOfControls) {
    TestObject* button = control("button", kXoObjectTypeButton, "b", card);
    TestObject* group = control("group", kXoObjectTypeGroup, "bg", card);
    auto* field = new TestObject("field", kXoObjectTypeField, stack->newId(), group);
    auto name = [](XoObject* object, uint32_t form) {
        XoAutoRef<XoString> text;
        return object->getNameProperty(form, 0, text.out()) ? Utf8(text.get()) : std::string("<fails>");
    };
    std::string b_id = std::to_string(button->getId());
    std::string f_id = std::to_string(field->getId());
    EXPECT_EQ(name(button, kXoObjectNameName), "button \"b\"");
    stack->setFlag(true, kXoStackFlagHcAddressing);
    EXPECT_EQ(name(button, kXoObjectNameName), "card button \"b\"");
    EXPECT_EQ(name(button, kXoObjectNameAbbrevId), "card button id " + b_id);
    EXPECT_EQ(name(button, kXoObjectNameShortName), "b");
    EXPECT_EQ(name(button, kXoObjectNameLongName),
              "card button \"b\" of card id " + std::to_string(card->getId()) + " of stack \"Deck\"");
    EXPECT_EQ(name(group, kXoObjectNameName), "group \"bg\"");
    EXPECT_EQ(name(field, kXoObjectNameShortName), "bkgnd field id " + f_id);
    EXPECT_EQ(name(field, kXoObjectNameLongId), "bkgnd field id " + f_id + " of group id " +
                                                    std::to_string(group->getId()) + " of card id " +
                                                    std::to_string(card->getId()) + " of stack \"Deck\"");
    delete field;
}

// A disabled control is sent an engine message only in a tool other than browse (here help);
// in browse only the script command's send or a forced send reach it.
TEST_F(CardTest, ADisabledControlTakesEngineMessagesOutsideTheBrowseTool) {
    TestObject* button = control("button", kXoObjectTypeButton, "b", card);
    button->script(Logger("on", "mouseUp", "up"));
    button->setFlag(true, kXoObjectFlagDisabled);
    EXPECT_EQ(button->send("mouseUp"), kXoMessageStatusNotHandled);
    EXPECT_EQ(Log(), "");
    Xocurrenttool = kXoToolHelp;
    EXPECT_EQ(button->send("mouseUp"), kXoMessageStatusHandled);
    Xocurrenttool = kXoToolBrowse;
    EXPECT_EQ(Log(), "up;");
}

TEST_F(CardTest, CardsOfTheStackByPositionIdNameAndFilters) {
    XoCard* later = newCard();
    XoCard* third = newCard();
    XoCard* fourth = newCard();
    later->setNameFromCString("Two");
    stack->setCurrentCard(third);
    auto find = [&](uint32_t form, const char* text) {
        XoAutoRef<XoString> value = text != nullptr ? MakeNativeString(text) : XoAutoRef<XoString>();
        return stack->findCard(form, value.get());
    };
    EXPECT_EQ(find(kXoCardPositionMiddle, nullptr), third);
    EXPECT_EQ(find(kXoCardPositionNext, nullptr), fourth);
    EXPECT_EQ(find(kXoCardPositionPrevious, nullptr), later);
    EXPECT_EQ(find(kXoCardPositionExpression, "WINDOW"), third);
    EXPECT_EQ(find(kXoCardPositionExpression, "two"), later);
    EXPECT_EQ(find(kXoCardPositionExpression, "0"), nullptr);
    EXPECT_EQ(find(kXoCardPositionExpression, "5"), nullptr);
    EXPECT_EQ(find(kXoCardPositionId, "1003"), later);

    // Only marked cards: none is marked, so nothing is found; then the one marked card is its
    // own next card.
    stack->setMark();
    EXPECT_EQ(find(kXoCardPositionNext, nullptr), nullptr);
    EXPECT_EQ(find(kXoCardPositionLast, nullptr), nullptr);
    EXPECT_EQ(find(kXoCardPositionExpression, "1"), nullptr);
    third->setMarked(true);
    EXPECT_EQ(find(kXoCardPositionNext, nullptr), third);
    EXPECT_EQ(stack->countPassingCards(nullptr), 1u);
    stack->clearMark();

    stack->moveCardTo(card, 9);
    EXPECT_EQ(stack->getCards(), later);
    EXPECT_EQ(find(kXoCardPositionLast, nullptr), card);
    stack->moveCardTo(card, 1);
    EXPECT_EQ(stack->getCards(), card);
}

} // namespace

namespace {

using namespace stacks_test;

TEST_F(CardTest, CompactingDropsEntriesOfControlsThatAreGoneAndDuplicates) {
    XoCard* other = newCard();
    TestObject* shared = control("group", kXoObjectTypeGroup, "bg", card);
    shared->setFlag(true, kXoGroupFlagShared);
    other->addControl(shared);
    TestObject* gone = control("button", kXoObjectTypeButton, "gone", other);
    TestObject* twice = control("button", kXoObjectTypeButton, "twice", card);
    card->addControl(twice);
    TestObject* spare = control("group", kXoObjectTypeGroup, "spare", nullptr);
    // Deleted while the other card shows it: that card keeps an entry naming nothing.
    stack->removeControl(gone);
    delete gone;
    stack->cacheObject(twice);
    EXPECT_EQ(stack->findCachedObject(twice->getId()), twice);

    EXPECT_EQ(stack->compact(), 2u);
    EXPECT_EQ(LayerIds(card), (std::vector<uint32_t>{shared->getId(), twice->getId()}));
    EXPECT_EQ(LayerIds(other), (std::vector<uint32_t>{shared->getId()}));
    EXPECT_EQ(card->getLayers()->getControl(), nullptr) << "a closed card keeps no handles";
    EXPECT_EQ(stack->findCachedObject(twice->getId()), nullptr);
    // A group on no card stays in the stack, to be placed again.
    EXPECT_EQ(stack->findCardOrControlById(spare->getId()), spare);
    EXPECT_EQ(stack->compact(), 0u);
}

TEST_F(CardTest, LayersNumbersAndNewIdsOfControls) {
    XoCard* other = newCard();
    TestObject* shared = control("group", kXoObjectTypeGroup, "bg", card);
    shared->setFlag(true, kXoGroupFlagShared);
    other->addControl(shared);
    TestObject* one = control("button", kXoObjectTypeButton, "one", card);
    TestObject* field = control("field", kXoObjectTypeField, "field", card);
    TestObject* two = control("button", kXoObjectTypeButton, "two", card);
    EXPECT_EQ(XoCardGetLayerOf(card, two), 4u);
    EXPECT_EQ(XoCardGetNumberOf(card, two), 2u);
    EXPECT_EQ(XoCardGetNumberOf(card, field), 1u);
    EXPECT_EQ(XoCardGetLayerOf(other, one), 0u);
    EXPECT_EQ(XoCardGetNumberOf(other, one), 0u);
    // A new id of the group shown on both cards: both layer lists follow it.
    XoExecContext context;
    shared->SetId(context, 5000);
    EXPECT_FALSE(context.hasError());
    EXPECT_EQ(LayerIds(card).front(), 5000u);
    EXPECT_EQ(LayerIds(other).front(), 5000u);
    one->SetId(context, 5001);
    EXPECT_EQ(LayerIds(card), (std::vector<uint32_t>{5000, 5001, field->getId(), two->getId()}));
    EXPECT_EQ(XoCardGetLayerOf(card, one), 2u);
}

TEST_F(CardTest, CopiesOfCardsFollowTheCurrentCardAndShowWhatTheirSourceShows) {
    XoCard* other = newCard();
    TestObject* shared = control("group", kXoObjectTypeGroup, "bg", card);
    shared->setFlag(true, kXoGroupFlagShared);
    stack->setCurrentCard(card);
    // A copy does not take the current card's backgrounds, as a new card does.
    XoExecContext context;
    XoCard* copy = XoInterfaceCloneCard(context, other, stack);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(card->nextCard(), copy);
    EXPECT_EQ(stack->getCurrentCard(), copy);
    EXPECT_FALSE(copy->hasLayers());
    EXPECT_NE(copy->getId(), other->getId());
    // A copy of a card of the default stack names the same shared groups.
    Xodefaultstack.assign(stack);
    XoExecContext shared_copy;
    XoCard* with_background = XoInterfaceCloneCard(shared_copy, card, stack);
    ASSERT_NE(with_background, nullptr);
    EXPECT_TRUE(with_background->hasObjectId(shared->getId()));
    // A card showing a control whose class cannot copy itself is refused; a stack that cannot
    // be modified takes no copy.
    control("button", kXoObjectTypeButton, "b", other);
    XoExecContext refused;
    EXPECT_EQ(XoInterfaceCloneCard(refused, other, stack), nullptr);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "999");
    ASSERT_TRUE(Xoexecerrors.clear());
    stack->setFlag(true, kXoStackFlagCantModify);
    XoExecContext locked;
    EXPECT_EQ(XoInterfaceCloneCard(locked, other, stack), nullptr);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "105");
    EXPECT_EQ(stack->countCards(), 4u);
}

// The card's rows read as text.
std::string CardProperty(XoCard* of, uint32_t id) {
    XoExecContext context;
    context.object = of;
    XoExecValue value = XoExecValueMakeNull();
    if (!of->getProperty(context, 0, id, nullptr, false, value)) return "error " + ErrorCodes(Xoexecerrors);
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
    XoAutoRef<XoString> text(value.payload.string);
    return Utf8(text.get());
}

TEST_F(CardTest, NumbersCountTheCardsThatPassTheFiltersAndListsNameTheLayers) {
    XoCard* middle = newCard();
    XoCard* third = newCard();
    card->setMarked(true);
    third->setMarked(true);
    EXPECT_EQ(CardProperty(middle, kXoPropertyIdNum), "2");
    stack->setMark();
    // Only marked cards count: an unmarked card has the number of the marked card before it.
    EXPECT_EQ(CardProperty(middle, kXoPropertyIdNum), "1");
    EXPECT_EQ(CardProperty(third, kXoPropertyIdLayer), "2");
    stack->clearMark();

    TestObject* background = control("group", kXoObjectTypeGroup, "bg", card);
    background->setFlag(true, kXoGroupFlagShared);
    TestObject* local = control("group", kXoObjectTypeGroup, "local", card);
    local->setFlag(true, kXoGroupFlagNoBackgroundBehavior);
    TestObject* button = control("button", kXoObjectTypeButton, "ok", card);
    struct Case {
        uint32_t property;
        std::string expected;
    } cases[] = {
        {kXoPropertyIdGroupnames, "bg\nlocal"},
        {kXoPropertyIdBackgroundnames, "bg"},
        {kXoPropertyIdSharedgroupids, std::to_string(background->getId())},
        {kXoPropertyIdChildcontrolnames, "bg\nlocal\nok"},
        {kXoPropertyIdControlids, std::to_string(background->getId()) + "\n" +
                                      std::to_string(local->getId()) + "\n" +
                                      std::to_string(button->getId())},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CardProperty(card, c.property), c.expected) << c.property;
    EXPECT_EQ(card->getLayers()->getControl(), nullptr) << "a closed card keeps no handles";

    // The formatted rectangle: the union of the visible controls, else the card's centre.
    card->setRect({0, 0, 400, 300});
    EXPECT_EQ(CardProperty(card, kXoPropertyIdFormattedrect), "0,0,0,0") << "the controls have no size";
    background->setFlag(false, kXoObjectFlagVisible);
    local->setFlag(false, kXoObjectFlagVisible);
    button->setFlag(false, kXoObjectFlagVisible);
    EXPECT_EQ(CardProperty(card, kXoPropertyIdFormattedrect), "200,150,200,150");
    local->setFlag(true, kXoObjectFlagVisible);
    button->setFlag(true, kXoObjectFlagVisible);
    local->setRect({10, 20, 30, 40});
    button->setRect({100, 5, 10, 10});
    EXPECT_EQ(CardProperty(card, kXoPropertyIdFormattedrect), "10,5,110,60");
}

TEST(CardDataTest, RecordsOfButtonsAndFields) {
    // A hilite byte of 2 reads as hilited and is written back as 1.
    Input button(B({0, 0, 0x03, 0xE9, 2}));
    XoCardData hilite;
    ASSERT_EQ(hilite.load(*button, kXoObjectTypeButton, 8100), kXoIOStatusOk);
    EXPECT_EQ(hilite.getId(), 1001u);
    EXPECT_TRUE(hilite.getHilite());
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return hilite.save(stream, 9, 0, 8100); }),
              B({9, 0, 0, 0x03, 0xE9, 1}));

    // An old field record keeps its text with the id word's top bit; a copy has its own text.
    Input plain(B({0x80, 0, 0x03, 0xEA, 4, 'a', '\n', 'b', 0, 8}));
    XoCardData text;
    ASSERT_EQ(text.load(*plain, kXoObjectTypeField, 2700), kXoIOStatusOk);
    EXPECT_EQ(text.getId(), 1002u);
    EXPECT_TRUE(text.hasPlainText());
    EXPECT_EQ(UTF8(text.getPlainText()), "a\nb");
    XoCardData copy(text);
    EXPECT_EQ(copy.getIdWord(), 0x800003EAu);
    EXPECT_EQ(UTF8(copy.getPlainText()), "a\nb");
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return copy.save(stream, 11, 0, 2700); }),
              B({11, 0x80, 0, 0x03, 0xEA, 4, 'a', '\n', 'b', 0}));

    // A pickled card writes only its own record, naming no card.
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return hilite.save(stream, 9, 1001, 8100); }),
              B({9, 0, 0, 0, 0, 1}));
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return hilite.save(stream, 9, 1002, 8100); }),
              Bytes());

    // A field record without paragraphs leaves the next kind to its reader and shows one empty
    // paragraph.
    Input empty(B({0, 0, 0x03, 0xEB, 8}));
    XoCardData none;
    ASSERT_EQ(none.load(*empty, kXoObjectTypeField, 8100), kXoIOStatusOk);
    uint8_t next = 0;
    ASSERT_EQ(XoIOReadUInt8(next, *empty), kXoIOStatusOk);
    EXPECT_EQ(next, 8);
    ASSERT_NE(none.getParagraphs(), nullptr);
    EXPECT_TRUE(none.getParagraphs()->isAlone());
    EXPECT_EQ(UTF8(none.getParagraphs()->getTextRef()), "");

    // Paragraph records are read up to the next kind and written back byte for byte.
    XoParagraph first, second;
    ASSERT_TRUE(first.setText(XoSTR("one")));
    ASSERT_TRUE(second.setText(XoSTR("two")));
    Bytes records = Written([&](XoObjectOutputStream& stream) { return first.save(stream, 8100); }) +
                    Written([&](XoObjectOutputStream& stream) { return second.save(stream, 8100); });
    Bytes record = B({0, 0, 0x03, 0xEC}) + records;
    Input two(record + B({8}));
    XoCardData text_record;
    ASSERT_EQ(text_record.load(*two, kXoObjectTypeField, 8100), kXoIOStatusOk);
    ASSERT_EQ(XoIOReadUInt8(next, *two), kXoIOStatusOk);
    EXPECT_EQ(next, 8);
    XoParagraph* paragraphs = text_record.peekParagraphs();
    ASSERT_NE(paragraphs, nullptr);
    EXPECT_EQ(UTF8(paragraphs->getTextRef()), "one");
    EXPECT_EQ(UTF8(paragraphs->next()->getTextRef()), "two");
    EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return text_record.save(stream, 11, 0, 8100); }),
              B({11}) + record);

    // A plain text becomes paragraphs at its line ends on first use, and is then written as
    // paragraph records.
    XoParagraph* split = text.getParagraphs();
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(UTF8(split->getTextRef()), "a");
    EXPECT_EQ(UTF8(split->next()->getTextRef()), "b");
    EXPECT_FALSE(text.hasPlainText());
    EXPECT_EQ(text.getIdWord(), 1002u);

    // A paragraph record cut short fails the whole record.
    Input paragraphs_cut(B({0, 0, 0x03, 0xEB, 12, 0, 0}));
    XoCardData refused;
    EXPECT_NE(refused.load(*paragraphs_cut, kXoObjectTypeField, 8100), kXoIOStatusOk);
    EXPECT_EQ(refused.peekParagraphs(), nullptr);
    Input cut(B({0, 0, 0x03}));
    EXPECT_NE(refused.load(*cut, kXoObjectTypeButton, 8100), kXoIOStatusOk);
}

} // namespace
