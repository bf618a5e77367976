// The system layer's process services: the command line, native libraries, random data,
// system errors, the architecture and integer text in a base.
#include "foundation/io/system_errors.h"
#include "foundation/io/system_files.h"
#include "foundation/io/system_process.h"
#include "foundation/values/proper_list.h"

#include "foundation/tests/io_test_support.h"

#include <cerrno>
#include <cmath>
#include <math.h>
#include <set>

namespace {

// Calls the process services directly and compares their results with fixed values or with what
// the host itself gives. The command line is state the whole process shares, so its test reads it
// back through two helpers and clears it through a guard object. The library test goes from an
// address to a path and back to the same library, and the number and error tests run tables of
// cases. The empty function here is never called: its address alone leads the library test to the
// program's own file.
void AFunctionOfTheProgram() {}

using Library = XoAutoRef<XoCustomValue>;

// Reads the stored arguments afresh on each call, so a test sees the effect of the latest capture.
// The checks here are EXPECT, since ASSERT returns nothing and cannot stand in a function that
// returns a value.
std::vector<std::string> Arguments() {
    XoAutoRef<XoProperList> list;
    EXPECT_TRUE(XoSCommandLineGetArguments(list.out()));
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < XoProperListGetLength(list.get()); ++i)
        texts.push_back(TextOf(static_cast<XoStringRef>(XoProperListFetchElementAtIndex(list.get(), i))));
    return texts;
}

std::string Name() {
    XoAutoRef<XoString> name;
    EXPECT_TRUE(XoSCommandLineGetName(name.out()));
    return TextOf(name.get());
}

// Leaves the stored command line empty again however the test ends, so that a later run of
// the test in the same process finds it as start-up left it.
struct CommandLineReset {
    // A destructor also runs when a failed ASSERT returns early from the test. ASSERT itself
    // cannot be used in a destructor, hence EXPECT.
    ~CommandLineReset() {
        EXPECT_TRUE(XoSCommandLineCapture(0, nullptr));
        EXPECT_TRUE(XoSCommandLineSetFilename(kXoEmptyString));
    }
};

TEST(SystemCommandLine, CaptureSplitsTheNameFromTheArguments) {
    // The layer's start-up left nothing stored.
    EXPECT_EQ(Arguments(), std::vector<std::string>{});
    // Declared after the check of the empty start, so that check sees what start-up left, and
    // before the first capture, so every later exit clears it.
    CommandLineReset reset;
    const char* alone[] = {"prog"};
    ASSERT_TRUE(XoSCommandLineCapture(1, alone));
    EXPECT_EQ(Name(), "prog");
    EXPECT_EQ(Arguments(), std::vector<std::string>{});
    // Four words in give a name and three arguments. The two UTF-8 bytes c3 a9 come back as the
    // single byte e9, and the empty last word stays an argument of its own.
    const char* several[] = {"/usr/bin/engine", "install", "caf\xc3\xa9", ""};
    ASSERT_TRUE(XoSCommandLineCapture(4, several));
    EXPECT_EQ(Name(), "/usr/bin/engine");
    EXPECT_EQ(Arguments(), (std::vector<std::string>{"install", "caf\xe9", ""}));
    // A count of zero with a null array is a valid capture and empties the name too.
    ASSERT_TRUE(XoSCommandLineCapture(0, nullptr));
    EXPECT_EQ(Name(), "");
    // The host's own command line: this test program.
    ASSERT_TRUE(XoSCommandLineCaptureWindows());
    EXPECT_NE(Name().find("foundation_tests"), std::string::npos);
    XoAutoRef<XoString> file = MakeString("stack.tvs");
    ASSERT_TRUE(XoSCommandLineSetFilename(file.get()));
    XoAutoRef<XoString> back;
    ASSERT_TRUE(XoSCommandLineGetFilename(back.out()));
    EXPECT_EQ(TextOf(back.get()), "stack.tvs");
    ASSERT_TRUE(XoSCommandLineSetFilename(kXoEmptyString));
}

