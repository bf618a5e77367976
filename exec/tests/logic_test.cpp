// Comparison and logic of values: the equality and ordering rules over every kind of operand
// (numbers and their texts, empty values, case, data, arrays), the numeric tolerance, and the
// boolean test.
#include "exec/logic.h"

#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/proper_list.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <string>
#include <vector>

namespace {

// Lends raw value pointers to the case tables while the fixture owns them, so a table can be
// written inline without releasing anything. The context is shared by the whole test body: a
// setting or an error status stays until the test changes it back.
class LogicTest : public ScriptErrorsFixture {
  protected:
    // Values kept alive for the length of a test, lent to the cases.
    XoValueRef Keep(XoValueRef value) {
        m_kept.emplace_back(value);
        return value;
    }
    // take() passes the temporary's reference on to m_kept. With get() the string would be
    // released at the end of the statement and the case would hold a dangling pointer.
    XoValueRef Text(std::u16string_view text) { return Keep(MakeString(text).take()); }
    XoValueRef Number(double number) {
        XoNumberRef value = nullptr;
        EXPECT_TRUE(XoNumberCreateWithReal(number, value));
        return Keep(value);
    }
    XoValueRef Data(std::string_view bytes) {
        XoDataRef data = nullptr;
        EXPECT_TRUE(XoDataCreateWithBytes(reinterpret_cast<const uint8_t*>(bytes.data()),
                                          uint32_t(bytes.size()), data));
        return Keep(data);
    }
    // An array of the (key, text) pairs, keys stored exactly as given.
    XoValueRef Array(std::initializer_list<std::pair<const char*, XoValueRef>> pairs) {
        XoArrayRef array = nullptr;
        EXPECT_TRUE(XoArrayCreateMutable(array));
        for (const auto& [key, value] : pairs) {
            XoAutoRef<XoName> name;
            EXPECT_TRUE(
                XoNameCreateWithNativeChars(key, uint32_t(std::char_traits<char>::length(key)), name.out()));
            // The true argument makes the store case-sensitive, so "a" and "A" remain two entries;
            // the case with both keys in one array depends on it. Nested arrays come in as values
            // already held by Keep.
            EXPECT_TRUE(XoArrayStoreValue(array, true, name.get(), value));
        }
        return Keep(array);
    }

    XoExecContext context;

