// The keyword tables and the named constants: the shape of every table (counts, order, no
// duplicates), the codes the parsers rely on, and the lookup's caseless, whole-word matching.
#include "script/parse/chunk_types.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/operator_ids.h"
#include "script/parse/property_ids.h"
#include "script/parse/statement_ids.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace {

// The order the tables must follow, written independently of the library's own comparison.
unsigned char Fold(char c) {
    // The cast comes first because plain char may be signed. As unsigned, 0xB3 is 179 and sorts
    // after 'z' (122); as a negative number it would sort before the letters. Only A to Z move, so
    // 'M' (77) becomes 'm' (109) and bytes above 0x7F keep their value whatever the locale.
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u - 'A' + 'a') : u;
}

// A strict order in which a prefix comes before its extensions, so "mark" is less than "marked".
// Names that differ only in case are equal here, and neither is less than the other; the sorting
// tests use that to catch duplicates as well as misplaced rows.
bool CaselessLess(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return Fold(x) < Fold(y); });
}

// Changes only a to z. Rows named by a sign or by a byte such as 0xB3 come back unchanged, so the
// any-case test can run over every row without special cases.
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Passes pointer and length separately, so the word needs no terminator and may hold a zero byte.
// The result is the address of a row in the table itself, or null, which lets tests compare it
// with the address of the row they expect.
const XoKeywordRow* Find(uint32_t table, std::string_view word) {
    return XoKeywordTableLookup(table, word.data(), word.size());
}

const XoConstantRow* FindConstant(std::string_view word) {
    return XoConstantTableLookup(word.data(), word.size());
}

// The table number indexes the directory directly, so it must be below kXoKeywordTableCount; Find
// is the route for numbers beyond it. The span borrows the table's storage, so a reference taken
// from it has the address that a lookup returns.
std::span<const XoKeywordRow> Rows(uint32_t table) {
    return {kXoKeywordTables[table].rows, kXoKeywordTables[table].count};
}

} // namespace

TEST(KeywordTables, DirectoryHoldsTheRowCountOfEveryTable) {
    // Indexed by table number. An added table with no entry here would be expected to hold 0 rows.
    // Two counts can be checked against later tests: 148 is the 141 commands plus 7 structure
    // words, and 1233 is the sum of the factor table's rows by token type.
    const uint16_t expected[kXoKeywordTableCount] = {6,  7, 25, 148, 14, 13, 7,  30, 1233, 7, 6,  9,
                                                     13, 2, 11, 6,   11, 2,  13, 15, 7,    8, 15, 22,
                                                     15, 2, 10, 50,  5,  32, 48, 14, 45,   9};
    for (uint32_t table = 0; table < kXoKeywordTableCount; table++) {
        SCOPED_TRACE(table);
        ASSERT_NE(kXoKeywordTables[table].rows, nullptr);
        EXPECT_EQ(kXoKeywordTables[table].count, expected[table]);
    }
}

TEST(KeywordTables, EveryTableIsSortedCaselesslyWithoutDuplicates) {
    // Counts over all tables, not per table. The checks inside the loop run only for a name that
    // has a capital, so they would pass if there were none; the total of 1 at the end makes sure
    // the one mixed-case row is still there.
    int names_with_capitals = 0;
    for (uint32_t table = 0; table < kXoKeywordTableCount; table++) {
        SCOPED_TRACE(table);
        std::span<const XoKeywordRow> rows = Rows(table);
        for (size_t i = 0; i < rows.size(); i++) {
            SCOPED_TRACE(i);
            // Has to stop the test, because building a string_view from a null pointer on the next
            // line is undefined.
            ASSERT_NE(rows[i].name, nullptr);
            std::string_view name = rows[i].name;
            ASSERT_FALSE(name.empty());
            // The first row has no predecessor. Comparing neighbours is enough, since the order is
            // transitive, and because it is strict a repeated name fails too: "line" followed by
            // "line" or by "Line" is not less.
            if (i > 0) {
                EXPECT_TRUE(CaselessLess(rows[i - 1].name, name)) << rows[i - 1].name << " / " << name;
            }
            // Stored names are lower case, with one permitted exception in the factor table. A new
            // row with a capital fails here, even if it is correctly sorted.
            if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) {
                names_with_capitals++;
                EXPECT_EQ(table, kXoKeywordTableFactor);
                EXPECT_EQ(name, "cursorMovement");
            }
            // No row carries a token type that no parser tests.
            EXPECT_TRUE(rows[i].token_type != 1 && rows[i].token_type != 2 && rows[i].token_type != 11 &&
                        rows[i].token_type <= kXoFactorTypeCookieAttribute);
            // Keeps each code within 16 bits, so a reader can hold it in a uint16_t without losing
            // anything.
            EXPECT_LE(rows[i].code, 0xFFFFu);
        }
    }
    EXPECT_EQ(names_with_capitals, 1);
}

