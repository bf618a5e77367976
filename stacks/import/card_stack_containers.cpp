// The containers an old card stack comes in: a bare data fork, a MacBinary file (its header
// checked by its CRC) or BinHex 4.0 text (decoded whole into memory), and the byte views and
// text conversion every later step reads through.
#include "stacks/import/card_stack_model_internal.h"
#include "stacks/stack_file_io.h"

#include <algorithm>
#include <cstring>

namespace card_stack_import {

std::string ByteView::cString(size_t at, size_t* r_next) const {
    size_t end = at;
    while (end < m_size && m_data[end] != 0)
        ++end;
    std::string text =
        at < end ? std::string(reinterpret_cast<const char*>(m_data + at), end - at) : std::string();
    if (r_next != nullptr) *r_next = std::min(end + 1, m_size);
    return text;
}

ByteView ByteView::sub(size_t offset, size_t length) const {
    if (offset >= m_size) return ByteView();
    return ByteView(m_data + offset, std::min(length, m_size - offset));
}

std::string XoHCConvertMacText(const uint8_t* bytes, size_t length, bool symbols) {
    std::string text;
    text.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        uint8_t c = bytes[i];
        if (c == '\r') {
            text += '\n';
            continue;
        }
        if (symbols) {
            const char* form = c == 173   ? "<>"
                               : c == 178 ? "<="
                               : c == 179 ? ">="
                               : c == 194 ? "\\"
                                          : nullptr;
            if (form != nullptr) {
                text += form;
                continue;
            }
        }
        text += char(XoMacRomanToNative(c));
    }
    return text;
}

uint16_t XoHCMacBinaryCrc(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0;
    for (size_t i = 0; i < length; ++i) {
        crc ^= uint16_t(bytes[i]) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = uint16_t(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

namespace {

constexpr uint32_t kStak = 0x5354414B; // "STAK"
constexpr size_t kProbeSize = 2048;
constexpr const char kBinHexDigits[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";

// The position of "BinHex" (any case) in the text up to the first zero byte, or npos.
size_t FindBinHexMark(ByteView probe) {
    std::string text = probe.cString(0);
    for (char& c : text)
        c = char(std::tolower(uint8_t(c)));
    return text.find("binhex");
}

// Six-bit digits to bytes, then the run-length expansion; false at a character outside the
// alphabet. Stops at the closing ':' or at the end.
bool DecodeBinHex(ByteView text, size_t from, std::vector<uint8_t>& r_bytes) {
    int8_t values[256];
    std::memset(values, -1, sizeof values);
    for (int i = 0; kBinHexDigits[i] != 0; ++i)
        values[uint8_t(kBinHexDigits[i])] = int8_t(i);
    std::vector<uint8_t> packed;
    packed.reserve(text.size() * 3 / 4);
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = from; i < text.size(); ++i) {
        uint8_t c = text.u8(i);
        if (c == '\n' || c == '\r') continue;
        if (c == ':') break;
        if (values[c] < 0) return false;
        accumulator = (accumulator << 6) | uint32_t(values[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            packed.push_back(uint8_t(accumulator >> bits));
            accumulator &= (1u << bits) - 1;
        }
    }
    // 0x90 n repeats the byte before n - 1 more times; 0x90 0 is a literal 0x90.
    r_bytes.clear();
    r_bytes.reserve(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) {
        uint8_t c = packed[i];
        if (c != 0x90) {
            r_bytes.push_back(c);
            continue;
        }
        if (++i >= packed.size()) break;
        uint8_t count = packed[i];
        if (count == 0) {
            r_bytes.push_back(0x90);
        } else if (!r_bytes.empty()) {
            if (r_bytes.size() + count > kMaxInputSize) return false;
            r_bytes.insert(r_bytes.end(), size_t(count - 1), r_bytes.back());
        }
    }
    return true;
}

} // namespace

bool XoHCOpenContainer(std::span<const uint8_t> file, std::vector<uint8_t>& r_storage, ByteView& r_data,
                       ByteView& r_resources, std::string& r_name, bool& r_binhex) {
    ByteView whole(file);
    r_binhex = false;
    r_name.clear();
    if (whole.size() < 8) return false;
    ByteView probe = whole.sub(0, kProbeSize);
    if (probe.u32(4) == kStak) {
        r_data = whole;
        r_resources = ByteView();
        return true;
    }
    if (probe.u8(0) != 0 || probe.u8(74) != 0 || probe.u8(82) != 0) {
        size_t mark = FindBinHexMark(probe);
        if (mark == std::string::npos) return false;
        size_t colon = mark;
        while (colon < whole.size() && whole.u8(colon) != ':')
            ++colon;
        if (colon >= whole.size() || !DecodeBinHex(whole, colon + 1, r_storage)) return false;
        ByteView decoded(r_storage.data(), r_storage.size());
        size_t n = decoded.u8(0);
        if (!decoded.holds(0, n + 22) || decoded.u32(n + 2) != kStak) return false;
        r_name.assign(reinterpret_cast<const char*>(decoded.data() + 1), n);
        uint32_t data_length = decoded.u32(n + 12);
        uint32_t resource_length = decoded.u32(n + 16);
        size_t data_at = n + 22;
        r_data = decoded.sub(data_at, data_length);
        // The data fork's 2-byte check value sits between the forks.
        r_resources = decoded.sub(data_at + size_t(data_length) + 2, resource_length);
        r_binhex = true;
        return true;
    }
    // MacBinary: the header's CRC (MacBinary II and later) must match; a first-version header
    // carries none.
    if (!whole.holds(0, 128) || probe.u32(65) != kStak) return false;
    uint16_t stored = probe.u16(124);
    if (stored != XoHCMacBinaryCrc(whole.data(), 124) && (stored != 0 || probe.u8(122) != 0)) {
        XoHCImportReport("Error: MacBinary header CRC is %04x, the header gives %04x",
                         XoHCMacBinaryCrc(whole.data(), 124), stored);
        return false;
    }
    size_t name_length = std::min<size_t>(probe.u8(1), 63);
    r_name = whole.sub(2, name_length).cString(0);
    uint32_t data_length = probe.u32(83);
    uint32_t resource_length = probe.u32(87);
    r_data = whole.sub(128, data_length);
    size_t resource_at = (size_t(data_length) + 255) & ~size_t(127);
    r_resources = whole.sub(resource_at, resource_length);
    return true;
}

} // namespace card_stack_import
