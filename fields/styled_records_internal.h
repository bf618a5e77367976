// Helpers shared by the paragraph, paragraph attribute and run records: their strings (the
// current form from 7000, else the legacy native C string, which is never cut: text that does
// not fit its 16-bit count fails the write) and the bounds of their length-prefixed blocks.
#pragma once

#include "fields/paragraph.h"
#include "foundation/values/value.h"
#include "stacks/object_stream.h"

#include <cstdint>

// Records the reason of a refused record (for a read, as the reason of the failed stack-file
// read too) and answers 2.
uint32_t XoStyledFail(const char* text, bool reading);

// The bytes the string takes in a record of the form.
bool XoStyledMeasureString(XoStringRef string, bool utf8, uint32_t& r_size);
uint32_t XoStyledWriteString(XoStringRef string, XoObjectOutputStream& stream, bool utf8);
// Reads a string and interns it.
uint32_t XoStyledReadInternedString(XoStringRef& r_string, XoObjectInputStream& stream, bool utf8);

// A block of `length` bytes starting at the stream's position: refused (2) when the stream
// holds fewer bytes.
uint32_t XoStyledBeginBlock(XoObjectInputStream& stream, uint32_t length, uint64_t& r_end);
// 2 when the reads went past the block's end.
uint32_t XoStyledCheckBlock(XoObjectInputStream& stream, uint64_t end);
// Checks the block, then passes over what is left of it.
uint32_t XoStyledEndBlock(XoObjectInputStream& stream, uint64_t end);
// A read that ran into the end of the stream inside a record is a corrupted record.
inline uint32_t XoStyledReadStatus(uint32_t status) {
    return status == 3 ? 2 : status;
}
