// The language tables and the small shared helpers: names and codes, character sets, the
// language of a character, conversions, range lists, path splitting and the single-token test;
// and the run-time library loader's path rules.
#include "exec/library_mapping.h"
#include "foundation/io/system_process.h"
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/value_record.h"
#include "runtime/language_tables.h"
#include "runtime/library_loading.h"
#include "runtime/tests/isolated_machine.h"
#include "script/interpreter/exec_context.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds a string value from UTF-8 bytes, passing the length from std::string and not relying on a
// terminator. The result is an owning reference, so S(...).get() stays valid only until the end of
// the full expression it stands in; keep the reference itself when the string is needed longer.
XoAutoRef<XoString> S(const std::string& text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithBytes(reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()),
                                        kXoStringEncodingUTF8, false, string.out()));
    return string;
}

// The converter hands over a freshly allocated, NUL-terminated array. It is copied into a
// std::string first and then released with the matching XoMemoryDeleteArray, so callers own
// nothing but the copy.
std::string T(XoStringRef string) {
    char* text = nullptr;
    EXPECT_TRUE(XoStringConvertToUTF8String(string, text));
    std::string result(text);
    XoMemoryDeleteArray(text);
    return result;
}

TEST(LanguageTables, NamesCodesAndCharsets) {
    struct Case {
        const char* name;
        uint32_t code;
    };
    // Several names share a code: "unicode" and "W" both give 17. A name that is not known, such
    // as "klingon", gives 0, which is also the code of "ANSI", so a caller cannot tell the two
    // apart by the result.
    const Case cases[] = {{"ANSI", 0},     {"English", 0}, {"*", 0},     {"Roman", 1},  {"SIMPLECHINESE", 13},
                          {"unicode", 17}, {"W", 17},      {"utf8", 18}, {"greek", 12}, {"klingon", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(XoLanguageFromCString(c.name), c.code) << c.name;
    XoAutoRef<XoName> name;
    ASSERT_TRUE(XoNameCreate(S("Japanese").get(), name.out()));
    EXPECT_EQ(XoLanguageFromName(name.get()), 2u);
    // Code to name takes the first row with the code.
    EXPECT_STREQ(XoLanguageToName(0), "ansi");
    EXPECT_STREQ(XoLanguageToName(17), "unicode");
    // The way back has no such fallback: a code without a row gives a null pointer, which callers
    // must test before using the name.
    EXPECT_EQ(XoLanguageToName(99), nullptr);
    // Character sets do not pair one to one with languages: language 5 yields 178, yet 179 leads
    // back to 5 as well. A round trip starting from 179 therefore ends at 178.
    EXPECT_EQ(XoLanguageToCharset(5), 178u);
    EXPECT_EQ(XoLanguageFromCharset(179), 5u);
    EXPECT_EQ(XoLanguageFromCharset(1), 0u);
    EXPECT_EQ(XoLanguageToCharset(8), 0u);
}

TEST(LanguageTables, LanguageOfACharacter) {
    // The pairs sit on both sides of range ends: 0x24F still gives 12 while 0x250 gives 2, and
    // 0xD7A3 gives 4 while 0xD7A4 gives 2. Moving a limit by one changes an answer here.
    const std::pair<uint16_t, uint32_t> cases[] = {
        {0x41, 0},  {0xE9, 0},   {0x151, 12}, {0x24F, 12}, {0x3A9, 12}, {0x1F00, 12}, {0x416, 7}, {0x5D0, 6},
        {0x627, 5}, {0xE01, 14}, {0xAC00, 4}, {0xD7A3, 4}, {0xD7A4, 2}, {0x4E00, 2},  {0x250, 2},
    };
    for (auto [unit, language] : cases)
        EXPECT_EQ(XoLanguageForChar(unit), language) << unit;
}

TEST(LanguageTables, ConversionsByLanguage) {
    XoAutoRef<XoData> bytes, units, back;
    // Five bytes hold two characters: é takes two and € takes three. The explicit 5 leaves out the
    // literal's terminator.
    ASSERT_TRUE(
        XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>("\xC3\xA9\xE2\x82\xAC"), 5, bytes.out()));
    ASSERT_TRUE(XoTextDecodeLanguage(bytes.get(), kXoLanguageUTF8, units.out()));
    // Data lengths count bytes, so two UTF-16 units make 4.
    ASSERT_EQ(XoDataGetLength(units.get()), 4u);
    // Pins the byte order of the units as little-endian: 0x00E9 is stored as E9 00 and 0x20AC as
    // AC 20. The zero byte inside is why this is a memcmp and not a string comparison.
    EXPECT_EQ(std::memcmp(XoDataGetBytePtr(units.get()), "\xE9\x00\xAC\x20", 4), 0);
    ASSERT_TRUE(XoTextEncodeLanguage(units.get(), kXoLanguageUTF8, back.out()));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(back.get())), XoDataGetLength(back.get())),
        "\xC3\xA9\xE2\x82\xAC");
    // The ANSI language goes through its code page: é and € are single bytes there.
    XoAutoRef<XoData> ansi;
    ASSERT_TRUE(XoTextEncodeLanguage(units.get(), kXoLanguageAnsi, ansi.out()));
    EXPECT_EQ(
        std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(ansi.get())), XoDataGetLength(ansi.get())),
        "\xE9\x80");
    // Every other language through its own code page, both ways.
    struct PageCase {
        uint32_t language;
        std::string bytes;
        std::u16string units;
    } pages[] = {
        {2, "\x82\xA0", u"\u3042"},  // japanese: Shift-JIS hiragana a
        {7, "\xC0", u"\u0410"},      // russian: cp1251
        {12, "\xC1", u"\u0391"},     // greek: cp1253
        {6, "\xE0", u"\u05D0"},      // hebrew: cp1255
        {13, "\xD6\xD0", u"\u4E2D"}, // simpleChinese: GBK
        {4, "\xB0\xA1", u"\uAC00"},  // korean: cp949
        {14, "\xA1", u"\u0E01"},     // thai: cp874
        {11, "\xA3", u"\u0141"},     // polish: cp1250
    };
    for (const PageCase& c : pages) {
        // Adds the language number to a failure message, because the assertions below look the
        // same for each page.
        SCOPED_TRACE(c.language);
        XoAutoRef<XoData> narrow, wide, again;
        ASSERT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                          uint32_t(c.bytes.size()), narrow.out()));
        ASSERT_TRUE(XoTextDecodeLanguage(narrow.get(), c.language, wide.out()));
        // The byte length is halved to count units; the two bytes decoded from "\xC1" for language
        // 12 make one unit, U+0391.
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(XoDataGetBytePtr(wide.get())),
                                 XoDataGetLength(wide.get()) / 2),
                  c.units);
        // Encodes the decoded data and not the table's own units, so each page must survive a full
        // round trip: D6 D0 becomes U+4E2D and then D6 D0 again.
        ASSERT_TRUE(XoTextEncodeLanguage(wide.get(), c.language, again.out()));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(XoDataGetBytePtr(again.get())),
                              XoDataGetLength(again.get())),
                  c.bytes);
    }
    // A buffer too small reports what it needs.
    char small[2];
    uint32_t count = 0;
    // The buffer holds one unit, but the text needs two. The call fails, and the count is the full
    // need in bytes, 4, so a caller can allocate that much and try again.
    EXPECT_FALSE(
        XoTextDecodeLanguageInto("\xC3\xA9\xE2\x82\xAC", 5, kXoLanguageUTF8, small, sizeof small, count));
    EXPECT_EQ(count, 4u);
}

