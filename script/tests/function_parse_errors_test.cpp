// The parse errors of the built-in functions with syntax of their own: one row per bad form,
// the codes in the order the parse error list holds them (the expression parser adds 110 when a
// factor fails). Good forms of the same functions parse and leave no error.
#include "script/parse/function_ids.h"
#include "script/parse/node.h"
#include "script/parse/node_factory.h"
#include "script/parse/script_errors.h"
#include "script/parse/script_point.h"
#include "script_test_support.h"

#include <memory>
#include <string>

namespace {

class FunctionParseErrorTest : public ScriptErrorsFixture {};

// "parsed", "parsed | rest TOKEN" when tokens are left, or "parse CODES".
std::string Parse(std::u16string_view text) {
    if (!Xoparseerrors.clear()) return "failed";
    XoScriptPoint point;
    if (!point.initFromString(MakeString(text).get())) return "failed";
    XoExpression* root = nullptr;
    XoParseStatus status = point.parseExpression(false, false, root);
    std::unique_ptr<XoExpression> owned(root);
    if (status != kXoParseStatusNormal) return "parse " + ErrorCodes(Xoparseerrors);
    uint32_t type = 0;
    if (point.nextToken(type) == kXoParseStatusNormal) return "parsed | rest";
    return "parsed";
}

struct Case {
    std::u16string_view text;
    const char* expected;
};

TEST_F(FunctionParseErrorTest, BadFormsGiveTheirErrors) {
    const Case cases[] = {
        // No argument, and the one-argument shape.
        {u"the mouseLoc", "parsed"},
        {u"mouseLoc()", "parsed"},
        {u"mouseLoc(1)", "parse 141,110"},
        {u"mouseLoc", "parse 124,141,110"},
        {u"the shell of \"ls\"", "parsed"},
        {u"shell()", "parse 377,110"},
        {u"shell(1, 2)", "parse 377,110"},
        {u"the shell", "parse 123,110"},
        {u"the randomBytes 4", "parse 123,497,110"},
        {u"hasMemory(1,)", "parse 114,122,177,110"},
        // Drive lists: an optional argument.
        {u"the driverNames", "parsed"},
        {u"driverNames(1)", "parsed"},
        {u"driverNames(1, 2)", "parse 91,110"},
        {u"drives(1, 2)", "parse 92,110"},
        // target and me.
        {u"target()", "parsed"},
        {u"target(1)", "parse 125,110"},
        {u"the me", "parse 242,110"},
        // Fixed counts of arguments.
        {u"baseConvert(1, 2)", "parse 27,110"},
        {u"baseConvert(1, 2, 3, 4)", "parse 27,110"},
        {u"baseConvert 1, 2, 3", "parse 124,27,110"},
        {u"messageDigest(\"a\")", "parse 578,110"},
        {u"uuid(1, 2)", "parse 524,110"},
        {u"uuid(1, 2, 3, 4)", "parse 524,110"},
        {u"uuid(\"random\")", "parsed"},
        {u"controlAtLoc()", "parse 522,110"},
        {u"the controlAtLoc", "parse 123,522,110"},
        {u"mouse(1, 2)", "parse 246,110"},
        {u"topStack(1, 2)", "parse 421,110"},
        {u"commandArguments(1, 2)", "parse 122,110"},
        {u"fontNames(1, 2)", "parse 137,110"},
        {u"fontStyles(\"a\")", "parse 139,110"},
        {u"hostNameToAddress()", "parse 183,110"},
        {u"httpProxyForUrl(\"a\")", "parse 9,110"},
        {u"the mciSendString", "parse 240,110"},
        {u"mciSendString()", "parse 240,110"},
        {u"queryRegistry()", "parse 303,110"},
        {u"setRegistry(\"a\")", "parse 376,110"},
        {u"copyResource(1, 2, 3)", "parse 350,110"},
        {u"getResource(1, 2)", "parse 350,110"},
        {u"setResource(1, 2, 3, 4, 5)", "parse 350,110"},
        // Object arguments.
        {u"exists(field 1)", "parsed"},
        {u"the exists of field 1", "parsed"},
        {u"exists()", "parse 114,36,142,110"},
        {u"exists field 1", "parse 124,110"},
        {u"exists(field 1", "parse 125,110"},
        {u"the selectedText", "parsed"},
        {u"selectedText()", "parsed"},
        {u"selectedText(field 1)", "parsed"},
        {u"selectedText", "parse 124,110"},
        {u"the selectedButton of family 1", "parsed"},
        {u"the selectedButton of card family 1 of card 1", "parsed"},
        {u"the selectedButton family 1", "parse 123,110"},
        {u"the selectedButton of 1", "parse 367,110"},
        {u"intersect(field 1)", "parse 202,110"},
        {u"intersect(field 1, field 2, 3", "parse 125,110"},
        {u"intersect field 1, field 2", "parse 124,110"},
        {u"within(field 1)", "parse 452,110"},
        {u"within(field 1, \"1,1\"", "parse 125,110"},
        {u"value(\"1\", field 1)", "parsed"},
        {u"value()", "parse 114,440,110"},
        {u"value(\"1\" 2)", "parse 125,110"},
        {u"the value", "parse 123,440,110"},
        {u"measureText(\"a\")", "parse 531,110"},
        {u"measureText(\"a\", field 1, \"width\" 2)", "parse 125,110"},
        {u"measureText \"a\"", "parse 124,110"},
        {u"the keys of the clipboardData", "parsed"},
        // Any other "the" starts the one factor: the keys of a property's value.
        {u"the keys of the date", "parsed"},
        {u"the keys of the customProperties[\"cSet\"] of me", "parsed"},
        {u"the keys of the", "parse 114,209,110"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Parse(c.text), c.expected) << std::string(c.text.begin(), c.text.end()) << "\n"
                                             << ParseErrors();
}

// Every function id that names a class makes its node, so a script mentioning any function loads.
TEST_F(FunctionParseErrorTest, EveryFunctionClassMakesItsNode) {
    for (int16_t id = 1; id <= static_cast<int16_t>(kXoFunctionIdLast); id++) {
        const XoFunctionFactoryRow* row = XoFunctionFactoryLookup(id);
        if (row == nullptr || row->class_name == nullptr) continue;
        std::unique_ptr<XoExpression> node(NewFunctionNode(id));
        EXPECT_NE(node, nullptr) << row->class_name;
    }
}

} // namespace
