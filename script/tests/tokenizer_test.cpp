// The tokenizer: token dumps over a table of script lines (type, text, line and column of every
// token, line ends and the end of the text), keyword lookup, stepping back, and bad input.
#include "foundation/values/data.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "script/parse/function_ids.h"
#include "script/parse/keyword_tables.h"
#include "script/parse/script_point.h"
#include "script/parse/statement_ids.h"
#include "script_test_support.h"

#include <string>
#include <vector>

namespace {

// The tests read the global parse error list, so each one has to start with it empty.
class TokenizerTest : public ScriptErrorsFixture {};

std::string TokenText(const XoScriptPoint& point) {
    // The token is a pointer and a length into the script and has no terminator of its own, so its
    // units are copied out by range before they become a string.
    std::u16string units(point.getTokenText(), point.getTokenText() + point.getTokenLength());
    return Utf8(MakeString(units).get());
}

// The column at which the current token starts (the opening quote of a literal).
uint16_t TokenColumn(const XoScriptPoint& point) {
    // The column stands just after the token, so the token's width in the source is taken off. For
    // a literal that width includes the quotes: in put "a#b" x the column after the literal is 10,
    // the width 5 and the result 5, although the token text has 3 units. The cast also undoes a
    // wrapped column: after a word of 70000 units the column is 4465, and 4465 - 70000 = -65535
    // becomes 1 in 16 bits.
    return static_cast<uint16_t>(point.getColumn() - (point.getPosition() - point.getTokenStart()));
}

// Every token until the end of the text: "type:text@line:column", "EOL@line:column" for a line end
// (after which the rest of the line is skipped), "EOT" and "ERR" (which ends the dump).
std::string Dump(XoScriptPoint& point) {
    std::string out;
    // The bound turns a tokenizer that stops moving forward into a "LOOP" at the end of the dump,
    // which matches no expected text, instead of a test that hangs.
    for (int guard = 0; guard < 10000; guard++) {
        // No expected dump has a token of type 99, so a call that returns a token without setting
        // its type shows up as a mismatch.
        uint32_t type = 99;
        XoParseStatus status = point.nextToken(type);
        // The separator goes in before the status is looked at, so it also precedes "EOT" and
        // "ERR"; a text that fails at once gives plain "ERR".
        if (!out.empty()) out += " | ";
        switch (status) {
        case kXoParseStatusNormal:
            out += std::to_string(type) + ":" + TokenText(point) + "@" + std::to_string(point.getLine()) +
                   ":" + std::to_string(TokenColumn(point));
            break;
        case kXoParseStatusEndOfLine:
            // Line and column are taken before the skip, so they are those of the line end itself:
            // "a;b" gives EOL@1:2 and then b at 1:3.
            out += "EOL@" + std::to_string(point.getLine()) + ":" + std::to_string(point.getColumn());
            point.skipToEndOfLine();
            break;
        case kXoParseStatusEndOfText:
            return out + "EOT";
        default:
            // The dump stops here because an error need not move the position: an unterminated
            // comment puts it back to the comment's start, where the next read would fail again.
            return out + "ERR";
        }
    }
    return out + "LOOP";
}

std::string DumpText(std::u16string_view text, bool escapes = false, bool server = false) {
    XoScriptPoint point;
    // The string is a temporary that is gone after this statement, so the dump relies on the point
    // keeping hold of the text it was given.
    EXPECT_TRUE(point.initFromStringWithObject(MakeString(text).get(), nullptr, nullptr));
    point.setEscapes(escapes);
    point.setServerMode(server);
    return Dump(point);
}

// The text is a view made from a literal, so its length stops at the first zero unit; a text with
// a zero inside has to be built with an explicit length, as a later test does.
struct DumpCase {
    const char* name;
    std::u16string_view text;
    const char* tokens;
    bool escapes = false;
};

const DumpCase kDumpCases[] = {
    {"words and numbers", u"put 1 into x", "15:put@1:1 | 8:1@1:5 | 15:into@1:7 | 15:x@1:12 | EOT"},
    {"hash comment", u"a # note\nb", "15:a@1:1 | EOL@1:9 | 15:b@2:1 | EOT"},
    {"dash comment", u"a -- note", "15:a@1:1 | EOT"},
    {"two dashes between numbers", u"1--2\n3", "8:1@1:1 | EOL@1:5 | 8:3@2:1 | EOT"},
    {"slash comment", u"a // note\nb", "15:a@1:1 | EOL@1:10 | 15:b@2:1 | EOT"},
    {"block comment over lines", u"a /* x\r\n yy */ b", "15:a@1:1 | 15:b@2:8 | EOT"},
    {"continuation joins lines", u"put \\ ignored\n  x", "15:put@1:1 | 15:x@2:3 | EOT"},
    {"continuation at end of text", u"a \\ tail", "15:a@1:1 | EOT"},
    {"less or equal is one token", u"a<=b", "15:a@1:1 | 6:<=@1:2 | 15:b@1:4 | EOT"},
    {"less then minus is two tokens", u"a<-b", "15:a@1:1 | 6:<@1:2 | 7:-@1:3 | 15:b@1:4 | EOT"},
    {"operator runs", u"a<>b && c >= d",
     "15:a@1:1 | 6:<>@1:2 | 15:b@1:4 | 6:&&@1:6 | 15:c@1:9 | 6:>=@1:11 | 15:d@1:14 | EOT"},
    {"comment opener joins an operator run", u"1+/*2", "8:1@1:1 | 6:+/*@1:2 | 8:2@1:5 | EOT"},
    {"unicode operators", u"a\u2264b\u2260c",
     "15:a@1:1 | 6:\u2264@1:2 | 15:b@1:3 | 6:\u2260@1:4 | 15:c@1:5 | EOT"},
    {"exponent with sign", u"1e-3 2E+5", "8:1e-3@1:1 | 8:2E+5@1:6 | EOT"},
    {"hexadecimal", u"0x1F", "8:0x1F@1:1 | EOT"},
    {"fraction and point alone", u".5 . 1.25", "8:.5@1:1 | 8:.@1:4 | 8:1.25@1:6 | EOT"},
    {"digit then g ends the number", u"3g 12ab", "8:3@1:1 | 15:g@1:2 | 8:12ab@1:4 | EOT"},
    {"dotted name", u"a.b", "15:a.b@1:1 | EOT"},
    {"literal keeps a hash", u"put \"a#b\" x", "15:put@1:1 | 17:a#b@1:5 | 15:x@1:11 | EOT"},
    {"quote after backslash ends the literal", u"\"a\\\"b", "17:a\\@1:1 | 15:b@1:5 | EOT"},
    {"escapes keep the quote", u"\"a\\\"b\" c", "17:a\\\"b@1:1 | 15:c@1:8 | EOT", true},
    {"empty literal", u"\"\"", "17:@1:1 | EOT"},
    {"semicolon ends a statement", u"a;b", "15:a@1:1 | EOL@1:2 | 15:b@1:3 | EOT"},
    {"brackets, braces, parentheses, comma", u"f(a[1],{})",
     "15:f@1:1 | 9:(@1:2 | 15:a@1:3 | 11:[@1:4 | 8:1@1:5 | 12:]@1:6 | 13:,@1:7 | 18:{@1:8 | 19:}@1:9 | "
     "10:)@1:10 | EOT"},
    {"dollar hash", u"$#x", "15:$#@1:1 | 15:x@1:3 | EOT"},
    {"question mark joins words", u"a?b ?", "15:a?b@1:1 | 15:?@1:5 | EOT"},
    {"latin and unicode letters", u"caf\u00e9 \u65e5\u672c x\u0301",
     "15:caf\u00e9@1:1 | 15:\u65e5\u672c@1:6 | 15:x\u0301@1:9 | EOT"},
    {"no-break space is a blank", u"a\u00a0b", "15:a@1:1 | 15:b@1:3 | EOT"},
    {"other characters stand alone", u"a\u00a4b", "15:a@1:1 | 0:\u00a4@1:2 | 15:b@1:3 | EOT"},
    {"crlf is one line end", u"a\r\nb\rc", "15:a@1:1 | EOL@1:2 | 15:b@2:1 | EOL@2:2 | 15:c@3:1 | EOT"},
    {"blank lines", u"\n\n  x", "EOL@1:1 | EOL@2:1 | 15:x@3:3 | EOT"},
};

TEST_F(TokenizerTest, TokenDumps) {
    for (const DumpCase& c : kDumpCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DumpText(c.text, c.escapes), c.tokens);
    }
    // The list is not cleared between cases, so this one check covers the whole table.
    EXPECT_EQ(ParseErrors(), "");
}

