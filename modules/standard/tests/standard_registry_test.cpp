// The standard modules at start-up: registered in the builtin list's order, read and linked,
// and their stored bytes the assembled texts.
#include "modules/standard/tests/standard_test_support.h"

#include "modules/standard/standard_module_bytes.h"
#include "modules/vm/builtin_modules.h"

#include <fstream>
#include <iterator>

namespace {

// Checks the standard modules from three sides: that their names resolve to modules that can be
// made usable, that the byte arrays built into the program equal what the assembler makes of the
// source texts, and that the shim table is filled and empty at the expected indices. The tests
// pass nothing to one another. The names here serve the lookup test; the byte comparison keeps its
// own table because it goes by file name, so a new module needs an entry in both.
const char* const kStandardModules[] = {
    "com.tarvish.arithmetic",     "com.tarvish.array",    "com.tarvish.assert",
    "com.tarvish.binary",         "com.tarvish.bitwise",  "com.tarvish.byte",
    "com.tarvish.char",           "com.tarvish.codeunit", "com.tarvish.date",
    "com.tarvish.file",           "com.tarvish.foreign",  "com.tarvish.java",
    "com.tarvish.list",           "com.tarvish.logic",    "com.tarvish.math",
    "com.tarvish.mathfoundation", "com.tarvish.sort",     "com.tarvish.stream",
    "com.tarvish.string",         "com.tarvish.system",   "com.tarvish.type",
    "com.tarvish.typeconvert",    "com.tarvish.unittest", "com.tarvish.unittest.__impl",
};

} // namespace

TEST(StandardRegistry, EveryModuleIsUsable) {
    for (const char* name : kStandardModules) {
        XoScriptModule* module = nullptr;
        // A failed lookup ends the test, since there is no module to hand to the next call.
        ASSERT_TRUE(XoScriptLookupModule(XoNAME(name), module)) << name;
        // A module that can't be made usable is only recorded, so the remaining names are still
        // tried. The message operand runs on failure alone, which means the pending error is taken
        // just then.
        EXPECT_TRUE(XoScriptEnsureModuleUsable(module)) << name << ": " << XoTestTakeErrorMessage();
    }
}

// The stored bytes are the module texts assembled again.
TEST(StandardRegistry, StoredBytesAreTheAssembledTexts) {
    struct Stored {
        const char* file;
        const uint8_t* bytes;
        uint32_t size;
    };
    // The first column is a file stem, not a module name: com.tarvish.unittest.__impl is listed as
    // "unittest_impl".
    const Stored stored[] = {
        {"arithmetic", kXoStandardArithmeticBytes, kXoStandardArithmeticSize},
        {"array", kXoStandardArrayBytes, kXoStandardArraySize},
        {"assert", kXoStandardAssertBytes, kXoStandardAssertSize},
        {"binary", kXoStandardBinaryBytes, kXoStandardBinarySize},
        {"bitwise", kXoStandardBitwiseBytes, kXoStandardBitwiseSize},
        {"byte", kXoStandardByteBytes, kXoStandardByteSize},
        {"char", kXoStandardCharBytes, kXoStandardCharSize},
        {"codeunit", kXoStandardCodeunitBytes, kXoStandardCodeunitSize},
        {"date", kXoStandardDateBytes, kXoStandardDateSize},
        {"file", kXoStandardFileBytes, kXoStandardFileSize},
        {"foreign", kXoStandardForeignBytes, kXoStandardForeignSize},
        {"java", kXoStandardJavaBytes, kXoStandardJavaSize},
        {"list", kXoStandardListBytes, kXoStandardListSize},
        {"logic", kXoStandardLogicBytes, kXoStandardLogicSize},
        {"math", kXoStandardMathBytes, kXoStandardMathSize},
        {"mathfoundation", kXoStandardMathfoundationBytes, kXoStandardMathfoundationSize},
        {"sort", kXoStandardSortBytes, kXoStandardSortSize},
        {"stream", kXoStandardStreamBytes, kXoStandardStreamSize},
        {"string", kXoStandardStringBytes, kXoStandardStringSize},
        {"system", kXoStandardSystemBytes, kXoStandardSystemSize},
        {"type", kXoStandardTypeBytes, kXoStandardTypeSize},
        {"typeconvert", kXoStandardTypeconvertBytes, kXoStandardTypeconvertSize},
        {"unittest", kXoStandardUnittestBytes, kXoStandardUnittestSize},
        {"unittest_impl", kXoStandardUnittestImplBytes, kXoStandardUnittestImplSize},
    };
    for (const Stored& module : stored) {
        // The macro has to expand to a string literal, because it is joined to "/" by literal
        // concatenation. The row "array" then opens array_module.tvasm in that folder.
        std::ifstream in(std::string(TARVISH_STANDARD_SOURCE "/") + module.file + "_module.tvasm");
        // Without this stop an unreadable file would be assembled as an empty text and show up as
        // a confusing byte mismatch.
        ASSERT_TRUE(in) << module.file;
        // The parentheses around the first iterator keep this from being parsed as a function
        // declaration.
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Comparing whole vectors covers the length as well as the contents.
        EXPECT_EQ(XoTestAssemble(text), std::vector<uint8_t>(module.bytes, module.bytes + module.size))
            << module.file;
    }
}

// Every shim of the standard modules' ranges is there; the ranges of the modules not built yet
// (canvas, engine, widget, browser, emscripten, Objective-C) stay empty.
TEST(StandardRegistry, ShimRanges) {
    // The loops use half-open ranges that meet end to end, so 459 must be empty and 460 filled.
    // Giving a shim to an index in an empty range means moving these bounds too.
    const XoScriptShim* shims = XoScriptBuiltinShimTable();
    for (uint32_t i = 0; i < 20; ++i)
        EXPECT_NE(shims[i], nullptr) << i;
    for (uint32_t i = 20; i < 460; ++i)
        EXPECT_EQ(shims[i], nullptr) << i;
    for (uint32_t i = 460; i < 814; ++i)
        EXPECT_NE(shims[i], nullptr) << i;
    for (uint32_t i = 814; i < 820; ++i)
        EXPECT_EQ(shims[i], nullptr) << i;
    EXPECT_NE(shims[820], nullptr);
    EXPECT_NE(shims[821], nullptr);
}
