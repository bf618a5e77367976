// The stored forms of the standard modules (standard_module_bytes.cpp), written by
// generate_modules.py.
#pragma once

#include <cstdint>

extern const uint8_t kXoStandardArithmeticBytes[];
extern const uint32_t kXoStandardArithmeticSize;
extern const uint8_t kXoStandardMathBytes[];
extern const uint32_t kXoStandardMathSize;
extern const uint8_t kXoStandardMathfoundationBytes[];
extern const uint32_t kXoStandardMathfoundationSize;
extern const uint8_t kXoStandardBitwiseBytes[];
extern const uint32_t kXoStandardBitwiseSize;
extern const uint8_t kXoStandardLogicBytes[];
extern const uint32_t kXoStandardLogicSize;
extern const uint8_t kXoStandardForeignBytes[];
extern const uint32_t kXoStandardForeignSize;
extern const uint8_t kXoStandardListBytes[];
extern const uint32_t kXoStandardListSize;
extern const uint8_t kXoStandardArrayBytes[];
extern const uint32_t kXoStandardArraySize;
extern const uint8_t kXoStandardSortBytes[];
extern const uint32_t kXoStandardSortSize;
extern const uint8_t kXoStandardStringBytes[];
extern const uint32_t kXoStandardStringSize;
extern const uint8_t kXoStandardByteBytes[];
extern const uint32_t kXoStandardByteSize;
extern const uint8_t kXoStandardCharBytes[];
extern const uint32_t kXoStandardCharSize;
extern const uint8_t kXoStandardCodeunitBytes[];
extern const uint32_t kXoStandardCodeunitSize;
extern const uint8_t kXoStandardBinaryBytes[];
extern const uint32_t kXoStandardBinarySize;
extern const uint8_t kXoStandardTypeBytes[];
extern const uint32_t kXoStandardTypeSize;
extern const uint8_t kXoStandardTypeconvertBytes[];
extern const uint32_t kXoStandardTypeconvertSize;
extern const uint8_t kXoStandardJavaBytes[];
extern const uint32_t kXoStandardJavaSize;
extern const uint8_t kXoStandardSystemBytes[];
extern const uint32_t kXoStandardSystemSize;
extern const uint8_t kXoStandardDateBytes[];
extern const uint32_t kXoStandardDateSize;
extern const uint8_t kXoStandardFileBytes[];
extern const uint32_t kXoStandardFileSize;
extern const uint8_t kXoStandardStreamBytes[];
extern const uint32_t kXoStandardStreamSize;
extern const uint8_t kXoStandardAssertBytes[];
extern const uint32_t kXoStandardAssertSize;
extern const uint8_t kXoStandardUnittestImplBytes[];
extern const uint32_t kXoStandardUnittestImplSize;
extern const uint8_t kXoStandardUnittestBytes[];
extern const uint32_t kXoStandardUnittestSize;
