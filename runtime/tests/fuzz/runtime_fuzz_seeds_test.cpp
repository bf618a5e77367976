// The runtime fuzz targets' seed corpora run as ordinary tests, and the hostile command lines:
// each must be refused with its one error line and nothing else, while the words that only look
// like options become "$" globals.
#include "runtime/tests/fuzz/runtime_fuzz.h"

#include "foundation/io/system_process.h"
#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/values/error.h"
#include "runtime/c_strings.h"
#include "runtime/engine_startup.h"
#include "runtime/secure_mode.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/script_lifecycle.h"
#include "script/interpreter/variables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class RuntimeFuzz : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        // The system layer starts once per process.
        static const bool system_started = XoSInitialize();
        ASSERT_TRUE(system_started);
    }
};

TEST_F(RuntimeFuzz, SeedCorpusRuns) {
    XoRunSeedCorpus(TARVISH_RUNTIME_CORPORA "/command_line_corpus", XoCommandLineFuzzInput);
}

TEST_F(RuntimeFuzz, LanguageTextSeedsRun) {
    XoRunSeedCorpus(TARVISH_RUNTIME_CORPORA "/language_text_corpus", XoLanguageTextFuzzInput);
}

TEST_F(RuntimeFuzz, UTF8CodecSeedsRun) {
    XoRunSeedCorpus(TARVISH_RUNTIME_CORPORA "/utf8_codec_corpus", XoUTF8CodecFuzzInput);
}

// Runs initialisation over the command line; answers whether it started, with what it wrote on
// standard error and the "$" globals it made ("$1" on).
struct Outcome {
    bool started = false;
    std::string errors;
    std::vector<std::string> globals;
};

Outcome Start(const std::vector<std::string>& arguments) {
    Outcome outcome;
    XoInitOptions options;
    options.arguments = arguments;
    options.environment = {"TV_PLAIN=1"};
    uint32_t saved_mask = Xosecuremode;
    const void* saved_base = Xostackbase;
    if (!XoScriptInitialize()) return outcome;
    testing::internal::CaptureStderr();
    outcome.started = XoEngineInitialize(options, nullptr);
    outcome.errors = testing::internal::GetCapturedStderr();
    for (int i = 1;; i++) {
        XoVariable* variable = XoVariableFindGlobalByCString(DollarName(static_cast<size_t>(i)).c_str());
        std::string text;
        if (variable == nullptr ||
            !XoStringCopyUTF8Text(reinterpret_cast<XoStringRef>(variable->getValue()), text))
            break;
        outcome.globals.push_back(text);
    }
    XoEngineShutdown(nullptr);
    XoScriptFinalize();
    XoErrorReset();
    Xosecuremode = saved_mask;
    Xostackbase = saved_base;
    return outcome;
}

struct RefusedLine {
    std::vector<std::string> arguments;
    const char* error;
};

TEST_F(RuntimeFuzz, HostileCommandLinesAreRefusedWithTheirLine) {
    const RefusedLine kRefused[] = {
        {{"/e/tv", "-d"}, "/e/tv: bad display name\n"},
        {{"/e/tv", "-display", "-ui"}, "/e/tv: bad display name\n"},
        {{"/e/tv", "-d", "-"}, "/e/tv: bad display name\n"},
        {{"/e/tv", "stack", "-g"}, "/e/tv: bad geometry\n"},
        {{"/e/tv", "-geometry"}, "/e/tv: bad geometry\n"},
        {{"/e/tv", "-v"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", "12x"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", ""}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-visualid", "-5"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", "2147483648"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", "99999999999999999999999"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", "0x10"}, "/e/tv: bad visual id\n"},
        {{"/e/tv", "-v", "7 "}, "/e/tv: bad visual id\n"},
        // The first bad option decides; a program path with "%" is written as it is.
        {{"/e/%s%n", "-v", "x", "-d"}, "/e/%s%n: bad visual id\n"},
        {{"", "-d"}, ": bad display name\n"},
    };
    for (const RefusedLine& row : kRefused) {
        SCOPED_TRACE(row.arguments.back());
        Outcome outcome = Start(row.arguments);
        EXPECT_FALSE(outcome.started);
        EXPECT_EQ(outcome.errors, row.error);
    }
}

struct AcceptedLine {
    std::vector<std::string> arguments;
    std::vector<std::string> globals;
};

TEST_F(RuntimeFuzz, WordsThatOnlyLookLikeOptionsBecomeArguments) {
    const AcceptedLine kAccepted[] = {
        // "$0" exists before the options are read, so "-h" is an argument.
        {{"/e/tv", "-h"}, {"-h"}},
        {{"/e/tv", "-UI", "-Files", "--ui", "-ui=1"}, {"-UI", "-Files", "--ui", "-ui=1"}},
        // The options the usage text names but the engine does not read.
        {{"/e/tv", "-i", "0", "-p", "-w", "5"}, {"-i", "0", "-p", "-w", "5"}},
        // "-g" skips whatever follows it; the values of -d and -v are taken.
        {{"/e/tv", "-g", "-d", "-d", "host:0", "-v", "0", "x"}, {"x"}},
        {{"/e/tv", "-v", "+7", "-visualid", "2147483647", "z"}, {"z"}},
        {{"/e/tv", "", "-", "+", "\xff\xfe"}, {"", "-", "+", ""}},
    };
    for (const AcceptedLine& row : kAccepted) {
        SCOPED_TRACE(row.arguments[1]);
        Outcome outcome = Start(row.arguments);
        EXPECT_TRUE(outcome.started);
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(outcome.globals, row.globals);
    }
}

} // namespace
