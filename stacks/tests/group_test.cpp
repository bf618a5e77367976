// The group class: a new group's state, its record (margins, label, bounding rectangle, the
// save offset of a scrolled group, nested groups, what ends the record), the bounds that follow
// its children, scrolling, deletion, and the radio family of its buttons.
#include "objects/dispatch.h"
#include "objects/tests/object_test_support.h"
#include "platform/windows/io_handle.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/exec_value.h"
#include "script/parse/property_ids.h"
#include "script/parse/script_error_codes.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace stacks_test;

// A group with a nested group holding the given rectangle.
XoGroup* Nest(XoGroup& outer, XoRectangle rect, uint32_t id) {
    // The outer group owns the new child, so the returned pointer lasts no longer than the outer
    // group does. The rectangle is set before addChild so that the outer bounds can take it in at
    // once.
    auto* inner = new XoGroup();
    inner->setIdValue(id);
    inner->setRectAndGeometry(rect);
    outer.addChild(inner, nullptr);
    return inner;
}

// Gives the whole record, from the kind byte at the front to the group-end byte at the back.
// loadObject expects the kind byte to have been consumed already, which is why the tests below
// feed it from begin() + 1.
Bytes Record(XoGroup& group, uint32_t version) {
    return Written([&](XoObjectOutputStream& stream) { return group.save(stream, 0, false, version); });
}

class GroupTest : public ScriptErrorsFixture {};

TEST_F(GroupTest, ANewGroupTraversesIsRadioLikeAndNoBackground) {
    XoGroup group;
    // The mask picks the bits under test: 0x1000000, 0x6000 and 0x900 must be on and 0xE0 must be
    // off. Bits outside the mask are not checked.
    EXPECT_EQ(group.getFlags() & 0x10069E0u, 0x1006900u);
    EXPECT_TRUE(group.hasDefaultMargins());
    EXPECT_EQ(group.getScrollbarWidth(), 20);
    EXPECT_EQ(group.getLayerNumber(), 0xFFFF);
    EXPECT_EQ(group.getRect().x, -1);
    EXPECT_EQ(group.getRect().width, 128);
}

TEST_F(GroupTest, RecordsReadBackAtEveryVersion) {
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8100u}) {
        XoGroup source;
        source.setIdValue(1003);
        source.setNameFromCString("Frame");
        source.setFlag(true, kXoGroupFlagLabelStored);
        source.setLabelValue(StrUTF8("L\xC3\xA4").get());
        source.setMarginValues(1, 2, 3, 4);
        XoGroup* inner = Nest(source, XoRectangle{10, 10, 20, 20}, 1004);
        inner->setLayerModeValue(kXoLayerModeContainer);
        inner->setFlag(true, kXoGroupFlagBoundingRectLocked);
        // Differs on purpose from the child's own rectangle: had the reader worked the bounds out
        // again from that rectangle, the width below would be 20 and not 7.
        inner->setBoundingRect(XoRectangle{5, 6, 7, 8});
        Bytes bytes = Record(source, version);
        ASSERT_GT(bytes.size(), 2u);
        EXPECT_EQ(bytes.front(), kXoStackFileRecordGroup);
        EXPECT_EQ(bytes.back(), kXoStackFileRecordGroupEnd);

        // Read back after its kind byte; the byte after the group end is the caller's.
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({4}), version >= 7000);
        XoGroup read;
        ASSERT_EQ(read.loadObject(*input, version), kXoIOStatusOk) << version;
        EXPECT_EQ(Utf8(read.getLabel()), "L\xC3\xA4") << version;
        // Of the values 1, 2, 3, 4 given to setMarginValues, the third is the top and the second
        // is the right, so a reader that swapped the order would show here.
        EXPECT_EQ(read.getTopMargin(), 3);
        EXPECT_EQ(read.getRightMargin(), 2);
        ASSERT_EQ(read.countChildren(), 1u);
        auto* nested = XoGroup::From(read.getFirstChild());
        ASSERT_NE(nested, nullptr);
        EXPECT_EQ(nested->getId(), 1004u);
        EXPECT_EQ(nested->getLayerMode(), kXoLayerModeContainer) << version;
        EXPECT_EQ(nested->getBoundingRect().width, 7);
        // The child must point at the group that was read, not at the source it was written from.
        EXPECT_EQ(nested->getParent(), &read);
        // The byte 4 was appended after the group end. Reading it next proves that loadObject
        // stopped right behind its own end byte; one byte further and it would have swallowed the
        // kind of the caller's next record.
        uint8_t next = 0;
        ASSERT_EQ(XoIOReadUInt8(next, *input), kXoIOStatusOk);
        EXPECT_EQ(next, 4);
        // Written again, the bytes are the same.
        EXPECT_EQ(Record(read, version), bytes) << version;
    }
}

