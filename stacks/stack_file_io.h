// Stack-file primitives: the integers, reals, colours, compact lengths, the string forms of
// every format generation, the Mac OS Roman translation and the stored script values that
// every record reader and writer uses, over the object streams (object_stream.h).
//
// String forms, chosen by the caller from the file's format version:
// - legacy counted: a 1-, 2- or 4-byte big-endian count, then native bytes; in the C-string
//   form the count includes a zero byte that follows the text, and a count of 0 is the empty
//   string with nothing after it. Counts are clamped to 255 and 65535 for 1- and 2-byte counts;
//   the text is cut to fit;
// - legacy Unicode: the C-string form holding UTF-16 big-endian bytes;
// - legacy UTF-8: the C-string form holding UTF-8 bytes (titles of files from 5500 to 6999);
// - current (7000 and later): a compact length giving the UTF-8 byte count, then the bytes.
//
// Every function answers an IO status (0 normal, 2 error, 3 end of the block); out-parameters
// are written only on success. Counts read from the file are checked against the bytes that
// remain before anything is allocated: a count that cannot be satisfied answers 2.
#pragma once

#include "foundation/text/number_format.h"
#include "foundation/values/value.h"
#include "graphics/geometry.h"
#include "stacks/object_stream.h"

#include <cstdint>

// Integers go big-endian while set (the stack files' order). It is set from the start and
// stays set; a writer of a little-endian format clears it around its own writes.
extern bool Xoswapbytes;
// Set while the stack being read announced the Mac OS Roman character set: legacy strings
// read with translation are mapped to native.
extern bool Xotranslatemac;

// Added to every rectangle a record writes: (0, 0) but while a group writes its controls.
extern XoPoint Xosaveoffset;
// Set whenever a record being read gave an object a behavior by reference; cleared at the start
// of every binary read, so the reader knows to resolve behaviors once the stacks are loaded.
extern bool Xobehaviorspending;
// The font index of the stack record being read (-1 for none): a stack's base record comes
// before its font table, so the stack record applies the index once the table is read.
extern int32_t Xostackfontindex;

// Ends the enclosing record reader or writer with the step's status when it is not 0.
#define XO_IO_TRY(expression)                                                                                \
    do {                                                                                                     \
        if (uint32_t status_ = (expression); status_ != 0) return status_;                                   \
    } while (false)

// A 16-bit value in the file's order when Xoswapbytes is set.
uint16_t XoSwapUInt16(uint16_t& x_value);

