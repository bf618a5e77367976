// The arithmetic, math, math foundation, bitwise and logic modules, case by case through the VM.
#include "modules/standard/tests/standard_test_support.h"

// Pins the results of the number, bit and logic modules, mostly as tables of cases that
// XoStandardRunCases plays through the VM. An expected text begins with the handler's return
// value, then shows its out and inout parameters; reals print with six decimals and integers with
// none, so the text also tells which kind of number came back. Two tests build an instance
// themselves because a fixed text cannot express their check: one needs the exact bits of a real,
// the other a range for random numbers.
TEST(StandardNumbers, Arithmetic) {
    // The Number operators answer reals even for integers, but unary minus keeps an integer unless
    // the result does not fit 32 bits. Mod takes the sign of the dividend. Wrap differs from it at
    // multiples: 3 wrap 3 is 3, while 0 stays 0. Division by zero gives inf for numbers and an
    // error for integers, whose quotient is cut toward zero, so -7 over 2 is -3. The Exec forms
    // change one operand: the second for add and subtract (3 - 2 is 1), the first for multiply and
    // divide. Unparsable text gives null, not an error.
    XoStandardRunCases(
        "com.tarvish.arithmetic",
        {
            {"XoArithmeticEvalNumberPlusNumber", {"1", "2", "_"}, "[<null>, 3.000000]"},
            {"XoArithmeticEvalNumberMinusNumber", {"1", "2.5", "_"}, "[<null>, -1.500000]"},
            {"XoArithmeticEvalNumberTimesNumber", {"3", "4", "_"}, "[<null>, 12.000000]"},
            {"XoArithmeticEvalNumberOverNumber", {"1", "0", "_"}, "[<null>, inf]"},
            {"XoArithmeticEvalNumberModNumber", {"-7", "3", "_"}, "[<null>, -1.000000]"},
            {"XoArithmeticEvalNumberModNumber", {"7", "0", "_"}, "[<null>, -nan]"},
            {"XoArithmeticEvalNumberWrapNumber", {"7", "3", "_"}, "[<null>, 1.000000]"},
            {"XoArithmeticEvalNumberWrapNumber", {"3", "3", "_"}, "[<null>, 3.000000]"},
            {"XoArithmeticEvalNumberWrapNumber", {"-7", "3", "_"}, "[<null>, -1.000000]"},
            {"XoArithmeticEvalNumberWrapNumber", {"0", "3", "_"}, "[<null>, 0.000000]"},
            {"XoArithmeticEvalIntegerWrapInteger", {"-7", "-3", "_"}, "[<null>, -1]"},
            {"XoArithmeticEvalIntegerWrapInteger", {"7", "0", "_"}, "[<null>, 0]"},
            {"XoArithmeticEvalMinusNumber", {"5", "_"}, "[<null>, -5]"},
            {"XoArithmeticEvalMinusNumber", {"2.5", "_"}, "[<null>, -2.500000]"},
            {"XoArithmeticEvalMinusNumber", {"-2147483648", "_"}, "[<null>, 2147483648.000000]"},
            {"XoArithmeticEvalPlusNumber", {"5", "_"}, "[<null>, 5]"},
            {"XoArithmeticExecAddNumberToNumber", {"2", "3"}, "[<null>, 5.000000]"},
            {"XoArithmeticExecSubtractNumberFromNumber", {"2", "3"}, "[<null>, 1.000000]"},
            {"XoArithmeticExecMultiplyNumberByNumber", {"2", "3"}, "[<null>, 6.000000]"},
            {"XoArithmeticExecDivideNumberByNumber", {"3", "2"}, "[<null>, 1.500000]"},
            {"XoArithmeticExecAddIntegerToInteger", {"1", "2147483647"}, "[<null>, 2147483647]"},
            {"XoArithmeticExecSubtractIntegerFromInteger", {"1", "-2147483648"}, "[<null>, -2147483648]"},
            {"XoArithmeticExecMultiplyIntegerByInteger", {"65536", "65536"}, "[<null>, 65536]"},
            {"XoArithmeticExecMultiplyIntegerByInteger", {"-3", "4"}, "[<null>, -12]"},
            {"XoArithmeticExecDivideIntegerByInteger", {"7", "2"}, "[<null>, 3]"},
            {"XoArithmeticExecDivideIntegerByInteger", {"7", "0"}, "error: division by zero"},
            {"XoArithmeticExecAddRealToReal", {"0.5", "1"}, "[<null>, 1.500000]"},
            {"XoArithmeticEvalIntegerPlusInteger", {"2147483647", "1", "_"}, "[<null>, 1]"},
            {"XoArithmeticEvalIntegerMinusInteger", {"-2147483648", "1", "_"}, "[<null>, -2147483648]"},
            {"XoArithmeticEvalIntegerTimesInteger", {"-65536", "65536", "_"}, "[<null>, -65536]"},
            {"XoArithmeticEvalIntegerOverInteger", {"-7", "2", "_"}, "[<null>, -3]"},
            {"XoArithmeticEvalIntegerOverInteger", {"1", "0", "_"}, "error: division by zero"},
            {"XoArithmeticEvalIntegerOverInteger", {"-2147483648", "-1", "_"}, "error: integer overflow"},
            {"XoArithmeticEvalIntegerModInteger", {"-7", "3", "_"}, "[<null>, -1]"},
            {"XoArithmeticEvalRealOverReal", {"1", "4", "_"}, "[<null>, 0.250000]"},
            {"XoArithmeticEvalNumberIsGreaterThanNumber", {"2", "1", "_"}, "[<null>, true]"},
            {"XoArithmeticEvalNumberIsLessThanOrEqualToNumber", {"2", "2", "_"}, "[<null>, true]"},
            {"XoArithmeticEvalIntegerIsLessThanInteger", {"2", "2", "_"}, "[<null>, false]"},
            {"XoArithmeticEvalRealIsGreaterThanOrEqualToReal", {"2", "2.5", "_"}, "[<null>, false]"},
            {"XoArithmeticEvalEqualToNumber", {"2", "2.0", "_"}, "[<null>, true]"},
            {"XoArithmeticEvalNotEqualToNumber", {"2", "2.0", "_"}, "[<null>, false]"},
            {"XoArithmeticEvalEqualToInteger", {"2", "3", "_"}, "[<null>, false]"},
            {"XoArithmeticEvalNumberFormattedAsString", {"3.14159265", "_"}, "[<null>, \"3.14159\"]"},
            {"XoArithmeticExecFormatNumberAsString", {"42"}, "[\"42\"]"},
            {"XoArithmeticExecFormatNumberAsString", {"1e20"}, "[\"1e+20\"]"},
            {"XoArithmeticEvalStringParsedAsNumber", {"\"abc\"", "_"}, "[<null>, <null>]"},
            {"XoArithmeticEvalStringParsedAsNumber", {"\"12\"", "_"}, "[<null>, 12.000000]"},
            {"XoArithmeticExecParseStringAsNumber", {"\" 1.5e3\""}, "[1500.000000]"},
            {"XoArithmeticExecParseStringAsNumber", {"\"\""}, "[<null>]"},
            {"XoArithmeticEvalListOfStringParsedAsListOfNumber",
             {"[\"1\", \"x\", \"2.5\"]", "_"},
             "[<null>, [1.000000, <null>, 2.500000]]"},
            {"XoArithmeticExecParseListOfStringAsListOfNumber",
             {"[\"1\", 2]"},
             "error: not a list of string"},
            {"XoArithmeticExecParseListOfStringAsListOfNumber", {"[]"}, "[[]]"},
        });
}