TEST_F(GroupTest, DefaultMarginsAreNotWrittenAndANestedGroupIsNeverABackground) {
    XoGroup plain;
    plain.setIdValue(1003);
    Bytes without = Record(plain, 8100);
    // One margin that is not the default 4 is enough to have all four stored, as 16-bit values: 4
    // times 2 gives the 8 extra bytes.
    plain.setMarginValues(4, 4, 4, 5);
    Bytes with = Record(plain, 8100);
    EXPECT_EQ(with.size(), without.size() + 8);

    // A file that stores four default margins reads as having none stored.
    XoGroup outer;
    outer.setIdValue(1003);
    // Announces margins in the flags that XoObject::save writes, so the reader expects the four
    // numbers put in by hand below.
    outer.setFlag(true, kXoGroupFlagMarginsStored);
    XoGroup* inner = Nest(outer, XoRectangle{0, 0, 10, 10}, 1004);
    inner->setFlag(false, kXoGroupFlagNoBackgroundBehavior);
    // save() leaves default margins out, so this record is put together by hand in the order the
    // reader takes it: kind byte, object part, four margins, child, end byte.
    Bytes bytes = Written([&](XoObjectOutputStream& stream) {
        XO_IO_TRY(XoIOWriteUInt8(kXoStackFileRecordGroup, stream));
        // The qualified call writes the object part alone; a plain save() would run the group's
        // override and write a whole group record.
        XO_IO_TRY(outer.XoObject::save(stream, 0, false, 8100));
        for (int i = 0; i < 4; i++)
            XO_IO_TRY(XoIOWriteInt16(4, stream));
        XO_IO_TRY(inner->save(stream, 0, false, 8100));
        return XoIOWriteUInt8(kXoStackFileRecordGroupEnd, stream);
    });
    Input input(Bytes(bytes.begin() + 1, bytes.end()));
    XoGroup read;
    ASSERT_EQ(read.loadObject(*input, 8100), kXoIOStatusOk);
    // With all four margins equal to 4 the reader drops the flag, so a later save of this group
    // leaves them out again.
    EXPECT_FALSE(read.hasFlag(kXoGroupFlagMarginsStored));
    XoControl* child = read.getFirstChild();
    ASSERT_NE(child, nullptr);
    // The child was written with this flag cleared; reading it inside another group turns the flag
    // back on.
    EXPECT_TRUE(child->hasFlag(kXoGroupFlagNoBackgroundBehavior));
    EXPECT_FALSE(child->hasFlag(kXoGroupFlagShared));
    // A top-level background group reads as shared.
    EXPECT_TRUE(read.hasFlag(kXoGroupFlagShared) == !read.hasFlag(kXoGroupFlagNoBackgroundBehavior));
}

TEST_F(GroupTest, ChildrenOfAScrolledGroupAreStoredUnscrolled) {
    XoGroup group;
    group.setIdValue(1003);
    group.setFlag(true, kXoGroupFlagUnboundedVScroll);
    XoGroup* inner = Nest(group, XoRectangle{10, 50, 20, 20}, 1004);
    group.setFlag(true, kXoObjectFlagLockLocation);
    ASSERT_TRUE(group.vscroll(30, false));
    // Scrolling by 30 moves the child itself, from y 50 to 20. The record has to undo that, so the
    // group read back, which is not scrolled, has its child at 50 again.
    EXPECT_EQ(inner->getRect().y, 20);
    Bytes bytes = Record(group, 8100);
    Input input(Bytes(bytes.begin() + 1, bytes.end()));
    XoGroup read;
    ASSERT_EQ(read.loadObject(*input, 8100), kXoIOStatusOk);
    ASSERT_NE(read.getFirstChild(), nullptr);
    EXPECT_EQ(read.getFirstChild()->getRect().y, 50);
    // The save offset is a global that a scrolled group sets while its children are written. It
    // must be back at zero afterwards, or objects saved later would be shifted too.
    EXPECT_EQ(Xosaveoffset.x, 0);
    EXPECT_EQ(Xosaveoffset.y, 0);
}

