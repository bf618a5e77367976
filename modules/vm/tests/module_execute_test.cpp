// Executing module handlers: every opcode, the type checks of every store, calls between
// handlers and into definition groups, the builtin shims, and the runtime errors with their
// backtraces.
#include "modules/vm/tests/module_vm_support.h"

#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/proper_list.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::HasSubstr;

// Puts the module line and the shared prelude in front of a test's own items. The text form wants
// indices in order, so a body carries on where the prelude stops: types from 10, definitions from
// 8, imports from 8 and values from 0. Adding or removing a prelude item shifts these numbers in
// every body passed here. The default name matters too, since expected messages spell it out, as
// in "test.exec.Answer".
std::string Module(const std::string& body, const char* name = "test.exec") {
    return std::string("module ") + name + "\n" + kXoTestPrelude + body;
}

// Registers run parameters first, then locals, then unnamed temporaries. In Twice, pValue is
// register 0, so "invoke 23 1 0 2" calls definition 23, puts its result in register 1 and passes
// registers 0 and 2, the latter receiving rOut. Double copies its input unchanged, so 3 comes back
// as 3. In assign-constant the register comes first and the value's index second: "assign-constant
// 1 0" puts 42 in register 1. Inserting a value, type or definition means renumbering the operands
// that refer to later ones.
const char kBasics[] = "value 0 42\n"
                       "value 1 \"text\"\n"
                       "value 2 true\n"
                       "value 3 false\n"
                       "value 4 \"a\"\n"
                       "value 5 \"A\"\n"
                       "value 6 7\n"
                       "type 10 handler () returns 9\n"
                       "type 11 handler (in 0 pValue) returns 9\n"
                       "type 12 handler (in 0 pIn, out 0 rOut) returns 9\n"
                       "type 13 handler (in 2 pValue) returns 9\n"
                       "export Nothing 8\n"
                       "export Answer 9\n"
                       "export Mistyped 10\n"
                       "export Branch 11\n"
                       "export EmptyTemporary 12\n"
                       "export Keys 13\n"
                       "export NotAKey 14\n"
                       "export Items 15\n"
                       "export CallsForgetful 17\n"
                       "export Twice 18\n"
                       "export Cleared 19\n"
                       "export Echo 20\n"
                       "export Indirect 21\n"
                       "export NotAHandler 22\n"
                       "definition 8 Nothing handler 10\n"
                       "  return\n"
                       "end handler\n"
                       "definition 9 Answer handler 10\n"
                       "  assign-constant 0 0\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 10 Mistyped handler 10 locals (1 tName)\n"
                       "  assign-constant 1 0\n"
                       "  assign 0 1\n"
                       "  return 0\n"
                       "end handler\n"
                       // Branch: "text" when given true, 42 otherwise.
                       "definition 11 Branch handler 13\n"
                       "  jump-if-false 0 Else\n"
                       "  assign-constant 1 1\n"
                       "  return 1\n"
                       "Else:\n"
                       "  assign-constant 1 0\n"
                       "  return 1\n"
                       "end handler\n"
                       "definition 12 EmptyTemporary handler 10\n"
                       "  assign 0 3\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 13 Keys handler 10\n"
                       "  assign-constant 1 4\n"
                       "  assign-constant 2 5\n"
                       "  assign-constant 3 0\n"
                       "  assign-constant 4 6\n"
                       "  assign-array 0 1 3 2 4\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 14 NotAKey handler 10\n"
                       "  assign-constant 1 0\n"
                       "  assign-array 0 1 1\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 15 Items handler 10\n"
                       "  assign-constant 1 0\n"
                       "  assign-constant 2 1\n"
                       "  assign-list 0 1 2\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 16 Forgetful handler 12\n"
                       "  return\n"
                       "end handler\n"
                       "definition 17 CallsForgetful handler 10\n"
                       "  assign-constant 0 0\n"
                       "  invoke 16 2 0 1\n"
                       "  return 1\n"
                       "end handler\n"
                       // Twice: calls Double through an out parameter and returns what came out.
                       "definition 18 Twice handler 11\n"
                       "  invoke 23 1 0 2\n"
                       "  return 2\n"
                       "end handler\n"
                       "definition 19 Cleared handler 10 locals (0 tNumber, 1 tText, 2 tAny)\n"
                       "  assign-constant 0 0\n"
                       "  assign-constant 1 1\n"
                       "  assign-constant 2 0\n"
                       "  reset 0 1 2\n"
                       "  assign-list 3 0 1 2\n"
                       "  return 3\n"
                       "end handler\n"
                       "definition 20 Echo handler 13\n"
                       "  return 0\n"
                       "end handler\n"
                       "definition 21 Indirect handler 10\n"
                       "  fetch 0 20\n"
                       "  assign-constant 1 1\n"
                       "  invoke-indirect 0 2 1\n"
                       "  return 2\n"
                       "end handler\n"
                       "definition 22 NotAHandler handler 10\n"
                       "  assign-constant 0 1\n"
                       "  invoke-indirect 0 1\n"
                       "  return 1\n"
                       "end handler\n"
                       "definition 23 Double handler 12\n"
                       "  assign 1 0\n"
                       "  return\n"
                       "end handler\n";

