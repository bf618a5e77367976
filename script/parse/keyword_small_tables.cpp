// The small keyword tables, each read by the few statements that expect one of its words.
#include "script/parse/keyword_table_rows.h"
#include "script/parse/statement_ids.h"

#include <iterator>

// Socket words (accept, open).
constexpr XoKeywordRow kXoKeywordRowsSocket[] = {
    {"connections", kXoFactorTypePlain, 0}, {"datagram", kXoFactorTypePlain, 3},
    {"datagrams", kXoFactorTypePlain, 3},   {"on", kXoFactorTypePlain, 1},
    {"port", kXoFactorTypePlain, 2},        {"secure", kXoFactorTypePlain, 4},
};
// Evaluated at compile time, so a misplaced word stops the build. "datagram" and "datagrams" agree
// for eight bytes, then the terminating 0 meets 's', so the shorter name must come first.
// std::size yields the bound of 6 that the header declares for this array, not the number of rows
// typed here; with one row removed, the last element has a null name and the check fails. Adding
// or removing a word therefore means changing the bound in the header too.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsSocket, std::size(kXoKeywordRowsSocket)));

// Apple event parts (request).
constexpr XoKeywordRow kXoKeywordRowsAppleEvent[] = {
    {"ae", kXoFactorTypePlain, 1},     {"appleevent", kXoFactorTypePlain, 1},
    {"class", kXoFactorTypePlain, 2},  {"data", kXoFactorTypePlain, 3},
    {"id", kXoFactorTypePlain, 4},     {"returnid", kXoFactorTypePlain, 6},
    {"sender", kXoFactorTypePlain, 7},
};
// The header must stay included ahead of this definition: constexpr implies const, which alone
// would give the array internal linkage, and the earlier extern declaration is what lets other
// files link to it. "ae" and "appleevent" are two spellings of code 1, and no row uses 5.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsAppleEvent, std::size(kXoKeywordRowsAppleEvent)));

// Dialog and document kinds (answer, ask, request, open, call, send).
constexpr XoKeywordRow kXoKeywordRowsDialog[] = {
    {"application", kXoFactorTypePlain, 10}, {"clear", kXoFactorTypePlain, 1},
    {"color", kXoFactorTypePlain, 2},        {"directory", kXoFactorTypePlain, 6},
    {"effect", kXoFactorTypePlain, 3},       {"error", kXoFactorTypePlain, 4},
    {"file", kXoFactorTypePlain, 5},         {"files", kXoFactorTypePlain, 16},
    {"folder", kXoFactorTypePlain, 6},       {"hint", kXoFactorTypePlain, 22},
    {"info", kXoFactorTypePlain, 7},         {"information", kXoFactorTypePlain, 7},
    {"page", kXoFactorTypePlain, 19},        {"password", kXoFactorTypePlain, 8},
    {"plain", kXoFactorTypePlain, 0},        {"printer", kXoFactorTypePlain, 9},
    {"process", kXoFactorTypePlain, 10},     {"program", kXoFactorTypePlain, 10},
    {"question", kXoFactorTypePlain, 11},    {"record", kXoFactorTypePlain, 12},
    {"setup", kXoFactorTypePlain, 20},       {"sheet", kXoFactorTypePlain, 15},
    {"titled", kXoFactorTypePlain, 13},      {"types", kXoFactorTypePlain, 17},
    {"warning", kXoFactorTypePlain, 14},
};
// Codes are independent of row order, so a new word goes in its alphabetical place with whatever
// code its statement expects. Synonyms share a code: "application", "process" and "program" are
// all 10, "directory" and "folder" both 6. A plural is not always a synonym, since "file" is 5 but
// "files" is 16. "plain" is 0, so a zero code is a real match here and cannot stand for a missing
// word.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsDialog, std::size(kXoKeywordRowsDialog)));

// Date and time formats (convert). "english" and "system" are added to the code of the "date" or
// "time" that follows them.
constexpr XoKeywordRow kXoKeywordRowsDateFormat[] = {
    {"abbr", kXoFactorTypeChunk, 2},        {"abbrev", kXoFactorTypeChunk, 2},
    {"abbreviated", kXoFactorTypeChunk, 2}, {"date", kXoFactorTypeChunk, 11},
    {"dateitems", kXoFactorTypeChunk, 6},   {"detailed", kXoFactorTypeChunk, 3},
    {"english", kXoFactorTypeChunk, 1000},  {"internet", kXoFactorTypeChunk, 4},
    {"long", kXoFactorTypeChunk, 3},        {"seconds", kXoFactorTypeChunk, 5},
    {"secs", kXoFactorTypeChunk, 5},        {"short", kXoFactorTypeChunk, 1},
    {"system", kXoFactorTypeChunk, 2000},   {"time", kXoFactorTypeChunk, 7},
};
// "english" then "date" gives 1000 + 11 = 1011, and "system" then "time" gives 2000 + 7 = 2007.
// The sums stay distinct because every other code here is at most 11, far below the 1000 step; a
// format code of 1000 or more could collide with a prefixed one.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsDateFormat, std::size(kXoKeywordRowsDateFormat)));

