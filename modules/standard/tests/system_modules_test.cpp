// The system, date, file, stream, assertion and unit-test modules.
#include "modules/standard/tests/standard_test_support.h"

#include "foundation/io/stream.h"
#include "foundation/io/system_files.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <unistd.h>

// Runs the system, date, file, stream, assertion and unit-test modules against the real process
// and file system. Fixed outcomes go through XoStandardRunCases; where the answer depends on the
// clock or the machine, or a call needs a live stream, a test builds its own XoTestInstance and
// looks at the result itself. Text written to standard output is caught by CaptureStandardOutput.
// The function declared here is reached both through the VM and directly from C++. The last system
// error outlives a module instance, so the order of calls matters where it is read.
void XoStreamExecWriteToStream(XoDataRef buffer, XoStreamRef destination);

namespace {

// What the calls write to the process's standard output.
template <typename Body> std::string CaptureStandardOutput(Body body) {
    // Text already buffered has to leave for the real output first, or it would end up in the
    // captured file.
    std::fflush(stdout);
    // The process id keeps test processes that run at the same time from sharing a file.
    std::string path =
        (std::filesystem::temp_directory_path() / ("tarvish-unittest-" + std::to_string(getpid()))).string();
    // Keeps a second descriptor for the real output, the only way back once descriptor 1 has been
    // replaced.
    int saved = dup(1);
    FILE* file = std::fopen(path.c_str(), "w+");
    // Redirecting the descriptor rather than the FILE object catches output from stdio as well as
    // direct writes to descriptor 1.
    dup2(fileno(file), 1);
    body();
    // This flush must come before the descriptor is restored; otherwise text still in the buffer
    // would go to the real output and be absent from the result.
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return text;
}

// Makes a string constant for the module text. Nothing is escaped, so the argument must not
// contain quotes or backslashes.
std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

} // namespace

TEST(StandardSystem, System) {
    // The leading <null> is the result of a handler that returns nothing, and the value after it
    // is the out argument. XoSErrorReset has to precede the two error readings, which could
    // otherwise report what an earlier test left behind. The quit cases also show that a foreign
    // handler is bound when it is called and not at load: the other rows of the same module still
    // run.
    XoStandardRunCases(
        "com.tarvish.system",
        {
            {"XoSystemExecGetOperatingSystem", {"_"}, "[<null>, \"windows\"]"},
            {"XoSystemExecGetCommandName", {"_"}, "[<null>, \"\"]"},
            {"XoSystemExecGetCommandArguments", {"_"}, "[<null>, []]"},
            {"XoSErrorReset", {}, "[<null>]"},
            {"XoSystemEvalErrorCode", {"_"}, "[<null>, 0]"},
            {"XoSystemEvalErrorDescription", {"_"}, "[<null>, \"\"]"},
            {"XoSystemExecQuit", {}, "error: Unable to bind foreign handler com.tarvish.system.__Exit"},
            {"XoSystemExecQuitWithStatus",
             {"3"},
             "error: Unable to bind foreign handler com.tarvish.system.__Exit"},
        });
    // The architecture differs between machines, so there is no fixed text to compare. The
    // expectation in this row is unused, because the module is built without XoStandardRunCases.
    XoTestInstance instance(
        XoStandardCasesModule("com.tarvish.system", {{"XoSystemExecGetArchitecture", {"_"}, ""}}));
    ASSERT_TRUE(instance);
    EXPECT_NE(XoTestOutcome(instance, "Case0"), "[<null>, \"\"]");
}

// A failing file operation sets the last system error, which the system module reports.
TEST(StandardSystem, LastSystemError) {
    // This call has to come first, since its failure is what sets the error read below.
    XoStandardRunCases("com.tarvish.file",
                       {{"XoFileExecDeleteFile",
                         {"\"/no/such/folder/file\""},
                         "error: Failed to delete file /no/such/folder/file: No such file or directory"}});
    // Code 2 is ENOENT, matching "No such file or directory" above. It is read from a different
    // module in a new instance, so the error must be kept outside both.
    XoStandardRunCases("com.tarvish.system", {{"XoSystemEvalErrorCode", {"_"}, "[<null>, 2]"}});
}

