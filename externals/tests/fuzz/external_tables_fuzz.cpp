// Fuzz target of the readers of external libraries' handler tables. The input is a picture of
// memory: byte 0 picks the reader (even: a version-0 table, odd: a version-1 description),
// bytes 1 to 4 the table's offset in the picture and bytes 5 to 8 where its executable part
// begins; the rest is the memory, seen at a fixed address. Pointers in it are absolute
// addresses. A reader must refuse what it cannot take (never read outside the picture) and
// whatever it accepts must hold: names within the limit, callbacks in executable memory.
#include "externals/external_tables.h"

#include <cstdlib>
#include <cstring>

int XoExternalTablesFuzzInput(const uint8_t* data, size_t size);

namespace {

constexpr uintptr_t kBase = 0x10000000;

void Require(bool condition) {
    if (!condition) std::abort();
}

uint32_t Word(const uint8_t* bytes) {
    uint32_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

} // namespace

int XoExternalTablesFuzzInput(const uint8_t* data, size_t size) {
    if (size < 9) return 0;
    const uint8_t* memory = data + 9;
    size_t length = size - 9;
    size_t table = length > 0 ? Word(data + 1) % length : 0;
    size_t code = length > 0 ? Word(data + 5) % (length + 1) : 0;
    XoExternalMemoryView view;
    view.addRange(kBase, code, memory, false);
    view.addRange(kBase + code, length - code, memory + code, true);
    std::vector<XoExternalTableRow> rows;
    std::string name;
    bool read = (data[0] & 1) == 0 ? XoExternalReadV0Table(view, kBase + table, rows)
                                   : XoExternalReadV1Description(view, kBase + table, name, rows);
    if (!read) {
        Require(rows.empty());
        return 0;
    }
    Require(name.size() <= kXoExternalNameLimit && rows.size() < kXoExternalRowLimit);
    for (const XoExternalTableRow& row : rows) {
        Require(!row.name.empty() && row.name.size() <= kXoExternalNameLimit && row.type != 0);
        Require(row.callback >= kBase + code && row.callback < kBase + length);
    }
    return 0;
}

#if defined(TARVISH_FUZZER_ENTRY)
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return XoExternalTablesFuzzInput(data, size);
}
#endif
