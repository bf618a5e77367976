// The string, char, code unit, byte and binary modules, case by case through the VM.
#include "modules/standard/tests/standard_test_support.h"

namespace {

// e, a combining acute accent, x: two chars in three code units.
const std::string kAccented = "\"e\\xCC\\x81x\"";

} // namespace

// Each case names a handler, gives its arguments as script literals and states the expected
// outcome as text. A successful outcome is a list: first what the handler returns, <null> when it
// returns nothing, then the values that come back through out and inout parameters. An argument of
// _ holds the place of an out parameter, while an inout target is passed as an ordinary value and
// comes back changed.
TEST(StandardText, String) {
    // Putting "ab" before "cd" gives "abcd" and after it "cdab"; a null target acts as empty text
    // in both. Replacing and comparing are exact, so the pattern "AB" leaves "abab" alone and "a"
    // differs from "A". Upper case keeps ß, bytes C3 9F, instead of making it SS. The expected
    // literal is split before the E because a C++ hex escape takes in every hex digit that
    // follows, and 9FE would be read as one escape.
    XoStandardRunCases(
        "com.tarvish.string",
        {
            {"XoStringEvalConcatenate", {"\"ab\"", "\"cd\"", "_"}, "[<null>, \"abcd\"]"},
            {"XoStringEvalConcatenateWithSpace", {"\"ab\"", "\"cd\"", "_"}, "[<null>, \"ab cd\"]"},
            {"XoStringExecPutStringBefore", {"\"ab\"", "\"cd\""}, "[<null>, \"abcd\"]"},
            {"XoStringExecPutStringAfter", {"\"ab\"", "\"cd\""}, "[<null>, \"cdab\"]"},
            {"XoStringExecPutStringBefore", {"\"ab\"", "null"}, "[<null>, \"ab\"]"},
            {"XoStringExecPutStringAfter", {"\"ab\"", "null"}, "[<null>, \"ab\"]"},
            {"XoStringExecReplace", {"\"ab\"", "\"x\"", "\"abab\""}, "[<null>, \"xx\"]"},
            {"XoStringExecReplace", {"\"AB\"", "\"x\"", "\"abab\""}, "[<null>, \"abab\"]"},
            {"XoStringEvalLowercaseOf", {"\"MiXeD \\xC3\\x84\"", "_"}, "[<null>, \"mixed \xC3\xA4\"]"},
            {"XoStringEvalUppercaseOf",
             {"\"stra\\xC3\\x9F"
              "e\"",
              "_"},
             "[<null>, \"STRA\xC3\x9F"
             "E\"]"},
            {"XoStringEvalIsEqualTo", {"\"a\"", "\"A\"", "_"}, "[<null>, false]"},
            {"XoStringEvalIsNotEqualTo", {"\"a\"", "\"A\"", "_"}, "[<null>, true]"},
            {"XoStringEvalIsLessThan", {"\"a\"", "\"b\"", "_"}, "[<null>, true]"},
            {"XoStringEvalIsGreaterThan", {"\"a\"", "\"b\"", "_"}, "[<null>, false]"},
            {"XoStringEvalEmpty", {"_"}, "[<null>, \"\"]"},
        });
}

