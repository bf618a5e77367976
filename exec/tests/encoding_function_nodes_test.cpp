// The encoding functions through the expression parser: their argument forms, the default
// encoding, and the parse and execution errors of each step.
#include "script/interpreter/exec_context.h"
#include "script/parse/node.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"
#include "script/tests/script_test_support.h"

#include <memory>
#include <string>

namespace {

class EncodingFunctionNodesTest : public ScriptErrorsFixture {};

// "value", "parse CODES" or "exec CODES".
std::string Evaluate(std::u16string_view text) {
    // The two error lists outlive a call, so codes left by the previous row would otherwise appear
    // in this one's text.
    if (!Xoparseerrors.clear() || !Xoexecerrors.clear()) return "failed";
    XoScriptPoint point;
    if (!point.initFromString(MakeString(text).get())) return "failed";
    XoExpression* root = nullptr;
    XoParseStatus status = point.parseExpression(false, true, root);
    // Takes the tree before the status is looked at, so that whatever a failed parse left in root
    // is freed as well.
    std::unique_ptr<XoExpression> owned(root);
    if (status != kXoParseStatusNormal) return "parse " + ErrorCodes(Xoparseerrors);
    XoExecContext context;
    XoExecValue value = XoExecValueMakeNull();
    root->eval(context, value);
    if (context.hasError()) {
        // The value is released on this path too, because the evaluation may have stored something
        // before it failed. It starts as null, so there is a valid value to release in either
        // case.
        XoExecValueRelease(value);
        return "exec " + ErrorCodes(Xoexecerrors);
    }
    // The payload may be read as a string only once the value has that type; numbers and truth
    // values get their text form here.
    if (!XoExecValueConvertInPlace(context, value, kXoExecValueTypeString)) return "no text form";
    std::string out = Utf8(value.payload.string);
    // The text is copied out before the release, which may free the string.
    XoExecValueRelease(value);
    return out;
}

// Base64 makes the bytes visible. "AEE=" is 00 41, the letter A with its high byte first, and
// "QQA=" is 41 00, the low byte first. "//4=" is FF FE, which is -2 in sixteen bits with the high
// byte first. Wrong argument counts mostly fail in the parser, with the function's own code
// followed by 110, but an unknown encoding name is found when the call runs. binaryEncode and
// binaryDecode with a format and too few arguments also pass the parser and fail at execution.
TEST_F(EncodingFunctionNodesTest, FormsAndErrors) {
    struct Case {
        std::u16string_view text;
        const char* expected;
    } cases[] = {
        {u"base64Encode(\"abc\")", "YWJj"},
        {u"the base64Decode of \"YWJj\"", "abc"},
        {u"base64Encode()", "parse 26,110"},
        {u"urlEncode(\"a b&c\")", "a+b%26c"},
        {u"urlDecode(\"a+b%41\")", "a bA"},
        {u"decompress(compress(\"xyz\"))", "xyz"},
        {u"decompress(\"not a member\")", "exec 141"},
        {u"macToIso(isoToMac(\"caf\" & numToByte(233))) = \"caf\" & numToByte(233)", "true"},
        {u"textDecode(textEncode(\"abc\"))", "abc"},
        {u"base64Encode(textEncode(\"A\", \"UTF-16BE\"))", "AEE="},
        {u"the textEncode of \"A\"", "A"},
        {u"textEncode(\"A\", \"latin1\")", "exec 836"},
        {u"textDecode(\"A\", \"latin1\")", "exec 833"},
        {u"textEncode()", "parse 543,110"},
        {u"textDecode(1, 2, 3)", "parse 542,110"},
        {u"uniDecode(uniEncode(\"ab\"))", "ab"},
        {u"base64Encode(uniEncode(\"A\"))", "QQA="},
        {u"base64Encode(uniEncode(\"A\", \"english\"))", "QQA="},
        {u"uniEncode()", "parse 432,110"},
        {u"normalizeText(\"a\", \"NFX\")", "exec 838"},
        {u"normalizeText(\"a\")", "parse 544,110"},
        {u"codepointProperty(\"A\", \"General_Category\")", "Uppercase_Letter"},
        {u"codepointProperty(\"AB\", \"Name\")", "exec 840"},
        {u"codepointProperty(\"A\", \"Nothing\")", "exec 841"},
        {u"codepointProperty(\"A\")", "parse 545,110"},
        {u"base64Encode(binaryEncode(\"n\", -2))", "//4="},
        {u"binaryEncode(\"q\", 1)", "exec 49"},
        {u"binaryEncode(\"C\")", "exec 50"},
        {u"binaryEncode()", "parse 29,110"},
        {u"binaryDecode(\"C\")", "exec 47"},
        {u"binaryDecode(\"C\", \"a\")", "exec 45"},
        {u"binaryDecode(\"C\", \"a\", 1)", "exec 45"},
        {u"binaryDecode()", "parse 28,110"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Evaluate(c.text), c.expected) << std::string(c.text.begin(), c.text.end()) << "\n"
                                                << ParseErrors() << ExecErrors();
    }
}

} // namespace
