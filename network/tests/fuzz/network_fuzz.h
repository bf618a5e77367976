// The fuzz entries of the network layer's readers of outside input. Each fuzz target's file
// defines libFuzzer's entry over its function when built as a fuzzer; the unit tests run the
// seed corpora through the functions.
#pragma once

#include <cstddef>
#include <cstdint>

int XoHostPortFuzzInput(const uint8_t* data, size_t size);