// Every row is found by its own name in lower and upper case; neither a prefix of the name nor
// the name with one more byte finds it.
TEST(KeywordTables, EveryRowIsFoundByItsWholeNameInAnyCase) {
    for (uint32_t table = 0; table < kXoKeywordTableCount; table++) {
        for (const XoKeywordRow& row : Rows(table)) {
            SCOPED_TRACE(std::to_string(table) + " " + row.name);
            std::string name = row.name;
            // Compares addresses rather than contents. A word such as "on" is in several tables
            // with different meanings, and only the row of the table asked for will do.
            EXPECT_EQ(Find(table, name), &row);
            EXPECT_EQ(Find(table, Upper(name)), &row);
            // Tests for "not this row" instead of null, because the shortened name may be a row of
            // its own: "lines" without its last byte is "line". For a one-byte name the shortened
            // word is empty.
            EXPECT_NE(Find(table, std::string_view(name).substr(0, name.size() - 1)), &row);
            // A lookup that compared only as many bytes as the row's name has would accept this
            // longer word. The byte 0x01 also places it directly behind the name in sort order,
            // where a search would come closest to the wrong row.
            EXPECT_EQ(Find(table, name + '\x01'), nullptr);
            // Adding a char to a std::string appends a real zero byte, so "on" becomes three bytes
            // long. A comparison that stopped at the terminator would take it for "on"; the lookup
            // has to honour the length it was given.
            EXPECT_EQ(Find(table, name + '\0'), nullptr);
        }
    }
}

// One lookup and its outcome. The token type and code are read only when found is true, so a case
// for a miss just writes zeros there.
struct LookupCase {
    uint32_t table;
    std::string_view word;
    bool found;
    uint32_t token_type;
    uint32_t code;
};

