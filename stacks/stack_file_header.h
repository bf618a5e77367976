// The header of a binary stack file and its format versions. From 2700 on a file starts with
// an 8-byte signature, "ZARB" and four version characters; older files start with a 255-byte
// shell-script header whose second line announces the stack. The versions written are 2700,
// 5500, 7000, 8000 and 8100; a file announcing more than 8100 is refused.
#pragma once

#include "stacks/object_stream.h"

#include <cstdint>

inline constexpr uint32_t kXoStackFileVersionNewest = 8100;
inline constexpr uint32_t kXoStackFileLegacyHeaderLength = 255;

// A requested version rounded down to one that is written (below 2700 it is kept).
uint32_t XoStackFileClampVersion(uint32_t version);

// True when the 8 bytes are "ZARB" and four version characters ('0'-'9' count 0-9, 'A'-'Z'
// 10-35, 'a'-'z' 36-61; version = version * 10 + value over the four).
bool XoStackFileParseSignature(const uint8_t* bytes, uint32_t& r_version);

// The header for a version: the signature of the clamped version, or the legacy header below
// 2700 (static bytes).
void XoStackFileGetHeader(uint32_t version, const uint8_t*& r_bytes, uint32_t& r_length);

// Reads a header: 0 with the version when one was recognised, else 2. A legacy header whose
// line was rewritten by a text-mode transfer also answers 2, with r_error set to the text for
// the result ("stack was corrupted by a non-binary file transfer"); otherwise r_error is null.
uint32_t XoStackFileReadHeader(XoObjectInputStream& stream, uint32_t& r_version, const char*& r_error);
