// The image record: the bytes of a stored PNG as installer stacks hold it, the legacy run-length
// forms, lengths beyond the record refused before anything is allocated, and the record fuzz
// target over its committed seeds (records of every kind at every version). Run it with
// TARVISH_WRITE_IMAGE_RECORD_SEEDS=1 to write the seeds again.
#include "foundation/io/system_process.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/memory.h"
#include "images/formats/png_codec.h"
#include "images/formats/rle.h"
#include "images/formats/tests/image_test_support.h"
#include "images/image.h"
#include "platform/windows/io_handle.h"
#include "stacks/font_table.h"
#include "stacks/stack_file_io.h"
#include "stacks/tests/stack_streams_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Checks that image records survive saving and loading unchanged and that damaged ones are
// refused. The tests build an image with MakeImage, turn it into bytes with Saved, read those into
// a fresh image with Load, and mostly compare a second save with the first. Saved keeps the
// leading kind byte while Load drops it, so the two fit together as they stand. The last test
// feeds stored seeds to the fuzz target declared here, after writing them anew when asked.
int XoImageRecordFuzzInput(const uint8_t* data, size_t size);

namespace {

using namespace stacks_test;

class ImageRecord : public testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(XoSInitialize()); }
    static void TearDownTestSuite() { XoSFinalize(); }
};

Bytes PNGOf(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    XoTestBitmap bitmap(XoTestMakeBitmap(width, height, pixels));
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
    });
}

Bytes Saved(XoImage& image, uint32_t version) {
    Bytes bytes =
        Written([&](XoObjectOutputStream& stream) { return image.save(stream, 0, false, version); });
    XoLogicalFontTableFinish();
    return bytes;
}

// The low size bytes of the value, highest first: BE(0x1234, 4) gives 00 00 12 34. The size must
// not exceed 4, since shifting a 32-bit value by 32 or more is undefined.
Bytes BE(uint32_t value, int size) {
    Bytes bytes;
    for (int i = size - 1; i >= 0; --i)
        bytes.push_back(uint8_t(value >> (8 * i)));
    return bytes;
}

// The record without its kind byte, followed by the next record's kind byte (a card's), as in a file.
uint32_t Load(XoImage& image, const Bytes& record, uint32_t version) {
    // The record must not be empty, as its first byte is skipped. The switch at 7000 is the same
    // one the fuzz target's reader uses, so the two must change together.
    Input input(Bytes(record.begin() + 1, record.end()) + B({4}), version >= 7000);
    return image.load(*input, version);
}

// The caller deletes the image. Its rectangle is 3 by 2, whatever the size of the picture set
// later.
XoImage* MakeImage(uint32_t id, const char* name) {
    auto* image = new XoImage();
    image->setIdValue(id);
    image->setNameFromCString(name);
    image->setRectAndGeometry(XoRectangle{10, 20, 3, 2});
    return image;
}

// Pins the exact byte layout by putting the expected record together from separately written
// parts, so a change that save and load make alike still fails here.
TEST_F(ImageRecord, StoredPNGAsInstallerStacksHoldIt) {
    Bytes png = PNGOf(3, 2, {0xFFFF0000u, 0xFF00FF00u});
    XoImage* image = MakeImage(1003, "Logo");
    ASSERT_TRUE(image->setResidentData(png.data(), uint32_t(png.size())));
    image->setFlag(true, kXoCompressedImagePNG);
    // Naming the base class calls its save directly, which writes just the part common to all
    // objects and not the picture.
    Bytes object =
        Written([&](XoObjectOutputStream& stream) { return image->XoObject::save(stream, 0, false, 8100); });
    Bytes sets = Written([&](XoObjectOutputStream& stream) { return image->savePropertySets(stream, 8100); });
    Bytes record = Saved(*image, 8100);
    EXPECT_EQ(record,
              B({14}) + object + BE(uint32_t(png.size()), 4) + png + BE(0, 4) + B({0, 1, 0, 1}) + sets);

    XoImage back;
    ASSERT_EQ(Load(back, record, 8100), kXoIOStatusOk);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(back.getNaturalSize(width, height));
    EXPECT_EQ(width, 3u);
    // The test sets no repeat count, so -1 is what an image has by default after loading.
    EXPECT_EQ(back.getRepeatCount(), -1);
    const uint8_t* bytes;
    uint32_t length;
    back.getStoredBytes(bytes, length);
    // The PNG must come back byte for byte; equal pixels after a new encoding would not do.
    EXPECT_EQ(Bytes(bytes, bytes + length), png);
    EXPECT_EQ(Saved(back, 8100), record);
    delete image;
}