TEST(KeywordTables, LookupChoosesTheRowOfTheNamedTable) {
    // A code has meaning only together with its table and token type. Code 2 of "abbrev" is a
    // property in the factor table but a date format in the other, and 61 stands for both "line"
    // and "lines", which only the token type separates. A case therefore checks both fields.
    const LookupCase cases[] = {
        // Case does not matter, including the one row written with a capital.
        {kXoKeywordTableCommand, "put", true, kXoFactorTypeCommand, 85},
        {kXoKeywordTableCommand, "PUT", true, kXoFactorTypeCommand, 85},
        {kXoKeywordTableCommand, "pUt", true, kXoFactorTypeCommand, 85},
        {kXoKeywordTableFactor, "cursormovement", true, kXoFactorTypeProperty, 644},
        {kXoKeywordTableFactor, "CURSORMOVEMENT", true, kXoFactorTypeProperty, 644},
        {kXoKeywordTableFactor, "cursorMoveMent", true, kXoFactorTypeProperty, 644},
        // One word, several tables, several meanings.
        {kXoKeywordTableFactor, "abbrev", true, kXoFactorTypeProperty, 2},
        {kXoKeywordTableDateFormat, "abbrev", true, kXoFactorTypeChunk, 2},
        {kXoKeywordTableHandler, "on", true, kXoFactorTypeHandlerKind, 1},
        {kXoKeywordTableFactor, "on", true, kXoFactorTypeOf, 9},
        {kXoKeywordTableSocket, "on", true, kXoFactorTypePlain, 1},
        {kXoKeywordTableCommand, "on", true, kXoFactorTypeCommand, 106},
        // Prefixes are rows of their own, and a bare prefix matches nothing.
        {kXoKeywordTableFactor, "mark", true, kXoFactorTypeProperty, 403},
        {kXoKeywordTableFactor, "marked", true, kXoFactorTypePlural, 47},
        {kXoKeywordTableFactor, "mar", false, 0, 0},
        {kXoKeywordTableFactor, "markedx", false, 0, 0},
        {kXoKeywordTableFactor, "line", true, kXoFactorTypeChunk, 61},
        {kXoKeywordTableFactor, "lines", true, kXoFactorTypePlural, 61},
        // The one-byte signs sort after the letters and stand for their two-character forms.
        {kXoKeywordTableFactor, "\xB3", true, kXoFactorTypeBinaryOperator, 16},
        {kXoKeywordTableFactor, ">=", true, kXoFactorTypeBinaryOperator, 16},
        {kXoKeywordTableFactor, "\xAD", true, kXoFactorTypeBinaryOperator, 19},
        {kXoKeywordTableFactor, "<>", true, kXoFactorTypeBinaryOperator, 19},
        {kXoKeywordTableFactor, "\xB2", true, kXoFactorTypeBinaryOperator, 15},
        {kXoKeywordTableFactor, "\xB3\xB3", false, 0, 0},
        // Bytes above 0x7F are not folded: 0xD0 is not a capital of anything.
        {kXoKeywordTableFactor, "\xD0", false, 0, 0},
        // Words the parsers look for in the factor table.
        {kXoKeywordTableFactor, "the", true, kXoFactorTypeThe, 0},
        {kXoKeywordTableFactor, "this", true, kXoFactorTypeChunk, 10},
        {kXoKeywordTableFactor, "middle", true, kXoFactorTypeChunk, 24},
        {kXoKeywordTableFactor, "wd", true, kXoFactorTypeChunk, 41},
        {kXoKeywordTableFactor, "layers", true, kXoFactorTypePlural, 49},
        {kXoKeywordTableFactor, "(", true, kXoFactorTypeLeftParen, 1},
        {kXoKeywordTableFactor, ")", true, kXoFactorTypeRightParen, 0},
        {kXoKeywordTableFactor, "-", true, kXoFactorTypeSign, 11},
        {kXoKeywordTableFactor, "bitnot", true, kXoFactorTypeUnaryOperator, 3},
        {kXoKeywordTableFactor, "relative", true, kXoFactorTypeTo, 10},
        {kXoKeywordTableFactor, "newest", true, kXoFactorTypePreposition, 21},
        {kXoKeywordTableFactor, "from", true, kXoFactorTypeFrom, 5},
        {kXoKeywordTableFactor, "in", true, kXoFactorTypeIn, 6},
        {kXoKeywordTableFactor, "lineoffset", true, kXoFactorTypeFunction, 107},
        {kXoKeywordTableFactor, "screenrects", true, kXoFactorTypeFunction, 188},
        {kXoKeywordTableFactor, "templatebutton", true, kXoFactorTypeFunction, 222},
        {kXoKeywordTableFactor, "textdata", true, kXoFactorTypeProperty, 572},
        {kXoKeywordTableFactor, "hilited", true, kXoFactorTypeProperty, 470},
        {kXoKeywordTableFactor, "systemappearance", true, kXoFactorTypeProperty, 748},
        // One row of every other table, so that a directory entry pointing at the wrong table of
        // the same size shows.
        {kXoKeywordTableSocket, "datagrams", true, kXoFactorTypePlain, 3},
        {kXoKeywordTableAppleEvent, "returnid", true, kXoFactorTypePlain, 6},
        {kXoKeywordTableDialog, "hint", true, kXoFactorTypePlain, 22},
        {kXoKeywordTableCommand, "_internal", true, kXoFactorTypeCommand, 56},
        {kXoKeywordTableCommand, "finally", true, kXoFactorTypeFinally, 0},
        {kXoKeywordTableDateFormat, "english", true, kXoFactorTypeChunk, 1000},
        {kXoKeywordTableCipher, "privatekey", true, kXoFactorTypePlain, 7},
        {kXoKeywordTableExit, "quentrix", true, kXoFactorTypePlain, 1},
        {kXoKeywordTableExportFormat, "bmp", true, kXoFactorTypePlain, 27},
        {kXoKeywordTableFindMode, "string", true, kXoFactorTypeChunk, 5},
        {kXoKeywordTableFlip, "vertical", true, kXoFactorTypePlain, 2},
        {kXoKeywordTableGoDestination, "recent", true, kXoFactorTypeChunk, 9},
        {kXoKeywordTableHandler, "var", true, kXoFactorTypeDeclaration, 61},
        {kXoKeywordTableLayer, "front", true, kXoFactorTypePlain, 1},
        {kXoKeywordTableLock, "clipboard", true, kXoFactorTypePlain, 10},
        {kXoKeywordTableFilterMark, "where", true, kXoFactorTypePlain, 5},
        {kXoKeywordTableOpenMode, "binary", true, kXoFactorTypePlain, 7},
        {kXoKeywordTableWait, "waiting", true, kXoFactorTypePlain, 2},
        {kXoKeywordTableInputOutput, "stdout", true, kXoFactorTypePlain, 10},
        {kXoKeywordTablePlayer, "videoclip", true, kXoFactorTypePlain, 12},
        {kXoKeywordTableRecord, "sound", true, kXoFactorTypePlain, 6},
        {kXoKeywordTableLoop, "times", true, kXoFactorTypePlain, 8},
        {kXoKeywordTableReset, "templatevideoclip", true, kXoFactorTypePlain, 15},
        {kXoKeywordTableWindowPart, "titlebar", true, kXoFactorTypePlain, 13},
        {kXoKeywordTableSort, "descending", true, kXoFactorTypePlain, 13},
        {kXoKeywordTableVerification, "verification", true, kXoFactorTypePlain, 2},
        {kXoKeywordTableStartStop, "using", true, kXoFactorTypePlain, 8},
        {kXoKeywordTableOption, "urlresult", true, kXoFactorTypePlain, 43},
        {kXoKeywordTableOption, "without", true, kXoFactorTypePreposition, 12},
        {kXoKeywordTableFileSystem, "url", true, kXoFactorTypePlain, 4},
        {kXoKeywordTableTool, "spray", true, kXoFactorTypeTool, 25},
        {kXoKeywordTableTool, "tool", true, kXoFactorTypeEnd, 0},
        {kXoKeywordTableReadUnit, "uint8s", true, kXoFactorTypePlain, 21},
        {kXoKeywordTableTypeWord, "rectangle", true, kXoFactorTypePlain, 8},
        {kXoKeywordTableVisualEffect, "curl", true, kXoFactorTypeVisualEffect, 47},
        {kXoKeywordTableServerOutput, "httponly", true, kXoFactorTypeCookieAttribute, 6},
        {kXoKeywordTableServerOutput, "markup", true, kXoFactorTypePreposition, 18},
        // No word, no table.
        {kXoKeywordTableFactor, "", false, 0, 0},
        {kXoKeywordTableCount, "put", false, 0, 0},
        {0xFFFFFFFFu, "on", false, 0, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.table) + " \"" + std::string(c.word) + "\"");
        const XoKeywordRow* row = Find(c.table, c.word);
        // Decides hit or miss before the row is used. When a row is expected and none comes back,
        // the test ends here, so the dereferences below are reached only with a row; the first
        // wrong case also keeps the later ones from running.
        ASSERT_EQ(row != nullptr, c.found);
        // Null at this point can only be an expected miss, which has nothing more to compare.
        if (!row) continue;
        EXPECT_EQ(row->token_type, c.token_type);
        EXPECT_EQ(row->code, c.code);
    }
    // The lookup reads only the given length and needs no terminator.
    EXPECT_EQ(XoKeywordTableLookup(kXoKeywordTableCommand, "putx", 3), Find(kXoKeywordTableCommand, "put"));
    // A default string_view has a null pointer and length 0, so this input can reach the lookup
    // through Find. It differs from the empty literal in the cases above, whose pointer is not
    // null.
    EXPECT_EQ(XoKeywordTableLookup(kXoKeywordTableCommand, nullptr, 0), nullptr);
}