TEST_F(TokenizerTest, ServerPagesTurnTextOutsideTagsIntoTokens) {
    struct ServerCase {
        std::u16string_view text;
        const char* tokens;
    };
    // Page text is a token of type 20 and a closing "?>" is reported as a line end, so a statement
    // finishes with its tag. In the first case the tag closes at column 15, and the newline right
    // after it is no part of the next page text, which starts at 2:1. A real newline inside a tag
    // ends a statement too, and a tag left open just runs to the end of the text.
    const ServerCase cases[] = {
        {u"<p><?tv put 1 ?>\n<b>", "20:<p>@1:1 | 15:put@1:9 | 8:1@1:13 | EOL@1:15 | 20:<b>@2:1 | EOT"},
        {u"<?tarvish x?>tail", "15:x@1:11 | EOL@1:12 | 20:tail@1:14 | EOT"},
        {u"a<?qel b ?>", "20:a@1:1 | 15:b@1:8 | EOL@1:10 | EOT"},
        // An unknown tag and a tag inside an HTML comment are ordinary text.
        {u"<?php x ?><!-- <?tv y ?> --><?tv z", "20:<?php x ?><!-- <?tv y ?> -->@1:1 | 15:z@1:34 | EOT"},
        {u"<?tv a\n b ?>", "15:a@1:6 | EOL@1:7 | 15:b@2:2 | EOL@2:4 | EOT"},
    };
    for (const ServerCase& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.text).get()));
        EXPECT_EQ(DumpText(c.text, false, true), c.tokens);
    }
}

