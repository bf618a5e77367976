// NUL-terminated, counted and UTF-16 string helpers, the byte buffer and array resizing.
#include "runtime/c_strings.h"

#include "foundation/text/encoding.h"
#include "foundation/values/memory.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Converts, copies, formats, compares, searches and splits text, and packs length-prefixed blocks
// into a byte buffer. Engine-allocated 8-bit copies get their block from NewText, which adds one
// byte and writes the terminator there, so callers fill in just the characters. Outputs are
// assigned as the last step, after the work that can fail, so a false answer leaves the caller's
// variable untouched. The caseless comparisons all end in XoCStringCompareNCaseless, which the
// counted strings share. A byte buffer appends at its used mark and reads from a separate offset,
// so blocks come back in the order they were written.
char* NewText(size_t length) {
    char* text = nullptr;
    if (!XoMemoryAllocateTyped(length + 1, text)) return nullptr;
    text[length] = 0;
    return text;
}

int LowerByte(char c) {
    // The cast matters: tolower is undefined for negative values other than EOF, and a plain char
    // holding a byte above 127 can be negative.
    return std::tolower(static_cast<unsigned char>(c));
}

// Counts units, not characters, so a surrogate pair counts as two.
size_t WideLength(const XoUnichar* wide) {
    size_t length = 0;
    while (wide[length] != 0)
        length++;
    return length;
}

} // namespace

bool XoUTF8ToWideCString(const char* text, XoUnichar*& r_wide) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text);
    uint32_t count = static_cast<uint32_t>(std::strlen(text));
    // The first decode has no output buffer and yields just the number of UTF-16 units; the second
    // fills a block of that size. The terminator is added by hand, as the count does not include
    // it.
    uint32_t units = XoUTF8Decode(bytes, count, nullptr, 0);
    XoUnichar* wide = nullptr;
    if (!XoMemoryAllocateTyped(size_t(units) + 1, wide)) return false;
    XoUTF8Decode(bytes, count, wide, units);
    wide[units] = 0;
    r_wide = wide;
    return true;
}

// The span needs no terminator and may be empty, in which case the result is an allocated empty
// string rather than null.
bool XoWideSpanToUTF8(const XoUnichar* units, uint32_t count, char*& r_text) {
    size_t length = XoUTF8Encode(units, count, nullptr, 0);
    char* text = NewText(length);
    if (text == nullptr) return false;
    if (length > 0) XoUTF8Encode(units, count, reinterpret_cast<uint8_t*>(text), length);
    r_text = text;
    return true;
}

bool XoStringCopyUTF8Text(XoStringRef string, std::string& r_text) {
    char* bytes = nullptr;
    uint32_t count = 0;
    if (!XoStringConvertToUTF8(string, bytes, count)) return false;
    // std::string reports lack of memory by throwing, while callers here expect a false answer.
    // The converted bytes must be released on both paths.
    try {
        r_text.assign(bytes, count);
    } catch (const std::bad_alloc&) {
        XoMemoryDeleteArray(bytes);
        return false;
    }
    XoMemoryDeleteArray(bytes);
    return true;
}

bool XoWideCStringToUTF8(const XoUnichar* wide, char*& r_text) {
    return XoWideSpanToUTF8(wide, static_cast<uint32_t>(WideLength(wide)), r_text);
}

bool XoCStringClone(const char* text, char*& r_copy) {
    if (text == nullptr) {
        r_copy = nullptr;
        return true;
    }
    return XoCStringCloneN(text, std::strlen(text), r_copy);
}

// Copies exactly count bytes without looking for a terminator, so the source may be a slice of a
// longer text, as it is for XoCStringSplit. With a count of 0 the source is not read.
bool XoCStringCloneN(const char* bytes, size_t count, char*& r_copy) {
    char* copy = NewText(count);
    if (copy == nullptr) return false;
    if (count > 0) std::memcpy(copy, bytes, count);
    r_copy = copy;
    return true;
}