TEST(KeywordTables, CommandTableProducesEveryStatementIdWithAWord) {
    // The seven words of this table that are not commands. They are told apart by token type
    // alone, so their code must be 0, and they are left out of both the command count and the id
    // set.
    const std::map<std::string, uint32_t> structure_words = {
        {"case", kXoFactorTypeCase},      {"catch", kXoFactorTypeCatch}, {"default", kXoFactorTypeDefault},
        {"then", kXoFactorTypeThen},      {"else", kXoFactorTypeElse},   {"end", kXoFactorTypeEnd},
        {"finally", kXoFactorTypeFinally}};
    // A set, because several words may lead to one statement. The 141 command rows give 132
    // different ids, so 9 rows repeat an id; the six handler words that share 106 account for 5 of
    // these.
    std::set<uint32_t> ids;
    int commands = 0;
    for (const XoKeywordRow& row : Rows(kXoKeywordTableCommand)) {
        SCOPED_TRACE(row.name);
        auto structure = structure_words.find(row.name);
        if (structure != structure_words.end()) {
            EXPECT_EQ(row.token_type, structure->second);
            EXPECT_EQ(row.code, 0u);
            continue;
        }
        ASSERT_EQ(row.token_type, kXoFactorTypeCommand);
        commands++;
        ids.insert(row.code);
    }
    // Counts rows where the set counts ids. Dropping a second word for a statement would leave the
    // set as it was, but would show here.
    EXPECT_EQ(commands, 141);
    // Builds the ids 1 to 136 without the four that no command word produces: 136 - 4 = 132.
    // Comparing whole sets catches a missing id as well as an unexpected one, so giving one of the
    // four a word means changing the exclusion below.
    std::set<uint32_t> expected;
    for (uint32_t id = kXoStatementIdFirst; id <= kXoStatementIdLast; id++)
        if (id != 35 && id != 91 && id != 103 && id != 123) expected.insert(id);
    EXPECT_EQ(ids, expected);
    // Pins the ends of the range. The expected set was built from these same constants, so a
    // shifted constant is reported here directly and not only as a difference between two long
    // sets.
    EXPECT_EQ(kXoStatementIdFirst, 1u);
    EXPECT_EQ(kXoStatementIdLast, 136u);
    for (const char* word : {"command", "function", "getprop", "on", "private", "setprop"})
        EXPECT_EQ(Find(kXoKeywordTableCommand, word)->code, 106u) << word; // the handler declaration
}

