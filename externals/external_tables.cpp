// Reading external libraries' handler tables through a checked view of memory.
#include "externals/external_tables.h"

#include "externals/tarvish_external.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Answers reads at raw addresses from a sorted list of ranges, and on top of that copies two kinds
// of handler table into engine rows. The list must be filled first, by addRange or
// loadProcessMappings; each read then looks its address up there and gives false when no range
// holds it. The table readers gather rows in locals and move them out only at the end row, so a
// failure leaves the caller's outputs untouched. A range that is empty or whose end wraps around
// is not added, and the sort keeps the order the binary search relies on.
void XoExternalMemoryView::addRange(uintptr_t address, size_t size, const uint8_t* bytes, bool executable) {
    if (size == 0 || address + size < address) return;
    m_ranges.push_back(Range{address, size, bytes, executable});
    std::sort(m_ranges.begin(), m_ranges.end(),
              [](const Range& a, const Range& b) { return a.address < b.address; });
}

bool XoExternalMemoryView::loadProcessMappings() {
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (maps == nullptr) return false;
    // Ranges added earlier are dropped here; when the open fails they stay as they were.
    m_ranges.clear();
    char line[512];
    while (std::fgets(line, sizeof line, maps) != nullptr) {
        unsigned long start = 0, end = 0;
        char permissions[5] = {};
        // The width 4 leaves room for the NUL in the five chars. A line without all three fields
        // is skipped and does not fail the load.
        if (std::sscanf(line, "%lx-%lx %4s", &start, &end, permissions) != 3 || end <= start) continue;
        // Kernel pages that may fault on a read, and device mappings, are left out.
        if (permissions[0] != 'r' || std::strstr(line, "[vvar") != nullptr ||
            std::strstr(line, "[vsyscall]") != nullptr || std::strstr(line, " /dev/") != nullptr)
            continue;
        // The mapping backs itself, so later reads copy live memory. The list is a snapshot: what
        // is mapped after this call is unknown to the view.
        addRange(uintptr_t(start), size_t(end - start), reinterpret_cast<const uint8_t*>(uintptr_t(start)),
                 permissions[2] == 'x');
    }
    std::fclose(maps);
    return true;
}

const XoExternalMemoryView::Range* XoExternalMemoryView::find(uintptr_t address) const {
    // Finds the first range that starts beyond the address, so the one before it is the candidate.
    // With ranges of 0x1000 bytes at 0x1000 and 0x3000, address 0x2800 picks the first, and its
    // offset 0x1800 is then too large.
    auto after = std::upper_bound(m_ranges.begin(), m_ranges.end(), address,
                                  [](uintptr_t value, const Range& range) { return value < range.address; });
    if (after == m_ranges.begin()) return nullptr;
    const Range& range = *(after - 1);
    return address - range.address < range.size ? &range : nullptr;
}

bool XoExternalMemoryView::read(uintptr_t address, void* r_bytes, size_t size) const {
    uint8_t* out = static_cast<uint8_t*>(r_bytes);
    while (size > 0) {
        const Range* range = find(address);
        if (range == nullptr) return false;
        size_t offset = address - range->address;
        // A read may cross adjoining ranges: 8 bytes at 0x1ffc take 4 from a range ending at
        // 0x2000 and 4 from the next. If the next is absent, the first 4 are already written
        // although the result is false.
        size_t count = std::min(size, range->size - offset);
        std::memcpy(out, range->bytes + offset, count);
        out += count;
        address += count;
        size -= count;
    }
    return true;
}

bool XoExternalMemoryView::readPointer(uintptr_t address, uintptr_t& r_pointer) const {
    return read(address, &r_pointer, sizeof r_pointer);
}

bool XoExternalMemoryView::readCString(uintptr_t address, size_t limit, std::string& r_text) const {
    std::string text;
    // The extra turn lets a text of exactly limit bytes show its NUL. Reading single bytes avoids
    // touching memory past the NUL, which may be unreadable.
    for (size_t i = 0; i <= limit; ++i) {
        char c = 0;
        if (!read(address + i, &c, 1)) return false;
        if (c == '\0') {
            r_text = std::move(text);
            return true;
        }
        text.push_back(c);
    }
    return false;
}

bool XoExternalMemoryView::isExecutable(uintptr_t address) const {
    const Range* range = find(address);
    return range != nullptr && range->executable;
}

bool XoExternalReadV0Table(const XoExternalMemoryView& memory, uintptr_t table,
                           std::vector<XoExternalTableRow>& r_rows) {
    std::vector<XoExternalTableRow> rows;
    for (size_t i = 0; i <= kXoExternalRowLimit; ++i) {
        uintptr_t row = table + i * sizeof(XoExternalV0HandlerRow);
        uintptr_t name = 0, type = 0, callback = 0;
        // The comparison with table catches an address that wrapped around.
        if (row < table || !memory.readPointer(row + offsetof(XoExternalV0HandlerRow, name), name))
            return false;
        XoExternalTableRow entry;
        if (!memory.readCString(name, kXoExternalNameLimit, entry.name)) return false;
        if (entry.name.empty()) {
            r_rows = std::move(rows);
            return true;
        }
        // Index 65535 may hold only the end row, so a full table of 65535 rows still passes.
        if (i == kXoExternalRowLimit) return false;
        std::string letters;
        if (!memory.readPointer(row + offsetof(XoExternalV0HandlerRow, type), type) ||
            !memory.readCString(type, kXoExternalNameLimit, letters) || letters.empty() ||
            !memory.readPointer(row + offsetof(XoExternalV0HandlerRow, callback), callback) ||
            !memory.isExecutable(callback))
            return false;
        entry.type = uint8_t(letters[0]);
        entry.callback = callback;
        rows.push_back(std::move(entry));
    }
    return false;
}

bool XoExternalReadV1Description(const XoExternalMemoryView& memory, uintptr_t description,
                                 std::string& r_name, std::vector<XoExternalTableRow>& r_rows) {
    uintptr_t name = 0, handlers = 0;
    std::string text;
    if (!memory.readPointer(description + offsetof(XoExternalV1Description, name), name) ||
        !memory.readCString(name, kXoExternalNameLimit, text) ||
        !memory.readPointer(description + offsetof(XoExternalV1Description, handlers), handlers))
        return false;
    std::vector<XoExternalTableRow> rows;
    for (size_t i = 0; i <= kXoExternalRowLimit; ++i) {
        uintptr_t row = handlers + i * sizeof(XoExternalV1HandlerRow);
        uint32_t type = 0;
        if (row < handlers || !memory.read(row + offsetof(XoExternalV1HandlerRow, type), &type, sizeof type))
            return false;
        // The type word is read alone, so the end row needs no valid name or callback.
        if (type == 0) {
            r_name = std::move(text);
            r_rows = std::move(rows);
            return true;
        }
        if (i == kXoExternalRowLimit) return false;
        uintptr_t row_name = 0, callback = 0;
        XoExternalTableRow entry;
        if (!memory.readPointer(row + offsetof(XoExternalV1HandlerRow, name), row_name) ||
            !memory.readCString(row_name, kXoExternalNameLimit, entry.name) || entry.name.empty() ||
            !memory.readPointer(row + offsetof(XoExternalV1HandlerRow, callback), callback) ||
            !memory.isExecutable(callback))
            return false;
        entry.type = type;
        entry.callback = callback;
        rows.push_back(std::move(entry));
    }
    return false;
}
