// Sets of small non-negative integers held as bit vectors of 32-bit limbs: index i is a member
// when bit (i mod 32) of limb i / 32 is set. Limbs beyond the count read as zero, and trailing
// zero limbs do not change the set.
//
// The changing operations need a mutable set: on an immutable one they answer false without a
// pending error. A failure for want of memory leaves the set unchanged.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Creation and copying.
bool XoSetCreateWithIndices(const uint32_t* indices, uint32_t count, XoSetRef& r_set);
bool XoSetCreateSingleton(uint32_t index, XoSetRef& r_set);
// Takes over `limbs` (allocated with the memory primitives) on success.
bool XoSetCreateWithLimbsAndRelease(uint32_t* limbs, uint32_t limb_count, XoSetRef& r_set);
bool XoSetCreateMutable(XoSetRef& r_set);
bool XoSetCopy(XoSetRef set, XoSetRef& r_copy);
bool XoSetCopyAndRelease(XoSetRef set, XoSetRef& r_copy);
bool XoSetMutableCopy(XoSetRef set, XoSetRef& r_copy);
bool XoSetMutableCopyAndRelease(XoSetRef set, XoSetRef& r_copy);

// The empty immutable set made at start-up (the default value of the set type); lent.
XoSetRef XoSetGetEmpty();

// Reading.
bool XoSetIsMutable(XoSetRef set);
bool XoSetIsEmpty(XoSetRef set);
bool XoSetIsEqualTo(XoSetRef a, XoSetRef b);
// Every member of b is a member of a.
bool XoSetContains(XoSetRef a, XoSetRef b);
// Some index is a member of both.
bool XoSetIntersects(XoSetRef a, XoSetRef b);
bool XoSetContainsIndex(XoSetRef set, uint32_t index);
// The smallest member at or after x_position, which then moves past it; false when none is
// left. Start at 0.
bool XoSetIterate(XoSetRef set, uint32_t& x_position, uint32_t& r_index);

// Changing.
bool XoSetIncludeIndex(XoSetRef set, uint32_t index);
bool XoSetExcludeIndex(XoSetRef set, uint32_t index);
bool XoSetUnion(XoSetRef set, XoSetRef other);
bool XoSetIntersect(XoSetRef set, XoSetRef other);
bool XoSetDifference(XoSetRef set, XoSetRef other);
