// Palettes given as text: every colour form per line, the line rules and the refusals.
#include "images/palette_parse.h"

#include "foundation/text/string.h"
#include "foundation/values/memory.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct PaletteCase {
    const char* text;
    bool parses;
    std::vector<XoPaletteEntry> entries;
};

TEST(PaletteParse, Lines) {
    const PaletteCase cases[] = {
        {"255,0,0", true, {{65535, 0, 0}}},
        {"1,2,3\n#00ff00\nblue", true, {{257, 514, 771}, {0, 65535, 0}, {0, 0, 65535}}},
        // An index of the default colour table: 1 is white, 256 black.
        {"1\n256", true, {{65535, 65535, 65535}, {0, 0, 0}}},
        // Colour names ignore case and blanks.
        {"Light Blue\nBLACK", true, {{44461, 55512, 59110}, {0, 0, 0}}},
        // Colour names ignore blanks, so lines may end with a return.
        {"red\r\nblue", true, {{65535, 0, 0}, {0, 0, 65535}}},
        // A line feed ending the last line adds no line.
        {"white\n", true, {{65535, 65535, 65535}}},
        {"", false, {}},
        {"\n", false, {}},
        // An empty line in the middle, an unknown name, a partial number form.
        {"red\n\nblue", false, {}},
        {"red\nnot a colour", false, {}},
        {"1,2", false, {}},
        {"r\xc3\xa9"
         "d",
         false,
         {}},
    };
    for (const PaletteCase& c : cases) {
        SCOPED_TRACE(c.text);
        XoStringRef text;
        ASSERT_TRUE(XoStringCreateWithCString(c.text, text));
        uint32_t count = 7;
        XoPaletteEntry* palette = nullptr;
        EXPECT_EQ(XoPaletteParse(text, count, palette), c.parses);
        XoValueRelease(text);
        if (!c.parses) {
            EXPECT_EQ(palette, nullptr);
            EXPECT_EQ(count, 7u);
            continue;
        }
        ASSERT_EQ(count, c.entries.size());
        for (uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(palette[i].red, c.entries[i].red) << i;
            EXPECT_EQ(palette[i].green, c.entries[i].green) << i;
            EXPECT_EQ(palette[i].blue, c.entries[i].blue) << i;
        }
        XoMemoryDelete(palette);
    }
}

} // namespace
