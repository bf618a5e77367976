// The settings list: a byte order byte ('l' or 'B') and three padding bytes, the serial and the
// count (32 bits each), then per setting its type (0 integer, 1 string, 2 colour), a padding
// byte, the name's length (16 bits) and the name padded to four bytes, the serial of its last
// change, and the value: a 32-bit integer; a 32-bit length and the bytes padded to four; or
// four 16-bit channels (red, blue, green, alpha).
#include "platform/x11/x11_settings.h"

#include <cstring>

namespace {

// A cursor over bytes it does not own, so the data must outlive it. m_at never passes m_size, so
// m_size - m_at cannot wrap below zero, and every read is checked against that remainder before it
// touches memory. A read that fails returns false and leaves both the cursor and the result as
// they were.
class Reader {
  public:
    Reader(const uint8_t* data, size_t size, bool big) : m_data(data), m_size(size), m_big(big) {}
    bool skip(size_t count) {
        if (count > m_size - m_at) return false;
        m_at += count;
        return true;
    }
    bool u16(uint16_t& r_value) {
        if (m_size - m_at < 2) return false;
        const uint8_t* p = m_data + m_at;
        r_value = m_big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
        m_at += 2;
        return true;
    }
    bool u32(uint32_t& r_value) {
        if (m_size - m_at < 4) return false;
        const uint8_t* p = m_data + m_at;
        // Each byte is widened to 32 unsigned bits before its shift; as a plain int, a top byte of
        // 0x80 or more would be shifted into the sign bit.
        r_value = m_big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                        : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        m_at += 4;
        return true;
    }
    // Bytes padded to four.
    bool text(size_t length, std::string& r_text) {
        // A length of 5 takes 8 bytes and a length of 8 takes just 8. Near the top of size_t the
        // rounding wraps to a small number, which the comparison with the length catches.
        size_t padded = (length + 3) & ~size_t(3);
        if (padded < length || padded > m_size - m_at) return false;
        // Only the unpadded length is copied, zero bytes included; the cursor then passes the
        // padding without looking at it.
        r_text.assign(reinterpret_cast<const char*>(m_data + m_at), length);
        m_at += padded;
        return true;
    }

  private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
    bool m_big;
};

// The value of a hexadecimal digit in either case, or -1, which the colour parser tests before it
// uses the result.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "selected_bg_color" of a colour scheme text: "name:#colour" entries separated by new lines
// or semicolons.
bool SchemeSelectionColour(const std::string& scheme, uint32_t& r_colour) {
    size_t at = 0;
    while (at < scheme.size()) {
        size_t end = scheme.find_first_of("\n;", at);
        if (end == std::string::npos) end = scheme.size();
        std::string entry = scheme.substr(at, end - at);
        // Steps over the separator. After the last entry this lands past the end of the text,
        // which ends the loop.
        at = end + 1;
        size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        auto trim = [](std::string text) {
            size_t first = text.find_first_not_of(" \t");
            size_t last = text.find_last_not_of(" \t");
            return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
        };
        // The first entry with this name decides: if its colour does not parse, the result is
        // false and later entries are not tried.
        if (trim(entry.substr(0, colon)) == "selected_bg_color")
            return XoXSettingsParseColourText(trim(entry.substr(colon + 1)), r_colour);
    }
    return false;
}

} // namespace

bool XoXSettingsParseColourText(const std::string& text, uint32_t& r_colour) {
    // For an empty text this wraps to a huge number, which is harmless because the emptiness test
    // comes first in the condition below.
    size_t digits = text.size() - 1;
    if (text.empty() || text[0] != '#' || (digits != 3 && digits != 6 && digits != 12)) return false;
    size_t per = digits / 3;
    uint32_t colour = 0;
    for (size_t channel = 0; channel < 3; channel++) {
        uint32_t value = 0;
        for (size_t i = 0; i < per; i++) {
            int digit = HexDigit(text[1 + channel * per + i]);
            if (digit < 0) return false;
            value = value * 16 + uint32_t(digit);
        }
        // To 8 bits: one digit repeats, four digits keep their high byte.
        if (per == 1) value = value * 17;
        // Four digits such as 3584 give 0x3584, of which 0x35 stays.
        if (per == 4) value >>= 8;
        // Red is read first and so ends in the highest byte: "#3af" gives 0x33, 0xAA and 0xFF,
        // together 0x33AAFF.
        colour = colour << 8 | value;
    }
    r_colour = colour;
    return true;
}

