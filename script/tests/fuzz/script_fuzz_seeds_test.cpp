// The whole-engine fuzz seeds run as an ordinary test: every script test and every reproducer
// of the seed corpus is compiled and run through the fuzz entry point, which must come back
// from each of them (no hang, no crash, no sanitizer report).
#include "foundation/io/system_process.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/value.h"
#include "script/interpreter/script_lifecycle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

TEST(ScriptFuzzSeeds, EveryScriptTestAndReproducerComesBack) {
    // The scripts see the project's fonts, as the script tests do: the machine's own font
    // configuration is not the tests' to read (and its parse leaves blocks LeakSanitizer reports).
    setenv("FONTCONFIG_FILE", TARVISH_TEST_FONTCONFIG, 1);
    ASSERT_TRUE(XoSInitialize());
    ASSERT_TRUE(XoScriptInitialize());
    XoRunSeedCorpus(TARVISH_SCRIPT_TESTS_FOLDER, LLVMFuzzerTestOneInput, {.extension = ".tvs"});
    XoRunSeedCorpus(TARVISH_SCRIPT_FUZZ_CORPUS, LLVMFuzzerTestOneInput, {.extension = ".tvs"});
    const uint8_t empty[1] = {0};
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 0), 0);
    EXPECT_EQ(LLVMFuzzerTestOneInput(empty, 1), 0);
    XoScriptFinalize();
    XoSFinalize();
}

} // namespace
