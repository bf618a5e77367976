// Pickled objects: the record layout (three copies when the object fits 7000, one "ZARB8100"
// copy otherwise), every kind the engine has read back as it was written, several objects in one
// pickle, damaged copies and records, and pasting: controls onto the current card with new ids,
// their names, their "new" messages and the selection, cards into a stack with their controls
// and per-card data keyed by their new ids.
#include "controls/button.h"
#include "controls/colour_palette.h"
#include "controls/graphic.h"
#include "controls/magnify.h"
#include "controls/scrollbar.h"
#include "fields/field.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/value_utilities.h"
#include "images/image.h"
#include "objects/custom_property_set.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/message_path.h"
#include "objects/selected_list.h"
#include "objects/tests/object_test_support.h"
#include "platform/windows/io_handle.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/object_paste.h"
#include "stacks/object_pickle.h"
#include "stacks/stack.h"
#include "stacks/tests/pickle_test_support.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

namespace {

using namespace stacks_test;

Bytes BytesOf(XoDataRef data) {
    std::span<const uint8_t> span = XoDataGetSpan(data);
    return Bytes(span.begin(), span.end());
}

XoDataRef DataOf(const Bytes& bytes) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
    return data;
}

uint32_t LengthAt(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 |
           bytes[at + 3];
}

// One copy as XoPickleWriteObject writes it.
Bytes Copy(XoObject* object, uint32_t part, uint32_t version) {
    return Written(
        [&](XoObjectOutputStream& stream) { return XoPickleWriteObject(stream, version, object, part); });
}

std::string NameOf(XoObject* object) {
    return Utf8(XoNameGetString(object->getName()));
}

XoObject* Next(XoObject* object) {
    return static_cast<XoObject*>(object->next());
}

uint32_t RingSize(XoObject* ring) {
    uint32_t size = 0;
    for (XoObject* object = ring; object != nullptr && (size == 0 || object != ring); object = Next(object))
        size++;
    return size;
}

class PickleTest : public ObjectTreeFixture, public PickleDeck {
  protected:
    void SetUp() override {
        ObjectTreeFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(makeDeck());
    }
    void TearDown() override {
        if (Xoselected != nullptr) Xoselected->clear(false);
        Xocurrenttool = kXoToolBrowse;
        Xodefaultstack.clear();
        deleteDeck();
        ObjectTreeFixture::TearDown();
    }
    static void script(XoObject* object, const std::string& text) {
        object->setScriptValue(MakeNativeString(text).get());
    }
    std::vector<XoObject*> controls() const {
        return {button, field, graphic, scrollbar, image, magnifier, palette, group};
    }
    static std::string fieldText(XoField* of, uint32_t card_id) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(of->getText(card_id, text.out()));
        return Utf8(text.get());
    }
    // Opens the stack as an editable top-level window would, and makes it the default stack.
    void open() {
        ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
        Xodefaultstack.assign(stack);
    }
};

TEST_F(PickleTest, AnObjectThatFits7000IsWrittenThreeTimesAndOneThatDoesNotOnce) {
    XoObject* list[] = {graphic};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    uint32_t part = one->getId();
    Bytes copies = Copy(graphic, part, 2700) + Copy(graphic, part, 5500) + Copy(graphic, part, 7000);
    Bytes expected = Text("ZARB2700") + B({0, 0, 0, 0}) + copies;
    for (int i = 0; i < 4; i++)
        expected[8 + size_t(i)] = uint8_t(copies.size() >> (24 - 8 * i));
    EXPECT_EQ(BytesOf(data), expected);
    // Each copy starts with the character-set byte and ends with the end byte.
    Bytes at_8100 = Copy(graphic, part, 8100);
    EXPECT_EQ(at_8100.front(), 0);
    EXPECT_EQ(at_8100.back(), 0);
    XoValueRelease(data);

    // Without legacy copies there is one 8100 copy.
    ASSERT_TRUE(XoPickleObjectToData(graphic, part, data));
    EXPECT_EQ(BytesOf(data),
              Text("ZARB8100") + B({0, 0, uint8_t(at_8100.size() >> 8), uint8_t(at_8100.size())}) + at_8100);
    XoValueRelease(data);

    // An object that needs 8000 gives a single 8100 copy even with legacy copies allowed.
    first->version = 8000;
    XoObject* newer[] = {first};
    ASSERT_TRUE(XoPickleObjectsToData(newer, data));
    Bytes bytes = BytesOf(data);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 8), Text("ZARB8100"));
    EXPECT_EQ(LengthAt(bytes, 8), bytes.size() - 12);
    XoValueRelease(data);
}

