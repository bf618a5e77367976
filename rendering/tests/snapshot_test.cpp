// Object snapshots and overlap tests over a stack of painted controls: a card draws its
// background and its controls in layer order, a control snapshot covers its rectangle at any
// scale, a closed control without an owner borrows the default stack's card, and the overlap
// test compares rectangles or pixels at each threshold.
#include "objects/control.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/tests/object_test_support.h"
#include "rendering/drawing_context.h"
#include "rendering/snapshot.h"
#include "rendering/tests/drawing_test_support.h"
#include "rendering/tests/stack_fixture.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// A control that fills its rectangle with a colour at an alpha.
class PaintedControl : public XoControl {
  public:
    PaintedControl(XoColor colour, uint8_t alpha) : m_colour(colour), m_alpha(alpha) {}
    uint32_t getTypeCode() const override { return kXoObjectTypeGraphic; }
    const char* getTypeName() const override { return "graphic"; }
    void draw(XoContext* context, const XoRectangle&, bool, bool) override {
        context->setForeground(m_colour);
        context->setOpacity(m_alpha);
        context->begin(false);
        context->fillRect(getRect(), false);
        context->end();
        draws++;
    }
    int draws = 0;

  private:
    XoColor m_colour;
    uint8_t m_alpha;
};

class SnapshotTest : public XoStackCardFixture {
  protected:
    SnapshotTest() : XoStackCardFixture({100, 50, 64, 48}) {}
    void TearDown() override {
        for (XoImageBitmap* bitmap : bitmaps)
            XoImageBitmapDestroy(bitmap);
        XoStackCardFixture::TearDown();
    }
    PaintedControl* Add(const XoRectangle& rect, XoColor colour, uint8_t alpha = 255, bool on_card = true) {
        auto* control = new PaintedControl(colour, alpha);
        control->setIdValue(stack->newId());
        control->setParent(stack);
        control->setRect(rect);
        stack->appendControl(control);
        if (on_card) card->addControl(control);
        return control;
    }
    XoImageBitmap* Snap(XoObject* object, const XoRectangle* region = nullptr, const XoPoint* size = nullptr,
                        double scale = 1) {
        XoImageBitmap* bitmap = nullptr;
        if (!XoObjectSnapshot(object, region, size, scale, false, bitmap)) return nullptr;
        bitmaps.push_back(bitmap);
        return bitmap;
    }
    static uint32_t At(const XoImageBitmap* bitmap, int x, int y) {
        return XoImageBitmapGetPixel(bitmap, x, y);
    }

    std::vector<XoImageBitmap*> bitmaps;
};

TEST_F(SnapshotTest, ACardDrawsItsColourThenItsControlsBottomFirstAndLeavesThemClosed) {
    card->setOwnColor(1, {0x2020, 0x8080, 0x2020}, nullptr);
    PaintedControl* below = Add({10, 10, 20, 10}, {0xFFFF, 0, 0});
    PaintedControl* above = Add({20, 15, 20, 10}, {0, 0, 0xFFFF});
    PaintedControl* hidden = Add({0, 30, 10, 10}, {0, 0, 0});
    hidden->setFlag(false, kXoObjectFlagVisible);

    XoImageBitmap* bitmap = Snap(card);
    ASSERT_NE(bitmap, nullptr);
    // The card follows its stack's size.
    EXPECT_EQ(bitmap->width, 64u);
    EXPECT_EQ(bitmap->height, 48u);
    EXPECT_EQ(At(bitmap, 0, 0), 0xFF208020u);
    EXPECT_EQ(At(bitmap, 12, 12), kRed);
    EXPECT_EQ(At(bitmap, 25, 17), kBlue); // the top layer wins the overlap
    EXPECT_EQ(At(bitmap, 35, 22), kBlue);
    EXPECT_EQ(At(bitmap, 5, 35), 0xFF208020u); // hidden: not drawn
    EXPECT_EQ(hidden->draws, 0);
    EXPECT_EQ(card->getOpenCount(), 0u);
    EXPECT_EQ(below->getOpenCount(), 0u);
    EXPECT_EQ(above->getOpenCount(), 0u);
    XoTestExpectGoldenBitmap(bitmap, "snapshot_card_layers");

    // Without a colour of its own the card takes its stack's, and the root's fixed one below it.
    card->removeOwnColor(1);
    stack->setOwnColor(1, {0xFFFF, 0xFFFF, 0}, nullptr);
    EXPECT_EQ(At(Snap(card), 0, 0), 0xFFFFFF00u);
    stack->removeOwnColor(1);
    EXPECT_EQ(At(Snap(card), 0, 0), 0xFFC0C0C0u);

    // A region clips the area.
    XoRectangle region = {10, 10, 5, 5};
    bitmap = Snap(card, &region);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 5u);
    EXPECT_EQ(At(bitmap, 0, 0), kRed);
}

