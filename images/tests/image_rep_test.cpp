// Image representations: decoding on demand and keeping frames, the cache's sharing by name
// and its byte limit, raw pixel data, legacy records, resampled copies and unreadable files.
#include "images/image_rep.h"

#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "graphics/image.h"
#include "images/formats/png_codec.h"
#include "images/formats/rle.h"
#include "images/formats/tests/image_test_support.h"
#include "images/tests/image_files_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives its reference back when the scope ends, so an ASSERT that leaves the test early does not
// leak the representation. A holder must not be copied, as both copies would release the same
// single reference.
struct RepHolder {
    XoImageRep* rep = nullptr;
    ~RepHolder() { XoImageRepRelease(rep); }
};

// Pixels are given row by row from the top left, and the list may be shorter than the picture: the
// first test passes 4 values for 3 x 2 and reads the rest back as opaque black. The picture goes
// through the real PNG writer, so the tests decode genuine files.
std::vector<uint8_t> PNGOf(uint32_t width, uint32_t height, const std::vector<uint32_t>& pixels) {
    XoTestBitmap bitmap(XoTestMakeBitmap(width, height, pixels));
    return XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
        return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
    });
}

TEST(ImageRep, ResidentDecodesOnDemandAndKeepsFrames) {
    std::vector<uint8_t> png = PNGOf(3, 2, {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0x80FFFFFFu});
    RepHolder holder;
    ASSERT_TRUE(XoImageRepCreateResident(png.data(), uint32_t(png.size()), holder.rep));
    XoImageRep* rep = holder.rep;
    EXPECT_EQ(rep->getType(), kXoImageRepResident);
    EXPECT_EQ(rep->getDataCompression(), kXoCompressedImagePNG);
    // The duration starts at 7 so that the 0 expected below can only come from the call itself.
    uint32_t width = 0, height = 0, duration = 7;
    ASSERT_TRUE(rep->getGeometry(width, height));
    EXPECT_EQ(width, 3u);
    EXPECT_EQ(height, 2u);
    EXPECT_EQ(rep->getFrameCount(), 1u);
    ASSERT_TRUE(rep->getFrameDuration(0, duration));
    EXPECT_EQ(duration, 0u);
    EXPECT_DOUBLE_EQ(XoImageRepGetDensity(rep), 72.0);

    XoImageBitmap* bitmap = nullptr;
    // Frames count from 0, so index 1 is already past the end of a picture with one frame.
    EXPECT_FALSE(rep->lockBitmapFrame(1, 1.0f, bitmap));
    ASSERT_TRUE(rep->lockBitmapFrame(0, 1.0f, bitmap));
    // A lent bitmap holds a reference of its own: 2 while it is out, 1 again after the unlock.
    // Each successful lock therefore needs its unlock, or the representation is never freed.
    EXPECT_EQ(rep->m_references, 2u);
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 0, 0), 0xFFFF0000u);
    // The fourth value of the list lands at (0, 1) because the rows are 3 wide. Pixel (1, 1) was
    // not in the list.
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 0, 1), 0x80FFFFFFu);
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 1, 1), 0xFF000000u);
    // A change to a bitmap lent before the picture was ever drawn is kept.
    XoImageBitmapSetPixel(bitmap, 2, 1, 0xFF123456u);
    // Taken while the bitmap is still out; the usage must rise on the unlock, when the
    // representation keeps the frame made from it.
    uint32_t before = XoImageRepCacheGetUsage();
    rep->unlockBitmapFrame(0, bitmap);
    EXPECT_EQ(rep->m_references, 1u);
    EXPECT_GT(XoImageRepCacheGetUsage(), before);

    XoImageFrame frame{};
    ASSERT_TRUE(rep->lockFrame(0, 1.0f, frame));
    uint32_t pixel = 0;
    ASSERT_TRUE(XoGImageGetPixel(frame.image, 2, 1, pixel));
    EXPECT_EQ(pixel, 0xFF123456u);
    rep->unlockFrame(0, frame);

    // Once drawable frames exist, a lent bitmap is decoded afresh and changes to it are dropped.
    ASSERT_TRUE(rep->lockBitmapFrame(0, 1.0f, bitmap));
    // The PNG bytes still hold black at this place, while the kept frame holds 0xFF123456. Reading
    // black shows that this bitmap came from the data and not from the frame.
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 2, 1), 0xFF000000u);
    XoImageBitmapSetPixel(bitmap, 2, 1, 0xFFABCDEFu);
    rep->unlockBitmapFrame(0, bitmap);
    ASSERT_TRUE(rep->lockFrame(0, 1.0f, frame));
    ASSERT_TRUE(XoGImageGetPixel(frame.image, 2, 1, pixel));
    EXPECT_EQ(pixel, 0xFF123456u);
    rep->unlockFrame(0, frame);
}

