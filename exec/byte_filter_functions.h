// The URL form coders over native or UTF-8 bytes. The script functions use native text; the
// system layer chooses UTF-8 when the host expects it.
#pragma once

#include "foundation/values/value.h"

// Letters, digits and "*-._" stay, a space becomes "+", a line feed "%0D%0A", every other
// byte "%XX" (upper-case digits). False with an error pending when memory runs out.
bool XoUrlEncode(XoStringRef string, bool utf8, XoStringRef& r_string);
// "%XX" gives its byte (a character that is no hexadecimal digit counts as 0) except that a
// decoded carriage return is dropped; "+" gives a space; a carriage return gives a line feed
// and swallows a line feed after it. The bytes are read as UTF-8 or native text.
bool XoUrlDecode(XoStringRef string, bool utf8, XoStringRef& r_string);
