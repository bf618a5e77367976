// Foreign handlers: binding strings, lazy and eager binding, and calls through libffi into a
// fixture library and the C library with each foreign type, out and in-out parameters and
// variadic arguments.
#include "modules/vm/foreign_handlers.h"
#include "modules/vm/tests/module_vm_support.h"

#include "foundation/io/foreign_value.h"
#include "foundation/values/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

TEST(ForeignBinding, Parsing) {
    struct Case {
        const char* binding;
        const char* outcome; // "language library|function|convention|affinity" or the error
    };
    // A binding reads as language, library, function, convention and affinity, split by `:`, `>`,
    // `!` and `?`. Left out, the language is 1, the convention 5 and the affinity 0, and the words
    // after `!` and `?` match in either case. When nothing stands before `!`, the word after it is
    // the function and not a convention: `lib>!thiscall` names a function `thiscall`. For objc the
    // function field holds the class, and for java the signature is split off the name.
    const Case cases[] = {
        {"libc.so.6>abs", "1 libc.so.6|abs|5|0"},
        {"c:libc.so.6>abs!stdcall?ui", "1 libc.so.6|abs|2|1"},
        {"c:libc.so.6>abs!CDECL", "1 libc.so.6|abs|5|0"},
        {"c:libc.so.6>abs!default", "1 libc.so.6|abs|5|0"},
        {"abs", "1 |abs|5|0"},
        {"c:abs", "1 |abs|5|0"},
        {"!abs?UI", "1 |abs|5|1"},
        {"lib>!thiscall", "1 lib|thiscall|5|0"},
        {"lib>?ui", "error: no function specified in binding string"},
        {"lib>abs!sideways", "error: unknown calling convention"},
        {"lib>abs?gpu", "error: unknown thread affinity specified in binding string"},
        {"klingon:abs", "0 "},
        {"<builtin>", "2 "},
        {"objc:Foundation>NSString.+string", "3 Foundation|NSString|1|0"},
        {"objc:NSString.", "error: no function specified in binding string"},
        {"java:java.lang.Math>abs(I)I!static", "4 java.lang.Math|abs|1|0"},
        {"java:a.B>get.field!sideways", "error: unknown calling convention"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.binding);
        XoValueRef text = XoTestString(test.binding);
        XoScriptParsedBinding binding{};
        std::string outcome;
        // A failed parse leaves an error to take and no binding to release; only the success
        // branch releases one.
        if (!XoScriptParseForeignBinding(static_cast<XoStringRef>(text), binding)) {
            outcome = "error: " + XoTestTakeErrorMessage();
        } else {
            outcome = std::to_string(binding.language) + " ";
            // For an unknown language or a builtin only the language number is compared. An
            // unknown language is no parse error: `klingon:abs` gives 0 here and is refused later,
            // when the handler is bound.
            if (binding.language != kXoScriptBindingLanguageUnknown &&
                binding.language != kXoScriptBindingLanguageBuiltin)
                outcome += XoTestUtf8(binding.library) + "|" + XoTestUtf8(binding.function) + "|" +
                           std::to_string(binding.convention) + "|" + std::to_string(binding.thread_affinity);
            XoScriptReleaseParsedBinding(binding);
        }
        EXPECT_EQ(outcome, test.outcome);
        XoValueRelease(text);
    }
}