// Creating a representation does not check the bytes, so it succeeds even for junk. The failure
// shows up only when a frame is asked for.
TEST(ImageRep, UnreadableDataHasNoFrames) {
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::vector<uint8_t> png = PNGOf(2, 2, {});
    // A PNG signature takes 8 bytes and the header chunk 25, so 40 bytes keep the whole header and
    // stop 7 bytes into the next chunk. No pixel data survives.
    const std::vector<uint8_t> truncated(png.begin(), png.begin() + 40);
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>(junk, junk + 10), truncated}) {
        RepHolder holder;
        ASSERT_TRUE(XoImageRepCreateResident(bytes.data(), uint32_t(bytes.size()), holder.rep));
        uint32_t width, height;
        XoImageFrame frame{};
        XoImageBitmap* bitmap;
        EXPECT_FALSE(holder.rep->lockFrame(0, 1.0f, frame));
        EXPECT_FALSE(holder.rep->lockBitmapFrame(0, 1.0f, bitmap));
        // Only the junk is 10 bytes long. The truncated file still has its header with the width
        // and height, so nothing is claimed here about its geometry.
        if (bytes.size() == 10) {
            EXPECT_FALSE(holder.rep->getGeometry(width, height));
            EXPECT_EQ(holder.rep->getFrameCount(), 0u);
            EXPECT_EQ(holder.rep->getDataCompression(), 0u);
        }
        // Drops any error the failed locks left pending, so that it does not carry over into the
        // next round or another test.
        XoErrorReset();
    }
}

// Has its own name because GoogleTest does not let TEST and TEST_F share a suite name, and
// ImageRep is used with TEST.
class ImageRepFiles : public XoImageFilesTest {};

TEST_F(ImageRepFiles, FileNamesShareOneRepresentation) {
    XoStringRef name, other;
    ASSERT_TRUE(XoStringCreateWithCString("no such folder/picture.png", name));
    // Differs from the first name only in the case of its letters, which is enough to get a
    // separate representation.
    ASSERT_TRUE(XoStringCreateWithCString("No Such Folder/picture.png", other));
    RepHolder first, second, third;
    ASSERT_TRUE(XoImageRepCreateWithFileName(name, first.rep));
    ASSERT_TRUE(XoImageRepCreateWithFileName(name, second.rep));
    ASSERT_TRUE(XoImageRepCreateWithFileName(other, third.rep));
    EXPECT_EQ(first.rep, second.rep);
    // Both holders point at one object, and each owns one of its two references.
    EXPECT_EQ(first.rep->m_references, 2u);
    EXPECT_NE(first.rep, third.rep);
    EXPECT_EQ(first.rep->getType(), kXoImageRepReferenced);
    // A file that is not there is no picture.
    uint32_t width, height;
    EXPECT_FALSE(first.rep->getGeometry(width, height));
    // The missing file is reported through the return value alone, with no error left behind.
    EXPECT_FALSE(XoErrorIsPending());
    XoValueRelease(name);
    XoValueRelease(other);
}

TEST(ImageRep, LimitFlushesOthersButNotTheOneLoading) {
    std::vector<uint8_t> png = PNGOf(8, 8, {0xFF00FF00u});
    RepHolder a, b;
    ASSERT_TRUE(XoImageRepCreateResident(png.data(), uint32_t(png.size()), a.rep));
    ASSERT_TRUE(XoImageRepCreateResident(png.data(), uint32_t(png.size()), b.rep));
    uint32_t limit = XoImageRepCacheGetLimit();
    // 256 x 1024 x 1024 bytes, the limit in force when no test has changed it.
    EXPECT_EQ(limit, 268435456u);
    // The cast is unchecked, so this may be used only on cacheable representations. A byte count
    // of 0 means that no decoded frames are held.
    auto drawn = [](XoImageRep* rep) {
        return static_cast<XoCacheableImageRep*>(rep)->getFrameByteCount() != 0;
    };
    XoImageFrame frame{};
    ASSERT_TRUE(a.rep->lockFrame(0, 1.0f, frame));
    a.rep->unlockFrame(0, frame);
    EXPECT_TRUE(drawn(a.rep));
    // Lowering the limit takes effect at once, without waiting for the next decode. The frame was
    // unlocked before, so it may go.
    XoImageRepCacheSetLimit(0);
    EXPECT_FALSE(drawn(a.rep));
    // A flushed representation decodes again when next used, and keeps what it decoded while it
    // converts.
    uint32_t pixel = 0;
    ASSERT_TRUE(a.rep->lockFrame(0, 1.0f, frame));
    EXPECT_TRUE(drawn(a.rep));
    ASSERT_TRUE(XoGImageGetPixel(frame.image, 0, 0, pixel));
    EXPECT_EQ(pixel, 0xFF00FF00u);
    a.rep->unlockFrame(0, frame);
    ASSERT_TRUE(b.rep->lockFrame(0, 1.0f, frame));
    // Even with a limit of 0 the representation being loaded keeps its own frames; otherwise the
    // lock would have nothing to lend.
    EXPECT_TRUE(drawn(b.rep));
    b.rep->unlockFrame(0, frame);
    // The limit and the cache are shared by the whole process, so both are put back for the tests
    // that follow.
    XoImageRepCacheSetLimit(limit);
    XoImageRepCacheFlushAll();
}