// kAccented holds e with its accent as char 1 and x as char 2. Index 3 and index -3 are therefore
// both outside, a hit on x is reported at 2, and deleting char 1 removes two code units at once.
// The Codeunit test runs the same string through unit positions.
TEST(StandardText, Char) {
    // A negative index counts from the end, so deleting 2 to -1 in "abcd" leaves "a", while index
    // 0 and the reversed range 3 to 2 are errors. Offsets are 1-based, and an empty needle gives
    // 0. Before 4 in "abab" only "aba" is searched, giving 3 for the nearest a and 1 when is_last
    // is true. After 0 is allowed and searches from the first char. A bare e is not among the
    // chars of kAccented, because only a whole char matches.
    XoStandardRunCases(
        "com.tarvish.char",
        {
            {"XoCharEvalNumberOfCharsIn", {kAccented, "_"}, "[<null>, 2]"},
            {"XoCharFetchCharOf", {"1", kAccented, "_"}, "[<null>, \"e\xCC\x81\"]"},
            {"XoCharFetchCharOf", {"3", kAccented, "_"}, "error: chunk index out of range"},
            {"XoCharFetchCharOf", {"-3", kAccented, "_"}, "error: chunk index out of range"},
            {"XoCharStoreCharOf", {"\"y\"", "1", kAccented}, "[<null>, \"yx\"]"},
            {"XoCharStoreCharOf", {"\"y\"", "0", kAccented}, "error: chunk index out of range"},
            {"XoCharFetchCharRangeOf", {"2", "3", "\"abcd\"", "_"}, "[<null>, \"bc\"]"},
            {"XoCharFetchCharRangeOf", {"3", "2", "\"abcd\"", "_"}, "error: chunk index out of range"},
            {"XoCharStoreCharRangeOf", {"\"XY\"", "2", "3", "\"abcd\""}, "[<null>, \"aXYd\"]"},
            {"XoCharFetchFirstCharOf", {kAccented, "_"}, "[<null>, \"e\xCC\x81\"]"},
            {"XoCharFetchLastCharOf", {"\"\"", "_"}, "error: chunk index out of range"},
            {"XoCharStoreLastCharOf", {"\"!\"", "\"ab\""}, "[<null>, \"a!\"]"},
            {"XoCharStoreFirstCharOf", {"\"!\"", "\"ab\""}, "[<null>, \"!b\"]"},
            {"XoCharExecDeleteCharOf", {"1", kAccented}, "[<null>, \"x\"]"},
            {"XoCharExecDeleteCharRangeOf", {"2", "-1", "\"abcd\""}, "[<null>, \"a\"]"},
            {"XoCharExecDeleteFirstCharOf", {"\"abc\""}, "[<null>, \"bc\"]"},
            {"XoCharExecDeleteLastCharOf", {"\"abc\""}, "[<null>, \"ab\"]"},
            {"XoCharEvalOffsetOfChars", {"false", "\"x\"", kAccented, "_"}, "[<null>, 2]"},
            {"XoCharEvalOffsetOfChars", {"false", "\"\"", "\"abc\"", "_"}, "[<null>, 0]"},
            {"XoCharEvalOffsetOfChars", {"true", "\"b\"", "\"abab\"", "_"}, "[<null>, 4]"},
            {"XoCharEvalOffsetOfCharsAfter", {"false", "\"b\"", "1", "\"abab\"", "_"}, "[<null>, 2]"},
            {"XoCharEvalOffsetOfCharsAfter", {"false", "\"b\"", "0", "\"abab\"", "_"}, "[<null>, 2]"},
            {"XoCharEvalOffsetOfCharsBefore", {"false", "\"a\"", "4", "\"abab\"", "_"}, "[<null>, 3]"},
            {"XoCharEvalOffsetOfCharsBefore", {"true", "\"a\"", "4", "\"abab\"", "_"}, "[<null>, 1]"},
            {"XoCharEvalOffsetOfCharsBefore",
             {"false", "\"a\"", "0", "\"abab\"", "_"},
             "error: chunk index out of range"},
            {"XoCharEvalContains", {"\"abc\"", "\"bc\"", "_"}, "[<null>, true]"},
            {"XoCharEvalContains", {"\"abc\"", "\"\"", "_"}, "[<null>, false]"},
            {"XoCharEvalBeginsWith", {"\"abc\"", "\"ab\"", "_"}, "[<null>, true]"},
            {"XoCharEvalEndsWith", {"\"abc\"", "\"ab\"", "_"}, "[<null>, false]"},
            {"XoCharEvalIsAmongTheCharsOf", {"\"e\\xCC\\x81\"", kAccented, "_"}, "[<null>, true]"},
            {"XoCharEvalIsAmongTheCharsOf", {"\"e\"", kAccented, "_"}, "[<null>, false]"},
            {"XoCharEvalIsAmongTheCharsOf",
             {"\"ab\"", "\"abc\"", "_"},
             "error: needle must be a single char"},
            {"XoCharEvalIsAmongTheCharsOf", {"\"\"", "\"abc\"", "_"}, "error: needle must be a single char"},
            {"XoCharEvalNewlineCharacter", {"_"}, "[<null>, \"\n\"]"},
            {"XoCharRepeatForEachChar", {"null", "_", kAccented}, "[true, <foreign>, \"e\xCC\x81\"]"},
            {"XoCharRepeatForEachChar", {"null", "_", "\"\""}, "[false, <null>, <null>]"},
            {"XoStringEvalCodeOfChar", {"\"A\"", "_"}, "[<null>, 65]"},
            {"XoStringEvalCodeOfChar", {"\"\\xF0\\x9F\\x98\\x80\"", "_"}, "[<null>, 128512]"},
            {"XoStringEvalCodeOfChar", {"\"\"", "_"}, "error: not a single code character"},
            {"XoStringEvalCodeOfChar", {"\"ab\"", "_"}, "error: not a single code character"},
            {"XoStringEvalCharWithCode", {"128512", "_"}, "[<null>, \"\xF0\x9F\x98\x80\"]"},
            {"XoStringEvalCharWithCode", {"1114112", "_"}, "error: code out of range"},
            {"XoStringExecReverseCharsOf", {"\"abc\""}, "[<null>, \"cba\"]"},
        });
}

