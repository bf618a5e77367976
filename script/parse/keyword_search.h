// The caseless lookup shared by the keyword tables and the constants table.
#pragma once

#include "script/parse/keyword_table_rows.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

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

// The caseless hash of a word: its length, its first four and its last two folded bytes (FNV-1a
// over them). Names that share all of these are rare, and the hash of a long identifier, which
// most lookups are and which matches no row, costs no more than that of a short word.
inline uint32_t XoKeywordHash(const char* word, size_t length) {
    uint32_t hash = (2166136261u ^ static_cast<uint32_t>(length)) * 16777619u;
    auto mix = [&](char byte) {
        hash = (hash ^ XoKeywordFoldByte(static_cast<unsigned char>(byte))) * 16777619u;
    };
    size_t head = length < 4 ? length : 4;
    for (size_t i = 0; i < head; i++)
        mix(word[i]);
    for (size_t i = length > 6 ? length - 2 : head; i < length; i++)
        mix(word[i]);
    return hash;
}

// A caseless hash index over a table's rows, made once: a lookup hashes the word and looks at the
// few slots of its probe chain (a quarter of the slots are used at most), instead of a binary
// search that compares it with a row at every step. A slot keeps the name's length and the
// hash's top byte, so that a word is compared only with the rows that could be equal to it.
template <typename Row> class XoKeywordHashIndex {
  public:
    XoKeywordHashIndex(const Row* rows, size_t count) : m_rows(rows) {
        size_t slots = 8;
        while (slots < count * 4)
            slots *= 2;
        m_slots.assign(slots, Slot{});
        m_mask = static_cast<uint32_t>(slots - 1);
        for (size_t i = 0; i < count; i++) {
            const char* name = rows[i].name;
            size_t length = std::strlen(name);
            uint32_t hash = XoKeywordHash(name, length);
            uint32_t at = hash & m_mask;
            while (m_slots[at].row != 0)
                at = (at + 1) & m_mask;
            m_slots[at] = Slot{static_cast<uint16_t>(i + 1), static_cast<uint8_t>(length), Tag(hash)};
        }
    }

    // The row whose name equals the word caselessly, or null; an empty word matches nothing.
    const Row* find(const char* word, size_t length) const {
        return word != nullptr ? find(word, length, XoKeywordHash(word, length)) : nullptr;
    }
    // The same with the word's XoKeywordHash.
    const Row* find(const char* word, size_t length, uint32_t hash) const {
        if (word == nullptr || length == 0 || length > 255) return nullptr;
        uint8_t tag = Tag(hash);
        for (uint32_t at = hash & m_mask; m_slots[at].row != 0; at = (at + 1) & m_mask) {
            const Slot& slot = m_slots[at];
            if (slot.length != length || slot.tag != tag) continue;
            const Row* row = &m_rows[slot.row - 1];
            if (XoKeywordCompareNameWithWord(row->name, word, length) == 0) return row;
        }
        return nullptr;
    }

  private:
    struct Slot {
        uint16_t row = 0; // the row's index + 1; 0 for a free slot
        uint8_t length = 0;
        uint8_t tag = 0;
    };
    static uint8_t Tag(uint32_t hash) { return static_cast<uint8_t>(hash >> 24); }

    const Row* m_rows;
    std::vector<Slot> m_slots;
    uint32_t m_mask = 0;
};
