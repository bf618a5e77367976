// Runs every seed of a fuzz target's committed corpus through its entry function as an ordinary
// test: each must answer 0, and the corpus must not be empty.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline void XoRunSeedCorpus(const std::string& folder, int (*entry)(const uint8_t* data, size_t size)) {
    size_t seeds = 0;
    for (const std::filesystem::directory_entry& file : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0u);
}