// The char with code 0x1F600 is one char in two code units.
TEST(StandardText, AstralCharCounts) {
    // The script text spells the char as its four UTF-8 bytes. Counting goes by whole chars, so
    // neither the four bytes nor the two units show in the result.
    XoStandardRunCases("com.tarvish.char",
                       {{"XoCharEvalNumberOfCharsIn", {"\"\\xF0\\x9F\\x98\\x80\"", "_"}, "[<null>, 1]"}});
    // The same text counted by units gives 2, the surrogates D83D and DE00, so a code unit
    // position can land in the middle of this char.
    XoStandardRunCases(
        "com.tarvish.codeunit",
        {{"XoCodeunitEvalNumberOfCodeunitsIn", {"\"\\xF0\\x9F\\x98\\x80\"", "_"}, "[<null>, 2]"}});
}

// Unit positions cut through the accented char: unit 3 of kAccented is x, and the first value of
// the repeat loop is a bare e without its accent.
TEST(StandardText, Codeunit) {
    // Offsets found after a position count from the start of the searched part. For b after 1 in
    // "abab" that part is "bab", so the first hit is 1 and the last is 3, where the char handler
    // gives 2 for the first. Before searches start at the beginning of the target, so there both
    // ways of counting agree. A range that runs past the end, such as 1 to 5 in "abc", is an error
    // and is not clipped. Storing an empty string deletes the range.
    XoStandardRunCases(
        "com.tarvish.codeunit",
        {
            {"XoCodeunitEvalNumberOfCodeunitsIn", {kAccented, "_"}, "[<null>, 3]"},
            {"XoCodeunitFetchCodeunitOf", {"3", kAccented, "_"}, "[<null>, \"x\"]"},
            {"XoCodeunitFetchCodeunitOf", {"4", kAccented, "_"}, "error: chunk index out of range"},
            {"XoCodeunitStoreCodeunitOf", {"\"Z\"", "-1", "\"abc\""}, "[<null>, \"abZ\"]"},
            {"XoCodeunitFetchCodeunitRangeOf", {"1", "2", "\"abc\"", "_"}, "[<null>, \"ab\"]"},
            {"XoCodeunitStoreCodeunitRangeOf", {"\"\"", "1", "2", "\"abc\""}, "[<null>, \"c\"]"},
            {"XoCodeunitFetchFirstCodeunitOf", {"\"abc\"", "_"}, "[<null>, \"a\"]"},
            {"XoCodeunitStoreFirstCodeunitOf", {"\"Z\"", "\"abc\""}, "[<null>, \"Zbc\"]"},
            {"XoCodeunitFetchLastCodeunitOf", {"\"abc\"", "_"}, "[<null>, \"c\"]"},
            {"XoCodeunitStoreLastCodeunitOf", {"\"Z\"", "\"abc\""}, "[<null>, \"abZ\"]"},
            {"XoCodeunitExecDeleteCodeunitOf", {"2", "\"abc\""}, "[<null>, \"ac\"]"},
            {"XoCodeunitExecDeleteCodeunitRangeOf", {"1", "5", "\"abc\""}, "error: chunk index out of range"},
            {"XoCodeunitExecDeleteFirstCodeunitOf", {"\"abc\""}, "[<null>, \"bc\"]"},
            {"XoCodeunitExecDeleteLastCodeunitOf", {"\"\""}, "error: chunk index out of range"},
            {"XoCodeunitEvalOffsetOfCodeunits", {"false", "\"x\"", kAccented, "_"}, "[<null>, 3]"},
            {"XoCodeunitEvalOffsetOfCodeunitsAfter", {"false", "\"b\"", "1", "\"abab\"", "_"}, "[<null>, 1]"},
            {"XoCodeunitEvalOffsetOfCodeunitsAfter", {"true", "\"b\"", "1", "\"abab\"", "_"}, "[<null>, 3]"},
            {"XoCodeunitEvalOffsetOfCodeunitsBefore",
             {"false", "\"b\"", "4", "\"abab\"", "_"},
             "[<null>, 2]"},
            {"XoCodeunitEvalOffsetOfCodeunitsBefore",
             {"false", "\"b\"", "0", "\"abab\"", "_"},
             "error: chunk index out of range"},
            {"XoCodeunitEvalContains", {"\"abc\"", "\"\"", "_"}, "[<null>, false]"},
            {"XoCodeunitEvalBeginsWith", {"\"abc\"", "\"b\"", "_"}, "[<null>, false]"},
            {"XoCodeunitEvalEndsWith", {"\"abc\"", "\"bc\"", "_"}, "[<null>, true]"},
            {"XoCodeunitRepeatForEachCodeunit", {"null", "_", kAccented}, "[true, <foreign>, \"e\"]"},
        });
}

