// The image library's fuzz targets' seed corpora run as ordinary tests: every seed decodes or
// is refused cleanly, with nothing left pending.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "images/formats/tests/fuzz/image_fuzz.h"

#include <gtest/gtest.h>

namespace {

TEST(ImageFuzz, IdentifySeedsRun) {
    // Every format's seeds go through identification too.
    size_t seeds = 0;
    for (const char* corpus : {"/identify_corpus", "/png_corpus", "/gif_corpus", "/jpeg_corpus",
                               "/bmp_corpus", "/netpbm_corpus", "/xbm_corpus", "/xpm_corpus", "/xwd_corpus"})
        seeds += XoRunSeedCorpus(std::string(TARVISH_IMAGE_CORPORA) + corpus, XoImageIdentifyFuzzInput);
    EXPECT_GT(seeds, 0u);
}

TEST(ImageFuzz, PNGSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/png_corpus", XoPNGFuzzInput);
}

TEST(ImageFuzz, GIFSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/gif_corpus", XoGIFFuzzInput);
}

TEST(ImageFuzz, JPEGSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/jpeg_corpus", XoJPEGFuzzInput);
}

TEST(ImageFuzz, BMPSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/bmp_corpus", XoBMPFuzzInput);
}

TEST(ImageFuzz, NetpbmSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/netpbm_corpus", XoNetpbmFuzzInput);
}

TEST(ImageFuzz, XBMSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/xbm_corpus", XoXBMFuzzInput);
}

TEST(ImageFuzz, XPMSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/xpm_corpus", XoXPMFuzzInput);
}

TEST(ImageFuzz, XWDSeedsRun) {
    XoRunSeedCorpus(TARVISH_IMAGE_CORPORA "/xwd_corpus", XoXWDFuzzInput);
}

} // namespace
