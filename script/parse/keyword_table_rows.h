// The rows of each keyword table, for the directory and the files that define them. The bounds
// are fixed here; a definition with a different number of rows fails to compile (too many) or
// fails its well-formedness check (too few: the rest would be empty rows).
#pragma once

#include "script/parse/keyword_tables.h"

#include <cstddef>

// ASCII upper-case letters folded to lower case; every other byte is left as it is.
constexpr unsigned char XoKeywordFoldByte(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// The caseless order of two NUL-terminated names: negative, zero or positive.
constexpr int XoKeywordCompareNames(const char* a, const char* b) {
    for (size_t i = 0;; i++) {
        unsigned char x = XoKeywordFoldByte(static_cast<unsigned char>(a[i]));
        unsigned char y = XoKeywordFoldByte(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
        if (x == 0) return 0;
    }
}

// Every row has a non-empty name and the names ascend strictly, so the table can be searched.
constexpr bool XoKeywordRowsAreWellFormed(const XoKeywordRow* rows, size_t count) {
    for (size_t i = 0; i < count; i++) {
        if (rows[i].name == nullptr || rows[i].name[0] == 0) return false;
        if (i > 0 && XoKeywordCompareNames(rows[i - 1].name, rows[i].name) >= 0) return false;
    }
    return true;
}

extern const XoKeywordRow kXoKeywordRowsSocket[6];
extern const XoKeywordRow kXoKeywordRowsAppleEvent[7];
extern const XoKeywordRow kXoKeywordRowsDialog[25];
extern const XoKeywordRow kXoKeywordRowsCommand[148];
extern const XoKeywordRow kXoKeywordRowsDateFormat[14];
extern const XoKeywordRow kXoKeywordRowsCipher[13];
extern const XoKeywordRow kXoKeywordRowsExit[7];
extern const XoKeywordRow kXoKeywordRowsExportFormat[30];
extern const XoKeywordRow kXoKeywordRowsFactor[1233];
extern const XoKeywordRow kXoKeywordRowsFindMode[7];
extern const XoKeywordRow kXoKeywordRowsFlip[6];
extern const XoKeywordRow kXoKeywordRowsGoDestination[9];
extern const XoKeywordRow kXoKeywordRowsHandler[13];
extern const XoKeywordRow kXoKeywordRowsLayer[2];
extern const XoKeywordRow kXoKeywordRowsLock[11];
extern const XoKeywordRow kXoKeywordRowsFilterMark[6];
extern const XoKeywordRow kXoKeywordRowsOpenMode[11];
extern const XoKeywordRow kXoKeywordRowsWait[2];
extern const XoKeywordRow kXoKeywordRowsInputOutput[13];
extern const XoKeywordRow kXoKeywordRowsPlayer[15];
extern const XoKeywordRow kXoKeywordRowsRecord[7];
extern const XoKeywordRow kXoKeywordRowsLoop[8];
extern const XoKeywordRow kXoKeywordRowsReset[15];
extern const XoKeywordRow kXoKeywordRowsWindowPart[22];
extern const XoKeywordRow kXoKeywordRowsSort[15];
extern const XoKeywordRow kXoKeywordRowsVerification[2];
extern const XoKeywordRow kXoKeywordRowsStartStop[10];
extern const XoKeywordRow kXoKeywordRowsOption[50];
extern const XoKeywordRow kXoKeywordRowsFileSystem[5];
extern const XoKeywordRow kXoKeywordRowsTool[32];
extern const XoKeywordRow kXoKeywordRowsReadUnit[48];
extern const XoKeywordRow kXoKeywordRowsTypeWord[14];
extern const XoKeywordRow kXoKeywordRowsVisualEffect[45];
extern const XoKeywordRow kXoKeywordRowsServerOutput[9];
