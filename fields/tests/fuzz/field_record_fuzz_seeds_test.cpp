// The field record's fuzz target over its committed seed corpus, under the sanitizers. The
// seeds named "saved_VERSION_KIND" are what the writer makes of a few fields (text on two cards,
// shared text with tab stops and alignments, a scrolling field with a first indent and a text
// direction) at each version, after the version byte the target reads first; a test compares
// them with what the writer makes today, so a change of the format shows. Run it with
// TARVISH_WRITE_FIELD_SEEDS=1 to write them again.
#include "controls/tests/fuzz/control_record_seeds.h"
#include "fields/field.h"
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

// The version byte of each saved version (the target's table: 2000, 2400, 2700, 5500, 7000,
// 8100).
constexpr control_record_seeds::SavedVersion kSavedVersions[] = {{2400, 1}, {5500, 3}, {7000, 4}, {8100, 5}};

void Shape(XoField& field, const std::string& kind) {
    field.setIdValue(1004);
    field.setNameFromCString(kind.c_str());
    field.setRectAndGeometry({10, 10, 200, 100});
    if (kind == "cards") {
        ASSERT_TRUE(field.setText(1002, MakeNativeString("first card\nsecond line").get(), false));
        ASSERT_TRUE(field.setText(1003, MakeNativeString("other card").get(), false));
    } else if (kind == "shared") {
        field.setFlag(true, kXoFieldFlagSharedText);
        ASSERT_TRUE(field.setText(0, MakeNativeString("a\tb\tc\n\nlast").get(), false));
        const uint16_t stops[] = {40, 100};
        ASSERT_TRUE(field.setTabStops(stops, 2));
        const int32_t aligns[] = {0, 1, 2};
        ASSERT_TRUE(field.setTabAligns(aligns, 3));
    } else {
        field.setShowScrollbar(false, true);
        field.setFirstIndentValue(-20);
        field.setTextDirectionValue(1);
        field.setMarginValues(14, 14, 14, 14);
        ASSERT_TRUE(field.setText(1002, MakeNativeString("scrolling").get(), false));
    }
}

class FieldRecordCorpus : public ScriptErrorsFixture {};

TEST_F(FieldRecordCorpus, SavedSeedsAreWhatTheWriterMakes) {
    bool rewrite = std::getenv("TARVISH_WRITE_FIELD_SEEDS") != nullptr;
    for (const std::string kind : {"cards", "shared", "scrolling"}) {
        XoField field;
        Shape(field, kind);
        for (const auto& saved : kSavedVersions) {
            fs::path path = fs::path(TARVISH_FIELD_RECORD_CORPUS) /
                            ("saved_" + std::to_string(saved.version) + "_" + kind);
            control_record_seeds::CheckSavedSeed(field, path, saved, rewrite);
        }
    }
}

TEST_F(FieldRecordCorpus, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GE(XoRunSeedCorpus(TARVISH_FIELD_RECORD_CORPUS, LLVMFuzzerTestOneInput), 13u);
}

} // namespace
