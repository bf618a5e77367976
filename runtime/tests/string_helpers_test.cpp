// The UTF-8 codec as the Windows layer uses it, the NUL-terminated and counted string helpers,
// the byte buffer and the engine path normaliser and utilities.
#include "foundation/text/encoding.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"
#include "foundation/values/value_record.h"
#include "runtime/c_strings.h"
#include "runtime/engine_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Works in two passes: with a null buffer the decoder only counts the units, then the second call
// fills a string of just that size.
std::u16string Decode(const std::vector<uint8_t>& bytes) {
    uint32_t count = XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), nullptr, 0);
    std::u16string units(count, u'\0');
    XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), units.data(), count);
    return units;
}

std::vector<uint8_t> Encode(const std::u16string& units) {
    size_t count = XoUTF8Encode(units.data(), uint32_t(units.size()), nullptr, 0);
    std::vector<uint8_t> bytes(count);
    // Skipped for an empty result: an empty vector may give a null pointer, which is how the call
    // above asks for a count.
    if (count > 0) XoUTF8Encode(units.data(), uint32_t(units.size()), bytes.data(), count);
    return bytes;
}

TEST(UTF8Codec, DecodesAndSkipsBrokenSequences) {
    EXPECT_EQ(Decode({0xC3, 0xA9}), u"\u00E9");
    // A character beyond U+FFFF becomes a surrogate pair. U+1F600 less 0x10000 is 0xF600; its
    // upper ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00.
    EXPECT_EQ(Decode({0xF0, 0x9F, 0x98, 0x80}), u"\xD83D\xDE00");
    // A continuation byte without a lead is skipped, and no replacement character is put in its
    // place.
    EXPECT_EQ(Decode({0x80}), u"");
    EXPECT_EQ(Decode({0xE2, 0x82}), u"");
    // A sequence cut by the end produces nothing for its lead byte; what follows is read anew.
    EXPECT_EQ(Decode({'a', 0xE2, 0x82}), u"a");
}

TEST(UTF8Codec, EncodesPairsAndLoneSurrogates) {
    EXPECT_EQ(Encode(u"\xD83D\xDE00"), (std::vector<uint8_t>{0xF0, 0x9F, 0x98, 0x80}));
    // A surrogate without its partner is encoded on its own as three bytes, so the unit is neither
    // dropped nor replaced.
    EXPECT_EQ(Encode(std::u16string(1, char16_t(0xD800))), (std::vector<uint8_t>{0xED, 0xA0, 0x80}));
}

TEST(UTF8Codec, DecodingStopsBeforeAUnitThatWouldNotFit) {
    std::vector<uint8_t> bytes = {'a', 0xF0, 0x9F, 0x98, 0x80};
    char16_t units[2] = {};
    // The letter takes one of the two units, and the pair needs two more. Decoding stops there
    // with 1 and does not write half a pair.
    EXPECT_EQ(XoUTF8Decode(bytes.data(), uint32_t(bytes.size()), units, 2), 1u);
}

TEST(WideStrings, RoundTripThroughUTF8) {
    XoUnichar* wide = nullptr;
    ASSERT_TRUE(XoUTF8ToWideCString("caf\xC3\xA9 \xF0\x9F\x98\x80", wide));
    EXPECT_EQ(std::u16string(wide), u"caf\u00E9 \xD83D\xDE00");
    char* back = nullptr;
    ASSERT_TRUE(XoWideCStringToUTF8(wide, back));
    EXPECT_STREQ(back, "caf\xC3\xA9 \xF0\x9F\x98\x80");
    // The two results have different release calls: XoCStringFree for the UTF-8 text and
    // XoMemoryDeallocate for the wide one.
    XoCStringFree(back);
    XoMemoryDeallocate(wide);
}

TEST(CStrings, SplitKeepsEmptyPieces) {
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // There is one piece more than there are separators: "," gives two empty pieces, and empty
    // text gives one.
    for (const Case& c :
         {Case{"a,,b", {"a", "", "b"}}, Case{"", {""}}, Case{",", {"", ""}}, Case{"abc", {"abc"}}}) {
        char** pieces = nullptr;
        uint32_t count = 0;
        ASSERT_TRUE(XoCStringSplit(c.text, ',', pieces, count));
        std::vector<std::string> got(pieces, pieces + count);
        EXPECT_EQ(got, c.pieces) << c.text;
        XoCStringArrayFree(pieces, count);
    }
    char** none = nullptr;
    // Starts at 7 to show that the call really writes the count. A null text gives no pieces at
    // all, unlike empty text.
    uint32_t count = 7;
    ASSERT_TRUE(XoCStringSplit(nullptr, ',', none, count));
    EXPECT_EQ(count, 0u);
}