TEST(StandardSystem, Date) {
    // The expected strings are placeholders that nothing compares; the answers are checked against
    // the clock instead.
    XoTestInstance instance(
        XoStandardCasesModule("com.tarvish.date", {
                                                      {"XoDateExecGetUniversalTime", {"_"}, ""},
                                                      {"XoDateExecGetUniversalDate", {"_"}, ""},
                                                      {"XoDateExecGetLocalDate", {"_"}, ""},
                                                  }));
    ASSERT_TRUE(instance);
    // Taken before the calls, so that it is a lower bound for the time the module reports.
    std::time_t before = std::time(nullptr);
    XoValueRef time = instance.call("Case0");
    ASSERT_NE(time, nullptr) << XoTestTakeErrorMessage();
    // Element 0 of the answer is the empty result and element 1 the out argument. The number is
    // read back from its described text.
    double seconds =
        std::stod(XoStandardDescribe(XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(time), 1)));
    // One second of slack on both sides allows for rounding: if the clock reads 1000 before and
    // after the call, 999 to 1001 is accepted.
    EXPECT_GE(seconds, double(before) - 1);
    EXPECT_LE(seconds, double(std::time(nullptr)) + 1);
    XoValueRelease(time);
    for (const char* name : {"Case1", "Case2"}) {
        XoValueRef answer = instance.call(name);
        ASSERT_NE(answer, nullptr) << XoTestTakeErrorMessage();
        // The inner list is borrowed from the answer, so the answer may be released only after the
        // last element has been read.
        XoProperListRef date = static_cast<XoProperListRef>(
            XoProperListFetchElementAtIndex(static_cast<XoProperListRef>(answer), 1));
        ASSERT_EQ(XoProperListGetLength(date), 7u);
        std::tm parts{};
        gmtime_r(&before, &parts);
        int32_t year =
            XoNumberFetchAsInteger(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(date, 0)));
        // tm_year counts from 1900, so 124 means 2024. A difference of one is accepted because
        // around New Year the local date can lie in another year than the UTC date it is compared
        // with.
        EXPECT_LE(std::abs(year - (parts.tm_year + 1900)), 1);
        int32_t month =
            XoNumberFetchAsInteger(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(date, 1)));
        // Months count from 1 here, unlike tm_mon, which starts at 0.
        EXPECT_TRUE(month >= 1 && month <= 12);
        // Only the universal date must have 0 as its last element; for the local date that element
        // is left unchecked.
        if (std::string(name) == "Case1") {
            EXPECT_EQ(
                XoNumberFetchAsInteger(static_cast<XoNumberRef>(XoProperListFetchElementAtIndex(date, 6))),
                0);
        }
        XoValueRelease(answer);
    }
}

