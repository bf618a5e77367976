// The keyword table directory and the keyword lookup.
#include "script/parse/keyword_tables.h"

#include "script/parse/keyword_search.h"
#include "script/parse/keyword_table_rows.h"

#include <array>
#include <iterator>

namespace {

template <size_t N> constexpr XoKeywordTable Entry(const XoKeywordRow (&rows)[N]) {
    static_assert(N <= 0xFFFF, "row counts are 16-bit");
    return XoKeywordTable{rows, static_cast<uint16_t>(N)};
}

} // namespace

constinit const XoKeywordTable kXoKeywordTables[kXoKeywordTableCount] = {
    Entry(kXoKeywordRowsSocket),       Entry(kXoKeywordRowsAppleEvent),   Entry(kXoKeywordRowsDialog),
    Entry(kXoKeywordRowsCommand),      Entry(kXoKeywordRowsDateFormat),   Entry(kXoKeywordRowsCipher),
    Entry(kXoKeywordRowsExit),         Entry(kXoKeywordRowsExportFormat), Entry(kXoKeywordRowsFactor),
    Entry(kXoKeywordRowsFindMode),     Entry(kXoKeywordRowsFlip),         Entry(kXoKeywordRowsGoDestination),
    Entry(kXoKeywordRowsHandler),      Entry(kXoKeywordRowsLayer),        Entry(kXoKeywordRowsLock),
    Entry(kXoKeywordRowsFilterMark),   Entry(kXoKeywordRowsOpenMode),     Entry(kXoKeywordRowsWait),
    Entry(kXoKeywordRowsInputOutput),  Entry(kXoKeywordRowsPlayer),       Entry(kXoKeywordRowsRecord),
    Entry(kXoKeywordRowsLoop),         Entry(kXoKeywordRowsReset),        Entry(kXoKeywordRowsWindowPart),
    Entry(kXoKeywordRowsSort),         Entry(kXoKeywordRowsVerification), Entry(kXoKeywordRowsStartStop),
    Entry(kXoKeywordRowsOption),       Entry(kXoKeywordRowsFileSystem),   Entry(kXoKeywordRowsTool),
    Entry(kXoKeywordRowsReadUnit),     Entry(kXoKeywordRowsTypeWord),     Entry(kXoKeywordRowsVisualEffect),
    Entry(kXoKeywordRowsServerOutput),
};

namespace {

// Where each folded first byte's rows begin in a table (its rows are sorted caselessly, so those
// of one first byte stand together): a lookup searches only the rows of the word's first byte.
struct FirstByteIndex {
    uint16_t start[257];
};

const FirstByteIndex& IndexOf(uint32_t table_id) {
    static const std::array<FirstByteIndex, kXoKeywordTableCount> indexes = [] {
        std::array<FirstByteIndex, kXoKeywordTableCount> made{};
        for (size_t t = 0; t < kXoKeywordTableCount; t++) {
            const XoKeywordTable& table = kXoKeywordTables[t];
            uint16_t row = 0;
            for (uint32_t byte = 0; byte <= 256; byte++) {
                while (row < table.count &&
                       XoKeywordFoldByte(static_cast<unsigned char>(table.rows[row].name[0])) < byte)
                    row++;
                made[t].start[byte] = row;
            }
        }
        return made;
    }();
    return indexes[table_id];
}

} // namespace

const XoKeywordRow* XoKeywordTableLookup(uint32_t table_id, const char* word, size_t length) {
    if (table_id >= kXoKeywordTableCount || word == nullptr || length == 0) return nullptr;
    const XoKeywordTable& table = kXoKeywordTables[table_id];
    const FirstByteIndex& index = IndexOf(table_id);
    unsigned char first = XoKeywordFoldByte(static_cast<unsigned char>(word[0]));
    uint16_t start = index.start[first];
    return XoKeywordSearch(table.rows + start, size_t(index.start[first + 1] - start), word, length);
}
