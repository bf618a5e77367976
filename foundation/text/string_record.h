// The string record and the helpers the string units share: storage, indirection, facts,
// the native tables and growth. Not for use outside foundation/text.
#pragma once

#include "foundation/text/string.h"
#include "foundation/text/unicode.h"
#include "foundation/values/value_record.h"

#include <array>
#include <cstdint>

// A string holds its own text (direct) or, when indirect, lends the text of an immutable
// target it retains. `chars` always holds `length` units and a terminating zero unit, 8-bit
// when the UTF-16 flag is clear; it is null for an indirect string. `capacity` counts the
// units a direct mutable string can hold before it grows (not counting the terminator).
struct XoStringRecord : XoString {
    uint32_t length;
    uint32_t capacity;
    union {
        void* chars;
        char* native;
        XoUnichar* units;
    };
    XoStringRecord* target;
    double numeric;
    // Native text of UTF-16 text that has no lossless native form, made on demand for the
    // native accessors; dropped by every change of the text.
    char* rendering;
    uint32_t rendering_length;
    // The last delimited-chunk place found in the text (see XoStringChunkPosition), or null;
    // dropped by every change of the text.
    XoStringChunkPosition* chunk_position;
};

// The text lies in the record's own block, right after the record (see
// XoStringRecordAllocateWithText): it is never freed or resized on its own. A record whose
// text moves out keeps its block as it is.
inline constexpr uint32_t kXoStringFlagInlineText = 0x100;
// The most bytes of text (terminator included) a record carries in its own block.
inline constexpr size_t kXoStringInlineTextLimit = 512;

// Basic, trivial and can be native: what every native text is.
inline constexpr uint32_t kXoStringFlagsNativeFacts =
    kXoStringFlagBasic | kXoStringFlagTrivial | kXoStringFlagCanBeNative;

inline XoStringRecord* XoStringRecordOf(XoStringRef string) {
    return static_cast<XoStringRecord*>(string);
}

// The record that holds the text: the target of an indirect string, else the string itself.
inline XoStringRecord* XoStringRecordResolve(XoStringRef string) {
    XoStringRecord* record = XoStringRecordOf(string);
    return (record->flags & kXoStringFlagIndirect) != 0 ? record->target : record;
}

inline bool XoStringRecordIsUnicode(const XoStringRecord* record) {
    return (record->flags & kXoStringFlagUnicode) != 0;
}

// Clamps a range to a length: start = min(offset, length), end = min(offset + length of the
// range, length) without overflow.
inline void XoRangeClamp(XoRange range, uint32_t length, uint32_t& r_start, uint32_t& r_end) {
    r_start = range.offset < length ? range.offset : length;
    uint32_t room = 0xFFFFFFFFu - range.offset;
    uint64_t end = uint64_t(range.offset) + (range.length < room ? range.length : room);
    r_end = end < length ? uint32_t(end) : length;
    if (r_end < r_start) r_end = r_start;
}

// The native tables: code units of the native bytes and the case tables.
struct XoNativeTables {
    XoUnichar unit[256];
    uint8_t lower[256];
    uint8_t upper[256];
    // The native byte of each unit below U+0100, or -1 for the C1 controls without one.
    int16_t native_of_unit[256];
};

inline constexpr XoNativeTables kXoNativeTables = [] {
    XoNativeTables tables{};
    for (int b = 0; b < 256; ++b) {
        tables.unit[b] =
            XoUnichar(b >= 0x80 && b <= 0x9F ? kXoUnicodeWindows1252Codepoints[b - 0x80] : XoCodepoint(b));
        tables.lower[b] = uint8_t(b);
        tables.upper[b] = uint8_t(b);
        bool own = b < 0x80 || b >= 0xA0 || kXoUnicodeWindows1252Codepoints[b - 0x80] == XoCodepoint(b);
        tables.native_of_unit[b] = own ? int16_t(b) : int16_t(-1);
    }
    auto pair = [&tables](int upper, int lower) {
        tables.lower[upper] = uint8_t(lower);
        tables.upper[lower] = uint8_t(upper);
    };
    for (int b = 0x41; b <= 0x5A; ++b)
        pair(b, b + 0x20);
    for (int b = 0xC0; b <= 0xDE; ++b)
        if (b != 0xD7) pair(b, b + 0x20);
    pair(0x8A, 0x9A);
    pair(0x8C, 0x9C);
    pair(0x8E, 0x9E);
    pair(0x9F, 0xFF);
    return tables;
}();