TEST(SystemLibraries, LoadByPathOrAddressAndLookUpSymbols) {
    // A function of a shared library the program links (the C maths library stays shared
    // whatever else is linked statically).
    double (*const cube_root)(double) = ::cbrt;
    Library by_address;
    ASSERT_TRUE(XoSLibraryCreateWithAddress(reinterpret_cast<const void*>(cube_root), by_address.out()));
    XoAutoRef<XoString> native;
    ASSERT_TRUE(XoSLibraryCopyNativePath(by_address.get(), native.out()));
    std::string path = TextOf(native.get());
    EXPECT_NE(path.find("libm.so"), std::string::npos) << path;
    Library by_path;
    // The path the first library reported must open the same library again. The two values are
    // then equal and hash alike, though one came from an address and the other from a path.
    ASSERT_TRUE(XoSLibraryCreateWithPath(native.get(), by_path.out()));
    EXPECT_TRUE(XoValueIsEqualTo(by_path.get(), by_address.get()));
    EXPECT_EQ(XoValueHash(by_path.get()), XoValueHash(by_address.get()));
    EXPECT_EQ(XoValueGetTypeInfo(by_path.get()), kXoSLibraryTypeInfo);
    EXPECT_EQ(XoSLibraryLookupSymbol(by_path.get(), MakeString("cbrt").get()),
              reinterpret_cast<void*>(cube_root));
    // An absent symbol is told by the null result alone, with no error left pending.
    EXPECT_EQ(XoSLibraryLookupSymbol(by_path.get(), MakeString("no_such_symbol_here").get()), nullptr);
    EXPECT_FALSE(XoErrorIsPending());
    XoAutoRef<XoString> description;
    EXPECT_FALSE(XoValueCopyDescription(by_path.get(), description.out()));

    // The program itself, found through one of its own functions (this file's: the foundation
    // may be a shared library of its own).
    Library program;
    ASSERT_TRUE(
        XoSLibraryCreateWithAddress(reinterpret_cast<const void*>(&AFunctionOfTheProgram), program.out()));
    XoAutoRef<XoString> program_path;
    ASSERT_TRUE(XoSLibraryCopyPath(program.get(), program_path.out()));
    EXPECT_NE(TextOf(program_path.get()).find("foundation_tests"), std::string::npos);

    Library missing;
    // A file that does not exist is a plain false, whereas the path with a backslash below also
    // raises an invalid path error. A caller has to tell the two failures apart by the pending
    // error.
    EXPECT_FALSE(XoSLibraryCreateWithPath(MakeString("/no/such/library.so").get(), missing.out()));
    EXPECT_FALSE(XoErrorIsPending());
    EXPECT_FALSE(XoSLibraryCreateWithPath(MakeString("lib\\z.so").get(), missing.out()));
    EXPECT_EQ(XoErrorGetType(CatchError().get()), kXoSFileInvalidPathErrorTypeInfo);
}

TEST(SystemRandom, DataAndRealsComeFromTheHostsSource) {
    XoAutoRef<XoData> a, b, none;
    ASSERT_TRUE(XoSRandomData(64, a.out()));
    ASSERT_TRUE(XoSRandomData(64, b.out()));
    ASSERT_TRUE(XoSRandomData(0, none.out()));
    EXPECT_EQ(XoDataGetLength(a.get()), 64u);
    EXPECT_EQ(XoDataGetLength(none.get()), 0u);
    // Two honest draws of 64 bytes match with a chance of 1 in 2^512, so equal data means a
    // repeating source.
    EXPECT_NE(BytesOf(a.get()), BytesOf(b.get()));
    std::set<double> seen;
    for (int i = 0; i < 2000; ++i) {
        double real = XoSRandomReal();
        ASSERT_GE(real, 0.0);
        ASSERT_LT(real, 1.0);
        seen.insert(real);
    }
    // Leaves room for a few repeats among the 2000 draws. A source with only 65536 distinct values
    // would repeat about 30 times (1999000 pairs / 65536) and fail here.
    EXPECT_GT(seen.size(), 1990u);
}