std::string ForeignModule() {
    // The path of the fixture library comes from the build as a macro and is spliced into the
    // binding strings below.
    std::string fixture = TARVISH_FOREIGN_FIXTURE;
    // Types and definitions are numbered by hand: those added here start at type 10 and definition
    // 8, following the prelude's. The tests call definitions by these numbers, so inserting one
    // means renumbering the rest and the calls. Types 17 and 18 differ only in what they return,
    // and type 19 is the return type of functions that give nothing back, which arrives as null.
    std::string text = std::string("module test.foreign\n") + kXoTestPrelude +
                       "type 10 foreign \"XoForeignSInt32TypeInfo\"\n"
                       "type 11 foreign \"XoForeignUInt8TypeInfo\"\n"
                       "type 12 foreign \"XoForeignSInt16TypeInfo\"\n"
                       "type 13 foreign \"XoForeignSInt64TypeInfo\"\n"
                       "type 14 foreign \"XoForeignFloatTypeInfo\"\n"
                       "type 15 foreign \"XoForeignUInt64TypeInfo\"\n"
                       "type 16 foreign \"XoForeignCBoolTypeInfo\"\n"
                       "type 17 foreign-handler (in 10 pCount, variadic 2) returns 10\n"
                       "type 18 foreign-handler (in 10 pCount, variadic 2) returns 4\n"
                       "type 19 foreign \"XoNullTypeInfo\"\n"
                       "type 20 foreign-handler (in 4 pValue, out 10 rWhole, out 4 rFraction) returns 19\n"
                       "type 21 foreign-handler (inout 5 xCounter) returns 19\n"
                       "type 22 foreign-handler (in 11, in 12, in 5, in 13, in 14, in 15) returns 4\n"
                       "type 23 foreign-handler (in 4 pValue) returns 16\n"
                       "type 24 foreign-handler (in 10 pValue) returns 10\n"
                       "type 25 foreign-handler (in 4 pValue) returns 4\n"
                       "type 26 handler (in 0 pValue) returns 9\n"
                       "type 27 handler () returns 9\n"
                       "definition 8 SumInts foreign-handler 17 \"c:" +
                       fixture +
                       ">XoFixtureSumInts\"\n"
                       "definition 9 SumDoubles foreign-handler 18 \"" +
                       fixture +
                       ">XoFixtureSumDoubles!cdecl\"\n"
                       "definition 10 Split foreign-handler 20 \"c:" +
                       fixture +
                       ">XoFixtureSplit\"\n"
                       "definition 11 Bump foreign-handler 21 \"" +
                       fixture +
                       ">XoFixtureBump\"\n"
                       "definition 12 Widths foreign-handler 22 \"" +
                       fixture +
                       ">XoFixtureWidths\"\n"
                       "definition 13 IsPositive foreign-handler 23 \"" +
                       fixture +
                       ">XoFixtureIsPositive?ui\"\n"
                       "definition 14 Abs foreign-handler 24 \"libc.so.6>abs\"\n"
                       "definition 15 Sqrt foreign-handler 25 \"libm.so.6>sqrt\"\n"
                       "definition 16 Missing foreign-handler 24 \"libc.so.6>no_such_function_here\"\n"
                       "definition 17 Exit foreign-handler 24 \"exit\"\n"
                       "definition 18 NoLibrary foreign-handler 24 \"no-such-library.so>abs\"\n"
                       "definition 19 ObjC foreign-handler 24 \"objc:Foo.-bar\"\n"
                       "definition 20 Klingon foreign-handler 24 \"klingon:whatever\"\n"
                       // Whole: Split through bytecode; the out parameters land in registers.
                       "definition 21 Whole handler 26 locals (0 tWhole, 0 tFraction)\n"
                       "  invoke 10 3 0 1 2\n"
                       "  return 1\n"
                       "end handler\n"
                       "export Whole 21\n";
    // One handler per binding that fetches it and one that calls it.
    for (uint32_t definition = 16; definition <= 20; ++definition) {
        // The fetching handlers follow Whole at definition 21: 16 + 6 = 22 up to 20 + 6 = 26. Each
        // reads the foreign handler as a value without calling it, and having no parameters it can
        // use register 0 for that.
        std::string index = std::to_string(definition);
        text += "definition " + std::to_string(definition + 6) + " Fetch" + index +
                " handler 27\n  fetch 0 " + index + "\n  return 0\nend handler\nexport Fetch" + index + " " +
                std::to_string(definition + 6) + "\n";
    }
    for (uint32_t definition = 16; definition <= 20; ++definition) {
        // The calling handlers carry on from there: 16 + 11 = 27 up to 20 + 11 = 31. In `invoke 16
        // 1 0` the argument comes from register 0, the parameter, and the result goes to register
        // 1.
        std::string index = std::to_string(definition);
        text += "definition " + std::to_string(definition + 11) + " Call" + index + " handler 26\n  invoke " +
                index + " 1 0\n  return 1\nend handler\nexport Call" + index + " " +
                std::to_string(definition + 11) + "\n";
    }
    return text;
}

