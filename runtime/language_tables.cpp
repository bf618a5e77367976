// The language tables and the small shared helpers of the runtime (language_tables.h).
#include "runtime/language_tables.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/windows/system_interface.h"
#include "script/parse/script_point.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

namespace {

// Two small constant tables drive the lookups between language names, codes and character sets;
// each lookup walks its table from the top, so row order decides which duplicate answers. The four
// public text conversions all end in Convert, which works either into a caller's buffer or,
// through ConvertData, in a measuring pass followed by a filling pass. The remaining functions are
// independent of the tables and of each other. They keep no state between calls: results go back
// through return values, reference parameters or the caller's own memory.
struct LanguageRow {
    const char* name;
    uint32_t code;
};
// Codes 0 and 17 occur more than once. A search by code stops at the first such row, so "ansi"
// must stay above "english" and "*", and "unicode" above "w".
constexpr LanguageRow kLanguages[] = {
    {"ansi", 0},    {"arabic", 5},     {"bulgarian", 9}, {"chinese", 3},        {"english", 0},
    {"greek", 12},  {"hebrew", 6},     {"japanese", 2},  {"korean", 4},         {"lithuanian", 16},
    {"polish", 11}, {"roman", 1},      {"russian", 7},   {"simpleChinese", 13}, {"thai", 14},
    {"turkish", 8}, {"ukrainian", 10}, {"unicode", 17},  {"utf8", 18},          {"vietnamese", 15},
    {"w", 17},      {"*", 0},
};
static_assert(std::size(kLanguages) == 22);

struct CharsetPair {
    uint32_t language;
    uint32_t charset;
};
// Both columns hold duplicates, so a round trip may change the value: charset 179 gives language
// 5, and language 5 gives back 178, its first pair.
constexpr CharsetPair kCharsets[] = {
    {0, 0},   {0, 1},   {2, 128},  {3, 136}, {5, 178},  {5, 179}, {5, 180},
    {6, 177}, {6, 181}, {12, 161}, {4, 129}, {14, 222}, {7, 204}, {13, 134},
};

// The system interface's conversion direction from UTF-16 to a code page.
constexpr uint32_t kFromUnicode = 17;

// Folds only the ASCII letters, so the result does not depend on the locale. The loop stops at the
// shorter string's end, and the last comparison then rejects a mere prefix such as "roman" against
// "romanX".
bool EqualsCaseless(const char* a, const char* b) {
    for (; *a != '\0' && *b != '\0'; a++, b++) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y) return false;
    }
    return *a == *b;
}

// Conversion into a buffer: UTF-8 and UTF-16 by the foundation, the rest by the code page.
bool Convert(const void* input, uint32_t length, uint32_t language, bool decode, void* output, uint32_t size,
             uint32_t& r_count) {
    std::string converted;
    // UTF-16 data is copied unchanged in both directions, including a last odd byte.
    if (language == kXoLanguageUnicode) {
        converted.assign(static_cast<const char*>(input), length);
    } else if (language == kXoLanguageUTF8) {
        XoAutoRef<XoString> text;
        XoAutoRef<XoData> bytes;
        if (decode) {
            if (!XoStringCreateWithBytes(static_cast<const uint8_t*>(input), length, kXoStringEncodingUTF8,
                                         false, text.out()) ||
                !XoStringEncode(text.get(), kXoStringEncodingUTF16LE, false, bytes.out()))
                return false;
        } else {
            // A UTF-16 unit takes two bytes, so an odd last byte is dropped here: a length of 5 is
            // read as 4.
            if (!XoStringCreateWithBytes(static_cast<const uint8_t*>(input), length & ~1u,
                                         kXoStringEncodingUTF16LE, false, text.out()) ||
                !XoStringEncode(text.get(), kXoStringEncodingUTF8, false, bytes.out()))
                return false;
        }
        converted.assign(reinterpret_cast<const char*>(XoDataGetBytePtr(bytes.get())),
                         XoDataGetLength(bytes.get()));
    } else {
        // A byte makes at most one UTF-16 unit; a unit at most two bytes. The system interface
        // takes the language itself and finds its code page.
        std::string buffer(decode ? size_t(length) * 2 + 2 : size_t(length) + 2, '\0');
        // The answer is used as a count of bytes, and the roomy buffer is cut down to it. Three
        // input bytes get 8 bytes of room when decoding.
        uint32_t written = XoSystemConvertCharsetText(input, length, buffer.data(), uint32_t(buffer.size()),
                                                      decode ? 0 : kFromUnicode, language);
        converted.assign(buffer.data(), written);
    }
    // The count is set before the size test, so that a caller whose buffer is missing or too small
    // still learns how much is needed. The early returns above leave it as it was.
    r_count = uint32_t(converted.size());
    if (output == nullptr || converted.size() > size) return false;
    if (!converted.empty()) std::memcpy(output, converted.data(), converted.size());
    return true;
}