inline XoUnichar XoNativeToUnit(uint8_t native) {
    return kXoNativeTables.unit[native];
}

// The native byte of a UTF-16 unit; false when it has none.
inline bool XoUnitToNative(XoUnichar unit, uint8_t& r_native) {
    if (unit < 0x100) {
        // Of U+0080-U+009F only the five C1 controls that stand for undefined bytes map.
        int16_t native = kXoNativeTables.native_of_unit[unit];
        r_native = uint8_t(native);
        return native >= 0;
    }
    return XoUnicodeLookupWindows1252Byte(unit, r_native);
}

inline bool XoIsHighSurrogate(XoCodepoint unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
inline bool XoIsLowSurrogate(XoCodepoint unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code point that starts at index of a UTF-16 buffer, joining a valid surrogate pair;
// r_units is 1 or 2.
inline XoCodepoint XoUnitsCodepointAt(const XoUnichar* units, uint32_t length, uint32_t index,
                                      uint32_t& r_units) {
    XoUnichar unit = units[index];
    if (XoIsHighSurrogate(unit) && index + 1 < length && XoIsLowSurrogate(units[index + 1])) {
        r_units = 2;
        return XoStringSurrogatesToCodepoint(unit, units[index + 1]);
    }
    r_units = 1;
    return unit;
}

// The end of the grapheme cluster that starts at index of a UTF-16 buffer.
uint32_t XoUnitsNextClusterEnd(const XoUnichar* units, uint32_t length, uint32_t index);

// Record life cycle and representation changes (string.cpp).
bool XoStringRecordAllocate(XoStringRecord*& r_record);
// A direct record whose `chars` has room for count units and the terminator, written by the
// caller: in the record's own block when that is at most kXoStringInlineTextLimit bytes, else
// in a buffer of its own. `flags` are added to the record's.
bool XoStringRecordAllocateWithText(uint32_t count, bool unicode, uint32_t flags, XoStringRecord*& r_record);
// Frees a direct record's text unless it lies in the record's block; `chars` becomes null.
void XoStringRecordFreeText(XoStringRecord* record);
// Gives a direct record a buffer of `bytes` bytes holding the first `keep` bytes of its text,
// in place of its text (moving the text out of the record's block when it lies there).
bool XoStringRecordResizeText(XoStringRecord* record, size_t bytes, size_t keep);
// Adopts a terminated buffer as a new immutable string; on failure the buffer is freed.
bool XoStringRecordCreateAdopting(void* chars, uint32_t length, bool unicode, uint32_t fact_flags,
                                  XoStringRef& r_string);
// The empty string: kXoEmptyString retained, or a fresh one before the constants exist.
bool XoStringCreateEmpty(XoStringRef& r_string);
// Makes an indirect string hold its own text.
bool XoStringRecordMakeDirect(XoStringRecord* record);
// Converts native storage to UTF-16 in place; the text does not change.
bool XoStringRecordWiden(XoStringRecord* record);
// The UTF-16 units of a string's text. Native text is read through a fresh copy of its units,
// so the string keeps its storage: r_copy then holds that copy for the caller to deallocate
// (it is null otherwise).
bool XoStringReadUnits(XoStringRef string, const XoUnichar*& r_units, XoUnichar*& r_copy);
// Computes the basic, trivial and can-be-native bits of UTF-16 text if they are not known.
void XoStringRecordEnsureFacts(XoStringRecord* record);
// Readies a string for a change of its text: it must be mutable and is made direct, and its
// remembered chunk place is dropped.
bool XoStringRecordPrepareChange(XoStringRecord* record);
// Drops what the old text implied: facts, the cached number and the native rendering.
void XoStringRecordDidChange(XoStringRecord* record);
// Forgets the remembered chunk place, before a string may change.
void XoStringRecordDropChunkPosition(XoStringRecord* record);

// Growth (string_append.cpp): opens a gap of count units at index, in the record's storage.
bool XoStringRecordOpenGap(XoStringRecord* record, uint32_t index, uint32_t count);
// Writes UTF-16 units or native characters at index, widening native storage when a unit has
// no native form. The source must not lie inside the record's buffer.
bool XoStringRecordInsertUnits(XoStringRecord* record, uint32_t index, const XoUnichar* units,
                               uint32_t count);
bool XoStringRecordInsertNative(XoStringRecord* record, uint32_t index, const char* chars, uint32_t count);