TEST(KeywordTables, FactorTableHoldsEachKindOfWord) {
    // A type gets an entry only when a row with it turns up. Comparing the finished map with the
    // expected one therefore also fails on a token type that should not occur in this table.
    std::map<uint32_t, int> rows_by_type;
    std::set<uint32_t> function_ids, property_ids, operator_ids, singular_codes, plural_codes;
    for (const XoKeywordRow& row : Rows(kXoKeywordTableFactor)) {
        SCOPED_TRACE(row.name);
        rows_by_type[row.token_type]++;
        // There is no default branch: types such as the prepositions are counted above but their
        // codes are not checked here.
        switch (row.token_type) {
        case kXoFactorTypeFunction:
            EXPECT_TRUE(row.code >= kXoFunctionIdFirst && row.code <= kXoFunctionIdLast);
            function_ids.insert(row.code);
            break;
        case kXoFactorTypeProperty:
            EXPECT_TRUE(row.code >= 1 && row.code <= kXoPropertyIdLast);
            property_ids.insert(row.code);
            break;
        // Signs and the left parenthesis draw their codes from the operator ids, such as 11 for
        // "-" and 1 for "(", so they share a range check and a set with the other operators.
        // Without them the set could not reach the 29 ids expected below.
        case kXoFactorTypeUnaryOperator:
        case kXoFactorTypeBinaryOperator:
        case kXoFactorTypeSign:
        case kXoFactorTypeLeftParen:
            EXPECT_TRUE(row.code >= kXoOperatorIdFirst && row.code <= kXoOperatorIdLast);
            operator_ids.insert(row.code);
            break;
        // The ranges leave gaps on purpose: 26 to 29, for instance, is refused, and so are 42 and
        // the code of "marked", which occurs only as a plural. Codes such as 10 for "this", 24 for
        // "middle" and 61 for "line" pass.
        case kXoFactorTypeChunk:
            // Ordinals, then url to document, then the object and text types.
            EXPECT_TRUE((row.code >= 9 && row.code <= 25) || (row.code >= 30 && row.code <= 33) ||
                        (row.code >= kXoChunkTypeStack && row.code <= kXoChunkTypeElement && row.code != 42 &&
                         row.code != kXoChunkTypeMarked));
            singular_codes.insert(row.code);
            break;
        // Plural codes are only collected here. Whether each has a singular can be judged once
        // every row has been read and the set of singulars is complete.
        case kXoFactorTypePlural:
            plural_codes.insert(row.code);
            break;
        }
    }
    // These counts add up to 1233, the size the directory test expects of this table. Adding a
    // word to the table means raising the count of its type here and the row count there.
    const std::map<uint32_t, int> expected = {{kXoFactorTypeThe, 1},
                                              {kXoFactorTypeChunk, 73},
                                              {kXoFactorTypePlural, 43},
                                              {kXoFactorTypeUnaryOperator, 4},
                                              {kXoFactorTypeBinaryOperator, 26},
                                              {kXoFactorTypeSign, 2},
                                              {kXoFactorTypeLeftParen, 1},
                                              {kXoFactorTypeRightParen, 1},
                                              {kXoFactorTypePreposition, 9},
                                              {kXoFactorTypeOf, 2},
                                              {kXoFactorTypeIn, 1},
                                              {kXoFactorTypeTo, 3},
                                              {kXoFactorTypeFrom, 1},
                                              {kXoFactorTypeFunction, 321},
                                              {kXoFactorTypeProperty, 745}};
    EXPECT_EQ(rows_by_type, expected);
    // 321 function rows give 276 ids, so 45 rows repeat an id that another row has. The same holds
    // for the properties below: 745 rows, 648 ids, 97 repeats.
    EXPECT_EQ(function_ids.size(), 276u);
    EXPECT_EQ(kXoFunctionIdLast, 280u);
    EXPECT_EQ(property_ids.size(), 648u);
    // A set is ordered, so its last element is the highest id. With 648 ids in use up to 748,
    // exactly 100 numbers in that range have no word in this table.
    EXPECT_EQ(*property_ids.rbegin(), 748u); // "systemappearance"
    // The lowest eight property ids belong to modifiers, "abbrev" with 2 among them. The size
    // check above would not say which id had gone missing.
    for (uint32_t modifier = 1; modifier <= 8; modifier++)
        EXPECT_TRUE(property_ids.count(modifier));
    // Every operator id has a word; "(" is the grouping operator.
    EXPECT_EQ(operator_ids.size(), 29u);
    // A plural has the code of its singular, except "marked"; stacks, menus, magnifiers and
    // colour palettes have no plural.
    for (uint32_t code : plural_codes)
        if (code != kXoChunkTypeMarked) {
            // For example, "lines" has code 61, so some chunk row must have 61 as well, which
            // "line" does.
            EXPECT_TRUE(singular_codes.count(code)) << code;
        }
    EXPECT_TRUE(plural_codes.count(kXoChunkTypeMarked));
    for (uint32_t code :
         {kXoChunkTypeStack, kXoChunkTypeMenu, kXoChunkTypeMagnifier, kXoChunkTypeColorPalette})
        EXPECT_FALSE(plural_codes.count(code)) << code;
}

