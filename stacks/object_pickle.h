// Pickled objects: objects (with what they hold) written in the stack-file format into a data
// value, to travel on the engine's private clipboard format, in drags and in undo records, and
// read back into new objects. Data is one or more records back to back, each
//
//   the signature "ZARB2700" (three copies follow, at 2700, 5500 and 7000) or "ZARB8100" (one
//   copy), a big-endian 32-bit count of the bytes of the copies, and the copies.
//
// A copy is the character-set byte 0, the font table of the object's tree, the object's kind
// byte and record, for a card the records of the controls it shows (bottom first), and an end
// byte 0. Objects are written with a part card id: when it is not 0 the objects' ids are
// written as 0 and only the per-card data of that card, under card id 0; the reader gives those
// the id of the destination's current card.
#pragma once

#include "foundation/values/value.h"
#include "stacks/object_stream.h"

#include <cstdint>
#include <vector>

class XoObject;

// A pickle being written: records appended one object at a time.
class XoPickleStream {
  public:
    // With legacy copies allowed an object that fits 7000 is written three times.
    explicit XoPickleStream(bool legacy_allowed) : m_legacy_allowed(legacy_allowed) {}
    // Appends the object's record with the per-card data of the part card (0: the object's
    // own). A copy that fails to write leaves the record's length 0, so that a reader refuses
    // the whole data. False in that case.
    bool pickle(XoObject* object, uint32_t part);
    // The records so far as data (null when there are none or memory runs out).
    bool toData(XoDataRef& r_data) const;
    bool isEmpty() const { return m_bytes.empty(); }

  private:
    std::vector<uint8_t> m_bytes;
    bool m_legacy_allowed;
};

// One object in a single "ZARB8100" record (legacy copies not allowed). False when memory runs
// out or a copy cannot be written.
bool XoPickleObjectToData(XoObject* object, uint32_t part, XoDataRef& r_data);
// One copy written at a version (the font table emptied afterwards).
uint32_t XoPickleWriteObject(XoObjectOutputStream& stream, uint32_t version, XoObject* object, uint32_t part);
// Reads one copy at a version: an object of any kind the engine has (stacks, cards with their
// controls, groups with their children, buttons, fields, images, scrollbars, magnifiers, colour
// palettes, graphics, styled-text carriers), its parent `destination` (may be null), its
// per-card data keyed 0 given to the current card of the destination's stack (not for a card).
// False, with nothing made, for any other kind or a copy that does not read.
bool XoPickleReadObject(XoObjectInputStream& stream, uint32_t version, XoObject* destination,
                        XoObject*& r_object);
// The objects of every record of the data, as a ring; null for empty or unreadable data (then
// nothing is kept). Of three copies each later one that reads replaces the one kept so far.
XoObject* XoUnpickleObjects(XoDataRef data, XoObject* destination);
// Destroys a ring the unpickler answered (objects not pasted).
void XoPickleDeleteObjects(XoObject*& x_ring);
