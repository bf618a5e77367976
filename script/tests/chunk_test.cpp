// Chunk expressions: getting and putting text chunks through running handlers, the extents and
// counts under the context's delimiters and case sensitivity, the deletion rule, and the parse
// errors of malformed chunks.
#include "foundation/text/string_edit.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "objects/script_object.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/handler_list.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_allocation_sweep.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>

namespace {

class ChunkTest : public ScriptErrorsFixture {
  protected:
    // Runs "put <chunk> of gText into gOut" (get) or "put gValue <preposition> <chunk> of gText"
    // and answers gOut or gText, or "error" with the execution error lines.
    std::string Run(const std::string& statement, std::u16string_view text, std::u16string_view value = u"") {
        std::string script = "on t\n  global gText, gValue, gOut\n  " + statement + "\nend t\n";
        XoScriptObject object;
        if (!object.setScript(MakeNativeString(script).get())) return "parse error " + ParseErrors();
        SetGlobal(XoNAME("gText"), text);
        SetGlobal(XoNAME("gValue"), value);
        SetGlobal(XoNAME("gOut"), u"");
        XoScriptHandler* handler = nullptr;
        if (object.getHandlerList()->findHandler(kXoHandlerKindCommand, XoNAME("t"), handler) !=
            kXoExecStatusNormal)
            return "no handler";
        if (object.execHandler(handler, nullptr) != kXoExecStatusNormal) return "error " + ExecErrors();
        bool get = statement.find("into gOut") != std::string::npos;
        return Global(get ? XoNAME("gOut") : XoNAME("gText"));
    }

    void SetGlobal(XoNameRef name, std::u16string_view text) {
        XoVariable* variable = XoVariableEnsureGlobal(name);
        ASSERT_NE(variable, nullptr);
        ASSERT_TRUE(variable->putValue(context, MakeString(text).get(), nullptr, 0, kXoPutModeInto));
    }

    std::string Global(XoNameRef name) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(XoVariableEnsureGlobal(name)->getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
};

struct ChunkCase {
    const char* statement;
    std::u16string_view text;
    std::u16string_view value;
    const char* expected;
};

TEST_F(ChunkTest, GetAndPutTextChunks) {
    const ChunkCase cases[] = {
        // Positions: negative from the end, zero before the first, reversed ranges are empty.
        {"put char -3 to -1 of gText into gOut", u"abcdef", u"", "def"},
        {"put char 0 to 2 of gText into gOut", u"abcdef", u"", "ab"},
        {"put char 3 to 1 of gText into gOut", u"abcdef", u"", ""},
        {"put char 9 of gText into gOut", u"abc", u"", ""},
        {"put item 2 to 3 of gText into gOut", u"a,b,c,d", u"", "b,c"},
        {"put item -1 of gText into gOut", u"a,b,c,", u"", "c"},
        {"put the last item of gText into gOut", u"a,b,c", u"", "c"},
        {"put the middle line of gText into gOut", u"1\n2\n3\n4", u"", "3"},
        {"put the second word of gText into gOut", u"  one two", u"", "two"},
        {"put word 2 of line 2 of gText into gOut", u"a b\nc d e", u"", "d"},
        {"put word 2 of line 3 of gText into gOut", u"a b\nc d", u"", ""},
        // A quoted word keeps its quotes and its spaces.
        {"put word 2 of gText into gOut", u"say \"hello there\" now", u"", "\"hello there\""},
        // Characters are grapheme clusters: e with a combining acute is one, CR LF is two.
        {"put char 2 of gText into gOut", u"e\u0301x", u"", "x"},
        {"put char 2 of gText into gOut", u"a\r\nb", u"", "\r"},
        {"put char 3 of gText into gOut", u"a\r\nb", u"", "\n"},
        {"put codepoint 2 of gText into gOut", u"e\u0301x", u"", "\u0301"},
        {"put codeunit 3 of gText into gOut", u"abc", u"", "c"},
        // Tokens come from the script tokenizer: a literal is one token, without its quotes.
        {"put token 3 of gText into gOut", u"put \"a b\" into x", u"", "into"},
        {"put token 2 of gText into gOut", u"put \"a b\" into x", u"", "a b"},
        {"put token 2 to 3 of gText into gOut", u"x+(y*2)", u"", "+("},
        {"put gValue into token 2 of gText", u"put 1 into x", u"2", "put 2 into x"},
        // Putting pads missing lines and items, but a trailing delimiter already ends a chunk.
        {"put gValue into line 4 of gText", u"a\nb", u"z", "a\nb\n\nz"},
        {"put gValue into line 3 of gText", u"a\nb\n", u"z", "a\nb\nz"},
        {"put gValue into item 4 of gText", u"a,b", u"z", "a,b,,z"},
        {"put gValue into line 2 of gText", u"", u"z", "\nz"},
        {"put gValue before item 2 of gText", u"a,b,c", u"X", "a,Xb,c"},
        {"put gValue after word 1 of gText", u"one two", u"!", "one! two"},
        {"put gValue into char 2 to 3 of item 2 of gText", u"a,bcde,f", u"Z", "a,bZe,f"},
        {"put gValue into char 3 to 1 of gText", u"abc", u"Z", "abZc"},
    };
    for (const ChunkCase& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(Run(c.statement, c.text, c.value), c.expected);
    }
}

TEST_F(ChunkTest, AChunkOfAFieldThatIsNotThereStopsTheHandler) {
    std::string outcome = Run("put line 1 of field 1 into gOut", u"");
    EXPECT_EQ(outcome.rfind("error ", 0), 0u) << outcome;
    EXPECT_EQ(outcome.find("999"), std::string::npos) << outcome;
}

TEST_F(ChunkTest, MalformedChunksAreParseErrors) {
    struct Bad {
        const char* statement;
        const char* code;
    } cases[] = {
        {"put line 3 of word 2 of gText into gOut", "37"},
        {"put the last item to 3 of gText into gOut", "39"},
        {"put item 2 to of gText into gOut", "42"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.statement);
        std::string outcome = Run(bad.statement, u"a,b");
        EXPECT_EQ(outcome.rfind("parse error", 0), 0u) << outcome;
        EXPECT_NE(outcome.find(std::string(bad.code) + ","), std::string::npos) << outcome;
    }
}

// Extents and counts straight from a context, whose delimiters and options a test sets.
class ChunkExtentTest : public ScriptErrorsFixture {
  protected:
    uint32_t Count(uint32_t type, std::u16string_view text) {
        XoAutoRef<XoString> string = MakeString(text);
        uint32_t count = 0;
        EXPECT_TRUE(XoTextChunkCount(context, type, string.get(), 0, XoStringGetLength(string.get()), count));
        return count;
    }

