// The creation tools on a card: with the button, field, image, scrollbar or player tool a press
// of button 1 makes a new control from the engine's template of that kind at the press point
// (8 by 8), the moves that follow drag out its bottom-right corner, and the release sends its
// "new" message ("newButton", "newField", ...) and makes it the selection. The graphic tool
// hands the press, the moves and the release to the graphic's own creation (which sends
// "newGraphic"). The card's routing asks these first while a creation runs.
#pragma once

#include <cstdint>

class XoCard;

// A press of button 1 with a tool; true when the tool is a creation tool (the press is then
// the card's, also when no control could be made).
bool XoCardCreationDown(XoCard* card, uint32_t tool, int16_t x, int16_t y);
// A move or a release while a control is being made; false when none is.
bool XoCardCreationMove(XoCard* card, int16_t x, int16_t y);
bool XoCardCreationUp(XoCard* card, int16_t x, int16_t y);
bool XoCardCreationDoubleUp(XoCard* card, int16_t x, int16_t y);
