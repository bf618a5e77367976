// The named constants an expression may use wherever a literal may stand, sorted by name in the
// keyword order. "cr" and "return" are line feeds like "lf"; only "crlf" holds a carriage return.
// The cursor names are integers, and "clock" and "watch" share 14.
#include "script/parse/keyword_search.h"
#include "script/parse/keyword_tables.h"

#include <limits>

// Maps each constant word of the script language to a row holding its kind and its value, and
// finds the row for a word. Number rows carry the value in the third field, while text rows carry
// a pointer and an explicit byte count. The count matters for "null": its text is a single zero
// byte with length 1, which a scan for the terminator would measure as 0. A compile-time check
// holds the table to its name order, and the lookup reaches the rows through an index built from
// the same table and count.
constexpr XoConstantRow XoConstantTable[kXoConstantCount] = {
    {"arrow", kXoConstantKindInteger, 29, nullptr, 0},
    {"backslash", kXoConstantKindName, 0, "\\", 1},
    {"busy", kXoConstantKindInteger, 6, nullptr, 0},
    {"clock", kXoConstantKindInteger, 14, nullptr, 0},
    {"colon", kXoConstantKindName, 0, ":", 1},
    {"comma", kXoConstantKindName, 0, ",", 1},
    {"cr", kXoConstantKindName, 0, "\n", 1},
    {"crlf", kXoConstantKindName, 0, "\r\n", 2},
    {"cross", kXoConstantKindInteger, 7, nullptr, 0},
    {"done", kXoConstantKindName, 0, "done", 4},
    {"down", kXoConstantKindName, 0, "down", 4},
    {"eight", kXoConstantKindInteger, 8, nullptr, 0},
    {"empty", kXoConstantKindEmpty, 0, nullptr, 0},
    {"end", kXoConstantKindName, 0, "\x04", 1},
    {"endoffile", kXoConstantKindName, 0, "\x04", 1},
    {"eof", kXoConstantKindName, 0, "\x04", 1},
    {"false", kXoConstantKindFalse, 0, nullptr, 0},
    {"five", kXoConstantKindInteger, 5, nullptr, 0},
    {"formfeed", kXoConstantKindName, 0, "\x0C", 1},
    {"four", kXoConstantKindInteger, 4, nullptr, 0},
    {"hand", kXoConstantKindInteger, 28, nullptr, 0},
    {"help", kXoConstantKindInteger, 15, nullptr, 0},
    {"ibeam", kXoConstantKindInteger, 9, nullptr, 0},
    {"infinity", kXoConstantKindInfinity, std::numeric_limits<double>::infinity(), nullptr, 0},
    {"left", kXoConstantKindName, 0, "left", 4},
    {"lf", kXoConstantKindName, 0, "\n", 1},
    {"linefeed", kXoConstantKindName, 0, "\n", 1},
    {"nine", kXoConstantKindInteger, 9, nullptr, 0},
    {"none", kXoConstantKindInteger, 0, nullptr, 0},
    {"null", kXoConstantKindNul, 0, "\0", 1},
    {"one", kXoConstantKindInteger, 1, nullptr, 0},
    {"pi", kXoConstantKindReal, 3.141592653589793, nullptr, 0},
    {"plus", kXoConstantKindInteger, 13, nullptr, 0},
    {"quote", kXoConstantKindName, 0, "\"", 1},
    {"return", kXoConstantKindName, 0, "\n", 1},
    {"right", kXoConstantKindName, 0, "right", 5},
    {"scrollbarfactor", kXoConstantKindInteger, 65535, nullptr, 0},
    {"seven", kXoConstantKindInteger, 7, nullptr, 0},
    {"six", kXoConstantKindInteger, 6, nullptr, 0},
    {"slash", kXoConstantKindName, 0, "/", 1},
    {"space", kXoConstantKindName, 0, " ", 1},
    {"tab", kXoConstantKindName, 0, "\t", 1},
    {"ten", kXoConstantKindInteger, 10, nullptr, 0},
    {"three", kXoConstantKindInteger, 3, nullptr, 0},
    {"true", kXoConstantKindTrue, 0, nullptr, 0},
    {"two", kXoConstantKindInteger, 2, nullptr, 0},
    {"up", kXoConstantKindName, 0, "up", 2},
    {"watch", kXoConstantKindInteger, 14, nullptr, 0},
    {"zero", kXoConstantKindInteger, 0, nullptr, 0},
};

namespace {

// Comparing neighbours is enough, because a strict order between each adjacent pair orders the
// whole table. A result of 0 also fails, so a name listed twice is rejected along with one out of
// place.
constexpr bool ConstantsAreSorted() {
    // Starts at 1 because each step looks back one row: i = 7 compares "cr" with "crlf", so the
    // shorter word has to come first.
    for (uint32_t i = 1; i < kXoConstantCount; i++)
        if (XoKeywordCompareNames(XoConstantTable[i - 1].name, XoConstantTable[i].name) >= 0) return false;
    return true;
}
// A new row must go at its sorted place, or the build stops here.
static_assert(ConstantsAreSorted(), "the constants are searched by binary search");

} // namespace

const XoConstantRow* XoConstantTableLookup(const char* word, size_t length) {
    // Built once, on the first call, and kept for later ones; C++ makes this initialization safe
    // when threads race to it.
    static const XoKeywordHashIndex<XoConstantRow> index(XoConstantTable, kXoConstantCount);
    return index.find(word, length);
}
