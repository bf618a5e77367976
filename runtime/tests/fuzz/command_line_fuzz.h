// The fuzz entry of the engine's start-up command line and environment. Its file defines
// libFuzzer's entry over the function when built as a fuzzer; the tests run the seed corpus
// through the function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int XoCommandLineFuzzInput(const uint8_t* data, size_t size);

// The name of the n-th argument global ("$1", "$2", ...). Built by appending: g++ 12's optimiser
// reports a false overlap (-Wrestrict) for a literal prepended to a temporary string.
inline std::string DollarName(size_t n) {
    std::string name = "$";
    name += std::to_string(n);
    return name;
}