TEST_F(PickleTest, EveryKindReadsBackAsItWasWritten) {
    for (XoObject* control : controls()) {
        SCOPED_TRACE(NameOf(control));
        XoObject* list[] = {control};
        XoDataRef data = nullptr;
        ASSERT_TRUE(XoPickleObjectsToData(list, data));
        XoObject* read = XoUnpickleObjects(data, stack);
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->isAlone());
        EXPECT_EQ(read->getTypeCode(), control->getTypeCode());
        EXPECT_EQ(read->getId(), 0u);
        EXPECT_EQ(read->getParent(), stack);
        // Written again for the same card, the object gives the same bytes: every property,
        // script, custom property, child and the text of the card came back.
        XoPickleStream again(true);
        ASSERT_TRUE(again.pickle(read, one->getId()));
        XoDataRef rewritten = nullptr;
        ASSERT_TRUE(again.toData(rewritten));
        EXPECT_EQ(BytesOf(rewritten), BytesOf(data));
        XoValueRelease(rewritten);
        XoValueRelease(data);
        XoPickleDeleteObjects(read);
    }
}

TEST_F(PickleTest, PerCardDataTravelsUnderTheDestinationCard) {
    XoObject* list[] = {field, button};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    // The destination's current card is card two: the texts and hilites of card one land there.
    ASSERT_EQ(stack->setCard(two, false, false), 1u);
    XoObject* read = XoUnpickleObjects(data, stack);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(RingSize(read), 2u);
    XoField* copy = XoField::From(read);
    XoButton* hilited = XoButton::From(Next(read));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(hilited, nullptr);
    EXPECT_EQ(fieldText(copy, two->getId()), "first line\nsecond line");
    EXPECT_TRUE(hilited->getHilite(two->getId()));
    EXPECT_FALSE(hilited->getHilite(one->getId()));
    XoPickleDeleteObjects(read);
    XoValueRelease(data);

    // A shared text and a shared hilite stay shared, under 0.
    field->setFlag(true, kXoFieldFlagSharedText);
    ASSERT_TRUE(field->setText(0, MakeNativeString("for all").get(), false));
    button->setFlag(true, kXoButtonFlagSharedHilite);
    button->setHilite(0, 1);
    XoObject* shared[] = {field, button};
    ASSERT_TRUE(XoPickleObjectsToData(shared, data));
    read = XoUnpickleObjects(data, stack);
    ASSERT_NE(read, nullptr);
    XoField* shared_copy = XoField::From(read);
    XoButton* shared_button = XoButton::From(Next(read));
    ASSERT_NE(shared_copy->getCardDataList(), nullptr);
    EXPECT_EQ(shared_copy->getCardDataList()->getId(), 0u);
    EXPECT_EQ(fieldText(shared_copy, 0), "for all");
    ASSERT_NE(shared_button->getCardDataList(), nullptr);
    EXPECT_EQ(shared_button->getCardDataList()->getId(), 0u);
    EXPECT_TRUE(shared_button->getHilite(two->getId()));
    XoPickleDeleteObjects(read);
    XoValueRelease(data);
}