// The handlers that run to their end, plus Cleared, which fails on purpose. Cleared fills three
// locals, resets them and builds a list from them. The error names tAny, the third element, so
// tNumber and tText got through the same check with their defaults. Nothing returns without naming
// a register, and its caller sees null.
TEST(ModuleExecute, Basics) {
    XoTestInstance instance(Module(kBasics));
    ASSERT_TRUE(instance);
    EXPECT_EQ(XoTestOutcome(instance, "Nothing"), XoTestDescribe(kXoNull));
    EXPECT_EQ(XoTestOutcome(instance, "Answer"), "42");
    EXPECT_EQ(XoTestOutcome(instance, "Branch", {XoTestValue(kXoTrue)}), "\"text\"");
    EXPECT_EQ(XoTestOutcome(instance, "Branch", {XoTestValue(kXoFalse)}), "42");
    EXPECT_EQ(XoTestOutcome(instance, "Items"), "[42, \"text\"]");
    // The answer is read from register 2, which Twice itself does not assign, so 3 can only arrive
    // through the callee's out parameter.
    EXPECT_EQ(XoTestOutcome(instance, "Twice", {XoTestNumber(3)}), "3");
    // Fetching definition 20 yields Echo as a handler value in register 0. In "invoke-indirect 0 2
    // 1" that register is the callee, 2 takes the result and 1 is the argument, so "text" makes
    // the full trip.
    EXPECT_EQ(XoTestOutcome(instance, "Indirect"), "\"text\"");
    // Reset: a typed register takes its type's default, one of type any is emptied.
    EXPECT_THAT(XoTestOutcome(instance, "Cleared"),
                HasSubstr("Variables must be assigned before being used - variable tAny"));
}

// Keys builds an array from key and value registers in pairs: "assign-array 0 1 3 2 4" gives "a"
// the value 42, then "A" the value 7. The two keys are one key, so a single element is left and
// the later value, 7, wins.
TEST(ModuleExecute, ArrayKeysIgnoreCase) {
    XoTestInstance instance(Module(kBasics));
    ASSERT_TRUE(instance);
    XoValueRef result = instance.call("Keys");
    ASSERT_NE(result, nullptr) << XoTestTakeErrorMessage();
    ASSERT_EQ(XoValueGetTypeCode(result), kXoValueTypeCodeArray);
    // The cast checks nothing at run time; the type code asserted just above is what makes it
    // valid.
    XoArrayRef array = static_cast<XoArrayRef>(result);
    EXPECT_EQ(XoArrayGetCount(array), 1u);
    XoValueRef element = nullptr;
    ASSERT_TRUE(XoArrayFetchValue(array, false, XoNAME("A"), element));
    EXPECT_EQ(XoTestDescribe(element), "7");
    // Only the result is released here. The element gets no release of its own, so it is described
    // before the array holding it goes.
    XoValueRelease(result);
}

