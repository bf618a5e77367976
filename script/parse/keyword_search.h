// The caseless binary search shared by the keyword tables and the constants table.
#pragma once

#include "script/parse/keyword_table_rows.h"

#include <cstddef>

// The order of a NUL-terminated row name against a word of the given length: negative when the
// name sorts before the word, zero when they are equal, positive when it sorts after. A name that
// is a proper prefix of the word sorts before it; a word byte of 0 is an ordinary byte, so the
// word "on\0" does not equal the name "on".
inline int XoKeywordCompareNameWithWord(const char* name, const char* word, size_t length) {
    for (size_t i = 0; i < length; i++) {
        unsigned char n = XoKeywordFoldByte(static_cast<unsigned char>(name[i]));
        if (n == 0) return -1;
        unsigned char w = XoKeywordFoldByte(static_cast<unsigned char>(word[i]));
        if (n != w) return n < w ? -1 : 1;
    }
    return name[length] == 0 ? 0 : 1;
}

// The row of the sorted rows whose name equals the word caselessly, or null. An empty word
// matches nothing.
template <typename Row>
const Row* XoKeywordSearch(const Row* rows, size_t count, const char* word, size_t length) {
    if (word == nullptr || length == 0) return nullptr;
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        int order = XoKeywordCompareNameWithWord(rows[middle].name, word, length);
        if (order == 0) return &rows[middle];
        if (order > 0)
            high = middle;
        else
            low = middle + 1;
    }
    return nullptr;
}
