// XPM reading: the values line, one line per colour with its context keys, then
// the rows of pixel keys. Colour names are looked up through the options'
// callback (the display's).
#include "foundation/values/error.h"
#include "images/formats/image_budget.h"
#include "images/formats/image_codecs.h"
#include "images/formats/text_lines.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// Decodes XPM text by building a table from pixel key to 32-bit colour and then looking up each
// pixel in it. readHeaderOnly checks the opening lines, stores the characters per pixel and fills
// the table through ColourLine and Colour; decode reads the pixel rows that follow on the same
// stream, so it must run second. A colour of 0 stands for transparent throughout, while other
// colours get a full alpha byte.
constexpr size_t kLineCapacity = 2048;
// Characters per pixel beyond this make no sense (only the last four count in a
// key).
constexpr int kMaxCharsPerPixel = 31;

// The rank of a context key, or −1 for another word.
int ContextRank(const std::string& word) {
    // The order is the order of preference: a "c" value (4) beats "g" (3), "g4" (2), "m" (1) and
    // "s" (0).
    static const char* const kKeys[] = {"s", "m", "g4", "g", "c"};
    for (int i = 0; i < 5; ++i)
        if (word == kKeys[i]) return i;
    return -1;
}

// Packs the characters as base-256 digits, so "ab" gives 97 * 256 + 98 = 24930. The cast to
// uint8_t keeps bytes above 127 from being taken as negative where char is signed.
uint32_t KeyOf(const char* chars, int count) {
    uint32_t key = 0;
    for (int i = 0; i < count; ++i)
        key = key * 256 + uint8_t(chars[i]);
    return key;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The text between a line's first and last double quotes; false without two
// quotes.
bool Quoted(const std::string& line, std::string& r_text) {
    size_t first = line.find('"'), last = line.rfind('"');
    if (first == std::string::npos || last == first) return false;
    r_text = line.substr(first + 1, last - first - 1);
    return true;
}

class XPMLoader final : public XoSingleFrameLoader<XPMLoader, kXoImageFormatXPM> {
  public:
    using XoSingleFrameLoader::XoSingleFrameLoader;

  private:
    friend XoSingleFrameLoader;
    bool Line(std::string& r_line) { return XoImageReadLine(stream(), kLineCapacity, r_line); }
    // The next line that does not begin a comment.
    bool LineSkippingComments(std::string& r_line) {
        do {
            if (!Line(r_line)) return false;
        } while (r_line.compare(0, 2, "/*") == 0);
        return true;
    }
    bool Colour(const std::string& value, uint32_t& r_colour) const {
        if (value.size() == 7 && value[0] == '#') {
            uint32_t colour = 0;
            for (size_t i = 1; i < 7; ++i) {
                int digit = HexDigit(value[i]);
                if (digit < 0) return false;
                colour = colour << 4 | uint32_t(digit);
            }
            r_colour = 0xFF000000u | colour;
            return true;
        }
        const XoImageCodecOptions& o = options();
        // The callback is asked before "none" is tried. Its result is made opaque, so a looked-up
        // black is 0xFF000000 and cannot be confused with the transparent 0.
        if (o.lookup_color != nullptr && o.lookup_color(o.lookup_context, value.c_str(), r_colour)) {
            r_colour |= 0xFF000000u;
            return true;
        }
        // Comparing only the length of the value accepts "n", "no" and "non" as well as "none";
        // the case must match.
        if (!value.empty() && std::strncmp("none", value.c_str(), value.size()) == 0 && value.size() <= 4) {
            r_colour = 0;
            return true;
        }
        return false;
    }
    bool ColourLine(const std::string& line, uint32_t& r_key, uint32_t& r_colour) const {
        std::string text;
        if (!Quoted(line, text) || text.size() < size_t(m_chars)) return false;
        // The key is cut off by position, not as a word, because a space is a valid key character.
        r_key = KeyOf(text.data(), m_chars);
        std::vector<std::string> words;
        std::string word;
        // One step past the end supplies a blank, which flushes the last word.
        for (size_t i = size_t(m_chars); i <= text.size(); ++i) {
            char c = i < text.size() ? text[i] : ' ';
            if (c == ' ' || c == '\t' || c == '"' || c == ',') {
                if (!word.empty()) words.push_back(word), word.clear();
            } else {
                word.push_back(c);
            }
        }
        int highest = -1;
        bool found = false;
        for (size_t i = 0; i < words.size();) {
            int rank = ContextRank(words[i]);
            if (rank < 0) break;
            std::string value;
            size_t j = i + 1;
            // Words up to the next context key form one value, so "c light blue m white" gives
            // "light blue" for c.
            for (; j < words.size() && ContextRank(words[j]) < 0; ++j)
                value += (value.empty() ? "" : " ") + words[j];
            // For "m white c #FF0000 g gray", white is stored, then replaced by red, and gray is
            // skipped unparsed. An equal rank also replaces.
            if (rank >= highest) {
                highest = rank;
                if (!Colour(value, r_colour)) return false;
                found = true;
            }
            i = j;
        }
        return found;
    }
    bool readHeaderOnly(Header& r_header) {
        std::string line;
        if (!Line(line) || line.compare(0, 6, "/* XPM") != 0 || line.find(" */", 6) == std::string::npos)
            return false;
        if (!Line(line) || line.compare(0, 11, "static char") != 0) return false;
        for (;;) {
            if (!Line(line)) return false;
            if (line.compare(0, 2, "/*") != 0) break;
            while (line.find("*/") == std::string::npos)
                if (!Line(line)) return false;
        }
        int width, height, colours;
        // Four converted numbers are enough; what follows them, such as a hot spot, is not looked
        // at.
        if (std::sscanf(line.c_str(), "\"%d %d %d %d\",", &width, &height, &colours, &m_chars) != 4)
            return false;
        // Counts are checked against the bytes that remain and the line buffer
        // before use.
        if (width <= 0 || height <= 0 || colours <= 0 || m_chars <= 0 || m_chars > kMaxCharsPerPixel ||
            !XoImageSizeIsWithinBudget(uint32_t(width), uint32_t(height)) ||
            uint64_t(width) * uint32_t(m_chars) + 2 >= kLineCapacity ||
            uint64_t(colours) * uint32_t(m_chars + 2) > XoImageStreamRemaining(stream()))
            return false;
        // A colour line takes at least its key and two quotes, so 300 colours at one character per
        // pixel need 900 bytes left to get here.
        m_keys.reserve(size_t(colours));
        for (int i = 0; i < colours; ++i) {
            if (!Line(line)) return false;
            if (line.compare(0, 2, "/*") == 0 && !Line(line)) return false;
            uint32_t key, colour;
            if (!ColourLine(line, key, colour)) return false;
            m_keys.emplace(key, colour);
        }
        r_header = {uint32_t(width), uint32_t(height), 0, 0, nullptr, 1};
        return true;
    }
    bool decode(XoImageBitmap* bitmap) {
        std::string line, text;
        for (uint32_t y = 0; y < height(); ++y) {
            if (!LineSkippingComments(line) || !Quoted(line, text) ||
                text.size() < size_t{width()} * uint32_t(m_chars))
                return false;
            uint32_t* out = XoImageBitmapRow(bitmap, y);
            for (uint32_t x = 0; x < width(); ++x) {
                auto found = m_keys.find(KeyOf(text.data() + size_t{x} * uint32_t(m_chars), m_chars));
                // A key missing from the table is drawn as opaque black.
                out[x] = found != m_keys.end() ? found->second : 0xFF000000u;
                if (out[x] == 0) bitmap->has_transparency = true;
            }
        }
        return true;
    }

    // Set by the values line; ColourLine and decode cut keys to this length.
    int m_chars = 0;
    // By key; the first colour line of a key wins.
    std::unordered_map<uint32_t, uint32_t> m_keys;
};

} // namespace

XoImageLoader* XoXPMLoaderCreate(XoStreamRef stream, const XoImageCodecOptions* options) {
    return new (std::nothrow) XPMLoader(stream, options);
}
