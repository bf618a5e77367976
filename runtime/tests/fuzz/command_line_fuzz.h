// The fuzz entry of the engine's start-up command line and environment. Its file defines
// libFuzzer's entry over the function when built as a fuzzer; the tests run the seed corpus
// through the function.
#pragma once

#include <cstddef>
#include <cstdint>

int XoCommandLineFuzzInput(const uint8_t* data, size_t size);