TEST(KeywordTables, SmallTablesTagTheirWordsForTheReadingStatement) {
    // In these three tables the chunk type is just a tag and the code need not be a chunk type:
    // "english" has code 1000 in the date formats. The code has to be read against the table it
    // came from.
    for (uint32_t table : {kXoKeywordTableDateFormat, kXoKeywordTableFindMode, kXoKeywordTableGoDestination})
        for (const XoKeywordRow& row : Rows(table))
            EXPECT_EQ(row.token_type, kXoFactorTypeChunk) << row.name;
    for (const XoKeywordRow& row : Rows(kXoKeywordTableVisualEffect))
        EXPECT_EQ(row.token_type, kXoFactorTypeVisualEffect) << row.name;
    // "tool" is the one row here that does not name a tool. Its different token type lets a reader
    // tell it from the tool names without comparing text.
    for (const XoKeywordRow& row : Rows(kXoKeywordTableTool))
        EXPECT_EQ(row.token_type,
                  std::string_view(row.name) == "tool" ? kXoFactorTypeEnd : kXoFactorTypeTool);
    // The nouns a statement accepts where it expects a message or callback.
    std::set<std::string> nouns;
    // The filter matters because the option table mixes types: "urlresult" is plain and "without"
    // is a preposition. Since the whole set is compared, a further noun in the table fails just as
    // a missing one does.
    for (const XoKeywordRow& row : Rows(kXoKeywordTableOption))
        if (row.token_type == kXoFactorTypeChunk) nouns.insert(row.name);
    EXPECT_EQ(nouns, (std::set<std::string>{"callback", "empty", "keyword", "message", "new"}));
    // Declarations carry the statement id of the declaring command.
    std::map<std::string, uint32_t> declarations;
    int handler_kinds = 0;
    for (const XoKeywordRow& row : Rows(kXoKeywordTableHandler)) {
        // The two types number their codes differently. A declaration carries a statement id,
        // while a handler kind has a small number of its own: "on" is 1 here, but 106 in the
        // command table.
        if (row.token_type == kXoFactorTypeDeclaration) declarations[row.name] = row.code;
        if (row.token_type == kXoFactorTypeHandlerKind) handler_kinds++;
    }
    EXPECT_EQ(handler_kinds, 8);
    EXPECT_EQ(declarations,
              (std::map<std::string, uint32_t>{
                  {"constant", 17}, {"global", 46}, {"local", 61}, {"var", 61}, {"variable", 61}}));
    // Ties the two tables together. A declaring word must lead to the same statement whether it is
    // looked up as a command or in the handler table, so an id changed in one has to be changed in
    // the other.
    EXPECT_EQ(Find(kXoKeywordTableCommand, "constant")->code, 17u);
    EXPECT_EQ(Find(kXoKeywordTableCommand, "local")->code, 61u);
}

