// The text conversions of RTF import and export.
#include "services/clipboard/rtf_text_conversion.h"

#include "foundation/text/unicode.h"
#include "platform/windows/system_interface.h"

bool XoTextConvertBytesToUTF16(uint32_t encoding, const uint8_t* source, uint32_t length, void* destination,
                               uint32_t destination_size, uint32_t& r_count) {
    if (encoding == 0) {
        r_count = 0;
        return true;
    }
    if (encoding == 1) {
        r_count = length * 2;
        if (destination_size < r_count) return false;
        auto* units = static_cast<XoUnichar*>(destination);
        for (uint32_t i = 0; i < length; ++i)
            units[i] = XoUnichar(source[i]);
        return true;
    }
    uint32_t size = destination_size;
    bool done = XoSystemConvertCodePageText(encoding, source, length, destination, size);
    r_count = size;
    return done;
}

namespace {

bool IsHighSurrogate(XoUnichar unit) {
    return unit >= 0xD800 && unit < 0xDC00;
}

bool IsLowSurrogate(XoUnichar unit) {
    return unit >= 0xDC00 && unit < 0xE000;
}

// The code point at the position and its size in units.
XoCodepoint CodepointAt(const XoUnichar* text, uint32_t length, uint32_t at, uint32_t& r_size) {
    if (IsHighSurrogate(text[at]) && at + 1 < length && IsLowSurrogate(text[at + 1])) {
        r_size = 2;
        return 0x10000 + ((XoCodepoint(text[at]) - 0xD800) << 10) + (text[at + 1] - 0xDC00);
    }
    r_size = 1;
    return text[at];
}

} // namespace

void XoTextNextNativeRun(const XoUnichar* text, uint32_t length, uint8_t* r_bytes, uint32_t& r_next,
                         uint32_t& r_count) {
    uint32_t position = 0, count = 0;
    while (position < length) {
        uint32_t size = 0;
        CodepointAt(text, length, position, size);
        uint32_t end = position + size;
        while (end < length) {
            uint32_t mark_size = 0;
            XoCodepoint mark = CodepointAt(text, length, end, mark_size);
            if (!XoUnicodeIsCombiningMark(mark)) break;
            end += mark_size;
        }
        uint8_t byte = 0;
        bool has_form = false;
        if (end - position == 1) {
            XoUnichar unit = text[position];
            if (unit < 128 || (unit >= 160 && unit <= 255)) {
                byte = uint8_t(unit);
                has_form = true;
            } else {
                has_form = XoUnicodeLookupWindows1252Byte(unit, byte);
            }
        } else if (end - position == 2 && text[position] >= 'A' && text[position] <= 'z' &&
                   text[position + 1] >= 0x300 && text[position + 1] <= 0x327) {
            has_form = XoUnicodeComposeWindows1252Byte(text[position], text[position + 1], byte);
        }
        if (has_form) {
            if (position > 0 && count == 0) break;
            r_bytes[count++] = byte;
        } else if (count > 0) {
            break;
        }
        position = end;
    }
    r_next = position;
    r_count = count;
}
