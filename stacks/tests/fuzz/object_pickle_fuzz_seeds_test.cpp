// The unpickler's fuzz target over its committed corpora, under the sanitizers, in a binary of its
// own since each fuzz target defines the one entry point. The seed corpus holds what the writer
// makes of every kind (three legacy copies or one 8100 copy, two records, a card with its
// controls, a stack); a test compares them with what it makes today, so that a change of the
// format shows (TARVISH_WRITE_OBJECT_PICKLE_SEEDS=1 writes them again). Every hostile pickle must
// be refused with nothing made: nothing comes back and the destination stays as it was.
#include "fields/styled_text_carrier.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/data.h"
#include "foundation/values/value_utilities.h"
#include "stacks/object_paste.h"
#include "stacks/object_pickle.h"
#include "stacks/tests/pickle_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

namespace fs = std::filesystem;

XoSeedBytes BytesOf(XoDataRef data) {
    std::span<const uint8_t> span = XoDataGetSpan(data);
    return XoSeedBytes(span.begin(), span.end());
}

XoSeedBytes Pickle(std::vector<XoObject*> objects) {
    XoDataRef data = nullptr;
    EXPECT_TRUE(XoPickleObjectsToData(objects, data));
    XoSeedBytes bytes = BytesOf(data);
    XoValueRelease(data);
    return bytes;
}

class ObjectPickleCorpus : public testing::Test, public PickleDeck {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(makeDeck()); }
    void TearDown() override { deleteDeck(); }
};

TEST_F(ObjectPickleCorpus, SeedsAreWhatTheWriterMakes) {
    XoDataRef stack_data = nullptr;
    ASSERT_TRUE(XoPickleObjectToData(stack, 0, stack_data));
    XoStyledText carrier;
    XoDataRef carrier_data = nullptr;
    ASSERT_TRUE(XoPickleObjectToData(&carrier, 0, carrier_data));
    const std::pair<const char*, XoSeedBytes> seeds[] = {
        {"button", Pickle({button})},
        {"field", Pickle({field})},
        {"graphic", Pickle({graphic})},
        {"scrollbar", Pickle({scrollbar})},
        {"image", Pickle({image})},
        {"magnifier", Pickle({magnifier})},
        {"colour_palette", Pickle({palette})},
        {"group_nested", Pickle({group})},
        {"field_and_button", Pickle({field, button})},
        {"card_with_controls", Pickle({one})},
        {"stack_8100", BytesOf(stack_data)},
        {"styled_text_8100", BytesOf(carrier_data)},
    };
    XoValueRelease(stack_data);
    XoValueRelease(carrier_data);
    bool rewrite = std::getenv("TARVISH_WRITE_OBJECT_PICKLE_SEEDS") != nullptr;
    for (const auto& [name, bytes] : seeds) {
        fs::path path = fs::path(TARVISH_OBJECT_PICKLE_CORPUS) / name;
        if (rewrite) {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        EXPECT_EQ(XoReadSeed(path), bytes) << path;
    }
}

TEST_F(ObjectPickleCorpus, EverySeedRunsThroughTheFuzzTargetAndReads) {
    auto reads = [this](const fs::path& file, const XoSeedBytes& bytes) {
        XoDataRef data = nullptr;
        ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
        XoObject* ring = XoUnpickleObjects(data, stack);
        EXPECT_NE(ring, nullptr) << file;
        XoPickleDeleteObjects(ring);
        XoValueRelease(data);
    };
    EXPECT_GE(XoRunSeedCorpus(TARVISH_OBJECT_PICKLE_CORPUS, LLVMFuzzerTestOneInput, {.each = reads}), 12u);
}

TEST_F(ObjectPickleCorpus, HostilePicklesAreRefusedWithNothingMade) {
    uint32_t controls = 0;
    for (XoObject* c = stack->getControls(); c != nullptr && (controls == 0 || c != stack->getControls());
         c = static_cast<XoObject*>(c->next()))
        controls++;
    uint32_t cards = stack->countCards();
    auto refused = [&](const fs::path& file, const XoSeedBytes& bytes) {
        XoDataRef data = nullptr;
        ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data));
        XoObject* last = nullptr;
        EXPECT_FALSE(XoPasteObjectData(data, stack, last)) << file;
        EXPECT_EQ(last, nullptr);
        XoValueRelease(data);
        uint32_t now = 0;
        for (XoObject* c = stack->getControls(); c != nullptr && (now == 0 || c != stack->getControls());
             c = static_cast<XoObject*>(c->next()))
            now++;
        EXPECT_EQ(now, controls) << file;
        EXPECT_EQ(stack->countCards(), cards) << file;
    };
    EXPECT_GE(XoRunSeedCorpus(TARVISH_OBJECT_PICKLE_HOSTILE, LLVMFuzzerTestOneInput, {.each = refused}), 8u);
}

} // namespace
