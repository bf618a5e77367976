// The drag board as the fields' text drags use it: the styled text a drag carries (copies of the
// dragged paragraphs, owned by the board) and whether it holds text. A drag that starts in a
// field puts its selection here; a field under the drag shows a drop caret when the board holds
// text, and a drop inserts copies of what it holds.
#pragma once

#include "fields/paragraph.h"

// Empties the board.
void XoFieldDragBoardClear();
// Takes the paragraph list over (a ring of copies) as the board's content, replacing what it held;
// false (and the list deleted) when there is none.
bool XoFieldDragBoardPut(XoParagraph* ring);
bool XoFieldDragBoardHasText();
// The paragraphs held (null when empty), still the board's.
const XoParagraph* XoFieldDragBoardParagraphs();