// Each case runs a handler of kBasics that must fail, all on one instance, so a failed call must
// also leave the instance fit for the next one.
TEST(ModuleExecute, RuntimeErrors) {
    XoTestInstance instance(Module(kBasics));
    ASSERT_TRUE(instance);
    struct Case {
        const char* handler;
        std::vector<XoValueRef> arguments;
        const char* message;
    };
    // Which check fires depends on the declared types. Branch takes a parameter of type 2, so
    // "yes" gets in and is refused only at jump-if-false; the parameter of Twice has type 0, so
    // "x" is refused on passing. EmptyTemporary reads register 3, which nothing has filled and
    // which has no name, hence the two spaces after "variable". CallsForgetful fails in the name
    // of Forgetful, because an out parameter must hold a value when the callee returns.
    const Case cases[] = {
        {"Mistyped", {}, "for assigning to variable tName in test.exec.Mistyped"},
        {"Branch", {XoTestString("yes")}, "Value is not a boolean"},
        {"EmptyTemporary",
         {},
         "Variables must be assigned before being used - variable  in test.exec.EmptyTemporary"},
        {"NotAKey", {}, "Value is not a string"},
        {"CallsForgetful",
         {},
         "Variables must be assigned before being used - variable rOut in test.exec.Forgetful"},
        {"NotAHandler", {}, "Value is not a handler"},
        {"Answer", {XoTestValue(kXoTrue)}, "Wrong number of arguments passed to handler test.exec.Answer"},
        {"Twice", {XoTestString("x")}, "for passing to parameter pValue of test.exec.Twice"},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.handler);
        EXPECT_EQ(instance.call(test.handler, test.arguments), nullptr);
        // Matching a part is deliberate in effect: for Mistyped and Twice the expected text starts
        // at "for", so the wording before it, about the value and its type, can change without
        // breaking the test.
        EXPECT_THAT(XoTestTakeErrorMessage(), HasSubstr(test.message));
    }
    // A missing handler has two outcomes, depending on the way in. The plain call fails with an
    // error naming handler and module, while the "try" call below succeeds and gives null.
    EXPECT_EQ(instance.call("Missing"), nullptr);
    EXPECT_EQ(XoTestTakeErrorMessage(), "No handler Missing in module test.exec");
    // Starting from nullptr lets the comparison with kXoNull show that the call really wrote its
    // result.
    XoValueRef result = nullptr;
    EXPECT_TRUE(XoScriptTryInstanceHandler(instance.get(), XoNAME("Missing"), nullptr, 0, &result));
    EXPECT_EQ(result, kXoNull);
    XoValueRelease(result);
}