TEST_F(ImageRecord, SettingsOfTheExtendedBlockAndTheAngle) {
    Bytes png = PNGOf(3, 2, {});
    XoImage* image = MakeImage(1004, "Turned");
    ASSERT_TRUE(image->setResidentData(png.data(), uint32_t(png.size())));
    image->setFlag(true, kXoCompressedImagePNG);
    image->setResizeQuality(kXoImageResizeGood);
    image->setCenterRect(XoImageCenterRect{1, 2, 3, 4});
    // Stored as an angle from 0 up: -90 + 360 is the 270 expected below.
    image->setAngle(-90);
    image->setRepeatCount(3);
    image->setHotSpot(2, 1);
    for (uint32_t version : {7000u, 8100u}) {
        Bytes record = Saved(*image, version);
        // A fresh image for each version, so that no setting can carry over from the previous
        // load.
        XoImage back;
        ASSERT_EQ(Load(back, record, version), kXoIOStatusOk) << version;
        EXPECT_EQ(back.getResizeQuality(), kXoImageResizeGood);
        EXPECT_EQ(back.getCenterRect().left, 1);
        EXPECT_EQ(back.getCenterRect().bottom, 4);
        EXPECT_EQ(back.getAngle(), 270);
        EXPECT_EQ(back.getRepeatCount(), 3);
        EXPECT_EQ(back.getHotSpotX(), 2);
        // Also covers what isn't compared singly above, such as the other two sides of the centre
        // rectangle: whatever the record holds must be written again the same.
        EXPECT_EQ(Saved(back, version), record) << version;
    }
    delete image;
}

TEST_F(ImageRecord, LegacyRunLengthPicturesKeepTheirPixels) {
    XoTestBitmap two(XoTestMakeBitmap(4, 2, {0xFFFF0000u, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFFFFFFu}));
    XoCompressedImage* compressed;
    ASSERT_TRUE(XoImageCompressRLE(two.bitmap, compressed));
    XoImage* image = MakeImage(1005, "Old");
    ASSERT_TRUE(image->setCompressedImage(compressed));
    // Freed before the image is used, so the loop below passes only if the image holds data of its
    // own.
    XoCompressedImageDestroy(compressed);
    for (uint32_t version : {2400u, 5500u, 8100u}) {
        Bytes record = Saved(*image, version);
        XoImage back;
        ASSERT_EQ(Load(back, record, version), kXoIOStatusOk) << version;
        XoImageBitmap* pixels = nullptr;
        // The locked bitmap belongs to the representation and must be given back through
        // unlockBitmapFrame before the image goes out of scope.
        ASSERT_TRUE(back.getRep() != nullptr && back.getRep()->lockBitmapFrame(0, 1.0f, pixels)) << version;
        EXPECT_EQ(XoTestPixels(pixels), XoTestPixels(two.bitmap)) << version;
        back.getRep()->unlockBitmapFrame(0, pixels);
        EXPECT_EQ(Saved(back, version), record) << version;
    }
    delete image;
}

