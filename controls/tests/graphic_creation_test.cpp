// Making graphics with the graphic tool through the headless entry points: a rectangle spans the
// press and the pointer, a line with Shift keeps its length and rounds its angle, points snap to
// the grid, a curve gathers the moves, a polygon takes a vertex per press and ends on its first
// point or a double click, the new graphic is the template's copy in its style on the card's top
// layer with "newGraphic" sent at the end.
#include "controls/graphic.h"
#include "controls/graphic_creation.h"
#include "exec/interface_settings.h"
#include "objects/dispatch.h"
#include "objects/message_path.h"
#include "objects/template_objects.h"
#include "rendering/tests/stack_fixture.h"
#include "stacks/card.h"
#include "stacks/stack.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

class GraphicCreationTest : public XoStackCardFixture {
  protected:
    GraphicCreationTest() : XoStackCardFixture({100, 50, 200, 150}) {}
    void SetUp() override {
        XoStackCardFixture::SetUp();
        Xogrid = false;
    }
    void TearDown() override {
        XoGraphicToolCancel();
        Xogrid = true;
        Xogridsize = 4;
        Xoslices = 16;
        XoStackCardFixture::TearDown();
    }
    // A press with the graphic tool, the template graphic in the style first.
    XoGraphic* Press(uint32_t style, int16_t x, int16_t y) {
        XoGraphic* templ = XoGraphic::From(XoTemplateObjectGet(kXoTemplateGraphic));
        EXPECT_NE(templ, nullptr);
        if (templ == nullptr) return nullptr;
        uint32_t saved = templ->getStyle();
        templ->setStyleValue(style);
        XoGraphic* graphic = XoGraphicToolMouseDown(card, kXoGraphicTool, x, y, 0);
        templ->setStyleValue(saved);
        EXPECT_TRUE(graphic != nullptr && graphic->getStyle() == style);
        return graphic;
    }
    // The points as "x,y x,y ...".
    static std::string Points(const XoGraphic* graphic) {
        std::ostringstream text;
        for (uint32_t i = 0; i < graphic->getPointCount(); ++i)
            text << (i == 0 ? "" : " ") << graphic->getPoints()[i].x << "," << graphic->getPoints()[i].y;
        return text.str();
    }
};

std::string Text(const XoRectangle& r) {
    std::ostringstream text;
    text << r.x << "," << r.y << "," << r.width << "," << r.height;
    return text.str();
}

TEST_F(GraphicCreationTest, OnlyTheGraphicToolMakesGraphics) {
    EXPECT_TRUE(XoGraphicToolIsCreation(kXoGraphicTool));
    for (uint32_t tool : {1u, 16u, 5u, 13u, 14u, 17u, 18u, 19u, 20u}) {
        SCOPED_TRACE(tool);
        EXPECT_FALSE(XoGraphicToolIsCreation(tool));
        EXPECT_EQ(XoGraphicToolMouseDown(card, tool, 10, 10, 0), nullptr);
    }
    EXPECT_FALSE(XoGraphicToolMouseMove(20, 20, 0));
    EXPECT_FALSE(XoGraphicToolMouseUp(20, 20));
}

TEST_F(GraphicCreationTest, ARectangleSpansThePressAndThePointer) {
    card->setScriptValue(MakeNativeString(Logger("on", "newGraphic", "new")).get());
    XoGraphic* graphic = Press(kXoGraphicStyleRectangle, 40, 30);
    ASSERT_NE(graphic, nullptr);
    EXPECT_EQ(graphic->getParent(), card);
    EXPECT_NE(graphic->getId(), 0u);
    EXPECT_EQ(XoGraphicToolCurrent(), graphic);
    EXPECT_TRUE(XoGraphicToolMouseMove(60, 45, 0));
    EXPECT_EQ(Text(graphic->getRect()), "40,30,21,16");
    EXPECT_EQ(Log(), "") << "the new message waits for the release";
    // Back above and left of the press: the rectangle turns over.
    EXPECT_TRUE(XoGraphicToolMouseMove(30, 20, 0));
    EXPECT_EQ(Text(graphic->getRect()), "30,20,11,11");
    EXPECT_TRUE(XoGraphicToolMouseUp(50, 50));
    EXPECT_EQ(Text(graphic->getRect()), "40,30,11,21");
    EXPECT_EQ(XoGraphicToolCurrent(), nullptr);
    EXPECT_EQ(Log(), "new;");
    EXPECT_FALSE(graphic->hasState(kXoControlStateCreatedByDrag));
    // It is the card's top layer.
    EXPECT_EQ(card->getLayers()->previousEntry()->getControl(), graphic);
}

