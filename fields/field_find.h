// The find command's search inside one field, and the found box it leaves (field_ranges.h's
// Xofoundbox in Xofoundfield). The card walk (stacks/stack_find.cpp) asks each field through
// XoFieldFind, which this file fills in.
#pragma once

#include "foundation/text/string.h"

#include <cstdint>

class XoField;

// The case and form rules the next search uses (the find command sets them from its context).
extern XoStringOptions XoFieldFindOptions;

// Searches a card's text of the field for the word in a find mode (stacks/card_find.h's
// kXoFindMode...); with `resume` after the found box this field shows. The first word of a
// search records its match as the found box (the previous found field losing its box); the
// later words of the same search only answer whether they occur. A field with dontSearch, or
// without text for the card, finds nothing.
bool XoFieldFindWord(XoField* field, uint32_t mode, XoStringRef word, uint32_t card_id, bool resume);
// Where a match at `at` of `length` code units in a paragraph's text is accepted in the mode,
// and the length of the found box then; false when the mode rejects it.
bool XoFieldFindAccepts(XoStringRef text, uint32_t mode, uint32_t at, uint32_t length,
                        uint32_t& r_found_length);