TEST(ScriptConstants, TableIsSortedAndEveryNameIsFound) {
    // The first row has nothing before it to compare with. Each later row must be strictly greater
    // than the one before, which rules out duplicates as in the keyword tables.
    for (uint32_t i = 0; i < kXoConstantCount; i++) {
        const XoConstantRow& row = XoConstantTable[i];
        SCOPED_TRACE(row.name);
        if (i > 0) {
            EXPECT_TRUE(CaselessLess(XoConstantTable[i - 1].name, row.name));
        }
        EXPECT_EQ(FindConstant(row.name), &row);
        EXPECT_EQ(FindConstant(Upper(row.name)), &row);
        // Infinity has the highest kind number, so a new kind numbered after it would fail here
        // until this bound is moved.
        EXPECT_LE(row.kind, kXoConstantKindInfinity);
        // Only these two kinds carry text. "empty" has a null text pointer although its value is
        // an empty string, so code that reads a constant must choose by kind and not by testing
        // the text alone.
        bool is_text = row.kind == kXoConstantKindName || row.kind == kXoConstantKindNul;
        EXPECT_EQ(row.text != nullptr, is_text);
        // The NUL constant is left out because strlen stops at its first byte and gives 0, while
        // its stored length is 1.
        if (row.kind == kXoConstantKindName) {
            EXPECT_EQ(row.text_length, std::strlen(row.text));
        }
        // Integers are stored as doubles. Equality with the truncated value shows there is no
        // fraction: 14 passes, 14.5 would not.
        if (row.kind == kXoConstantKindInteger) {
            EXPECT_EQ(row.number, std::trunc(row.number));
        }
    }
}

