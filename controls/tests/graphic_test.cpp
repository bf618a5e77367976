// The graphic control: its defaults, the geometry between points and rectangles (outer and
// inner rectangles, refitting, resizing without drift, flips), closing subpaths, the record at
// every version with its extended block, hostile records, the gradients' ramp text, and the hit
// tests by style.
#include "controls/graphic.h"
#include "controls/graphic_edit_tool.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "objects/input_state.h"
#include "objects/tests/object_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <vector>

// This stays in the global namespace, beside XoPoint, because the vector comparisons below find it
// by argument-dependent lookup. Inside the unnamed namespace, std::vector's own operator== would
// not see it.
bool operator==(const XoPoint& a, const XoPoint& b) {
    return a.x == b.x && a.y == b.y;
}

namespace {

using namespace stacks_test;

// Copies the list into a block from XoMemoryAllocateCopy, the kind that takePoints and
// CloseSubpaths are given here. The caller must hand the block over or release it with
// XoMemoryDeallocate. The check is an EXPECT because ASSERT macros can't be used in a function
// that returns a value.
XoPoint* Points(std::vector<XoPoint> points) {
    void* block = nullptr;
    EXPECT_TRUE(XoMemoryAllocateCopy(points.data(), points.size() * sizeof(XoPoint), block));
    return static_cast<XoPoint*>(block);
}

// Returns a copy, so a list taken before a resize can still be compared after the graphic has
// changed its own points.
std::vector<XoPoint> PointsOf(const XoGraphic& graphic) {
    return {graphic.getPoints(), graphic.getPoints() + graphic.getPointCount()};
}

bool SameRect(const XoRectangle& a, const XoRectangle& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Sets the points and then derives the rectangle from them. Furnish calls takePoints directly
// instead, and so keeps the rectangle it has already set.
void SetPoints(XoGraphic& graphic, std::vector<XoPoint> points) {
    graphic.takePoints(Points(points), uint32_t(points.size()));
    graphic.recomputeRect();
}

// The result begins with the record's kind byte, which Load strips again.
Bytes Record(XoGraphic& graphic, uint32_t version) {
    return Written([&](XoObjectOutputStream& stream) { return graphic.save(stream, 0, false, version); });
}

// Reads a record (after its kind byte) followed by the next record's kind byte, which the
// reader must leave; the status.
uint32_t Load(XoGraphic& graphic, const Bytes& record, uint32_t version) {
    // The kind byte is dropped because load starts after it. The group end byte stands in for the
    // next record, so a reader that takes one byte too many or too few shows up in the check
    // below.
    Input input(Bytes(record.begin() + 1, record.end()) + B({kXoStackFileRecordGroupEnd}), version >= 7000);
    uint32_t status = graphic.load(*input, version);
    uint8_t next = 0;
    // The stream position matters just for a record that was accepted; after a refusal the status
    // alone is the result.
    if (status == kXoIOStatusOk) {
        EXPECT_EQ(XoIOReadUInt8(next, *input), kXoIOStatusOk);
        EXPECT_EQ(next, kXoStackFileRecordGroupEnd);
    }
    return status;
}

class GraphicTest : public ScriptErrorsFixture {};

TEST_F(GraphicTest, ANewGraphicHasTheDrawingDefaults) {
    XoGraphic graphic;
    EXPECT_EQ(graphic.getStyle(), kXoGraphicStyleRectangle);
    EXPECT_EQ(graphic.getLineSize(), 1);
    EXPECT_EQ(graphic.getArcAngle(), 360);
    EXPECT_EQ(graphic.getRoundRadius(), 15);
    // HostileRecordsAreRefused finds the point count by searching for this 3 in the bytes, so a
    // new default needs a new pattern there.
    EXPECT_EQ(graphic.getArrowSize(), 3);
    EXPECT_EQ(graphic.getPolySides(), 4);
    EXPECT_FLOAT_EQ(graphic.getMiterLimit(), 10.0f);
    // Furnish never sets this flag, so the antialiasing check in the round trip test rests on this
    // default.
    EXPECT_TRUE(graphic.hasFlag(kXoGraphicFlagAntialiased));
    EXPECT_EQ(graphic.getCapStyle(), kXoGraphicCapRound);
    EXPECT_EQ(graphic.getJoinStyle(), kXoGraphicJoinRound);
    EXPECT_EQ(graphic.getFillRule(), kXoGraphicFillRuleNone);
    EXPECT_FALSE(graphic.hasFlag(uint32_t(kXoGraphicFlagFilled) | uint32_t(kXoObjectFlagShowBorder)));
    EXPECT_EQ(graphic.getTypeCode(), kXoObjectTypeGraphic);
}

TEST_F(GraphicTest, OuterAndInnerRectanglesByStyle) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStyleLine);
    graphic.setLineSizeValue(4);
    // Line size 4: three pixels on every side.
    EXPECT_TRUE(SameRect(graphic.getOuterRect({10, 10, 20, 20}), {7, 7, 26, 26}));
    // The inner rectangle undoes the outer one: 7 + 3 = 10 and 26 - 6 = 20.
    EXPECT_TRUE(SameRect(graphic.getInnerRect({7, 7, 26, 26}), {10, 10, 20, 20}));
    // Square caps reach 1.414 times further; arrows reach their own extent.
    graphic.setCapStyleValue(kXoGraphicCapSquare);
    // 4 · 1.414 is 5.656, rounded up to 6, and 6 / 2 + 1 gives 4 pixels a side: 10 - 4 = 6 and 20
    // + 8 = 28.
    EXPECT_TRUE(SameRect(graphic.getOuterRect({10, 10, 20, 20}), {6, 6, 28, 28}))
        << "ceil(4 · 1.414) / 2 + 1";
    graphic.setFlag(true, kXoGraphicFlagEndArrow);
    // 4 · 11 is 44, shifted right by 3 is 5, so the extent is 3 + 5 + 2 = 10 and the outer
    // rectangle {0, 0, 40, 40}. The square cap is still set, but its 4 pixels are not added on
    // top.
    int32_t extent = 3 + ((4 * (3 + 8)) >> 3) + 2;
    EXPECT_TRUE(SameRect(
        graphic.getOuterRect({10, 10, 20, 20}),
        {int16_t(10 - extent), int16_t(10 - extent), uint16_t(20 + 2 * extent), uint16_t(20 + 2 * extent)}));
    // dontResize leaves both alone.
    graphic.setFlag(true, kXoGraphicFlagDontResize);
    EXPECT_TRUE(SameRect(graphic.getOuterRect({10, 10, 20, 20}), {10, 10, 20, 20}));
}

