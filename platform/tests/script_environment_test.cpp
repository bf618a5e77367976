// Script environments: host functions with their arguments in order and exact names, calls of
// the script's functions, results as text, the caps on time and memory, and what has no
// environment.
#include "platform/windows/script_environment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

// Runs small scripts in fresh JavaScript environments and compares the text they answer. The tests
// create an environment under these caps (0.5 and 4 << 20 = 4194304 bytes), register host
// functions on it, then reach the script through run, evaluate or call. Globals and host functions
// stay with the environment, so the order of steps inside a test matters.
constexpr XoScriptEnvironmentLimits kSmall = {0.5, size_t{4} << 20};

// Owns the environment, so it is released even when a failed ASSERT leaves the test early.
// Creation can answer null, hence the check before the release.
struct Environment {
    XoScriptEnvironment* environment = XoScriptEnvironmentCreate("javascript", kSmall);
    ~Environment() {
        if (environment != nullptr) environment->release();
    }
};

// A host function that joins its arguments with "|" and counts its calls.
bool Join(void* context, const std::vector<std::string>& arguments, std::string& r_result) {
    ++*static_cast<int*>(context);
    // The separator depends on whether the text is still empty, so an empty first argument would
    // leave no "|" behind it.
    for (const std::string& argument : arguments)
        r_result += (r_result.empty() ? "" : "|") + argument;
    return true;
}
bool Nothing(void*, const std::vector<std::string>&, std::string&) {
    return false;
}

TEST(ScriptEnvironment, HostFunctionsGetTheirArgumentsInOrderUnderTheirExactNames) {
    Environment js;
    ASSERT_NE(js.environment, nullptr);
    int calls = 0;
    ASSERT_TRUE(js.environment->defineFunction("hostJoin", Join, &calls));
    ASSERT_TRUE(js.environment->defineFunction("hostNothing", Nothing, nullptr));
    // The null arrives as empty text, which leaves the last "|" with nothing after it; true
    // arrives as "True".
    EXPECT_EQ(js.environment->run("result = hostJoin('a', 2, true, null);"), "a|2|True|");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(js.environment->run("result = typeof hostNothing();"), "undefined");
    // A name differing in case is no host function.
    EXPECT_EQ(js.environment->run("result = typeof HOSTJOIN;"), "undefined");
    std::string ignored;
    EXPECT_FALSE(js.environment->evaluate("HostJoin('x');", ignored));
    EXPECT_EQ(calls, 1);
}

TEST(ScriptEnvironment, CallsOfTheScriptsFunctionsAnswerText) {
    Environment js;
    ASSERT_NE(js.environment, nullptr);
    std::string ignored;
    ASSERT_TRUE(
        js.environment->evaluate("function twice(s) { return s + s; } function no() { throw 1; }", ignored));
    std::string result;
    EXPECT_TRUE(js.environment->call("twice", {"ab"}, result));
    EXPECT_EQ(result, "abab");
    EXPECT_FALSE(js.environment->call("no", {}, result));
    EXPECT_FALSE(js.environment->call("missing", {}, result));
    // State survives between runs of one environment.
    EXPECT_EQ(js.environment->run("var n = 1;"), "");
    EXPECT_EQ(js.environment->run("result = n + 1;"), "2");
}

TEST(ScriptEnvironment, ARunThatTakesTooLongOrGrowsTooLargeStopsAndTheEnvironmentGoesOn) {
    Environment js;
    ASSERT_NE(js.environment, nullptr);
    auto start = std::chrono::steady_clock::now();
    // Starts with a value so that the next check proves a failed run clears it.
    std::string result = "unset";
    EXPECT_FALSE(js.environment->evaluate("for (;;) {}", result));
    EXPECT_EQ(result, "");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    // Doubling reaches 4194304 characters after 22 rounds, so either cap may end this run; only
    // the failure is checked.
    EXPECT_FALSE(js.environment->evaluate("var s = 'x'; for (;;) s = s + s;", result));
    EXPECT_EQ(js.environment->run("result = 'still here';"), "still here");
}

TEST(ScriptEnvironment, OnlyJavaScriptHasAnEnvironment) {
    for (const char* language : {"vbscript", "jscript", "", "javascript2"})
        EXPECT_EQ(XoScriptEnvironmentCreate(language, kSmall), nullptr) << language;
    EXPECT_EQ(XoScriptEnvironmentCreate(nullptr, kSmall), nullptr);
    EXPECT_EQ(XoScriptEnvironmentLanguages(), "javascript");
    std::string result;
    XoScriptEnvironmentDoAlternate("result = 1", "VBScript", result);
    EXPECT_EQ(result, "alternate language not found");
    // Here the language's case does not matter, and the script's result comes back in the same
    // string that carried the error above.
    XoScriptEnvironmentDoAlternate("result = 'ok'", "JAVASCRIPT", result);
    EXPECT_EQ(result, "ok");
}

} // namespace
