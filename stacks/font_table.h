// The stack-file font table: one process-wide list of logical fonts (family name, text style,
// text size, Unicode flag). Object records store a 16-bit index into it instead of a font;
// the table is written once per stack record and once per pickled object, read before the
// records that refer to it are completed, and emptied after every load and save. One stack is
// read or written at a time.
//
// File form: a 16-bit count, then per entry the size (15 bits), the style and the name as a
// record string (current form from 7000, else a legacy native C string; 16-bit counts). A
// Unicode entry's name is followed by ",unicode"; on reading, a name is cut at its first comma
// and any comma marks the entry Unicode.
#pragma once

#include "foundation/values/value.h"
#include "stacks/object_stream.h"

#include <cstdint>

class XoObject;

struct XoLogicalFont {
    XoNameRef name; // retained by the table
    uint16_t style;
    uint16_t size; // 15 bits
    bool unicode;
};

// The entry for an index at or past the count: Helvetica, style 85, size 14, not Unicode.
inline constexpr uint16_t kXoLogicalFontDefaultStyle = 0x55;
inline constexpr uint16_t kXoLogicalFontDefaultSize = 14;

void XoLogicalFontTableInitialize();
// Releases every name and frees the entries (count and capacity become 0).
void XoLogicalFontTableFinish();
void XoLogicalFontTableFinalize();

// The index of the equal entry (same interned name, style, size and flag). When there is none:
// with `add`, a new entry (its name retained; the capacity doubles from 32) and its index;
// without, count - 1. The index of a failed add is count - 1 too (the table is unchanged).
uint16_t XoLogicalFontTableFindOrAdd(XoNameRef name, uint16_t style, uint16_t size, bool unicode, bool add);
uint16_t XoLogicalFontTableLookup(XoNameRef name, uint16_t style, uint16_t size, bool unicode);
// The entry (its name lent), or the default entry.
XoLogicalFont XoLogicalFontTableGetEntry(uint16_t index);
uint16_t XoLogicalFontTableGetCount();
uint32_t XoLogicalFontTableGetCapacity();

// Empties the table, then adds the font of every object of the tree (the object first, then its
// children, recursively) whose record carries font data: its effective font name, size and
// style, with its Unicode font flag; and the fonts of the runs of every paragraph of their text,
// as the version stores them.
void XoLogicalFontTableBuild(XoObject* object, uint32_t part, uint32_t version = 8100);

uint32_t XoLogicalFontTableSave(XoObjectOutputStream& stream, uint32_t version);
// Empties the table first; entries read before a failure stay until the next emptying.
uint32_t XoLogicalFontTableLoad(XoObjectInputStream& stream, uint32_t version);
