// The scrollbar record's fuzz target over its committed seed corpus, under the sanitizers. The
// seeds named "saved_VERSION_KIND" are what the writer makes of a few bars (a plain bar with its
// values, a reversed scale with a number format and custom properties, a progress bar) at
// each version, after the version byte the target reads first; a test compares them with what
// the writer makes today, so a change of the format shows. Run it with
// TARVISH_WRITE_SCROLLBAR_SEEDS=1 to write them again.
#include "controls/scrollbar.h"
#include "controls/tests/fuzz/control_record_seeds.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/array.h"
#include "objects/custom_property_set.h"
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

// The version byte of each saved version (the target's table: 2000, 2400, 2700, 5500, 7000,
// 8100).
constexpr control_record_seeds::SavedVersion kSavedVersions[] = {
    {2400, 1}, {2700, 2}, {5500, 3}, {7000, 4}, {8100, 5}};

void Shape(XoScrollbar& bar, const std::string& kind) {
    bar.setIdValue(1003);
    bar.setNameFromCString(kind.c_str());
    if (kind == "plain") {
        bar.setRectAndGeometry({10, 10, 20, 200});
        bar.setRangeValue(true, MakeNativeString("1000").get());
        bar.setThumbSize(100);
        bar.update(250, "scrollbarDrag");
    } else if (kind == "scale") {
        bar.setRectAndGeometry({10, 10, 200, 30});
        bar.setStyle(kXoScrollbarStyleScale);
        bar.setFlag(true, kXoScrollbarFlagShowValue);
        bar.setRangeValue(false, MakeNativeString("50").get());
        bar.setRangeValue(true, MakeNativeString("-50").get());
        bar.setNumberFormat(3, 1, 1);
        bar.update(-12.5, "scrollbarDrag");
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(bar.findOrCreatePropertySet(Name("").get(), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(set->ensureArray(array));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name("unit").get(), MakeNativeString("mm").get()));
    } else {
        bar.setRectAndGeometry({10, 10, 200, 20});
        bar.setStyle(kXoScrollbarStyleProgress);
        bar.update(37 * 65535.0 / 100, "scrollbarDrag");
    }
}

class ScrollbarRecordCorpus : public ScriptErrorsFixture {};

TEST_F(ScrollbarRecordCorpus, SavedSeedsAreWhatTheWriterMakes) {
    bool rewrite = std::getenv("TARVISH_WRITE_SCROLLBAR_SEEDS") != nullptr;
    for (const std::string kind : {"plain", "scale", "progress"}) {
        XoScrollbar bar;
        Shape(bar, kind);
        for (const auto& saved : kSavedVersions) {
            fs::path path = fs::path(TARVISH_SCROLLBAR_RECORD_CORPUS) /
                            ("saved_" + std::to_string(saved.version) + "_" + kind);
            control_record_seeds::CheckSavedSeed(bar, path, saved, rewrite);
        }
    }
}

TEST_F(ScrollbarRecordCorpus, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GE(XoRunSeedCorpus(TARVISH_SCROLLBAR_RECORD_CORPUS, LLVMFuzzerTestOneInput), 15u);
}

} // namespace
