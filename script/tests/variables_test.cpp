// Variables: the environment mirror of "$" globals, array paths, appending bytes or text, and
// unquoted literals.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace {

class VariableTest : public ScriptErrorsFixture {
  protected:
    std::string Text(XoVariable& variable) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(variable.getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
};

TEST_F(VariableTest, DollarGlobalsMirrorTheEnvironment) {
    setenv("TARVISH_VARIABLE_TEST", "from the environment", 1);
    XoVariable* global = XoVariableEnsureGlobal(XoNAME("$TARVISH_VARIABLE_TEST"));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(Text(*global), "from the environment");
    EXPECT_EQ(XoVariableEnsureGlobal(XoNAME("$tarvish_variable_test")), global) << "names compare caselessly";

    ASSERT_TRUE(global->putValue(context, MakeNativeString("changed").get(), nullptr, 0, kXoPutModeInto));
    ASSERT_NE(std::getenv("TARVISH_VARIABLE_TEST"), nullptr);
    EXPECT_STREQ(std::getenv("TARVISH_VARIABLE_TEST"), "changed");
    global->clear();
    EXPECT_EQ(std::getenv("TARVISH_VARIABLE_TEST"), nullptr);

    // The command-line globals never touch the environment.
    setenv("1", "kept", 1);
    XoVariable* argument = XoVariableEnsureGlobal(XoNAME("$1"));
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(Text(*argument), "");
    ASSERT_TRUE(argument->putValue(context, MakeNativeString("x").get(), nullptr, 0, kXoPutModeInto));
    EXPECT_STREQ(std::getenv("1"), "kept");
    unsetenv("1");
}

TEST_F(VariableTest, PuttingIntoAnElementOfTextMakesAnArray) {
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("v")));
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("text").get(), nullptr, 0, kXoPutModeInto));
    XoNameRef path[] = {XoNAME("k")};
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("e").get(), path, 1, kXoPutModeInto));
    ASSERT_TRUE(variable->isArray());
    EXPECT_EQ(XoArrayGetCount(reinterpret_cast<XoArrayRef>(variable->getValue())), 1u);

    // Three keys reach three levels deep, and appending works at a path.
    XoNameRef deep[] = {XoNAME("a"), XoNAME("b"), XoNAME("c")};
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("x").get(), deep, 3, kXoPutModeInto));
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("y").get(), deep, 3, kXoPutModeAfter));
    XoExecValue value = XoExecValueMakeNull();
    ASSERT_TRUE(variable->evalTyped(context, deep, 3, value));
    ASSERT_TRUE(XoExecValueConvertInPlace(context, value, kXoExecValueTypeString));
    EXPECT_EQ(Utf8(value.payload.string), "xy");
    XoExecValueRelease(value);
}

TEST_F(VariableTest, AppendingKeepsBytesOnlyWithBytes) {
    const uint8_t bytes[] = {0x00, 0xFF};
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 2, data.out()));
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("v")));
    ASSERT_TRUE(variable->putValue(context, data.get(), nullptr, 0, kXoPutModeInto));
    ASSERT_TRUE(variable->putValue(context, data.get(), nullptr, 0, kXoPutModeAfter));
    ASSERT_EQ(XoValueGetTypeCode(variable->getValue()), kXoValueTypeCodeData);
    EXPECT_EQ(XoDataGetLength(reinterpret_cast<XoDataRef>(variable->getValue())), 4u);

    ASSERT_TRUE(variable->putValue(context, MakeNativeString("z").get(), nullptr, 0, kXoPutModeAfter));
    EXPECT_EQ(XoValueGetTypeCode(variable->getValue()), kXoValueTypeCodeString);
}

TEST_F(VariableTest, UnquotedReadsAsItsNameUntilPut) {
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("word")));
    variable->setValue(variable->name);
    variable->unquoted = 1;
    EXPECT_EQ(Text(*variable), "word");
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("!").get(), nullptr, 0, kXoPutModeAfter));
    EXPECT_EQ(Text(*variable), "!") << "the first put drops the name";
    EXPECT_FALSE(variable->isUnquoted());
}

} // namespace
