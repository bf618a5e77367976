// The creation tools on a card: with the button, field, image, scrollbar or player tool a press
// of button 1 makes a new control from the engine's template of that kind at the press point
// snapped to the grid (8 by 8), selected and pressed as the edit tools press it; the moves that
// follow drag its bottom-right corner as a resize handle (snapped to the grid, turning round
// when the pointer crosses the opposite edge), and the release sends its "new" message
// ("newButton", "newField", ...). The graphic tool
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
