// Position resolvers and text chunk iterators: the resolvers' strict checks and lazy counting,
// the chunks each iterator yields (over whole texts and regions), find with skips and limits,
// "is among", delimiter and case changes between steps (also inside "repeat for each"), and
// clean failure when memory runs out while an iterator is made.
#include "exec/library_engine.h"
#include "foundation/text/string_edit.h"
#include "foundation/text/string_search.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "script/interpreter/chunk.h"
#include "script/interpreter/chunk_iterator.h"
#include "script/interpreter/chunk_resolve.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

// --- resolvers ------------------------------------------------------------------------------

struct CountProbe {
    // The count the callback answers. It may be negative: one row of the range table uses -5 to
    // see how a resolver treats such an answer.
    int32_t units;
    // Goes up by one for each call of ProbeCount, so a test can check that a resolver asks for the
    // count no more often than it has to.
    int calls = 0;
};

// Stands in for a real unit counter. It ignores the range, because the resolver's arithmetic
// depends on the number answered and not on any text, and it reaches its CountProbe through the
// opaque data pointer that the resolver passes along.
bool ProbeCount(void* data, const XoRange*, int32_t& r_count) {
    auto* probe = static_cast<CountProbe*>(data);
    probe->calls++;
    r_count = probe->units;
    return true;
}

// One call of XoChunkResolveRange and its outcome. The three flags are in the order of the
// resolver's parameters, and first and last are positions counted from 1, or back from the end
// when negative. In rows with ok false, start and count are fillers and are not compared.
struct RangeCase {
    bool strict, allow_zero, allow_past_end;
    int32_t first, last, units;
    bool ok;
    uint32_t start, count;
    int calls; // how often the units may be counted
};

TEST(ChunkResolveTest, RangesOfPositions) {
    // The first row traced: with 10 units, -3 becomes offset 10 - 3 = 7 and -1 becomes offset 9,
    // so the answer is start 7, count 3, with one count serving both negative ends. Outside strict
    // mode a first position before the text is clamped: -20 to 2 gives start 0, count 2. In strict
    // mode -11 lands on position 0, which passes only with allow_zero.
    const RangeCase cases[] = {
        {false, false, false, -3, -1, 10, true, 7, 3, 1},
        {false, false, false, 0, 3, 10, true, 0, 3, 0},
        {true, false, false, 0, 3, 10, false, 0, 0, 0},
        {true, true, false, 0, 3, 10, true, 0, 3, 1},
        {false, false, false, 5, 4, 10, true, 4, 0, 0},
        {true, true, true, 5, 4, 10, false, 0, 0, 0},
        // A reversed range is no empty run: the raw count -2 passes the strict check.
        {false, false, false, 5, 2, 10, true, 4, 0, 0},
        {true, false, false, 5, 2, 10, true, 4, 0, 1},
        {true, false, false, 2, 10, 10, true, 1, 9, 1},
        {true, false, false, 2, 11, 10, false, 0, 0, 1},
        {true, false, true, 2, 11, 10, true, 1, 10, 1},
        {true, false, true, 2, 12, 10, false, 0, 0, 1},
        {true, false, false, -11, -1, 10, false, 0, 0, 1},
        {true, true, false, -11, -1, 10, true, 0, 10, 1},
        {true, false, false, -12, -1, 10, false, 0, 0, 1},
        {false, false, false, -20, 2, 10, true, 0, 2, 1},
        // A negative count answer stands for the largest count.
        {false, false, false, -1, -1, -5, true, 2147483646, 1, 1},
    };
    for (const auto& c : cases) {
        CountProbe probe{c.units};
        // 99 is no row's expected answer, so a resolver that leaves its outputs alone can be told
        // from one that writes zeros.
        uint32_t start = 99, count = 99;
        bool ok = XoChunkResolveRange(c.strict, c.allow_zero, c.allow_past_end, c.first, c.last, ProbeCount,
                                      &probe, nullptr, start, count);
        SCOPED_TRACE(testing::Message() << c.first << " to " << c.last << " strict " << c.strict);
        EXPECT_EQ(ok, c.ok);
        // An exact match, not an upper bound: strict rows that fail on the positions alone, such
        // as 0 to 3 without allow_zero, must be refused with 0 calls, before anything is counted.
        EXPECT_EQ(probe.calls, c.calls);
        if (c.ok) {
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(count, c.count);
        } else {
            // A refused range must leave both outputs as the caller set them, so callers can keep
            // a default in them.
            EXPECT_EQ(start, 99u);
            EXPECT_EQ(count, 99u);
        }
    }
}

// One call of XoChunkResolveIndex. Success and found are separate answers: index 0 outside strict
// mode succeeds but names no unit, so ok is true, found is false and start is 0.
struct IndexCase {
    bool strict, allow_zero, allow_past_end;
    int32_t index, units;
    bool ok;
    uint32_t start;
    bool found;
};

TEST(ChunkResolveTest, IndexPositions) {
    // With 10 units, strict index 10 gives start 9 and index 11 is refused. With allow_past_end,
    // index 11 gives start 10 and counts as found, the place just after the last unit, while 12 is
    // still refused. Index -11 lands on position 0 and follows the rule for zero.
    const IndexCase cases[] = {
        {false, false, false, 3, 10, true, 2, true},  {false, false, false, 0, 10, true, 0, false},
        {true, false, false, 0, 10, false, 0, false}, {true, true, false, 0, 10, true, 0, false},
        {true, false, false, 10, 10, true, 9, true},  {true, false, false, 11, 10, false, 0, false},
        {true, false, true, 11, 10, true, 10, true},  {true, false, true, 12, 10, false, 0, false},
        {false, false, false, -1, 10, true, 9, true}, {true, false, false, -11, 10, false, 0, false},
        {true, true, false, -11, 10, true, 0, false}, {false, false, false, -11, 10, true, 0, false},
    };
    for (const auto& c : cases) {
        CountProbe probe{c.units};
        uint32_t start = 99;
        bool found = false;
        bool ok = XoChunkResolveIndex(c.strict, c.allow_zero, c.allow_past_end, c.index, ProbeCount, &probe,
                                      nullptr, start, found);
        SCOPED_TRACE(testing::Message() << "index " << c.index << " strict " << c.strict);
        EXPECT_EQ(ok, c.ok);
        // An upper bound, because the rows do not record which indexes need a count and which can
        // be resolved without one.
        EXPECT_LE(probe.calls, 1);
        if (c.ok) {
            // start and found are compared for accepted indexes; what a refused call leaves in
            // them is not checked here.
            EXPECT_EQ(start, c.start);
            EXPECT_EQ(found, c.found);
        }
    }
}

