// The graphic record reader's fuzz target over its committed seed corpus, under the sanitizers,
// in a binary of its own since each fuzz target defines the one entry point. The seeds are
// records the writer makes of each style at several versions (run with
// TARVISH_WRITE_GRAPHIC_SEEDS=1 to write them again) and damaged records.
#include "controls/graphic.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/memory.h"
#include "platform/windows/io_handle.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using namespace stacks_test;

XoPoint* Points(std::initializer_list<XoPoint> points) {
    void* block = nullptr;
    EXPECT_TRUE(XoMemoryAllocateCopy(points.begin(), points.size() * sizeof(XoPoint), block));
    return static_cast<XoPoint*>(block);
}

// The seed of one style at a version index (of the target's table).
Bytes Seed(uint32_t style, uint8_t version_index, uint32_t version) {
    XoGraphic graphic;
    graphic.setIdValue(1004);
    graphic.setNameFromCString("Seed");
    graphic.setStyleValue(style);
    graphic.setRectAndGeometry({4, 6, 80, 60});
    graphic.setLabelValue(StrUTF8("label").get());
    const uint8_t dashes[] = {3, 1};
    graphic.setDashesValue(dashes, 2);
    graphic.setFlag(true, kXoGraphicFlagDashes);
    if (style == kXoGraphicStylePolygon) graphic.takeMarkerPoints(Points({{-3, 0}, {0, -3}, {3, 0}}), 3);
    if (style == kXoGraphicStylePolygon || style == kXoGraphicStyleLine || style == kXoGraphicStyleCurve)
        graphic.takePoints(Points({{4, 6}, {50, 9}, {-32768, -32768}, {80, 66}}), 4);
    if (style == kXoGraphicStyleOval) {
        graphic.setFillGradient(XoGradientCreateDefault(graphic.getRect()));
        graphic.setStrokeGradient(XoGradientCreateDefault(graphic.getRect()));
        graphic.setMiterLimitValue(2.0f);
        graphic.setMarginValues(1, 2, 3, 4);
    }
    Bytes record =
        Written([&](XoObjectOutputStream& stream) { return graphic.save(stream, 0, false, version); });
    // The target reads after the kind byte, and a byte of the next record follows.
    return B({version_index}) + Bytes(record.begin() + 1, record.end()) + B({0});
}

TEST(GraphicRecordFuzzCorpus, EverySeedRunsThroughTheFuzzTarget) {
    const std::string folder = TARVISH_GRAPHIC_RECORD_CORPUS;
    if (std::getenv("TARVISH_WRITE_GRAPHIC_SEEDS") != nullptr) {
        struct {
            uint8_t index;
            uint32_t version;
        } versions[] = {{2, 2400}, {3, 2700}, {6, 8100}};
        for (auto [index, version] : versions) {
            for (uint32_t style = 0; style <= kXoGraphicStyleLine; style++) {
                Bytes bytes = Seed(style, index, version);
                std::ofstream out(folder + "/style" + std::to_string(style) + "_" + std::to_string(version),
                                  std::ios::binary);
                out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
            }
        }
    }
    XoRunSeedCorpus(folder, LLVMFuzzerTestOneInput);
}

} // namespace
