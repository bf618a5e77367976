// The 48-bit linear congruential generator and its seeding.
#include "exec/random_generator.h"

#include "foundation/io/system_process.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/value_record.h"

#include <ctime>
#include <unistd.h>

namespace {

constexpr uint64_t kMultiplier = 0x5DEECE66DULL;
constexpr uint64_t kAddend = 0xBULL;
constexpr uint64_t kMask = (uint64_t(1) << 48) - 1;
// The low word of the state after every seeding.
constexpr uint64_t kLowWord = 0x330E;
// Added to the fallback seed so that it is not just time plus process id.
constexpr uint32_t kFallbackOffset = 0x5EED1E55u;

struct Generator {
    uint64_t state = 0x1234ABCD330EULL;
    int32_t seed = 0;
    bool seeded = false;
};

Generator& TheGenerator() {
    static Generator generator;
    return generator;
}

// Four bytes of the host's random source as a little-endian integer.
bool SeedFromHost(int32_t& r_seed) {
    XoAutoRef<XoData> data;
    if (!XoErrorAllocateQuietly([&] { return XoSRandomData(4, data.out()); })) return false;
    if (XoDataGetLength(data.get()) != 4) return false;
    const uint8_t* bytes = XoDataGetBytePtr(data.get());
    uint32_t value =
        uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
    r_seed = static_cast<int32_t>(value);
    return true;
}

} // namespace

void XoRandomStartup() {
    if (TheGenerator().seeded) return;
    int32_t seed = 0;
    if (!SeedFromHost(seed))
        seed = static_cast<int32_t>(static_cast<uint32_t>(std::time(nullptr)) +
                                    static_cast<uint32_t>(getpid()) + kFallbackOffset);
    XoRandomSeed(seed);
}

void XoRandomSeed(int32_t seed) {
    Generator& generator = TheGenerator();
    uint64_t bits = static_cast<uint32_t>(seed);
    generator.state = (bits << 16) | kLowWord;
    generator.seed = seed;
    generator.seeded = true;
}

int32_t XoRandomGetSeed() {
    XoRandomStartup();
    return TheGenerator().seed;
}

double XoRandomNext() {
    XoRandomStartup();
    Generator& generator = TheGenerator();
    generator.state = (kMultiplier * generator.state + kAddend) & kMask;
    // 48 bits fit a double's mantissa: the quotient is exact.
    return static_cast<double>(generator.state) / static_cast<double>(uint64_t(1) << 48);
}

int32_t XoRandomInteger(int32_t n) {
    return static_cast<int32_t>(XoRandomNext() * n);
}

void XoEngineGetRandomSeed(XoExecContext&, XoNameRef, int32_t& r_value) {
    r_value = XoRandomGetSeed();
}

void XoEngineSetRandomSeed(XoExecContext&, XoNameRef, int32_t value) {
    XoRandomSeed(value);
}