    // The text of chunk n (1-based), or the text after deleting it.
    std::string Chunk(uint32_t type, std::u16string_view text, uint32_t n, bool remove = false) {
        XoAutoRef<XoString> string = MakeString(text);
        uint32_t start, finish, padding;
        XoTextChunkExtent(context, string.get(), 0, XoStringGetLength(string.get()), type, n - 1, 1, start,
                          finish, remove, false, padding);
        XoAutoRef<XoString> result;
        if (remove) {
            XoAutoRef<XoString> before, after;
            EXPECT_TRUE(XoStringCopySubstring(string.get(), {0, start}, before.out()));
            EXPECT_TRUE(XoStringCopySubstring(
                string.get(), {finish, XoStringGetLength(string.get()) - finish}, after.out()));
            return Utf8(before.get()) + Utf8(after.get());
        }
        EXPECT_TRUE(XoStringCopySubstring(string.get(), {start, finish - start}, result.out()));
        return Utf8(result.get());
    }

    XoExecContext context;
};

TEST_F(ChunkExtentTest, CountsIgnoreATrailingDelimiter) {
    EXPECT_EQ(Count(kXoChunkTypeItem, u"a,b,"), 2u);
    EXPECT_EQ(Count(kXoChunkTypeItem, u","), 1u);
    EXPECT_EQ(Count(kXoChunkTypeItem, u"a,,b"), 3u);
    EXPECT_EQ(Count(kXoChunkTypeItem, u""), 0u);
    EXPECT_EQ(Count(kXoChunkTypeLine, u"a\nb\n"), 2u);
    EXPECT_EQ(Count(kXoChunkTypeWord, u" one \"two three\"  four "), 3u);
    EXPECT_EQ(Count(kXoChunkTypeChar, u"e\u0301\r\n"), 3u);
}

TEST_F(ChunkExtentTest, DeletionTakesTheFollowingDelimiterOrThePrecedingOneAtTheEnd) {
    EXPECT_EQ(Chunk(kXoChunkTypeItem, u"a,b,c", 2, true), "a,c");
    EXPECT_EQ(Chunk(kXoChunkTypeItem, u"a,b,c", 3, true), "a,b");
    EXPECT_EQ(Chunk(kXoChunkTypeItem, u"a,b,c", 1, true), "b,c");
    EXPECT_EQ(Chunk(kXoChunkTypeLine, u"x\ny\nz", 3, true), "x\ny");
    EXPECT_EQ(Chunk(kXoChunkTypeWord, u"one two three", 2, true), "one three");
    EXPECT_EQ(Chunk(kXoChunkTypeWord, u"one two three", 3, true), "one two");
}

TEST_F(ChunkExtentTest, DelimitersOfAnyLengthFollowTheCaseOption) {
    context.setItemDelimiter(MakeNativeString("xY").get());
    // Caseless by default: "XY" and "xy" both separate.
    EXPECT_EQ(Chunk(kXoChunkTypeItem, u"aXYbxyc", 2), "b");
    EXPECT_EQ(Count(kXoChunkTypeItem, u"aXYbxyc"), 3u);
    context.setCaseSensitive(true);
    EXPECT_EQ(Chunk(kXoChunkTypeItem, u"aXYbxYc", 2), "c");
    EXPECT_EQ(Count(kXoChunkTypeItem, u"aXYbxyc"), 1u);
}

TEST_F(ChunkExtentTest, ParagraphsEndAtAParagraphSeparatorButOnlyLineFeedsSeparateThem) {
    EXPECT_EQ(Chunk(kXoChunkTypeParagraph, u"one\u2029two", 1), "one");
    XoAutoRef<XoString> text = MakeString(u"one\u2029two");
    uint32_t start, finish, padding;
    XoTextChunkExtent(context, text.get(), 0, 7, kXoChunkTypeParagraph, 1, 1, start, finish, false, false,
                      padding);
    EXPECT_EQ(padding, 1u);
}

TEST_F(ChunkExtentTest, SentencesAndTrueWordsFollowTheBreakRules) {
    EXPECT_EQ(Chunk(kXoChunkTypeTrueWord, u"Hello, world!", 2), "world");
    EXPECT_EQ(Count(kXoChunkTypeTrueWord, u"Hello, world!"), 2u);
    EXPECT_EQ(Count(kXoChunkTypeSentence, u"One. Two? Three!"), 3u);
}

// A text remembers the last line or item place found in it, so that a counted loop walks it
// once. On random texts, delimiters, case options and requests (mostly ascending, as a loop
// makes them, some going back or into sub-regions), every extent from the remembering string
// must equal the one a fresh copy of the same text gives, which starts from its beginning.
TEST_F(ChunkExtentTest, RememberedChunkPlacesGiveTheExtentsOfAFreshWalk) {
    static constexpr std::u16string_view kPieces[] = {
        u"a",      u"B",       u",",      u"\n",         u"x",      u"Y", u"xY",
        u"\u00E9", u"e\u0301", u"\u20AC", u"\U0001F600", u"\u2029", u" "};
    static constexpr std::u16string_view kDelimiters[] = {u",",  u"\n",     u"x",  u"y",     u"\u00E9",
                                                          u"xY", u"\u20AC", u",,", u"\u00C9"};
    static constexpr uint32_t kTypes[] = {kXoChunkTypeLine, kXoChunkTypeItem, kXoChunkTypeParagraph};
    std::mt19937 random(20260601);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    for (int round = 0; round < 400; round++) {
        std::u16string text;
        bool native_only = below(2) == 0;
        for (uint32_t i = 0, pieces = below(40); i < pieces; i++) {
            std::u16string_view piece = kPieces[below(native_only ? 8 : std::size(kPieces))];
            text += piece;
        }
        XoAutoRef<XoString> remembering = MakeString(text);
        uint32_t length = XoStringGetLength(remembering.get());
        context.setCaseSensitive(below(2) == 0);
        context.setLineDelimiter(MakeString(kDelimiters[below(std::size(kDelimiters))]).get());
        context.setItemDelimiter(MakeString(kDelimiters[below(std::size(kDelimiters))]).get());
        uint32_t skip = 0;
        for (int request = 0; request < 30; request++) {
            uint32_t type = kTypes[below(3)];
            uint32_t region_start = 0, region_length = length;
            if (below(5) == 0) {
                region_start = below(length + 1);
                region_length = below(length + 2);
            }
            // Mostly the next chunk, sometimes a jump forward or back.
            uint32_t step = below(6);
            skip = step == 0 ? below(12) : step == 1 ? skip + below(4) : skip + 1;
            if (below(8) == 0)
                context.setItemDelimiter(MakeString(kDelimiters[below(std::size(kDelimiters))]).get());
            uint32_t count = 1 + below(3);
            bool include_delimiter = below(3) == 0, more_follow = below(4) == 0;
            XoAutoRef<XoString> fresh = MakeString(text);
            uint32_t start[2], finish[2], padding[2];
            XoStringRef strings[2] = {remembering.get(), fresh.get()};
            for (int k = 0; k < 2; k++)
                XoTextChunkExtent(context, strings[k], region_start, region_length, type, skip, count,
                                  start[k], finish[k], include_delimiter, more_follow, padding[k]);
            ASSERT_EQ(start[0], start[1]) << "round " << round << " request " << request;
            ASSERT_EQ(finish[0], finish[1]) << "round " << round << " request " << request;
            ASSERT_EQ(padding[0], padding[1]) << "round " << round << " request " << request;
        }
    }
}

// Negative positions count the chunks and find the place of the first one from the end. With
// "x" as the delimiter on texts without an "X", exact comparison makes it a plain scan for the
// unit while caseless comparison takes the general search: on random texts, regions
// and runs, both must count alike and give the same extent, the remembered place included.
TEST_F(ChunkExtentTest, NegativePositionsFromTheEndMatchTheGeneralWalk) {
    static constexpr std::u16string_view kPieces[] = {u"a",      u"x",      u",",          u"\n",     u"xx",
                                                      u"\u00E9", u"\u20AC", u"\U0001F600", u"e\u0301"};
    static constexpr uint32_t kTypes[] = {kXoChunkTypeLine, kXoChunkTypeItem};
    std::mt19937 random(20261227);
    auto below = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    XoAutoRef<XoString> delimiter = MakeNativeString("x");
    context.setLineDelimiter(delimiter.get());
    context.setItemDelimiter(delimiter.get());
    for (int round = 0; round < 600; round++) {
        std::u16string text;
        bool native_only = below(2) == 0;
        for (uint32_t i = 0, pieces = below(30); i < pieces; i++)
            text += kPieces[below(native_only ? 6 : std::size(kPieces))];
        uint32_t type = kTypes[below(2)];
        uint32_t length = static_cast<uint32_t>(text.size());
        uint32_t region_start = 0, region_length = length;
        if (below(4) == 0) {
            region_start = below(length + 1);
            region_length = below(length + 2);
        }
        int32_t first = -1 - static_cast<int32_t>(below(length / 2 + 3));
        int32_t last = below(3) == 0 ? first + static_cast<int32_t>(below(4)) : -1;
        if (below(6) == 0) last = static_cast<int32_t>(below(5));
        bool include_delimiter = below(3) == 0;
        uint32_t count[2], skip[2], run[2], start[2], finish[2], padding[2];
        for (int k = 0; k < 2; k++) {
            context.setCaseSensitive(k == 0);
            context.setFormSensitive(k == 0);
            XoAutoRef<XoString> string = MakeString(text);
            ASSERT_TRUE(XoTextChunkCount(context, type, string.get(), region_start, region_length, count[k]));
            ASSERT_TRUE(XoTextChunkResolveRange(context, type, first, last, string.get(), region_start,
                                                region_length, skip[k], run[k]));
            XoTextChunkExtent(context, string.get(), region_start, region_length, type, skip[k], run[k],
                              start[k], finish[k], include_delimiter, false, padding[k]);
        }
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(count[0], count[1]);
        EXPECT_EQ(skip[0], skip[1]);
        EXPECT_EQ(run[0], run[1]);
        EXPECT_EQ(start[0], start[1]);
        EXPECT_EQ(finish[0], finish[1]);
        EXPECT_EQ(padding[0], padding[1]);
    }
}

// A change of the text forgets the place remembered in it.
TEST_F(ChunkExtentTest, AChangedTextForgetsItsChunkPlace) {
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoStringMutableCopy(MakeNativeString("a,b,c,d").get(), text.out()));
    auto item = [&](uint32_t n) {
        uint32_t start, finish, padding;
        XoTextChunkExtent(context, text.get(), 0, XoStringGetLength(text.get()), kXoChunkTypeItem, n - 1, 1,
                          start, finish, false, false, padding);
        XoAutoRef<XoString> piece;
        EXPECT_TRUE(XoStringCopySubstring(text.get(), {start, finish - start}, piece.out()));
        return Utf8(piece.get());
    };
    EXPECT_EQ(item(3), "c");
    ASSERT_TRUE(XoStringInsertNativeChars(text.get(), 0, "zz,", 3));
    EXPECT_EQ(item(3), "b");
    ASSERT_TRUE(XoStringRemove(text.get(), {0, 5}));
    EXPECT_EQ(item(3), "d");
}

#ifdef TARVISH_FAULT_INJECTION
// Every allocation of a run that gets, puts and walks chunks fails in turn: each run ends with an
// error or copes, never crashing or leaking (the sanitizers check both).
TEST_F(ChunkTest, OutOfMemoryWhileChunkingFailsCleanly) {
    const char* script = "on t\n  global gText, gOut\n"
                         "  put \"z\" into item 4 of gText\n"
                         "  put \"q\" before char 2 of word 2 of line 1 of gText\n"
                         "  put the last item of gText & item -2 of gText into gOut\n"
                         "  repeat for each word w in gText\n    put w after gOut\n  end repeat\n"
                         "  repeat with i = 1 to 3\n    put item i of gText into gItem\n  end repeat\n"
                         "end t\n";
    bool clean_run = true;
    XoSweepScriptAllocations(
        script, [&] { SetGlobal(XoNAME("gText"), u"a b,c d"); },
        [&] {
            if (clean_run) {
                EXPECT_EQ(Global(XoNAME("gOut")), "zabq,cd,,z");
            }
            clean_run = false;
        });
}
#endif

} // namespace