TEST(SharedHelpers, PointsAndSegments) {
    EXPECT_EQ(XoPointSegmentDistanceSquared(0, 0, 10, 0, 5, 3), 9);
    // The nearest point is kept within the segment. (-3, 4) lies before the start, so it is
    // measured to (0, 0): 9 + 16 = 25. (13, 4) lies past the end and is measured to (10, 0), with
    // the same sum.
    EXPECT_EQ(XoPointSegmentDistanceSquared(0, 0, 10, 0, -3, 4), 25);
    EXPECT_EQ(XoPointSegmentDistanceSquared(0, 0, 10, 0, 13, 4), 25);
    // Both ends coincide, so there is no direction to project on and the distance is taken to the
    // point itself: 3² + 4² = 25. Dividing by the squared length would divide by zero here.
    EXPECT_EQ(XoPointSegmentDistanceSquared(2, 2, 2, 2, 5, 6), 25);
    // The foot at t = 1/3 is truncated to (3, 0) before measuring.
    EXPECT_EQ(XoPointSegmentDistanceSquared(0, 0, 10, 0, 3, 1), 1);
}

TEST(SharedHelpers, RangeLists) {
    // The array comes from new[] because inserting has to replace it when the list outgrows it, as
    // it does below on reaching three ranges. Whatever array the pointer names at the end is
    // released with delete[].
    XoRange32* ranges = new XoRange32[2]{{1, 3}, {10, 12}};
    uint32_t count = 2;
    // Ranges that merely touch are joined: 9 is next to 10, so 5-9 and 10-12 become 5-12. The
    // value 4 is still missing, so 1-3 stays apart and the count remains 2.
    ASSERT_TRUE(XoRangeListInsert(ranges, count, 5, 9));
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(ranges[0].low, 1);
    EXPECT_EQ(ranges[0].high, 3);
    EXPECT_EQ(ranges[1].low, 5);
    EXPECT_EQ(ranges[1].high, 12);
    // The single value 4 closes the gap between 3 and 5, so one insertion merges both neighbours
    // and the count shrinks to 1.
    ASSERT_TRUE(XoRangeListInsert(ranges, count, 4, 4));
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(ranges[0].low, 1);
    EXPECT_EQ(ranges[0].high, 12);
    ASSERT_TRUE(XoRangeListInsert(ranges, count, 20, 30));
    // Goes in front of the others. Its end, -2, is not next to 1, so it stays separate and the
    // list holds -5 to -2, 1 to 12 and 20 to 30.
    ASSERT_TRUE(XoRangeListInsert(ranges, count, -5, -2));
    ASSERT_EQ(count, 3u);
    // Both ends of a range belong to it; the values of the second loop lie just outside those ends
    // or in the gaps.
    for (int32_t value : {-5, -2, 1, 12, 20, 30})
        EXPECT_TRUE(XoRangeTableContains(ranges, count, value)) << value;
    for (int32_t value : {-6, -1, 0, 13, 19, 31})
        EXPECT_FALSE(XoRangeTableContains(ranges, count, value)) << value;
    delete[] ranges;
}