TEST_F(GraphicTest, AFlatPolygonIsStillEightPixelsHigh) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStylePolygon);
    graphic.setLineSizeValue(0);
    SetPoints(graphic, {{10, 50}, {90, 50}});
    // Both points have y 50, so the height from the points alone would be 0. It is raised to 8 and
    // centred on the line: 50 - 4 = 46. The width stays the plain 90 - 10 = 80.
    EXPECT_EQ(graphic.getRect().height, 8);
    EXPECT_EQ(graphic.getRect().y, 46);
    EXPECT_EQ(graphic.getRect().width, 80);
}

TEST_F(GraphicTest, ResizingScalesFromTheReferenceCopyWithoutDrift) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStylePolygon);
    SetPoints(graphic, {{10, 10}, {37, 10}, {23, 31}, {10, 10}});
    std::vector<XoPoint> first = PointsOf(graphic);
    XoRectangle rect = graphic.getRect();
    graphic.setRect({rect.x, rect.y, uint16_t(rect.width * 3 + 1), uint16_t(rect.height + 7)});
    // Squeezing a shape 27 by 21 into so small a rectangle rounds its coordinates. Scaling back up
    // from those rounded points could not restore the first list, so the equality below holds only
    // if the scaling starts from unrounded reference points.
    graphic.setRect({rect.x, rect.y, 13, 9});
    graphic.setRect(rect);
    EXPECT_EQ(PointsOf(graphic), first);
    // A move keeps the shape and moves every point.
    graphic.setRect({int16_t(rect.x + 5), int16_t(rect.y - 2), rect.width, rect.height});
    // The first point (10, 10) moves by (5, -2) to (15, 8).
    EXPECT_TRUE(PointsOf(graphic)[0] == (XoPoint{15, 8}));
}

