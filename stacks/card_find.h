// The find command's shared state and the field's side of it. The walk over the cards and over
// a card's fields belongs to the stack and the card (stacks/stack_find.cpp, XoCard::find); the
// search of one field for one word belongs to the field control, which fills XoFieldFind in
// when it is made. Until then no field finds anything.
#pragma once

#include "foundation/values/value.h"
#include "objects/object_handle.h"

#include <cstdint>

// The find modes: the word after "find" (0, no word, is normal).
enum : uint32_t {
    kXoFindModeNormal = 1,
    kXoFindModeWhole = 2,
    kXoFindModeWords = 3,
    kXoFindModeChars = 4,
    kXoFindModeString = 5,
};

// The field's find operations.
struct XoFieldFindOperations {
    // Searches the field for the word in the mode, as the field shows on the card of the id;
    // with `resume` the search goes on after the previous hit in this field. True when found:
    // the field is then the found field (Xofoundfield) with its found range.
    bool (*find)(XoObject* field, uint32_t mode, XoStringRef word, uint32_t card_id, bool resume);
    // Removes the find box of the found field and redraws it (the handle is cleared after).
    void (*clearFound)(XoObject* field);
};
extern XoFieldFindOperations XoFieldFind;

// The field that shows the last find's hit (empty after a miss).
extern XoObjectHandle Xofoundfield;
// Removes the find box of the found field, when there is one, and forgets it.
void XoFindClearFound();