TEST_F(GroupTest, ControlsOfClassesNotBuiltRefuseTheRecordAndTruncationFails) {
    XoGroup group;
    group.setIdValue(1003);
    Bytes bytes = Record(group, 8100);
    // A field record where the children begin.
    Bytes with_button(bytes.begin() + 1, bytes.end() - 1);
    // The childless record ends where its children would begin, so with the end byte cut off this
    // kind byte stands in the place of a first child.
    with_button.push_back(kXoStackFileRecordField);
    Input input(with_button);
    XoGroup read;
    // An unsupported child must fail the whole load with this status, not be skipped.
    EXPECT_EQ(read.loadObject(*input, 8100), kXoIOStatusError);
    // The record cut short.
    Input cut(Bytes(bytes.begin() + 1, bytes.end() - 3));
    XoGroup broken;
    // The cut takes the end byte and two bytes before it. Which failure is reported is left open,
    // as long as the load does not succeed.
    EXPECT_NE(broken.loadObject(*cut, 8100), kXoIOStatusOk);
}

TEST_F(GroupTest, ScrollbarRecordsBecomeTheOwnBarsTheFlagsAskForThenChildren) {
    XoGroup group;
    group.setIdValue(1003);
    group.setShowScrollbar(false, true);
    ASSERT_NE(group.getVScrollbar(), nullptr);
    // A group's own bar is marked as embedded and is kept out of keyboard traversal, which sets it
    // apart from a scrollbar that is an ordinary child.
    EXPECT_TRUE(group.getVScrollbar()->hasState(kXoObjectStateEmbedded));
    EXPECT_FALSE(group.getVScrollbar()->hasFlag(kXoObjectFlagTraversalOn));
    Bytes bytes = Record(group, 8100);
    // A second scrollbar record after the group's own: a child.
    Bytes bar = Written(
        [&](XoObjectOutputStream& stream) { return group.getVScrollbar()->save(stream, 0, false, 8100); });
    // Cuts the kind byte and the group end, so that another complete scrollbar record, with its
    // own kind byte, can follow the one the group saved. The end byte then goes back on, with a 0
    // behind it for the caller.
    Bytes twice(bytes.begin() + 1, bytes.end() - 1);
    twice = twice + bar + B({kXoStackFileRecordGroupEnd, 0});
    Input input(twice);
    XoGroup read;
    ASSERT_EQ(read.loadObject(*input, 8100), kXoIOStatusOk);
    // The flags ask for one vertical bar. The first record fills that place and the second finds
    // it taken, so it goes to the children and is not marked embedded.
    ASSERT_NE(read.getVScrollbar(), nullptr);
    EXPECT_EQ(read.getHScrollbar(), nullptr);
    EXPECT_TRUE(read.getVScrollbar()->hasState(kXoObjectStateEmbedded));
    // The width is taken from the bar that was read.
    EXPECT_EQ(read.getScrollbarWidth(), read.getVScrollbar()->getRect().width);
    ASSERT_NE(read.getFirstChild(), nullptr);
    EXPECT_EQ(read.getFirstChild()->getTypeCode(), kXoObjectTypeScrollbar);
    EXPECT_FALSE(read.getFirstChild()->hasState(kXoObjectStateEmbedded));
    // The copy has its own bars.
    XoGroup copy(read, true);
    ASSERT_NE(copy.getVScrollbar(), nullptr);
    // Two groups holding the same bar would both own it, and each group here is destroyed on its
    // own at the end of the test.
    EXPECT_NE(copy.getVScrollbar(), read.getVScrollbar());
    EXPECT_EQ(copy.getVScrollbar()->getParent(), &copy);
    // Turning it off deletes it.
    copy.setShowScrollbar(false, false);
    EXPECT_EQ(copy.getVScrollbar(), nullptr);
    // The flag has to go along with the bar, since a record whose flags still ask for a bar would
    // make the reader take a scrollbar child for it.
    EXPECT_FALSE(copy.hasFlag(kXoGroupFlagVScrollbar));
}