TEST_F(GraphicTest, AVerticalLineSpreadsWhenWidened) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStyleLine);
    graphic.setLineSizeValue(0);
    // Both x values are equal, so the points have no width of their own to scale by.
    SetPoints(graphic, {{20, 0}, {20, 40}});
    graphic.setRect({0, 0, 50, 40});
    std::vector<XoPoint> points = PointsOf(graphic);
    EXPECT_NE(points[0].x, points[1].x) << "the reference copy is one pixel wide, not zero";
    EXPECT_EQ(points[1].y, 40);
}

TEST_F(GraphicTest, FlipsMirrorThePointsWithinTheirRectangle) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStyleLine);
    graphic.setLineSizeValue(0);
    SetPoints(graphic, {{0, 0}, {30, 10}});
    graphic.flipHorizontal();
    // Each x becomes left + right - x, here 30 - x, and y is kept. The vertical flip then does the
    // same with 10 - y, so the two flips together swap the ends of the line.
    EXPECT_EQ(PointsOf(graphic), (std::vector<XoPoint>{{30, 0}, {0, 10}}));
    graphic.flipVertical();
    EXPECT_EQ(PointsOf(graphic), (std::vector<XoPoint>{{30, 10}, {0, 0}}));
}

TEST_F(GraphicTest, ClosingSubpathsAddsTheFirstPointOfEachOpenShape) {
    // A point of (-32768, -32768) separates subpaths. The first shape is open and gets (0, 0)
    // inserted before its separator; the second already ends on its first point, and the trailing
    // separator opens nothing to close. The count goes from 8 to 9, and the result is read through
    // the same two variables.
    XoPoint* points =
        Points({{0, 0}, {5, 0}, {5, 5}, {-32768, -32768}, {9, 9}, {10, 9}, {9, 9}, {-32768, -32768}});
    uint32_t count = 8;
    ASSERT_TRUE(XoGraphic::CloseSubpaths(kXoGraphicStylePolygon, points, count));
    EXPECT_EQ(
        std::vector<XoPoint>(points, points + count),
        (std::vector<XoPoint>{
            {0, 0}, {5, 0}, {5, 5}, {0, 0}, {-32768, -32768}, {9, 9}, {10, 9}, {9, 9}, {-32768, -32768}}));
    XoMemoryDeallocate(points);
    // A list that would pass 65535 points is refused and left alone.
    std::vector<XoPoint> many(65535, XoPoint{1, 1});
    // The last point must differ from the first, or the list would count as closed and need no
    // more room. Closing it would take a 65536th point.
    many.back() = {2, 2};
    points = Points(many);
    count = 65535;
    EXPECT_FALSE(XoGraphic::CloseSubpaths(kXoGraphicStylePolygon, points, count));
    EXPECT_EQ(count, 65535u);
    XoMemoryDeallocate(points);
}

// One graphic of each kind of record the writer makes.
void Furnish(XoGraphic& graphic, uint32_t style) {
    graphic.setIdValue(1004);
    graphic.setNameFromCString("Shape");
    graphic.setStyleValue(style);
    graphic.setRectAndGeometry({10, 20, 30, 40});
    graphic.setLineSizeValue(3);
    graphic.setAngleValue(45);
    if (style == kXoGraphicStylePolygon) {
        graphic.takeMarkerPoints(Points({{-2, -2}, {2, 2}}), 2);
        graphic.setMarkerLineSizeValue(2);
    }
    if (style == kXoGraphicStylePolygon || style == kXoGraphicStyleLine)
        graphic.takePoints(Points({{10, 20}, {-32768, -32768}, {40, 60}}), 3);
    const uint8_t dashes[] = {4, 2};
    graphic.setDashesValue(dashes, 2);
    graphic.setFlag(true, kXoGraphicFlagDashes);
    // The accented letter makes the text conversion of each version matter; plain ASCII would hide
    // a wrong encoding.
    graphic.setLabelValue(StrUTF8("Caf\xC3\xA9").get());
    if (style == kXoGraphicStyleOval) {
        graphic.setStartAngleValue(30);
        graphic.setArcAngleValue(200);
        graphic.setFillGradient(XoGradientCreateDefault(graphic.getRect()));
        graphic.setMiterLimitValue(4.5f);
        graphic.setMarginValues(1, 2, 3, 4);
    }
}

