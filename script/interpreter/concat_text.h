// The text of a concatenation ("k" & i) built piece by piece without a string per piece:
// native characters on the stack while every piece is native and short, a mutable string once
// one is not. Array subscripts find their key's name from it (reading an existing key makes no
// string at all), and "put ... after" appends it to the variable's text.
#pragma once

#include "foundation/values/value.h"

#include <cstdint>

class XoExecContext;

class XoConcatText {
  public:
    XoConcatText() = default;
    ~XoConcatText();
    XoConcatText(const XoConcatText&) = delete;
    XoConcatText& operator=(const XoConcatText&) = delete;

    // Each is false only when memory runs out.
    bool appendString(XoStringRef string);
    bool appendNativeChars(const char* chars, uint32_t count);
    // The text of the real under the context's number format, as formatReal gives it.
    bool appendReal(XoExecContext& context, double value);
    // Counts a piece that was bytes (whose text, appended as well, is its bytes as characters).
    void noteData() { m_data_pieces++; }
    uint32_t dataPieces() const { return m_data_pieces; }
    // Counts the pieces appended since `count` pieces were bytes as one piece: bytes when both of
    // them were (a joined pair of bytes is bytes).
    void foldDataPieces(uint32_t count) { m_data_pieces = count + (m_data_pieces - count == 2 ? 1 : 0); }

    // The text built as native characters (lent until the next change), or null when it is
    // held as UTF-16.
    const char* nativeChars(uint32_t& r_length) const;
    // The name of the text built (a new reference); false only when memory runs out.
    bool makeName(XoNameRef& r_name);
    // Appends the text built to a mutable string.
    bool appendTo(XoStringRef string) const;
    // The text built as a new string; as bytes when `as_data`.
    bool makeValue(bool as_data, XoValueRef& r_value) const;

  private:
    bool spill();

    static constexpr uint32_t kLocalChars = 96;
    char m_chars[kLocalChars];
    uint32_t m_length = 0;
    uint32_t m_data_pieces = 0;
    XoStringRef m_string = nullptr; // mutable; once set, it holds the whole text
};
