// The image library's fuzz targets' seed corpora run as ordinary tests: every seed decodes or
// is refused cleanly, with nothing left pending.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "images/formats/tests/fuzz/image_fuzz.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageFuzz, IdentifySeedsRun) {
    // Every format's seeds go through identification too.
    size_t seeds = 0;
    for (const char* corpus : {"/identify_corpus", "/png_corpus"})
        seeds += XoRunSeedCorpus(std::string(TARVISH_IMAGE_CORPORA) + corpus, XoImageIdentifyFuzzInput);
    EXPECT_GT(seeds, 0u);
}

TEST(ImageFuzz, PNGSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/png_corpus", XoPNGFuzzInput);
}

} // namespace