TEST_F(TokenizerTest, SteppingBackInAServerPageReadsTheSameTokenAgain) {
    // The first token after an open tag, and page text that begins with "?>".
    for (std::u16string_view text :
         {std::u16string_view(u"<?tv put x ?>"), std::u16string_view(u"><?tv y?>?>?>")}) {
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromStringWithObject(MakeString(text).get(), nullptr, nullptr));
        // The mode is set after the text is given and before the first read, since it decides
        // whether the text opens as page text or as script.
        point.setServerMode(true);
        std::string first, again;
        for (int guard = 0; guard < 20; guard++) {
            uint32_t type;
            XoParseStatus status = point.nextToken(type);
            if (status == kXoParseStatusEndOfText) break;
            // A line end cannot be read again as a token, so it is skipped; the comparison below
            // is for tokens alone.
            if (status != kXoParseStatusNormal) {
                point.skipToEndOfLine();
                continue;
            }
            std::string token = std::to_string(type) + ":" + TokenText(point);
            // Stepping back has to restore whether the point was inside a tag, not just the
            // position. Otherwise the second read could take script for page text or the reverse,
            // which is why the type is compared along with the text.
            point.backUp();
            ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
            EXPECT_EQ(std::to_string(type) + ":" + TokenText(point), token);
            first += token + " ";
        }
        // Without this check the test would pass even if the loop had met no token at all.
        EXPECT_NE(first, "");
    }
}

