// Error values, message templates and the pending-error protocol.
#include "foundation/text/string.h"
#include "foundation/values/array.h"
#include "foundation/values/error.h"
#include "foundation/values/memory.h"
#include "foundation/values/name.h"
#include "foundation/values/number.h"
#include "foundation/values/typeinfo.h"
#include "foundation/values/value.h"

#include <gtest/gtest.h>

namespace {

// The caller owns the returned string and has to release it. A failed create is recorded by
// EXPECT_TRUE, but the test goes on, so later calls then work with whatever is in string, null to
// begin with.
XoStringRef MakeString(const char* text) {
    XoStringRef string = nullptr;
    EXPECT_TRUE(XoStringCreateWithCString(text, string));
    return string;
}

bool MessageIs(XoErrorRef error, const char* text) {
    return XoStringIsEqualToCString(XoErrorGetMessage(error), text, kXoStringOptionsExact);
}

class ErrorTest : public testing::Test {
  protected:
    // The pending error outlives a single test, so one left behind would show up in the next. The
    // check is an EXPECT and not an ASSERT so that the reset still runs when it fails.
    void TearDown() override {
        EXPECT_FALSE(XoErrorIsPending()) << "a test left an error pending";
        XoErrorReset();
    }
};

TEST_F(ErrorTest, BuiltinTypesHaveTheirIdsDomainAndTemplates) {
    struct Case {
        XoTypeInfoRef type;
        const char* id;
        const char* message;
    } cases[] = {
        {kXoOutOfMemoryErrorTypeInfo, "tarvish.lang.OutOfMemoryError", "out of memory"},
        {kXoGenericErrorTypeInfo, "tarvish.lang.GenericError", "%{reason}"},
        {kXoUnboundTypeErrorTypeInfo, "tarvish.lang.UnboundTypeError",
         "attempt to use unbound named type %{type}"},
        {kXoUnimplementedErrorTypeInfo, "tarvish.lang.UnimplementedError", "%{reason}"},
    };
    for (const Case& c : cases) {
        // This must hold before the name is read on the next line, hence the ASSERT, which ends
        // the test instead of going on with an unnamed type.
        ASSERT_TRUE(XoTypeInfoIsNamed(c.type));
        EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(XoNamedTypeInfoGetName(c.type)), c.id,
                                             kXoStringOptionsExact));
        EXPECT_TRUE(
            XoStringIsEqualToCString(XoErrorTypeInfoGetMessage(c.type), c.message, kXoStringOptionsExact));
        EXPECT_TRUE(XoStringIsEqualToCString(XoNameGetString(XoErrorTypeInfoGetDomain(c.type)), "runtime",
                                             kXoStringOptionsExact));
    }
}

TEST_F(ErrorTest, CatchWithNothingPendingLeavesOutputUntouched) {
    // The address 1 is a marker that is only compared and never dereferenced. With null as the
    // start value, a catch that wrote null on failure would go unnoticed.
    XoErrorRef error = reinterpret_cast<XoErrorRef>(0x1);
    EXPECT_FALSE(XoErrorCatch(error));
    EXPECT_EQ(error, reinterpret_cast<XoErrorRef>(0x1));
    EXPECT_EQ(XoErrorPeek(), nullptr);
}

TEST_F(ErrorTest, RaisingTwiceKeepsOnlyTheSecond) {
    XoStringRef first = MakeString("first"), second = MakeString("second");
    // The throw returns false although raising worked, so its result says nothing about success.
    EXPECT_FALSE(XoErrorThrowGeneric(first));
    EXPECT_FALSE(XoErrorThrowGeneric(second));
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCatch(error));
    EXPECT_TRUE(MessageIs(error, "second"));
    EXPECT_EQ(XoValueGetRetainCount(error), 1u); // the first error was released, this one is ours alone
    EXPECT_FALSE(XoErrorIsPending());
    // Catching hands the reference over to the test, which is why the count above is 1 and why it
    // must be released here.
    XoValueRelease(error);
    XoValueRelease(first);
    XoValueRelease(second);
}

