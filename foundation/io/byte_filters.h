// Byte filters: base64 text, gzip containers (a raw deflate stream in the RFC 1952 wrapper)
// and form-style URL encoding. Each takes a value and hands the caller a new one. They fail
// only when memory runs out (the out-of-memory error pending) or, for gzip, when the input
// cannot be processed (no error raised: the caller reports it).
#pragma once

#include "foundation/values/value.h"

// Base64 with the "+" and "/" alphabet and "=" padding; a line feed follows every 72
// characters of output.
bool XoBase64Encode(XoDataRef data, XoStringRef& r_string);
// Characters outside the alphabet are skipped; "=", NUL or the end of the text ends the
// group being read and decoding with it.
bool XoBase64Decode(XoStringRef string, XoDataRef& r_data);

// A gzip container with the fixed header (no name, time 0, operating system 3).
bool XoGzipCompress(XoDataRef data, XoDataRef& r_data);
// At least 10 bytes, beginning 1F 8B 08, with a flag byte below 32.
bool XoGzipIsCompressed(XoDataRef data);
// The bytes of a single-member gzip container. The deflate stream must end exactly at the
// 8-byte trailer and agree with the CRC-32 and the length recorded there.
bool XoGzipDecompress(XoDataRef data, XoDataRef& r_data);

// The string's UTF-8 bytes: letters, digits and "*-._" stay, a space becomes "+", a line feed
// "%0D%0A", everything else "%XX".
bool XoUrlEncode(XoStringRef string, XoStringRef& r_string);
bool XoUrlDecode(XoStringRef string, XoStringRef& r_string);
// The same over the string's native bytes instead of its UTF-8 (utf8 false), as the script
// functions use them.
bool XoUrlEncode(XoStringRef string, bool utf8, XoStringRef& r_string);
bool XoUrlDecode(XoStringRef string, bool utf8, XoStringRef& r_string);
