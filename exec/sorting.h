// The stable sort of items by a key: the kinds of comparison, the directions and the item sort
// that the sort command uses on the lines or items of a container.
#pragma once

#include "exec/library_types.h"
#include "script/parse/script_error_codes.h"

#include <cstdint>

enum XoSortKind : uint32_t {
    kXoSortKindText = 7,
    kXoSortKindBinary = 8,
    kXoSortKindNumeric = 9,
    kXoSortKindInternational = 10,
    kXoSortKindDateTime = 11,
};

enum XoSortDirection : uint32_t {
    kXoSortAscending = 12,
    kXoSortDescending = 13,
};

// The key of a numeric or dateTime item that gives no number: such items sort first ascending.
inline constexpr double kXoSortLowestKey = -1.7976931348623157e308;

// Sorts the items by their keys (the item itself without a key expression; with one, the
// expression's value with "each" set to the item, the item itself when it fails). r_order
// (count entries, supplied by the caller) receives the indices of the items in sorted order;
// equal keys keep their input order in both directions. False with a pending error or the
// context's status on failure.
bool XoSortItems(XoExecContext& context, uint32_t direction, uint32_t kind, const XoValueRef* items,
                 uint32_t count, XoExpression* key, uint32_t* r_order);
