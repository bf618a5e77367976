// The two text conversions of RTF text: bytes of a run in its text encoding to UTF-16 (for the
// reader), and UTF-16 text cut into runs that have a Windows-1252 form and runs that must be
// written as Unicode escapes (for the writer).
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Encoding ids: 0 converts to nothing, 1 widens each byte to the code point of its value, any
// other id goes to the system's code-page conversion (ids from 0x10000 up are Windows code
// pages plus 0x10000, 1024 to 65535 the code page id + 8976, smaller ids convert to nothing).
// True: the UTF-16 text is in the destination and r_count is its size in bytes. False: nothing
// usable was written and r_count is the size the destination must have.
bool XoTextConvertBytesToUTF16(uint32_t encoding, const uint8_t* source, uint32_t length, void* destination,
                               uint32_t destination_size, uint32_t& r_count);

// From the start of the text: either a run of characters with a Windows-1252 form (their bytes
// written to r_bytes, which holds `length` bytes, r_count above 0) or a run of characters without
// one (r_count 0). r_next is where the run ends. A character is one unit or a surrogate pair,
// with every combining mark that follows it.
void XoTextNextNativeRun(const XoUnichar* text, uint32_t length, uint8_t* r_bytes, uint32_t& r_next,
                         uint32_t& r_count);
