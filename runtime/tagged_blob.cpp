// The "QDCT" tagged container and its checksum.
#include "runtime/tagged_blob.h"

#include <zlib.h>

#include <cstring>

namespace {

// Turns a list of tagged byte blocks into a checksummed big-endian blob and back. read verifies
// the header before walking the entries and stores each one through set, so it merges into what
// the container already holds. write computes the full size first, fills in the entries, and adds
// the checksum last.
constexpr uint8_t kMagic[4] = {'Q', 'D', 'C', 'T'};
constexpr size_t kHeaderSize = 12;

uint32_t ReadBig(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | at[3];
}

void WriteBig(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

size_t Padded(size_t length) {
    // Rounds up to a multiple of 4: 5 gives 8, 8 stays 8 and 0 stays 0.
    return (length + 3) & ~size_t(3);
}

} // namespace

uint32_t XoAdler32(const uint8_t* bytes, size_t length) {
    uLong sum = adler32(0L, Z_NULL, 0);
    while (length > 0) {
        // zlib takes a 32-bit length, so longer input is fed in 1 GiB pieces, with the running sum
        // carried over.
        uInt part = length > 0x40000000 ? 0x40000000 : uInt(length);
        sum = adler32(sum, bytes, part);
        bytes += part;
        length -= part;
    }
    return uint32_t(sum);
}

bool XoTaggedBlob::set(uint32_t tag, const void* bytes, uint32_t length) {
    const auto* first = static_cast<const uint8_t*>(bytes);
    for (Entry& entry : m_entries) {
        if (entry.tag != tag) continue;
        entry.data.assign(first, first + length);
        return true;
    }
    // Front insertion means that reading a blob with tags A then B into an empty container leaves
    // B before A.
    m_entries.insert(m_entries.begin(), Entry{tag, std::vector<uint8_t>(first, first + length)});
    return true;
}

bool XoTaggedBlob::get(uint32_t tag, const uint8_t*& r_bytes, uint32_t& r_length) const {
    for (const Entry& entry : m_entries) {
        if (entry.tag != tag) continue;
        // Points into the entry's own vector, so a later set of this tag or a clear can invalidate
        // it.
        r_bytes = entry.data.data();
        r_length = uint32_t(entry.data.size());
        return true;
    }
    return false;
}

bool XoTaggedBlob::read(const uint8_t* blob, size_t size) {
    // The size test must come first; the other tests read the 12 header bytes.
    if (size < kHeaderSize || std::memcmp(blob, kMagic, 4) != 0 || ReadBig(blob + 4) != size ||
        ReadBig(blob + 8) != XoAdler32(blob + kHeaderSize, size - kHeaderSize))
        return false;
    size_t at = kHeaderSize;
    while (at < size) {
        size_t left = size - at;
        if (left < 8) return false;
        uint32_t tag = ReadBig(blob + at);
        uint32_t length = ReadBig(blob + at + 4);
        // The test above keeps left - 8 from wrapping below zero.
        if (length > left - 8) return false;
        if (!set(tag, blob + at + 8, length)) return false;
        size_t step = 8 + Padded(length);
        // Padding must be present too: 5 data bytes with 13 bytes left pass the length test, but
        // the step is 8 + 8 = 16, so the blob is refused after the entry was stored.
        if (step > left) return false;
        at += step;
    }
    return true;
}

bool XoTaggedBlob::write(std::vector<uint8_t>& r_blob) const {
    size_t total = kHeaderSize;
    for (const Entry& entry : m_entries)
        total += 8 + Padded(entry.data.size());
    // The header's total is 32 bits wide; this also guarantees that each entry length fits its
    // field.
    if (total > UINT32_MAX) return false;
    // Zero filling supplies the padding bytes. One entry of 5 bytes makes 12 + 8 + 8 = 28 bytes.
    std::vector<uint8_t> blob(total, 0);
    std::memcpy(blob.data(), kMagic, 4);
    WriteBig(blob.data() + 4, uint32_t(total));
    size_t at = kHeaderSize;
    for (const Entry& entry : m_entries) {
        WriteBig(blob.data() + at, entry.tag);
        WriteBig(blob.data() + at + 4, uint32_t(entry.data.size()));
        if (!entry.data.empty()) std::memcpy(blob.data() + at + 8, entry.data.data(), entry.data.size());
        at += 8 + Padded(entry.data.size());
    }
    // Done after the loop because the sum covers all the entry bytes.
    WriteBig(blob.data() + 8, XoAdler32(blob.data() + kHeaderSize, total - kHeaderSize));
    r_blob = std::move(blob);
    return true;
}
