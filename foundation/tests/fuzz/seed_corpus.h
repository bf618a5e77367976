// Runs every seed of a fuzz target's committed corpus through its entry function as an ordinary
// test: each must answer 0 and leave no error pending, and the corpus must not be empty. A
// failure names the seed's file.
#pragma once

#include "foundation/values/error.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using XoSeedBytes = std::vector<uint8_t>;

inline XoSeedBytes XoReadSeed(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return XoSeedBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct XoSeedCorpusChecks {
    // Only the files with this extension (".tvs"); every file when empty.
    std::string_view extension = {};
    // A test's own checks of each seed, after the entry function has run it.
    std::function<void(const std::filesystem::path& file, const XoSeedBytes& bytes)> each = {};
};

// Answers how many seeds ran.
inline size_t XoRunSeedCorpus(const std::string& folder, int (*entry)(const uint8_t* data, size_t size),
                              const XoSeedCorpusChecks& checks = {}) {
    size_t seeds = 0;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder)) {
        if (!file.is_regular_file() ||
            (!checks.extension.empty() && file.path().extension() != checks.extension))
            continue;
        SCOPED_TRACE(file.path().filename().string());
        XoSeedBytes bytes = XoReadSeed(file.path());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        EXPECT_FALSE(XoErrorIsPending());
        if (checks.each) checks.each(file.path(), bytes);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u) << folder;
    return seeds;
}
