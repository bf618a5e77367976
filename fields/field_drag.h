// The engine's drag board (`Xodragboard`, services/clipboard/clipboard.h) as the fields' text drags
// use it. A drag that starts in a field puts its selection there as styled text (with its plain
// text, so that dragData["text"] and other programs read it); a field under the drag shows a drop
// caret when the board holds text of any kind, and a drop inserts what it holds, styled when it
// came styled.
#pragma once

#include "fields/paragraph.h"

class XoField;

// Empties the board.
void XoFieldDragBoardClear();
// Puts the paragraph list (a ring, deleted here) on the board as styled text, replacing what it
// held; false when there is none or the board refuses it.
bool XoFieldDragBoardPut(XoParagraph* ring);
bool XoFieldDragBoardHasText();
// The board's text as new paragraphs of the field (the caller's: XoParagraphDeleteRing); null when
// the board holds no text or it does not read.
XoParagraph* XoFieldDragBoardParagraphs(XoField* field);
