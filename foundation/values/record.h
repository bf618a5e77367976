// Records: values whose fields a record type describes, one value per field in the type's
// field order. The type may be a named type bound to a record type. Field names match
// caselessly. Fetch results are lent; stored values are retained.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// An immutable record of the first field-count values, each of which must conform to its
// field's type ("record field %{field} does not conform to target type %{type}"); fewer
// values than fields fail with "record does not conform to target type: not enough fields".
bool XoRecordCreate(XoTypeInfoRef type, const XoValueRef* values, uint32_t count, XoRecordRef& r_record);
// A mutable record with every field kXoNull.
bool XoRecordCreateMutable(XoTypeInfoRef type, XoRecordRef& r_record);

bool XoRecordCopy(XoRecordRef record, XoRecordRef& r_copy);
bool XoRecordCopyAndRelease(XoRecordRef record, XoRecordRef& r_copy);
bool XoRecordMutableCopy(XoRecordRef record, XoRecordRef& r_copy);
bool XoRecordMutableCopyAndRelease(XoRecordRef record, XoRecordRef& r_copy);
bool XoRecordIsMutable(XoRecordRef record);

// False, without a pending error, for an unknown field.
bool XoRecordFetchValue(XoRecordRef record, XoNameRef field, XoValueRef& r_value);
// Replaces the field's value, which must conform to the field's type (a generic error
// otherwise). An unknown field fails without a pending error. An interned record is shared
// through the uniquing table and cannot be changed (a generic error).
bool XoRecordStoreValue(XoRecordRef record, XoNameRef field, XoValueRef value);
// The fields in type order (start x_position at 0); false after the last.
bool XoRecordIterate(XoRecordRef record, uintptr_t& x_position, XoNameRef& r_field, XoValueRef& r_value);

// An immutable array mapping each field name to its value.
bool XoRecordEncodeAsArray(XoRecordRef record, XoArrayRef& r_array);
// An immutable record of the type whose fields are fetched caselessly from the array; a
// missing field fails without a pending error.
bool XoRecordDecodeFromArray(XoArrayRef array, XoTypeInfoRef type, XoRecordRef& r_record);
