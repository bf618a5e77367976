// The tooltip window: its waits (the delay after the pointer rests, the lifetime after the last
// move), the text that shows once until it changes, the size of one and two lines, and the
// cases where nothing opens (tips off, an inactive window, the pointer off the card), and what
// its window shows: its colour, its border and its lines.
#include "controls/control_text.h"
#include "controls/tooltip.h"
#include "foundation/values/name.h"
#include "objects/dispatch.h"
#include "objects/object_value_types.h"
#include "rendering/drawing_context.h"
#include "rendering/engine_fonts.h"
#include "rendering/tests/drawing_test_support.h"
#include "runtime/display.h"
#include "script/tests/script_test_support.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <cmath>
#include <vector>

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

TEST_F(TooltipTest, ItsCardDrawsTheTipInItsColourWithABorderAndItsLines) {
    tip->updatePosition(20, 30, card);
    tip->setTip(MakeNativeString("Install here\nor elsewhere").get());
    fire();
    ASSERT_TRUE(tip->isShowing());
    uint32_t width = tip->getRect().width, height = tip->getRect().height;
    std::vector<uint32_t> pixels(size_t(width) * height, 0);
    {
        XoRasterContext context(width, height, width * 4, pixels.data(), true);
        ASSERT_TRUE(context.isValid());
        XoCard* face = tip->getCurrentCard();
        ASSERT_NE(face, nullptr);
        face->draw(&context, XoRectangle{0, 0, uint16_t(width), uint16_t(height)});
    }
    auto at = [&](uint32_t x, uint32_t y) { return pixels[size_t(y) * width + x]; };
    EXPECT_EQ(at(0, 0), 0xFF000000u) << "the border";
    EXPECT_EQ(at(width - 1, height - 1), 0xFF000000u);
    EXPECT_EQ(at(1, 1), 0xFFFFFFCFu) << "the tooltip colour";
    EXPECT_EQ(at(2, height - 2), 0xFFFFFFCFu);
    // Ink in each line's band, none in the margin left of the text.
    int32_t line = LineHeight();
    for (int32_t band = 0; band < 2; band++) {
        size_t ink = 0;
        for (uint32_t y = uint32_t(band * line + 1); y < uint32_t((band + 1) * line) && y < height - 1; y++)
            for (uint32_t x = 1; x < width - 1; x++)
                ink += (at(x, y) & 0xFF) < 0x80;
        EXPECT_GT(ink, 10u) << "line " << band;
    }
    for (uint32_t y = 1; y < height - 1; y++)
        EXPECT_EQ(at(2, y), 0xFFFFFFCFu) << y;
    XoImageBitmap bitmap = {width, height, width * 4, pixels.data(), false, false};
    XoTestExpectGoldenBitmap(&bitmap, "tooltip");
    tip->clearTip();
}

} // namespace
