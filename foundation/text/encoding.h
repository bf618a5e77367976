// Byte encodings of strings: strings made from bytes in a given encoding and turned back into
// bytes, the UTF-8 codec, and the NUL-terminated buffers the system layer hands to the host.
//
// Every buffer these functions return is newly allocated with the foundation's array
// allocator, belongs to the caller (XoMemoryDeleteArray) and is followed by one zero unit that
// the returned count leaves out.
#pragma once

#include "foundation/text/string.h"
#include "foundation/values/value.h"

#include <cstddef>
#include <cstdint>

enum XoStringEncoding : uint32_t {
    kXoStringEncodingASCII = 0,
    kXoStringEncodingNative = 1,
    kXoStringEncodingUTF8 = 4,
    kXoStringEncodingUTF16LE = 5,
    kXoStringEncodingUTF16BE = 6,
    kXoStringEncodingUTF32LE = 7,
    kXoStringEncodingUTF32BE = 8,
    kXoStringEncodingUTF16 = 9,
    kXoStringEncodingUTF32 = 10,
};

// Bytes to string. Codes 2, 3 and every code above 10 are refused: false with no error
// pending. A byte count of 0 gives kXoEmptyString whatever the code. The external-
// representation flag is accepted and ignored. Malformed input never fails: UTF-8 bytes that
// do not form a well-formed sequence (overlong forms and encoded surrogates included) and
// UTF-32 values above U+10FFFF are dropped.
bool XoStringCreateWithBytes(const uint8_t* bytes, uint32_t count, XoStringEncoding encoding, bool external,
                             XoStringRef& r_string);
// Takes over `bytes` on success (for ASCII and native they become the string's buffer); on
// failure the buffer stays with the caller.
bool XoStringCreateWithBytesAndRelease(uint8_t* bytes, uint32_t count, XoStringEncoding encoding,
                                       bool external, XoStringRef& r_string);
bool XoStringDecode(XoDataRef data, XoStringEncoding encoding, bool external, XoStringRef& r_string);
bool XoStringDecodeAndRelease(XoDataRef data, XoStringEncoding encoding, bool external,
                              XoStringRef& r_string);

// String to bytes (refused codes as above).
bool XoStringConvertToBytes(XoStringRef string, XoStringEncoding encoding, bool external, uint8_t*& r_bytes,
                            uint32_t& r_count);
bool XoStringEncode(XoStringRef string, XoStringEncoding encoding, bool external, XoDataRef& r_data);
bool XoStringEncodeAndRelease(XoStringRef string, XoStringEncoding encoding, bool external,
                              XoDataRef& r_data);

// NUL-terminated buffers of the whole string.
// Native characters, "?" for units without a native form.
bool XoStringConvertToNative(XoStringRef string, char*& r_chars, uint32_t& r_count);
// As native, then every byte at or above 0x80 replaced by "?".
bool XoStringConvertToAscii(XoStringRef string, char*& r_chars, uint32_t& r_count);
bool XoStringConvertToUnicode(XoStringRef string, XoUnichar*& r_units, uint32_t& r_count);
// An unpaired surrogate is written as the three bytes of its own value.
bool XoStringConvertToUTF8(XoStringRef string, char*& r_bytes, uint32_t& r_count);
// As XoStringConvertToUTF8, but an unpaired surrogate is written as U+FFFD: the bytes are
// always well-formed UTF-8, which the UTF-8 reader takes back whole.
bool XoStringConvertToWellFormedUTF8(XoStringRef string, char*& r_bytes, uint32_t& r_count);
// Fails with no error pending when a high surrogate is followed by a unit that is not a low
// surrogate; a high surrogate at the end and unpaired low surrogates pass as their own values.
bool XoStringConvertToUTF32(XoStringRef string, uint32_t*& r_codepoints, uint32_t& r_count);
bool XoStringConvertToCString(XoStringRef string, char*& r_cstring);
bool XoStringConvertToWString(XoStringRef string, XoUnichar*& r_wstring);
bool XoStringConvertToUTF8String(XoStringRef string, char*& r_cstring);
// Through an NFC copy of the string first.
bool XoStringNormalizeAndConvertToNative(XoStringRef string, char*& r_chars, uint32_t& r_count);
bool XoStringNormalizeAndConvertToCString(XoStringRef string, char*& r_cstring);

// The system string that platform calls take: a terminated UTF-16 buffer holding the text up
// to its first U+0000, freed with XoBSTRFree.
using XoBSTR = XoUnichar*;
bool XoStringConvertToBSTR(XoStringRef string, XoBSTR& r_bstr);
uint32_t XoBSTRGetLength(const XoUnichar* bstr);
// XoStringCreateWithChars over the system string's length (null gives the empty string).
bool XoStringCreateWithBSTR(const XoUnichar* bstr, XoStringRef& r_string);
void XoBSTRFree(XoBSTR bstr);

// The text up to its first U+0000 in the console's character set: UTF-8 (unpaired surrogates
// become U+FFFD), or the code set of the host locale, where characters it cannot hold become
// "?". The count leaves the terminator out.
bool XoStringConvertToSysString(XoStringRef string, char*& r_bytes, uint32_t& r_count);

// Maps every unit to native into the caller's buffer of `count` bytes (no terminator); units
// without a native form become `replacement`. True when no replacement was needed.
bool XoUnicodeCharsToNativeChars(const XoUnichar* units, uint32_t count, char* r_chars, uint32_t& r_count,
                                 char replacement);

// The UTF-8 codec over plain buffers. Decoding counts the UTF-16 units when `units` is null,
// else fills at most `capacity` units (stopping before a unit or pair that would not fit);
// it answers the units counted or written. Encoding counts the bytes when `capacity` is 0,
// else writes at most `capacity` bytes (stopping before a sequence that would not fit).
uint32_t XoUTF8Decode(const uint8_t* bytes, uint32_t count, XoUnichar* units, uint32_t capacity);
size_t XoUTF8Encode(const XoUnichar* units, uint32_t count, uint8_t* bytes, size_t capacity);