TEST(CStrings, FormatComparisonAndSearch) {
    char* text = nullptr;
    ASSERT_TRUE(XoCStringFormat(text, "%s-%d", "ab", 12));
    // Appending takes the same pointer variable and keeps what is there, so "ab-12" grows to
    // "ab-12/x" and one release at the end is enough.
    ASSERT_TRUE(XoCStringAppendFormat(text, "/%c", 'x'));
    EXPECT_STREQ(text, "ab-12/x");
    size_t at = 0;
    // "bc" occurs at 1 and at 4; the later position is the answer.
    EXPECT_TRUE(XoCStringFindLastString("abcabc", "bc", at));
    EXPECT_EQ(at, 4u);
    EXPECT_FALSE(XoCStringFindChar(nullptr, 'a', at));
    EXPECT_TRUE(XoCStringIsEqualCaseless("HeLLo", "hello"));
    // Only a comparison that ignores case gives this sign: c sorts before d, whereas by plain byte
    // values "a" (97) would come after "A" (65).
    EXPECT_LT(XoCStringCompareCaseless("abc", "ABD"), 0);
    EXPECT_TRUE(XoCStringIsEqualNullSafe(nullptr, nullptr));
    EXPECT_FALSE(XoCStringIsEqualNullSafe("a", nullptr));
    EXPECT_TRUE(XoCStringEndsWith("file.lnk", ".lnk"));
    EXPECT_FALSE(XoCStringBeginsWith("file", "File"));
    XoCStringFree(text);
}