TEST_F(GraphicTest, RecordsReadAndWriteTheSameBytesAtEveryVersion) {
    for (uint32_t version : {2400u, 2700u, 5500u, 7000u, 8100u}) {
        for (uint32_t style : {kXoGraphicStyleRectangle, kXoGraphicStyleRoundRect, kXoGraphicStylePolygon,
                               kXoGraphicStyleOval, kXoGraphicStyleRegular, kXoGraphicStyleLine}) {
            XoGraphic source;
            Furnish(source, style);
            Bytes bytes = Record(source, version);
            ASSERT_EQ(bytes.front(), kXoStackFileRecordGraphic);
            XoGraphic read;
            ASSERT_EQ(Load(read, bytes, version), kXoIOStatusOk) << version << " " << style;
            EXPECT_EQ(read.getStyle(), style);
            EXPECT_EQ(read.getAngle(), 45);
            EXPECT_EQ(read.getLineSize(), 3);
            EXPECT_EQ(Utf8(read.getLabel()), "Caf\xC3\xA9") << version;
            EXPECT_EQ(read.getDashCount(), 2);
            EXPECT_EQ(PointsOf(read), PointsOf(source));
            // The source has the flag at every version, but a graphic read from a 2400 record
            // comes back without it.
            EXPECT_EQ(read.hasFlag(kXoGraphicFlagAntialiased), version >= 2700) << version;
            if (style == kXoGraphicStyleOval && version >= 2700) {
                EXPECT_EQ(read.getArcAngle(), 200);
                EXPECT_FLOAT_EQ(read.getMiterLimit(), 4.5f);
                ASSERT_NE(read.getFillGradient(), nullptr);
                EXPECT_EQ(read.getFillGradient()->stopCount, 2);
                // The margins were set as 1, 2, 3, 4, and the right one is the second argument.
                EXPECT_EQ(read.getRightMargin(), 2);
            }
            // Writing the graphic again covers the fields that no getter above looks at. Version
            // 2400 is left out, since what is read there already differs from the source in its
            // antialiasing.
            if (version >= 2700) {
                EXPECT_EQ(Record(read, version), bytes) << version << " " << style;
            }
        }
    }
}

TEST_F(GraphicTest, DashesOfZerosAreDroppedButTheFlagStays) {
    XoGraphic source;
    source.setIdValue(1004);
    const uint8_t zeros[] = {0, 0};
    source.setDashesValue(zeros, 2);
    source.setFlag(true, kXoGraphicFlagDashes);
    XoGraphic read;
    ASSERT_EQ(Load(read, Record(source, 8100), 8100), kXoIOStatusOk);
    // Two dashes were set, but a pattern of nothing but zeros comes back with a count of 0, so a
    // graphic can have the dashes flag and no dashes.
    EXPECT_EQ(read.getDashCount(), 0);
    EXPECT_TRUE(read.hasFlag(kXoGraphicFlagDashes));
}

TEST_F(GraphicTest, HostileRecordsAreRefused) {
    XoGraphic source;
    Furnish(source, kXoGraphicStyleLine);
    Bytes bytes = Record(source, 8100);
    // Every truncation fails cleanly.
    for (size_t length = 1; length < bytes.size(); length++) {
        XoGraphic read;
        EXPECT_NE(Load(read, Bytes(bytes.begin(), bytes.begin() + length), 8100), kXoIOStatusOk) << length;
    }
    // A point count far beyond the bytes left is refused before anything is allocated.
    XoGraphic plain;
    plain.setIdValue(1004);
    plain.setStyleValue(kXoGraphicStyleLine);
    Bytes record = Record(plain, 8100);
    // The record ends with arrow size, point count 0 and the property sets: make the count 65535.
    ASSERT_GE(record.size(), 4u);
    for (size_t at = record.size() - 1; at >= 2; at--) {
        // Matches the bytes 0, 3, 0, 0: the default arrow size 3 and the point count 0, each in
        // two bytes with the high byte first. The search runs backwards because both lie near the
        // end of the record. Only the count is overwritten, giving 0, 3, 0xFF, 0xFF.
        if (record[at - 1] == 0 && record[at] == 0 && record[at - 3] == 0 && record[at - 2] == 3) {
            record[at - 1] = 0xFF;
            record[at] = 0xFF;
            break;
        }
    }
    XoGraphic read;
    EXPECT_NE(Load(read, record, 8100), kXoIOStatusOk);
    // The refused count must not be left in the graphic without points behind it.
    EXPECT_EQ(read.getPointCount(), 0u);
}

