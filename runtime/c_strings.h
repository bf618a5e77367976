// The small helpers that the Windows layer and older engine code share beside the foundation's
// reference-counted strings: NUL-terminated 8-bit strings, UTF-16 strings for the host, counted
// (pointer, length) strings, the object-name matcher, a singly linked list, a growable byte
// buffer and array resizing.
//
// Memory comes from the engine allocator (released with XoCStringFree or XoMemoryDeallocate)
// unless a function says it uses the runtime library's allocator (released with free). The
// allocating helpers answer false when memory runs out and leave their outputs null. The UTF-8
// codec itself is the foundation's (XoUTF8Decode, XoUTF8Encode in foundation/text/encoding.h).
#pragma once

#include "foundation/values/value.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

// A string's text as UTF-8 bytes (for the host's streams and messages); false when memory runs
// out.
bool XoStringCopyUTF8Text(XoStringRef string, std::string& r_text);

// NUL-terminated UTF-8 and UTF-16 (host units) converted into each other.
bool XoUTF8ToWideCString(const char* text, XoUnichar*& r_wide);
bool XoWideCStringToUTF8(const XoUnichar* wide, char*& r_text);
bool XoWideSpanToUTF8(const XoUnichar* units, uint32_t count, char*& r_text);

// Copies; a null string gives null (and success).
bool XoCStringClone(const char* text, char*& r_copy);
bool XoCStringCloneN(const char* bytes, size_t count, char*& r_copy);
// The runtime library's allocator.
char* XoCStringDuplicate(const char* text);
void* XoMemoryDuplicate(const void* bytes, size_t count);
void XoCStringFree(char* text);

// printf-style: the text is measured first and written into a block of exactly its size.
bool XoCStringFormat(char*& r_text, const char* format, ...) __attribute__((format(printf, 2, 3)));
bool XoCStringFormatV(char*& r_text, const char* format, va_list arguments);
bool XoCStringAppendFormat(char*& x_text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Equality and comparison; the caseless forms lower-case each byte as the runtime library does.
bool XoCStringIsEqual(const char* a, const char* b);
bool XoCStringIsEqualCaseless(const char* a, const char* b);
bool XoCStringIsEqualN(const char* a, const char* b, size_t count);
bool XoCStringIsEqualNCaseless(const char* a, const char* b, size_t count);
// Two nulls are equal, a null and a string are not.
bool XoCStringIsEqualNullSafe(const char* a, const char* b);
bool XoCStringIsEqualNNullSafe(const char* a, const char* b, size_t count);
int XoCStringCompareCaseless(const char* a, const char* b);
int XoCStringCompareNCaseless(const char* a, const char* b, size_t count);
bool XoCStringBeginsWith(const char* text, const char* prefix);
bool XoCStringEndsWith(const char* text, const char* suffix);

// Searches answer byte offsets; false when absent or when the string is null.
bool XoCStringFindChar(const char* text, char wanted, size_t& r_offset);
bool XoCStringFindString(const char* text, const char* wanted, size_t& r_offset);
bool XoCStringFindLastString(const char* text, const char* wanted, size_t& r_offset);
bool XoCStringContains(const char* text, const char* wanted);
bool XoCStringIsEmpty(const char* text);
size_t XoCStringLength(const char* text);

// Whether a text names an object: it is the object's name (ignoring case), or it begins with the
// object's type word (ignoring case) and holds the name (ignoring case) between its first double
// quote and another one: `button "OK"` names a button called "ok".
bool XoObjectNameMatches(const char* text, const char* type_word, const char* name);

// Every piece between delimiters, empty pieces included; a null string gives no pieces.
bool XoCStringSplit(const char* text, char delimiter, char**& r_pieces, uint32_t& r_count);
void XoCStringArrayFree(char** pieces, uint32_t count);

// A counted string: text not owned.
struct XoCountedString {
    const char* text = nullptr;
    uint32_t length = 0;

    void setCString(const char* string);
    bool isEqualCaseless(const XoCountedString& other) const;
};
// Lower-cases the text into the buffer (at least `length` bytes).
void XoCountedStringLowercase(const XoCountedString& text, char* r_buffer);
// The offset of the needle in the text; false when either is empty or the needle is longer.
bool XoCountedStringFind(const XoCountedString& text, const XoCountedString& needle, bool caseless,
                         uint32_t& r_offset);
// Advances x_cursor over 8-bit (`wide` false) or 16-bit units to the first unit equal to
// `wanted`, lowering x_left by the units passed; true when one was found.
bool XoSpanFindChar(const void*& x_cursor, uint32_t& x_left, bool wide, uint16_t wanted);
// The lines of a text split at line feeds (a last line without one included); 8-bit or UTF-16
// units. The pieces point into the text.
struct XoCountedSpan {
    const void* units;
    uint32_t length;
};
bool XoCountedTextSplitLines(const void* text, uint32_t length, bool wide, XoCountedSpan*& r_lines,
                             uint32_t& r_count);

// A growable byte buffer that reallocates to exactly the size it needs.
struct XoByteBuffer {
    uint8_t* block = nullptr;
    uint32_t capacity = 0;
    uint32_t used = 0;
    // Where the readers take the next bytes from.
    uint32_t read_offset = 0;

    XoByteBuffer() = default;
    XoByteBuffer(const XoByteBuffer&) = delete;
    XoByteBuffer& operator=(const XoByteBuffer&) = delete;
    ~XoByteBuffer();
};
bool XoByteBufferAppend(XoByteBuffer& buffer, const void* bytes, uint32_t count);
// A 32-bit length (host order) and then the bytes.
bool XoByteBufferAppendBlock(XoByteBuffer& buffer, const void* bytes, uint32_t count);
bool XoByteBufferReadUInt32(XoByteBuffer& buffer, uint32_t& r_value);
// A 32-bit length and then that many bytes: into `into` (of `capacity` bytes) when given, else
// into a new block from the engine allocator. False when the block does not fit what is left
// (or the given buffer).
bool XoByteBufferReadBlock(XoByteBuffer& buffer, void* into, uint32_t capacity, void*& r_block,
                           uint32_t& r_count);

// A singly linked list of nodes that each point at the next through `next`; the head points at
// the first node (null when empty). Append walks to the end; push puts the node first; pop
// takes the first node off (null when empty).
template <class Node> void XoLinkedListAppend(Node*& x_head, Node* node) {
    node->next = nullptr;
    Node** link = &x_head;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = node;
}
template <class Node> void XoLinkedListPush(Node*& x_head, Node* node) {
    node->next = x_head;
    x_head = node;
}
template <class Node> Node* XoLinkedListPop(Node*& x_head) {
    Node* first = x_head;
    if (first != nullptr) {
        x_head = first->next;
        first->next = nullptr;
    }
    return first;
}

// Reallocates x_array to `count` elements of `size` bytes, keeping the common prefix.
bool XoCArrayResize(void*& x_array, uint32_t old_count, uint32_t count, size_t size);
// `count` zeroed UTF-16 units.
bool XoWideBufferNew(uint32_t count, XoUnichar*& r_buffer);