TEST_F(GroupTest, TheOldestFormatDropsTheFrameOfAGroupThatItsChildrenFill) {
    XoGroup group;
    group.setIdValue(1003);
    // Without margins the group's rectangle comes to equal that of its one child, which is the
    // case of children filling the group.
    group.setMarginValues(0, 0, 0, 0);
    Nest(group, XoRectangle{10, 10, 20, 20}, 1004);
    group.setFlag(true, uint32_t(kXoObjectFlagShowBorder) | uint32_t(kXoObjectFlagOpaque));
    Bytes bytes = Record(group, 2400);
    // The same bytes are read under both version numbers, so any difference comes from the loader
    // alone. Told 1000 it drops the border flag; told 2400 it keeps it.
    for (uint32_t version : {1000u, 2400u}) {
        Input input(Bytes(bytes.begin() + 1, bytes.end()), false);
        XoGroup read;
        ASSERT_EQ(read.loadObject(*input, version), kXoIOStatusOk);
        EXPECT_EQ(read.hasFlag(kXoObjectFlagShowBorder), version != 1000) << version;
    }
}

TEST_F(GroupTest, BoundsFollowTheChildrenAndScrollingIsClamped) {
    XoGroup group;
    group.setIdValue(1003);
    group.setRectAndGeometry(XoRectangle{0, 0, 10, 10});
    XoGroup* first = Nest(group, XoRectangle{20, 20, 30, 30}, 1004);
    // The bounds are the child's plus the default margin of 4 on each side: 20 - 4 = 16 for x, and
    // 30 + 4 + 4 = 38 for the width.
    EXPECT_EQ(group.getRect().x, 16);
    EXPECT_EQ(group.getRect().width, 38);
    XoGroup* second = Nest(group, XoRectangle{100, 100, 10, 10}, 1005);
    // The children now reach from x 20 to 110, so the width is 90 + 8 = 98.
    EXPECT_EQ(group.getRect().width, 98);
    // Hiding a child shrinks the group back.
    XoExecContext context;
    second->SetVisible(context, 0, false);
    // A hidden child does not count towards the bounds, so the width falls back to that of the
    // first child alone.
    EXPECT_EQ(group.getRect().width, 38);
    // Without a scrollbar and bounded, a group fitting its content never scrolls.
    EXPECT_TRUE(group.hscroll(15, false));
    EXPECT_EQ(group.getHScroll(), 0);
    // Moving the group carries the children.
    group.setRectAndGeometry(XoRectangle{26, 16, 38, 38});
    // The size stays 38 by 38 and x goes from 16 to 26, so this is a plain move and the child
    // shifts by the same 10, from 20 to 30.
    EXPECT_EQ(first->getRect().x, 30);
}

TEST_F(GroupTest, AStackReadBackSharesTheGroupsThatAreNotOnExactlyOneCard) {
    auto* stack = new XoStack();
    stack->setNameFromCString("Deck");
    Xodispatcher->appendStack(stack);
    auto* first = new XoCard();
    first->setIdValue(stack->newId());
    stack->appendCard(first);
    auto* second = new XoCard();
    second->setIdValue(stack->newId());
    stack->appendCard(second);
    // Each name says how many cards will hold the group. The order matters, because the loop at
    // the end walks the controls in the order they were appended.
    const char* names[] = {"Twice", "Once", "Nowhere"};
    for (const char* name : names) {
        auto* group = new XoGroup();
        group->setNameFromCString(name);
        group->setIdValue(stack->newId());
        group->setParent(stack);
        stack->appendControl(group);
    }
    auto* twice = XoGroup::From(stack->getControls());
    // Follows the stack's control list: the group after "Twice" is "Once". "Nowhere" is never put
    // on a card.
    auto* once = XoGroup::From(static_cast<XoObject*>(twice->next()));
    first->addControl(twice);
    second->addControl(twice);
    first->addControl(once);
    Bytes bytes =
        Written([&](XoObjectOutputStream& stream) { return XoStackFileWrite(stack, 8100, stream); });
    // The source stack goes before its bytes are read, so what is checked below can come from the
    // file alone.
    Xodispatcher->removeStack(stack);
    delete stack;

    XoIOHandle* handle = XoIOHandleCreateForData(bytes.data(), uint32_t(bytes.size()));
    XoStack* read = nullptr;
    const char* error = nullptr;
    ASSERT_EQ(Xodispatcher->readStackFile(kXoEmptyString, handle, nullptr, read, error), 0u);
    XoIOHandleClose(handle);
    ASSERT_NE(read, nullptr);
    XoObject* group = read->getControls();
    // On two cards: shared. On one: not shared. On none: shared again, so a count of zero is not
    // treated like a count of one.
    for (bool shared : {true, false, true}) {
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->hasFlag(kXoGroupFlagShared), shared) << Utf8(XoNameGetString(group->getName()));
        group = static_cast<XoObject*>(group->next());
    }
    Xodispatcher->destroyStack(read, false);
}