// The builtin module's foreign handlers through their shims: a counted loop whose counter the
// native function decrements in place, doubles in and out, a foreign bool in a condition, and
// throw.
const char kLoops[] = "import 0 foreign-handler RepeatCounted\n"
                      "import 0 handler RepeatUpToIterate\n"
                      "import 0 handler RepeatUpToCondition\n"
                      "import 0 handler Throw\n"
                      "definition 8 RepeatCounted external 8\n"
                      "definition 9 RepeatUpToIterate external 9\n"
                      "definition 10 RepeatUpToCondition external 10\n"
                      "definition 11 Throw external 11\n"
                      "value 0 5\n"
                      "value 1 0\n"
                      "value 2 1\n"
                      "value 3 \"it went wrong\"\n"
                      "type 10 handler () returns 0\n"
                      "type 11 handler (in 0 pCounter, in 0 pLimit) returns 9\n"
                      "type 12 handler () returns 9\n"
                      "export Count 12\n"
                      "export Compare 13\n"
                      "export Thrown 14\n"
                      "export Deep 16\n"
                      // Count: runs RepeatCounted on 5 and counts the turns.
                      "definition 12 Count handler 10 locals (2 tSpare, 5 tCounter, 0 tTurns)\n"
                      "  assign-constant 1 0\n"
                      "  assign-constant 2 1\n"
                      "Top:\n"
                      "  invoke 8 3 1\n"
                      "  jump-if-false 3 Done\n"
                      "  assign-constant 4 2\n"
                      "  invoke 9 2 2 4\n"
                      "  jump Top\n"
                      "Done:\n"
                      "  return 2\n"
                      "end handler\n"
                      // Compare: "less" text answers for counter <= limit, through a foreign Bool.
                      "definition 13 Compare handler 11\n"
                      "  invoke 10 2 0 1\n"
                      "  jump-if-true 2 Yes\n"
                      "  assign-constant 3 1\n"
                      "  return 3\n"
                      "Yes:\n"
                      "  assign-constant 3 2\n"
                      "  return 3\n"
                      "end handler\n"
                      "definition 14 Thrown handler 12\n"
                      "  assign-constant 0 3\n"
                      "  invoke 11 1 0\n"
                      "  return 1\n"
                      "end handler\n"
                      "definition 15 Middle handler 12\n"
                      "  invoke 14 0\n"
                      "  return 0\n"
                      "end handler\n"
                      "definition 16 Deep handler 12\n"
                      "  invoke 15 0\n"
                      "  return 0\n"
                      "end handler\n"
                      "source-file loops.mod\n";

// Count starts with 5 in tCounter (register 1) and 0 in tTurns (register 2). Each turn passes
// register 1 to RepeatCounted, which counts it down in place, and then adds 1 to register 2
// through RepeatUpToIterate. The result 5 means five true answers before the first false one. If
// the decrement were not written back to the register, the loop would not end.
TEST(ModuleExecute, BuiltinShims) {
    XoTestInstance instance(Module(kLoops));
    ASSERT_TRUE(instance);
    // The turns start as the whole number 0 but come back with decimals, since the iterate handler
    // hands back a double.
    EXPECT_EQ(XoTestOutcome(instance, "Count"), "5.000000");
    // Compare turns the condition into a number: 2 against 3 jumps to Yes and returns value 2,
    // which is 1, while 4 against 3 falls through and returns value 1, which is 0.
    EXPECT_EQ(XoTestOutcome(instance, "Compare", {XoTestNumber(2), XoTestNumber(3)}), "1");
    EXPECT_EQ(XoTestOutcome(instance, "Compare", {XoTestNumber(4), XoTestNumber(3)}), "0");
    EXPECT_EQ(instance.call("Thrown"), nullptr);
    // Peeking leaves the error pending, so its message and depth are both read from it before the
    // reset, after which the pointer must not be used.
    XoErrorRef error = XoErrorPeek();
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(XoTestUtf8(XoErrorGetMessage(error)), "it went wrong");
    EXPECT_EQ(XoErrorGetDepth(error), 0u); // the module has no positions
    XoErrorReset();
}

