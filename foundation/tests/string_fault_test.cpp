// Every string operation that allocates fails cleanly when any one of its allocations fails:
// false, the out-of-memory error pending, no result, its inputs unchanged, nothing leaked
// (LeakSanitizer checks the last at exit).
#include "foundation/tests/string_test_support.h"
#include "foundation/text/string.h"
#include "foundation/values/memory.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifdef TARVISH_FAULT_INJECTION

namespace {

using Inputs = std::vector<XoStringHolder>;

// Repeats each string operation with its first allocation failing, then its second, until it
// succeeds. A row builds fresh inputs, runs one operation that either fills the result holder or
// edits the first input in place, and names the text expected at the end. The test arms the
// failure after the inputs exist and disarms it before checking. After a failure it compares all
// the inputs with snapshots taken beforehand, so an input that an operation only reads is covered
// too.
struct FaultCase {
    const char* name;
    std::function<Inputs()> setup;
    std::function<bool(Inputs&, XoStringHolder&)> run;
    // The text of the result (or of the first input when there is no result) on success.
    std::u16string expected;
};

// For rows that build from literals. With no inputs there is nothing to fall back on, so such a
// row must fill the result when it succeeds.
Inputs None() {
    return {};
}

// A row that leaves the result empty is judged by its first input, which suits edits in place as
// well as calls that only return a pointer. Temporaries passed by pointer live until the call
// returns, since they last to the end of the full expression.
const FaultCase kCases[] = {
    {"create from UTF-16", None,
     [](Inputs&, XoStringHolder& r) { return XoStringCreateWithChars(u"a\u4E2Db", 3, r.out()); },
     u"a\u4E2Db"},
    {"concatenate",
     [] {
         return Inputs{MakeNative("ab"), MakeUnicode(u"\u4E2D")};
     },
     [](Inputs& in, XoStringHolder& r) {
         return XoStringCreateWithStrings(r.out(), in[0].get(), in[1].get());
     },
     u"ab\u4E2D"},
    {"append widening an indirect string",
     [] {
         XoStringHolder source = MakeNative("ab"), copy;
         EXPECT_TRUE(XoStringMutableCopy(source.get(), copy.out()));
         // The copy goes first because it is the one edited and checked. The source comes along as
         // the second input, so a failed append that disturbed it would be noticed.
         return Inputs{copy, source};
     },
     [](Inputs& in, XoStringHolder&) {
         // None of these units has a native form, so the append must widen the text as well as
         // make room for it.
         return XoStringAppendChars(in[0].get(), std::u16string(100, u'\u4E2D').c_str(), 100);
     },
     u"ab" + std::u16string(100, u'\u4E2D')},
    {"create a text too long for the record's block", None,
     [](Inputs&, XoStringHolder& r) {
         return XoStringCreateWithChars(std::u16string(300, u'\u4E2D').c_str(), 300, r.out());
     },
     std::u16string(300, u'\u4E2D')},
    {"append moving the text out of the record's block", [] { return Inputs{MakeMutable("abc")}; },
     [](Inputs& in, XoStringHolder&) {
         return XoStringAppendNativeChars(in[0].get(), std::string(600, 'x').c_str(), 600);
     },
     u"abc" + std::u16string(600, u'x')},
    {"copy of a long mutable string", [] { return Inputs{MakeMutable(std::string(700, 'y'))}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringCopy(in[0].get(), r.out()); },
     std::u16string(700, u'y')},
    {"copy of a mutable string", [] { return Inputs{MakeMutable("abc")}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringCopy(in[0].get(), r.out()); }, u"abc"},
    {"mutable copy of a mutable string", [] { return Inputs{MakeMutable("abc")}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringMutableCopy(in[0].get(), r.out()); }, u"abc"},
    {"freezing in place", [] { return Inputs{MakeMutable("abc")}; },
     [](Inputs& in, XoStringHolder& r) {
         // Receives the frozen string, which may be the same object as the input or another one.
         XoStringRef frozen;
         // On failure the input holder still owns its string, so the test can compare it with the
         // snapshot.
         if (!XoStringCopyAndRelease(in[0].get(), frozen)) return false;
         // The call has used up the holder's reference; letting go of it here keeps the holder
         // from releasing it a second time.
         in[0].take();
         r.reset(frozen);
         return true;
     },
     u"abc"},
    {"widening for pointer access", [] { return Inputs{MakeNative("abc")}; },
     [](Inputs& in, XoStringHolder&) { return XoStringGetCharPtr(in[0].get()) != nullptr; }, u"abc"},
    {"native rendering", [] { return Inputs{MakeUnicode(u"e\u0301\u4E2D")}; },
     [](Inputs& in, XoStringHolder&) {
         uint32_t length;
         // Only the pointer is checked. The expected text is the input's own, which must keep its
         // UTF-16 units although they have no full native rendering.
         return XoStringGetNativeCharPtrAndLength(in[0].get(), length) != nullptr;
     },
     u"e\u0301\u4E2D"},
    {"native copy", [] { return Inputs{MakeUnicode(u"a\u4E2D")}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringNativeCopy(in[0].get(), r.out()); }, u"a?"},
    {"unicode copy", [] { return Inputs{MakeNative("a\x80")}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringUnicodeCopy(in[0].get(), r.out()); }, u"a\u20AC"},
    {"reversal", [] { return Inputs{MakeUnicode(u"abe\u0301")}; },
     [](Inputs& in, XoStringHolder& r) { return XoStringCopyReversed(in[0].get(), r.out()); }, u"e\u0301ba"},
    {"mutable substring", [] { return Inputs{MakeUnicode(u"x\u4E2Dy")}; },
     [](Inputs& in, XoStringHolder& r) {
         // The range asks for five units from position 1 of a three-unit text and is clamped to
         // the last two.
         return XoStringMutableCopySubstring(in[0].get(), XoRangeMake(1, 5), r.out());
     },
     u"\u4E2Dy"},
    {"format", [] { return Inputs{MakeUnicode(u"\u4E2D")}; },
     [](Inputs& in, XoStringHolder& r) {
         // The value widens the output, and the width of 200 puts 199 spaces before the "!", so
         // the text both changes form and grows long.
         return XoStringFormat(r.out(), "%d %@ %s%200s", 5, in[0].get(), "c", "!");
     },
     u"5 \u4E2D c" + std::u16string(199, u' ') + u"!"},
    {"append format", [] { return Inputs{MakeMutable("x")}; },
     [](Inputs& in, XoStringHolder&) { return XoStringAppendFormat(in[0].get(), "%5d", 1); }, u"x    1"},
    {"description", [] { return Inputs{MakeNative("v")}; },
     [](Inputs& in, XoStringHolder& r) { return XoValueCopyDescription(in[0].get(), r.out()); }, u"\"v\""},
};

// Walks every row through its allocations, one more being allowed on each pass, and stops at the
// first pass that succeeds.
TEST(StringFaults, EveryAllocationFailureFailsCleanly) {
    for (const FaultCase& c : kCases) {
        SCOPED_TRACE(c.name);
        for (long n = 0;; ++n) {
            ASSERT_LT(n, 1000) << "never succeeded";
            // Built anew on each pass, before the failure is armed, so that allocations made by
            // the setup are not counted.
            Inputs inputs = c.setup();
            // Snapshots of all the inputs, in the same order, for the comparison after a failure.
            std::vector<std::u16string> before;
            for (XoStringHolder& input : inputs)
                before.push_back(UnitsOf(input.get()));
            XoStringHolder result;
            XoMemoryFailAfter(n);
            bool succeeded = c.run(inputs, result);
            // Switched off at once, so the checks below cannot run into the armed failure.
            XoMemoryFailAfter(-1);
            if (succeeded) {
                // A row with no inputs never reaches the second choice as long as it fills the
                // result.
                XoStringRef text = result ? result.get() : inputs[0].get();
                EXPECT_EQ(UnitsOf(text), c.expected);
                // Also shows that the errors of the earlier, failed passes were caught and did not
                // linger.
                EXPECT_FALSE(XoErrorIsPending());
                break;
            }
            SCOPED_TRACE(testing::Message() << "allocation " << n);
            EXPECT_TRUE(CatchOutOfMemory());
            // A failed operation must not hand out a half-built string.
            EXPECT_EQ(result.get(), nullptr);
            for (size_t i = 0; i < inputs.size(); ++i) {
                EXPECT_EQ(UnitsOf(inputs[i].get()), before[i]);
            }
        }
    }
}

} // namespace

#endif
