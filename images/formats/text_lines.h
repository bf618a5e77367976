// Line reading for the text-based image formats (private to the image library).
#pragma once

#include "foundation/io/stream.h"

#include <cstddef>
#include <string>

// The next line without its line feed (and a carriage return before it), cut to `capacity` − 1
// characters (the rest of a longer line is dropped); false at the end of the stream.
bool XoImageReadLine(XoStreamRef stream, size_t capacity, std::string& r_line);
// The bytes left in the stream, or the largest count for a stream that cannot tell.
uint64_t XoImageStreamRemaining(XoStreamRef stream);