bool ConvertData(XoDataRef input, uint32_t language, bool decode, XoDataRef& r_output) {
    uint32_t needed = 0;
    const uint8_t* bytes = XoDataGetBytePtr(input);
    uint32_t length = XoDataGetLength(input);
    // With no output buffer this pass answers false even when the conversion works, so its result
    // is ignored and only the size is kept. Three ASCII bytes in UTF-8 give a needed size of 6.
    Convert(bytes, length, language, decode, nullptr, 0, needed);
    std::string buffer(needed, '\0');
    uint32_t count = 0;
    if (!Convert(bytes, length, language, decode, buffer.data(), needed, count)) {
        if (needed != 0) return false;
    }
    return XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(buffer.data()), count, r_output);
}

} // namespace

uint32_t XoLanguageFromCString(const char* name) {
    if (name == nullptr) return 0;
    for (const LanguageRow& row : kLanguages)
        if (EqualsCaseless(name, row.name)) return row.code;
    return 0;
}

uint32_t XoLanguageFromName(XoNameRef name) {
    XoStringRef text = XoNameGetString(name);
    for (const LanguageRow& row : kLanguages)
        if (XoStringIsEqualToCString(text, row.name, kXoStringOptionsCaseless)) return row.code;
    return 0;
}

// Returns a pointer into the constant table, which the caller must not free.
const char* XoLanguageToName(uint32_t language) {
    for (const LanguageRow& row : kLanguages)
        if (row.code == language) return row.name;
    return nullptr;
}

uint32_t XoLanguageFromCharset(uint32_t charset) {
    for (const CharsetPair& pair : kCharsets)
        if (pair.charset == charset) return pair.language;
    return 0;
}

uint32_t XoLanguageToCharset(uint32_t language) {
    for (const CharsetPair& pair : kCharsets)
        if (pair.language == language) return pair.charset;
    return 0;
}

// The tests run from low to high and the first match answers, so the second one covers only 256 to
// 591.
uint32_t XoLanguageForChar(uint16_t unit) {
    if (unit <= 255) return 0;
    if (unit <= 591) return 12;
    if ((unit >= 880 && unit <= 1023) || (unit >= 7936 && unit <= 8191)) return 12;
    if (unit >= 1024 && unit <= 1279) return 7;
    if (unit >= 1424 && unit <= 1535) return 6;
    if (unit >= 1536 && unit <= 1791) return 5;
    if (unit >= 3584 && unit <= 3711) return 14;
    // 11172 is the number of Hangul syllables. The upper bound is exclusive, so the last unit
    // accepted is 0xD7A3.
    if (unit >= 0xAC00 && unit < 0xAC00 + 11172) return 4;
    // Whatever no range claimed ends here, Han ideographs such as 0x4E00 included.
    return 2;
}

bool XoTextDecodeLanguage(XoDataRef bytes, uint32_t language, XoDataRef& r_utf16) {
    return ConvertData(bytes, language, true, r_utf16);
}

bool XoTextEncodeLanguage(XoDataRef utf16, uint32_t language, XoDataRef& r_bytes) {
    return ConvertData(utf16, language, false, r_bytes);
}

bool XoTextDecodeLanguageInto(const void* bytes, uint32_t length, uint32_t language, void* output,
                              uint32_t size, uint32_t& r_count) {
    return Convert(bytes, length, language, true, output, size, r_count);
}

