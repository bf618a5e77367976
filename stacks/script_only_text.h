// The text form of script-only stacks: an optional byte-order mark, one header line naming the
// stack (and optionally the stack that is its behavior), then the stack's script to the end of
// the text:
//
//   script "Lib" with behavior "Base"
//   on handler ...
//
// Reading parses the header with the script language's tokenizer, so keywords match without
// regard to case, "parentScript" serves for "behavior", blanks and a trailing comment are
// allowed and the header may run over continued lines; it must be the first token of the text.
// Writing always gives UTF-8 after the mark EF BB BF, with the line ends of the style the stack
// was read with. UTF-8 cannot carry an unpaired surrogate (malformed UTF-16 or UTF-32 can): one is
// read as U+FFFD and written as U+FFFD, so what is saved always reads back.
#pragma once

#include "foundation/text/encoding.h"
#include "foundation/text/string_edit.h"
#include "foundation/values/value.h"

#include <cstdint>

// The parts of script-only text; the strings are owned.
struct XoScriptOnlyText {
    XoScriptOnlyText() = default;
    XoScriptOnlyText(const XoScriptOnlyText&) = delete;
    XoScriptOnlyText& operator=(const XoScriptOnlyText&) = delete;
    ~XoScriptOnlyText();

    XoStringRef name = nullptr;
    // The behavior stack's name, or null when the header names none.
    XoStringRef behavior = nullptr;
    // Everything after the line that ends the header, with line feeds for line ends.
    XoStringRef script = nullptr;
    // The line ends of the text read: line feed when it holds no carriage return, CR LF when its
    // first carriage return is followed by a line feed, carriage return otherwise.
    XoLineEndingStyle lineEndings = kXoLineEndingLF;
};

// The byte-order mark at the start of the bytes and the encoding it announces: FF FE 00 00
// UTF-32LE and 00 00 FE FF UTF-32BE (with at least 4 bytes), FE FF UTF-16BE and FF FE UTF-16LE,
// EF BB BF UTF-8; without a mark, native single-byte text and a mark length of 0.
void XoScriptOnlyTextSniffMark(const uint8_t* bytes, uint32_t length, XoStringEncoding& r_encoding,
                               uint32_t& r_mark_length);

// Parses the bytes after the mark in the encoding. False when they are no script-only text (or
// cannot be decoded); the parts are written only on success. Unpaired surrogates become U+FFFD.
bool XoScriptOnlyTextParse(const uint8_t* bytes, uint32_t length, XoStringEncoding encoding,
                           XoScriptOnlyText& r_text);

// Whether a stack name can stand in a header: the header quotes it without escapes, so a double
// quote, a line end (CR, LF, U+2028, U+2029) or a zero character would end it early or inject
// another header word.
bool XoScriptOnlyTextNameIsWritable(XoStringRef name);

// The bytes of a file: EF BB BF, then in UTF-8 "script \"NAME\"\n" (or "script \"NAME\" with
// behavior \"BEHAVIOR\"\n" when a behavior name is given) and the script, every line end in the
// given style. The names must be writable (checked by the caller).
bool XoScriptOnlyTextFormat(XoStringRef name, XoStringRef behavior, XoStringRef script,
                            XoLineEndingStyle line_endings, XoDataRef& r_bytes);

// Whether a text may hold a stack rather than name one: it contains "# Quentrix ", or is longer
// than 8 characters and begins with "ZARB", or is at least 13 characters long and begins with
// the UTF-8 mark read as three 8-bit characters followed by "script \"", or, read by the
// tokenizer, is the word script, one quoted literal, then the end of the line or of the text.
bool XoStringCouldBeStack(XoStringRef text);
