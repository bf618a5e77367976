// The window title while a group is edited in place: "NAME (background "GROUP")", back to the
// top-level form when the editing stops.
#include "objects/dispatch.h"
#include "objects/tests/object_test_support.h"
#include "stacks/card.h"
#include "stacks/group.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

namespace {

std::string TitleOf(const XoStack& stack) {
    XoAutoRef<XoString> title;
    EXPECT_TRUE(stack.getWindowTitle(title.out()));
    return Utf8(title.get());
}

TEST(GroupEditing, TheWindowTitleNamesTheEditedGroup) {
    auto* stack = new XoStack();
    stack->setNameFromCString("Deck");
    Xodispatcher->appendStack(stack);
    ASSERT_TRUE(stack->makeScriptOnly(kXoEmptyString));
    auto* band = new XoGroup();
    band->setNameFromCString("Band");
    band->setIdValue(stack->newId());
    stack->appendControl(band);
    stack->getCurrentCard()->addControl(band);
    ASSERT_TRUE(stack->openRect(stack->getRect(), 1, nullptr, 0, 0));
    EXPECT_EQ(TitleOf(*stack), "Deck *");
    ASSERT_TRUE(stack->startEditingGroup(band));
    EXPECT_EQ(TitleOf(*stack), "Deck (background \"Band\")");
    // An unnamed group is named by its id; a stack title replaces the name.
    band->setNameValue(nullptr);
    EXPECT_EQ(TitleOf(*stack), "Deck (background \"group id " + std::to_string(band->getId()) + "\")");
    stack->setTitle(MakeNativeString("Shown").get());
    EXPECT_EQ(TitleOf(*stack), "Shown (background \"group id " + std::to_string(band->getId()) + "\")");
    stack->setTitle(nullptr);
    ASSERT_TRUE(stack->stopEditingGroup());
    EXPECT_EQ(TitleOf(*stack), "Deck *");
    stack->close();
    Xodispatcher->removeStack(stack);
    delete stack;
}

} // namespace