// Cipher words (encrypt, decrypt).
constexpr XoKeywordRow kXoKeywordRowsCipher[] = {
    {"bit", kXoFactorTypePlain, 0},         {"cert", kXoFactorTypePlain, 6},
    {"iv", kXoFactorTypePlain, 1},          {"key", kXoFactorTypePlain, 2},
    {"passphrase", kXoFactorTypePlain, 12}, {"password", kXoFactorTypePlain, 3},
    {"private", kXoFactorTypePlain, 11},    {"privatekey", kXoFactorTypePlain, 7},
    {"public", kXoFactorTypePlain, 10},     {"publickey", kXoFactorTypePlain, 8},
    {"rsa", kXoFactorTypePlain, 9},         {"salt", kXoFactorTypePlain, 4},
    {"using", kXoFactorTypePlain, 5},
};
// Thirteen words use the codes 0 to 12 once each, so there are no synonyms. In particular
// "private" (11) and "privatekey" (7) differ, as do "public" (10) and "publickey" (8), which keeps
// the one-word form apart from the word that may be followed by a separate "key" (2).
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsCipher, std::size(kXoKeywordRowsCipher)));

// Exit targets and "to" (exit, next, rename).
constexpr XoKeywordRow kXoKeywordRowsExit[] = {
    {"hypercard", kXoFactorTypePlain, 1}, {"quentrix", kXoFactorTypePlain, 1},
    {"repeat", kXoFactorTypePlain, 2},    {"supercard", kXoFactorTypePlain, 1},
    {"switch", kXoFactorTypePlain, 3},    {"to", kXoFactorTypePlain, 4},
    {"top", kXoFactorTypePlain, 1},
};
// "to" (4) is a prefix of "top" (1) and the two mean different things, so a lookup has to compare
// whole names rather than stop at the end of the shorter one. "hypercard", "quentrix", "supercard"
// and "top" all yield 1 and cannot be told apart by code.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsExit, std::size(kXoKeywordRowsExit)));

// Export and import formats.
constexpr XoKeywordRow kXoKeywordRowsExportFormat[] = {
    {"abgr", kXoFactorTypePlain, 19},      {"ac", kXoFactorTypePlain, 1},
    {"aiff", kXoFactorTypePlain, 13},      {"argb", kXoFactorTypePlain, 18},
    {"audioclip", kXoFactorTypePlain, 1},  {"bgra", kXoFactorTypePlain, 21},
    {"bmp", kXoFactorTypePlain, 27},       {"display", kXoFactorTypePlain, 2},
    {"eps", kXoFactorTypePlain, 3},        {"flc", kXoFactorTypePlain, 10},
    {"fli", kXoFactorTypePlain, 10},       {"gif", kXoFactorTypePlain, 4},
    {"jpeg", kXoFactorTypePlain, 5},       {"mask", kXoFactorTypePlain, 6},
    {"paint", kXoFactorTypePlain, 6},      {"pbm", kXoFactorTypePlain, 6},
    {"pgm", kXoFactorTypePlain, 6},        {"png", kXoFactorTypePlain, 7},
    {"pnm", kXoFactorTypePlain, 6},        {"ppm", kXoFactorTypePlain, 6},
    {"raw", kXoFactorTypePlain, 17},       {"rgba", kXoFactorTypePlain, 20},
    {"snapshot", kXoFactorTypePlain, 8},   {"stack", kXoFactorTypePlain, 9},
    {"ulaw", kXoFactorTypePlain, 15},      {"vc", kXoFactorTypePlain, 10},
    {"videoclip", kXoFactorTypePlain, 10}, {"wave", kXoFactorTypePlain, 14},
    {"xbm", kXoFactorTypePlain, 11},       {"xwd", kXoFactorTypePlain, 12},
};
// Several formats collapse into one code: "mask", "paint", "pbm", "pgm", "pnm" and "ppm" are all
// 6, while "flc", "fli", "vc" and "videoclip" are all 10. A statement that must distinguish them
// needs the word itself, not the row's code. The numbers 16 and 22 to 26 have no row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsExportFormat, std::size(kXoKeywordRowsExportFormat)));

// Find modes (find, mark, unmark).
constexpr XoKeywordRow kXoKeywordRowsFindMode[] = {
    {"characters", kXoFactorTypeChunk, 4}, {"chars", kXoFactorTypeChunk, 4},
    {"normal", kXoFactorTypeChunk, 1},     {"string", kXoFactorTypeChunk, 5},
    {"whole", kXoFactorTypeChunk, 2},      {"word", kXoFactorTypeChunk, 3},
    {"words", kXoFactorTypeChunk, 3},
};
// "characters" precedes "chars" because they first differ at the fifth letter, 'a' against 's'. A
// code has meaning only together with its table: "characters" is type chunk with code 4 here, but
// type plain with code 2 among the read units.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsFindMode, std::size(kXoKeywordRowsFindMode)));

// Flip directions.
constexpr XoKeywordRow kXoKeywordRowsFlip[] = {
    {"down", kXoFactorTypePlain, 2}, {"horizontal", kXoFactorTypePlain, 1},
    {"left", kXoFactorTypePlain, 1}, {"right", kXoFactorTypePlain, 1},
    {"up", kXoFactorTypePlain, 2},   {"vertical", kXoFactorTypePlain, 2},
};
// The code keeps only the axis: "left", "right" and "horizontal" give 1, "up", "down" and
// "vertical" give 2. Which of the two opposite directions was written is lost once the word has
// been turned into its code.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsFlip, std::size(kXoKeywordRowsFlip)));

