// Foreign values: a native datum (an integer of a C width, a float, a pointer, a packed
// structure) inside an engine value, with the foreign type (foundation/values/foreign_types.h)
// that copies, compares, hashes and describes it and converts it to and from engine values.
// The builtin foreign types are made at foundation start-up; aggregate types are built from a
// layout string.
//
// This host is 64-bit: pointers, sizes, intptr, the natural types and C long have the host's
// 8-byte width (the natural float is a double); every other type has its fixed width.
#pragma once

#include "foundation/values/foreign_types.h"
#include "foundation/values/value.h"

// A foreign value of the type (which may be a named type; the value keeps the type given)
// filled from the datum by the type's copy operation.
bool XoForeignValueCreate(XoTypeInfoRef type, const void* contents, XoForeignValueRef& r_value);
// The same with the move operation: the datum is taken over.
bool XoForeignValueCreateAndRelease(XoTypeInfoRef type, void* contents, XoForeignValueRef& r_value);
// A foreign value filled by the type's export of the engine value; fails without an error
// when the type has no export.
bool XoForeignValueExport(XoTypeInfoRef type, XoValueRef value, XoForeignValueRef& r_value);
// The datum, 8-byte aligned.
void* XoForeignValueGetContentsPtr(XoForeignValueRef value);

// Proper lists of foreign data. From a native array of `count` items of the type's size: one
// element per item, the type's import of it when the type has one, else a foreign value of it.
bool XoProperListCreateWithForeignValues(XoTypeInfoRef type, const void* items, uint32_t count,
                                         XoProperListRef& r_list);
// Back to a new zero-filled native array (XoMemoryDeleteArray frees it): an element of the
// foreign type gives its datum, an element of the type's bridge type is exported. Any other
// element fails without a pending error; a failing export leaves its error pending.
bool XoProperListConvertToForeignValues(XoProperListRef list, XoTypeInfoRef type, void*& r_items,
                                        uint32_t& r_count);

// An aggregate (structure) type from a string of type letters: "a" bool; "C", "H", "b" signed
// 8-bit; "c", "h" unsigned 8-bit; "D", "I" signed 16-bit; "d", "i" unsigned 16-bit; "E", "J",
// "L" signed 32-bit; "e", "j", "l" unsigned 32-bit; "F", "M", "O", "P" (C long, size, natural,
// intptr) signed and "f", "m", "o", "p" unsigned of the host's width; "G", "K" signed 64-bit;
// "g", "k" unsigned 64-bit; "N" double; "n", "q" float; "r" pointer. Each field is aligned to
// its size; nothing pads the end. Any other letter fails without an error. Its values convert
// to and from proper lists of their fields.
bool XoAggregateTypeInfo(XoStringRef layout, XoTypeInfoRef& r_type);

// The builtin foreign types (named types bound to their foreign types), made at start-up.
extern XoTypeInfoRef kXoBoolTypeInfo;
extern XoTypeInfoRef kXoUInt8TypeInfo;
extern XoTypeInfoRef kXoSInt8TypeInfo;
extern XoTypeInfoRef kXoUInt16TypeInfo;
extern XoTypeInfoRef kXoSInt16TypeInfo;
extern XoTypeInfoRef kXoUInt32TypeInfo;
extern XoTypeInfoRef kXoSInt32TypeInfo;
extern XoTypeInfoRef kXoUInt64TypeInfo;
extern XoTypeInfoRef kXoSInt64TypeInfo;
extern XoTypeInfoRef kXoFloatTypeInfo;
extern XoTypeInfoRef kXoDoubleTypeInfo;
extern XoTypeInfoRef kXoPointerTypeInfo;
extern XoTypeInfoRef kXoUIntSizeTypeInfo;
extern XoTypeInfoRef kXoSIntSizeTypeInfo;
extern XoTypeInfoRef kXoUIntPtrTypeInfo;
extern XoTypeInfoRef kXoSIntPtrTypeInfo;
extern XoTypeInfoRef kXoNaturalUIntTypeInfo;
extern XoTypeInfoRef kXoNaturalSIntTypeInfo;
extern XoTypeInfoRef kXoNaturalFloatTypeInfo;
extern XoTypeInfoRef kXoCBoolTypeInfo;
extern XoTypeInfoRef kXoCCharTypeInfo;
extern XoTypeInfoRef kXoCUCharTypeInfo;
extern XoTypeInfoRef kXoCSCharTypeInfo;
extern XoTypeInfoRef kXoCUShortTypeInfo;
extern XoTypeInfoRef kXoCSShortTypeInfo;
extern XoTypeInfoRef kXoCUIntTypeInfo;
extern XoTypeInfoRef kXoCSIntTypeInfo;
extern XoTypeInfoRef kXoCULongTypeInfo;
extern XoTypeInfoRef kXoCSLongTypeInfo;
extern XoTypeInfoRef kXoCULongLongTypeInfo;
extern XoTypeInfoRef kXoCSLongLongTypeInfo;
extern XoTypeInfoRef kXoUIntTypeInfo;
extern XoTypeInfoRef kXoSIntTypeInfo;