TEST_F(ErrorTest, GenericWithoutReasonHasEmptyMessage) {
    // A null reason is accepted. The type's template is "%{reason}", which then has nothing to
    // insert and expands to an empty string, not to a null message.
    XoErrorThrowGeneric(nullptr);
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCatch(error));
    EXPECT_EQ(XoErrorGetType(error), kXoGenericErrorTypeInfo);
    EXPECT_EQ(XoStringGetLength(XoErrorGetMessage(error)), 0u);
    XoValueRelease(error);
}

TEST_F(ErrorTest, TemplatesExpandNamedArguments) {
    XoStringRef apple = MakeString("apple");
    XoNumberRef seven;
    ASSERT_TRUE(XoNumberCreateWithInteger(7, seven));
    // A key without a value expands to nothing, and "%%" gives one percent sign. A marker without
    // its closing brace loses only the "%{": "dangling %{fruit" becomes "dangling fruit", not
    // "dangling apple". A percent sign before other text, or at the end, stays as it is.
    struct Case {
        const char* message_template;
        const char* expected;
    } cases[] = {
        {"%{fruit}", "apple"},
        {"have %{COUNT} of %{fruit}s", "have 7 of apples"}, // keys are fetched caselessly
        {"100%% sure", "100% sure"},
        {"missing: [%{nothing}]", "missing: []"},
        {"ends in %", "ends in %"},
        {"dangling %{fruit", "dangling fruit"},
        {"%{}", ""},
        {"% plain", "% plain"},
    };
    for (const Case& c : cases) {
        XoStringRef message_template = MakeString(c.message_template);
        XoErrorRef error;
        // The arguments after the template are pairs of a C string key and a value, closed by a
        // null in the place of a key. Leaving out that null would make the call read past its
        // arguments.
        ASSERT_TRUE(XoErrorCreateWithMessageS(error, kXoGenericErrorTypeInfo, message_template, "fruit",
                                              apple, "count", seven, nullptr));
        EXPECT_TRUE(MessageIs(error, c.expected)) << c.message_template;
        XoValueRelease(error);
        XoValueRelease(message_template);
    }
    XoValueRelease(apple);
    XoValueRelease(seven);
}

TEST_F(ErrorTest, PairsWithoutValueAreLeftOut) {
    XoStringRef value = MakeString("v");
    XoErrorRef error;
    // The first null is the value of "absent" and the second one ends the list. Only the "reason"
    // pair is stored, so the info array counts 1.
    ASSERT_TRUE(XoErrorCreateS(error, kXoGenericErrorTypeInfo, "reason", value, "absent", nullptr, nullptr));
    ASSERT_NE(XoErrorGetInfo(error), nullptr);
    EXPECT_EQ(XoArrayGetCount(XoErrorGetInfo(error)), 1u);
    EXPECT_TRUE(MessageIs(error, "v"));
    XoValueRelease(error);
    XoValueRelease(value);
}

TEST_F(ErrorTest, BacktraceFramesKeepTheirOrder) {
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCreate(kXoGenericErrorTypeInfo, nullptr, error));
    XoStringRef targets[3] = {MakeString("inner"), MakeString("middle"), MakeString("outer")};
    // Each call appends one frame, so level 0 is the frame added first. Frame i gets row 10 + i
    // and column 20 + i, which puts row 12 at level 2 and column 21 at level 1.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(XoErrorUnwind(error, targets[i], 10 + i, 20 + i));
    EXPECT_EQ(XoErrorGetDepth(error), 3u);
    EXPECT_EQ(XoErrorGetTargetAtLevel(error, 0), static_cast<XoValueRef>(targets[0]));
    EXPECT_EQ(XoErrorGetRowAtLevel(error, 2), 12);
    EXPECT_EQ(XoErrorGetColumnAtLevel(error, 1), 21);
    // Level 3 is one past the last frame. Asking for it is allowed and gives a null target and row
    // 0.
    EXPECT_EQ(XoErrorGetTargetAtLevel(error, 3), nullptr);
    EXPECT_EQ(XoErrorGetRowAtLevel(error, 3), 0);
    XoValueRelease(error);
    for (XoStringRef target : targets)
        XoValueRelease(target);
}