TEST_F(TokenizerTest, UnterminatedLiteralsAndCommentsAreParseErrors) {
    struct BadCase {
        std::u16string_view text;
        const char* tokens;
        const char* errors;
    };
    // An error line holds the code, the line, the column and, for literals, the text read so far.
    // The column is 1 in the first case although the quote stands at column 5. A literal ends at
    // its line end, so the second case reports "ab" without the "y" of the next line.
    const BadCase cases[] = {
        {u"put \"abc", "15:put@1:1 | ERR", "268,1,1,abc"},
        {u"x\n\"ab\ny", "15:x@1:1 | EOL@1:2 | ERR", "268,2,1,ab"},
        {u"a /* never closed\n", "15:a@1:1 | ERR", "267,1,1"},
        {u"\"\\", "ERR", "268,1,1,\\"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.tokens);
        // The cases compare the whole error text, so lines of the case before must go first.
        ASSERT_TRUE(Xoparseerrors.clear());
        // Escapes are on for the last case, where the backslash is the final character: the
        // tokenizer must not step over a character that is not there.
        EXPECT_EQ(DumpText(c.text, true), c.tokens);
        EXPECT_EQ(ParseErrors(), c.errors);
    }
}

TEST_F(TokenizerTest, UnterminatedBlockCommentPutsThePositionBack) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromStringWithObject(MakeString(u"ab /* x\n y").get(), nullptr, nullptr));
    uint32_t type;
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    // The search for the comment's end runs over the newline to the end of the text, so the line
    // and column have to be put back along with the position.
    EXPECT_EQ(point.nextToken(type), kXoParseStatusError);
    EXPECT_EQ(point.getPosition() - point.getTokenStart(), 3); // at the "/" after "ab "
    EXPECT_EQ(point.getLine(), 1);
    EXPECT_EQ(point.getColumn(), 4);
}

// The first literal below is split in two because "b" is a hexadecimal digit and would otherwise
// join the escape before it. The expected bytes come from Utf8(), which encodes unit by unit:
// 0xDC00 gives ED B0 80.
TEST_F(TokenizerTest, BadUnicodeAndAbsurdInputGiveTokensOrErrorsButNeverCrash) {
    // Lone surrogates are characters of their own; a pair is one code point.
    // (The dump writes each unit of a lone surrogate as its own three-byte sequence.)
    EXPECT_EQ(DumpText(std::u16string(u"a\xDC00"
                                      u"b\xD800")),
              "15:a@1:1 | 0:\xED\xB0\x80@1:2 | 15:b@1:3 | 0:\xED\xA0\x80@1:4 | EOT");
    {
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromStringWithObject(MakeString(std::u16string(u"\xD800x\xD83D\xDE00y")).get(),
                                                   nullptr, nullptr));
        uint32_t type;
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
        EXPECT_EQ(type, kXoTokenTypeOther);
        EXPECT_EQ(point.getTokenLength(), 1);
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
        EXPECT_EQ(TokenText(point), "x");
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal); // the pair is one "other" token
        // Token length counts UTF-16 units, so one code point outside the basic plane has length
        // 2.
        EXPECT_EQ(point.getTokenLength(), 2);
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
        EXPECT_EQ(TokenText(point), "y");
    }
    // A zero unit inside the text ends it.
    EXPECT_EQ(DumpText(std::u16string(u"a\0b", 3)), "15:a@1:1 | EOT");

    // Lines longer than the 16-bit column: the column wraps, nothing else goes wrong.
    std::u16string word(70000, u'w');
    std::u16string text = word + u" z";
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromStringWithObject(MakeString(text).get(), nullptr, nullptr));
    uint32_t type;
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    // The length goes past 65535, so unlike the column it must not be held in 16 bits.
    EXPECT_EQ(point.getTokenLength(), 70000);
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    EXPECT_EQ(TokenText(point), "z");
    // The word, the blank and "z" take 70002 units, so the column would be 70003; in 16 bits that
    // is 4467.
    EXPECT_EQ(point.getColumn(), static_cast<uint16_t>(70003));
    EXPECT_EQ(point.nextToken(type), kXoParseStatusEndOfText);

    ASSERT_TRUE(Xoparseerrors.clear());
    EXPECT_EQ(DumpText(u"\"" + std::u16string(100000, u'q')), "ERR");
    std::string errors = ParseErrors();
    EXPECT_EQ(errors.substr(0, 9), "268,1,1,q");
    // The prefix "268,1,1," has 8 characters and the literal follows in full, so long token text
    // is not cut short in the error list.
    EXPECT_EQ(errors.size(), 8u + 100000u);
}