TEST_F(PickleTest, DamagedCopiesAndRecords) {
    XoObject* list[] = {graphic, button};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    Bytes bytes = BytesOf(data);
    XoValueRelease(data);
    uint32_t part = one->getId();
    size_t first_length = Copy(graphic, part, 2700).size();
    size_t second_length = Copy(graphic, part, 5500).size();
    size_t record = 12 + LengthAt(bytes, 8);

    struct Case {
        const char* what;
        size_t at; // the byte changed (or the size the data is cut to)
        bool cut;
        bool readable; // whether objects come back
    };
    const Case cases[] = {
        {"the 5500 copy's end byte: the 2700 object stays", 12 + first_length + second_length - 1, false,
         true},
        {"the 7000 copy's end byte: the 5500 object stays", record - 1, false, true},
        {"the 2700 copy's kind byte: nothing", 12 + first_length - 1, false, false},
        {"the second record's signature: neither object", record + 4, false, false},
        {"the second record cut short: neither object", bytes.size() - 1, true, false},
        {"fewer than 12 bytes where a record starts", record + 11, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes damaged = bytes;
        if (c.cut)
            damaged.resize(c.at);
        else
            damaged[c.at] = uint8_t(damaged[c.at] ^ 0x5A);
        XoDataRef bad = DataOf(damaged);
        XoObject* read = XoUnpickleObjects(bad, stack);
        EXPECT_EQ(read != nullptr, c.readable);
        if (read != nullptr) {
            EXPECT_EQ(read->getTypeCode(), uint32_t(kXoObjectTypeGraphic));
            EXPECT_EQ(Next(read)->getTypeCode(), uint32_t(kXoObjectTypeButton));
        }
        XoPickleDeleteObjects(read);
        XoValueRelease(bad);
    }
    // A signature outside 2700 to 8100, and a kind the engine has no class of.
    Bytes old = bytes;
    old[4] = '2';
    old[5] = '4';
    XoDataRef refused = DataOf(old);
    EXPECT_EQ(XoUnpickleObjects(refused, stack), nullptr);
    XoValueRelease(refused);
    Bytes player = Text("ZARB8100") + B({0, 0, 0, 5, 0, 0, 0, 0, 23});
    player[11] = 5;
    refused = DataOf(player);
    EXPECT_EQ(XoUnpickleObjects(refused, stack), nullptr);
    XoValueRelease(refused);
}

TEST_F(PickleTest, PastedControlsJoinTheCurrentCardWithNewIdsAndMessages) {
    script(one, Logger("on", "newButton", "newButton") + Logger("on", "newGroup", "newGroup") +
                    Logger("on", "newBackground", "newBackground") + Logger("on", "newField", "newField"));
    open();
    Xocurrenttool = kXoToolPointer;
    XoObject* list[] = {button, group, field};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    uint32_t next_id = stack->newId() + 1;
    ClearLog();
    XoObject* last = nullptr;
    ASSERT_TRUE(XoPasteObjectData(data, nullptr, last));
    EXPECT_EQ(Log(), "newButton;newGroup;newBackground;newField;");
    XoField* pasted_field = XoField::From(last);
    ASSERT_NE(pasted_field, nullptr);
    EXPECT_NE(pasted_field, field);
    EXPECT_EQ(NameOf(pasted_field), "Notes");
    EXPECT_EQ(pasted_field->getParent(), one);
    EXPECT_EQ(fieldText(pasted_field, one->getId()), "first line\nsecond line");
    // New ids from the stack, children of the group included; the places kept.
    XoObject* pasted_button = one->findByName(MakeNativeString("Go").get(), kXoObjectTypeButton, 0);
    ASSERT_NE(pasted_button, nullptr);
    std::vector<XoObject*> buttons;
    for (uint32_t n = 1; XoObject* found = one->findByNumber(int32_t(n), kXoObjectTypeButton, 0); n++)
        buttons.push_back(found);
    ASSERT_EQ(buttons.size(), 4u); // the two buttons and the two inner ones
    XoGroup* pasted_group = nullptr;
    XoObject* found = stack->getControls();
    do {
        if (found != group && found->getTypeCode() == kXoObjectTypeGroup) pasted_group = XoGroup::From(found);
        found = Next(found);
    } while (found != stack->getControls());
    ASSERT_NE(pasted_group, nullptr);
    EXPECT_GE(pasted_group->getId(), next_id);
    EXPECT_GE(pasted_group->getFirstChild()->getId(), next_id);
    EXPECT_EQ(pasted_group->getRect().x, group->getRect().x);
    // All three are selected, and they are the selection.
    EXPECT_EQ(Xoselected->count(), 3u);
    EXPECT_TRUE(Xoselected->isSelected(pasted_field));
    EXPECT_TRUE(Xoselected->isSelected(pasted_group));
    EXPECT_FALSE(Xoselected->isSelected(field));
    XoValueRelease(data);

    // A control whose centre lies off the card is centred on it.
    graphic->setRect({-300, -300, 40, 30});
    XoObject* off[] = {graphic};
    ASSERT_TRUE(XoPickleObjectsToData(off, data));
    ASSERT_TRUE(XoPasteObjectData(data, nullptr, last));
    ASSERT_NE(last, nullptr);
    XoRectangle card_rect = one->getRect();
    EXPECT_EQ(last->getRect().x, int16_t((card_rect.width - 40) / 2));
    EXPECT_EQ(last->getRect().y, int16_t((card_rect.height - 30) / 2));
    XoValueRelease(data);
}

TEST_F(PickleTest, AClosedStackTakesNoControls) {
    Xodefaultstack.assign(stack);
    XoObject* list[] = {button};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    uint32_t before = RingSize(stack->getControls());
    XoObject* last = nullptr;
    ASSERT_TRUE(XoPasteObjectData(data, nullptr, last));
    EXPECT_EQ(last, nullptr);
    uint32_t after = RingSize(stack->getControls());
    EXPECT_EQ(after, before);
    XoValueRelease(data);
    // Data that do not read paste nothing and say so.
    XoDataRef junk = DataOf(Text("ZARB8100") + B({0, 0, 0, 1, 9}));
    EXPECT_FALSE(XoPasteObjectData(junk, nullptr, last));
    XoValueRelease(junk);
}

TEST_F(PickleTest, PastedCardsComeAfterTheCurrentCardWithTheirOwnControls) {
    // Card one shows a background that card two shows as well.
    auto* band = place(new XoGroup(), "Band", {0, 250, 300, 40}, one);
    band->setFlag(false, kXoGroupFlagNoBackgroundBehavior);
    band->setFlag(true, kXoGroupFlagShared);
    two->addControl(band);
    script(stack, Logger("on", "newCard", "newCard"));
    open();
    XoObject* list[] = {one};
    XoDataRef data = nullptr;
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    ASSERT_EQ(stack->setCard(two, false, false), 1u);
    uint32_t controls_before = RingSize(stack->getControls());

    std::vector<XoCard*> pasted;
    for (int time = 0; time < 2; time++) {
        ClearLog();
        XoObject* last = nullptr;
        ASSERT_TRUE(XoPasteObjectData(data, nullptr, last));
        XoCard* card = XoCard::From(last);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(stack->getCurrentCard(), card);
        EXPECT_EQ(NameOf(card), "One");
        EXPECT_EQ(Log(), "newCard;");
        pasted.push_back(card);
    }
    // Each paste is a card of its own after the current one, with its own copies of the controls.
    EXPECT_NE(pasted[0]->getId(), pasted[1]->getId());
    EXPECT_EQ(two->nextCard(), pasted[0]);
    EXPECT_EQ(pasted[0]->nextCard(), pasted[1]);
    uint32_t controls_after = RingSize(stack->getControls());
    EXPECT_EQ(controls_after, controls_before + 2 * 9);
    for (XoCard* card : pasted) {
        XoField* notes =
            XoField::From(card->findByName(MakeNativeString("Notes").get(), kXoObjectTypeField, 0));
        ASSERT_NE(notes, nullptr);
        EXPECT_NE(notes, field);
        EXPECT_EQ(fieldText(notes, card->getId()), "first line\nsecond line");
        XoButton* go = XoButton::From(card->findByName(MakeNativeString("Go").get(), kXoObjectTypeButton, 0));
        ASSERT_NE(go, nullptr);
        EXPECT_TRUE(go->getHilite(card->getId()));
        XoObject* copied_band = card->findByName(MakeNativeString("Band").get(), kXoObjectTypeGroup, 0);
        ASSERT_NE(copied_band, nullptr);
        EXPECT_NE(copied_band, band);
        EXPECT_NE(copied_band->getId(), 0u);
    }
    XoValueRelease(data);

    // A stack that cannot be modified takes no card.
    stack->setFlag(true, kXoStackFlagCantModify);
    ASSERT_TRUE(XoPickleObjectsToData(list, data));
    uint32_t cards = stack->countCards();
    XoObject* last = nullptr;
    ASSERT_TRUE(XoPasteObjectData(data, nullptr, last));
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(stack->countCards(), cards);
    stack->setFlag(false, kXoStackFlagCantModify);
    XoValueRelease(data);
}

} // namespace