// Conversion failures: "type" is the foreign type and "reason" the cause ("numeric
// overflow"); aggregate exports name the 1-based "field".
extern XoTypeInfoRef kXoForeignImportErrorTypeInfo;
extern XoTypeInfoRef kXoForeignExportErrorTypeInfo;
extern XoTypeInfoRef kXoForeignAggregateExportErrorTypeInfo;

XoTypeInfoRef XoForeignBoolTypeInfo();
XoTypeInfoRef XoForeignUInt8TypeInfo();
XoTypeInfoRef XoForeignSInt8TypeInfo();
XoTypeInfoRef XoForeignUInt16TypeInfo();
XoTypeInfoRef XoForeignSInt16TypeInfo();
XoTypeInfoRef XoForeignUInt32TypeInfo();
XoTypeInfoRef XoForeignSInt32TypeInfo();
XoTypeInfoRef XoForeignUInt64TypeInfo();
XoTypeInfoRef XoForeignSInt64TypeInfo();
XoTypeInfoRef XoForeignFloatTypeInfo();
XoTypeInfoRef XoForeignDoubleTypeInfo();
XoTypeInfoRef XoForeignPointerTypeInfo();
XoTypeInfoRef XoForeignUIntSizeTypeInfo();
XoTypeInfoRef XoForeignSIntSizeTypeInfo();
XoTypeInfoRef XoForeignUIntPtrTypeInfo();
XoTypeInfoRef XoForeignSIntPtrTypeInfo();
XoTypeInfoRef XoForeignNaturalUIntTypeInfo();
XoTypeInfoRef XoForeignNaturalSIntTypeInfo();
XoTypeInfoRef XoForeignNaturalFloatTypeInfo();
XoTypeInfoRef XoForeignCBoolTypeInfo();
// The signed C char type (kXoCSCharTypeInfo), not "__builtin__.cchar".
XoTypeInfoRef XoForeignCCharTypeInfo();
XoTypeInfoRef XoForeignCUCharTypeInfo();
XoTypeInfoRef XoForeignCSCharTypeInfo();
XoTypeInfoRef XoForeignCUShortTypeInfo();
XoTypeInfoRef XoForeignCSShortTypeInfo();
XoTypeInfoRef XoForeignCUIntTypeInfo();
XoTypeInfoRef XoForeignCSIntTypeInfo();
XoTypeInfoRef XoForeignCULongTypeInfo();
XoTypeInfoRef XoForeignCSLongTypeInfo();
XoTypeInfoRef XoForeignCULongLongTypeInfo();
XoTypeInfoRef XoForeignCSLongLongTypeInfo();
XoTypeInfoRef XoForeignUIntTypeInfo();
XoTypeInfoRef XoForeignSIntTypeInfo();

// Registers the foreign-value kind with the value core; done at start-up, safe to repeat.
void XoForeignValueRegisterKind();
