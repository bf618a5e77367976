// The engine's pseudo-random generator: a 48-bit linear congruential generator (multiplier
// 0x5DEECE66D, addend 0xB) behind the "random" function, the "any" chunk and object choices and
// the randomSeed global property. It is reproducible from its seed and not meant for secrets.
// Main thread only.
#pragma once

#include "exec/library_types.h"

#include <cstdint>

// Seeds the generator from the host's random source (or, failing that, the time and the process
// id) unless it is seeded already. Every other entry point calls it first.
void XoRandomStartup();
// Restarts the sequence from the seed and remembers the seed as the randomSeed value.
void XoRandomSeed(int32_t seed);
// The seed the current sequence started from.
int32_t XoRandomGetSeed();
// The next double in [0, 1).
double XoRandomNext();
// The integer part of XoRandomNext() * n: 0..n-1 for n > 0.
int32_t XoRandomInteger(int32_t n);

// The accessors of the randomSeed global property.
void XoEngineGetRandomSeed(XoExecContext& context, XoNameRef key, int32_t& r_value);
void XoEngineSetRandomSeed(XoExecContext& context, XoNameRef key, int32_t value);
