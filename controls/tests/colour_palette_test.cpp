// The colour palette and the magnifier: the palette's grid by depth, cells that tile the control
// exactly, picking a cell with the mouse, the copy without a selection, both records read back
// byte for byte, and the magnifier that takes no mouse events while no image is magnified.
#include "controls/colour_palette.h"
#include "controls/magnify.h"
#include "objects/input_state.h"
#include "platform/windows/io_handle.h"
#include "runtime/colour_parsing.h"
#include "script/tests/script_test_support.h"
#include "stacks/stack_file.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

namespace {

using namespace stacks_test;

// Drives the two controls directly, without a window: a test sets a rectangle, puts the mouse
// position and button state in place, then calls the handlers and reads back the colour, the cell
// or the return value. The record test saves a control to bytes, loads a second one from them and
// saves that again.
class ColourPaletteTest : public ScriptErrorsFixture {};

// Up to depth 8 the cells number two to the power of the depth: depth 6 gives 8 by 8, or 64. Depth
// 32 stays at the 256 cells of depth 8.
TEST_F(ColourPaletteTest, TheGridFollowsTheDepth) {
    struct Case {
        uint16_t depth;
        uint32_t columns, rows;
    } cases[] = {{1, 2, 1}, {2, 2, 2}, {4, 4, 4}, {6, 8, 8}, {8, 16, 16}, {32, 16, 16}};
    for (const Case& c : cases) {
        // Zeroed for each case, so a call that left them unset would fail instead of passing on
        // the last case's numbers.
        uint32_t columns = 0, rows = 0;
        XoColourPalette::GridSize(c.depth, columns, rows);
        EXPECT_EQ(columns, c.columns) << c.depth;
        EXPECT_EQ(rows, c.rows) << c.depth;
    }
}

TEST_F(ColourPaletteTest, CellsTileTheControlExactly) {
    // The cells tile the rectangle less the border width (2) on every side: a grid 160 wide has
    // cells 10 wide.
    XoColourPalette palette;
    palette.setRectAndGeometry({-2, -2, 164, 164});
    EXPECT_EQ(palette.getCellRect(0, 0).width, 10);
    EXPECT_EQ(palette.getCellRect(0, 0).x, 0);
    palette.setRectAndGeometry({-2, -2, 104, 104});
    // Running sum of the widths: each cell must start where the one before it ended, so a gap or
    // an overlap shows at its column.
    int32_t total = 0;
    for (uint32_t column = 0; column < 16; column++) {
        XoRectangle cell = palette.getCellRect(0, column);
        EXPECT_EQ(cell.x, total) << column;
        // 100 pixels over 16 columns is 6.25 each. With the edges cut to whole pixels (0, 6, 12,
        // 18, 25) the fourth cell of each group takes the spare pixel: 12 cells of 6 and 4 of 7
        // make 100.
        bool wide = column % 4 == 3;
        EXPECT_EQ(cell.width, wide ? 7 : 6) << column;
        total += cell.width;
    }
    EXPECT_EQ(total, 100);
}

TEST_F(ColourPaletteTest, ClickingPicksTheCellUnderThePointer) {
    XoColourPalette palette;
    palette.setRectAndGeometry({10, 10, 160, 160});
    EXPECT_EQ(palette.getSelectedColour(), 0u);
    // The button state is a global shared with other tests, so it is kept here and put back at the
    // end.
    uint32_t saved_buttons = Xobuttonstate;
    Xobuttonstate = 1;
    // The press handler is given only the button number, so the position must be set before it.
    // This point is the control's own corner, on the border, and still picks entry 0.
    palette.setMousePosition(10, 10);
    ASSERT_TRUE(palette.handleMouseDown(1));
    XoColor first{};
    XoColorFromPaletteIndex(0, first);
    // The 16-bit components are cut to 8 bits and packed as red, green, blue under a top byte of
    // 0xFF, so even a picked black differs from the 0 that means no selection.
    EXPECT_EQ(palette.getSelectedColour(), 0xFF000000u | uint32_t(first.red >> 8) << 16 |
                                               uint32_t(first.green >> 8) << 8 | (first.blue >> 8));
    EXPECT_TRUE(palette.handleMouseUp(1, false));
    // Row 2, column 5 of the 16 by 16 grid: entry 37.
    palette.setMousePosition(10 + 5 * 10 + 3, 10 + 2 * 10 + 3);
    // The same point as the mouse position above. Less the border the cells span 156 pixels from
    // 12, 9.75 each: x 63 falls in column 5, y 33 in row 2, and 2 * 16 + 5 = 37.
    EXPECT_EQ(palette.getIndexAt(63, 33), 37u);
    ASSERT_TRUE(palette.handleMouseDown(1));
    palette.handleMouseUp(1, false);
    XoColor picked{};
    XoColorFromPaletteIndex(37, picked);
    EXPECT_EQ(palette.getSelectedColour() & 0xFFFFFFu,
              uint32_t(picked.red >> 8) << 16 | uint32_t(picked.green >> 8) << 8 | (picked.blue >> 8));
    XoColourPalette copy(palette);
    EXPECT_EQ(copy.getSelectedColour(), 0u);
    Xobuttonstate = saved_buttons;
}

// Control is the class under test and kind the first byte its record must have. A failed ASSERT
// leaves only this function, so the caller still goes on to its next control.
template <typename Control> void ReadsBackByteForByte(uint8_t kind) {
    for (uint32_t version : {2400u, 5500u, 7000u, 8100u}) {
        Control control;
        control.setIdValue(1003);
        control.setNameFromCString("Piece");
        control.setRectAndGeometry({1, 2, 30, 40});
        Bytes bytes =
            Written([&](XoObjectOutputStream& stream) { return control.save(stream, 0, false, version); });
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.front(), kind);
        // The reader starts after the kind byte, so that byte is dropped, and one zero byte is
        // added behind the record.
        Input input(Bytes(bytes.begin() + 1, bytes.end()) + B({0}), version >= 7000);
        Control back;
        ASSERT_EQ(back.load(*input, version), kXoIOStatusOk) << version;
        EXPECT_EQ(back.getId(), 1003u);
        // Saving the loaded control again compares all that the record holds, without a getter for
        // each field.
        EXPECT_EQ(Written([&](XoObjectOutputStream& stream) { return back.save(stream, 0, false, version); }),
                  bytes)
            << version;
    }
}

