// Density versions of a picture: the path's suffix, the versions gathered for a base name, the
// logical size, the version a scale draws from, and the files each suffix name stands for.
#include "images/image_rep.h"

#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "graphics/image.h"
#include "images/formats/png_codec.h"
#include "images/formats/tests/image_test_support.h"
#include "images/tests/image_files_test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

// Narrows each character to a char, which is enough for the plain ASCII paths used here but would
// lose wider characters.
std::string Text(XoStringRef string) {
    std::string text;
    for (uint32_t i = 0; i < XoStringGetLength(string); ++i)
        text.push_back(char(XoStringGetCharAtIndex(string, i)));
    return text;
}

// Owns an engine string for the length of a scope, so a failed ASSERT that leaves the test early
// still releases it.
struct Str {
    XoStringRef value = nullptr;
    explicit Str(const std::string& text) { EXPECT_TRUE(XoStringCreateWithCString(text.c_str(), value)); }
    ~Str() { XoValueRelease(value); }
};

// Owns one reference to a representation, filled in by passing rep as the output of a create call.
// The destructor also runs when rep is still null, as it is after a lookup that finds nothing.
struct Rep {
    XoImageRep* rep = nullptr;
    ~Rep() { XoImageRepRelease(rep); }
};

TEST(ImagePathDensity, Split) {
    struct Case {
        const char* path;
        const char* base;
        const char* extension;
        bool suffix;
        float density;
    };
    // Base and extension joined give the path without its suffix: "icon@ultra-low.tar.gz" splits
    // at the first dot into "icon" and ".tar.gz", with density 0.25. The base keeps its folders,
    // and an "@2x" in a folder name does not count. Without a known suffix the density is 1.
    const Case cases[] = {
        {"/a/b/icon.png", "/a/b/icon", ".png", false, 1.0f},
        {"/a/b/icon@2x.png", "/a/b/icon", ".png", true, 2.0f},
        {"icon@extra-high.png", "icon", ".png", true, 2.0f},
        {"icon@ultra-low.tar.gz", "icon", ".tar.gz", true, 0.25f},
        {"icon@medium.png", "icon", ".png", true, 1.0f},
        // Suffixes are compared exactly, and only before the file name's first dot.
        {"icon@2X.png", "icon@2X", ".png", false, 1.0f},
        {"icon.v2@2x.png", "icon", ".v2@2x.png", false, 1.0f},
        {"a@2x.dir/icon", "a@2x.dir/icon", "", false, 1.0f},
        {"icon@3x", "icon@3x", "", false, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Str path(c.path);
        XoStringRef base = nullptr, extension = nullptr;
        bool suffix = false;
        // Starts at 0, so the 1.0 expected for a path without a suffix must have been written by
        // the call.
        float density = 0;
        ASSERT_TRUE(XoImagePathSplitDensity(path.value, base, extension, suffix, density));
        EXPECT_EQ(Text(base), c.base);
        EXPECT_EQ(Text(extension), c.extension);
        EXPECT_EQ(suffix, c.suffix);
        EXPECT_EQ(density, c.density);
        // Both strings belong to the caller after a successful split, even when the extension is
        // empty.
        XoValueRelease(base);
        XoValueRelease(extension);
    }
    Str empty("");
    XoStringRef base, extension;
    bool suffix;
    float density;
    // An empty path is refused, and the outputs, which were never set here, are not read or
    // released afterwards.
    EXPECT_FALSE(XoImagePathSplitDensity(empty.value, base, extension, suffix, density));
}

class DensityFiles : public XoImageFilesTest {
  protected:
    void TearDown() override {
        // Empties the cache while the system layer is still running, as the base class stops it
        // next. The Rep objects of the test body have already given up their references by then.
        XoImageRepCacheFlushAll();
        XoImageFilesTest::TearDown();
    }
    // A PNG of the size filled with the colour, at root/name.
    std::string write(const std::string& name, uint32_t width, uint32_t height, uint32_t colour) {
        XoTestBitmap bitmap(
            XoTestMakeBitmap(width, height, std::vector<uint32_t>(size_t{width} * height, colour)));
        std::vector<uint8_t> png = XoTestWritten([&](XoStreamRef stream, uint32_t& written) {
            return XoImageWritePNG(bitmap.bitmap, nullptr, nullptr, stream, written);
        });
        std::string path = (root() / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        return path;
    }
    // Tells which file a scale draws from: each file is filled with one colour, so the first pixel
    // of the locked frame identifies it. The frame's own scale is handed back through r_x_scale,
    // and both are read before the frame is unlocked.
    static uint32_t framePixel(XoImageRep* rep, float scale, float& r_x_scale) {
        XoImageFrame frame{};
        EXPECT_TRUE(rep->lockFrame(0, scale, frame));
        // If no pixel can be read this stays 0, which matches none of the colours the tests write.
        uint32_t pixel = 0;
        XoGImageGetPixel(frame.image, 0, 0, pixel);
        r_x_scale = frame.x_scale;
        rep->unlockFrame(0, frame);
        return pixel;
    }
};

TEST_F(DensityFiles, VersionsAndTheScaleTheyDrawAt) {
    std::string plain = write("icon.png", 10, 8, 0xFFFF0000u);
    write("icon@2x.png", 20, 16, 0xFF0000FFu);
    Str path(plain);
    Rep rep;
    ASSERT_TRUE(XoResolutionImageRepCreateWithPath(path.value, rep.rep));
    ASSERT_NE(rep.rep, nullptr);
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(rep.rep->getGeometry(width, height));
    // Both versions agree on the logical size: 10 × 8 at density 1, and 20 × 16 over 2.
    EXPECT_EQ(width, 10u);
    EXPECT_EQ(height, 8u);
    float x_scale = 0;
    EXPECT_EQ(framePixel(rep.rep, 1.0f, x_scale), 0xFFFF0000u);
    EXPECT_EQ(x_scale, 1.0f);
    // 1.5 lies between the versions and takes the denser one, and 3 is beyond both and takes the
    // densest there is. The frame reports its own density, 2, not the scale asked for.
    for (float scale : {1.5f, 2.0f, 3.0f}) {
        EXPECT_EQ(framePixel(rep.rep, scale, x_scale), 0xFF0000FFu) << scale;
        EXPECT_EQ(x_scale, 2.0f) << scale;
    }
    // Found again by its path; the plain file stands for the "@medium" name.
    Rep again, medium;
    ASSERT_TRUE(XoResolutionImageRepCreateWithPath(path.value, again.rep));
    // The same object is shared, yet each create call gives a reference of its own, which each Rep
    // releases.
    EXPECT_EQ(again.rep, rep.rep);
    Str medium_path((root() / "icon@medium.png").string());
    ASSERT_TRUE(XoResolutionImageRepCreateWithPath(medium_path.value, medium.rep));
    ASSERT_NE(medium.rep, nullptr);
    EXPECT_EQ(framePixel(medium.rep, 1.0f, x_scale), 0xFFFF0000u);
}

TEST_F(DensityFiles, SuffixNamesAndMissingFiles) {
    write("pic@2x.png", 4, 4, 0xFF00FF00u);
    write("pic@extra-high.png", 4, 4, 0xFFFFFF00u);
    write("big@high.png", 300, 300, 0xFF000000u);
    Str two((root() / "pic@2x.png").string());
    Rep chosen;
    ASSERT_TRUE(XoResolutionImageRepCreateWithPath(two.value, chosen.rep));
    ASSERT_NE(chosen.rep, nullptr);
    float x_scale;
    // Both files have density 2. The "@extra-high" one is yellow and wins, even though the path
    // asked for names the green "@2x" file.
    EXPECT_EQ(framePixel(chosen.rep, 2.0f, x_scale), 0xFFFFFF00u);
    // A version of density 1.5 alone gives the logical size of its pixels over 1.5.
    Str big((root() / "big.png").string());
    Rep only;
    ASSERT_TRUE(XoResolutionImageRepCreateWithPath(big.value, only.rep));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(only.rep->getGeometry(width, height));
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 200u);
    // No version at all fails; a suffix whose files are missing gives no representation.
    Str none((root() / "none.png").string()), none_high((root() / "none@high.png").string());
    Rep missing, missing_high;
    // A true result alone does not mean there is a picture: the plain name fails outright, while
    // the suffixed name succeeds with a null representation, so callers have to check both.
    EXPECT_FALSE(XoResolutionImageRepCreateWithPath(none.value, missing.rep));
    EXPECT_TRUE(XoResolutionImageRepCreateWithPath(none_high.value, missing_high.rep));
    EXPECT_EQ(missing_high.rep, nullptr);
    // Neither lookup leaves an error pending, not even the one that returned false.
    EXPECT_FALSE(XoErrorIsPending());
}

} // namespace
