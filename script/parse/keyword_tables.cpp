// The keyword table directory and the keyword lookup.
#include "script/parse/keyword_tables.h"

#include "script/parse/keyword_search.h"
#include "script/parse/keyword_table_rows.h"

#include <iterator>
#include <vector>

namespace {

// Pairs each row array with its length in a constant directory and answers caseless word lookups
// through one hash index per table. Entry takes the row count from the array's type, so a
// directory entry follows its rows when words are added. Both lookups turn away a table id out of
// range, a null word and an empty word first, because IndexOf uses the id as a subscript with no
// check of its own.
template <size_t N> constexpr XoKeywordTable Entry(const XoKeywordRow (&rows)[N]) {
    static_assert(N <= 0xFFFF, "row counts are 16-bit");
    return XoKeywordTable{rows, static_cast<uint16_t>(N)};
}

} // namespace

// The position of an entry is its table id, so the order must match XoKeywordTableId:
// kXoKeywordRowsFactor is the ninth entry, index 8, which is kXoKeywordTableFactor. An entry too
// many does not compile, but one too few leaves a last entry with null rows and count 0.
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

// Every table's hash index, made at the first lookup.
const XoKeywordHashIndex<XoKeywordRow>& IndexOf(uint32_t table_id) {
    // A function-local static is initialised once, even when threads race for the first lookup;
    // later calls only read it.
    static const std::vector<XoKeywordHashIndex<XoKeywordRow>> indexes = [] {
        std::vector<XoKeywordHashIndex<XoKeywordRow>> made;
        made.reserve(kXoKeywordTableCount);
        for (const XoKeywordTable& table : kXoKeywordTables)
            made.emplace_back(table.rows, table.count);
        return made;
    }();
    return indexes[table_id];
}

} // namespace

const XoKeywordRow* XoKeywordTableLookup(uint32_t table_id, const char* word, size_t length) {
    if (table_id >= kXoKeywordTableCount || word == nullptr || length == 0) return nullptr;
    return IndexOf(table_id).find(word, length);
}

const XoKeywordRow* XoKeywordTableLookupWithHash(uint32_t table_id, const char* word, size_t length,
                                                 uint32_t hash) {
    if (table_id >= kXoKeywordTableCount || word == nullptr || length == 0) return nullptr;
    // The hash goes to the index as given; it must be the hash of this same word, and nothing here
    // checks that.
    return IndexOf(table_id).find(word, length, hash);
}
