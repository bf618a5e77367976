// The fuzz entries of the command library's readers of text from outside: dates and times in
// every form the date functions and the convert command take, the decoders of bytes and text
// (base64, URL coding, the text encodings) and arrays decoded from bytes. Each fuzz target's file defines
// libFuzzer's entry over its function when built as a fuzzer; the unit tests run the seed corpora through the
// functions.
#pragma once

#include <cstddef>
#include <cstdint>

int XoDateParseFuzzInput(const uint8_t* data, size_t size);
int XoTextDecodingFuzzInput(const uint8_t* data, size_t size);
int XoArrayDecodeFuzzInput(const uint8_t* data, size_t size);
