// Laid-out lines of a paragraph and their tab segments. A line holds a stretch of the
// paragraph's runs in logical order; it is divided at tab characters into segments, and the runs
// of a segment are ordered for display by their bidi levels. Both live in rings owned by the
// paragraph (one ring of lines, one ring of segments spanning all lines) and exist only while the
// paragraph is open and laid out.
#pragma once

#include "foundation/values/value.h"
#include "objects/dl_list.h"

#include <cstdint>

class XoBlock;
class XoParagraph;
class XoSegment;

class XoLine : public XoDLList {
  public:
    XoLine* next() const { return static_cast<XoLine*>(XoDLList::next()); }
    XoLine* previous() const { return static_cast<XoLine*>(XoDLList::previous()); }

    // The line's text range [start, end).
    int32_t getStart() const;
    int32_t getEnd() const;
    float getHeight() const { return ascent + descent + leading; }
    // The height rounded up, as callers use it.
    int32_t getRoundedHeight() const;

    XoParagraph* paragraph = nullptr;
    XoBlock* firstBlock = nullptr;
    XoBlock* lastBlock = nullptr;
    XoSegment* firstSegment = nullptr;
    XoSegment* lastSegment = nullptr;
    // The sum of the segments' extents.
    float width = 0;
    // The width to redraw; 0 is clean.
    float dirtyWidth = 0;
    float ascent = 0;
    float descent = 0;
    float leading = 0;
    // The offset of a wrapped line for its paragraph's text alignment.
    int16_t alignOffset = 0;
};

class XoSegment : public XoDLList {
  public:
    XoSegment* next() const { return static_cast<XoSegment*>(XoDLList::next()); }
    XoSegment* previous() const { return static_cast<XoSegment*>(XoDLList::previous()); }

    // Where the segment's text starts and ends inside the line, by its alignment.
    float getTextLeft(bool vgrid) const;
    float getTextRight(bool vgrid) const;
    // Whether the segment's last run ends with a tab.
    bool endsWithTab() const;

    XoLine* line = nullptr;
    XoBlock* firstBlock = nullptr;
    XoBlock* lastBlock = nullptr;
    XoBlock* firstVisual = nullptr;
    XoBlock* lastVisual = nullptr;
    int16_t left = 0;
    int16_t right = 0;
    // The sum of the runs' widths; 0 is not measured.
    float width = 0;
    // The cell padding in vGrid mode, else 0.
    uint16_t padding = 0;
    // 0 left, 1 center, 2 right; other values only come from stored records.
    uint8_t alignment = 0;
};

// Whether a line may break between two consecutive code points: before white space but not
// inside it, never at a no-break space, and between the characters of scripts written without
// spaces unless one may not end or the other may not begin a line.
bool XoLineCanBreakBetween(XoCodepoint previous, XoCodepoint current);

// A rectangle in a paragraph's coordinates (its top-left corner is the paragraph's origin).
struct XoParagraphRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
