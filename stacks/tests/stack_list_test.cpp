// The open-stack list's window order: stacks that float above the one brought forward (palettes
// while raisePalettes is on, modal stacks always), the top stack by mode, palettes moved before a
// raised window, and the application's activation.
#include "exec/interface_settings.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"
#include "stacks/stack_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class StackListTest : public ScriptErrorsFixture {
  protected:
    void TearDown() override {
        Xoraisepalettes = true;
        for (XoStack* stack : made)
            stack->close();
        while (XoStack* stack = Xodispatcher->getFirstStack()) {
            Xodispatcher->removeStack(stack);
            delete stack;
        }
        made.clear();
        ScriptErrorsFixture::TearDown();
    }
    // A main stack of the name opened in the mode (headless: no window).
    XoStack* opened(const char* name, uint32_t mode) {
        auto* stack = new XoStack();
        stack->setNameFromCString(name);
        Xodispatcher->appendStack(stack);
        made.push_back(stack);
        EXPECT_TRUE(stack->openRect(stack->getRect(), mode, nullptr, 0, 0));
        return stack;
    }
    // The list from the front, by short names.
    static std::string order() {
        std::string names;
        for (uint32_t i = 0; i < Xostacks->getCount(); i++) {
            if (!names.empty()) names += ",";
            names += Utf8(XoNameGetString(Xostacks->getStackAt(i)->getName()));
        }
        return names;
    }

    std::vector<XoStack*> made;
};

TEST_F(StackListTest, PalettesFloatBeforeAWindowRaisedBelowThem) {
    XoStack* main = opened("Main", 1);
    opened("Tools", 4);
    // With raisePalettes on a top-level stack opened later goes behind the palette.
    XoStack* doc = opened("Doc", 1);
    EXPECT_EQ(order(), "Tools,Doc,Main");
    EXPECT_EQ(Xotopstack.get(), doc);
    // Off, it goes in front of it; floating it again brings the palette back before it (no
    // window to go behind here, so no answer).
    Xoraisepalettes = false;
    XoStack* late = opened("Late", 1);
    EXPECT_EQ(order(), "Late,Tools,Doc,Main");
    EXPECT_EQ(Xostacks->floatPalettes(late), nullptr);
    EXPECT_EQ(order(), "Late,Tools,Doc,Main");
    Xoraisepalettes = true;
    EXPECT_EQ(Xostacks->floatPalettes(late), nullptr);
    EXPECT_EQ(order(), "Tools,Late,Doc,Main");
    // A palette raised floats nothing; an invisible palette stays where it is.
    XoStack* tools = Xostacks->getStackAt(0);
    EXPECT_EQ(Xostacks->floatPalettes(tools), nullptr);
    tools->setFlag(false, kXoObjectFlagVisible);
    Xoraisepalettes = false;
    XoStack* last = opened("Last", 1);
    Xoraisepalettes = true;
    Xostacks->floatPalettes(last);
    EXPECT_EQ(order(), "Last,Tools,Late,Doc,Main");
    // A modal stack always floats and wins over a sheet; the top stack is the frontmost of the
    // lowest mode.
    opened("Dialog", 5);
    opened("Sheet", 6);
    EXPECT_EQ(order().substr(0, 13), "Dialog,Sheet,");
    EXPECT_EQ(Xotopstack.get(), last);
    (void)main;
}

TEST_F(StackListTest, ActivationIsRecordedAndHeadlessPalettesStay) {
    opened("Main", 1);
    XoStack* tools = opened("Tools", 4);
    EXPECT_TRUE(Xostacks->isApplicationActive());
    Xohidepalettes = true;
    Xostacks->activatePalettes(true);
    EXPECT_FALSE(Xostacks->isApplicationActive());
    EXPECT_TRUE(tools->isOpen());
    Xostacks->activatePalettes(false);
    EXPECT_TRUE(Xostacks->isApplicationActive());
    Xohidepalettes = false;
}

} // namespace
