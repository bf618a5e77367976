// Fuzz target of the UTF-8 codec over plain buffers. The input is decoded as UTF-8 and, read as
// UTF-16 units, encoded: the counts asked for first are the counts written; a buffer too small
// takes a prefix of the whole answer and never half of a surrogate pair or of a sequence;
// decoding never makes an unpaired surrogate (malformed bytes, overlong forms and encoded
// surrogates are dropped); and the encoding of any units decodes back to them with only their
// unpaired surrogates gone.
#include "runtime/tests/fuzz/runtime_fuzz.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string_record.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

std::vector<XoUnichar> Decode(const std::vector<uint8_t>& bytes) {
    uint32_t count = XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), nullptr, 0);
    std::vector<XoUnichar> units(size_t(count) + 1, 0xFFFF);
    if (XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), units.data(), count) != count ||
        units[count] != 0xFFFF)
        std::abort();
    units.resize(count);
    // One unit short: a prefix, never ending inside a pair.
    if (count > 0) {
        std::vector<XoUnichar> shorter(count);
        uint32_t written = XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), shorter.data(), count - 1);
        if (written > count - 1 ||
            std::memcmp(shorter.data(), units.data(), written * sizeof(XoUnichar)) != 0 ||
            (written > 0 && XoIsHighSurrogate(units[written - 1]) && written < count &&
             XoIsLowSurrogate(units[written])))
            std::abort();
    }
    return units;
}

std::vector<uint8_t> Encode(const std::vector<XoUnichar>& units) {
    size_t count = XoUTF8Encode(units.data(), uint32_t(units.size()), nullptr, 0);
    std::vector<uint8_t> bytes(count + 1, 0xFF);
    if (count > 0 && XoUTF8Encode(units.data(), uint32_t(units.size()), bytes.data(), count) != count)
        std::abort();
    if (bytes[count] != 0xFF) std::abort();
    bytes.resize(count);
    // One byte short (a capacity of 0 only counts): a prefix of whole sequences.
    if (count > 1) {
        std::vector<uint8_t> shorter(count);
        size_t written = XoUTF8Encode(units.data(), uint32_t(units.size()), shorter.data(), count - 1);
        if (written > count - 1 || std::memcmp(shorter.data(), bytes.data(), written) != 0 ||
            (written < count && (bytes[written] & 0xC0) == 0x80))
            std::abort();
    }
    return bytes;
}

bool WellFormed(const std::vector<XoUnichar>& units) {
    for (size_t i = 0; i < units.size(); i++) {
        if (XoIsLowSurrogate(units[i])) return false;
        if (XoIsHighSurrogate(units[i])) {
            if (i + 1 == units.size() || !XoIsLowSurrogate(units[i + 1])) return false;
            i++;
        }
    }
    return true;
}

// The units without their unpaired surrogates.
std::vector<XoUnichar> Paired(const std::vector<XoUnichar>& units) {
    std::vector<XoUnichar> kept;
    for (size_t i = 0; i < units.size(); i++) {
        if (XoIsHighSurrogate(units[i]) && i + 1 < units.size() && XoIsLowSurrogate(units[i + 1])) {
            kept.push_back(units[i]);
            kept.push_back(units[++i]);
        } else if (!XoIsHighSurrogate(units[i]) && !XoIsLowSurrogate(units[i])) {
            kept.push_back(units[i]);
        }
    }
    return kept;
}

} // namespace

int XoUTF8CodecFuzzInput(const uint8_t* data, size_t size) {
    if (size > 16384) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<XoUnichar> units = Decode(bytes);
    if (!WellFormed(units) || Decode(Encode(units)) != units) std::abort();
    std::vector<XoUnichar> raw(size / 2);
    if (!raw.empty()) std::memcpy(raw.data(), data, raw.size() * sizeof(XoUnichar));
    if (Decode(Encode(raw)) != Paired(raw)) std::abort();
    return 0;
}

#ifdef TARVISH_FUZZER_ENTRY
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoUTF8CodecFuzzInput(data, size);
}
#endif