// Go destinations.
constexpr XoKeywordRow kXoKeywordRowsGoDestination[] = {
    {"back", kXoFactorTypeChunk, 2},  {"backward", kXoFactorTypeChunk, 2}, {"finish", kXoFactorTypeChunk, 4},
    {"forth", kXoFactorTypeChunk, 3}, {"forward", kXoFactorTypeChunk, 3},  {"help", kXoFactorTypeChunk, 7},
    {"home", kXoFactorTypeChunk, 5},  {"recent", kXoFactorTypeChunk, 9},   {"start", kXoFactorTypeChunk, 1},
};
// "back" and "backward" are both 2, "forth" and "forward" both 3. "recent" is 9 here but 7 among
// the lock words, so the result has to be interpreted by the table it came from. The numbers 6 and
// 8 have no row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsGoDestination,
                                         std::size(kXoKeywordRowsGoDestination)));

// Handler kinds, and the declaration words whose code is the statement id of the declaring command.
constexpr XoKeywordRow kXoKeywordRowsHandler[] = {
    {"after", kXoFactorTypeHandlerKind, 6},
    {"before", kXoFactorTypeHandlerKind, 5},
    {"command", kXoFactorTypeHandlerKind, 1},
    {"constant", kXoFactorTypeDeclaration, kXoStatementIdConstant},
    {"function", kXoFactorTypeHandlerKind, 2},
    {"getprop", kXoFactorTypeHandlerKind, 3},
    {"global", kXoFactorTypeDeclaration, kXoStatementIdGlobal},
    {"local", kXoFactorTypeDeclaration, kXoStatementIdLocal},
    {"on", kXoFactorTypeHandlerKind, 1},
    {"private", kXoFactorTypeHandlerKind, 7},
    {"setprop", kXoFactorTypeHandlerKind, 4},
    {"var", kXoFactorTypeDeclaration, kXoStatementIdLocal},
    {"variable", kXoFactorTypeDeclaration, kXoStatementIdLocal},
};
// The type has to be examined before the code, because the two kinds of row number different
// things: handler kinds run from 1 to 7, while declaration rows hold statement ids that may fall
// in the same range. "on" and "command" are the same kind, 1. "local", "var" and "variable" all
// lead to kXoStatementIdLocal. The ids are written by name, so renumbering them carries through to
// this table without an edit.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsHandler, std::size(kXoKeywordRowsHandler)));

// Layer positions (insert, remove, relayer).
constexpr XoKeywordRow kXoKeywordRowsLayer[] = {
    {"back", kXoFactorTypePlain, 0},
    {"front", kXoFactorTypePlain, 1},
};
// "back" is 0, so code 0 means a position was found, not that none was given. The same word is 2
// among the go destinations and the player actions.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsLayer, std::size(kXoKeywordRowsLayer)));

// Things that can be locked (lock, unlock, go, open, reply).
constexpr XoKeywordRow kXoKeywordRowsLock[] = {
    {"clipboard", kXoFactorTypePlain, 10}, {"colormap", kXoFactorTypePlain, 1},
    {"cursor", kXoFactorTypePlain, 2},     {"dialog", kXoFactorTypePlain, 3},
    {"dialogs", kXoFactorTypePlain, 3},    {"error", kXoFactorTypePlain, 3},
    {"menus", kXoFactorTypePlain, 4},      {"messages", kXoFactorTypePlain, 5},
    {"moves", kXoFactorTypePlain, 6},      {"recent", kXoFactorTypePlain, 7},
    {"screen", kXoFactorTypePlain, 8},
};
// "dialog", "dialogs" and "error" share code 3, so the three are interchangeable to whoever reads
// the code. "messages" exists only in the plural here, and the number 9 has no row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsLock, std::size(kXoKeywordRowsLock)));

// Filter and mark words (filter, mark, unmark, remove).
constexpr XoKeywordRow kXoKeywordRowsFilterMark[] = {
    {"all", kXoFactorTypePlain, 1}, {"by", kXoFactorTypePlain, 2},      {"cards", kXoFactorTypePlain, 3},
    {"cds", kXoFactorTypePlain, 3}, {"finding", kXoFactorTypePlain, 4}, {"where", kXoFactorTypePlain, 5},
};
// Rows ascend from left to right along each line and then on to the next, so a word inserted in
// the middle shifts the ones after it. "cards" and "cds" are both 3 here, though they are 5 among
// the window parts and 6 among the sort words.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsFilterMark, std::size(kXoKeywordRowsFilterMark)));

// Open modes.
constexpr XoKeywordRow kXoKeywordRowsOpenMode[] = {
    {"append", kXoFactorTypePlain, 0},   {"appending", kXoFactorTypePlain, 0},
    {"binary", kXoFactorTypePlain, 7},   {"neither", kXoFactorTypePlain, 1},
    {"read", kXoFactorTypePlain, 3},     {"reading", kXoFactorTypePlain, 3},
    {"text", kXoFactorTypePlain, 6},     {"update", kXoFactorTypePlain, 5},
    {"updating", kXoFactorTypePlain, 5}, {"write", kXoFactorTypePlain, 4},
    {"writing", kXoFactorTypePlain, 4},
};
// Each access verb and its "-ing" form share a code, such as "read" and "reading" at 3. "append"
// is 0, so a mode variable left at zero reads as append rather than as unset; "neither" has its
// own code, 1. "update" sorts before "updating" because 'e' comes before 'i'. The number 2 has no
// row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsOpenMode, std::size(kXoKeywordRowsOpenMode)));