TEST(SystemErrors, CodesFollowTheEnginesNumberingWithTheHostsTexts) {
    struct Case {
        int error_number;
        uint32_t code;
    };
    // The mapping is not one to one: EACCES and EPERM both give 5, so a code cannot always be
    // turned back into its errno.
    const Case cases[] = {{0, 0},        {ENOENT, 2},      {ENOTDIR, 3}, {EACCES, 5},   {EPERM, 5},
                          {EEXIST, 183}, {ENOTEMPTY, 145}, {EXDEV, 17},  {ENOSPC, 112}, {EDOM, 31}};
    for (const Case& c : cases) {
        // Set right before the code is read, as any library call in between could change errno.
        errno = c.error_number;
        EXPECT_EQ(XoSErrorGetCode(), c.code) << c.error_number;
    }
    // The last case left EDOM in errno, so the reset has something to clear.
    XoSErrorReset();
    EXPECT_EQ(XoSErrorGetCode(), 0u);
    XoAutoRef<XoString> text;
    ASSERT_TRUE(XoSErrorGetDescription(0, text.out()));
    EXPECT_EQ(TextOf(text.get()), "");
    ASSERT_TRUE(XoSErrorGetDescription(2, text.out()));
    EXPECT_EQ(TextOf(text.get()), std::strerror(ENOENT));
    // An unknown code still succeeds, with a fixed text instead of the host's.
    ASSERT_TRUE(XoSErrorGetDescription(99999, text.out()));
    EXPECT_EQ(TextOf(text.get()), "Unknown error");
}

TEST(SystemInfo, TheArchitectureIsThisHosts) {
    XoAutoRef<XoString> architecture;
    ASSERT_TRUE(XoSInfoGetArchitecture(architecture.out()));
    EXPECT_EQ(TextOf(architecture.get()), "x86_64");
}

TEST(SystemMath, IntegersInABase) {
    struct Format {
        uint32_t magnitude;
        bool negative;
        uint32_t base;
        const char* text;
    };
    // Sign and magnitude are passed apart, so a negative zero keeps its sign as "-0". Digits above
    // 9 come out in upper case, and the longest magnitude takes 32 digits in base 2.
    const Format formats[] = {
        {255, false, 16, "FF"},
        {10, true, 2, "-1010"},
        {0, true, 10, "-0"},
        {0, false, 36, "0"},
        {0xFFFFFFFF, false, 2, "11111111111111111111111111111111"},
        {35, false, 36, "Z"},
    };
    for (const Format& f : formats) {
        XoAutoRef<XoString> text;
        ASSERT_TRUE(XoMathFormatInBase(f.magnitude, f.negative, f.base, text.out()));
        EXPECT_EQ(TextOf(text.get()), f.text);
    }
    struct Parse {
        const char* text;
        uint32_t base;
        bool valid;
        bool negative;
        uint32_t magnitude;
    };
    // Lower-case digits are accepted: "zz" is 35 * 36 + 35 = 1295. A lone sign parses as 0 but an
    // empty text is invalid. 4294967296 is 2^32, which wraps to 0 in 32 bits and still counts as
    // valid. "[" follows "Z" in ASCII, so it tests the upper edge of the letter range.
    const Parse parses[] = {
        {"ff", 16, true, false, 255}, {"-7", 8, true, true, 7},           {"8", 8, false, false, 0},
        {"", 10, false, false, 0},    {"+", 10, true, false, 0},          {"zz", 36, true, false, 1295},
        {"1 2", 10, false, false, 0}, {"4294967296", 10, true, false, 0}, {"[", 36, false, false, 0},
    };
    for (const Parse& p : parses) {
        bool negative = false, invalid = false;
        // Starts at a value no case expects, so a parse that should give 0 must really write it.
        uint32_t magnitude = 12345;
        bool parsed = XoMathParseInBase(MakeString(p.text).get(), p.base, negative, magnitude, invalid);
        EXPECT_EQ(parsed, p.valid) << p.text;
        EXPECT_EQ(invalid, !p.valid) << p.text;
        // After a failed parse the sign and magnitude are not compared, so the test fixes nothing
        // about them.
        if (!parsed) continue;
        EXPECT_EQ(negative, p.negative) << p.text;
        EXPECT_EQ(magnitude, p.magnitude) << p.text;
    }
}

} // namespace
