// Variables: the environment mirror of "$" globals, array paths, appending bytes or text, and
// unquoted literals.
#include "foundation/values/array.h"
#include "foundation/values/data.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/interpreter/variables.h"
#include "script/tests/script_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

// Each test gets a fresh fixture, and so its own context. Globals made through
// XoVariableEnsureGlobal outlive it, which is why the first test cleans up after itself.
class VariableTest : public ScriptErrorsFixture {
  protected:
    // Reads a variable as the script would see it in a string context, so a test can compare it
    // whatever type the value has. A failed conversion is reported here and does not stop the
    // test.
    std::string Text(XoVariable& variable) {
        XoAutoRef<XoString> text;
        EXPECT_TRUE(context.convertToString(variable.getValue(), text.out()));
        return Utf8(text.get());
    }

    XoExecContext context;
};

TEST_F(VariableTest, DollarGlobalsMirrorTheEnvironment) {
    // Globals live on after the test, and only a new one reads the environment: a name of its own
    // for each run of the test.
    static int s_run = 0;
    const std::string variable = "TARVISH_VARIABLE_TEST_" + std::to_string(s_run++);
    std::string lower = variable;
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    // Must be set before the global is first ensured, since that is when the environment is read.
    setenv(variable.c_str(), "from the environment", 1);
    XoVariable* global = XoVariableEnsureGlobal(XoNAME(("$" + variable).c_str()));
    ASSERT_NE(global, nullptr);
    EXPECT_EQ(Text(*global), "from the environment");
    // The same pointer must come back, not an equal variable: two objects for one name would let
    // the script and the environment drift apart.
    EXPECT_EQ(XoVariableEnsureGlobal(XoNAME(("$" + lower).c_str())), global) << "names compare caselessly";

    // A put writes through to the environment at once, under the upper-case name the global was
    // made with.
    ASSERT_TRUE(global->putValue(context, MakeNativeString("changed").get(), nullptr, 0, kXoPutModeInto));
    ASSERT_NE(std::getenv(variable.c_str()), nullptr);
    EXPECT_STREQ(std::getenv(variable.c_str()), "changed");
    // Clearing removes the environment variable altogether; getenv gives null, not an empty
    // string.
    global->clear();
    EXPECT_EQ(std::getenv(variable.c_str()), nullptr);

    // The command-line globals never touch the environment.
    setenv("1", "kept", 1);
    // With "1" set to "kept" beforehand, a mirrored "$1" would read "kept" here instead of empty.
    XoVariable* argument = XoVariableEnsureGlobal(XoNAME("$1"));
    ASSERT_NE(argument, nullptr);
    EXPECT_EQ(Text(*argument), "");
    ASSERT_TRUE(argument->putValue(context, MakeNativeString("x").get(), nullptr, 0, kXoPutModeInto));
    EXPECT_STREQ(std::getenv("1"), "kept");
    unsetenv("1");
    // Back to empty, as a later run of the test expects to find it.
    ASSERT_TRUE(argument->putValue(context, kXoEmptyString, nullptr, 0, kXoPutModeInto));
}

TEST_F(VariableTest, PuttingIntoAnElementOfTextMakesAnArray) {
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("v")));
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("text").get(), nullptr, 0, kXoPutModeInto));
    XoNameRef path[] = {XoNAME("k")};
    // The variable holds plain text, which has no elements, so a put with a one-key path replaces
    // it with an array. The count of 1 below shows that "text" was not kept as an element.
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("e").get(), path, 1, kXoPutModeInto));
    ASSERT_TRUE(variable->isArray());
    EXPECT_EQ(XoArrayGetCount(reinterpret_cast<XoArrayRef>(variable->getValue())), 1u);

    // Three keys reach three levels deep, and appending works at a path.
    XoNameRef deep[] = {XoNAME("a"), XoNAME("b"), XoNAME("c")};
    // The levels "a" and "b" do not exist yet and are made on the way to "c".
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("x").get(), deep, 3, kXoPutModeInto));
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("y").get(), deep, 3, kXoPutModeAfter));
    XoExecValue value = XoExecValueMakeNull();
    ASSERT_TRUE(variable->evalTyped(context, deep, 3, value));
    ASSERT_TRUE(XoExecValueConvertInPlace(context, value, kXoExecValueTypeString));
    EXPECT_EQ(Utf8(value.payload.string), "xy");
    // The evaluated value belongs to the caller, also after the conversion in place, and is
    // released here.
    XoExecValueRelease(value);
}

TEST_F(VariableTest, AppendingKeepsBytesOnlyWithBytes) {
    const uint8_t bytes[] = {0x00, 0xFF};
    XoAutoRef<XoData> data;
    ASSERT_TRUE(XoDataCreateWithBytes(bytes, 2, data.out()));
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("v")));
    ASSERT_TRUE(variable->putValue(context, data.get(), nullptr, 0, kXoPutModeInto));
    // Data after data stays data: 2 bytes and 2 bytes give the length of 4 checked below.
    ASSERT_TRUE(variable->putValue(context, data.get(), nullptr, 0, kXoPutModeAfter));
    ASSERT_EQ(XoValueGetTypeCode(variable->getValue()), kXoValueTypeCodeData);
    EXPECT_EQ(XoDataGetLength(reinterpret_cast<XoDataRef>(variable->getValue())), 4u);

    // One text operand is enough to turn the whole value into a string.
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("z").get(), nullptr, 0, kXoPutModeAfter));
    EXPECT_EQ(XoValueGetTypeCode(variable->getValue()), kXoValueTypeCodeString);
}

TEST_F(VariableTest, UnquotedReadsAsItsNameUntilPut) {
    std::unique_ptr<XoVariable> variable(XoVariable::Create(XoNAME("word")));
    // Sets up by hand the state of an unquoted literal: its value is its own name and the flag is
    // on.
    variable->setValue(variable->name);
    variable->unquoted = 1;
    EXPECT_EQ(Text(*variable), "word");
    // Appending to a real value would give "word!"; the name is only a stand-by value, so "!" is
    // all that remains.
    ASSERT_TRUE(variable->putValue(context, MakeNativeString("!").get(), nullptr, 0, kXoPutModeAfter));
    EXPECT_EQ(Text(*variable), "!") << "the first put drops the name";
    EXPECT_FALSE(variable->isUnquoted());
}

} // namespace
