// Reading the handler tables of an external library. The tables lie in the library's memory and
// are outside input: every address is checked against a view of the readable memory before it
// is read, strings must end within their limit, callbacks must point into executable memory,
// and a table must end within the row limit. What is read is copied into engine memory, so that
// calls never read the library's tables again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Readable ranges of memory at their addresses. For the live process the bytes are the memory
// itself; a fuzz target builds a view over its input at a made-up address.
class XoExternalMemoryView {
  public:
    struct Range {
        uintptr_t address;
        size_t size;
        const uint8_t* bytes;
        bool executable;
    };

    void addRange(uintptr_t address, size_t size, const uint8_t* bytes, bool executable);
    // The readable mappings of this process (from /proc/self/maps); false when they cannot be read.
    bool loadProcessMappings();

    // Copies size bytes from the address; false when any of them is not readable.
    bool read(uintptr_t address, void* r_bytes, size_t size) const;
    bool readPointer(uintptr_t address, uintptr_t& r_pointer) const;
    // The NUL-terminated text at the address, at most limit bytes before the NUL.
    bool readCString(uintptr_t address, size_t limit, std::string& r_text) const;
    bool isExecutable(uintptr_t address) const;

  private:
    const Range* find(uintptr_t address) const;
    std::vector<Range> m_ranges;
};

// The longest handler or external name, and the most rows a table may have (a handler's index
// is kept in 16 bits).
inline constexpr size_t kXoExternalNameLimit = 1024;
inline constexpr size_t kXoExternalRowLimit = 65535;

struct XoExternalTableRow {
    std::string name;
    // Version 0: the first letter of the type text; version 1: the type word.
    uint32_t type = 0;
    uintptr_t callback = 0;
};

// A version-0 table (rows of five pointer-sized words: name, type, unused, callback, unused)
// up to its row with the empty name. False for an unreadable row, a name or type that is not
// a terminated text within the limit, an empty type, a callback outside executable memory, or
// no end within the row limit.
bool XoExternalReadV0Table(const XoExternalMemoryView& memory, uintptr_t table,
                           std::vector<XoExternalTableRow>& r_rows);
// A version-1 description (two 32-bit words, the name, the rows) and its rows (type word,
// name, callback) up to the row of type 0, with the same checks; the name may be empty.
bool XoExternalReadV1Description(const XoExternalMemoryView& memory, uintptr_t description,
                                 std::string& r_name, std::vector<XoExternalTableRow>& r_rows);
