// Making graphics with the mouse, headless: the entry points the card's input routing calls with
// card coordinates while the graphic tool is chosen. A press of button 1 makes a new graphic from
// the template graphic, in its style, at the press point (on the grid when the grid is on); moves
// then size a rectangle, rounded rectangle, oval or regular polygon from the press point, or draw
// a curve point by point, or move the end of a line or of a polygon's current side (on the grid;
// with Shift, its angle is rounded to a multiple of a full turn divided by the global slices). A
// release ends every style but the polygon, which takes a vertex at each press and ends on a
// press on its first point or a double click. The new graphic gets its "newGraphic" message when
// it ends.
#pragma once

#include <cstdint>

class XoCard;
class XoGraphic;

// The graphic tool's number (the other shape tools paint into images).
inline constexpr uint32_t kXoGraphicTool = 9;
bool XoGraphicToolIsCreation(uint32_t tool);

// A press of button 1 at (x, y) on the card: starts a new graphic, or, while a polygon is being
// made, adds a vertex there or ends it. The graphic being made, or null when the tool makes none
// or memory ran out.
XoGraphic* XoGraphicToolMouseDown(XoCard* card, uint32_t tool, int16_t x, int16_t y, uint32_t modifiers);
// True while a graphic is being made (the move was taken).
bool XoGraphicToolMouseMove(int16_t x, int16_t y, uint32_t modifiers);
// The release of button 1: ends the graphic (a polygon goes on). True while one was being made.
bool XoGraphicToolMouseUp(int16_t x, int16_t y);
// A double click ends a polygon, dropping the vertex its second press added.
bool XoGraphicToolDoubleUp(int16_t x, int16_t y);
// The graphic being made, or null.
XoGraphic* XoGraphicToolCurrent();
// Ends any graphic being made as it stands (the card closing, the tool changing).
void XoGraphicToolCancel();

// The most points a polygon or curve made with the mouse takes.
inline constexpr uint32_t kXoGraphicToolMaxPoints = 3500;
