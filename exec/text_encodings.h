// Text encodings shared by the text functions and the binary formats: the lookup of an encoding
// by its written name, and the coders for every encoding id the names give, including the two
// 8-bit sets (Mac OS Roman, ISO 8859-1) that the foundation's codecs leave out.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// The encoding ids: the foundation's string encodings, plus 2 Mac OS Roman and 3 ISO 8859-1.
enum : uint32_t {
    kXoTextEncodingASCII = 0,
    kXoTextEncodingNative = 1,
    kXoTextEncodingMacRoman = 2,
    kXoTextEncodingISOLatin1 = 3,
    kXoTextEncodingUTF8 = 4,
    kXoTextEncodingUTF16 = 9,
    kXoTextEncodingUTF32 = 10,
};

// The encoding a name gives. The name is reduced to a key: ASCII is lower-cased, letters stay,
// digits 1-9 stay, a "0" stays only after a digit 1-9 with no letter since, characters above
// U+0080 are dropped (and break a run of digits), anything else is dropped. The key must match
// a known name exactly ("UTF-8", "utf_8", "UTF 08" give UTF-8; "windows-1252" is unknown).
// False, with no error pending, for an unknown name.
bool XoEncodingLookupName(XoStringRef name, uint32_t& r_encoding);

// The string's bytes in the encoding; characters that an 8-bit set cannot hold become "?".
// False with an error pending when memory runs out, and for an id the coders do not know.
bool XoEncodingEncodeString(XoStringRef string, uint32_t encoding, XoDataRef& r_data);
// The text of the bytes in the encoding. Same failures as above.
bool XoEncodingDecodeBytes(const uint8_t* bytes, uint32_t count, uint32_t encoding, XoStringRef& r_string);
