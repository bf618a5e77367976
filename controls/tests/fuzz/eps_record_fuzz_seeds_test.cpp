// The EPS fuzz target over its committed seed corpus, under the sanitizers. The seeds named
// "saved_VERSION_KIND" are what the writer makes of an EPS (a document with a box and a page, and
// one with independent scales and a prolog) at each version, after the version byte the target
// reads first; a test compares them with what the writer makes today. Run it with
// TARVISH_WRITE_EPS_SEEDS=1 to write them again. Other seeds are documents to scan.
#include "controls/eps.h"
#include "controls/tests/fuzz/control_record_seeds.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "script/tests/script_test_support.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace stacks_test;
namespace fs = std::filesystem;

// The target's versions: 2000, 2400, 2700, 5500, 7000, 8100.
constexpr control_record_seeds::SavedVersion kSavedVersions[] = {{2400, 1}, {5500, 3}, {8100, 5}};

void Shape(XoEPS& eps, const std::string& kind) {
    eps.setIdValue(1003);
    eps.setNameFromCString(kind.c_str());
    eps.importFromBytes(Str("doc.eps").get(),
                        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 10 20 110 70\n%%Page: 1 1\n0 0 moveto\n");
    if (kind == "independent") {
        eps.setFlag(true, kXoEPSFlagIndependentScales);
        eps.setRect(XoRectangle{0, 0, 300, 40});
    }
}

class EPSRecordCorpus : public ScriptErrorsFixture {};

TEST_F(EPSRecordCorpus, SavedSeedsAreWhatTheWriterMakes) {
    bool rewrite = std::getenv("TARVISH_WRITE_EPS_SEEDS") != nullptr;
    for (const std::string kind : {"plain", "independent"}) {
        XoEPS eps;
        Shape(eps, kind);
        for (const auto& saved : kSavedVersions) {
            fs::path path =
                fs::path(TARVISH_EPS_RECORD_CORPUS) / ("saved_" + std::to_string(saved.version) + "_" + kind);
            control_record_seeds::CheckSavedSeed(eps, path, saved, rewrite);
        }
    }
}

TEST_F(EPSRecordCorpus, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GE(XoRunSeedCorpus(TARVISH_EPS_RECORD_CORPUS, LLVMFuzzerTestOneInput), 9u);
}

} // namespace
