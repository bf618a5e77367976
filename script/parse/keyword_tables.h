// The vocabulary of the script language: 34 sorted keyword tables and the named constants.
//
// The reading parser chooses the table: the command table where a statement starts, the factor
// table inside expressions, a small table where a statement expects one of a few words. A row
// gives the word's token type (what kind of word it is) and a code (the statement, function,
// operator, property, chunk or option number the parser hands on). All of it is constant data.
//
// Every table is sorted ascending by name under a caseless byte order: ASCII upper-case letters
// fold to lower case, other bytes compare as unsigned values, and a name sorts before every
// longer name it is a prefix of. No name occurs twice in one table. Names are lower case except
// "cursorMovement", which sorts where its lower-case form would.
#pragma once

#include <cstddef>
#include <cstdint>

// The token types that rows carry. In the small tables a type is only a tag the reading statement
// tests; the values 1, 2 and 11 occur in no row.
enum XoFactorType : uint32_t {
    kXoFactorTypePlain = 0,           // word of a small table: only the code matters
    kXoFactorTypeHandlerKind = 3,     // "on", "function", "getprop" ... (handler kind table)
    kXoFactorTypeCommand = 4,         // command word: the code is the statement id
    kXoFactorTypeCase = 5,            // "case"
    kXoFactorTypeCatch = 6,           // "catch"
    kXoFactorTypeDefault = 7,         // "default"
    kXoFactorTypeThen = 8,            // "then"
    kXoFactorTypeElse = 9,            // "else"
    kXoFactorTypeEnd = 10,            // "end"; also "tool" in the tool table, skipped after a tool name
    kXoFactorTypeThe = 12,            // "the"
    kXoFactorTypeChunk = 13,          // chunk type, ordinal or object type; tagged words of small tables
    kXoFactorTypeFinally = 14,        // "finally"
    kXoFactorTypeFunction = 15,       // built-in function: the code is the function id
    kXoFactorTypeTool = 16,           // tool name
    kXoFactorTypeUnaryOperator = 17,  // the code is the operator id
    kXoFactorTypeBinaryOperator = 18, // the code is the operator id
    kXoFactorTypeSign = 19,           // "+" or "-": unary or binary by position
    kXoFactorTypeLeftParen = 20,      // "("
    kXoFactorTypeRightParen = 21,     // ")"
    kXoFactorTypeProperty = 22,       // the code is the property id
    kXoFactorTypePreposition = 23,    // also the noun words of the server output table, "without"
    kXoFactorTypeOf = 24,             // "of", "on"
    kXoFactorTypeIn = 25,             // "in"
    kXoFactorTypeTo = 26,             // "to", "rel", "relative"
    kXoFactorTypeFrom = 27,           // "from"
    kXoFactorTypePlural = 28,         // plural chunk or object type, and "marked"
    kXoFactorTypeDeclaration = 29,    // "constant", "global", "local" ...: the code is the statement id
    kXoFactorTypeVisualEffect = 30,   // visual effect word
    kXoFactorTypeCookieAttribute = 31 // cookie attribute of the server output table
};

struct XoKeywordRow {
    const char* name;    // NUL-terminated 8-bit text; the three byte-sign operators are one byte long
    uint32_t token_type; // an XoFactorType
    uint32_t code;       // read as 16 bits
};

