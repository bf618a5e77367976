// The saved seeds of the control record fuzz targets: each seed is a record the writer makes,
// so the committed corpus is checked against (or, when asked, rewritten from) the writer.
#pragma once

#include "foundation/tests/fuzz/seed_corpus.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdint>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace control_record_seeds {

// A saved version and the fuzz target's version byte for it.
struct SavedVersion {
    uint32_t version;
    uint8_t selector;
};

// The seed of the control saved at the version (the version byte, the record after its kind
// byte, the kind byte of a next record) equals the file at the path; with `rewrite` the file is
// written from it first.
template <typename T>
void CheckSavedSeed(T& control, const std::filesystem::path& path, SavedVersion saved, bool rewrite) {
    using namespace stacks_test;
    Bytes record =
        Written([&](XoObjectOutputStream& stream) { return control.save(stream, 0, false, saved.version); });
    Bytes seed = B({saved.selector}) + Bytes(record.begin() + 1, record.end()) + B({0});
    if (rewrite) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
    }
    EXPECT_EQ(XoReadSeed(path), seed) << path;
}

} // namespace control_record_seeds