// Integers (big-endian while Xoswapbytes is set) and reals (IEEE, in this host's order, never
// swapped).
uint32_t XoIOReadUInt8(uint8_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadInt8(int8_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadUInt16(uint16_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadInt16(int16_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadUInt32(uint32_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadInt32(int32_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadReal64(double& r_value, XoObjectInputStream& stream);
uint32_t XoIOReadColor(XoColor& r_value, XoObjectInputStream& stream);
uint32_t XoIOWriteUInt8(uint8_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteInt8(int8_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteUInt16(uint16_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteInt16(int16_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteUInt32(uint32_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteInt32(int32_t value, XoObjectOutputStream& stream);
uint32_t XoIOWriteReal64(double value, XoObjectOutputStream& stream);
uint32_t XoIOWriteReal32(float value, XoObjectOutputStream& stream);
uint32_t XoIOWriteColor(const XoColor& value, XoObjectOutputStream& stream);

// Compact length: below 16384 one 16-bit word; otherwise a word of the low 15 bits with bit 15
// set, then a word of bits 15 to 30. Values of 2^31 and above cannot be written (2).
uint32_t XoIOReadCompactUInt32(uint32_t& r_value, XoObjectInputStream& stream);
uint32_t XoIOWriteCompactUInt32(uint32_t value, XoObjectOutputStream& stream);

// Legacy counted native strings: count width 1, 2 or 4; `terminated` for the C-string form;
// `translate` maps Mac OS Roman text to native while Xotranslatemac is set.
uint32_t XoIOReadLegacyString(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t width,
                              bool terminated, bool translate);
uint32_t XoIOWriteLegacyString(XoStringRef string, XoObjectOutputStream& stream, uint32_t width,
                               bool terminated);
// The C-string form: native and translated, or UTF-16 big-endian with `unicode`.
uint32_t XoIOReadLegacyStringRef(XoStringRef& r_string, XoObjectInputStream& stream, bool unicode,
                                 uint32_t width);
uint32_t XoIOWriteLegacyStringRef(XoStringRef string, XoObjectOutputStream& stream, bool unicode,
                                  uint32_t width);
// The C-string form holding UTF-8 (a 16-bit count unless said otherwise), never translated.
uint32_t XoIOReadLegacyUTF8CString(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t width = 2);
uint32_t XoIOWriteLegacyUTF8CString(XoStringRef string, XoObjectOutputStream& stream, uint32_t width = 2);
// Reads a legacy C string and drops it.
uint32_t XoIOSkipLegacyString(XoObjectInputStream& stream, uint32_t width = 2);

// The string of a record field: the current form with `utf8` (pass version >= 7000), else the
// legacy native C-string form with translation and the given count width.
uint32_t XoIOReadStringRef(XoStringRef& r_string, XoObjectInputStream& stream, bool utf8, uint32_t width = 2);
uint32_t XoIOWriteStringRef(XoStringRef string, XoObjectOutputStream& stream, bool utf8, uint32_t width = 2);
// Text that has known all three generations (a stack's title, an object's tooltip): below 5500
// the legacy native C string, from 5500 to 6999 the legacy UTF-8 C string, from 7000 the current
// form; 16-bit legacy counts.
uint32_t XoIOReadTextForVersion(XoStringRef& r_string, XoObjectInputStream& stream, uint32_t version);
uint32_t XoIOWriteTextForVersion(XoStringRef string, XoObjectOutputStream& stream, uint32_t version);
// Names are stored as strings and interned after reading.
uint32_t XoIOReadNameRef(XoNameRef& r_name, XoObjectInputStream& stream, bool utf8, uint32_t width = 2);
uint32_t XoIOWriteNameRef(XoNameRef name, XoObjectOutputStream& stream, bool utf8, uint32_t width = 2);
uint32_t XoIOReadLegacyNameRef(XoNameRef& r_name, XoObjectInputStream& stream, uint32_t width = 2);

// Mac OS Roman (with the currency sign at 0xDB) to the native set, in place.
void XoTranslateMacToNative(char* chars, uint32_t count);
uint8_t XoMacRomanToNative(uint8_t mac);
// The Mac OS Roman byte that reads as the native byte (the lowest, where several do); a native
// byte that no Mac byte reads as stays itself.
uint8_t XoNativeToMacRoman(uint8_t native);

// Stored values: a kind byte, then its payload. Null, booleans, numbers (kind 3 for integers,
// big-endian; kind 4 for the rest, a double in this host's order), names, strings and data
// (with empty kinds of their own), arrays (kind 12 when the keys are exactly 1 to n, else
// kind 13 with keys) and proper lists. Other kinds cannot be written (2). Arrays read have
// case-sensitive keys; arrays and lists nest at most kXoArrayNestingLimit deep.
enum XoStoredValueKind : uint8_t {
    kXoStoredValueNull = 0,
    kXoStoredValueFalse = 1,
    kXoStoredValueTrue = 2,
    kXoStoredValueInteger = 3,
    kXoStoredValueReal = 4,
    kXoStoredValueEmptyName = 5,
    kXoStoredValueName = 6,
    kXoStoredValueEmptyString = 7,
    kXoStoredValueString = 8,
    kXoStoredValueEmptyData = 9,
    kXoStoredValueData = 10,
    kXoStoredValueEmptyArray = 11,
    kXoStoredValueSequence = 12,
    kXoStoredValueArray = 13,
    kXoStoredValueEmptyList = 14,
    kXoStoredValueList = 15,
};
uint32_t XoIOReadValueRef(XoValueRef& r_value, XoObjectInputStream& stream);
uint32_t XoIOWriteValueRef(XoValueRef value, XoObjectOutputStream& stream);
// A stored value that must be an array (a custom property set's), read as a new mutable array
// holding its own entries; a value of another kind is read, then refused (2).
uint32_t XoIOReadMutableArray(XoArrayRef& r_array, XoObjectInputStream& stream);