TEST(SharedHelpers, BufferAppendGrows) {
    uint8_t* buffer = nullptr;
    uint32_t length = 0;
    std::string expected;
    for (int i = 0; i < 3000; i++) {
        // The 5 and the 2 multiply to the ten bytes added per call, while length counts bytes,
        // reaching 30000. The first call starts from a null buffer, and 0 is the result for
        // success.
        ASSERT_EQ(XoBufferAppend(buffer, length, "abcdefghij", 5, 2), 0u);
        expected += "abcdefghij";
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), length), expected);
    XoMemoryDeallocate(buffer);
}

TEST(SharedHelpers, PathSplitting) {
    struct Case {
        const char* path;
        bool drives;
        const char* folder;
        const char* leaf;
    };
    // A root keeps its slash in the folder, since "/" or "C:/" without it would mean something
    // else, while other folders lose theirs, even a double one as in "a//b". With drives on,
    // "C:file" is cut after the colon and a server share keeps its closing slash.
    const Case cases[] = {
        {"a/b/c.txt", false, "a/b", "c.txt"},
        {"/c.txt", false, "/", "c.txt"},
        {"c.txt", false, "", "c.txt"},
        {"a//b", false, "a", "b"},
        {"C:/file.txt", true, "C:/", "file.txt"},
        {"C:file", true, "C:", "file"},
        {"C:/dir/f", true, "C:/dir", "f"},
        {"//server/share/f", true, "//server/share/", "f"},
        {"/usr/lib/x.so", true, "/usr/lib", "x.so"},
    };
    for (const Case& c : cases) {
        XoAutoRef<XoString> folder, leaf;
        ASSERT_TRUE(XoPathSplit(S(c.path).get(), folder.out(), leaf.out(), c.drives)) << c.path;
        EXPECT_EQ(T(folder.get()), c.folder) << c.path;
        EXPECT_EQ(T(leaf.get()), c.leaf) << c.path;
    }
    XoAutoRef<XoString> swapped;
    // Each kind of slash turns into the other in one pass, so this is an exchange and not a
    // conversion to one style; applying it twice gives the first text back.
    ASSERT_TRUE(XoPathSwapSlashes(S("a/b\\c").get(), swapped.out()));
    EXPECT_EQ(T(swapped.get()), "a\\b/c");
    char text[] = "x\\y/z";
    XoPathSwapSlashesInPlace(text);
    EXPECT_STREQ(text, "x/y\\z");
}

