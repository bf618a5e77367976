// The fuzz entries of the platform layer's readers of outside input: the command-line splitter
// of the process starter, the serial port control strings, the section table of an executable,
// registry paths, the user folders file, the resolver configuration, the settings manager's list and
// the single-instance hand-over's command line. Each fuzz target's file defines
// libFuzzer's entry over its function when built as a fuzzer; the unit tests run the seed corpora through the
// functions.
#pragma once

#include <cstddef>
#include <cstdint>

int XoCommandLineSplitFuzzInput(const uint8_t* data, size_t size);
int XoCommSettingsFuzzInput(const uint8_t* data, size_t size);
int XoImageSectionFuzzInput(const uint8_t* data, size_t size);
int XoRegistryPathFuzzInput(const uint8_t* data, size_t size);
int XoUserDirsFuzzInput(const uint8_t* data, size_t size);
int XoResolverConfigFuzzInput(const uint8_t* data, size_t size);
int XoXSettingsFuzzInput(const uint8_t* data, size_t size);
int XoHandoverWordsFuzzInput(const uint8_t* data, size_t size);
int XoStatusMenuFuzzInput(const uint8_t* data, size_t size);
