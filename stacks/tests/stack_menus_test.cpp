// Menus shown as stacks, from the stack's side: a menu built from a button's text is fixed at
// its size with every part embedded, the offset of an option menu's item, the item a release
// or a key reports (nothing over a cascade item, nothing from a key in a stack not built as a
// menu), and accelerators found through cascades with the modifiers that must match.
#include "controls/button.h"
#include "foundation/values/name.h"
#include "objects/deletion_pool.h"
#include "objects/dispatch.h"
#include "objects/input_state.h"
#include "objects/object_drawing.h"
#include "rendering/engine_fonts.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class StackMenusTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        stack = new XoStack();
        stack->setNameFromCString("Owner");
        Xodispatcher->appendStack(stack);
        stack->setRect({0, 0, 400, 300});
        ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
        button = new XoButton();
        button->setNameFromCString("File");
        button->setRectAndGeometry({10, 10, 80, 24});
        button->setParent(stack->getCurrentCard());
        button->setIdValue(stack->newId());
        stack->appendControl(button);
        stack->getCurrentCard()->addControl(button);
        button->setStyle(kXoButtonShapeMenu);
        button->setMenuModeValue(kXoButtonMenuPulldown);
        button->setText(MakeNativeString("Open/O\nRecent\n\tOlder\n\t\tDeep/D\n(Gone/G").get());
        button->open();
        ASSERT_TRUE(button->findMenu(true));
        menu = XoStack::From(button->getMenu());
        ASSERT_NE(menu, nullptr);
    }
    void TearDown() override {
        button->close();
        stack->close();
        while (XoStack* main = Xodispatcher->getFirstStack()) {
            Xodispatcher->removeStack(main);
            delete main;
        }
        XoDeletedObjectPool::drain();
        XoFontFinalize();
        Xomodifierstate = 0;
        ScriptErrorsFixture::TearDown();
    }
    static void setScript(XoObject* object, const std::string& text) {
        object->setScriptValue(MakeNativeString(text).get());
        ASSERT_TRUE(object->parseScript(false, true)) << ParseErrors();
    }
    static std::string GlobalText(const char* name) {
        XoAutoRef<XoString> text;
        XoExecContext context;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(XoNAME(name))->getValue(), text.out()));
        return Utf8(text.get());
    }
    // The n-th button of the menu's card.
    XoButton* item(XoStack* of, int32_t n) {
        return XoButton::From(of->getCurrentCard()->findByNumber(n, kXoObjectTypeButton, kXoCardPartAll));
    }
    // The accelerator's path with the modifiers, and whether the item is disabled.
    std::string accelerator(uint32_t key, uint32_t modifiers, bool& r_disabled) {
        Xomodifierstate = modifiers;
        XoAutoRef<XoString> path;
        EXPECT_TRUE(menu->findMenuItemByAccelerator(key, path.out(), r_disabled));
        Xomodifierstate = 0;
        return Utf8(path.get());
    }

    XoStack* stack = nullptr;
    XoButton* button = nullptr;
    XoStack* menu = nullptr;
};

TEST_F(StackMenusTest, ABuiltMenuIsFixedAtItsSizeWithItsPartsEmbedded) {
    EXPECT_TRUE(menu->isBuiltMenu());
    EXPECT_FALSE(stack->isBuiltMenu());
    XoRectangle rect = menu->getRect();
    EXPECT_GT(rect.width, 0);
    EXPECT_EQ(menu->getMinWidth(), rect.width);
    EXPECT_EQ(menu->getMaxWidth(), rect.width);
    EXPECT_EQ(menu->getMinHeight(), rect.height);
    EXPECT_EQ(menu->getMaxHeight(), rect.height);
    EXPECT_FALSE(menu->hasFlag(kXoStackFlagResizable));
    EXPECT_TRUE(menu->hasState(kXoObjectStateEmbedded));
    XoCard* card = menu->getCurrentCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(menu->getCards(), card);
    EXPECT_TRUE(card->hasState(kXoObjectStateEmbedded));
    EXPECT_TRUE(card->hasFlag(kXoObjectFlagShowBorder));
    EXPECT_EQ(card->getRect().width, rect.width);
    // Each item is on the card with a new id, embedded; the ring holds them in order.
    XoButton* open = item(menu, 1);
    XoButton* recent = item(menu, 2);
    ASSERT_NE(open, nullptr);
    ASSERT_NE(recent, nullptr);
    EXPECT_EQ(menu->getControls(), open);
    EXPECT_TRUE(open->hasState(kXoObjectStateEmbedded));
    EXPECT_NE(open->getId(), recent->getId());
    EXPECT_EQ(Utf8(open->getEffectiveLabel()), "Open");
}