TEST(ImageRep, PixelDataFillsMissingWords) {
    // Two whole words and a partial one for a 2 x 2 picture, in ARGB byte order.
    const uint8_t words[] = {0xFF, 0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0xFF, 0xFF};
    XoDataRef data;
    ASSERT_TRUE(XoDataCreateWithBytes(words, sizeof words, data));
    RepHolder holder;
    ASSERT_TRUE(XoImageRepCreatePixelData(data, 2, 2, kXoImagePixelFormatARGB, false, holder.rep));
    // The pixels are read only after this release, so the representation cannot rely on the
    // caller's reference.
    XoValueRelease(data);
    EXPECT_EQ(holder.rep->getDataCompression(), 0u);
    XoImageBitmap* bitmap;
    ASSERT_TRUE(holder.rep->lockBitmapFrame(0, 1.0f, bitmap));
    // The picture needs 16 bytes and has 10. The two left over do not make a partial pixel: the
    // third word is replaced whole, just like the fourth, which has no bytes at all.
    EXPECT_EQ(XoTestPixels(bitmap),
              (std::vector<uint32_t>{0xFF102030u, 0x40506070u, 0x01000000u, 0x01000000u}));
    EXPECT_TRUE(bitmap->has_transparency);
    holder.rep->unlockBitmapFrame(0, bitmap);
}

TEST(ImageRep, LegacyRecordsAndResampledCopies) {
    XoTestBitmap source(XoTestMakeBitmap(2, 2, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}));
    XoCompressedImage* record;
    ASSERT_TRUE(XoImageCompressRLE(source.bitmap, record));
    RepHolder legacy, resampled;
    ASSERT_TRUE(XoImageRepCreateCompressed(record, legacy.rep));
    // The record stays the caller's and is destroyed before the representation is first used, so
    // the representation must not point into it.
    XoCompressedImageDestroy(record);
    EXPECT_EQ(legacy.rep->getType(), kXoImageRepCompressed);
    EXPECT_NE(XoImageRepGetCompressed(legacy.rep), nullptr);
    uint32_t width, height;
    ASSERT_TRUE(legacy.rep->getGeometry(width, height));
    EXPECT_EQ(width, 2u);

    ASSERT_TRUE(XoImageRepCreateResampled(4, 2, true, false, legacy.rep, resampled.rep));
    // A match needs the same size, flags and source. Changing one flag breaks it, and so does
    // passing a representation that is not a resampled copy, even when it is the source itself.
    EXPECT_TRUE(XoImageRepResampledMatches(resampled.rep, 4, 2, true, false, legacy.rep));
    EXPECT_FALSE(XoImageRepResampledMatches(resampled.rep, 4, 2, false, false, legacy.rep));
    EXPECT_FALSE(XoImageRepResampledMatches(legacy.rep, 4, 2, true, false, legacy.rep));
    ASSERT_TRUE(resampled.rep->getGeometry(width, height));
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 2u);
    XoImageBitmap* bitmap;
    ASSERT_TRUE(resampled.rep->lockBitmapFrame(0, 1.0f, bitmap));
    // Flipped: blue on the left, red on the right.
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 0, 0), 0xFF0000FFu);
    EXPECT_EQ(XoImageBitmapGetPixel(bitmap, 3, 1), 0xFFFF0000u);
    resampled.rep->unlockBitmapFrame(0, bitmap);
}

TEST(ImageRep, DataChoosesItsKind) {
    const uint8_t drawing[] = {'T', 'v', 'D', 0, 0, 0, 0x20, 0x41, 0x66, 0x66, 0xA6, 0x40};
    XoDataRef data;
    ASSERT_TRUE(XoDataCreateWithBytes(drawing, sizeof drawing, data));
    RepHolder vector, resident;
    ASSERT_TRUE(XoImageRepCreateWithData(data, vector.rep));
    XoValueRelease(data);
    EXPECT_EQ(vector.rep->getType(), kXoImageRepVector);
    EXPECT_EQ(vector.rep->getDataCompression(), kXoCompressedImageDrawing);
    uint32_t width, height;
    ASSERT_TRUE(vector.rep->getGeometry(width, height));
    EXPECT_EQ(width, 10u); // 10.0
    EXPECT_EQ(height, 6u); // 5.2 rounded up
    XoImageFrame frame{};
    // A drawing can tell its size but lends no frame of pixels here, so a successful getGeometry
    // does not promise that lockFrame will work.
    EXPECT_FALSE(vector.rep->lockFrame(0, 1.0f, frame));
    // The first two bytes alone are not enough to be taken for a drawing, so the data falls back
    // to the resident kind instead of being refused.
    ASSERT_TRUE(XoDataCreateWithBytes(drawing, 2, data));
    ASSERT_TRUE(XoImageRepCreateWithData(data, resident.rep));
    XoValueRelease(data);
    EXPECT_EQ(resident.rep->getType(), kXoImageRepResident);
}

} // namespace