TEST(StandardSystem, File) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tarvish-files-" + std::to_string(getpid()));
    // Clears what an earlier process with the same id may have left, so that the first case
    // creates the folder afresh.
    std::filesystem::remove_all(folder);
    std::string root = folder.string();
    // The rows form a sequence and can't be reordered. The file is written before it is read,
    // "sub" is deleted before the root is listed so that only "one" appears, and the file goes
    // before its folder. A failure early in the table therefore tends to bring down later rows.
    XoStandardRunCases("com.tarvish.file",
                       {
                           {"XoFileExecCreateDirectory", {Quoted(root)}, "[<null>]"},
                           {"XoFileExecSetContents", {"data:610062", Quoted(root + "/one")}, "[<null>]"},
                           {"XoFileExecGetContents", {Quoted(root + "/one"), "_"}, "[<null>, data:610062]"},
                           {"XoFileExecCreateDirectory", {Quoted(root + "/sub")}, "[<null>]"},
                           {"XoFileExecGetDirectoryEntries", {Quoted(root + "/sub"), "_"}, "[<null>, []]"},
                           {"XoFileExecDeleteDirectory", {Quoted(root + "/sub")}, "[<null>]"},
                           {"XoFileExecGetDirectoryEntries", {Quoted(root), "_"}, "[<null>, [\"one\"]]"},
                           {"XoFileExecDeleteFile", {Quoted(root + "/one")}, "[<null>]"},
                           {"XoFileExecDeleteDirectory", {Quoted(root)}, "[<null>]"},
                       });
    // Asks the file system directly, so the deletion isn't judged by the module's own answer
    // alone.
    EXPECT_FALSE(std::filesystem::exists(folder));
    // Relies on the table above having removed the root: both paths are now missing, and the
    // messages are compared word for word, path included.
    XoStandardRunCases("com.tarvish.file",
                       {
                           {"XoFileExecGetContents",
                            {Quoted(root + "/missing"), "_"},
                            "error: Failed to open file '" + root + "/missing': No such file or directory"},
                           {"XoFileExecDeleteDirectory",
                            {Quoted(root)},
                            "error: Failed to delete directory " + root + ": No such file or directory"},
                       });
}

TEST(StandardSystem, Stream) {
    // Written by hand because a stream can't be given as a constant in a case table. The first
    // invoke puts the output stream into r0, r1 receives the data, and the second invoke passes
    // both on; r2 collects the results. The bytes 68 69 0A are "hi" and a newline.
    XoTestInstance instance(std::string(
        "module test.stream\ndependency __builtin__ 0\ndependency com.tarvish.stream 0\n"
        "value 0 data:68690A\n"
        "import 0 type any\nimport 1 handler XoStreamExecGetStandardOutput\nimport 1 handler "
        "XoStreamExecWriteToStream\n"
        "type 0 defined 0\ntype 1 optional 0\ntype 2 handler () returns 1\n"
        "export Write 3\n"
        "definition 0 any external 0\ndefinition 1 Output external 1\ndefinition 2 WriteTo external 2\n"
        "definition 3 Write handler 2 locals (1 tStream, 1 tData, 1 tNothing)\n"
        "  invoke 1 r2 r0\n  assign-constant r1 0\n  invoke 2 r2 r1 r0\n  return r2\nend handler\n"));
    ASSERT_TRUE(instance);
    // The outcome is checked inside the capture because the write happens while the handler runs.
    std::string written =
        CaptureStandardOutput([&] { EXPECT_EQ(XoTestOutcome(instance, "Write"), "<null>"); });
    EXPECT_EQ(written, "hi\n");
    XoStreamRef input = nullptr;
    ASSERT_TRUE(XoMemoryInputStreamCreate("x", 1, input));
    // Calls the C++ function without the VM. It has no return value, so the refusal to write to an
    // input stream shows only in the pending error, which the next line takes.
    XoStreamExecWriteToStream(kXoEmptyData, input);
    EXPECT_EQ(XoTestTakeErrorMessage(), "stream is not writable");
    XoValueRelease(input);
}

TEST(StandardSystem, Assert) {
    // A condition that holds gives an empty result; one that fails becomes an error, with the
    // reason, if there is one, added after a colon.
    XoStandardRunCases("com.tarvish.assert",
                       {
                           {"XoAssertExpectPrecondition", {"true"}, "[<null>]"},
                           {"XoAssertExpectPrecondition", {"false"}, "error: assertion failed"},
                           {"XoAssertExpectPreconditionWithReason",
                            {"false", "\"no list\""},
                            "error: assertion failed: no list"},
                           {"XoAssertExpectPreconditionWithReason", {"true", "\"no list\""}, "[<null>]"},
                       });
}