// Data literals are pairs of hex digits, so data:010203 is three bytes. A stored value need not be
// as long as what it replaces: FFFF over byte 2 gives 01FFFF03, and 09 over bytes 1 to 2 gives
// 0903.
TEST(StandardText, Byte) {
    // Before 0 is special to bytes and searches the whole target, so the last 01 in 01020102 is
    // found at 3; for chars and code units the same position is an error. Position 6 in four bytes
    // is still refused. Offsets found after a position count from the start of the target, so 02
    // after 2 is at 4. A code must fit in one byte: 255 passes and 256 fails.
    XoStandardRunCases(
        "com.tarvish.byte",
        {
            {"XoByteEvalNumberOfBytesIn", {"data:010201", "_"}, "[<null>, 3]"},
            {"XoByteFetchByteOf", {"-1", "data:010203", "_"}, "[<null>, data:03]"},
            {"XoByteFetchByteOf", {"4", "data:010203", "_"}, "error: chunk index out of range"},
            {"XoByteStoreByteOf", {"data:FFFF", "2", "data:010203"}, "[<null>, data:01FFFF03]"},
            {"XoByteStoreByteOf", {"data:FF", "0", "data:010203"}, "error: chunk index out of range"},
            {"XoByteFetchByteRangeOf", {"2", "3", "data:010203", "_"}, "[<null>, data:0203]"},
            {"XoByteStoreByteRangeOf", {"data:09", "1", "2", "data:010203"}, "[<null>, data:0903]"},
            {"XoByteFetchFirstByteOf", {"data:010203", "_"}, "[<null>, data:01]"},
            {"XoByteStoreFirstByteOf", {"data:09", "data:010203"}, "[<null>, data:090203]"},
            {"XoByteFetchLastByteOf", {"data:010203", "_"}, "[<null>, data:03]"},
            {"XoByteStoreLastByteOf", {"data:09", "data:010203"}, "[<null>, data:010209]"},
            {"XoByteExecDeleteByteOf", {"2", "data:010203"}, "[<null>, data:0103]"},
            {"XoByteExecDeleteByteRangeOf", {"-2", "-1", "data:010203"}, "[<null>, data:01]"},
            {"XoByteExecDeleteFirstByteOf", {"data:010203"}, "[<null>, data:0203]"},
            {"XoByteExecDeleteLastByteOf", {"data:010203"}, "[<null>, data:0102]"},
            {"XoByteEvalOffsetOfBytes", {"false", "data:02", "data:01020102", "_"}, "[<null>, 2]"},
            {"XoByteEvalOffsetOfBytes", {"true", "data:02", "data:01020102", "_"}, "[<null>, 4]"},
            {"XoByteEvalOffsetOfBytesAfter", {"false", "data:02", "1", "data:01020102", "_"}, "[<null>, 2]"},
            {"XoByteEvalOffsetOfBytesAfter", {"false", "data:02", "2", "data:01020102", "_"}, "[<null>, 4]"},
            {"XoByteEvalOffsetOfBytesBefore", {"false", "data:01", "0", "data:01020102", "_"}, "[<null>, 3]"},
            {"XoByteEvalOffsetOfBytesBefore", {"false", "data:01", "3", "data:01020102", "_"}, "[<null>, 1]"},
            {"XoByteEvalOffsetOfBytesBefore",
             {"false", "data:01", "6", "data:01020102", "_"},
             "error: chunk index out of range"},
            {"XoByteEvalContainsBytes", {"data:010203", "data:0203", "_"}, "[<null>, true]"},
            {"XoByteEvalBeginsWithBytes", {"data:010203", "data:02", "_"}, "[<null>, false]"},
            {"XoByteEvalEndsWithBytes", {"data:010203", "data:03", "_"}, "[<null>, true]"},
            {"XoByteEvalByteWithCode", {"255", "_"}, "[<null>, data:FF]"},
            {"XoByteEvalByteWithCode", {"256", "_"}, "error: overflow in byte operation"},
            {"XoByteEvalCodeOfByte", {"data:7F", "_"}, "[<null>, 127]"},
            {"XoByteEvalCodeOfByte", {"data:7F00", "_"}, "error: not a single byte"},
            {"XoByteRepeatForEachByte", {"null", "_", "data:0A0B"}, "[true, <foreign>, data:0A]"},
            {"XoDataExecReverseBytesOf", {"data:010203"}, "[<null>, data:030201]"},
        });
}