// The text of a real carries its exact value: parsing the formatted third gives the third back.
TEST(StandardNumbers, FormattedRealParsesBackExactly) {
    // Third puts 1 and 3 into r0 and r1, and Over leaves the quotient in r2. Format then returns
    // its text into r3, and Parse returns the number read from that text into r4, over the null
    // that Over returned there. The handler answers the list of r3 and r4, so the test sees both
    // the text and the number parsed from it.
    XoTestInstance instance(
        std::string("module test.roundtrip\ndependency __builtin__ 0\n"
                    "dependency com.tarvish.arithmetic 0\n"
                    "import 0 type any\nimport 1 handler XoArithmeticExecFormatNumberAsString\n"
                    "import 1 handler XoArithmeticExecParseStringAsNumber\n"
                    "import 1 handler XoArithmeticEvalNumberOverNumber\n"
                    "value 0 1\nvalue 1 3\n"
                    "type 0 defined 0\ntype 1 optional 0\ntype 2 handler () returns 1\n"
                    "export Third 4\n"
                    "definition 0 any external 0\n"
                    "definition 1 Format external 1\ndefinition 2 Parse external 2\n"
                    "definition 3 Over external 3\n"
                    "definition 4 Third handler 2 locals (1 a, 1 b, 1 c, 1 d, 1 e)\n"
                    "  assign-constant r0 0\n  assign-constant r1 1\n"
                    "  invoke 3 r4 r0 r1 r2\n  invoke 1 r3 r2\n  invoke 2 r4 r3\n"
                    "  assign-list r0 r3 r4\n  return r0\nend handler\n"));
    ASSERT_TRUE(instance);
    // The caller owns this result and releases it at the end; the elements read from it below are
    // used only before that.
    XoValueRef result = instance.call("Third");
    ASSERT_NE(result, nullptr) << XoTestTakeErrorMessage();
    XoProperListRef list = static_cast<XoProperListRef>(result);
    EXPECT_EQ(XoStandardDescribe(XoProperListFetchElementAtIndex(list, 0)), "\"0.333333\"");
    // Compares for exact equality. The six visible digits alone would parse to 0.333333, which is
    // not a third, so this holds only if the exact value travels with the string.
    EXPECT_EQ(XoNumberFetchAsReal(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(list, 1))),
              1.0 / 3.0);
    XoValueRelease(result);
}