// Fills a local record and copies it to the caller only after the last setting has been read, so
// every failure leaves r_settings untouched.
bool XoXSettingsParse(const uint8_t* data, size_t size, XoXSettings& r_settings, std::string& r_error) {
    if (data == nullptr || size < 12) {
        r_error = "the settings list is too short";
        return false;
    }
    if (data[0] != 'l' && data[0] != 'B') {
        r_error = "the settings list has no known byte order";
        return false;
    }
    Reader reader(data, size, data[0] == 'B');
    XoXSettings settings;
    uint32_t count = 0;
    // The results of these three reads can be ignored: the size check above guarantees the twelve
    // bytes they take.
    reader.skip(4);
    reader.u32(settings.serial);
    reader.u32(count);
    // Each setting takes at least twelve bytes: a count past that is a lie.
    if (count > (size - 12) / 12) {
        r_error = "the settings list counts more settings than it holds";
        return false;
    }
    std::string colour_scheme;
    std::optional<uint32_t> selected_colour;
    for (uint32_t i = 0; i < count; i++) {
        uint8_t type = 0;
        uint16_t length = 0;
        uint32_t last_change = 0;
        std::string name;
        uint16_t head = 0;
        // The type and a padding byte, read as one 16-bit unit in the list's order.
        if (!reader.u16(head) || !reader.u16(length) || !reader.text(length, name) ||
            !reader.u32(last_change)) {
            r_error = "a setting runs past the end of the list";
            return false;
        }
        // The type is the first of the two bytes whatever the order: read big-endian it is the
        // high half of the unit, read little-endian the low half. Bytes 1, 0 give 0x0100 or
        // 0x0001, and type 1 both times.
        type = data[0] == 'B' ? uint8_t(head >> 8) : uint8_t(head & 0xFF);
        switch (type) {
        case 0: {
            uint32_t value = 0;
            if (!reader.u32(value)) {
                r_error = "a setting runs past the end of the list";
                return false;
            }
            // Seen as signed, values from 0x80000000 up are negative and fail the range tests
            // below, leaving the setting unset. The resolution is divided by 1024, so 98304
            // becomes 96.0.
            auto as_signed = int32_t(value);
            if (name == "Net/DoubleClickTime" && as_signed > 0 && as_signed <= 65535)
                settings.double_click_time = value;
            else if (name == "Net/DoubleClickDistance" && as_signed >= 0 && as_signed <= 65535)
                settings.double_click_distance = value;
            else if (name == "Net/DndDragThreshold" && as_signed >= 0 && as_signed <= 65535)
                settings.drag_threshold = value;
            else if (name == "Net/CursorBlink")
                settings.cursor_blink = value != 0;
            else if (name == "Net/CursorBlinkTime" && as_signed > 0 && as_signed <= 65535)
                settings.cursor_blink_time = value;
            else if (name == "Xft/DPI" && as_signed > 0 && as_signed <= 4096 * 1024)
                settings.dpi = as_signed / 1024.0;
            break;
        }
        case 1: {
            uint32_t bytes = 0;
            std::string value;
            if (!reader.u32(bytes) || !reader.text(bytes, value)) {
                r_error = "a setting runs past the end of the list";
                return false;
            }
            // Kept until the loop ends, since a colour setting that takes precedence may still
            // follow. Other strings are read only to move the cursor past them.
            if (name == "Gtk/ColorScheme") colour_scheme = value;
            break;
        }
        case 2: {
            // Green comes third in the list, after blue, so the order of these reads matters.
            // Alpha is not used but must be read to reach the next setting.
            uint16_t red = 0, blue = 0, green = 0, alpha = 0;
            if (!reader.u16(red) || !reader.u16(blue) || !reader.u16(green) || !reader.u16(alpha)) {
                r_error = "a setting runs past the end of the list";
                return false;
            }
            if (name == "Net/SelectedBgColor")
                selected_colour = uint32_t(red >> 8) << 16 | uint32_t(green >> 8) << 8 | uint32_t(blue >> 8);
            break;
        }
        // The size of an unknown type's value is not known, so the next setting cannot be found
        // and the whole list is refused.
        default:
            r_error = "a setting has an unknown type";
            return false;
        }
        settings.count++;
    }
    uint32_t scheme_colour = 0;
    if (selected_colour)
        settings.selection_colour = selected_colour;
    else if (!colour_scheme.empty() && SchemeSelectionColour(colour_scheme, scheme_colour))
        settings.selection_colour = scheme_colour;
    r_settings = settings;
    return true;
}