TEST_F(TokenizerTest, DataTextIsReadInPlaceOrCopiedWithATerminator) {
    // Terminated UTF-16 data; then data without the terminator and with an odd byte.
    const uint8_t terminated[] = {'o', 0, 'n', 0, 0, 0};
    const uint8_t bare[] = {'o', 0, 'n', 0, 'x'};
    // The pairs turn both arrays into pointers, which gives them one type despite their different
    // lengths; the byte count therefore has to travel beside the pointer.
    for (auto [bytes, count] : {std::pair{terminated, 6u}, std::pair{bare, 5u}}) {
        XoAutoRef<XoData> data;
        ASSERT_TRUE(XoDataCreateWithBytes(bytes, count, data.out()));
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromData(data.get(), nullptr, nullptr));
        // Both inputs have two units: the terminator of the first is not counted, and the odd
        // fifth byte of the second is dropped.
        EXPECT_EQ(point.getLength(), 2u);
        EXPECT_EQ(Dump(point), "15:on@1:1 | EOT");
    }
}

TEST_F(TokenizerTest, KeywordLookupIsCaselessWholeWordAndNativeOnly) {
    struct LookupCase {
        std::u16string_view text;
        uint32_t table;
        XoParseStatus status;
        uint32_t code;
    };
    // The last entry shows that a word is looked up in the given table alone: "put" is a command
    // but no match in the count table. The zero codes are fillers and are not compared.
    const LookupCase cases[] = {
        {u"PUT", kXoKeywordTableCommand, kXoParseStatusNormal, kXoStatementIdPut},
        {u"Put", kXoKeywordTableCommand, kXoParseStatusNormal, kXoStatementIdPut},
        {u"puts", kXoKeywordTableCommand, kXoParseStatusNoMatch, 0},
        {u"pu", kXoKeywordTableCommand, kXoParseStatusNoMatch, 0},
        {u"\"put\"", kXoKeywordTableCommand, kXoParseStatusNoMatch, 0},
        {u"put\u03b1", kXoKeywordTableCommand, kXoParseStatusNoMatch, 0},
        {u"SHIFTKEY", kXoKeywordTableFactor, kXoParseStatusNormal, kXoFunctionIdShiftkey},
        {u"put", kXoKeywordTableCount, kXoParseStatusNoMatch, 0},
    };
    for (const LookupCase& c : cases) {
        SCOPED_TRACE(Utf8(MakeString(c.text).get()));
        XoScriptPoint point;
        ASSERT_TRUE(point.initFromString(MakeString(c.text).get()));
        uint32_t type;
        // The token must be read before the lookup, which works on the current token; the fatal
        // check keeps a failed read from passing as a "no match".
        ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
        const XoKeywordRow* row = nullptr;
        EXPECT_EQ(point.lookupKeyword(c.table, row), c.status);
        if (c.status == kXoParseStatusNormal) {
            EXPECT_EQ(row->code, c.code);
        }
    }
    // The empty token before any read matches nothing.
    XoScriptPoint empty;
    const XoKeywordRow* row;
    EXPECT_EQ(empty.lookupKeyword(kXoKeywordTableCommand, row), kXoParseStatusNoMatch);
}