TEST_F(GraphicTest, RampsPrintInFourOrFiveFieldsAndSortWhenOutOfOrder) {
    XoGradient* gradient = XoGradientCreateDefault({0, 0, 100, 100});
    ASSERT_NE(gradient, nullptr);
    EXPECT_EQ(gradient->ramp[0].step, 0xff00u);
    // The stops come in the order 1, 0 and must be sorted by offset. The first has four fields and
    // so is opaque; the second has alpha 128 as its fifth, which gives 0x80 at the top of the
    // colour 0x80ff0000.
    ASSERT_TRUE(XoGradientParseRamp(*gradient, StrUTF8("1,0,0,255\n0,255,0,0,128").get()));
    EXPECT_EQ(gradient->stopCount, 2);
    EXPECT_EQ(gradient->ramp[0].offset, 0u);
    EXPECT_EQ(gradient->ramp[0].colour, 0x80ff0000u);
    XoStringRef text = nullptr;
    ASSERT_TRUE(XoGradientFormatRamp(*gradient, text));
    // Offsets print with five decimals. The alpha is written for the stop with 128 but left out
    // for the opaque one, so a ramp can mix four and five fields.
    EXPECT_EQ(Utf8(text), "0.00000,255,0,0,128\n1.00000,0,0,255");
    XoValueRelease(text);
    EXPECT_FALSE(XoGradientParseRamp(*gradient, StrUTF8("0.5,1,x,3").get()));
    // This gradient was never given to a graphic, so the test frees it itself.
    XoGradientFree(gradient);
}

TEST_F(GraphicTest, GradientsScaleWithTheGraphic) {
    XoGraphic graphic;
    graphic.setRectAndGeometry({0, 0, 100, 100});
    graphic.setLineSizeValue(0);
    graphic.setFillGradient(XoGradientCreateDefault(graphic.getRect()));
    graphic.getFillGradient()->from = {10, 10};
    graphic.setRect({0, 0, 200, 100});
    // The width doubles, so x goes from 10 to 20; the height is unchanged, so y stays 10.
    EXPECT_EQ(graphic.getFillGradient()->from.x, 20);
    EXPECT_EQ(graphic.getFillGradient()->from.y, 10);
    // A back colour replaces the fill gradient.
    XoExecContext context;
    XoColor red = {0xFFFF, 0, 0};
    graphic.SetBackColor(context, &red, nullptr);
    EXPECT_EQ(graphic.getFillGradient(), nullptr);
}

TEST_F(GraphicTest, HitTestsByStyle) {
    XoGraphic rectangle;
    rectangle.setRectAndGeometry({0, 0, 100, 100});
    rectangle.setLineSizeValue(3);
    // With line size 3 the frame covers x from 0 to 2, so 2 is its innermost column and 4 lies
    // past it.
    EXPECT_TRUE(rectangle.hitTest({2, 50, 1, 1})) << "on the frame";
    EXPECT_FALSE(rectangle.hitTest({4, 50, 1, 1})) << "inside an unfilled rectangle";
    EXPECT_TRUE(rectangle.hitTest({40, 40, 5, 5})) << "a wide test rectangle always hits";
    rectangle.setFlag(true, kXoGraphicFlagFilled);
    EXPECT_TRUE(rectangle.hitTest({50, 50, 1, 1}));
    // The rectangle is still filled, so the same point misses now only because the graphic is
    // invisible.
    rectangle.setFlag(false, kXoObjectFlagVisible);
    EXPECT_FALSE(rectangle.hitTest({50, 50, 1, 1}));

    XoGraphic oval;
    oval.setStyleValue(kXoGraphicStyleOval);
    oval.setRectAndGeometry({0, 0, 4, 40});
    EXPECT_TRUE(oval.hitTest({0, 0, 1, 1})) << "a narrow oval is hit anywhere";
    oval.setRectAndGeometry({0, 0, 100, 100});
    // Seen from the centre (50, 50), this point is about 69 away and the radius is 50. The point
    // (1, 51) in the next check is about 49 away, close enough to count as the outline.
    EXPECT_FALSE(oval.hitTest({1, 1, 1, 1})) << "outside the ellipse";
    EXPECT_TRUE(oval.hitTest({1, 51, 1, 1})) << "on the outline";
    EXPECT_FALSE(oval.hitTest({51, 51, 1, 1})) << "inside an unfilled oval";

    // Near a line: a squared distance below (lineSize / 2)² + 16.
    XoGraphic line;
    line.setStyleValue(kXoGraphicStyleLine);
    SetPoints(line, {{0, 0}, {100, 100}});
    // The line keeps its default size 1, so the limit is about 16. A point 3 below the diagonal
    // has a squared distance of 9 / 2 = 4.5 and hits; one 6 below has 36 / 2 = 18 and misses.
    EXPECT_TRUE(line.hitTest({50, 53, 1, 1}));
    EXPECT_FALSE(line.hitTest({50, 56, 1, 1}));
}

