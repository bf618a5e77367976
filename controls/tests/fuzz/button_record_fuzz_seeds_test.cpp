// The button record's fuzz target over its committed seed corpus, under the sanitizers. The
// seeds named "saved_VERSION_KIND" are what the writer makes of a few buttons (a plain push
// button with per-card hilites, an option menu with its lines, margins, keys, icons and custom
// properties, a tabbed button) at each version, after the version byte the target reads first;
// a test compares them with what the writer makes today, so a change of the format shows. The
// hostile seeds are damaged records (cut short, counts beyond the bytes). Run it with
// TARVISH_WRITE_BUTTON_SEEDS=1 to write the saved seeds again.
#include "controls/button.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/array.h"
#include "objects/custom_property_set.h"
#include "script/tests/script_test_support.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace stacks_test;
namespace fs = std::filesystem;

// The version byte of each saved version (the target's table: 2000, 2400, 2700, 5500, 7000,
// 8100).
constexpr struct {
    uint32_t version;
    uint8_t selector;
} kSavedVersions[] = {{2000, 0}, {2400, 1}, {2700, 2}, {5500, 3}, {7000, 4}, {8100, 5}};

void Shape(XoButton& button, const std::string& kind) {
    button.setIdValue(1004);
    button.setNameFromCString(kind.c_str());
    button.setRectAndGeometry({10, 10, 120, 24});
    if (kind == "plain") {
        button.setFlag(false, kXoButtonFlagSharedHilite);
        button.setHilite(1002, 1);
        button.setHilite(1003, 0);
        button.setAccelerator('q', 2);
    } else if (kind == "option") {
        button.setStyle(kXoButtonShapeMenu);
        button.setMenuModeValue(kXoButtonMenuOption);
        button.setText(MakeNativeString("Small\nMedium\nLarge").get());
        button.storeMenuHistory(2);
        button.setLabel(MakeNativeString("Medium").get());
        button.setMarginValues(6, 6, 2, 2);
        button.setAccelText(MakeNativeString("F5").get());
        button.setAccelerator(0xFFC2, 1);
        button.setMnemonic(1);
        button.setFamilyValue(2);
        button.setIconId(kXoButtonIconPlain, 2001);
        button.setIconId(kXoButtonIconHover, 2002);
        button.setIconGravity(9);
        XoCustomPropertySet* set = nullptr;
        ASSERT_TRUE(button.findOrCreatePropertySet(Name("").get(), false, set));
        XoArrayRef array = nullptr;
        ASSERT_TRUE(set->ensureArray(array));
        ASSERT_TRUE(XoArrayStoreValue(array, true, Name("size").get(), MakeNativeString("m").get()));
    } else {
        button.setStyle(kXoButtonShapeMenu);
        button.setMenuModeValue(kXoButtonMenuTabbed);
        button.setText(MakeNativeString("General\nAdvanced\n(Hidden").get());
        uint16_t lines = 3;
        button.setMenuLines(&lines);
    }
}

class ButtonRecordCorpus : public ScriptErrorsFixture {};

TEST_F(ButtonRecordCorpus, SavedSeedsAreWhatTheWriterMakes) {
    bool rewrite = std::getenv("TARVISH_WRITE_BUTTON_SEEDS") != nullptr;
    for (const std::string kind : {"plain", "option", "tabbed"}) {
        XoButton button;
        Shape(button, kind);
        for (const auto& saved : kSavedVersions) {
            fs::path path = fs::path(TARVISH_BUTTON_RECORD_CORPUS) /
                            ("saved_" + std::to_string(saved.version) + "_" + kind);
            Bytes record = Written(
                [&](XoObjectOutputStream& stream) { return button.save(stream, 0, false, saved.version); });
            Bytes seed = B({saved.selector}) + Bytes(record.begin() + 1, record.end()) + B({0});
            if (rewrite) {
                std::ofstream out(path, std::ios::binary | std::ios::trunc);
                out.write(reinterpret_cast<const char*>(seed.data()), std::streamsize(seed.size()));
            }
            EXPECT_EQ(XoReadSeed(path), seed) << path;
        }
    }
}

TEST_F(ButtonRecordCorpus, EverySeedRunsThroughTheFuzzTarget) {
    EXPECT_GE(XoRunSeedCorpus(TARVISH_BUTTON_RECORD_CORPUS, LLVMFuzzerTestOneInput), 18u);
}

} // namespace