TEST_F(TokenizerTest, SkipKeywordConsumesOnlyAMatchingRow) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"of x \"of\"").get()));
    EXPECT_EQ(point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0), kXoParseStatusNormal);
    // "x" is no "of": stepped back over, so it is read again.
    EXPECT_EQ(point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0), kXoParseStatusNoMatch);
    uint32_t type;
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    EXPECT_EQ(TokenText(point), "x");
    // A literal is never a keyword.
    EXPECT_EQ(point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0), kXoParseStatusNoMatch);
    ASSERT_EQ(point.nextToken(type), kXoParseStatusNormal);
    EXPECT_EQ(type, kXoTokenTypeLiteral);
    // With nothing left to read the status is the end of the text and not "no match", so callers
    // can tell the two apart.
    EXPECT_EQ(point.skipKeyword(kXoKeywordTableFactor, kXoFactorTypeOf, 0), kXoParseStatusEndOfText);
}

TEST_F(TokenizerTest, BackUpTwiceReturnsToTheTokenBeforeTheCurrentOne) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"one two three").get()));
    uint32_t type;
    point.nextToken(type);
    point.nextToken(type);
    ASSERT_EQ(TokenText(point), "two");
    uint16_t column = point.getColumn();
    point.backUp();
    // "two" is 3 units wide, so the column goes from 8 back to 5, where the word starts; the
    // current token is then empty.
    EXPECT_EQ(point.getColumn(), column - 3);
    EXPECT_EQ(point.getTokenLength(), 0);
    // The second step has no current token to undo and goes to the start of the token before it,
    // "one".
    point.backUp();
    point.nextToken(type);
    EXPECT_EQ(TokenText(point), "one");
    point.nextToken(type);
    point.nextToken(type);
    EXPECT_EQ(TokenText(point), "three");
}

TEST_F(TokenizerTest, TokenNamesAndPositions) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromStringWithObject(MakeString(u"put  Xyz into").get(), nullptr, nullptr));
    uint32_t type;
    point.nextToken(type);
    uint16_t line, column;
    // The position given is that of the token before the current one, where there is one on the
    // line; the checks below follow it from "put" at column 1 to "Xyz" at column 6.
    point.getNodePosition(line, column);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(column, 1); // the first token of its line
    point.nextToken(type);
    XoNameRef name = point.getTokenName();
    ASSERT_NE(name, nullptr);
    // This compares references and not text: names with the same text are expected to be the same
    // object.
    EXPECT_EQ(name, XoNAME("Xyz"));
    EXPECT_EQ(point.getTokenName(), name); // kept until the next token
    EXPECT_TRUE(point.tokenIsCString("XYZ"));
    EXPECT_FALSE(point.tokenIsCString("xy"));
    point.getNodePosition(line, column);
    EXPECT_EQ(column, 1); // the token before "Xyz" began at column 1
    point.nextToken(type);
    point.getNodePosition(line, column);
    EXPECT_EQ(column, 6);
}

TEST_F(TokenizerTest, CopyAndAssignSaveAndRestoreAPosition) {
    XoScriptPoint point;
    ASSERT_TRUE(point.initFromString(MakeString(u"a b c").get()));
    uint32_t type;
    point.nextToken(type);
    XoScriptPoint saved;
    // The copy takes the position but not the current token, so its length and type are zero.
    // Reading on with the original does not move it.
    point.copy(saved);
    EXPECT_EQ(saved.getTokenLength(), 0);
    EXPECT_EQ(saved.getTokenType(), 0u);
    point.nextToken(type);
    point.nextToken(type);
    EXPECT_EQ(TokenText(point), "c");
    // The point goes back to just after "a", so "b" is read again although "c" had been reached.
    point.assign(saved);
    point.nextToken(type);
    EXPECT_EQ(TokenText(point), "b");
}

