// Code-page conversion through ICU. A code page number is looked up as "cpNNN", then
// "windows-NNN" and "ibm-NNN"; the Unicode and ISO pages are named directly.
#include "platform/win32api/code_pages.h"

#include <unicode/ucnv.h>

#include <cstdio>
#include <memory>

namespace {

// Converts text between a numbered code page and UTF-16, opening an ICU converter for each call
// and closing it through a unique_ptr on every return path. Both conversion functions run ICU
// twice: a first pass without an output buffer yields the length for r_needed, and a second writes
// only if the caller's buffer can hold that length. A return of 0 with a nonzero r_needed
// therefore means that the buffer was too small.
struct ConverterCloser {
    void operator()(UConverter* converter) const { ucnv_close(converter); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

Converter OpenConverter(uint32_t code_page) {
    char name[32];
    auto open = [](const char* text) {
        UErrorCode status = U_ZERO_ERROR;
        UConverter* converter = ucnv_open(text, &status);
        // U_FAILURE is false for ICU's warnings, so a converter opened with only a warning is
        // still used.
        if (U_FAILURE(status)) {
            if (converter != nullptr) ucnv_close(converter);
            return Converter();
        }
        return Converter(converter);
    };
    switch (code_page) {
    case 65001:
        return open("UTF-8");
    case 65000:
        return open("UTF-7");
    case 1200:
        return open("UTF-16LE");
    case 1201:
        return open("UTF-16BE");
    case 12000:
        return open("UTF-32LE");
    case 12001:
        return open("UTF-32BE");
    case 20127:
        return open("US-ASCII");
    default:
        break;
    }
    // The page number minus 28590 is the ISO part: 28591 gives ISO-8859-1 and 28605 gives
    // ISO-8859-15. A part ICU does not have falls through to the general names below.
    if (code_page >= 28591 && code_page <= 28606) {
        std::snprintf(name, sizeof name, "ISO-8859-%u", code_page - 28590);
        if (Converter converter = open(name)) return converter;
    }
    // The first name ICU can open wins, so the order matters: 1252 is tried as cp1252, then
    // windows-1252, then ibm-1252.
    for (const char* form : {"cp%u", "windows-%u", "ibm-%u"}) {
        std::snprintf(name, sizeof name, form, code_page);
        if (Converter converter = open(name)) return converter;
    }
    return Converter();
}

} // namespace

bool XoWin32IsValidCodePage(uint32_t code_page) {
    return OpenConverter(code_page) != nullptr;
}

uint32_t XoWin32MultiByteToWideChar(uint32_t code_page, const char* bytes, uint32_t length, char16_t* units,
                                    uint32_t capacity, uint32_t& r_needed) {
    r_needed = 0;
    Converter converter = OpenConverter(code_page);
    // ICU takes int32_t lengths and reads -1 as zero-terminated, so a length such as 0xFFFFFFFF
    // must be refused before the cast.
    if (!converter || length > INT32_MAX) return 0;
    UErrorCode status = U_ZERO_ERROR;
    int32_t needed = ucnv_toUChars(converter.get(), nullptr, 0, bytes, int32_t(length), &status);
    // Counting into a zero-sized buffer normally ends in the overflow error, which U_FAILURE
    // counts as a failure, so it is let through here.
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return 0;
    r_needed = uint32_t(needed);
    if (units == nullptr) return r_needed;
    // For three needed units and a capacity of 2 this answers 0 while r_needed stays 3, so the
    // caller can allocate and call again.
    if (r_needed > capacity) return 0;
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    int32_t written = ucnv_toUChars(converter.get(), reinterpret_cast<UChar*>(units), int32_t(capacity),
                                    bytes, int32_t(length), &status);
    // An exact fit leaves no room for ICU's terminating zero, which is only a warning. The count
    // returned never includes that zero.
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return 0;
    return uint32_t(written);
}

uint32_t XoWin32WideCharToMultiByte(uint32_t code_page, const char16_t* units, uint32_t length, char* bytes,
                                    uint32_t capacity, uint32_t& r_needed) {
    r_needed = 0;
    Converter converter = OpenConverter(code_page);
    if (!converter || length > INT32_MAX) return 0;
    UErrorCode status = U_ZERO_ERROR;
    ucnv_setSubstChars(converter.get(), "?", 1, &status);
    // ICU functions return at once when handed a failed status, so a converter that rejects the
    // one-byte substitute must not block the conversion that follows.
    status = U_ZERO_ERROR;
    const auto* source = reinterpret_cast<const UChar*>(units);
    int32_t needed = ucnv_fromUChars(converter.get(), nullptr, 0, source, int32_t(length), &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return 0;
    r_needed = uint32_t(needed);
    if (bytes == nullptr) return r_needed;
    if (r_needed > capacity) return 0;
    status = U_ZERO_ERROR;
    ucnv_reset(converter.get());
    int32_t written =
        ucnv_fromUChars(converter.get(), bytes, int32_t(capacity), source, int32_t(length), &status);
    if (U_FAILURE(status) && status != U_STRING_NOT_TERMINATED_WARNING) return 0;
    return uint32_t(written);
}

uint32_t XoWin32AnsiCodePageOfLanguage(uint32_t language) {
    struct Row {
        uint32_t language;
        uint32_t code_page;
    };
    static constexpr Row kRows[] = {
        {0x409, 1252}, {0x411, 932},  {0x404, 950},  {0x401, 1256}, {0x419, 1251},
        {0x41F, 1254}, {0x402, 1251}, {0x415, 1250}, {0x422, 1251}, {0x40D, 1255},
        {0x408, 1253}, {0x412, 949},  {0x41E, 874},  {0x804, 936},
    };
    for (const Row& row : kRows)
        if (row.language == language) return row.code_page;
    // The whole id is matched, and one without a row, such as 0x400, gets 1252.
    return 1252;
}