TEST_F(ImageRecord, LengthsBeyondTheRecordAreRefused) {
    Bytes png = PNGOf(2, 2, {});
    XoImage* image = MakeImage(1006, "Cut");
    ASSERT_TRUE(image->setResidentData(png.data(), uint32_t(png.size())));
    image->setFlag(true, kXoCompressedImagePNG);
    Bytes record = Saved(*image, 8100);
    delete image;
    // The picture's length is the u32 right before the PNG signature.
    size_t at = 0;
    // Looks for the first two bytes of the PNG signature. The bound keeps at + 1 inside the
    // record.
    while (at + 4 < record.size() && !(record[at] == 0x89 && record[at + 1] == 'P'))
        ++at;
    // The loop below overwrites the four bytes before this position, so they have to exist.
    ASSERT_GT(at, 4u);
    // The first length is near the 32-bit limit, where adding 16 wraps to 0, so a check that adds
    // before comparing would let it through. The second is a believable length that simply runs
    // past the data.
    for (uint32_t length : {0xFFFFFFF0u, uint32_t(png.size() + 1000)}) {
        Bytes hostile = record;
        Bytes claimed = BE(length, 4);
        std::copy(claimed.begin(), claimed.end(), hostile.begin() + long(at - 4));
        XoImage back;
        EXPECT_EQ(Load(back, hostile, 8100), kXoIOStatusError) << length;
        // A refused record must leave no half-made picture behind.
        EXPECT_EQ(back.getRep(), nullptr);
    }
    // Cut short anywhere, the record is a read error.
    for (size_t cut : {record.size() - 1, at + 8, at - 2, size_t(20)}) {
        XoImage back;
        // Built by hand instead of through Load, which would append the next record's kind byte
        // after the cut.
        Input input(Bytes(record.begin() + 1, record.begin() + long(cut)));
        // Any failure status will do here, whereas the false lengths above must give exactly
        // kXoIOStatusError.
        EXPECT_NE(back.load(*input, 8100), kXoIOStatusOk) << cut;
    }
}

// The seeds: records of every kind at every version, with the version byte in front.
void WriteSeeds(const std::filesystem::path& folder) {
    // The image is borrowed: several seeds share one, so the images are deleted once at the end
    // and not per seed.
    struct Seed {
        const char* name;
        uint8_t version_index;
        XoImage* image;
    };
    Bytes png = PNGOf(3, 2, {0xFFFF0000u, 0x80FFFFFFu});
    XoImage* stored = MakeImage(1003, "Stored");
    stored->setResidentData(png.data(), uint32_t(png.size()));
    stored->setFlag(true, kXoCompressedImagePNG);
    stored->setResizeQuality(kXoImageResizeBest);
    stored->setCenterRect(XoImageCenterRect{1, 1, 2, 2});
    stored->setAngle(45);
    // Unlike the picture in the run-length test above, this one is given a fully transparent
    // pixel.
    XoTestBitmap two(XoTestMakeBitmap(4, 2, {0xFFFF0000u, 0xFFFFFFFFu, 0xFFFF0000u, 0}));
    XoCompressedImage* compressed = nullptr;
    XoImageCompressRLE(two.bitmap, compressed);
    XoImage* legacy = MakeImage(1004, "Legacy");
    legacy->setCompressedImage(compressed);
    XoCompressedImageDestroy(compressed);
    XoImage* referenced = MakeImage(1005, "Referenced");
    // Only the flag is set; no file name is given.
    referenced->setFlag(true, kXoImageFlagHasFileName);
    XoImage* empty = MakeImage(1006, "Empty");
    const Seed seeds[] = {
        {"stored_png_8100", 4, stored}, {"stored_png_7000", 3, stored}, {"stored_png_2700", 1, stored},
        {"legacy_8100", 4, legacy},     {"legacy_2400", 0, legacy},     {"referenced_8100", 4, referenced},
        {"empty_5500", 2, empty},
    };
    // Must list the same versions in the same order as the fuzz target's table, because the index
    // becomes the seed's first byte: 3 saves at 7000 here and selects 7000 again there.
    const uint32_t versions[] = {2400, 2700, 5500, 7000, 8100};
    for (const Seed& seed : seeds) {
        Bytes record = Saved(*seed.image, versions[seed.version_index]);
        // The version byte takes the place of the kind byte. No card byte is added at the end,
        // since the fuzz target appends its own.
        Bytes bytes = B({seed.version_index}) + Bytes(record.begin() + 1, record.end());
        // Binary mode keeps Windows from turning line feed bytes into two. The temporary stream
        // closes the file at the end of the statement.
        std::ofstream(folder / seed.name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    for (XoImage* image : {stored, legacy, referenced, empty})
        delete image;
}

TEST_F(ImageRecord, FuzzSeeds) {
    // Writing comes first, so new seeds are run in the same pass.
    if (std::getenv("TARVISH_WRITE_IMAGE_RECORD_SEEDS") != nullptr) WriteSeeds(TARVISH_IMAGE_RECORD_CORPUS);
    // A count of zero fails, so a missing or empty seed folder can't pass unnoticed.
    EXPECT_GT(XoRunSeedCorpus(TARVISH_IMAGE_RECORD_CORPUS, XoImageRecordFuzzInput), 0u);
}

} // namespace
