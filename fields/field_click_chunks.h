// Hit testing a field's shown text at a point of its card, and what the click and mouse chunk
// functions report there: the character or word under the point, its chunk description
// ("char 5 to 7 of field 1") or that of its line ("line 2 of field 1").
#pragma once

#include "foundation/text/string.h"
#include "graphics/geometry.h"

#include <cstdint>

class XoField;

// What a hit test looks for.
struct XoFieldLocateOptions {
    bool wholeLine = false;        // the whole paragraph under the point
    bool characters = false;       // one character, else the word (a list field gives its line)
    bool stopBelow = false;        // a point below the last paragraph finds nothing
    bool includeSeparator = false; // a whole line with its separator (never the last, nor in a list)
};

// The range, in code units of the shown text (fields/field_ranges.h), of what lies under the
// point: the paragraph whose band holds its y (the first above the text, the last below it),
// then the character or word at its x. False when the field shows no text, below the last
// paragraph with `stopBelow`, and where the range is empty (white space for a word, left of a
// line, past a line's end); whole lines always answer true.
bool XoFieldLocateCharAtPoint(XoField* field, XoPoint point, const XoFieldLocateOptions& options,
                              int32_t& r_start, int32_t& r_end);

// The forms of the click and mouse chunk functions: the character (clickChar), the word's text
// (clickText), the character's and the word's chunk descriptions (clickCharChunk, clickChunk)
// and the line's (clickLine).
enum class XoFieldPointForm { kChar, kText, kCharChunk, kChunk, kLine };

// The range a form names at the point (the line without its separator); false when nothing is
// there.
bool XoFieldRangeAtPoint(XoField* field, XoPoint point, XoFieldPointForm form, int32_t& r_start,
                         int32_t& r_end);
// The form's report at the point; the empty string when nothing is there. False only when the
// text cannot be made.
bool XoFieldReportAtPoint(XoField* field, XoPoint point, XoFieldPointForm form, XoStringRef& r_text);
