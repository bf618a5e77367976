// The script-only reader's fuzz target over its committed seed corpus, under the sanitizers, in
// a binary of its own since each fuzz target defines the one entry point.
#include "stacks/tests/fuzz_corpus_support.h"

namespace {

TEST(ScriptOnlyFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    stacks_test::RunFuzzCorpus(TARVISH_SCRIPT_ONLY_CORPUS);
}

} // namespace