TEST_F(SnapshotTest, AControlSnapshotCoversItsRectangleAtTheScaleOrSizeAsked) {
    PaintedControl* control = Add({10, 10, 10, 10}, {0xFFFF, 0, 0});
    XoImageBitmap* bitmap = Snap(control, nullptr, nullptr, 2);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 20u);
    EXPECT_EQ(bitmap->height, 20u);
    EXPECT_EQ(XoPixelPremultiply(At(bitmap, 19, 19)), kRed);

    XoPoint size = {40, 5};
    bitmap = Snap(control, nullptr, &size);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->width, 40u);
    EXPECT_EQ(bitmap->height, 5u);
    EXPECT_EQ(At(bitmap, 39, 4), kRed);

    // An empty area, a stack and no object give none.
    XoRectangle outside = {200, 200, 5, 5};
    EXPECT_EQ(Snap(control, &outside), nullptr);
    EXPECT_EQ(Snap(stack), nullptr);
}

TEST_F(SnapshotTest, AClosedControlWithoutAnOwnerBorrowsTheDefaultStacksCardForTheDuration) {
    PaintedControl* loose = Add({0, 0, 4, 4}, {0xFFFF, 0, 0}, 255, false);
    loose->setParent(nullptr);
    XoImageBitmap* bitmap = Snap(loose);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(At(bitmap, 3, 3), kRed);
    EXPECT_EQ(loose->draws, 1);
    EXPECT_EQ(loose->getParent(), nullptr);
    EXPECT_EQ(loose->getOpenCount(), 0u);
    loose->setParent(stack);
}

TEST_F(SnapshotTest, OverlapsCompareRectanglesOrPixelsAtTheThreshold) {
    // Two controls overlapping on a strip where the upper one is half transparent.
    PaintedControl* solid = Add({0, 0, 20, 20}, {0xFFFF, 0, 0});
    PaintedControl* faint = Add({15, 15, 20, 20}, {0, 0, 0xFFFF}, 128);
    PaintedControl* apart = Add({40, 40, 5, 5}, {0, 0, 0xFFFF});
    struct Case {
        XoObject *first, *second;
        uint32_t threshold;
        bool overlaps;
    } cases[] = {
        {solid, faint, 0, true},
        {solid, faint, 1, true},
        {solid, faint, 128, true},
        {solid, faint, 129, false},
        {solid, faint, 256, false},
        {solid, apart, 0, false},
        // Against the opaque card an alpha must exceed the threshold.
        {card, faint, 127, true},
        {card, faint, 128, false},
        {card, solid, 255, false},
        {card, solid, 254, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoObjectIntersects(c.first, c.second, c.threshold), c.overlaps)
            << c.first->getTypeName() << " " << c.second->getTypeName() << " at " << c.threshold;

    // A second stack whose window overlaps: cards intersect whatever the threshold.
    auto* other = new XoStack();
    other->setNameFromCString("Other");
    Xodispatcher->appendStack(other);
    ASSERT_TRUE(other->makeScriptOnly(kXoEmptyString));
    other->setRect({150, 80, 64, 48});
    EXPECT_TRUE(XoObjectIntersects(card, other->getCurrentCard(), 255));
    other->setRect({300, 80, 64, 48});
    EXPECT_FALSE(XoObjectIntersects(card, other->getCurrentCard(), 0));
    delete other;
}

TEST_F(SnapshotTest, ARunningRubberBandIsDrawnOverTheControls) {
    card->setOwnColor(1, {0x8080, 0x8080, 0x8080}, nullptr);
    Add({10, 10, 20, 10}, {0xFFFF, 0, 0});
    Xorubberband = {5, 5, 30, 20};
    EXPECT_EQ(At(Snap(card), 5, 5), 0xFF808080u) << "no band while none runs";
    card->setState(true, kXoCardStateRubberBand);
    XoImageBitmap* bitmap = Snap(card);
    ASSERT_NE(bitmap, nullptr);
    // A dash of black and white along the edge; inside and outside untouched.
    uint32_t edge[8];
    for (int x = 0; x < 8; ++x)
        edge[x] = At(bitmap, 5 + x, 5);
    for (int x = 0; x < 8; ++x)
        EXPECT_TRUE(edge[x] == 0xFF000000u || edge[x] == 0xFFFFFFFFu) << x;
    EXPECT_NE(edge[1], edge[5]);
    EXPECT_EQ(At(bitmap, 5, 4), 0xFF808080u) << "the frame lies on the rectangle";
    EXPECT_EQ(At(bitmap, 12, 12), kRed);
    EXPECT_EQ(At(bitmap, 40, 30), 0xFF808080u);
    card->setState(false, kXoCardStateRubberBand);
}

} // namespace
