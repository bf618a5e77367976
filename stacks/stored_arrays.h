// Arrays in stack files, in the two forms older than stored values: the legacy flat form, in
// which a custom property set holds only text, and the tagged object-stream form that carries
// nested arrays. Arrays read here have case-sensitive keys and nest at most
// kXoArrayNestingLimit deep.
//
// Legacy form: a count word (bits 0-29 the number of elements, bit 30 set when the values carry
// 4-byte counts), then per element its key (a 1-byte-count C string, translated from Mac OS
// Roman when the file says so) and its text (a 2- or 4-byte-count string, never translated).
// Only elements that are not arrays are written; values are written as their text.
//
// Object-stream form: a count of all the elements, then per element a type byte (1 empty,
// 2 text, 3 number, 5 nested array; 4 reads as a number), a size word (the element's bytes
// after its type byte), the key in native form and the payload, and a final zero byte.
//
// Each operation answers an IO status and leaves the elements read so far in the array when it
// fails. The LoadNew forms read into a new mutable array made at the count read (r_array, which
// the caller then holds, may be set even when the read fails; null when nothing was made).
#pragma once

#include "foundation/values/value.h"
#include "stacks/object_stream.h"

#include <cstdint>

uint32_t XoArrayLoadFromLegacyStream(XoArrayRef array, XoObjectInputStream& stream);
uint32_t XoArrayLoadNewFromLegacyStream(XoArrayRef& r_array, XoObjectInputStream& stream);
uint32_t XoArraySaveToLegacyStream(XoArrayRef array, XoObjectOutputStream& stream);

// With `nested_only`, only the elements holding arrays are written (the others went to the
// legacy form); the count still gives every element.
uint32_t XoArrayLoadFromObjectStream(XoArrayRef array, XoObjectInputStream& stream);
uint32_t XoArrayLoadNewFromObjectStream(XoArrayRef& r_array, XoObjectInputStream& stream);
uint32_t XoArraySaveToObjectStream(XoArrayRef array, bool nested_only, XoObjectOutputStream& stream);
