// The platform fuzz targets' seed corpora run as ordinary tests, and the hostile inputs of
// their readers: each is refused with its error and leaves nothing behind.
#include "platform/tests/fuzz/platform_fuzz.h"

#include "foundation/tests/fuzz/seed_corpus.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/comm_ports.h"
#include "platform/win32api/registry_store.h"
#include "platform/win32api/resolver_config.h"
#include "platform/win32api/special_folders.h"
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

// Runs the seed corpora through the fuzz functions declared in platform_fuzz.h, then feeds the
// same readers hand-written inputs with exact expected answers. The corpus tests rely on the fuzz
// functions' own checks, which abort the process on a broken rule, while the others compare
// results through gtest. The fixture gives each test a machine of its own, which matters because
// several tests write real state: the user folders file, registry stores, and a marker file should
// a process wrongly start. Registry stores are closed on both sides of a test, so none stays open
// from one machine to the next.
class PlatformFuzz : public IsolatedMachine {
  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        XoWin32RegistryCloseStores();
    }
    // The stores close while the machine they belong to still stands; the base class takes it down
    // only afterwards.
    void TearDown() override {
        XoWin32RegistryCloseStores();
        IsolatedMachine::TearDown();
    }
};

// The corpus folder is joined to the macro by literal concatenation, so the macro must expand to a
// string literal.
TEST_F(PlatformFuzz, CommandLineSplitSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/command_line_split_corpus", XoCommandLineSplitFuzzInput);
}
TEST_F(PlatformFuzz, CommSettingsSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/comm_settings_corpus", XoCommSettingsFuzzInput);
}
TEST_F(PlatformFuzz, ImageSectionSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/image_section_corpus", XoImageSectionFuzzInput);
}
// The function sets values and empties the registry roots after each input, so it must only run
// inside the isolated machine.
TEST_F(PlatformFuzz, RegistryPathSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/registry_path_corpus", XoRegistryPathFuzzInput);
}

// The function returns at once, checking nothing, unless XDG_CONFIG_HOME and HOME are both
// absolute paths; with them set, it overwrites user-dirs.dirs there.
TEST_F(PlatformFuzz, UserDirsSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/user_dirs_corpus", XoUserDirsFuzzInput);
}

TEST_F(PlatformFuzz, UserFolderLinesAreReadByTheirQuotingOrNotAtAll) {
    struct Case {
        std::string file;
        std::string desktop; // below the home folder when it begins with "~"
    };
    // In the accepted rows an escaped quote or backslash loses its escape, and trailing slashes
    // and a CR are dropped. The row holding a NUL needs its explicit length of 22, since a plain
    // literal would end at the NUL.
    const Case kCases[] = {
        {"XDG_DESKTOP_DIR=\"$HOME/My \\\"Desk\\\"\"\n", "~/My \"Desk\""},
        {"XDG_DESKTOP_DIR=\"/srv/desk//\"\r\n", "/srv/desk"},
        {"XDG_DESKTOP_DIR=\"$HOME\"\n", "~"},
        {"# XDG_DESKTOP_DIR=\"/no\"\nXDG_DESKTOP_DIR=\"/a\\\\b\"\n", "/a\\b"},
        // Refused lines: the default folder.
        {"XDG_DESKTOP_DIR=\"$HOMEX/evil\"\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=\"\\$HOME/x\"\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=\"relative/x\"\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=\"/a\"b\"\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=\"/a\\qb\"\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=/abs\n", "~/Desktop"},
        {"XDG_DESKTOP_DIR=\"\"\n", "~/Desktop"},
        {" XDG_DESKTOP_DIR=\"/x\"\n", "~/Desktop"},
        {std::string("XDG_DESKTOP_DIR=\"/x\0y\"\n", 22), "~/Desktop"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.file);
        // The stream is a temporary, so the file is truncated, written and closed by the end of
        // this statement, before the folder is looked up. Each round therefore sees only its own
        // line.
        std::ofstream(home() / ".config/user-dirs.dirs", std::ios::binary) << c.file;
        std::string folder;
        ASSERT_TRUE(XoWin32GetSpecialFolder(0, folder));
        // The tilde is swapped for the home folder: "~/Desktop" becomes home plus "/Desktop", and
        // "~" alone becomes home itself.
        std::string expected = c.desktop[0] == '~' ? home().string() + c.desktop.substr(1) : c.desktop;
        EXPECT_EQ(folder, expected);
    }
}

TEST_F(PlatformFuzz, ResolverConfigSeedsRun) {
    XoRunSeedCorpus(TARVISH_PLATFORM_CORPORA "/resolver_config_corpus", XoResolverConfigFuzzInput);
}