// An error three frames deep carries three backtrace levels, innermost first, each the line of
// the last position before the instruction that was running in its frame.
TEST(ModuleExecute, BacktraceOfThreeFrames) {
    // The positions need bytecode addresses that exist only once the text is assembled. So the
    // module is built twice: first without positions, to learn where each handler starts, then
    // with them appended. Position lines add no instructions, so the addresses stay true.
    std::string text = Module(kLoops);
    XoScriptModule* plain = XoTestLoad(XoTestAssemble(text));
    ASSERT_NE(plain, nullptr);
    std::string positions;
    // These are Thrown, Middle and Deep. Ascending order of definition also gives ascending
    // addresses, and the line number is ten times the index, so each level of the backtrace tells
    // which handler it came from.
    for (uint32_t definition : {14u, 15u, 16u}) {
        // The cast holds because definitions 14 to 16 are handlers; a start address belongs to the
        // handler form of a definition.
        uint32_t start =
            reinterpret_cast<XoScriptHandlerDefinition*>(plain->definitions[definition])->start_address;
        // The middle number is the index of the source file, 0 for loops.mod. That file's line
        // closes kLoops, so the positions can simply follow it.
        positions += "position " + std::to_string(start) + " 0 " + std::to_string(definition * 10) + "\n";
    }
    // Must come before the instance is made: both texts name the same module, and a name that is
    // still loaded is refused.
    XoScriptReleaseModule(plain);
    XoTestInstance instance(text + positions);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance.call("Deep"), nullptr);
    XoErrorRef error = XoErrorPeek();
    ASSERT_NE(error, nullptr);
    // Deep calls Middle, Middle calls Thrown, and Thrown calls the builtin Throw. Three levels and
    // not four: the builtin handler adds none of its own.
    ASSERT_EQ(XoErrorGetDepth(error), 3u);
    // Each handler has one position, at its start, which also covers the invoke that follows.
    // Level 0 is therefore Thrown at 14 * 10 = 140, then Middle at 150 and Deep at 160.
    EXPECT_EQ(XoErrorGetRowAtLevel(error, 0), 140);
    EXPECT_EQ(XoErrorGetRowAtLevel(error, 1), 150);
    EXPECT_EQ(XoErrorGetRowAtLevel(error, 2), 160);
    EXPECT_EQ(XoErrorGetColumnAtLevel(error, 0), 1);
    EXPECT_EQ(XoTestDescribe(XoErrorGetTargetAtLevel(error, 0)), XoTestDescribe(XoNAME("loops.mod")));
    XoErrorReset();
}

// A definition group picks the member whose parameter types fit the arguments best; two that
// fit equally well, or none, make the call fail naming every member.
TEST(ModuleExecute, DefinitionGroups) {
    // Each typed member returns its own constant, 5 for OfNumber and "text" for OfString, so the
    // result tells which one ran. PickTyped and PickLoose take a parameter of type 2, which lets
    // every argument reach the group; with a narrower type the call would be refused before a
    // member is picked. Loose lists definition 10 twice, the simplest way to get two members that
    // fit equally well.
    const char body[] = "value 0 \"text\"\n"
                        "value 1 5\n"
                        "type 10 handler (in 0 pNumber) returns 9\n"
                        "type 11 handler (in 1 pString) returns 9\n"
                        "type 12 handler (in 2 pAny) returns 9\n"
                        "type 13 handler (in 2 pValue) returns 9\n"
                        "definition 8 OfNumber handler 10\n"
                        "  assign-constant 1 1\n"
                        "  return 1\n"
                        "end handler\n"
                        "definition 9 OfString handler 11\n"
                        "  assign-constant 1 0\n"
                        "  return 1\n"
                        "end handler\n"
                        "definition 10 OfAnything handler 12\n"
                        "  return 0\n"
                        "end handler\n"
                        "definition 11 Typed group (8, 9)\n"
                        "definition 12 Loose group (10, 10)\n"
                        "definition 13 PickTyped handler 13\n"
                        "  invoke 11 1 0\n"
                        "  return 1\n"
                        "end handler\n"
                        "definition 14 PickLoose handler 13\n"
                        "  invoke 12 1 0\n"
                        "  return 1\n"
                        "end handler\n"
                        "export PickTyped 13\n"
                        "export PickLoose 14\n";
    XoTestInstance instance(Module(body));
    ASSERT_TRUE(instance);
    EXPECT_EQ(XoTestOutcome(instance, "PickTyped", {XoTestNumber(1)}), "5");
    EXPECT_EQ(XoTestOutcome(instance, "PickTyped", {XoTestString("a")}), "\"text\"");
    // A boolean fits neither the number nor the string parameter. The message gives the argument's
    // type and then the members in group order.
    EXPECT_THAT(
        XoTestOutcome(instance, "PickTyped", {XoTestValue(kXoTrue)}),
        HasSubstr("No matching handler for arguments with types (<type: tarvish.lang.boolean>) - possible "
                  "handlers (OfNumber,OfString)"));
    // OfAnything would take the number, but the tie with itself is not broken in favour of the
    // first, and the name appears once for each entry.
    EXPECT_THAT(XoTestOutcome(instance, "PickLoose", {XoTestNumber(1)}),
                HasSubstr("possible handlers (OfAnything,OfAnything)"));
}