// A counter that reports failure and leaves r_count unwritten, so a resolver has to look at the
// return value before it uses the number.
bool FailingCount(void*, const XoRange*, int32_t&) {
    return false;
}

TEST(ChunkResolveTest, CountingFailureFailsTheResolver) {
    uint32_t start = 99, count = 99;
    bool found = false;
    // A negative position cannot be resolved without the count, so the failure of the counter must
    // come out as the failure of the resolver, even outside strict mode.
    EXPECT_FALSE(
        XoChunkResolveRange(false, false, false, -1, -1, FailingCount, nullptr, nullptr, start, count));
    // Index 1 is positive, but strict mode has to compare it with the number of units, so this
    // call counts too and fails.
    EXPECT_FALSE(XoChunkResolveIndex(true, false, false, 1, FailingCount, nullptr, nullptr, start, found));
    // Neither failing call may have written start. The check has to stand before the next call,
    // which succeeds and changes it.
    EXPECT_EQ(start, 99u);
    // Positive positions need no count outside strict mode.
    EXPECT_TRUE(XoChunkResolveRange(false, false, false, 2, 3, FailingCount, nullptr, nullptr, start, count));
    // Positions 2 to 3 become offset 1 and length 3 - 2 + 1 = 2, with no help from the counter.
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 2u);
}

TEST(ChunkResolveTest, UnitCountsOfTheVariants) {
    // Ten code units, nine characters (e with a combining acute is one).
    XoAutoRef<XoString> text = MakeString(u"abcde\u0301fghi");
    // The region starts on the combining mark at offset 5 and asks for far more units than are
    // left, so the count must be cut at the end of the text: 10 - 5 = 5.
    XoRange region{5, 100};
    // A region that starts past the end of the text has no units, which must give an empty range
    // and not a failure.
    XoRange past{20, 3};
    uint32_t start = 0, count = 0;

    ASSERT_TRUE(XoChunkResolveCodeunitRange(false, false, false, -1, -1, text.get(), nullptr, start, count));
    EXPECT_EQ(start, 9u);
    ASSERT_TRUE(XoChunkResolveCharRange(false, false, false, -1, -1, text.get(), nullptr, start, count));
    // The answer is counted in characters, not code units: "i" is the ninth character, so start is
    // 8, although it lies at code unit 9.
    EXPECT_EQ(start, 8u);
    // Within the region from the combining mark: five code units, five characters.
    ASSERT_TRUE(XoChunkResolveCodeunitRange(false, false, false, 1, -1, text.get(), &region, start, count));
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(XoChunkResolveCharRange(false, false, false, 1, -1, text.get(), &region, start, count));
    // Cut off from its "e", the combining mark counts as a character of its own, so both variants
    // answer five here.
    EXPECT_EQ(count, 5u);
    ASSERT_TRUE(XoChunkResolveCharRange(false, false, false, 1, -1, text.get(), &past, start, count));
    // With no units, -1 resolves to position 0, so the range 1 to 0 is empty.
    EXPECT_EQ(count, 0u);

    XoAutoRef<XoData> data;
    const uint8_t bytes[] = {1, 2, 3, 4};
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 4, data.out()));
    bool found = false;
    EXPECT_TRUE(XoChunkResolveByteIndex(true, false, false, 4, data.get(), nullptr, start, found));
    EXPECT_FALSE(XoChunkResolveByteIndex(true, false, false, 5, data.get(), nullptr, start, found));
    // Two bytes from offset 1. Index 3 exists in the whole data but not in the region, so the
    // strict check has to use the region's count.
    XoRange bytes_region{1, 2};
    EXPECT_FALSE(XoChunkResolveByteIndex(true, false, false, 3, data.get(), &bytes_region, start, found));

    XoAutoRef<XoProperList> list;
    XoValueRef values[] = {kXoEmptyString, kXoTrueString, kXoFalseString};
    ASSERT_TRUE(XoProperListCreate(values, 3, list.out()));
    ASSERT_TRUE(XoChunkResolveElementRange(true, false, false, -2, -1, list.get(), nullptr, start, count));
    // Of 3 elements, -2 becomes offset 3 - 2 = 1 and the range to -1 holds two elements.
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(count, 2u);
    EXPECT_TRUE(XoChunkResolveElementIndex(false, false, false, -1, list.get(), nullptr, start, found));
    EXPECT_EQ(start, 2u);
}

// --- iterators ------------------------------------------------------------------------------

