// The check the stack-file record fuzz targets share: a record written from what was read must
// read back and write the very same bytes. On a difference it says where the two writes part
// (offset, the bytes there, both lengths) before it aborts, so that a finding names its field.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace record_round_trip {

inline void Dump(const char* label, const std::vector<uint8_t>& bytes, size_t from) {
    std::fprintf(stderr, "%s (%zu bytes) from %zu:", label, bytes.size(), from);
    for (size_t i = from; i < bytes.size() && i < from + 64; i++)
        std::fprintf(stderr, " %02x", bytes[i]);
    std::fprintf(stderr, "\n");
}

inline void CheckSame(const std::vector<uint8_t>& first, const std::vector<uint8_t>& second) {
    if (first == second) return;
    size_t at = 0;
    while (at < first.size() && at < second.size() && first[at] == second[at])
        at++;
    size_t from = 0;
    std::fprintf(stderr, "the second write differs from the first at byte %zu\n", at);
    Dump("first", first, from);
    Dump("second", second, from);
    std::abort();
}

// A record that a write produced did not read back.
[[noreturn]] inline void FailedToReadBack(const std::vector<uint8_t>& written) {
    std::fprintf(stderr, "a written record does not read back\n");
    Dump("written", written, 0);
    std::abort();
}

} // namespace record_round_trip