// The number is compared only for real and integer kinds, and the text only when the row has some.
// In other cases the 0 and the empty text merely fill the fields.
struct ConstantCase {
    std::string_view name;
    uint32_t kind;
    double number;
    std::string_view text;
};

TEST(ScriptConstants, LookupYieldsTheValueOfTheConstant) {
    using namespace std::string_view_literals;
    // The expected NUL needs the sv suffix: a view built from the plain literal would measure it
    // with strlen and be empty instead of one byte long. Both "cr" and "return" yield a line feed;
    // only "crlf" contains a carriage return.
    const ConstantCase cases[] = {
        {"cr", kXoConstantKindName, 0, "\n"},        {"RETURN", kXoConstantKindName, 0, "\n"},
        {"lf", kXoConstantKindName, 0, "\n"},        {"crlf", kXoConstantKindName, 0, "\r\n"},
        {"null", kXoConstantKindNul, 0, "\0"sv},     {"eof", kXoConstantKindName, 0, "\x04"},
        {"backslash", kXoConstantKindName, 0, "\\"}, {"quote", kXoConstantKindName, 0, "\""},
        {"space", kXoConstantKindName, 0, " "},      {"tab", kXoConstantKindName, 0, "\t"},
        {"formfeed", kXoConstantKindName, 0, "\f"},  {"right", kXoConstantKindName, 0, "right"},
        {"empty", kXoConstantKindEmpty, 0, ""},      {"true", kXoConstantKindTrue, 0, ""},
        {"False", kXoConstantKindFalse, 0, ""},      {"pi", kXoConstantKindReal, 3.141592653589793, ""},
        {"clock", kXoConstantKindInteger, 14, ""},   {"watch", kXoConstantKindInteger, 14, ""},
        {"none", kXoConstantKindInteger, 0, ""},     {"scrollbarfactor", kXoConstantKindInteger, 65535, ""},
        {"ten", kXoConstantKindInteger, 10, ""},
    };
    for (const ConstantCase& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const XoConstantRow* row = FindConstant(c.name);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->kind, c.kind);
        // Exact comparison is sound here. The literal for pi reads back as the very double that is
        // nearest to pi, and whole numbers up to 65535 have no rounding in a double.
        if (c.kind == kXoConstantKindReal || c.kind == kXoConstantKindInteger) {
            EXPECT_EQ(row->number, c.number);
        }
        // Builds the view from the stored length, so the zero byte of "null" takes part in the
        // comparison instead of ending it.
        if (row->text != nullptr) {
            EXPECT_EQ(std::string_view(row->text, row->text_length), c.text);
        }
    }
    const XoConstantRow* infinity = FindConstant("infinity");
    ASSERT_NE(infinity, nullptr);
    EXPECT_EQ(infinity->kind, kXoConstantKindInfinity);
    // Checked on its own because the loop above does not compare numbers of this kind. Only
    // positive infinity exceeds the largest finite double; a NaN would fail the comparison.
    EXPECT_GT(infinity->number, std::numeric_limits<double>::max());
    // Near misses on both sides: "c" is a prefix of "cr" and "crlf", while "crlfx" and "pie"
    // extend existing names.
    for (std::string_view missing : {"nothing", "c", "crlfx", "", "pie"})
        EXPECT_EQ(FindConstant(missing), nullptr);
}
