// The settings manager's list read in both byte orders, the values the engine takes from it and
// their ranges, the selection colour from a colour setting or a colour scheme text, and the
// hostile lists refused whole; the seed corpora of the list and of the hand-over's command line
// run through their fuzz targets.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "platform/tests/fuzz/platform_fuzz.h"
#include "platform/x11/x11_settings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Feeds stored seed files and short literals to the settings parser and checks what comes out.
// Seed reads one corpus file whole as bytes; the parse tests hand these to XoXSettingsParse and
// compare the filled struct or the error text, while the last two tests run whole seed folders
// through the fuzz entry points. The expected numbers belong to the seed files, so a changed seed
// needs its expectations changed with it.
std::vector<uint8_t> Seed(const char* name) {
    std::ifstream file(std::string(TARVISH_PLATFORM_CORPORA "/xsettings_corpus/") + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(XSettings, AListInEitherOrderGivesTheEnginesValues) {
    std::vector<uint8_t> little = Seed("little_full");
    XoXSettings settings;
    std::string error;
    ASSERT_TRUE(XoXSettingsParse(little.data(), little.size(), settings, error)) << error;
    EXPECT_EQ(settings.serial, 7u);
    EXPECT_EQ(settings.count, 8u);
    EXPECT_EQ(settings.double_click_time, 400u);
    EXPECT_EQ(settings.double_click_distance, 6u);
    EXPECT_EQ(settings.drag_threshold, 9u);
    EXPECT_EQ(settings.cursor_blink, true);
    EXPECT_EQ(settings.cursor_blink_time, 1000u);
    EXPECT_EQ(settings.dpi, 144.0);
    // The colour's channels are stored red, blue, green.
    EXPECT_EQ(settings.selection_colour, 0x306090u);

    std::vector<uint8_t> big = Seed("big_scheme");
    // A fresh struct, so the dpi expected to be absent below cannot be a value left over from the
    // first list.
    XoXSettings scheme;
    ASSERT_TRUE(XoXSettingsParse(big.data(), big.size(), scheme, error)) << error;
    EXPECT_EQ(scheme.double_click_time, 300u);
    EXPECT_EQ(scheme.selection_colour, 0x4A90D9u);
    EXPECT_FALSE(scheme.dpi.has_value());
}

TEST(XSettings, ValuesOutOfRangeAreLeftOut) {
    std::vector<uint8_t> data = Seed("out_of_range");
    XoXSettings settings;
    std::string error;
    // A value out of range does not fail the parse: the call succeeds, the count stays 2 and the
    // optional fields are simply left unset.
    ASSERT_TRUE(XoXSettingsParse(data.data(), data.size(), settings, error)) << error;
    EXPECT_EQ(settings.count, 2u);
    EXPECT_FALSE(settings.double_click_time.has_value());
    EXPECT_FALSE(settings.dpi.has_value());
}

TEST(XSettings, HostileListsAreRefusedWhole) {
    struct Case {
        const char* seed;
        const char* error;
    };
    // The error texts are compared word for word, so rewording one in the parser breaks its row
    // here.
    const Case cases[] = {
        {"short", "the settings list is too short"},
        {"bad_order", "the settings list has no known byte order"},
        {"count_lie", "the settings list counts more settings than it holds"},
        {"truncated", "a setting runs past the end of the list"},
        {"bad_type", "a setting has an unknown type"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> data = Seed(c.seed);
        XoXSettings settings;
        // A marker value set before the parse: if a refused list wrote its settings as it went,
        // this 1 could be overwritten.
        settings.double_click_time = 1;
        std::string error;
        EXPECT_FALSE(XoXSettingsParse(data.data(), data.size(), settings, error)) << c.seed;
        EXPECT_EQ(error, c.error) << c.seed;
        // Nothing of a refused list is taken.
        EXPECT_EQ(settings.double_click_time, 1u) << c.seed;
    }
    XoXSettings settings;
    std::string error;
    EXPECT_FALSE(XoXSettingsParse(nullptr, 0, settings, error));
}

TEST(XSettings, ColourTexts) {
    struct Case {
        const char* text;
        bool read;
        uint32_t colour;
    };
    // Each channel is scaled to eight bits. One digit is doubled, so f gives FF; of four digits
    // the upper two count, so 1234 5678 abcd gives 12 56 AB. A missing #, a digit count that does
    // not split evenly as in #4a90d, and non-hex digits are refused.
    const Case cases[] = {
        {"#fff", true, 0xFFFFFF},
        {"#4a90d9", true, 0x4A90D9},
        {"#12345678abcd", true, 0x1256AB},
        {"4a90d9", false, 0},
        {"#4a90d", false, 0},
        {"#gggggg", false, 0},
        {"", false, 0},
        {"#", false, 0},
    };
    for (const Case& c : cases) {
        uint32_t colour = 0;
        EXPECT_EQ(XoXSettingsParseColourText(c.text, colour), c.read) << c.text;
        // The colour is compared only after a successful read; a refused text makes no promise
        // here about the output.
        if (c.read) {
            EXPECT_EQ(colour, c.colour) << c.text;
        }
    }
}

TEST(XSettings, SeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/xsettings_corpus", XoXSettingsFuzzInput);
}

TEST(HandoverWords, SeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/handover_words_corpus", XoHandoverWordsFuzzInput);
}

} // namespace
