// XBM reading: "#define" lines for the size and hot spot, then the bits as C
// hexadecimal bytes.
#include "foundation/text/string.h"
#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/text_lines.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

// Turns XBM text into a 32-bit bitmap in two stages that share one stream. readHeaderOnly consumes
// the #define lines and the line opening the bits array, and settles size, hot spot and name;
// decode then goes on from the next line, so it depends on the stream standing where the header
// stage left it. Both stages read through XoImageReadLine with the capacity below, and give up
// with false when the text ends early.
constexpr size_t kLineCapacity = 128;

// Base 0 lets the prefix choose the base, so "0x10" gives 16 and "010" gives 8. Blanks may
// surround the number, but other trailing text fails, as does a value outside the range of long,
// which shows only in errno and is why errno is cleared first.
bool ParseInteger(const std::string& text, long& r_value) {
    const char* start = text.c_str();
    char* end;
    errno = 0;
    long value = std::strtol(start, &end, 0);
    if (end == start || errno != 0) return false;
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0') return false;
    r_value = value;
    return true;
}

class XBMLoader final : public XoSingleFrameLoader<XBMLoader, kXoImageFormatXBM> {
  public:
    using XoSingleFrameLoader::XoSingleFrameLoader;

  private:
    friend XoSingleFrameLoader;
    bool readHeaderOnly(Header& r_header) {
        static const char* const kSuffixes[] = {"_width",  "_height",  "_x_hot",          "_y_hot",
                                                "_format", "_ncolors", "_chars_per_pixel"};
        std::string line, base;
        bool have_base = false;
        long width = 0, height = 0, hot_x = 0, hot_y = 0;
        for (;;) {
            if (!XoImageReadLine(stream(), kLineCapacity, line)) return false;
            if (line.empty() || line[0] != '#') break;
            if (line.compare(0, 8, "#define ") != 0) return false;
            size_t start = line.find_first_not_of(" \t", 8);
            if (start == std::string::npos) return false;
            size_t end = line.find(' ', start);
            std::string name = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
            long value;
            if (end == std::string::npos || !ParseInteger(line.substr(end), value)) return false;
            for (size_t k = 0; k < std::size(kSuffixes); ++k) {
                size_t length = std::strlen(kSuffixes[k]);
                if (name.size() < length || name.compare(name.size() - length, length, kSuffixes[k]) != 0)
                    continue;
                std::string stem = name.substr(0, name.size() - length);
                // The first name with a known suffix fixes the stem: "#define cat_width 16" makes
                // it "cat". Later names with another stem are ignored.
                if (!have_base) base = stem, have_base = true;
                if (stem != base) break;
                // The size also puts the hot spot at the centre, so width 16 gives 8 until a later
                // _x_hot line replaces it.
                if (k == 0)
                    width = value, hot_x = value / 2;
                else if (k == 1)
                    height = value, hot_y = value / 2;
                else if (k == 2)
                    hot_x = value;
                else if (k == 3)
                    hot_y = value;
                break;
            }
        }
        if (!have_base || width <= 0 || height <= 0 || line.find(base + "_bits[] = {") == std::string::npos ||
            !XoImageSizeIsWithinBudget(uint64_t(width), uint64_t(height)))
            return false;
        XoStringRef name = nullptr;
        if (!XoStringCreateWithNativeChars(base.data(), uint32_t(base.size()), name)) return false;
        r_header = {uint32_t(width),
                    uint32_t(height),
                    uint32_t(hot_x < 0 ? 0 : hot_x),
                    uint32_t(hot_y < 0 ? 0 : hot_y),
                    name,
                    1};
        return true;
    }

    bool decode(XoImageBitmap* bitmap) {
        std::string line;
        size_t at = 0;
        // Rows are padded to whole bytes: width 10 takes two, and the last six bits go unused.
        uint32_t row_bytes = (width() + 7) / 8;
        for (uint32_t y = 0; y < height(); ++y) {
            uint32_t* out = XoImageBitmapRow(bitmap, y);
            for (uint32_t k = 0; k < row_bytes; ++k) {
                unsigned long value;
                for (;;) {
                    const char* start = line.c_str() + at;
                    char* end;
                    value = std::strtoul(start, &end, 16);
                    // Without a number in the rest of the line, the next line is fetched. After a
                    // number, the extra step skips its comma.
                    if (end != start) {
                        at = size_t(end - line.c_str());
                        if (at < line.size()) ++at;
                        break;
                    }
                    if (!XoImageReadLine(stream(), kLineCapacity, line)) return false;
                    at = 0;
                }
                // The lowest bit is the leftmost pixel: 0x05 turns pixels 0 and 2 of the eight
                // white.
                for (uint32_t bit = 0; bit < 8 && k * 8 + bit < width(); ++bit)
                    out[k * 8 + bit] = (value >> bit & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
            }
        }
        return true;
    }
};

} // namespace

XoImageLoader* XoXBMLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) XBMLoader(stream, options);
}
