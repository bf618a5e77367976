// The fuzz entries of the installer's readers of outside input: the capsule reader, the project
// loader over it, the payload archive reader, the patch reader, the worker's manifest and
// install record parsers, and the script index reader. Each fuzz target's file defines libFuzzer's entry over
// its function when built as a fuzzer; the unit tests run the seed corpora through the functions.
#pragma once

#include <cstddef>
#include <cstdint>

int XoCapsuleFuzzInput(const uint8_t* data, size_t size);
int XoProjectFuzzInput(const uint8_t* data, size_t size);
int XoPayloadFuzzInput(const uint8_t* data, size_t size);
int XoPatchFuzzInput(const uint8_t* data, size_t size);
int XoManifestFuzzInput(const uint8_t* data, size_t size);
int XoRecordFuzzInput(const uint8_t* data, size_t size);
int XoScriptIndexFuzzInput(const uint8_t* data, size_t size);