TEST_F(StackMenusTest, TheItemOffsetIsTheCentreOfTheNthButtonElseTheDefault) {
    XoRectangle second = item(menu, 2)->getRect();
    menu->setMenuItemOffset(2, 7);
    EXPECT_EQ(menu->getMenuItemOffset(), second.y + second.height / 2);
    menu->setMenuItemOffset(9, 7);
    EXPECT_EQ(menu->getMenuItemOffset(), 7);
    menu->setMenuItemOffset(0, -3);
    EXPECT_EQ(menu->getMenuItemOffset(), -3);
}

TEST_F(StackMenusTest, AReleaseReportsTheItemUnderTheMouseButNeverACascade) {
    ASSERT_TRUE(menu->openRect(menu->getRect(), 7, nullptr, 0, 0));
    auto release_over = [&](XoButton* over, uint16_t& x_number) {
        XoRectangle r = over->getRect();
        menu->getCurrentCard()->handleMouseMove(int16_t(r.x + r.width / 2), int16_t(r.y + r.height / 2));
        XoAutoRef<XoString> text;
        menu->menuMouseUp(1, text.out(), x_number);
        return Utf8(text.get());
    };
    uint16_t number = 42;
    EXPECT_EQ(release_over(item(menu, 1), number), "Open");
    EXPECT_EQ(number, 1);
    // A cascade item reports nothing and leaves the number as it was.
    number = 42;
    EXPECT_EQ(release_over(item(menu, 2), number), "");
    EXPECT_EQ(number, 42);
    // With the use-name mark an item reports its name (the tag), and its label without one.
    item(menu, 1)->setPickUsesNameValue(true);
    item(menu, 1)->setNameFromCString("opener");
    EXPECT_EQ(release_over(item(menu, 1), number), "opener");
    item(menu, 1)->setNameFromCString("");
    EXPECT_EQ(release_over(item(menu, 1), number), "Open");
    menu->close();
}

TEST_F(StackMenusTest, AKeyInAStackNotBuiltAsAMenuGoesToItsCardAndReportsNothing) {
    setScript(stack->getCurrentCard(),
              "on keyDown k\n  global gLog\n  put \"key \" & k into gLog\nend keyDown\n");
    XoAutoRef<XoString> text;
    uint16_t number = 5;
    stack->menuKeyDown(MakeNativeString("x").get(), 'x', text.out(), number);
    EXPECT_EQ(Utf8(text.get()), "");
    EXPECT_EQ(number, 5);
    EXPECT_EQ(GlobalText("gLog"), "key x");
    // A built menu reports its focused item.
    ASSERT_TRUE(menu->openRect(menu->getRect(), 7, nullptr, 0, 0));
    menu->getCurrentCard()->setKeyFocus(item(menu, 1));
    XoAutoRef<XoString> chosen;
    menu->menuKeyDown(MakeNativeString(" ").get(), ' ', chosen.out(), number);
    EXPECT_EQ(Utf8(chosen.get()), "Open");
    EXPECT_EQ(number, 1);
    menu->close();
}

TEST_F(StackMenusTest, AcceleratorsAreFoundThroughCascadesWithTheirModifiers) {
    bool disabled = true;
    EXPECT_EQ(accelerator('o', kXoEventModifierControl, disabled), "Open");
    EXPECT_FALSE(disabled);
    EXPECT_EQ(accelerator('d', kXoEventModifierControl, disabled), "Recent|Older|Deep");
    // Other modifiers than the item's find nothing.
    EXPECT_EQ(accelerator('d', kXoEventModifierControl | kXoEventModifierShift, disabled), "");
    EXPECT_EQ(accelerator('d', 0, disabled), "");
    EXPECT_EQ(accelerator('g', kXoEventModifierControl, disabled), "Gone");
    EXPECT_TRUE(disabled);
    EXPECT_EQ(accelerator('z', kXoEventModifierControl, disabled), "");
}

} // namespace