TEST_F(GroupTest, AGroupWhoseChildRunsAHandlerCannotBeDeleted) {
    auto* root = new XoRootObject();
    auto* group = new XoGroup();
    group->setParent(root);
    XoGroup* inner = Nest(*group, XoRectangle{0, 0, 10, 10}, 1004);
    // Makes the nested group look as if one of its handlers were running. The outer group has to
    // search its children to notice, since its own depth is unchanged.
    inner->raiseScriptDepth();
    EXPECT_FALSE(group->isDeletable(false));
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "347");
    inner->lowerScriptDepth();
    // Clears the recorded 347 so that the old error does not linger into the checks that follow.
    ASSERT_TRUE(Xoexecerrors.clear());
    EXPECT_TRUE(group->isDeletable(false));
    group->setFlag(true, kXoGroupFlagCantDelete);
    // The flag forbids deletion here even with true passed, and with no handler running.
    EXPECT_FALSE(group->isDeletable(true));
    // The group goes first because its parent pointer refers to the root.
    delete group;
    delete root;
}

} // namespace

namespace {

// A stand-in for a button of the radio or check-box style: its hilite per card.
class FamilyButton : public XoControl {
  public:
    explicit FamilyButton(bool radio) : m_radio(radio) {}
    // Reporting the button type is what lets the group treat this control as one of its buttons.
    uint32_t getTypeCode() const override { return kXoObjectTypeButton; }
    bool isRadioStyle() const override { return m_radio; }
    // State is kept for card id 0 alone. Other ids read as not hilited and writes to them are
    // dropped, so the tests pass 0 to radioBehavior.
    bool getHiliteOnCard(uint32_t card_id) override { return card_id == 0 ? m_hilite : false; }
    void setHiliteOnCard(uint32_t card_id, bool hilite) override {
        if (card_id == 0) m_hilite = hilite;
    }
    // Public so that a test can set up a pattern directly, without going through the setter the
    // group uses.
    bool m_hilite = false;

  private:
    bool m_radio;
};

class RadioTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        int16_t x = 0;
        // Four buttons at x 0, 30, 60 and 90, with ids 1010 to 1013 from 1010 + x / 30. The third
        // is the check box, named "Box"; the three radio buttons share the name "Choice".
        for (bool radio : {true, true, false, true}) {
            auto* button = new FamilyButton(radio);
            button->setRectAndGeometry(XoRectangle{x, 0, 20, 20});
            button->setIdValue(uint32_t(1010 + x / 30));
            button->setNameFromCString(radio ? "Choice" : "Box");
            group.addChild(button, nullptr);
            buttons.push_back(button);
            x = int16_t(x + 30);
        }
    }

    // Reads a group property as a script would and turns it into text. A failure comes back as
    // "error" or "no text", which no expected value equals, so the comparison in the test reports
    // it.
    std::string Get(uint32_t property) {
        XoExecContext context;
        context.object = &group;
        XoExecValue value = XoExecValueMakeNull();
        if (!group.getProperty(context, 0, property, nullptr, false, value)) return "error";
        if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text";
        XoAutoRef<XoString> text(value.payload.string);
        return Utf8(text.get());
    }

    void Set(uint32_t property, const char* text) {
        XoExecContext context;
        context.object = &group;
        XoExecValue value = XoExecValueMakeNull();
        // take() passes the string's reference on to the value, so nothing is left here to release
        // it.
        XoExecValueSetValue(value, StrUTF8(text).take());
        EXPECT_TRUE(group.setProperty(context, 0, property, nullptr, false, value)) << text;
    }

    // One digit for each button in the order added, so "0110" means the second radio button and
    // the check box are hilited.
    std::string Hilites() const {
        std::string marks;
        for (FamilyButton* button : buttons)
            marks += button->m_hilite ? '1' : '0';
        return marks;
    }

    XoGroup group;
    // Borrowed pointers in child order; the group owns the buttons.
    std::vector<FamilyButton*> buttons;
};