// A text matches as the bare name or as the type followed by the quoted name, with case ignored in
// both. The closing quote is required, so "OKAY" does not pass for "ok", and what follows that
// quote, such as "of card 1", is not looked at.
TEST(CStrings, ObjectNames) {
    struct Case {
        const char* text;
        bool matches;
    } cases[] = {
        {"ok", true},
        {"OK", true},
        {"button \"OK\"", true},
        {"BUTTON \"ok\" of card 1", true},
        {"button \"OK", false},
        {"button \"OKAY\"", false},
        {"field \"ok\"", false},
        {"button ok", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XoObjectNameMatches(c.text, "button", "ok"), c.matches) << c.text;
    EXPECT_FALSE(XoObjectNameMatches(nullptr, "button", "ok"));
}

// The list links the nodes through their own next fields and allocates nothing, so the nodes must
// outlive their stay in it. Popping clears next, which leaves a node ready to join a list again.
TEST(LinkedList, AppendPushAndPop) {
    struct Node {
        int value;
        Node* next = nullptr;
    } a{1}, b{2}, c{3};
    Node* head = nullptr;
    // Popping an empty list gives null, which is also what ends the loop below.
    EXPECT_EQ(XoLinkedListPop(head), nullptr);
    XoLinkedListAppend(head, &b);
    XoLinkedListAppend(head, &c);
    XoLinkedListPush(head, &a);
    std::vector<int> order;
    while (Node* node = XoLinkedListPop(head)) {
        order.push_back(node->value);
        EXPECT_EQ(node->next, nullptr);
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(CountedStrings, FindAndSplitLines) {
    XoCountedString text;
    text.setCString("Hello World");
    XoCountedString needle;
    needle.setCString("WORLD");
    uint32_t at = 0;
    EXPECT_FALSE(XoCountedStringFind(text, needle, false, at));
    ASSERT_TRUE(XoCountedStringFind(text, needle, true, at));
    EXPECT_EQ(at, 6u);
    XoCountedSpan* lines = nullptr;
    uint32_t count = 0;
    const char16_t wide[] = u"one\ntwo\n\nfour";
    // 13 counts the units without the terminator: 3 + 1 + 3 + 1 + 0 + 1 + 4. The empty line
    // between the two newlines is kept as a span of length 0, and spans are read by length, not up
    // to a terminator.
    ASSERT_TRUE(XoCountedTextSplitLines(wide, 13, true, lines, count));
    ASSERT_EQ(count, 4u);
    EXPECT_EQ(lines[1].length, 3u);
    EXPECT_EQ(lines[2].length, 0u);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(lines[3].units), lines[3].length), u"four");
    XoMemoryDeallocate(lines);
}

TEST(ByteBuffer, BlocksReadBackAndRefuseWhatDoesNotFit) {
    XoByteBuffer buffer;
    ASSERT_TRUE(XoByteBufferAppendBlock(buffer, "abc", 3));
    // A block is a four-byte length followed by its bytes. This one is made by hand, low byte
    // first: it announces 5 bytes and carries "xy". The zero bytes inside are why the size 6 is
    // passed.
    ASSERT_TRUE(XoByteBufferAppend(buffer, "\x05\x00\x00\x00xy", 6));
    EXPECT_EQ(buffer.capacity, buffer.used);
    void* block = nullptr;
    uint32_t count = 0;
    ASSERT_TRUE(XoByteBufferReadBlock(buffer, nullptr, 0, block, count));
    EXPECT_EQ(std::string(static_cast<char*>(block), count), "abc");
    // The block is a copy that belongs to the caller, so it is released separately from the
    // buffer.
    XoMemoryDeallocate(block);
    // The second block claims 5 bytes but only 2 are left.
    EXPECT_FALSE(XoByteBufferReadBlock(buffer, nullptr, 0, block, count));
    uint32_t length = 0;
    // Succeeds only because the refused read left the position in front of the length, so the same
    // four bytes can be read again as the number 5.
    EXPECT_TRUE(XoByteBufferReadUInt32(buffer, length));
    EXPECT_EQ(length, 5u);
}

std::string Text(XoStringRef string) {
    char* text = nullptr;
    EXPECT_TRUE(XoStringConvertToUTF8String(string, text));
    std::string result(text);
    XoMemoryDeleteArray(text);
    return result;
}

XoAutoRef<XoString> Make(const char* text) {
    XoAutoRef<XoString> string;
    EXPECT_TRUE(XoStringCreateWithCString(text, string.out()));
    return string;
}

TEST(EnginePaths, Normalize) {
    struct Case {
        const char* path;
        const char* normalized;
    };
    // ".." removes the part before it: "/a/b/../c/./d//e" loses b, the dot and the extra slash. At
    // a root it is dropped, but a relative path keeps what it cannot resolve, so "a/../../b"
    // becomes "../b". Two leading slashes survive because they mark a server, and only parts that
    // are exactly "." or ".." count, so "..." and "..c" stay.
    for (const Case& c : {
             Case{"/a/b/../c/./d//e", "/a/c/d/e"},
             Case{"//server/share", "//server/share"},
             Case{"/../a", "/a"},
             Case{"a/../../b", "../b"},
             Case{"../../x", "../../x"},
             Case{"C:/a/../..", "C:"},
             Case{"/a/b/", "/a/b/"},
             Case{"/a/b/..", "/a"},
             Case{"", ""},
             // Paths already in normal form (given back as they are) and those just short of it.
             Case{"/", "/"},
             Case{"/a/b.txt", "/a/b.txt"},
             Case{"a/...", "a/..."},
             Case{"/a/.b/..c", "/a/.b/..c"},
             Case{"///a", "//a"},
             Case{"/a//", "/a/"},
             Case{"/a/.", "/a"},
             Case{"./a", "a"},
             Case{"a/b/../", "a/"},
         }) {
        XoAutoRef<XoString> normalized;
        ASSERT_TRUE(XoPathNormalize(Make(c.path).get(), normalized.out()));
        EXPECT_EQ(Text(normalized.get()), c.normalized) << c.path;
    }
}

TEST(EnginePaths, JoinTestsAndURLs) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    };
    // Exactly one slash ends up between the two parts, whatever they bring along. None is added
    // when either part is empty or after "C:", since a drive's colon already counts as a
    // separator.
    for (const Case& c : {Case{"/a/", "//b", "/a/b"}, Case{"/a", "b", "/a/b"}, Case{"C:", "b", "C:b"},
                          Case{"/a", "//b", "/a/b"}, Case{"", "b", "b"}, Case{"/a", "", "/a"}}) {
        XoAutoRef<XoString> joined;
        ASSERT_TRUE(XoPathJoin(Make(c.folder).get(), Make(c.name).get(), joined.out()));
        EXPECT_EQ(Text(joined.get()), c.joined) << c.folder << " + " << c.name;
    }
    EXPECT_TRUE(XoPathIsAbsolute(Make("/x").get()));
    // The drive prefix alone makes a path absolute here, even with no slash after the colon.
    EXPECT_TRUE(XoPathIsAbsolute(Make("C:x").get()));
    EXPECT_FALSE(XoPathIsAbsolute(Make("").get()));
    // The closing colon of "D:" counts as a separator, the rule that gives "C:b" in the joins
    // above.
    EXPECT_TRUE(XoPathEndsWithSeparator(Make("D:").get()));
    EXPECT_FALSE(XoPathEndsWithSeparator(Make("D:a").get()));
    // The scheme is recognised in capitals too, while "file:x" is not taken for a URL.
    EXPECT_TRUE(XoPathIsURL(Make("HTTPS://x").get()));
    EXPECT_FALSE(XoPathIsURL(Make("file:x").get()));
}

} // namespace