// Calls definition `index` directly; the result's description or "error: MESSAGE".
std::string Call(XoTestInstance& instance, uint32_t index, std::vector<XoValueRef> arguments,
                 std::vector<std::string>* r_outs = nullptr) {
    // `index` must name a foreign handler definition: the cast checks nothing, and neither is the
    // index checked against the table.
    auto* definition =
        reinterpret_cast<XoScriptForeignHandlerDefinition*>(instance.module()->definitions[index]);
    // One slot per argument, null to begin with. Only out and in-out parameters fill theirs, so
    // the slots of plain `in` parameters stay null.
    std::vector<XoValueRef> outs(arguments.size(), nullptr);
    XoValueRef result = nullptr;
    std::string outcome;
    if (XoScriptCallForeignHandler(instance.get(), definition, arguments.data(), uint32_t(arguments.size()),
                                   result, outs.data())) {
        outcome = XoTestDescribe(result);
        XoValueRelease(result);
    } else {
        outcome = "error: " + XoTestTakeErrorMessage();
    }
    // The filled slots are appended in parameter order with the null ones skipped, so Split's
    // three arguments yield two entries. This runs after a failed call as well, so that whatever
    // was stored is still released.
    for (XoValueRef out : outs) {
        if (r_outs != nullptr && out != nullptr) r_outs->push_back(XoTestDescribe(out));
        XoValueRelease(out);
    }
    // The arguments are released here, whatever the outcome, which is why the tests can create
    // them inside the call.
    for (XoValueRef argument : arguments)
        XoValueRelease(argument);
    return outcome;
}

// Wraps the C datum at `datum`, which must really be of `type`, and hands the caller a reference
// to release. In these tests Call does that.
XoValueRef Foreign(XoTypeInfoRef type, const void* datum) {
    XoForeignValueRef value = nullptr;
    EXPECT_TRUE(XoForeignValueCreate(type, datum, value));
    return value;
}