TEST_F(ColourPaletteTest, RecordsReadBackByteForByte) {
    ReadsBackByteForByte<XoColourPalette>(kXoStackFileRecordColors);
    ReadsBackByteForByte<XoMagnify>(kXoStackFileRecordMagnify);
}

TEST_F(ColourPaletteTest, TheMagnifierTakesNoMouseWithoutAMagnifiedImage) {
    XoMagnify magnifier;
    magnifier.setRectAndGeometry({0, 0, 100, 100});
    EXPECT_FALSE(magnifier.handleMouseMove(10, 10));
    EXPECT_FALSE(magnifier.handleMouseDown(1));
    EXPECT_FALSE(magnifier.handleMouseUp(1, false));
    EXPECT_FALSE(magnifier.handleDoubleDown(1));
    EXPECT_FALSE(magnifier.focusNext());
    EXPECT_EQ(magnifier.getTypeCode(), kXoObjectTypeMagnify);
    XoColourPalette palette;
    EXPECT_STREQ(palette.getTypeName(), "colorPalette");
    // The counter is not reset between the calls: the palette adds one as any control and one as
    // its own type, hence 2.
    uint32_t counted = 0;
    palette.countUntil(kXoObjectTypeAnyControl, nullptr, counted);
    palette.countUntil(kXoObjectTypeColors, nullptr, counted);
    EXPECT_EQ(counted, 2u);
}

} // namespace
