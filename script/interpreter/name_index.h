// A caseless index of the names of a list that grows at its end (the locals, parameters, script
// locals and declared globals of a script): each name's positions in the order they were added,
// found through the name's caseless hash, so that finding a name among 64,000 costs what it
// costs among ten. The list itself stays with its owner; the index holds positions only.
#pragma once

#include "foundation/values/name.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

class XoNameIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;

    // Indexes the name at the next position (positions count the names added and not removed).
    void add(XoNameRef name) {
        uint32_t position = static_cast<uint32_t>(m_hashes.size());
        uint32_t hash = XoNameGetHash(name);
        m_hashes.push_back(hash);
        m_next.push_back(kNone);
        auto [chain, made] = m_chains.try_emplace(hash, Chain{position, position});
        if (!made) {
            m_next[chain->second.last] = position;
            chain->second.last = position;
        }
    }
    // Forgets the last position added.
    void removeLast() {
        if (m_hashes.empty()) return;
        uint32_t position = static_cast<uint32_t>(m_hashes.size() - 1);
        auto chain = m_chains.find(m_hashes.back());
        if (chain->second.first == position) {
            m_chains.erase(chain);
        } else {
            uint32_t before = chain->second.first;
            while (m_next[before] != position)
                before = m_next[before];
            m_next[before] = kNone;
            chain->second.last = before;
        }
        m_hashes.pop_back();
        m_next.pop_back();
    }
    void clear() {
        m_chains.clear();
        m_hashes.clear();
        m_next.clear();
    }
    uint32_t size() const { return static_cast<uint32_t>(m_hashes.size()); }

    // The first position, in the order of adding, whose name the caller's accept(position)
    // takes, among those whose name has the hash of this one; kNone when there is none. The
    // caller compares the names (a hash is shared by other names now and then).
    template <typename Accept> uint32_t find(XoNameRef name, Accept accept) const {
        auto chain = m_chains.find(XoNameGetHash(name));
        if (chain == m_chains.end()) return kNone;
        for (uint32_t position = chain->second.first; position != kNone; position = m_next[position])
            if (accept(position)) return position;
        return kNone;
    }

  private:
    struct Chain {
        uint32_t first;
        uint32_t last;
    };
    std::unordered_map<uint32_t, Chain> m_chains;
    std::vector<uint32_t> m_hashes;
    std::vector<uint32_t> m_next;
};