TEST_F(GraphicTest, ThePolygonToolDragsAClosedShapesEndsTogether) {
    XoGraphic graphic;
    graphic.setStyleValue(kXoGraphicStylePolygon);
    SetPoints(graphic, {{10, 10}, {50, 10}, {30, 40}, {10, 10}});
    auto* tool = new XoPolygonEditTool(&graphic);
    graphic.setEditTool(tool);
    // The press is one pixel off the corner at (10, 10) and still takes it. The drag is applied as
    // a difference, (21, 6) - (11, 11) = (10, -5), so the corner ends at (20, 5) and does not jump
    // to the mouse.
    ASSERT_TRUE(tool->mouseDown(11, 11, 1));
    EXPECT_TRUE(tool->mouseMove(21, 6));
    EXPECT_TRUE(tool->mouseUp(21, 6, 1));
    std::vector<XoPoint> points = PointsOf(graphic);
    EXPECT_TRUE(points[0] == (XoPoint{20, 5}));
    // The last point repeats the first to close the shape; if it stayed behind, the polygon would
    // come open.
    EXPECT_TRUE(points[3] == (XoPoint{20, 5}));
    EXPECT_FALSE(tool->mouseDown(200, 200, 1));
}

TEST_F(GraphicTest, TheGradientToolTurnsViaWithTo) {
    XoGraphic graphic;
    graphic.setRectAndGeometry({0, 0, 100, 100});
    graphic.setFillGradient(XoGradientCreateDefault(graphic.getRect()));
    // The pointer stays valid through the drags, and the checks below read through it what the
    // tool has changed in place.
    XoGradient* g = graphic.getFillGradient();
    g->from = {50, 50};
    g->to = {80, 50};
    g->via = {50, 80};
    auto* tool = new XoGradientEditTool(&graphic, kXoGraphicEditModeFillGradient);
    graphic.setEditTool(tool);
    // The modifier state is global, so it is cleared before the first drag and again after the
    // Shift drag, to keep it from leaking into other tests.
    Xomodifierstate = 0;
    // Turning to by 90 degrees about from turns via by 90 degrees.
    ASSERT_TRUE(tool->mouseDown(80, 50, 1));
    tool->mouseMove(50, 80);
    tool->mouseUp(50, 80, 1);
    EXPECT_TRUE(g->to == (XoPoint{50, 80}));
    // About from, the offset of to goes from (30, 0) to (0, 30). The same turn takes the offset of
    // via from (0, 30) to (-30, 0), which is (20, 50).
    EXPECT_TRUE(g->via == (XoPoint{20, 50}));
    // Dragging from moves the whole gradient, with Shift only from.
    ASSERT_TRUE(tool->mouseDown(50, 50, 1));
    tool->mouseMove(60, 50);
    tool->mouseUp(60, 50, 1);
    // The drag moved from by (10, 0), and to follows from (50, 80) to (60, 80).
    EXPECT_TRUE(g->to == (XoPoint{60, 80}));
    Xomodifierstate = 1;
    ASSERT_TRUE(tool->mouseDown(60, 50, 1));
    tool->mouseMove(70, 50);
    tool->mouseUp(70, 50, 1);
    Xomodifierstate = 0;
    EXPECT_TRUE(g->from == (XoPoint{70, 50}));
    EXPECT_TRUE(g->to == (XoPoint{60, 80}));
    // Without its gradient the tool is inert.
    graphic.setFillGradient(nullptr);
    // The from handle was at (70, 50) until now, so the -1 comes from the missing gradient and not
    // from a position off the handles.
    EXPECT_EQ(tool->handleAt(70, 50), -1);
    EXPECT_FALSE(tool->mouseDown(70, 50, 1));
}

} // namespace