// Without definition names, messages carry empty handler names.
TEST(ModuleExecute, MessagesWithoutDefinitionNames) {
    // Written out in full instead of going through Module, so that every definition here can have
    // "-" for a name. Register 4 is never assigned, which makes the return fail.
    XoTestInstance instance("module test.nameless\n"
                            "dependency __builtin__ 0\n"
                            "import 0 type Number\n"
                            "definition 0 - external 0\n"
                            "type 0 defined 0\n"
                            "type 1 handler () returns 0\n"
                            "definition 1 - handler 1\n"
                            "  return 4\n"
                            "end handler\n"
                            "export Run 1\n");
    ASSERT_TRUE(instance);
    // Both names are empty, but the text around them stays: two spaces after "variable", and a
    // message that ends with the dot after the module's name.
    EXPECT_EQ(XoTestOutcome(instance, "Run"),
              "error: Variables must be assigned before being used - variable  in test.nameless.");
}

// Module variables: stored and fetched through their slots, refused when mistyped or empty.
TEST(ModuleExecute, ModuleVariables) {
    // Module variables are definitions, so fetch and store name a definition index next to the
    // register: "store 0 8" writes register 0 to vCount, and "fetch 0 8" reads it back. Set takes
    // type 2, which leaves the check against vCount's own type 0 to the store.
    const char body[] = "value 0 \"text\"\n"
                        "type 10 handler (in 2 pValue) returns 9\n"
                        "type 11 handler () returns 9\n"
                        "definition 8 vCount variable 0\n"
                        "definition 9 vAnything variable 2\n"
                        "definition 10 Set handler 10\n"
                        "  store 0 8\n"
                        "  return\n"
                        "end handler\n"
                        "definition 11 Get handler 11\n"
                        "  fetch 0 8\n"
                        "  return 0\n"
                        "end handler\n"
                        "definition 12 GetAnything handler 11\n"
                        "  fetch 0 9\n"
                        "  return 0\n"
                        "end handler\n"
                        "export Set 10\n"
                        "export Get 11\n"
                        "export GetAnything 12\n";
    XoTestInstance instance(Module(body));
    ASSERT_TRUE(instance);
    // Order matters from here on, because the variables live in the instance and last from call to
    // call. Before the first store vCount already holds 0, the default of its type.
    EXPECT_EQ(XoTestOutcome(instance, "Get"), "0");
    EXPECT_EQ(XoTestOutcome(instance, "Set", {XoTestNumber(8)}), XoTestDescribe(kXoNull));
    EXPECT_EQ(XoTestOutcome(instance, "Get"), "8");
    // The string passes the parameter and is stopped by the store, so the message speaks of
    // assigning to vCount and not of passing to pValue.
    EXPECT_THAT(XoTestOutcome(instance, "Set", {XoTestString("x")}),
                HasSubstr("for assigning to variable vCount in test.exec."));
    // A variable of type 2 has no default to start from, so reading it before a store is an error,
    // unlike vCount above.
    EXPECT_THAT(XoTestOutcome(instance, "GetAnything"),
                HasSubstr("Variables must be assigned before being used - variable vAnything"));
}

} // namespace
