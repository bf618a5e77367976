// The worker's manifest and install record parsers, through their fuzz targets and harness: every
// seed of both corpora runs through its target (which checks whatever is accepted), the seeds
// named "accepted-" keep every item, and those named "refused-" are refused with the worker's
// exact error.
#include "foundation/tests/fuzz/seed_corpus.h"
#include "installer/tests/fuzz/installer_fuzz.h"
#include "installer/tests/fuzz/installer_script_harness.h"
#include "platform/windows/io_handle.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"

#include "foundation/values/data.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace xo_installer_fuzz;

// The items a manifest names: lines that are not empty, not comments and not of an ignored type.
size_t ItemLines(const std::string& text, bool record) {
    size_t count = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(' ') == std::string::npos) continue;
        std::string type = line.substr(0, line.find('\t'));
        if (!record && (line[0] == '#' || line.compare(0, 2, "--") == 0 || type == "record" ||
                        type == "desktop-icon" || type == "desktop-application"))
            continue;
        count++;
    }
    return count;
}

class InstallerParsers : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(XoSystemInitialize());
    }

    // A refused seed's error is the one given or begins with the prefix.
    void RunCorpus(const char* name, int (*target)(const uint8_t*, size_t), bool record, const char* error,
                   const char* prefix) {
        auto parsed_as_named = [&](const fs::path& path, const XoSeedBytes& bytes) {
            std::string file = path.filename().string();
            XoAutoRef<XoString> text;
            if (record) {
                XoAutoRef<XoData> data;
                ASSERT_TRUE(XoDataCreateWithBytes(bytes.data(), uint32_t(bytes.size()), data.out()));
                ASSERT_TRUE(XoSystemDecodeTextFile(data.get(), text.out()));
            } else {
                ASSERT_TRUE(XoStringCreateWithBytes(bytes.data(), uint32_t(bytes.size()),
                                                    kXoStringEncodingNative, false, text.out()));
            }
            for (bool all_users : {false, true}) {
                Parsed parsed = Parse(record ? "record" : "manifest", text.get(), all_users);
                if (file.compare(0, 9, "accepted-") == 0) {
                    EXPECT_EQ(parsed.error, "");
                    EXPECT_EQ(parsed.lines.size(),
                              ItemLines(std::string(bytes.begin(), bytes.end()), record));
                } else if (file.compare(0, 8, "refused-") == 0) {
                    EXPECT_TRUE(parsed.error == error ||
                                parsed.error.compare(0, std::strlen(prefix), prefix) == 0)
                        << file << ": " << parsed.error;
                    EXPECT_TRUE(parsed.lines.empty());
                }
            }
        };
        XoRunSeedCorpus((fs::path(TARVISH_INSTALLER_CORPORA) / name).string(), target,
                        {.each = parsed_as_named});
    }
};

TEST_F(InstallerParsers, EveryManifestSeedRunsThroughTheFuzzTarget) {
    RunCorpus("manifest_corpus", XoManifestFuzzInput, false,
              "Internal error (illegal manifest item type found).", "The manifest's line ");
}

TEST_F(InstallerParsers, EveryRecordSeedRunsThroughTheFuzzTarget) {
    RunCorpus("record_corpus", XoRecordFuzzInput, true, "Internal error (couldn't read install record)",
              "Internal error (couldn't read install record)");
}

// The stand-alone fuzzers' machine keeps the temporary folder it was given: libFuzzer's -fork
// and -merge keep their work there.
TEST_F(InstallerParsers, TheFuzzMachineKeepsAnExistingTemporaryFolder) {
    const char* names[] = {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "TMPDIR", "TARVISH_SYSTEM_ROOT"};
    std::vector<std::string> saved;
    for (const char* name : names)
        saved.push_back(std::getenv(name) != nullptr ? std::getenv(name) : "");
    SetFuzzMachine();
    const char* temporary = std::getenv("TMPDIR");
    std::string folder = temporary != nullptr && *temporary != 0 ? temporary : "/tmp";
    EXPECT_TRUE(fs::is_directory(folder)) << folder;
    EXPECT_EQ(folder, saved[3].empty() ? "/tmp" : saved[3]);
    for (size_t i = 0; i < saved.size(); i++) {
        if (saved[i].empty())
            unsetenv(names[i]);
        else
            setenv(names[i], saved[i].c_str(), 1);
    }
}

} // namespace
