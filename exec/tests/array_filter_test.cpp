// Filtering the keys or elements of an array: what is kept, what "without" drops, and a pattern
// that cannot compile.
#include "exec/library_arrays.h"
#include "foundation/values/array.h"
#include "foundation/values/name.h"
#include "script/interpreter/exec_context.h"
#include "script/tests/script_test_support.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Fills a small array with three entries, runs the wildcard and regex filters over it, and
// compares the keys that survive. Two flags steer each call: one inverts the match, the other
// chooses whether the pattern is held against keys or elements. The tests share nothing but the
// source array, which is built anew for each test because the framework makes a fresh fixture and
// runs its setup.
class ArrayFilterTest : public ScriptErrorsFixture {
  protected:
    void SetUp() override {
        ScriptErrorsFixture::SetUp();
        ASSERT_TRUE(XoArrayCreateMutable(array.out()));
        // One key has a capital letter, so a lower-case pattern such as fruit* shows whether case
        // is ignored.
        for (auto [key, value] : {std::pair{"fruit1", "apple"}, {"veg1", "beet"}, {"Fruit2", "avocado"}}) {
            XoAutoRef<XoString> text = MakeNativeString(value);
            ASSERT_TRUE(XoArrayStoreValue(array.get(), true, XoNAME(key), text.get()));
        }
    }
    // The keys left, sorted and joined by ",".
    static std::string Keys(XoArrayRef filtered) {
        std::vector<std::string> keys;
        uintptr_t position = 0;
        XoNameRef key = nullptr;
        XoValueRef element = nullptr;
        while (XoArrayIterate(filtered, position, key, element))
            keys.push_back(Utf8(XoNameGetString(key)));
        // Sorting frees the expected text from the iteration order. Byte order puts capitals
        // first, so Fruit2 comes before fruit1.
        std::sort(keys.begin(), keys.end());
        std::string out;
        for (const std::string& each : keys) {
            if (!out.empty()) out += ',';
            out += each;
        }
        return out;
    }
    XoAutoRef<XoArray> array;
};

TEST_F(ArrayFilterTest, KeepsOrDropsEntriesByKeyOrElement) {
    enum Kind { kWildcard, kRegex };
    struct Case {
        Kind kind;
        const char* pattern;
        bool without;
        bool keys;
        const char* expected;
    } cases[] = {
        {kWildcard, "fruit*", false, true, "Fruit2,fruit1"}, // caseless by default
        {kWildcard, "fruit*", true, true, "veg1"},
        {kWildcard, "a*", false, false, "Fruit2,fruit1"},
        {kWildcard, "a*", true, false, "veg1"},
        {kRegex, "^b", false, false, "veg1"},
        {kRegex, "[0-9]$", false, true, "Fruit2,fruit1,veg1"},
        {kRegex, "^veg", true, true, "Fruit2,fruit1"},
    };
    // For "a*" matched against elements, apple and avocado fit, so fruit1 and Fruit2 stay; with
    // `without` set, just veg1 is left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        XoExecContext context;
        XoAutoRef<XoString> pattern = MakeNativeString(c.pattern);
        // A raw reference that the body must release itself once the keys have been compared.
        XoArrayRef filtered = nullptr;
        if (c.kind == kWildcard)
            XoArraysExecFilterWildcard(context, array.get(), pattern.get(), c.without, c.keys, filtered);
        else
            XoArraysExecFilterRegex(context, array.get(), pattern.get(), c.without, c.keys, filtered);
        ASSERT_FALSE(context.hasError()) << ExecErrors();
        ASSERT_NE(filtered, nullptr);
        EXPECT_EQ(Keys(filtered), c.expected);
        XoValueRelease(filtered);
    }
    // The source array is never changed.
    EXPECT_EQ(Keys(array.get()), "Fruit2,fruit1,veg1");
}

TEST_F(ArrayFilterTest, APatternThatDoesNotCompileRaises301) {
    XoExecContext context;
    XoAutoRef<XoString> pattern = MakeNativeString("(unclosed");
    // Starts as null so that the check after the call shows that a failed filter hands back no
    // array.
    XoArrayRef filtered = nullptr;
    XoArraysExecFilterRegex(context, array.get(), pattern.get(), false, true, filtered);
    EXPECT_TRUE(context.hasError());
    EXPECT_EQ(filtered, nullptr);
    EXPECT_EQ(ErrorCodes(Xoexecerrors), "301");
}

} // namespace