// Random bytes: as many as asked for, and not all the same each time.
TEST(StandardText, RandomBytes) {
    // The expected outcome is left empty because random bytes cannot be matched against fixed
    // text. The case is used only to build a module whose handler can be called by hand, under the
    // name Case0.
    XoTestInstance instance(
        XoStandardCasesModule("com.tarvish.byte", {{"XoDataExecRandomBytes", {"32", "_"}, ""}}));
    ASSERT_TRUE(instance);
    std::string first;
    // Both turns use the same instance: the first stores its bytes and the second compares against
    // them. Two equal runs of 32 random bytes have a chance of 1 in 2 to the power of 256, so a
    // match means the bytes are not random.
    for (int turn = 0; turn < 2; ++turn) {
        XoValueRef result = instance.call("Case0");
        ASSERT_NE(result, nullptr) << XoTestTakeErrorMessage();
        // Element 0 is the return value of the handler and element 1 the data it gave back. The
        // element is turned into text while result still holds it, and is not released on its own.
        std::string bytes =
            XoStandardDescribe(XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(result), 1));
        // Five characters for the prefix "data:" and two hex digits for each of the 32 bytes.
        EXPECT_EQ(bytes.size(), 5u + 64u);
        if (turn == 0)
            first = bytes;
        else
            EXPECT_NE(bytes, first);
        // Each call gives a new result list that the test has to release, and by now bytes is a
        // separate copy as text.
        XoValueRelease(result);
    }
}

// Operands with different bytes are used for joining so that a swapped order would show: 01 put
// before 02 gives 0102, and put after it 0201.
TEST(StandardText, Binary) {
    // A null target counts as empty data. Ordering treats bytes as unsigned, so 80 is greater than
    // 7F, and data that is a prefix of longer data sorts first, so 01 is less than 0100. Empty
    // data prints as the bare prefix.
    XoStandardRunCases(
        "com.tarvish.binary",
        {
            {"XoBinaryExecPutBytesBefore", {"data:01", "data:02"}, "[<null>, data:0102]"},
            {"XoBinaryExecPutBytesAfter", {"data:01", "data:02"}, "[<null>, data:0201]"},
            {"XoBinaryExecPutBytesAfter", {"data:01", "null"}, "[<null>, data:01]"},
            {"XoBinaryEvalConcatenateBytes", {"data:01", "data:0203", "_"}, "[<null>, data:010203]"},
            {"XoBinaryEvalIsEqualTo", {"data:01", "data:01", "_"}, "[<null>, true]"},
            {"XoBinaryEvalIsNotEqualTo", {"data:01", "data:01", "_"}, "[<null>, false]"},
            {"XoBinaryEvalIsLessThan", {"data:01", "data:0100", "_"}, "[<null>, true]"},
            {"XoBinaryEvalIsLessThan", {"data:80", "data:7F", "_"}, "[<null>, false]"},
            {"XoBinaryEvalIsGreaterThan", {"data:80", "data:7F", "_"}, "[<null>, true]"},
            {"XoDataEvalEmpty", {"_"}, "[<null>, data:]"},
        });
}
