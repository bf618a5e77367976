// The fuzz entry of one-line text layout (text_layout_fuzz.cpp); its file defines libFuzzer's entry
// over it when built as a fuzzer, and the graphics tests run its seed corpus through it.
#pragma once

#include <cstddef>
#include <cstdint>

int XoTextLayoutFuzzInput(const uint8_t* data, size_t size);
