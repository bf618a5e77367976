// The registry store and its access layer: caseless names in full Unicode, raw bytes and type
// numbers kept, subtrees deleted, the machine store below the system root, two processes
// writing one store at once without losing a value, and an emptied store removed only while no
// other process holds it.
#include "foundation/tests/test_child.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "platform/win32api/registry_store.h"
#include "platform/windows/system_interface.h"
#include "runtime/tests/isolated_machine.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace {

// The values each of two processes writes at once into one store.
constexpr int kRaceValues = 1000;

class RegistryTest : public IsolatedMachine {
  public:
    static XoAutoRef<XoString> S(const std::string& text) {
        XoAutoRef<XoString> string;
        EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()),
                                            uint32_t(text.size()), kXoStringEncodingUTF8, false,
                                            string.out()));
        return string;
    }

  protected:
    void SetUp() override {
        IsolatedMachine::SetUp();
        XoWin32RegistryCloseStores();
    }
    void TearDown() override {
        XoWin32RegistryCloseStores();
        IsolatedMachine::TearDown();
    }

    static std::string T(XoStringRef string) {
        if (string == nullptr) return "<null>";
        char* text = nullptr;
        EXPECT_TRUE(XoStringConvertToUTF8String(string, text));
        std::string result(text);
        XoMemoryDeleteArray(text);
        return result;
    }

    // Sets a string value; the error text, or "" on success.
    static std::string Set(const std::string& path, const std::string& value, uint32_t type = 1) {
        XoStringRef error = nullptr;
        EXPECT_TRUE(XoSystemSetRegistry(S(path).get(), S(value).get(), type, error));
        std::string text = error == nullptr ? "" : T(error);
        XoValueRelease(error);
        return text;
    }

    // The value's text (or "<data>"), its type name and the error text, joined by "|".
    static std::string Query(const std::string& path) {
        XoValueRef value = nullptr;
        XoStringRef type = nullptr;
        XoStringRef error = nullptr;
        EXPECT_TRUE(XoSystemQueryRegistry(S(path).get(), value, type, error));
        std::string text = value == nullptr ? "<none>"
                           : XoValueGetTypeCode(value) == kXoValueTypeCodeData
                               ? "<data>"
                               : T(static_cast<XoStringRef>(value));
        std::string result =
            text + "|" + (type == nullptr ? "" : T(type)) + "|" + (error == nullptr ? "" : T(error));
        XoValueRelease(value);
        XoValueRelease(type);
        XoValueRelease(error);
        return result;
    }
};

TEST_F(RegistryTest, NamesCompareCaselessInFullUnicodeAndKeepTheirCase) {
    EXPECT_EQ(Set("HKEY_CURRENT_USER\\Software\\Stra\xC3\x9F"
                  "e\\Gr\xC3\xBC\xC3\x9F"
                  "e",
                  "hallo"),
              "");
    EXPECT_EQ(Query("hkey_current_user\\SOFTWARE\\STRASSE\\GR\xC3\x9C"
                    "SSE"),
              "hallo|string|");
    std::vector<std::string> names;
    ASSERT_EQ(XoWin32RegistryListSubkeys(kXoRegistryCurrentUser, {"software"}, names), kXoRegistryOk);
    EXPECT_EQ(names, std::vector<std::string>{"Stra\xC3\x9F"
                                              "e"});
    // Setting again through another case replaces the value, and its name's case with it.
    EXPECT_EQ(Set("HKEY_CURRENT_USER\\Software\\STRASSE\\GR\xC3\x9C\xC3\x9F"
                  "E",
                  "again"),
              "");
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Strasse\\Gr\xC3\xBC\xC3\x9F"
                    "e"),
              "again|string|");
}

TEST_F(RegistryTest, RawBytesAndTypeNumbersAreKept) {
    std::vector<uint8_t> bytes = {0, 1, 2, 0xFF, 0};
    ASSERT_EQ(XoWin32RegistrySetValue(kXoRegistryLocalMachine, {"Software", "Raw"}, "blob", 42, bytes),
              kXoRegistryOk);
    uint32_t type = 0;
    std::vector<uint8_t> read;
    ASSERT_EQ(XoWin32RegistryQueryValue(kXoRegistryLocalMachine, {"software", "raw"}, "BLOB", type, read),
              kXoRegistryOk);
    EXPECT_EQ(type, 42u);
    EXPECT_EQ(read, bytes);
    // An unknown type reads back as bytes with no type name.
    EXPECT_EQ(Query("HKEY_LOCAL_MACHINE\\Software\\Raw\\blob"), "<data>||");
    // Strings are stored as Windows keeps them: UTF-16 little-endian with a terminating NUL.
    EXPECT_EQ(Set("HKEY_LOCAL_MACHINE\\Software\\Raw\\text", "A\xC3\xA9"), "");
    ASSERT_EQ(XoWin32RegistryQueryValue(kXoRegistryLocalMachine, {"Software", "Raw"}, "text", type, read),
              kXoRegistryOk);
    EXPECT_EQ(read, (std::vector<uint8_t>{'A', 0, 0xE9, 0, 0, 0}));
    // The machine's keys live below the system root; the user's store never sees them.
    EXPECT_TRUE(std::filesystem::exists(root() / "system/var/lib/tarvish/registry.sqlite3"));
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Raw\\text"), "<none>||bad key");
}