// Wait words (wait, move, call, send).
constexpr XoKeywordRow kXoKeywordRowsWait[] = {
    {"messages", kXoFactorTypePlain, 1},
    {"waiting", kXoFactorTypePlain, 2},
};
// Even two rows need the right order. Row 0 is tested only for a non-empty name, since it has no
// predecessor; row 1 is then compared with row 0. "messages" is 1 here and 5 among the lock words.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsWait, std::size(kXoKeywordRowsWait)));

// Input and output objects (open, close, read, write, seek, kill, import, export, secure).
constexpr XoKeywordRow kXoKeywordRowsInputOutput[] = {
    {"directory", kXoFactorTypePlain, 1},     {"driver", kXoFactorTypePlain, 2},
    {"file", kXoFactorTypePlain, 3},          {"folder", kXoFactorTypePlain, 1},
    {"printing", kXoFactorTypePlain, 5},      {"process", kXoFactorTypePlain, 6},
    {"socket", kXoFactorTypePlain, 7},        {"standarderror", kXoFactorTypePlain, 8},
    {"standardinput", kXoFactorTypePlain, 9}, {"standardoutput", kXoFactorTypePlain, 10},
    {"stderr", kXoFactorTypePlain, 8},        {"stdin", kXoFactorTypePlain, 9},
    {"stdout", kXoFactorTypePlain, 10},
};
// The short and long stream names are pairs: "stderr" and "standarderror" are 8, "stdin" and
// "standardinput" 9, "stdout" and "standardoutput" 10. The long forms come first because 'a' sorts
// before 'd' at the third letter. "file" is 3 here, 5 in the dialog table and 2 in the file system
// table, so a statement that consults more than one of them must not mix their codes.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsInputOutput, std::size(kXoKeywordRowsInputOutput)));

// Player actions (play, prepare).
constexpr XoKeywordRow kXoKeywordRowsPlayer[] = {
    {"ac", kXoFactorTypePlain, 1},         {"audioclip", kXoFactorTypePlain, 1},
    {"back", kXoFactorTypePlain, 2},       {"forward", kXoFactorTypePlain, 3},
    {"looping", kXoFactorTypePlain, 4},    {"options", kXoFactorTypePlain, 5},
    {"pause", kXoFactorTypePlain, 6},      {"player", kXoFactorTypePlain, 7},
    {"resume", kXoFactorTypePlain, 8},     {"step", kXoFactorTypePlain, 9},
    {"stop", kXoFactorTypePlain, 10},      {"tempo", kXoFactorTypePlain, 11},
    {"vc", kXoFactorTypePlain, 12},        {"video", kXoFactorTypePlain, 13},
    {"videoclip", kXoFactorTypePlain, 12},
};
// "video" (13) and "videoclip" (12) are separate words, and the shorter comes first as a prefix of
// the longer. "vc" is the short form of code 12 here, whereas the export formats give both "vc"
// and "videoclip" 10. "ac" and "audioclip" happen to be 1 in both tables.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsPlayer, std::size(kXoKeywordRowsPlayer)));

// Record words.
constexpr XoKeywordRow kXoKeywordRowsRecord[] = {
    {"best", kXoFactorTypePlain, 0},  {"better", kXoFactorTypePlain, 1},  {"good", kXoFactorTypePlain, 2},
    {"pause", kXoFactorTypePlain, 3}, {"quality", kXoFactorTypePlain, 4}, {"resume", kXoFactorTypePlain, 5},
    {"sound", kXoFactorTypePlain, 6},
};
// Each code here equals the row's index, from "best" at 0 to "sound" at 6, but that is no rule of
// the tables: the loop words hold "times" in row 4 with code 8. Results must be taken from the
// stored code. "pause" is 3 here and 6 among the player actions.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsRecord, std::size(kXoKeywordRowsRecord)));

// Loop and clause words (repeat; "with", "for", "until", "while" of many statements).
constexpr XoKeywordRow kXoKeywordRowsLoop[] = {
    {"each", kXoFactorTypePlain, 1},  {"for", kXoFactorTypePlain, 2},   {"forever", kXoFactorTypePlain, 3},
    {"step", kXoFactorTypePlain, 4},  {"times", kXoFactorTypePlain, 8}, {"until", kXoFactorTypePlain, 5},
    {"while", kXoFactorTypePlain, 6}, {"with", kXoFactorTypePlain, 7},
};
// "times" carries 8, out of step with its neighbours, because alphabetical place and code are
// independent; the words after it keep 5, 6 and 7. "for" precedes "forever" as its prefix, and
// "while" precedes "with" because 'h' comes before 'i'.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsLoop, std::size(kXoKeywordRowsLoop)));