// The Widths call adds one value per parameter type: 200 - 300 + 70000 - 5 + 0.5 + 6 = 69901.5.
// The values are picked to need their widths, as 200 does not fit a signed byte, -300 does not fit
// any byte and 70000 does not fit 16 bits, so an argument passed at the wrong size would spoil the
// sum.
TEST(ForeignCall, ThroughLibffi) {
    XoTestInstance instance(ForeignModule());
    ASSERT_TRUE(instance);
    EXPECT_EQ(Call(instance, 14, {XoTestNumber(-7)}), "<foreign 32-bit signed integer 7>");
    EXPECT_EQ(Call(instance, 15, {XoTestNumber(2.25)}), "<foreign double 1.5>");
    // Variadic: the fixed part counts, the rest travel as their own types.
    int32_t three = 3;
    // The first 3 is the count, converted to the declared integer type; the three values after it
    // add up to 9. No parameter type is declared for those, so they are passed as foreign values
    // that carry their own C type. Each is a separate value because Call releases every argument.
    EXPECT_EQ(Call(instance, 8,
                   {XoTestNumber(3), Foreign(kXoSInt32TypeInfo, &three), Foreign(kXoSInt32TypeInfo, &three),
                    Foreign(kXoSInt32TypeInfo, &three)}),
              "<foreign 32-bit signed integer 9>");
    // Variadic handlers still require their fixed parameters, so an empty argument list is
    // refused.
    EXPECT_THAT(Call(instance, 8, {}),
                HasSubstr("Wrong number of arguments passed to handler test.foreign.SumInts"));
    // A float passed to a variadic function arrives as a double.
    float half = 0.5f;
    double quarter = 0.25;
    // 0.5 + 0.25 gives 0.75. The float must be widened first, since C variadic functions read such
    // an argument as a double.
    EXPECT_EQ(Call(instance, 9,
                   {XoTestNumber(2), Foreign(kXoFloatTypeInfo, &half), Foreign(kXoDoubleTypeInfo, &quarter)}),
              "<foreign double 0.75>");
    // Out parameters come back as new values; an in-out one carries its value in and out.
    std::vector<std::string> outs;
    // The nulls only hold the places of the two out parameters, which still count as arguments.
    // The function's own result is null; 3.5 comes back split into 3 and 0.5 through `outs`.
    EXPECT_EQ(Call(instance, 10, {XoTestNumber(3.5), XoTestValue(kXoNull), XoTestValue(kXoNull)}, &outs),
              XoTestDescribe(kXoNull));
    EXPECT_EQ(outs, (std::vector<std::string>{"<foreign 32-bit signed integer 3>", "<foreign double 0.5>"}));
    // Call appends to the vector, so the entries from Split have to go before the next comparison.
    outs.clear();
    EXPECT_EQ(Call(instance, 11, {XoTestNumber(5)}, &outs), XoTestDescribe(kXoNull));
    EXPECT_EQ(outs, (std::vector<std::string>{"<foreign unsigned integer 15>"}));
    // One parameter of each width.
    EXPECT_EQ(Call(instance, 12,
                   {XoTestNumber(200), XoTestNumber(-300), XoTestNumber(70000), XoTestNumber(-5),
                    XoTestNumber(0.5), XoTestNumber(6)}),
              "<foreign double 69901.5>");
    // The binding of this handler asks for the `ui` affinity, so the case also covers a call with
    // that set.
    EXPECT_EQ(Call(instance, 13, {XoTestNumber(2)}), "<foreign c bool true>");
    // A value that does not fit the parameter's type.
    EXPECT_THAT(Call(instance, 14, {XoTestString("x")}),
                HasSubstr("for passing to parameter pValue of test.foreign.Abs"));
}

TEST(ForeignCall, BindingFailures) {
    XoTestInstance instance(ForeignModule());
    ASSERT_TRUE(instance);
    // Fetched lazily, a function that cannot be found gives nothing; called, it fails.
    struct Case {
        uint32_t definition;
        const char* call_error;
    };
    // Definition 17 names `exit` without a library and must fail to bind, even though the C
    // library has a function of that name; a call that got through would end the test process.
    // Definition 20 is left out because fetching it raises an error instead of giving null, so it
    // is checked after the loop.
    const Case cases[] = {
        {16, "Unable to bind foreign handler test.foreign.Missing"},
        {17, "Unable to bind foreign handler test.foreign.Exit"},
        {18, "unable to load foreign library"},
        {19, "objc binding not supported on this platform"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.call_error);
        // The definition number picks the pair of exported handlers, such as Fetch16 and Call16.
        // The strings joined below live until the end of their full expression, which keeps the
        // c_str pointers valid during the call.
        std::string index = std::to_string(test.definition);
        // The fetch comes first, and it must leave no lasting success or failure behind that would
        // keep the call from reporting its own error.
        EXPECT_EQ(XoTestOutcome(instance, ("Fetch" + index).c_str()), XoTestDescribe(kXoNull));
        EXPECT_THAT(XoTestOutcome(instance, ("Call" + index).c_str(), {XoTestNumber(1)}),
                    HasSubstr(test.call_error));
    }
    // An unknown language fails even when fetched.
    EXPECT_THAT(XoTestOutcome(instance, "Fetch20"), HasSubstr("unknown language"));
}

TEST(ForeignCall, OutParametersThroughBytecode) {
    // For 7.75, Split stores 7 in register 1 and 0.75 in register 2, the two locals of Whole,
    // while its null result goes to register 3. Whole then returns register 1.
    XoTestInstance instance(ForeignModule());
    ASSERT_TRUE(instance);
    // The whole part arrives in a Number register, converted from its foreign integer.
    EXPECT_EQ(XoTestOutcome(instance, "Whole", {XoTestNumber(7.75)}), "7");
}

} // namespace
