// The command library's fuzz targets' seed corpora run as ordinary tests, and the texts the
// date reader must refuse: each reads as no date at all, never as some other moment.
#include "exec/date_time.h"
#include "exec/tests/fuzz/exec_fuzz.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

void RunCorpus(const char* corpus, int (*entry)(const uint8_t*, size_t)) {
    int seeds = 0;
    for (const auto& file :
         std::filesystem::directory_iterator(std::string(TARVISH_EXEC_CORPORA) + "/" + corpus)) {
        SCOPED_TRACE(file.path().filename().string());
        std::ifstream in(file.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
        ++seeds;
    }
    EXPECT_GT(seeds, 0);
}

TEST(ExecFuzz, DateParseSeedsRun) {
    RunCorpus("date_parse_corpus", XoDateParseFuzzInput);
}
TEST(ExecFuzz, TextDecodingSeedsRun) {
    RunCorpus("text_decoding_corpus", XoTextDecodingFuzzInput);
}

TEST(ExecFuzz, TextsThatAreNoDatesAreRefused) {
    const char16_t* const kRefused[] = {
        u"",
        u"   ",
        u"13/45/2020",
        u"2/30/2021",
        u"0/1/2020",
        u"Feb 30, 2021",
        u"Thursday, Smarch 3, 2020",
        u"25:00",
        u"12:61",
        u"10:30 XM",
        u"1/1/2020 1/1/2020",
        u"1/1/2020 garbage",
        u"Sat, 32 Jan 2020 10:00:00 +0000",
        u"9999999999999999999999/1/1",
        // A year past 32 bits is refused, not read as the largest year.
        u"1/1/99999999999",
        u"Wed, 1 Jan 99999999999 10:00:00 +0000",
        u"99999999999,1,1,0,0,0,1",
        u"\u0661/\u0661/\u0662\u0660\u0662\u0660",
    };
    XoDateSettings settings;
    for (const char16_t* text : kRefused) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(text)));
        XoDateTime universal;
        EXPECT_FALSE(XoDateParse(settings, text, nullptr, 0, 0, universal));
    }
}

} // namespace
