// Windows code pages over ICU converters: multi-byte text to UTF-16 and back, by code page
// number (1252, 932, 65001 UTF-8, 1200 UTF-16LE, 20127 US-ASCII, 28591-28606 ISO 8859, ...),
// and the ANSI code page of a language id.
#pragma once

#include <cstdint>

// Converts to UTF-16. With a null output only counts. Answers the units written (or needed),
// 0 for an unknown code page or a buffer too small (then r_needed holds the count needed).
uint32_t XoWin32MultiByteToWideChar(uint32_t code_page, const char* bytes, uint32_t length, char16_t* units,
                                    uint32_t capacity, uint32_t& r_needed);
// Converts from UTF-16; characters the code page lacks become "?". Same answers as above.
uint32_t XoWin32WideCharToMultiByte(uint32_t code_page, const char16_t* units, uint32_t length, char* bytes,
                                    uint32_t capacity, uint32_t& r_needed);
// Whether ICU has a converter for the code page.
bool XoWin32IsValidCodePage(uint32_t code_page);
// The default ANSI code page of a Windows language id (0x400, the user's default, is 1252).
uint32_t XoWin32AnsiCodePageOfLanguage(uint32_t language);