char* XoCStringDuplicate(const char* text) {
    return text == nullptr ? nullptr : strdup(text);
}

void* XoMemoryDuplicate(const void* bytes, size_t count) {
    // malloc(0) may return null, which a caller could not tell from running out of memory, so an
    // empty copy still takes one byte.
    void* copy = std::malloc(count == 0 ? 1 : count);
    if (copy != nullptr && count > 0) std::memcpy(copy, bytes, count);
    return copy;
}

void XoCStringFree(char* text) {
    XoMemoryDeallocate(text);
}

bool XoCStringFormatV(char*& r_text, const char* format, va_list arguments) {
    va_list measure;
    // Formatting consumes a va_list, and the arguments are needed twice, so the measuring pass
    // works on its own copy.
    va_copy(measure, arguments);
    int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // vsnprintf answers a negative number when the formatting fails; turned into a size_t it would
    // become a huge length.
    if (length < 0) return false;
    char* text = NewText(size_t(length));
    if (text == nullptr) return false;
    std::vsnprintf(text, size_t(length) + 1, format, arguments);
    r_text = text;
    return true;
}

bool XoCStringFormat(char*& r_text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    bool done = XoCStringFormatV(r_text, format, arguments);
    va_end(arguments);
    return done;
}

// Formats the addition into a block of its own before the existing text is resized, so x_text
// itself may be one of the arguments. A null x_text counts as empty.
bool XoCStringAppendFormat(char*& x_text, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    char* tail = nullptr;
    bool done = XoCStringFormatV(tail, format, arguments);
    va_end(arguments);
    if (!done) return false;
    size_t head = XoCStringLength(x_text);
    size_t more = std::strlen(tail);
    char* joined = nullptr;
    if (!XoMemoryReallocateTyped(x_text, head + more + 1, joined)) {
        XoCStringFree(tail);
        return false;
    }
    // The extra byte carries the tail's terminator along. Appending "cd" to "ab" copies 3 bytes to
    // offset 2, which overwrites the old terminator.
    std::memcpy(joined + head, tail, more + 1);
    XoCStringFree(tail);
    x_text = joined;
    return true;
}

bool XoCStringIsEqual(const char* a, const char* b) {
    return std::strcmp(a, b) == 0;
}

bool XoCStringIsEqualCaseless(const char* a, const char* b) {
    return XoCStringCompareCaseless(a, b) == 0;
}

bool XoCStringIsEqualN(const char* a, const char* b, size_t count) {
    return std::strncmp(a, b, count) == 0;
}

bool XoCStringIsEqualNCaseless(const char* a, const char* b, size_t count) {
    return XoCStringCompareNCaseless(a, b, count) == 0;
}

bool XoObjectNameMatches(const char* text, const char* type_word, const char* name) {
    if (text == nullptr || name == nullptr) return false;
    if (XoCStringIsEqualCaseless(text, name)) return true;
    size_t type_length = XoCStringLength(type_word);
    // An empty type word is refused, since comparing 0 bytes would match every text.
    if (type_length == 0 || !XoCStringIsEqualNCaseless(text, type_word, type_length)) return false;
    size_t quote = 0;
    if (!XoCStringFindChar(text, '"', quote)) return false;
    const char* quoted = text + quote + 1;
    size_t name_length = XoCStringLength(name);
    // The comparison must come first: once it has matched all name_length bytes,
    // quoted[name_length] is at worst the terminator. For `button "OK"` and the name "ok", quoted
    // starts at offset 8 and the byte at quoted[2] is the closing quote. Whatever follows that
    // quote is ignored.
    return XoCStringIsEqualNCaseless(quoted, name, name_length) && quoted[name_length] == '"';
}

bool XoCStringIsEqualNullSafe(const char* a, const char* b) {
    // With at least one null, comparing the pointers is true just when both are null, and strcmp
    // is never handed a null.
    if (a == nullptr || b == nullptr) return a == b;
    return XoCStringIsEqual(a, b);
}