TEST(SharedHelpers, SingleTokens) {
    for (const char* text : {"HOME", "MY_VAR2", "x"})
        EXPECT_TRUE(XoTextIsSingleToken(S(text).get())) << text;
    // Empty text is not a token, and a space, an equals sign or a comma inside is enough to refuse
    // the text.
    for (const char* text : {"", "A B", "A=B", "a,b"})
        EXPECT_FALSE(XoTextIsSingleToken(S(text).get())) << text;
}

// Libraries are values of the system layer, which the test starts for itself.
class LibraryLoadingTest : public IsolatedMachine {
  protected:
    // The base goes first, so the system layer starts with HOME and TMPDIR already pointing into
    // the test's folder.
    void SetUp() override {
        IsolatedMachine::SetUp();
        ASSERT_TRUE(XoSInitialize());
    }
    // Runs in the reverse order: the system layer stops while the temporary folder and the changed
    // environment still exist.
    void TearDown() override {
        XoSFinalize();
        IsolatedMachine::TearDown();
    }
};

TEST_F(LibraryLoadingTest, SuffixMappingAndMissingLibraries) {
    std::filesystem::path zlib = "/lib/x86_64-linux-gnu/libz.so.1";
    if (!std::filesystem::exists(zlib)) GTEST_SKIP() << "no zlib library to load";
    std::filesystem::create_directories(work() / "dir.v2");
    // The copy gets a name of its own, so a successful load must have come from the test's folder
    // and not from a system library path.
    std::filesystem::copy_file(zlib, work() / "dir.v2" / "tvzlib.so");
    // A last item without a dot gets the suffix, however many dots the folders have.
    XoCustomValueRef library = XoLibraryLoad(S((work() / "dir.v2" / "tvzlib").string()).get());
    ASSERT_NE(library, nullptr);
    EXPECT_NE(XoLibraryLookupCString(library, "zlibVersion"), nullptr);
    EXPECT_EQ(XoLibraryLookupCString(library, "noSuchSymbol"), nullptr);
    char* native = XoLibraryCopyNativePathUTF8(library);
    ASSERT_NE(native, nullptr);
    EXPECT_NE(std::string(native).find("tvzlib.so"), std::string::npos);
    XoMemoryDeleteArray(native);
    XoLibraryRelease(library);
    // "./name" takes the mapped path first.
    XoExecContext context;
    XoAutoRef<XoName> key;
    ASSERT_TRUE(XoNameCreate(S("TvZ").get(), key.out()));
    // The key is written "TvZ" and asked for as "./tvz", so the mapping is found without regard to
    // case. The working folder holds no file of that name, which leaves the mapping as the only
    // way to succeed.
    XoEngineSetLibraryMapping(context, key.get(), S((work() / "dir.v2" / "tvzlib.so").string()).get());
    library = XoLibraryLoad(S("./tvz").get());
    EXPECT_NE(library, nullptr);
    XoLibraryRelease(library);
    library = XoLibraryLoadCString("tvz");
    EXPECT_NE(library, nullptr) << "the UTF-8 form tries \"./\" too";
    XoLibraryRelease(library);
    // Clears the mapping, which would otherwise still name a file in a folder that TearDown
    // removes.
    XoLibraryMappingFinalize();
    // A missing library is only absent.
    EXPECT_EQ(XoLibraryLoad(S("./nosuchlibrary").get()), nullptr);
    EXPECT_EQ(XoLibraryLoadCString("/nonexistent/libx"), nullptr);
    EXPECT_FALSE(XoErrorIsPending());
}

} // namespace