TEST_F(ErrorTest, ErrorsOfOneTypeAreEqualWhateverTheirMessages) {
    XoStringRef a = MakeString("a"), b = MakeString("b");
    XoErrorRef ea, eb, ec;
    ASSERT_TRUE(XoErrorCreateS(ea, kXoGenericErrorTypeInfo, "reason", a, nullptr));
    ASSERT_TRUE(XoErrorCreateS(eb, kXoGenericErrorTypeInfo, "reason", b, nullptr));
    ASSERT_TRUE(XoErrorCreateS(ec, kXoUnimplementedErrorTypeInfo, "reason", a, nullptr));
    EXPECT_TRUE(XoValueIsEqualTo(ea, eb));
    EXPECT_FALSE(XoValueIsEqualTo(ea, ec));
    // Equal values must have equal hashes, and errors with different messages compare equal, so
    // the hash cannot depend on the message.
    EXPECT_EQ(XoValueHash(ea), 0u);
    EXPECT_EQ(XoValueGetTypeInfo(ea), kXoGenericErrorTypeInfo);
    XoStringRef description;
    ASSERT_TRUE(XoValueCopyDescription(ea, description));
    EXPECT_TRUE(XoStringIsEqualToCString(description, "a", kXoStringOptionsExact));
    XoValueRelease(description);
    for (XoValueRef v : {static_cast<XoValueRef>(ea), static_cast<XoValueRef>(eb),
                         static_cast<XoValueRef>(ec), static_cast<XoValueRef>(a), static_cast<XoValueRef>(b)})
        XoValueRelease(v);
}

TEST_F(ErrorTest, OutOfMemoryIsPreallocatedAndShared) {
    XoErrorThrowOutOfMemory();
    XoErrorRef first;
    ASSERT_TRUE(XoErrorCatch(first));
    XoErrorThrowOutOfMemory();
    XoErrorRef second;
    ASSERT_TRUE(XoErrorCatch(second));
    EXPECT_EQ(first, second);
    EXPECT_TRUE(MessageIs(first, "out of memory"));
    // Both variables hold the same object, but each catch gave out its own reference, so two
    // releases are needed.
    XoValueRelease(first);
    XoValueRelease(second);
}

TEST_F(ErrorTest, UnboundTypeNamesTheType) {
    XoNameRef name;
    // The length is passed explicitly and has to match the text: "com.example.Missing" has 19
    // characters.
    ASSERT_TRUE(XoNameCreateWithNativeChars("com.example.Missing", 19, name));
    XoTypeInfoRef named;
    ASSERT_TRUE(XoNamedTypeInfoCreate(name, named));
    XoErrorThrowUnboundType(named);
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCatch(error));
    EXPECT_TRUE(MessageIs(error, "attempt to use unbound named type com.example.Missing"));
    XoValueRelease(error);
    XoValueRelease(named);
    XoValueRelease(name);
}

#ifdef TARVISH_FAULT_INJECTION
TEST_F(ErrorTest, RaisingUnderMemoryFailureLeavesOutOfMemoryPending) {
    XoStringRef reason = MakeString("needs memory to report");
    // The reason is created before this call so that its own allocation succeeds; from here on the
    // throw gets no memory for a new error.
    XoMemoryFailAfter(0);
    XoErrorThrowGeneric(reason);
    // Allocation has to work again before the checks, so that the rest of the test and those after
    // it run normally.
    XoMemoryFailAfter(-1);
    XoErrorRef error;
    ASSERT_TRUE(XoErrorCatch(error));
    // The generic error could not be built, so the out of memory error took its place. That one
    // exists beforehand and can be raised without allocating.
    EXPECT_EQ(XoErrorGetType(error), kXoOutOfMemoryErrorTypeInfo);
    XoValueRelease(error);
    XoValueRelease(reason);
}
#endif

} // namespace
