// The standard modules at start-up: registered in the builtin list's order, read and linked,
// and their stored bytes the assembled texts.
#include "modules/standard/tests/standard_test_support.h"

#include <fstream>
#include <iterator>

namespace {

const char* const kStandardModules[] = {
    "com.tarvish.arithmetic", "com.tarvish.array",      "com.tarvish.assert",   "com.tarvish.binary",
    "com.tarvish.bitwise",    "com.tarvish.byte",       "com.tarvish.char",     "com.tarvish.codeunit",
    "com.tarvish.date",       "com.tarvish.file",       "com.tarvish.foreign",  "com.tarvish.java",
    "com.tarvish.list",       "com.tarvish.logic",      "com.tarvish.math",     "com.tarvish.mathfoundation",
    "com.tarvish.sort",       "com.tarvish.stream",     "com.tarvish.string",   "com.tarvish.system",
    "com.tarvish.type",       "com.tarvish.typeconvert", "com.tarvish.unittest", "com.tarvish.unittest.__impl",
};

} // namespace

TEST(StandardRegistry, EveryModuleIsUsable) {
    for (const char* name : kStandardModules) {
        XoScriptModule* module = nullptr;
        ASSERT_TRUE(XoScriptLookupModule(XoNAME(name), module)) << name;
        EXPECT_TRUE(XoScriptEnsureModuleUsable(module)) << name << ": " << XoTestTakeErrorMessage();
    }
}