TEST_F(TokenizerTest, CharacterClasses) {
    struct ClassCase {
        XoCodepoint codepoint;
        uint32_t type;
    };
    // The class alone does not decide what may be in a word: 0x4E00 has class 0 here, yet it
    // counts as an identifier character below and the dump table reads such letters as words of
    // type 15.
    const ClassCase cases[] = {
        {0, 2},      {'\n', 3},    {'\r', 3},    {'\t', 4},  {0xA0, 4},  {'#', 5},   {'|', 6},
        {0x2265, 6}, {'-', 7},     {'.', 8},     {'9', 8},   {'(', 9},   {')', 10},  {'[', 11},
        {']', 12},   {',', 13},    {';', 14},    {'`', 15},  {0x7F, 15}, {0x0B, 15}, {0xA5, 15},
        {0xFF, 15},  {0x20AC, 15}, {0xFB02, 15}, {'\\', 16}, {0xA8, 16}, {0xAC, 16}, {'"', 17},
        {'{', 18},   {'}', 19},    {'?', 21},    {0xA4, 0},  {0xD7, 0},  {0x80, 0},  {0x4E00, 0},
    };
    for (const ClassCase& c : cases)
        EXPECT_EQ(XoScriptPoint::charClass(c.codepoint), c.type) << c.codepoint;
    // The second argument says whether the character would be the first of the identifier: a digit
    // may continue one but not begin it.
    EXPECT_TRUE(XoScriptPoint::isIdentifierChar('1', false));
    EXPECT_FALSE(XoScriptPoint::isIdentifierChar('1', true));
    EXPECT_TRUE(XoScriptPoint::isIdentifierChar(0x4E00, true));
    EXPECT_FALSE(XoScriptPoint::isIdentifierChar(0x0301, true)); // a combining mark continues only
    EXPECT_TRUE(XoScriptPoint::isIdentifierChar(0x0301, false));
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(TokenizerTest, RunningOutOfMemoryFailsCleanly) {
    // The text is made before any failure is armed, so the failures fall on the point and not on
    // the setup.
    XoAutoRef<XoString> text = MakeString(u"put \"unterminated");
    for (long n = 0; n < 12; n++) {
        SCOPED_TRACE(n);
        // The count grows by one each round, moving the failure along through the steps below; a
        // round whose count is beyond the allocations made runs without a failure.
        XoMemoryFailAfter(n);
        XoScriptPoint point;
        bool made = point.initFromString(text.get());
        uint32_t type;
        bool named = made && point.nextToken(type) == kXoParseStatusNormal && point.getTokenName() != nullptr;
        // The literal has no closing quote, so an error is the right result whether or not memory
        // runs out, and one check fits all rounds.
        XoParseStatus literal = made ? point.nextToken(type) : kXoParseStatusError;
        // Failures are switched off before the checks and the clearing below, which have to work
        // normally.
        XoMemoryFailAfter(-1);
        if (!made) {
            EXPECT_EQ(point.getLength(), 0u); // left as it was
        } else {
            EXPECT_EQ(literal, kXoParseStatusError);
        }
        XoErrorReset();
        (void)named;
        ASSERT_TRUE(Xoparseerrors.clear());
    }
}
#endif

TEST(ScriptDecodeCodePoint, PairsWithinTheCountOnly) {
    const XoUnichar units[] = {0xD83D, 0xDE00, 0xD83D, 'a', 0xDE00};
    uint32_t index = 0;
    // The pair gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and the index moves on by both
    // units.
    EXPECT_EQ(XoScriptDecodeCodePoint(units, 5, index), 0x1F600u);
    EXPECT_EQ(index, 2u);
    // A high half followed by "a" stands for itself and moves the index by one, so the "a" is not
    // lost.
    EXPECT_EQ(XoScriptDecodeCodePoint(units, 5, index), 0xD83Du);
    EXPECT_EQ(index, 3u);
    index = 0;
    EXPECT_EQ(XoScriptDecodeCodePoint(units, 1, index), 0xD83Du); // the low half lies beyond the count
    index = 5;
    // At the count nothing is read and the result is 0, the same value a zero unit has.
    EXPECT_EQ(XoScriptDecodeCodePoint(units, 5, index), 0u);
}

} // namespace