bool XoTextEncodeLanguageInto(const void* utf16, uint32_t length, uint32_t language, void* output,
                              uint32_t size, uint32_t& r_count) {
    return Convert(utf16, length, language, false, output, size, r_count);
}

// Projects the point on the line and clamps the foot to the segment's ends. For (0,0)-(10,5) and
// the point (4,4), t is 60/125 = 0.48, the foot (4.8, 2.4) becomes (4, 2), and the answer is 4.
double XoPointSegmentDistanceSquared(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t px, int32_t py) {
    // Widening to double before subtracting keeps far-apart coordinates from overflowing int32_t.
    double dx = double(x2) - x1, dy = double(y2) - y1;
    double length = dx * dx + dy * dy;
    double fx = x1, fy = y1;
    // A segment of no length would divide by zero; its foot stays at the first end, as it does for
    // t at or below 0.
    if (length != 0) {
        double t = ((double(px) - x1) * dx + (double(py) - y1) * dy) / length;
        if (t >= 1) {
            fx = x2;
            fy = y2;
        } else if (t > 0) {
            fx = std::trunc(x1 + t * dx);
            fy = std::trunc(y1 + t * dy);
        }
    }
    double ex = px - fx, ey = py - fy;
    return ex * ex + ey * ey;
}

// Builds the new list in three steps: the ranges below, the merged one, the ranges above. It
// relies on the list being sorted and on low not exceeding high. Inserting 4-6 into {1-3, 7-9}
// leaves the single range 1-9.
bool XoRangeListInsert(XoRange32*& x_ranges, uint32_t& x_count, int32_t low, int32_t high) {
    // One more slot than before is enough, since merging can only lower the number of ranges.
    auto* ranges = new (std::nothrow) XoRange32[size_t(x_count) + 1];
    if (ranges == nullptr) return false;
    uint32_t count = 0, i = 0;
    // Wholly below, not touching.
    for (; i < x_count && int64_t(x_ranges[i].high) < int64_t(low) - 1; i++)
        ranges[count++] = x_ranges[i];
    XoRange32 merged{low, high};
    // The 64-bit sums let a range ending at INT32_MAX be tested without overflow; the plus one
    // makes adjacent ranges merge too.
    for (; i < x_count && int64_t(x_ranges[i].low) <= int64_t(high) + 1; i++) {
        if (x_ranges[i].low < merged.low) merged.low = x_ranges[i].low;
        if (x_ranges[i].high > merged.high) merged.high = x_ranges[i].high;
    }
    ranges[count++] = merged;
    for (; i < x_count; i++)
        ranges[count++] = x_ranges[i];
    delete[] x_ranges;
    x_ranges = ranges;
    x_count = count;
    return true;
}

// A binary search, so the ranges must be sorted and disjoint. Both ends belong to a range, and an
// empty table contains nothing.
bool XoRangeTableContains(const XoRange32* ranges, uint32_t count, int32_t value) {
    uint32_t first = 0, last = count;
    while (first < last) {
        uint32_t middle = first + (last - first) / 2;
        if (value < ranges[middle].low)
            last = middle;
        else if (value > ranges[middle].high)
            first = middle + 1;
        else
            return true;
    }
    return false;
}

uint32_t XoBufferAppend(uint8_t*& x_buffer, uint32_t& x_length, const void* bytes, uint32_t size,
                        uint32_t count) {
    // The product of two 32-bit numbers fits in 64 bits, so the limit below sees the true size and
    // not a wrapped one.
    uint64_t added = uint64_t(size) * count;
    uint64_t needed = x_length + added;
    // Leaves room for the rounding: a capacity raised to the next multiple of 65536 still fits in
    // 32 bits.
    if (needed > UINT32_MAX - 65536) return 2;
    uint64_t step = needed < 65536 ? 4096 : 65536;
    // Rounds up to whole steps: 5000 bytes get 8192, 70000 get 131072. Only the length is stored,
    // so the capacity is worked out anew at each call.
    uint64_t capacity = (needed + step - 1) / step * step;
    uint8_t* grown = x_buffer;
    if (!XoMemoryReallocateTyped(x_buffer, uint32_t(capacity == 0 ? step : capacity), grown)) return 2;
    x_buffer = grown;
    if (added > 0) std::memcpy(x_buffer + x_length, bytes, size_t(added));
    x_length = uint32_t(needed);
    return 0;
}

