// The fuzz entries of the runtime's readers of outside input: the engine's start-up command line
// with its environment, text in the engine's languages, and bytes and units through the UTF-8
// codec. Each fuzz target's file defines libFuzzer's entry over its function when built as a
// fuzzer; the tests run the seed corpora through the functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

int XoCommandLineFuzzInput(const uint8_t* data, size_t size);
int XoLanguageTextFuzzInput(const uint8_t* data, size_t size);
int XoUTF8CodecFuzzInput(const uint8_t* data, size_t size);

// The name of a "$" global: of the n-th argument ("$1", "$2", ...) or of an environment
// variable. Built by appending: g++ 12's optimiser reports a false overlap (-Wrestrict) for a
// literal prepended to a temporary string.
inline std::string DollarName(const std::string& rest) {
    std::string name = "$";
    name += rest;
    return name;
}
inline std::string DollarName(size_t n) {
    return DollarName(std::to_string(n));
}
