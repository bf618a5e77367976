// The tooltip window: its waits (the delay after the pointer rests, the lifetime after the last
// move), the text that shows once until it changes, the size of one and two lines, and the
// cases where nothing opens (tips off, an inactive window, the pointer off the card).
#include "controls/control_text.h"
#include "controls/tooltip.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/object_value_types.h"
#include "rendering/engine_fonts.h"
#include "runtime/display.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

class TooltipTest : public ScriptErrorsFixture {
  protected:
    // The font state the measures started goes with the suite.
    static void TearDownTestSuite() { XoFontFinalize(); }
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        m_saved_screen = Xoscreen;
        Xoscreen = &display;
        m_saved_delay = Xotooltipdelay;
        stack = new XoStack();
        stack->setNameFromCString("Tipped");
        card = new XoCard();
        card->setParent(stack);
        stack->appendCard(card);
        card->setIdValue(stack->newId());
        card->setRectAndGeometry({0, 0, 200, 100});
        stack->setState(true, kXoObjectStateFocused);
        tip = XoTooltipGet();
        ASSERT_NE(tip, nullptr);
    }
    void TearDown() override {
        XoTooltipFree();
        delete stack;
        Xotooltipdelay = m_saved_delay;
        Xoscreen = m_saved_screen;
        ScriptErrorsFixture::TearDown();
    }
    // The tip's pending message, or null.
    const XoPendingMessage* pending() const {
        for (const XoPendingMessage& message : display.getPendingMessages())
            if (message.target.get() == tip) return &message;
        return nullptr;
    }
    bool pendingIs(const char* name) const {
        const XoPendingMessage* message = pending();
        return message != nullptr && XoNameIsEqualToCaseless(message->name, XoNAME(name));
    }
    // Runs the tip's pending message as the display would.
    void fire() {
        const XoPendingMessage* message = pending();
        ASSERT_NE(message, nullptr);
        XoAutoRef<XoName> name(XoValueRetainAs(message->name));
        display.cancelMessages(tip, nullptr);
        tip->handleTimer(name.get(), nullptr);
    }
    static int32_t LineHeight() {
        XoControlFontMetrics metrics;
        XoControlFontMetricsInFont(kXoTooltipDefaultFont, kXoTooltipDefaultSize, kXoTextStylePlain, metrics);
        return int32_t(std::floor(metrics.ascent + metrics.descent)) + 3;
    }
    static int32_t Width(const char* text) {
        return XoControlStringWidthInFont(kXoTooltipDefaultFont, kXoTooltipDefaultSize, kXoTextStylePlain,
                                          MakeNativeString(text).get());
    }

    XoDisplay display;
    XoStack* stack = nullptr;
    XoCard* card = nullptr;
    XoTooltip* tip = nullptr;

  private:
    XoDisplay* m_saved_screen = nullptr;
    uint16_t m_saved_delay = 0;
};

TEST_F(TooltipTest, ShowsAfterThePointerRestsAndHidesAfterItsLifetime) {
    tip->updatePosition(20, 30, card);
    EXPECT_EQ(pending(), nullptr);
    tip->setTip(MakeNativeString("Hello").get());
    ASSERT_TRUE(pendingIs("internal"));
    double first = pending()->time;
    // A move starts the wait again.
    tip->updatePosition(21, 30, card);
    ASSERT_TRUE(pendingIs("internal"));
    EXPECT_GE(pending()->time, first);
    fire();
    ASSERT_TRUE(tip->isShowing());
    EXPECT_TRUE(tip->hasState(kXoTooltipStateShown));
    EXPECT_EQ(tip->getRect().width, Width("Hello") + 8);
    EXPECT_EQ(tip->getRect().height, LineHeight());
    // Under the pointer's 16-pixel square.
    EXPECT_EQ(tip->getRect().x, stack->getRect().x + 21);
    EXPECT_EQ(tip->getRect().y, stack->getRect().y + 30 + 16);
    // While shown, a move schedules the hide.
    tip->updatePosition(22, 30, card);
    ASSERT_TRUE(pendingIs("internal2"));
    EXPECT_GE(pending()->time - first, (kXoTooltipLifetime - Xotooltipdelay) / 1000.0);
    fire();
    EXPECT_FALSE(tip->isShowing());
    // The same text does not show again; a new text does.
    tip->updatePosition(23, 30, card);
    EXPECT_EQ(pending(), nullptr);
    tip->setTip(MakeNativeString("Hello").get());
    EXPECT_EQ(pending(), nullptr);
    tip->setTip(MakeNativeString("Two\nlines, the second wider").get());
    ASSERT_TRUE(pendingIs("internal"));
    fire();
    ASSERT_TRUE(tip->isShowing());
    EXPECT_EQ(tip->getRect().width, Width("lines, the second wider") + 8);
    EXPECT_EQ(tip->getRect().height, 2 * LineHeight());
    // A new text while shown shows at once; clearing hides.
    tip->setTip(MakeNativeString("Now").get());
    EXPECT_TRUE(tip->isShowing());
    EXPECT_EQ(tip->getRect().width, Width("Now") + 8);
    tip->clearTip();
    EXPECT_FALSE(tip->isShowing());
    EXPECT_EQ(pending(), nullptr);
}

TEST_F(TooltipTest, NothingOpensWhenTipsAreOffTheWindowIsInactiveOrThePointerLeft) {
    Xotooltipdelay = 0;
    tip->updatePosition(20, 30, card);
    tip->setTip(MakeNativeString("Off").get());
    EXPECT_EQ(pending(), nullptr);
    Xotooltipdelay = 500;
    tip->clearTip();

    stack->setState(false, kXoObjectStateFocused);
    tip->setTip(MakeNativeString("Inactive").get());
    fire();
    EXPECT_FALSE(tip->isShowing());
    tip->clearTip();

    stack->setState(true, kXoObjectStateFocused);
    tip->setTip(MakeNativeString("Left").get());
    tip->updatePosition(250, 30, card);
    fire();
    EXPECT_FALSE(tip->isShowing());
    // A card being deleted is forgotten.
    tip->updatePosition(20, 30, card);
    tip->forgetCard(card);
    fire();
    EXPECT_FALSE(tip->isShowing());
}

} // namespace