// The text as UTF-8, surrogate pairs included.
std::string Text(XoStringRef string) {
    std::string out;
    uint32_t length = XoStringGetLength(string);
    for (uint32_t i = 0; i < length; i++) {
        char32_t c = XoStringGetCharAtIndex(string, i);
        // The i++ in the argument steps over the high surrogate and the loop's own i++ over the
        // low one. An unpaired surrogate stays as it is and takes the three-byte branch below, so
        // it still shows up in a comparison.
        if (XoStringIsValidSurrogatePair(string, i)) c = XoStringGetCodepointAtIndex(string, i++);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // Two bytes: the upper five bits, then the lower six. U+00E9 gives 0xC0 | 3 = C3 and
            // 0x80 | 0x29 = A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // Four bytes for code points above U+FFFF. U+1F600 gives F0, then 9F, 98 and 80 from
            // the groups 0x1F, 0x18 and 0.
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The chunks an iterator yields, joined by "|", or "null" when none could be made.
std::string Chunks(XoTextChunkIterator* made) {
    XoTextChunkIteratorHolder chunks(made);
    // A unit for which no iterator is made shows up as the text "null", so tables can expect it
    // like any other result.
    if (chunks == nullptr) return "null";
    std::string out;
    // A flag is needed because out can still be empty after the first chunk: ",a" by items yields
    // an empty chunk and then "a", which must read "|a" and not "a".
    bool first = true;
    while (chunks->next()) {
        XoAutoRef<XoString> piece;
        // The offsets refer to the text the iterator holds, so the piece is cut from chunks->text
        // and not from the caller's string, which may have changed since.
        EXPECT_TRUE(
            XoStringCopySubstring(chunks->text, {chunks->chunkStart, chunks->chunkLength}, piece.out()));
        if (!first) out += '|';
        out += Text(piece.get());
        first = false;
    }
    // Once the chunks have run out, a further step must answer false again and not start over or
    // read past the end.
    EXPECT_FALSE(chunks->next());
    return out;
}

// One text cut into chunks. The last two members have defaults, so rows name them only when the
// compare options or the item delimiter matter.
struct ChunkCase {
    uint32_t unit;
    std::u16string_view text;
    // When empty, a null region is passed and the iterator covers the whole text.
    std::optional<XoRange> region;
    // The chunks joined by "|". An empty string here can mean no chunk or one empty chunk, and
    // count tells them apart: the text "\n" has count 1, the text "" has count 0.
    const char* expected;
    uint32_t count; // what count() answers on a fresh iterator
    XoStringOptions options = kXoStringOptionsNormalizedCaseless;
    std::u16string_view item_delimiter = u",";
};

class ChunkIteratorTest : public ScriptErrorsFixture {
  protected:
    // Makes a new iterator for the row, with a line feed as line delimiter. The two delimiter
    // strings are released when this returns, while the iterator goes on being used, so it relies
    // on the iterator keeping its own hold on them.
    XoTextChunkIterator* Make(const ChunkCase& c, XoStringRef text) {
        XoAutoRef<XoString> line = MakeString(u"\n");
        XoAutoRef<XoString> item = MakeString(c.item_delimiter);
        // Points into the row itself, which outlives the call; null stands for the whole text.
        const XoRange* region = c.region ? &*c.region : nullptr;
        return XoChunkCreateTextIterator(text, region, c.unit, line.get(), item.get(), c.options);
    }

    // The test framework builds a new fixture for each test, so a delimiter or case setting
    // changed in one test does not reach the next. Within one test the changes do last.
    XoExecContext context;
};

TEST_F(ChunkIteratorTest, ChunksOfEachUnit) {
    const ChunkCase cases[] = {
        // A trailing delimiter makes no empty last chunk; a lone delimiter is one empty chunk.
        {kXoTextUnitLine, u"a\nb\n", {}, "a|b", 2},
        {kXoTextUnitLine, u"\n", {}, "", 1},
        {kXoTextUnitLine, u"", {}, "", 0},
        {kXoTextUnitLine, u"a\n\nb", {}, "a||b", 3},
        {kXoTextUnitItem, u"a,,b,", {}, "a||b", 3},
        {kXoTextUnitItem, u"a::b", {}, "a|b", 2, kXoStringOptionsNormalizedCaseless, u"::"},
        // Delimiters compare under the options.
        {kXoTextUnitItem, u"aXbxc", {}, "a|b|c", 3, kXoStringOptionsNormalizedCaseless, u"x"},
        {kXoTextUnitItem, u"aXbxc", {}, "aXb|c", 2, kXoStringOptionsExact, u"x"},
        {kXoTextUnitItem, u"abc", {}, "abc", 1, kXoStringOptionsNormalizedCaseless, u""},
        // Over a region: chunks of the region only; a region beyond the text has none.
        {kXoTextUnitItem, u"a,b,c,d", XoRange{2, 3}, "b|c", 2},
        {kXoTextUnitItem, u"a,b,c,d", XoRange{4, kXoRangeToEnd}, "c|d", 2},
        {kXoTextUnitItem, u"a,b", XoRange{9, 2}, "", 0},
        {kXoTextUnitParagraph, u"one\ntwo\u2029three\n", {}, "one|two\u2029three", 2},
        // Words: white space runs are skipped; a quoted phrase keeps its quotes and spaces.
        {kXoTextUnitWord, u"  \"two words\" end", {}, "\"two words\"|end", 2},
        {kXoTextUnitWord, u" a\tb \n", {}, "a|b", 2},
        {kXoTextUnitWord, u"\"open\nrest", {}, "\"open\n|rest", 2},
        {kXoTextUnitWord, u"   ", {}, "", 0},
        // Characters are grapheme clusters; code points keep surrogate pairs whole.
        {kXoTextUnitChar, u"e\u0301x", {}, "e\u0301|x", 2},
        {kXoTextUnitChar, u"ab", {}, "a|b", 2},
        {kXoTextUnitCodepoint, u"a\U0001F600b", {}, "a|\U0001F600|b", 3},
        {kXoTextUnitCodeunit, u"abc", XoRange{1, 5}, "b|c", 2},
        {kXoTextUnitSentence, u"One. Two! Three", {}, "One. |Two! |Three", 3},
        {kXoTextUnitSentence, u"", {}, "", 0},
        {kXoTextUnitTrueWord, u"Hi, there - you", {}, "Hi|there|you", 3},
        {kXoTextUnitTrueWord, u"x Hi, there", XoRange{2, 9}, "Hi|there", 2},
        // Tokens and bytes are not made here.
        {kXoTextUnitToken, u"a b", {}, "null", 0},
        {kXoTextUnitByte, u"a b", {}, "null", 0},
    };
    for (const auto& c : cases) {
        XoAutoRef<XoString> text = MakeString(c.text);
        SCOPED_TRACE(testing::Message() << "unit " << c.unit << " over \"" << Utf8(text.get()) << "\"");
        // Chunks uses its iterator up, and count() answers for what is left, so the count below
        // needs a second, fresh iterator.
        EXPECT_EQ(Chunks(Make(c, text.get())), c.expected);
        XoTextChunkIteratorHolder counted(Make(c, text.get()));
        if (counted != nullptr) {
            EXPECT_EQ(counted->count(), c.count);
        }
        // Also holds for the rows that expect "null": a unit this function does not make is
        // answered without leaving an error pending.
        EXPECT_FALSE(XoErrorIsPending());
    }
}

// Lines and items of random texts, under each compare option and with one-character and
// longer delimiters, are the pieces between the delimiters a plain search finds.
TEST_F(ChunkIteratorTest, DelimitedChunksAreThePiecesBetweenSearchedDelimiters) {
    // Mixes delimiters, both cases of two letters, blanks and line-end characters, so random texts
    // often hold adjacent, leading and trailing delimiters. The array also holds the literal's
    // terminating zero, which is why the draw below uses its size less one.
    const char16_t alphabet[] = u"ab,\n\t\rEe;\u00e9\u00c9 ";
    const std::u16string_view delimiters[] = {u",", u"\n", u"\t", u";", u"e", u"\u00e9", u"b,", u"\r\n"};
    // A fixed seed gives the same texts on each run, so a failing case can be repeated.
    uint32_t seed = 12345;
    auto random = [&](uint32_t bound) {
        // The unsigned multiplication wraps around, which is defined behaviour. The result is
        // taken from the upper 16 bits because the low bits of such a generator repeat after a
        // short period.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % bound;
    };
    for (int round = 0; round < 300; round++) {
        std::u16string source;
        // random(24) is drawn once, as the loop starts, so a text has 0 to 23 characters.
        for (uint32_t n = random(24); n > 0; n--)
            source += alphabet[random(std::size(alphabet) - 1)];
        XoAutoRef<XoString> text = MakeString(source);
        ASSERT_TRUE(XoStringNativize(text.get()));
        for (std::u16string_view delimiter_text : delimiters) {
            for (XoStringOptions options : {kXoStringOptionsExact, kXoStringOptionsCaseless,
                                            kXoStringOptionsNormalizedCaseless}) {
                XoAutoRef<XoString> delimiter = MakeString(delimiter_text);
                SCOPED_TRACE(testing::Message() << "\"" << Utf8(text.get()) << "\" by \"" << Utf8(delimiter.get())
                                                << "\" options " << options);
                // The walk by plain searches.
                std::string expected;
                uint32_t length = XoStringGetLength(text.get());
                // Each round takes the piece from start to the next delimiter. For "a,,b" the
                // pieces are "a", an empty one at offset 2 and "b" at offset 3. A text that ends
                // in a delimiter leaves start equal to length, so the loop stops without adding an
                // empty last piece.
                for (uint32_t start = 0; start < length;) {
                    XoRange found{0, 0};
                    // Stays at the end of the text when no further delimiter is found, which makes
                    // the rest the last piece.
                    uint32_t stop = length;
                    if (XoStringFind(text.get(), {start, length - start}, delimiter.get(), options, found))
                        stop = found.offset;
                    XoAutoRef<XoString> piece;
                    ASSERT_TRUE(XoStringCopySubstring(text.get(), {start, stop - start}, piece.out()));
                    // The test on start covers an empty first piece: for ",a" expected is still
                    // empty in the second round, but start is 1, so the separator is added.
                    if (!expected.empty() || start > 0) expected += '|';
                    expected += Text(piece.get());
                    // stop equal to length means nothing was found, since a match of these
                    // non-empty delimiters begins before the end. Otherwise the walk passes the
                    // length of the match itself, not that of the delimiter searched for.
                    start = stop == length ? length : found.offset + found.length;
                }
                for (uint32_t unit : {kXoTextUnitLine, kXoTextUnitItem}) {
                    // This character is not in the alphabet. If an iterator used the delimiter of
                    // the other unit, the text would come back as one piece and the comparison
                    // would fail.
                    XoAutoRef<XoString> other = MakeString(u"\u2028");
                    XoStringRef line = unit == kXoTextUnitLine ? delimiter.get() : other.get();
                    XoStringRef item = unit == kXoTextUnitItem ? delimiter.get() : other.get();
                    EXPECT_EQ(Chunks(XoChunkCreateTextIterator(text.get(), nullptr, unit, line, item, options)),
                              expected);
                }
            }
        }
    }
}

TEST_F(ChunkIteratorTest, CodeunitCountWithoutStepping) {
    XoAutoRef<XoString> text = MakeString(u"0123456789");
    XoRange region{5, 3};
    // Code units need no delimiter, so both may be null.
    XoTextChunkIteratorHolder units(XoChunkCreateTextIterator(text.get(), &region, kXoTextUnitCodeunit,
                                                              nullptr, nullptr, kXoStringOptionsExact));
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(units->count(), 3u);
    ASSERT_TRUE(units->next());
    // Chunk offsets are those of the whole text, not of the region, so the first unit of the
    // region is at 5.
    EXPECT_EQ(units->chunkStart, 5u);
    // count() answers how many chunks are still to come after the current one: 3 before the first
    // step, 2 after it.
    EXPECT_EQ(units->count(), 2u);
    ASSERT_TRUE(units->next());
    ASSERT_TRUE(units->next());
    // Set as soon as the third and last unit is reached, before any step has answered false.
    EXPECT_TRUE(units->exhausted);
    EXPECT_EQ(units->count(), 0u);
}

TEST_F(ChunkIteratorTest, UnitEffectiveAndCharOption) {
    XoAutoRef<XoString> plain = MakeString(u"abc");
    XoAutoRef<XoString> combining = MakeString(u"e\u0301");
    XoAutoRef<XoString> astral = MakeString(u"\U0001F600");
    // The rows borrow the strings held above, which have to live until the loop is done.
    const struct {
        XoStringRef text;
        uint32_t unit, expected;
    } cases[] = {
        {plain.get(), kXoTextUnitChar, kXoTextUnitCodeunit},
        {plain.get(), kXoTextUnitCodepoint, kXoTextUnitCodeunit},
        {combining.get(), kXoTextUnitChar, kXoTextUnitChar},
        // The string's facts are conservative: text that is not plain keeps its code points.
        {combining.get(), kXoTextUnitCodepoint, kXoTextUnitCodepoint},
        {astral.get(), kXoTextUnitCodepoint, kXoTextUnitCodepoint},
        {astral.get(), kXoTextUnitChar, kXoTextUnitChar},
        {combining.get(), kXoTextUnitWord, kXoTextUnitWord},
    };
    for (const auto& c : cases)
        EXPECT_EQ(XoTextUnitEffective(c.text, c.unit), c.expected) << Utf8(c.text);
    EXPECT_EQ(XoTextUnitFromCharOption(0), uint32_t{kXoTextUnitCodeunit});
    EXPECT_EQ(XoTextUnitFromCharOption(1), uint32_t{kXoTextUnitCodepoint});
    EXPECT_EQ(XoTextUnitFromCharOption(2), uint32_t{kXoTextUnitChar});
    // Values other than 0 and 1 are treated as characters, so 7 gives the same unit as 2.
    EXPECT_EQ(XoTextUnitFromCharOption(7), uint32_t{kXoTextUnitChar});
}

// One call of find. The answer counts from 1, starting at the first chunk after the skipped ones,
// with 0 for no match.
struct FindCase {
    uint32_t chunk_type;
    std::u16string_view text;
    std::u16string_view needle;
    // Signed because a negative skip has a meaning of its own: -1 searches from the current chunk,
    // as the next test does.
    int64_t skip;
    // When empty, a null pointer is passed and the search runs to the last chunk.
    std::optional<uint32_t> limit;
    // True asks for a chunk equal to the needle, false for one that contains it: in "abc,b" the
    // needle "b" is found at 2 or at 1.
    bool whole;
    uint32_t expected;
};

TEST_F(ChunkIteratorTest, FindAfterSkipWithinLimit) {
    // A skip traced: in "x y x y" two skipped words leave "x y", so "y" answers 2, not 4. For code
    // units the needle may be longer than a chunk: "bc" in "abcabc" answers 2, where the match
    // begins, but 0 when a whole chunk has to equal it.
    const FindCase cases[] = {
        // A limit of 2 examines chunks 1 and 2 only.
        {kXoChunkTypeWord, u"a b c", u"c", 0, 2, false, 0},
        {kXoChunkTypeWord, u"a b c", u"c", 0, 3, false, 3},
        {kXoChunkTypeWord, u"a b c", u"b", 0, 2, false, 2},
        {kXoChunkTypeItem, u"a,b,c", u"c", 0, 2, false, 0},
        {kXoChunkTypeItem, u"a,b,c", u"c", 0, 3, false, 3},
        // Chunks are counted from the first one after the skipped ones.
        {kXoChunkTypeWord, u"x y x y", u"y", 2, {}, false, 2},
        {kXoChunkTypeWord, u"x y", u"y", 5, {}, false, 0},
        {kXoChunkTypeItem, u"x,y,x,y", u"y", 2, {}, false, 2},
        {kXoChunkTypeItem, u"x,y,x,y", u"x", 4, {}, false, 0},
        // Whole: equality, not containment.
        {kXoChunkTypeItem, u"abc,b", u"b", 0, {}, true, 2},
        {kXoChunkTypeItem, u"abc,b", u"b", 0, {}, false, 1},
        {kXoChunkTypeItem, u"abc,B", u"b", 0, {}, true, 2},
        {kXoChunkTypeWord, u"abc b", u"b", 0, {}, true, 2},
        // A needle across a delimiter is in no single chunk.
        {kXoChunkTypeItem, u"a,b", u"a,b", 0, {}, true, 0},
        {kXoChunkTypeItem, u"a,b", u"a,b", 0, {}, false, 0},
        {kXoChunkTypeItem, u",,x,,", u"x", 0, {}, true, 3},
        {kXoChunkTypeLine, u"aa\naa", u"aa", 1, {}, true, 1},
        // An empty needle equals an empty chunk and is contained in none.
        {kXoChunkTypeItem, u"a,,b", u"", 0, {}, true, 2},
        {kXoChunkTypeItem, u"a,,b", u"", 0, {}, false, 0},
        // Code units: the search starts after the skipped units.
        {kXoChunkTypeCodeUnit, u"abcabc", u"c", 3, {}, false, 3},
        {kXoChunkTypeCodeUnit, u"abcabc", u"bc", 0, {}, false, 2},
        {kXoChunkTypeCodeUnit, u"abcabc", u"bc", 0, {}, true, 0},
        {kXoChunkTypeCodeUnit, u"abcabc", u"c", 0, 2, false, 0},
        {kXoChunkTypeCodeUnit, u"abcabc", u"c", 9, {}, false, 0},
        {kXoChunkTypeChar, u"e\u0301xe\u0301", u"e\u0301", 1, {}, true, 2},
        {kXoChunkTypeSentence, u"One. Two. Three.", u"Two", 0, {}, false, 2},
        {kXoChunkTypeTrueWord, u"one, two", u"two", 0, {}, true, 2},
    };
    for (const auto& c : cases) {
        XoAutoRef<XoString> text = MakeString(c.text);
        XoAutoRef<XoString> needle = MakeString(c.needle);
        SCOPED_TRACE(testing::Message() << "type " << c.chunk_type << " \"" << Utf8(needle.get())
                                        << "\" in \"" << Utf8(text.get()) << "\" skip " << c.skip);
        // The delimiters and the case rule come from the context. It is left as the fixture made
        // it, which splits items at commas and ignores case.
        XoTextChunkIteratorHolder chunks(XoChunkIteratorCreateForContext(context, text.get(), c.chunk_type));
        ASSERT_NE(chunks, nullptr);
        EXPECT_EQ(chunks->find(needle.get(), c.skip, c.limit ? &*c.limit : nullptr, c.whole), c.expected);
    }
}

TEST_F(ChunkIteratorTest, FindFromTheCurrentChunk) {
    XoAutoRef<XoString> text = MakeString(u"a,b,c");
    XoAutoRef<XoString> a = MakeString(u"a");
    XoAutoRef<XoString> b = MakeString(u"b");
    XoAutoRef<XoString> c = MakeString(u"c");
    // Steps that make "b" the current chunk, which then counts as the first.
    const struct {
        uint32_t type;
        int steps;
    } cases[] = {{kXoChunkTypeItem, 2}, {kXoChunkTypeWord, 2}, {kXoChunkTypeCodeUnit, 3}};
    for (const auto& row : cases) {
        // Words are split at white space, so "a,b,c" would be a single word and that row needs its
        // own text.
        XoAutoRef<XoString> spaced = MakeString(u"a b c");
        XoStringRef haystack = row.type == kXoChunkTypeWord ? spaced.get() : text.get();
        for (XoStringRef needle : {a.get(), b.get(), c.get()}) {
            // Made anew for each needle, since both the steps and the search move the iterator.
            XoTextChunkIteratorHolder chunks(XoChunkIteratorCreateForContext(context, haystack, row.type));
            ASSERT_NE(chunks, nullptr);
            for (int i = 0; i < row.steps; i++)
                ASSERT_TRUE(chunks->next());
            // "a" has been passed and is not found again, and "b" is the current chunk and counts
            // as 1. "c" is then 2 by items or words, but 3 by code units, where the comma between
            // them counts as well.
            uint32_t expected = needle == a.get()                  ? 0
                                : needle == b.get()                ? 1
                                : row.type == kXoChunkTypeCodeUnit ? 3
                                                                   : 2;
            EXPECT_EQ(chunks->find(needle, -1, nullptr, true), expected) << row.type << " " << Utf8(needle);
        }
    }
}

struct AmongCase {
    uint32_t chunk_type;
    std::u16string_view text;
    std::u16string_view needle;
    bool expected;
};

TEST_F(ChunkIteratorTest, IsAmongTheChunks) {
    // Tokens are compared without their quotes, while words keep them. Code units accept a needle
    // of several units that occurs in the text, so "bc" is among those of "abcd". An empty needle
    // matches where an empty chunk exists, as in "a\n\nb", but not in "a\nb\n", whose last line
    // end makes no chunk.
    const AmongCase cases[] = {
        {kXoChunkTypeLine, u"a\n\nb", u"", true},
        {kXoChunkTypeLine, u"a\nb\n", u"", false},
        {kXoChunkTypeItem, u"abc,b,c", u"b", true},
        {kXoChunkTypeItem, u"abc,bc", u"b", false},
        {kXoChunkTypeItem, u"a,B", u"b", true},
        {kXoChunkTypeItem, u"a,b", u"a,b", false},
        {kXoChunkTypeItem, u"xa,b", u"a", false},
        {kXoChunkTypeParagraph, u"one\ntwo", u"two", true},
        {kXoChunkTypeWord, u"one \"two three\"", u"\"two three\"", true},
        {kXoChunkTypeWord, u"one two", u"", false},
        {kXoChunkTypeWord, u"one two", u"tw", false},
        {kXoChunkTypeChar, u"e\u0301x", u"e", false},
        {kXoChunkTypeChar, u"e\u0301x", u"e\u0301", true},
        {kXoChunkTypeCodePoint, u"a\U0001F600", u"\U0001F600", true},
        {kXoChunkTypeCodeUnit, u"abcd", u"bc", true},
        {kXoChunkTypeCodeUnit, u"abcd", u"", false},
        {kXoChunkTypeToken, u"put \"a b\" into x", u"a b", true},
        {kXoChunkTypeToken, u"put \"a b\" into x", u"\"a b\"", false},
        {kXoChunkTypeTrueWord, u"Hi, there", u"there", true},
        {kXoChunkTypeSentence, u"One. Two.", u"Two.", true},
        {kXoChunkTypeByte, u"abc", u"a", false},
    };
    for (const auto& c : cases) {
        XoAutoRef<XoString> text = MakeString(c.text);
        XoAutoRef<XoString> needle = MakeString(c.needle);
        // Starts as the opposite of what is expected, so a call that succeeds without writing its
        // answer fails the check.
        bool among = !c.expected;
        ASSERT_TRUE(XoTextChunkIsAmong(context, needle.get(), text.get(), c.chunk_type, among));
        EXPECT_EQ(among, c.expected) << c.chunk_type << " \"" << Utf8(needle.get()) << "\" in \""
                                     << Utf8(text.get()) << "\"";
    }
    // Case matters once the context is case-sensitive.
    context.setCaseSensitive(true);
    XoAutoRef<XoString> text = MakeString(u"a,B");
    XoAutoRef<XoString> needle = MakeString(u"b");
    bool among = true;
    ASSERT_TRUE(XoTextChunkIsAmong(context, needle.get(), text.get(), kXoChunkTypeItem, among));
    EXPECT_FALSE(among);
}

TEST_F(ChunkIteratorTest, TokensOfARegion) {
    XoAutoRef<XoString> text = MakeString(u"put \"a b\" into x -- note\nget it");
    // Quotes are left off, the comment is dropped, and the line end neither becomes a token nor
    // stops the walk: "get" and "it" still follow.
    EXPECT_EQ(Chunks(XoChunkIteratorCreateForContext(context, text.get(), kXoChunkTypeToken)),
              "put|a b|into|x|get|it");
    // Offset 4 is the opening quote and the 12 units end with the "x" at offset 15, so "put" and
    // everything after "x" stay out.
    EXPECT_EQ(Chunks(XoChunkIteratorCreateWithRange(context, text.get(), {4, 12}, kXoChunkTypeToken)),
              "a b|into|x");
    // Offsets are those of the whole text.
    XoTextChunkIteratorHolder tokens(
        XoChunkIteratorCreateWithRange(context, text.get(), {10, 6}, kXoChunkTypeToken));
    ASSERT_NE(tokens, nullptr);
    ASSERT_TRUE(tokens->next());
    EXPECT_EQ(tokens->chunkStart, 10u);
    EXPECT_EQ(tokens->chunkLength, 4u);
    // A tokenizer error ends the tokens quietly.
    XoAutoRef<XoString> broken = MakeString(u"a \"open");
    EXPECT_EQ(Chunks(XoChunkIteratorCreateForContext(context, broken.get(), kXoChunkTypeToken)), "a");
    EXPECT_EQ(ExecErrors(), "");
    EXPECT_EQ(ParseErrors(), "");
}

TEST_F(ChunkIteratorTest, AdvanceTakesTheContextsCurrentDelimiterAndCase) {
    XoAutoRef<XoString> text = MakeString(u"a,b;c,d;e");
    XoAutoRef<XoString> semicolon = MakeString(u";");
    XoTextChunkIteratorHolder items(XoChunkIteratorCreateForContext(context, text.get(), kXoChunkTypeItem));
    ASSERT_NE(items, nullptr);
    std::vector<std::string> seen;
    // Each step goes through the context, so a delimiter set inside the loop body applies from the
    // next step on.
    while (XoChunkIteratorAdvanceForContext(context, *items)) {
        XoAutoRef<XoString> piece;
        ASSERT_TRUE(XoStringCopySubstring(items->text, {items->chunkStart, items->chunkLength}, piece.out()));
        seen.push_back(Utf8(piece.get()));
        // After "a" has been cut off at the comma, what is left is "b;c,d;e". Split at ";" it
        // gives "b", "c,d" and "e", so the comma is now plain text.
        if (seen.size() == 1) context.setItemDelimiter(semicolon.get());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c,d", "e"}));

    XoAutoRef<XoString> mixed = MakeString(u"aXbxcXd");
    XoAutoRef<XoString> x = MakeString(u"x");
    // Replaces the ";" left by the first half. While case is ignored, "x" also matches the "X" at
    // offset 1, so the first item is "a".
    context.setItemDelimiter(x.get());
    XoTextChunkIteratorHolder cased(XoChunkIteratorCreateForContext(context, mixed.get(), kXoChunkTypeItem));
    ASSERT_NE(cased, nullptr);
    ASSERT_TRUE(XoChunkIteratorAdvanceForContext(context, *cased));
    EXPECT_EQ(cased->chunkLength, 1u);
    context.setCaseSensitive(true);
    ASSERT_TRUE(XoChunkIteratorAdvanceForContext(context, *cased));
    // The capital passed by the first step stays passed: the second item begins at 2, right after
    // it, and ends at the small "x" at offset 3.
    EXPECT_EQ(cased->chunkStart, 2u);
    EXPECT_EQ(cased->chunkLength, 1u);
    ASSERT_TRUE(XoChunkIteratorAdvanceForContext(context, *cased));
    EXPECT_EQ(cased->chunkLength, 3u); // "cXd": the capital no longer splits
    EXPECT_FALSE(XoChunkIteratorAdvanceForContext(context, *cased));
}

// An iterator walks the text as it was when made, even when a mutable text changes meanwhile.
TEST_F(ChunkIteratorTest, MutableTextChangedDuringTheWalk) {
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoStringMutableCopy(MakeString(u"a,b,c").get(), text.out()));
    XoTextChunkIteratorHolder items(XoChunkIteratorCreateForContext(context, text.get(), kXoChunkTypeItem));
    ASSERT_NE(items, nullptr);
    ASSERT_TRUE(items->next());
    // Removes all five characters, so an iterator that read the caller's string would have nothing
    // left to yield.
    ASSERT_TRUE(XoStringRemove(text.get(), {0, 5}));
    ASSERT_TRUE(items->next());
    ASSERT_TRUE(items->next());
    // The offset of "c" in the text as it was before the removal.
    EXPECT_EQ(items->chunkStart, 4u);
    EXPECT_FALSE(items->next());
}

// --- "repeat for each" --------------------------------------------------------------------------

// A loop body that records the loop variable and then runs a step (which may change the
// context's delimiters or case).
class RecordingStatement : public XoStatement {
  public:
    // Borrows the variable reference and does not delete it, so the reference has to outlive the
    // statement. The step is kept by value.
    RecordingStatement(XoVariableReference* variable, std::function<void(XoExecContext&, size_t)> step)
        : m_variable(variable), m_step(std::move(step)) {}

    void exec(XoExecContext& context) override {
        XoAutoRef<XoString> value;
        // A failed read records nothing and skips the step, so it shows up as a chunk missing from
        // seen.
        if (!context.evalExprAsString(m_variable, 1, value.out())) return;
        seen.push_back(Utf8(value.get()));
        // Runs after the value is recorded, so the number passed counts from 1 and a change made
        // here affects the chunks after this one.
        m_step(context, seen.size());
    }

    // One entry for each run of the body, in order, read by the tests once the loop has ended.
    std::vector<std::string> seen;

  private:
    XoVariableReference* m_variable;
    std::function<void(XoExecContext&, size_t)> m_step;
};

// The read-unit codes "repeat for each" records.
enum : uint32_t { kEachItem = 9, kEachLine = 10, kEachWord = 16 };

// One loop over text. With a new delimiter, expected shows the first chunk cut by the old one and
// the rest by the new one.
struct ForEachCase {
    uint32_t kind;
    std::u16string_view text;
    std::u16string_view new_delimiter; // set after the first chunk (empty: no change)
    bool case_sensitive_after_first;
    const char* expected;
};

TEST_F(ChunkIteratorTest, RepeatForEachSeesDelimiterChanges) {
    // In the line row, once "|" is the delimiter the final line end is ordinary text and stays in
    // "four\n". In the row with ",,", "a" is cut at a single comma, and what is left, "b,,c",
    // splits at the pair into "b" and "c". Words take no notice of the item delimiter.
    const ForEachCase cases[] = {
        {kEachItem, u"a,b;c,d;e", u";", false, "a|b|c,d|e"},
        {kEachItem, u"a,b;c,d;e", u"", false, "a|b;c|d;e"},
        {kEachLine, u"one\ntwo|three|four\n", u"|", false, "one|two|three|four\n"},
        {kEachItem, u"a,b,,c", u",,", false, "a|b|c"},
        {kEachWord, u"x  y ", u";", false, "x|y"},
    };
    // Globals are found by name, and the next test uses the same two, so each run has to put its
    // own text in first and not rely on what is there.
    XoVariable* text_variable = XoVariableEnsureGlobal(XoNAME("gEachText"));
    XoVariable* loop_variable = XoVariableEnsureGlobal(XoNAME("gEachChunk"));
    ASSERT_NE(text_variable, nullptr);
    ASSERT_NE(loop_variable, nullptr);
    for (const auto& c : cases) {
        // A new context for each row, since the body changes its delimiters and the next row has
        // to start from the defaults.
        XoExecContext loop_context;
        XoVariableReference list(text_variable, 0, false);
        XoVariableReference chunk(loop_variable, 0, false);
        ASSERT_TRUE(
            text_variable->putValue(loop_context, MakeString(c.text).get(), nullptr, 0, kXoPutModeInto));
        XoAutoRef<XoString> delimiter = MakeString(c.new_delimiter);
        // Captures the row and the delimiter by reference; both live until the end of this round,
        // after the loop has run.
        RecordingStatement body(&chunk, [&](XoExecContext& running, size_t step) {
            // Acts on the first chunk alone. An empty new delimiter leaves the context unchanged.
            if (step != 1 || c.new_delimiter.empty()) return;
            if (c.kind == kEachLine)
                running.setLineDelimiter(delimiter.get());
            else
                running.setItemDelimiter(delimiter.get());
        });
        XoEngineExecRepeatForEach(loop_context, &body, &list, &chunk, c.kind, 1, 1);
        std::string joined;
        for (size_t i = 0; i < body.seen.size(); i++)
            joined += (i ? "|" : "") + body.seen[i];
        EXPECT_EQ(joined, c.expected) << Utf8(MakeString(c.text).get());
        // The loop has to end normally, with no error or exit status left in the context.
        EXPECT_EQ(loop_context.status, uint32_t{kXoExecStatusNormal});
    }
}

TEST_F(ChunkIteratorTest, RepeatForEachOverNoChunksEmptiesTheVariable) {
    XoVariable* text_variable = XoVariableEnsureGlobal(XoNAME("gEachText"));
    XoVariable* loop_variable = XoVariableEnsureGlobal(XoNAME("gEachChunk"));
    // An empty text and one of blanks both hold no words, so the loop has nothing to go through in
    // either case.
    for (std::u16string_view text : {u"", u"   "}) {
        XoVariableReference list(text_variable, 0, false);
        XoVariableReference chunk(loop_variable, 0, false);
        ASSERT_TRUE(text_variable->putValue(context, MakeString(text).get(), nullptr, 0, kXoPutModeInto));
        // An old value makes the effect visible: if the loop left its variable alone, "old" would
        // still be there at the end.
        ASSERT_TRUE(loop_variable->putValue(context, MakeString(u"old").get(), nullptr, 0, kXoPutModeInto));
        RecordingStatement body(&chunk, [](XoExecContext&, size_t) {});
        XoEngineExecRepeatForEach(context, &body, &list, &chunk, kEachWord, 1, 1);
        EXPECT_TRUE(body.seen.empty());
        XoAutoRef<XoString> value;
        ASSERT_TRUE(context.convertToString(loop_variable->getValue(), value.out()));
        EXPECT_EQ(Utf8(value.get()), "");
    }
}

// --- running out of memory ----------------------------------------------------------------------

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ChunkIteratorTest, CreationFailsCleanlyWhenMemoryRunsOut) {
    // Holds sentences, a quoted phrase, a line end and a combining mark, so each chunk type has
    // something to cut. It is 31 code units long.
    XoAutoRef<XoString> text = MakeString(u"One. Two words, \"three\"\nfour;e\u0301");
    const uint32_t types[] = {kXoChunkTypeLine,    kXoChunkTypeParagraph, kXoChunkTypeSentence,
                              kXoChunkTypeItem,    kXoChunkTypeWord,      kXoChunkTypeTrueWord,
                              kXoChunkTypeToken,   kXoChunkTypeChar,      kXoChunkTypeCodePoint,
                              kXoChunkTypeCodeUnit};
    for (uint32_t type : types) {
        uint32_t expected = 0;
        {
            // Counts the chunks while memory is available. The inner block releases this iterator
            // before the failures begin.
            XoTextChunkIteratorHolder whole(XoChunkIteratorCreateForContext(context, text.get(), type));
            ASSERT_NE(whole, nullptr);
            expected = whole->count();
        }
        bool made = false;
        // Each round lets the failure come one step later until creation succeeds, so the points
        // where it can run out are tried in turn. The limit of 200 stops a creation that keeps
        // failing from looping for ever; the check after the loop then reports it.
        for (long fail_at = 0; !made && fail_at < 200; fail_at++) {
            XoMemoryFailAfter(fail_at);
            // The region of 40 reaches past the 31 units of the text, so it covers all of it and
            // the count has to equal the one taken above.
            XoTextChunkIteratorHolder chunks(
                XoChunkIteratorCreateWithRange(context, text.get(), {0, 40}, type));
            // Turned off right after the creation, because the checks and messages below need
            // memory themselves.
            XoMemoryFailAfter(-1);
            if (chunks == nullptr) {
                XoErrorRef error = nullptr;
                // A null iterator must come with a pending error. Catching it also clears it, so
                // the next round starts clean and an error left by an earlier round cannot pass
                // for a new one.
                ASSERT_TRUE(XoErrorCatch(error)) << "type " << type << " failed without an error";
                // The caught error belongs to the test and is released in each round.
                XoValueRelease(error);
                continue;
            }
            made = true;
            // Shows that the iterator is complete: a failure swallowed during creation would show
            // up as a wrong count.
            EXPECT_EQ(chunks->count(), expected) << type;
        }
        EXPECT_TRUE(made) << type;
    }
}
#endif

} // namespace
