// Properties of text chunks of fields ("the textStyle of word 2 of field 1", "the textAlign of
// line 3 of field 1"): a table of rows of their own, character level (1) for the run attributes
// and the text forms, indices and geometry of the chunk, paragraph level (2) for the paragraph
// attributes. A chunk resolves to a range of a card's text in code units (each paragraph break
// counting one); every accessor works on that range. A getter over a range whose runs or
// paragraphs differ answers "mixed"; effective getters fill in the field's own values.
#pragma once

#include "objects/property_table.h"

#include <cstdint>

class XoExecContext;
class XoField;
struct XoExecValue;

// What the chunk rows' accessors receive: the field, the part (the card whose text the chunk
// names; 0 for shared text) and the range [start, end).
struct XoFieldChunkTarget : XoPropertyTarget {
    int32_t start = 0;
    int32_t end = 0;
};

extern const XoPropertyTable kXoFieldChunkPropertyTable;

// Gets (into x_value) or sets (consuming x_value) a property of the range: a line-level chunk
// looks the row up at the paragraph level first, any other chunk at the character level first.
// No row, or none with the accessor needed: error 348 for a get, 361 for a set. False with the
// status at error when it fails.
bool XoFieldAccessChunkProperty(XoExecContext& context, XoField* field, uint32_t part, int32_t start,
                                int32_t end, bool line_level, uint32_t property_id, XoNameRef index,
                                bool effective, bool get, XoExecValue& x_value);

// The field's own flaggedRanges row: the flagged ranges of the whole text of the part, as the
// chunk row reads and sets them for a chunk that spans the text (storage: the field-ranges type).
void XoFieldGetFlaggedRanges(XoExecContext& context, const XoPropertyTarget& target, void* r_storage);
void XoFieldSetFlaggedRanges(XoExecContext& context, const XoPropertyTarget& target, const void* storage);
