// The fuzz entries of the rendering layer's readers of outside input: the text attributes of
// styled text. Each fuzz target's file defines libFuzzer's entry over its function when built as
// a fuzzer; the unit tests run the seed corpora through the functions.
#pragma once

#include <cstddef>
#include <cstdint>

int XoTextAttributeFuzzInput(const uint8_t* data, size_t size);
