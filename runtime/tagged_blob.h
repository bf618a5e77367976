// The tagged settings container: entries of a 32-bit tag and bytes, newest first, kept in the
// "QDCT" form that other programs exchange (printer settings among them). All integers of the
// serialised form are big-endian:
//   "QDCT", total length (header included), Adler-32 of everything after the 12-byte header,
//   then per entry: tag, data length, data padded with zero bytes to a multiple of 4.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class XoTaggedBlob {
  public:
    struct Entry {
        uint32_t tag;
        std::vector<uint8_t> data;
    };

    // Replaces the data of the entry with the tag, else adds an entry at the front.
    bool set(uint32_t tag, const void* bytes, uint32_t length);
    // The entry's bytes (owned by the container); false when no entry has the tag.
    bool get(uint32_t tag, const uint8_t*& r_bytes, uint32_t& r_length) const;
    void clear() { m_entries.clear(); }
    // Adds the entries of a serialised container. A malformed one (short, wrong magic, length
    // or checksum, an entry running past the end) is refused; entries read before the fault
    // stay.
    bool read(const uint8_t* blob, size_t size);
    // The serialised form, entries in list order.
    bool write(std::vector<uint8_t>& r_blob) const;

    const std::vector<Entry>& entries() const { return m_entries; }

  private:
    std::vector<Entry> m_entries;
};

// The checksum of RFC 1950.
uint32_t XoAdler32(const uint8_t* bytes, size_t length);