// Reset targets (reset, cancel).
constexpr XoKeywordRow kXoKeywordRowsReset[] = {
    {"cursors", kXoFactorTypePlain, 1},
    {"paint", kXoFactorTypePlain, 2},
    {"printing", kXoFactorTypePlain, 3},
    {"templateaudioclip", kXoFactorTypePlain, 4},
    {"templatebutton", kXoFactorTypePlain, 5},
    {"templatecard", kXoFactorTypePlain, 6},
    {"templateeps", kXoFactorTypePlain, 7},
    {"templatefield", kXoFactorTypePlain, 8},
    {"templategraphic", kXoFactorTypePlain, 9},
    {"templategroup", kXoFactorTypePlain, 10},
    {"templateimage", kXoFactorTypePlain, 11},
    {"templateplayer", kXoFactorTypePlain, 12},
    {"templatescrollbar", kXoFactorTypePlain, 13},
    {"templatestack", kXoFactorTypePlain, 14},
    {"templatevideoclip", kXoFactorTypePlain, 15},
};
// The twelve template words occupy the unbroken range 4 to 15. They agree in their first eight
// letters, so their order is settled later in the name: "templategraphic" precedes "templategroup"
// because 'a' comes before 'o' after the common "templategr". "paint" and "printing" have
// different codes in the export and input/output tables.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsReset, std::size(kXoKeywordRowsReset)));

// Window and screen parts (show, hide, print, close, read, write, put, play, prepare).
constexpr XoKeywordRow kXoKeywordRowsWindowPart[] = {
    {"all", kXoFactorTypePlain, 1},      {"background", kXoFactorTypePlain, 3},
    {"bg", kXoFactorTypePlain, 3},       {"bkgnd", kXoFactorTypePlain, 3},
    {"box", kXoFactorTypePlain, 9},      {"break", kXoFactorTypePlain, 4},
    {"card", kXoFactorTypePlain, 5},     {"cards", kXoFactorTypePlain, 5},
    {"cd", kXoFactorTypePlain, 5},       {"cds", kXoFactorTypePlain, 5},
    {"groups", kXoFactorTypePlain, 6},   {"marked", kXoFactorTypePlain, 7},
    {"menubar", kXoFactorTypePlain, 8},  {"message", kXoFactorTypePlain, 9},
    {"msg", kXoFactorTypePlain, 9},      {"page", kXoFactorTypePlain, 4},
    {"pattern", kXoFactorTypePlain, 10}, {"picture", kXoFactorTypePlain, 11},
    {"taskbar", kXoFactorTypePlain, 12}, {"titlebar", kXoFactorTypePlain, 13},
    {"tool", kXoFactorTypePlain, 10},    {"window", kXoFactorTypePlain, 14},
};
// Twenty-two words reduce to thirteen codes. "card", "cards", "cd" and "cds" are all 5, so number
// is not kept; "background", "bg" and "bkgnd" are 3; "box", "message" and "msg" are 9. Less
// obvious pairs are "break" with "page" at 4 and "pattern" with "tool" at 10. The number 2 has no
// row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsWindowPart, std::size(kXoKeywordRowsWindowPart)));

// Sort words (sort, select, is).
constexpr XoKeywordRow kXoKeywordRowsSort[] = {
    {"ascending", kXoFactorTypePlain, 12},
    {"binary", kXoFactorTypePlain, 8},
    {"by", kXoFactorTypePlain, 2},
    {"cards", kXoFactorTypePlain, 6},
    {"cds", kXoFactorTypePlain, 6},
    {"datetime", kXoFactorTypePlain, 11},
    {"descending", kXoFactorTypePlain, 13},
    {"in", kXoFactorTypePlain, 1},
    {"international", kXoFactorTypePlain, 10},
    {"items", kXoFactorTypePlain, 4},
    {"lines", kXoFactorTypePlain, 3},
    {"marked", kXoFactorTypePlain, 5},
    {"numeric", kXoFactorTypePlain, 9},
    {"of", kXoFactorTypePlain, 1},
    {"text", kXoFactorTypePlain, 7},
};
// "in" and "of" are both 1, so either connecting word reads the same, and "cards" and "cds" are
// both 6. "text" is 7 and "binary" 8 here, one higher than in the open modes, where 7 means
// "binary": using a code with the wrong table gives a valid-looking but different word.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsSort, std::size(kXoKeywordRowsSort)));

// Verification words (accept, open, secure).
constexpr XoKeywordRow kXoKeywordRowsVerification[] = {
    {"certificate", kXoFactorTypePlain, 1},
    {"verification", kXoFactorTypePlain, 2},
};
// If these two rows were swapped, the comparison would return 1 and the check would fail. A
// repeated name fails as well, because it compares as 0 and only a negative result is accepted.
// Letter case does not make names distinct, so "Certificate" beside "certificate" would count as a
// repeat.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsVerification, std::size(kXoKeywordRowsVerification)));

