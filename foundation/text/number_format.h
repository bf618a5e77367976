// The engine's number text: number-format pictures, the text of a real under a number format,
// and the integer and real readers that every engine-side conversion of text to numbers,
// points and rectangles goes through.
//
// Nothing here depends on the process locale: the decimal point of reading and printing is
// always ".", and the blanks are space, tab, line feed, vertical tab, form feed and carriage
// return (never the no-break space).
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// A number format: the field width handed to the printf-style formatter (digits, the point and
// a sign), the most decimals printed and how many decimals survive the trimming of trailing
// zeros. An execution context starts with the default, whose picture is "0.######".
inline constexpr uint16_t kXoNumberFormatDefaultLength = 8;
inline constexpr uint16_t kXoNumberFormatDefaultMaximum = 6;
inline constexpr uint16_t kXoNumberFormatDefaultMinimum = 0;

// Reads a picture: its length counts every character but a final "."; the decimals are the
// characters after the first "." up to the first "#" (minimum), plus the run of "#" after them
// (maximum). Any text is accepted; counts beyond 65535 stop there.
void XoNumberFormatParse(XoStringRef picture, uint16_t& r_length, uint16_t& r_maximum, uint16_t& r_minimum);
// The picture of a format: (8, 6, 0) gives "0.######" and (4, 2, 2) gives "0.00".
bool XoNumberFormatBuild(uint16_t length, uint16_t maximum, uint16_t minimum, XoStringRef& r_picture);

// The text of a real under a number format: "%0*.*f" with the length as width and the maximum
// as precision, trailing zeros trimmed down to the minimum (and a bare point removed), values in
// [-2.220446049250313e-15, 0) and negative zeros written without their "-", and non-finite
// values as "inf", "-inf", "nan" or "-nan". The string carries the value as its cached numeric
// value. Fails only when memory runs out.
bool XoRealFormat(double value, uint16_t length, uint16_t maximum, uint16_t minimum, XoStringRef& r_string);
// The same text into the caller's characters when `capacity` is at least kXoRealTextLimit
// bytes and the format's width and decimals fit in it (the default formats do), or when the
// value is a 32-bit whole number that the format writes as its digits alone (as the default
// formats do) and `capacity` is at least kXoWholeTextLimit; 0 otherwise. Not zero-terminated.
inline constexpr uint32_t kXoRealTextLimit = 384;
inline constexpr uint32_t kXoWholeTextLimit = 11;
uint32_t XoRealFormatToChars(char* out, uint32_t capacity, double value, uint16_t length, uint16_t maximum,
                             uint16_t minimum);
// The same text into a reusable buffer of the memory primitives (null at first), grown when
// absent or too small (never below 384 bytes) and released by the caller with
// XoMemoryDeallocate. r_length is the text's length; the text is zero-terminated.
bool XoRealFormatToBuffer(char*& x_buffer, uint32_t& x_capacity, double value, uint16_t length,
                          uint16_t maximum, uint16_t minimum, uint32_t& r_length);
// Trims trailing zeros of a printed real in place, keeping `minimum` decimals; a point left
// without decimals goes too. Nothing changes when `maximum` is 0. Returns the new length.
uint32_t XoRealTrimZeros(char* text, uint32_t length, uint16_t maximum, uint16_t minimum);

// Reading native text through a cursor {next character, characters left}; both advance, and a
// caller knows the whole text was read when nothing is left. A reader that fails leaves its
// result unwritten and the cursor possibly moved. `delimiter` is one character, or
// kXoParseNoDelimiter.
inline constexpr int kXoParseNoDelimiter = -1;

// The core integer reader: blanks, an optional sign, "0x" hexadecimal (wrapping modulo 2^32),
// a leading "0" read as octal when `octal` is set (digits 8 and 9 keep their face value), and
// decimal otherwise, where going beyond 2147483647 fails. A blank or the delimiter ends the
// number; after a blank the delimiter is consumed when it is next. A "." is allowed when at least
// two characters follow the sign: without rounding only zeros may follow it; with rounding the
// first decimal above 4 rounds away from zero and the other decimals are skipped. A number
// needs at least one digit. Trailing blanks are skipped.
bool XoParseInteger(const char*& x_cursor, uint32_t& x_left, int delimiter, bool rounding, bool octal,
                    int32_t& r_value);
// An integer by the reader above, else a decimal real by the C library's conversion (exponents,
// a leading point, infinity and hexadecimal reals), at most 384 characters of it; then blanks
// and one delimiter are consumed. A second character "+", "-", or "x" without a hex digit after
// it, is refused.
bool XoParseReal(const char*& x_cursor, uint32_t& x_left, int delimiter, bool octal, double& r_value);

// Whole-text and span readers over the native form of a string (no octal). A string form reads
// the string's whole text, characters without a native form as "?".
// One integer; text may follow once a blank has ended the number.
bool XoStringToInteger(XoStringRef string, int32_t& r_value);
// One integer and nothing after it but blanks.
bool XoStringToInt32Strict(XoStringRef string, int32_t& r_value);
bool XoSpanToInteger(const char* chars, uint32_t count, int32_t& r_value);
// One integer, rounded at the point and clamped to the 16-bit range.
bool XoStringToShortRounded(XoStringRef string, int16_t& r_value);
bool XoStringToUShortRounded(XoStringRef string, uint16_t& r_value);

// Points and rectangles: values separated by "," (or blanks), rounded at the point. The 16-bit
// forms clamp each value to the 16-bit range.
bool XoStringToPoint(XoStringRef string, int16_t& r_x, int16_t& r_y);
bool XoSpanToPoint(const char* chars, uint32_t count, int16_t& r_x, int16_t& r_y);
bool XoStringToRect(XoStringRef string, int16_t& r_left, int16_t& r_top, int16_t& r_right, int16_t& r_bottom);
bool XoStringToRect32(XoStringRef string, int32_t& r_left, int32_t& r_top, int32_t& r_right,
                      int32_t& r_bottom);
bool XoSpanToRect32(const char* chars, uint32_t count, int32_t& r_left, int32_t& r_top, int32_t& r_right,
                    int32_t& r_bottom);
bool XoStringToIntPair(XoStringRef string, int32_t& r_first, int32_t& r_second);

// Fixed-point and foreign number formats.
// A big-endian 80-bit IEEE 754 extended value (as AIFF sample rates are stored).
double XoExtendedToDouble(const uint8_t bytes[10]);
// The 16-bit fractions that stack files store: n / 65535, and x * 65535 truncated and clamped to
// 0..65535 (not-a-number gives 0).
double XoFractionFromU16(uint16_t n);
uint16_t XoFractionToU16(double x);
// x wrapped into 1..|n| (negative x into -|n|..-1), as the wrap operator answers.
double XoWrapValue(double x, double n);
