// The text of an array key, built piece by piece for a subscript such as a["k" & i] without
// a string per piece: native characters on the stack while every piece is native and short,
// a mutable string once one is not. Its name is then found from the characters themselves,
// so reading an existing key makes no string at all.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;

class XoArrayKeyText {
  public:
    XoArrayKeyText() = default;
    ~XoArrayKeyText();
    XoArrayKeyText(const XoArrayKeyText&) = delete;
    XoArrayKeyText& operator=(const XoArrayKeyText&) = delete;

    // Each is false only when memory runs out.
    bool appendString(XoStringRef string);
    bool appendNativeChars(const char* chars, uint32_t count);
    // The text of the real under the context's number format, as formatReal gives it.
    bool appendReal(XoExecContext& context, double value);

    // The name of the text built (a new reference); false only when memory runs out.
    bool makeName(XoNameRef& r_name);

  private:
    bool spill();

    static constexpr uint32_t kLocalChars = 96;
    char m_chars[kLocalChars];
    uint32_t m_length = 0;
    XoStringRef m_string = nullptr; // mutable; once set, it holds the whole text
};