bool XoCStringIsEqualNNullSafe(const char* a, const char* b, size_t count) {
    if (a == nullptr || b == nullptr) return a == b;
    return XoCStringIsEqualN(a, b, count);
}

int XoCStringCompareCaseless(const char* a, const char* b) {
    return XoCStringCompareNCaseless(a, b, SIZE_MAX);
}

int XoCStringCompareNCaseless(const char* a, const char* b, size_t count) {
    for (size_t i = 0; i < count; i++) {
        int difference = LowerByte(a[i]) - LowerByte(b[i]);
        // Stops at the first difference or where both strings end. Checking a alone is enough,
        // because equal bytes mean b has ended too; this is also what lets
        // XoCStringCompareCaseless pass SIZE_MAX as the count.
        if (difference != 0 || a[i] == 0) return difference;
    }
    return 0;
}

bool XoCStringBeginsWith(const char* text, const char* prefix) {
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

bool XoCStringEndsWith(const char* text, const char* suffix) {
    size_t length = std::strlen(text);
    size_t tail = std::strlen(suffix);
    // The length test has to precede the memcmp, or a suffix longer than the text would place the
    // start before the text.
    return tail <= length && std::memcmp(text + length - tail, suffix, tail) == 0;
}

bool XoCStringFindChar(const char* text, char wanted, size_t& r_offset) {
    if (text == nullptr) return false;
    const char* found = std::strchr(text, wanted);
    // strchr also finds the terminator when asked for 0; that counts as absent here.
    if (found == nullptr || wanted == 0) return false;
    r_offset = size_t(found - text);
    return true;
}

bool XoCStringFindString(const char* text, const char* wanted, size_t& r_offset) {
    if (text == nullptr) return false;
    const char* found = std::strstr(text, wanted);
    if (found == nullptr) return false;
    r_offset = size_t(found - text);
    return true;
}

bool XoCStringFindLastString(const char* text, const char* wanted, size_t& r_offset) {
    if (text == nullptr) return false;
    size_t length = std::strlen(text);
    size_t needle = std::strlen(wanted);
    if (needle > length) return false;
    // Tries offsets from length - needle down to 0; the decrement inside the condition lets the
    // unsigned counter include 0 without wrapping. For "abcabc" and "bc" it starts at 4 and
    // matches there. An empty needle matches at the end of the text.
    for (size_t at = length - needle + 1; at-- > 0;) {
        if (std::memcmp(text + at, wanted, needle) == 0) {
            r_offset = at;
            return true;
        }
    }
    return false;
}

bool XoCStringContains(const char* text, const char* wanted) {
    size_t offset = 0;
    return XoCStringFindString(text, wanted, offset);
}

bool XoCStringIsEmpty(const char* text) {
    return text == nullptr || text[0] == 0;
}

size_t XoCStringLength(const char* text) {
    return text == nullptr ? 0 : std::strlen(text);
}

bool XoCStringSplit(const char* text, char delimiter, char**& r_pieces, uint32_t& r_count) {
    if (text == nullptr) {
        r_pieces = nullptr;
        r_count = 0;
        return true;
    }
    // There is one more piece than there are delimiters: "a,,b" gives "a", "" and "b", and an
    // empty text gives a single empty piece.
    uint32_t count = 1;
    for (const char* at = text; *at != 0; at++)
        if (*at == delimiter) count++;
    char** pieces = nullptr;
    if (!XoMemoryAllocateTyped(count, pieces)) return false;
    const char* start = text;
    for (uint32_t i = 0; i < count; i++) {
        const char* end = std::strchr(start, delimiter);
        if (end == nullptr) end = start + std::strlen(start);
        if (!XoCStringCloneN(start, size_t(end - start), pieces[i])) {
            // Just the first i pieces exist at this point, so only those are released along with
            // the array.
            XoCStringArrayFree(pieces, i);
            return false;
        }
        // After the last piece this points beyond the terminator, but the loop ends before it is
        // read.
        start = end + 1;
    }
    r_pieces = pieces;
    r_count = count;
    return true;
}

void XoCStringArrayFree(char** pieces, uint32_t count) {
    if (pieces == nullptr) return;
    for (uint32_t i = 0; i < count; i++)
        XoCStringFree(pieces[i]);
    XoMemoryDeallocate(pieces);
}

// Borrows the pointer, so the string must outlive this object. A null string gets length 0.
void XoCountedString::setCString(const char* string) {
    text = string;
    length = static_cast<uint32_t>(XoCStringLength(string));
}

bool XoCountedString::isEqualCaseless(const XoCountedString& other) const {
    return length == other.length &&
           (length == 0 || XoCStringCompareNCaseless(text, other.text, length) == 0);
}

// Writes no terminator; the buffer holds exactly the text's length in bytes.
void XoCountedStringLowercase(const XoCountedString& text, char* r_buffer) {
    for (uint32_t i = 0; i < text.length; i++)
        r_buffer[i] = static_cast<char>(LowerByte(text.text[i]));
}

bool XoCountedStringFind(const XoCountedString& text, const XoCountedString& needle, bool caseless,
                         uint32_t& r_offset) {
    if (text.length == 0 || needle.length == 0 || needle.length > text.length) return false;
    // The bound includes the last offset where the needle still fits: a needle of 2 in a text of 5
    // is tried at 0 to 3. The first match wins.
    for (uint32_t at = 0; at + needle.length <= text.length; at++) {
        bool same = caseless ? XoCStringCompareNCaseless(text.text + at, needle.text, needle.length) == 0
                             : std::memcmp(text.text + at, needle.text, needle.length) == 0;
        if (same) {
            r_offset = at;
            return true;
        }
    }
    return false;
}

// Leaves the cursor on the unit found, not after it, so a caller looking for the next one must
// step over it first. Searching "ab:c" for ':' leaves x_left at 2. In 8-bit text a wanted value
// above 255 is never found.
bool XoSpanFindChar(const void*& x_cursor, uint32_t& x_left, bool wide, uint16_t wanted) {
    if (wide) {
        const auto* unit = static_cast<const uint16_t*>(x_cursor);
        while (x_left > 0 && *unit != wanted)
            unit++, x_left--;
        x_cursor = unit;
    } else {
        const auto* unit = static_cast<const uint8_t*>(x_cursor);
        while (x_left > 0 && *unit != wanted)
            unit++, x_left--;
        x_cursor = unit;
    }
    return x_left > 0;
}

bool XoCountedTextSplitLines(const void* text, uint32_t length, bool wide, XoCountedSpan*& r_lines,
                             uint32_t& r_count) {
    size_t unit = wide ? 2 : 1;
    auto at = [&](uint32_t index) {
        return wide ? static_cast<const uint16_t*>(text)[index] : static_cast<const uint8_t*>(text)[index];
    };
    uint32_t count = 0;
    for (uint32_t i = 0; i < length; i++)
        if (at(i) == '\n') count++;
    // Counts a last line that has no line feed. This count must agree with the loop below, which
    // fills the array without checking its size.
    if (length > 0 && at(length - 1) != '\n') count++;
    XoCountedSpan* lines = nullptr;
    if (!XoMemoryAllocateTyped(count == 0 ? 1 : count, lines)) return false;
    uint32_t line = 0;
    uint32_t start = 0;
    for (uint32_t i = 0; i <= length; i++) {
        if (i < length && at(i) != '\n') continue;
        // A text that ends in a line feed gets no extra empty line: "a\n" is one line, "a\nb" two,
        // and "\n\n" two empty ones.
        if (i == length && start == length) break;
        lines[line++] = {static_cast<const uint8_t*>(text) + start * unit, i - start};
        start = i + 1;
    }
    r_lines = lines;
    r_count = count;
    return true;
}

XoByteBuffer::~XoByteBuffer() {
    XoMemoryDeallocate(block);
}

bool XoByteBufferAppend(XoByteBuffer& buffer, const void* bytes, uint32_t count) {
    if (count == 0) return true;
    // Written as a subtraction because used + count could wrap around 32 bits and pass as a small
    // size.
    if (count > UINT32_MAX - buffer.used) return false;
    uint32_t needed = buffer.used + count;
    if (needed > buffer.capacity) {
        uint8_t* grown = nullptr;
        if (!XoMemoryReallocateTyped(buffer.block, needed, grown)) return false;
        // Growing may move the block, so pointers into it do not survive an append.
        buffer.block = grown;
        buffer.capacity = needed;
    }
    std::memcpy(buffer.block + buffer.used, bytes, count);
    buffer.used = needed;
    return true;
}

bool XoByteBufferAppendBlock(XoByteBuffer& buffer, const void* bytes, uint32_t count) {
    uint32_t saved = buffer.used;
    if (XoByteBufferAppend(buffer, &count, sizeof count) && XoByteBufferAppend(buffer, bytes, count))
        return true;
    // Takes back a length that was written without its bytes; a reader would otherwise take
    // whatever came next as the block. The capacity may stay larger.
    buffer.used = saved;
    return false;
}

bool XoByteBufferReadUInt32(XoByteBuffer& buffer, uint32_t& r_value) {
    // The readers never move read_offset past used, so the subtraction cannot wrap.
    if (buffer.used - buffer.read_offset < sizeof r_value) return false;
    // Copied bytewise because the offset need not be aligned: after a 3-byte block the next length
    // starts at offset 7.
    std::memcpy(&r_value, buffer.block + buffer.read_offset, sizeof r_value);
    buffer.read_offset += sizeof r_value;
    return true;
}

bool XoByteBufferReadBlock(XoByteBuffer& buffer, void* into, uint32_t capacity, void*& r_block,
                           uint32_t& r_count) {
    uint32_t start = buffer.read_offset;
    uint32_t count = 0;
    if (!XoByteBufferReadUInt32(buffer, count)) return false;
    // The stored length is checked against the bytes left before anything is allocated or copied.
    bool fits = count <= buffer.used - buffer.read_offset && (into == nullptr || count <= capacity);
    void* target = into;
    if (fits && target == nullptr && !XoMemoryAllocate(count == 0 ? 1 : count, target)) fits = false;
    if (!fits) {
        // Goes back to before the length, so the same block can be read again, for instance with a
        // larger buffer.
        buffer.read_offset = start;
        return false;
    }
    if (count > 0) std::memcpy(target, buffer.block + buffer.read_offset, count);
    buffer.read_offset += count;
    r_block = target;
    r_count = count;
    return true;
}

// Moves elements as raw bytes, so they must be of a kind that can be copied that way. Elements
// beyond old_count are not filled in here, and a count of 0 still gives a non-null array. On
// failure the old array stays in place.
bool XoCArrayResize(void*& x_array, uint32_t old_count, uint32_t count, size_t size) {
    void* resized = nullptr;
    if (!XoMemoryAllocate(count == 0 ? 1 : size_t(count) * size, resized)) return false;
    uint32_t kept = old_count < count ? old_count : count;
    if (kept > 0) std::memcpy(resized, x_array, size_t(kept) * size);
    XoMemoryDeallocate(x_array);
    x_array = resized;
    return true;
}

bool XoWideBufferNew(uint32_t count, XoUnichar*& r_buffer) {
    XoUnichar* buffer = nullptr;
    // The additional unit is zeroed with the rest, so the buffer stays terminated even when all
    // count units are filled.
    if (!XoMemoryAllocateTyped(size_t(count) + 1, buffer)) return false;
    std::memset(buffer, 0, (size_t(count) + 1) * sizeof(XoUnichar));
    r_buffer = buffer;
    return true;
}
