// Helpers shared by the object streams and the stack-file primitives.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoObjectInputStream;

// The UTF-8 bytes of a string (null is empty): lent from the string when its text is ASCII,
// converted otherwise.
struct XoIOEncodedText {
    const char* bytes = "";
    uint32_t length = 0;
    char* owned = nullptr;

    XoIOEncodedText() = default;
    XoIOEncodedText(const XoIOEncodedText&) = delete;
    XoIOEncodedText& operator=(const XoIOEncodedText&) = delete;
    ~XoIOEncodedText();
    bool encodeUTF8(XoStringRef string);
};

// A native string of the bytes, translated from Mac OS Roman when `translate` and
// Xotranslatemac are both set.
bool XoIOCreateNativeString(const uint8_t* bytes, uint32_t count, bool translate, XoStringRef& r_string);
// Reads `count` bytes of UTF-8 as a string, refusing a count beyond what the stream holds.
uint32_t XoIOReadUTF8Bytes(XoStringRef& r_string, uint64_t count, XoObjectInputStream& stream);