// A module that carries its own tests: it works out a sum with the arithmetic module and reports
// through the unit-test module.
TEST(StandardSystem, UnitTestOutput) {
    // Import n backs definition n for 0 to 10, so inserting an import means renumbering the
    // definitions and the invokes. Dependency 3 is the __impl module, from which the plan and
    // diagnostic handlers come. In the body r4 takes the results nobody needs, and r0 to r3 carry
    // arguments and are reused from call to call.
    XoTestInstance instance(std::string(
        "module test.selftest\n"
        "dependency __builtin__ 0\ndependency com.tarvish.unittest 0\ndependency com.tarvish.arithmetic 0\n"
        "dependency com.tarvish.unittest.__impl 0\n"
        "value 0 3\nvalue 1 \"adds\"\nvalue 2 1\nvalue 3 2\nvalue 4 \"no network\"\nvalue 5 \"two\\nlines\"\n"
        "value 6 2.5\nvalue 7 \"later\"\nvalue 8 \"not yet\"\nvalue 9 true\nvalue 10 4\nvalue 11 \"\"\n"
        "import 0 type any\n"
        "import 3 handler XoUnitPlan\nimport 1 handler XoUnitTest\nimport 1 handler XoUnitTestDescription\n"
        "import 1 handler XoUnitTestSkipReason\nimport 3 handler XoUnitDiagnostic\n"
        "import 1 handler XoUnitTestFailsDescriptionAndReason\nimport 1 handler XoUnitTestSkip\n"
        "import 2 handler XoArithmeticEvalNumberPlusNumber\nimport 2 handler XoArithmeticEvalEqualToNumber\n"
        "import 1 handler XoUnitTestDescription\n"
        "type 0 defined 0\ntype 1 optional 0\ntype 2 handler () returns 1\n"
        "export RunTests 11\n"
        "definition 0 any external 0\ndefinition 1 Plan external 1\ndefinition 2 Test external 2\n"
        "definition 3 Described external 3\ndefinition 4 SkipReason external 4\ndefinition 5 Diagnostic "
        "external 5\n"
        "definition 6 Todo external 6\ndefinition 7 Skip external 7\ndefinition 8 Plus external 8\n"
        "definition 9 Equal external 9\ndefinition 10 Described2 external 10\n"
        "definition 11 RunTests handler 2 locals (1 a, 1 b, 1 c, 1 d, 1 e)\n"
        "  assign-constant r0 0\n  invoke 1 r4 r0\n"
        "  assign-constant r0 9\n  invoke 2 r4 r0\n"
        // 1 plus 2 is 4? No: the description "adds" with a false condition.
        "  assign-constant r0 2\n  assign-constant r1 3\n  invoke 8 r4 r0 r1 r2\n"
        "  assign-constant r0 10\n  invoke 9 r4 r2 r0 r3\n  assign-constant r0 1\n  invoke 3 r4 r0 r3\n"
        "  assign-constant r0 4\n  invoke 4 r4 r0\n"
        "  assign-constant r0 5\n  invoke 5 r4 r0\n"
        "  assign-constant r0 6\n  invoke 1 r4 r0\n"
        "  assign-constant r0 7\n  assign-constant r1 9\n  assign-constant r2 8\n  invoke 6 r4 r0 r1 r2\n"
        "  invoke 7 r4\n"
        "  assign-constant r0 11\n  assign-constant r1 9\n  invoke 10 r4 r0 r1\n"
        "  return\nend handler\n"));
    ASSERT_TRUE(instance);
    std::string written =
        CaptureStandardOutput([&] { EXPECT_EQ(XoTestOutcome(instance, "RunTests"), "<null>"); });
    EXPECT_EQ(written, "1..3\n"
                       "ok\n"
                       "not ok - adds\n"
                       "ok # SKIP no network\n"
                       "# two\n"
                       "# lines\n"
                       "1..2\n"
                       "ok - later # TODO not yet\n"
                       "ok # SKIP\n"
                       "ok\n");
}
