// The whole-engine fuzz seeds run as an ordinary test: every script test and every reproducer
// of the seed corpus is compiled and run through the fuzz entry point, which must come back
// from each of them (no hang, no crash, no sanitizer report).
#include "foundation/io/system_process.h"
#include "foundation/values/value.h"
#include "script/interpreter/script_lifecycle.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

int RunSeeds(const char* folder) {
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".tvs") continue;
        SCOPED_TRACE(entry.path().filename().string());
        std::ifstream file(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        seeds++;
    }
    return seeds;
}

TEST(ScriptFuzzSeeds, EveryScriptTestAndReproducerComesBack) {
    ASSERT_TRUE(XoSInitialize());
    ASSERT_TRUE(XoScriptInitialize());
    EXPECT_GT(RunSeeds(TARVISH_SCRIPT_TESTS_FOLDER), 0);
    EXPECT_GT(RunSeeds(TARVISH_SCRIPT_FUZZ_CORPUS), 0);
    const uint8_t empty[1] = {0};
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 0), 0);
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 1), 0);
    XoScriptFinalize();
    XoSFinalize();
}

} // namespace
