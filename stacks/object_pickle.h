// Pickled objects: an object (with what it holds) written in the stack-file format into a data
// value, to travel on the private clipboard formats, in drags and in undo records, and read
// back into a new object. Data is one or more records, each the signature "ZARB2700" (three
// copies follow, in the formats 2700, 5500 and 7000) or "ZARB8100" (one copy), a big-endian
// 32-bit count of the bytes of the copies, and the copies. A copy is the character-set byte 0,
// the font table of the object's tree, the object's kind byte and record, and an end byte 0.
#pragma once

#include "foundation/values/value.h"
#include "stacks/object_stream.h"

#include <cstdint>

class XoObject;

// One object in a single "ZARB8100" record, its per-card data of the card `part` (0: the
// object's own). False when memory runs out or the object cannot be written at 8100.
bool XoPickleObjectToData(XoObject* object, uint32_t part, XoDataRef& r_data);
// One copy written at a version (the font table emptied afterwards).
uint32_t XoPickleWriteObject(XoObjectOutputStream& stream, uint32_t version, XoObject* object, uint32_t part);
// Reads one copy at a version: the object of its kind (the styled-text carrier, kind 25), owned
// by `destination` (may be null). False, with nothing made, for any other kind or a copy that
// does not read.
bool XoPickleReadObject(XoObjectInputStream& stream, uint32_t version, XoObject* destination,
                        XoObject*& r_object);
// The objects of every record of the data, as a ring; null for empty or unreadable data (then
// nothing is kept). Of three copies the last one that reads is kept.
XoObject* XoUnpickleObjects(XoDataRef data, XoObject* destination);