// The tables by id, named after what they hold, with the statements that read them.
enum XoKeywordTableId : uint32_t {
    kXoKeywordTableSocket = 0,         // accept, open
    kXoKeywordTableAppleEvent = 1,     // request
    kXoKeywordTableDialog = 2,         // answer, ask, request, open, call, send
    kXoKeywordTableCommand = 3,        // statement starts, control structures, do
    kXoKeywordTableDateFormat = 4,     // convert
    kXoKeywordTableCipher = 5,         // encrypt, decrypt
    kXoKeywordTableExit = 6,           // exit, next, rename
    kXoKeywordTableExportFormat = 7,   // export, import
    kXoKeywordTableFactor = 8,         // expressions and nearly every statement
    kXoKeywordTableFindMode = 9,       // find, mark, unmark
    kXoKeywordTableFlip = 10,          // flip
    kXoKeywordTableGoDestination = 11, // go
    kXoKeywordTableHandler = 12,       // handler lists, delete and clear, dispatch
    kXoKeywordTableLayer = 13,         // insert, remove, relayer
    kXoKeywordTableLock = 14,          // lock, unlock, go, open, reply
    kXoKeywordTableFilterMark = 15,    // filter, mark, unmark, remove
    kXoKeywordTableOpenMode = 16,      // open
    kXoKeywordTableWait = 17,          // wait, move, call, send
    kXoKeywordTableInputOutput = 18,   // open, close, read, write, seek, kill, import, export, secure
    kXoKeywordTablePlayer = 19,        // play, prepare
    kXoKeywordTableRecord = 20,        // record
    kXoKeywordTableLoop = 21,          // repeat and the "with", "for", "until", "while" clauses
    kXoKeywordTableReset = 22,         // reset, cancel
    kXoKeywordTableWindowPart = 23,    // show, hide, print, close, read, write, put, play, prepare
    kXoKeywordTableSort = 24,          // sort, select, is
    kXoKeywordTableVerification = 25,  // accept, open, secure
    kXoKeywordTableStartStop = 26,     // start, stop, release, library, delete, split, combine
    kXoKeywordTableOption = 27,        // option words of many statements
    kXoKeywordTableFileSystem = 28,    // create, delete, rename, record, play, prepare, there
    kXoKeywordTableTool = 29,          // choose
    kXoKeywordTableReadUnit = 30,      // read, write, repeat
    kXoKeywordTableTypeWord = 31,      // is, there, export, import, go
    kXoKeywordTableVisualEffect = 32,  // visual effect, lock, close
    kXoKeywordTableServerOutput = 33,  // put
    kXoKeywordTableCount = 34
};

// The directory: each table's first row and row count, indexed by table id.
struct XoKeywordTable {
    const XoKeywordRow* rows;
    uint16_t count;
};
extern const XoKeywordTable kXoKeywordTables[kXoKeywordTableCount];

// The row of the table whose name equals the word caselessly, or null when none does, when the
// word is empty or when the table id is out of range. The word is 8-bit text of the given length
// and need not be NUL-terminated; a word that is only a prefix of a name does not match it.
const XoKeywordRow* XoKeywordTableLookup(uint32_t table_id, const char* word, size_t length);
// The same with the word's hash (XoKeywordHash, script/parse/keyword_search.h), for a caller that
// looks one word up in several tables.
const XoKeywordRow* XoKeywordTableLookupWithHash(uint32_t table_id, const char* word, size_t length,
                                                 uint32_t hash);

// The named constants ("empty", "quote", "pi" ...), sorted by name in the keyword order.
enum XoConstantKind : uint32_t {
    kXoConstantKindReal = 0,    // a number: `number`
    kXoConstantKindInteger = 1, // a number: `number` holds a 32-bit integer exactly
    kXoConstantKindName = 2,    // a name made of `text` (`text_length` bytes)
    kXoConstantKindNul = 3,     // a name of one character of code 0 (`text` holds it, length 1)
    kXoConstantKindEmpty = 4,   // the empty string
    kXoConstantKindTrue = 5,    // true
    kXoConstantKindFalse = 6,   // false
    kXoConstantKindInfinity = 7 // a number holding positive infinity (also in `number`)
};

struct XoConstantRow {
    const char* name;
    uint32_t kind; // an XoConstantKind
    double number;
    const char* text; // null unless the constant is text
    uint32_t text_length;
};

inline constexpr uint32_t kXoConstantCount = 49;
extern const XoConstantRow XoConstantTable[kXoConstantCount];

// The constant whose name equals the word caselessly, or null.
const XoConstantRow* XoConstantTableLookup(const char* word, size_t length);