TEST_F(PlatformFuzz, ResolverLinesThatNameNoServerGiveNothing) {
    struct Case {
        const char* text;
        const char* servers;
    };
    // The key must start its line and be followed by a blank, and the word ends at a blank, "#",
    // ";" or line end. In the last row the first line has no server: skipping blanks must not run
    // over the line end and take the next line's key as a server.
    const Case kCases[] = {
        {"nameserver 192.0.2.1\nnameserver\t2001:db8::1 # second\r\nsearch example.org\n",
         "192.0.2.1\n2001:db8::1"},
        {"nameserver 192.0.2.7\r\nnameserver 192.0.2.8;x\n", "192.0.2.7\n192.0.2.8"},
        {"nameserver #commented\n", ""},
        {"nameserver ;commented\n", ""},
        {"nameserver \t \n", ""},
        {"nameserver", ""},
        {"nameservers 192.0.2.1\n", ""},
        {"nameserver192.0.2.1\n", ""},
        {" nameserver 192.0.2.1\n", ""},
        {"# nameserver 192.0.2.1\n", ""},
        {"nameserver \r\nnameserver 192.0.2.2", "192.0.2.2"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(XoWin32ResolverNameServers(c.text), c.servers);
    }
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
        // Fresh settings for each text keep one failure from hiding another. The preset 1200
        // differs from the default of 9600, so "baud=9600 parity=x" shows whether a valid first
        // part is stored before the bad second part is found.
        XoWin32CommSettings settings;
        settings.baud = 1200;
        EXPECT_FALSE(XoWin32ParseCommSettings(text, settings));
        EXPECT_EQ(settings.baud, 1200u);
        EXPECT_EQ(settings.parity, 'n');
    }
    // A NUL inside the text is refused too, not read up to the NUL.
    XoWin32CommSettings settings;
    // The length of 17 counts the 9 characters of "baud=4800", the NUL and the 7 after it.
    // Stopping at the NUL would have left 4800 instead of the default 9600.
    EXPECT_FALSE(XoWin32ParseCommSettings(std::string("baud=4800\0 data=x", 17), settings));
    EXPECT_EQ(settings.baud, 9600u);
}

TEST_F(PlatformFuzz, ACommandLineWithANulStartsNothing) {
    // The words after the NUL would reach the program as its arguments.
    const std::string line("/usr/bin/touch\0 marker", 22);
    XoAutoRef<XoString> text;
    XoAutoRef<XoName> name;
    // The string is made from a pointer and a length, 14 for the program, 1 for the NUL and 7 for
    // " marker", so the NUL survives into the name.
    ASSERT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(line.data()), uint32_t(line.size()),
                                        kXoStringEncodingUTF8, false, text.out()));
    ASSERT_TRUE(XoNameCreate(text.get(), name.out()));
    EXPECT_FALSE(XoProcessStart(name.get(), nullptr, kXoOpenModeNeither, false));
    XoAutoRef<XoName> plain;
    ASSERT_TRUE(XoNameCreateWithNativeChars("/usr/bin/touch", 14, plain.out()));
    // The same text is now the second argument beside a plain program name, so both ways in must
    // refuse the NUL.
    EXPECT_FALSE(XoProcessStart(plain.get(), text.get(), kXoOpenModeNeither, false));
    // A process started by mistake needs time to create the marker; checking at once could pass
    // before it had run.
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
    // The last three rows hold lone surrogates: a high one at the end, a low one with nothing
    // before it, and a high one followed by "b". None has a valid UTF-8 form.
    const RefusedPath kRefused[] = {
        {u"", "bad key"},
        {u"HKEY_CURRENT_USER", "bad key specified"},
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
        // Narrowing each unit to a char loses its high byte, which is acceptable only because this
        // text labels failures.
        SCOPED_TRACE(testing::PrintToString(std::string(row.path.begin(), row.path.end())));
        XoAutoRef<XoString> path;
        XoAutoRef<XoString> value;
        XoAutoRef<XoString> error;
        ASSERT_TRUE(XoStringCreateWithChars(row.path.data(), uint32_t(row.path.size()), path.out()));
        ASSERT_TRUE(XoStringCreateWithCString("written", value.out()));
        // The result is not looked at; the refusal is judged by the error string, which must be
        // set and match exactly.
        XoSystemSetRegistry(path.get(), value.get(), 1, error.out());
        ASSERT_NE(error.get(), nullptr);
        std::string text;
        char* bytes = nullptr;
        ASSERT_TRUE(XoStringConvertToCString(error.get(), bytes));
        EXPECT_STREQ(bytes, row.error);
        // The converted C string belongs to the caller. EXPECT_STREQ does not leave the function
        // on a mismatch, so the array is freed either way.
        XoMemoryDeleteArray(bytes);
    }
    // Nothing was written anywhere under the user's root.
    XoWin32RegistryPath root;
    std::vector<std::string> keys;
    long listed = XoWin32RegistryListSubkeys(kXoRegistryCurrentUser, root, keys);
    // A root that cannot be listed, an empty one, and one holding only "Software" all count as
    // unwritten; the next listing checks that nothing lies below that key.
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
