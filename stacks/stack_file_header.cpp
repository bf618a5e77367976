// The stack-file header: signatures, the legacy shell header and version clamping.
#include "stacks/stack_file_header.h"

#include "platform/windows/io_handle.h"

#include <array>
#include <cstring>

namespace {

constexpr char kLegacyText[] = "#!/bin/sh\n# Quentrix 2.4 stack\n# The following is not ASCII text,\n"
                               "# so now would be a good time to q out of more\f\nexec xo $0 \"$@\"\n";
constexpr char kLegacyMark[] = "# Quentrix ";
constexpr uint32_t kMarkLength = sizeof(kLegacyMark) - 1;

// The legacy text padded with zero bytes to the header's length.
constexpr std::array<uint8_t, kXoStackFileLegacyHeaderLength> MakeLegacyHeader() {
    std::array<uint8_t, kXoStackFileLegacyHeaderLength> header{};
    for (size_t i = 0; i + 1 < sizeof(kLegacyText); ++i)
        header[i] = uint8_t(kLegacyText[i]);
    return header;
}
constexpr auto kLegacyHeader = MakeLegacyHeader();

struct Signature {
    uint32_t version;
    const char* bytes;
};
constexpr Signature kSignatures[] = {
    {8100, "ZARB8100"}, {8000, "ZARB8000"}, {7000, "ZARB7000"}, {5500, "ZARB5500"}, {2700, "ZARB2700"},
};

int SignatureDigit(uint8_t c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'z') return c - 'a' + 36;
    return -1;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The first place of the mark in the text, ignoring case; -1 when absent.
int FindMark(const char* text, size_t length) {
    for (size_t at = 0; at + kMarkLength <= length; ++at) {
        size_t i = 0;
        while (i < kMarkLength && Lower(text[at + i]) == Lower(kLegacyMark[i]))
            ++i;
        if (i == kMarkLength) return int(at);
    }
    return -1;
}

} // namespace

uint32_t XoStackFileClampVersion(uint32_t version) {
    if (version >= 8100) return 8100;
    if (version >= 8000) return 8000;
    if (version >= 7000) return 7000;
    if (version >= 5500) return 5500;
    if (version >= 2700) return 2700;
    return version;
}

bool XoStackFileParseSignature(const uint8_t* bytes, uint32_t& r_version) {
    if (std::memcmp(bytes, "ZARB", 4) != 0) return false;
    uint32_t version = 0;
    for (int i = 4; i < 8; ++i) {
        int digit = SignatureDigit(bytes[i]);
        if (digit < 0) return false;
        version = version * 10 + uint32_t(digit);
    }
    r_version = version;
    return true;
}

void XoStackFileGetHeader(uint32_t version, const uint8_t*& r_bytes, uint32_t& r_length) {
    uint32_t clamped = XoStackFileClampVersion(version);
    for (const Signature& signature : kSignatures) {
        if (signature.version == clamped) {
            r_bytes = reinterpret_cast<const uint8_t*>(signature.bytes);
            r_length = 8;
            return;
        }
    }
    r_bytes = kLegacyHeader.data();
    r_length = kXoStackFileLegacyHeaderLength;
}

uint32_t XoStackFileReadHeader(XoObjectInputStream& stream, uint32_t& r_version, const char*& r_error) {
    r_error = nullptr;
    uint8_t header[kXoStackFileLegacyHeaderLength];
    if (stream.read(header, 8) != kXoIOStatusOk) return kXoIOStatusError;
    if (XoStackFileParseSignature(header, r_version)) return kXoIOStatusOk;
    if (stream.read(header + 8, kXoStackFileLegacyHeaderLength - 8) != kXoIOStatusOk) return kXoIOStatusError;

    const char* text = reinterpret_cast<const char*>(header);
    size_t length = strnlen(text, kXoStackFileLegacyHeaderLength);
    int at = FindMark(text, length);
    if (at < 0) return kXoIOStatusError;
    // A line feed alone before the mark: the file came through unchanged. A carriage return
    // before it, or no line end at all, is the mark of a text-mode transfer.
    if (at < 1 || text[at - 1] != '\n' || (at >= 2 && text[at - 2] == '\r')) {
        r_error = "stack was corrupted by a non-binary file transfer";
        return kXoIOStatusError;
    }
    // The two digits of "d.d" after the mark; a header cut before them is none.
    if (size_t(at) + kMarkLength + 2 >= length) return kXoIOStatusError;
    int version = (text[at + kMarkLength] - '0') * 1000 + (text[at + kMarkLength + 2] - '0') * 100;
    if (version < 0) return kXoIOStatusError;
    r_version = uint32_t(version);
    return kXoIOStatusOk;
}
