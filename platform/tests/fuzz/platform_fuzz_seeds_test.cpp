// The platform fuzz targets' seed corpora run as ordinary tests, and the hostile inputs of
// their readers: each is refused with its error and leaves nothing behind.
#include "platform/tests/fuzz/platform_fuzz.h"

#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/comm_ports.h"
#include "platform/win32api/registry_store.h"
#include "platform/windows/process_table.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/variables.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using FuzzEntry = int (*)(const uint8_t*, size_t);

class PlatformFuzz : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        XoWin32RegistryCloseStores();
    }
    void TearDown() override {
        XoWin32RegistryCloseStores();
        IsolatedMachine::TearDown();
    }

    static void RunCorpus(const char* corpus, FuzzEntry entry) {
        int seeds = 0;
        for (const auto& file :
             std::filesystem::directory_iterator(std::string(TARVISH_PLATFORM_CORPORA) + "/" + corpus)) {
            SCOPED_TRACE(file.path().filename().string());
            std::ifstream in(file.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            EXPECT_EQ(entry(bytes.data(), bytes.size()), 0);
            ++seeds;
        }
        EXPECT_GT(seeds, 0);
    }
};

TEST_F(PlatformFuzz, CommandLineSplitSeedsRun) {
    RunCorpus("command_line_split_corpus", XoCommandLineSplitFuzzInput);
}
TEST_F(PlatformFuzz, CommSettingsSeedsRun) {
    RunCorpus("comm_settings_corpus", XoCommSettingsFuzzInput);
}
TEST_F(PlatformFuzz, ImageSectionSeedsRun) {
    RunCorpus("image_section_corpus", XoImageSectionFuzzInput);
}
TEST_F(PlatformFuzz, RegistryPathSeedsRun) {
    RunCorpus("registry_path_corpus", XoRegistryPathFuzzInput);
}

TEST_F(PlatformFuzz, HostileControlStringsAreRefusedAndChangeNothing) {
    const char* const kRefused[] = {
        "baud=",  "baud=-1",    "baud=1e3",       "baud=9600000000", "baud=9600 parity=x", "parity=nn",
        "data=4", "data=9",     "stop=0",         "stop=3",          "stop=1.5",           "xon=yes",
        "dtr=",   "speed=9600", "baud=9600 junk", "9600,n,8,1,1",    "9600,q,8,1",         "9600,n,9,1",
        ",n,8,1", "9600,,8,1",  "9600;n;8;1",
    };
    for (const char* text : kRefused) {
        SCOPED_TRACE(text);
        XoWin32CommSettings settings;
        settings.baud = 1200;
        EXPECT_FALSE(XoWin32ParseCommSettings(text, settings));
        EXPECT_EQ(settings.baud, 1200u);
        EXPECT_EQ(settings.parity, 'n');
    }
    // A NUL inside the text is refused too, not read up to the NUL.
    XoWin32CommSettings settings;
    EXPECT_FALSE(XoWin32ParseCommSettings(std::string("baud=4800\0 data=x", 17), settings));
    EXPECT_EQ(settings.baud, 9600u);
}

TEST_F(PlatformFuzz, ACommandLineWithANulStartsNothing) {
    // The words after the NUL would reach the program as its arguments.
    const std::string line("/usr/bin/touch\0 marker", 22);
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> name;
    ASSERT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(line.data()), uint32_t(line.size()),
                                        kXoStringEncodingUTF8, false, text.out()));
    ASSERT_TRUE(XoNameCreate(text.get(), name.out()));
    EXPECT_FALSE(XoProcessStart(name.get(), nullptr, kXoOpenModeNeither, false));
    XoAutoRef<XoName> plain;
    ASSERT_TRUE(XoNameCreateWithNativeChars("/usr/bin/touch", 14, plain.out()));
    EXPECT_FALSE(XoProcessStart(plain.get(), text.get(), kXoOpenModeNeither, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    XoProcessKillAll();
    XoProcessTableClear();
    EXPECT_FALSE(std::filesystem::exists(work() / "marker"));
}

struct RefusedPath {
    std::u16string path;
    const char* error;
};

TEST_F(PlatformFuzz, HostileRegistryPathsAreRefusedAndWriteNothing) {
    const RefusedPath kRefused[] = {
        {u"", "bad key"},
        {u"HKEY_CURRENT_USER", "bad key"},
        {u"HKEY_NOWHERE\\Software\\x", "bad key"},
        {u"HKEY_CURRENT_USER\\x", "bad key specified"},
        {u"\\Software\\x", "bad key"},
        {u"HKEY_CURRENT_USERS\\Software\\x", "bad key"},
        // A name that cannot be stored as it is must not land under another name.
        {std::u16string(u"HKEY_CURRENT_USER\\Software\\") + char16_t(0xD800), "bad key"},
        {std::u16string(u"HKEY_CURRENT_USER\\Software\\") + char16_t(0xDC00) + u"\\v", "bad key"},
        {std::u16string(u"HKEY_CURRENT_USER\\Software\\T\\a") + char16_t(0xDBFF) + u"b", "bad key"},
    };
    for (const RefusedPath& row : kRefused) {
        SCOPED_TRACE(testing::PrintToString(std::string(row.path.begin(), row.path.end())));
        XoAutoRef<XoString> path;
        XoAutoRef<XoString> value;
        XoAutoRef<XoString> error;
        ASSERT_TRUE(XoStringCreateWithChars(row.path.data(), uint32_t(row.path.size()), path.out()));
        ASSERT_TRUE(XoStringCreateWithCString("written", value.out()));
        XoSystemSetRegistry(path.get(), value.get(), 1, error.out());
        ASSERT_NE(error.get(), nullptr);
        std::string text;
        char* bytes = nullptr;
        ASSERT_TRUE(XoStringConvertToCString(error.get(), bytes));
        EXPECT_STREQ(bytes, row.error);
        XoMemoryDeleteArray(bytes);
    }
    // Nothing was written anywhere under the user's root.
    XoWin32RegistryPath root;
    std::vector<std::string> keys;
    long listed = XoWin32RegistryListSubkeys(kXoRegistryCurrentUser, root, keys);
    EXPECT_TRUE(listed != kXoRegistryOk || keys.empty() || (keys == std::vector<std::string>{"Software"}));
    std::vector<std::string> below;
    XoWin32RegistryListSubkeys(kXoRegistryCurrentUser, {"Software"}, below);
    EXPECT_TRUE(below.empty());
    uint32_t type = 0;
    std::vector<uint8_t> bytes;
    EXPECT_NE(XoWin32RegistryQueryValue(kXoRegistryCurrentUser, {"Software"}, "", type, bytes),
              kXoRegistryOk);
}

} // namespace
