// Ranges of a field's text. Scripts, chunk expressions and editing address the text of a card by
// indices in UTF-16 code units over the card's paragraphs: each paragraph counts its length plus
// 1 for its separator (the line feed of the plain text), the last one too, so the text length
// is one more than the plain text's; index 0 is the first unit of the first paragraph, and an
// index equal to a paragraph's length lies at its end, before the separator. A range is a start
// and an end (exclusive). Chunk expressions count characters as graphemes: the conversions
// below map between the two, each separator counting 1 in both.
#pragma once

#include "fields/paragraph.h"
#include "foundation/text/string.h"

#include <cstdint>
#include <functional>

class XoExecContext;
class XoField;
struct XoTextChunkMark;

// A start index that means the end of the text (a put after the whole field).
inline constexpr int32_t kXoFieldIndexEnd = 2147483647;

// The sum of length plus 1 over the ring's paragraphs (0 for none).
int32_t XoFieldTextLength(const XoParagraph* ring);
// The paragraph that holds the start index, both indices made relative to it, and its 1-based
// number; an index past the last paragraph clamps to the last paragraph's end.
XoParagraph* XoFieldParagraphAtIndex(XoParagraph* ring, int32_t& x_start, int32_t& x_end,
                                     uint32_t* r_number = nullptr);
// The text index where a paragraph of the ring starts.
int32_t XoFieldIndexOfParagraph(const XoParagraph* ring, const XoParagraph* paragraph);
// Calls `visit(paragraph, from, to)` for each paragraph the range touches, with the part of it
// inside the range (relative; `to` may equal the paragraph's length, and a range that ends just
// after a separator visits the next paragraph with (0, 0)). Stops, answering false, when
// `visit` does.
bool XoFieldVisitRange(XoParagraph* ring, int32_t start, int32_t end,
                       const std::function<bool(XoParagraph& paragraph, int32_t from, int32_t to)>& visit);
// The plain text of a range: the paragraphs' texts with a line feed for each separator inside it.
bool XoFieldTextOfRange(XoParagraph* ring, int32_t start, int32_t end, XoStringRef& r_text);
// Code-unit index to grapheme index and back; an index inside a grapheme cluster counts the
// cluster as before it, and indices clamp to the text (0 to its length with the last separator).
int32_t XoFieldUnitsToChars(const XoParagraph* ring, int32_t index);
int32_t XoFieldCharsToUnits(const XoParagraph* ring, int32_t index);

// The range of the field's text on the card `part` (0: the current card) that a chunk mark of
// the field's text names. A mark that was padded (a put into a line or item past the end) first
// has the delimiters it added put into the field, the styles around kept. False with an
// execution error raised when the field refuses.
bool XoFieldChunkMarkResolve(XoExecContext& context, XoField* field, uint32_t part,
                             const XoTextChunkMark& mark, int32_t& r_start, int32_t& r_finish);
// After runs or paragraphs of a card's text changed in place: the shown text is laid out again
// and redrawn (nothing when the card's text is not the one shown). A layout change (fonts,
// sizes, indents ...) lays every paragraph out again and keeps the scroll where it was, as far
// as the new text reaches; otherwise only what needs it is laid out.
void XoFieldRangeChanged(XoField* field, uint32_t card_id, bool layout_change = false);

// The found box: the range the last find matched in the found field (Xofoundfield), in code
// units of the text of the card it was found on.
struct XoFieldFoundBox {
    uint32_t card = 0;
    int32_t start = 0;
    int32_t length = 0;
};
extern XoFieldFoundBox Xofoundbox;
// Removes the found box when this field shows it (the found field released, the field redrawn).
void XoFieldClearFound(XoField* field);

// "char S to E of field N" (or "of card field N" under HyperCard addressing for a field of a
// card), from code units unless `in_chars`; "line L of field N" or "line L to M of field N".
bool XoFieldDescribeCharRange(XoField* field, XoParagraph* ring, int32_t start, int32_t end, bool in_chars,
                              XoStringRef& r_text);
bool XoFieldDescribeLineRange(XoField* field, XoParagraph* ring, int32_t start, int32_t end,
                              XoStringRef& r_text);