TEST_F(RegistryTest, DeletingAKeyRemovesItsSubtreeOnly) {
    for (const char* path :
         {"HKEY_CURRENT_USER\\A\\B\\C\\v", "HKEY_CURRENT_USER\\A\\B\\w", "HKEY_CURRENT_USER\\A\\Keep\\x"})
        ASSERT_EQ(Set(path, "1"), "");
    XoStringRef error = nullptr;
    ASSERT_TRUE(XoSystemDeleteRegistry(S("HKEY_CURRENT_USER\\A\\B").get(), error));
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\A\\B\\C\\v"), "<none>||bad key");
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\A\\Keep\\x"), "1|string|");
    XoStringRef list = nullptr;
    ASSERT_TRUE(XoSystemListRegistry(S("HKEY_CURRENT_USER\\A").get(), list, error));
    EXPECT_EQ(T(list), "Keep");
    XoValueRelease(list);
    EXPECT_EQ(XoWin32RegistryDeleteKey(kXoRegistryCurrentUser, {}), kXoRegistryAccessDenied);
}

TEST_F(RegistryTest, ValuesOfTheWrongKindAreRefused) {
    XoStringRef error = nullptr;
    // A dword needs bytes; a string is refused and nothing is written.
    EXPECT_FALSE(XoSystemSetRegistry(S("HKEY_CURRENT_USER\\K\\n").get(), S("7").get(), 4, error));
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\K\\n"), "<none>||can't find key");
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("\x07\0\0\0"), 4, data.out()));
    EXPECT_FALSE(XoSystemSetRegistry(S("HKEY_CURRENT_USER\\K\\s").get(), data.get(), 1, error));
    ASSERT_TRUE(XoSystemSetRegistry(S("HKEY_CURRENT_USER\\K\\n").get(), data.get(), 4, error));
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\K\\n"), "<data>|dword|");
    EXPECT_EQ(XoRegistryTypeFromName(S("QWordLittleEndian").get()), 11u);
    EXPECT_EQ(XoRegistryTypeFromName(S("whatever").get()), 1u);
    EXPECT_STREQ(XoRegistryTypeToName(4), "dword");
    EXPECT_STREQ(XoRegistryTypeToName(9), "");
}

// One of the two writers of the test below, in a process of its own (its name in
// TARVISH_REGISTRY_WRITER).
TEST(RegistryWriter, DISABLED_WritesItsValues) {
    const std::string who = XoTestChildValue("TARVISH_REGISTRY_WRITER");
    ASSERT_FALSE(who.empty());
    int failures = 0;
    for (int i = 0; i < kRaceValues; i++) {
        std::string path = "HKEY_CURRENT_USER\\Software\\Race\\" + who + std::to_string(i);
        XoStringRef error = nullptr;
        if (!XoSystemSetRegistry(RegistryTest::S(path).get(), RegistryTest::S(std::to_string(i)).get(), 1,
                                 error) ||
            error != nullptr)
            failures++;
        XoValueRelease(error);
    }
    XoWin32RegistryCloseStores();
    EXPECT_EQ(failures, 0);
    XoTestChildEnds();
}

TEST_F(RegistryTest, TwoProcessesWritingOneStoreLoseNothing) {
    constexpr int kValues = kRaceValues;
    pid_t children[2];
    for (int who = 0; who < 2; who++) {
        children[who] =
            XoTestStartChild("RegistryWriter.DISABLED_WritesItsValues",
                             {std::string("TARVISH_REGISTRY_WRITER=") + (who == 0 ? "first" : "second")});
        ASSERT_GE(children[who], 0);
    }
    for (pid_t child : children)
        EXPECT_EQ(XoTestWaitChild(child, 120), kXoTestChildPassed);
    int present = 0;
    for (int who = 0; who < 2; who++) {
        for (int i = 0; i < kValues; i++) {
            uint32_t type = 0;
            std::vector<uint8_t> bytes;
            std::string name = std::string(who == 0 ? "first" : "second") + std::to_string(i);
            if (XoWin32RegistryQueryValue(kXoRegistryCurrentUser, {"Software", "Race"}, name, type, bytes) ==
                    kXoRegistryOk &&
                type == 1)
                present++;
        }
    }
    EXPECT_EQ(present, 2 * kValues);
}

TEST_F(RegistryTest, AStoreLeftEmptyIsRemovedWhenNoOtherConnectionHoldsIt) {
    const std::filesystem::path folder = root() / "home/.local/share/tarvish";
    const std::filesystem::path store = folder / "registry.sqlite3";
    ASSERT_EQ(Set("HKEY_CURRENT_USER\\Software\\Product\\v", "1"), "");
    // A store that still holds a key stays.
    XoWin32RegistryCloseStores();
    ASSERT_TRUE(std::filesystem::exists(store));
    XoStringRef error = nullptr;
    ASSERT_TRUE(XoSystemDeleteRegistry(S("HKEY_CURRENT_USER\\Software").get(), error));
    EXPECT_EQ(error, nullptr);
    // Another connection (its shared hold) keeps the emptied store in place.
    int other = open(store.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_SH), 0);
    XoWin32RegistryCloseStores();
    EXPECT_TRUE(std::filesystem::exists(store));
    close(other);
    // The last connection to close an empty store removes it and its folder.
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Product\\v"), "<none>||bad key");
    XoWin32RegistryCloseStores();
    EXPECT_FALSE(std::filesystem::exists(store));
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Writing again makes a new store.
    ASSERT_EQ(Set("HKEY_CURRENT_USER\\Software\\Product\\v", "2"), "");
    EXPECT_EQ(Query("HKEY_CURRENT_USER\\Software\\Product\\v"), "2|string|");
    XoWin32RegistryCloseStores();
    EXPECT_TRUE(std::filesystem::exists(store));
}

} // namespace