// Start and stop words (start, stop, release, library, delete, split, combine).
constexpr XoKeywordRow kXoKeywordRowsStartStop[] = {
    {"drag", kXoFactorTypePlain, 1},    {"editing", kXoFactorTypePlain, 2},
    {"library", kXoFactorTypePlain, 8}, {"me", kXoFactorTypePlain, 4},
    {"moving", kXoFactorTypePlain, 3},  {"player", kXoFactorTypePlain, 4},
    {"playing", kXoFactorTypePlain, 5}, {"recording", kXoFactorTypePlain, 6},
    {"session", kXoFactorTypePlain, 7}, {"using", kXoFactorTypePlain, 8},
};
// "me" and "player" share 4, and "library" and "using" share 8, so the reader of the code treats
// each pair alike. "player" comes before "playing" because they first differ at 'e' against 'i'.
// In the player action table "player" is 7 instead.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsStartStop, std::size(kXoKeywordRowsStartStop)));

// Option words of many statements. The five words of type chunk are the nouns accepted where a
// statement expects a message or callback.
constexpr XoKeywordRow kXoKeywordRowsOption[] = {
    {"anchor", kXoFactorTypePlain, 6},       {"bookmark", kXoFactorTypePlain, 10},
    {"browser", kXoFactorTypePlain, 2},      {"callback", kXoFactorTypeChunk, 0},
    {"caller", kXoFactorTypePlain, 18},      {"closed", kXoFactorTypePlain, 17},
    {"data", kXoFactorTypePlain, 37},        {"effects", kXoFactorTypePlain, 12},
    {"elevated", kXoFactorTypePlain, 9},     {"empty", kXoFactorTypeChunk, 0},
    {"error", kXoFactorTypePlain, 44},       {"extension", kXoFactorTypePlain, 34},
    {"failure", kXoFactorTypePlain, 31},     {"false", kXoFactorTypePlain, 29},
    {"file", kXoFactorTypePlain, 27},        {"font", kXoFactorTypePlain, 25},
    {"globally", kXoFactorTypePlain, 26},    {"host", kXoFactorTypePlain, 33},
    {"initially", kXoFactorTypePlain, 15},   {"keyword", kXoFactorTypeChunk, 0},
    {"level", kXoFactorTypePlain, 11},       {"link", kXoFactorTypePlain, 7},
    {"matching", kXoFactorTypePlain, 23},    {"message", kXoFactorTypeChunk, 0},
    {"new", kXoFactorTypeChunk, 0},          {"nothing", kXoFactorTypePlain, 1},
    {"only", kXoFactorTypePlain, 32},        {"open", kXoFactorTypePlain, 16},
    {"optimized", kXoFactorTypePlain, 4},    {"options", kXoFactorTypePlain, 5},
    {"path", kXoFactorTypePlain, 36},        {"pattern", kXoFactorTypePlain, 20},
    {"preserving", kXoFactorTypePlain, 41},  {"real", kXoFactorTypePlain, 39},
    {"recursively", kXoFactorTypePlain, 24}, {"regex", kXoFactorTypePlain, 21},
    {"replacing", kXoFactorTypePlain, 40},   {"resource", kXoFactorTypePlain, 35},
    {"standard", kXoFactorTypePlain, 3},     {"strictly", kXoFactorTypePlain, 38},
    {"string", kXoFactorTypePlain, 19},      {"styles", kXoFactorTypePlain, 42},
    {"success", kXoFactorTypePlain, 30},     {"true", kXoFactorTypePlain, 28},
    {"unicode", kXoFactorTypePlain, 13},     {"url", kXoFactorTypePlain, 14},
    {"urlresult", kXoFactorTypePlain, 43},   {"value", kXoFactorTypePlain, 45},
    {"wildcard", kXoFactorTypePlain, 22},    {"without", kXoFactorTypePreposition, 12},
};
// Type and code must be read together. "without" is a preposition with code 12, while "effects" is
// plain with the same 12. The five chunk words all have code 0, so neither field tells "empty"
// from "message"; only the name does. The 44 plain words each have their own code between 1 and
// 45, with 8 unused, so a new plain word that must be distinguishable needs a number not already
// taken.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsOption, std::size(kXoKeywordRowsOption)));

// File system and process words (create, delete, rename, record, play, prepare, there).
constexpr XoKeywordRow kXoKeywordRowsFileSystem[] = {
    {"directory", kXoFactorTypePlain, 1}, {"file", kXoFactorTypePlain, 2}, {"folder", kXoFactorTypePlain, 1},
    {"process", kXoFactorTypePlain, 3},   {"url", kXoFactorTypePlain, 4},
};
// "directory" and "folder" are both 1, as in the input/output table, but "file" is 2 here and 3
// there, so the agreement does not extend to the whole table. "url" is 4 here and 14 among the
// option words.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsFileSystem, std::size(kXoKeywordRowsFileSystem)));