TEST_F(GraphicCreationTest, ALineWithShiftRoundsItsAngle) {
    XoGraphic* graphic = Press(kXoGraphicStyleLine, 10, 10);
    ASSERT_NE(graphic, nullptr);
    EXPECT_TRUE(XoGraphicToolMouseMove(50, 30, 0));
    EXPECT_EQ(Points(graphic), "10,10 50,30");
    // 16 slices: 26.6 degrees rounds to 22.5, the length (44.7) kept.
    EXPECT_TRUE(XoGraphicToolMouseMove(50, 30, 0x1));
    EXPECT_EQ(Points(graphic), "10,10 51,27");
    Xoslices = 4;
    EXPECT_TRUE(XoGraphicToolMouseMove(50, 30, 0x1));
    EXPECT_EQ(Points(graphic), "10,10 54,10");
    Xoslices = 16;
    EXPECT_TRUE(XoGraphicToolMouseUp(50, 30));
    EXPECT_EQ(XoGraphicToolCurrent(), nullptr);
}

TEST_F(GraphicCreationTest, OnTheGridThePressAndTheCornersSnap) {
    Xogrid = true;
    Xogridsize = 10;
    XoGraphic* graphic = Press(kXoGraphicStyleOval, 14, 26);
    ASSERT_NE(graphic, nullptr);
    XoGraphicToolMouseMove(44, 51, 0);
    EXPECT_EQ(Text(graphic->getRect()), "10,30,31,21");
    XoGraphicToolMouseUp(44, 51);
    // A line's ends too.
    XoGraphic* line = Press(kXoGraphicStyleLine, 14, 26);
    XoGraphicToolMouseMove(44, 51, 0);
    EXPECT_EQ(Points(line), "10,30 40,50");
    XoGraphicToolMouseUp(44, 51);
}

TEST_F(GraphicCreationTest, ACurveGathersEveryMove) {
    XoGraphic* graphic = Press(kXoGraphicStyleCurve, 5, 5);
    ASSERT_NE(graphic, nullptr);
    for (int16_t i = 1; i <= 4; ++i)
        XoGraphicToolMouseMove(int16_t(5 + i * 3), int16_t(5 + i), 0);
    XoGraphicToolMouseUp(17, 9);
    EXPECT_EQ(Points(graphic), "8,6 11,7 14,8 17,9");
}

TEST_F(GraphicCreationTest, APolygonTakesAVertexPerPressAndEndsOnItsFirstPoint) {
    XoGraphic* graphic = Press(kXoGraphicStylePolygon, 10, 10);
    ASSERT_NE(graphic, nullptr);
    XoGraphicToolMouseMove(40, 10, 0);
    EXPECT_TRUE(XoGraphicToolMouseUp(40, 10)) << "a release goes on";
    EXPECT_EQ(XoGraphicToolCurrent(), graphic);
    EXPECT_EQ(XoGraphicToolMouseDown(card, kXoGraphicTool, 40, 10, 0), graphic);
    XoGraphicToolMouseMove(40, 40, 0);
    XoGraphicToolMouseDown(card, kXoGraphicTool, 40, 40, 0);
    XoGraphicToolMouseMove(10, 10, 0);
    EXPECT_EQ(Points(graphic), "10,10 40,10 40,40 10,10");
    // A press on the first point closes it.
    XoGraphicToolMouseDown(card, kXoGraphicTool, 10, 10, 0);
    EXPECT_EQ(XoGraphicToolCurrent(), nullptr);
    EXPECT_EQ(Points(graphic), "10,10 40,10 40,40 10,10");

    // A double click ends another one, dropping the vertex of its second press.
    XoGraphic* open = Press(kXoGraphicStylePolygon, 60, 60);
    XoGraphicToolMouseMove(80, 60, 0);
    XoGraphicToolMouseDown(card, kXoGraphicTool, 80, 60, 0);
    XoGraphicToolMouseMove(80, 80, 0);
    XoGraphicToolMouseDown(card, kXoGraphicTool, 80, 80, 0);
    EXPECT_TRUE(XoGraphicToolDoubleUp(80, 80));
    EXPECT_EQ(Points(open), "60,60 80,60 80,80");
    EXPECT_EQ(XoGraphicToolCurrent(), nullptr);
}

} // namespace