// Covers three kinds of outcome: plain results, values such as -inf and -nan that pass through
// without an error, and raised errors. The last two cases call Sqrt and Max, which return their
// result, so their outcome has no leading null.
TEST(StandardNumbers, Math) {
    // A power of -8 to 0.5, the logarithm of -1 and the arcsine of 2 are domain errors, but the
    // logarithm of 0 is -inf and the root of -4 is a nan. Conversion to base 10 answers a signed
    // 32-bit integer: hexadecimal -80000000 fits and 80000000 does not. Conversion between two
    // bases reaches FFFFFFFF, 4294967295, and fails one above. Bases run from 2 to 32, and the
    // source base is checked first: bases 40 and 50 report the source, and "-z" in base 36 reports
    // the base, not the digit.
    XoStandardRunCases(
        "com.tarvish.math",
        {
            {"XoMathEvalNumberToPowerOfNumber", {"2", "10", "_"}, "[<null>, 1024.000000]"},
            {"XoMathEvalNumberToPowerOfNumber",
             {"-8", "0.5", "_"},
             "error: mathematical function domain error"},
            {"XoMathEvalRealToPowerOfReal", {"-8", "0.5", "_"}, "error: mathematical function domain error"},
            {"XoMathEvalBase10LogNumber", {"1000", "_"}, "[<null>, 3.000000]"},
            {"XoMathEvalBase10LogNumber", {"0", "_"}, "[<null>, -inf]"},
            {"XoMathEvalNaturalLogNumber", {"-1", "_"}, "error: mathematical function domain error"},
            {"XoMathEvalExpNumber", {"0", "_"}, "[<null>, 1.000000]"},
            {"XoMathEvalSinNumber", {"0", "_"}, "[<null>, 0.000000]"},
            {"XoMathEvalCosReal", {"0", "_"}, "[<null>, 1.000000]"},
            {"XoMathEvalAtan2Number", {"1", "1", "_"}, "[<null>, 0.785398]"},
            {"XoMathEvalAsinNumber", {"2", "_"}, "error: mathematical function domain error"},
            {"XoMathEvalAcosNumber", {"1", "_"}, "[<null>, 0.000000]"},
            {"XoMathEvalSqrtNumber", {"-4", "_"}, "[<null>, -nan]"},
            {"XoMathEvalSqrtNumber", {"16", "_"}, "[<null>, 4.000000]"},
            {"XoMathEvalAbsNumber", {"-5", "_"}, "[<null>, 5]"},
            {"XoMathEvalAbsNumber", {"-2.5", "_"}, "[<null>, 2.500000]"},
            {"XoMathEvalAbsInteger", {"-7", "_"}, "[<null>, 7]"},
            {"XoMathEvalTruncNumber", {"-2.7", "_"}, "[<null>, -2.000000]"},
            {"XoMathEvalTruncNumber", {"2.7", "_"}, "[<null>, 2.000000]"},
            {"XoMathEvalTruncNumber", {"9", "_"}, "[<null>, 9]"},
            {"XoMathEvalMinNumber", {"1", "2", "_"}, "[<null>, 1.000000]"},
            {"XoMathEvalMaxNumber", {"1", "2", "_"}, "[<null>, 2.000000]"},
            {"XoMathEvalMinInteger", {"-1", "2", "_"}, "[<null>, -1]"},
            {"XoMathEvalMinList", {"[3, 1, 2]", "_"}, "[<null>, 1.000000]"},
            {"XoMathEvalMaxList", {"[3, 1, 2]", "_"}, "[<null>, 3.000000]"},
            {"XoMathEvalMaxList", {"[]", "_"}, "error: list must be non-empty"},
            {"XoMathEvalMaxList", {"[\"1\"]", "_"}, "error: list must be numeric"},
            {"XoMathEvalConvertToBase10", {"\"ff\"", "16", "_"}, "[<null>, 255]"},
            {"XoMathEvalConvertToBase10", {"\"-80000000\"", "16", "_"}, "[<null>, -2147483648]"},
            {"XoMathEvalConvertToBase10", {"\"80000000\"", "16", "_"}, "error: integer overflow"},
            {"XoMathEvalConvertToBase10",
             {"\"g\"", "16", "_"},
             "error: integer overflow, or invalid character in source"},
            {"XoMathEvalConvertToBase10",
             {"\"-\"", "16", "_"},
             "error: integer overflow, or invalid character in source"},
            {"XoMathEvalConvertToBase10",
             {"\"10\"", "1", "_"},
             "error: source base must be between 2 and 32"},
            {"XoMathEvalConvertToBase10", {"\"V\"", "32", "_"}, "[<null>, 31]"},
            {"XoMathEvalConvertFromBase10", {"255", "2", "_"}, "[<null>, \"11111111\"]"},
            {"XoMathEvalConvertFromBase10", {"-255", "16", "_"}, "[<null>, \"-FF\"]"},
            {"XoMathEvalConvertFromBase10", {"-2147483648", "16", "_"}, "[<null>, \"-80000000\"]"},
            {"XoMathEvalConvertFromBase10",
             {"0", "33", "_"},
             "error: destination base must be between 2 and 32"},
            {"XoMathEvalConvertBase", {"\"FFFFFFFF\"", "16", "10", "_"}, "[<null>, \"4294967295\"]"},
            {"XoMathEvalConvertBase",
             {"\"100000000\"", "16", "10", "_"},
             "error: integer overflow, or invalid character in source"},
            {"XoMathEvalConvertBase",
             {"\"1\"", "40", "50", "_"},
             "error: source base must be between 2 and 32"},
            {"XoMathEvalConvertBase",
             {"\"-z\"", "36", "2", "_"},
             "error: source base must be between 2 and 32"},
            {"Sqrt", {"9"}, "[3.000000]"},
            {"Max", {"1", "5"}, "[5.000000]"},
        });
}