// Tools (choose). "tool" is skipped after the tool name.
constexpr XoKeywordRow kXoKeywordRowsTool[] = {
    {"browse", kXoFactorTypeTool, 1},     {"brush", kXoFactorTypeTool, 2},
    {"bucket", kXoFactorTypeTool, 3},     {"button", kXoFactorTypeTool, 4},
    {"can", kXoFactorTypeTool, 0},        {"curve", kXoFactorTypeTool, 5},
    {"dropper", kXoFactorTypeTool, 6},    {"eraser", kXoFactorTypeTool, 7},
    {"eye", kXoFactorTypeTool, 6},        {"field", kXoFactorTypeTool, 8},
    {"graphic", kXoFactorTypeTool, 9},    {"help", kXoFactorTypeTool, 10},
    {"image", kXoFactorTypeTool, 11},     {"lasso", kXoFactorTypeTool, 12},
    {"line", kXoFactorTypeTool, 13},      {"oval", kXoFactorTypeTool, 14},
    {"pencil", kXoFactorTypeTool, 15},    {"player", kXoFactorTypeTool, 22},
    {"pointer", kXoFactorTypeTool, 16},   {"poly", kXoFactorTypeTool, 17},
    {"polygon", kXoFactorTypeTool, 17},   {"rect", kXoFactorTypeTool, 18},
    {"rectangle", kXoFactorTypeTool, 18}, {"reg", kXoFactorTypeTool, 19},
    {"regular", kXoFactorTypeTool, 19},   {"round", kXoFactorTypeTool, 20},
    {"rounded", kXoFactorTypeTool, 20},   {"scrollbar", kXoFactorTypeTool, 21},
    {"select", kXoFactorTypeTool, 24},    {"spray", kXoFactorTypeTool, 25},
    {"text", kXoFactorTypeTool, 26},      {"tool", kXoFactorTypeEnd, 0},
};
// "can" and "tool" both have code 0 and differ only in type, so testing the code alone would
// confuse a tool word with the closing word. Short and long forms share codes, such as "rect" and
// "rectangle" at 18 or "poly" and "polygon" at 17; "dropper" and "eye" are both 6. The number 23
// has no row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsTool, std::size(kXoKeywordRowsTool)));

// Read and write units (read, write, repeat).
constexpr XoKeywordRow kXoKeywordRowsReadUnit[] = {
    {"byte", kXoFactorTypePlain, 1},       {"bytes", kXoFactorTypePlain, 1},
    {"char", kXoFactorTypePlain, 2},       {"character", kXoFactorTypePlain, 2},
    {"characters", kXoFactorTypePlain, 2}, {"chars", kXoFactorTypePlain, 2},
    {"codepoint", kXoFactorTypePlain, 3},  {"codepoints", kXoFactorTypePlain, 3},
    {"codeunit", kXoFactorTypePlain, 4},   {"codeunits", kXoFactorTypePlain, 4},
    {"element", kXoFactorTypePlain, 22},   {"int1", kXoFactorTypePlain, 5},
    {"int1s", kXoFactorTypePlain, 5},      {"int2", kXoFactorTypePlain, 6},
    {"int2s", kXoFactorTypePlain, 6},      {"int4", kXoFactorTypePlain, 7},
    {"int4s", kXoFactorTypePlain, 7},      {"int8", kXoFactorTypePlain, 8},
    {"int8s", kXoFactorTypePlain, 8},      {"item", kXoFactorTypePlain, 9},
    {"items", kXoFactorTypePlain, 9},      {"key", kXoFactorTypePlain, 23},
    {"line", kXoFactorTypePlain, 10},      {"lines", kXoFactorTypePlain, 10},
    {"paragraph", kXoFactorTypePlain, 11}, {"paragraphs", kXoFactorTypePlain, 11},
    {"real4", kXoFactorTypePlain, 12},     {"real4s", kXoFactorTypePlain, 12},
    {"real8", kXoFactorTypePlain, 13},     {"real8s", kXoFactorTypePlain, 13},
    {"segment", kXoFactorTypePlain, 16},   {"segments", kXoFactorTypePlain, 16},
    {"sentence", kXoFactorTypePlain, 15},  {"sentences", kXoFactorTypePlain, 15},
    {"token", kXoFactorTypePlain, 14},     {"tokens", kXoFactorTypePlain, 14},
    {"trueword", kXoFactorTypePlain, 17},  {"truewords", kXoFactorTypePlain, 17},
    {"uint1", kXoFactorTypePlain, 18},     {"uint1s", kXoFactorTypePlain, 18},
    {"uint2", kXoFactorTypePlain, 19},     {"uint2s", kXoFactorTypePlain, 19},
    {"uint4", kXoFactorTypePlain, 20},     {"uint4s", kXoFactorTypePlain, 20},
    {"uint8", kXoFactorTypePlain, 21},     {"uint8s", kXoFactorTypePlain, 21},
    {"word", kXoFactorTypePlain, 16},      {"words", kXoFactorTypePlain, 16},
};
// Singular and plural give the same code, so "line" and "lines" are both 10. "element" (22) and
// "key" (23) have no plural row. "segment" and "word" are both 16, while "trueword" is a separate
// unit, 17. Digits take part in the order: "int1s" precedes "int2" because '1' against '2' decides
// at the fourth character, before the trailing 's' is reached.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsReadUnit, std::size(kXoKeywordRowsReadUnit)));

