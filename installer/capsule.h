// The capsule reader: a raw-deflate stream of typed sections (each a big-endian header of one or
// two words, its data, padding to 4 bytes), fed from memory or files and delivered section by
// section to a callback as a readable IO handle, with the MD5 of every inflated byte before the
// section. With the input complete the sections are streamed out of the inflater; before that
// each is buffered whole (at most 1 MiB, larger ones wait for the complete input).
#pragma once

#include "foundation/values/value.h"
#include "platform/windows/io_handle.h"

#include <cstdint>

struct XoCapsule;

// Section callback: the digest so far (16 bytes), the section's type and length, and a stream of
// its data valid only during the call. False stops processing.
using XoCapsuleCallback = bool (*)(void* user, const uint8_t* digest, uint32_t type, uint32_t length,
                                   XoIOHandle* stream);

// The longest section that buffered processing holds in memory.
inline constexpr uint32_t kXoCapsuleBufferedLimit = 0x100000;

bool XoCapsuleOpen(XoCapsuleCallback callback, void* user, XoCapsule*& r_capsule);
// Null is allowed. Frees what is left of the input (owned memory freed, owned files closed).
void XoCapsuleClose(XoCapsule* capsule);
// A borrowed range (it must outlive the reader), or one the reader copies. An empty range only
// says whether the input is complete.
bool XoCapsuleAddBuffer(XoCapsule* capsule, const void* bytes, uint32_t length, bool complete);
bool XoCapsuleAddBufferCopy(XoCapsule* capsule, const void* bytes, uint32_t length, bool complete);
// The file (an engine path) from the offset to its end; false when it cannot be opened or the
// offset lies beyond its end.
bool XoCapsuleAddFile(XoCapsule* capsule, XoStringRef path, uint32_t offset, bool complete);
// Delivers every section the input now allows. False on an inflate error, a callback's false, a
// failed skip, or input left over at the end of complete input.
bool XoCapsuleProcess(XoCapsule* capsule);
// Buffered processing stopped at a section over 1 MiB until the input is complete.
bool XoCapsuleIsDeferred(XoCapsule* capsule);

// Writing capsules (the installer builder and tests): the header of a section, 4 or 8 bytes
// (long when the type is above 127 or the length reaches 16 MiB). Answers its size.
uint32_t XoCapsuleEncodeHeader(uint32_t type, uint32_t length, uint8_t r_header[8]);