// Runs three modules in turn: math foundation, bitwise and logic. No random number is drawn here;
// that test stands at the end.
TEST(StandardNumbers, RandomAndPi) {
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3. Rounding -0.4 keeps the sign,
    // which prints as -0.000000.
    XoStandardRunCases(
        "com.tarvish.mathfoundation",
        {
            {"XoMathFoundationEvalPi", {"_"}, "[<null>, 3.141593]"},
            {"XoMathFoundationExecRoundNumberToNearest", {"2.5"}, "[<null>, 3.000000]"},
            {"XoMathFoundationExecRoundNumberToNearest", {"-2.5"}, "[<null>, -3.000000]"},
            {"XoMathFoundationExecRoundRealToNearest", {"-0.4"}, "[<null>, -0.000000]"},
            {"XoMathFoundationEvalRoundedNumberToNearest", {"1.49", "_"}, "[<null>, 1.000000]"},
            {"XoMathFoundationEvalFloorNumber", {"-1.5", "_"}, "[<null>, -2.000000]"},
            {"XoMathFoundationEvalCeilingNumber", {"-1.5", "_"}, "[<null>, -1.000000]"},
            {"XoMathFoundationEvalCeilingReal", {"1.1", "_"}, "[<null>, 2.000000]"},
        });
    // With 12 as 1100 and 10 as 1010, and gives 1000, or 1110 and xor 0110. A left shift fails
    // when the result leaves the signed 32-bit range: 1 by 31 would be 2147483648, while -1 by 31
    // is just the lowest integer. A right shift carries the sign down, and a count beyond the
    // width leaves only the sign: 8 by 100 is 0 and -8 by 100 is -1.
    XoStandardRunCases(
        "com.tarvish.bitwise",
        {
            {"XoBitwiseEvalBitwiseAnd", {"12", "10", "_"}, "[<null>, 8]"},
            {"XoBitwiseEvalBitwiseOr", {"12", "10", "_"}, "[<null>, 14]"},
            {"XoBitwiseEvalBitwiseXor", {"12", "10", "_"}, "[<null>, 6]"},
            {"XoBitwiseEvalBitwiseNot", {"0", "_"}, "[<null>, -1]"},
            {"XoBitwiseEvalBitwiseShiftLeft", {"1", "31", "_"}, "error: overflow in bitwise operation"},
            {"XoBitwiseEvalBitwiseShiftLeft", {"-1", "31", "_"}, "[<null>, -2147483648]"},
            {"XoBitwiseEvalBitwiseShiftLeft", {"3", "4", "_"}, "[<null>, 48]"},
            {"XoBitwiseEvalBitwiseShiftRight", {"8", "100", "_"}, "[<null>, 0]"},
            {"XoBitwiseEvalBitwiseShiftRight", {"-8", "100", "_"}, "[<null>, -1]"},
            {"XoBitwiseEvalBitwiseShiftRight", {"-8", "1", "_"}, "[<null>, -4]"},
        });
    // Parsing ignores case and answers null for any other word, such as "yes", without raising an
    // error.
    XoStandardRunCases("com.tarvish.logic",
                       {
                           {"XoLogicEvalNot", {"true", "_"}, "[<null>, false]"},
                           {"XoLogicEvalIsEqualTo", {"true", "false", "_"}, "[<null>, false]"},
                           {"XoLogicEvalIsNotEqualTo", {"true", "false", "_"}, "[<null>, true]"},
                           {"XoLogicEvalBoolFormattedAsString", {"false", "_"}, "[<null>, \"false\"]"},
                           {"XoLogicExecFormatBoolAsString", {"true"}, "[\"true\"]"},
                           {"XoLogicEvalStringParsedAsBool", {"\"TRUE\"", "_"}, "[<null>, true]"},
                           {"XoLogicExecParseStringAsBool", {"\"False\""}, "[false]"},
                           {"XoLogicExecParseStringAsBool", {"\"yes\""}, "[<null>]"},
                       });
}

TEST(StandardNumbers, RandomRealIsInUnitInterval) {
    // Builds the module text for a single case and calls its handler, Case0, directly. The
    // expected text in the case is not compared, since the result differs from draw to draw.
    XoTestInstance instance(XoStandardCasesModule("com.tarvish.math", {{"XoMathEvalRandomReal", {"_"}, ""}}));
    ASSERT_TRUE(instance);
    // One instance serves all twenty draws, so later draws continue from the state the earlier
    // ones left.
    for (int turn = 0; turn < 20; ++turn) {
        XoValueRef result = instance.call("Case0");
        ASSERT_NE(result, nullptr) << XoTestTakeErrorMessage();
        // Element 0 is the handler's null return value and element 1 the out parameter. The number
        // is read back from its description, which for a real is plain digits without quotes.
        double value = std::stod(
            XoStandardDescribe(XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(result), 1)));
        // The interval is half open: 0 is a permitted draw and 1 is not.
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 1.0);
        XoValueRelease(result);
    }
}