  private:
    std::vector<XoAutoRef<XoValueHeader>> m_kept;
};

// Asks both operators about the same pair and requires opposite answers, so each equality case
// also covers the not-equal operator.
bool Equal(XoExecContext& context, XoValueRef left, XoValueRef right) {
    bool result = false;
    EXPECT_TRUE(XoLogicIsEqualTo(context, left, right, result));
    bool negated = true;
    EXPECT_TRUE(XoLogicIsNotEqualTo(context, left, right, negated));
    EXPECT_NE(result, negated);
    return result;
}

int32_t Order(XoExecContext& context, XoValueRef left, XoValueRef right) {
    // 99 is none of the orders -1, 0 and 1, so a result that was never written cannot pass for
    // one.
    int32_t order = 99;
    EXPECT_TRUE(XoLogicCompareTo(context, left, right, order));
    return order;
}

TEST_F(LogicTest, EqualityFollowsTheLooseRules) {
    struct Case {
        XoValueRef left;
        XoValueRef right;
        bool equal;
    };
    XoValueRef abc = Text(u"abc");
    // Equality here is not transitive: null equals both 0 and "", yet "" does not equal 0, and the
    // empty array equals "" but not 0. Data against data compares bytes, so "ab" and "AB" differ
    // even while case is ignored, but data "1" still equals the number 1. Arrays apply the loose
    // rules to their elements and ignore case in keys. The array with both "a" and "A" differs
    // from the one with "a" alone, although each key would find a match.
    const Case cases[] = {
        {Number(1), Text(u"1.0"), true},
        {Text(u" 1 "), Number(1), true},
        {Text(u"0x10"), Number(16), true},
        {Text(u"1e0"), Number(1), true},
        {Number(0.1 + 0.2), Number(0.3), true},
        {Number(1), Number(1.0000000000001), false},
        {Number(1e-16), Number(0), true},
        {Number(1e300), Number(1e300 * (1 + 1e-15)), true},
        {Text(u""), Number(0), false},
        {kXoNull, Number(0), true},
        {kXoNull, Text(u""), true},
        {Text(u""), kXoEmptyArray, true},
        {kXoEmptyArray, Number(0), false},
        {Text(u"abc"), Text(u"ABC"), true},
        {abc, abc, true},
        {Text(u"abc"), Text(u"abd"), false},
        {kXoTrue, Text(u"TRUE"), true},
        {Data("ab"), Data("ab"), true},
        {Data("ab"), Data("AB"), false},
        {Data("1"), Number(1), true},
        {Array({{"a", Number(1)}, {"b", Text(u"x")}}), Array({{"b", Text(u"X")}, {"a", Text(u"1.0")}}), true},
        {Array({{"a", Number(1)}}), Array({{"a", Number(2)}}), false},
        {Array({{"a", Number(1)}}), Array({{"b", Number(1)}}), false},
        {Array({{"a", Number(1)}, {"A", Number(1)}}), Array({{"a", Number(1)}}), false},
        {Array({{"a", Array({{"x", Number(1)}})}}), Array({{"A", Array({{"X", Text(u"1")}})}}), true},
        // A non-empty array never equals its text form.
        {Array({{"a", Number(1)}}), Text(u""), false},
    };
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(Equal(context, cases[i].left, cases[i].right), cases[i].equal) << "case " << i;
}

TEST_F(LogicTest, CaseSensitivityComesFromTheContext) {
    context.setCaseSensitive(true);
    EXPECT_FALSE(Equal(context, Text(u"abc"), Text(u"ABC")));
    EXPECT_FALSE(Equal(context, Array({{"a", Number(1)}}), Array({{"A", Number(1)}})));
    // By character code "B" (66) comes before "a" (97), hence -1; with case ignored, b would
    // follow a.
    EXPECT_EQ(Order(context, Text(u"B"), Text(u"a")), -1);
    // The same context is switched back, which shows that the setting is read at each comparison
    // and governs array keys as well as texts.
    context.setCaseSensitive(false);
    EXPECT_TRUE(Equal(context, Array({{"a", Number(1)}}), Array({{"A", Number(1)}})));
}

// Texts of one character, as a loop over the characters of a text compares them: every pair of
// ASCII characters is equal exactly when the order finds them level, under each case setting and
// octal setting (numbers when both read as numbers, else the characters).
TEST_F(LogicTest, OneCharacterTextsCompareAsAnyText) {
    std::vector<XoValueRef> characters;
    // Runs from 1 to 127, leaving out the zero character. That makes 127 * 127 = 16129 pairs for
    // each of the four combinations of settings.
    for (char16_t c = 1; c < 0x80; c++)
        characters.push_back(Text(std::u16string(1, c)));
    for (bool case_sensitive : {false, true})
        for (uint8_t octals : {0, 1}) {
            context.setCaseSensitive(case_sensitive);
            context.convertOctals = octals;
            // The inner check is an ASSERT, so a broken rule stops at its first pair and does not
            // report thousands. The message prints character codes because many of these
            // characters are not printable.
            for (XoValueRef left : characters)
                for (XoValueRef right : characters)
                    ASSERT_EQ(Equal(context, left, right), Order(context, left, right) == 0)
                        << int(XoStringGetCharAtIndex(static_cast<XoStringRef>(left), 0)) << " "
                        << int(XoStringGetCharAtIndex(static_cast<XoStringRef>(right), 0)) << " case "
                        << case_sensitive << " octals " << int(octals);
        }
    // The loops end with case sensitivity and octals on; the checks below need the defaults, or
    // "a" and "A" would differ.
    context.setCaseSensitive(false);
    context.convertOctals = 0;
    // A formatted number remembers the value its one-character text rounds.
    XoValueRef rounded = Text(u"3");
    // The text still reads "3", but its remembered value is 1e-7 away, far outside the tolerance.
    // A shortcut that compared only the characters of short texts would wrongly find the two
    // equal.
    ASSERT_TRUE(XoStringSetNumericValue(static_cast<XoStringRef>(rounded), 2.9999999));
    EXPECT_FALSE(Equal(context, rounded, Text(u"3")));
    EXPECT_TRUE(Equal(context, Text(u"a"), Text(u"A")));
    EXPECT_TRUE(Equal(context, Text(u"7"), Number(7)));
}

TEST_F(LogicTest, OrderIsNumericWhenBothAreNumbers) {
    struct Case {
        XoValueRef left;
        XoValueRef right;
        int32_t order;
    };
    // "10" against "9" is numeric and gives 1, but "9a" is no number, so "10" is compared as text
    // and "1" sorts before "9". Empty text falls below 1 and above -1, as zero would, although the
    // equality cases find it unequal to 0.
    const Case cases[] = {
        {Text(u"10"), Text(u"9"), 1},     {Text(u"10"), Text(u"9a"), -1}, {Text(u""), Number(1), -1},
        {Text(u""), Number(-1), 1},       {kXoNull, Number(0), 0},        {Number(0.1 + 0.2), Number(0.3), 0},
        {Text(u"abc"), Text(u"ABD"), -1}, {Text(u"b"), Text(u"A"), 1},    {kXoTrue, Text(u"true"), 0},
        {kXoEmptyArray, Text(u""), 0},
    };
    for (size_t i = 0; i < std::size(cases); i++)
        EXPECT_EQ(Order(context, cases[i].left, cases[i].right), cases[i].order) << "case " << i;
    bool result = false;
    // The operands are level, 2 against "2.0", so this holds only through the equal half of the
    // operator.
    EXPECT_TRUE(XoLogicIsLessThanOrEqualTo(context, Number(2), Text(u"2.0"), result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(XoLogicIsGreaterThan(context, Number(3), Text(u"2"), result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(XoLogicIsGreaterThanOrEqualTo(context, Number(1), Text(u"2"), result));
    EXPECT_FALSE(result);
    EXPECT_TRUE(XoLogicIsLessThan(context, Text(u"a"), Text(u"b"), result));
    EXPECT_TRUE(result);
}

TEST_F(LogicTest, AValueWithoutATextFormFailsTheComparison) {
    // A proper list has no text form: compared with text, the comparison fails with the status
    // error and adds no error line (the operator node adds its own).
    bool result = true;
    // The list is the left operand here and the right one below, so a failure to convert either
    // side is covered.
    EXPECT_FALSE(XoLogicIsEqualTo(context, kXoEmptyProperList, Text(u"abc"), result));
    EXPECT_EQ(context.status, kXoExecStatusError);
    // Reset so that the second status check can only be met by the second call.
    context.status = kXoExecStatusNormal;
    int32_t order = 7;
    EXPECT_FALSE(XoLogicCompareTo(context, Text(u"abc"), kXoEmptyProperList, order));
    EXPECT_EQ(context.status, kXoExecStatusError);
    // A failed comparison leaves its out-argument alone: the 7 set before the call is still there.
    EXPECT_EQ(order, 7);
    EXPECT_EQ(ExecErrors(), "");
}

TEST_F(LogicTest, OnlyBooleanTextsAreBooleans) {
    struct Case {
        XoValueRef value;
        bool is_boolean;
    };
    const Case cases[] = {
        {kXoTrue, true},      {Text(u"TRUE"), true},  {Text(u"False"), true},
        {Data("true"), true}, {Text(u"yes"), false},  {Number(1), false},
        {Text(u""), false},   {kXoEmptyArray, false}, {kXoNull, false},
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        // Starts as the opposite of the expected answer, so a call that succeeds without writing
        // its result fails the check. The second call gets the same protection, since result then
        // holds the answer opposite to the one it must give.
        bool result = !cases[i].is_boolean;
        // A value that is not a boolean is an answer and not an error: the call succeeds for null
        // and the empty array too.
        EXPECT_TRUE(XoLogicIsBoolean(context, cases[i].value, result));
        EXPECT_EQ(result, cases[i].is_boolean) << "case " << i;
        EXPECT_TRUE(XoLogicIsNotBoolean(context, cases[i].value, result));
        EXPECT_EQ(result, !cases[i].is_boolean) << "case " << i;
    }
}

TEST(LogicToleranceTest, NumbersAreEqualWithinTheRelativeTolerance) {
    EXPECT_TRUE(XoLogicNumbersAreEqual(1, 1 + 1e-15));
    EXPECT_FALSE(XoLogicNumbersAreEqual(1, 1 + 1e-14));
    // The tolerance grows with the operands: a difference of 3e-15 passes at magnitude 3 but fails
    // beside 0 below, where nothing scales it up.
    EXPECT_TRUE(XoLogicNumbersAreEqual(-3, -3 - 3e-15));
    // Below the tolerance in magnitude the test is absolute.
    EXPECT_TRUE(XoLogicNumbersAreEqual(0, 2e-15));
    EXPECT_FALSE(XoLogicNumbersAreEqual(0, 3e-15));
    // Equal magnitudes are not enough; the sign counts.
    EXPECT_FALSE(XoLogicNumbersAreEqual(1, -1));
}

} // namespace