// The first token must read normally and the next read must meet the end of the text. Null and
// empty text hold no token and answer false.
bool XoTextIsSingleToken(XoStringRef text) {
    if (text == nullptr || XoStringIsEmpty(text)) return false;
    XoScriptPoint point;
    if (!point.initFromString(text)) return false;
    uint32_t type = 0;
    if (point.nextToken(type) != kXoParseStatusNormal) return false;
    uint32_t next = 0;
    return point.nextToken(next) == kXoParseStatusEndOfText;
}

bool XoPathSplit(XoStringRef path, XoStringRef& r_folder, XoStringRef& r_leaf, bool with_drives) {
    uint32_t length = XoStringGetLength(path);
    // Reads 0 past the end, so the prefix tests below need no length checks of their own.
    auto at = [&](uint32_t i) { return i < length ? XoStringGetCharAtIndex(path, i) : XoUnichar(0); };
    // The least folder a split keeps.
    uint32_t least = 0;
    // A share's root runs through the slash after its second name: "//server/share/a" keeps 15
    // characters. Without that slash the whole path is the root and the leaf is empty.
    if (with_drives && at(0) == '/' && at(1) == '/') {
        uint32_t slashes = 0;
        for (least = 2; least < length; least++)
            if (at(least) == '/' && ++slashes == 2) break;
        least = least < length ? least + 1 : length;
    } else if (with_drives && length >= 2 && at(1) == ':') {
        least = at(2) == '/' ? 3 : 2;
    } else if (at(0) == '/') {
        least = 1;
    }
    // The value length stands for "no slash found", as a real slash always has a lower index.
    uint32_t last = length;
    for (uint32_t i = length; i-- > 0;)
        if (at(i) == '/') {
            last = i;
            break;
        }
    // Without a slash the leaf starts right after the root: "C:a" splits into "C:" and "a", and a
    // plain "name" gets an empty folder.
    uint32_t leaf_start = last == length ? (least > 0 ? least : 0) : last + 1;
    if (leaf_start < least) leaf_start = least;
    uint32_t folder_end = last == length ? least : last;
    // Drops repeated slashes before the leaf, so "a//b" gives the folder "a", but never cuts into
    // the root.
    while (folder_end > least && at(folder_end - 1) == '/')
        folder_end--;
    if (folder_end < least) folder_end = least;
    XoStringRef folder = nullptr;
    if (!XoStringCopySubstring(path, {0, folder_end}, folder)) return false;
    if (!XoStringCopySubstring(path, {leaf_start, length - leaf_start}, r_leaf)) {
        XoValueRelease(folder);
        return false;
    }
    // The folder is handed over only once both copies exist, so a failure leaves r_folder
    // untouched and nothing for the caller to release.
    r_folder = folder;
    return true;
}

// Each unit maps to one unit, so the length stays the same and a second swap restores the path.
bool XoPathSwapSlashes(XoStringRef path, XoStringRef& r_swapped) {
    uint32_t length = XoStringGetLength(path);
    std::u16string units(length, u'\0');
    for (uint32_t i = 0; i < length; i++) {
        XoUnichar unit = XoStringGetCharAtIndex(path, i);
        units[i] = char16_t(unit == '/' ? '\\' : unit == '\\' ? '/' : unit);
    }
    return XoStringCreateWithChars(reinterpret_cast<const XoUnichar*>(units.data()), length, r_swapped);
}

// Works byte by byte; UTF-8 text keeps its other characters, because no byte of a multi-byte
// sequence equals either slash. Null is accepted.
void XoPathSwapSlashesInPlace(char* path) {
    for (; path != nullptr && *path != '\0'; path++)
        *path = *path == '/' ? '\\' : *path == '\\' ? '/' : *path;
}
