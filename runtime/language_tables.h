// Small helpers of the runtime that several subsystems share: the text "languages" with their
// character sets and code-page conversions, the language of a character, the distance of a point
// to a segment, sorted range lists, a growable byte buffer, the single-token test, path
// splitting and slash swapping.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

// Language codes: 0 ansi (also "english" and "*"), 1 roman, 2 japanese, 3 chinese, 4 korean, 5
// arabic, 6 hebrew, 7 russian, 8 turkish, 9 bulgarian, 10 ukrainian, 11 polish, 12 greek, 13
// simpleChinese, 14 thai, 15 vietnamese, 16 lithuanian, 17 unicode (also "w"), 18 utf8.
enum : uint32_t {
    kXoLanguageAnsi = 0,
    kXoLanguageUnicode = 17,
    kXoLanguageUTF8 = 18,
};

// Names compare caselessly, first row wins; an unknown name is 0, an unknown code the empty name.
uint32_t XoLanguageFromName(XoNameRef name);
uint32_t XoLanguageFromCString(const char* name);
// Null for an unknown code (the caller shows it as empty).
const char* XoLanguageToName(uint32_t language);
// Between languages and Windows character sets (first matching pair; no match is 0).
uint32_t XoLanguageFromCharset(uint32_t charset);
uint32_t XoLanguageToCharset(uint32_t language);
// The language a UTF-16 unit is written in.
uint32_t XoLanguageForChar(uint16_t unit);

// Bytes of the language to UTF-16 data and back: utf8 through UTF-8, unicode as it is, every
// other language through the system interface's code page of its character set.
bool XoTextDecodeLanguage(XoDataRef bytes, uint32_t language, XoDataRef& r_utf16);
bool XoTextEncodeLanguage(XoDataRef utf16, uint32_t language, XoDataRef& r_bytes);
// The same into a caller's buffer of `size` bytes: false when it is too small (r_count then
// holds the bytes needed).
bool XoTextDecodeLanguageInto(const void* bytes, uint32_t length, uint32_t language, void* output,
                              uint32_t size, uint32_t& r_count);
bool XoTextEncodeLanguageInto(const void* utf16, uint32_t length, uint32_t language, void* output,
                              uint32_t size, uint32_t& r_count);

// The squared distance of the point (px, py) to the segment; the foot of the perpendicular is
// truncated to integers.
double XoPointSegmentDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py);

// Range lists: sorted pairs that neither overlap nor touch.
struct XoRange32 {
    int32_t low;
    int32_t high;
};
// Inserts [low, high], merging every range it overlaps or touches; x_ranges is a new[]-made array
// replaced by a new one. False only when memory runs out (the list is then unchanged).
bool XoRangeListInsert(XoRange32*& x_ranges, uint32_t& x_count, int32_t low, int32_t high);
bool XoRangeTableContains(const XoRange32* ranges, uint32_t count, int32_t value);

// Appends size × count bytes to a buffer of the engine allocator, growing it to a multiple of
// 4096 bytes below 64 KiB and of 65536 above. Answers 0, or the IO status 2 when it cannot grow.
uint32_t XoBufferAppend(uint8_t*& x_buffer, uint32_t& x_length, const void* bytes, uint32_t size,
                        uint32_t count);

// Whether the script tokenizer reads the whole text as one token.
bool XoTextIsSingleToken(XoStringRef text);

// The folder and the leaf of a path (the leaf follows the last "/"; the folder keeps no trailing
// slash but keeps the root "/", and with drives, a share "//server/share" or a drive "C:/").
bool XoPathSplit(XoStringRef path, XoStringRef& r_folder, XoStringRef& r_leaf, bool with_drives);
// Every "/" becomes "\" and every "\" becomes "/".
bool XoPathSwapSlashes(XoStringRef path, XoStringRef& r_swapped);
void XoPathSwapSlashesInPlace(char* path);
