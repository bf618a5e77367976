// Fuzz target of the capsule reader: the input as complete input (streamed) and in two buffered
// halves; every section is read in small pieces with a step back and a skip.
#include "installer/capsule.h"
#include "installer/tests/fuzz/installer_fuzz.h"

namespace {

bool ReadSection(void*, const uint8_t*, uint32_t, uint32_t length, XoIOHandle* stream) {
    uint8_t buffer[97];
    uint32_t count = 0;
    if (length > 1 && stream->read(buffer, 1, count) && count == 1) stream->seek(-1, kXoIOOriginCurrent);
    while (stream->read(buffer, sizeof buffer, count) && count > 0) {
        if (stream->tell() > length) return false;
    }
    return true;
}

bool Run(const uint8_t* data, size_t size, bool halves) {
    XoCapsule* capsule = nullptr;
    if (!XoCapsuleOpen(ReadSection, nullptr, capsule)) return false;
    uint32_t length = static_cast<uint32_t>(size);
    bool done = true;
    if (halves) {
        done = XoCapsuleAddBuffer(capsule, data, length / 2, false) && XoCapsuleProcess(capsule);
        done = XoCapsuleAddBuffer(capsule, data + length / 2, length - length / 2, true) && done;
    } else {
        done = XoCapsuleAddBuffer(capsule, data, length, true);
    }
    done = done && XoCapsuleProcess(capsule);
    XoCapsuleClose(capsule);
    return done;
}

} // namespace

int XoCapsuleFuzzInput(const uint8_t* data, size_t size) {
    if (size > (1u << 24)) return 0;
    Run(data, size, false);
    Run(data, size, true);
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
#include "foundation/values/value.h"
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool started = XoFoundationInitialize();
    return started ? XoCapsuleFuzzInput(data, size) : 0;
}
#endif