// Type words (is, there, export, import, go).
constexpr XoKeywordRow kXoKeywordRowsTypeWord[] = {
    {"a", kXoFactorTypePlain, 0},       {"among", kXoFactorTypePlain, 1},
    {"an", kXoFactorTypePlain, 0},      {"array", kXoFactorTypePlain, 9},
    {"ascii", kXoFactorTypePlain, 10},  {"boolean", kXoFactorTypePlain, 5},
    {"color", kXoFactorTypePlain, 2},   {"date", kXoFactorTypePlain, 3},
    {"integer", kXoFactorTypePlain, 4}, {"logical", kXoFactorTypePlain, 5},
    {"number", kXoFactorTypePlain, 6},  {"point", kXoFactorTypePlain, 7},
    {"rect", kXoFactorTypePlain, 8},    {"rectangle", kXoFactorTypePlain, 8},
};
// "among" stands between "a" and "an": "a" is a prefix of both, and 'm' comes before 'n'. The two
// articles share code 0, so an article is a match with a zero code. "boolean" and "logical" are
// both 5, "rect" and "rectangle" both 8, though the tool table gives the latter pair 18.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsTypeWord, std::size(kXoKeywordRowsTypeWord)));

// Visual effect words (visual effect, lock, close).
constexpr XoKeywordRow kXoKeywordRowsVisualEffect[] = {
    {"barn", kXoFactorTypeVisualEffect, 14},
    {"black", kXoFactorTypeVisualEffect, 37},
    {"blinds", kXoFactorTypeVisualEffect, 26},
    {"bottom", kXoFactorTypeVisualEffect, 11},
    {"card", kXoFactorTypeVisualEffect, 38},
    {"center", kXoFactorTypeVisualEffect, 12},
    {"checkerboard", kXoFactorTypeVisualEffect, 16},
    {"close", kXoFactorTypeVisualEffect, 3},
    {"curl", kXoFactorTypeVisualEffect, 47},
    {"dissolve", kXoFactorTypeVisualEffect, 17},
    {"door", kXoFactorTypeVisualEffect, 15},
    {"down", kXoFactorTypeVisualEffect, 7},
    {"effect", kXoFactorTypeVisualEffect, 1},
    {"fast", kXoFactorTypeVisualEffect, 33},
    {"flip", kXoFactorTypeVisualEffect, 48},
    {"from", kXoFactorTypeVisualEffect, 36},
    {"gray", kXoFactorTypeVisualEffect, 39},
    {"grey", kXoFactorTypeVisualEffect, 39},
    {"in", kXoFactorTypeVisualEffect, 5},
    {"inverse", kXoFactorTypeVisualEffect, 40},
    {"iris", kXoFactorTypeVisualEffect, 18},
    {"left", kXoFactorTypeVisualEffect, 8},
    {"normal", kXoFactorTypeVisualEffect, 32},
    {"open", kXoFactorTypeVisualEffect, 4},
    {"option", kXoFactorTypeVisualEffect, 45},
    {"out", kXoFactorTypeVisualEffect, 6},
    {"plain", kXoFactorTypeVisualEffect, 19},
    {"push", kXoFactorTypeVisualEffect, 20},
    {"reveal", kXoFactorTypeVisualEffect, 21},
    {"right", kXoFactorTypeVisualEffect, 9},
    {"scroll", kXoFactorTypeVisualEffect, 22},
    {"shrink", kXoFactorTypeVisualEffect, 23},
    {"slow", kXoFactorTypeVisualEffect, 31},
    {"slowly", kXoFactorTypeVisualEffect, 31},
    {"sound", kXoFactorTypeVisualEffect, 43},
    {"stretch", kXoFactorTypeVisualEffect, 24},
    {"to", kXoFactorTypeVisualEffect, 35},
    {"top", kXoFactorTypeVisualEffect, 13},
    {"up", kXoFactorTypeVisualEffect, 10},
    {"venetian", kXoFactorTypeVisualEffect, 25},
    {"very", kXoFactorTypeVisualEffect, 29},
    {"white", kXoFactorTypeVisualEffect, 41},
    {"wipe", kXoFactorTypeVisualEffect, 27},
    {"with", kXoFactorTypeVisualEffect, 42},
    {"zoom", kXoFactorTypeVisualEffect, 28},
};
// No name contains a space, so a phrase is matched a word at a time: "barn door" is two rows, 14
// and 15. Spelling variants share a code, "gray" with "grey" at 39 and "slow" with "slowly" at 31;
// the other words each have their own. The numbers 2, 30, 34, 44 and 46 have no row.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsVisualEffect, std::size(kXoKeywordRowsVisualEffect)));

// Server output words (put): nouns, then cookie attributes.
constexpr XoKeywordRow kXoKeywordRowsServerOutput[] = {
    {"binary", kXoFactorTypePreposition, 19},      {"content", kXoFactorTypePreposition, 17},
    {"cookie", kXoFactorTypePreposition, 20},      {"header", kXoFactorTypePreposition, 15},
    {"httponly", kXoFactorTypeCookieAttribute, 6}, {"markup", kXoFactorTypePreposition, 18},
    {"new", kXoFactorTypeCookieAttribute, 3},      {"secure", kXoFactorTypeCookieAttribute, 5},
    {"unicode", kXoFactorTypeCookieAttribute, 4},
};
// The name order interleaves the two types, so "httponly" sits between nouns, and the type is what
// separates them: the nouns use 15 and 17 to 20, the attributes 3 to 6. "new" is a cookie
// attribute here but a chunk word among the options. The check reads names only, so a changed type
// or code still compiles and has to be matched by hand to the statement that reads it.
static_assert(XoKeywordRowsAreWellFormed(kXoKeywordRowsServerOutput, std::size(kXoKeywordRowsServerOutput)));