TEST_F(RadioTest, AHilitedRadioButtonClearsTheOtherRadioButtonsOnly) {
    buttons[0]->m_hilite = true;
    buttons[2]->m_hilite = true; // the check box
    buttons[1]->m_hilite = true;
    // All but the last button are lit at this point. Button 1 is a lit radio button, so button 0
    // is cleared, while the check box at index 2 keeps its hilite.
    group.radioBehavior(0, buttons[1]);
    EXPECT_EQ(Hilites(), "0110");
    // Not hilited and not pressed: nothing changes.
    buttons[3]->m_hilite = false;
    group.radioBehavior(0, buttons[3]);
    EXPECT_EQ(Hilites(), "0110");
    // Pressed with the group's mouse inside it counts as hilited.
    buttons[3]->setState(true, kXoObjectStatePressed);
    // The point (95, 5) lies within the last button, which covers x 90 to 110 and y 0 to 20.
    group.setMousePosition(95, 5);
    group.radioBehavior(0, buttons[3]);
    // Button 1 is cleared, but the pressed button is not lit: radioBehavior clears the others and
    // leaves hiliting the button itself to its caller.
    EXPECT_EQ(Hilites(), "0010");
    buttons[3]->setState(false, kXoObjectStatePressed);
    // A check box never clears the family; nor does a group without radio behaviour.
    buttons[0]->m_hilite = true;
    group.radioBehavior(0, buttons[2]);
    EXPECT_EQ(Hilites(), "1010");
    // With the flag off a lit radio button leaves the others alone, so 0, 1 and 2 stay lit
    // together.
    group.setFlag(false, kXoGroupFlagRadioBehavior);
    buttons[1]->m_hilite = true;
    group.radioBehavior(0, buttons[1]);
    EXPECT_EQ(Hilites(), "1110");
}

TEST_F(RadioTest, TheHilitedButtonRowsCountAndSetTheChildButtons) {
    // With nothing hilited the number is 0, which is free to mean none because the buttons are
    // counted from 1.
    EXPECT_EQ(Get(kXoPropertyIdHilitedbutton), "0");
    EXPECT_EQ(Get(kXoPropertyIdHilitedbuttonname), "");
    buttons[2]->m_hilite = true;
    // The check box is at index 2 and so number 3: radio buttons and check boxes are counted
    // alike.
    EXPECT_EQ(Get(kXoPropertyIdHilitedbutton), "3") << "counting every child button";
    EXPECT_EQ(Get(kXoPropertyIdHilitedbuttonid), "1012");
    EXPECT_EQ(Get(kXoPropertyIdHilitedbuttonname), "Box");
    Set(kXoPropertyIdHilitedbutton, "2");
    // Setting the number lights that button and clears the rest, the check box included, unlike
    // radioBehavior, which spares it.
    EXPECT_EQ(Hilites(), "0100");
    // Id 1013 belongs to the last button, at x 90.
    Set(kXoPropertyIdHilitedbuttonid, "1013");
    EXPECT_EQ(Hilites(), "0001");
    Set(kXoPropertyIdHilitedbuttonname, "box");
    EXPECT_EQ(Hilites(), "0010") << "names compare caselessly";
    Set(kXoPropertyIdHilitedbutton, "9");
    EXPECT_EQ(Hilites(), "0000") << "a number above the count clears them all";
}

} // namespace
