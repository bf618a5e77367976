// The command library's fuzz targets' seed corpora run as ordinary tests (the damaged arrays
// among them refused with the decode error), and the texts the date reader must refuse: each
// reads as no date at all, never as some other moment.
#include "exec/date_time.h"
#include "exec/library_arrays.h"
#include "exec/tests/fuzz/exec_fuzz.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/value_record.h"
#include "script/interpreter/exec_context.h"
#include "script/parse/script_errors.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

TEST(ExecFuzz, DateParseSeedsRun) {
    XoRunSeedCorpus(TARVISH_EXEC_CORPORA "/date_parse_corpus", XoDateParseFuzzInput);
}
TEST(ExecFuzz, TextDecodingSeedsRun) {
    XoRunSeedCorpus(TARVISH_EXEC_CORPORA "/text_decoding_corpus", XoTextDecodingFuzzInput);
}

TEST(ExecFuzz, ArrayDecodeSeedsRun) {
    XoRunSeedCorpus(TARVISH_EXEC_CORPORA "/array_decode_corpus", XoArrayDecodeFuzzInput);
}

// The seeds of each form, nested to the limit, decode; the damaged ones, and those nested past it
// however deep, are refused with the decode error alone.
TEST(ExecFuzz, ArraySeedsDecodeOrAreRefusedWithTheDecodeError) {
    const struct {
        const char* name;
        bool decodes;
    } seeds[] = {
        {"nested", true},
        {"every_kind", true},
        {"numbered", true},
        {"unicode_deep", true},
        {"later_form", true},
        {"last_form", true},
        {"object_stream_form", true},
        {"object_stream_old_number", true},
        {"object_stream_first_three", true},
        {"nesting_at_limit", true},
        {"zero_byte_in_a_key", true},
        {"null_and_bad_utf8", true},
        {"empty_array", true},
        {"empty_marker", true},
        {"truncated", false},
        {"trailing_bytes", false},
        {"huge_count", false},
        {"no_such_kind", false},
        {"not_an_array", false},
        {"stream_no_such_type", false},
        {"stream_truncated", false},
        {"old_pickle", false},
        {"nesting_past_limit", false},
        {"nesting_20000", false},
        {"stream_nesting_past_limit", false},
        {"stream_nesting_20000", false},
    };
    for (const auto& seed : seeds) {
        SCOPED_TRACE(seed.name);
        std::ifstream in(std::string(TARVISH_EXEC_CORPORA) + "/array_decode_corpus/" + seed.name,
                         std::ios::binary);
        ASSERT_TRUE(in.good());
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        XoAutoRef<XoData> data;
        ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.out()));
        ASSERT_TRUE(Xoexecerrors.clear());
        XoExecContext context;
        XoArrayRef array = nullptr;
        XoArraysEvalArrayDecode(context, data.get(), array);
        XoAutoRef<XoArray> held(array);
        EXPECT_EQ(array != nullptr, seed.decodes);
        EXPECT_EQ(context.hasError(), !seed.decodes);
        EXPECT_EQ(ErrorCodes(Xoexecerrors), seed.decodes ? "" : "671");
        ASSERT_TRUE(Xoexecerrors.clear());
    }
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
        // So is an hour past 32 bits, in the afternoon too.
        u"1/1/2020 99999999999:00 PM",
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
